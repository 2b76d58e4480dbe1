#pragma once

#include <functional>
#include <map>
#include <set>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include "comms/discovery_datagram.h"
#include "comms/discovery_settings.h"

class QUdpSocket;

// Asks for controllers on every usable interface and hands each reply, parsed into its
// key/value pairs, to one callback. It does not interpret the keys. One UDP socket per
// interface, bound to that interface's address; GUI thread only.
class DiscoveryController : public QObject
{
    Q_OBJECT

public:
    // Pairs, sender address, sender port, interface index.
    using ReplyCallback = std::function<void(const Discovery::ReplyMap&, const QHostAddress&, uint16_t, int)>;

    explicit DiscoveryController(QObject* parent = nullptr);
    ~DiscoveryController() override;

    void setSettings(const DiscoverySettings& settings) { m_settings = settings; }
    const DiscoverySettings& settings() const { return m_settings; }

    // Installs the callback (replacing any earlier one) and asks on every interface.
    void start(ReplyCallback callback);
    // Opens the interface's socket; one that cannot be set up is closed and not kept.
    // A second socket for an index already present is not entered. Requests to a group
    // need an interface that can multicast: on one that cannot (named by name in the log)
    // no socket opens, and the log says why once per interface name.
    void addInterface(int interfaceIndex, const QHostAddress& address, bool canMulticast = true,
                      const QString& interfaceName = QString());
    void removeInterface(int interfaceIndex);
    // Sends the request from every interface socket; send errors are ignored.
    void sendDiscoveryRequest();
    // Clears the callback and closes every socket.
    void stop();

    bool hasInterface(int interfaceIndex) const { return m_interfaces.count(interfaceIndex) != 0; }
    int interfaceCount() const { return int(m_interfaces.size()); }

private:
    void readReplies(QUdpSocket* socket, int interfaceIndex);
    void closeSocket(QUdpSocket* socket);

    DiscoverySettings m_settings;
    std::map<int, QUdpSocket*> m_interfaces;
    // The interfaces whose lack of multicast the log has told already.
    std::set<QString> m_toldWithoutMulticast;
    ReplyCallback m_callback;
};
