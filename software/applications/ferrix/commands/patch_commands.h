#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/zelvo_undo_command.h"
#include "patch/patch_index.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "stream/bitvector.h"

// "Patch Fixtures", and what the patch does to the fixtures whose channels it takes over:
// unpatches them there, or deletes those it leaves neither patched nor placed. The
// fixtures of the records to add are the ones being patched, not taken over.
QString patchTitle(const PatchIndex& recordsToAdd, const PatchIndex& recordsToRemove,
                   const bitvector& fixturesToDelete);

// The caller hears which records a patch command wrote, after its first run only.
using PatchCompletion = std::function<void(const PatchIndex&)>;

// Puts a set of patch records in place of another (a new, copied or moved patch). The
// fixtures that the change leaves neither patched nor placed are deleted with it. Refused
// when there is nothing to add or controller 0 would exceed its channel limit.
class PatchFixturesCommand : public ZelvoUndoCommand
{
public:
    PatchFixturesCommand(const PatchIndex& recordsToAdd, const PatchIndex& recordsToRemove,
                         const EditingContext& editing,
                         PatchCompletion completion);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }

private:
    PatchIndex m_recordsToAdd;
    PatchIndex m_recordsToRemove;
    bitvector m_fixturesToDelete;
    PellixOperations::FixtureDeletion m_deletion;
    PatchCompletion m_completion;
    TimelineBuildMap m_builds;
};

// Removes a set of patch records, deleting the fixtures left neither patched nor placed.
class UnpatchFixturesCommand : public ZelvoUndoCommand
{
public:
    UnpatchFixturesCommand(const PatchIndex& recordsToRemove, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }

private:
    PatchIndex m_recordsToRemove;
    bitvector m_fixturesToDelete;
    PellixOperations::FixtureDeletion m_deletion;
    TimelineBuildMap m_builds;
};

// Hands the whole patch of one fixture, with its RDM UIDs, to another fixture at the same
// start addresses, and deletes the source fixture.
class MovePatchToFixtureCommand : public ZelvoUndoCommand
{
public:
    MovePatchToFixtureCommand(int32_t sourceFixtureId, int32_t targetFixtureId, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const PatchIndex& targetRecords() const { return m_targetRecords; }

private:
    int32_t m_sourceFixtureId;
    int32_t m_targetFixtureId;
    PatchIndex m_sourceRecords;
    PatchIndex m_targetRecords;
    std::vector<uint64_t> m_rdmUids;
    bitvector m_sourceFixture;
    PellixOperations::FixtureDeletion m_deletion;
    TimelineBuildMap m_builds;
};

// Deselects the fixtures with their elements and instances, in one batch.
void deselectFixtures(const EditingContext& editing, const bitvector& fixtures);
