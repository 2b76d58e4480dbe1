/*
 * Runs BrevanCommsManager, and the NarvProxyClient below it, against a FakeProxy on the loopback
 * address. Both sides exchange JSON lines ended by CR LF, whose id tells the kind of message. A
 * test sends lines as the proxy and then waits with waitFor until a signal or a received id shows
 * that they were handled. QSignalSpy counts the signals, so a result reported twice is noticed as
 * well as a missing one. Long time-outs are not sat out: the running timer is found by its
 * interval and forced to expire.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>

#include "narv_test_credentials.h"
#include "narv_test_support.h"
#include "os/log_dispatch.h"
#include "processor/brevan_comms_manager.h"
#include "processor/narv_proxy_message.h"

namespace brevan_comms_manager_test {

using narv_test::FakeProxy;
using narv_test::testPairing;
using narv_test::waitFor;

// Collects the log entries written while it lives.
class LogCapture
{
public:
    // The sink keeps a bare pointer to this object, so the destructor has to remove it; a later
    // log entry would otherwise be appended to a destroyed object.
    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }
    bool contains(const QByteArray& text) const { return entries.contains(text); }
    QByteArray entries;

private:
    // Built afresh for adding and for removing; both have the same function and the same this,
    // which lets the removal name the entry that was added.
    LogSink sink() { return {&LogCapture::collect, this}; }
    static void collect(int32_t, int64_t, const char* text, void* self)
    {
        static_cast<LogCapture*>(self)->entries += text;
    }
};

class BrevanCommsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port is known only once the fake proxy listens, and it must be set before
        // connecting. Waiting for the opening lines means that the ids a test sees begin with 0,
        // 1, 2.
        manager.proxyClient().setPort(proxy.port());
        manager.connectToController(QHostAddress::LocalHost);
        ASSERT_TRUE(proxy.waitForOpening());
    }

    void makeReady()
    {
        // Id 10 carries the proxy's state. It takes effect only when the line has been read from
        // the socket, hence the wait.
        proxy.send(10, QVariant::fromValue(Narv::Ready));
        ASSERT_TRUE(waitFor([this] { return manager.state() == Narv::Ready; }));
    }

    // Declared before the manager and therefore destroyed after it, so the manager goes away while
    // its peer still exists.
    FakeProxy proxy;
    BrevanCommsManager manager;
};

TEST_F(BrevanCommsManagerTest, OpensWithEnableAndTheTwoRequests)
{
    EXPECT_EQ(proxy.receivedIds(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(proxy.received.startsWith("{\"enable\":true,\"id\":0}\r\n"));
}

TEST_F(BrevanCommsManagerTest, PairsAndKeepsThePairingDataWithoutLoggingTheKey)
{
    LogCapture log;
    QSignalSpy states(&manager, &BrevanCommsManager::stateChanged);
    QSignalSpy completed(&manager, &BrevanCommsManager::pairingComplete);
    ASSERT_TRUE(manager.startPairing("P1", QStringLiteral("123456"), 240000));
    // The three opening lines and the pairing request make four.
    ASSERT_TRUE(waitFor([this] { return proxy.receivedIds().size() == 4; }));
    EXPECT_TRUE(proxy.received.endsWith("{\"id\":4,\"otp\":\"123456\",\"serial\":\"P1\"}\r\n"));

    const NarvPairingInfo pairing = testPairing("P1");
    proxy.send(10, QVariant::fromValue(Narv::PerformPairing));
    proxy.send(11, QVariant::fromValue(pairing));
    proxy.send(8, QVariant::fromValue(NarvPairingResult(pairing)));
    // The result is the last of three lines and the connection keeps their order, so once it is
    // reported the state and the pairing data have been handled too.
    ASSERT_TRUE(waitFor([&] { return completed.size() == 1; }));
    EXPECT_FALSE(completed.at(0).at(0).value<NarvPairingResult>().isError());
    EXPECT_EQ(manager.pairingInfo(), pairing);
    EXPECT_EQ(states.size(), 1);
    EXPECT_TRUE(log.contains("Successfully paired with Brevan processor"));

    // The stored pairing goes back to the proxy once, not again while it is held.
    manager.reset();
    // The first call sends the pairing as id 3. The second finds the same pairing held and sends
    // nothing, but still returns true.
    ASSERT_TRUE(manager.setPairingInfo(pairing));
    ASSERT_TRUE(manager.setPairingInfo(pairing));
    // A line sent after both: what the proxy has when it arrives is all they sent.
    manager.proxyClient().sendCancelImport();
    ASSERT_TRUE(waitFor([this] { return proxy.receivedIds().size() >= 5 && proxy.receivedIds().back() == 6; }));
    // After the opening come 4 for the pairing request, 3 for the stored pairing and 6 for the
    // cancel. A repeated pairing would show as a second 3 before the 6.
    EXPECT_EQ(proxy.receivedIds(), (std::vector<int>{0, 1, 2, 4, 3, 6}));

    // Element 1 is the first line of key text below the PEM header. Looking for a single line
    // finds the key even if its line breaks were changed on the way to the log.
    const QByteArray keyBody = QByteArray(narv_test_credentials::clientKeyPem).split('\n').at(1);
    EXPECT_FALSE(log.entries.contains(keyBody)) << "the private key never reaches the log";
    EXPECT_FALSE(log.entries.contains("PRIVATE KEY"));
}

TEST_F(BrevanCommsManagerTest, RefusedPairingAndResultsForOtherSerials)
{
    LogCapture log;
    QSignalSpy completed(&manager, &BrevanCommsManager::pairingComplete);
    ASSERT_TRUE(manager.startPairing("P1", QString(), 240000));
    // P1 is pending, so the result for P9 must be passed over. It is sent first because accepting
    // it would end the pairing with the wrong serial.
    proxy.send(8, QVariant::fromValue(NarvPairingResult(NarvPairingError{"P9", QStringLiteral("other")})));
    proxy.send(8, QVariant::fromValue(NarvPairingResult(NarvPairingError{"P1", QStringLiteral("100% wrong")})));
    ASSERT_TRUE(waitFor([&] { return completed.size() == 1; }));
    const auto result = completed.at(0).at(0).value<NarvPairingResult>();
    EXPECT_EQ(result.processorSerial(), QByteArray("P1"));
    // The percent sign in the proxy's text appears doubled in the log entry.
    EXPECT_TRUE(log.contains("Failed to pair with Brevan processor: 100%% wrong"));
    EXPECT_FALSE(log.contains("other"));

    // With nothing pending, a result with an empty serial is handled; a success without a
    // serial counts as a failure.
    proxy.send(8, QVariant::fromValue(NarvPairingResult(NarvPairingInfo())));
    ASSERT_TRUE(waitFor([&] { return completed.size() == 2; }));
    // The signal hands the result on as it came, so isError() is false although the log reports a
    // failure. The log line ends right after the colon and space because there is no error text.
    EXPECT_FALSE(completed.at(1).at(0).value<NarvPairingResult>().isError());
    EXPECT_TRUE(log.contains("Failed to pair with Brevan processor: \n"));
}

TEST_F(BrevanCommsManagerTest, SilentProxyTimesOutAndStopEndsPendingWork)
{
    QSignalSpy completed(&manager, &BrevanCommsManager::pairingComplete);
    ASSERT_TRUE(manager.startPairing("P1", QString(), 240000));
    // The interval is the time-out given to startPairing(), which is how the right timer is found
    // among the manager's own.
    ASSERT_TRUE(narv_test::forceTimeout(narv_test::runningTimer(&manager, 240000)));
    ASSERT_TRUE(waitFor([&] { return completed.size() == 1; }));
    EXPECT_EQ(completed.at(0).at(0).value<NarvPairingResult>().errorMessage(), QStringLiteral("Pairing process timed out"));

    // A time-out other than the first one lets the last check ask for this pairing's timer alone.
    ASSERT_TRUE(manager.startPairing("P2", QString(), 100000));
    manager.stop();
    // No wait is needed: stop() emits the cancelled result before it returns.
    ASSERT_EQ(completed.size(), 2);
    EXPECT_EQ(completed.at(1).at(0).value<NarvPairingResult>().errorMessage(), QStringLiteral("Pairing cancelled"));
    EXPECT_EQ(narv_test::runningTimer(&manager, 100000), nullptr) << "a cancelled pairing never times out later";
}

TEST_F(BrevanCommsManagerTest, ImportsMergedObjectsOnlyWhenReady)
{
    QSignalSpy imported(&manager, &BrevanCommsManager::importComplete);
    QSignalSpy progress(&manager, &BrevanCommsManager::importProgressChanged);
    EXPECT_FALSE(manager.startImport(120000)) << "not ready";
    makeReady();

    // Makes a zone as a base-class pointer for the object lists. The static cast holds only
    // because makeObject() is asked for the Zone kind.
    auto zone = [](const char* ref, const char* name) {
        auto object = std::static_pointer_cast<Narv::Zone>(Narv::makeObject(Narv::ObjectKind::Zone));
        object->ref = QString::fromLatin1(ref);
        object->name = QString::fromLatin1(name);
        return std::shared_ptr<Narv::Object>(object);
    };
    auto area = Narv::makeObject(Narv::ObjectKind::Area);
    area->ref = QStringLiteral("z");
    proxy.send(9, QVariant::fromValue(Narv::ObjectPtrVec{zone("a", "dropped")})); // no import yet
    ASSERT_TRUE(manager.startImport(120000));
    proxy.send(9, QVariant::fromValue(Narv::ObjectPtrVec{zone("b", "first"), area}));
    proxy.send(12, QVariant::fromValue(NarvImportProgress{1, 3, Narv::ObjectKind::Zone}));
    // Zone b arrives a second time during the same import and replaces the first, so five objects
    // sent in all leave three in the result.
    proxy.send(9, QVariant::fromValue(Narv::ObjectPtrVec{zone("b", "later"), zone("a", "new")}));
    proxy.send(13, QVariant(true));
    ASSERT_TRUE(waitFor([&] { return imported.size() == 1; }));
    EXPECT_EQ(progress.size(), 1);
    const auto result = imported.at(0).at(0).value<NarvImportResult>();
    ASSERT_FALSE(result.isError());
    const auto& objects = std::get<Narv::ObjectPtrVec>(result);
    ASSERT_EQ(objects.size(), 3u);
    // The result is ordered and does not follow arrival: area z stands before the zones, and zone
    // a before zone b although b came first.
    EXPECT_EQ(objects[0]->kind(), Narv::ObjectKind::Area);
    EXPECT_EQ(objects[1]->ref, QStringLiteral("a"));
    EXPECT_EQ(static_cast<Narv::Zone&>(*objects[2]).name, QStringLiteral("later"));

    ASSERT_TRUE(manager.startImport(120000));
    // Id 13 ends the import. Its value false turns into an error with the manager's own text,
    // whatever had arrived before.
    proxy.send(13, QVariant(false));
    ASSERT_TRUE(waitFor([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported.at(1).at(0).value<NarvImportResult>().errorMessage(),
              QStringLiteral("An internal controller error occurred"));

    ASSERT_TRUE(manager.startImport(120000));
    ASSERT_TRUE(narv_test::forceTimeout(narv_test::runningTimer(&manager, 120000)));
    ASSERT_TRUE(waitFor([&] { return imported.size() == 3; }));
    EXPECT_EQ(imported.at(2).at(0).value<NarvImportResult>().errorMessage(), QStringLiteral("Import timed out"));
    // The time-out is reported to the caller and also sent to the proxy as id 6, so that it stops
    // delivering objects.
    ASSERT_TRUE(waitFor([this] { return proxy.receivedIds().back() == 6; })) << "the time-out cancels at the proxy";
}

TEST_F(BrevanCommsManagerTest, MalformedLinesAreDroppedAndTheRestProcessedAtOnce)
{
    QSignalSpy processors(&manager, &BrevanCommsManager::processorsChanged);
    QSignalSpy states(&manager, &BrevanCommsManager::stateChanged);
    Narv::ProcessorMap map;
    map[QStringLiteral("P1")].serial = QStringLiteral("P1");
    QByteArray good;
    NarvProxyMessage{7, QVariant::fromValue(map)}.serialise(good);
    // Five lines in one write: a valid list, text that is no JSON, an id 7 without its data, the
    // list again and a state. The state comes last, so its signal shows that the four before it
    // have been dealt with.
    proxy.send(good + "not json\r\n{\"id\":7}\r\n" + good + "{\"id\":10,\"state\":\"ready\"}\r\n");
    ASSERT_TRUE(waitFor([&] { return states.size() == 1; }));
    EXPECT_EQ(processors.size(), 2) << "also an unchanged list is announced";
    EXPECT_EQ(manager.processors().size(), 1u);
}

TEST_F(BrevanCommsManagerTest, AnOverlongLineIsDroppedAndTheConnectionGoesOn)
{
    QSignalSpy states(&manager, &BrevanCommsManager::stateChanged);
    // This is 1024 bytes over the limit and has no line end, so the client must give it up before
    // the line is complete.
    const QByteArray junk(NarvProxyClient::MAX_MESSAGE_BYTES + 1024, 'x');
    proxy.send(junk);
    // The rest of the overlong line, up to its CR LF, has to be skipped too; only then is the
    // state message read as a line of its own.
    proxy.send("more junk\r\n{\"id\":10,\"state\":\"ready\"}\r\n");
    ASSERT_TRUE(waitFor([&] { return states.size() == 1; }, 20000));
    EXPECT_EQ(manager.state(), Narv::Ready);
}

TEST_F(BrevanCommsManagerTest, ALostConnectionEndsPairingAndImport)
{
    // An import can be started only in the ready state, so this comes before the two pieces of
    // work that the lost connection has to end.
    makeReady();
    QSignalSpy completed(&manager, &BrevanCommsManager::pairingComplete);
    QSignalSpy imported(&manager, &BrevanCommsManager::importComplete);
    QSignalSpy processors(&manager, &BrevanCommsManager::processorsChanged);
    ASSERT_TRUE(manager.startImport(120000));
    ASSERT_TRUE(manager.startPairing("P1", QString(), 240000));
    proxy.peer->close();
    ASSERT_TRUE(waitFor([&] { return completed.size() == 1 && imported.size() == 1; }));
    EXPECT_TRUE(completed.at(0).at(0).value<NarvPairingResult>().isError());
    EXPECT_TRUE(imported.at(0).at(0).value<NarvImportResult>().isError());
    EXPECT_EQ(manager.state(), Narv::unknownState);
    // The processor list is announced once although no list had arrived in this test.
    EXPECT_EQ(processors.size(), 1);
    EXPECT_FALSE(manager.startPairing("P1", QString(), 1000)) << "nothing can be written now";
}

TEST(NarvProxyClient, ARefusedConnectionIsReportedOnce)
{
    // Port 0 lets the system choose a free port. Closing the server again leaves a port with no
    // listener, so the connection is refused quickly.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = closed.serverPort();
    closed.close();
    NarvProxyClient client;
    client.setPort(port);
    // qOverload picks the form of the signal that carries a QString.
    QSignalSpy lost(&client, qOverload<QString>(&NarvProxyClient::lostConnection));
    client.connectToProxy(QHostAddress::LocalHost);
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    // Created after the first attempt, so it holds only what the second call logs.
    LogCapture log;
    client.connectToProxy(QHostAddress::LocalHost);
    EXPECT_FALSE(log.contains("Attempting connection")) << "the same address is not tried again until disconnected";
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(client.sendImportRequest());
}

TEST(NarvProxyClient, GracefulDisconnectAndSwitchingProxiesReportNoLoss)
{
    FakeProxy first;
    FakeProxy second;
    NarvProxyClient client;
    QSignalSpy lost(&client, qOverload<QString>(&NarvProxyClient::lostConnection));
    client.setPort(first.port());
    client.connectToProxy(QHostAddress::LocalHost);
    ASSERT_TRUE(first.waitForPeer());
    // sendImportRequest() returns false until the connection stands, so the condition is tried
    // repeatedly. It may send more than one request, hence at least three ids and not exactly
    // three.
    ASSERT_TRUE(waitFor([&] { return client.sendImportRequest() && first.receivedIds().size() >= 3; }));
    client.setPort(second.port());
    // Also a loopback address but not equal to LocalHost, so the client leaves the first proxy for
    // it without a disconnect call in between.
    client.connectToProxy(QHostAddress(QStringLiteral("127.0.0.2")));
    client.disconnectFromProxy(false);
    // The disconnect just before makes this attempt possible, since an address already asked for
    // is not tried again until then.
    client.connectToProxy(QHostAddress::LocalHost);
    ASSERT_TRUE(second.waitForPeer());
    client.disconnectFromProxy(false);
    ASSERT_TRUE(waitFor([&] { return second.peer == nullptr; })) << "the proxy sees the client leave";
    EXPECT_EQ(lost.size(), 0);
}

TEST(NarvProxyClient, PortComesFromTheSettings)
{
    QSettings settings;
    // The default applies only while the key is absent. The settings outlive the test, which is
    // why the key is removed at the end.
    EXPECT_EQ(NarvProxyClient::portSetting(settings), 6000);
    settings.setValue(QStringLiteral("Processor/ProxyPort"), 6123);
    EXPECT_EQ(NarvProxyClient::portSetting(settings), 6123);
    // Above 65535, the highest port. It must give the default and not be cut to 16 bits, which
    // would make 4464.
    settings.setValue(QStringLiteral("Processor/ProxyPort"), 70000);
    EXPECT_EQ(NarvProxyClient::portSetting(settings), 6000);
    settings.remove(QStringLiteral("Processor/ProxyPort"));
}

} // namespace brevan_comms_manager_test
