#include <gtest/gtest.h>

#include "output/bitmap_font.h"
#include "stream_version_test_support.h"

namespace bitmap_font_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

BitmapGlyph glyphOf(int32_t width, std::initializer_list<bool> mask, std::vector<uint8_t> values)
{
    BitmapGlyph glyph;
    glyph.width = width;
    glyph.glyphMetricA = 1;
    glyph.glyphMetricB = -2;
    glyph.glyphMetricC = 3;
    glyph.pixelMask.resize(mask.size());
    std::size_t i = 0;
    for (const bool bit : mask)
        glyph.pixelMask[i++] = bit;
    glyph.pixelValues = std::move(values);
    return glyph;
}

BitmapFont sampleFont()
{
    BitmapFont font;
    font.metricA = 11;
    font.height = 2;
    font.metricB = 13;
    font.glyphs[65] = glyphOf(2, {false, true, false, true}, {7, 9});
    font.glyphs[0x263a] = glyphOf(1, {true, true}, {1, 255});
    return font;
}

TEST(BitmapFont, StreamFormEndsWithTheMetricsInReverse)
{
    BitmapFont font;
    font.metricA = 1;
    font.height = 2;
    font.metricB = 3;
    font.glyphs[65] = glyphOf(2, {false, true, false, true}, {7, 9});
    const QByteArray expected = StreamBytes()
                                    .tag(8).u32(1)
                                    .u16(65).tag(335)
                                    .u32(2).u32(1).u32(0xfffffffe).u32(3)   // width, three numbers
                                    .tag(6).u32(2).u8(7).u8(9)              // values
                                    .tag(24).u32(4).u8(0x0a)                // mask: bits 1 and 3
                                    .u32(3).u32(2).u32(1);                  // metricB, height, metricA
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<BitmapFont>(), font, expected);
    stream_version_test::expectRoundTrip(stream_version_test::framedForm<BitmapFont>(), sampleFont());
    EXPECT_EQ(BitmapFont().fallbackCharacter, 0xFFFD);
}

// Streams before 137 hold a fixed table of the codes 32 to 255 and one strip of pixels,
// the glyphs side by side, column by column.
QByteArray legacyFont(int32_t h, const std::vector<std::array<int32_t, 5>>& firstRecords, std::vector<uint8_t> strip)
{
    StreamBytes b;
    b.tag(205).u32(uint32_t(h)).u32(21);
    for (int i = 0; i < BitmapFont::LEGACY_GLYPH_COUNT; ++i) {
        const std::array<int32_t, 5> r = std::size_t(i) < firstRecords.size() ? firstRecords[std::size_t(i)]
                                                                              : std::array<int32_t, 5>{0, 0, 0, 0, 0};
        for (const int32_t v : r)
            b.u32(uint32_t(v));
    }
    b.tag(6).u32(uint32_t(strip.size()));
    for (const uint8_t v : strip)
        b.u8(v);
    return QByteArray(b.u32(100).u32(200).u32(33));
}

TEST(BitmapFont, OldFixedTablesBecomeGlyphs)
{
    // Code 65 is record 33: columns 3 and 4 of a strip of height 2, bytes 6 to 9.
    std::vector<std::array<int32_t, 5>> records(34, {0, 0, 0, 0, 0});
    records[33] = {3, 2, 4, 5, 6};
    records[1] = {0, 1, 0, 0, 0};    // code 33: bytes 0 and 1
    records[2] = {4, 2, 0, 0, 0};    // code 34: bytes 8 to 11, beyond the strip
    records[3] = {-1, 1, 0, 0, 0};   // code 35: no columns before the strip
    const std::vector<uint8_t> strip = {5, 0, 0, 0, 0, 0, 0, 7, 0, 9};
    const auto converted = [](const BitmapFont& font) {
        EXPECT_EQ(font.height, 2);
        EXPECT_EQ(font.metricB, 21);
        EXPECT_EQ(font.metricA, 33);
        ASSERT_EQ(font.glyphs.count(65), 1u);
        const BitmapGlyph& a = font.glyphs.at(65);
        EXPECT_EQ(a.width, 2);
        EXPECT_EQ(a.glyphMetricA, 4);
        EXPECT_EQ(a.glyphMetricC, 6);
        EXPECT_EQ(a.pixelMask.size(), 4u);
        EXPECT_EQ(a.pixelMask.to_ulong(), 0x0au);
        EXPECT_EQ(a.pixelValues, (std::vector<uint8_t>{7, 9}));
        EXPECT_EQ(font.glyphs.at(33).pixelValues, (std::vector<uint8_t>{5}));
        // Records outside the strip describe no pixels: those glyphs are left out.
        EXPECT_EQ(font.glyphs.count(34), 0u);
        EXPECT_EQ(font.glyphs.count(35), 0u);
        // Every other code of the table has a glyph, of width 0 where the table says so.
        EXPECT_EQ(font.glyphs.size(), std::size_t(BitmapFont::LEGACY_GLYPH_COUNT - 2));
        EXPECT_EQ(font.glyphs.begin()->first, 32);
        EXPECT_EQ(font.glyphs.rbegin()->first, 255);
        EXPECT_TRUE(font.glyphs.at(255).pixelValues.empty());
        EXPECT_EQ(font.glyphs.at(255).pixelMask.size(), 0u);
    };
    const VersionRow<BitmapFont> rows[] = {
        {"fixed table", 136, legacyFont(2, records, strip), converted},
        {"glyph map", 137,
         StreamBytes().tag(8).u32(1).u16(9).tag(335).u32(0).u32(0).u32(0).u32(0).tag(6).u32(0).tag(24).u32(0)
             .u32(3).u32(2).u32(1),
         [](const BitmapFont& font) {
             EXPECT_EQ(font.metricB, 3);
             EXPECT_EQ(font.height, 2);
             EXPECT_EQ(font.metricA, 1);
             EXPECT_EQ(font.glyphs.size(), 1u) << "reading replaces the glyphs";
         }},
    };
    auto form = stream_version_test::bodyForm<BitmapFont>();
    form.make = [] { return sampleFont(); };
    stream_version_test::expectVersionRows(form, rows);
}

// Old strips are read only within their stated bounds: a record whose columns reach past
// the strip, or whose numbers would overflow the byte offset, loses its glyph instead of
// reading beyond the data.
TEST(BitmapFont, OldGlyphsOutsideTheStripAreDropped)
{
    struct Row
    {
        const char* what;
        int32_t h;
        std::array<int32_t, 5> record;
        bool kept;
    };
    const std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6};
    const Row rows[] = {
        {"ends on the last byte", 2, {2, 1, 0, 0, 0}, true},
        {"one column too wide", 2, {2, 2, 0, 0, 0}, false},
        {"starts at the end, no columns", 2, {3, 0, 0, 0, 0}, true},
        {"starts past the end", 2, {4, 0, 0, 0, 0}, false},
        {"negative width", 2, {0, -1, 0, 0, 0}, false},
        {"offset overflows 32 bits", 2, {INT32_MAX, 1, 0, 0, 0}, false},
        {"size overflows 32 bits", 2, {0, INT32_MAX, 0, 0, 0}, false},
        {"height 0 takes no bytes", 0, {INT32_MAX, 3, 0, 0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BitmapFont font;
        const bool read = lx_objects_test::readBinary(legacyFont(row.h, {row.record}, strip), 136,
                                                      [&](InStream& in) { font.read(in); });
        ASSERT_TRUE(read);
        EXPECT_EQ(font.glyphs.count(32), row.kept ? 1u : 0u);
        if (row.kept && row.h == 2 && row.record[1] == 1) {
            EXPECT_EQ(font.glyphs.at(32).pixelValues, (std::vector<uint8_t>{5, 6}));
            EXPECT_EQ(font.glyphs.at(32).pixelMask.size(), 2u);
        }
        EXPECT_EQ(font.glyphs.size(), std::size_t(BitmapFont::LEGACY_GLYPH_COUNT - (row.kept ? 0 : 1)));
    }

    // A negative height gives no glyph any bytes of the strip.
    BitmapFont font;
    ASSERT_TRUE(lx_objects_test::readBinary(legacyFont(-2, {{0, 1, 0, 0, 0}}, strip), 136,
                                            [&](InStream& in) { font.read(in); }));
    EXPECT_TRUE(font.glyphs.empty());
}

} // namespace bitmap_font_test
