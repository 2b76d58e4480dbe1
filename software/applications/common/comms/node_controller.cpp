#include "comms/node_controller.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtNetwork/QUdpSocket>

#include "comms/remote_site_node_record.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller_log.h"
#include "comms/node_entry.h"
#include "device_types/device_model.h"
#include "os/clock.h"
#include "playback/output_live.h"
#include "project/application_folders.h"
#include "project/build_info.h"

namespace node_controller_detail {

const QString KEY_TYPE = QStringLiteral("type");
const QString KEY_PORT = QStringLiteral("port");
const QString KEY_SERIAL = QStringLiteral("serial");
const QString KEY_VERSION = QStringLiteral("version");
const QString KEY_SUBNET = QStringLiteral("subnet");
const QString YES = QStringLiteral("yes");

bool answersDiscoveryAsController(uint8_t model)
{
    return model == 7 || model == 10;
}

bool answersDiscoveryAsDevice(uint8_t model)
{
    return model >= 111 && model <= 115;
}

uint32_t decimal(const Discovery::ReplyMap& pairs, const QString& key, uint32_t absent)
{
    const auto found = pairs.find(key);
    return found == pairs.end() ? absent : found->second.toUInt();
}

// Present as "yes" (exactly), present otherwise, or absent.
DiscoveryReply::TriState yesNo(const Discovery::ReplyMap& pairs, const QString& key)
{
    const auto found = pairs.find(key);
    if (found == pairs.end())
        return DiscoveryReply::Unknown;
    return found->second == YES ? DiscoveryReply::Yes : DiscoveryReply::No;
}

uint32_t gatewayOf(const Discovery::ReplyMap& pairs)
{
    const auto found = pairs.find(QStringLiteral("gwv4"));
    if (found == pairs.end())
        return 0;
    if (found->second.contains(QLatin1Char('.')))
        return QHostAddress(found->second).toIPv4Address();
    return found->second.toUInt();
}

// The wall clock of a controller: the instant shifted by its offset, read in UTC, given
// as local time with the same fields.
QDateTime controllerClock(const StatusRecord& status)
{
    const QDateTime utc =
        QDateTime::fromSecsSinceEpoch(qint64(status.clock) + qint64(status.timeZoneOffset) * 60, Qt::UTC);
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

} // namespace node_controller_detail

NodeController::NodeController(QObject* parent)
    : QObject(parent), m_discovery(new DiscoveryController(this)), m_waitLoop(new QEventLoop(this)),
      m_waitTimer(new QTimer(this))
{
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &NodeController::onWaitTimeout);
}

NodeController::~NodeController()
{
    stop();
}

void NodeController::setSettings(const CommsSettings& settings)
{
    m_settings = settings;
    m_discovery->setSettings(settings.discovery);
    m_interfaceMonitor.setInterfaceNames(settings.discovery.interfaceNames);
}

int64_t NodeController::now() const
{
    return m_tickSource ? m_tickSource() : int64_t(tickCount());
}

void NodeController::start()
{
    m_interfaceMonitor.start([this](NetworkInterfaceMonitor::InterfaceState state, int index,
                                    const QHostAddress& address, int prefix) {
        return onInterfaceStateChanged(state, index, address, prefix);
    });
    m_discovery->start([this](const Discovery::ReplyMap& pairs, const QHostAddress& sender, uint16_t port, int index) {
        onDiscoveryReply(pairs, sender, port, index);
    });
    if (m_timerId == 0)
        m_timerId = startTimer(SWEEP_INTERVAL_MS, Qt::CoarseTimer);
    // The playback side's live output is not taken here: it reaches the controllers only
    // while the user has switched it on, and the live output manager registers the table
    // as its receiver for that time.
}

void NodeController::stop()
{
    OutputLive::releaseReceiver(this);
    if (!m_beaconNode.isNull()) {
        if (NodeEntry* beacon = entry(m_beaconNode))
            beacon->setBeacon(false);
        m_beaconNode = NodeKey();
    }
    m_logNode = NodeKey();
    m_discovery->stop();
    m_interfaceMonitor.stop();
    while (!m_savedLogins.empty())
        forgetLogin(m_savedLogins.begin()->first);
    for (auto& [index, socket] : m_udpSockets) {
        socket->disconnect(this);
        socket->deleteLater();
    }
    m_udpSockets.clear();
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void NodeController::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    m_interfaceMonitor.poll();
    m_discovery->sendDiscoveryRequest();
    sweepNodes();
}

NodeInfo NodeController::nodeInfo(const NodeKey& key) const
{
    const NodeEntry* found = entry(key);
    return found ? found->info() : NodeInfo();
}

QList<std::pair<QString, NodeInfo>> NodeController::nodes(uint8_t modelCode, uint8_t wheel) const
{
    QList<std::pair<QString, NodeInfo>> result;
    for (const auto& [key, node] : m_nodes) {
        const NodeInfo& info = node->info();
        if (key.isOwnModel() && info.model.index() == 0 && info.modelCode() == modelCode && info.wheel == wheel)
            result.append({key.identifier(), info});
    }
    return result;
}

QList<NodeKey> NodeController::nodeKeys() const
{
    QList<NodeKey> result;
    for (const auto& [key, node] : m_nodes)
        result.append(key);
    return result;
}

NodeEntry* NodeController::entry(const NodeKey& key) const
{
    const auto found = m_nodes.find(key);
    return found == m_nodes.end() ? nullptr : found->second;
}

std::optional<NodeKey> NodeController::keyOf(const NodeEntry* node) const
{
    const auto found = m_keys.find(node);
    if (found == m_keys.end())
        return std::nullopt;
    return found->second;
}

void NodeController::setSelectedNode(const NodeKey& key)
{
    if (key == m_selectedNode)
        return;
    m_selectedNode = key;
    emit nodeSelectionChanged(key);
}

bool NodeController::overridesApplied(const NodeKey& key) const
{
    return isNodeKnown(key) && m_overridesApplied.count(key) != 0;
}

void NodeController::markOverridesApplied(const NodeKey& key)
{
    if (!isNodeKnown(key))
        return;
    m_overridesApplied.insert(key);
    emit nodeConfigChanged(key);
}

bool NodeController::firmwareAccepted(uint8_t modelCode, const SoftwareVersion& version)
{
    if (node_controller_detail::answersDiscoveryAsController(modelCode))
        return version == BuildInfo::softwareVersion();
    if (node_controller_detail::answersDiscoveryAsDevice(modelCode))
        return ApplicationFolders::expectedFirmwareMatches(modelCode, version);
    return false;
}

void NodeController::onDiscoveryReply(const Discovery::ReplyMap& pairs, const QHostAddress& sender, uint16_t,
                                      int interfaceIndex)
{
    using namespace node_controller_detail;
    for (const QString& required : {KEY_TYPE, KEY_PORT, KEY_SERIAL, KEY_VERSION, KEY_SUBNET}) {
        if (pairs.count(required) == 0)
            return;
    }
    const uint8_t model = deviceTypeFromCode(pairs.at(KEY_TYPE));
    const NodeKey key = NodeKey::ownModel(model, pairs.at(KEY_SERIAL));

    DiscoveryReply reply;
    reply.model = key.type();
    reply.version = SoftwareVersion::fromString(pairs.at(KEY_VERSION));
    reply.sender = sender;
    reply.port = uint16_t(pairs.at(KEY_PORT).toUInt());
    reply.subnet = uint16_t(pairs.at(KEY_SUBNET).toUInt());
    reply.interfaceIndex = interfaceIndex;
    if (const auto ipv4 = pairs.find(QStringLiteral("ipv4")); ipv4 != pairs.end())
        reply.ipv4 = ipv4->second;
    reply.gateway = gatewayOf(pairs);
    reply.revision = decimal(pairs, QStringLiteral("revision"), 1);
    reply.dhcp = yesNo(pairs, QStringLiteral("dhcp"));

    if (answersDiscoveryAsController(model)) {
        reply.patchCapacity = int32_t(decimal(pairs, QStringLiteral("patchCapacity"), 0));
        if (const auto variant = pairs.find(QStringLiteral("variant")); variant != pairs.end())
            reply.variant = brandIndexFromName(variant->second);
        reply.httpPort = 80;
        reply.httpsPort = 443;
        if (const auto web = pairs.find(QStringLiteral("web")); web != pairs.end()) {
            const QStringList ports = web->second.split(QLatin1Char('/'));
            if (ports.size() == 2) {
                bool ok = false;
                const uint http = ports[0].toUInt(&ok);
                if (ok)
                    reply.httpPort = http;
                const uint https = ports[1].toUInt(&ok);
                if (ok)
                    reply.httpsPort = https;
            }
        }
        const auto uninitialised = pairs.find(QStringLiteral("uninitialised"));
        reply.initialised = !(uninitialised != pairs.end() && uninitialised->second == YES);
        reply.multicastKey = decimal(pairs, QStringLiteral("multicastKey"), 0);
        reply.wheel = 0;
        reply.testMode = 0;
        reply.watchdog = DiscoveryReply::Unknown;
    } else if (answersDiscoveryAsDevice(model)) {
        reply.wheel = decimal(pairs, QStringLiteral("wheel"), 0);
        reply.testMode = pairs.count(QStringLiteral("test_mode")) != 0 ? StatusRecord::TEST_MODE : 0;
        reply.watchdog = yesNo(pairs, QStringLiteral("watchdog"));
        reply.variant = 0;
        reply.patchCapacity = 0;
        reply.httpPort = 0;
        reply.httpsPort = 0;
        reply.initialised = true;
        reply.multicastKey = 0;
    } else {
        return;
    }
    updateFromDiscovery(key, reply);
}

bool NodeController::makeRoomForNode()
{
    if (int(m_nodes.size()) < m_settings.maxNodes) {
        m_tableFullReported = false;
        return true;
    }
    if (!m_tableFullReported) {
        m_tableFullReported = true;
        logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY,
                   "Controller table full (%d nodes): dropping the longest-unheard nodes without a session",
                   m_settings.maxNodes);
    }
    // Nodes on a session answer us, and direct ones were asked for by the user: neither
    // gives way to a newcomer.
    std::optional<NodeKey> oldest;
    int64_t oldestSeen = 0;
    for (const auto& [key, node] : m_nodes) {
        const NodeInfo& info = node->info();
        if (info.hasFlag(NodeInfo::SessionUp) || info.hasFlag(NodeInfo::Direct))
            continue;
        if (!oldest || info.lastSeen < oldestSeen) {
            oldest = key;
            oldestSeen = info.lastSeen;
        }
    }
    if (!oldest)
        return false;
    loseNode(*oldest, "%s %s dropped to make room in the full table");
    return int(m_nodes.size()) < m_settings.maxNodes;
}

NodeEntry* NodeController::insertNode(const NodeKey& key, bool isController)
{
    auto* node = new NodeEntry(this, isController);
    m_nodes.emplace(key, node);
    m_keys.emplace(node, key);
    return node;
}

void NodeController::updateFromDiscovery(const NodeKey& key, const DiscoveryReply& reply)
{
    using namespace node_controller_detail;
    const uint8_t model = reply.modelCode();
    NodeEntry* node = entry(key);
    if (!node) {
        if (!makeRoomForNode())
            return;
        QMutexLocker lock(&m_tableMutex);
        node = insertNode(key, answersDiscoveryAsController(model));
        initialiseNode(*node, reply);
        NodeLog::line(key, "%s %s found [%p]", static_cast<void*>(node));
        emit nodeFound(key);
        // A slot may have dropped the node again.
        if (entry(key) != node)
            return;
        const NodeInfo& info = node->info();
        if (answersDiscoveryAsController(model) && info.isReachable())
            node->connectToNode(reply.sender.toString(), reply.port);
        else if (model >= 111 && model <= 113 && info.isReachable())
            sendDatagram(*node, NetFrame::buildHeaderOnly(NetMessage::REMOTE_DEVICE_CONFIG_REQUEST));
        return;
    }

    NodeInfo& info = node->info();
    bool changed = false;
    if (info.hasFlag(NodeInfo::Direct))
        return;
    if (!info.senderAddress.ip().isNull() && reply.interfaceIndex != info.interfaceIndex &&
        !info.hasFlag(NodeInfo::WrongNetwork))
        return;
    if (reply.version != info.version) {
        info.version = reply.version;
        info.setFlag(NodeInfo::FirmwareMismatch, !firmwareAccepted(model, reply.version));
        changed = true;
    }
    if (reply.initialised == info.hasFlag(NodeInfo::Uninitialised)) {
        info.setFlag(NodeInfo::Uninitialised, !reply.initialised);
        changed = true;
    }
    if (reply.multicastKey != node->multicastKey()) {
        // The multicast key keys datagram logins as the session key keys session ones.
        NodeLog::line(key, "%s %s multicast key changed (reset?), mask 0");
        node->setMulticastKey(reply.multicastKey);
        if (reply.multicastKey != 0) {
            node->setGroups(0);
            emit nodeUnauthenticated(key);
        } else {
            emit nodeAuthenticated(key);
        }
        if (entry(key) != node)
            return;
    }
    bool reconnect = false;
    const QNetworkAddressEntry sender = [&] {
        QNetworkAddressEntry address;
        address.setIp(reply.sender);
        address.setPrefixLength(reply.subnet);
        return address;
    }();
    if (sender == info.senderAddress && reply.port == info.port) {
        if (!reply.ipv4.isEmpty()) {
            const QHostAddress reported(reply.ipv4);
            if (reported != info.reportedAddress.ip()) {
                info.reportedAddress.setIp(reported);
                changed = true;
            }
        }
    } else {
        node->resetConnection();
        info.senderAddress = sender;
        info.reportedAddress = sender;
        info.port = reply.port;
        if (!reply.ipv4.isEmpty())
            info.reportedAddress.setIp(QHostAddress(reply.ipv4));
        reconnect = true;
        changed = true;
    }
    if (reply.dhcp != DiscoveryReply::Unknown &&
        bool(reply.dhcp) != bool(info.status.configuration & ControllerSettings::FLAG_DHCP)) {
        info.status.configuration ^= ControllerSettings::FLAG_DHCP;
        changed = true;
    }
    if (reply.wheel != info.wheel) {
        info.wheel = uint16_t(reply.wheel);
        changed = true;
    }
    if (reply.interfaceIndex != info.interfaceIndex) {
        node->resetConnection();
        info.interfaceIndex = reply.interfaceIndex;
        reconnect = true;
        changed = true;
    }
    info.httpPort = uint16_t(reply.httpPort);
    info.httpsPort = uint16_t(reply.httpsPort);
    info.lastSeen = now();
    if (key.isOwnModel() && isControllerType(model) && info.isReachable() && !reconnect) {
        if (info.hasFlag(NodeInfo::SessionUp))
            node->write(NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST));
        else if (!info.hasFlag(NodeInfo::Connecting))
            node->connectToNode(info.senderAddress.ip().toString(), info.port);
    }
    if (reply.testMode != info.status.testMode) {
        info.status.testMode = reply.testMode;
        changed = true;
    }
    if (reply.watchdog != DiscoveryReply::Unknown &&
        bool(reply.watchdog) != bool(info.status.configuration & ControllerSettings::FLAG_WATCHDOG)) {
        info.status.configuration ^= ControllerSettings::FLAG_WATCHDOG;
        emit nodeConfigChanged(key);
    } else if (changed) {
        emit nodeConfigChanged(key);
    }
}

void NodeController::initialiseNode(NodeEntry& node, const DiscoveryReply& reply)
{
    using namespace node_controller_detail;
    NodeInfo& info = node.info();
    const uint8_t model = reply.modelCode();
    info.model = reply.model;
    info.status.patchCapacity = uint32_t(reply.patchCapacity);
    info.variant = reply.variant;
    info.revision = int32_t(reply.revision);
    info.version = reply.version;
    info.senderAddress.setIp(reply.sender);
    info.senderAddress.setPrefixLength(reply.subnet);
    info.status.gateway = reply.gateway;
    info.reportedAddress = info.senderAddress;
    if (!reply.ipv4.isEmpty())
        info.reportedAddress.setIp(QHostAddress(reply.ipv4));
    if (reply.dhcp == DiscoveryReply::Yes)
        info.status.configuration |= ControllerSettings::FLAG_DHCP;
    info.wheel = uint16_t(reply.wheel);
    info.port = reply.port;
    info.interfaceIndex = reply.interfaceIndex;
    info.httpPort = uint16_t(reply.httpPort);
    info.httpsPort = uint16_t(reply.httpsPort);
    info.lastSeen = now();
    if (!info.hasFlag(NodeInfo::Direct) && !onSubnet(reply.sender, reply.subnet, reply.interfaceIndex))
        info.setFlag(NodeInfo::WrongNetwork, true);
    if (answersDiscoveryAsController(model)) {
        info.setFlag(NodeInfo::FirmwareMismatch, reply.version != BuildInfo::softwareVersion());
        info.setFlag(NodeInfo::Uninitialised, !reply.initialised);
        // Whether it has a multicast key, never the key: it keys the datagram logins.
        logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY, "Node initialise [%p]: multicast key %s, groups %x",
                   static_cast<void*>(&node), reply.multicastKey != 0 ? "set" : "none", node.groups());
        node.setMulticastKey(reply.multicastKey);
    } else if (answersDiscoveryAsDevice(model)) {
        info.setFlag(NodeInfo::RemoteDevice, true);
        info.setFlag(NodeInfo::FirmwareMismatch, !ApplicationFolders::expectedFirmwareMatches(model, reply.version));
        info.status.testMode = reply.testMode;
        if (reply.watchdog == DiscoveryReply::Yes)
            info.status.configuration |= ControllerSettings::FLAG_WATCHDOG;
    }
}

bool NodeController::onSubnet(const QHostAddress& address, int prefixLength, int interfaceIndex) const
{
    for (const NetworkInterfaceMonitor::InterfaceEntry& interface : m_interfaceMonitor.interfaces()) {
        if (interface.index != interfaceIndex)
            continue;
        for (const NetworkInterfaceMonitor::AddressEntry& local : interface.addresses) {
            if (local.address.protocol() != QAbstractSocket::IPv4Protocol || local.prefixLength < 0)
                continue;
            if (address.isInSubnet(local.address, local.prefixLength) && local.address.isInSubnet(address, prefixLength))
                return true;
        }
    }
    return false;
}

void NodeController::sweepNodes()
{
    const int64_t time = now();
    // In key order; a loss erases from the table, so walk a copy of the keys.
    for (const NodeKey& key : nodeKeys()) {
        NodeEntry* node = entry(key);
        if (!node)
            continue;
        NodeInfo& info = node->info();
        const bool remoteSiteStale = time - info.remoteSiteSeen > REMOTE_SITE_PRESENCE_MS;
        if (info.senderAddress.ip().isNull() || time - info.lastSeen <= LOCAL_PRESENCE_MS ||
            (info.flags & (NodeInfo::Uploading | NodeInfo::Downloading)) != 0) {
            if (info.hasRemoteSiteRecord() && remoteSiteStale) {
                info.clearRemoteSite();
                emit nodeConfigChanged(key);
            }
            continue;
        }
        if (!info.hasRemoteSiteRecord() || remoteSiteStale) {
            loseNode(key, "%s %s lost");
            continue;
        }
        info.flags &= NodeInfo::FirmwareMismatch;
        info.senderAddress = QNetworkAddressEntry();
        info.reportedAddress = QNetworkAddressEntry();
        info.addressText.clear();
        info.lastStatus = 0;
        info.wheel = 0;
        info.port = 0;
        info.httpPort = 0;
        info.httpsPort = 0;
        info.interfaceIndex = -1;
        emit nodeConfigChanged(key);
    }
    retryDirectAddresses();
}

void NodeController::loseNode(const NodeKey& key, const char* logFormat)
{
    if (!isNodeKnown(key))
        return;
    NodeLog::line(key, logFormat);
    removeNode(key);
    if (m_beaconNode == key)
        m_beaconNode = NodeKey();
    if (m_logNode == key)
        m_logNode = NodeKey();
    if (m_selectedNode == key) {
        m_selectedNode = NodeKey();
        emit nodeSelectionChanged(m_selectedNode);
    }
    emit nodeLost(key);
}

void NodeController::removeNode(const NodeKey& key)
{
    NodeEntry* node = entry(key);
    if (!node)
        return;
    node->resetConnection();
    node->deleteLater();
    // The saved login stays: a controller that comes back, however long it was away, is
    // logged in again with it as after any new session (until logout or stop).
    m_overridesApplied.erase(key);
    QMutexLocker lock(&m_tableMutex);
    m_keys.erase(node);
    m_nodes.erase(key);
}

void NodeController::handleStatus(QByteArrayView frame, NodeEntry& node)
{
    const std::optional<StatusRecord> status = NetFrame::readStatus(frame);
    if (!status)
        return;
    NodeInfo& info = node.info();
    info.lastStatus = now();
    const bool differs = !(*status == info.status);
    info.status = *status;
    const std::optional<NodeKey> key = keyOf(&node);
    if (!key)
        return;
    if (differs)
        emit nodeConfigChanged(*key);
    emit nodeClockChanged(*key, node_controller_detail::controllerClock(*status));
}
