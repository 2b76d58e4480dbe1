/*
 * Checks the stored forms of a fixture instance and of a fixture sampler: expected bytes are
 * written out by hand, compared with what an object streams, and then read back. A copy made
 * through the text form is compared as well. For instances it also covers the layout before stream
 * version 300, whose position and size are scaled on reading.
 */
#include <gtest/gtest.h>

#include "devices_test_support.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"

namespace fixture_instance_test {

using devices_test::StreamBytes;

TEST(FixtureInstance, DefaultsPlaceNothing)
{
    const FixtureInstance instance;
    EXPECT_EQ(instance.fixtureId, Archive::INVALID_OBJECT);
    EXPECT_EQ(instance.location, SpaceLocation(Archive::INVALID_OBJECT, QPointF(0, 0)));
    EXPECT_EQ(instance.width, 10);
    EXPECT_EQ(instance.height, 10);
    EXPECT_EQ(instance.instanceRef, 0xFFFFFFFFu);
}

// instanceRef is left at its default, which is why ffffffff stands in the expected bytes.
FixtureInstance sampleInstance()
{
    FixtureInstance instance;
    instance.fixtureId = 9;
    instance.location = SpaceLocation(2, QPointF(15.5, 20));
    instance.angle = 90;
    instance.width = 600;
    instance.height = 400;
    instance.shape = 1;
    instance.instanceFlag = true;
    instance.instanceText = QStringLiteral("T");
    return instance;
}

TEST(FixtureInstance, WritesItsFieldsInStreamOrder)
{
    // Numbers are big-endian. Coordinates are eight-byte doubles, so 15.5 survives as
    // 402f000000000000, while the two sizes take 16 bits each, 0258 for 600.
    const QByteArray expected = QByteArray::fromHex(
        "00000009"                                   // fixtureId
        "01bd" "00000002"                            // location framed by 445: space 2 ...
        "402f000000000000" "4034000000000000"        // ... at (15.5, 20)
        "005a" "0258" "0190"                         // angle 90, 600 x 400
        "01" "01" "ffffffff"                         // shape, instanceFlag, instanceRef
        "00000002" "0054");                          // instanceText "T"
    const FixtureInstance instance = sampleInstance();
    EXPECT_EQ(devices_test::bytesOf(instance), expected);

    const auto read = devices_test::readAs<FixtureInstance>(expected);
    EXPECT_EQ(devices_test::bytesOf(read), expected);
    EXPECT_EQ(read.location, instance.location);

    // The text is kept as well, because equal bytes alone would not show that the location is
    // written as a named element of its own.
    QString text;
    const FixtureInstance copy = devices_test::textCopy(instance, &text);
    EXPECT_EQ(devices_test::bytesOf(copy), expected);
    EXPECT_TRUE(text.contains(QStringLiteral("<SpaceLocation>")));
}

TEST(FixtureInstance, StreamsBefore300HeldWholeMillimetres)
{
    const QByteArray bytes = StreamBytes()
                                 .u32(9)
                                 .u32(3).u32(5).u32(7) // space, then the point (5, 7) unframed
                                 .u16(45).u16(60).u16(40)
                                 .u8(0).boolean(false).u32(0xFFFFFFFF).string(QString());
    // Position and size are multiplied by ten on reading, (5, 7) to (50, 70) and 60 x 40 to 600 x
    // 400; the angle stays 45.
    const auto read = devices_test::readAs<FixtureInstance>(bytes, 299);
    EXPECT_EQ(read.location, SpaceLocation(3, QPointF(50, 70)));
    EXPECT_EQ(read.angle, 45);
    EXPECT_EQ(read.width, 600);
    EXPECT_EQ(read.height, 400);

    // The size wraps in 16 bits like the stored field.
    const QByteArray large = StreamBytes()
                                 .u32(9).u32(3).u32(0).u32(0)
                                 .u16(0).u16(7000).u16(1)
                                 .u8(0).boolean(false).u32(0).string(QString());
    // 7000 times ten is 70000, which leaves 70000 - 65536 = 4464 in the 16-bit field.
    EXPECT_EQ(devices_test::readAs<FixtureInstance>(large, 299).width, uint16_t(70000 & 0xFFFF));
}

TEST(FixtureSampler, WritesGridThenOptionalGeometry)
{
    // Grid and geometry mark absence differently: the grid by zeros in its own fields, the
    // geometry by a flag before its value.
    FixtureSampler sampler;
    // Without grid or geometry: two zeros and an optional value with a false bool.
    EXPECT_EQ(devices_test::bytesOf(sampler), QByteArray::fromHex("0000" "0000" "0025" "00"));

    sampler.grid = FixtureSampler::Grid(3, 2);
    FixtureSamplerGeometry geometry;
    geometry.position = QPointF(1, 2);
    geometry.size = QSizeF(0.5, 4);
    geometry.angle = -90;
    sampler.geometry = geometry;
    const QByteArray expected = QByteArray::fromHex(
        "0003" "0002"                                 // columns, rows
        "0025" "01" "01c0"                            // present, framed by 448
        "3ff0000000000000" "4000000000000000"         // position (1, 2)
        "3fe0000000000000" "4010000000000000"         // size 0.5 x 4
        "c056800000000000");                          // angle -90
    EXPECT_EQ(devices_test::bytesOf(sampler), expected);

    const auto read = devices_test::readAs<FixtureSampler>(expected);
    EXPECT_EQ(read.grid, sampler.grid);
    EXPECT_EQ(read.geometry, sampler.geometry);

    const FixtureSampler copy = devices_test::textCopy(sampler);
    EXPECT_EQ(copy.grid, sampler.grid);
    EXPECT_EQ(copy.geometry, sampler.geometry);
}

TEST(FixtureSampler, AGridWithAZeroSideReadsAsNoGrid)
{
    struct Row
    {
        uint16_t columns;
        uint16_t rows;
        bool hasGrid;
    };
    // Since zeros stand for no grid, one zero side is enough to lose it: 0 x 5 reads back empty,
    // and the 5 is gone. 1 x 1 is the smallest grid that survives.
    const Row rows[] = {{0, 5, false}, {5, 0, false}, {0, 0, false}, {1, 1, true}};
    for (const Row& row : rows) {
        FixtureSampler sampler;
        sampler.grid = FixtureSampler::Grid(row.columns, row.rows);
        const auto read = devices_test::readAs<FixtureSampler>(devices_test::bytesOf(sampler));
        EXPECT_EQ(read.grid.has_value(), row.hasGrid) << row.columns << " x " << row.rows;
        EXPECT_FALSE(read.geometry.has_value());
    }
}

} // namespace fixture_instance_test
