#pragma once

#include <cstdint>

// Which properties of an event the user changed while editing it. Properties exclude one
// another (a duration replaces an end date and time, a weekly rule a monthly one), so
// noting one drops the bits it supersedes.
class EventEditFlags
{
public:
    enum Flag : uint32_t
    {
        StartDate = 0x4,
        StartTime = 0x8,
        StartAstro = 0x10,
        EndType = 0x20,
        EndDate = 0x40,
        EndTime = 0x80,
        EndAstro = 0x100,
        EndDuration = 0x200,
        RecurrenceType = 0x400,
        RecurrenceDailyFrequency = 0x800,
        RecurrenceWeeklyDays = 0x1000,
        RecurrenceMonthlyByDay = 0x2000,
        RecurrenceDayOfMonth = 0x4000,
        RecurrenceEndType = 0x8000,
        RecurrenceEndDate = 0x10000,
        RecurrenceEndCount = 0x20000,
    };

    // Clears the bits the property supersedes, then sets it.
    static void set(uint32_t& mask, Flag flag);
    static void clear(uint32_t& mask) { mask = 0; }
};
