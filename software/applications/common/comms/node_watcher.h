#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "comms/net_records.h"
#include "comms/node_info.h"
#include "output/node_key.h"

class NodeController;

// Follows one node of the controller table for a page, helper or model: a cached copy of
// what the table knows of it, a signal when anything about it changes, and the questions
// the pages ask (online, network, users, clock) and the requests they make, without
// talking to NodeController directly. Starts with the null key, for which every query
// answers as for an unknown node. GUI thread only.
class NodeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit NodeWatcher(NodeController* controller, QObject* parent = nullptr);
    ~NodeWatcher() override;

    NodeController* controller() const { return m_controller; }
    void setNodeKey(const NodeKey& key);
    const NodeKey& nodeKey() const { return m_key; }
    // A fresh copy from the table; a default record for an unknown key.
    NodeInfo nodeInfo() const;

    // Presence and state, from a fresh record.
    bool isOnLocalNetwork() const;
    bool isOnRemoteSite() const;
    // Heard locally, or known to the remote site with a state or a live connection.
    bool isFound() const;
    bool isInitialised() const;
    bool isTransferring() const;
    bool isInTestMode() const { return m_status.testMode != 0; }
    // The patch capacity, in channels, that the node reports now; 0 while it reports none or
    // is neither heard nor known to the remote site.
    uint32_t patchCapacity() const { return patchCapacityOf(nodeInfo()); }
    static uint32_t patchCapacityOf(const NodeInfo& info);
    bool canUploadViaRemoteSite() const;
    // As of the last refresh.
    bool isSameFirmware() const { return m_sameFirmware; }
    bool isSameNetwork() const { return m_sameNetwork; }
    // No login is needed: the node grants access without one, or someone is logged in.
    bool isAuthenticated() const;
    // The node asks for a login that nobody gave (NodeController::needsLogin).
    bool needsLogin() const;
    // Who is logged in, where the node asked for a login; empty otherwise.
    QString loggedInUser() const;
    // The user name of the last accepted login to the node, to offer on a login page.
    QString lastLoginUser() const;
    bool isConnected() const;
    bool isLoggedInAs(const QString& user) const;
    bool hasUser(const QString& user) const;

    QString remoteSiteId() const;
    uint8_t brandIndex() const;
    // The brand a record is named by: the one it reports once it was heard or has a remote
    // site record, the first otherwise. For a page that names a node without a watcher.
    static uint8_t brandIndexOf(const NodeInfo& info);
    QString typeName() const;
    QString displayName() const;

    // The users of the last status.
    int userCount() const { return int(m_status.users.size()); }
    int adminCount() const;
    uint32_t userPermissions(const QString& name) const;
    bool isAdmin(const QString& name) const;
    uint32_t guestPermissions() const { return m_status.values[5]; }

    bool isRunningProject(const QUuid& projectId) const;
    // A controller running the project may hold overrides learned on site for it, until
    // they are applied in this run of the program.
    bool hasUnappliedOverrides(const QUuid& projectId) const { return isRunningProject(projectId); }

    // The controller's clock and time zone.
    QDateTime controllerClock() const;
    QDateTime toControllerTime(const QDateTime& utc) const;
    QDateTime controllerTime() const;
    bool isClockWithin(int64_t seconds) const;
    QString gmtOffsetText() const;
    static QString dateText(const QDate& date);
    static QString timeFormat();
    static QString timeText(const QTime& time);
    QString formatDateTime(const QDateTime& dateTime) const;
    QString controllerTimeText() const;
    QString computerTimeText() const;

    // Requests on the watched node; NodeController's results.
    int addUser(const QString& user, int32_t groups, const QString& password);
    int removeUser(const QString& user);
    int modifyUser(const QString& user, const std::optional<QString>& newName, const std::optional<int32_t>& groups,
                   const std::optional<QByteArray>& passwordDigest);
    int setGuestGroups(int32_t groups);
    bool setNodeClock(const QDateTime& time);
    bool setNodeClockToNow();
    // The digest of a password as the node's user accounts take it.
    QByteArray passwordDigest(const QString& password) const;

    // The cached records.
    const StatusRecord& status() const { return m_status; }
    const ControllerSettings& controllerSettings() const { return m_controllerSettings; }
    const StationDisplaySettings& stationDisplaySettings() const { return m_displaySettings; }

signals:
    void nodeKeyChanged(const NodeKey& key);
    void nodeChanged();

protected:
    // After the key changed and the cache was refreshed, before the signals.
    virtual void onNodeKeyChanged() {}
    void setControllerSettings(const ControllerSettings& settings) { m_controllerSettings = settings; }
    void setStationDisplaySettings(const StationDisplaySettings& settings) { m_displaySettings = settings; }

private:
    void onNodeSignal(const NodeKey& key);
    void onLoginSignal(const NodeKey& key);
    void refresh();

    NodeController* m_controller;
    NodeKey m_key;
    bool m_sameFirmware = false;
    bool m_sameNetwork = false;
    StatusRecord m_status;
    ControllerSettings m_controllerSettings;
    StationDisplaySettings m_displaySettings;
};

// Edits the settings record of a controller (network, time server, watchdog, log level): a
// pending copy of the current settings, sent whole when applied.
class NodeEditor : public NodeWatcher
{
    Q_OBJECT

public:
    using NodeWatcher::NodeWatcher;

    void beginNetworkEdit();
    bool hasNetworkChange() const;
    // True at once when nothing changed; otherwise the node's answer decides, and a
    // refused change stays pending.
    bool applyNetworkSettings();
    void cancelNetworkEdit() { m_editing = false; }
    bool isEditing() const { return m_editing; }
    ControllerSettings& pendingSettings() { return m_pending; }
    const ControllerSettings& pendingSettings() const { return m_pending; }
    // Only for a controller that is not initialised yet.
    bool initialiseSecurity(const QString& user, const QString& password);

    // The controller's internal storage, as its last status told (see StatusRecord).
    enum StorageState : int
    {
        StorageReady = 0,
        StorageMissing = 1,
        StorageReadOnly = 2,
        StorageCorrupt = 3,
    };
    int storageState() const { return status().byte1; }
    uint64_t storageCapacity() const { return status().value64a; }

protected:
    void onNodeKeyChanged() override { cancelNetworkEdit(); }

private:
    ControllerSettings m_pending;
    bool m_editing = false;
};

// Edits the display settings of a touch station (models 111 to 113).
class RemoteDeviceEditor : public NodeWatcher
{
    Q_OBJECT

public:
    using NodeWatcher::NodeWatcher;

    void beginDeviceSettingsEdit();
    bool hasDeviceSettingsChange() const;
    bool applyDeviceSettings();
    void cancelDeviceSettingsEdit() { m_editing = false; }
    bool isEditing() const { return m_editing; }
    // The edit copy, for the page's controls to change.
    StationDisplaySettings& deviceSettings() { return m_edit; }

protected:
    void onNodeKeyChanged() override { cancelDeviceSettingsEdit(); }

private:
    StationDisplaySettings m_edit;
    bool m_editing = false;
};
