#pragma once

#include "comms/node_watcher.h"
#include "widgets/util/helper/helper_page.h"

class HelperLoginWidget;
class NodeController;
class ZelvoHeaderLabel;

// A helper page that logs in to one controller: a header with the owner's message over the
// user name and password. Next sends the credentials; a refusal or a silent controller is
// shown under the fields and the page stays. The owner sets the watcher's key.
class NodeLoginPage : public HelperPage
{
    Q_OBJECT

public:
    NodeLoginPage(HelperWidget* helper, NodeController* nodeController);

    NodeWatcher* watcher() { return &m_watcher; }
    // The header's subtitle, saying why the login is needed.
    void setMessage(const QString& message);
    // Sends the credentials; true once the controller has logged us in.
    bool login();

    ZelvoHeaderLabel* header() const { return m_header; }
    HelperLoginWidget* loginWidget() const { return m_login; }

    bool isValid() const override;
    void pageEntered() override;
    void retranslateUi() override;

signals:
    void authenticated();

private:
    void updateTitle();

    NodeController* m_nodeController;
    NodeWatcher m_watcher;
    ZelvoHeaderLabel* m_header;
    HelperLoginWidget* m_login;
    QString m_message;
};
