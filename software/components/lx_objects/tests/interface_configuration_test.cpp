/*
 * Checks the stream forms of an interface configuration, a font and a theme, together with the
 * defaults and small editing rules of the configuration. Current forms are compared with literal
 * hex, then read and written again. Streams of older versions are built by hand, field by field,
 * and read with their version number, which decides the fields the reader expects. Removed theme
 * fields are either skipped or handed to a legacy holder that travels in the stream's context
 * values.
 */
#include <memory>

#include <gtest/gtest.h>

#include "archive/legacy_streamed_data.h"
#include "interface/interface_configuration.h"
#include "interface/interface_font.h"
#include "project_settings_test_support.h"

namespace interface_configuration_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

TEST(InterfaceConfiguration, NewConfigurationAndStreamForm)
{
    InterfaceConfiguration configuration;
    EXPECT_EQ(configuration.header.orientation, 1);
    EXPECT_EQ(configuration.header.width, 480);
    EXPECT_EQ(configuration.header.height, 272);
    // A new configuration has a width and height but no screenSize yet. Reading a stream fills it,
    // as the check for 480 x 272 further down shows.
    EXPECT_FALSE(configuration.header.screenSize.isValid());
    EXPECT_EQ(configuration.style, 3);
    EXPECT_EQ(configuration.value84, 0xFFFFFFFFu);

    configuration.header.name = QStringLiteral("I");
    // The slots are filled in the order 2, 0 but written as 0, 2, because the fonts are kept
    // sorted by slot.
    configuration.setFontId(2, 40);
    configuration.setFontId(0, 41);
    configuration.number = 3;
    // Pages keep the order given here, 8 before 7, while the switchers are a set and come out as
    // 1, 5.
    configuration.pages = {8, 7};
    configuration.pageSwitchers = {5, 1};
    configuration.flag = true;
    // Numbers are big-endian. A tag takes two bytes at its start (0087 is 135) and none at its
    // end, and a string is its length in bytes followed by UTF-16, with ffffffff for a null
    // string.
    const QByteArray expected = hex("0087" "00000002" "0049" "01" "01e0" "0110" // header: name, orientation, size
                                    "02" "00" "00000029" "02" "00000028"         // fonts in slot order
                                    "00000003" "ffffffff"                        // number, value84
                                    "0006" "00000002" "00000008" "00000007"      // pages
                                    "0009" "00000002" "00000001" "00000005"      // switchers, ascending
                                    "ffffffff" "ffffffff" "03" "00000000" "01"); // value160, text, style, value156, flag
    EXPECT_EQ(bodyBytes(configuration).toHex(), expected.toHex());
    const InterfaceConfiguration read = readBody<InterfaceConfiguration>(expected);
    EXPECT_EQ(bodyBytes(read), expected);
    EXPECT_EQ(read.header.screenSize, QSize(480, 272));
    EXPECT_EQ(bodyBytes(project_settings_test::textCopy(configuration)), expected);
}

TEST(InterfaceConfiguration, InstanceValues)
{
    const InterfaceConfiguration first;
    const InterfaceConfiguration second;
    // Each newly constructed configuration takes the next number, so no other may be constructed
    // between these two. A clone carries its source's number instead of taking a new one.
    EXPECT_EQ(second.instance(), first.instance() + 1);
    std::unique_ptr<Archive::ObjectBase> clone(second.clone());
    EXPECT_EQ(static_cast<InterfaceConfiguration&>(*clone).instance(), second.instance());
}

TEST(InterfaceConfiguration, FontSlotsAndSwitchers)
{
    InterfaceConfiguration configuration;
    EXPECT_EQ(configuration.fontId(1), 0xFFFFFFFFu);
    configuration.setFontId(1, 10);
    // A slot that has a font ignores another one. To change it, set 0xFFFFFFFF first, which erases
    // the entry instead of storing "none", and then set the new font.
    configuration.setFontId(1, 11);
    EXPECT_EQ(configuration.fontId(1), 10u) << "a filled slot stays";
    configuration.setFontId(1, 0xFFFFFFFF);
    EXPECT_EQ(configuration.fontId(1), 0xFFFFFFFFu);
    EXPECT_TRUE(configuration.header.fonts.empty());
    configuration.pageSwitchers = {2, 3};
    configuration.removePageSwitcher(2);
    // Removal goes by value, not by position, and a value that is not in the set changes nothing.
    configuration.removePageSwitcher(9);
    EXPECT_EQ(configuration.pageSwitchers, std::set<uint32_t>{3});
}

// A configuration of an older version: the header as that version wrote it, then the
// rest of the fields.
QByteArray oldConfiguration(uint16_t version, quint8 orientation, const std::function<void(OutStream&)>& fonts)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        out.openTag(135, true);
        out << QStringLiteral("Old") << orientation;
        // Before 373 the header holds no size, and the reader falls back to 480 x 272.
        if (version >= 373)
            out << quint16(800) << quint16(480);
        // The font part changed its form between versions, so the caller writes the one that fits.
        // It has to stay inside tag 135, ahead of the number and value84.
        fonts(out);
        out.closeTag(135);
        out << quint32(1) << quint32(2);
        out.openTag(6, true);
        out << quint32(0);
        out.closeTag(6);
        out.openTag(9, true);
        // The count is 2 but both entries are 4. The reader must accept the duplicate and end up
        // with the set {4}.
        out << quint32(2) << quint32(4) << quint32(4);
        out.closeTag(9);
        out << quint32(3);
        // Streams before 24 have extra data at this place, which the reader consumes and drops. If
        // writer and reader disagreed here, the text, style and value156 that follow would be read
        // from the wrong bytes.
        if (version < 24)
            out << quint16(1) << quint8(1) << quint32(2) << quint8(3);
        out << QStringLiteral("t") << quint8(2) << qint32(-1);
        if (version >= 30)
            out << true;
    });
}

TEST(InterfaceConfiguration, OlderStreams)
{
    const auto noFonts = [](OutStream& out) { out << QStringLiteral("font name"); };
    // The id is captured by value because the inner function is called after the outer one has
    // returned.
    const auto oneFont = [](quint32 id) { return [id](OutStream& out) { out << id; }; };
    // One byte for the count, then a slot byte and a font id for each entry. Both entries name
    // slot 1, with fonts 5 and 6.
    const auto twoEntries = [](OutStream& out) { out << quint8(2) << quint8(1) << quint32(5) << quint8(1) << quint32(6); };
    struct Row
    {
        uint16_t version;
        quint8 orientation;
        std::function<void(OutStream&)> fonts;
        QSize screenSize;
        std::map<uint8_t, uint32_t> expectedFonts;
        const char* what;
    };
    // Orientations 0 and 2 turn the size round, and 1 keeps it: the stored 800 x 480 becomes 480 x
    // 800 in the last row. The fonts form must match the version: a name for 23 and 101, a single
    // id for 110, a list for 373.
    const Row rows[] = {
        {23, 1, noFonts, QSize(480, 272), {}, "version 23: a dropped list, no flag; a font name is dropped"},
        {101, 0, noFonts, QSize(272, 480), {}, "orientation 0 swaps the stored default size"},
        {110, 1, oneFont(0xFFFFFFFF), QSize(480, 272), {}, "one font id of none: no entry"},
        {110, 1, oneFont(7), QSize(480, 272), {{0, 7}}, "one font id fills slot 0"},
        {373, 2, twoEntries, QSize(480, 800), {{1, 5}}, "a slot listed twice keeps its first font"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const InterfaceConfiguration read =
            readBody<InterfaceConfiguration>(oldConfiguration(row.version, row.orientation, row.fonts), row.version);
        EXPECT_EQ(read.header.screenSize, row.screenSize);
        EXPECT_EQ(read.header.fonts, row.expectedFonts);
        EXPECT_EQ(read.pageSwitchers, std::set<uint32_t>{4});
        EXPECT_EQ(read.text, QStringLiteral("t"));
        EXPECT_EQ(read.style, 2);
        EXPECT_EQ(read.flag, row.version >= 30);
    }
    // Written again, an old configuration takes the newest header form.
    const InterfaceConfiguration old = readBody<InterfaceConfiguration>(oldConfiguration(101, 1, noFonts), 101);
    // Eighteen bytes cover the tag (2), the name "Old" (4 for the length and 6 for the text), the
    // orientation (1), the size (4) and the font count (1). The size was not in the old stream and
    // is now written out from the defaults.
    EXPECT_EQ(bodyBytes(old).left(2 + 10 + 1 + 4 + 1).toHex(),
              QByteArray("0087" "00000006004f006c0064" "01" "01e00110" "00")) // empty font count
        << "the header of a version-101 stream is written in the newest form";
}

TEST(InterfaceFont, StreamFormAndVersion119)
{
    InterfaceFont font;
    font.fontName = QStringLiteral("F");
    font.fontNumber = 2;
    font.fontSlot = 3;
    font.fontResource = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000ff}"));
    const QByteArray expected =
        hex("000000020046" "00000002" "03" "000000000000000000000000000000ff" "ffffffff");
    EXPECT_EQ(bodyBytes(font).toHex(), expected.toHex());
    EXPECT_EQ(bodyBytes(readBody<InterfaceFont>(expected)), expected);

    // The same bytes without the slot byte 03, which version 119 does not have. The slot then
    // reads 0, and the uuid behind it must still be read from its proper place.
    const InterfaceFont old =
        readBody<InterfaceFont>(hex("000000020046" "00000002" "000000000000000000000000000000ff" "ffffffff"), 119);
    EXPECT_EQ(old.fontSlot, 0);
    EXPECT_EQ(old.fontResource, font.fontResource);
}

TEST(Theme, OlderThemeDataIsSkipped)
{
    Theme theme;
    theme.uuid = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
    theme.themeValue = 7;
    const QByteArray current = bodyBytes(theme);
    EXPECT_EQ(current.toHex(), QByteArray("00000000000000000000000000000002" "00000007"));

    // Version 354 has two strings and a string list behind the current fields. They must be read
    // past for the stream to end where it should.
    const QByteArray v354 = current + lx_objects_test::binaryBytes([](OutStream& out) {
                                out << QStringLiteral("a") << QStringList{QStringLiteral("b")} << QStringLiteral("c");
                            });
    EXPECT_EQ(readBody<Theme>(v354, 354).themeValue, 7u);

    const QByteArray v371 = current + lx_objects_test::binaryBytes([](OutStream& out) {
                                out << QStringLiteral("a");
                                // Version 371 holds a list here: tag 6 with a count of one, then
                                // an entry in tag 504 with a text and a number.
                                out.openTag(6, true);
                                out << quint32(1);
                                out.openTag(504, true);
                                out << QStringLiteral("entry") << quint8(4);
                                out.closeTag(504);
                                out.closeTag(6);
                                out << quint8(1);
                            });
    auto legacy = std::make_shared<LegacyStreamedData>();
    Theme read;
    EXPECT_TRUE(lx_objects_test::readBinary(v371, 371, [&](InStream& in) {
        // Both context values must be set before the read. Value 0 becomes the key under which the
        // entries are filed (3 here), and the other one gives the reader the holder to file them
        // in.
        in.setContextValue(0, 3u);
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
        read.read(in);
    }));
    EXPECT_EQ(read.uuid, theme.uuid);
    const auto* section = legacy->findSection<ThemeLegacyEntries>();
    // An assert, not an expectation, because the next line dereferences the pointer. The entries
    // are kept as number and text, the reverse of their order in the stream.
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->entries.at(3), (std::vector<std::pair<uint8_t, QString>>{{4, QStringLiteral("entry")}}));

    Theme newer;
    // The same bytes read as version 372: everything behind themeValue is left over, and
    // readBinary reports this as false.
    EXPECT_FALSE(lx_objects_test::readBinary(v371, 372, [&](InStream& in) { newer.read(in); }))
        << "from 372 only the uuid and the number are read";
}

} // namespace interface_configuration_test
