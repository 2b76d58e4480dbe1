/*
 * Checks joining an IPv4 multicast group on a chosen interface with a bound Qt socket, and three
 * refusals: a repeated join, an invalid interface and an unbound socket.
 */
#include "os/net/multicast_join.h"

#include <QNetworkInterface>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace socket_multicast_join_test {

QNetworkInterface loopbackInterface()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return interface;
    }
    // An invalid interface means none was found; the test's isValid() assertion then stops it.
    return {};
}

// Joining sends membership reports only on the interface joined, here the
// loopback one, so nothing leaves the machine.
TEST(SocketQtMulticast, JoinsAnIpv4GroupOnTheInterfacesAddress)
{
    const QNetworkInterface loopback = loopbackInterface();
    ASSERT_TRUE(loopback.isValid());
    const QHostAddress group(QStringLiteral("239.192.38.7"));

    QUdpSocket socket;
    // Port 0 lets the system pick a free port. Binding comes first because a join needs it, as the
    // unbound socket below shows.
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress));
    EXPECT_TRUE(joinMulticastGroupOnInterface(socket, group, loopback));
    EXPECT_FALSE(joinMulticastGroupOnInterface(socket, group, loopback)) << "the first join took: a second is refused";
    EXPECT_FALSE(joinMulticastGroupOnInterface(socket, group, QNetworkInterface())) << "invalid interface";

    QUdpSocket unbound;
    EXPECT_FALSE(joinMulticastGroupOnInterface(unbound, group, loopback));
}

} // namespace socket_multicast_join_test
