#pragma once

#include <vector>

#include "commands/zelvo_undo_command.h"
#include "output/fixture_model_key.h"
#include "ru_dev/operations/fixture_type_operations.h"
#include "stream/bitvector.h"

class FixtureLibrary;
class FixtureModel;

// Adds fixture types from the fixture library to the project and removes unused ones, in
// one undoable step, as the user ticks and unticks types in the fixture-library helper.
// Types that a fixture still uses, keys the project already holds and keys the library
// does not know are left out when the command is built.
//
// The command never captures a snapshot: it keeps the removed types themselves and puts
// them back under their ids, so the types it created get the same ids on every redo. After
// an apply it keeps the types that apply removed; after a revert, those it created.
class AddAndRemoveFixtureModelsCommand : public ZelvoUndoCommand
{
public:
    AddAndRemoveFixtureModelsCommand(const std::vector<FixtureModelKey>& keysToAdd,
                                     const std::vector<FixtureModelKey>& keysToRemove, const EditingContext& editing,
                                     const FixtureLibrary* fixtureLibrary);

    bool prepare() override;
    void apply() override;
    void revert() override;

    const bitvector& createdFixtureModels() const { return m_created; }
    const bitvector& fixtureModelsToRemove() const { return m_toRemove; }
    const bitvector& neededFunctionIndices() const { return m_neededFunctions; }

private:
    const FixtureLibrary* m_fixtureLibrary;
    // Entries of that fixture library; emptied by the first apply.
    std::vector<const FixtureModel*> m_toAdd;
    bitvector m_created;
    bitvector m_toRemove;
    bitvector m_neededFunctions;
    PellixOperations::RemovedFixtureModels m_kept;
};
