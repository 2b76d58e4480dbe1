/*
 * Checks the cache of space groups against objects stored in a scratch project database. The
 * fixture commits three nested spaces and three groups and lets the cache read them with one
 * rebuild; the tests then query colours, depths, member sets and brushes. Later edits reach the
 * cache another way: commitGroups listens to the group array while it commits and passes the
 * change on, so no second rebuild takes place.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPalette>

#include "appengine/plan/space_group_cache.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "scratch_project_database.h"

namespace space_group_cache_test {

// A parent of -1 makes the top space, as SetUp does for space 0.
Space* childSpace(int32_t parent)
{
    auto* space = new Space();
    space->location = SpaceLocation(Archive::ObjectId(parent), QPointF(0, 0));
    return space;
}

// The colour is packed as 0xAARRGGBB, so 0xFFFF0000 comes back from the cache as QColor(255, 0,
// 0).
Group* spaceGroup(int32_t spaceId, uint32_t colour, std::vector<FixOrGroupKey> keys)
{
    auto* group = new Group();
    group->makeSpaceGroup(spaceId);
    group->colour = colour;
    group->keys = std::move(keys);
    return group;
}

// The set is FIXTURE_BITS wide whatever it holds, so each id must lie below that. An empty list
// gives a full-width set without bits, which differs from a set of size 0.
bitvector fixtureSet(std::initializer_list<size_t> ids)
{
    bitvector bits(SpaceGroupCache::FIXTURE_BITS);
    for (size_t id : ids)
        bits.set(id);
    return bits;
}

// Spaces 0 (the project space) > 1 > 2. Group 3 is a space group of space 2 with members
// fixture 5, element 2 of fixture 9 (a key of kind 7) and group 12; group 4 a space group of space 1 without
// members; group 6 a plain group.
class SpaceGroupCacheTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject(0, childSpace(-1));
        addNewObject(1, childSpace(0));
        addNewObject(2, childSpace(1));
        addNewObject(3, spaceGroup(2, 0xFFFF0000u,
                                   {FixOrGroupKey::fixture(5), FixOrGroupKey::make(FixOrGroupKey::Kind(7), 9, 2),
                                    FixOrGroupKey::group(12)}));
        addNewObject(4, spaceGroup(1, 0xFF00FF00u, {}));
        auto* plain = new Group();
        plain->keys = {FixOrGroupKey::fixture(1)};
        addNewObject(6, plain);
        // The objects must be committed before the rebuild, which reads what is stored. No
        // listener exists yet, so without the rebuild the cache would stay empty.
        context.commit();
        cache.rebuild();
    }

    template <class F>
    void commitGroups(F&& edit)
    {
        // The listener is in place before the commit, so the commit's change signal finds it. It
        // lives for this one call, and the context declared after it is destroyed first.
        Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
            cache.onGroupsChanged(Archive::ArrayChange<Group>(signal));
        });
        Archive::EditContext context;
        edit();
        context.commit();
    }

    SpaceGroupCache cache;
};

TEST_F(SpaceGroupCacheTest, RebuildKeepsTheFactsOfSpaceGroupsOnly)
{
    ASSERT_EQ(cache.entries().size(), 2u) << "the plain group gets no entry";
    const auto& entry = cache.entries().at(3);
    EXPECT_EQ(entry.members.size(), SpaceGroupCache::FIXTURE_BITS);
    // Three keys give two bits: 5 from the fixture key and 9 from the element key. The key of
    // group 12 adds none.
    EXPECT_EQ(entry.members.count(), 2u);
    EXPECT_TRUE(entry.members.test(5));
    EXPECT_TRUE(entry.members.test(9)) << "an element member marks its fixture";
    EXPECT_EQ(cache.entries().at(4).members.size(), 0u) << "no member keys: an empty set of size 0";

    EXPECT_EQ(cache.colour(3), QColor(255, 0, 0));
    EXPECT_EQ(cache.spaceOf(3), 2);
    // The depth counts the spaces from the project space down to the group's own: 0, 1, 2 gives 3
    // for group 3, and 0, 1 gives 2 for group 4.
    EXPECT_EQ(cache.depth(3), 3) << "space 2 lies below 1 and the project space";
    EXPECT_EQ(cache.depth(4), 2);
    EXPECT_TRUE(cache.hasGroups(1));
    EXPECT_FALSE(cache.hasGroups(0));

    const bitvector ofSpace2 = cache.groupsOfSpace(2);
    EXPECT_EQ(ofSpace2.size(), SpaceGroupCache::GROUP_BITS);
    EXPECT_EQ(ofSpace2.count(), 1u);
    EXPECT_TRUE(ofSpace2.test(3));
    // A space without groups still gets a set of full GROUP_BITS width, unlike the size 0 of an
    // entry without members.
    const bitvector none = cache.groupsOfSpace(0);
    EXPECT_EQ(none.size(), SpaceGroupCache::GROUP_BITS);
    EXPECT_TRUE(none.none());

    cache.clear();
    EXPECT_TRUE(cache.entries().empty());
}

// Callers need not check for an entry first: each getter has an answer for a missing group. The
// membership state 0 is the value of Qt::Unchecked.
TEST_F(SpaceGroupCacheTest, UnknownGroupsAnswerTheDefaults)
{
    EXPECT_FALSE(cache.colour(77).isValid());
    EXPECT_EQ(cache.depth(77), 0);
    EXPECT_EQ(cache.spaceOf(77), -1);
    EXPECT_EQ(cache.membershipState(77, fixtureSet({5})), 0);
    EXPECT_EQ(cache.membershipState(6, fixtureSet({1})), 0) << "a plain group is unknown here";
}

TEST_F(SpaceGroupCacheTest, MembershipStateOfFixtureSets)
{
    struct Row
    {
        const char* what;
        uint32_t group;
        bitvector fixtures;
        int expected;
    };
    // For a group with members, a given set that lies inside them is Checked, which the empty set
    // does trivially; an overlap such as {5, 7} against {5, 9} is PartiallyChecked. A group
    // without members is Unchecked even when nothing is given. The set of 8 bits shows that the
    // given set may be narrower than the stored one.
    const Row rows[] = {
        {"every given fixture a member", 3, fixtureSet({5, 9}), Qt::Checked},
        {"one of the given fixtures", 3, fixtureSet({5, 7}), Qt::PartiallyChecked},
        {"no given fixture a member", 3, fixtureSet({1, 7}), Qt::Unchecked},
        {"no fixtures given", 3, fixtureSet({}), Qt::Checked},
        {"a shorter given set", 3, [] { bitvector b(8); b.set(5); return b; }(), Qt::Checked},
        {"a group without members, fixtures given", 4, fixtureSet({5}), Qt::Unchecked},
        {"a group without members, nothing given", 4, fixtureSet({}), Qt::Unchecked},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cache.membershipState(row.group, row.fixtures), row.expected) << row.what;
}

TEST_F(SpaceGroupCacheTest, ChangeListsAddUpdateAndErase)
{
    // One commit carries an added, two changed and one removed group, so a single change list has
    // to handle them together.
    commitGroups([] {
        addNewObject(7, spaceGroup(1, 0xFF0000FFu, {FixOrGroupKey::fixture(3)}));
        auto group = Archive::edit<Group>(3);
        group->colour = 0xFF00FFFFu;
        group->keys = {FixOrGroupKey::fixture(8)};
        Archive::remove(Group::ARRAY_ID, Archive::get<Group>(4));
        // A plain group that changes stays unknown.
        Archive::edit<Group>(6)->colour = 0xFF123456u;
    });
    // The entries 3 and 4 become 3 and 7: group 4 leaves, group 7 joins, and the plain group 6 is
    // still left out.
    ASSERT_EQ(cache.entries().size(), 2u);
    EXPECT_EQ(cache.colour(3), QColor(0, 255, 255));
    EXPECT_TRUE(cache.entries().at(3).members.test(8));
    // The old member is gone, so a changed group has its member set replaced and not merged.
    EXPECT_FALSE(cache.entries().at(3).members.test(5));
    EXPECT_EQ(cache.spaceOf(7), 1);
    EXPECT_EQ(cache.spaceOf(4), -1) << "the removed group is gone";
    EXPECT_EQ(cache.entries().count(6), 0u);
}

TEST_F(SpaceGroupCacheTest, SpaceBrushStripesAThirdOfTheColourOverTheBackground)
{
    QPalette palette;
    // The stripe colour is mixed with this palette entry, so a fixed white keeps the result
    // independent of the desktop theme.
    palette.setColor(QPalette::AlternateBase, Qt::white);
    const QBrush brush = cache.spaceBrush(3, 1.0, palette);
    const QImage tile = brush.texture().toImage();
    ASSERT_EQ(tile.size(), QSize(8, 8));
    // The tile holds the group's colour and the stripe colour (255, 170, 170).
    bool sawStripe = false;
    bool sawColour = false;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const QColor pixel = tile.pixelColor(x, y);
            // A third of red over white leaves red at 255 and gives green and blue 255 * 2 / 3 =
            // 170. The comparison is exact, so a different rounding would fail here.
            sawStripe |= pixel == QColor(255, 170, 170);
            sawColour |= pixel == QColor(255, 0, 0);
        }
    }
    EXPECT_TRUE(sawStripe);
    EXPECT_TRUE(sawColour);

    // The logical tile stays 8 by 8; at ratio 2.0 it takes 16 by 16 device pixels.
    const QImage doubled = cache.spaceBrush(3, 2.0, palette).texture().toImage();
    EXPECT_EQ(doubled.size(), QSize(16, 16)) << "drawn at the device pixel ratio";
}

} // namespace space_group_cache_test
