#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

// Whether a password is long enough: at least 6 UTF-16 code units.
bool isPasswordLongEnough(const QString& password);
// "The password must be at least 6 characters long.", translated.
QString passwordRequirementText();

// Decides whether a password and its confirmation are acceptable. Quiet at first: only
// HasPassword follows the text until validate runs; from then on every change re-judges.
// Shared by the widget that shows it and the page that reads the accepted password. The
// texts are kept in memory only; nothing here logs or shows them.
class PasswordEditValidator : public QObject
{
    Q_OBJECT

public:
    enum Flag : uint32_t
    {
        HasPassword = 1,
        Validated = 2,
        MeetsRequirements = 4,
        PasswordsMatch = 8,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    // What a good password is.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual bool isValid(const QString& password) const = 0;
        virtual QString requirementText() const = 0;
    };
    class DefaultDelegate : public Delegate
    {
    public:
        bool isValid(const QString& password) const override;
        QString requirementText() const override;
    };

    explicit PasswordEditValidator(QObject* parent = nullptr);
    ~PasswordEditValidator() override;

    void setPassword(const QString& password);
    void setConfirmation(const QString& confirmation);
    // Judges the texts once; a second call before reset does nothing.
    void validate();
    // Back to quiet with empty texts.
    void reset();

    bool isAcceptable() const;
    QString requirementText() const;
    const QString& password() const { return m_password; }
    Flags flags() const { return m_flags; }

signals:
    void flagsChanged(PasswordEditValidator::Flags flags);

private:
    void updateFlags();

    std::shared_ptr<Delegate> m_delegate;
    QString m_password;
    QString m_confirmation;
    Flags m_flags;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(PasswordEditValidator::Flags)

// 1 when the name's UTF-8 form takes 29 bytes or more (too long for a controller), else
// 2 when it is empty, else 0.
int checkUsername(const QString& name);

// Decides whether a user name entered for a controller is acceptable: short enough,
// not empty, and not the name of another user of that controller. Quiet until validate,
// like the password validator.
class UsernameEditValidator : public QObject
{
    Q_OBJECT

public:
    enum Flag : uint32_t
    {
        HasUsername = 1,
        Validated = 2,
        ValidLength = 4,
        NotInUse = 8,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    // Whether the controller whose users are edited already has a user of exactly that
    // name (the controller's node watcher answers it).
    using UserLookup = std::function<bool(const QString& name)>;

    explicit UsernameEditValidator(UserLookup lookup);
    ~UsernameEditValidator() override;

    // Starts editing that name (the user's current one, empty for a new user): quiet again.
    void setUsername(const QString& name);
    void setEnteredUsername(const QString& name);
    void validate();

    bool isAcceptable() const;
    const QString& username() const { return m_username; }
    Flags flags() const { return m_flags; }

signals:
    void flagsChanged(UsernameEditValidator::Flags flags);

private:
    void updateFlags();

    UserLookup m_lookup;
    QString m_username;
    QString m_initialName;
    Flags m_flags;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(UsernameEditValidator::Flags)
