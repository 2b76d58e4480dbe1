#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>

#include "comms/discovery_datagram.h"
#include "comms/login_digest.h"
#include "comms/net_frame_readers.h"
#include "comms/net_records.h"
#include "fake_dali_bus.h"
#include "output/node_key.h"

class QNetworkInterface;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A stand-in lighting controller that speaks the wire protocol on loopback, for tests
// of discovery and sessions. It answers discovery requests with its "(key=value)" text
// (its version is the application's own, its subnet the one it is given) and accepts
// TCP sessions, recording every frame it receives. On a session it announces itself with
// AUTH_SESSION (at once, late or never), answers STATUS_REQUEST and IDENTITY_REQUEST,
// checks the digests of AUTH_LOGIN against its user accounts with the shared default
// salts, and answers requests with COMMAND_RESULT (a programmable code, delay, wrong kind
// or silence). On a datagram socket bound to its session port it takes the logins and
// settings sent to controllers without a session. What a real controller would do wrong
// is scriptable: it can stay silent, move to another address, change its key or spoil
// its checksum. It never sends anywhere but back to the loopback peer that asked.
class FakeController : public QObject
{
    Q_OBJECT

public:
    using TickSource = std::function<int64_t()>;

    // The model by its compact text ("VGK" is model 7) and the serial text.
    explicit FakeController(const QString& typeText = QStringLiteral("VGK"),
                            const QString& serial = QStringLiteral("FAKE0001"), QObject* parent = nullptr);
    ~FakeController() override;

    // Discovery: listens for requests on a loopback address (port 0 picks a free one).
    bool listenForDiscovery(const QHostAddress& address = QHostAddress::LocalHost, uint16_t port = 0);
    // Listens on the group's port and joins the group on the interface (the multicast
    // case); false where the interface does not carry multicast.
    bool listenForDiscoveryGroup(const QHostAddress& group, uint16_t port, const QNetworkInterface& interface);
    uint16_t discoveryPort() const;
    int discoveryRequestsSeen() const { return m_requestsSeen; }

    // The reply's pairs; the fields below fill it, extra pairs can be set or removed.
    Discovery::ReplyMap discoveryReply() const;
    void setReplyPair(const QString& key, const QString& value) { m_extraPairs[key] = value; }
    void removeReplyPair(const QString& key);

    // Scripting.
    void setDropReplies(bool drop) { m_dropReplies = drop; }
    void moveTo(const QHostAddress& ipv4, int subnetPrefixLength);
    void rekey(const QString& typeText, const QString& serial);
    void setBadChecksum(bool bad) { m_badChecksum = bad; }
    NodeKey key() const;

    // Sessions: accepts TCP connections on a loop-back address (port 0 picks a free one).
    bool listenForSessions(uint16_t port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    uint16_t sessionPort() const;
    int sessionCount() const { return int(m_sessions.size()); }
    // Every frame received on any session, in order.
    const QList<QByteArray>& receivedFrames() const { return m_receivedFrames; }
    // Sends the bytes on every open session.
    void sendToSessions(const QByteArray& bytes);
    // Closes sessions that received nothing for longer than the time-out, by the tick
    // source (milliseconds); both are settable so tests need not wait.
    void setTickSource(TickSource source) { m_tickSource = std::move(source); }
    void setSessionIdleTimeout(int64_t milliseconds) { m_sessionIdleTimeout = milliseconds; }
    void expireIdleSessions();

    // Session announcement: AUTH_SESSION with the groups and key, after the delay; or none.
    void setAnnouncesSession(bool announces, int delayMs = 0);
    void setSessionKey(uint32_t key) { m_sessionKey = key; }
    void setSessionGroups(uint32_t groups) { m_sessionGroups = groups; }
    uint32_t sessionKeyValue() const { return m_sessionKey; }
    // Logins: an account whose password digest (with the default salts) the fake keeps.
    void addUser(const QString& name, const QString& password, uint32_t groups = 4);
    // The groups every login is answered with, whatever its digest; nothing: checked.
    void setLoginAnswer(std::optional<uint32_t> groups) { m_loginAnswer = groups; }
    void setAnswersLogins(bool answers) { m_answersLogins = answers; }
    int loginsSeen() const { return m_loginsSeen; }
    // The key of logins and settings by datagram, also sent as "multicastKey".
    void setMulticastKey(uint32_t key);
    // Security as a controller set up with it or without it reports it. On: it sends a
    // multicast key and grants a session nothing until a login. Off: no multicast key, and
    // every session is granted access at once, with no login asked for. Left alone, the
    // stand-in sends no key and grants nothing: a secured controller whose key the program
    // never heard (one reached at a direct address).
    void setSecurity(bool enabled);
    // Requests: the result code, the delay, the kind named in the answer (nothing: the
    // request's own) and whether to answer at all.
    void setCommandResult(uint32_t code, int delayMs = 0, std::optional<uint32_t> answerKind = std::nullopt,
                          bool answers = true);
    // What STATUS_REQUEST is answered with. An accepted CONFIGURATION (the flags, gateway,
    // time server, DNS servers and log level) or SET_CLOCK is taken into it and the new
    // status sent after the result, as a controller reports a change of its settings.
    void setStatus(const StatusRecord& status) { m_status = status; }
    const StatusRecord& status() const { return m_status; }
    // Off: accepted settings are answered but neither taken nor reported.
    void setAppliesSettings(bool applies) { m_appliesSettings = applies; }
    // FORMAT_STORAGE (never answered) leaves the storage ready and, unless switched off,
    // reboots the fake: its sessions close as soon as the frame has been read.
    void setRebootsOnFormat(bool reboots) { m_rebootsOnFormat = reboots; }
    int formatsSeen() const { return m_formatsSeen; }
    // What a remote device answers to REMOTE_DEVICE_CONFIG_REQUEST.
    void setDisplaySettings(const StationDisplaySettings& settings) { m_displaySettings = settings; }
    NetFrame::IdentityInfo identity() const;
    void setIdentity(const NetFrame::IdentityInfo& identity) { m_identity = identity; }
    // Datagrams: binds UDP at the session address and port (listenForSessions first).
    bool listenForDatagrams();
    const QList<QByteArray>& receivedDatagrams() const { return m_receivedDatagrams; }
    uint16_t datagramPeerPort() const { return m_datagramPeerPort; }
    // Sends the bytes as a datagram to the last peer that sent one.
    void sendToDatagramPeer(const QByteArray& bytes);
    // Closes every session from the fake's side.
    void closeSessions();

    // Uploads: the data of TRANSFER_START and TRANSFER_DATA frames is kept in order.
    // By default every `ackWindow` bytes, and at the end, the fake acknowledges what it
    // holds; an ack value replaces the count in every acknowledgement (a refusal, or 0 to
    // make the sender wait); with acknowledgements off it stays silent and a test sends
    // its own with sendToSessions.
    void setAckWindow(int64_t bytes) { m_ackWindow = bytes; }
    void setAckValue(std::optional<uint64_t> value) { m_ackValue = value; }
    void setAcknowledges(bool acknowledges) { m_acknowledges = acknowledges; }
    // Frames of a transfer are not kept in receivedFrames (for long uploads).
    void setKeepsTransferFrames(bool keeps) { m_keepsTransferFrames = keeps; }
    const QByteArray& uploadedData() const { return m_uploaded; }
    uint64_t uploadAnnouncedTotal() const { return m_uploadTotal; }
    int uploadFrameCount() const { return m_uploadFrames; }
    uint8_t uploadKind() const { return m_uploadKind; }

    // Downloads: DOWNLOAD_PROJECT and DOWNLOAD_OVERRIDE_DATABASE are answered with the
    // content in frames of at most frameData bytes after the 24-byte start, then the
    // empty frame. The announced total (by default the content's size), whether the
    // empty frame follows and whether the fake answers at all can be scripted.
    void setDownloadContent(const QByteArray& content, int frameData = 9976);
    void setDownloadAnnouncedTotal(std::optional<uint64_t> total) { m_downloadAnnounced = total; }
    void setDownloadEnds(bool ends) { m_downloadEnds = ends; }
    void setAnswersDownloads(bool answers) { m_answersDownloads = answers; }
    // The resource-type byte of the last DOWNLOAD_PROJECT; -1 before any.
    int lastDownloadFlags() const { return m_lastDownloadFlags; }

    // RESOURCE_LIST_REQUEST is answered with these, perFrame to a frame; silent when off.
    void setResources(const QList<QUuid>& resources, int perFrame = 100, bool answers = true);

    // The DALI bus behind the fake's DALI interface: every DALI command of record kind 5
    // is answered with one DALI_REPLY from it.
    FakeDaliBus& daliBus() { return m_daliBus; }

signals:
    void discoveryRequestReceived();
    void frameReceived(const QByteArray& frame);
    void sessionOpened();
    void datagramReceived(const QByteArray& frame);

private:
    struct Session;

    void readDiscovery(QUdpSocket* socket);
    void acceptSessions();
    void readSession(Session& session);
    void closeSession(QTcpSocket* socket);
    int64_t now() const;
    void readDatagrams();
    // The answer to one frame, or nothing; fromDatagram: it came without a session.
    std::optional<QByteArray> answer(const QByteArray& frame, bool fromDatagram);
    std::optional<QByteArray> answerLogin(const QByteArray& frame, bool fromDatagram);
    std::optional<QByteArray> commandResultFor(uint32_t kind);
    // Takes an accepted CONFIGURATION or SET_CLOCK into the status; true when it did.
    bool takeSettings(const QByteArray& frame);
    void formatStorage();
    // Takes upload data; the acknowledgement to send, if any.
    std::optional<QByteArray> takeUploadFrame(const QByteArray& frame);
    void sendDownload(QTcpSocket* socket);
    void sendResources(QTcpSocket* socket);
    bool digestMatches(const std::optional<QString>& user, QByteArrayView digest, uint32_t key) const;
    bool namesThisController(QByteArrayView frame, int offset) const;
    void reply(QTcpSocket* socket, const QByteArray& bytes, int delayMs);

    QString m_typeText;
    QString m_serial;
    QHostAddress m_ipv4 = QHostAddress::LocalHost;
    int m_subnetPrefixLength = 8;
    Discovery::ReplyMap m_extraPairs;
    std::vector<QString> m_removedPairs;
    bool m_dropReplies = false;
    bool m_badChecksum = false;
    int m_requestsSeen = 0;
    QList<QUdpSocket*> m_discoverySockets;

    QTcpServer* m_server = nullptr;
    // The session port the test asked for; 0 when the system chose it.
    uint16_t m_requestedSessionPort = 0;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QList<QByteArray> m_receivedFrames;
    TickSource m_tickSource;
    int64_t m_sessionIdleTimeout = 10000;

    struct User
    {
        QByteArray passwordDigest;
        uint32_t groups = 4;
    };
    bool m_announcesSession = true;
    int m_announceDelayMs = 0;
    uint32_t m_sessionKey = 0x1234;
    uint32_t m_sessionGroups = 0;
    std::map<QString, User> m_users;
    std::optional<uint32_t> m_loginAnswer;
    bool m_answersLogins = true;
    int m_loginsSeen = 0;
    uint32_t m_multicastKey = 0;
    uint32_t m_resultCode = 0;
    int m_resultDelayMs = 0;
    std::optional<uint32_t> m_resultKind;
    bool m_answersRequests = true;
    StatusRecord m_status;
    bool m_appliesSettings = true;
    bool m_rebootsOnFormat = true;
    int m_formatsSeen = 0;
    StationDisplaySettings m_displaySettings;
    std::optional<NetFrame::IdentityInfo> m_identity;
    QUdpSocket* m_datagramSocket = nullptr;
    QList<QByteArray> m_receivedDatagrams;
    QHostAddress m_datagramPeer;
    uint16_t m_datagramPeerPort = 0;

    int64_t m_ackWindow = 32768;
    std::optional<uint64_t> m_ackValue;
    bool m_acknowledges = true;
    bool m_keepsTransferFrames = true;
    QByteArray m_uploaded;
    uint64_t m_uploadTotal = 0;
    int m_uploadFrames = 0;
    uint8_t m_uploadKind = 0;
    QByteArray m_downloadContent;
    int m_downloadFrameData = 9976;
    std::optional<uint64_t> m_downloadAnnounced;
    bool m_downloadEnds = true;
    bool m_answersDownloads = true;
    int m_lastDownloadFlags = -1;
    QList<QUuid> m_resources;
    int m_resourcesPerFrame = 100;
    bool m_answersResources = true;
    FakeDaliBus m_daliBus;
};
