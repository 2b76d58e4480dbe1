#pragma once

#include <cstdint>

#include "archive/object_ptr.h"

namespace Archive {

// An optional watcher of one database's commits and ObjectId bookkeeping. The
// application installs none; every operation does nothing by default. The
// array calls the last five where it allocates and releases ids and applies changes.
class CommitObserver
{
public:
    virtual ~CommitObserver();
    // The commit time, taken right after the read lock.
    virtual void commitStarted(uint32_t commitTime);
    // After the change map has been discarded.
    virtual void commitFinished();
    virtual void commitFailed();
    virtual void objectIdAllocated(ArrayId arrayId, ObjectId objectId);
    virtual void objectIdReleased(ArrayId arrayId, ObjectId objectId);
    virtual void objectChanged(ArrayId arrayId, const ConstObjectPtr<ObjectBase>& newObject);
    virtual void objectAdded(ArrayId arrayId, const ConstObjectPtr<ObjectBase>& object);
    virtual void objectRemoved(ArrayId arrayId, ObjectId objectId, uint32_t sequence);
};

} // namespace Archive
