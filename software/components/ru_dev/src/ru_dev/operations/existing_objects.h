#pragma once

#include <cstdint>

#include "archive/archive_exception.h"
#include "archive/typed_access.h"

namespace PellixOperations {

// The writable copy of an object that an operation names; a missing one aborts the
// command's edit like any other database error.
template <class T>
Archive::ObjectPtr<T> editExisting(uint32_t objectId)
{
    Archive::ObjectPtr<T> object = Archive::edit<T>(Archive::ObjectId(objectId));
    if (!object)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, T::ARRAY_ID);
    return object;
}

// The object as the calling thread sees it; a missing one aborts the edit.
template <class T>
Archive::ConstObjectPtr<T> currentExisting(uint32_t objectId)
{
    Archive::ConstObjectPtr<T> object = Archive::getCurrent<T>(Archive::ObjectId(objectId));
    if (!object)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, T::ARRAY_ID);
    return object;
}

} // namespace PellixOperations
