#include "archive/object_transponder.h"

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"

namespace Archive {

namespace detail_object_transponder {

void registerSignalType()
{
    // Queued connections copy the signal across threads by this name.
    static const int id = qRegisterMetaType<ObjectChangeSignal>("Archive::ObjectChangeSignal");
    Q_UNUSED(id);
}

} // namespace detail_object_transponder

ObjectTransponder::ObjectTransponder(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId, QObject* parent)
    : ObjectTransponder(arrayId, objectId, nullptr, databaseId, parent)
{
}

ObjectTransponder::ObjectTransponder(ArrayId arrayId, ObjectId objectId,
                                     TransponderCallback<ObjectChangeSignal>::Function function,
                                     DatabaseId databaseId, QObject* parent)
    : QObject(parent)
    , callback(std::move(function))
    , m_arrayId(arrayId)
    , m_objectId(objectId)
{
    detail_object_transponder::registerSignalType();
    Database& database = resolveDatabase(databaseId);
    Array& array = database.requireArray(arrayId);
    m_databaseId = database.databaseId();
    m_databaseSerial = database.serial();
    callback.guardWith(array.objectTransponders());
    array.objectTransponders().registerTransponder(this);
}

ObjectTransponder::~ObjectTransponder()
{
    // A database that is gone, or a later one under the same id, has no list of ours.
    Database* database = findDatabase(m_databaseId);
    if (!database || database->serial() != m_databaseSerial)
        return;
    if (Array* array = database->array(m_arrayId))
        array->objectTransponders().unregisterTransponder(this);
}

void ObjectTransponder::notify(const Transponder::Signal& signal)
{
    // Every object transponder of the array hears of every changed object.
    const auto* change = dynamic_cast<const ObjectChangeSignal*>(&signal);
    if (!change || change->objectId != m_objectId)
        return;
    DestructionWatch watch(*this);
    emit objectChanged(*change);
    if (watch.destroyed())
        return;
    // A copy, read under the list's lock (which the walk holds), so that a callback
    // that destroys this transponder keeps its own state.
    if (const auto call = callback.function())
        call(*change);
}

} // namespace Archive
