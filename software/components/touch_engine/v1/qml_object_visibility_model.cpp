#include "v1/qml_object_visibility_model.h"

#include "v1/object_set_value.h"

namespace Touch::V1 {

QmlObjectVisibilityModel::QmlObjectVisibilityModel(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

void QmlObjectVisibilityModel::setVisibleObjects(const QVariant& objects)
{
    std::optional<bitvector> set = objectSetOf(objects);
    if (!set)
        return;
    beginResetModel();
    m_visible = std::move(*set);
    endResetModel();
}

QHash<int, QByteArray> QmlObjectVisibilityModel::roleNames() const
{
    return overlayRoleNames(*this, IS_VISIBLE_ROLE, QByteArrayLiteral("isVisible"));
}

QVariant QmlObjectVisibilityModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != IS_VISIBLE_ROLE)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex sourceRow = sourceModel()->index(index.row(), 0);
    bool converted = false;
    const uint id = sourceRow.data(int(m_objectIdRole)).toUInt(&converted);
    return objectSetContains(m_visible, converted ? id : 0u);
}

} // namespace Touch::V1
