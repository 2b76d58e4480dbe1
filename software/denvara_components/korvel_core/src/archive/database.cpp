/*
 * Holds a database's arrays, hands out its locks, reads stored objects and starts the auto-save
 * timers. Arrays sit in a vector indexed by ArrayId, and a second list keeps their declaration
 * order for walks over them. Reads run under the read lock; getCurrent, and visit when asked, look
 * in the calling thread's own view before the stored slots. Setting callbacks or the observer and
 * clearing take all four locks in one fixed order.
 */
#include "archive/database.h"

#include <algorithm>
#include <climits>
#include <string>

#include "archive/thread_edit_state.h"
#include "os/failed_check.h"

namespace Archive {

namespace detail_database {

// Each database draws a different serial, which tells it from a later one under the same id.
// Relaxed order is enough, since only uniqueness matters.
std::atomic<uint64_t> nextSerial{1};

[[maybe_unused]] const char* lockName(DatabaseLock which)
{
    switch (which) {
    case DatabaseLock::Context:
        return "context";
    case DatabaseLock::Whole:
        return "database";
    case DatabaseLock::Read:
        return "read";
    case DatabaseLock::Notification:
        return "notification";
    }
    return "unknown";
}

} // namespace detail_database

// The maximum delay is raised to at least four idle intervals: 1000 and 3000 give 4000. The
// product is formed in 64 bits and capped at INT_MAX, so a huge interval cannot overflow.
Database::Database(DatabaseId databaseId, const DatabaseDescriptor& descriptor, QObject* parent)
    : QObject(parent)
    , m_databaseId(databaseId)
    , m_name(descriptor.name)
    , m_singleFile(descriptor.singleFile)
    , m_binary(descriptor.binary)
    , m_binaryExtension(descriptor.binaryExtension)
    , m_textExtension(descriptor.textExtension)
    , m_headerFileName(descriptor.headerFileName)
    , m_streamVersion(descriptor.streamVersion)
    , m_idleInterval(descriptor.idleInterval)
    , m_maximumDelay(static_cast<int32_t>(std::min<int64_t>(
          INT_MAX, std::max<int64_t>(descriptor.maximumDelay, int64_t{4} * descriptor.idleInterval))))
    , m_serial(detail_database::nextSerial.fetch_add(1, std::memory_order_relaxed))
{
    // Automatic connection: the timers start in the database's own thread whichever thread commits.
    connect(this, &Database::requestAutoSaveTimer, this, &Database::startAutoSaveTimer);
}

Database::~Database()
{
    // The arrays go first, while the other members of the database they were set up with still
    // exist.
    releaseArrays();
}

void Database::setCallbacks(const DatabaseCallbacks& callbacks)
{
    // A commit reads them while it notifies; loading sets them holding every lock already.
    AllDatabaseLocks locks(*this);
    m_callbacks = callbacks;
}

void Database::setCommitObserver(std::unique_ptr<CommitObserver> observer)
{
    AllDatabaseLocks locks(*this);
    // The previous observer is destroyed within this assignment, so its destructor runs with every
    // lock held.
    m_commitObserver = std::move(observer);
}

// --- Arrays --------------------------------------------------------------------------

void Database::declareArrays(const ArrayDescriptorList& arrays)
{
    for (const ArrayDescriptor& descriptor : arrays) {
        // An id of -1 ends the list; descriptors after it are ignored.
        if (descriptor.arrayId == -1)
            break;
        KORVEL_ASSERT(descriptor.arrayId >= 0);
        const auto index = static_cast<std::size_t>(descriptor.arrayId);
        // Ids may come in any order and leave gaps. Declaring 5 first makes six places, and 0 to 4
        // stay null until declared.
        if (index >= m_arrays.size())
            m_arrays.resize(index + 1);
        KORVEL_ASSERT(!m_arrays[index]);
        auto array = std::make_unique<Array>(descriptor.arrayId, descriptor.capacity);
        array->setup(this, descriptor.flags, descriptor.name);
        m_arrays[index] = std::move(array);
        m_declarationOrder.push_back(descriptor.arrayId);
    }
    m_initialised = true;
}

void Database::releaseArrays()
{
    m_initialised = false;
    m_declarationOrder.clear();
    m_arrays.clear();
}

Array* Database::array(ArrayId arrayId) const
{
    // Negative ids are rejected before the cast, which would turn them into huge indexes. A gap
    // between declared ids also yields null, from its empty pointer.
    if (arrayId < 0 || static_cast<std::size_t>(arrayId) >= m_arrays.size())
        return nullptr;
    return m_arrays[static_cast<std::size_t>(arrayId)].get();
}

Array& Database::requireArray(ArrayId arrayId) const
{
    Array* found = array(arrayId);
    if (!found)
        raise(ErrorCode::ArrayNotPresent, INVALID_OBJECT, arrayId);
    return *found;
}

void Database::clear()
{
    AllDatabaseLocks locks(*this);
    m_path.clear();
    m_fileUuid = QUuid();
    // The arrays are emptied but stay declared, so pointers to them remain valid. The walk uses
    // the declaration order because m_arrays may hold null places.
    for (ArrayId arrayId : m_declarationOrder)
        m_arrays[static_cast<std::size_t>(arrayId)]->clear();
    setModified(false);
}

// --- Locks ---------------------------------------------------------------------------

void Database::checkLockOrder([[maybe_unused]] DatabaseLock which) const
{
#ifdef KORVEL_DEBUG_CHECKS
    if (holdsLock(which))
        return; // a recursive re-entry never waits
    // Every thread keeps the order context, database, notification, read.
    static constexpr DatabaseLock Order[] = {DatabaseLock::Context, DatabaseLock::Whole, DatabaseLock::Notification,
                                             DatabaseLock::Read};
    // Turns true once the loop has passed the wanted lock, so a held lock met after that is out of
    // order. Asking for Whole while holding Notification fails; holding Context passes.
    bool later = false;
    for (DatabaseLock lock : Order) {
        if (later && holdsLock(lock)) {
            fatalError(std::string("Logic error: '") + detail_database::lockName(which)
                           + " lock taken while holding the " + detail_database::lockName(lock) + " lock' is TRUE",
                       __LINE__, __FILE__);
        }
        later = later || lock == which;
    }
    // A transponder list's lock sits between the notification and the read lock.
    if (which != DatabaseLock::Read) {
        for (ArrayId arrayId : m_declarationOrder) {
            const Array& stored = *m_arrays[static_cast<std::size_t>(arrayId)];
            if (stored.objectTransponders().isHeldByCurrentThread()
                || stored.arrayTransponders().isHeldByCurrentThread()) {
                fatalError(std::string("Logic error: '") + detail_database::lockName(which)
                               + " lock taken while holding a transponder list lock' is TRUE",
                           __LINE__, __FILE__);
            }
        }
    }
#endif
}

void Database::lock(DatabaseLock which)
{
    // Checked before waiting, so that a wrong order is reported rather than ending in a deadlock.
    checkLockOrder(which);
    mutex(which).lock();
}

void Database::unlock(DatabaseLock which)
{
    mutex(which).unlock();
}

AllDatabaseLocks::AllDatabaseLocks(Database& database) : m_database(database)
{
    m_database.lock(DatabaseLock::Context);
    m_database.lock(DatabaseLock::Whole);
    m_database.lock(DatabaseLock::Notification);
    m_database.lock(DatabaseLock::Read);
}

AllDatabaseLocks::~AllDatabaseLocks()
{
    m_database.unlock(DatabaseLock::Read);
    m_database.unlock(DatabaseLock::Notification);
    m_database.unlock(DatabaseLock::Whole);
    m_database.unlock(DatabaseLock::Context);
}

bool Database::isEditing() const
{
    const detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    // A thread that is notifying does not count as editing, even with its context open.
    return state && state->contextOpen && !isNotifyingThread();
}

[[noreturn]] void Database::raise(int32_t code, ObjectId objectId, ArrayId arrayId) const
{
    throw archive_exception(code, objectId, arrayId, m_databaseId);
}

// --- Reading ---------------------------------------------------------------------------

ConstObjectPtr<ObjectBase> Database::get(ArrayId arrayId, ObjectId objectId)
{
    const Array& stored = requireArray(arrayId);
    DatabaseLocker readLock(*this, DatabaseLock::Read);
    // The result is constructed before readLock is released, so the slot is read under the lock.
    return stored.storedSlot(objectId);
}

ConstObjectPtr<ObjectBase> Database::getCurrent(ArrayId arrayId, ObjectId objectId)
{
    const Array& stored = requireArray(arrayId);
    DatabaseLocker readLock(*this, DatabaseLock::Read);
    // While notifying, a thread gets the stored version, not its own view.
    if (!isNotifyingThread()) {
        // The view is the calling thread's own, so nobody else can change it meanwhile.
        if (const ArrayView* view = stored.existingThreadView()) {
            // An object removed in the view gives null at once instead of falling through to the
            // stored version.
            if (const ContextEntry* entry = view->find(objectId))
                return entry->removedInView() ? ConstObjectPtr<ObjectBase>() : ConstObjectPtr<ObjectBase>(entry->handle);
        }
    }
    return stored.storedSlot(objectId);
}

void Database::visit(ArrayId arrayId, const ObjectId* ids, std::size_t count, bool current,
                     const std::function<void(std::size_t, const ObjectBase*)>& visit)
{
    const Array& stored = requireArray(arrayId);
    DatabaseLocker readLock(*this, DatabaseLock::Read);
    const ArrayView* view = current && !isNotifyingThread() ? stored.existingThreadView() : nullptr;
    // An empty view is dropped here, which saves a useless lookup for each object.
    if (view && view->empty())
        view = nullptr;
    const auto objectAt = [&](std::size_t i) -> const ObjectBase* {
        if (view) {
            if (const ContextEntry* entry = view->find(ids[i]))
                return entry->removedInView() ? nullptr : entry->handle.baseObject();
        }
        return stored.storedSlot(ids[i]).baseObject();
    };
    // The objects lie anywhere in memory: a few ahead are fetched while one is visited.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t i = 0; i < count && i < AHEAD; ++i)
        __builtin_prefetch(objectAt(i));
    for (std::size_t i = 0; i < count; ++i) {
        // With count 10, the loop above fetches 0 to 7, and this one fetches 8 at i = 0 and 9 at i
        // = 1. Prefetching a null pointer is harmless.
        if (i + AHEAD < count)
            __builtin_prefetch(objectAt(i + AHEAD));
        // Runs with the read lock held, so the callback must not take a lock that precedes it in
        // the order unless this thread already holds that lock. The pointer is null for an object
        // removed in the view.
        visit(i, objectAt(i));
    }
}

// --- Automatic saving ----------------------------------------------------------------------

void Database::startAutoSaveTimer()
{
    // INT_MAX as the idle interval turns off both timers.
    if (m_idleInterval == INT_MAX)
        return;
    // Each request restarts the idle timer, so it fires only after a quiet spell. The maximum
    // delay timer is left running if already started, so steady requests cannot push it back.
    if (m_idleTimerId != 0)
        killTimer(m_idleTimerId);
    m_idleTimerId = startTimer(m_idleInterval, Qt::CoarseTimer);
    if (m_maximumDelayTimerId == 0 && m_maximumDelay != INT_MAX)
        m_maximumDelayTimerId = startTimer(m_maximumDelay, Qt::CoarseTimer);
}

} // namespace Archive
