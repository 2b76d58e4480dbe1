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
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include "archive/typed_access.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"
#include "fake_controller_frames.h"
#include "controller_comms_test_settings.h"
#include "controller_helper_test_support.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "helpers/configure_controller/configure_controller_pages.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "loopback_comms.h"
#include "naming/object_names.h"
#include "node_controller_test_support.h"
#include "os/clock.h"
#include "output/controller.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "widgets/information_popup_button.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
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

// Runs the function while an edit context is open and commits what it changed with usage tracking.
// The commit comes after the function returns, so code that needs the change to be in the project,
// such as the refresh in addController(), has to stand after this call and not inside the
// function.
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

// What the helper shows once its pending layout requests have run (a grab does not run
// them, and the buttons take their new texts' sizes only then).
void picture(Helper& helper, const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    korvel::test::saveReviewPicture(&helper, name);
}

// One loop-back interface whose own address, 127.0.0.5/32, leaves the stand-in controller at
// 127.0.0.1 outside its subnet.
std::vector<NetworkInterfaceMonitor::InterfaceEntry> otherSubnetInterfaces()
{
    std::vector<NetworkInterfaceMonitor::InterfaceEntry> interfaces = loopback_comms::loopbackInterfaces();
    interfaces.front().addresses = {{QHostAddress(QStringLiteral("127.0.0.5")), 32}};
    return interfaces;
}

// Answers the helper's overlay questions as they come with the button of the given text,
// remembering their titles; it acts from inside the question's own loop.
class QuestionAnswerer
{
public:
    // Create this before the click that raises the question: that click does not return until the
    // question is answered, so nothing placed after it could answer. The answerer keeps working
    // until it is destroyed, which is why the tests give it a block of its own.
    explicit QuestionAnswerer(QString answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The question is not handed to the test, so it is looked for among all widgets of the
            // application. Dialogs that are not visible are passed over, since one already
            // answered can still exist.
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
                    if (button->text() != m_answer)
                        continue;
                    // The texts are taken before the click, because the click can close and
                    // destroy the dialog they belong to. One entry is added per answer, so the
                    // size of titles is also the number of questions answered.
                    titles << dialog->header()->titleLabel()->text();
                    texts << dialog->header()->subtitleLabel()->text();
                    QTest::mouseClick(button, Qt::LeftButton);
                    // Leaves both loops at once: after the click the widget and button lists being
                    // walked may hold pointers to widgets that are gone. A further question waits
                    // for the next tick.
                    return;
                }
            }
        });
        m_timer.start(5);
    }
    QStringList titles;
    QStringList texts;

private:
    QString m_answer;
    // Declared last, so it is destroyed first and its timeout can no longer reach the members the
    // lambda uses.
    QTimer m_timer;
};

struct FakeOnLoopback
{
    FakeOnLoopback()
    {
        // The chain stops at the first listener that fails and leaves the flag false. A
        // constructor cannot use ASSERT_TRUE, so the result is kept here and each test asserts it
        // before anything else.
        listening = fake.listenForSessions() && fake.listenForDatagrams() && fake.listenForDiscovery();
        // The same name and password that logIn() types; change them together.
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

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    FakeController& fake() { return listener.fake; }

    void addController(const QString& serial = QStringLiteral("FAKE0001"))
    {
        inEditContext([&] {
            auto controller = Archive::create<Controller>();
            // The same 7 goes into NodeKey::ownModel() in the remote site test. Kind and serial
            // number have to agree with the node's key for the project's controller to be matched
            // with it.
            controller->setKind(7);
            controller->setSerialNumber(serial, 0);
        });
        // Has to follow the commit that ends inEditContext(), so that the model reads a project
        // which already holds the new controller.
        engine.workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    // Clicks "Configure controller..." on the controller page and runs the body on the helper
    // once it shows a page; the helper is closed afterwards if the body left it open.
    void runHelper(const std::function<void(Helper&)>& body)
    {
        // The action works on the selected controller, so the selection is reduced to the first
        // one in the project. A test must therefore have called addController() before
        // runHelper().
        engine.editingContext().selectionManager()->clearAll();
        engine.editingContext().selectionManager()->selectObject(Controller::ARRAY_ID, 0,
                                                                 SelectionManager::SelectExclusive);
        auto page = std::make_unique<ControllerPropertyWidget>(engine.workspaceServices().controllerPropertyModel());
        page->show();
        // The helper lies over the main window, at a size that leaves its buttons room.
        engine.mainWindow()->resize(1000, 760);
        engine.mainWindow()->show();
        // "Configure controller..." is one of the page's leading actions, which the panel's
        // tool bar shows.
        QAction* configure = engine.workspaceServices().controllerPropertyModel()->action(
            ControllerPropertyModel::ConfigureController);
        ASSERT_TRUE(page->leadingActions().contains(configure));
        ASSERT_TRUE(configure->isEnabled());
        bool ran = false;
        // Queued before the action is triggered, because trigger() does not return while the
        // helper is open. The zero timer fires from the helper's own event loop, and that is where
        // the body runs. Capturing locals by reference works since runHelper() is still on the
        // stack at that time.
        QTimer::singleShot(0, [&] {
            // With no helper on screen the lambda leaves ran false, and the expectation after
            // trigger() reports it.
            Helper* helper = controller_helper_test::shownHelper<Helper>();
            if (!helper)
                return;
            ran = true;
            body(*helper);
            // A body may return early through a failed assertion, so closing is done here and not
            // left to the tests. reject() need not be enough, because on several pages cancelling
            // just goes back one page; accept() is the second attempt. A helper left open would
            // keep trigger() from returning and hang the test.
            if (helper->isVisible())
                helper->reject();
            if (helper->isVisible())
                helper->accept();
        });
        configure->trigger();
        EXPECT_TRUE(ran) << "the helper opened";
        engine.mainWindow()->hide();
    }

    // The current page is an optional. With no page it compares unequal to every id, so the answer
    // is false and nothing is dereferenced.
    bool at(const Helper& helper, HelperPageId id) { return helper.currentPageId() == std::optional<HelperPageId>(id); }

    // Asks for discovery again at each poll, so the controller's state reaches the table without
    // waiting for the table's own schedule. The page is checked right after the request, so the
    // effect of a reply is normally seen at a later poll. Returns false when waitFor() gives up,
    // which callers turn into a failed assertion.
    bool reachPage(Helper& helper, HelperPageId id)
    {
        return waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return at(helper, id);
        });
    }

    // Needs the login page to be current. It does not wait for an outcome: callers check for the
    // menu page directly afterwards, so the whole login has to be carried through inside the click
    // on Next.
    void logIn(Helper& helper)
    {
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
    }

    // The project's controller, online with this status.
    void connectController(const StatusRecord& status)
    {
        // The status is set before the controller joins the project, so the first one the session
        // delivers is already the one under test.
        fake().setStatus(status);
        addController();
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    }
    // From the login page to the menu, with the controller's status in the editor.
    void logInToMenu(Helper& helper)
    {
        ASSERT_TRUE(reachPage(helper, Helper::LOGIN_PAGE));
        logIn(helper);
        ASSERT_TRUE(at(helper, Helper::MENU_PAGE));
        ASSERT_TRUE(waitFor([&] { return helper.model().editor().status() == fake().status(); }));
    }
    // Needs the menu page to be current and the card enabled, since a disabled card ignores the
    // click. The page change is expected within the click itself, so there is no wait.
    void openCard(Helper& helper, ConfigureControllerMenuPage::Card card, HelperPageId page)
    {
        QTest::mouseClick(helper.menuPage()->card(card), Qt::LeftButton);
        ASSERT_TRUE(at(helper, page));
    }
    // A new status from the controller, waited for until the helper's editor holds it.
    void report(Helper& helper, const StatusRecord& status)
    {
        fake().setStatus(status);
        fake().sendToSessions(FakeFrames::status(status));
        ASSERT_TRUE(waitFor([&] { return helper.model().editor().status() == status; }));
    }

    // The menu of a controller that is on the local network but not usable: only the Network
    // card is enabled, the notice says why, and so do the other cards' tool tips; the network
    // page still opens to put the controller right.
    void expectOnlyTheNetworkCard(const QString& noticeFormat, const QString& pictureName)
    {
        runHelper([&](Helper& helper) {
            // The menu is reached without logging in, unlike for a usable controller, where the
            // login page comes first.
            ASSERT_TRUE(reachPage(helper, Helper::MENU_PAGE));
            ConfigureControllerMenuPage* menu = helper.menuPage();
            const QString notice = noticeFormat.arg(helper.model().editor().displayName());
            // The reason can settle after the menu is already showing, so the exact text is waited
            // for, with fresh discovery requests to move it on. On a timeout the text that was
            // shown instead is printed.
            EXPECT_TRUE(waitFor([&] {
                nodes().discoveryController().sendDiscoveryRequest();
                return menu->noticeLabel()->text() == notice;
            })) << menu->noticeLabel()->text().toStdString();
            EXPECT_TRUE(menu->noticeLabel()->isVisible());
            EXPECT_TRUE(menu->card(ConfigureControllerMenuPage::NetworkCard)->isEnabled());
            for (const auto card : {ConfigureControllerMenuPage::UsersCard, ConfigureControllerMenuPage::ClockCard,
                                    ConfigureControllerMenuPage::StorageCard,
                                    ConfigureControllerMenuPage::AdvancedCard}) {
                EXPECT_FALSE(menu->card(card)->isEnabled()) << card;
                EXPECT_EQ(menu->card(card)->toolTip().toStdString(), notice.toStdString()) << card;
            }
            // These subtitles carry facts read from the controller, such as "2 user accounts" or
            // the storage capacity. For a controller that cannot be used they must be empty and
            // not show figures nobody has confirmed.
            for (const auto card : {ConfigureControllerMenuPage::UsersCard, ConfigureControllerMenuPage::ClockCard,
                                    ConfigureControllerMenuPage::StorageCard})
                EXPECT_TRUE(menu->card(card)->cardStyle().subtitle.isEmpty()) << card;
            picture(helper, pictureName);
            openCard(helper, ConfigureControllerMenuPage::NetworkCard, Helper::NETWORK_PAGE);
            picture(helper, pictureName + QStringLiteral("_network"));
        });
    }

    // Plays a reboot of the stand-in controller through the reboot wait, one step per call
    // of step() from a timer (the wait runs its own loop): the controller drops its
    // sessions and stays silent until the table has dropped them, then answers again, later
    // by the table's clock (real ticks plus an offset the player moves on).
    class RebootPlayer
    {
    public:
        RebootPlayer(ConfigureControllerHelperTest& test, Helper& helper, bool controllerDropsSessions)
            : m_test(test), m_helper(helper), m_dropped(controllerDropsSessions)
        {
            m_test.nodes().setTickSource([this] { return int64_t(tickCount()) + m_offset; });
            m_test.fake().setDropReplies(true);
        }
        // Puts back the replies, in case the reboot was not played to its end, and removes the
        // tick source. The tick source captures this player, so leaving it in place would let the
        // table call into a destroyed object.
        ~RebootPlayer()
        {
            m_test.fake().setDropReplies(false);
            m_test.nodes().setTickSource({});
        }
        // Advances by at most one stage per call. The first call on the wait page closes the
        // sessions, the following ones change nothing while the table still counts the controller
        // as connected, and the first one after that lets it answer. Away from the wait page it
        // just asks for discovery, so the polling timer can be started before the wait begins.
        void step()
        {
            if (m_test.at(m_helper, Helper::REBOOT_WAIT_PAGE)) {
                if (!m_dropped) {
                    m_dropped = true;
                    m_test.fake().closeSessions();
                } else if (!m_answered && !m_test.nodes().isConnected(m_test.fake().key())) {
                    // Gone, as the table announced; then back at the next discovery.
                    ++m_offset;
                    // The clock has just been moved on by one, so the return is later than the
                    // disappearance by the table's clock even if the real tick count has not
                    // changed in between. The flag keeps this from happening twice.
                    m_answered = true;
                    m_test.fake().setDropReplies(false);
                }
            }
            // Sent after the stage change, so the very call that ends the silence also sends a
            // request that can be answered.
            m_test.nodes().discoveryController().sendDiscoveryRequest();
        }
        // True only once the table was seen to lose the controller during the wait. Tests use it
        // to prove that the wait ended through a complete reboot.
        bool answered() const { return m_answered; }

    private:
        ConfigureControllerHelperTest& m_test;
        Helper& m_helper;
        bool m_dropped;
        bool m_answered = false;
        // Added to the real ticks by the tick source: 0 until the controller comes back, 1 from
        // then on.
        int64_t m_offset = 0;
    };

    // Lists the pages with the start page first. Two such lists can be compared as a whole, which
    // also catches a page too many.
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
    // Set before the controller joins the project, so that no reply without the pair can take the
    // helper to another page first.
    fake().setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    bool closed = false;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::SECURITY_PAGE));
        // The helper passes through the menu on its way, so the menu lies beneath the security
        // page. Cancel nevertheless has to close the helper here and not step back to that menu.
        EXPECT_EQ(historyIds(helper), (std::vector<HelperPageId>{Helper::START_PAGE, Helper::MENU_PAGE,
                                                                  Helper::SECURITY_PAGE}));
        picture(helper, QStringLiteral("configure_controller_security"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        // Noted inside the body, because runHelper() closes the helper itself afterwards and its
        // visibility would then prove nothing.
        closed = !helper.isVisible();
    });
    EXPECT_TRUE(closed) << "Cancel on the security page of an uninitialised controller closes";
}

TEST_F(ConfigureControllerHelperTest, InitialisingSecurityWaitsForTheControllerAndReturnsToTheMenu)
{
    ASSERT_TRUE(listener.listening);
    fake().setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    // Commands are answered with 0, which the helper takes as accepted. Other tests use 5 for a
    // refusal.
    fake().setCommandResult(0);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    QList<HelperPageId> pages;
    bool atMenu = false;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::SECURITY_PAGE));
        // Connected once the security page is showing, so the list holds just the page changes
        // caused by Finish: the wait page, then the menu.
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
    QString reason;
    std::vector<HelperPageId> history;
    // Everything is read as soon as the helper is on screen, without polling: the start page has
    // to state the reason at once. The values are copied out and compared after the helper has
    // closed.
    runHelper([&](Helper& helper) {
        history = historyIds(helper);
        title = helper.startPage()->header()->titleLabel()->text();
        subtitle = helper.startPage()->header()->subtitleLabel()->text();
        reason = helper.startPage()->invalidReason();
        EXPECT_FALSE(helper.finishButton()->isVisible());
        picture(helper, QStringLiteral("configure_controller_start_offline"));
    });
    EXPECT_EQ(history, std::vector<HelperPageId>{Helper::START_PAGE});
    EXPECT_TRUE(title.endsWith(QStringLiteral(" cannot be configured."))) << title.toStdString();
    EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" is not online.")) && subtitle.contains(QStringLiteral("GONE0001")))
        << subtitle.toStdString();
    EXPECT_EQ(reason, subtitle) << "the page's reason is its subtitle";
}

TEST_F(ConfigureControllerHelperTest, AccountsAreAddedEditedAndDeletedAndTheGuestCardOpensTheGuestPage)
{
    ASSERT_TRUE(listener.listening);
    StatusRecord status;
    // The second name looks like markup on purpose. It must be treated as plain text throughout:
    // the user page shows it character for character, and editing and deleting find the account by
    // the same string.
    status.users = {{QStringLiteral("alice"), 7}, {QStringLiteral("<b>bob</b>"), 3}};
    fake().setCommandResult(0);
    connectController(status);
    // Starts capturing before the login, so both passwords typed in this test fall within it. The
    // lines are searched at the end, after the helper has closed.
    const node_test::LogCapture log;
    runHelper([&](Helper& helper) {
        ASSERT_TRUE(reachPage(helper, Helper::LOGIN_PAGE));
        EXPECT_EQ(helper.loginPage()->loginWidget()->passwordWidget()->lineEdit()->echoMode(), QLineEdit::Password);
        logIn(helper);
        ASSERT_TRUE(at(helper, Helper::MENU_PAGE));
        ConfigureControllerMenuPage* menu = helper.menuPage();
        // The accounts come with the controller's status, which can arrive after the menu is
        // shown; the subtitle checked next is derived from them.
        ASSERT_TRUE(waitFor([&] { return helper.model().editor().userCount() == 2; }));
        EXPECT_EQ(menu->card(ConfigureControllerMenuPage::UsersCard)->cardStyle().subtitle,
                  QStringLiteral("2 user accounts"));
        EXPECT_FALSE(menu->noticeLabel()->isVisible());
        picture(helper, QStringLiteral("configure_controller_menu"));

        QTest::mouseClick(menu->card(ConfigureControllerMenuPage::UsersCard), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::USERS_PAGE));
        picture(helper, QStringLiteral("configure_controller_users"));

        // Adding: the user page, masked password, Finish sends and returns to the list.
        helper.usersPage()->createUser();
        ASSERT_TRUE(at(helper, Helper::USER_PAGE));
        EditUserPage* user = helper.userPage();
        EXPECT_EQ(user->passwordWidget()->passwordEntry()->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(user->passwordWidget()->confirmationEntry()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(user->usernameWidget()->lineEdit(), QStringLiteral("carol"));
        QTest::keyClicks(user->passwordWidget()->passwordEntry()->lineEdit(), QStringLiteral("Tr0ub4dor-x"));
        QTest::keyClicks(user->passwordWidget()->confirmationEntry()->lineEdit(), QStringLiteral("Tr0ub4dor-x"));
        picture(helper, QStringLiteral("configure_controller_user"));
        // Counted just before Finish, since frames from earlier steps stay in the list. The check
        // afterwards asks for more than this number and not for an exact one.
        const qsizetype before = sentOfKind(fake(), NetMessage::USER_ACCOUNT).size();
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::USERS_PAGE));
        EXPECT_GT(sentOfKind(fake(), NetMessage::USER_ACCOUNT).size(), before) << "the new account went out";

        // Editing an account opens the user page; Cancel sends nothing and returns.
        helper.model().userEditor().beginEditUser(QStringLiteral("<b>bob</b>"));
        ASSERT_TRUE(at(helper, Helper::USER_PAGE));
        EXPECT_EQ(user->usernameWidget()->lineEdit()->text(), QStringLiteral("<b>bob</b>"));
        // Serves twice: Cancel must leave the count as it is, and because it does, the same number
        // is still the right baseline for the deletion below.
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
        picture(helper, QStringLiteral("configure_controller_guest"));
        helper.guestPage()->controlBox()->click();
        // Taken after the box was clicked, so a frame sent by the click alone would not count. The
        // rights have to go out with Finish.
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
        auto player = std::make_unique<RebootPlayer>(*this, helper, false);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Acts on the first tick that finds the wait page current. The texts are copied here,
            // since by the time waitForReboot() returns the helper is back on the menu.
            if (!acted && at(helper, Helper::REBOOT_WAIT_PAGE)) {
                acted = true;
                finishText = helper.finishButton()->text();
                mainText = helper.rebootWaitPage()->mainText();
                picture(helper, QStringLiteral("configure_controller_reboot_wait"));
            }
            player->step();
        });
        poll.start(20);
        // A stop for a wait that never ends, so that a fault fails rather than hangs.
        bool stopped = false;
        // The helper is the context object, so the call is dropped if the helper is destroyed
        // first. Going back ends the wait, and the flag tells this forced end apart from a normal
        // one, which also leads to the menu.
        QTimer::singleShot(20000, &helper, [&] {
            if (at(helper, Helper::REBOOT_WAIT_PAGE)) {
                stopped = true;
                helper.back();
            }
        });
        helper.waitForReboot();
        EXPECT_TRUE(waitFor([&] { return acted && at(helper, Helper::MENU_PAGE); }, 20000))
            << "the reboot ends the wait, back where it started";
        EXPECT_FALSE(stopped) << "the wait ended by itself";
        EXPECT_TRUE(player->answered());
        poll.stop();
        player.reset();
        EXPECT_EQ(finishText, QStringLiteral("Close without waiting"));
        EXPECT_TRUE(mainText.startsWith(QStringLiteral("Waiting for "))) << mainText.toStdString();

        // In the second round nothing reboots, so the wait can end only through the button. That
        // must close the whole helper, where a finished reboot leads back to the menu.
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


TEST_F(ConfigureControllerHelperTest, AControllerKnownOnlyToTheRemoteSiteCannotBeConfigured)
{
    ASSERT_TRUE(listener.listening);
    addController(QStringLiteral("CLOUD001"));
    // Tells the node table directly about the controller, as the remote site would. The key
    // repeats the kind and serial number given to addController(); with a different key the
    // project's controller would merely count as offline and the start page would give the other
    // reason.
    nodes().onRemoteSiteNodeAdded(NodeKey::ownModel(7, QStringLiteral("CLOUD001")), 0, SoftwareVersion(1, 0, 0), 0,
                                  RemoteSiteNodeRecord{QStringLiteral("site"), QStringLiteral("device"),
                                                       QStringLiteral("Lobby"), 1, 0});
    runHelper([&](Helper& helper) {
        EXPECT_EQ(historyIds(helper), std::vector<HelperPageId>{Helper::START_PAGE});
        EXPECT_TRUE(helper.startPage()->header()->titleLabel()->text().endsWith(QStringLiteral(" cannot be configured.")));
        EXPECT_EQ(helper.startPage()->header()->subtitleLabel()->text(),
                  QStringLiteral("Configuration is not supported via cloud."));
        EXPECT_EQ(helper.startPage()->invalidReason(), QStringLiteral("Configuration is not supported via cloud."));
        EXPECT_FALSE(helper.finishButton()->isVisible());
        picture(helper, QStringLiteral("configure_controller_start_cloud"));
    });
}

TEST_F(ConfigureControllerHelperTest, OnAnotherSubnetOnlyTheNetworkCardIsEnabled)
{
    ASSERT_TRUE(listener.listening);
    // Replaces the source that the fixture's constructor installed. The table is already running
    // on the ordinary loop-back address by now, so this is a change of address and not a first
    // start.
    nodes().interfaceMonitor().setInterfaceSource(&otherSubnetInterfaces);
    nodes().start();
    // The monitor gives up the interface's old address at one poll and takes the new one
    // at the next: poll now rather than wait for the table's sweep.
    nodes().interfaceMonitor().poll();
    addController();
    // The %1 is filled with the controller's display name by expectOnlyTheNetworkCard(), so the
    // notice is compared in full.
    expectOnlyTheNetworkCard(
                             QStringLiteral("The following options are disabled because %1 is on a different network. "
                                            "Try changing the network settings."),
                             QStringLiteral("configure_controller_menu_other_subnet"));
}

TEST_F(ConfigureControllerHelperTest, WithOtherFirmwareOnlyTheNetworkCardIsEnabled)
{
    ASSERT_TRUE(listener.listening);
    // Set before the controller is added, so the firmware is seen to differ from the first reply
    // on.
    fake().setReplyPair(QStringLiteral("version"), QStringLiteral("1.0.0"));
    addController();
    expectOnlyTheNetworkCard(
                             QStringLiteral("The following options are disabled because %1 is running a different "
                                            "firmware version. Try reloading the firmware."),
                             QStringLiteral("configure_controller_menu_other_firmware"));
}

TEST_F(ConfigureControllerHelperTest, TheTimeServerIsSentAtCommitAndARefusalKeepsThePage)
{
    ASSERT_TRUE(listener.listening);
    StatusRecord status;
    status.values[4] = 123; // not one of the offered intervals
    connectController(status);
    runHelper([&](Helper& helper) {
        logInToMenu(helper);
        openCard(helper, ConfigureControllerMenuPage::ClockCard, Helper::CLOCK_MENU_PAGE);
        ConfigureControllerClockPage* clock = helper.clockMenuPage();
        EXPECT_EQ(clock->button(ConfigureControllerClockPage::SNTP_ITEM)->cardStyle().subtitle, QStringLiteral("Disabled"));
        // The timer that keeps the displayed time running belongs to the clock page and should run
        // just while that page is shown. The counterpart is checked after moving to the next page.
        EXPECT_TRUE(clock->timer()->isActive());
        picture(helper, QStringLiteral("configure_controller_clock"));

        QTest::mouseClick(clock->button(ConfigureControllerClockPage::SNTP_ITEM), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::SNTP_PAGE));
        EXPECT_FALSE(clock->timer()->isActive()) << "the time stops running on another page";
        ConfigureControllerSntpPage* sntp = helper.sntpPage();
        EXPECT_FALSE(sntp->serverEdit()->isVisible()) << "SNTP off: only the question and the switch";
        EXPECT_FALSE(sntp->intervalBox()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing changed";
        const QString unchanged = QStringLiteral("Nothing to commit yet: change a setting first.");
        const QString noServer = QStringLiteral("Enter the address of the time server first.");
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);
        EXPECT_EQ(helper.startPage()->invalidReason(), QString()) << "a controller on the local network";
        picture(helper, QStringLiteral("configure_controller_sntp_off"));

        // Off and on again is no change; on, the stored (empty) server and no interval show,
        // and without a server Commit is unavailable.
        QTest::mouseClick(sntp->sntpSwitch(), Qt::LeftButton);
        EXPECT_TRUE(sntp->serverEdit()->isVisible());
        EXPECT_TRUE(sntp->intervalBox()->isVisible());
        EXPECT_EQ(sntp->serverEdit()->address(), 0u);
        // The stored interval of 123 matches no entry, so nothing is selected. Choosing a nearby
        // entry instead would alter the setting without the user asking for it.
        EXPECT_EQ(sntp->intervalBox()->currentIndex(), -1);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "SNTP on without a server";
        EXPECT_EQ(helper.finishButton()->toolTip(), noServer);
        QTest::mouseClick(sntp->sntpSwitch(), Qt::LeftButton);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "back where it started";
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);
        QTest::mouseClick(sntp->sntpSwitch(), Qt::LeftButton);
        sntp->serverEdit()->setFocus();
        QTest::keyClicks(sntp->serverEdit(), QStringLiteral("192.168.1.20"));
        // The address is held with its first part in the highest byte: 192 is C0, 168 is A8, 1 is
        // 01 and 20 is 14, which gives C0A80114.
        EXPECT_EQ(sntp->serverEdit()->address(), 0xC0A80114u) << sntp->serverEdit()->text().toStdString();
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(sntp->invalidReason(), QString());
        sntp->intervalBox()->setFocus();
        // Home selects the first entry whatever was current, here none, and three steps down then
        // reach the fourth, "15 minutes". Adding or reordering intervals means changing the number
        // of steps.
        QTest::keyClick(sntp->intervalBox(), Qt::Key_Home);
        QTest::keyClick(sntp->intervalBox(), Qt::Key_Down);
        QTest::keyClick(sntp->intervalBox(), Qt::Key_Down);
        QTest::keyClick(sntp->intervalBox(), Qt::Key_Down);
        EXPECT_EQ(sntp->intervalBox()->currentText(), QStringLiteral("15 minutes"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        picture(helper, QStringLiteral("configure_controller_sntp_on"));

        // Refused: the page stays with its edits.
        fake().setCommandResult(5);
        const qsizetype before = sentOfKind(fake(), NetMessage::CONFIGURATION).size();
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_EQ(sentOfKind(fake(), NetMessage::CONFIGURATION).size(), before + 1);
        EXPECT_TRUE(at(helper, Helper::SNTP_PAGE));
        EXPECT_TRUE(sntp->sntpSwitch()->isChecked());
        EXPECT_EQ(sntp->serverEdit()->address(), 0xC0A80114u);
        EXPECT_TRUE(helper.finishButton()->isEnabled());

        // Accepted: the whole record went out and the clock menu says "Enabled".
        fake().setCommandResult(0);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::CLOCK_MENU_PAGE));
        // The refused record is in the list too, so the last one is the accepted one. Its size is
        // asserted before single bytes are read from it.
        const QByteArray sent = sentOfKind(fake(), NetMessage::CONFIGURATION).last();
        ASSERT_EQ(sent.size(), 57);
        EXPECT_TRUE(uint8_t(sent[15]) & ControllerSettings::FLAG_SNTP);
        // Bytes 32 to 35 hold the address and 36 to 39 the interval in seconds, highest byte
        // first: 0384 hexadecimal is 3 * 256 + 132 = 900, which is 15 minutes.
        EXPECT_EQ(sent.mid(32, 8), QByteArray::fromHex("C0A8011400000384")) << "192.168.1.20 every 900 s";
        EXPECT_TRUE(waitFor([&] {
            return clock->button(ConfigureControllerClockPage::SNTP_ITEM)->cardStyle().subtitle ==
                   QStringLiteral("Enabled");
        }));

        // Cancel drops an edit.
        QTest::mouseClick(clock->button(ConfigureControllerClockPage::SNTP_ITEM), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::SNTP_PAGE));
        QTest::mouseClick(sntp->sntpSwitch(), Qt::LeftButton);
        // The switch was on after the commit, so the click above is a real edit. Cancel must send
        // no record and also end the editing, or the next page would start with leftovers.
        const qsizetype committed = sentOfKind(fake(), NetMessage::CONFIGURATION).size();
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::CLOCK_MENU_PAGE));
        EXPECT_EQ(sentOfKind(fake(), NetMessage::CONFIGURATION).size(), committed);
        EXPECT_FALSE(helper.model().editor().isEditing());
    });
}

TEST_F(ConfigureControllerHelperTest, TheClockIsSetByHandOrAutomaticallyAndTheWaitSeesItChange)
{
    ASSERT_TRUE(listener.listening);
    StatusRecord status;
    status.clock = 1700000000;
    // In minutes: 60 shows as "GMT+1" in the time text, and makes the time entered by hand below
    // one hour later than UTC.
    status.timeZoneOffset = 60;
    fake().setCommandResult(0);
    connectController(status);
    runHelper([&](Helper& helper) {
        logInToMenu(helper);
        openCard(helper, ConfigureControllerMenuPage::ClockCard, Helper::CLOCK_MENU_PAGE);
        ConfigureControllerClockPage* clock = helper.clockMenuPage();
        // The menu's time follows the controller while it is shown.
        StatusRecord later = status;
        later.clock = 1800000000;
        report(helper, later);
        EXPECT_TRUE(waitFor([&] {
            return clock->button(ConfigureControllerClockPage::SET_CLOCK_ITEM)->cardStyle().subtitle ==
                   helper.model().editor().controllerTimeText();
        }));
        EXPECT_TRUE(clock->button(ConfigureControllerClockPage::SET_CLOCK_ITEM)->cardStyle().subtitle.contains(
            QStringLiteral("GMT+1")));

        QTest::mouseClick(clock->button(ConfigureControllerClockPage::SET_CLOCK_ITEM), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::SET_CLOCK_PAGE));
        SetNodeClockPage* set = helper.setClockPage();

        // Refused: the page stays and the wait is not shown.
        fake().setCommandResult(5);
        // The request does go out and is refused, so one frame is counted although the wait page
        // is not shown.
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::SET_CLOCK_PAGE));
        EXPECT_EQ(sentOfKind(fake(), NetMessage::SET_CLOCK).size(), 1);
        fake().setCommandResult(0);

        // By hand: the time entered is the controller's wall-clock time.
        // On the indicator: the button's middle lies beyond its short text.
        QTest::mouseClick(set->manualButton(), Qt::LeftButton, {}, QPoint(8, set->manualButton()->height() / 2));
        ASSERT_TRUE(set->manualButton()->isChecked());
        set->dateEdit()->setDate(QDate(2030, 6, 15));
        set->timeEdit()->setTime(QTime(14, 30, 0));
        picture(helper, QStringLiteral("configure_controller_set_clock"));
        QList<HelperPageId> pages;
        // The record ends with the body, also when an assertion ends it early.
        const QObject recording;
        QObject::connect(&helper, &HelperWidget::pageChanged, &recording, [&](HelperPageId id) { pages.append(id); });
        // A stop for a wait that never ends, so that a fault fails rather than hangs.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (at(helper, Helper::CLOCK_WAIT_PAGE))
                helper.back();
        });
        // Started before the click, because the click on Finish runs the wait's loop and nothing
        // after it would be reached in time. The same timer is stopped and started again for each
        // of the three waits in this test.
        stop.start(20000);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return at(helper, Helper::CLOCK_MENU_PAGE); }));
        stop.stop();
        EXPECT_EQ(pages, (QList<HelperPageId>{Helper::CLOCK_WAIT_PAGE, Helper::CLOCK_MENU_PAGE}));
        // The first 12 bytes are skipped and the remaining seven compared. In decimal they are 0,
        // 30, 14, 6, 14, 5, 30: day and month count from zero and the year from 2000, while the
        // weekday 6 is Saturday, which 15 June 2030 is.
        EXPECT_EQ(sentOfKind(fake(), NetMessage::SET_CLOCK).last().mid(12),
                  QByteArray::fromHex("001e0e060e051e"))
            << "0 s, 30 min, 14 h, Saturday, day 15-1, month 6-1, year 2030-2000";
        EXPECT_EQ(helper.clockWaitPage()->mainText(), QStringLiteral("Setting the clock..."));
        EXPECT_EQ(fake().status().clock, uint64_t(QDateTime(QDate(2030, 6, 15), QTime(13, 30), Qt::UTC).toSecsSinceEpoch()));

        // Automatically: the computer's time in the controller's zone.
        QTest::mouseClick(clock->button(ConfigureControllerClockPage::SET_CLOCK_ITEM), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::SET_CLOCK_PAGE));
        // The previous visit ended with the manual choice, so this shows that it is not carried
        // over to the next one.
        ASSERT_TRUE(set->automaticButton()->isChecked()) << "each visit starts automatic";
        // Read before the click, and the computer's clock is read again afterwards. The
        // controller's time must lie between the two, with 2 seconds of room on either side for
        // rounding to whole seconds.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        stop.start(20000);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return at(helper, Helper::CLOCK_MENU_PAGE); }));
        stop.stop();
        EXPECT_GE(int64_t(fake().status().clock), before - 2);
        EXPECT_LE(int64_t(fake().status().clock), QDateTime::currentSecsSinceEpoch() + 2);

        // A controller that takes the time but never reports it: Cancel ends the wait and
        // returns to the clock page. The wait runs its own loop; a timer acts from inside it.
        fake().setAppliesSettings(false);
        QTest::mouseClick(clock->button(ConfigureControllerClockPage::SET_CLOCK_ITEM), Qt::LeftButton);
        ASSERT_TRUE(at(helper, Helper::SET_CLOCK_PAGE));
        bool cancelled = false;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            // Clicks once at most. The flag is also part of the final condition, because the set
            // clock page is current before the wait as well and would satisfy the check too early.
            if (!cancelled && at(helper, Helper::CLOCK_WAIT_PAGE)) {
                cancelled = true;
                picture(helper, QStringLiteral("configure_controller_clock_wait"));
                QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
            }
        });
        cancel.start(20);
        stop.start(20000);
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return cancelled && at(helper, Helper::SET_CLOCK_PAGE); }));
        stop.stop();
        cancel.stop();
    });
}

TEST_F(ConfigureControllerHelperTest, StorageStatesAndFormattingAskedFirst)
{
    ASSERT_TRUE(listener.listening);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    runHelper([&](Helper& helper) {
        logInToMenu(helper);
        ConfigureControllerMenuPage* menu = helper.menuPage();
        ConfigureControllerStoragePage* storage = helper.storagePage();
        struct State
        {
            int state;
            const char* name;
            QString status;
            bool capacity; // the capacity and the Format card shown
            bool formattable;
        };
        // What the pages must show for each state. Read-only and missing differ on purpose:
        // read-only media still show their capacity and a Format card that is disabled, while
        // missing media show neither.
        const State states[] = {
            {NodeEditor::StorageReady, "ready", QString(), true, true},
            {NodeEditor::StorageMissing, "missing", QStringLiteral("The storage media is missing."), false, false},
            {NodeEditor::StorageReadOnly, "read_only", QStringLiteral("The storage media is read-only."), true, false},
            {NodeEditor::StorageCorrupt, "corrupt", QStringLiteral("The storage media is corrupt."), true, true},
        };
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            StatusRecord status;
            status.byte1 = uint8_t(s.state);
            // 8 shifted left by 30 is 8,589,934,592 bytes, 8 GiB. All four states report it, the
            // missing one included, so a hidden capacity follows from the state and not from a
            // size of zero.
            status.value64a = 8ull << 30;
            report(helper, status);
            // The card has one line for both facts: the capacity when there is nothing to report,
            // otherwise the text of the problem.
            EXPECT_EQ(menu->card(ConfigureControllerMenuPage::StorageCard)->cardStyle().subtitle,
                      s.status.isEmpty() ? ObjectNames::byteSizeText(8ull << 30) : s.status);
            openCard(helper, ConfigureControllerMenuPage::StorageCard, Helper::STORAGE_PAGE);
            EXPECT_EQ(storage->statusRow()->isVisible(), !s.status.isEmpty());
            EXPECT_EQ(storage->statusLabel()->text(), s.status);
            EXPECT_EQ(storage->statusInfo()->isVisible(), s.state == NodeEditor::StorageCorrupt);
            EXPECT_EQ(storage->capacityLabel()->isVisible(), s.capacity);
            EXPECT_EQ(storage->capacityLabel()->text(),
                      QStringLiteral("The storage capacity is %1.").arg(ObjectNames::byteSizeText(8ull << 30)));
            EXPECT_EQ(storage->formatCard()->isVisible(), s.capacity);
            EXPECT_EQ(storage->formatCard()->isEnabled(), s.formattable);
            if (s.state == NodeEditor::StorageCorrupt) {
                EXPECT_EQ(storage->statusInfo()->label()->text(),
                          QStringLiteral("The internal storage is corrupted. Try formatting it to resolve the issue."));
            }
            picture(helper,
                                            QStringLiteral("configure_controller_storage_%1").arg(QLatin1String(s.name)));
            // Each round has to end on the menu, since the next report() is checked on its card
            // and openCard() clicks there.
            QTest::mouseClick(helper.backButton(), Qt::LeftButton);
            ASSERT_TRUE(at(helper, Helper::MENU_PAGE));
        }
        // The last state reported was the corrupt one, in which formatting is allowed, so the card
        // can be clicked in the steps below.
        openCard(helper, ConfigureControllerMenuPage::StorageCard, Helper::STORAGE_PAGE);

        // Cancel in the question sends nothing.
        {
            // The block ends this answerer before the next question is raised. Still alive, its
            // timer would press Cancel there as well.
            QuestionAnswerer cancel(QStringLiteral("Cancel"));
            QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
            // Asserted and not just expected, because first() on the list of texts needs at least
            // one entry.
            ASSERT_EQ(cancel.titles, QStringList{QStringLiteral("Are you sure that you want to format the internal storage?")});
            EXPECT_TRUE(cancel.texts.first().startsWith(QStringLiteral("All data will be lost and the ")));
        }
        EXPECT_TRUE(at(helper, Helper::STORAGE_PAGE));
        EXPECT_TRUE(sentOfKind(fake(), NetMessage::FORMAT_STORAGE).isEmpty());

        // Formatting: the request, then the reboot wait, back on the page with the new state.
        QList<HelperPageId> pages;
        // The record ends with the body, also when an assertion ends it early.
        const QObject recording;
        QObject::connect(&helper, &HelperWidget::pageChanged, &recording, [&](HelperPageId id) { pages.append(id); });
        // The controller drops its sessions itself when it formats.
        auto player = std::make_unique<RebootPlayer>(*this, helper, true);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { player->step(); });
        poll.start(20);
        QTimer stop;
        stop.setSingleShot(true);
        bool stopped = false;
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (at(helper, Helper::REBOOT_WAIT_PAGE)) {
                stopped = true;
                helper.back();
            }
        });
        stop.start(20000);
        {
            // The click goes through the question, the request and the reboot wait, so the
            // answerer, the player's timer and the stop all have to be running beforehand.
            QuestionAnswerer format(QStringLiteral("Format storage"));
            QTest::mouseClick(storage->formatCard(), Qt::LeftButton);
            EXPECT_EQ(format.titles.size(), 1);
        }
        // The storage page is also current before the wait begins, so the page alone would prove
        // nothing. Two recorded changes mean that the wait page was entered and left again.
        EXPECT_TRUE(waitFor([&] { return at(helper, Helper::STORAGE_PAGE) && pages.size() >= 2; }, 20000));
        stop.stop();
        poll.stop();
        EXPECT_FALSE(stopped) << "the wait ended by itself";
        player.reset();
        EXPECT_EQ(sentOfKind(fake(), NetMessage::FORMAT_STORAGE).size(), 1);
        EXPECT_EQ(fake().formatsSeen(), 1);
        EXPECT_EQ(pages, (QList<HelperPageId>{Helper::REBOOT_WAIT_PAGE, Helper::STORAGE_PAGE}));
        // The state after the reboot arrives with a new status from the controller, possibly later
        // than the return to the page. Discovery is requested again at each poll until the corrupt
        // notice has gone.
        EXPECT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return helper.model().editor().storageState() == NodeEditor::StorageReady &&
                   !storage->statusRow()->isVisible();
        })) << "the page shows the state after the reboot";
    });
}

TEST_F(ConfigureControllerHelperTest, TheWatchdogAndTheLogLevelAreCommittedOnlyWhenChanged)
{
    ASSERT_TRUE(listener.listening);
    StatusRecord status;
    status.configuration = ControllerSettings::FLAG_WATCHDOG;
    status.byte3 = 5; // Debug
    fake().setCommandResult(0);
    connectController(status);
    runHelper([&](Helper& helper) {
        logInToMenu(helper);
        openCard(helper, ConfigureControllerMenuPage::AdvancedCard, Helper::ADVANCED_PAGE);
        ConfigureControllerAdvancedPage* advanced = helper.advancedPage();
        EXPECT_TRUE(advanced->watchdogSwitch()->isChecked());
        // The level in the status is the position in the list: 5 is "Debug", the last of the six
        // entries.
        EXPECT_EQ(advanced->levelBox()->currentText(), QStringLiteral("Debug"));
        EXPECT_EQ(advanced->levelBox()->count(), 6);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing changed";
        EXPECT_TRUE(advanced->watchdogInfo()->label()->text().endsWith(
            QStringLiteral("\nYou are advised to only disable the watchdog to troubleshoot a problem.")));
        picture(helper, QStringLiteral("configure_controller_advanced"));

        QTest::mouseClick(advanced->watchdogSwitch(), Qt::LeftButton);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(advanced->invalidReason(), QString());
        // The second click restores the stored value, so Commit is disabled again: what counts is
        // the difference from the controller's settings, not the number of clicks.
        QTest::mouseClick(advanced->watchdogSwitch(), Qt::LeftButton);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "toggled twice: unchanged";
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Nothing to commit yet: change a setting first."));

        // Debug to Normal, three steps up.
        advanced->levelBox()->setFocus();
        // Three steps up from position 5 lead to position 2, "Normal", and 2 is also the value
        // expected in byte 48 of the record sent.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(advanced->levelBox(), Qt::Key_Up);
        EXPECT_EQ(advanced->levelBox()->currentText(), QStringLiteral("Normal"));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::MENU_PAGE));
        const QByteArray sent = sentOfKind(fake(), NetMessage::CONFIGURATION).last();
        ASSERT_EQ(sent.size(), 57);
        EXPECT_EQ(uint8_t(sent[48]), 2) << "Normal";
        // The record carries all settings, not just the changed one. A watchdog bit missing here
        // would mean that changing the log level had switched the watchdog off.
        EXPECT_TRUE(uint8_t(sent[15]) & ControllerSettings::FLAG_WATCHDOG) << "the watchdog stays on";

        // Cancel discards: nothing goes out.
        openCard(helper, ConfigureControllerMenuPage::AdvancedCard, Helper::ADVANCED_PAGE);
        QTest::mouseClick(advanced->watchdogSwitch(), Qt::LeftButton);
        // Counted after the switch was clicked and before Cancel, so the comparison below covers
        // Cancel. The earlier commit is already part of this number.
        const qsizetype committed = sentOfKind(fake(), NetMessage::CONFIGURATION).size();
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(at(helper, Helper::MENU_PAGE));
        EXPECT_EQ(sentOfKind(fake(), NetMessage::CONFIGURATION).size(), committed);
    });
}

} // namespace
} // namespace configure_controller_helper_test
