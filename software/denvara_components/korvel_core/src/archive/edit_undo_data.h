#pragma once

#include <map>
#include <memory>

#include "archive/object_ptr.h"

namespace Archive {

// The stored state of the objects an edit touched: per ArrayId and ObjectId the
// stored handle, or a null handle where the object did not exist. Held through a
// unique owner (EditUndoDataPtr) and moved, never copied.
class EditUndoData
{
public:
    using ObjectMap = std::map<ObjectId, ConstObjectPtr<ObjectBase>>;
    using ArrayMap = std::map<ArrayId, ObjectMap>;

    EditUndoData() = default;
    EditUndoData(const EditUndoData&) = delete;
    EditUndoData& operator=(const EditUndoData&) = delete;
    EditUndoData(EditUndoData&&) = default;
    EditUndoData& operator=(EditUndoData&&) = default;

    bool isEmpty() const;
    const ArrayMap& arrays() const { return m_arrays; }

    bool contains(ArrayId arrayId, ObjectId objectId) const;
    // Records the state unless the object already has an entry (the earliest state wins).
    void recordIfAbsent(ArrayId arrayId, ObjectId objectId, const ConstObjectPtr<ObjectBase>& state);
    void record(ArrayId arrayId, ObjectId objectId, const ConstObjectPtr<ObjectBase>& state);

private:
    ArrayMap m_arrays;
};

using EditUndoDataPtr = std::unique_ptr<EditUndoData>;

// An empty holder, or one that records nothing, counts as empty.
inline bool isEmpty(const EditUndoDataPtr& data)
{
    return !data || data->isEmpty();
}

} // namespace Archive
