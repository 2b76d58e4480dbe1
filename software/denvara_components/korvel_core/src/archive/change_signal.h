#pragma once

#include <memory>
#include <utility>

#include <QMetaType>

#include "archive/archive_ids.h"
#include "archive/array_object_change.h"
#include "archive/object_ptr.h"
#include "archive/transponder.h"

namespace Archive {

// The change of one object in one commit, as object transponders receive it.
// Copies share the two handles.
class ObjectChangeSignal : public Transponder::Signal
{
public:
    ObjectChangeSignal() = default;
    ObjectChangeSignal(DatabaseId databaseId, ArrayId arrayId, ObjectId objectId, ConstObjectPtr<ObjectBase> newObject,
                       ConstObjectPtr<ObjectBase> oldObject)
        : databaseId(databaseId)
        , arrayId(arrayId)
        , objectId(objectId)
        , newObject(std::move(newObject))
        , oldObject(std::move(oldObject))
    {
    }

    DatabaseId databaseId = NO_DATABASE;
    ArrayId arrayId = -1;
    ObjectId objectId = INVALID_OBJECT;
    // The stored version after the commit; null when the object was removed.
    ConstObjectPtr<ObjectBase> newObject;
    // The stored version before the commit; null when the object was added.
    ConstObjectPtr<ObjectBase> oldObject;
};

// Every change of one array in one commit, as array transponders receive it.
// The set is built once and shared, never changed, by every copy of the signal.
class ArrayChangeSignal : public Transponder::Signal
{
public:
    ArrayChangeSignal() = default;
    ArrayChangeSignal(DatabaseId databaseId, ArrayId arrayId, std::shared_ptr<const ArrayChangeSet> changes)
        : databaseId(databaseId)
        , arrayId(arrayId)
        , changes(std::move(changes))
    {
    }

    // The changes in ascending ObjectId; an empty set for a default signal.
    const ArrayChangeSet& changeSet() const
    {
        static const ArrayChangeSet none;
        return changes ? *changes : none;
    }

    DatabaseId databaseId = NO_DATABASE;
    ArrayId arrayId = -1;
    std::shared_ptr<const ArrayChangeSet> changes;
};

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ObjectChangeSignal)
Q_DECLARE_METATYPE(Archive::ArrayChangeSignal)
