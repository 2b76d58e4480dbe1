#include "comms/node_watcher.h"

#include <cstdlib>

#include <QtCore/QLocale>

#include "comms/node_controller.h"

namespace node_watcher_detail {

constexpr uint32_t ADMIN = 4;
// The status configuration bits the settings record takes from any node, and those it
// takes only from a node on our network with our firmware.
constexpr uint32_t ALWAYS_TAKEN_BITS = 0x1 | 0x10000;
constexpr uint32_t LOCAL_BITS = 0x1E;

} // namespace node_watcher_detail

NodeWatcher::NodeWatcher(NodeController* controller, QObject* parent) : QObject(parent), m_controller(controller)
{
    for (auto signal : {&NodeController::nodeFound, &NodeController::nodeConnected, &NodeController::nodeLost,
                        &NodeController::nodeConfigChanged})
        connect(m_controller, signal, this, &NodeWatcher::onNodeSignal);
    for (auto signal : {&NodeController::nodeAuthenticated, &NodeController::nodeUnauthenticated})
        connect(m_controller, signal, this, &NodeWatcher::onLoginSignal);
}

NodeWatcher::~NodeWatcher() = default;

void NodeWatcher::setNodeKey(const NodeKey& key)
{
    if (key == m_key)
        return;
    m_key = key;
    refresh();
    onNodeKeyChanged();
    emit nodeKeyChanged(m_key);
    emit nodeChanged();
}

NodeInfo NodeWatcher::nodeInfo() const
{
    return m_controller->nodeInfo(m_key);
}

void NodeWatcher::onNodeSignal(const NodeKey& key)
{
    if (key != m_key)
        return;
    refresh();
    emit nodeChanged();
}

void NodeWatcher::onLoginSignal(const NodeKey& key)
{
    if (key == m_key)
        emit nodeChanged();
}

void NodeWatcher::refresh()
{
    using namespace node_watcher_detail;
    const NodeInfo info = nodeInfo();
    const bool local = !info.senderAddress.ip().isNull();
    if (!local && !info.hasRemoteSiteRecord()) {
        m_status = StatusRecord();
        m_controllerSettings = ControllerSettings();
        m_displaySettings = StationDisplaySettings();
        m_sameFirmware = false;
        m_sameNetwork = false;
        return;
    }
    m_status = info.status;
    ControllerSettings& settings = m_controllerSettings;
    settings.flags = ControllerSettings::FLAG_NETWORK_UNTOUCHED | (m_status.configuration & ALWAYS_TAKEN_BITS);
    settings.address = info.reportedAddress.ip().toIPv4Address();
    settings.netmask = info.reportedAddress.netmask().toIPv4Address();
    settings.gateway = m_status.gateway;
    // A node on another network or with other firmware reports these unreliably: the
    // values seen before stay.
    if (local && (info.flags & (NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch)) == 0) {
        settings.flags |= m_status.configuration & LOCAL_BITS;
        settings.settingA = m_status.values[0];
        settings.sntpServer = m_status.values[1];
        settings.sntpInterval = m_status.values[4];
        settings.dns1 = m_status.values[2];
        settings.dns2 = m_status.values[3];
        settings.settingB = m_status.value64c;
        settings.logLevel = m_status.byte3;
        settings.httpPort = info.httpPort;
        settings.httpsPort = info.httpsPort;
    }
    m_displaySettings = info.deviceSettings;
    m_sameNetwork = !info.hasFlag(NodeInfo::WrongNetwork);
    m_sameFirmware = !info.hasFlag(NodeInfo::FirmwareMismatch);
}

bool NodeWatcher::isOnLocalNetwork() const
{
    return !nodeInfo().senderAddress.ip().isNull();
}

bool NodeWatcher::isOnRemoteSite() const
{
    return nodeInfo().hasRemoteSiteRecord();
}

bool NodeWatcher::isFound() const
{
    const NodeInfo info = nodeInfo();
    if (!info.senderAddress.ip().isNull())
        return true;
    return info.hasRemoteSiteRecord() && (info.remoteSiteState != 0 || info.remoteSiteConnection == 3);
}

bool NodeWatcher::isInitialised() const
{
    const NodeInfo info = nodeInfo();
    return (!info.senderAddress.ip().isNull() || info.hasRemoteSiteRecord()) && !info.hasFlag(NodeInfo::Uninitialised);
}

uint32_t NodeWatcher::patchCapacityOf(const NodeInfo& info)
{
    // A record the table has neither heard nor seen on the remote site holds no capacity to trust.
    if (info.senderAddress.ip().isNull() && !info.hasRemoteSiteRecord())
        return 0;
    return info.status.patchCapacity;
}

bool NodeWatcher::isTransferring() const
{
    return (nodeInfo().flags & (NodeInfo::Uploading | NodeInfo::Downloading)) != 0;
}

// The permission the remote site reported for the controller, which the upload itself
// checks too: the page and the upload agree. Until the site has reported, it is granted.
bool NodeWatcher::canUploadViaRemoteSite() const
{
    return nodeInfo().remoteSitePermissions.testFlag(Cloud::DevicePermission::FileAdd);
}

bool NodeWatcher::isAuthenticated() const
{
    return m_controller->isNodeAuthenticated(m_key);
}

bool NodeWatcher::needsLogin() const
{
    return m_controller->needsLogin(m_key);
}

QString NodeWatcher::loggedInUser() const
{
    return m_controller->loggedInUser(m_key);
}

QString NodeWatcher::lastLoginUser() const
{
    return m_controller->lastLoginUser(m_key);
}

bool NodeWatcher::isConnected() const
{
    return m_controller->isConnected(m_key);
}

bool NodeWatcher::isLoggedInAs(const QString& user) const
{
    return m_controller->isLoggedInAs(m_key, user);
}

bool NodeWatcher::hasUser(const QString& user) const
{
    return m_controller->hasUser(m_key, user);
}

QString NodeWatcher::remoteSiteId() const
{
    return nodeInfo().remoteSiteId;
}

uint8_t NodeWatcher::brandIndex() const
{
    return brandIndexOf(nodeInfo());
}

uint8_t NodeWatcher::brandIndexOf(const NodeInfo& info)
{
    return (!info.senderAddress.ip().isNull() || info.hasRemoteSiteRecord()) ? info.variant : 0;
}

QString NodeWatcher::typeName() const
{
    return m_key.typeName(brandIndex(), false);
}

QString NodeWatcher::displayName() const
{
    return m_key.displayText(brandIndex());
}

int NodeWatcher::adminCount() const
{
    int count = 0;
    for (const auto& [name, groups] : m_status.users) {
        if (groups & node_watcher_detail::ADMIN)
            ++count;
    }
    return count;
}

uint32_t NodeWatcher::userPermissions(const QString& name) const
{
    const auto found = m_status.users.find(name);
    return found == m_status.users.end() ? 0 : found->second;
}

bool NodeWatcher::isAdmin(const QString& name) const
{
    return (userPermissions(name) & node_watcher_detail::ADMIN) != 0;
}

bool NodeWatcher::isRunningProject(const QUuid& projectId) const
{
    return !m_key.isNull() && (m_status.configuration & StatusRecord::CONFIG_PROJECT_LOADED) != 0 &&
           !m_status.projectId.isNull() && m_status.projectId == projectId && !m_controller->overridesApplied(m_key);
}

QDateTime NodeWatcher::controllerClock() const
{
    const NodeInfo info = nodeInfo();
    const int64_t elapsedSeconds = (m_controller->now() - info.lastStatus) / 1000;
    return QDateTime::fromSecsSinceEpoch(qint64(info.status.clock) + elapsedSeconds, Qt::UTC);
}

QDateTime NodeWatcher::toControllerTime(const QDateTime& utc) const
{
    return utc.addSecs(qint64(nodeInfo().status.timeZoneOffset) * 60);
}

QDateTime NodeWatcher::controllerTime() const
{
    return toControllerTime(controllerClock());
}

bool NodeWatcher::isClockWithin(int64_t seconds) const
{
    return std::llabs(controllerClock().secsTo(QDateTime::currentDateTimeUtc())) <= seconds;
}

QString NodeWatcher::gmtOffsetText() const
{
    const double hours = nodeInfo().status.timeZoneOffset / 60.0;
    if (hours > 0)
        return QStringLiteral("GMT+") + QString::number(hours, 'g', 6);
    if (hours < 0)
        return QStringLiteral("GMT") + QString::number(hours, 'g', 6);
    return QStringLiteral("GMT");
}

QString NodeWatcher::dateText(const QDate& date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString NodeWatcher::timeFormat()
{
    return QLocale::system().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
}

QString NodeWatcher::timeText(const QTime& time)
{
    return time.toString(timeFormat());
}

QString NodeWatcher::formatDateTime(const QDateTime& dateTime) const
{
    return dateText(dateTime.date()) + QLatin1Char(' ') + timeText(dateTime.time()) + QStringLiteral(" (") +
           gmtOffsetText() + QLatin1Char(')');
}

QString NodeWatcher::controllerTimeText() const
{
    return formatDateTime(controllerTime());
}

QString NodeWatcher::computerTimeText() const
{
    return formatDateTime(toControllerTime(QDateTime::currentDateTimeUtc()));
}

int NodeWatcher::addUser(const QString& user, int32_t groups, const QString& password)
{
    return m_controller->addUser(m_key, user, groups, password);
}

int NodeWatcher::removeUser(const QString& user)
{
    return m_controller->removeUser(m_key, user);
}

int NodeWatcher::modifyUser(const QString& user, const std::optional<QString>& newName,
                            const std::optional<int32_t>& groups, const std::optional<QByteArray>& passwordDigest)
{
    return m_controller->modifyUser(m_key, user, newName, groups, passwordDigest);
}

int NodeWatcher::setGuestGroups(int32_t groups)
{
    return m_controller->setGuestGroups(m_key, groups);
}

bool NodeWatcher::setNodeClock(const QDateTime& time)
{
    return m_controller->setClock(m_key, time);
}

bool NodeWatcher::setNodeClockToNow()
{
    return m_controller->setClock(m_key, toControllerTime(QDateTime::currentDateTimeUtc()));
}

QByteArray NodeWatcher::passwordDigest(const QString& password) const
{
    return m_controller->passwordDigest(password);
}

void NodeEditor::beginNetworkEdit()
{
    m_pending = controllerSettings();
    m_editing = true;
}

bool NodeEditor::hasNetworkChange() const
{
    return m_editing && !(m_pending == controllerSettings());
}

bool NodeEditor::applyNetworkSettings()
{
    if (!hasNetworkChange())
        return true;
    if (controller()->configureNetwork(nodeKey(), m_pending) != NodeController::RequestOk)
        return false;
    setControllerSettings(m_pending);
    m_editing = false;
    emit nodeChanged();
    return true;
}

bool NodeEditor::initialiseSecurity(const QString& user, const QString& password)
{
    if (isInitialised())
        return false;
    return controller()->initialiseSecurity(nodeKey(), user, password) == NodeController::RequestOk;
}

void RemoteDeviceEditor::beginDeviceSettingsEdit()
{
    m_edit = stationDisplaySettings();
    m_editing = true;
}

bool RemoteDeviceEditor::hasDeviceSettingsChange() const
{
    return m_editing && !(m_edit == stationDisplaySettings());
}

bool RemoteDeviceEditor::applyDeviceSettings()
{
    if (!hasDeviceSettingsChange())
        return true;
    if (controller()->setDeviceSettings(nodeKey(), m_edit) != NodeController::RequestOk)
        return false;
    setStationDisplaySettings(m_edit);
    m_editing = false;
    emit nodeChanged();
    return true;
}
