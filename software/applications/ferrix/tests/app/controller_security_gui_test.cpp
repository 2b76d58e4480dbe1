// The controller's security as the controller page, Upload project... and the Network tab
// read it, against the stand-in controller on loopback with its security off and on: one
// reading for every page; a controller without security uploads without a login, a secured
// one is logged in to before the ready page (the last user name offered), and View web
// interface says that a login is needed rather than that there is no web interface, after
// Log out, after the controller restarts and after the project is opened again.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "appengine/zelvo_preferences.h"
#include "controller_page_test_support.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "main_window_test_support.h"
#include "models/network_model.h"
#include "network_tab_driver.h"
#include "stand_in_controller_test_support.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/style/device_item_delegate.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_security_gui_test {
namespace {

using comms_test::waitFor;
using running_app::app;
using controller_page_test::isAt;
using controller_page_test::nodes;
using network_tab_driver::engine;
using Model = ControllerPropertyModel;

ControllerPropertyModel* model()
{
    return engine().workspaceServices().controllerPropertyModel();
}

// The reason under the title of an action's rich tip.
QString tipOf(QAction* action)
{
    return QTextDocumentFragment::fromHtml(action->toolTip()).toPlainText();
}

// What the controller's card on the Network tab says under its title, as it paints it.
QString controllerCardText()
{
    NetworkContextWidget* network = helper_gui_driver::window().contextWidget()->selectionContext()->networkContext();
    if (!network)
        return QString();
    QAbstractItemModel* cards = network->view()->model();
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QModelIndex index = cards->index(row, 0);
        if (index.data(NetworkModel::ArrayRole).toInt() != NetworkModel::CONTROLLER_ARRAY)
            continue;
        CardStyle card;
        network->delegate()->updateStyleOption(card, index);
        return card.subtitle;
    }
    return QString();
}

// Runs the body in the dark and in the light theme, through the program's own preference,
// and puts the theme back after.
void inBothThemes(const std::function<void(const QString& theme)>& body)
{
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    const QVariant before = preferences.value(ZelvoPreferences::Theme);
    const auto restore = qScopeGuard([&] {
        preferences.setValue(ZelvoPreferences::Theme, before);
        helper_gui_driver::deliverPosted();
    });
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        preferences.setValue(ZelvoPreferences::Theme, theme);
        helper_gui_driver::deliverPosted();
        body(theme);
    }
}

class ControllerSecurityGuiTest : public controller_page_test::StandInControllerTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_files = std::make_unique<main_window_test::FileDialogsAnswered>(m_dir.filePath(QStringLiteral("secure.vnproj")));
    }

    void TearDown() override
    {
        StandInControllerTest::TearDown();
        m_files.reset();
    }

    // The project of the stand-in, saved (an upload writes the saved project), with the
    // stand-in's security on or off and its clock right, connected.
    void startSecured(bool security)
    {
        ASSERT_NO_FATAL_FAILURE(startProject([security](FakeController& fake) {
            fake.setSecurity(security);
            StatusRecord status;
            status.clock = uint64_t(QDateTime::currentSecsSinceEpoch());
            fake.setStatus(status);
        }));
        ASSERT_TRUE(app().saveProject());
        ASSERT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return nodes().nodeInfo(m_fake->key()).lastStatus != 0 && nodes().needsLogin(m_fake->key()) == security;
        }, 10000));
    }

    // What the page and its actions say of the log-in, once it says it.
    void expectLoginNeeded(const char* when)
    {
        SCOPED_TRACE(when);
        ControllerPropertyWidget* page = controller_page_test::controllerPage();
        ASSERT_NE(page, nullptr);
        QAction* web = model()->action(Model::ViewWebInterface);
        EXPECT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return model()->action(Model::LogIn)->isVisible() && !web->isEnabled();
        }, 10000));
        EXPECT_FALSE(model()->action(Model::LogOut)->isVisible());
        EXPECT_TRUE(tipOf(web).contains(QStringLiteral("Log in to Vantix Control first: its web interface opens once "
                                                       "you are logged in.")))
            << tipOf(web).toStdString();
        EXPECT_FALSE(tipOf(web).contains(QStringLiteral("offers no web interface")));
        EXPECT_FALSE(page->addressValue()->isVisible()) << "the address once logged in";
        // The page and the card say that a log-in is needed, not only the tool bar's picture.
        EXPECT_TRUE(waitFor([&] { return page->loginSection()->isVisible(); }));
        EXPECT_EQ(page->loginLabel()->text(), QStringLiteral("Security is enabled on Vantix Control (%1): log in to "
                                                             "access restricted functions.")
                                                  .arg(m_fake->key().identifier()));
        QToolButton* login = page->button(Model::LogIn);
        ASSERT_NE(login, nullptr);
        EXPECT_TRUE(login->isVisible());
        EXPECT_EQ(login->text(), model()->action(Model::LogIn)->text());
        EXPECT_TRUE(waitFor([&] { return controllerCardText().contains(QStringLiteral("Log-in needed")); }))
            << controllerCardText().toStdString();
    }

    // Nothing on the page or the card asks for a log-in.
    void expectNoLoginNeeded(ControllerPropertyWidget* page)
    {
        EXPECT_TRUE(waitFor([&] { return !page->loginSection()->isVisible(); }));
        EXPECT_TRUE(waitFor([&] { return controllerCardText() == QStringLiteral("Vantix Control") + QChar(0x2028)
                                                                      + QStringLiteral("(%1)").arg(m_fake->key().identifier()); }))
            << controllerCardText().toStdString();
    }

    // Upload project... from the controller's page, driven from its first page.
    void upload(const std::function<void(UploadProjectHelper&)>& drive)
    {
        controller_page_test::runFromControllerPage<UploadProjectHelper>(Model::UploadProject, drive);
    }

    // The helper on its ready page, then Upload Project until the upload succeeded.
    static void uploadFromTheReadyPage(UploadProjectHelper& helper)
    {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.nextButton()->isEnabled(); },
                            10000));
        EXPECT_EQ(helper.startPage()->header()->titleLabel()->text(), QStringLiteral("The project is ready to be uploaded"));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Upload Project"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::FINISH_PAGE); }, 20000));
        EXPECT_EQ(helper.finishPage()->result(), 0);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<main_window_test::FileDialogsAnswered> m_files;
};

// Security off: the page offers no Log in, shows the address and opens the web interface,
// and Upload goes from the ready page to the controller with no login asked for.
TEST_F(ControllerSecurityGuiTest, AControllerWithoutSecurityUploadsWithoutALogin)
{
    ASSERT_NO_FATAL_FAILURE(startSecured(false));
    ControllerPropertyWidget* page = controller_page_test::controllerPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitFor([&] { return page->addressValue()->isVisible(); }));
    EXPECT_FALSE(model()->action(Model::LogIn)->isVisible());
    EXPECT_FALSE(model()->action(Model::LogOut)->isVisible()) << "nobody to log out";
    expectNoLoginNeeded(page);
    EXPECT_TRUE(model()->action(Model::ViewWebInterface)->isEnabled());

    QList<HelperPageId> pages;
    upload([&](UploadProjectHelper& helper) {
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        EXPECT_TRUE(isAt(helper, UploadProjectHelper::START_PAGE));
        uploadFromTheReadyPage(helper);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(pages.contains(UploadProjectHelper::LOGIN_PAGE));
    EXPECT_EQ(m_fake->loginsSeen(), 0);
    EXPECT_FALSE(m_fake->uploadedData().isEmpty());
}

// Security on: the page offers Log in and says why View web interface is off; Upload asks
// for the login first, with its reason, then shows the ready page and uploads. Once logged
// out, after a restart of the controller and after the project is opened again, the page
// says the same, and the upload's login offers the last user name, selected, with an
// empty password.
TEST_F(ControllerSecurityGuiTest, ASecuredControllerIsLoggedInToBeforeTheReadyPage)
{
    ASSERT_NO_FATAL_FAILURE(startSecured(true));
    ASSERT_NO_FATAL_FAILURE(expectLoginNeeded("nobody logged in"));
    inBothThemes([](const QString& theme) {
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            helper_gui_driver::deliverPosted();
            korvel::test::saveReviewPicture(app().mainWindow(),
                                            kit_test::pictureName(QStringLiteral("controller_page_login_needed_%1")
                                                                      .arg(screen.width()),
                                                                  theme));
        }
    });
    helper_gui_driver::showWindowForPictures();

    QString message;
    QString title;
    upload([&](UploadProjectHelper& helper) {
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::LOGIN_PAGE)) << "the login before the ready page";
        message = helper.loginPage()->header()->subtitleLabel()->text();
        title = helper.loginPage()->header()->titleLabel()->text();
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        EXPECT_TRUE(login->password().isEmpty());
        inBothThemes([&](const QString& theme) {
            controller_page_test::helperPicture(&helper, QStringLiteral("upload_login_first"), theme);
        });
        // Typed over whatever name an earlier login left: it is offered selected.
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        uploadFromTheReadyPage(helper);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
    });
    EXPECT_EQ(message, QStringLiteral("You must log in to upload the project."));
    EXPECT_EQ(title, QStringLiteral("Security is enabled on Vantix Control (FAKE0001)"));
    EXPECT_FALSE(m_fake->uploadedData().isEmpty());

    // Logged in: the address and the web interface, and Log out.
    ControllerPropertyWidget* page = controller_page_test::controllerPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitFor([&] { return page->addressValue()->isVisible(); }));
    EXPECT_TRUE(model()->action(Model::ViewWebInterface)->isEnabled());
    EXPECT_TRUE(model()->action(Model::LogOut)->isVisible());
    EXPECT_FALSE(model()->action(Model::LogIn)->isVisible());
    expectNoLoginNeeded(page);

    // The log-in state menu's Log out, as the user chooses it.
    model()->action(Model::LogOut)->trigger();
    ASSERT_NO_FATAL_FAILURE(expectLoginNeeded("after Log out"));
    const auto lastUserOffered = [&](const char* when) {
        SCOPED_TRACE(when);
        QString offered;
        bool selected = false;
        QString password;
        upload([&](UploadProjectHelper& helper) {
            ASSERT_TRUE(isAt(helper, UploadProjectHelper::LOGIN_PAGE));
            HelperLoginWidget* login = helper.loginPage()->loginWidget();
            offered = login->username();
            selected = login->usernameEdit()->selectedText() == offered;
            password = login->password();
            EXPECT_FALSE(helper.nextButton()->isEnabled()) << "no password yet";
            helper_gui_driver::click(helper.cancelButton());
        });
        EXPECT_EQ(offered, QStringLiteral("alice"));
        EXPECT_TRUE(selected) << "another name typed replaces it";
        EXPECT_TRUE(password.isEmpty()) << "the password is never kept";
    };
    lastUserOffered("after Log out");

    // The controller restarts: its new session grants nothing until someone logs in.
    m_fake->closeSessions();
    ASSERT_TRUE(controller_page_test::sessionWith(*m_fake));
    ASSERT_NO_FATAL_FAILURE(expectLoginNeeded("after the controller restarts"));

    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    ASSERT_NO_FATAL_FAILURE(expectLoginNeeded("after the project is opened again"));
    lastUserOffered("after the project is opened again");
}

// The upload's login shows Back only where a page came before it. Opening the helper it has
// nothing to go back to, and no Back is shown (as on the ready page when that opens it); a
// login the ready page leads to, the session having been logged out meanwhile, offers Back,
// which goes back to the ready page.
TEST_F(ControllerSecurityGuiTest, TheUploadsLoginOffersBackOnlyAfterTheReadyPage)
{
    ASSERT_NO_FATAL_FAILURE(startSecured(true));
    ASSERT_NO_FATAL_FAILURE(expectLoginNeeded("nobody logged in"));
    upload([&](UploadProjectHelper& helper) {
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::LOGIN_PAGE));
        EXPECT_FALSE(helper.backButton()->isVisible()) << "nothing before the login";
        EXPECT_TRUE(helper.cancelButton()->isVisible());
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.nextButton()->isEnabled(); },
                            10000));

        // Logged out while the ready page is shown: Upload Project asks for the login again.
        ASSERT_TRUE(nodes().logout(m_fake->key()));
        ASSERT_TRUE(waitFor([&] { return nodes().needsLogin(m_fake->key()); }, 10000));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::LOGIN_PAGE); }, 10000));
        EXPECT_EQ(helper.loginPage()->message(), UploadProjectHelper::uploadLoginMessage());
        ASSERT_TRUE(helper.backButton()->isVisible()) << "the ready page came before it";
        ASSERT_TRUE(helper.backButton()->isEnabled());
        QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE); }));
        helper_gui_driver::click(helper.cancelButton());
    });
    EXPECT_TRUE(m_fake->uploadedData().isEmpty()) << "nothing was sent";
}

// A secured controller whose security was never set up has no account to log in with: the
// upload opens on its checklist, which sets the security up first, not on a login.
TEST_F(ControllerSecurityGuiTest, AnUninitialisedControllerIsSetUpRatherThanLoggedInTo)
{
    ASSERT_NO_FATAL_FAILURE(startSecured(true));
    ASSERT_NO_FATAL_FAILURE(makeUninitialised());
    bool onChecklist = false;
    bool onLogin = true;
    upload([&](UploadProjectHelper& helper) {
        onLogin = isAt(helper, UploadProjectHelper::LOGIN_PAGE);
        onChecklist = helper.currentPage() == helper.module().checklistPage();
        helper_gui_driver::click(helper.cancelButton());
    });
    EXPECT_FALSE(onLogin);
    EXPECT_TRUE(onChecklist);
}

// A click on the controller's card on the Network tab shows its page, also when the
// properties pane was turned off: the click turns it on, as its tool bar button does.
TEST_F(ControllerSecurityGuiTest, AClickOnTheControllersCardShowsItsPage)
{
    ASSERT_NO_FATAL_FAILURE(startSecured(false));
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    QAction* toggle = preferences->action(ZelvoPreferences::PropertiesVisible);
    ASSERT_NE(toggle, nullptr);
    const bool before = toggle->isChecked();
    const auto putBack = qScopeGuard([&] {
        if (toggle->isChecked() != before)
            toggle->trigger();
    });
    if (toggle->isChecked())
        toggle->trigger();
    PropertiesWidget* properties = helper_gui_driver::window().propertiesWidget();
    helper_gui_driver::deliverPosted();
    ASSERT_FALSE(properties->isVisible()) << "the pane is off";

    engine().editingContext().selectionManager()->clearAll();
    engine().editingContext().selectionManager()->publishChanges();
    ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0));
    EXPECT_TRUE(waitFor([&] { return properties->isVisible(); })) << "the click shows the pane";
    EXPECT_TRUE(toggle->isChecked()) << "as its tool bar button would";
    QWidget* page = properties->controllerPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitFor([&] { return page->isVisible(); })) << "the card's page";
}

} // namespace
} // namespace controller_security_gui_test
