/*
 * Ties a QObject to one array's transponder list for its whole life and passes on each array
 * signal, first to the Qt receivers and then to the callback. The database id and serial stored on
 * construction let the destructor find the list again.
 */
#include "archive/array_transponder.h"

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"

namespace Archive {

namespace detail_array_transponder {

void registerSignalType()
{
    static const int id = qRegisterMetaType<ArrayChangeSignal>("Archive::ArrayChangeSignal");
    Q_UNUSED(id);
}

} // namespace detail_array_transponder

ArrayTransponder::ArrayTransponder(ArrayId arrayId, DatabaseId databaseId, QObject* parent)
    : ArrayTransponder(arrayId, nullptr, databaseId, parent)
{
}

ArrayTransponder::ArrayTransponder(ArrayId arrayId, TransponderCallback<ArrayChangeSignal>::Function function,
                                   DatabaseId databaseId, QObject* parent)
    : QObject(parent)
    , callback(std::move(function))
    , m_arrayId(arrayId)
{
    detail_array_transponder::registerSignalType();
    Database& database = resolveDatabase(databaseId);
    Array& array = database.requireArray(arrayId);
    m_databaseId = database.databaseId();
    m_databaseSerial = database.serial();
    // Guarded before registration, because a commit on another thread may call notify as soon as
    // the next line has run.
    callback.guardWith(array.arrayTransponders());
    array.arrayTransponders().registerTransponder(this);
}

ArrayTransponder::~ArrayTransponder()
{
    Database* database = findDatabase(m_databaseId);
    // A different serial means another database now has this id, and its lists never held this
    // transponder.
    if (!database || database->serial() != m_databaseSerial)
        return;
    if (Array* array = database->array(m_arrayId))
        array->arrayTransponders().unregisterTransponder(this);
}

void ArrayTransponder::notify(const Transponder::Signal& signal)
{
    const auto* change = dynamic_cast<const ArrayChangeSignal*>(&signal);
    if (!change)
        return;
    // A receiver of arrayChanged may delete this transponder, after which callback must not be
    // touched.
    DestructionWatch watch(*this);
    emit arrayChanged(*change);
    if (watch.destroyed())
        return;
    // Read under the list's lock, which the walk holds.
    if (const auto call = callback.function())
        call(*change);
}

} // namespace Archive
