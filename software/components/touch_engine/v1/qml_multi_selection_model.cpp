#include "v1/qml_multi_selection_model.h"

#include "v1/object_set_value.h"

namespace Touch::V1 {

namespace {

constexpr int SELECTION_ID_ROLE = Qt::UserRole;

} // namespace

QmlMultiSelectionModel::QmlMultiSelectionModel(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

void QmlMultiSelectionModel::setSelectionStatus(const QVariant& selection)
{
    std::optional<bitvector> set = objectSetOf(selection);
    if (!set)
        return;
    beginResetModel();
    m_selection = std::move(*set);
    endResetModel();
    emit selectionStatusChanged();
}

void QmlMultiSelectionModel::setSelected(int id, bool status)
{
    if (id < 0 || std::size_t(id) >= m_selection.size() || m_selection.test(std::size_t(id)) == status)
        return;
    beginResetModel();
    m_selection.set(std::size_t(id), status);
    endResetModel();
    emit selectionStatusChanged();
}

QHash<int, QByteArray> QmlMultiSelectionModel::roleNames() const
{
    return overlayRoleNames(*this, IS_SELECTED_ROLE, QByteArrayLiteral("isSelected"));
}

QVariant QmlMultiSelectionModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != IS_SELECTED_ROLE)
        return QIdentityProxyModel::data(index, role);
    return objectSetContains(m_selection, QIdentityProxyModel::data(index, SELECTION_ID_ROLE).toUInt());
}

} // namespace Touch::V1
