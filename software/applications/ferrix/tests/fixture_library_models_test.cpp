/*
 * Exercises the fixture library tree model and the sort and filter proxy over it, using an
 * in-memory library filled by each test. Types go into the library first, then build() opens the
 * settings and fills the tree, and proxy() puts the filter on that tree. Favourites travel through
 * a real QSettings store, which the raw member and the model's own settings object both address,
 * so stored values have to be written before build() and synced before they are read back. The
 * store is cleared before and after each test, and model testers abort the run on a broken model
 * signal or index.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtTest/QAbstractItemModelTester>

#include "appengine/zelvo_mime_data.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/fixture_library_items.h"
#include "models/fixture_library_sort_filter_model.h"
#include "models/fixture_library_tree_model.h"

namespace fixture_library_models_test {

using namespace FixtureLibraryRole;

// Both raw and the VersionedSettings made in build() use this pair of names. If they differed,
// values planted by a test would never reach the model.
const QString Organisation = QStringLiteral("KorvelTest");
const QString Application = QStringLiteral("FixtureLibraryModels");

// What a test fixture type differs in; the rest is one element of four channels.
struct TypeSpec
{
    FixtureModelKey key;
    QString name;
    int32_t modelClass = ModelClassSpot;
    // Each entry is one patch group and its value is that group's channel count, so {6, 2} means
    // two groups with 8 channels together. An empty list gives a type whose single element has no
    // patch points.
    std::vector<uint16_t> patchGroupChannels = {4};
    bool legacy = false;
};

FixtureModel makeType(const TypeSpec& spec)
{
    FixtureModel model;
    model.spec.key = spec.key;
    model.spec.name = spec.name;
    model.spec.modelClass = spec.modelClass;
    model.spec.legacy = spec.legacy;
    // The UUID is derived from the key alone, with the key value written as hex and padded with
    // zeros to the 12 digits of the last UUID group. Equal keys therefore give equal UUIDs, which
    // lets a test recompute the expected one without keeping the model.
    model.spec.uuid = QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(spec.key.value(), 12, 16, QLatin1Char('0')));
    FixtureModelElement element;
    for (size_t group = 0; group < spec.patchGroupChannels.size(); ++group)
        element.patchPoints.emplace_back(int32_t(group), spec.patchGroupChannels[group]);
    model.elements.push_back(element);
    return model;
}

// Owns the library, the settings and the models of one test. The models hold plain pointers to the
// library and settings, so those two have to outlive them.
class FixtureLibraryModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A run that ended before TearDown may have left values behind, and these would be loaded
        // as favourites by the next model.
        raw.clear();
        raw.sync();
        library = std::make_unique<FixtureLibrary>(QString(), QString(), QString());
        // Id 333 is left out of this list, and a later test relies on it being unknown. A
        // manufacturer added here gets no row until a type is filed under it.
        for (const auto& [id, name] : std::initializer_list<std::pair<uint16_t, const char*>>{
                 {0, "Orvane"}, {7, "Brightline"}, {100, "Custom"}, {800, "Eight Hundred"}, {1024, "Dali Makers"},
                 {12, "Aardvark Lighting"}})
            library->addManufacturer({id, FixtureLibraryTypes::Manufacturer::NO_ESTA_ID, QString::fromUtf8(name)});
    }
    void TearDown() override
    {
        // The tree is destroyed before the store is emptied, so the clearing comes after the
        // model's last access to it. A filter still attached copes with this, as Qt's proxy models
        // drop a source model that is destroyed.
        tree.reset();
        raw.clear();
        raw.sync();
    }

    // Sources default to the system library. Adding the same key again under another source is
    // allowed and is how a type present in several libraries is set up.
    void add(const TypeSpec& spec, LibrarySource source = LibrarySource::SystemLibrary)
    {
        library->addFixtureModel(makeType(spec), source, QString());
    }

    // A model over the library, rebuilt, checked by the model tester for its lifetime.
    FixtureLibraryTreeModel& build()
    {
        // Pushes values set through raw into the store before a second settings object opens it.
        raw.sync();
        settings = std::make_unique<VersionedSettings>(Organisation, Application, SoftwareVersion());
        tree = std::make_unique<FixtureLibraryTreeModel>(library.get(), nullptr, settings.get());
        // Attached before rebuild(), so the tester also watches the signals sent while the rows
        // are filled. In Fatal mode a violation ends the test program instead of marking one test
        // as failed.
        treeTester = std::make_unique<QAbstractItemModelTester>(tree.get(),
                                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        tree->rebuild();
        return *tree;
    }

    // Reuses a tree that already exists and builds one otherwise, so a test can call build() first
    // and then filter the same rows. Types have to be in the library before this call.
    FixtureLibrarySortFilterModel& proxy()
    {
        if (!tree)
            build();
        filter = std::make_unique<FixtureLibrarySortFilterModel>(tree.get());
        filterTester = std::make_unique<QAbstractItemModelTester>(
            filter.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *filter;
    }

    // Searches the tree and not the proxy, so the result must not be passed to the filter model.
    // build() must have run. The first row with the name wins, and an unknown name gives an
    // invalid index whose data() is an empty QVariant.
    QModelIndex fixtureRow(const QString& name) const
    {
        for (int m = 0; m < tree->rowCount(); ++m) {
            const QModelIndex manufacturer = tree->index(m, 0);
            for (int f = 0; f < tree->rowCount(manufacturer); ++f) {
                const QModelIndex row = tree->index(f, 0, manufacturer);
                if (row.data().toString() == name)
                    return row;
            }
        }
        return {};
    }

    // The proxy's rows as "Manufacturer: type, type | ...".
    static QString outline(const QAbstractItemModel& model)
    {
        QStringList parts;
        for (int m = 0; m < model.rowCount(); ++m) {
            const QModelIndex manufacturer = model.index(m, 0);
            QStringList types;
            for (int f = 0; f < model.rowCount(manufacturer); ++f)
                types.append(model.index(f, 0, manufacturer).data().toString());
            parts.append(manufacturer.data().toString() + QStringLiteral(": ") + types.join(QStringLiteral(", ")));
        }
        return parts.join(QStringLiteral(" | "));
    }

    QSettings raw{Organisation, Application};
    // The declaration order matters because members are destroyed in reverse: the testers and the
    // filter go first, and the library and settings they depend on, directly or through the tree,
    // go last.
    std::unique_ptr<FixtureLibrary> library;
    std::unique_ptr<VersionedSettings> settings;
    std::unique_ptr<FixtureLibraryTreeModel> tree;
    std::unique_ptr<QAbstractItemModelTester> treeTester;
    std::unique_ptr<FixtureLibrarySortFilterModel> filter;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
};

// Uses three types of one manufacturer, where the middle one differs in class, patch groups and
// legacy state so that its roles can be told apart from the defaults.
TEST_F(FixtureLibraryModelsTest, RowsFollowTheLibraryWithOneManufacturerRowEach)
{
    add({FixtureModelKey(7, 1, 0), QStringLiteral("Beam 1")});
    add({FixtureModelKey(7, 1, 1), QStringLiteral("Beam 1 extended"), ModelClassWash, {6, 2}, true});
    add({FixtureModelKey(7, 2, 0), QStringLiteral("Beam 2")});
    FixtureLibraryTreeModel& model = build();
    EXPECT_EQ(model.rowCount(), 1) << "one manufacturer, one top-level row";
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 3);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnCount(model.index(0, 0, model.index(0, 0))), 0) << "a leaf has no column";

    // Looks a row up by manufacturer id instead of position, and must give the same index as the
    // walk from the root.
    const QModelIndex manufacturer = model.manufacturerIndex(7);
    ASSERT_TRUE(manufacturer.isValid());
    EXPECT_EQ(manufacturer, model.index(0, 0));
    EXPECT_FALSE(model.manufacturerIndex(12).isValid()) << "a manufacturer without types has no row";
    EXPECT_EQ(manufacturer.data().toString(), QStringLiteral("Brightline"));
    EXPECT_EQ(manufacturer.data(ManufacturerIdRole).toUInt(), 7u);
    EXPECT_EQ(manufacturer.data(ItemTypeRole).toInt(), 0);
    EXPECT_FALSE(manufacturer.data(FixtureModelKeyRole).isValid());
    // A manufacturer row is only a heading: without the selectable and drag flags a view neither
    // selects it nor starts a drag from it.
    EXPECT_EQ(model.flags(manufacturer), Qt::ItemIsEnabled);

    // The library's order is the key order, where the mode is the highest field.
    EXPECT_EQ(model.index(1, 0, manufacturer).data().toString(), QStringLiteral("Beam 2"));
    // Keys 7/1/0 and 7/2/0 share mode 0 and come first, so 7/1/1 lands in row 2 although it was
    // added second.
    const QModelIndex extended = model.index(2, 0, manufacturer);
    EXPECT_EQ(extended.data().toString(), QStringLiteral("Beam 1 extended"));
    EXPECT_EQ(extended.data(FixtureModelKeyRole).value<FixtureModelKey>(), FixtureModelKey(7, 1, 1));
    EXPECT_EQ(extended.data(ModelIdRole).toUInt(), 1u);
    EXPECT_EQ(extended.data(ModeIdRole).toUInt(), 1u);
    // The name plays no part in the UUID, so a throwaway type with the same key and an empty name
    // gives the expected value.
    EXPECT_EQ(extended.data(UuidRole).toUuid(), makeType({FixtureModelKey(7, 1, 1), QString()}).spec.uuid);
    EXPECT_EQ(extended.data(ModelClassRole).toInt(), int(ModelClassWash));
    // The patch groups {6, 2} give a count of 2 and a footprint of 6 + 2 = 8.
    EXPECT_EQ(extended.data(PatchGroupCountRole).toUInt(), 2u);
    EXPECT_EQ(extended.data(FootprintRole).toUInt(), 8u);
    EXPECT_TRUE(extended.data(LegacyRole).toBool());
    EXPECT_FALSE(extended.data(ColourLayoutRole).toBool());
    EXPECT_FALSE(extended.data(SingleCellRole).toBool());
    EXPECT_TRUE(model.index(0, 0, manufacturer).data(SingleCellRole).toBool()) << "one element, one patch group";
    EXPECT_EQ(extended.data(ItemTypeRole).toInt(), 1);
    EXPECT_EQ(extended.data(LibrarySourceRole).toInt(), int(LibrarySource::SystemLibrary));
    EXPECT_EQ(model.flags(extended), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    const SortItem sortItem = extended.data(SortItemRole).value<SortItem>();
    EXPECT_EQ(sortItem.text, QStringLiteral("Beam 1 extended"));
    // Type rows carry category 0, while the special manufacturers tested below carry higher
    // numbers that decide their place in the sorted list.
    EXPECT_EQ(sortItem.category, 0);
}

TEST_F(FixtureLibraryModelsTest, SpecialManufacturersAndSources)
{
    // The key says manufacturer 7, but the class decides where the row goes. As this is the only
    // type with id 7, that manufacturer ends up without a row.
    add({FixtureModelKey(7, 5, 0), QStringLiteral("Pool jet"), ModelClassKvessa});
    add({FixtureModelKey(1024, 1, 0), QStringLiteral("DALI dimmer"), ModelClassDali});
    add({FixtureModelKey(12, 1, 0), QStringLiteral("Project only"), ModelClassSpot}, LibrarySource::Project);
    add({FixtureModelKey(12, 2, 0), QStringLiteral("Downloaded"), ModelClassSpot}, LibrarySource::Downloaded);
    // Adds key 12/2/0 a second time from the system library. The two entries must show as one type
    // whose reported source is the downloaded one.
    library->addFixtureModel(makeType({FixtureModelKey(12, 2, 0), QStringLiteral("Downloaded")}),
                             LibrarySource::SystemLibrary, QString());
    add({FixtureModelKey(333, 1, 0), QStringLiteral("Nameless maker")});
    FixtureLibraryTreeModel& model = build();

    EXPECT_FALSE(model.manufacturerIndex(7).isValid()) << "a kvessa type is filed under manufacturer 0";
    const QModelIndex zero = model.manufacturerIndex(0);
    ASSERT_TRUE(zero.isValid());
    EXPECT_EQ(model.index(0, 0, zero).data().toString(), QStringLiteral("Pool jet"));
    EXPECT_EQ(zero.data(SortItemRole).value<SortItem>().category, 1);

    EXPECT_EQ(model.manufacturerIndex(1024).data().toString(), QStringLiteral("Generic DALI"));
    EXPECT_EQ(model.manufacturerIndex(1024).data(SortItemRole).value<SortItem>().category, 5);
    // With no registered manufacturer for 333, the row has to show whatever name the library
    // itself returns for an unknown id.
    EXPECT_EQ(model.manufacturerIndex(333).data().toString(), library->manufacturerName(333));

    // A type found only in the project reports -1, because the role names a source above the
    // project and there is none here.
    EXPECT_EQ(fixtureRow(QStringLiteral("Project only")).data(LibrarySourceRole).toInt(), -1);
    EXPECT_EQ(fixtureRow(QStringLiteral("Downloaded")).data(LibrarySourceRole).toInt(), int(LibrarySource::Downloaded))
        << "the lowest source above the project";

    // A rebuild replaces the rows wholesale.
    add({FixtureModelKey(800, 1, 0), QStringLiteral("Late")});
    // Indexes taken before a rebuild, such as zero, are no longer valid after it, so the new row
    // is looked up afresh by id.
    model.rebuild();
    EXPECT_EQ(model.manufacturerIndex(800).data(SortItemRole).value<SortItem>().category, 4);
    // The five rows are manufacturers 0, 12, 333, 800 and 1024. Id 7 is missing because its only
    // type is filed under 0.
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(FixtureLibraryModelsTest, DragCarriesTheKeyOfOneRow)
{
    add({FixtureModelKey(12, 3, 1), QStringLiteral("Dragged")});
    add({FixtureModelKey(12, 4, 0), QStringLiteral("Other")});
    FixtureLibraryTreeModel& model = build();
    EXPECT_EQ(model.mimeTypes(), QStringList{QStringLiteral("application/x-com-orvanecontrols-fixturetypekey")});
    const QModelIndex manufacturer = model.manufacturerIndex(12);
    const QModelIndex dragged = fixtureRow(QStringLiteral("Dragged"));

    // mimeData() hands ownership to the caller, hence the unique_ptr.
    const std::unique_ptr<QMimeData> one(model.mimeData({dragged}));
    ASSERT_TRUE(one);
    // Comparing raw bytes pins the drag format itself, so a changed byte layout fails here even if
    // the code that writes and reads it still agrees with itself.
    EXPECT_EQ(one->data(QStringLiteral("application/x-com-orvanecontrols-fixturetypekey")),
              QByteArray::fromHex("01a5000c00030001"));

    // The flags keep a view from dragging a manufacturer row, but mimeData() can still be called
    // with one and has to return a well-formed payload.
    const std::unique_ptr<QMimeData> whole(model.mimeData({manufacturer}));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->data(QStringLiteral("application/x-com-orvanecontrols-fixturetypekey")),
              QByteArray::fromHex("01a57fff03ff007f"))
        << "a manufacturer row drags the null key";

    // The payload holds one key, so two rows or an empty list produce no data object at all, and
    // there is nothing to free.
    EXPECT_EQ(model.mimeData({dragged, fixtureRow(QStringLiteral("Other"))}), nullptr);
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST_F(FixtureLibraryModelsTest, FavouritesAreKeptOnceAndHeldToFifty)
{
    // The 52 types have ids 0 to 51 and mode 0, so row i under manufacturer 12 holds key 12/i/0.
    // That is two more than the fifty favourites the list may hold.
    for (uint32_t model = 0; model < 52; ++model)
        add({FixtureModelKey(12, model, 0), QStringLiteral("Type %1").arg(model)});
    add({FixtureModelKey(7, 1, 0), QStringLiteral("Beam")});
    add({FixtureModelKey(7, 2, 0), QStringLiteral("Beam 2")});
    FixtureLibraryTreeModel& model = build();
    const QModelIndex manufacturer = model.manufacturerIndex(12);
    auto row = [&](int i) { return model.index(i, 0, manufacturer); };

    EXPECT_FALSE(row(0).data(FavouriteRole).toBool());
    EXPECT_FALSE(manufacturer.data(FavouriteRole).toBool());
    EXPECT_FALSE(model.setData(manufacturer, true, FavouriteRole)) << "only fixture rows";
    EXPECT_FALSE(model.setData(row(0), QStringLiteral("x"), Qt::DisplayRole));

    // Marking a row that is already marked still returns true, although the list does not grow.
    EXPECT_TRUE(model.setData(row(0), true, FavouriteRole));
    EXPECT_TRUE(model.setData(row(0), true, FavouriteRole));
    EXPECT_EQ(model.favourites().size(), 1u) << "marking again adds no second copy";
    EXPECT_TRUE(row(0).data(FavouriteRole).toBool());

    // Rows 1 to 49 join row 0 and fill the list to exactly 50, so the next mark is the first that
    // has to push one out.
    for (int i = 1; i < 50; ++i)
        model.setData(row(i), true, FavouriteRole);
    ASSERT_EQ(model.favourites().size(), 50u);
    model.setData(row(50), true, FavouriteRole);
    EXPECT_EQ(model.favourites().size(), 50u);
    EXPECT_FALSE(row(0).data(FavouriteRole).toBool()) << "the oldest gives way";
    EXPECT_TRUE(row(50).data(FavouriteRole).toBool());

    // Unmarking one row takes only its key; the others keep their order.
    model.setData(row(3), false, FavouriteRole);
    EXPECT_EQ(model.favourites().size(), 49u);
    // After row 0 was pushed out the list ran 1, 2, 3, 4 and so on up to 50. Taking out 3 leaves 1
    // in front and moves 4 to position 2.
    EXPECT_EQ(model.favourites().front(), FixtureModelKey(12, 1, 0));
    EXPECT_EQ(model.favourites()[2], FixtureModelKey(12, 4, 0));

    // Saved under the literal key, read back by the next model.
    model.saveFavourites();
    const QStringList stored = settings->value(QStringLiteral("fixtures/favourites")).toStringList();
    ASSERT_EQ(stored.size(), 49);
    EXPECT_EQ(stored.front(), QStringLiteral("fmk:12/1/0"));
    // No rebuild() is called on this second model, so the favourites must load without any rows
    // being present.
    FixtureLibraryTreeModel again(library.get(), nullptr, settings.get());
    EXPECT_EQ(again.favourites(), model.favourites());
}

TEST_F(FixtureLibraryModelsTest, AManufacturerOnlyKeyUnmarksTheWholeManufacturer)
{
    // Planted before build(), since the model reads the store when it is set up. Of the five
    // entries three survive: the unparsable one goes, and the second 7/1/0 is dropped while the
    // first keeps its place.
    raw.setValue(QStringLiteral("fixtures/favourites"),
                 QStringList{QStringLiteral("fmk:7/1/0"), QStringLiteral("fmk:12/1/0"), QStringLiteral("fmk:7/2/0"),
                             QStringLiteral("garbage"), QStringLiteral("fmk:7/1/0")});
    // The manufacturer-only key is added to the library like a type, which gives the tree a row
    // through which it can be unmarked.
    FixtureModelKey manufacturerOnly(7, 0, 0);
    manufacturerOnly.makeManufacturerOnly();
    add({manufacturerOnly, QStringLiteral("Any Brightline")});
    FixtureLibraryTreeModel& model = build();
    EXPECT_EQ(model.favourites(),
              (std::vector<FixtureModelKey>{FixtureModelKey(7, 1, 0), FixtureModelKey(12, 1, 0), FixtureModelKey(7, 2, 0)}))
        << "unparsable and repeated entries are dropped";
    // The key of this row is not in the favourites itself, yet unmarking it removes both 7/1/0 and
    // 7/2/0 and leaves 12/1/0 alone.
    model.setData(fixtureRow(QStringLiteral("Any Brightline")), false, FavouriteRole);
    EXPECT_EQ(model.favourites(), std::vector<FixtureModelKey>{FixtureModelKey(12, 1, 0)});
}

TEST_F(FixtureLibraryModelsTest, OldNumberedFavouritesAreMigratedOnce)
{
    // Entry 2 does not parse and is skipped. Entry 50 is still read, while 51 is beyond the last
    // number taken over, even though its key is well formed.
    raw.setValue(QStringLiteral("fixtures/FavouriteFixtures/1"), QStringLiteral("fmk:7/1/0"));
    raw.setValue(QStringLiteral("fixtures/FavouriteFixtures/2"), QStringLiteral("not a key"));
    raw.setValue(QStringLiteral("fixtures/FavouriteFixtures/50"), QStringLiteral("fmk:12/3/0"));
    raw.setValue(QStringLiteral("fixtures/FavouriteFixtures/51"), QStringLiteral("fmk:12/4/0"));
    FixtureLibraryTreeModel& model = build();
    EXPECT_EQ(model.favourites(), (std::vector<FixtureModelKey>{FixtureModelKey(7, 1, 0), FixtureModelKey(12, 3, 0)}));
    // The old entries were removed through another settings object, so raw has to sync before it
    // can report them as gone.
    raw.sync();
    EXPECT_FALSE(raw.contains(QStringLiteral("fixtures/FavouriteFixtures/1")));
    EXPECT_FALSE(raw.contains(QStringLiteral("fixtures/FavouriteFixtures/51"))) << "the whole group goes";
}

// Special manufacturers come first in category order, then the ordinary ones by name: Aardvark
// precedes Brightline although its id 12 is higher than 7. Among types, numbers compare by value,
// so "Spot 2" comes before "Spot 10", and upper case sorts ahead of lower case, which puts "spot
// 1" last.
TEST_F(FixtureLibraryModelsTest, ProxySortsByCategoryThenNaturalOrder)
{
    add({FixtureModelKey(12, 1, 0), QStringLiteral("Spot 10")});
    add({FixtureModelKey(12, 2, 0), QStringLiteral("Spot 2")});
    add({FixtureModelKey(12, 3, 0), QStringLiteral("spot 1")});
    add({FixtureModelKey(7, 1, 0), QStringLiteral("Beam")});
    add({FixtureModelKey(800, 1, 0), QStringLiteral("Eight")});
    add({FixtureModelKey(100, 1, 0), QStringLiteral("Mine")});
    add({FixtureModelKey(0, 1, 0), QStringLiteral("Own")});
    FixtureLibrarySortFilterModel& model = proxy();
    EXPECT_EQ(outline(model), QStringLiteral("Orvane: Own | Custom: Mine | Eight Hundred: Eight | "
                                             "Aardvark Lighting: Spot 2, Spot 10, spot 1 | Brightline: Beam"));
}

TEST_F(FixtureLibraryModelsTest, ProxyFiltersBySearchTextAndKeepsManufacturersWithRows)
{
    add({FixtureModelKey(12, 1, 0), QStringLiteral("Spot")});
    add({FixtureModelKey(12, 2, 0), QStringLiteral("Wash")});
    add({FixtureModelKey(12, 3, 0), QStringLiteral("Old Wash"), ModelClassWash, {4}, true});
    add({FixtureModelKey(7, 1, 0), QStringLiteral("Beam")});
    // This type is filed under manufacturer 0. As it is never shown, that manufacturer has no
    // visible row left and disappears from the outline too.
    add({FixtureModelKey(7, 2, 0), QStringLiteral("Jet"), ModelClassKvessa});
    FixtureLibrarySortFilterModel& model = proxy();
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Spot, Wash | Brightline: Beam"))
        << "kvessa types never show; legacy types are hidden by default";

    model.setFilterFixedString(QStringLiteral("aardvark"));
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Spot, Wash")) << "a matching manufacturer keeps its types";
    // The search ignores case. Here the manufacturer's name does not match, so its row stays only
    // because of a matching child, and "Old Wash" remains hidden as legacy although its name
    // matches.
    model.setFilterFixedString(QStringLiteral("WASH"));
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Wash"));
    model.setFilterFixedString(QStringLiteral("nothing"));
    EXPECT_EQ(model.rowCount(), 0);

    // An empty text normally lets everything through, and the flag turns that case into an empty
    // list. It is switched off again because flags add up and would hide the rows in the checks
    // below.
    model.setFilterFixedString(QString());
    model.setFilterFlag(FixtureLibrarySortFilterModel::HideAllWithoutSearchText, true);
    EXPECT_EQ(model.rowCount(), 0);
    model.setFilterFlag(FixtureLibrarySortFilterModel::HideAllWithoutSearchText, false);

    model.setFilterFlag(FixtureLibrarySortFilterModel::ShowLegacy, true);
    // The suffix comes from the proxy, since the tree shows a legacy type under its plain name.
    // The row is sorted in with the others and not moved to the end.
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Old Wash (Legacy), Spot, Wash | Brightline: Beam"));
    const QModelIndex aardvark = model.index(0, 0);
    EXPECT_EQ(model.index(0, 0, aardvark).data(LegacyRole).toBool(), true);
    model.setFilterFlag(FixtureLibrarySortFilterModel::ColourLayoutOnly, true);
    EXPECT_EQ(model.rowCount(), 0) << "no LED type has a colour layout here";
}

// Takes one attribute filter at a time and lifts it before the next, because the filters combine.
// The four types are shaped so that each filter separates them differently.
TEST_F(FixtureLibraryModelsTest, ProxyFiltersByAttributes)
{
    add({FixtureModelKey(12, 1, 0), QStringLiteral("Dali one"), ModelClassDali, {12}});
    add({FixtureModelKey(12, 2, 0), QStringLiteral("Unknown"), ModelClassUnknown, {12}});
    add({FixtureModelKey(7, 1, 0), QStringLiteral("Two groups"), ModelClassSpot, {6, 6}});
    add({FixtureModelKey(7, 2, 0), QStringLiteral("No groups"), ModelClassSpot, {}});
    FixtureLibrarySortFilterModel& model = proxy();

    model.setAllowedClasses({9});
    EXPECT_EQ(model.allowedClassMask(), 1u << 9);
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Dali one, Unknown"))
        << "class 0 passes any mask; a manufacturer without an allowed type goes";
    // An empty set lifts the class restriction instead of blocking every class.
    model.setAllowedClasses({});

    model.setFilterFlag(FixtureLibrarySortFilterModel::SinglePatchGroupOnly, true);
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Dali one, Unknown | Brightline: No groups"))
        << "two patch groups hide a type; an unknown count keeps it";
    model.setFilterFlag(FixtureLibrarySortFilterModel::SinglePatchGroupOnly, false);

    // The footprint is the sum over the patch groups, so {6, 6} matches 12 just as {12} does,
    // while the type without groups does not.
    model.setFootprint(12);
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Dali one, Unknown | Brightline: Two groups"));
    // Zero switches the footprint filter off, which brings the type without groups back as the
    // second Brightline row.
    model.setFootprint(0);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 2);

    // Both Aardvark types have one element with one patch group, so only their class tells them
    // apart. The two Brightline types fail on their number of patch groups.
    model.setFilterFlag(FixtureLibrarySortFilterModel::SingleCellOnly, true);
    EXPECT_EQ(outline(model), QStringLiteral("Aardvark Lighting: Unknown")) << "a dali type is never a single cell";
}

} // namespace fixture_library_models_test
