/*
 * Checks controller discovery from the bytes of a single datagram up to real sockets on the
 * loop-back interface. The datagram and settings tests call parsing functions directly. The
 * interface monitor tests hand the monitor made-up interface lists and call poll themselves, so
 * the machine's own interfaces play no part. The later tests open real sockets, with
 * FakeController answering in the same process, so both ends move only while waitFor or spin runs
 * the event loop. Where the outcome depends on what the machine allows, such as free ports or
 * multicast on loop-back, a test skips instead of failing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include "comms/discovery_controller.h"
#include "comms/discovery_datagram.h"
#include "comms/network_interface_monitor.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "project/build_info.h"

namespace discovery_test {

using Discovery::ReplyMap;

QByteArray hex(const char* text)
{
    // The spaces only group the bytes for the reader: "00 F8" gives the two bytes 0x00 and 0xF8.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

using comms_test::spin;
using comms_test::waitFor;

TEST(DiscoveryDatagram, RequestBytesAndReplyChecks)
{
    // Bytes 2 and 3 hold the total length, here 6. The last byte brings the sum of all bytes to 0
    // modulo 256: 01 + 01 + 00 + 06 + 00 + F8 = 0x100.
    EXPECT_EQ(Discovery::buildRequest(), hex("01 01 00 06 00 F8"));
    EXPECT_TRUE(Discovery::isRequest(hex("01 01 00 06 00 F8")));

    const QByteArray reply = Discovery::buildReply("(a=1)");
    // The length counts the whole datagram: 4 header bytes, 5 text bytes, a zero byte and the
    // checksum make 11, or 0x0B.
    EXPECT_EQ(reply.left(4), hex("01 02 00 0B"));
    EXPECT_EQ(Discovery::parseReply(reply), (ReplyMap{{QStringLiteral("a"), QStringLiteral("1")}}));

    // Each altered copy breaks one thing only, so a refusal can be traced to one check. Here the
    // sum becomes 1.
    QByteArray badSum = reply;
    badSum[badSum.size() - 1] = char(badSum.back() + 1);
    // The length field says 12 for a datagram of 11 bytes. With the checksum corrected, nothing
    // but the length can cause the refusal.
    QByteArray longLength = reply;
    longLength[3] = char(reply.size() + 1);
    longLength[longLength.size() - 1] = char(longLength.back() - 1); // keep the sum 0
    // The length drops from 11 to 6, so the checksum goes up by the same 5 to keep the sum over
    // all 11 bytes at 0.
    QByteArray shortLength = reply;
    shortLength[3] = char(6);
    shortLength[shortLength.size() - 1] = char(shortLength.back() + (reply.size() - 6));
    struct Row
    {
        const char* what;
        QByteArray datagram;
        bool accepted;
    };
    // The row with protocol byte 2 has a true length of 5 and a sum of 0x100, so only its first
    // byte can get it refused.
    const Row rows[] = {
        {"a valid reply", reply, true},
        {"a sum other than 0", badSum, false},
        {"a length field beyond the datagram", longLength, false},
        {"a shorter length field; the checksum still covers every byte", shortLength, true},
        {"a request is not a reply", Discovery::buildRequest(), false},
        {"protocol byte 2", hex("02 02 00 05 F7"), false},
        {"four bytes", hex("01 02 00 04"), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Discovery::parseReply(row.datagram).has_value(), row.accepted) << row.what;
}

TEST(DiscoveryDatagram, ReplyTextPairs)
{
    struct Row
    {
        const char* text;
        ReplyMap pairs;
    };
    // The rows fix the parsing rules: the first of two equal keys wins, a pair splits at its first
    // equals sign, text that does not start with a bracket gives nothing, and stray characters
    // after a closing bracket are passed over. Values may contain spaces.
    const Row rows[] = {
        {"(a=1),(b=2)", {{"a", "1"}, {"b", "2"}}},
        {"(a=1),(a=2)", {{"a", "1"}}},
        {"(a=b=c)", {{"a", "b=c"}}},
        {"x(a=1)", {}},
        {"(a=1)x,(b=2)", {{"a", "1"}, {"b", "2"}}},
        {"", {}},
        {"(type=VGK),(serial=S 1),(version=1.2.3)", {{"type", "VGK"}, {"serial", "S 1"}, {"version", "1.2.3"}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Discovery::parseReplyText(QString::fromUtf8(row.text)), row.pairs) << row.text;
}

TEST(DiscoveryDatagram, TextWithoutZeroByteStaysInsideTheDatagram)
{
    // 1021 bytes: header, 1016 text bytes without a terminator, checksum.
    QByteArray datagram = hex("01 02 03 FD");
    // 3 + 1012 + 1 characters make the 1016 text bytes. The closing bracket sits directly before
    // the checksum, so only the length can tell the parser where the text ends.
    datagram += "(k=" + QByteArray(1012, 'v') + ')';
    // Computed over the 1020 bytes present so far; appending it brings the whole datagram's sum to
    // 0.
    datagram += char(Discovery::checksumOf(datagram));
    ASSERT_EQ(datagram.size(), Discovery::MAX_REPLY_SIZE);
    const auto pairs = Discovery::parseReply(QByteArray(datagram)); // an exact copy, for the sanitisers
    // Must be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(pairs.has_value());
    EXPECT_EQ(pairs->at(QStringLiteral("k")), QString(1012, QLatin1Char('v')));
}

TEST(DiscoverySettings, ReadsItsKeysAndKeepsDefaultsForUnreadableOnes)
{
    // A private folder keeps the test away from the user's own settings; it is removed when the
    // test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings settings(folder.filePath(QStringLiteral("discovery.ini")), QSettings::IniFormat);
    EXPECT_EQ(DiscoverySettings::read(settings), DiscoverySettings()) << "an empty group gives the protocol's values";
    EXPECT_EQ(DiscoverySettings().requestDestination(), QHostAddress(QStringLiteral("239.192.38.7")));
    EXPECT_EQ(DiscoverySettings().port, 38007);

    settings.setValue(QStringLiteral("destination"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("port"), 40123);
    settings.setValue(QStringLiteral("interfaces"), QStringList{QStringLiteral("lo")});
    settings.setValue(QStringLiteral("group"), QStringLiteral("10.0.0.1")); // not a group: ignored
    const DiscoverySettings read = DiscoverySettings::read(settings);
    EXPECT_EQ(read.requestDestination(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(read.port, 40123);
    EXPECT_EQ(read.interfaceNames, QStringList{QStringLiteral("lo")});
    EXPECT_EQ(read.group, DiscoverySettings().group);
    // 70000 does not fit a 16-bit port. Cut to 16 bits it would read as 4464, so getting 38007
    // shows that the value was refused, not truncated.
    settings.setValue(QStringLiteral("port"), 70000);
    EXPECT_EQ(DiscoverySettings::read(settings).port, 38007);
}

// The interfaces a test defines, with their addresses.
struct FakeInterfaces
{
    // Tests edit this list in place between polls to play a change of address or a lost interface.
    std::vector<NetworkInterfaceMonitor::InterfaceEntry> entries;

    // The usable flag sets both up and canMulticast. A test that needs just one of them changed
    // edits the entry afterwards.
    void add(int index, std::vector<std::pair<const char*, int>> addresses, bool usable = true)
    {
        NetworkInterfaceMonitor::InterfaceEntry entry;
        entry.index = index;
        entry.name = QStringLiteral("if%1").arg(index);
        entry.up = usable;
        entry.canMulticast = usable;
        for (const auto& [address, prefix] : addresses)
            entry.addresses.push_back({QHostAddress(QString::fromLatin1(address)), prefix});
        entries.push_back(entry);
    }
};

// One call of the monitor's callback. Tests fill it with braces, so the order of the fields
// matters; the defaulted comparison lets whole report lists be compared, order included.
struct Report
{
    NetworkInterfaceMonitor::InterfaceState state;
    int index;
    QString address;
    int prefix;
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Report.
void PrintTo(const Report& report, std::ostream* out)
{
    *out << report.state << " " << report.index << " " << report.address.toStdString() << "/" << report.prefix;
}

// Drives a NetworkInterfaceMonitor over a fake interface list and records what it reports. A test
// fills interfaces, calls start, then edits the list and calls poll.
class InterfaceMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source reads the list anew at each call, so edits made after start are seen by the
        // next poll.
        monitor.setInterfaceSource([this] { return interfaces.entries; });
    }
    void start()
    {
        // The report is stored before accept decides, so refused addresses show up in reports as
        // well.
        monitor.start([this](NetworkInterfaceMonitor::InterfaceState state, int index, const QHostAddress& address, int prefix) {
            reports.push_back({state, index, address.toString(), prefix});
            return accept(address);
        });
    }

    FakeInterfaces interfaces;
    NetworkInterfaceMonitor monitor;
    std::vector<Report> reports;
    std::function<bool(const QHostAddress&)> accept = [](const QHostAddress&) { return true; };
};

TEST_F(InterfaceMonitorTest, ReportsTheFirstAcceptedAddressOncePerInterface)
{
    interfaces.add(2, {{"fe80::1", 64}, {"10.0.0.5", 24}, {"10.1.0.5", 16}});
    accept = [](const QHostAddress& address) { return address != QHostAddress(QStringLiteral("10.0.0.5")); };
    start();
    const std::vector<Report> expected{{NetworkInterfaceMonitor::InterfaceAdded, 2, "10.0.0.5", 24},
                                       {NetworkInterfaceMonitor::InterfaceAdded, 2, "10.1.0.5", 16}};
    EXPECT_EQ(reports, expected);
    reports.clear();
    monitor.poll();
    EXPECT_TRUE(reports.empty()) << "an unchanged interface is not reported again";
}

TEST_F(InterfaceMonitorTest, OneInterfacePerSubnetAndNoneWithoutMulticastOrLoopback)
{
    interfaces.add(2, {{"192.168.1.10", 24}});
    interfaces.add(3, {{"192.168.1.20", 24}});
    interfaces.add(4, {{"172.16.0.1", 12}}, false);
    interfaces.add(1, {{"127.0.0.1", 8}});
    interfaces.add(5, {{"10.9.9.9", -1}});
    start();
    EXPECT_EQ(reports, (std::vector<Report>{{NetworkInterfaceMonitor::InterfaceAdded, 2, "192.168.1.10", 24}}));
}

TEST_F(InterfaceMonitorTest, LostAndChangedAddressesAreReportedGoneThenNew)
{
    interfaces.add(2, {{"10.0.0.5", 24}});
    start();
    interfaces.entries[0].addresses[0].address = QHostAddress(QStringLiteral("10.0.0.6"));
    reports.clear();
    monitor.poll();
    EXPECT_EQ(reports, (std::vector<Report>{{NetworkInterfaceMonitor::InterfaceRemoved, 2, "10.0.0.5", 24}}))
        << "gone, with the address stored when it was reported";
    reports.clear();
    monitor.poll();
    EXPECT_EQ(reports, (std::vector<Report>{{NetworkInterfaceMonitor::InterfaceAdded, 2, "10.0.0.6", 24}}));
    interfaces.entries.clear();
    reports.clear();
    monitor.poll();
    EXPECT_EQ(reports, (std::vector<Report>{{NetworkInterfaceMonitor::InterfaceRemoved, 2, "10.0.0.6", 24}}));
}

TEST_F(InterfaceMonitorTest, NamedInterfacesMayBeLoopback)
{
    interfaces.add(1, {{"127.0.0.1", 8}});
    interfaces.entries[0].loopback = true;
    interfaces.entries[0].name = QStringLiteral("lo");
    // A stock loop-back interface cannot multicast; named, it takes part all the same.
    interfaces.entries[0].canMulticast = false;
    interfaces.add(2, {{"10.0.0.5", 24}});
    interfaces.add(3, {{"10.1.0.5", 24}});
    // Position 2 in the list is if3, the third one added. It is named but down, while if2 is
    // usable but not named; neither may be reported.
    interfaces.entries[2].up = false;
    monitor.setInterfaceNames({QStringLiteral("lo"), QStringLiteral("if3")});
    start();
    EXPECT_EQ(reports, (std::vector<Report>{{NetworkInterfaceMonitor::InterfaceAdded, 1, "127.0.0.1", 8}}))
        << "a named interface that is down does not";
}

TEST(SessionPort, TakesTheFirstFreePortAndGivesUpAfterTheRange)
{
    const QHostAddress local = QHostAddress::LocalHost;
    // Hold every port of the range that this test can take; the others are taken already.
    std::vector<std::unique_ptr<QUdpSocket>> holders;
    for (uint16_t port = DiscoverySettings::FIRST_SESSION_PORT;
         port < DiscoverySettings::FIRST_SESSION_PORT + DiscoverySettings::SESSION_PORT_COUNT; ++port) {
        auto holder = std::make_unique<QUdpSocket>();
        // Without sharing, a port held here cannot be bound a second time, which is what makes the
        // range look full to bindSessionPort.
        if (holder->bind(local, port, QAbstractSocket::DontShareAddress))
            holders.push_back(std::move(holder));
    }
    QUdpSocket socket;
    EXPECT_FALSE(bindSessionPort(socket, local)) << "all 40 ports taken";
    if (holders.empty())
        GTEST_SKIP() << "every port of the range is held by other programs";
    // The port is read before pop_back destroys the socket and frees it. It is then the only port
    // of the range known to be free, so bindSessionPort has to walk past the others to reach it.
    const uint16_t freed = holders.back()->localPort();
    holders.pop_back();
    ASSERT_TRUE(bindSessionPort(socket, local));
    EXPECT_EQ(socket.localPort(), freed);
}

class DiscoveryOnLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sessions come first because the discovery reply names the session port, which is 0 until
        // the fake listens.
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDiscovery());
        DiscoverySettings settings;
        settings.destination = QHostAddress::LocalHost;
        settings.port = fake.discoveryPort();
        discovery.setSettings(settings);
        // The interface has to exist before start, since start sends its first request at once.
        discovery.addInterface(LOOPBACK_INDEX, QHostAddress::LocalHost);
        ASSERT_TRUE(discovery.hasInterface(LOOPBACK_INDEX));
        discovery.start([this](const ReplyMap& pairs, const QHostAddress& sender, uint16_t, int index) {
            replies.push_back(pairs);
            senders.push_back(sender);
            indices.push_back(index);
        });
    }

    // Asks once more and waits until the fake has seen the request and its answer, if
    // any, had time to arrive.
    void askAndSettle()
    {
        // Both counts are taken before the request goes out, so that earlier requests and replies
        // cannot satisfy the waits. A failed ASSERT in here leaves only this helper, not the test
        // that called it.
        const int seen = fake.discoveryRequestsSeen();
        const size_t heard = replies.size();
        discovery.sendDiscoveryRequest();
        ASSERT_TRUE(waitFor([&] { return fake.discoveryRequestsSeen() > seen; }));
        // The result is ignored on purpose: silence is a valid outcome for the caller to judge,
        // and it costs the full 300 ms.
        waitFor([&] { return replies.size() > heard; }, 300);
    }

    static constexpr int LOOPBACK_INDEX = 1;
    FakeController fake;
    DiscoveryController discovery;
    std::vector<ReplyMap> replies;
    std::vector<QHostAddress> senders;
    std::vector<int> indices;
};

TEST_F(DiscoveryOnLoopbackTest, TheFakeAnswersWithItsPairs)
{
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); })) << "start asks at once; requests seen " << fake.discoveryRequestsSeen();
    const ReplyMap& pairs = replies.front();
    EXPECT_EQ(pairs.at(QStringLiteral("type")), QStringLiteral("VGK"));
    EXPECT_EQ(pairs.at(QStringLiteral("serial")), QStringLiteral("FAKE0001"));
    EXPECT_EQ(pairs.at(QStringLiteral("version")), BuildInfo::softwareVersion().toString());
    EXPECT_EQ(pairs.at(QStringLiteral("port")), QString::number(fake.sessionPort()));
    EXPECT_EQ(pairs.at(QStringLiteral("subnet")), QStringLiteral("8"));
    EXPECT_EQ(senders.front(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(indices.front(), LOOPBACK_INDEX);
}

TEST_F(DiscoveryOnLoopbackTest, ScriptedDropMoveRekeyAndBadChecksum)
{
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));

    fake.setDropReplies(true);
    // Cleared only after the reply to start's own request has arrived; a late one would otherwise
    // look like an answer to the next request.
    replies.clear();
    askAndSettle();
    EXPECT_TRUE(replies.empty()) << "a dropped reply";
    fake.setDropReplies(false);

    fake.setBadChecksum(true);
    askAndSettle();
    EXPECT_TRUE(replies.empty()) << "a reply whose sum is not 0 is dropped";
    fake.setBadChecksum(false);

    fake.moveTo(QHostAddress(QStringLiteral("127.0.0.2")), 16);
    fake.rekey(QStringLiteral("KDMX-3"), QStringLiteral("NEW1"));
    askAndSettle();
    // Exactly one reply also shows that neither the dropped nor the damaged one turned up late.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].at(QStringLiteral("ipv4")), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(replies[0].at(QStringLiteral("subnet")), QStringLiteral("16"));
    EXPECT_EQ(replies[0].at(QStringLiteral("type")), QStringLiteral("KDMX-3"));
    EXPECT_EQ(fake.key(), NodeKey::ownModel(10, QStringLiteral("NEW1")));

    discovery.removeInterface(LOOPBACK_INDEX);
    EXPECT_FALSE(discovery.hasInterface(LOOPBACK_INDEX));
    const int seen = fake.discoveryRequestsSeen();
    discovery.sendDiscoveryRequest();
    // Gives a request that should not exist time to reach the fake, which is still listening.
    spin(100);
    EXPECT_EQ(fake.discoveryRequestsSeen(), seen) << "no socket, no request";
}

TEST_F(DiscoveryOnLoopbackTest, StopClearsTheCallbackAndTheSockets)
{
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    discovery.stop();
    EXPECT_EQ(discovery.interfaceCount(), 0);
    replies.clear();
    discovery.sendDiscoveryRequest();
    spin(100);
    EXPECT_TRUE(replies.empty());
}

TEST(FakeControllerSessions, RecordsFramesSentOverTcp)
{
    FakeController fake;
    ASSERT_TRUE(fake.listenForSessions());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, fake.sessionPort());
    ASSERT_TRUE(waitFor([&] { return fake.sessionCount() == 1 && client.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray request = hex("93 81 7F 5D 00 00 00 0C 00 20 00 00");
    // Five bytes of noise and then 5 of the frame's 12 bytes: the reader has to find the start of
    // the frame and keep the partial frame until the rest arrives.
    client.write(QByteArray("noise") + request.left(5));
    client.flush();
    // Lets the first part be read on its own, so that the frame really arrives in two pieces.
    spin(50);
    client.write(request.mid(5));
    ASSERT_TRUE(waitFor([&] { return fake.receivedFrames().size() == 1; }));
    EXPECT_EQ(fake.receivedFrames().front(), request);

    int64_t now = 0;
    fake.setTickSource([&] { return now; });
    fake.setSessionIdleTimeout(500);
    // The session was opened on the real clock. This second frame stamps it with the test's time
    // 0, from which the idle time below is counted.
    client.write(request);
    ASSERT_TRUE(waitFor([&] { return fake.receivedFrames().size() == 2; }));
    // The limit itself is still allowed: 500 - 0 is not more than 500, while 501 is.
    now = 500;
    fake.expireIdleSessions();
    EXPECT_EQ(fake.sessionCount(), 1);
    now = 501;
    fake.expireIdleSessions();
    EXPECT_EQ(fake.sessionCount(), 0) << "idle past the time-out";
    EXPECT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

// The multicast road: the request goes to the group on the loop-back interface only.
TEST(DiscoveryMulticast, GroupRequestOnLoopback)
{
    QNetworkInterface loopback;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            loopback = interface;
    }
    if (!loopback.isValid() || !loopback.flags().testFlag(QNetworkInterface::CanMulticast))
        GTEST_SKIP() << "the loop-back interface does not carry multicast here, and discovery traffic may not leave it";

    FakeController fake;
    ASSERT_TRUE(fake.listenForSessions());
    // Port 0 lets the system choose a free number. The probe is closed again so that the fake can
    // bind that number.
    QUdpSocket probe; // a free port for the group
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.localPort();
    probe.close();
    const DiscoverySettings settings;
    if (!fake.listenForDiscoveryGroup(settings.group, port, loopback))
        GTEST_SKIP() << "cannot join the discovery group on the loop-back interface";

    DiscoveryController discovery;
    DiscoverySettings groupSettings;
    // The destination stays unset, so requests go to the group. Only the port differs from the
    // defaults.
    groupSettings.port = port;
    discovery.setSettings(groupSettings);
    discovery.addInterface(loopback.index(), QHostAddress::LocalHost);
    if (!discovery.hasInterface(loopback.index()))
        GTEST_SKIP() << "the discovery socket cannot join the group on the loop-back interface";
    std::vector<ReplyMap> replies;
    discovery.start([&](const ReplyMap& pairs, const QHostAddress&, uint16_t, int) { replies.push_back(pairs); });
    if (!waitFor([&] { return fake.discoveryRequestsSeen() > 0; }, 2000))
        GTEST_SKIP() << "multicast sent on the loop-back interface does not come back here";
    // From here on a missing reply is a failure, not a reason to skip: the request has been seen,
    // and the answer goes directly to its sender.
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    EXPECT_EQ(replies.front().at(QStringLiteral("serial")), QStringLiteral("FAKE0001"));
}

} // namespace discovery_test
