#include "models/network_model.h"

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_info.h"
#include "device_types/device_model.h"
#include "korvel_widgets/models/model_rows.h"
#include "naming/object_names.h"
#include "output/controller.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "stations/station.h"

namespace network_model_detail {

// The brand the device names are looked up in; the network list shows the maker's own.
constexpr uint8_t DEVICE_NAME_BRAND = 0;

// What a node's entry says of it being online: heard on the LAN, or reported by the remote
// site as online or connected.
bool nodeIsFound(const NodeInfo& info)
{
    if (!info.senderAddress.ip().isNull())
        return true;
    return info.hasRemoteSiteRecord() && (info.remoteSiteState != 0 || info.remoteSiteConnection == 3);
}

} // namespace network_model_detail

NetworkModel::NetworkModel(NodeController& nodeController, SpaceMetaData& spaceMetaData, ItemUnderMouse& itemUnderMouse,
                           QObject* parent)
    : QAbstractListModel(parent)
    , m_nodeController(&nodeController)
    , m_spaceMetaData(&spaceMetaData)
    , m_itemUnderMouse(&itemUnderMouse)
{
    QObject::connect(&spaceMetaData, &SpaceMetaDataSource::coloursChanged, this,
                     [this] { ModelHelper::emitDataChangedForRole(this, SpaceColourRole); });
    QObject::connect(&spaceMetaData, &SpaceMetaDataSource::orderChanged, this,
                     [this] { ModelHelper::emitDataChangedForRole(this, SpaceOrderRole); });
    QObject::connect(&itemUnderMouse, &ItemUnderMouse::changed, this,
                     [this] { ModelHelper::emitDataChangedForRole(this, HoveredRole); });
    // What discovery finds changes the reachability, serial and variant too, but the view is
    // told of the text only, as the tiles repaint whole.
    const auto refresh = [this] { ModelHelper::emitDataChangedForRole(this, Qt::DisplayRole); };
    QObject::connect(&nodeController, &NodeController::nodeFound, this, refresh);
    QObject::connect(&nodeController, &NodeController::nodeLost, this, refresh);
    QObject::connect(&nodeController, &NodeController::nodeConfigChanged, this, refresh);
    // The controller's card says whether a log-in is needed.
    QObject::connect(&nodeController, &NodeController::nodeAuthenticated, this, refresh);
    QObject::connect(&nodeController, &NodeController::nodeUnauthenticated, this, refresh);
    QObject::connect(&nodeController, &NodeController::nodeConnected, this, refresh);
    QObject::connect(&nodeController, &NodeController::nodeDisconnected, this, refresh);
}

int32_t NetworkModel::stationOf(const RemoteDevice& device)
{
    return int32_t(device.primaryValue());
}

void NetworkModel::rebuild()
{
    beginResetModel();
    m_controllerId = 0;
    m_entries.clear();
    auto it = Archive::iterate<RemoteDevice>();
    while (it.advance())
        m_entries.push_back({it.current().objectId(), stationOf(*it)});
    endResetModel();
}

void NetworkModel::clear()
{
    beginResetModel();
    m_controllerId = -1;
    m_entries.clear();
    endResetModel();
}

void NetworkModel::onControllerChanged()
{
    if (m_controllerId == -1)
        return;
    const QModelIndex controller = index(0, 0);
    emit dataChanged(controller, controller);
}

void NetworkModel::onRemoteDeviceArrayChanged(const Archive::ArrayChange<RemoteDevice>& change)
{
    // Without a project there are no rows to change.
    if (m_controllerId == -1)
        return;
    removeRemoteDevices(change.removed);

    if (!change.added.empty()) {
        const int count = int(m_entries.size());
        beginInsertRows(QModelIndex(), count + 1, count + int(change.added.size()));
        for (const auto& added : change.added)
            m_entries.push_back({added.objectId(), stationOf(*added)});
        endInsertRows();
    }

    if (change.changed.empty())
        return;
    // A device linked to another station shows that station from now on: its row reads
    // another name, number, space and hover state.
    for (const auto& [before, after] : change.changed) {
        const int32_t station = stationOf(*after);
        for (size_t row = 0; row < m_entries.size(); ++row) {
            Entry& entry = m_entries[row];
            if (entry.deviceId != after.objectId() || entry.stationId == station)
                continue;
            entry.stationId = station;
            const QModelIndex changed = index(int(row) + 1, 0);
            emit dataChanged(changed, changed);
        }
    }
    ModelHelper::emitDataChangedForRole(this, Qt::DisplayRole);
}

void NetworkModel::removeRemoteDevices(const std::vector<Archive::ConstObjectPtr<RemoteDevice>>& removed)
{
    if (removed.empty() || m_entries.empty())
        return;
    boost::dynamic_bitset<> marked(m_entries.size());
    for (const auto& device : removed) {
        const Archive::ObjectId id = device.objectId();
        for (size_t row = 0; row < m_entries.size(); ++row) {
            if (m_entries[row].deviceId == id)
                marked.set(row);
        }
    }
    // Entry i is row i + 1, below the controller.
    Korvel::removeModelRows(marked, [this](uint32_t first, uint32_t last) {
        beginRemoveRows(QModelIndex(), int(first) + 1, int(last) + 1);
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    });
}

int NetworkModel::rowOfObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) const
{
    if (m_controllerId == -1)
        return -1;
    if (arrayId == CONTROLLER_ARRAY)
        return objectId == Archive::ObjectId(m_controllerId) ? 0 : -1;
    if (arrayId != REMOTE_DEVICE_ARRAY)
        return -1;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].deviceId == objectId)
            return int(row) + 1;
    }
    return -1;
}

int NetworkModel::rowCount(const QModelIndex& parent) const
{
    // A list: the rows have no children.
    if (parent.isValid() || m_controllerId == -1)
        return 0;
    return int(m_entries.size()) + 1;
}

int NetworkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant NetworkModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.row() == 0)
        return controllerData(role);
    return deviceData(m_entries[size_t(index.row() - 1)], role);
}

NodeKey NetworkModel::controllerKey() const
{
    const auto controller = Archive::get<Controller>(Archive::ObjectId(m_controllerId));
    return NodeKey::ownModel(CONTROLLER_MODEL, controller ? controller->indexedName(0) : QString());
}

NodeKey NetworkModel::deviceKey(const RemoteDevice& device)
{
    return NodeKey::ownModel(device.typeCode(), device.serialNumber(RemoteDevice::PROJECT_REPLICATION));
}

QVariant NetworkModel::controllerData(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QCoreApplication::translate("NetworkModel", "Vantix Control");
    case ArrayRole:
        return int(CONTROLLER_ARRAY);
    case ObjectRole:
        return uint(m_controllerId);
    case StationRole:
        return uint(NO_STATION);
    case NodeKeyRole:
        return QVariant::fromValue(controllerKey());
    case HardwareVariantRole:
        return hardwareVariant(controllerKey());
    case SerialNumberRole: {
        const auto controller = Archive::get<Controller>(Archive::ObjectId(m_controllerId));
        return controller ? controller->indexedName(0) : QString();
    }
    case ReachabilityRole:
        return reachability(controllerKey(), QVariant());
    case HardwareTypeRole:
        return QVariant::fromValue<HardwareType>(CONTROLLER_MODEL);
    case HoveredRole:
        return false;
    case LoginNeededRole: {
        // The one reading of its security that the controller page and the helpers share.
        const NodeKey key = controllerKey();
        return m_nodeController && reachability(key, QVariant()).toUInt() != 0
               && m_nodeController->needsLogin(key);
    }
    default:
        return {};
    }
}

QVariant NetworkModel::deviceData(const Entry& entry, int role) const
{
    using namespace network_model_detail;
    switch (role) {
    case ArrayRole:
        return int(REMOTE_DEVICE_ARRAY);
    case ObjectRole:
        return uint(entry.deviceId);
    case StationRole:
        return uint(entry.stationId);
    case HoveredRole: {
        const ItemUnderMouse* hover = m_itemUnderMouse;
        return entry.stationId != -1 && hover && hover->hoveredStation() == Archive::ObjectId(entry.stationId);
    }
    default:
        break;
    }

    const auto device = Archive::get<RemoteDevice>(entry.deviceId);
    if (!device)
        return {};
    const auto station = entry.stationId != -1 ? Archive::get<Station>(Archive::ObjectId(entry.stationId))
                                               : Archive::ConstObjectPtr<Station>();
    switch (role) {
    case Qt::DisplayRole:
        if (station)
            return Station::displayName(entry.stationId, false);
        return ObjectNames::remoteDeviceName(entry.deviceId, DEVICE_NAME_BRAND);
    case NodeKeyRole:
        return QVariant::fromValue(deviceKey(*device));
    case HardwareVariantRole:
        return hardwareVariant(deviceKey(*device));
    case SerialNumberRole:
        return serialNumber(*device);
    case ReachabilityRole:
        return reachability(deviceKey(*device), deviceNumber(entry, *device));
    case SpaceColourRole: {
        const SpaceMetaData* spaces = m_spaceMetaData;
        if (!station || !spaces)
            return {};
        const QColor colour = spaces->colour(station->location.spaceId);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case SpaceOrderRole: {
        const SpaceMetaData* spaces = m_spaceMetaData;
        if (!station || !spaces)
            return {};
        return uint(spaces->order(station->location.spaceId));
    }
    case HardwareTypeRole:
        return QVariant::fromValue<HardwareType>(device->typeCode());
    case DeviceNumberRole:
        return deviceNumber(entry, *device);
    default:
        return {};
    }
}

QVariant NetworkModel::deviceNumber(const Entry& entry, const RemoteDevice& device) const
{
    if (entry.stationId != -1) {
        if (const auto station = Archive::get<Station>(Archive::ObjectId(entry.stationId)))
            return uint(station->userObjectId.number());
    }
    return int(device.number());
}

QVariant NetworkModel::serialNumber(const RemoteDevice& device) const
{
    if (device.hasValidSetting())
        return device.serialNumber(RemoteDevice::PROJECT_REPLICATION);
    // Found by its number: the serial is the one node that answers to that number.
    const NodeController* nodes = m_nodeController;
    if (!nodes)
        return {};
    const auto answering = nodes->nodes(device.typeCode(), device.number());
    if (answering.size() != 1)
        return {};
    return answering.front().first;
}

QVariant NetworkModel::hardwareVariant(const NodeKey& key) const
{
    const NodeController* nodes = m_nodeController;
    if (!nodes)
        return QVariant::fromValue<HardwareVariant>(0);
    const NodeInfo info = nodes->nodeInfo(key);
    const bool heard = !info.senderAddress.ip().isNull() || info.hasRemoteSiteRecord();
    return QVariant::fromValue<HardwareVariant>(heard ? info.variant : 0);
}

QVariant NetworkModel::reachability(const NodeKey& key, const QVariant& deviceNumber) const
{
    const NodeController* nodes = m_nodeController;
    if (!nodes)
        return {};
    if (nodes->isNodeKnown(key))
        return network_model_detail::nodeIsFound(nodes->nodeInfo(key)) ? 1 : 0;
    if (key.isOwnModel() && isDeviceType(key.ownModelCode()) && deviceNumber.isValid()) {
        // Devices answer to an 8-bit number; a larger station number matches none.
        const uint number = deviceNumber.toUInt();
        if (number > 0xFF)
            return 0u;
        return uint(nodes->nodes(std::get<0>(key.type()), uint8_t(number)).size());
    }
    return {};
}
