/*
 * Fixes the stored bytes and the defaults of the view state classes. Tests build a state and
 * compare its body with hand-written hex, then feed shorter, older bytes through readAt with a
 * version number to see what the absent fields become. expectRewritesIdentically takes a
 * registered object through the binary form, a clone and the text form; it compares bytes, not
 * fields, so it cannot notice a field that is never written. In the hex, a container starts with a
 * 16-bit tag, such as 0006 for a vector, 0008 for a map or 0009 for a set, and a 32-bit count.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "project_settings_test_support.h"
#include "view_states/interface_manager_state.h"
#include "view_states/pivra_view_states.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"
#include "view_states/user_interface_state.h"

namespace view_states_test {

constexpr uint32_t none = Archive::INVALID_OBJECT;

// fromHex skips characters that are not hex digits and returns the raw bytes, so a stream can be
// put together as readable text and converted once at the end.
QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// Written, read back through the registry by the type number and written again: the
// same bytes, in both stream forms.
void expectRewritesIdentically(const Archive::ObjectBase& object)
{
    SCOPED_TRACE(object.typeNumber());
    const QByteArray bytes = project_settings_test::bodyBytes(object);
    std::unique_ptr<Archive::ObjectBase> read(Archive::TypeRegistry::create(object.typeNumber()));
    // ASSERT_NE leaves only this helper, not the calling test. It stops here before a null pointer
    // from the registry is used.
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read->read(in); }));
    EXPECT_EQ(project_settings_test::bodyBytes(*read).toHex(), bytes.toHex());

    const std::shared_ptr<Archive::ObjectBase> written(object.clone());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(project_settings_test::bodyBytes(*written).toHex(), bytes.toHex()) << "the clone";
    std::shared_ptr<Archive::ObjectBase> text;
    // This path writes the object through a pointer, and the reader has to create the object
    // itself, as text starts out null.
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(project_settings_test::bodyBytes(*text).toHex(), bytes.toHex()) << "through the text form";
}

template <class T>
T readAt(const QByteArray& bytes, uint16_t version)
{
    return project_settings_test::readBody<T>(bytes, version);
}

TEST(ViewStates, CloseTab)
{
    struct Row
    {
        std::vector<uint32_t> open;
        uint32_t current;
        uint32_t closed;
        std::vector<uint32_t> openAfter;
        uint32_t currentAfter;
        const char* what;
    };
    // Closing the current tab selects the one that moves into its position, or the new last tab if
    // there is none. In the final row the first 3 goes, {5, 3} is left and position 0 holds 5, so
    // 5 becomes current although another 3 is still open.
    const Row rows[] = {
        {{3, 5, 8}, 5, 5, {3, 8}, 8, "the current tab: the next takes its place"},
        {{3, 8}, 8, 8, {3}, 3, "the current last tab: the one before"},
        {{3}, 3, 3, {}, none, "the only tab"},
        {{3, 5, 8}, 3, 8, {3, 5}, 3, "another tab keeps the current one"},
        {{3, 5, 8}, 5, 9, {3, 5, 8}, 5, "a tab that is not open"},
        {{3, 5, 3}, 3, 3, {5, 3}, 5, "the first of a repeated id"},
    };
    for (const Row& row : rows) {
        DaliViewState state;
        state.openIds = row.open;
        state.currentId = row.current;
        state.closeTab(row.closed);
        EXPECT_EQ(state.openIds, row.openAfter) << row.what;
        EXPECT_EQ(state.currentId, row.currentAfter) << row.what;
    }
}

TEST(ViewStates, PlanStatesByteForByte)
{
    LayoutManagerState state;
    state.openIds = {4};
    state.currentId = 4;
    state.planTransforms[4] = {{}, 120, QPointF(1.5, -2), true};
    const QByteArray tabs = "0006" "00000001" "00000004" "00000004"; // open [4], current 4
    const QByteArray transform = "0008" "00000001" "00000004" // map of one, plan 4
                                 "00a5" "00000078"            // frame 165, zoom 120
                                 "3ff8000000000000" "c000000000000000"; // offset (1.5, -2)
    // The flag is the transform's last field and the map has one entry, so it is also the last
    // byte of the stream. That is why it can be appended or left out below.
    const QByteArray bytes = hex(tabs + transform + "01"); // flag
    EXPECT_EQ(project_settings_test::bodyBytes(state).toHex(), bytes.toHex());

    Pivra::PanoramaViewState panorama;
    // Assigning through the base reference copies only the AbstractPlanState part, which holds
    // everything that both views store.
    static_cast<AbstractPlanState&>(panorama) = state;
    EXPECT_EQ(project_settings_test::bodyBytes(panorama), bytes) << "the panorama view has the same form";

    // Before version 32 no flag is stored and it reads as true.
    const auto old = readAt<PixelMatrixViewState>(hex(tabs + transform), 31);
    EXPECT_TRUE(old.planTransforms.at(4).flag);
    EXPECT_EQ(old.planTransforms.at(4).offset, QPointF(1.5, -2));
    const auto flagOff = readAt<LayoutManagerState>(hex(tabs + transform + "00"), 32);
    EXPECT_FALSE(flagOff.planTransforms.at(4).flag);

    // A new transform has the flag off, so the true seen at version 31 has to be set by the reader
    // and does not come from the member's default.
    const PlanTransformData fresh;
    EXPECT_EQ(fresh.zoom, 100);
    EXPECT_FALSE(fresh.flag);
    EXPECT_EQ(DaliViewState().currentId, none);
}

TEST(ViewStates, TimelineView)
{
    TimelineViewState state;
    EXPECT_FALSE(state.transformFor(2).has_value());
    state.setTransform(2, {{}, 10, 20});
    // A second transform for the same timeline replaces the first, so the map in the bytes below
    // has one entry, with 30 (1e) and 40 (28).
    state.setTransform(2, {{}, 30, 40});
    ASSERT_TRUE(state.transformFor(2).has_value());
    EXPECT_EQ(*state.transformFor(2), (TimelineTransformData{{}, 30, 40}));
    EXPECT_EQ(TimelineTransformData().first, 2147483647);
    // Row values are kept in 16 bits and the upper half is dropped without an error. rowValues
    // widens them again but cannot bring the lost bits back.
    state.setRowValues({0x12345, 7});
    EXPECT_EQ(state.rows, (std::vector<uint16_t>{0x2345, 7}));
    EXPECT_EQ(state.rowValues(), (std::vector<uint32_t>{0x2345, 7}));
    state.values = {9};

    const QByteArray head = "0006" "00000000" "ffffffff"                           // no tabs
                            "0008" "00000001" "00000002" "00c0" "0000001e" "00000028"; // timeline 2: 30, 40
    const QByteArray rows = "0006" "00000002" "2345" "0007";
    const QByteArray values = "0006" "00000001" "00000009";
    EXPECT_EQ(project_settings_test::bodyBytes(state).toHex(), hex(head + rows + values).toHex());

    // The stream ends after the transforms at version 105 and after the rows at 179. A reader that
    // asked for a later field would run out of bytes.
    const auto v105 = readAt<TimelineViewState>(hex(head), 105);
    EXPECT_TRUE(v105.rows.empty());
    const auto v179 = readAt<TimelineViewState>(hex(head + rows), 179);
    EXPECT_EQ(v179.rows, state.rows);
    EXPECT_TRUE(v179.values.empty());
}

TEST(ViewStates, TriggerView)
{
    TriggerViewState state;
    state.values = {-1};
    state.editors[6] = SourceCodeEditorData{{}, 4, 5, 6};
    // The first ffffffff is the absent current tab and the second is the value -1; only their
    // positions tell them apart.
    const QByteArray head = "0006" "00000000" "ffffffff" "0006" "00000001" "ffffffff";
    const QByteArray editors = "0008" "00000001" "00000006" "011d" "00000004" "00000005" "00000006";
    EXPECT_EQ(project_settings_test::bodyBytes(state).toHex(), hex(head + editors).toHex());
    // The editors begin at version 101: the head alone is a whole stream at 100, but one version
    // later the map has to follow.
    EXPECT_TRUE(readAt<TriggerViewState>(hex(head), 100).editors.empty());
    EXPECT_EQ(readAt<TriggerViewState>(hex(head + editors), 101).editors, state.editors);
    const SourceCodeEditorData fresh;
    EXPECT_EQ(fresh, (SourceCodeEditorData{{}, 0, -1, -1}));
}

NewInterfacePageData samplePage()
{
    NewInterfacePageData page;
    page.name = QStringLiteral("P");
    page.gradient.setName(QStringLiteral("G"));
    page.gradient.setStops({{0.0, RGBData(0, 0, 0, 0xff, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE)},
                            {1.0, RGBData(0xff, 0xff, 0xff, 0xff, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE)}});
    // These ids are not in ascending order, so sorting them on the way would show up in a
    // comparison.
    page.ids = {9, 2, 5};
    page.navigationButtons = {{{}, 1, 12}};
    page.value = -3;
    return page;
}

TEST(ViewStates, InterfaceManagerKeepsOneDefaultPage)
{
    InterfaceManagerState state;
    EXPECT_EQ(state.newInterface.pages.size(), 1u);
    EXPECT_EQ(state.newInterface.kind, 1u);
    state.newInterface.name = QStringLiteral("Lobby");
    state.newInterface.width = 800;
    state.newInterface.height = 480;
    // Two filled pages here and the same page in the map below show the difference: the map comes
    // back whole, the new interface's own pages do not.
    state.newInterface.pages = {samplePage(), samplePage()};
    state.newInterface.ids = {1, 2};
    state.pages[7] = samplePage();

    const QByteArray bytes = project_settings_test::bodyBytes(state);
    const auto read = project_settings_test::readBody<InterfaceManagerState>(bytes);
    ASSERT_EQ(read.newInterface.pages.size(), 1u) << "pages are written empty, one default page is added";
    EXPECT_EQ(read.newInterface.pages[0], NewInterfacePageData());
    EXPECT_EQ(read.newInterface.name, QStringLiteral("Lobby"));
    EXPECT_EQ(read.newInterface.width, 800);
    EXPECT_EQ(read.newInterface.ids, (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(read.pages, state.pages);
    InterfaceManagerState expected = state;
    // This is the state a reload gives, with everything kept except the new interface's pages,
    // which are cut to one default page.
    expected.newInterface.pages.assign(1, NewInterfacePageData());
    expectRewritesIdentically(expected);

    InterfaceManagerState upgraded = state;
    NewInterfaceData other;
    other.name = QStringLiteral("Other");
    other.kind = 4;
    other.width = 1;
    other.thirdText = QStringLiteral("t");
    // The data is replaced whole, not merged: the ids {1, 2} and both sample pages are gone
    // afterwards, although neither field was set on other.
    upgraded.setNewInterfaceData(other);
    EXPECT_EQ(upgraded.newInterface.name, QStringLiteral("Other"));
    EXPECT_EQ(upgraded.newInterface.kind, 4u);
    EXPECT_EQ(upgraded.newInterface.thirdText, QStringLiteral("t"));
    EXPECT_EQ(upgraded.newInterface.pages.size(), 1u);
    EXPECT_TRUE(upgraded.newInterface.ids.empty());
}

TEST(ViewStates, InterfaceManagerOlderStreams)
{
    // The interface data: name "N", kind 2, [two 16-bit values], three null texts, a
    // vector of one page, an empty id set.
    const auto interfaceData = [](bool withSize, const QByteArray& pageHex) {
        // The optional 0010 0020 is a width of 16 and a height of 32. Streams at 349 lack it, and
        // the width then reads as 0. The tag 010f opens the page.
        return QByteArray("0128" "00000002" "004e" "02") + (withSize ? "00100020" : "")
            + "ffffffff" "ffffffff" "ffffffff" "0006" "00000001" "010f" + pageHex + "0009" "00000000";
    };
    // A page with the set {9, 2, 5}, as streams before 440 hold it.
    const auto pageHex = [](bool asSet) {
        // A set is stored in ascending order, so 9, 2, 5 appears as 2, 5, 9 under tag 0009 and the
        // first order is lost. The vector under 0006 keeps it. The bytes around the ids are the
        // same in both forms.
        return QByteArray("00000002" "0050" "ffffffff" "ffffffff" "ffffffff" "00" "ffffffff") // name "P" .. text
            + "ffffffff" "00000000"                                                               // gradient: null name, no stop
            + "ffffffff" "03" "ffffffff" "ffffffff" "00" "00" "00000000" "ffffffff"
            + (asSet ? "0009" : "0006") + "00000003" + (asSet ? "000000020000000500000009" : "000000090000000200000005")
            + "0006" "00000000";
    };
    const QByteArray tabs = "0006" "00000000" "ffffffff";

    // The dropped page still has to be read to its end, or the map after it would start at the
    // wrong byte. The page found under key 3 shows that the position was kept.
    const auto v349 = readAt<InterfaceManagerState>(
        hex(tabs + interfaceData(false, pageHex(true)) + "0008" "00000001" "00000003" "010f" + pageHex(true)), 349);
    EXPECT_EQ(v349.newInterface.pages, std::vector<NewInterfacePageData>(1)) << "pages before 350 are dropped";
    EXPECT_EQ(v349.newInterface.width, 0);
    EXPECT_EQ(v349.newInterface.kind, 2u);
    ASSERT_EQ(v349.pages.size(), 1u) << "the page map is kept";
    EXPECT_EQ(v349.pages.at(3).ids, (std::vector<uint32_t>{2, 5, 9}));

    // The reader adds the default page after whatever it kept: with nothing kept at 349 there is
    // one page, with one stored page here there are two.
    const auto v439 = readAt<InterfaceManagerState>(hex(tabs + interfaceData(true, pageHex(true)) + "0008" "00000000"), 439);
    ASSERT_EQ(v439.newInterface.pages.size(), 2u) << "the stored page, then the default page";
    EXPECT_EQ(v439.newInterface.pages[0].ids, (std::vector<uint32_t>{2, 5, 9}));
    EXPECT_EQ(v439.newInterface.width, 16);
    EXPECT_EQ(v439.newInterface.height, 32);

    const auto v440 = readAt<InterfaceManagerState>(hex(tabs + interfaceData(true, pageHex(false)) + "0008" "00000000"), 440);
    EXPECT_EQ(v440.newInterface.pages[0].ids, (std::vector<uint32_t>{9, 2, 5}));

    // At 106 only the page map follows the tabs, and at 74 nothing does.
    const auto v106 = readAt<InterfaceManagerState>(hex(tabs + "0008" "00000000"), 106);
    EXPECT_EQ(v106.newInterface, NewInterfaceData());
    const auto v74 = readAt<InterfaceManagerState>(hex(tabs), 74);
    EXPECT_TRUE(v74.pages.empty());

    // Reading a page replaces its gradient whole: a null name and no stops leave nothing
    // of the gradient it held.
    NewInterfacePageData page;
    page.gradient.setName(QStringLiteral("stale"));
    page.gradient.setStops({{0.5, RGBData()}});
    EXPECT_TRUE(lx_objects_test::readBinary(hex(pageHex(false)), currentStreamVersion, [&](InStream& in) { page.read(in); }));
    EXPECT_TRUE(page.gradient.name().isNull());
    EXPECT_TRUE(page.gradient.stops().empty());
    EXPECT_TRUE(page.gradient.sharesRecordWith(Gradient()));
}

TEST(ViewStates, BrowserFactors)
{
    // The path is held as 8-bit text, a length of 2 and then 61 62, unlike the QString fields with
    // two bytes per character.
    const QByteArray paths = "0009" "00000001" "010d" "00000002" "6162"; // the path "ab"
    struct Row
    {
        uint16_t version;
        QByteArray tail;
        double first;
        double second;
        bool flag;
    };
    // Each row stores one more field at the end. With none stored the factors are 1 and 4, but at
    // 600 the single 2.0 (4000000000000000) sets both, so the second is 2 and not its default 4.
    // At 753 the second has its own value, 3.0. The flag stays true until a stream holds it.
    const Row rows[] = {
        {400, "", 1.0, 4.0, true},
        {600, "4000000000000000", 2.0, 2.0, true},
        {753, "4000000000000000" "4008000000000000", 2.0, 3.0, true},
        {800, "4000000000000000" "4008000000000000" "00", 2.0, 3.0, false},
    };
    for (const Row& row : rows) {
        const auto state = readAt<BrowserState>(hex(paths + row.tail), row.version);
        EXPECT_EQ(state.expandedPaths.size(), 1u);
        EXPECT_EQ(state.firstFactor, row.first) << row.version;
        EXPECT_EQ(state.secondFactor, row.second) << row.version;
        EXPECT_EQ(state.flag, row.flag) << row.version;
    }
    const auto current = readAt<BrowserState>(hex(paths + rows[3].tail), currentStreamVersion);
    EXPECT_EQ(project_settings_test::bodyBytes(current), hex(paths + rows[3].tail));
}

TEST(ViewStates, PatchViewDefaults)
{
    const PatchViewState fresh;
    const std::map<uint16_t, int32_t> defaults = {{1, 150}, {3, 150}, {4, 150}, {6, 175}, {7, 150}};
    EXPECT_EQ(fresh.columnWidths, defaults);
    EXPECT_EQ(project_settings_test::binaryCopy(fresh).columnWidths, defaults);
    // Twelve bytes cover the map tag, the count of 5 and the first pair: key 1 in 16 bits and
    // width 150 (96 in hex) in 32.
    EXPECT_EQ(project_settings_test::bodyBytes(fresh).left(12).toHex(), QByteArray("0008" "00000005" "0001" "00000096"));
    PatchViewState empty;
    // A new state starts with five widths, so an empty map comes back empty only if the reader
    // clears them instead of merging into them.
    empty.columnWidths.clear();
    EXPECT_TRUE(project_settings_test::binaryCopy(empty).columnWidths.empty());
}

TEST(ViewStates, ScheduleView)
{
    ScheduleViewState state;
    EXPECT_EQ(state.mode, 1);
    // Checking tag set 3 grows the list to four entries, 0 to 3. Checking the invalid id is
    // ignored, so it cannot grow the list to a huge size, and unchecking 1000 does not grow it
    // either. Asking about an id past the end gives false.
    state.setTagSetChecked(3, true);
    state.setTagSetChecked(none, true);
    state.setSpaceChecked(0, true);
    EXPECT_TRUE(state.isTagSetChecked(3));
    EXPECT_FALSE(state.isTagSetChecked(2));
    EXPECT_FALSE(state.isTagSetChecked(1000));
    EXPECT_FALSE(state.isTagSetChecked(none));
    EXPECT_EQ(state.visibleTagSets.size(), 4u);
    state.setTagSetChecked(1000, false);
    EXPECT_EQ(state.visibleTagSets.size(), 4u);
    EXPECT_TRUE(state.isSpaceChecked(0));
    state.setSpaceChecked(0, false);
    EXPECT_FALSE(state.isSpaceChecked(0));
    state.setSpaceChecked(0, true);
    state.layoutData = "x";
    state.scale = 5; // never written
    expectRewritesIdentically(state);

    const QByteArray written = project_settings_test::bodyBytes(state);
    const QByteArray mode = written.left(1);
    const QByteArray tagSets = lx_objects_test::binaryBytes([&](OutStream& out) { out << state.visibleTagSets; });
    const QByteArray spaces = lx_objects_test::binaryBytes([&](OutStream& out) { out << state.visibleSpaces; });
    EXPECT_EQ(written, mode + tagSets + spaces + hex("00000001" "78"));

    // The old scale sat between the mode and the tag sets as a double: 4014000000000000 is 5.0. By
    // 384 it is gone and the spaces are stored, but the layout data is not there yet.
    const auto v380 = readAt<ScheduleViewState>(mode + hex("4014000000000000") + tagSets, 380);
    EXPECT_EQ(v380.scale, 5.0);
    EXPECT_TRUE(v380.isTagSetChecked(3));
    EXPECT_TRUE(v380.visibleSpaces.empty());
    const auto v384 = readAt<ScheduleViewState>(mode + tagSets + spaces, 384);
    EXPECT_TRUE(v384.isSpaceChecked(0));
    EXPECT_TRUE(v384.layoutData.isEmpty());
}

TEST(ViewStates, ListStatesRoundTrip)
{
    ColourDataState colours;
    colours.colours = {1};
    colours.colourPalette = {0xffff0000u, 0xffffffffu};
    EXPECT_EQ(project_settings_test::bodyBytes(colours).toHex(),
              QByteArray("0006" "00000001" "00000001" "0006" "00000002" "ffff0000" "ffffffff"));
    ReportWidgetState reports;
    // The pair {2, 3} is written under tag 0010 without a count. The empty second report still
    // takes a map tag and a zero count, so it keeps its place in the vector.
    reports.reports = {{{1, {2, 3}}}, {}};
    EXPECT_EQ(project_settings_test::bodyBytes(reports).toHex(),
              QByteArray("0006" "00000002" "0008" "00000001" "00000001" "0010" "00000002" "00000003"
                         "0008" "00000000"));
    ExportWizardState exports;
    // The choices are written as a set in sorted order, so a comes before b although b is given
    // first.
    exports.choices[4] = {QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_EQ(project_settings_test::bodyBytes(exports).toHex(),
              QByteArray("0008" "00000001" "00000004" "0009" "00000002" "00000002" "0061" "00000002" "0062"));
    BrowserState browser;
    browser.expandedPaths = {{{}, "x"}, {{}, "a"}};
    IoMManagerState modules;
    modules.openIds = {1, 2};
    modules.currentId = 2;
    const PatchViewState patch;
    const TriggerViewState triggers;
    // The list holds pointers, so each object keeps its own type and type number; copies as
    // ObjectBase would lose both.
    for (const Archive::ObjectBase* object : std::initializer_list<const Archive::ObjectBase*>{
             &colours, &reports, &exports, &browser, &modules, &patch, &triggers})
        expectRewritesIdentically(*object);
}

TEST(ViewStates, OldSingleState)
{
    UserInterfaceState state;
    state.colours = {1};
    state.browserItems = {{FixOrGroupKey::group(3), true}};
    state.layoutTabs = {{4}, 4};
    state.layoutTransforms[4] = PlanTransformData();
    state.daliTabs = {{7}, 7};
    state.laterTabs = {{5}, 5};
    state.interfaceTabs = {{8, 9}, 9};
    state.triggerTabs = {{2}, 2};
    state.timelineTransforms[6] = {{}, 1, 2};
    state.interfaceValues = {-2};
    state.reports = {{{1, {2, 3}}}};
    state.exportChoices[1] = {QStringLiteral("x")};
    expectRewritesIdentically(state);

    // Fields that older streams lack keep their defaults.
    const QByteArray v1 = lx_objects_test::binaryBytes([&](OutStream& out) {
        const auto tabs = [&](const UserInterfaceState::Tabs& t) { out << t.openIds << t.currentId; };
        // The order of these writes is the version 1 layout and has to match the reader field by
        // field. laterTabs, reports and exportChoices are left out because that version does not
        // hold them.
        out << state.colours << state.colourPalette << state.browserItems;
        tabs(state.layoutTabs);
        out.openTag(8, true); // plan 4's transform without the flag of later versions
        out << quint32(1) << quint32(4);
        out.openTag(165, true);
        out << qint32(100) << QPointF();
        out.closeTag(165);
        out.closeTag(8);
        tabs(state.daliTabs);
        tabs(state.pixelMatrixTabs);
        // This map is empty, so the current operator can write it for version 1: it has no
        // transform that would bring a flag along.
        out << state.pixelMatrixTransforms;
        tabs(state.timelineTabs);
        out << state.timelineTransforms;
        tabs(state.interfaceTabs);
        out << state.interfaceValues;
        tabs(state.triggerTabs);
    });
    const auto read = readAt<UserInterfaceState>(v1, 1);
    EXPECT_EQ(read.laterTabs, UserInterfaceState::Tabs());
    // Each view's tabs where the old stream kept them, whatever came before version 62.
    EXPECT_EQ(read.daliTabs, state.daliTabs);
    EXPECT_EQ(read.interfaceTabs, state.interfaceTabs);
    EXPECT_EQ(read.triggerTabs, state.triggerTabs);
    EXPECT_TRUE(read.reports.empty());
    EXPECT_TRUE(read.exportChoices.empty());
    EXPECT_EQ(read.layoutTabs, state.layoutTabs);
    // The source state has this flag off, so the transforms cannot be compared whole; the one read
    // back differs in this field.
    EXPECT_EQ(read.layoutTransforms.at(4).flag, true) << "no flag before version 32";
    EXPECT_EQ(read.interfaceValues, state.interfaceValues);
    EXPECT_EQ(read.timelineTransforms, state.timelineTransforms);
    EXPECT_EQ(read.browserItems, state.browserItems);
}

TEST(ViewStates, EditionStates)
{
    // A repeated key keeps the later value; reading empties the map first.
    Pivra::ProjectViewState project;
    project.entries[9] = 9;
    // The count is 2 although both pairs have key 1, with the values 10 and then 11. After the map
    // come the current value 2 in 16 bits and the flag in one byte.
    const QByteArray bytes = hex("0008" "00000002" "0001" "0000000a" "0001" "0000000b" "0002" "00");
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { project.read(in); }));
    EXPECT_EQ(project.entries, (std::map<uint16_t, int32_t>{{1, 11}}));
    EXPECT_EQ(project.current, 2);
    EXPECT_FALSE(project.flag);
    EXPECT_EQ(Pivra::ProjectViewState().current, 1);
    EXPECT_TRUE(Pivra::ProjectViewState().flag);
    expectRewritesIdentically(project);

    // A schedule view whose latitude is unset gives the unset rule, whatever the longitude.
    Pivra::ScheduleViewState schedule;
    schedule.location.latitude = {0, 51, 0, 0};
    schedule.location.longitude = {0, 1, 0, 0};
    schedule.location.utcOffset = 60;
    QByteArray stream = project_settings_test::bodyBytes(schedule);
    EXPECT_EQ(stream.left(2).toHex(), QByteArray("017a"));
    EXPECT_EQ(project_settings_test::readBody<Pivra::ScheduleViewState>(stream).location.timeZone().utcOffsetMinutes, 60);
    // Bytes 0 and 1 are the tag 017a, so byte 2 is the first of the location, the leading 0 of the
    // latitude. As ff it marks the latitude as unset: the offset becomes 2147483647 instead of 60,
    // while the longitude is still read.
    stream[2] = char(0xff);
    const auto unset = project_settings_test::readBody<Pivra::ScheduleViewState>(stream);
    EXPECT_EQ(unset.location.timeZone().utcOffsetMinutes, 2147483647);
    EXPECT_EQ(unset.location.longitude.degrees, 1);
    expectRewritesIdentically(schedule);
    expectRewritesIdentically(Pivra::PanoramaViewState());
}

} // namespace view_states_test
