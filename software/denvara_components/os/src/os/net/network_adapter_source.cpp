#include "os/net/network_adapter_source.h"

#include <QFile>
#include <QNetworkInterface>

#include <cstdlib>
#include <limits>

namespace adapter_source_detail {

uint32_t adapterTypeOf(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet: return AdapterTypeEthernet;
    case QNetworkInterface::Wifi: return AdapterTypeWireless;
    case QNetworkInterface::Loopback: return AdapterTypeLoopback;
    default: return AdapterTypeOther;
    }
}

std::string readRouteTable()
{
    QFile file(QStringLiteral("/proc/net/route"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

AdapterRecord recordOf(const QNetworkInterface& interface, const std::string& routeTable)
{
    AdapterRecord record;
    record.index = uint32_t(interface.index());
    record.type = adapterTypeOf(interface.type());
    record.friendlyName = interface.humanReadableName().toStdU16String();
    // Linux keeps no descriptive text beside the interface name.
    const auto flags = interface.flags();
    record.up = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        record.address = entry.ip().toIPv4Address();
        record.netmask = entry.netmask().toIPv4Address();
        record.gateway = defaultGatewayFromRouteTable(routeTable, interface.name().toStdString());
        break;
    }
    return record;
}

class SystemAdapterSource final : public NetworkAdapterSource
{
public:
    bool listAdapters(std::vector<AdapterRecord>& adapters) override
    {
        const std::string routeTable = readRouteTable();
        adapters.clear();
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
            adapters.push_back(recordOf(interface, routeTable));
        return true;
    }

    bool readAdapter(uint32_t index, AdapterRecord& adapter) override
    {
        const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(int(index));
        if (!interface.isValid())
            return false;
        adapter = recordOf(interface, readRouteTable());
        return true;
    }
};

} // namespace adapter_source_detail

std::unique_ptr<NetworkAdapterSource> makeSystemAdapterSource()
{
    return std::make_unique<adapter_source_detail::SystemAdapterSource>();
}

uint32_t defaultGatewayFromRouteTable(std::string_view routeTable, std::string_view interfaceName)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the
    // addresses are the raw network-order words printed in hex.
    constexpr unsigned long routeUp = 0x1, routeGateway = 0x2;
    uint32_t gateway = 0;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    size_t lineStart = 0;
    while (lineStart < routeTable.size()) {
        size_t lineEnd = routeTable.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = routeTable.size();
        const std::string line(routeTable.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;

        std::vector<std::string> fields;
        size_t pos = 0;
        while (fields.size() < 8) {
            pos = line.find_first_not_of(" \t", pos);
            if (pos == std::string::npos)
                break;
            const size_t end = line.find_first_of(" \t", pos);
            fields.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end;
        }
        if (fields.size() < 8 || fields[0] != interfaceName)
            continue;
        char* end = nullptr;
        const unsigned long destination = std::strtoul(fields[1].c_str(), &end, 16);
        if (*end != '\0')
            continue; // the header line
        const unsigned long rawGateway = std::strtoul(fields[2].c_str(), nullptr, 16);
        const unsigned long flags = std::strtoul(fields[3].c_str(), nullptr, 16);
        const unsigned long metric = std::strtoul(fields[6].c_str(), nullptr, 10);
        const unsigned long mask = std::strtoul(fields[7].c_str(), nullptr, 16);
        if (destination != 0 || mask != 0 || (flags & (routeUp | routeGateway)) != (routeUp | routeGateway))
            continue;
        if (metric >= bestMetric)
            continue;
        bestMetric = metric;
        // The kernel printed the word as it lies in memory, so its bytes are in network order.
        const uint32_t raw = uint32_t(rawGateway);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&raw);
        gateway = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    }
    return gateway;
}

std::string narrowWideString(std::u16string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text)
        narrow.push_back(char(uint8_t(unit & 0xFF)));
    return narrow;
}
