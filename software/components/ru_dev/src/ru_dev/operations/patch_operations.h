#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "patch/patch_index.h"
#include "ru_dev/operations/patch_change_collector.h"
#include "ru_dev/operations/space_operations.h"

// Writing the patch into the universes. Every command that changes the patch keeps the
// records it takes away and the records it adds, and hands them to these operations in
// its apply and revert steps; they write each universe's patch set inside the command's
// open edit context and mark what depends on the patch (frame arrays of the fixtures'
// timelines, the controllers' channel loads, DALI interfaces) for recomputation. Only
// fixture records are written; records of a secondary patch are left as they are.
namespace PellixOperations {

// Levels of the channels that a record leaves on a universe that keeps its own channel
// levels (sACN), in record and channel order.
using ChannelLevels = std::vector<uint8_t>;

// Why a record cannot be written.
enum class PatchProblem
{
    None,
    MissingUniverse,  // its universe does not exist in the edit
    BeyondUniverse,   // its channels run past the universe's channel count
    Overlap,          // its channels overlap those of another fixture
};

struct PatchConflict
{
    PatchProblem problem = PatchProblem::None;
    PatchRecordContainer::Entry entry;
};

// The first record that cannot be written over the patch as the edit sees it, the
// container's own earlier records included; problem None when all can.
PatchConflict findPatchConflict(const PatchRecordContainer& records);

// Raised by patchRecords before anything is written, so that the command's edit aborts.
class PatchRefused : public std::runtime_error
{
public:
    explicit PatchRefused(const PatchConflict& conflict);
    const PatchConflict& conflict() const { return m_conflict; }

private:
    PatchConflict m_conflict;
};

// Inserts every record into its universe's patch set, in container order, after checking
// all of them (PatchRefused). With saved levels, the channels of records on sACN
// universes take the next levels of the list in turn.
void patchRecords(const PatchRecordContainer& records, const ChannelLevels* savedLevels, TimelineBuildMap& builds);
// Erases every record from its universe's patch set; a universe that no longer exists is
// passed over. With a level list, the levels of the records' channels on sACN universes
// are appended to it and set to full (255).
void unpatchRecords(const PatchRecordContainer& records, ChannelLevels* savedLevels, TimelineBuildMap& builds);

// The same under the names of the commands that add and take away patch points.
inline void applyPatch(const PatchIndex& patch, TimelineBuildMap& builds)
{
    patchRecords(patch, nullptr, builds);
}
inline void removePatch(const PatchIndex& patch, TimelineBuildMap& builds)
{
    unpatchRecords(patch, nullptr, builds);
}
inline void restorePatchRecords(const PatchRecordContainer& records, const ChannelLevels* savedLevels,
                                TimelineBuildMap& builds)
{
    patchRecords(records, savedLevels, builds);
}
inline void removePatchRecords(const PatchRecordContainer& records, ChannelLevels* savedLevels,
                               TimelineBuildMap& builds)
{
    unpatchRecords(records, savedLevels, builds);
}

} // namespace PellixOperations
