#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "archive/persistent_class.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model_key.h"
#include "output/user_object_id.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

enum class GroupKind : uint8_t
{
    User = 0,
    BuiltIn = 1,
    // Stands for the fixtures of one fixture type.
    FixtureType = 2,
    // Belongs to a space and carries its pixel matrix.
    Space = 3,
};

// The data of a space group, framed by TAG in the group's stream.
struct SpaceGroupRef
{
    static constexpr int32_t TAG = 712;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "Group";

    // Unframed: the space, then (from the group stream version that added it) the pixel
    // matrix.
    void read(InStream& in);
    void write(OutStream& out) const;

    int32_t spaceId = -1;
    int32_t pixelMatrixId = -1;

    bool operator==(const SpaceGroupRef&) const = default;
};

// A named, coloured, ordered list of members: fixtures, fixture elements, individually
// addressed members and other groups. No group contains itself, directly or through
// nested groups: canAddKey keeps it so. Array 5.
class Group : public Archive::PersistentClass<Group, 126, "Group", 5>
{
public:
    // "All Groups", "All Fixtures", "All Pixel Matrices".
    static constexpr Archive::ObjectId ALL_GROUPS = 0;
    static constexpr Archive::ObjectId ALL_FIXTURES = 1;
    static constexpr Archive::ObjectId ALL_PIXEL_MATRICES = 2;
    static constexpr Archive::ObjectId FIRST_RESERVED_HIGH_ID = 0xFFFC;
    static constexpr Archive::ObjectId LAST_RESERVED_HIGH_ID = 0xFFFF;

    Group() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    static bool isReservedId(Archive::ObjectId groupId);

    GroupKind kind() const { return m_kind; }
    bool isPlainGroup() const { return m_kind == GroupKind::User; }
    bool isSpaceGroup() const { return m_kind == GroupKind::Space; }
    void setKind(GroupKind kind) { m_kind = kind; }

    // The key of a fixture-type group; an unset key for other kinds.
    FixtureModelKey fixtureModelKey() const;
    void setFixtureModelKey(FixtureModelKey key);
    // Of a space group; -1 for other kinds.
    int32_t spaceId() const;
    int32_t pixelMatrixId() const;
    // A group that was not a space group yet gets no pixel matrix.
    void makeSpaceGroup(int32_t spaceId);
    // Only for a space group.
    void setPixelMatrixId(int32_t pixelMatrixId);

    // Kinds 1, 2 and 3 (no cycle, not yet a member), and kind 7 for a space group only.
    // Nested groups are seen as the calling thread's current view shows them.
    bool canAddKey(const FixOrGroupKey& key) const;
    // Whether a member group names the id, directly or through nested groups (depth
    // first, in member order, as the calling thread's current view shows them). A group
    // met twice on the way (a cycle in a damaged file) is not walked again.
    bool containsGroup(Archive::ObjectId groupId) const;
    bool containsKey(const FixOrGroupKey& key) const { return indexOfKey(key) >= 0; }
    // Zero-based, -1 when absent.
    int indexOfKey(const FixOrGroupKey& key) const;
    // Before the position; -1 or a position at or past the end appends.
    void insertKey(const FixOrGroupKey& key, int position);
    // The first equal key; its former position, -1 when absent.
    int removeKey(const FixOrGroupKey& key);
    void removeKeysIf(const std::function<bool(const FixOrGroupKey&)>& predicate);

    // Sets the bits of the members the group stands for, in a bit set sized by the
    // caller (bits beyond it are left out): the elements of fixtures (kinds 1 and 7), the
    // member of kind 2 at byte 3 * 256 + byte 4, and nested groups recursively. Looks up
    // the stored database; missing fixtures and groups add nothing, and a group met twice
    // (a cycle in a damaged file) adds nothing more.
    void collectFixtures(bitvector& bits) const;
    // Sets the bit of the fixture of every member of kind 1 or 7 (its object id), in a
    // set sized by the caller (ids beyond it are left out); other members add nothing,
    // nested groups included.
    static void markFixtures(const Group& group, bitvector& fixtures);

    // Whether a stored group (not the caller's edit context) of that id is a space group.
    static bool isSpaceGroupId(Archive::ObjectId groupId);
    // False for reserved ids and stored fixture-type groups; true otherwise, also for ids
    // with no group.
    static bool isUserGroupId(Archive::ObjectId groupId);

    UserObjectId userId;
    // 0xAARRGGBB.
    uint32_t colour = 0;
    std::vector<FixOrGroupKey> keys;

private:
    GroupKind m_kind = GroupKind::User;
    FixtureModelKey m_fixtureModelKey;
    SpaceGroupRef m_space;
};
