#include "models/station_library_model.h"

#include "models/station_library.h"

StationLibraryModel::StationLibraryModel(StationLibrary* library, QObject* parent)
    : QAbstractListModel(parent), m_library(library)
{
}

int StationLibraryModel::rowCount(const QModelIndex& parent) const
{
    // A list: the rows hang off the root only, so views and proxies find no children.
    return parent.isValid() || !m_library ? 0 : m_library->modelCount();
}

int StationLibraryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant StationLibraryModel::data(const QModelIndex& index, int role) const
{
    if (!m_library || index.row() < 0 || index.column() < 0 || index.model() != this)
        return {};
    const StationModel* model = m_library->modelAt(index.row());
    if (!model)
        return {};
    if (role == Qt::DisplayRole && index.column() == 0)
        return model->name;
    if (role == KEY_ROLE)
        return QVariant::fromValue(model->key);
    return {};
}

QVariant StationLibraryModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section == 0 && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}
