#include "os/net/socket_address.h"

#include <cstdio>

std::string formatIpv4(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF),
                  int((address >> 8) & 0xFF), int(address & 0xFF));
    return text;
}

std::string SocketAddress::toString(bool withPort) const
{
    std::string text = formatIpv4(address);
    // Appended piece by piece: GCC's -O2 string-overflow check misreads "literal" + string.
    if (withPort) {
        text += ':';
        text += std::to_string(int(port));
    }
    return text;
}
