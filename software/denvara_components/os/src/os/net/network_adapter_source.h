#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Interface kinds by their IANA ifType numbers, as the OS reports them.
enum : uint32_t
{
    AdapterTypeOther = 1,
    AdapterTypeEthernet = 6,
    AdapterTypeLoopback = 24,
    AdapterTypeWireless = 71,
};

// One IPv4 network interface as the OS reports it at the moment of asking.
struct AdapterRecord
{
    uint32_t index = 0;
    uint32_t type = AdapterTypeOther;
    std::u16string friendlyName;
    std::u16string description;
    uint32_t address = 0; // first unicast IPv4 address, host order; 0 when none
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    bool up = false;
};

// Where the adapter table learns about interfaces. The table asks through
// this interface so that it can be exercised with interfaces a test defines.
class NetworkAdapterSource
{
public:
    virtual ~NetworkAdapterSource() = default;
    // Every interface; false when the OS could not be asked.
    virtual bool listAdapters(std::vector<AdapterRecord>& adapters) = 0;
    // The current state of one interface; false when the OS does not report it.
    virtual bool readAdapter(uint32_t index, AdapterRecord& adapter) = 0;
};

// The machine's own interfaces: QNetworkInterface for the list, the kernel's
// routing table (/proc/net/route) for the default gateways.
std::unique_ptr<NetworkAdapterSource> makeSystemAdapterSource();

// The gateway (host order) of the default route through one interface in the
// text of /proc/net/route, the route of lowest metric when there are several;
// 0 when there is none.
uint32_t defaultGatewayFromRouteTable(std::string_view routeTable, std::string_view interfaceName);

// Keeps the low byte of every UTF-16 unit.
std::string narrowWideString(std::u16string_view text);
