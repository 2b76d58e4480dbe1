#include "helpers/commissioning/node_login_page.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "comms/node_controller.h"
#include "widgets/password_edit_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

NodeLoginPage::NodeLoginPage(HelperWidget* helper, NodeController* nodeController)
    : HelperPage(helper)
    , m_nodeController(nodeController)
    , m_watcher(nodeController)
    , m_header(new ZelvoHeaderLabel(this))
    , m_login(new HelperLoginWidget(this))
    , m_lastResult(NodeController::LoginOk)
{
    setObjectName(QStringLiteral("nodeLoginPage"));
    flags |= SkipOnBack;
    m_header->setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle, true);
    // Controller names come from the network.
    m_header->titleLabel()->setTextFormat(Qt::PlainText);
    m_header->subtitleLabel()->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_login);
    layout->addStretch();
    // The page starts in its first empty field, not on the helper's first button.
    setFocusProxy(m_login);
    connect(m_login, &HelperLoginWidget::usernameChanged, this, &HelperPage::historyChanged);
    connect(m_login, &HelperLoginWidget::passwordChanged, this, &HelperPage::historyChanged);
    connect(m_login, &HelperLoginWidget::usernameChanged, this, &HelperPage::validityChanged);
    connect(m_login, &HelperLoginWidget::passwordChanged, this, &HelperPage::validityChanged);
    connect(m_login, &HelperLoginWidget::activated, this, [this] { attemptLogin(); });
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateHeader();
        emit validityChanged();
    });
    connect(&m_watcher, &NodeWatcher::nodeKeyChanged, this, [this] {
        updateHeader();
        emit validityChanged();
    });
}

void NodeLoginPage::setMessage(const QString& message)
{
    m_message = message;
    m_header->setSubtitle(message);
}

bool NodeLoginPage::canLogIn() const
{
    return m_watcher.isFound() && !m_login->username().isEmpty() && !m_login->password().isEmpty();
}

bool NodeLoginPage::isValid() const
{
    return canLogIn();
}

QString NodeLoginPage::invalidReason() const
{
    if (!m_watcher.isFound())
        return offlineText();
    if (m_login->username().isEmpty())
        return tr("Type the username first.");
    if (m_login->password().isEmpty())
        return tr("Type the password first.");
    return QString();
}

QString NodeLoginPage::offlineText() const
{
    return tr("%1 is not online.").arg(m_watcher.displayName());
}

bool NodeLoginPage::canGoForward() const
{
    return canLogIn();
}

void NodeLoginPage::goForward()
{
    attemptLogin();
}

bool NodeLoginPage::attemptLogin()
{
    // Only a controller in the table counts: the table calls unknown keys authenticated.
    if (m_watcher.isFound() && m_watcher.isAuthenticated())
        return true;
    m_lastResult = m_nodeController->login(m_watcher.nodeKey(), m_login->username(), m_login->password());
    updateError();
    switch (m_lastResult) {
    case NodeController::LoginOk:
    case NodeController::LoginAlreadyLoggedIn:
        emit authenticated();
        return true;
    case NodeController::LoginRefused:
        m_login->focusPassword();
        m_login->passwordWidget()->lineEdit()->selectAll();
        return false;
    case NodeController::LoginRefusedOtherBits:
        m_login->focusUsername();
        m_login->usernameEdit()->selectAll();
        return false;
    default:
        return false;
    }
}

QString NodeLoginPage::resultText(int result)
{
    switch (result) {
    case NodeController::LoginOk:
    case NodeController::LoginAlreadyLoggedIn:
        return QString();
    case NodeController::LoginNoAnswer:
        return tr("The login attempt timed out");
    case NodeController::LoginRefused:
        return tr("Invalid credentials");
    case NodeController::LoginRefusedOtherBits:
        return tr("This user has insufficient privileges");
    default:
        return tr("There was a communication error");
    }
}

void NodeLoginPage::updateError()
{
    m_login->setErrorText(resultText(m_lastResult));
}

void NodeLoginPage::pageEntered()
{
    m_login->clear();
    // The name of the last login the controller took is offered, selected, so that another
    // name typed replaces it; the password is never kept, so it is always typed.
    m_login->setUsername(m_watcher.lastLoginUser());
    m_login->setFocusProxy(m_login->usernameEdit());
    m_login->focusUsername();
}

bool NodeLoginPage::pageLeft(HelperLeaveReason reason)
{
    if (reason != HelperLeaveReason::Finish)
        return true;
    return attemptLogin();
}

void NodeLoginPage::updateHeader()
{
    if (m_watcher.nodeKey().identifier().isEmpty()) {
        m_header->setTitle(QString());
        m_login->setErrorText(QString());
    } else {
        m_header->setTitle(tr("Security is enabled on %1").arg(m_watcher.displayName()));
        m_login->setErrorText(m_watcher.isFound() ? QString() : offlineText());
    }
    setNextButtonText(tr("Log in"));
}

void NodeLoginPage::retranslateUi()
{
    updateHeader();
    updateError();
    m_header->setSubtitle(m_message);
    m_login->retranslateUi();
    setNextButtonText(tr("Log In"));
}
