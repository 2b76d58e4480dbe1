/*
 * Renders a table of effect settings and compares a fingerprint of the output with a stored one. A
 * builder fills a ParameterValue, fragmentOf wraps it for the renderer, and listDigest or
 * matrixDigest prepares the renderer and feeds it one element after another into a
 * LookAccumulator, which digestOf turns into hex text. The builders' constants and the ids, fades
 * and delays of the loops all go into the stored digests, so changing one of them can invalidate
 * many rows at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QtCore/QCryptographicHash>

#include "framebuilding/element_target_set.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/look_accumulator.h"
#include "output/fixture_model_element.h"
#include "output/param_range.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/look.h"
#include "programming/presets/colour_gradient_preset.h"
#include "programming/presets/colour_sequence_2d_preset.h"
#include "programming/presets/flicker_preset.h"
#include "programming/presets/pomaric_preset.h"
#include "programming/presets/rainbow_preset.h"
#include "programming/timeline_fragment.h"

// The MD5 of every look element (and every registered sequence) the effect renderers give
// for runs of elements and matrices over fixture types of each colour capability. The
// digests were taken from renderers known to be right: a faster rewrite must leave every
// element as it was.
namespace effect_renderer_digests {

constexpr RGBData RED(255, 0, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData AMBER(255, 191, 30, 255, 128, RGBData::COMPLETE);
constexpr RGBData LEMON(255, 234, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData DIM_BLUE(20, 40, 200, 255, 60, RGBData::COMPLETE);

// Mixing colour through cyan, magenta and yellow, with or without a colour temperature
// and an inverted cyan; or intensity alone.
enum class EntryKind { Mixing, MixingWarmInverted, IntensityOnly };

// Builds an entry with functions 0 up to the last one of the kind: 0 alone, 0 to 3, or 0 to 4.
// Each function gets limits of its own, for instance 20 to 244 for function 2 and 40 to 238 for
// function 4, so a renderer that mixes up two functions has a chance to show it in the digest.
FixtureModelElement entryOf(EntryKind kind)
{
    FixtureModelElement entry;
    entry.flags = kind == EntryKind::IntensityOnly ? 0 : FixtureModelElement::CmyMixing;
    const uint32_t last = kind == EntryKind::MixingWarmInverted ? 4 : kind == EntryKind::Mixing ? 3 : 0;
    for (uint32_t function = 0; function <= last; ++function) {
        uint16_t flags = ParamRange::Proportional;
        // Inversion is added to Proportional, not put in its place, and touches function 1 alone,
        // so inverted and plain channels occur side by side in one entry.
        if (function == 1 && kind == EntryKind::MixingWarmInverted)
            flags |= ParamRange::Inverted;
        entry.parameters[function].ranges.push_back(ParamRange(function * 10, 250 - function * 3, QString(), flags));
    }
    return entry;
}

// The points lie at about 15, 50 and 85 percent of a scale ending at 65535. None sits at an end,
// so positions before the first point and after the last are exercised as well as those between
// points.
ColourGradient threeColours()
{
    ColourGradient gradient;
    gradient.pointIndex(9830, RED);
    gradient.pointIndex(0x8000, AMBER);
    gradient.pointIndex(55705, DIM_BLUE);
    return gradient;
}

// Puts the value into a timeline record, the form both prepare calls take. The two digest helpers
// leave firstValue at 5.
TimelineFragment fragmentOf(const ParameterValue& value, int32_t firstValue = 5)
{
    TimelineEl record;
    record.value = value;
    record.firstValue = firstValue;
    return TimelineFragment(record, -1, 0, 60000, 0, 500);
}

// Hashes the words of the look's elements first, then each sequence as its key followed by its
// values. The order of elements, sequences and keys therefore counts as much as their content. The
// bytes are taken as they lie in memory, so the digests also depend on byte order and on the size
// of these types.
std::string digestOf(const LookAccumulator& accumulator)
{
    Look look;
    accumulator.toLook(look, 0);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const Lkel& element : look.elements)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(element.words), sizeof element.words));
    // Sequences are read from the accumulator, not from the look, so that a change in what a
    // renderer registers shows even when the element words stay equal.
    for (const LookSequence& sequence : accumulator.sequences())
        for (const auto& [key, list] : sequence.values) {
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&key), sizeof key));
            for (const uint32_t v : list)
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
        }
    return hash.result().toHex().toStdString();
}

// count elements in order, each with its own slot, fade and delay.
template <class Renderer>
std::string listDigest(const ParameterValue& value, EntryKind kind, uint32_t count)
{
    const FixtureModelElement entry = entryOf(kind);
    const EntryChannels channels = EntryChannels::of(entry);
    const TimelineFragment fragment = fragmentOf(value);
    // List renderers are prepared with a target set, here built from a default record; the matrix
    // renderers take a size in its place.
    const ElementTargetSet set{TimelineEl()};
    LookAccumulator accumulator;
    Renderer renderer;
    // "refused" can't equal an MD5, so a renderer that declines its settings fails the case and
    // the message shows why.
    if (!renderer.prepare(fragment, set, accumulator))
        return "refused";
    // The three varying arguments repeat after 3, 4 and 5 elements, so a combination returns only
    // after 60. The longest run in the table has 37, which gives each element of a run its own
    // combination. Element 7, for example, has id 10 and gets 101, 21 and 2.
    for (uint32_t i = 0; i < count; ++i)
        renderer.renderElement(i, count, 3 + i, channels, int32_t(100 + i % 3), 60000, int32_t(i % 4) * 7,
                               int32_t(i % 5), accumulator);
    return digestOf(accumulator);
}

// The counterpart of listDigest for renderers that work on a grid, where an element is addressed
// by column and row.
template <class Renderer>
std::string matrixDigest(const ParameterValue& value, EntryKind kind, int32_t columns, int32_t rows)
{
    const FixtureModelElement entry = entryOf(kind);
    const EntryChannels channels = EntryChannels::of(entry);
    const TimelineFragment fragment = fragmentOf(value);
    LookAccumulator accumulator;
    Renderer renderer;
    if (!renderer.prepare(fragment, QSize(columns, rows), accumulator))
        return "refused";
    // The id runs on across rows and doesn't restart: with 7 columns, the element at x 2, y 1 has
    // id 10. The argument derived from it cycles through 5, 10 and 0, so it shifts from row to row
    // unless the number of columns is a multiple of 3.
    uint32_t id = 1;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x, ++id)
            renderer.renderElement(x, y, id, channels, 100, 60000, int32_t(id % 3) * 5, 0, accumulator);
    return digestOf(accumulator);
}

ParameterValue flicker(int32_t period, uint16_t seed, uint8_t shared, bool upperHalf)
{
    ParameterValue value;
    // The kind has to be set before the record is fetched, and the record type has to belong to
    // that kind, because the result is dereferenced without a check. The other builders follow the
    // same order.
    value.setKind(9);
    auto& p = *value.record<FlickerParameters>();
    p.gradient = threeColours();
    p.period = period;
    p.firstU16 = seed;
    p.flag = shared;
    // Four different values in no sorted order, so that swapping two of them in a renderer can be
    // noticed.
    p.fourU16 = {10, 200, 35, 90};
    p.legacyFlag = upperHalf;
    return value;
}

// Builds the settings for a run of elements; rainbow2d is the matrix form. The parameter
// anticlockwise isn't a bool: it lands in threeValued, and the table passes 0, 1 and 2.
ParameterValue rainbow(uint32_t spread, int32_t scale, uint8_t direction, uint8_t anticlockwise, bool fixed)
{
    ParameterValue value;
    value.setKind(3);
    auto& p = *value.record<RainbowParameters>();
    p.colour = AMBER;
    p.timeFlag = fixed;
    // timeFlag and cycleValue belong together: 10000 goes with the flag set and 3 with it clear.
    // Changing only one of the two would test a different combination.
    p.cycleValue = fixed ? 10000 : 3;
    p.u32 = spread;
    p.i32 = scale;
    p.direction = direction;
    p.threeValued = anticlockwise;
    return value;
}

// Only the gradient is set and the rest of the record keeps its defaults. A gradient without
// points is valid input here: the table expects a real digest for it, so prepare has to accept it.
ParameterValue gradient(const ColourGradient& g)
{
    ParameterValue value;
    value.setKind(1);
    value.record<GradientParameters>()->gradient = g;
    return value;
}

// Sets three contour fields and leaves the others, such as angle and strength, at their defaults.
// Use gradient2dAlong where the whole contour matters.
ParameterValue gradient2d(uint16_t type, uint32_t u32, uint16_t u16)
{
    ParameterValue value;
    value.setKind(202);
    auto& p = *value.record<GradientContourParameters>();
    p.gradient = threeColours();
    p.contour.type = type;
    p.contour.u32 = u32;
    p.contour.u16 = u16;
    return value;
}

// Unlike threeColours, this gradient has points at both ends of the scale, 0 and 65535. Fields not
// passed as arguments are fixed here, and pomaricSplit later overrides some of them.
ParameterValue pomaric(uint8_t steps, uint8_t width, uint8_t height, uint16_t seed)
{
    ParameterValue value;
    value.setKind(214);
    auto& p = *value.record<DotPatternParameters>();
    p.gradient.pointIndex(0, RED);
    p.gradient.pointIndex(32768, DIM_BLUE);
    p.gradient.pointIndex(65535, AMBER);
    p.timeFlag = true;
    p.cycleValue = 60000;
    p.i32 = 7500;
    p.firstByte = steps;
    p.secondByte = 6;
    p.width = width;
    p.height = height;
    p.fifthByte = 1;
    p.lastU16 = seed;
    return value;
}

// Uses four colours and a contour whose u32 and u16 are fixed at 0x8000 and 1, so callers vary
// only the contour type. The direction goes to lastFlag, and fade to i32.
ParameterValue sequence2d(uint8_t mode, uint16_t type, uint8_t direction, int32_t fade)
{
    ParameterValue value;
    value.setKind(209);
    auto& p = *value.record<ColourSequenceContourParameters>();
    p.colours = {RED, LEMON, DIM_BLUE, AMBER};
    p.timeFlag = true;
    p.cycleValue = 5000;
    p.i32 = fade;
    p.mode = mode;
    p.contour.type = type;
    p.contour.u32 = 0x8000;
    p.contour.u16 = 1;
    p.lastFlag = direction;
    return value;
}

// Fills the fields shared by the contour types that use an angle, a twist or a repeat; strength
// and fourU16 keep their defaults and have builders of their own below. Twist is signed, and the
// table passes values down to -200. The case names call mode 0 clamped, 1 repeated and 2 mirrored.
ContourParameters contour(uint16_t type, uint16_t angle, int16_t twist, uint32_t repeat, uint16_t mode)
{
    ContourParameters c;
    c.type = type;
    c.angle = angle;
    c.i16 = twist;
    c.u32 = repeat;
    c.u16 = mode;
    return c;
}

// Type 7 is tested through its strength alone; the cases use 0x6000, 0x9000 and 0x20000, so values
// both below and above 0x10000 are covered.
ContourParameters vignette(uint32_t strength)
{
    ContourParameters c;
    c.type = 7;
    c.strength = strength;
    return c;
}

// The seed is the last of the four values, and the first three are fixed, so two calls differ in
// that one place only.
ContourParameters uniform(uint16_t seed)
{
    ContourParameters c;
    c.type = 5;
    c.fourU16 = {3, 9, 4, seed};
    return c;
}

// Takes over the contour as a whole, so fields that the contour builder left alone arrive with
// their defaults.
ParameterValue gradient2dAlong(const ContourParameters& c)
{
    ParameterValue value;
    value.setKind(202);
    auto& p = *value.record<GradientContourParameters>();
    p.gradient = threeColours();
    p.contour = c;
    return value;
}

// As in rainbow, the flag and the cycle value change together, here 7000 with the flag and 4
// without it.
ParameterValue rainbow2d(const ContourParameters& c, uint8_t direction, bool fixed)
{
    ParameterValue value;
    value.setKind(201);
    auto& p = *value.record<RainbowContourParameters>();
    p.colour = AMBER;
    p.timeFlag = fixed;
    p.cycleValue = fixed ? 7000 : 4;
    p.contour = c;
    p.direction = direction;
    return value;
}

ParameterValue sequence2dAlong(const ContourParameters& c, uint8_t direction)
{
    // The type 0 passed here doesn't matter, as the next line replaces the whole contour,
    // including the u32 and u16 that sequence2d sets. Mode 0, the fade of 900 and the four colours
    // remain.
    ParameterValue value = sequence2d(0, 0, direction, 900);
    value.record<ColourSequenceContourParameters>()->contour = c;
    return value;
}

// Starts from pomaric with 5 steps and then overrides four fields, so the gradient, i32, the cell
// size and the seed stay as pomaric set them. The kind is already right and isn't set again, and
// record gives access to the values filled in before.
ParameterValue pomaricSplit(uint8_t width, uint8_t height, uint8_t depth, bool fixed, uint16_t seed)
{
    ParameterValue value = pomaric(5, width, height, seed);
    auto& p = *value.record<DotPatternParameters>();
    p.fifthByte = depth;
    p.timeFlag = fixed;
    p.cycleValue = fixed ? 3330 : 7;
    p.secondByte = 11;
    return value;
}

// The digest is a function and not a finished string, so building the table renders nothing; each
// case runs only when the loop reaches it.
struct DigestCase
{
    std::string name;
    std::function<std::string()> digest;
    std::string md5;
};

// Covers each renderer with several entry kinds and shapes, from a single element up to a matrix
// of 255 by 140. A mismatch tells that some byte of the output or its order changed, but not which
// one; comparing the cases that fail with those that pass narrows it down. A new row needs a name
// of its own, since the name is what identifies it in the output.
TEST(EffectRendererDigests, LookElementsKeepTheirWords)
{
    using K = EntryKind;
    // clang-format off
    const std::vector<DigestCase> cases = {
        {"flicker", [] { return listDigest<FlickerPreset>(flicker(300000, 23527, 0, false), K::Mixing, 37); }, "ce33d7903270cbca4a41d05a5bd079a5"},
        {"flicker shared seed warm", [] { return listDigest<FlickerPreset>(flicker(4000, 7, 1, true), K::MixingWarmInverted, 21); }, "bad2f580b543b7b3673e358bb7bddce1"},
        {"flicker intensity only", [] { return listDigest<FlickerPreset>(flicker(1000, 0, 0, false), K::IntensityOnly, 9); }, "445ce0f86d805085435d9cdaefc2ff7f"},
        {"rainbow spread", [] { return listDigest<RainbowPreset>(rainbow(1, 0x10000, 0, 0, true), K::Mixing, 37); }, "c52d98107b89006690145fc7d03658c8"},
        {"rainbow stepped anticlockwise", [] { return listDigest<RainbowPreset>(rainbow(2, 0x24000, 1, 1, true), K::MixingWarmInverted, 29); }, "8eb397d8e1d343e46a5c55e3baf14b3a"},
        {"rainbow per element", [] { return listDigest<RainbowPreset>(rainbow(0, 0x8000, 1, 2, false), K::Mixing, 13); }, "5e07666a9dc37f1dddd577a5523f5588"},
        {"rainbow intensity only", [] { return listDigest<RainbowPreset>(rainbow(1, 0x10000, 0, 0, true), K::IntensityOnly, 5); }, "118ef07fdf3cd2e00146813b5574aa7f"},
        {"gradient", [] { return listDigest<ColourGradientPreset>(gradient(threeColours()), K::Mixing, 37); }, "ed970982e662f921ca2065c7dac5db00"},
        {"gradient warm", [] { return listDigest<ColourGradientPreset>(gradient(threeColours()), K::MixingWarmInverted, 1); }, "c2fae2ef4032f7e721383271ee790102"},
        {"empty gradient", [] { return listDigest<ColourGradientPreset>(gradient(ColourGradient()), K::Mixing, 6); }, "da3e805812fb292fed387b1cc0b5fa7a"},
        {"gradient 2d linear", [] { return matrixDigest<Gradient2dPreset>(gradient2d(1, 0, 0), K::Mixing, 7, 5); }, "4a478bbfa8a87aa538e1711b51264289"},
        {"gradient 2d radial warm", [] { return matrixDigest<Gradient2dPreset>(gradient2d(4, 0x8000, 2), K::MixingWarmInverted, 9, 6); }, "741b5793105e73b33712f6341691afe8"},
        {"gradient 2d angled", [] { return matrixDigest<Gradient2dPreset>(gradient2d(2, 0x4000, 1), K::Mixing, 50, 40); }, "c326a8b3a1aa9840eec8af5169cd70d0"},
        {"pomaric", [] { return matrixDigest<PomaricPreset>(pomaric(4, 3, 4, 34625), K::Mixing, 50, 40); }, "ebb5a1a3433b67f0b7776f62bd39d5b9"},
        {"pomaric odd", [] { return matrixDigest<PomaricPreset>(pomaric(3, 2, 5, 11), K::MixingWarmInverted, 7, 9); }, "30b4de608958a3e05fe2af6e035e9f0c"},
        {"colour sequence 2d", [] { return matrixDigest<ColourSequence2dPreset>(sequence2d(0, 1, 0, 1250), K::Mixing, 50, 40); }, "1799aa886f0ee4fbd376d12de32b4580"},
        {"colour sequence 2d backwards", [] { return matrixDigest<ColourSequence2dPreset>(sequence2d(2, 4, 1, 3000), K::MixingWarmInverted, 7, 5); }, "39a7ed445ac3b4f053f7867efa15ffa1"},
        {"gradient 2d linear angled repeated", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(0, 30, 0, 0x20000, 1)), K::Mixing, 11, 7); }, "e3bf9b6fc247a5f5eb918a81533888b7"},
        {"gradient 2d linear clamped", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(0, 290, 0, 0, 0)), K::Mixing, 8, 13); }, "7267e426fc9414d390282728df9b1865"},
        {"gradient 2d radial mirrored", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(1, 0, 0, 0x18000, 2)), K::Mixing, 12, 9); }, "bf3fd423fbff2981a0f68fb2644ec2a4"},
        {"gradient 2d radial repeated", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(1, 0, 0, 0x10000, 1)), K::MixingWarmInverted, 31, 17); }, "157a4207ab9720e6058ccb69b9e8d71d"},
        {"gradient 2d radial wide", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(1, 0, 0, 0, 0)), K::Mixing, 64, 3); }, "5a89272b5dd98c5f7f31aa7962979012"},
        {"gradient 2d angular twisted", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(2, 45, -200, 0, 0)), K::Mixing, 10, 10); }, "bcdeb16eb96951f456c2a1d4ef7fa155"},
        {"gradient 2d angular twisted mirrored", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(2, 300, 700, 0x30000, 2)), K::Mixing, 13, 6); }, "c6f5ef41c04598985234dc12b7afbe8a"},
        {"gradient 2d box", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(3, 0, 0, 0, 0)), K::Mixing, 11, 6); }, "9fc32ebdac5ab4fd65329607eb5425f2"},
        {"gradient 2d box repeated", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(3, 0, 0, 0x20000, 1)), K::Mixing, 6, 11); }, "12db000b44efaac9c39f136c3cc610ba"},
        {"gradient 2d uniform", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(uniform(77)), K::Mixing, 5, 4); }, "79c8695acf4d7de892212370cf1ef36b"},
        {"gradient 2d mirrored linear", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(6, 120, 0, 0x28000, 2)), K::Mixing, 9, 14); }, "fc4b1499b09d9055c522d1215bef6ffe"},
        {"gradient 2d vignette", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(vignette(0x6000)), K::Mixing, 9, 7); }, "d1b6dcafd08092b059c8c1df862ade5c"},
        {"gradient 2d vignette strong", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(vignette(0x20000)), K::Mixing, 4, 8); }, "d4a087cb499def63ad037f2c8e23c11e"},
        {"gradient 2d ray", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(8, 60, 20, 0, 0)), K::Mixing, 12, 8); }, "7cc3104dfb76d4176e5d634f2b30931f"},
        {"gradient 2d ray repeated", [] { return matrixDigest<Gradient2dPreset>(gradient2dAlong(contour(8, 200, -35, 0x10000, 1)), K::Mixing, 7, 10); }, "6ffffb5edf16ed52d8bfc7dc74982a08"},
        {"rainbow 2d radial", [] { return matrixDigest<Rainbow2dPreset>(rainbow2d(contour(1, 0, 0, 0x8000, 1), 1, true), K::Mixing, 50, 40); }, "9874cd349e30d0b5005124a01e73a35d"},
        {"rainbow 2d linear warm", [] { return matrixDigest<Rainbow2dPreset>(rainbow2d(contour(0, 75, 0, 0, 0), 0, false), K::MixingWarmInverted, 9, 5); }, "d0f56950a1101c4e4abccfc75f8889ae"},
        {"rainbow 2d intensity only", [] { return matrixDigest<Rainbow2dPreset>(rainbow2d(contour(2, 0, 0, 0, 0), 0, true), K::IntensityOnly, 4, 4); }, "3ddc99bd39cca3958b83c2299e99391c"},
        {"rainbow spread stepped", [] { return listDigest<RainbowPreset>(rainbow(3, 0x10000, 0, 1, true), K::Mixing, 17); }, "a7bced6fd4f17e93d6de02377cd95e97"},
        {"rainbow spread stepped offset", [] { return listDigest<RainbowPreset>(rainbow(4, 0x30000, 1, 0, false), K::MixingWarmInverted, 23); }, "b41d8761b02bb118c0fea280c0238e45"},
        {"rainbow spread without scale", [] { return listDigest<RainbowPreset>(rainbow(2, 0, 0, 0, true), K::Mixing, 7); }, "5a77ef9a3c92d504d6c2dbb0cd7230f2"},
        {"pomaric deep splits", [] { return matrixDigest<PomaricPreset>(pomaricSplit(8, 6, 3, true, 501), K::Mixing, 50, 40); }, "0776db5c7eda2c3227516b9aa99dd1ec"},
        {"pomaric narrow cells counted", [] { return matrixDigest<PomaricPreset>(pomaricSplit(1, 3, 2, false, 9), K::MixingWarmInverted, 13, 11); }, "d1bb489fd1b53e7940f6937147af2534"},
        {"pomaric large cells", [] { return matrixDigest<PomaricPreset>(pomaricSplit(200, 130, 4, true, 64000), K::Mixing, 255, 140); }, "4daf5d683fb8c6a606f4bbdb24458c92"},
        {"colour sequence 2d radial mirrored", [] { return matrixDigest<ColourSequence2dPreset>(sequence2dAlong(contour(1, 0, 0, 0x14000, 2), 1), K::Mixing, 21, 16); }, "5e2a4ed475918c177ff32891f456b5bd"},
        {"colour sequence 2d ray", [] { return matrixDigest<ColourSequence2dPreset>(sequence2dAlong(contour(8, 30, 10, 0, 0), 0), K::MixingWarmInverted, 8, 8); }, "e74abc43a311812b99df2b2f47b8abe6"},
        {"colour sequence 2d vignette", [] { return matrixDigest<ColourSequence2dPreset>(sequence2dAlong(vignette(0x9000), 0), K::Mixing, 10, 6); }, "bf33f13ec7ed5c9ebaca63f6135792bf"},
        {"colour sequence 2d intensity only", [] { return matrixDigest<ColourSequence2dPreset>(sequence2d(1, 1, 0, 0), K::IntensityOnly, 3, 3); }, "67540ee9c4d84fe43de518bc5993b204"},
    };
    // clang-format on
    for (const DigestCase& c : cases) {
        // Computed once and kept, because the message needs it again and a second call would
        // render the whole case anew.
        const std::string md5 = c.digest();
        // EXPECT rather than ASSERT lets the loop go on, so one run lists all cases that differ.
        // The message prints the name and the digest just computed, in the quoted style of the
        // table.
        EXPECT_EQ(md5, c.md5) << "{\"" << c.name << "\", \"" << md5 << "\"}";
    }
}

} // namespace effect_renderer_digests
