#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "output/fix_or_group_key.h"
#include "programming/timeline_el.h"
#include "ru_dev/operations/space_operations.h"

// The timeline bookkeeping of the editing operations: which timelines an edit makes
// rebuild, and taking an object's key out of the timelines that use it with undo.
namespace PellixOperations {

// What one removal took from one timeline element: the whole element (its data, times
// and frame array), or, with a default element, only the target keys in `targets`.
struct TimelineElementSnapshot
{
    TimelineEl element;
    int32_t start = 0;
    int32_t end = 0;
    int32_t fade = 0;
    int32_t release = 0;
    int32_t frameArrayId = -1;
    QString name;
    std::set<FixOrGroupKey> targets;
    Archive::ConstObjectPtr<Archive::ObjectBase> frameArray;
};
// Timeline id to element id to what was taken from that element.
using TimelineUndoMap = std::map<uint32_t, std::map<uint32_t, TimelineElementSnapshot>>;

// Records in the map, for every timeline element that uses the object, what makes the
// builder render its frames again; removes nothing.
void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, int flag);
// Takes the key out of every timeline element that uses it (an element that has no
// other target goes whole), keeping what it took in the undo map; queues the timelines.
void removeKeyFromTimelines(const FixOrGroupKey& key, TimelineUndoMap& undo, TimelineBuildMap& builds);
// Puts back what removeKeyFromTimelines took and queues the timelines.
void restoreTimelines(TimelineUndoMap& undo, TimelineBuildMap& builds);

} // namespace PellixOperations
