#pragma once

#include <memory>

#include <QLineEdit>
#include <QWidget>

#include "korvel_widgets/widgets/proxy_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/password_edit_validator.h"

class QAction;
class QLabel;

// One password entry: a line edit that hides what is typed, with a trailing button that
// shows it until the entry loses the focus. Return and Enter are reported and kept from
// the line edit.
class PasswordWidget : public TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PasswordWidget(QWidget* parent = nullptr);
    ~PasswordWidget() override;

    QLineEdit* lineEdit() const { return widget(); }
    QAction* showPasswordAction() const { return m_showAction; }
    void retranslateUi() override;

signals:
    void returnPressed();
    void editingFinished();
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onShowToggled(bool shown);
    void updateAction();

    QAction* m_showAction;
};

// A new password and its confirmation, with the requirement and the two error texts the
// validator decides on.
class PasswordEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget* parent = nullptr);
    ~PasswordEditWidget() override;

    // Empties both entries without telling the validator.
    void clear();
    // Puts the focus where the user has something to put right.
    void focusEntry();
    void retranslateUi() override;

    PasswordWidget* passwordEntry() const { return m_password; }
    PasswordWidget* confirmationEntry() const { return m_confirmation; }
    QLabel* requirementLabel() const { return m_requirementLabel; }
    QLabel* requirementErrorLabel() const { return m_requirementError; }
    QLabel* matchErrorLabel() const { return m_matchError; }

private:
    void onFlagsChanged(PasswordEditValidator::Flags flags);

    std::shared_ptr<PasswordEditValidator> m_validator;
    PasswordWidget* m_password;
    PasswordWidget* m_confirmation;
    QLabel* m_passwordPrompt;
    QLabel* m_confirmationPrompt;
    QLabel* m_requirementLabel;
    QLabel* m_requirementError;
    QLabel* m_matchError;
};

// A user name for a controller with the error text its validator decides on.
class UsernameEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget* parent = nullptr);
    ~UsernameEditWidget() override;

    // Shows the validator's entered name without telling the validator.
    void syncText();
    void focusEntry();
    void retranslateUi() override;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* errorLabel() const { return m_error; }

private:
    void onFlagsChanged(UsernameEditValidator::Flags flags);
    QString errorText(UsernameEditValidator::Flags flags) const;

    std::shared_ptr<UsernameEditValidator> m_validator;
    QLineEdit* m_lineEdit;
    QLabel* m_prompt;
    QLabel* m_error;
};

// A palette whose window text, in every colour group, is the style's Negative colour.
QPalette negativeTextPalette(const QPalette& base);
