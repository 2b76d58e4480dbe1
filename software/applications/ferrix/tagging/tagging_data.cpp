#include "tagging/tagging_data.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "tags/tag_set.h"
#include "tags/taggable_object.h"

namespace Tagging {

namespace tagging_data_detail {

size_t capacityOf(Archive::ArrayId arrayId)
{
    const int32_t capacity = Archive::findArray(arrayId) ? Archive::arrayCapacity(arrayId) : 0;
    return capacity > 0 ? size_t(capacity) : 0;
}

void setIfFits(bitvector& bits, Archive::ObjectId id)
{
    if (id != Archive::INVALID_OBJECT && size_t(id) < bits.size())
        bits.set(size_t(id));
}

} // namespace tagging_data_detail

Data::Data(Archive::ArrayId arrayId, QObject* parent) : QObject(parent), m_arrayId(arrayId), m_capacity(tagging_data_detail::capacityOf(arrayId))
{
    if (!Archive::findArray(arrayId))
        return;
    for (auto it = Archive::iterate(arrayId); it.advance();) {
        const auto* taggable = dynamic_cast<const TaggableObject*>(it.current().get());
        if (taggable)
            add(it->objectId(), taggable->tags);
    }
}

void Data::add(Archive::ObjectId objectId, const bitvector& tags)
{
    for (size_t tag = tags.find_first(); tag != bitvector::npos; tag = tags.find_next(tag))
        m_instances.push_back(TagInstance{objectId, Archive::ObjectId(tag)});
}

void Data::update(const TaggableObject& object)
{
    const Archive::ObjectId objectId = object.objectId();
    bitvector wanted = object.tags;
    auto& byObject = m_instances.get<ByObject>();
    auto [it, end] = byObject.equal_range(objectId);
    while (it != end) {
        const TagInstance pair = *it;
        const size_t tag = size_t(pair.tagId);
        if (tag < wanted.size() && wanted.test(tag)) {
            wanted.reset(tag);
            ++it;
            continue;
        }
        it = byObject.erase(it);
        emit tagRemoved(pair);
    }
    for (size_t tag = wanted.find_first(); tag != bitvector::npos; tag = wanted.find_next(tag)) {
        const TagInstance pair{objectId, Archive::ObjectId(tag)};
        m_instances.push_back(pair);
        emit tagAdded(pair);
    }
}

void Data::updateObjects(const bitvector& objectIds)
{
    for (size_t id = objectIds.find_first(); id != bitvector::npos; id = objectIds.find_next(id)) {
        const auto object = Archive::get(m_arrayId, Archive::ObjectId(id));
        if (const auto* taggable = dynamic_cast<const TaggableObject*>(object.get()))
            update(*taggable);
    }
}

bitvector Data::objectsWithTag(Archive::ObjectId tagId) const
{
    bitvector objects(m_capacity);
    auto [it, end] = m_instances.get<ByTag>().equal_range(tagId);
    for (; it != end; ++it)
        tagging_data_detail::setIfFits(objects, it->objectId);
    return objects;
}

bitvector Data::objectsWithTagSet(Archive::ObjectId tagSetId) const
{
    bitvector objects(m_capacity);
    const auto tagSet = Archive::get<TagSet>(tagSetId);
    if (!tagSet)
        return objects;
    for (const Archive::ObjectId tag : tagSet->tags)
        objects |= objectsWithTag(tag);
    return objects;
}

bitvector Data::tagsOf(Archive::ObjectId objectId) const
{
    bitvector tags(TAG_CAPACITY);
    auto [it, end] = m_instances.get<ByObject>().equal_range(objectId);
    for (; it != end; ++it)
        tagging_data_detail::setIfFits(tags, it->tagId);
    return tags;
}

} // namespace Tagging
