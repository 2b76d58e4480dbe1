#include <gtest/gtest.h>

#include "dali/dali_macro.h"
#include "stream_version_test_support.h"

namespace dali_macro_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

using Bytes = std::array<uint8_t, 13>;

DaliMacro macroOf(const Bytes& bytes)
{
    DaliMacro macro;
    macro.bytes = bytes;
    return macro;
}

TEST(DaliMacroPacked, ThirtyTwoBitForm)
{
    // Interface 0x40, kind 3, no fade bit, target 0x01, value 0x2A.
    const DaliMacro plain = DaliMacro::fromPacked32(0x2A010340u);
    EXPECT_EQ(plain.bytes, (Bytes{0x40, 0x01, 3, 255, 0, 0x2A, 0, 0, 0, 0, 0, 0, 0}));
    // Bit 11 set, bits 12-15 = 5: fade time 5.
    EXPECT_EQ(DaliMacro::fromPacked32(0x2A015B40u).fadeTime(), 5);
}

TEST(DaliMacroPacked, SixtyFourBitFormChoosesTheColourKind)
{
    const uint64_t low = 0x00810740u; // interface 0x40, kind 7, target 0x81
    struct Row
    {
        const char* what;
        uint64_t packed;
        Bytes expected;
    };
    const Row rows[] = {
        {"choice 0: xy widened from bytes 52-59 and 44-51, level from 36-43",
         low | uint64_t(0x12) << 52 | uint64_t(0x34) << 44 | uint64_t(0x56) << 36,
         // x = 0x12 * 255 + 127 = 4717 (0x126D), y = 0x34 * 255 + 127 = 13387 (0x344B)
         {0x40, 0x81, 7, 255, 0, 0x6D, 0x12, 0x4B, 0x34, 0x56, 0, 0, 0}},
        {"choice 1: colour temperature, level from 36-43, temperature from 44-51",
         low | uint64_t(1) << 32 | uint64_t(200) << 36 | uint64_t(27) << 44,
         {0x40, 0x81, 8, 255, 0, 200, 0, 27, 0, 0, 0, 0, 0}},
        {"choice 3: left as decoded, byte 5 from bits 32-39", low | uint64_t(0xA3) << 32,
         {0x40, 0x81, 7, 255, 0, 0xA3, 0, 0, 0, 0, 0, 0, 0}},
        {"another kind: byte 5 from bits 32-39 only", 0x00810240u | uint64_t(0x77) << 32 | uint64_t(0xFF) << 40,
         {0x40, 0x81, 2, 255, 0, 0x77, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DaliMacro::fromPacked64(row.packed).bytes, row.expected) << row.what;
}

TEST(DaliMacroPacked, PairFormChoosesTheColourKind)
{
    const uint32_t a = 0xEE010705u; // interface 5, kind 7, target 1, bits 24-31 ignored
    struct Row
    {
        const char* what;
        uint64_t b;
        Bytes expected;
    };
    const Row rows[] = {
        {"choice 0: xy from bits 20-27 and 12-19, level from 4-11",
         uint64_t(0xFF) << 20 | uint64_t(0x00) << 12 | uint64_t(0x80) << 4,
         // x = 255 * 255 + 127 = 65152 (0xFE80), y = 127
         {5, 1, 7, 255, 0, 0x80, 0xFE, 0x7F, 0x00, 0x80, 0, 0, 0}},
        {"choice 1: colour temperature", 1 | uint64_t(90) << 4 | uint64_t(33) << 12,
         {5, 1, 8, 255, 0, 90, 0, 33, 0, 0, 0, 0, 0}},
        {"choice 2: colour channels red..amber, level",
         2 | uint64_t(6) << 4 | uint64_t(5) << 12 | uint64_t(4) << 20 | uint64_t(3) << 28 | uint64_t(2) << 36
             | uint64_t(1) << 44,
         {5, 1, 9, 255, 0, 1, 2, 3, 4, 5, 6, 0, 0}},
        {"choice 4: left as decoded, byte 5 from bits 0-7", 0x34, {5, 1, 7, 255, 0, 0x34, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DaliMacro::fromPacked32And64(a, row.b).bytes, row.expected) << row.what;
}

TEST(DaliMacroStream, CurrentFormOfEachKind)
{
    struct Row
    {
        const char* what;
        Bytes bytes;
        QByteArray expected;
    };
    const Row rows[] = {
        {"plain kind: one value byte", {2, 0x45, 0, 4, 1, 128, 0, 0, 0, 0, 0, 0, 0},
         StreamBytes().u8(2).u8(0).u8(4).u8(0x45).u8(1).u8(128)},
        {"kind 7: x, y as uint16, level, red, green, blue",
         {3, 0x81, 7, 255, 0, 0x34, 0x12, 0x78, 0x56, 200, 10, 20, 30},
         StreamBytes().u8(3).u8(7).u8(255).u8(0x81).u8(0).u16(0x1234).u16(0x5678).u8(200).u8(10).u8(20).u8(30)},
        {"kind 8, sub-kind 0: the temperature as one byte", {1, 0x41, 8, 3, 0, 200, 0, 77, 0, 0, 0, 0, 0},
         StreamBytes().u8(1).u8(8).u8(3).u8(0x41).u8(0).u8(200).u8(0).u8(77)},
        {"kind 8, sub-kind 1: the temperature as four bytes and nothing after",
         {1, 0x41, 8, 3, 0, 200, 1, 0xA0, 0x0F, 0, 0, 0, 0},
         StreamBytes().u8(1).u8(8).u8(3).u8(0x41).u8(0).u8(200).u8(1).u32(4000)},
        {"kind 8, another sub-kind: nothing after it", {1, 0x41, 8, 3, 0, 200, 2, 0, 0, 0, 0, 0, 0},
         StreamBytes().u8(1).u8(8).u8(3).u8(0x41).u8(0).u8(200).u8(2)},
        {"kind 9: five channels and the level", {0, 0x80, 9, 255, 1, 1, 2, 3, 4, 5, 6, 0, 0},
         StreamBytes().u8(0).u8(9).u8(255).u8(0x80).u8(1).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6)},
        {"kind 12: the five header bytes only", {7, 0x42, 12, 2, 0, 255, 0, 0, 0, 0, 0, 0, 0},
         StreamBytes().u8(7).u8(12).u8(2).u8(0x42).u8(0)},
        {"unset record: header only", DaliMacro().bytes, StreamBytes().u8(255).u8(255).u8(255).u8(255).u8(0)},
    };
    for (const Row& row : rows) {
        const DaliMacro macro = macroOf(row.bytes);
        stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<DaliMacro>(), macro, row.expected);
        stream_version_test::expectRoundTrip(stream_version_test::framedForm<DaliMacro>(), macro, row.what);
    }
}

TEST(DaliMacroStream, OlderVersions)
{
    const VersionRow<DaliMacro> rows[] = {
        {"below 255 the packed pair", 254, StreamBytes().u32(0x00810740u).u64(1 | uint64_t(90) << 4 | uint64_t(33) << 12),
         [](const DaliMacro& m) { EXPECT_EQ(m.bytes, (Bytes{0x40, 0x81, 8, 255, 0, 90, 0, 33, 0, 0, 0, 0, 0})); }},
        {"kind 7 before 260: byte-wide xy, level, no colour bytes", 259,
         StreamBytes().u8(1).u8(7).u8(2).u8(0x41).u8(20).u8(10).u8(99),
         [](const DaliMacro& m) {
             EXPECT_EQ(m.x(), 20 * 255 + 127);
             EXPECT_EQ(m.y(), 10 * 255 + 127);
             EXPECT_EQ(m.bytes[9], 99);
             EXPECT_EQ(m.bytes[10], 0);
         }},
        {"kind 7 at 600: xy as bytes, 0 is 127 and 255 is 65152", 600,
         StreamBytes().u8(1).u8(7).u8(2).u8(0x41).u8(1).u8(0).u8(255).u8(99).u8(1).u8(2).u8(3),
         [](const DaliMacro& m) {
             EXPECT_EQ(m.x(), 127);
             EXPECT_EQ(m.y(), 65152);
             EXPECT_EQ(m.dimmingCurve(), 1);
             EXPECT_EQ(m.bytes[12], 3);
         }},
        {"kind 7 from 655: xy as uint16", 655,
         StreamBytes().u8(1).u8(7).u8(2).u8(0x41).u8(0).u16(300).u16(65535).u8(99).u8(1).u8(2).u8(3),
         [](const DaliMacro& m) {
             EXPECT_EQ(m.x(), 300);
             EXPECT_EQ(m.y(), 65535);
         }},
        {"before 534 no dimming curve", 533, StreamBytes().u8(4).u8(0).u8(255).u8(0x43).u8(17),
         [](const DaliMacro& m) {
             EXPECT_EQ(m.dimmingCurve(), 0);
             EXPECT_EQ(m.bytes[5], 17);
         }},
        {"kind 8 before 682: no sub-kind, the temperature as a byte", 681,
         StreamBytes().u8(4).u8(8).u8(255).u8(0x43).u8(0).u8(180).u8(60),
         [](const DaliMacro& m) { EXPECT_EQ(m.bytes, (Bytes{4, 0x43, 8, 255, 0, 180, 0, 60, 0, 0, 0, 0, 0})); }},
        {"kind 8 from 682: sub-kind 1 reads four bytes", 682,
         StreamBytes().u8(4).u8(8).u8(255).u8(0x43).u8(0).u8(180).u8(1).u32(6500),
         [](const DaliMacro& m) {
             EXPECT_EQ(m.temperatureSubKind(), 1);
             EXPECT_EQ(m.temperature32(), 6500u);
         }},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<DaliMacro>(), rows);
}

TEST(DaliMacroSetters, SetTheKindAndItsValuesOnly)
{
    const Bytes header = {6, 0x85, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    DaliMacro macro = macroOf(header);
    macro.setColourXy(0x1234, 0xABCD, 200, 1, 2, 3);
    EXPECT_EQ(macro.bytes, (Bytes{6, 0x85, 7, 9, 1, 0x34, 0x12, 0xCD, 0xAB, 200, 1, 2, 3}));

    macro = macroOf(header);
    macro.setColourTemperature(100, 0x12345678, 1);
    EXPECT_EQ(macro.bytes, (Bytes{6, 0x85, 8, 9, 1, 100, 1, 0x78, 0x56, 0x34, 0x12, 0, 0}));
    macro = macroOf(header);
    macro.setColourTemperature(100, 0x1234, 0);
    EXPECT_EQ(macro.bytes, (Bytes{6, 0x85, 8, 9, 1, 100, 0, 0x34, 0, 0, 0, 0, 0}));

    macro = macroOf(header);
    macro.setRgbwaf(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(macro.bytes, (Bytes{6, 0x85, 9, 9, 1, 1, 2, 3, 4, 5, 6, 0, 0}));

    const std::pair<int, int> levelBytes[] = {{0, 5}, {1, 5}, {6, 5}, {7, 9}, {8, 5}, {9, 10}, {10, -1}, {255, -1}};
    for (const auto& [kind, offset] : levelBytes)
        EXPECT_EQ(DaliMacro::levelOffset(uint8_t(kind)), offset) << kind;
}

} // namespace dali_macro_test
