#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "controller_page_test_support.h"
#include "comms/discovery_controller.h"
#include "comms/node_info.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "fake_controller.h"
#include "network_tab_driver.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/switch_control.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/helper_login_widget.h"

// The project's controller served by a stand-in on loopback, as the window tests of the
// controller's pages and helpers meet it: the project's controller record, the stand-in that
// answers for it (with the login "alice" / "s3cret"), and the comms that find it and go back
// to their own at the end.
namespace controller_page_test {

// A new project whose controller is the stand-in's (kind 7, serial FAKE0001).
inline void startProjectOfTheStandIn()
{
    ASSERT_TRUE(app().onNewProject());
    Archive::EditContext context;
    auto controller = Archive::edit<Controller>(0);
    ASSERT_TRUE(controller);
    controller->setKind(7);
    controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
    UsageTracker::commitWithUsage(context);
}

// The stand-in, with the login "alice", listening; `prepare` readies it first (its accounts,
// its status). Null when it could not listen.
inline std::unique_ptr<FakeController> listeningStandIn(const std::function<void(FakeController&)>& prepare = {})
{
    auto fake = std::make_unique<FakeController>();
    fake->addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    if (prepare)
        prepare(*fake);
    if (!fake->listenForSessions() || !fake->listenForDatagrams() || !fake->listenForDiscovery()) {
        ADD_FAILURE() << "the stand-in controller cannot listen";
        return nullptr;
    }
    return fake;
}

// The stand-in says it runs the open project, as after an upload of it, and the program
// asks the controllers for their status at once.
inline void standInRunsTheOpenProject(FakeController& fake)
{
    StatusRecord status;
    status.projectId = Archive::databaseUuid();
    status.configuration = StatusRecord::CONFIG_PROJECT_LOADED;
    fake.setStatus(status);
    nodes().discoveryController().sendDiscoveryRequest();
}

// True once the program holds a session with the stand-in.
inline bool sessionWith(FakeController& fake)
{
    return comms_test::waitFor([&] { return nodes().isConnected(fake.key()) && fake.sessionCount() > 0; }, 10000);
}

// The program's comms turned to the stand-in on loopback; true once a session is up.
inline bool connectTo(FakeController& fake)
{
    network_tab_driver::applyCommsSettings(fake.discoveryPort(), true);
    return sessionWith(fake);
}

// The stand-in's sessions closed, and the program's comms back to their own once it is gone.
inline void disconnectStandIn(FakeController* fake)
{
    if (!fake)
        return;
    fake->closeSessions();
    comms_test::waitFor([&] { return !nodes().isConnected(fake->key()); }, 10000);
    network_tab_driver::applyCommsSettings(9, false);
}

// A window test with the stand-in's project open and connected, and "Configure controller..."
// as the controller's page offers it; the project is closed without a question at the end.
class StandInControllerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        disconnectStandIn(m_fake.get());
        helper_gui_driver::closeProjectUnasked();
    }

    // The project, the stand-in (readied by `prepare`) and the connection to it.
    void startProject(const std::function<void(FakeController&)>& prepare = {})
    {
        ASSERT_NO_FATAL_FAILURE(startProjectOfTheStandIn());
        m_fake = listeningStandIn(prepare);
        ASSERT_TRUE(m_fake);
        ASSERT_TRUE(connectTo(*m_fake));
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    // "Configure controller..." clicked on the controller's page; drive runs in its loop.
    template <class Helper>
    void runConfigureController(const std::function<void(Helper&)>& drive)
    {
        ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0));
        QToolButton* button = network_tab_driver::pageButton(
            running_app::window().propertiesWidget()->controllerPage(),
            engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::ConfigureController));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(network_tab_driver::runFromButton<Helper>(button, drive));
    }

    // The stand-in answers as a controller whose security was never set up, and the
    // program has heard so.
    void makeUninitialised()
    {
        m_fake->setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
        ASSERT_TRUE(comms_test::waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return nodes().nodeInfo(m_fake->key()).hasFlag(NodeInfo::Uninitialised);
        }, 10000));
    }

    // The security page an uninitialised stand-in opens the helper on, its switch turned on
    // and the first account "root" typed with `password` (and `confirmation` in its second
    // box); null (and a failure) when the page does not come.
    static SecurityInitialisationPage* typeFirstAccount(ConfigureControllerHelper& helper, const QString& password,
                                                        const QString& confirmation)
    {
        const bool shown = comms_test::waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return isAt(helper, ConfigureControllerHelper::SECURITY_PAGE);
        }, 10000);
        if (!shown) {
            ADD_FAILURE() << "the helper does not open on the security page";
            return nullptr;
        }
        SecurityInitialisationPage* page = helper.securityPage();
        helper_gui_driver::click(page->securitySwitch());
        QTest::keyClicks(page->usernameWidget()->lineEdit(), QStringLiteral("root"));
        QTest::keyClicks(page->passwordWidget()->passwordEntry()->lineEdit(), password);
        QTest::keyClicks(page->passwordWidget()->confirmationEntry()->lineEdit(), confirmation);
        return page;
    }

    // The helper's login page answered with the stand-in's login, as typed; the menu follows.
    static void logInToMenu(ConfigureControllerHelper& helper)
    {
        using Helper = ConfigureControllerHelper;
        ASSERT_TRUE(comms_test::waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return isAt(helper, Helper::LOGIN_PAGE);
        }, 10000));
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(comms_test::waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }, 10000));
    }

    std::unique_ptr<FakeController> m_fake;
};

} // namespace controller_page_test
