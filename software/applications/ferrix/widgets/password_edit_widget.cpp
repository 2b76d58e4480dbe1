#include "widgets/password_edit_widget.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"

QPalette negativeTextPalette(const QPalette& base)
{
    QPalette palette = base;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ZelvoStyle::colour(group, ZelvoStyle::Negative));
    return palette;
}

// --- PasswordWidget ---------------------------------------------------------------------------

PasswordWidget::PasswordWidget(QWidget* parent)
    : TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>(parent), m_showAction(new QAction(this))
{
    QLineEdit* edit = widget();
    edit->setEchoMode(QLineEdit::Password);
    m_showAction->setCheckable(true);
    edit->addAction(m_showAction, QLineEdit::TrailingPosition);
    connect(m_showAction, &QAction::toggled, this, &PasswordWidget::onShowToggled);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &PasswordWidget::textChanged);
    connect(edit, &QLineEdit::editingFinished, this, &PasswordWidget::editingFinished);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(edit);
    setSizePolicy(edit->sizePolicy());
    updateAction();
}

PasswordWidget::~PasswordWidget() = default;

void PasswordWidget::retranslateUi()
{
    updateAction();
}

void PasswordWidget::onShowToggled(bool shown)
{
    widget()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    updateAction();
}

void PasswordWidget::updateAction()
{
    const bool shown = widget()->echoMode() == QLineEdit::Normal;
    m_showAction->setText(shown ? tr("Hide password") : tr("Show password"));
    m_showAction->setToolTip(m_showAction->text());
    m_showAction->setIcon(ZelvoAppTheme::icon(shown ? QStringLiteral("show_password_active")
                                                    : QStringLiteral("show_password")));
}

bool PasswordWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit returnPressed();
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A shown password is hidden again as soon as the user looks elsewhere.
            m_showAction->setChecked(false);
        }
    }
    return TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>::eventFilter(watched, event);
}

void PasswordWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        updateAction();
    TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>::changeEvent(event);
}

// --- PasswordEditWidget -----------------------------------------------------------------------

PasswordEditWidget::PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_validator(std::move(validator))
    , m_password(new PasswordWidget(this))
    , m_confirmation(new PasswordWidget(this))
    , m_passwordPrompt(new QLabel(this))
    , m_confirmationPrompt(new QLabel(this))
    , m_requirementLabel(new QLabel(this))
    , m_requirementError(new QLabel(this))
    , m_matchError(new QLabel(this))
{
    m_password->setObjectName(QStringLiteral("passwordEntry"));
    m_confirmation->setObjectName(QStringLiteral("confirmationEntry"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_passwordPrompt, 0, 0, 1, 2);
    layout->addWidget(m_requirementLabel, 1, 0);
    layout->addWidget(m_requirementError, 1, 1, Qt::AlignRight);
    layout->addWidget(m_password, 2, 0, 1, 2);
    layout->addWidget(m_confirmationPrompt, 3, 0);
    layout->addWidget(m_matchError, 3, 1, Qt::AlignRight);
    layout->addWidget(m_confirmation, 4, 0, 1, 2);
    for (QLabel* label : {m_requirementError, m_matchError})
        label->setPalette(negativeTextPalette(label->palette()));
    setTabOrder(m_password, m_confirmation);
    setFocusProxy(m_password);

    connect(m_password, &PasswordWidget::textChanged, m_validator.get(), &PasswordEditValidator::setPassword);
    connect(m_confirmation, &PasswordWidget::textChanged, m_validator.get(), &PasswordEditValidator::setConfirmation);
    connect(m_validator.get(), &PasswordEditValidator::flagsChanged, this, &PasswordEditWidget::onFlagsChanged);
    onFlagsChanged(m_validator->flags());
}

PasswordEditWidget::~PasswordEditWidget() = default;

void PasswordEditWidget::clear()
{
    const QSignalBlocker passwordBlocker(m_password);
    const QSignalBlocker confirmationBlocker(m_confirmation);
    m_password->lineEdit()->clear();
    m_confirmation->lineEdit()->clear();
}

void PasswordEditWidget::focusEntry()
{
    const auto flags = m_validator->flags();
    const bool meets = flags.testFlag(PasswordEditValidator::MeetsRequirements);
    if (meets && flags.testFlag(PasswordEditValidator::PasswordsMatch))
        return;
    PasswordWidget* entry = meets ? m_confirmation : m_password;
    entry->lineEdit()->selectAll();
    entry->setFocus(Qt::OtherFocusReason);
}

void PasswordEditWidget::retranslateUi()
{
    m_passwordPrompt->setText(tr("Enter a new password"));
    m_confirmationPrompt->setText(tr("Confirm the new password"));
    m_requirementLabel->setText(m_validator->requirementText());
    m_requirementError->setText(tr("The password doesn't meet the minimum requirements."));
    m_matchError->setText(tr("The passwords do not match."));
}

void PasswordEditWidget::onFlagsChanged(PasswordEditValidator::Flags flags)
{
    const bool validated = flags.testFlag(PasswordEditValidator::Validated);
    m_requirementError->setVisible(validated && !flags.testFlag(PasswordEditValidator::MeetsRequirements));
    m_matchError->setVisible(validated && !flags.testFlag(PasswordEditValidator::PasswordsMatch));
    m_requirementLabel->setText(m_validator->requirementText());
}

// --- UsernameEditWidget -----------------------------------------------------------------------

UsernameEditWidget::UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
    , m_validator(std::move(validator))
    , m_lineEdit(new QLineEdit(this))
    , m_prompt(new QLabel(this))
    , m_error(new QLabel(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_prompt, 0, 0);
    layout->addWidget(m_error, 0, 1, Qt::AlignRight);
    layout->addWidget(m_lineEdit, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    m_error->setPalette(negativeTextPalette(m_error->palette()));
    setFocusProxy(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, m_validator.get(), &UsernameEditValidator::setEnteredUsername);
    connect(m_validator.get(), &UsernameEditValidator::flagsChanged, this, &UsernameEditWidget::onFlagsChanged);
    onFlagsChanged(m_validator->flags());
}

UsernameEditWidget::~UsernameEditWidget() = default;

void UsernameEditWidget::syncText()
{
    const QSignalBlocker blocker(m_lineEdit);
    m_lineEdit->setText(m_validator->username());
}

void UsernameEditWidget::focusEntry()
{
    using V = UsernameEditValidator;
    const auto flags = m_validator->flags();
    if (flags.testFlag(V::HasUsername) && flags.testFlag(V::Validated) && flags.testFlag(V::ValidLength)
        && flags.testFlag(V::NotInUse))
        return;
    m_lineEdit->selectAll();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void UsernameEditWidget::retranslateUi()
{
    m_prompt->setText(tr("Enter a username"));
    m_error->setText(errorText(m_validator->flags()));
}

QString UsernameEditWidget::errorText(UsernameEditValidator::Flags flags) const
{
    if (!flags.testFlag(UsernameEditValidator::HasUsername))
        return tr("The username cannot be blank.");
    if (!flags.testFlag(UsernameEditValidator::ValidLength))
        return tr("The username is too long.");
    if (!flags.testFlag(UsernameEditValidator::NotInUse))
        return tr("The username is already used.");
    return QString();
}

void UsernameEditWidget::onFlagsChanged(UsernameEditValidator::Flags flags)
{
    using V = UsernameEditValidator;
    m_error->setText(errorText(flags));
    const bool allGood = flags.testFlag(V::HasUsername) && flags.testFlag(V::ValidLength) && flags.testFlag(V::NotInUse);
    m_error->setVisible(flags.testFlag(V::Validated) && !allGood);
}
