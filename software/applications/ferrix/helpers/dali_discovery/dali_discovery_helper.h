#pragma once

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class AbstractDaliDiscoveryDeviceInterface;
class AssignDaliBallastTypesPage;
class AutoAssignDaliBallastTypesPage;
class ConfirmDaliPatchOverwritePage;
class DaliBallastAddressPage;
class DaliDiscoveryDeviceInterface;
class DaliDiscoveryHelperEngine;
class DeviceServices;
class DiscoveredDaliBallastsPage;
class FixtureLibrary;
class NodeLoginPage;
class RotaryDialProperties;

// Whether DALI discovery can start on the controller that carries the bus, and why not.
class DaliDiscoveryStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    DaliDiscoveryStartPage(HelperWidget* helper, AbstractDaliDiscoveryDeviceInterface& deviceInterface,
                           const RotaryDialProperties& dial);

    bool isValid() const override;
    // The subtitle's words, which say why discovery cannot start.
    QString invalidReason() const override;
    void retranslateUi() override;

private:
    void refresh();
    // What keeps discovery from starting, as the subtitle says it; empty when nothing the
    // page can name does.
    QString problem() const;
    QString subtitle() const;

    AbstractDaliDiscoveryDeviceInterface& m_device;
    const RotaryDialProperties& m_dial;
};

// Gives one of the ballasts that clash at an address a random free address.
class DaliBallastClashResolutionPage : public HelperProgressPage
{
    Q_OBJECT

public:
    DaliBallastClashResolutionPage(HelperWidget* helper, AbstractDaliDiscoveryDeviceInterface& deviceInterface);

    // A short address 0-63.
    void setClashAddress(int address) { m_clashAddress = address; }
    int clashAddress() const { return m_clashAddress; }

private:
    int m_clashAddress = -1;
};

// Commissions the DALI ballasts of one DALI universe: checks the controller, logs in when
// needed, searches the bus, lets the user change addresses, resolve clashes and address or
// readdress the ballasts, then assigns fixture types and patches them as one undoable step.
// The bus changes at once; the project only when the patch is committed.
class DaliDiscoveryHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId : HelperPageId
    {
        StartPage = 0,
        LoginPage = 1,
        SearchPage = 2,
        BallastsPage = 3,
        AddressPage = 4,
        ClashPage = 5,
        AddressBallastsPage = 6,
        ReaddressAllPage = 7,
        OverwritePage = 8,
        AutoAssignPage = 9,
        AssignTypesPage = 10,
    };

    using Services = DeviceServices;

    // The bus is reached through the devices; the ballast types come from the fixture library.
    DaliDiscoveryHelper(int universeId, const HelperContext<DeviceServices>& context, FixtureLibrary* fixtureLibrary,
                        QWidget* parent = nullptr);
    ~DaliDiscoveryHelper() override;

    void retranslateUi() override;
    HelperNavigationMask enabledButtons() const override;
    QString disabledReason(HelperNavigation button) const override;
    void updateIcons() override;

    DaliDiscoveryHelperEngine& engine() const { return *m_engine; }
    // The device interface the helper created; tests give it their clock.
    DaliDiscoveryDeviceInterface* deviceInterface() const { return m_device; }
    DaliDiscoveryStartPage* startPage() const { return m_start; }
    NodeLoginPage* loginPage() const { return m_login; }
    HelperProgressPage* searchPage() const { return m_search; }
    DiscoveredDaliBallastsPage* ballastsPage() const { return m_ballasts; }
    DaliBallastAddressPage* addressPage() const { return m_address; }
    DaliBallastClashResolutionPage* clashPage() const { return m_clash; }
    HelperProgressPage* addressBallastsPage() const { return m_addressBallasts; }
    HelperProgressPage* readdressAllPage() const { return m_readdressAll; }
    ConfirmDaliPatchOverwritePage* overwritePage() const { return m_overwrite; }
    AutoAssignDaliBallastTypesPage* autoAssignPage() const { return m_autoAssign; }
    AssignDaliBallastTypesPage* assignTypesPage() const { return m_assignTypes; }

private:
    void createDiscoveryPages();
    void createAddressingPages();
    void createPatchingPages();
    void startDiscovery();
    void onBallastActivated(uint address);
    void showTypePages();
    bool confirm(const QString& title, const QString& text, const QString& confirmText);
    bool returnToBallasts();
    void onBusOperationComplete();
    // On the ballasts page with nothing found: there is nothing to patch.
    bool hasNothingToPatch() const;

    HelperContext<DeviceServices> m_context;
    Archive::ObjectId m_universe;
    DaliDiscoveryDeviceInterface* m_device = nullptr;
    DaliDiscoveryHelperEngine* m_engine = nullptr;
    DaliDiscoveryStartPage* m_start = nullptr;
    NodeLoginPage* m_login = nullptr;
    HelperProgressPage* m_search = nullptr;
    DiscoveredDaliBallastsPage* m_ballasts = nullptr;
    DaliBallastAddressPage* m_address = nullptr;
    DaliBallastClashResolutionPage* m_clash = nullptr;
    HelperProgressPage* m_addressBallasts = nullptr;
    HelperProgressPage* m_readdressAll = nullptr;
    ConfirmDaliPatchOverwritePage* m_overwrite = nullptr;
    AutoAssignDaliBallastTypesPage* m_autoAssign = nullptr;
    AssignDaliBallastTypesPage* m_assignTypes = nullptr;
};
