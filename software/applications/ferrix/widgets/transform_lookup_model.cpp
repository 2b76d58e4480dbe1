/*
 * Keeps a list of object ids whose length is set by setObjectIds alone; edits and drops overwrite
 * slots in place. setData and dropMimeData finish their checks before the first write, then emit
 * dataChanged for the views and objectIdsChanged for the owner. setObjectIds only resets the
 * model, so an owner can push a list in without hearing it back.
 */
#include "widgets/transform_lookup_model.h"

#include <algorithm>
#include <cstdint>

#include "appengine/zelvo_mime_data.h"
#include "archive/archive_access.h"

TransformLookupModel::TransformLookupModel(const char* mimeType, Archive::ArrayId objectArray, QObject* parent)
    : QAbstractListModel(parent), m_mimeType(mimeType), m_objectArray(objectArray)
{
}

void TransformLookupModel::setObjectIds(const std::vector<Archive::ObjectId>& objectIds)
{
    beginResetModel();
    m_objectIds = objectIds;
    endResetModel();
}

int TransformLookupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_objectIds.size());
}

QVariant TransformLookupModel::data(const QModelIndex&, int) const
{
    // Each role is empty, so the ids have to be read from objectIds() or taken from the signal.
    return QVariant();
}

Qt::ItemFlags TransformLookupModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsDropEnabled : Qt::NoItemFlags;
}

bool TransformLookupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.model() != this || index.row() >= rowCount())
        return false;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // -1 and its unsigned spelling both mean an empty slot.
    if (!ok || number < -1 || number > qlonglong(UINT32_MAX))
        return false;
    m_objectIds[size_t(index.row())] = number == -1 ? Archive::INVALID_OBJECT : Archive::ObjectId(uint32_t(number));
    emit dataChanged(index, index);
    emit objectIdsChanged(m_objectIds);
    return true;
}

QStringList TransformLookupModel::mimeTypes() const
{
    return {QLatin1String(m_mimeType)};
}

Qt::DropActions TransformLookupModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool TransformLookupModel::namesObject(Archive::ObjectId id) const
{
    if (id == Archive::INVALID_OBJECT || !Archive::findArray(m_objectArray))
        return false;
    return bool(Archive::get(m_objectArray, id));
}

bool TransformLookupModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
    // Qt's item views pass column -1 for a drop on an item and a real column for one between
    // items, so the latter is refused here.
    if (action != Qt::CopyAction || column != -1 || !data || !data->hasFormat(QLatin1String(m_mimeType)))
        return false;
    const auto ids = readObjectIds(data, m_mimeType, [this](Archive::ObjectId id) { return namesObject(id); });
    if (!ids)
        return false;
    if (row == -1 && parent.isValid() && parent.model() == this)
        row = parent.row();
    // A drop beside every row names no slot to start from.
    const int slotCount = rowCount();
    if (row < 0 || slotCount == 0)
        return false;
    const int count = std::min(int(ids->size()), slotCount);
    // With 8 slots, 3 ids dropped on row 6 start at min(8 - 3, 6) = 5 and fill rows 5 to 7; 10 ids
    // are cut to 8 and start at row 0.
    const int first = std::min(slotCount - count, row);
    std::copy_n(ids->begin(), count, m_objectIds.begin() + first);
    emit dataChanged(index(first), index(first + count - 1));
    emit objectIdsChanged(m_objectIds);
    return true;
}
