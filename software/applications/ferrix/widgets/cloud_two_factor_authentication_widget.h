#pragma once

#include "korvel_widgets/widgets/translatable_widget.h"

#include <QWidget>

class InformationPopupButton;
class QLabel;
class QLineEdit;

// The entry of the six-digit one-time code that the remote-site service asks for when the
// account uses two-factor authentication.
class CloudTwoFactorAuthenticationWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit CloudTwoFactorAuthenticationWidget(QWidget* parent = nullptr);
    ~CloudTwoFactorAuthenticationWidget() override;

    QString pin() const;
    // Exactly six digits entered.
    bool isComplete() const;
    void clear();
    // Shown beside the prompt while not empty.
    void setErrorText(const QString& text);
    void retranslateUi() override;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* errorLabel() const { return m_error; }
    InformationPopupButton* informationButton() const { return m_information; }

signals:
    void pinChanged();
    void activated();

private:
    void onTextChanged(const QString& text);

    QLabel* m_prompt;
    QLineEdit* m_lineEdit;
    QLabel* m_help;
    InformationPopupButton* m_information;
    QLabel* m_error;
};
