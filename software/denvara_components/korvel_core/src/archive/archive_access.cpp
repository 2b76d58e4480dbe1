#include "archive/archive_access.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "archive/array.h"
#include "archive/database.h"
#include "archive/thread_edit_state.h"

namespace Archive {

namespace detail_archive_access {

// The process-wide registry. Only the GUI thread creates, destroys and switches
// databases, but an open project's engine goes on looking up its own database while the
// next project's is created and loaded beside it: the map is changed under the whole lock
// and looked up under a shared one (the GUI thread's own reads beside its changes need
// none). A database itself is destroyed only once no other thread uses it.
//
// Every call of the access functions finds its database first, so a large edit would take
// the shared lock (an atomic update of one line that every thread writes) once per object:
// each thread keeps its last answer instead, good while the map's generation, which every
// change of the map moves on under the whole lock, is the one it was found in.
struct Registry
{
    std::shared_mutex lock;
    std::map<DatabaseId, std::unique_ptr<Database>> databases;
    std::atomic<DatabaseId> current{NO_DATABASE};
    // Starts at 1, so that a thread's empty answer (generation 0) never matches.
    std::atomic<uint64_t> generation{1};
};

struct LastFound
{
    uint64_t generation = 0;
    DatabaseId databaseId = NO_DATABASE;
    Database* database = nullptr;
};

constinit thread_local LastFound lastFound;

Registry& registry()
{
    static Registry instance;
    return instance;
}

DatabaseId resolvedId(DatabaseId databaseId)
{
    return databaseId == CURRENT_DATABASE ? registry().current.load(std::memory_order_relaxed) : databaseId;
}

} // namespace detail_archive_access

// --- Registry ---------------------------------------------------------------------------

Database* findDatabase(DatabaseId databaseId)
{
    auto& registry = detail_archive_access::registry();
    const DatabaseId id = detail_archive_access::resolvedId(databaseId);
    detail_archive_access::LastFound& last = detail_archive_access::lastFound;
    // A generation read as the last answer's means no change of the map since that answer
    // was found: a change made meanwhile by another thread is one this lookup may as well
    // have come before, as it might have taken the lock first.
    if (last.generation == registry.generation.load(std::memory_order_acquire) && last.databaseId == id)
        return last.database;
    const std::shared_lock reading(registry.lock);
    const auto it = registry.databases.find(id);
    Database* found = it == registry.databases.end() ? nullptr : it->second.get();
    last = {registry.generation.load(std::memory_order_relaxed), id, found};
    return found;
}

Database& resolveDatabase(DatabaseId databaseId)
{
    if (Database* database = findDatabase(databaseId))
        return *database;
    throw archive_exception(ErrorCode::DatabaseNotPresent, INVALID_OBJECT, -1,
                            detail_archive_access::resolvedId(databaseId));
}

DatabaseId createDatabase(const DatabaseDescriptor& descriptor, const ArrayDescriptorList& arrays,
                          DatabaseId databaseId)
{
    auto& registry = detail_archive_access::registry();
    // Only this thread changes the map, so it reads it here without the lock.
    DatabaseId id = databaseId;
    if (id == NO_DATABASE) {
        id = 1;
        while (registry.databases.count(id))
            ++id;
    } else if (id <= CURRENT_DATABASE || registry.databases.count(id)) {
        // 0 and the negative ids are names of "current" and "none", never of a database.
        throw archive_exception(ErrorCode::DatabaseAlreadyPresent, INVALID_OBJECT, -1, id);
    }
    auto database = std::make_unique<Database>(id, descriptor);
    database->declareArrays(arrays);
    {
        const std::unique_lock changing(registry.lock);
        registry.databases.emplace(id, std::move(database));
        registry.generation.fetch_add(1, std::memory_order_release);
    }
    if (registry.current.load(std::memory_order_relaxed) == NO_DATABASE)
        registry.current.store(id, std::memory_order_relaxed);
    return id;
}

void destroyDatabase(DatabaseId databaseId)
{
    auto& registry = detail_archive_access::registry();
    Database& database = resolveDatabase(databaseId);
    const DatabaseId id = database.databaseId();
    database.releaseArrays();
    // The calling thread's contexts and recorders go with the database; other
    // threads' state for it is never looked up again (its serial is not reused).
    detail::dropThreadState(database.serial());
    std::unique_ptr<Database> owned;
    {
        const std::unique_lock changing(registry.lock);
        owned = std::move(registry.databases[id]);
        registry.databases.erase(id);
        registry.generation.fetch_add(1, std::memory_order_release);
    }
    if (registry.current.load(std::memory_order_relaxed) == id)
        registry.current.store(NO_DATABASE, std::memory_order_relaxed);
}

void setCurrentDatabase(DatabaseId databaseId)
{
    auto& registry = detail_archive_access::registry();
    if (databaseId != NO_DATABASE && !registry.databases.count(databaseId))
        throw archive_exception(ErrorCode::DatabaseNotPresent, INVALID_OBJECT, -1, databaseId);
    registry.current.store(databaseId, std::memory_order_relaxed);
}

DatabaseId currentDatabase()
{
    return detail_archive_access::registry().current.load(std::memory_order_relaxed);
}

bool databaseExists(DatabaseId databaseId)
{
    return findDatabase(databaseId) != nullptr;
}

// --- Whole database ----------------------------------------------------------------------

void clearDatabase(DatabaseId databaseId)
{
    resolveDatabase(databaseId).clear();
}

QUuid databaseUuid(DatabaseId databaseId)
{
    return resolveDatabase(databaseId).fileUuid();
}

void setDatabaseUuid(const QUuid& uuid, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    DatabaseLocker databaseLock(database, DatabaseLock::Whole);
    database.setFileUuid(uuid);
    database.setModified(true);
    emit database.requestAutoSaveTimer();
}

bool isEditing(DatabaseId databaseId)
{
    return resolveDatabase(databaseId).isEditing();
}

Array* findArray(ArrayId arrayId, DatabaseId databaseId)
{
    Database* database = findDatabase(databaseId);
    return database ? database->array(arrayId) : nullptr;
}

int32_t arrayCapacity(ArrayId arrayId, DatabaseId databaseId)
{
    return resolveDatabase(databaseId).requireArray(arrayId).capacity();
}

QString arrayName(ArrayId arrayId, DatabaseId databaseId)
{
    return resolveDatabase(databaseId).requireArray(arrayId).name();
}

int32_t objectCount(ArrayId arrayId, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    const Array& array = database.requireArray(arrayId);
    DatabaseLocker readLock(database, DatabaseLock::Read);
    return array.objectCount();
}

int32_t slotCount(ArrayId arrayId, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    const Array& array = database.requireArray(arrayId);
    DatabaseLocker readLock(database, DatabaseLock::Read);
    return array.slotCount();
}

// --- Reading -----------------------------------------------------------------------------

ConstObjectPtr<ObjectBase> get(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return resolveDatabase(databaseId).get(arrayId, objectId);
}

ConstObjectPtr<ObjectBase> get(const ObjectTag& tag)
{
    return get(tag.arrayId, tag.objectId, tag.databaseId);
}

ConstObjectPtr<ObjectBase> getCurrent(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return resolveDatabase(databaseId).getCurrent(arrayId, objectId);
}

ConstObjectPtr<ObjectBase> getCurrent(const ObjectTag& tag)
{
    return getCurrent(tag.arrayId, tag.objectId, tag.databaseId);
}

void visitMany(ArrayId arrayId, const std::vector<ObjectId>& objectIds, bool current,
               const std::function<void(std::size_t, const ObjectBase*)>& visit, DatabaseId databaseId)
{
    resolveDatabase(databaseId).visit(arrayId, objectIds.data(), objectIds.size(), current, visit);
}

Array& arrayForIterate(ArrayId arrayId, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    DatabaseLocker readLock(database, DatabaseLock::Read);
    return database.requireArray(arrayId);
}

Array& arrayForIterateForEdit(ArrayId arrayId, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    if (database.isNotifyingThread())
        database.raise(ErrorCode::EditTransactionCallingTransponders, INVALID_OBJECT, arrayId);
    DatabaseLocker readLock(database, DatabaseLock::Read);
    return database.requireArray(arrayId);
}

ObjectIterator<ObjectBase> iterate(ArrayId arrayId, DatabaseId databaseId)
{
    return ObjectIterator<ObjectBase>(arrayForIterate(arrayId, databaseId), ViewMode::Stored);
}

ObjectIterator<ObjectBase> iterateCurrent(ArrayId arrayId, DatabaseId databaseId)
{
    return ObjectIterator<ObjectBase>(arrayForIterate(arrayId, databaseId), ViewMode::Current);
}

EditObjectIterator<ObjectBase> iterateForEdit(ArrayId arrayId, DatabaseId databaseId)
{
    return EditObjectIterator<ObjectBase>(arrayForIterateForEdit(arrayId, databaseId));
}

// --- Changing ------------------------------------------------------------------------------

ObjectPtr<ObjectBase> edit(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return resolveDatabase(databaseId).edit(arrayId, objectId);
}

ObjectPtr<ObjectBase> edit(const ObjectTag& tag)
{
    return edit(tag.arrayId, tag.objectId, tag.databaseId);
}

ObjectPtr<ObjectBase> detail::editOfClass(ArrayId arrayId, ObjectId objectId, ObjectClassCheck check,
                                          DatabaseId databaseId)
{
    return resolveDatabase(databaseId).edit(arrayId, objectId, check);
}

void addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr<ObjectBase>& object, DatabaseId databaseId)
{
    resolveDatabase(databaseId).add(arrayId, objectId, object);
}

void remove(ArrayId arrayId, const ConstObjectPtr<ObjectBase>& object, DatabaseId databaseId)
{
    resolveDatabase(databaseId).remove(arrayId, object);
}

void restore(ArrayId arrayId, const ObjectPtr<ObjectBase>& object, uint32_t expectedSequence, DatabaseId databaseId)
{
    resolveDatabase(databaseId).restore(arrayId, object, expectedSequence);
}

} // namespace Archive
