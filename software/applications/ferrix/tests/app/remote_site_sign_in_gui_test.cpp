// The project's remote-site connection as a user makes it: the controller's card on the
// Network tab, "Remote Site..." above its page, then Connect, the portal, the sign-in with
// its one-time code and the site, against a stand-in service on loop-back that refuses or
// answers badly; and the connection itself when the service takes the code but names no
// account.

#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "../../../common/tests/cloud_test_support.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "cloud/cloud_connection.h"
#include "cloud/online_cloud_provider_library.h"
#include "cloud/project_cloud_connection.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/cloud_connection/configure_cloud_helper.h"
#include "models/cloud_site_model.h"
#include "network_tab_driver.h"
#include "output/controller.h"
#include "project/gui_features.h"
#include "property_models/controller_property_model.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"

namespace remote_site_sign_in_gui_test {
namespace {

using cloud_test::json;
using cloud_test::Outcome;
using cloud_test::waitFor;
using helper_gui_driver::window;
using network_tab_driver::engine;

// The field's text replaced as a user does: a click into it, Ctrl+A, then the text.
void typeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The sign-in answers: the password "right" asks for a code, the code 123456 is taken; the
// user query as given.
void serveSignIn(cloud_test::CloudEnvironment& env, const cloud_test::Answer& currentUser)
{
    env.service.on("POST", "/authenticate", [](const net_test::ReceivedRequest& request) {
        if (cloud_test::FakeHttpsServer::bodyOf(request).value("password").toString() != "right")
            return json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Invalid email or password"}}}}});
        return json(200, {{"meta", QJsonObject{{"token", "first"}, {"two_factor_status", "active"}}}});
    });
    env.service.on("POST", "/two_factor_authenticate", [](const net_test::ReceivedRequest& request) {
        if (cloud_test::FakeHttpsServer::bodyOf(request).value("one_time_password").toString() != "123456")
            return json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Wrong code"}}}}});
        return json(200, {{"meta", QJsonObject{{"token", "second"}}}});
    });
    env.service.on("GET", "/users/current", currentUser);
}

// The user queries after a taken code that name no account: a page of HTML, an answer
// without an id, and a refusal with the service's words.
struct NoAccount
{
    const char* what;
    cloud_test::Answer answer;
    const char* reason; // in the failure, or null for the connection's own words
};

std::vector<NoAccount> noAccountAnswers()
{
    return {
        {"html", cloud_test::Answer{200, "<html>busy</html>", {{"Content-Type", "text/html"}}}, nullptr},
        {"no id", json(200, {{"data", QJsonObject{}}}), nullptr},
        {"refused", json(503, {{"errors", QJsonArray{QJsonObject{{"detail", "Service busy"}}}}}), "Service busy"},
    };
}

class RemoteSiteSignInGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_test::certificates().isValid()) << cloud_test::certificates().error().toStdString();
        // The program read its portals before the stand-in's hosts became the deployment's, as
        // when the installation's portal is set while it runs: the new project names that
        // portal, which the list shall know only once it is read again.
        engine().libraryServices().cloudProviderLibrary()->load();
        m_env.emplace();
        helper_gui_driver::openNewProjectInShownWindow();
        ASSERT_TRUE(Archive::editInContext([] {
            Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(ZelvoCloudFacade::REMOTE_SITE_FEATURE,
                                                                          GuiFeatures::Enabled);
        }));
        engine().deviceServices().cloudFacade()->updateAvailability();
    }

    void TearDown() override
    {
        helper_gui_driver::closeProjectUnasked();
        // The portal list read again without the stand-in's hosts.
        m_env.reset();
        engine().libraryServices().cloudProviderLibrary()->load();
    }

    // The sign-in answers (serveSignIn), and the account's one site, "Gallery".
    void answerSignIn(const cloud_test::Answer& currentUser)
    {
        serveSignIn(*m_env, currentUser);
        m_env->service.on("GET", "/users/u7/projects",
                         json(200, {{"data", QJsonArray{QJsonObject{{"id", "s1"},
                                                                    {"attributes", QJsonObject{{"name", "Gallery"}}}}}}}));
    }

    // "Remote Site..." above the controller's page, and the helper it opens driven.
    void run(const std::function<void(ConfigureCloudHelper&)>& drive)
    {
        ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0));
        QAction* action =
            engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::RemoteSite);
        PropertiesContainerWidget* container =
            window().propertiesWidget()->stack()->containerOf(window().propertiesWidget()->controllerPage());
        ASSERT_TRUE(container && container->toolBar());
        auto* button = qobject_cast<QToolButton*>(container->toolBar()->widgetForAction(action));
        if (button && !button->isVisible())
            button = nullptr;
        ASSERT_TRUE(action->isVisible() && action->isEnabled());
        // With the project on a site, the pane's tool bar has more actions than room: the action
        // is then an entry of its overflow menu, which is what that entry triggers.
        if (button)
            EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureCloudHelper>(button, drive));
        else
            EXPECT_TRUE(helper_gui_driver::driveWhenShown<ConfigureCloudHelper>([action] { action->trigger(); }, drive));
    }

    // Connect, the stand-in's portal with Return, then the account's name and password with
    // Return: the code page once the service asks for it.
    static void signInToCode(ConfigureCloudHelper& helper, const QString& password)
    {
        CloudConnectionHelperModule& module = *helper.module();
        if (helper.currentPage() == module.configurePage()) {
            helper_gui_driver::click(module.configurePage()->connectCard());
            ASSERT_EQ(helper.currentPage(), module.portalPage());
            typeInto(module.portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
            QTest::keyClick(module.portalPage()->originEdit(), Qt::Key_Return);
        }
        ASSERT_EQ(helper.currentPage(), module.loginPage());
        HelperLoginWidget* login = module.loginPage()->loginWidget();
        typeInto(login->usernameEdit(), QStringLiteral("ann@example.com"));
        typeInto(login->passwordWidget()->lineEdit(), password);
        QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return module.loginPage()->step() != CloudLoginPage::LoggingIn; }));
    }

    static void typeCode(ConfigureCloudHelper& helper, const QString& code)
    {
        CloudLoginPage* page = helper.module()->loginPage();
        ASSERT_EQ(page->step(), CloudLoginPage::AwaitingCode);
        typeInto(page->twoFactorWidget()->lineEdit(), code);
        QTest::keyClick(page->twoFactorWidget()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return page->step() != CloudLoginPage::VerifyingCode; }));
    }

    std::optional<cloud_test::CloudEnvironment> m_env;
};

// The project's portal, known to the list only once the portal page read it again: the
// login page said "Login to" with no name, and so did its messages. The page names it, and
// so does the connection page's Change Portal card once connected.
TEST_F(RemoteSiteSignInGuiTest, APortalKnownOnceThePortalsAreReadAgainIsNamedWhereItIsAsked)
{
    answerSignIn(json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
    run([&](ConfigureCloudHelper& helper) {
        CloudConnectionHelperModule& module = *helper.module();
        signInToCode(helper, QStringLiteral("wrong"));
        CloudLoginPage* page = module.loginPage();
        EXPECT_EQ(helper_gui_driver::titleOf(page->headerLabel()), QStringLiteral("Login to Orvane Cloud"));
        EXPECT_EQ(page->loginWidget()->errorLabel()->text(), QStringLiteral("Invalid email or password"));
        signInToCode(helper, QStringLiteral("right"));
        EXPECT_EQ(helper_gui_driver::subtitleOf(page->headerLabel()),
                  QStringLiteral("Orvane Cloud requires two-factor authentication."));
        // Five digits are no code: the Login button is off and says why.
        typeInto(page->twoFactorWidget()->lineEdit(), QStringLiteral("12345"));
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("Enter the 6-digit code first."));
        typeCode(helper, QStringLiteral("654321"));
        EXPECT_EQ(page->twoFactorWidget()->errorLabel()->text(), QStringLiteral("Wrong code"));
        helper_gui_driver::picture(QStringLiteral("remote_site_wrong_code"));
        typeCode(helper, QStringLiteral("123456"));
        ASSERT_TRUE(waitFor([&] { return helper.currentPage() == module.sitePage(); }));
        QListView* list = module.sitePage()->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        helper_gui_driver::click(helper.finishButton());
        ASSERT_EQ(helper.currentPage(), module.configurePage());
        EXPECT_EQ(module.configurePage()->changePortalCard()->cardStyle().subtitle, QStringLiteral("Orvane Cloud"));
        EXPECT_EQ(module.configurePage()->changeSiteCard()->cardStyle().subtitle, QStringLiteral("Gallery"));
        helper_gui_driver::picture(QStringLiteral("remote_site_connected"));
        helper_gui_driver::click(helper.cancelButton());
    });
}

// The project on a site, logged out: the connection page's Login card said "Login to" with
// no name where the portal became known after the program started. It names the portal; a
// login cancelled while the service has not answered stays cancelled when the answer comes,
// and the next login, with its code, keeps the site and stores the login in one undo step.
TEST_F(RemoteSiteSignInGuiTest, ALoggedOutSiteLogsInAgainAndACancelledLoginStaysCancelled)
{
    answerSignIn(json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
    auto connection = shareCloudConnection(std::make_unique<CloudConnection>());
    connection->setOriginDomain(cloud_test::portalHost);
    connection->setApiDomain(QLatin1String(cloud_test::serviceHost));
    connection->setSite(QStringLiteral("s1"), QStringLiteral("Gallery"));
    ASSERT_TRUE(Archive::editInContext([&] {
        Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection = connection;
    }));
    QUndoStack& history = helper_gui_driver::projectHistory();
    const int before = history.count();
    run([&](ConfigureCloudHelper& helper) {
        CloudConnectionHelperModule& module = *helper.module();
        ConfigureCloudConnectionPage* start = module.configurePage();
        ASSERT_EQ(helper.currentPage(), start);
        EXPECT_EQ(start->loginCard()->text(), QStringLiteral("Login to Orvane Cloud"));
        EXPECT_EQ(start->changePortalCard()->cardStyle().subtitle, QStringLiteral("Orvane Cloud"));
        helper_gui_driver::picture(QStringLiteral("remote_site_logged_out"));

        m_env->service.hold("POST", "/authenticate");
        helper_gui_driver::click(start->loginCard());
        CloudLoginPage* page = module.loginPage();
        ASSERT_EQ(helper.currentPage(), page);
        EXPECT_EQ(helper_gui_driver::titleOf(page->headerLabel()), QStringLiteral("Login to Orvane Cloud"));
        HelperLoginWidget* login = page->loginWidget();
        typeInto(login->usernameEdit(), QStringLiteral("ann@example.com"));
        typeInto(login->passwordWidget()->lineEdit(), QStringLiteral("right"));
        QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_env->service.requestsTo("/authenticate").size() == 1; }));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Logging in to Orvane Cloud: wait for its answer."));
        helper_gui_driver::click(helper.cancelButton());
        ASSERT_EQ(helper.currentPage(), start);
        // The cancelled login went with its working copy: the answer that comes after leads
        // nowhere.
        m_env->service.requestsTo("/authenticate")[0]->respond(
            200, R"({"meta": {"token": "late", "two_factor_status": "active"}})");
        helper_gui_driver::deliverPosted();
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.currentPage(), start);
        EXPECT_FALSE(module.configurator()->connection()->isConnected());

        // The next login, answered as it comes.
        helper_gui_driver::click(start->loginCard());
        ASSERT_EQ(helper.currentPage(), page);
        typeInto(login->passwordWidget()->lineEdit(), QStringLiteral("right"));
        QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return m_env->service.requestsTo("/authenticate").size() == 2; }));
        m_env->service.requestsTo("/authenticate")[1]->respond(
            200, R"({"meta": {"token": "first", "two_factor_status": "active"}})");
        ASSERT_TRUE(waitFor([&] { return page->step() == CloudLoginPage::AwaitingCode; }));
        typeCode(helper, QStringLiteral("123456"));
        ASSERT_TRUE(waitFor([&] { return helper.currentPage() == start; }));
        EXPECT_TRUE(start->logoutCard()->isVisible());
        helper_gui_driver::click(helper.finishButton());
    });
    EXPECT_EQ(history.count(), before + 1);
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(stored && stored->connection);
    EXPECT_TRUE(stored->connection->isConnected());
    EXPECT_EQ(stored->connection->siteId(), QStringLiteral("s1"));
}

// A code the service took while its user query then named no account (a page of HTML for
// an answer): the login page sat on the code with Next on, and Next did nothing, for ever.
// The sign-in starts again on the name and password, saying why; once the service answers
// properly the same walk reaches the site, and Commit stores the connection in one undo
// step.
TEST_F(RemoteSiteSignInGuiTest, ACodeTakenWithoutAnAccountStartsTheSignInAgainSayingWhy)
{
    answerSignIn(cloud_test::Answer{200, "<html>busy</html>", {{"Content-Type", "text/html"}}});
    QUndoStack& history = helper_gui_driver::projectHistory();
    const int before = history.count();
    run([&](ConfigureCloudHelper& helper) {
        CloudConnectionHelperModule& module = *helper.module();
        CloudLoginPage* page = module.loginPage();
        HelperLoginWidget* login = page->loginWidget();
        signInToCode(helper, QStringLiteral("right"));
        typeCode(helper, QStringLiteral("123456"));
        ASSERT_EQ(helper.currentPage(), page);
        EXPECT_EQ(page->step(), CloudLoginPage::Ready);
        EXPECT_EQ(page->stack()->currentWidget(), login) << "back on the name and password";
        EXPECT_TRUE(login->errorLabel()->isVisible());
        EXPECT_EQ(login->errorLabel()->text(),
                  QStringLiteral("Orvane Cloud accepted the code but did not say which account is logged in. Log in again."));
        EXPECT_FALSE(module.configurator()->connection()->isConnected());
        helper_gui_driver::picture(QStringLiteral("remote_site_code_without_account"));

        // The service answers properly again: the same Return signs in, the code leads on.
        m_env->service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
        signInToCode(helper, QStringLiteral("right"));
        typeCode(helper, QStringLiteral("123456"));
        ASSERT_TRUE(waitFor([&] { return helper.currentPage() == module.sitePage(); }));
        QListView* list = module.sitePage()->view();
        const QModelIndex gallery = list->model()->index(0, 0);
        ASSERT_EQ(gallery.data().toString(), QStringLiteral("Gallery"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(gallery).center());
        helper_gui_driver::click(helper.finishButton());
        ASSERT_EQ(helper.currentPage(), module.configurePage());
        helper_gui_driver::click(helper.finishButton());
    });
    EXPECT_EQ(history.count(), before + 1);
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(stored && stored->connection);
    EXPECT_EQ(stored->connection->siteId(), QStringLiteral("s1"));

    // Undo on the window's tool bar takes the connection back off the project.
    QAction* undo = engine().editingContext().undoManager()->undoAction();
    QToolButton* undoButton = nullptr;
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->defaultAction() == undo && button->isVisible())
            undoButton = button;
    }
    ASSERT_NE(undoButton, nullptr);
    helper_gui_driver::click(undoButton);
    helper_gui_driver::deliverPosted();
    const auto undone = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    EXPECT_TRUE(!undone || !undone->connection || undone->connection->siteId().isEmpty());
}

// The connection itself: the code is a failure with a reason, and the sign-in is gone.
using CloudCodeWithoutAccountTest = cloud_test::CloudClientTest;

TEST_F(CloudCodeWithoutAccountTest, ACodeTakenWithoutAnAccountFailsWithWhyAndEndsTheSignIn)
{
    for (const NoAccount& row : noAccountAnswers()) {
        SCOPED_TRACE(row.what);
        serveSignIn(env, row.answer);
        Outcome<Cloud::LoginState> login;
        connection.login(QStringLiteral("ann@example.com"), QStringLiteral("right"))->then(&connection, login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
        ASSERT_EQ(login.value, Cloud::LoginState::TwoFactorRequired);
        Outcome<bool> code;
        connection.twoFactorAuth(QStringLiteral("123456"))->then(&connection, code.callback());
        ASSERT_TRUE(waitFor([&] { return code.calls == 1; }));
        EXPECT_FALSE(code.value) << "no success without an account";
        EXPECT_FALSE(code.error.isEmpty()) << "the failure says why";
        if (row.reason) {
            EXPECT_EQ(code.error, QString::fromLatin1(row.reason));
        }
        EXPECT_FALSE(connection.isConnected());
        EXPECT_FALSE(connection.hasAuthorization()) << "the spent code's sign-in is not kept";
    }
    // A code refused keeps the first step's sign-in for another code.
    serveSignIn(env, json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
    Outcome<Cloud::LoginState> login;
    connection.login(QStringLiteral("ann@example.com"), QStringLiteral("right"))->then(&connection, login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
    Outcome<bool> wrong;
    connection.twoFactorAuth(QStringLiteral("000000"))->then(&connection, wrong.callback());
    ASSERT_TRUE(waitFor([&] { return wrong.calls == 1; }));
    EXPECT_EQ(wrong.error, QStringLiteral("Wrong code"));
    EXPECT_TRUE(connection.hasAuthorization());
    Outcome<bool> right;
    connection.twoFactorAuth(QStringLiteral("123456"))->then(&connection, right.callback());
    ASSERT_TRUE(waitFor([&] { return right.calls == 1; }));
    EXPECT_TRUE(right.value) << right.error.toStdString();
    EXPECT_TRUE(connection.isConnected());
}

// The window: after a code taken with a user query that the service refused, the login page
// sat on the spent code with the service's words, for a code that could never work. Every
// such answer now starts the sign-in again on the name and password, saying why.
TEST_F(RemoteSiteSignInGuiTest, EveryCodeTakenWithoutAnAccountStartsTheSignInAgain)
{
    run([&](ConfigureCloudHelper& helper) {
        CloudConnectionHelperModule& module = *helper.module();
        CloudLoginPage* page = module.loginPage();
        HelperLoginWidget* login = page->loginWidget();
        helper_gui_driver::click(module.configurePage()->connectCard());
        ASSERT_EQ(helper.currentPage(), module.portalPage());
        typeInto(module.portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
        QTest::keyClick(module.portalPage()->originEdit(), Qt::Key_Return);
        for (const NoAccount& row : noAccountAnswers()) {
            SCOPED_TRACE(row.what);
            answerSignIn(row.answer);
            ASSERT_EQ(helper.currentPage(), page);
            typeInto(login->usernameEdit(), QStringLiteral("ann@example.com"));
            typeInto(login->passwordWidget()->lineEdit(), QStringLiteral("right"));
            QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return page->step() != CloudLoginPage::LoggingIn; }));
            ASSERT_EQ(page->step(), CloudLoginPage::AwaitingCode);
            typeInto(page->twoFactorWidget()->lineEdit(), QStringLiteral("123456"));
            QTest::keyClick(page->twoFactorWidget()->lineEdit(), Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return page->step() != CloudLoginPage::VerifyingCode; }));
            EXPECT_EQ(page->step(), CloudLoginPage::Ready);
            EXPECT_EQ(page->stack()->currentWidget(), login) << "back on the name and password";
            EXPECT_TRUE(login->errorLabel()->isVisible());
            EXPECT_TRUE(login->errorLabel()->text().contains(QStringLiteral("Log in again")))
                << login->errorLabel()->text().toStdString();
            EXPECT_FALSE(module.configurator()->connection()->hasAuthorization());
            if (row.reason)
                helper_gui_driver::picture(QStringLiteral("remote_site_code_refused_user_query"));
        }
        helper_gui_driver::click(helper.cancelButton());
    });
}

} // namespace
} // namespace remote_site_sign_in_gui_test

