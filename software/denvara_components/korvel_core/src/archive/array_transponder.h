#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

#include "archive/archive_ids.h"
#include "archive/change_signal.h"
#include "archive/transponder.h"
#include "archive/transponder_callback.h"

namespace Archive {

// Watches one array: after every commit that changed it, emits arrayChanged
// with all of that array's changes and then calls `callback`, both on the
// committing thread, after the object transponders of the array.
//
// Registered from construction to destruction. The database and the array
// must outlive it; the destructor finds its list again through them.
class ArrayTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    // DatabaseId 0 is resolved now. Errors 3, 8.
    explicit ArrayTransponder(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE, QObject* parent = nullptr);
    // With its callback in place before any commit can reach it.
    ArrayTransponder(ArrayId arrayId, TransponderCallback<ArrayChangeSignal>::Function callback,
                     DatabaseId databaseId = CURRENT_DATABASE, QObject* parent = nullptr);
    ~ArrayTransponder() override;

    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }

    void notify(const Transponder::Signal& signal) override;

    // Called after the signal is emitted; empty unless given to the constructor or
    // assigned later. Assigning it waits for a delivery to this transponder's list
    // that runs on another thread. Qt connections may be made at any time.
    TransponderCallback<ArrayChangeSignal> callback;

signals:
    void arrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    DatabaseId m_databaseId = NO_DATABASE;
    ArrayId m_arrayId;
    uint64_t m_databaseSerial = 0;
};

} // namespace Archive
