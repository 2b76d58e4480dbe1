#pragma once

#include <cstdint>
#include <string>

// An IPv4 endpoint in host order; system calls convert to network order.
struct SocketAddress
{
    SocketAddress() = default;
    // A port of -1 means any port (0).
    explicit SocketAddress(uint32_t address, int port = -1)
        : port(port < 0 ? uint16_t(0) : uint16_t(port)), address(address)
    {
    }

    // 224.0.0.0 to 239.255.255.255.
    bool isMulticast() const { return (address & 0xF0000000u) == 0xE0000000u; }
    // "a.b.c.d", followed by ":port" when withPort is set.
    std::string toString(bool withPort) const;

    bool operator==(const SocketAddress&) const = default;

    uint16_t port = 0;
    uint32_t address = 0;
};

// "a.b.c.d" of an address in host order (first number from the top byte).
std::string formatIpv4(uint32_t address);
