#pragma once

class QHostAddress;
class QNetworkInterface;
class QUdpSocket;

// Joins a multicast group on one interface for a bound Qt UDP socket. For an
// IPv4 group the membership names the interface by its first IPv4 address, so
// an interface without one gives false; other groups are left to Qt.
bool joinMulticastGroupOnInterface(QUdpSocket& socket, const QHostAddress& group, const QNetworkInterface& interface);
