#pragma once

#include <cstdint>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/services/helper_context.h"
#include "comms/node_user_editor.h"
#include "comms/node_watcher.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class CardButton;
class ConfigureControllerAdvancedPage;
class ConfigureControllerClockPage;
class ConfigureControllerSntpPage;
class ConfigureControllerStoragePage;
class ConfigureDeviceNetworkPage;
class DeviceServices;
class EditGuestUserPage;
class EditUserPage;
class NodeController;
class NodeLoginPage;
class QLabel;
class QTimer;
class SecurityInitialisationPage;
class SetNodeClockPage;
class UserDatabasePage;
class WaitForPredicatePage;
class ZelvoTitleLabel;

// What the configure-controller helper works on: the project's controller, followed by an
// editor that keeps its current and pending settings, and the user edit under way. The
// pages hold references to the editors, which live as long as the helper.
class ConfigureControllerHelperModel : public QObject
{
    Q_OBJECT

public:
    explicit ConfigureControllerHelperModel(NodeController& controller);
    ~ConfigureControllerHelperModel() override;

    // Follows the own controller (model 7) with this identifier (its serial number).
    void setController(const QString& identifier);
    const QString& identifier() const { return m_identifier; }

    NodeController& nodeController() const { return m_controller; }
    NodeEditor& editor() { return m_editor; }
    const NodeEditor& editor() const { return m_editor; }
    NodeUserEditor& userEditor() { return m_userEditor; }

private:
    NodeController& m_controller;
    NodeEditor m_editor;
    NodeUserEditor m_userEditor;
    QString m_identifier;
};

// Why the controller cannot be configured now; valid (and silent) while it is on the local
// network.
class ConfigureControllerStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ConfigureControllerStartPage(HelperWidget* helper, ConfigureControllerHelperModel& model);

    bool isValid() const override;
    // The subtitle's words, which say why the controller cannot be configured.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void retranslateUi() override;

private:
    void refresh();
    QString subtitleText() const;

    ConfigureControllerHelperModel& m_model;
};

// The settings of the controller by topic. Only the network can be changed while the
// controller is on another network or runs other firmware; a notice says why.
class ConfigureControllerMenuPage : public HelperPage
{
    Q_OBJECT

public:
    enum Card
    {
        NetworkCard = 0,
        UsersCard = 1,
        ClockCard = 2,
        StorageCard = 3,
        AdvancedCard = 4,
    };

    ConfigureControllerMenuPage(HelperWidget* helper, ConfigureControllerHelperModel& model);

    void pageEntered() override;
    void retranslateUi() override;
    // Rewrites the clock card with the controller's time (the timer's step).
    void updateClock();

    CardButton* card(Card card) const { return m_cards[card]; }
    QLabel* noticeLabel() const { return m_notice; }
    QTimer* timer() const { return m_timer; }

    // The description of a network card: "Automatic" or address/prefix length.
    static QString networkText(const ControllerSettings& settings);

signals:
    void activated(uint pageId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    bool isUsable() const;
    void setDescription(Card card, const QString& text);

    ConfigureControllerHelperModel& m_model;
    ZelvoTitleLabel* m_title;
    CardButton* m_cards[5];
    QLabel* m_notice;
    QTimer* m_timer;
};

// Changes the settings of the project's controller on the local network: security and
// accounts, network, clock, storage and the advanced settings. The pages send each change
// as the user confirms it; the project is not changed.
class ConfigureControllerHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId : HelperPageId
    {
        START_PAGE = 0,
        REBOOT_WAIT_PAGE = 1,
        SECURITY_PAGE = 2,
        SECURITY_WAIT_PAGE = 3,
        LOGIN_PAGE = 4,
        MENU_PAGE = 5,
        NETWORK_PAGE = 6,
        NETWORK_WAIT_PAGE = 7,
        USERS_PAGE = 8,
        USER_PAGE = 9,
        GUEST_PAGE = 10,
        CLOCK_MENU_PAGE = 11,
        SET_CLOCK_PAGE = 12,
        CLOCK_WAIT_PAGE = 13,
        SNTP_PAGE = 14,
        STORAGE_PAGE = 15,
        ADVANCED_PAGE = 16,
    };

    using Services = DeviceServices;

    ConfigureControllerHelper(const HelperContext<DeviceServices>& context, const QString& identifier,
                              QWidget* parent = nullptr);
    ~ConfigureControllerHelper() override;

    bool initialise() override;
    void retranslateUi() override;
    QString finishButtonText() const override;

    // Waits for the controller to answer again after a reboot; Finish closes at once.
    void waitForReboot();
    // The Finish action of the network page: waits for a reply after the settings went out.
    bool waitForNetworkConfiguration();
    // The Finish action of the clock page: waits until the controller reports another clock.
    bool verifyClockChange();

    ConfigureControllerHelperModel& model() { return *m_model; }
    ConfigureControllerStartPage* startPage() const { return m_start; }
    ConfigureControllerMenuPage* menuPage() const { return m_menu; }
    NodeLoginPage* loginPage() const { return m_login; }
    SecurityInitialisationPage* securityPage() const { return m_security; }
    ConfigureDeviceNetworkPage* networkPage() const { return m_network; }
    UserDatabasePage* usersPage() const { return m_users; }
    EditUserPage* userPage() const { return m_user; }
    EditGuestUserPage* guestPage() const { return m_guest; }
    WaitForPredicatePage* rebootWaitPage() const { return m_rebootWait; }
    WaitForPredicatePage* securityWaitPage() const { return m_securityWait; }
    WaitForPredicatePage* networkWaitPage() const { return m_networkWait; }
    ConfigureControllerClockPage* clockMenuPage() const { return m_clockMenu; }
    SetNodeClockPage* setClockPage() const { return m_setClock; }
    WaitForPredicatePage* clockWaitPage() const { return m_clockWait; }
    ConfigureControllerSntpPage* sntpPage() const { return m_sntp; }
    ConfigureControllerStoragePage* storagePage() const { return m_storage; }
    ConfigureControllerAdvancedPage* advancedPage() const { return m_advanced; }

private:
    void createPages();
    void onNodeChanged();
    void onEditStarted();
    // Back to a page; reports the navigation as handled.
    bool returnTo(HelperPageId id);

    std::unique_ptr<ConfigureControllerHelperModel> m_model;
    ConfigureControllerStartPage* m_start = nullptr;
    WaitForPredicatePage* m_rebootWait = nullptr;
    SecurityInitialisationPage* m_security = nullptr;
    WaitForPredicatePage* m_securityWait = nullptr;
    NodeLoginPage* m_login = nullptr;
    ConfigureControllerMenuPage* m_menu = nullptr;
    ConfigureDeviceNetworkPage* m_network = nullptr;
    WaitForPredicatePage* m_networkWait = nullptr;
    UserDatabasePage* m_users = nullptr;
    EditUserPage* m_user = nullptr;
    EditGuestUserPage* m_guest = nullptr;
    ConfigureControllerClockPage* m_clockMenu = nullptr;
    SetNodeClockPage* m_setClock = nullptr;
    WaitForPredicatePage* m_clockWait = nullptr;
    ConfigureControllerSntpPage* m_sntp = nullptr;
    ConfigureControllerStoragePage* m_storage = nullptr;
    ConfigureControllerAdvancedPage* m_advanced = nullptr;
};
