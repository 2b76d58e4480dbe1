/*
 * Loads and saves bitmap fonts as a map from character code to glyph. Older streams hold a metrics
 * table and one shared pixel strip, which are cut into separate glyphs while reading; writing a
 * font produces only the map layout.
 */
#include "output/bitmap_font.h"

#include <array>

#include "stream/stream_containers.h"

void BitmapGlyph::read(InStream& in)
{
    in >> width >> glyphMetricA >> glyphMetricB >> glyphMetricC;
    // The values precede the mask in the stream, the reverse of their order in the struct.
    readStreamValue(in, pixelValues);
    in >> pixelMask;
}

void BitmapGlyph::write(OutStream& out) const
{
    out << width << glyphMetricA << glyphMetricB << glyphMetricC;
    writeStreamValue(out, pixelValues);
    out << pixelMask;
}

void BitmapFont::write(OutStream& out) const
{
    writeStreamValue(out, glyphs);
    // metricB precedes height here, while the legacy table has height first.
    out << metricB << height << metricA;
}

void LegacyBitmapFontMetrics::read(InStream& in)
{
    in >> height >> metricB;
    for (Record& r : records)
        in >> r.x >> r.w >> r.a >> r.b >> r.c;
}

void LegacyBitmapFontMetrics::write(OutStream& out) const
{
    out << height << metricB;
    for (const Record& r : records)
        out << r.x << r.w << r.a << r.b << r.c;
}

void BitmapFont::read(InStream& in)
{
    if (in.version() < GLYPH_MAP_FROM) {
        readLegacyTable(in);
        return;
    }
    readStreamValue(in, glyphs);
    in >> metricB >> height >> metricA;
}

void BitmapFont::readLegacyTable(InStream& in)
{
    using Record = LegacyBitmapFontMetrics::Record;
    LegacyBitmapFontMetrics metrics;
    Archive::readFramed(in, metrics);
    const int32_t h = metrics.height;
    const int32_t b = metrics.metricB;
    const auto& records = metrics.records;
    std::vector<uint8_t> strip;
    readStreamValue(in, strip);
    // Two stored values are read only to reach metricA behind them.
    int32_t dropped = 0;
    in >> dropped >> dropped >> metricA;
    height = h;
    metricB = b;

    // Keeps glyphs from an earlier read out of the result.
    glyphs.clear();
    for (int i = 0; i < LEGACY_GLYPH_COUNT; ++i) {
        const Record& r = records[std::size_t(i)];
        // The glyph takes the columns x to x + w - 1 of the strip, h bytes each. Records
        // that reach outside the strip describe no pixels that exist: such a glyph is left
        // out rather than read from beyond the data.
        const int64_t first = int64_t(h) * r.x;
        // Widened to 64 bits so that the products cannot overflow before the range check. With h
        // 8, x 10 and w 5 the glyph takes bytes 80 to 119.
        const int64_t count = int64_t(h) * r.w;
        if (h < 0 || r.x < 0 || r.w < 0 || first + count > int64_t(strip.size()))
            continue;
        BitmapGlyph glyph;
        glyph.width = r.w;
        glyph.glyphMetricA = r.a;
        glyph.glyphMetricB = r.b;
        glyph.glyphMetricC = r.c;
        glyph.pixelMask.resize(std::size_t(count));
        for (int64_t p = 0; p < count; ++p) {
            const uint8_t value = strip[std::size_t(first + p)];
            // Bytes 0, 200, 0, 90 set mask bits 1 and 3 and store the values 200 and 90.
            if (value != 0) {
                glyph.pixelMask.set(std::size_t(p));
                glyph.pixelValues.push_back(value);
            }
        }
        // Record 33 becomes code 65.
        glyphs[uint16_t(LEGACY_FIRST_CODE + i)] = std::move(glyph);
    }
}
