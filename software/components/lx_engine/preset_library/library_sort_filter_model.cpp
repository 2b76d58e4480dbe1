/*
 * Sorts preset rows by name and filters them by the checked tags, caching whether a tag is checked
 * and refiltering when the tag model signals a change.
 */
#include "preset_library/library_sort_filter_model.h"

#include "core/natural_compare.h"
#include "preset_library/preset_tag_model.h"

namespace PresetTemplates {

LibrarySortFilterModel::LibrarySortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Dynamic sorting needs a sort column, which sort() sets; without it the rows would keep the
    // source order.
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool LibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The pointer turns null when the tag model is destroyed, even with the flag still set; every
    // row then passes.
    if (!m_tagFilter || !m_tagModel)
        return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const QStringList categories = row.data(CATEGORIES_ROLE).toStringList();
    const QStringList checked = m_tagModel->checkedTags();
    for (const QString& tag : checked) {
        if (!categories.contains(tag, Qt::CaseSensitive))
            return false;
    }
    return true;
}

bool LibrarySortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return naturalCompareLoose(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}

void LibrarySortFilterModel::setTagModel(TagModel* tagModel)
{
    if (tagModel == m_tagModel)
        return;
    if (m_tagModel) {
        disconnect(m_tagModel, nullptr, this, nullptr);
        // Reset here because binding null skips the assignment below.
        m_tagFilter = false;
    }
    m_tagModel = tagModel;
    if (m_tagModel) {
        m_tagFilter = m_tagModel->anyChecked();
        connect(m_tagModel, &TagModel::checkedTagsChanged, this, &LibrarySortFilterModel::onCheckedTagsChanged);
    }
    invalidateFilter();
}

void LibrarySortFilterModel::onCheckedTagsChanged()
{
    // Updated before the refilter, since filterAcceptsRow() reads the cached flag.
    m_tagFilter = m_tagModel && m_tagModel->anyChecked();
    invalidateFilter();
}

} // namespace PresetTemplates
