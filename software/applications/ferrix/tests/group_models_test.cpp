/*
 * Tests two item models over groups: the membership list, whose check boxes tell how far the
 * selected fixtures belong to the groups on offer, and the groups list with its space data, rename
 * and filter. Selection changes reach the membership list through a signal. Archive changes reach
 * it in two steps: array transponders report what was edited, and the rows follow only when
 * onArchiveEdited() is called. commitWithUsage() makes that call itself, while tests that go
 * through setData() or the undo stack must make it by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_group_cache.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/group_membership_model.h"
#include "models/zelvo_group_models.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "space_facts_test_support.h"

namespace group_models_test {

using Keys = std::vector<FixOrGroupKey>;

FixOrGroupKey fixtureKey(uint16_t id)
{
    return FixOrGroupKey::fixture(id);
}

// The project space 0 with the rooms 3 and 4 inside it; fixtures 1 and 2 in room 3,
// fixture 5 in room 4 and fixture 6 in no space (each fixture's instance has its id).
// Space groups: 10 (room 3, fixtures 1 and 2), 11 (room 3, fixture 1), 12 (room 3,
// empty), 13 (room 4, fixture 5), 14 (no space, fixtures 1 and 2), 17 (no space,
// fixture 5); the plain group 15 holds fixture 1.
class GroupModelsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The membership model does not exist yet, so this commit stores the objects and skips the
        // after-commit step.
        commitWithUsage([] {
            addSpace(0, -1);
            addSpace(3, 0);
            addSpace(4, 0);
            // Pairs of fixture id and space id, with -1 for no space.
            for (const auto& [fixture, space] : std::vector<std::pair<uint32_t, int32_t>>{{1, 3}, {2, 3}, {5, 4}, {6, -1}}) {
                auto* object = new Fixture();
                object->userId = UserObjectId(int32_t(fixture), QStringLiteral("F%1").arg(fixture));
                addNewObject(fixture, object);
                auto* instance = new FixtureInstance();
                instance->fixtureId = fixture;
                instance->location = SpaceLocation(space, QPointF(10, 10));
                addNewObject(fixture, instance);
            }
            // Object id and user number are equal throughout, so one number identifies a group in
            // rows, keys and fallback names alike.
            addGroupObject(10, 10, QStringLiteral("Stage"), 3, {fixtureKey(1), fixtureKey(2)});
            addGroupObject(11, 11, QStringLiteral("Left"), 3, {fixtureKey(1)});
            addGroupObject(12, 12, QString(), 3, {});
            addGroupObject(13, 13, QStringLiteral("Other room"), 4, {fixtureKey(5)});
            addGroupObject(14, 14, QStringLiteral("Everywhere"), -1, {fixtureKey(1), fixtureKey(2)});
            addGroupObject(15, 15, QStringLiteral("Plain"), -2, {fixtureKey(1)});
            addGroupObject(17, 17, QStringLiteral("Far"), -1, {fixtureKey(5)});
        });
        {
            // The usage index is built only now, from objects that are already committed, and in a
            // context of its own that is committed before anything reads from it.
            Archive::EditContext context;
            UsageTracker::activateProject();
            context.commit();
        }
        // The transponders below are attached later and do not report the groups added above, so
        // the cache has to be filled once by hand.
        cache.rebuild();
        membership = std::make_unique<GroupMembershipModel>(undo, cache, selection);
        // In fatal mode a breach of the item model rules, such as a wrong row count during a
        // reset, aborts the run at the place where it happens.
        tester = std::make_unique<QAbstractItemModelTester>(membership.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The model is the context object of the connection, so Qt drops the connection when
        // TearDown destroys the model while `selection` lives on.
        QObject::connect(&selection, &ZelvoSelectionManager::selectionChanged, membership.get(),
                         [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                             membership->onSelectionChanged(deselected, selected);
                         });
        // The engine's order: the membership list, then the cache, then the lists.
        groupChanges = std::make_unique<Archive::ArrayTransponder>(
            Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
                // The list hears of the change while the cache still holds the old state, so it
                // cannot refresh its rows at this moment. That waits for onArchiveEdited(), by
                // which time the cache has been told too.
                const Archive::ArrayChange<Group> change(signal);
                membership->onGroupsChanged(change);
                cache.onGroupsChanged(change);
            });
        instanceChanges = std::make_unique<Archive::ArrayTransponder>(
            FixtureInstance::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
                membership->onFixtureInstancesChanged(Archive::ArrayChange<FixtureInstance>(signal));
            });
    }
    // Takes things down against the order of set-up: the transponders first, as their callbacks
    // use the model, then the tester that watches the model, then the model itself.
    void TearDown() override
    {
        instanceChanges.reset();
        groupChanges.reset();
        tester.reset();
        membership.reset();
    }

    // Adds the space without committing, so it must be called inside an edit context. A parent of
    // -1 makes it the outermost space.
    static void addSpace(Archive::ObjectId id, int32_t parent)
    {
        auto* space = new Space();
        space->userId = UserObjectId(int32_t(id), QString());
        space->location = SpaceLocation(parent, QPointF());
        // A square of 1000 by 1000 that contains the points the tests give to instances, such as
        // (10, 10) and (50, 60).
        space->outline = {QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 1000), QPointF(0, 1000)};
        addNewObject(id, space);
    }

    // A space group of the space (-1: none), or a plain group for -2.
    static void addGroupObject(Archive::ObjectId id, int32_t number, const QString& name, int32_t space,
                               const Keys& keys)
    {
        auto* group = new Group();
        group->userId = UserObjectId(number, name);
        // Repeats the id in the three colour channels, so group 10 gets 0xFF0A0A0A, the value that
        // the colour checks expect. This works for ids up to 255; a larger one would spill into
        // the next channel.
        group->colour = 0xFF000000u | (id * 0x010101u);
        // -1 still makes a space group, one that belongs to no space. Only -2 leaves the group
        // plain.
        if (space != -2)
            group->makeSpaceGroup(space);
        group->keys = keys;
        addNewObject(id, group);
    }

    // Commits with the usage index kept, as the commands do, then runs the after-commit step.
    // With `rebuildIndex` the usage index is built afresh before the after-commit step,
    // for edits that only the editing operations would keep in it (instance spaces).
    template <class Edit>
    void commitWithUsage(Edit&& edit, bool rebuildIndex = false)
    {
        // The edit runs inside this context, so it may call the add functions and Archive::edit
        // directly. The transponders have reported the changes by the time the after-commit step
        // runs.
        Archive::EditContext context;
        edit();
        UsageTracker::commitWithUsage(context);
        if (rebuildIndex) {
            // A second context, opened once the edit is committed, so that the rebuilt index sees
            // the new state.
            Archive::EditContext usage;
            UsageTracker::activateProject();
            usage.commit();
        }
        // Null while SetUp stores the first objects.
        if (membership)
            membership->onArchiveEdited();
    }

    void select(const std::vector<uint32_t>& fixtures)
    {
        // Replaces the whole selection, so an empty list clears it. Ids must be below 2000, the
        // size of the set.
        SelectionManager::Bits bits(2000);
        for (const uint32_t id : fixtures)
            bits.set(id);
        selection.selectFixtures(bits, SelectionManager::SelectExclusive);
    }

    // (group, check state) per row.
    std::vector<std::pair<int32_t, int>> rows() const
    {
        // The states are the integers of Qt::CheckState: 0 for none of the selected fixtures, 1
        // for some and 2 for all of them. The pair {11, 1} thus says that group 11 holds part of
        // the selection.
        std::vector<std::pair<int32_t, int>> result;
        for (int row = 0; row < membership->rowCount(); ++row)
            result.emplace_back(membership->groupAt(row), membership->index(row, 0).data(Qt::CheckStateRole).toInt());
        return result;
    }
    // Gives -1 for a group that is not listed. The rows depend on the selection, so look a row up
    // after select() and not before.
    int rowOf(int32_t group) const
    {
        for (int row = 0; row < membership->rowCount(); ++row)
            if (membership->groupAt(row) == group)
                return row;
        return -1;
    }

    // Writes the ids in their stored order, with a space after each one: "1 2 " for two fixtures
    // and an empty text for none. The group must exist, as the result of the lookup is used
    // unchecked.
    static std::string keysText(Archive::ObjectId group)
    {
        std::string text;
        for (const FixOrGroupKey& key : Archive::get<Group>(group)->keys)
            text += std::to_string(key.objectId()) + " ";
        return text;
    }

    // What the usage index says of the fixtures and the groups, for comparison with one
    // rebuilt from the stored project.
    static QStringList usageFacts()
    {
        // Reads the index as it stands at the time of the call, which is why
        // expectIndexAsRebuilt() can call it twice and compare.
        QStringList facts;
        for (const int32_t fixture : {1, 2, 5, 6})
            facts << QStringLiteral("fixture %1 in space %2, used %3")
                         .arg(fixture)
                         .arg(UsageTracker::spaceOfFixture(fixture))
                         .arg(UsageTracker::isUsed(2, fixture));
        for (const int32_t group : {10, 11, 12, 14})
            facts << QStringLiteral("group %1 used %2").arg(group).arg(UsageTracker::isUsed(5, group));
        return facts;
    }

    static void expectIndexAsRebuilt(const char* when)
    {
        // Taken before the rebuild, since activateProject() replaces the very index that is to be
        // compared.
        const QStringList kept = usageFacts();
        QStringList rebuilt;
        {
            // The facts are read while this context is open. It closes without a commit, so the
            // test does not commit the rebuild.
            Archive::EditContext context;
            UsageTracker::activateProject();
            rebuilt = usageFacts();
        }
        EXPECT_EQ(kept, rebuilt) << when;
    }

    // The order of these members matters: the selection manager takes the address of `contexts`,
    // and the membership model is built on `cache` and `selection`. Members are destroyed in
    // reverse order, so those used by others go last.
    ZelvoContextManager contexts{nullptr};
    ZelvoSelectionManager selection{&contexts};
    SpaceGroupCache cache;
    std::unique_ptr<GroupMembershipModel> membership;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Archive::ArrayTransponder> groupChanges;
    std::unique_ptr<Archive::ArrayTransponder> instanceChanges;
};

using Rows = std::vector<std::pair<int32_t, int>>;

TEST_F(GroupModelsTest, TheSpaceOfTheSelectedFixturesChoosesTheRows)
{
    EXPECT_EQ(membership->commonSpace(), -1);
    EXPECT_EQ(membership->rowCount(), 0);

    // The spy starts after the set-up, so it counts only the resets caused by the selection below.
    QSignalSpy reset(membership.get(), &QAbstractItemModel::modelReset);
    select({1, 2});
    EXPECT_EQ(reset.count(), 1) << "one rebuild per selection change";
    EXPECT_EQ(membership->commonSpace(), 3);
    // The groups of room 3 first, then those without a space; the latter's states are
    // computed too: group 14 holds both selected fixtures.
    EXPECT_EQ(rows(), (Rows{{10, 2}, {11, 1}, {12, 0}, {14, 2}, {17, 0}}));

    // The state is measured against the selected fixtures, not against the contents of the group.
    // With fixture 1 alone, group 11 rises from 1 to 2, and group 10 stays at 2 although it also
    // holds fixture 2.
    const struct
    {
        std::vector<uint32_t> fixtures;
        int32_t space;
        Rows rows;
        const char* what;
    } cases[] = {
        {{1, 5}, -1, {}, "fixtures in two rooms share no space"},
        {{6}, -1, {}, "a fixture in no space"},
        {{5}, 4, {{13, 2}, {14, 0}, {17, 2}}, "room 4"},
        {{1}, 3, {{10, 2}, {11, 2}, {12, 0}, {14, 2}, {17, 0}}, "fixture 1 alone"},
        {{}, -1, {}, "nothing selected"},
    };
    for (const auto& row : cases) {
        select(row.fixtures);
        EXPECT_EQ(membership->commonSpace(), row.space) << row.what;
        EXPECT_EQ(rows(), row.rows) << row.what;
    }

    // A change of other kinds leaves the rows alone.
    select({1, 2});
    // The select() above rebuilt the rows as well, and that reset must not be counted.
    reset.clear();
    membership->onSelectionChanged(IdChangeSet(), IdChangeSet());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(membership->rowCount(), 5);
}

TEST_F(GroupModelsTest, RowsShowTheGroupNameColourAndCheckBox)
{
    select({1, 2});
    const QModelIndex stage = membership->index(rowOf(10), 0);
    EXPECT_EQ(stage.data().toString(), QStringLiteral("Stage"));
    // This group has an empty name, so the row shows a text made from its number.
    EXPECT_EQ(membership->index(rowOf(12), 0).data().toString(), QStringLiteral("Group 12"));
    // The state has to arrive as a plain int, not as the Qt::CheckState enum, which would be a
    // different meta type.
    EXPECT_EQ(stage.data(Qt::CheckStateRole).metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(stage.data(GroupMembershipModel::ColourRole).value<QColor>(), cache.colour(10));
    // The colour comes resolved through the palette, whereas the groups list further down gives
    // the stored colour as it is.
    EXPECT_EQ(stage.data(GroupMembershipModel::ColourRole).value<QColor>(),
              resolvePaletteColour(QColor::fromRgba(0xFF0A0A0Au)));
    EXPECT_FALSE(stage.data(Qt::ToolTipRole).isValid());
    // The row can be checked but not selected.
    EXPECT_EQ(membership->flags(stage), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_EQ(membership->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(membership->data(QModelIndex(), Qt::DisplayRole).isValid());
}

// Checking a partly checked row appends only the fixtures missing from the group, with one
// undoable command whose usage records match a rebuilt index at every step.
TEST_F(GroupModelsTest, CheckingARowInsertsTheMissingFixturesUndoably)
{
    select({1, 2});
    const int left = rowOf(11);
    // Neither a write under another role nor one to an invalid index gets as far as a command.
    EXPECT_FALSE(membership->setData(membership->index(left, 0), int(Qt::Checked), Qt::DisplayRole));
    EXPECT_FALSE(membership->setData(QModelIndex(), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(stack().count(), 0) << "nothing built";

    QSignalSpy changed(membership.get(), &QAbstractItemModel::dataChanged);
    // Group 11 holds fixture 1 and the selection is 1 and 2, so the command has only fixture 2 to
    // add.
    ASSERT_TRUE(membership->setData(membership->index(left, 0), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit Group Contents"));
    EXPECT_EQ(keysText(11), "1 2 ") << "only the missing fixture was appended";
    expectIndexAsRebuilt("apply");

    // The rows follow the commit only.
    EXPECT_EQ(rows()[size_t(left)].second, 1);
    // setData() pushes the command without the commitWithUsage() helper, so the after-commit step
    // is called here. Until then the row shows its old state of 1, though the archive already has
    // the new keys.
    membership->onArchiveEdited();
    EXPECT_EQ(rows()[size_t(left)].second, 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    // The signal spans the whole list from first to last row, not just the row that was checked.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), membership->rowCount() - 1);

    // An undo changes the archive in the same way as a new command, so it needs the after-commit
    // step too before the rows agree.
    stack().undo();
    membership->onArchiveEdited();
    EXPECT_EQ(keysText(11), "1 ");
    EXPECT_EQ(rows()[size_t(left)].second, 1);
    expectIndexAsRebuilt("undo");
    stack().redo();
    membership->onArchiveEdited();
    EXPECT_EQ(keysText(11), "1 2 ");
    EXPECT_EQ(rows()[size_t(left)].second, 2);
    expectIndexAsRebuilt("redo");

    // Every selected fixture is a member now: the command is refused, the rows stay.
    EXPECT_FALSE(membership->setData(membership->index(left, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(GroupModelsTest, UncheckingARowRemovesTheSelectedFixturesUndoably)
{
    select({1, 2});
    const int stage = rowOf(10);
    // Both members of group 10 are selected, so unchecking empties the group. The group itself
    // remains, with a state of 0.
    ASSERT_TRUE(membership->setData(membership->index(stage, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit Group Contents"));
    membership->onArchiveEdited();
    EXPECT_EQ(keysText(10), "");
    EXPECT_EQ(rows()[size_t(stage)].second, 0);
    expectIndexAsRebuilt("apply");
    stack().undo();
    membership->onArchiveEdited();
    // Undo brings the keys back in their former order, which the text comparison would show.
    EXPECT_EQ(keysText(10), "1 2 ");
    EXPECT_EQ(rows()[size_t(stage)].second, 2);
    expectIndexAsRebuilt("undo");
    stack().redo();
    membership->onArchiveEdited();
    EXPECT_EQ(keysText(10), "");
    expectIndexAsRebuilt("redo");

    // A partly checked value also takes the fixtures out.
    const int everywhere = rowOf(14);
    ASSERT_TRUE(membership->setData(membership->index(everywhere, 0), int(Qt::PartiallyChecked),
                                    Qt::CheckStateRole));
    // Read straight from the archive, so no after-commit step is needed here.
    EXPECT_EQ(keysText(14), "");
}

TEST_F(GroupModelsTest, CommitsRefreshNamesStatesOrRowsAsTheyNeed)
{
    // Selected before the spies are made, so the reset that this causes does not count.
    select({1, 2});
    QSignalSpy changed(membership.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(membership.get(), &QAbstractItemModel::modelReset);

    // A new name needs only the display role refreshed; the rows and their states stay as they
    // are.
    commitWithUsage([] { Archive::edit<Group>(10)->userId.setName(QStringLiteral("Main stage")); });
    ASSERT_EQ(changed.count(), 1) << "a renamed space group";
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});
    EXPECT_EQ(membership->index(rowOf(10), 0).data().toString(), QStringLiteral("Main stage"));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(membership->pending(), 0u) << "cleared after the commit";

    changed.clear();
    // Group 12 was empty. With fixture 2, one of the two selected, its state goes from 0 to 1, and
    // only the check state role is reported.
    commitWithUsage([] { Archive::edit<Group>(12)->keys = {fixtureKey(2)}; });
    ASSERT_EQ(changed.count(), 1) << "new members";
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    EXPECT_EQ(rows()[size_t(rowOf(12))].second, 1);

    // A plain group's change is not the list's business.
    changed.clear();
    commitWithUsage([] { Archive::edit<Group>(15)->userId.setName(QStringLiteral("Renamed")); });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    // A new space group rebuilds the rows.
    commitWithUsage([] { addGroupObject(18, 18, QStringLiteral("New"), 3, {}); });
    EXPECT_EQ(reset.count(), 1);
    // Group 18 comes after the other groups of room 3 but before 14 and 17, which have no space.
    // Group 12 still shows the 1 from the edit above.
    EXPECT_EQ(rows(), (Rows{{10, 2}, {11, 1}, {12, 1}, {18, 0}, {14, 2}, {17, 0}}));

    // Moving instances within their spaces changes nothing; moving one into another room
    // leaves the selection without a common space.
    reset.clear();
    // The space stays the same, so the index needs no rebuild here.
    commitWithUsage([] { Archive::edit<FixtureInstance>(2)->location.position = QPointF(50, 60); });
    EXPECT_EQ(reset.count(), 0);
    commitWithUsage([] { Archive::edit<FixtureInstance>(2)->location.spaceId = 4; }, true);
    EXPECT_EQ(reset.count(), 1);
    // Fixture 1 is in room 3 and fixture 2 now in room 4, so no common space is left and the list
    // empties.
    EXPECT_EQ(membership->commonSpace(), -1);
    EXPECT_EQ(membership->rowCount(), 0);
}

TEST_F(GroupModelsTest, ChangesNotedWithoutASelectedFixtureAreDropped)
{
    QSignalSpy changed(membership.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(membership.get(), &QAbstractItemModel::modelReset);
    // With fixture 1 or 2 selected, each of these edits would refresh something: the first a name,
    // the second the rows. Without a selection neither may signal, and nothing may stay pending
    // for a later commit to pick up.
    commitWithUsage([] {
        Archive::edit<Group>(10)->userId.setName(QStringLiteral("Quiet"));
        Archive::edit<FixtureInstance>(1)->location.spaceId = 4;
    }, true);
    EXPECT_EQ(membership->pending(), 0u);
    EXPECT_EQ(changed.count() + reset.count(), 0);
}

// --- The groups list --------------------------------------------------------------------------

class GroupListTest : public GroupModelsTest
{
protected:
    void SetUp() override
    {
        GroupModelsTest::SetUp();
        // Room 3 gets the colour red, depth 2, order 4 and green as its one enclosing colour. Room
        // 4 gets no entry on purpose, so that group 13 can show the values for an unknown space.
        spaces.facts[3] = {QColor(Qt::red), 2, 4, {QColor(Qt::green)}};
        // The services carry plain pointers to members of this fixture and are filled in before
        // the list is built from them.
        services.undoManager = &undo;
        services.itemUnderMouse = &hover;
        services.spaceMetaData = &spaces;
        list = std::make_unique<ZelvoItemModels::Groups>(services);
        listTester = std::make_unique<QAbstractItemModelTester>(list.get(),
                                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The tester is attached first, so it also watches the rows being inserted.
        list->populate();
    }
    // The tester goes before the list it watches, and the list before the base class takes its own
    // models down.
    void TearDown() override
    {
        listTester.reset();
        list.reset();
        GroupModelsTest::TearDown();
    }

    // Looks the row up by object id, so the tests do not depend on the order of the list.
    QModelIndex rowOfGroup(Archive::ObjectId id) const { return list->index(list->rowOfObject(id), 0); }

    ItemUnderMouse hover;
    space_facts_test::TableSpaceMetaData spaces;
    // Declared after the objects it points to and before the list that uses it, so that the list
    // is destroyed first.
    ObjectListServices services;
    std::unique_ptr<ZelvoItemModels::Groups> list;
    std::unique_ptr<QAbstractItemModelTester> listTester;
};

TEST_F(GroupListTest, SpaceGroupsTellTheirSpaceAndOtherGroupsDoNot)
{
    using G = ZelvoItemModels::Groups;
    // The six space groups and the plain group 15: unlike the membership list, this one ignores
    // selection and space.
    ASSERT_EQ(list->rowCount(), 7);
    const QModelIndex stage = rowOfGroup(10);
    EXPECT_EQ(stage.data().toString(), QStringLiteral("Stage"));
    EXPECT_EQ(rowOfGroup(12).data().toString(), QStringLiteral("Group 12")) << "without number prefix";
    // Editing starts from the stored name, which is empty, and not from the fallback text that is
    // displayed.
    EXPECT_EQ(rowOfGroup(12).data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(stage.data(Qt::EditRole).toString(), QStringLiteral("Stage"));
    EXPECT_EQ(stage.data(G::ColourRole).value<QColor>(), QColor::fromRgba(0xFF0A0A0Au));
    EXPECT_EQ(stage.data(G::NumberRole).toUInt(), 10u);
    EXPECT_EQ(stage.data(G::DepthRole).metaType(), QMetaType::fromType<uint>());
    EXPECT_EQ(stage.data(G::DepthRole).toUInt(), 3u) << "one below its space of depth 2";
    EXPECT_EQ(stage.data(G::OutlineRole).value<std::vector<QColor>>(),
              (std::vector<QColor>{QColor(Qt::green), QColor(Qt::red)}))
        << "the enclosing colours, then the space's own";
    EXPECT_EQ(stage.data(G::OutlineRole).metaType(), QMetaType::fromType<std::vector<QColor>>());
    EXPECT_EQ(stage.data(G::OrderRole).toUInt(), 4u);
    EXPECT_EQ(rowOfGroup(13).data(G::OrderRole).toUInt(), 30u) << "a space not in the metadata";
    EXPECT_EQ(list->flags(stage), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);

    const QModelIndex plain = rowOfGroup(15);
    // A plain group has no space to take these values from, so the roles give an invalid variant
    // instead of a zero that could pass for a real depth or order.
    for (const int role : {int(G::DepthRole), int(G::OutlineRole), int(G::OrderRole)})
        EXPECT_FALSE(plain.data(role).isValid()) << role;
    EXPECT_EQ(plain.data(G::NumberRole).toUInt(), 15u);
    EXPECT_TRUE(plain.data(G::ColourRole).isValid());
    EXPECT_FALSE(plain.data(G::HoveredRole).toBool());
    // The hovered state is looked up when asked for: the same index gives another answer as soon
    // as the object under the mouse changes.
    hover.setGroup(15);
    EXPECT_TRUE(plain.data(G::HoveredRole).toBool());
    EXPECT_FALSE(stage.data(G::HoveredRole).toBool());
}

TEST_F(GroupListTest, OnlyTheOrderOfSpacesRefreshesTheColumn)
{
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    emit spaces.coloursChanged();
    EXPECT_EQ(changed.count(), 0);
    emit spaces.orderChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), list->index(0, 0));
    // Row 6 is the last of seven, so one signal covers the whole column.
    EXPECT_EQ(changed[0][1].toModelIndex(), list->index(6, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ZelvoItemModels::Groups::OrderRole});

    // Leaves the list without rows, as populate() is not called again. There is then no first or
    // last row that a signal could name.
    list->rebuild();
    changed.clear();
    emit spaces.orderChanged();
    EXPECT_EQ(changed.count(), 0) << "nothing for an empty list";
}

TEST_F(GroupListTest, ARenameIsTheGroupNameCommand)
{
    // The transponder of the base class serves only the membership model and the cache, so the
    // list needs this one to learn of the new name.
    Archive::ArrayTransponder transponder(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
        list->onGroupArrayChanged(Archive::ArrayChange<Group>(signal));
    });
    // Writing the name that the group already has is refused, so no empty step lands on the undo
    // stack.
    EXPECT_FALSE(list->setData(rowOfGroup(10), QStringLiteral("Stage")));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(list->setData(rowOfGroup(10), QStringLiteral("Front")));
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Group Name"));
    // No after-commit step is needed here, since the list takes the change in directly from the
    // transponder.
    EXPECT_EQ(rowOfGroup(10).data().toString(), QStringLiteral("Front"));
}

TEST_F(GroupListTest, TheSpaceGroupFilterKeepsStoredSpaceGroupsOnly)
{
    SpaceGroupFilterModel filter;
    filter.setSourceModel(list.get());
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<uint> ids;
    for (int row = 0; row < filter.rowCount(); ++row)
        ids.push_back(filter.index(row, 0).data(ObjectIdRole).toUInt());
    // Sorted because the test is about which groups pass, not about their order. Only the plain
    // group 15 is missing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint>{10, 11, 12, 13, 14, 17}));

    // A group gone from the project while its row is still listed is not kept.
    inContext([] { Archive::remove(Group::ARRAY_ID, Archive::get(Group::ARRAY_ID, 13)); });
    // No transponder feeds the list in this test, so it still has a row for group 13. Invalidating
    // makes the filter decide again, and with the group no longer stored, five of the six rows
    // remain.
    filter.invalidate();
    EXPECT_EQ(filter.rowCount(), 5);
}

} // namespace group_models_test
