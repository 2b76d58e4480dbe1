/*
 * Checks a value whose kind selects the record it carries: ownership of that record, its layout
 * across stream versions, and the merging of change records into it. For each kind one helper
 * builds a fully set value and another a change in which every field is marked as unset; loops
 * over all the kinds combine the two. The version tests read hand-built bytes, either through the
 * value alone or through a reader that first supplies the kind and palette older streams leave to
 * the owner. The merge tests apply a change to a target and compare the outcome. The last test
 * feeds in oversized counts and expects the stream's own error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include "presets/custom_preset.h"
#include "presets/parameter_records.h"
#include "presets/parameter_value.h"
#include "parameter_layout_test_support.h"
#include "preset_test_support.h"
#include "stream_version_test_support.h"

namespace parameter_value_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// The components are red, green, blue, alpha and level, followed by the mask of those that are
// set. In current streams this colour is the six bytes ff0000ff801f.
constexpr RGBData red(255, 0, 0, 255, 128, RGBData::COMPLETE);
constexpr RGBData blue(0, 0, 255, 255, 128, RGBData::COMPLETE);
// A default colour has alpha 255 and level 128 marked as set, but not red, green or blue, so its
// mask is 0x18 and it differs from a complete black.
constexpr RGBData unsetColour;

// Drives every loop over kinds. A kind added here also needs its record handled in sample() and
// markerChange(); otherwise two samples of it would hold the same defaults and the inequality
// checks would fail. Kind 0 is left out because reading turns it into kind 11.
const int32_t everyKind[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 100, 300, 301, 302, 303};

using preset_test_support::colourOf;
using preset_test_support::gradientOf;

// A value of the kind whose every field is set, differently for each s (1 to 9), and
// never to a field's unset marker.
ParameterValue sample(int32_t kind, uint32_t s)
{
    ParameterValue v;
    v.setKind(kind);
    // Tests rely on this sum: s = 1 gives 41 and s = 3 gives 43.
    v.templateNumber = uint16_t(40 + s);
    // k tells the fields of one record apart and s tells the samples apart: u16(2) is 502 for s =
    // 5. The signed values are negative, for example -3001 for s = 3 and k = 1, so a lost sign
    // shows.
    const auto u16 = [s](uint32_t k) { return uint16_t(s * 100 + k); };
    const auto u32 = [s](uint32_t k) { return uint32_t(s * 100000 + k); };
    const auto i32 = [s](int32_t k) { return -int32_t(s * 1000) - k; };
    // These three have few legal values and repeat as s grows, but each changes between s and s +
    // 1. Tests that need every field to differ therefore compare neighbouring samples.
    const uint8_t flag = uint8_t(s % 2);
    const uint8_t three = uint8_t(s % 3);
    const uint16_t seven = uint16_t(s % 7);
    // record<T>() is null unless the kind carries a T, so one branch at most applies. Choosing by
    // record instead of by number lets kinds 8 and 11 share the SingleColourParameters branch.
    // Flicker's legacy flag is set to false because every merge leaves it so, and the merge tests
    // compare whole records.
    if (auto* p = v.record<GradientParameters>()) {
        *p = {gradientOf(s), u16(1), u16(2)};
    } else if (auto* p = v.record<ColourSampleParameters>()) {
        p->colours = {colourOf(s), colourOf(s + 1)};
        p->cycleValue = u32(1);
        p->timeFlag = flag;
        // Agrees with the two colours above, as the list is expected to follow this count after a
        // merge.
        p->sampleCount = 2;
        p->firstI32 = i32(1);
        p->seed = u16(2);
        p->threeU16 = {u16(3), u16(4), u16(5)};
        p->lastFlag = flag;
    } else if (auto* p = v.record<RainbowParameters>()) {
        *p = {colourOf(s), u32(1), bool(flag), u32(2), i32(1), flag, three, u16(1), u16(2)};
    } else if (auto* p = v.record<StrobeParameters>()) {
        *p = {colourOf(s), i32(1), i32(2), flag};
    } else if (auto* p = v.record<ShimmerParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), i32(1), u32(1)};
    } else if (auto* p = v.record<ColourSequenceParameters>()) {
        *p = {{colourOf(s), colourOf(s + 2), colourOf(s + 3)}, bool(flag), u32(1), i32(1), u32(2), u16(1), u16(2), flag, three};
    } else if (auto* p = v.record<ChaseParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), u32(1), u16(1), u16(2), bool(flag), u32(2), seven, three, flag, u16(3), u16(4)};
    } else if (auto* p = v.record<SingleColourParameters>()) {
        *p = {colourOf(s), bool(flag), u32(1), seven, u16(1), u16(2), u32(2), flag, u16(3), u16(4)};
    } else if (auto* p = v.record<FlickerParameters>()) {
        *p = {gradientOf(s), i32(1), u16(1), flag, {u16(2), u16(3), u16(4), u16(5)}, false};
    } else if (auto* p = v.record<ColourPairParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), flag};
    } else if (auto* p = v.record<SingleChaseParameters>()) {
        *p = {colourOf(s), colourOf(s + 1), bool(flag), u32(1), u16(1), u16(2), seven, three, u16(3), flag, u16(4), u16(5)};
    } else if (auto* p = v.record<TwoColourParameters>()) {
        *p = {colourOf(s), colourOf(s + 1)};
    } else if (auto* p = v.record<NamedValueParameters>()) {
        // The names are the same for every s, so merging two samples replaces both entries instead
        // of appending two more.
        p->entries = {{QStringLiteral("speed"), u32(1)}, {QStringLiteral("size"), u32(2)}};
    } else if (auto* p = v.record<DmxRecordingParameters>()) {
        *p = {u32(1), bool(flag), u32(2), i32(5), int32_t(s * 1000)};
    } else if (auto* p = v.record<StaticSceneParameters>()) {
        p->staticSceneId = u32(1);
    } else if (auto* p = v.record<DaliByteParameters>()) {
        *p = {uint8_t(s), uint8_t(s % 16)};
    } else if (auto* p = v.record<DaliColourParameters>()) {
        *p = {colourOf(s), uint8_t(s % 16)};
    } else if (auto* p = v.record<DaliValueParameters>()) {
        *p = {uint8_t(s), uint16_t(s + 100), uint8_t(s % 16)};
    }
    return v;
}

bool sameValue(const ParameterValue& a, const ParameterValue& b)
{
    // equals() leaves out the template number, so it is compared here. For a kind without a record
    // equals() is false, and so is this.
    return a.kind() == b.kind() && a.templateNumber == b.templateNumber && a.equals(b);
}

stream_version_test::StreamForm<ParameterValue> valueForm()
{
    auto form = stream_version_test::bodyForm<ParameterValue>();
    // Round trips compare with sameValue(), so a lost template number fails them too.
    form.equal = sameValue;
    return form;
}

// As a timeline element reads its value: for streams before 100 the element has set the
// kind and put the palette (red and blue unless given) on the stream first.
stream_version_test::StreamForm<ParameterValue> ownedForm(int32_t kind, std::vector<RGBData> palette = {red, blue})
{
    auto form = valueForm();
    // Streams before 100 do not hold the kind, so it has to be in place before read() can choose a
    // record.
    form.make = [kind] {
        ParameterValue v;
        v.setKind(kind);
        return v;
    };
    // The palette is captured by copy because the returned form is used after this function's
    // parameters are gone.
    form.read = [palette](InStream& in, ParameterValue& v) {
        // From 100 to 350 the value reads a palette from its own bytes, and from 351 the colours
        // stand in the record, so the owner supplies one to older streams only.
        if (in.version() < 100)
            in.setContextValue(ParameterValue::LEGACY_PALETTE_CONTEXT, QVariant::fromValue(palette));
        v.read(in);
    };
    return form;
}

TEST(ParameterValue, KindsOwnTheirPayloads)
{
    ParameterValue v;
    EXPECT_EQ(v.kind(), ParameterValue::NO_KIND);
    EXPECT_EQ(v.templateNumber, ParameterValue::NO_TEMPLATE);
    EXPECT_FALSE(v.equals(ParameterValue())) << "kind -1 has no payload rule";

    v = sample(11, 1);
    EXPECT_EQ(v.templateNumber, 41);
    // Setting the kind it already has must not rebuild the record, or the fields of the sample
    // would be lost.
    v.setKind(11);
    EXPECT_EQ(v.templateNumber, 41) << "the same kind keeps the payload and template number";
    EXPECT_EQ(v.record<SingleColourParameters>()->u32, 100002u);
    EXPECT_EQ(v.record<ChaseParameters>(), nullptr);

    // A real change of kind starts a fresh record and drops the template number, which belonged to
    // the old one.
    v.setKind(7);
    EXPECT_EQ(v.templateNumber, ParameterValue::NO_TEMPLATE);
    ASSERT_NE(v.record<ChaseParameters>(), nullptr);
    EXPECT_EQ(v.record<ChaseParameters>()->firstColour, unsetColour);

    // A fresh colour here is a complete black, not the unset colour that kind 7 starts with. When
    // kind 302 is merged, the unset colour means "leave alone".
    v.setKind(302);
    EXPECT_EQ(v.record<DaliColourParameters>()->colour, RGBData(0, 0, 0, 255, 128, RGBData::COMPLETE));
    v.setKind(15);
    EXPECT_EQ(*v.record<DmxRecordingParameters>(), (DmxRecordingParameters{0xffffffff, false, 1, 0, 0}));

    // Unknown kinds carry no payload and never compare equal.
    v.setKind(42);
    // The value differs even from itself, so an equals() result of false does not prove a change
    // when the kind is unknown.
    EXPECT_FALSE(v.equals(v));
    v.reset();
    EXPECT_EQ(v.kind(), ParameterValue::NO_KIND);

    // The template number is not compared.
    ParameterValue a = sample(100, 1);
    ParameterValue b = sample(100, 1);
    // Shows that two values can be equal under equals() and still not be the same under
    // sameValue().
    b.templateNumber = 7;
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(sample(100, 2)));
}

TEST(ParameterValue, CopiesAreDeepAndMovesTakeThePayload)
{
    for (const int32_t kind : everyKind) {
        const ParameterValue original = sample(kind, 3);
        ParameterValue copy = original;
        EXPECT_TRUE(sameValue(copy, original)) << kind;
        // Gives the copy a new record; if the two shared one, the original would change along with
        // it.
        copy = sample(kind, 4);
        EXPECT_TRUE(sameValue(original, sample(kind, 3))) << kind << ": changing the copy changed the original";
        EXPECT_FALSE(copy.equals(original)) << kind;

        ParameterValue moved = std::move(copy);
        EXPECT_TRUE(sameValue(moved, sample(kind, 4))) << kind;
        // Read after the move on purpose: the source must fall back to no kind, so that its kind
        // never promises a record it has given away.
        EXPECT_EQ(copy.kind(), ParameterValue::NO_KIND) << kind;
    }
    ParameterValue list = sample(6, 1);
    ParameterValue other = list;
    // Writing through the record pointer tests the list inside the record, which assigning a whole
    // new value would not.
    other.record<ColourSequenceParameters>()->colours[0] = blue;
    EXPECT_EQ(list.record<ColourSequenceParameters>()->colours[0], colourOf(1));
}

TEST(ParameterValue, EveryKindSurvivesBothStreamForms)
{
    for (const int32_t kind : everyKind)
        stream_version_test::expectRoundTrip(valueForm(), sample(kind, 5), "kind " + std::to_string(kind));
    // Cannot go through expectRoundTrip(), since a value of unknown kind never equals another. The
    // bytes and the two envelope fields are checked instead: 250 is 000000fa, the template number
    // follows, and no record is written.
    ParameterValue unknown;
    unknown.setKind(250);
    unknown.templateNumber = 3;
    const QByteArray bytes = stream_version_test::currentBytes(valueForm(), unknown);
    EXPECT_EQ(bytes.toHex(), QByteArray("000000fa0003"));
    const ParameterValue read = stream_version_test::readVersion(valueForm(), bytes, currentStreamVersion);
    EXPECT_EQ(read.kind(), 250);
    EXPECT_EQ(read.templateNumber, 3);
    // No kind is -1, four bytes of ff, and no template number adds two more.
    EXPECT_EQ(stream_version_test::currentBytes(valueForm(), ParameterValue()).toHex(), QByteArray("ffffffffffff"));
}

TEST(ParameterValue, StreamFormOfASingleColourValue)
{
    ParameterValue v;
    v.setKind(11);
    // Two different bytes make the byte order visible.
    v.templateNumber = 0x0102;
    *v.record<SingleColourParameters>() = {red, true, 1000, 3, 4, 5, 6, 1, 7, 8};
    // The fields follow the kind and template number in the record's order without a tag or length
    // for the record itself. A reader that disagrees about one field's width therefore misreads
    // all that follow.
    const QByteArray expected = StreamBytes()
                                    .u32(11).u16(0x0102)
                                    .hex("ff0000ff801f")                         // colour
                                    .boolean(true).u32(1000)                     // time flag, cycle value
                                    .u16(3).u16(4).u16(5).u32(6).boolean(true)   // style, u16, u16, u32, flag
                                    .u16(7).u16(8);
    stream_version_test::expectCurrentBytes(valueForm(), v, expected);
}

TEST(ParameterValue, EnvelopeVersionGates)
{
    // A strobe payload: colour, loop time, second i32, flag.
    const auto strobe = [](bool colourInStream) {
        StreamBytes b;
        // Green is in neither palette, so a green result can only have come from the record's own
        // bytes.
        if (colourInStream)
            b.hex("00ff00ff801f");
        return b.u32(500).u32(7).boolean(true);
    };
    // Before 103 a colour's last byte was 1 for a complete colour.
    const auto palette = [](const char* complete = "1f") {
        // Blue comes first here, while the owner's palette starts with red. The first entry thus
        // tells which of the two palettes supplied the colour.
        return StreamBytes().tag(6).u32(2).hex("0000ffff80").hex(complete).hex("ff0000ff801f");
    };
    const auto colour = [](RGBData expected, uint16_t templateNumber) {
        // The check runs after colour() has returned, so it holds its expected values by copy.
        return [=](const ParameterValue& v) {
            // Leaves the check on a wrong kind, before the record pointers below could be null.
            ASSERT_EQ(v.kind(), 4);
            EXPECT_EQ(v.record<StrobeParameters>()->colour, expected);
            EXPECT_EQ(v.record<StrobeParameters>()->loopTime, 500);
            EXPECT_EQ(v.templateNumber, templateNumber);
        };
    };
    // The rows stand on both sides of each gate. Version 100 brings the kind and palette into the
    // envelope, 351 drops the palette and moves the colours into the record, and 352 adds the
    // template number. Before that the template number reads as 0xffff, meaning none.
    const VersionRow<ParameterValue> rows[] = {
        {"no kind, palette or template number", 99, strobe(false), colour(red, 0xffff)},
        {"kind and palette", 100, StreamBytes().u32(4).append(palette("01")).append(strobe(false)), colour(blue, 0xffff)},
        {"last palette", 350, StreamBytes().u32(4).append(palette()).append(strobe(false)), colour(blue, 0xffff)},
        {"kind only, colours in the stream", 351, StreamBytes().u32(4).append(strobe(true)),
         colour(RGBData(0, 255, 0, 255, 128, 0x1f), 0xffff)},
        {"template number", 352, StreamBytes().u32(4).u16(9).append(strobe(true)),
         colour(RGBData(0, 255, 0, 255, 128, 0x1f), 9)},
    };
    stream_version_test::expectVersionRows(ownedForm(4), rows);

    // The palette read by the envelope stays on the stream for the owner to clear.
    ParameterValue v;
    const QByteArray bytes = StreamBytes().u32(4).append(palette()).append(strobe(false));
    lx_objects_test::readBinary(bytes, 200, [&](InStream& in) {
        v.read(in);
        // The type is checked along with the contents, because QVariant hands out a
        // default-constructed value when asked for a type it cannot convert to.
        const QVariant stored = in.contextValue(ParameterValue::LEGACY_PALETTE_CONTEXT);
        EXPECT_EQ(stored.metaType().name(), QByteArray("std::vector<RGBData>"));
        EXPECT_EQ(stored, QVariant::fromValue(std::vector<RGBData>{blue, red}));
    });
}

// Old streams take colours from the palette; an entry the palette lacks leaves the
// default colour instead of reading past its end.
TEST(ParameterValue, PaletteEntriesOutOfRangeGiveTheDefaultColour)
{
    // Version 300 keeps the palette in the envelope but has no template number yet. Entry 0 is
    // blue and later ones are red, so the result shows which entry a field used.
    const auto read = [](int32_t kind, int paletteSize, const QByteArray& payload) {
        StreamBytes b;
        b.u32(uint32_t(kind)).tag(6).u32(uint32_t(paletteSize));
        for (int i = 0; i < paletteSize; ++i)
            b.hex(i == 0 ? "0000ffff801f" : "ff0000ff801f");
        return stream_version_test::readVersion(valueForm(), b.append(payload), 300);
    };
    // The second colour comes from entry 0 and the first from entry 1, the reverse of what the
    // field names suggest. With one entry only the second colour is found.
    const ParameterValue shimmer = read(5, 1, StreamBytes().u32(1).u32(2));
    EXPECT_EQ(shimmer.record<ShimmerParameters>()->secondColour, blue);   // entry 0
    EXPECT_EQ(shimmer.record<ShimmerParameters>()->firstColour, unsetColour);
    const ParameterValue shimmer2 = read(5, 2, StreamBytes().u32(1).u32(2));
    EXPECT_EQ(shimmer2.record<ShimmerParameters>()->firstColour, red);    // entry 1

    // With an empty palette even entry 0 is missing, and both colours stay at their default. The
    // bool is the whole payload.
    const ParameterValue pair = read(10, 0, StreamBytes().boolean(true));
    EXPECT_EQ(pair.record<ColourPairParameters>()->firstColour, unsetColour);
    EXPECT_EQ(pair.record<ColourPairParameters>()->secondColour, unsetColour);

    // A colour list takes the whole palette, an empty one included.
    const QByteArray sequence = StreamBytes().boolean(false).u32(10).u32(1).u32(2).u16(3).u16(4).boolean(true).u8(1);
    EXPECT_EQ(read(6, 2, sequence).record<ColourSequenceParameters>()->colours, (std::vector<RGBData>{blue, red}));
    // The list stays empty; no default colour is put in to fill it.
    EXPECT_TRUE(read(6, 0, sequence).record<ColourSequenceParameters>()->colours.empty());

    // Before 100 the owner may have put no palette on the stream at all.
    ParameterValue v;
    // The record of kind 13 is just its two colours. Before 100 those come from the palette, so an
    // empty stream is a complete value.
    v.setKind(13);
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray(), 90, [&](InStream& in) { v.read(in); }));
    EXPECT_EQ(v.record<TwoColourParameters>()->firstColour, unsetColour);
}

TEST(ParameterValue, LegacyKindZeroBecomesSingleColour)
{
    // Kind 0 is followed by no payload, and the resulting kind 11 record must hold these exact
    // values. They are spelled out, so a change to the conversion shows here.
    const auto legacy = [](const ParameterValue& v) {
        ASSERT_EQ(v.kind(), 11);
        EXPECT_EQ(v.templateNumber, ParameterValue::NO_TEMPLATE);
        EXPECT_EQ(*v.record<SingleColourParameters>(),
                  (SingleColourParameters{unsetColour, true, 1000, 0, 128, 128, 0, 0, 1, 1}));
    };
    // Covers the three places the kind can come from. In the current stream the template number 12
    // is read past but not kept.
    const VersionRow<ParameterValue> rows[] = {
        {"kind set by the owner", 99, QByteArray(), legacy},
        {"kind in the stream", 200, StreamBytes().u32(0).tag(6).u32(0), legacy},
        {"current stream", currentStreamVersion, StreamBytes().u32(0).u16(12), legacy},
    };
    stream_version_test::expectVersionRows(ownedForm(0), rows);
}

TEST(ParameterValue, RecordVersionGates)
{
    // Kind 3 before 100: the payload alone, its colour from the palette; the i32 from 29.
    const QByteArray rainbow = StreamBytes().boolean(true).u32(10).u32(11).boolean(true).u16(1).u16(2).u8(2);
    // Kind 7 from 352 (envelope: kind and template number): the u32 from 353; a density
    // of 0 reads as 100.
    const auto chase = [](bool withU32, uint16_t density) {
        StreamBytes b;
        b.u32(7).u16(0).hex("ff0000ff801f").hex("0000ffff801f").boolean(true).u32(10).u16(1).u16(2);
        if (withU32)
            b.u32(77);
        return QByteArray(b.u16(3).u8(1).u16(density).u16(4).boolean(false));
    };
    // Kind 9 before 100: the legacy flag above 56, except 62.
    const auto flicker = [](bool withFlag) {
        StreamBytes b;
        b.tag(185).u16(0).u32(45000).u16(1).boolean(true).u16(2).u16(3).u16(4).u16(5);
        // Written as false because a missing flag reads as true.
        if (withFlag)
            b.boolean(false);
        return QByteArray(b);
    };
    // Kind 2, colours from the palette: the last flag from version 121.
    const auto sample2 = [](bool withFlag) {
        StreamBytes b;
        // Again false, as the flag reads as 1 when it is absent.
        b.boolean(true).u32(5).u16(2).u32(9).u16(8).u16(1).u16(2).u16(3);
        if (withFlag)
            b.boolean(false);
        return QByteArray(b);
    };
    // Kind 303: the middle field widened to u16 from version 305.
    const auto dali303 = [](bool wide) {
        StreamBytes b;
        // The envelope of these versions still carries a palette, here an empty one. The middle
        // value 200 fits in one byte, so the narrow and the wide stream must give the same record.
        b.u32(303).tag(6).u32(0).u8(1);
        return QByteArray(wide ? b.u16(200).u8(5) : b.u8(200).u8(5));
    };

    // Groups the rows by kind, because the owner has to set a different kind for each group before
    // reading.
    struct KindRows
    {
        int32_t kind;
        std::vector<VersionRow<ParameterValue>> rows;
    };
    const KindRows table[] = {
        {3,
         {{"i32 absent", 28, rainbow,
           [](const ParameterValue& v) {
               // The value a rainbow gets when the stream is too old to hold the field.
               EXPECT_EQ(v.record<RainbowParameters>()->i32, 65536);
               // No colour is in these bytes; it is the first entry of the owner's palette.
               EXPECT_EQ(v.record<RainbowParameters>()->colour, red);
           }},
          {"i32 present", 29, StreamBytes().append(rainbow).u32(0xfffffffe),
           [](const ParameterValue& v) { EXPECT_EQ(v.record<RainbowParameters>()->i32, -2); }}}},
        {7,
         {{"u32 absent", 352, chase(false, 5),
           [](const ParameterValue& v) {
               // A missing field takes 1, while the density of 5 passes through unchanged.
               EXPECT_EQ(v.record<ChaseParameters>()->u32, 1u);
               EXPECT_EQ(v.record<ChaseParameters>()->density, 5);
               EXPECT_EQ(v.record<ChaseParameters>()->secondColour, blue);
           }},
          {"u32 present, density 0", 353, chase(true, 0),
           [](const ParameterValue& v) {
               EXPECT_EQ(v.record<ChaseParameters>()->u32, 77u);
               // A stored 0 is replaced on reading, so code that uses a chase read this way does
               // not meet a density of 0.
               EXPECT_EQ(v.record<ChaseParameters>()->density, 100);
           }}}},
        {9,
         {{"no flag", 56, flicker(false), [](const ParameterValue& v) { EXPECT_TRUE(v.record<FlickerParameters>()->legacyFlag); }},
          {"flag read", 57, flicker(true), [](const ParameterValue& v) { EXPECT_FALSE(v.record<FlickerParameters>()->legacyFlag); }},
          {"62 has none", 62, flicker(false), [](const ParameterValue& v) { EXPECT_TRUE(v.record<FlickerParameters>()->legacyFlag); }},
          {"63 has it", 63, flicker(true), [](const ParameterValue& v) { EXPECT_FALSE(v.record<FlickerParameters>()->legacyFlag); }}}},
        {2,
         {{"no last flag", 99, sample2(false),
           [](const ParameterValue& v) {
               EXPECT_EQ(v.record<ColourSampleParameters>()->lastFlag, 1);
               // The list takes over the owner's palette in its order. In the row for 121 the
               // envelope brings its own, empty palette instead.
               EXPECT_EQ(v.record<ColourSampleParameters>()->colours, (std::vector<RGBData>{red, blue}));
           }},
          {"last flag", 121, StreamBytes().u32(2).tag(6).u32(0).append(sample2(true)),
           [](const ParameterValue& v) { EXPECT_EQ(v.record<ColourSampleParameters>()->lastFlag, 0); }}}},
        {303,
         {{"narrow", 304, dali303(false),
           [](const ParameterValue& v) { EXPECT_EQ(*v.record<DaliValueParameters>(), (DaliValueParameters{1, 200, 5})); }},
          {"wide", 305, dali303(true),
           [](const ParameterValue& v) { EXPECT_EQ(*v.record<DaliValueParameters>(), (DaliValueParameters{1, 200, 5})); }}}},
        {302,
         {{"colour in the stream even before 351", 200, StreamBytes().u32(302).tag(6).u32(0).hex("0102030405ff").u8(7),
           [](const ParameterValue& v) {
               // This kind ignores the palette and reads its colour in place. The mask byte ff is
               // kept as it is, not cut down to the five known bits.
               EXPECT_EQ(*v.record<DaliColourParameters>(), (DaliColourParameters{RGBData(1, 2, 3, 4, 5, 0xff), 7}));
           }}}},
    };
    for (const KindRows& kindRows : table) {
        // The row names do not mention the kind, so a failure needs it added here.
        SCOPED_TRACE("kind " + std::to_string(kindRows.kind));
        stream_version_test::expectVersionRows(ownedForm(kindRows.kind),
                                               std::span<const VersionRow<ParameterValue>>(kindRows.rows));
    }
}

// Kind 6 of streams up to 57 (and 62) timed a back-and-forth sequence by one way through
// its n colours; it now takes 2n - 2 steps.
TEST(ParameterValue, OlderSequencesRescaleTheirCycle)
{
    const auto sequence = [](uint8_t mode) {
        return QByteArray(StreamBytes().boolean(true).u32(1000).u32(1).u32(2).u16(3).u16(4).boolean(false).u8(mode));
    };
    struct Row
    {
        uint16_t version;
        std::size_t colours;
        uint8_t mode;
        uint32_t cycle;
    };
    // Three colours give 1000 * (2 * 3 - 2) / 3 = 1333, rounded down. Two colours take two steps
    // either way, so nothing changes. One colour would give 0 steps and no colours would divide by
    // 0, so both keep the stored cycle. Mode 1 is not rescaled, and version 62 behaves like 57
    // although 58 does not.
    const Row rows[] = {
        {57, 3, 2, 1333}, {57, 1, 2, 1000}, {57, 0, 2, 1000}, {57, 3, 1, 1000},
        {58, 3, 2, 1000}, {62, 3, 2, 1333}, {63, 3, 2, 1000}, {40, 2, 2, 1000},
    };
    for (const Row& row : rows) {
        // The payload holds no colours in these versions; the size of the owner's palette sets n.
        const ParameterValue v = stream_version_test::readVersion(ownedForm(6, std::vector<RGBData>(row.colours, red)),
                                                                  sequence(row.mode), row.version);
        EXPECT_EQ(v.record<ColourSequenceParameters>()->cycleValue, row.cycle)
            << "version " << row.version << ", " << row.colours << " colours, mode " << int(row.mode);
        EXPECT_EQ(v.record<ColourSequenceParameters>()->colours.size(), row.colours);
    }
}

// Kind 8 of streams before 111 holds the old white record.
TEST(ParameterValue, OldWhiteRecordsBecomeColours)
{
    // The old record starts with level and temperature where later ones have no such pair, so
    // reading it in the newer layout would misplace every field.
    const auto white = [](uint16_t level, uint16_t temperature, uint16_t style) {
        return QByteArray(StreamBytes().u16(level).u16(temperature).boolean(true).u32(900).u16(style).u16(6)
                              .u32(7).u8(1).u16(8).u16(9));
    };
    const auto expectWhite = [](RGBData colour, uint16_t style, uint16_t level) {
        return [=](const ParameterValue& v) {
            // The old level moves behind the style, the temperature becomes the fifth byte of the
            // colour, and the remaining fields keep their order.
            const SingleColourParameters expected{colour, true, 900, style, level, 6, 7, 1, 8, 9};
            EXPECT_EQ(*v.record<SingleColourParameters>(), expected);
        };
    };
    // The palette entry 1, 2, 3 is read but must not show up in the old records, which turn out
    // white or grey. Only the row for 111 takes it as its colour.
    const QByteArray envelope = StreamBytes().u32(8).tag(6).u32(1).hex("010203ff801f");
    // In style 0 the level also dims the colour: 128 turns full white into 128, 128, 128. In style
    // 2 the colour stays at 255 and the level is just stored. A temperature of 300 does not fit
    // the colour's byte and is held at 255.
    const VersionRow<ParameterValue> rows[] = {
        {"dimmed by the level", 110, StreamBytes().append(envelope).append(white(128, 60, 0)),
         expectWhite(RGBData(128, 128, 128, 255, 60, 0x1f), 0, 128)},
        {"temperature limited", 99, white(255, 300, 0), expectWhite(RGBData(255, 255, 255, 255, 255, 0x1f), 0, 255)},
        {"another style stays full", 110, StreamBytes().append(envelope).append(white(128, 60, 2)),
         expectWhite(RGBData(255, 255, 255, 255, 60, 0x1f), 2, 128)},
        {"the current record from 111, its colour from the palette", 111,
         StreamBytes().append(envelope).boolean(true).u32(900).u16(0).u16(128).u16(6).u32(7).boolean(true).u16(8).u16(9),
         expectWhite(RGBData(1, 2, 3, 255, 128, 0x1f), 0, 128)},
    };
    stream_version_test::expectVersionRows(ownedForm(8), rows);
}

TEST(ParameterValue, ContourAnglesOfOlderStreams)
{
    struct Row
    {
        uint16_t angle;
        uint8_t type;
        uint16_t version;
        uint16_t converted;
    };
    // The results before version 439 follow 90 - angle, wrapped into 0 to 359: 0 gives 90, 90
    // gives 0, and 100 gives -10, hence 350. An angle of 45 maps to itself. From 439 the angle is
    // taken as stored.
    const Row rows[] = {
        {0, 6, 438, 90}, {0, 6, 439, 0}, {100, 0, 300, 350}, {90, 3, 438, 0},
        {45, 4, 100, 45}, {45, 5, 100, 45}, {45, 7, 100, 45}, {45, 8, 100, 45},
    };
    for (const Row& row : rows)
        EXPECT_EQ(convertedContourAngle(row.angle, row.type, row.version), row.converted)
            << row.angle << " type " << int(row.type) << " version " << row.version;
}

// Every kind's stream layout, at the current version and as older streams hold it. The
// fingerprints were taken from the records as they stood; a difference is a change of
// bytes (the failure prints what the record does now).
TEST(ParameterValue, EveryKindKeepsItsStreamLayout)
{
    // A reordered, widened or dropped field changes a fingerprint even when writer and reader
    // still agree with each other, which a round trip would not notice. Replacing a value here
    // accepts the new bytes, so first make sure that existing streams can still be read.
    const parameter_layout_test::LayoutRow rows[] = {
        {1, "36c1db2d20b6b9317337e8e53423da63"},
        {2, "cc5d905c6547af5dbd2eb5dca66418e8"},
        {3, "8aa59f7bd4ccbe328aa7baa89b0b4eda"},
        {4, "0a55e65e9b34549f1f7e1fa2b1bb938a"},
        {5, "6b6922893c90599230ab4c1d5179ee1f"},
        {6, "e91c283627d9fef045417c37fcaa2879"},
        {7, "d615619591ef435b69e2a1bbebd48cfd"},
        {8, "568c7bca9676c090694ae40433ad9d48"},
        {9, "fd781893531a8be7d329c84efba0932e"},
        {10, "7da82431e405487123aa170a8c5abb49"},
        {11, "2f1323e4e5a7f63ea0f3ce8078a6bc4c"},
        {12, "e681059d6d6bd0c7952a4bf8da9d975c"},
        {13, "5725c03a7f992c95fbef2129a6a15f6b"},
        {14, "848f3677f77236e0ae7f88b884540d49"},
        {15, "118ec7de8bde277d486925289df2518c"},
        {100, "f4849889842b1a3fe572264ba6c3da8b"},
        {300, "9cf78552da96ef7c03f0a0091ea1304d"},
        {301, "66df43eaff0e7f7a9dd681905e9a8db5"},
        {302, "7d62d03c3d67114ef083c7ad68ff267c"},
        {303, "ba4c9ab021e8cfb5b37d77f00854aa5a"},
    };
    for (const auto& row : rows) {
        // Filled by the fingerprint call and printed on failure, since a hash alone does not tell
        // which field moved.
        std::string details;
        // sample(kind, 5) uses colour numbers 5 to 8, so colourOf(9) in the palette is not one of
        // the record's own.
        EXPECT_EQ(parameter_layout_test::layoutFingerprint(sample(row.kind, 5), {red, blue, colourOf(9)}, &details),
                  row.fingerprint)
            << "kind " << row.kind << "\n" << details;
    }
}

} // namespace parameter_value_test

namespace parameter_merge_test {

using parameter_value_test::blue;
using parameter_value_test::colourOf;
using parameter_value_test::everyKind;
using parameter_value_test::red;
using parameter_value_test::sample;
using parameter_value_test::sameValue;
using parameter_value_test::unsetColour;
using namespace ParameterMarker;

// A colour that changes no byte.
constexpr RGBData noColour(0, 0, 0, 0, 0, 0);

// A change record of the kind whose every field holds its unset marker.
ParameterValue markerChange(int32_t kind)
{
    // The template number stays unset as well. Some markers differ from the usual ones: a
    // rainbow's i32 uses 0, kind 302 uses the unset colour because it would copy noColour whole,
    // and empty colour lists and gradients mean no change. The bools have no marker: a time flag
    // counts only with a set cycle value, and flicker's legacy flag is never taken over.
    ParameterValue v;
    v.setKind(kind);
    if (auto* p = v.record<GradientParameters>()) {
        *p = {ColourGradient(), U16, U16};
    } else if (auto* p = v.record<ColourSampleParameters>()) {
        // The colour list is left empty, which keeps the target's colours, and the time flag needs
        // no value while the cycle is unset.
        p->cycleValue = CYCLE;
        p->sampleCount = U16;
        p->firstI32 = I32;
        p->seed = U16;
        p->threeU16 = {U16, U16, U16};
        p->lastFlag = FLAG;
    } else if (auto* p = v.record<RainbowParameters>()) {
        *p = {noColour, CYCLE, true, U32, 0, FLAG, THREE_VALUED, U16, U16};
    } else if (auto* p = v.record<StrobeParameters>()) {
        *p = {noColour, I32, I32, FLAG};
    } else if (auto* p = v.record<ShimmerParameters>()) {
        *p = {noColour, noColour, I32, U32};
    } else if (auto* p = v.record<ColourSequenceParameters>()) {
        *p = {{}, true, CYCLE, I32, U32, U16, U16, FLAG, THREE_VALUED};
    } else if (auto* p = v.record<ChaseParameters>()) {
        *p = {noColour, noColour, CYCLE, U16, U16, true, U32, SEVEN_VALUED, THREE_VALUED, FLAG, U16, U16};
    } else if (auto* p = v.record<SingleColourParameters>()) {
        *p = {noColour, true, CYCLE, SEVEN_VALUED, U16, U16, U32, FLAG, U16, U16};
    } else if (auto* p = v.record<FlickerParameters>()) {
        *p = {ColourGradient(), I32, U16, FLAG, {U16, U16, U16, U16}, true};
    } else if (auto* p = v.record<ColourPairParameters>()) {
        *p = {noColour, noColour, FLAG};
    } else if (auto* p = v.record<SingleChaseParameters>()) {
        *p = {noColour, noColour, true, CYCLE, U16, U16, SEVEN_VALUED, THREE_VALUED, U16, FLAG, U16, U16};
    } else if (auto* p = v.record<TwoColourParameters>()) {
        *p = {noColour, noColour};
    } else if (auto* p = v.record<NamedValueParameters>()) {
        // An empty list would clear the target, so the no-change record needs an entry, one with a
        // name and no value.
        p->entries = {{QStringLiteral("speed"), std::nullopt}};
    } else if (auto* p = v.record<DmxRecordingParameters>()) {
        *p = {U32, true, CYCLE, I32, I32};
    } else if (auto* p = v.record<StaticSceneParameters>()) {
        p->staticSceneId = U32;
    } else if (auto* p = v.record<DaliByteParameters>()) {
        *p = {BYTE, FADE_TIME_CODE};
    } else if (auto* p = v.record<DaliColourParameters>()) {
        *p = {unsetColour, FADE_TIME_CODE};
    } else if (auto* p = v.record<DaliValueParameters>()) {
        *p = {BYTE, DaliValueParameters::VALUE_MARKER, FADE_TIME_CODE};
    }
    return v;
}

TEST(ParameterValueMerge, MarkersLeaveEveryFieldAlone)
{
    // Includes kind 2: a change without any set field must not draw its colours again, or the
    // second colour of the sample would be lost.
    for (const int32_t kind : everyKind) {
        ParameterValue target = sample(kind, 1);
        target.assignFrom(markerChange(kind));
        EXPECT_TRUE(sameValue(target, sample(kind, 1))) << "kind " << kind;
    }
}

TEST(ParameterValueMerge, SetFieldsAreCopied)
{
    for (const int32_t kind : everyKind) {
        if (kind == 2)
            continue;   // regenerates its colours; below
        ParameterValue target = sample(kind, 1);
        target.assignFrom(sample(kind, 2));
        // The template number is part of the comparison and has to go from 41 to 42.
        EXPECT_TRUE(sameValue(target, sample(kind, 2))) << "kind " << kind;
    }
    // The template number is copied unless the change has none; a change of another kind
    // merges nothing else.
    ParameterValue target = sample(4, 1);
    ParameterValue change = sample(4, 2);
    change.templateNumber = ParameterValue::NO_TEMPLATE;
    target.assignFrom(change);
    EXPECT_EQ(target.templateNumber, 41);
    // Kind 5 into kind 4: just the template number 43 arrives, and the target keeps its kind and
    // record.
    target.assignFrom(sample(5, 3));
    EXPECT_EQ(target.templateNumber, 43);
    EXPECT_EQ(target.kind(), 4);
}

TEST(ParameterValueMerge, ColoursMergeByTheirSetFlags)
{
    struct Row
    {
        RGBData target, change, merged;
    };
    // Bytes without their bit are ignored whatever they hold, so the 9s of the first row have no
    // effect. Set bits are added to the target's mask: 0 merged with blue and level ends up with
    // those two, and a complete target stays complete.
    const Row rows[] = {
        {red, RGBData(9, 9, 9, 9, 9, 0), red},
        {red, RGBData(9, 8, 7, 6, 5, RGBData::GREEN_BIT), RGBData(255, 8, 0, 255, 128, 0x1f)},
        {RGBData(1, 2, 3, 4, 5, 0), RGBData(9, 8, 7, 6, 5, RGBData::BLUE_BIT | RGBData::LEVEL_BIT),
         RGBData(1, 2, 7, 4, 5, RGBData::BLUE_BIT | RGBData::LEVEL_BIT)},
        // The unset colour of a fresh payload still sets alpha and level.
        {RGBData(1, 2, 3, 4, 5, 0), unsetColour, RGBData(1, 2, 3, 255, 128, 0x18)},
    };
    for (const Row& row : rows) {
        RGBData merged = row.target;
        mergeColour(merged, row.change);
        EXPECT_EQ(merged, row.merged);
    }
}

TEST(ParameterValueMerge, ColourListsMergeEntryByEntry)
{
    struct Row
    {
        const char* what;
        std::vector<RGBData> target, change, merged;
    };
    const RGBData greenOnly(0, 200, 0, 0, 0, RGBData::GREEN_BIT);
    // Entries present in both lists merge by mask, so red with green 200 becomes 255, 200, 0. An
    // entry beyond the target's end has nothing to merge with and keeps its partial mask. Since an
    // empty change means "keep", a list cannot be emptied this way.
    const Row rows[] = {
        {"an empty change keeps the list", {red, blue}, {}, {red, blue}},
        {"shorter change cuts", {red, blue}, {greenOnly}, {RGBData(255, 200, 0, 255, 128, 0x1f)}},
        {"longer change copies new entries whole", {red}, {noColour, greenOnly},
         {red, greenOnly}},
        {"into an empty list", {}, {blue}, {blue}},
    };
    for (const Row& row : rows) {
        std::vector<RGBData> list = row.target;
        ParameterValue::copyRgbList(list, row.change);
        EXPECT_EQ(list, row.merged) << row.what;
    }
}

TEST(ParameterValueMerge, CycleValueCarriesTheTimeFlag)
{
    ParameterValue target = sample(11, 1);
    ParameterValue change = markerChange(11);
    // The flag is flipped while the cycle value still holds its marker, so the first merge must
    // ignore it.
    change.record<SingleColourParameters>()->timeFlag = !target.record<SingleColourParameters>()->timeFlag;
    target.assignFrom(change);
    EXPECT_TRUE(sameValue(target, sample(11, 1))) << "the time flag follows a set cycle value only";

    // 0 is a real cycle value, not a marker, and setting it brings the flag along.
    change.record<SingleColourParameters>()->cycleValue = 0;
    target.assignFrom(change);
    EXPECT_EQ(target.record<SingleColourParameters>()->cycleValue, 0u);
    EXPECT_EQ(target.record<SingleColourParameters>()->timeFlag, change.record<SingleColourParameters>()->timeFlag);
}

TEST(ParameterValueMerge, RangeEndsNeverCross)
{
    struct Row
    {
        int32_t changeStart, changeEnd, start, end;
    };
    // The target range is 20 to 30, and INT_MAX leaves an end as it is. When just one end is set
    // and passes the other, it takes the other with it: an end of 10 pulls the start down to 10,
    // and a start of 40 pushes the end up to 40. Two set ends are both taken as given.
    const Row rows[] = {
        {INT_MAX, 10, 10, 10},
        {40, INT_MAX, 40, 40},
        {INT_MAX, INT_MAX, 20, 30},
        {INT_MAX, 25, 20, 25},
        {25, INT_MAX, 25, 30},
        {5, 50, 5, 50},
        {-10, INT_MAX, -10, 30},
    };
    for (const Row& row : rows) {
        // A new target for each row, so no row starts from the range the previous one left.
        ParameterValue target;
        target.setKind(15);
        target.record<DmxRecordingParameters>()->rangeStart = 20;
        target.record<DmxRecordingParameters>()->rangeEnd = 30;
        ParameterValue change = markerChange(15);
        change.record<DmxRecordingParameters>()->rangeStart = row.changeStart;
        change.record<DmxRecordingParameters>()->rangeEnd = row.changeEnd;
        target.assignFrom(change);
        EXPECT_EQ(target.record<DmxRecordingParameters>()->rangeStart, row.start) << row.changeStart << ", " << row.changeEnd;
        EXPECT_EQ(target.record<DmxRecordingParameters>()->rangeEnd, row.end) << row.changeStart << ", " << row.changeEnd;
    }
}

TEST(ParameterValueMerge, KindRulesOfTheirOwn)
{
    // Kind 1 and 9 take a gradient only when the change's has points.
    ParameterValue flicker = sample(9, 1);
    // Set in both the target and the change, so the false below can come only from the merge
    // itself.
    flicker.record<FlickerParameters>()->legacyFlag = true;
    flicker.assignFrom(markerChange(9));
    EXPECT_FALSE(flicker.record<FlickerParameters>()->legacyFlag) << "every merge clears the legacy flag";
    EXPECT_EQ(flicker.record<FlickerParameters>()->gradient, parameter_value_test::gradientOf(1));

    // Kind 3 takes 0 as its i32 marker.
    ParameterValue rainbow = sample(3, 1);
    ParameterValue rainbowChange = markerChange(3);
    // INT_MAX marks an unset range end in kind 15, but here it is an ordinary value and is copied.
    rainbowChange.record<RainbowParameters>()->i32 = INT_MAX;
    rainbow.assignFrom(rainbowChange);
    EXPECT_EQ(rainbow.record<RainbowParameters>()->i32, INT_MAX);

    // Kind 302 copies its colour whole, unless the change's is the unset colour.
    ParameterValue dali = sample(302, 1);
    ParameterValue daliChange = markerChange(302);
    // With a mask of 0 the normal colour merge would change nothing; here all five components and
    // the mask itself arrive.
    daliChange.record<DaliColourParameters>()->colour = RGBData(5, 6, 7, 8, 9, 0);
    dali.assignFrom(daliChange);
    EXPECT_EQ(dali.record<DaliColourParameters>()->colour, RGBData(5, 6, 7, 8, 9, 0));

    // Kind 14: set entries replace or append; an empty change empties the list.
    ParameterValue named = sample(14, 1);
    ParameterValue namedChange;
    namedChange.setKind(14);
    // "size" is replaced where it stands, "new" goes to the end, and "speed" has no value and
    // keeps its 100001. The order of the target's entries therefore survives, whatever the order
    // of the change.
    namedChange.record<NamedValueParameters>()->entries = {
        {QStringLiteral("size"), 5u}, {QStringLiteral("new"), 6u}, {QStringLiteral("speed"), std::nullopt}};
    named.assignFrom(namedChange);
    const std::vector<NamedValueParameters::Entry> expected = {
        {QStringLiteral("speed"), 100001u}, {QStringLiteral("size"), 5u}, {QStringLiteral("new"), 6u}};
    EXPECT_EQ(named.record<NamedValueParameters>()->entries, expected);
    // A fresh kind 14 record has no entries, so merging one is enough to clear the target. Colour
    // lists treat an empty change the other way round.
    ParameterValue emptyChange;
    emptyChange.setKind(14);
    named.assignFrom(emptyChange);
    EXPECT_TRUE(named.record<NamedValueParameters>()->entries.empty());
}

// The stream counts kind-14 entries in 16 bits: a merge that would grow the list past
// that count is refused, so a save never writes a count that disagrees with its entries.
TEST(ParameterValueMerge, NamedValuesStayCountable)
{
    ParameterValue full;
    full.setKind(14);
    // The reference is used again after each merge, which works because merging the same kind
    // edits the record in place instead of replacing it.
    auto& entries = full.record<NamedValueParameters>()->entries;
    for (std::size_t i = 0; i < NamedValueParameters::MAX_ENTRIES; ++i)
        entries.push_back({QString::number(i), uint32_t(i)});
    ParameterValue change;
    change.setKind(14);
    // A known name overwrites its entry without growing the list, so it is accepted even at the
    // limit.
    change.record<NamedValueParameters>()->entries = {{QStringLiteral("7"), 70u}};
    full.assignFrom(change);
    EXPECT_EQ(entries[7].value, 70u);
    // An unknown name would need one more entry. The merge throws, and the list must have its old
    // size afterwards.
    change.record<NamedValueParameters>()->entries = {{QStringLiteral("one too many"), 1u}};
    EXPECT_THROW(full.assignFrom(change), std::length_error);
    EXPECT_EQ(entries.size(), NamedValueParameters::MAX_ENTRIES);

    // The largest permitted list still has to write a count that matches its entries.
    stream_version_test::expectRoundTrip(parameter_value_test::valueForm(), full);

    // Entries written without a value are dropped on reading.
    const QByteArray bytes = stream_version_test::StreamBytes()
                                 .u32(14).u16(0).u16(3)
                                 .boolean(true).string(QStringLiteral("a")).u32(1)
                                 .boolean(false)
                                 .boolean(true).string(QStringLiteral("b")).u32(2);
    // The count of 3 includes the entry without a value, which takes up one false byte and nothing
    // more. Reading must go past it to reach "b".
    const ParameterValue read = stream_version_test::readVersion(parameter_value_test::valueForm(), bytes, currentStreamVersion);
    const std::vector<NamedValueParameters::Entry> kept = {{QStringLiteral("a"), 1u}, {QStringLiteral("b"), 2u}};
    EXPECT_EQ(read.record<NamedValueParameters>()->entries, kept);
}

TEST(ParameterValueMerge, ColourSamplesRegenerateFromTheirSeed)
{
    ParameterValue target;
    target.setKind(2);
    // Stays valid through the merges below, since they keep the kind and with it the record.
    auto* p = target.record<ColourSampleParameters>();
    p->colours = {red, red, red, red};
    p->sampleCount = 4;
    p->seed = 1;

    // Only the seed changes: every colour after the first is drawn again.
    ParameterValue change = markerChange(2);
    change.record<ColourSampleParameters>()->seed = 2;
    target.assignFrom(change);
    // Stops the test on a wrong size before the colours are indexed.
    ASSERT_EQ(p->colours.size(), 4u);
    EXPECT_EQ(p->colours[0], red);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_NE(p->colours[i], red) << i;
        // Full saturation and value, like the first colour.
        EXPECT_EQ(std::max({p->colours[i].red, p->colours[i].green, p->colours[i].blue}), 255) << i;
        EXPECT_EQ(std::min({p->colours[i].red, p->colours[i].green, p->colours[i].blue}), 0) << i;
        EXPECT_EQ(p->colours[i].componentMask, RGBData::COMPLETE) << i;
    }
    // Copied, because the list behind p is cut further down.
    const std::vector<RGBData> seedTwo = p->colours;

    // The same seed, count and first colour give the same colours again.
    ParameterValue again;
    again.setKind(2);
    *again.record<ColourSampleParameters>() = *p;
    // The second colour is deliberately wrong and the list too short. Just the first colour, seed
    // and count may decide the result.
    again.record<ColourSampleParameters>()->colours = {red, blue};
    ParameterValue countChange = markerChange(2);
    // Equal to the count already stored, yet the merge must bring the two colours up to four.
    countChange.record<ColourSampleParameters>()->sampleCount = 4;
    again.assignFrom(countChange);
    EXPECT_EQ(again.record<ColourSampleParameters>()->colours, seedTwo);

    // A new count cuts or extends the list; an empty list stays empty.
    countChange.record<ColourSampleParameters>()->sampleCount = 2;
    target.assignFrom(countChange);
    // Cutting to two leaves the first two colours as they were, so the count does not influence
    // the colours drawn before it.
    EXPECT_EQ(p->colours, std::vector<RGBData>(seedTwo.begin(), seedTwo.begin() + 2));
    ParameterValue empty;
    empty.setKind(2);
    // With no first colour there is nothing to draw the others from, so a count of 2 adds none.
    empty.assignFrom(countChange);
    EXPECT_TRUE(empty.record<ColourSampleParameters>()->colours.empty());

    // An empty target list takes the change's list, then follows the count.
    ParameterValue fromChange;
    fromChange.setKind(2);
    ParameterValue listChange = markerChange(2);
    // The list has to be taken over before the count is applied: one blue is copied, then two
    // colours are drawn to reach three.
    listChange.record<ColourSampleParameters>()->colours = {blue};
    listChange.record<ColourSampleParameters>()->sampleCount = 3;
    fromChange.assignFrom(listChange);
    EXPECT_EQ(fromChange.record<ColourSampleParameters>()->colours.size(), 3u);
    EXPECT_EQ(fromChange.record<ColourSampleParameters>()->colours[0], blue);
}

TEST(ParameterValue, FragmentFieldsDifferOnlyWhereFramesDependOnThem)
{
    ParameterValue a = sample(15, 1);
    ParameterValue b = a;
    // Cycle value and time flag do not count as a difference, although equals() and the stream
    // treat them as part of the record.
    b.record<DmxRecordingParameters>()->cycleValue = 7;
    b.record<DmxRecordingParameters>()->timeFlag = !b.record<DmxRecordingParameters>()->timeFlag;
    EXPECT_FALSE(a.fragmentFieldsDiffer(b));
    // The sample's range ends at 1000, so this is a real change of the range.
    b.record<DmxRecordingParameters>()->rangeEnd = 1;
    EXPECT_TRUE(a.fragmentFieldsDiffer(b));
    // Restores b, so that the recording id is the only difference left.
    b = a;
    b.record<DmxRecordingParameters>()->recordingId = 3;
    EXPECT_TRUE(a.fragmentFieldsDiffer(b));

    // Other kinds report no difference even when all their fields differ, so a false result here
    // does not mean that the values are equal.
    for (const int32_t kind : everyKind) {
        if (kind != 15) {
            EXPECT_FALSE(sample(kind, 1).fragmentFieldsDiffer(sample(kind, 2))) << kind;
        }
    }
}

} // namespace parameter_merge_test

namespace damaged_preset_stream_test {

using stream_version_test::StreamBytes;

// Counts of a damaged stream are checked against what is left before anything is sized
// by them: the read fails with the stream's error instead of allocating.
TEST(PresetStreams, DamagedCountsRaiseTheStreamError)
{
    struct Row
    {
        const char* what;
        QByteArray bytes;
        uint16_t version;
        // The rows read different objects, so each one brings its own reader.
        std::function<void(InStream&)> read;
    };
    const auto readValue = [](InStream& in) {
        ParameterValue v;
        v.read(in);
    };
    // Each count promises far more entries than the bytes that follow could hold, for example
    // 65535 gradient points with two bytes left. The counts are 16 bits wide for gradient points
    // and named values and 32 bits for the others, so both widths are covered. The palette row
    // needs a version below 351 to be read at all.
    const Row rows[] = {
        {"gradient points", StreamBytes().u16(0xffff).u16(1), currentStreamVersion,
         [](InStream& in) { ColourGradient().readPoints(in); }},
        {"colour list", StreamBytes().u32(6).u16(0).tag(6).u32(0x7fffffff), currentStreamVersion, readValue},
        {"legacy palette", StreamBytes().u32(6).tag(6).u32(0xffffffff), 200, readValue},
        {"named values", StreamBytes().u32(14).u16(0).u16(0xffff).boolean(false), currentStreamVersion, readValue},
        {"custom preset values", StreamBytes().tag(8).u32(0x10000000).string(QStringLiteral("a")), currentStreamVersion,
         [](InStream& in) { CustomPresetValueMap().read(in); }},
    };
    for (const Row& row : rows) {
        // Compares the message itself, so a failed allocation or another exception does not pass
        // for the stream's own error.
        EXPECT_EQ(lx_objects_test::runtimeErrorText([&] { lx_objects_test::readBinary(row.bytes, row.version, row.read); }),
                  StreamError::ReadingFromFile)
            << row.what;
    }
}

} // namespace damaged_preset_stream_test
