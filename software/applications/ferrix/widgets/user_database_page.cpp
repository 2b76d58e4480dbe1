/*
 * Provides the helper pages for a controller's accounts: initialising its security, listing its
 * users, and editing one user or the guest. The rights being edited live in NodeUserEditor, and
 * typed names and passwords in validators shared with the entry widgets, so pages redraw from
 * those and react to their signals. The list page begins an edit or requests a deletion; the two
 * edit pages commit or cancel that edit in pageLeft, where false keeps the page open. A refused
 * request is explained in an overlay, which is closed when its page is hidden or destroyed.
 */
#include "widgets/user_database_page.h"

#include <QtGui/QAction>
#include <QtGui/QHideEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "comms/node_user_editor.h"
#include "comms/node_watcher.h"
#include "comms/security_groups.h"
#include "models/node_user_database_model.h"
#include "widgets/helper_page_message.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_validator.h"
#include "widgets/password_edit_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace {

// The order is shared with the check boxes: index 0 is Status, 1 is Control and 2 is Admin, as
// each retranslateUi labels them. The guest page has two boxes and uses the first two bits;
// reordering this table alone would make a box set another right than its label says.
constexpr uint32_t PERMISSION_BITS[] = {NodeUserEditor::Status, NodeUserEditor::Control, NodeUserEditor::Admin};

// A rule entered and, once checked, met: what every entry of these pages must be.
template <class Validator>
bool enteredAndFine(const Validator& validator, uint32_t enteredBit)
{
    const uint32_t flags = uint32_t(validator.flags());
    if (!(flags & enteredBit))
        return false;
    // A value that is entered but not yet checked passes, so the page can be finished and the
    // check is left to commit(). Once Validated is set, only an acceptable value passes.
    return !(flags & Validator::Validated) || validator.isAcceptable();
}

// Why a checked password is refused, in the words of its entry's error; empty while it is
// unchecked or acceptable. The entry's labels follow the validator before a page hears of
// a change: each entry is made, and connected, before the page that holds it connects.
QString passwordRefusal(const PasswordEditValidator& validator, const PasswordEditWidget& entry)
{
    const PasswordEditValidator::Flags flags = validator.flags();
    if (!flags.testFlag(PasswordEditValidator::Validated) || validator.isAcceptable())
        return QString();
    // The entry writes its error texts when it is polished.
    entry.ensurePolished();
    // When the requirements are met, the refusal is put down to the two entries not matching.
    // Otherwise the requirement error is given, even if the match fails as well.
    return flags.testFlag(PasswordEditValidator::MeetsRequirements) ? entry.matchErrorLabel()->text()
                                                                    : entry.requirementErrorLabel()->text();
}

// Shows the editor's rights on the boxes: each checked when set, enabled when the editor
// lets it change, so an implied right shows checked and locked.
void showOnBoxes(const NodeUserEditor& editor, QCheckBox* const* boxes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Without blocking, setChecked would emit toggled, whose handlers write the right back to
        // the editor and call this function again. The earlier blocking state is restored rather
        // than cleared, so a caller that had blocked the box keeps it blocked.
        const bool wasBlocked = boxes[i]->blockSignals(true);
        boxes[i]->setChecked(editor.permissions() & PERMISSION_BITS[i]);
        boxes[i]->setEnabled(editor.changeablePermissions() & PERMISSION_BITS[i]);
        boxes[i]->blockSignals(wasBlocked);
    }
}

} // namespace

// Lists the rights in the fixed order Admin, Status, Control, so a mask of Control and Admin reads
// "Admin, Control". Other bits are ignored, and a mask holding none of the three reads as no
// permissions. The translation context is spelled out because a free function has no tr() of its
// own.
QString permissionsText(uint32_t permissions)
{
    QStringList names;
    if (permissions & NodeUserEditor::Admin)
        names << QCoreApplication::translate("UserDatabasePage", "Admin");
    if (permissions & NodeUserEditor::Status)
        names << QCoreApplication::translate("UserDatabasePage", "Status");
    if (permissions & NodeUserEditor::Control)
        names << QCoreApplication::translate("UserDatabasePage", "Control");
    if (names.isEmpty())
        return QCoreApplication::translate("UserDatabasePage", "No permissions");
    return names.join(QStringLiteral(", "));
}

// --- NodeUserItemDelegate ------------------------------------------------------------------

void NodeUserItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    const auto groups = index.data(NodeUserDatabaseModel::SecurityGroupsRole).value<SecurityGroups>();
    // The user's rights are worded by the same function as those on the guest card, so both read
    // alike.
    card.subtitle = permissionsText(uint32_t(groups.toInt()));
    card.flags |= CardStyle::DetailedText;
}

// --- SecurityInitialisationPage ------------------------------------------------------------

SecurityInitialisationPage::SecurityInitialisationPage(HelperWidget* helper, NodeEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_usernameValidator(std::make_shared<UsernameEditValidator>(
          [&editor](const QString& name) { return editor.hasUser(name); }))
    , m_passwordValidator(std::make_shared<PasswordEditValidator>())
    , m_header(new ZelvoHeaderLabel(this))
    , m_question(new QLabel(this))
    , m_switch(new SwitchControl(this))
    , m_username(new UsernameEditWidget(m_usernameValidator, this))
    , m_password(new PasswordEditWidget(m_passwordValidator, this))
{
    setObjectName(QStringLiteral("SecurityInitialisationPage"));
    m_question->setWordWrap(true);
    m_switch->setCheckable(true);
    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(m_question, 1);
    questionRow->addWidget(m_switch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addLayout(questionRow);
    layout->addWidget(m_username);
    layout->addWidget(m_password);
    layout->addStretch(1);
    // Both entries start hidden to match the switch, which is off until the user asks for
    // security.
    m_username->hide();
    m_password->hide();

    connect(m_switch, &QAbstractButton::toggled, this, &SecurityInitialisationPage::onSwitchToggled);
    connect(m_usernameValidator.get(), &UsernameEditValidator::flagsChanged, this,
            &SecurityInitialisationPage::validityChanged);
    connect(m_passwordValidator.get(), &PasswordEditValidator::flagsChanged, this,
            &SecurityInitialisationPage::validityChanged);
    // The title and the question contain the controller's display name, so they are written again
    // when its key changes.
    connect(&m_editor, &NodeWatcher::nodeKeyChanged, this, [this] { retranslateUi(); });
    retranslateUi();
}

SecurityInitialisationPage::~SecurityInitialisationPage()
{
    helper_page_message::close(m_overlay);
}

void SecurityInitialisationPage::hideEvent(QHideEvent* event)
{
    // The message concerns the last attempt on this page, so it must not stay up once another page
    // is shown.
    helper_page_message::close(m_overlay);
    HelperPage::hideEvent(event);
}

void SecurityInitialisationPage::retranslateUi()
{
    const QString name = m_editor.displayName();
    m_header->setTitle(tr("%1 is uninitialised.").arg(name));
    m_header->setSubtitle(tr("The security settings need to be initialised before it can be used."));
    m_question->setText(tr("Do you want to enable security on %1?").arg(name));
    setFinishButtonText(tr("Commit"));
}

// Typed values are held by the validators as well as shown in the entries, so both sides are
// emptied. This runs on entering the page and on switching security off, so an abandoned name or
// password is not carried into a later attempt.
void SecurityInitialisationPage::resetEntries()
{
    m_usernameValidator->setUsername(QString());
    m_passwordValidator->reset();
    m_username->syncText();
    m_password->clear();
}

void SecurityInitialisationPage::pageEntered()
{
    // With signals blocked, setChecked does not run onSwitchToggled. The entries are therefore
    // reset and hidden explicitly below, which also covers a switch that was off already and would
    // have emitted nothing.
    const bool wasBlocked = m_switch->blockSignals(true);
    m_switch->setChecked(false);
    m_switch->blockSignals(wasBlocked);
    resetEntries();
    m_username->hide();
    m_password->hide();
    m_switch->setFocus();
}

// Shows the entries only while security is wanted. Switching off discards what was typed, so
// switching on again starts from empty entries.
void SecurityInitialisationPage::onSwitchToggled(bool on)
{
    m_username->setVisible(on);
    m_password->setVisible(on);
    if (on) {
        m_username->focusEntry();
    } else {
        resetEntries();
    }
    // isValid() depends on the switch itself and not just on the validators, so their flagsChanged
    // signals would not be enough to report this change.
    emit validityChanged();
}

bool SecurityInitialisationPage::isValid() const
{
    // With security off there is no account to enter, so the page can be finished at once,
    // whatever the validators hold.
    if (!m_switch->isChecked())
        return true;
    return enteredAndFine(*m_usernameValidator, UsernameEditValidator::HasUsername)
        && enteredAndFine(*m_passwordValidator, PasswordEditValidator::HasPassword);
}

// Repeats the checks of isValid() in the same order, so the reason given belongs to the first
// entry that fails, the username before the password. A missing password needs its own text,
// because passwordRefusal() returns nothing for a password that has not been checked.
QString SecurityInitialisationPage::invalidReason() const
{
    if (isValid())
        return QString();
    if (!enteredAndFine(*m_usernameValidator, UsernameEditValidator::HasUsername))
        return m_username->errorLabel()->text();
    if (!(m_passwordValidator->flags() & PasswordEditValidator::HasPassword))
        return tr("Enter a password first.");
    return passwordRefusal(*m_passwordValidator, *m_password);
}

// Back and Cancel leave without asking anything of the controller. Forward and Finish both go
// through commit(), and the page is left only if that succeeds.
bool SecurityInitialisationPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        return true;
    case HelperLeaveReason::Forward:
    case HelperLeaveReason::Finish:
        return commit();
    default:
        return false;
    }
}

bool SecurityInitialisationPage::commit()
{
    const bool secured = m_switch->isChecked();
    if (secured) {
        // Both entries are validated before either result is read, so that one attempt checks the
        // password too when the username already fails.
        m_usernameValidator->validate();
        m_passwordValidator->validate();
    }
    if (!secured || (m_usernameValidator->isAcceptable() && m_passwordValidator->isAcceptable())) {
        // Off: the controller is initialised without accounts, so security stays disabled.
        if (m_editor.initialiseSecurity(secured ? m_usernameValidator->username() : QString(),
                                        secured ? m_passwordValidator->password() : QString()))
            return true;
        // The page stays with what was typed, and says why nothing happened.
        helper_page_message::show(this, m_overlay, tr("The security settings couldn't be initialised."),
                        m_editor.isInitialised()
                            ? tr("%1 is initialised already, so nothing was changed.").arg(m_editor.displayName())
                            : helper_page_message::requestRefusedText(m_editor.displayName()));
        return false;
    }
    // Reached only with security on and at least one entry refused. The focus goes to the first of
    // them, so with both refused the user is taken to the username.
    if (!m_usernameValidator->isAcceptable())
        m_username->focusEntry();
    else
        m_password->focusEntry();
    return false;
}

// --- UserDatabasePage ----------------------------------------------------------------------

UserDatabasePage::UserDatabasePage(HelperWidget* helper, NodeEditor& editor, NodeUserEditor& userEditor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_userEditor(userEditor)
    , m_model(new NodeUserDatabaseModel(&editor, this))
    , m_title(new ZelvoTitleLabel(this))
    , m_list(ObjectViewWidget::createListView(this, this))
    , m_delegate(new NodeUserItemDelegate(this))
    , m_guestCard(new CardButton(this))
{
    setObjectName(QStringLiteral("UserDatabasePage"));
    m_guestCard->cardStyle().flags |= CardStyle::DetailedText;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_guestCard);
    // The model is set before the selection model is connected further down, because a Qt item
    // view gets a new selection model along with its model. A connection made earlier would watch
    // the old one, and refresh() would miss later selections.
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(m_list, &ObjectViewWidget::addNewItem, this, &UserDatabasePage::createUser);
    connect(m_list, &ObjectViewWidget::editItems, this, &UserDatabasePage::editSelectedUser);
    connect(m_list, &ObjectViewWidget::deleteItems, this, &UserDatabasePage::deleteSelectedUser);
    connect(m_list->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // The row is made the only selection first, so that m_selectedNames and the actions agree
        // with the account about to be edited, even if several rows were selected before.
        m_list->view()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_userEditor.beginEditUser(index.data().toString());
    });
    connect(m_guestCard, &CardButton::clicked, this, &UserDatabasePage::editGuest);
    connect(m_list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UserDatabasePage::refresh);
    // Whether the buttons and the guest card are shown depends on there being any users at all, so
    // refresh() follows the rows as well as the selection.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &UserDatabasePage::refresh);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &UserDatabasePage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &UserDatabasePage::refresh);
    retranslateUi();
    refresh();
}

UserDatabasePage::~UserDatabasePage()
{
    closeOverlay();
}

void UserDatabasePage::setAddActionText(QAction* action)
{
    action->setText(tr("Add"));
    action->setToolTip(tr("Create a new user"));
}

// Besides naming the action, this puts its plain tip back: refresh() relies on it after having
// replaced the tip with a hint.
void UserDatabasePage::setEditActionText(QAction* action)
{
    action->setText(tr("Edit"));
    action->setToolTip(tr("Edit the selected user"));
}

void UserDatabasePage::setDeleteActionText(QAction* action)
{
    action->setText(tr("Delete"));
    action->setToolTip(tr("Remove the selected user"));
}

void UserDatabasePage::retranslateUi()
{
    m_title->setText(tr("User database"));
    m_list->emptyStateHeader()->setTitle(tr("Security is disabled. Add a user to enable security."));
    m_guestCard->setText(tr("Edit guest user permissions"));
    m_list->retranslateUi();
    refresh();
}

// Brings the stored names, the actions and the guest card in line with the selection and the user
// table. The edit and delete handlers read m_selectedNames instead of the live selection, so a new
// way of changing the selection or the rows must end up here too.
void UserDatabasePage::refresh()
{
    m_selectedNames.clear();
    const QModelIndexList rows = m_list->view()->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows)
        m_selectedNames << row.data().toString();
    // Without any account there is nothing to edit or delete, and guest rights have no use while
    // security is disabled, so those controls are hidden instead of greyed out.
    const bool hasUsers = m_editor.userCount() != 0;
    const bool oneSelected = m_selectedNames.size() == 1;
    // Edit and Delete work on one account: while they are off, their tips say what to select.
    const QString why = m_selectedNames.isEmpty() ? tr("Select a user in the list first.")
                                                  : tr("Select only one user: this works on one at a time.");
    QAction* edit = m_list->action(ObjectViewWidget::EditAction);
    QAction* remove = m_list->action(ObjectViewWidget::DeleteAction);
    // The plain texts are set first on every run. Otherwise the hint of an earlier run would
    // remain as the tip once exactly one user is selected.
    setEditActionText(edit);
    setDeleteActionText(remove);
    for (QAction* action : {edit, remove}) {
        action->setVisible(hasUsers);
        action->setEnabled(oneSelected);
        if (!oneSelected)
            action->setToolTip(why);
    }
    m_guestCard->setVisible(hasUsers);
    m_guestCard->cardStyle().subtitle = permissionsText(m_editor.guestPermissions());
    // The subtitle is written straight into the card's style, so the card has to be told to
    // measure and paint itself again.
    m_guestCard->updateGeometry();
    m_guestCard->update();
}

void UserDatabasePage::createUser()
{
    // Only reaching the account limit is reported here; any other result of beginAddUser() passes
    // without a message.
    if (m_userEditor.beginAddUser() == NodeUserEditor::TooManyUsers) {
        showOverlay(tr("The user couldn't be created."),
                    tr("%1 already has the maximum number of %n user account(s).", "", NodeUserEditor::MAX_USERS)
                        .arg(m_editor.nodeKey().identifier()));
    }
}

void UserDatabasePage::editSelectedUser()
{
    // The Edit action is enabled for exactly one name, so first() is the selected account. The
    // test matters all the same, since first() must not be called on an empty list.
    if (!m_selectedNames.isEmpty())
        m_userEditor.beginEditUser(m_selectedNames.first());
}

void UserDatabasePage::deleteSelectedUser()
{
    if (m_selectedNames.isEmpty())
        return;
    // The name is copied before the dialog opens. If the user table or the selection changes while
    // the question is waiting, refresh() rebuilds m_selectedNames, and the deletion must still
    // concern the account named in the question.
    const QString name = m_selectedNames.first();
    const QVariant answer = execDialog(tr("Delete user %1 from %2?").arg(name, m_editor.displayName()),
                                       tr("This action cannot be undone."),
                                       {HelperDialogButton{tr("Cancel"), 3, false},
                                        HelperDialogButton{tr("Delete user"), 4, true}});
    // An invalid answer and one that reads as false both leave the account alone; only a true
    // answer goes on to the request.
    if (!answer.isValid() || !answer.toBool())
        return;
    switch (m_userEditor.deleteUser(name)) {
    case NodeUserEditor::Started:
        // The list follows the controller's new user table.
        break;
    case NodeUserEditor::LastAdministrator:
        showOverlay(tr("The user couldn't be deleted."),
                    tr("The last admin account can only be deleted if it is the last remaining account."));
        break;
    case NodeUserEditor::OwnAccount:
        showOverlay(tr("The user couldn't be deleted."),
                    tr("The logged-in account can only be deleted if it is the last remaining account."));
        break;
    default:
        // The account is still there: the list shows it, and this says why.
        showOverlay(tr("The user couldn't be deleted."), helper_page_message::requestRefusedText(m_editor.displayName()));
        break;
    }
}

void UserDatabasePage::editGuest()
{
    m_userEditor.beginEditGuest();
}

void UserDatabasePage::showOverlay(const QString& title, const QString& text)
{
    helper_page_message::show(this, m_overlay, title, text);
}

void UserDatabasePage::closeOverlay()
{
    helper_page_message::close(m_overlay);
}

void UserDatabasePage::hideEvent(QHideEvent* event)
{
    closeOverlay();
    HelperPage::hideEvent(event);
}

// --- EditUserPage --------------------------------------------------------------------------

EditUserPage::EditUserPage(HelperWidget* helper, NodeUserEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_title(new ZelvoTitleLabel(this))
    , m_username(new UsernameEditWidget(editor.usernameValidator(), this))
    , m_password(new PasswordEditWidget(editor.passwordValidator(), this))
    , m_permissionsLabel(new QLabel(this))
    , m_boxes{new QCheckBox(this), new QCheckBox(this), new QCheckBox(this)}
{
    setObjectName(QStringLiteral("EditUserPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_username);
    layout->addWidget(m_password);
    layout->addWidget(m_permissionsLabel);
    for (size_t i = 0; i < std::size(m_boxes); ++i) {
        layout->addWidget(m_boxes[i]);
        const uint32_t bit = PERMISSION_BITS[i];
        // The bit is captured by value because the lambda outlives the loop. After the change all
        // boxes are redrawn from the editor, since one right can imply another and so check or
        // lock a box that was not clicked.
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, bit](bool on) {
            m_editor.setPermission(bit, on);
            showPermissions();
        });
    }
    layout->addStretch(1);
    // These validators belong to the editor, not to the page, and are the same objects the entries
    // were built with. That is why save() hands no name or password to commitEdit().
    connect(editor.usernameValidator().get(), &UsernameEditValidator::flagsChanged, this,
            &EditUserPage::validityChanged);
    connect(editor.passwordValidator().get(), &PasswordEditValidator::flagsChanged, this,
            &EditUserPage::validityChanged);
    retranslateUi();
}

EditUserPage::~EditUserPage()
{
    helper_page_message::close(m_overlay);
}

void EditUserPage::hideEvent(QHideEvent* event)
{
    helper_page_message::close(m_overlay);
    HelperPage::hideEvent(event);
}

// The mode is asked for each time instead of being stored, because the same page serves for
// creating a user and for changing one.
bool EditUserPage::editsExistingUser() const
{
    return m_editor.mode() == NodeUserEditor::ChangingUser;
}

void EditUserPage::retranslateUi()
{
    if (editsExistingUser()) {
        m_title->setText(tr("Edit %1").arg(m_editor.editedName()));
        setFinishButtonText(tr("Save changes"));
    } else {
        m_title->setText(tr("Create a new user"));
        setFinishButtonText(tr("Create user"));
    }
    m_permissionsLabel->setText(tr("Assign permissions"));
    m_boxes[0]->setText(tr("Status"));
    m_boxes[1]->setText(tr("Control"));
    m_boxes[2]->setText(tr("Admin"));
}

void EditUserPage::showPermissions()
{
    showOnBoxes(m_editor, m_boxes, std::size(m_boxes));
}

// Prepares the page for whichever edit the editor has just begun. The name entry is synchronised
// with its validator, while the password entry starts empty, which for an existing account means
// that the password stays as it is. The texts are set again because title and button depend on the
// mode.
void EditUserPage::pageEntered()
{
    m_username->syncText();
    m_password->clear();
    retranslateUi();
    showPermissions();
}

// The argument says how an entered but unchecked password is judged: false, as isValid() passes,
// lets it through, while true, as save() passes after validating, demands that it is acceptable.
// An existing account with nothing entered passes either way; a new one with nothing entered fails
// either way.
bool EditUserPage::passwordIsFine(bool validated) const
{
    const PasswordEditValidator& password = *m_editor.passwordValidator();
    // An existing account keeps its password when none is entered.
    if (editsExistingUser() && password.password().isEmpty())
        return true;
    if (!(password.flags() & PasswordEditValidator::HasPassword))
        return false;
    return (!validated && !(password.flags() & PasswordEditValidator::Validated)) || password.isAcceptable();
}

bool EditUserPage::nameIsFine() const
{
    const UsernameEditValidator& name = *m_editor.usernameValidator();
    // An unchecked name passes even when it is empty, whereas a missing password for a new user
    // blocks the page at once. save() therefore tests for the name itself after validating.
    return !(name.flags() & UsernameEditValidator::Validated)
        || ((name.flags() & UsernameEditValidator::HasUsername) && name.isAcceptable());
}

bool EditUserPage::isValid() const
{
    return nameIsFine() && passwordIsFine(false);
}

// Follows the order of isValid(), so a refused name is explained before the password. An existing
// account with no password entered counts as valid here and so never gets the request to enter
// one.
QString EditUserPage::invalidReason() const
{
    if (isValid())
        return QString();
    if (!nameIsFine())
        return m_username->errorLabel()->text();
    if (!(m_editor.passwordValidator()->flags() & PasswordEditValidator::HasPassword))
        return tr("Enter a password first.");
    return passwordRefusal(*m_editor.passwordValidator(), *m_password);
}

bool EditUserPage::pageLeft(HelperLeaveReason reason)
{
    // Back and Cancel must end the edit that the list page began, or the editor would keep it open
    // after the page is gone. Forward falls to the default and is refused, so Finish is the only
    // way to save.
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        m_editor.cancelEdit();
        return true;
    case HelperLeaveReason::Finish:
        return save();
    default:
        return false;
    }
}

bool EditUserPage::save()
{
    UsernameEditValidator& name = *m_editor.usernameValidator();
    PasswordEditValidator& password = *m_editor.passwordValidator();
    // Both are validated before anything is judged, because isValid() lets unchecked input
    // through, which is enough for finishing the page but not for sending the account.
    name.validate();
    password.validate();
    if (!(name.flags() & UsernameEditValidator::HasUsername) || !name.isAcceptable()) {
        m_username->focusEntry();
        return false;
    }
    // True asks for the strict judgement. The password of an existing account may still be empty
    // here, and the save then goes ahead without a new one.
    if (!passwordIsFine(true)) {
        m_password->focusEntry();
        return false;
    }
    // A refused or unanswered request changed nothing on the controller: the page stays with
    // what was typed, for another try or Cancel, and says so. Leaving it would read as saved,
    // and a password that was never set is not seen in the list.
    const bool adding = !editsExistingUser();
    // The name, like the kind of edit above, is read before commitEdit(), so the message does not
    // depend on the state in which a failed commit leaves the editor.
    const QString edited = m_editor.editedName();
    if (m_editor.commitEdit())
        return true;
    helper_page_message::show(this, m_overlay,
                    adding ? tr("The user couldn't be created.") : tr("The changes to %1 couldn't be saved.").arg(edited),
                    helper_page_message::requestRefusedText(tr("The controller")));
    return false;
}

// --- EditGuestUserPage ---------------------------------------------------------------------

EditGuestUserPage::EditGuestUserPage(HelperWidget* helper, NodeUserEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_header(new ZelvoHeaderLabel(this))
    , m_boxes{new QCheckBox(this), new QCheckBox(this)}
{
    setObjectName(QStringLiteral("EditGuestUserPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    // There are only two boxes, so guests can be given Status and Control here, while the Admin
    // bit in the table's third place is never offered.
    for (size_t i = 0; i < std::size(m_boxes); ++i) {
        layout->addWidget(m_boxes[i]);
        const uint32_t bit = PERMISSION_BITS[i];
        // As on the user page, the click goes to the editor first and the boxes are then redrawn
        // from it, so they show what the editor holds and not merely what was clicked.
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, bit](bool on) {
            m_editor.setPermission(bit, on);
            showPermissions();
        });
    }
    layout->addStretch(1);
    retranslateUi();
}

EditGuestUserPage::~EditGuestUserPage()
{
    helper_page_message::close(m_overlay);
}

void EditGuestUserPage::hideEvent(QHideEvent* event)
{
    helper_page_message::close(m_overlay);
    HelperPage::hideEvent(event);
}

void EditGuestUserPage::retranslateUi()
{
    m_header->setTitle(tr("Edit guest user permissions"));
    m_header->setSubtitle(tr("Guest permissions are granted to unauthenticated users of the web interface."));
    m_boxes[0]->setText(tr("Status"));
    m_boxes[1]->setText(tr("Control"));
    setFinishButtonText(tr("Commit"));
}

void EditGuestUserPage::showPermissions()
{
    showOnBoxes(m_editor, m_boxes, std::size(m_boxes));
}

void EditGuestUserPage::pageEntered()
{
    // Only the boxes need refreshing on entry: unlike the user page, no text here depends on which
    // account is being edited.
    showPermissions();
}

bool EditGuestUserPage::pageLeft(HelperLeaveReason reason)
{
    // The boxes write to the editor as soon as they are clicked, so leaving by Back or Cancel has
    // to call cancelEdit() to give those changes up.
    switch (reason) {
    case HelperLeaveReason::Back:
    case HelperLeaveReason::Cancel:
        m_editor.cancelEdit();
        return true;
    case HelperLeaveReason::Finish:
        // A refused change keeps the page, with the edit still open for another try, and
        // says that nothing was changed.
        if (m_editor.commitEdit())
            return true;
        helper_page_message::show(this, m_overlay, tr("The guest user permissions couldn't be changed."),
                        helper_page_message::requestRefusedText(tr("The controller")));
        return false;
    // Forward ends up here as well: the page is refused as a step on the way to another one and
    // saves nothing.
    default:
        return false;
    }
}
