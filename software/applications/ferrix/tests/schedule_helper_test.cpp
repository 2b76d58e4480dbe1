// The schedule helper over an open project, driven through its real pages: adding an
// event through the target and time pages, editing a series and one occurrence, the
// choices for deleting a repeating event, Cancel, the capacity of the project, and the
// time page's refusal of times that do not resolve.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolBar>

#include "appengine/services/workspace_services.h"
#include "archive/archive_access.h"
#include "helpers/schedule/calendar_page.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "helpers/schedule/delete_recurring_event_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/edit_recurrences_widget.h"
#include "helpers/schedule/event_summary.h"
#include "helpers/schedule/event_time_editors.h"
#include "helpers/schedule/schedule_helper.h"
#include "helpers/schedule/select_event_object_page.h"
#include "review_pictures.h"
#include "schedule_project_test_support.h"
#include "view_states/project_view_states.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/schedule/schedule_views.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace schedule_helper_test {
namespace {

using namespace schedule_test;
using Property = Scheduling::EventSummaryProperty;

// Events of the fixture's project: 0 once on Lively, DAY 09:00 for an hour; 1 daily on
// Lively from DAY 10:00; 2 daily on Day, the Sun set's own.
class ScheduleHelperTest : public ScheduleProjectModelsFixture
{
protected:
    // The base fixture goes first because the services, the events and the archive edits below all
    // use the models it sets up.
    void SetUp() override
    {
        ScheduleProjectModelsFixture::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        // The tests name the three events through these members rather than by number, so a change
        // in the order of creation does not break them.
        once = addEvent(47, 1, DAY, QTime(9, 0), 3600);
        daily = addEvent(47, 1, DAY, QTime(10, 0), 3600, true);
        generated = addEvent(47, 3, DAY, QTime(6, 0), 3600, true);
        // The tag is linked to its schedule event by id, so this edit has to follow the addEvent
        // that returns generated.
        inContext([&] {
            Archive::edit<AstroOrActualTimeTag>(3)->scheduleEventId = generated;
            // The calendar opens on DAY.
            Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID)->date = DAY;
        });
        // A child of a hidden window never counts as visible in Qt, and the click helpers below
        // refuse invisible widgets, so the host window is shown before a helper opens in it.
        window.resize(1300, 820);
        window.show();
    }

    void TearDown() override
    {
        // The helper is built over the fixture's context, so it is destroyed while that still
        // stands, before the base fixture's own teardown.
        helper.reset();
        ScheduleProjectModelsFixture::TearDown();
    }

    // As the launcher runs it: the helper's scope opens as it is shown.
    void open()
    {
        // Resetting first matters when a test opens several helpers in turn. Assigning the result
        // of make_unique alone would build the new helper while the previous one is still alive in
        // the same window.
        helper.reset();
        helper = std::make_unique<ScheduleHelper>(helperContext(), &window);
        helper->undoManager()->activate();
        helper->show();
        // Runs the pending show, layout and focus events, so that visibility, row rectangles and
        // the focus widget are settled before a test looks at them or clicks.
        QApplication::processEvents();
    }

    static Archive::ConstObjectPtr<ScheduleViewState> state()
    {
        return Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
    }
    // With no current page this reads as -1, so a test that expects a page fails in a plain
    // comparison instead of reading an empty optional.
    HelperPageId current() const { return helper->currentPageId().value_or(-1); }
    // The project's own undo stack. The helper keeps a separate one, counted by helperSteps():
    // work finished on the pages lands there first and reaches this stack as a single step when
    // Finish closes the calendar.
    QUndoStack& history() const { return *context->undoManager.baseStack(); }
    int helperSteps() const { return helper->undoManager()->stack()->count(); }
    static Archive::ConstObjectPtr<Zelvo::SchedulingEvent> event(Archive::ObjectId id)
    {
        return Archive::get<Zelvo::SchedulingEvent>(id);
    }

    // Checks that a user could press the button at all, since a simulated click on a disabled
    // button would simply do nothing and the fault would show up later. A failed ASSERT leaves
    // only this function; the calling test runs on, which is why tests assert the resulting page
    // afterwards.
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The visual rectangle of a row is given in viewport coordinates, so the click is sent to the
    // viewport and not to the list itself. Going through the mouse means that disabled rows refuse
    // the click as they would for a user.
    static void clickRow(QListView* list, const QModelIndex& index)
    {
        ASSERT_TRUE(index.isValid());
        ASSERT_TRUE(list->isVisible()) << list->objectName().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QApplication::processEvents();
    }
    // The row of a list whose display text is the text.
    static QModelIndex rowNamed(QListView* list, const QString& text)
    {
        // Rows are counted under the list's root index, because a list can show the children of
        // one item of a tree, as the tag list does with the tags of one set. For a flat model the
        // root is invalid and this covers the top level.
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            if (index.data().toString() == text)
                return index;
        }
        // The invalid index returned after this failure also stops clickRow, so no other row is
        // clicked by mistake.
        ADD_FAILURE() << "no row " << text.toStdString() << " in " << list->objectName().toStdString();
        return {};
    }

    // Events are processed first so that the saved picture shows the finished layout and repaint
    // of the step just tested.
    void picture(const char* name)
    {
        QApplication::processEvents();
        korvel::test::saveReviewPicture(helper.get(), QLatin1String(name));
    }

    // Answers the next message over the helper with the button and keeps its title.
    void answerWith(const QString& buttonText)
    {
        // Call this before the click that raises the message. The zero timer fires the next time
        // events are processed, which may be inside the message's own loop, when the test could no
        // longer act. The text is captured by value since this function has returned by then, and
        // the window as context drops the call if it is destroyed first.
        QTimer::singleShot(0, &window, [this, buttonText] {
            for (auto* shown : window.findChildren<ZelvoMessageOverlayDialog*>()) {
                // An earlier message can remain as a hidden child of the window, so the search
                // passes over those not on screen.
                if (!shown->isVisible())
                    continue;
                // The title is recorded before the button is looked for, so it is kept even when
                // the message lacks the wanted button and the failure below is reported.
                messages << shown->header()->titleLabel()->text();
                for (QAbstractButton* button : shown->buttonBox()->buttons())
                    if (button->text() == buttonText) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
            }
            ADD_FAILURE() << "no message with " << buttonText.toStdString();
        });
    }

    // Zero is just the initial value and does not mean "no event": the first event of the project
    // has the id 0 itself.
    Archive::ObjectId once = 0;
    Archive::ObjectId daily = 0;
    Archive::ObjectId generated = 0;
    // Declared before the helper so that it is destroyed after it. The helper is handed this
    // window as its parent, and a window that went first would delete its children while the
    // unique_ptr still owned one.
    QWidget window;
    std::unique_ptr<ScheduleHelper> helper;
    QStringList messages;
};

// Follows one event from the calendar through target and time to the project. The event is in the
// archive from the first page on, while the helper's stack gains its step at the first Finish and
// the project's stack at the second.
TEST_F(ScheduleHelperTest, AddingAnEventThroughItsPagesIsOneStepOfTheHelperAndOfTheProject)
{
    // Array 52 holds the scheduling events. Both this count and the number of project steps are
    // taken before the helper opens, so the later checks are differences and do not depend on how
    // the fixture fills the project.
    const uint32_t eventsBefore = Archive::objectCount(52);
    const int stepsBefore = history().count();
    open();
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure Schedule"));
    EXPECT_EQ(current(), ScheduleHelper::Calendar);
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Finish"));
    EXPECT_FALSE(helper->nextButton()->isVisible());

    helper->calendarPage()->addAction()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject);
    EXPECT_EQ(helper->mode(), ScheduleHelper::Adding);
    // The new event exists as soon as the object page shows, before it has a chosen target; the
    // pages then edit that object in place.
    ASSERT_EQ(Archive::objectCount(52), eventsBefore + 1);
    const Archive::ObjectId added = helper->eventId();
    ASSERT_TRUE(event(added));
    // At noon on the calendar's date, for an hour.
    EXPECT_EQ(event(added)->baseExtent.getStartDate(), DAY);
    EXPECT_EQ(event(added)->baseExtent.getStartTime(), QTime(12, 0));
    EXPECT_EQ(event(added)->baseExtent.getDuration(), 3600);
    EXPECT_TRUE(helper->nextButton()->isVisible());
    EXPECT_FALSE(helper->finishButton()->isVisible());
    EXPECT_TRUE(helper->cancelButton()->isVisible());
    // Next waits for a complete target. The page shows a hint in place of the first list, and the
    // disabled button repeats that hint as its tool tip.
    EXPECT_FALSE(helper->nextButton()->isEnabled()) << "nothing chosen yet";
    SelectEventObjectPage* objects = helper->objectPage();
    EXPECT_EQ(objects->firstStack()->currentWidget(), objects->chooseHint());
    EXPECT_EQ(helper->nextButton()->toolTip(), QStringLiteral("Select Tag or Scene")) << "the hint's words";
    picture("schedule_helper_object_none");

    // The one space and its one scene choose themselves.
    clickRow(objects->kindList(), objects->kindItems()->index(1, 0));
    EXPECT_EQ(objects->selectedArray(), 48);
    EXPECT_EQ(objects->firstStack()->currentWidget(), objects->spaceList());
    EXPECT_EQ(objects->secondStack()->currentWidget(), objects->sceneList());
    EXPECT_EQ(objects->selectedParent(), 1);
    EXPECT_EQ(objects->selectedObject(), 0);
    EXPECT_TRUE(helper->nextButton()->isEnabled());
    EXPECT_EQ(objects->invalidReason(), QString());
    picture("schedule_helper_object_scene");

    // Next writes the page's choice into the event: array 48 and object 0 are read back from the
    // event itself, not from the page.
    click(helper->nextButton());
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    EXPECT_EQ(event(added)->targetArrayId, 48u);
    EXPECT_EQ(event(added)->targetObjectId, 0u);
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Add Event"));
    EXPECT_TRUE(helper->backButton()->isVisible());
    EXPECT_TRUE(helper->timePage()->startEditor()->isAncestorOf(QApplication::focusWidget()))
        << "the start editor takes the keys";
    EXPECT_TRUE(helper->timePage()->recurrenceEditor()->isVisible());
    // Field edits go to the event as they are made. The archive already holds 13:30 here, although
    // neither Finish has been pressed.
    helper->timePage()->startEditor()->startTimeField()->setTime(QTime(13, 30));
    QApplication::processEvents();
    EXPECT_EQ(event(added)->baseExtent.getStartTime(), QTime(13, 30));
    picture("schedule_helper_time_adding");

    EXPECT_EQ(history().count(), stepsBefore) << "nothing reaches the project before Finish";
    // This Finish, labelled Add Event, ends the addition and not the helper. Creation, target and
    // time together become one entry on the helper's stack, and the helper returns to browsing the
    // calendar.
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Calendar);
    EXPECT_EQ(helper->mode(), ScheduleHelper::Browsing);
    EXPECT_EQ(helperSteps(), 1) << "the whole addition is one step of the helper";
    EXPECT_TRUE(state()->isSpaceChecked(1)) << "the calendar shows the new event's space";
    // Nothing was ticked before; the calendar now shows the new event on Monday afternoon.
    picture("schedule_helper_calendar");

    // The second Finish, on the calendar, closes the helper and hands its work to the project as
    // one step named after the helper.
    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    ASSERT_EQ(history().count(), stepsBefore + 1);
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Configure Schedule"));
    // Undoing that one step must remove the event altogether. Redo must then bring it back with
    // the edited 13:30 and the chosen scene, which shows that the step holds the page edits as
    // well as the creation.
    history().undo();
    QApplication::processEvents();
    EXPECT_FALSE(event(added));
    EXPECT_EQ(Archive::objectCount(52), eventsBefore);
    history().redo();
    QApplication::processEvents();
    ASSERT_TRUE(event(added));
    EXPECT_EQ(event(added)->baseExtent.getStartTime(), QTime(13, 30));
    EXPECT_EQ(event(added)->targetArrayId, 48u);
}

// Cancel has to remove the event whether it is still as created or already has a target and a
// changed time. Both cases run in the same open helper, so the second also shows that the first
// left nothing behind.
TEST_F(ScheduleHelperTest, CancelOnAnyPageOfAnAdditionTakesTheNewEventAwayAgain)
{
    const uint32_t eventsBefore = Archive::objectCount(52);
    const int stepsBefore = history().count();
    open();
    struct Case
    {
        const char* where;
        bool toTimePage;
    };
    for (const Case& c : {Case{"the object page", false}, Case{"the time page", true}}) {
        helper->calendarPage()->addAction()->trigger();
        QApplication::processEvents();
        ASSERT_EQ(current(), ScheduleHelper::SelectObject) << c.where;
        if (c.toTimePage) {
            clickRow(helper->objectPage()->kindList(), helper->objectPage()->kindItems()->index(1, 0));
            click(helper->nextButton());
            ASSERT_EQ(current(), ScheduleHelper::EventTime);
            // The start is changed before Cancel so that there is a live edit of the new event to
            // roll back, not just its creation.
            helper->timePage()->startEditor()->startTimeField()->setTime(QTime(7, 0));
            QApplication::processEvents();
        }
        click(helper->cancelButton());
        EXPECT_EQ(current(), ScheduleHelper::Calendar) << c.where;
        EXPECT_EQ(helper->mode(), ScheduleHelper::Browsing) << c.where;
        EXPECT_EQ(Archive::objectCount(52), eventsBefore) << c.where;
        // A cancelled addition leaves no entry on the helper's stack, so there is nothing for the
        // calendar's Cancel to ask about later.
        EXPECT_EQ(helperSteps(), 0) << c.where;
    }
    // Back on the time page returns to the target, whose choice is still there.
    helper->calendarPage()->addAction()->trigger();
    QApplication::processEvents();
    clickRow(helper->objectPage()->kindList(), helper->objectPage()->kindItems()->index(1, 0));
    click(helper->nextButton());
    // Going back neither drops the new event nor ends the addition: the Cancel that follows on the
    // object page still has to take it away.
    click(helper->backButton());
    EXPECT_EQ(current(), ScheduleHelper::SelectObject);
    click(helper->cancelButton());
    EXPECT_EQ(Archive::objectCount(52), eventsBefore);

    // Nothing kept: Cancel on the calendar closes without a question.
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(history().count(), stepsBefore);
    EXPECT_EQ(Archive::objectCount(52), eventsBefore);
}

// Keeps one added event, then answers the calendar's question both ways. Cancel leaves the helper
// open with its change, and Discard closes it and removes the event.
TEST_F(ScheduleHelperTest, CancelOnTheCalendarAsksBeforeDiscardingKeptChanges)
{
    const uint32_t eventsBefore = Archive::objectCount(52);
    open();
    helper->calendarPage()->addAction()->trigger();
    QApplication::processEvents();
    clickRow(helper->objectPage()->kindList(), helper->objectPage()->kindItems()->index(1, 0));
    click(helper->nextButton());
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Calendar);
    // Guards the rest of the test: without a kept change there would be no question to answer.
    ASSERT_EQ(Archive::objectCount(52), eventsBefore + 1);

    answerWith(QStringLiteral("Cancel"));
    click(helper->cancelButton());
    EXPECT_TRUE(messages.contains(QStringLiteral("Discard all changes made?")));
    EXPECT_TRUE(helper->isVisible());
    // Each answer serves a single message, so a new one is set up before the second click.
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(Archive::objectCount(52), eventsBefore);
}

// Fills the project to one below its capacity, then checks which calendar requests still go
// through. Those that add an event, or could split one off, are refused by staying on the
// calendar; editing a whole event needs no room and is let through.
TEST_F(ScheduleHelperTest, TheThousandthEventIsTheLastThatCanBeAddedOrSplitOff)
{
    // The loop starts at the present count and stops before capacity minus one, so exactly one
    // place is left. With 3 events and a capacity of 1000 it would create 997 and end at 999.
    inContext([] {
        // Counted before: the count does not see additions of the open context.
        for (uint32_t i = Archive::objectCount(52); i < ScheduleHelper::EVENT_CAPACITY - 1; ++i)
            Archive::create<Zelvo::SchedulingEvent>();
    });
    open();
    // Start and length are passed in here, unlike the addition through the action, which takes
    // noon and one hour. A start on the following day at 08:15 and a length of 1800 seconds differ
    // from those defaults in every part, so a fallback to them would show.
    helper->calendarPage()->addNewEvent(QDateTime(DAY.addDays(1), QTime(8, 15)), std::chrono::seconds(1800));
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject) << "the thousandth still fits";
    ASSERT_EQ(Archive::objectCount(52), ScheduleHelper::EVENT_CAPACITY);
    const auto added = event(helper->eventId());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->baseExtent.getStartDate(), DAY.addDays(1)) << "exactly the start asked for";
    EXPECT_EQ(added->baseExtent.getStartTime(), QTime(8, 15));
    EXPECT_EQ(added->baseExtent.getDuration(), 1800);
    clickRow(helper->objectPage()->kindList(), helper->objectPage()->kindItems()->index(1, 0));
    click(helper->nextButton());
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Calendar);

    // At capacity the request has to be dropped before any event is created; the count checked
    // below would otherwise pass the limit even if the page did not change.
    helper->calendarPage()->addNewEvent();
    QApplication::processEvents();
    EXPECT_EQ(current(), ScheduleHelper::Calendar) << "a full project takes no more";
    EXPECT_EQ(Archive::objectCount(52), ScheduleHelper::EVENT_CAPACITY);
    // The series itself exists already, yet the request is refused because editing a single date
    // may need an event of its own.
    helper->calendarPage()->editEventInstance(daily, DAY.addDays(2));
    QApplication::processEvents();
    EXPECT_EQ(current(), ScheduleHelper::Calendar) << "nor an occurrence that could become an event";
    EXPECT_EQ(helper->mode(), ScheduleHelper::Browsing);
    helper->calendarPage()->editEvent(daily);
    QApplication::processEvents();
    EXPECT_EQ(current(), ScheduleHelper::Summary) << "a whole event is still edited";
}

// Goes straight to the time page for one section of the series, commits to the summary, and
// finishes there. Two time changes, a Commit and a Finish must add up to one step on the helper's
// stack.
TEST_F(ScheduleHelperTest, EditingASeriesFromTheCalendarFocusesTheAskedSectionAndCommitsOneStep)
{
    open();
    helper->calendarPage()->editEventProperty(daily, Property::Recurrence);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    EXPECT_EQ(helper->mode(), ScheduleHelper::Editing);
    EditEventTimePage* page = helper->timePage();
    // Focus may rest on the recurrence editor or on a field inside it. isAncestorOf is false for
    // the widget itself, so both are tested.
    EXPECT_TRUE(page->recurrenceEditor()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == page->recurrenceEditor());
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_FALSE(helper->backButton()->isVisible());
    EXPECT_TRUE(helper->finishButton()->isVisible());
    // The tag set was not ticked in the calendar. The time page makes it visible for as long as it
    // is current, so the event can be seen in the page's day.
    EXPECT_TRUE(model().visibleTagSets().test(0)) << "the event's tag set shows while the page is current";
    picture("schedule_helper_time_editing");

    // Ctrl+= zooms the page's day, as the zoom-in key does; the dialog's shortcuts keep out.
    const double zoomBefore = page->zoom().zoom();
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(page->zoom().zoom(), zoomBefore);
    QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
    // Exact equality is meant: one step out has to land on the same zoom value that one step in
    // started from.
    EXPECT_EQ(page->zoom().zoom(), zoomBefore);

    // Two values are set one after the other so that the single step expected at the end also
    // covers repeated edits of one field.
    page->startEditor()->startTimeField()->setTime(QTime(8, 0));
    page->startEditor()->startTimeField()->setTime(QTime(8, 30));
    QApplication::processEvents();
    EXPECT_EQ(event(daily)->baseExtent.getStartTime(), QTime(8, 30));
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Summary) << "Commit returns to the summary";
    // The set of visible tag sets can be empty, and an empty one has no bit 0 to test, so its size
    // is checked first.
    EXPECT_FALSE(model().visibleTagSets().size() > 0 && model().visibleTagSets().test(0))
        << "the hidden tag set is hidden again";
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    // The expected time is formatted with the system locale in its short form, so the comparison
    // does not depend on the machine's 12 or 24 hour setting.
    EXPECT_TRUE(helper->summaryPage()->model().data(helper->summaryPage()->model().index(1),
                                                     Scheduling::EventSummaryModel::TextRole)
                    .toString()
                    .contains(QLocale::system().toString(QTime(8, 30), QLocale::ShortFormat)));
    picture("schedule_helper_summary");

    // A second request while the summary shows only brings it up to date.
    helper->calendarPage()->editEventProperty(once, Property::Start);
    QApplication::processEvents();
    EXPECT_EQ(current(), ScheduleHelper::Summary);
    EXPECT_EQ(helper->summaryPage()->model().eventId(), int32_t(once));
    // Puts the series back in the summary, so that the Finish below closes and reveals the event
    // that was edited.
    helper->calendarPage()->editEvent(daily);
    QApplication::processEvents();

    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Calendar);
    EXPECT_EQ(helper->mode(), ScheduleHelper::Browsing);
    EXPECT_EQ(helperSteps(), 1);
    EXPECT_TRUE(state()->isTagSetChecked(0)) << "Finish on the summary reveals the event";
    // This undoes on the helper's stack while the helper is still open, and the series is back at
    // its original 10:00. The project's stack takes no part.
    helper->undoManager()->stack()->undo();
    QApplication::processEvents();
    EXPECT_EQ(event(daily)->baseExtent.getStartTime(), QTime(10, 0));
}

// Edits one date of the daily series twice. The first change is cancelled on the time page, the
// second is kept there and then dropped by Cancel on the summary, so both levels of rollback are
// covered.
TEST_F(ScheduleHelperTest, EditingOneOccurrenceChangesThatDateOnlyAndCancelRollsItBack)
{
    open();
    // The series runs daily from DAY, so two days later is one of its ordinary occurrences and has
    // no exception yet.
    const QDate date = DAY.addDays(2);
    helper->calendarPage()->editEventInstance(daily, date);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::Summary);
    EventSummaryPage* summary = helper->summaryPage();
    // Target and recurrence belong to the series as a whole, so their rows are disabled while a
    // single occurrence is edited.
    EXPECT_FALSE(summary->isRowEnabled(Property::Task));
    EXPECT_FALSE(summary->isRowEnabled(Property::Recurrence));
    QListView* rows = summary->view();
    clickRow(rows, summary->model().index(int(Property::Task)));
    EXPECT_EQ(current(), ScheduleHelper::Summary) << "a disabled row leads nowhere";
    clickRow(rows, summary->model().index(int(Property::Start)));
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    EXPECT_FALSE(helper->timePage()->recurrenceEditor()->isVisible()) << "one occurrence has no recurrence";
    picture("schedule_helper_time_instance");

    helper->timePage()->startEditor()->startTimeField()->setTime(QTime(15, 0));
    QApplication::processEvents();
    // The change is stored in the series as an exception for that date: extentOn gives 15:00
    // there, while the base extent keeps 10:00 for the other days.
    ASSERT_TRUE(event(daily)->hasException(date));
    EXPECT_EQ(event(daily)->extentOn(date).getStartTime(), QTime(15, 0));
    EXPECT_EQ(event(daily)->baseExtent.getStartTime(), QTime(10, 0)) << "the series stays";

    // Cancel on the time page takes the change back and returns to the summary.
    click(helper->cancelButton());
    ASSERT_EQ(current(), ScheduleHelper::Summary);
    // The exception itself has to be gone, not merely set back to the series' time, or later edits
    // of the series would pass this date by.
    EXPECT_FALSE(event(daily)->hasException(date));

    clickRow(rows, summary->model().index(int(Property::End)));
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    helper->timePage()->startEditor()->startTimeField()->setTime(QTime(16, 0));
    QApplication::processEvents();
    // Finish on the time page keeps the change for the summary but does not yet make it a step of
    // the helper.
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Summary);
    click(helper->cancelButton());
    ASSERT_EQ(current(), ScheduleHelper::Calendar);
    EXPECT_FALSE(event(daily)->hasException(date)) << "Cancel on the summary drops its kept changes";
    EXPECT_EQ(helperSteps(), 0);
}

// Runs the three choices against the same occurrence, three days after DAY. Every pass ends by
// discarding, so the next one finds the series whole again.
TEST_F(ScheduleHelperTest, EachDeleteChoiceIsOneCommandAndReturnsToTheCalendar)
{
    const QDate date = DAY.addDays(3);
    struct Case
    {
        DeleteRecurringEventPage::Option option;
        const char* what;
    };
    for (const Case& c : {Case{DeleteRecurringEventPage::DeleteSeries, "series"},
                          Case{DeleteRecurringEventPage::DeleteInstance, "instance"},
                          Case{DeleteRecurringEventPage::DeleteInstanceAndFuture, "future"}}) {
        // A fresh helper for each choice starts with an empty stack, so one command is seen as a
        // count of exactly 1. The Discard at the end of the previous pass has closed the old one.
        open();
        helper->calendarPage()->deleteRecurringEventShortcutActivated(daily, date);
        QApplication::processEvents();
        ASSERT_EQ(current(), ScheduleHelper::DeleteRecurring) << c.what;
        EXPECT_TRUE(helper->cancelButton()->isVisible());
        EXPECT_FALSE(helper->finishButton()->isVisible());
        if (c.option == DeleteRecurringEventPage::DeleteSeries)
            picture("schedule_helper_delete_recurring");
        // The button is found by the option it stands for and not by its text, so a change of
        // wording does not affect the test.
        click(helper->deletePage()->button(QVariant::fromValue(c.option)));
        EXPECT_EQ(current(), ScheduleHelper::Calendar) << c.what;
        EXPECT_EQ(helperSteps(), 1) << c.what;
        switch (c.option) {
        case DeleteRecurringEventPage::DeleteSeries: EXPECT_FALSE(event(daily)); break;
        case DeleteRecurringEventPage::DeleteInstance:
            ASSERT_TRUE(event(daily));
            EXPECT_TRUE(event(daily)->isExcluded(date));
            // The next day is checked too, because excluding one date must not spill over into the
            // dates after it.
            EXPECT_FALSE(event(daily)->isExcluded(date.addDays(1)));
            break;
        case DeleteRecurringEventPage::DeleteInstanceAndFuture:
            ASSERT_TRUE(event(daily));
            // The recurrence now ends on the day before the deleted date: deleting from DAY + 3
            // leaves DAY + 2 as the last day. The event itself stays, since its earlier
            // occurrences remain.
            EXPECT_EQ(event(daily)->recurrenceEnd.date(), date.addDays(-1));
            break;
        }
        // Cancel on the calendar, after its question, leaves the project as it was.
        answerWith(QStringLiteral("Discard"));
        click(helper->cancelButton());
        // These checks also protect the next pass, which needs the series to exist with no
        // exclusion on the date and no end. An invalid end date means that it recurs without end.
        ASSERT_TRUE(event(daily)) << c.what;
        EXPECT_FALSE(event(daily)->isExcluded(date));
        EXPECT_FALSE(event(daily)->recurrenceEnd.date().isValid());
    }

    // Cancel on the delete page deletes nothing.
    open();
    helper->calendarPage()->deleteRecurringEventShortcutActivated(daily, date);
    QApplication::processEvents();
    click(helper->cancelButton());
    EXPECT_EQ(current(), ScheduleHelper::Calendar);
    EXPECT_EQ(helperSteps(), 0);
}

// Errors in the times appear when a finish is tried, and from then on follow the event as it
// changes. The test goes through this for a whole event and then for one occurrence, and checks
// that leaving the page clears the refusal.
TEST_F(ScheduleHelperTest, FinishingTimesThatDoNotResolveIsRefusedUntilTheyAreMended)
{
    open();
    helper->calendarPage()->editEventProperty(once, Property::End);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    // The helper keeps a single time page and shows it again on each visit, so this pointer serves
    // for the later visits too.
    EditEventTimePage* page = helper->timePage();
    EXPECT_TRUE(helper->finishButton()->isEnabled()) << "valid until a finish is tried";
    // An end before the start, written as another view of the project would.
    inContext([&] {
        auto edited = Archive::edit<Zelvo::SchedulingEvent>(once);
        // The end becomes 08:00 on DAY while the start stays at 09:00, so the event would end an
        // hour before it begins.
        edited->baseExtent.setEndDate(DAY);
        edited->baseExtent.setEndTime(QTime(8, 0));
    });
    // The times are already wrong, but Finish stays enabled because no finish has been tried on
    // this visit.
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    click(helper->finishButton());
    EXPECT_EQ(current(), ScheduleHelper::EventTime) << "the page stays";
    EXPECT_TRUE(page->endEditor()->endError()->isVisible());
    EXPECT_EQ(page->endEditor()->endError()->text(), QStringLiteral("The event's end must be later than its start"));
    // After the refusal the button is disabled and carries the error as its tool tip. It recovers
    // when the event changes, not by another click.
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(), page->endEditor()->endError()->text()) << "the error's words";
    picture("schedule_helper_time_error");

    // Mending the end takes the text away at once and lets Finish through.
    inContext([&] { Archive::edit<Zelvo::SchedulingEvent>(once)->baseExtent.setEndTime(QTime(11, 0)); });
    EXPECT_FALSE(page->endEditor()->endError()->isVisible());
    ASSERT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(), QString());
    click(helper->finishButton());
    EXPECT_EQ(current(), ScheduleHelper::Summary);

    // One occurrence on a date its series leaves out.
    click(helper->finishButton());
    const QDate date = DAY.addDays(4);
    helper->calendarPage()->editEventInstance(daily, date);
    QApplication::processEvents();
    clickRow(helper->summaryPage()->view(), helper->summaryPage()->model().index(int(Property::Start)));
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    // The excluded range covers DAY + 3 and DAY + 4, the second being the occurrence on screen. It
    // is added after the page has opened, since the occurrence had to be a valid one to get here.
    inContext([&] { Archive::edit<Zelvo::SchedulingEvent>(daily)->addExcludedRange({date.addDays(-1), date}); });
    click(helper->finishButton());
    EXPECT_EQ(current(), ScheduleHelper::EventTime);
    EXPECT_TRUE(page->startEditor()->startError()->isVisible());
    EXPECT_EQ(page->startEditor()->startError()->text(),
              QStringLiteral("An event instance cannot begin on a recurrence exception for the event series."));
    EXPECT_EQ(helper->finishButton()->toolTip(), page->startEditor()->startError()->text());
    // The refusal moves the focus to the field that has to change: here the start date, as the
    // date is what falls on an exception.
    EXPECT_EQ(QApplication::focusWidget(), page->startEditor()->startDateField());
    // Cancel leaves with the texts hidden again.
    click(helper->cancelButton());
    EXPECT_EQ(current(), ScheduleHelper::Summary);
    EXPECT_FALSE(page->startEditor()->startError()->isVisible());
    // Entering again starts without the refusal: Finish is offered until it is tried.
    clickRow(helper->summaryPage()->view(), helper->summaryPage()->model().index(int(Property::End)));
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    // Nothing has mended the excluded date on this second visit; what is reset is the state of
    // having tried, and the error texts depend on that.
    EXPECT_FALSE(page->isValidating());
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_FALSE(page->startEditor()->startError()->isVisible());
}

// A refused Commit of a whole series says in its tool tip which of the series' times
// fails, and says nothing again once the times are mended.
TEST_F(ScheduleHelperTest, ARefusedSeriesCommitSaysWhichOfItsTimesFails)
{
    // One way to make the series invalid, with the words the refused Commit must then show. The
    // edit is a function so that a row can change the extent, the end or the rule.
    struct Row
    {
        const char* what;
        std::function<void(Zelvo::SchedulingEvent&)> edit;
        QString reason;
    };
    const Row rows[] = {
        {"an end before the start",
         [](Zelvo::SchedulingEvent& edited) {
             // The series starts at 10:00 on DAY, so an end at 08:00 on the same day lies two
             // hours before its start.
             edited.baseExtent.setEndDate(DAY);
             edited.baseExtent.setEndTime(QTime(8, 0));
         },
         QStringLiteral("The event's end must be later than its start")},
        {"a recurrence that ends before the first date",
         [](Zelvo::SchedulingEvent& edited) { edited.recurrenceEnd.setDate(DAY.addDays(-3)); },
         QStringLiteral("The recurrence cannot end before the event's first date: choose a later end date.")},
        {"weekly on no day",
         [](Zelvo::SchedulingEvent& edited) {
             // A weekly rule with an empty set of days never recurs, and that is the state the
             // page must refuse.
             edited.rule.setType(Scheduling::RecurrenceType::Weekly);
             edited.rule.setWeeklyDays(0);
         },
         QStringLiteral("Choose when the event recurs.")},
    };
    // These are copies and not references into the archive, so they keep the valid values while
    // the rows overwrite the event. Together they cover everything the three edits change.
    const Scheduling::Extent extent = event(daily)->baseExtent;
    const Scheduling::RecurrenceEnd end = event(daily)->recurrenceEnd;
    const Scheduling::RecurrenceRule rule = event(daily)->rule;
    for (const Row& row : rows) {
        open();
        helper->calendarPage()->editEventProperty(daily, Property::Recurrence);
        QApplication::processEvents();
        ASSERT_EQ(current(), ScheduleHelper::EventTime) << row.what;
        inContext([&] { row.edit(*Archive::edit<Zelvo::SchedulingEvent>(daily)); });
        // The fault is already in the event at this point, so an empty tool tip shows that the
        // page waits for a Commit before it complains.
        EXPECT_EQ(helper->finishButton()->toolTip(), QString()) << row.what << ": nothing refused before a Commit";
        click(helper->finishButton());
        EXPECT_EQ(current(), ScheduleHelper::EventTime) << row.what << ": the page stays";
        EXPECT_FALSE(helper->finishButton()->isEnabled()) << row.what;
        EXPECT_EQ(helper->finishButton()->toolTip(), row.reason) << row.what;

        // All three parts are put back whichever one the row changed. This has to free Finish at
        // once, and it also gives the next row valid times to begin with, as the series is shared
        // by the rows.
        inContext([&] {
            auto mended = Archive::edit<Zelvo::SchedulingEvent>(daily);
            mended->baseExtent = extent;
            mended->recurrenceEnd = end;
            mended->rule = rule;
        });
        EXPECT_TRUE(helper->finishButton()->isEnabled()) << row.what << ": mended";
        EXPECT_EQ(helper->finishButton()->toolTip(), QString()) << row.what;
    }
}

// Removes the event from the project while its time page is open. With no times left to check,
// Finish must not be blocked: it leads on to the summary and from there to the calendar, without
// an error text.
TEST_F(ScheduleHelperTest, AnEventGoneWhileItsTimesShowHasNothingLeftToRefuse)
{
    open();
    helper->calendarPage()->editEventProperty(once, Property::End);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::EventTime);
    // The removal is made directly in the archive and not through the helper, so the page learns
    // of it as of a change from elsewhere.
    inContext([&] { Archive::remove(52, Archive::get<Zelvo::SchedulingEvent>(once)); });
    ASSERT_FALSE(event(once));
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    click(helper->finishButton());
    EXPECT_EQ(current(), ScheduleHelper::Summary);
    EXPECT_FALSE(helper->timePage()->endEditor()->endError()->isVisible());
    click(helper->finishButton());
    EXPECT_EQ(current(), ScheduleHelper::Calendar);
}

// The time page changes the shared filter of visible tag sets while it is current. The cases check
// that the earlier setting returns after Finish and after Cancel, and that a set shown beforehand
// is not hidden on leaving.
TEST_F(ScheduleHelperTest, TheTimePageShowsTheEventsTargetWhileCurrentAndRestoresTheFilter)
{
    open();
    struct Case
    {
        const char* what;
        bool visibleBefore;
        bool finish;
    };
    for (const Case& c : {Case{"hidden, left by Finish", false, true}, Case{"hidden, left by Cancel", false, false},
                          Case{"shown, left by Finish", true, true}}) {
        // Sets the starting filter for the case, as the calendar might have left it, before the
        // page is entered.
        model().setTagSetVisible(0, c.visibleBefore);
        helper->calendarPage()->editEventProperty(once, Property::Start);
        QApplication::processEvents();
        ASSERT_EQ(current(), ScheduleHelper::EventTime) << c.what;
        EXPECT_TRUE(model().visibleTagSets().test(0)) << c.what;
        // The occurrence has to be present in the schedule model as well: a visible tag set alone
        // would not show that its event was loaded for that day.
        EXPECT_TRUE(model().findInstance(int32_t(once), DAY)) << c.what;
        // The view is only a view.
        EXPECT_TRUE(helper->timePage()->scheduleView()->isInputIgnored());
        click(c.finish ? helper->finishButton() : helper->cancelButton());
        ASSERT_EQ(current(), ScheduleHelper::Summary) << c.what;
        const bitvector& visible = model().visibleTagSets();
        // An empty set counts as hidden, so the size is checked before bit 0, and the result is
        // compared with the setting from before the visit.
        EXPECT_EQ(visible.size() > 0 && visible.test(0), c.visibleBefore) << c.what;
        // Returns to the calendar so that the next case enters the time page afresh; from the
        // summary, a request would only update it.
        click(helper->cancelButton());
        ASSERT_EQ(current(), ScheduleHelper::Calendar);
    }
}

// Looks at the object page with two spaces, one of which has no scenes, and with no tag set open
// to the user's events. First an existing scene event is moved between the spaces, then a new
// event is started to see what is chosen for it.
TEST_F(ScheduleHelperTest, TheObjectPageShowsAnEventsTargetAndOffersNoSceneOfAnotherSpace)
{
    // A second space, without scenes; no tag set takes the user's events.
    inContext([] {
        // With scheduling edits off in both sets, the page has no tag set to offer, which the last
        // part of the test relies on.
        Archive::edit<TagSet>(0)->allowScheduleEdits = false;
        Archive::edit<TagSet>(1)->allowScheduleEdits = false;
        auto* hall = new Space();
        hall->userId = UserObjectId(2, QStringLiteral("Hall"));
        addNewObject<Space>(2, hall);
    });
    open();
    // The scene event's target shows as the choice; Finish sets another.
    const Archive::ObjectId sceneEvent = addEvent(48, 0, DAY, QTime(18, 0), 3600);
    helper->calendarPage()->editEventProperty(sceneEvent, Property::Task);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject);
    SelectEventObjectPage* page = helper->objectPage();
    // The page opens with the event's present target chosen: array 48, space 1 and scene 0. Finish
    // is enabled right away because that target is complete.
    EXPECT_EQ(page->selectedArray(), 48);
    EXPECT_EQ(page->selectedParent(), 1);
    EXPECT_EQ(page->selectedObject(), 0);
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_TRUE(helper->finishButton()->isEnabled());

    // Changing the space lets go of the scene, as it belongs to the other space. Hall has none to
    // take its place, so the choice reads -1 and Finish is held back with the reason.
    clickRow(page->spaceList(), rowNamed(page->spaceList(), QStringLiteral("Hall")));
    EXPECT_EQ(page->selectedParent(), 2);
    EXPECT_EQ(page->selectedObject(), -1);
    EXPECT_EQ(page->sceneList()->model()->rowCount(), 0) << "no scene of another space";
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(),
              QStringLiteral("There are no scenes in this space: choose another space."));
    clickRow(page->spaceList(), rowNamed(page->spaceList(), QStringLiteral("Lobby")));
    EXPECT_EQ(page->selectedObject(), 0) << "the space's only scene is chosen";
    EXPECT_TRUE(helper->finishButton()->isEnabled());

    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Summary);
    // The event ends on the scene it began with: the visit to Hall was a passing choice and left
    // no trace in its target.
    EXPECT_EQ(event(sceneEvent)->targetObjectId, 0u);
    click(helper->cancelButton());

    // No set whose schedule the user keeps: Tag cannot be chosen and a new event starts
    // on Scene.
    ASSERT_EQ(page->tagSetList()->model()->rowCount(), 0);
    helper->calendarPage()->addAction()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject);
    EXPECT_FALSE(page->kindItems()->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(page->selectedArray(), 48) << "Scene is chosen for the user";
    // The kind is chosen automatically but the space is not, since there are now two of them. The
    // hint asks for one, and Next repeats the hint.
    EXPECT_EQ(page->listHint()->text(), QStringLiteral("Select a space")) << "two spaces: none chosen";
    EXPECT_EQ(helper->nextButton()->toolTip(), page->listHint()->text());
    picture("schedule_helper_object_no_tags");
    click(helper->cancelButton());
}

// Opens an event on the tag Lively, checks that the page finds its set and tag, then gives it a
// scene as target. A new event afterwards shows that nothing is chosen while both kinds are
// possible.
TEST_F(ScheduleHelperTest, EditingATagEventPreselectsItsTagSetAndTag)
{
    // Leaves one tag set open to scheduling, so that picking Tag at the end can settle on the set
    // and its tag without further clicks.
    inContext([] { Archive::edit<TagSet>(1)->allowScheduleEdits = false; });
    open();
    SelectEventObjectPage* page = helper->objectPage();
    ASSERT_EQ(page->tagSetList()->model()->rowCount(), 1) << "Moods alone";
    helper->calendarPage()->editEventProperty(once, Property::Task);
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject);
    EXPECT_TRUE(page->kindItems()->item(0)->flags() & Qt::ItemIsEnabled);
    // Array 47 is the tags, 0 the set Moods and 1 the tag Lively: the target that the fixture gave
    // this event.
    EXPECT_EQ(page->selectedArray(), 47);
    EXPECT_EQ(page->selectedParent(), 0);
    EXPECT_EQ(page->selectedObject(), 1);
    EXPECT_EQ(page->secondStack()->currentWidget(), page->tagList());
    picture("schedule_helper_object_tag");

    // The set's default tag (Calm) is no tag to schedule: Lively alone is offered.
    ASSERT_EQ(page->tagList()->model()->rowCount(page->tagList()->rootIndex()), 1);
    EXPECT_TRUE(rowNamed(page->tagList(), QStringLiteral("Lively")).isValid());
    // The tag let go of with Control: Finish says what is missing, until it is chosen again.
    const QModelIndex lively = rowNamed(page->tagList(), QStringLiteral("Lively"));
    // A plain click would keep the row selected; a click with Control takes the selection away.
    // That is how a user can end up with a set but no tag.
    QTest::mouseClick(page->tagList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      page->tagList()->visualRect(lively).center());
    ASSERT_EQ(page->selectedObject(), -1);
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    EXPECT_EQ(helper->finishButton()->toolTip(), QStringLiteral("Select a tag."));
    // The index found earlier is used again, which holds because deselecting changes the selection
    // and not the rows of the model.
    clickRow(page->tagList(), lively);
    EXPECT_EQ(page->selectedObject(), 1);
    EXPECT_EQ(helper->finishButton()->toolTip(), QString());

    // Another target, committed by Finish.
    clickRow(page->kindList(), page->kindItems()->index(1, 0));
    EXPECT_EQ(page->selectedArray(), 48);
    // Switching to Scene also has to clear the selection in the tag set list, or both kinds would
    // seem chosen at once.
    EXPECT_EQ(page->tagSetList()->selectionModel()->selectedRows().size(), 0);
    EXPECT_EQ(page->selectedObject(), 0) << "one space with one scene";
    click(helper->finishButton());
    ASSERT_EQ(current(), ScheduleHelper::Summary);
    // Finish writes both halves of the new target, so the event no longer points at a tag: the
    // array goes from 47 to 48 and the object from 1 to 0.
    EXPECT_EQ(event(once)->targetArrayId, 48u);
    EXPECT_EQ(event(once)->targetObjectId, 0u);
    click(helper->finishButton());

    // A new event: nothing chosen for the user while Tag can be chosen; Tag then chooses
    // the one set and its one tag by itself.
    helper->calendarPage()->addAction()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(current(), ScheduleHelper::SelectObject);
    // The page was just used for another event, so -1 also shows that its earlier choice of Scene
    // is not carried over to the new one.
    EXPECT_EQ(page->selectedArray(), -1);
    EXPECT_FALSE(helper->nextButton()->isEnabled());
    clickRow(page->kindList(), page->kindItems()->index(0, 0));
    EXPECT_EQ(page->selectedParent(), 0);
    EXPECT_EQ(page->selectedObject(), 1);
    EXPECT_TRUE(helper->nextButton()->isEnabled());
    click(helper->cancelButton());
}

} // namespace
} // namespace schedule_helper_test
