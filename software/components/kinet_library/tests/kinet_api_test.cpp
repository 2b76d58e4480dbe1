#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kinet_library/kinet_api.h"
#include "kinet_library/kinet_discovery.h"
#include "os/clock.h"
#include "os/net/network_adapter_source.h"
#include "os/net/network_adapters.h"
#include "os/net/udp_socket.h"
#include "kinet_fake_supply.h"

// Every datagram here stays on 127.0.0.0/8: the scan binds 127.0.0.3 and its discover goes
// to the fake supply's port on 127.0.0.1, never to a broadcast address.
namespace kinet_api_test {

using namespace kinet_fake_supply;

uint16_t typeOf(const Bytes& pdu)
{
    return uint16_t(pdu[6] | (pdu[7] << 8));
}

std::map<uint16_t, Bytes> byType(const std::vector<Bytes>& pdus)
{
    std::map<uint16_t, Bytes> types;
    for (const Bytes& pdu : pdus)
        types[typeOf(pdu)] = pdu;
    return types;
}

TEST(KinetApiPdus, DiscoverAndRequestsAreTheDocumentedBytes)
{
    uint8_t buffer[KinetApi::BUFFER_SIZE];
    ASSERT_EQ(KinetApi::buildDiscover(buffer), 16);
    EXPECT_EQ(Bytes(buffer, buffer + 16),
              (Bytes{0x04, 0x01, 0xDC, 0x4A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x01, 0xFA, 0xFA}));
    ASSERT_EQ(KinetApi::buildPortInfoRequest(buffer, 1), 16);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 8), (Bytes{0x01, 0x00, 0x01, 0x02}));
    ASSERT_EQ(KinetApi::buildPortInfoRequest(buffer, 2), 16);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 8), (Bytes{0x02, 0x00, 0x07, 0x02}));
    ASSERT_EQ(KinetApi::buildPortQuery(buffer), 16);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 16), (Bytes{0x01, 0x00, 0x0A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(KinetApiPdus, PortDataFormsPadShortDataToTwentyFourBytes)
{
    uint8_t buffer[KinetApi::BUFFER_SIZE];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(KinetApi::buildPortData(buffer, 1, 0, nullptr, 512), 533);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 21),
              (Bytes{0x01, 0x00, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(KinetApi::buildPortData(buffer, 2, 0, nullptr, 512), 536);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 24), (Bytes{0x02, 0x00, 0x08, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                                                     0, 0, 0, 0x00, 0x02, 0, 0}));
    EXPECT_EQ(Bytes(buffer + 24, buffer + 536), Bytes(512, 0));

    const uint8_t three[] = {1, 2, 3};
    std::memset(buffer, 0xEE, sizeof buffer);
    ASSERT_EQ(KinetApi::buildPortData(buffer, 2, 5, three, 3), 48);
    EXPECT_EQ(buffer[16], 5);
    EXPECT_EQ(buffer[20] | (buffer[21] << 8), 24) << "the length field holds at least 24";
    Bytes expected(24, 0);
    std::copy(three, three + 3, expected.begin());
    EXPECT_EQ(Bytes(buffer + 24, buffer + 48), expected);
}

TEST(KinetApiReplies, DiscoverRepliesOfBothVersionsRoundTrip)
{
    for (int version : {1, 2}) {
        const Bytes reply = discoverReply(version, 0x0A000102, "Name", "M:A D:B #:1");
        KinetScanEvent supply;
        ASSERT_TRUE(KinetApi::readDiscoverReply(reply.data(), int(reply.size()), supply)) << version;
        EXPECT_EQ(supply.address, 0x0A000102u);
        EXPECT_EQ(supply.mac, (std::array<uint8_t, 6>{0x00, 0x0A, 0xC5, 0x12, 0x34, 0x56}));
        EXPECT_EQ(supply.protocolVersion, version);
        EXPECT_EQ(supply.serialNumber, version == 1 ? 0x05060708ull : 0x0102030405060708ull);
        EXPECT_EQ(supply.furtherValue, 0xCAFEu);
        EXPECT_EQ(supply.name, "Name");
        EXPECT_EQ(supply.description, "M:A D:B #:1");

        // A second text cut off by the datagram's end is not taken; a first one neither.
        Bytes cut(reply.begin(), reply.end() - 1);
        ASSERT_TRUE(KinetApi::readDiscoverReply(cut.data(), int(cut.size()), supply));
        EXPECT_EQ(supply.name, "Name");
        EXPECT_EQ(supply.description, "");
        cut.resize(version == 1 ? 34 : 38);
        ASSERT_TRUE(KinetApi::readDiscoverReply(cut.data(), int(cut.size()), supply));
        EXPECT_EQ(supply.name, "");
        cut.resize(version == 1 ? 31 : 35);
        EXPECT_FALSE(KinetApi::readDiscoverReply(cut.data(), int(cut.size()), supply)) << "fields past the end";
    }
}

TEST(KinetApiReplies, PortRepliesAreCheckedAgainstTheDatagram)
{
    std::vector<KinetScanEvent> events;
    const auto collect = [&](const KinetScanEvent& event) { events.push_back(event); };

    // 0x0208: a kind-3 entry with 16 data bytes (two 64-bit values), then a kind-4 entry
    // 20 bytes after the first one's start.
    Bytes reply = header(2, KinetApi::PortInfoReplyV2);
    reply.push_back(2);
    putLe(reply, 0, 3);
    for (uint8_t b : {3, 3, 16, 0})
        reply.push_back(b);
    putLe(reply, 0x1111111122222222ull, 8);
    putLe(reply, 0x3333333344444444ull, 8);
    for (uint8_t b : {4, 4, 6, 0})
        reply.push_back(b);
    putLe(reply, 0x0000AABBCCDDEEFFull, 6);
    ASSERT_TRUE(KinetApi::readPortReply(reply.data(), int(reply.size()), SUPPLY, collect));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, KinetScanEvent::PortValue64);
    EXPECT_EQ(events[0].port, 3u);
    EXPECT_EQ(events[0].value, 0x1111111122222222ull);
    EXPECT_EQ(events[1].value, 0x3333333344444444ull);
    EXPECT_EQ(events[2].kind, KinetScanEvent::PortValue48);
    EXPECT_EQ(events[2].port, 4u);
    EXPECT_EQ(events[2].value, 0xAABBCCDDEEFFull);
    EXPECT_EQ(events[2].address, SUPPLY);

    // Truncated data, or a count beyond the entries present: nothing at all is reported.
    events.clear();
    const Bytes cut(reply.begin(), reply.end() - 1);
    EXPECT_FALSE(KinetApi::readPortReply(cut.data(), int(cut.size()), SUPPLY, collect));
    Bytes overCounted = reply;
    overCounted[12] = 3;
    EXPECT_FALSE(KinetApi::readPortReply(overCounted.data(), int(overCounted.size()), SUPPLY, collect));
    Bytes list = header(1, KinetApi::PortListReply);
    list.push_back(4);
    putLe(list, 0, 3 + 8 * 3);
    EXPECT_FALSE(KinetApi::readPortReply(list.data(), int(list.size()), SUPPLY, collect));
    EXPECT_TRUE(events.empty());

    // 0x0206: the byte sum on port 1, nothing when it is 0.
    Bytes sum = header(1, KinetApi::PortSumReply);
    for (uint8_t b : {0, 0, 0, 0})
        sum.push_back(b);
    EXPECT_TRUE(KinetApi::readPortReply(sum.data(), int(sum.size()), SUPPLY, collect));
    EXPECT_TRUE(events.empty());
    sum[13] = 5;
    sum[15] = 250;
    KinetApi::readPortReply(sum.data(), int(sum.size()), SUPPLY, collect);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, KinetScanEvent::SecondPortValue32);
    EXPECT_EQ(events[0].port, 1u);
    EXPECT_EQ(events[0].value, 255u);
}

// Scans the fake through a table that holds only 127.0.0.3 and ends the scan once the
// wanted number of port events came back.
class KinetScanTest : public ::testing::Test
{
protected:
    std::vector<KinetScanEvent> scan(FakeSupply& supply, bool consent, size_t portEvents,
                                     uint32_t interfaceAddress = INTERFACE)
    {
        NetworkAdapters adapters(std::make_unique<OneAdapter>(interfaceAddress));
        std::atomic<bool> abort{false};
        KinetApi::Settings settings;
        settings.adapters = &adapters;
        settings.scanAddress = SUPPLY;
        settings.port = supply.port();
        settings.abort = &abort;
        settings.durationMs = 3000;
        settings.blankConsent = [&](const KinetScanEvent& found) {
            EXPECT_EQ(found.address, SUPPLY) << "consent is asked with the supply found";
            return consent;
        };
        std::vector<KinetScanEvent> events;
        size_t ports = 0;
        KinetApi::scan(INTERFACE_INDEX, [&](const KinetScanEvent& event) {
            events.push_back(event);
            if (event.kind >= KinetScanEvent::PortList && ++ports >= portEvents)
                abort = true;
            // A scan started while one runs returns at once.
            int nested = 0;
            KinetApi::scan(INTERFACE_INDEX, [&](const KinetScanEvent&) { ++nested; }, settings);
            EXPECT_EQ(nested, 0);
        }, settings);
        return events;
    }
};

TEST_F(KinetScanTest, VersionOneSupplyGetsTheDmxOutBlankAndTheVersionOneRequest)
{
    FakeSupply supply(1);
    const auto events = scan(supply, true, 1);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, KinetScanEvent::SupplyFound);
    EXPECT_EQ(events[0].name, "PDS-60");
    EXPECT_EQ(events.back().kind, KinetScanEvent::PortValue32);
    EXPECT_EQ(events.back().port, 1u);
    EXPECT_EQ(events.back().value, 77u);

    const auto types = byType(supply.received());
    ASSERT_TRUE(types.count(KinetApi::Discover));
    ASSERT_TRUE(types.count(KinetApi::DmxOut));
    EXPECT_EQ(types.at(KinetApi::DmxOut).size(), 533u);
    EXPECT_TRUE(types.count(KinetApi::PortInfoRequestV1));
    EXPECT_FALSE(types.count(KinetApi::PortQuery));
    EXPECT_FALSE(types.count(KinetApi::PortOut));
}

TEST_F(KinetScanTest, VersionTwoSupplyGetsThePortOutBlankThePortQueryAndTheVersionTwoRequest)
{
    FakeSupply supply(2);
    const auto events = scan(supply, true, 2);
    std::map<int, KinetScanEvent> byKind;
    for (const auto& event : events)
        byKind[event.kind] = event;
    ASSERT_TRUE(byKind.count(KinetScanEvent::PortList));
    EXPECT_EQ(byKind[KinetScanEvent::PortList].portValues, (std::map<uint32_t, uint32_t>{{1, 10}, {2, 20}}));
    ASSERT_TRUE(byKind.count(KinetScanEvent::PortValue32));
    EXPECT_EQ(byKind[KinetScanEvent::PortValue32].port, 2u);
    EXPECT_EQ(byKind[KinetScanEvent::PortValue32].value, 99u);

    const auto types = byType(supply.received());
    ASSERT_TRUE(types.count(KinetApi::PortOut));
    EXPECT_EQ(types.at(KinetApi::PortOut).size(), 536u);
    EXPECT_TRUE(types.count(KinetApi::PortQuery));
    EXPECT_TRUE(types.count(KinetApi::PortInfoRequestV2));
    EXPECT_FALSE(types.count(KinetApi::DmxOut));
}

TEST_F(KinetScanTest, WithoutConsentNoSupplyIsBlanked)
{
    FakeSupply supply(2);
    scan(supply, false, 2);
    const auto types = byType(supply.received());
    EXPECT_TRUE(types.count(KinetApi::PortInfoRequestV2));
    EXPECT_FALSE(types.count(KinetApi::PortOut));
    EXPECT_FALSE(types.count(KinetApi::DmxOut));
}

TEST(KinetScanConsent, TheTimeTakenToConsentDoesNotShortenTheScan)
{
    // The answer comes after the scan's whole duration; the replies to the requests sent
    // after it must still be read.
    FakeSupply supply(1);
    NetworkAdapters adapters(std::make_unique<OneAdapter>(INTERFACE));
    std::atomic<bool> abort{false};
    KinetApi::Settings settings;
    settings.adapters = &adapters;
    settings.scanAddress = SUPPLY;
    settings.port = supply.port();
    settings.abort = &abort;
    settings.durationMs = 300;
    // The scan's clock runs with the machine's; the answer moves it on by 450 ms at once,
    // as a user who takes that long to answer would.
    std::atomic<uint64_t> answerTime{0};
    settings.clock = [&answerTime] { return tickCount64() + answerTime.load(); };
    settings.blankConsent = [&answerTime](const KinetScanEvent&) {
        answerTime += 450;
        return true;
    };
    std::vector<int> kinds;
    KinetApi::scan(INTERFACE_INDEX, [&](const KinetScanEvent& event) {
        kinds.push_back(event.kind);
        if (event.kind == KinetScanEvent::PortValue32)
            abort = true;
    }, settings);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), int(KinetScanEvent::PortValue32)), kinds.end());
    EXPECT_TRUE(byType(supply.received()).count(KinetApi::DmxOut));
}

TEST_F(KinetScanTest, DatagramsFromTheInterfacesOwnAddressAreIgnored)
{
    // The supply shares the interface's address, as the scan's own looped-back discover would.
    FakeSupply supply(1, SUPPLY);
    NetworkAdapters adapters(std::make_unique<OneAdapter>(SUPPLY));
    KinetApi::Settings settings;
    settings.adapters = &adapters;
    settings.scanAddress = SUPPLY;
    settings.port = supply.port();
    settings.durationMs = 1200;
    settings.blankConsent = [](const KinetScanEvent&) { return true; };
    std::vector<KinetScanEvent> events;
    KinetApi::scan(INTERFACE_INDEX, [&](const KinetScanEvent& event) { events.push_back(event); }, settings);
    for (const auto& event : events)
        EXPECT_EQ(event.kind, KinetScanEvent::Progress);
    const auto types = byType(supply.received());
    EXPECT_TRUE(types.count(KinetApi::Discover));
    EXPECT_FALSE(types.count(KinetApi::DmxOut));
}

TEST(KinetApiDiscoverer, TheDiscoverySearchTurnsScanEventsIntoReplies)
{
    FakeSupply supply(2);
    NetworkAdapters adapters(std::make_unique<OneAdapter>(INTERFACE));
    KinetApi::Settings settings;
    settings.adapters = &adapters;
    settings.scanAddress = SUPPLY;
    settings.port = supply.port();
    settings.durationMs = 3000;
    setKinetDiscoverer(makeKinetApiDiscoverer(settings));
    clearKinetDiscoveryAbort();
    std::vector<KinetDiscoveryReply> replies;
    kinetDiscover(INTERFACE_INDEX, [&](const KinetDiscoveryReply& reply) {
        replies.push_back(reply);
        if (reply.kind == KinetDiscoveryReply::Device)
            abortKinetDiscovery();
    });
    setKinetDiscoverer(KinetDiscoverer());
    clearKinetDiscoveryAbort();

    std::map<int, KinetDiscoveryReply> byKind;
    for (const auto& reply : replies)
        byKind[reply.kind] = reply;
    ASSERT_TRUE(byKind.count(KinetDiscoveryReply::PowerSupply));
    EXPECT_EQ(byKind[KinetDiscoveryReply::PowerSupply].ipAddress, SUPPLY);
    EXPECT_EQ(byKind[KinetDiscoveryReply::PowerSupply].number, 2u);
    EXPECT_EQ(byKind[KinetDiscoveryReply::PowerSupply].description, "M:Maker D:PDS-60 #:123");
    ASSERT_TRUE(byKind.count(KinetDiscoveryReply::PortList));
    EXPECT_EQ(byKind[KinetDiscoveryReply::PortList].ports, (std::set<uint8_t>{1, 2}));
    ASSERT_TRUE(byKind.count(KinetDiscoveryReply::Device));
    EXPECT_EQ(byKind[KinetDiscoveryReply::Device].number, 2u);
    EXPECT_FALSE(byType(supply.received()).count(KinetApi::PortOut)) << "no consent given: nothing blanked";
}

} // namespace kinet_api_test
