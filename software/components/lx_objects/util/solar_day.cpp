#include "util/solar_day.h"

#include <cmath>
#include <limits>

namespace solar_day_detail {

// Sines of the sun's depression below the horizon, as fractions of 2^32, per pair of
// events: the rising and setting limb with refraction (0.833 degrees), then 6 and 12.
constexpr int64_t kDepressions[3] = {0x3B80000, 0x1AC20000, 0x35390000};

int64_t fixedProduct(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

// A float in 16.16, truncated towards zero; the tangent at a pole has no 32-bit value and
// saturates.
int32_t toFixed(float value)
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

} // namespace solar_day_detail

SolarDay::Site SolarDay::siteOf(uint8_t latitudeHemisphere, uint8_t latitudeDegrees, uint8_t latitudeMinutes,
                                uint8_t latitudeSeconds, uint8_t longitudeHemisphere, uint8_t longitudeDegrees,
                                uint8_t longitudeMinutes, uint8_t longitudeSeconds)
{
    using namespace solar_day_detail;
    float phi = static_cast<float>(latitudeDegrees) + static_cast<float>(latitudeMinutes) / 60.0f
        + static_cast<float>(latitudeSeconds) / 3600.0f;
    if (latitudeHemisphere != 0)
        phi = -phi;
    const float radians = phi * 0.017453292f;
    int32_t east = longitudeDegrees * 65536 + longitudeMinutes * 65536 / 60 + longitudeSeconds * 65536 / 3600;
    if (longitudeHemisphere != 0)
        east = -east;
    return Site{toFixed(std::cos(radians)), toFixed(std::tan(radians)), east};
}

SolarDay::Times SolarDay::times(const Row& row, const Site& site)
{
    using namespace solar_day_detail;
    Times result;
    result.fill(NO_EVENT);
    const int64_t a = fixedProduct(row.cosDeclination, site.cosLatitude);
    const int64_t b = -fixedProduct(row.tanDeclination, site.tanLatitude);
    const int64_t noon = int64_t{720} * 65536 - int64_t{4} * site.longitude - row.equationOfTime;
    // At a pole cos(latitude) is 0: the sun keeps its altitude all day (polar day or
    // night), and the hour angle has no divisor.
    if (a == 0)
        return result;

    for (int pair = 0; pair < 3; ++pair) {
        // cos H + 1 for the hour angle H of this altitude.
        const int64_t x = b - kDepressions[pair] / a + 0x10000;
        if (x < 0 || x > 0x20000)
            continue;
        const int64_t p = x * 511;
        const int64_t i = p >> 16;
        const int64_t w = p & 0xffff;
        const int64_t hourAngle = arccosTable[i] + (((int64_t{arccosTable[i + 1]} - arccosTable[i]) * w + 0x8000) >> 16);
        result[std::size_t(pair * 2)] = static_cast<int32_t>(((noon - 4 * hourAngle + 0x8000) >> 16) * 60);
        result[std::size_t(pair * 2 + 1)] = static_cast<int32_t>(((noon + 4 * hourAngle + 0x8000) >> 16) * 60);
    }
    return result;
}
