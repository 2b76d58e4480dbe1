#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QUuid>
#include <QtCore/QString>

#include "comms/comms_settings.h"
#include "comms/discovery_datagram.h"
#include "comms/net_records.h"
#include "comms/network_interface_monitor.h"
#include "comms/node_info.h"
#include "comms/rdm_types.h"
#include "archive/archive_ids.h"
#include "dali/dali_frame.h"
#include "output/rdm_universe_key.h"
#include "output/node_key.h"

class DiscoveryController;
class NodeEntry;
class QEventLoop;
class QIODevice;
template <typename T>
class QPromise;
class QTimer;
class QUdpSocket;
struct LiveOutputRecord;
struct RemoteSiteNodeRecord;

// The application's one view of the controllers and remote devices (nodes) on the local
// network and on the remote site: a table of nodes by NodeKey, filled from discovery
// replies, from the identity of controllers the user addresses directly and from
// remote-site reports, with the sessions, logins and requests to them. GUI thread only;
// the request and login waits run a nested event loop, so the table may change while a
// caller waits.
class NodeController : public QObject
{
    Q_OBJECT

public:
    using TickSource = std::function<int64_t()>;

    // Results of login(). 1 to 4 are the node's answer; the others say why nothing was
    // asked.
    enum LoginResult : int {
        LoginNotSent = 0,          // the frame could not be written
        LoginNoAnswer = 1,
        LoginRefused = 2,
        LoginRefusedOtherBits = 3, // refused, with other group bits set
        LoginOk = 4,
        LoginAlreadyLoggedIn = 5,
        LoginUnknownNode = 6,
        LoginBusy = 7,             // another request or login is waiting
        LoginNoSession = 8,        // neither a session nor a multicast key and socket
    };
    // Results of the requests: 0 success, 1 no answer, unknown node, no usable session or
    // nothing sent; other values are the node's own result codes.
    static constexpr int RequestOk = 0;
    static constexpr int RequestFailed = 1;
    // configureNetwork: settings that say nothing changed, for a node without session.
    static constexpr int ConfigureUntouched = 2;
    // configureNetwork: a datagram to a controller needs a saved login for it.
    static constexpr int ConfigureNeedsLogin = 3;
    // addUser: the node is not known.
    static constexpr int AddUserUnknownNode = 2;
    // Results of the transfers (nodeUploadResult, nodeDownloadResult). 3, 4, 6 and 7 are
    // the node's refusals.
    enum TransferResult : int {
        TransferOk = 0,
        TransferTimeout = 1,        // no acknowledgement or data within the transfer timer
        TransferSessionReset = 2,
        TransferRefused = 3,        // any refusal other than the three below
        TransferRefusedE = 4,       // acknowledgement 0x7FFFFFFFFFFFFFFE
        TransferCancelled = 5,
        TransferRefusedD = 6,       // acknowledgement 0x7FFFFFFFFFFFFFFD
        TransferRefusedC = 7,       // acknowledgement 0x7FFFFFFFFFFFFFFC
        // Our side failed: the file could not be read or written.
        TransferLocalError = 8,
        // A download ended before it brought the size it announced, or brought more.
        TransferShorterThanAnnounced = 9,
        TransferLongerThanAnnounced = 10,
        // A download announced, or brought, more than the bound its caller set.
        TransferTooLarge = 11,
    };
    // The transfer kind of firmware images; a project upload sends 1 + the caller's index.
    static constexpr uint8_t FIRMWARE_TRANSFER_KIND = 3;

    static constexpr int SWEEP_INTERVAL_MS = 2500;
    static constexpr int64_t LOCAL_PRESENCE_MS = 10000;
    static constexpr int64_t REMOTE_SITE_PRESENCE_MS = 120000;
    static constexpr int64_t NOT_A_CONTROLLER_RETRY_MS = 300000;
    static constexpr int REQUEST_TIMEOUT_MS = 3000;
    static constexpr int LOGIN_TIMEOUT_MS = 2000;
    static constexpr int SESSION_ANNOUNCE_TIMEOUT_MS = 2000;
    static constexpr uint16_t DEFAULT_DIRECT_PORT = 38008;

    explicit NodeController(QObject* parent = nullptr);
    ~NodeController() override;

    // Where discovery, datagrams and logins go, and the login salts. Takes effect for
    // interfaces and discovery sockets opened afterwards; set it before start().
    void setSettings(const CommsSettings& settings);
    const CommsSettings& settings() const { return m_settings; }
    // Milliseconds that never decrease; the system's tickCount by default.
    void setTickSource(TickSource source) { m_tickSource = std::move(source); }
    int64_t now() const;
    NetworkInterfaceMonitor& interfaceMonitor() { return m_interfaceMonitor; }
    DiscoveryController& discoveryController() { return *m_discovery; }

    void start();
    void stop();

    // The table.
    NodeInfo nodeInfo(const NodeKey& key) const;
    QList<std::pair<QString, NodeInfo>> nodes(uint8_t modelCode, uint8_t wheel) const;
    QList<NodeKey> nodeKeys() const;
    bool isNodeKnown(const NodeKey& key) const { return m_nodes.count(key) != 0; }
    void setSelectedNode(const NodeKey& key);
    NodeKey selectedNode() const { return m_selectedNode; }
    bool overridesApplied(const NodeKey& key) const;
    void markOverridesApplied(const NodeKey& key);
    // The session of a node, for the transfers and pass-through; null for an unknown key.
    NodeEntry* entry(const NodeKey& key) const;
    // The key of a session; nothing when the session is not in the table.
    std::optional<NodeKey> keyOf(const NodeEntry* entry) const;

    // Discovery.
    void onDiscoveryReply(const Discovery::ReplyMap& pairs, const QHostAddress& sender, uint16_t senderPort,
                          int interfaceIndex);
    // Every SWEEP_INTERVAL_MS: loses nodes not heard for LOCAL_PRESENCE_MS and retries the
    // direct addresses.
    void sweepNodes();
    // Controllers of models 7 and 10 must run this program's own version; remote devices
    // the version expected for their model.
    static bool firmwareAccepted(uint8_t modelCode, const SoftwareVersion& version);

    // Sessions and login.
    int login(const NodeKey& key, const QString& user, const QString& password);
    bool logout(const NodeKey& key);
    int initialiseSecurity(const NodeKey& key, const QString& user, const QString& password);
    // A display hint only: true for unknown keys, unsupported models and nodes that need
    // no login. Never use it to decide whether to send credentials.
    bool isNodeAuthenticated(const NodeKey& key) const;
    bool isConnected(const NodeKey& key) const;
    bool isLoggedInAs(const NodeKey& key, const QString& user) const;
    bool hasSavedLogin(const NodeKey& key) const { return m_savedLogins.count(key) != 0; }
    // Whether the node asks for a login before it grants anything: the one reading of its
    // security that every page and helper goes by. False while it is logged in or grants
    // access without one (a node without security), and for unknown keys.
    bool needsLogin(const NodeKey& key) const { return !isNodeAuthenticated(key); }
    // The node asked for a login and has one: who is logged in; empty otherwise.
    QString loggedInUser(const NodeKey& key) const;
    // The user name of the last login to the node that it accepted in this run of the
    // program, kept after a logout so that the next login page offers it. The name only:
    // the password is never kept in clear.
    QString lastLoginUser(const NodeKey& key) const;
    // A saved login is tied to the address the user logged in at. When the node answers
    // from another address the saved login is held (savedLoginHeld); the user's consent
    // moves it to the node's present address and sends it. False when nothing is held.
    bool confirmNodeAddress(const NodeKey& key);
    bool isSavedLoginHeld(const NodeKey& key) const;
    // The password digest with this table's salts (for user accounts).
    QByteArray passwordDigest(const QString& password) const;

    // Requests and settings.
    bool waitForReply(uint32_t requestId, int timeoutMs);
    // Ends the running request or login wait at once, as its time-out would. Exists for
    // tests, so that one of a node that does not answer need not wait out the real
    // seconds; called from inside the wait (a slot the wait's event loop runs). Returns the
    // time-out the wait was started with, 0 when none runs.
    int forceWaitTimeout();
    int sendRequest(const NodeKey& key, const QByteArray& frame);
    int configureNetwork(const NodeKey& key, const ControllerSettings& settings);
    bool setClock(const NodeKey& key, const QDateTime& time);
    int addUser(const NodeKey& key, const QString& user, int32_t groups, const QString& password);
    int removeUser(const NodeKey& key, const QString& user);
    int modifyUser(const NodeKey& key, const QString& user, const std::optional<QString>& newName,
                   const std::optional<int32_t>& groups, const std::optional<QByteArray>& passwordDigest);
    int setGuestGroups(const NodeKey& key, int32_t groups);
    int sendDeviceKey(const NodeKey& key, const QByteArray& deviceKey);
    bool formatStorage(const NodeKey& key);
    void setLogNode(const NodeKey& key, bool on);
    NodeKey logNode() const { return m_logNode; }
    void clearLog(const NodeKey& key);
    void setBeacon(bool on);
    NodeKey beaconNode() const { return m_beaconNode; }
    int setDeviceSettings(const NodeKey& key, const StationDisplaySettings& settings);
    bool hasUser(const NodeKey& key, const QString& name) const;

    // Transfers (one per node at a time). The device is shared with the caller, who must
    // leave it alone until the result signal and gets it back released.
    bool uploadProject(const NodeKey& key, const QSharedPointer<QIODevice>& device, uint8_t kindIndex);
    // Also without a session (the firmware of a node that runs the wrong one): the session
    // is opened and the upload starts when it is up.
    bool reloadFirmware(const NodeKey& key, const QSharedPointer<QIODevice>& device);
    // The low 8 bits of the resource-type flags are sent.
    // maxBytes: a download that announces or brings more is ended before more than that
    // is stored (TransferTooLarge); negative sets no bound.
    bool downloadProject(const NodeKey& key, uint32_t resourceTypes, const QSharedPointer<QIODevice>& device,
                         int64_t maxBytes = -1);
    // maxBytes as for downloadProject.
    bool downloadOverrideDatabase(const NodeKey& key, const QSharedPointer<QIODevice>& device, int64_t maxBytes = -1);
    // Appends the node's stored resources to the output and finishes the promise at the
    // last frame, after 2000 ms without one, or when the session resets.
    bool requestResourceList(const NodeKey& key, const std::shared_ptr<QList<QUuid>>& output,
                             const std::shared_ptr<QPromise<void>>& promise);
    bool cancelUpload(const NodeKey& key);
    bool cancelDownload(const NodeKey& key);
    // The session's reports of its transfers; nothing for a session not in the table.
    void reportUploadProgress(NodeEntry& entry, int64_t acked, bool initial);
    void reportUploadAllSent(NodeEntry& entry, int64_t bytes);
    void reportDownloadProgress(NodeEntry& entry, int64_t received);
    void uploadFinished(NodeEntry& entry, uint8_t kind, int result);
    void downloadFinished(NodeEntry& entry, int result);

    // Pass-through of live output, DALI and RDM traffic (node_controller_passthrough.cpp).
    // The two bytes that address a DALI interface on a controller; a first byte of
    // NO_DALI_BUS means there is none.
    using DaliBus = std::array<uint8_t, 2>;
    using DaliData = std::array<uint8_t, 8>;
    using DaliReplyHandler = std::function<void(const Dali::BackwardsMessage&)>;
    static constexpr uint8_t NO_DALI_BUS = 255;
    // Address forms of queued DALI outputs.
    enum DaliAddressForm : uint32_t { DaliShortAddress = 1, DaliGroup = 2, DaliBroadcast = 3 };

    // Handles the live-output events of the playback side; other events go to QObject.
    bool event(QEvent* event) override;
    bool sendLiveOutput(const NodeKey& key, const LiveOutputRecord& record);
    // Releases live output on every connected controller and drops the events not yet
    // handled, so that no frame goes out after the release.
    void stopLiveOutput();
    // The controller and DALI bus of the owner of a DALI interface: a Controller (array
    // 19) or a RemoteDevice (array 20) of the current project.
    std::pair<NodeKey, DaliBus> daliBusOf(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;
    bool hasDaliBus(const NodeKey& key, const DaliBus& bus) const;
    // Queues one output; a later one to the same (form, number, command) replaces it.
    void setDaliOutput(const NodeKey& key, const DaliBus& bus, int32_t line, uint8_t command, uint32_t addressForm,
                       uint8_t number, const DaliData& data, uint8_t target);
    void clearDaliOutputs(const NodeKey& key, const DaliBus& bus, int32_t line);
    // Sends the pending outputs of every queue whose pause has passed.
    void sendDaliOutputs();
    bool sendDaliCommand(const NodeKey& key, const DaliBus& bus, int line, const Dali::Frame& frame,
                         uint8_t argument);
    // The one receiver of DALI replies; an empty handler drops them.
    void setDaliReplyHandler(DaliReplyHandler handler) { m_daliReplyHandler = std::move(handler); }
    bool hasDaliReplyHandler() const { return bool(m_daliReplyHandler); }
    bool rdmDiscover(const NodeKey& key, const Rdm::UniverseKey& universe, bool start);
    bool rdmIdentify(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device, bool on);
    bool rdmSetStartAddress(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device,
                            uint16_t address);
    bool rdmSetPersonality(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device,
                           uint16_t personality);
    // Writes a built RDM frame to the node's session; false when it has none.
    bool sendRdmFrame(const NodeKey& key, const QByteArray& frame);
    // DALI output queues waiting (tests and diagnostics).
    int daliQueueCount() const { return int(m_daliQueues.size()); }

    // Direct and remote-site controllers.
    void setDirectAddresses(const std::set<QString>& addresses);
    void onRemoteSiteNodeAdded(const NodeKey& key, uint8_t variant, const SoftwareVersion& version,
                               int32_t patchCapacity, const RemoteSiteNodeRecord& record);
    void onRemoteSiteNodeLost(const QString& siteId);
    void setRemoteSiteStatus(const NodeKey& key, int32_t status);
    void setRemoteSitePermissions(const NodeKey& key, Cloud::DevicePermissions flags);
    void updateFromIdentity(const NodeKey& key, const DiscoveryReply& reply, NodeEntry* entry);

    // The session layer's entry points (NodeEntry and the UDP sockets call them).
    bool onInterfaceStateChanged(NetworkInterfaceMonitor::InterfaceState state, int interfaceIndex,
                                 const QHostAddress& address, int prefixLength);
    void sendDatagram(const NodeEntry& entry, const QByteArray& frame);
    void handleMessage(QByteArrayView frame, NodeEntry& entry);
    void restoreLogin(const NodeKey& key, NodeEntry& entry);
    // Called by the session when AUTH_SESSION opened it.
    void onSessionEstablished(NodeEntry& entry);
    // Called by the session when a session that was up or being opened was dropped.
    void onSessionDropped(NodeEntry& entry);

signals:
    void nodeFound(const NodeKey& key);
    void nodeConnected(const NodeKey& key);
    // The session that was up (or being opened) ended: the node reset it, a socket error,
    // a time-out or the table itself. The node may still be in the table.
    void nodeDisconnected(const NodeKey& key);
    void nodeLost(const NodeKey& key);
    void nodeConfigChanged(const NodeKey& key);
    void nodeClockChanged(const NodeKey& key, const QDateTime& time);
    void nodeAuthenticated(const NodeKey& key);
    void nodeUnauthenticated(const NodeKey& key);
    void nodeUploadProgress(const NodeKey& key, int progress, int total);
    // Every byte of the upload is out; what remains is the node's acknowledgement of the
    // last window (bytes: what was sent).
    void nodeUploadAllSent(const NodeKey& key, qint64 bytes);
    void nodeUploadResult(const NodeKey& key, int result);
    void nodeDownloadProgress(const NodeKey& key, int progress, int total);
    void nodeDownloadResult(const NodeKey& key, int result);
    void nodeLogMessage(const NodeKey& key, const QByteArray& text);
    void nodeSelectionChanged(const NodeKey& key);
    void rdmDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceInfo& info);
    void rdmParamDescriptionUpdated(const Rdm::DescriptionKey& key, const QByteArray& text);
    void requestCloudPoll();
    // A saved login was not sent because the node now answers from another address than
    // the one the user logged in at; confirmNodeAddress() releases it.
    void savedLoginHeld(const NodeKey& key);

public slots:
    void onUdpReadyRead();
    void onWaitTimeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct SavedLogin
    {
        QString user;
        QByteArray passwordDigest;
        // Where the user logged in: the sender address and port, or for a direct node
        // the address text and port.
        QString pinnedHost;
        uint16_t pinnedPort = 0;
        bool held = false;
    };
    struct DirectAddress
    {
        QPointer<NodeEntry> entry;
        int32_t attempts = 0;
        int64_t lastAttempt = 0;
        bool identified = false;
        bool notController = false;
    };
    enum class WaitKind { None, Request, Login };

    // Discovery (table).
    void updateFromDiscovery(const NodeKey& key, const DiscoveryReply& reply);
    void initialiseNode(NodeEntry& entry, const DiscoveryReply& reply);
    bool onSubnet(const QHostAddress& address, int prefixLength, int interfaceIndex) const;
    // False when the table is full and no node may give way to a new one.
    bool makeRoomForNode();
    NodeEntry* insertNode(const NodeKey& key, bool isController);
    void loseNode(const NodeKey& key, const char* logFormat);
    void removeNode(const NodeKey& key);
    void handleStatus(QByteArrayView frame, NodeEntry& entry);

    // Sessions and login.
    int waitForLogin(const NodeKey& key, NodeEntry& entry, const char* road, const QString& user,
                     const QByteArray& digest);
    void sendSavedLogin(NodeEntry& entry, const SavedLogin& login);
    // True (and the login held, announced once) when the node answers from elsewhere.
    bool holdIfMoved(const NodeKey& key, SavedLogin& login, const NodeInfo& info);
    void saveLogin(const NodeKey& key, const NodeEntry& entry, const QString& user, const QByteArray& digest);
    void forgetLogin(const NodeKey& key);
    bool loginAddressMatches(const SavedLogin& login, const NodeInfo& info) const;
    static void pinAddress(SavedLogin& login, const NodeInfo& info);
    QUdpSocket* sessionSocket(int interfaceIndex) const;
    bool sendToGroup(const NodeEntry& entry, const QHostAddress& destination, const QByteArray& frame);
    void handleAuthentication(QByteArrayView frame, NodeEntry& entry);
    bool waitFor(WaitKind kind, uint32_t requestId, const NodeEntry* from, int timeoutMs);

    // Requests.
    void handleCommandResult(QByteArrayView frame, const NodeEntry& entry);
    void handleLog(QByteArrayView frame, const NodeEntry& entry);
    void handleRemoteDeviceConfig(QByteArrayView frame, NodeEntry& entry);

    // Transfers: a known controller of our own with a session and no transfer.
    NodeEntry* withDownloadableNode(const NodeKey& key) const;
    // Cancels the node's transfer when it runs in that direction.
    bool cancelTransfer(const NodeKey& key, NodeInfo::Flag direction);

    // Pass-through.
    struct DaliOutputQueue
    {
        // (address form, number, command) to (target byte, data).
        std::map<std::tuple<uint32_t, uint8_t, uint8_t>, std::pair<uint8_t, DaliData>> pending;
        QTimer* timer = nullptr;
    };
    using DaliQueueKey = std::tuple<NodeKey, DaliBus, int32_t>;
    void handleLiveDmxEvent(QEvent* event);
    void handleLiveDaliEvent(QEvent* event);
    void handleDaliReply(QByteArrayView frame);
    void handleRdm(QByteArrayView frame, NodeEntry& entry);
    // The session of a known node with its session up, or null.
    NodeEntry* sessionOf(const NodeKey& key) const;

    // Direct and remote-site.
    NodeEntry* connectDirect(const QString& host, uint16_t port);
    void retryDirectAddresses();
    void handleIdentity(QByteArrayView frame, NodeEntry& entry);
    void handleCloudStatus(QByteArrayView frame, NodeEntry& entry);
    int interfaceForPeer(const QHostAddress& peer) const;

    CommsSettings m_settings;
    // The table-full line is written once until the table has room again.
    bool m_tableFullReported = false;
    TickSource m_tickSource;
    NetworkInterfaceMonitor m_interfaceMonitor;
    DiscoveryController* m_discovery;

    std::map<NodeKey, NodeEntry*> m_nodes;
    std::map<const NodeEntry*, NodeKey> m_keys;
    mutable QRecursiveMutex m_tableMutex;

    std::map<int, QUdpSocket*> m_udpSockets;
    NodeKey m_selectedNode;
    NodeKey m_beaconNode;
    NodeKey m_logNode;
    std::map<NodeKey, SavedLogin> m_savedLogins;
    std::map<NodeKey, QString> m_lastLoginUsers;
    std::map<std::pair<QString, uint16_t>, DirectAddress> m_directAddresses;
    std::set<NodeKey> m_overridesApplied;

    QEventLoop* m_waitLoop;
    QTimer* m_waitTimer;
    uint32_t m_awaitedId = 0;
    WaitKind m_waitKind = WaitKind::None;
    const NodeEntry* m_awaitedEntry = nullptr;
    int m_lastResult = RequestFailed;
    int m_timerId = 0;

    std::map<DaliQueueKey, DaliOutputQueue> m_daliQueues;
    DaliReplyHandler m_daliReplyHandler;
};
