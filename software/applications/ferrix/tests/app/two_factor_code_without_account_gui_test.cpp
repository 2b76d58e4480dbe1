// The one-time code of the remote-site sign-in taken by the service while its user query
// then fails or names no account: the connection reports the code as failed, with why, and
// lets the sign-in go; the login page starts the sign-in again. Against a stand-in service on
// loop-back, reached as a user does: "Remote Site..." above the controller's page.

#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "../../../common/tests/cloud_test_support.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/online_cloud_provider_library.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/cloud_connection/configure_cloud_helper.h"
#include "network_tab_driver.h"
#include "output/controller.h"
#include "project/gui_features.h"
#include "property_models/controller_property_model.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"

namespace two_factor_code_without_account_gui_test {
namespace {

using cloud_test::json;
using cloud_test::Outcome;
using cloud_test::waitFor;
using helper_gui_driver::window;
using network_tab_driver::engine;

// The sign-in answers: the password "right" asks for a code, the code 123456 is taken; the
// user query as given.
void answerSignIn(cloud_test::CloudEnvironment& env, const cloud_test::Answer& currentUser)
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

// The connection itself: the code is a failure with a reason, and the sign-in is gone.
using CloudCodeWithoutAccountTest = cloud_test::CloudClientTest;

TEST_F(CloudCodeWithoutAccountTest, ACodeTakenWithoutAnAccountFailsWithWhyAndEndsTheSignIn)
{
    for (const NoAccount& row : noAccountAnswers()) {
        SCOPED_TRACE(row.what);
        answerSignIn(env, row.answer);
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
    answerSignIn(env, json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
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
class RemoteSiteCodeWithoutAccountGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_test::certificates().isValid()) << cloud_test::certificates().error().toStdString();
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
        m_env.reset();
        engine().libraryServices().cloudProviderLibrary()->load();
    }

    std::optional<cloud_test::CloudEnvironment> m_env;
};

void typeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

TEST_F(RemoteSiteCodeWithoutAccountGuiTest, EveryCodeTakenWithoutAnAccountStartsTheSignInAgain)
{
    ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0));
    QAction* action = engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::RemoteSite);
    PropertiesContainerWidget* container =
        window().propertiesWidget()->stack()->containerOf(window().propertiesWidget()->controllerPage());
    ASSERT_TRUE(container && container->toolBar());
    auto* button = qobject_cast<QToolButton*>(container->toolBar()->widgetForAction(action));
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
    EXPECT_TRUE(network_tab_driver::runFromButton<ConfigureCloudHelper>(button, [&](ConfigureCloudHelper& helper) {
        CloudConnectionHelperModule& module = *helper.module();
        CloudLoginPage* page = module.loginPage();
        HelperLoginWidget* login = page->loginWidget();
        helper_gui_driver::click(module.configurePage()->connectCard());
        ASSERT_EQ(helper.currentPage(), module.portalPage());
        typeInto(module.portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
        QTest::keyClick(module.portalPage()->originEdit(), Qt::Key_Return);
        for (const NoAccount& row : noAccountAnswers()) {
            SCOPED_TRACE(row.what);
            answerSignIn(*m_env, row.answer);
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
    }));
}

} // namespace
} // namespace two_factor_code_without_account_gui_test
