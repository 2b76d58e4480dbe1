// The conditions the commissioning helpers wait on, read from a controller table filled by
// hand with a clock the test moves, and the wait page that tests them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/node_watcher.h"
#include "comms/remote_site_node_record.h"
#include "event_loop_wait.h"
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

TEST_F(ControllerWaitsTest, ARebootCompletesOnlyAfterTheControllerWentAwayAndAnsweredAgain)
{
    struct Step
    {
        const char* what;
        std::function<void(ControllerWaitsTest&)> change;
        bool done;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const auto advance = [](int64_t ms) { return [ms](ControllerWaitsTest& t) { t.tick += ms; }; };
    const auto answer = [](int64_t ms) {
        return [ms](ControllerWaitsTest& t) {
            t.tick += ms;
            t.reply();
        };
    };
    const std::vector<Case> cases = {
        {"keeps answering every sweep",
         {{"reply", answer(2500), false}, {"reply", answer(2500), false}, {"reply", answer(2500), false}}},
        {"drops its session, then answers",
         {{"session gone", [](ControllerWaitsTest& t) { t.entry().setFlag(NodeInfo::SessionUp, false); }, false},
          {"reply", answer(100), true}}},
        {"misses a reply, then answers",
         {{"silence", advance(Predicate::REPLY_MISSED_MS + 1), false}, {"reply", answer(10), true}}},
        {"leaves the network, then is heard again",
         {{"lost", [](ControllerWaitsTest& t) { t.entry().senderAddress = QNetworkAddressEntry(); }, false},
          {"heard", [](ControllerWaitsTest& t) {
               t.tick += 50;
               t.entry().senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
               t.reply();
           }, true}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addNode();
        auto predicate = Predicate::rebooted(watcher);
        EXPECT_FALSE(predicate->test());
        for (const Step& step : row.steps) {
            step.change(*this);
            EXPECT_EQ(predicate->test(), step.done) << step.what;
        }
    }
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
    EXPECT_FALSE(reboot->test());
    EXPECT_FALSE(reboot->test());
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
