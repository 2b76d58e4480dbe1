/*
 * Pins down the 13-byte output record: byte 2 names the kind (7 for xy, 8 for colour temperature,
 * 9 for RGBWAF), and the bytes from 5 on hold values whose places depend on it. The setters change
 * a record made by initUnsetTarget() in place, and levelOf() and setLevelOf() must then find the
 * level where that kind keeps it.
 */
#include <gtest/gtest.h>

#include "dali/dali_output_record.h"

TEST(DaliOutputRecord, EachKindWritesItsBytesLittleEndian)
{
    DaliOutput::Record unset = DaliOutput::initUnsetTarget();
    EXPECT_EQ(unset, (DaliOutput::Record{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0}));

    DaliOutput::Record xy = unset;
    DaliOutput::setXy(xy, 0x1234, 0xABCD, 200, 1, 2, 3);
    EXPECT_EQ(xy, (DaliOutput::Record{0xFF, 0xFF, 7, 0xFF, 0x00, 0x34, 0x12, 0xCD, 0xAB, 200, 1, 2, 3}));

    DaliOutput::Record temperature = unset;
    DaliOutput::setColourTemperature(temperature, 100, 0x00012345);
    EXPECT_EQ(temperature, (DaliOutput::Record{0xFF, 0xFF, 8, 0xFF, 0x00, 100, 1, 0x45, 0x23, 0x01, 0x00, 0, 0}));
    // The last argument lands in byte 6 and is 1 when left out, as the check above shows.
    DaliOutput::setColourTemperature(temperature, 100, 0x45, 0);
    EXPECT_EQ(temperature[6], 0);
    EXPECT_EQ(temperature[7], 0x45);

    DaliOutput::Record rgbwaf = unset;
    DaliOutput::setRgbwaf(rgbwaf, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(rgbwaf, (DaliOutput::Record{0xFF, 0xFF, 9, 0xFF, 0x00, 1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(DaliOutputRecord, TheLevelIsFoundWhereItsKindPutsIt)
{
    DaliOutput::Record level = DaliOutput::initUnsetTarget();
    DaliOutput::setLevel(level, 77);
    DaliOutput::Record xy = level;
    DaliOutput::setXy(xy, 0, 0, 88, 0, 0, 0);
    DaliOutput::Record rgbwaf = level;
    // The sixth value doubles as the level and sits in byte 10, while xy keeps its level in byte
    // 9.
    DaliOutput::setRgbwaf(rgbwaf, 0, 0, 0, 0, 0, 99);
    EXPECT_EQ(DaliOutput::levelOf(level), 77);
    EXPECT_EQ(DaliOutput::levelOf(xy), 88);
    EXPECT_EQ(DaliOutput::levelOf(rgbwaf), 99);
    DaliOutput::setLevelOf(rgbwaf, 10);
    EXPECT_EQ(rgbwaf[10], 10);
    DaliOutput::setLevelOf(xy, 11);
    EXPECT_EQ(xy[9], 11);
}
