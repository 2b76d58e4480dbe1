// Nodes that discovery does not find: controllers the user addresses directly, and
// controllers the remote-site service reports.
#include "comms/node_controller.h"

#include <QtCore/QMutexLocker>

#include "comms/remote_site_node_record.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller_log.h"
#include "comms/node_entry.h"
#include "device_types/device_model.h"

namespace node_controller_remote_detail {

constexpr int64_t RETRY_STEP_MS = 60000;
constexpr int32_t MAX_RETRY_STEPS = 5;

bool isDirectController(uint8_t model)
{
    return model == 7 || model == 10;
}

} // namespace node_controller_remote_detail

NodeEntry* NodeController::connectDirect(const QString& host, uint16_t port)
{
    auto* node = new NodeEntry(this, true);
    node->info().setFlag(NodeInfo::Direct, true);
    node->info().addressText = host;
    node->connectToNode(host, port);
    return node;
}

void NodeController::setDirectAddresses(const std::set<QString>& addresses)
{
    std::map<std::pair<QString, uint16_t>, DirectAddress> kept;
    for (const QString& text : addresses) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() > 2)
            continue;
        uint16_t port = DEFAULT_DIRECT_PORT;
        if (parts.size() == 2) {
            bool ok = false;
            const uint value = parts[1].toUInt(&ok, 10);
            if (!ok || value > 65535)
                continue;
            port = uint16_t(value);
        }
        const std::pair<QString, uint16_t> where{parts[0], port};
        if (kept.count(where) != 0)
            continue;
        const auto existing = m_directAddresses.find(where);
        if (existing != m_directAddresses.end()) {
            kept.emplace(where, existing->second);
            m_directAddresses.erase(existing);
            continue;
        }
        DirectAddress record;
        record.entry = connectDirect(where.first, where.second);
        record.attempts = 1;
        record.lastAttempt = now();
        kept.emplace(where, record);
    }
    for (auto& [where, record] : m_directAddresses) {
        // Identified entries live on in the table until they are lost.
        if (!record.identified && record.entry && !keyOf(record.entry)) {
            record.entry->resetConnection();
            record.entry->deleteLater();
        }
    }
    m_directAddresses = std::move(kept);
}

void NodeController::retryDirectAddresses()
{
    using namespace node_controller_remote_detail;
    const int64_t time = now();
    for (auto& [where, record] : m_directAddresses) {
        if (record.entry) {
            const NodeInfo& info = record.entry->info();
            if (info.hasFlag(NodeInfo::SessionUp)) {
                record.entry->write(NetFrame::buildHeaderOnly(NetMessage::IDENTITY_REQUEST));
            } else if (!info.hasFlag(NodeInfo::Connecting) &&
                       std::min(record.attempts, MAX_RETRY_STEPS) * RETRY_STEP_MS < time - record.lastAttempt) {
                ++record.attempts;
                record.lastAttempt = time;
                record.identified = false;
                record.entry->connectToNode(where.first, where.second);
            }
            continue;
        }
        if (!record.notController || time - record.lastAttempt > NOT_A_CONTROLLER_RETRY_MS) {
            record.entry = connectDirect(where.first, where.second);
            record.attempts = 1;
            record.lastAttempt = time;
            record.identified = false;
            record.notController = false;
        }
    }
}

int NodeController::interfaceForPeer(const QHostAddress& peer) const
{
    for (const NetworkInterfaceMonitor::InterfaceEntry& interface : m_interfaceMonitor.interfaces()) {
        for (const NetworkInterfaceMonitor::AddressEntry& local : interface.addresses) {
            if (local.address.protocol() == QAbstractSocket::IPv4Protocol && local.prefixLength >= 0 &&
                peer.isInSubnet(local.address, local.prefixLength))
                return interface.index;
        }
    }
    return -1;
}

void NodeController::handleIdentity(QByteArrayView frame, NodeEntry& node)
{
    using namespace node_controller_remote_detail;
    if (!node.info().hasFlag(NodeInfo::Direct))
        return;
    DirectAddress* record = nullptr;
    for (auto& [where, candidate] : m_directAddresses) {
        if (candidate.entry == &node)
            record = &candidate;
    }
    const std::optional<NetFrame::IdentityInfo> identity = NetFrame::readIdentity(frame);
    if (!identity)
        return;
    const NodeKey key = NodeKey::ownModel(identity->modelByte, identity->identifier);
    if (!isDirectController(identity->modelByte)) {
        if (record) {
            record->notController = true;
            record->lastAttempt = now();
            record->entry = nullptr;
        }
        if (!keyOf(&node)) {
            node.resetConnection();
            node.deleteLater();
        }
        return;
    }
    DiscoveryReply reply;
    reply.model = key.type();
    reply.variant = identity->variant;
    reply.revision = identity->revision;
    reply.version = identity->version;
    if (reply.version.stageCode() == SoftwareVersion::Release && reply.version.stageNumber() != 0)
        reply.version = SoftwareVersion(reply.version.major(), reply.version.minor(), reply.version.patch(), 0);
    reply.sender = QHostAddress(node.peerAddress().toIPv4Address());
    reply.port = node.peerPort();
    reply.subnet = identity->subnetPrefixLength;
    reply.interfaceIndex = interfaceForPeer(reply.sender);
    reply.dhcp = DiscoveryReply::No;
    reply.httpPort = identity->httpPort;
    reply.httpsPort = identity->httpsPort;
    reply.multicastKey = 0;
    reply.initialised = !identity->uninitialised;
    updateFromIdentity(key, reply, &node);
    // A key the table already holds by discovery leaves this session outside the table.
    if (record && keyOf(&node))
        record->identified = true;
}

void NodeController::updateFromIdentity(const NodeKey& key, const DiscoveryReply& reply, NodeEntry* node)
{
    NodeEntry* known = entry(key);
    if (!known) {
        // A session already in the table under another key stays there.
        if (keyOf(node))
            return;
        {
            QMutexLocker lock(&m_tableMutex);
            m_nodes.emplace(key, node);
            m_keys.emplace(node, key);
        }
        initialiseNode(*node, reply);
        NodeLog::line(key, "%s %s found (direct)");
        emit nodeFound(key);
        if (entry(key) != node)
            return;
        const uint8_t model = reply.modelCode();
        if ((model == 7 || model == 10) && node->info().isReachable() && node->info().hasFlag(NodeInfo::SessionUp))
            node->write(NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST));
        restoreLogin(key, *node);
        return;
    }
    NodeInfo& info = known->info();
    if (!info.hasFlag(NodeInfo::Direct))
        return;
    bool changed = false;
    if (reply.version != info.version) {
        info.version = reply.version;
        info.setFlag(NodeInfo::FirmwareMismatch, !firmwareAccepted(reply.modelCode(), reply.version));
        changed = true;
    }
    if (reply.initialised == info.hasFlag(NodeInfo::Uninitialised)) {
        info.setFlag(NodeInfo::Uninitialised, !reply.initialised);
        changed = true;
    }
    info.httpPort = uint16_t(reply.httpPort);
    info.httpsPort = uint16_t(reply.httpsPort);
    info.lastSeen = now();
    if (key.isOwnModel() && isControllerType(info.modelCode()) && info.isReachable() &&
        info.hasFlag(NodeInfo::SessionUp))
        known->write(NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST));
    if (changed)
        emit nodeConfigChanged(key);
}

void NodeController::onRemoteSiteNodeAdded(const NodeKey& key, uint8_t variant, const SoftwareVersion& version,
                                           int32_t patchCapacity, const RemoteSiteNodeRecord& record)
{
    NodeEntry* node = entry(key);
    if (!node) {
        {
            QMutexLocker lock(&m_tableMutex);
            node = insertNode(key, key.isOwnModel() && isControllerType(key.ownModelCode()));
        }
        NodeInfo& info = node->info();
        info.model = key.type();
        info.version = version;
        info.variant = variant;
        info.revision = -1;
        info.setFlag(NodeInfo::FirmwareMismatch, !firmwareAccepted(info.modelCode(), version));
        info.status.patchCapacity = uint32_t(patchCapacity);
        info.remoteSiteId = record.siteId;
        info.remoteSiteDevice = record.device.isNull() ? QStringLiteral("") : record.device;
        info.remoteSiteName = record.name;
        info.remoteSiteState = record.state;
        info.remoteSiteConnection = record.connection;
        info.remoteSiteSeen = now();
        info.remoteSiteStatus = -1;
        NodeLog::line(key, "%s %s added from Cloud");
        emit nodeFound(key);
        return;
    }
    NodeInfo& info = node->info();
    bool changed = false;
    if (version != info.version) {
        info.version = version;
        info.setFlag(NodeInfo::FirmwareMismatch, !firmwareAccepted(info.modelCode(), version));
        changed = true;
    }
    info.remoteSiteSeen = now();
    const QString device = record.device.isNull() ? QStringLiteral("") : record.device;
    for (auto [stored, reported] : {std::pair{&info.remoteSiteId, &record.siteId},
                                    std::pair{&info.remoteSiteDevice, &device}, std::pair{&info.remoteSiteName, &record.name}}) {
        if (*stored != *reported || stored->isNull() != reported->isNull()) {
            *stored = *reported;
            changed = true;
        }
    }
    if (record.state != info.remoteSiteState) {
        info.remoteSiteState = record.state;
        changed = true;
    }
    if (changed)
        emit nodeConfigChanged(key);
}

void NodeController::onRemoteSiteNodeLost(const QString& siteId)
{
    QList<NodeKey> lost;
    QList<NodeKey> cleared;
    for (const auto& [key, node] : m_nodes) {
        NodeInfo& info = node->info();
        if (!info.hasRemoteSiteRecord() || info.remoteSiteId != siteId)
            continue;
        if (info.senderAddress.ip().isNull()) {
            lost.append(key);
        } else {
            info.clearRemoteSite();
            cleared.append(key);
        }
    }
    for (const NodeKey& key : cleared)
        emit nodeConfigChanged(key);
    for (const NodeKey& key : lost)
        loseNode(key, "%s %s lost from Cloud");
}

void NodeController::setRemoteSiteStatus(const NodeKey& key, int32_t status)
{
    NodeEntry* node = entry(key);
    if (!node || node->info().remoteSiteStatus == status)
        return;
    node->info().remoteSiteStatus = status;
    emit nodeConfigChanged(key);
}

void NodeController::setRemoteSitePermissions(const NodeKey& key, Cloud::DevicePermissions flags)
{
    NodeEntry* node = entry(key);
    if (!node || node->info().remoteSitePermissions == flags)
        return;
    node->info().remoteSitePermissions = flags;
    emit nodeConfigChanged(key);
}

void NodeController::handleCloudStatus(QByteArrayView frame, NodeEntry& node)
{
    const std::optional<uint8_t> state = NetFrame::cloudStatus(frame);
    if (!state)
        return;
    node.info().remoteSiteConnection = *state;
    if (*state == 0 || *state == 3) {
        emit requestCloudPoll();
    }
    if (const std::optional<NodeKey> key = keyOf(&node))
        emit nodeConfigChanged(*key);
}
