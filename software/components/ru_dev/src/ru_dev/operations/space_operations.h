#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QPointF>
#include <QtGui/QPolygonF>

#include "ru_dev/operations/fixture_samplers.h"
#include "ru_dev/operations/timeline_operations.h"
#include "spaces/space_tree.h"
#include "stream/bitvector.h"

class InteractionPropertyLibrary;

// The operations on the space tree that the space and fixture-instance commands share:
// creating and deleting spaces with what belongs to them, exchanging stored positions
// with the objects (the one body of a move command's apply and revert) and walking to
// ancestors. Apart from the queries they run inside the calling command's edit context
// on the GUI thread and leave their changes there; database errors pass to the command.
namespace PellixOperations {

// Object id to a stored position, in id order.
using PositionMap = std::map<uint32_t, QPointF>;

struct InstanceLocation
{
    uint32_t instanceId = 0;
    int32_t spaceId = -1;
    QPointF position;
};
using InstanceLocationList = std::vector<InstanceLocation>;

struct SpacePlacement
{
    uint32_t spaceId = 0;
    int32_t parentId = -1;
    QPointF position;
};
using SpacePlacementList = std::vector<SpacePlacement>;

// Whether count more spaces fit; otherwise the user is told and the answer is false.
bool hasCapacityForSpaces(uint64_t count);
// A new space with the next free space number, its pixel matrix and that matrix's
// fixture sampler, entered in the usage index and the interaction properties.
int32_t createSpace(const QPointF& position, const QPolygonF& outline, int32_t parentId);
// Removes the space, its pixel matrix and sampler, its number and every index entry
// and setting that names it. Its children and the objects placed in it stay.
void deleteSpace(int32_t spaceId, TimelineBuildMap& builds);
// deleteSpace for every space of the set, ascending.
void deleteSpaces(const bitvector& spaces, TimelineBuildMap& builds);
// Queues at once the builds of every timeline whose elements target the space.
void rebuildTimelinesUsingSpace(int32_t spaceId);

// Each exchanges the stored values with the objects', so running one twice restores
// both; a missing object aborts the edit.
void swapFixtureInstancePositions(PositionMap& positions);
void swapScenePositions(PositionMap& positions);
void swapSpacePositions(PositionMap& positions);
void swapStationPositions(PositionMap& positions);
// Instances may move between spaces, in any order, with the space index in step.
void swapFixtureInstanceLocations(InstanceLocationList& locations);
void swapSpacePlacements(SpacePlacementList& placements);

// The spaces with all their ancestors (30 bits), under the names the space commands use.
inline bitvector withAncestorSpaces(const bitvector& spaces)
{
    return spacesWithAncestors(spaces);
}
inline bitvector spaceAndAncestors(int32_t spaceId)
{
    return spaceWithAncestors(spaceId);
}
// The deepest space that is or contains every space of the set; -1 for an empty set.
// A space under another root than the first space's is left out of the answer.
int32_t commonAncestorSpace(const bitvector& spaces);

// Resets the source or the target of every interaction binding whose property the
// library no longer offers.
void detachMissingInteractionProperties(const InteractionPropertyLibrary& library);

} // namespace PellixOperations
