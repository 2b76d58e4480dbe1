/*
 * Keeps one array's changes in a vector sorted by ObjectId with one entry per id, and folds a
 * later commit's set into an accumulated one. Insertion and lookup search by that order, and the
 * merge relies on it to walk both sets in step.
 */
#include "archive/array_object_change.h"

#include <algorithm>
#include <utility>

namespace Archive {

ArrayChangeSet::ArrayChangeSet(std::initializer_list<ArrayObjectChange> changes)
{
    m_changes.reserve(changes.size());
    for (const ArrayObjectChange& change : changes)
        insert(change);
}

bool ArrayChangeSet::insert(ArrayObjectChange change)
{
    if (m_changes.capacity() == 0)
        detail::KeptStorage<ArrayObjectChange>::take(m_changes);
    if (m_changes.empty() || m_changes.back().objectId < change.objectId) {
        m_changes.push_back(std::move(change));
        return true;
    }
    // Reached when the id is not above the last one held. With 3 and 7 held, 5 lands before 7,
    // while a second 7 meets its equal and is turned away.
    const auto position = std::lower_bound(m_changes.begin(), m_changes.end(), change);
    if (position != m_changes.end() && position->objectId == change.objectId)
        return false;
    m_changes.insert(position, std::move(change));
    return true;
}

const ArrayObjectChange* ArrayChangeSet::find(ObjectId objectId) const
{
    const auto position =
        std::lower_bound(m_changes.begin(), m_changes.end(), objectId,
                         [](const ArrayObjectChange& change, ObjectId id) { return change.objectId < id; });
    return position != m_changes.end() && position->objectId == objectId ? &*position : nullptr;
}

void mergeChanges(ArrayChangeSet& accumulated, const ArrayChangeSet& later)
{
    if (accumulated.empty()) {
        accumulated = later;
        return;
    }
    if (later.empty())
        return;
    // One pass over both sorted sets.
    const auto holdsAny = [](const ArrayObjectChange& change) {
        return change.oldObject.hasObject() || change.newObject.hasObject();
    };
    std::vector<ArrayObjectChange>& earlier = accumulated.m_changes;
    std::vector<ArrayObjectChange> merged;
    merged.reserve(earlier.size() + later.size());
    auto first = earlier.begin();
    auto second = later.begin();
    while (first != earlier.end() || second != later.end()) {
        if (second == later.end() || (first != earlier.end() && first->objectId < second->objectId)) {
            merged.push_back(std::move(*first++));
        } else if (first == earlier.end() || second->objectId < first->objectId) {
            if (holdsAny(*second))
                merged.push_back(*second);
            ++second;
        } else {
            // Before the first of the merged commits, after the last.
            ArrayObjectChange both{second->objectId, second->newObject, std::move(first->oldObject)};
            if (holdsAny(both))
                merged.push_back(std::move(both));
            ++first;
            ++second;
        }
    }
    // The moved-from entries end up in merged and are destroyed on return.
    earlier.swap(merged);
}

} // namespace Archive
