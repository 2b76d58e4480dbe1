#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAddressEntry>

#include "cloud/cloud_types.h"
#include "core/software_version.h"
#include "output/node_key.h"

class NodeController;
struct NodeInfo;
class ZelvoCloudFacade;

// The controllers and Ethernet devices that can be reached (found on the network, at a
// direct-connection address or through the remote site): one row per node in order of
// discovery, one column per fact. Only touch stations, the VGK controller and the
// Ethernet devices are listed. Follows the node controller's signals for the engine's
// lifetime; it holds no project data. GUI thread only.
class DiscoveredDevicesModel : public QAbstractTableModel
{
public:
    enum Column
    {
        NameColumn = 0,
        NumberColumn,
        FirmwareColumn,
        AddressColumn,
        ProjectValueColumn,
        ProjectUuidColumn,
        ProjectNameColumn,
        RemoteSiteColumn,
        COLUMN_COUNT
    };
    enum Role
    {
        OnlineRole = Qt::UserRole + 1,
        ConfiguredRole,
        FirmwareUpToDateRole,
        SecurityInitialisedRole,
        RemoteSiteStatusRole,
    };

    // Without a cloud facade no remote-site name is known.
    DiscoveredDevicesModel(NodeController* nodeController, ZelvoCloudFacade* cloud);
    ~DiscoveredDevicesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Own models 7 (VGK) and 111 to 115.
    static bool isListedKind(const NodeKey& key);

private:
    struct Entry
    {
        NodeKey key;
        uint8_t variant = 0;
        uint16_t number = 0;
        QNetworkAddressEntry address;
        SoftwareVersion firmware;
        uint32_t flags = 0;
        uint32_t projectValue = 0;
        QUuid projectUuid;
        QString projectName;
        Cloud::DeviceStatusFlags remoteSiteStatus;
        QString remoteSiteName;
        QString remoteSiteDeviceName;
    };
    struct Entries;

    void onNodeFound(const NodeKey& key);
    void onNodeLost(const NodeKey& key);
    void onNodeConfigChanged(const NodeKey& key);
    void fill(Entry& entry, const NodeInfo& info) const;
    QVariant displayData(const Entry& entry, int column) const;
    QVariant editData(const Entry& entry, int column) const;
    bool isController(const Entry& entry) const;

    NodeController* m_nodeController;
    ZelvoCloudFacade* m_cloud;
    std::unique_ptr<Entries> m_entries;
};

// The discovered devices narrowed to some model codes, one device number and, optionally,
// without those reached through a direct-connection address; sorted by column 0.
class DiscoveredDevicesFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr size_t MODEL_CODES = 120;

    DiscoveredDevicesFilterModel(NodeController* nodeController, QObject* parent);
    ~DiscoveredDevicesFilterModel() override;

    void setModels(const std::vector<uint8_t>& models);
    void setNumber(int number);
    void setIncludeDirectConnections(bool include);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Whether the model filter holds the key's model code (other makers' keys never).
    bool admitsModelOf(const NodeKey& key) const;
    bool hasModelFilter() const { return m_models.any(); }

private:
    NodeController* m_nodeController;
    boost::dynamic_bitset<> m_models;
    std::optional<int> m_number;
    bool m_includeDirectConnections = true;
};

// The filtered devices with a check box each, of which at most one is chosen.
class CheckableDeviceModel : public DiscoveredDevicesFilterModel
{
    Q_OBJECT

public:
    CheckableDeviceModel(NodeController* nodeController, QObject* parent);
    ~CheckableDeviceModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const NodeKey& currentDevice() const { return m_currentDevice; }
    void setCurrentDevice(const NodeKey& key);

signals:
    void deviceChanged(NodeKey nodeKey);

private:
    NodeKey keyOf(const QModelIndex& index) const;
    void announceDevice();

    NodeKey m_currentDevice;
};
