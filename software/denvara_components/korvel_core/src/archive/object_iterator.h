#pragma once

#include <cstdint>
#include <utility>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"

namespace Archive {

class Array;

// Which objects a walk sees.
enum class ViewMode : uint8_t {
    Stored = 0, // the last committed versions
    Current = 1 // the calling thread's view: stored objects overlaid with its own uncommitted changes
};

namespace detail {

// The first object after `after` (INVALID_OBJECT: from the start) in the given
// view of the array, each call under its own lock; null at the end. Error 12
// when `after` lies beyond the array (see Array::nextStored / nextCurrent).
ConstObjectPtr<ObjectBase> nextInArray(const Array& array, ObjectId after, ViewMode mode);

// The first object after `after` that passes `check` (all when null). Objects of
// other classes are stepped over one lookup at a time, so no lock is held long.
ConstObjectPtr<ObjectBase> nextOfClass(const Array& array, ObjectId after, ViewMode mode, ObjectClassCheck check);

// Archive::edit on the array's own database, with the class check run before
// anything is copied or recorded: a version of another class gives null.
ObjectPtr<ObjectBase> editInArray(const Array& array, ObjectId objectId, ObjectClassCheck check);

} // namespace detail

// Walks the objects of class T in one array in ascending ObjectId. Holds
// neither a lock nor a snapshot between steps: each advance looks the next
// object up afresh, so objects committed above the current position are seen.
//
//     auto it = Archive::iterate<Fixture>();
//     while (it.advance())
//         use(it.current());
template <class T>
class ObjectIterator
{
public:
    ObjectIterator() = default;
    ObjectIterator(const Array& array, ViewMode mode) : m_array(&array), m_mode(mode) {}

    // An iterator for T from one of another class: same array, same mode, the
    // current element converted by the handle rule.
    template <class U>
    static ObjectIterator castFrom(const ObjectIterator<U>& source)
    {
        ObjectIterator result(*source.m_array, source.m_mode);
        result.m_current.castAssign(source.m_current);
        return result;
    }

    // Moves to the next object of class T; false (and back before the first) at the end.
    bool advance()
    {
        ConstObjectPtr<ObjectBase> next =
            detail::nextOfClass(*m_array, m_current.objectId(), m_mode, classCheckOf<T>());
        m_current.castAssign(std::move(next));
        return m_current.hasObject();
    }

    const ConstObjectPtr<T>& current() const { return m_current; }
    const T* operator->() const { return m_current.get(); }
    const T& operator*() const { return *m_current; }

    const Array& array() const { return *m_array; }
    ViewMode mode() const { return m_mode; }

private:
    template <class U>
    friend class ObjectIterator;

    ConstObjectPtr<T> m_current;
    const Array* m_array = nullptr;
    ViewMode m_mode = ViewMode::Stored;
};

// Walks the objects of class T in the calling thread's view of one array and
// hands out writable copies of them. Editing or removing the current object
// does not disturb the walk: the next advance goes on above its ObjectId.
template <class T>
class EditObjectIterator
{
public:
    EditObjectIterator() = default;
    explicit EditObjectIterator(const Array& array) : m_array(&array) {}

    template <class U>
    static EditObjectIterator castFrom(const EditObjectIterator<U>& source)
    {
        EditObjectIterator result(*source.m_array);
        result.m_current.castAssign(source.m_current);
        return result;
    }

    bool advance()
    {
        ConstObjectPtr<ObjectBase> next =
            detail::nextOfClass(*m_array, m_current.objectId(), ViewMode::Current, classCheckOf<T>());
        m_current.castAssign(std::move(next));
        return m_current.hasObject();
    }

    // The context's writable copy of the current object; null when the iterator
    // stands on none. Errors 15, 14.
    ObjectPtr<T> edit() const
    {
        if (!m_current.hasObject())
            return {};
        return ObjectPtr<T>::castFrom(detail::editInArray(*m_array, m_current.objectId(), classCheckOf<T>()));
    }

    const ConstObjectPtr<T>& current() const { return m_current; }
    const T* operator->() const { return m_current.get(); }
    const T& operator*() const { return *m_current; }

    const Array& array() const { return *m_array; }

private:
    template <class U>
    friend class EditObjectIterator;

    ConstObjectPtr<T> m_current;
    const Array* m_array = nullptr;
};

} // namespace Archive
