#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

#include "archive/archive_ids.h"
#include "archive/change_signal.h"
#include "archive/transponder.h"
#include "archive/transponder_callback.h"

namespace Archive {

// Watches one object: after every commit that changed it, emits objectChanged
// and then calls `callback`, both on the committing thread. Receivers in other
// threads get a queued copy through their connection.
//
// Registered from construction to destruction. The database and the array
// must outlive it; the destructor finds its list again through them.
class ObjectTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    // DatabaseId 0 is resolved now: the transponder stays with that database
    // whichever becomes current later. Errors 3, 8.
    ObjectTransponder(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE,
                      QObject* parent = nullptr);
    // With its callback in place before any commit can reach it.
    ObjectTransponder(ArrayId arrayId, ObjectId objectId, TransponderCallback<ObjectChangeSignal>::Function callback,
                      DatabaseId databaseId = CURRENT_DATABASE, QObject* parent = nullptr);
    ~ObjectTransponder() override;

    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }

    void notify(const Transponder::Signal& signal) override;

    // Called after the signal is emitted; empty unless given to the constructor or
    // assigned later. Assigning it waits for a delivery to this transponder's list
    // that runs on another thread. Qt connections may be made at any time.
    TransponderCallback<ObjectChangeSignal> callback;

signals:
    void objectChanged(const Archive::ObjectChangeSignal& signal);

private:
    DatabaseId m_databaseId = NO_DATABASE;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    // Tells the database the transponder was made for from a later one with the same id.
    uint64_t m_databaseSerial = 0;
};

} // namespace Archive
