#pragma once

#include <memory>

#include <QtCore/QModelIndex>
#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"
#include "tagging/tagging_data.h"

class EnabledTagSetFilterModel;
class TagModel;
class TagSortFilterModel;
class TaggingProxyModel;

namespace Tagging {

class DisplayDataCache;

// The tag side of a tagging run: the enabled tag sets, sorted, with their listed tags, as
// a tagging proxy model. When the cache's hover, selection or tag instances change it
// announces the rows concerned, one at a time, rather than resetting the tree.
class TagSetModel : public QObject
{
    Q_OBJECT

public:
    // The cache and the tag model outlive this model.
    TagSetModel(DisplayDataCache* cache, TagModel* tagModel, QObject* parent = nullptr);
    ~TagSetModel() override;

    TaggingProxyModel* model() const { return m_model.get(); }
    bool isEmpty() const;

private:
    void onHoveredTagChanged(Archive::ObjectId oldTag, Archive::ObjectId newTag);
    void onObjectSelectionChanged(Archive::ObjectId objectId, const bitvector& tags);
    void onTagsChanged(TagInstance tag);
    QModelIndex indexOfTag(Archive::ObjectId tagId) const;
    QModelIndex indexOfTagSet(Archive::ObjectId tagSetId) const;
    void refresh(const QModelIndex& index);

    std::unique_ptr<TagSortFilterModel> m_sortModel;
    std::unique_ptr<EnabledTagSetFilterModel> m_enabledFilter;
    std::unique_ptr<TaggingProxyModel> m_model;
    DisplayDataCache* m_cache;
};

} // namespace Tagging
