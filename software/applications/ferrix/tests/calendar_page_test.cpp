// The schedule helper's calendar page: the view state it keeps in the project, its
// actions over the selection, the deletion choices and the exception-date message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "appengine/services/workspace_services.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/date_move_actions.h"
#include "helpers/schedule/event_choice_widgets.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "review_pictures.h"
#include "schedule_project_test_support.h"
#include "view_states/project_view_states.h"
#include "views/calendar/calendar_widget.h"
#include "views/calendar/days_layout.h"
#include "views/calendar/month_and_year.h"
#include "views/model_view_helper.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/schedule/event_filter_widget.h"
#include "widgets/schedule/schedule_views.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace calendar_page_test {

using namespace schedule_test;

class CalendarHelper : public HelperWidget
{
public:
    explicit CalendarHelper(QWidget* parent) : HelperWidget(parent) {}
    QSize preferredSize() const override { return QSize(1200, 760); }
};

// Events of the fixture's project: 0 once on Lively, DAY 09:00; 1 daily on Lively from
// DAY 10:00; 2 daily on Day, the Sun set's own.
class CalendarPageTest : public ScheduleProjectModelsFixture
{
protected:
    void SetUp() override
    {
        ScheduleProjectModelsFixture::SetUp();
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
        once = addEvent(47, 1, DAY, QTime(9, 0), 3600);
        daily = addEvent(47, 1, DAY, QTime(10, 0), 3600, true);
        generated = addEvent(47, 3, DAY, QTime(6, 0), 3600, true);
        inContext([&] { Archive::edit<AstroOrActualTimeTag>(3)->scheduleEventId = generated; });
        window.resize(1300, 800);
        window.show();
    }

    void TearDown() override
    {
        helper.reset();
        ScheduleProjectModelsFixture::TearDown();
    }

    // A helper showing a new calendar page.
    CalendarPage* open()
    {
        helper.reset();
        helper = std::make_unique<CalendarHelper>(&window);
        auto* page = new CalendarPage(helper.get(), helperContext());
        helper->addPage(0, page);
        helper->resize(1200, 760);
        helper->show();
        QApplication::processEvents();
        return page;
    }

    void showWeekOfDay(CalendarPage* page)
    {
        inContext([] {
            auto state = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
            state->setTagSetChecked(0, true);
            state->setTagSetChecked(1, true);
        });
        page->calendarWidget()->dateSelection()->setSelectedDate(DAY);
        QApplication::processEvents();
    }

    // Selects the instances of the events on that date in the week view.
    void select(CalendarPage* page, std::initializer_list<Archive::ObjectId> events, const QDate& date = DAY)
    {
        std::set<Scheduling::Instance> chosen;
        for (Archive::ObjectId id : events) {
            const auto instance = model().findInstance(int32_t(id), date);
            ASSERT_TRUE(instance) << id;
            chosen.insert(*instance);
        }
        page->weekView()->selectInstances(chosen);
        QApplication::processEvents();
    }

    static Archive::ConstObjectPtr<ScheduleViewState> state()
    {
        return Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
    }

    Archive::ObjectId once = 0;
    Archive::ObjectId daily = 0;
    Archive::ObjectId generated = 0;
    QWidget window;
    std::unique_ptr<CalendarHelper> helper;
};

TEST_F(CalendarPageTest, AFreshViewStateOpensTheWeekOfTodayAtTheSmallestZoomWithNothingShown)
{
    CalendarPage* page = open();
    EXPECT_EQ(page->viewStack()->currentIndex(), int(CalendarPage::Week));
    EXPECT_EQ(page->viewTypeControl()->currentIndex(), int(CalendarPage::Week));
    EXPECT_EQ(page->currentDate(), QDate::currentDate());
    EXPECT_EQ(page->calendarWidget()->dateSelection()->selectedDate(), QDate::currentDate());
    // The smallest zoom of the size the week view takes, and nothing kept of it.
    EXPECT_EQ(page->zoom().zoom(), page->zoom().minimumZoom());
    EXPECT_FALSE(page->zoom().zoomOutAction()->isEnabled());
    EXPECT_EQ(state()->scale, 0.0);
    EXPECT_EQ(page->dateActions().step(), DateMoveActions::Week);
    EXPECT_FALSE(page->eventFilterWidget()->tagSetModel()->index(0, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    for (const Scheduling::Instance& instance : model().instancesByTime())
        EXPECT_FALSE(instance.isEventOccurrence) << "nothing ticked, nothing shown: " << instance.eventId;
}

TEST_F(CalendarPageTest, TheViewTypeDateAndZoomAreKeptInTheProject)
{
    CalendarPage* page = open();
    emit page->viewTypeControl()->clicked(CalendarPage::Day);
    EXPECT_EQ(state()->mode, 0);
    EXPECT_EQ(page->dateActions().step(), DateMoveActions::Day);
    page->zoom().setZoom(100);
    page->zoom().zoomInAction()->trigger();
    EXPECT_EQ(page->zoom().zoom(), 125.0) << "one step is 25 percent";
    EXPECT_EQ(state()->scale, 125.0);
    page->dateActions().next()->trigger();
    EXPECT_EQ(state()->date, QDate::currentDate().addDays(1));
    EXPECT_EQ(page->currentDate(), QDate::currentDate().addDays(1));
    page->dayView()->verticalScrollBar()->setValue(120);
    EXPECT_EQ(state()->secondPosition, 120);
    EXPECT_EQ(page->weekView()->verticalScrollBar()->value(),
              std::min(120, page->weekView()->verticalScrollBar()->maximum()))
        << "the day and week views scroll together";

    page = open();
    EXPECT_EQ(page->viewStack()->currentIndex(), int(CalendarPage::Day));
    EXPECT_EQ(page->currentDate(), QDate::currentDate().addDays(1));
    EXPECT_EQ(page->zoom().zoom(), 125.0);
    EXPECT_EQ(page->dayView()->verticalScrollBar()->value(), 120);

    inContext([] { Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID)->scale = 500; });
    page = open();
    EXPECT_EQ(page->zoom().zoom(), 400.0) << "kept within the zoom range";
}

TEST_F(CalendarPageTest, TheMonthHasNoZoom)
{
    CalendarPage* page = open();
    page->zoom().setZoom(100);
    emit page->viewTypeControl()->clicked(CalendarPage::Month);
    EXPECT_EQ(page->viewStack()->currentIndex(), int(CalendarPage::Month));
    EXPECT_FALSE(page->zoom().zoomInAction()->isEnabled());
    EXPECT_FALSE(page->zoom().zoomOutAction()->isEnabled());
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(page->zoom().zoom(), 100.0) << "the zoom keys do nothing in the month";
    emit page->viewTypeControl()->clicked(CalendarPage::Week);
    EXPECT_TRUE(page->zoom().zoomInAction()->isEnabled());
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(page->zoom().zoom(), 125.0);
}

TEST_F(CalendarPageTest, TheActionsFollowTheSelection)
{
    CalendarPage* page = open();
    showWeekOfDay(page);
    EXPECT_FALSE(page->editAction()->isEnabled());
    EXPECT_FALSE(page->deleteAction()->isEnabled());

    select(page, {once});
    EXPECT_TRUE(page->editAction()->isEnabled());
    EXPECT_TRUE(page->editAction()->isVisible());
    EXPECT_FALSE(page->editPopoverAction()->isVisible()) << "a one-off event has no choices";

    select(page, {daily});
    EXPECT_FALSE(page->editAction()->isVisible());
    EXPECT_FALSE(page->deleteAction()->isVisible());
    EXPECT_TRUE(page->editPopoverAction()->isVisible());
    EXPECT_TRUE(page->deletePopoverAction()->isVisible());
    EXPECT_TRUE(page->deleteChoices().deleteSeries()->isEnabled());

    select(page, {once, daily});
    EXPECT_FALSE(page->editAction()->isEnabled()) << "two events";
    EXPECT_TRUE(page->deleteAction()->isEnabled());
    const int steps = undoStack()->count();
    page->deleteAction()->trigger();
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_FALSE(Archive::get<Zelvo::SchedulingEvent>(once)) << "the lower id";
    EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(daily));
}

TEST_F(CalendarPageTest, AGeneratedEventOffersOnlyTheDeletionOfOneOccurrence)
{
    CalendarPage* page = open();
    showWeekOfDay(page);
    select(page, {generated});
    DeleteEventWidget& choices = page->deleteChoices();
    EXPECT_TRUE(choices.generated);
    EXPECT_FALSE(choices.deleteSeries()->isEnabled());
    EXPECT_FALSE(choices.deleteFuture()->isEnabled());
    EXPECT_TRUE(choices.deleteInstance()->isEnabled());
    const QString why = QStringLiteral("Cannot delete schedule generated from tag rules");
    EXPECT_EQ(choices.buttonOf(choices.deleteSeries())->toolTip(), why);
    EXPECT_EQ(choices.buttonOf(choices.deleteFuture())->toolTip(), why);
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    EXPECT_FALSE(choices.eventFilter(choices.buttonOf(choices.deleteSeries()), &tip)) << "shown";
    EXPECT_TRUE(choices.eventFilter(choices.buttonOf(choices.deleteInstance()), &tip)) << "swallowed";

    const int steps = undoStack()->count();
    choices.deleteInstance()->trigger();
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(generated)) << "the series stays";

    select(page, {daily});
    EXPECT_FALSE(choices.generated);
    EXPECT_TRUE(choices.deleteSeries()->isEnabled());
    EXPECT_TRUE(choices.buttonOf(choices.deleteSeries())->toolTip().isEmpty());
    EXPECT_TRUE(choices.eventFilter(choices.buttonOf(choices.deleteSeries()), &tip)) << "no reason to give";
}

TEST_F(CalendarPageTest, ARepeatingEventIsDeletedAsASeriesOneOccurrenceOrFromAnOccurrenceOn)
{
    CalendarPage* page = open();
    showWeekOfDay(page);
    const QDate wednesday = DAY.addDays(2);
    select(page, {daily}, wednesday);
    page->deleteChoices().deleteInstance()->trigger();
    auto event = Archive::get<Zelvo::SchedulingEvent>(daily);
    EXPECT_TRUE(event->isExcluded(wednesday)) << "that day only";
    EXPECT_FALSE(event->isExcluded(DAY.addDays(3)));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Add Schedule Exception"));

    select(page, {daily}, DAY.addDays(4));
    page->deleteChoices().deleteFuture()->trigger();
    event = Archive::get<Zelvo::SchedulingEvent>(daily);
    EXPECT_EQ(event->recurrenceEnd.date(), DAY.addDays(3)) << "ends the day before";
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Delete This and All Future Event Instances"));

    select(page, {daily}, DAY.addDays(1));
    page->deleteChoices().deleteSeries()->trigger();
    EXPECT_FALSE(Archive::get<Zelvo::SchedulingEvent>(daily));
}

TEST_F(CalendarPageTest, TheDeleteKeyRemovesAOneOffEventAndAsksAboutARepeatingOne)
{
    CalendarPage* page = open();
    showWeekOfDay(page);
    QSignalSpy asked(page, &CalendarPage::deleteRecurringEventShortcutActivated);
    select(page, {daily}, DAY.addDays(1));
    page->weekView()->setFocus();
    QTest::keyClick(page->weekView(), Qt::Key_Delete);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().at(0).value<Archive::ObjectId>(), daily);
    EXPECT_EQ(asked.front().at(1).toDate(), DAY.addDays(1));
    EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(daily));

    select(page, {once});
    QTest::keyClick(page->weekView(), Qt::Key_Backspace);
    EXPECT_FALSE(Archive::get<Zelvo::SchedulingEvent>(once));
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(CalendarPageTest, AMoveOntoAnExceptionDateExplainsItselfAndOffersTheRecurrence)
{
    CalendarPage* page = open();
    QSignalSpy edit(page, &CalendarPage::editEventProperty);
    ZelvoScheduleMouseHandling* mouse = page->mouseHandlingOf(page->weekView());
    ASSERT_NE(mouse, nullptr);
    auto answer = [this](const QString& button) {
        QTimer::singleShot(0, &window, [this, button] {
            auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
            ASSERT_NE(dialog, nullptr);
            for (QPushButton* push : dialog->findChildren<QPushButton*>())
                if (push->text() == button)
                    push->click();
        });
    };
    answer(QStringLiteral("Cancel"));
    emit mouse->moveInstanceFailed(daily, DAY.addDays(2));
    EXPECT_EQ(edit.count(), 0);
    answer(QStringLiteral("Edit event recurrence"));
    emit mouse->modifyInstanceStartFailed(daily, DAY.addDays(2));
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.front().at(0).value<Archive::ObjectId>(), daily);
    EXPECT_EQ(edit.front().at(1).value<Scheduling::EventSummaryProperty>(), Scheduling::EventSummaryProperty::Recurrence);
}

TEST_F(CalendarPageTest, RevealingAnEventTicksItsTagSetAndGoesToItOnlyWhenItIsOutOfSight)
{
    CalendarPage* page = open();
    page->calendarWidget()->dateSelection()->setSelectedDate(DAY);
    QApplication::processEvents();
    page->revealEvent(daily);
    EXPECT_TRUE(state()->isTagSetChecked(0));
    EXPECT_EQ(page->currentDate(), DAY) << "in sight already";

    const Archive::ObjectId later = addEvent(48, 0, DAY.addDays(60), QTime(9, 0), 3600);
    page->revealEvent(later);
    EXPECT_TRUE(state()->isSpaceChecked(1));
    EXPECT_EQ(page->currentDate(), DAY.addDays(60));
    EXPECT_EQ(state()->date, DAY.addDays(60));
}

// The events of a view, by event id and start.
static std::set<std::pair<int32_t, QDateTime>> shownInstances(const Scheduling::AbstractView& view)
{
    std::set<std::pair<int32_t, QDateTime>> shown;
    for (const auto& item : view.items())
        if (item->instance)
            shown.emplace(item->instance->eventId, item->instance->start);
    return shown;
}

TEST_F(CalendarPageTest, AStoredDateAndFilterOpenTheWeekWithItsEventsAndTheSmallCalendarOnItsMonth)
{
    const Archive::ObjectId sceneEvent = addEvent(48, 0, DAY, QTime(13, 30), 3600);
    inContext([] {
        auto state = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
        state->date = DAY;
        state->setTagSetChecked(0, true);
        state->setSpaceChecked(1, true);
    });
    CalendarPage* page = open();
    ASSERT_EQ(page->currentDate(), DAY);
    const auto shown = shownInstances(*page->weekView());
    EXPECT_TRUE(shown.count(std::make_pair(int32_t(sceneEvent), QDateTime(DAY, QTime(13, 30), Qt::UTC))))
        << "the ticked space's event is drawn from the start";
    EXPECT_TRUE(shown.count(std::make_pair(int32_t(once), QDateTime(DAY, QTime(9, 0), Qt::UTC))));
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [&](const auto& s) { return s.first == int32_t(generated); }))
        << "the Sun set is not ticked";

    struct Case
    {
        const char* what;
        std::function<void()> move;
        QDate date;
    };
    const Case cases[] = {
        {"opened", [] {}, DAY},
        {"four weeks on", [&] { for (int i = 0; i < 4; ++i) page->dateActions().next()->trigger(); }, DAY.addDays(28)},
        {"back to today", [&] { page->dateActions().today()->trigger(); }, QDate::currentDate()},
        {"chosen on the view's month grid",
         [&] {
             emit page->viewTypeControl()->clicked(CalendarPage::Month);
             emit page->mouseHandlingOf(page->monthGrid())->dateSelected(DAY);
         },
         DAY},
    };
    for (const Case& c : cases) {
        c.move();
        QApplication::processEvents();
        const Scheduling::CalendarWidget* small = page->calendarWidget();
        EXPECT_EQ(small->dateSelection()->selectedDate(), c.date) << c.what;
        EXPECT_EQ(int(small->monthAndYear()->month()) + 1, c.date.month()) << c.what << ": the small calendar's month";
        EXPECT_EQ(small->monthAndYear()->year(), c.date.year()) << c.what;
    }
}

TEST_F(CalendarPageTest, TheDateActionsStepByTheView)
{
    DateMoveActions actions;
    QSignalSpy moved(&actions, &DateMoveActions::dateSelected);
    actions.today()->trigger();
    EXPECT_EQ(moved.count(), 0) << "already today";
    actions.setStep(DateMoveActions::Month);
    actions.setDate(QDate(2024, 1, 31));
    actions.next()->trigger();
    EXPECT_EQ(actions.date(), QDate(2024, 2, 29));
    EXPECT_EQ(actions.next()->toolTip().contains(QStringLiteral("Go to next month")), true);
    actions.setStep(DateMoveActions::Week);
    actions.previous()->trigger();
    EXPECT_EQ(actions.date(), QDate(2024, 2, 22));
    EXPECT_EQ(moved.count(), 3);
}

TEST_F(CalendarPageTest, ReviewPictures)
{
    CalendarPage* page = open();
    showWeekOfDay(page);
    page->zoom().setZoom(60);
    page->weekView()->verticalScrollBar()->setValue(page->weekView()->verticalScrollBar()->maximum() / 4);
    select(page, {daily}, DAY.addDays(1));
    QApplication::processEvents();
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("calendar_page_week"));
    emit page->viewTypeControl()->clicked(CalendarPage::Month);
    QApplication::processEvents();
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("calendar_page_month"));
}

} // namespace calendar_page_test
