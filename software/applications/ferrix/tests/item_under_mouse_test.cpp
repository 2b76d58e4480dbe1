#include <gtest/gtest.h>

#include <QSignalSpy>

#include "appengine/plan/item_under_mouse.h"
#include "archive/array_change.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "output/fix_or_group_key.h"
#include "scratch_project_database.h"

namespace item_under_mouse_test {

constexpr Archive::ObjectId NONE = Archive::INVALID_OBJECT;

Group* groupOf(std::initializer_list<FixOrGroupKey> keys)
{
    auto* group = new Group();
    group->keys = keys;
    return group;
}

// Group 10 holds fixtures 3 and 7 and the nested group 11, which holds fixture 5.
class ItemUnderMouseTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject(10, groupOf({FixOrGroupKey::fixture(3), FixOrGroupKey::group(11), FixOrGroupKey::fixture(7)}));
        addNewObject(11, groupOf({FixOrGroupKey::fixture(5)}));
        context.commit();
    }

    // Commits the edit and passes the groups' change to the hovered item, as the engine does.
    template <class F>
    void commitGroups(F&& edit)
    {
        Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
            item.onGroupsChanged(signal);
        });
        Archive::EditContext context;
        edit();
        context.commit();
    }

    ItemUnderMouse item;
};

TEST_F(ItemUnderMouseTest, EachSetterHoversItsKindAndOnlyARealChangeIsSignalled)
{
    QSignalSpy changed(&item, &ItemUnderMouse::changed);
    item.setSpace(4);
    item.setSpace(4);
    EXPECT_EQ(changed.count(), 1) << "the same object twice";
    EXPECT_EQ(item.hoveredSpace(), 4u);
    EXPECT_EQ(item.hoveredGroup(), NONE);

    item.setScene(4);
    EXPECT_EQ(changed.count(), 2) << "same id, other kind";
    EXPECT_EQ(item.hoveredScene(), 4u);
    EXPECT_EQ(item.hoveredSpace(), NONE);
    item.setStation(9);
    EXPECT_EQ(item.hoveredStation(), 9u);

    item.setFixture(12);
    EXPECT_TRUE(item.containsFixture(12));
    EXPECT_FALSE(item.containsFixture(13));
    EXPECT_EQ(item.kind(), 2);

    item.setFixture(NONE);
    EXPECT_EQ(item.kind(), -1);
    EXPECT_FALSE(item.containsFixture(12));
    const int count = changed.count();
    item.setStation(NONE);
    item.clear();
    EXPECT_EQ(changed.count(), count) << "nothing was hovered any more";
}

TEST_F(ItemUnderMouseTest, AFixtureIdPastTheSetIsStoredButMatchesNothing)
{
    item.setFixture(ItemUnderMouse::FIXTURE_BITS);
    EXPECT_EQ(item.id(), ItemUnderMouse::FIXTURE_BITS);
    EXPECT_FALSE(item.containsFixture(ItemUnderMouse::FIXTURE_BITS));
    EXPECT_EQ(item.fixtures().count(), 0u);
    item.setGroup(99);
    EXPECT_EQ(item.hoveredGroup(), 99u) << "a group that cannot be read";
    EXPECT_EQ(item.fixtures().count(), 0u);
}

TEST_F(ItemUnderMouseTest, AHoveredGroupHighlightsItsOwnFixturesNotThoseOfNestedGroups)
{
    item.setGroup(10);
    EXPECT_TRUE(item.containsFixture(3));
    EXPECT_TRUE(item.containsFixture(7));
    EXPECT_FALSE(item.containsFixture(5));
    EXPECT_EQ(item.fixtures().count(), 2u);
    item.setSpace(10);
    EXPECT_FALSE(item.containsFixture(3)) << "a space stands for no fixtures";
}

TEST_F(ItemUnderMouseTest, ChangedMembersOfTheHoveredGroupAreReadAgainAndItsDeletionClearsIt)
{
    item.setGroup(10);
    QSignalSpy changed(&item, &ItemUnderMouse::changed);

    commitGroups([] { Archive::edit<Group>(11)->keys.push_back(FixOrGroupKey::fixture(8)); });
    EXPECT_EQ(changed.count(), 0) << "another group changed";
    commitGroups([] { Archive::edit<Group>(10)->colour = 0xFF00FF00; });
    EXPECT_EQ(changed.count(), 0) << "the members stayed";

    commitGroups([] { Archive::edit<Group>(10)->removeKey(FixOrGroupKey::fixture(3)); });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(item.containsFixture(3));
    EXPECT_TRUE(item.containsFixture(7));

    commitGroups([] { Archive::remove(Group::ARRAY_ID, Archive::get<Group>(10)); });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item.kind(), -1);
    EXPECT_FALSE(item.containsFixture(7));
}

TEST_F(ItemUnderMouseTest, GroupChangesAreIgnoredWhileNoGroupIsHovered)
{
    item.setFixture(3);
    QSignalSpy changed(&item, &ItemUnderMouse::changed);
    commitGroups([] { Archive::remove(Group::ARRAY_ID, Archive::get<Group>(10)); });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(item.containsFixture(3));
}

} // namespace item_under_mouse_test
