/*
 * Gives every CommitObserver hook an empty body, so a subclass overrides just those it needs, and
 * defines the virtual destructor through which Database's owning pointer deletes an observer.
 */
#include "archive/commit_observer.h"

namespace Archive {

CommitObserver::~CommitObserver() = default;
void CommitObserver::commitStarted(uint32_t) {}
void CommitObserver::commitFinished() {}
void CommitObserver::commitFailed() {}
void CommitObserver::objectIdAllocated(ArrayId, ObjectId) {}
void CommitObserver::objectIdReleased(ArrayId, ObjectId) {}
void CommitObserver::objectChanged(ArrayId, const ConstObjectPtr<ObjectBase>&) {}
void CommitObserver::objectAdded(ArrayId, const ConstObjectPtr<ObjectBase>&) {}
void CommitObserver::objectRemoved(ArrayId, ObjectId, uint32_t) {}

} // namespace Archive
