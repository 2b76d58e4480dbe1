/*
 * Holds a flat list of tags with a check state for a view to toggle, and signals changes of the
 * checks so that a filter can read the checked tags again.
 */
#include "preset_library/preset_tag_model.h"

#include <algorithm>

namespace PresetTemplates {

TagModel::TagModel(QObject* parent) : QAbstractListModel(parent)
{
}

void TagModel::setTags(const QStringList& tags)
{
    beginResetModel();
    // Read before the entries are cleared, as the old checks are gone afterwards.
    const bool hadChecks = anyChecked();
    m_entries.clear();
    m_entries.reserve(static_cast<size_t>(tags.size()));
    for (const QString& tag : tags)
        m_entries.push_back({tag, Qt::Unchecked});
    endResetModel();
    // Sent after the reset has ended, so that receivers asking for checkedTags() find the new,
    // unchecked list.
    if (hadChecks)
        emit checkedTagsChanged();
}

void TagModel::clearChecks()
{
    // An empty list has no last row: the index below would be for row -1.
    if (m_entries.empty())
        return;
    for (Entry& entry : m_entries)
        entry.checkState = Qt::Unchecked;
    emit dataChanged(index(0, 0), index(static_cast<int>(m_entries.size()) - 1, 0), {Qt::CheckStateRole});
    emit checkedTagsChanged();
}

bool TagModel::anyChecked() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& entry) { return entry.checkState == Qt::Checked; });
}

QStringList TagModel::checkedTags() const
{
    QStringList tags;
    for (const Entry& entry : m_entries) {
        if (entry.checkState == Qt::Checked)
            tags.append(entry.tag);
    }
    return tags;
}

int TagModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a tag, and tags have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant TagModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return entry.tag;
    if (role == Qt::CheckStateRole)
        return entry.checkState;
    return {};
}

bool TagModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole)
        return false;
    Entry& entry = m_entries[static_cast<size_t>(index.row())];
    // Anything other than Checked, including a partial check, is stored as Unchecked.
    const int32_t state = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    // Setting the same state succeeds without signals, which spares listeners a needless refilter.
    if (entry.checkState == state)
        return true;
    // Stored before the signals, because receivers read the state back while they are being sent.
    entry.checkState = state;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkedTagsChanged();
    return true;
}

Qt::ItemFlags TagModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace PresetTemplates
