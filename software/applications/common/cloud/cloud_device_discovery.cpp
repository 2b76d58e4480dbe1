#include "cloud/cloud_device_discovery.h"

#include <QtCore/QPointer>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"

namespace cloud_device_discovery_detail {

// What the details callbacks of one poll share: the replies still awaited, the accepted
// ids in list order and the key of each id (the first device with an id wins).
struct PollState
{
    std::atomic<int> outstanding{0};
    std::vector<QString> ids;
    std::map<QString, NodeKey> keys;
};

} // namespace cloud_device_discovery_detail

CloudDeviceDiscovery::CloudDeviceDiscovery(CloudConnection* connection, NodeController* nodeController,
                                           QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_nodeController(nodeController)
{
    m_pollTimer.setInterval(POLL_INTERVAL_MS);
    connect(&m_pollTimer, &QTimer::timeout, this, &CloudDeviceDiscovery::poll);
    connect(m_connection, &CloudConnection::connectedToSiteChanged, this,
            &CloudDeviceDiscovery::onConnectedToSiteChanged);
    onConnectedToSiteChanged(m_connection->isConnectedToSite());
    connect(m_nodeController, &NodeController::requestCloudPoll, this, &CloudDeviceDiscovery::onPollRequested);
}

CloudDeviceDiscovery::~CloudDeviceDiscovery()
{
    if (m_pollTimer.isActive()) {
        m_nodeController->onRemoteSiteNodeLost(m_siteId);
        m_pollTimer.stop();
    }
    m_siteId.clear();
    m_deviceListPromise.reset();
}

void CloudDeviceDiscovery::onConnectedToSiteChanged(bool connected)
{
    if (connected) {
        m_siteId = m_connection->siteId();
        // Already polling: the site's controllers are dropped first, and the poll below
        // registers them again.
        if (m_pollTimer.isActive())
            m_nodeController->onRemoteSiteNodeLost(m_siteId);
        else
            m_pollTimer.start();
        poll();
        return;
    }
    if (m_pollTimer.isActive()) {
        m_nodeController->onRemoteSiteNodeLost(m_siteId);
        m_pollTimer.stop();
    }
    m_siteId.clear();
}

void CloudDeviceDiscovery::onPollRequested()
{
    if (m_connection->isConnectedToSite())
        poll();
}

void CloudDeviceDiscovery::poll()
{
    m_deviceListPromise = m_connection->queryCloudDevices();
    // A failed list arrives as an empty one and changes nothing.
    m_deviceListPromise->callback = [this](const std::vector<Cloud::Device>& devices, const QString&) {
        parseCloudDevices(devices);
    };
}

void CloudDeviceDiscovery::parseCloudDevices(const std::vector<Cloud::Device>& devices)
{
    using cloud_device_discovery_detail::PollState;
    auto state = std::make_shared<PollState>();
    state->ids.reserve(devices.size());
    for (const Cloud::Device& device : devices) {
        const NodeKey& key = device.nodeKey;
        // Model 0: the service's model code names none of our controllers.
        if (key.identifier().isEmpty() || (key.isOwnModel() && key.ownModelCode() == 0))
            continue;
        state->keys.emplace(device.id, key);
        state->ids.push_back(device.id);
        ++state->outstanding;
        m_connection->getDeviceDetails(device.id)->then(
            this, [this, device, state](const Cloud::DeviceDetails& details, const QString& errorText) {
                // A failed reply leaves the count up, so this poll asks for no permissions.
                if (!errorText.isEmpty())
                    return;
                m_nodeController->onRemoteSiteNodeAdded(
                    device.nodeKey, device.manufacturer, details.firmwareVersion, details.channelCapacity,
                    RemoteSiteNodeRecord{m_siteId, device.id, device.name, uint8_t(device.online ? 1 : 0), 0});
                if (state->outstanding.fetch_sub(1) != 1)
                    return;
                // The permission queries outlive this object when it goes first; the
                // answer then has no one to go to.
                m_connection->getDevicePermissions(state->ids)->callback =
                    [self = QPointer<CloudDeviceDiscovery>(this), state](const CloudConnection::PermissionMap& permissions, const QString& errorText) {
                        if (!errorText.isEmpty() || !self)
                            return;
                        for (const auto& [id, flags] : permissions) {
                            const auto key = state->keys.find(id);
                            if (key != state->keys.end())
                                self->m_nodeController->setRemoteSitePermissions(key->second, flags);
                        }
                    };
            });
    }
}
