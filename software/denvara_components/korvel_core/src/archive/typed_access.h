#pragma once

#include <cstddef>
#include <typeinfo>
#include <utility>
#include <vector>

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "archive/object_ptr.h"

// Typed access to the object database. Each instance takes the array of its
// class, so callers never name an array, and checks the class of what it
// returns: an object of another class reads as null.
//
//     auto fixture = Archive::get<Fixture>(id);
//     auto copy = Archive::edit<Fixture>(id);       // inside an edit context
//     auto it = Archive::iterate<Fixture>();
//     while (it.advance()) ...

namespace Archive {

// The array that holds the objects of a class: the ARRAY_ID that a persistent
// class states (a subclass inherits its base's). A class that cannot carry the
// constant specialises this.
template <class T>
struct ClassArray
{
    static constexpr ArrayId value = T::ARRAY_ID;
};

template <class T>
constexpr ArrayId arrayOf()
{
    constexpr ArrayId arrayId = ClassArray<T>::value;
    static_assert(arrayId >= 0, "this class is not stored in an array of its own");
    return arrayId;
}

// The stored (last committed) version; null for a free slot, an ObjectId beyond
// the slots, INVALID_OBJECT, or an object of another class. Errors 3, 8.
template <class T>
ConstObjectPtr<T> get(ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE)
{
    return ConstObjectPtr<T>::castFrom(get(arrayOf<T>(), objectId, databaseId));
}

// The version the calling thread sees: its own uncommitted copy or addition,
// null when it removed the object, else the stored one. On the thread that is
// announcing a commit, the stored one. Errors 3, 8.
template <class T>
ConstObjectPtr<T> getCurrent(ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE)
{
    return ConstObjectPtr<T>::castFrom(getCurrent(arrayOf<T>(), objectId, databaseId));
}

// Visits the objects of class T that get (current false) or getCurrent holds for the ids,
// in order: visit(i, const T*), null where the id holds none or an object of another
// class. See Archive::visitMany: visit runs under the read lock and keeps no pointer.
template <class T, class Visit>
void visitMany(const std::vector<ObjectId>& objectIds, bool current, Visit&& visit,
               DatabaseId databaseId = CURRENT_DATABASE)
{
    const std::type_info* passing = nullptr;
    const std::type_info* failing = nullptr;
    visitMany(
        arrayOf<T>(), objectIds, current,
        [&](std::size_t i, const ObjectBase* object) {
            bool passes = false;
            if (object) {
                // The objects are mostly of one or two classes: the class test runs
                // once per class met, not once per object.
                const std::type_info& type = typeid(*object);
                if (passing && type == *passing) {
                    passes = true;
                } else if (!(failing && type == *failing)) {
                    passes = isObjectOf<T>(*object);
                    (passes ? passing : failing) = &type;
                }
            }
            visit(i, passes ? static_cast<const T*>(object) : nullptr);
        },
        databaseId);
}

// The calling thread's writable copy, made by the first call in a context and
// the same copy afterwards. Null, with nothing copied or recorded, when the
// object is missing, removed in this context, or of another class.
// Errors 15, 14, 3, 8.
template <class T>
ObjectPtr<T> edit(ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE)
{
    return ObjectPtr<T>::castFrom(detail::editOfClass(arrayOf<T>(), objectId, classCheckOf<T>(), databaseId));
}

// A new default-constructed T added to its array in the calling thread's
// context; the returned handle's object carries its new ObjectId.
// Errors 15, 14, 16, 3, 8.
template <class T>
ObjectPtr<T> create(DatabaseId databaseId = CURRENT_DATABASE)
{
    ObjectPtr<T> object = ObjectPtr<T>::fromNewObject(new T(), 0, 0);
    ObjectId objectId = INVALID_OBJECT;
    add(arrayOf<T>(), objectId, object, databaseId);
    return object;
}

// A walk over the stored objects of class T. Errors 3, 8.
template <class T>
ObjectIterator<T> iterate(DatabaseId databaseId = CURRENT_DATABASE)
{
    return ObjectIterator<T>::castFrom(iterate(arrayOf<T>(), databaseId));
}

// A walk over the calling thread's view of the objects of class T. Errors 3, 8.
template <class T>
ObjectIterator<T> iterateCurrent(DatabaseId databaseId = CURRENT_DATABASE)
{
    return ObjectIterator<T>::castFrom(iterateCurrent(arrayOf<T>(), databaseId));
}

// A walk over the calling thread's view that can hand out writable copies.
// Errors 15, 3, 8.
template <class T>
EditObjectIterator<T> iterateForEdit(DatabaseId databaseId = CURRENT_DATABASE)
{
    return EditObjectIterator<T>::castFrom(iterateForEdit(arrayOf<T>(), databaseId));
}

} // namespace Archive
