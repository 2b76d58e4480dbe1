/*
 * Checks the templates' default records against hand-written stream bytes, then the properties,
 * icons, factories and variant conversions around them. Bytes assembles the expected bytes field
 * by field, and defaultRows pairs them with a function that makes the template;
 * appendSecondHalfRows adds its rows to the same list. groupTemplates makes its templates from
 * those rows too, so a new row also enters the range, property, icon and library-table tests. The
 * rows hold the payload alone; the test that walks them puts the kind and the template number in
 * front.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QColor>

#include "core/colour_conversion.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "preset_template_test_support.h"
#include "programming/colour_gradient.h"
#include "ru_dev/presets/built_in_preset_templates.h"
#include "ru_dev/presets/chase_preset_templates.h"
#include "ru_dev/presets/colour_blur_preset_templates.h"
#include "ru_dev/presets/colour_list_wave_preset_templates.h"
#include "ru_dev/presets/colour_sample_preset_template.h"
#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"
#include "ru_dev/presets/colour_sequence_preset_templates.h"
#include "ru_dev/presets/drops_preset_templates.h"
#include "ru_dev/presets/escape_velocity_preset_template.h"
#include "ru_dev/presets/flicker_preset_templates.h"
#include "ru_dev/presets/halo_preset_template.h"
#include "ru_dev/presets/lichtenstein_preset_template.h"
#include "ru_dev/presets/noise_preset_templates.h"
#include "ru_dev/presets/outbreak_preset_template.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "ru_dev/presets/rainbow_preset_templates.h"
#include "ru_dev/presets/single_chase_preset_templates.h"
#include "ru_dev/presets/single_colour_preset_templates.h"
#include "ru_dev/presets/strobe_preset_templates.h"
#include "ru_dev/presets/two_colour_pattern_preset_templates.h"
#include "stream_test_io.h"

namespace effect_preset_templates_test {

using namespace PresetTemplates;
using preset_test::defaultsOf;
using preset_test::referenceUniform;
using preset_test::TestLibrary;

// --- Support ---------------------------------------------------------------------------------

// The stream bytes a default record must give, written field by field, big-endian.
class Bytes
{
public:
    // The base of the other writers. Like them it returns the object itself, so that a record can
    // be written as one chain in stream order.
    Bytes& u8(uint8_t value)
    {
        m_bytes.append(char(value));
        return *this;
    }
    // The high byte goes first: 0x1234 becomes 12 34. u32 builds on this and puts its high half
    // first.
    Bytes& u16(uint16_t value) { return u8(uint8_t(value >> 8)).u8(uint8_t(value)); }
    Bytes& u32(uint32_t value) { return u16(uint16_t(value >> 16)).u16(uint16_t(value)); }
    Bytes& flag(bool value) { return u8(value ? 1 : 0); }
    // The stream widens a float to a double.
    Bytes& real(double value)
    {
        uint64_t bits = 0;
        // Copies the bit pattern of the double, since reading it through a pointer to an integer
        // would break the aliasing rules. The value 1.0 is written as 3ff0000000000000.
        std::memcpy(&bits, &value, sizeof bits);
        return u32(uint32_t(bits >> 32)).u32(uint32_t(bits));
    }
    // A preset colour: opaque, neutral temperature, every component set.
    Bytes& colour(uint8_t red, uint8_t green, uint8_t blue) { return u8(red).u8(green).u8(blue).u8(255).u8(128).u8(0x1f); }
    // Takes all six bytes from the colour itself, while the overload above fills in the last three
    // with the values of a preset colour. Both write the same layout.
    Bytes& colour(const RGBData& c)
    {
        return u8(c.red).u8(c.green).u8(c.blue).u8(c.alpha).u8(c.level).u8(c.componentMask);
    }
    // Tag 6, the count, the colours.
    Bytes& colours(const std::vector<RGBData>& list)
    {
        // The count takes 32 bits here but 16 bits in a gradient. An empty list gives the tag and
        // a zero count.
        u16(6).u32(uint32_t(list.size()));
        for (const RGBData& c : list)
            colour(c);
        return *this;
    }
    // Tag 185, the count, then position, id (in the order the points were made), colour and
    // the added points' value 0x8000.
    Bytes& gradient(std::initializer_list<GradientPoint> points)
    {
        u16(185).u16(uint16_t(points.size()));
        // Numbers the points in the order of the list, which is right as long as the template also
        // makes them from left to right. Otherwise gradientWithIds is needed.
        uint16_t id = 0;
        for (const GradientPoint& point : points)
            u16(point.position).u16(id++).colour(point.colour).u16(0x8000);
        return *this;
    }
    // The same for points made in another order than their positions': position, id and
    // colour of each point, in position order.
    struct IdPoint
    {
        uint16_t position;
        uint16_t id;
        RGBData colour;
    };
    // Writes the points as they are listed, without sorting, so the caller has to give them in
    // position order.
    Bytes& gradientWithIds(std::initializer_list<IdPoint> points)
    {
        u16(185).u16(uint16_t(points.size()));
        for (const IdPoint& point : points)
            u16(point.position).u16(point.id).colour(point.colour).u16(0x8000);
        return *this;
    }
    // Tag 194, then a shape with an angle: type, angle, signed word, 32-bit value, last word.
    Bytes& shape(uint16_t type, uint16_t angle, uint16_t word, uint32_t value, uint16_t lastWord)
    {
        // Fits shapes that carry an angle. Shapes 4 and 7 have other fields, and their rows write
        // the tag and the words by hand.
        return u16(194).u16(type).u16(angle).u16(word).u32(value).u16(lastWord);
    }

    // Refers to the member, so the Bytes object has to live until the bytes have been copied or
    // compared.
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Gives the record's payload alone, without the kind and template number that ParameterValue
// writes ahead of it.
template <class Record>
QByteArray streamed(const Record& record)
{
    return korvel::test::binaryBytes([&](OutStream& out) { record.write(out); });
}

// The four default colours shared by the colour sequence rows and by the sequence halo and wipe.
const std::vector<RGBData> SEQUENCE_COLOURS{presetColour(190, 229, 255), presetColour(175, 87, 255),
                                            presetColour(103, 253, 255), presetColour(255, 66, 97)};
constexpr RGBData BLACK = presetColour(0, 0, 0);
constexpr RGBData WHITE = presetColour(255, 255, 255);

// --- Default records, byte for byte ---------------------------------------------------------

TEST(EffectPresetDefaults, WhiteStreamsTheBytesOfItsTable)
{
    TestLibrary library;
    WhitePresetTemplate white(library);
    const ParameterValue value = defaultsOf(white);
    // Has to stop the test on a wrong kind, because the record pointer is dereferenced further
    // down.
    ASSERT_EQ(value.kind(), 8);
    // colour (255, 255, 255, alpha 255, temperature 128, flags 0x1F); the fixed flag and the
    // fixed time 1000 as the stream puts them (flag first); words 0, 128, 128; long 0;
    // byte 0; words 1 and 1.
    const QByteArray expected = QByteArray::fromHex("ffffffff801f"
                                                    "01000003e8"
                                                    "000000800080"
                                                    "00000000"
                                                    "00"
                                                    "00010001");
    // Compares hexadecimal text so that a failure prints something a reader can line up with the
    // groups above.
    EXPECT_EQ(streamed(*value.record<SingleColourParameters>()).toHex(), expected.toHex());
}

// One template's default: how to make it, the kind it must store and the payload it must stream.
struct DefaultRow
{
    // Also serves as the trace label, so a failing row can be found by name.
    const char* name;
    std::function<std::unique_ptr<AbstractPresetTemplate>(const Library&)> make;
    int kind;
    // Begins after the kind and the template number; the comparing test adds those.
    QByteArray expected;
};

// Gives every template the same maker signature, so that the makers fit into one table and the
// tuples in defaultRows have equal types.
template <class T>
std::unique_ptr<AbstractPresetTemplate> make(const Library& library)
{
    return std::make_unique<T>(library);
}

// The payload of kind 2 with the default sample regenerated to 20 colours by the project's
// palette function.
std::vector<RGBData> defaultSampleColours()
{
    ColourSampleParameters sample;
    sample.colours = {presetColour(23, 131, 255)};
    sample.sampleCount = 20;
    sample.seed = 14375;
    // Has to come after the count and the seed are set, because the 20 expected colours are
    // generated from them. The list is thus computed, not written out, so this row alone does not
    // pin the colours themselves.
    sample.regenerateColours();
    return sample.colours;
}

// The second half of the templates: Strobe and Shimmer, the kind-204 patterns, the drops,
// the gradient noises and Nebula, the templates on other families' records, Lichtenstein
// and Outbreak.
void appendSecondHalfRows(std::vector<DefaultRow>& rows)
{
    {
        Bytes strobe;
        strobe.colour(255, 255, 255).u32(1000).u32(100).flag(false);
        rows.push_back({"Strobe", make<StrobePresetTemplate>, 4, strobe.bytes()});
        // The stream puts colour 1 before colour 0.
        Bytes shimmer;
        // 19660 is 0.3 as a 16.16 fraction: 0.3 × 65536 = 19660.8, cut off.
        shimmer.colour(255, 235, 185).colour(0, 0, 0).u32(10000).u32(19660);
        rows.push_back({"Shimmer", make<ShimmerPresetTemplate>, 5, shimmer.bytes()});
    }
    {
        // Colour 1, colour 0, the loop, word A, the shape, style, density, rotation and the
        // spare word's high byte.
        const auto pattern = [](Bytes& b, uint16_t style, uint16_t density, bool spareHigh) {
            // The tail that the five pattern rows share, with no rotation. Only the style, the
            // density and the last flag differ among them.
            b.u16(style).u16(density).u8(0).flag(spareHigh);
        };
        Bytes radar;
        // In the shape, 0x10000 stands for 1.0 as a 16.16 number; Stripes below uses 0x20000 for
        // 2.0.
        radar.colour(0, 255, 0).colour(0, 0, 0).flag(true).u32(2000).u16(0).shape(2, 90, 0, 0x10000, 2);
        pattern(radar, 6, 25, false);
        rows.push_back({"Radar", make<RadarPresetTemplate>, 204, radar.bytes()});
        Bytes decay;
        // Shape 4 carries four words: 0, 0, 0 and 1.
        decay.colour(255, 0, 255).colour(0, 0, 10).flag(true).u32(10000).u16(0).u16(194).u16(4).u16(0).u16(0).u16(
            0).u16(1);
        pattern(decay, 5, 25, true);
        rows.push_back({"RadioactiveDecay", make<RadioactiveDecayPresetTemplate>, 204, decay.bytes()});
        Bytes stripes;
        stripes.colour(0, 0, 255).colour(255, 255, 255).flag(true).u32(1000).u16(0).shape(0, 0, 0, 0x20000, 1);
        pattern(stripes, 1, 100, false);
        rows.push_back({"Stripes", make<StripesPresetTemplate>, 204, stripes.bytes()});
        Bytes wipe;
        // The value 6553 is a tenth as 16.16, 6553.6 cut off. Rounding to 6554 would not match the
        // stream.
        wipe.colour(255, 255, 255).colour(0, 0, 255).flag(true).u32(4000).u16(0).shape(0, 0, 0, 6553, 1);
        pattern(wipe, 1, 25, false);
        rows.push_back({"Wipe", make<WipePresetTemplate>, 204, wipe.bytes()});
        Bytes yinYang;
        yinYang.colour(255, 255, 255).colour(0, 0, 0).flag(true).u32(4000).u16(0).shape(2, 45, 135, 0x10000, 2);
        pattern(yinYang, 3, 100, false);
        rows.push_back({"YinYang", make<YinYangPresetTemplate>, 204, yinYang.bytes()});
    }
    {
        // Stream order: cycle, colour 0, gradient, antialias, fade, drop count, ring speed,
        // ring width, colour mode, drop life, seed, ring mode.
        Bytes raindrops;
        // The three drops rows follow the same field order, so a new field in the record has to be
        // added to each of them at the same place. The ring speed takes eight bytes because it is
        // written through real.
        raindrops.flag(true).u32(10000).colour(32, 70, 218);
        raindrops.gradient({{24192, presetColour(38, 208, 255)}, {49371, presetColour(34, 123, 229)}});
        raindrops.u16(1).u16(1).u16(50).real(4.0).u16(4).u16(1).u32(2000).u16(4966).u16(1);
        rows.push_back({"Raindrops", make<RaindropsPresetTemplate>, 217, raindrops.bytes()});
        Bytes steam;
        steam.flag(true).u32(5000).colour(0, 0, 0);
        steam.gradient({{16383, presetColour(124, 221, 255)}, {65535, presetColour(0, 157, 211)}});
        steam.u16(1).u16(1).u16(50).real(2.0).u16(3).u16(0).u32(4000).u16(40685).u16(1);
        rows.push_back({"SteamCloud", make<SteamCloudPresetTemplate>, 217, steam.bytes()});
        Bytes sunshot;
        sunshot.flag(true).u32(10000).colour(255, 212, 0);
        sunshot.gradient({{0, presetColour(255, 212, 0)}, {65535, presetColour(255, 0, 0)}});
        sunshot.u16(1).u16(0).u16(8).real(10.0).u16(8).u16(1).u32(5000).u16(50785).u16(0);
        rows.push_back({"Sunshot", make<SunshotPresetTemplate>, 217, sunshot.bytes()});
    }
    {
        // Takes the two scales separately and the flag as an argument, unlike the helper of the
        // same name in defaultRows, where the scales are 2.0 and the flag is 1.
        const auto noiseTail = [](Bytes& b, uint32_t period, double scaleX, double scaleY, double factor,
                                  uint16_t word, uint8_t flag, uint16_t lastWord) {
            b.flag(true).u32(period).u16(0).real(scaleX).real(scaleY).real(factor).u16(word).u8(flag).u16(lastWord);
        };
        Bytes magma;
        magma.gradient({{8085, WHITE},
                        {12341, presetColour(255, 252, 198)},
                        {17234, presetColour(255, 238, 54)},
                        {22341, presetColour(255, 158, 32)},
                        {27734, presetColour(255, 0, 0)},
                        {32980, BLACK},
                        {37235, BLACK},
                        {41916, presetColour(58, 46, 84)},
                        {64471, presetColour(188, 165, 187)}});
        // The factor 70 fits a strength of one half in the random draw, 10 × 5 + 20, and the first
        // position above, 8085, is the unshifted one.
        noiseTail(magma, 60000, 3.0, 3.0, 70.0, 4, 0, 1);
        rows.push_back({"MagmaFlow", make<MagmaFlowPresetTemplate>, 207, magma.bytes()});
        Bytes neo;
        // The dark shade of (0, 255, 0): (255 × 10280 + 32768) >> 16 = 40.
        neo.gradient({{0, presetColour(0, 255, 0)},
                      {32767, presetColour(0, 40, 0)},
                      {32768, presetColour(0, 255, 0)},
                      {65535, presetColour(0, 40, 0)}});
        // Neo is the row with different scales for the two axes, one of them negative, so swapping
        // the two in the stream would show here.
        noiseTail(neo, 80000, -1.0, 0.5, 26.0, 1, 1, 33807);
        rows.push_back({"Neo", make<NeoPresetTemplate>, 207, neo.bytes()});
        // The positions mirror about the middle and each pair sums to 65535: 24681 with 40854,
        // 28937 with 36598, 12341 with 53194. The middle point 32768 has no partner, so seven
        // points carry the ids 0 to 6.
        Bytes plasma;
        // Made in the order ground, colour 0, colour 1, colour 2, each before its mirror.
        plasma.gradientWithIds({{12341, 5, presetColour(0, 0, 101)},
                                {24681, 0, BLACK},
                                {28937, 3, presetColour(0, 0, 255)},
                                {32768, 2, presetColour(0, 245, 255)},
                                {36598, 4, presetColour(0, 0, 255)},
                                {40854, 1, BLACK},
                                {53194, 6, presetColour(0, 0, 101)}});
        noiseTail(plasma, 15000, 3.0, 3.0, 10.0, 1, 0, 1);
        rows.push_back({"PlasmaWeb", make<PlasmaWebPresetTemplate>, 207, plasma.bytes()});
        // Nebula stores a flicker record, not a noise record, so a period and plain words follow
        // the gradient instead of the noise tail.
        Bytes nebula;
        nebula
            .gradient({{20119, presetColour(170, 0, 255)},
                       {22085, BLACK},
                       {36503, presetColour(85, 0, 128)},
                       {45416, BLACK}})
            .u32(1200000)
            .u16(61851)
            .flag(false)
            .u16(114)
            .u16(100)
            .u16(134)
            .u16(198)
            .flag(false);
        rows.push_back({"Nebula", make<NebulaPresetTemplate>, 9, nebula.bytes()});
    }
    {
        // Colour 1 before colour 0; variant word, repeat count, fixed word 0, style, direction,
        // density, spare word, flag.
        Bytes oscillate;
        // The count and the variant word stand before the 32-bit zero; both are 1 here, so this
        // row cannot tell them apart.
        oscillate.colour(255, 0, 0).colour(255, 255, 0).flag(true).u32(4000).u16(1).u16(1).u32(0).u16(1).u8(0).u16(
            100).u16(0).flag(false);
        rows.push_back({"Oscillate", make<OscillatePresetTemplate>, 7, oscillate.bytes()});
        Bytes revolution;
        // The zero after the loop's spare word is the fade: by default the two colours change
        // without one.
        revolution.colours({presetColour(177, 255, 74), presetColour(175, 87, 255)}).flag(true).u32(10000).u16(0).u32(
            0).u8(0).shape(2, 0, 0, 0x10000, 1).u8(0);
        rows.push_back({"Revolution", make<RevolutionPresetTemplate>, 209, revolution.bytes()});
        // The strength word 30 follows the angle 90.
        Bytes way;
        // The fade of 100 is a fifth of the 500 that each of the two colours gets from a loop of
        // 1000.
        way.colours({BLACK, presetColour(255, 255, 0)}).flag(true).u32(1000).u16(0).u32(100).u8(0).shape(
            8, 90, 30, 0x10000, 1).u8(0);
        rows.push_back({"ShowTheWay", make<ShowTheWayPresetTemplate>, 209, way.bytes()});
        // Shape 7 carries only its strength, 0.5 as 16.16.
        Bytes vignette;
        // The shape is written by hand because no angle, word or final word follows its type.
        vignette.gradient({{0, presetColour(255, 255, 0)}, {65535, presetColour(255, 0, 0)}}).u16(194).u16(7).u32(32768);
        rows.push_back({"Vignette", make<VignettePresetTemplate>, 202, vignette.bytes()});
    }
    {
        // Cuts the range into three equal bands. Points at neighbouring positions, 21845 with
        // 21846 and 43690 with 43691, switch the colour at once where a wider gap would blend.
        Bytes lichtenstein;
        lichtenstein.gradient({{0, presetColour(255, 0, 0)},
                               {21845, presetColour(255, 0, 0)},
                               {21846, presetColour(0, 0, 255)},
                               {43690, presetColour(0, 0, 255)},
                               {43691, presetColour(255, 125, 0)},
                               {65535, presetColour(255, 125, 0)}});
        // The fade 7500 is half of a quarter of the loop: 60000 / 4 × 0.5.
        lichtenstein.flag(true).u32(60000).u32(7500).u8(4).u8(6).u8(3).u8(4).u8(1).u16(34625);
        rows.push_back({"Lichtenstein", make<LichtensteinPresetTemplate>, 214, lichtenstein.bytes()});
        // Colours 1, 2 and 0; the floats widen to doubles.
        Bytes outbreak;
        // The last factor has to be widened from 2.2f. That float is about 2.20000005 as a double,
        // so writing plain 2.2 would give different bytes.
        outbreak.colour(255, 0, 0).colour(255, 128, 0).colour(0, 0, 0).flag(true).u32(2000).u16(100).real(1.0).real(
            double(2.2f)).u32(4000).flag(false).u16(56750);
        rows.push_back({"Outbreak", make<OutbreakPresetTemplate>, 211, outbreak.bytes()});
    }
}

std::vector<DefaultRow> defaultRows()
{
    // The ending that the first three noise rows share: both scales are 2.0 and the flag is 1.
    const auto noiseTail = [](Bytes& b, uint32_t period, double factor, uint16_t word, uint16_t lastWord) {
        b.flag(true).u32(period).u16(0).real(2.0).real(2.0).real(factor).u16(word).u8(1).u16(lastWord);
    };
    // The ending of the four colour wave rows. The parameters stand in stream order, and several
    // neighbours have the same type, so swapped arguments would still compile.
    const auto waveTail = [](Bytes& b, uint32_t period, uint16_t rx, uint16_t ry, bool a, uint16_t wordB, uint32_t c,
                             uint32_t d, bool e, uint16_t f, uint16_t g) {
        b.flag(true).u32(period).u16(rx).u16(ry).flag(a).u16(wordB).u32(c).u32(d).flag(e).u16(f).u16(g);
    };

    std::vector<DefaultRow> rows;
    {
        Bytes b;
        // The halo's contour value 0x8000 is 0.5 in 16.16 form.
        b.colour(255, 255, 255).colour(0, 0, 255).flag(true).u32(5000).u16(0).shape(1, 0, 0, 0x8000, 1).u16(1).u16(
            100).u8(0).flag(false);
        rows.push_back({"Halo", make<HaloPresetTemplate>, 204, b.bytes()});
    }
    // Both templates store the same record, so one body writes their bytes from a list of
    // differences. The list has one element type, which is why the literals carry a suffix and
    // match across the tuples. The 250 is an eighth of the 2000 that each of the four colours gets
    // from 8000.
    for (const auto& [name, maker, loop, fade, mode] :
         {std::tuple{"ColourSequence", &make<ColourSequencePresetTemplate>, 8000u, 250u, 0u},
          std::tuple{"ColourSequenceChase", &make<ColourSequenceChasePresetTemplate>, 32000u, 0u, 1u}}) {
        Bytes b;
        b.colours(SEQUENCE_COLOURS).flag(true).u32(loop).u32(fade).u32(mode).u16(1).u16(1).flag(false).u8(0);
        rows.push_back({name, maker, 6, b.bytes()});
    }
    {
        // Writes the record that the four rows below share. In them the fade is a part of one
        // colour's time: 5000 / 4 × 0.5 = 625, 10000 / 3 = 3333 in whole numbers, 5000 / 4 = 1250,
        // and 0.
        const auto contour = [](const std::vector<RGBData>& colours, uint32_t loop, uint32_t fade, uint16_t shape,
                                uint16_t angle, uint32_t scale, uint16_t lastWord, uint8_t inward) {
            Bytes b;
            b.colours(colours).flag(true).u32(loop).u16(0).u32(fade).u8(0).shape(shape, angle, 0, scale, lastWord).u8(
                inward);
            return b.bytes();
        };
        rows.push_back({"AcidSymmetry", make<AcidSymmetryPresetTemplate>, 209,
                        contour({presetColour(255, 0, 174), presetColour(255, 120, 0), presetColour(18, 255, 0),
                                 presetColour(0, 255, 217)},
                                5000, 625, 6, 90, 0x10000, 2, 1)});
        rows.push_back({"DreamingCity", make<DreamingCityPresetTemplate>, 209,
                        contour({presetColour(93, 179, 255), presetColour(181, 255, 222), presetColour(228, 216, 255)},
                                10000, 3333, 3, 0, 0x10000, 1, 0)});
        rows.push_back({"ColourSequenceHalo", make<ColourSequenceHaloPresetTemplate>, 209,
                        contour(SEQUENCE_COLOURS, 5000, 1250, 1, 0, 0x8000, 1, 0)});
        rows.push_back({"ColourSequenceWipe", make<ColourSequenceWipePresetTemplate>, 209,
                        contour(SEQUENCE_COLOURS, 8000, 0, 0, 0, 0x4000, 1, 0)});
    }
    {
        // The middle point is at 32767, as 65535 / 2 is cut off.
        Bytes blur;
        blur.gradient({{0, presetColour(0, 255, 255)}, {32767, presetColour(0, 0, 255)}, {65535, presetColour(200, 200, 255)}})
            .shape(1, 0, 0, 0x10000, 0);
        rows.push_back({"ColourBlur", make<ColourBlurPresetTemplate>, 202, blur.bytes()});
        Bytes gradient;
        gradient.gradient({{0, presetColour(255, 0, 0)}, {65535, presetColour(255, 255, 0)}}).shape(0, 0, 0, 0x10000, 2);
        rows.push_back({"Gradient", make<GradientPresetTemplate>, 202, gradient.bytes()});
    }
    {
        Bytes b;
        // The loop is 20 samples of 2000 each. The seed follows the fade and must be the one that
        // defaultSampleColours generates from.
        b.colours(defaultSampleColours()).flag(true).u32(40000).u16(20).u32(0).u16(14375).u16(0).u16(1).u16(1).flag(false);
        rows.push_back({"ColourSample", make<ColourSamplePresetTemplate>, 2, b.bytes()});
    }
    {
        Bytes amorphous;
        amorphous.gradient({{0, presetColour(255, 0, 0)}, {65535, presetColour(0, 0, 255)}});
        noiseTail(amorphous, 55000, 10.0, 1, 1);
        rows.push_back({"Amorphous", make<AmorphousPresetTemplate>, 207, amorphous.bytes()});
        // The five points of this gradient are also what the seeded Cold Water check counts after
        // randomising.
        Bytes cold;
        cold.gradient({{0, presetColour(0, 17, 255)},
                       {16383, presetColour(37, 142, 255)},
                       {32767, presetColour(59, 203, 255)},
                       {45874, presetColour(40, 137, 255)},
                       {58981, presetColour(255, 255, 255)}});
        noiseTail(cold, 60000, 8.0, 2, 7463);
        rows.push_back({"ColdWater", make<ColdWaterPresetTemplate>, 207, cold.bytes()});
        // The six points are evenly spaced: 65535 / 5 is exactly 13107.
        Bytes storm;
        storm.gradient({{0, presetColour(166, 0, 255)},
                        {13107, presetColour(55, 0, 255)},
                        {26214, presetColour(255, 0, 0)},
                        {39321, presetColour(242, 255, 0)},
                        {52428, presetColour(0, 112, 255)},
                        {65535, presetColour(255, 0, 0)}});
        noiseTail(storm, 60000, 24.0, 1, 1015);
        rows.push_back({"ColourStorm", make<ColourStormPresetTemplate>, 207, storm.bytes()});
    }
    {
        Bytes aurora;
        aurora.colours({BLACK, presetColour(0, 193, 0), BLACK, presetColour(0, 81, 255), BLACK,
                        presetColour(117, 0, 77), BLACK});
        waveTail(aurora, 60000, 8, 2, false, 8, 65536, 32768, true, 4, 28313);
        rows.push_back({"Aurora", make<AuroraPresetTemplate>, 219, aurora.bytes()});
        // Entries 3 and 4 are the two that randomising recolours together; the words 10 and 1 in
        // the tail are the pair that it may swap.
        Bytes barcode;
        barcode.colours({BLACK, BLACK, BLACK, WHITE, WHITE});
        waveTail(barcode, 60000, 10, 1, true, 32, 65536, 65536, true, 16, 1);
        rows.push_back({"Barcode", make<BarcodePresetTemplate>, 219, barcode.bytes()});
        Bytes curtains;
        curtains.colours({presetColour(255, 0, 0), BLACK});
        waveTail(curtains, 60000, 16, 2, true, 4, 65536, 65536, true, 16, 1);
        rows.push_back({"CurtainsInTheBreeze", make<CurtainsInTheBreezePresetTemplate>, 219, curtains.bytes()});
        // The loop of 64000 lies within the 16000 to 120000 that the random draw can give.
        Bytes fluctuation;
        fluctuation.colours({presetColour(84, 255, 45), presetColour(54, 255, 185), presetColour(62, 106, 255)});
        waveTail(fluctuation, 64000, 1, 1, false, 32, 14641, 62175, false, 1, 15611);
        rows.push_back({"Fluctuation", make<FluctuationPresetTemplate>, 219, fluctuation.bytes()});
    }
    {
        // The period of 600000 is what marks the style of this default; randomising tells the
        // current style from it. Flicker below is marked by 30000 in the same way.
        Bytes brimstone;
        brimstone
            .gradient({{8912, presetColour(0, 0, 0)},
                       {26082, presetColour(60, 5, 0)},
                       {43449, presetColour(255, 0, 0)},
                       {61406, presetColour(255, 125, 0)}})
            .u32(600000)
            .u16(23527)
            .flag(false)
            .u16(33)
            .u16(128)
            .u16(106)
            .u16(51)
            .flag(false);
        rows.push_back({"Brimstone", make<BrimstonePresetTemplate>, 9, brimstone.bytes()});
        Bytes flicker;
        flicker
            .gradient({{9830, presetColour(255, 0, 0)},
                       {32768, presetColour(255, 191, 30)},
                       {55705, presetColour(255, 234, 0)}})
            .u32(30000)
            .u16(42911)
            .flag(true)
            .u16(33)
            .u16(128)
            .u16(106)
            .u16(51)
            .flag(false);
        rows.push_back({"Flicker", make<FlickerPresetTemplate>, 9, flicker.bytes()});
    }
    {
        Bytes b;
        // The three numbers after the colours are 16-bit words, not a flag and a 32-bit loop time
        // as in most other rows; the final 1.0 takes eight bytes.
        b.colour(0, 0, 0).colour(255, 235, 185).u16(3000).u16(200).u16(55068).u8(0).real(1.0);
        rows.push_back({"EscapeVelocity", make<EscapeVelocityPresetTemplate>, 203, b.bytes()});
    }
    {
        Bytes b;
        b.colour(255, 0, 0).flag(true).u32(1000).u16(0).u16(128).u16(128).u32(0).flag(false).u16(1).u16(1);
        rows.push_back({"SingleColour", make<SingleColourPresetTemplate>, 11, b.bytes()});
    }
    {
        Bytes chase;
        // Single Chase writes its own tail without a shape, so it cannot share the body of the two
        // contour templates below.
        chase.colour(255, 255, 255).colour(0, 0, 255).flag(true).u32(10000).u16(1).u16(1).u16(1).u8(0).u16(0).flag(
            false).u16(100).u16(100);
        rows.push_back({"SingleChase", make<SingleChasePresetTemplate>, 12, chase.bytes()});
        // The shape type needs the explicit uint16_t: a plain 1 would make it an int, which shape
        // takes only by conversion, and both tuples have to be of one type for the list.
        for (const auto& [name, maker, loop, shape, value] :
             {std::tuple{"SingleHalo", &make<SingleHaloPresetTemplate>, 5000u, uint16_t(1), 32768u},
              std::tuple{"SingleWipe", &make<SingleWipePresetTemplate>, 4000u, uint16_t(0), 65536u}}) {
            Bytes b;
            b.colour(255, 255, 255).colour(0, 0, 255).flag(true).u32(loop).u16(0).shape(shape, 0, 0, value, 1).u8(0).u16(
                1).flag(false).u16(200).u16(100);
            rows.push_back({name, maker, 218, b.bytes()});
        }
    }
    // The two rainbows differ in a single 32-bit field, 1 for the chase and 0 for the other.
    for (const auto& [name, maker, chaseField] :
         {std::tuple{"RainbowChase", &make<RainbowChasePresetTemplate>, 1u},
          std::tuple{"Rainbow", &make<RainbowPresetTemplate>, 0u}}) {
        Bytes b;
        b.colour(255, 0, 0).flag(true).u32(10000).u32(chaseField).flag(false).u16(1).u16(1).u8(0).u32(65536);
        rows.push_back({name, maker, 3, b.bytes()});
    }
    // The halo's value is one half and the wipe's one tenth, both as 16.16 numbers; the loop and
    // the colour are the same.
    for (const auto& [name, maker, shape, value] :
         {std::tuple{"RainbowHalo", &make<RainbowHaloPresetTemplate>, uint16_t(1), 32768u},
          std::tuple{"RainbowWipe", &make<RainbowWipePresetTemplate>, uint16_t(0), 6553u}}) {
        Bytes b;
        b.colour(255, 0, 0).flag(true).u32(10000).shape(shape, 0, 0, value, 1).u8(0);
        rows.push_back({name, maker, 201, b.bytes()});
    }
    // Comes last, so the first templates keep their places at the front of the list.
    appendSecondHalfRows(rows);
    return rows;
}

TEST(EffectPresetDefaults, EveryDefaultRecordStreamsTheBytesOfItsTable)
{
    TestLibrary library;
    for (const DefaultRow& row : defaultRows()) {
        SCOPED_TRACE(row.name);
        auto preset = row.make(library);
        ParameterValue value;
        // Shows that setDefaults replaces what a value held before. Strobe has kind 4 itself and
        // so starts from its own kind.
        value.setKind(4);   // another kind: its payload is dropped
        preset->setDefaults(value);
        // Ends the whole test on a mismatch, since bytes of another record would only add
        // confusing failures.
        ASSERT_EQ(value.kind(), row.kind);
        EXPECT_EQ(value.templateNumber, NO_TEMPLATE_ID) << "the test library has not numbered it";
        // The value's kind and template number, then the payload.
        const QByteArray expected = Bytes().u32(uint32_t(row.kind)).u16(NO_TEMPLATE_ID).bytes() + row.expected;
        const QByteArray written = korvel::test::binaryBytes([&](OutStream& out) { value.write(out); });
        EXPECT_EQ(written.toHex().toStdString(), expected.toHex().toStdString());

        // Starts from an empty value, so whatever the comparison finds has come from the stream.
        // This catches a reader and a writer that disagree even when the written bytes are right.
        ParameterValue read;
        ASSERT_TRUE(korvel::test::readBinary(written, currentStreamVersion, [&](InStream& in) { read.read(in); }));
        EXPECT_TRUE(read.equals(value)) << "the default reads back as it was written";
    }
}


// --- Every template: descriptions, clamps, icons, registration ------------------------------

// The templates of this group, made through the library's table.
std::vector<std::unique_ptr<AbstractPresetTemplate>> groupTemplates(const Library& library)
{
    std::vector<std::unique_ptr<AbstractPresetTemplate>> templates;
    // Builds the full table of rows again and keeps the templates alone. The caller owns them and
    // has to keep the library alive as long as they are in use.
    for (const DefaultRow& row : defaultRows())
        templates.push_back(row.make(library));
    return templates;
}

// The range a description gives, as numbers; none for colours and options.
struct Range
{
    // Both ends are part of the range.
    double minimum;
    double maximum;
};
std::optional<Range> rangeOf(const PropertyDescription& description)
{
    // The explicit return type is needed because the branches return either a Range or nullopt.
    // The choice is made with if constexpr so that d.minimum is compiled only for descriptions
    // that have one; intensity and colour temperature use the fixed span from 0 to 255.
    return std::visit(
        [](const auto& d) -> std::optional<Range> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, UnsignedIntegerProperty>)
                return Range{double(d.minimum), double(d.maximum)};
            else if constexpr (std::is_same_v<D, TimeProperty>)
                return Range{double(d.minimum), double(d.maximum)};
            else if constexpr (std::is_same_v<D, PercentProperty> || std::is_same_v<D, FloatingPointProperty>)
                return Range{d.minimum, d.maximum};
            else if constexpr (std::is_same_v<D, IntensityProperty> || std::is_same_v<D, ColourTemperatureProperty>)
                return Range{0.0, 255.0};
            else
                return std::nullopt;
        },
        description);
}

TEST(EffectPresetTemplates, EverySetValueKeepsToTheRangeOfItsDescription)
{
    TestLibrary library;
    for (auto& preset : groupTemplates(library)) {
        SCOPED_TRACE(preset->id().toString().toStdString());
        for (const PropertyDescription& description : preset->properties()) {
            // Colours and option lists have no numeric range and are passed over, so this test
            // says nothing about them.
            const std::optional<Range> range = rangeOf(description);
            if (!range)
                continue;
            const PropertyKey key = keyOf(description);
            // Tries values far above, just above and below the range, and zero. For a range of 1
            // to 16 these are 1160, 17, 0.5 and 0, and the 0.5 becomes 0 in the unsigned variant.
            for (const double input : {range->maximum * 10 + 1000, range->maximum + 1, range->minimum / 2, 0.0}) {
                // Begins with fresh defaults, so that one input cannot hide what the next one
                // does.
                ParameterValue value = defaultsOf(*preset);
                // Percentages and floating-point numbers keep their fraction. The others go in as
                // unsigned integers, which is possible because none of the inputs is negative.
                const QVariant variant = std::holds_alternative<PercentProperty>(description)
                        || std::holds_alternative<FloatingPointProperty>(description)
                    ? QVariant(input)
                    : QVariant(uint32_t(input));
                preset->setValue(value, key, variant);
                // A 16.16 fraction holds the range's ends to within 1/65536.
                const double read = preset->value(value, key).toDouble();
                // The allowance is just above 1/65536, about 0.0000153. Without it a minimum of
                // 0.1 would fail, as its stored form 6553 / 65536 is slightly smaller.
                EXPECT_GE(read, range->minimum - 2e-5) << key.type << " <- " << input;
                EXPECT_LE(read, range->maximum + 2e-5) << key.type << " <- " << input;
            }
        }
    }
}

TEST(EffectPresetTemplates, EveryDescribedPropertyAnswersOnTheDefaultsAndUnknownKeysChangeNothing)
{
    TestLibrary library;
    for (auto& preset : groupTemplates(library)) {
        SCOPED_TRACE(preset->id().toString().toStdString());
        ParameterValue value = defaultsOf(*preset);
        // Kept for the comparison at the end, which covers both the reads and the attempts to
        // write unknown keys.
        const ParameterValue before = value;
        // Set as soon as one property is of type Colour, whatever its index; it decides whether a
        // colour count is expected further down.
        bool colourList = false;
        for (const PropertyDescription& description : preset->properties()) {
            const PropertyKey key = keyOf(description);
            colourList = colourList || key.type == Colour;
            // Brimstone and Flicker recognise their style by the period; the defaults are one.
            EXPECT_TRUE(preset->value(value, key).isValid()) << key.type;
        }
        // Colour Sample's count is its sample count; Neo and Radioactive Decay show one colour
        // and answer no count.
        const bool countless = preset->id() == ColourSamplePresetTemplate::staticId()
            || preset->id() == NeoPresetTemplate::staticId()
            || preset->id() == RadioactiveDecayPresetTemplate::staticId();
        if (colourList && !countless) {
            EXPECT_GE(preset->value(value, {ColourCount, 0}).toInt(), 1) << "the colour editor reads the count";
        }
        // The first two keys are real ones that few templates describe, and 99 is meant as a
        // number that none of them uses.
        for (const PropertyKey key : {PropertyKey{Width, 0}, PropertyKey{Height, 0}, PropertyKey{99, 0}}) {
            const auto& described = preset->properties();
            // Skips a key that the template does describe, as Lichtenstein does with Width and
            // Height, because an answer is then right.
            if (std::any_of(described.begin(), described.end(),
                            [&](const PropertyDescription& d) { return keyOf(d) == key; }))
                continue;
            EXPECT_FALSE(preset->value(value, key).isValid());
            // Writes to a key that was just shown to have no value. The write has to be ignored
            // without touching the record.
            preset->setValue(value, key, 5);
        }
        EXPECT_TRUE(value.equals(before));
        const QIcon icon = preset->icon(value, QSize(64, 64));
        // Stops before a pixmap is asked of an empty icon.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
    }
}

TEST(EffectPresetTemplates, SecondHalfDescriptionsListTheirPropertiesInEditorOrder)
{
    // The expected types in the order the template lists them. The comparison is between whole
    // vectors, so an extra, missing or moved property fails.
    struct Row
    {
        std::function<std::unique_ptr<AbstractPresetTemplate>(const Library&)> make;
        std::vector<uint16_t> types;
    };
    const std::vector<Row> rows{
        {make<StrobePresetTemplate>, {Colour, LoopTime, Density}},
        {make<ShimmerPresetTemplate>, {Colour, Speed, Density}},
        {make<RadarPresetTemplate>, {Colour, LoopTime, Density, RotationDirection}},
        {make<RadioactiveDecayPresetTemplate>, {Colour, Density}},
        {make<StripesPresetTemplate>, {Colour, LoopTime, Count, Angle, Style}},
        {make<WipePresetTemplate>, {Colour, LoopTime, Density, Angle}},
        {make<YinYangPresetTemplate>, {Colour, LoopTime, RotationDirection}},
        {make<RaindropsPresetTemplate>, {Colour, Density}},
        {make<SteamCloudPresetTemplate>, {Colour, Density}},
        {make<SunshotPresetTemplate>, {Colour, LoopTime, Count}},
        {make<MagmaFlowPresetTemplate>, {Strength}},
        {make<NeoPresetTemplate>, {Colour, Speed}},
        {make<PlasmaWebPresetTemplate>, {Colour, Speed}},
        {make<NebulaPresetTemplate>, {Colour, Style}},
        {make<OscillatePresetTemplate>, {Colour, LoopTime, Style}},
        {make<RevolutionPresetTemplate>, {Colour, LoopTime, FadeFraction, RepeatCount, RotationDirection}},
        {make<ShowTheWayPresetTemplate>, {Colour, FadeFraction, Direction, Strength}},
        {make<VignettePresetTemplate>, {Colour, Strength}},
        {make<LichtensteinPresetTemplate>, {Colour, LoopTime, FadeFraction, Width, Height}},
        {make<OutbreakPresetTemplate>, {Colour, LoopTime, Density}},
    };
    TestLibrary library;
    for (const Row& row : rows) {
        const auto preset = row.make(library);
        SCOPED_TRACE(preset->id().toString().toStdString());
        std::vector<uint16_t> types;
        // Collects the types alone; the index within a type and the limits do not enter this
        // comparison.
        for (const PropertyDescription& description : preset->properties())
            types.push_back(keyOf(description).type);
        EXPECT_EQ(types, row.types);
    }

    // The ranges the edits keep to, where they differ from template to template.
    TestLibrary numbers;
    // Returns the description by value, because the templates passed in below are temporaries that
    // end with the statement. at and std::get both throw when the property is missing or of
    // another sort, which fails the test.
    const auto percentOf = [](const AbstractPresetTemplate& preset, std::size_t i) {
        return std::get<PercentProperty>(preset.properties().at(i));
    };
    // Edits may go down to 200, while the random draw starts at 1000.
    EXPECT_EQ(std::get<TimeProperty>(StrobePresetTemplate::staticProperties()[1]).minimum, 200);
    // The lower limits agree with the random draws: 2 twentieths for Radioactive Decay and
    // Vignette are 0.1, and the smallest density of 50 in 1000 for Outbreak is 0.05.
    EXPECT_DOUBLE_EQ(percentOf(RadioactiveDecayPresetTemplate(numbers), 1).minimum, 0.1);
    EXPECT_DOUBLE_EQ(percentOf(OutbreakPresetTemplate(numbers), 2).minimum, 0.05);
    EXPECT_DOUBLE_EQ(percentOf(VignettePresetTemplate(numbers), 1).minimum, 0.1);
    // The same upper limit bounds the ray count in the seeded Sunshot check.
    EXPECT_EQ(std::get<UnsignedIntegerProperty>(SunshotPresetTemplate::staticProperties()[2]).maximum, 16u);
    const auto& ways = std::get<DiscreteProperty>(ShowTheWayPresetTemplate::staticProperties()[2]).options;
    // Has to hold before ways[3] is read. The options run from 180 to Right, and a change of their
    // order would show here.
    ASSERT_EQ(ways.size(), 4u);
    EXPECT_EQ(ways[0].value, 180);
    EXPECT_STREQ(ways[3].text, "Right");
    // The two flag checks belong together: Raindrops offers a plain colour, Nebula one with a
    // temperature.
    EXPECT_EQ(std::get<ColourProperty>(RaindropsPresetTemplate::staticProperties()[0]).flags, 0);
    EXPECT_EQ(std::get<ColourProperty>(NebulaPresetTemplate::staticProperties()[0]).flags,
              ColourProperty::WITH_TEMPERATURE);
}

TEST(EffectPresetTemplates, TheLibraryTableMakesEveryTemplateOfTheGroup)
{
    std::map<QUuid, const BuiltInPresetTemplate*> table;
    // Stores pointers to the rows, so the rows have to last as long as the map. Keying by QUuid
    // makes the lookup independent of how the id text is written; of two rows with the same id the
    // later would win.
    for (const BuiltInPresetTemplate& row : builtInPresetTemplates())
        table[QUuid(QString::fromLatin1(row.id))] = &row;
    TestLibrary library;
    for (auto& preset : groupTemplates(library)) {
        const auto found = table.find(preset->id());
        // The row is dereferenced next, so a template that is absent from the table ends the test
        // here.
        ASSERT_NE(found, table.end()) << preset->id().toString().toStdString();
        const BuiltInPresetTemplate& row = *found->second;
        auto factory = makeBuiltInFactory(row);
        // The kind is stated in the table as well as by the template's defaults; the defaults test
        // checks the other side.
        EXPECT_EQ(factory->kind(), row.kind) << row.className;
        EXPECT_FALSE(factory->categories().isEmpty()) << row.className;
        EXPECT_EQ(factory->name(), QString::fromLatin1(row.name));
        auto made = factory->create(library);
        ASSERT_NE(made, nullptr) << row.className;
        EXPECT_EQ(made->id(), preset->id());
        // Compares addresses, not contents: two instances of a template must hand out the same
        // list and not copies of it.
        EXPECT_EQ(&made->properties(), &preset->properties()) << "one shared description list";
    }
    // Picks the row by its place in the table, so inserting a row before it moves this check to
    // another template.
    EXPECT_EQ(makeBuiltInFactory(builtInPresetTemplates()[21])->categories(),
              QStringList({QStringLiteral("Abstract"), QStringLiteral("Basic"), QStringLiteral("Halo"),
                           QStringLiteral("Tunable White")}));
}

TEST(PresetValueConverters, ConvertBothWaysWithoutTypeNames)
{
    // Has to run before the conversions below, which rely on the registered converters.
    registerPresetValueConverters();
    // Three integer types go in and three come out, because a QVariant looks up a converter by the
    // exact type it holds.
    EXPECT_EQ(QVariant(qlonglong(2500)).value<std::chrono::milliseconds>(), std::chrono::milliseconds(2500));
    EXPECT_EQ(QVariant(1500u).value<std::chrono::milliseconds>(), std::chrono::milliseconds(1500));
    EXPECT_EQ(QVariant::fromValue(std::chrono::milliseconds(700)).value<qlonglong>(), 700);
    EXPECT_EQ(QVariant::fromValue(std::chrono::milliseconds(700)).toInt(), 700);
    EXPECT_EQ(QVariant::fromValue(std::chrono::milliseconds(700)).toUInt(), 700u);
    EXPECT_EQ(QVariant(700).value<std::chrono::milliseconds>(), std::chrono::milliseconds(700));
    // Text must not convert to a time. canConvert asks whether a conversion between the types
    // exists at all, not whether this text could be read.
    EXPECT_FALSE(QVariant(QStringLiteral("soon")).canConvert<std::chrono::milliseconds>());

    // Orientations travel as Qt's own numbers, 1 for horizontal and 2 for vertical.
    EXPECT_EQ(QVariant(2u).value<Qt::Orientation>(), Qt::Vertical);
    EXPECT_EQ(QVariant::fromValue(Qt::Horizontal).value<int>(), 1);

    const RGBData amber = presetColour(255, 128, 0);
    EXPECT_EQ(QVariant(QColor(255, 128, 0)).value<RGBData>(), amber);
    EXPECT_EQ(QVariant::fromValue(amber).value<QColor>(), QColor(255, 128, 0));
    // convert reports the failure by its result. Calling value instead would give a default
    // colour, which could not be told from a converted one.
    EXPECT_FALSE(QVariant(QColor()).convert(QMetaType::fromType<RGBData>())) << "an invalid QColor holds no colour";

    const std::vector<RGBData> list{amber, WHITE};
    const QVariantList asList = QVariant::fromValue(list).value<QVariantList>();
    // The second element is read next, so the size has to be right first.
    ASSERT_EQ(asList.size(), 2);
    EXPECT_EQ(asList[1].value<RGBData>(), WHITE);
    // Completes the round trip: a list of variants has to turn back into the same colours in the
    // same order.
    EXPECT_EQ(QVariant(asList).value<std::vector<RGBData>>(), list);
    EXPECT_EQ(colourFromVariant(QVariant(QColor(255, 128, 0))), amber);
    // A number is not a colour, so the helper answers with the marker for an unset colour instead
    // of failing.
    EXPECT_EQ(colourFromVariant(QVariant(3.5)), UNSET_COLOUR);
}

} // namespace effect_preset_templates_test
