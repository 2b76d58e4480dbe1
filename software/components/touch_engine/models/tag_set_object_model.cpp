/*
 * Holds the tag sets as plain values sorted by their order, with m_rows leading from an id to its
 * sorted row. The active tag is not stored: it is read from the active tag lookup when a view
 * asks, and the lookup's change signal only tells views to ask again. Hidden flags live apart from
 * the rows, in a bit vector indexed by tag set id.
 */
#include "models/tag_set_object_model.h"

#include <algorithm>

#include "appengine/active_tag_lookup.h"
#include "os/failed_check.h"

namespace Touch {

TagSetObjectModel::TagSetObjectModel(std::shared_ptr<ActiveTagLookup> activeTagLookup, QObject* parent)
    : QAbstractListModel(parent)
    , m_activeTagLookup(activeTagLookup)
{
    KORVEL_ASSERT(activeTagLookup);
    connect(m_activeTagLookup.get(), &ActiveTagLookup::activeTagForTagSetChanged, this,
            [this](TagId, TagSetId tagSetId) { onActiveTagChanged(tagSetId); });
}

TagSetObjectModel::~TagSetObjectModel() = default;

void TagSetObjectModel::setTagSets(const std::vector<ProjectData::TagSetEntry>& tagSets)
{
    beginResetModel();
    m_tagSets.clear();
    m_rows.clear();
    m_tagSets.reserve(tagSets.size());
    for (const ProjectData::TagSetEntry& entry : tagSets) {
        // fromRgb ignores the alpha byte, so the colour is always opaque: 0x80FF0000 becomes solid
        // red.
        m_tagSets.push_back({entry.objectId, entry.displayName, static_cast<uint32_t>(entry.userNumber),
                             QColor::fromRgb(static_cast<QRgb>(entry.colour)), entry.listed});
    }
    // Stable, so that a panel lists tag sets of equal order the same way every time.
    std::stable_sort(m_tagSets.begin(), m_tagSets.end(),
                     [](const TagSet& a, const TagSet& b) { return a.order < b.order; });
    // Rows are numbered only after the sort. Ids 7 and 3 with orders 2 and 1 end up as row 1 and
    // row 0.
    for (std::size_t row = 0; row < m_tagSets.size(); ++row)
        m_rows.emplace(m_tagSets[row].id, int(row));
    endResetModel();
}

void TagSetObjectModel::clear()
{
    beginResetModel();
    m_tagSets.clear();
    m_rows.clear();
    // setTagSets leaves these bits alone, but clear drops them, so they have to be set again after
    // it.
    m_hiddenTagSets.clear();
    endResetModel();
}

int TagSetObjectModel::rowCount(const QModelIndex&) const
{
    return int(m_tagSets.size());
}

QVariant TagSetObjectModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || index.row() >= rowCount())
        return {};
    const TagSet& tagSet = m_tagSets[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return tagSet.name;
    case IdRole:
        return static_cast<unsigned int>(tagSet.id);
    case TagSetRole:
        return QVariant::fromValue(tagSet);
    case ActiveTagRole:
        return static_cast<unsigned int>(m_activeTagLookup->activeTagOf(tagSet.id));
    case ColourRole:
        return tagSet.colour;
    case ListedRole:
        return tagSet.listed;
    case NotHiddenRole:
        return !isHidden(tagSet.id);
    default:
        return {};
    }
}

bool TagSetObjectModel::isHidden(TagSetId tagSetId) const
{
    // Ids outside the vector count as not hidden and never reach test: with 8 bits, ids 0 to 7 are
    // looked up, while -1 and 8 give false.
    return tagSetId >= 0 && std::size_t(tagSetId) < m_hiddenTagSets.size() && m_hiddenTagSets.test(std::size_t(tagSetId));
}

const TagSet* TagSetObjectModel::findTagSet(TagSetId tagSetId) const
{
    const auto found = m_rows.find(tagSetId);
    // Points into m_tagSets, so the result must not be kept across a setTagSets or clear.
    return found == m_rows.end() ? nullptr : &m_tagSets[std::size_t(found->second)];
}

QString TagSetObjectModel::tagSetName(TagSetId tagSetId) const
{
    const TagSet* tagSet = findTagSet(tagSetId);
    return tagSet ? tagSet->name : QString();
}

QColor TagSetObjectModel::tagSetColour(TagSetId tagSetId) const
{
    const TagSet* tagSet = findTagSet(tagSetId);
    return tagSet ? tagSet->colour : QColor();
}

int TagSetObjectModel::largestTagSetId() const
{
    // The map is sorted by id, so its last key is the largest whatever the row order; -1 when
    // there are no tag sets.
    return m_rows.empty() ? -1 : m_rows.rbegin()->first;
}

void TagSetObjectModel::onActiveTagChanged(TagSetId tagSetId)
{
    const auto found = m_rows.find(tagSetId);
    if (found == m_rows.end())
        return;
    const QModelIndex changed = index(found->second, 0);
    emit dataChanged(changed, changed, {ActiveTagRole});
}

} // namespace Touch
