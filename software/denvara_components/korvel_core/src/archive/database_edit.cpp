// The edit side of a database: per-thread edit contexts, the change functions,
// the commit and the undo data.

#include <chrono>
#include <exception>
#include <string>

#include "archive/change_delivery.h"
#include "archive/database.h"
#include "archive/sequence_word.h"
#include "archive/thread_edit_state.h"
#include "os/debug_print.h"
#include "os/failed_check.h"

namespace Archive {

namespace detail_database_edit {

using Kind = ContextEntry::Kind;

// Notifying longer than this is reported, since every commit waits for it.
constexpr long long NotificationWarningMicroseconds = 5000;

uint32_t commitTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// A private copy of a version others may hold, so that it can be written.
ObjectPtr<ObjectBase> privateClone(const PointerBase& version, ObjectId objectId)
{
    const ObjectBase* original = version.baseObject();
    ObjectBase* clone = original ? original->clone() : nullptr;
    if (!clone)
        return {};
    clone->setObjectId(objectId);
    return ObjectPtr<ObjectBase>::fromNewObject(clone, version.sequence(), version.stamp());
}

ObjectPtr<ObjectBase> asWriteHandle(const PointerBase& handle)
{
    ObjectPtr<ObjectBase> writable;
    static_cast<PointerBase&>(writable) = handle;
    return writable;
}

ContextEntry* findEntry(detail::DatabaseThreadState& state, ArrayId arrayId, ObjectId objectId)
{
    const auto view = state.views.find(arrayId);
    if (view == state.views.end())
        return nullptr;
    return view->second.find(objectId);
}

bool hasEntries(const std::map<ArrayId, ArrayView>& views)
{
    for (const auto& [arrayId, view] : views) {
        if (!view.empty())
            return true;
    }
    return false;
}

} // namespace detail_database_edit

// --- Checks shared by the change functions ---------------------------------------------

void Database::refuseNotifyingThread(ArrayId arrayId, ObjectId objectId) const
{
    if (isNotifyingThread())
        raise(ErrorCode::EditTransactionCallingTransponders, objectId, arrayId);
}

detail::DatabaseThreadState& Database::requireContext(ArrayId arrayId, ObjectId objectId)
{
    detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    if (!state || !state->contextOpen)
        raise(ErrorCode::EditTransactionNotStarted, objectId, arrayId);
    return *state;
}

// --- Opening and aborting ----------------------------------------------------------------

void Database::openContext()
{
    refuseNotifyingThread(-1, INVALID_OBJECT);
    const detail::DatabaseThreadState* existing = detail::findThreadState(m_serial);
    if (existing && existing->contextOpen)
        raise(ErrorCode::EditTransactionAlreadyStarted);
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = detail::threadState(m_serial);
    state.views.clear();
    state.contextOpen = true;
}

void Database::releaseReservedIds(std::map<ArrayId, ArrayView>& changes, bool includeCancelled)
{
    using detail_database_edit::Kind;
    for (auto& [arrayId, view] : changes) {
        Array* changed = array(arrayId);
        if (!changed)
            raise(ErrorCode::InternalError);
        for (const auto& [objectId, entry] : view.ordered()) {
            if (entry.kind == Kind::Addition || entry.kind == Kind::Restoration
                || (includeCancelled && entry.kind == Kind::CancelledAddition))
                changed->releaseId(objectId);
        }
    }
}

void Database::abortContext()
{
    // The state is the calling thread's own: without a context there is nothing
    // to do, and no lock is needed to find that out.
    detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    if (!state || !state->contextOpen)
        return;
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    std::map<ArrayId, ArrayView> changes = std::move(state->views);
    state->views.clear();
    state->contextOpen = false;
    detail::releaseThreadStateIfIdle(m_serial);
    try {
        releaseReservedIds(changes, true);
    } catch (const archive_exception&) {
        raise(ErrorCode::InternalError);
    }
}

// --- Change functions ------------------------------------------------------------------------

ObjectPtr<ObjectBase> Database::edit(ArrayId arrayId, ObjectId objectId, ObjectClassCheck check)
{
    refuseNotifyingThread(arrayId, objectId);
    const Array& stored = requireArray(arrayId);
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = requireContext(arrayId, objectId);

    const auto viewEntry = state.views.find(arrayId);
    ArrayView* view = viewEntry == state.views.end() ? nullptr : &viewEntry->second;
    // An edit loop over an array in id order finds nothing above the view's last entry
    // and appends, which needs no search at all; otherwise the one search serves both the
    // lookup and the insertion.
    ArrayView::Place place;
    if (ContextEntry* entry = view ? view->find(objectId, place) : nullptr) {
        if (entry->removedInView())
            return {};
        if (check && !(entry->handle.hasObject() && check(*entry->handle.baseObject())))
            return {};
        if (!entry->privateCopy) {
            // A restored or replaced version is shared with whoever held it before;
            // the first write goes to a copy of it instead.
            ObjectPtr<ObjectBase> copy = detail_database_edit::privateClone(entry->handle, objectId);
            if (!copy)
                return {};
            entry->handle = std::move(copy);
            entry->privateCopy = true;
        }
        return entry->handle;
    }

    ObjectPtr<ObjectBase> copy = stored.editableCopy(objectId, check);
    if (!copy)
        return {};
    if (!view)
        view = &state.views[arrayId];
    view->insertEdit(place, objectId, copy);
    return copy;
}

void Database::add(ArrayId arrayId, ObjectId& objectId, ObjectPtr<ObjectBase>& object)
{
    refuseNotifyingThread(arrayId, INVALID_OBJECT);
    Array& target = requireArray(arrayId);
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = requireContext(arrayId, INVALID_OBJECT);
    if (!object.hasObject())
        raise(ErrorCode::IdAllocationFailedOnAdd, INVALID_OBJECT, arrayId);

    ObjectId reserved = objectId;
    if (!target.allocateId(reserved))
        raise(ErrorCode::IdAllocationFailedOnAdd, INVALID_OBJECT, arrayId);
    // Slots change only while the context lock is held, so the word read here is
    // the one the slot will still have unless a commit fills it first.
    const uint32_t word = target.sequence(reserved);
    try {
        ObjectPtr<ObjectBase> added = object;
        added->setObjectId(reserved);
        added.setSequence(word);
        const bool inserted = state.views[arrayId]
                                  .emplace(reserved, ContextEntry{detail_database_edit::Kind::Addition, added,
                                                                  0xFFFFFFFFu, true})
                                  .second;
        if (!inserted)
            raise(ErrorCode::IdAllocationFailedOnAdd, INVALID_OBJECT, arrayId);
    } catch (...) {
        target.releaseId(reserved);
        throw;
    }
    objectId = reserved;
    object.setSequence(word);
}

void Database::remove(ArrayId arrayId, const PointerBase& object)
{
    using detail_database_edit::Kind;
    refuseNotifyingThread(arrayId, INVALID_OBJECT);
    if (!object.hasObject())
        raise(ErrorCode::RemovedInvalidObject, INVALID_OBJECT, arrayId);
    requireArray(arrayId);
    const ObjectId objectId = object.objectId();
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = requireContext(arrayId, objectId);

    if (ContextEntry* entry = detail_database_edit::findEntry(state, arrayId, objectId)) {
        if (entry->removedInView())
            return;
        if (object.sequence() != entry->handle.sequence())
            raise(ErrorCode::SequenceMismatchOnRemove, objectId, arrayId);
        if (entry->kind == Kind::Edit) {
            // The removal must still find the version the copy was taken from.
            *entry = ContextEntry{Kind::Removal, ObjectPtr<ObjectBase>::deletedMarker(), entry->handle.sequence(), false};
        } else {
            *entry = ContextEntry{Kind::CancelledAddition, ObjectPtr<ObjectBase>::deletedMarker(), 0xFFFFFFFFu, false};
        }
        return;
    }
    state.views[arrayId].emplace(
        objectId, ContextEntry{Kind::Removal, ObjectPtr<ObjectBase>::deletedMarker(), object.sequence(), false});
}

void Database::restore(ArrayId arrayId, const PointerBase& object, uint32_t expectedSequence)
{
    const ObjectId objectId = object.objectId();
    refuseNotifyingThread(arrayId, objectId);
    if (!object.hasObject())
        raise(ErrorCode::RestoredInvalidObject, INVALID_OBJECT, arrayId);
    Array& target = requireArray(arrayId);
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = requireContext(arrayId, objectId);

    if (detail_database_edit::findEntry(state, arrayId, objectId))
        raise(ErrorCode::RestoredObjectHasPendingEdits, objectId, arrayId);
    if (target.holdsObject(objectId))
        raise(ErrorCode::RestoredObjectAlreadyExists, objectId, arrayId);
    ObjectId reserved = objectId;
    if (!target.allocateId(reserved))
        raise(ErrorCode::IdAllocationFailedOnRestore, objectId, arrayId);
    try {
        state.views[arrayId].emplace(objectId, ContextEntry{detail_database_edit::Kind::Restoration,
                                                            detail_database_edit::asWriteHandle(object),
                                                            expectedSequence, false});
    } catch (...) {
        target.releaseId(reserved);
        throw;
    }
}

void Database::replace(ArrayId arrayId, ObjectId objectId, uint32_t storedSequence, const PointerBase& object)
{
    refuseNotifyingThread(arrayId, objectId);
    const Array& target = requireArray(arrayId);
    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    detail::DatabaseThreadState& state = requireContext(arrayId, objectId);

    if (detail_database_edit::findEntry(state, arrayId, objectId))
        raise(ErrorCode::ReplacedObjectHasPendingEdits, objectId, arrayId);
    if (!target.holdsObject(objectId) || !object.hasObject())
        raise(ErrorCode::ReplacedInvalidObject, objectId, arrayId);
    if (target.sequence(objectId) != storedSequence)
        raise(ErrorCode::SequenceMismatchOnReplace, objectId, arrayId);

    // The given version is normally one this slot stored before and already
    // carries the id; it is copied only when it would otherwise need changing.
    ObjectPtr<ObjectBase> handle;
    bool privateCopy = false;
    if (object.objectId() == objectId) {
        handle = detail_database_edit::asWriteHandle(object);
    } else {
        handle = detail_database_edit::privateClone(object, objectId);
        if (!handle)
            raise(ErrorCode::ReplacedInvalidObject, objectId, arrayId);
        privateCopy = true;
    }
    handle.setSequence(storedSequence);
    state.views[arrayId].emplace(objectId,
                                 ContextEntry{detail_database_edit::Kind::Edit, handle, 0xFFFFFFFFu, privateCopy});
}

// --- Commit ---------------------------------------------------------------------------------

void Database::checkChanges(std::map<ArrayId, ArrayView>& changes)
{
    using detail_database_edit::Kind;
    bool failed = false;
    // Every entry is checked, also after a failure, so that every cancelled
    // addition gives its ObjectId back.
    for (auto& [arrayId, view] : changes) {
        Array* changed = array(arrayId);
        if (!changed)
            raise(ErrorCode::ArrayNotPresent, INVALID_OBJECT, arrayId);
        for (auto& [objectId, entry] : view.ordered()) {
            bool passed = true;
            switch (entry.kind) {
            case Kind::Edit:
                entry.handle.setSequence(SequenceWord::advanced(entry.handle.sequence()));
                passed = changed->canEdit(objectId, entry.handle.sequence(), false);
                break;
            case Kind::Addition:
                entry.handle.setSequence(SequenceWord::nextAddition(entry.handle.sequence()));
                passed = changed->canAdd(objectId, entry.handle.sequence(), false);
                break;
            case Kind::Removal:
                passed = changed->prepareRemove(objectId, entry.expectedWord, false);
                break;
            case Kind::CancelledAddition:
                // Its ObjectId goes back now; the commit passes over the entry.
                changed->releaseId(objectId);
                continue;
            case Kind::Restoration:
                passed = changed->canRestore(objectId, entry.expectedWord);
                break;
            default:
                raise(ErrorCode::InternalError);
            }
            failed = failed || !passed;
        }
    }
    if (failed) {
        // Nothing stored changes: only the reserved ObjectIds go back. A slot that
        // someone filled meanwhile (after a clear) keeps its object.
        for (auto& [arrayId, view] : changes) {
            Array& changed = *array(arrayId);
            for (const auto& [objectId, entry] : view.ordered()) {
                if ((entry.kind == Kind::Addition || entry.kind == Kind::Restoration) && !changed.holdsObject(objectId))
                    changed.releaseId(objectId);
            }
        }
        raise(ErrorCode::CommitFailure);
    }
}

bool Database::applyChanges(std::map<ArrayId, ArrayView>& changes, uint32_t stamp,
                            std::vector<EditUndoDataPtr>* recorders)
{
    using detail_database_edit::Kind;
    bool changedPersistent = false;
    for (auto& [arrayId, view] : changes) {
        Array& changed = *array(arrayId);
        for (auto& [objectId, entry] : view.ordered()) {
            if (entry.kind == Kind::CancelledAddition)
                continue;
            ConstObjectPtr<ObjectBase> before;
            try {
                switch (entry.kind) {
                case Kind::Edit:
                    // The entry is spent once applied: without recorders its handle moves.
                    if (recorders)
                        before = changed.replace(objectId, entry.handle, stamp, false);
                    else
                        changed.replaceDiscarding(objectId, std::move(entry.handle), stamp);
                    break;
                case Kind::Addition:
                    changed.add(objectId, entry.handle, stamp, false);
                    break;
                case Kind::Removal:
                    before = changed.remove(objectId, entry.expectedWord, stamp, false);
                    break;
                case Kind::Restoration:
                    changed.restore(objectId, entry.handle, stamp);
                    break;
                default:
                    raise(ErrorCode::InternalError, objectId, arrayId);
                }
            } catch (const std::exception& error) {
                // Every entry passed its check under the locks still held, so this
                // is a fault of the database itself. Going on would report a
                // half-applied commit as a success.
                fatalError(std::string("Trap: '") + error.what()
                               + " - unable to handle archive exception when applying edits' is TRUE",
                           __LINE__, __FILE__);
            }
            if (recorders) {
                for (EditUndoDataPtr& recorder : *recorders)
                    recorder->recordIfAbsent(arrayId, objectId, before);
            }
            changedPersistent = changedPersistent || !changed.isTransient();
        }
    }
    return changedPersistent;
}

void Database::commitContext()
{
    // Without an open context (a second commit of one guard) there is nothing to
    // commit; this is the calling thread's own state, so no lock is needed to see it.
    detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    if (!state || !state->contextOpen)
        return;

    DatabaseLocker contextLock(*this, DatabaseLock::Context);
    DatabaseLocker databaseLock(*this, DatabaseLock::Whole);

    // The thread's views and its change map are one structure here: taking it
    // discards both from the thread's point of view.
    std::map<ArrayId, ArrayView> changes = std::move(state->views);
    state->views.clear();
    state->contextOpen = false;
    std::vector<EditUndoDataPtr>* recorders = state->recorders.empty() ? nullptr : &state->recorders;

    if (!detail_database_edit::hasEntries(changes)) {
        detail::releaseThreadStateIfIdle(m_serial);
        return;
    }

    DatabaseLocker readLock(*this, DatabaseLock::Read);
    const uint32_t stamp = detail_database_edit::commitTime();
    if (m_commitObserver)
        m_commitObserver->commitStarted(stamp);

    bool changedPersistent = false;
    try {
        checkChanges(changes);
        changedPersistent = applyChanges(changes, stamp, recorders);
    } catch (const archive_exception&) {
        changes.clear();
        detail::releaseThreadStateIfIdle(m_serial);
        for (ArrayId arrayId : m_declarationOrder)
            m_arrays[static_cast<std::size_t>(arrayId)]->clearChanges();
        if (m_commitObserver)
            m_commitObserver->commitFailed();
        throw;
    }

    changes.clear();
    detail::releaseThreadStateIfIdle(m_serial);
    if (m_commitObserver)
        m_commitObserver->commitFinished();
    if (changedPersistent) {
        setModified(true);
        emit requestAutoSaveTimer();
    }
    readLock.unlock();

    std::vector<ArrayCommitChanges> gathered;
    for (ArrayId arrayId : m_declarationOrder) {
        Array& changed = *m_arrays[static_cast<std::size_t>(arrayId)];
        if (changed.pendingChanges().empty())
            continue;
        ArrayCommitChanges entry{&changed, {}};
        changed.takeChanges(entry.changes);
        gathered.push_back(std::move(entry));
    }

    // Taking the notification lock before letting go of the others keeps the
    // notifications of two commits in the order in which they were applied.
    DatabaseLocker notificationLock(*this, DatabaseLock::Notification);
    databaseLock.unlock();
    contextLock.unlock();

    const auto started = std::chrono::steady_clock::now();
    deliverChangeNotifications(*this, gathered);
    if (m_callbacks.postCommit)
        m_callbacks.postCommit(m_databaseId);
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    if (elapsed > detail_database_edit::NotificationWarningMicroseconds)
        debugPrint("WARNING - Database::commitContext() transponders took %lldus\n", elapsed);
}

// --- Undo data ---------------------------------------------------------------------------

EditUndoDataPtr Database::captureUndoData()
{
    auto data = std::make_unique<EditUndoData>();
    detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    if (!state)
        return data;
    DatabaseLocker readLock(*this, DatabaseLock::Read);
    for (auto& [arrayId, view] : state->views) {
        const Array* changed = array(arrayId);
        for (const auto& [objectId, entry] : view.ordered()) {
            const ConstObjectPtr<ObjectBase>& stored = changed->storedSlot(objectId);
            data->record(arrayId, objectId, stored.hasObject() ? stored : ConstObjectPtr<ObjectBase>());
        }
    }
    return data;
}

void Database::pushUndoRecorder()
{
    detail::threadState(m_serial).recorders.push_back(std::make_unique<EditUndoData>());
}

EditUndoDataPtr Database::popUndoRecorder()
{
    detail::DatabaseThreadState* state = detail::findThreadState(m_serial);
    if (!state || state->recorders.empty())
        raise(ErrorCode::NotRecordingEdits);
    EditUndoDataPtr recorder = std::move(state->recorders.back());
    state->recorders.pop_back();
    detail::releaseThreadStateIfIdle(m_serial);
    return recorder;
}

} // namespace Archive
