#pragma once

#include <cstdint>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/station_operations.h"
#include "stream/bitvector.h"

class GeometryCache;

// Puts stations into other spaces, keeping each where it is on the plan; moved touch
// stations keep only the pages their new space reaches. The first run moves them, later
// runs replay (captures and replays).
class SetStationSpaceLocationCommand : public ZelvoUndoCommand
{
public:
    // From the property panel: every station of the set into the target space, at its
    // plan position expressed in that space.
    SetStationSpaceLocationCommand(const bitvector& stations, int32_t spaceId, const EditingContext& editing,
                                   GeometryCache* geometry);
    // From the station painter, which names the moves and the title.
    SetStationSpaceLocationCommand(PellixOperations::StationMoveList moves, const EditingContext& editing,
                                   const QString& title);

    bool prepare() override { return !m_moves.empty(); }
    void apply() override;
    void revert() override;

    const PellixOperations::StationMoveList& moves() const { return m_moves; }

private:
    PellixOperations::StationMoveList m_moves;
    UndoSnapshot m_snapshot;
};
