#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "stream/bitvector.h"
#include "widgets/util/helper/helper_widget.h"

class CloudConnection;
class CloudConnectionHelperModule;
class DeviceServices;
class FindDevicePage;
class HelperInfoPage;
class OnlineCloudProviderLibrary;
class PrepareControllerHelperModule;
class ValidatePatchHelperPage;

// What the assign-controller helper decides: the chosen controller (its key and patch
// capacity), the project controller's load with and without the universes the user chose
// to unpatch, and a remote-site connection changed on the way. Nothing reaches the
// project before commit, except a new remote-site connection, which the controller list
// needs at once (it is part of the helper's undo scope).
class AssignControllerHelperModel : public QObject
{
    Q_OBJECT

public:
    // Universe ids 0 to 79 can be unpatched; the set never grows past them.
    static constexpr size_t UNPATCH_BITS = 80;

    explicit AssignControllerHelperModel(const HelperContext<DeviceServices>& context, QObject* parent = nullptr);
    ~AssignControllerHelperModel() override;

    void setNodeKey(const NodeKey& key);
    // False (nothing changes) for a universe outside the set.
    bool setUnpatchUniverse(uint32_t universe, bool unpatch);
    bool isUnpatched(uint32_t universe) const;
    const bitvector& unpatchSet() const { return m_unpatch; }
    void commitCloudConnection(std::shared_ptr<CloudConnection> connection);
    bool commit();
    // The checked universes unpatched for the controller already assigned, with the
    // capacity it reports stored: one undo step; false when nothing was unpatched.
    bool commitUnpatching();

    int excessChannelCount() const;
    bool hasExcess() const { return excessChannelCount() > 0; }
    bool hasDevice() const;
    // The chosen controller needs no configuration first: it is off the local network, or
    // initialised there with a matching network and firmware.
    bool isReady() const;
    bool canAssign() const;
    bool isChanged() const;

    NodeEditor& editor() { return m_editor; }
    const NodeEditor& editor() const { return m_editor; }
    const std::shared_ptr<CloudConnection>& cloudConnection() const { return m_connection; }
    int capacity() const { return m_capacity; }
    int currentLoad() const { return m_currentLoad; }
    int loadAfterUnpatching() const { return m_loadAfterUnpatching; }
    // The identifier the project's controller is assigned now.
    static QString projectIdentifier();

signals:
    void cloudConnectionChanged(std::shared_ptr<const CloudConnection> cloudConnection);
    void excessChannelCountChanged();

private:
    void readCapacity();
    void recomputeLoad();

    EditingContext m_editing;
    NodeEditor m_editor;
    std::shared_ptr<CloudConnection> m_connection;
    bool m_connectionChanged = false;
    int m_capacity = 0;
    int m_currentLoad = 0;
    int m_loadAfterUnpatching = 0;
    bitvector m_unpatch = bitvector(UNPATCH_BITS);
};

// The discovered controllers with a check mark on the chosen one, the find-by-address
// card and the remote-site card.
class AssignControllerHelperPage : public DiscoveredControllerHelperPage
{
    Q_OBJECT

public:
    AssignControllerHelperPage(HelperWidget* helper, const DeviceServices& devices, AssignControllerHelperModel& model);

    void updateTitle() override;
};

// Chooses which controller found on the network, by address or through a remote site, is
// the project's controller. A controller too small for the patch leads to the page on
// which whole universes are unpatched until the patch fits; Finish assigns the controller
// and unpatches them in one undo step.
class AssignControllerHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        WELCOME_PAGE = 0,
        SELECT_PAGE = 1,
        FIND_PAGE = 2,
        VALIDATE_PAGE = 3,
    };

    using Services = DeviceServices;

    // The remote-site pages offer the providers of the library.
    AssignControllerHelper(const HelperContext<DeviceServices>& context, OnlineCloudProviderLibrary* cloudProviders,
                           QWidget* parent = nullptr);
    ~AssignControllerHelper() override;

    // Before the helper runs: a first page with the reason it was opened.
    void setWelcomeText(const QString& title, const QString& subtitle);

    bool initialise() override;
    void retranslateUi() override;
    bool canAccept() override;
    HelperNavigationMask enabledButtons() const override;
    QString disabledReason(HelperNavigation button) const override;

    AssignControllerHelperModel& model() { return m_model; }
    HelperInfoPage* welcomePage() const { return m_welcome; }
    AssignControllerHelperPage* selectPage() const { return m_select; }
    FindDevicePage* findPage() const { return m_find; }
    ValidatePatchHelperPage* validatePage() const { return m_validate; }
    CloudConnectionHelperModule& cloudModule() { return *m_cloudModule; }
    PrepareControllerHelperModule& prepareModule() { return *m_prepareModule; }

private:
    void createPages(const HelperContext<DeviceServices>& context, OnlineCloudProviderLibrary* cloudProviders);
    void updateSelectButtons();
    void updatePrepareButtons();
    bool holdsChanges() const;
    // On the list with the controller as the project has it and nothing kept: nothing to commit.
    bool hasNothingToCommit() const;

    AssignControllerHelperModel m_model;
    HelperInfoPage* m_welcome = nullptr;
    AssignControllerHelperPage* m_select = nullptr;
    FindDevicePage* m_find = nullptr;
    ValidatePatchHelperPage* m_validate = nullptr;
    std::unique_ptr<CloudConnectionHelperModule> m_cloudModule;
    std::unique_ptr<PrepareControllerHelperModule> m_prepareModule;
};
