// The requests of the controller table that change a node's settings, and the frames
// that answer them.
#include "comms/node_controller.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include "comms/login_digest.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller_log.h"
#include "comms/node_entry.h"
#include "output/controller.h"
#include "output/remote_device.h"

namespace node_controller_requests_detail {

// Before this firmware, remote devices knew the station models by their older codes.
constexpr SoftwareVersion STATION_CODES_VERSION{2, 14, 0};
// A status configuration bit with which a node says it keeps no login for new accounts.
constexpr uint32_t CONFIG_NO_LOGIN_FOR_NEW_USERS = 0x10000;

NodeKey serialKeyFor(const NodeKey& key, const SoftwareVersion& version)
{
    if (key.kind() != NodeKey::OWN_MODEL_KIND || version >= STATION_CODES_VERSION)
        return key;
    switch (std::get<NodeKey::OWN_MODEL_KIND>(key.type())) {
    case RemoteDevice::Sdw:
        return NodeKey::ownModel(Controller::LegacyStation, key.identifier());
    case RemoteDevice::Sdw5:
        return NodeKey::ownModel(Controller::LegacyStation5, key.identifier());
    case RemoteDevice::Sdw8:
        return NodeKey::ownModel(Controller::LegacyStation8, key.identifier());
    default:
        return key;
    }
}

} // namespace node_controller_requests_detail

bool NodeController::waitForReply(uint32_t requestId, int timeoutMs)
{
    return waitFor(WaitKind::Request, requestId, nullptr, timeoutMs);
}

void NodeController::handleCommandResult(QByteArrayView frame, const NodeEntry& node)
{
    if (m_waitKind != WaitKind::Request || !m_waitTimer->isActive())
        return;
    // A result for another request, or from another node, does not end the wait.
    if (NetFrame::commandResultKind(frame) != m_awaitedId || (m_awaitedEntry && m_awaitedEntry != &node))
        return;
    m_lastResult = int(NetFrame::commandResultCode(frame));
    m_waitTimer->stop();
    m_waitLoop->quit();
}

int NodeController::sendRequest(const NodeKey& key, const QByteArray& frame)
{
    NodeEntry* node = entry(key);
    if (!node || node->info().hasFlag(NodeInfo::RemoteDevice) || !node->hasSession() || m_waitTimer->isActive())
        return RequestFailed;
    if (!node->write(frame))
        return RequestFailed;
    if (!waitFor(WaitKind::Request, NetFrame::kindWord(frame), node, REQUEST_TIMEOUT_MS))
        return RequestFailed;
    return m_lastResult;
}

int NodeController::configureNetwork(const NodeKey& key, const ControllerSettings& settings)
{
    using namespace node_controller_requests_detail;
    NodeEntry* node = entry(key);
    if (!node || m_waitTimer->isActive())
        return RequestFailed;
    const NodeInfo& info = node->info();
    const bool isController = !info.hasFlag(NodeInfo::RemoteDevice);
    if (isController && node->hasSession())
        return sendRequest(key, NetFrame::buildConfiguration(settings));
    if (isController && info.isReachable())
        return RequestFailed;
    if (settings.flags & ControllerSettings::FLAG_NETWORK_UNTOUCHED)
        return ConfigureUntouched;

    std::optional<NetFrame::Credentials> credentials;
    if (isController && node->multicastKey() != 0) {
        const auto login = m_savedLogins.find(key);
        if (login == m_savedLogins.end() || holdIfMoved(key, login->second, info))
            return ConfigureNeedsLogin;
        credentials = NetFrame::Credentials{
            login->second.user,
            sessionDigestFromPasswordDigest(login->second.passwordDigest, node->multicastKey(), m_settings.salts)};
    }
    const QByteArray frame = NetFrame::buildConfigureBySerial(serialKeyFor(key, info.version), settings, credentials);
    const QHostAddress destination = isController ? m_settings.sessionGroup : m_settings.deviceBroadcast;
    if (!sendToGroup(*node, destination, frame))
        return RequestFailed;
    if (!waitFor(WaitKind::Request, uint32_t(NetMessage::CONFIGURATION), node, REQUEST_TIMEOUT_MS))
        return RequestFailed;
    return m_lastResult;
}

bool NodeController::setClock(const NodeKey& key, const QDateTime& time)
{
    const NodeEntry* node = entry(key);
    if (!node || !node->hasSession())
        return false;
    return sendRequest(key, NetFrame::buildSetClock(time)) == RequestOk;
}

int NodeController::addUser(const NodeKey& key, const QString& user, int32_t groups, const QString& password)
{
    NodeEntry* node = entry(key);
    if (!node)
        return AddUserUnknownNode;
    const QByteArray digest = passwordDigest(password);
    const int result = sendRequest(key, NetFrame::buildUserAdd(user, uint32_t(groups), digest));
    // The node may have gone while the request waited.
    node = entry(key);
    if (result == RequestOk && node && !(node->info().status.configuration & node_controller_requests_detail::CONFIG_NO_LOGIN_FOR_NEW_USERS))
        saveLogin(key, *node, user, digest);
    return result;
}

int NodeController::removeUser(const NodeKey& key, const QString& user)
{
    return sendRequest(key, NetFrame::buildUserRemove(user));
}

int NodeController::modifyUser(const NodeKey& key, const QString& user, const std::optional<QString>& newName,
                               const std::optional<int32_t>& groups, const std::optional<QByteArray>& passwordDigest)
{
    const std::optional<uint32_t> groupWord = groups ? std::optional<uint32_t>(uint32_t(*groups)) : std::nullopt;
    return sendRequest(key, NetFrame::buildUserModify(user, newName, groupWord, passwordDigest));
}

int NodeController::setGuestGroups(const NodeKey& key, int32_t groups)
{
    return sendRequest(key, NetFrame::buildUserSetGuest(uint32_t(groups)));
}

bool NodeController::hasUser(const NodeKey& key, const QString& name) const
{
    const NodeEntry* node = entry(key);
    return node && node->info().status.users.count(name) != 0;
}

int NodeController::sendDeviceKey(const NodeKey& key, const QByteArray& deviceKey)
{
    NodeEntry* node = entry(key);
    if (!node || m_waitTimer->isActive())
        return RequestFailed;
    // The key is a credential of the controller's remote-site account: it is written to
    // the session and nowhere else.
    if (!node->write(NetFrame::buildCloudDeviceKey(QString::fromLocal8Bit(deviceKey))))
        return RequestFailed;
    if (!waitFor(WaitKind::Request, uint32_t(NetMessage::CLOUD_DEVICE_KEY), node, REQUEST_TIMEOUT_MS))
        return RequestFailed;
    return m_lastResult;
}

bool NodeController::formatStorage(const NodeKey& key)
{
    NodeEntry* node = entry(key);
    if (!node || !node->hasSession())
        return false;
    node->write(NetFrame::buildHeaderOnly(NetMessage::FORMAT_STORAGE));
    return true;
}

void NodeController::setLogNode(const NodeKey& key, bool on)
{
    if (!on || (!m_logNode.isNull() && m_logNode != key)) {
        if (NodeEntry* current = entry(m_logNode))
            current->write(NetFrame::buildLog(LogAction::STOP));
    }
    if (on) {
        NodeEntry* node = entry(key);
        if (node && node->hasSession()) {
            node->write(NetFrame::buildLog(LogAction::START));
            m_logNode = key;
        }
    } else {
        m_logNode = NodeKey();
    }
}

void NodeController::clearLog(const NodeKey& key)
{
    if (NodeEntry* node = entry(key))
        node->write(NetFrame::buildLog(LogAction::CLEAR));
}

void NodeController::handleLog(QByteArrayView frame, const NodeEntry& node)
{
    const std::optional<QByteArray> text = NetFrame::logText(frame);
    const std::optional<NodeKey> key = keyOf(&node);
    if (text && key)
        emit nodeLogMessage(*key, *text);
}

void NodeController::setBeacon(bool on)
{
    if (m_selectedNode.isNull())
        return;
    const NodeKey target = on ? m_selectedNode : NodeKey();
    if (target == m_beaconNode)
        return;
    if (NodeEntry* old = entry(m_beaconNode))
        old->setBeacon(false);
    m_beaconNode = target;
    if (NodeEntry* node = entry(m_beaconNode))
        node->setBeacon(true);
}

int NodeController::setDeviceSettings(const NodeKey& key, const StationDisplaySettings& settings)
{
    NodeEntry* node = entry(key);
    if (!node || !node->info().hasFlag(NodeInfo::RemoteDevice) || m_waitTimer->isActive())
        return RequestFailed;
    sendDatagram(*node, NetFrame::buildRemoteDeviceConfig(key, settings));
    if (!waitFor(WaitKind::Request, uint32_t(NetMessage::REMOTE_DEVICE_CONFIG), node, REQUEST_TIMEOUT_MS))
        return RequestFailed;
    const int result = m_lastResult;
    node = entry(key);
    if (result == RequestOk && node) {
        node->info().deviceSettings = settings;
        emit nodeConfigChanged(key);
    }
    return result;
}

void NodeController::handleRemoteDeviceConfig(QByteArrayView frame, NodeEntry& node)
{
    const std::optional<StationDisplaySettings> settings = NetFrame::readRemoteDeviceConfig(frame);
    const std::optional<NodeKey> key = keyOf(&node);
    if (!settings || !key || *settings == node.info().deviceSettings)
        return;
    node.info().deviceSettings = *settings;
    emit nodeConfigChanged(*key);
}
