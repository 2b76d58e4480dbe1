#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QAbstractItemModel>

#include "archive/array_change.h"
#include "archive/object_cache.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

// What every tag model and tag proxy answers: the row of a tag set and the row of a tag,
// in the answering model. Proxies ask their source and map the answer up, so that a view
// finds a tag through any stack of proxies.
class TagSetAndTagMapperInterface
{
public:
    virtual ~TagSetAndTagMapperInterface() = default;

    virtual QModelIndex indexOfTag(int32_t tagId) const = 0;
    virtual QModelIndex indexOfTagSet(int32_t tagSetId) const = 0;
};

#define TagSetAndTagMapperInterface_iid "TagSetAndTagMapperInterface"
Q_DECLARE_INTERFACE(TagSetAndTagMapperInterface, TagSetAndTagMapperInterface_iid)

// The project's tags as one tree: the tag sets at the top (array 46), under each its tags
// (array 47) in the set's own order. The engine owns one for the application, fills it on
// project activation, empties it on deactivation and hands it both arrays' changes after
// every commit. Names are computed when a row is made or renamed, never in data().
// GUI thread only.
class TagModel : public QAbstractItemModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)

public:
    enum Role
    {
        ObjectIdRole = Qt::UserRole,
        ArrayIdRole = Qt::UserRole + 1,
    };

    // The level of a row, kept in its cache entry.
    static constexpr int TAG_SET_LEVEL = 0;
    static constexpr int TAG_LEVEL = 1;

    using TagSetEntry = Archive::TaggedCacheEntry<TagSet, int>;
    using TagEntry = Archive::TaggedCacheEntry<Tag, int>;
    using TagList = std::vector<int32_t>;

    explicit TagModel(QObject* parent = nullptr);
    ~TagModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex indexOfTag(int32_t tagId) const override;
    QModelIndex indexOfTagSet(int32_t tagSetId) const override;

    // The set of a tag as the project has it; for a tag just deleted, the set that still
    // lists it here. -1 for none.
    int32_t tagSetOfTag(int32_t tagId) const;
    // The tags shown under a tag set, in row order; null when the set has no list.
    const TagList* tagsOfTagSet(int32_t tagSetId) const;

    // Project activation: every tag set and tag from the current database.
    void reload();
    // Project deactivation: no rows, no handle kept.
    void clear();

    // One commit's changes of the tag sets, then of the tags.
    void onTagSetArrayChanged(const Archive::ArrayChange<TagSet>& change);
    void onTagArrayChanged(const Archive::ArrayChange<Tag>& change);

private:
    // Null for an index that is not one of this model's tag-set rows.
    const TagSetEntry* tagSetEntryOf(const QModelIndex& index) const;
    const TagEntry* tagEntryOf(const QModelIndex& index) const;
    bool isTagSetIndex(const QModelIndex& index) const;

    void insertTag(const Archive::ConstObjectPtr<Tag>& tag, int position, const QModelIndex& parent);
    // A new order of the same tags, announced as a move to the front or a layout change.
    void reorderTags(int32_t tagSetId, const TagList& oldList, const TagList& newList);
    // The child row of a tag and its set's index, for announcements; false when unknown.
    bool locateTag(const TagEntry* entry, QModelIndex& parent, int& position) const;

    void connectCaches();

    Archive::ObjectCache<TagSetEntry> m_tagSets;
    Archive::ObjectCache<TagEntry> m_tags;
    std::map<int32_t, TagList> m_children;
    // Whether the removal the cache is making was announced; its end is announced then.
    bool m_removing = false;
};
