/*
 * Pins how a four-byte coordinate is turned into text and how it passes through Qt's type system.
 * The table rows hold the hemisphere flag, then degrees, minutes and seconds, and the axis picks
 * N/S or E/W.
 */
#include "core/geo_coord.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace geo_coord_test {

TEST(GeoCoord, DegreesMinutesSecondsText)
{
    const struct
    {
        GeoCoord coordinate;
        int axis;
        const char* text;
    } cases[] = {
        {{0, 51, 30, 26}, GeoCoord::LatitudeAxis, "51° 30′ 26″ N"},
        {{1, 122, 25, 9}, GeoCoord::LongitudeAxis, "122° 25′ 9″ W"},
        {{1, 33, 52, 4}, GeoCoord::LatitudeAxis, "33° 52′ 4″ S"},
        {{0, 0, 0, 0}, GeoCoord::LongitudeAxis, "0° 0′ 0″ E"},
        {{255, 90, 0, 0}, GeoCoord::LatitudeAxis, "90° 0′ 0″ N"},  // only 1 means south
        {{2, 180, 59, 59}, GeoCoord::LongitudeAxis, "180° 59′ 59″ E"},
        {{1, 10, 0, 0}, 0, "10° 0′ 0″ W"},                         // any other axis is a longitude
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(formatCoordinate(row.coordinate, row.axis), QString::fromUtf8(row.text));
    }
}

TEST(GeoCoord, TravelsThroughQtByName)
{
    // Looking a type up by name finds only types already registered, so this comes before the
    // templated calls below, and the ASSERT stops the test if the name is unknown.
    const QMetaType type = QMetaType::fromName("GeoCoord");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<GeoCoord>());

    const GeoCoord coordinate{1, 122, 25, 9};
    const QVariant variant = QVariant::fromValue(coordinate);
    EXPECT_EQ(variant.value<GeoCoord>(), coordinate);
    EXPECT_EQ(sizeof(GeoCoord), 4u);
}

} // namespace geo_coord_test
