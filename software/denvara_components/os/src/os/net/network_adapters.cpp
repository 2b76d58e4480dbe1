#include "os/net/network_adapters.h"

#include "os/net/socket_address.h"

NetworkAdapters& NetworkAdapters::instance()
{
    static NetworkAdapters adapters(makeSystemAdapterSource());
    return adapters;
}

NetworkAdapters::NetworkAdapters(std::unique_ptr<NetworkAdapterSource> source)
    : m_source(std::move(source))
{
}

void NetworkAdapters::setSource(std::unique_ptr<NetworkAdapterSource> source)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
    m_adapters.clear();
    m_loaded = false;
}

bool NetworkAdapters::refresh(bool rescan)
{
    std::lock_guard lock(m_mutex);
    if (m_loaded && !rescan)
        return true;
    m_loaded = true;
    addAdapters();
    return true;
}

void NetworkAdapters::addAdapters()
{
    std::vector<AdapterRecord> records;
    if (!m_source || !m_source->listAdapters(records))
        return;
    for (const AdapterRecord& record : records) {
        if (record.type != AdapterTypeEthernet && record.type != AdapterTypeWireless)
            continue;
        if (m_adapters.count(record.index))
            continue;
        AdapterInfo row;
        row.friendlyName = narrowWideString(record.friendlyName);
        row.description = narrowWideString(record.description);
        row.address = record.address;
        row.netmask = record.address ? record.netmask : 0;
        row.gateway = record.address ? record.gateway : 0;
        row.up = record.up;
        m_adapters.emplace(record.index, std::move(row));
    }
}

AdapterInfo* NetworkAdapters::currentRow(uint32_t interfaceIndex)
{
    const auto found = m_adapters.find(interfaceIndex);
    if (found == m_adapters.end())
        return nullptr;
    AdapterInfo& row = found->second;
    AdapterRecord record;
    if (m_source && m_source->readAdapter(interfaceIndex, record)) {
        row.address = record.address;
        row.netmask = record.address ? record.netmask : 0;
        row.gateway = record.address ? record.gateway : 0;
        row.up = record.up;
    }
    return &row;
}

uint32_t NetworkAdapters::address(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row ? row->address : 0;
}

uint32_t NetworkAdapters::netmask(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row ? row->netmask : 0;
}

uint32_t NetworkAdapters::gateway(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row ? row->gateway : 0;
}

bool NetworkAdapters::isUp(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row && row->up;
}

bool NetworkAdapters::isUsable(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row && row->up && row->address != 0;
}

bool NetworkAdapters::subnetHolds(uint32_t address)
{
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_adapters) {
        const AdapterInfo* row = currentRow(entry.first);
        if (row->address == 0 || row->netmask == 0)
            continue;
        if ((row->address & row->netmask) == (address & row->netmask))
            return true;
    }
    return false;
}

bool lookupAdapterForIpv4(uint32_t address)
{
    NetworkAdapters& adapters = NetworkAdapters::instance();
    adapters.refresh(false);
    return adapters.subnetHolds(address);
}

uint32_t NetworkAdapters::broadcastAddress(uint32_t interfaceIndex)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    return row ? (row->address | ~row->netmask) : 0;
}

std::vector<uint32_t> NetworkAdapters::interfaceIndices() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> indices;
    indices.reserve(m_adapters.size());
    for (const auto& entry : m_adapters)
        indices.push_back(entry.first);
    return indices;
}

bool NetworkAdapters::isKnownInterface(uint32_t interfaceIndex) const
{
    std::lock_guard lock(m_mutex);
    return m_adapters.count(interfaceIndex) != 0;
}

bool NetworkAdapters::describe(uint32_t interfaceIndex, std::string& text)
{
    std::lock_guard lock(m_mutex);
    const AdapterInfo* row = currentRow(interfaceIndex);
    if (!row)
        return false;
    // Appended piece by piece: GCC's -O2 string-overflow check misreads "literal" + string.
    text += '[';
    text += formatIpv4(row->address);
    text += "] ";
    text += row->friendlyName;
    if (!row->description.empty()) {
        text += ", ";
        text += row->description;
    }
    return true;
}
