#include "tagging/display_data_cache.h"

#include "archive/archive_access.h"
#include "tags/taggable_object.h"

namespace Tagging {

DisplayDataCache::DisplayDataCache(Archive::ArrayId arrayId, QObject* parent) : QObject(parent), m_arrayId(arrayId) {}

void DisplayDataCache::setSelectedObjects(const bitvector& selected)
{
    m_selectedObjects = selected;
}

void DisplayDataCache::setHoveredTag(Archive::ObjectId tagId)
{
    if (tagId == m_hoveredTag)
        return;
    const Archive::ObjectId old = m_hoveredTag;
    m_hoveredTag = tagId;
    emit hoveredTagChanged(old, tagId);
}

bool DisplayDataCache::objectHasTag(Archive::ObjectId objectId, Archive::ObjectId tagId) const
{
    if (objectId == Archive::INVALID_OBJECT || tagId == Archive::INVALID_OBJECT)
        return false;
    const auto object = Archive::get(m_arrayId, objectId);
    const auto* taggable = dynamic_cast<const TaggableObject*>(object.baseObject());
    if (!taggable)
        return false;
    const auto bit = static_cast<bitvector::size_type>(tagId);
    return bit < taggable->tags.size() && taggable->tags.test(bit);
}

int DisplayDataCache::tagState(Archive::ObjectId tagId) const
{
    size_t selected = 0;
    size_t tagged = 0;
    for (auto i = m_selectedObjects.find_first(); i != bitvector::npos; i = m_selectedObjects.find_next(i)) {
        ++selected;
        if (objectHasTag(Archive::ObjectId(i), tagId))
            ++tagged;
    }
    if (tagged == 0)
        return 0;
    return tagged == selected ? 2 : 1;
}

} // namespace Tagging
