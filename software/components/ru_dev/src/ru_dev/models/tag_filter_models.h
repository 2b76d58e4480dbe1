#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSortFilterProxyModel>

#include "ru_dev/models/tag_model.h"
#include "stream/bitvector.h"

class TagModel;

// The small proxies that views stack on the tag tree: one that sorts, filters that drop
// tag sets (with their tags) or single tags, and the simulation's marking of active tags.
// Each keeps the tree's two levels and roles (256 object id, 257 array 46 or 47) and
// answers the mapping questions by asking its source and mapping the answer up; without
// a source that answers them, it answers with invalid indexes. GUI thread only.

namespace tag_filter_models {

// Role 257 of a source row: 46 or 47, 0 for anything else.
uint32_t rowKind(const QModelIndex& sourceIndex);

} // namespace tag_filter_models

// Sorts tag sets by name (natural order) or number, and tags by number or name.
class TagSortFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)

public:
    static constexpr int BY_NAME = 0;
    static constexpr int BY_NUMBER = 1;

    explicit TagSortFilterModel(QObject* parent = nullptr);

    // Keeps the tag model's mapping and sorts column 0 ascending.
    void setSourceModel(QAbstractItemModel* sourceModel) override;

    int tagSetSortMode() const { return m_tagSetSortMode; }
    void setTagSetSortMode(int mode);
    int tagSortMode() const { return m_tagSortMode; }
    void setTagSortMode(int mode);

    QModelIndex indexOfTag(int32_t tagId) const override;
    QModelIndex indexOfTagSet(int32_t tagSetId) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_tagSetSortMode = BY_NAME;
    int m_tagSortMode = BY_NUMBER;
    TagSetAndTagMapperInterface* m_source = nullptr;
};

// Tag sets that pass one test about the stored set, each with all its tags.
class TagSetFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)

public:
    explicit TagSetFilterModel(QObject* parent = nullptr);

    QModelIndex indexOfTag(int32_t tagId) const override;
    QModelIndex indexOfTagSet(int32_t tagSetId) const override;

    virtual bool acceptsTagSet(const TagSet& tagSet) const = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TagSetAndTagMapperInterface* m_source = nullptr;
};

// The enabled tag sets.
class EnabledTagSetFilterModel : public TagSetFilterModel
{
    Q_OBJECT

public:
    using TagSetFilterModel::TagSetFilterModel;

    bool acceptsTagSet(const TagSet& tagSet) const override { return tagSet.enabled; }
};

// The tag sets whose active tag may be set by hand.
class EditableTagSetFilterModel : public TagSetFilterModel
{
    Q_OBJECT

public:
    using TagSetFilterModel::TagSetFilterModel;

    bool acceptsTagSet(const TagSet& tagSet) const override { return tagSet.allowManualOverride; }
};

// Leaves out the default tag of the sets that do not show it (the emergency set's
// "normal" state, the dial's rest position).
class HiddenDefaultTagFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // A source without the mapping leaves the one kept before.
    void setSourceModel(QAbstractItemModel* sourceModel) override;

    QModelIndex indexOfTag(int32_t tagId) const override;
    QModelIndex indexOfTagSet(int32_t tagSetId) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TagSetAndTagMapperInterface* m_source = nullptr;
};

// The tag sets a schedule may change, and their tags a schedule may activate. With
// includeScheduled, sets that are schedulable, or have a scheduled non-default tag, or
// allow schedule edits; without, only those that allow schedule edits. Without
// includeAllKinds the kinds that schedule themselves are left out unless they have a
// default tag.
class SchedulableTagSetsFilterModel : public QSortFilterProxyModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // A source without the mapping leaves the one kept before.
    void setSourceModel(QAbstractItemModel* sourceModel) override;

    bool includeScheduled() const { return m_includeScheduled; }
    void setIncludeScheduled(bool include);
    bool includeAllKinds() const { return m_includeAllKinds; }
    void setIncludeAllKinds(bool include);

    QModelIndex indexOfTag(int32_t tagId) const override;
    QModelIndex indexOfTagSet(int32_t tagSetId) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool acceptsTagSet(const TagSet& tagSet) const;

    bool m_includeScheduled = true;
    bool m_includeAllKinds = true;
    TagSetAndTagMapperInterface* m_source = nullptr;
};

// Marks the tags the simulation has active (role 512), for the tag views of the
// simulation; everything else comes from the source.
class TagSetSimulationProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int ActiveRole = Qt::UserRole + 256;

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // A new set of active tags; each tag set's tags announce role 512 anew.
    // A bit set of 32-bit words that carries its own bit count.
    void setActiveTags(const bitvector& tags);
    // The playback engine's active tags, at project activation.
    void loadActiveTags();
    // Project deactivation: no tag is active; the size stays.
    void clearActiveTags();

    // A tag at or beyond the set's size is not active.
    bool isActive(uint32_t tagId) const;

private:
    bitvector m_active;
};
