/*
 * Checks what a ControllerPropertyModel makes of a controller on the network: its values, row
 * flags, actions, tool tips and the address of its web interface. The fixture opens a new project
 * and gives the model a fake node state, whose fields a test writes directly. The model catches up
 * only when the fake emits nodeChanged, so each test sets the state, signals, then reads the
 * model. Project data such as the serial number goes through an edit context and has to be
 * committed first. Later tests follow the opened address to a real TLS server on the loopback
 * interface and show the page in both themes.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtGui/QTextDocumentFragment>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_preferences.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "project/project_provenance.h"
#include "property_models/controller_property_model.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "tests/url_open_recorder.h"
#include "widgets/properties/controller_property_widget.h"

namespace controller_property_model_test {
namespace {

using running_app::engine;

// The controller as the network would report it, set by each test.
class FakeNodeState : public ControllerNodeState
{
public:
    void setNodeKey(const NodeKey& key) override
    {
        // The key is stored before the signal goes out, because a directly connected listener
        // reads it back through nodeKey() while the signal is being emitted.
        key_ = key;
        emit nodeChanged();
    }
    const NodeKey& nodeKey() const override { return key_; }
    NodeInfo nodeInfo() const override { return info; }
    QString displayName() const override { return QStringLiteral("Vantix %1").arg(key_.identifier()); }
    bool isFound() const override { return found; }
    bool isOnLocalNetwork() const override { return local; }
    bool isOnRemoteSite() const override { return false; }
    // One reading of the security, as the node controller gives it: a controller without
    // security needs no login.
    bool isAuthenticated() const override { return authenticated || security == 0; }
    // Differs from isAuthenticated() only for a controller without security. With the defaults
    // (security 0, authenticated true) the controller counts as authenticated but not as logged
    // in; with a non-zero security both follow the flag.
    bool isLoggedIn() const override { return security != 0 && authenticated; }
    // Independent of the log-in flags, so a test can combine a session with security 0, or
    // authenticated with no session.
    bool hasSession() const override { return session; }
    bool isInTestMode() const override { return testMode; }
    // The null check matters because overridesFor starts as a null id and two null ids compare
    // equal: without it, overrides would be reported for a project that has no id.
    bool holdsOverrides(const QUuid& project) const override { return !project.isNull() && overridesFor == project; }
    // An empty optional means that nothing has been reported yet. A report holding a null project
    // id is a different case: the controller answered, and it has no project.
    std::optional<ControllerProjectReport> projectReport() const override { return report; }
    // Only counts the call. The authenticated flag stays as it was and no signal is sent, so the
    // log-in actions look the same after a log-out until the test changes the state itself.
    bool logout() override
    {
        ++logouts;
        return true;
    }
    // To be called after writing the public fields below, since assigning them sends no signal.
    // Several fields can be written before one call, and the model then sees them together.
    void changed() { emit nodeChanged(); }

    NodeKey key_;
    NodeInfo info;
    bool found = false;
    bool local = false;
    // True by default, so that with security 0 a test starts from a controller that asks for no
    // login.
    bool authenticated = true;
    bool session = false;
    bool testMode = false;
    // Only zero or non-zero matters to this class: zero stands for a controller without security.
    uint32_t security = 0;
    QUuid overridesFor;
    std::optional<ControllerProjectReport> report;
    int logouts = 0;
};

// Takes what the model would open in a browser.
class UrlCatcher : public UrlOpenRecorder
{
public:
    // Covers both schemes that the web interface address can have. What was opened is then read
    // from the recorder's list in order, and that list keeps growing over a test.
    UrlCatcher() : UrlOpenRecorder({QStringLiteral("http"), QStringLiteral("https")}) {}
};

// Owns the model under test and keeps a plain pointer to the fake inside it. The helpers below
// change either the project or the fake, and each one's comment or body shows whether the model is
// told.
class ControllerPropertyModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A test that shows a window and destroys it would otherwise close the last one, on which
        // Qt quits the application that the tests share.
        ZelvoApp::applicationInstance->setQuitOnLastWindowClosed(false);
        // If this fails, GoogleTest skips the test body but still runs TearDown, which is why
        // TearDown copes with an empty model and a missing project.
        ASSERT_TRUE(ZelvoApp::applicationInstance->onNewProject());
        auto fake = std::make_unique<FakeNodeState>();
        // Taken before the move below, which leaves the unique pointer empty. The tests go on
        // steering the fake through this pointer.
        node = fake.get();
        // The node controller, cloud facade and flavour are the running engine's own; only the
        // state of the node is replaced by the fake.
        model = std::make_unique<ControllerPropertyModel>(
            ControllerPropertyModel::Members{engine().deviceServices().nodeController(),
                                             engine().deviceServices().cloudFacade(), &engine().flavour()},
            std::move(fake));
        model->updateIcons();
    }
    void TearDown() override
    {
        // The model goes before the project it reads is closed. From here on the node pointer must
        // not be used.
        model.reset();
        if (ZelvoApp::applicationInstance->project()) {
            // The edits committed by a test may have marked the project as modified. The mark is
            // cleared first so that closing finds no unsaved changes.
            ZelvoApp::applicationInstance->setProjectModified(false);
            ZelvoApp::applicationInstance->canCloseProject();
        }
    }

    // Sets the serial of controller 0, the one the model shows, and makes the model read it again.
    // An empty string leaves the controller unassigned.
    void assignSerial(const QString& serial)
    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(serial);
        // The commit has to precede the refresh, so that the model reads the new serial and not
        // the old one.
        context.commit();
        model->refreshFromProject();
    }
    // Gives the open project a provenance record to compare a controller's report with. It does
    // not refresh the model, so the caller has to signal a change afterwards.
    void setOwnRecord(uint32_t record)
    {
        Archive::EditContext context;
        // The subscript alone is the edit: it adds an entry under this key, and the key is what
        // counts. No value needs to be assigned.
        Archive::edit<ProjectProvenance>(15)->records[record];
        context.commit();
    }
    // Found on the local network, with a session the user logged in to.
    void findLocally(uint16_t httpPort, uint16_t httpsPort, bool session = true)
    {
        // Security and the authenticated flag are left alone, so a test that needs a login sets
        // them before calling this. A port of 0 means that the scheme is not offered.
        node->found = true;
        node->local = true;
        node->session = session;
        node->info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        node->info.httpPort = httpPort;
        node->info.httpsPort = httpsPort;
        // One signal after all the fields, so that the model does not see a found controller that
        // still lacks its address or ports.
        node->changed();
    }
    ControllerPropertyModel::ProjectState state() const
    {
        return model->value(ControllerPropertyModel::ProjectStateProperty).value<ControllerPropertyModel::ProjectState>();
    }
    // The cache key identifies an icon's contents: copies of one QIcon share it, while another
    // icon has another key. Two readings can thus be compared without looking at pixels.
    qint64 uploadIcon() const { return model->action(ControllerPropertyModel::UploadProject)->icon().cacheKey(); }

    // Not owned: the fake was handed to the model and is valid only until TearDown resets it.
    FakeNodeState* node = nullptr;
    std::unique_ptr<ControllerPropertyModel> model;
};

using Model = ControllerPropertyModel;

TEST_F(ControllerPropertyModelTest, WithoutASerialTheControllerShowsNothingOfTheNetwork)
{
    assignSerial(QString());
    EXPECT_EQ(model->value(Model::Name).toString(), QString());
    EXPECT_EQ(model->value(Model::SerialNumber).toString(), QString());
    // An invalid value means that the property does not apply. That is not the same as false,
    // which an assigned controller that is not found gives for Online.
    EXPECT_FALSE(model->value(Model::Online).isValid());
    EXPECT_FALSE(model->flags(Model::Capacity).testFlag(AbstractPropertyModel::Visible));
    EXPECT_EQ(model->propertyIds().size(), 13);
    // Ids just outside the range on either side give null rather than an action.
    EXPECT_EQ(model->action(Model::ACTION_COUNT), nullptr);
    EXPECT_EQ(model->action(-1), nullptr);
    EXPECT_EQ(model->action(Model::UploadProject)->text(), QStringLiteral("Upload project..."));
    EXPECT_EQ(model->action(Model::UploadProject)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
}

TEST_F(ControllerPropertyModelTest, AnAssignedControllerIsWatchedAndNamedAsTheNetworkReportsIt)
{
    // Created before the serial is assigned, so that it records the signals which the assignment
    // causes.
    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    assignSerial(QStringLiteral("VX1234"));
    EXPECT_EQ(node->key_, NodeKey::ownModel(7, QStringLiteral("VX1234")));
    EXPECT_EQ(model->value(Model::SerialNumber).toString(), QStringLiteral("VX1234"));
    EXPECT_TRUE(model->flags(Model::Capacity).testFlag(AbstractPropertyModel::Visible));
    EXPECT_EQ(model->value(Model::Online), QVariant(false));
    EXPECT_FALSE(model->value(Model::OnLocalNetwork).isValid()) << "not found";
    // A lower bound, so that announcing further properties does not break the test.
    EXPECT_GE(values.count(), 4);

    findLocally(80, 0);
    EXPECT_EQ(model->value(Model::Name).toString(), QStringLiteral("Vantix VX1234")) << "no network name: the watcher's";
    EXPECT_EQ(model->value(Model::OnLocalNetwork), QVariant(true));
    node->info.remoteSiteName = QStringLiteral("Lobby");
    node->changed();
    EXPECT_EQ(model->value(Model::Name).toString(), QStringLiteral("Lobby (VX1234)"));
    EXPECT_EQ(model->value(Model::IpAddress).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(model->flags(Model::FirmwareVersion).testFlag(AbstractPropertyModel::Visible));
}

// The list shows a controller's address from discovery; the page shows it once a session
// vouches for it, and announces it then, however late the session comes. Before that the
// row is hidden rather than shown empty.
TEST_F(ControllerPropertyModelTest, TheAddressRowAppearsWithTheSessionThatComesAfterDiscovery)
{
    assignSerial(QStringLiteral("VX1"));
    // The address is already in the node info here; only the session is missing. This separates a
    // row hidden for want of a session from one hidden for want of an address.
    findLocally(80, 0, false);
    EXPECT_FALSE(model->value(Model::IpAddress).isValid());
    EXPECT_FALSE(model->flags(Model::IpAddress).testFlag(AbstractPropertyModel::Visible)) << "no empty row";

    // The spies start after discovery, so what they record comes from the arrival of the session
    // alone.
    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(model.get(), &AbstractPropertyModel::flagsChanged);
    node->session = true;
    node->changed();
    EXPECT_EQ(model->value(Model::IpAddress).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(model->flags(Model::IpAddress).testFlag(AbstractPropertyModel::Visible));
    // The first argument of both signals is the property's id, so one search serves both spies.
    // Signals for other properties may be mixed in.
    const auto announced = [](const QSignalSpy& spy) {
        for (const QList<QVariant>& arguments : spy) {
            if (arguments.at(0).toInt() == Model::IpAddress)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(announced(values)) << "the page hears of the address";
    EXPECT_TRUE(announced(flags)) << "and shows its row";

    node->session = false;
    node->changed();
    EXPECT_FALSE(model->flags(Model::IpAddress).testFlag(AbstractPropertyModel::Visible));
}

TEST_F(ControllerPropertyModelTest, TheProjectStateComparesTheReportWithTheOpenProject)
{
    assignSerial(QStringLiteral("VX1"));
    setOwnRecord(4);
    const QUuid own = Archive::databaseUuid();
    // The upload icon before any report has come in. The rows below compare with it.
    const qint64 plain = uploadIcon();
    // Neither the local network nor a session is set: the project state follows from the report
    // alone.
    node->found = true;
    node->changed();
    EXPECT_EQ(state(), Model::Unknown) << "no report yet";
    EXPECT_TRUE(model->projectStateText(QStringLiteral("VX1")).isEmpty());
    EXPECT_FALSE(model->flags(Model::ProjectStateProperty).testFlag(AbstractPropertyModel::Visible));

    // The label is asked of the flavour, so the expected text fits whichever flavour the engine
    // runs.
    const QString run = engine().flavour().rotaryDialProperties().runLabel();
    // The open project has record 4. With its own id, a report of 3 is older, 5 is newer and 4 is
    // the same. With another id the record does not count: 4 still gives a different project. With
    // a null id, test mode decides between a test pattern and no project.
    const struct
    {
        QUuid project;
        uint32_t record;
        bool testMode;
        QString name;
        Model::ProjectState state;
        QString text;
    } rows[] = {
        {QUuid(), 0, false, {}, Model::NoProject, QStringLiteral("There is no project on VX1.")},
        {QUuid(), 0, true, {}, Model::TestPattern,
         QStringLiteral("VX1 is running a test pattern. To see your programming, turn the rotary dial to %1.").arg(run)},
        {QUuid::createUuid(), 4, false, QStringLiteral("Atrium"), Model::DifferentProject,
         QStringLiteral("VX1 is running a different project (Atrium).")},
        {QUuid::createUuid(), 4, false, {}, Model::DifferentProject, QStringLiteral("VX1 is running a different project.")},
        {own, 3, false, {}, Model::OlderVersion, QStringLiteral("VX1 is running an older version of this project.")},
        {own, 5, false, {}, Model::NewerVersion, QStringLiteral("VX1 is running a newer version of this project.")},
        {own, 4, false, {}, Model::SameVersion, QStringLiteral("VX1 is running this project.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        node->testMode = row.testMode;
        node->report = ControllerProjectReport{row.project, row.record, row.name};
        node->changed();
        EXPECT_EQ(state(), row.state);
        EXPECT_EQ(model->projectStateText(QStringLiteral("VX1")), row.text);
        // Checks both directions: the icon must differ from the plain one in the first six rows
        // and be the plain one again in the last, which also shows that it is restored.
        EXPECT_EQ(uploadIcon() == plain, row.state == Model::SameVersion) << "the dirty icon unless the same";
    }
}

TEST_F(ControllerPropertyModelTest, LogInActionsFollowTheControllersSecurity)
{
    assignSerial(QStringLiteral("VX1"));
    const auto visible = [this](Model::ActionId id) { return model->action(id)->isVisible(); };
    node->security = 0;
    findLocally(80, 0);
    EXPECT_FALSE(visible(Model::LogIn) || visible(Model::LogOut) || visible(Model::ChangeAuthentication))
        << "a controller that needs no login";
    // Security becomes non-zero, so the authenticated flag now decides which of the actions show.
    node->security = 0x55;
    node->authenticated = false;
    node->changed();
    EXPECT_TRUE(visible(Model::LogIn));
    EXPECT_FALSE(visible(Model::LogOut) || visible(Model::ChangeAuthentication));
    node->authenticated = true;
    node->changed();
    EXPECT_FALSE(visible(Model::LogIn));
    EXPECT_TRUE(visible(Model::LogOut) && visible(Model::ChangeAuthentication));
    // The log-in state button has no text: its drawing and its tip say what it does.
    QAction* change = model->action(Model::ChangeAuthentication);
    EXPECT_EQ(change->toolTip(), QStringLiteral("Log out of the Vantix Control"));
    model->updateIcons();
    EXPECT_FALSE(change->icon().pixmap(24, 24).isNull());
    model->action(Model::LogOut)->trigger();
    EXPECT_EQ(node->logouts, 1);
    // The fake is still authenticated with a non-zero security, so it is the lost controller alone
    // that hides the three actions.
    node->found = false;
    node->changed();
    EXPECT_FALSE(visible(Model::LogIn) || visible(Model::LogOut) || visible(Model::ChangeAuthentication));

    // Overrides held for this project enable their download.
    node->overridesFor = Archive::databaseUuid();
    // The controller is still not found at this point, and the overrides count all the same.
    node->changed();
    EXPECT_EQ(model->value(Model::HasOverrides), QVariant(true));
    EXPECT_TRUE(model->action(Model::DownloadAndApply)->isEnabled());
}

TEST_F(ControllerPropertyModelTest, TheWebInterfaceOpensOverHttpsAtAnAddressOfALoggedInSession)
{
    // Created before the first trigger, so that no address reaches a real browser.
    UrlCatcher catcher;
    assignSerial(QStringLiteral("VX1"));
    QAction* web = model->action(Model::ViewWebInterface);
    web->trigger();
    EXPECT_TRUE(catcher.opened.isEmpty()) << "nothing while the controller is not found";

    // Both ports are known, so only the missing session keeps the action off.
    findLocally(80, 443, false);
    EXPECT_FALSE(web->isEnabled()) << "discovery alone does not vouch for the address";
    EXPECT_FALSE(model->value(Model::IpAddress).isValid());
    web->trigger();
    EXPECT_TRUE(catcher.opened.isEmpty());

    findLocally(80, 8443, true);
    EXPECT_TRUE(web->isEnabled());
    web->trigger();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("https://127.0.0.1:8443/"))) << "https where it is offered";

    // With the HTTPS port at 0 the model falls back to HTTP, and port 80 is left out of the
    // address.
    findLocally(80, 0, true);
    web->trigger();
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[1], QUrl(QStringLiteral("http://127.0.0.1/"))) << "the scheme's own port unsaid";
}

// The address is written as a user types it: the scheme's own port (80 for http, 443 for
// https) is left out, any other is kept, and https wins wherever the controller offers it.
TEST_F(ControllerPropertyModelTest, TheWebInterfaceAddressLeavesOutOnlyTheSchemesOwnPort)
{
    // Port 80 stays in an https address and 443 in an http one, because each is the other scheme's
    // default. An IPv6 address gets brackets, which keep its colons apart from the port. Without
    // an address, or with both ports at 0, the result is an empty URL.
    const struct
    {
        const char* address;
        uint16_t http;
        uint16_t https;
        const char* text;
    } rows[] = {
        {"127.0.0.1", 0, 443, "https://127.0.0.1/"},
        {"127.0.0.1", 80, 443, "https://127.0.0.1/"},
        {"127.0.0.1", 80, 8443, "https://127.0.0.1:8443/"},
        {"127.0.0.1", 0, 80, "https://127.0.0.1:80/"},
        {"127.0.0.1", 80, 0, "http://127.0.0.1/"},
        {"127.0.0.1", 8080, 0, "http://127.0.0.1:8080/"},
        {"127.0.0.1", 443, 0, "http://127.0.0.1:443/"},
        {"10.1.2.3", 80, 0, "http://10.1.2.3/"},
        {"::1", 0, 443, "https://[::1]/"},
        {"::1", 0, 8443, "https://[::1]:8443/"},
        {"127.0.0.1", 0, 0, ""},
        {"", 80, 443, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.address) + " " + std::to_string(row.http) + "/" + std::to_string(row.https));
        // Called on the class, without a model or node state, so the rows depend on nothing but
        // their three inputs.
        const QUrl url = Model::webInterfaceUrlFor(QHostAddress(QString::fromLatin1(row.address)), row.http, row.https);
        EXPECT_EQ(url.toString(), QString::fromLatin1(row.text));
    }

    // The message of a program without a browser shows the same text.
    assignSerial(QStringLiteral("VX1"));
    findLocally(80, 443, true);
    EXPECT_EQ(model->webInterfaceUrl().toString(), QStringLiteral("https://127.0.0.1/"));
}

// View web interface says why it is off in each state, and never that the controller has no
// web interface while it has one and only the log-in is missing.
TEST_F(ControllerPropertyModelTest, ViewWebInterfaceSaysWhyItIsOff)
{
    QAction* web = model->action(Model::ViewWebInterface);
    // The reason stands under the action's title in its rich tip.
    const auto why = [web] { return QTextDocumentFragment::fromHtml(web->toolTip()).toPlainText(); };
    assignSerial(QStringLiteral("VX1"));
    EXPECT_FALSE(web->isEnabled());
    EXPECT_TRUE(why().contains(QStringLiteral("The controller is not found on the network."))) << why().toStdString();

    // Set before findLocally, whose signal makes the model read the whole state. Both ports are
    // offered, so the reason has to be the login and not a missing web interface.
    node->security = 0x55;
    node->authenticated = false;
    findLocally(80, 443, false);
    EXPECT_FALSE(web->isEnabled());
    EXPECT_TRUE(why().contains(QStringLiteral("Log in to Vantix Control first: its web interface opens once you are "
                                              "logged in.")))
        << why().toStdString();
    EXPECT_FALSE(why().contains(QStringLiteral("offers no web interface")));
    EXPECT_TRUE(model->action(Model::LogIn)->isVisible());
    EXPECT_FALSE(model->flags(Model::IpAddress).testFlag(AbstractPropertyModel::Visible)) << "the address after login";

    node->authenticated = true;
    findLocally(80, 443, true);
    EXPECT_TRUE(web->isEnabled());

    // The session is there but both ports are 0, which leaves the missing web interface as the
    // only reason.
    findLocally(0, 0, true);
    EXPECT_FALSE(web->isEnabled());
    EXPECT_TRUE(why().contains(QStringLiteral("The controller offers no web interface."))) << why().toStdString();
}

TEST_F(ControllerPropertyModelTest, NamesFromTheNetworkAreEscapedInToolTips)
{
    assignSerial(QStringLiteral("VX1"));
    node->info.remoteSiteName = QStringLiteral("<img src=x>Lobby");
    // A fresh random id makes this a different project, the state whose text includes the reported
    // name.
    node->report = ControllerProjectReport{QUuid::createUuid(), 0, QStringLiteral("<b>Atrium</b> & co")};
    // Also the signal that makes the model take in the site name and the report written above.
    findLocally(80, 0);
    // Qt shows a tool tip that looks like rich text as rich text, so an unescaped name could bring
    // its own markup or image into the tip.
    EXPECT_EQ(model->nameToolTip(), QStringLiteral("&lt;img src=x&gt;Lobby (VX1)"));
    EXPECT_EQ(model->projectStateToolTip(QStringLiteral("VX1")),
              QStringLiteral("VX1 is running a different project (&lt;b&gt;Atrium&lt;/b&gt; &amp; co)."));
    // The plain variant must stay unescaped, or a reader would see the entities themselves.
    EXPECT_EQ(model->projectStateText(QStringLiteral("VX1")),
              QStringLiteral("VX1 is running a different project (<b>Atrium</b> & co).")) << "plain text as it stands";
}

// The controller's web page as a loopback HTTPS server with a certificate made for the
// test: the address the model opens reaches it over TLS.
TEST_F(ControllerPropertyModelTest, TheOpenedAddressReachesTheControllersHttpsPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // Makes a self-signed certificate valid for one day. The key is left unencrypted so that it
    // can be loaded below without a passphrase, and the alternative name carries the loopback
    // address because the client checks the certificate against the host it connects to.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // A machine without the tool skips the test. Once it has started, a failure of the tool is a
    // failure of the test.
    if (!openssl.waitForStarted(5000))
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";

    QFile certificateFile(certificate);
    QFile keyFile(key);
    ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    // Used twice: as the server's certificate here and as the client's only authority further
    // down.
    const QSslCertificate cert(&certificateFile, QSsl::Pem);
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(cert);
    serverConfig.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    QSslServer server;
    server.setSslConfiguration(serverConfig);
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            // The stated length of 10 is that of the body, "controller".
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"
                          "controller");
            // Data still waiting to be written is sent before the connection closes, so the reply
            // is not cut off.
            socket->disconnectFromHost();
        });
    });
    // Port 0 lets the system pick a free port, which is then passed to the model as the
    // controller's HTTPS port.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    UrlCatcher catcher;
    assignSerial(QStringLiteral("VX1"));
    findLocally(80, server.serverPort(), true);
    model->action(Model::ViewWebInterface)->trigger();
    ASSERT_EQ(catcher.opened.size(), 1);
    ASSERT_EQ(catcher.opened[0].scheme(), QStringLiteral("https"));

    QNetworkAccessManager network;
    QNetworkRequest request(catcher.opened[0]);
    QSslConfiguration clientConfig = QSslConfiguration::defaultConfiguration();
    // With this certificate as the only authority, a reply without an error shows that the
    // certificate was verified and not merely that a connection was made.
    clientConfig.setCaCertificates({cert});
    request.setSslConfiguration(clientConfig);
    QNetworkReply* reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait runs the event loop, which also serves the server side, since both ends live in
    // this thread.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->readAll(), QByteArray("controller")) << "verified against the controller's certificate";
    reply->deleteLater();
}


// Logged in to a secured controller, the page's log-in state button shows the log-out
// drawing and says what a click offers, in both themes.
TEST_F(ControllerPropertyModelTest, TheLogInStateButtonShowsItsDrawingAndTip)
{
    assignSerial(QStringLiteral("VX1"));
    node->security = 0x55;
    node->authenticated = true;
    findLocally(80, 0);
    // Through the program's own theme preference, put back after: a second theme object
    // beside the program's would leave the program's drawings in the theme it ended on.
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    const QVariant before = preferences.value(ZelvoPreferences::Theme);
    // A guard rather than code at the end, because a failed ASSERT_NE in the loop returns early
    // and the theme must be put back then too.
    const auto restore = qScopeGuard([&] {
        preferences.setValue(ZelvoPreferences::Theme, before);
        running_app::deliverPosted();
    });
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        preferences.setValue(ZelvoPreferences::Theme, theme);
        // Posted events are delivered first, so that the theme change has been handled before the
        // icons are drawn again.
        running_app::deliverPosted();
        model->updateIcons();
        // The page's trailing actions stand in the pane's tool bar above it.
        QWidget pane;
        auto* layout = new QVBoxLayout(&pane);
        auto* bar = new QToolBar(&pane);
        auto* page = new ControllerPropertyWidget(model.get(), &pane);
        bar->addActions(page->trailingActions());
        layout->addWidget(bar);
        layout->addWidget(page, 1);
        pane.resize(360, 760);
        pane.show();
        // The tool bar makes its own button for an action, so the button is looked up by the
        // model's action. The result is null if the page did not list that action among its
        // trailing ones.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(model->action(Model::ChangeAuthentication)));
        ASSERT_NE(button, nullptr) << theme.toStdString();
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << "a blank button in " << theme.toStdString();
        EXPECT_EQ(button->toolTip(), QStringLiteral("Log out of the Vantix Control"));
        kit_test::saveWidgetPicture(&pane, QStringLiteral("controller_page_logged_in"), theme);
    }
}

} // namespace
} // namespace controller_property_model_test
