#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QPushButton>

#include "appengine/theme_library.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/station_painter.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/theme_pages.h"
#include "models/theme_library_model.h"
#include "tests/app/walkthrough_gui_driver.h"

namespace touch_station_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
const QUuid SHIPPED_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

ConfigureTouchStationHelper* openHelper()
{
    // Over the main window, or a window of its own when the window it was made for is gone.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* helper = qobject_cast<ConfigureTouchStationHelper*>(widget); helper && helper->isVisible())
            return helper;
    }
    return nullptr;
}

// Runs the body inside the helper's own loop once the helper shows; the loops that run
// before it (the station's creation posts its events) pass the turn on.
void whenHelperShows(const std::function<void(ConfigureTouchStationHelper*)>& body, int turnsLeft = 200)
{
    QTimer::singleShot(0, &window(), [body, turnsLeft] {
        if (ConfigureTouchStationHelper* helper = openHelper())
            body(helper);
        else if (turnsLeft > 0)
            whenHelperShows(body, turnsLeft - 1);
    });
}

using TouchStationHelperGuiTest = WalkthroughWindowTest;

// A Rezar 5 placed on the plan opens the station helper, whose Theme page shows the theme
// that ships with the program and whose Skin page offers its two skins.
TEST_F(TouchStationHelperGuiTest, APlacedPanelIsOfferedTheShippedThemeAndItsSkins)
{
    ASSERT_TRUE(engine().touchThemeLibrary()->contains(SHIPPED_THEME)) << "installed beside the program";
    // The main window installs the hook when it is made; a window another test made and
    // closed over the same engine took it away with it.
    installConfigureTouchStationHelper(&engine(), &window());
    // No Ctrl held from before: a plain click places one device and opens the helper.
    QTest::keyRelease(window().windowHandle(), Qt::Key_Control);
    engine().stationPainter()->selectModel(REZAR5);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());

    QWidget* plan = window().planView();
    ASSERT_NE(plan, nullptr);
    auto* view = qobject_cast<QGraphicsView*>(plan);
    ASSERT_NE(view, nullptr);
    QWidget* target = view->viewport();
    QTest::mouseMove(target, target->rect().center());
    deliverPosted();
    bool checked = false;
    whenHelperShows([&](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        const auto cancel = qScopeGuard([&] {
            if (helper)
                helper->reject();
        });
        ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        PreviewStationWidget* themes = helper->themePage()->carousel();
        EXPECT_EQ(themes->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Clarity"));
        EXPECT_EQ(helper->themeCoordinator()->currentThemeId(), SHIPPED_THEME);
        EXPECT_FALSE(helper->themeCoordinator()->themesDiffer()) << "one new station";
        saveForReview(QStringLiteral("touch_helper_shipped_theme"));
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper->currentPageId().value_or(-1), ConfigureTouchStationHelper::SkinPage);
        PreviewStationWidget* skins = helper->skinPage()->defaultSkins()->carousel();
        const QModelIndex theme = engine().themeLibraryModel()->indexOfTheme(SHIPPED_THEME);
        EXPECT_EQ(engine().themeLibraryModel()->rowCount(theme), 2);
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Light"));
        skins->nextAction()->trigger();
        EXPECT_EQ(skins->currentIndex().data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Dark"));
        saveForReview(QStringLiteral("touch_helper_shipped_skins"));
        checked = true;
    });
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    deliverPosted();
    EXPECT_TRUE(checked) << "the helper opened";
    engine().stationPainter()->deactivate();
    ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
}

} // namespace
} // namespace touch_station_helper_gui_test
