#include "fake_controller.h"

#include <algorithm>

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include "comms/net_frame.h"
#include "device_types/device_model.h"
#include "os/clock.h"
#include "os/net/multicast_join.h"
#include "project/build_info.h"

struct FakeController::Session
{
    QTcpSocket* socket = nullptr;
    uint32_t position = 0;
    QByteArray buffer;
    int64_t lastHeard = 0;
};

FakeController::FakeController(const QString& typeText, const QString& serial, QObject* parent)
    : QObject(parent), m_typeText(typeText), m_serial(serial)
{
}

NodeKey FakeController::key() const
{
    return NodeKey::ownModel(deviceTypeFromCode(m_typeText), m_serial);
}

void FakeController::rekey(const QString& typeText, const QString& serial)
{
    m_typeText = typeText;
    m_serial = serial;
}

FakeController::~FakeController()
{
    for (auto& session : m_sessions)
        session->socket->disconnect(this);
}

bool FakeController::listenForDiscovery(const QHostAddress& address, uint16_t port)
{
    if (!address.isLoopback())
        return false; // the stand-in never leaves loopback
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(address, port)) {
        delete socket;
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readDiscovery(socket); });
    m_discoverySockets.append(socket);
    return true;
}

bool FakeController::listenForDiscoveryGroup(const QHostAddress& group, uint16_t port, const QNetworkInterface& interface)
{
    if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
        !interface.flags().testFlag(QNetworkInterface::CanMulticast))
        return false;
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint) ||
        !joinMulticastGroupOnInterface(*socket, group, interface)) {
        delete socket;
        return false;
    }
    socket->setMulticastInterface(interface);
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readDiscovery(socket); });
    m_discoverySockets.append(socket);
    return true;
}

uint16_t FakeController::discoveryPort() const
{
    return m_discoverySockets.isEmpty() ? 0 : m_discoverySockets.first()->localPort();
}

Discovery::ReplyMap FakeController::discoveryReply() const
{
    Discovery::ReplyMap pairs;
    pairs[QStringLiteral("type")] = m_typeText;
    pairs[QStringLiteral("serial")] = m_serial;
    pairs[QStringLiteral("port")] = QString::number(sessionPort());
    pairs[QStringLiteral("version")] = BuildInfo::softwareVersion().toString();
    pairs[QStringLiteral("subnet")] = QString::number(m_subnetPrefixLength);
    pairs[QStringLiteral("ipv4")] = m_ipv4.toString();
    for (const auto& [key, value] : m_extraPairs)
        pairs[key] = value;
    for (const QString& key : m_removedPairs)
        pairs.erase(key);
    return pairs;
}

void FakeController::removeReplyPair(const QString& key)
{
    m_extraPairs.erase(key);
    m_removedPairs.push_back(key);
}

void FakeController::moveTo(const QHostAddress& ipv4, int subnetPrefixLength)
{
    m_ipv4 = ipv4;
    m_subnetPrefixLength = subnetPrefixLength;
}

void FakeController::readDiscovery(QUdpSocket* socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram request = socket->receiveDatagram();
        if (!Discovery::isRequest(request.data()))
            continue;
        ++m_requestsSeen;
        emit discoveryRequestReceived();
        const QHostAddress sender = request.senderAddress();
        if (m_dropReplies || !sender.isLoopback())
            continue;
        QByteArray reply = Discovery::buildReply(Discovery::replyText(discoveryReply()));
        if (m_badChecksum)
            reply.back() = char(reply.back() + 1);
        socket->writeDatagram(reply, sender, request.senderPort());
    }
}

bool FakeController::listenForSessions(uint16_t port)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &FakeController::acceptSessions);
    }
    return m_server->listen(QHostAddress::LocalHost, port);
}

uint16_t FakeController::sessionPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void FakeController::acceptSessions()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto session = std::make_unique<Session>();
        session->socket = socket;
        session->lastHeard = now();
        Session* raw = session.get();
        m_sessions.push_back(std::move(session));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readSession(*raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closeSession(socket); });
        emit sessionOpened();
    }
}

void FakeController::readSession(Session& session)
{
    session.lastHeard = now();
    while (session.socket->bytesAvailable() > 0) {
        const auto frame = readNetFrame(*session.socket, session.position, session.buffer);
        if (!frame)
            continue;
        const QByteArray copy = frame->toByteArray();
        m_receivedFrames.append(copy);
        emit frameReceived(copy);
    }
}

void FakeController::closeSession(QTcpSocket* socket)
{
    const auto found = std::find_if(m_sessions.begin(), m_sessions.end(),
                                    [socket](const auto& session) { return session->socket == socket; });
    if (found == m_sessions.end())
        return;
    m_sessions.erase(found);
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void FakeController::sendToSessions(const QByteArray& bytes)
{
    for (auto& session : m_sessions)
        session->socket->write(bytes);
}

void FakeController::expireIdleSessions()
{
    const int64_t time = now();
    std::vector<QTcpSocket*> idle;
    for (const auto& session : m_sessions) {
        if (time - session->lastHeard > m_sessionIdleTimeout)
            idle.push_back(session->socket);
    }
    for (QTcpSocket* socket : idle)
        closeSession(socket);
}

int64_t FakeController::now() const
{
    return m_tickSource ? m_tickSource() : int64_t(tickCount());
}
