#include "tagging/display_data_cache.h"

#include <QtCore/QStringList>

#include "naming/object_names.h"

namespace Tagging {

DisplayDataCache::DisplayDataCache(Archive::ArrayId arrayId, QObject* parent)
    : QObject(parent), m_arrayId(arrayId), m_data(std::make_unique<Data>(arrayId))
{
    // The same size as every vector of carriers the data hands out, so the two compare.
    m_selection.resize(m_data->objectCapacity());
    connect(m_data.get(), &Data::tagAdded, this, &DisplayDataCache::tagsChanged);
    connect(m_data.get(), &Data::tagRemoved, this, &DisplayDataCache::tagsChanged);
}

DisplayDataCache::~DisplayDataCache() = default;

bool DisplayDataCache::testBit(const bitvector& bits, Archive::ObjectId id)
{
    return id != Archive::INVALID_OBJECT && size_t(id) < bits.size() && bits.test(size_t(id));
}

void DisplayDataCache::setObjectSelected(Archive::ObjectId objectId, bool selected)
{
    if (objectId == Archive::INVALID_OBJECT || size_t(objectId) >= m_selection.size())
        return;
    if (m_selection.test(size_t(objectId)) == selected)
        return;
    m_selection.set(size_t(objectId), selected);
    emit objectSelectionChanged(objectId, m_data->tagsOf(objectId));
}

bool DisplayDataCache::isObjectSelected(Archive::ObjectId objectId) const
{
    return testBit(m_selection, objectId);
}

void DisplayDataCache::setHoveredTag(Archive::ObjectId tagId)
{
    if (tagId == m_hoveredTag)
        return;
    const Archive::ObjectId old = m_hoveredTag;
    m_hoveredTag = tagId;
    emit hoveredTagChanged(old, tagId);
}

bool DisplayDataCache::isTaggedWithHoveredTag(Archive::ObjectId objectId) const
{
    return m_hoveredTag != Archive::INVALID_OBJECT && isTagged(objectId, m_hoveredTag);
}

bool DisplayDataCache::isTagged(Archive::ObjectId objectId, Archive::ObjectId tagId) const
{
    return testBit(m_data->objectsWithTag(tagId), objectId);
}

Qt::CheckState DisplayDataCache::stateOf(const bitvector& carriers) const
{
    if (m_selection.none() || carriers.size() != m_selection.size())
        return Qt::Unchecked;
    const bitvector lacking = m_selection - carriers;
    if (lacking.none())
        return Qt::Checked;
    return lacking == m_selection ? Qt::Unchecked : Qt::PartiallyChecked;
}

Qt::CheckState DisplayDataCache::tagStateOfTag(Archive::ObjectId tagId) const
{
    return stateOf(m_data->objectsWithTag(tagId));
}

Qt::CheckState DisplayDataCache::tagStateOfTagSet(Archive::ObjectId tagSetId) const
{
    return stateOf(m_data->objectsWithTagSet(tagSetId));
}

QString DisplayDataCache::tagNames(Archive::ObjectId objectId) const
{
    QStringList names;
    const bitvector tags = m_data->tagsOf(objectId);
    for (size_t tag = tags.find_first(); tag != bitvector::npos; tag = tags.find_next(tag))
        names << ObjectNames::tagName(Archive::ObjectId(tag));
    return names.join(QStringLiteral(", "));
}

void DisplayDataCache::updateObjects(const bitvector& objectIds)
{
    m_data->updateObjects(objectIds);
}

} // namespace Tagging
