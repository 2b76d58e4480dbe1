#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPoint>

#include "commands/patch_commands.h"
#include "commands/zelvo_undo_command.h"
#include "output/fixture_model_key.h"
#include "patch/patch_index.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/fixture_operations.h"
#include "stream/bitvector.h"

// One new fixture of a type per position, each with one instance in the space, all in
// the type's default group (made when the type has none).
class CreateFixtureCommand : public ZelvoUndoCommand
{
public:
    CreateFixtureCommand(FixtureModelKey fixtureModelKey, int32_t spaceId, const std::vector<QPoint>& positions,
                         const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const PellixOperations::FixtureDescription& description() const { return m_description; }
    const PellixOperations::FixtureCreation& creation() const { return m_creation; }
    const PellixOperations::InstancePlacement& placement() const { return m_placement; }

protected:
    // Instances each at their own angle, under another title.
    CreateFixtureCommand(const QString& title, FixtureModelKey fixtureModelKey, int32_t spaceId,
                         std::vector<PellixOperations::AngledPosition> positions, const EditingContext& editing);

    PellixOperations::InstancePlacement& placement() { return m_placement; }

private:
    void refreshSpace();

    std::vector<PellixOperations::AngledPosition> m_positions;
    PellixOperations::FixtureDescription m_description;
    PellixOperations::InstancePlacement m_placement;
    PellixOperations::FixtureCreation m_creation;
    PellixOperations::FixtureCleaner m_cleaner;
    TimelineBuildMap m_builds;
};

// Further instances of an existing fixture, one per position.
class CreateFixtureInstanceCommand : public ZelvoUndoCommand
{
public:
    CreateFixtureInstanceCommand(int32_t fixtureId, const PellixOperations::InstancePlacement& placement,
                                 const std::vector<QPoint>& positions, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& createdInstances() const { return m_created; }

private:
    void create();

    int32_t m_fixtureId;
    int32_t m_orderPosition = -1;
    std::vector<QPoint> m_positions;
    PellixOperations::InstancePlacement m_placement;
    bitvector m_created;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};

// Creates a number of fixtures of a type without instances and patches them one after
// the other from a start address of one universe, replacing the records in the way.
// Refused, with a message, when they would not all fit into the universe or not all of
// them could be numbered.
class CreateAndPatchFixturesCommand : public ZelvoUndoCommand
{
public:
    CreateAndPatchFixturesCommand(FixtureModelKey fixtureModelKey, uint64_t count, int32_t universeId,
                                  int32_t startAddress, const PatchIndex& recordsToReplace,
                                  const EditingContext& editing,
                                  PatchCompletion completion);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const PellixOperations::FixtureCreation& creation() const { return m_creation; }
    const PatchIndex& newRecords() const { return m_newRecords; }
    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }

private:
    bool checkRoom() const;
    void createFixtures();

    PellixOperations::FixtureDescription m_description;
    uint64_t m_count;
    int32_t m_universeId;
    int32_t m_nextAddress;
    PellixOperations::FixtureCreation m_creation;
    PellixOperations::FixtureCleaner m_cleaner;
    bitvector m_fixturesToDelete;
    PellixOperations::FixtureDeletion m_deletion;
    PatchIndex m_newRecords;
    PatchIndex m_recordsToReplace;
    PatchCompletion m_completion;
    TimelineBuildMap m_builds;
};
