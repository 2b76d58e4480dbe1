/*
 * Covers the schedule view from single parts to the whole. The first tests take the item texts,
 * the per-day item cache and the view state on their own. The fixture then joins them in a
 * ScheduleViewCoordinator over a scripted host: a new date range requests instances, which become
 * items per day, and a selection requests the details that editing and deleting work on. The
 * scripted host answers within the request unless told otherwise, so a test must put its data in
 * place before the call that asks for it.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "models/event_instance_data_cache.h"
#include "models/event_instance_model.h"
#include "models/schedule_view_coordinator.h"
#include "models/schedule_view_item_cache.h"
#include "models/schedule_view_state.h"
#include "schedule_station_test_support.h"
#include "scoped_time_zone.h"
#include "scripted_comms.h"
#include "views/item_cache.h"

namespace touch_engine_test {

namespace {

using Kind = Touch::ScheduleViewItemKind;

QDateTime at(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

// Start, length and kind are what these tests vary. The event id is fixed at 3, which the item
// tests read back.
Scheduling::Views::Item layoutItem(const QDateTime& start, int64_t seconds, Kind kind)
{
    return Scheduling::Views::Item(0, 0, 1, Scheduling::Instance(3, start, seconds), int(kind));
}

} // namespace

TEST(ScheduleViewItem, TimeTextsByKind)
{
    const QDateTime start = at(QDate(2026, 3, 9), QTime(9, 5));
    // 8 h 25 min is 30300 seconds, so an event from 9:05 ends at 17:30.
    const int64_t length = (8 * 60 + 25) * 60;
    struct Row
    {
        Kind kind;
        QString format;
        QString text;
    };
    // An empty format falls back to hours without a leading zero. A first day names just its start
    // and a last day just its end, because the other end lies on another day. A kind outside the
    // enumeration gives an empty text.
    const Row rows[] = {
        {Kind::TimeRange, "", "9:05 - 17:30"},
        {Kind::TimeRange, "hh:mm", "09:05 - 17:30"},
        {Kind::AllDay, "", "All day"},
        {Kind::MiddleDay, "", "All day"},
        {Kind::FirstDay, "", "From 9:05"},
        {Kind::LastDay, "", "Until 17:30"},
        {Kind(9), "", ""},
    };
    for (const Row& row : rows) {
        const Scheduling::Views::Item item = layoutItem(start, length, row.kind);
        const Touch::ScheduleViewItem viewItem(&item, "Warm", Qt::red, true);
        EXPECT_EQ(viewItem.timeRangeText(row.format), row.text) << int(row.kind);
        EXPECT_EQ(viewItem.eventId(), 3);
        EXPECT_EQ(viewItem.instanceStartDate(), QDate(2026, 3, 9));
    }
}

TEST(ScheduleViewItemCache, OneListPerDayOfTheRangeItsEndExcluded)
{
    auto layout = std::make_shared<Scheduling::Views::ItemCache>();
    Touch::ScheduleViewItemCache cache(layout);
    const QDate start(2026, 3, 9);
    const Scheduling::Views::Item item = layoutItem(at(start, QTime(9, 0)), 3600, Kind::TimeRange);
    // Without a range there is no list to put the item in, so it is dropped and does not turn up
    // once a range is set.
    cache.addItem(Touch::ScheduleViewItem(&item, "a", {}, false), start) ; // no range yet
    EXPECT_EQ(cache.itemCountForDate(start), 0);

    // Seven days from the 9th are the 9th to the 15th. "b" on the 15th is kept, while "c" on the
    // 8th and "d" on the 16th fall outside and are ignored.
    cache.setDateRange(start, start.addDays(7));
    EXPECT_EQ(cache.dayCount(), 7);
    cache.addItem(Touch::ScheduleViewItem(&item, "a", {}, false), start);
    cache.addItem(Touch::ScheduleViewItem(&item, "b", {}, false), start.addDays(6));
    cache.addItem(Touch::ScheduleViewItem(&item, "c", {}, false), start.addDays(-1));
    cache.addItem(Touch::ScheduleViewItem(&item, "d", {}, false), start.addDays(7));
    EXPECT_EQ(cache.itemCountForDate(start), 1);
    EXPECT_EQ(cache.itemCountForDate(start.addDays(6)), 1);
    EXPECT_EQ(cache.itemCountForDate(start.addDays(7)), 0);
    EXPECT_TRUE(cache.itemsForDate(start.addDays(-1)).empty());

    // Shrinking keeps the lists that stay.
    cache.setDateRange(start, start.addDays(3));
    EXPECT_EQ(cache.itemCountForDate(start), 1);
    // A day cut off by the smaller range answers 0, like a day that was never in it.
    EXPECT_EQ(cache.itemCountForDate(start.addDays(6)), 0);
    cache.clear();
    EXPECT_TRUE(cache.rangeStart().isNull());
    EXPECT_EQ(cache.itemCountForDate(start), 0);
}

TEST(ScheduleViewItemCacheDeathTest, TheItemsLayoutIsRequired)
{
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the
    // failing assertion does not end the test run.
    EXPECT_DEATH(Touch::ScheduleViewItemCache(nullptr), "Assert: 'itemsLayout' is FALSE");
}

TEST(ScheduleViewState, ExpandingGrowsBySevenDaysUpToThirtyThenSlides)
{
    Touch::ScheduleViewState state;
    const QDate start(2026, 3, 9);
    state.setSelectedDate(start);
    QSignalSpy ranges(&state, &Touch::ScheduleViewState::viewDateRangeChanged);
    // A new date starts with 7 days. Three calls add 7 each, and the fourth would reach 35 but is
    // cut to 30.
    const int lengths[] = {14, 21, 28, 30};
    for (int length : lengths) {
        state.expandDateRange(0);
        EXPECT_EQ(state.rangeStart().daysTo(state.rangeEnd()), length);
    }
    // The fourth step still moves the end by 7, to day 35, and the start gives way: 35 - 30 = 5.
    EXPECT_EQ(state.rangeStart(), start.addDays(5));
    EXPECT_EQ(ranges.count(), 4);
    state.expandDateRange(0);
    EXPECT_EQ(state.rangeStart(), start.addDays(12)) << "a full range slides";
    EXPECT_EQ(ranges.count(), 4) << "its length did not change";
    // Direction 1 goes back in time: a full range slides from days 12 to 42 to days 5 to 35.
    state.expandDateRange(1);
    EXPECT_EQ(state.rangeStart(), start.addDays(5));
    EXPECT_EQ(state.rangeEnd(), start.addDays(35));
    // A direction other than 0 and 1 leaves the range alone.
    state.expandDateRange(7);
    EXPECT_EQ(state.rangeStart(), start.addDays(5));
}

TEST(ScheduleViewState, SelectionsAndDatesAnnounceOnlyChanges)
{
    Touch::ScheduleViewState state;
    QSignalSpy dates(&state, &Touch::ScheduleViewState::selectedDateChanged);
    QSignalSpy ranges(&state, &Touch::ScheduleViewState::viewDateRangeChanged);
    QSignalSpy selections(&state, &Touch::ScheduleViewState::instanceSelectionChanged);
    // Writes back the date the state already has, which must stay silent.
    state.setSelectedDate(state.selectedDate());
    EXPECT_EQ(dates.count() + ranges.count(), 0);
    const QDate date(2026, 3, 9);
    state.setSelectedDate(date);
    // Selecting a date also starts a fresh seven-day range at it, so both signals are expected
    // once.
    EXPECT_EQ(state.rangeEnd(), date.addDays(7));
    EXPECT_EQ(dates.count(), 1);
    EXPECT_EQ(ranges.count(), 1);

    state.selectInstance(4, date);
    state.selectInstance(4, date);
    EXPECT_EQ(selections.count(), 1);
    EXPECT_TRUE(state.hasSelection());
    state.reset();
    EXPECT_EQ(selections.count(), 2);
    EXPECT_FALSE(state.hasSelection());
    // Reset returns to today without a signal, so code that follows the date has to read it again
    // after a reset.
    EXPECT_EQ(state.selectedDate(), QDate::currentDate());
    EXPECT_EQ(dates.count(), 1) << "reset announces no date";
}

TEST(ScheduleViewState, FiltersStartHiddenAndGrowOnlyByResizing)
{
    Touch::ScheduleViewState state;
    QSignalSpy filters(&state, &Touch::ScheduleViewState::eventFiltersChanged);
    EXPECT_FALSE(state.isSpaceVisible(0));
    // The argument is the largest id, not a count. A station without spaces has -1 as its largest
    // id, and that must leave the filter empty instead of asking for a huge one.
    state.resizeSpaceFilter(uint(-1));
    EXPECT_EQ(state.spaceFilter().size(), 0u);
    // Ids 0 to 3 are now covered, which is why 3 can become visible below and 4 cannot.
    state.resizeSpaceFilter(3);
    state.resizeTagSetFilter(1);
    state.showAllSpaces();
    state.showAllSpaces();
    // Neither the resizing nor the second showAllSpaces() is announced, as neither changes what is
    // visible.
    EXPECT_EQ(filters.count(), 1);
    EXPECT_TRUE(state.isSpaceVisible(3));
    EXPECT_FALSE(state.isSpaceVisible(4));
    state.setSpaceVisible(9, true);
    EXPECT_FALSE(state.isSpaceVisible(9)) << "beyond the filter";
    state.setSpaceVisible(2, false);
    state.setSpaceVisible(2, false);
    // The write to id 9 and the repeated hiding of 2 are silent, so just the first hiding adds to
    // the count.
    EXPECT_EQ(filters.count(), 2);
    // Spaces and tag sets have separate filters: showing all spaces left this one hidden.
    EXPECT_FALSE(state.isTagSetVisible(1));
    state.setTagSetVisible(1, true);
    EXPECT_TRUE(state.isTagSetVisible(1));
    EXPECT_EQ(filters.count(), 3);
}

namespace {

// Repeats on Mondays from 09:00 to 10:00. The start should itself be a Monday so that date and
// rule agree.
Touch::EventSeriesDetails weeklySeries(Touch::EventId id, const QDate& start)
{
    Touch::EventSeriesDetails series;
    series.eventId = id;
    series.extent.setStartDateOnly(start);
    series.extent.setStartTime(QTime(9, 0));
    series.extent.setDuration(3600);
    series.recurrenceRule.setWeeklyDays(Scheduling::Monday);
    return series;
}

// The instance date and the start of the extent are the same day, as for an occurrence nobody has
// moved. The date identifies the occurrence, and the extent says when it takes place.
Touch::EventInstanceDetails instanceOn(Touch::EventId id, const QDate& date)
{
    Touch::EventInstanceDetails instance{id, {}, date};
    instance.extent.setStartDateOnly(date);
    instance.extent.setStartTime(QTime(9, 0));
    instance.extent.setDuration(3600);
    return instance;
}

} // namespace

// Wires a coordinator to the station's names and to a scripted host. Members are built in the
// order of declaration, and the coordinator takes plain pointers into the station, so the station
// must stay declared before it.
class ScheduleViewCoordinatorTest : public ::testing::Test
{
protected:
    ScheduleViewCoordinatorTest()
    {
        // The host gets its schedule before the coordinator is connected to it, and the view state
        // is set up last. The helpers and tests use viewState() from then on.
        comms->schedule.emplace();
        coordinator.setScheduleComms(comms);
        coordinator.initialiseViewState();
    }

    // Shows the week from Monday with the given instances held by the host.
    void showWeek(Touch::EventInstanceDataContainer instances)
    {
        // The view state announces changes of date alone. Going to Tuesday and back to Monday
        // forces a new range, and so a new request, even when Monday was already selected, as in a
        // loop over several rows.
        comms->schedule->instances = std::move(instances);
        coordinator.viewState()->setSelectedDate(monday.addDays(1));
        coordinator.viewState()->setSelectedDate(monday);
    }

    // The host holds event 4 (weekly on Mondays at 09:00) and the user selects it on Monday.
    void selectEventFourOnMonday()
    {
        // Series and instance details are both placed before the selection, because selecting
        // requests them and the answer is used at once.
        comms->schedule->series[4] = weeklySeries(4, monday);
        comms->schedule->instanceDetails = {instanceOn(4, monday)};
        coordinator.viewState()->selectInstance(4, monday);
    }

    // Per day of the range, the items as "kind start-end event".
    QStringList items()
    {
        // One string per day, empty for a day without items, so a whole week compares as one list.
        // Start and end are minutes of the day: 22:00 is 1320 and midnight at the end is 1440.
        QStringList days;
        const auto& state = *coordinator.viewState();
        for (QDate day = state.rangeStart(); day < state.rangeEnd(); day = day.addDays(1)) {
            QStringList texts;
            for (const auto& item : coordinator.itemCache().itemsForDate(day))
                texts << QStringLiteral("%1 %2-%3 %4")
                             .arg(int(item.kind()))
                             .arg(item.startPoint())
                             .arg(item.endPoint())
                             .arg(item.eventId());
            days << texts.join(", ");
        }
        return days;
    }

    // Declared first, so the zone is set before the other members are built and restored after
    // they are gone. Dates and day borders then do not depend on the machine's own zone.
    korvel_test::ScopedTimeZone m_zone{"UTC"};
    ScheduleStation station;
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();
    Touch::ScheduleViewCoordinator coordinator{station.displayData.get(), station.lookup.get()};
    // A Monday, to match the weekly rule of weeklySeries().
    const QDate monday{2026, 3, 9};
};

TEST_F(ScheduleViewCoordinatorTest, InstancesBecomeOneItemPerDayTheyCover)
{
    struct Row
    {
        const char* what;
        QDateTime start;
        QDateTime end;
        QStringList days; // Monday to Sunday
    };
    const QDate sunday = monday.addDays(-1);
    // The leading digit is the kind: 0 a range within a day, 1 a whole day, 2 the first, 3 a
    // middle and 4 the last day of a longer event. An end at midnight belongs to the day before,
    // so Monday 22:00 to Wednesday 00:00 has no item on Wednesday and Tuesday counts as a middle
    // day. An event that began before the range starts with its middle or last part, and days past
    // the range end get nothing.
    const Row rows[] = {
        {"22:00 to midnight", at(monday, QTime(22, 0)), at(monday.addDays(1), QTime(0, 0)),
         {"0 1320-1440 4", "", "", "", "", "", ""}},
        {"a whole day", at(monday, QTime(0, 0)), at(monday.addDays(1), QTime(0, 0)),
         {"1 0-1440 4", "", "", "", "", "", ""}},
        {"Monday 22:00 to Wednesday 00:00", at(monday, QTime(22, 0)), at(monday.addDays(2), QTime(0, 0)),
         {"2 1320-1440 4", "3 0-1440 4", "", "", "", "", ""}},
        {"Monday 10:00 to Wednesday 08:00", at(monday, QTime(10, 0)), at(monday.addDays(2), QTime(8, 0)),
         {"2 600-1440 4", "3 0-1440 4", "4 0-480 4", "", "", "", ""}},
        {"from Sunday 20:00 to Tuesday 02:00", at(sunday, QTime(20, 0)), at(monday.addDays(1), QTime(2, 0)),
         {"3 0-1440 4", "4 0-120 4", "", "", "", "", ""}},
        {"Sunday to the next Tuesday", at(monday.addDays(6), QTime(12, 0)), at(monday.addDays(8), QTime(1, 0)),
         {"", "", "", "", "", "", "2 720-1440 4"}},
        {"on the range end", at(monday.addDays(7), QTime(12, 0)), at(monday.addDays(7), QTime(13, 0)),
         {"", "", "", "", "", "", ""}},
    };
    for (const Row& row : rows) {
        // Names the table row in a failure message, which would otherwise show the same line for
        // each row.
        SCOPED_TRACE(row.what);
        // An instance is given as start in seconds, length in seconds and event id.
        showWeek({{row.start.toSecsSinceEpoch(), row.start.secsTo(row.end), 4}});
        EXPECT_EQ(items(), row.days);
    }
}

TEST_F(ScheduleViewCoordinatorTest, ItemsCarryTheDisplayDataAndShareLanesWhenTheyOverlap)
{
    QSignalSpy changed(&coordinator.itemCache(), &Touch::ScheduleViewItemCache::itemsChanged);
    // Event 4 runs from 09:00 to 11:00 and event 6 from 10:00 to 11:00. They share an hour, so
    // they are given lanes 0 and 1.
    showWeek({{secondsAt(monday, QTime(9, 0)), 7200, 4}, {secondsAt(monday, QTime(10, 0)), 3600, 6}});
    // showWeek() changes the range up to twice, so the exact number of signals is left open.
    EXPECT_GE(changed.count(), 1);
    const auto& day = coordinator.itemCache().itemsForDate(monday);
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0].name(), "Warm");
    // The colour is that of the space: event 4 plays scene 10, which lies in the red Lobby.
    EXPECT_EQ(day[0].colour(), QColor(Qt::red));
    EXPECT_FALSE(day[0].showRecurrence());
    EXPECT_EQ(day[1].name(), "Summer");
    EXPECT_TRUE(day[1].showRecurrence());
    EXPECT_EQ(day[0].overlapPosition(), 0);
    EXPECT_EQ(day[1].overlapPosition(), 1);
    // Minute 630 is 10:30, when both events run. Minute 1000 is 16:40, when none does.
    EXPECT_EQ(coordinator.itemCache().subdivisionsAt(monday, 630), 2);
    EXPECT_EQ(coordinator.itemCache().subdivisionsAt(monday, 1000), 0);
}

TEST_F(ScheduleViewCoordinatorTest, ItemsNeverOutliveTheInstancesTheModelDropped)
{
    // The second event starts at 22:00 and lasts 30 hours, up to Wednesday 04:00, so it has items
    // on three days.
    showWeek({{secondsAt(monday, QTime(9, 0)), 3600, 4}, {secondsAt(monday, QTime(22, 0)), 30 * 3600, 5}});
    ASSERT_EQ(coordinator.itemCache().itemCountForDate(monday), 2);
    QSignalSpy changed(&coordinator.itemCache(), &Touch::ScheduleViewItemCache::itemsChanged);

    // A slow host: the model drops its instances at the range change and the views are
    // told at once, before any answer.
    comms->schedule->answerAtOnce = false;
    // Monday stays inside the range, so items left over from before would still be found below.
    coordinator.viewState()->expandDateRange(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(coordinator.instanceModel().instanceCount(), 0u);
    EXPECT_TRUE(coordinator.itemsLayout()->isEmpty());
    // Walks the new range, not the old one, because the views ask for these days next.
    for (QDate day = coordinator.viewState()->rangeStart(); day < coordinator.viewState()->rangeEnd(); day = day.addDays(1))
        EXPECT_EQ(coordinator.itemCache().itemCountForDate(day), 0);

    comms->answerInstances();
    // One signal for the emptying and one for the answer: views redraw once for each.
    EXPECT_EQ(changed.count(), 2);
    const auto& items = coordinator.itemCache().itemsForDate(monday);
    ASSERT_EQ(items.size(), 2u);
    // The items read their own copies of the instances even after the model drops them.
    coordinator.instanceModel().clear();
    // Reads the instance through the item after the model was cleared. An item that merely pointed
    // into the model would read freed memory here.
    EXPECT_EQ(items[1].instanceStartDate(), monday);
    EXPECT_EQ(items[1].timeRangeText({}), "From 22:00");
    EXPECT_EQ(coordinator.itemsLayout()->items().size(), 4u) << "Monday 09:00, and Monday to Wednesday 04:00";

    coordinator.reset();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(coordinator.itemsLayout()->isEmpty());
}


TEST_F(ScheduleViewCoordinatorTest, SelectingAnInstanceAsksTheHostOnceThenShowsTheCachedDetails)
{
    comms->schedule->series[4] = weeklySeries(4, monday);
    comms->schedule->instanceDetails = {instanceOn(4, monday)};
    showWeek({{secondsAt(monday, QTime(9, 0)), 3600, 4}});
    // Drops the requests made by showWeek(), so the list below holds what the selection caused.
    comms->calls.clear();
    QSignalSpy valid(&coordinator.detailsModel(), &Touch::EventDetailsModel::validDetailsChanged);

    coordinator.viewState()->selectInstance(4, monday);
    EXPECT_EQ(comms->calls, QStringList{"seriesDetails 4 2026-03-09"});
    EXPECT_TRUE(coordinator.detailsModel().hasEvent());
    EXPECT_EQ(coordinator.detailsModel().eventName(), "Warm");
    // Series and instance arrive as two parts, but the details become valid once, when both are
    // there.
    EXPECT_EQ(valid.count(), 1);

    coordinator.viewState()->clearSelection();
    // Clearing the selection empties the shown details and leaves the cache filled, which is why
    // the next selection needs no request.
    EXPECT_FALSE(coordinator.detailsModel().hasEvent());
    coordinator.viewState()->selectInstance(4, monday);
    EXPECT_EQ(comms->calls.size(), 1) << "both parts cached: no request";
    EXPECT_TRUE(coordinator.detailsModel().hasEvent());
}

TEST_F(ScheduleViewCoordinatorTest, AnInstanceWithoutItsSeriesAsksForTheSeriesWithoutADate)
{
    comms->schedule->series[4] = weeklySeries(4, monday);
    // Puts the instance part straight into the cache, so the series is the one part still to be
    // asked for.
    coordinator.detailsCache().addInstanceDetails(instanceOn(4, monday));
    coordinator.viewState()->selectInstance(4, monday);
    // The text ends in a space because the date after it is empty. With a date the host would be
    // asked for the instance as well.
    EXPECT_EQ(comms->calls.last(), "seriesDetails 4 ");
    EXPECT_TRUE(coordinator.detailsModel().hasEvent());
}

TEST_F(ScheduleViewCoordinatorTest, AnUnknownEventReloadsTheShownRange)
{
    showWeek({{secondsAt(monday, QTime(9, 0)), 3600, 4}});
    comms->calls.clear();
    // The host has dropped its events since the week was loaded. Asking for an event it does not
    // know is taken as a sign that the shown instances are out of date.
    comms->schedule->instances.clear();
    coordinator.viewState()->selectInstance(9, monday);
    EXPECT_EQ(comms->calls.size(), 2);
    EXPECT_EQ(comms->calls[0], "seriesDetails 9 2026-03-09");
    // The order matters: the reload follows the failed details request. Its empty answer then
    // clears Monday.
    EXPECT_TRUE(comms->calls[1].startsWith("instances"));
    EXPECT_EQ(coordinator.instanceModel().instanceCount(), 0u);
    EXPECT_EQ(coordinator.itemCache().itemCountForDate(monday), 0);
}

TEST_F(ScheduleViewCoordinatorTest, EditsNeedTheirCachedDetails)
{
    coordinator.startEditSeries();
    EXPECT_EQ(coordinator.editModel().mode(), Touch::EventEditModel::EditMode::None) << "nothing selected";
    // There is a selection now but no details behind it, so neither edit has anything to start
    // from.
    coordinator.viewState()->selectInstance(7, monday); // the host does not know event 7
    coordinator.startEditSeries();
    coordinator.startEditInstance();
    EXPECT_EQ(coordinator.editModel().mode(), Touch::EventEditModel::EditMode::None);

    // A new event needs no cached details and so starts in the same situation in which the edits
    // were refused.
    coordinator.startAddNewEvent();
    EXPECT_TRUE(coordinator.editModel().isAddingNew());
    coordinator.editModel().setRecurrenceDailyFrequency(2);
    coordinator.commit();
    ASSERT_EQ(comms->newEvents.size(), 1u);
    EXPECT_EQ(comms->newEvents[0].recurrenceRule.type(), Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(comms->newEvents[0].recurrenceRule.frequency(), 2);
    // Committing ends the edit, which leaves the model ready for the next one.
    EXPECT_EQ(coordinator.editModel().mode(), Touch::EventEditModel::EditMode::None);
}

TEST_F(ScheduleViewCoordinatorTest, CommittingASeriesEditSendsItAndReadsTheEventAgain)
{
    selectEventFourOnMonday();
    coordinator.startEditSeries();
    ASSERT_TRUE(coordinator.editModel().isEditingSeries());
    coordinator.editModel().setRecurrenceWeeklyDays(Scheduling::Tuesday);
    coordinator.editModel().setRecurrenceEndCount(3);

    // The host takes the edit: its next answer carries the new rule.
    Touch::EventSeriesDetails edited = weeklySeries(4, monday);
    edited.recurrenceRule.setWeeklyDays(Scheduling::Tuesday);
    edited.recurrenceEnd.setCount(3);
    // Replaced before commit(), because the scripted host answers the reading request during that
    // call.
    comms->schedule->series[4] = edited;
    comms->calls.clear();
    coordinator.commit();

    ASSERT_EQ(comms->seriesEdits.size(), 1u);
    EXPECT_EQ(comms->seriesEdits[0].eventId, 4);
    EXPECT_EQ(comms->seriesEdits[0].recurrenceRule.weeklyDays(), Scheduling::Tuesday);
    EXPECT_EQ(comms->seriesEdits[0].recurrenceEnd.count(), 3);
    // The edit is sent first and the event read afterwards. The request shows that the cached
    // details were not reused, and its date covers the selected instance too.
    EXPECT_EQ(comms->calls, (QStringList{"editSeries 4", "seriesDetails 4 2026-03-09"}));
    // The details model shows what the host answered, not the values typed into the edit model.
    EXPECT_EQ(coordinator.detailsModel().recurrenceRule().weeklyDays(), Scheduling::Tuesday);
    EXPECT_EQ(coordinator.detailsModel().recurrenceEnd().count(), 3);
    EXPECT_EQ(coordinator.editModel().mode(), Touch::EventEditModel::EditMode::None);
}

TEST_F(ScheduleViewCoordinatorTest, CancellingAnInstanceEditShowsTheUneditedDetails)
{
    selectEventFourOnMonday();
    coordinator.startEditInstance();
    ASSERT_TRUE(coordinator.editModel().isEditingInstance());
    coordinator.editModel().setStartTime(QTime(7, 0));
    coordinator.cancel();
    // Changes stay in the edit model until commit(), so cancelling has nothing to take back from
    // the host.
    EXPECT_TRUE(comms->instanceEdits.empty());
    EXPECT_EQ(coordinator.detailsModel().extent().getStartTime(), QTime(9, 0));
    EXPECT_EQ(coordinator.editModel().mode(), Touch::EventEditModel::EditMode::None);

    // The selection and the cached details survive a cancel, so the same instance can be edited
    // again without selecting it anew.
    coordinator.startEditInstance();
    coordinator.editModel().setStartTime(QTime(7, 0));
    coordinator.commit();
    ASSERT_EQ(comms->instanceEdits.size(), 1u);
    // The date still names the occurrence by its original day, while the new time travels in the
    // extent.
    EXPECT_EQ(comms->instanceEdits[0].date, monday);
    EXPECT_EQ(comms->instanceEdits[0].extent.getStartTime(), QTime(7, 0));
}

TEST_F(ScheduleViewCoordinatorTest, DeletesNameTheSelectionAndNeedAnInstanceDate)
{
    // With nothing selected both calls have to return without a request.
    coordinator.deleteSeries();
    coordinator.deleteInstance();
    EXPECT_TRUE(comms->calls.filter("delete").isEmpty());

    // Details of a whole series have no instance date: nothing to delete.
    comms->schedule->series[4] = weeklySeries(4, monday);
    coordinator.detailsModel().setDetails(coordinator.detailsCache().seriesDetails(4));
    // Fills the cache directly instead of selecting, since a selection would bring an instance
    // date with it.
    coordinator.detailsCache().addSeriesDetails(weeklySeries(4, monday));
    coordinator.detailsModel().setDetails(coordinator.detailsCache().seriesDetails(4));
    coordinator.deleteInstance();
    EXPECT_TRUE(comms->calls.filter("delete").isEmpty());

    comms->schedule->instanceDetails = {instanceOn(4, monday)};
    coordinator.viewState()->selectInstance(4, monday);
    coordinator.deleteInstance();
    coordinator.deleteSeries();
    // Deleting the instance does not forget the event, so the series can still be deleted right
    // after it. The instance is named by id and date, the series by id alone.
    EXPECT_EQ(comms->calls.filter("delete"), (QStringList{"deleteInstance 4 2026-03-09", "deleteSeries 4"}));
}

TEST_F(ScheduleViewCoordinatorTest, AReplacedHostIsNoLongerHeard)
{
    auto other = std::make_shared<ScriptedComms>();
    other->schedule.emplace();
    coordinator.setScheduleComms(other);
    // The new host knows nothing of event 4, so the selection stays without details until signals
    // deliver them.
    coordinator.viewState()->selectInstance(4, monday);
    // Both parts are sent, which would complete the details if the old connection were still
    // there. The same two signals from the new host then do so, which shows that the content was
    // sufficient and the sender made the difference.
    emit comms->scheduleSignals.eventSeriesDetailsReceived(weeklySeries(4, monday));
    emit comms->scheduleSignals.eventInstanceDetailsReceived(instanceOn(4, monday));
    EXPECT_FALSE(coordinator.detailsModel().hasEvent());
    emit other->scheduleSignals.eventSeriesDetailsReceived(weeklySeries(4, monday));
    emit other->scheduleSignals.eventInstanceDetailsReceived(instanceOn(4, monday));
    EXPECT_TRUE(coordinator.detailsModel().hasEvent());
}

} // namespace touch_engine_test
