#pragma once

#include <cstdint>

// Bits that checkIpv4Config sets for the first fault it finds; the
// configuration pages show one message per bit.
enum Ipv4ConfigError : uint32_t
{
    Ipv4AddressInvalid = 0x1,
    Ipv4AddressLoopback = 0x2,
    Ipv4NetmaskInvalid = 0x4,
    Ipv4AddressIsSubnet = 0x8,
    Ipv4AddressIsBroadcast = 0x10,
    Ipv4GatewayInvalid = 0x20,
};

// Netmask (host order) of a prefix length; 32 and above give all ones.
uint32_t prefixToNetmask(unsigned prefixLength);

// Prefix length 0-32 of a netmask, or 255 when its bits are not contiguous from the top.
uint8_t netmaskToPrefix(uint32_t netmask);

// The host part of an address by its class: A keeps 24 bits, B 16, C 8;
// class D and E addresses come back unchanged.
uint32_t classfulHostPart(uint32_t address);

// Validates an address, netmask and gateway (all host order), stopping at the
// first fault, whose bit is or-ed into *errors (when given). A gateway outside
// the address's subnet is replaced by the address itself and does not count
// as a fault; a gateway of 0 means none.
bool checkIpv4Config(uint32_t address, uint32_t netmask, uint32_t& gateway, uint32_t* errors);

// Whether a unicast destination other than the default one may be used for a
// KiNET packet without the caller forcing it. No permission is ever granted.
bool isUnicastPermitted(uint32_t address);
