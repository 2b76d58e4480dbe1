#include "models/discovered_devices_model.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include "appengine/zelvo_cloud_facade.h"
#include "comms/node_controller.h"
#include "comms/node_info.h"
#include "device_types/device_model.h"

namespace discovered_devices_detail {

bool isOwnController(const NodeKey& key)
{
    return key.isOwnModel() && isControllerType(key.ownModelCode());
}

// The model code a filter tests: own models by their byte, anything else as no model.
uint8_t filterCodeOf(const NodeKey& key)
{
    return key.ownModelCode();
}

} // namespace discovered_devices_detail

// Rows in order of discovery, looked up by key.
struct DiscoveredDevicesModel::Entries
{
    struct ByKey
    {
    };
    using Container = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::random_access<>,
                   boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                                      boost::multi_index::member<Entry, NodeKey, &Entry::key>>>>;
    Container rows;

    // The row of a key, -1 when it is not listed.
    int rowOf(const NodeKey& key) const
    {
        const auto& byKey = rows.get<ByKey>();
        const auto found = byKey.find(key);
        if (found == byKey.end())
            return -1;
        return int(rows.project<0>(found) - rows.begin());
    }
};

DiscoveredDevicesModel::DiscoveredDevicesModel(NodeController* nodeController, ZelvoCloudFacade* cloud)
    : m_nodeController(nodeController), m_cloud(cloud), m_entries(std::make_unique<Entries>())
{
    QObject::connect(m_nodeController, &NodeController::nodeFound, this, [this](const NodeKey& key) { onNodeFound(key); });
    QObject::connect(m_nodeController, &NodeController::nodeLost, this, [this](const NodeKey& key) { onNodeLost(key); });
    QObject::connect(m_nodeController, &NodeController::nodeConfigChanged, this,
                     [this](const NodeKey& key) { onNodeConfigChanged(key); });
}

DiscoveredDevicesModel::~DiscoveredDevicesModel() = default;

bool DiscoveredDevicesModel::isListedKind(const NodeKey& key)
{
    if (key.kind() != NodeKey::OWN_MODEL_KIND)
        return false;
    const uint8_t model = std::get<0>(key.type());
    return model == 7 || (model >= 111 && model <= 115);
}

int DiscoveredDevicesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries->rows.size());
}

int DiscoveredDevicesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

bool DiscoveredDevicesModel::isController(const Entry& entry) const
{
    return discovered_devices_detail::isOwnController(entry.key);
}

QVariant DiscoveredDevicesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Entry& entry = m_entries->rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayData(entry, index.column());
    case Qt::EditRole:
        return editData(entry, index.column());
    case OnlineRole:
        return !entry.address.ip().isNull() || entry.remoteSiteStatus.testFlag(Cloud::DeviceStatusFlag::Online);
    case ConfiguredRole:
        return (entry.flags & NodeInfo::WrongNetwork) == 0;
    case FirmwareUpToDateRole:
        return (entry.flags & NodeInfo::FirmwareMismatch) == 0;
    case SecurityInitialisedRole:
        return (entry.flags & NodeInfo::Uninitialised) == 0;
    case RemoteSiteStatusRole:
        return QVariant::fromValue(entry.remoteSiteStatus);
    default:
        return {};
    }
}

QVariant DiscoveredDevicesModel::displayData(const Entry& entry, int column) const
{
    switch (column) {
    case NameColumn:
        if (entry.remoteSiteDeviceName.isEmpty())
            return entry.key.displayText(entry.variant);
        return entry.remoteSiteDeviceName + QStringLiteral(" (") + entry.key.identifier() + QLatin1Char(')');
    case NumberColumn:
        return QString::number(entry.number);
    case FirmwareColumn:
        return entry.firmware.toString();
    case AddressColumn:
        return entry.address.ip().toString();
    case ProjectValueColumn:
        return QString::number(entry.projectValue);
    case ProjectUuidColumn:
        return entry.projectUuid.toString(QUuid::WithBraces);
    case ProjectNameColumn:
        return entry.projectName;
    case RemoteSiteColumn:
        return entry.remoteSiteName;
    default:
        return {};
    }
}

QVariant DiscoveredDevicesModel::editData(const Entry& entry, int column) const
{
    switch (column) {
    case NameColumn:
        return QVariant::fromValue(entry.key);
    case NumberColumn:
        return uint(entry.number);
    case FirmwareColumn:
        return QVariant::fromValue(entry.firmware);
    case AddressColumn:
        return uint(entry.address.ip().toIPv4Address());
    case ProjectValueColumn:
        return uint(entry.projectValue);
    case ProjectUuidColumn:
        return isController(entry) ? QVariant(entry.projectUuid) : QVariant();
    case ProjectNameColumn:
        return entry.projectName;
    case RemoteSiteColumn:
        return entry.remoteSiteName;
    default:
        return {};
    }
}

void DiscoveredDevicesModel::fill(Entry& entry, const NodeInfo& info) const
{
    entry.variant = info.variant;
    entry.number = info.wheel;
    entry.address = info.senderAddress;
    entry.firmware = info.version;
    entry.flags = info.flags;
    entry.remoteSiteStatus = {};
    entry.projectValue = 0;
    entry.projectUuid = QUuid();
    entry.projectName.clear();
    entry.remoteSiteName.clear();
    entry.remoteSiteDeviceName.clear();
    if (!isController(entry))
        return;
    entry.projectValue = info.status.value32;
    entry.projectUuid = info.status.projectId;
    entry.projectName = info.status.projectName;
    entry.remoteSiteStatus = Cloud::DeviceStatusFlags::fromInt(info.remoteSiteFlags());
    if (info.hasRemoteSiteRecord()) {
        entry.remoteSiteDeviceName = info.remoteSiteDevice;
        if (m_cloud)
            entry.remoteSiteName = m_cloud->siteName(info.remoteSiteId);
    }
}

void DiscoveredDevicesModel::onNodeFound(const NodeKey& key)
{
    if (!isListedKind(key) || m_entries->rowOf(key) >= 0)
        return;
    Entry entry;
    entry.key = key;
    fill(entry, m_nodeController->nodeInfo(key));
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_entries->rows.push_back(std::move(entry));
    endInsertRows();
}

void DiscoveredDevicesModel::onNodeLost(const NodeKey& key)
{
    const int row = m_entries->rowOf(key);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_entries->rows.erase(m_entries->rows.begin() + row);
    endRemoveRows();
}

void DiscoveredDevicesModel::onNodeConfigChanged(const NodeKey& key)
{
    if (!isListedKind(key)) {
        onNodeLost(key);
        return;
    }
    const int row = m_entries->rowOf(key);
    if (row < 0)
        return;
    const NodeInfo info = m_nodeController->nodeInfo(key);
    // The key stays, so the key index is untouched.
    m_entries->rows.modify(m_entries->rows.begin() + row, [&](Entry& entry) { fill(entry, info); });
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1), {});
}

DiscoveredDevicesFilterModel::DiscoveredDevicesFilterModel(NodeController* nodeController, QObject* parent)
    : QSortFilterProxyModel(parent), m_nodeController(nodeController)
{
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

DiscoveredDevicesFilterModel::~DiscoveredDevicesFilterModel() = default;

void DiscoveredDevicesFilterModel::setModels(const std::vector<uint8_t>& models)
{
    boost::dynamic_bitset<> set(MODEL_CODES);
    for (uint8_t model : models) {
        if (model < MODEL_CODES)
            set.set(model);
    }
    if (set.size() == m_models.size() && set == m_models)
        return;
    m_models = std::move(set);
    invalidateFilter();
}

void DiscoveredDevicesFilterModel::setNumber(int number)
{
    if (m_number && *m_number == number)
        return;
    m_number = number;
    invalidateFilter();
}

void DiscoveredDevicesFilterModel::setIncludeDirectConnections(bool include)
{
    m_includeDirectConnections = include;
    invalidateFilter();
}

bool DiscoveredDevicesFilterModel::admitsModelOf(const NodeKey& key) const
{
    const uint8_t code = discovered_devices_detail::filterCodeOf(key);
    return code < m_models.size() && m_models.test(code);
}

bool DiscoveredDevicesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!hasModelFilter())
        return m_includeDirectConnections && !m_number;
    QAbstractItemModel* source = sourceModel();
    const NodeKey key =
        source->index(sourceRow, DiscoveredDevicesModel::NameColumn, sourceParent).data(Qt::EditRole).value<NodeKey>();
    if (!admitsModelOf(key))
        return false;
    if (m_number &&
        source->index(sourceRow, DiscoveredDevicesModel::NumberColumn, sourceParent).data(Qt::EditRole).toUInt() !=
            uint(*m_number))
        return false;
    if (!m_includeDirectConnections && m_nodeController->nodeInfo(key).hasFlag(NodeInfo::Direct))
        return false;
    return true;
}

CheckableDeviceModel::CheckableDeviceModel(NodeController* nodeController, QObject* parent)
    : DiscoveredDevicesFilterModel(nodeController, parent)
{
}

CheckableDeviceModel::~CheckableDeviceModel() = default;

Qt::ItemFlags CheckableDeviceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return DiscoveredDevicesFilterModel::flags(index);
    return DiscoveredDevicesFilterModel::flags(index) | Qt::ItemIsUserCheckable;
}

NodeKey CheckableDeviceModel::keyOf(const QModelIndex& index) const
{
    return index.siblingAtColumn(0).data(Qt::EditRole).value<NodeKey>();
}

QVariant CheckableDeviceModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::CheckStateRole)
        return DiscoveredDevicesFilterModel::data(index, role);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return QVariant::fromValue(keyOf(index) == m_currentDevice ? Qt::Checked : Qt::Unchecked);
}

bool CheckableDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return DiscoveredDevicesFilterModel::setData(index, value, role);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const NodeKey key = keyOf(index);
    if (Qt::CheckState(value.toInt()) == Qt::Checked) {
        if (key == m_currentDevice)
            return false;
        m_currentDevice = key;
    } else {
        if (key != m_currentDevice)
            return false;
        m_currentDevice = NodeKey();
    }
    announceDevice();
    return true;
}

void CheckableDeviceModel::setCurrentDevice(const NodeKey& key)
{
    if (!hasModelFilter() || !admitsModelOf(key) || key == m_currentDevice)
        return;
    m_currentDevice = key;
    announceDevice();
}

void CheckableDeviceModel::announceDevice()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit deviceChanged(m_currentDevice);
}
