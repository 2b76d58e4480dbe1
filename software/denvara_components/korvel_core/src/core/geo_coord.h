#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

class QString;

// A latitude or longitude in whole degrees, minutes and seconds.
struct GeoCoord
{
    // Which coordinate a value holds; it picks the hemisphere letters.
    static constexpr int LatitudeAxis = 1;
    static constexpr int LongitudeAxis = 2;

    uint8_t negative = 0;  // 1 = south for a latitude, west for a longitude; any other value north or east
    uint8_t degrees = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;

    friend bool operator==(const GeoCoord&, const GeoCoord&) = default;
};

Q_DECLARE_METATYPE(GeoCoord)

// Such as 51° 30′ 26″ N; numbers are not padded. Any axis but a latitude counts as a
// longitude.
QString formatCoordinate(const GeoCoord& coordinate, int axis);
