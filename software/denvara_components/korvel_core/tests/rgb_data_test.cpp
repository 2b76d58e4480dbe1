/*
 * Pins the byte layout, the ordering and the version-dependent reading of a six-byte colour value.
 * The last byte is a mask that decides completeness: 31 counts as complete, while the default 0x18
 * does not. Later cases lean on the equality operator to compare whole values, mask included, so a
 * change to equality weakens them all.
 */
#include "core/rgb_data.h"

#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "stream_test_io.h"

namespace rgb_data_test {

TEST(RGBData, NewColoursAndPixelColours)
{
    EXPECT_EQ(RGBData(), RGBData(0, 0, 0, 255, 128, 0x18));
    EXPECT_FALSE(RGBData().isComplete());

    const uint32_t pixel = 0x80102030; // alpha 0x80, red 0x10, green 0x20, blue 0x30
    EXPECT_EQ(RGBData::fromPixel(&pixel), RGBData(0x10, 0x20, 0x30, 0x80, 128, 31));
    // A null pixel gives zero channels and zero alpha, yet the mask is still 31, so the result
    // counts as complete, unlike a default-constructed colour.
    EXPECT_EQ(RGBData::fromPixel(nullptr), RGBData(0, 0, 0, 0, 128, 31));
    EXPECT_TRUE(RGBData::fromPixel(nullptr).isComplete());
}

TEST(RGBData, EqualityAndOrderGoByteByByte)
{
    EXPECT_LT(RGBData(1, 9, 9, 9, 9, 9), RGBData(2, 0, 0, 0, 0, 0));
    EXPECT_LT(RGBData(1, 2, 3, 4, 5, 6), RGBData(1, 2, 3, 4, 5, 7));
    EXPECT_NE(RGBData(1, 2, 3, 4, 5, 6), RGBData(1, 2, 3, 4, 6, 6));
}

TEST(RGBData, StreamsItsSixBytesInFieldOrder)
{
    const RGBData colour(0x11, 0x22, 0x33, 0x44, 0x55, 0x1F);
    // The framed form puts a two-byte tag, high byte first, before the fields: 186 is 0xBA, hence
    // 00 ba.
    const QByteArray bytes = korvel::test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, colour); });
    // Tag 186, then red, green, blue, alpha, level, mask.
    EXPECT_EQ(bytes.toHex(), QByteArray("00ba" "11" "22" "33" "44" "55" "1f"));

    RGBData binary;
    EXPECT_TRUE(korvel::test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { Archive::readFramed(in, binary); }));
    EXPECT_EQ(binary, colour);

    RGBData text;
    korvel::test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, colour); },
                                   [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, colour);
}

TEST(RGBData, OldStreamsHoldACompleteFlagInTheLastByte)
{
    struct Row
    {
        uint16_t version;
        uint8_t lastByte;
        uint8_t mask;
    };
    // At version 102 only a last byte of 1 becomes mask 31; others, even 31 itself, become 0. At
    // 103 the byte is the mask, so 1 stays 1.
    const Row rows[] = {
        {102, 1, 31}, {102, 0, 0}, {102, 2, 0}, {102, 31, 0}, {103, 1, 1}, {103, 0x18, 0x18},
    };
    for (const Row& row : rows) {
        QByteArray bytes = QByteArray::fromHex("0102030405");
        bytes.append(char(row.lastByte));
        RGBData colour;
        EXPECT_TRUE(korvel::test::readBinary(bytes, row.version, [&](InStream& in) { colour.read(in); }));
        EXPECT_EQ(colour, RGBData(1, 2, 3, 4, 5, row.mask)) << "version " << row.version << " byte " << int(row.lastByte);
    }
}

} // namespace rgb_data_test
