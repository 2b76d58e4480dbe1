#include "preset_library/library_sort_filter_model.h"

#include "preset_library/tag_model.h"

namespace PresetTemplates {

LibrarySortFilterModel::LibrarySortFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}

void LibrarySortFilterModel::setTagModel(TagModel* tagModel)
{
    if (tagModel == m_tagModel)
        return;
    if (m_tagModel) {
        disconnect(m_tagModel, nullptr, this, nullptr);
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
    m_tagFilter = m_tagModel && m_tagModel->anyChecked();
    invalidateFilter();
}

} // namespace PresetTemplates
