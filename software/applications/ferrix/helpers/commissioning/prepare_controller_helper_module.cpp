#include "helpers/commissioning/prepare_controller_helper_module.h"

#include "comms/node_configuration_checklist.h"
#include "comms/node_controller.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "widgets/user_database_page.h"

namespace prepare_controller_helper_module_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;

HelperNavigationMask mask(std::initializer_list<HelperNavigation> buttons)
{
    HelperNavigationMask result;
    for (HelperNavigation button : buttons)
        result |= button;
    return result;
}

} // namespace prepare_controller_helper_module_detail

PrepareControllerHelperModule::PrepareControllerHelperModule(HelperWidget& owner, NodeController& controller)
    : HelperModule(&owner), m_editor(&controller), m_checklist(std::make_unique<NodeConfigurationChecklist>(&m_editor))
{
    createPages();
    connect(&m_editor, &NodeWatcher::nodeKeyChanged, this, &PrepareControllerHelperModule::updateRebootTitle);
    connect(&m_editor, &NodeWatcher::nodeChanged, this, &PrepareControllerHelperModule::updateRebootTitle);
    connect(&m_editor, &NodeWatcher::nodeChanged, this, &PrepareControllerHelperModule::validityChanged);
    connect(m_checklist.get(), &NodeConfigurationChecklist::stateChanged, this,
            &PrepareControllerHelperModule::validityChanged);
    retranslate();
}

PrepareControllerHelperModule::~PrepareControllerHelperModule() = default;

void PrepareControllerHelperModule::createPages()
{
    using namespace prepare_controller_helper_module_detail;
    HelperWidget* owner = helper();
    NodeController& controller = *m_editor.controller();

    m_checklistPage = addPage(CHECKLIST_PAGE, new ConfigureNodeChecklistPage(owner, *m_checklist, m_editor));
    connect(m_checklistPage, &ConfigureNodeChecklistPage::activated, this, &PrepareControllerHelperModule::fixNextItem);

    m_securityPage = addPage(SECURITY_PAGE, new SecurityInitialisationPage(owner, m_editor));
    m_securityPage->setButtonMask(mask({HelperNavigation::Finish, HelperNavigation::Cancel}));
    m_securityPage->setAcceptAction([this] {
        // Leaving the page forward sends the security settings; a refusal keeps it.
        m_securityWait->setPredicate(Predicate::watcherInitialised(m_editor));
        showPage(SECURITY_WAIT_PAGE);
        return false;
    });
    m_securityPage->setRejectAction([this] { return backToChecklist(); });

    m_securityWait = addPage(SECURITY_WAIT_PAGE, new WaitForPredicatePage(owner));
    m_securityWait->setButtonMask(mask({HelperNavigation::Back, HelperNavigation::Cancel}));
    m_securityWait->setRejectAction([this] { return backToChecklist(); });
    connect(m_securityWait, &WaitForPredicatePage::complete, this, [this] { backToChecklist(); });

    m_loginPage = addPage(LOGIN_PAGE, new NodeLoginPage(owner, &controller));
    m_loginPage->setButtonMask(mask({HelperNavigation::Back, HelperNavigation::Next, HelperNavigation::Cancel}));
    m_loginPage->setRejectAction([this] { return backToChecklist(); });
    connect(m_loginPage, &NodeLoginPage::authenticated, this, &PrepareControllerHelperModule::fixNextItem);

    m_networkPage = addPage(NETWORK_PAGE, new ConfigureDeviceNetworkPage(owner, m_editor));
    m_networkPage->setButtonMask(mask({HelperNavigation::Finish, HelperNavigation::Cancel}));
    m_networkPage->setAcceptAction([this] {
        // Armed before the page sends the settings, so any reply after the send counts.
        m_networkWait->setPredicate(Predicate::replyAfterNow(m_editor));
        showPage(NETWORK_WAIT_PAGE);
        return false;
    });
    m_networkPage->setRejectAction([this] { return backToChecklist(); });

    m_networkWait = addPage(NETWORK_WAIT_PAGE, new WaitForPredicatePage(owner));
    m_networkWait->setButtonMask(mask({HelperNavigation::Back, HelperNavigation::Cancel}));
    m_networkWait->setRejectAction([this] { return backToChecklist(); });
    connect(m_networkWait, &WaitForPredicatePage::complete, this, [this] { backToChecklist(); });

    m_firmwarePage = addPage(FIRMWARE_PAGE, new ReloadFirmwarePage(owner, controller, firmwareResourceFor(CONTROLLER_MODEL)));
    m_firmwarePage->setButtonMask(mask({HelperNavigation::Back, HelperNavigation::Cancel}));
    m_firmwarePage->setRejectAction([this] { return backToChecklist(); });
    connect(m_firmwarePage, &ReloadFirmwarePage::complete, this, &PrepareControllerHelperModule::onFirmwareReloaded);

    m_rebootWait = addPage(REBOOT_WAIT_PAGE, new WaitForPredicatePage(owner));
    m_rebootWait->setButtonMask(mask({HelperNavigation::Back, HelperNavigation::Cancel}));
    m_rebootWait->setRejectAction([this] { return backToChecklist(); });
    connect(m_rebootWait, &WaitForPredicatePage::complete, this, [this] { backToChecklist(); });
}

bool PrepareControllerHelperModule::backToChecklist()
{
    backToPage(CHECKLIST_PAGE);
    return false;
}

void PrepareControllerHelperModule::setNodeKey(const NodeKey& key)
{
    m_editor.setNodeKey(key);
    m_loginPage->watcher()->setNodeKey(key);
    m_firmwarePage->setTarget(key);
    updateRebootTitle();
}

const NodeKey& PrepareControllerHelperModule::nodeKey() const
{
    return m_editor.nodeKey();
}

bool PrepareControllerHelperModule::isComplete() const
{
    return NodeConfigurationChecklist::isNodeReady(m_editor);
}

void PrepareControllerHelperModule::setChecklistButtonMask(HelperNavigationMask mask)
{
    m_checklistPage->setButtonMask(mask);
}

void PrepareControllerHelperModule::setChecklistAcceptAction(std::function<bool()> action)
{
    m_checklistPage->setAcceptAction(std::move(action));
}

void PrepareControllerHelperModule::setChecklistNextAction(std::function<void()> action)
{
    m_checklistPage->setNextAction(std::move(action));
}

void PrepareControllerHelperModule::fixNextItem()
{
    switch (m_checklist->firstFailure()) {
    case NodeConfigurationChecklist::Security:
        m_activeItem = NodeConfigurationChecklist::Security;
        m_checklist->setActive(m_activeItem);
        showPage(SECURITY_PAGE);
        break;
    case NodeConfigurationChecklist::Network:
        if (showPageAfterLogin(NETWORK_PAGE)) {
            m_activeItem = NodeConfigurationChecklist::Network;
            m_checklist->setActive(m_activeItem);
        }
        break;
    case NodeConfigurationChecklist::Firmware:
        if (showPageAfterLogin(FIRMWARE_PAGE)) {
            m_activeItem = NodeConfigurationChecklist::Firmware;
            m_checklist->setActive(m_activeItem);
        }
        break;
    default:
        break;
    }
}

bool PrepareControllerHelperModule::showPageAfterLogin(unsigned int kind)
{
    if (m_editor.isAuthenticated() || m_loginPage->isCurrentPage())
        return showPage(kind);
    updateLoginMessage();
    showPage(LOGIN_PAGE);
    return false;
}

void PrepareControllerHelperModule::updateLoginMessage()
{
    switch (m_checklist->firstFailure()) {
    case NodeConfigurationChecklist::Network:
        m_loginPage->setMessage(tr("You must log in to configure the %1.").arg(m_editor.typeName()));
        break;
    case NodeConfigurationChecklist::Firmware:
        m_loginPage->setMessage(tr("You must log in to reload the firmware."));
        break;
    default:
        m_loginPage->setMessage(QString());
        break;
    }
}

void PrepareControllerHelperModule::updateRebootTitle()
{
    m_rebootWait->setMainText(tr("Waiting for %1 to reboot...").arg(m_editor.displayName()));
}

void PrepareControllerHelperModule::onFirmwareReloaded()
{
    const int result = m_firmwarePage->result();
    if (result == NodeController::TransferOk) {
        m_rebootWait->setPredicate(Predicate::rebooted(m_editor));
        showPage(REBOOT_WAIT_PAGE);
        return;
    }
    // The reasons of the other reload pages: why it did not start, or every refusal named.
    QString reason = m_firmwarePage->notStartedReason();
    if (reason.isEmpty())
        reason = UploadFinishedPage::failureText(result);
    showMessage(tr("The firmware reload failed."), reason, tr("Ok"));
    backToChecklist();
}

void PrepareControllerHelperModule::retranslate()
{
    updateLoginMessage();
    m_securityWait->setMainText(tr("Initialising security..."));
    m_networkWait->setMainText(tr("Configuring network..."));
    m_rebootWait->setDetailText(tr("This might take a little while."));
    updateRebootTitle();
}
