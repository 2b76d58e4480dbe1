#pragma once

#include <cstdint>
#include <map>

#include "output/pixel_matrix.h"
#include "programming/look.h"
#include "ru_dev/operations/group_operations.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

// Fixtures that leave the plan (deleted, combined, reassigned, deleted with their space)
// must be forgotten by the objects that address them: DALI scenes, pixel matrices,
// static scenes and space groups. The cleaner takes them out inside the caller's edit
// context, keeps copies of exactly what it took, and puts it back for undo; every change
// queues the timelines built from the changed object.
namespace PellixOperations {

// Capacities of the sets the clean-up builds and takes.
inline constexpr size_t FIXTURE_SET_BITS = 2000;
inline constexpr size_t FIXTURE_ELEMENT_SET_BITS = 2000;
inline constexpr size_t STATIC_SCENE_SET_BITS = 500;

// Pixel-matrix entries by (fixture id, element id); element 0xFFFFFFFF is a whole fixture.
using PixelMatrixEntries = std::map<PixelMatrix::Key, PixmatFixtureInfo>;

class FixtureCleaner
{
public:
    // Apply: clean first, then removeFromSpaceGroups (a caller may use only one).
    // Revert: restore, restoreSpaceGroups, then clear.
    void clean(const bitvector& fixtures, TimelineBuildMap& builds);
    void removeFromSpaceGroups(const bitvector& fixtures, TimelineBuildMap& builds);
    void restore(TimelineBuildMap& builds);
    void restoreSpaceGroups(TimelineBuildMap& builds);
    void clear();

    void removeFromPixelMatrices(const bitvector& fixtures, const bitvector& elements, TimelineBuildMap& builds);
    void removeFromStaticScenes(const bitvector& fixtures, const bitvector& elements, TimelineBuildMap& builds);
    void removeFromDaliScenes(const bitvector& fixtures);
    void restoreStaticScenes(TimelineBuildMap& builds);

    bool isEmpty() const
    {
        return daliScenes.empty() && pixelMatrices.empty() && staticScenes.empty() && spaceGroups.empty();
    }

    // DALI scene id to its whole former level map.
    std::map<uint32_t, std::map<uint32_t, uint8_t>> daliScenes;
    // Pixel matrix id to the entries taken out of it.
    std::map<uint32_t, PixelMatrixEntries> pixelMatrices;
    // Static scene id to its whole former look.
    std::map<uint32_t, Look> staticScenes;
    // What removeFromSpaceGroups took out of space groups.
    GroupMembershipUndo spaceGroups;
};

// Takes out of the matrix every entry of a fixture of the set (whole-fixture entries) or
// of an element of the set; answers what it took.
PixelMatrixEntries removeFixturesFromPixelMatrix(const PixelMatrix& matrix, const bitvector& fixtures,
                                                 const bitvector& elements, TimelineBuildMap& builds);
void restorePixelMatrixFixtures(uint32_t matrixId, const PixelMatrixEntries& entries, TimelineBuildMap& builds);
// Queue the timeline elements that play the static scenes.
void rebuildTimelinesUsingStaticScenes(const bitvector& scenes, TimelineBuildMap& builds);
void rebuildTimelinesUsingStaticScene(int32_t sceneId, TimelineBuildMap& builds);

} // namespace PellixOperations
