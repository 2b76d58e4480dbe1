#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/net/socket_address.h"

constexpr int INVALID_SOCKET_HANDLE = -1;

// The OS socket that copies of one UdpSocket share.
struct SocketData
{
    int handle = INVALID_SOCKET_HANDLE;
    bool stream = false;
};

// A plain IPv4 socket (datagram or stream) bound to one chosen interface, for
// talking to devices on a particular Ethernet segment. Copies share the OS
// socket; it stays open until close() is called, whatever copies remain.
// Failures come back as false or -1, with the code in lastError().
class UdpSocket
{
public:
    // Option flags of setOptions, applied in the order of their table in the source.
    enum Option : uint32_t
    {
        NonBlocking = 0x1,      // non-zero: calls return at once
        Broadcast = 0x2,        // non-zero: sending to broadcast addresses allowed
        ReuseAddress = 0x4,     // non-zero: several sockets on one port
        MulticastTtl = 0x8,     // the multicast time-to-live
        MulticastLoopback = 0x10, // non-zero: own multicasts are delivered locally
        SendTimeout = 0x20,     // milliseconds
        ReceiveTimeout = 0x40,  // milliseconds
        NoDelay = 0x80,         // non-zero: no send coalescing (stream sockets)
        KeepAlive = 0x100,      // non-zero: on, idle time of value seconds (stream sockets)
        ReceiveBufferSize = 0x200, // bytes
    };

    UdpSocket();

    // Creates the OS socket (stream or datagram) and applies the option flags
    // with the value 1; whether those options took does not change the result.
    bool open(bool stream, uint32_t optionFlags = 0);
    // Applies each flagged option with one value, stopping at the first that fails.
    bool setOptions(uint32_t optionFlags, int value);
    // Binds to an address and port. A multicast address binds the port on the
    // interface given by its index: the socket then receives only the groups
    // it joins and sends multicast through that interface.
    bool bind(const SocketAddress& address, uint32_t interfaceIndex);
    bool close();

    // Bytes sent, 0 when the call would block, -1 on other errors.
    int sendTo(const void* data, int length, const SocketAddress& to);
    // Bytes received, 0 when nothing is waiting, -1 on other errors (a datagram
    // longer than the buffer is one: it is consumed and reported as -1).
    int receiveFrom(void* buffer, int size, SocketAddress& from);
    // Above 0 readable, 0 time-out, below 0 error; INT_MAX waits without limit.
    int waitReadable(int timeoutMs);

    // Joins or leaves a group on the interface given by its index.
    bool setMulticastMembership(const SocketAddress& group, bool join, uint32_t interfaceIndex);
    // Chooses the interface (by its address, host order) that multicasts leave by.
    bool setMulticastInterface(uint32_t interfaceAddress);

    // The calling thread's last socket error (an errno value).
    static int lastError();
    int nativeHandle() const { return m_data->handle; }

private:
    std::shared_ptr<SocketData> m_data;
};

// Waits until one of the sockets is readable. An invalid handle in the list, or
// an empty list, gives -1 at once. On success the list keeps only the readable
// sockets and the result is their count (0 at time-out); on error the list is
// emptied. At most 256 distinct sockets are watched.
int waitReadableAny(std::vector<int>& handles, int timeoutMs);
