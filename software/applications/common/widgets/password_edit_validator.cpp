#include "widgets/password_edit_validator.h"

#include <QCoreApplication>

bool isPasswordLongEnough(const QString& password)
{
    return password.size() >= 6;
}

QString passwordRequirementText()
{
    return QCoreApplication::translate("Pellix", "The password must be at least 6 characters long.");
}

bool PasswordEditValidator::DefaultDelegate::isValid(const QString& password) const
{
    return isPasswordLongEnough(password);
}

QString PasswordEditValidator::DefaultDelegate::requirementText() const
{
    return passwordRequirementText();
}

PasswordEditValidator::PasswordEditValidator(QObject* parent)
    : QObject(parent), m_delegate(std::make_shared<DefaultDelegate>())
{
}

PasswordEditValidator::~PasswordEditValidator() = default;

void PasswordEditValidator::setPassword(const QString& password)
{
    m_password = password;
    m_flags.setFlag(HasPassword, !password.isEmpty());
    if (m_flags.testFlag(Validated))
        updateFlags();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::setConfirmation(const QString& confirmation)
{
    m_confirmation = confirmation;
    if (m_flags.testFlag(Validated))
        updateFlags();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::validate()
{
    if (m_flags.testFlag(Validated))
        return;
    updateFlags();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::reset()
{
    m_flags = {};
    m_password.clear();
    m_confirmation.clear();
    emit flagsChanged(m_flags);
}

bool PasswordEditValidator::isAcceptable() const
{
    return m_flags.testFlag(Validated) && m_flags.testFlag(MeetsRequirements) && m_flags.testFlag(PasswordsMatch);
}

QString PasswordEditValidator::requirementText() const
{
    return m_delegate->requirementText();
}

void PasswordEditValidator::updateFlags()
{
    m_flags &= ~Flags(Validated | MeetsRequirements | PasswordsMatch);
    m_flags.setFlag(MeetsRequirements, m_delegate->isValid(m_password));
    m_flags.setFlag(PasswordsMatch, m_confirmation == m_password);
    m_flags |= Validated;
}

int checkUsername(const QString& name)
{
    if (name.toUtf8().size() >= 29)
        return 1;
    if (name.isEmpty())
        return 2;
    return 0;
}

UsernameEditValidator::UsernameEditValidator(UserLookup lookup) : m_lookup(std::move(lookup)) {}

UsernameEditValidator::~UsernameEditValidator() = default;

void UsernameEditValidator::setUsername(const QString& name)
{
    m_flags = {};
    m_initialName = name;
    m_username = name;
    m_flags.setFlag(HasUsername, !name.isEmpty());
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::setEnteredUsername(const QString& name)
{
    m_username = name;
    m_flags.setFlag(HasUsername, !name.isEmpty());
    if (m_flags.testFlag(Validated))
        updateFlags();
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::validate()
{
    if (m_flags.testFlag(Validated))
        return;
    updateFlags();
    emit flagsChanged(m_flags);
}

bool UsernameEditValidator::isAcceptable() const
{
    return m_flags.testFlag(Validated) && m_flags.testFlag(ValidLength) && m_flags.testFlag(NotInUse);
}

void UsernameEditValidator::updateFlags()
{
    m_flags &= ~Flags(Validated | ValidLength | NotInUse);
    m_flags.setFlag(ValidLength, checkUsername(m_username) == 0);
    m_flags.setFlag(NotInUse, m_username == m_initialName || !m_lookup || !m_lookup(m_username));
    m_flags |= Validated;
}
