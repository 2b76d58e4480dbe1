#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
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
//
// Most edits arrive in ascending ObjectId (a loop over an array), so the entries live in a
// sorted array that such an edit appends to, with no node per object to allocate, link
// and free again at the commit. An entry that arrives below the last one goes into the
// array when it lands near its end and otherwise into a tree beside it, whose nodes come
// from the thread's node pool; every entry of that tree is below the array's last one.
// An ordered walk of the whole view (the commit's) folds the tree into the array first.
// Entries are never taken out one by one.
class ArrayView
{
public:
    struct Entry
    {
        Entry() = default;
        Entry(ObjectId id, ContextEntry&& moved) : objectId(id), entry(std::move(moved)) {}
        // An edit's copy: its handle is copied straight into the entry, with no temporary.
        Entry(ObjectId id, const ObjectPtr<ObjectBase>& copy)
            : objectId(id), entry{ContextEntry::Kind::Edit, copy, 0xFFFFFFFFu, true}
        {
        }

        ObjectId objectId = INVALID_OBJECT;
        ContextEntry entry;
    };

    ArrayView() = default;
    ArrayView(const ArrayView&) = delete;
    ArrayView(ArrayView&&) noexcept = default;
    ArrayView& operator=(const ArrayView&) = delete;
    ArrayView& operator=(ArrayView&&) noexcept = default;
    // The storage goes back to the thread's kept one, for the next edit's view.
    ~ArrayView() { detail::KeptStorage<Entry>::give(m_sorted); }

    bool empty() const { return m_sorted.empty() && m_late.empty(); }
    std::size_t size() const { return m_sorted.size() + m_late.size(); }

private:
    using LateEntries =
        std::map<ObjectId, ContextEntry, std::less<ObjectId>, NodePoolAllocator<std::pair<const ObjectId, ContextEntry>>>;

public:
    // Where find() looked: where an entry it did not find goes, so that adding it needs no
    // second search. Good until the view changes.
    class Place
    {
        friend class ArrayView;
        bool append = true;
        std::size_t index = 0;
        LateEntries::iterator late;
    };

    ContextEntry* find(ObjectId objectId)
    {
        Place place;
        return find(objectId, place);
    }
    const ContextEntry* find(ObjectId objectId) const { return const_cast<ArrayView*>(this)->find(objectId); }
    ContextEntry* find(ObjectId objectId, Place& place)
    {
        // An edit loop in id order meets nothing at or above its new id: an append.
        if (m_sorted.empty() || m_sorted.back().objectId < objectId) {
            place.append = true;
            return nullptr;
        }
        return findWithin(objectId, place);
    }
    // Adds the entry that find() did not find at `place`; the view has not changed since.
    // Entries found before may move.
    ContextEntry& insert(const Place& place, ObjectId objectId, ContextEntry entry);
    // The same for an edit's copy. An edit loop in id order appends, and the entry is
    // made in place: built in a temporary and passed on, its handle was read back whole
    // before the halves just written had reached the cache, a wait on every edit.
    ContextEntry& insertEdit(const Place& place, ObjectId objectId, const ObjectPtr<ObjectBase>& copy)
    {
        if (place.append && m_sorted.size() < m_sorted.capacity())
            return m_sorted.emplace_back(objectId, copy).entry;
        return insert(place, objectId, ContextEntry{ContextEntry::Kind::Edit, copy, 0xFFFFFFFFu, true});
    }
    // Adds the entry unless the view holds one for the ObjectId: the one held or added,
    // and whether it was added. Entries found before may move.
    std::pair<ContextEntry*, bool> emplace(ObjectId objectId, ContextEntry entry);
    // The entry with the lowest ObjectId at or above `first`; a null entry when none.
    std::pair<ObjectId, const ContextEntry*> firstFrom(ObjectId first) const;
    // Every entry, in ascending ObjectId.
    std::vector<Entry>& ordered();

private:
    // find() for an id at or below the array's last entry.
    ContextEntry* findWithin(ObjectId objectId, Place& place);

    // How far from the array's end an entry that arrives out of order is still put into it.
    static constexpr std::size_t NearEnd = 16;

    std::vector<Entry> m_sorted;
    LateEntries m_late;
};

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
