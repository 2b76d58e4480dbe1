/*
 * Checks how a fixture model key packs three ids into 32 bits and how that one value passes
 * through its text, binary and tagged text forms. Most tests build a key from the three ids, send
 * it through one form and compare the result with another key, so they lean on the constructor and
 * equality. The parsing and reading tests begin from a key with other contents, so a value that
 * was never written shows up. The stream tests pass callbacks to the shared helpers, which supply
 * the streams and the version.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/fixture_model_key.h"

namespace fixture_model_key_test {

TEST(FixtureModelKey, FieldsPackIntoTheirBits)
{
    const FixtureModelKey key(12, 3, 4);
    // The manufacturer takes bits 0 to 14, the model bits 15 to 24 and the mode bits 25 to 31,
    // hence the shifts by 15 and 25.
    EXPECT_EQ(key.value(), 12u | 3u << 15 | 4u << 25);
    EXPECT_EQ(key.manufacturerId(), 12);
    EXPECT_EQ(key.modelId(), 3);
    EXPECT_EQ(key.modeId(), 4);

    // Starting from all ones proves that each setter clears its old bits before it writes. Values
    // too wide for their field are masked: 0xFFFF12 keeps 15 bits and gives 0x7F12, 0x81 keeps 7
    // bits and gives 1.
    FixtureModelKey edited(FixtureModelKey::NULL_KEY);
    edited.setManufacturerId(0xFFFF12);
    edited.setModelId(5);
    edited.setModeId(0x81);
    EXPECT_EQ(edited, FixtureModelKey(0x7F12, 5, 1));
}

TEST(FixtureModelKey, NullAndManufacturerOnlyKeys)
{
    const FixtureModelKey null;
    EXPECT_EQ(null.value(), 0xFFFFFFFFu);
    EXPECT_FALSE(null.isSet());
    EXPECT_FALSE(null.isValid());
    EXPECT_EQ(null.toString(), QStringLiteral("fmk:32767/1023/127"));

    const FixtureModelKey custom = FixtureModelKey::customManufacturerKey();
    // Manufacturer 100 (0x64) with model and mode all ones. The key counts as set because it
    // differs from the null value, yet it is not valid because it names no model.
    EXPECT_EQ(custom.value(), 0xFFFF8064u);
    EXPECT_TRUE(custom.isSet());
    EXPECT_FALSE(custom.isValid());

    FixtureModelKey key(12, 3, 4);
    EXPECT_TRUE(key.isValid());
    key.makeManufacturerOnly();
    EXPECT_EQ(key.value(), 12u | 0xFFFF8000u);

    EXPECT_FALSE(FixtureModelKey(12, 3, 127).isValid());
    EXPECT_FALSE(FixtureModelKey(12, 1023, 0).isValid());
}

TEST(FixtureModelKey, LegacyModelNumberSplitsIntoModelAndMode)
{
    // The old 16-bit number holds ten bits of model and six of mode, so 0xFFFF splits into 1023
    // and 63. The seventh mode bit, bit 31 of the key, stays clear.
    const FixtureModelKey key = FixtureModelKey::fromLegacy(12, 0xFFFF);
    EXPECT_EQ(key.modelId(), 1023);
    EXPECT_EQ(key.modeId(), 63);
    EXPECT_EQ(key.value() >> 31, 0u);
}

TEST(FixtureModelKey, TextForms)
{
    struct Row
    {
        const char* text;
        bool accepted;
        FixtureModelKey expected;
    };
    const FixtureModelKey unchanged(7, 8, 9);
    // With two numbers the second is model * 64 + mode, so 65 means model 1, mode 1. Accepted
    // numbers are masked like the setters' (40000 - 32768 = 7232, 200 - 128 = 72), and one too
    // large to parse counts as 0. Refused text leaves the key as it was.
    const Row rows[] = {
        {"fmk:12/3/4", true, FixtureModelKey(12, 3, 4)},
        {"fmk:12/65", true, FixtureModelKey(12, 1, 1)},
        {"12/65", true, FixtureModelKey(12, 1, 1)},
        {"786497", true, FixtureModelKey(12, 1, 1)}, // 12 x 65536 + 65
        {"fmk:40000/3/4", true, FixtureModelKey(7232, 3, 4)},
        {"fmk:12/3/200", true, FixtureModelKey(12, 3, 72)},
        {"fmk:99999999999/3/4", true, FixtureModelKey(0, 3, 4)},
        {"FMK:12/3/4", false, unchanged},
        {" fmk:12/3/4", false, unchanged},
        {"fmk:12/3/4 ", false, unchanged},
        {"fmk:12/3/4\n", false, unchanged},
        {"fmk:12/3/4/5", false, unchanged},
        {"fmk:-1/3/4", false, unchanged},
        {"", false, unchanged},
    };
    for (const Row& row : rows) {
        FixtureModelKey key = unchanged;
        EXPECT_EQ(key.fromString(QString::fromLatin1(row.text)), row.accepted) << row.text;
        EXPECT_EQ(key, row.expected) << row.text;
    }

    FixtureModelKey parsed;
    ASSERT_TRUE(parsed.fromString(FixtureModelKey(12, 3, 4).toString()));
    EXPECT_EQ(parsed.toString(), QStringLiteral("fmk:12/3/4"));
}

TEST(FixtureModelKey, StreamFormsByVersion)
{
    using lx_objects_test::binaryBytes;
    using lx_objects_test::readBinary;

    // Current form: three uint16 inside frame 421 (0x01A5).
    EXPECT_EQ(binaryBytes([](OutStream& out) { FixtureModelKey(12, 1, 1).writeEmbedded(out); }).toHex(),
              QByteArray("01a5000c00010001"));

    const QByteArray threeValues = QByteArray::fromHex("000c00010001");
    const QByteArray twoValues = QByteArray::fromHex("000c0041");
    struct Row
    {
        uint16_t version;
        QByteArray bytes;
        bool embedded;
    };
    // The version picks the layout: three values from 266, model and mode joined in one number
    // (0x41 = 65) before that. The frame tag precedes an embedded key from 264 on, while read()
    // expects no tag at any version listed here.
    const Row rows[] = {
        {266, threeValues, false},
        {265, twoValues, false},
        {791, QByteArray::fromHex("01a5") + threeValues, true},
        {265, QByteArray::fromHex("01a5") + twoValues, true},
        {264, QByteArray::fromHex("01a5") + twoValues, true},
        {263, twoValues, true},
    };
    for (const Row& row : rows) {
        FixtureModelKey key;
        EXPECT_TRUE(readBinary(row.bytes, row.version, [&](InStream& in) {
            if (row.embedded)
                key.readEmbedded(in);
            else
                key.read(in);
        })) << row.version;
        EXPECT_EQ(key, FixtureModelKey(12, 1, 1)) << row.version;
    }

    FixtureModelKey legacy;
    // readLegacy takes the two-value layout even though the stream version calls for three.
    readBinary(twoValues, 791, [&](InStream& in) { legacy.readLegacy(in); });
    EXPECT_EQ(legacy, FixtureModelKey(12, 1, 1));
}

TEST(FixtureModelKey, RoundTripsIncludingTheNullKey)
{
    for (const FixtureModelKey original : {FixtureModelKey(), FixtureModelKey(32000, 1000, 100),
                                           FixtureModelKey::customManufacturerKey()}) {
        const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { original.writeEmbedded(out); });
        // The target starts as a real key, so reading the null key has to overwrite it.
        FixtureModelKey binary(1, 2, 3);
        lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { binary.readEmbedded(in); });
        EXPECT_EQ(binary, original);

        FixtureModelKey text(1, 2, 3);
        const QString file = lx_objects_test::textRoundTrip([&](OutStream& out) { original.writeEmbedded(out); },
                                                            [&](InStream& in) { text.readEmbedded(in); });
        EXPECT_EQ(text, original);
        EXPECT_TRUE(file.contains(QStringLiteral("<FixtureModelKey>"))) << file.toStdString();
    }
}

} // namespace fixture_model_key_test
