/*
 * Checks the stream forms of interface pages and page switchers, their response to a change of
 * theme, and the dispatch of accept to a visitor. Expected bytes are written out as hex or
 * produced field by field through an OutStream, then read into an object whose fields are compared
 * or which is written again with bodyBytes. The older layouts are built by helpers that switch on
 * the version number, and the same number must be passed to the read. The sample page and the hex
 * of the first test describe the same object and have to change together.
 */
#include <memory>

#include <gtest/gtest.h>

#include "output/gradient.h"
#include "interface/interface_control.h"
#include "interface/interface_page.h"
#include "interface/interface_theme.h"
#include "project_settings_test_support.h"

namespace interface_page_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

// Only hex digits count in QByteArray::fromHex, and adjacent literals join into one, so the
// grouping of the expected bytes is free.
QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// A stop's colour takes four bytes in the stream, so the level and the state given here are not
// stored. Comparisons with colours that were read back rely on these two fixed arguments.
RGBData readColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return RGBData(r, g, b, a, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// The control ids are unsorted and hold 9 twice, so a reader or writer that sorts them or drops
// duplicates changes the bytes. Fields not set here keep their defaults, which the expected bytes
// therefore pin as well.
InterfacePage samplePage()
{
    InterfacePage page;
    page.userObjectId = UserObjectId(2, QStringLiteral("P"));
    page.controlIds = {9, 3, 9};
    page.configurationId = 4;
    page.navigation.first = 1;
    page.navigation.buttons = {7};
    return page;
}

TEST(InterfacePage, StreamFormByteForByte)
{
    // Numbers are big-endian. A string is its length in bytes followed by UTF-16 units, so "P" is
    // 00000002 0050, and a null string is the length ffffffff alone. 01b9 is tag 441 around the
    // id, and 0006 is the tag in front of a list with its count.
    const QByteArray expected = hex("01b9" "00000002" "00000002" "0050" // UserObjectId 2 "P"
                                    "ffffffff" "ffffffff"             // pageValueA, pageText (null)
                                    "ffffffff" "00000000"             // background: null name, no stops
                                    "ffffffff" "ffffffff" "03"        // pageValueB, pageValueC, pageStyle
                                    "0006" "00000003" "00000009" "00000003" "00000009" // control ids
                                    "ffffffff" "00000004" "ffffffff"  // linkedRef, configurationId, pageText2
                                    "0090" "01" "00" "0006" "00000001" "07"); // navigation (tag 144)
    EXPECT_EQ(bodyBytes(samplePage()).toHex(), expected.toHex());
    // Writing the read page again covers the fields that have no expectation of their own.
    const InterfacePage read = readBody<InterfacePage>(expected);
    EXPECT_EQ(bodyBytes(read).toHex(), expected.toHex());
    // A stored background with a null name and no stops must come back as the shared default
    // record, not as a separate equal one.
    EXPECT_TRUE(read.background.sharesRecordWith(Gradient()));
    std::shared_ptr<Archive::ObjectBase> text;
    // The value goes through the text stream as a pointer to the base class, so the reader has to
    // create the right class itself. Comparing binary bodies afterwards shows that the text form
    // lost nothing the binary form keeps.
    const std::shared_ptr<Archive::ObjectBase> written(samplePage().clone());
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(bodyBytes(*text), expected);
}

// A page of an older version: the id part as that version wrote it, then the fields
// with the control ids as a set (before 440) or a vector.
QByteArray oldPage(uint16_t version, const std::vector<quint32>& controls)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        // From 300 on the id is framed by tag 441 with the number before the name. Earlier the
        // name comes first without a frame, and the number follows it only from version 3 on.
        if (version >= 300) {
            out.openTag(441, true);
            out << quint32(6) << QStringLiteral("Old");
            out.closeTag(441);
        } else {
            out << QStringLiteral("Old");
            if (version >= 3)
                out << quint32(6);
        }
        // Below 41 one more word stands before the page fields. A reader that did not skip it
        // would take -5 as pageValueA, giving 4294967291 instead of 1.
        if (version < 41)
            out << qint32(-5);
        // In order: pageValueA, pageText, the background as a null name with no stops, pageValueB,
        // pageValueC and pageStyle.
        out << quint32(1) << QString() << QString() << quint32(0) << quint32(2) << quint32(3) << quint8(1);
        // Only the tag tells a set (9) from a vector (6); the count and the ids are laid out
        // alike. The ids are written as given, even where a real set could not hold them in that
        // order.
        out.openTag(version >= 440 ? 6 : 9, true);
        out << quint32(controls.size());
        for (quint32 id : controls)
            out << id;
        out.closeTag(version >= 440 ? 6 : 9);
        out << quint32(0xFFFFFFFF) << quint32(1) << QString();
        out.openTag(144, true);
        out << quint8(0) << quint8(0);
        // The button list of the navigation has tag 6 in every version written here, unlike the
        // control ids.
        out.openTag(6, true);
        out << quint32(0);
        out.closeTag(6);
        out.closeTag(144);
    });
}

TEST(InterfacePage, OlderStreams)
{
    struct Row
    {
        uint16_t version;
        std::vector<quint32> stored;
        std::vector<uint32_t> controlIds;
        // Expected number of the id, which is 0 where the version stored none.
        int32_t number;
    };
    // The versions sit on either side of the layout changes. At 439 the ids 9, 3, 9, 5 pass
    // through a set and come back as 3, 5, 9, while at 440 order and duplicate survive. 299 has
    // the unframed id, 40 the extra word, and 2 an id without a number.
    const Row rows[] = {
        {439, {9, 3, 9, 5}, {3, 5, 9}, 6},
        {440, {9, 3, 9, 5}, {9, 3, 9, 5}, 6},
        {299, {1}, {1}, 6},
        {40, {}, {}, 6},
        {2, {}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const InterfacePage page = readBody<InterfacePage>(oldPage(row.version, row.stored), row.version);
        EXPECT_EQ(page.controlIds, row.controlIds);
        EXPECT_EQ(page.userObjectId, UserObjectId(row.number, QStringLiteral("Old")));
        EXPECT_EQ(page.pageValueA, 1u);
        EXPECT_EQ(page.pageStyle, 1);
    }
}

TEST(InterfacePage, CloneOwnsItsGradient)
{
    InterfacePage page = samplePage();
    page.background.setName(QStringLiteral("bg"));
    std::unique_ptr<Archive::ObjectBase> clone(page.clone());
    auto& copy = static_cast<InterfacePage&>(*clone);
    // A clone shares the gradient record at first; setName on the copy must detach it, or the
    // original page would be renamed too.
    EXPECT_TRUE(copy.background.sharesRecordWith(page.background));
    copy.background.setName(QStringLiteral("other"));
    EXPECT_EQ(page.background.name(), QStringLiteral("bg"));

    // A page has no themed fields.
    InterfaceTheme theme;
    theme.propertyValues[5][QStringLiteral("showTime")] = true;
    const QByteArray before = bodyBytes(page);
    // Without a previous theme a switcher takes over the values of the new one, so this is the
    // call most likely to show a change in the page.
    page.applyTheme(&theme, nullptr);
    EXPECT_EQ(bodyBytes(page), before);
}

TEST(InterfacePageSwitcher, DefaultsAndStreamForm)
{
    const InterfacePageSwitcher switcher;
    ASSERT_EQ(switcher.backgroundGradient.stops().size(), 3u);
    // Doubles are stored as eight IEEE bytes: 3fd3333333333333 is 0.3 and 3fe0000000000000 is 0.5.
    // Each stop is such a position followed by four colour bytes. String lengths count bytes, so
    // the 11 characters of "DejaVu Sans" give 0x16, which is 22.
    const QByteArray expected = hex("01b9" "00000000" "ffffffff"                       // UserObjectId 0, null name
                                    "00" "03" "0006" "00000000" "ffffffff"            // styles, page ids, configuration
                                    "00000000" "00000003"                             // gradient: empty name, 3 stops
                                    "0000000000000000" "00000000" "3fd3333333333333" "003f3f3f" "3ff0000000000000"
                                    "00000000"
                                    "3fe0000000000000" "0000000b"                     // opacity, button font size
                                    "00000016" "00440065006a006100560075002000530061006e0073" // "DejaVu Sans"
                                    "0000000e" "0023006200320062003200620032"       // "#b2b2b2"
                                    "0000000e" "0023003400360038003200420034"       // "#4682B4"
                                    "3fe0000000000000" "01" "00" "00"                 // highlight opacity, flags
                                    "0000000a" "00680068003a006d006d"               // "hh:mm"
                                    "00000010" "0064002f004d002f0079007900790079"   // "d/M/yyyy"
                                    "01" "0000000b");                                 // at end, font size
    EXPECT_EQ(bodyBytes(switcher).toHex(), expected.toHex());
    const InterfacePageSwitcher read = readBody<InterfacePageSwitcher>(expected);
    EXPECT_EQ(bodyBytes(read), expected);
    EXPECT_EQ(read.backgroundGradient, switcher.backgroundGradient);
}

TEST(InterfacePageSwitcher, OlderStreams)
{
    // Version 13: no id, then (below 4 only) an extra word after the page ids, and no
    // font family before 76; an empty stored gradient keeps the three default stops.
    auto bytesFor = [](uint16_t version) {
        return lx_objects_test::binaryBytes([version](OutStream& out) {
            // The versions used here that have an id are all below 300, so it is written unframed
            // with the name first.
            if (version >= 14)
                out << QStringLiteral("Sw") << quint32(3);
            out << quint8(2) << quint8(1);
            out.openTag(6, true);
            out << quint32(1) << quint32(12);
            out.closeTag(6);
            // If this word were not skipped, configurationId would read as 99 instead of 5.
            if (version < 4)
                out << quint32(99);
            // The configuration, the gradient with a null name and no stops, the opacity and the
            // button font size. The current form has the font family next; here the two colours
            // follow directly.
            out << quint32(5) << QString() << quint32(0) << 0.25 << quint32(14);
            out << QStringLiteral("#000000") << QStringLiteral("#ffffff") << 0.1 << false << true << true
                << QStringLiteral("h") << QStringLiteral("d") << false << quint32(8);
        });
    };
    // Version 3 has the extra word and no id, 13 has neither, and 75 has the id but still no font
    // family.
    for (uint16_t version : {uint16_t(3), uint16_t(13), uint16_t(75)}) {
        SCOPED_TRACE(version);
        const InterfacePageSwitcher switcher = readBody<InterfacePageSwitcher>(bytesFor(version), version);
        EXPECT_EQ(switcher.switcherStyleA, 2);
        EXPECT_EQ(switcher.pageIds, std::vector<uint32_t>{12});
        EXPECT_EQ(switcher.configurationId, 5u);
        // Nothing in these streams sets the font family, so the default must survive the read.
        EXPECT_EQ(switcher.fontFamily, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(switcher.backgroundGradient, InterfacePageSwitcher::defaultBackgroundGradient());
        EXPECT_EQ(switcher.buttonFontSize, 14u);
        EXPECT_EQ(switcher.dateTimeFontSize, 8u);
        EXPECT_EQ(switcher.userObjectId, version >= 14 ? UserObjectId(3, QStringLiteral("Sw")) : UserObjectId());
    }
}

// Reading a switcher replaces its gradient: the stored stops when there are any, else the
// default dark stops, never what the switcher held before.
TEST(InterfacePageSwitcher, ReadGradientIsStoredOrDefaultNeverStale)
{
    // No row expects this name or this stop, so anything left over from the target shows up in the
    // comparison.
    Gradient stale;
    stale.setName(QStringLiteral("stale"));
    stale.setStops({{0.7, readColour(9, 9, 9, 9)}});
    Gradient stored;
    stored.setName(QStringLiteral("Mine"));
    stored.setStops({{0.25, readColour(255, 0, 0, 128)}});

    struct Row
    {
        const char* what;
        Gradient written;
        Gradient expected;
    };
    // Name and stops are settled separately: a stored name is kept even when the missing stops are
    // replaced by the default ones.
    Gradient namedEmpty;
    namedEmpty.setName(QStringLiteral("Named"));
    Gradient namedDefault = InterfacePageSwitcher::defaultBackgroundGradient();
    namedDefault.setName(QStringLiteral("Named"));
    const Row rows[] = {
        {"stored stops", stored, stored},
        {"null name, no stops", Gradient(), InterfacePageSwitcher::defaultBackgroundGradient()},
        {"a name, no stops", namedEmpty, namedDefault},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InterfacePageSwitcher written;
        written.backgroundGradient = row.written;
        InterfacePageSwitcher target;
        target.backgroundGradient = stale;
        // The read goes into an existing object on purpose. readBody returns a new one, which
        // could not show leftovers.
        ASSERT_TRUE(lx_objects_test::readBinary(bodyBytes(written), currentStreamVersion,
                                                [&](InStream& in) { target.read(in); }));
        // QString treats null and empty as equal, so the row with a null name matches the empty
        // name of the default gradient.
        EXPECT_EQ(target.backgroundGradient.name(), row.expected.name());
        EXPECT_EQ(target.backgroundGradient.stops(), row.expected.stops());
    }
    // A new switcher's default is its own, not a side effect of reading.
    EXPECT_EQ(InterfacePageSwitcher().backgroundGradient.stops(),
              InterfacePageSwitcher::defaultBackgroundGradient().stops());

    // Pages have no default stops: an empty stored gradient reads as empty.
    InterfacePage page = samplePage();
    // The same leftover gradient, this time on a page, where it must give way to an empty one.
    page.background = stale;
    ASSERT_TRUE(lx_objects_test::readBinary(bodyBytes(samplePage()), currentStreamVersion,
                                            [&](InStream& in) { page.read(in); }));
    EXPECT_TRUE(page.background.sharesRecordWith(Gradient()));
}

// With a previous theme, a field follows the new theme only while it still holds the previous
// theme's value; any other value counts as the user's own and stays. Without a previous theme the
// new values are taken over as they are.
TEST(InterfacePageSwitcher, ApplyThemeComparesGradientsAndColoursInTheirOwnType)
{
    Gradient oldGradient;
    oldGradient.setName(QStringLiteral("old"));
    oldGradient.setStops({{0.0, readColour(1, 1, 1, 1)}});
    Gradient newGradient;
    newGradient.setName(QStringLiteral("new"));

    InterfaceTheme previous;
    previous.propertyValues[5][QStringLiteral("backgroundGradient")] = QVariant::fromValue(oldGradient);
    previous.propertyValues[5][QStringLiteral("buttonTextColour")] = QStringLiteral("#111111");
    previous.propertyValues[5][QStringLiteral("showTime")] = false;
    InterfaceTheme next;
    next.propertyValues[5][QStringLiteral("backgroundGradient")] = QVariant::fromValue(newGradient);
    next.propertyValues[5][QStringLiteral("buttonTextColour")] = QStringLiteral("#222222");
    next.propertyValues[5][QStringLiteral("showTime")] = true;
    // Only the new theme has this key. With nothing in the previous theme to match, a following
    // switcher keeps its 11, while one without a previous theme gets 13.
    next.propertyValues[5][QStringLiteral("dateTimeFontSize")] = 13;

    InterfacePageSwitcher following;
    // Built separately from oldGradient, so the match has to come from equal content and not from
    // a shared record.
    Gradient sameButUnshared;
    sameButUnshared.setName(QStringLiteral("old"));
    sameButUnshared.setStops({{0.0, readColour(1, 1, 1, 1)}});
    following.backgroundGradient = sameButUnshared;
    following.buttonTextColour = QStringLiteral("#111111");
    following.applyTheme(&next, &previous);
    EXPECT_EQ(following.backgroundGradient.name(), QStringLiteral("new"));
    EXPECT_EQ(following.buttonTextColour, QStringLiteral("#222222"));
    EXPECT_TRUE(following.showTime);
    EXPECT_EQ(following.dateTimeFontSize, 11u) << "the previous theme had no value";

    InterfacePageSwitcher ownChoice;
    ownChoice.buttonTextColour = QStringLiteral("#333333");
    ownChoice.applyTheme(&next, &previous);
    EXPECT_EQ(ownChoice.buttonTextColour, QStringLiteral("#333333"));
    // The default gradient differs from the previous theme's "old" one, so it stays although
    // nobody set it explicitly.
    EXPECT_EQ(ownChoice.backgroundGradient, InterfacePageSwitcher::defaultBackgroundGradient());

    InterfacePageSwitcher first;
    first.applyTheme(&next, nullptr);
    EXPECT_EQ(first.dateTimeFontSize, 13u);
    EXPECT_EQ(first.backgroundGradient.name(), QStringLiteral("new"));
}

// Records which visit operation accept calls.
class RecordingVisitor : public InterfaceObjectVisitor
{
public:
    void visit(const InterfaceConfiguration&, const void*) override { seen = "configuration"; }
    void visit(const InterfacePage&) override { seen = "page"; }
    void visit(const InterfaceButton&) override { seen = "button"; }
    void visit(const InterfaceSlider&) override { seen = "slider"; }
    void visit(const InterfaceColourPicker&) override { seen = "picker"; }
    void visit(const InterfaceKeypad&) override { seen = "keypad"; }
    void visit(const InterfaceLabel&) override { seen = "label"; }
    void visit(const InterfaceClock&) override { seen = "clock"; }
    void visit(const InterfacePageSwitcher&) override { seen = "switcher"; }

    // Stays empty if accept calls no operation, which then fails the comparison as well.
    std::string seen;
};

TEST(InterfaceObjectVisitor, AcceptCallsTheOperationOfTheObjectsClass)
{
    const InterfacePage page;
    const InterfacePageSwitcher switcher;
    const InterfaceLabel label;
    const InterfaceClock clock;
    // The objects are held as pointers to the base class, so the operation reached depends on the
    // class's own accept and not on the static type.
    const std::pair<const RenderableInterfaceObject*, const char*> rows[] = {
        {&page, "page"}, {&switcher, "switcher"}, {&label, "label"}, {&clock, "clock"}};
    for (const auto& [object, expected] : rows) {
        // A new visitor for each row keeps the result of an earlier row from hiding a missing
        // call.
        RecordingVisitor visitor;
        object->accept(visitor);
        EXPECT_EQ(visitor.seen, expected);
    }
}

} // namespace interface_page_test
