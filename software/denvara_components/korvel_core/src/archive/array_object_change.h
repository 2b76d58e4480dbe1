#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "archive/node_pool.h"
#include "archive/object_ptr.h"

namespace Archive {

// The change of one object in one commit: the stored version after it (null when
// the object was removed) and before it (null when the object was added).
struct ArrayObjectChange
{
    ObjectId objectId = INVALID_OBJECT;
    ConstObjectPtr<ObjectBase> newObject;
    ConstObjectPtr<ObjectBase> oldObject;

    friend bool operator<(const ArrayObjectChange& a, const ArrayObjectChange& b) { return a.objectId < b.objectId; }
};

// The changes of one array, one entry per ObjectId, in ObjectId order. A sorted array
// rather than a tree: a commit records its changes in ascending ObjectId, so each one is
// an append, and readers only walk the set; a commit of thousands of objects then makes
// no node per object to allocate, link and free again.
class ArrayChangeSet
{
public:
    using value_type = ArrayObjectChange;
    // Entries are not changed in place: each one's ObjectId keeps the order.
    using const_iterator = std::vector<ArrayObjectChange>::const_iterator;
    using iterator = const_iterator;

    ArrayChangeSet() = default;
    ArrayChangeSet(std::initializer_list<ArrayObjectChange> changes);
    ArrayChangeSet(const ArrayChangeSet&) = default;
    ArrayChangeSet(ArrayChangeSet&&) noexcept = default;
    ArrayChangeSet& operator=(const ArrayChangeSet&) = default;
    ArrayChangeSet& operator=(ArrayChangeSet&&) noexcept = default;
    // The storage goes back to the thread's kept one, for the next commit's set.
    ~ArrayChangeSet() { detail::KeptStorage<ArrayObjectChange>::give(m_changes); }

    bool empty() const { return m_changes.empty(); }
    std::size_t size() const { return m_changes.size(); }
    const_iterator begin() const { return m_changes.begin(); }
    const_iterator end() const { return m_changes.end(); }
    void clear() { m_changes.clear(); }
    void swap(ArrayChangeSet& other) noexcept { m_changes.swap(other.m_changes); }

    // Adds the change unless the set holds one for its ObjectId already, which is kept;
    // false then. A change above every held one is appended without a search.
    bool insert(ArrayObjectChange change);
    // insert of the change of a commit that replaced a version, made in place when it is
    // appended: a commit records its changes in ascending ObjectId, one per object.
    bool insertReplaced(ObjectId objectId, const ConstObjectPtr<ObjectBase>& newObject,
                        ConstObjectPtr<ObjectBase>&& oldObject)
    {
        if ((m_changes.empty() || m_changes.back().objectId < objectId) && m_changes.size() < m_changes.capacity()) {
            // Its members are set straight from the arguments, with no temporary to copy (an
            // aggregate's emplace from the members themselves is beyond some compilers).
            ArrayObjectChange& change = m_changes.emplace_back();
            change.objectId = objectId;
            change.newObject = newObject;
            change.oldObject = std::move(oldObject);
            return true;
        }
        return insert(ArrayObjectChange{objectId, newObject, std::move(oldObject)});
    }
    // The change of the object; null when the set holds none.
    const ArrayObjectChange* find(ObjectId objectId) const;

private:
    friend void mergeChanges(ArrayChangeSet& accumulated, const ArrayChangeSet& later);

    std::vector<ArrayObjectChange> m_changes;
};

// Folds the changes of a later commit into those gathered from earlier ones, so
// that each entry holds the version before the first commit and after the
// last; an object added and removed again within the span drops out.
void mergeChanges(ArrayChangeSet& accumulated, const ArrayChangeSet& later);

} // namespace Archive
