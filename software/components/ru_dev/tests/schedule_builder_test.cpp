/*
 * Stores tags and tag sets in a scratch project database, runs the schedule builder over them and
 * checks the scheduling events that result. The usual path is to place the tags, put their ids in
 * a set, build, and then follow the event id the builder wrote on a tag. Several tests build
 * twice, because a second run must refresh existing events and not add more; they compare event
 * counts with one taken beforehand. Separate tests cover the ordering of times, the placing of
 * weekly periods, a builder working on another database, and array capacity.
 */
#include "ru_dev/operations/schedule_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "project/project_properties.h"
#include "ru_dev/operations/capacity_checks.h"
#include "tags/open_period.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "scratch_project_database.h"

namespace schedule_builder_test {

using Scheduling::AstroTime;
using Scheduling::AstroType;
using Scheduling::EventEndType;
using Scheduling::RecurrenceType;
using Zelvo::SchedulingEvent;

// Whether the usage index lists the event among the users of the tag.
bool usesTag(Archive::ObjectId tagId, Archive::ObjectId eventId)
{
    const bitvector events = UsageTracker::eventsForTag(int32_t(tagId));
    // An id past the end of the set counts as not listed, so the size is checked before the bit.
    return eventId < events.size() && events.test(eventId);
}

// A current project database, activated (its usage records exist) and sited in London,
// so that astronomical ends resolve.
class ScheduleBuilderTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        // The usage records must exist before the tests run, since builds enter their events there
        // and usesTag reads them back.
        UsageTracker::getOrCreateAll();
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties(), 0, 0);
        properties->location.latitude = GeoCoord{0, 51, 30, 0};
        properties->location.longitude = GeoCoord{1, 0, 7, 0};
        // The properties live under a fixed id, so the id is given here, whereas place() starts
        // from INVALID_OBJECT and gets back the one assigned.
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties);
        context.commit();
    }


    // Stores a new object in a context of its own and returns the id that the add filled in.
    // Fields are set before the call; later changes go through an edit context and that id, as the
    // refresh tests do.
    template <class T>
    Archive::ObjectId place(T* object)
    {
        Archive::EditContext context;
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(T::ARRAY_ID, id, handle);
        context.commit();
        return id;
    }

    // The offset is given in minutes here, while the events and ScheduleTime count in seconds: 15
    // becomes 900.
    static AstroOrActualTimeTag* astroTag(AstronomicalEvent event, int offsetMinutes = 0)
    {
        auto* tag = new AstroOrActualTimeTag();
        tag->setAstroEvent(uint8_t(event));
        tag->setAstroOffset(offsetMinutes);
        return tag;
    }

    static AstroOrActualTimeTag* fixedTag(const QTime& time)
    {
        auto* tag = new AstroOrActualTimeTag();
        tag->setActualTime(time);
        return tag;
    }

    // The order of the ids is kept and carries meaning for some sets: a day and night set has the
    // night tag first, and an opening times set has the closed tag first.
    template <class Set>
    Archive::ObjectId placeSet(Set* set, const std::vector<Archive::ObjectId>& tags)
    {
        set->tags = tags;
        return place(set);
    }

    // Runs the builder over the stored set in one committed context.
    void build(Archive::ObjectId setId)
    {
        Archive::EditContext context;
        ScheduleBuilder(Archive::CURRENT_DATABASE).rebuildTagSetSchedule(setId);
        context.commit();
    }

    // Counts the events of the whole project, not of one set, so tests compare it with an earlier
    // count.
    static int eventCount() { return Archive::objectCount(SchedulingEvent::ARRAY_ID); }

    // Follows the tag's own event id to the event. T has to be named by the caller and be the
    // class the tag was stored as. A tag without a live event gives an empty result, hence the
    // checks on it before use.
    template <class T>
    static Archive::ConstObjectPtr<SchedulingEvent> eventOf(Archive::ObjectId tagId)
    {
        return Archive::get<SchedulingEvent>(Archive::get<T>(tagId)->scheduleEventId);
    }

};

// Sorting uses nominal times of day, such as 06:00 for sunrise and 18:00 for sunset, plus an
// offset in seconds, so neither a date nor a site is needed. The order value decides between equal
// times, and the higher one comes first: sunrise (1) before a fixed 06:00 (0), a fixed 18:00 (0)
// before sunset (-1).
TEST(ScheduleTimeTest, OrdersAstronomicalTimesAroundFixedOnes)
{
    struct Row
    {
        const char* what;
        ScheduleTime time;
        QTime expectedTime;
        int expectedOrder;
    };
    // Civil dusk stands at 18:30, so -1800 seconds gives 18:00. Nautical dusk stands at 19:00: two
    // hours more gives 21:00, and six hours more gives 25:00, which wraps to 01:00 without
    // changing the order value. An unknown type falls to midnight with the lowest order in the
    // table.
    const std::vector<Row> rows = {
        {"fixed", ScheduleTime(QTime(18, 0)), QTime(18, 0), 0},
        {"nautical dawn", ScheduleTime(AstroType::NauticalDawn, 0), QTime(5, 0), 3},
        {"civil dawn", ScheduleTime(AstroType::CivilDawn, 0), QTime(5, 30), 2},
        {"sunrise", ScheduleTime(AstroType::Sunrise, 0), QTime(6, 0), 1},
        {"sunset", ScheduleTime(AstroType::Sunset, 0), QTime(18, 0), -1},
        {"civil dusk -1800", ScheduleTime(AstroType::CivilDusk, -1800), QTime(18, 0), -2},
        {"nautical dusk +7200", ScheduleTime(AstroType::NauticalDusk, 7200), QTime(21, 0), -3},
        {"past midnight", ScheduleTime(AstroType::NauticalDusk, 6 * 3600), QTime(1, 0), -3},
        {"unknown type", ScheduleTime(AstroType::None, 0), QTime(0, 0), -128},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.time.time, row.expectedTime) << row.what;
        EXPECT_EQ(row.time.order, row.expectedOrder) << row.what;
    }
    // These three share the time 18:00, so the comparisons below rest on the order values 0, -1
    // and -2 alone.
    const ScheduleTime fixed(QTime(18, 0));
    const ScheduleTime sunset(AstroType::Sunset, 0);
    const ScheduleTime civilDusk(AstroType::CivilDusk, -1800);
    EXPECT_TRUE(fixed < sunset);
    EXPECT_TRUE(sunset < civilDusk);
    EXPECT_FALSE(civilDusk < sunset);
    EXPECT_TRUE(ScheduleTime(AstroType::Sunrise, 0) < ScheduleTime(QTime(6, 0)));
    // Time is compared before order: 05:59 comes first although its order 0 would place it after
    // sunrise at an equal time.
    EXPECT_TRUE(ScheduleTime(QTime(5, 59)) < ScheduleTime(AstroType::Sunrise, 0));
}

// Weekly periods are anchored in the week from Saturday 2000-01-01 to Friday 2000-01-07. Period
// days count from 0 for Sunday to 6 for Saturday, and 7 means every day, which starts on 1 January
// with all seven day flags set.
TEST(ScheduleBuilderPeriodTest, OpenPeriodsArePlacedInTheReferenceWeek)
{
    struct Row
    {
        const char* what;
        OpenPeriod period;
        QDate start;
        QDate end;
        Scheduling::DayFlags days;
    };
    // An end on the same weekday at or before the start belongs to the following week: Monday
    // 22:00 to Monday 06:00 runs from 3 to 10 January, and Friday 09:00 to Friday 09:00 from 7 to
    // 14 January. An end on the next weekday stays one day on.
    const std::vector<Row> rows = {
        {"Monday 09-17", OpenPeriod(1, QTime(9, 0), 1, QTime(17, 0)), QDate(2000, 1, 3), QDate(2000, 1, 3),
         Scheduling::Monday},
        {"Monday 22 to Monday 06", OpenPeriod(1, QTime(22, 0), 1, QTime(6, 0)), QDate(2000, 1, 3),
         QDate(2000, 1, 10), Scheduling::Monday},
        {"Monday 22 to Tuesday 02", OpenPeriod(1, QTime(22, 0), 2, QTime(2, 0)), QDate(2000, 1, 3),
         QDate(2000, 1, 4), Scheduling::Monday},
        {"Friday 18 to Saturday 02", OpenPeriod(5, QTime(18, 0), 6, QTime(2, 0)), QDate(2000, 1, 7),
         QDate(2000, 1, 8), Scheduling::Friday},
        {"Friday 09 to Friday 09", OpenPeriod(5, QTime(9, 0), 5, QTime(9, 0)), QDate(2000, 1, 7),
         QDate(2000, 1, 14), Scheduling::Friday},
        {"Saturday", OpenPeriod(6, QTime(10, 0), 6, QTime(12, 0)), QDate(2000, 1, 1), QDate(2000, 1, 1),
         Scheduling::Saturday},
        {"Sunday to Monday", OpenPeriod(0, QTime(20, 0), 1, QTime(1, 0)), QDate(2000, 1, 2), QDate(2000, 1, 3),
         Scheduling::Sunday},
        {"every day", OpenPeriod(7, QTime(8, 0), 7, QTime(9, 0)), QDate(2000, 1, 1), QDate(2000, 1, 1), 0x7F},
    };
    for (const Row& row : rows) {
        SchedulingEvent event;
        // A different rule is set beforehand, so the checks show that both the type and the
        // frequency are overwritten.
        event.rule.setType(RecurrenceType::Daily);
        event.rule.setFrequency(3);
        ScheduleBuilder::setWeeklyPeriod(event, row.period);
        EXPECT_EQ(event.baseExtent.getStartDate(), row.start) << row.what;
        EXPECT_EQ(event.baseExtent.getStartTime(), row.period.startTime) << row.what;
        EXPECT_EQ(event.baseExtent.getEndType(), EventEndType::DateAndTime) << row.what;
        EXPECT_EQ(event.baseExtent.getEndDate(), row.end) << row.what;
        EXPECT_EQ(event.baseExtent.getEndTime(), row.period.endTime) << row.what;
        EXPECT_EQ(event.rule.type(), RecurrenceType::Weekly) << row.what;
        EXPECT_EQ(event.rule.frequency(), 1) << row.what;
        // The flags name the day a period starts, not the day it ends: Monday 22:00 to Tuesday
        // 02:00 has Monday alone.
        EXPECT_EQ(event.rule.weeklyDays(), row.days) << row.what;
    }
}

// One event covers the pair: it starts at the day tag's time and ends at the night tag's time, and
// the night tag keeps no event of its own. The event belongs to the day tag, which is its target
// and its entry in the usage index.
TEST_F(ScheduleBuilderTest, DayNightSetGetsOneDailyEventForItsDayTag)
{
    const Archive::ObjectId night = place(astroTag(AstronomicalEvent::Sunset));
    const Archive::ObjectId day = place(astroTag(AstronomicalEvent::Sunrise, 15));
    const Archive::ObjectId setId = placeSet(new DayNightTagSet(), {night, day});
    const int before = eventCount();

    build(setId);
    ASSERT_EQ(eventCount(), before + 1);
    const auto event = eventOf<AstroOrActualTimeTag>(day);
    ASSERT_TRUE(event);
    EXPECT_EQ(Archive::get<AstroOrActualTimeTag>(night)->scheduleEventId, Archive::INVALID_OBJECT);
    EXPECT_EQ(event->targetArrayId, 47u);
    EXPECT_EQ(event->targetObjectId, day);
    const Scheduling::Extent& extent = event->baseExtent;
    EXPECT_EQ(extent.getStartDate(), QDate(2000, 1, 1));
    EXPECT_EQ(extent.getStartAstroTime(), (AstroTime{AstroType::Sunrise, 900}));
    EXPECT_EQ(extent.getEndType(), EventEndType::AstronomicalEvent);
    EXPECT_EQ(extent.getEndAstroTime(), (AstroTime{AstroType::Sunset, 0}));
    EXPECT_EQ(extent.getEndDate(), QDate(2000, 1, 1));
    EXPECT_EQ(event->rule.type(), RecurrenceType::Daily);
    EXPECT_EQ(event->rule.frequency(), 1);
    EXPECT_EQ(event->recurrenceEnd.type(), Scheduling::RecurrenceEndType::RecurForever);
    EXPECT_TRUE(usesTag(day, event->objectId()));

    // A second build refreshes the same event: the new time, no second event.
    {
        Archive::EditContext context;
        // The start changes from sunrise to a fixed time, so the refresh must also clear the
        // astronomical start, not just write 07:00.
        Archive::edit<AstroOrActualTimeTag>(day)->setActualTime(QTime(7, 0));
        context.commit();
    }
    build(setId);
    EXPECT_EQ(eventCount(), before + 1);
    const auto refreshed = eventOf<AstroOrActualTimeTag>(day);
    EXPECT_EQ(refreshed->objectId(), event->objectId());
    EXPECT_FALSE(refreshed->baseExtent.startIsAstro());
    EXPECT_EQ(refreshed->baseExtent.getStartTime(), QTime(7, 0));
}

// An end given as a time of day at or before the start falls on the next day; on the
// start date the occurrence would end before it begins and never be valid.
TEST_F(ScheduleBuilderTest, DayNightEndBeforeItsStartFallsOnTheNextDay)
{
    struct Row
    {
        QTime start;
        QTime end;
        QDate endDate;
    };
    // With a start date of 1 January, 07:00 to 19:00 ends the same day, 20:00 to 06:00 passes
    // midnight, and 08:00 to 08:00 becomes a full 24 hours and not an empty span.
    const std::vector<Row> rows = {
        {QTime(7, 0), QTime(19, 0), QDate(2000, 1, 1)},
        {QTime(20, 0), QTime(6, 0), QDate(2000, 1, 2)},
        {QTime(8, 0), QTime(8, 0), QDate(2000, 1, 2)},
    };
    for (const Row& row : rows) {
        const Archive::ObjectId night = place(fixedTag(row.end));
        const Archive::ObjectId day = place(fixedTag(row.start));
        build(placeSet(new DayNightTagSet(), {night, day}));
        const auto event = eventOf<AstroOrActualTimeTag>(day);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->baseExtent.getEndType(), EventEndType::DateAndTime);
        EXPECT_EQ(event->baseExtent.getEndDate(), row.endDate) << row.start.toString().toStdString();
        EXPECT_EQ(event->baseExtent.getEndTime(), row.end);
    }
}

TEST_F(ScheduleBuilderTest, TwentyFourHourRhythmGetsAnAutoEndingEventPerTag)
{
    // The list is not in time order, so the successor checks below cannot pass by simply walking
    // the list. Indexes 0 to 3 are civil dawn, noon, sunset and midnight.
    const std::vector<Archive::ObjectId> tags = {
        place(astroTag(AstronomicalEvent::CivilDawn)), place(fixedTag(QTime(12, 0))),
        place(astroTag(AstronomicalEvent::Sunset)), place(fixedTag(QTime(0, 0)))};
    auto* rhythm = new TwentyFourHourRhythmTagSet();
    const Archive::ObjectId setId = placeSet(rhythm, tags);
    const int before = eventCount();
    build(setId);
    // The second build must find the four events through their tags and reuse them.
    build(setId);
    EXPECT_EQ(eventCount(), before + 4);
    for (Archive::ObjectId tagId : tags) {
        const auto event = eventOf<AstroOrActualTimeTag>(tagId);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->targetObjectId, tagId);
        EXPECT_EQ(event->baseExtent.getStartDate(), QDate(2000, 1, 1));
        EXPECT_EQ(event->baseExtent.getEndType(), EventEndType::Auto);
        EXPECT_EQ(event->rule.type(), RecurrenceType::Daily);
    }
    EXPECT_EQ(eventOf<AstroOrActualTimeTag>(tags[1])->baseExtent.getStartTime(), QTime(12, 0));
    EXPECT_EQ(eventOf<AstroOrActualTimeTag>(tags[0])->baseExtent.getStartAstroTime().type, AstroType::CivilDawn);

    // Time order: 00:00, civil dawn (05:30), 12:00, sunset (18:00); the last wraps.
    ScheduleBuilder builder(Archive::CURRENT_DATABASE);
    const auto set = Archive::get<TagSet>(setId);
    EXPECT_EQ(builder.nextTimeTag(*set, tags[3]), tags[0]);
    EXPECT_EQ(builder.nextTimeTag(*set, tags[0]), tags[1]);
    EXPECT_EQ(builder.nextTimeTag(*set, tags[2]), tags[3]);
    // An id that is not in the set has no successor.
    EXPECT_EQ(builder.nextTimeTag(*set, 9999), Archive::INVALID_OBJECT);
}

// Each tag gets a weekly event on its days that starts at the set's update time and lasts one day,
// 86400 seconds. When the update time moves, the end has to move with it.
TEST_F(ScheduleBuilderTest, TypeOfDayRefreshKeepsTheDurationWhenTheUpdateTimeChanges)
{
    auto* weekend = new DaysOfWeekTag();
    weekend->setDays({6, 0}, true);
    auto* working = new DaysOfWeekTag();
    working->setDays({1, 2, 3, 4, 5}, true);
    const Archive::ObjectId weekendId = place(weekend);
    const Archive::ObjectId workingId = place(working);
    auto* set = new TypeOfDayTagSet();
    set->updateTime = QTime(4, 0);
    const Archive::ObjectId setId = placeSet(set, {weekendId, workingId});
    const int before = eventCount();
    build(setId);
    ASSERT_EQ(eventCount(), before + 2);
    const auto weekendEvent = eventOf<DaysOfWeekTag>(weekendId);
    EXPECT_EQ(weekendEvent->rule.weeklyDays(), Scheduling::Saturday | Scheduling::Sunday);
    // Monday to Friday fill the five low bits, so Monday is bit 0 here, while the tags count days
    // from 0 for Sunday.
    EXPECT_EQ(eventOf<DaysOfWeekTag>(workingId)->rule.weeklyDays(), 0x1F);
    EXPECT_EQ(weekendEvent->baseExtent.getStartTime(), QTime(4, 0));
    EXPECT_EQ(weekendEvent->baseExtent.getDuration(), 86400);

    {
        Archive::EditContext context;
        // Moving the start from 04:00 to 05:30 and leaving the end in place would shorten the
        // event to 22.5 hours, or 81000 seconds.
        Archive::edit<TypeOfDayTagSet>(setId)->updateTime = QTime(5, 30);
        Archive::edit<DaysOfWeekTag>(weekendId)->setDay(0, false);
        context.commit();
    }
    build(setId);
    EXPECT_EQ(eventCount(), before + 2);
    const auto refreshed = eventOf<DaysOfWeekTag>(weekendId);
    EXPECT_EQ(refreshed->baseExtent.getStartTime(), QTime(5, 30));
    EXPECT_EQ(refreshed->baseExtent.getDuration(), 86400);
    EXPECT_EQ(refreshed->rule.weeklyDays(), Scheduling::Saturday);
}

TEST_F(ScheduleBuilderTest, OpeningTimesGetAnEventPerPeriodOnTheOpenTag)
{
    const Archive::ObjectId closed = place(new Tag());
    const Archive::ObjectId open = place(new ComplexScheduleTag());
    auto* set = new OpeningTimesTagSet();
    // Monday to Friday, one period each, so five events are expected, all on the open tag.
    for (uint8_t day = 1; day <= 5; ++day)
        set->addPeriod(day, QTime(9, 0), day, QTime(17, 0));
    const Archive::ObjectId setId = placeSet(set, {closed, open});
    const int before = eventCount();
    build(setId);
    build(setId);
    ASSERT_EQ(eventCount(), before + 5);
    const auto stored = Archive::get<OpeningTimesTagSet>(setId);
    const auto openTag = Archive::get<ComplexScheduleTag>(open);
    ASSERT_EQ(openTag->scheduleEventIds.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // The event id is kept twice, in the period and in the open tag's list, and both follow
        // the order of the periods.
        EXPECT_EQ(stored->periods[i].eventId, openTag->scheduleEventIds[i]);
        const auto event = Archive::get<SchedulingEvent>(stored->periods[i].eventId);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->targetObjectId, open);
        // Index 0 is Monday 3 January and index 4 is Friday 7 January.
        EXPECT_EQ(event->baseExtent.getStartDate(), QDate(2000, 1, 3).addDays(qint64(i)));
        EXPECT_TRUE(usesTag(open, event->objectId()));
    }

    // A period whose event has gone is skipped.
    {
        Archive::EditContext context;
        Archive::remove(SchedulingEvent::ARRAY_ID, Archive::get(SchedulingEvent::ARRAY_ID, stored->periods[0].eventId));
        context.commit();
    }
    EXPECT_NO_THROW(build(setId));
    // The period still carries the id of the removed event, and the build does not replace it: 5 -
    // 1 = 4. Tags that own a single event behave differently and get a new one.
    EXPECT_EQ(eventCount(), before + 4);
}

// A season starts on its tag's date at the set's update time and ends at that same time on the
// date of the next tag in the calendar, whatever the order of the list. The last one of the year
// ends in the following year.
TEST_F(ScheduleBuilderTest, SeasonsRunFromEachDateToTheNext)
{
    const std::vector<std::pair<int, int>> days = {{6, 21}, {3, 20}, {12, 21}, {9, 22}};
    std::vector<Archive::ObjectId> tags;
    for (auto [month, day] : days) {
        auto* tag = new AnnualEventTag();
        // The tag counts months from 0 but days from 1, so 21 June is stored as 5 and 21.
        tag->setMonth(uint8_t(month - 1));
        tag->day = uint8_t(day);
        tags.push_back(place(tag));
    }
    auto* set = new SeasonTagSet();
    set->updateTime = QTime(3, 0);
    const Archive::ObjectId setId = placeSet(set, tags);
    const int before = eventCount();
    build(setId);
    build(setId);
    ASSERT_EQ(eventCount(), before + 4);
    const auto winter = eventOf<AnnualEventTag>(tags[2]);
    // Winter begins on 21 December 2000. The next date, 20 March, lies earlier in the calendar, so
    // the end moves to 2001.
    EXPECT_EQ(winter->baseExtent.getStartDate(), QDate(2000, 12, 21));
    EXPECT_EQ(winter->baseExtent.getStartTime(), QTime(3, 0));
    EXPECT_EQ(winter->baseExtent.getEndDate(), QDate(2001, 3, 20));
    EXPECT_EQ(winter->baseExtent.getEndTime(), QTime(3, 0));
    EXPECT_EQ(winter->rule.type(), RecurrenceType::Yearly);
    EXPECT_EQ(eventOf<AnnualEventTag>(tags[1])->baseExtent.getEndDate(), QDate(2000, 6, 21));

    ScheduleBuilder builder(Archive::CURRENT_DATABASE);
    const auto stored = Archive::get<TagSet>(setId);
    EXPECT_EQ(builder.nextSeasonTag(*stored, tags[1]), tags[0]);
    // Winter is the last date of the year, so its successor wraps around to spring.
    EXPECT_EQ(builder.nextSeasonTag(*stored, tags[2]), tags[1]);

    // 29 February exists in the reference year.
    auto* leap = new AnnualEventTag();
    leap->setMonth(1);
    leap->day = 29;
    const Archive::ObjectId leapId = place(leap);
    // A lone tag is its own successor, so its season lasts until its date a year later. 2001 has
    // no 29 February, and the end falls back to the 28th.
    build(placeSet(new SeasonTagSet(), {leapId}));
    const auto leapEvent = eventOf<AnnualEventTag>(leapId);
    ASSERT_TRUE(leapEvent);
    EXPECT_EQ(leapEvent->baseExtent.getStartDate(), QDate(2000, 2, 29));
    EXPECT_EQ(leapEvent->baseExtent.getEndDate(), QDate(2001, 2, 28));
}

// The builder's refresh needs the event to exist; a tag whose event has gone gets a new one.
TEST_F(ScheduleBuilderTest, TagWhoseEventHasGoneGetsANewOne)
{
    auto* tag = astroTag(AstronomicalEvent::Sunrise);
    // Nothing has been built yet, so this id points to no event and a refresh would have nothing
    // to work on.
    tag->scheduleEventId = 321;
    const Archive::ObjectId tagId = place(tag);
    build(placeSet(new TwentyFourHourRhythmTagSet(), {tagId}));
    const auto event = eventOf<AstroOrActualTimeTag>(tagId);
    ASSERT_TRUE(event);
    EXPECT_NE(event->objectId(), 321u);
}

// The same for the other builders that refresh a tag's own event.
TEST_F(ScheduleBuilderTest, EveryBuilderRemakesAnEventThatHasGone)
{
    constexpr uint32_t GONE = 321;
    auto* night = fixedTag(QTime(20, 0));
    auto* day = fixedTag(QTime(7, 0));
    // Of the two tags, the day tag is the one that owns the event, so it alone gets the dead id.
    day->scheduleEventId = GONE;
    const Archive::ObjectId nightId = place(night);
    const Archive::ObjectId dayId = place(day);
    build(placeSet(new DayNightTagSet(), {nightId, dayId}));

    auto* weekdays = new DaysOfWeekTag();
    weekdays->setDays({1, 2}, true);
    weekdays->scheduleEventId = GONE;
    const Archive::ObjectId weekdaysId = place(weekdays);
    build(placeSet(new TypeOfDayTagSet(), {weekdaysId}));

    auto* spring = new AnnualEventTag();
    spring->setMonth(2);
    spring->day = 20;
    spring->scheduleEventId = GONE;
    const Archive::ObjectId springId = place(spring);
    build(placeSet(new SeasonTagSet(), {springId}));

    // A failed assertion leaves just this lambda, so the remaining kinds are still checked. The
    // usage index is checked too, because a remade event has to be entered there under its new id.
    const auto expectRemade = [&](const char* what, Archive::ConstObjectPtr<SchedulingEvent> event, Archive::ObjectId tagId) {
        ASSERT_TRUE(event) << what;
        EXPECT_NE(event->objectId(), GONE) << what;
        EXPECT_EQ(event->targetObjectId, tagId) << what;
        EXPECT_TRUE(usesTag(tagId, event->objectId())) << what;
    };
    expectRemade("day or night", eventOf<AstroOrActualTimeTag>(dayId), dayId);
    expectRemade("type of day", eventOf<DaysOfWeekTag>(weekdaysId), weekdaysId);
    expectRemade("season", eventOf<AnnualEventTag>(springId), springId);
    // One event for each of the three builds and none for the night tag; the count is absolute
    // because the database started without events.
    EXPECT_EQ(eventCount(), 3);
}

// Ids are counted per database, so a tag elsewhere can share its number with one in the current
// project. Entering its event in the current usage index would tie that event to the wrong tag.
TEST_F(ScheduleBuilderTest, BuilderOnAnotherDatabaseLeavesTheUsageIndexAlone)
{
    const Archive::DatabaseId other =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    Archive::ObjectId tagId = Archive::INVALID_OBJECT;
    {
        // The scope makes sure that the handles and the context are gone before the database is
        // destroyed at the end.
        Archive::EditContext context(other);
        auto tag = Archive::create<AstroOrActualTimeTag>(other);
        tag->setActualTime(QTime(9, 0));
        tagId = tag->objectId();
        auto set = Archive::create<TwentyFourHourRhythmTagSet>(other);
        set->tags = {tagId};
        ScheduleBuilder builder(other);
        // The set is passed as an open, editable object within the caller's context, unlike
        // build(), which goes by the id of a stored set.
        builder.buildTagSet(*set);
        EXPECT_TRUE(builder.createdEvents().any());
        context.commit();
    }
    // Both lookups name the other database; without that argument they would read the current one.
    EXPECT_TRUE(Archive::get<SchedulingEvent>(Archive::get<AstroOrActualTimeTag>(tagId, other)->scheduleEventId, other));
    EXPECT_TRUE(UsageTracker::eventsForTag(int32_t(tagId)).none());
    Archive::destroyDatabase(other);
}

TEST_F(ScheduleBuilderTest, CapacityIsWhatTheArrayCanStillTake)
{
    const uint64_t capacity = uint64_t(Archive::arrayCapacity(Space::ARRAY_ID));
    // The numbers below rest on this capacity: 30 places less 28 spaces leaves 2.
    ASSERT_EQ(capacity, 30u);
    for (int i = 0; i < 28; ++i)
        place(new Space());
    EXPECT_EQ(PellixOperations::capacityLeft(Space::ARRAY_ID), 2u);
    EXPECT_TRUE(PellixOperations::hasCapacity(Space::ARRAY_ID, 0));
    EXPECT_TRUE(PellixOperations::hasCapacity(Space::ARRAY_ID, 2));
    EXPECT_FALSE(PellixOperations::hasCapacity(Space::ARRAY_ID, 3));
    // Adding the request to the count would overflow: 28 + UINT64_MAX wraps to 27, which is below
    // 30 and would seem to fit. Comparing it with the room left avoids that.
    EXPECT_FALSE(PellixOperations::hasCapacity(Space::ARRAY_ID, UINT64_MAX));
    EXPECT_EQ(PellixOperations::capacityLeft(SchedulingEvent::ARRAY_ID), 1000u - uint64_t(eventCount()));
}

} // namespace schedule_builder_test
