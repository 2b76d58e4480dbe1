#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include "archive/archive_exception.h"
#include "archive/array.h"
#include "archive/commit_observer.h"
#include "archive/database_descriptor.h"
#include "archive/load_parameters.h"
#include "archive/object_ptr.h"
#include "os/owned_mutex.h"

namespace Archive {

// The four recursive locks of a database. A commit takes the context, database
// and read locks in this order, lets go of the read lock and only then takes the
// notification lock; the notifying thread then takes the read lock to read what
// was just committed. So no thread ever waits for the notification lock while
// holding the read lock, and the one order that every thread keeps is
// context, database, notification, read. Taking a lock while holding one that
// comes after it in that order is a fault, checked in builds with
// KORVEL_DEBUG_CHECKS.
enum class DatabaseLock : uint8_t {
    Context = 0,     // the per-thread contexts and views, the ObjectId allocators
    Whole = 1,       // the database as a whole: file UUID, stored form, saving
    Read = 2,        // the stored arrays
    Notification = 3 // the running of transponders and the post-commit callback
};

// One open database: a fixed set of numbered arrays, four locks, the stored-form
// settings, and the per-thread edit contexts that change it.
class Database : public QObject
{
    Q_OBJECT

public:
    Database(DatabaseId databaseId, const DatabaseDescriptor& descriptor, QObject* parent = nullptr);
    ~Database() override;

    // --- Identity and stored-form settings -------------------------------------------
    bool isInitialised() const { return m_initialised; }
    DatabaseId databaseId() const { return m_databaseId; }
    // Unique for the life of the process, unlike the DatabaseId, which a later database may reuse.
    uint64_t serial() const { return m_serial; }
    const QString& name() const { return m_name; }
    bool isSingleFile() const { return m_singleFile; }
    void setSingleFile(bool singleFile) { m_singleFile = singleFile; }
    bool isBinary() const { return m_binary; }
    void setBinary(bool binary) { m_binary = binary; }
    const QString& binaryExtension() const { return m_binaryExtension; }
    const QString& textExtension() const { return m_textExtension; }
    const QString& headerFileName() const { return m_headerFileName; }
    QUuid fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QUuid& uuid) { m_fileUuid = uuid; }
    QUuid saveUuid() const { return m_saveUuid; }
    void setSaveUuid(const QUuid& uuid) { m_saveUuid = uuid; }
    uint16_t streamVersion() const { return m_streamVersion; }
    void setStreamVersion(uint16_t version) { m_streamVersion = version; }
    int32_t idleInterval() const { return m_idleInterval; }
    int32_t maximumDelay() const { return m_maximumDelay; }
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // A folder made anew at every load: its saves need not reach the disk (LoadParameters::scratch).
    bool isScratch() const { return m_scratch; }
    void setScratch(bool scratch) { m_scratch = scratch; }
    // Objects its files hold of classes their arrays do not store are read and left out
    // (LoadParameters::foreignObjectsLeftAside), not refused.
    bool leavesForeignObjectsAside() const { return m_foreignObjectsLeftAside; }
    void setForeignObjectsLeftAside(bool leftAside) { m_foreignObjectsLeftAside = leftAside; }
    const QByteArray& headerBytes() const { return m_headerBytes; }
    void setHeaderBytes(const QByteArray& bytes) { m_headerBytes = bytes; }
    bool isModified() const { return m_modified.load(std::memory_order_acquire); }
    void setModified(bool modified) { m_modified.store(modified, std::memory_order_release); }
    int autoSaveIdleTimerId() const { return m_idleTimerId; }
    int autoSaveMaximumDelayTimerId() const { return m_maximumDelayTimerId; }
    // Handles the timer of that id now, as its timer event would: one of the two above
    // saves and stops both; any other id does nothing. On the database's thread; lets a
    // test fire a timer instead of waiting out its interval.
    void forceAutoSaveTimer(int timerId);

    const DatabaseCallbacks& callbacks() const { return m_callbacks; }
    // Taken from the load parameters; set under all four locks.
    void setCallbacks(const DatabaseCallbacks& callbacks);
    CommitObserver* commitObserver() const { return m_commitObserver.get(); }
    void setCommitObserver(std::unique_ptr<CommitObserver> observer);

    // --- Arrays ----------------------------------------------------------------
    // Declares the arrays of the list up to its -1 entry and marks the database initialised.
    void declareArrays(const ArrayDescriptorList& arrays);
    // Releases every array; the database is no longer initialised.
    void releaseArrays();
    Array* array(ArrayId arrayId) const;
    // Error 8 when the array is not declared.
    Array& requireArray(ArrayId arrayId) const;
    // Declaration order: the order of saving, loading, clearing and change notification.
    const std::vector<ArrayId>& declarationOrder() const { return m_declarationOrder; }
    // Empties every array and forgets path and file UUID, under all four locks.
    void clear();

    // --- Locks -------------------------------------------------------------------
    void lock(DatabaseLock which);
    void unlock(DatabaseLock which);
    OwnedMutex& mutex(DatabaseLock which) { return m_locks[static_cast<std::size_t>(which)]; }
    bool holdsLock(DatabaseLock which) const
    {
        return m_locks[static_cast<std::size_t>(which)].isHeldByCurrentThread();
    }
    // The thread holding the notification lock runs notifications (or loads or clears):
    // it may read, but every change function refuses it with error 15.
    bool isNotifyingThread() const { return holdsLock(DatabaseLock::Notification); }
    // True when the calling thread has an open context here and is not the notifying thread.
    bool isEditing() const;

    // --- Reading ----------------------------------------------------------------
    ConstObjectPtr<ObjectBase> get(ArrayId arrayId, ObjectId objectId);
    ConstObjectPtr<ObjectBase> getCurrent(ArrayId arrayId, ObjectId objectId);
    // What get (current false) or getCurrent would hold for each of count ids of one
    // array, handed to visit without a handle being taken (null for none): the array, the
    // read lock and the calling thread's view are each taken once.
    void visit(ArrayId arrayId, const ObjectId* ids, std::size_t count, bool current,
               const std::function<void(std::size_t, const ObjectBase*)>& visit);

    // --- Edit contexts and changes --------------------------------------------------
    void openContext();
    void abortContext();
    void commitContext();
    // With a class check, a version that fails it gives null before anything is
    // cloned or recorded, so asking for the wrong class leaves the context as it was.
    ObjectPtr<ObjectBase> edit(ArrayId arrayId, ObjectId objectId, ObjectClassCheck check = nullptr);
    // Reserves the ObjectId at once; writes it into objectId and the object, and the slot's word into the handle.
    void add(ArrayId arrayId, ObjectId& objectId, ObjectPtr<ObjectBase>& object);
    void remove(ArrayId arrayId, const PointerBase& object);
    void restore(ArrayId arrayId, const PointerBase& object, uint32_t expectedSequence);
    // Puts a given version in place of the stored one; only undo data does this.
    void replace(ArrayId arrayId, ObjectId objectId, uint32_t storedSequence, const PointerBase& object);

    // --- Undo data ------------------------------------------------------------------
    EditUndoDataPtr captureUndoData();
    void pushUndoRecorder();
    EditUndoDataPtr popUndoRecorder();

    // Raises error `code` about this database.
    [[noreturn]] void raise(int32_t code, ObjectId objectId = INVALID_OBJECT, ArrayId arrayId = -1) const;

signals:
    // Emitted whenever the database becomes modified.
    void requestAutoSaveTimer();

public slots:
    // (Re)starts the automatic-save timers.
    void startAutoSaveTimer();

protected:
    // Either automatic-save timer: saves what is dirty (a failure is logged, not
    // raised) and stops both timers until the next change.
    void timerEvent(QTimerEvent* event) override;

private:
    void refuseNotifyingThread(ArrayId arrayId, ObjectId objectId) const;
    detail::DatabaseThreadState& requireContext(ArrayId arrayId, ObjectId objectId);
    void checkChanges(std::map<ArrayId, ArrayView>& changes);
    bool applyChanges(std::map<ArrayId, ArrayView>& changes, uint32_t stamp,
                      std::vector<EditUndoDataPtr>* recorders);
    void releaseReservedIds(std::map<ArrayId, ArrayView>& changes, bool includeCancelled);
    void checkLockOrder(DatabaseLock which) const;

    // Fields in the order the stored form and its helpers expect to find them.
    bool m_initialised = false;
    DatabaseId m_databaseId;
    QString m_name;
    bool m_singleFile;
    bool m_binary;
    QString m_binaryExtension;
    QString m_textExtension;
    QString m_headerFileName;
    QUuid m_fileUuid;
    QUuid m_saveUuid;
    uint16_t m_streamVersion;
    int32_t m_idleInterval;
    int32_t m_maximumDelay;
    QString m_path;
    bool m_scratch = false;
    bool m_foreignObjectsLeftAside = false;
    QByteArray m_headerBytes;
    std::array<OwnedMutex, 4> m_locks;
    std::vector<std::unique_ptr<Array>> m_arrays;
    std::vector<ArrayId> m_declarationOrder;
    std::atomic<bool> m_modified{false};
    int m_idleTimerId = 0;
    int m_maximumDelayTimerId = 0;
    // The per-thread edit contexts and recorder stacks live in thread-local
    // storage (thread_edit_state.h), keyed by this serial number.
    uint64_t m_serial;
    DatabaseCallbacks m_callbacks;
    std::unique_ptr<CommitObserver> m_commitObserver;
};

// Holds one database lock for a scope; can let go early.
class DatabaseLocker
{
public:
    DatabaseLocker(Database& database, DatabaseLock which) : m_database(&database), m_which(which)
    {
        m_database->lock(m_which);
    }
    ~DatabaseLocker() { unlock(); }
    DatabaseLocker(const DatabaseLocker&) = delete;
    DatabaseLocker& operator=(const DatabaseLocker&) = delete;

    void unlock()
    {
        if (m_database) {
            m_database->unlock(m_which);
            m_database = nullptr;
        }
    }

private:
    Database* m_database;
    DatabaseLock m_which;
};

// Takes all four locks and releases them in reverse, as loading and clearing do:
// context, database, notification, read. The notification lock comes before the
// read lock because a notifying thread reads under it; taking the read lock
// first would deadlock against a commit of another thread that is notifying.
class AllDatabaseLocks
{
public:
    explicit AllDatabaseLocks(Database& database);
    ~AllDatabaseLocks();
    AllDatabaseLocks(const AllDatabaseLocks&) = delete;
    AllDatabaseLocks& operator=(const AllDatabaseLocks&) = delete;

private:
    Database& m_database;
};

} // namespace Archive
