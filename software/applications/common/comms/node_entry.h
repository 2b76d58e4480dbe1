#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QUuid>
#include <QtNetwork/QAbstractSocket>

#include "comms/node_info.h"

class NodeController;
class QCryptographicHash;
class QIODevice;
class QTcpSocket;
class QTimer;
template <typename T>
class QPromise;

// One node of the controller table: its record, its TCP session and the session's login
// state. A child of the NodeController; GUI thread only.
class NodeEntry : public QObject
{
    Q_OBJECT

public:
    // A controller announces its session with AUTH_SESSION before it takes requests; a
    // remote device is ready as soon as the connection is made.
    NodeEntry(NodeController* controller, bool isController);
    ~NodeEntry() override;

    NodeInfo& info() { return m_info; }
    const NodeInfo& info() const { return m_info; }

    // Opens the session unless it is being opened or up.
    void connectToNode(const QString& address, uint16_t port);
    // Drops the session; the next discovery reply or direct-address retry opens it again.
    void resetConnection();
    // Up, with a local address, on the right network and with accepted firmware.
    bool hasSession() const;
    // Firmware older than 0.1.0 BETA 26 takes the login without a user name.
    bool usesLegacyLogin() const;
    static bool usesLegacyLogin(const SoftwareVersion& version);
    // Writes a whole frame on the session while it is up; false otherwise.
    bool write(const QByteArray& frame);
    // Identify beacon; without a session, switching on opens one and waits for it.
    void setBeacon(bool on);

    bool isController() const { return m_isController; }
    uint32_t multicastKey() const { return m_multicastKey; }
    void setMulticastKey(uint32_t key) { m_multicastKey = key; }
    uint32_t sessionKey() const { return m_sessionKey; }
    uint32_t groups() const { return m_groups; }
    void setGroups(uint32_t groups) { m_groups = groups; }
    void setSessionKey(uint32_t key) { m_sessionKey = key; }

    // A login this side sent whose result has not come yet, and the road it went. Only
    // such a result may change the groups: an answer nobody asked for is a peer trying
    // to pass for logged in. A session reset ends a login sent over the session.
    enum class PendingLogin : uint8_t { None, OverSession, ByDatagram };
    PendingLogin pendingLogin() const { return m_pendingLogin; }
    void setPendingLogin(PendingLogin road) { m_pendingLogin = road; }

    // The far end of the TCP session (null while it is not connected).
    QHostAddress peerAddress() const;
    uint16_t peerPort() const;

    // Transfers: one at a time, an upload or a download (NodeController's transfer
    // operations check and start them). The device is the caller's, shared while the
    // transfer runs and released when it ends.
    bool isTransferring() const { return (m_info.flags & (NodeInfo::Uploading | NodeInfo::Downloading)) != 0; }
    // Keeps the device, reports the initial progress; the caller sends the first window.
    void startUpload(const QSharedPointer<QIODevice>& device, uint8_t transferKind, bool withDigest);
    // The bytes the upload sends: the device's, and 16 more when a digest follows them.
    int64_t uploadTotal() const;
    // Sends the frames from the last one sent up to the end of the window after the
    // last acknowledged byte, then waits for the acknowledgement.
    void sendNextWindow();
    void onTransferAck(QByteArrayView frame);
    // Keeps the device and sends the request (a whole frame) when the session is up; a
    // download past maxBytes (when not negative) is ended before those bytes are stored.
    void startDownload(const QByteArray& request, const QSharedPointer<QIODevice>& device, int64_t maxBytes = -1);
    void writeDownloadData(QByteArrayView frame);
    // Tells the node and ends the running transfer as cancelled.
    void cancelTransfer();
    // Ends the running transfer with the result and reports it; nothing when none runs.
    void finishTransfer(int result);

    // The resource list: one request at a time; completes on the last frame, on the
    // time-out and on a session reset.
    bool startResourceList(const std::shared_ptr<QList<QUuid>>& output, const std::shared_ptr<QPromise<void>>& promise);
    bool hasResourceListRequest() const { return m_resourcePromise != nullptr; }
    void onResourceList(QByteArrayView frame);
    void finishResourceList();

    // Each does at once what its time-out would: of the session's announcement, of the
    // running transfer, of the resource list. They exist for tests, so that one of a silent
    // node need not wait out the real seconds. Each returns the time-out that was running,
    // 0 when none runs.
    int forceAnnounceTimeout();
    int forceTransferTimeout();
    int forceResourceListTimeout();

private slots:
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onTransferTimeout();
    void onConnectTimeout();

private:
    void onSessionEstablished();
    void stopConnectTimer();
    void restartTransferTimer(int milliseconds);
    // Reads the next len bytes of the upload: file bytes, then the digest's.
    bool readUploadBytes(int64_t len, QByteArray& data);
    // Ends a download whose data cannot be stored, do not match the announced size or go
    // past the bound, with the result.
    void failDownload(int result);

    NodeController* m_controller;
    NodeInfo m_info;
    QTcpSocket* m_socket;
    uint32_t m_framePosition = 0;
    QByteArray m_frameBuffer;
    bool m_isController;
    uint32_t m_multicastKey = 0;
    uint32_t m_sessionKey = 0;
    uint32_t m_groups = 0;
    PendingLogin m_pendingLogin = PendingLogin::None;
    QTimer* m_connectTimer = nullptr;

    // Transfer state.
    uint8_t m_transferKind = 0;
    int64_t m_sent = 0;
    int64_t m_acked = 0;
    QSharedPointer<QIODevice> m_device;
    QTimer* m_transferTimer = nullptr;
    std::unique_ptr<QCryptographicHash> m_digest;
    QByteArray m_digestBytes;
    // Download: the total announced by TRANSFER_START (-1 while none came) and the bytes stored.
    int64_t m_downloadTotal = -1;
    int64_t m_received = 0;
    int64_t m_downloadLimit = -1;

    // Pending resource-list request.
    std::shared_ptr<QList<QUuid>> m_resourceOutput;
    std::shared_ptr<QPromise<void>> m_resourcePromise;
    QTimer* m_resourceTimer = nullptr;
};
