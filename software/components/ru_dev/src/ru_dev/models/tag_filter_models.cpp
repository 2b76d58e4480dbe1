/*
 * Proxy models that sort and filter a two-level tree of tag sets with their tags, plus an identity
 * proxy that adds an "active" flag to tags. The filters learn what a row is from the roles it
 * carries, through rowKind, and fetch the stored object by its id when the decision depends on its
 * contents. In most of them a tag follows the decision made for its parent set. Lookups by tag or
 * tag-set id are passed to the source through TagSetAndTagMapperInterface and the answer is mapped
 * back, so proxies that implement it can be stacked.
 */
#include "ru_dev/models/tag_filter_models.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "core/natural_compare.h"
#include "naming/object_names.h"
#include "playback/playback_api.h"

namespace tag_filter_models {

constexpr uint32_t TAG_SET_KIND = 46;
constexpr uint32_t TAG_KIND = 47;

// Returns 0 for an invalid index and for a row that is neither a tag set nor a tag; the filters
// reject such rows in their default branch. Reading a role instead of casting the model also works
// when the source is itself a proxy, as proxies forward data().
uint32_t rowKind(const QModelIndex& sourceIndex)
{
    if (!sourceIndex.isValid() || !sourceIndex.model())
        return 0;
    const uint32_t kind = sourceIndex.data(TagModel::ArrayIdRole).toUInt();
    return kind == TAG_SET_KIND || kind == TAG_KIND ? kind : 0;
}

// Looks the set up in the archive by the id the row carries. The result can be null, so callers
// test it before use.
Archive::ConstObjectPtr<TagSet> storedTagSet(const QModelIndex& sourceIndex)
{
    return Archive::get<TagSet>(Archive::ObjectId(sourceIndex.data(TagModel::ObjectIdRole).toUInt()));
}

// Null when the model is null or does not implement the interface; the index lookups then answer
// with an invalid index.
TagSetAndTagMapperInterface* mapperOf(QAbstractItemModel* model)
{
    return qobject_cast<TagSetAndTagMapperInterface*>(model);
}

// The source's answer mapped into the proxy.
QModelIndex mapUp(const QAbstractProxyModel& proxy, const QModelIndex& sourceIndex)
{
    // The result is also invalid when the source has the row but the proxy filters it out.
    return sourceIndex.isValid() ? proxy.mapFromSource(sourceIndex) : QModelIndex();
}

uint32_t tagSetNumber(const QModelIndex& sourceIndex)
{
    const auto set = storedTagSet(sourceIndex);
    // An object that is not found counts as number 0 and so sorts to the front.
    return set ? uint32_t(set->userObjectId.number()) : 0u;
}

uint32_t tagNumber(const QModelIndex& sourceIndex)
{
    const auto tag = Archive::get<Tag>(Archive::ObjectId(sourceIndex.data(TagModel::ObjectIdRole).toUInt()));
    return tag ? uint32_t(tag->userObjectId.number()) : 0u;
}

} // namespace tag_filter_models

// --- Sorting ------------------------------------------------------------------------------

TagSortFilterModel::TagSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // With recursive filtering off, a set is judged on its own and is not kept merely because one
    // of its tags is accepted.
    setRecursiveFilteringEnabled(false);
    setDynamicSortFilter(true);
}

void TagSortFilterModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    m_source = tag_filter_models::mapperOf(sourceModel);
    // QSortFilterProxyModel keeps the source order until sort() has been called with a column;
    // from then on dynamic sorting keeps the order current.
    sort(0, Qt::AscendingOrder);
}

void TagSortFilterModel::setTagSetSortMode(int mode)
{
    // Setting the same mode again returns early and avoids a needless re-sort, since invalidate()
    // filters and sorts everything anew.
    if (mode == m_tagSetSortMode)
        return;
    m_tagSetSortMode = mode;
    invalidate();
}

void TagSortFilterModel::setTagSortMode(int mode)
{
    if (mode == m_tagSortMode)
        return;
    m_tagSortMode = mode;
    invalidate();
}

QModelIndex TagSortFilterModel::indexOfTag(int32_t tagId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTag(tagId)) : QModelIndex();
}

QModelIndex TagSortFilterModel::indexOfTagSet(int32_t tagSetId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTagSet(tagSetId)) : QModelIndex();
}

bool TagSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    switch (tag_filter_models::rowKind(source)) {
    case tag_filter_models::TAG_SET_KIND:
        return true;
    case tag_filter_models::TAG_KIND:
        // A tag is accepted when its set is. Sets are top-level rows, so the call asks about the
        // parent's row under the root and goes no deeper.
        return filterAcceptsRow(sourceParent.row(), QModelIndex());
    default:
        return false;
    }
}

bool TagSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    using namespace tag_filter_models;
    // Looking at the left row is enough: the proxy compares only siblings, and those are of one
    // kind.
    const uint32_t kind = rowKind(left);
    if (kind == TAG_SET_KIND && m_tagSetSortMode == BY_NUMBER)
        return tagSetNumber(left) < tagSetNumber(right);
    if (kind == TAG_SET_KIND) {
        // Sets are compared by the name from ObjectNames, not by the row's display text, which is
        // what tags use below. Any mode other than BY_NUMBER ends in a name comparison.
        const QString a = ObjectNames::tagSetName(Archive::ObjectId(left.data(TagModel::ObjectIdRole).toUInt())).text;
        const QString b = ObjectNames::tagSetName(Archive::ObjectId(right.data(TagModel::ObjectIdRole).toUInt())).text;
        return naturalCompareLoose(a, b) < 0;
    }
    if (kind == TAG_KIND && m_tagSortMode == BY_NUMBER)
        return tagNumber(left) < tagNumber(right);
    return naturalCompareLoose(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}

// --- Tag-set filters ----------------------------------------------------------------------

TagSetFilterModel::TagSetFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(false);
    // Following the signal keeps m_source in step with whichever source is set, without overriding
    // setSourceModel.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this,
            [this] { m_source = tag_filter_models::mapperOf(sourceModel()); });
}

QModelIndex TagSetFilterModel::indexOfTag(int32_t tagId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTag(tagId)) : QModelIndex();
}

QModelIndex TagSetFilterModel::indexOfTagSet(int32_t tagSetId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTagSet(tagSetId)) : QModelIndex();
}

// Leaves the choice to acceptsTagSet, which receives the stored set; a set the archive does not
// find is rejected, and its tags with it.
bool TagSetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    switch (tag_filter_models::rowKind(source)) {
    case tag_filter_models::TAG_SET_KIND: {
        const auto set = tag_filter_models::storedTagSet(source);
        return set && acceptsTagSet(*set);
    }
    case tag_filter_models::TAG_KIND:
        return filterAcceptsRow(sourceParent.row(), QModelIndex());
    default:
        return false;
    }
}

// --- Hidden default tags ------------------------------------------------------------------

void HiddenDefaultTagFilterModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (TagSetAndTagMapperInterface* mapper = tag_filter_models::mapperOf(sourceModel))
        m_source = mapper;
}

QModelIndex HiddenDefaultTagFilterModel::indexOfTag(int32_t tagId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTag(tagId)) : QModelIndex();
}

QModelIndex HiddenDefaultTagFilterModel::indexOfTagSet(int32_t tagSetId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTagSet(tagSetId)) : QModelIndex();
}

bool HiddenDefaultTagFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    switch (tag_filter_models::rowKind(source)) {
    case tag_filter_models::TAG_SET_KIND:
        return true;
    case tag_filter_models::TAG_KIND: {
        // Whether a tag is the default one is known only to its set, so the parent row is looked
        // up. If the set is not found the tag stays visible.
        const auto set = tag_filter_models::storedTagSet(sourceParent);
        if (!set)
            return true;
        const Archive::ObjectId tagId = Archive::ObjectId(source.data(TagModel::ObjectIdRole).toUInt());
        // Hides a tag only when it is its set's default tag and the set does not show that tag;
        // other tags pass.
        return tagId != set->defaultTag() || set->showsDefaultTag();
    }
    default:
        return false;
    }
}

// --- Schedulable tag sets -----------------------------------------------------------------

void SchedulableTagSetsFilterModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (TagSetAndTagMapperInterface* mapper = tag_filter_models::mapperOf(sourceModel))
        m_source = mapper;
}

void SchedulableTagSetsFilterModel::setIncludeScheduled(bool include)
{
    m_includeScheduled = include;
    // Runs the filter again over the rows already known, so the new flag takes effect at once; the
    // same holds for setIncludeAllKinds.
    invalidateFilter();
}

void SchedulableTagSetsFilterModel::setIncludeAllKinds(bool include)
{
    m_includeAllKinds = include;
    invalidateFilter();
}

QModelIndex SchedulableTagSetsFilterModel::indexOfTag(int32_t tagId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTag(tagId)) : QModelIndex();
}

QModelIndex SchedulableTagSetsFilterModel::indexOfTagSet(int32_t tagSetId) const
{
    return m_source ? tag_filter_models::mapUp(*this, m_source->indexOfTagSet(tagSetId)) : QModelIndex();
}

// Applies up to three tests in order. The first can only reject, by type; the second decides alone
// when scheduled sets are not included; the last widens the choice to sets that allow scheduling
// or already have events. An OpeningTimes set without a default tag is therefore rejected by the
// first test even if allowScheduleEdits is true, unless all kinds are included.
bool SchedulableTagSetsFilterModel::acceptsTagSet(const TagSet& tagSet) const
{
    using Type = TagSet::Type;
    if (!m_includeAllKinds) {
        const Type kind = tagSet.type();
        const bool selfScheduling = kind == Type::DayNight || kind == Type::TwentyFourHourRhythm ||
                                    kind == Type::TypeOfDay || kind == Type::OpeningTimes || kind == Type::Season;
        if (selfScheduling && !tagSet.hasDefaultTag())
            return false;
    }
    // In this mode the edit permission alone decides, and existing events are not looked at.
    if (!m_includeScheduled)
        return tagSet.allowScheduleEdits;
    if (tagSet.allowsScheduling() || tagSet.allowScheduleEdits)
        return true;
    // A set that permits neither is still listed if one of its tags has events. The search starts
    // at index 1, so the first entry is not considered, and a set with fewer than two entries
    // finds nothing.
    for (size_t i = 1; i < tagSet.tags.size(); ++i) {
        if (UsageTracker::eventsForTag(int32_t(tagSet.tags[i])).any())
            return true;
    }
    return false;
}

bool SchedulableTagSetsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    switch (tag_filter_models::rowKind(source)) {
    case tag_filter_models::TAG_SET_KIND: {
        const auto set = tag_filter_models::storedTagSet(source);
        return set && acceptsTagSet(*set);
    }
    case tag_filter_models::TAG_KIND: {
        const auto set = tag_filter_models::storedTagSet(sourceParent);
        if (!set)
            return false;
        const Archive::ObjectId tagId = Archive::ObjectId(source.data(TagModel::ObjectIdRole).toUInt());
        // The default tag has a condition of its own on top of its set's: it is dropped unless the
        // set allows scheduling it. Other tags go straight to the decision for the set.
        if (!set->allowDefaultTagScheduling && tagId == set->defaultTag())
            return false;
        return filterAcceptsRow(sourceParent.row(), QModelIndex());
    }
    default:
        return false;
    }
}

// --- Simulation ---------------------------------------------------------------------------

bool TagSetSimulationProxyModel::isActive(uint32_t tagId) const
{
    // The size check comes first because the vector may be shorter than the highest tag id; ids
    // past its end count as inactive.
    return tagId < m_active.size() && m_active.test(tagId);
}

QVariant TagSetSimulationProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != ActiveRole)
        return QIdentityProxyModel::data(index, role);
    if (!index.isValid())
        return {};
    // Only rows with a parent, the tags, can be active; a tag set answers false even if its id is
    // marked in the vector. The id is read through this same method, which passes that role on to
    // the base class.
    return index.parent().isValid() && isActive(index.data(TagModel::ObjectIdRole).toUInt());
}

void TagSetSimulationProxyModel::setActiveTags(const bitvector& tags)
{
    // Stored before the signals go out, so a view that reacts by reading ActiveRole gets the new
    // values.
    m_active = tags;
    const int sets = rowCount();
    for (int row = 0; row < sets; ++row) {
        const QModelIndex parent = index(row, 0);
        const int children = rowCount(parent);
        // One signal per set, because a dataChanged range must lie under a single parent. A set
        // without tags is skipped, as it has no last row to name. Naming only ActiveRole spares
        // views from reading the other roles again.
        if (children > 0)
            emit dataChanged(index(0, 0, parent), index(children - 1, 0, parent), {ActiveRole});
    }
}

// Takes the current tags from PlaybackAPI into a local vector and then replaces the stored one. No
// dataChanged is emitted here; setActiveTags is the method that notifies views.
void TagSetSimulationProxyModel::loadActiveTags()
{
    bitvector tags;
    PlaybackAPI::activeTags(tags);
    m_active = std::move(tags);
}

void TagSetSimulationProxyModel::clearActiveTags()
{
    m_active.reset();
}
