#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

// Whether new objects fit into an array of the current project. Every array holds at
// most a fixed number of objects (its capacity, fixed when the database is created);
// callers ask before they create objects, so that a full array refuses the whole change
// instead of failing half way. None of these changes the project.
namespace PellixOperations {

// How many more objects the array of the current database can take.
uint64_t capacityLeft(Archive::ArrayId arrayId);
// Whether count more objects fit; a count of 0 always fits.
bool hasCapacity(Archive::ArrayId arrayId, uint64_t count);

// The checks that commands run in prepare(): true when the objects fit, otherwise they
// tell the user in a modal message box over the active window and return false.

// Any array, in the words of the object kind ("There is insufficient capacity to create
// the scene(s)."), with the number that still fits or that none does.
bool checkArrayCapacity(Archive::ArrayId arrayId, uint64_t count);
// The same box for a limit the caller counted itself, without testing anything.
void showCapacityRefusal(Archive::ArrayId objectKind, uint64_t available, uint64_t needed);
// The same two under the names the creating commands use.
inline bool checkCapacity(Archive::ArrayId arrayId, uint64_t count)
{
    return checkArrayCapacity(arrayId, count);
}
inline void showCapacityMessage(Archive::ArrayId objectKind, uint64_t left, uint64_t requested)
{
    showCapacityRefusal(objectKind, left, requested);
}
// checkArrayCapacity for one array each: remote devices (hasCapacityFor with a count
// alone), KiNET power supplies, universes, timelines, tags, static scenes and scenes.
bool hasCapacityFor(uint64_t count);
bool hasCapacityFor(Archive::ArrayId arrayId, uint64_t count);
bool hasCapacityForKinetPowerSupplies(uint64_t count);
bool hasCapacityForUniverses(uint64_t count);
bool hasCapacityForTimelines(uint64_t count);
bool hasCapacityForTags(uint64_t count);
bool hasCapacityForStaticScenes(uint64_t count);
bool hasCapacityForScenes(uint64_t count);
// Groups; with explainDefaultGroups the box says that the groups are the default groups
// of fixtures being added.
bool checkGroupCapacity(uint64_t count, bool explainDefaultGroups);
bool checkFrameArrayCapacity(uint64_t count);
bool checkPixelMatrixCapacity(uint64_t count);
bool checkBackgroundElementCapacity(uint64_t count);
bool checkStationCapacity(uint64_t count);

// The number of the stored timeline's elements that hold a frame array; 0 for a missing
// timeline.
uint32_t timelineFrameArrayCount(Archive::ObjectId timelineId);

} // namespace PellixOperations
