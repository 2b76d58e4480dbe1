#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "appengine/services/helper_context.h"
#include "comms/rdm_types.h"
#include "output/universe_address.h"
#include "patch/patch_index.h"
#include "widgets/util/helper/helper_widget.h"

class AbstractRdmDiscoveryHelperInterface;
class DeviceServices;
class FixtureLibrary;
class HelperInfoPage;
class HelperProgressPage;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class QAction;
class RdmDiscoveryDeviceModel;
class RdmKeyMappingModel;

// What the RDM discovery helper decides and does, apart from its pages: the discovered
// devices with their types and new addresses, the user's two choices, readdressing the
// devices (and waiting until each reports its new start address) and the commit of the
// patch as one undoable step. Nothing touches the project before the commit. GUI thread.
class RdmDiscoveryHelperModel : public QObject
{
    Q_OBJECT

public:
    // Milliseconds of some steady clock.
    using Clock = std::function<int64_t()>;
    // How long the devices have to report the start address they were given.
    static constexpr int64_t READDRESS_CONFIRM_MS = 10000;

    // How the last readdress ended for one device.
    struct ReaddressFailure
    {
        Rdm::DeviceId uid;
        uint32_t requested = 0; // 0-based
        // The start address the device reported instead (1-based), 0 when it sent nothing.
        uint32_t reported = 0;
    };

    // The helper interface stays the caller's and must outlive the model.
    RdmDiscoveryHelperModel(const EditingContext& editing, FixtureLibrary* fixtureLibrary,
                            const UniverseAddress& address, AbstractRdmDiscoveryHelperInterface& interface,
                            QObject* parent = nullptr);
    ~RdmDiscoveryHelperModel() override;

    bool keepExisting = false;
    bool keepPerfectClashes = false;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void discover(ProgressHandler& progress);
    void setDevices();
    bool hasUnknownTypes() const;
    void assignTypes();
    bool hasExistingPatch() const;
    bool isAuthenticated() const;
    void applyExistingPatch();
    bool hasConflicts() const;
    bool hasPerfectClashes() const;
    void resetAddresses();
    bool needsReaddressing() const;
    // True only when every device that has to move found a free range of its own.
    bool autoAddress();
    // Sends the new start addresses, then waits until each device reports it (or the
    // time is up, or the user cancels); true when all of them did.
    bool readdress(ProgressHandler& progress);
    bool hasCapacityForPatch() const;
    uint32_t patchCapacity() const;
    bool commit();

    const std::vector<ReaddressFailure>& readdressFailures() const { return m_readdressFailures; }
    // Whether the devices' addresses are settled: nothing to readdress, or a readdress that
    // every device confirmed since the addresses were last worked out.
    bool addressesConfirmed() const;
    // After a readdress the devices stand where they confirmed (or said) they are, not where
    // discovery found them: a choice made again (Back) starts from there. Rebuilds the
    // devices from the controller's list with their types and the existing patch; nothing
    // when no address went out since the devices were last built.
    void takeNewAddresses();

    FixtureLibrary* fixtureLibrary() const { return m_fixtureLibrary; }
    const UniverseAddress& universeAddress() const { return m_address; }
    AbstractRdmDiscoveryHelperInterface& interface() const { return m_interface; }
    RdmDiscoveryDeviceModel* deviceModel() const { return m_devices; }
    RdmKeyMappingModel* keyMappingModel() const { return m_keys; }
    const PatchIndex& patchToRemove() const { return m_patchToRemove; }
    QAction* discoverAction() const { return m_discover; }
    void retranslate();

signals:
    void controllerChanged();

private:
    int64_t now() const;
    void restoreUnconfirmedAddresses();

    EditingContext m_editing;
    FixtureLibrary* m_fixtureLibrary;
    UniverseAddress m_address;
    AbstractRdmDiscoveryHelperInterface& m_interface;
    RdmDiscoveryDeviceModel* m_devices;
    RdmKeyMappingModel* m_keys;
    PatchIndex m_patchToRemove;
    QAction* m_discover;
    Clock m_clock;
    std::vector<ReaddressFailure> m_readdressFailures;
    bool m_readdressConfirmed = false;
    // Some start address went out since the devices were last built.
    bool m_addressesSent = false;
};

class RdmDiscoveryStartPage;
class RdmDiscoveredDevicesPage;
class RdmFixtureTypesPage;
class RdmSelectFixtureTypePage;
class ExistingPatchPage;
class KeepPerfectClashesPage;
class BestFitFailedPage;
class ConfirmReaddressPage;
class ConfirmPatchPage;

// "Discover Fixtures": finds the RDM devices on one output universe of the project's
// controller and patches them, readdressing those that clash.
class RdmDiscoveryHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId : HelperPageId
    {
        StartPage = 0,
        LoginPage,
        DiscoveringPage,
        DiscoveredDevicesPage,
        FixtureTypesPage,
        SelectFixtureTypePage,
        ExistingPatchChoicePage,
        KeepPerfectClashesChoicePage,
        BestFitFailedInfoPage,
        ConfirmReaddressDevicesPage,
        ReaddressingPage,
        InsufficientCapacityPage,
        ConfirmPatchFixturesPage,
        ReaddressFailedPage,
    };

    using Services = DeviceServices;

    // The devices are found through the node table; their types come from the fixture library.
    RdmDiscoveryHelper(const HelperContext<DeviceServices>& context, FixtureLibrary* fixtureLibrary,
                       const UniverseAddress& address, QWidget* parent = nullptr);
    // With an interface made by the caller (tests), which the helper takes.
    RdmDiscoveryHelper(const HelperContext<DeviceServices>& context, FixtureLibrary* fixtureLibrary,
                       const UniverseAddress& address, std::unique_ptr<AbstractRdmDiscoveryHelperInterface> interface,
                       QWidget* parent = nullptr);
    ~RdmDiscoveryHelper() override;

    RdmDiscoveryHelperModel& model() const { return *m_model; }
    NodeLoginPage* loginPage() const { return m_login; }
    void retranslateUi() override;

    // The universe of a project universe object; none (kind 0) when it is gone.
    static UniverseAddress addressOfUniverse(int32_t universeId);

protected:
    void nextPage(HelperPageId id) override;

private:
    void buildPages();
    void startDiscovery();
    void continueWithKnownTypes();
    void checkConflicts();
    void addressDevices();
    void continueWithCapacity();
    void afterReaddress();

    NodeController* m_nodes;
    std::unique_ptr<AbstractRdmDiscoveryHelperInterface> m_interface;
    std::unique_ptr<RdmDiscoveryHelperModel> m_model;
    RdmDiscoveryStartPage* m_start = nullptr;
    NodeLoginPage* m_login = nullptr;
    HelperProgressPage* m_discovering = nullptr;
    RdmDiscoveredDevicesPage* m_discovered = nullptr;
    RdmFixtureTypesPage* m_types = nullptr;
    RdmSelectFixtureTypePage* m_select = nullptr;
    ExistingPatchPage* m_existing = nullptr;
    KeepPerfectClashesPage* m_clashes = nullptr;
    BestFitFailedPage* m_bestFit = nullptr;
    ConfirmReaddressPage* m_confirmReaddress = nullptr;
    HelperProgressPage* m_readdressing = nullptr;
    HelperInfoPage* m_capacity = nullptr;
    ConfirmPatchPage* m_confirmPatch = nullptr;
    HelperInfoPage* m_readdressFailed = nullptr;
};
