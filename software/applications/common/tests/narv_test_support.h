#pragma once

#include <functional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "event_wait.h"
#include "narv_test_credentials.h"
#include "processor/narv_objects.h"
#include "processor/narv_proxy_message.h"

// What the tests of the processor integration share: a stand-in for a controller's
// processor proxy on loopback, and pairing data made from the test credentials.
namespace narv_test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    return korvel::test::runEventsUntil(condition, milliseconds, korvel::test::DeferredDeletes::Keep);
}

// A processor proxy on a loopback port: it records the lines the client sends and writes
// whatever the test scripts, including malformed lines and silence. It takes one client
// at a time; a later connection replaces the earlier one, and a client that disconnects
// takes what it sent with it.
class FakeProxy
{
public:
    FakeProxy()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            received.clear();
            ++connections;
            QObject::connect(peer, &QTcpSocket::readyRead, [this, socket = peer] {
                if (socket == peer)
                    received += peer->readAll();
            });
            // A client that left is gone: the next wait is for its return.
            QObject::connect(peer, &QTcpSocket::disconnected, [this, socket = peer] {
                if (socket == peer) {
                    peer = nullptr;
                    received.clear();
                }
            });
        });
    }
    ~FakeProxy()
    {
        for (QTcpSocket* socket : server.findChildren<QTcpSocket*>())
            socket->disconnect();
    }
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    uint16_t port() const { return server.serverPort(); }
    bool waitForPeer() { return waitFor([this] { return peer != nullptr; }); }
    // Connected, and the client's opening lines (enable and the two requests) are in;
    // with a count, only a client accepted after that many counts.
    bool waitForOpening(int acceptedBefore = 0)
    {
        return waitFor([this, acceptedBefore] { return peer && connections > acceptedBefore; }) &&
               waitFor([this] { return receivedIds().size() >= 3; });
    }
    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
    void send(int id, const QVariant& payload)
    {
        QByteArray bytes;
        NarvProxyMessage{id, payload}.serialise(bytes);
        send(bytes);
    }
    void sendState(Narv::State state) { send(NarvProxyMessage::State, QVariant::fromValue(state)); }
    void sendProcessors(const Narv::ProcessorMap& processors)
    {
        send(NarvProxyMessage::Processors, QVariant::fromValue(processors));
    }
    void sendPairingResult(const NarvPairingResult& result)
    {
        send(NarvProxyMessage::PairingResult, QVariant::fromValue(result));
    }
    void sendPairingInfo(const NarvPairingInfo& info)
    {
        send(NarvProxyMessage::PairingInfo, QVariant::fromValue(info));
    }
    // The ids of the whole messages received so far.
    std::vector<int> receivedIds() const
    {
        QByteArray copy = received;
        std::vector<int> ids;
        while (copy.contains("\r\n"))
            ids.push_back(NarvProxyMessage::parse(copy).id);
        return ids;
    }

    // Before the server, whose sockets may still report while it goes.
    QByteArray received;
    QTcpSocket* peer = nullptr;
    // Clients accepted so far.
    int connections = 0;
    QTcpServer server;
};

// The running timer of the owner with the interval given, to be forced rather than waited
// for; null when none runs.
inline QTimer* runningTimer(const QObject* owner, int interval)
{
    for (QTimer* timer : owner->findChildren<QTimer*>()) {
        if (timer->isActive() && timer->interval() == interval)
            return timer;
    }
    return nullptr;
}

// Makes a running timer fire on the next turn of the event loop.
inline bool forceTimeout(QTimer* timer)
{
    if (!timer || !timer->isActive())
        return false;
    timer->start(0);
    return true;
}

// A processor as the proxy reports it.
inline Narv::Processor processor(const QString& serial, Narv::NodeDeviceType type, const QString& ip)
{
    Narv::Processor made;
    made.serial = serial;
    made.deviceType = type;
    made.ipAddress = ip;
    made.macAddress = QStringLiteral("00:11:22:33:44:55");
    return made;
}

inline Narv::ProcessorMap processorMap(const std::vector<Narv::Processor>& processors)
{
    Narv::ProcessorMap map;
    for (const Narv::Processor& entry : processors)
        map[entry.serial] = entry;
    return map;
}

// Complete pairing data for a processor: the test key and both certificate chains.
inline NarvPairingInfo testPairing(const QByteArray& serial)
{
    NarvPairingInfo info;
    info.processorSerial = serial;
    info.authentication.clientPrivateKey =
        QSslKey(QByteArray(narv_test_credentials::clientKeyPem), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    info.authentication.clientCertificates = QSslCertificate::fromData(narv_test_credentials::clientCertificatePem);
    info.authentication.serverCertificates = QSslCertificate::fromData(narv_test_credentials::serverCertificatePem);
    return info;
}

} // namespace narv_test
