#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <map>
#include <vector>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// One character of a bitmap font: its pixels column by column, height pixels per column,
// as a mask of the pixels that are not 0 and the values of those pixels in order.
struct BitmapGlyph : Archive::PersistentValue<335, "BitmapFont">
{
    int32_t width = 0;
    int32_t glyphMetricA = 0;
    int32_t glyphMetricB = 0;
    int32_t glyphMetricC = 0;
    bitvector pixelMask;
    std::vector<uint8_t> pixelValues;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const BitmapGlyph&) const = default;
};

// The fixed metrics table of the codes 32 to 255 that streams before version 137 hold
// ahead of the pixel strip. The program only reads it; the write mirrors the read, so
// that one made by the type registry streams like any other record.
struct LegacyBitmapFontMetrics : Archive::PersistentValue<205, "LegacyBitmapFontMetrics">
{
    struct Record
    {
        int32_t x = 0;
        int32_t w = 0;
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
    };

    // Unframed: height, metric B, then the 224 records.
    void read(InStream& in);
    void write(OutStream& out) const;

    int32_t height = 0;
    int32_t metricB = 0;
    std::array<Record, 224> records{};
};

// A font rendered into one bitmap per character, from which dynamic text is drawn pixel by
// pixel. Font data objects frame it with tag 204.
struct BitmapFont : Archive::PersistentValue<204, "BitmapFont">
{
    // Streams before this version hold the fixed table of the codes 32 to 255.
    static constexpr uint16_t GLYPH_MAP_FROM = 137;
    static constexpr int LEGACY_FIRST_CODE = 32;
    static constexpr int LEGACY_GLYPH_COUNT = int(std::tuple_size_v<decltype(LegacyBitmapFontMetrics::records)>);

    int32_t metricA = 0;
    int32_t height = 0;
    int32_t metricB = 0;
    // Drawn for any character the font lacks; copied with the font, never streamed.
    uint16_t fallbackCharacter = 0xFFFD;
    std::map<uint16_t, BitmapGlyph> glyphs;

    // The glyph map, then metricB, height and metricA. Older streams are converted from
    // their fixed table and pixel strip.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const BitmapFont&) const = default;

private:
    void readLegacyTable(InStream& in);
};
