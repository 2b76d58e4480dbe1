/*
 * Runs a NodeController table against fake controllers on loop-back and checks the session, login,
 * saved-login, request, log and interface behaviour from both ends. Most tests prepare the fake
 * first, start the table, let a discovery reply make the node known and wait for its session, then
 * compare return codes and events with the raw frames the fake recorded. The fixture's controller,
 * fake, event list and clock are shared by the steps of a test, so events are cleared where an
 * earlier one could satisfy a later wait. Calls such as login block while events are still
 * handled, which lets callbacks act in the middle of a wait. The plain tests at the end of each
 * topic check digests, settings and version rules without that fixture.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QSettings>
#include <QtNetwork/QUdpSocket>

#include "comms/login_digest.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "fake_controller_frames.h"
#include "node_controller_test_support.h"
#include "project/build_info.h"

namespace node_sessions_test {

using namespace node_test;

// Groups value with which the tests let the fake grant access, in a session of its own accord or
// in a login result. Groups 0 on a session does not count as authenticated, so this has to stay
// non-zero.
constexpr uint32_t LOGGED_IN = 4;

// Base for the tests that log in: it gives the fake one user, so that a login with that name and
// password is accepted and every other combination used here is refused. The multicast and request
// fixtures build on it and inherit that user.
class NodeLoginTest : public NodeControllerFixture
{
protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    }
    // Takes the controller to look at as an argument, because some tests must show that a second
    // machine received no login, or exactly one.
    QList<QByteArray> logins(const FakeController& from) const
    {
        QList<QByteArray> result;
        for (const QByteArray& frame : framesOfKind(from, NetMessage::AUTHENTICATION)) {
            // The AUTHENTICATION kind also carries the security set-up, so the kind alone does not
            // make a login. The sub-kind is the first byte after the 12-byte header; the size test
            // keeps a bare header from being read past its end.
            if (frame.size() > 12 && uint8_t(frame[12]) == uint8_t(AuthSubKind::AUTH_LOGIN))
                result.append(frame);
        }
        return result;
    }
};

TEST_F(NodeLoginTest, SessionComesUpWithAuthSessionAndStatusFollows)
{
    StatusRecord status;
    status.clock = 1700000000;
    status.timeZoneOffset = 60;
    status.users = {{QStringLiteral("alice"), 4}};
    status.projectName = QStringLiteral("Atrium");
    fake.setStatus(status);
    QList<QDateTime> clocks;
    // Connected before the table starts, so that a clock reported right after the session comes up
    // is not missed. The status may arrive later than the connection, hence the separate wait for
    // the first entry.
    QObject::connect(&controller, &NodeController::nodeClockChanged,
                     [&](const NodeKey&, const QDateTime& time) { clocks.append(time); });
    startAndConnect();
    EXPECT_TRUE(events.contains("found FAKE0001"));
    EXPECT_TRUE(events.contains("connected FAKE0001"));
    ASSERT_TRUE(waitFor([&] { return !clocks.isEmpty(); }));
    const NodeInfo info = controller.nodeInfo(fake.key());
    EXPECT_EQ(info.status, status);
    EXPECT_TRUE(controller.hasUser(fake.key(), QStringLiteral("alice")));
    EXPECT_FALSE(controller.hasUser(fake.key(), QStringLiteral("bob")));
    EXPECT_EQ(clocks.front().toString(Qt::ISODate), QStringLiteral("2023-11-14T23:13:20"))
        << "the controller's wall clock: 22:13:20 UTC plus 60 minutes";
    // The controller's wall clock is held as a local-time value. In ISO form such a value prints
    // without a suffix, while a UTC one would end in Z, so the text compared above depends on this
    // as well.
    EXPECT_EQ(clocks.front().timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(controller.isNodeAuthenticated(fake.key())) << "groups 0 on a session";
}

TEST_F(NodeLoginTest, SilentControllerIsResetAfterTwoSecondsAndReconnectedByDiscovery)
{
    // The fake accepts the connection but does not announce the session. The node therefore stays
    // in Connecting although the fake already counts one session, which is the state the
    // announcement time-out has to clear up.
    fake.setAnnouncesSession(false);
    controller.start();
    ASSERT_TRUE(waitFor([&] { return fake.sessionCount() == 1; }));
    NodeEntry* node = controller.entry(fake.key());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->info().hasFlag(NodeInfo::Connecting));
    // The wait for the announcement runs once the connection is made; it is ended at once
    // rather than waited out.
    int announceWait = 0;
    // The call yields 0 as long as no announcement wait is running, so waitFor repeats it until
    // the wait has begun. The assignment inside the predicate keeps the length reported by the
    // successful call for the check that follows.
    ASSERT_TRUE(waitFor([&] { return (announceWait = node->forceAnnounceTimeout()) != 0; }));
    EXPECT_EQ(announceWait, 2000) << "reset after 2000 ms";
    ASSERT_TRUE(waitFor([&] { return fake.sessionCount() == 0; }));
    EXPECT_FALSE(controller.nodeInfo(fake.key()).flags & (NodeInfo::Connecting | NodeInfo::SessionUp));
    fake.setAnnouncesSession(true, 300);
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(fake.key()); }));
}

TEST_F(NodeLoginTest, LoginResultsTellTheCasesApart)
{
    startAndConnect();
    const NodeKey key = fake.key();
    EXPECT_EQ(controller.login(NodeKey::ownModel(7, "nobody"), "alice", "s3cret"), NodeController::LoginUnknownNode);

    EXPECT_EQ(controller.login(key, "alice", "wrong"), NodeController::LoginRefused);
    // The password is right this time, but the fake is told to answer 1 whatever it thinks of the
    // login. The table keeps this apart from the plain refusal above. Setting nullopt hands the
    // decision back to the fake's user list, which the successful login further down relies on.
    fake.setLoginAnswer(1);
    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginRefusedOtherBits);
    fake.setLoginAnswer(std::nullopt);
    EXPECT_FALSE(controller.hasSavedLogin(key));

    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    EXPECT_TRUE(events.contains("authenticated FAKE0001"));
    EXPECT_TRUE(controller.hasSavedLogin(key));
    EXPECT_TRUE(controller.isNodeAuthenticated(key));
    EXPECT_TRUE(controller.isLoggedInAs(key, "alice"));
    EXPECT_FALSE(controller.isLoggedInAs(key, "bob"));
    // That nothing was sent cannot be waited for. The count is taken before the call, then the
    // event loop runs for 100 ms so that a frame sent by mistake would have reached the fake
    // before the counts are compared.
    const int seen = fake.loginsSeen();
    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginAlreadyLoggedIn);
    spin(100);
    EXPECT_EQ(fake.loginsSeen(), seen) << "nothing sent";

    // The frame: user name form, digest keyed with the session key.
    const QByteArray frame = logins(fake).last();
    // The layout adds up to 73: 12 bytes of header, 1 of sub-kind, a 28-byte name field from 13 to
    // 40, and a 32-byte digest from 41 to 72. The offsets used in the other login checks come from
    // the same layout.
    ASSERT_EQ(frame.size(), 73);
    EXPECT_EQ(frame.mid(13, 5), QByteArray("alice"));
    EXPECT_EQ(frame.mid(41, 32), sessionDigest("s3cret", fake.sessionKeyValue()));

    EXPECT_TRUE(controller.logout(key));
    EXPECT_TRUE(events.contains("unauthenticated FAKE0001"));
    EXPECT_FALSE(controller.hasSavedLogin(key)) << "wiped on logout";
    EXPECT_FALSE(controller.logout(key));
}

// One reading of a controller's security for every page: whether it asks for a login, who
// is logged in, and the last accepted user name, which is kept after a logout (the
// password never is).
TEST_F(NodeLoginTest, TheControllersSecurityIsReadOneWay)
{
    // The optional is there for the row that leaves the fake's security setting alone. All rows
    // run on the same controller and fake, so what one row leaves behind is still there for the
    // next.
    const struct
    {
        const char* name;
        std::optional<bool> security;
        bool needsLogin;
    } rows[] = {
        {"security off: the session is granted access", false, false},
        {"security on: a key and nothing granted", true, true},
        {"no key heard, nothing granted (a direct address)", std::nullopt, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.security)
            fake.setSecurity(*row.security);
        startAndConnect();
        const NodeKey key = fake.key();
        // Being connected does not yet mean that the security state has been heard, so the
        // expected answer is waited for. The check after it shows that needsLogin and
        // isNodeAuthenticated are opposites for a connected node in each row.
        ASSERT_TRUE(waitFor([&] { return controller.needsLogin(key) == row.needsLogin; }));
        EXPECT_EQ(controller.isNodeAuthenticated(key), !row.needsLogin);
        EXPECT_TRUE(controller.loggedInUser(key).isEmpty()) << "nobody logged in";
        if (row.needsLogin) {
            // Compared with the name held before the attempt rather than with an empty one, since
            // an earlier row may have left an accepted name in the shared controller.
            const QString before = controller.lastLoginUser(key);
            EXPECT_EQ(controller.login(key, "mallory", "wrong"), NodeController::LoginRefused);
            EXPECT_EQ(controller.lastLoginUser(key), before) << "a refused name is not offered again";
            ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
            EXPECT_FALSE(controller.needsLogin(key));
            EXPECT_EQ(controller.loggedInUser(key), QStringLiteral("alice"));
            ASSERT_TRUE(controller.logout(key));
            EXPECT_TRUE(controller.loggedInUser(key).isEmpty());
            EXPECT_EQ(controller.lastLoginUser(key), QStringLiteral("alice")) << "kept for the next login page";
        } else {
            // Access granted by the session itself counts as logged in, so a login is turned away
            // even with valid credentials. loggedInUser stayed empty all the same: being
            // authenticated and having a user name are two separate answers, and callers must not
            // derive one from the other.
            EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginAlreadyLoggedIn);
        }
        EXPECT_TRUE(controller.lastLoginUser(NodeKey::ownModel(7, "nobody")).isEmpty());
        // Ends the row on both sides. Without it the next startAndConnect would find the session
        // of this row, with its login state, instead of building a new one.
        controller.stop();
        fake.closeSessions();
    }
}

TEST_F(NodeLoginTest, LoginWithoutAnswerAndWhileBusy)
{
    startAndConnect();
    const NodeKey key = fake.key();
    // A login asked for while another one waits is refused at once.
    int nested = -1;
    int loginWait = 0;
    // login does not return until a result or a time-out, but events are handled meanwhile, so
    // this callback runs inside the outer login. The nested call must be refused without touching
    // the outer wait; forceWaitTimeout then ends that wait and reports its length. If the callback
    // never ran, loginWait would still be 0 and the check below would fail.
    whenReceived(fake, NetMessage::AUTHENTICATION, [&] {
        nested = controller.login(key, "alice", "s3cret");
        loginWait = controller.forceWaitTimeout();
    });
    fake.setAnswersLogins(false);
    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginNoAnswer);
    EXPECT_EQ(nested, NodeController::LoginBusy);
    EXPECT_EQ(loginWait, 2000) << "a login waits 2000 ms for its result";
    EXPECT_FALSE(controller.hasSavedLogin(key));
    // A login without an answer costs neither more nor less than the login: nothing is saved, and
    // the session stays up for another attempt.
    EXPECT_EQ(controller.nodeInfo(key).flags & NodeInfo::SessionUp, NodeInfo::SessionUp);
}

TEST_F(NodeLoginTest, SavedLoginIsSentAgainAfterReconnectAndDroppedWhenNotNeeded)
{
    startAndConnect();
    const NodeKey key = fake.key();
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    // The first login has already recorded an authenticated event. Left in the list, it would
    // satisfy the wait below at once, before the saved login had been sent again.
    events.clear();
    // The new key is set before the old session is closed, so that the next session comes up with
    // it. A digest made for the old session would then no longer match the one expected below.
    fake.setSessionKey(0xBEEF);
    fake.closeSessions();
    // Discovery is asked again once the table has noticed the loss. The reply then meets a node
    // without a session, which is the case in which a new one is opened.
    ASSERT_TRUE(waitFor([&] { return !controller.nodeInfo(key).hasFlag(NodeInfo::SessionUp); }));
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return events.contains("authenticated FAKE0001"); })) << events.join(", ").toStdString();
    const QByteArray resent = logins(fake).last();
    EXPECT_EQ(resent.mid(41, 32), sessionDigest("s3cret", 0xBEEF)) << "the saved login, keyed with the new session";
    EXPECT_TRUE(controller.hasSavedLogin(key));

    // A session that grants access by itself makes the saved login unnecessary.
    fake.setSessionGroups(LOGGED_IN);
    fake.closeSessions();
    ASSERT_TRUE(waitFor([&] { return !controller.nodeInfo(key).hasFlag(NodeInfo::SessionUp); }));
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(key); }));
    EXPECT_FALSE(controller.hasSavedLogin(key));
    EXPECT_TRUE(controller.isNodeAuthenticated(key));
}

TEST_F(NodeLoginTest, SavedLoginIsNotSentToAMovedControllerWithoutConsent)
{
    startAndConnect();
    const NodeKey key = fake.key();
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);

    // Another machine answers discovery under the same key from 127.0.0.2.
    FakeController impostor(QStringLiteral("VGK"), QStringLiteral("FAKE0001"));
    // Some systems answer on the whole loop-back range, others on one address unless more are
    // configured. A failed bind therefore says something about the machine and not about the
    // table, so the test is skipped rather than failed.
    if (!impostor.listenForSessions(0, QHostAddress(QStringLiteral("127.0.0.2"))))
        GTEST_SKIP() << "127.0.0.2 is not a loop-back address here";
    Discovery::ReplyMap pairs = impostor.discoveryReply();
    pairs["ipv4"] = "127.0.0.2";
    events.clear();
    controller.onDiscoveryReply(pairs, QHostAddress(QStringLiteral("127.0.0.2")), 38007, LOOPBACK_INDEX);
    controller.onDiscoveryReply(pairs, QHostAddress(QStringLiteral("127.0.0.2")), 38007, LOOPBACK_INDEX);
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(key); })) << events.join(", ").toStdString();
    EXPECT_EQ(controller.nodeInfo(key).senderAddress.ip(), QHostAddress(QStringLiteral("127.0.0.2")));
    // The session to the new address comes up as usual; what is held back is the saved login
    // alone. The held event marks the point where the table has decided this, and the spin after
    // it leaves time for a login frame that should not come.
    ASSERT_TRUE(waitFor([&] { return events.contains("held FAKE0001"); }));
    spin(100);
    EXPECT_TRUE(logins(impostor).isEmpty()) << "no credentials to the new address";
    EXPECT_TRUE(controller.isSavedLoginHeld(key));

    // Confirming the address releases the held login: one login frame reaches the second machine
    // and the hold is over. The test ends at the sending and does not look at the result, so this
    // fake needs no user of its own. Confirming again reports false.
    EXPECT_TRUE(controller.confirmNodeAddress(key));
    ASSERT_TRUE(waitFor([&] { return logins(impostor).size() == 1; }));
    EXPECT_FALSE(controller.isSavedLoginHeld(key));
    EXPECT_FALSE(controller.confirmNodeAddress(key)) << "nothing held any more";
}

// Base for nodes that are reached by datagram. The fake offers a multicast key, which takes the
// place of the session key in the login digest, and each test sets a firmware version in the
// discovery reply for which no session is opened. The version must be set before the table starts,
// because the first reply already decides this.
class NodeMulticastLoginTest : public NodeLoginTest
{
protected:
    void SetUp() override
    {
        NodeLoginTest::SetUp();
        fake.setAnnouncesSession(false);
        fake.setMulticastKey(4711);
    }
};

TEST_F(NodeMulticastLoginTest, LoginByDatagramNamesTheController)
{
    // Another firmware: no session is opened, so logins and settings go by datagram.
    fake.setReplyPair("version", "9.9.9");
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    const NodeKey key = fake.key();
    EXPECT_FALSE(controller.isNodeAuthenticated(key)) << "a multicast key asks for a login";
    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    const QList<QByteArray> sent = datagramsOfKind(NetMessage::AUTHENTICATION);
    ASSERT_EQ(sent.size(), 1);
    // The first 73 bytes are laid out as in the session form. After them come 2 bytes at 73 and 16
    // bytes from 75, in which the serial is followed by a zero: 73 + 2 + 16 = 91. A session
    // already belongs to one controller, whereas a datagram has to name the one it is meant for.
    ASSERT_EQ(sent[0].size(), 91) << "user name form with the controller's identity";
    EXPECT_EQ(sent[0].mid(41, 32), sessionDigest("s3cret", 4711));
    EXPECT_EQ(sent[0].mid(73, 2), QByteArray::fromHex("0007"));
    EXPECT_EQ(sent[0].mid(75, 9), QByteArray("FAKE0001") + '\0');

    // Settings by datagram carry the saved login, keyed with the multicast key.
    fake.setCommandResult(0);
    ControllerSettings settings;
    settings.address = 0x7F000001;
    EXPECT_EQ(controller.configureNetwork(key, settings), NodeController::RequestOk);
    const QList<QByteArray> configured = datagramsOfKind(NetMessage::CONFIGURE_BY_SERIAL);
    ASSERT_EQ(configured.size(), 1);
    // The 46 bytes before the digest are as long as the whole message sent to a remote device
    // without credentials. The digest fills 46 to 77 and 28 more bytes follow: 46 + 32 + 28 = 106.
    EXPECT_EQ(configured[0].size(), 106);
    EXPECT_EQ(configured[0].mid(46, 32), sessionDigest("s3cret", 4711));

    // A new multicast key (the controller restarted) asks for the login again.
    events.clear();
    fake.setMulticastKey(99);
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return events.contains("unauthenticated FAKE0001"); }));
    EXPECT_FALSE(controller.isNodeAuthenticated(key));
}

TEST_F(NodeMulticastLoginTest, OldFirmwareGetsTheDigestOnlyForm)
{
    fake.setReplyPair("version", "0.1.0 BETA25");
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    EXPECT_EQ(controller.login(fake.key(), "alice", "s3cret"), NodeController::LoginOk);
    const QList<QByteArray> sent = datagramsOfKind(NetMessage::AUTHENTICATION);
    ASSERT_EQ(sent.size(), 1);
    // This is the datagram form without the 28-byte name field: 91 - 28 = 63. A controller with
    // this firmware gets a digest and its own identity but no user name.
    EXPECT_EQ(sent[0].size(), 63);
}

TEST_F(NodeMulticastLoginTest, SettingsByDatagramNeedASavedLoginOrSomethingToChange)
{
    fake.setReplyPair("version", "0.0.9"); // a mismatch: no session will be opened
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    ControllerSettings untouched;
    untouched.flags = ControllerSettings::FLAG_NETWORK_UNTOUCHED;
    // No login is saved at this point, yet the untouched settings are not answered with
    // ConfigureNeedsLogin. Whether there is anything to change is thus settled before credentials
    // are asked for. Default settings do count as a change and so run into the missing login.
    // Neither call may send a datagram.
    EXPECT_EQ(controller.configureNetwork(fake.key(), untouched), NodeController::ConfigureUntouched);
    EXPECT_EQ(controller.configureNetwork(fake.key(), ControllerSettings()), NodeController::ConfigureNeedsLogin);
    spin(100);
    EXPECT_TRUE(fake.receivedDatagrams().isEmpty());
}

TEST_F(NodeMulticastLoginTest, RemovedInterfaceTakesItsSessionSocket)
{
    fake.setReplyPair("version", "9.9.9");
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    EXPECT_TRUE(controller.discoveryController().hasInterface(LOOPBACK_INDEX));
    // An empty list stands for every interface having gone, and the direct poll makes the monitor
    // notice it without waiting for its own next look. The node itself stays known, which is why
    // the login below ends with LoginNoSession and not with LoginUnknownNode.
    controller.interfaceMonitor().setInterfaceSource([] { return std::vector<NetworkInterfaceMonitor::InterfaceEntry>(); });
    controller.interfaceMonitor().poll();
    EXPECT_FALSE(controller.discoveryController().hasInterface(LOOPBACK_INDEX));
    EXPECT_EQ(controller.login(fake.key(), "alice", "s3cret"), NodeController::LoginNoSession);
    spin(100);
    EXPECT_TRUE(fake.receivedDatagrams().isEmpty());
}

TEST_F(NodeLoginTest, SavedLoginsGoWithStopAndWithTheNode)
{
    startAndConnect();
    const NodeKey key = fake.key();
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    // stop wipes the saved login but does not close the session. That is why the beacon below
    // still reaches the fake while the table is stopped, and why an explicit logout is needed
    // before the table is started again.
    controller.stop();
    EXPECT_FALSE(controller.hasSavedLogin(key)) << "wiped on stop";
    EXPECT_TRUE(controller.isNodeAuthenticated(key)) << "the session itself stays logged in";

    controller.setSelectedNode(key);
    controller.setBeacon(true);
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::BEACON).size() == 1; }));
    ASSERT_TRUE(controller.logout(key));
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(key); }));
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    // Asked for once more so that there is a beacon to lose: the sweep has to clear both beacon
    // and selection along with the node, and the null checks below mean little if nothing was set
    // before.
    controller.setBeacon(true);
    // One millisecond past the presence limit on the fixture's own clock, so no real time passes.
    // The sweep is called directly and removes the node although it was connected a moment ago.
    clock += NodeController::LOCAL_PRESENCE_MS + 1;
    controller.sweepNodes();
    EXPECT_FALSE(controller.isNodeKnown(key));
    EXPECT_TRUE(controller.hasSavedLogin(key)) << "kept for the controller's return";
    EXPECT_TRUE(controller.beaconNode().isNull());
    EXPECT_TRUE(controller.selectedNode().isNull());
    EXPECT_TRUE(controller.isNodeAuthenticated(key)) << "a display hint: unknown keys count as logged in";
}

// However the controller drops out and however long it stays away, it is logged in again
// with the saved login as soon as its new session is up, without the user: the same rule
// every time, row after row on the same table.
TEST_F(NodeLoginTest, ADroppedOutControllerIsLoggedInAgainWithTheSavedLoginEveryTime)
{
    struct Row
    {
        const char* dropOut;
        std::function<void()> leave;
    };
    const auto closeSession = [this] { fake.closeSessions(); };
    // Silent for longer than the table keeps a controller it does not hear: lost.
    const auto lost = [this] {
        // Order matters in this lambda. Replies are silenced first, so that discovery cannot
        // refresh the node while it is supposed to be lost, and they are let through again after
        // the sweep has removed it.
        fake.setDropReplies(true);
        fake.closeSessions();
        // A fatal assertion inside a lambda returns from the lambda alone. The failure is
        // recorded, but the loop over the rows goes on with its own waits.
        ASSERT_TRUE(waitFor([&] { return !controller.isConnected(fake.key()); }));
        clock += NodeController::LOCAL_PRESENCE_MS + 1;
        controller.sweepNodes();
        EXPECT_FALSE(controller.isNodeKnown(fake.key()));
        fake.setDropReplies(false);
    };
    // A restart: a new multicast key, then the session is gone.
    const auto restart = [this] {
        // The key must differ from the one in use for the table to see a restart. In the third row
        // the session key is 0x2003, so the multicast key becomes 0x200A. The table drops the
        // login on hearing it, and the session is closed only after that has been seen.
        fake.setMulticastKey(fake.sessionKeyValue() + 7);
        discoverAgain();
        ASSERT_TRUE(waitFor([&] { return !controller.isNodeAuthenticated(fake.key()); }));
        fake.closeSessions();
    };
    const Row rows[] = {
        {"session closed", closeSession}, {"lost from the table", lost},   {"restarted", restart},
        {"lost again", lost},             {"session closed again", closeSession},
    };
    startAndConnect();
    const NodeKey key = fake.key();
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    // Raised before use, so the five rows run with 0x2001 to 0x2005. Because each row has its own
    // key, a digest repeated from an earlier session would not match the one expected for the new
    // session.
    uint32_t sessionKey = 0x2000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dropOut);
        fake.setSessionKey(++sessionKey);
        // Counted before the drop-out begins, so a login sent too early, while the controller is
        // still leaving, is counted too and would break the check for exactly one more.
        const int loginsBefore = int(logins(fake).size());
        row.leave();
        ASSERT_TRUE(waitFor([&] { return !controller.isConnected(key); }));
        discoverAgain();
        ASSERT_TRUE(waitFor([&] { return controller.isConnected(key) && controller.isNodeAuthenticated(key); }))
            << events.join(", ").toStdString();
        const QList<QByteArray> sent = logins(fake);
        ASSERT_EQ(int(sent.size()), loginsBefore + 1) << "one login, sent by the table itself";
        EXPECT_EQ(sent.last().mid(41, 32), sessionDigest("s3cret", sessionKey)) << "keyed with the new session";
        EXPECT_TRUE(controller.isLoggedInAs(key, "alice"));
    }
}

// The border lies between beta 25 and beta 26 of 0.1.0. Parts are weighed from left to right and
// the stage comes before its number: debug 40 is legacy although 40 is above 26, while release
// candidate 1 is not although 1 is below it. Likewise 0.1.1 beta 1 is past the border because its
// third part already decides.
TEST(LegacyLogin, FirmwareBefore010Beta26)
{
    struct Row
    {
        SoftwareVersion version;
        bool legacy;
    };
    const Row rows[] = {
        {{0, 1, 0, SoftwareVersion::Beta | 25}, true},   {{0, 1, 0, SoftwareVersion::Beta | 26}, false},
        {{0, 1, 0, SoftwareVersion::ReleaseCandidate | 1}, false}, {{0, 1, 0, SoftwareVersion::Debug | 40}, true},
        {{0, 0, 9}, true},                               {{0, 1, 1, SoftwareVersion::Beta | 1}, false},
        {{1, 0, 0}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NodeEntry::usesLegacyLogin(row.version), row.legacy) << row.version.toStdString();
}

TEST_F(NodeLoginTest, InitialSecuritySetUp)
{
    fake.setCommandResult(0);
    startAndConnect();
    EXPECT_EQ(controller.initialiseSecurity(fake.key(), "admin", "pw"), NodeController::RequestOk);
    EXPECT_TRUE(controller.hasSavedLogin(fake.key()));
    EXPECT_EQ(controller.initialiseSecurity(fake.key(), "ignored", ""), NodeController::RequestOk);
    const QList<QByteArray> frames = framesOfKind(fake, NetMessage::AUTHENTICATION);
    ASSERT_GE(frames.size(), 2);
    // Counted from the end, since other authentication frames may come before these two. The
    // set-up carries the plain password digest, unlike a login, whose digest is keyed with the
    // session key.
    EXPECT_EQ(frames[frames.size() - 2].mid(41, 32), passwordDigest("pw"));
    // The 60 bytes are the 28-byte name field and the 32-byte digest together. With an empty
    // password the name passed in is not sent either, so a caller cannot set up a user without a
    // password this way.
    EXPECT_EQ(frames.last().mid(13, 60), QByteArray(60, '\0')) << "an empty password: no name, 32 zero bytes";
    fake.setCommandResult(9);
    EXPECT_EQ(controller.initialiseSecurity(fake.key(), "admin", "pw"), 9);
    EXPECT_EQ(controller.initialiseSecurity(NodeKey::ownModel(7, "nobody"), "admin", "pw"), NodeController::RequestFailed);
}

// Adds nothing of its own; it groups the request tests under their own name and keeps the user and
// the logins helper from the login fixture.
class NodeRequestTest : public NodeLoginTest
{
};

TEST_F(NodeRequestTest, RequestsWaitForTheirOwnResult)
{
    startAndConnect();
    const NodeKey key = fake.key();
    fake.setCommandResult(0, 300);
    EXPECT_TRUE(controller.setClock(key, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))));
    // Day and month count from 0 in this frame, so the 31st goes out as 0x1e and December as 0x0b.
    // The weekday counts from 1 for Monday, which makes Friday 5.
    const QByteArray clockFrame = framesOfKind(fake, NetMessage::SET_CLOCK).last();
    EXPECT_EQ(clockFrame.mid(12), QByteArray::fromHex("3a3b17051e0b00"))
        << "58 s, 59 min, 23 h, Friday, day 31-1, month 12-1, year 0 before 2000";

    fake.setCommandResult(7);
    EXPECT_EQ(controller.addUser(key, "bob", 4, "pw"), 7) << "the node's own code is passed on";
    EXPECT_FALSE(controller.hasSavedLogin(key));
    fake.setCommandResult(0);
    // Adding a user can leave a saved login behind although login was not called in this test. The
    // attempt answered with 7 left none, so the credentials are kept only once the controller has
    // accepted the user.
    EXPECT_EQ(controller.addUser(key, "bob", 4, "pw"), 0);
    EXPECT_TRUE(controller.hasSavedLogin(key)) << "bit 16 of the status is clear";
    EXPECT_EQ(controller.removeUser(key, "bob"), 0);
    EXPECT_EQ(controller.modifyUser(key, "bob", std::nullopt, 5, std::nullopt), 0);
    EXPECT_EQ(controller.setGuestGroups(key, 1), 0);
    // Two addUser calls, one removal, one change and one guest setting make five. The addUser
    // answered with 7 is among them: it was sent and refused, not held back.
    EXPECT_EQ(framesOfKind(fake, NetMessage::USER_ACCOUNT).size(), 5);
    // With a session up, network settings travel over it as CONFIGURATION. Without one they go by
    // datagram as CONFIGURE_BY_SERIAL, which the multicast tests cover.
    EXPECT_EQ(controller.configureNetwork(key, ControllerSettings()), 0);
    EXPECT_EQ(framesOfKind(fake, NetMessage::CONFIGURATION).size(), 1);
    // For an unknown node addUser has a result of its own, while removeUser gives the general
    // RequestFailed. Code that handles the results of both must not expect the same value.
    EXPECT_EQ(controller.addUser(NodeKey::ownModel(7, "nobody"), "bob", 4, "pw"), NodeController::AddUserUnknownNode);
    EXPECT_EQ(controller.removeUser(NodeKey::ownModel(7, "nobody"), "bob"), NodeController::RequestFailed);
}

TEST_F(NodeRequestTest, FormatStorageGoesOutAsTheBareHeaderAndTheControllerReboots)
{
    EXPECT_FALSE(controller.formatStorage(NodeKey::ownModel(7, "nobody"))) << "an unknown controller";
    // The status starts out with a non-zero byte so that the 0 expected after formatting shows a
    // real change and not the value the fake had from the beginning.
    StatusRecord corrupt;
    corrupt.byte1 = 3;
    fake.setStatus(corrupt);
    startAndConnect();
    ASSERT_TRUE(controller.formatStorage(fake.key()));
    ASSERT_TRUE(waitFor([&] { return fake.formatsSeen() == 1; }));
    // Magic 93 81 7F 5D, header word 0, total 12, kind 0x30, reserved 0: nothing after the header.
    EXPECT_EQ(framesOfKind(fake, NetMessage::FORMAT_STORAGE).last(), QByteArray::fromHex("93817F5D0000000C00300000"));
    EXPECT_TRUE(waitFor([&] { return fake.sessionCount() == 0; })) << "the controller reboots";
    EXPECT_EQ(fake.status().byte1, 0) << "and its storage is ready again";
    EXPECT_TRUE(waitFor([&] { return !controller.isConnected(fake.key()); }));
}

TEST_F(NodeRequestTest, AResultForAnotherKindDoesNotEndTheWait)
{
    startAndConnect();
    // The fake is kept from sending a result by itself, so the one result that arrives during the
    // wait is the one delivered by the callback below.
    fake.setCommandResult(0, 0, std::nullopt, false);
    int requestWait = 0;
    whenReceived(fake, NetMessage::CLOUD_DEVICE_KEY, [&] {
        // The foreign result has to be handled before the time-out is forced. Had it ended the
        // wait, the request would have returned RequestOk, and there would have been no 3000 ms
        // wait left to report.
        ASSERT_TRUE(deliver(fake, {FakeFrames::commandResult(uint32_t(NetMessage::SET_CLOCK), 0)}));
        requestWait = controller.forceWaitTimeout();
    });
    EXPECT_EQ(controller.sendDeviceKey(fake.key(), "device-key-42"), NodeController::RequestFailed);
    EXPECT_EQ(requestWait, 3000) << "the result for SET_CLOCK left the request waiting for its own";
    const QByteArray sent = framesOfKind(fake, NetMessage::CLOUD_DEVICE_KEY).last();
    // The key is preceded by its length as four bytes, highest first: 0x0d is 13, the number of
    // characters in the text that follows from offset 16.
    EXPECT_EQ(sent.mid(12, 4), QByteArray::fromHex("0000000d"));
    EXPECT_EQ(sent.mid(16), QByteArray("device-key-42"));
    fake.setCommandResult(0);
    EXPECT_EQ(controller.sendDeviceKey(fake.key(), "device-key-42"), NodeController::RequestOk);
}

TEST_F(NodeRequestTest, SecretsNeverReachTheLog)
{
    // Capturing begins before the table starts, so lines written during discovery and session
    // set-up, where the session key is first heard, are searched as well.
    LogCapture log;
    startAndConnect();
    fake.setCommandResult(0);
    ASSERT_EQ(controller.login(fake.key(), "alice", "s3cret"), NodeController::LoginOk);
    ASSERT_EQ(controller.sendDeviceKey(fake.key(), "device-key-42"), NodeController::RequestOk);
    ASSERT_EQ(controller.addUser(fake.key(), "bob", 4, "hunter2"), NodeController::RequestOk);
    const QStringList secrets{"s3cret", "hunter2", "device-key-42",
                              QString::fromLatin1(passwordDigest("s3cret").toHex()),
                              QString::fromLatin1(sessionDigest("s3cret", fake.sessionKeyValue()).toHex()),
                              // The session key keys the login digest: with one taken off
                              // the wire it would allow an offline password search.
                              QString::number(fake.sessionKeyValue(), 16)};
    // With nothing captured the loops below would pass without testing anything. The comparison
    // ignores case because the digests are listed in lower-case hex and a log line could print
    // them in upper case.
    ASSERT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines()) {
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << line.toStdString();
    }
}

TEST_F(NodeRequestTest, LogStreamingMovesFromNodeToNode)
{
    FakeController other(QStringLiteral("VGK"), QStringLiteral("FAKE0002"));
    ASSERT_TRUE(other.listenForSessions());
    startAndConnect();
    // This fake does not listen for discovery, so its reply is handed to the table directly, as if
    // it had come in on the loop-back interface. It does listen for sessions and is then connected
    // like the first one.
    controller.onDiscoveryReply(other.discoveryReply(), QHostAddress::LocalHost, 38007, LOOPBACK_INDEX);
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(other.key()); }));
    QList<QByteArray> texts;
    QObject::connect(&controller, &NodeController::nodeLogMessage,
                     [&](const NodeKey&, const QByteArray& text) { texts.append(text); });

    controller.setLogNode(fake.key(), true);
    // One node streams at a time. Choosing the second sends START to it and STOP to the first, so
    // the first fake ends up with two LOG frames and the second with one. The frames travel on
    // separate connections, hence a wait for each.
    controller.setLogNode(other.key(), true);
    ASSERT_TRUE(waitFor([&] { return framesOfKind(other, NetMessage::LOG).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::LOG).size() == 2; }));
    EXPECT_EQ(framesOfKind(fake, NetMessage::LOG)[0].at(12), char(LogAction::START));
    EXPECT_EQ(framesOfKind(fake, NetMessage::LOG)[1].at(12), char(LogAction::STOP));
    EXPECT_EQ(framesOfKind(other, NetMessage::LOG)[0].at(12), char(LogAction::START));
    EXPECT_EQ(controller.logNode(), other.key());
    other.sendToSessions(FakeFrames::logText("boot ok"));
    ASSERT_TRUE(waitFor([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], QByteArray("boot ok"));
    controller.clearLog(other.key());
    ASSERT_TRUE(waitFor([&] { return framesOfKind(other, NetMessage::LOG).size() == 2; }));
    EXPECT_EQ(framesOfKind(other, NetMessage::LOG)[1].at(12), char(LogAction::CLEAR));
}

class NodeDeviceTest : public NodeControllerFixture
{
protected:
    NodeDeviceTest() : NodeControllerFixture() {}
    void SetUp() override
    {
        // The key is changed before the base set-up and so before the table can start. The
        // discovery replies then present the fake as a remote device from the beginning.
        fake.rekey(QStringLiteral("VGW5"), QStringLiteral("ST01"));
        NodeControllerFixture::SetUp();
    }
};

TEST_F(NodeDeviceTest, StationDisplaySettingsAndBeacon)
{
    StationDisplaySettings shown{1, 80, 10, 5, 30};
    // Must be in place before the start: the table asks a device for its display settings as soon
    // as it is discovered, and the wait below is for exactly this answer.
    fake.setDisplaySettings(shown);
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.nodeInfo(fake.key()).deviceSettings == shown; }))
        << "asked for on discovery";
    EXPECT_TRUE(controller.nodeInfo(fake.key()).hasFlag(NodeInfo::RemoteDevice));
    EXPECT_EQ(fake.sessionCount(), 0) << "a device gets no session from discovery";

    const StationDisplaySettings wanted{2, 90, 20, 6, 40};
    fake.setCommandResult(0);
    EXPECT_EQ(controller.setDeviceSettings(fake.key(), wanted), NodeController::RequestOk);
    // The new values can be read as soon as the call has returned RequestOk, without another round
    // of discovery.
    EXPECT_EQ(controller.nodeInfo(fake.key()).deviceSettings, wanted);
    EXPECT_EQ(datagramsOfKind(NetMessage::REMOTE_DEVICE_CONFIG).last().size(), 20);

    // The beacon: nothing without a selection; with one, the session is opened and the
    // device (no announcement needed) gets BEACON once it is up.
    controller.setBeacon(true);
    // Gives a session opened by mistake time to appear, as the check that follows is for something
    // that does not happen.
    spin(100);
    EXPECT_EQ(fake.sessionCount(), 0);
    controller.setSelectedNode(fake.key());
    controller.setBeacon(true);
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::BEACON).size() == 1; }));
    EXPECT_EQ(framesOfKind(fake, NetMessage::BEACON)[0].at(12), 1);
    EXPECT_EQ(controller.beaconNode(), fake.key());
    controller.setBeacon(false);
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::BEACON).size() == 2; }));
    EXPECT_EQ(framesOfKind(fake, NetMessage::BEACON)[1].at(12), 0);
    // The device has had a session since the beacon was switched on, so a missing connection is
    // not what makes this fail: the kind of node is.
    EXPECT_EQ(controller.sendRequest(fake.key(), NetFrame::buildHeaderOnly(NetMessage::FORMAT_STORAGE)),
              NodeController::RequestFailed)
        << "requests go to controllers only";
}

TEST_F(NodeControllerFixture, RemoteDeviceSettingsGoToTheBroadcastAddress)
{
    fake.rekey(QStringLiteral("VGW5"), QStringLiteral("ST02"));
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    ControllerSettings settings;
    settings.address = 0x7F000002;
    fake.setCommandResult(0);
    EXPECT_EQ(controller.configureNetwork(fake.key(), settings), NodeController::RequestOk);
    const QList<QByteArray> sent = datagramsOfKind(NetMessage::CONFIGURE_BY_SERIAL);
    ASSERT_EQ(sent.size(), 1);
    // The form with a saved login has 60 bytes more, 46 + 32 + 28 = 106. A controller without a
    // saved login is refused with ConfigureNeedsLogin, whereas a remote device is configured
    // without one. The address set above appears at offset 34, highest byte first.
    EXPECT_EQ(sent[0].size(), 46) << "no credentials for a remote device";
    EXPECT_EQ(sent[0].mid(12, 2), QByteArray::fromHex("006f"));
    EXPECT_EQ(sent[0].mid(34, 4), QByteArray::fromHex("7f000002"));
}

TEST_F(NodeRequestTest, AnotherNodesAnswersDoNotEndAWait)
{
    FakeController other(QStringLiteral("VGK"), QStringLiteral("FAKE0002"));
    ASSERT_TRUE(other.listenForSessions());
    other.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    startAndConnect();
    controller.onDiscoveryReply(other.discoveryReply(), QHostAddress::LocalHost, 38007, LOOPBACK_INDEX);
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(other.key()); }));
    fake.setCommandResult(0, 0, std::nullopt, false);
    fake.setAnswersLogins(false);
    // The other controller answers while the table waits for this one; the wait then ends
    // by its time-out, forced once the other's answer has been handled.
    int clockWait = 0;
    // Here the kind of the result is right and the node is wrong, the counterpart of the test in
    // which a result of another kind arrives from the right node. A wait must match both before it
    // ends.
    whenReceived(fake, NetMessage::SET_CLOCK, [&] {
        ASSERT_TRUE(deliver(other, {FakeFrames::commandResult(uint32_t(NetMessage::SET_CLOCK), 0)}));
        clockWait = controller.forceWaitTimeout();
    });
    EXPECT_FALSE(controller.setClock(fake.key(), QDateTime::currentDateTime()))
        << "the other controller's result is not this request's";
    EXPECT_EQ(clockWait, 3000) << "still waiting when the other's result had come";
    int loginWait = 0;
    whenReceived(fake, NetMessage::AUTHENTICATION, [&] {
        ASSERT_TRUE(deliver(other, {FakeFrames::authLoginResult(LOGGED_IN)}));
        loginWait = controller.forceWaitTimeout();
    });
    EXPECT_EQ(controller.login(fake.key(), "alice", "s3cret"), NodeController::LoginNoAnswer);
    EXPECT_EQ(loginWait, 2000) << "still waiting when the other's login result had come";
    EXPECT_FALSE(controller.hasSavedLogin(fake.key()));
    // A login result is also not credited to the node that sent it. The second controller's answer
    // has to be dropped altogether, not merely kept from the waiting login.
    EXPECT_FALSE(controller.isNodeAuthenticated(other.key())) << "the other controller was never asked to log in";
}

// A controller that answers a login nobody sent, or one whose wait had already given up,
// must not pass for logged in: only the login that asked may change the groups.
TEST_F(NodeLoginTest, LoginResultsNobodyAskedForAreDropped)
{
    LogCapture log;
    startAndConnect();
    const NodeKey key = fake.key();
    ASSERT_TRUE(deliver(fake, {FakeFrames::authLoginResult(LOGGED_IN)}));
    EXPECT_FALSE(controller.isNodeAuthenticated(key)) << "unasked";
    EXPECT_FALSE(events.contains("authenticated FAKE0001"));
    EXPECT_TRUE(log.lines().filter("without a login asked for").size() == 1) << log.lines().join('\n').toStdString();

    fake.setAnswersLogins(false);
    // Ends the login as if its 2000 ms had run out. The result delivered afterwards arrives on a
    // session that is still up, but no login is waiting any more, so it is treated like one nobody
    // asked for.
    whenReceived(fake, NetMessage::AUTHENTICATION, [&] { controller.forceWaitTimeout(); });
    EXPECT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginNoAnswer);
    ASSERT_TRUE(deliver(fake, {FakeFrames::authLoginResult(LOGGED_IN)}));
    EXPECT_FALSE(controller.isNodeAuthenticated(key)) << "late: the login had already failed";

    // The road still works, and a second result after the answered one is dropped too.
    fake.setAnswersLogins(true);
    ASSERT_EQ(controller.login(key, "alice", "s3cret"), NodeController::LoginOk);
    EXPECT_TRUE(controller.logout(key));
    // The session that logout dropped comes back with the next discovery reply.
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(key); }));
    ASSERT_TRUE(deliver(fake, {FakeFrames::authLoginResult(LOGGED_IN)}));
    EXPECT_FALSE(controller.isNodeAuthenticated(key));
}

// A flood of distinct discovery replies fills the table up to its bound and no further;
// the nodes heard longest ago without a session give way, and the log says so once.
TEST_F(NodeControllerFixture, DiscoveryTableIsBounded)
{
    LogCapture log;
    // The settings are replaced as a whole, so they are built for the fake's discovery port again
    // before the bound is lowered. This happens before the start, so the bound holds from the
    // first reply.
    CommsSettings settings = loopbackSettings(fake.discoveryPort());
    settings.maxNodes = 8;
    controller.setSettings(settings);
    startAndConnect();
    std::vector<std::unique_ptr<FakeController>> forged;
    for (int i = 0; i < 20; ++i) {
        // Each reply is heard 10 later than the one before, which gives the nodes a clear order of
        // age. With equal times it would be open which node is the oldest and has to give way.
        clock += 10;
        forged.push_back(std::make_unique<FakeController>(QStringLiteral("VGK"), QStringLiteral("FORGED%1").arg(i, 2, 10, QLatin1Char('0'))));
        // Port 9 (discard) on loop-back: nothing answers, so no forged node gets a session.
        controller.onDiscoveryReply(forged.back()->discoveryReply(), QHostAddress::LocalHost, 9, LOOPBACK_INDEX);
        EXPECT_LE(controller.nodeKeys().size(), 8) << i;
    }
    const QList<NodeKey> kept = controller.nodeKeys();
    ASSERT_EQ(kept.size(), 8);
    EXPECT_TRUE(kept.contains(fake.key())) << "a node on a session never gives way";
    // One of the 8 places belongs to the connected fake, which leaves 7 for the 20 forged nodes:
    // numbers 13 to 19 stay and 0 to 12 have been displaced. The message about a full table is
    // expected once despite these 13 replacements.
    for (int i = 13; i < 20; ++i)
        EXPECT_TRUE(kept.contains(forged[size_t(i)]->key())) << "the newest stay: " << i;
    EXPECT_EQ(log.lines().filter("Controller table full").size(), 1);
}

TEST(LoginDigest, CrossCheckedWithPythonHashlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const LoginSalts salts = LoginSalts::defaults();
    // A second implementation of both digests. The first is SHA-256 over salt a, the password in
    // UTF-8 and salt b. The second is SHA-256 over salt b, the first digest as raw bytes, the key
    // as decimal text and salt a. The script prints one line for each, in this order.
    const QString script = QStringLiteral(
        "import hashlib,sys\n"
        "a=bytes.fromhex(sys.argv[1]);b=bytes.fromhex(sys.argv[2]);p=sys.argv[3].encode('utf-8');k=sys.argv[4]\n"
        "d=hashlib.sha256(a+p+b).digest()\n"
        "print(d.hex());print(hashlib.sha256(b+d+k.encode('ascii')+a).hexdigest())\n");
    struct Row
    {
        QString password;
        uint32_t key;
    };
    // The rows cover the places where implementations tend to part: keys of different length in
    // decimal text (7 and 70), the largest unsigned 32-bit key, which a signed conversion would
    // print as -1, letters outside ASCII, and an empty password with key 0.
    const Row rows[] = {{"s3cret", 7}, {"s3cret", 70}, {QString::fromUtf8("pässwörd"), 4294967295u}, {"", 0}};
    for (const Row& row : rows) {
        QProcess process;
        process.start(python, {"-c", script, QString::fromLatin1(salts.a.toHex()), QString::fromLatin1(salts.b.toHex()),
                               row.password, QString::number(row.key)});
        ASSERT_TRUE(process.waitForFinished(10000));
        // Trimmed before the split, since the final line break would otherwise yield a third,
        // empty entry. Each line is trimmed again for systems that end lines with a carriage
        // return as well.
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(passwordDigest(row.password).toHex(), lines[0].trimmed()) << row.key;
        EXPECT_EQ(sessionDigest(row.password, row.key).toHex(), lines[1].trimmed()) << row.key;
    }
    // The script receives its salts from the code under test, so changed defaults would still
    // agree on both sides. These literals are what notices such a change, after which digests no
    // longer match those of controllers using the old values.
    EXPECT_EQ(salts.a, QByteArray::fromHex("5b17c4823e6fa901d0742ce8954a13"));
    EXPECT_EQ(salts.b, QByteArray::fromHex("b60861f32d9c47e01a857e33cb50d9"));
}

TEST(CommsSettings, ReadKeepsDefaultsForMissingOrBadValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file lives in a temporary folder and does not exist yet, so the first read meets no keys
    // at all and must give the defaults. It also keeps the test away from the settings of the user
    // running it.
    QSettings settings(folder.filePath(QStringLiteral("comms.ini")), QSettings::IniFormat);
    EXPECT_EQ(CommsSettings::read(settings), CommsSettings());
    EXPECT_EQ(CommsSettings().sessionGroup, QHostAddress(QStringLiteral("239.192.38.8")));
    EXPECT_EQ(CommsSettings().deviceBroadcast, QHostAddress(QStringLiteral("255.255.255.255")));
    settings.setValue("sessionGroup", "127.0.0.1");
    settings.setValue("deviceBroadcast", "127.0.0.2");
    settings.setValue("loginSaltA", "00112233445566778899aabbccddee");
    // The text has 30 characters, the length of a 15-byte salt in hex, so a check of the length
    // would let it through and the content has to be looked at. The bad salt falls back to its
    // default without affecting the good one beside it.
    settings.setValue("loginSaltB", "not hex at all, thirty chars!!");
    settings.setValue("firstSessionPort", 0);
    settings.setValue("sessionPortCount", 1);
    const CommsSettings read = CommsSettings::read(settings);
    EXPECT_EQ(read.sessionGroup, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(read.deviceBroadcast, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(read.salts.a, QByteArray::fromHex("00112233445566778899aabbccddee"));
    EXPECT_EQ(read.salts.b, LoginSalts::defaults().b);
    // A stored 0 is a value and not a missing entry, so it must not be replaced by the default
    // port.
    EXPECT_EQ(read.firstSessionPort, 0);
    EXPECT_EQ(read.sessionPortCount, 1);
    EXPECT_NE(passwordDigest("pw", read.salts), passwordDigest("pw"));
}

TEST(NodeDatagrams, OversizedAndForeignDatagramsAreNotRouted)
{
    // Sets up by hand what the fixture does elsewhere. The fake offers no session announcement but
    // a multicast key, so that the login below goes out as a datagram.
    FakeController fake;
    ASSERT_TRUE(fake.listenForSessions());
    ASSERT_TRUE(fake.listenForDatagrams());
    ASSERT_TRUE(fake.listenForDiscovery());
    fake.setAnnouncesSession(false);
    fake.setMulticastKey(5);
    NodeController controller;
    controller.setSettings(loopbackSettings(fake.discoveryPort()));
    controller.interfaceMonitor().setInterfaceSource(&loopbackInterfaces);
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    // The first datagram tells the fake where the table listens.
    controller.login(fake.key(), "x", "y");
    QList<QByteArray> texts;
    QObject::connect(&controller, &NodeController::nodeLogMessage,
                     [&](const NodeKey&, const QByteArray& text) { texts.append(text); });
    // A log text message spends 13 bytes before its text, the 12-byte header and one more. The two
    // texts of 1044 and 1043 bytes thus give datagrams of 1057 and 1056 bytes, one on each side of
    // the limit.
    QByteArray big = FakeFrames::logText(QByteArray(1057 - 13, 'x'));
    ASSERT_EQ(big.size(), 1057);
    // The oversized datagram goes first. Once the later one has come through, the earlier has had
    // its turn, so a single text of 1043 bytes shows that it was dropped and not just late.
    fake.sendToDatagramPeer(big);
    fake.sendToDatagramPeer(FakeFrames::logText(QByteArray(1056 - 13, 'y')));
    ASSERT_TRUE(waitFor([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0].size(), 1043) << "the 1056-byte one is taken, the 1057-byte one dropped";

    // The node's address from another port is someone else.
    QUdpSocket stranger;
    // Port 0 lets the system pick a free port, which cannot be the one the fake is using. The
    // sender's address is then the same as the node's and the port is the sole difference.
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    stranger.writeDatagram(FakeFrames::logText("spoofed"), QHostAddress::LocalHost, fake.datagramPeerPort());
    fake.sendToDatagramPeer(FakeFrames::logText("genuine"));
    ASSERT_TRUE(waitFor([&] { return texts.size() == 2; }));
    // The spoofed text was sent first, so it should have shown up by now; the extra time guards
    // against one that is merely slow before the count is taken as final.
    spin(100);
    EXPECT_EQ(texts.last(), QByteArray("genuine"));
    EXPECT_EQ(texts.size(), 2);
}

// A stock loop-back interface lacks the multicast flag. Named in the settings it still takes
// part: unicast discovery and the sessions need no multicast.
std::vector<NetworkInterfaceMonitor::InterfaceEntry> loopbackWithoutMulticast()
{
    std::vector<NetworkInterfaceMonitor::InterfaceEntry> interfaces = loopbackInterfaces();
    // Changes the first entry and nothing else. The list must not be empty, as front on an empty
    // vector is undefined.
    interfaces.front().canMulticast = false;
    return interfaces;
}

class NamedInterfaceTest : public NodeControllerFixture
{
};

TEST_F(NamedInterfaceTest, ANamedInterfaceWithoutMulticastCarriesUnicastDiscoveryAndSessions)
{
    // Replaces the interface source before the start, so the interface is seen without the
    // multicast flag from the first look on. Discovery in this fixture goes to a unicast
    // destination, which is why no complaint about multicast may appear in the log.
    controller.interfaceMonitor().setInterfaceSource(&loopbackWithoutMulticast);
    LogCapture log;
    startAndConnect();
    EXPECT_TRUE(controller.discoveryController().hasInterface(LOOPBACK_INDEX));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("cannot multicast")));
}

TEST_F(NamedInterfaceTest, GroupDiscoveryOnANamedInterfaceWithoutMulticastSaysWhyOnce)
{
    CommsSettings settings = loopbackSettings(fake.discoveryPort());
    settings.discovery.destination = QHostAddress(); // the group
    controller.setSettings(settings);
    controller.interfaceMonitor().setInterfaceSource(&loopbackWithoutMulticast);
    LogCapture log;
    controller.start();
    controller.interfaceMonitor().poll();
    EXPECT_EQ(controller.interfaceMonitor().address(LOOPBACK_INDEX), QHostAddress(QHostAddress::LocalHost))
        << "the interface is taken, with its session socket";
    EXPECT_FALSE(controller.discoveryController().hasInterface(LOOPBACK_INDEX)) << "no group request goes out there";
    // Taken afresh, as after the interface went and came back, it is not told again.
    controller.stop();
    controller.start();
    controller.interfaceMonitor().poll();
    // Two starts and two extra polls have passed over the same interface by now, and one line is
    // still expected. That the interface was already reported therefore has to outlive stop.
    const QStringList told = log.lines().filter(QStringLiteral("cannot multicast"));
    ASSERT_EQ(told.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("lo (127.0.0.1)"))) << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("239.192.38.7"))) << told.front().toStdString();
}

} // namespace node_sessions_test
