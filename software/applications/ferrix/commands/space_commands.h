#pragma once

#include <cstdint>

#include <QtCore/QPointF>
#include <QtGui/QPolygonF>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

class SpaceEditingHooks;
class ZelvoPreferences;

// A space drawn on the plan inside a parent. Besides the space (with its pixel matrix,
// sampler, colour and own scene) it adopts what its outline encloses in the parent: child
// spaces, fixtures whose every instance lies inside, and stations. Captures and replays.
class CreateSpaceCommand : public ZelvoUndoCommand
{
public:
    // The deepest a space may lie: the number of parent steps from it to the top space.
    static constexpr int MAX_DEPTH = 10;

    // The position in the parent's coordinates, the outline relative to the position.
    // nextSpaceColour: the project's counter of space colours, which the new space advances;
    // the preferences give the fade time of the space's own scene (may be null).
    CreateSpaceCommand(int32_t parentId, const QPointF& position, const QPolygonF& outline,
                       const EditingContext& editing,
                       uint32_t& nextSpaceColour, const ZelvoPreferences* preferences);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // -1 until the first run.
    int32_t spaceId() const { return m_spaceId; }
    const bitvector& enclosedSpaces() const { return m_enclosedSpaces; }

private:
    void create();
    void adoptFixtureInstances(const QPolygonF& placed);
    void adoptStations(const QPolygonF& placed);

    uint32_t* m_nextSpaceColour;
    const ZelvoPreferences* m_preferences;
    int32_t m_parentId;
    QPointF m_position;
    QPolygonF m_outline;
    bitvector m_enclosedSpaces;
    int32_t m_spaceId = -1;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};

// Deletes the selected spaces (never the top space) with their child spaces at every depth
// and what exists only inside them: fixture instances, fixtures left without instances
// (patched ones stay, without instances), space groups with their pixel matrices and
// samplers, scenes and stations, and every reference to them. Captures and replays.
class DeleteSpacesCommand : public ZelvoUndoCommand
{
public:
    // The space editor (may be null) ends a drag of a space about to go.
    DeleteSpacesCommand(const bitvector& spaces, const EditingContext& editing, SpaceEditingHooks* spaceEditor);

    bool prepare() override;
    void apply() override { run(); }
    void revert() override { run(); }
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& spaces() const { return m_spaces; }
    int32_t spaceToActivate() const { return m_spaceToActivate; }
    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }
    const bitvector& patchedFixtures() const { return m_patchedFixtures; }

private:
    void run();
    void deleteAll();
    void deleteGroups();

    SpaceEditingHooks* m_spaceEditor;
    bitvector m_spaces;
    int32_t m_spaceToActivate = -1;
    bitvector m_survivingAncestors;
    bitvector m_instances;
    bitvector m_fixturesToDelete;
    bitvector m_patchedFixtures;
    bitvector m_groups;
    bitvector m_scenes;
    bitvector m_stations;
    bitvector m_otherTouchStations;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};
