#include "os/net/multicast_join.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

bool joinMulticastGroupOnInterface(QUdpSocket& socket, const QHostAddress& group, const QNetworkInterface& interface)
{
    if (group.protocol() != QAbstractSocket::IPv4Protocol)
        return socket.joinMulticastGroup(group, interface);
    if (!interface.isValid())
        return false;

    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(group.toIPv4Address());
        request.imr_interface.s_addr = htonl(entry.ip().toIPv4Address());
        const auto handle = socket.socketDescriptor();
        if (handle < 0)
            return false;
        return ::setsockopt(int(handle), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
    }
    return false;
}
