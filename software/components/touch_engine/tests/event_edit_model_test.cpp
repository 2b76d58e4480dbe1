/*
 * Checks the working copy behind event editing. startNew or beginEdit opens an edit; setters then
 * change the extent, the rule or the recurrence end, record what was touched as flags and emit
 * through propertySignals; the request getters package the result. A series edit yields no
 * instance request, and the reverse. Many setters also switch the kind of start, end or recurrence
 * they belong to, and the model remembers the values of the kind left behind, so that switching
 * back restores them.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "models/event_details.h"
#include "models/event_edit_model.h"
#include "views/event_edit_flags.h"

namespace touch_engine_test {

namespace {

using std::chrono::minutes;
using Flags = EventEditFlags;

// Event 8 of March 2026 from 09:30 for 90 minutes, weekly on Mondays and Wednesdays,
// five times.
Touch::EventSeriesDetails mondaysAndWednesdays()
{
    Touch::EventSeriesDetails series;
    series.eventId = 8;
    // A Monday, so the first occurrence agrees with the weekly rule.
    series.extent.setStartDateOnly(QDate(2026, 3, 2));
    series.extent.setStartTime(QTime(9, 30));
    // Given in seconds: 90 * 60 is 5400, which the model returns as 90 minutes.
    series.extent.setDuration(90 * 60);
    series.recurrenceRule.setWeeklyDays(Scheduling::Monday | Scheduling::Wednesday);
    // A count of 5 differs from the 2 that the model answers for an endless rule, so a test can
    // tell a remembered count from a default.
    series.recurrenceEnd.setCount(5);
    return series;
}

// That event's series being edited.
struct EditedSeries
{
    // The series has to be cached before the lookup, or beginEdit would be handed empty details.
    EditedSeries()
    {
        cache.addSeriesDetails(mondaysAndWednesdays());
        model.beginEdit(cache.seriesDetails(8));
    }

    // Declared ahead of the model and therefore destroyed after it, so the source of the details
    // outlives the edit.
    Touch::EventDetailsCache cache;
    Touch::EventEditModel model;
};

} // namespace

TEST(EventEditModel, SettersOutsideAnEditChangeNothing)
{
    Touch::EventEditModel model;
    QSignalSpy dates(&model.propertySignals, &Touch::EventPropertyModelSignals::startDateChanged);
    // No edit is open, so these setters must leave values, flags and signals alone. They cover one
    // property each of the start, the end and the recurrence.
    model.setStartDate(QDate(2026, 1, 1));
    model.setEndDuration(minutes(30));
    model.setRecurrenceType(Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(model.editFlags(), 0u);
    EXPECT_EQ(dates.count(), 0);
    EXPECT_FALSE(model.startDate().isValid());
    EXPECT_EQ(model.recurrenceType(), Scheduling::RecurrenceType::Once);
    // With no mode set, all three requests equal default-constructed ones, so a caller can
    // recognise that there is nothing to send.
    EXPECT_EQ(model.newEventRequest(), Touch::NewEventRequest());
    EXPECT_EQ(model.seriesEditRequest(), Touch::EventSeriesEditRequest());
    EXPECT_EQ(model.instanceEditRequest(), Touch::EventInstanceEditRequest());
}

TEST(EventEditModel, ANewEventStartsTodayAndItsDurationDefaultsToAnHour)
{
    Touch::EventEditModel model;
    model.startNew();
    EXPECT_TRUE(model.isAddingNew());
    EXPECT_EQ(model.startDate(), QDate::currentDate());
    // Attached after startNew, so that only the change of end type below can be counted.
    QSignalSpy duration(&model.propertySignals, &Touch::EventPropertyModelSignals::endDurationChanged);
    // A new event has no earlier duration to bring back, so the switch supplies 60 minutes and
    // announces them as if they had been set.
    model.setEventEndType(Scheduling::EventEndType::Duration);
    EXPECT_EQ(model.endDuration(), minutes(60));
    ASSERT_EQ(duration.count(), 1);
    // The comparison is exact: the supplied duration is flagged along with the type, while the
    // start date filled in by startNew raises no flag.
    EXPECT_EQ(model.editFlags(), uint32_t(Flags::EndType | Flags::EndDuration));
}

TEST(EventEditModel, ANewEventCarriesTheChosenRecurrence)
{
    Touch::EventEditModel model;
    model.startNew();
    model.setStartTime(QTime(18, 0));
    // Setting the days is enough to make the rule weekly; the recurrence type is not set
    // separately. The count below likewise needs no end type set first.
    model.setRecurrenceWeeklyDays(Scheduling::Friday);
    model.setRecurrenceEndCount(4);
    const Touch::NewEventRequest request = model.newEventRequest();
    // The event does not exist yet, so the request carries -1 in place of an id.
    EXPECT_EQ(request.eventId, -1);
    EXPECT_EQ(request.reserved, 0);
    EXPECT_EQ(request.extent.getStartTime(), QTime(18, 0));
    EXPECT_EQ(request.recurrenceRule.type(), Scheduling::RecurrenceType::Weekly);
    EXPECT_EQ(request.recurrenceRule.weeklyDays(), Scheduling::Friday);
    EXPECT_EQ(request.recurrenceEnd.count(), 4);
    EXPECT_TRUE(request.exceptionDates.empty());
}

TEST(EventEditModel, BeginEditCopiesTheDetailsAndAnnouncesEveryPropertyInOrder)
{
    Touch::EventDetailsCache cache;
    cache.addSeriesDetails(mondaysAndWednesdays());
    Touch::EventEditModel model;

    QStringList order;
    // Builds one slot per signal that appends its label to the list. The slots take no arguments,
    // which Qt permits for signals that carry some, so one helper serves them all. The list is
    // captured by reference and has to outlive the connections' use.
    const auto record = [&](const char* name) { return [&order, name] { order << name; }; };
    auto& s = model.propertySignals;
    using S = Touch::EventPropertyModelSignals;
    QObject::connect(&s, &S::startDateChanged, record("startDate"));
    QObject::connect(&s, &S::startTimeChanged, record("startTime"));
    QObject::connect(&s, &S::startAstroTypeChanged, record("startAstroType"));
    QObject::connect(&s, &S::startAstroOffsetChanged, record("startAstroOffset"));
    QObject::connect(&s, &S::startTimeTypeChanged, record("startTimeType"));
    QObject::connect(&s, &S::eventEndTypeChanged, record("endType"));
    QObject::connect(&s, &S::endDateChanged, record("endDate"));
    QObject::connect(&s, &S::endTimeChanged, record("endTime"));
    QObject::connect(&s, &S::endAstroTypeChanged, record("endAstroType"));
    QObject::connect(&s, &S::endAstroOffsetChanged, record("endAstroOffset"));
    QObject::connect(&s, &S::endDurationChanged, record("endDuration"));
    QObject::connect(&s, &S::recurrenceTypeChanged, record("recurrenceType"));
    QObject::connect(&s, &S::recurrenceDailyFrequencyChanged, record("dailyFrequency"));
    QObject::connect(&s, &S::recurrenceEndTypeChanged, record("recurrenceEndType"));
    QObject::connect(&s, &S::recurrenceEndDateChanged, record("recurrenceEndDate"));
    QObject::connect(&s, &S::recurrenceDayOfMonthChanged, record("dayOfMonth"));
    QObject::connect(&s, &S::recurrenceWeeklyDaysChanged, record("weeklyDays"));
    QObject::connect(&s, &S::recurrenceMonthlyOnWeekDaysChanged, record("monthlyWeekDays"));
    QObject::connect(&s, &S::recurrenceMonthlyOnWeeksChanged, record("monthlyWeeks"));
    // Connected although its label is absent from the expected list: beginEdit must not emit this
    // signal, even though the count of 5 can be read afterwards.
    QObject::connect(&s, &S::recurrenceEndCountChanged, record("endCount"));

    model.beginEdit(cache.seriesDetails(8));
    // Comparing the whole list catches a missing, repeated or reordered signal. A listener that
    // reads one property while handling another depends on this order.
    EXPECT_EQ(order, (QStringList{"startDate", "startTime", "startAstroType", "startAstroOffset", "startTimeType",
                                  "endType", "endDate", "endTime", "endAstroType", "endAstroOffset", "endDuration",
                                  "recurrenceType", "dailyFrequency", "recurrenceEndType", "recurrenceEndDate",
                                  "dayOfMonth", "weeklyDays", "monthlyWeekDays", "monthlyWeeks"}));
    // The details came from a series lookup and hold no instance date, which makes this a series
    // edit.
    EXPECT_TRUE(model.isEditingSeries());
    EXPECT_FALSE(model.isEditingInstance());
    EXPECT_EQ(model.startTime(), QTime(9, 30));
    EXPECT_EQ(model.endDuration(), minutes(90));
    EXPECT_EQ(model.recurrenceWeeklyDays(), Scheduling::Monday | Scheduling::Wednesday);
    EXPECT_EQ(model.recurrenceEndCount(), 5u);
    // With two days chosen, the text names the first and replaces the rest with a suffix. The
    // suffix goes through the model's own tr, so the check also holds under a translation.
    EXPECT_EQ(model.recurrenceWeeklyDaysString(),
              Scheduling::dayNameOfFlag(Scheduling::Monday) + Touch::EventEditModel::tr(" + more"));
}

TEST(EventEditModel, AnAstronomicalOffsetOnATimeOfDayStartMakesTheStartAstronomical)
{
    EditedSeries edit;
    Touch::EventEditModel& model = edit.model;
    QSignalSpy types(&model.propertySignals, &Touch::EventPropertyModelSignals::startAstroTypeChanged);
    QSignalSpy offsets(&model.propertySignals, &Touch::EventPropertyModelSignals::startAstroOffsetChanged);
    // The series starts at 09:30, a time of day. Setting an offset has to change the kind of start
    // as well, or the offset would have nothing to apply to.
    model.setStartAstroOffset(minutes(30));
    EXPECT_EQ(model.startTimeType(), Scheduling::TimeType::Astronomical);
    EXPECT_EQ(model.startAstroType(), Scheduling::AstroType::None);
    // The request holds the offset in seconds, so 30 minutes become 1800.
    EXPECT_EQ(model.seriesEditRequest().extent.getStartAstroTime().offset, 1800);
    // One flag covers the whole astronomical start; the implied change of time type adds none of
    // its own.
    EXPECT_EQ(model.editFlags(), uint32_t(Flags::StartAstro));
    // The type is announced along with the offset, although it reads None.
    EXPECT_EQ(types.count(), 1);
    ASSERT_EQ(offsets.count(), 1);
    EXPECT_EQ(offsets[0][0].value<minutes>(), minutes(30));

    // Back to a time of day restores 09:30; then to astronomical restores the offset.
    model.setStartTimeType(Scheduling::TimeType::TimeOfDay);
    EXPECT_EQ(model.startTime(), QTime(9, 30));
    model.setStartTimeType(Scheduling::TimeType::Astronomical);
    EXPECT_EQ(model.startAstroOffset(), minutes(30));
}

TEST(EventEditModel, SwitchingTheEndKindRestoresItsRememberedValues)
{
    EditedSeries edit;
    Touch::EventEditModel& model = edit.model;
    // The series ends by duration and has no end date or time to restore. The date falls back to
    // the start date and the time to 13:00, which is not the 11:00 that 09:30 plus 90 minutes
    // would give.
    model.setEventEndType(Scheduling::EventEndType::DateAndTime);
    EXPECT_EQ(model.endDate(), QDate(2026, 3, 2));
    EXPECT_EQ(model.endTime(), QTime(13, 0));
    // These are tested bit by bit, so other flags may be set as well without failing the test.
    EXPECT_TRUE(model.editFlags() & Flags::EndType);
    EXPECT_TRUE(model.editFlags() & Flags::EndDate);
    EXPECT_TRUE(model.editFlags() & Flags::EndTime);

    model.setEventEndType(Scheduling::EventEndType::Duration);
    // The 90 minutes of the original event come back, not the 60 that a new event gets.
    EXPECT_EQ(model.endDuration(), minutes(90));
    model.setEventEndType(Scheduling::EventEndType::AstronomicalEvent);
    // Nothing was remembered for this kind either, so it starts from sunset with no offset.
    EXPECT_EQ(model.endAstroType(), Scheduling::AstroType::Sunset);
    EXPECT_EQ(model.endAstroOffset(), minutes(0));
}

TEST(EventEditModel, RecurrenceSettersSwitchTheRuleAndRememberEachKind)
{
    EditedSeries edit;
    Touch::EventEditModel& model = edit.model;
    QSignalSpy types(&model.propertySignals, &Touch::EventPropertyModelSignals::recurrenceTypeChanged);
    // Turns the weekly rule into a daily one; the Monday and Wednesday choice is kept aside for
    // the return to weekly below.
    model.setRecurrenceDailyFrequency(3);
    EXPECT_EQ(model.recurrenceType(), Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(model.recurrenceDailyFrequency(), 3u);
    EXPECT_EQ(types.count(), 0) << "a frequency changes the type silently";

    model.setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    EXPECT_EQ(model.recurrenceWeeklyDays(), Scheduling::Monday | Scheduling::Wednesday);
    model.setRecurrenceType(Scheduling::RecurrenceType::Daily);
    EXPECT_EQ(model.recurrenceDailyFrequency(), 3u);
    model.setRecurrenceType(Scheduling::RecurrenceType::MonthlyByDay);
    // The monthly kind is entered for the first time here, so these are starting values and not
    // remembered ones.
    EXPECT_EQ(model.recurrenceMonthlyOnWeekDays(), Scheduling::Monday);
    EXPECT_EQ(model.recurrenceMonthlyOnWeeks(), Scheduling::FirstWeek);
    model.setRecurrenceMonthlyOnWeeks(Scheduling::FirstWeek | Scheduling::LastWeek);
    EXPECT_EQ(model.recurrenceMonthlyOnWeeksString(),
              Scheduling::weekFlagName(Scheduling::FirstWeek) + Touch::EventEditModel::tr(" + more"));
    // 40 is no day of a month. The rule still changes to monthly by date, but the day reads back
    // as 0.
    model.setRecurrenceDayOfMonth(40);
    EXPECT_EQ(model.recurrenceType(), Scheduling::RecurrenceType::MonthlyByDate);
    EXPECT_EQ(model.recurrenceDayOfMonth(), 0u);
    // The three calls to setRecurrenceType account for the count. Setting the day of the month
    // changed the type without announcing it, as the daily frequency did.
    EXPECT_EQ(types.count(), 3);
}

TEST(EventEditModel, RecurrenceEndDefaultsAnswerForARuleThatRecursForever)
{
    EditedSeries edit;
    Touch::EventEditModel& model = edit.model;
    model.setRecurrenceEndType(Scheduling::RecurrenceEndType::RecurForever);
    // The series was loaded with a count of 5, but while the rule is endless the getter answers 2,
    // and the end date getter answers the start date.
    EXPECT_EQ(model.recurrenceEndCount(), 2u);
    EXPECT_EQ(model.recurrenceEndDate(), QDate(2026, 3, 2));
    const uint32_t flags = model.editFlags();
    QSignalSpy counts(&model.propertySignals, &Touch::EventPropertyModelSignals::recurrenceEndCountChanged);
    // Both values equal what the getters already answer, so they count as no change. Otherwise
    // merely writing back a displayed default would turn the endless rule into a limited one.
    model.setRecurrenceEndCount(2);
    model.setRecurrenceEndDate(QDate(2026, 3, 2));
    EXPECT_EQ(model.editFlags(), flags);
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(model.recurrenceEndType(), Scheduling::RecurrenceEndType::RecurForever);

    // The count of 5 comes back with its kind.
    model.setRecurrenceEndType(Scheduling::RecurrenceEndType::NumberOfTimes);
    EXPECT_EQ(model.recurrenceEndCount(), 5u);
}

TEST(EventEditModel, ASeriesEditCarriesTheWorkingRuleAndEnd)
{
    EditedSeries edit;
    Touch::EventEditModel& model = edit.model;
    model.setRecurrenceWeeklyDays(Scheduling::Friday);
    // Switches the recurrence end from the loaded count of 5 to a date, without the end type being
    // set first.
    model.setRecurrenceEndDate(QDate(2026, 6, 30));
    const Touch::EventSeriesEditRequest request = model.seriesEditRequest();
    EXPECT_EQ(request.eventId, 8);
    EXPECT_EQ(request.reserved, 0);
    EXPECT_EQ(request.reservedId, -1);
    EXPECT_EQ(request.recurrenceRule.weeklyDays(), Scheduling::Friday);
    EXPECT_EQ(request.recurrenceEnd.type(), Scheduling::RecurrenceEndType::Date);
    EXPECT_EQ(request.recurrenceEnd.date(), QDate(2026, 6, 30));
    EXPECT_TRUE(request.editFlags & Flags::RecurrenceWeeklyDays);
    EXPECT_TRUE(request.editFlags & Flags::RecurrenceEndDate);
    EXPECT_EQ(model.instanceEditRequest(), Touch::EventInstanceEditRequest()) << "not an instance edit";

    // Closes the edit and drops the collected flags, so a later edit does not inherit them.
    model.reset();
    EXPECT_EQ(model.editFlags(), 0u);
    EXPECT_EQ(model.mode(), Touch::EventEditModel::EditMode::None);
}

TEST(EventEditModel, AnInstanceEditNamesTheInstanceDate)
{
    Touch::EventDetailsCache cache;
    Scheduling::Extent extent;
    extent.setStartDateOnly(QDate(2026, 3, 9));
    extent.setStartTime(QTime(8, 0));
    extent.setDuration(3600);
    // Only the instance is cached, without its series, which is enough to open an instance edit.
    cache.addInstanceDetails({8, extent, QDate(2026, 3, 9)});
    Touch::EventEditModel model;
    model.beginEdit(cache.instanceDetails(8, QDate(2026, 3, 9)));
    EXPECT_TRUE(model.isEditingInstance());
    // The instance ends by duration, one hour after 08:00. Setting an end time changes the kind of
    // end to a date and time, as the request shows.
    model.setEndTime(QTime(11, 15));
    const Touch::EventInstanceEditRequest request = model.instanceEditRequest();
    EXPECT_EQ(request.eventId, 8);
    // The event id is shared by the whole series, so the date is needed to tell which occurrence
    // is meant.
    EXPECT_EQ(request.date, QDate(2026, 3, 9));
    EXPECT_EQ(request.extent.getEndType(), Scheduling::EventEndType::DateAndTime);
    EXPECT_EQ(request.extent.getEndTime(), QTime(11, 15));
    EXPECT_TRUE(request.editFlags & Flags::EndTime);
    // The counterpart of the series test: an instance edit must not produce a request that would
    // change the whole series.
    EXPECT_EQ(model.seriesEditRequest(), Touch::EventSeriesEditRequest());
}

} // namespace touch_engine_test
