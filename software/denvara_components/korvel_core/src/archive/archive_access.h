#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QUuid>

#include "archive/archive_exception.h"
#include "archive/archive_ids.h"
#include "archive/database_descriptor.h"
#include "archive/object_iterator.h"
#include "archive/object_ptr.h"
#include "archive/object_tag.h"

// The untyped access functions of the object database. Every function takes the
// DatabaseId last; 0 addresses the current database. Errors are
// Archive::archive_exception: 3 for a DatabaseId that is not registered, 8 for an
// ArrayId that the database does not declare.

namespace Archive {

class Array;
class Database;

// --- Registry ------------------------------------------------------------------
// Only the GUI thread creates, destroys and switches databases. Other threads may look
// up a database while another is created or destroyed; destroying one must not overlap
// with other threads' calls for it.

// Creates and registers a database with its arrays; with -1 the lowest free id
// from 1 upwards is chosen. The first database becomes current. Error 2 when the id is taken.
DatabaseId createDatabase(const DatabaseDescriptor& descriptor, const ArrayDescriptorList& arrays,
                          DatabaseId databaseId = NO_DATABASE);
void destroyDatabase(DatabaseId databaseId);
// No 0 rule here: the id itself must be registered (or -1 for none).
void setCurrentDatabase(DatabaseId databaseId);
DatabaseId currentDatabase();
bool databaseExists(DatabaseId databaseId);
// The database an id resolves to; error 3 when none.
Database& resolveDatabase(DatabaseId databaseId = CURRENT_DATABASE);
// The same, or null.
Database* findDatabase(DatabaseId databaseId = CURRENT_DATABASE);

// --- Whole database --------------------------------------------------------------
void clearDatabase(DatabaseId databaseId = CURRENT_DATABASE);
QUuid databaseUuid(DatabaseId databaseId = CURRENT_DATABASE);
void setDatabaseUuid(const QUuid& uuid, DatabaseId databaseId = CURRENT_DATABASE);
bool isEditing(DatabaseId databaseId = CURRENT_DATABASE);
// Null when the database or the array is missing.
Array* findArray(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
int32_t arrayCapacity(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
QString arrayName(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
int32_t objectCount(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
// One more than the highest ObjectId stored since the array was last emptied.
int32_t slotCount(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

// --- Reading (never needs a context) ---------------------------------------------
// The stored (committed) object with its slot's word and stamp; null for a free slot
// or an ObjectId beyond the slots.
ConstObjectPtr<ObjectBase> get(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ConstObjectPtr<ObjectBase> get(const ObjectTag& tag);
// The object as the calling thread sees it: its own uncommitted copy or addition,
// null when it removed the object, else the stored one.
ConstObjectPtr<ObjectBase> getCurrent(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ConstObjectPtr<ObjectBase> getCurrent(const ObjectTag& tag);
// Hands visit(i, object) what get (current false) or getCurrent holds for each id in
// order, null for none, without taking a handle: no use count is touched, which for
// thousands of objects spread over memory costs more than the lookups. visit runs under
// the database's read lock: it only reads the object and keeps no pointer to it.
void visitMany(ArrayId arrayId, const std::vector<ObjectId>& objectIds, bool current,
               const std::function<void(std::size_t, const ObjectBase*)>& visit,
               DatabaseId databaseId = CURRENT_DATABASE);

// The array an iterator walks, looked up under the read lock (errors 3, 8).
Array& arrayForIterate(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
// The same for an edit iterator, which the notifying thread may not open (error 15 first).
Array& arrayForIterateForEdit(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

// Iterators standing before the first object of the array: over the stored
// objects, over the calling thread's view, and over that view for editing
// (error 15 on the notifying thread; no context is needed to open it). Errors 3, 8.
ObjectIterator<ObjectBase> iterate(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
ObjectIterator<ObjectBase> iterateCurrent(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
EditObjectIterator<ObjectBase> iterateForEdit(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

// --- Changing (inside the calling thread's edit context) -----------------------------
// The context's writable copy: made on first call by cloning the stored object,
// the same copy afterwards; null when removed in this context or not stored
// (nothing is recorded then). Errors 15, 14.
ObjectPtr<ObjectBase> edit(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ObjectPtr<ObjectBase> edit(const ObjectTag& tag);

namespace detail {
// Archive::edit with a class check that runs before anything is copied or recorded.
ObjectPtr<ObjectBase> editOfClass(ArrayId arrayId, ObjectId objectId, ObjectClassCheck check, DatabaseId databaseId);
} // namespace detail

// Adds a new object. INVALID_OBJECT asks for a newly allocated id; the id is
// reserved at once and written into objectId and into the object, and the handle
// takes the slot's present sequence word. Errors 15, 14, 16.
void addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr<ObjectBase>& object,
               DatabaseId databaseId = CURRENT_DATABASE);
template <class T>
void add(ArrayId arrayId, ObjectId& objectId, ObjectPtr<T>& object, DatabaseId databaseId = CURRENT_DATABASE)
{
    ObjectPtr<ObjectBase> base(object);
    addObject(arrayId, objectId, base, databaseId);
    object.setSequence(base.sequence());
}

// Removes the object named by its own ObjectId; the handle's word must still be
// the stored one at commit. Errors 15, 19, 14, 20.
void remove(ArrayId arrayId, const ConstObjectPtr<ObjectBase>& object, DatabaseId databaseId = CURRENT_DATABASE);

// Puts a removed object back under its own ObjectId, which must be free. With an
// expected word other than -1 the slot's word must be one above it at commit.
// Errors 15, 23, 14, 21, 22, 24.
void restore(ArrayId arrayId, const ObjectPtr<ObjectBase>& object, uint32_t expectedSequence = 0xFFFFFFFFu,
             DatabaseId databaseId = CURRENT_DATABASE);

} // namespace Archive
