/*
 * Takes a short numeric code in one line edit, with an error label beside the prompt and a help
 * button underneath. Each edit goes through onTextChanged, which may clear the error and then
 * emits pinChanged, after which a listener can read isComplete and pin. The labels have no text
 * until retranslateUi runs.
 */
#include "widgets/cloud_two_factor_authentication_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "appengine/style/zelvo_style.h"
#include "widgets/card_styled_widget.h"
#include "widgets/information_popup_button.h"
#include "widgets/password_edit_widget.h"

namespace {

constexpr int CODE_LENGTH = 6;

} // namespace

CloudTwoFactorAuthenticationWidget::CloudTwoFactorAuthenticationWidget(QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_prompt(new QLabel(this))
    , m_lineEdit(new QLineEdit(this))
    , m_help(new QLabel(this))
    , m_information(new InformationPopupButton(this))
    , m_error(new QLabel(this))
{
    // Digits only: a whole-number validator would also let signs through, which no code has.
    m_lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,%1}").arg(CODE_LENGTH)), m_lineEdit));
    m_lineEdit->setMaxLength(CODE_LENGTH);
    m_lineEdit->setAlignment(Qt::AlignCenter);
    m_lineEdit->setFont(ZelvoStyle::titleFont());
    m_lineEdit->setInputMethodHints(Qt::ImhDigitsOnly);

    // Hidden until setErrorText gets a text that is not empty.
    m_error->hide();
    m_error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_error->setPalette(negativeTextPalette(m_error->palette()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* promptRow = new QHBoxLayout;
    promptRow->setContentsMargins(0, 0, 0, 0);
    promptRow->addWidget(m_prompt);
    promptRow->addWidget(m_error);
    layout->addLayout(promptRow);
    layout->addWidget(m_lineEdit);
    layout->addItem(createVerticalSpacer());
    auto* helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->addWidget(m_help);
    helpRow->addWidget(m_information);
    helpRow->addStretch();
    layout->addLayout(helpRow);
    layout->addStretch();
    setTabOrder(m_lineEdit, m_information);

    connect(m_lineEdit, &QLineEdit::textChanged, this, &CloudTwoFactorAuthenticationWidget::onTextChanged);
    // With a validator set, QLineEdit signals Return only for acceptable input, here one to six
    // digits. Three digits therefore still emit activated, and a listener needs isComplete to tell
    // a whole code.
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &CloudTwoFactorAuthenticationWidget::activated);
}

CloudTwoFactorAuthenticationWidget::~CloudTwoFactorAuthenticationWidget() = default;

QString CloudTwoFactorAuthenticationWidget::pin() const
{
    return m_lineEdit->text();
}

bool CloudTwoFactorAuthenticationWidget::isComplete() const
{
    // Counting is enough: the validator lets nothing but digits be typed.
    return m_lineEdit->text().size() == CODE_LENGTH;
}

void CloudTwoFactorAuthenticationWidget::clear()
{
    m_lineEdit->clear();
}

void CloudTwoFactorAuthenticationWidget::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void CloudTwoFactorAuthenticationWidget::retranslateUi()
{
    m_prompt->setText(tr("Enter a 6-digit code"));
    m_help->setText(tr("I can't enter a code"));
    m_information->setText(tr("If you have lost access to the device you use to generate one-time passwords, you "
                              "should contact the Portal administrator to recover your account."));
}

void CloudTwoFactorAuthenticationWidget::onTextChanged(const QString& text)
{
    // Emptying the field keeps the error, so a caller can set a message and then call clear()
    // without losing it. The first digit typed afterwards removes it.
    if (!text.isEmpty())
        setErrorText(QString());
    // Comes after the error is cleared, so an error that a listener sets in response stays
    // visible.
    emit pinChanged();
}
