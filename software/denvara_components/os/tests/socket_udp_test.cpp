/*
 * Runs UdpSocket and waitReadableAny() on real sockets, and reads options and addresses back
 * through the native handle instead of relying on the wrapper's own answers. Plain tests bind to a
 * loopback port that the kernel picks, learn it with getsockname() and send there. The multicast
 * tests first give the shared NetworkAdapters a table holding only the loopback adapter, and put
 * the system's source back afterwards. Copies of a socket share one handle, so a Closer holding
 * copies closes the sockets of a test however it ends.
 */
#include "os/net/network_adapters.h"
#include "os/net/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Every socket here talks to 127.0.0.1 only.
namespace socket_udp_test {

constexpr uint32_t LOOPBACK = 0x7F000001;

SocketAddress localAddressOf(int handle)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&native), &length);
    return SocketAddress(ntohl(native.sin_addr.s_addr), ntohs(native.sin_port));
}

// A failed query gives -1, which none of the literal values expected in these tests equals.
int intOption(int handle, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    if (::getsockopt(handle, level, name, &value, &length) != 0)
        return -1;
    return value;
}

// Port 0 makes the kernel choose a free port, so tests running side by side do not collide. The
// expectations record a failure without stopping the test, and the caller has to close the socket.
UdpSocket loopbackSocket(uint32_t flags = 0)
{
    UdpSocket socket;
    EXPECT_TRUE(socket.open(false, flags));
    EXPECT_TRUE(socket.bind(SocketAddress(LOOPBACK, 0), 0));
    return socket;
}

struct Closer
{
    std::vector<UdpSocket> sockets;
    // Runs too when a failed ASSERT returns from the test early. A socket that was already closed
    // through another copy does no harm here, since close() may be repeated.
    ~Closer()
    {
        for (UdpSocket& socket : sockets)
            socket.close();
    }
};

TEST(SocketUdp, DatagramRoundTripReportsTheSender)
{
    UdpSocket receiver = loopbackSocket(UdpSocket::NonBlocking);
    UdpSocket sender = loopbackSocket();
    Closer closer{{receiver, sender}};

    const SocketAddress to = localAddressOf(receiver.nativeHandle());
    ASSERT_NE(to.port, 0);
    EXPECT_EQ(sender.sendTo("hello", 5, to), 5);
    // The receiver does not block, so reading before the datagram is there would give 0. The wait
    // returns as soon as it arrives.
    ASSERT_GT(receiver.waitReadable(5000), 0);

    char buffer[16] = {};
    SocketAddress from;
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(from, localAddressOf(sender.nativeHandle()));

    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 0) << "nothing waiting on a non-blocking socket";
}

TEST(SocketUdp, ReceiveTimeOutOnABlockingSocketIsAnError)
{
    UdpSocket receiver = loopbackSocket();
    Closer closer{{receiver}};
    // Without the 50 ms limit the read below would block for ever, as nothing is sent to this
    // socket.
    ASSERT_TRUE(receiver.setOptions(UdpSocket::ReceiveTimeout, 50));
    char buffer[4];
    SocketAddress from;
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), -1);
    // The kernel itself reports an expired receive time-out as EAGAIN. Callers are to see
    // ETIMEDOUT with -1, distinct from the 0 of an empty non-blocking socket.
    EXPECT_EQ(UdpSocket::lastError(), ETIMEDOUT);
}

TEST(SocketUdp, DatagramLongerThanTheBufferIsAnErrorAndConsumed)
{
    UdpSocket receiver = loopbackSocket(UdpSocket::NonBlocking);
    UdpSocket sender = loopbackSocket();
    Closer closer{{receiver, sender}};
    const SocketAddress to = localAddressOf(receiver.nativeHandle());

    ASSERT_EQ(sender.sendTo("0123456789", 10, to), 10);
    ASSERT_GT(receiver.waitReadable(5000), 0);
    char buffer[4];
    SocketAddress from;
    // A plain receive would cut the 10 bytes to the 4 that fit and drop the rest silently; here
    // the caller must be told.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), -1);
    EXPECT_EQ(UdpSocket::lastError(), EMSGSIZE);
    // The 6 bytes that did not fit are gone with their datagram, so a caller can go on to the next
    // one.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 0);
}

TEST(SocketUdp, OptionsReachTheSocket)
{
    // One row for each setting: value goes to setOptions() with flag, and getsockopt() must then
    // report expected for level and name. The time-to-live of 16 shows that the number itself
    // arrives, not just on or off.
    struct Case
    {
        const char* what;
        uint32_t flag;
        int value;
        int level;
        int name;
        int expected;
    } cases[] = {
        {"broadcast", UdpSocket::Broadcast, 1, SOL_SOCKET, SO_BROADCAST, 1},
        {"address reuse", UdpSocket::ReuseAddress, 1, SOL_SOCKET, SO_REUSEADDR, 1},
        {"multicast time-to-live", UdpSocket::MulticastTtl, 16, IPPROTO_IP, IP_MULTICAST_TTL, 16},
        {"multicast loopback off", UdpSocket::MulticastLoopback, 0, IPPROTO_IP, IP_MULTICAST_LOOP, 0},
        {"multicast loopback on", UdpSocket::MulticastLoopback, 1, IPPROTO_IP, IP_MULTICAST_LOOP, 1},
    };
    for (const Case& c : cases) {
        // A new socket for each row, so no row passes because of what an earlier one set.
        UdpSocket socket;
        ASSERT_TRUE(socket.open(false));
        EXPECT_TRUE(socket.setOptions(c.flag, c.value)) << c.what;
        EXPECT_EQ(intOption(socket.nativeHandle(), c.level, c.name), c.expected) << c.what;
        socket.close();
    }

    UdpSocket socket;
    Closer closer{{socket}};
    ASSERT_TRUE(socket.open(false));
    EXPECT_TRUE(socket.setOptions(UdpSocket::ReceiveBufferSize, 65536));
    // Linux doubles the requested size for its own bookkeeping and reports the doubled figure, so
    // the test asks for at least 65536, not exactly that.
    EXPECT_GE(intOption(socket.nativeHandle(), SOL_SOCKET, SO_RCVBUF), 65536);

    // One value serves every flag in the call. In milliseconds, 1500 becomes 1 second and 500000
    // microseconds for both directions.
    EXPECT_TRUE(socket.setOptions(UdpSocket::ReceiveTimeout | UdpSocket::SendTimeout, 1500));
    for (int name : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        timeval time{};
        socklen_t length = sizeof time;
        ::getsockopt(socket.nativeHandle(), SOL_SOCKET, name, &time, &length);
        EXPECT_EQ(time.tv_sec, 1);
        EXPECT_EQ(time.tv_usec, 500000);
    }

    // Non-blocking mode is a file status flag, not a socket option, hence fcntl(). The value 0
    // must clear it again.
    EXPECT_TRUE(socket.setOptions(UdpSocket::NonBlocking, 1));
    EXPECT_TRUE(::fcntl(socket.nativeHandle(), F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(socket.setOptions(UdpSocket::NonBlocking, 0));
    EXPECT_FALSE(::fcntl(socket.nativeHandle(), F_GETFL) & O_NONBLOCK);
}

TEST(SocketUdp, OpenAppliesItsFlagsWithTheValueOne)
{
    UdpSocket socket;
    Closer closer{{socket}};
    // NoDelay does not fit a datagram socket, and setOptions() fails on it in the next test, yet
    // open() must succeed and the other two flags must take.
    ASSERT_TRUE(socket.open(false, UdpSocket::NonBlocking | UdpSocket::Broadcast | UdpSocket::NoDelay));
    EXPECT_TRUE(::fcntl(socket.nativeHandle(), F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(intOption(socket.nativeHandle(), SOL_SOCKET, SO_BROADCAST), 1);
}

TEST(SocketUdp, FirstFailingOptionStopsTheLaterOnes)
{
    UdpSocket socket;
    Closer closer{{socket}};
    ASSERT_TRUE(socket.open(false));
    // Kept for comparison, since the default size depends on the system's settings.
    const int bufferBefore = intOption(socket.nativeHandle(), SOL_SOCKET, SO_RCVBUF);

    // No delay is a stream option, so it fails on a datagram socket; broadcast
    // comes before it and takes, the receive buffer after it does not.
    EXPECT_FALSE(socket.setOptions(UdpSocket::Broadcast | UdpSocket::NoDelay | UdpSocket::ReceiveBufferSize, 1 << 20));
    EXPECT_NE(UdpSocket::lastError(), 0);
    // A failure undoes nothing: what was set before it stays set. The shared value, 1048576,
    // counts as on for broadcast, which reads back as 1.
    EXPECT_EQ(intOption(socket.nativeHandle(), SOL_SOCKET, SO_BROADCAST), 1);
    EXPECT_EQ(intOption(socket.nativeHandle(), SOL_SOCKET, SO_RCVBUF), bufferBefore);
}

TEST(SocketUdp, CopiesShareOneSocketAndCloseIsRepeatable)
{
    UdpSocket socket;
    ASSERT_TRUE(socket.open(false));
    UdpSocket copy = socket;
    EXPECT_EQ(copy.nativeHandle(), socket.nativeHandle());
    EXPECT_TRUE(socket.close());
    // Closing through one copy invalidates the handle in the other, so no copy goes on using a
    // number that the system may since have given to another descriptor.
    EXPECT_EQ(copy.nativeHandle(), INVALID_SOCKET_HANDLE);
    EXPECT_TRUE(copy.close());
    EXPECT_EQ(socket.sendTo("x", 1, SocketAddress(LOOPBACK, 9)), -1);
}

TEST(SocketTcp, KeepAliveAndNoDelay)
{
    UdpSocket socket;
    Closer closer{{socket}};
    ASSERT_TRUE(socket.open(true));
    const int handle = socket.nativeHandle();

    // The value has two meanings here: for keep-alive it is the idle time, 7 seconds, while for no
    // delay any value but 0 means on, so 7 reads back as 1.
    EXPECT_TRUE(socket.setOptions(UdpSocket::KeepAlive | UdpSocket::NoDelay, 7));
    EXPECT_EQ(intOption(handle, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(intOption(handle, IPPROTO_TCP, TCP_KEEPIDLE), 7) << "idle time of value x 1000 ms";
    // The interval between probes stays at 1 second and does not follow the value of 7.
    EXPECT_EQ(intOption(handle, IPPROTO_TCP, TCP_KEEPINTVL), 1);
    EXPECT_EQ(intOption(handle, IPPROTO_TCP, TCP_NODELAY), 1);

    EXPECT_TRUE(socket.setOptions(UdpSocket::KeepAlive, 0));
    EXPECT_EQ(intOption(handle, SOL_SOCKET, SO_KEEPALIVE), 0);
}

TEST(SocketTcp, StreamReceiveDeliversPartialData)
{
    UdpSocket listener;
    UdpSocket client;
    Closer closer{{listener, client}};
    ASSERT_TRUE(listener.open(true));
    ASSERT_TRUE(listener.bind(SocketAddress(LOOPBACK, 0), 0));
    ASSERT_EQ(::listen(listener.nativeHandle(), 1), 0);
    const SocketAddress server = localAddressOf(listener.nativeHandle());

    ASSERT_TRUE(client.open(true));
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = htonl(server.address);
    native.sin_port = htons(server.port);
    // Connecting before accepting works on one thread, because the kernel completes the connection
    // into the listener's queue.
    ASSERT_EQ(::connect(client.nativeHandle(), reinterpret_cast<sockaddr*>(&native), sizeof native), 0);
    const int accepted = ::accept(listener.nativeHandle(), nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ASSERT_EQ(::send(accepted, "abcdef", 6, 0), 6);

    ASSERT_GT(client.waitReadable(5000), 0);
    char buffer[4];
    SocketAddress from;
    // With the same 4-byte buffer a longer datagram is an error. Here 4 of the 6 bytes are
    // delivered and "ef" stays in the stream for the next read.
    EXPECT_EQ(client.receiveFrom(buffer, sizeof buffer, from), 4) << "a stream is read in parts, never as an error";
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    ::close(accepted);
}

TEST(SocketWait, InvalidOrEmptyListsFailAtOnce)
{
    UdpSocket socket = loopbackSocket();
    Closer closer{{socket}};

    // One invalid handle fails the whole call, even next to a good one. With INT_MAX as the
    // time-out, a call that waited instead would hang the test.
    std::vector<int> handles{socket.nativeHandle(), INVALID_SOCKET_HANDLE};
    EXPECT_EQ(waitReadableAny(handles, INT_MAX), -1);
    EXPECT_EQ(handles.size(), 2u) << "the list is left alone";

    std::vector<int> none;
    EXPECT_EQ(waitReadableAny(none, INT_MAX), -1) << "an empty list must not wait for ever";

    // Duplicating and closing gives a number that looks like a handle but names no open
    // descriptor, so the failure comes from the wait itself. Unlike the case above, the list is
    // then emptied.
    const int closedHandle = ::dup(socket.nativeHandle());
    ::close(closedHandle);
    std::vector<int> stale{closedHandle};
    EXPECT_EQ(waitReadableAny(stale, 1000), -1);
    EXPECT_TRUE(stale.empty());
}

TEST(SocketWait, ListKeepsOnlyTheReadableSockets)
{
    UdpSocket quiet = loopbackSocket();
    UdpSocket busy = loopbackSocket();
    UdpSocket sender = loopbackSocket();
    Closer closer{{quiet, busy, sender}};

    std::vector<int> handles{quiet.nativeHandle(), busy.nativeHandle()};
    // The list is both input and result, so a caller has to fill it again before each wait, as is
    // done below.
    EXPECT_EQ(waitReadableAny(handles, 20), 0);
    EXPECT_TRUE(handles.empty()) << "a time-out leaves no socket readable";

    ASSERT_EQ(sender.sendTo("x", 1, localAddressOf(busy.nativeHandle())), 1);
    // The quiet socket stands on both sides of the busy one, so entries must be removed before and
    // after the one kept: three handles shrink to one.
    handles = {quiet.nativeHandle(), busy.nativeHandle(), quiet.nativeHandle()};
    EXPECT_EQ(waitReadableAny(handles, 5000), 1);
    EXPECT_EQ(handles, std::vector<int>{busy.nativeHandle()});
}

// A table whose only adapter is the loopback interface, so multicast stays on this machine.
class LoopbackOnlySource : public NetworkAdapterSource
{
public:
    static constexpr uint32_t INDEX = 77;

    bool listAdapters(std::vector<AdapterRecord>& adapters) override
    {
        adapters = {loopback()};
        return true;
    }
    bool readAdapter(uint32_t index, AdapterRecord& adapter) override
    {
        // Any index but 77 is unknown to this table, as for an adapter that does not exist.
        if (index != INDEX)
            return false;
        adapter = loopback();
        return true;
    }

private:
    static AdapterRecord loopback()
    {
        AdapterRecord record;
        record.index = INDEX;
        record.type = AdapterTypeEthernet;
        record.friendlyName = u"lo";
        record.address = LOOPBACK;
        record.netmask = 0xFF000000;
        record.up = true;
        return record;
    }
};

class SocketMulticast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source is replaced before the refresh, so that the table is read from the loopback
        // record and not from the machine's real adapters.
        NetworkAdapters::instance().setSource(std::make_unique<LoopbackOnlySource>());
        NetworkAdapters::instance().refresh(false);
    }
    void TearDown() override { NetworkAdapters::instance().setSource(makeSystemAdapterSource()); }

    static constexpr uint32_t GROUP = 0xEFC02607; // 239.192.38.7
};

TEST_F(SocketMulticast, BindingToAGroupBindsThePortForTheChosenInterface)
{
    UdpSocket socket;
    Closer closer{{socket}};
    ASSERT_TRUE(socket.open(false));
    ASSERT_TRUE(socket.bind(SocketAddress(GROUP, 0), LoopbackOnlySource::INDEX));

    const SocketAddress bound = localAddressOf(socket.nativeHandle());
    EXPECT_EQ(bound.address, 0u) << "the port on every address, so the group's datagrams arrive";
    EXPECT_NE(bound.port, 0);
    in_addr interface{};
    socklen_t length = sizeof interface;
    ::getsockopt(socket.nativeHandle(), IPPROTO_IP, IP_MULTICAST_IF, &interface, &length);
    EXPECT_EQ(ntohl(interface.s_addr), LOOPBACK) << "multicasts leave by the chosen interface";
    // Linux has this option on by default, and a socket bound to every address then also receives
    // groups that other sockets on the machine joined.
    EXPECT_EQ(intOption(socket.nativeHandle(), IPPROTO_IP, IP_MULTICAST_ALL), 0)
        << "only groups this socket joins are delivered";
}

TEST_F(SocketMulticast, MembershipOnLoopbackDeliversTheGroup)
{
    UdpSocket receiver;
    UdpSocket sender;
    Closer closer{{receiver, sender}};
    ASSERT_TRUE(receiver.open(false, UdpSocket::NonBlocking));
    ASSERT_TRUE(receiver.bind(SocketAddress(GROUP, 0), LoopbackOnlySource::INDEX));
    // The receiver's own address reads back as 0, so only the port is taken from it and joined
    // with the group's address.
    const SocketAddress group(GROUP, localAddressOf(receiver.nativeHandle()).port);

    // Time-to-live 0 through the loopback interface: the datagram can only be
    // delivered on this machine.
    ASSERT_TRUE(sender.open(false));
    ASSERT_TRUE(sender.setMulticastInterface(LOOPBACK));
    ASSERT_TRUE(sender.setOptions(UdpSocket::MulticastTtl, 0));
    ASSERT_TRUE(sender.setOptions(UdpSocket::MulticastLoopback, 1));
    in_addr interface{};
    socklen_t length = sizeof interface;
    ::getsockopt(sender.nativeHandle(), IPPROTO_IP, IP_MULTICAST_IF, &interface, &length);
    // Both settings are asserted before the first send, so a wrong interface or time-to-live ends
    // the test before a multicast goes out.
    ASSERT_EQ(ntohl(interface.s_addr), LOOPBACK);
    ASSERT_EQ(intOption(sender.nativeHandle(), IPPROTO_IP, IP_MULTICAST_TTL), 0);

    ASSERT_TRUE(receiver.setMulticastMembership(group, true, LoopbackOnlySource::INDEX));
    EXPECT_FALSE(receiver.setMulticastMembership(group, true, LoopbackOnlySource::INDEX)) << "already a member";

    ASSERT_EQ(sender.sendTo("ping", 4, group), 4);
    ASSERT_GT(receiver.waitReadable(5000), 0);
    char buffer[8];
    SocketAddress from;
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 4);

    ASSERT_TRUE(receiver.setMulticastMembership(group, false, LoopbackOnlySource::INDEX));
    ASSERT_EQ(sender.sendTo("ping", 4, group), 4);
    // The first datagram was read above, so only the second could make the socket readable. Its
    // send still reports 4 bytes, as UDP does not learn whether anyone received them.
    EXPECT_EQ(receiver.waitReadable(200), 0) << "a socket that left the group hears nothing more";
}

} // namespace socket_udp_test
