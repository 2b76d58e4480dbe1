/*
 * Exercises the parameter records behind ParameterValue kinds 200 to 219: how they stream at the
 * current and older versions, merge a change, compare and copy. sample() builds a value with set
 * fields and markerChange() a change that must alter nothing; the tests loop over the kinds with
 * these two and then pin single rules by hand. Older streams are written byte by byte, with
 * envelope() for versions from 100 and ownedForm() for those before, where kind and palette come
 * from the owner. Because sample() feeds the fingerprints as well as the merge and comparison
 * tests, a change to its values reaches all of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include "presets/structured_parameter_records.h"
#include "stream/stream_errors.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "parameter_layout_test_support.h"
#include "preset_test_support.h"
#include "stream_version_test_support.h"

namespace structured_parameter_records_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// The numbers are red, green, blue, alpha, level and component mask, the order in which
// colourBytes() writes them. The default palettes below list red, blue, green, not the order of
// these declarations, so entry 1 is blue and entry 2 is green.
constexpr RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);
constexpr RGBData green(0, 255, 0, 255, 128, RGBData::COMPLETE);

using preset_test_support::colourOf;
using preset_test_support::gradientOf;

// Fills the fields of all contour types at once, although a type streams and compares only its
// own. For s = 5 that gives angle 50, i16 -5, u32 6, u16 2, fourU16 {5, 6, 5, 8} and strength
// 327681.
ContourParameters contourOf(uint16_t type, uint32_t s)
{
    ContourParameters c;
    c.type = type;
    c.angle = uint16_t(s * 10);
    c.i16 = int16_t(-int(s));
    // A u32 of 0 means "leave alone" when contours merge, so the 1 is added to keep the value set
    // for every s.
    c.u32 = s + 1;
    // The remainder stays in 0 to 2, because 3 is the unset marker of this field.
    c.u16 = uint16_t(s % 3);
    // The third entry stays below 8, so the cap that streams before 84 put on it for types 4 and 5
    // never changes a sample.
    c.fourU16 = {uint16_t(s), uint16_t(s + 1), uint16_t(s % 8), uint16_t(s + 3)};
    c.strength = s * 65536 + 1;
    return c;
}

// Makes a 3 x 2 picture of 24 bytes counting up from the seed, so two seeds give pictures of equal
// size and format that differ only in their pixels.
Image imageOf(uint8_t seed)
{
    Image image(3, 2, Image::FormatArgb32);
    for (int64_t i = 0; i < image.planeSize(0); ++i)
        image.planeData(0)[i] = uint8_t(seed + i);
    return image;
}

// A value of the kind whose every field is set, differently for each s (1 to 9), and
// never to a field's unset marker.
ParameterValue sample(int32_t kind, uint32_t s)
{
    // The kind has to be set before the chain below, which finds the record type by asking for
    // each in turn and taking the one that is not null. A kind whose record type has no branch
    // would come back with default fields, so a new type needs a branch here and in
    // markerChange().
    ParameterValue v;
    v.setKind(kind);
    v.templateNumber = uint16_t(60 + s);
    // The helpers keep values distinct by field (k) and by seed (s). With s = 5, u16(1) is 501,
    // u32(1) is 500001, i32(3) is -5003 and f(0.25f) is 7.75. The i32 values are negative and so
    // cannot meet the INT_MAX marker, and the floats are exact in binary, so a trip through a
    // 64-bit stream field loses nothing.
    const auto u16 = [s](uint32_t k) { return uint16_t(s * 100 + k); };
    const auto u32 = [s](uint32_t k) { return uint32_t(s * 100000 + k); };
    const auto i32 = [s](int32_t k) { return -int32_t(s * 1000) - k; };
    const auto f = [s](float k) { return float(s) * 1.5f + k; };
    // Flags use 2 and three-valued bytes use 3 as their marker, so the remainders stay just below
    // them.
    const uint8_t flag = uint8_t(s % 2);
    const uint8_t three = uint8_t(s % 3);
    // The braces fill the records by position, so adding or moving a field in a record shifts the
    // values after it, and the fingerprints then change. In this record i32(3) comes before
    // i32(2), which makes the range run upwards: -1003 to -1002 for s = 1.
    if (auto* p = v.record<MediaParameters>()) {
        *p = {u32(1), true, u32(2), i32(3), i32(2), three, u16(4), flag, uint8_t(1 - flag), u32(5), u32(6), u32(7), u32(8),
              u16(9), uint8_t(s)};
    } else if (auto* p = v.record<RainbowContourParameters>()) {
        *p = {colourOf(s), true, u32(1), contourOf(uint16_t(s % 9), s), three};
    } else if (auto* p = v.record<GradientContourParameters>()) {
        *p = {gradientOf(s), contourOf(7, s)};
    } else if (auto* p = v.record<EscapeParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), u16(1), u16(2), u16(3), flag, f(0.25f)};
    } else if (auto* p = v.record<TwoColourContourParameters>()) {
        *p = {colourOf(s), colourOf(s + 2), true, u32(1), u16(2), contourOf(4, s), uint16_t(s % 7), u16(3), three, flag};
    } else if (auto* p = v.record<WordParameters>()) {
        *p = {u16(1), u16(2), {u32(3), u32(4), u32(5), u32(6)}, u16(7)};
    } else if (auto* p = v.record<CustomPresetReferenceParameters>()) {
        p->customPresetId = u32(1);
        p->timeFlag = true;
        p->cycleValue = u32(2);
        CustomPresetValue value;
        value.number = uint16_t(s);
        value.kind = CustomPresetValue::FOUR_INTS;
        value.ints = {1, 2, 3, int32_t(s)};
        // markerChange() uses the same key, so its unset value meets an existing entry when the
        // two are merged.
        p->valueMap[QStringLiteral("speed")] = value;
    } else if (auto* p = v.record<NoiseParameters>()) {
        *p = {gradientOf(s), true, u32(1), u16(2), f(1), f(2), f(3), u16(4), uint8_t(s), u16(5)};
    } else if (auto* p = v.record<DynamicTextParameters>()) {
        p->firstColour = colourOf(s);
        p->secondColour = colourOf(s + 1);
        p->timeFlag = true;
        p->cycleValue = u32(1);
        p->dynamicTextId = uint16_t(s);
        p->dynamicText.text = QStringLiteral("Text %1").arg(s);
        // The first part's code must not be 0, since a dynamic text that starts with code 0 counts
        // as unset in a merge.
        p->dynamicText.parts = {{1, QStringLiteral("a")}, {uint8_t(s + 1), QStringLiteral("b")}};
        p->textProperties = {int32_t(s), int32_t(s % 5), flag, int32_t(s % 3), 1, uint8_t(1 - flag), flag, i32(1),
                             int32_t(s % 3), u16(2)};
    } else if (auto* p = v.record<ColourSequenceContourParameters>()) {
        *p = {{colourOf(s), colourOf(s + 1), colourOf(s + 2)}, true, u32(1), u16(2), i32(3), three, contourOf(6, s), flag};
    } else if (auto* p = v.record<ParticleSystem>()) {
        p->firstU32 = u32(1);
        p->secondU32 = u32(2);
        p->thirdU32 = u32(3);
        p->u16 = u16(4);
        p->firstFloat = f(5);
        // A new image is built on each call, so two samples of the same seed hold equal pixels in
        // separate memory and a comparison has to look at the pixels.
        p->image = imageOf(uint8_t(s));
        p->firstColour = colourOf(s);
        p->firstPoint = QPointF(s, 1);
        p->secondPoint = QPointF(2, s);
        p->fourFloats = {f(1), f(2), f(3), f(4)};
        p->thirdPoint = QPointF(s, s);
        p->fiveFloats = {f(5), f(6), f(7), f(8), f(9)};
        p->threeFloats = {f(10), f(11), f(12)};
        p->secondColour = colourOf(s + 1);
        p->thirdColour = colourOf(s + 2);
        p->flag = true;
        p->secondU16 = u16(6);
        p->lastFloats = {f(13), f(14), f(15)};
    } else if (auto* p = v.record<OutbreakParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), colourOf(s + 2), true, u32(1), u16(2), f(3), f(4), u32(5), flag, u16(6)};
    } else if (auto* p = v.record<SingleColourSpreadParameters>()) {
        *p = {colourOf(s), true, u32(1), u16(2), f(3), f(4), u32(5), flag, u16(6)};
    } else if (auto* p = v.record<DotPatternParameters>()) {
        *p = {gradientOf(s), true, u32(1), i32(2), uint8_t(s), uint8_t(s + 1), uint8_t(s + 2), uint8_t(s + 3),
              uint8_t(s + 4), u16(5)};
    } else if (auto* p = v.record<GradientWordParameters>()) {
        *p = {gradientOf(s), true, u32(1), u16(2), uint8_t(s), u16(3), u16(4)};
    } else if (auto* p = v.record<GradientColourParameters>()) {
        *p = {gradientOf(s), colourOf(s), true, u32(1), {u16(2), u16(3), u16(4), u16(5), u16(6)}};
    } else if (auto* p = v.record<DropsParameters>()) {
        *p = {true, u32(1), colourOf(s), gradientOf(s), i32(2), f(3), u16(4), u16(5), u16(6), u16(7), u16(8), u16(9), u16(10)};
    } else if (auto* p = v.record<SingleContourParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), true, u32(1), u16(2), contourOf(8, s), three, uint16_t(s % 7), flag,
              {u16(3), u16(4)}};
    } else if (auto* p = v.record<ColourListWaveParameters>()) {
        *p = {{colourOf(s), colourOf(s + 3)}, true, u32(1), u16(2), u16(3), flag, u16(4), u32(5), u32(6),
              uint8_t(1 - flag), {u16(7), u16(8)}};
    }
    return v;
}

// Compares the kind and the template number beside the record itself, so a round trip or merge
// that loses either of them fails even when the fields agree.
bool sameValue(const ParameterValue& a, const ParameterValue& b)
{
    return a.kind() == b.kind() && a.templateNumber == b.templateNumber && a.equals(b);
}

// The form for streams that carry their own kind, which means version 100 and later; only the
// comparison is replaced.
stream_version_test::StreamForm<ParameterValue> valueForm()
{
    auto form = stream_version_test::bodyForm<ParameterValue>();
    form.equal = sameValue;
    return form;
}

// As a timeline element reads its value: for streams before 100 the element has set the
// kind and put the palette on the stream first.
stream_version_test::StreamForm<ParameterValue> ownedForm(int32_t kind, std::vector<RGBData> palette = {red, blue, green})
{
    auto form = valueForm();
    // The kind and the palette are captured by value, because the form is used after this function
    // has returned.
    form.make = [kind] {
        ParameterValue v;
        v.setKind(kind);
        return v;
    };
    form.read = [palette](InStream& in, ParameterValue& v) {
        // The palette has to be on the stream before v.read(), since a record of such a stream
        // takes its colours from there. From 100 nothing is added, and the value must find its
        // colours in the bytes.
        if (in.version() < 100)
            in.setContextValue(ParameterValue::LEGACY_PALETTE_CONTEXT, QVariant::fromValue(palette));
        v.read(in);
    };
    return form;
}

// The envelope of a value of the kind at the version (from 100): kind, palette, template.
StreamBytes envelope(int32_t kind, uint16_t version, std::initializer_list<RGBData> palette = {red, blue, green})
{
    StreamBytes bytes;
    // Three layouts result. Before 351 the kind is followed by the palette, at 351 the kind stands
    // alone in four bytes, and from 352 a u16 template number follows it, six bytes in all.
    bytes.u32(uint32_t(kind));
    if (version < 351) {
        bytes.tag(6).u32(uint32_t(palette.size()));
        for (const RGBData& c : palette)
            bytes.u8(c.red).u8(c.green).u8(c.blue).u8(c.alpha).u8(c.level).u8(c.componentMask);
    }
    // 0xFFFF stands for no template number here, so the tests that use this envelope look only at
    // the record.
    if (version >= 352)
        bytes.u16(0xFFFF);
    return bytes;
}

// Appends the six bytes of a colour as records hold them from 351, when they no longer take
// colours from the palette. It returns the same buffer, so calls can be chained.
StreamBytes& colourBytes(StreamBytes& bytes, const RGBData& c)
{
    return bytes.u8(c.red).u8(c.green).u8(c.blue).u8(c.alpha).u8(c.level).u8(c.componentMask);
}

TEST(StructuredParameterRecords, EveryKindSurvivesBothStreamFormsAndCopies)
{
    for (int32_t kind = 200; kind <= 219; ++kind) {
        SCOPED_TRACE(kind);
        // Seeds 5 and 4 also differ in the small remainders: the flag is 1 against 0 and the
        // three-valued byte 2 against 1. The copy that is overwritten below therefore differs from
        // the original in those fields too.
        const ParameterValue original = sample(kind, 5);
        stream_version_test::expectRoundTrip(valueForm(), original, "kind " + std::to_string(kind));
        ParameterValue copy = original;
        EXPECT_TRUE(sameValue(copy, original));
        copy = sample(kind, 4);
        // The original is compared with a newly built sample, not with the copy, so storage that
        // both values shared by mistake would show up here.
        EXPECT_TRUE(sameValue(original, sample(kind, 5))) << "changing the copy changed the original";
        EXPECT_FALSE(copy.equals(original));
    }
}

TEST(StructuredParameterRecords, MergeCopiesEveryFieldThatIsSet)
{
    // Seeds 1 and 2 differ in the fields and in the template number (61 and 62), so a field the
    // merge forgets keeps its old value and the comparison fails. No sample value may equal a
    // marker, or the merge would rightly skip it and this test would fail.
    for (int32_t kind = 200; kind <= 219; ++kind) {
        ParameterValue target = sample(kind, 1);
        target.assignFrom(sample(kind, 2));
        EXPECT_TRUE(sameValue(target, sample(kind, 2))) << "kind " << kind;
    }
}

// A change record of the kind whose every field holds its unset marker.
ParameterValue markerChange(int32_t kind)
{
    using namespace ParameterMarker;
    // A component mask of 0 says that the change chose no part of the colour. A default contour,
    // an empty gradient and an empty colour list play the same role for their fields.
    constexpr RGBData noColour(0, 0, 0, 0, 0, 0);
    const ContourParameters noContour;
    ParameterValue v;
    // The template number is left as a new value has it, and that must not overwrite either: the
    // target in the test below keeps its 61.
    v.setKind(kind);
    // A boolean has no spare value to act as a marker, so where timeFlag is set here it gets true,
    // the value sample() gives it as well. Flags stored in a byte do have a marker and use it.
    if (auto* p = v.record<MediaParameters>()) {
        *p = {U32, true, CYCLE, I32, I32, THREE_VALUED, U16, FLAG, FLAG, U32, U32, U32, U32, U16, BYTE};
    } else if (auto* p = v.record<RainbowContourParameters>()) {
        *p = {noColour, true, CYCLE, noContour, THREE_VALUED};
    } else if (auto* p = v.record<GradientContourParameters>()) {
        *p = {ColourGradient(), noContour};
    } else if (auto* p = v.record<EscapeParameters>()) {
        *p = {noColour, noColour, U16, U16, U16, FLAG, FLOAT_MAX};
    } else if (auto* p = v.record<TwoColourContourParameters>()) {
        *p = {noColour, noColour, true, CYCLE, U16, noContour, SEVEN_VALUED, U16, THREE_VALUED, FLAG};
    } else if (auto* p = v.record<WordParameters>()) {
        *p = {U16, U16, {U32, U32, U32, U32}, U16};
    } else if (auto* p = v.record<CustomPresetReferenceParameters>()) {
        p->customPresetId = U32;
        p->timeFlag = true;
        p->cycleValue = CYCLE;
        CustomPresetValue unset;
        // The key is present but its value is not set, so the merge must keep the target's "speed"
        // entry and neither erase nor replace it.
        unset.isSet = false;
        p->valueMap[QStringLiteral("speed")] = unset;
    } else if (auto* p = v.record<NoiseParameters>()) {
        *p = {ColourGradient(), true, CYCLE, U16, FLOAT_INFINITY, FLOAT_INFINITY, FLOAT_INFINITY, U16, BYTE, U16};
    } else if (auto* p = v.record<DynamicTextParameters>()) {
        p->firstColour = noColour;
        p->secondColour = noColour;
        p->cycleValue = CYCLE;
        p->dynamicTextId = U16;
        p->dynamicText.parts = {{0, QString()}};
        // Each number lies outside what sample() produces for its position: 5 for a value of 0 to
        // 4, 3 for one of 0 to 2, 2 for a flag, INT_MAX for the vertical offset and 0xFFFF for the
        // edge fade.
        p->textProperties = {-8, 5, 2, 3, 2, 2, 2, INT_MAX, 3, 0xFFFF};
    } else if (auto* p = v.record<ColourSequenceContourParameters>()) {
        *p = {{}, true, CYCLE, U16, I32, THREE_VALUED, noContour, FLAG};
    } else if (v.record<ParticleSystem>()) {
        // A fresh system changes nothing.
    } else if (auto* p = v.record<OutbreakParameters>()) {
        *p = {noColour, noColour, noColour, true, CYCLE, U16, FLOAT_MAX, FLOAT_MAX, U32, FLAG, U16};
    } else if (auto* p = v.record<SingleColourSpreadParameters>()) {
        *p = {noColour, true, CYCLE, U16, FLOAT_MAX, FLOAT_MAX, U32, FLAG, U16};
    } else if (auto* p = v.record<DotPatternParameters>()) {
        *p = {ColourGradient(), true, CYCLE, I32, BYTE, BYTE, BYTE, BYTE, BYTE, U16};
    } else if (auto* p = v.record<GradientWordParameters>()) {
        *p = {ColourGradient(), true, CYCLE, U16, BYTE, U16, U16};
    } else if (auto* p = v.record<GradientColourParameters>()) {
        *p = {ColourGradient(), noColour, true, CYCLE, {U16, U16, U16, U16, U16}};
    } else if (auto* p = v.record<DropsParameters>()) {
        *p = {true, CYCLE, noColour, ColourGradient(), I32, FLOAT_INFINITY, U16, U16, U16, U16, U16, U16, U16};
    } else if (auto* p = v.record<SingleContourParameters>()) {
        *p = {noColour, noColour, true, CYCLE, U16, noContour, THREE_VALUED, SEVEN_VALUED, FLAG, {U16, U16}};
    } else if (auto* p = v.record<ColourListWaveParameters>()) {
        *p = {{}, true, CYCLE, U16, U16, FLAG, U16, U32, U32, FLAG, {U16, U16}};
    }
    return v;
}

TEST(StructuredParameterRecords, MarkersLeaveEveryFieldAlone)
{
    for (int32_t kind = 200; kind <= 219; ++kind) {
        ParameterValue target = sample(kind, 1);
        target.assignFrom(markerChange(kind));
        // Compared with a new sample of seed 1, so a marker that was copied as if it were a value
        // shows as a difference.
        EXPECT_TRUE(sameValue(target, sample(kind, 1))) << "kind " << kind;
    }
}

// Every kind's stream layout, at the current version and as older streams hold it. The
// fingerprints were taken from the records as they stood; a difference is a change of
// bytes (the failure prints what the record does now).
TEST(StructuredParameterRecords, EveryKindKeepsItsStreamLayout)
{
    // The fingerprints depend on seed 5 of sample() and on its helpers contourOf() and imageOf(),
    // as well as on the records. Editing those helpers makes rows fail although no stream layout
    // has changed.
    const parameter_layout_test::LayoutRow rows[] = {
        {200, "55fa70460cf5b17414320e9d8ee0ea51"},
        {201, "65c2bb7ec7a4142b46656d8fb2582469"},
        {202, "96f8fb32caccaab11b47b337617f2597"},
        {203, "e8cb2de7413fc9b0742ebd2e36298ade"},
        {204, "535147a40fc9e07fccf2607c461a9302"},
        {205, "957f0c99e3e47c45ef8336f8714e9cd3"},
        {206, "d919a3a59e2fad01865a088199e23a82"},
        {207, "0ceea2d29465565e619b9798306f0c84"},
        {208, "9b3181c3a23f93d63a9b5c95f45bd69c"},
        {209, "658dd6bb42e06efd9f62c5bf9864ae8c"},
        {210, "36e9cfc8fa27e6d6ac6835087b35a445"},
        {211, "b2e3d859bd793c370a9d89cd74cdf1c0"},
        {212, "69cc58997171350924c53dea47f46e96"},
        {213, "7609a3f2681e9e290c0f44c609a38544"},
        {214, "cc8b6094e7f18362f887f65486974837"},
        {215, "ce8872f924baf84fc7bdb10d58b5e90d"},
        {216, "08e66404edc717a02ecb7121fd840c63"},
        {217, "1028aabe13448de8ece91671c34d2549"},
        {218, "26d0b72a4ae55a66e12adf5fec726183"},
        {219, "c458591070b921cbd701194c623bfbf0"},
    };
    for (const auto& row : rows) {
        std::string details;
        EXPECT_EQ(parameter_layout_test::layoutFingerprint(sample(row.kind, 5), {red, blue, green}, &details),
                  row.fingerprint)
            << "kind " << row.kind << "\n" << details;
    }
}

TEST(StructuredParameterRecords, ContourStreamForms)
{
    // Type 7 streams its type and strength and nothing else, six bytes in big-endian order; the
    // angle and the other fields are not written.
    ContourParameters seven;
    seven.type = 7;
    seven.strength = 0x18000;
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { seven.write(out); }).toHex(),
              QByteArray("000700018000"));
    ContourParameters none;
    none.type = 9;
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { none.write(out); }).toHex(), QByteArray("0009"));
    // Type 9 has no fields to compare and is not equal even to itself. Values compared with
    // equals() therefore need another type, which s % 9 in sample() ensures by ending at 8.
    EXPECT_FALSE(none.equals(none));
    ContourParameters angle = contourOf(3, 2);
    // From contourOf(3, 2): type 3, angle 20 (0014), i16 -2 (fffe), u32 3 and u16 2.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { angle.write(out); }).toHex(),
              QByteArray("0003" "0014" "fffe" "00000003" "0002"));
    EXPECT_TRUE(angle.equals(contourOf(3, 2)));
    ContourParameters other = contourOf(3, 2);
    other.fourU16[0] = 99;
    EXPECT_TRUE(angle.equals(other)) << "fields of other types are not compared";

    // Types 4 and 5 of streams before 84 cap their third u16 at 8.
    const QByteArray four = StreamBytes().u16(4).u16(1).u16(2).u16(30).u16(4);
    ContourParameters read;
    lx_objects_test::readBinary(four, 83, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.fourU16, (std::array<uint16_t, 4>{1, 2, 8, 4}));
    // Reads the same bytes into the same object one version later. The 30 must replace the 8 left
    // by the first read.
    lx_objects_test::readBinary(four, 84, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.fourU16[2], 30);
}

TEST(StructuredParameterRecords, ContourMerge)
{
    // The target starts with angle 30, i16 -3, u32 4 and u16 0. A change of type 9 leaves all of
    // it alone, the type included.
    ContourParameters target = contourOf(2, 3);
    ContourParameters change;
    change.type = 9;
    target.assignFrom(change);
    EXPECT_TRUE(target.equals(contourOf(2, 3)));

    // With equal types the merge goes field by field, and these four values are the markers. The
    // u32 of a contour is unset at 0, unlike the u32 fields of the records, which use 0xFFFFFFFF.
    change.type = 2;
    change.angle = 0xFFFF;
    change.i16 = 0x7FFF;
    change.u32 = 0;
    change.u16 = 3;
    target.assignFrom(change);
    EXPECT_TRUE(target.equals(contourOf(2, 3)));
    // Only the angle and the u32 are set now. The i16 and u16 still hold their markers, so -3 must
    // survive next to the new values.
    change.angle = 45;
    change.u32 = 7;
    target.assignFrom(change);
    EXPECT_EQ(target.angle, 45);
    EXPECT_EQ(target.u32, 7u);
    EXPECT_EQ(target.i16, -3);

    // A change of another type is not held back by the target's type 2: the target takes over type
    // 7.
    ContourParameters toSeven;
    toSeven.type = 7;
    toSeven.strength = 0x20000;
    target.assignFrom(toSeven);
    EXPECT_EQ(target.type, 7);
}

TEST(StructuredParameterRecords, AnglesOfOlderStreamsTurn)
{
    // Kind 204 at 438 with a type-6 contour of angle 0 reads 90; at 439 it stays 0.
    const auto bytes = [](uint16_t version, uint16_t type) {
        StreamBytes b = envelope(204, version);
        // Before 351 the two colours are not in the record's bytes; the reader takes them from the
        // palette that envelope() wrote.
        if (version >= 351) {
            colourBytes(b, red);
            colourBytes(b, blue);
        }
        // The contour sits in the middle of the record, so the bytes after its type must match
        // that type exactly: four u16 for type 4, but u16, u16, u32, u16 for type 6. A wrong
        // length would shift the fields behind it.
        b.boolean(false).u32(1).u16(2).tag(194).u16(type);
        if (type == 4)
            b.u16(0).u16(1).u16(2).u16(3);
        else
            b.u16(0).u16(0).u32(0).u16(0);
        // The 5 is the density. It is not 0 because a density of 0 is read as 100.
        b.u16(1).u16(5).u8(0).boolean(false);
        return QByteArray(b);
    };
    const auto angleAt = [&](uint16_t version) {
        return stream_version_test::readVersion(valueForm(), bytes(version, 6), version)
            .record<TwoColourContourParameters>()->contour.angle;
    };
    EXPECT_EQ(angleAt(438), 90);
    EXPECT_EQ(angleAt(439), 0);
    // Type 4 has four plain numbers where type 6 has its angle, so the first 0 must stay 0 and not
    // be turned to 90.
    const ParameterValue four = stream_version_test::readVersion(valueForm(), bytes(438, 4), 438);
    EXPECT_EQ(four.record<TwoColourContourParameters>()->contour.fourU16, (std::array<uint16_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(four.record<TwoColourContourParameters>()->firstColour, red) << "the palette before 351";
}

TEST(StructuredParameterRecords, RecordVersionGates)
{
    const auto media = [](uint16_t version, StreamBytes tail) {
        // The part of kind 200 that these versions share: clip 7, cycle 3, range 10 to 20 and the
        // two reflection flags. The tail holds what differs from version to version.
        StreamBytes b = envelope(200, version);
        b.u32(7).boolean(true).u32(3).u32(10).u32(20).u8(1).u16(5).boolean(true).boolean(false);
        return QByteArray(b.append(tail));
    };
    const VersionRow<ParameterValue> rows[] = {
        {"kind 200 from 109 reads four u32", 190,
         media(190, std::move(StreamBytes().u32(1).u32(2).u32(3).u32(4).u16(6).u8(2))),
         [](const ParameterValue& v) {
             const auto* p = v.record<MediaParameters>();
             EXPECT_EQ((std::array<uint32_t, 4>{p->a, p->b, p->c, p->d}), (std::array<uint32_t, 4>{1, 2, 3, 4}));
             EXPECT_EQ(p->lastByte, 0) << "a 2 before 199 is 0";
             EXPECT_EQ(p->mediaClipId, 7u);
             EXPECT_EQ(p->reflectVertically, 1);
         }},
        {"the 2 stays from 199", 199, media(199, std::move(StreamBytes().u32(1).u32(2).u32(3).u32(4).u16(6).u8(2))),
         [](const ParameterValue& v) { EXPECT_EQ(v.record<MediaParameters>()->lastByte, 2); }},
        {"105-108: a, c and two dropped", 106, media(106, std::move(StreamBytes().u32(1).u32(3).u32(8).u32(9))),
         [](const ParameterValue& v) {
             // The bytes after the head are 1, 3, 8 and 9. The first two become a and c, while 8
             // and 9 must still be consumed although no field keeps them; b and d stay 0.
             const auto* p = v.record<MediaParameters>();
             EXPECT_EQ((std::array<uint32_t, 4>{p->a, p->b, p->c, p->d}), (std::array<uint32_t, 4>{1, 0, 3, 0}));
         }},
        {"none of them up to 104", 104, media(104, StreamBytes()),
         [](const ParameterValue& v) { EXPECT_EQ(v.record<MediaParameters>()->a, 0u); }},
        {"the last u16 from 120, the last byte from 183", 182, media(182, std::move(StreamBytes().u32(1).u32(2).u32(3).u32(4).u16(6))),
         [](const ParameterValue& v) {
             // At 182 the tail ends with the u16 6, so the last byte is not read and must be 0 by
             // default.
             EXPECT_EQ(v.record<MediaParameters>()->lastU16, 6);
             EXPECT_EQ(v.record<MediaParameters>()->lastByte, 0);
         }},
        {"kind 211 before 89 derives its u32 from the second float", 88,
         QByteArray(StreamBytes().boolean(true).u32(5).u16(2).f64(1.0).f64(3.5).boolean(false).u16(9)),
         [](const ParameterValue& v) {
             // These bytes have no envelope and no colours. The three colours come from the
             // palette set by ownedForm(), and not in field order: the third colour takes the
             // first entry.
             const auto* p = v.record<OutbreakParameters>();
             EXPECT_EQ(p->u32, 1007u);
             EXPECT_EQ(p->thirdColour, red) << "entry 0";
             EXPECT_EQ(p->firstColour, blue) << "entry 1";
             EXPECT_EQ(p->secondColour, green) << "entry 2";
         }},
    };
    // The last row is older than 100: its owner sets the kind.
    stream_version_test::expectVersionRows(valueForm(), std::span(rows, 5));
    // The rows are split by position, five and one. A row added before the last one needs both
    // numbers raised, otherwise it moves into the owned group and the row for kind 211 is not
    // checked.
    stream_version_test::expectVersionRows(ownedForm(211), std::span(rows + 5, 1));
}

TEST(StructuredParameterRecords, EscapeVelocityBefore90)
{
    StreamBytes b;
    // At 89 the record holds three u16 and nothing else. Colours, flag and fraction have to come
    // from the palette or from fixed values.
    b.u16(1).u16(2).u16(3);
    const RGBData first(1, 2, 3, 100, 128, 0x17);
    // The alpha of the second colour becomes the fraction: 51 / 255 = 0.2. Both colours are then
    // made opaque, with alpha 255, and the mask 0x17 gains its missing bit and becomes 0x1F.
    const RGBData second(4, 5, 6, 51, 128, 0x17);
    const ParameterValue v = stream_version_test::readVersion(ownedForm(203, {first, second}), b, 89);
    const auto* p = v.record<EscapeParameters>();
    EXPECT_EQ(p->flag, 1);
    EXPECT_FLOAT_EQ(p->fraction, 0.2f);
    EXPECT_EQ(p->firstColour, RGBData(1, 2, 3, 255, 128, 0x1F));
    EXPECT_EQ(p->secondColour, RGBData(4, 5, 6, 255, 128, 0x1F));
    EXPECT_EQ(p->u16, 3);

    // At 85 the third u16 is not in the stream either, and the field gets 12345 instead.
    StreamBytes older;
    older.u16(1).u16(2);
    EXPECT_EQ(stream_version_test::readVersion(ownedForm(203, {first, second}), older, 85).record<EscapeParameters>()->u16,
              12345);
}

TEST(StructuredParameterRecords, NoiseBefore356)
{
    const auto bytes = [](uint16_t version) {
        StreamBytes b = envelope(207, version);
        b.tag(185).u16(0).boolean(true).u32(4).u16(5);
        // The two layouts differ in order as well as in type. The older one has its u16 third and
        // the last float fourth, so 13 goes to secondU16 and 14 to thirdFloat.
        if (version >= 356)
            b.f64(1.5).f64(2.5).f64(3.5).u16(6);
        else
            b.u16(11).u16(12).u16(13).u16(14);
        if (version >= 379)
            b.u8(9);
        b.u16(7);
        return QByteArray(b);
    };
    const ParameterValue old = stream_version_test::readVersion(valueForm(), bytes(355), 355);
    const auto* p = old.record<NoiseParameters>();
    EXPECT_EQ(p->scale, 11.0f);
    EXPECT_EQ(p->secondFloat, 12.0f);
    EXPECT_EQ(p->secondU16, 13);
    EXPECT_EQ(p->thirdFloat, 14.0f);
    EXPECT_EQ(p->byte, 0);
    // The 7 is the last item in the bytes, so it also shows that the reader consumed the right
    // amount before it.
    EXPECT_EQ(p->lastU16, 7);
    // 378 and 379 lie on either side of the gate for the extra byte; at 378 the floats are already
    // stored as floats.
    const ParameterValue mid = stream_version_test::readVersion(valueForm(), bytes(378), 378);
    EXPECT_EQ(mid.record<NoiseParameters>()->thirdFloat, 3.5f);
    EXPECT_EQ(mid.record<NoiseParameters>()->byte, 0);
    EXPECT_EQ(stream_version_test::readVersion(valueForm(), bytes(379), 379).record<NoiseParameters>()->byte, 9);
}

TEST(StructuredParameterRecords, OtherGates)
{
    // Kind 205: the four u32 from 123, the last u16 from 120.
    const ParameterValue word119 =
        stream_version_test::readVersion(valueForm(), envelope(205, 119).u16(1).u16(2), 119);
    EXPECT_EQ(word119.record<WordParameters>()->lastU16, 0);
    const ParameterValue word120 =
        stream_version_test::readVersion(valueForm(), envelope(205, 120).u16(1).u16(2).u16(3), 120);
    EXPECT_EQ(word120.record<WordParameters>()->lastU16, 3);

    // Kind 204: a density of 0 reads as 100.
    StreamBytes halo = envelope(204, 500);
    colourBytes(halo, red);
    colourBytes(halo, blue);
    // Contour type 9 brings no bytes of its own, so the next u16 is already the field after the
    // contour and the 0 behind it is the density.
    halo.boolean(false).u32(1).u16(2).tag(194).u16(9).u16(1).u16(0).u8(0).boolean(false);
    EXPECT_EQ(stream_version_test::readVersion(valueForm(), halo, 500).record<TwoColourContourParameters>()->density, 100);

    // Kind 209: the last flag from 100; the one-way cycle of older mirrored sequences.
    StreamBytes seq;
    seq.boolean(true).u32(400).u16(1).u32(2).u8(2).tag(194).u16(9);
    const ParameterValue old = stream_version_test::readVersion(ownedForm(209), seq, 57);
    // Integer division: 1600 / 3 gives 533. The same bytes read at 58 keep 400.
    EXPECT_EQ(old.record<ColourSequenceContourParameters>()->cycleValue, 400u * 4 / 3);
    // The stream has no colour list, so the sequence takes over the whole palette of three.
    EXPECT_EQ(old.record<ColourSequenceContourParameters>()->colours.size(), 3u);
    EXPECT_EQ(stream_version_test::readVersion(ownedForm(209), seq, 58).record<ColourSequenceContourParameters>()->cycleValue,
              400u);
}

TEST(StructuredParameterRecords, DynamicTextBefore103)
{
    const auto read = [](uint8_t ground) {
        StreamBytes b;
        // The first byte decides how the single palette colour is used. With 1, the first colour
        // is red with alpha 0 and the second is red; with 0, the first is red and the second is
        // black with alpha 0. Blue and green are not used.
        b.u8(ground).boolean(true).u32(5).u16(3);
        b.tag(197).string(QStringLiteral("Hi")).tag(7).u32(1).tag(198).u8(2).string(QStringLiteral("x"));
        // The text properties in field order: font 4, six small values, vertical offset 7,
        // alignment 2 and edge fade 5. Checking the first and the last two shows that nothing in
        // between was skipped.
        b.tag(195).u32(4).u8(1).u8(0).u8(2).u8(1).u8(0).u8(1).u32(7).u8(2).u16(5);
        return stream_version_test::readVersion(ownedForm(208), b, 99);
    };
    const ParameterValue withGround = read(1);
    const auto* p = withGround.record<DynamicTextParameters>();
    EXPECT_EQ(p->firstColour, RGBData(255, 0, 0, 0, 128, 0x1F));
    EXPECT_EQ(p->secondColour, red);
    EXPECT_EQ(p->dynamicText.text, QStringLiteral("Hi"));
    ASSERT_EQ(p->dynamicText.parts.size(), 1u);
    EXPECT_EQ(p->dynamicText.parts[0].kind, 2);
    EXPECT_EQ(p->textProperties.fontId, 4);
    EXPECT_EQ(p->textProperties.alignment, 2);
    EXPECT_EQ(p->textProperties.edgeFade, 5);

    const ParameterValue plain = read(0);
    EXPECT_EQ(plain.record<DynamicTextParameters>()->firstColour, red);
    EXPECT_EQ(plain.record<DynamicTextParameters>()->secondColour, RGBData(0, 0, 0, 0, 128, 0x1F));

    // From 103 to 350 both colours come from the palette.
    StreamBytes mid = envelope(208, 200);
    // The leading byte of the older form is gone here, so the boolean comes first, and the text
    // and the list of parts are empty.
    mid.boolean(true).u32(5).u16(3).tag(197).string(QString()).tag(7).u32(0);
    mid.tag(195).u32(4).u8(1).u8(0).u8(2).u8(1).u8(0).u8(1).u32(7).u8(2).u16(5);
    const ParameterValue m = stream_version_test::readVersion(valueForm(), mid, 200);
    EXPECT_EQ(m.record<DynamicTextParameters>()->secondColour, blue);
}

TEST(StructuredParameterRecords, MergeRules)
{
    // Kind 208: a dynamic text whose first part has code 0 is unset.
    ParameterValue target = sample(208, 1);
    ParameterValue change;
    change.setKind(208);
    change.record<DynamicTextParameters>()->firstColour.componentMask = 0;
    change.record<DynamicTextParameters>()->secondColour.componentMask = 0;
    change.record<DynamicTextParameters>()->cycleValue = 0xFFFFFFFF;
    change.record<DynamicTextParameters>()->dynamicTextId = 0xFFFF;
    change.record<DynamicTextParameters>()->textProperties = {-8, 5, 2, 3, 2, 2, 2, INT_MAX, 3, 0xFFFF};
    change.record<DynamicTextParameters>()->dynamicText.parts = {{0, QString()}};
    // This text must not reach the target while the first part has code 0. Once the part gets code
    // 4 below, the same text is copied along with it.
    change.record<DynamicTextParameters>()->dynamicText.text = QStringLiteral("ignored");
    target.assignFrom(change);
    EXPECT_TRUE(target.equals(sample(208, 1)));
    change.record<DynamicTextParameters>()->dynamicText.parts = {{4, QStringLiteral("z")}};
    // The text properties merge one by one: only the font is set, so the vertical offset keeps the
    // -1001 that sample() gave it.
    change.record<DynamicTextParameters>()->textProperties.fontId = 9;
    target.assignFrom(change);
    EXPECT_EQ(target.record<DynamicTextParameters>()->dynamicText.text, QStringLiteral("ignored"));
    EXPECT_EQ(target.record<DynamicTextParameters>()->textProperties.fontId, 9);
    EXPECT_EQ(target.record<DynamicTextParameters>()->textProperties.verticalOffset, -1001);

    // Kind 210 applies as a whole.
    ParameterValue particles = sample(210, 2);
    ParameterValue fresh;
    fresh.setKind(210);
    particles.assignFrom(fresh);
    EXPECT_TRUE(particles.equals(sample(210, 2))) << "a default change changes nothing";
    ParameterValue oneField;
    oneField.setKind(210);
    // The record has no markers per field, so a change to one field also resets the target's
    // others to their defaults. To alter one field and keep the rest, a change has to start from a
    // full copy of the target's record.
    oneField.record<ParticleSystem>()->u16 = 77;
    particles.assignFrom(oneField);
    EXPECT_TRUE(particles.equals(oneField)) << "one field away from the default replaces the whole record";

    // Kind 216 copies its colour only when the change chose all five components.
    ParameterValue gradientColour = sample(216, 1);
    ParameterValue partial;
    partial.setKind(216);
    auto* pc = partial.record<GradientColourParameters>();
    // Mask 0x0F has four of the five component bits, which is not enough for the colour to be
    // copied; 0x1F has all five. The pointer stays on the record inside partial, so the later edit
    // through it counts in the next merge.
    pc->colour = RGBData(9, 9, 9, 9, 9, 0x0F);
    pc->cycleValue = 0xFFFFFFFF;
    pc->fiveU16 = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    gradientColour.assignFrom(partial);
    EXPECT_TRUE(gradientColour.equals(sample(216, 1)));
    pc->colour.componentMask = 0x1F;
    gradientColour.assignFrom(partial);
    EXPECT_EQ(gradientColour.record<GradientColourParameters>()->colour, RGBData(9, 9, 9, 9, 9, 0x1F));

    // Kind 200's range never crosses.
    ParameterValue media = sample(200, 1);
    ParameterValue range;
    range.setKind(200);
    // Only the end of the range is set. The target runs from -1003 to -1002, so an end of -5000
    // would fall below the start, and the merge lowers the start to -5000 as well.
    auto* pr = range.record<MediaParameters>();
    *pr = {0xFFFFFFFF, false, 0xFFFFFFFF, INT_MAX, -5000, 3, 0xFFFF, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
           0xFFFFFFFF, 0xFFFF, 255};
    media.assignFrom(range);
    EXPECT_EQ(media.record<MediaParameters>()->rangeStart, -5000);
    EXPECT_EQ(media.record<MediaParameters>()->rangeEnd, -5000);
    EXPECT_EQ(media.record<MediaParameters>()->mediaClipId, 100001u);
}

TEST(StructuredParameterRecords, ParticleImages)
{
    ParameterValue a = sample(210, 1);
    ParameterValue b = sample(210, 1);
    EXPECT_TRUE(a.equals(b));
    b.record<ParticleSystem>()->image = imageOf(50);
    EXPECT_FALSE(a.equals(b)) << "same size and format, other pixels";

    ParameterValue shared = a;
    // Compares the addresses of the pixels, not the pixels, so this fails if copying a value
    // duplicates its image.
    EXPECT_EQ(shared.record<ParticleSystem>()->image.planeData(0), a.record<ParticleSystem>()->image.planeData(0))
        << "copies share the image";

    // Image bytes that do not fill the plane exactly leave the image empty.
    const auto imageBytes = [](int32_t width, int32_t height, uint32_t format, int length) {
        StreamBytes b;
        b.u32(uint32_t(width)).u32(uint32_t(height)).u32(format).u32(uint32_t(length));
        for (int i = 0; i < length; ++i)
            b.u8(uint8_t(i));
        return QByteArray(b);
    };
    const auto readImage = [](const QByteArray& bytes) {
        // Starts with a real picture, so a null result proves that the read cleared it and did not
        // merely leave it untouched.
        Image image = imageOf(1);
        // The read itself must succeed even when the picture is rejected for its length, its
        // format or a negative width; only the image ends up empty.
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                                [&](InStream& in) { ParticleSystem::readImage(in, image); }));
        return image;
    };
    // 3 x 2 pixels of four bytes need exactly 24 bytes; one less or six more is rejected below.
    const Image exact = readImage(imageBytes(3, 2, Image::FormatArgb32, 24));
    ASSERT_FALSE(exact.isNull());
    EXPECT_EQ(exact.planeData(0)[23], 23);
    EXPECT_TRUE(readImage(imageBytes(3, 2, Image::FormatArgb32, 23)).isNull()) << "short";
    EXPECT_TRUE(readImage(imageBytes(3, 2, Image::FormatArgb32, 30)).isNull()) << "long";
    EXPECT_TRUE(readImage(imageBytes(3, 2, Image::FormatYuv420, 24)).isNull()) << "a format with no packed plane";
    EXPECT_TRUE(readImage(imageBytes(0, 0, 0, 0)).isNull());
    EXPECT_TRUE(readImage(imageBytes(-3, 2, Image::FormatArgb32, 24)).isNull()) << "a negative width";
    // Grey rows are padded to whole words: 3 x 2 takes 8 bytes.
    EXPECT_FALSE(readImage(imageBytes(3, 2, Image::FormatGrey8, 8)).isNull());
    // Three grey bytes are padded to four in each row, so two rows need 8 bytes, and the 6 of
    // unpadded rows do not fit.
    EXPECT_TRUE(readImage(imageBytes(3, 2, Image::FormatGrey8, 6)).isNull()) << "unpadded rows";

    // A size whose pixels the stream could not hold is damage, refused before any of them is
    // made: a short record cannot claim a picture of gigabytes.
    for (const std::pair<int, int>& size : {std::pair{23000, 23000}, {0x8000, 0x8000}, {8, 1}}) {
        // 23000 x 23000 needs 2,116,000,000 bytes, which still fits a signed 32-bit number. 0x8000
        // x 0x8000 needs 4,294,967,296, which wraps to 0 in 32 bits. 8 x 1 needs only 32, but 28
        // are left after the three header numbers: the length and 24 pixel bytes. The short case
        // above needs 24 with 27 left, so it comes back empty and raises no error.
        const int width = size.first;
        const int height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Image image = imageOf(1);
        EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                      lx_objects_test::readBinary(imageBytes(width, height, Image::FormatArgb32, 24),
                                                  currentStreamVersion,
                                                  [&](InStream& in) { ParticleSystem::readImage(in, image); });
                  }),
                  StreamError::ReadingFromFile);
    }

    // The text form measures the size against what its file still holds as well.
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.dolkt"));
        {
            // The inner scope ends the writer before the file is opened again for editing.
            TextOutStream out(currentStreamVersion);
            out.open(path);
            Image picture(3, 2, Image::FormatArgb32);
            ParticleSystem::writeImage(out, picture);
            out.close();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        for (const char* side : {"<int32>3</int32>", "<int32>2</int32>"}) {
            // Each side must occur exactly once, because replace() changes every match and would
            // otherwise alter other numbers in the file too.
            ASSERT_EQ(text.count(QLatin1StringView(side)), 1) << side << " in " << text.toStdString();
            // Both sides become 23040, a picture of 2,123,366,400 bytes that a file this small
            // cannot hold.
            text.replace(QLatin1StringView(side), QStringLiteral("<int32>23040</int32>"));
        }
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        TextInStream in;
        in.open(path, currentStreamVersion);
        Image image = imageOf(1);
        EXPECT_EQ(lx_objects_test::runtimeErrorText([&] { ParticleSystem::readImage(in, image); }),
                  StreamError::ReadingFromFile);
    }

    // The empty image streams as zeros and an empty array.
    ParticleSystem empty;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { ParticleSystem::writeImage(out, empty.image); });
    // Twelve zero bytes for width, height and format, then four for the length of the empty array.
    EXPECT_EQ(bytes.toHex(), QByteArray("000000000000000000000000" "00000000"));
}

TEST(StructuredParameterRecords, ParticleFlagFrom90)
{
    ParameterValue v = sample(210, 1);
    const QByteArray current = stream_version_test::currentBytes(valueForm(), v);
    // The flag is the byte before the second u16 and the last three floats.
    QByteArray older = current;
    // Three floats of 8 bytes and a u16 follow the flag, so it lies 27 bytes from the end.
    older.remove(older.size() - 3 * 8 - 2 - 1, 1);
    // Six bytes are the u32 kind and the u16 template number, the envelope of versions from 352.
    older.remove(0, 6); // the envelope: the owner sets the kind of such old streams
    const ParameterValue read = stream_version_test::readVersion(ownedForm(210), older, 89);
    // The sample has the flag true, so false shows that it was not read. The u16 behind it shows
    // that the later fields did not shift by a byte.
    EXPECT_FALSE(read.record<ParticleSystem>()->flag);
    EXPECT_EQ(read.record<ParticleSystem>()->secondU16, v.record<ParticleSystem>()->secondU16);
}

TEST(StructuredParameterRecords, FragmentFieldsDiffer)
{
    ParameterValue a = sample(200, 1);
    ParameterValue b = a;
    b.record<MediaParameters>()->cycleValue = 9;
    b.record<MediaParameters>()->lastByte = 9;
    // For kind 200 a different cycle or last byte does not count, but a different d does.
    EXPECT_FALSE(a.fragmentFieldsDiffer(b));
    b.record<MediaParameters>()->d = 9;
    EXPECT_TRUE(a.fragmentFieldsDiffer(b));

    ParameterValue c = sample(206, 1);
    ParameterValue d = c;
    // Kind 206 is different: the preset id does not count and the cycle does.
    d.record<CustomPresetReferenceParameters>()->customPresetId = 5;
    EXPECT_FALSE(c.fragmentFieldsDiffer(d));
    d.record<CustomPresetReferenceParameters>()->cycleValue = 5;
    EXPECT_TRUE(c.fragmentFieldsDiffer(d));

    // These ten kinds and the eight below, with 200 and 206 above, cover the whole range from 200
    // to 219. A new kind has to be placed in one of the two lists.
    for (const int32_t kind : {203, 207, 210, 211, 212, 213, 215, 216, 217, 219})
        EXPECT_TRUE(sample(kind, 1).fragmentFieldsDiffer(sample(kind, 2))) << kind;
    // Seeds 1 and 2 give different records for these kinds too, and the answer must still be no.
    for (const int32_t kind : {201, 202, 204, 205, 208, 209, 214, 218})
        EXPECT_FALSE(sample(kind, 1).fragmentFieldsDiffer(sample(kind, 2))) << kind;
}

} // namespace structured_parameter_records_test
