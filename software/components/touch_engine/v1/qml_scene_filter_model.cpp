/*
 * Narrows a scene list to one space and orders it by number, with number 0 last. The setters store
 * a new criterion and re-run the filter, which tests every source row against both; offScene()
 * bypasses the filter and scans the source itself.
 */
#include "v1/qml_scene_filter_model.h"

#include "models/scene_object_model.h"
#include "v1/filter_model_changes.h"

namespace Touch::V1 {

QmlSceneFilterModel::QmlSceneFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    announceFilterChanges(this);
    // A QSortFilterProxyModel keeps source order until a sort column is chosen; without this call
    // lessThan() would not be used.
    sort(0, Qt::AscendingOrder);
}

void QmlSceneFilterModel::setSpaceId(int spaceId)
{
    if (spaceId == m_spaceId)
        return;
    m_spaceId = spaceId;
    invalidateFilter();
}

void QmlSceneFilterModel::setOffVisible(bool visible)
{
    if (visible == m_offVisible)
        return;
    m_offVisible = visible;
    invalidateFilter();
}

QVariant QmlSceneFilterModel::offScene() const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return {};
    for (int row = 0; row < source->rowCount(); ++row) {
        const QModelIndex index = source->index(row, 0);
        if (index.data(SceneObjectModel::SpaceIdRole).toUInt() == uint(m_spaceId)
            && index.data(SceneObjectModel::NumberRole).toUInt() == 0)
            return index.data(SceneObjectModel::SceneRole);
    }
    return {};
}

bool QmlSceneFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Tested before the cast below, where -1 would become 4294967295 and could match a row's id.
    if (m_spaceId == -1)
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!m_offVisible && index.data(SceneObjectModel::NumberRole).toUInt() == 0)
        return false;
    return index.data(SceneObjectModel::SpaceIdRole).toUInt() == uint(m_spaceId);
}

bool QmlSceneFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const uint a = left.data(SceneObjectModel::NumberRole).toUInt();
    const uint b = right.data(SceneObjectModel::NumberRole).toUInt();
    // Zero is never less than anything, itself included, so numbers 3, 0, 1 come out as 1, 3, 0.
    if (a == b || a == 0)
        return false;
    if (b == 0)
        return true;
    return a < b;
}

} // namespace Touch::V1
