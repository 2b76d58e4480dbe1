#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

#include "archive/archive_ids.h"
#include "archive/change_signal.h"
#include "archive/transponder.h"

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
    ~ArrayTransponder() override;

    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }

    void notify(const Transponder::Signal& signal) override;

    // Set by the owner after construction; empty by default. A commit of another
    // thread reads it without a lock, so it is assigned before such commits can
    // reach the transponder; Qt connections may be made at any time.
    std::function<void(const ArrayChangeSignal&)> callback;

signals:
    void arrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    DatabaseId m_databaseId = NO_DATABASE;
    ArrayId m_arrayId;
    uint64_t m_databaseSerial = 0;
};

} // namespace Archive
