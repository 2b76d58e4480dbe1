/*
 * Fills one map per command, keyed by station id, from a bit set of stations, and trades its
 * values with the archive on each run. The constructors look every id up first, so a station that
 * is gone, or that cannot take the change, gets no entry, and an empty map makes prepare refuse.
 * After a run the map holds the replaced values. That is why a merge keeps the older map and lets
 * the newer one go.
 */
#include "ru_dev/commands/station_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/placed_move.h"
#include "ru_dev/operations/existing_objects.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace station_commands_detail {

// Calls f(station id, committed station) for each existing station of the set, ascending.
template <class F>
void forEachStation(const bitvector& stations, F&& f)
{
    // The station pointer is held only while f runs, so f has to copy out whatever it wants to
    // keep.
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        if (const auto station = Archive::get<Station>(Archive::ObjectId(stationId)))
            f(stationId, *station);
    });
}

} // namespace station_commands_detail

using namespace station_commands_detail;

// --- Positions ---------------------------------------------------------------------------

SetStationPositionCommand::SetStationPositionCommand() : ArchiveCommand(QObject::tr("Set Device Position")) {}

SetStationPositionCommand::SetStationPositionCommand(const bitvector& stations, std::optional<double> x,
                                                     std::optional<double> y)
    : SetStationPositionCommand()
{
    forEachStation(stations, [&](uint32_t stationId, const Station& station) {
        // A coordinate that was not given falls back to the current one, which makes its offset 0:
        // a station at (3, 4) with x = 10 and no y gets the offset (7, 0).
        const QPointF& current = station.location.position;
        enter(stationId, station, QPointF(x.value_or(current.x()), y.value_or(current.y())) - current);
    });
}

void SetStationPositionCommand::enter(uint32_t stationId, const Station& station, const QPointF& requestedOffset)
{
    if (const std::optional<QPointF> target = PellixOperations::placedMoveTarget(station.location, requestedOffset))
        m_positions[stationId] = *target;
}

int SetStationPositionCommand::id() const
{
    return CommandIds::mergeIdOf<SetStationPositionCommand>();
}

bool SetStationPositionCommand::mergeWith(const QUndoCommand* other)
{
    // The cast accepts an offset command too, as that is a subclass. For a drag 0, 5, 9 this map
    // holds 0 and the newer one 5; dropping the 5 lets one undo go from 9 back to 0.
    const auto* newer = dynamic_cast<const SetStationPositionCommand*>(other);
    // Nothing is taken: this command holds the positions from before the first step.
    return newer && !newer->isObsolete() && CommandIds::sameKeys(m_positions, newer->m_positions);
}

OffsetStationPositionCommand::OffsetStationPositionCommand(const bitvector& stations, const QPointF& offset)
{
    forEachStation(stations,
                   [&](uint32_t stationId, const Station& station) { enter(stationId, station, offset); });
}

// --- Tagged skins ------------------------------------------------------------------------

SetTouchStationTaggedSkinMapCommand::SetTouchStationTaggedSkinMapCommand(const bitvector& stations,
                                                                         const SkinMap& skins)
    : ArchiveCommand(QObject::tr("Assign Skins to Tags"))
{
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        if (Archive::get<TouchStation>(Archive::ObjectId(stationId)))
            m_skins[stationId] = skins;
    });
}

int SetTouchStationTaggedSkinMapCommand::id() const
{
    return CommandIds::mergeIdOf<SetTouchStationTaggedSkinMapCommand>();
}

bool SetTouchStationTaggedSkinMapCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetTouchStationTaggedSkinMapCommand*>(other);
    // As with positions, the older maps stay here untouched. Differing station sets must not
    // merge, since the earlier skins of a station held only by the newer command would be lost.
    return newer && !newer->isObsolete() && CommandIds::sameKeys(m_skins, newer->m_skins);
}

void SetTouchStationTaggedSkinMapCommand::swap()
{
    for (auto& [stationId, skins] : m_skins) {
        auto station = PellixOperations::editExisting<TouchStation>(stationId);
        // The old map is copied before it is overwritten, because the tag index must be cleared
        // with the old tags and filled with the new ones. With {5: 1} on the station and {7: 2}
        // held, the station ends with {7: 2}, the index lists it under tag 7 and the entry holds
        // {5: 1}.
        SkinMap kept = station->taggedSkins;
        UsageTracker::removeStationSkinTags(int32_t(stationId), kept);
        station->taggedSkins = skins;
        UsageTracker::addStationSkinTags(int32_t(stationId), station->taggedSkins);
        skins = std::move(kept);
    }
}
