#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

class NodeWatcher;
class PasswordEditValidator;
class UsernameEditValidator;

// The editing state behind the pages that add, change and delete the user accounts of a
// controller and edit its guest permissions. The texts are held by the two validators,
// which the pages' entry widgets share; the requests go through the node watcher.
class NodeUserEditor : public QObject
{
    Q_OBJECT

public:
    // The permission bits of an account, each implying those below it.
    enum Permission : uint32_t {
        Status = 1,
        Control = 2,
        Admin = 4,
    };
    enum Mode : int {
        NoEdit = 0,
        AddingUser = 1,
        ChangingUser = 2,
        ChangingGuest = 3,
    };
    // Results of beginAddUser and deleteUser.
    static constexpr int Started = 0;
    static constexpr int TooManyUsers = 1;
    static constexpr int RemovalFailed = 1;
    static constexpr int LastAdministrator = 2;
    static constexpr int OwnAccount = 3;
    // The accounts a controller keeps at most.
    static constexpr int MAX_USERS = 16;

    explicit NodeUserEditor(NodeWatcher* watcher, QObject* parent = nullptr);
    ~NodeUserEditor() override;

    int beginAddUser();
    void beginEditUser(const QString& name);
    void beginEditGuest();
    // Ignored unless one of the bits may be changed.
    void setPermission(uint32_t bits, bool on);
    void cancelEdit();
    // Sends the edit. True when the controller took it; a refused edit stays as it was,
    // with the user's input, for another try or a cancel.
    bool commitEdit();
    // Started when the controller removed the account; RemovalFailed when the request
    // failed (no session, no answer, or refused by the controller); LastAdministrator and
    // OwnAccount refuse without sending.
    int deleteUser(const QString& name);

    Mode mode() const { return m_mode; }
    uint32_t permissions() const { return m_permissions; }
    uint32_t changeablePermissions() const { return m_changeable; }
    const QString& editedName() const { return m_editedName; }
    const std::shared_ptr<UsernameEditValidator>& usernameValidator() const { return m_usernameValidator; }
    const std::shared_ptr<PasswordEditValidator>& passwordValidator() const { return m_passwordValidator; }

signals:
    void editStarted();

private:
    void normalise();
    void endEdit();

    NodeWatcher* m_watcher;
    Mode m_mode = NoEdit;
    std::shared_ptr<UsernameEditValidator> m_usernameValidator;
    std::shared_ptr<PasswordEditValidator> m_passwordValidator;
    QString m_editedName;
    uint32_t m_permissions = 0;
    uint32_t m_changeable = 0;
};
