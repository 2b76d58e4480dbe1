#include "comms/node_user_editor.h"

#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "widgets/password_edit_validator.h"

NodeUserEditor::NodeUserEditor(NodeWatcher* watcher, QObject* parent)
    : QObject(parent), m_watcher(watcher),
      m_usernameValidator(std::make_shared<UsernameEditValidator>(
          [watcher](const QString& name) { return watcher->hasUser(name); })),
      m_passwordValidator(std::make_shared<PasswordEditValidator>())
{
}

NodeUserEditor::~NodeUserEditor() = default;

void NodeUserEditor::normalise()
{
    if (m_permissions & Admin) {
        m_permissions |= Control;
        m_changeable &= ~uint32_t(Control);
    } else {
        m_changeable |= Control;
    }
    if (m_permissions & Control) {
        m_permissions |= Status;
        m_changeable &= ~uint32_t(Status);
    } else {
        m_changeable |= Status;
    }
}

int NodeUserEditor::beginAddUser()
{
    endEdit();
    if (m_watcher->userCount() >= MAX_USERS)
        return TooManyUsers;
    m_usernameValidator->setUsername(QString());
    m_passwordValidator->reset();
    m_permissions = Status | Control;
    m_changeable = Control | Admin;
    // The first account administers the controller.
    if (m_watcher->userCount() == 0) {
        m_permissions |= Admin;
        m_changeable &= ~uint32_t(Admin);
    }
    m_mode = AddingUser;
    emit editStarted();
    return Started;
}

void NodeUserEditor::beginEditUser(const QString& name)
{
    m_editedName = name;
    m_usernameValidator->setUsername(name);
    m_passwordValidator->reset();
    m_permissions = m_watcher->userPermissions(name);
    m_changeable = Status | Control | Admin;
    normalise();
    // Nobody takes their own administrator right away.
    if (m_watcher->isLoggedInAs(name))
        m_changeable &= ~uint32_t(Admin);
    m_mode = ChangingUser;
    emit editStarted();
}

void NodeUserEditor::beginEditGuest()
{
    m_editedName.clear();
    m_permissions = m_watcher->guestPermissions();
    // Guests never administer.
    m_changeable = Status | Control;
    normalise();
    m_mode = ChangingGuest;
    emit editStarted();
}

void NodeUserEditor::setPermission(uint32_t bits, bool on)
{
    if ((bits & m_changeable) == 0)
        return;
    m_permissions = on ? (m_permissions | bits) : (m_permissions & ~bits);
    normalise();
}

void NodeUserEditor::endEdit()
{
    m_editedName.clear();
    m_permissions = 0;
    m_changeable = 0;
    m_mode = NoEdit;
}

void NodeUserEditor::cancelEdit()
{
    endEdit();
}

bool NodeUserEditor::commitEdit()
{
    const QString name = m_usernameValidator->username();
    const QString password = m_passwordValidator->password();
    int result = NodeController::RequestFailed;
    switch (m_mode) {
    case ChangingUser: {
        const std::optional<QString> newName = name == m_editedName ? std::nullopt : std::optional<QString>(name);
        const std::optional<QByteArray> digest =
            password.isEmpty() ? std::nullopt : std::optional<QByteArray>(m_watcher->passwordDigest(password));
        result = m_watcher->modifyUser(m_editedName, newName, int32_t(m_permissions), digest);
        break;
    }
    case ChangingGuest:
        result = m_watcher->setGuestGroups(int32_t(m_permissions));
        break;
    case AddingUser:
        result = m_watcher->addUser(name, int32_t(m_permissions), password);
        break;
    case NoEdit:
        return false;
    }
    if (result != NodeController::RequestOk)
        return false;
    endEdit();
    return true;
}

int NodeUserEditor::deleteUser(const QString& name)
{
    const int users = m_watcher->userCount();
    if (m_watcher->isAdmin(name) && m_watcher->adminCount() == 1 && users > 1)
        return LastAdministrator;
    if (m_watcher->isLoggedInAs(name) && users > 1)
        return OwnAccount;
    return m_watcher->removeUser(name) == NodeController::RequestOk ? Started : RemovalFailed;
}
