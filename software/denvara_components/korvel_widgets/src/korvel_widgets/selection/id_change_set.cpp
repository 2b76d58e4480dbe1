/*
 * Walks the per-array bit sets in ascending array and object order; a bit's position is the object
 * id, and an array the set lacks yields no call.
 */
#include "korvel_widgets/selection/id_change_set.h"

void IdChangeSet::forArray(Archive::ArrayId arrayId, const std::function<void(const Bits&)>& function) const
{
    const auto it = m_arrays.find(arrayId);
    if (it != m_arrays.end())
        function(it->second);
}

void IdChangeSet::visit(Visitor& visitor) const
{
    for (const auto& [arrayId, bits] : m_arrays) {
        if (!visitor.wantsArray(arrayId))
            continue;
        for (auto bit = bits.find_first(); bit != Bits::npos; bit = bits.find_next(bit))
            visitor.visit(arrayId, Archive::ObjectId(bit));
    }
}
