#pragma once

#include <cstdint>
#include <map>

#include "commands/zelvo_undo_command.h"
#include "discovery/discovered_fixture_set.h"
#include "output/universe_address.h"
#include "patch/patch_index.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

class FixtureLibrary;
class FixtureModel;

// Turns what a discovery found on one output universe into project content: a fixture
// (and, when needed, its fixture type from the library) for every device that has none,
// the devices' RDM UIDs on the fixtures that carry them now, every device patched at its
// discovered address, and the fixtures patched on the universe before but not discovered
// deleted. Everything that could stop it half way (fixture types, fixture numbers and the
// capacities) is tested before anything changes. Captures and replays.
class CommitDiscoveredFixturesCommand : public ZelvoUndoCommand
{
public:
    CommitDiscoveredFixturesCommand(const EditingContext& editing, const FixtureLibrary* fixtureLibrary,
                                    const UniverseAddress& address, const DiscoveredFixtureSet& discovered,
                                    const PatchIndex& currentPatch);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& committedFixtures() const { return m_committed; }
    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }

private:
    // A fixture type a row needs: the library's definition and, when the project holds
    // the type already, its id there (else -1).
    struct TypeSource
    {
        const FixtureModel* definition = nullptr;
        int32_t projectId = -1;
    };

    bool collectTypes();
    bool checkCapacity() const;
    void commit();
    int32_t createFixtureFor(const DiscoveredFixtureRow& row);

    const FixtureLibrary* m_fixtureLibrary;
    int32_t m_universeId = -1;
    DiscoveredFixtureSet m_discovered;
    bitvector m_committed;
    std::map<uint32_t, TypeSource> m_types;
    PatchIndex m_newPatch;
    PatchIndex m_oldPatch;
    bitvector m_fixturesToDelete;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};
