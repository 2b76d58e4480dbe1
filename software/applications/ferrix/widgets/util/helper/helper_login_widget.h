#pragma once

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class PasswordWidget;
class QLabel;
class QLineEdit;

// The user name and password block of the helpers' login pages.
class HelperLoginWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit HelperLoginWidget(QWidget* parent = nullptr);

    QString username() const;
    QString password() const;
    void setUsername(const QString& text);
    // Shown, and the error line visible, exactly while the text is not empty; the line is
    // in the style's Negative colour, as the helpers' other error lines are.
    void setErrorText(const QString& text);
    void clear();
    void focusUsername();
    void focusPassword();
    void retranslateUi() override;

    QLineEdit* usernameEdit() const { return m_usernameEdit; }
    PasswordWidget* passwordWidget() const { return m_passwordWidget; }
    QLabel* errorLabel() const { return m_errorLabel; }

signals:
    void usernameChanged();
    void passwordChanged();
    void activated();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateErrorColour();

    QLabel* m_usernameLabel;
    QLabel* m_passwordLabel;
    QLabel* m_errorLabel;
    QLineEdit* m_usernameEdit;
    PasswordWidget* m_passwordWidget;
};
