#pragma once

#include <cstdint>

#include "groups/group.h"
#include "output/fixture.h"
#include "ru_dev/commands/renumber_objects_command.h"
#include "ru_dev/operations/timeline_operations.h"
#include "scenes/scene.h"

// The renumberings the property pages push, one class per kind so that renumbering the
// same single object again merges only with its own kind.

// "Set Fixture Number": fixtures share one pool of numbers across the project.
class SetFixtureNumberCommand : public RenumberObjectsCommand<Fixture>
{
public:
    SetFixtureNumberCommand(int32_t fixtureId, uint32_t number, QUndoCommand* parent = nullptr);
};

// "Set Scene Number": scenes share one pool of numbers across the project.
class SetSceneNumberCommand : public RenumberObjectsCommand<Scene>
{
public:
    SetSceneNumberCommand(int32_t sceneId, uint32_t number, QUndoCommand* parent = nullptr);
};

// "Set Group Number". Frame arrays name the groups of a space by number, so renumbering a
// space group rebuilds the timelines that render any group of that space, after every run.
class SetGroupNumberCommand : public RenumberObjectsCommand<Group>
{
public:
    SetGroupNumberCommand(int32_t groupId, uint32_t number, QUndoCommand* parent = nullptr);

    void afterRenumber(Archive::ObjectId objectId) override;
    void afterEdit() override;

private:
    PellixOperations::TimelineBuildMap m_builds;
};
