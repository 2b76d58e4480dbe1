/*
 * Checks how event data reaches the display: ids resolve to names, colours and targets, host
 * replies go into a bounded cache, and a list model turns the result into summary text, with a
 * clock monitor tested alongside. The cache's lookups fill one shared details object, so asking
 * for another event changes what an earlier holder sees and which entry is shielded from eviction.
 * Several tests therefore depend on the exact order of lookups and additions.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/date_time_format.h"
#include "models/event_details.h"
#include "models/event_details_model.h"
#include "models/system_time_monitor.h"
#include "schedule_station_test_support.h"

namespace touch_engine_test {

namespace {

// Durations are in seconds, so 3600 is one hour. The 09:00 default lets tests that care only for
// the date leave the time out.
Scheduling::Extent extentOn(const QDate& date, const QTime& start = QTime(9, 0))
{
    Scheduling::Extent extent;
    extent.setStartDateOnly(date);
    extent.setStartTime(start);
    extent.setDuration(3600);
    return extent;
}

// The default start, 2 March 2026, is a Monday and so agrees with the weekly rule. The recurrence
// end keeps its default.
Touch::EventSeriesDetails seriesOf(Touch::EventId id, const QDate& start = QDate(2026, 3, 2))
{
    Touch::EventSeriesDetails series;
    series.eventId = id;
    series.extent = extentOn(start);
    series.recurrenceRule.setWeeklyDays(Scheduling::Monday);
    return series;
}

// The date is used twice: as the start of the extent and as the instance date under which the
// cache is later asked for this occurrence.
Touch::EventInstanceDetails instanceOf(Touch::EventId id, const QDate& date, const QTime& start = QTime(9, 0))
{
    return {id, extentOn(date, start), date};
}

} // namespace

TEST(EventDisplayDataCache, ScenesShowTheirSpaceColourTagsTheirTagSetColourUnknownEventsNothing)
{
    ScheduleStation station;
    Touch::EventDisplayDataCache& cache = *station.displayData;
    // The row for event 4 still expects Warm with target {1, 10, 1}, so the values 2 and 20 passed
    // here must leave no trace.
    cache.add(4, 2, 20, true); // an event keeps its first entry
    // The next three calls each spoil one argument: a negative id, a 0 as the second argument, a
    // -1 as the third. The rows for -1, 7 and 8 expect a blank name, an invalid colour and the
    // target {0, -1, -1}.
    cache.add(-1, 1, 10, false);
    cache.add(7, 0, 10, false);
    cache.add(8, 1, -1, false);

    struct Row
    {
        Touch::EventId id;
        QString name;
        QColor colour;
        bool recurrence;
        Touch::EventTarget target;
        QString group;
    };
    // Events 5 and 6 are not added above, so their values come from the station's own set-up and
    // have to change along with it.
    const Row rows[] = {
        {4, "Warm", Qt::red, false, {1, 10, 1}, "Lobby"},
        {5, "Show", Qt::blue, false, {1, 30, 3}, "Hall"},
        {6, "Summer", Qt::green, true, {2, 20, 2}, "Season"},
        {7, "", QColor(), false, {0, -1, -1}, ""},
        {8, "", QColor(), false, {0, -1, -1}, ""},
        {-1, "", QColor(), false, {0, -1, -1}, ""},
    };
    for (const Row& row : rows) {
        // Puts the event id into a failure message, since the expectations below are the same for
        // each row.
        SCOPED_TRACE(row.id);
        const Touch::EventDisplayData data = cache.displayData(row.id);
        EXPECT_EQ(data.name, row.name);
        EXPECT_EQ(data.colour, row.colour);
        EXPECT_EQ(data.showRecurrence, row.recurrence);
        EXPECT_EQ(cache.target(row.id), row.target);
        EXPECT_EQ(cache.names(row.id).first, row.name);
        EXPECT_EQ(cache.names(row.id).second, row.group);
    }
}

// A null lookup must end the process in the constructor, not at the first query. The suite name
// ends in DeathTest so that GoogleTest runs it ahead of the ordinary suites.
TEST(EventDisplayDataCacheDeathTest, TheLookupIsRequired)
{
    EXPECT_DEATH(Touch::EventDisplayDataCache(nullptr), "Assert: 'propertyLookup' is FALSE");
}

TEST(EventDetails, ResetAnnouncesOnlyTheLossOfCompleteDetails)
{
    Touch::EventDetails details;
    QSignalSpy validity(&details, &Touch::EventDetails::validityChanged);
    QSignalSpy changed(&details, &Touch::EventDetails::detailsChanged);
    EXPECT_TRUE(details.isEmpty());
    details.reset();
    EXPECT_EQ(validity.count(), 0);

    const Scheduling::Extent extent = extentOn(QDate(2026, 3, 2));
    // An event id and an extent are enough to be complete; the instance date set further down only
    // adds the instance.
    details.setEventId(4);
    details.setExtent(&extent);
    details.setExtent(&extent);
    EXPECT_EQ(changed.count(), 1) << "the same extent again is no change";
    EXPECT_TRUE(details.isComplete());
    EXPECT_FALSE(details.hasInstance());
    details.setInstanceDate(QDate(2026, 3, 2));
    EXPECT_TRUE(details.hasInstance());
    details.reset();
    // The spy has listened from the start, so a count of 1 also shows that becoming complete
    // through the setters was silent. ASSERT stops the test on a miscount, because the next line
    // indexes the first emission.
    ASSERT_EQ(validity.count(), 1);
    EXPECT_EQ(validity[0][0].toBool(), false);
    EXPECT_TRUE(details.isEmpty());
}

// The limit is five series. Age counts from when a series was added, and the series on show is
// passed over.
TEST(EventDetailsCache, ASixthSeriesEvictsTheOldestOneNotShown)
{
    Touch::EventDetailsCache cache;
    for (Touch::EventId id = 1; id <= 5; ++id)
        cache.addSeriesDetails(seriesOf(id));
    // The details show series 1, so series 2 goes first.
    EXPECT_TRUE(cache.seriesDetails(1)->hasSeries());
    // The cache holds 1 to 5 and is full. Series 1 is the oldest but on show, so 2 is dropped and
    // 1, 3, 4, 5 and 6 remain.
    cache.addSeriesDetails(seriesOf(6));
    EXPECT_EQ(cache.seriesCount(), 5u);
    EXPECT_TRUE(cache.seriesDetails(2)->isEmpty());
    EXPECT_TRUE(cache.seriesDetails(1)->hasSeries());
    // Now the details show nothing of 1 after showing 6; 1 is the oldest and goes.
    cache.seriesDetails(6);
    // Series 1 has been looked up twice by now and still counts as the oldest, so a lookup does
    // not renew an entry's age. If it did, 3 would go instead.
    cache.addSeriesDetails(seriesOf(7));
    EXPECT_TRUE(cache.seriesDetails(1)->isEmpty());
    EXPECT_TRUE(cache.seriesDetails(3)->hasSeries());
}

TEST(EventDetailsCache, RepliesWithoutEventExtentOrValidRuleAreDropped)
{
    Touch::EventDetailsCache cache;
    // Each reply in this test has a single defect, so an entry that slips in points to one check.
    Touch::EventSeriesDetails noRule = seriesOf(1);
    // A frequency of 0 makes the rule invalid while id and extent stay good.
    noRule.recurrenceRule.setFrequency(0);
    cache.addSeriesDetails(noRule);
    cache.addSeriesDetails(seriesOf(-1));
    Touch::EventSeriesDetails noExtent = seriesOf(2);
    noExtent.extent = Scheduling::Extent();
    cache.addSeriesDetails(noExtent);
    // The instance date is valid here; the empty extent alone disqualifies the reply.
    cache.addInstanceDetails({3, Scheduling::Extent(), QDate(2026, 3, 2)});
    cache.addInstanceDetails(instanceOf(-1, QDate(2026, 3, 2)));
    EXPECT_EQ(cache.seriesCount(), 0u);
    EXPECT_EQ(cache.instanceCount(), 0u);
}

TEST(EventDetailsCache, InstanceLookupPairsTheInstanceWithItsCachedSeries)
{
    Touch::EventDetailsCache cache;
    const QDate monday(2026, 3, 9);
    // The instance arrives before its series, which is allowed: the lookup then offers an extent
    // and a date but no series.
    cache.addInstanceDetails(instanceOf(4, monday));
    auto details = cache.instanceDetails(4, monday);
    EXPECT_TRUE(details->hasInstance());
    EXPECT_TRUE(details->hasExtent());
    EXPECT_FALSE(details->hasSeries()) << "the series is not cached";
    EXPECT_EQ(details->instanceDate(), monday);

    cache.addSeriesDetails(seriesOf(4));
    // Emptying the shared details first makes sure that the values checked next come from the new
    // lookup and not from the previous one.
    details->reset();
    details = cache.instanceDetails(4, monday);
    EXPECT_TRUE(details->hasSeries());
    EXPECT_EQ(details->recurrenceRule().weeklyDays(), Scheduling::Monday);
    EXPECT_EQ(details->extent().getStartDate(), monday) << "the instance's own extent";

    // Asking for the series shows the series, no longer the instance.
    details = cache.seriesDetails(4);
    EXPECT_FALSE(details->hasInstance());
    EXPECT_EQ(details->extent().getStartDate(), QDate(2026, 3, 2));

    // 16 March has no cached instance. The cached series 4 is not used as a substitute, so the
    // result is empty.
    EXPECT_TRUE(cache.instanceDetails(4, monday.addDays(7))->isEmpty());
}

TEST(EventDetailsCache, ANewerReplyReplacesTheCachedOneAndTheShownDetailsFollow)
{
    Touch::EventDetailsCache cache;
    const QDate monday(2026, 3, 9);
    cache.addSeriesDetails(seriesOf(4));
    cache.addInstanceDetails(instanceOf(4, monday, QTime(9, 0)));
    const auto details = cache.instanceDetails(4, monday);
    // Attached after the lookup, so that filling the details is not counted. The two replies below
    // should give one announcement each.
    QSignalSpy changed(details.get(), &Touch::EventDetails::detailsChanged);

    // The host moved the instance to 10:00 and changed the rule to Tuesdays.
    cache.addInstanceDetails(instanceOf(4, monday, QTime(10, 0)));
    Touch::EventSeriesDetails edited = seriesOf(4);
    edited.recurrenceRule.setWeeklyDays(Scheduling::Tuesday);
    cache.addSeriesDetails(edited);

    // Instances are matched by event id and date, series by event id, so both counts stay at 1.
    EXPECT_EQ(cache.instanceCount(), 1u);
    EXPECT_EQ(cache.seriesCount(), 1u);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(details->extent().getStartTime(), QTime(10, 0));
    EXPECT_EQ(details->recurrenceRule().weeklyDays(), Scheduling::Tuesday);
}

TEST(EventDetailsCache, InvalidatingAnEventDropsItsEntriesAndResetsTheDetailsShowingIt)
{
    Touch::EventDetailsCache cache;
    const QDate monday(2026, 3, 9);
    cache.addSeriesDetails(seriesOf(4));
    cache.addSeriesDetails(seriesOf(5));
    cache.addInstanceDetails(instanceOf(4, monday));
    cache.addInstanceDetails(instanceOf(5, monday));
    const auto details = cache.instanceDetails(4, monday);
    QSignalSpy validity(details.get(), &Touch::EventDetails::validityChanged);
    cache.invalidate(4);
    EXPECT_TRUE(details->isEmpty());
    // Read before the lookups below, because those refill the same shared object.
    EXPECT_EQ(validity.count(), 1);
    EXPECT_EQ(cache.seriesCount(), 1u);
    EXPECT_EQ(cache.instanceCount(), 1u);
    EXPECT_TRUE(cache.instanceDetails(4, monday)->isEmpty());
    EXPECT_TRUE(cache.instanceDetails(5, monday)->hasSeries());
}

TEST(EventDetailsCache, TenInstancesAtMostAndTheShownOneIsKept)
{
    Touch::EventDetailsCache cache;
    const QDate first(2026, 3, 1);
    // Fills the cache to its limit of ten with 1 to 10 March.
    for (int day = 0; day < 10; ++day)
        cache.addInstanceDetails(instanceOf(4, first.addDays(day)));
    // The same event and start date again keeps the one held.
    cache.addInstanceDetails({4, extentOn(first, QTime(9, 0)), first});
    EXPECT_EQ(cache.instanceCount(), 10u);
    // Puts 1 March on show. Without this lookup it would be the oldest entry and the first to go.
    cache.instanceDetails(4, first);
    // 11 March is the eleventh instance. 1 March is shielded, so 2 March is evicted.
    cache.addInstanceDetails(instanceOf(4, first.addDays(10)));
    EXPECT_EQ(cache.instanceCount(), 10u);
    EXPECT_TRUE(cache.instanceDetails(4, first)->hasExtent());
    EXPECT_TRUE(cache.instanceDetails(4, first.addDays(1))->isEmpty());
}

TEST(EventDetailsModel, FollowsTheSharedDetailsAndAnnouncesValidityOnce)
{
    ScheduleStation station;
    Touch::EventDetailsModel model(station.displayData.get());
    // Follows the model's signals from here on and aborts on a breach of the item model contract,
    // so it has to exist before the first change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy valid(&model, &Touch::EventDetailsModel::validDetailsChanged);
    model.setValid(true);
    model.setValid(true);
    EXPECT_EQ(valid.count(), 1);
    model.clear();
    // Clearing the model may emit as well, so the spy starts again from zero for the part with
    // real details.
    valid.clear();

    Touch::EventDetailsCache cache;
    const QDate monday(2026, 3, 9);
    cache.addSeriesDetails(seriesOf(4));
    cache.addInstanceDetails(instanceOf(4, monday));
    model.setDetails(cache.instanceDetails(4, monday));
    ASSERT_EQ(valid.count(), 1);
    EXPECT_TRUE(model.hasEvent());
    EXPECT_EQ(model.eventName(), "Warm");
    // Row 0 combines the name and the group that the station holds for event 4.
    EXPECT_EQ(model.index(0).data(Scheduling::EventSummaryModel::TextRole).toString(), "Activate Warm in Lobby");
    EXPECT_EQ(model.recurrenceRule().weeklyDays(), Scheduling::Monday);

    // The cache resets its shared details: the model follows.
    cache.clear();
    // Nothing was called on the model itself: it learns of the loss through the details object it
    // shares with the cache.
    EXPECT_FALSE(model.hasEvent());
    EXPECT_EQ(valid.count(), 2);
    EXPECT_FALSE(model.index(0).data().isValid());
    model.clear();
    EXPECT_EQ(model.eventName(), "");
}

TEST(EventDetailsModel, AnAutomaticEndReadsEndsAutomaticallyAndTheProjectFormatsApply)
{
    ScheduleStation station;
    Touch::EventDetailsModel model(station.displayData.get());
    Touch::EventDetailsCache cache;
    const QDate monday(2026, 3, 9);
    Touch::EventInstanceDetails instance = instanceOf(5, monday, QTime(21, 5));
    // Replaces the one-hour end from extentOn with an automatic one. The start stays at 21:05,
    // which the check of row 1 relies on.
    instance.extent.setEndTypeOnly(Scheduling::EventEndType::Auto);
    cache.addInstanceDetails(instance);
    cache.addSeriesDetails(seriesOf(5));
    model.setDetails(cache.instanceDetails(5, monday));
    Touch::DateTimeFormat format;
    // The format arrives after the details, so the row texts checked below have to be right for a
    // format set late.
    model.setDateTimeFormat(format);
    EXPECT_EQ(model.dateFormat(), format.dateFormat());
    EXPECT_EQ(model.timeFormat(), format.timeFormat());
    EXPECT_EQ(model.index(2).data(Scheduling::EventSummaryModel::TextRole).toString(), "Ends automatically");
    EXPECT_TRUE(model.index(1).data(Scheduling::EventSummaryModel::TextRole).toString().contains(
        QTime(21, 5).toString(format.timeFormat())));
}

TEST(SystemTimeMonitor, AnnouncesTheFirstTickAndThenEachNewMinute)
{
    Touch::SystemTimeMonitor monitor;
    QSignalSpy spy(&monitor, &Touch::SystemTimeMonitor::systemTimeChanged);
    const QDateTime start(QDate(2026, 3, 9), QTime(10, 0, 5));
    // The ticks fall at 10:00:05, 10:00:35, 10:01:00 and 10:01:01. The first is announced because
    // nothing came before it, the third because the minute changed.
    monitor.onTick(start);
    monitor.onTick(start.addSecs(30));
    monitor.onTick(start.addSecs(55));
    monitor.onTick(start.addSecs(56));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toDateTime(), start.addSecs(55));
    // The same minute of another hour is another minute.
    monitor.onTick(start.addSecs(3600 + 60));
    // 3660 seconds after the start is 11:01:05. The last announced time was 10:01:00, so comparing
    // the minute number alone would find 1 both times and miss this change.
    EXPECT_EQ(spy.count(), 3);
}

TEST(SystemTimeMonitor, RunsOnTheClockItIsGivenAndAnnouncesItAtOnce)
{
    Touch::SystemTimeMonitor monitor;
    QSignalSpy spy(&monitor, &Touch::SystemTimeMonitor::systemTimeChanged);
    QDateTime simulated(QDate(2026, 12, 30), QTime(22, 55, 55));
    // The clock reads the variable by reference, so assigning to it moves the time. Installing the
    // clock announces 22:55:55 without waiting for a tick.
    monitor.setClock([&simulated] { return simulated; });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDateTime(), simulated);
    EXPECT_EQ(monitor.now(), simulated);
    // Moving the variable announces nothing by itself; the tick has to compare 22:56:05 with the
    // minute last announced.
    simulated = simulated.addSecs(10);
    monitor.tick();
    ASSERT_EQ(spy.count(), 2) << "22:56 is a new minute";
    EXPECT_EQ(spy[1][0].toDateTime().time(), QTime(22, 56, 5));
    // A clock that has no time to give leaves the wall clock's.
    simulated = QDateTime();
    EXPECT_TRUE(monitor.now().isValid());
    // An empty function must be accepted too, and now() still has to give a valid time.
    monitor.setClock({});
    EXPECT_TRUE(monitor.now().isValid());
}

} // namespace touch_engine_test
