#include "commands/station_space_commands.h"

#include <QtCore/QObject>

#include "appengine/plan/geometry_cache.h"
#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "stations/station.h"

SetStationSpaceLocationCommand::SetStationSpaceLocationCommand(const bitvector& stations, int32_t spaceId,
                                                               const EditingContext& editing,
                                                               GeometryCache* geometry)
    : ZelvoUndoCommand(QObject::tr("Set Device Position"), editing)
{
    if (!geometry)
        return;
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        const auto station = Archive::get<Station>(Archive::ObjectId(stationId));
        if (!station)
            return;
        const SpaceLocation target = geometry->mapToSpace(geometry->mapToCanvas(station->location), spaceId);
        m_moves.push_back({stationId, spaceId, target.position});
    });
}

SetStationSpaceLocationCommand::SetStationSpaceLocationCommand(PellixOperations::StationMoveList moves,
                                                               const EditingContext& editing, const QString& title)
    : ZelvoUndoCommand(title, editing), m_moves(std::move(moves))
{
}

void SetStationSpaceLocationCommand::apply()
{
    m_snapshot.run(*this, [this] {
        PellixOperations::moveStations(m_moves);
        // The snapshot holds every later run; the list is not needed any more.
        m_moves.clear();
    });
}

void SetStationSpaceLocationCommand::revert()
{
    m_snapshot.run(*this, {});
}
