/*
 * Checks the layout of a 13-byte DALI command value, in which the byte at offset 2, the kind,
 * decides what the bytes from offset 5 on mean. Two helpers build values with known bytes; a test
 * then calls one setter or the copy and mostly compares the whole array, so that a write to a
 * wrong offset is noticed as well as a missing one.
 */
#include "core/dali_command_value.h"

#include <gtest/gtest.h>

namespace dali_command_value_test {

// The kind is set after the fill, which would otherwise overwrite it.
DaliCommandValue filled(uint8_t kind, uint8_t fill)
{
    DaliCommandValue value;
    value.bytes.fill(fill);
    value.bytes[DaliCommandValue::KindOffset] = kind;
    return value;
}

// Bytes 1, 2, 4, ... 13 with the kind in the third.
DaliCommandValue counting(uint8_t kind)
{
    // Each byte but the kind is its offset plus one, so a value read back tells where it came
    // from: 10 means offset 9.
    DaliCommandValue value;
    for (int i = 0; i < DaliCommandValue::SIZE; ++i)
        value.bytes[size_t(i)] = uint8_t(i + 1);
    value.bytes[DaliCommandValue::KindOffset] = kind;
    return value;
}

TEST(DaliCommandValue, SetUnsetMarksTheHeaderAndFirstPayloadByte)
{
    DaliCommandValue value = filled(7, 0xAA);
    value.setUnset();
    const std::array<uint8_t, 13> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xAA,
                                              0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(value.bytes, expected);
    EXPECT_EQ(value.daliInterface(), 255);
    EXPECT_EQ(value.address(), 255);
    EXPECT_EQ(value.kind(), 255);
    EXPECT_EQ(value.scene(), 255);
    EXPECT_EQ(value.dimmingCurve(), 0);
}

TEST(DaliCommandValue, LevelSitsWhereTheKindKeepsIt)
{
    struct Case
    {
        uint8_t kind;
        int levelOffset; // -1: the kind has no level
    } cases[] = {{0, 5}, {1, -1}, {3, -1}, {6, -1}, {7, 9}, {8, 5}, {9, 10}, {10, -1}, {255, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        DaliCommandValue value = counting(c.kind);
        // For kind 7 the level is at offset 9, where counting() put 10; a kind without a level
        // reads as 0.
        EXPECT_EQ(value.level(), c.levelOffset < 0 ? 0 : c.levelOffset + 1);

        const DaliCommandValue before = value;
        value.setLevel(0xC8);
        DaliCommandValue expected = before;
        if (c.levelOffset >= 0)
            expected.bytes[size_t(c.levelOffset)] = 0xC8;
        EXPECT_EQ(value, expected);
    }
}

TEST(DaliCommandValue, KindThreeKeepsItsParameterUnderSetLevel)
{
    DaliCommandValue value = filled(3, 0);
    value.bytes[5] = 42; // the command's parameter, not a level
    EXPECT_EQ(value.level(), 0);
    value.setLevel(200);
    EXPECT_EQ(value.bytes[5], 42);
}

TEST(DaliCommandValue, ColourPointIsLittleEndianAndOnlyForKindSeven)
{
    DaliCommandValue xy = filled(7, 0);
    xy.setColourXY(0x1234, 0xABCD);
    const std::array<uint8_t, 13> expected = {0, 0, 7, 0, 0, 0x34, 0x12, 0xCD, 0xAB, 0, 0, 0, 0};
    // 0x1234 is stored low byte first, 0x34 at offset 5 and 0x12 at offset 6, which is also the
    // second payload byte.
    EXPECT_EQ(xy.bytes, expected);
    EXPECT_EQ(xy.colourX(), 0x1234);
    EXPECT_EQ(xy.colourY(), 0xABCD);
    EXPECT_EQ(xy.secondPayloadByte(), 0x12);

    DaliCommandValue level = filled(0, 0);
    level.setColourXY(0x1234, 0xABCD);
    EXPECT_EQ(level, filled(0, 0));
}

TEST(DaliCommandValue, CopyTakesTheHeaderAndThePayloadOfTheSourceKind)
{
    struct Case
    {
        const char* what;
        DaliCommandValue source;
        // The five header bytes are copied for every row. For kind 8 the byte at offset 6 chooses
        // the payload length: 0 gives 8 bytes in all, 1 gives 11.
        int copiedBytes; // from the first byte on
    } cases[] = {
        {"level", counting(0), 6},
        {"command with a parameter", counting(5), 6},
        {"colour point", counting(7), 13},
        {"one-byte temperature", [] { DaliCommandValue v = counting(8); v.bytes[6] = 0; return v; }(), 8},
        {"32-bit temperature", [] { DaliCommandValue v = counting(8); v.bytes[6] = 1; return v; }(), 11},
        {"channel levels", counting(9), 11},
        {"unset kind", counting(255), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0xEE occurs in no source, so it marks the bytes the copy left alone.
        DaliCommandValue destination = filled(0, 0xEE);
        DaliCommandValue::copy(destination, c.source);
        for (int i = 0; i < DaliCommandValue::SIZE; ++i)
            EXPECT_EQ(destination.bytes[size_t(i)], i < c.copiedBytes ? c.source.bytes[size_t(i)] : 0xEE) << i;
    }
}

} // namespace dali_command_value_test
