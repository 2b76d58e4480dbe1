/*
 * Turns two object caches, one of tag sets and one of tags, into a two-level tree. The top rows
 * are the set cache's own rows; the child rows come from m_children, the ordered tag ids under
 * each set, and an index carries the address of its cache entry. Signals of the caches are
 * translated into row announcements, while tag inserts, reorders and full refills announce
 * themselves. Of one commit, the set changes must be handed over before the tag changes, because a
 * new tag is only placed under a set that already has its row.
 */
#include "ru_dev/models/tag_model.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"

namespace tag_model_detail {

QString tagSetText(Archive::ObjectId tagSetId)
{
    return ObjectNames::tagSetName(tagSetId, false).text;
}

QString tagText(Archive::ObjectId tagId)
{
    return ObjectNames::tagName(tagId);
}

// A deleted marker or a null handle is no object.
const void* objectAddress(const Archive::PointerBase& handle)
{
    // Equal addresses mean the same stored object, so comparing two handles this way tells whether
    // a commit replaced the object, without comparing its fields.
    return handle.hasObject() ? static_cast<const void*>(handle.baseObject()) : nullptr;
}

// Whether the new list is the old one with one tag taken to the front; k is its old place.
bool isMoveToFront(const TagModel::TagList& oldList, const TagModel::TagList& newList, int& k)
{
    // An unchanged first tag rules out a move to the front. The test for empty also covers
    // newList, whose size must be equal before front() is read.
    if (oldList.empty() || oldList.size() != newList.size() || oldList.front() == newList.front())
        return false;
    const auto found = std::find(oldList.begin(), oldList.end(), newList.front());
    if (found == oldList.end())
        return false;
    k = int(found - oldList.begin());
    TagModel::TagList moved = oldList;
    // Rotating the first k + 1 places brings tag k to the front and shifts the ones before it down
    // by one. With old 4, 7, 9, 2 and new 9, 4, 7, 2, k is 2 and the rotated copy equals the new
    // list.
    std::rotate(moved.begin(), moved.begin() + k, moved.begin() + k + 1);
    return moved == newList;
}

} // namespace tag_model_detail

TagModel::TagModel(QObject* parent) : QAbstractItemModel(parent)
{
    connectCaches();
}

TagModel::~TagModel() = default;

void TagModel::connectCaches()
{
    Archive::ObjectCacheSignals* sets = m_tagSets.cacheSignals();
    Archive::ObjectCacheSignals* tags = m_tags.cacheSignals();
    // A row of the set cache is the same row at the top of the tree, so its numbers pass through
    // unchanged. The tag cache has no such connection for inserts, since its row numbers say
    // nothing about a place under a set; onTagArrayChanged announces those.
    connect(sets, &Archive::ObjectCacheSignals::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(sets, &Archive::ObjectCacheSignals::rowsInserted, this, [this] { endInsertRows(); });
    connect(sets, &Archive::ObjectCacheSignals::rowsAboutToBeRemoved, this, [this](int first, int last) {
        beginRemoveRows(QModelIndex(), first, last);
        m_removing = true;
    });
    connect(tags, &Archive::ObjectCacheSignals::rowsAboutToBeRemoved, this, [this](int first, int last) {
        // The model takes tags out one at a time, so first and last are one tag.
        QModelIndex parent;
        int firstPosition = -1;
        int lastPosition = -1;
        // A tag that has no place in the tree leaves without an announcement, and m_removing stays
        // false so that no unmatched endRemoveRows follows.
        if (!locateTag(m_tags.entryAt(first), parent, firstPosition) ||
            !locateTag(m_tags.entryAt(last), parent, lastPosition) || lastPosition < firstPosition)
            return;
        beginRemoveRows(parent, firstPosition, lastPosition);
        m_removing = true;
        const int32_t tagSetId = int32_t(parent.data(ObjectIdRole).toUInt());
        TagList& list = m_children[tagSetId];
        // rowCount() reads this list and not the tag cache, so the id has to go between the begin
        // and the end of the removal. Otherwise views would still count the row afterwards.
        list.erase(list.begin() + firstPosition);
    });
    for (Archive::ObjectCacheSignals* cache : {sets, tags}) {
        connect(cache, &Archive::ObjectCacheSignals::rowsRemoved, this, [this] {
            // The end signal also comes for removals that were not announced, and Qt requires
            // endRemoveRows to pair with a beginRemoveRows.
            if (!m_removing)
                return;
            m_removing = false;
            endRemoveRows();
        });
        connect(cache, &Archive::ObjectCacheSignals::cacheAboutToBeReset, this, [this] { beginResetModel(); });
        connect(cache, &Archive::ObjectCacheSignals::cacheReset, this, [this] { endResetModel(); });
    }
    connect(sets, &Archive::ObjectCacheSignals::dataChanged, this, [this](int first, int last) {
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
    // The cache counts its rows over all tags, so both ends are looked up by tag and turned into
    // positions under their set before views hear of them.
    connect(tags, &Archive::ObjectCacheSignals::dataChanged, this, [this](int first, int last) {
        QModelIndex parent;
        int firstPosition = -1;
        int lastPosition = -1;
        if (!locateTag(m_tags.entryAt(first), parent, firstPosition) ||
            !locateTag(m_tags.entryAt(last), parent, lastPosition))
            return;
        emit dataChanged(index(firstPosition, 0, parent), index(lastPosition, columnCount() - 1, parent));
    });
}

bool TagModel::locateTag(const TagEntry* entry, QModelIndex& parent, int& position) const
{
    if (!entry)
        return false;
    const int32_t tagId = int32_t(entry->objectId());
    // tagSetOfTag still finds the set of a tag that the project has already deleted, which is what
    // lets its row be announced as removed.
    const int32_t tagSetId = tagSetOfTag(tagId);
    const TagList* list = tagsOfTagSet(tagSetId);
    parent = indexOfTagSet(tagSetId);
    if (!list || !parent.isValid())
        return false;
    const auto found = std::find(list->begin(), list->end(), tagId);
    if (found == list->end())
        return false;
    position = int(found - list->begin());
    return true;
}

// --- Structure ----------------------------------------------------------------------------

bool TagModel::isTagSetIndex(const QModelIndex& index) const
{
    // A tag-set row's pointer is the tag-set entry of its row; a tag's is a tag entry,
    // which lives in the other cache.
    return index.isValid() && index.model() == this &&
           index.internalPointer() == static_cast<const void*>(m_tagSets.entryAt(index.row()));
}

const TagModel::TagSetEntry* TagModel::tagSetEntryOf(const QModelIndex& index) const
{
    return isTagSetIndex(index) ? m_tagSets.entryAt(index.row()) : nullptr;
}

const TagModel::TagEntry* TagModel::tagEntryOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || isTagSetIndex(index))
        return nullptr;
    // The cast relies on index() storing just two kinds of pointer: set entries at the top, tag
    // entries below. Set rows were turned away above.
    return static_cast<const TagEntry*>(index.internalPointer());
}

QModelIndex TagModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks row and column against rowCount() and columnCount(), negative values included, so
    // entryAt(row) below gets a row that exists.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, const_cast<TagSetEntry*>(m_tagSets.entryAt(row)));
    // A tag row as parent gives null here, which ends the tree at two levels.
    const TagSetEntry* set = tagSetEntryOf(parent);
    if (!set)
        return {};
    const TagList* list = tagsOfTagSet(int32_t(set->objectId()));
    if (!list || row >= int(list->size()))
        return {};
    // The list holds ids only, and the entry found for the id supplies the pointer. An id without
    // an entry gives an invalid index, so an entry must be in the cache before views ask for its
    // row.
    const TagEntry* tag = m_tags.find(Archive::ObjectId((*list)[size_t(row)]));
    return tag ? createIndex(row, column, const_cast<TagEntry*>(tag)) : QModelIndex();
}

QModelIndex TagModel::parent(const QModelIndex& index) const
{
    const TagEntry* tag = tagEntryOf(index);
    if (!tag)
        return {};
    // The parent is found through the tag's id and not through a stored row, so it stays right
    // when sets are inserted or removed above it.
    return indexOfTagSet(tagSetOfTag(int32_t(tag->objectId())));
}

int TagModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tagSets.count();
    if (parent.column() != 0)
        return 0;
    const TagSetEntry* set = tagSetEntryOf(parent);
    if (!set)
        return 0;
    const TagList* list = tagsOfTagSet(int32_t(set->objectId()));
    return list ? int(list->size()) : 0;
}

int TagModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TagModel::data(const QModelIndex& index, int role) const
{
    // checkIndex also compares the row with rowCount() of the parent, so an index past the end is
    // refused here. After it, one of the two entry pointers below is set and the other is null,
    // and the switch reads the one isSet selects.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const bool isSet = isTagSetIndex(index);
    const Archive::ObjectCacheEntry<TagSet>* set = isSet ? tagSetEntryOf(index) : nullptr;
    const Archive::ObjectCacheEntry<Tag>* tag = isSet ? nullptr : tagEntryOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return isSet ? set->name : tag->name;
    case ObjectIdRole:
        return uint(isSet ? set->objectId() : tag->objectId());
    case ArrayIdRole:
        return uint(isSet ? TagSet::ARRAY_ID : Tag::ARRAY_ID);
    default:
        return {};
    }
}

Qt::ItemFlags TagModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Tells views that a tag row cannot be expanded, so they need not ask it for children.
    if (!isTagSetIndex(index))
        result |= Qt::ItemNeverHasChildren;
    return result;
}

// --- Lookups ------------------------------------------------------------------------------

int32_t TagModel::tagSetOfTag(int32_t tagId) const
{
    if (tagId < 0)
        return -1;
    // The usage tracker is asked only for tags that still exist. For a deleted tag the shown lists
    // are searched instead: with tag 12 gone and set 3 still listing 10 and 12, the answer is 3.
    // This is a linear walk over the sets, made only in that case.
    if (Archive::get<Tag>(Archive::ObjectId(tagId)))
        return UsageTracker::tagSetOfTag(tagId);
    for (const auto& [tagSetId, list] : m_children) {
        if (std::find(list.begin(), list.end(), tagId) != list.end())
            return tagSetId;
    }
    return -1;
}

const TagModel::TagList* TagModel::tagsOfTagSet(int32_t tagSetId) const
{
    // The pointer reaches into m_children. Adding or erasing other sets leaves it good, but
    // erasing this set's list or clearing the map ends it.
    const auto found = m_children.find(tagSetId);
    return found == m_children.end() ? nullptr : &found->second;
}

QModelIndex TagModel::indexOfTagSet(int32_t tagSetId) const
{
    // Keeps -1, the answer for a tag without a set, from being cast to an object id.
    if (tagSetId < 0)
        return {};
    const int row = m_tagSets.rowOf(Archive::ObjectId(tagSetId));
    return row < 0 ? QModelIndex() : index(row, 0);
}

QModelIndex TagModel::indexOfTag(int32_t tagId) const
{
    if (tagId < 0)
        return {};
    // Asks the tracker directly and so leaves out the search for deleted tags that tagSetOfTag
    // makes. The tag must also be in the shown list, or the index is invalid.
    const int32_t tagSetId = UsageTracker::tagSetOfTag(tagId);
    const QModelIndex parent = indexOfTagSet(tagSetId);
    const TagList* list = tagsOfTagSet(tagSetId);
    if (!parent.isValid() || !list)
        return {};
    const auto found = std::find(list->begin(), list->end(), tagId);
    return found == list->end() ? QModelIndex() : index(int(found - list->begin()), 0, parent);
}

// --- Filling and emptying -----------------------------------------------------------------

void TagModel::insertTag(const Archive::ConstObjectPtr<Tag>& tag, int position, const QModelIndex& parent)
{
    // Announces nothing itself: reload() calls it inside a model reset, onTagArrayChanged between
    // beginInsertRows and endInsertRows. The entry goes into the cache first, so that the id in
    // the list can be resolved.
    m_tags.insert({TagEntry(tag_model_detail::tagText(tag.objectId()), tag, TAG_LEVEL)});
    const int32_t tagSetId = int32_t(parent.data(ObjectIdRole).toUInt());
    TagList& list = m_children[tagSetId];
    // Limits the position to 0 up to the list's size, where the size itself appends; beyond that
    // the iterator below would be out of range.
    position = std::clamp(position, 0, int(list.size()));
    list.insert(list.begin() + position, int32_t(tag.objectId()));
}

void TagModel::reload()
{
    beginResetModel();
    // The caches' signals are connected to row and reset announcements, which must not start
    // inside the reset that is already open. The earlier blocking state is kept and put back at
    // the end.
    const bool setsBlocked = m_tagSets.cacheSignals()->blockSignals(true);
    const bool tagsBlocked = m_tags.cacheSignals()->blockSignals(true);
    // A second fill starts from nothing rather than listing every tag twice.
    m_tagSets.clear();
    m_tags.clear();
    m_children.clear();
    auto it = Archive::iterate<TagSet>();
    while (it.advance()) {
        const Archive::ConstObjectPtr<TagSet>& set = it.current();
        const Archive::ObjectId tagSetId = set.objectId();
        m_tagSets.insert({TagSetEntry(tag_model_detail::tagSetText(tagSetId), set, TAG_SET_LEVEL)});
        // A set without tags gets an empty list too, because tagsOfTagSet answers null for a set
        // that has none.
        m_children.try_emplace(int32_t(tagSetId));
        // The set must be in the cache before its tags, as its row is the parent they are inserted
        // under. The row is asked for because insert() is given no position.
        const QModelIndex parent = index(m_tagSets.rowOf(tagSetId), 0);
        for (const Archive::ObjectId tagId : set->tags) {
            // An id that resolves to no tag is skipped, so a tag's row can be lower than its place
            // in set->tags. Using the current row count as position keeps the rest in the set's
            // order.
            const auto tag = Archive::get<Tag>(tagId);
            if (tag)
                insertTag(tag, rowCount(parent), parent);
        }
    }
    m_tags.cacheSignals()->blockSignals(tagsBlocked);
    m_tagSets.cacheSignals()->blockSignals(setsBlocked);
    endResetModel();
}

void TagModel::clear()
{
    beginResetModel();
    const bool setsBlocked = m_tagSets.cacheSignals()->blockSignals(true);
    const bool tagsBlocked = m_tags.cacheSignals()->blockSignals(true);
    m_tagSets.clear();
    m_tags.clear();
    m_children.clear();
    m_tags.cacheSignals()->blockSignals(tagsBlocked);
    m_tagSets.cacheSignals()->blockSignals(setsBlocked);
    endResetModel();
}

// --- Commits ------------------------------------------------------------------------------

void TagModel::onTagSetArrayChanged(const Archive::ArrayChange<TagSet>& change)
{
    using Handle = Archive::ConstObjectPtr<TagSet>;
    // The last callback counts a set as changed whenever the commit stored a new object for it,
    // even if its name is the same.
    m_tagSets.update(
        change, &tag_model_detail::tagSetText,
        [](const QString& name, const Handle& object) { return TagSetEntry(name, object, TAG_SET_LEVEL); },
        [](const Handle& before, const Handle& after) {
            return tag_model_detail::objectAddress(before) != tag_model_detail::objectAddress(after);
        });
    // New sets start with an empty list; their tags get their rows in onTagArrayChanged.
    for (const Handle& added : change.added)
        m_children.try_emplace(int32_t(added.objectId()));

    // The rows of removed sets are gone; their tags go without a word.
    const bool tagsBlocked = m_tags.cacheSignals()->blockSignals(true);
    // The removed handle still gives the tags the set had. Once they are out of the cache,
    // onTagArrayChanged finds no row for them and does not remove them again.
    for (const Handle& removed : change.removed) {
        for (const Archive::ObjectId tagId : removed->tags) {
            const int row = m_tags.rowOf(tagId);
            if (row >= 0)
                m_tags.removeRows(row, row);
        }
        m_children.erase(int32_t(removed.objectId()));
    }
    m_tags.cacheSignals()->blockSignals(tagsBlocked);

    for (const auto& [before, after] : change.changed) {
        const std::vector<Archive::ObjectId>& oldTags = before->tags;
        const std::vector<Archive::ObjectId>& newTags = after->tags;
        if (oldTags.size() != newTags.size())
            continue;
        // Only a pure reordering is handled here. With equal sizes and no id listed twice, finding
        // each old id in the new list is enough. Lists that gained or lost tags are passed over,
        // as those rows come and go in onTagArrayChanged.
        const bool sameTags = std::all_of(oldTags.begin(), oldTags.end(), [&](Archive::ObjectId id) {
            return std::find(newTags.begin(), newTags.end(), id) != newTags.end();
        });
        if (!sameTags)
            continue;
        const int32_t tagSetId = int32_t(after.objectId());
        reorderTags(tagSetId, TagList(oldTags.begin(), oldTags.end()), TagList(newTags.begin(), newTags.end()));
    }
}

void TagModel::reorderTags(int32_t tagSetId, const TagList& oldList, const TagList& newList)
{
    TagList& shown = m_children[tagSetId];
    if (oldList == newList || shown == newList) {
        shown = newList;
        return;
    }
    const QModelIndex parent = indexOfTagSet(tagSetId);
    int k = -1;
    // k is a place in oldList, so it is a valid row only while the shown list equals oldList.
    if (parent.isValid() && shown == oldList && tag_model_detail::isMoveToFront(oldList, newList, k)) {
        // Row k goes before row 0, and Qt adjusts the persistent indexes itself. k is at least 1,
        // since isMoveToFront refuses equal first tags; Qt would refuse a move of row 0 onto
        // itself.
        beginMoveRows(parent, k, k, parent, 0);
        shown = newList;
        endMoveRows();
        return;
    }
    // Without a row for the set no view shows its tags, so the list changes silently.
    if (!parent.isValid()) {
        shown = newList;
        return;
    }
    // Any other order (the undo of a move to the front among them): the same rows in new
    // places, so views keep their selection and current row through the change.
    const QPersistentModelIndex persistentParent(parent);
    emit layoutAboutToBeChanged({persistentParent}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes still carry the old rows, and this copy tells which tag each one meant.
    // From 4, 7, 9 to 7, 9, 4, an index at row 0 meant tag 4 and moves to row 2.
    const TagList before = shown;
    shown = newList;
    QModelIndexList from;
    QModelIndexList to;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& old : persistent) {
        // The list covers the whole model, so top rows and tags of other sets are left as they
        // are.
        if (old.parent() != parent || old.row() >= int(before.size()))
            continue;
        const int32_t tagId = before[size_t(old.row())];
        const auto found = std::find(shown.begin(), shown.end(), tagId);
        from.append(old);
        // The internal pointer is kept, because a reorder changes only the id list and leaves the
        // tag's cache entry in place. A tag missing from the new order gets an invalid index.
        to.append(found == shown.end() ? QModelIndex()
                                       : createIndex(int(found - shown.begin()), old.column(), old.internalPointer()));
    }
    // Has to happen after the list has its new order and before layoutChanged, when views read
    // their persistent indexes again.
    changePersistentIndexList(from, to);
    emit layoutChanged({persistentParent}, QAbstractItemModel::VerticalSortHint);
}

void TagModel::onTagArrayChanged(const Archive::ArrayChange<Tag>& change)
{
    using Handle = Archive::ConstObjectPtr<Tag>;
    for (const Handle& removed : change.removed) {
        // No row is found for a tag that already left together with its set. For the others, the
        // cache's removal signals take the id out of m_children and announce the child row.
        const int row = m_tags.rowOf(removed.objectId());
        if (row >= 0)
            m_tags.removeRows(row, row);
    }

    for (const Handle& added : change.added) {
        const int32_t tagId = int32_t(added.objectId());
        const int32_t tagSetId = UsageTracker::tagSetOfTag(tagId);
        const QModelIndex parent = indexOfTagSet(tagSetId);
        const auto set = Archive::get<TagSet>(Archive::ObjectId(tagSetId));
        // Skipped when the set has no row, the set is not in the project, or the tag is already in
        // the cache; the last keeps a tag from being shown twice.
        if (!parent.isValid() || !set || m_tags.find(added.objectId()))
            continue;
        const auto place = std::find(set->tags.begin(), set->tags.end(), Archive::ObjectId(tagId));
        // Before the first shown tag that the set lists after this one: with every earlier
        // tag shown that is the tag's own place, and tags added in one commit in any order
        // still end in the set's order.
        const TagList* shown = tagsOfTagSet(tagSetId);
        int position = 0;
        if (shown) {
            for (const int32_t id : *shown) {
                // Counts the shown tags that the set lists before this one. If the set lists 5, 8,
                // 3, 9 and 5 and 9 are shown, adding 3 passes 5 and stops at 9, giving position 1.
                // Adding 8 next stops at 3, again position 1, and the order is 5, 8, 3, 9.
                if (std::find(set->tags.begin(), place, Archive::ObjectId(id)) == place)
                    break;
                ++position;
            }
        }
        // The announced row and the row really used must agree, so the limit is applied here and
        // not left to the clamp in insertTag.
        position = std::min(position, rowCount(parent));
        beginInsertRows(parent, position, position);
        insertTag(added, position, parent);
        endInsertRows();
    }

    if (!change.changed.empty()) {
        // Renames only: the rows of removed and added tags were handled above.
        Archive::ArrayChange<Tag> modified;
        // The copy leaves added and removed empty, so the cache's update does not get to see those
        // tags a second time.
        modified.arrayId = change.arrayId;
        modified.databaseId = change.databaseId;
        modified.changed = change.changed;
        m_tags.update(
            modified, &tag_model_detail::tagText,
            [](const QString& name, const Handle& object) { return TagEntry(name, object, TAG_LEVEL); });
    }
}
