/*
 * Keeps a bit mask of edited properties free of contradictions: set() asks supersededBy() which
 * bits the new property replaces, clears those and adds its own.
 */
#include "views/event_edit_flags.h"

namespace {

uint32_t supersededBy(EventEditFlags::Flag flag)
{
    using F = EventEditFlags;
    constexpr uint32_t endClock = F::EndTime | F::EndAstro | F::EndDuration;
    constexpr uint32_t ruleDetails
        = F::RecurrenceDailyFrequency | F::RecurrenceWeeklyDays | F::RecurrenceMonthlyByDay | F::RecurrenceDayOfMonth;
    switch (flag) {
    case F::StartTime: return F::StartAstro;
    case F::StartAstro: return F::StartTime;
    // EndTime and EndAstro stay, as an end date goes together with a clock time.
    case F::EndDate: return F::EndDuration;
    case F::EndTime:
    case F::EndAstro: return endClock;
    case F::EndDuration: return endClock | F::EndDate;
    case F::RecurrenceDailyFrequency:
    case F::RecurrenceWeeklyDays:
    case F::RecurrenceMonthlyByDay:
    case F::RecurrenceDayOfMonth: return ruleDetails;
    case F::RecurrenceEndDate: return F::RecurrenceEndCount;
    case F::RecurrenceEndCount: return F::RecurrenceEndDate;
    default: return 0;
    }
}

} // namespace

void EventEditFlags::set(uint32_t& mask, Flag flag)
{
    // Clearing has to come first, because the end-clock and rule groups contain the flag itself.
    // Noting EndDuration on EndDate and EndTime (0xC0) clears both and leaves 0x200.
    mask &= ~supersededBy(flag);
    mask |= flag;
}
