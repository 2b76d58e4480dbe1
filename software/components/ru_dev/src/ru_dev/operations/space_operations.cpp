/*
 * Creates and deletes spaces and exchanges stored positions and parents with the objects, keeping
 * the usage index in step when something changes its space. Deletion starts with the space itself
 * and then follows what refers to it: matrix and sampler, timeline elements, interaction
 * properties, DALI targets and the schedule view. Deletion only collects timeline builds in the
 * map passed in and leaves the queueing to the caller. The ancestor search only reads, climbing
 * from parent to parent with cursors.
 */
#include "ru_dev/operations/space_operations.h"

#include <algorithm>
#include <utility>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_samplers.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"
#include "spaces/space_tree.h"
#include "stations/station.h"
#include "view_states/project_view_states.h"

namespace {

using PellixOperations::currentExisting;
using PellixOperations::editExisting;

constexpr int32_t SPACE_KIND = 45;

template <class T>
void swapPositions(PellixOperations::PositionMap& positions)
{
    // The binding is a reference so that the swap leaves the object's former position in the map,
    // ready for the opposite move.
    for (auto& [id, stored] : positions) {
        auto object = editExisting<T>(id);
        std::swap(object->location.position, stored);
    }
}


} // namespace

namespace PellixOperations {

bool hasCapacityForSpaces(uint64_t count)
{
    return checkArrayCapacity(SPACE_KIND, count);
}

int32_t createSpace(const QPointF& position, const QPolygonF& outline, int32_t parentId)
{
    auto space = Archive::ObjectPtr<Space>::fromNewObject(new Space(), 0, 0);
    space->userId.setNumber(int32_t(UsageTracker::allocateNumber(SPACE_KIND, -1)));
    space->location.position = position;
    setSpaceOutline(*space, outline);
    space->location.spaceId = Archive::ObjectId(parentId);
    // The add assigns the id that the sampler source and the interaction library need further
    // down, so both wait for it. The handle stays in use after the add, which lets the matrix id
    // be filled in later.
    Archive::ObjectId spaceId = Archive::INVALID_OBJECT;
    Archive::add(SPACE_KIND, spaceId, space);
    UsageTracker::updateSpace(*space);

    const uint32_t matrixId = createSampledPixelMatrix();
    space->pixelMatrixId = matrixId;
    UsageTracker::setSamplerSource(int32_t(matrixId), SamplerSource{SPACE_KIND, int32_t(spaceId)});

    if (auto library = InteractionPropertyLibrary::forEdit())
        library->addSpace(int32_t(spaceId));
    return int32_t(spaceId);
}

void deleteSpace(int32_t spaceId, TimelineBuildMap& builds)
{
    // This handle is held to the end: the matrix id and the index removal still read the space
    // after it has left the array.
    const auto space = currentExisting<Space>(uint32_t(spaceId));
    UsageTracker::releaseNumber(SPACE_KIND, uint32_t(space->userId.number()), -1);
    Archive::remove(SPACE_KIND, space);
    if (space->pixelMatrixId != Space::NO_PIXEL_MATRIX) {
        // A set for matrix 7 needs eight bits, 0 to 7, hence the added one. The same set then
        // names the sampler, which shares the matrix's id.
        bitvector matrices(size_t(space->pixelMatrixId) + 1);
        matrices.set(space->pixelMatrixId);
        deletePixelMatrices(matrices);
        deleteFixtureSamplers(matrices);
    }
    // Elements that target only the space go with it, the others lose its key. Deleting
    // a space keeps no undo data of its own, so what the removal keeps is dropped.
    TimelineUndoEntries removedElements;
    removeKeyFromTimelines(FixOrGroupKey::space(uint16_t(spaceId)), removedElements, builds);
    UsageTracker::removeSpace(*space);
    if (auto library = InteractionPropertyLibrary::forEdit()) {
        // The library must lose the space first, because the detaching compares each binding with
        // what the library still contains.
        library->removeSpace(spaceId);
        detachMissingInteractionProperties(*library);
    }
    if (auto dali = Archive::edit<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID))
        dali->removeSpaceTarget(spaceId);
    if (auto view = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID))
        view->setSpaceChecked(uint32_t(spaceId), false);
}

void deleteSpaces(const bitvector& spaces, TimelineBuildMap& builds)
{
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id))
        deleteSpace(int32_t(id), builds);
}

void rebuildTimelinesUsingSpace(int32_t spaceId)
{
    TimelineBuildMap builds;
    addSpaceTimelineBuilds(spaceId, builds);
    TimelineBuilder::queueBuilds(builds);
}

void swapFixtureInstancePositions(PositionMap& positions)
{
    swapPositions<FixtureInstance>(positions);
}

void swapScenePositions(PositionMap& positions)
{
    swapPositions<Scene>(positions);
}

void swapSpacePositions(PositionMap& positions)
{
    swapPositions<Space>(positions);
}

void swapStationPositions(PositionMap& positions)
{
    swapPositions<Station>(positions);
}

void swapFixtureInstanceLocations(InstanceLocationList& locations)
{
    // All out first, then all in: an instance may move into the space that another
    // entry's instance leaves.
    for (const InstanceLocation& entry : locations)
        UsageTracker::removeFixtureInstanceFromSpace(*currentExisting<FixtureInstance>(entry.instanceId));
    for (InstanceLocation& entry : locations) {
        auto instance = editExisting<FixtureInstance>(entry.instanceId);
        // An instance in space 3 whose entry says 5 ends in 5 with 3 in the entry. The old id is
        // saved first, and the index is told last, when the instance already names its new space.
        const int32_t space = int32_t(instance->location.spaceId);
        instance->location.spaceId = Archive::ObjectId(entry.spaceId);
        entry.spaceId = space;
        std::swap(instance->location.position, entry.position);
        UsageTracker::addFixtureInstanceToSpace(*instance);
    }
}

void swapSpacePlacements(SpacePlacementList& placements)
{
    for (SpacePlacement& entry : placements) {
        auto space = editExisting<Space>(entry.spaceId);
        const int32_t oldParent = int32_t(space->location.spaceId);
        space->location.spaceId = Archive::ObjectId(entry.parentId);
        std::swap(space->location.position, entry.position);
        entry.parentId = oldParent;
        // The new parent is read from the space because the entry holds the old one by now: for a
        // move from 2 to 4 the index gets 2, then 4.
        UsageTracker::moveToSpace(SPACE_KIND, int32_t(entry.spaceId), oldParent, int32_t(space->location.spaceId));
    }
}

int32_t commonAncestorSpace(const bitvector& spaces)
{
    size_t first = spaces.find_first();
    if (first == bitvector::npos)
        return -1;
    if (spaces.count() == 1)
        return int32_t(first);
    // The first space and its ancestors, the space first; a cycle of parents ends it.
    std::vector<int32_t> chain;
    for (SpaceCursor cursor{int32_t(first)}; cursor.id() != -1; cursor.toParent()) {
        if (std::find(chain.begin(), chain.end(), cursor.id()) != chain.end())
            break;
        chain.push_back(cursor.id());
    }
    // Each further space climbs until it meets the chain, and the part of the chain below the
    // meeting point is cut off. With the chain 7, 4, 1 and space 9 under 4, the climb meets 4, the
    // chain becomes 4, 1 and the answer is 4. A climb that meets nothing leaves the chain as it
    // was.
    for (size_t id = spaces.find_next(first); id != bitvector::npos; id = spaces.find_next(id)) {
        std::vector<int32_t> passed;
        for (SpaceCursor cursor{int32_t(id)}; cursor.id() != -1; cursor.toParent()) {
            const auto met = std::find(chain.begin(), chain.end(), cursor.id());
            if (met != chain.end()) {
                chain.erase(chain.begin(), met);
                break;
            }
            // A cycle of parents that never touches the chain would otherwise keep this climb
            // going forever.
            if (std::find(passed.begin(), passed.end(), cursor.id()) != passed.end())
                break;
            passed.push_back(cursor.id());
        }
        // Cutting keeps the meeting point, so a chain of one cannot shrink further and the
        // remaining spaces need no climb.
        if (chain.size() == 1)
            return chain.front();
    }
    return chain.empty() ? -1 : chain.front();
}

void detachMissingInteractionProperties(const InteractionPropertyLibrary& library)
{
    // The ids are gathered first so that no binding is edited while the array is being walked.
    std::vector<uint32_t> ids;
    for (auto it = Archive::iterateCurrent<InteractionBinding>(); it.advance();)
        ids.push_back(it->objectId());
    for (const uint32_t id : ids) {
        const auto binding = Archive::getCurrent<InteractionBinding>(id);
        const InteractionPropertyKey none;
        // A null property id means that no source is set, which does not count as gone; only
        // bindings that lose a side are opened for writing.
        const bool sourceGone = !binding->sourceKey().propertyId.isNull()
                                && !library.contains(InteractionPropertyLibrary::Sources, binding->sourceKey());
        const bool targetGone = !binding->targetKey().propertyId.isNull()
                                && !library.contains(InteractionPropertyLibrary::Targets, binding->targetKey());
        if (!sourceGone && !targetGone)
            continue;
        auto writable = editExisting<InteractionBinding>(id);
        if (sourceGone)
            writable->setSourceKey(none);
        if (targetGone)
            writable->setTargetKey(none);
    }
}

} // namespace PellixOperations
