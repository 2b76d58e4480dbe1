/*
 * Checks the stream forms of the property editor settings from three sides: values must survive a
 * write and read in the binary and the text form, the current binary form must match literal
 * bytes, and streams of older versions must still load. Old streams are put together by hand,
 * field by field, and given to read under the version that selects their layout. A field that an
 * old version lacks must come out with the value a new record has, which ties those tests to the
 * one for the defaults.
 */
#include <functional>

#include <gtest/gtest.h>

#include "io_modules/iom_property_editor_settings.h"
#include "lx_objects_test_support.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

namespace iom_property_editor_settings_test {

// Reads both forms into new records, so Settings needs a default constructor, ==, read and write.
// A field dropped on the way comes back with its default and is noticed only if the sample value
// differs from that default. A failure in the binary half does not stop the text half.
template <typename Settings>
void expectRoundTrips(const Settings& settings, const char* what)
{
    Settings binary;
    EXPECT_TRUE(lx_objects_test::readBinary(lx_objects_test::binaryBytes([&](OutStream& out) { settings.write(out); }),
                                            currentStreamVersion, [&](InStream& in) { binary.read(in); }))
        << what;
    EXPECT_EQ(binary, settings) << what;

    Settings text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { settings.write(out); },
                                   [&](InStream& in) { text.read(in); });
    EXPECT_EQ(text, settings) << what;
}

// The values are an int, a string and a double, so more than one QVariant type goes through the
// stream. The texts are out of alphabetical order, which would expose a reader that sorts them.
IoMEditorChoices sampleChoices()
{
    return {{QStringLiteral("Off"), QVariant(0)}, {QStringLiteral("On"), QVariant(QStringLiteral("yes"))},
            {QStringLiteral("Half"), QVariant(0.5)}};
}

TEST(IoMPropertyEditorSettings, EveryKindRoundTrips)
{
    IoMChoiceEditorSettings choice;
    choice.choices = sampleChoices();
    choice.choiceIndex = 2;
    expectRoundTrips(choice, "choice");

    // All seven values differ from those of a new record, for example 16 against the default 10 in
    // the last field, so a lost field shows.
    IoMIntegerEditorSettings integer{-5, 500, 5, QStringLiteral("ms"), 40, QStringLiteral("off"), 16};
    expectRoundTrips(integer, "integer");

    IoMRealEditorSettings real{-1.5, 2.5, 0.25, QStringLiteral("s"), 3, QStringLiteral("none"), 1.75};
    expectRoundTrips(real, "real");

    expectRoundTrips(IoMTextEditorSettings{QStringLiteral("text")}, "text");
    expectRoundTrips(IoMSwitchEditorSettings{true}, "switch");
    // The empty middle text must keep its place and not let the third move up.
    expectRoundTrips(IoMThreeTextEditorSettings{QStringLiteral("a"), QString(), QStringLiteral("c")}, "three texts");

    IoMMultipleChoiceEditorSettings multiple;
    multiple.choices = sampleChoices();
    multiple.selection = bitvector(3);
    multiple.selection.set(0).set(2);
    multiple.text = QStringLiteral("t");
    multiple.value = true;
    expectRoundTrips(multiple, "multiple choice");
}

TEST(IoMPropertyEditorSettings, CurrentFormsByteForByte)
{
    IoMChoiceEditorSettings choice;
    choice.choices = {{QStringLiteral("A"), QVariant(int(5))}};
    choice.choiceIndex = 0;
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { choice.write(out); }).toHex(),
              QByteArray("00000001"                       // one choice, no frame
                         "00000002" "0041"                // "A"
                         "00000002" "00" "00000005"       // QVariant: int, not null, 5
                         "00000000"));                    // choice index

    // The fields follow one another without tag or frame. A text is its length in bytes and then
    // UTF-16, so "u" becomes 00000002 0075, and the last field takes a single byte, 05.
    const IoMIntegerEditorSettings integer{1, 2, 3, QStringLiteral("u"), 4, QStringLiteral("v"), 5};
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { integer.write(out); }).toHex(),
              QByteArray("00000001" "00000002" "00000003" "00000002" "0075" "00000004" "00000002" "0076" "05"));

    IoMMultipleChoiceEditorSettings multiple;
    // Three bits with an empty choice list: the length is stored with the selection and not taken
    // from the list. Bit 1 gives the byte 1 << 1 = 02.
    multiple.selection = bitvector(3);
    multiple.selection.set(1);
    multiple.text = QStringLiteral("t");
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { multiple.write(out); }).toHex(),
              QByteArray("00000000"                 // no choices
                         "0018" "00000003" "02"     // bit vector of 3 bits, bit 1 set
                         "00000002" "0074"          // "t"
                         "00"));                    // bool
}

TEST(IoMPropertyEditorSettings, NewRecordsHoldTheirDefaults)
{
    EXPECT_EQ(IoMChoiceEditorSettings().choiceIndex, -1);
    EXPECT_EQ(IoMIntegerEditorSettings(), (IoMIntegerEditorSettings{0, 255, 1, QString(), 0, QString(), 10}));
    EXPECT_EQ(IoMRealEditorSettings(), (IoMRealEditorSettings{0.0, 1.0, 0.1, QString(), 2, QString(), 0.0}));
}

TEST(IoMPropertyEditorSettings, OldChoiceLayouts)
{
    // Up to version 132 a map of text to value: text order, one entry per text.
    const QByteArray map = lx_objects_test::binaryBytes([](OutStream& out) {
        out.openTag(StreamTag::Map, true);
        out << quint32(3);
        // Zulu comes twice and before Alpha. Of the three stored entries two remain, Alpha with 2
        // and Zulu with the later value 3.
        out << QStringLiteral("Zulu") << QVariant(1);
        out << QStringLiteral("Alpha") << QVariant(2);
        out << QStringLiteral("Zulu") << QVariant(3);
        out.closeTag(StreamTag::Map);
        // The index is taken over as stored. In the sorted result 1 names Zulu, while the second
        // stored entry was Alpha.
        out << qint32(1);
    }, 120);
    IoMChoiceEditorSettings fromMap;
    // Filled beforehand to show that read replaces the choices and does not append to them.
    fromMap.choices = sampleChoices();
    EXPECT_TRUE(lx_objects_test::readBinary(map, 120, [&](InStream& in) { fromMap.read(in); }));
    EXPECT_EQ(fromMap.choices,
              (IoMEditorChoices{{QStringLiteral("Alpha"), QVariant(2)}, {QStringLiteral("Zulu"), QVariant(3)}}));
    EXPECT_EQ(fromMap.choiceIndex, 1);

    // From 133 to 274 a list of pairs, in stored order.
    for (uint16_t version : {133, 274}) {
        // 133 and 274 are the two ends of the range and must read alike. Unlike the map, the list
        // keeps Zulu first, and each pair has its own tag inside the list tag.
        const QByteArray list = lx_objects_test::binaryBytes([](OutStream& out) {
            out.openTag(StreamTag::List, true);
            out << quint32(2);
            for (const auto& [text, value] : {IoMEditorChoice{QStringLiteral("Zulu"), QVariant(1)},
                                              IoMEditorChoice{QStringLiteral("Alpha"), QVariant(2)}}) {
                out.openTag(StreamTag::Pair, true);
                out << text << value;
                out.closeTag(StreamTag::Pair);
            }
            out.closeTag(StreamTag::List);
            out << qint32(0);
        }, version);
        IoMChoiceEditorSettings fromList;
        EXPECT_TRUE(lx_objects_test::readBinary(list, version, [&](InStream& in) { fromList.read(in); })) << version;
        EXPECT_EQ(fromList.choices,
                  (IoMEditorChoices{{QStringLiteral("Zulu"), QVariant(1)}, {QStringLiteral("Alpha"), QVariant(2)}}))
            << version;
    }
}

TEST(IoMPropertyEditorSettings, NumberEditorsGainedFieldsOverTime)
{
    struct Row
    {
        uint16_t version;
        bool hasTextB;
        bool hasByteA;
        bool hasRealD;
    };
    // The versions come in neighbouring pairs around a change: 168 and 169 for textB, 462 and 463
    // for byteA, 531 and 532 for realD. Moving a limit by one in read makes a row fail.
    const Row rows[] = {
        {168, false, false, false}, {169, true, false, false}, {462, true, false, false},
        {463, true, true, false},   {531, true, true, false},  {532, true, true, true},
    };
    for (const Row& row : rows) {
        const QByteArray integerBytes = lx_objects_test::binaryBytes([&](OutStream& out) {
            out << qint32(1) << qint32(2) << qint32(3) << QStringLiteral("u") << qint32(4);
            // Later fields sit at the end, so an older stream is simply shorter. At 462 the text
            // is there but the byte is not, so byteA keeps 10.
            if (row.hasTextB)
                out << QStringLiteral("v");
            if (row.hasByteA)
                out << quint8(16);
        }, row.version);
        IoMIntegerEditorSettings integer;
        EXPECT_TRUE(lx_objects_test::readBinary(integerBytes, row.version, [&](InStream& in) { integer.read(in); }))
            << row.version;
        EXPECT_EQ(integer.intD, 4);
        EXPECT_EQ(integer.textB, row.hasTextB ? QStringLiteral("v") : QString()) << row.version;
        EXPECT_EQ(integer.byteA, row.hasByteA ? 16 : 10) << row.version;

        const QByteArray realBytes = lx_objects_test::binaryBytes([&](OutStream& out) {
            out << 1.0 << 2.0 << 3.0 << QStringLiteral("u") << qint32(4);
            if (row.hasTextB)
                out << QStringLiteral("v");
            if (row.hasRealD)
                out << 9.5;
        }, row.version);
        IoMRealEditorSettings real;
        EXPECT_TRUE(lx_objects_test::readBinary(realBytes, row.version, [&](InStream& in) { real.read(in); }))
            << row.version;
        EXPECT_EQ(real.realC, 3.0);
        EXPECT_EQ(real.textB, row.hasTextB ? QStringLiteral("v") : QString()) << row.version;
        EXPECT_EQ(real.realD, row.hasRealD ? 9.5 : 0.0) << row.version;
    }
}

TEST(IoMPropertyEditorSettings, DamagedChoiceCountsFailAsReadErrors)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray bytes;
    };
    // The version picks the layout: 200 lies in the range of the list and 120 in that of the map,
    // and both carry a tag before the count, which the current form lacks. ffffffff claims
    // 4294967295 entries with four bytes left.
    const Row rows[] = {
        {"current form", currentStreamVersion, QByteArray::fromHex("ffffffff" "00000000")},
        {"list of pairs", 200, QByteArray::fromHex("0007" "ffffffff" "00000000")},
        {"map", 120, QByteArray::fromHex("0008" "ffffffff" "00000000")},
    };
    for (const Row& row : rows) {
        IoMChoiceEditorSettings choice;
        EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                      lx_objects_test::readBinary(row.bytes, row.version, [&](InStream& in) { choice.read(in); });
                  }),
                  StreamError::ReadingFromFile)
            << row.what;
    }
    IoMMultipleChoiceEditorSettings multiple;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  // 0x10000000 is 268435456 choices, positive even as a signed number, with two
                  // bytes behind it. So the count must be refused for its size and not just as a
                  // negative value.
                  lx_objects_test::readBinary(QByteArray::fromHex("10000000" "0018"), currentStreamVersion,
                                              [&](InStream& in) { multiple.read(in); });
              }),
              StreamError::ReadingFromFile);
}

} // namespace iom_property_editor_settings_test
