#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "archive/archive_ids.h"
#include "archive/array_change.h"

class NodeKey;
class RemoteDevice;
class NodeController;
class SpaceMetaData;
class ItemUnderMouse;

// The hardware of the open project as the controller network sees it, for the network
// pane: row 0 is the project's controller, rows 1 to n its remote devices in the order
// they came. Only ids are kept; every role is read on demand from the project, the node
// controller, the space metadata and the hovered item. Without an open project there are
// no rows at all. The engine owns the one model, fills it on activation, empties it on
// deactivation and hands it each commit's changes of the remote devices. GUI thread only.
class NetworkModel : public QAbstractListModel
{
public:
    enum Role
    {
        ArrayRole = Qt::UserRole + 1,           // 19 for the controller, 20 for a device
        ObjectRole = Qt::UserRole + 2,          // the object id (uint)
        StationRole = Qt::UserRole + 3,         // the station a touch device runs (uint)
        NodeKeyRole = Qt::UserRole + 4,
        HardwareVariantRole = Qt::UserRole + 5, // the brand the node reports
        SerialNumberRole = Qt::UserRole + 6,
        ReachabilityRole = Qt::UserRole + 7,
        SpaceColourRole = Qt::UserRole + 8,     // of the station's space
        SpaceOrderRole = Qt::UserRole + 9,
        HardwareTypeRole = Qt::UserRole + 10,   // the model code
        DeviceNumberRole = Qt::UserRole + 11,
        HoveredRole = Qt::UserRole + 12,        // the station is under the mouse
        LoginNeededRole = Qt::UserRole + 13,    // the controller is found and asks for a log-in
    };

    static constexpr Archive::ArrayId CONTROLLER_ARRAY = 19;
    static constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;
    // The model code of the project's controller.
    static constexpr uint8_t CONTROLLER_MODEL = 7;
    static constexpr uint32_t NO_STATION = 0xFFFFFFFFu;

    NetworkModel(NodeController& nodeController, SpaceMetaData& spaceMetaData, ItemUnderMouse& itemUnderMouse,
                 QObject* parent = nullptr);

    // Project activation: the controller and every remote device, in a model reset.
    void rebuild();
    // Project deactivation: no rows, in a model reset.
    void clear();
    // One commit's changes of the remote devices: removals, then additions, then the
    // modified devices' texts and stations.
    void onRemoteDeviceArrayChanged(const Archive::ArrayChange<RemoteDevice>& change);
    // The project's controller changed (assigned, given another capacity): its row is read
    // again, since it keeps nothing of the controller but its id.
    void onControllerChanged();
    // Removes the rows of the devices; ids without a row are passed over.
    void removeRemoteDevices(const std::vector<Archive::ConstObjectPtr<RemoteDevice>>& removed);

    // -1 without an open project.
    int32_t controllerId() const { return m_controllerId; }
    // The row of the controller (array 19) or of the first entry of a device (array 20);
    // -1 when there is none.
    int rowOfObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Entry
    {
        Archive::ObjectId deviceId;
        int32_t stationId;
    };

    static int32_t stationOf(const RemoteDevice& device);
    QVariant controllerData(int role) const;
    QVariant deviceData(const Entry& entry, int role) const;
    NodeKey controllerKey() const;
    static NodeKey deviceKey(const RemoteDevice& device);
    // The device's own number without a station, else the station's user number.
    QVariant deviceNumber(const Entry& entry, const RemoteDevice& device) const;
    QVariant serialNumber(const RemoteDevice& device) const;
    QVariant hardwareVariant(const NodeKey& key) const;
    QVariant reachability(const NodeKey& key, const QVariant& deviceNumber) const;

    NodeController* m_nodeController;
    SpaceMetaData* m_spaceMetaData;
    ItemUnderMouse* m_itemUnderMouse;
    int32_t m_controllerId = -1;
    std::vector<Entry> m_entries;
};
