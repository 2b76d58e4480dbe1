#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "archive/edit_undo_data.h"
#include "archive/node_pool.h"
#include "archive/object_ptr.h"

namespace Archive {

// One change of the calling thread's edit context, together with what the
// thread's view shows for that object.
struct ContextEntry
{
    enum class Kind : uint8_t {
        Edit,              // handle: the context's copy of a stored object
        Addition,          // handle: the new object, with the word of its reserved slot
        Removal,           // expectedWord: the word the stored slot must still have
        CancelledAddition, // an addition or restoration removed again; only its ObjectId remains
        Restoration,       // handle: the object put back; expectedWord -1 or one below the slot's
    };

    Kind kind = Kind::Edit;
    // The view's handle: a copy or added object, or the deleted marker for a removal.
    ObjectPtr<ObjectBase> handle;
    uint32_t expectedWord = 0xFFFFFFFFu;
    // False while the handle is a version that others may hold (a restored or
    // replaced object): such a version is cloned before it is handed out for writing.
    bool privateCopy = false;

    bool removedInView() const { return kind == Kind::Removal || kind == Kind::CancelledAddition; }
};

// The calling thread's view of one array, which is also its part of the change
// map: the change map is ordered by ArrayId and then ObjectId.
// Its nodes come from the thread's node pool: a large edit makes one per object.
using ArrayView =
    std::map<ObjectId, ContextEntry, std::less<ObjectId>, NodePoolAllocator<std::pair<const ObjectId, ContextEntry>>>;

namespace detail {

// Everything the calling thread keeps for one database: its edit context (the
// change map and views) and its stack of edit recorders. Thread-local, so no
// other thread ever sees it; keyed by the database's serial number so that a
// later database that reuses a DatabaseId never meets stale state.
struct DatabaseThreadState
{
    uint64_t databaseSerial = 0;
    bool contextOpen = false;
    std::map<ArrayId, ArrayView> views;
    std::vector<EditUndoDataPtr> recorders;

    bool isIdle() const { return !contextOpen && views.empty() && recorders.empty(); }
};

DatabaseThreadState* findThreadState(uint64_t databaseSerial);
DatabaseThreadState& threadState(uint64_t databaseSerial);
// Forgets the calling thread's state for the database once it holds nothing.
void releaseThreadStateIfIdle(uint64_t databaseSerial);
void dropThreadState(uint64_t databaseSerial);

} // namespace detail
} // namespace Archive
