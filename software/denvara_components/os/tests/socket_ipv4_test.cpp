/*
 * Checks the IPv4 helpers on addresses held as 32-bit numbers with the first octet on top: text
 * form, multicast range, prefix and netmask conversion, classful host part and the check of a
 * whole configuration. The tests share no state; ip() builds their addresses.
 */
#include "os/net/ipv4_config.h"
#include "os/net/socket_address.h"

#include <gtest/gtest.h>

namespace socket_ipv4_test {

// Example: ip(10, 0, 0, 1) is 0x0A000001. Each part must be 0 to 255, as nothing is masked and a
// larger one would spill into its neighbour. The parts are unsigned so that shifting 255 up by 24
// does not overflow a signed int.
constexpr uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(SocketAddress, TextWithAndWithoutPort)
{
    EXPECT_EQ(SocketAddress(ip(10, 0, 0, 1), 0).toString(true), "10.0.0.1:0");
    EXPECT_EQ(SocketAddress(ip(10, 0, 0, 1), 0).toString(false), "10.0.0.1");
    EXPECT_EQ(SocketAddress(ip(192, 168, 255, 7), 38007).toString(true), "192.168.255.7:38007");
    EXPECT_EQ(formatIpv4(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(SocketAddress(ip(1, 2, 3, 4)).port, 0) << "port -1 means any port";
}

TEST(SocketAddress, MulticastRangeBounds)
{
    // Multicast covers first octets 224 to 239, so the addresses just outside both ends are tried
    // too.
    EXPECT_FALSE(SocketAddress(ip(223, 255, 255, 255)).isMulticast());
    EXPECT_TRUE(SocketAddress(ip(224, 0, 0, 0)).isMulticast());
    EXPECT_TRUE(SocketAddress(ip(239, 192, 38, 7)).isMulticast());
    EXPECT_TRUE(SocketAddress(ip(239, 255, 255, 255)).isMulticast());
    EXPECT_FALSE(SocketAddress(ip(240, 0, 0, 0)).isMulticast());
}

TEST(SocketIpv4, PrefixAndNetmaskConversions)
{
    EXPECT_EQ(prefixToNetmask(0), 0u);
    EXPECT_EQ(prefixToNetmask(1), ip(128, 0, 0, 0));
    EXPECT_EQ(prefixToNetmask(24), ip(255, 255, 255, 0));
    EXPECT_EQ(prefixToNetmask(32), 0xFFFFFFFFu);
    // Prefixes above 32 act like 32.
    EXPECT_EQ(prefixToNetmask(40), 0xFFFFFFFFu);

    EXPECT_EQ(netmaskToPrefix(0), 0);
    EXPECT_EQ(netmaskToPrefix(ip(255, 255, 255, 0)), 24);
    EXPECT_EQ(netmaskToPrefix(ip(255, 255, 255, 255)), 32);
    // 255.255 gives 16 ones and 128 one more, hence 17. Masks whose ones do not run unbroken from
    // the top give 255, which is no possible prefix length.
    EXPECT_EQ(netmaskToPrefix(ip(255, 255, 128, 0)), 17);
    EXPECT_EQ(netmaskToPrefix(ip(255, 0, 255, 0)), 255);
    EXPECT_EQ(netmaskToPrefix(ip(0, 0, 0, 255)), 255);
    for (unsigned prefix = 0; prefix <= 32; ++prefix)
        EXPECT_EQ(netmaskToPrefix(prefixToNetmask(prefix)), prefix);
}

TEST(SocketIpv4, ClassfulHostPart)
{
    // 172 is class B, so the lower two octets remain: 5 * 256 + 4 = 1284. First octets up to 127
    // keep three octets and 192 keeps one, while 230 and 250 have no host part to split off and
    // come back whole.
    EXPECT_EQ(classfulHostPart(ip(172, 16, 5, 4)), 1284u);
    EXPECT_EQ(classfulHostPart(ip(10, 1, 2, 3)), ip(0, 1, 2, 3));
    EXPECT_EQ(classfulHostPart(ip(127, 255, 255, 255)), ip(0, 255, 255, 255));
    EXPECT_EQ(classfulHostPart(ip(191, 255, 1, 2)), ip(0, 0, 1, 2));
    EXPECT_EQ(classfulHostPart(ip(192, 168, 1, 10)), 10u);
    EXPECT_EQ(classfulHostPart(ip(230, 1, 2, 3)), ip(230, 1, 2, 3));
    EXPECT_EQ(classfulHostPart(ip(250, 1, 2, 3)), ip(250, 1, 2, 3));
}

TEST(SocketIpv4, ConfigurationChecks)
{
    const uint32_t mask24 = ip(255, 255, 255, 0);
    struct Case
    {
        const char* what;
        uint32_t address, netmask, gateway;
        bool valid;
        uint32_t errors;
        uint32_t gatewayAfter;
    } cases[] = {
        {"gateway outside the subnet becomes the address", ip(192, 168, 1, 10), mask24, ip(10, 0, 0, 1), true, 0, ip(192, 168, 1, 10)},
        {"gateway inside the subnet is kept", ip(192, 168, 1, 10), mask24, ip(192, 168, 1, 1), true, 0, ip(192, 168, 1, 1)},
        {"no gateway", ip(192, 168, 1, 10), mask24, 0, true, 0, 0},
        {"gateway is the subnet broadcast", ip(192, 168, 1, 10), mask24, ip(192, 168, 1, 255), false, Ipv4GatewayInvalid, ip(192, 168, 1, 255)},
        {"gateway is the subnet address", ip(192, 168, 1, 10), mask24, ip(192, 168, 1, 0), false, Ipv4GatewayInvalid, ip(192, 168, 1, 0)},
        {"address 0", 0, mask24, 0, false, Ipv4AddressInvalid, 0},
        {"loopback", ip(127, 1, 2, 3), mask24, 0, false, Ipv4AddressLoopback, 0},
        {"netmask 0", ip(192, 168, 1, 10), 0, 0, false, Ipv4NetmaskInvalid, 0},
        {"netmask all ones", ip(192, 168, 1, 10), 0xFFFFFFFF, 0, false, Ipv4NetmaskInvalid, 0},
        {"netmask with a gap", ip(192, 168, 1, 10), ip(255, 0, 255, 0), 0, false, Ipv4NetmaskInvalid, 0},
        {"subnet's own address", ip(192, 168, 1, 0), mask24, 0, false, Ipv4AddressIsSubnet, 0},
        {"subnet's broadcast", ip(192, 168, 1, 255), mask24, 0, false, Ipv4AddressIsBroadcast, 0},
        {"first fault wins", ip(127, 0, 0, 0), 0, 0, false, Ipv4AddressLoopback, 0},
    };
    for (const Case& c : cases) {
        uint32_t gateway = c.gateway;
        // Reset for each case, because the check adds bits and does not clear old ones. In the
        // last case both address and netmask are bad, yet only the loopback bit is set: checking
        // stops at the first fault.
        uint32_t errors = 0;
        EXPECT_EQ(checkIpv4Config(c.address, c.netmask, gateway, &errors), c.valid) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(gateway, c.gatewayAfter) << c.what;
    }

    uint32_t errors = Ipv4AddressInvalid;
    uint32_t gateway = 0;
    EXPECT_FALSE(checkIpv4Config(ip(192, 168, 1, 0), mask24, gateway, &errors));
    EXPECT_EQ(errors, uint32_t(Ipv4AddressInvalid | Ipv4AddressIsSubnet)) << "bits are or-ed into what is there";
    EXPECT_FALSE(checkIpv4Config(0, mask24, gateway, nullptr)) << "the error word is optional";
}

TEST(SocketIpv4, UnicastIsNeverPermitted)
{
    // A private address and a loopback address are both refused.
    EXPECT_FALSE(isUnicastPermitted(ip(192, 168, 1, 10)));
    EXPECT_FALSE(isUnicastPermitted(ip(127, 0, 0, 1)));
}

} // namespace socket_ipv4_test
