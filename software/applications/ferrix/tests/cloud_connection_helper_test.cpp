#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include "../../common/tests/cloud_test_support.h"
#include "cloud/online_cloud_provider_library.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "review_pictures.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/cloud_site_model.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/password_edit_widget.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace {

using cloud_test::json;
using cloud_test::waitFor;

// A portal the downloaded list names whose API host is no host of this installation.
const QByteArray strangePortalList =
    R"([{"origin": "odd.portal.test", "apiDomain": "stranger.test", "name": "Odd Portal"}])";

class CloudConnectionHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud_test::certificates().isValid());
        QDir().mkpath(m_folder.path());
        QFile cache(m_folder.path() + QLatin1Char('/') + QLatin1String(OnlineCloudProviderLibrary::providersFile));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(strangePortalList);
        cache.close();
        m_savedOrigin = VersionedSettings::instance().value(QLatin1String(SelectCloudPortalPage::lastOriginKey));
        m_savedUser = VersionedSettings::instance().value(QLatin1String(CloudLoginPage::lastUsernameKey));
        VersionedSettings::instance().remove(QLatin1String(SelectCloudPortalPage::lastOriginKey), false);
        VersionedSettings::instance().remove(QLatin1String(CloudLoginPage::lastUsernameKey), false);
        providers = std::make_unique<OnlineCloudProviderLibrary>(m_folder.path());
        ASSERT_TRUE(waitFor([&] { return !providers->isDownloading(); }));
        helper = std::make_unique<HelperWidget>();
        module = new CloudConnectionHelperModule(helper.get(), providers.get());
        helper->resize(900, 640);
        helper->show();
        original = shareCloudConnection(std::make_unique<CloudConnection>());
        ASSERT_TRUE(module->start(original));
    }

    void TearDown() override
    {
        helper.reset();
        restore(SelectCloudPortalPage::lastOriginKey, m_savedOrigin);
        restore(CloudLoginPage::lastUsernameKey, m_savedUser);
    }

    static void restore(const char* key, const QVariant& value)
    {
        if (value.isValid())
            VersionedSettings::instance().setValue(QLatin1String(key), value);
        else
            VersionedSettings::instance().remove(QLatin1String(key), false);
    }

    HelperPage* current() const { return helper->currentPage(); }

    void typeInto(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    void answerSignIn(bool secondFactor)
    {
        QJsonObject meta{{"token", "first"}};
        if (secondFactor)
            meta.insert("two_factor_status", "active");
        env.service.on("POST", "/authenticate", json(200, {{"meta", meta}}));
        env.service.on("POST", "/two_factor_authenticate", [](const net_test::ReceivedRequest& request) {
            if (cloud_test::FakeHttpsServer::bodyOf(request).value("one_time_password").toString() != "123456")
                return json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Wrong code"}}}}});
            return json(200, {{"meta", QJsonObject{{"token", "second"}}}});
        });
        env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
    }

    void answerSites()
    {
        env.service.on("GET", "/users/u7/projects",
                       json(200, {{"data", QJsonArray{QJsonObject{{"id", "s2"}, {"attributes", QJsonObject{{"name", "Site 10"}}}},
                                                      QJsonObject{{"id", "s1"}, {"attributes", QJsonObject{{"name", "Site 9"}}}}}}}));
    }

    // Connect card, then the default portal typed and committed with Return.
    void reachLogin()
    {
        QTest::mouseClick(module->configurePage()->connectCard(), Qt::LeftButton);
        ASSERT_EQ(current(), module->portalPage());
        typeInto(module->portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
        ASSERT_TRUE(helper->nextButton()->isEnabled());
        QTest::keyClick(module->portalPage()->originEdit(), Qt::Key_Return);
        ASSERT_EQ(current(), module->loginPage());
    }

    void typeCredentials(const QString& password)
    {
        typeInto(module->loginPage()->loginWidget()->usernameEdit(), QStringLiteral("ann@example.com"));
        typeInto(module->loginPage()->loginWidget()->passwordWidget()->lineEdit(), password);
    }

    void picture(const QString& name)
    {
        korvel::test::saveReviewPicture(helper.get(), name);
    }

    cloud_test::CloudEnvironment env;
    QTemporaryDir m_folder;
    QVariant m_savedOrigin;
    QVariant m_savedUser;
    std::unique_ptr<OnlineCloudProviderLibrary> providers;
    std::unique_ptr<HelperWidget> helper;
    CloudConnectionHelperModule* module = nullptr;
    std::shared_ptr<CloudConnection> original;
};

TEST_F(CloudConnectionHelperTest, ConnectsThroughPortalLoginCodeAndSiteLeavingTheGivenConnectionAlone)
{
    answerSignIn(true);
    answerSites();
    picture(QStringLiteral("cloud_configure_empty"));
    EXPECT_TRUE(module->configurePage()->connectCard()->isVisible());
    EXPECT_FALSE(module->configurePage()->disconnectCard()->isVisible());
    reachLogin();
    typeCredentials(QStringLiteral("secret"));
    picture(QStringLiteral("cloud_login"));

    // Return twice: the second press while the sign-in runs changes nothing, and the reply
    // still moves the page on to the code.
    EXPECT_TRUE(helper->nextButton()->toolTip().isEmpty()) << "ready to log in";
    QTest::keyClick(module->loginPage()->loginWidget()->passwordWidget()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(module->loginPage()->step(), CloudLoginPage::LoggingIn);
    EXPECT_EQ(helper->nextButton()->toolTip(), QStringLiteral("Logging in to Orvane Cloud: wait for its answer."));
    module->loginPage()->submit();
    EXPECT_EQ(module->loginPage()->step(), CloudLoginPage::LoggingIn);
    ASSERT_TRUE(waitFor([&] { return module->loginPage()->step() == CloudLoginPage::AwaitingCode; }));
    EXPECT_EQ(env.service.requestsTo("/authenticate").size(), 1u);
    EXPECT_EQ(module->loginPage()->stack()->currentWidget(), module->loginPage()->twoFactorWidget());
    EXPECT_EQ(VersionedSettings::instance().value(QLatin1String(CloudLoginPage::lastUsernameKey)).toString(),
              QStringLiteral("ann@example.com"));

    QLineEdit* code = module->loginPage()->twoFactorWidget()->lineEdit();
    typeInto(code, QStringLiteral("12345"));
    EXPECT_FALSE(module->loginPage()->isValid()) << "five digits are not a code";
    EXPECT_EQ(helper->nextButton()->toolTip(), QStringLiteral("Enter the 6-digit code first."));
    QTest::keyClicks(code, QStringLiteral("6"));
    EXPECT_TRUE(module->loginPage()->isValid());
    EXPECT_TRUE(helper->nextButton()->toolTip().isEmpty());
    picture(QStringLiteral("cloud_code"));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return current() == module->sitePage(); }));

    CloudSiteModel* sites = module->configurator()->siteModel();
    ASSERT_EQ(sites->rowCount(), 2);
    EXPECT_EQ(sites->index(0).data().toString(), QStringLiteral("Site 9")) << "natural order";
    EXPECT_FALSE(helper->finishButton()->isEnabled()) << "no site chosen yet";
    EXPECT_EQ(helper->finishButton()->toolTip(), QStringLiteral("Choose a site first."));
    ASSERT_TRUE(sites->setData(sites->index(1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_TRUE(helper->finishButton()->toolTip().isEmpty());
    picture(QStringLiteral("cloud_sites"));
    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);

    ASSERT_EQ(current(), module->configurePage());
    const auto& made = module->connection();
    EXPECT_EQ(made->originDomain(), QByteArray(cloud_test::portalHost));
    EXPECT_EQ(made->apiDomain(), QLatin1String(cloud_test::serviceHost));
    EXPECT_EQ(made->userId(), QStringLiteral("u7"));
    EXPECT_EQ(made->siteId(), QStringLiteral("s2"));
    EXPECT_EQ(made->siteName(), QStringLiteral("Site 10"));
    EXPECT_TRUE(original->originDomain().isEmpty()) << "the handed-in connection is never changed";
    EXPECT_TRUE(original->siteId().isEmpty());
    EXPECT_TRUE(module->configurePage()->logoutCard()->isVisible());
    EXPECT_TRUE(module->configurePage()->changeSiteCard()->isVisible());
    EXPECT_FALSE(module->configurePage()->connectCard()->isVisible());
    picture(QStringLiteral("cloud_configure_connected"));

    // Logout applies at once, on a fresh copy: the handle read a moment ago keeps its login.
    const std::shared_ptr<CloudConnection> before = made;
    QTest::mouseClick(module->configurePage()->logoutCard(), Qt::LeftButton);
    EXPECT_EQ(before->userId(), QStringLiteral("u7"));
    EXPECT_TRUE(module->connection()->userId().isEmpty());
    EXPECT_EQ(module->connection()->siteId(), QStringLiteral("s2"));
    EXPECT_TRUE(module->configurePage()->loginCard()->isVisible());
    EXPECT_EQ(module->configurePage()->loginCard()->text(), QStringLiteral("Login to Orvane Cloud"));
}

TEST_F(CloudConnectionHelperTest, LoginAndCodeFailuresStayOnThePageWithTheServiceMessage)
{
    struct Row
    {
        const char* what;
        QJsonObject meta;
        int status;
        CloudLoginPage::LoginStep after;
        QString error;
    } rows[] = {
        {"wrong password", {}, 401, CloudLoginPage::Ready, QStringLiteral("Bad credentials")},
        {"second factor not set up", {{"token", "t"}, {"two_factor_status", "needs_setup"}}, 200, CloudLoginPage::Idle,
         QStringLiteral("This account requires two factor authentication. Please set this up on the Remote Site then "
                        "try to login again.")},
    };
    reachLogin();
    for (const Row& row : rows) {
        QJsonObject body{{"meta", row.meta}};
        if (row.status != 200)
            body = {{"errors", QJsonArray{QJsonObject{{"detail", "Bad credentials"}}}}};
        env.service.on("POST", "/authenticate", json(row.status, body));
        module->loginPage()->pageEntered();
        typeCredentials(QStringLiteral("wrong"));
        module->loginPage()->submit();
        ASSERT_TRUE(waitFor([&] { return module->loginPage()->step() != CloudLoginPage::LoggingIn; })) << row.what;
        EXPECT_EQ(module->loginPage()->step(), row.after) << row.what;
        EXPECT_EQ(module->loginPage()->loginWidget()->errorLabel()->text(), row.error) << row.what;
        // Login stays off only while nothing typed can help: it says what must be done first.
        EXPECT_EQ(helper->nextButton()->toolTip(), row.after == CloudLoginPage::Idle ? row.error : QString())
            << row.what;
        EXPECT_EQ(current(), module->loginPage()) << row.what;
        EXPECT_FALSE(VersionedSettings::instance().value(QLatin1String(CloudLoginPage::lastUsernameKey), QVariant(), false).isValid())
            << row.what << ": a failed login remembers no user name";
    }
    picture(QStringLiteral("cloud_login_error"));

    // A wrong code: the service's text under the code, the field cleared for another try.
    answerSignIn(true);
    module->loginPage()->pageEntered();
    typeCredentials(QStringLiteral("secret"));
    module->loginPage()->submit();
    ASSERT_TRUE(waitFor([&] { return module->loginPage()->step() == CloudLoginPage::AwaitingCode; }));
    typeInto(module->loginPage()->twoFactorWidget()->lineEdit(), QStringLiteral("999999"));
    module->loginPage()->submit();
    module->loginPage()->submit();
    ASSERT_TRUE(waitFor([&] { return module->loginPage()->step() == CloudLoginPage::AwaitingCode; }));
    EXPECT_EQ(env.service.requestsTo("/two_factor_authenticate").size(), 1u) << "the second submit sent nothing";
    EXPECT_EQ(module->loginPage()->twoFactorWidget()->errorLabel()->text(), QStringLiteral("Wrong code"));
    EXPECT_TRUE(module->loginPage()->twoFactorWidget()->lineEdit()->text().isEmpty());
    picture(QStringLiteral("cloud_code_error"));

    // Cancel goes back to the configure page with nothing changed.
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(current(), module->configurePage());
    EXPECT_TRUE(module->connection()->originDomain().isEmpty());
    EXPECT_EQ(VersionedSettings::instance().value(QLatin1String(SelectCloudPortalPage::lastOriginKey)).toString(),
              QLatin1String(cloud_test::portalHost));
}

TEST_F(CloudConnectionHelperTest, APortalWhoseServiceIsOffTheAllowListIsRefusedBeforeAnyPassword)
{
    QTest::mouseClick(module->configurePage()->connectCard(), Qt::LeftButton);
    ASSERT_EQ(current(), module->portalPage());
    struct Row
    {
        QString origin;
        bool valid;
        bool refused;
    } rows[] = {
        {QString(), false, false},
        {QStringLiteral("nowhere.test"), false, true},
        {QStringLiteral("odd.portal.test"), false, true},
        {QLatin1String(cloud_test::demoPortalHost), true, false},
        {QLatin1String(cloud_test::portalHost), true, false},
    };
    for (const Row& row : rows) {
        typeInto(module->portalPage()->originEdit(), row.origin);
        EXPECT_EQ(module->portalPage()->isValid(), row.valid) << row.origin.toStdString();
        EXPECT_EQ(helper->nextButton()->isEnabled(), row.valid) << row.origin.toStdString();
        EXPECT_EQ(module->portalPage()->refusalLabel()->isVisible(), row.refused) << row.origin.toStdString();
        if (row.refused) {
            EXPECT_EQ(module->portalPage()->refusalLabel()->palette().color(QPalette::Active, QPalette::WindowText),
                      ZelvoStyle::colour(QPalette::Active, ZelvoStyle::Negative))
                << "in the error colour";
            picture(QStringLiteral("cloud_portal_refused"));
        }
    }
    typeInto(module->portalPage()->originEdit(), QStringLiteral("odd.portal.test"));
    QTest::keyClick(module->portalPage()->originEdit(), Qt::Key_Return);
    module->configurator()->setOriginDomain(QStringLiteral("odd.portal.test"));
    EXPECT_EQ(current(), module->portalPage());
    EXPECT_TRUE(module->connection()->originDomain().isEmpty());
    EXPECT_EQ(env.stranger.count(), 0);
}

// On the portal page Back returns to the connection page and Cancel ends the helper at
// once, with the given connection as it was.
TEST_F(CloudConnectionHelperTest, CancelOnThePortalPageEndsTheHelper)
{
    QTest::mouseClick(module->configurePage()->connectCard(), Qt::LeftButton);
    ASSERT_EQ(current(), module->portalPage());
    ASSERT_TRUE(helper->backButton()->isVisible());
    QTest::mouseClick(helper->backButton(), Qt::LeftButton);
    EXPECT_EQ(current(), module->configurePage()) << "Back leads to the connection page";
    EXPECT_TRUE(helper->isVisible());

    QTest::mouseClick(module->configurePage()->connectCard(), Qt::LeftButton);
    ASSERT_EQ(current(), module->portalPage());
    typeInto(module->portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(helper->isVisible()) << "one Cancel ends the helper";
    EXPECT_EQ(helper->result(), int(QDialog::Rejected));
    EXPECT_TRUE(original->originDomain().isEmpty()) << "the given connection is left alone";
}

// Login stays off while either field is empty and says which one to fill; Return in an
// empty field sends nothing to the service.
TEST_F(CloudConnectionHelperTest, LoginIsOffWhileAFieldIsEmpty)
{
    answerSignIn(false);
    reachLogin();
    CloudLoginPage* login = module->loginPage();
    HelperLoginWidget* fields = login->loginWidget();
    ASSERT_TRUE(fields->username().isEmpty()) << "no user remembered in this test";
    const struct
    {
        const char* user;
        const char* password;
        bool on;
        const char* why;
    } rows[] = {
        {"", "", false, "Type your Orvane Cloud username first."},
        {"", "secret", false, "Type your Orvane Cloud username first."},
        {"ann@example.com", "", false, "Type your password first."},
        {"ann@example.com", "secret", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.user) + " / " + row.password);
        fields->usernameEdit()->clear();
        fields->passwordWidget()->lineEdit()->clear();
        if (*row.user)
            typeInto(fields->usernameEdit(), QString::fromLatin1(row.user));
        if (*row.password)
            typeInto(fields->passwordWidget()->lineEdit(), QString::fromLatin1(row.password));
        EXPECT_EQ(login->isValid(), row.on);
        EXPECT_EQ(helper->nextButton()->isEnabled(), row.on);
        EXPECT_EQ(login->invalidReason(), QString::fromLatin1(row.why));
        if (!row.on) {
            QTest::keyClick(fields->passwordWidget()->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(login->step(), CloudLoginPage::Ready) << "nothing sent";
        }
    }
    EXPECT_TRUE(env.service.requestsTo("/authenticate").empty());
}

TEST_F(CloudConnectionHelperTest, AFailedFirstSiteQueryIsWhatTheDisabledFinishSays)
{
    answerSignIn(false);
    env.service.on("GET", "/users/u7/projects",
                   json(500, {{"errors", QJsonArray{QJsonObject{{"detail", "Service unavailable"}}}}}));
    reachLogin();
    typeCredentials(QStringLiteral("secret"));
    module->loginPage()->submit();
    ASSERT_TRUE(waitFor([&] { return current() == module->sitePage(); }));
    ASSERT_EQ(module->configurator()->siteModel()->rowCount(), 0);
    EXPECT_FALSE(helper->finishButton()->isEnabled());
    const QString subtitle = module->sitePage()->header()->subtitleLabel()->text();
    EXPECT_TRUE(subtitle.contains(module->configurator()->siteError())) << subtitle.toStdString();
    EXPECT_EQ(helper->finishButton()->toolTip(), subtitle) << "the list has no site to choose";
}

TEST_F(CloudConnectionHelperTest, AFailedSiteQueryShowsItsErrorAndKeepsTheListItHad)
{
    answerSignIn(false);
    answerSites();
    reachLogin();
    typeCredentials(QStringLiteral("secret"));
    module->loginPage()->submit();
    ASSERT_TRUE(waitFor([&] { return current() == module->sitePage(); }));
    CloudSiteModel* sites = module->configurator()->siteModel();
    ASSERT_EQ(sites->rowCount(), 2);
    ASSERT_TRUE(sites->setData(sites->index(1), Qt::Checked, Qt::CheckStateRole));
    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    ASSERT_EQ(current(), module->configurePage());

    env.service.on("GET", "/users/u7/projects",
                   json(500, {{"errors", QJsonArray{QJsonObject{{"detail", "Service unavailable"}}}}}));
    QTest::mouseClick(module->configurePage()->changeSiteCard(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return current() == module->sitePage(); }));
    ASSERT_FALSE(module->configurator()->siteError().isEmpty());
    EXPECT_TRUE(module->sitePage()->header()->subtitleLabel()->text().contains(module->configurator()->siteError()));
    EXPECT_EQ(module->configurator()->siteModel()->rowCount(), 2) << "never replaced by an empty list";
    picture(QStringLiteral("cloud_sites_error"));
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(current(), module->configurePage());
    EXPECT_EQ(module->connection()->siteId(), QStringLiteral("s2"));
}

} // namespace
