/*
 * Exercises custom presets at three levels: comparing and merging their value maps, copying single
 * values, and streaming whole presets in the current and in older layouts. The helper functions
 * build the data: sampleValues holds one value of each kind, samplePreset wraps it with two texts,
 * and presetForm supplies the equality that the stream helpers apply to presets. Each helper call
 * returns a fresh object, so a test can change its copy and still compare with an unchanged
 * sample. Stream tests compare with hand-built bytes first, because a round trip alone would also
 * pass if writer and reader changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "presets/custom_preset.h"
#include "stream_version_test_support.h"

namespace custom_preset_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// In the stream this colour is the six bytes 00 ff 00 ff 80 1f, with 128 as 80 and COMPLETE as 1f.
// The byte test below spells them out, so changing a component here means changing the hex there.
constexpr RGBData green(0, 255, 0, 255, 128, RGBData::COMPLETE);

// isSet defaults to true because most callers want a value that takes part in a merge; the merge
// test passes false to get one that does not.
CustomPresetValue boolValue(uint16_t number, bool b, bool isSet = true)
{
    CustomPresetValue v;
    v.number = number;
    v.kind = CustomPresetValue::BOOL_VALUE;
    v.boolValue = b;
    v.isSet = isSet;
    return v;
}

// The gradient is allocated here and owned by the value. It holds exactly one point, at 10, and
// both the deep-copy test and the expected stream bytes depend on that count.
CustomPresetValue gradientValue()
{
    CustomPresetValue v;
    v.number = 4;
    v.kind = CustomPresetValue::GRADIENT;
    v.gradient = std::make_unique<ColourGradient>();
    v.gradient->pointIndex(10, green);
    return v;
}

// One value of every kind, all fields away from their defaults.
CustomPresetValueMap sampleValues()
{
    CustomPresetValueMap map;
    map[QStringLiteral("on")] = boolValue(1, true);
    CustomPresetValue ints;
    ints.number = 2;
    ints.kind = CustomPresetValue::FOUR_INTS;
    // A negative number and the largest 32-bit signed number show up any narrowing or loss of sign
    // in a round trip.
    ints.ints = {-1, 2, 0x7fffffff, 4};
    map[QStringLiteral("ints")] = ints;
    CustomPresetValue doubles;
    doubles.number = 3;
    doubles.kind = CustomPresetValue::THREE_DOUBLES_AND_BYTE;
    doubles.doubles = {0.5, -2.25, 1e300};
    doubles.doublesByte = 9;
    map[QStringLiteral("doubles")] = doubles;
    CustomPresetValue bytes;
    // 0xffff is the largest number the 16-bit field in the stream can hold.
    bytes.number = 0xffff;
    bytes.kind = CustomPresetValue::THREE_BYTES;
    bytes.bytes = {1, 2, 255};
    map[QStringLiteral("bytes")] = bytes;
    map[QStringLiteral("ramp")] = gradientValue();
    return map;
}

// Starts from two equal maps, then makes one change at a time and expects each to be noticed. Only
// operator!= is used here, while presetForm relies on operator== for the same type.
TEST(CustomPresetValueMap, ComparesNamesNumbersKindsAndPayloads)
{
    const CustomPresetValueMap a = sampleValues();
    CustomPresetValueMap b = sampleValues();
    EXPECT_FALSE(a != b);
    // Clears the flag on each of the five values; the maps must still count as equal, so a
    // comparison cannot tell whether a value would be taken by a merge.
    for (auto& [name, value] : b)
        value.isSet = false;
    EXPECT_FALSE(a != b) << "isSet is not compared";

    struct Row
    {
        const char* what;
        std::function<void(CustomPresetValueMap&)> change;
    };
    // Each row alters a single property of the sample. The "name" row moves the value of "on" to
    // "zz", so the count stays at five and only the key differs. The "kind" row leaves the three
    // bytes as they were, so the kind alone has to make the difference.
    const Row rows[] = {
        {"number", [](CustomPresetValueMap& m) { m[QStringLiteral("on")].number = 7; }},
        {"bool", [](CustomPresetValueMap& m) { m[QStringLiteral("on")].boolValue = false; }},
        {"int", [](CustomPresetValueMap& m) { m[QStringLiteral("ints")].ints[3] = 5; }},
        {"double", [](CustomPresetValueMap& m) { m[QStringLiteral("doubles")].doubles[2] = 1; }},
        {"byte after the doubles", [](CustomPresetValueMap& m) { m[QStringLiteral("doubles")].doublesByte = 1; }},
        {"byte", [](CustomPresetValueMap& m) { m[QStringLiteral("bytes")].bytes[0] = 0; }},
        {"gradient", [](CustomPresetValueMap& m) { m[QStringLiteral("ramp")].gradient->pointIndex(3, green); }},
        {"name", [](CustomPresetValueMap& m) { m.insert({QStringLiteral("zz"), m.extract(QStringLiteral("on")).mapped()}); }},
        {"one more", [](CustomPresetValueMap& m) { m[QStringLiteral("more")] = boolValue(1, true); }},
        {"kind", [](CustomPresetValueMap& m) { m[QStringLiteral("bytes")].kind = CustomPresetValue::BOOL_VALUE; }},
        {"NaN", [](CustomPresetValueMap& m) { m[QStringLiteral("doubles")].doubles[0] = std::nan(""); }},
    };
    for (const Row& row : rows) {
        // A new sample for each row keeps the changes from adding up, since one earlier difference
        // would hide a later change that goes unnoticed.
        CustomPresetValueMap changed = sampleValues();
        row.change(changed);
        EXPECT_TRUE(a != changed) << row.what;
        // The reverse order matters for rows such as "one more", where a comparison that walks
        // only the left map's names would miss the extra one.
        EXPECT_TRUE(changed != a) << row.what;
    }

    // A default-constructed value has no kind, and even its own copy counts as different. Code
    // that compares maps to detect edits will therefore report a change as long as such a value is
    // present.
    CustomPresetValueMap noValue;
    noValue[QStringLiteral("x")] = CustomPresetValue();
    const CustomPresetValueMap copy = noValue;
    EXPECT_TRUE(noValue != copy) << "a value of no kind never compares equal";
    CustomPresetValueMap nan;
    nan[QStringLiteral("d")].kind = CustomPresetValue::THREE_DOUBLES_AND_BYTE;
    nan[QStringLiteral("d")].doubles[1] = std::numeric_limits<double>::quiet_NaN();
    // The map is compared with itself, so there can be no shortcut for identical objects: NaN
    // differs from NaN, and that carries through to the whole map.
    EXPECT_TRUE(nan != nan);
}

// After a merge the target has the names of the source. Traced: the target holds b=7 and c=9, the
// source holds a=1 set and b=2 unset. The result is a=1, taken over, and b=7, kept because the
// source's b is unset; c is dropped because the source does not name it.
TEST(CustomPresetValueMap, MergeTakesSetValuesAndKeepsTheRest)
{
    CustomPresetValueMap source;
    source[QStringLiteral("a")] = boolValue(1, true);
    source[QStringLiteral("b")] = boolValue(2, false, false);
    CustomPresetValueMap target;
    target[QStringLiteral("b")] = boolValue(7, true);
    target[QStringLiteral("c")] = boolValue(9, true);

    CustomPresetValueMap::merge(target, source);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target.at(QStringLiteral("a")).number, 1);
    // The unset source value contributes nothing but its name: number and bool both come from the
    // target's earlier value, not from 2 and false.
    EXPECT_EQ(target.at(QStringLiteral("b")).number, 7);
    EXPECT_TRUE(target.at(QStringLiteral("b")).boolValue);
    EXPECT_EQ(target.count(QStringLiteral("c")), 0u);

    // An unset value with no previous value leaves its name out.
    CustomPresetValueMap empty;
    CustomPresetValueMap::merge(empty, source);
    EXPECT_EQ(empty.size(), 1u);
}

TEST(CustomPresetValue, GradientsAreOwnedAndCopiedDeeply)
{
    CustomPresetValue original = gradientValue();
    CustomPresetValue copy = original;
    ASSERT_NE(copy.gradient, nullptr);
    // Distinct pointers show that copying allocates a second gradient; two values sharing one
    // would both try to delete it.
    EXPECT_NE(copy.gradient.get(), original.gradient.get());
    copy.gradient->pointIndex(99, green);
    // The point added at 99 went to the copy, so the original still has its single point at 10.
    EXPECT_EQ(original.gradient->gradientPoints.size(), 1u);

    // Assignment has to release the old gradient as well as take the new fields, otherwise a bool
    // value would carry a leftover one.
    copy = boolValue(1, true);
    EXPECT_EQ(copy.gradient, nullptr) << "a kind-0 value keeps no gradient";
    // Assigning through a reference to the same object checks self-assignment: an operator that
    // cleared the target before reading the source would lose kind and bool here.
    const CustomPresetValue& self = copy;
    copy = self;
    EXPECT_EQ(copy.kind, CustomPresetValue::BOOL_VALUE);
    EXPECT_TRUE(copy.boolValue);
}

CustomPreset samplePreset()
{
    CustomPreset preset;
    preset.firstText = QStringLiteral("Sunset");
    preset.secondText = QStringLiteral("warm");
    preset.values = sampleValues();
    return preset;
}

// Equality covers the two texts and the map. The unstreamed data is left out on purpose of the
// comparison, as a preset read back cannot have it.
stream_version_test::StreamForm<CustomPreset> presetForm()
{
    auto form = stream_version_test::framedForm<CustomPreset>();
    form.equal = [](const CustomPreset& a, const CustomPreset& b) {
        return a.firstText == b.firstText && a.secondText == b.secondText && a.values == b.values;
    };
    return form;
}

// Pins the exact bytes. Tag 182 frames the preset, 183 its map, and each value sits in a 184 frame
// as number, kind and payload. So "b" is 5, 0, true, and "g" is 4, 4 followed by a 185 frame with
// one gradient point at 10.
TEST(CustomPreset, StreamFormFramesTheMapAndEachValue)
{
    CustomPreset preset;
    preset.firstText = QStringLiteral("A");
    // Filled so that it would show up if it were written; the expected bytes have no place for it.
    preset.unstreamedData = "not written";
    preset.values[QStringLiteral("b")] = boolValue(5, true);
    preset.values[QStringLiteral("g")] = gradientValue();
    const QByteArray expected = StreamBytes()
                                    .tag(182)
                                    .string(QStringLiteral("A"))
                                    .string(QString())
                                    .tag(183).tag(8).u32(2)
                                    .string(QStringLiteral("b")).tag(184).u16(5).u16(0).boolean(true)
                                    .string(QStringLiteral("g")).tag(184).u16(4).u16(4)
                                    .tag(185).u16(1).u16(10).u16(0).hex("00ff00ff801f").u16(0x8000);
    stream_version_test::expectCurrentBytes(presetForm(), preset, expected);

    stream_version_test::expectRoundTrip(presetForm(), samplePreset());
    // The clone is handed over as an owning pointer and outlives the temporary preset it came
    // from, so it must not refer to anything inside that preset.
    const std::unique_ptr<Archive::ObjectBase> clone(samplePreset().clone());
    auto* copy = dynamic_cast<CustomPreset*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(presetForm().equal(*copy, samplePreset()));
    // A clone is not yet an object of any database, so it carries no object id.
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
}

TEST(CustomPreset, OlderStreamsAndRepeatedNames)
{
    // Builds the body without the 182 frame. The optional block is a 32-bit length of 3 and three
    // bytes, standing between the texts and the map.
    const auto bytes = [](bool withByteArray) {
        StreamBytes b;
        b.string(QStringLiteral("x")).string(QStringLiteral("y"));
        if (withByteArray)
            b.u32(3).hex("010203");
        // "n" twice: the second read fills the same value.
        return QByteArray(b.tag(183).tag(8).u32(2)
                              .string(QStringLiteral("n")).tag(184).u16(1).u16(3).u8(1).u8(2).u8(3)
                              .string(QStringLiteral("n")).tag(184).u16(2).u16(0).boolean(true));
    };
    // Shared by both rows, since the two layouts must yield the same preset.
    const auto read = [](const CustomPreset& p) {
        EXPECT_EQ(p.firstText, QStringLiteral("x"));
        EXPECT_EQ(p.secondText, QStringLiteral("y"));
        // The stream announces two values but both are named "n", so one entry remains, holding
        // what the second one said.
        ASSERT_EQ(p.values.size(), 1u);
        const CustomPresetValue& v = p.values.at(QStringLiteral("n"));
        EXPECT_EQ(v.number, 2);
        // The first "n" had kind 3 with three bytes; reading the second into the same value has to
        // change its kind too.
        EXPECT_EQ(v.kind, CustomPresetValue::BOOL_VALUE);
        EXPECT_TRUE(v.isSet);
    };
    // Versions 69 and 70 lie on either side of the change: 69 is the last with the byte array, 70
    // the first without.
    const VersionRow<CustomPreset> rows[] = {
        {"byte array after the texts", 69, bytes(true), read},
        {"no byte array", 70, bytes(false), read},
    };
    auto form = stream_version_test::bodyForm<CustomPreset>();
    // Reading replaces what the preset held.
    form.make = [] { return samplePreset(); };
    stream_version_test::expectVersionRows(form, rows);
}

} // namespace custom_preset_test
