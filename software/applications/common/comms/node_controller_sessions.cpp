// The session side of the controller table: the per-interface datagram sockets, the
// routing of received frames, and logins.
#include "comms/node_controller.h"
#include "comms/forced_timeout.h"

#include <cstring>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include "comms/discovery_controller.h"
#include "comms/login_digest.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller_log.h"
#include "comms/node_entry.h"
#include "device_types/device_model.h"
#include "os/debug_print.h"
#include "os/net/multicast_join.h"

namespace node_controller_sessions_detail {

constexpr int MULTICAST_TTL = 16;
constexpr uint32_t AUTHENTICATED = NetFrame::AUTH_GROUP_AUTHENTICATED;
// Group bits that tell a refusal with more to say from a plain one.
constexpr uint32_t REFUSAL_DETAIL_BITS = 0xFFC00007;
constexpr uint32_t LOGIN_REQUEST_ID = uint32_t(NetMessage::AUTHENTICATION);

// Overwrites the bytes of a digest that is about to be dropped. The array must not share
// its data, or only a copy would be wiped.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

// Building from pointer and length forces a deep copy. A plain copy would share its data with the
// caller's array, and wiping one of the two would then detach it and leave the real bytes in
// memory.
QByteArray unsharedCopy(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

} // namespace node_controller_sessions_detail

// Gives null for an interface that has no bound socket, so callers test the result before sending.
QUdpSocket* NodeController::sessionSocket(int interfaceIndex) const
{
    const auto found = m_udpSockets.find(interfaceIndex);
    return found == m_udpSockets.end() ? nullptr : found->second;
}

// Handles an interface that appears, changes address or goes away by one path: what was there is
// torn down first, then a new socket is built unless the interface was removed. A false result
// means the bind failed, and the interface is then left without a socket and without discovery.
bool NodeController::onInterfaceStateChanged(NetworkInterfaceMonitor::InterfaceState state, int interfaceIndex,
                                             const QHostAddress& address, int)
{
    using namespace node_controller_sessions_detail;
    if (QUdpSocket* old = sessionSocket(interfaceIndex)) {
        // The old socket may still be the one onUdpReadyRead is reading further up the stack. It
        // is therefore cut off from this object at once but destroyed only later, from the event
        // loop.
        old->disconnect(this);
        old->deleteLater();
        m_udpSockets.erase(interfaceIndex);
        m_discovery->removeInterface(interfaceIndex);
    }
    if (state == NetworkInterfaceMonitor::InterfaceRemoved)
        return true;

    auto* socket = new QUdpSocket(this);
    connect(socket, &QUdpSocket::readyRead, this, &NodeController::onUdpReadyRead);
    if (!bindSessionPort(*socket, address, m_settings.firstSessionPort, m_settings.sessionPortCount)) {
        debugPrint("failed to bind pUdpSocket to %s", address.toString().toUtf8().constData());
        // This socket was never entered in m_udpSockets, so it can be deleted directly. The old
        // entry is already gone, and sessionSocket answers null for the interface from here on.
        delete socket;
        return false;
    }
    // The session socket opens on an interface without multicast too: sessions and unicast
    // datagrams need none. Only the group of logins without a session does, and discovery
    // by group says in the log why it cannot run there.
    const NetworkInterfaceMonitor::InterfaceEntry entry = m_interfaceMonitor.interfaceEntry(interfaceIndex);
    // An entry with another index does not describe this interface. Multicast is then assumed to
    // work, so that a missing description does not keep the socket out of the group.
    const bool canMulticast = entry.index != interfaceIndex || entry.canMulticast;
    if (m_settings.sessionGroup.isMulticast() && canMulticast) {
        const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(interfaceIndex);
        if (interface.isValid())
            joinMulticastGroupOnInterface(*socket, m_settings.sessionGroup, interface);
    }
    // Keeps group datagrams sent by this host from being looped back to it. The TTL below lets
    // them pass routers, where the usual default of 1 would confine them to the local network.
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, MULTICAST_TTL);
    m_udpSockets[interfaceIndex] = socket;
    m_discovery->addInterface(interfaceIndex, address, canMulticast, entry.name);
    return true;
}

// Drains the socket that raised the signal and hands each valid frame to the nodes known at the
// sender's address. It depends on sender(), so it does nothing useful when called directly instead
// of through the signal.
void NodeController::onUdpReadyRead()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    if (!socket)
        return;
    // Handling a frame can run slots that replace the interface's socket. The guard is tested
    // before each read, so the raw pointer is not used once the socket is gone.
    const QPointer<QUdpSocket> guard(socket);
    while (guard && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(NetFrame::MAX_DATAGRAM_TOTAL);
        if (!NetFrame::isDatagramFrame(datagram.data()))
            continue;
        // Reduces the sender to plain IPv4, so that an address delivered in IPv4-mapped IPv6 form
        // still compares equal to the stored one.
        const QHostAddress from(datagram.senderAddress().toIPv4Address());
        const uint16_t fromPort = uint16_t(datagram.senderPort());
        // The receivers are collected before any of them is called, because handling a frame may
        // add or remove nodes and would upset an iteration over m_nodes. The weak pointers skip a
        // node that an earlier receiver's handling deleted. Two entries with the same address and
        // port both get the frame.
        QList<QPointer<NodeEntry>> receivers;
        for (const auto& [key, node] : m_nodes) {
            if (node->info().senderAddress.ip() == from && node->info().port == fromPort)
                receivers.append(node);
        }
        for (const QPointer<NodeEntry>& node : receivers) {
            if (node)
                handleMessage(datagram.data(), *node);
        }
    }
}

// Sends to the node's own address through the socket of the interface it was seen on. Without such
// a socket the frame is dropped, and the caller is not told.
void NodeController::sendDatagram(const NodeEntry& node, const QByteArray& frame)
{
    if (QUdpSocket* socket = sessionSocket(node.info().interfaceIndex))
        socket->writeDatagram(frame, node.info().senderAddress.ip(), node.info().port);
}

// Takes only the destination from the caller; the port and the interface are still those of the
// node. True means that the local socket accepted the whole frame, not that a node received it.
bool NodeController::sendToGroup(const NodeEntry& node, const QHostAddress& destination, const QByteArray& frame)
{
    QUdpSocket* socket = sessionSocket(node.info().interfaceIndex);
    return socket && socket->writeDatagram(frame, destination, node.info().port) == frame.size();
}

// Common entry for frames from the datagram sockets and from a node's TCP session. A handler may
// end up deleting the node, so nothing here touches it after the switch. Unlisted kinds are
// ignored.
void NodeController::handleMessage(QByteArrayView frame, NodeEntry& node)
{
    switch (NetMessage(NetFrame::kindWord(frame))) {
    case NetMessage::COMMAND_RESULT:
        handleCommandResult(frame, node);
        break;
    // The start frame and the data frames take the same road, so writeDownloadData has to tell
    // them apart itself.
    case NetMessage::TRANSFER_START:
    case NetMessage::TRANSFER_DATA:
        node.writeDownloadData(frame);
        break;
    case NetMessage::TRANSFER_ACK:
        node.onTransferAck(frame);
        break;
    case NetMessage::RESOURCE_LIST:
        node.onResourceList(frame);
        break;
    case NetMessage::AUTHENTICATION:
        handleAuthentication(frame, node);
        break;
    case NetMessage::IDENTITY:
        handleIdentity(frame, node);
        break;
    case NetMessage::STATUS:
        handleStatus(frame, node);
        break;
    case NetMessage::LOG:
        handleLog(frame, node);
        break;
    case NetMessage::CLOUD_STATUS:
        handleCloudStatus(frame, node);
        break;
    case NetMessage::REMOTE_DEVICE_CONFIG:
        handleRemoteDeviceConfig(frame, node);
        break;
    case NetMessage::DALI_REPLY:
        handleDaliReply(frame);
        break;
    case NetMessage::RDM:
        handleRdm(frame, node);
        break;
    default:
        break;
    }
}

// Runs once NodeEntry has set SessionUp, so writes already go through here. Listeners hear of the
// connection first, then a saved login is tried, and only then does work that waited for the
// session start. Signals and the login can drop the node, hence the repeated guard checks.
void NodeController::onSessionEstablished(NodeEntry& node)
{
    const QPointer<NodeEntry> guard(&node);
    // A node without a key in the table is not announced and gets no login restored; a later
    // identity reply can tell who it is.
    if (const std::optional<NodeKey> key = keyOf(&node)) {
        emit nodeConnected(*key);
        if (!guard)
            return;
        restoreLogin(*key, node);
    }
    if (!guard)
        return;
    if (node.info().hasFlag(NodeInfo::Direct))
        node.write(NetFrame::buildHeaderOnly(NetMessage::IDENTITY_REQUEST));
    if (node.info().hasFlag(NodeInfo::BeaconPending)) {
        // Cleared before the call: with the session up, setBeacon writes the frame at once instead
        // of queueing it again.
        node.info().setFlag(NodeInfo::BeaconPending, false);
        node.setBeacon(true);
    }
    // An upload can be started before there is a session, as reloadFirmware does. Its first window
    // goes out here.
    if (node.info().hasFlag(NodeInfo::Uploading)) {
        node.sendNextWindow();
        if (!guard)
            return;
    }
    if (node.isController())
        node.write(NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST));
}

void NodeController::onSessionDropped(NodeEntry& node)
{
    if (const std::optional<NodeKey> key = keyOf(&node))
        emit nodeDisconnected(*key);
}

// Takes two kinds of answer: a session announcement, which replaces key and groups, and a login
// result, which replaces the groups only. The first announcement on a controller's TCP connection
// does not come here, since NodeEntry::onReadyRead uses it to bring the session up.
void NodeController::handleAuthentication(QByteArrayView frame, NodeEntry& node)
{
    using namespace node_controller_sessions_detail;
    const std::optional<AuthSubKind> subKind = NetFrame::authSubKind(frame);
    if (subKind == AuthSubKind::AUTH_SESSION) {
        const uint32_t oldKey = node.sessionKey();
        const uint32_t oldGroups = node.groups();
        node.setSessionKey(NetFrame::authSessionKey(frame));
        node.setGroups(NetFrame::authSessionGroups(frame));
        // Never the key itself: it keys the session's login digests.
        const char* keyChange = oldKey == node.sessionKey() ? "unchanged" : "changed";
        const std::optional<NodeKey> key = keyOf(&node);
        // A node that is not in the table under a key has no saved login to look up, so the new
        // key and groups are all there is to take over.
        if (!key) {
            logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY,
                       "Direct Node [%p] sent NetMessage::AUTHENTICATION, session key %s, groups: %x -> %x",
                       static_cast<void*>(&node), keyChange, oldGroups, node.groups());
            return;
        }
        NodeLog::line(*key, "%s %s sent NetMessage::AUTHENTICATION, session key %s, groups: %x -> %x", keyChange,
                      oldGroups, node.groups());
        const QPointer<NodeEntry> guard(&node);
        // A proof made with the old key does not fit the new one, so the saved login is sent
        // again, keyed afresh. This can drop the node, so the guard is checked before an upload
        // goes on.
        restoreLogin(*key, node);
        if (guard && node.info().hasFlag(NodeInfo::Uploading))
            node.sendNextWindow();
        return;
    }
    if (subKind != AuthSubKind::AUTH_LOGIN_RESULT)
        return;
    // Groups are taken from a result only while a login is outstanding, whether from login or from
    // sendSavedLogin. Otherwise a stray or late result could change what the node counts as
    // allowed.
    if (node.pendingLogin() == NodeEntry::PendingLogin::None) {
        logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY,
                   "Node [%p] sent NetMessage::AUTH_LOGIN_RESULT without a login asked for; dropped",
                   static_cast<void*>(&node));
        return;
    }
    // Cleared before anything is reported, so one request accepts one result and a repeated frame
    // is dropped by the check above.
    node.setPendingLogin(NodeEntry::PendingLogin::None);
    const uint32_t oldGroups = node.groups();
    node.setGroups(NetFrame::authLoginResultGroups(frame));
    logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY, "Node [%p] sent NetMessage::AUTH_LOGIN_RESULT, groups: %x -> %x",
               static_cast<void*>(&node), oldGroups, node.groups());
    if (m_waitKind == WaitKind::Login && m_waitTimer->isActive()) {
        // Only the node asked ends the wait; another node's answer is its own news.
        if (m_awaitedEntry == &node) {
            // m_awaitedId is left alone, which is how waitFor knows that an answer came and not a
            // timeout. Saving the login and the signal are left to waitForLogin, so the success is
            // not announced twice.
            m_waitTimer->stop();
            m_waitLoop->quit();
            return;
        }
    }
    const std::optional<NodeKey> key = keyOf(&node);
    // Reached when no login call is waiting for this node, as after sendSavedLogin. A refusal is
    // only logged.
    if ((node.groups() & AUTHENTICATED) && key) {
        NodeLog::line(*key, "%s %s now authenticated (AUTH_LOGIN_RESULT)");
        emit nodeAuthenticated(*key);
    }
}

// Blocks the caller in a nested event loop until an answer or the timeout quits it. Sending before
// calling this loses no answer, because frames are read only once the loop runs. Slots run
// meanwhile, so callers must check afterwards that their node still exists.
bool NodeController::waitFor(WaitKind kind, uint32_t requestId, const NodeEntry* from, int timeoutMs)
{
    // The running timer marks the one wait allowed at a time; a second would overwrite the awaited
    // id and entry of the first.
    if (m_waitTimer->isActive())
        return false;
    m_waitKind = kind;
    m_awaitedId = requestId;
    m_awaitedEntry = from;
    m_lastResult = RequestFailed;
    m_waitTimer->start(timeoutMs);
    m_waitLoop->exec();
    // The timeout sets the id to 0 and an answer leaves it. With request id 5, finding 5 here
    // means answered and finding 0 means timed out, so a request id must not be 0.
    const bool answered = m_awaitedId == requestId;
    m_awaitedId = 0;
    m_waitKind = WaitKind::None;
    m_awaitedEntry = nullptr;
    return answered;
}

void NodeController::onWaitTimeout()
{
    m_awaitedId = 0;
    m_waitLoop->quit();
}

int NodeController::forceWaitTimeout()
{
    return forceTimeout(m_waitTimer, [this] { onWaitTimeout(); });
}

// Logs in and waits for the verdict. The checks run from unknown node to busy, already logged in
// and no way to reach it, and nothing is changed or sent until they have passed. The event loop
// runs inside, so slots may be called before it returns.
int NodeController::login(const NodeKey& key, const QString& user, const QString& password)
{
    using namespace node_controller_sessions_detail;
    NodeEntry* node = entry(key);
    if (!node)
        return LoginUnknownNode;
    if (m_waitTimer->isActive())
        return LoginBusy;
    // Over the session when there is one, else by datagram to the group, naming the
    // controller so that only it answers.
    const bool overSession = node->hasSession();
    if (overSession && (node->groups() & AUTHENTICATED))
        return LoginAlreadyLoggedIn;
    // A multicast key of 0 means that there is none to make a proof with. The group road also
    // needs the socket of the node's interface.
    if (!overSession && (node->multicastKey() == 0 || !sessionSocket(node->info().interfaceIndex)))
        return LoginNoSession;
    QByteArray digest = passwordDigest(password);
    // The password digest is the same for each session, while the proof also depends on the
    // session or multicast key. That is why the digest is what gets saved: a new proof can be made
    // from it when the key changes.
    QByteArray proof = sessionDigestFromPasswordDigest(digest, overSession ? node->sessionKey() : node->multicastKey(),
                                                       m_settings.salts);
    if (overSession) {
        NodeLog::line(key, "%s %s doing login, groups: %x -> 0", node->groups());
        // Rights from before the attempt must not outlive it: if no answer comes, the node counts
        // as not authenticated.
        node->setGroups(0);
    }
    // Older firmware gets a login frame without a user name. The name is still saved with the
    // login if it succeeds.
    const std::optional<QString> name = node->usesLegacyLogin() ? std::nullopt : std::optional<QString>(user);
    QByteArray frame = NetFrame::buildAuthLogin(name, proof, overSession ? std::nullopt : std::optional<NodeKey>(key));
    wipe(proof);
    // Set before the frame leaves, because handleAuthentication drops a result that nobody asked
    // for, and taken back below when sending fails. The kind matters too: resetConnection cancels
    // a login over the session but not one by datagram.
    node->setPendingLogin(overSession ? NodeEntry::PendingLogin::OverSession : NodeEntry::PendingLogin::ByDatagram);
    const bool sent = overSession ? node->write(frame) : sendToGroup(*node, m_settings.sessionGroup, frame);
    wipe(frame);
    if (!sent)
        node->setPendingLogin(NodeEntry::PendingLogin::None);
    // The node may be deleted during the wait and is not touched after this. The digest is wiped
    // last, since waitForLogin still passes it to saveLogin, which takes its own copy.
    const int result =
        sent ? waitForLogin(key, *node, overSession ? "connected" : "multicast", user, digest) : LoginNotSent;
    wipe(digest);
    return result;
}

int NodeController::waitForLogin(const NodeKey& key, NodeEntry& node, const char* road, const QString& user,
                                 const QByteArray& digest)
{
    using namespace node_controller_sessions_detail;
    const QPointer<NodeEntry> guard(&node);
    // The guard is tested after the wait, since the node can be deleted while the loop runs. That
    // case is reported like a missing answer.
    if (!waitFor(WaitKind::Login, LOGIN_REQUEST_ID, &node, LOGIN_TIMEOUT_MS) || !guard) {
        // A result that comes after the wait gave up answers nothing any more.
        if (guard)
            node.setPendingLogin(NodeEntry::PendingLogin::None);
        return LoginNoAnswer;
    }
    const uint32_t groups = node.groups();
    const bool ok = (groups & AUTHENTICATED) != 0;
    NodeLog::line(key, "%s %s %s login %s, groups: %x", road, ok ? "ok" : "failed", groups);
    if (ok) {
        // Saved before the signal, so that a slot asking loggedInUser or isLoggedInAs already
        // finds the new user. The node is not used after the signal, which may remove it.
        saveLogin(key, node, user, digest);
        m_lastLoginUsers[key] = user;
        emit nodeAuthenticated(key);
        return LoginOk;
    }
    // The mask covers bits 0 to 2 and 22 to 31. For groups without the authenticated bit, 0x4
    // gives LoginRefusedOtherBits, while 0x8 and 0 give LoginRefused.
    return (groups & REFUSAL_DETAIL_BITS) ? LoginRefusedOtherBits : LoginRefused;
}

void NodeController::saveLogin(const NodeKey& key, const NodeEntry& node, const QString& user, const QByteArray& digest)
{
    using namespace node_controller_sessions_detail;
    // emplace does not replace an existing entry, so without this the old user and digest would
    // stay. It also wipes the old digest.
    forgetLogin(key);
    SavedLogin login;
    login.user = user;
    login.passwordDigest = unsharedCopy(digest);
    pinAddress(login, node.info());
    m_savedLogins.emplace(key, std::move(login));
}

void NodeController::forgetLogin(const NodeKey& key)
{
    const auto found = m_savedLogins.find(key);
    if (found == m_savedLogins.end())
        return;
    // Wiped first, because erasing only releases the memory and leaves the digest's bytes in it.
    node_controller_sessions_detail::wipe(found->second.passwordDigest);
    m_savedLogins.erase(found);
}

// Ties a login to where the node answers now and lifts any hold. The host must be worked out
// exactly as in loginAddressMatches, or an unmoved node would look moved.
void NodeController::pinAddress(SavedLogin& login, const NodeInfo& info)
{
    login.pinnedHost = info.hasFlag(NodeInfo::Direct) ? info.addressText : info.senderAddress.ip().toString();
    login.pinnedPort = info.port;
    login.held = false;
}

// Host and port must both match: the same host on another port counts as moved.
bool NodeController::loginAddressMatches(const SavedLogin& login, const NodeInfo& info) const
{
    const QString host = info.hasFlag(NodeInfo::Direct) ? info.addressText : info.senderAddress.ip().toString();
    return host == login.pinnedHost && info.port == login.pinnedPort;
}

bool NodeController::isSavedLoginHeld(const NodeKey& key) const
{
    const auto found = m_savedLogins.find(key);
    return found != m_savedLogins.end() && found->second.held;
}

// Keeps a saved login from going to a node that now answers elsewhere. It returns true each time
// the address differs, but logs and signals only when the hold begins, so reconnects do not repeat
// the news.
bool NodeController::holdIfMoved(const NodeKey& key, SavedLogin& login, const NodeInfo& info)
{
    if (loginAddressMatches(login, info))
        return false;
    if (!login.held) {
        login.held = true;
        NodeLog::line(key, "%s %s answers from another address than at login; saved login held");
        emit savedLoginHeld(key);
    }
    return true;
}

// Accepts the address at which a held login's node now answers. With a session up the login is
// tried at once; without one, onSessionEstablished tries it when the next session opens. False
// means that nothing was held or the node is unknown.
bool NodeController::confirmNodeAddress(const NodeKey& key)
{
    const auto found = m_savedLogins.find(key);
    NodeEntry* node = entry(key);
    if (found == m_savedLogins.end() || !found->second.held || !node)
        return false;
    pinAddress(found->second, node->info());
    if (node->info().hasFlag(NodeInfo::SessionUp))
        restoreLogin(key, *node);
    return true;
}

QByteArray NodeController::passwordDigest(const QString& password) const
{
    return ::passwordDigest(password, m_settings.salts);
}

// Sends without waiting, unlike login; the result arrives later in handleAuthentication, which
// emits nodeAuthenticated. The proof is made anew from the current session key, and the login is
// marked pending only if the frame was written.
void NodeController::sendSavedLogin(NodeEntry& node, const SavedLogin& login)
{
    using namespace node_controller_sessions_detail;
    QByteArray proof = sessionDigestFromPasswordDigest(login.passwordDigest, node.sessionKey(), m_settings.salts);
    QByteArray frame = NetFrame::buildAuthLogin(node.usesLegacyLogin() ? std::nullopt : std::optional<QString>(login.user),
                                                proof, std::nullopt);
    if (node.write(frame))
        node.setPendingLogin(NodeEntry::PendingLogin::OverSession);
    wipe(proof);
    wipe(frame);
}

void NodeController::restoreLogin(const NodeKey& key, NodeEntry& node)
{
    const auto found = m_savedLogins.find(key);
    if (found != m_savedLogins.end()) {
        // The node already grants groups in this session, so the saved login is not needed and is
        // forgotten, not sent. This invalidates the iterator, hence the return.
        if (node.groups() != 0) {
            NodeLog::line(key, "%s %s clear previous password, now authenticated");
            forgetLogin(key);
            emit nodeAuthenticated(key);
            return;
        }
        if (holdIfMoved(key, found->second, node.info()))
            return;
        NodeLog::line(key, "%s %s attempting auth with old password");
        if (node.info().hasFlag(NodeInfo::SessionUp))
            sendSavedLogin(node, found->second);
        return;
    }
    // With nothing saved, a node that grants groups by itself is still reported as authenticated.
    if (node.groups() != 0) {
        NodeLog::line(key, "%s %s no previous password, now authenticated");
        emit nodeAuthenticated(key);
    }
}

bool NodeController::logout(const NodeKey& key)
{
    NodeEntry* node = entry(key);
    if (!node || !(node->hasSession() || node->multicastKey() != 0) || node->groups() == 0)
        return false;
    // Forgotten before the connection goes, or the next session would log straight in again
    // through restoreLogin. No logout frame is sent; closing the connection ends it on this side.
    forgetLogin(key);
    node->resetConnection();
    node->setGroups(0);
    emit nodeUnauthenticated(key);
    return true;
}

// Sets up the account on a controller, over the session or through the group, and waits for the
// command's result. Other models, and a call during another wait, get RequestFailed without
// anything being sent.
int NodeController::initialiseSecurity(const NodeKey& key, const QString& user, const QString& password)
{
    using namespace node_controller_sessions_detail;
    NodeEntry* node = entry(key);
    if (!node || key.kind() != NodeKey::OWN_MODEL_KIND || !isControllerType(node->info().modelCode())
        || m_waitTimer->isActive())
        return RequestFailed;
    // Only the digest is kept, and only once the controller took the account: a refused or
    // unanswered set-up leaves no login for an account the controller does not have.
    QByteArray digest = password.isEmpty() ? QByteArray(NetFrame::DIGEST_WIDTH, '\0') : passwordDigest(password);
    QByteArray frame = NetFrame::buildAuthInitialise(password.isEmpty() ? QString() : user, digest, key);
    const bool sent = node->info().hasFlag(NodeInfo::SessionUp) ? node->write(frame)
                                                                 : sendToGroup(*node, m_settings.sessionGroup, frame);
    wipe(frame);
    // Remembered to notice a session announced during the wait: its restoreLogin ran before the
    // login was saved and so sent nothing.
    const uint32_t sessionKey = node->sessionKey();
    const bool answered = sent && waitFor(WaitKind::Request, LOGIN_REQUEST_ID, node, REQUEST_TIMEOUT_MS);
    // m_lastResult counts only after an answer. If sending failed there was no wait, and the value
    // could belong to an earlier request.
    const int result = answered ? m_lastResult : RequestFailed;
    // The node may have gone while the request waited.
    node = entry(key);
    if (result == RequestOk && !password.isEmpty() && node) {
        saveLogin(key, *node, user, digest);
        // A new session offered while the request waited found no login to restore: it goes now.
        if (node->sessionKey() != sessionKey && node->info().hasFlag(NodeInfo::SessionUp) && node->groups() == 0)
            sendSavedLogin(*node, m_savedLogins.at(key));
    }
    wipe(digest);
    return result;
}

// Unsupported models, unknown nodes and nodes with neither a session nor a multicast key give true
// as well. True alone therefore does not prove a login, and loggedInUser and isLoggedInAs also
// require a saved one.
bool NodeController::isNodeAuthenticated(const NodeKey& key) const
{
    if (!key.isSupportedModel())
        return true;
    const NodeEntry* node = entry(key);
    if (!node || (!node->hasSession() && node->multicastKey() == 0))
        return true;
    return (node->groups() & node_controller_sessions_detail::AUTHENTICATED) != 0;
}

// Stricter than the SessionUp flag: through hasSession, a node on the wrong network or with
// mismatched firmware counts as not connected.
bool NodeController::isConnected(const NodeKey& key) const
{
    const NodeEntry* node = entry(key);
    return node && node->hasSession();
}

QString NodeController::loggedInUser(const NodeKey& key) const
{
    const auto found = m_savedLogins.find(key);
    return found != m_savedLogins.end() && isNodeAuthenticated(key) ? found->second.user : QString();
}

// The name from the last successful login call. It is kept apart from the saved logins, so it
// outlasts logout and forgetLogin.
QString NodeController::lastLoginUser(const NodeKey& key) const
{
    const auto found = m_lastLoginUsers.find(key);
    return found != m_lastLoginUsers.end() ? found->second : QString();
}

bool NodeController::isLoggedInAs(const NodeKey& key, const QString& user) const
{
    const auto found = m_savedLogins.find(key);
    return isNodeAuthenticated(key) && found != m_savedLogins.end() && found->second.user == user;
}
