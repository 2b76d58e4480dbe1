#include "archive/array_object_change.h"

namespace Archive {

void mergeChanges(ArrayChangeSet& accumulated, const ArrayChangeSet& later)
{
    if (accumulated.empty()) {
        accumulated = later;
        return;
    }
    for (const ArrayObjectChange& change : later) {
        const auto earlier = accumulated.find(change);
        if (earlier == accumulated.end()) {
            if (change.oldObject.hasObject() || change.newObject.hasObject())
                accumulated.insert(change);
            continue;
        }
        // Before the first of the merged commits, after the last.
        ArrayObjectChange merged{change.objectId, change.newObject, earlier->oldObject};
        const auto next = accumulated.erase(earlier);
        if (merged.oldObject.hasObject() || merged.newObject.hasObject())
            accumulated.insert(next, std::move(merged));
    }
}

} // namespace Archive
