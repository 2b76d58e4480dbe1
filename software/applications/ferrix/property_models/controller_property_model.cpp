/*
 * Combines two sources into one set of properties and actions: the controller recorded in the open
 * project, and the same controller as seen on the network. refreshFromProject takes the serial
 * number from the archive and points the node state at it; from then on nodeChanged leads to
 * onNodeChanged, which re-reads the node, compares it with the cached members and announces the
 * differences. value() and flags() work mostly from that cache, with m_stateBits deciding which
 * answers are known at all. Actions that need a dialog are passed to m_helperRunner, while logging
 * out and opening the web interface are done here. Closing the project empties the cache and
 * clears the node key.
 */
#include "property_models/controller_property_model.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidgetAction>

#include "appengine/flavour_definition.h"
#include "appengine/main_window_host.h"
#include "appengine/patch_usage.h"
#include "appengine/usage_tracker.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_cloud_facade.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/state/tool_button_without_menu_arrow.h"
#include "output/controller.h"
#include "project/edition_constants.h"
#include "project/project_provenance.h"
#include "widgets/action_texts.h"

namespace controller_model {

// The model code of the project's controllers on the network.
constexpr uint8_t CONTROLLER_MODEL_CODE = 7;
// Bits of m_stateBits, one for each yes-or-no fact kept about the node. Keeping the last answers
// lets onNodeChanged tell a real change from a repeated signal.
constexpr uint32_t FOUND = 0x1;
constexpr uint32_t LOCAL = 0x2;
constexpr uint32_t REMOTE = 0x4;
constexpr uint32_t ON_SITE = 0x8;
constexpr uint32_t OVERRIDES = 0x10;
// The node has a session, which vouches for its address as discovery alone does not.
constexpr uint32_t SESSION = 0x20;

// Names the class's translation context by hand, because this is a free function without the
// class's tr().
QString notFoundText()
{
    return QCoreApplication::translate("ControllerPropertyModel", "The controller is not found on the network.");
}

// Why the network's side is out of reach: no controller to look for, or not found.
QString unreachableText(const QString& serialNumber)
{
    if (serialNumber.isEmpty())
        return QCoreApplication::translate("ControllerPropertyModel", "No %1 is assigned to the project.")
            .arg(QString(EditionConstants::controllerProductName));
    return notFoundText();
}

// Follows the controller through the engine's node controller.
class WatcherNodeState : public ControllerNodeState
{
public:
    // The node controller is kept next to the watcher because logging out is asked of it directly.
    explicit WatcherNodeState(NodeController* controller) : m_controller(controller), m_watcher(controller)
    {
        connect(&m_watcher, &NodeWatcher::nodeChanged, this, &ControllerNodeState::nodeChanged);
    }
    void setNodeKey(const NodeKey& key) override { m_watcher.setNodeKey(key); }
    const NodeKey& nodeKey() const override { return m_watcher.nodeKey(); }
    NodeInfo nodeInfo() const override { return m_watcher.nodeInfo(); }
    QString displayName() const override { return m_watcher.displayName(); }
    bool isFound() const override { return m_watcher.isFound(); }
    bool isOnLocalNetwork() const override { return m_watcher.isOnLocalNetwork(); }
    bool isOnRemoteSite() const override { return m_watcher.isOnRemoteSite(); }
    bool isAuthenticated() const override { return m_watcher.isAuthenticated(); }
    // Narrower than isAuthenticated(): a controller without security is authenticated with no user
    // name. Offering "Log out" there would make no sense, so the user name decides.
    bool isLoggedIn() const override { return !m_watcher.loggedInUser().isEmpty(); }
    // A controller without security grants its session access at once; a secured one only
    // once someone logs in.
    bool hasSession() const override { return m_watcher.isConnected() && m_watcher.isAuthenticated(); }
    bool isInTestMode() const override { return m_watcher.isInTestMode(); }
    bool holdsOverrides(const QUuid& projectId) const override
    {
        return m_watcher.hasUnappliedOverrides(projectId);
    }
    std::optional<ControllerProjectReport> projectReport() const override
    {
        // No report without a live connection. The model turns this into the state Unknown and an
        // empty remote project name.
        if (!m_watcher.isFound() || !m_watcher.isConnected())
            return std::nullopt;
        const StatusRecord& status = m_watcher.status();
        ControllerProjectReport report;
        // With no project loaded the id stays null, and updateProjectState relies on that to tell
        // "no project" from "a different project".
        if (status.configuration & StatusRecord::CONFIG_PROJECT_LOADED)
            report.projectId = status.projectId;
        report.provenanceRecord = status.value32;
        report.projectName = status.projectName;
        return report;
    }
    // The null check lets the model run without a node controller; logging out then simply reports
    // false.
    bool logout() override { return m_controller && m_controller->logout(m_watcher.nodeKey()); }

private:
    NodeController* m_controller;
    NodeWatcher m_watcher;
};

// The log-in state button: a click on its icon opens the menu at once.
class ChangeAuthenticationAction : public QWidgetAction
{
public:
    using QWidgetAction::QWidgetAction;

protected:
    // Qt calls this for a container the action is added to, and the button belongs to the parent
    // given.
    QWidget* createWidget(QWidget* parent) override
    {
        auto* button = new ToolButtonWithoutMenuArrow(parent);
        button->setDefaultAction(this);
        // Set after the default action, because assigning an action that has a menu can itself
        // change the popup mode.
        button->setPopupMode(QToolButton::InstantPopup);
        return button;
    }
};

QString controllerProductName()
{
    return QString::fromLatin1(MainWindowHost::CONTROLLER_PRODUCT_NAME);
}

} // namespace controller_model

using namespace controller_model;

// A node state passed in is used as it is, which lets the model run on something other than the
// live network; without one it follows the node controller.
ControllerPropertyModel::ControllerPropertyModel(const Members& members, std::unique_ptr<ControllerNodeState> node,
                                                 QObject* parent)
    : AbstractPropertyModel(parent)
    , m_cloudFacade(members.cloudFacade)
    , m_flavour(members.flavour)
    , m_patchUsage(members.patchUsage)
    , m_node(node ? std::move(node) : std::make_unique<WatcherNodeState>(members.nodeController))
{
    qRegisterMetaType<ControllerPropertyModel::ProjectState>("ControllerPropertyModel::ProjectState");

    // Makes an action owned by the model, files it under its id and returns it, so that its first
    // state can be set on the same line.
    const auto make = [this](ActionId id, auto handler) {
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, this, handler);
        m_actions[id] = action;
        return action;
    };
    make(ChangeController, [this] { runHelper(ChangeController); });
    QAction* upload = make(UploadProject, [this] {
        // Off for as long as the helper runs, so that the menu entry or its shortcut cannot start
        // a second upload from within the first.
        m_actions[UploadProject]->setEnabled(false);
        runHelper(UploadProject);
        m_actions[UploadProject]->setEnabled(true);
    });
    // Stays off until onProjectActivated, as there is nothing to upload before a project is open.
    upload->setEnabled(false);
    upload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    make(ReloadFirmware, [this] { runHelper(ReloadFirmware); });
    make(ConfigureController, [this] { runHelper(ConfigureController); });
    make(ViewLog, [this] { runHelper(ViewLog); });
    make(ViewWebInterface, [this] { openWebInterface(); });
    // This action and the log-in ones start hidden; onNodeChanged shows them once the node's state
    // calls for them.
    make(AddToRemoteSite, [this] { runHelper(AddToRemoteSite); })->setVisible(false);
    make(LogIn, [this] { runHelper(LogIn); })->setVisible(false);
    make(LogOut, [this] { m_node->logout(); })->setVisible(false);
    // A QMenu can have only a widget as its parent, and the model is none, so the menu is held by
    // a unique_ptr instead.
    m_authenticationMenu = std::make_unique<QMenu>();
    m_authenticationMenu->addAction(m_actions[LogOut]);
    // Made without the helper above because it is a widget action with no handler of its own: a
    // click opens the menu holding "Log out".
    auto* change = new ChangeAuthenticationAction(this);
    change->setMenu(m_authenticationMenu.get());
    change->setVisible(false);
    m_actions[ChangeAuthentication] = change;
    make(DownloadAndApply, [this] { runHelper(DownloadAndApply); })->setEnabled(false);
    make(ConfigureInputs, [this] { runHelper(ConfigureInputs); });
    m_actions[ViewWebInterface]->setEnabled(false);

    if (m_cloudFacade)
        setSharedActions(nullptr, m_cloudFacade->action());
    // Has to follow the creation of the actions, since it sets texts on them without checking for
    // null.
    retranslate();
    // Under its title, which the texts have just given it.
    setEnabledOrSayWhy(m_actions[ViewWebInterface], false, unreachableText(m_serialNumber));
    // Connected once the actions exist, because onNodeChanged uses them unchecked.
    connect(m_node.get(), &ControllerNodeState::nodeChanged, this, &ControllerPropertyModel::onNodeChanged);
    if (m_cloudFacade) {
        // flags() asks the cloud facade whether it is connected to the site, and no node change
        // accompanies that, so it needs its own notification.
        connect(m_cloudFacade, &ZelvoCloudFacade::connectedToSiteChanged, this,
                [this] { notifyFlagsChanged(OnRemoteSite); });
    }
    if (members.patchUsage) {
        // The capacity itself does not depend on the usage, but patchFitText() compares the two.
        // Announcing Capacity tells views to ask for that text again.
        connect(members.patchUsage, &PatchUsage::usageChanged, this, [this] { notifyValueChanged(Capacity); });
    }
}

ControllerPropertyModel::~ControllerPropertyModel()
{
    // The menu goes first: it holds an action of ours.
    m_authenticationMenu.reset();
}

// These actions are made elsewhere and merely referenced here. A null argument leaves the entry as
// it was, so the constructor can pass the remote site's action alone and the beacon's can follow
// in a later call.
void ControllerPropertyModel::setSharedActions(QAction* beacon, QAction* remoteSite)
{
    if (beacon)
        m_actions[Beacon] = beacon;
    if (remoteSite)
        m_actions[RemoteSite] = remoteSite;
}

void ControllerPropertyModel::retranslate()
{
    const QString product = controllerProductName();
    setActionTextAndToolTip(m_actions[ChangeController], tr("Change controller..."),
                            tr("Select a different %1").arg(product));
    updateUploadTexts();
    setActionTextAndToolTip(m_actions[ReloadFirmware], tr("Reload firmware..."),
                            tr("Reload controller firmware to match current software"));
    setActionTextAndToolTip(m_actions[ConfigureController], tr("Configure controller..."),
                            tr("View and manage controller settings"));
    setActionTextAndToolTip(m_actions[ViewLog], tr("View log..."), tr("View recent controller activity"));
    setActionTextAndToolTip(m_actions[ViewWebInterface], tr("View web interface"),
                            tr("Access the controller's web pages for troubleshooting and status information"));
    setActionTextAndToolTip(m_actions[AddToRemoteSite], tr("Add to Remote Site..."), QString());
    setActionTextAndToolTip(m_actions[LogIn], tr("Log in..."),
                            tr("Security is enabled: log in to access restricted functions"));
    setActionTextAndToolTip(m_actions[LogOut], tr("Log out"), tr("End secure access for this session"));
    // The log-in state button shows only its icon: its tip says what the click offers.
    m_actions[ChangeAuthentication]->setToolTip(tr("Log out of the %1").arg(product));
    setActionTextAndToolTip(m_actions[DownloadAndApply], tr("Download and apply..."),
                            tr("Download overrides from the device and apply them to the project"));
    setActionTextAndToolTip(m_actions[ConfigureInputs], tr("Configure inputs..."),
                            tr("Choose between analog, digital and contact closure for %1 inputs").arg(product));
}

// The entry is in the main menu before any project is open: off, it says why.
void ControllerPropertyModel::updateUploadTexts()
{
    // The tip depends on m_projectOpen, so the flag must be set before this is called.
    setActionTextAndToolTip(m_actions[UploadProject], tr("Upload project..."),
                            m_projectOpen ? tr("Upload current programming to the controller")
                                          : tr("Open a project first: the open project is what is uploaded"));
}

void ControllerPropertyModel::updateIcons()
{
    // Both upload icons are kept, so that updateUploadIcon can swap them on a state change without
    // going to the theme again.
    m_uploadIcon = ZelvoAppTheme::icon(QStringLiteral("upload_project"));
    m_uploadDirtyIcon = ZelvoAppTheme::icon(QStringLiteral("upload_project_dirty"));
    m_actions[ReloadFirmware]->setIcon(ZelvoAppTheme::icon(QStringLiteral("upload_firmware")));
    m_actions[ConfigureController]->setIcon(ZelvoAppTheme::icon(QStringLiteral("configure_controller")));
    m_actions[ViewLog]->setIcon(ZelvoAppTheme::icon(QStringLiteral("view_log")));
    m_actions[ViewWebInterface]->setIcon(ZelvoAppTheme::icon(QStringLiteral("view_web_interface")));
    m_actions[LogIn]->setIcon(ZelvoAppTheme::icon(QStringLiteral("log_in")));
    m_actions[ChangeAuthentication]->setIcon(ZelvoAppTheme::icon(QStringLiteral("log_out")));
    // Puts the newly loaded icon on the action; without it the old one would stay until the next
    // state change.
    updateUploadIcon();
}

void ControllerPropertyModel::updateUploadIcon()
{
    // Unknown counts as not dirty: the mark is shown only when the controller has reported
    // something other than this version, be it no project, a test pattern, another project or
    // another version.
    const bool dirty = m_projectState != Unknown && m_projectState != SameVersion;
    m_actions[UploadProject]->setIcon(dirty ? m_uploadDirtyIcon : m_uploadIcon);
}

QList<int> ControllerPropertyModel::propertyIds() const
{
    QList<int> ids;
    // Relies on the ids being consecutive. A new property has to lie between these two, or it is
    // missing here and from the reset in onProjectDeactivated.
    for (int id = Name; id <= RemoteProjectName; ++id)
        ids.append(id);
    return ids;
}

QAction* ControllerPropertyModel::action(int actionId) const
{
    // An id outside the array gives null instead of reading past its end.
    return actionId >= 0 && actionId < ACTION_COUNT ? m_actions[actionId] : nullptr;
}

// Both can be missing: the facade altogether, or its connection for the moment.
bool ControllerPropertyModel::hasProjectConnection() const
{
    return m_cloudFacade && m_cloudFacade->connection() != nullptr;
}

// An invalid variant means "not known", which differs from false or empty. OnLocalNetwork, for
// instance, is invalid while the controller is not found and false when it is found elsewhere.
QVariant ControllerPropertyModel::value(int propertyId) const
{
    const bool found = m_stateBits & FOUND;
    const bool local = m_stateBits & LOCAL;
    switch (propertyId) {
    case Name:
        // A controller named "Lobby" with serial number 1234 is shown as "Lobby (1234)". Without a
        // network name the node's display name is used, and without a serial number there is
        // nothing to name.
        if (!m_networkName.isEmpty())
            return QStringLiteral("%1 (%2)").arg(m_networkName, m_serialNumber);
        return m_serialNumber.isEmpty() ? QString() : m_node->displayName();
    case SerialNumber: return m_serialNumber;
    case Capacity:
        // What the controller reports once it is found, which may have changed since it was
        // assigned; invalid while it reports none.
        if (m_reportedCapacity)
            return *m_reportedCapacity != 0 ? QVariant::fromValue(uint(*m_reportedCapacity)) : QVariant();
        // Reached while nothing has been reported, so the project's own figure stands. With 1024
        // in the project and 2048 reported, the value goes from 1024 to 2048 when the controller
        // is found; a reported 0 makes it invalid instead.
        return QVariant::fromValue(uint(m_capacity));
    // With no controller assigned the question has no answer, so the value is invalid and not
    // false.
    case Online: return m_serialNumber.isEmpty() ? QVariant() : QVariant(found);
    case OnLocalNetwork: return found ? QVariant(local) : QVariant();
    case HasOverrides: return bool(m_stateBits & OVERRIDES);
    case RemoteSiteStatus:
        return hasProjectConnection() ? QVariant::fromValue(m_remoteSiteStatus) : QVariant();
    case OnRemoteSite: return bool(m_stateBits & ON_SITE);
    case SiteName: return m_siteName;
    case FirmwareVersion: return found ? QVariant::fromValue(m_firmware) : QVariant();
    case IpAddress:
        // Only an address a logged-in session confirmed, never one from discovery alone.
        return local && !m_address.isNull() && (m_stateBits & SESSION) ? QVariant(m_address.toString()) : QVariant();
    case ProjectStateProperty: return found ? QVariant::fromValue(m_projectState) : QVariant();
    case RemoteProjectName: return found ? QVariant(m_remoteProjectName) : QVariant();
    }
    return QVariant();
}

AbstractPropertyModel::Flags ControllerPropertyModel::flags(int propertyId) const
{
    const Flags both = Flags(Enabled) | Visible;
    const bool found = m_stateBits & FOUND;
    switch (propertyId) {
    // Without an assigned controller the row is hidden, as the capacity would belong to nothing.
    case Capacity: return m_serialNumber.isEmpty() ? Flags(Enabled) : both;
    case RemoteSiteStatus:
        // The remote status is of use if the node is reachable in either way: found, or known to
        // the remote site.
        if (hasProjectConnection() && (found || (m_stateBits & REMOTE)))
            return both;
        return Enabled;
    case OnRemoteSite:
        if (!hasProjectConnection())
            return {};
        // Without a connection to the site the row still shows its state but cannot be changed.
        return m_cloudFacade->isConnectedToSite() ? both : Flags(Visible);
    case FirmwareVersion: return found ? Flags(Visible) : Flags();
    // Shown only with an address to show: an empty row beside the list's address reads as
    // a controller without one.
    case IpAddress: return value(IpAddress).isValid() ? Flags(Visible) : Flags();
    case ProjectStateProperty: return found && m_projectState != Unknown ? Flags(Visible) : Flags();
    }
    return both;
}

void ControllerPropertyModel::refreshFromProject()
{
    QString serial;
    uint32_t capacity = 0;
    // With no database or no controller object the serial number stays empty and the capacity 0,
    // which the code below treats as "unassigned".
    if ((Archive::findDatabase() != nullptr)) {
        if (auto controller = Archive::get<Controller>(0)) {
            serial = controller->indexedName(0);
            capacity = controller->patchCapacity();
        }
    }
    if (serial != m_serialNumber) {
        // Stored before the node gets its new key: if that call brings a node change at once,
        // onNodeChanged already reads the new serial number.
        m_serialNumber = serial;
        m_node->setNodeKey(NodeKey::ownModel(CONTROLLER_MODEL_CODE, serial));
        for (int id : {Name, SerialNumber, Online, OnLocalNetwork})
            notifyValueChanged(id);
        for (int id : {Capacity, FirmwareVersion, IpAddress, ProjectStateProperty, RemoteProjectName})
            notifyFlagsChanged(id);
        // Assigned or unassigned, the reason it is off says which.
        if (!(m_stateBits & FOUND))
            setEnabledOrSayWhy(m_actions[ViewWebInterface], false, unreachableText(m_serialNumber));
    }
    if (capacity != m_capacity) {
        m_capacity = capacity;
        // While the controller reports a capacity, value() ignores the project's figure, so a
        // change to it would be invisible and is not announced.
        if (!m_reportedCapacity)
            notifyValueChanged(Capacity);
    }
}

void ControllerPropertyModel::onProjectActivated()
{
    refreshFromProject();
    // Must precede updateUploadTexts, which picks the tip by this flag. Upload is enabled whether
    // or not a controller is found; it needs just the open project.
    m_projectOpen = true;
    m_actions[UploadProject]->setEnabled(true);
    updateUploadTexts();
}

void ControllerPropertyModel::onProjectDeactivated()
{
    m_networkName.clear();
    m_serialNumber.clear();
    m_capacity = 0;
    m_reportedCapacity.reset();
    // The usage keeps its own copy of the reported capacity. Left in place, it would hold the next
    // project's patch to the previous controller.
    if (m_patchUsage)
        m_patchUsage->setReportedCapacity(std::nullopt);
    m_stateBits = 0;
    m_remoteSiteStatus = {};
    m_siteName.clear();
    m_firmware = SoftwareVersion();
    m_address = QHostAddress();
    m_webInterfaceUrl = QUrl();
    m_projectState = Unknown;
    m_remoteProjectName.clear();
    // Follows the clearing above, so that a node change coming from it is compared with an empty
    // cache.
    m_node->setNodeKey(NodeKey::ownModel(NodeKey::NO_MODEL, QString()));
    // The cache was cleared without comparing, so the whole set is announced, changed or not.
    for (int id : propertyIds()) {
        notifyValueChanged(id);
        notifyFlagsChanged(id);
    }
    updateUploadIcon();
    m_projectOpen = false;
    m_actions[UploadProject]->setEnabled(false);
    updateUploadTexts();
    // The serial number is already empty here, so the reason given is that no controller is
    // assigned, not that it was not found.
    setEnabledOrSayWhy(m_actions[ViewWebInterface], false, unreachableText(m_serialNumber));
}

// The single entry for all network news. The signal does not say what changed, so everything is
// read again and compared piece by piece. The order counts: FOUND is settled first, since the
// capacity, the project state and the actions further down depend on it.
void ControllerPropertyModel::onNodeChanged()
{
    // Sets or clears one bit and returns whether it changed. With the bits at 0x3, switching LOCAL
    // off leaves 0x1 and returns true; a second such call changes nothing and returns false.
    const auto updateBit = [this](uint32_t bit, bool on) {
        if (bool(m_stateBits & bit) == on)
            return false;
        m_stateBits = on ? (m_stateBits | bit) : (m_stateBits & ~bit);
        return true;
    };
    if (updateBit(FOUND, m_node->isFound())) {
        notifyValueChanged(Online);
        notifyValueChanged(OnLocalNetwork);
        for (int id : {RemoteSiteStatus, FirmwareVersion, ProjectStateProperty, RemoteProjectName})
            notifyFlagsChanged(id);
    }
    // The address is shown only when the node is local, has a session and has an address, so a
    // change in any of the three announces both the value and the flags of IpAddress.
    if (updateBit(LOCAL, m_node->isOnLocalNetwork())) {
        notifyValueChanged(OnLocalNetwork);
        notifyValueChanged(IpAddress);
        notifyFlagsChanged(IpAddress);
    }
    if (updateBit(SESSION, m_node->hasSession())) {
        notifyValueChanged(IpAddress);
        notifyFlagsChanged(IpAddress);
    }
    if (updateBit(REMOTE, m_node->isOnRemoteSite()))
        notifyFlagsChanged(RemoteSiteStatus);
    updateOverrides();

    const NodeInfo info = m_node->nodeInfo();
    const Cloud::DeviceStatusFlags status = Cloud::DeviceStatusFlags::fromInt(info.remoteSiteFlags());
    if (status != m_remoteSiteStatus) {
        m_remoteSiteStatus = status;
        notifyValueChanged(RemoteSiteStatus);
    }
    // The only name a controller reports of itself is the one the remote site knows.
    if (info.remoteSiteName != m_networkName) {
        m_networkName = info.remoteSiteName;
        notifyValueChanged(Name);
    }
    // The Identity flag in the remote site's status is what counts as being on the site.
    const bool onSite = status.testFlag(Cloud::DeviceStatusFlag::Identity);
    if (updateBit(ON_SITE, onSite)) {
        // Empty when the controller is off the site or there is no facade to look the name up.
        m_siteName = onSite && m_cloudFacade ? m_cloudFacade->siteName(info.remoteSiteId)
                                                                   : QString();
        notifyValueChanged(OnRemoteSite);
        notifyValueChanged(SiteName);
    }

    // Two kinds of "no figure" are kept apart: an empty optional means the controller is not found
    // and the project's capacity applies, while 0 means it was found but reports none.
    const std::optional<uint32_t> reported =
        (m_stateBits & FOUND) ? std::optional<uint32_t>(NodeWatcher::patchCapacityOf(info)) : std::nullopt;
    if (reported != m_reportedCapacity) {
        // Stored before the usage is told, because its usageChanged signal announces Capacity and
        // listeners must then read the new figure.
        m_reportedCapacity = reported;
        // The Patch header and every check of the patch hold it to what this page shows.
        if (m_patchUsage)
            m_patchUsage->setReportedCapacity(reported);
        notifyValueChanged(Capacity);
    }

    if (info.version != m_firmware) {
        m_firmware = info.version;
        notifyValueChanged(FirmwareVersion);
    }
    // A node flagged Direct carries its address as text; for the others it is the address their
    // data came from.
    const QHostAddress address = info.hasFlag(NodeInfo::Direct) ? QHostAddress(info.addressText) : info.senderAddress.ip();
    if (address != m_address) {
        m_address = address;
        notifyValueChanged(IpAddress);
        notifyFlagsChanged(IpAddress);
    }
    // Rebuilt on each node change, since the ports can change while the address stays the same. No
    // property shows it, so there is nothing to announce; the action below takes it up.
    m_webInterfaceUrl = webInterfaceUrlFor(address, info.httpPort, info.httpsPort);
    const std::optional<ControllerProjectReport> report = m_node->projectReport();
    const QString remoteName = report ? report->projectName : QString();
    if (remoteName != m_remoteProjectName) {
        m_remoteProjectName = remoteName;
        notifyValueChanged(RemoteProjectName);
    }
    // Needs the bits settled above, because value() hides the project state while the controller
    // is not found.
    updateProjectState();

    const bool found = m_stateBits & FOUND;
    // Asks webInterfaceUrl() and not the member, so the session rule applies to the button as well
    // as to the opening itself.
    setEnabledOrSayWhy(m_actions[ViewWebInterface], found && !webInterfaceUrl().isEmpty(), webInterfaceOffText());
    // Offered while the project has a cloud connection and the controller's status carries neither
    // the Identity nor the StateSet flag.
    m_actions[AddToRemoteSite]->setVisible(hasProjectConnection() && !status.testFlag(Cloud::DeviceStatusFlag::Identity)
                                           && !status.testFlag(Cloud::DeviceStatusFlag::StateSet));
    // A controller that is found but not authenticated shows "Log in"; one with a user logged in
    // shows "Log out" and the state button. A controller without security, or one that is not
    // found, shows none of them.
    const bool needsLogin = found && !m_node->isAuthenticated();
    const bool loggedIn = found && !needsLogin && m_node->isLoggedIn();
    m_actions[LogIn]->setVisible(needsLogin);
    m_actions[LogOut]->setVisible(loggedIn);
    m_actions[ChangeAuthentication]->setVisible(loggedIn);
}

// Goes through the obstacles in the order a user has to clear them, and gives the first that
// applies. The last text is left for a controller that is found, offers a page and is
// authenticated, yet has no session.
QString ControllerPropertyModel::webInterfaceOffText() const
{
    if (!(m_stateBits & FOUND))
        return unreachableText(m_serialNumber);
    if (m_webInterfaceUrl.isEmpty())
        return tr("The controller offers no web interface.");
    // Its address is trusted only from a session, and a secured controller's only once
    // someone logged in.
    if (!m_node->isAuthenticated())
        return tr("Log in to %1 first: its web interface opens once you are logged in.")
            .arg(controllerProductName());
    return tr("%1 has not answered yet: its web interface opens once it has.").arg(controllerProductName());
}

void ControllerPropertyModel::updateOverrides()
{
    const QUuid project = (Archive::findDatabase() != nullptr) ? Archive::databaseUuid() : QUuid();
    // An unassigned controller counts as holding nothing, whatever the node state answers for an
    // empty key.
    const bool holds = !m_serialNumber.isEmpty() && m_node->holdsOverrides(project);
    if (holds == bool(m_stateBits & OVERRIDES))
        return;
    // Stored before the notification, since value() reads the bit.
    m_stateBits = holds ? (m_stateBits | OVERRIDES) : (m_stateBits & ~OVERRIDES);
    notifyValueChanged(HasOverrides);
    setEnabledOrSayWhy(m_actions[DownloadAndApply], holds,
                       QCoreApplication::translate("ControllerPropertyModel",
                                                   "The controller holds no overrides of this project."));
}

void ControllerPropertyModel::updateProjectState()
{
    // Stays Unknown when there is no report, which keeps the property's row hidden and the upload
    // icon plain.
    ProjectState state = Unknown;
    if (const std::optional<ControllerProjectReport> report = m_node->projectReport()) {
        const QUuid project = (Archive::findDatabase() != nullptr) ? Archive::databaseUuid() : QUuid();
        // The null id is dealt with before the comparison. With no database open the project's id
        // is null as well, and the two would otherwise pass for the same project.
        if (report->projectId.isNull()) {
            state = m_node->isInTestMode() ? TestPattern : NoProject;
        } else if (report->projectId != project) {
            state = DifferentProject;
        } else {
            // A project without a provenance object counts as record 0, so any higher record on
            // the controller reads as newer.
            uint32_t own = 0;
            if (auto provenance = Archive::get<ProjectProvenance>(15))
                own = provenance->lastRecordId();
            // The higher record is the later one. With 40 as the project's last record, a
            // controller reporting 37 runs an older version, 42 a newer one and 40 the same.
            state = report->provenanceRecord < own   ? OlderVersion
                    : report->provenanceRecord > own ? NewerVersion
                                                     : SameVersion;
        }
    }
    if (state == m_projectState)
        return;
    m_projectState = state;
    notifyValueChanged(ProjectStateProperty);
    notifyFlagsChanged(ProjectStateProperty);
    updateUploadIcon();
}

QString ControllerPropertyModel::patchFitText() const
{
    // An empty text means there is nothing to warn of. That covers a controller that is not found,
    // one that reports no capacity, and no open project.
    if (!m_reportedCapacity || *m_reportedCapacity == 0 || Archive::findDatabase() == nullptr)
        return QString();
    // The very count the Patch header shows, so that the two never differ; read afresh
    // only where the model follows no usage.
    const int64_t load = m_patchUsage ? int64_t(m_patchUsage->used()) : int64_t(UsageTracker::controllerLoad(0));
    // A patch that fills the capacity exactly still fits: 1024 channels on a capacity of 1024 give
    // no text, 1025 do. Both sides are widened to 64 bits so that large counts compare correctly.
    if (load <= int64_t(*m_reportedCapacity))
        return QString();
    // The plural count of tr() is an int, hence the limit on the load; %n picks the singular or
    // plural form from it.
    return tr("The project's patch no longer fits: %n channel(s) are patched, and the capacity of %1 is %2.", nullptr,
              int(std::min<int64_t>(load, INT32_MAX)))
        .arg(value(Name).toString())
        .arg(*m_reportedCapacity);
}

// A port of 0 means the service is not offered, and with both at 0 or no address the URL is empty.
// HTTP 80 with HTTPS 8443 gives an https URL naming port 8443; HTTP 80 alone gives an http URL
// without a port.
QUrl ControllerPropertyModel::webInterfaceUrlFor(const QHostAddress& address, uint16_t httpPort, uint16_t httpsPort)
{
    if (address.isNull() || (httpPort == 0 && httpsPort == 0))
        return QUrl();
    // Over HTTPS wherever the controller offers it; the address as a user types it, with
    // the port only where it is not the scheme's own.
    const bool secure = httpsPort != 0;
    const uint16_t port = secure ? httpsPort : httpPort;
    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(address.toString());
    if (port != (secure ? 443 : 80))
        url.setPort(port);
    url.setPath(QStringLiteral("/"));
    return url;
}

// Both the state of the button and the opening use this, so they follow the same rule.
QUrl ControllerPropertyModel::webInterfaceUrl() const
{
    // An address that only discovery reported is not opened: the session confirms it.
    if (!(m_stateBits & FOUND) || !m_node->hasSession())
        return QUrl();
    return m_webInterfaceUrl;
}

void ControllerPropertyModel::openWebInterface()
{
    const QUrl url = webInterfaceUrl();
    // The URL is asked for at the click, so a session lost since the button was enabled ends here
    // without a message. The box below appears only when there is a URL and the desktop could not
    // open it.
    if (url.isEmpty() || QDesktopServices::openUrl(url))
        return;
    // Without a browser the user still needs the address, to open it elsewhere.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(tr("View web interface"));
    box.setText(tr("No web browser could be started. The controller's web interface is at this address:"));
    // Alone on its line, and the box wide enough for it, so that it is read, and copied, whole.
    box.setInformativeText(url.toString());
    // The cast guards against a box whose layout is no grid; it then keeps its default width and
    // may wrap the address.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QFontMetrics metrics = box.fontMetrics();
        // The width of the address in the box's own font, plus six line heights as room for the
        // icon and margins.
        const int width = metrics.horizontalAdvance(url.toString()) + metrics.height() * 6;
        // An empty item of no height, spanning all columns in a new last row, widens the box
        // through its layout. The layout takes ownership of it.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Lets the user mark the address with the mouse and copy it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setStandardButtons(QMessageBox::Ok);
    Korvel::execMessageBox(box);
}

void ControllerPropertyModel::runHelper(ActionId id)
{
    // Without a runner these actions do nothing. The serial number and node key are read at the
    // click, so the helper gets the controller assigned at that time.
    if (m_helperRunner)
        m_helperRunner(id, m_serialNumber, m_node->nodeKey());
}

// Builds the sentence for both the plain text and the tool tip. For a tool tip, which Qt may read
// as rich text, the inserted names are escaped, so that a less-than sign in a project name is
// shown and does not start a tag.
QString ControllerPropertyModel::stateText(const QString& deviceName, bool forToolTip) const
{
    const auto shown = [forToolTip](const QString& text) { return forToolTip ? text.toHtmlEscaped() : text; };
    // Taken from value() and not from the member, so that a controller that is not found gives
    // Unknown and with it an empty text.
    const QVariant stateValue = value(ProjectStateProperty);
    const int state = stateValue.isValid() ? int(stateValue.value<ProjectState>()) : int(Unknown);
    const QString device = shown(deviceName);
    switch (state) {
    case NoProject: return tr("There is no project on %1.").arg(device);
    case TestPattern: {
        // The name of the dial position comes from the flavour; without one it is left blank.
        const QString run = m_flavour ? m_flavour->rotaryDialProperties().runLabel() : QString();
        return tr("%1 is running a test pattern. To see your programming, turn the rotary dial to %2.")
            .arg(device, shown(run));
    }
    case DifferentProject: {
        const QString name = value(RemoteProjectName).toString();
        // A controller may report a project without a name; the shorter sentence avoids empty
        // brackets.
        if (name.isEmpty())
            return tr("%1 is running a different project.").arg(device);
        return tr("%1 is running a different project (%2).").arg(device, shown(name));
    }
    case OlderVersion: return tr("%1 is running an older version of this project.").arg(device);
    case NewerVersion: return tr("%1 is running a newer version of this project.").arg(device);
    case SameVersion: return tr("%1 is running this project.").arg(device);
    }
    return QString();
}

QString ControllerPropertyModel::projectStateText(const QString& deviceName) const
{
    return stateText(deviceName, false);
}

QString ControllerPropertyModel::projectStateToolTip(const QString& deviceName) const
{
    return stateText(deviceName, true);
}

QString ControllerPropertyModel::nameToolTip() const
{
    // Escaped for the same reason as the state's tool tip: the name can come from the network and
    // may contain characters that rich text would interpret.
    return value(Name).toString().toHtmlEscaped();
}
