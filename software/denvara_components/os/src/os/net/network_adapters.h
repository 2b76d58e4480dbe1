#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os/net/network_adapter_source.h"

// One row of the adapter table. Addresses are in host order, 0 when unknown.
struct AdapterInfo
{
    std::string friendlyName;
    std::string description;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    bool up = false;
};

// The machine's Ethernet and wireless adapters by interface index. Rows are
// added, never replaced or removed, so an index stays valid for the life of
// the process; the address, netmask, gateway and up flag of a row are read
// from the OS again on every query. Every operation holds the table's lock,
// so the discovery on the GUI thread and device access on a worker may share it.
class NetworkAdapters
{
public:
    // The process-wide table over the machine's own interfaces.
    static NetworkAdapters& instance();

    explicit NetworkAdapters(std::unique_ptr<NetworkAdapterSource> source);

    // Reads the adapters on the first call; later calls read the list again
    // only when rescan is set, adding the adapters not yet known. False only
    // when the socket layer cannot start, which cannot happen here.
    bool refresh(bool rescan);

    uint32_t address(uint32_t interfaceIndex);
    uint32_t netmask(uint32_t interfaceIndex);
    uint32_t gateway(uint32_t interfaceIndex);
    bool isUp(uint32_t interfaceIndex);
    // Whether devices may be scanned for on the interface: a known adapter that is up and
    // has an IPv4 address. Without an address a socket for it would bind to every
    // interface and reach another segment.
    bool isUsable(uint32_t interfaceIndex);
    // Whether the subnet of an adapter in the table, with its current address and
    // netmask, holds the address (host order). Adapters without an address or netmask
    // hold nothing.
    bool subnetHolds(uint32_t address);
    // The address or-ed with the complement of the netmask.
    uint32_t broadcastAddress(uint32_t interfaceIndex);

    std::vector<uint32_t> interfaceIndices() const;
    bool isKnownInterface(uint32_t interfaceIndex) const;
    // Appends "[a.b.c.d] name" and ", description" when there is one.
    bool describe(uint32_t interfaceIndex, std::string& text);

    // Forgets every row and reads from another source from now on.
    void setSource(std::unique_ptr<NetworkAdapterSource> source);

private:
    // Adds the listed adapters whose index is not yet in the table.
    void addAdapters();
    // The row of an index with its current values, or null for an unknown index.
    AdapterInfo* currentRow(uint32_t interfaceIndex);

    mutable std::mutex m_mutex;
    std::unique_ptr<NetworkAdapterSource> m_source;
    std::map<uint32_t, AdapterInfo> m_adapters;
    bool m_loaded = false;
};

// Whether a local adapter's subnet holds the IPv4 address (host order); the process-wide
// table is read on first use. KiNET sends a PDU to a unicast address only when this holds.
bool lookupAdapterForIpv4(uint32_t address);
