#pragma once

#include "archive/archive_access.h"
#include "archive/object_ptr.h"

// Undo records keep the read handle of what an operation removed; putting it back takes
// a write handle on that same stored version, which Archive::restore accepts only while
// the slot is free.
namespace PellixOperations {

inline Archive::ObjectPtr<Archive::ObjectBase> restorableHandle(const Archive::PointerBase& removed)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle;
    static_cast<Archive::PointerBase&>(handle) = removed;
    return handle;
}

// Restores the removed object under its own id, in the calling thread's edit context.
template <class T>
void restoreRemoved(const Archive::ConstObjectPtr<T>& removed)
{
    Archive::restore(T::ARRAY_ID, restorableHandle(removed));
}

} // namespace PellixOperations
