/*
 * Checks two helpers, a bit mask that records which event properties were edited and the display
 * names of time types. Each table row applies one flag to a starting mask and compares the whole
 * result, so the bits that must vanish and those that must stay are both pinned down.
 */
#include <gtest/gtest.h>

#include "views/event_edit_flags.h"
#include "views/scheduling_texts.h"

namespace {

using F = EventEditFlags;

struct EditCase
{
    uint32_t before;
    F::Flag flag;
    uint32_t after;
};

TEST(EventEditFlagsTest, NewPropertiesDropTheOnesTheySupersede)
{
    // In the first row a duration replaces an end given as date and time, so both old bits go. In
    // the second, date and time complete each other and stay together. In the last, EndType adds
    // 0x20 and drops nothing.
    const EditCase cases[] = {
        {F::EndDate | F::EndTime, F::EndDuration, F::EndDuration},
        {F::EndDate, F::EndTime, F::EndDate | F::EndTime},
        {F::EndDate | F::EndTime | F::EndDuration, F::EndAstro, F::EndDate | F::EndAstro},
        {F::EndDuration | F::EndTime, F::EndDate, F::EndDate | F::EndTime},
        {F::StartAstro | F::StartDate, F::StartTime, F::StartTime | F::StartDate},
        {F::StartTime, F::StartAstro, F::StartAstro},
        {F::RecurrenceType | F::RecurrenceMonthlyByDay | F::RecurrenceDayOfMonth | F::RecurrenceEndType,
         F::RecurrenceWeeklyDays, F::RecurrenceType | F::RecurrenceWeeklyDays | F::RecurrenceEndType},
        {F::RecurrenceEndCount, F::RecurrenceEndDate, F::RecurrenceEndDate},
        {F::RecurrenceEndDate, F::RecurrenceEndCount, F::RecurrenceEndCount},
        {0x3FFFC, F::StartDate, 0x3FFFC},
        {0x3, F::EndType, 0x23},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.flag);
        uint32_t mask = c.before;
        F::set(mask, c.flag);
        EXPECT_EQ(mask, c.after);
    }
    uint32_t mask = F::EndDate;
    F::clear(mask);
    EXPECT_EQ(mask, 0u);
}

TEST(EventEditFlagsTest, TimeTypeNames)
{
    EXPECT_EQ(Scheduling::timeTypeName(Scheduling::TimeType(0)), QStringLiteral("Time"));
    EXPECT_EQ(Scheduling::timeTypeName(Scheduling::TimeType(1)), QStringLiteral("Astronomical"));
    // A value past the two known types gives an empty name.
    EXPECT_TRUE(Scheduling::timeTypeName(Scheduling::TimeType(2)).isEmpty());
    EXPECT_EQ(Scheduling::schedulingTr("Sunrise"), QStringLiteral("Sunrise"));
}

} // namespace
