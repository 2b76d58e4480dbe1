#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "archive/object_ptr.h"
#include "output/custom_properties.h"
#include "output/fixture_model_key.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/fixture_type_operations.h"
#include "ru_dev/operations/group_operations.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

class Fixture;
class FixtureElement;
class FixtureInstance;

// Deleting fixtures and their instances touches most of a project: the fixture objects
// with their elements, every group and timeline that names them, custom properties, DALI
// scenes, pixel matrices, static scenes and the fixture-type groups left empty. The whole
// deletion runs inside the calling command's edit context and keeps, in one record, what
// puts every object back under its old id.
namespace PellixOperations {

inline constexpr size_t INSTANCE_SET_BITS = 4000;
inline constexpr size_t FIXTURE_TYPE_SET_BITS = 64;

// Called with each deleted fixture id, after the fixture has left its array.
using FixtureDeletionCallback = std::function<void(unsigned)>;

// The undo record of deleteFixturesAndInstances. Filled by one apply, put back by
// restore, emptied by clear; restore alone never empties it.
struct FixtureDeletion
{
    FixtureCleaner cleaner;
    std::vector<Archive::ConstObjectPtr<Fixture>> removedFixtures;
    std::vector<Archive::ConstObjectPtr<FixtureElement>> removedElements;
    std::vector<Archive::ConstObjectPtr<FixtureInstance>> removedInstances;
    // Fixture id to its former custom property values.
    std::map<uint32_t, CustomProperties::NamedValues> customProperties;
    std::set<FixtureModelKey> fixtureModelKeys;
    // One bit per fixture type used by a deleted fixture.
    bitvector fixtureModelIds = bitvector(FIXTURE_TYPE_SET_BITS);
    // Filled by an owner that also removes fixture types; put back first on restore.
    RemovedFixtureModels removedFixtureModels;
    GroupMembershipUndo groupMemberships;
    GroupRemovals groupRemovals;
    TimelineUndoEntries timelineUndo;

    void restore(TimelineBuildMap& builds);
    void clear();
};

// Deletes the instances, then the fixtures (ascending ids), cleaning the fixtures out of
// what addresses them; fixture-type groups left empty go as well. With both sets empty
// only the callback is released.
void deleteFixturesAndInstances(FixtureDeletion& deletion, const bitvector& fixtures, const bitvector& instances,
                                FixtureDeletionCallback callback, TimelineBuildMap& builds);

// The steps of deleteFixturesAndInstances.
void deleteFixtureInstances(FixtureDeletion& deletion, const bitvector& instances);
void deleteFixture(FixtureDeletion& deletion, uint32_t fixtureId, FixtureDeletionCallback callback,
                   TimelineBuildMap& builds);
// Removes the fixture from its array and its number from the pool; answers the removed
// version (null when there was none).
Archive::ConstObjectPtr<Fixture> removeFixtureObject(uint32_t fixtureId, FixtureDeletionCallback& callback);
Archive::ConstObjectPtr<FixtureInstance> removeFixtureInstanceObject(uint32_t instanceId);
void removeEmptyDefaultGroups(FixtureDeletion& deletion, TimelineBuildMap& builds);
void restoreFixtureObject(const Archive::ConstObjectPtr<Fixture>& fixture);

// Takes the fixtures of the set out of the fixture order (position -1), answering their
// former positions; restoreFixtureOrder puts them back.
std::map<uint32_t, int32_t> clearFixtureOrder(const bitvector& fixtures);
void restoreFixtureOrder(const std::map<uint32_t, int32_t>& positions);

} // namespace PellixOperations
