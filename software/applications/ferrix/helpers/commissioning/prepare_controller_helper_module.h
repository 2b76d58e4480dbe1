#pragma once

#include <functional>
#include <memory>

#include "comms/node_watcher.h"
#include "output/node_key.h"
#include "widgets/util/helper/helper_module.h"

class ConfigureDeviceNetworkPage;
class ConfigureNodeChecklistPage;
class NodeConfigurationChecklist;
class NodeController;
class NodeLoginPage;
class ReloadFirmwarePage;
class SecurityInitialisationPage;
class WaitForPredicatePage;

// Pages that bring a chosen controller into a usable state before a helper works with it:
// a checklist of what is outstanding (security, network, firmware), and for each item the
// page that fixes it, a login where one is needed, and a wait until the controller shows
// the change. Every fix starts and ends on the checklist.
//
// The owner makes the module on its helper, points it at a controller (setNodeKey), shows
// it (showFirstPage), decides what the checklist page's buttons do (setChecklistButtonMask,
// setChecklistAcceptAction, setChecklistNextAction) and relays validityChanged() to its
// helper; isComplete() says whether nothing is outstanding.
class PrepareControllerHelperModule : public HelperModule
{
    Q_OBJECT

public:
    // The module's page kinds.
    enum Page : unsigned int
    {
        CHECKLIST_PAGE = 0,
        SECURITY_PAGE = 1,
        SECURITY_WAIT_PAGE = 2,
        LOGIN_PAGE = 3,
        NETWORK_PAGE = 4,
        NETWORK_WAIT_PAGE = 5,
        FIRMWARE_PAGE = 6,
        REBOOT_WAIT_PAGE = 7,
    };

    PrepareControllerHelperModule(HelperWidget& owner, NodeController& controller);
    ~PrepareControllerHelperModule() override;

    void setNodeKey(const NodeKey& key);
    const NodeKey& nodeKey() const;
    bool showFirstPage() { return showPage(CHECKLIST_PAGE); }
    bool isComplete() const;

    void setChecklistButtonMask(HelperNavigationMask mask);
    void setChecklistAcceptAction(std::function<bool()> action);
    void setChecklistNextAction(std::function<void()> action);

    // Opens the page that fixes the first outstanding item (a login first where needed).
    void fixNextItem();
    // The item being fixed (0, 1, 2 or 4).
    uint32_t activeItem() const { return m_activeItem; }
    void retranslate();

    NodeEditor& editor() { return m_editor; }
    NodeConfigurationChecklist& checklist() { return *m_checklist; }
    ConfigureNodeChecklistPage* checklistPage() const { return m_checklistPage; }
    SecurityInitialisationPage* securityPage() const { return m_securityPage; }
    WaitForPredicatePage* securityWaitPage() const { return m_securityWait; }
    NodeLoginPage* loginPage() const { return m_loginPage; }
    ConfigureDeviceNetworkPage* networkPage() const { return m_networkPage; }
    WaitForPredicatePage* networkWaitPage() const { return m_networkWait; }
    ReloadFirmwarePage* firmwarePage() const { return m_firmwarePage; }
    WaitForPredicatePage* rebootWaitPage() const { return m_rebootWait; }

signals:
    void validityChanged();

private:
    void createPages();
    bool showPageAfterLogin(unsigned int kind);
    void updateLoginMessage();
    void updateRebootTitle();
    void onFirmwareReloaded();
    // Back to the checklist; reports the navigation as handled.
    bool backToChecklist();

    NodeEditor m_editor;
    std::unique_ptr<NodeConfigurationChecklist> m_checklist;
    uint32_t m_activeItem = 0;
    ConfigureNodeChecklistPage* m_checklistPage = nullptr;
    SecurityInitialisationPage* m_securityPage = nullptr;
    WaitForPredicatePage* m_securityWait = nullptr;
    NodeLoginPage* m_loginPage = nullptr;
    ConfigureDeviceNetworkPage* m_networkPage = nullptr;
    WaitForPredicatePage* m_networkWait = nullptr;
    ReloadFirmwarePage* m_firmwarePage = nullptr;
    WaitForPredicatePage* m_rebootWait = nullptr;
};
