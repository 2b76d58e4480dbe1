/*
 * Builds small projects in a scratch database and checks what an ElementTargetSet makes of a
 * timeline element's targets: the list of fixture element ids, the order map, the slot and the
 * keys kept as they are. The helpers add objects but open no edit context, so a test opens one,
 * adds what it needs, commits, and then constructs the set from a TimelineEl. The effect kind
 * chosen for that element decides how space groups are expanded. Later tests cover the limits: ids
 * past the mask, groups and spaces that refer to each other, and the bounded bit sets.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/element_target_set.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "scratch_project_database.h"

namespace {

constexpr int32_t PLAIN_KIND = 7;     // a colour-on-colour effect: category 0
constexpr int32_t PRESET_KIND = 219;  // gradient mesh: category 1

class ElementTargetSetTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // The built-in groups start with empty key lists. Tests that depend on a position in group
        // 0 or in the pixel matrix group fill the list with setMembers.
        Archive::EditContext context;
        add<FixtureModel>(1, new FixtureModel());
        addGroup(Group::ALL_GROUPS, GroupKind::BuiltIn, {});
        addGroup(Group::ALL_FIXTURES, GroupKind::BuiltIn, {});
        addGroup(Group::ALL_PIXEL_MATRICES, GroupKind::BuiltIn, {});
        context.commit();
    }


    template <class T>
    static void add(Archive::ObjectId id, T* object)
    {
        addNewObject(id, object);
    }

    // The caller must have an edit context open and commit it afterwards, which lets one commit
    // hold several objects. The same goes for the other add helpers here.
    static void addFixture(Archive::ObjectId id, std::vector<Archive::ObjectId> elements, int32_t order = -1)
    {
        auto* fixture = new Fixture();
        fixture->fixtureType = 1;
        fixture->elementIds = std::move(elements);
        fixture->effectOrder = order;
        add<Fixture>(id, fixture);
    }

    // spaceId and matrixId are used for GroupKind::Space only and ignored for the other kinds. The
    // number becomes the user id, by which space groups of the same space are ranked.
    static void addGroup(Archive::ObjectId id, GroupKind kind, std::vector<FixOrGroupKey> keys, int32_t number = 0,
                         int32_t spaceId = -1, int32_t matrixId = -1)
    {
        auto* group = new Group();
        group->setKind(kind);
        group->keys = std::move(keys);
        group->userId = UserObjectId(number, QString());
        if (kind == GroupKind::Space) {
            group->makeSpaceGroup(spaceId);
            group->setPixelMatrixId(matrixId);
        }
        add<Group>(id, group);
    }

    // The parent link is what nesting depth is counted from; a root space passes INVALID_OBJECT.
    static void addSpace(Archive::ObjectId id, Archive::ObjectId parent, uint32_t matrixId = Space::NO_PIXEL_MATRIX)
    {
        auto* space = new Space();
        space->location.spaceId = parent;
        space->pixelMatrixId = matrixId;
        add<Space>(id, space);
    }

    // A matrix in one row: element ids in pixel order.
    static void addMatrix(Archive::ObjectId id, Archive::ObjectId fixtureId, const std::vector<uint32_t>& elements)
    {
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(int(elements.size()), 1));
        // x is both the list index and the column, so pixel order equals the order of the list
        // passed in.
        for (size_t x = 0; x < elements.size(); ++x)
            matrix->addFixture(PixmatFixtureInfo(fixtureId, elements[x], QPoint(int(x), 0)));
        add<PixelMatrix>(id, matrix);
    }

    // Replaces the whole key list; members set earlier are gone.
    static void setMembers(Archive::ObjectId groupId, std::vector<FixOrGroupKey> keys)
    {
        Archive::edit<Group>(groupId)->keys = std::move(keys);
    }

    // The targets go into a std::set, so the order a test writes them in has no effect and a
    // repeated key counts once.
    static TimelineEl element(int32_t kind, std::set<FixOrGroupKey> targets)
    {
        TimelineEl el;
        el.value.setKind(kind);
        el.linkedRows = std::move(targets);
        return el;
    }

};

// Fixture 5 gives 50 and 51. Group 10 then lists fixture 6, which adds 60, and fixture 5 again,
// which adds nothing because its elements are already in the set.
TEST_F(ElementTargetSetTest, ElementsAreTakenOnceWhereFirstReached)
{
    {
        Archive::EditContext context;
        addFixture(5, {50, 51});
        addFixture(6, {60});
        addGroup(10, GroupKind::User, {FixOrGroupKey::fixture(6), FixOrGroupKey::fixture(5)});
        setMembers(Group::ALL_GROUPS, {FixOrGroupKey::group(10)});
        context.commit();
    }
    // Set order: kind 1 (fixture 5) before kind 3 (group 10).
    const ElementTargetSet set(element(PLAIN_KIND, {FixOrGroupKey::group(10), FixOrGroupKey::fixture(5)}));
    EXPECT_EQ(set.elements, (std::vector<uint32_t>{50, 51, 60}));
    EXPECT_EQ(set.indexCount(), 3u);
    EXPECT_EQ(set.slot, 4094) << "the first target in set order sets the slot";
    EXPECT_TRUE(set.orderMap.empty());
}

// The slot comes from the key and from list positions, so fixture 1 and the pixel matrices need
// not exist as objects. The spaces form the chain 0, 3, 4, which puts space 3 at depth 1 and space
// 4 at depth 2.
TEST_F(ElementTargetSetTest, SlotsOfTargets)
{
    {
        Archive::EditContext context;
        addSpace(0, Archive::INVALID_OBJECT);
        addSpace(3, 0);
        addSpace(4, 3);
        addGroup(10, GroupKind::User, {});
        addGroup(11, GroupKind::User, {});
        addGroup(12, GroupKind::FixtureType, {});
        // Groups 20 and 21 share space 4 and are ranked by number, not by id: number 3 gives group
        // 21 rank 0 and number 7 gives group 20 rank 1. Each level of depth adds 61, so group 20
        // gets 1026 + 2 * 61 + 1 = 1149.
        addGroup(20, GroupKind::Space, {}, 7, 4);
        addGroup(21, GroupKind::Space, {}, 3, 4);
        addGroup(22, GroupKind::Space, {}, 3, 3);
        // The fixture key takes up position 0 although it is no group, so group 11 is at position
        // 1 and group 10 at 2. The slot falls as the position rises: 3498, then 3497.
        setMembers(Group::ALL_GROUPS, {FixOrGroupKey::fixture(1), FixOrGroupKey::group(11), FixOrGroupKey::group(10)});
        setMembers(Group::ALL_PIXEL_MATRICES, {FixOrGroupKey::pixelMatrix(8), FixOrGroupKey::pixelMatrix(9)});
        context.commit();
    }
    struct Row
    {
        const char* what;
        FixOrGroupKey target;
        int32_t slot;
    } rows[] = {
        {"fixture element", FixOrGroupKey::fixtureElement(1, 2), 4095},
        {"fixture", FixOrGroupKey::fixture(1), 4094},
        {"plain group at position 2 of group 0", FixOrGroupKey::group(10), 3497},
        {"plain group at position 1", FixOrGroupKey::group(11), 3498},
        {"other group", FixOrGroupKey::group(12), 3500},
        {"group 1", FixOrGroupKey::group(1), 3501},
        {"space group at depth 2, rank 1", FixOrGroupKey::group(20), 1026 + 122 + 1},
        {"space group at depth 2, rank 0", FixOrGroupKey::group(21), 1026 + 122},
        {"space group at depth 1", FixOrGroupKey::group(22), 1026 + 61},
        {"listed pixel matrix", FixOrGroupKey::pixelMatrix(9), 1633},
        {"unlisted pixel matrix", FixOrGroupKey::pixelMatrix(7), -1},
        {"root space", FixOrGroupKey::space(0), 1025},
        {"space at depth 2", FixOrGroupKey::space(4), 964 + 122 + 4},
        {"missing space", FixOrGroupKey::space(9), -1},
    };
    for (const Row& row : rows) {
        const ElementTargetSet set(element(PRESET_KIND, {row.target}));
        // A slot of -1 still counts as set, as for the unlisted matrix and the missing space. That
        // differs from a plain group outside group 0, which leaves slotSet false.
        EXPECT_TRUE(set.slotSet) << row.what;
        EXPECT_EQ(set.slot, row.slot) << row.what;
    }

    // A plain group that group 0 does not list has no slot: the next target gives it.
    {
        Archive::EditContext context;
        addGroup(13, GroupKind::User, {});
        context.commit();
    }
    const ElementTargetSet unlisted(element(PRESET_KIND, {FixOrGroupKey::fixture(1), FixOrGroupKey::group(13)}));
    EXPECT_EQ(unlisted.slot, 4094);
    const ElementTargetSet alone(element(PRESET_KIND, {FixOrGroupKey::group(13)}));
    EXPECT_FALSE(alone.slotSet);
}

// The matrix holds elements 51, 50 while the fixture lists 50, 51, so the order of the result
// shows whether the ids came from the matrix or from the fixture.
TEST_F(ElementTargetSetTest, SpaceTargetsByElementKind)
{
    {
        Archive::EditContext context;
        addFixture(5, {50, 51}, 2);
        addFixture(6, {60}, 0);
        addMatrix(8, 5, {51, 50});
        addSpace(0, Archive::INVALID_OBJECT, 8);
        addGroup(20, GroupKind::Space, {FixOrGroupKey::fixture(5), FixOrGroupKey::fixture(6)}, 1, 0, 8);
        context.commit();
    }
    // A space group of a plain kind expands its fixtures in fixture order; fixtures
    // without an order number stay out.
    const ElementTargetSet plain(element(PLAIN_KIND, {FixOrGroupKey::group(20)}));
    EXPECT_TRUE(plain.elements.empty());
    ASSERT_EQ(plain.orderMap.size(), 1u);
    // Fixture 5 with effectOrder 2 is filed under key 1; fixture 6 with effectOrder 0 appears
    // nowhere.
    EXPECT_EQ(plain.orderMap.at(1), (std::vector<uint32_t>{50, 51}));
    // The element list is empty here, so the count has to come from the order map.
    EXPECT_EQ(plain.indexCount(), 2u);

    // Of a preset kind it adds the pixel matrix, in pixel order.
    const ElementTargetSet preset(element(PRESET_KIND, {FixOrGroupKey::group(20)}));
    EXPECT_EQ(preset.elements, (std::vector<uint32_t>{51, 50}));
    EXPECT_TRUE(preset.orderMap.empty());
    // Space 0 names matrix 8 itself, so targeting the space without a group gives the same list.
    const ElementTargetSet space(element(PRESET_KIND, {FixOrGroupKey::space(0)}));
    EXPECT_EQ(space.elements, (std::vector<uint32_t>{51, 50}));
}

TEST_F(ElementTargetSetTest, DirectKeysAreKeptAsKeys)
{
    // The id is stored high byte first. The filler bytes 0x55 and 0x66 show which keys keep their
    // tail and which have it cleared.
    const auto key = [](uint8_t kind, uint16_t id, uint8_t third) {
        return FixOrGroupKey::fromBytes({kind, uint8_t(id >> 8), uint8_t(id), third, 0x55, 0, 0x66, 0});
    };
    // Byte 3 sorts the keys as kinds 30, 19, 13, 10. Kind 30 is dropped, 19 is kept whole, 13
    // keeps its first four bytes, and 10 is rewritten as kind 13 with only its id left.
    const ElementTargetSet set(element(PRESET_KIND, {key(10, 3, 9), key(13, 4, 2), key(19, 5, 1), key(30, 6, 0)}));
    // In set order (unsigned 64-bit, byte 0 the lowest): byte 3 decides here.
    EXPECT_EQ(set.directKeys,
              (std::vector<FixOrGroupKey>{key(19, 5, 1), FixOrGroupKey::fromBytes({13, 0, 4, 2, 0, 0, 0, 0}),
                                          FixOrGroupKey::fromBytes({13, 0, 3, 0, 0, 0, 0, 0})}));
    EXPECT_FALSE(set.slotSet);
}

// The mask covers ids 0 to 1999, so 2000 is the first one refused. A refused id does not end the
// walk: 3 comes after two of them and is still taken. An element targeted directly meets the same
// limit.
TEST_F(ElementTargetSetTest, IdsBeyondTheMaskAreSkipped)
{
    {
        Archive::EditContext context;
        addFixture(5, {1999, 2000, 70000, 3});
        context.commit();
    }
    const ElementTargetSet set(element(PLAIN_KIND, {FixOrGroupKey::fixture(5), FixOrGroupKey::fixtureElement(5, 2001)}));
    EXPECT_EQ(set.elements, (std::vector<uint32_t>{1999, 3}));
    EXPECT_EQ(set.mask.size(), 2000u);
}

// Group 10 enters group 11 first, which points back to 10; that step is skipped and 52 is taken.
// The walk then returns to group 10 and takes 50 from fixture 5, hence the order 52, 50.
TEST_F(ElementTargetSetTest, GroupCycleIsWalkedOnce)
{
    {
        Archive::EditContext context;
        addFixture(5, {50});
        addGroup(10, GroupKind::User, {FixOrGroupKey::group(11), FixOrGroupKey::fixture(5)});
        addGroup(11, GroupKind::User, {FixOrGroupKey::group(10), FixOrGroupKey::fixtureElement(5, 52)});
        context.commit();
    }
    const ElementTargetSet set(element(PLAIN_KIND, {FixOrGroupKey::group(10)}));
    EXPECT_EQ(set.elements, (std::vector<uint32_t>{52, 50}));
}

// Spaces 1 and 2 are each other's parent. From 1 the walk steps to 2, counting one level, and
// stops because the next parent is 1 again. A space that does not exist is reported through the
// second value, not through a special depth.
TEST_F(ElementTargetSetTest, SpaceDepthWalkStopsAtACycle)
{
    {
        Archive::EditContext context;
        addSpace(1, 2);
        addSpace(2, 1);
        context.commit();
    }
    const auto [depth, found] = spaceNestingDepth(1);
    EXPECT_TRUE(found);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(spaceNestingDepth(5).second);
}

} // namespace

namespace {

// The rows pair the last id that fits with the first that does not; 0xFFFFFFFF is what -1 becomes
// as an unsigned id. A refused id must neither grow the set nor set another bit, hence the checks
// of size and count.
TEST(BoundedSetsTest, IdsBeyondTheSetAreSkipped)
{
    struct Row
    {
        uint32_t size;
        uint32_t id;
        bool set;
    } rows[] = {
        {BoundedSets::ELEMENTS, 1999, true},
        {BoundedSets::ELEMENTS, 2000, false},
        {BoundedSets::SPACES, 29, true},
        {BoundedSets::SPACES, 30, false},
        {BoundedSets::FUNCTIONS, 63, true},
        {BoundedSets::FUNCTIONS, 64, false},
        {BoundedSets::FUNCTIONS, 0xFFFFFFFF, false},
    };
    for (const Row& row : rows) {
        bitvector set(row.size);
        EXPECT_EQ(BoundedSets::setWithin(set, row.id, "Test id"), row.set) << row.size << " " << row.id;
        EXPECT_EQ(set.size(), row.size);
        EXPECT_EQ(set.count(), row.set ? 1u : 0u);
    }
}

} // namespace
