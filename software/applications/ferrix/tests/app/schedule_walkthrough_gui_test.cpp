// The "Schedule an event" walkthrough over the running main window: the Control tab, its
// Configure Schedule button and the real schedule helper's Add button, each found by the
// object name its step uses and pressed with real mouse input; the event it adds is then
// committed through the helper's pages. The helper runs modally,
// so its part of the run is driven from within its event loop.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "appengine/walkthrough/walkthrough.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/schedule_helper.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/zelvo_tab_widget.h"
#include "tests/app/undo_text_test_support.h"

namespace schedule_walkthrough_gui_test {
namespace {

using namespace walkthrough_gui_driver;

using ScheduleWalkthroughGuiTest = WalkthroughWindowTest;

TEST_F(ScheduleWalkthroughGuiTest, ScheduleAnEventRunsToItsEndThroughTheControlTabAndTheScheduleHelper)
{
    const uint32_t eventsBefore = Archive::objectCount(52);
    QUndoStack& history = *engine().editingContext().undoManager()->baseStack();
    const int stepsBefore = history.count();
    showSelectionHome();

    startWalkthrough(InterfaceConstants::scheduleEventWalkthroughId);
    ASSERT_TRUE(atStep(QStringLiteral("Click Control.")));
    clickControlTab();
    ASSERT_TRUE(atStep(QStringLiteral("Click Configure Schedule.")));
    QWidget* button = expectTarget("scheduleButton");
    ASSERT_NE(button, nullptr);
    saveForReview(QStringLiteral("walkthrough_schedule_button"));

    QString endedBy;
    const bool drove = driveModalHelper<ScheduleHelper>(button, [&](ScheduleHelper& h) {
        ScheduleHelper* helper = &h;
        ASSERT_TRUE(atStep(QStringLiteral("Click Add."))) << "the helper's showing completed the opening step";
        EXPECT_EQ(helper->currentPageId().value_or(-1), ScheduleHelper::Calendar);
        auto* add = qobject_cast<QToolButton*>(executor().targetWidget());
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->defaultAction(), helper->calendarPage()->addAction());
        EXPECT_TRUE(helper->isAncestorOf(add));
        saveForReview(QStringLiteral("walkthrough_schedule_add"));
        StepEnd end;
        clickCentre(add);
        QCoreApplication::processEvents();
        endedBy = end.first();
        EXPECT_FALSE(executor().isRunning());
        EXPECT_EQ(helper->currentPageId().value_or(-1), ScheduleHelper::SelectObject) << "the new event's target";
        EXPECT_EQ(Archive::objectCount(52), eventsBefore + 1);
        saveForReview(QStringLiteral("walkthrough_schedule_target"));
        // The new project's one space and its one scene choose themselves: Next, then Add
        // Event commits the addition and Finish closes the helper.
        ASSERT_TRUE(helper->nextButton()->isEnabled());
        clickCentre(helper->nextButton());
        ASSERT_EQ(helper->currentPageId().value_or(-1), ScheduleHelper::EventTime);
        EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Add Event"));
        clickCentre(helper->finishButton());
        EXPECT_EQ(helper->currentPageId().value_or(-1), ScheduleHelper::Calendar);
        clickCentre(helper->finishButton());
    });
    EXPECT_TRUE(drove);
    EXPECT_EQ(endedBy, QStringLiteral("completed"));
    EXPECT_EQ(window().findChild<ScheduleHelper*>(), nullptr) << "gone once it closed";
    EXPECT_EQ(Archive::objectCount(52), eventsBefore + 1);
    ASSERT_EQ(history.count(), stepsBefore + 1) << "the helper leaves one step";
    EXPECT_EQ(history.text(history.count() - 1), QStringLiteral("Configure Schedule"));
    EXPECT_TRUE(undo_text_test::undoOffers(*engine().editingContext().undoManager(), QStringLiteral("Configure Schedule")));
    history.undo();
    EXPECT_EQ(Archive::objectCount(52), eventsBefore);
}

} // namespace
} // namespace schedule_walkthrough_gui_test
