#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_widget.h"

class DeviceServices;
class NodeKey;
class NodeLoginPage;

// Logs the user in to one controller so that its restricted functions become available;
// it closes as soon as the login succeeds. A failed login is shown on the page, which
// stays until the user tries again or cancels.
class AuthenticateUserHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = DeviceServices;

    AuthenticateUserHelper(const HelperContext<DeviceServices>& context, const NodeKey& nodeKey,
                           QWidget* parent = nullptr);
    ~AuthenticateUserHelper() override;

    QString finishButtonText() const override;
    void retranslateUi() override;

    NodeLoginPage* loginPage() const { return m_login; }

private:
    NodeLoginPage* m_login;
};
