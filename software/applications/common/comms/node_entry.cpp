/*
 * Runs the TCP side of one node: connecting, cutting the byte stream into frames, and ending the
 * session. Connecting and SessionUp in the node's flags carry the state. A controller's connection
 * becomes a session only when its session announcement arrives in time, while other nodes have one
 * as soon as TCP connects. From then on frames go to NodeController::handleMessage. Errors and
 * timeouts end in resetConnection, which clears the state before the controller hears of the loss.
 */
#include "comms/node_entry.h"
#include "comms/forced_timeout.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller.h"
#include "os/log_message.h"

namespace node_entry_detail {

constexpr int LOG_CATEGORY = 0;
constexpr int LOG_SEVERITY = 2;

} // namespace node_entry_detail

NodeEntry::NodeEntry(NodeController* controller, bool isController)
    : QObject(controller), m_controller(controller), m_socket(new QTcpSocket(this)), m_isController(isController)
{
    connect(m_socket, &QTcpSocket::connected, this, &NodeEntry::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &NodeEntry::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NodeEntry::onError);
}

NodeEntry::~NodeEntry()
{
    // The socket is a child and is destroyed after this destructor has run. Disconnecting it first
    // keeps its closing signals from reaching an entry that is already half gone.
    m_socket->disconnect(this);
}

// Decides by version whether the login frame leaves out the user name. All of 0.0.x does, and so
// do debug builds of 0.1.0 and its betas below 26: beta 25 is legacy, beta 26 is not, and neither
// is 0.1.1 or 1.0.0.
bool NodeEntry::usesLegacyLogin(const SoftwareVersion& version)
{
    if (version.major() != 0)
        return false;
    if (version.minor() == 0)
        return true;
    if (version.minor() != 1 || version.patch() != 0)
        return false;
    return version.stageCode() == SoftwareVersion::Debug ||
           (version.stageCode() == SoftwareVersion::Beta && version.stageNumber() < 26);
}

bool NodeEntry::usesLegacyLogin() const
{
    return usesLegacyLogin(m_info.version);
}

// More than SessionUp: the node must also have a known address and be on the right network with
// matching firmware. The flag alone is enough for write, which is how a firmware upload reaches a
// mismatched node.
bool NodeEntry::hasSession() const
{
    return !m_info.senderAddress.ip().isNull() &&
           (m_info.flags & (NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch)) == 0 &&
           m_info.hasFlag(NodeInfo::SessionUp);
}

QHostAddress NodeEntry::peerAddress() const
{
    return m_socket->peerAddress();
}

uint16_t NodeEntry::peerPort() const
{
    return m_socket->peerPort();
}

// True means that the socket took the whole frame into its buffer, not that the node has it. An
// empty frame counts as a failure.
bool NodeEntry::write(const QByteArray& frame)
{
    if (!m_info.hasFlag(NodeInfo::SessionUp) || frame.isEmpty())
        return false;
    return m_socket->write(frame) == frame.size();
}

void NodeEntry::connectToNode(const QString& address, uint16_t port)
{
    if (m_info.flags & (NodeInfo::Connecting | NodeInfo::SessionUp))
        return;
    // Set before the attempt, so that a second call returns early and a failed attempt is
    // recognised by resetConnection.
    m_info.setFlag(NodeInfo::Connecting, true);
    m_socket->bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ReuseAddressHint);
    m_socket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NodeEntry::stopConnectTimer()
{
    if (!m_connectTimer)
        return;
    m_connectTimer->stop();
    // Deleted later because this can run inside the timer's own timeout signal, by way of
    // onConnectTimeout and resetConnection.
    m_connectTimer->deleteLater();
    m_connectTimer = nullptr;
}

// Ends transfer, session and resource list, in that order. It is also the path for a failed
// attempt, so the controller can be told of a drop for a session that never came up.
void NodeEntry::resetConnection()
{
    stopConnectTimer();
    // Reporting the end of a transfer may reach code that drops this entry.
    const QPointer<NodeEntry> guard(this);
    finishTransfer(NodeController::TransferSessionReset);
    if (!guard)
        return;
    const bool hadSession = (m_info.flags & (NodeInfo::Connecting | NodeInfo::SessionUp)) != 0;
    m_info.flags &= ~uint32_t(NodeInfo::Connecting | NodeInfo::SessionUp);
    // A login sent over this connection can no longer be answered. One sent by datagram still can,
    // so it stays pending.
    if (m_pendingLogin == PendingLogin::OverSession)
        m_pendingLogin = PendingLogin::None;
    m_socket->abort();
    // A partly read frame is thrown away, so that the next connection starts reading at a frame
    // boundary.
    m_framePosition = 0;
    m_frameBuffer.clear();
    finishResourceList();
    // Last: whoever hears of it sees the session as gone.
    if (guard && hadSession)
        m_controller->onSessionDropped(*this);
}

void NodeEntry::onConnectTimeout()
{
    using namespace node_entry_detail;
    logMessage(LOG_CATEGORY, LOG_SEVERITY, "Node connection timeout [%p], resetting TCP connection",
               static_cast<void*>(this));
    resetConnection();
}

int NodeEntry::forceAnnounceTimeout()
{
    return forceTimeout(m_connectTimer, [this] { onConnectTimeout(); });
}

void NodeEntry::onConnected()
{
    using namespace node_entry_detail;
    // Windows of transfers end in a short frame: held back for the acknowledgement of the
    // window's earlier segments, it would wait out the peer's delayed acknowledgement.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    logMessage(LOG_CATEGORY, LOG_SEVERITY, "Node connected [%p], resetting groups %x -> 0", static_cast<void*>(this),
               m_groups);
    // Rights belong to a session. A new connection starts with none until the node announces its
    // groups or a login succeeds.
    m_groups = 0;
    if (!m_isController) {
        onSessionEstablished();
        return;
    }
    // TCP alone is not enough for a controller. It must announce its session before this timer
    // fires, or the connection is reset.
    stopConnectTimer();
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &NodeEntry::onConnectTimeout);
    m_connectTimer->start(NodeController::SESSION_ANNOUNCE_TIMEOUT_MS);
}

void NodeEntry::onReadyRead()
{
    using namespace node_entry_detail;
    // Frames handed on may reset or delete this session; the guard ends the loop then.
    const QPointer<NodeEntry> guard(this);
    while (guard && m_socket->bytesAvailable() > 0) {
        // Position and buffer keep a partial frame between calls. An empty result means that more
        // bytes are needed, and the loop ends when the socket has no more.
        const auto frame = readNetFrame(*m_socket, m_framePosition, m_frameBuffer);
        if (!frame)
            continue;
        if (m_info.hasFlag(NodeInfo::SessionUp)) {
            // The view lives in the reader's buffer, which handling may reset.
            const QByteArray copy = frame->toByteArray();
            m_controller->handleMessage(copy, *this);
            continue;
        }
        // Until the session is announced, other frames are discarded, since there is no key or
        // group set to go with them.
        if (NetFrame::authSubKind(*frame) != AuthSubKind::AUTH_SESSION)
            continue;
        const uint32_t oldKey = m_sessionKey;
        const uint32_t oldGroups = m_groups;
        m_sessionKey = NetFrame::authSessionKey(*frame);
        m_groups = NetFrame::authSessionGroups(*frame);
        stopConnectTimer();
        // The key keys every login digest of the session: that it changed is news, its
        // value is not, and would let a digest taken off the wire be searched offline.
        logMessage(LOG_CATEGORY, LOG_SEVERITY, "Node session info [%p], session key %s, groups: %x -> %x",
                   static_cast<void*>(this), oldKey == m_sessionKey ? "unchanged" : "changed", oldGroups, m_groups);
        onSessionEstablished();
    }
}

// Qt also reports a close by the peer as an error, so an ordinary disconnect ends the session here
// too.
void NodeEntry::onError(QAbstractSocket::SocketError)
{
    resetConnection();
}

void NodeEntry::onSessionEstablished()
{
    m_info.setFlag(NodeInfo::Connecting, false);
    m_info.setFlag(NodeInfo::SessionUp, true);
    m_controller->onSessionEstablished(*this);
}

// With a session the frame goes out at once. Without one, switching on is remembered as
// BeaconPending and a connection is opened, and NodeController::onSessionEstablished then calls
// this again. Switching off opens no connection.
void NodeEntry::setBeacon(bool on)
{
    if (m_info.hasFlag(NodeInfo::WrongNetwork))
        return;
    if (m_info.hasFlag(NodeInfo::SessionUp)) {
        write(NetFrame::buildBeacon(on));
        return;
    }
    if (!on)
        return;
    m_info.setFlag(NodeInfo::BeaconPending, true);
    connectToNode(m_info.senderAddress.ip().toString(), m_info.port);
}
