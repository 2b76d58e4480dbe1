/*
 * Tests the page, tag set and theme models behind the touch station helpers. The first tests need
 * no project: they drive the template store, the property model and the project page list directly
 * and watch signals, flags and undo. The fixture tests create stations, open a coordinator on
 * them, change its models and check what ends up in the stations. Coordinators read the stations
 * when constructed, so stations are prepared first. Page changes pass through the working page set
 * and storePageSet before applyToStations, while theme changes also need a commit of the property
 * model.
 */
#include <gtest/gtest.h>

#include <QtGui/QUndoStack>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "helpers/touch_station/page_template_models.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "property_models/touch_station_property_model.h"
#include "ru_dev/models/tag_filter_models.h"
#include "tags/tag.h"
#include "touch_station_helper_test_support.h"

namespace touch_station_models_test {
namespace {

using touch_station_helper_test::GALLERY_THEME;
using touch_station_helper_test::LOBBY_THEME;
using Key = Touch::FixturePageKey;

// A key is a kind and an object id: kind 0 is a space, kind 1 a space group. These ids need no
// objects behind them, as the tests without a project use the keys as mere map keys.
const Key SPACE_2{0, 2};
const Key SPACE_5{0, 5};
const Key GROUP_3{1, 3};

// Writes each entry as template/options, in list order, so that one string checks order, templates
// and option bits together. Template 4 without options followed by template 0 with option 2 gives
// "4/0 0/2"; an empty list gives an empty string.
QString entriesText(const PageSet::PageList& list)
{
    QStringList parts;
    for (const PageEntry& entry : list)
        parts << QStringLiteral("%1/%2").arg(entry.pageTemplate).arg(entry.options);
    return parts.join(QLatin1Char(' '));
}

TEST(PageTemplateModelTypes, KeysAndTypeSetsTravelInVariantsByNameAndCompare)
{
    // The lookups by name below depend on this registration.
    Touch::registerPageTemplateModelTypes();
    for (const char* name : {"Touch::FixturePageKey", "std::vector<Touch::FixturePageKey>",
                             "std::set<Touch::PageTemplateType>", "Touch::PageTemplateType"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
    EXPECT_EQ(QVariant::fromValue(SPACE_2), QVariant::fromValue(Key{0, 2}));
    EXPECT_NE(QVariant::fromValue(SPACE_2), QVariant::fromValue(GROUP_3));
    // Kind 0 sorts before kind 1 although the id 5 is larger than 0; comparing ids first would
    // give the opposite result.
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(SPACE_5), QVariant::fromValue(Key{1, 0})), QPartialOrdering::Less)
        << "by kind first";
    // The two are listed in different order, but a std::set holds them sorted and so compares
    // equal.
    EXPECT_EQ(QVariant::fromValue(Touch::PageTemplateTypes{Touch::Tags, Touch::SceneRecall}),
              QVariant::fromValue(Touch::PageTemplateTypes{Touch::SceneRecall, Touch::Tags}));
    EXPECT_EQ(QVariant::fromValue(Touch::FixturePageKeys{SPACE_2, GROUP_3}),
              QVariant::fromValue(Touch::FixturePageKeys{SPACE_2, GROUP_3}));
}

// The steps share one store, so each starts from what the one before left, and their order
// matters. An entry is an enabled template with its option bits, and the setters return whether
// anything changed.
TEST(ActiveFixturePageTemplates, TemplatesAndOptionsChangeOnlyWhereTheyApply)
{
    Touch::registerPageTemplateModelTypes();
    ActiveFixturePageTemplates templates;
    QSignalSpy changed(&templates, &ActiveFixturePageTemplates::pageTemplatesChanged);
    struct Step
    {
        const char* what;
        std::function<bool()> run;
        bool result;
        const char* entries;
    };
    // The expected strings use the numeric types: ColourOverride is 4 and SceneRecall is 0. Since
    // "4/0" stays ahead of "0/0", entries follow the order of enabling, not of type. The option
    // argument is a bit value: passing 2 stores 2.
    const Step steps[] = {
        {"an option of a template that is off is not kept",
         [&] { return templates.setPageTemplateOptionActive(SPACE_2, Touch::SceneRecall, 1, true); }, false, ""},
        {"enabling appends with options 0", [&] { return templates.setPageTemplateActive(SPACE_2, Touch::ColourOverride, true); },
         true, "4/0"},
        {"enabling again changes nothing",
         [&] { return templates.setPageTemplateActive(SPACE_2, Touch::ColourOverride, true); }, false, "4/0"},
        {"a second template goes after it", [&] { return templates.setPageTemplateActive(SPACE_2, Touch::SceneRecall, true); },
         true, "4/0 0/0"},
        {"an option of an enabled template",
         [&] { return templates.setPageTemplateOptionActive(SPACE_2, Touch::SceneRecall, 2, true); }, true, "4/0 0/2"},
        {"the same option again", [&] { return templates.setPageTemplateOptionActive(SPACE_2, Touch::SceneRecall, 2, true); },
         false, "4/0 0/2"},
        {"disabling removes the entry with its options",
         [&] { return templates.setPageTemplateActive(SPACE_2, Touch::SceneRecall, false); }, true, "4/0"},
        {"enabling again starts with no options",
         [&] { return templates.setPageTemplateActive(SPACE_2, Touch::SceneRecall, true); }, true, "4/0 0/0"},
    };
    // Running total of announcements expected so far. Five of the eight steps change something, so
    // the spy ends at 5; a signal sent for an unchanged value would show at the step that sent it.
    int signals_ = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(step.run(), step.result) << step.what;
        EXPECT_EQ(entriesText(templates.pageTemplateEntries(SPACE_2)), QString::fromUtf8(step.entries)) << step.what;
        signals_ += step.result ? 1 : 0;
        EXPECT_EQ(changed.count(), signals_) << step.what << ": one announcement per change, none without";
    }
    // An inactive template can still be looked up and reports no options; callers need not check
    // first whether it is on.
    EXPECT_EQ(templates.pageTemplateOptions(SPACE_2).at(Touch::IntensityMaster), 0u) << "not active";

    // Restarts the count, so that the single announcement can be read at index 0.
    changed.clear();
    EXPECT_TRUE(templates.setPageTemplateActive(Touch::FixturePageKeys{SPACE_2, SPACE_5, GROUP_3}, Touch::ColourOverride, true));
    ASSERT_EQ(changed.count(), 1) << "the many-key form announces once";
    // SPACE_2 already has the colour page from the steps above, so it is left out; the other two
    // come in the order they were passed.
    EXPECT_EQ(changed[0][0].value<Touch::FixturePageKeys>(), (Touch::FixturePageKeys{SPACE_5, GROUP_3}))
        << "only the keys that changed";
}

TEST(FixturePagePropertyModel, GroupsDisableSceneRecallIntensityMasterAndEveryOption)
{
    Touch::registerPageTemplateModelTypes();
    ActiveFixturePageTemplates templates;
    QUndoStack stack;
    FixturePagePropertyModel model(&templates, &stack);
    // Five templates with three properties each, the page itself and its two options, make 15.
    EXPECT_EQ(model.propertyIds().size(), 15);
    // A property id is the option bit times 65536 plus the template type, with option 0 for the
    // page itself. Each template's options directly follow its page: 0, 65536, 131072, then 1 for
    // the next template.
    EXPECT_EQ(model.propertyIds().mid(0, 4), (QList<int>{0, 65536, 131072, 1}));
    // 131075 is 2 * 65536 + 3, hence option 2 of template 3.
    EXPECT_EQ(FixturePagePropertyModel::decodePropertyId(131075), std::make_pair(Touch::ColourTemperatureOverride, 2u));
    EXPECT_FALSE(model.value(0).isValid()) << "nothing selected";

    // One group in the selection is enough to restrict the properties, even though a space is
    // selected with it.
    model.setSelection({SPACE_2, GROUP_3});
    const struct {
        int id;
        // Flags 3 is an available property; 2 lacks the lowest bit and is a disabled one. Pages 2,
        // 3 and 4 stay available for a group, but their options do not: 65538 is option 1 of
        // template 2 and 131076 option 2 of template 4.
        int flags;
    } rows[] = {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 3}, {65536, 2}, {65538, 2}, {131076, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(int(model.flags(row.id)), row.flags) << row.id;
    // Without the group every property is available again, so the flags follow the current
    // selection.
    model.setSelection({SPACE_2});
    for (const int id : model.propertyIds())
        EXPECT_EQ(int(model.flags(id)), 3) << id;
}

TEST(FixturePagePropertyModel, DisagreeingKeysShowNoValueAndUndoRestoresEachKey)
{
    Touch::registerPageTemplateModelTypes();
    ActiveFixturePageTemplates templates;
    // Set directly in the store and not through the model, so the undo stack is still empty and
    // undoing cannot take this page away.
    templates.setPageTemplateActive(SPACE_2, Touch::IntensityOverride, true);
    QUndoStack stack;
    FixturePagePropertyModel model(&templates, &stack);
    model.setSelection({SPACE_2, SPACE_5});
    // An invalid value means the keys differ, which a plain false would hide; keys that agree on
    // "off" do give false.
    EXPECT_FALSE(model.value(Touch::IntensityOverride).isValid()) << "the keys disagree";
    EXPECT_EQ(model.value(Touch::ColourOverride), QVariant(false)) << "both agree it is off";

    // Enables the page for both keys, although SPACE_2 has it already. The two calls to setValue
    // push one command each, named after what was changed.
    EXPECT_TRUE(model.setValue(Touch::IntensityOverride, true));
    EXPECT_EQ(model.value(Touch::IntensityOverride), QVariant(true));
    EXPECT_EQ(stack.undoText(), QStringLiteral("Enable Page"));
    EXPECT_TRUE(model.setValue(FixturePagePropertyModel::propertyId(Touch::IntensityOverride, 1), true));
    EXPECT_EQ(stack.undoText(), QStringLiteral("Enable Page Option"));
    // Template 2 with option bit 1, also for the key that had no page at the start.
    EXPECT_EQ(entriesText(templates.pageTemplateEntries(SPACE_5)), QStringLiteral("2/1"));
    // The first undo takes back the option, the second the page. The page command has to remember
    // the earlier state of each key: switching the page off for the whole selection would also
    // remove the one SPACE_2 had before.
    stack.undo();
    stack.undo();
    EXPECT_EQ(entriesText(templates.pageTemplateEntries(SPACE_2)), QStringLiteral("2/0")) << "it had the page";
    EXPECT_EQ(entriesText(templates.pageTemplateEntries(SPACE_5)), QString()) << "it had none";
}

TEST(ProjectPageTemplatesModel, RowsNamesAndTheGroupsPageWithoutARow)
{
    Touch::registerPageTemplateModelTypes();
    ProjectPageTemplatesModel model;
    // Created before the model is touched, so that it also watches the changes made by loading and
    // renaming; a breach of the Qt model rules aborts the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const struct {
        Touch::PageTemplateType type;
        const char* name;
        const char* description;
    } rows[] = {{Touch::Welcome, "Welcome", "Introduction page"},
                {Touch::Spaces, "Spaces", "Control fixtures in spaces"},
                {Touch::Tags, "Tags", "View and activate tags"},
                {Touch::Schedule, "Schedule", "View the schedule"}};
    ASSERT_EQ(model.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>(), rows[row].type);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(rows[row].name));
        EXPECT_EQ(index.data(ProjectPageTemplatesModel::DescriptionRole).toString(),
                  QString::fromUtf8(rows[row].description));
        // 48 is Qt::ItemIsUserCheckable (16) plus Qt::ItemIsEnabled (32); the rows are neither
        // selectable nor marked editable.
        EXPECT_EQ(int(index.flags()), 48);
        EXPECT_FALSE(model.isPageEnabled(rows[row].type));
    }
    // The Groups page type exists but has no row, so looking it up yields an invalid index that
    // callers must expect.
    EXPECT_FALSE(model.indexOfPageTemplate(Touch::Groups).isValid());

    // A station outside any project is enough here, since the model just reads its names and page
    // sets.
    TouchStation station;
    station.setProjectPageNames({{Touch::Tags, QStringLiteral("Moods")}, {Touch::Groups, QStringLiteral("Zones")}});
    PageSet pages;
    // Listed in another order than the rows: what counts is that a page is present, not where.
    pages.projectPages = {{Touch::Schedule, 0}, {Touch::Tags, 0}};
    station.pageSets = {pages};
    model.loadFromStation(station);
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Moods"));
    EXPECT_TRUE(model.isPageEnabled(Touch::Tags));
    EXPECT_TRUE(model.isPageEnabled(Touch::Schedule));
    EXPECT_FALSE(model.isPageEnabled(Touch::Welcome));
    EXPECT_EQ(model.pageName(Touch::Groups), QString()) << "the Groups page has no row to load into";
    // There is one name more than there are rows, so the list of names must not be indexed by row.
    EXPECT_EQ(model.pageNames().size(), 5u);

    // An invalid variant reads as an empty name. It removes "Moods", and the row falls back to its
    // standard text instead of showing nothing.
    EXPECT_TRUE(model.setData(model.index(2, 0), QVariant(), Qt::DisplayRole));
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Tags")) << "an empty name shows the standard one";
}

// --- Against a project --------------------------------------------------------------------

class TouchStationModelsTest : public touch_station_helper_test::TouchStationProjectTest
{
};

// The station stands in the lobby, so the tree starts there and leaves out Building above it. The
// group comes in row 0 and the child space in row 1, each with the key under which its pages are
// stored.
TEST_F(TouchStationModelsTest, TheTreeListsGroupsBeforeChildSpacesAndSummarisesInTypeOrder)
{
    const Archive::ObjectId id = addStation();
    PageModelCoordinator coordinator(ids({id}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    FixturePageModel* tree = coordinator.fixturePageModel();
    QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(tree->rowCount(), 1);
    const QModelIndex root = tree->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("Lobby")) << "the stations' space is the root";
    ASSERT_EQ(tree->rowCount(root), 2);
    EXPECT_EQ(tree->index(0, 0, root).data().toString(), QStringLiteral("Desks"));
    // The key carries kind 1 and the group's id; a space with the same number would have kind 0
    // and stay distinct.
    EXPECT_EQ(tree->index(0, 0, root).data(FixturePageModel::KeyRole).value<Key>(), (Key{1, desks}));
    EXPECT_EQ(tree->index(1, 0, root).data().toString(), QStringLiteral("Cafe"));

    // The spy is attached before the edits. The tree is not refreshed by the test: it has to
    // notice changes in the template store by itself, with one dataChanged for each.
    QSignalSpy changed(tree, &QAbstractItemModel::dataChanged);
    const Key lobbyKey{0, lobby};
    coordinator.activeTemplates()->setPageTemplateActive(lobbyKey, Touch::IntensityOverride, true);
    coordinator.activeTemplates()->setPageTemplateActive(lobbyKey, Touch::SceneRecall, true);
    // Intensity Override was enabled first, but Scene Recall has the lower type number and so
    // leads the summary.
    EXPECT_EQ(root.data(FixturePageModel::SummaryRole).toString(), QStringLiteral("Scene Recall, Intensity Override"));
    EXPECT_EQ(root.data(FixturePageModel::TemplatesRole).value<Touch::PageTemplateTypes>().size(), 2u);
    EXPECT_EQ(changed.count(), 2);
}

// storePageSet checks the default page against the pages offered at that moment and resets it if
// its page is gone. Each row picks a default page, optionally changes the pages, stores, and tells
// whether the choice survived.
TEST_F(TouchStationModelsTest, StoringThePageSetClearsADefaultPageThatIsNoLongerOffered)
{
    const Archive::ObjectId id = addStation();
    PageModelCoordinator coordinator(ids({id}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    const Key lobbyKey{0, lobby};
    coordinator.activeTemplates()->setPageTemplateActive(lobbyKey, Touch::SceneRecall, true);
    coordinator.storePageSet();
    const struct {
        const char* what;
        PageIdentifier page;
        // Runs after the default page is chosen and before storing, which is how a page can vanish
        // from under the default.
        std::function<void()> change;
        bool kept;
    } rows[] = {
        {"the Welcome page stays", Touch::projectDefaultPage(Touch::Welcome), [] {}, true},
        {"the Tags page is not switched on", Touch::projectDefaultPage(Touch::Tags),
         [&] { coordinator.updateProjectPages(); }, false},
        {"the lobby's scene page stays", Touch::fixtureDefaultPage(Touch::SceneRecall, lobbyKey), [] {}, true},
        {"the cafe has no scene page", Touch::fixtureDefaultPage(Touch::SceneRecall, Key{0, cafe}), [] {}, false},
        {"switching the lobby's page off", Touch::fixtureDefaultPage(Touch::SceneRecall, lobbyKey),
         [&] { coordinator.activeTemplates()->setPageTemplateActive(lobbyKey, Touch::SceneRecall, false); }, false},
    };
    for (const auto& row : rows) {
        // Puts the starting state back for each row, as the changes of one row would otherwise
        // carry over to the next: the last row switches the scene page off, and updateProjectPages
        // rewrites the project pages from the checked rows.
        coordinator.activeTemplates()->setPageTemplateActive(lobbyKey, Touch::SceneRecall, true);
        coordinator.workingPageSet().projectPages = {{Touch::Welcome, 0}};
        coordinator.workingPageSet().defaultPage = row.page;
        row.change();
        coordinator.storePageSet();
        EXPECT_EQ(coordinator.workingPageSet().defaultPage == row.page, row.kept) << row.what;
        // The reset has to reach the stored copy as well as the working one, because the stored
        // sets are what gets applied.
        EXPECT_EQ(coordinator.storedPageSets().front().defaultPage, coordinator.workingPageSet().defaultPage) << row.what;
    }
    // The helpers answer with an empty identifier for a key without an object and for a fixture
    // page type passed as a project page.
    EXPECT_EQ(Touch::fixtureDefaultPage(Touch::SceneRecall, Key{0, Archive::INVALID_OBJECT}), PageIdentifier());
    EXPECT_EQ(Touch::projectDefaultPage(Touch::SceneRecall), PageIdentifier());
}

// Despite its name, a set bit in visibleTagSets hides the tag set with that id. The proxy turns
// this round: checked means no station hides the set, unchecked that all do, and partially checked
// that they differ.
TEST_F(TouchStationModelsTest, HiddenTagSetsAreCountedOverTheStationsAndApplied)
{
    const Archive::ObjectId a = addStation();
    const Archive::ObjectId b = addStation();
    const Archive::ObjectId c = addStation();
    for (const Archive::ObjectId hiding : {a, b})
        editStation(hiding, [&](TouchStation& station) {
            // Different lengths on purpose: 8 bits for two stations and 64 for the third, with all
            // of them set.
            station.visibleTagSets = bitvector(8);
            station.visibleTagSets.set(tagSet);
        });
    editStation(c, [](TouchStation& station) { station.visibleTagSets = bitvector(64, 0xffffffffffffffffull); });
    PageModelCoordinator coordinator(ids({a, b, c}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    CheckableTagSetProxyModel* proxy = coordinator.hiddenTagSetModel();
    // The proxy brings the vectors to a common size of 40 bits, so the 8-bit ones gain 32 clear
    // bits and the 64-bit one loses its last 24.
    for (const auto& [station, bits] : proxy->hiddenTagSets())
        EXPECT_EQ(bits.size(), 40u) << station << ": short vectors grow, long ones are cut";
    ASSERT_GE(proxy->rowCount(), 1);
    const QModelIndex row = proxy->index(0, 0);
    // The row carries the tag set's id in Qt::UserRole; that id is also the bit's index.
    ASSERT_EQ(Archive::ObjectId(row.data(Qt::UserRole).toInt()), tagSet);
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << "every station hides it (c hides all)";
    EXPECT_TRUE(row.flags() & Qt::ItemIsUserCheckable);

    // Checking clears the bit for all three stations. The test then goes back and forth once, and
    // leaves the row checked because applying below should make the set visible.
    EXPECT_TRUE(proxy->setData(row, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    proxy->setData(row, int(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    proxy->setData(row, int(Qt::Checked), Qt::CheckStateRole);

    // A second proxy over the same source model with hand-made vectors, keyed 0 and 1 without real
    // stations. Key 0 hides the set and key 1 has no bit set, so the row is partially checked.
    CheckableTagSetProxyModel standalone;
    standalone.setSourceModel(coordinator.editableTagSetModel());
    CheckableTagSetProxyModel::HiddenTagSets partly{{0, bitvector(8)}, {1, bitvector(2)}};
    partly[0].set(tagSet);
    standalone.setHiddenTagSets(partly);
    EXPECT_EQ(standalone.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    standalone.setData(standalone.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    // Hiding has to set the bit for both keys, and the two-bit vector must become long enough to
    // hold it.
    EXPECT_GT(standalone.hiddenTagSets().at(1).size(), size_t(tagSet)) << "a short vector grows to hide the set";

    // Nothing has reached the stations up to here; this writes the coordinator's own vectors,
    // which the standalone proxy did not alter.
    coordinator.applyToStations();
    for (const Archive::ObjectId id : {a, b, c})
        EXPECT_FALSE(station(id)->visibleTagSets.test(tagSet)) << id << " shows the set after applying";
}

TEST_F(TouchStationModelsTest, ApplyingWritesPageSetsAndNamesToEveryStation)
{
    const Archive::ObjectId first = addStation();
    const Archive::ObjectId second = addStation();
    // A station without a page set is the special case: the coordinator has to make up a set to
    // work on, and applying has to add one.
    editStation(second, [](TouchStation& station) { station.pageSets.clear(); });
    PageModelCoordinator coordinator(ids({second}), bundles.workspaceServices().applicationModels(),
                                     bundles.canvasServices().spaceGroupCache());
    // The made-up working set already holds one page while no row is checked, so the two differ
    // until updateProjectPages is called.
    EXPECT_EQ(coordinator.workingPageSet().projectPages.size(), 1u) << "a new page set: Welcome only";
    EXPECT_FALSE(coordinator.projectPagesModel()->isPageEnabled(Touch::Welcome)) << "no page set, nothing checked";

    // A new coordinator over both stations. The one above is not applied, so it leaves no trace in
    // them.
    PageModelCoordinator both(ids({first, second}), bundles.workspaceServices().applicationModels(),
                              bundles.canvasServices().spaceGroupCache());
    // The cafe lies inside the stations' space, so pages can be offered for it as well as for the
    // lobby.
    const Key cafeKey{0, cafe};
    both.activeTemplates()->setPageTemplateActive(cafeKey, Touch::ColourOverride, true);
    ProjectPageTemplatesModel* pages = both.projectPagesModel();
    // One row takes two kinds of edit: the check state enables the page, and the display role
    // renames it. Spaces is renamed without being enabled.
    pages->setData(pages->indexOfPageTemplate(Touch::Tags), int(Qt::Checked), Qt::CheckStateRole);
    pages->setData(pages->indexOfPageTemplate(Touch::Spaces), QStringLiteral("Rooms"), Qt::DisplayRole);
    // Carries the checked rows into the working page set. It comes before storePageSet, which
    // takes the working set as it stands.
    both.updateProjectPages();
    // The colour page of the cafe was enabled above, so storing keeps it as the default; chosen
    // without that page it would be cleared.
    both.workingPageSet().defaultPage = Touch::fixtureDefaultPage(Touch::ColourOverride, cafeKey);
    both.storePageSet();
    both.applyToStations();
    // Both stations must end up alike, including the one that had no page set to overwrite.
    for (const Archive::ObjectId id : {first, second}) {
        const auto stored = station(id);
        ASSERT_EQ(stored->pageSets.size(), 1u) << id;
        const PageSet& set = stored->pageSets.front();
        // One entry more than the test ticked: the other page was offered already. Both are
        // written without options and sorted by type number.
        EXPECT_EQ(entriesText(set.projectPages), QStringLiteral("200/0 203/0")) << id << ": ascending, options 0";
        EXPECT_EQ(entriesText(set.fixturePages.at(cafeKey)), QStringLiteral("4/0")) << id;
        EXPECT_EQ(set.defaultPage, Touch::fixtureDefaultPage(Touch::ColourOverride, cafeKey)) << id;
        // Spaces is stored although its page is off, so a name does not depend on the page being
        // enabled. The untouched pages leave no entry.
        EXPECT_EQ(stored->projectPageNames(), (std::map<uint8_t, QString>{{Touch::Spaces, QStringLiteral("Rooms")}}))
            << id << ": empty names are not stored";
    }
}

// Where the stations differ, the coordinator starts with a "not chosen" value; where they agree,
// it takes their value. The test then makes the choices one by one, watches which of them discard
// the tag skins, and applies the result to both stations.
TEST_F(TouchStationModelsTest, ThemeChoicesStartFromWhatTheStationsShare)
{
    const Archive::ObjectId a = addStation();
    const Archive::ObjectId b = addStation();
    const uint32_t tag5 = tags.at(0);
    const uint32_t tag6 = tags.at(1);
    // The two stations differ in theme, default skin, tag set and the skin of the first tag. They
    // share just the second tag's skin, 2.
    editStation(a, [&](TouchStation& s) {
        s.theme = {LOBBY_THEME, 3};
        s.defaultSkin = 1;
        s.skinTagSet = tagSet;
        s.taggedSkins = {{tag5, 1}, {tag6, 2}};
    });
    editStation(b, [&](TouchStation& s) {
        s.theme = {GALLERY_THEME, 7};
        s.defaultSkin = 2;
        s.skinTagSet = Archive::INVALID_OBJECT;
        s.taggedSkins = {{tag5, 2}, {tag6, 2}};
    });
    // The coordinator writes through this property model and both use the same undo manager, so
    // the model has to be created first and outlive the coordinator.
    TouchStationPropertyModel properties(ids({a, b}), *bundles.editingContext().undoManager());
    ThemeModelCoordinator coordinator(ids({a, b}), &properties, *bundles.editingContext().undoManager(),
                                      bundles.libraryServices(),
                                      bundles.workspaceServices().applicationModels());
    EXPECT_TRUE(coordinator.currentThemeId().isNull());
    // 255 is the "no common skin" value, just as the null id and the empty optional are for theme
    // and tag set.
    EXPECT_EQ(coordinator.currentDefaultSkin(), 255);
    EXPECT_FALSE(coordinator.currentSkinTagset().has_value());
    EXPECT_EQ(coordinator.taggedSkinsModel()->taggedSkins(), (TaggedSkinsModel::SkinMap{{tag6, 2}}))
        << "tag 5 has different skins";

    TaggedSkinsModel* skins = coordinator.taggedSkinsModel();
    // Both indexes are used again after the theme and tag set change, which relies on the tag rows
    // staying where they are.
    const QModelIndex row5 = skins->indexOfTag(tag5);
    const QModelIndex row6 = skins->indexOfTag(tag6);
    ASSERT_TRUE(row5.isValid());
    EXPECT_FALSE(row5.data(TaggedSkinsModel::SkinTextRole).isValid()) << "no default skin: no text";
    // Skin numbers belong to a theme, so the skin kept for the second tag loses its meaning with
    // the change and has to be chosen again.
    coordinator.setCurrentThemeId(LOBBY_THEME);
    EXPECT_TRUE(skins->taggedSkins().empty()) << "another theme empties the tag skins";
    // Skin 1 of the lobby theme is "Day". A tag without a skin of its own shows and reports this
    // default, while the second tag shows its own skin 2, "Night".
    coordinator.setCurrentDefaultSkin(1);
    skins->setSkinForTag(tag6, 2);
    EXPECT_EQ(row5.data(TaggedSkinsModel::SkinTextRole).toString(), QStringLiteral("Default (Day)"));
    EXPECT_EQ(row5.data(TaggedSkinsModel::SkinRole).toInt(), 1);
    EXPECT_EQ(row6.data(TaggedSkinsModel::SkinTextRole).toString(), QStringLiteral("Night"));
    coordinator.setCurrentSkinTagset(tagSet);
    EXPECT_TRUE(skins->taggedSkins().empty()) << "another tag set empties them too";
    skins->setSkinForTag(tag6, 2);
    // Choosing the current value again has to be recognised as no change, or the skin set just
    // before would be lost.
    coordinator.setCurrentSkinTagset(tagSet);
    EXPECT_EQ(skins->taggedSkins().size(), 1u) << "the same tag set keeps them";

    coordinator.applyToStations();
    // Applying hands the choices to the property model; the commit completes the change, after
    // which the stations are read.
    ASSERT_TRUE(properties.commit());
    for (const Archive::ObjectId id : {a, b}) {
        // The test chose just the theme's id; the revision 3 comes from the installed theme.
        EXPECT_EQ(station(id)->theme, (std::pair<QUuid, uint32_t>{LOBBY_THEME, 3u})) << id;
        EXPECT_EQ(station(id)->defaultSkin, 1) << id;
        EXPECT_EQ(station(id)->skinTagSet, tagSet) << id;
        EXPECT_EQ(station(id)->taggedSkins, (std::map<uint32_t, uint8_t>{{tag6, 2}})) << id;
    }
    // Index 0 is the oldest command on the stack: the theme is written first, and the edits that
    // prepared the stations left no command there.
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Theme"));
}

// The theme is written when it is installed and differs from the station's own; the other choices
// do not depend on that. The first half covers a theme that is the same, the second one that is
// not in the library.
TEST_F(TouchStationModelsTest, ApplyingTheSameOrAnUnknownThemeWritesNoThemeButTheRest)
{
    const Archive::ObjectId a = addStation();
    editStation(a, [&](TouchStation& s) {
        s.theme = {LOBBY_THEME, 3};
        s.defaultSkin = 1;
    });
    {
        TouchStationPropertyModel properties(ids({a}), *bundles.editingContext().undoManager());
        ThemeModelCoordinator coordinator(ids({a}), &properties, *bundles.editingContext().undoManager(),
                                          bundles.libraryServices(),
                                          bundles.workspaceServices().applicationModels());
        // Nothing was chosen, so the coordinator still holds the station's own theme and revision,
        // and no command may be named after a theme.
        coordinator.applyToStations();
        for (int i = 0; i < stack().count(); ++i)
            EXPECT_NE(stack().text(i), QStringLiteral("Set Theme")) << "the theme and revision are the station's own";
    }
    TouchStationPropertyModel properties(ids({a}), *bundles.editingContext().undoManager());
    ThemeModelCoordinator coordinator(ids({a}), &properties, *bundles.editingContext().undoManager(),
                                      bundles.libraryServices(),
                                      bundles.workspaceServices().applicationModels());
    // A fresh id that no installed theme has. The skin choices come after it because changing the
    // theme empties the tag skins.
    const QUuid unknown = QUuid::createUuid();
    coordinator.setCurrentThemeId(unknown);
    coordinator.setCurrentDefaultSkin(2);
    coordinator.taggedSkinsModel()->setSkinForTag(tags.at(0), 2);
    coordinator.applyToStations();
    properties.commit();
    // The unknown theme is dropped and the station keeps the lobby theme, yet the default skin and
    // the tag's skin are written all the same.
    EXPECT_EQ(station(a)->theme.first, LOBBY_THEME);
    EXPECT_EQ(station(a)->defaultSkin, 2);
    EXPECT_EQ(station(a)->taggedSkins.size(), 1u);
}

// Stations that disagree on their default skin or skin tag set keep their own unless the
// user chose one: 255 and an absent tag set mean "not chosen", never "none".
TEST_F(TouchStationModelsTest, ApplyingUnchosenSkinsKeepsEachStationsOwn)
{
    // One station has skin 1 and a tag set, the other skin 2 and none, so the coordinator finds
    // neither value in common.
    const Archive::ObjectId a = addStation();
    const Archive::ObjectId b = addStation();
    editStation(a, [&](TouchStation& s) {
        s.defaultSkin = 1;
        s.skinTagSet = tagSet;
    });
    editStation(b, [&](TouchStation& s) {
        s.defaultSkin = 2;
        s.skinTagSet = Archive::INVALID_OBJECT;
    });
    TouchStationPropertyModel properties(ids({a, b}), *bundles.editingContext().undoManager());
    ThemeModelCoordinator coordinator(ids({a, b}), &properties, *bundles.editingContext().undoManager(),
                                      bundles.libraryServices(),
                                      bundles.workspaceServices().applicationModels());
    // Applied without calling a single setter. Writing the placeholder values would give both
    // stations skin 255.
    coordinator.applyToStations();
    properties.commit();
    EXPECT_EQ(station(a)->defaultSkin, 1);
    EXPECT_EQ(station(b)->defaultSkin, 2);
    EXPECT_EQ(station(a)->skinTagSet, tagSet);
    // INVALID_OBJECT is a station's real "no tag set" and has to survive too; it is not the same
    // as the coordinator's absent choice.
    EXPECT_EQ(station(b)->skinTagSet, Archive::INVALID_OBJECT);
}

// Disabling a tag set greys out the row of the set alone. The rows of its tags keep the flags they
// had.
TEST_F(TouchStationModelsTest, DisabledTagSetsAreNotEnabledRowsButTheirTagsKeepTheirFlags)
{
    const Archive::ObjectId a = addStation();
    TouchStationPropertyModel properties(ids({a}), *bundles.editingContext().undoManager());
    ThemeModelCoordinator coordinator(ids({a}), &properties, *bundles.editingContext().undoManager(),
                                      bundles.libraryServices(),
                                      bundles.workspaceServices().applicationModels());
    TaggedSkinsModel* skins = coordinator.taggedSkinsModel();
    const QModelIndex set = skins->indexOfTagSet(tagSet);
    ASSERT_TRUE(set.isValid());
    EXPECT_TRUE(set.flags() & Qt::ItemIsEnabled);
    // Taken before the set is disabled, to compare with afterwards.
    const Qt::ItemFlags tagFlags = skins->indexOfTag(tags.at(0)).flags();
    // Changed in the project behind the model's back. The test calls no refresh, so the flags have
    // to reflect the tag set's current state when asked.
    inContext([&] { Archive::edit<TagSet>(tagSet)->enabled = false; });
    EXPECT_FALSE(set.flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(skins->indexOfTag(tags.at(0)).flags(), tagFlags);
}

} // namespace
} // namespace touch_station_models_test
