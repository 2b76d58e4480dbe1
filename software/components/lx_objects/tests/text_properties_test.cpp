/*
 * Checks three text records: TextProperties with its merge rule, DynamicText with its list of
 * parts, and TextSlotValues with its map of named texts. Expected streams are built by hand with
 * StreamBytes, compared with what the record writes, and read back through the form that bodyForm
 * supplies. Further reads go into records that already hold data, to show that old content is
 * replaced. Merging relies on a marker value per field that means "not set", so these markers must
 * also survive streaming.
 */
#include <climits>

#include <gtest/gtest.h>

#include "presets/structured_parameter_records.h"
#include "project/text_slot_values.h"
#include "stream_version_test_support.h"

namespace text_properties_test {

using stream_version_test::StreamBytes;

// Every field at its unset marker.
TextProperties allUnset()
{
    // The values are matched to the fields by position, so a field added to or moved within
    // TextProperties needs the same change here, in sample() and in the literal of the defaults
    // test.
    return TextProperties{TextProperties::UNSET_FONT,
                          TextProperties::UNSET_SCROLL_DIRECTION,
                          TextProperties::UNSET_FLAG,
                          TextProperties::UNSET_ALIGNMENT,
                          TextProperties::UNSET_ROTATION,
                          TextProperties::UNSET_FLAG,
                          TextProperties::UNSET_FLAG,
                          TextProperties::UNSET_VERTICAL_OFFSET,
                          TextProperties::UNSET_SLOT_UPDATE_MODE,
                          TextProperties::UNSET_EDGE_FADE};
}

// A record with every field set away from its default.
TextProperties sample()
{
    // The stream test spells out these same numbers as bytes, so the two have to change together.
    return TextProperties{7, 3, 1, 2, 1, 1, 0, 9, 1, 12};
}

TEST(TextProperties, DefaultsAndEquality)
{
    const TextProperties fresh;
    EXPECT_EQ(fresh.fontId, -1);
    EXPECT_EQ(fresh.edgeFade, 4);
    // Spells out all ten defaults in field order, from the font id of -1 to the edge fade of 4.
    EXPECT_EQ(fresh, (TextProperties{-1, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(fresh, TextProperties());

    // One differing field is enough to make two records unequal; here it is the last one, 5
    // against 4.
    TextProperties otherFade;
    otherFade.edgeFade = 5;
    EXPECT_FALSE(otherFade == fresh);
    EXPECT_EQ(allUnset(), allUnset()) << "markers compare like any value";
}

TEST(TextProperties, MergeTakesEverySetField)
{
    struct Row
    {
        const char* what;
        TextProperties source;
        TextProperties expected;
    };
    // Built from allUnset() so that the merge has a single field to take. A default-constructed
    // record would not do: its zeros count as set values and would overwrite the target.
    TextProperties onlyAlignment = allUnset();
    onlyAlignment.alignment = 2;
    TextProperties sampleWithAlignment2 = sample();
    sampleWithAlignment2.alignment = 2;
    TextProperties negativeOffset = allUnset();
    negativeOffset.verticalOffset = -5;
    TextProperties maxOffset = allUnset();
    // INT_MAX means "unset" for the offset, so the target keeps its 9, while a negative offset
    // such as -5 is an ordinary value and replaces it.
    maxOffset.verticalOffset = INT_MAX;
    TextProperties sampleWithOffsetMinus5 = sample();
    sampleWithOffsetMinus5.verticalOffset = -5;
    const Row rows[] = {
        {"every field unset changes nothing", allUnset(), sample()},
        {"only the alignment set", onlyAlignment, sampleWithAlignment2},
        {"a default record overwrites every field", TextProperties(), TextProperties()},
        {"an offset of -5 is taken", negativeOffset, sampleWithOffsetMinus5},
        {"an offset of INT_MAX is the marker", maxOffset, sample()},
    };
    for (const Row& row : rows) {
        // A new target for each row keeps one merge from affecting the next.
        TextProperties target = sample();
        target.merge(row.source);
        EXPECT_EQ(target, row.expected) << row.what;
    }
}

TEST(TextProperties, StreamFormCarriesSmallFieldsAsBytes)
{
    // The ten fields as uint32, uint8 x 6, int32, uint8, uint16.
    const QByteArray expected =
        StreamBytes().u32(7).u8(3).u8(1).u8(2).u8(1).u8(1).u8(0).u32(9).u8(1).u16(12);
    const auto form = stream_version_test::bodyForm<TextProperties>();
    stream_version_test::expectCurrentBytes(form, sample(), expected);
    stream_version_test::expectRoundTrip(form, sample());
    // The markers must come back unchanged, or a field that was unset before saving would
    // overwrite its target in a merge after loading.
    stream_version_test::expectRoundTrip(form, allUnset(), "markers");

    // A byte read back is zero-extended; a font id of -1 travels as 0xffffffff.
    const TextProperties read = stream_version_test::readVersion(
        form, StreamBytes().u32(0xffffffff).u8(0xff).u8(0).u8(0).u8(0).u8(0).u8(0).u32(0).u8(0x80).u16(0),
        currentStreamVersion);
    EXPECT_EQ(read.fontId, -1);
    // 0xff has to give 255 and not -1, and 0x80 has to give 128 and not -128.
    EXPECT_EQ(read.scrollDirection, 255);
    EXPECT_EQ(read.slotUpdateMode, 128);
}

TEST(DynamicText, StreamFormAndFirstPartKind)
{
    DynamicText text;
    text.text = QStringLiteral("Hi");
    text.parts = {{1, QStringLiteral("a")}, {0, QString()}};
    // The text comes first, then tag 7 with a 32-bit count of parts. Each part has its own tag
    // 198, a kind byte and a string, and the string is written even when it is empty.
    const QByteArray expected = StreamBytes()
                                    .string(QStringLiteral("Hi"))
                                    .tag(7).u32(2)
                                    .tag(198).u8(1).string(QStringLiteral("a"))
                                    .tag(198).u8(0).string(QString());
    const auto form = stream_version_test::bodyForm<DynamicText>();
    stream_version_test::expectCurrentBytes(form, text, expected);
    stream_version_test::expectRoundTrip(form, text);

    DynamicText empty;
    empty.text = QStringLiteral("x");
    stream_version_test::expectRoundTrip(form, empty, "no parts");
    // Reading replaces the parts.
    DynamicText target = text;
    // The target starts with the two parts of text and reads a stream with a count of 0. If
    // reading only appended, both parts would still be there.
    const DynamicText read = [&] {
        EXPECT_TRUE(lx_objects_test::readBinary(StreamBytes().string(QString()).tag(7).u32(0), currentStreamVersion,
                                                [&](InStream& in) { target.read(in); }));
        return target;
    }();
    EXPECT_TRUE(read.parts.empty());

    struct Row
    {
        std::vector<DynamicTextPart> parts;
        bool kindZero;
    };
    // The first part alone decides, by its kind and not by its text: a later part of kind 0 does
    // not count, and an empty list gives false.
    const Row rows[] = {
        {{}, false},
        {{{0, QString()}}, true},
        {{{0, QStringLiteral("x")}, {1, QString()}}, true},
        {{{1, QString()}, {0, QString()}}, false},
    };
    for (const Row& row : rows) {
        DynamicText t;
        t.parts = row.parts;
        EXPECT_EQ(t.firstPartIsKindZero(), row.kindZero) << row.parts.size();
    }
}

TEST(TextSlotValues, StreamFormAndReading)
{
    auto form = stream_version_test::bodyForm<TextSlotValues>();
    // Round trips count as equal when the slot maps match.
    form.equal = [](const TextSlotValues& a, const TextSlotValues& b) { return a.slotValues == b.slotValues; };

    // An empty map: the tag, a count of 0 and the close tag.
    stream_version_test::expectCurrentBytes(form, TextSlotValues(), StreamBytes().tag(8).u32(0));
    TextSlotValues values;
    // Listed with "b" first, but the map sorts its keys, and "B" (0x42) comes before "b" (0x62).
    // The bytes therefore do not depend on the order of insertion.
    values.slotValues = {{QStringLiteral("b"), QStringLiteral("two")}, {QStringLiteral("B"), QStringLiteral("one")}};
    // Names in case-sensitive order: "B" before "b".
    stream_version_test::expectCurrentBytes(form, values,
                                            StreamBytes().tag(8).u32(2)
                                                .string(QStringLiteral("B")).string(QStringLiteral("one"))
                                                .string(QStringLiteral("b")).string(QStringLiteral("two")));
    stream_version_test::expectRoundTrip(form, values);

    // A name listed twice keeps the later text; slots held before the read are gone.
    TextSlotValues target;
    target.slotValues = {{QStringLiteral("old"), QStringLiteral("x")}};
    // The count is 3 but the result has two slots: "a" is read as "first" and then overwritten by
    // "second". The slot "old" must not survive.
    ASSERT_TRUE(lx_objects_test::readBinary(StreamBytes().tag(8).u32(3)
                                                .string(QStringLiteral("a")).string(QStringLiteral("first"))
                                                .string(QStringLiteral("c")).string(QStringLiteral("c"))
                                                .string(QStringLiteral("a")).string(QStringLiteral("second")),
                                            currentStreamVersion, [&](InStream& in) { target.read(in); }));
    EXPECT_EQ(target.slotValues, (std::map<QString, QString>{{QStringLiteral("a"), QStringLiteral("second")},
                                                             {QStringLiteral("c"), QStringLiteral("c")}}));

    // The count promises two slots, but the data ends after the first name, before its text. This
    // has to surface as a read error and not as a shorter map.
    EXPECT_EQ(lx_objects_test::runtimeErrorText([] {
                  TextSlotValues cut;
                  lx_objects_test::readBinary(StreamBytes().tag(8).u32(2).string(QStringLiteral("a")),
                                              currentStreamVersion, [&](InStream& in) { cut.read(in); });
              }),
              StreamError::ReadingFromFile);
}

} // namespace text_properties_test
