#pragma once

#include <cstdint>
#include <functional>

#include "output/fixture_model_key.h"
#include "patch/patch_index.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/fixture_operations.h"
#include "stream/bitvector.h"

class PatchCache;
class PatchUsageCalculator;

// What the fixture, patch and space commands share: the patch of a fixture built at the
// addresses of another patch, the fixtures a patch change leaves neither patched nor
// placed, the split of the fixtures of deleted instances, a fixture type described for
// creation, the undo and redo of a batch creation with its fixture-type group, and the
// reassignment of an instance. GUI thread; the edits run inside the calling command's
// edit context.
namespace ZelvoOperations {

inline constexpr size_t FIXTURE_SET_BITS = 2000;

// The fixture's records for the patch group, at the universe from the first address on,
// as the calling thread sees the fixture (so that a fixture created in the open edit
// context has its patch too).
void addFixturePatch(PatchIndex& records, int32_t fixtureId, int32_t patchGroup, int32_t universeId,
                     uint16_t firstAddress);
// The given fixture patched where the source's patch-group blocks start.
PatchIndex repatchRecords(const PatchIndex& source, int32_t fixtureId);
// The fixtures that would be left without patch and without instance once the records
// are taken away.
bitvector orphanedFixtures(const PatchIndex& records, const PatchCache& cache);
// The fixtures all of whose instances are in the set: the patched ones go to patched,
// the others to fixtures.
void splitPatchedFixtures(const bitvector& instances, const PatchCache& cache, bitvector& patched,
                          bitvector& fixtures);
// The type's key, id and class values; false (the rest left as it was) when the project
// does not hold the type.
bool describeFixtureType(FixtureModelKey key, PellixOperations::FixtureDescription& description);

// Puts a batch creation back after undoFixtureCreation, group and member positions
// included, then what the cleaner took out.
void redoFixtureCreation(PellixOperations::FixtureCreation& creation, PellixOperations::FixtureCleaner& cleaner,
                         PellixOperations::TimelineBuildMap& builds);
// Takes a batch creation out: the member keys (keeping their positions), the group when
// it is left empty, what addresses the fixtures, and the fixtures themselves.
void undoFixtureCreation(PellixOperations::FixtureCreation& creation, PellixOperations::FixtureCleaner& cleaner,
                         PellixOperations::TimelineBuildMap& builds);

// The instance belongs to the fixture from now on; a type of another class gives it that
// type's default shape.
void reassignFixtureInstance(int32_t fixtureId, int32_t instanceId);

} // namespace ZelvoOperations

// Whether the patch may grow as `addChanges` describes it, the records about to be
// replaced left out of the count; otherwise the user is told that controller 0's channel
// limit would be exceeded, and the answer is false. A capacity of 0 has no limit.
bool checkPatchCapacity(const PatchIndex& replaced, const std::function<void(PatchUsageCalculator&)>& addChanges);
// The channels controller 0's patch would use after the change, without asking anyone.
int64_t patchUsageTotal(const PatchIndex& replaced, const std::function<void(PatchUsageCalculator&)>& addChanges);
