// "Configure controller..." on the controller page against the stand-in controller on
// loop-back: where the helper starts for each state of the controller, the login, the
// security and account pages it hosts, the network change and the reboot wait.

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "archive/typed_access.h"
#include "appengine/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/node_controller.h"
#include "controller_comms_test_settings.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "loopback_comms.h"
#include "node_controller_test_support.h"
#include "output/controller.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/switch_control.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace configure_controller_helper_test {
namespace {

using comms_test::waitFor;
using Helper = ConfigureControllerHelper;

template <class Function>
void inEditContext(Function&& function)
{
    Archive::EditContext context;
    function();
    UsageTracker::commitWithUsage(context);
}

QList<QByteArray> sentOfKind(const FakeController& fake, NetMessage kind)
{
    QList<QByteArray> result;
    for (const QByteArray& frame : fake.receivedFrames()) {
        if (NetFrame::isKind(frame, kind))
            result.append(frame);
    }
    return result;
}

struct FakeOnLoopback
{
    FakeOnLoopback()
    {
        listening = fake.listenForSessions() && fake.listenForDatagrams() && fake.listenForDiscovery();
        fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        QSettings settings;
        controller_comms_test::pointAtLoopback(settings, fake.discoveryPort());
    }
    ~FakeOnLoopback()
    {
        QSettings settings;
        controller_comms_test::keepOffNetwork(settings);
    }
    FakeController fake;
    bool listening = false;
};

class ConfigureControllerHelperTest : public ::testing::Test
{
protected:
    ConfigureControllerHelperTest()
    {
        inEditContext([] { UsageTracker::getOrCreateAll(); });
        // The loop-back interface offers no multicast; the table is given it and asked again.
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        nodes().start();
    }

    NodeController& nodes() { return *engine.nodeController(); }
    FakeController& fake() { return listener.fake; }

    void addController(const QString& serial = QStringLiteral("FAKE0001"))
    {
        inEditContext([&] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(serial, 0);
        });
        engine.controllerPropertyModel()->refreshFromProject();
    }

    // Clicks "Configure controller..." on the controller page and runs the body on the helper
    // once it shows a page; the helper is closed afterwards if the body left it open.
    void runHelper(const std::function<void(Helper&)>& body)
    {
        engine.selectionManager()->clearAll();
        engine.selectionManager()->selectObject(Controller::ARRAY_ID, 0, SelectionManager::SelectExclusive);
        auto page = std::make_unique<ControllerPropertyWidget>(engine.controllerPropertyModel());
        page->show();
        // The helper lies over the main window, at a size that leaves its buttons room.
        engine.mainWindow()->resize(1000, 760);
        engine.mainWindow()->show();
        // "Configure controller..." is one of the page's leading actions, which the panel's
        // tool bar shows.
        QAction* configure = engine.controllerPropertyModel()->action(ControllerPropertyModel::ConfigureController);
        ASSERT_TRUE(page->leadingActions().contains(configure));
        ASSERT_TRUE(configure->isEnabled());
        bool ran = false;
        QTimer::singleShot(0, [&] {
            Helper* helper = nullptr;
            const bool shown = waitFor([&] {
                for (QWidget* widget : QApplication::allWidgets()) {
                    if ((helper = qobject_cast<Helper*>(widget)))
                        return helper->isVisible() && helper->currentPageId().has_value();
                }
                return false;
            });
            if (shown) {
                ran = true;
                body(*helper);
            }
            if (helper && helper->isVisible())
                helper->reject();
            if (helper && helper->isVisible())
                helper->accept();
        });
        configure->trigger();
        EXPECT_TRUE(ran) << "the helper opened";
        engine.mainWindow()->hide();
    }

    bool at(const Helper& helper, HelperPageId id) { return helper.currentPageId() == std::optional<HelperPageId>(id); }

    bool reachPage(Helper& helper, HelperPageId id)
    {
        return waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return at(helper, id);
        });
    }

    void logIn(Helper& helper)
    {
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
    }

    std::vector<HelperPageId> historyIds(const Helper& helper)
    {
        std::vector<HelperPageId> ids;
        for (const HelperHistoryEntry& entry : helper.history())
            ids.push_back(entry.id);
        return ids;
    }

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    FakeOnLoopback listener;
    ZelvoAppEngine engine{nullptr, property_model_test::unreadFlavour()};
};

TEST_F(ConfigureControllerHelperTest, AnUninitialisedControllerOpensOnTheSecurityPageAndCancelCloses)
{
    ASSERT_TRUE(listener.listening);
    fake().setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    bool closed = false;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::SECURITY_PAGE));
        EXPECT_EQ(historyIds(helper), (std::vector<HelperPageId>{Helper::START_PAGE, Helper::MENU_PAGE,
                                                                  Helper::SECURITY_PAGE}));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_security"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        closed = !helper.isVisible();
    });
    EXPECT_TRUE(closed) << "Cancel on the security page of an uninitialised controller closes";
}

TEST_F(ConfigureControllerHelperTest, InitialisingSecurityWaitsForTheControllerAndReturnsToTheMenu)
{
    ASSERT_TRUE(listener.listening);
    fake().setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    fake().setCommandResult(0);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    QList<HelperPageId> pages;
    bool atMenu = false;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::SECURITY_PAGE));
        QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        // The switch stays off: security is initialised without accounts.
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_FALSE(sentOfKind(fake(), NetMessage::AUTHENTICATION).isEmpty());
        fake().removeReplyPair(QStringLiteral("uninitialised"));
        atMenu = reachPage(helper, Helper::MENU_PAGE);
    });
    EXPECT_TRUE(atMenu);
    EXPECT_EQ(pages, (QList<HelperPageId>{Helper::SECURITY_WAIT_PAGE, Helper::MENU_PAGE}));
}

TEST_F(ConfigureControllerHelperTest, AnOfflineControllerShowsOnlyTheStartPageWithTheReason)
{
    ASSERT_TRUE(listener.listening);
    addController(QStringLiteral("GONE0001"));
    QString title;
    QString subtitle;
    std::vector<HelperPageId> history;
    runHelper([&](Helper& helper) {
        history = historyIds(helper);
        title = helper.startPage()->header()->titleLabel()->text();
        subtitle = helper.startPage()->header()->subtitleLabel()->text();
        EXPECT_FALSE(helper.finishButton()->isVisible());
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_start_offline"));
    });
    EXPECT_EQ(history, std::vector<HelperPageId>{Helper::START_PAGE});
    EXPECT_TRUE(title.endsWith(QStringLiteral(" cannot be configured."))) << title.toStdString();
    EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" is not online.")) && subtitle.contains(QStringLiteral("GONE0001")))
        << subtitle.toStdString();
}

TEST_F(ConfigureControllerHelperTest, AccountsAreAddedEditedAndDeletedAndTheGuestCardOpensTheGuestPage)
{
    ASSERT_TRUE(listener.listening);
    StatusRecord status;
    status.users = {{QStringLiteral("alice"), 7}, {QStringLiteral("<b>bob</b>"), 3}};
    fake().setStatus(status);
    fake().setCommandResult(0);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    const node_test::LogCapture log;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::LOGIN_PAGE));
        EXPECT_EQ(helper.loginPage()->loginWidget()->passwordWidget()->lineEdit()->echoMode(), QLineEdit::Password);
        logIn(helper);
        ASSERT_TRUE(at(helper, Helper::MENU_PAGE));
        ConfigureControllerMenuPage* menu = helper.menuPage();
        ASSERT_TRUE(waitFor([&] { return helper.model().editor().userCount() == 2; }));
        EXPECT_EQ(menu->card(ConfigureControllerMenuPage::UsersCard)->cardStyle().subtitle,
                  QStringLiteral("2 user accounts"));
        EXPECT_FALSE(menu->noticeLabel()->isVisible());
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_menu"));

        QTest::mouseClick(menu->card(ConfigureControllerMenuPage::UsersCard), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::USERS_PAGE));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_users"));

        // Adding: the user page, masked password, Finish sends and returns to the list.
        helper.usersPage()->createUser();
        ASSERT_TRUE(at(helper, Helper::USER_PAGE));
        EditUserPage* user = helper.userPage();
        EXPECT_EQ(user->passwordWidget()->passwordEntry()->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(user->passwordWidget()->confirmationEntry()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(user->usernameWidget()->lineEdit(), QStringLiteral("carol"));
        QTest::keyClicks(user->passwordWidget()->passwordEntry()->lineEdit(), QStringLiteral("Tr0ub4dor-x"));
        QTest::keyClicks(user->passwordWidget()->confirmationEntry()->lineEdit(), QStringLiteral("Tr0ub4dor-x"));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_user"));
        const qsizetype before = sentOfKind(fake(), NetMessage::USER_ACCOUNT).size();
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::USERS_PAGE));
        EXPECT_GT(sentOfKind(fake(), NetMessage::USER_ACCOUNT).size(), before) << "the new account went out";

        // Editing an account opens the user page; Cancel sends nothing and returns.
        helper.model().userEditor().beginEditUser(QStringLiteral("<b>bob</b>"));
        ASSERT_TRUE(at(helper, Helper::USER_PAGE));
        EXPECT_EQ(user->usernameWidget()->lineEdit()->text(), QStringLiteral("<b>bob</b>"));
        const qsizetype edited = sentOfKind(fake(), NetMessage::USER_ACCOUNT).size();
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::USERS_PAGE));
        EXPECT_EQ(sentOfKind(fake(), NetMessage::USER_ACCOUNT).size(), edited);

        // Deleting bob goes out at once.
        EXPECT_EQ(helper.model().userEditor().deleteUser(QStringLiteral("<b>bob</b>")), 0);
        EXPECT_GT(sentOfKind(fake(), NetMessage::USER_ACCOUNT).size(), edited);

        // The guest card opens the guest rights; Finish returns to the list.
        QTest::mouseClick(helper.usersPage()->guestCard(), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::GUEST_PAGE));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_guest"));
        helper.guestPage()->controlBox()->click();
        const qsizetype guest = sentOfKind(fake(), NetMessage::USER_ACCOUNT).size();
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::USERS_PAGE));
        EXPECT_GT(sentOfKind(fake(), NetMessage::USER_ACCOUNT).size(), guest) << "the guest rights went out";

        // Back leads to the menu, whose Finish ("Close") ends the helper.
        QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::MENU_PAGE));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_FALSE(helper.isVisible());
    });
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret")) || line.contains(QStringLiteral("Tr0ub4dor-x")))
            << "a password was logged: " << line.toStdString();
    }
}

TEST_F(ConfigureControllerHelperTest, TheRebootWaitOutlastsTheControllerAndClosesWithoutWaiting)
{
    ASSERT_TRUE(listener.listening);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::LOGIN_PAGE));
        logIn(helper);
        ASSERT_TRUE(at(helper, Helper::MENU_PAGE));
        // The wait runs its own loop while it is current: a polling timer acts from inside it.
        bool acted = false;
        QString finishText;
        QString mainText;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!acted && at(helper, Helper::REBOOT_WAIT_PAGE)) {
                acted = true;
                finishText = helper.finishButton()->text();
                mainText = helper.rebootWaitPage()->mainText();
                korvel::test::saveReviewPicture(&helper, QStringLiteral("configure_controller_reboot_wait"));
                // Dropping the session and answering again is a reboot.
                fake().closeSessions();
            }
            nodes().discoveryController().sendDiscoveryRequest();
        });
        poll.start(20);
        // A stop for a wait that never ends, so that a fault fails rather than hangs.
        QTimer::singleShot(20000, &helper, [&] {
            if (at(helper, Helper::REBOOT_WAIT_PAGE))
                helper.back();
        });
        helper.waitForReboot();
        EXPECT_TRUE(waitFor([&] { return acted && at(helper, Helper::MENU_PAGE); }, 20000))
            << "the reboot ends the wait, back where it started";
        poll.stop();
        EXPECT_EQ(finishText, QStringLiteral("Close without waiting"));
        EXPECT_TRUE(mainText.startsWith(QStringLiteral("Waiting for "))) << mainText.toStdString();

        QTimer close;
        QObject::connect(&close, &QTimer::timeout, [&] {
            if (at(helper, Helper::REBOOT_WAIT_PAGE))
                QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        });
        close.start(20);
        helper.waitForReboot();
        EXPECT_TRUE(waitFor([&] { return !helper.isVisible(); })) << "Close without waiting";
        close.stop();
    });
}

} // namespace
} // namespace configure_controller_helper_test
