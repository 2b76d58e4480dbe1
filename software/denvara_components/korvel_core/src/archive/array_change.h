#pragma once

#include <utility>
#include <vector>

#include "archive/archive_ids.h"
#include "archive/change_signal.h"
#include "archive/object_ptr.h"

namespace Archive {

// The changes of one commit to one array, sorted for the objects of class T into what
// was added, removed and changed. Objects of another class are left out; an object
// that holds no T on one side (created and deleted in the same commit, say) is in
// none of the lists. Each list keeps the signal's ascending object id order.
template <class T>
struct ArrayChange
{
    using Handle = ConstObjectPtr<T>;

    ArrayChange() = default;

    explicit ArrayChange(const ArrayChangeSignal& signal) : arrayId(signal.arrayId), databaseId(signal.databaseId)
    {
        const ArrayChangeSet& changes = signal.changeSet();
        added.reserve(changes.size());
        removed.reserve(changes.size());
        changed.reserve(changes.size());
        for (const ArrayObjectChange& change : changes) {
            const bool hadObject = change.oldObject.hasObject();
            const bool hasObject = change.newObject.hasObject();
            if (hadObject && hasObject) {
                Handle oldObject = Handle::castFrom(change.oldObject);
                Handle newObject = Handle::castFrom(change.newObject);
                if (oldObject.hasObject() && newObject.hasObject())
                    changed.emplace_back(std::move(oldObject), std::move(newObject));
            } else if (hadObject) {
                Handle oldObject = Handle::castFrom(change.oldObject);
                if (oldObject.hasObject())
                    removed.push_back(std::move(oldObject));
            } else {
                Handle newObject = Handle::castFrom(change.newObject);
                if (newObject.hasObject())
                    added.push_back(std::move(newObject));
            }
        }
    }

    bool empty() const { return added.empty() && removed.empty() && changed.empty(); }

    ArrayId arrayId = -1;
    DatabaseId databaseId = NO_DATABASE;
    std::vector<Handle> added;
    // The handles from before the commit.
    std::vector<Handle> removed;
    // (before, after).
    std::vector<std::pair<Handle, Handle>> changed;
};

} // namespace Archive
