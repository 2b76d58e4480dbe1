#include "os/net/ipv4_config.h"

uint32_t prefixToNetmask(unsigned prefixLength)
{
    if (prefixLength >= 32)
        return 0xFFFFFFFFu;
    if (prefixLength == 0)
        return 0;
    return 0xFFFFFFFFu << (32 - prefixLength);
}

uint8_t netmaskToPrefix(uint32_t netmask)
{
    if (netmask == 0)
        return 0;
    const uint32_t hostBits = ~netmask;
    // Contiguous from the top exactly when the host bits are a run of low ones.
    if ((hostBits & (hostBits + 1)) != 0)
        return 255;
    uint8_t prefix = 0;
    for (uint32_t mask = netmask; mask != 0; mask <<= 1)
        ++prefix;
    return prefix;
}

uint32_t classfulHostPart(uint32_t address)
{
    if (address < 0x80000000u)
        return address & 0x00FFFFFFu;
    if (address < 0xC0000000u)
        return address & 0x0000FFFFu;
    if (address < 0xE0000000u)
        return address & 0x000000FFu;
    return address;
}

bool checkIpv4Config(uint32_t address, uint32_t netmask, uint32_t& gateway, uint32_t* errors)
{
    auto fail = [errors](uint32_t bit) {
        if (errors)
            *errors |= bit;
        return false;
    };

    if (address == 0)
        return fail(Ipv4AddressInvalid);
    if ((address >> 24) == 127)
        return fail(Ipv4AddressLoopback);
    if (netmask == 0 || netmask == 0xFFFFFFFFu || netmaskToPrefix(netmask) == 255)
        return fail(Ipv4NetmaskInvalid);

    const uint32_t hostMask = ~netmask;
    if ((address & hostMask) == 0)
        return fail(Ipv4AddressIsSubnet);
    if ((address & hostMask) == hostMask)
        return fail(Ipv4AddressIsBroadcast);

    if (gateway != 0) {
        if ((gateway & netmask) != (address & netmask)) {
            gateway = address;
        } else if ((gateway & hostMask) == 0 || (gateway & hostMask) == hostMask) {
            return fail(Ipv4GatewayInvalid);
        }
    }
    return true;
}

bool isUnicastPermitted(uint32_t)
{
    return false;
}
