/*
 * Adds the RGB type to a new project through the fixture library's configure helper, as a user
 * would from the painter panel, and checks that the library then lists it. The click that opens
 * the helper does not return until the helper closes, so a timer started beforehand does the work
 * inside it. The timer's callback reports back through two locals of the test, which are checked
 * once the helper is gone. Each test starts on a new project and drops it unsaved.
 */
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_state_machine.h"
#include "helpers/fixture_library/fixture_model_helper.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "output/fixture_model_key.h"
#include "review_pictures.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_segmented_control.h"

namespace fixture_library_helper_gui_test {
namespace {

using main_window_test::fixtureLibraryRows;
using main_window_test::openFixtureLibrary;
using main_window_test::painterPart;
using walkthrough_gui_driver::app;
using walkthrough_gui_driver::clickCentre;
using walkthrough_gui_driver::deliverPosted;
using walkthrough_gui_driver::window;

class FixtureLibraryHelperGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        window().resize(1024, 768);
        ASSERT_TRUE(kit_test::showActive(&window()));
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
        // A resize still on its way from the window system would close the painter panel
        // as soon as it opens.
        QCoreApplication::processEvents();
        // Calls queued on the state machine run only after the window events, which may have
        // queued some of them; what they post in turn is delivered last.
        ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
        deliverPosted();
    }
    void TearDown() override
    {
        PopoverWidget::closePopovers();
        if (app().project()) {
            // Cleared before the close check, so the changes a test made do not count as unsaved
            // work. TearDown also runs after a failed SetUp, hence the test for a project.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        deliverPosted();
    }
};

TEST_F(FixtureLibraryHelperGuiTest, AFixtureTypeAddedInTheHelperIsOfferedByThePaintersLibrary)
{
    openFixtureLibrary();
    auto* configure = qobject_cast<QToolButton*>(painterPart("configureFixtureLibraryButton"));
    ASSERT_NE(configure, nullptr);
    EXPECT_EQ(configure->defaultAction(),
              app().engine()->helpServices().helperLaunchActions()->action(
                  HelperLaunchActions::ConfigureFixtureLibrary));
    // The baseline for the checks at the end. If RGB were listed already, finding it later would
    // prove nothing.
    const QStringList before = fixtureLibraryRows();
    EXPECT_FALSE(before.contains(QStringLiteral("RGB")));

    // The helper runs in its own event loop; it is driven from inside it.
    bool driven = false;
    QString failure;
    QTimer poll;
    // The callback holds references to the locals above. They are declared before the timer and so
    // outlive it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FixtureModelHelper* helper = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            // allWidgets also returns hidden widgets. A helper that is built but not yet shown is
            // passed over, and the next tick looks again.
            if (auto* found = qobject_cast<FixtureModelHelper*>(widget); found && found->isVisible())
                helper = found;
        }
        if (!helper || driven)
            return;
        // Set before any step that runs events, so a further tick cannot drive the helper a second
        // time.
        driven = true;
        poll.stop();
        // A wrong title is only noted and the run goes on, so that the helper still gets closed.
        if (helper->titleLabel()->text() != QLatin1String("Configure the fixture library"))
            failure = QStringLiteral("title ") + helper->titleLabel()->text();
        SelectFixtureModelsPage& page = *helper->module()->selectPage();
        page.segments()->clickSegment(SelectFixtureModelsPage::GenericSegment);
        QCoreApplication::processEvents();
        QListView* generic = page.genericView()->view();
        QModelIndex rgb;
        for (int row = 0; row < generic->model()->rowCount(generic->rootIndex()); ++row) {
            const QModelIndex at = generic->model()->index(row, 0, generic->rootIndex());
            if (at.data().toString() == QLatin1String("RGB"))
                rgb = at;
        }
        if (!rgb.isValid()) {
            failure = QStringLiteral("no RGB among the generic types");
            // The timer is stopped by now, so returning without closing the helper would leave the
            // click that opened it waiting for good.
            helper->reject();
            return;
        }
        // The click goes to the row's place in the viewport, so the row has to be scrolled into
        // view first.
        generic->scrollTo(rgb);
        QTest::mouseClick(generic->viewport(), Qt::LeftButton, {}, generic->visualRect(rgb).center());
        korvel::test::saveReviewPicture(&window(), kit_test::pictureName(QStringLiteral("fixture_library_helper"),
                                                                         QStringLiteral("window")));
        QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    });
    poll.start(5);
    clickCentre(configure);
    QElapsedTimer timer;
    timer.start();
    // Covers a click that returns before the helper was driven. The wait gives up after 10
    // seconds, and the assertion below then reports it.
    while (!driven && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    deliverPosted();
    ASSERT_TRUE(driven) << "the helper opened";
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GE(UsageTracker::fixtureModelIdOfKey(FixtureModelKey(0, 901, 0).value()), 0) << "in the project";

    openFixtureLibrary();
    EXPECT_TRUE(window().painterWidget()->fixtureLibrary()->view()->isVisible());
    EXPECT_TRUE(fixtureLibraryRows().contains(QStringLiteral("RGB"))) << fixtureLibraryRows().join(QLatin1Char(',')).toStdString();
    // Exactly one row more: with 4 rows before, 5 now. A lost or doubled row fails here even
    // though RGB is listed.
    EXPECT_EQ(fixtureLibraryRows().size(), before.size() + 1);
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(QStringLiteral("fixture_library_after_helper"),
                                                                     QStringLiteral("window")));
}

} // namespace
} // namespace fixture_library_helper_gui_test
