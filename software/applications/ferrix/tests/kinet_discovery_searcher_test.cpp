#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include "appengine/kinet_discovery_searcher.h"
#include "appengine/orvane_flavour_definition.h"
#include "app/zelvo_app_engine.h"
#include "appengine_test_support.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "kinet_library/kinet_api.h"
#include "kinet_library/kinet_discovery.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "os/net/network_adapter_source.h"
#include "os/net/network_adapters.h"
#include "theme_test_support.h"
#include "../../../components/kinet_library/tests/kinet_fake_supply.h"

// Every datagram stays on 127.0.0.0/8: the scan binds 127.0.0.3 and sends to the fake
// supply's own port on 127.0.0.1.
namespace kinet_discovery_searcher_test {

constexpr uint32_t INTERFACE = 0x7F000003; // 127.0.0.3
constexpr int INTERFACE_INDEX = 7;

// The one adapter of the scans here, on the loop-back network.
struct LoopbackAdapter : kinet_fake_supply::OneAdapter
{
    LoopbackAdapter() : OneAdapter(INTERFACE) {}
};

QByteArray header(uint16_t version, uint16_t type)
{
    QByteArray bytes("\x04\x01\xDC\x4A", 4);
    bytes.append(char(version)).append(char(version >> 8));
    bytes.append(char(type)).append(char(type >> 8));
    bytes.append(4, '\0');
    return bytes;
}

void appendLe(QByteArray& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char(value >> (8 * i)));
}

uint16_t typeOf(const QByteArray& pdu)
{
    return uint16_t(uint8_t(pdu[6]) | (uint8_t(pdu[7]) << 8));
}

// A KiNET power supply on 127.0.0.1, served by the test's event loop: answers the discover
// with 0x0002 (version 1) or 0x000F (version 2), the requests 0x0201, 0x0207 and 0x000A
// with 0x0202, 0x0208 and 0x000B, and records every PDU it receives.
class FakeSupply : public QObject
{
public:
    explicit FakeSupply(int version) : m_version(version)
    {
        EXPECT_TRUE(m_socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        connect(&m_socket, &QUdpSocket::readyRead, this, &FakeSupply::answer);
    }

    uint16_t port() const { return m_socket.localPort(); }
    const std::vector<QByteArray>& received() const { return m_received; }
    // Waits for datagrams and answers them without running the event loop, so that what
    // others post to the GUI thread meanwhile stays queued.
    bool answerWithoutEventLoop(uint16_t type, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (count(type) == 0 && waited.elapsed() < timeoutMs)
            m_socket.waitForReadyRead(50);
        return count(type) > 0;
    }
    int count(uint16_t type) const
    {
        int n = 0;
        for (const QByteArray& pdu : m_received)
            n += pdu.size() >= 12 && typeOf(pdu) == type;
        return n;
    }
    QByteArray first(uint16_t type) const
    {
        for (const QByteArray& pdu : m_received)
            if (pdu.size() >= 12 && typeOf(pdu) == type)
                return pdu;
        return {};
    }

private:
    void answer()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_socket.receiveDatagram();
            const QByteArray pdu = datagram.data();
            m_received.push_back(pdu);
            if (pdu.size() < 12)
                continue;
            QByteArray reply;
            switch (typeOf(pdu)) {
            case KinetApi::Discover:
                reply = discoverReply();
                break;
            case KinetApi::PortInfoRequestV1:
                reply = header(1, KinetApi::PortInfoReplyV1);
                appendLe(reply, 1, 4);
                break;
            case KinetApi::PortInfoRequestV2:
                reply = header(2, KinetApi::PortInfoReplyV2);
                reply.append(char(1)).append(3, '\0');
                reply.append(char(2)).append(char(1)).append(char(4)).append('\0'); // port 2, kind 1, 4 bytes
                appendLe(reply, 1, 4);
                break;
            case KinetApi::PortQuery:
                reply = header(1, KinetApi::PortListReply);
                reply.append(char(2)).append(3, '\0');
                for (char port : {1, 2})
                    reply.append(port).append(char(0)).append(6, '\0');
                break;
            default:
                break;
            }
            if (!reply.isEmpty())
                m_socket.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }

    QByteArray discoverReply() const
    {
        QByteArray reply = header(1, m_version == 1 ? KinetApi::DiscoverReplyV1 : KinetApi::DiscoverReplyV2);
        reply.append("\x7F\x00\x00\x01", 4); // the supply, in network order
        reply.append("\x00\x0A\xC5\x01\x02\x03", 6);
        appendLe(reply, uint16_t(m_version), 2);
        appendLe(reply, 0x12340000ull, m_version == 1 ? 4 : 8);
        appendLe(reply, 0, 4);
        reply.append("Stage left").append('\0').append("M:Maker D:PDS-60 #:42").append('\0');
        return reply;
    }

    int m_version;
    QUdpSocket m_socket;
    std::vector<QByteArray> m_received;
};

// Delivers events until the condition holds, for at most five seconds.
template <class Condition>
bool processUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// Answers every message box with the button of the role, counting the boxes.
class MessageBoxAnswers
{
public:
    explicit MessageBoxAnswers(QMessageBox::ButtonRole role)
    {
        Korvel::setMessageBoxRunner([this, role](QMessageBox& box) {
            ++asked;
            text = box.text();
            for (QAbstractButton* button : box.buttons()) {
                if (box.buttonRole(button) == role) {
                    button->click();
                    return;
                }
            }
        });
    }
    ~MessageBoxAnswers() { Korvel::setMessageBoxRunner({}); }

    int asked = 0;
    QString text;
};

const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

class KinetDiscoverySearcherTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.reset();
        clearKinetDiscoveryAbort();
    }

    // Makes the engine and points its scan at the fake supply.
    void makeEngine(const FakeSupply& supply)
    {
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        KinetSearchSettings settings;
        settings.scanAddress = QHostAddress(QStringLiteral("127.0.0.1"));
        settings.port = supply.port();
        engine->deviceServices().kinetDiscoverySearcher()->setSettings(settings, &adapters);
    }

    void finishScan()
    {
        DiscoveredKinetPowerSupplies* table = engine->deviceServices().discoveredKinetPowerSupplies();
        table->cancelScan();
        EXPECT_TRUE(processUntil([table] { return !table->isScanning(); }));
        QCoreApplication::processEvents();
    }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    NetworkAdapters adapters{std::make_unique<LoopbackAdapter>()};
    std::unique_ptr<ZelvoAppEngine> engine;
};

TEST(KinetSearchSettings, ReadTakesTheScanAddressAndPortAndKeepsTheProtocolsDefaultsOtherwise)
{
    QTemporaryDir folder;
    QSettings empty(folder.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    const KinetSearchSettings defaults = KinetSearchSettings::read(empty);
    EXPECT_EQ(defaults, KinetSearchSettings());
    EXPECT_TRUE(defaults.scanAddress.isNull()) << "the interface's broadcast address";
    EXPECT_EQ(defaults.port, 6038);
    const KinetApi::Settings scan = KinetDiscoverySearcher::scanSettings(defaults, nullptr);
    EXPECT_EQ(scan.scanAddress, 0u);
    EXPECT_EQ(scan.port, 6038);

    QSettings set(folder.filePath(QStringLiteral("set.ini")), QSettings::IniFormat);
    set.setValue(QStringLiteral("KiNET/ScanAddress"), QStringLiteral("127.0.0.1"));
    set.setValue(QStringLiteral("KiNET/Port"), 16038);
    const KinetSearchSettings read = KinetSearchSettings::read(set);
    EXPECT_EQ(read.scanAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(read.port, 16038);
    EXPECT_EQ(KinetDiscoverySearcher::scanSettings(read, nullptr).scanAddress, 0x7F000001u);

    QSettings bad(folder.filePath(QStringLiteral("bad.ini")), QSettings::IniFormat);
    bad.setValue(QStringLiteral("KiNET/ScanAddress"), QStringLiteral("not an address"));
    bad.setValue(QStringLiteral("KiNET/Port"), 70000);
    EXPECT_EQ(KinetSearchSettings::read(bad), KinetSearchSettings());
}

// Per row: the supply's protocol version, the user's answer, and the blank PDU that must
// (or must not) reach the supply.
TEST_F(KinetDiscoverySearcherTest, AScanFromTheEngineBlanksTheSuppliesFoundOnlyAfterTheUserAgrees)
{
    struct Row
    {
        int version;
        QMessageBox::ButtonRole answer;
        uint16_t blankType;
        int blankSize;
    };
    const Row rows[] = {
        {1, QMessageBox::AcceptRole, KinetApi::DmxOut, 533},
        {2, QMessageBox::AcceptRole, KinetApi::PortOut, 536},
        {2, QMessageBox::RejectRole, KinetApi::PortOut, 0},
        {1, QMessageBox::RejectRole, KinetApi::DmxOut, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << ", blank size " << row.blankSize);
        FakeSupply supply(row.version);
        MessageBoxAnswers answers(row.answer);
        makeEngine(supply);
        DiscoveredKinetPowerSupplies* table = engine->deviceServices().discoveredKinetPowerSupplies();
        table->startScan({INTERFACE_INDEX});
        // The port information is asked for after the question, so its answer shows that
        // the scan went on past it.
        const uint16_t request = row.version == 1 ? KinetApi::PortInfoRequestV1 : KinetApi::PortInfoRequestV2;
        ASSERT_TRUE(processUntil([&] { return supply.count(request) > 0 && table->rowCount() == 1; }));
        processUntil([&] { return table->columnCount() > 4; });
        finishScan();

        const QByteArray discover = supply.first(KinetApi::Discover);
        // Magic, version 1, type 0x0001, sequence 0, body 0A 01 FA FA.
        EXPECT_EQ(discover, QByteArray::fromHex("0401DC4A" "0100" "0100" "00000000" "0A01FAFA"));
        EXPECT_EQ(answers.asked, 1) << "one question for the adapter's search";
        EXPECT_EQ(answers.text, QStringLiteral("Blank the outputs of the KiNET power supplies found?"));
        EXPECT_EQ(supply.count(row.blankType), row.blankSize ? 1 : 0);
        if (row.blankSize) {
            const QByteArray blank = supply.first(row.blankType);
            EXPECT_EQ(blank.size(), row.blankSize);
            // Non-zero are only the magic (4 bytes), the version's low byte, both bytes of
            // the type (0x0101 or 0x0108), the universe 0xFFFFFFFF and, in the port-out
            // form, the high byte of the length 512: the data is black.
            EXPECT_EQ(blank.count('\0'), blank.size() - (row.version == 1 ? 11 : 12));
        }
        EXPECT_EQ(supply.count(KinetApi::PortQuery), row.version >= 2 ? 1 : 0);
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("Stage left"));
        EXPECT_EQ(table->index(0, 2).data().toString(), QStringLiteral("127.0.0.1"));
        engine.reset();
    }
}

TEST_F(KinetDiscoverySearcherTest, TheEnginesEndWithdrawsTheSearchAndRefusesAQuestionStillWaiting)
{
    FakeSupply supply(2);
    MessageBoxAnswers answers(QMessageBox::AcceptRole);
    makeEngine(supply);
    engine->deviceServices().discoveredKinetPowerSupplies()->startScan({INTERFACE_INDEX});
    // The discover is answered; the question is then posted but never delivered, because
    // the engine goes before the event loop runs again.
    ASSERT_TRUE(supply.answerWithoutEventLoop(KinetApi::Discover, 10000));
    KinetDiscoverySearcher* searcher = engine->deviceServices().kinetDiscoverySearcher();
    ASSERT_NE(searcher, nullptr);
    QElapsedTimer posting;
    posting.start();
    while (searcher->questionsPosted() == 0 && posting.elapsed() < 10000)
        std::this_thread::yield();
    ASSERT_EQ(searcher->questionsPosted(), 1) << "the search waits on its question";
    QElapsedTimer ending;
    ending.start();
    engine.reset();
    EXPECT_LT(ending.elapsed(), 3000) << "the waiting search gave up at once";
    processUntil([&] { return supply.count(KinetApi::PortInfoRequestV2) > 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.asked, 0);
    EXPECT_EQ(supply.count(KinetApi::PortOut), 0) << "no answer, no blank";

    // Nothing is searched any more: a search started now sends nothing.
    const size_t before = supply.received().size();
    clearKinetDiscoveryAbort();
    int replies = 0;
    kinetDiscover(INTERFACE_INDEX, [&](const KinetDiscoveryReply&) { ++replies; });
    // A marker sent after the search reaches the supply after anything the search sent.
    QUdpSocket marker;
    const QByteArray closing("closing marker");
    marker.writeDatagram(closing, QHostAddress(QStringLiteral("127.0.0.1")), supply.port());
    ASSERT_TRUE(processUntil([&] { return !supply.received().empty() && supply.received().back() == closing; }));
    EXPECT_EQ(supply.received().size(), before + 1);
    EXPECT_EQ(replies, 0);
}

TEST_F(KinetDiscoverySearcherTest, ASecondSearcherKeepsItsSearchWhenTheFirstGoes)
{
    FakeSupply supply(1);
    MessageBoxAnswers answers(QMessageBox::RejectRole);
    auto first = std::make_unique<KinetDiscoverySearcher>(KinetSearchSettings(), &adapters);
    KinetSearchSettings settings;
    settings.scanAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    settings.port = supply.port();
    KinetDiscoverySearcher second(settings, &adapters);
    first.reset();

    // The search runs on a thread of its own, as the table's scan does, while this thread
    // serves the fake supply and the question.
    clearKinetDiscoveryAbort();
    std::atomic<int> found{0};
    std::thread search([&] {
        kinetDiscover(INTERFACE_INDEX, [&](const KinetDiscoveryReply& reply) {
            if (reply.kind == KinetDiscoveryReply::PowerSupply)
                ++found;
        });
    });
    EXPECT_TRUE(processUntil([&] { return found.load() > 0 && supply.count(KinetApi::PortInfoRequestV1) > 0; }));
    abortKinetDiscovery();
    search.join();
    clearKinetDiscoveryAbort();
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(supply.count(KinetApi::DmxOut), 0);
}

} // namespace kinet_discovery_searcher_test
