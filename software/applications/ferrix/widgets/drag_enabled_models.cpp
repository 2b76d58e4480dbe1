/*
 * Puts a proxy over a scene or tag model so that its rows can be dragged. The flags let a view
 * start the drag, and mimeData then packs the ids of the given rows under the one format that
 * mimeTypes names.
 */
#include "widgets/drag_enabled_models.h"

#include "appengine/zelvo_mime_data.h"

DragEnabledSceneModel::DragEnabledSceneModel(QAbstractItemModel* sceneModel, QObject* parent)
    : QIdentityProxyModel(parent)
{
    setSourceModel(sceneModel);
}

Qt::ItemFlags DragEnabledSceneModel::flags(const QModelIndex& index) const
{
    // Adds to the source's flags, so what the row allowed before stays allowed.
    return QIdentityProxyModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList DragEnabledSceneModel::mimeTypes() const
{
    return {QLatin1String(ZelvoMimeTypes::SceneIds)};
}

QMimeData* DragEnabledSceneModel::mimeData(const QModelIndexList& indexes) const
{
    return objectIdsMimeData(ZelvoMimeTypes::SceneIds, indexes, Qt::UserRole + 1);
}

DragEnabledTagModel::DragEnabledTagModel(QAbstractItemModel* tagModel, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(tagModel);
}

Qt::ItemFlags DragEnabledTagModel::flags(const QModelIndex& index) const
{
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList DragEnabledTagModel::mimeTypes() const
{
    return {QLatin1String(ZelvoMimeTypes::TagIds)};
}

QMimeData* DragEnabledTagModel::mimeData(const QModelIndexList& indexes) const
{
    return objectIdsMimeData(ZelvoMimeTypes::TagIds, indexes, Qt::UserRole);
}
