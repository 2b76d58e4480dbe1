// The conditions the commissioning helpers wait on, read from a controller table filled by
// hand with a clock the test moves, and the wait page that tests them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/node_watcher.h"
#include "comms/remote_site_node_record.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "loopback_comms.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_predicates.h"
#include "kit_test_support.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/util/helper/helper_widget.h"

namespace controller_waits_test {
namespace {

using comms_test::waitFor;

const NodeKey KEY = NodeKey::ownModel(7, QStringLiteral("WAIT0001"));

class ControllerWaitsTest : public ::testing::Test
{
public:
    ControllerWaitsTest()
    {
        nodes.setTickSource([this] { return tick; });
        watcher.setNodeKey(KEY);
    }

    // The controller heard on loop-back with a session, last heard now.
    void addNode()
    {
        nodes.onRemoteSiteNodeAdded(KEY, 0, SoftwareVersion(1, 0, 0), 0, RemoteSiteNodeRecord{});
        NodeInfo& info = entry();
        info.model = KEY.type();
        info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        info.setFlag(NodeInfo::SessionUp, true);
        info.lastSeen = tick;
    }
    NodeInfo& entry() { return nodes.entry(KEY)->info(); }
    void reply() { entry().lastSeen = tick; }

    int64_t tick = 100000;
    NodeController nodes;
    NodeWatcher watcher{&nodes};
};

TEST_F(ControllerWaitsTest, AReplyAfterNowCompletesOnTheFirstReplyProcessedAfterItWasArmed)
{
    addNode();
    auto predicate = Predicate::replyAfterNow(watcher);
    EXPECT_FALSE(predicate->test()) << "the reply it was armed at";
    tick += 10;
    EXPECT_FALSE(predicate->test()) << "no reply yet";
    reply();
    EXPECT_TRUE(predicate->test()) << "any later reply, rebooted or not";
}

// A reboot as the table announces it, against the stand-in controller on loop-back: the
// wait is tested only before and after each change, as the wait page would between two of
// its steps, so a controller that goes and comes back within one step must still end it.
class RebootWaitTest : public ::testing::Test
{
public:
    // Public: the rows of a test play on the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(fake.listenForSessions() && fake.listenForDatagrams() && fake.listenForDiscovery());
        nodes.setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        nodes.setTickSource([this] { return tick; });
        watcher.setNodeKey(fake.key());
        nodes.start();
        ASSERT_TRUE(connected());
    }
    void discoverAgain() { nodes.discoveryController().sendDiscoveryRequest(); }
    bool connected()
    {
        return waitFor([&] { return nodes.isConnected(fake.key()); });
    }
    // Silent for longer than the table keeps a controller: lost at the next sweep.
    void loseIt()
    {
        fake.setDropReplies(true);
        fake.closeSessions();
        ASSERT_TRUE(waitFor([&] { return !nodes.isConnected(fake.key()); }));
        tick += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes.sweepNodes();
        ASSERT_FALSE(nodes.isNodeKnown(fake.key()));
        fake.setDropReplies(false);
    }

    FakeController fake{QStringLiteral("VGK"), QStringLiteral("BOOT0001")};
    int64_t tick = 100000;
    NodeController nodes;
    NodeWatcher watcher{&nodes};
};

TEST_F(RebootWaitTest, TheWaitEndsOnceTheTableSawTheControllerGoAndComeBack)
{
    struct Row
    {
        const char* reboot;
        // Plays the reboot; false when it could not be played.
        std::function<void(RebootWaitTest&)> play;
        bool ends;
    };
    const Row rows[] = {
        {"keeps answering, discovery after discovery",
         [](RebootWaitTest& t) {
             for (int sweep = 0; sweep < 3; ++sweep) {
                 const int64_t seen = t.nodes.nodeInfo(t.fake.key()).lastSeen;
                 t.tick += NodeController::SWEEP_INTERVAL_MS;
                 t.discoverAgain();
                 ASSERT_TRUE(waitFor([&] { return t.nodes.nodeInfo(t.fake.key()).lastSeen > seen; }));
             }
         },
         false},
        {"drops its session and has a new one at once",
         [](RebootWaitTest& t) {
             t.fake.closeSessions();
             ASSERT_TRUE(waitFor([&] { return !t.nodes.isConnected(t.fake.key()); }));
             t.discoverAgain();
             ASSERT_TRUE(t.connected());
         },
         true},
        {"is lost from the table and found again",
         [](RebootWaitTest& t) {
             t.loseIt();
             t.discoverAgain();
             ASSERT_TRUE(waitFor([&] { return t.nodes.isNodeKnown(t.fake.key()); }));
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reboot);
        ASSERT_TRUE(connected());
        auto predicate = Predicate::rebooted(watcher);
        EXPECT_FALSE(predicate->test()) << "armed";
        row.play(*this);
        EXPECT_EQ(predicate->test(), row.ends);
        ASSERT_TRUE(connected());
    }
}

TEST_F(RebootWaitTest, AControllerAlreadyGoneWhenTheWaitStartsEndsItWhenFound)
{
    loseIt();
    auto predicate = Predicate::rebooted(watcher);
    EXPECT_FALSE(predicate->test());
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return nodes.isNodeKnown(fake.key()); }));
    EXPECT_TRUE(predicate->test());
}

// Through the wait page: it ends by itself once the controller went and came back between
// two of its tests.
TEST_F(RebootWaitTest, TheWaitPageCompletesOnAQuickReboot)
{
    QWidget window;
    window.resize(760, 560);
    ASSERT_TRUE(kit_test::showActive(&window));
    HelperWidget helper(&window);
    helper.addPage(0, new HelperInfoPage(&helper));
    auto* wait = new WaitForPredicatePage(&helper);
    helper.addPage(1, wait);
    helper.show();
    helper.showPage(0);
    wait->setPredicate(Predicate::rebooted(watcher));
    QSignalSpy complete(wait, &WaitForPredicatePage::complete);
    // The reboot is played from a timer, inside whichever loop runs then (the wait runs
    // its own): the session closes, and the controller answers as soon as the table
    // dropped it, so that it is back within one step of the wait.
    bool dropped = false;
    QObject::connect(&nodes, &NodeController::nodeDisconnected, &window, [&] {
        dropped = true;
        discoverAgain();
    });
    QTimer::singleShot(0, [&] { fake.closeSessions(); });
    // A stop for a wait that never ends, so that a fault fails rather than hangs.
    bool stopped = false;
    QTimer::singleShot(10000, &helper, [&] {
        if (helper.currentPageId() == std::optional<HelperPageId>(1)) {
            stopped = true;
            helper.back();
        }
    });
    ASSERT_TRUE(helper.showPage(1));
    ASSERT_TRUE(waitFor([&] { return !complete.isEmpty() || stopped; }, 15000));
    EXPECT_FALSE(stopped) << "the wait ended by itself";
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(nodes.isConnected(fake.key()));
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(ControllerWaitsTest, ClockAndInitialisedWaitsReadTheLastReport)
{
    addNode();
    entry().status.clock = 1700000000;
    entry().setFlag(NodeInfo::Uninitialised, true);
    auto clock = Predicate::clockChanged(watcher);
    auto flag = Predicate::flagInitialised(watcher);
    auto initialised = Predicate::watcherInitialised(watcher);
    EXPECT_FALSE(clock->test());
    EXPECT_FALSE(flag->test());
    EXPECT_FALSE(initialised->test());
    entry().status.clock = 1700000001;
    entry().setFlag(NodeInfo::Uninitialised, false);
    EXPECT_TRUE(clock->test()) << "any other value";
    EXPECT_TRUE(flag->test());
    EXPECT_TRUE(initialised->test());
}

TEST_F(ControllerWaitsTest, AnUnknownControllerNeverRepliesButCarriesNoFlagAndNoClock)
{
    auto reply = Predicate::replyAfterNow(watcher);
    auto reboot = Predicate::rebooted(watcher);
    tick += 60000;
    EXPECT_FALSE(reply->test());
    EXPECT_FALSE(reboot->test()) << "nothing heard of it";
    NodeWatcher other(&nodes);
    other.setNodeKey(NodeKey::ownModel(7, QStringLiteral("NOBODY")));
    EXPECT_TRUE(Predicate::flagInitialised(other)->test());
    EXPECT_FALSE(Predicate::clockChanged(other)->test()) << "a zero clock stays zero";
}

class WaitPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(760, 560);
        ASSERT_TRUE(kit_test::showActive(&window));
    }
    // A shown helper on a start page, with the wait page as page 1.
    WaitForPredicatePage* startHelper()
    {
        helper = std::make_unique<HelperWidget>(&window);
        helper->addPage(0, new HelperInfoPage(helper.get()));
        auto* wait = new WaitForPredicatePage(helper.get());
        helper->addPage(1, wait);
        helper->show();
        helper->showPage(0);
        return wait;
    }
    QWidget window;
    std::unique_ptr<HelperWidget> helper;
};

// The wait runs inside the event loop of whoever processes events; the test acts on it from
// timers that fire inside that loop, as a user's clicks would.
TEST_F(WaitPageTest, TheWaitEndsWhenThePredicateHoldsAndANewPredicateIsTestedFromTheNextStep)
{
    WaitForPredicatePage* wait = startHelper();
    wait->setMainText(QStringLiteral("Waiting for VGK (WAIT0001) to reboot..."));
    wait->setDetailText(QStringLiteral("This might take a little while."));
    int firstTests = 0;
    bool firstDestroyed = false;
    struct Watched : Predicate::AbstractPredicate
    {
        Watched(int& tests, bool& destroyed) : tests(tests), destroyed(destroyed) {}
        ~Watched() override { destroyed = true; }
        bool test() override { return ++tests < 0; }
        int& tests;
        bool& destroyed;
    };
    wait->setPredicate(std::make_unique<Watched>(firstTests, firstDestroyed));
    QSignalSpy complete(wait, &WaitForPredicatePage::complete);
    QString shownTitle;
    int testsAtSwap = -1;
    int secondTests = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (firstTests < 3 || testsAtSwap >= 0)
            return;
        shownTitle = wait->header()->titleLabel()->text();
        testsAtSwap = firstTests;
        wait->setPredicate(Predicate::wrap([&secondTests] { return ++secondTests >= 2; }));
    });
    driver.start(5);
    ASSERT_TRUE(helper->showPage(1));
    ASSERT_TRUE(waitFor([&] { return !complete.isEmpty(); }));
    EXPECT_EQ(shownTitle, QStringLiteral("Waiting for VGK (WAIT0001) to reboot..."));
    EXPECT_TRUE(firstDestroyed) << "the former predicate goes";
    EXPECT_EQ(firstTests, testsAtSwap) << "only the new one is asked after the swap";
    EXPECT_EQ(secondTests, 2);
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(WaitPageTest, LeavingTheWaitEndsItWithoutCompleting)
{
    WaitForPredicatePage* wait = startHelper();
    int tests = 0;
    wait->setPredicate(Predicate::wrap([&tests] { return ++tests < 0; }));
    QSignalSpy complete(wait, &WaitForPredicatePage::complete);
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (tests >= 2 && helper->currentPageId() == std::optional<HelperPageId>(1))
            helper->back();
    });
    driver.start(5);
    ASSERT_TRUE(helper->showPage(1));
    ASSERT_TRUE(waitFor([&] { return tests >= 2 && helper->currentPageId() == std::optional<HelperPageId>(0); }));
    driver.stop();
    EXPECT_TRUE(wait->cancelFlag()->load()) << "the wait was told to end";
    EXPECT_TRUE(complete.isEmpty());
}

} // namespace
} // namespace controller_waits_test
