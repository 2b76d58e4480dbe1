/*
 * Checks how FontData streams itself, including its bitmap glyphs, and how it is cloned. The
 * expected bytes are put together from two hex pieces, the fields before the glyphs and an empty
 * glyph block, so a layout test can replace one piece and keep the other. Older streams are read
 * by passing their version number to readBody.
 */
#include <memory>

#include <gtest/gtest.h>

#include "interface/font_data.h"
#include "project_settings_test_support.h"

namespace font_data_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// The fields before the glyphs: font 2 "F", family "S", size 16, options 0 and 1.
const char* const kFontDataHex = "01b9" "00000002" "00000002" "0046" "00000002" "0053" "00000010" "00" "01";
// An empty bitmap font framed by 204: no glyphs, metrics B, height and A all 0.
const char* const kEmptyGlyphsHex = "00cc" "0008" "00000000" "00000000" "00000000" "00000000";

// Sets only the names. Size 16 and the options 0 and 1 are the defaults, so kFontDataHex matches
// this font only as long as they stay the same.
FontData sampleFont()
{
    FontData font;
    font.userObjectId = UserObjectId(2, QStringLiteral("F"));
    font.fontFamilyName = QStringLiteral("S");
    return font;
}

TEST(FontData, NewFontAndStreamForm)
{
    const FontData font = sampleFont();
    EXPECT_EQ(font.fontSizeValue, 16u);
    EXPECT_EQ(font.fontOptionA, 0);
    EXPECT_EQ(font.fontOptionB, 1);
    // The first piece has to become a QByteArray before the two can be joined, since two plain
    // character pointers cannot be added.
    const QByteArray expected = hex(QByteArray(kFontDataHex) + kEmptyGlyphsHex);
    EXPECT_EQ(bodyBytes(font).toHex(), expected.toHex());
    EXPECT_EQ(bodyBytes(readBody<FontData>(expected)), expected);
}

TEST(FontData, OlderStreams)
{
    // Version 136: the name before the number, untagged; no second option byte; the
    // glyphs in the older fixed-table form (all 224 glyphs empty, height 1).
    const QByteArray v136 = lx_objects_test::binaryBytes([](OutStream& out) {
        out << QStringLiteral("F") << quint32(2) << QStringLiteral("S") << quint32(16) << quint8(5);
        out.openTag(204, true);
        out.openTag(205, true);
        out << qint32(1) << qint32(0);
        // Five numbers for each of the 224 glyphs, 1120 in all. Fewer would leave the read short
        // inside frame 205.
        for (int i = 0; i < 224 * 5; ++i)
            out << qint32(0);
        out.closeTag(205);
        out.openTag(6, true);
        out << quint32(0);
        out.closeTag(6);
        out << qint32(0) << qint32(0) << qint32(0);
        out.closeTag(204);
    });
    const FontData old = readBody<FontData>(v136, 136);
    EXPECT_EQ(old.userObjectId, UserObjectId(2, QStringLiteral("F")));
    EXPECT_EQ(old.fontOptionA, 5);
    // Version 136 holds no second option, so the font keeps the default 1. The one byte it does
    // hold, 5, goes to the first option.
    EXPECT_EQ(old.fontOptionB, 1);
    EXPECT_EQ(old.glyphs.height, 1);
    // Glyphs that are empty in the old table still get an entry each.
    EXPECT_EQ(old.glyphs.glyphs.size(), 224u);

    // From 137 the stored second option is used.
    const QByteArray v137 = hex("00000002" "0046" "00000002" "00000002" "0053" "00000010" "05" "00") +
                            hex(kEmptyGlyphsHex);
    // The stored 0 differs from the default 1, so this passes only if the byte is really read.
    EXPECT_EQ(readBody<FontData>(v137, 137).fontOptionB, 0);
}

TEST(FontData, CloneCopiesTheGlyphs)
{
    FontData font = sampleFont();
    font.fontOptionA = 7;
    font.glyphs.height = 1;
    font.glyphs.metricA = 5;
    font.glyphs.fallbackCharacter = '?';
    // Indexing creates the entry for character 65, and the reference fills it in place.
    BitmapGlyph& glyph = font.glyphs.glyphs[65];
    glyph.width = 3;
    // The mask needs its size before a bit can be set. Three columns by a height of 1 make three
    // bits; one is set, and one pixel value goes with it.
    glyph.pixelMask.resize(3);
    glyph.pixelMask.set(1);
    glyph.pixelValues = {200};
    // Gives the font an id, so that the check for INVALID_OBJECT shows the clone does not take it
    // over.
    font.setObjectId(4);
    // A second copy to compare with later, made before the clone is changed.
    const FontData original = font;

    std::unique_ptr<Archive::ObjectBase> clone(font.clone());
    auto& copy = static_cast<FontData&>(*clone);
    EXPECT_EQ(copy.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy.userObjectId, font.userObjectId);
    EXPECT_EQ(copy.fontFamilyName, font.fontFamilyName);
    EXPECT_EQ(copy.fontOptionA, 7);
    EXPECT_EQ(copy.glyphs, font.glyphs);
    EXPECT_EQ(copy.glyphs.fallbackCharacter, '?') << "copied, although never streamed";

    // Every part of the copy is its own.
    copy.userObjectId.setName(QStringLiteral("Other"));
    // QString shares its data between copies until one is written to, so changing a character in
    // place shows that the copy separates from the font.
    copy.fontFamilyName[0] = QLatin1Char('X');
    BitmapGlyph& copied = copy.glyphs.glyphs[65];
    copied.width = 9;
    copied.pixelMask.set(0);
    copied.pixelValues[0] = 1;
    // Adds a glyph only the copy has, which would show in the font if both used the same map.
    copy.glyphs.glyphs[66].width = 1;
    copy.glyphs.fallbackCharacter = 0xFFFD;
    EXPECT_EQ(font.userObjectId, original.userObjectId);
    EXPECT_EQ(font.fontFamilyName, QStringLiteral("S"));
    EXPECT_EQ(font.glyphs, original.glyphs);
    EXPECT_EQ(font.glyphs.glyphs.at(65).pixelValues, std::vector<uint8_t>{200});
    EXPECT_FALSE(font.glyphs.glyphs.at(65).pixelMask.test(0));
    EXPECT_EQ(font.glyphs.fallbackCharacter, '?');
    EXPECT_EQ(FontData().glyphs.fallbackCharacter, 0xFFFD);
}

} // namespace font_data_test
