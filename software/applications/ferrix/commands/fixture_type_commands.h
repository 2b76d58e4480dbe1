#pragma once

#include <cstdint>

#include <QtCore/QPointF>

#include "commands/zelvo_undo_command.h"
#include "output/fixture_model_key.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

class GeometryCache;

// Gives a fixture another fixture type of the project with as many elements, of the same
// class (DALI or not). The patch stays where it was when the new type needs no more
// channels, and is taken away when it needs more; the fixture moves to the new type's
// default group, its instances take the new type's default size and shape, and the static
// scenes keep only what the new type can play.
class ChangeFixtureTypeCommand : public ZelvoUndoCommand
{
public:
    ChangeFixtureTypeCommand(int32_t fixtureId, FixtureModelKey fixtureModelKey, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

    int oldChannelCount() const { return m_oldChannelCount; }
    int newChannelCount() const { return m_newChannelCount; }

private:
    void changeType();

    int32_t m_fixtureId;
    FixtureModelKey m_oldKey = FixtureModelKey(0xFFFFFFFFu);
    int32_t m_oldTypeId = -1;
    int m_oldChannelCount = 0;
    FixtureModelKey m_newKey;
    int32_t m_newTypeId = -1;
    int m_newChannelCount = 0;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};

// Makes placed instances belong to one fixture, in that fixture's space. A fixture that
// loses every instance is deleted, or, when it is patched, stays unplaced and stripped of
// its uses.
class CombineFixtureInstancesCommand : public ZelvoUndoCommand
{
public:
    CombineFixtureInstancesCommand(const bitvector& instances, int32_t targetFixtureId, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& fixturesToDelete() const { return m_unpatched; }
    const bitvector& fixturesToClean() const { return m_patched; }

private:
    void combine();
    void refreshTargetSpace();

    bitvector m_instances;
    bitvector m_keptSelection;
    int32_t m_targetFixtureId;
    int32_t m_targetSpaceId;
    bitvector m_unpatched;
    bitvector m_patched;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};

// Copies instances together with their fixtures into a space, shifted on the plan by an
// offset. The copies are numbered on from their originals and join their types' default
// groups.
class CopyFixtureInstanceCommand : public ZelvoUndoCommand
{
public:
    CopyFixtureInstanceCommand(const bitvector& instances, int32_t targetSpaceId, const QPointF& offset,
                               const EditingContext& editing, GeometryCache* geometryCache);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // The instances to copy; after the first run, the copies.
    const bitvector& instances() const { return m_instances; }

private:
    void copy();

    GeometryCache* m_geometryCache;
    bitvector m_instances;
    int32_t m_targetSpaceId;
    QPointF m_offset;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};
