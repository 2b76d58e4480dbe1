#pragma once

#include <vector>

#include <QtCore/QAbstractListModel>

#include "archive/archive_ids.h"

// A numbered list of slots, one per row, each holding the id of a project object or
// INVALID_OBJECT for an empty slot; objects of its one drag format are dropped onto it.
class TransformLookupModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // mimeType: the only format accepted (ZelvoMimeTypes::SceneIds or TagIds);
    // objectArray: the array whose objects its ids must name.
    TransformLookupModel(const char* mimeType, Archive::ArrayId objectArray, QObject* parent = nullptr);

    // Replaces every slot (a model reset).
    void setObjectIds(const std::vector<Archive::ObjectId>& objectIds);
    const std::vector<Archive::ObjectId>& objectIds() const { return m_objectIds; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The edit role with an unsigned 32-bit id (INVALID_OBJECT empties the slot); anything
    // else is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    // Overwrites slots from the row dropped on (or its item's row) with the dropped ids,
    // moved up so that the block fits. A drop may come from any program: anything but a
    // copy onto a row of whole ids that all name objects of the array is refused (false)
    // and changes nothing; ids beyond the last slot are left out.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // The whole list after every change.
    void objectIdsChanged(std::vector<Archive::ObjectId> objectIds);

private:
    bool namesObject(Archive::ObjectId id) const;

    const char* m_mimeType;
    Archive::ArrayId m_objectArray;
    std::vector<Archive::ObjectId> m_objectIds;
};
