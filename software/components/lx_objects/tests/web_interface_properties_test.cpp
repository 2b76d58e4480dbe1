/*
 * Checks that the web interface properties, an option and a text, are read correctly from many
 * stream versions, some of which put a list of old entries in front of them. The object keeps
 * nothing of that list; whether it held entries is noted as a flag on a collector passed through
 * the stream's context. load attaches the collector, reads the object and returns it with both
 * results. Other tests read without a collector, read the list by itself through
 * readLegacyEntries, or damage it.
 */
#include <memory>

#include <gtest/gtest.h>

#include "archive/legacy_streamed_data.h"
#include "output/web_interface_properties.h"
#include "project_settings_test_support.h"
#include "stream/type_registry.h"

namespace web_interface_properties_test {

// Hex of a string as the binary stream holds it: byte length, then UTF-16 big-endian.
QByteArray hexString(const char* latin1)
{
    const QString text = QString::fromLatin1(latin1);
    // The length counts bytes, not characters: "ab" gives 00000004 and then 00610062. The zero
    // padding keeps each field at full width; without it fromHex would pair the wrong digits.
    QByteArray hex = QByteArray::number(qulonglong(text.size() * 2), 16).rightJustified(8, '0');
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return hex;
}

struct LoadResult
{
    WebInterfaceProperties properties;
    bool hadEntries = false;
    bool tookAllBytes = false;
};

// Reads the object from a stream of the given version the way a project load does, with a
// collector whose flag starts as given.
LoadResult load(const QByteArray& hex, uint16_t version, bool flagBefore = false)
{
    LoadResult result;
    const auto collector = std::make_shared<LegacyStreamedData>();
    collector->webInterfaceHadEntries = flagBefore;
    result.tookAllBytes = lx_objects_test::readBinary(QByteArray::fromHex(hex), version, [&](InStream& in) {
        // The collector has to be in the context before read runs, as the reader sets the flag
        // there. It is shared, so this function can still look at the flag afterwards.
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
        result.properties.read(in);
    });
    result.hadEntries = collector->webInterfaceHadEntries;
    return result;
}

TEST(WebInterfaceProperties, CurrentFormIsTheOptionThenTheText)
{
    WebInterfaceProperties properties;
    EXPECT_FALSE(properties.webOption);
    EXPECT_TRUE(properties.webText.isEmpty());

    properties.webOption = true;
    properties.webText = QStringLiteral("ab");
    const QByteArray bytes = project_settings_test::bodyBytes(properties);
    EXPECT_EQ(bytes.toHex(), QByteArray("01" "00000004" "00610062"));

    const auto read = project_settings_test::readBody<WebInterfaceProperties>(bytes);
    EXPECT_TRUE(read.webOption);
    EXPECT_EQ(read.webText, properties.webText);

    const auto text = project_settings_test::textCopy(properties);
    EXPECT_TRUE(text.webOption);
    EXPECT_EQ(text.webText, properties.webText);

    const std::unique_ptr<Archive::ObjectBase> clone(properties.clone());
    // The cast to a reference also checks the type of the clone: on a mismatch it throws
    // std::bad_cast.
    const auto& copy = dynamic_cast<const WebInterfaceProperties&>(*clone);
    EXPECT_EQ(copy.typeNumber(), 177);
    EXPECT_TRUE(copy.webOption);
    EXPECT_EQ(copy.webText, properties.webText);
}

TEST(WebInterfaceProperties, IsRegisteredWithItsLegacyEntryRecord)
{
    EXPECT_EQ(Archive::TypeRegistry::typeName(177), QStringLiteral("WebInterfaceProperties"));
    const std::unique_ptr<Archive::ObjectBase> made(Archive::TypeRegistry::create(177));
    EXPECT_NE(dynamic_cast<WebInterfaceProperties*>(made.get()), nullptr);
    // 456 is 01c8 in hex, the tag in front of each entry in the framed lists below.
    EXPECT_EQ(Archive::TypeRegistry::typeName(456), QStringLiteral("LegacyStreamedData"));
    EXPECT_EQ(WebInterfaceProperties::OBJECT_ID, 6u);
    EXPECT_EQ(WebInterfaceProperties::ARRAY_ID, 0);
}

// Every form the object was ever stored in, each followed by the object's own fields, so
// that a reader that misjudges the length of the list misreads the fields or leaves bytes.
TEST(WebInterfaceProperties, ReadsPastEveryLegacyListAndNotesWhetherItHeldEntries)
{
    // These fields fit version 21 and later. The older rows add only the text, and webOption then
    // has to stay false.
    const QByteArray ownFields = "01" + hexString("x"); // webOption true, webText "x"
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray hex;
        bool flagBefore;
        bool flagAfter;
        bool webOption;
    };
    // The list is there from version 8 to 368 and framed from 300. Entry data is a string at 16
    // and a byte array from 17, and a further byte array follows the text up to 69. In the first
    // row, entry "a" is its name, tag 01c8, length 2, the data 01 02 and the value 7. The 05 after
    // the map has to be skipped, or it would be taken for the option.
    const Row rows[] = {
        {"368, framed map with two entries", 368,
         "0008" "00000002"                                    // map, two entries
         + hexString("a") + "01c8" "00000002" "0102" "07"     // "a": data 01 02, value 7
         + hexString("b") + "01c8" "00000000" "09"            // "b": empty data, value 9
         + "05"                                               // the byte after the map
         + ownFields,
         false, true, true},
        {"368, empty framed map", 368, "0008" "00000000" "05" + ownFields, true, false, true},
        {"300, first framed version", 300,
         "0008" "00000001" + hexString("z") + "01c8" "00000001" "ff" "00" "00" + ownFields, false, true, true},
        {"299, unframed list with one entry", 299, "01" + hexString("n") + "00000001" "aa" "03" + ownFields, false,
         true, true},
        {"200, unframed list of three entries", 200,
         "03"                                                 // entry count
         + hexString("one") + "00000002" "0102" "01"          // name, data, value
         + hexString("two") + "ffffffff" "02"                 // a null byte array
         + hexString("three") + "00000000" "03" + ownFields,
         false, true, true},
        {"200, unframed list without entries", 200, "00" + ownFields, true, false, true},
        {"21, first version with the option", 21, "00" + ownFields + "00000000", false, false, true},
        {"20, option not yet stored", 20, "00" + hexString("x") + "00000000", false, false, false},
        {"17, entry data as a byte array", 17,
         "01" + hexString("n") + "00000003" "616263" "04" + hexString("x") + "00000002" "0a0b", false, true, false},
        {"16, entry data as a string", 16,
         "01" + hexString("n") + hexString("abc") + "04" + hexString("x") + "00000002" "0a0b", false, true, false},
        {"8, first version with the list", 8, "00" + hexString("x") + "ffffffff", true, false, false},
        {"7, no list, flag untouched", 7, hexString("x") + "00000000", true, true, false},
        {"69, last version with the trailing data", 69, "00" + ownFields + "00000001" "00", false, false, true},
        {"369, no list, flag untouched", 369, ownFields, true, true, true},
        {"369, no list, flag stays clear", 369, ownFields, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const LoadResult result = load(row.hex, row.version, row.flagBefore);
        EXPECT_TRUE(result.tookAllBytes);
        // Starting the flag at true tells two cases apart: an empty list clears it, while a stream
        // with no list, as at 7 or 369, leaves it as it was.
        EXPECT_EQ(result.hadEntries, row.flagAfter);
        EXPECT_EQ(result.properties.webOption, row.webOption);
        EXPECT_EQ(result.properties.webText, QStringLiteral("x"));
    }
}

TEST(WebInterfaceProperties, ReadsPastTheListWithoutALoadCollector)
{
    const QByteArray hex = "0008" "00000001" + hexString("a") + "01c8" "00000000" "07" "05" "01" + hexString("x");
    WebInterfaceProperties properties;
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex(hex), 350,
                                            [&](InStream& in) { properties.read(in); }));
    EXPECT_EQ(properties.webText, QStringLiteral("x"));

    const QByteArray unframed = "02" + hexString("a") + "00000000" "01" + hexString("b") + "00000000" "02" "00" +
                                hexString("y");
    // The same object is read again, so "y" has to replace the "x" of the first read. The two
    // entries have empty data and the values 1 and 2, and the 00 after them is the option.
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex(unframed), 250,
                                            [&](InStream& in) { properties.read(in); }));
    EXPECT_EQ(properties.webText, QStringLiteral("y"));
}

TEST(WebInterfaceProperties, LegacyEntriesKeepTheLastListingOfAName)
{
    // Of the two listings of b, the later one with 33 44 and value 3 wins over 11 and value 1. No
    // byte follows the map here: readLegacyEntries reads the map alone, and the extra byte after
    // it is left to the object's own read.
    const QByteArray hex = "0008" "00000003"                         //
                           + hexString("b") + "01c8" "00000001" "11" "01" //
                           + hexString("a") + "01c8" "00000001" "22" "02" //
                           + hexString("b") + "01c8" "00000002" "3344" "03";
    WebInterfaceProperties::LegacyEntries entries;
    entries[QStringLiteral("stale")] = {};
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex(hex), 350, [&](InStream& in) {
        WebInterfaceProperties::readLegacyEntries(in, entries);
    }));
    ASSERT_EQ(entries.size(), 2u) << "the map is emptied first and a repeated name is one entry";
    EXPECT_EQ(entries.at(QStringLiteral("a")).data, QByteArray("\x22"));
    EXPECT_EQ(entries.at(QStringLiteral("a")).value, 2);
    EXPECT_EQ(entries.at(QStringLiteral("b")).data, QByteArray("\x33\x44"));
    EXPECT_EQ(entries.at(QStringLiteral("b")).value, 3);
}

TEST(WebInterfaceProperties, LegacyEntriesInTheTextForm)
{
    WebInterfaceProperties::LegacyEntries entries;
    const QString text = lx_objects_test::textRoundTrip(
        [](OutStream& out) {
            out.openTag(StreamTag::Map, true);
            out << quint32(1) << QStringLiteral("entry");
            // The text form shows this tag by its registered type name, which is what the check on
            // the text looks for.
            out.openTag(456, true);
            out << QByteArray("\x01\x02", 2) << quint8(5);
            out.closeTag(456);
            out.closeTag(StreamTag::Map);
        },
        [&](InStream& in) { WebInterfaceProperties::readLegacyEntries(in, entries); });
    EXPECT_TRUE(text.contains(QStringLiteral("LegacyStreamedData"))) << text.toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at(QStringLiteral("entry")).data, QByteArray("\x01\x02", 2));
    EXPECT_EQ(entries.at(QStringLiteral("entry")).value, 5);
}

TEST(WebInterfaceProperties, DamagedListsAbandonTheRead)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray hex;
    };
    // 7fffffff promises 2147483647 entries and ff promises 255, where one follows. 01c9 is 457
    // instead of 456, 0009 is the wrong container tag even with no entries, and the last data
    // claims 4 bytes but has 1.
    const Row rows[] = {
        {"framed count beyond the stream", 368, "0008" "7fffffff" + hexString("a") + "01c8" "00000000" "07"},
        {"wrong record tag", 368, "0008" "00000001" + hexString("a") + "01c9" "00000000" "07" "05" "01" + hexString("x")},
        {"map tag missing", 368, "0009" "00000000" "05" "01" + hexString("x")},
        {"unframed count beyond the stream", 200, "ff" + hexString("a") + "00000000" "07"},
        {"short unframed entry", 200, "01" + hexString("a") + "00000004" "01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string error = lx_objects_test::runtimeErrorText([&] { load(row.hex, row.version); });
        // The helper returns this text when the call ends normally, so any other message passes
        // and the wording of the error is not fixed here.
        EXPECT_NE(error, "(nothing raised)");
    }
}

} // namespace web_interface_properties_test
