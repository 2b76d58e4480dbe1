/*
 * Checks the list models for fixtures, stations and media clips: what the roles of a row return,
 * which model signals a change causes, and how a rename through setData becomes an undo command. A
 * list gets its rows from populate, and the fixture and station lists learn of later commits when
 * an array transponder hands them the change, so a test decides whether a commit reaches the list.
 * The base class owns the scratch project and the undo manager, hovered object and space facts. It
 * passes the last three on in a services struct, which has to be filled before a list is built
 * from it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data_source.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/zelvo_item_models.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/media_clip.h"
#include "ru_dev/media_meta_data_provider.h"
#include "scratch_project_database.h"
#include "space_facts_test_support.h"
#include "stations/station.h"

namespace object_list_models_test {

using space_facts_test::TableSpaceMetaData;

// A project whose usage index is kept, an undo manager, the hovered object and the space
// facts every list reads.
class ObjectListTest : public ::testing::Test
{
    // The first member, so the project is opened before the undo manager and the other helpers are
    // built and goes away after them.
    ScratchProjectDatabase m_scratch;

protected:
    // Derived classes call this first: they create objects and build their list from services,
    // which needs both the usage records and the pointers set here.
    void SetUp() override
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        services.undoManager = &undo;
        services.itemUnderMouse = &hover;
        services.spaceMetaData = &spaces;
    }

    // Commits without telling a list. Unless a transponder is alive at that moment, a populated
    // list keeps showing its old rows.
    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
    }

    // The usage index from the stored project, as activation builds it.
    static void rebuildIndex()
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
    }

    // An explicit id puts the fixture into a slot freed earlier, as the test of appended rows does
    // with 1 and 0. With the default, the ten fixtures of FixtureListTest get the ids 0 to 9.
    static Archive::ObjectId addFixture(int32_t number, const QString& name,
                                        Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto* fixture = new Fixture();
        fixture->userId = UserObjectId(number, name);
        auto handle = Archive::ObjectPtr<Fixture>::fromNewObject(fixture);
        Archive::add(Fixture::ARRAY_ID, id, handle);
        return id;
    }

    // Commits the edit with the fixture array's changes handed to the list.
    template <class Edit>
    void commitFixtures(ZelvoItemModels::Fixtures& list, Edit&& edit)
    {
        // Has to exist before the commit below and ends with this function, so the list hears of
        // exactly this edit. The lambda holds the list by reference, which is valid for that time.
        Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, [&list](const Archive::ArrayChangeSignal& signal) {
            list.onFixtureArrayChanged(Archive::ArrayChange<Fixture>(signal));
        });
        inContext(edit);
    }

    // Reads the ids through the model's public role in row order, so a comparison checks both
    // which rows are left and where they stand.
    static std::vector<Archive::ObjectId> idsOf(const QAbstractItemModel& model)
    {
        std::vector<Archive::ObjectId> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.push_back(model.index(row, 0).data(ObjectIdRole).toUInt());
        return ids;
    }

    UndoManager undo;
    ItemUnderMouse hover;
    TableSpaceMetaData spaces;
    // Holds plain pointers to the members above, so a list built from it must not outlive the test
    // object.
    ObjectListServices services;
};

// Ten fixtures numbered 1 to 10 ("F1" to "F10"), ids 0 to 9, listed.
class FixtureListTest : public ObjectListTest
{
protected:
    // The fixtures are stored before the list exists, so populate has to find them by itself. The
    // tester is attached before populate, so the signals of the first filling are checked too; in
    // Fatal mode the first broken model rule ends the test program.
    void SetUp() override
    {
        ObjectListTest::SetUp();
        inContext([] {
            for (int i = 0; i < 10; ++i)
                addFixture(i + 1, QStringLiteral("F%1").arg(i + 1));
        });
        list = std::make_unique<ZelvoItemModels::Fixtures>(services);
        tester = std::make_unique<QAbstractItemModelTester>(list.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->populate();
    }
    // The tester watches the list, so it goes first. Both are gone before the services of the base
    // class are destroyed.
    void TearDown() override
    {
        tester.reset();
        list.reset();
    }

    QString textAt(int row) const { return list->index(row, 0).data().toString(); }

    // Tests send changes to it through commitFixtures or a transponder of their own.
    std::unique_ptr<ZelvoItemModels::Fixtures> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FixtureListTest, RowsShowNumberedNamesIdsAndTheCommonSurface)
{
    ASSERT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->rowCount(list->index(0, 0)), 0) << "a list: rows have no children";
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(textAt(0), QStringLiteral("1: F1"));
    EXPECT_EQ(textAt(9), QStringLiteral("10: F10"));
    // Ids count from 0 and user numbers from 1, so row 2 has id 2, number 3 and the text "3: F3".
    // The edit role leaves out the number, because only the name can be changed.
    const QModelIndex third = list->index(2, 0);
    EXPECT_EQ(third.data(ObjectIdRole).metaType(), QMetaType::fromType<uint>());
    EXPECT_EQ(third.data(ObjectIdRole).toUInt(), 2u);
    EXPECT_EQ(third.data(Qt::EditRole).toString(), QStringLiteral("F3"));
    EXPECT_EQ(third.data(ZelvoItemModels::Fixtures::NumberRole).toUInt(), 3u);
    EXPECT_FALSE(third.data(Qt::ToolTipRole).isValid());
    // The model has one column, so an index for column 1 must answer with an invalid value for
    // each role asked, the id included.
    EXPECT_FALSE(list->index(2, 1).data().isValid()) << "column 1 of a valid row";
    EXPECT_FALSE(list->data(list->index(2, 1), ObjectIdRole).isValid());

    // ItemIsEditable is missing although setData accepts a new name, so a view does not open an
    // editor on these rows by itself. Fixtures can be dragged, which the station list does not
    // offer.
    EXPECT_EQ(list->flags(third),
              Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled);
    EXPECT_EQ(list->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(list->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(list->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(list->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(list->roleNames().value(ObjectIdRole), QByteArrayLiteral("objectId"));
    EXPECT_EQ(list->roleNames().value(Qt::DisplayRole), QByteArrayLiteral("display"));
    // Row and id agree only while nothing has been removed. An id that is not listed gives -1.
    EXPECT_EQ(list->rowOfObject(7), 7);
    EXPECT_EQ(list->rowOfObject(70), -1);
}

// The rename is announced for its row alone, then the two adjacent deletions as one block.
TEST_F(FixtureListTest, ARenameAndTwoAdjacentDeletionsAreOneRowChangeThenOneRemoval)
{
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    // All three edits go into one commit, so the list has to sort a single change notice into an
    // update and a removal.
    commitFixtures(*list, [] {
        Archive::edit<Fixture>(1)->userId.setName(QStringLiteral("Renamed"));
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, 4));
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, 5));
    });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    // In Qt an empty role list means that a view has to reread all roles of the row.
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty()) << "every role may have changed";
    ASSERT_EQ(removed.count(), 1);
    // rowsRemoved carries the parent, the first row and the last row, so these two are the ends of
    // the block. Ids 4 and 5 stand at the rows of the same number here.
    EXPECT_EQ(removed[0][1].toInt(), 4);
    EXPECT_EQ(removed[0][2].toInt(), 5);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(textAt(1), QStringLiteral("2: Renamed"));
    EXPECT_EQ(idsOf(*list), (std::vector<Archive::ObjectId>{0, 1, 2, 3, 6, 7, 8, 9}));
}

TEST_F(FixtureListTest, DeletedRowsGoRunByRunWithLoweredRowNumbers)
{
    QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
    commitFixtures(*list, [] {
        // Ids 2 and 3 are neighbours and leave as rows 2 to 3. Id 7 then stands two rows higher,
        // so its own removal is announced for row 7 - 2 = 5. Announcing 7 would make a view drop
        // the row of id 9.
        for (const Archive::ObjectId id : {2u, 3u, 7u})
            Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, id));
    });
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(std::make_pair(removed[0][1].toInt(), removed[0][2].toInt()), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(removed[1][1].toInt(), removed[1][2].toInt()), std::make_pair(5, 5));
    EXPECT_EQ(idsOf(*list), (std::vector<Archive::ObjectId>{0, 1, 4, 5, 6, 8, 9}));
}

// Rows keep the order in which objects came, whatever their ids.
TEST_F(FixtureListTest, FixturesCreatedTogetherAreAppendedInTheOrderOfTheAdditions)
{
    // Frees the ids 0 and 1 for reuse and leaves eight rows, 0 to 7, so appended rows start at 8.
    commitFixtures(*list, [] {
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, 0));
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, 1));
    });
    QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
    commitFixtures(*list, [] {
        // Both slots are filled in one commit, id 1 before id 0. The list is expected to show id 0
        // in row 8 and id 1 in row 9, so the order of these two calls does not decide their rows;
        // what matters is that both follow the older objects.
        addFixture(11, QStringLiteral("New B"), 1);
        addFixture(12, QStringLiteral("New A"), 0);
    });
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 8);
    EXPECT_EQ(inserted[0][2].toInt(), 9);
    EXPECT_EQ(idsOf(*list), (std::vector<Archive::ObjectId>{2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    EXPECT_EQ(textAt(8), QStringLiteral("12: New A"));

    QSignalSpy anyInsert(list.get(), &QAbstractItemModel::rowsInserted);
    // The transponder is connected here as well, but an empty edit must not lead to an insertion
    // with no rows.
    commitFixtures(*list, [] {});
    EXPECT_EQ(anyInsert.count(), 0) << "a commit without additions inserts nothing";
}

TEST_F(FixtureListTest, ARenamePushesOneCommandAndTheTextFollowsTheCommit)
{
    const QModelIndex row = list->index(3, 0);
    // Four refusals: the same name, a role other than the edit role, column 1 and an invalid
    // index. None of them may push a command, or undo would gain steps that change nothing.
    EXPECT_FALSE(list->setData(row, QStringLiteral("F4"))) << "unchanged";
    EXPECT_FALSE(list->setData(row, QStringLiteral("Other"), Qt::DisplayRole));
    EXPECT_FALSE(list->setData(list->index(3, 1), QStringLiteral("Other")));
    EXPECT_FALSE(list->setData(QModelIndex(), QStringLiteral("Other")));
    EXPECT_EQ(undo.baseStack()->count(), 0);

    // Without the commit's change the list keeps its text.
    EXPECT_TRUE(list->setData(row, QStringLiteral("Front\nwash")));
    ASSERT_EQ(undo.baseStack()->count(), 1);
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Set Fixture Name"));
    EXPECT_EQ(Archive::get<Fixture>(3)->userId.name(), QStringLiteral("Front wash")) << "line breaks become spaces";
    // The stored name has changed, but no transponder is connected yet, so the row still shows the
    // text it took in populate.
    EXPECT_EQ(textAt(3), QStringLiteral("4: F4"));

    // With it, the text changes and undo brings the old name back through the list.
    Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        list->onFixtureArrayChanged(Archive::ArrayChange<Fixture>(signal));
    });
    // Row 3 is still the same object, since nothing was inserted or removed, so the index from the
    // start of the test can be used again.
    EXPECT_TRUE(list->setData(row, QStringLiteral("Spot")));
    EXPECT_EQ(textAt(3), QStringLiteral("4: Spot"));
    // Undoes only the rename to "Spot". The commit made by undo reaches the list through the same
    // transponder, and the row returns to the first rename, not to "F4".
    undo.baseStack()->undo();
    EXPECT_EQ(textAt(3), QStringLiteral("4: Front wash"));
}

TEST_F(FixtureListTest, SpaceRolesComeFromTheMetadataOfTheFixturesSpace)
{
    inContext([] {
        addNewObject(4, new Space());
        auto* instance = new FixtureInstance();
        // A fixture has its place through an instance: this one puts fixture 6 into space 4. No
        // other fixture is placed, so row 0 can serve as the case without a space.
        instance->fixtureId = 6;
        instance->location = SpaceLocation(4, QPointF(0, 0));
        addNewObject(0, instance);
    });
    // Has to run after the commit, as the index is built from what is stored. The list is not
    // populated again, so the roles below are answered from current facts and not from values kept
    // since populate.
    rebuildIndex();
    // The values are the colour, the depth, the order and the outline colours, matched one by one
    // by the four roles below.
    spaces.facts[4] = {QColor(Qt::red), 2, 5, {QColor(Qt::green), QColor(Qt::blue)}};

    const QModelIndex placed = list->index(6, 0);
    EXPECT_EQ(placed.data(ZelvoObjectListModel::SpaceDepthRole).toUInt(), 2u);
    EXPECT_EQ(placed.data(ZelvoObjectListModel::SpaceColourRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(placed.data(ZelvoObjectListModel::SpaceOrderRole).toUInt(), 5u);
    EXPECT_EQ(placed.data(ZelvoObjectListModel::SpaceOutlineRole).value<std::vector<QColor>>(),
              (std::vector<QColor>{QColor(Qt::green), QColor(Qt::blue)}));

    const QModelIndex nowhere = list->index(0, 0);
    // Without a space the depth is still a uint, not an invalid value, so a delegate or a sort can
    // read it without a special case.
    EXPECT_EQ(nowhere.data(ZelvoObjectListModel::SpaceDepthRole).metaType(), QMetaType::fromType<uint>());
    EXPECT_EQ(nowhere.data(ZelvoObjectListModel::SpaceDepthRole).toUInt(), 0u);
    EXPECT_TRUE(nowhere.data(ZelvoObjectListModel::SpaceOutlineRole).value<std::vector<QColor>>().empty());
    EXPECT_EQ(nowhere.data(ZelvoObjectListModel::SpaceColourRole).value<QColor>(), spaces.defaultColour());
    EXPECT_EQ(nowhere.data(ZelvoObjectListModel::SpaceOrderRole).toUInt(), 30u);

    // Without any metadata a list still answers for no space.
    ObjectListServices bare;
    // A list built from services that were never filled must answer all the same: the order is 30
    // as for a fixture without a space, nothing is hovered and a rename is refused.
    ZelvoItemModels::Fixtures plain(bare);
    plain.populate();
    EXPECT_EQ(plain.index(6, 0).data(ZelvoObjectListModel::SpaceOrderRole).toUInt(), 30u);
    EXPECT_FALSE(plain.index(6, 0).data(ZelvoItemModels::Fixtures::HoveredRole).toBool());
    EXPECT_FALSE(plain.setData(plain.index(6, 0), QStringLiteral("x"))) << "no undo manager, no rename";
}

// Derived facts are refreshed by one change over the whole column with the one role.
TEST_F(FixtureListTest, ColoursOrderAndHoverRefreshTheirColumn)
{
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    const struct
    {
        // Run after the spy is cleared, so the one change counted belongs to this cause.
        std::function<void()> cause;
        int role;
        const char* what;
    } rows[] = {
        {[this] { emit spaces.coloursChanged(); }, ZelvoObjectListModel::SpaceColourRole, "colours"},
        {[this] { emit spaces.orderChanged(); }, ZelvoObjectListModel::SpaceOrderRole, "order"},
        {[this] { hover.setFixture(4); }, ZelvoItemModels::Fixtures::HoveredRole, "hover"},
    };
    for (const auto& row : rows) {
        changed.clear();
        row.cause();
        ASSERT_EQ(changed.count(), 1) << row.what;
        // The range runs from row 0 to row 9 even for the hover, where one row is affected, so the
        // model need not remember which row was hovered before. Naming the single role keeps views
        // from rereading the rest.
        EXPECT_EQ(changed[0][0].toModelIndex(), list->index(0, 0)) << row.what;
        EXPECT_EQ(changed[0][1].toModelIndex(), list->index(9, 0)) << row.what;
        EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{row.role}) << row.what;
    }
    // The last cause set fixture 4 as hovered and nothing has reset it, so the role is true for
    // that row and false for its neighbour.
    EXPECT_TRUE(list->index(4, 0).data(ZelvoItemModels::Fixtures::HoveredRole).toBool());
    EXPECT_FALSE(list->index(5, 0).data(ZelvoItemModels::Fixtures::HoveredRole).toBool());

    // A replaced metadata source is followed; the old one is no longer heard.
    TableSpaceMetaData other;
    list->setSpaceMetaData(&other);
    // Cleared after the switch, so a change announced by the switch itself is not counted against
    // the old source.
    changed.clear();
    emit spaces.coloursChanged();
    EXPECT_EQ(changed.count(), 0);
    emit other.orderChanged();
    EXPECT_EQ(changed.count(), 1);
    // The other source is a local and ends with this test, while the list lives until TearDown.
    // Pointing it back keeps it from holding a source that no longer exists.
    list->setSpaceMetaData(&spaces);
}

TEST_F(FixtureListTest, RebuildEmptiesTheListUntilTheNextPopulate)
{
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    // Emptying is one reset and does not read the project again. Until populate runs, looking up
    // an object that is still stored gives an invalid index.
    list->rebuild();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(ArchiveObjectModel::indexForObject(list.get(), 3).isValid());
    list->populate();
    EXPECT_EQ(list->rowCount(), 10);

    // Proxies in front of the list find a row through it.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(list.get());
    // Descending order moves the rows, so the row in the proxy differs from the row in the list.
    // Finding id 1 as "2: F2" shows that the search works on the ids the proxy passes through.
    proxy.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(ArchiveObjectModel::indexForObject(&proxy, 1).data().toString(), QStringLiteral("2: F2"));
}

// --- Touch devices ----------------------------------------------------------------------------

class StationListTest : public ObjectListTest
{
protected:
    // One station has a name and lies in space 2, the other has neither, so each test can compare
    // the normal row with the fallbacks. The facts for space 2 are set before the list is built.
    void SetUp() override
    {
        ObjectListTest::SetUp();
        inContext([] {
            auto* named = new Station();
            named->userObjectId = UserObjectId(3, QStringLiteral("Lobby"));
            named->location = SpaceLocation(2, QPointF());
            addNewObject(0, named);
            auto* unnamed = new Station();
            unnamed->userObjectId = UserObjectId(4, QString());
            addNewObject(1, unnamed);
        });
        spaces.facts[2] = {QColor(Qt::yellow), 1, 3, {QColor(Qt::black)}};
        stations = std::make_unique<ZelvoItemModels::Stations>(services);
        tester = std::make_unique<QAbstractItemModelTester>(stations.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        stations->populate();
    }
    // Same order as for the fixtures: the tester before the list it watches.
    void TearDown() override
    {
        tester.reset();
        stations.reset();
    }

    std::unique_ptr<ZelvoItemModels::Stations> stations;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(StationListTest, TouchDevicesShowTheirNameSpaceNumberAndHover)
{
    ASSERT_EQ(stations->rowCount(), 2);
    const QModelIndex lobby = stations->index(0, 0);
    EXPECT_EQ(lobby.data().toString(), QStringLiteral("Lobby"));
    // A station without a name falls back to the text from Station::displayName, so a row is never
    // blank. The number is not put before the name "Lobby", unlike in the fixture list.
    EXPECT_EQ(stations->index(1, 0).data().toString(), Station::displayName(1, false)) << "the model text with its number";
    EXPECT_FALSE(stations->index(1, 0).data().toString().isEmpty());
    EXPECT_EQ(lobby.data(Qt::EditRole).toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(lobby.data(ZelvoItemModels::Stations::NumberRole).toUInt(), 3u);
    EXPECT_EQ(lobby.data(ZelvoObjectListModel::SpaceColourRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(lobby.data(ZelvoObjectListModel::SpaceDepthRole).toUInt(), 1u);
    EXPECT_EQ(stations->index(1, 0).data(ZelvoObjectListModel::SpaceOrderRole).toUInt(), 30u) << "no space";
    EXPECT_EQ(stations->flags(lobby), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);

    QSignalSpy changed(stations.get(), &QAbstractItemModel::dataChanged);
    // As with fixtures, moving the hover is one change with the hovered role alone. Id 1 is the
    // second row, and the first must stay unhovered.
    hover.setStation(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ZelvoItemModels::Stations::HoveredRole});
    EXPECT_FALSE(lobby.data(ZelvoItemModels::Stations::HoveredRole).toBool());
    EXPECT_TRUE(stations->index(1, 0).data(ZelvoItemModels::Stations::HoveredRole).toBool());
}

TEST_F(StationListTest, ARenameIsTheDeviceNameCommandAndReachesTheListWithItsCommit)
{
    // Connected for the whole test, so both the commit made by setData and the deletion further
    // down reach the list.
    Archive::ArrayTransponder transponder(Station::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        stations->onStationArrayChanged(Archive::ArrayChange<Station>(signal));
    });
    EXPECT_FALSE(stations->setData(stations->index(0, 0), QStringLiteral("Lobby")));
    EXPECT_TRUE(stations->setData(stations->index(0, 0), QStringLiteral("Entrance")));
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Set Device Name"));
    EXPECT_EQ(stations->index(0, 0).data().toString(), QStringLiteral("Entrance"));

    QSignalSpy removed(stations.get(), &QAbstractItemModel::rowsRemoved);
    // A plain commit is enough here, because the transponder above is still alive. One station is
    // left afterwards.
    inContext([] { Archive::remove(Station::ARRAY_ID, Archive::get(Station::ARRAY_ID, 0)); });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(stations->rowCount(), 1);
}

// --- Media clips --------------------------------------------------------------------------------

class MediaClipListTest : public ObjectListTest
{
protected:
    // The resource folder has to exist before clips are written into it. The provider goes into
    // the services here, because lists are built from them in the tests themselves. A failed
    // ASSERT leaves SetUp, and GoogleTest then skips the test body.
    void SetUp() override
    {
        ObjectListTest::SetUp();
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(resourceFolder()));
        provider.setProjectFolder(m_work.path());
        services.mediaMetaData = &provider;
    }
    void TearDown() override { provider.reset(); }

    QString resourceFolder() const { return m_work.path() + QStringLiteral("/resources"); }

    // A clip whose resource is a file that no reader can read.
    void addUnreadableClip(Archive::ObjectId id, const QString& name)
    {
        // The file is named after the clip's resource id, which links the two: the clip stores the
        // id, and the folder scan finds the file.
        const QUuid resource = QUuid::createUuid();
        QFile file(resourceFolder() + QLatin1Char('/') + resource.toString() + QStringLiteral(".mp4"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        auto* resources = new command_test::TestResources();
        // The scan comes after the file is closed, so the entry is made from the complete file.
        // Each entry found is then marked as used by media clips.
        resources->scanFolder(resourceFolder());
        for (const ResourceEntry& entry : resources->entries())
            resources->setResourceUse(entry.uuid, ResourceUsage::MediaClips, true);
        // The resource table and the clip are stored in one commit, so there is no state in which
        // the clip names a resource that the project does not have. The handle takes over the new
        // table, so it is not deleted here.
        inContext([&] {
            auto handle = Archive::ObjectPtr<command_test::TestResources>::fromNewObject(resources);
            Archive::ObjectId tableId = 27;
            Archive::add(37, tableId, handle);
            auto* clip = new MediaClip();
            clip->id = UserObjectId(1, name);
            clip->mediaResource = resource;
            addNewObject(id, clip);
        });
    }

    // Declared before the provider and therefore destroyed after it, so the folder is still there
    // while the provider exists.
    QTemporaryDir m_work;
    MediaMetaDataProvider provider;
};

TEST_F(MediaClipListTest, ClipsAreRenamedAsMediaAndEditable)
{
    inContext([] {
        auto* clip = new MediaClip();
        clip->id = UserObjectId(1, QStringLiteral("Intro"));
        addNewObject(0, clip);
        auto* unnamed = new MediaClip();
        unnamed->id = UserObjectId(2, QString());
        addNewObject(1, unnamed);
    });
    ZelvoItemModels::MediaClips list(services);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.populate();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0, 0).data().toString(), QStringLiteral("Intro"));
    EXPECT_EQ(list.index(1, 0).data().toString(), QStringLiteral("Media 2"));
    EXPECT_EQ(list.index(1, 0).data(Qt::EditRole).toString(), QString());
    // Unlike fixtures and stations, clips can be edited in place by a view.
    EXPECT_TRUE(list.flags(list.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // A clip without a file has no thumbnail, and asking did not wait.
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(provider.lastWaitPolls(), 0);

    EXPECT_TRUE(list.setData(list.index(0, 0), QStringLiteral("Outro")));
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Set Media Name"));
    // Read from the project and not from the list, since this test connects nothing that would
    // hand the change to the list.
    EXPECT_EQ(Archive::get<MediaClip>(0)->id.name(), QStringLiteral("Outro"));
}

// The thumbnail is never waited for: while the clip is computed the row shows a
// placeholder, and when the provider is done the row changes (here: the file is unreadable,
// so the placeholder goes and no thumbnail comes).
TEST_F(MediaClipListTest, AThumbnailIsNeverWaitedForAndItsRowChangesWhenItArrives)
{
    addUnreadableClip(3, QStringLiteral("Broken"));
    ZelvoItemModels::MediaClips list(services);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.populate();
    // The provider announces from its pool thread; a spy connects directly and would count
    // there while this thread reads it, so the announcements are counted here, queued.
    int announced = 0;
    QObject receiver;
    // The receiver lives in this thread and the connection is queued, so the counter is only
    // touched here, while events are processed, and needs no lock.
    QObject::connect(
        &provider, &MediaMetaDataProvider::metaDataChanged, &receiver, [&announced] { ++announced; },
        Qt::QueuedConnection);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    // Asking for the thumbnail is what starts the computation. The spy on the list exists already,
    // so a quick result cannot be missed.
    const QVariant first = list.index(0, 0).data(Qt::DecorationRole);
    EXPECT_EQ(provider.lastWaitPolls(), 0) << "the GUI thread did not poll";
    // The computation may end at any moment after it started; while it runs, the answer was
    // the placeholder.
    if (provider.isPending(3)) {
        // If the clip is pending now, it was pending when the icon was read, so that answer must
        // have been the placeholder. If it has finished already, nothing can be said about the
        // first answer. QIcon has no comparison, so the cache keys are compared.
        ASSERT_TRUE(first.isValid());
        EXPECT_EQ(first.value<QIcon>().cacheKey(), list.placeholderIcon().cacheKey());
    }
    ASSERT_TRUE(QTest::qWaitFor([&announced] { return announced > 0; }, 10000));
    // The list may have handled the announcement before or after the counter did. Waiting is right
    // only if the change has not come yet, because wait() looks for a new signal and would time
    // out after one already recorded.
    if (changed.isEmpty()) {
        ASSERT_TRUE(changed.wait(10000));
    }
    // Exactly one change for this row with the decoration role alone, so a finished clip does not
    // make views reread the whole list.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), list.index(0, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DecorationRole});
    EXPECT_FALSE(provider.isPending(3));
    EXPECT_FALSE(list.index(0, 0).data(Qt::DecorationRole).isValid()) << "broken: no placeholder any more";

    // An announcement for a clip the list does not hold changes nothing.
    changed.clear();
    // The list holds only clip 3. Events are processed before counting, so a queued delivery would
    // have arrived by then.
    emit provider.metaDataChanged(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}

} // namespace object_list_models_test
