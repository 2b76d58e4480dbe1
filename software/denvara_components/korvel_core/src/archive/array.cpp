/*
 * Keeps an array's objects in slots indexed by ObjectId and applies committed changes to them,
 * while lookups lay the calling thread's pending edits over the stored state. An id is reserved
 * through the allocator, the pre-checks compare sequence words, and the apply steps then fill or
 * empty the slot, tell the commit observer, record the change and mark the slot dirty. The
 * gathered change set is later taken out and passed to emitChangeSignals. Slots, occupied bits,
 * object count and free ids describe one state, so a step that alters one must keep the others in
 * line.
 */
#include "archive/array.h"

#include <algorithm>

#include "archive/archive_exception.h"
#include "archive/change_signal.h"
#include "archive/crc32.h"
#include "archive/database.h"
#include "archive/sequence_word.h"

namespace Archive {

namespace detail_array {

// Lets storedSlot return a reference even for an id beyond the slots; the shared handle is static,
// so that reference stays valid after the call.
const ConstObjectPtr<ObjectBase>& emptySlot()
{
    static const ConstObjectPtr<ObjectBase> empty;
    return empty;
}

// An array outside a database (as in a unit test of the array alone) has no locks to take.
class ArrayLock
{
public:
    // Takes the lock for the lifetime of the object, so an early return or an exception from raise
    // still releases it.
    ArrayLock(Database* database, DatabaseLock which) : m_database(database), m_which(which)
    {
        if (m_database)
            m_database->lock(m_which);
    }
    ~ArrayLock()
    {
        if (m_database)
            m_database->unlock(m_which);
    }
    // A copy would unlock a second time for a single lock.
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;

private:
    Database* m_database;
    DatabaseLock m_which;
};

} // namespace detail_array

// --- IdAllocator ------------------------------------------------------------------

void Array::IdAllocator::clear()
{
    // The capacity stays. Tickets may start again from zero because the queue goes too: an old
    // entry left behind could otherwise match a newly issued ticket.
    m_nextFresh = 0;
    m_freeQueue.clear();
    m_freeTickets.clear();
    m_nextTicket = 0;
}

// Freeing an id that already waits moves it to the back. Pushing 5 twice queues (5, 1) and (5, 2)
// while the map holds 5 -> 2, so the first entry is stale and freeCount still counts the id once.
void Array::IdAllocator::pushFree(ObjectId id)
{
    const uint32_t ticket = ++m_nextTicket;
    m_freeTickets.insert_or_assign(id, ticket);
    m_freeQueue.emplace_back(id, ticket);
}

bool Array::IdAllocator::takeFree(ObjectId id)
{
    // The queue entry stays behind and is skipped once its ticket no longer matches.
    return m_freeTickets.erase(id) != 0;
}

ObjectId Array::IdAllocator::popOldestFree()
{
    // Stale entries are discarded on the way. INVALID_OBJECT comes back when no queued entry
    // matches its id's current ticket.
    while (!m_freeQueue.empty()) {
        const auto [id, ticket] = m_freeQueue.front();
        m_freeQueue.pop_front();
        const auto current = m_freeTickets.find(id);
        if (current != m_freeTickets.end() && current->second == ticket) {
            m_freeTickets.erase(current);
            return id;
        }
    }
    return INVALID_OBJECT;
}

// Walks the queue rather than the map, because the map has no order; the ticket test leaves out
// stale entries and so lists an id once.
std::vector<ObjectId> Array::IdAllocator::freeIds() const
{
    std::vector<ObjectId> ids;
    ids.reserve(m_freeTickets.size());
    for (const auto& [id, ticket] : m_freeQueue) {
        const auto current = m_freeTickets.find(id);
        if (current != m_freeTickets.end() && current->second == ticket)
            ids.push_back(id);
    }
    return ids;
}

// --- Set-up and format -----------------------------------------------------------------

Array::Array(ArrayId arrayId, int32_t capacity)
    : m_arrayId(arrayId)
    , m_ids(static_cast<uint32_t>(std::max(capacity, 0)))
{
}

Array::~Array() = default;

void Array::setup(Database* database, uint32_t flags, const QString& name)
{
    m_database = database;
    m_objectTransponders.setDatabase(database);
    m_arrayTransponders.setDatabase(database);
    m_flags = flags;
    m_name = name;
}

DatabaseId Array::databaseId() const
{
    return m_database ? m_database->databaseId() : NO_DATABASE;
}

int Array::setFormat(int binary)
{
    const int previous = (m_flags & BinaryFlag) ? 1 : 0;
    // Binary gives (1 + 1) << 30 = 0x80000000, the BinaryFlag, and text gives (0 + 1) << 30 =
    // 0x40000000, the TextFlag, so exactly one of the two bits is set and the block size is kept.
    const uint32_t formatBits = static_cast<uint32_t>((binary ? 1 : 0) + 1) << 30;
    m_flags = (m_flags & BlockSizeMask) | formatBits;
    return previous;
}

uint32_t Array::setBlockSize(uint32_t blockSize)
{
    const uint32_t previous = m_flags & BlockSizeMask;
    // The mask keeps an oversized value out of the format bits. Setting TransientBlockSize makes
    // the array transient, after which markDirty records no more marks.
    m_flags = (m_flags & ~BlockSizeMask) | (blockSize & BlockSizeMask);
    return previous;
}

// The pending change set, the registered transponders, the flags and the capacity are left as they
// are.
void Array::clear()
{
    m_slots.clear();
    m_occupied.clear();
    m_objectCount = 0;
    m_ids.clear();
    m_dirty.clear();
    m_checksumStale = true;
    m_storedLayout.reset();
    m_writtenLayout.reset();
}

// --- Stored state ------------------------------------------------------------------

const ConstObjectPtr<ObjectBase>& Array::storedSlot(ObjectId objectId) const
{
    return objectId < m_slots.size() ? m_slots[objectId] : detail_array::emptySlot();
}

uint32_t Array::sequence(ObjectId objectId) const
{
    return storedSlot(objectId).sequence();
}

uint64_t Array::databaseSerial() const
{
    return m_database ? m_database->serial() : 0;
}

bool Array::onNotifyingThread() const
{
    return m_database && m_database->isNotifyingThread();
}

[[noreturn]] void Array::raise(int32_t code, ObjectId objectId) const
{
    throw archive_exception(code, objectId, m_arrayId, databaseId());
}

// --- Lookups -----------------------------------------------------------------------

ConstObjectPtr<ObjectBase> Array::slot(ObjectId objectId) const
{
    // The handle is copied into the return value before the lock is released, so the caller does
    // not depend on the slot afterwards.
    detail_array::ArrayLock readLock(m_database, DatabaseLock::Read);
    return storedSlot(objectId);
}

// An entry in the thread's view wins over the slot: an object removed there comes back null
// although the slot still holds it. Without an entry the stored state answers.
ConstObjectPtr<ObjectBase> Array::findInContext(ObjectId objectId) const
{
    if (objectId == INVALID_OBJECT)
        return {};
    // The notifying thread has no context of its own here; it reads the stored
    // state and so never needs the context lock while it notifies.
    if (!onNotifyingThread()) {
        // Held for this block alone, so it is released before slot takes the read lock.
        detail_array::ArrayLock contextLock(m_database, DatabaseLock::Context);
        if (const ArrayView* view = existingThreadView()) {
            if (const ContextEntry* entry = view->find(objectId))
                return entry->removedInView() ? ConstObjectPtr<ObjectBase>() : ConstObjectPtr<ObjectBase>(entry->handle);
        }
    }
    return slot(objectId);
}

ConstObjectPtr<ObjectBase> Array::nextStored(ObjectId after) const
{
    detail_array::ArrayLock readLock(m_database, DatabaseLock::Read);
    return nextStoredUnlocked(after);
}

std::size_t Array::firstOccupiedFrom(std::size_t index) const
{
    if (index >= m_occupied.size())
        return boost::dynamic_bitset<uint64_t>::npos;
    // find_next looks strictly after its argument, hence index - 1: for index 5 it starts after 4
    // and can return 5. Index 0 needs find_first, as 0 - 1 would wrap around.
    return index == 0 ? m_occupied.find_first() : m_occupied.find_next(index - 1);
}

ConstObjectPtr<ObjectBase> Array::nextStoredUnlocked(ObjectId after) const
{
    // The id itself need not hold an object, but it must lie within the slots. With 10 slots, 9
    // gives null as the end of the walk, while 10 raises FindError.
    std::size_t index = 0;
    if (after != INVALID_OBJECT) {
        if (after >= m_slots.size())
            raise(ErrorCode::FindError, after);
        index = static_cast<std::size_t>(after) + 1;
    }
    const std::size_t found = firstOccupiedFrom(index);
    if (found == boost::dynamic_bitset<uint64_t>::npos)
        return {};
    return m_slots[found];
}

ConstObjectPtr<ObjectBase> Array::nextCurrent(ObjectId after) const
{
    if (onNotifyingThread())
        return nextStored(after);
    // The walk reads the view and the slots side by side, so both locks are held until it returns.
    detail_array::ArrayLock contextLock(m_database, DatabaseLock::Context);
    detail_array::ArrayLock readLock(m_database, DatabaseLock::Read);
    return nextCurrentUnlocked(after);
}

// Merges two ascending sequences. With slots 1 and 3 filled and a view that removes 3 and adds 5,
// a call after 1 starts with 3 on both sides, skips it as removed, moves both sides on and returns
// 5.
ConstObjectPtr<ObjectBase> Array::nextCurrentUnlocked(ObjectId after) const
{
    const ArrayView* view = existingThreadView();
    if (!view || view->empty())
        return nextStoredUnlocked(after);

    constexpr std::size_t none = boost::dynamic_bitset<uint64_t>::npos;
    std::size_t index = 0;
    auto pending = view->firstFrom(0);
    if (after != INVALID_OBJECT) {
        pending = view->firstFrom(after + 1);
        // An object added in the view can have an id beyond the slots, and a walk must be able to
        // continue from it. The test starts at `after` itself, not behind it, so that the last
        // such id ends the walk with null instead of raising.
        if (after >= m_slots.size() && !view->firstFrom(after).second)
            raise(ErrorCode::FindError, after);
        index = static_cast<std::size_t>(after) + 1;
    }
    // Walk the occupied slots and the view together in ascending ObjectId; a view
    // entry takes the place of the slot with the same id.
    std::size_t stored = firstOccupiedFrom(index);
    while (true) {
        const bool pendingLeft = pending.second != nullptr;
        if (stored == none && !pendingLeft)
            return {};
        // On equal ids the view entry goes first, so a pending version hides the stored one.
        if (pendingLeft && (stored == none || pending.first <= stored)) {
            if (!pending.second->removedInView() && pending.second->handle.hasObject())
                return pending.second->handle;
            // Steps past the slot that the removed entry covers; otherwise the next round would
            // return the stored object that the thread has removed.
            if (pending.first == stored)
                stored = firstOccupiedFrom(stored + 1);
            pending = view->firstFrom(pending.first + 1);
            continue;
        }
        return m_slots[stored];
    }
}

// The copy carries the stored word unchanged, whereas canEdit and swapIn, unless forced, accept a
// word exactly one step further on. Empty as well when clone returns null.
ObjectPtr<ObjectBase> Array::editableCopy(ObjectId objectId, ObjectClassCheck check) const
{
    // Slots change only under the context lock, which the caller holds, so the stored
    // version is read in place: neither the read lock nor a handle to it (whose use
    // count is a cache miss per object in a large edit) is needed.
    const ConstObjectPtr<ObjectBase>& stored = storedSlot(objectId);
    if (!stored.hasObject())
        return {};
    if (check && !check(*stored.baseObject()))
        return {};
    ObjectBase* clone = stored->clone();
    if (!clone)
        return {};
    clone->setObjectId(objectId);
    return ObjectPtr<ObjectBase>::fromNewObject(clone, stored.sequence(), stored.stamp());
}

ArrayView& Array::threadView() const
{
    return detail::threadState(databaseSerial()).views[m_arrayId];
}

// Looks up without creating, so a thread that merely reads gets no state or view from it;
// threadView is the one that creates.
ArrayView* Array::existingThreadView() const
{
    detail::DatabaseThreadState* state = detail::findThreadState(databaseSerial());
    if (!state)
        return nullptr;
    const auto view = state->views.find(m_arrayId);
    return view == state->views.end() ? nullptr : &view->second;
}

void Array::dropThreadView() const
{
    if (detail::DatabaseThreadState* state = detail::findThreadState(databaseSerial()))
        state->views.erase(m_arrayId);
}

// --- ObjectIds -----------------------------------------------------------------------

bool Array::allocateId(ObjectId& objectId)
{
    if (objectId == INVALID_OBJECT) {
        // With 100 freed ids waiting a fresh one is handed out, with 101 the oldest freed one.
        // Once the fresh ids run out any freed id will do, and with none of those left the call
        // fails.
        if (m_ids.freeCount() <= IdAllocator::ReuseThreshold && m_ids.freshAvailable()) {
            objectId = m_ids.nextFresh();
            m_ids.setNextFresh(objectId + 1);
        } else if (m_ids.freeCount() == 0) {
            return false;
        } else {
            objectId = m_ids.popOldestFree();
        }
    } else {
        if (objectId >= m_ids.capacity() || holdsObject(objectId))
            return false;
        // An id below the fresh mark has been passed before, so it must wait on the free list; if
        // it does not, it is already reserved and the request fails.
        if (objectId < m_ids.nextFresh()) {
            if (!m_ids.takeFree(objectId))
                return false;
        } else {
            // Ids jumped over go to the free list so that they are not lost. With 3 as the next
            // fresh id, a request for 6 frees 3, 4 and 5 and makes 7 the next fresh one.
            for (ObjectId skipped = m_ids.nextFresh(); skipped < objectId; ++skipped)
                m_ids.pushFree(skipped);
            m_ids.setNextFresh(objectId + 1);
        }
    }
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectIdAllocated(m_arrayId, objectId);
    return true;
}

void Array::releaseId(ObjectId objectId)
{
    // popOldestFree does not look at the slots, so freeing the id of a stored object would let
    // allocateId hand it out a second time.
    if (holdsObject(objectId))
        raise(ErrorCode::RecoverIdFailed, objectId);
    m_ids.pushFree(objectId);
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectIdReleased(m_arrayId, objectId);
}

// --- Commit pre-checks -------------------------------------------------------------------

bool Array::canAdd(ObjectId objectId, uint32_t newSequence, bool forced) const
{
    // Beyond the slots there is no earlier word to follow on from, so an unforced add must carry
    // the first-addition word. An emptied slot keeps its word, and a new object there is measured
    // against that.
    if (objectId >= m_slots.size())
        return forced || newSequence == SequenceWord::FirstAddition;
    const ConstObjectPtr<ObjectBase>& stored = m_slots[objectId];
    if (stored.hasObject())
        return false;
    // Forcing waives the change count, never the generation.
    return (forced || SequenceWord::changeDistance(newSequence, stored.sequence()) == 1)
        && SequenceWord::generationDistance(newSequence, stored.sequence()) == 1;
}

bool Array::prepareRemove(ObjectId objectId, uint32_t expectedSequence, bool forced)
{
    // Unforced, this is a plain check that changes nothing. Forced, it may touch the allocator and
    // grow the slots so that remove can work on an empty slot.
    if (!forced)
        return holdsObject(objectId) && m_slots[objectId].sequence() == expectedSequence;
    if (holdsObject(objectId))
        return true;
    // Reserving and then freeing the id proves that it is within capacity and not reserved
    // elsewhere, and moves the fresh mark past it. With 4 as the next fresh id, 6 leaves 4, 5 and
    // 6 free and 7 next.
    ObjectId reserved = objectId;
    if (!allocateId(reserved))
        return false;
    if (holdsObject(objectId))
        raise(ErrorCode::RecoverIdFailed, objectId);
    m_ids.pushFree(objectId);
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectIdReleased(m_arrayId, objectId);
    growTo(objectId);
    return true;
}

bool Array::canRestore(ObjectId objectId, uint32_t expectedSequence) const
{
    if (holdsObject(objectId))
        return false;
    // The slot's word must be one step past the expected one, which is what remove leaves behind
    // when given that same word. 0xFFFFFFFF accepts any word.
    return expectedSequence == 0xFFFFFFFFu || sequence(objectId) == SequenceWord::advanced(expectedSequence);
}

// --- Commit apply steps -------------------------------------------------------------------

void Array::growTo(ObjectId objectId)
{
    // Slots and occupied bits are resized together, new bits clear. The resize can move the slots,
    // so references to them must be taken afterwards.
    if (objectId >= m_slots.size()) {
        m_slots.resize(static_cast<std::size_t>(objectId) + 1);
        m_occupied.resize(m_slots.size());
    }
}

void Array::recordChange(ObjectId objectId, const ConstObjectPtr<ObjectBase>& newObject,
                         const ConstObjectPtr<ObjectBase>& oldObject)
{
    // The first change recorded for an ObjectId is kept.
    m_changes.insert(ArrayObjectChange{objectId, newObject, oldObject});
}

// Both checks come before the first change, so a raise leaves the array untouched. The allocator
// is not involved: the id must already be reserved, or the free list could hand it out while the
// slot is filled.
void Array::add(ObjectId objectId, const PointerBase& object, uint32_t stamp, bool forced)
{
    const ConstObjectPtr<ObjectBase>& current = storedSlot(objectId);
    if (current.hasObject())
        raise(ErrorCode::AddedObjectAlreadyExists, objectId);
    if (!forced && SequenceWord::changeDistance(object.sequence(), current.sequence()) != 1)
        raise(ErrorCode::SequenceMismatchOnAdd, objectId);
    growTo(objectId);
    // Fetched anew because growTo may have moved the slots, which leaves `current` unusable.
    ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
    slot = ConstObjectPtr<ObjectBase>::castFrom(object);
    slot.setStamp(stamp);
    m_occupied[objectId] = slot.hasObject();
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectAdded(m_arrayId, slot);
    // An empty old handle marks the change as an addition, just as an empty new one marks a
    // removal.
    recordChange(objectId, slot, {});
    ++m_objectCount;
    markDirty(objectId);
}

ConstObjectPtr<ObjectBase> Array::remove(ObjectId objectId, uint32_t expectedSequence, uint32_t stamp, bool forced)
{
    if (!forced && (!holdsObject(objectId) || m_slots[objectId].sequence() != expectedSequence))
        raise(ErrorCode::SequenceMismatchOnRemove, objectId);
    growTo(objectId);
    ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
    // This handle keeps the old version for the change set and the caller once the slot is
    // emptied.
    ConstObjectPtr<ObjectBase> old = slot;
    slot.reset();
    m_occupied.reset(objectId);
    // Set after the reset so that the empty slot keeps a word for canAdd and canRestore to compare
    // with. It follows from the caller's word, which equals the slot's own unless the removal is
    // forced.
    slot.setSequence(SequenceWord::advanced(expectedSequence));
    slot.setStamp(stamp);
    // After a forced prepareRemove the id may be waiting already; it then gets a new ticket and is
    // still counted once.
    m_ids.pushFree(objectId);
    // A forced removal of an empty slot updates its word, stamp and dirty mark, but there is no
    // object to report, record or count.
    if (old.hasObject()) {
        if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
            observer->objectRemoved(m_arrayId, objectId, old.sequence());
        recordChange(objectId, {}, old);
        --m_objectCount;
    }
    markDirty(objectId);
    return old;
}

ConstObjectPtr<ObjectBase> Array::replace(ObjectId objectId, const PointerBase& object, uint32_t stamp, bool forced)
{
    // Casting from a const handle leaves the caller's own in place, and the stamp goes to the
    // array's handle.
    ConstObjectPtr<ObjectBase> old;
    swapIn(objectId, ConstObjectPtr<ObjectBase>::castFrom(object), stamp, forced, &old);
    return old;
}

void Array::replaceDiscarding(ObjectId objectId, PointerBase&& object, uint32_t stamp)
{
    swapIn(objectId, ConstObjectPtr<ObjectBase>::castFrom(std::move(object)), stamp, false, nullptr);
}

void Array::swapIn(ObjectId objectId, ConstObjectPtr<ObjectBase>&& object, uint32_t stamp, bool forced,
                   ConstObjectPtr<ObjectBase>* old)
{
    // A missing object and a wrong word both raise SwapError, before the slot is touched. Object
    // count and occupied bit need no update later, as the slot is filled before and after.
    if (!holdsObject(objectId)
        || (!forced && object.sequence() != SequenceWord::advanced(m_slots[objectId].sequence())))
        raise(ErrorCode::SwapError, objectId);
    ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
    object.setStamp(stamp);
    // Must come before insertReplaced, which moves the old version out of the slot.
    if (old)
        *old = slot;
    // The first change recorded for an ObjectId is kept. The old version moves from the
    // slot into the change, not copied: a large commit would otherwise touch every old
    // version's use count, each a cache miss.
    m_changes.insertReplaced(objectId, object, std::move(slot));
    // Comes last: the change set has to receive the new handle before it is moved from, and the
    // old one before the slot is overwritten.
    slot = std::move(object);
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectChanged(m_arrayId, slot);
    markDirty(objectId);
}

void Array::restore(ObjectId objectId, const PointerBase& object, uint32_t stamp)
{
    // Raises before anything changes. As with add, the id must have been reserved beforehand,
    // since remove put it on the free list and nothing here takes it off.
    if (holdsObject(objectId))
        raise(ErrorCode::RestoredObjectAlreadyExists, objectId);
    if (!object.hasObject())
        raise(ErrorCode::RestoredInvalidObject, objectId);
    growTo(objectId);
    ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
    slot = ConstObjectPtr<ObjectBase>::castFrom(object);
    // Two above the restored version's own word: one for its removal, one for its return.
    slot.setSequence(SequenceWord::advanced(object.sequence(), 2));
    slot.setStamp(stamp);
    m_occupied[objectId] = slot.hasObject();
    if (CommitObserver* observer = m_database ? m_database->commitObserver() : nullptr)
        observer->objectAdded(m_arrayId, slot);
    recordChange(objectId, slot, {});
    ++m_objectCount;
    markDirty(objectId);
}

// --- Change set -------------------------------------------------------------------------

void Array::clearChanges()
{
    m_changes.clear();
}

void Array::takeChanges(ArrayChangeSet& changes)
{
    // A swap, so whatever the caller's set holds becomes the array's pending changes; pass an
    // empty set to start the next commit clean.
    m_changes.swap(changes);
}

// --- Change notification ---------------------------------------------------------------

void Array::emitChangeSignals(ArrayChangeSet&& changes, uint64_t registeredBefore)
{
    // A transponder registered from here on is past the limit, so an empty list
    // cannot gain one that this delivery would call. Without listeners the set
    // is left to the caller, which frees it outside the timed notification.
    const bool objectListeners = !m_objectTransponders.isEmpty();
    if (changes.empty() || (!objectListeners && m_arrayTransponders.isEmpty()))
        return;
    const DatabaseId owner = databaseId();
    // The set is moved, not copied, so the caller loses its contents only past the early return
    // above. The object signals below read it through the array signal.
    const ArrayChangeSignal arraySignal(owner, m_arrayId, std::make_shared<const ArrayChangeSet>(std::move(changes)));
    if (objectListeners) {
        for (const ArrayObjectChange& change : arraySignal.changeSet()) {
            const ObjectChangeSignal objectSignal(owner, m_arrayId, change.objectId, change.newObject, change.oldObject);
            m_objectTransponders.notify(objectSignal, registeredBefore);
        }
    }
    m_arrayTransponders.notify(arraySignal, registeredBefore);
}

// --- Dirty marks and checksum ---------------------------------------------------------

bool Array::isDirty(ObjectId objectId) const
{
    // The marks grow only as far as the highest slot marked, so they can be shorter than the
    // slots; an id beyond them is not dirty.
    return objectId < m_dirty.size() && m_dirty.test(objectId);
}

void Array::clearDirtyMarks()
{
    // The cached checksum stays valid, as saving alters no slot.
    m_dirty.clear();
}

uint32_t Array::checksum() const
{
    detail_array::ArrayLock readLock(m_database, DatabaseLock::Read);
    // Recomputed only after markDirty or clear has made it stale. Two slots feed seven numbers:
    // the count, then 0 with its word and stamp, then 1 with its own. Object contents are not
    // read; a change shows through its word and stamp, which emptied slots keep too.
    if (m_checksumStale) {
        uint32_t crc = crc32MsbBigEndian32(static_cast<uint32_t>(m_objectCount), 0);
        for (std::size_t index = 0; index < m_slots.size(); ++index) {
            crc = crc32MsbBigEndian32(static_cast<uint32_t>(index), crc);
            crc = crc32MsbBigEndian32(m_slots[index].sequence(), crc);
            crc = crc32MsbBigEndian32(m_slots[index].stamp(), crc);
        }
        m_checksum = crc;
        m_checksumStale = false;
    }
    return m_checksum;
}

} // namespace Archive
