#include "helpers/commissioning/node_login_page.h"

#include <QtWidgets/QVBoxLayout>

#include "comms/node_controller.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

NodeLoginPage::NodeLoginPage(HelperWidget* helper, NodeController* nodeController)
    : HelperPage(helper)
    , m_nodeController(nodeController)
    , m_watcher(nodeController)
    , m_header(new ZelvoHeaderLabel(this))
    , m_login(new HelperLoginWidget(this))
{
    setObjectName(QStringLiteral("nodeLoginPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_login);
    layout->addStretch();
    setNextAction([this] { login(); });
    connect(m_login, &HelperLoginWidget::usernameChanged, this, &HelperPage::validityChanged);
    connect(m_login, &HelperLoginWidget::activated, this, [this] {
        if (isValid())
            login();
    });
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &NodeLoginPage::updateTitle);
    connect(&m_watcher, &NodeWatcher::nodeKeyChanged, this, [this] { m_login->clear(); });
}

void NodeLoginPage::setMessage(const QString& message)
{
    m_message = message;
    m_header->setSubtitle(message);
}

bool NodeLoginPage::isValid() const
{
    return !m_login->username().isEmpty();
}

void NodeLoginPage::pageEntered()
{
    m_login->setErrorText(QString());
    m_login->focusUsername();
}

bool NodeLoginPage::login()
{
    const int result = m_nodeController->login(m_watcher.nodeKey(), m_login->username(), m_login->password());
    switch (result) {
    case NodeController::LoginOk:
    case NodeController::LoginAlreadyLoggedIn:
        m_login->setErrorText(QString());
        emit authenticated();
        return true;
    case NodeController::LoginRefused:
    case NodeController::LoginRefusedOtherBits:
        m_login->setErrorText(tr("The user name or the password is wrong."));
        m_login->focusPassword();
        return false;
    case NodeController::LoginNoAnswer:
        m_login->setErrorText(tr("%1 did not answer.").arg(m_watcher.displayName()));
        return false;
    default:
        m_login->setErrorText(tr("%1 cannot be reached.").arg(m_watcher.displayName()));
        return false;
    }
}

void NodeLoginPage::updateTitle()
{
    m_header->setTitle(tr("Log in to %1").arg(m_watcher.displayName()));
}

void NodeLoginPage::retranslateUi()
{
    updateTitle();
    m_header->setSubtitle(m_message);
    m_login->retranslateUi();
}
