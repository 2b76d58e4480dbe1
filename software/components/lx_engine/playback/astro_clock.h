#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/date_time.h"
#include "util/solar_day.h"

// The playback engine's own clock of the day's sun events at the installation's site:
// sunrise, sunset and civil and nautical dawn and dusk, in local time. Triggers, timeline
// flags and controller scripts ask it on the engine thread, so it works in integers on
// two constant tables, allocates nothing, and keeps the events of the last day it
// computed. Its state is process-wide and unlocked: setSite runs before the engine
// thread starts and must never overlap a query.
class AstroClock
{
public:
    // One coordinate as the project stores it: a hemisphere flag (non-zero for south or
    // west), degrees, minutes and seconds.
    struct Angle
    {
        uint8_t hemisphere = 0;
        uint8_t degrees = 0;
        uint8_t minutes = 0;
        uint8_t seconds = 0;
    };

    // Seconds after 00:00 UTC of a date for each event, in this order; NO_EVENT when the
    // sun does not reach the event's altitude that day (or never leaves it). A value may be
    // negative or above 86400 when the event falls on the neighbouring UTC date. The tables
    // and the arithmetic are the calendar calculator's too (SolarDay).
    enum Event { Sunrise, Sunset, CivilDawn, CivilDusk, NauticalDawn, NauticalDusk, EVENT_COUNT };
    static_assert(int(EVENT_COUNT) == int(SolarDay::EVENT_COUNT) && int(NauticalDusk) == int(SolarDay::NauticalDusk));
    static constexpr int32_t NO_EVENT = SolarDay::NO_EVENT;
    using SolarTimes = SolarDay::Times;

    using DayRow = SolarDay::Row;
    static constexpr int DAY_ROWS = SolarDay::DAY_ROWS;
    static constexpr int ARCCOS_ENTRIES = SolarDay::ARCCOS_ENTRIES;
    static constexpr const DayRow (&dayTable)[DAY_ROWS] = SolarDay::dayTable;
    static constexpr const int32_t (&arccosTable)[ARCCOS_ENTRIES] = SolarDay::arccosTable;

    // Sets the site, forgets every cached event and computes the day of `now`.
    static void setSite(const Angle& latitude, const Angle& longitude, const DateTime& now);
    // Recomputes the cached events for the local calendar date of `when`; a date the C
    // library cannot convert leaves the cache as it was.
    static void computeDay(const DateTime& when);
    // The events of the local calendar date of `when`, computed afresh for the current
    // site without touching the cache (so any thread may ask, and every date gets its own
    // year); nothing when the C library cannot convert the date.
    static std::optional<std::array<DateTime, EVENT_COUNT>> dayEvents(const DateTime& when);
    // Month 0-11, day index 0-30 (the day of the month minus 1).
    static SolarTimes solarTimes(int month, int dayIndex);

    // The local date and time of the event on the query's date, or an invalid DateTime
    // when it does not occur that day.
    static DateTime sunrise(const DateTime& query) { return event(Sunrise, query); }
    static DateTime sunset(const DateTime& query) { return event(Sunset, query); }
    static DateTime civilDawn(const DateTime& query) { return event(CivilDawn, query); }
    static DateTime civilDusk(const DateTime& query) { return event(CivilDusk, query); }
    static DateTime nauticalDawn(const DateTime& query) { return event(NauticalDawn, query); }
    static DateTime nauticalDusk(const DateTime& query) { return event(NauticalDusk, query); }

    // The site in 16.16, as setSite left it (for callers that show it and for tests).
    static int32_t cosLatitude();
    static int32_t tanLatitude();
    static int32_t longitude();

    // The time of an event on the query's date; sunrise() and its neighbours name it.
    static DateTime event(Event event, const DateTime& query);
};
