#include "models/direct_connect_addresses_model.h"

DirectConnectAddressesModel::DirectConnectAddressesModel(QObject* parent) : QAbstractListModel(parent) {}

DirectConnectAddressesModel::~DirectConnectAddressesModel() = default;

int DirectConnectAddressesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_addresses.size());
}

QVariant DirectConnectAddressesModel::data(const QModelIndex& index, int role) const
{
    if (role != AddressRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_addresses[size_t(index.row())];
}

void DirectConnectAddressesModel::setAddresses(const std::set<QString>& addresses)
{
    beginResetModel();
    m_addresses.assign(addresses.begin(), addresses.end());
    endResetModel();
}

void DirectConnectAddressesModel::clear()
{
    beginResetModel();
    m_addresses.clear();
    endResetModel();
}
