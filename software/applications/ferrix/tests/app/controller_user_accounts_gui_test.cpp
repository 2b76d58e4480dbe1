// The controller's user accounts as a user reaches them: the controller's card on the
// Network tab, "Configure controller..." above its page, the login, then Users on the
// controller's menu; accounts added, changed and deleted against a stand-in controller that
// refuses or takes the requests.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/net_frame.h"
#include "comms/node_info.h"
#include "controller_page_test_support.h"
#include "stand_in_controller_test_support.h"
#include "fake_controller.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/configure_controller/configure_controller_helper.h"
#include "models/node_user_database_model.h"
#include "network_tab_driver.h"
#include "../../../common/tests/node_controller_test_support.h"
#include "output/controller.h"
#include "property_models/controller_property_model.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_user_accounts_gui_test {
namespace {

using comms_test::waitFor;
using controller_page_test::isAt;
using helper_gui_driver::app;
using helper_gui_driver::window;
using network_tab_driver::engine;
using network_tab_driver::nodes;
using Helper = ConfigureControllerHelper;

// The code with which the stand-in refuses a request.
constexpr uint32_t REFUSED = 9;

void picture(const QString& name)
{
    helper_gui_driver::picture(name);
}

// The message dialogs shown over the window.
std::vector<ZelvoMessageOverlayDialog*> shownMessages()
{
    std::vector<ZelvoMessageOverlayDialog*> found;
    for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>()) {
        if (dialog->isVisible())
            found.push_back(dialog);
    }
    return found;
}

// Clicks the message's button of the text.
void answer(ZelvoMessageOverlayDialog* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
        if (button->text() == text) {
            helper_gui_driver::click(button);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

class ControllerUserAccountsGuiTest : public controller_page_test::StandInControllerTest
{
protected:
    // A new project whose controller is the stand-in, which holds "alice" (admin, the login)
    // and "bob" (status only).
    void startProject()
    {
        StandInControllerTest::startProject([](FakeController& fake) {
            StatusRecord status;
            status.users = {{QStringLiteral("alice"), 7}, {QStringLiteral("bob"), 1}};
            fake.setStatus(status);
        });
    }

    // "Configure controller..." on the controller's page, the login, then Users on the menu;
    // drive runs on the users page.
    void runOnUsersPage(const std::function<void(Helper&, UserDatabasePage&)>& drive)
    {
        runConfigureController<Helper>([&](Helper& helper) {
            ASSERT_NO_FATAL_FAILURE(logInToMenu(helper));
            helper_gui_driver::click(helper.menuPage()->card(ConfigureControllerMenuPage::UsersCard));
            ASSERT_TRUE(isAt(helper, Helper::USERS_PAGE));
            UserDatabasePage& users = *helper.usersPage();
            ASSERT_TRUE(waitFor([&] { return users.model()->rowCount() == 2; }));
            drive(helper, users);
        });
    }

    static QToolButton* listButton(UserDatabasePage& page, int kind)
    {
        return qobject_cast<QToolButton*>(
            page.listWidget()->toolBar()->widgetForAction(page.listWidget()->action(kind)));
    }

    // The list row of the account, clicked as a user does (with the modifiers).
    static void clickUser(UserDatabasePage& page, const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        QAbstractItemView* view = page.listWidget()->view();
        for (int row = 0; row < page.model()->rowCount(); ++row) {
            const QModelIndex index = page.model()->index(row, 0);
            if (index.data().toString() == name) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    // The box clicked on its square, as a user does; it then shows `on`.
    static void tick(QCheckBox* box, bool on)
    {
        ASSERT_TRUE(box->isVisible() && box->isEnabled());
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
        ASSERT_EQ(box->isChecked(), on);
    }

    int accountRequests() const
    {
        int count = 0;
        for (const QByteArray& frame : m_fake->receivedFrames())
            count += NetFrame::isKind(frame, NetMessage::USER_ACCOUNT) ? 1 : 0;
        return count;
    }
};

// A new account, a new password for one, or the guest rights, refused by the controller:
// the page was left as if saved (the guest page stayed without a word), and a password that
// was never set shows nowhere in the list. The page stays, says that nothing was changed and
// keeps what was typed; the next Finish, taken, returns to the list. The password is in no
// log line and never in the clear on the page.
TEST_F(ControllerUserAccountsGuiTest, ARefusedAccountChangeKeepsThePageAndSaysNothingChanged)
{
    startProject();
    const QString password = QStringLiteral("n3wSecret");
    struct Row
    {
        const char* what;
        Helper::PageId page;
        const char* title;
    };
    const Row rows[] = {
        {"add", Helper::USER_PAGE, "The user couldn't be created."},
        {"change", Helper::USER_PAGE, "The changes to bob couldn't be saved."},
        {"guest", Helper::GUEST_PAGE, "The guest user permissions couldn't be changed."},
    };
    node_test::LogCapture log;
    runOnUsersPage([&](Helper& helper, UserDatabasePage& users) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const QString what = QString::fromLatin1(row.what);
            if (what == QLatin1String("add")) {
                helper_gui_driver::click(listButton(users, ObjectViewWidget::AddAction));
            } else if (what == QLatin1String("change")) {
                clickUser(users, QStringLiteral("bob"));
                helper_gui_driver::click(listButton(users, ObjectViewWidget::EditAction));
            } else {
                helper_gui_driver::click(users.guestCard());
            }
            ASSERT_TRUE(isAt(helper, row.page));
            QLineEdit* passwordLine = nullptr;
            if (row.page == Helper::USER_PAGE) {
                EditUserPage* page = helper.userPage();
                if (what == QLatin1String("add"))
                    QTest::keyClicks(page->usernameWidget()->lineEdit(), QStringLiteral("cy"));
                passwordLine = page->passwordWidget()->passwordEntry()->lineEdit();
                QTest::keyClicks(passwordLine, password);
                QTest::keyClicks(page->passwordWidget()->confirmationEntry()->lineEdit(), password);
                tick(page->controlBox(), what != QLatin1String("add"));
            } else {
                tick(helper.guestPage()->statusBox(), true);
            }
            m_fake->setCommandResult(REFUSED);
            const int before = accountRequests();
            helper_gui_driver::click(helper.finishButton());
            EXPECT_TRUE(waitFor([&] { return accountRequests() == before + 1; })) << "the request was sent";
            ASSERT_TRUE(isAt(helper, row.page)) << "a refusal keeps the page";
            const auto messages = shownMessages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(helper_gui_driver::titleOf(messages[0]->header()), QString::fromLatin1(row.title));
            EXPECT_TRUE(helper_gui_driver::subtitleOf(messages[0]->header()).contains(QStringLiteral("nothing was changed")));
            if (passwordLine) {
                EXPECT_EQ(passwordLine->text(), password) << "what was typed stays for another try";
                EXPECT_EQ(passwordLine->echoMode(), QLineEdit::Password);
                if (what == QLatin1String("add")) {
                    EXPECT_EQ(helper.userPage()->usernameWidget()->lineEdit()->text(), QStringLiteral("cy"));
                }
                EXPECT_EQ(helper.userPage()->controlBox()->isChecked(), what != QLatin1String("add"));
            } else {
                EXPECT_TRUE(helper.guestPage()->statusBox()->isChecked());
            }
            picture(QStringLiteral("user_accounts_refused_%1").arg(what));
            answer(messages[0], QStringLiteral("Ok"));
            EXPECT_TRUE(shownMessages().empty());

            m_fake->setCommandResult(0);
            helper_gui_driver::click(helper.finishButton());
            EXPECT_TRUE(isAt(helper, Helper::USERS_PAGE)) << "taken, the page returns to the list";
            EXPECT_EQ(accountRequests(), before + 2);
            EXPECT_TRUE(shownMessages().empty());
        }
        helper_gui_driver::click(helper.finishButton());
    });
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

// A deletion the controller refused showed nothing, the account still in the list: it says
// so now. Edit and Delete, off until one account is selected, say in their tips what to
// select rather than what they would do.
TEST_F(ControllerUserAccountsGuiTest, ARefusedDeletionSaysSoAndOffButtonsSayWhatToSelect)
{
    startProject();
    runOnUsersPage([&](Helper& helper, UserDatabasePage& users) {
        QToolButton* edit = listButton(users, ObjectViewWidget::EditAction);
        QToolButton* remove = listButton(users, ObjectViewWidget::DeleteAction);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(remove, nullptr);
        struct Step
        {
            const char* click;
            bool extend;
            bool on;
            const char* tip;
        };
        const Step steps[] = {
            {nullptr, false, false, "Select a user in the list first."},
            {"bob", false, true, nullptr},
            {"alice", true, false, "Select only one user"},
            {"bob", false, true, nullptr},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.click ? step.click : "nothing selected");
            if (step.click)
                clickUser(users, QString::fromLatin1(step.click), step.extend ? Qt::ControlModifier : Qt::NoModifier);
            for (QToolButton* button : {edit, remove}) {
                EXPECT_EQ(button->isEnabled(), step.on);
                if (step.tip) {
                    EXPECT_TRUE(button->toolTip().startsWith(QString::fromLatin1(step.tip))) << button->toolTip().toStdString();
                }
            }
            if (step.on) {
                EXPECT_EQ(edit->toolTip(), QStringLiteral("Edit the selected user"));
                EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove the selected user"));
            }
        }

        m_fake->setCommandResult(REFUSED);
        ASSERT_EQ(users.selectedNames(), QStringList{QStringLiteral("bob")});
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Delete user"));
        helper_gui_driver::click(remove);
        ASSERT_TRUE(isAt(helper, Helper::USERS_PAGE));
        const auto messages = shownMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(helper_gui_driver::titleOf(messages[0]->header()), QStringLiteral("The user couldn't be deleted."));
        EXPECT_TRUE(helper_gui_driver::subtitleOf(messages[0]->header()).contains(QStringLiteral("nothing was changed")));
        picture(QStringLiteral("user_accounts_delete_refused"));
        answer(messages[0], QStringLiteral("Ok"));
        EXPECT_EQ(users.model()->rowCount(), 2) << "bob is still there";
        helper_gui_driver::click(helper.finishButton());
    });
}

// An uninitialised controller: "Configure controller..." opens on its security page. Commit
// with a first account that the controller refused kept the page without a word, as if the
// click had not come. It says now that nothing changed, keeping what was typed; taken, the
// page goes on. Passwords that differ are refused first, in the words of the disabled
// Commit's tip.
TEST_F(ControllerUserAccountsGuiTest, ARefusedSecurityInitialisationKeepsThePageAndSaysSo)
{
    startProject();
    ASSERT_NO_FATAL_FAILURE(makeUninitialised());
    const QString password = QStringLiteral("f1rstSecret");
    node_test::LogCapture log;
    runConfigureController<Helper>([&](Helper& helper) {
        SecurityInitialisationPage* page = typeFirstAccount(helper, password, QStringLiteral("other"));
        ASSERT_NE(page, nullptr);
        QLineEdit* entry = page->passwordWidget()->passwordEntry()->lineEdit();
        QLineEdit* confirmation = page->passwordWidget()->confirmationEntry()->lineEdit();
        helper_gui_driver::click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, Helper::SECURITY_PAGE));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("The passwords do not match."));
        helper_gui_driver::typeOver(confirmation, confirmation, password);
        ASSERT_TRUE(helper.finishButton()->isEnabled());

        m_fake->setCommandResult(REFUSED);
        helper_gui_driver::click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, Helper::SECURITY_PAGE));
        const auto messages = shownMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(helper_gui_driver::titleOf(messages[0]->header()),
                  QStringLiteral("The security settings couldn't be initialised."));
        EXPECT_TRUE(helper_gui_driver::subtitleOf(messages[0]->header()).contains(QStringLiteral("nothing was changed")));
        EXPECT_EQ(page->usernameWidget()->lineEdit()->text(), QStringLiteral("root"));
        EXPECT_EQ(entry->text(), password);
        EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
        picture(QStringLiteral("user_accounts_security_refused"));
        answer(messages[0], QStringLiteral("Ok"));

        // Taken: the page waits for the controller to report itself initialised, then the menu.
        m_fake->setCommandResult(0);
        m_fake->removeReplyPair(QStringLiteral("uninitialised"));
        helper_gui_driver::click(helper.finishButton());
        EXPECT_FALSE(isAt(helper, Helper::SECURITY_PAGE)) << "taken, the page goes on";
        EXPECT_TRUE(shownMessages().empty());
        EXPECT_TRUE(waitFor([&] {
            nodes().discoveryController().sendDiscoveryRequest();
            return isAt(helper, Helper::MENU_PAGE);
        }, 10000));
        if (isAt(helper, Helper::MENU_PAGE))
            helper_gui_driver::click(helper.finishButton());
    });
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

} // namespace
} // namespace controller_user_accounts_gui_test

