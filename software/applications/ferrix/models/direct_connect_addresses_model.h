#pragma once

#include <set>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

// The direct-connection addresses of the open project in ascending text order, for the
// find-device page; the engine refills it from the project's list. Rows are shown through
// a delegate that reads AddressRole. GUI thread only.
class DirectConnectAddressesModel : public QAbstractListModel
{
public:
    static constexpr int AddressRole = Qt::UserRole + 1;

    explicit DirectConnectAddressesModel(QObject* parent = nullptr);
    ~DirectConnectAddressesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setAddresses(const std::set<QString>& addresses);
    void clear();

private:
    std::vector<QString> m_addresses;
};
