/*
 * Wraps a thread's edit of one database in a scoped transaction, and saves and reapplies object
 * states for undo. Each function resolves its DatabaseId and leaves the storage work to that
 * database. editInContext drives the guard from opening to commit. Undo data comes from
 * captureUndoData or from a pushed recorder, and applyUndoData turns it into ordinary changes,
 * which need a commit of their own.
 */
#include "archive/edit_context.h"

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"

namespace Archive {

EditContext::EditContext(DatabaseId databaseId) : m_databaseId(databaseId)
{
    // When this throws, the object was never constructed and its destructor does not run, so a
    // context the thread already had is not aborted by mistake.
    resolveDatabase(m_databaseId).openContext();
}

EditContext::~EditContext()
{
    // A commit that threw leaves the flag false, so abort is still called then.
    if (m_committed)
        return;
    try {
        abort();
    } catch (...) {
        // A destructor must not throw; a failed abort has already given up the context.
    }
}

void EditContext::commit()
{
    resolveDatabase(m_databaseId).commitContext();
    m_committed = true;
}

void EditContext::abort()
{
    resolveDatabase(m_databaseId).abortContext();
}

bool editInContext(const std::function<void()>& edit, const std::function<void()>& failure,
                   const std::function<void()>& success, DatabaseId databaseId)
{
    try {
        EditContext context(databaseId);
        // The guard aborts the context on every way out but the commit.
        edit();
        context.commit();
        if (success)
            success();
    } catch (const archive_exception&) {
        // Unwinding has already destroyed the guard here, so `failure` runs after the abort.
        if (failure)
            failure();
        return false;
    }
    return true;
}

EditUndoDataPtr captureUndoData(DatabaseId databaseId)
{
    return resolveDatabase(databaseId).captureUndoData();
}

void applyUndoData(const EditUndoDataPtr& data, DatabaseId databaseId)
{
    Database& database = resolveDatabase(databaseId);
    if (isEmpty(data))
        return;
    for (const auto& [arrayId, objects] : data->arrays()) {
        const Array& array = database.requireArray(arrayId);
        for (const auto& [objectId, recorded] : objects) {
            const ConstObjectPtr<ObjectBase> stored = array.slot(objectId);
            // A null recorded handle means the object did not exist. Where neither side has an
            // object, nothing is done.
            if (recorded.hasObject()) {
                if (stored.hasObject())
                    database.replace(arrayId, objectId, stored.sequence(), recorded);
                else
                    database.restore(arrayId, recorded, 0xFFFFFFFFu);
            } else if (stored.hasObject()) {
                database.remove(arrayId, stored);
            }
        }
    }
}

void pushUndoRecorder(DatabaseId databaseId)
{
    resolveDatabase(databaseId).pushUndoRecorder();
}

EditUndoDataPtr popUndoRecorder(DatabaseId databaseId)
{
    return resolveDatabase(databaseId).popUndoRecorder();
}

bitvector addedObjectIds(const EditUndoDataPtr& data, ArrayId arrayId)
{
    Database& database = resolveDatabase(CURRENT_DATABASE);
    const Array& array = database.requireArray(arrayId);
    bitvector added;
    if (!data)
        return added;
    const auto recordedArray = data->arrays().find(arrayId);
    if (recordedArray == data->arrays().end())
        return added;
    DatabaseLocker readLock(database, DatabaseLock::Read);
    for (const auto& [objectId, recorded] : recordedArray->second) {
        if (recorded.hasObject() || !array.holdsObject(objectId))
            continue;
        // Grows just far enough for this id: ids 2 and 7 give sizes 3 and then 8.
        if (objectId >= added.size())
            added.resize(static_cast<std::size_t>(objectId) + 1);
        added.set(objectId);
    }
    return added;
}

} // namespace Archive
