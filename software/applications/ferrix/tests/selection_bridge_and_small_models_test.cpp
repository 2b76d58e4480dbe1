/*
 * Checks how a selection travels between Qt item views and ZelvoSelectionManager, and then a few
 * small models on their own. A bridge gathers the object ids behind the selected indexes into a
 * bit set of fixed size and hands them on through a call for one object or a call for a set.
 * RecordingBridge stores those calls instead of passing them to the manager, so ids and flags can
 * be compared directly. The fixture selection tests use the real FixtureSelectionModel on a
 * scratch project, where a change in the manager must also reach the rows. The colour model and
 * the library proxy are tested without a project.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/fixture_library_tree_model.h"
#include "models/object_list_selection_models.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "models/zelvo_item_colour_model.h"
#include "models/zelvo_item_models.h"
#include "models/zelvo_selection_model_bridge.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "project/gui_features.h"
#include "scratch_project_database.h"

namespace selection_bridge_and_small_models_test {

using Bits = SelectionManager::Bits;

// The bridge with its two open calls recorded.
class RecordingBridge : public ZelvoSelectionModelBridge
{
public:
    // Fixed to array 2 with room for 64 ids, so 63 is the highest id it can collect and the row
    // with id 64 is the first one out of range.
    RecordingBridge(ZelvoSelectionManager* manager, QAbstractItemModel* model)
        : ZelvoSelectionModelBridge(manager, model, 2, 64, ObjectIdRole)
    {
    }

    struct Call
    {
        // Tells which of the two calls was made. For a single call ids stays empty; for a set call
        // id is INVALID_OBJECT.
        bool single;
        Archive::ObjectId id;
        Bits ids;
        SelectFlags flags;
    };
    std::vector<Call> calls;

    using ZelvoSelectionModelBridge::beginCollect;
    using ZelvoSelectionModelBridge::clearManagerSelection;
    using ZelvoSelectionModelBridge::collectIndex;
    using ZelvoSelectionModelBridge::wantsArray;
    using ZelvoSelectionModelBridge::applyCollected;

protected:
    QModelIndex indexForObject(Archive::ArrayId, Archive::ObjectId objectId) override
    {
        // The array argument is ignored, since the model under test lists objects of one array;
        // the row is found by object id alone.
        return ArchiveObjectModel::indexForObject(model(), objectId);
    }
    void selectObject(Archive::ObjectId objectId, SelectFlags flags) override
    {
        // Nothing is forwarded to the manager here, so in tests with this bridge the manager's own
        // selection is not what is being checked.
        calls.push_back({true, objectId, {}, flags});
    }
    void selectObjects(const Bits& objectIds, SelectFlags flags) override
    {
        calls.push_back({false, Archive::INVALID_OBJECT, objectIds, flags});
    }
};

// Rows with the ids 3, 0xFFFFFFFF (no object), 5 and 64 (past the id set) under the id role.
QStandardItemModel* rowsWithIds(QObject* parent)
{
    // The parent owns the model, and a test's owner object is declared before its bridge, so the
    // model outlives the bridge that points to it.
    auto* model = new QStandardItemModel(parent);
    for (const uint id : {3u, 0xFFFFFFFFu, 5u, 64u}) {
        auto* item = new QStandardItem(QString::number(id));
        // The id is stored as an unsigned value, so 0xFFFFFFFF keeps its bit pattern instead of
        // turning into -1.
        item->setData(id, ObjectIdRole);
        model->appendRow(item);
    }
    return model;
}

// Lists the set bits in ascending order, whatever order they were set in. An empty set gives npos
// at once and so an empty vector.
std::vector<size_t> idsIn(const Bits& bits)
{
    std::vector<size_t> ids;
    for (size_t id = bits.find_first(); id != Bits::npos; id = bits.find_next(id))
        ids.push_back(id);
    return ids;
}

class SelectionBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject(0, new Space());
        // Fixture, element and instance share one id, which lets the tests expect the same number
        // in arrays 2, 3 and 4. For id 1 the fixture has user id 2 and the name F2, owns element 1
        // and is placed by instance 1.
        for (Archive::ObjectId id = 0; id < 3; ++id) {
            auto* fixture = new Fixture();
            fixture->userId = UserObjectId(int32_t(id + 1), QStringLiteral("F%1").arg(id + 1));
            fixture->elementIds = {id};
            addNewObject(id, fixture);
            auto* element = new FixtureElement();
            element->set(id, 0);
            addNewObject(id, element);
            auto* instance = new FixtureInstance();
            instance->fixtureId = id;
            instance->location.spaceId = 0;
            addNewObject(id, instance);
        }
        context.commit();
        // The usage index is built from the stored project.
        Archive::EditContext usage;
        UsageTracker::activateProject();
        usage.commit();
    }

    ScratchProjectDatabase database;
    // No state machine is attached. The order of these members matters: selection keeps a pointer
    // to contexts and is therefore declared after it and destroyed before it.
    ZelvoContextManager contexts{nullptr};
    ZelvoSelectionManager selection{&contexts};
};

TEST_F(SelectionBridgeTest, CollectedIdsSkipNoObjectAndIdsPastTheSet)
{
    QObject owner;
    QStandardItemModel* model = rowsWithIds(&owner);
    RecordingBridge bridge(&selection, model);
    // The pending set has its full size from construction, before any collecting starts.
    EXPECT_EQ(bridge.pending().size(), 64u);
    EXPECT_TRUE(bridge.pending().none());

    bridge.beginCollect();
    const struct
    {
        int row;
        bool taken;
        const char* why;
    } rows[] = {
        {0, true, "id 3"},
        {1, false, "no object"},
        {2, true, "id 5"},
        {3, false, "past the id set"},
    };
    // The return value says whether the id was taken: rows 0 and 2 add the bits 3 and 5, while
    // rows 1 and 3 leave the set unchanged.
    for (const auto& row : rows)
        EXPECT_EQ(bridge.collectIndex(model->index(row.row, 0)), row.taken) << row.why;
    EXPECT_FALSE(bridge.collectIndex(QModelIndex()));
    EXPECT_EQ(idsIn(bridge.pending()), (std::vector<size_t>{3, 5}));

    // A new round starts from an empty set, so ids left over from the round before cannot leak
    // into the next call.
    bridge.beginCollect();
    EXPECT_TRUE(bridge.pending().none());
    SelectionManager::SelectFlags deselect = SelectionManager::Deselect;
    bridge.applyCollected(deselect);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_FALSE(bridge.calls[0].single) << "an empty set is handed over too";
    EXPECT_TRUE(bridge.calls[0].ids.none());
    EXPECT_EQ(bridge.calls[0].flags, SelectionManager::Deselect);
}

// A view selection of several rows reaches the set call once with the rows' ids and the
// clear flag; a click on one row reaches the single call.
TEST_F(SelectionBridgeTest, ViewSelectionsReachTheCallsWithTheManagersFlags)
{
    QObject owner;
    QStandardItemModel* model = rowsWithIds(&owner);
    RecordingBridge bridge(&selection, model);
    // The range spans all four rows, including the two without a usable id, but the set call must
    // carry just 3 and 5.
    QItemSelection rows(model->index(0, 0), model->index(3, 0));
    // Qt's ClearAndSelect has to arrive as SelectExclusive, which replaces what the manager had
    // selected.
    bridge.select(rows, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(idsIn(bridge.calls[0].ids), (std::vector<size_t>{3, 5}));
    EXPECT_EQ(bridge.calls[0].flags, SelectionManager::SelectExclusive);
    EXPECT_TRUE(bridge.isRowSelected(0));
    EXPECT_FALSE(bridge.isRowSelected(1)) << "no object: not mirrored";

    // Row 2 holds id 5. With one index there is one object, so this goes to the single call, and a
    // plain Deselect keeps its meaning.
    bridge.select(model->index(2, 0), QItemSelectionModel::Deselect);
    ASSERT_EQ(bridge.calls.size(), 2u);
    EXPECT_TRUE(bridge.calls[1].single);
    EXPECT_EQ(bridge.calls[1].id, 5u);
    EXPECT_EQ(bridge.calls[1].flags, SelectionManager::Deselect);
    bridge.select(QModelIndex(), QItemSelectionModel::Select);
    EXPECT_EQ(bridge.calls.size(), 2u) << "an invalid index selects nothing";
}

TEST_F(SelectionBridgeTest, AFixtureSelectionModelHandlesFixturesAndClearsTheirRelatedArrays)
{
    ObjectListServices none;
    ZelvoItemModels::Fixtures list(none);
    list.populate();
    // The using declarations make protected members of the model callable from the test, without
    // changing what they do.
    struct Probe : FixtureSelectionModel
    {
        using FixtureSelectionModel::FixtureSelectionModel;
        using FixtureSelectionModel::clearManagerSelection;
        using FixtureSelectionModel::wantsArray;
    };
    Probe probe(&selection, &list, nullptr);
    EXPECT_EQ(probe.array(), 2);
    EXPECT_EQ(probe.capacity(), 2000u);
    // Only fixtures are mirrored into rows. Elements (3) and instances (4) are refused here,
    // although clearing below has to cover them as well.
    EXPECT_TRUE(probe.wantsArray(2));
    EXPECT_FALSE(probe.wantsArray(3));
    EXPECT_FALSE(probe.wantsArray(4));

    // Selecting a fixture also selects its element and its instance in the manager, so all three
    // arrays hold something before the clear.
    selection.selectFixture(1, SelectionManager::SelectExclusive);
    EXPECT_TRUE(selection.isSelected(3, 1));
    EXPECT_TRUE(selection.isSelected(4, 1));
    probe.clearManagerSelection();
    for (const Archive::ArrayId array : {2, 3, 4})
        EXPECT_FALSE(selection.isSelected(array, Archive::INVALID_OBJECT)) << array;
}

// An empty model is enough, because array and capacity come from each class and not from the rows.
// The pending set must match the capacity, as ids at or above it cannot be stored.
TEST(ObjectListSelectionModels, EachFixesItsArrayAndIdSetSize)
{
    ZelvoContextManager contexts{nullptr};
    ZelvoSelectionManager selection{&contexts};
    QStandardItemModel model;
    const MediaClipSelectionModel clips(&selection, &model, nullptr);
    const SceneSelectionModel scenes(&selection, &model, nullptr);
    const StationSelectionModel stations(&selection, &model, nullptr);
    EXPECT_EQ(std::make_pair(clips.array(), clips.capacity()), std::make_pair(7, 256u));
    EXPECT_EQ(std::make_pair(scenes.array(), scenes.capacity()), std::make_pair(48, 500u));
    EXPECT_EQ(std::make_pair(stations.array(), stations.capacity()), std::make_pair(50, 100u));
    EXPECT_EQ(clips.pending().size(), 256u);
}

// A shown list view: clicks select fixtures in the manager, and the manager's changes
// select the rows behind a sorting proxy.
TEST_F(SelectionBridgeTest, AListViewAndTheManagerFollowEachOtherThroughAProxy)
{
    ObjectListServices none;
    ZelvoItemModels::Fixtures list(none);
    list.populate();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&list);
    // Descending order turns the fixtures 0, 1, 2 into the proxy rows 2, 1, 0. Rows and ids
    // therefore differ, and a bridge that mixed up proxy and source rows would fail at both ends.
    proxy.sort(0, Qt::DescendingOrder);
    QListView view;
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setModel(&proxy);
    // The view does not delete a selection model that is replaced, so the one made by setModel is
    // remembered first and deleted once the bridge has taken its place.
    QItemSelectionModel* previous = view.selectionModel();
    // The view is the bridge's parent and is declared after list and proxy, so view and bridge are
    // gone before the models they use.
    auto* bridge = new FixtureSelectionModel(&selection, &proxy, &view);
    view.setSelectionModel(bridge);
    delete previous;
    view.resize(200, 200);
    view.show();
    // The clicks below aim at positions from visualRect, so the view must be on screen and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The top row of the descending list is fixture 2.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(proxy.index(0, 0)).center());
    EXPECT_EQ(idsIn(selection.selection(2)), (std::vector<size_t>{2}));
    // Control adds to the selection instead of replacing it: proxy row 2 is fixture 0, which joins
    // fixture 2.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view.visualRect(proxy.index(2, 0)).center());
    EXPECT_EQ(idsIn(selection.selection(2)), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(idsIn(selection.selection(4)), (std::vector<size_t>{0, 2})) << "with their instances";

    // This time the change starts in the manager. Fixture 1 is the middle proxy row, so row 1
    // becomes selected and the two clicked rows are released.
    selection.selectFixture(1, SelectionManager::SelectExclusive);
    EXPECT_FALSE(bridge->isRowSelected(0));
    EXPECT_TRUE(bridge->isRowSelected(1));
    EXPECT_FALSE(bridge->isRowSelected(2));
    EXPECT_EQ(idsIn(selection.selection(2)), (std::vector<size_t>{1})) << "no echo back to the manager";
}

// --- Item colours -------------------------------------------------------------------------------

TEST(ZelvoItemColourModel, TenColoursWithoutTextAndSwatchesOnceFilled)
{
    ZelvoItemColourModel model;
    // The tester watches the model for the whole test, so a breach of the item model rules during
    // fill ends the run too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Written as ARGB with full alpha, and compared through rgba(), so a colour with the right hue
    // but some transparency would fail.
    const QRgb expected[] = {0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E,
                             0xFF00ACAC, 0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E};
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.columnCount(), 1);
    for (int row = 0; row < 10; ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(index.data(ZelvoItemColourModel::ColourRole).value<QColor>().rgba(), expected[row]) << row;
        EXPECT_TRUE(index.data().toString().isEmpty()) << row;
        EXPECT_FALSE(index.data(Qt::DecorationRole).isValid()) << "no swatch before fill";
    }
    EXPECT_EQ(model.index(0, 0).data(ZelvoItemColourModel::ColourRole).value<QColor>().name(),
              QStringLiteral("#ee1c25"));

    // A colour stored as text is taken as a colour too.
    model.item(9)->setData(QStringLiteral("#00ff00"), ZelvoItemColourModel::ColourRole);
    // Draws the icons from the colour role, so the changed colour of row 9 has to be set before
    // this call.
    ZelvoItemColourModel::fill(model);
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int row = 0; row < 10; ++row) {
        const QIcon icon = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << row;
        EXPECT_FALSE(icon.availableSizes().isEmpty()) << row;
    }
    // The centre pixel is read because it is clear of any edge or frame of the swatch. It must be
    // the green set as text, not the row's first colour.
    const QImage swatch = model.item(9)->icon().pixmap(size, size).toImage();
    EXPECT_EQ(QColor(swatch.pixel(size / 2, size / 2)), QColor(0, 255, 0));
}

// --- Fixture library proxy ----------------------------------------------------------------------

TEST(ZelvoFixtureLibraryProxyModel, DefaultClassesFollowTheDaliFeature)
{
    // Auto counts like Enabled: only Disabled leaves class 9 out. The vectors are compared in
    // order, so 9 has to come last, after 10.
    const struct
    {
        GuiFeatures::State dali;
        std::vector<int> classes;
    } rows[] = {
        {GuiFeatures::Disabled, {1, 2, 3, 4, 5, 6, 7, 8, 10}},
        {GuiFeatures::Auto, {1, 2, 3, 4, 5, 6, 7, 8, 10, 9}},
        {GuiFeatures::Enabled, {1, 2, 3, 4, 5, 6, 7, 8, 10, 9}},
    };
    for (const auto& row : rows) {
        // A fresh object for each row keeps the state of one case out of the next.
        GuiFeatures features;
        features.setState(int32_t(GuiFeature::Dali), row.dali);
        EXPECT_EQ(ZelvoFixtureLibraryProxyModel::defaultClasses(features), row.classes) << int(row.dali);
    }
}

TEST(ZelvoFixtureLibraryProxyModel, PickersAllowTheirClassesAndHideSeveralPatchGroups)
{
    QStandardItemModel source;
    ZelvoFixtureLibraryProxyModel proxy(&source, {9});
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each allowed class is one bit at its own number, so the list {9} gives 1 << 9, which is 512.
    EXPECT_EQ(proxy.allowedClassMask(), 1u << 9);
    EXPECT_EQ(proxy.filterFlags(), uint32_t(FixtureLibrarySortFilterModel::SinglePatchGroupOnly));
    EXPECT_EQ(proxy.sourceModel(), &source);
}

} // namespace selection_bridge_and_small_models_test
