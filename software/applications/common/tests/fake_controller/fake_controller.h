#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include "comms/discovery_datagram.h"
#include "output/node_key.h"

class QNetworkInterface;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A stand-in lighting controller that speaks the wire protocol on loopback, for tests
// of discovery and sessions. It answers discovery requests with its "(key=value)" text
// (its version is the application's own, its subnet the one it is given) and accepts
// TCP sessions, recording every frame it receives. What a real controller would do
// wrong is scriptable: it can stay silent, move to another address, change its key or
// spoil its checksum. It never sends anywhere but back to the loopback peer that asked.
class FakeController : public QObject
{
    Q_OBJECT

public:
    using TickSource = std::function<int64_t()>;

    // The model by its compact text ("VGK" is model 7) and the serial text.
    explicit FakeController(const QString& typeText = QStringLiteral("VGK"),
                            const QString& serial = QStringLiteral("FAKE0001"), QObject* parent = nullptr);
    ~FakeController() override;

    // Discovery: listens for requests on a loopback address (port 0 picks a free one).
    bool listenForDiscovery(const QHostAddress& address = QHostAddress::LocalHost, uint16_t port = 0);
    // Listens on the group's port and joins the group on the interface (the multicast
    // case); false where the interface does not carry multicast.
    bool listenForDiscoveryGroup(const QHostAddress& group, uint16_t port, const QNetworkInterface& interface);
    uint16_t discoveryPort() const;
    int discoveryRequestsSeen() const { return m_requestsSeen; }

    // The reply's pairs; the fields below fill it, extra pairs can be set or removed.
    Discovery::ReplyMap discoveryReply() const;
    void setReplyPair(const QString& key, const QString& value) { m_extraPairs[key] = value; }
    void removeReplyPair(const QString& key);

    // Scripting.
    void setDropReplies(bool drop) { m_dropReplies = drop; }
    void moveTo(const QHostAddress& ipv4, int subnetPrefixLength);
    void rekey(const QString& typeText, const QString& serial);
    void setBadChecksum(bool bad) { m_badChecksum = bad; }
    NodeKey key() const;

    // Sessions: accepts TCP connections on 127.0.0.1 (port 0 picks a free one).
    bool listenForSessions(uint16_t port = 0);
    uint16_t sessionPort() const;
    int sessionCount() const { return int(m_sessions.size()); }
    // Every frame received on any session, in order.
    const QList<QByteArray>& receivedFrames() const { return m_receivedFrames; }
    // Sends the bytes on every open session.
    void sendToSessions(const QByteArray& bytes);
    // Closes sessions that received nothing for longer than the time-out, by the tick
    // source (milliseconds); both are settable so tests need not wait.
    void setTickSource(TickSource source) { m_tickSource = std::move(source); }
    void setSessionIdleTimeout(int64_t milliseconds) { m_sessionIdleTimeout = milliseconds; }
    void expireIdleSessions();

signals:
    void discoveryRequestReceived();
    void frameReceived(const QByteArray& frame);
    void sessionOpened();

private:
    struct Session;

    void readDiscovery(QUdpSocket* socket);
    void acceptSessions();
    void readSession(Session& session);
    void closeSession(QTcpSocket* socket);
    int64_t now() const;

    QString m_typeText;
    QString m_serial;
    QHostAddress m_ipv4 = QHostAddress::LocalHost;
    int m_subnetPrefixLength = 8;
    Discovery::ReplyMap m_extraPairs;
    std::vector<QString> m_removedPairs;
    bool m_dropReplies = false;
    bool m_badChecksum = false;
    int m_requestsSeen = 0;
    QList<QUdpSocket*> m_discoverySockets;

    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QList<QByteArray> m_receivedFrames;
    TickSource m_tickSource;
    int64_t m_sessionIdleTimeout = 10000;
};
