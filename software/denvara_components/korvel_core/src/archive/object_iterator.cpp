/*
 * Steps through an array one lookup at a time, filtering by class here, and routes edits through
 * the array's database.
 */
#include "archive/object_iterator.h"

#include "archive/array.h"
#include "archive/database.h"
#include "os/failed_check.h"

namespace Archive::detail {

ConstObjectPtr<ObjectBase> nextInArray(const Array& array, ObjectId after, ViewMode mode)
{
    return mode == ViewMode::Stored ? array.nextStored(after) : array.nextCurrent(after);
}

ConstObjectPtr<ObjectBase> nextOfClass(const Array& array, ObjectId after, ViewMode mode, ObjectClassCheck check)
{
    while (true) {
        ConstObjectPtr<ObjectBase> next = nextInArray(array, after, mode);
        // The object test comes first because check would otherwise dereference null at the end.
        if (!next.hasObject() || !check || check(*next.baseObject()))
            return next;
        // If only 8 of 3, 5, 8 passes, after becomes 3, then 5.
        after = next.objectId();
    }
}

ObjectPtr<ObjectBase> editInArray(const Array& array, ObjectId objectId, ObjectClassCheck check)
{
    Database* database = array.database();
    KORVEL_ASSERT(database != nullptr);
    return database->edit(array.arrayId(), objectId, check);
}

} // namespace Archive::detail
