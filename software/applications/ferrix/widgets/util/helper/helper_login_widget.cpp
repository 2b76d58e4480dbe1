#include "widgets/util/helper/helper_login_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "widgets/card_styled_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/util/page_scrolling.h"

HelperLoginWidget::HelperLoginWidget(QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_usernameLabel(new QLabel(this))
    , m_passwordLabel(new QLabel(this))
    , m_errorLabel(new QLabel(this))
    , m_usernameEdit(new QLineEdit(this))
    , m_passwordWidget(new PasswordWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_usernameLabel);
    layout->addWidget(m_usernameEdit);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_passwordLabel);
    layout->addWidget(m_passwordWidget);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_errorLabel);
    layout->addStretch(1);
    m_errorLabel->setObjectName(QStringLiteral("loginErrorLabel"));
    m_errorLabel->setWordWrap(true);
    // The texts name a controller as the network reported it, never markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->hide();
    updateErrorColour();
    m_usernameLabel->setBuddy(m_usernameEdit);
    m_passwordLabel->setBuddy(m_passwordWidget->lineEdit());
    setTabOrder(m_usernameEdit, m_passwordWidget->lineEdit());
    setFocusProxy(m_usernameEdit);

    connect(m_usernameEdit, &QLineEdit::textChanged, this, [this] { emit usernameChanged(); });
    connect(m_passwordWidget, &PasswordWidget::textChanged, this, [this] { emit passwordChanged(); });
    connect(m_passwordWidget, &PasswordWidget::returnPressed, this, [this] { emit activated(); });
}

QString HelperLoginWidget::username() const
{
    return m_usernameEdit->text();
}

QString HelperLoginWidget::password() const
{
    return m_passwordWidget->lineEdit()->text();
}

void HelperLoginWidget::setUsername(const QString& text)
{
    m_usernameEdit->setText(text);
}

void HelperLoginWidget::setErrorText(const QString& text)
{
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
    // On a short page the line under the fields may lie below the view: it is what the
    // user must read now.
    if (!text.isEmpty())
        PageScrolling::bringIntoView(m_errorLabel);
}

void HelperLoginWidget::clear()
{
    m_usernameEdit->clear();
    m_passwordWidget->lineEdit()->clear();
}

void HelperLoginWidget::focusUsername()
{
    m_usernameEdit->selectAll();
    m_usernameEdit->setFocus(Qt::OtherFocusReason);
}

void HelperLoginWidget::focusPassword()
{
    m_passwordWidget->lineEdit()->selectAll();
    m_passwordWidget->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void HelperLoginWidget::updateErrorColour()
{
    m_errorLabel->setPalette(negativeTextPalette(m_errorLabel->palette()));
}

void HelperLoginWidget::changeEvent(QEvent* event)
{
    // A new theme brings a new style, and with it another Negative colour.
    if (event->type() == QEvent::StyleChange)
        updateErrorColour();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}

void HelperLoginWidget::retranslateUi()
{
    m_usernameLabel->setText(tr("Username"));
    m_passwordLabel->setText(tr("Password"));
}
