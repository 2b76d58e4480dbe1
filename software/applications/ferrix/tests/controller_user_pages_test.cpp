/*
 * Drives the pages that list, add, edit and delete a controller's users, and the page that sets up
 * security, and checks their texts, box states and the frames they send. Tests that send nothing
 * run on a controller table filled by hand; tests that commit or delete run against a fake
 * controller on loopback whose reply code is set per step. In both settings a NodeEditor reads the
 * controller's state and one NodeUserEditor on top of it holds the edit in progress, so the user
 * and guest pages share that single edit. An edit is begun on the NodeUserEditor first, then
 * pageEntered fills the page from it, and pageLeft saves or drops it.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionViewItem>

#include "comms/node_user_editor.h"
#include "comms/node_watcher.h"
#include "kit_test_support.h"
#include "models/node_user_database_model.h"
#include "node_controller_test_support.h"
#include "node_table_test_support.h"
#include "review_pictures.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_validator.h"
#include "widgets/password_edit_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/switch_control.h"
#include "widgets/user_database_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_user_pages_test {

// The visible message dialogs, wherever they lie.
std::vector<ZelvoMessageOverlayDialog*> visibleMessages()
{
    // QApplication::allWidgets also returns child widgets, so a dialog laid over a page or window
    // is found as well as one that is a window of its own. A hidden dialog that still exists is
    // not counted.
    std::vector<ZelvoMessageOverlayDialog*> found;
    for (QWidget* top : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(top); dialog && dialog->isVisible())
            found.push_back(dialog);
    }
    return found;
}

// Clicks the button of that text on the next visible message dialog, once the event loop runs.
void answerNextDialog(const QString& button)
{
    // Call this before the action that opens the dialog: the click is only queued here and happens
    // in the event loop that runs next. The text is captured by value because the function has
    // long returned by then.
    QTimer::singleShot(0, qApp, [button] {
        for (ZelvoMessageOverlayDialog* dialog : visibleMessages()) {
            for (auto* push : dialog->findChildren<QPushButton*>()) {
                if (push->text() == button) {
                    push->click();
                    // Stops at the first match, so at most one button is clicked; the click may
                    // also change the dialogs that this loop is walking.
                    return;
                }
            }
        }
        // Reached when no visible dialog has such a button. The failure is recorded from the
        // timer, without ending the test.
        ADD_FAILURE() << "no dialog with " << button.toStdString();
    });
}

TEST(PermissionsTextTest, NamesTheSetRightsAdminFirst)
{
    // Bit 1 is Status, 2 is Control and 4 is Admin, listed from the highest down: 7 = 4 + 2 + 1
    // gives all three. The row for 4 shows that only set bits are named; the rights that Admin
    // implies on the edit page are not added to the text.
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "No permissions"},    {1, "Status"},          {2, "Control"},
        {3, "Status, Control"},  {7, "Admin, Status, Control"}, {4, "Admin"},
    };
    for (const auto& [bits, text] : rows)
        EXPECT_EQ(permissionsText(bits), QString::fromLatin1(text)) << bits;
}

// A controller that the table knows without a session: for the list and the permission
// boxes, which send nothing.
class UserPagesTableTest : public ::testing::Test
{
protected:
    // Puts the users and guest rights into the table as one status report. It can be called
    // repeatedly in a test, also while a page is open, to play a change on the controller.
    void setUsers(const std::map<QString, uint32_t>& users, uint32_t guest = 1)
    {
        NodeInfo info = node_table_test::NodeTable::local(key, QStringLiteral("10.0.0.7"));
        info.status.users = users;
        // The guest's rights are read from this slot of the status values, with the same bits as a
        // user's rights.
        info.status.values[5] = guest;
        // The first call adds the entry and later ones change it, so the same key is not added
        // twice.
        if (known)
            nodes.change(key, info);
        else
            nodes.add(key, info);
        known = true;
        editor.setNodeKey(key);
    }

    // The order of these members matters: editor takes the address of the table's controller and
    // userEditor that of editor, so each must be built after, and destroyed before, the one it
    // points to.
    node_table_test::NodeTable nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("VGK-0001"));
    bool known = false;
    NodeEditor editor{&nodes.controller};
    NodeUserEditor userEditor{&editor};
};

TEST_F(UserPagesTableTest, WithoutUsersSecurityIsOffAndOnlyAddIsOffered)
{
    setUsers({});
    UserDatabasePage page(nullptr, editor, userEditor);
    ObjectViewWidget* list = page.listWidget();
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("User database"));
    EXPECT_FALSE(list->isShowingView());
    EXPECT_EQ(list->emptyStateHeader()->titleLabel()->text(),
              QStringLiteral("Security is disabled. Add a user to enable security."));
    EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_FALSE(list->action(ObjectViewWidget::DeleteAction)->isVisible());
    EXPECT_TRUE(page.guestCard()->isHidden());
    EXPECT_EQ(list->action(ObjectViewWidget::AddAction)->toolTip(), QStringLiteral("Create a new user"));

    // The page built for the empty list stays open, so the checks that follow also show that it
    // refreshes itself when the table changes.
    setUsers({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 3}, {QStringLiteral("cy"), 1}}, 3);
    ASSERT_EQ(page.model()->rowCount(), 3);
    EXPECT_TRUE(list->action(ObjectViewWidget::EditAction)->isVisible());
    EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isEnabled()) << "nothing selected";
    EXPECT_FALSE(page.guestCard()->isHidden());
    EXPECT_EQ(page.guestCard()->text(), QStringLiteral("Edit guest user permissions"));
    EXPECT_EQ(page.guestCard()->cardStyle().subtitle, QStringLiteral("Status, Control"));

    QItemSelectionModel* selection = list->view()->selectionModel();
    // The users come from a std::map, so the rows are sorted by name: ann is 0, bob 1 and cy 2.
    selection->select(page.model()->index(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(page.selectedNames(), QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(list->action(ObjectViewWidget::EditAction)->isEnabled());
    EXPECT_TRUE(list->action(ObjectViewWidget::DeleteAction)->isEnabled());
    // Select without Clear adds cy to bob. Two rows are then selected, which turns Edit off again.
    selection->select(page.model()->index(2), QItemSelectionModel::Select);
    EXPECT_EQ(page.selectedNames().size(), 2);
    EXPECT_FALSE(list->action(ObjectViewWidget::EditAction)->isEnabled()) << "one user at a time";

    // The second line of a row is the user's rights.
    NodeUserItemDelegate delegate;
    // The delegate is asked directly for the style of row 0, ann with rights 7, so nothing has to
    // be painted.
    CardStyle card;
    delegate.updateStyleOption(card, page.model()->index(0));
    EXPECT_EQ(card.subtitle, QStringLiteral("Admin, Status, Control"));

    page.editGuest();
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::ChangingGuest);

    // A double-click selects that row alone and edits it; Edit edits the selected user.
    emit list->view()->doubleClicked(page.model()->index(2));
    EXPECT_EQ(page.selectedNames(), QStringList{QStringLiteral("cy")});
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::ChangingUser);
    EXPECT_EQ(userEditor.editedName(), QStringLiteral("cy"));
    // The edit of cy is still open here. Editing the selected user replaces it, without a cancel
    // in between.
    selection->select(page.model()->index(0), QItemSelectionModel::ClearAndSelect);
    page.editSelectedUser();
    EXPECT_EQ(userEditor.editedName(), QStringLiteral("ann"));
}

TEST_F(UserPagesTableTest, TheSeventeenthAccountIsRefusedWithOneMessage)
{
    std::map<QString, uint32_t> full;
    // Gives MAX_USERS distinct names, so the next account is one too many. The expected message
    // below spells out 16 and has to change along with the constant.
    for (int i = 0; i < NodeUserEditor::MAX_USERS; ++i)
        full[QStringLiteral("user%1").arg(i)] = 1;
    setUsers(full);
    UserDatabasePage page(nullptr, editor, userEditor);
    page.createUser();
    ASSERT_NE(page.messageOverlay(), nullptr);
    EXPECT_EQ(page.messageOverlay()->header()->titleLabel()->text(), QStringLiteral("The user couldn't be created."));
    EXPECT_EQ(page.messageOverlay()->header()->subtitleLabel()->text(),
              QStringLiteral("VGK-0001 already has the maximum number of 16 user account(s)."));
    // The refusal comes before an edit begins, so there is nothing to cancel afterwards.
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::NoEdit);
    page.createUser();
    EXPECT_EQ(visibleMessages().size(), 1u) << "the second message replaces the first";
    // The show in between makes the last hide a real change from visible to hidden, which is what
    // has to close the message.
    page.hide();
    page.show();
    page.hide();
    EXPECT_EQ(page.messageOverlay(), nullptr) << "hiding the page closes it";
    EXPECT_TRUE(visibleMessages().empty());
}

TEST_F(UserPagesTableTest, ImpliedRightsAreCheckedAndLockedAtOnce)
{
    setUsers({});
    EditUserPage page(nullptr, userEditor);
    // The edit must begin before pageEntered, which takes the title, the button text and the box
    // states from the editor's mode.
    ASSERT_EQ(userEditor.beginAddUser(), NodeUserEditor::Started);
    page.pageEntered();
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Create a new user"));
    EXPECT_EQ(page.finishButtonText(), QStringLiteral("Create user"));
    EXPECT_TRUE(page.adminBox()->isChecked()) << "the first account administers";
    EXPECT_FALSE(page.adminBox()->isEnabled());
    EXPECT_FALSE(page.isValid()) << "a new user needs a password";

    // Once an account exists, the next one need not be an admin. The same page is entered again,
    // so the check and lock left on Admin by the first round must be undone.
    setUsers({{QStringLiteral("ann"), 7}});
    ASSERT_EQ(userEditor.beginAddUser(), NodeUserEditor::Started);
    page.pageEntered();
    EXPECT_FALSE(page.adminBox()->isChecked());
    EXPECT_TRUE(page.controlBox()->isEnabled());
    // click() does nothing on a disabled box, so this also relies on Admin being unlocked.
    page.adminBox()->click();
    EXPECT_TRUE(page.controlBox()->isChecked());
    EXPECT_TRUE(page.statusBox()->isChecked());
    EXPECT_FALSE(page.controlBox()->isEnabled());
    EXPECT_FALSE(page.statusBox()->isEnabled());
    // Unchecking Admin removes only its own bit: 7 - 4 leaves 3, so Control and Status stay
    // checked.
    page.adminBox()->click();
    EXPECT_TRUE(page.controlBox()->isEnabled()) << "unchecking Admin unlocks Control";
    EXPECT_EQ(userEditor.permissions(), 3u);

    // Begins while the add is still open and takes its place.
    userEditor.beginEditUser(QStringLiteral("ann"));
    page.pageEntered();
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Edit ann"));
    EXPECT_EQ(page.finishButtonText(), QStringLiteral("Save changes"));
    EXPECT_EQ(page.usernameWidget()->lineEdit()->text(), QStringLiteral("ann"));
    EXPECT_TRUE(page.isValid()) << "an existing user keeps the password";
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Cancel));
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::NoEdit);
}

// What a disabled Commit or Create user says: the first entry to put right, in the words of
// its error where the entry shows one. An entry is judged only once checked (Finish checks).
TEST_F(UserPagesTableTest, TheSecurityAndUserPagesSayWhichEntryToPutRight)
{
    struct Row
    {
        const char* name;
        const char* password;
        const char* confirmation;
        bool checked;
        const char* reason;
    };
    // Fills all three entries without validating them, as typing alone would leave them.
    const auto typeInto = [](UsernameEditWidget* name, PasswordEditWidget* password, const Row& row) {
        name->lineEdit()->setText(QString::fromUtf8(row.name));
        password->passwordEntry()->lineEdit()->setText(QString::fromUtf8(row.password));
        password->confirmationEntry()->lineEdit()->setText(QString::fromUtf8(row.confirmation));
    };
    // The row's entries judged (when the row says they were checked), and the page's verdict.
    const auto expectVerdict = [](const auto& page, const auto& name, const auto& password, const Row& row) {
        // An unchecked row leaves the validators alone, so it shows what the page says before
        // Finish has judged the entries. The lambda is generic because the security page has its
        // own validators, while the user page uses those of userEditor.
        if (row.checked) {
            name->validate();
            password->validate();
        }
        EXPECT_EQ(page.invalidReason(), QString::fromUtf8(row.reason)) << row.name << " / " << row.password;
        // The two verdicts must agree: a page is valid exactly when it gives no reason.
        EXPECT_EQ(page.isValid(), !*row.reason) << row.name << " / " << row.password;
    };
    // Rows keep only a pointer to these characters, so the string has to outlive the table. Its 29
    // characters are over the limit for a username.
    const std::string tooLong(29, 'a');
    // Rows two to five follow the password entry: a missing password is reported at once, a
    // missing confirmation is not reported while unchecked, and the weak or differing passwords
    // are rows that were checked first.
    const Row securityRows[] = {
        {"", "", "", false, "The username cannot be blank."},
        {"ann", "", "", false, "Enter a password first."},
        {"ann", "secret12", "", false, ""},
        {"ann", "abc", "abc", true, "The password doesn't meet the minimum requirements."},
        {"ann", "secret12", "secret13", true, "The passwords do not match."},
        {tooLong.c_str(), "secret12", "secret12", true, "The username is too long."},
        {"ann", "secret12", "secret12", true, ""},
    };
    setUsers({});
    for (const Row& row : securityRows) {
        // A new page per row starts with the switch off, so the single click turns it on and shows
        // the entries.
        SecurityInitialisationPage page(nullptr, editor);
        page.pageEntered();
        page.securitySwitch()->click();
        typeInto(page.usernameWidget(), page.passwordWidget(), row);
        expectVerdict(page, page.usernameValidator(), page.passwordValidator(), row);
    }

    // Here the blank name in the first row is not the first complaint, unlike on the security
    // page. The second row reuses ann, who is in the table below.
    const Row userRows[] = {
        {"", "", "", false, "Enter a password first."},
        {"ann", "secret12", "secret12", true, "The username is already used."},
        {"bob", "abc", "abc", true, "The password doesn't meet the minimum requirements."},
        {"bob", "secret12", "secret12", true, ""},
    };
    setUsers({{QStringLiteral("ann"), 7}});
    EditUserPage page(nullptr, userEditor);
    for (const Row& row : userRows) {
        // All rows share one page and one editor. Beginning again and entering the page resets
        // both, so no entry carries over from the row before.
        ASSERT_EQ(userEditor.beginAddUser(), NodeUserEditor::Started);
        page.pageEntered();
        typeInto(page.usernameWidget(), page.passwordWidget(), row);
        expectVerdict(page, userEditor.usernameValidator(), userEditor.passwordValidator(), row);
    }
    // The loop never leaves the page, so the last row's edit is still open and is ended here.
    userEditor.cancelEdit();
}

TEST_F(UserPagesTableTest, TheGuestPageShowsTheGuestRights)
{
    // Guest rights 3 are Control (2) and Status (1), so Status starts checked and locked.
    setUsers({{QStringLiteral("ann"), 7}}, 3);
    EditGuestUserPage page(nullptr, userEditor);
    userEditor.beginEditGuest();
    page.pageEntered();
    EXPECT_EQ(page.headerLabel()->titleLabel()->text(), QStringLiteral("Edit guest user permissions"));
    EXPECT_EQ(page.finishButtonText(), QStringLiteral("Commit"));
    EXPECT_TRUE(page.controlBox()->isChecked());
    EXPECT_TRUE(page.statusBox()->isChecked());
    EXPECT_FALSE(page.statusBox()->isEnabled()) << "implied by Control";
    // Taking Control away leaves 3 - 2 = 1. Status stays checked but is no longer implied, so it
    // can be changed again.
    page.controlBox()->click();
    EXPECT_EQ(userEditor.permissions(), 1u);
    EXPECT_TRUE(page.statusBox()->isEnabled());
    // Back drops the edit just as Cancel does.
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Back));
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::NoEdit);
}

// A controller on loopback with a session, for the pages that send requests.
class UserPagesSessionTest : public node_test::NodeControllerFixture
{
protected:
    void connectWith(const std::map<QString, uint32_t>& users)
    {
        // The status is given to the fake before the connection is made, so that what the
        // controller reports already has these users. Replies such as "uninitialised" are likewise
        // set before this call.
        StatusRecord status;
        status.users = users;
        status.values[5] = 1;
        fake.setStatus(status);
        startAndConnect();
        editor.setNodeKey(fake.key());
        // Waits until the report has reached the editor, since pages built earlier would see no
        // users. A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(comms_test::waitFor([&] { return editor.status().users == users; }));
    }

    // The list page in a helper on a shown window, where its dialogs lie.
    UserDatabasePage* showListPage()
    {
        window.resize(800, 600);
        helper = std::make_unique<HelperWidget>(&window);
        // The helper is the page's parent and deletes it, so callers use the returned pointer but
        // must not delete it.
        auto* page = new UserDatabasePage(helper.get(), editor, userEditor);
        helper->addPage(0, page);
        helper->showPage(0);
        window.show();
        helper->show();
        return page;
    }

    NodeEditor editor{&controller};
    NodeUserEditor userEditor{&editor};
    QWidget window;
    // Declared after window so that it is destroyed first. The helper is also a child of window,
    // which would otherwise delete it before this pointer does.
    std::unique_ptr<HelperWidget> helper;
};

TEST_F(UserPagesSessionTest, CommitWithTheSwitchOffInitialisesWithoutUsers)
{
    fake.setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    // With 0 the fake accepts the command, and the page may be left; other tests use 9 for a
    // refusal.
    fake.setCommandResult(0);
    connectWith({});
    ASSERT_FALSE(editor.isInitialised());
    SecurityInitialisationPage page(nullptr, editor);
    page.pageEntered();
    EXPECT_EQ(page.headerLabel()->titleLabel()->text(), QStringLiteral("%1 is uninitialised.").arg(editor.displayName()));
    // With the switch off the name and password are not needed, so the page is valid although
    // nothing was entered.
    EXPECT_TRUE(page.isValid());
    EXPECT_TRUE(page.usernameWidget()->isHidden());
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Finish));
    const QList<QByteArray> sent = framesOfKind(fake, NetMessage::AUTHENTICATION);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().mid(13, 60), QByteArray(60, '\0')) << "no user, no password";
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Cancel));
}

TEST_F(UserPagesSessionTest, AnOverlongUserNameKeepsTheSecurityPage)
{
    fake.setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    connectWith({});
    // Hides the fixture's window of the same name for this test. Through setParent below it owns
    // the page, which is why the page is created with new and not deleted here.
    QWidget window;
    auto* page = new SecurityInitialisationPage(nullptr, editor);
    page->setParent(&window);
    window.resize(600, 500);
    page->resize(600, 500);
    // An entry reports focus only in an active window, so the hasFocus check below depends on
    // this.
    ASSERT_TRUE(kit_test::showActive(&window));
    page->pageEntered();
    page->securitySwitch()->click();
    EXPECT_FALSE(page->usernameWidget()->isHidden());
    EXPECT_FALSE(page->isValid()) << "nothing entered yet";
    // Only the name is wrong: the password is long enough and confirmed, so the refusal and the
    // focus can only be due to these 29 characters.
    page->usernameWidget()->lineEdit()->setText(QString(29, QLatin1Char('a')));
    page->passwordWidget()->passwordEntry()->lineEdit()->setText(QStringLiteral("secret12"));
    page->passwordWidget()->confirmationEntry()->lineEdit()->setText(QStringLiteral("secret12"));
    // Counted just before Finish, so the comparison covers that step alone and not frames from
    // connecting.
    const qsizetype before = framesOfKind(fake, NetMessage::AUTHENTICATION).size();
    EXPECT_FALSE(page->pageLeft(HelperLeaveReason::Finish));
    EXPECT_TRUE(page->usernameWidget()->lineEdit()->hasFocus());
    EXPECT_EQ(framesOfKind(fake, NetMessage::AUTHENTICATION).size(), before) << "nothing sent";
    korvel::test::saveReviewPicture(&window, QStringLiteral("security_initialisation_page"));

    page->securitySwitch()->click();
    EXPECT_TRUE(page->usernameWidget()->isHidden());
    EXPECT_TRUE(page->usernameValidator()->username().isEmpty()) << "switching off forgets the entry";
    EXPECT_TRUE(page->isValid());
}

TEST_F(UserPagesSessionTest, AnInitialisedControllerKeepsTheSecurityPage)
{
    // The command would be accepted, so the refusal below does not come from the reply. Unlike in
    // the tests above, the controller never says that it is uninitialised.
    fake.setCommandResult(0);
    connectWith({});
    SecurityInitialisationPage page(nullptr, editor);
    page.pageEntered();
    EXPECT_FALSE(page.pageLeft(HelperLeaveReason::Finish));
}

TEST_F(UserPagesSessionTest, DeletingGuardsTheLastAdminAndTheOwnAccount)
{
    // The login needs an account with a password in the fake, while the rows of the list come from
    // the status given to connectWith.
    fake.addUser(QStringLiteral("cy"), QStringLiteral("secret1"), 4);
    connectWith({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 1}, {QStringLiteral("cy"), 7}});
    ASSERT_EQ(controller.login(fake.key(), QStringLiteral("cy"), QStringLiteral("secret1")), NodeController::LoginOk);
    UserDatabasePage& page = *showListPage();
    QItemSelectionModel* selection = page.listWidget()->view()->selectionModel();

    // The logged-in account while others exist.
    selection->select(page.model()->index(2), QItemSelectionModel::ClearAndSelect);
    // Queued first because deleteSelectedUser asks for confirmation; the click has to arrive while
    // that question is open. Row 2 is cy, and as ann is an admin too, only the rule about the
    // logged-in account can refuse this.
    answerNextDialog(QStringLiteral("Delete user"));
    page.deleteSelectedUser();
    ASSERT_NE(page.messageOverlay(), nullptr);
    EXPECT_EQ(page.messageOverlay()->header()->subtitleLabel()->text(),
              QStringLiteral("The logged-in account can only be deleted if it is the last remaining account."));

    // Cancel sends nothing.
    const qsizetype before = framesOfKind(fake, NetMessage::USER_ACCOUNT).size();
    selection->select(page.model()->index(0), QItemSelectionModel::ClearAndSelect);
    // Row 0, ann, is a deletion that would be allowed, so it is Cancel alone that keeps the frame
    // from being sent.
    answerNextDialog(QStringLiteral("Cancel"));
    page.deleteSelectedUser();
    EXPECT_EQ(framesOfKind(fake, NetMessage::USER_ACCOUNT).size(), before);

    // With two admins one may go.
    fake.setCommandResult(0);
    // The selection must have survived the cancelled attempt, as the next call deletes whatever is
    // selected.
    ASSERT_EQ(page.selectedNames(), QStringList{QStringLiteral("ann")});
    answerNextDialog(QStringLiteral("Delete user"));
    page.deleteSelectedUser();
    // Exactly one more frame than before: the cancelled attempt added none and the confirmed one
    // is sent once.
    EXPECT_EQ(framesOfKind(fake, NetMessage::USER_ACCOUNT).size(), before + 1);
}

TEST_F(UserPagesSessionTest, TheOnlyAdminGoesOnlyAsTheLastAccount)
{
    // Nobody logs in here, so the rule about the own account stays out of it. Only ann has the
    // Admin bit (7 contains 4, 1 does not), and bob would be left without an admin.
    connectWith({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 1}});
    UserDatabasePage& page = *showListPage();
    page.listWidget()->view()->selectionModel()->select(page.model()->index(0), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(page.selectedNames(), QStringList{QStringLiteral("ann")});
    answerNextDialog(QStringLiteral("Delete user"));
    page.deleteSelectedUser();
    ASSERT_NE(page.messageOverlay(), nullptr);
    EXPECT_EQ(page.messageOverlay()->header()->titleLabel()->text(), QStringLiteral("The user couldn't be deleted."));
    EXPECT_EQ(page.messageOverlay()->header()->subtitleLabel()->text(),
              QStringLiteral("The last admin account can only be deleted if it is the last remaining account."));
}

TEST_F(UserPagesSessionTest, AnEmptyPasswordKeepsTheOldOneAndARefusedGuestChangeKeepsThePage)
{
    fake.setCommandResult(0);
    connectWith({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 3}});
    EditUserPage page(nullptr, userEditor);
    userEditor.beginEditUser(QStringLiteral("bob"));
    page.pageEntered();
    page.statusBox()->click();
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Finish));
    QList<QByteArray> sent = framesOfKind(fake, NetMessage::USER_ACCOUNT);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(uint8_t(sent[0][13]), 2) << "neither a new name nor a password digest";
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::NoEdit);

    // A refused save keeps the page and its edit, for another try; Cancel ends the edit.
    userEditor.beginEditUser(QStringLiteral("bob"));
    page.pageEntered();
    // From here the fake refuses commands, so the same Finish that succeeded above now returns
    // false.
    fake.setCommandResult(9);
    EXPECT_FALSE(page.pageLeft(HelperLeaveReason::Finish));
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::ChangingUser);
    EXPECT_TRUE(page.pageLeft(HelperLeaveReason::Cancel));
    EXPECT_EQ(userEditor.mode(), NodeUserEditor::NoEdit) << "no refused edit is left waiting";
    fake.setCommandResult(0);
    // The saves above are already in the fake's record, so the count starts afresh before the
    // attempt that must send nothing.
    const qsizetype sentSoFar = framesOfKind(fake, NetMessage::USER_ACCOUNT).size();

    // A new user without a password stays.
    ASSERT_EQ(userEditor.beginAddUser(), NodeUserEditor::Started);
    page.pageEntered();
    page.usernameWidget()->lineEdit()->setText(QStringLiteral("cy"));
    EXPECT_FALSE(page.pageLeft(HelperLeaveReason::Finish));
    EXPECT_EQ(framesOfKind(fake, NetMessage::USER_ACCOUNT).size(), sentSoFar);
    // Ends the add that the refused Finish left open, before the guest edit begins on the same
    // editor.
    page.pageLeft(HelperLeaveReason::Cancel);

    EditGuestUserPage guest(nullptr, userEditor);
    userEditor.beginEditGuest();
    guest.pageEntered();
    // connectWith set the guest rights to 1, so checking Control makes 3 and there is a real
    // change to send.
    guest.controlBox()->click();
    fake.setCommandResult(9);
    EXPECT_FALSE(guest.pageLeft(HelperLeaveReason::Finish)) << "refused: the page stays";
    fake.setCommandResult(0);
    // The page is not entered again and no box is clicked in between, so the changed rights must
    // have outlived the refusal.
    EXPECT_TRUE(guest.pageLeft(HelperLeaveReason::Finish)) << "a second Commit sends the change again";
}

TEST_F(UserPagesTableTest, ReviewPicturesOfTheUserPages)
{
    // Guest rights are given along with the users because the guest card is hidden while there are
    // none.
    setUsers({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 3}, {QStringLiteral("guard"), 1}}, 3);
    UserDatabasePage list(nullptr, editor, userEditor);
    list.resize(480, 420);
    list.show();
    korvel::test::saveReviewPicture(&list, QStringLiteral("user_database_page_with_guest"));
    EditUserPage user(nullptr, userEditor);
    ASSERT_EQ(userEditor.beginAddUser(), NodeUserEditor::Started);
    user.pageEntered();
    user.resize(480, 520);
    user.show();
    korvel::test::saveReviewPicture(&user, QStringLiteral("edit_user_page"));
    // The guest edit takes over the editor that the user page reads from, so this comes only after
    // the picture of that page has been saved.
    EditGuestUserPage guest(nullptr, userEditor);
    userEditor.beginEditGuest();
    guest.pageEntered();
    guest.resize(480, 300);
    guest.show();
    korvel::test::saveReviewPicture(&guest, QStringLiteral("edit_guest_user_page"));
    // The list page was open all along; beginning an add and a guest edit without saving must
    // leave its three rows as they were.
    EXPECT_EQ(list.model()->rowCount(), 3);
}

} // namespace controller_user_pages_test
