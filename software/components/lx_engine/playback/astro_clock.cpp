/*
 * Keeps one site and the events of one day in process-wide state, and turns solar times into dates
 * on demand. setSite replaces the site and computes a day at once; event answers from the stored
 * day and recomputes it when the date differs.
 */
#include "playback/astro_clock.h"

#include <ctime>

#include "core/calendar.h"

namespace {

// The site and the events of the last computed day. Placeholders until the first
// setSite; the engine sets the site every time it starts.
struct AstroClockState
{
    SolarDay::Site site;
    DateTime events[AstroClock::EVENT_COUNT]{};
};

AstroClockState& astroState()
{
    static AstroClockState state;
    return state;
}

} // namespace

void AstroClock::setSite(const Angle& latitude, const Angle& longitude, const DateTime& now)
{
    AstroClockState& state = astroState();
    state.site = SolarDay::siteOf(latitude.hemisphere, latitude.degrees, latitude.minutes, latitude.seconds,
                                  longitude.hemisphere, longitude.degrees, longitude.minutes, longitude.seconds);
    // The old events belong to the previous site, so they are invalidated first; if computeDay
    // then fails, none of them survives.
    for (DateTime& event : state.events)
        event.setInvalid();
    computeDay(now);
}

AstroClock::SolarTimes AstroClock::solarTimes(int month, int dayIndex)
{
    if (month < 0 || month > 11 || dayIndex < 0 || dayIndex > 30) {
        SolarTimes none;
        none.fill(NO_EVENT);
        return none;
    }
    // The table has 31 slots per month, both indexes counting from 0: March 1 is 2 * 31 + 0 = 62.
    return SolarDay::times(SolarDay::dayTable[month * 31 + dayIndex], astroState().site);
}

std::optional<std::array<DateTime, AstroClock::EVENT_COUNT>> AstroClock::dayEvents(const DateTime& when)
{
    const std::time_t t = toTimeT(when);
    std::tm local{};
    if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local))
        return std::nullopt;

    const SolarTimes times = solarTimes(local.tm_mon, local.tm_mday - 1);
    // The tm fields count years from 1900 and months from 0, hence the additions. The solar times
    // are offsets in seconds from this start of day.
    const int64_t base = daysFromCivil(int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday) * 86400;
    std::array<DateTime, EVENT_COUNT> events;
    for (int event = 0; event < EVENT_COUNT; ++event) {
        // An event that does not occur keeps its default DateTime.
        if (times[event] != NO_EVENT)
            events[event] = DateTime::fromTime(static_cast<std::time_t>(base + times[event]));
    }
    return events;
}

void AstroClock::computeDay(const DateTime& when)
{
    const auto events = dayEvents(when);
    // On failure the events of the earlier day stay in place.
    if (!events)
        return;
    AstroClockState& state = astroState();
    for (int event = 0; event < EVENT_COUNT; ++event)
        state.events[event] = (*events)[event];
}

DateTime AstroClock::event(Event event, const DateTime& query)
{
    const DateTime& cached = astroState().events[event];
    // The stored event's own month and day serve as the cache key. A miss replaces all events, not
    // just the one asked for.
    if (cached.month == query.month && cached.day == query.day)
        return cached;
    computeDay(query);
    return astroState().events[event];
}

int32_t AstroClock::cosLatitude()
{
    return astroState().site.cosLatitude;
}

int32_t AstroClock::tanLatitude()
{
    return astroState().site.tanLatitude;
}

int32_t AstroClock::longitude()
{
    return astroState().site.longitude;
}
