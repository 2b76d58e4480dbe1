/*
 * Changes the position, outline or type of spaces by exchanging maps held in the commands with the
 * stored values, so that one swap() serves both directions. While swapping, the commands gather
 * the affected timeline builds in m_builds, and afterEdit() then queues and clears them, so it has
 * to follow swap(). The shape command does more beforehand: its prepare() moves outlines to the
 * origin and spreads the shift over the positions of the space and its contents. The closing
 * function collects builds for the groups of a space when one of its space groups is renumbered.
 */
#include "ru_dev/commands/space_shape_commands.h"

#include <algorithm>

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/timeline_build_queue.h"
#include "ru_dev/operations/existing_objects.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"
#include "stations/station.h"

namespace space_shape_commands_detail {

constexpr size_t SPACE_BITS = 30;

template <class Map>
bitvector spacesOf(const Map& map)
{
    bitvector spaces(SPACE_BITS);
    // The set has bits for ids 0 to 29 only, so a higher id is passed over instead of being set
    // out of range: keys 2 and 31 give a set with just 2.
    for (const auto& entry : map)
        if (entry.first < SPACE_BITS)
            spaces.set(entry.first);
    return spaces;
}

template <class T>
QPointF currentPosition(uint32_t objectId)
{
    return PellixOperations::currentExisting<T>(objectId)->location.position;
}

// The entry of the map, or the object's current position when the map has none yet.
template <class T>
QPointF& entryOrCurrent(PellixOperations::PositionMap& positions, uint32_t objectId)
{
    // A pending entry wins over the stored position. A space that is shifted both for its own
    // outline and for its parent's therefore adds up both offsets instead of losing one.
    const auto it = positions.find(objectId);
    if (it != positions.end())
        return it->second;
    return positions.emplace(objectId, currentPosition<T>(objectId)).first->second;
}

// Every object of the set at its current position minus the offset.
template <class T>
void shiftBack(const bitvector& objects, const QPointF& offset, PellixOperations::PositionMap& positions)
{
    // This starts from the stored position and overwrites an entry, unlike entryOrCurrent(), so it
    // suits objects that are listed under one space only.
    UsageBits::forEachBit(objects, [&](uint32_t id) { positions[id] = currentPosition<T>(id) - offset; });
}

template <class T>
void dropUnchanged(PellixOperations::PositionMap& positions)
{
    // QPointF compares with a tolerance, so a position that differs by mere rounding counts as
    // unchanged.
    std::erase_if(positions, [](const auto& entry) { return entry.second == currentPosition<T>(entry.first); });
}

// Passed to allowedSpaceOffset() as its function on offsets; it hands the offset back unaltered.
QPointF identity(const QPointF& offset)
{
    return offset;
}

} // namespace space_shape_commands_detail

using namespace space_shape_commands_detail;

// --- Position ----------------------------------------------------------------------------

SetSpacePositionCommand::SetSpacePositionCommand(const bitvector& spaces, std::optional<double> x,
                                                 std::optional<double> y)
    : ArchiveCommand(QObject::tr("Set Space Position"))
{
    UsageBits::forEachBit(spaces, [&](uint32_t spaceId) {
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        if (!space)
            return;
        const QPointF& current = space->location.position;
        const QPointF wanted(x.value_or(current.x()), y.value_or(current.y()));
        // The wish is cut down to what is allowed. Example: a space at (4, 4) with x = 10 asks for
        // (6, 0); if (3, 0) is allowed, its target is (7, 4). An allowed offset of zero makes no
        // entry.
        const QPointF allowed = PellixOperations::allowedSpaceOffset(*space, wanted - current, &identity);
        if (allowed.x() != 0 || allowed.y() != 0)
            m_positions[spaceId] = current + allowed;
    });
}

// Takes the positions as they are, without the limit that the other constructor applies.
SetSpacePositionCommand::SetSpacePositionCommand(const PellixOperations::PositionMap& positions)
    : ArchiveCommand(QObject::tr("Set Space Position")), m_positions(positions)
{
}

int SetSpacePositionCommand::id() const
{
    return CommandIds::mergeIdOf<SetSpacePositionCommand>();
}

bool SetSpacePositionCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetSpacePositionCommand*>(other);
    // Nothing is taken: this command holds the positions from before the first step.
    return newer && !newer->isObsolete() && CommandIds::sameKeys(m_positions, newer->m_positions);
}

bool SetSpacePositionCommand::prepare()
{
    // Entries that match the stored position would swap a value with itself. When none are left,
    // the command has nothing to do.
    std::erase_if(m_positions, [](const auto& entry) {
        const auto space = Archive::get<Space>(Archive::ObjectId(entry.first));
        return space && space->location.position == entry.second;
    });
    return !m_positions.empty();
}

void SetSpacePositionCommand::swap()
{
    PellixOperations::swapSpacePositions(m_positions);
    // The exchange alters the values and leaves the keys, so the map still names the moved spaces.
    // It comes first so that the cache is told when the new positions are in place.
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spacesOf(m_positions), m_builds);
}

void SetSpacePositionCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Shape -------------------------------------------------------------------------------

SetSpaceShapeCommand::SetSpaceShapeCommand(const PolygonMap& outlines,
                                           const PellixOperations::PositionMap& spacePositions, const QString& title)
    : ArchiveCommand(title), m_outlines(outlines), m_spacePositions(spacePositions)
{
}

bool SetSpaceShapeCommand::prepare()
{
    // The size is tested first, so an outline with fewer than three points, which encloses no
    // area, is dropped without looking up its space. Outlines equal to the stored one go too.
    std::erase_if(m_outlines, [](const auto& entry) {
        if (entry.second.size() < 3)
            return true;
        const auto space = PellixOperations::currentExisting<Space>(entry.first);
        return PellixOperations::polygonFromPoints(*space) == entry.second;
    });
    for (auto& [spaceId, outline] : m_outlines) {
        normalise(spaceId, outline);
        // Only neighbouring equal points collapse: A, A, B, C becomes A, B, C, while a closing
        // point equal to the first one stays.
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    }
    // This has to follow the loop, because normalise() adds entries and can bring a space back to
    // where it already is.
    dropUnchanged<Space>(m_spacePositions);
    return !m_outlines.empty() || !m_spacePositions.empty();
}

void SetSpaceShapeCommand::normalise(uint32_t spaceId, QPolygonF& outline)
{
    // Puts the top left of the outline's bounds at (0, 0) without moving anything visibly.
    // Example: with a top left of (-2, 1) the points shift by (2, -1), the space's position gains
    // (-2, 1), and a scene at (5, 5) goes to (7, 4). Space position plus scene position is the
    // same as before.
    const QPointF offset = outline.boundingRect().topLeft();
    if (offset.isNull())
        return;
    outline.translate(-offset);
    entryOrCurrent<Space>(m_spacePositions, spaceId) += offset;
    // Child spaces go through the pending entries, since a child may have a target of its own or
    // an outline already normalised in this loop.
    UsageBits::forEachBit(UsageTracker::childSpaces(int32_t(spaceId), 0, false),
                          [&](uint32_t child) { entryOrCurrent<Space>(m_spacePositions, child) -= offset; });
    shiftBack<FixtureInstance>(UsageTracker::fixtureInstancesInSpace(int32_t(spaceId)), offset, m_instancePositions);
    shiftBack<Scene>(UsageTracker::scenesInSpace(int32_t(spaceId)), offset, m_scenePositions);
    shiftBack<Station>(UsageTracker::stationsInSpace(int32_t(spaceId)), offset, m_stationPositions);
}

void SetSpaceShapeCommand::swap()
{
    PellixOperations::swapFixtureInstancePositions(m_instancePositions);
    PellixOperations::swapScenePositions(m_scenePositions);
    PellixOperations::swapSpacePositions(m_spacePositions);
    PellixOperations::swapStationPositions(m_stationPositions);
    for (auto& [spaceId, outline] : m_outlines) {
        auto space = PellixOperations::editExisting<Space>(spaceId);
        // The old outline is read before it is overwritten and then takes the new one's place in
        // the map, ready for the next run.
        const QPolygonF kept = PellixOperations::polygonFromPoints(*space);
        PellixOperations::setSpaceOutline(*space, outline);
        outline = kept;
        FixtureSamplerCache::onSpaceSamplersChanged(int32_t(spaceId), m_builds);
    }
}

void SetSpaceShapeCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Type --------------------------------------------------------------------------------

SetSpaceTypeCommand::SetSpaceTypeCommand(const bitvector& spaces, uint8_t type)
    : ArchiveCommand(QObject::tr("Set Space Type"))
{
    UsageBits::forEachBit(spaces, [&](uint32_t spaceId) {
        // Space 0 is left out, so its type never changes through this command.
        if (spaceId == 0)
            return;
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        if (space && space->spaceType != type)
            m_types[spaceId] = type;
    });
}

int SetSpaceTypeCommand::id() const
{
    return CommandIds::mergeIdOf<SetSpaceTypeCommand>();
}

bool SetSpaceTypeCommand::mergeWith(const QUndoCommand* other)
{
    // Nothing is copied from the newer command: this one already holds the types from before the
    // first change, which is what undo needs.
    const auto* newer = dynamic_cast<const SetSpaceTypeCommand*>(other);
    return newer && !newer->isObsolete() && CommandIds::sameKeys(m_types, newer->m_types);
}

void SetSpaceTypeCommand::swap()
{
    // After the exchange the map holds the replaced types, so the same loop undoes and redoes.
    for (auto& [spaceId, type] : m_types)
        std::swap(PellixOperations::editExisting<Space>(spaceId)->spaceType, type);
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spacesOf(m_types), m_builds);
}

void SetSpaceTypeCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

// --- Renumbered space groups -------------------------------------------------------------

void addSpaceGroupRenumberBuilds(int32_t groupId, PellixOperations::TimelineBuildMap& builds)
{
    const auto group = Archive::getCurrent<Group>(Archive::ObjectId(groupId));
    // Groups that are gone, are not space groups or have a negative space id add no builds.
    if (!group || !group->isSpaceGroup() || group->spaceId() < 0)
        return;
    // Covers the groups the cache lists for the space, not just the renumbered one.
    UsageBits::forEachBit(FixtureSamplerCache::groupsOfSpace(group->spaceId()), [&](uint32_t id) {
        PellixOperations::addKeyTimelineBuilds(FixOrGroupKey::group(uint16_t(id)), builds, false);
    });
}
