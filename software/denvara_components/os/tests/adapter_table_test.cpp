/*
 * Checks NetworkAdapters, the table of network adapters, against a fake source whose adapters the
 * test can alter at will. The fixture and the source share one FakeInterfaces, so a change made in
 * a test body is seen at the table's next read. Refreshing decides which rows exist, while queries
 * read a known row again, and the tests keep these two effects apart. Further tests cover name
 * narrowing, the parsing of a route table given as text, and the real adapters of the machine.
 */
#include "os/net/network_adapters.h"
#include "os/net/socket_address.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace adapter_table_test {

// Packs the first part into the highest byte, so ip(192, 168, 1, 10) is 0xC0A8010A. Addresses are
// compared in this form throughout the tests.
constexpr uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// Interfaces as a test describes them; the test keeps changing them after the
// table has taken the source.
struct FakeInterfaces
{
    // Keyed by interface index, so the source lists adapters in ascending order whatever order a
    // test adds them in.
    std::map<uint32_t, AdapterRecord> adapters;
    bool listFails = false;
    // Indices that readAdapter refuses although listAdapters still reports them, which imitates an
    // adapter the system cannot be asked about for the moment.
    std::set<uint32_t> unreadable;
};

// Answers from the shared FakeInterfaces at the time of the call and keeps no copy. The table
// takes ownership of this object, so the shared pointer is the way a test still reaches the data
// behind it.
class FakeSource : public NetworkAdapterSource
{
public:
    explicit FakeSource(std::shared_ptr<FakeInterfaces> interfaces) : m_interfaces(std::move(interfaces)) {}

    bool listAdapters(std::vector<AdapterRecord>& adapters) override
    {
        // Fails before touching `adapters`, so a failed list hands over no partial result.
        if (m_interfaces->listFails)
            return false;
        adapters.clear();
        for (const auto& entry : m_interfaces->adapters)
            adapters.push_back(entry.second);
        return true;
    }

    bool readAdapter(uint32_t index, AdapterRecord& adapter) override
    {
        const auto found = m_interfaces->adapters.find(index);
        // An unknown index and an unreadable one fail alike, and `adapter` is left as the caller
        // passed it.
        if (found == m_interfaces->adapters.end() || m_interfaces->unreadable.count(index))
            return false;
        adapter = found->second;
        return true;
    }

private:
    std::shared_ptr<FakeInterfaces> m_interfaces;
};

AdapterRecord record(uint32_t index, uint32_t type, std::u16string name, uint32_t address, bool up = true)
{
    AdapterRecord r;
    r.index = index;
    r.type = type;
    r.friendlyName = std::move(name);
    r.address = address;
    r.netmask = address ? ip(255, 255, 255, 0) : 0;
    r.gateway = address ? ((address & 0xFFFFFF00u) | 1) : 0;
    r.up = up;
    return r;
}

// Starts with one adapter of each of four types and a table that has not been read yet. Tests call
// refresh() themselves, so they can alter the adapters before the first read.
class AdapterTable : public ::testing::Test
{
protected:
    AdapterTable()
        : interfaces(std::make_shared<FakeInterfaces>())
        , table(std::make_unique<FakeSource>(interfaces))
    {
        interfaces->adapters[12] = record(12, AdapterTypeEthernet, u"Ethernet 2", ip(192, 168, 1, 10));
        interfaces->adapters[12].description = u"Intel(R) Ethernet";
        interfaces->adapters[3] = record(3, AdapterTypeWireless, u"Wi-Fi", ip(10, 0, 0, 5));
        interfaces->adapters[1] = record(1, AdapterTypeLoopback, u"Loopback", ip(127, 0, 0, 1));
        interfaces->adapters[9] = record(9, AdapterTypeOther, u"Tunnel", ip(172, 16, 0, 2));
    }

    // Must stay declared before `table`: members are initialised in declaration order, and the
    // table's source is built from this pointer.
    std::shared_ptr<FakeInterfaces> interfaces;
    NetworkAdapters table;
};

TEST_F(AdapterTable, TakesOnlyEthernetAndWirelessInIndexOrder)
{
    EXPECT_TRUE(table.interfaceIndices().empty()) << "nothing is read before the first refresh";
    EXPECT_TRUE(table.refresh(false));
    // Index 12 was added first, yet 3 leads; loopback 1 and the tunnel 9 are left out because of
    // their type.
    EXPECT_EQ(table.interfaceIndices(), (std::vector<uint32_t>{3, 12}));
    EXPECT_TRUE(table.isKnownInterface(12));
    EXPECT_FALSE(table.isKnownInterface(1));
    EXPECT_FALSE(table.isKnownInterface(9));

    EXPECT_EQ(table.address(12), ip(192, 168, 1, 10));
    EXPECT_EQ(table.netmask(12), ip(255, 255, 255, 0));
    EXPECT_EQ(table.gateway(12), ip(192, 168, 1, 1));
    EXPECT_EQ(table.broadcastAddress(12), ip(192, 168, 1, 255));
    EXPECT_TRUE(table.isUp(3));

    // Indices 1 and 9 exist in the source but are of a type the table does not take, while 77
    // exists nowhere. The answers must not differ.
    for (uint32_t unknown : {1u, 9u, 77u}) {
        EXPECT_EQ(table.address(unknown), 0u) << unknown;
        EXPECT_EQ(table.netmask(unknown), 0u) << unknown;
        EXPECT_EQ(table.gateway(unknown), 0u) << unknown;
        EXPECT_EQ(table.broadcastAddress(unknown), 0u) << unknown;
        EXPECT_FALSE(table.isUp(unknown)) << unknown;
    }
}

TEST_F(AdapterTable, LaterRefreshesAddOnlyNewAdaptersAndOnlyWhenRescanning)
{
    table.refresh(false);
    interfaces->adapters[20] = record(20, AdapterTypeEthernet, u"USB Ethernet", ip(192, 168, 7, 2));
    // Renames a row that is already known, to show below that a rescan adds rows without
    // overwriting the names of old ones.
    interfaces->adapters[12].friendlyName = u"Renamed";

    // Success is reported even though nothing is read again.
    EXPECT_TRUE(table.refresh(false));
    EXPECT_FALSE(table.isKnownInterface(20)) << "without rescan a later refresh does nothing";

    EXPECT_TRUE(table.refresh(true));
    EXPECT_TRUE(table.isKnownInterface(20));
    std::string text;
    table.describe(12, text);
    EXPECT_EQ(text, "[192.168.1.10] Ethernet 2, Intel(R) Ethernet") << "a known row is never replaced";
}

TEST_F(AdapterTable, FailedListLeavesTheTableAsItWas)
{
    interfaces->listFails = true;
    // A failed list still counts as success for the caller; the empty table is the only sign of
    // it.
    EXPECT_TRUE(table.refresh(false));
    EXPECT_TRUE(table.interfaceIndices().empty());
    interfaces->listFails = false;
    // Asks for a rescan, so the adapters are read whether or not the failed attempt counted as the
    // first refresh.
    EXPECT_TRUE(table.refresh(true));
    EXPECT_EQ(table.interfaceIndices().size(), 2u);
}

TEST_F(AdapterTable, QueriesFollowTheAdapterAsItChanges)
{
    table.refresh(false);

    // A new address from the network.
    interfaces->adapters[12].address = ip(192, 168, 2, 20);
    interfaces->adapters[12].gateway = ip(192, 168, 2, 254);
    // No refresh() lies between the change and this query, so the new address can only come from
    // the query reading the adapter again.
    EXPECT_EQ(table.address(12), ip(192, 168, 2, 20));
    EXPECT_EQ(table.gateway(12), ip(192, 168, 2, 254));

    // Cable unplugged: the row stays, down, and without an address nothing else is reported.
    interfaces->adapters[12].up = false;
    // The fake keeps its netmask and gateway, so the zeros expected below must come from the
    // table, which ties both to the address.
    interfaces->adapters[12].address = 0;
    EXPECT_TRUE(table.isKnownInterface(12));
    EXPECT_FALSE(table.isUp(12));
    EXPECT_EQ(table.address(12), 0u);
    EXPECT_EQ(table.netmask(12), 0u) << "the netmask of an adapter without address reads 0";
    EXPECT_EQ(table.gateway(12), 0u);

    // When the OS cannot be asked the row keeps what it last read.
    interfaces->adapters[3].address = ip(10, 0, 0, 99);
    interfaces->unreadable.insert(3);
    EXPECT_EQ(table.address(3), ip(10, 0, 0, 5));
    EXPECT_TRUE(table.isUp(3));
}

TEST_F(AdapterTable, DescribeAppendsAddressNameAndDescription)
{
    table.refresh(false);
    // Starts with a prefix because describe() appends to the text instead of replacing it.
    std::string text = "Adapter: ";
    EXPECT_TRUE(table.describe(12, text));
    EXPECT_EQ(text, "Adapter: [192.168.1.10] Ethernet 2, Intel(R) Ethernet");

    text.clear();
    EXPECT_TRUE(table.describe(3, text));
    EXPECT_EQ(text, "[10.0.0.5] Wi-Fi") << "no comma without a description";

    // For an index outside the table the caller's text must stay untouched, not be cleared.
    text = "unchanged";
    EXPECT_FALSE(table.describe(1, text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(AdapterTable, UsableAdaptersAreUpWithAnAddress)
{
    // The two extra adapters each miss one condition: 20 has an address but is down, 21 is up but
    // has no address.
    interfaces->adapters[20] = record(20, AdapterTypeEthernet, u"Unplugged", ip(192, 168, 7, 2), false);
    interfaces->adapters[21] = record(21, AdapterTypeEthernet, u"No address", 0);
    table.refresh(false);

    EXPECT_TRUE(table.isUsable(12));
    EXPECT_TRUE(table.isUsable(3));
    EXPECT_FALSE(table.isUsable(20)) << "down";
    EXPECT_FALSE(table.isUsable(21)) << "up without an IPv4 address";
    for (uint32_t unknown : {1u, 9u, 77u})
        EXPECT_FALSE(table.isUsable(unknown)) << "not in the table: " << unknown;

    // The flag follows the adapter as it changes, as every query does.
    interfaces->adapters[12].up = false;
    EXPECT_FALSE(table.isUsable(12));
    interfaces->adapters[21].address = ip(10, 1, 0, 4);
    // record() gave this adapter netmask 0 along with address 0, so the netmask has to be set with
    // the new address.
    interfaces->adapters[21].netmask = ip(255, 255, 0, 0);
    EXPECT_TRUE(table.isUsable(21));
}

TEST_F(AdapterTable, SubnetHoldsOnlyAddressesOfAKnownAdaptersSubnet)
{
    interfaces->adapters[21] = record(21, AdapterTypeEthernet, u"No address", 0);
    table.refresh(false);

    const struct
    {
        uint32_t address;
        bool held;
    } cases[] = {
        {ip(192, 168, 1, 10), true},   // the adapter's own address
        {ip(192, 168, 1, 200), true},  // another host of its /24
        {ip(192, 168, 1, 255), true},  // its broadcast address
        {ip(10, 0, 0, 99), true},      // the wireless adapter's subnet
        {ip(192, 168, 2, 10), false},  // the next subnet
        {ip(172, 16, 0, 2), false},    // an adapter of another kind is not in the table
        {ip(127, 0, 0, 1), false},     // nor is loopback
        {0u, false},                   // an adapter without an address holds nothing
        {ip(8, 8, 8, 8), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.subnetHolds(c.address), c.held) << formatIpv4(c.address);

    // The current address counts, not the one first read.
    interfaces->adapters[12].address = ip(192, 168, 50, 1);
    EXPECT_FALSE(table.subnetHolds(ip(192, 168, 1, 200)));
    EXPECT_TRUE(table.subnetHolds(ip(192, 168, 50, 77)));
}

TEST_F(AdapterTable, NothingIsHeldBeforeTheTableIsRead)
{
    EXPECT_FALSE(table.subnetHolds(ip(192, 168, 1, 10)));
}

TEST(AdapterNames, NarrowingKeepsTheLowByteOfEachUnit)
{
    EXPECT_EQ(narrowWideString(u"Ethernet"), "Ethernet");
    // U+00C4 fits into one byte and stays C4, while U+0141 loses its high byte and becomes 41, the
    // letter A. The result is not UTF-8.
    EXPECT_EQ(narrowWideString(u"\u00C4\u0141"), std::string("\xC4\x41"));
    EXPECT_EQ(narrowWideString(u""), "");
}

TEST(AdapterRoutes, DefaultGatewayOfAnInterface)
{
    // As the kernel prints /proc/net/route on a little-endian machine: 010200C0 is 192.0.2.1.
    const std::string routes =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\tFE0200C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth1\t00000000\t0101000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth2\t0000000A\t0101000A\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n";
    // eth0 has two default routes, with metrics 100 and 50; the later line wins with FE0200C0,
    // whose bytes reversed are 192.0.2.254.
    EXPECT_EQ(defaultGatewayFromRouteTable(routes, "eth0"), ip(192, 0, 2, 254)) << "the route of lowest metric";
    EXPECT_EQ(defaultGatewayFromRouteTable(routes, "wlan0"), ip(192, 168, 1, 1));
    // Flags 0002 mark a gateway but lack the up bit 0001, which the 0003 of the other routes
    // contains.
    EXPECT_EQ(defaultGatewayFromRouteTable(routes, "eth1"), 0u) << "a route that is not up";
    EXPECT_EQ(defaultGatewayFromRouteTable(routes, "eth2"), 0u) << "not a default route";
    EXPECT_EQ(defaultGatewayFromRouteTable(routes, "eth"), 0u) << "names match whole";
    EXPECT_EQ(defaultGatewayFromRouteTable("", "eth0"), 0u);
}

// Reads the adapters of the machine the test runs on, so it checks only what holds on any machine:
// ascending indices and no loopback. An empty table passes too.
TEST(AdapterSystem, MachineTableHoldsNoLoopback)
{
    NetworkAdapters table(makeSystemAdapterSource());
    EXPECT_TRUE(table.refresh(false));
    const std::vector<uint32_t> indices = table.interfaceIndices();
    EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            EXPECT_FALSE(table.isKnownInterface(uint32_t(interface.index())));
        }
    }
}

TEST(AdapterSystem, NoLocalSubnetHoldsALoopbackAddress)
{
    // Loopback adapters are never in the table, so KiNET never sends unicast there.
    EXPECT_FALSE(lookupAdapterForIpv4(0x7F000001u));
}

} // namespace adapter_table_test
