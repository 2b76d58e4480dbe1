#include "playback/astro_clock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// The site and the events of the last computed day. Placeholders until the first
// setSite; the engine sets the site every time it starts.
struct AstroClockState
{
    int32_t cosLatitude = 0x10000;
    int32_t tanLatitude = 0;
    int32_t longitude = 0;
    DateTime events[AstroClock::EVENT_COUNT]{};
};

AstroClockState& astroState()
{
    static AstroClockState state;
    return state;
}

// Sines of the sun's depression below the horizon, as fractions of 2^32: the rising and
// setting limb with refraction (0.833 degrees), then 6 and 12 degrees.
constexpr int64_t altitudeConstants[3] = {0x3B80000, 0x1AC20000, 0x35390000};

int32_t fixedProduct(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

// A float turned into 16.16, truncated towards zero; values beyond the 32-bit range
// (the tangent at a pole) saturate instead of overflowing.
int32_t toFixedSaturated(float value)
{
    const double scaled = static_cast<double>(value) * 65536.0;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

} // namespace

void AstroClock::setSite(const Angle& latitude, const Angle& longitude, const DateTime& now)
{
    AstroClockState& state = astroState();

    float phi = static_cast<float>(latitude.minutes) / 60.0f + static_cast<float>(latitude.degrees)
        + static_cast<float>(latitude.seconds) / 3600.0f;
    if (latitude.hemisphere != 0)
        phi = -phi;
    const float radians = phi * 0.017453292f;
    state.cosLatitude = toFixedSaturated(std::cos(radians));
    state.tanLatitude = toFixedSaturated(std::tan(radians));

    int32_t east = longitude.minutes * 65536 / 60 + longitude.seconds * 65536 / 3600 + longitude.degrees * 65536;
    if (longitude.hemisphere != 0)
        east = -east;
    state.longitude = east;

    for (DateTime& event : state.events)
        event.setInvalid();
    computeDay(now);
}

AstroClock::SolarTimes AstroClock::solarTimes(int month, int dayIndex)
{
    const AstroClockState& state = astroState();
    SolarTimes times;
    times.fill(NO_EVENT);
    if (month < 0 || month > 11 || dayIndex < 0 || dayIndex > 30)
        return times;

    const DayRow& row = dayTable[month * 31 + dayIndex];
    const int32_t d = fixedProduct(row.cosDeclination, state.cosLatitude);
    const int32_t f = -fixedProduct(row.tanDeclination, state.tanLatitude);
    const int64_t noon = int64_t{720} * 65536 - int64_t{4} * state.longitude - row.equationOfTime;
    // At a pole cos(latitude) is 0 in 16.16: the hour angle has no meaning there, so the
    // day has none of the events rather than a division by zero.
    if (d == 0)
        return times;

    for (int pair = 0; pair < 3; ++pair) {
        const int64_t x = int64_t{f} - altitudeConstants[pair] / d + 65536;
        if (x < 0 || x > 131072)
            continue;
        const uint32_t p = static_cast<uint32_t>(x) * 511u;
        const uint32_t i = p >> 16;
        const int64_t w = p & 0xffffu;
        const int64_t a = arccosTable[i] + (((int64_t{arccosTable[i + 1]} - arccosTable[i]) * w + 0x8000) >> 16);
        times[pair * 2] = static_cast<int32_t>(((noon - 4 * a + 0x8000) >> 16) * 60);
        times[pair * 2 + 1] = static_cast<int32_t>(((noon + 0x8000 + 4 * a) >> 16) * 60);
    }
    return times;
}

void AstroClock::computeDay(const DateTime& when)
{
    const std::time_t t = toTimeT(when);
    std::tm local{};
    if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local))
        return;

    const SolarTimes times = solarTimes(local.tm_mon, local.tm_mday - 1);
    const int64_t base = daysFromCivil(int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                       static_cast<unsigned>(local.tm_mday))
        * 86400;
    AstroClockState& state = astroState();
    for (int event = 0; event < EVENT_COUNT; ++event) {
        if (times[event] == NO_EVENT)
            state.events[event].setInvalid();
        else
            state.events[event] = DateTime::fromTime(static_cast<std::time_t>(base + times[event]));
    }
}

DateTime AstroClock::event(Event event, const DateTime& query)
{
    const DateTime& cached = astroState().events[event];
    if (cached.month == query.month && cached.day == query.day)
        return cached;
    computeDay(query);
    return astroState().events[event];
}

int32_t AstroClock::cosLatitude()
{
    return astroState().cosLatitude;
}

int32_t AstroClock::tanLatitude()
{
    return astroState().tanLatitude;
}

int32_t AstroClock::longitude()
{
    return astroState().longitude;
}
