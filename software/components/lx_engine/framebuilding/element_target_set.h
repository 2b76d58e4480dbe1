#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "output/fix_or_group_key.h"
#include "framebuilding/bounded_sets.h"
#include "programming/timeline_el.h"
#include "stream/bitvector.h"

class Group;

// The fixture elements that a timeline element's targets reach, each once, in the order
// they were reached, with the targets that are not expanded and the precedence slot of
// the element. Built once per element for one builder call.
class ElementTargetSet
{
public:
    // Element ids at or beyond this have no bit: they are skipped (and logged).
    static constexpr uint32_t MASK_BITS = BoundedSets::ELEMENTS;

    explicit ElementTargetSet(const TimelineEl& element);

    // The length of the flat list, or the largest fixture-order position plus one when
    // the order map is used.
    uint32_t indexCount() const;

    std::vector<uint32_t> elements;
    // Fixture-order position -> element ids; used instead of elements when not empty.
    std::map<uint32_t, std::vector<uint32_t>> orderMap;
    bitvector mask = bitvector(MASK_BITS);
    std::vector<FixOrGroupKey> directKeys;
    int32_t slot = 0;
    bool slotSet = false;

private:
    void take(uint32_t elementId, std::vector<uint32_t>& list);
    void setSlot(int32_t value);
    void addFixture(uint32_t fixtureId);
    void addFixtureInOrder(uint32_t fixtureId);
    void addPixelMatrix(uint32_t matrixId);
    void addGroup(uint32_t groupId, int category, std::set<uint32_t>& visited);
    void addSpace(uint32_t spaceId, int category);
};

// Slots of targets; more specific targets rank higher. NO_SLOT where the rules define
// none (a plain group missing from group 0, a space group whose space is gone).
namespace TargetSlots {
constexpr int32_t NO_SLOT = INT32_MIN;
constexpr int32_t FIXTURE_ELEMENT = 4095;
constexpr int32_t FIXTURE = 4094;
} // namespace TargetSlots

int groupSlot(int32_t groupId);
int pixelMatrixSlot(int32_t matrixId);
int spaceSlot(int32_t spaceId);
// (depth, found): the number of parent links to the root space.
std::pair<int, bool> spaceNestingDepth(int32_t spaceId);
int spaceGroupRank(const Group& group);
