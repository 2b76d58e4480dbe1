/*
 * Plays single text elements through a test rig and checks the value that reaches the pan
 * parameter. addTextBuffer stores a tiny font and a text made with it in the shared buffer map,
 * textLkel packs the element number and one pixel position into a look element, and addText turns
 * that into a playing element on the rig's parameter. rig.frame() then computes the output. The
 * buffer map is global, so filling it and running a frame both happen under globalValueMutex.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "archive/edit_context.h"
#include "interface/font_data.h"
#include "play_test_support.h"
#include "playback/global_value_mutex.h"
#include "playback/play_el_special.h"
#include "playback/text_buffer.h"

namespace {

constexpr int16_t kTextElement = 37; // bits 0-4 in the FX table field, 5-7 in the cycle field
constexpr uint16_t kTextX = 1;
constexpr uint16_t kTextY = 0;

// A one-column font whose glyph 'A' is 255 over 128, and a static buffer showing "AA" for
// playbacks that are not timelines (-1).
void addTextBuffer(Archive::DatabaseId database)
{
    auto* font = new FontData;
    font->glyphs.height = 2;
    font->glyphs.metricB = 2;
    BitmapGlyph a;
    a.width = 1;
    a.glyphMetricC = 1;
    a.pixelMask.resize(2);
    a.pixelMask.set();
    a.pixelValues = {255, 128};
    font->glyphs.glyphs[u'A'] = a;
    Archive::EditContext context(database);
    Archive::ObjectPtr<FontData> handle = Archive::ObjectPtr<FontData>::fromNewObject(font);
    Archive::ObjectId fontId = Archive::INVALID_OBJECT;
    Archive::add(FontData::ARRAY_ID, fontId, handle, database);
    context.commit();

    std::lock_guard lock(globalValueMutex());
    TextBuffer& buffer = textBuffers()[textBufferKey(-1, kTextElement)];
    buffer = TextBuffer();
    buffer.parts = {DynamicTextPart{1, QStringLiteral("AA")}};
    buffer.settings.fontId = static_cast<int32_t>(fontId);
    buffer.settings.scrollDirection = 4;
    buffer.surfaceWidth = 2;
    buffer.surfaceHeight = 2;
    // Text, font and surface size have to be set before this call, as the cached text depends on
    // them.
    buffer.recacheText();
    buffer.updateVerticalShift();
}

Lkel textLkel(Lkel::Type kind, uint16_t value, uint8_t amplitude, uint16_t y, bool negative = false)
{
    Lkel lkel;
    lkel.setType(kind);
    lkel.setFuncId(static_cast<uint8_t>(play_test::kPan));
    lkel.setValueOrId(value);
    lkel.setOrderKey(1);
    // The element number is split over two fields: 37 & 0x1F = 5 goes here and 37 >> 5 = 1 goes
    // into the small bits.
    lkel.setEffectType(kTextElement & 0x1F);
    lkel.setSmallBits(static_cast<uint8_t>(kTextElement >> 5));
    lkel.setNibbleBits(amplitude >> 4);
    lkel.setSubIndexLowNibble(amplitude & 0x0F);
    // x fills the low 16 bits and y the high ones, so x = 1 and y = 1 give 0x00010001.
    lkel.setWord3(kTextX | (uint32_t{y} << 16));
    lkel.setValueA(100);
    lkel.setOptionFlags(negative ? 0x01 : 0);
    return lkel;
}

PlayEl* addText(play_test::Rig& rig, PlaybackBase& playback, const Lkel& lkel)
{
    PlayParam& param = rig.param(play_test::kPan);
    LookContext cue;
    cue.startTime = static_cast<int32_t>(playback.position);
    cue.player = rig.player.get();
    PlayElPtr element = createLayerElement(lkel.getType(), &playback, 1, lkel, param, cue);
    // The pointer is taken before the move, because param owns the element afterwards. It stays
    // usable as long as param keeps the element.
    PlayEl* raw = element.get();
    param.addElement(std::move(element), false);
    return raw;
}

} // namespace

TEST(TextPlayEl, ATextValueIsItsBasePlusTheAmplitudeAtItsPixel)
{
    play_test::Rig rig({{play_test::kPan, play_test::definition(false)}});
    addTextBuffer(rig.database);
    play_test::Playback playback;
    // For the second and third row the effect is 128 * 128 / 255 = 64.25, which gives 64.
    const struct
    {
        uint16_t y;
        bool negative;
        uint16_t base;
        int expected;
    } cases[] = {
        {0, false, 10, 10 + 128},        // full pixel: the whole amplitude
        {1, false, 10, 10 + 64},         // 128 of 255: rounded half of it
        {1, true, 200, 200 - 64},        // a negative effect subtracts
    };
    for (const auto& c : cases) {
        // One playback serves all the cases, so the element of the case before is taken off first.
        rig.player->removePlayback(&playback);
        PlayEl* element = addText(rig, playback, textLkel(Lkel::LKEL_TEXT, c.base, 128, c.y, c.negative));
        EXPECT_EQ(element->kind(), PlayElKind::TextLtp8);
        std::lock_guard lock(globalValueMutex());
        rig.frame();
        EXPECT_EQ(rig.param(play_test::kPan).output, c.expected) << c.y << c.negative;
    }
}

TEST(TextPlayEl, ATextTransparencyLetsTheValueBelowShowWhereTheTextIsDark)
{
    play_test::Rig rig({{play_test::kPan, play_test::definition(false)}});
    addTextBuffer(rig.database);
    play_test::Playback below(0);
    play_test::Playback layer(5);
    rig.add(below, play_test::kPan, 100, 0);
    // The layer's own value 0 shows through the text's opacity: full opacity at row 0.
    PlayEl* element = addText(rig, layer, textLkel(Lkel::LKEL_TEXT_TRANSPARENCY, 0, 0, 0));
    EXPECT_EQ(element->kind(), PlayElKind::TextTransparencyLtp8);
    EXPECT_TRUE(element->isTransparency());
    std::lock_guard lock(globalValueMutex());
    rig.frame();
    // The 0 is the layer's own value covering the 100 below it. An output of 100 would mean that
    // the text gave no opacity.
    EXPECT_EQ(rig.param(play_test::kPan).output, 0);
}

TEST(TextPlayEl, AMissingBufferReadsDark)
{
    play_test::Rig rig({{play_test::kPan, play_test::definition(false)}});
    play_test::Playback playback;
    Lkel lkel = textLkel(Lkel::LKEL_TEXT, 10, 128, 0);
    // This replaces the low five bits alone. The small bits still hold 1, so the element now asks
    // for buffer 32 + 30 = 62.
    lkel.setEffectType(30); // no buffer has this number
    addText(rig, playback, lkel);
    std::lock_guard lock(globalValueMutex());
    rig.frame();
    // With no pixel to read, the amplitude of 128 adds nothing and the base value of 10 is left.
    EXPECT_EQ(rig.param(play_test::kPan).output, 10);
}
