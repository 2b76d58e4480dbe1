#pragma once

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSortFilterProxyModel>

// Scene rows that can be dragged onto a scene lookup list: the scene ids (role
// Qt::UserRole + 1) of the dragged rows in the scene-ids format.
class DragEnabledSceneModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit DragEnabledSceneModel(QAbstractItemModel* sceneModel, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

// Tag rows, sorted and filtered, that can be dragged onto a tag lookup list: the tag ids
// (role Qt::UserRole) of the dragged rows in the tag-ids format.
class DragEnabledTagModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DragEnabledTagModel(QAbstractItemModel* tagModel, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};
