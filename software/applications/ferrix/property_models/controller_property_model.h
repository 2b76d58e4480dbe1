#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtGui/QIcon>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>

#include "cloud/cloud_types.h"
#include "comms/node_info.h"
#include "core/software_version.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "output/node_key.h"

class NodeController;
class NodeWatcher;
class PatchUsage;
class QMenu;
class FlavourDefinition;
class NodeController;
class ZelvoCloudFacade;

// What the controller reports of the project it runs.
struct ControllerProjectReport
{
    // Null while it runs none.
    QUuid projectId;
    uint32_t provenanceRecord = 0;
    QString projectName;
};

// The network side of one watched controller, as the controller page needs it. The
// engine's implementation follows a NodeWatcher; tests feed their own.
class ControllerNodeState : public QObject
{
    Q_OBJECT

public:
    virtual void setNodeKey(const NodeKey& key) = 0;
    virtual const NodeKey& nodeKey() const = 0;
    virtual NodeInfo nodeInfo() const = 0;
    virtual QString displayName() const = 0;
    virtual bool isFound() const = 0;
    virtual bool isOnLocalNetwork() const = 0;
    virtual bool isOnRemoteSite() const = 0;
    // True also when the controller needs no login: the one reading of its security that
    // the page shares with the helpers (NodeController::needsLogin).
    virtual bool isAuthenticated() const = 0;
    // The controller asked for a login and someone is logged in (who can log out).
    virtual bool isLoggedIn() const = 0;
    // A session with the controller is open (and, where it asks for one, logged in).
    virtual bool hasSession() const = 0;
    virtual bool isInTestMode() const = 0;
    virtual bool holdsOverrides(const QUuid& projectId) const = 0;
    virtual std::optional<ControllerProjectReport> projectReport() const = 0;
    virtual bool logout() = 0;

signals:
    void nodeChanged();
};

// The controller page's model: the project's one controller (id 0 of array 19) as seen on
// the network, whether it runs this project, and the commissioning actions. Read-only:
// every change goes through an action. Made once by the engine. GUI thread only.
class ControllerPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum ProjectState : int32_t
    {
        Unknown = 0,
        NoProject = 1,
        TestPattern = 2,
        DifferentProject = 3,
        OlderVersion = 4,
        NewerVersion = 5,
        SameVersion = 6,
    };
    Q_ENUM(ProjectState)

    enum Property
    {
        Name = 0,
        SerialNumber = 1,
        Capacity = 2,
        Online = 3,
        OnLocalNetwork = 4,
        HasOverrides = 5,
        RemoteSiteStatus = 6,
        OnRemoteSite = 7,
        SiteName = 8,
        FirmwareVersion = 9,
        IpAddress = 10,
        ProjectStateProperty = 11,
        RemoteProjectName = 12,
    };
    enum ActionId
    {
        ChangeController = 0,
        Beacon = 1,
        UploadProject = 2,
        ReloadFirmware = 3,
        ConfigureController = 4,
        ViewLog = 5,
        ViewWebInterface = 6,
        RemoteSite = 7,
        AddToRemoteSite = 8,
        LogIn = 9,
        LogOut = 10,
        ChangeAuthentication = 11,
        DownloadAndApply = 12,
        ConfigureInputs = 13,
    };
    static constexpr int ACTION_COUNT = 14;

    // The helpers the actions open belong to the helper framework, which hands the model
    // the way to run them modally (with the cached serial number and the watched key).
    using HelperRunner = std::function<void(ActionId, const QString& serialNumber, const NodeKey& key)>;

    // What the model reads besides the controller: the controller table it follows unless
    // given a node state, the remote site, and the product's rotary-dial labels. Any may be
    // null; the model then shows no site and no run label.
    struct Members
    {
        NodeController* nodeController = nullptr;
        ZelvoCloudFacade* cloudFacade = nullptr;
        const FlavourDefinition* flavour = nullptr;
        // The patch's load, whose changes are announced as a change of the capacity row;
        // null: the fit is read again only when the controller reports anew.
        PatchUsage* patchUsage = nullptr;
    };

    explicit ControllerPropertyModel(const Members& members, std::unique_ptr<ControllerNodeState> node = nullptr,
                                     QObject* parent = nullptr);
    ~ControllerPropertyModel() override;

    QVariant value(int propertyId) const override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;

    // The text of the current project state for the named device.
    QString projectStateText(const QString& deviceName) const;
    // The same, safe to show as a tool tip: names the network reported are escaped.
    QString projectStateToolTip(const QString& deviceName) const;
    // The controller's name for a tool tip, escaped likewise.
    QString nameToolTip() const;

    void setHelperRunner(HelperRunner runner) { m_helperRunner = std::move(runner); }
    // The actions the engine owns elsewhere (the beacon, the remote-site configuration).
    void setSharedActions(QAction* beacon, QAction* remoteSite);

    void onProjectActivated();
    void onProjectDeactivated();
    void refreshFromProject();
    void updateOverrides();
    void updateProjectState();
    void updateIcons();

    ControllerNodeState* nodeState() const { return m_node.get(); }
    // That the project's patch no longer fits the capacity the controller reports, with
    // both numbers; empty while it fits or no capacity is reported.
    QString patchFitText() const;
    // The address the web interface opens at; empty while none may be opened.
    QUrl webInterfaceUrl() const;
    // The web interface of a controller at the address with its ports (0: none): over
    // HTTPS where it offers it, without the scheme's own port (80 or 443).
    static QUrl webInterfaceUrlFor(const QHostAddress& address, uint16_t httpPort, uint16_t httpsPort);

private:
    void onNodeChanged();
    // Why View web interface is off.
    QString webInterfaceOffText() const;
    void runHelper(ActionId id);
    void openWebInterface();
    bool hasProjectConnection() const;
    void updateUploadIcon();
    void updateUploadTexts();
    QString stateText(const QString& deviceName, bool forToolTip) const;

    ZelvoCloudFacade* m_cloudFacade;
    const FlavourDefinition* m_flavour;
    // Told what the controller reports, so that one capacity serves the whole program.
    PatchUsage* m_patchUsage;
    std::unique_ptr<ControllerNodeState> m_node;
    HelperRunner m_helperRunner;

    QString m_networkName;
    QString m_serialNumber;
    // As stored on the project's controller when it was assigned.
    uint32_t m_capacity = 0;
    // What the found controller reports now (0: none); empty while it is not found.
    std::optional<uint32_t> m_reportedCapacity;
    uint32_t m_stateBits = 0;
    Cloud::DeviceStatusFlags m_remoteSiteStatus;
    QString m_siteName;
    SoftwareVersion m_firmware;
    QHostAddress m_address;
    QUrl m_webInterfaceUrl;
    ProjectState m_projectState = Unknown;
    bool m_projectOpen = false;
    QString m_remoteProjectName;

    QAction* m_actions[ACTION_COUNT] = {};
    std::unique_ptr<QMenu> m_authenticationMenu;
    QIcon m_uploadIcon;
    QIcon m_uploadDirtyIcon;
};

Q_DECLARE_METATYPE(ControllerPropertyModel::ProjectState)
