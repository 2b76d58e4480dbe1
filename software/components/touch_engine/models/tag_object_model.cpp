/*
 * Keeps one Tag object per row and mirrors the active tag lookup into the tags' flags. A tag's
 * activation request is passed on to the lookup by id and sets no flag itself; this model moves a
 * flag only when the lookup signals a deactivation or a new active tag. m_rows maps an id to its
 * index in m_tags, so the two must change together.
 */
#include "models/tag_object_model.h"

#include "appengine/active_tag_lookup.h"
#include "os/failed_check.h"

namespace Touch {

TagObjectModel::TagObjectModel(std::shared_ptr<ParentTagSetLookup> tagSetLookup,
                               std::shared_ptr<ActiveTagLookup> activeTagLookup, QObject* parent)
    : QAbstractListModel(parent)
    , m_tagSetLookup(tagSetLookup)
    , m_activeTagLookup(activeTagLookup)
{
    // The parameters were copied into the members, not moved, so they still hold the pointers
    // tested here.
    KORVEL_ASSERT(activeTagLookup);
    KORVEL_ASSERT(tagSetLookup);
    // Connected at construction, before the active skin exists: when a tag set's active
    // tag changes, the flags here are updated before the skin re-evaluates.
    connect(m_activeTagLookup.get(), &ActiveTagLookup::deactivatingTagForTagSet, this,
            [this](TagId tagId, TagSetId) { onDeactivatingTag(tagId); });
    // Passing this as the context ends the connection with the model, even if the shared lookup
    // lives on.
    connect(m_activeTagLookup.get(), &ActiveTagLookup::activeTagForTagSetChanged, this,
            [this](TagId tagId, TagSetId) { onActiveTagChanged(tagId); });
}

TagObjectModel::~TagObjectModel() = default;

void TagObjectModel::addTag(const ProjectData::TagEntry& entry)
{
    const TagId id = static_cast<TagId>(entry.objectId);
    // Tags are only appended or all cleared, so a stored row stays right: with three tags held,
    // the new one gets row 3 until clear.
    const int row = int(m_tags.size());
    beginInsertRows(QModelIndex(), row, row);
    auto tag = std::make_unique<Tag>(id, entry.displayName, entry.userNumber);
    connect(tag.get(), &Tag::activateRequested, this, [this, id] { onActivateRequested(id); });
    m_tags.push_back(std::move(tag));
    m_rows.emplace(id, row);
    // Called once both containers are filled, since views may read the new row as soon as this
    // signals.
    endInsertRows();
}

void TagObjectModel::clear()
{
    beginResetModel();
    m_tags.clear();
    m_rows.clear();
    endResetModel();
}

bool TagObjectModel::isTagActive(TagId tagId) const
{
    const Tag* tag = findTag(tagId);
    return tag && tag->isActive();
}

int TagObjectModel::rowCount(const QModelIndex&) const
{
    return int(m_tags.size());
}

QVariant TagObjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    Tag* tag = m_tags[std::size_t(index.row())].get();
    switch (role) {
    case Qt::DisplayRole:
        return tag->name();
    case IdRole:
        return static_cast<unsigned int>(tag->id());
    case TagRole:
        // A plain pointer to a Tag the model owns: clear destroys the object behind it.
        return QVariant::fromValue(tag);
    case TagSetIdRole:
        return static_cast<unsigned int>(m_tagSetLookup->tagSetOf(tag->id()));
    case OrderRole:
        return static_cast<unsigned int>(tag->order());
    default:
        return {};
    }
}

int TagObjectModel::tagSetIdOfTag(TagId tagId) const
{
    // The tag set lookup is asked only about tags held here; an unknown id gives -1.
    return findTag(tagId) ? m_tagSetLookup->tagSetOf(tagId) : -1;
}

QString TagObjectModel::tagName(TagId tagId) const
{
    const Tag* tag = findTag(tagId);
    return tag ? tag->name() : QString();
}

Tag* TagObjectModel::findTag(TagId tagId) const
{
    const auto found = m_rows.find(tagId);
    return found == m_rows.end() ? nullptr : m_tags[std::size_t(found->second)].get();
}

void TagObjectModel::onActivateRequested(TagId tagId)
{
    if (findTag(tagId) && m_activeTagLookup)
        m_activeTagLookup->requestActivation(tagId);
}

void TagObjectModel::onDeactivatingTag(TagId tagId)
{
    if (Tag* tag = findTag(tagId))
        tag->setActive(false);
}

void TagObjectModel::onActiveTagChanged(TagId tagId)
{
    if (Tag* tag = findTag(tagId))
        tag->setActive(true);
}

} // namespace Touch
