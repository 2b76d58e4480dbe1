#include "tagging/tag_set_model.h"

#include <set>
#include <tuple>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "ru_dev/models/tag_filter_models.h"
#include "ru_dev/models/tag_model.h"
#include "tagging/display_data_cache.h"
#include "tagging/tagging_proxy_model.h"
#include "tags/tag.h"

namespace Tagging {

namespace tag_set_model_detail {

constexpr int TAG_OBJECT_ID_ROLE = Qt::UserRole;
constexpr int TAG_ARRAY_ID_ROLE = Qt::UserRole + 1;

struct IndexOrder
{
    bool operator()(const QModelIndex& a, const QModelIndex& b) const
    {
        return std::make_tuple(a.row(), a.column(), a.internalId(), a.model()) <
               std::make_tuple(b.row(), b.column(), b.internalId(), b.model());
    }
};

} // namespace tag_set_model_detail

TagSetModel::TagSetModel(DisplayDataCache* cache, TagModel* tagModel, QObject* parent)
    : QObject(parent), m_sortModel(std::make_unique<TagSortFilterModel>()),
      m_enabledFilter(std::make_unique<EnabledTagSetFilterModel>()), m_cache(cache)
{
    m_sortModel->setSourceModel(tagModel);
    // Owned through the parent tree; deleted with this model, after the owned proxies above.
    auto* hiddenDefault = new HiddenDefaultTagFilterModel(this);
    hiddenDefault->setSourceModel(m_sortModel.get());
    m_enabledFilter->setSourceModel(hiddenDefault);
    m_model = std::make_unique<TaggingProxyModel>(cache, tag_set_model_detail::TAG_ARRAY_ID_ROLE, tag_set_model_detail::TAG_OBJECT_ID_ROLE);
    m_model->setSourceModel(m_enabledFilter.get());

    connect(cache, &DisplayDataCache::hoveredTagChanged, this, &TagSetModel::onHoveredTagChanged);
    connect(cache, &DisplayDataCache::objectSelectionChanged, this, &TagSetModel::onObjectSelectionChanged);
    connect(cache, &DisplayDataCache::tagsChanged, this, &TagSetModel::onTagsChanged);
}

TagSetModel::~TagSetModel()
{
    // The proxies go before the filter they sit on.
    m_model.reset();
    m_enabledFilter.reset();
}

bool TagSetModel::isEmpty() const
{
    return m_model->rowCount() == 0;
}

QModelIndex TagSetModel::indexOfTag(Archive::ObjectId tagId) const
{
    return m_model->mapFromSource(m_enabledFilter->indexOfTag(int32_t(tagId)));
}

QModelIndex TagSetModel::indexOfTagSet(Archive::ObjectId tagSetId) const
{
    return m_model->mapFromSource(m_enabledFilter->indexOfTagSet(int32_t(tagSetId)));
}

void TagSetModel::refresh(const QModelIndex& index)
{
    if (index.isValid())
        emit m_model->dataChanged(index, index);
}

void TagSetModel::onHoveredTagChanged(Archive::ObjectId oldTag, Archive::ObjectId newTag)
{
    if (oldTag != Archive::INVALID_OBJECT)
        refresh(indexOfTag(oldTag));
    if (newTag != Archive::INVALID_OBJECT)
        refresh(indexOfTag(newTag));
}

void TagSetModel::onObjectSelectionChanged(Archive::ObjectId, const bitvector& tags)
{
    std::set<QModelIndex, tag_set_model_detail::IndexOrder> parents;
    for (size_t tag = tags.find_first(); tag != bitvector::npos; tag = tags.find_next(tag)) {
        const QModelIndex index = indexOfTag(Archive::ObjectId(tag));
        if (!index.isValid())
            continue;
        refresh(index);
        parents.insert(index.parent());
    }
    for (const QModelIndex& parent : parents)
        refresh(parent);
}

void TagSetModel::onTagsChanged(TagInstance tag)
{
    if (!Archive::get<Tag>(tag.tagId))
        return;
    refresh(indexOfTag(tag.tagId));
    const int32_t tagSet = UsageTracker::tagSetOfTag(int32_t(tag.tagId));
    if (tagSet >= 0)
        refresh(indexOfTagSet(Archive::ObjectId(tagSet)));
}

} // namespace Tagging
