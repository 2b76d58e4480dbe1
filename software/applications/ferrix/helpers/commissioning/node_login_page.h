#pragma once

#include "comms/node_watcher.h"
#include "widgets/util/helper/helper_page.h"

class HelperLoginWidget;
class NodeController;
class ZelvoHeaderLabel;

// A helper page that logs in to one controller: a header naming the controller, with the
// owner's reason as its subtitle, over the user name and the (masked) password.
//
// The owner points watcher() at the controller and may set a reason with setMessage. Next
// is enabled only while the controller is found and both fields are filled; Next, or
// Return in the password field, sends the credentials (a nested event loop of at most
// 2000 ms). A refusal or a silent controller is shown under the fields and the page stays;
// success emits authenticated(), on which the owner moves on. Finish on the page logs in
// first unless the session is already authenticated. The fields are cleared each time the
// page becomes current, and Back never returns to the page. Credentials are never logged.
class NodeLoginPage : public HelperPage
{
    Q_OBJECT

public:
    NodeLoginPage(HelperWidget* helper, NodeController* nodeController);

    NodeWatcher* watcher() { return &m_watcher; }
    // The header's subtitle, saying why the login is needed.
    void setMessage(const QString& message);
    const QString& message() const { return m_message; }

    // The controller is found and both fields are filled.
    bool canLogIn() const;
    // True at once while the session is authenticated; otherwise sends the credentials and
    // shows the result; true (and authenticated() emitted) when logged in.
    bool attemptLogin();
    // The result of the last attempt (NodeController::LoginResult); LoginOk before any.
    int lastResult() const { return m_lastResult; }

    ZelvoHeaderLabel* header() const { return m_header; }
    HelperLoginWidget* loginWidget() const { return m_login; }

    bool isValid() const override;
    // What keeps the login from being sent: the controller, then the fields in their order.
    QString invalidReason() const override;
    bool canGoForward() const override;
    void goForward() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    // The message under the fields for a login result; empty for success.
    static QString resultText(int result);

signals:
    void authenticated();

private:
    void updateHeader();
    void updateError();
    QString offlineText() const;

    NodeController* m_nodeController;
    NodeWatcher m_watcher;
    ZelvoHeaderLabel* m_header;
    HelperLoginWidget* m_login;
    QString m_message;
    int m_lastResult;
};
