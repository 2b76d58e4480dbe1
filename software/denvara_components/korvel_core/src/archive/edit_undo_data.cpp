/*
 * Keeps recorded object states in nested maps, by array and then by object, where a null handle is
 * an entry too.
 */
#include "archive/edit_undo_data.h"

namespace Archive {

bool EditUndoData::isEmpty() const
{
    for (const auto& [arrayId, objects] : m_arrays) {
        if (!objects.empty())
            return false;
    }
    return true;
}

bool EditUndoData::contains(ArrayId arrayId, ObjectId objectId) const
{
    // Uses find because operator[] would add an empty array entry.
    const auto array = m_arrays.find(arrayId);
    return array != m_arrays.end() && array->second.count(objectId) != 0;
}

void EditUndoData::recordIfAbsent(ArrayId arrayId, ObjectId objectId, const ConstObjectPtr<ObjectBase>& state)
{
    m_arrays[arrayId].try_emplace(objectId, state);
}

void EditUndoData::record(ArrayId arrayId, ObjectId objectId, const ConstObjectPtr<ObjectBase>& state)
{
    // Unlike recordIfAbsent, this overwrites an earlier state.
    m_arrays[arrayId].insert_or_assign(objectId, state);
}

} // namespace Archive
