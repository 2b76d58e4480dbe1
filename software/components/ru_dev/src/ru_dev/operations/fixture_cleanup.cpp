/*
 * Takes departing fixtures out of pixel matrices, static scenes, DALI scenes and space groups, and
 * puts them back for undo. clean() derives the set of elements from the set of fixtures once,
 * because some entries are filed under fixture ids and others under element ids. What is taken out
 * stays in the cleaner's maps, which restore() reads but does not empty; space groups have their
 * own pair of calls. Changes to matrices and static scenes also add work to the caller's build
 * map.
 */
#include "ru_dev/operations/fixture_cleanup.h"

#include <utility>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "dali/dali_scene.h"
#include "output/fixture.h"
#include "programming/timeline.h"
#include "ru_dev/operations/existing_objects.h"
#include "scenes/static_scene.h"

namespace PellixOperations::fixture_cleanup_detail {

// An id beyond the set's size counts as absent. The comparison comes before the narrowing to
// size_t, so that a large id cannot wrap into range.
bool inSet(const bitvector& set, uint64_t id)
{
    return id < set.size() && set.test(size_t(id));
}

// The elements of the fixtures as stored: the fixtures may be gone from the edit already.
bitvector elementsOfFixtures(const bitvector& fixtures)
{
    bitvector elements(PellixOperations::FIXTURE_ELEMENT_SET_BITS);
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)))
            for (const Archive::ObjectId element : fixture->elementIds)
                if (element < elements.size())
                    elements.set(element);
    return elements;
}

// daliValues is keyed by element id, so it has to be tested with the element set and not with the
// fixture set.
bool usesAnyElementSetting(const Look& look, const bitvector& elements)
{
    for (const auto& entry : look.daliValues)
        if (inSet(elements, entry.first))
            return true;
    return false;
}

void queueMatrix(uint32_t matrixId, PellixOperations::TimelineBuildMap& builds)
{
    PellixOperations::addKeyTimelineBuilds(FixOrGroupKey::pixelMatrix(uint16_t(matrixId)), builds, false);
}

} // namespace PellixOperations::fixture_cleanup_detail

namespace PellixOperations {

using namespace fixture_cleanup_detail;

void FixtureCleaner::clean(const bitvector& fixtures, TimelineBuildMap& builds)
{
    const bitvector elements = elementsOfFixtures(fixtures);
    removeFromPixelMatrices(fixtures, elements, builds);
    removeFromStaticScenes(fixtures, elements, builds);
    removeFromDaliScenes(fixtures);
}

void FixtureCleaner::removeFromPixelMatrices(const bitvector& fixtures, const bitvector& elements,
                                             TimelineBuildMap& builds)
{
    if (fixtures.none() && elements.none())
        return;
    // As the edit sees them: an earlier step of the same command may have changed them.
    auto matrices = Archive::iterateCurrent<PixelMatrix>();
    while (matrices.advance()) {
        PixelMatrixEntries removed = removeFixturesFromPixelMatrix(*matrices, fixtures, elements, builds);
        if (!removed.empty())
            pixelMatrices[uint32_t(matrices.current().objectId())] = std::move(removed);
    }
}

PixelMatrixEntries removeFixturesFromPixelMatrix(const PixelMatrix& matrix, const bitvector& fixtures,
                                                 const bitvector& elements, TimelineBuildMap& builds)
{
    PixelMatrixEntries removed;
    for (const auto& [key, entry] : matrix.entries()) {
        // The key decides which set applies. With fixture 12 and its element 40 leaving, the entry
        // (12, whole fixture) goes because 12 is in fixtures, and (12, 40) goes because 40 is in
        // elements.
        const bool gone = key.second == PixmatFixtureInfo::WHOLE_FIXTURE ? inSet(fixtures, key.first)
                                                                        : inSet(elements, key.second);
        if (gone)
            removed.emplace(key, entry);
    }
    // Returning before the edit leaves an untouched matrix unwritten and its timelines unqueued.
    if (removed.empty())
        return removed;
    const uint32_t matrixId = uint32_t(matrix.objectId());
    auto writable = editExisting<PixelMatrix>(matrixId);
    // Walks the collected copies rather than the matrix's own entries, so nothing is erased from a
    // map that is being iterated.
    for (const auto& [key, entry] : removed)
        writable->removeFixture(entry.key64());
    queueMatrix(matrixId, builds);
    return removed;
}

void FixtureCleaner::removeFromStaticScenes(const bitvector& fixtures, const bitvector& elements,
                                            TimelineBuildMap& builds)
{
    if (fixtures.none() && elements.none())
        return;
    bitvector changed(STATIC_SCENE_SET_BITS);
    auto scenes = Archive::iterateForEdit<StaticScene>();
    while (scenes.advance()) {
        const uint32_t sceneId = uint32_t(scenes.current().objectId());
        Archive::ObjectPtr<StaticScene> writable;
        // The look is saved once, before its first change.
        const auto take = [&] {
            // A second call for the same scene stops here, so the saved look is the one from
            // before removeFixels and not a half-cleaned one.
            if (writable)
                return;
            writable = scenes.edit();
            if (sceneId < changed.size())
                changed.set(sceneId);
            staticScenes.try_emplace(sceneId, writable->look);
        };
        // The look is asked about element ids here, although the method's name speaks of fixtures.
        if (scenes->look.usesAnyFixture(elements)) {
            take();
            writable->removeFixels(elements);
        }
        // Once the scene is open, its writable copy is the one to test, since removeFixels has
        // already worked on it.
        const Look& look = writable ? writable->look : scenes->look;
        if (usesAnyElementSetting(look, elements)) {
            take();
            Look filtered = writable->look;
            std::erase_if(filtered.daliValues, [&](const auto& entry) { return inSet(elements, entry.first); });
            writable->look = std::move(filtered);
        }
    }
    // Queued once after the loop; an empty set queues nothing.
    rebuildTimelinesUsingStaticScenes(changed, builds);
}

void FixtureCleaner::removeFromDaliScenes(const bitvector& fixtures)
{
    if (fixtures.none())
        return;
    // As the edit sees them: an earlier step of the same command may have changed them.
    auto scenes = Archive::iterateForEdit<DaliScene>();
    while (scenes.advance()) {
        std::map<uint32_t, uint8_t> filtered = scenes->levels;
        // Levels are keyed by fixture id. With levels for fixtures 3 and 8 and fixture 8 leaving,
        // one entry remains of two; the differing size marks the scene as changed, and its whole
        // former map is saved before the edit. Equal sizes mean that nothing was removed.
        std::erase_if(filtered, [&](const auto& entry) { return inSet(fixtures, entry.first); });
        if (filtered.size() == scenes->levels.size())
            continue;
        const uint32_t sceneId = uint32_t(scenes.current().objectId());
        daliScenes[sceneId] = scenes->levels;
        scenes.edit()->levels = std::move(filtered);
    }
}

// Reads the fixtures as stored, because the edit may have deleted them already and their keys are
// still needed. The predicate limits the removal to space groups, so other groups keep their keys.
void FixtureCleaner::removeFromSpaceGroups(const bitvector& fixtures, TimelineBuildMap& builds)
{
    if (fixtures.none())
        return;
    std::vector<FixOrGroupKey> keys;
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)))
            keys.push_back(fixture->makeKey());
    removeKeysFromGroups(keys, spaceGroups, builds, [](const Group& group) { return group.isSpaceGroup(); });
}

// Looks and levels are replaced whole, so a change made to those scenes after clean() would be
// lost unless it is undone first. Matrices only get back the entries that were taken. A scene or
// matrix that does not exist throws in editExisting and aborts the edit.
void FixtureCleaner::restore(TimelineBuildMap& builds)
{
    restoreStaticScenes(builds);
    for (const auto& [sceneId, levels] : daliScenes)
        editExisting<DaliScene>(sceneId)->levels = levels;
    for (const auto& [matrixId, entries] : pixelMatrices)
        restorePixelMatrixFixtures(matrixId, entries, builds);
}

void FixtureCleaner::restoreStaticScenes(TimelineBuildMap& builds)
{
    if (staticScenes.empty())
        return;
    bitvector changed(STATIC_SCENE_SET_BITS);
    for (const auto& [sceneId, look] : staticScenes) {
        editExisting<StaticScene>(sceneId)->look = look;
        if (sceneId < changed.size())
            changed.set(sceneId);
    }
    rebuildTimelinesUsingStaticScenes(changed, builds);
}

void FixtureCleaner::restoreSpaceGroups(TimelineBuildMap& builds)
{
    restoreGroupMembership(spaceGroups, builds);
}

// restore() leaves the records in place; without this step isEmpty() would stay false, and a later
// clean() would keep the old look of a scene instead of saving its current one.
void FixtureCleaner::clear()
{
    daliScenes.clear();
    pixelMatrices.clear();
    staticScenes.clear();
    spaceGroups.clear();
}

void restorePixelMatrixFixtures(uint32_t matrixId, const PixelMatrixEntries& entries, TimelineBuildMap& builds)
{
    auto matrix = editExisting<PixelMatrix>(matrixId);
    for (const auto& [key, entry] : entries)
        matrix->addFixture(entry);
    queueMatrix(matrixId, builds);
}

void rebuildTimelinesUsingStaticScenes(const bitvector& scenes, TimelineBuildMap& builds)
{
    for (size_t id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id))
        rebuildTimelinesUsingStaticScene(int32_t(id), builds);
}

void rebuildTimelinesUsingStaticScene(int32_t sceneId, TimelineBuildMap& builds)
{
    for (const auto& [timelineId, elementIds] : UsageTracker::elementsUsingStaticScene(sceneId)) {
        const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
        // Checked before builds is touched, because builds[timelineId] would create an entry for a
        // timeline that is gone.
        if (!timeline)
            continue;
        TimelineBuilder::Operations& entry = builds[timelineId];
        for (const uint32_t elementId : elementIds) {
            // An element that runs from 1000 to 5000 adds the time keys 1000 and 5000. They join
            // whatever the timeline's entry already holds, so changes from several scenes gather
            // in one entry per timeline.
            const auto [start, end] = timeline->elementTimes(elementId);
            Timeline::addTimeKey(entry, start);
            Timeline::addTimeKey(entry, end);
        }
    }
}

} // namespace PellixOperations
