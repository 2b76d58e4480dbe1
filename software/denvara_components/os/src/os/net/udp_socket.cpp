#include "os/net/udp_socket.h"

#include "os/net/network_adapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace udp_socket_detail {

thread_local int lastSocketError = 0;

int failWith(int error)
{
    lastSocketError = error;
    return -1;
}

sockaddr_in toSockaddr(uint32_t address, uint16_t port)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = htons(port);
    native.sin_addr.s_addr = htonl(address);
    return native;
}

bool setIntOption(int handle, int level, int name, int value)
{
    if (::setsockopt(handle, level, name, &value, sizeof value) == 0)
        return true;
    lastSocketError = errno;
    return false;
}

bool setTimeoutOption(int handle, int name, int milliseconds)
{
    timeval time{};
    if (milliseconds > 0) {
        time.tv_sec = milliseconds / 1000;
        time.tv_usec = (milliseconds % 1000) * 1000;
    }
    if (::setsockopt(handle, SOL_SOCKET, name, &time, sizeof time) == 0)
        return true;
    lastSocketError = errno;
    return false;
}

bool setNonBlocking(int handle, bool on)
{
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags >= 0 && ::fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0)
        return true;
    lastSocketError = errno;
    return false;
}

bool setKeepAlive(int handle, int value)
{
    if (!setIntOption(handle, SOL_SOCKET, SO_KEEPALIVE, value != 0 ? 1 : 0))
        return false;
    if (value == 0)
        return true;
    // The idle time is value x 1000 ms; the probes should follow every 50 ms,
    // but the kernel counts their interval in whole seconds, so 1 s is the nearest.
    return setIntOption(handle, IPPROTO_TCP, TCP_KEEPIDLE, value)
        && setIntOption(handle, IPPROTO_TCP, TCP_KEEPINTVL, 1);
}

enum class OptionKind { Flag, Integer, NonBlocking, Timeout, KeepAlive };

struct OptionRow
{
    uint32_t flag;
    OptionKind kind;
    int level;
    int name;
};

// The order in which setOptions applies the flags.
constexpr OptionRow optionTable[] = {
    {UdpSocket::Broadcast, OptionKind::Flag, SOL_SOCKET, SO_BROADCAST},
    {UdpSocket::NonBlocking, OptionKind::NonBlocking, 0, 0},
    {UdpSocket::ReuseAddress, OptionKind::Flag, SOL_SOCKET, SO_REUSEADDR},
    {UdpSocket::MulticastTtl, OptionKind::Integer, IPPROTO_IP, IP_MULTICAST_TTL},
    {UdpSocket::MulticastLoopback, OptionKind::Flag, IPPROTO_IP, IP_MULTICAST_LOOP},
    {UdpSocket::SendTimeout, OptionKind::Timeout, SOL_SOCKET, SO_SNDTIMEO},
    {UdpSocket::ReceiveTimeout, OptionKind::Timeout, SOL_SOCKET, SO_RCVTIMEO},
    {UdpSocket::NoDelay, OptionKind::Flag, IPPROTO_TCP, TCP_NODELAY},
    {UdpSocket::KeepAlive, OptionKind::KeepAlive, 0, 0},
    {UdpSocket::ReceiveBufferSize, OptionKind::Integer, SOL_SOCKET, SO_RCVBUF},
};

bool applyOption(int handle, const OptionRow& row, int value)
{
    switch (row.kind) {
    case OptionKind::Flag: return setIntOption(handle, row.level, row.name, value != 0 ? 1 : 0);
    case OptionKind::Integer: return setIntOption(handle, row.level, row.name, value);
    case OptionKind::NonBlocking: return setNonBlocking(handle, value != 0);
    case OptionKind::Timeout: return setTimeoutOption(handle, row.name, value);
    case OptionKind::KeepAlive: return setKeepAlive(handle, value);
    }
    return false;
}

// A call that found nothing to do: 0 on a non-blocking socket. On a blocking
// socket the kernel says the same when a send or receive time-out ran out,
// which callers must see as an error, as on other systems.
int wouldBlockResult(int handle)
{
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        return 0;
    return failWith(ETIMEDOUT);
}

constexpr size_t maxWaitedSockets = 256;

} // namespace udp_socket_detail

UdpSocket::UdpSocket()
    : m_data(std::make_shared<SocketData>())
{
}

int UdpSocket::lastError()
{
    return udp_socket_detail::lastSocketError;
}

bool UdpSocket::open(bool stream, uint32_t optionFlags)
{
    const int handle = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        udp_socket_detail::lastSocketError = errno;
        return false;
    }
    // Re-opening must not leave the earlier socket behind without an owner.
    if (m_data->handle != INVALID_SOCKET_HANDLE)
        ::close(m_data->handle);
    m_data->handle = handle;
    m_data->stream = stream;
    setOptions(optionFlags, 1);
    return true;
}

bool UdpSocket::setOptions(uint32_t optionFlags, int value)
{
    for (const auto& row : udp_socket_detail::optionTable) {
        if ((optionFlags & row.flag) && !udp_socket_detail::applyOption(m_data->handle, row, value))
            return false;
    }
    return true;
}

bool UdpSocket::bind(const SocketAddress& address, uint32_t interfaceIndex)
{
    using namespace udp_socket_detail;
    const int handle = m_data->handle;
    if (!address.isMulticast()) {
        const sockaddr_in native = toSockaddr(address.address, address.port);
        if (::bind(handle, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
            return true;
        lastSocketError = errno;
        return false;
    }

    // A socket bound to an interface's unicast address would receive no
    // multicast here, so the port is bound on every address; the interface is
    // chosen by the membership requests and the outgoing multicast interface,
    // and only groups this socket joins are delivered to it.
    const uint32_t interfaceAddress = NetworkAdapters::instance().address(interfaceIndex);
    const sockaddr_in native = toSockaddr(INADDR_ANY, address.port);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&native), sizeof native) != 0) {
        lastSocketError = errno;
        return false;
    }
    if (!setIntOption(handle, IPPROTO_IP, IP_MULTICAST_ALL, 0))
        return false;
    return interfaceAddress == 0 || setMulticastInterface(interfaceAddress);
}

bool UdpSocket::close()
{
    const int handle = m_data->handle;
    if (handle == INVALID_SOCKET_HANDLE)
        return true;
    m_data->handle = INVALID_SOCKET_HANDLE;
    if (::close(handle) == 0)
        return true;
    udp_socket_detail::lastSocketError = errno;
    return false;
}

int UdpSocket::sendTo(const void* data, int length, const SocketAddress& to)
{
    using namespace udp_socket_detail;
    if (length < 0)
        return failWith(EINVAL);
    const sockaddr_in native = toSockaddr(to.address, to.port);
    for (;;) {
        const ssize_t sent = ::sendto(m_data->handle, data, size_t(length), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&native), sizeof native);
        if (sent >= 0)
            return int(sent);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return wouldBlockResult(m_data->handle);
        return failWith(errno);
    }
}

int UdpSocket::receiveFrom(void* buffer, int size, SocketAddress& from)
{
    using namespace udp_socket_detail;
    if (size < 0)
        return failWith(EINVAL);
    // With MSG_TRUNC a datagram reports its full length, so one that did not
    // fit is an error rather than silently cut short.
    const int flags = m_data->stream ? 0 : MSG_TRUNC;
    sockaddr_in native{};
    for (;;) {
        socklen_t nativeLength = sizeof native;
        const ssize_t received = ::recvfrom(m_data->handle, buffer, size_t(size), flags,
                                            reinterpret_cast<sockaddr*>(&native), &nativeLength);
        if (received >= 0) {
            if (nativeLength >= sizeof native && native.sin_family == AF_INET) {
                from.address = ntohl(native.sin_addr.s_addr);
                from.port = ntohs(native.sin_port);
            }
            if (received > size)
                return failWith(EMSGSIZE);
            return int(received);
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return wouldBlockResult(m_data->handle);
        return failWith(errno);
    }
}

int UdpSocket::waitReadable(int timeoutMs)
{
    std::vector<int> handles{m_data->handle};
    return waitReadableAny(handles, timeoutMs);
}

bool UdpSocket::setMulticastMembership(const SocketAddress& group, bool join, uint32_t interfaceIndex)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group.address);
    request.imr_interface.s_addr = htonl(NetworkAdapters::instance().address(interfaceIndex));
    if (::setsockopt(m_data->handle, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP,
                     &request, sizeof request) == 0)
        return true;
    udp_socket_detail::lastSocketError = errno;
    return false;
}

bool UdpSocket::setMulticastInterface(uint32_t interfaceAddress)
{
    in_addr native{};
    native.s_addr = htonl(interfaceAddress);
    if (::setsockopt(m_data->handle, IPPROTO_IP, IP_MULTICAST_IF, &native, sizeof native) == 0)
        return true;
    udp_socket_detail::lastSocketError = errno;
    return false;
}

int waitReadableAny(std::vector<int>& handles, int timeoutMs)
{
    using namespace udp_socket_detail;
    for (int handle : handles) {
        if (handle < 0)
            return failWith(EBADF);
    }
    if (handles.empty())
        return failWith(EINVAL); // nothing to wait for would be a silent sleep, or a hang without time-out

    std::vector<pollfd> watched;
    for (int handle : handles) {
        if (watched.size() == maxWaitedSockets)
            break;
        bool seen = false;
        for (const pollfd& entry : watched)
            seen = seen || entry.fd == handle;
        if (!seen)
            watched.push_back(pollfd{handle, POLLIN, 0});
    }

    using Clock = std::chrono::steady_clock;
    const bool unlimited = timeoutMs == INT_MAX;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int result;
    for (;;) {
        int wait = -1;
        if (!unlimited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? int(left) : 0;
        }
        result = ::poll(watched.data(), nfds_t(watched.size()), wait);
        if (result >= 0 || errno != EINTR)
            break;
    }
    if (result < 0) {
        lastSocketError = errno;
        handles.clear();
        return -1;
    }

    int readable = 0;
    std::vector<int> ready;
    for (const pollfd& entry : watched) {
        if (entry.revents & POLLNVAL) {
            handles.clear();
            return failWith(EBADF);
        }
        // Errors and hang-ups count as readable: the next receive reports them.
        if (entry.revents & (POLLIN | POLLERR | POLLHUP)) {
            ready.push_back(entry.fd);
            ++readable;
        }
    }
    std::erase_if(handles, [&ready](int handle) {
        return std::find(ready.begin(), ready.end(), handle) == ready.end();
    });
    return readable;
}
