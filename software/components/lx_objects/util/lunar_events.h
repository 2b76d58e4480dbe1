#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include <QtCore/QDate>

#include "core/date_time.h"
#include "util/dynamical_clock.h"

struct LocationData;

// The moon's phases and its rising and setting, for scripts and triggers. Times are
// DateTimes in the local time of this machine; the phases follow Meeus' Astronomical
// Formulae for Calculators, the position of the moon his Astronomical Algorithms
// (chapters 22 and 47).
namespace Astro {

enum LunarEvent
{
    NewMoon = 0,
    FirstQuarter = 1,
    FullMoon = 2,
    ThirdQuarter = 3,
    Moonrise = 4,
    Moonset = 5,
};

// Where rise and set are computed: latitude in degrees (north positive) and longitude in
// degrees with Meeus' sign (west positive).
struct LunarSite
{
    double latitude = 0.0;
    double longitude = 0.0;

    bool operator==(const LunarSite&) const = default;
};

// The project's site, or nothing when its location is unset.
std::optional<LunarSite> lunarSiteOf(const LocationData& location);

// The Julian Ephemeris Day of a phase (0, 0.25, 0.5 or 0.75) of the lunation that the
// month (0-based) of the year names; it can fall into an earlier month.
double moonPhaseJulianDay(int year, int month, double phase);
// The same by lunation number (0 = the new moon of January 1900).
double moonPhaseJulianDayOfLunation(int64_t lunation, double phase);

struct MoonPhaseTimes
{
    // By LunarEvent 0..3.
    std::array<DateTime, 4> next;
    // The phase that comes first after the query; -1 when none was found.
    int firstPhase = -1;
    DateTime query;
};

// The next time of each of the four phases after the moment (now when none is given).
MoonPhaseTimes nextMoonPhases(std::optional<DateTime> when = std::nullopt);

// Bennett's refraction term as the controllers add it (degrees, from the formula's arc
// minutes divided by 3600, so it stays below 0.013°); none at 3° or more below the horizon.
double altitudeRefraction(double altitude);

// The moon's apparent topocentric altitude in degrees.
double moonAltitude(TimeTypes::DynamicalClock::time_point instant, const LunarSite& site, bool shortNutation);

// Geocentric apparent position of the moon, and the nutation behind it.
struct MoonPosition
{
    double longitude = 0.0; // apparent, degrees
    double latitude = 0.0;  // degrees
    double distance = 0.0;  // km
    double rightAscension = 0.0;
    double declination = 0.0;
};
MoonPosition moonPosition(TimeTypes::DynamicalClock::time_point instant, bool shortNutation);
// Nutation in longitude and in obliquity, in arcseconds.
std::pair<double, double> nutation(double julianCenturies, bool shortNutation);

// Moonrise (4) and moonset (5) found in one-minute steps from the instant, for the site.
// Both are whole minutes after the instant. An event not found within 60 days, or
// outside the DateTime range, is the invalid DateTime.
std::map<int, DateTime> calculateEventTimes(TimeTypes::DynamicalClock::time_point instant, const LunarSite& site);
// The same for the cached site.
std::map<int, DateTime> calculateEventTimes(TimeTypes::DynamicalClock::time_point instant);

// The time of an event of the kind (LunarEvent) next after the moment, cache first;
// the invalid DateTime for any other kind.
DateTime lunarEventTime(int kind, const DateTime& when);
DateTime moonPhaseTime(int kind, const DateTime& when);
DateTime moonRiseSetTime(int kind, const DateTime& when);

// The cached times of the kind for the day before the cached day and the cached day.
std::pair<DateTime, DateTime> cachedLunarEventPair(int kind);

// The site of the rise-and-set computations; a change drops the cached rise and set
// times.
void setLunarSite(const LunarSite& site);
LunarSite lunarSite();

// Fills both caches for the day before, the day and the day after (from each day's local
// midnight), unless they already hold that day for the current site. True when it
// computed. Meant to run once a day, from the schedule's day change.
bool refreshLunarCaches(const QDate& day);
// Drops both caches and returns the site to latitude 0, longitude 0.
void clearLunarCaches();

} // namespace Astro
