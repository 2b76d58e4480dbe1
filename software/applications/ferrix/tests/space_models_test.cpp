/*
 * Checks the item models that list spaces and groups, from the plain list up to selection.
 * SpaceModel reads names and numbers from the archive and takes depth, order and colours from a
 * hand-filled table; the sort and filter proxies work on its rows, and SpaceAndGroupModel joins it
 * with the group list. Most tests attach Qt's model tester in fatal mode, so a wrong row or signal
 * sequence stops the run. Models are filled by populate and follow later commits only where a test
 * connects a listener or populates again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtCore/QIdentityProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include "command_test_support.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "appengine/plan/item_under_mouse.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/space_and_group_model.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "models/zelvo_group_models.h"
#include "appengine/plan/geometry_cache.h"
#include "scratch_project_database.h"
#include "space_facts_test_support.h"
#include "stations/station.h"

namespace space_models_test {

// The project space 0 (unnamed, 1000 mm square), the unnamed room 3 at (0, 0) and the room
// "Lobby" (5, red) at (200, 0) inside it, each 100 mm square, and the zone "Bar" (6)
// inside the lobby. Space facts come from a table: the order 0, 5, 6, 3.
class SpaceModelsTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    // The order matters: the spaces are committed before the usage index is built from them, the
    // table and the services are filled before the model gets them, and the tester is attached
    // before populate so that it also watches the rows arrive.
    void SetUp() override
    {
        inContext([] {
            addSpace(0, 0, QString(), -1, QPointF(), 1000, 0xFF808080u);
            addSpace(3, 3, QString(), 0, QPointF(0, 0), 100, 0xFF0000FFu);
            addSpace(5, 5, QStringLiteral("Lobby"), 0, QPointF(200, 0), 100, 0xFFFF0000u);
            addSpace(6, 6, QStringLiteral("Bar"), 5, QPointF(10, 10), 50, 0xFF00FF00u);
        });
        // The space tree as the usage index gives it.
        inContext([] {
            UsageTracker::getOrCreateAll();
            UsageTracker::activateProject();
        });
        // The fields are colour, depth, order and the parents' colours from the outermost inwards.
        // Qt::gray is (160, 160, 164) while the project space is stored as 0x808080, so a grey
        // found in a row shows that it came from the table.
        spaces.facts[0] = {QColor(Qt::gray), 1, 0, {}};
        spaces.facts[5] = {QColor(Qt::red), 2, 1, {QColor(Qt::gray)}};
        spaces.facts[6] = {QColor(Qt::green), 3, 2, {QColor(Qt::gray), QColor(Qt::red)}};
        spaces.facts[3] = {QColor(Qt::blue), 2, 3, {QColor(Qt::gray)}};
        // The services hold plain pointers to members of this fixture, which must outlive the
        // model that uses them.
        services.undoManager = &undo;
        services.itemUnderMouse = &hover;
        services.spaceMetaData = &spaces;
        model = std::make_unique<SpaceModel>(services);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->populate();
    }
    void TearDown() override
    {
        // The tester observes the model, so it goes first.
        tester.reset();
        model.reset();
    }

    template <class F>
    static void inContext(F&& f)
    {
        // Each call is one commit of its own; what one call stores is there for the next.
        command_test::commitEdit(std::forward<F>(f));
    }

    // The origin is relative to the parent: Bar at (10, 10) in the lobby at (200, 0) starts at
    // (210, 10) of the project space. The outline is left open, its first point not being
    // repeated.
    static void addSpace(Archive::ObjectId id, int32_t number, const QString& name, int32_t parent,
                         const QPointF& origin, qreal side, uint32_t colour)
    {
        auto* space = new Space();
        space->userId = UserObjectId(number, name);
        space->location = SpaceLocation(parent, origin);
        space->outline = {QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side)};
        space->colour = colour;
        addNewObject(id, space);
    }

    // The index is looked up anew on each call, so tests need not keep one across a reset.
    QModelIndex rowOf(Archive::ObjectId id) const { return model->index(model->rowOfObject(id), 0); }

    // Reads the ids through the view's own rows, so the result also shows what a proxy sorted or
    // left out.
    static std::vector<uint> idsOf(const QAbstractItemModel& view)
    {
        std::vector<uint> ids;
        for (int row = 0; row < view.rowCount(); ++row)
            ids.push_back(view.index(row, 0).data(ObjectIdRole).toUInt());
        return ids;
    }

    // Renders the icon at the style's small icon size and reads the middle pixel, so a frame or a
    // soft edge would not disturb the comparison.
    static QColor swatchCentre(const QVariant& icon)
    {
        const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        const QImage image = icon.value<QIcon>().pixmap(QSize(size, size)).toImage();
        return image.pixelColor(size / 2, size / 2);
    }

    // These members are declared before the model, so they are destroyed after it.
    UndoManager undo;
    ItemUnderMouse hover;
    space_facts_test::TableSpaceMetaData spaces;
    ObjectListServices services;
    std::unique_ptr<SpaceModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(SpaceModelsTest, SpacesShowNamesFactsNumbersAndHover)
{
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(idsOf(*model), (std::vector<uint>{0, 3, 5, 6})) << "the array's order";
    // Unnamed spaces get a made-up text for display, while the edit role gives the stored empty
    // name. An editor therefore starts empty instead of offering "Space 3" as a name to save.
    EXPECT_EQ(rowOf(0).data().toString(), QStringLiteral("Project Space"));
    EXPECT_EQ(rowOf(3).data().toString(), QStringLiteral("Space 3"));
    EXPECT_EQ(rowOf(5).data().toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(rowOf(0).data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(rowOf(3).data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(rowOf(5).data(Qt::EditRole).toString(), QStringLiteral("Lobby"));

    const QModelIndex bar = rowOf(6);
    EXPECT_EQ(bar.data(SpaceModel::DepthRole).toUInt(), 3u);
    EXPECT_EQ(bar.data(SpaceModel::OutlineRole).value<std::vector<QColor>>(),
              (std::vector<QColor>{QColor(Qt::gray), QColor(Qt::red)}));
    EXPECT_EQ(bar.data(SpaceModel::ColourRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(bar.data(SpaceModel::OrderRole).toUInt(), 2u);
    EXPECT_EQ(bar.data(SpaceModel::NumberRole).toUInt(), 6u);
    EXPECT_EQ(model->flags(bar), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);

    // The row stays, only its facts vanish. The table then reports UNKNOWN_ORDER, which the model
    // turns into 30, so the space sorts behind the orders 0 to 3 used here.
    spaces.facts.erase(3);
    EXPECT_EQ(rowOf(3).data(SpaceModel::DepthRole).toUInt(), 0u) << "unknown";
    EXPECT_EQ(rowOf(3).data(SpaceModel::OrderRole).toUInt(), 30u) << "unknown";

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    hover.setSpace(5);
    ASSERT_EQ(changed.count(), 1);
    // The arguments of dataChanged are the first index, the last index and the roles. Naming the
    // one role keeps views from refreshing the rest.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SpaceModel::HoveredRole});
    EXPECT_TRUE(rowOf(5).data(SpaceModel::HoveredRole).toBool());
    EXPECT_FALSE(rowOf(6).data(SpaceModel::HoveredRole).toBool());
    changed.clear();
    emit spaces.coloursChanged();
    ASSERT_EQ(changed.count(), 1);
    // The signal does not say which spaces changed, so one announcement spans the rows 0 to 3.
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(3, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SpaceModel::ColourRole});

    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    // With no rows there is no valid range to announce, so both kinds of news must pass silently.
    changed.clear();
    emit spaces.coloursChanged();
    hover.setSpace(3);
    EXPECT_EQ(changed.count(), 0) << "nothing to refresh in an empty list";
}

// Three calls are refused and must leave the undo stack empty: the name the space already has, a
// role other than the edit role, which is the default, and an invalid index.
TEST_F(SpaceModelsTest, ARenamePushesTheSpaceNameCommandOnlyForANewName)
{
    EXPECT_FALSE(model->setData(rowOf(5), QStringLiteral("Lobby")));
    EXPECT_FALSE(model->setData(rowOf(5), QStringLiteral("Hall"), Qt::DisplayRole));
    EXPECT_FALSE(model->setData(QModelIndex(), QStringLiteral("Hall")));
    EXPECT_EQ(undo.baseStack()->count(), 0);
    EXPECT_TRUE(model->setData(rowOf(5), QStringLiteral("Hall")));
    ASSERT_EQ(undo.baseStack()->count(), 1);
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Set Space Name"));
    // Pushing the command also runs it, so the archive has the new name at once.
    EXPECT_EQ(Archive::get<Space>(5)->userId.name(), QStringLiteral("Hall"));
    // This test connects no listener for the space array, so the model keeps the object it was
    // populated with and still shows the old name.
    EXPECT_EQ(rowOf(5).data().toString(), QStringLiteral("Lobby")) << "the row follows the commit only";
}

TEST_F(SpaceModelsTest, SwatchesAreCachedUntilTheirColourOrTheThemeChanges)
{
    // Passes each commit to the model, which lets it decide which swatches are still good. It must
    // exist before the edits below.
    Archive::ArrayTransponder transponder(Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        model->onSpaceArrayChanged(Archive::ArrayChange<Space>(signal));
    });
    const QVariant lobby = rowOf(5).data(Qt::DecorationRole);
    ASSERT_EQ(lobby.metaType(), QMetaType::fromType<QIcon>());
    EXPECT_EQ(swatchCentre(lobby), QColor(Qt::red));
    // Called for its side effect alone: asking for the decoration paints the swatch and puts it
    // into the cache.
    rowOf(3).data(Qt::DecorationRole);
    EXPECT_EQ(model->cachedIconCount(), 2u);
    // Equal cache keys mean that both calls returned the same icon data, not two icons painted
    // alike.
    EXPECT_EQ(rowOf(5).data(Qt::DecorationRole).value<QIcon>().cacheKey(), lobby.value<QIcon>().cacheKey())
        << "served from the cache";

    // A rename keeps the swatch; a new colour drops that space's swatch alone.
    inContext([] { Archive::edit<Space>(5)->userId.setName(QStringLiteral("Hall")); });
    EXPECT_EQ(model->cachedIconCount(), 2u);
    inContext([] { Archive::edit<Space>(5)->colour = 0xFF00FFFFu; });
    // Of the swatches of 3 and 5 just the one of 5 is dropped; it is painted anew when next asked
    // for.
    EXPECT_EQ(model->cachedIconCount(), 1u);
    // The table still says red for space 5, so cyan shows that the swatch is painted from the
    // stored colour and not from the table.
    EXPECT_EQ(swatchCentre(rowOf(5).data(Qt::DecorationRole)), QColor(Qt::cyan));

    model->clearIconCache();
    EXPECT_EQ(model->cachedIconCount(), 0u);
    // Fills the emptied cache again, so that clear has something to drop.
    rowOf(6).data(Qt::DecorationRole);
    model->clear();
    EXPECT_EQ(model->cachedIconCount(), 0u);
}

// --- Sorting and filtering -------------------------------------------------------------------

TEST(SpaceChildSortModelTest, RowsSortByThreeRolesWithMissingFirstValuesFirst)
{
    // The sort model knows no fixed roles, so arbitrary ones serve here.
    constexpr int First = Qt::UserRole + 5;
    constexpr int Second = Qt::UserRole + 6;
    constexpr int Third = Qt::UserRole + 7;
    QStandardItemModel source;
    // name, first (-1: none), second, third
    const struct
    {
        const char* name;
        int first;
        uint second;
        uint third;
    } rows[] = {
        {"b", 2, 0, 1}, {"none", -1, 5, 5}, {"a2", 1, 1, 0}, {"a1", 1, 0, 9}, {"a0", 1, 0, 3}, {"z", 1, 0, 3},
    };
    for (const auto& row : rows) {
        auto* item = new QStandardItem(QString::fromLatin1(row.name));
        // The role stays unset for -1, which gives an invalid value. Converted to uint, -1 would
        // be the largest number and put the row last instead of first.
        if (row.first >= 0)
            item->setData(uint(row.first), First);
        item->setData(row.second, Second);
        item->setData(row.third, Third);
        source.appendRow(item);
    }
    SpaceChildSortModel sort;
    sort.setSourceModel(&source);
    QAbstractItemModelTester tester(&sort, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A role of -1 means that the level is not used.
    EXPECT_EQ(sort.firstRole(), -1);
    sort.setFirstRole(First);
    sort.setSecondRole(Second);
    sort.setThirdRole(Third);
    sort.sort(0);
    QStringList order;
    for (int row = 0; row < sort.rowCount(); ++row)
        order << sort.index(row, 0).data().toString();
    // "none" has no first value and leads. Of the rows with first 1, second 0 puts a0, z and a1
    // before a2; third 3 puts a0 and z before a1 with 9; a0 and z tie and fall back to the text.
    // The 2 of b comes last.
    EXPECT_EQ(order, (QStringList{"none", "a0", "z", "a1", "a2", "b"}))
        << "first, then second, then third, then the text";

    // Without a second role the third decides.
    sort.setSecondRole(-1);
    // No new call of sort is made: changing a role must reorder the rows by itself.
    order.clear();
    for (int row = 0; row < sort.rowCount(); ++row)
        order << sort.index(row, 0).data().toString();
    // Among the rows with first 1 the third values are now compared directly: a2 has 0, a0 and z
    // have 3, a1 has 9.
    EXPECT_EQ(order, (QStringList{"none", "a2", "a0", "z", "a1", "b"}));
}

// The chosen space is part of its own result. The rows come in the table's order 0, 5, 6, 3 and
// not in the array's 0, 3, 5, 6, without the test calling sort.
TEST_F(SpaceModelsTest, TheChildFilterShowsASpaceAndEverythingInsideItInTheOrderOfSpaces)
{
    ChildSpaceFilterModel children(model.get());
    QAbstractItemModelTester childTester(&children, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(children.rowCount(), 0) << "nothing until the parent is set";
    children.setParentSpace(0);
    EXPECT_EQ(idsOf(children), (std::vector<uint>{0, 5, 6, 3}));
    children.setParentSpace(5);
    EXPECT_EQ(idsOf(children), (std::vector<uint>{5, 6}));
    children.setParentSpace(6);
    EXPECT_EQ(idsOf(children), (std::vector<uint>{6}));
    // A parent of -1 returns the filter to its initial state, which shows nothing.
    children.setParentSpace(-1);
    EXPECT_EQ(children.rowCount(), 0);
}

// Counts the filter's rule, to see when the proxy filters anew.
class CountingSpaceFilter : public SpaceFilterModel
{
public:
    using SpaceFilterModel::SpaceFilterModel;
    // Mutable because the filter's rule is a const method.
    mutable int asked = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++asked;
        // The decision itself stays with the base class, so counting does not alter the result.
        return SpaceFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

// Stations narrow the result to the spaces that hold every one of them, while points widen it to
// the spaces that hold at least one.
TEST_F(SpaceModelsTest, TheSpaceFilterAdmitsTheSpacesHoldingObjectsOrPoints)
{
    inContext([] {
        auto* inRoom = new Station();
        inRoom->location = SpaceLocation(3, QPointF(10, 10));
        addNewObject(0, inRoom);
        auto* inLobby = new Station();
        // Bar covers (10, 10) to (60, 60) of the lobby, so a station at (80, 80) is in the lobby
        // but outside the zone.
        inLobby->location = SpaceLocation(5, QPointF(80, 80));
        addNewObject(1, inLobby);
    });
    GeometryCache geometry;
    CountingSpaceFilter filter(&geometry);
    filter.setSourceModel(model.get());
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(filter.rowCount(), 0) << "nothing until objects are set";

    bitvector stations(100);
    stations.set(0);
    stations.set(1);
    filter.setStations(stations);
    // Station 0 lies in the spaces 0 and 3, station 1 in 0 and 5; what they share is 0.
    EXPECT_EQ(idsOf(filter), std::vector<uint>{0}) << "only the project space holds both";
    // Setting the stations the first time ran the rule, so the count starts again from zero.
    filter.asked = 0;
    filter.setStations(stations);
    EXPECT_EQ(filter.asked, 0) << "the same spaces: not filtered anew";

    bitvector one(100);
    one.set(1);
    filter.setStations(one);
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{0, 5}));

    // Without points, the space given as the second argument is admitted directly, and its parents
    // are not.
    filter.setPoints({}, 3);
    EXPECT_EQ(idsOf(filter), std::vector<uint>{3});
    // The set has 30 bits for the spaces 0 to 29, so 30 is the first id beyond it and must be
    // ignored.
    filter.setPoints({}, 30);
    EXPECT_EQ(filter.rowCount(), 0) << "space 30 lies outside the set";
    EXPECT_EQ(filter.admittedSpaces().size(), 30u) << "the set never grows";
    // The point (215, 15) lies in the project space, in the lobby from (200, 0) to (300, 100) and
    // in Bar from (210, 10) to (260, 60). The point (50, 50) adds room 3.
    filter.setPoints({QPointF(215, 15), QPointF(50, 50)}, -1);
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{0, 3, 5, 6}));
}

// --- Spaces and groups together --------------------------------------------------------------

// Adds the space groups 20 (of the lobby, number 7) and 21 (of the zone) and the plain
// group 22 to the spaces.
class SpaceAndGroupTest : public SpaceModelsTest
{
protected:
    void SetUp() override
    {
        // The base part comes first: the groups refer to its spaces, and the joined model needs
        // its space model and services.
        SpaceModelsTest::SetUp();
        inContext([] {
            addSpaceGroup(20, 7, 5);
            addSpaceGroup(21, 8, 6);
            auto* plain = new Group();
            plain->userId = UserObjectId(9, QStringLiteral("Plain"));
            addNewObject(22, plain);
        });
        groups = std::make_unique<ZelvoItemModels::Groups>(services);
        // The groups must be stored before this call, since nothing passes later commits on to
        // this model.
        groups->populate();
        joined = std::make_unique<SpaceAndGroupModel>(*model, *groups);
        joinedTester = std::make_unique<QAbstractItemModelTester>(joined.get(),
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Runs against the order of creation. The joined model refers to both source models, so it
        // goes before the groups and before the base class drops the space model.
        joinedTester.reset();
        joined.reset();
        groups.reset();
        SpaceModelsTest::TearDown();
    }

    static void addSpaceGroup(Archive::ObjectId id, int32_t number, int32_t space)
    {
        auto* group = new Group();
        // The name comes from the number and not from the id: group 20 with number 7 is called
        // "G7".
        group->userId = UserObjectId(number, QStringLiteral("G%1").arg(number));
        group->colour = 0xFF123456u;
        group->makeSpaceGroup(space);
        addNewObject(id, group);
    }

    // The joined rows as "s<id>" for spaces and "g<id>" for groups.
    static QStringList rowsOf(const QAbstractItemModel& view)
    {
        QStringList rows;
        for (int row = 0; row < view.rowCount(); ++row) {
            const QModelIndex index = view.index(row, 0);
            rows << QStringLiteral("%1%2")
                        .arg(index.data(SpaceAndGroupModel::IsGroupRole).toInt() ? 'g' : 's')
                        .arg(index.data(SpaceAndGroupModel::ObjectIdRole).toUInt());
        }
        return rows;
    }

    std::unique_ptr<ZelvoItemModels::Groups> groups;
    std::unique_ptr<SpaceAndGroupModel> joined;
    std::unique_ptr<QAbstractItemModelTester> joinedTester;
};

// A group answers the order role with its space's order, so g20 shares 1 with s5 and g21 shares 2
// with s6. The second role puts the space, 0, before its groups, 1; the third would sort several
// groups of one space by number.
TEST_F(SpaceAndGroupTest, GroupsSortDirectlyAfterTheirSpace)
{
    EXPECT_EQ(rowsOf(*joined), (QStringList{"s0", "s3", "s5", "s6", "g20", "g21"})) << "spaces, then space groups";
    SpaceChildSortModel sort;
    sort.setSourceModel(joined.get());
    sort.setFirstRole(SpaceAndGroupModel::OrderRole);
    sort.setSecondRole(SpaceAndGroupModel::IsGroupRole);
    sort.setThirdRole(SpaceAndGroupModel::NumberRole);
    sort.sort(0);
    EXPECT_EQ(rowsOf(sort), (QStringList{"s0", "s5", "g20", "s6", "g21", "s3"}));
}

TEST_F(SpaceAndGroupTest, BothKindsOfRowGiveTheSameRoles)
{
    using J = SpaceAndGroupModel;
    // The joined rows are s0, s3, s5, s6, g20, g21, so row 2 is the lobby and row 4 its group. The
    // two asserts guard this, since the table below rests on it.
    const QModelIndex lobby = joined->index(2, 0);
    const QModelIndex group = joined->index(4, 0);
    ASSERT_EQ(lobby.data(J::ObjectIdRole).toUInt(), 5u);
    ASSERT_EQ(group.data(J::ObjectIdRole).toUInt(), 20u);
    // Group 20 borrows its order 1 from the lobby and sits one level deeper, at 2 + 1 = 3, but has
    // its own number and colour. The array role tells the kinds apart where ids could be equal: 45
    // for spaces, 5 for groups.
    const struct
    {
        int role;
        QVariant space;
        QVariant group;
    } rows[] = {
        {J::ArrayRole, 45u, 5u},
        {J::OrderRole, 1u, 1u},
        {J::IsGroupRole, 0, 1},
        {J::NumberRole, 5u, 7u},
        {J::DepthRole, 2u, 3u},
        {J::ColourRole, QColor(Qt::red), QColor::fromRgba(0xFF123456u)},
        {J::HoveredRole, false, false},
        {Qt::DisplayRole, QStringLiteral("Lobby"), QStringLiteral("G7")},
        {Qt::EditRole, QStringLiteral("Lobby"), QStringLiteral("G7")},
    };
    for (const auto& row : rows) {
        // The role is added to the message, since the same line checks each row of the table.
        EXPECT_EQ(lobby.data(row.role), row.space) << row.role;
        EXPECT_EQ(group.data(row.role), row.group) << row.role;
    }
    EXPECT_EQ(lobby.data(J::OutlineRole).value<std::vector<QColor>>(), std::vector<QColor>{QColor(Qt::gray)});
    EXPECT_EQ(group.data(J::OutlineRole).value<std::vector<QColor>>(),
              (std::vector<QColor>{QColor(Qt::gray), QColor(Qt::red)}))
        << "its space's surroundings and its space";
    EXPECT_EQ(joined->index(0, 0).data(J::DepthRole).toUInt(), 1u);
    // A group in a space of depth 1 sits at depth 2.
    inContext([] { addSpaceGroup(23, 10, 0); });
    // The group model does not hear of the commit, so it is filled again. The indexes fetched
    // above must not be used after this.
    groups->populate();
    // The new group has the highest id and groups follow the spaces, so it is the last row.
    const QModelIndex top = joined->index(joined->rowCount() - 1, 0);
    ASSERT_EQ(top.data(J::ObjectIdRole).toUInt(), 23u);
    EXPECT_EQ(top.data(J::DepthRole).toUInt(), 2u);
    EXPECT_EQ(top.data(J::IsGroupRole).toInt(), 1);
    // Hovering changes data and no rows, so the index taken before it stays good.
    hover.setGroup(23);
    EXPECT_TRUE(top.data(J::HoveredRole).toBool());
    EXPECT_FALSE(joined->index(0, 0).data(Qt::DecorationRole).isNull());
}

// The selection model's protected hooks, for the tests.
class OpenSpaceAndGroupSelection : public SpaceAndGroupSelectionModel
{
public:
    using SpaceAndGroupSelectionModel::SpaceAndGroupSelectionModel;
    using SpaceAndGroupSelectionModel::indexForObject;
};

// The lookup starts from an array and an object id and has to map the joined model's row outwards
// through the sort and the identity proxy. The result must belong to the outermost model, since
// that is the one the view works with.
TEST_F(SpaceAndGroupTest, ObjectsAreFoundThroughTheViewsProxies)
{
    SpaceChildSortModel sort;
    sort.setSourceModel(joined.get());
    sort.setFirstRole(SpaceAndGroupModel::OrderRole);
    sort.setSecondRole(SpaceAndGroupModel::IsGroupRole);
    sort.sort(0);
    QIdentityProxyModel view;
    view.setSourceModel(&sort);
    ZelvoContextManager contexts(nullptr);
    ZelvoSelectionManager selection(&contexts);
    OpenSpaceAndGroupSelection bridge(&selection, &view);

    const QModelIndex lobby = bridge.indexForObject(45, 5);
    ASSERT_TRUE(lobby.isValid());
    EXPECT_EQ(lobby.model(), &view);
    // The sorted rows are s0, s5, g20, s6, g21, s3, so the lobby moves from joined row 2 to row 1
    // and group 21 from row 5 to row 4.
    EXPECT_EQ(lobby.row(), 1);
    const QModelIndex group = bridge.indexForObject(5, 21);
    ASSERT_TRUE(group.isValid());
    EXPECT_EQ(group.row(), 4);
    EXPECT_FALSE(bridge.indexForObject(50, 5).isValid()) << "not a space or group";
    EXPECT_FALSE(bridge.indexForObject(5, 22).isValid()) << "a plain group has no row";
    EXPECT_FALSE(bridge.indexForObject(45, 29).isValid()) << "no such space";
    QStandardItemModel other;
    OpenSpaceAndGroupSelection elsewhere(&selection, &other);
    // No proxy chain leads from this model to a joined one, so the lookup gives an invalid index
    // instead of failing.
    EXPECT_FALSE(elsewhere.indexForObject(45, 5).isValid());
}

// The view and the selection manager must agree after each step, whichever side the change starts
// from, and never hold spaces and groups together.
TEST_F(SpaceAndGroupTest, OnlyOneKindIsSelectedAtATime)
{
    ZelvoContextManager contexts(nullptr);
    ZelvoSelectionManager selection(&contexts);
    SpaceAndGroupSelectionModel bridge(&selection, joined.get());
    // The test makes this connection itself. Without it the manager's changes would not reach the
    // view, and the last step would find nothing selected.
    QObject::connect(&selection, &ZelvoSelectionManager::selectionChanged, &bridge,
                     [&bridge](const IdChangeSet& deselected, const IdChangeSet& selected) {
                         bridge.onSelectionChanged(deselected, selected);
                     });
    const QModelIndex lobby = joined->index(2, 0);
    const QModelIndex room = joined->index(1, 0);
    const QModelIndex group = joined->index(4, 0);

    // The range runs from row 1 to row 2, which are the spaces 3 and 5.
    bridge.select(QItemSelection(room, lobby), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(selection.isSelected(45, 3));
    EXPECT_TRUE(selection.isSelected(45, 5));
    EXPECT_EQ(bridge.selectedIndexes().size(), 2);

    // A group while spaces are selected: the view and the manager keep only the group.
    bridge.select(QItemSelection(group, group), QItemSelectionModel::Select);
    // INVALID_OBJECT in place of an id asks about the whole array, so false means that no space at
    // all is left selected.
    EXPECT_FALSE(selection.isSelected(45, Archive::INVALID_OBJECT));
    EXPECT_TRUE(selection.isSelected(5, 20));
    // The flag was Select, which normally adds to what is there; a size of 1 shows that the two
    // spaces were dropped from the view as well.
    ASSERT_EQ(bridge.selectedIndexes().size(), 1);
    EXPECT_EQ(bridge.selectedIndexes()[0], group);

    // A space and a group collected in that order: the group wins.
    QItemSelection both(lobby, lobby);
    // Row 5 is group 21, a different group from the one selected so far, so the result cannot be a
    // leftover.
    both.select(joined->index(5, 0), joined->index(5, 0));
    bridge.select(both, QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(selection.isSelected(45, Archive::INVALID_OBJECT));
    EXPECT_TRUE(selection.isSelected(5, 21));
    // ClearAndSelect also replaces within a kind: group 20 gives way to group 21.
    EXPECT_FALSE(selection.isSelected(5, 20));

    // Clearing the view clears both kinds in the manager.
    bridge.clear();
    EXPECT_FALSE(selection.isSelected(45, Archive::INVALID_OBJECT));
    EXPECT_FALSE(selection.isSelected(5, Archive::INVALID_OBJECT));

    // The manager's selection reaches the view.
    selection.selectSpace(6, SelectionManager::Select);
    // The view was empty after the clear, so the one index must come from the manager; space 6 is
    // in row 3.
    ASSERT_EQ(bridge.selectedIndexes().size(), 1);
    EXPECT_EQ(bridge.selectedIndexes()[0], joined->index(3, 0));
}

} // namespace space_models_test
