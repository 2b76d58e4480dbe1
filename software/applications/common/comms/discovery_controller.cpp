#include "comms/discovery_controller.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include "comms/node_controller_log.h"
#include "os/net/multicast_join.h"

namespace discovery_controller_detail {

constexpr int MULTICAST_TTL = 16;
constexpr int RECEIVE_BUFFER_SIZE = 0x80000;

} // namespace discovery_controller_detail

DiscoveryController::DiscoveryController(QObject* parent) : QObject(parent) {}

DiscoveryController::~DiscoveryController()
{
    stop();
}

void DiscoveryController::start(ReplyCallback callback)
{
    m_callback = std::move(callback);
    sendDiscoveryRequest();
}

void DiscoveryController::addInterface(int interfaceIndex, const QHostAddress& address, bool canMulticast,
                                       const QString& interfaceName)
{
    using namespace discovery_controller_detail;
    if (hasInterface(interfaceIndex))
        return;
    if (m_settings.requestDestination().isMulticast() && !canMulticast) {
        const QString name = interfaceName.isEmpty() ? QString::number(interfaceIndex) : interfaceName;
        if (m_toldWithoutMulticast.insert(name).second) {
            logMessage(NodeLog::CATEGORY, NodeLog::SEVERITY,
                       "Discovery: interface %s (%s) cannot multicast, so discovery requests to %s do not run on it; "
                       "name a unicast destination to discover there",
                       name.toUtf8().constData(), address.toString().toUtf8().constData(),
                       m_settings.requestDestination().toString().toUtf8().constData());
        }
        return;
    }
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(address, 0)) {
        closeSocket(socket);
        return;
    }
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, MULTICAST_TTL);
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, RECEIVE_BUFFER_SIZE);
    if (m_settings.requestDestination().isMulticast()) {
        const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(interfaceIndex);
        if (!interface.isValid() || !joinMulticastGroupOnInterface(*socket, m_settings.group, interface)) {
            closeSocket(socket);
            return;
        }
        socket->setMulticastInterface(interface);
        if (!socket->multicastInterface().isValid()) {
            closeSocket(socket);
            return;
        }
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket, interfaceIndex] { readReplies(socket, interfaceIndex); });
    m_interfaces.emplace(interfaceIndex, socket);
}

void DiscoveryController::removeInterface(int interfaceIndex)
{
    const auto found = m_interfaces.find(interfaceIndex);
    if (found == m_interfaces.end())
        return;
    QUdpSocket* socket = found->second;
    m_interfaces.erase(found);
    closeSocket(socket);
}

void DiscoveryController::sendDiscoveryRequest()
{
    static const QByteArray request = Discovery::buildRequest();
    const QHostAddress destination = m_settings.requestDestination();
    for (const auto& [index, socket] : m_interfaces)
        socket->writeDatagram(request, destination, m_settings.port);
}

void DiscoveryController::stop()
{
    m_callback = nullptr;
    auto interfaces = std::move(m_interfaces);
    m_interfaces.clear();
    for (const auto& [index, socket] : interfaces)
        closeSocket(socket);
}

void DiscoveryController::closeSocket(QUdpSocket* socket)
{
    socket->disconnect(this);
    socket->close();
    // The socket may be the one whose replies are being read right now.
    socket->deleteLater();
}

void DiscoveryController::readReplies(QUdpSocket* socket, int interfaceIndex)
{
    const QPointer<QUdpSocket> guard(socket);
    while (guard && socket->state() == QAbstractSocket::BoundState && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(Discovery::MAX_REPLY_SIZE);
        if (!datagram.isValid())
            break;
        const auto pairs = Discovery::parseReply(datagram.data());
        if (!pairs || !m_callback)
            continue;
        // The callback may remove this interface or stop discovery; the guard and the
        // state test end the loop then.
        const ReplyCallback callback = m_callback;
        callback(*pairs, QHostAddress(datagram.senderAddress().toIPv4Address()), uint16_t(datagram.senderPort()),
                 interfaceIndex);
    }
}
