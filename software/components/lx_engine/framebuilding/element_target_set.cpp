/*
 * Expands the rows a timeline element is linked to into single fixture elements and settles the
 * slot that ranks it. The constructor does all the work, row by row: fixtures, groups, matrices
 * and spaces are looked up in the archive, and the elements they lead to pass through take. Its
 * mask is shared by the flat list and the order map, so an element lands in just one place, the
 * first that reaches it. The free functions derive slots from list positions, nesting depth and
 * rank, reading the archive afresh on each call.
 */
#include "framebuilding/element_target_set.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "framebuilding/bounded_sets.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/pixel_matrix.h"

namespace ElementTargetSetRules {

constexpr uint8_t CONTROLLER_KEY = 10;
constexpr uint8_t CONTENT_TARGET_KEY = 13;
constexpr uint8_t CONTROLLER_AUDIO_KEY = 19;

constexpr int32_t OTHER_GROUP_SLOT = 3500;
constexpr int32_t PLAIN_GROUP_SLOT = 3499;
constexpr int32_t PIXEL_MATRIX_SLOT = 1634;
constexpr int32_t SPACE_GROUP_SLOT = 1026;
constexpr int32_t ROOT_SPACE_SLOT = 1025;
constexpr int32_t SPACE_SLOT = 964;
// The step between neighbouring nesting depths: one level deeper raises a slot by 61, so an inner
// space outranks the one around it when their ids or ranks are equal.
constexpr int32_t SLOTS_PER_DEPTH = 61;
constexpr size_t GROUPS_RESERVED = 1867;

// The position of the first member key of that kind and id, -1 when none.
int memberPosition(Archive::ObjectId listId, FixOrGroupKey::Kind kind, uint32_t id)
{
    const auto list = Archive::get<Group>(listId);
    if (!list)
        return -1;
    // The index counts keys of every kind, so a key of another kind placed ahead also shifts the
    // result and the slot made from it.
    const auto& keys = list->keys;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].kind() == kind && keys[i].objectId() == id)
            return int(i);
    return -1;
}

} // namespace ElementTargetSetRules

ElementTargetSet::ElementTargetSet(const TimelineEl& element)
{
    using namespace ElementTargetSetRules;
    const int category = TimelineEl::kindCategory(element.kind());
    for (const FixOrGroupKey& key : element.linkedRows) {
        const uint32_t id = key.objectId();
        // Switched on as a byte so that the three numbered kinds can stand beside the named ones.
        // Those three only fill directKeys and set no slot.
        switch (uint8_t(key.kind())) {
        case uint8_t(FixOrGroupKey::Kind::Fixture):
            addFixture(id);
            // Set even when the fixture is gone from the archive and added no elements.
            setSlot(TargetSlots::FIXTURE);
            break;
        case uint8_t(FixOrGroupKey::Kind::FixtureElement):
            take(key.elementId(), elements);
            setSlot(TargetSlots::FIXTURE_ELEMENT);
            break;
        case uint8_t(FixOrGroupKey::Kind::Group): {
            // Fresh for each row: a group linked twice is walked twice, and the mask keeps its
            // elements from being listed again.
            std::set<uint32_t> visited;
            addGroup(id, category, visited);
            setSlot(groupSlot(int32_t(id)));
            break;
        }
        case uint8_t(FixOrGroupKey::Kind::PixelMatrix):
            addPixelMatrix(id);
            setSlot(pixelMatrixSlot(int32_t(id)));
            break;
        case CONTROLLER_KEY:
            directKeys.push_back(FixOrGroupKey::make(FixOrGroupKey::Kind(CONTENT_TARGET_KEY), uint16_t(id), 0));
            break;
        case CONTENT_TARGET_KEY:
            // The value of byte 3 goes into the upper half of the last argument and the lower half
            // is zero: 2 becomes 0x0200.
            directKeys.push_back(
                FixOrGroupKey::make(FixOrGroupKey::Kind(CONTENT_TARGET_KEY), uint16_t(id), uint16_t(key.byte(3) << 8)));
            break;
        case CONTROLLER_AUDIO_KEY:
            directKeys.push_back(key);
            break;
        case uint8_t(FixOrGroupKey::Kind::Space):
            addSpace(id, category);
            setSlot(spaceSlot(int32_t(id)));
            break;
        default:
            break;
        }
    }
}

uint32_t ElementTargetSet::indexCount() const
{
    // Positions may have gaps: with fixture orders 1 and 5 the keys are 0 and 4 and the count is
    // 5, not 2.
    if (!orderMap.empty())
        return orderMap.rbegin()->first + 1;
    return uint32_t(elements.size());
}

void ElementTargetSet::take(uint32_t elementId, std::vector<uint32_t>& list)
{
    // A repeat ends here quietly. The size check has to come before test, which needs an index
    // inside the mask; ids beyond it go on to setWithin and are not listed.
    if (elementId < mask.size() && mask.test(elementId))
        return;
    if (BoundedSets::setWithin(mask, elementId, "Fixture element"))
        list.push_back(elementId);
}

void ElementTargetSet::setSlot(int32_t value)
{
    // The first real slot wins, so the order of the linked rows matters. NO_SLOT is passed over
    // and leaves the choice to a later row, while the -1 of a missing matrix or space counts as a
    // slot.
    if (slotSet || value == TargetSlots::NO_SLOT)
        return;
    slot = value;
    slotSet = true;
}

void ElementTargetSet::addFixture(uint32_t fixtureId)
{
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return;
    for (const Archive::ObjectId elementId : fixture->elementIds)
        take(uint32_t(elementId), elements);
}

void ElementTargetSet::addFixtureInOrder(uint32_t fixtureId)
{
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return;
    const int32_t order = fixture->effectOrder;
    // A fixture without a usable order has no position, so its elements are left out instead of
    // being put at the end.
    if (order == 0 || order == Fixture::NO_EFFECT_ORDER)
        return;
    // Orders count from 1 and positions from 0: order 3 goes to key 2. Fixtures of equal order
    // share one list. The key is created even if every element was taken before, so it still
    // counts in indexCount.
    std::vector<uint32_t>& list = orderMap[uint32_t(order) - 1];
    for (const Archive::ObjectId elementId : fixture->elementIds)
        take(uint32_t(elementId), list);
}

void ElementTargetSet::addPixelMatrix(uint32_t matrixId)
{
    const auto matrix = Archive::get<PixelMatrix>(Archive::ObjectId(matrixId));
    if (!matrix)
        return;
    // One pixel can carry several elements, and an element may show up in several pixels; take
    // keeps the first.
    for (const auto& [position, pairs] : matrix->insidePixels())
        for (const PixelMatrix::Key& pair : pairs)
            take(pair.second, elements);
}

void ElementTargetSet::addGroup(uint32_t groupId, int category, std::set<uint32_t>& visited)
{
    // A group that holds itself through nested groups (a damaged file) is walked once.
    if (!visited.insert(groupId).second)
        return;
    const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
    if (!group)
        return;
    // A space group is not expanded like other groups: plain elements take its fixtures by effect
    // order, preset and media elements take its pixel matrix, and other categories get nothing
    // from it.
    if (group->isSpaceGroup()) {
        if (category == TimelineEl::PlainCategory) {
            for (const FixOrGroupKey& member : group->keys)
                if (member.kind() == FixOrGroupKey::Kind::Fixture)
                    addFixtureInOrder(member.objectId());
        } else if (category == TimelineEl::PresetCategory || category == TimelineEl::MediaCategory) {
            if (group->pixelMatrixId() >= 0)
                addPixelMatrix(uint32_t(group->pixelMatrixId()));
        }
        return;
    }
    for (const FixOrGroupKey& member : group->keys) {
        switch (member.kind()) {
        case FixOrGroupKey::Kind::Fixture:
            addFixture(member.objectId());
            break;
        case FixOrGroupKey::Kind::FixtureElement:
            take(member.elementId(), elements);
            break;
        case FixOrGroupKey::Kind::Group:
            // The category goes along because a nested group may be a space group, and visited is
            // shared so that a group reached by two paths is walked once.
            addGroup(member.objectId(), category, visited);
            break;
        default:
            break;
        }
    }
}

void ElementTargetSet::addSpace(uint32_t spaceId, int category)
{
    if (category == TimelineEl::PlainCategory) {
        // Fixtures come in ascending id order, which settles the order of elements among fixtures
        // with the same effect order.
        const bitvector fixtures = UsageTracker::fixturesInSpace(int32_t(spaceId), 2);
        for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
            addFixtureInOrder(uint32_t(id));
    } else if (category == TimelineEl::PresetCategory || category == TimelineEl::MediaCategory) {
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        if (space && space->pixelMatrixId != Space::NO_PIXEL_MATRIX)
            addPixelMatrix(space->pixelMatrixId);
    }
}

int groupSlot(int32_t groupId)
{
    using namespace ElementTargetSetRules;
    const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
    if (!group)
        return TargetSlots::NO_SLOT;
    // Counted down by list position, so earlier groups rank higher: position 0 gives 3499,
    // position 4 gives 3495.
    if (group->isPlainGroup()) {
        const int position = memberPosition(Group::ALL_GROUPS, FixOrGroupKey::Kind::Group, uint32_t(groupId));
        return position < 0 ? TargetSlots::NO_SLOT : PLAIN_GROUP_SLOT - position;
    }
    if (group->isSpaceGroup()) {
        // For a group of rank 3 in a space two levels below the root: 1026 + 61 * 2 + 3 = 1151.
        const auto [depth, found] = spaceNestingDepth(group->spaceId());
        if (!found)
            return TargetSlots::NO_SLOT;
        return SPACE_GROUP_SLOT + SLOTS_PER_DEPTH * depth + spaceGroupRank(*group);
    }
    return groupId == int32_t(Group::ALL_FIXTURES) ? OTHER_GROUP_SLOT + 1 : OTHER_GROUP_SLOT;
}

int pixelMatrixSlot(int32_t matrixId)
{
    using namespace ElementTargetSetRules;
    const int position = memberPosition(Group::ALL_PIXEL_MATRICES, FixOrGroupKey::Kind::PixelMatrix, uint32_t(matrixId));
    return position < 0 ? -1 : PIXEL_MATRIX_SLOT - position;
}

int spaceSlot(int32_t spaceId)
{
    using namespace ElementTargetSetRules;
    const auto [depth, found] = spaceNestingDepth(spaceId);
    if (!found)
        return -1;
    // The root has a fixed slot; below it the id tells spaces of one depth apart. Space 5 at depth
    // 1 gives 964 + 61 + 5 = 1030.
    return depth == 0 ? ROOT_SPACE_SLOT : SPACE_SLOT + SLOTS_PER_DEPTH * depth + spaceId;
}

std::pair<int, bool> spaceNestingDepth(int32_t spaceId)
{
    auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    if (!space)
        return {0, false};
    // A damaged file whose parents form a cycle is walked once round.
    std::set<int32_t> seen{spaceId};
    int depth = 0;
    // The step expression reads the space loaded in the body, so space must be replaced before the
    // next round. With parents 4 to 9 and back to 4, the walk from 4 counts 9, meets 4 again and
    // stops at depth 1.
    for (int32_t parent = int32_t(space->location.spaceId); parent != -1; parent = int32_t(space->location.spaceId)) {
        if (!seen.insert(parent).second)
            break;
        space = Archive::get<Space>(Archive::ObjectId(parent));
        // A missing parent ends the count but not the search: the depth so far is returned as
        // found.
        if (!space)
            break;
        ++depth;
    }
    return {depth, true};
}

int spaceGroupRank(const Group& group)
{
    std::vector<std::pair<int32_t, uint32_t>> ranks;
    // Only capacity; more groups still fit.
    ranks.reserve(ElementTargetSetRules::GROUPS_RESERVED);
    auto it = Archive::iterate<Group>();
    while (it.advance())
        if (it->spaceId() == group.spaceId())
            ranks.emplace_back(it->userId.number(), uint32_t(it->objectId()));
    // Sorted by user number, then by object id, so that groups sharing a number keep a fixed
    // order: numbers 2, 5, 5 with ids 40, 30, 12 rank as 40, 12, 30.
    std::sort(ranks.begin(), ranks.end());
    for (size_t i = 0; i < ranks.size(); ++i)
        if (ranks[i].second == uint32_t(group.objectId()))
            return int(i);
    return 0;
}
