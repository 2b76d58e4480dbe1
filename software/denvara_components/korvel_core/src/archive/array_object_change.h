#pragma once

#include <set>

#include "archive/node_pool.h"
#include "archive/object_ptr.h"

namespace Archive {

// The change of one object in one commit: the stored version after it (null when
// the object was removed) and before it (null when the object was added).
struct ArrayObjectChange
{
    ObjectId objectId = INVALID_OBJECT;
    ConstObjectPtr<ObjectBase> newObject;
    ConstObjectPtr<ObjectBase> oldObject;

    friend bool operator<(const ArrayObjectChange& a, const ArrayObjectChange& b) { return a.objectId < b.objectId; }
};

// The changes of one array, one entry per ObjectId, in ObjectId order. Its nodes come
// from the node pool of the thread that makes or frees them: a commit records one per
// changed object.
using ArrayChangeSet = std::set<ArrayObjectChange, std::less<ArrayObjectChange>, NodePoolAllocator<ArrayObjectChange>>;

// Folds the changes of a later commit into those gathered from earlier ones, so
// that each entry holds the version before the first commit and after the
// last; an object added and removed again within the span drops out.
void mergeChanges(ArrayChangeSet& accumulated, const ArrayChangeSet& later);

} // namespace Archive
