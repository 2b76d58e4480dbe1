/*
 * Checks the schedule operations themselves, without commands or undo: creating and cloning
 * events, moving extents and occurrences, dropping the first instance and telling series dates
 * from other dates. Some tests work on plain SchedulingEvent objects passed by reference, while
 * those that need an id store the event in a scratch database and edit it through inContext. The
 * calculator is handed to the operations that have to work out times, because a start or end may
 * be tied to the sun.
 */
#include <gtest/gtest.h>

#include <string>

#include "command_test_support.h"
#include "archive/archive_access.h"
#include "core/geo_coord.h"
#include "core/time_zone_rule.h"
#include "ru_dev/operations/schedule_operations.h"
#include "schedule_test_support.h"
#include "scratch_project_database.h"
#include "util/astronomical_event_calculator.h"

namespace schedule_operations_test {
namespace {

using namespace schedule_test;
using Scheduling::EventEndType;
using Scheduling::RecurrenceType;
namespace Ops = ZelvoOperations;

const QDate JUNE_1(2026, 6, 1);

// A project database and a calculator at 51° N on the Greenwich meridian, UTC.
class ScheduleOperationsTest : public ::testing::Test
{
    // The test framework builds a new fixture for each test, and the database with it, so ids
    // start again at 0.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Sunset depends on the place, so the site is fixed before a test runs. The test with an
        // end at sunset counts on the long June day at this latitude.
        calculator.setLocation(GeoCoord{0, 51, 0, 0}, GeoCoord{0, 0, 0, 0}, TimeZoneRule(0, DstRule{}, DstRule{}));
    }

    // Hands the edit to commitEdit. Checks inside the callback see the edit under way, those after
    // it see what was stored.
    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
    }

    // The extent after moving a copy of it to the new start.
    Scheduling::Extent moved(Scheduling::Extent extent, const QDateTime& newStart)
    {
        Ops::moveExtentStart(extent, newStart, calculator);
        return extent;
    }

    AstronomicalEventCalculator calculator;
};

TEST_F(ScheduleOperationsTest, ANewEventStartsEmptyAndTakesTheLowestFreeId)
{
    // This call only builds an event and stores nothing, so id 0 is still free afterwards.
    // createSchedulingEvent below is the one that takes an id.
    const auto event = Ops::newSchedulingEvent();
    EXPECT_EQ(eventState(0), "none");
    EXPECT_TRUE(event->baseExtent.isNull());
    EXPECT_EQ(event->rule.type(), RecurrenceType::Once);
    EXPECT_EQ(event->rule.frequency(), 1);
    EXPECT_EQ(event->recurrenceEnd.type(), Scheduling::RecurrenceEndType::RecurForever);
    EXPECT_EQ(event->recurrenceEnd.count(), -1);
    EXPECT_TRUE(event->excludedRanges.empty());
    EXPECT_TRUE(event->exceptions.empty());
    EXPECT_FALSE(event->recurAnnually);
    // The target fields are unsigned, so "no target" is the largest value and reads as -1 only
    // after the cast.
    EXPECT_EQ(int32_t(event->targetObjectId), -1);
    EXPECT_EQ(int32_t(event->targetArrayId), -1);

    inContext([] {
        EXPECT_EQ(Ops::createSchedulingEvent()->objectId(), 0u);
        EXPECT_EQ(Ops::createSchedulingEvent()->objectId(), 1u);
    });
    EXPECT_TRUE(Archive::get<SchedulingEvent>(1)->baseExtent.isNull());
    EXPECT_EQ(Archive::objectCount(SchedulingEvent::ARRAY_ID), 2u);
}

TEST_F(ScheduleOperationsTest, AnEventsCloneCopiesItsRangesAndChangedOccurrences)
{
    SchedulingEvent event;
    event.baseExtent = extentAt(JUNE_1, QTime(18, 0), 7200);
    event.rule.setType(RecurrenceType::Daily);
    event.excludedRanges.insert({QDate(2026, 6, 10), QDate(2026, 6, 12)});
    // Asking for the change of a day creates its entry, which gives the clone one changed
    // occurrence to copy.
    event.exceptionFor(QDate(2026, 6, 3)).setStartTime(QTime(9, 0));
    event.targetArrayId = SchedulingEvent::SceneArray;
    event.targetObjectId = 4;
    // clone() returns a raw pointer to the base class; the unique_ptr owns it, and copy is only a
    // typed view of the same object.
    std::unique_ptr<Archive::ObjectBase> clone(event.clone());
    auto* copy = dynamic_cast<SchedulingEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->hasSameTiming(event));
    EXPECT_EQ(copy->excludedRanges, event.excludedRanges);
    EXPECT_EQ(copy->exceptions, event.exceptions);
    EXPECT_EQ(copy->targetObjectId, 4u);
    // Emptying the original after the copy shows that the two do not share their map of changes.
    event.exceptions.clear();
    EXPECT_EQ(copy->exceptions.size(), 1u) << "a deep copy";
}

TEST_F(ScheduleOperationsTest, AMovedExtentKeepsItsLength)
{
    // 18:00 to 20:00 on a date, moved to 19:30 the next day.
    Scheduling::Extent dateAndTime = extentAt(JUNE_1, QTime(18, 0), 0);
    // The zero duration from extentAt is replaced by an end date and time. After the move the two
    // hours are stored as a duration of 7200 seconds, no longer as an end.
    dateAndTime.setEndDateTime(QDateTime(JUNE_1, QTime(20, 0)));
    EXPECT_EQ(extentText(moved(dateAndTime, QDateTime(JUNE_1.addDays(1), QTime(19, 30)))),
              QStringLiteral("2026-06-02 19:30 for 7200s"));

    // With no end set there is no length to carry over, so the moved extent is still automatic.
    Scheduling::Extent automatic;
    automatic.setStartDateOnly(JUNE_1);
    automatic.setStartTime(QTime(18, 0));
    EXPECT_EQ(extentText(moved(automatic, QDateTime(QDate(2026, 7, 4), QTime(6, 15)))),
              QStringLiteral("2026-07-04 06:15 auto"));

    // Sunset plus ten minutes becomes the plain time of the new start.
    Scheduling::Extent astro = extentAt(JUNE_1, QTime(), 3600);
    astro.setStartAstroTime({Scheduling::AstroType::Sunset, 600});
    const Scheduling::Extent fromSunset = moved(astro, QDateTime(JUNE_1, QTime(21, 5)));
    EXPECT_FALSE(fromSunset.startIsAstro());
    EXPECT_EQ(extentText(fromSunset), QStringLiteral("2026-06-01 21:05 for 3600s"));

    // An end at sunset becomes the length it had at the site.
    Scheduling::Extent toSunset = extentAt(JUNE_1, QTime(12, 0), 0);
    toSunset.setEndDate(JUNE_1);
    toSunset.setEndAstroTime({Scheduling::AstroType::Sunset, 0});
    // The length is taken before the move, from noon to sunset on 1 June. The moved extent must
    // keep exactly this number, although the sun sets at a slightly different time five days
    // later.
    const int64_t length = Scheduling::EventSeries::extentDuration(toSunset, calculator);
    // Noon plus seven hours is 19:00. The check also keeps the comparison below from passing on
    // two zero lengths.
    ASSERT_GT(length, 7 * 3600) << "sunset in June at 51° N is after 19:00";
    const Scheduling::Extent toSunsetMoved = moved(toSunset, QDateTime(JUNE_1.addDays(5), QTime(13, 0)));
    EXPECT_EQ(toSunsetMoved.getEndType(), EventEndType::Duration);
    EXPECT_EQ(toSunsetMoved.getDuration(), length);
}

TEST_F(ScheduleOperationsTest, MovingOneOccurrenceEditsOnlyItsOwnChange)
{
    // Weekly on Tuesdays from 24 February, 18:00 to 19:00 stored as a date and time.
    const Archive::ObjectId id = addEvent([](SchedulingEvent& event) {
        // The zero duration gives way to the 19:00 end in the next line, so the test starts from a
        // stored end and not from a length.
        event.baseExtent = extentAt(QDate(2026, 2, 24), QTime(18, 0), 0);
        event.baseExtent.setEndDateTime(QDateTime(QDate(2026, 2, 24), QTime(19, 0)));
        event.rule.setWeeklyDays(Scheduling::Tuesday);
    });
    const std::string series = "2026-02-24 18:00 to 2026-02-24 19:00; rule 2/1 until 2 -1 ";
    const QDate march3(2026, 3, 3);
    inContext([&] { Ops::moveEventOccurrence(id, march3, QDateTime(QDate(2026, 3, 4), QTime(9, 0)), calculator); });
    EXPECT_EQ(eventState(id), series + "; on 2026-03-03: 2026-03-04 09:00 for 3600s; target -1/-1");
    // The occurrence now lies on 4 March but is still addressed by 3 March, the date the rule
    // gives it. Using its current date as the key would start a second change.
    inContext([&] { Ops::moveEventOccurrence(id, march3, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), calculator); });
    EXPECT_EQ(eventState(id), series + "; on 2026-03-03: 2026-03-05 10:00 for 3600s; target -1/-1")
        << "the same change, still keyed by its series date";

    // Moving the whole event edits the base extent, whose 19:00 end turns into 3600 seconds. The
    // change stored for 3 March is left as it is.
    inContext([&] { Ops::moveEvent(id, QDateTime(QDate(2026, 2, 25), QTime(7, 0)), calculator); });
    EXPECT_EQ(eventState(id), "2026-02-25 07:00 for 3600s; rule 2/1 until 2 -1 ; "
                              "on 2026-03-03: 2026-03-05 10:00 for 3600s; target -1/-1");

    inContext([&] {
        // Only one event was stored, so id 7 does not exist. The exception is caught inside the
        // callback and does not pass through commitEdit.
        EXPECT_THROW(Ops::moveEvent(7, QDateTime(JUNE_1, QTime(1, 0)), calculator), Archive::archive_exception)
            << "a missing event is the database's error";
    });
}

// Each case starts on 1 May and must start on 2 May afterwards. A suspended day still uses up one
// of the count: five days from 1 May leave four from 2 May, whether or not the first was held.
TEST_F(ScheduleOperationsTest, DeletingTheFirstInstanceStartsTheSeriesAtTheNextOne)
{
    const QDate may1(2026, 5, 1);
    struct Case
    {
        const char* name;
        int count;            // -1: recur forever
        bool firstExcluded;
        const char* expected; // start date and recurrence end
    };
    const Case cases[] = {
        {"five times", 5, false, "2026-05-02 count 4"},
        {"forever", -1, false, "2026-05-02 count -1"},
        {"first day suspended", -1, true, "2026-05-02 count -1"},
        {"first day suspended, five times", 5, true, "2026-05-02 count 4"},
    };
    for (const Case& c : cases) {
        SchedulingEvent event;
        event.baseExtent = extentAt(may1, QTime(8, 0), 600);
        // Replaces the 600 seconds with an end at 09:00 the same day, so the case covers a stored
        // end that has to move along.
        event.baseExtent.setEndDateTime(QDateTime(may1, QTime(9, 0)));
        event.rule.setType(RecurrenceType::Daily);
        // A count of -1 is not passed on; the event then keeps its default of recurring forever,
        // and the count must still read -1 at the end.
        if (c.count > 0)
            event.recurrenceEnd.setCount(c.count);
        if (c.firstExcluded)
            event.addExcludedDate(may1);
        ASSERT_TRUE(Ops::hasLaterInstance(event, calculator)) << c.name;
        ASSERT_TRUE(Ops::deleteFirstInstance(event, calculator)) << c.name;
        EXPECT_EQ(QStringLiteral("%1 count %2").arg(dateText(event.firstDate())).arg(event.recurrenceEnd.count()),
                  QString::fromLatin1(c.expected))
            << c.name;
        // The end stays a date and time here, one day later, whereas moveExtentStart turns it into
        // a duration.
        EXPECT_EQ(extentText(event.baseExtent), QStringLiteral("2026-05-02 08:00 to 2026-05-02 09:00"))
            << c.name << ": the stored end moves with the start";
    }

    // One occurrence left: reported and left alone, never a stop of the program.
    SchedulingEvent last;
    last.baseExtent = extentAt(may1, QTime(8, 0), 600);
    last.rule.setType(RecurrenceType::Daily);
    last.recurrenceEnd.setCount(1);
    // With a count of 1 there is no date to start from, so both calls return false and neither the
    // start nor the count may change.
    EXPECT_FALSE(Ops::hasLaterInstance(last, calculator));
    EXPECT_FALSE(Ops::deleteFirstInstance(last, calculator));
    EXPECT_EQ(last.firstDate(), may1);
    EXPECT_EQ(last.recurrenceEnd.count(), 1);
}

TEST_F(ScheduleOperationsTest, InstanceDatesAreTheDatesTheRuleGivesOccurrences)
{
    SchedulingEvent daily;
    daily.baseExtent = extentAt(JUNE_1, QTime(18, 0), 3600);
    daily.rule.setType(RecurrenceType::Daily);
    daily.rule.setFrequency(2);
    daily.recurrenceEnd.setCount(3); // 1, 3 and 5 June
    // The 3 June occurrence takes place on 4 June, which separates the date of an occurrence from
    // its series date.
    daily.exceptionFor(QDate(2026, 6, 3)).setStartDate(QDate(2026, 6, 4));
    // The rule is left at its default of a single occurrence. For such an event the date is not
    // compared at all, so 9 September and even a null date are accepted.
    SchedulingEvent once;
    once.baseExtent = extentAt(JUNE_1, QTime(18, 0), 3600);
    // The table refers to the two events and does not copy them, so they must outlive it. 30 May
    // fits the two-day step but lies before the start, and 7 June fits it too but would be the
    // fourth.
    const struct
    {
        const SchedulingEvent& event;
        QDate date;
        bool expected;
    } cases[] = {
        {daily, JUNE_1, true},
        {daily, QDate(2026, 6, 3), true},
        {daily, QDate(2026, 6, 5), true},
        {daily, QDate(2026, 6, 2), false},
        {daily, QDate(2026, 6, 4), false}, // where the 3 June occurrence went, not a series date
        {daily, QDate(2026, 6, 7), false}, // after the third
        {daily, QDate(2026, 5, 30), false},
        {daily, QDate(), false},
        {once, QDate(2026, 9, 9), true},
        {once, QDate(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ops::isInstanceDate(c.event, c.date, calculator), c.expected) << dateText(c.date).toStdString();
}

} // namespace
} // namespace schedule_operations_test
