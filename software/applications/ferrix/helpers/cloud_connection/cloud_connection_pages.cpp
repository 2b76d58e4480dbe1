#include "helpers/cloud_connection/cloud_connection_pages.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "cloud/cloud_connection.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/cloud_site_model.h"
#include "widgets/card_styled_widget.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace {

CardButton* makeConnectionCard(QWidget* parent, QAction* action, int flags)
{
    auto* card = new CardButton(parent);
    card->setDefaultAction(action);
    card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    card->cardStyle().flags |= flags;
    return card;
}

} // namespace

ConfigureCloudConnectionPage::ConfigureCloudConnectionPage(HelperWidget* helper,
                                                           CloudConnectionConfigurator* configurator)
    : HelperPage(helper), m_configurator(configurator), m_titleLabel(new ZelvoTitleLabel(this)),
      m_connectCard(makeConnectionCard(this, configurator->connectAction(), CardStyle::Arrow)),
      m_loginCard(makeConnectionCard(this, configurator->loginAction(), CardStyle::Arrow)),
      m_logoutCard(makeConnectionCard(this, configurator->logoutAction(), 0)),
      m_changePortalCard(makeConnectionCard(this, configurator->changePortalAction(), CardStyle::Arrow)),
      m_changeSiteCard(makeConnectionCard(this, configurator->changeSiteAction(), CardStyle::Arrow)),
      m_disconnectCard(makeConnectionCard(this, configurator->disconnectAction(), 0))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_connectCard);
    layout->addWidget(m_loginCard);
    layout->addWidget(m_logoutCard);
    layout->addWidget(m_changePortalCard);
    layout->addWidget(m_changeSiteCard);
    layout->addStretch(1);
    layout->addWidget(m_disconnectCard);
    retranslateUi();
}

void ConfigureCloudConnectionPage::retranslateUi()
{
    m_titleLabel->setText(tr("Configure Remote Site connection"));
}

void ConfigureCloudConnectionPage::setDescription(CardButton* card, const QString& text)
{
    card->cardStyle().subtitle = text;
    if (text.isEmpty())
        card->cardStyle().flags &= ~CardStyle::DetailedText;
    else
        card->cardStyle().flags |= CardStyle::DetailedText;
    card->updateGeometry();
    card->update();
}

void ConfigureCloudConnectionPage::pageEntered()
{
    setDescription(m_changePortalCard, m_configurator->portalName());
    const auto& current = m_configurator->connection();
    setDescription(m_changeSiteCard, current ? current->siteName() : QString());
}

SelectCloudPortalPage::SelectCloudPortalPage(HelperWidget* helper, CloudConnectionConfigurator* configurator)
    : HelperPage(helper), m_configurator(configurator), m_titleLabel(new ZelvoTitleLabel(this)),
      m_descriptionLabel(new QLabel(this)), m_originEdit(new QLineEdit(this)), m_refusalLabel(new QLabel(this))
{
    m_descriptionLabel->setWordWrap(true);
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->setObjectName(QStringLiteral("errorLabel"));
    m_refusalLabel->setProperty("error", true);
    // The known portals' names come from a downloaded list: never markup.
    m_refusalLabel->setTextFormat(Qt::PlainText);
    m_refusalLabel->hide();
    updateIcons();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_descriptionLabel);
    layout->addWidget(m_originEdit);
    layout->addWidget(m_refusalLabel);
    layout->addItem(createVerticalSpacer());
    layout->addStretch(1);
    setFocusProxy(m_originEdit);
    setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    connect(m_originEdit, &QLineEdit::textChanged, this, [this] {
        updateRefusal();
        emit validityChanged();
    });
    connect(m_originEdit, &QLineEdit::returnPressed, this, [this] {
        if (isValid())
            emit activated();
    });
    retranslateUi();
}

void SelectCloudPortalPage::retranslateUi()
{
    m_titleLabel->setText(tr("Select a Portal"));
    m_descriptionLabel->setText(tr("Enter the domain name of the Portal"));
    updateRefusal();
}

void SelectCloudPortalPage::updateIcons()
{
    m_refusalLabel->setPalette(negativeTextPalette(palette()));
}

void SelectCloudPortalPage::updateRefusal()
{
    const QString refusal = m_configurator->originRefusal(m_originEdit->text());
    m_refusalLabel->setText(refusal);
    m_refusalLabel->setVisible(!refusal.isEmpty());
    // With no portal to choose, nothing typed could lead anywhere: the field takes nothing
    // and says why, as the disabled Next does.
    const bool choosable = m_configurator->knowsSignablePortal();
    m_originEdit->setEnabled(choosable);
    m_originEdit->setToolTip(choosable ? QString() : invalidReason());
    // No caret in a field that takes nothing: the page hands the focus on to it only while
    // it takes input.
    setFocusProxy(choosable ? m_originEdit : nullptr);
    if (!choosable)
        m_originEdit->clearFocus();
}

bool SelectCloudPortalPage::isValid() const
{
    const QString origin = m_originEdit->text();
    return m_configurator->isKnownOrigin(origin) && m_configurator->originRefusal(origin).isEmpty();
}

QString SelectCloudPortalPage::invalidReason() const
{
    // The refusal's first line; the lines after it, on the page, say how to put it right.
    const QString refusal = m_configurator->originRefusal(m_originEdit->text());
    if (!refusal.isEmpty())
        return refusal.section(QLatin1Char('\n'), 0, 0);
    return tr("Enter the domain name of the Portal.");
}

void SelectCloudPortalPage::commit()
{
    if (isValid())
        m_configurator->setOriginDomain(m_originEdit->text());
}

void SelectCloudPortalPage::pageEntered()
{
    m_configurator->reloadPortals();
    setButtonMask(m_configurator->portalButtonMask());
    QString origin = QString::fromUtf8(m_configurator->originDomain());
    // A portal remembered from an earlier visit is offered only where one can be chosen.
    if (origin.isEmpty() && m_configurator->knowsSignablePortal())
        origin = VersionedSettings::instance().value(QLatin1String(lastOriginKey), QVariant(), true).toString();
    m_originEdit->setText(origin);
    // The same text as last time changes nothing in the field, but the portals may have.
    updateRefusal();
    emit validityChanged();
    m_originEdit->selectAll();
    if (m_originEdit->isEnabled())
        m_originEdit->setFocus();
}

bool SelectCloudPortalPage::pageLeft(HelperLeaveReason)
{
    // Only what the user could type is remembered for the next visit.
    if (m_originEdit->isEnabled())
        VersionedSettings::instance().setValue(QLatin1String(lastOriginKey), m_originEdit->text());
    return true;
}

CloudLoginPage::CloudLoginPage(HelperWidget* helper, CloudConnectionConfigurator* configurator)
    : HelperPage(helper), m_configurator(configurator), m_headerLabel(new ZelvoHeaderLabel(this)),
      m_loginWidget(new HelperLoginWidget(this)), m_twoFactorWidget(new CloudTwoFactorAuthenticationWidget(this)),
      m_stack(new QStackedWidget(this))
{
    m_headerLabel->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle | ZelvoHeaderLabel::HideEmptySubtitle, true);
    m_stack->addWidget(m_loginWidget);
    m_stack->addWidget(m_twoFactorWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_headerLabel);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_stack, 1);
    setFocusProxy(m_loginWidget);
    connect(m_loginWidget, &HelperLoginWidget::activated, this, &CloudLoginPage::activated);
    connect(m_twoFactorWidget, &CloudTwoFactorAuthenticationWidget::activated, this, &CloudLoginPage::activated);
    connect(m_twoFactorWidget, &CloudTwoFactorAuthenticationWidget::pinChanged, this,
            &CloudLoginPage::validityChanged);
    connect(m_loginWidget, &HelperLoginWidget::usernameChanged, this, &CloudLoginPage::validityChanged);
    connect(m_loginWidget, &HelperLoginWidget::passwordChanged, this, &CloudLoginPage::validityChanged);
    retranslateUi();
}

void CloudLoginPage::updateHeader()
{
    const QString name = m_configurator->portalName();
    m_headerLabel->setTitle(tr("Login to %1").arg(name));
    const bool code = m_step == AwaitingCode || m_step == VerifyingCode;
    m_headerLabel->setSubtitle(code ? tr("%1 requires two-factor authentication.").arg(name) : QString());
}

void CloudLoginPage::retranslateUi()
{
    updateHeader();
    setNextButtonText(tr("Login"));
    setFinishButtonText(tr("Login"));
}

bool CloudLoginPage::isValid() const
{
    switch (m_step) {
    case Ready:
        // Nothing is sent for an empty field: the service would only refuse it.
        return !m_loginWidget->username().isEmpty() && !m_loginWidget->password().isEmpty();
    case Done:
        return true;
    case AwaitingCode:
        return m_twoFactorWidget->isComplete();
    default:
        return false;
    }
}

QString CloudLoginPage::twoFactorSetupText()
{
    return tr("This account requires two factor authentication. Please set this up on the Remote Site then try to "
              "login again.");
}

QString CloudLoginPage::invalidReason() const
{
    const QString name = m_configurator->portalName();
    switch (m_step) {
    case Idle:
        // A page on screen is idle only after the service refused an account without its
        // second factor: the line under the fields says what to do.
        return twoFactorSetupText();
    case LoggingIn:
        return tr("Logging in to %1: wait for its answer.").arg(name);
    case AwaitingCode:
        return m_twoFactorWidget->isComplete() ? QString() : tr("Enter the 6-digit code first.");
    case VerifyingCode:
        return tr("Checking the code with %1: wait for its answer.").arg(name);
    case Ready:
        if (m_loginWidget->username().isEmpty())
            return tr("Type your %1 username first.").arg(name);
        if (m_loginWidget->password().isEmpty())
            return tr("Type your password first.");
        return QString();
    case Done:
        return QString();
    }
    return QString();
}

void CloudLoginPage::setStep(LoginStep step)
{
    m_step = step;
    emit validityChanged();
}

void CloudLoginPage::pageEntered()
{
    setButtonMask(m_configurator->loginButtonMask());
    m_loginWidget->clear();
    m_loginWidget->setErrorText(QString());
    m_twoFactorWidget->clear();
    m_twoFactorWidget->setErrorText(QString());
    m_loginWidget->setUsername(
        VersionedSettings::instance().value(QLatin1String(lastUsernameKey), QVariant(), true).toString());
    setStep(Ready);
    updateHeader();
    m_stack->setCurrentWidget(m_loginWidget);
    if (m_loginWidget->username().isEmpty())
        m_loginWidget->focusUsername();
    else
        m_loginWidget->focusPassword();
}

bool CloudLoginPage::pageLeft(HelperLeaveReason)
{
    m_step = Idle;
    return true;
}

void CloudLoginPage::submit()
{
    const std::shared_ptr<CloudConnection>& connection = m_configurator->connection();
    if (!connection)
        return;
    const QPointer<CloudLoginPage> self(this);
    switch (m_step) {
    case Ready:
        // Return in an empty field sends nothing, as the Login button, which is off, would.
        if (!isValid())
            break;
        setStep(LoggingIn);
        connection->login(m_loginWidget->username(), m_loginWidget->password())
            ->then(this, [self](Cloud::LoginState state, const QString& error) {
                if (self)
                    self->onLoginFinished(state, error);
            });
        break;
    case AwaitingCode:
        if (!m_twoFactorWidget->isComplete())
            break;
        setStep(VerifyingCode);
        connection->twoFactorAuth(m_twoFactorWidget->pin())->then(this, [self](bool success, const QString& error) {
            if (self)
                self->onTwoFactorFinished(success, error);
        });
        break;
    default:
        // A second Return while a request runs changes nothing: the running request's
        // reply still ends the step.
        break;
    }
}

void CloudLoginPage::onLoginFinished(Cloud::LoginState state, const QString& error)
{
    if (m_step != LoggingIn)
        return;
    switch (state) {
    case Cloud::LoginState::LoggedIn:
        m_loginWidget->setErrorText(QString());
        VersionedSettings::instance().setValue(QLatin1String(lastUsernameKey), m_loginWidget->username());
        setStep(Done);
        break;
    case Cloud::LoginState::TwoFactorRequired:
        m_loginWidget->setErrorText(QString());
        VersionedSettings::instance().setValue(QLatin1String(lastUsernameKey), m_loginWidget->username());
        setStep(AwaitingCode);
        m_twoFactorWidget->clear();
        m_stack->setCurrentWidget(m_twoFactorWidget);
        m_twoFactorWidget->lineEdit()->setFocus();
        updateHeader();
        break;
    case Cloud::LoginState::TwoFactorSetupRequired:
        m_loginWidget->setErrorText(twoFactorSetupText());
        setStep(Idle);
        break;
    default:
        m_loginWidget->setErrorText(error);
        m_loginWidget->focusPassword();
        setStep(Ready);
        break;
    }
}

void CloudLoginPage::onTwoFactorFinished(bool success, const QString& error)
{
    if (m_step != VerifyingCode)
        return;
    // The connection reports a code as taken only once the service said whose account it is.
    if (success) {
        m_twoFactorWidget->setErrorText(QString());
        setStep(Done);
        return;
    }
    // A code refused leaves the first step's sign-in for another code; one taken while the
    // service never said whose account it is ends the sign-in (the connection fails it and
    // lets the sign-in go): nothing goes on from there (the sites are the account's), so the
    // sign-in starts again, saying why, rather than a page that shows Next and does nothing.
    const std::shared_ptr<CloudConnection>& connection = m_configurator->connection();
    if (connection && !connection->hasAuthorization()) {
        connection->logout();
        m_loginWidget->setErrorText(
            tr("%1 accepted the code but did not say which account is logged in. Log in again.")
                .arg(m_configurator->portalName()));
        m_twoFactorWidget->clear();
        m_twoFactorWidget->setErrorText(QString());
        setStep(Ready);
        updateHeader();
        m_stack->setCurrentWidget(m_loginWidget);
        m_loginWidget->focusPassword();
        return;
    }
    // A refusal without words from the service still says that the code was not taken.
    m_twoFactorWidget->setErrorText(error.isEmpty() ? tr("The code was not accepted.") : error);
    m_twoFactorWidget->clear();
    m_twoFactorWidget->lineEdit()->setFocus();
    setStep(AwaitingCode);
}

SelectCloudSitePage::SelectCloudSitePage(HelperWidget* helper, CloudConnectionConfigurator* configurator)
    : HelperListPage(helper), m_configurator(configurator), m_delegate(new CheckedItemDelegate(this))
{
    setModel(configurator->siteModel());
    setItemDelegate(m_delegate);
    connect(configurator->siteModel(), &CloudSiteModel::currentSiteChanged, this,
            &SelectCloudSitePage::validityChanged);
    connect(configurator, &CloudConnectionConfigurator::siteErrorChanged, this, &SelectCloudSitePage::updateSubtitle);
    retranslateUi();
}

void SelectCloudSitePage::retranslateUi()
{
    setTitle(tr("Select a Site"));
    setFinishButtonText(tr("Select Site"));
    updateSubtitle();
}

QString SelectCloudSitePage::subtitleText() const
{
    const QString& error = m_configurator->siteError();
    return error.isEmpty() ? QString() : tr("The list of sites could not be fetched: %1").arg(error);
}

void SelectCloudSitePage::updateSubtitle()
{
    setSubtitle(subtitleText());
    // The reason the disabled Finish gives follows the error.
    emit validityChanged();
}

bool SelectCloudSitePage::isValid() const
{
    return !m_configurator->siteModel()->currentSite().isEmpty();
}

QString SelectCloudSitePage::invalidReason() const
{
    if (isValid())
        return QString();
    // A failed query keeps the list it had: while that list has sites, one can be chosen.
    if (m_configurator->siteModel()->rowCount() > 0)
        return tr("Choose a site first.");
    const QString error = subtitleText();
    return error.isEmpty() ? tr("The account has no sites to choose from.") : error;
}

void SelectCloudSitePage::pageEntered()
{
    setButtonMask(m_configurator->siteButtonMask());
    updateSubtitle();
}

void SelectCloudSitePage::commit()
{
    m_configurator->selectSite(m_configurator->siteModel()->currentSite());
}
