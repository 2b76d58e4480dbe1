// What the main window says in so many words: the Add > Devices rows say what each model is,
// the crop page's tool bar shows icons as every other tool bar does, and the release notes
// place the notifications where the window has them.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "appengine/feed/online_notification_monitor.h"
#include "project/application_folders.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/painter_widget.h"
#include "widgets/properties/remote_device_library_widget.h"
#include "widgets/state_tool_bar.h"
#include "widgets/station_library_widget.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace words_gui_test {
namespace {

using namespace walkthrough_gui_driver;

using WordsGuiTest = WalkthroughWindowTest;

// The tool tip the view shows over the row, as the pointer resting there asks for it.
QString toolTipOver(QAbstractItemView* view, const QModelIndex& index)
{
    QToolTip::hideText();
    const QPoint at = view->visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

TEST_F(WordsGuiTest, EveryDeviceOfTheAddPanelSaysWhatItIs)
{
    clickCentre(window().findChild<QToolButton*>(QStringLiteral("painterToolButton")));
    PainterWidget* painter = window().painterWidget();
    ASSERT_NE(painter, nullptr);
    clickCentre(painter->findChild<QWidget*>(QStringLiteral("devicePainterButton")));
    saveForReview(QStringLiteral("words_add_devices"));
    std::vector<QAbstractItemView*> views{painter->stationLibrary()->view(), painter->remoteDeviceLibrary()->view()};
    int rows = 0;
    for (QAbstractItemView* view : views) {
        ASSERT_TRUE(view->isVisible());
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString name = index.data().toString();
            const QString tip = toolTipOver(view, index);
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(tip.isEmpty());
            EXPECT_NE(tip, name) << "more than the model's name";
            ++rows;
        }
    }
    EXPECT_GE(rows, 5) << "three station models and two remote devices";

    // A model picked arms the painter, whose hint the state bar under the canvas shows.
    QAbstractItemView* stations = views.front();
    ASSERT_GT(stations->model()->rowCount(), 0);
    clickCentre(stations->viewport(), stations->visualRect(stations->model()->index(0, 0)).center());
    deliverPosted();
    QCoreApplication::processEvents();
    saveForReview(QStringLiteral("words_station_painter_hint"));
    auto* bar = qobject_cast<StateToolBar*>(window().stateToolBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->tipLabel()->isVisible());
    EXPECT_FALSE(bar->tipLabel()->text().isEmpty());
    QLabel* tip = bar->tipLabel();
    // On a small and a large screen, at the run's scale: the whole hint, "Press Escape" at
    // its end too, on as many lines as it needs, and the Finish button clear of the bar's
    // edge.
    QWidget* finish = nullptr;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == QLatin1String("Finish"))
            finish = button;
    ASSERT_NE(finish, nullptr) << "the painter's Finish";
    for (const QSize& screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(std::to_string(screen.width()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        deliverPosted();
        QCoreApplication::processEvents();
        saveForReview(QStringLiteral("words_station_painter_hint_%1").arg(screen.width()));
        EXPECT_TRUE(tip->text().endsWith(QLatin1String("Press Escape to cancel."))) << tip->text().toStdString();
        EXPECT_TRUE(tip->wordWrap());
        EXPECT_GE(tip->height(), tip->heightForWidth(tip->width())) << "a line of the hint cut off";
        EXPECT_TRUE(bar->rect().contains(QRect(tip->mapTo(bar, QPoint(0, 0)), tip->size())));
        const QRect button(finish->mapTo(bar, QPoint(0, 0)), finish->size());
        EXPECT_GT(button.left(), 0) << "Finish against the bar's left edge";
        EXPECT_TRUE(bar->rect().contains(button));
        EXPECT_TRUE(helper_gui_driver::shownWhole(finish));
    }
    window().resize(1024, 768);
    QTest::keyClick(&window(), Qt::Key_Escape);
    deliverPosted();
    QCoreApplication::processEvents();
}

TEST_F(WordsGuiTest, TheCropPagesToolBarShowsIconsAsTheOthersDo)
{
    QAction* configure = engine().helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureCanvas);
    bool checked = false;
    // The launch is queued: the helper runs its own loop once this one gets to it.
    const auto opener = [&] {
        configure->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, 20000));
    };
    EXPECT_TRUE(driveModalHelper<ConfigureCanvasHelper>(opener, [&](ConfigureCanvasHelper& helper) {
        for (BackgroundImageHelperPage* page :
             std::initializer_list<BackgroundImageHelperPage*>{helper.clipPage(), helper.scalePage()}) {
            int zooms = 0;
            for (QAction* action : page->toolBar()->actions()) {
                if (!action->text().startsWith(QLatin1String("Zoom"), Qt::CaseInsensitive))
                    continue;
                ++zooms;
                SCOPED_TRACE(std::string(page->metaObject()->className()) + " " + action->text().toStdString());
                EXPECT_FALSE(action->icon().isNull());
                auto* button = qobject_cast<QToolButton*>(page->toolBar()->widgetForAction(action));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            }
            EXPECT_EQ(zooms, 4) << page->metaObject()->className();
        }
        checked = true;
        helper.QDialog::reject();
    }));
    EXPECT_TRUE(checked);
}

// Every name the release notes place "in the main menu" is an entry of the main menu.
TEST_F(WordsGuiTest, TheReleaseNotesPlaceTheNotificationsWhereTheWindowHasThem)
{
    const QString path =
        ApplicationFolders::applicationResourcePath(QCoreApplication::applicationDirPath(), QStringLiteral("readme.html"));
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString notes = QString::fromUtf8(file.readAll()).simplified();
    QStringList menuTexts;
    for (QAction* action : window().mainMenu()->actions())
        menuTexts << action->text().remove(QLatin1Char('&'));
    // The release entry shows only while a newer release is out; its text is the menu's.
    menuTexts << app().engine()->helpServices().notificationMonitor()->action()->text();
    const QRegularExpression placed(QStringLiteral("<i>([^<]+)</i>([^<]*?)in the main menu"));
    int claims = 0;
    for (const QRegularExpressionMatch& match : placed.globalMatch(notes)) {
        // "X in the main menu", or "the main menu also offers X" (checked below).
        if (match.captured(2).contains(QLatin1String(" on "))) continue;
        EXPECT_TRUE(menuTexts.contains(match.captured(1))) << match.captured(1).toStdString();
        ++claims;
    }
    const QRegularExpression offered(QStringLiteral("the main menu also offers <i>([^<]+)</i>"));
    for (const QRegularExpressionMatch& match : offered.globalMatch(notes)) {
        EXPECT_TRUE(menuTexts.contains(match.captured(1))) << match.captured(1).toStdString();
        ++claims;
    }
    EXPECT_GE(claims, 2);
    EXPECT_FALSE(notes.contains(QLatin1String("<i>Notifications</i> in the main menu")));
}

} // namespace
} // namespace words_gui_test
