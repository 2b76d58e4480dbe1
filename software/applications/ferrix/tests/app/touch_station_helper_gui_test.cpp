#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "appengine/theme_library.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "korvel_widgets/commands/undo_manager.h"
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

// The theme on offer is named under its picture; the helper's one step carries a name in
// the Undo action, and undoing it takes the placed panel away.
TEST_F(TouchStationHelperGuiTest, TheThemeIsNamedAndTheStepHasAName)
{
    installConfigureTouchStationHelper(&engine(), &window());
    QTest::keyRelease(window().windowHandle(), Qt::Key_Control);
    engine().stationPainter()->selectModel(REZAR5);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
    auto* view = qobject_cast<QGraphicsView*>(window().planView());
    ASSERT_NE(view, nullptr);
    QWidget* target = view->viewport();
    QTest::mouseMove(target, target->rect().center());
    deliverPosted();
    const int stations = Archive::objectCount(50);
    bool finished = false;
    whenHelperShows([&](ConfigureTouchStationHelper* shown) {
        QPointer<ConfigureTouchStationHelper> helper = shown;
        // Closed by Finish it is rejected no more.
        const auto cancel = qScopeGuard([&] {
            if (helper && helper->isVisible())
                helper->reject();
        });
        QLabel* caption = helper->themePage()->carousel()->caption();
        EXPECT_TRUE(caption->isVisible()) << "the theme is named";
        EXPECT_EQ(caption->text(), QStringLiteral("Clarity"));
        saveForReview(QStringLiteral("touch_helper_theme_named"));
        // On through the checkpoints to the last page, then Finish.
        for (int step = 0; step < 8 && helper && helper->isVisible(); ++step) {
            QPushButton* finish = helper->finishButton();
            if (finish->isVisible() && finish->isEnabled()) {
                QTest::mouseClick(finish, Qt::LeftButton);
                break;
            }
            ASSERT_TRUE(helper->nextButton()->isEnabled()) << step;
            QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        }
        finished = !helper || !helper->isVisible();
    });
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    deliverPosted();
    engine().stationPainter()->deactivate();
    ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
    ASSERT_TRUE(finished) << "the helper finished";
    EXPECT_EQ(Archive::objectCount(50), stations + 1);
    QAction* undo = engine().undoManager()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Configure Device Interface"));
    undo->trigger();
    deliverPosted();
    EXPECT_EQ(Archive::objectCount(50), stations) << "the panel goes with the step";
}

} // namespace
} // namespace touch_station_helper_gui_test
