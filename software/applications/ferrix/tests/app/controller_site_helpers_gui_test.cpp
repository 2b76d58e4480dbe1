// The controller page's log-in and remote-site helpers in the main window, against the
// stand-in controller on loop-back and the remote-site service faked over TLS on
// loop-back: "Log in..." (AuthenticateUserHelper), "Add to Remote Site..." (the device is
// created on the service and its key handed to the controller) and "Configure remote
// site..." (ConfigureCloudHelper).

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "../../../common/tests/cloud_test_support.h"
#include "../controller_helper_test_support.h"
#include "controller_page_test_support.h"
#include "../helper_context_from_engine.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_cloud_facade.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/project_cloud_connection.h"
#include "commands/operations/integration_operations.h"
#include "core/progress_handler.h"
#include "comms/net_frame.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helper_gui_driver.h"
#include "helpers/cloud_connection/add_to_cloud_site_helper.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/cloud_connection/configure_cloud_helper.h"
#include "helpers/commissioning/authenticate_user_helper.h"
#include "helpers/commissioning/node_login_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/controller.h"
#include "project/gui_features.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "tests/kit_test_support.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace controller_site_helpers_gui_test {
namespace {

using comms_test::waitFor;
using cloud_test::json;

using controller_page_test::app;
using helper_gui_driver::titleOf;
using controller_page_test::engine;
using controller_page_test::nodes;
using controller_page_test::runFromControllerPage;

using controller_page_test::isAt;

// Fixes the third argument to "site", so the tests below pass just the helper and a picture name.
void picture(QWidget* helper, const QString& name)
{
    controller_page_test::helperPicture(helper, name, QStringLiteral("site"));
}

// Shared by the canned answer, the held request and the request counts, so a test that counts
// requests looks at the same path that was answered or held.
const QByteArray NEW_DEVICE_PATH = "/logical_devices/connection_data";

// gtest builds a new fixture object for each test, so m_env and m_fake start fresh, with no
// requests or frames from an earlier test. The application, engine and node table are reached
// through free functions outside the fixture, which is why TearDown has to put the comms settings,
// the project and the message box runner back.
class ControllerSiteHelpersGuiTest : public ::testing::Test
{
protected:
    // Brings the application to a live session with the fake controller, in an order that matters:
    // a new project, the controller's serial number in it, the listening sockets, then the comms
    // settings that point discovery at them. A failed ASSERT here skips the test body, but gtest
    // still calls TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(cloud_test::certificates().isValid()) << cloud_test::certificates().error().toStdString();
        // The empty runner returns at once, so a message box cannot block the test waiting for a
        // click that nobody makes.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        ASSERT_TRUE(app().onNewProject());
        {
            // The project's controller takes the fake's serial number, so that the controller page
            // and m_fake.key() mean the same device. The inner braces end the edit context before
            // the network part starts.
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setSerialNumber(m_fake.key().identifier(), 0);
            UsageTracker::commitWithUsage(context);
        }
        // The fake must be listening before the next step, which hands its discovery port to the
        // application.
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        controller_helper_test::applyCommsSettings(nodes(), m_fake.discoveryPort(), true);
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
        // Both ends are asked: the node table must report the connection and the fake must hold a
        // session.
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
        // A connection alone is not taken as ready; the tests start once a non-zero status has
        // been recorded for the node as well.
        ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).lastStatus != 0; }, 10000));
    }

    // Undoes SetUp roughly in reverse. The sessions go first, while m_fake still exists, because
    // the fixture's members are destroyed after this method returns.
    void TearDown() override
    {
        m_fake.closeSessions();
        // The result is not asserted, so the rest of the clean-up runs even if the disconnection
        // is not seen in time.
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        // Moves the shared node table off the fake's discovery port, which ends with this fixture,
        // and passes false where SetUp passed true.
        controller_helper_test::applyCommsSettings(nodes(), 9, false);
        // The modified flag is cleared before the project is asked to close, so the test's own
        // edits do not count as unsaved changes.
        app().setProjectModified(false);
        app().canCloseProject();
        // Removed last, so that the silent runner still covers the closing of the project above.
        Korvel::setMessageBoxRunner({});
    }

    // The project connected to site "s1" ("Gallery") as user "u1".
    void connectProjectToSite()
    {
        // Both answers are in place before login() is called: the login gets token "t1" from the
        // first path and user "u1" from the second.
        m_env.service.on("POST", "/authenticate", json(200, {{"meta", QJsonObject{{"token", "t1"}}}}));
        m_env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
        auto connection = shareCloudConnection(std::make_unique<CloudConnection>());
        connection->setOriginDomain(cloud_test::portalHost);
        connection->setApiDomain(QLatin1String(cloud_test::serviceHost));
        cloud_test::Outcome<Cloud::LoginState> login;
        // The result arrives later through the event loop, so login.value means something only
        // after the callback has counted one call; hence the wait before it is compared.
        connection->login(QStringLiteral("ann@example.com"), QStringLiteral("secret"))
            ->then(connection.get(), login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
        ASSERT_EQ(login.value, Cloud::LoginState::LoggedIn) << login.error.toStdString();
        // The site is set on the logged-in connection before it goes into the project. Its name,
        // "Gallery", is what the finish page titles in the tests below end with.
        connection->setSite(QStringLiteral("s1"), QStringLiteral("Gallery"));
        ASSERT_TRUE(Archive::editInContext([&] { ZelvoOperations::setProjectCloudConnection(connection); }));
        // The commit changes the project, while the tests go on to use the facade's connection.
        // Waiting here keeps a helper from being opened before the facade has a connection with a
        // site.
        ASSERT_TRUE(waitFor([] {
            const auto& facade = engine().deviceServices().cloudFacade()->connection();
            return facade && facade->isConnectedToSite();
        }));
    }

    // The service's answer to a new device: its id and the four credentials.
    void answerNewDevices()
    {
        // The id "d9" ties the two answers together: a device created by this POST is deleted
        // under /logical_devices/d9, the path the tests look at to see whether the creation was
        // taken back.
        m_env.service.on("POST", NEW_DEVICE_PATH,
                         json(200, {{"data", QJsonObject{{"id", "d9"}, {"type", "logicalDevices"}}},
                                    {"meta", QJsonObject{{"deviceToken", "tok"},
                                                         {"cognitoUsername", "user"},
                                                         {"cognitoPassword", "pw"},
                                                         {"userPoolId", "pool"}}}}));
        m_env.service.on("DELETE", "/logical_devices/d9", cloud_test::Answer{204, {}});
    }

    // Fills in the login fields but does not submit them; the caller clicks the button, as it
    // differs between the helpers. The fields are cleared first because keyClicks adds to the text
    // already there: "s3cret" typed after a leftover "wrong" would give "wrongs3cret".
    static void typeCredentials(NodeLoginPage* page, const QString& password)
    {
        HelperLoginWidget* login = page->loginWidget();
        login->usernameEdit()->clear();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        login->passwordWidget()->lineEdit()->clear();
        QTest::keyClicks(login->passwordWidget()->lineEdit(), password);
    }

    // From the start page through the name (and the login where one is asked) to the
    // progress page.
    void startAdding(AddToCloudSiteHelper& helper)
    {
        // Expects a helper still on its start page. A failed ASSERT in this method returns from
        // here alone: the calling test is marked as failed but carries on with its next line.
        ASSERT_TRUE(isAt(helper, AddToCloudSiteHelper::START_PAGE));
        // Next may become enabled some time after the page is shown, so it is waited for; on
        // failure the page's subtitle is printed with the message.
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }))
            << helper.startPage()->header()->subtitleLabel()->text().toStdString();
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty());
        picture(&helper, QStringLiteral("add_start"));
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, AddToCloudSiteHelper::NAME_PAGE));
        // The empty name is checked before typing, so both states of the page are covered: blocked
        // with a tool tip that says why, then free with no tool tip.
        EXPECT_FALSE(helper.nextButton()->isEnabled()) << "no name yet";
        EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("Type the device's name first."));
        QTest::keyClicks(helper.namePage()->nameEdit(), QStringLiteral("Entrance"));
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty());
        picture(&helper, QStringLiteral("add_name"));
        helper_gui_driver::click(helper.nextButton());
        // The login page is a branch, not a fixed step. With a session that is already logged in,
        // the click above goes past it and this block is skipped.
        if (isAt(helper, AddToCloudSiteHelper::LOGIN_PAGE)) {
            typeCredentials(helper.loginPage(), QStringLiteral("s3cret"));
            picture(&helper, QStringLiteral("add_login"));
            helper_gui_driver::click(helper.nextButton());
        }
        // The progress page waits for the request in its own event loop, so the click above may
        // return after the work is over. The helper can then be on the finish page already, and
        // both pages are accepted.
        ASSERT_TRUE(isAt(helper, AddToCloudSiteHelper::PROGRESS_PAGE) || isAt(helper, AddToCloudSiteHelper::FINISH_PAGE));
    }

    // Runs the step once, from the event loop, as soon as the helper's service request
    // is under way.
    void whileRequestPending(AddToCloudSiteHelper& helper, std::function<void()> step)
    {
        // Has to be called before startAdding(), whose last click may not return while the request
        // is pending. The timer is a child of the helper, so it goes away with it if no request
        // ever starts, and the captured helper reference does not outlive its object. What the
        // step captures by reference must live as long as the timer.
        auto* poll = new QTimer(&helper);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &helper, step = std::move(step)] {
            if (!helper.engine().isRequestPending())
                return;
            // Stopped before the step runs: the step may spin the event loop itself, and a further
            // tick would then run it a second time.
            poll->stop();
            step();
        });
        poll->start(5);
    }

    // Counts the frames of the device key kind among those the fake has received during the test.
    // Zero shows that no key was sent, one that it was sent without a repeat.
    int deviceKeyFrames() const
    {
        int count = 0;
        for (const QByteArray& frame : m_fake.receivedFrames())
            count += NetFrame::isKind(frame, NetMessage::CLOUD_DEVICE_KEY) ? 1 : 0;
        return count;
    }

    cloud_test::CloudEnvironment m_env;
    FakeController m_fake;
};

TEST_F(ControllerSiteHelpersGuiTest, LogInStaysOpenOnARefusalAndClosesOnceLoggedIn)
{
    // A controller with security on offers "Log in...".
    // The table hears of it with a discovery reply, asked for now rather than at its next
    // sweep.
    m_fake.setMulticastKey(0x5A5A);
    // The condition itself sends the discovery request, so the request is repeated while waiting
    // and one lost datagram does not fail the test. The entry pointer is checked first, as the
    // table may have none for the key.
    ASSERT_TRUE(waitFor([&] {
        nodes().discoveryController().sendDiscoveryRequest();
        const NodeEntry* entry = nodes().entry(m_fake.key());
        return entry && entry->multicastKey() != 0;
    }, 10000));
    // The controller page hears of it with the next session, which discovery opens again.
    m_fake.closeSessions();
    // Just after the sessions are closed the table may still report the old connection, so the
    // fake's own session count is required too.
    ASSERT_TRUE(waitFor([&] {
        nodes().discoveryController().sendDiscoveryRequest();
        return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0;
    }, 10000));
    QString refusal;
    QString finishText;
    bool stayedOpen = false;
    // One helper window goes through both attempts: the wrong password must leave it open with a
    // message, and the right one must then close it without reopening.
    runFromControllerPage<AuthenticateUserHelper>(ControllerPropertyModel::LogIn, [&](AuthenticateUserHelper& helper) {
        finishText = helper.finishButton()->text();
        picture(&helper, QStringLiteral("authenticate"));
        typeCredentials(helper.loginPage(), QStringLiteral("wrong"));
        helper_gui_driver::click(helper.finishButton());
        // Visibility and error text are read straight after the click, without a wait, so the
        // refusal has to be on the page by the time the click returns.
        stayedOpen = helper.isVisible();
        refusal = helper.loginPage()->loginWidget()->errorLabel()->text();
        picture(&helper, QStringLiteral("authenticate_refused"));
        typeCredentials(helper.loginPage(), QStringLiteral("s3cret"));
        helper_gui_driver::click(helper.finishButton());
        EXPECT_TRUE(waitFor([&] { return !helper.isVisible(); })) << "a successful login closes the helper";
    });
    EXPECT_EQ(finishText, QStringLiteral("Log In"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, QStringLiteral("Invalid credentials"));
    // Asks the node table rather than the helper, so a window that merely closed would not pass.
    EXPECT_TRUE(nodes().isLoggedInAs(m_fake.key(), QStringLiteral("alice")));
}

TEST_F(ControllerSiteHelpersGuiTest, AddToRemoteSiteCreatesTheDeviceAndHandsItsKeyToTheController)
{
    connectProjectToSite();
    answerNewDevices();
    QString result;
    bool finishOnly = false;
    runFromControllerPage<AddToCloudSiteHelper>(ControllerPropertyModel::AddToRemoteSite,
                                                [&](AddToCloudSiteHelper& helper) {
        startAdding(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, AddToCloudSiteHelper::FINISH_PAGE); }, 20000));
        // The title and the buttons are read into locals before the Finish click, which ends the
        // helper; they are compared after the run.
        result = titleOf(helper.finishPage()->header());
        finishOnly = helper.finishButton()->isVisible() && !helper.backButton()->isVisible()
                     && !helper.cancelButton()->isVisible();
        picture(&helper, QStringLiteral("add_done"));
        helper_gui_driver::click(helper.finishButton());
    });
    // The title is built from the controller's name and the site's name. The typed device name,
    // "Entrance", is not in it and is checked in the request body below.
    EXPECT_EQ(result, QStringLiteral("Vantix Control was added to Gallery"));
    EXPECT_TRUE(finishOnly);
    const auto requests = m_env.service.requestsTo(NEW_DEVICE_PATH);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(cloud_test::FakeHttpsServer::bodyOf(*requests[0]).value("meta").toObject().value("logicalDeviceName"),
              QStringLiteral("Entrance"));
    EXPECT_EQ(deviceKeyFrames(), 1);
    EXPECT_TRUE(m_env.service.requestsTo("/logical_devices/d9").empty()) << "nothing deleted";
}

// The device exists on the service only with its key on the controller: a key the
// controller refuses deletes it again, and the result is a failure.
TEST_F(ControllerSiteHelpersGuiTest, ADeviceWhoseKeyTheControllerRefusesIsDeletedAgain)
{
    connectProjectToSite();
    answerNewDevices();
    // From here on the fake answers commands with a non-zero result, so the service creates device
    // "d9" but the hand-over of its key fails.
    m_fake.setCommandResult(1);
    QString result;
    QString error;
    runFromControllerPage<AddToCloudSiteHelper>(ControllerPropertyModel::AddToRemoteSite,
                                                [&](AddToCloudSiteHelper& helper) {
        startAdding(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, AddToCloudSiteHelper::FINISH_PAGE); }, 20000));
        result = titleOf(helper.finishPage()->header());
        error = helper.engine().errorText;
        picture(&helper, QStringLiteral("add_failed"));
        helper_gui_driver::click(helper.finishButton());
    });
    m_fake.setCommandResult(0);
    EXPECT_EQ(result, QStringLiteral("Failed to add Vantix Control to Gallery"));
    EXPECT_EQ(error, QStringLiteral("Failed to provision device."));
    const auto deleted = m_env.service.requestsTo("/logical_devices/d9");
    ASSERT_EQ(deleted.size(), 1u);
    // Requests are looked up by path alone, so the method is compared separately to show that the
    // request really was the deletion.
    EXPECT_EQ(deleted[0]->method, QByteArray("DELETE"));
}

// A service that does not answer: Cancel ends the request and closes the helper; the
// time-out ends it with a failure.
TEST_F(ControllerSiteHelpersGuiTest, AServiceThatDoesNotAnswerIsEndedByCancelOrByTheTimeOut)
{
    connectProjectToSite();
    // A held request is received but gets no answer, so it stays pending until the helper ends it.
    // The hold stays in force for both runs of this test.
    m_env.service.hold("POST", NEW_DEVICE_PATH);
    bool cancelled = false;
    bool closed = false;
    runFromControllerPage<AddToCloudSiteHelper>(ControllerPropertyModel::AddToRemoteSite,
                                                [&](AddToCloudSiteHelper& helper) {
        // The request waits in the progress page's own event loop: the user's click
        // comes from there.
        whileRequestPending(helper, [&] {
            picture(&helper, QStringLiteral("add_progress"));
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
            cancelled = true;
        });
        // The cancelling step is already armed, and runs while this call is inside the progress
        // page's event loop.
        startAdding(helper);
        closed = waitFor([&] { return !helper.isVisible(); });
    });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(closed);
    // The key comes with the service's answer, so without an answer there is nothing to send to
    // the controller.
    EXPECT_EQ(deviceKeyFrames(), 0);

    QString result;
    runFromControllerPage<AddToCloudSiteHelper>(ControllerPropertyModel::AddToRemoteSite,
                                                [&](AddToCloudSiteHelper& helper) {
        // Expires the request by hand, so the test does not sit through the real time-out. Unlike
        // Cancel, this leaves the helper open and takes it to the finish page with a failure.
        whileRequestPending(helper, [&] { helper.engine().expireRequest(); });
        startAdding(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, AddToCloudSiteHelper::FINISH_PAGE); }));
        result = titleOf(helper.finishPage()->header());
        helper_gui_driver::click(helper.finishButton());
    });
    EXPECT_EQ(result, QStringLiteral("Failed to add Vantix Control to Gallery"));
    EXPECT_EQ(deviceKeyFrames(), 0);
}

// Calls the engine directly, because the name page keeps Next disabled while the name is empty.
// The service is set up to accept a new device, so the empty request list at the end shows that
// the engine itself stopped before sending anything.
TEST_F(ControllerSiteHelpersGuiTest, AnEmptyDeviceNameIsAFailureNeverADeviceAdded)
{
    connectProjectToSite();
    answerNewDevices();
    AddToCloudSiteHelper helper(helperContextOf<DeviceServices>(engine()), m_fake.key(), nullptr);
    ProgressHandler handler(nullptr, nullptr, nullptr);
    helper.engine().deviceName.clear();
    helper.engine().addDeviceToCloud(handler);
    // No page change happens in this test, so the finish page is filled in by an explicit call.
    helper.updateFinishPage();
    EXPECT_FALSE(helper.engine().errorText.isEmpty());
    EXPECT_EQ(titleOf(helper.finishPage()->header()), QStringLiteral("Failed to add Vantix Control to Gallery"));
    EXPECT_TRUE(m_env.service.requestsTo(NEW_DEVICE_PATH).empty());
}

TEST_F(ControllerSiteHelpersGuiTest, TheStartPageSaysWhyTheControllerCannotBeAdded)
{
    // The order of the rows matters. The project is connected at the first row that asks for it
    // and stays connected, so a row with connected set to false has to come before those with
    // true. An empty reason means that the controller can be added.
    struct Row
    {
        const char* what;
        bool connected;
        QString serial;
        // %1: the controller's name.
        QString reason;
    } rows[] = {
        {"no remote site", false, m_fake.key().identifier(), QStringLiteral("Vantix is not connected to a Remote Site.")},
        {"not on the network", true, QStringLiteral("GONE0001"), QStringLiteral("%1 is not online.")},
        {"ready", true, m_fake.key().identifier(), QString()},
    };
    bool connected = false;
    for (const Row& row : rows) {
        if (row.connected && !connected) {
            connectProjectToSite();
            connected = true;
        }
        // Same model as the fake but with the row's serial number: "GONE0001" gives a key that no
        // controller here answers to, so the row tests a device that is not online.
        const NodeKey key = NodeKey::ownModel(m_fake.key().ownModelCode(), row.serial);
        AddToCloudSiteHelper helper(helperContextOf<DeviceServices>(engine()), key, nullptr);
        helper.showPage(AddToCloudSiteHelper::START_PAGE);
        // The name is filled in just where the text has a %1, since QString::arg() prints a
        // warning when there is no place marker to replace.
        const QString reason = row.reason.contains(QLatin1String("%1"))
                                   ? row.reason.arg(helper.engine().watcher.displayName()) : row.reason;
        // One text drives all three checks: it is the page's reason, the tool tip of Next, and, by
        // being empty or not, whether Next is enabled.
        EXPECT_EQ(helper.startPage()->invalidReason(), reason) << row.what;
        EXPECT_EQ(helper.nextButton()->toolTip(), reason) << row.what;
        EXPECT_EQ(helper.nextButton()->isEnabled(), reason.isEmpty()) << row.what;
    }
}

TEST_F(ControllerSiteHelpersGuiTest, ConfigureRemoteSiteCommitsOnlyAChange)
{
    // The action depends on a feature stored in the project, so the feature is enabled first and
    // the facade is then told to work out its availability again.
    ASSERT_TRUE(Archive::editInContext([] {
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(ZelvoCloudFacade::REMOTE_SITE_FEATURE,
                                                                      GuiFeatures::Enabled);
    }));
    engine().deviceServices().cloudFacade()->updateAvailability();
    ASSERT_TRUE(engine().deviceServices().cloudFacade()->action()->isVisible());
    ASSERT_TRUE(engine().deviceServices().cloudFacade()->action()->isEnabled());
    connectProjectToSite();
    QUndoStack* stack = engine().editingContext().undoManager()->activeStack();
    // Taken after connectProjectToSite(), which commits an edit of its own that must not be
    // mistaken for one made by the helper.
    const int before = stack->count();
    ASSERT_NE(controller_page_test::controllerPage(), nullptr);
    // The properties pane's tool bar may hold the action in its overflow menu; the action
    // is what its entry there triggers.
    QAction* configure = engine().workspaceServices().controllerPropertyModel()->action(
        ControllerPropertyModel::RemoteSite);
    ASSERT_EQ(configure, engine().deviceServices().cloudFacade()->action());
    // The result is checked because a helper that never opened would also leave the undo count
    // unchanged, and the comparison below would pass without having tested anything.
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<ConfigureCloudHelper>([&] { configure->trigger(); },
                                                                        [&](ConfigureCloudHelper& helper) {
        picture(&helper, QStringLiteral("configure_site"));
        ASSERT_EQ(helper.currentPage(), helper.module()->configurePage());
        helper_gui_driver::click(helper.finishButton());
    }));
    EXPECT_EQ(stack->count(), before) << "an unchanged connection is no undo step";
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(stored && stored->connection);
    EXPECT_EQ(stored->connection->siteId(), QStringLiteral("s1"));
}

// Logging out or disconnecting inside the helper and committing stores what the helper
// shows, in one undo step.
TEST_F(ControllerSiteHelpersGuiTest, ConfigureRemoteSiteStoresALogoutOrADisconnection)
{
    ASSERT_TRUE(Archive::editInContext([] {
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(ZelvoCloudFacade::REMOTE_SITE_FEATURE,
                                                                      GuiFeatures::Enabled);
    }));
    engine().deviceServices().cloudFacade()->updateAvailability();
    struct Case
    {
        const char* name;
        bool disconnect;
    };
    for (const Case& row : {Case{"log out", false}, Case{"disconnect", true}}) {
        SCOPED_TRACE(row.name);
        // Connects again in each round, because the logout committed in the first round leaves the
        // project without a login for the second.
        connectProjectToSite();
        QUndoStack* stack = engine().editingContext().undoManager()->activeStack();
        const int before = stack->count();
        QAction* configure = engine().workspaceServices().controllerPropertyModel()->action(
            ControllerPropertyModel::RemoteSite);
        EXPECT_TRUE(helper_gui_driver::driveWhenShown<ConfigureCloudHelper>([&] { configure->trigger(); },
                                                                            [&](ConfigureCloudHelper& helper) {
            ConfigureCloudConnectionPage* page = helper.module()->configurePage();
            ASSERT_EQ(helper.currentPage(), page);
            // The card changes what the page shows and the helper stays on that page; the Finish
            // click afterwards commits it, which gives the single undo step counted below.
            helper_gui_driver::click(row.disconnect ? page->disconnectCard() : page->logoutCard());
            picture(&helper, row.disconnect ? QStringLiteral("configure_disconnected") : QStringLiteral("configure_logged_out"));
            ASSERT_EQ(helper.currentPage(), page);
            helper_gui_driver::click(helper.finishButton());
        }));
        EXPECT_EQ(stack->count(), before + 1);
        const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
        ASSERT_TRUE(stored && stored->connection);
        EXPECT_FALSE(stored->connection->isConnected()) << "no login is kept";
        // The flag doubles as the expected value. After "log out" it is false, so the site id and
        // the domain must still be there; after "disconnect" it is true, so both must be empty.
        // The login is gone in either case.
        EXPECT_EQ(stored->connection->siteId().isEmpty(), row.disconnect);
        EXPECT_EQ(stored->connection->originDomain().isEmpty(), row.disconnect);
    }
}

// A controller whose session is logged in already goes from the name straight to the
// request; the progress page is never a Back target.
TEST_F(ControllerSiteHelpersGuiTest, AnAuthenticatedControllerSkipsTheLogin)
{
    connectProjectToSite();
    answerNewDevices();
    // Logs in through the node table before the helper is opened, so the helper meets a session
    // that already belongs to a user.
    ASSERT_EQ(nodes().login(m_fake.key(), QStringLiteral("alice"), QStringLiteral("s3cret")), NodeController::LoginOk);
    QList<HelperPageId> pages;
    bool progressSkipped = false;
    runFromControllerPage<AddToCloudSiteHelper>(ControllerPropertyModel::AddToRemoteSite,
                                                [&](AddToCloudSiteHelper& helper) {
        // The connection is made while the helper is already on its start page, so the list begins
        // with the name page.
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        progressSkipped = (helper.progressPage()->flags & HelperPage::SkipOnBack) != 0;
        startAdding(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, AddToCloudSiteHelper::FINISH_PAGE); }));
        helper_gui_driver::click(helper.finishButton());
    });
    using H = AddToCloudSiteHelper;
    // An exact comparison: a login page shown even briefly would appear between the name and
    // progress pages and fail it.
    EXPECT_EQ(pages, (QList<HelperPageId>{H::NAME_PAGE, H::PROGRESS_PAGE, H::FINISH_PAGE}));
    EXPECT_TRUE(progressSkipped);
    EXPECT_EQ(deviceKeyFrames(), 1);
}

} // namespace
} // namespace controller_site_helpers_gui_test
