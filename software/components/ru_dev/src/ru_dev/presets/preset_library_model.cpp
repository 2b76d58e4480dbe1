/*
 * Presents the library to Qt views as a flat list without copying anything: each data() call reads
 * the entry at that row directly. The library's before and after signals are turned into the begin
 * and end calls that Qt requires around a row change.
 */
#include "ru_dev/presets/preset_library_model.h"

#include "ru_dev/presets/preset_library.h"

namespace PresetTemplates {

LibraryModel::LibraryModel(const Library& library, QObject* parent) : QAbstractListModel(parent), m_library(library)
{
    // beginInsertRows has to run while rowCount() still gives the old size, so this relies on the
    // library emitting before it changes its entries and on a direct connection.
    connect(&library, &Library::aboutToAddPresetTemplate, this,
            [this](Library::index_t index) { beginInsertRows({}, int(index), int(index)); });
    connect(&library, &Library::addedPresetTemplate, this, [this] { endInsertRows(); });
    connect(&library, &Library::aboutToRemovePresetTemplate, this,
            [this](Library::index_t index) { beginRemoveRows({}, int(index), int(index)); });
    connect(&library, &Library::removedPresetTemplate, this, [this] { endRemoveRows(); });
    connect(&library, &Library::presetDataChanged, this, &LibraryModel::onAllDataChanged);
    connect(&library, &Library::idsChanged, this, &LibraryModel::onAllDataChanged);
}

QModelIndex LibraryModel::indexOfPresetTemplate(PresetTemplateId number) const
{
    const Library::index_t row = m_library.indexOf(number);
    return row < 0 ? QModelIndex() : index(int(row), 0);
}

int LibraryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_library.size());
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() >= rowCount())
        return {};
    const auto row = std::size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_library.factory(row).name();
    case Qt::DecorationRole:
        // Handing out the icon does not render it; that waits until a view draws it.
        return m_library.icon(row);
    case PresetTemplateIdRole:
        return int(m_library.number(row));
    case CategoriesRole:
        return m_library.factory(row).categories();
    case KindRole:
        return m_library.factory(row).kind();
    default:
        return {};
    }
}

// With no rows the last row would be -1 and both indexes invalid, so an empty library emits
// nothing.
void LibraryModel::onAllDataChanged()
{
    // An empty role list: names, icons and numbers may all have changed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

} // namespace PresetTemplates
