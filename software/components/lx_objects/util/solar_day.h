#pragma once

#include <array>
#include <cstdint>

// The sun's events of one day at a site, in 16.16 fixed point over two constant tables:
// sunrise and sunset, civil dawn and dusk (6 degrees below the horizon) and nautical dawn
// and dusk (12 degrees). Integer arithmetic only, no allocation: the engine's clock asks
// it on the playback thread, and the calendar's calculator on the GUI thread. Each keeps
// its own site and its own cache; they share the tables and the arithmetic.
namespace SolarDay {

// The equation of time (minutes) and the cosine and tangent of the sun's declination, all
// 16.16, of one day of a common year.
struct Row
{
    int32_t equationOfTime;
    int32_t cosDeclination;
    int32_t tanDeclination;
};

// Row index = month (0-11) * 31 + day of month - 1.
constexpr int DAY_ROWS = 12 * 31;
// acos(i / 511 - 1) in degrees, 16.16, for i = 0..1022, and one entry read only with
// weight 0.
constexpr int ARCCOS_ENTRIES = 1024;
extern const Row dayTable[DAY_ROWS];
extern const int32_t arccosTable[ARCCOS_ENTRIES];

// An event that does not happen that day: the sun never reaches its altitude, or never
// leaves it.
constexpr int32_t NO_EVENT = 0x7fffffff;

// The site in 16.16: cosine and tangent of the latitude, and the longitude in degrees
// (east positive).
struct Site
{
    int32_t cosLatitude = 0x10000;
    int32_t tanLatitude = 0;
    int32_t longitude = 0;
};

// A coordinate as projects keep it: a hemisphere flag (non-zero for south or west),
// degrees, minutes and seconds.
Site siteOf(uint8_t latitudeHemisphere, uint8_t latitudeDegrees, uint8_t latitudeMinutes, uint8_t latitudeSeconds,
            uint8_t longitudeHemisphere, uint8_t longitudeDegrees, uint8_t longitudeMinutes, uint8_t longitudeSeconds);

enum Event { Sunrise, Sunset, CivilDawn, CivilDusk, NauticalDawn, NauticalDusk, EVENT_COUNT };
using Times = std::array<int32_t, EVENT_COUNT>;

// Seconds after 00:00 UTC of the row's date for each event, whole minutes; NO_EVENT for
// one that does not happen. A time may be negative or above 86400 when the event falls on
// the neighbouring UTC date. At a pole no event happens.
Times times(const Row& row, const Site& site);

} // namespace SolarDay
