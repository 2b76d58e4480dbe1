/*
 * Wraps a single login page in a dialog for one controller and accepts the dialog when the page
 * reports a successful login.
 */
#include "helpers/commissioning/authenticate_user_helper.h"

#include "appengine/services/device_services.h"
#include "helpers/commissioning/node_login_page.h"

AuthenticateUserHelper::AuthenticateUserHelper(const HelperContext<DeviceServices>& context, const NodeKey& nodeKey,
                                               QWidget* parent)
    : HelperWidget(parent), m_login(new NodeLoginPage(this, context.services().nodeController()))
{
    setObjectName(QStringLiteral("authenticateUserHelper"));
    addPage(0, m_login);
    // The page names no controller itself, so its watcher gets the key here, before the dialog is
    // shown.
    m_login->watcher()->setNodeKey(nodeKey);
    m_login->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    // Success arrives as a signal from the page, and that signal is what accepts the dialog.
    connect(m_login, &NodeLoginPage::authenticated, this, &HelperWidget::accept);
}

AuthenticateUserHelper::~AuthenticateUserHelper() = default;

QString AuthenticateUserHelper::finishButtonText() const
{
    return tr("Log In");
}

void AuthenticateUserHelper::retranslateUi()
{
    setTitle(tr("Authenticate"));
    m_login->setMessage(tr("Enter your credentials to access restricted functions."));
    HelperWidget::retranslateUi();
}
