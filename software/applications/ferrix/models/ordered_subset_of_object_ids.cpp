#include "models/ordered_subset_of_object_ids.h"

#include <algorithm>

#include "naming/object_names.h"

void OrderedSubsetOfObjectIds::setIds(std::vector<Archive::ObjectId> ids, std::vector<Archive::ObjectId> subset)
{
    m_ids = std::move(ids);
    m_subset = std::move(subset);
    emit reset();
}

void OrderedSubsetOfObjectIds::clear()
{
    m_ids.clear();
    m_subset.clear();
    emit reset();
}

bool OrderedSubsetOfObjectIds::contains(Archive::ObjectId id) const
{
    return indexOf(id) != -1;
}

int OrderedSubsetOfObjectIds::indexOf(Archive::ObjectId id) const
{
    const auto found = std::find(m_subset.begin(), m_subset.end(), id);
    return found == m_subset.end() ? -1 : int(found - m_subset.begin());
}

void OrderedSubsetOfObjectIds::setIncluded(Archive::ObjectId id, bool include)
{
    if (include) {
        if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end() || contains(id))
            return;
        m_subset.push_back(id);
    } else {
        const auto removed = std::remove(m_subset.begin(), m_subset.end(), id);
        if (removed == m_subset.end())
            return;
        m_subset.erase(removed, m_subset.end());
    }
    emit subsetChanged();
}

void OrderedSubsetOfObjectIds::move(Archive::ObjectId id, int position)
{
    const int from = indexOf(id);
    if (from == -1)
        return;
    const int target = std::clamp(position, 0, int(m_subset.size()));
    const auto at = m_subset.begin();
    if (target > from + 1)
        std::rotate(at + from, at + from + 1, at + target);
    else if (target < from)
        std::rotate(at + target, at + from, at + from + 1);
    emit subsetOrderChanged();
}

QString CachingNameLookup::name(Archive::ObjectId id)
{
    const auto found = m_names.find(id);
    if (found != m_names.end())
        return found->second;
    return m_names.emplace(id, lookupName(id)).first->second;
}

QString SceneNameLookup::lookupName(Archive::ObjectId id)
{
    return ObjectNames::sceneName(id);
}

QString TagNameLookup::lookupName(Archive::ObjectId id)
{
    return ObjectNames::tagName(id);
}
