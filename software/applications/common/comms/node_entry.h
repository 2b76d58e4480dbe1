#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QAbstractSocket>

#include "comms/node_info.h"

class NodeController;
class QTcpSocket;
class QTimer;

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

    // The far end of the TCP session (null while it is not connected).
    QHostAddress peerAddress() const;
    uint16_t peerPort() const;

private slots:
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);

private:
    void onSessionEstablished();
    void stopConnectTimer();

    NodeController* m_controller;
    NodeInfo m_info;
    QTcpSocket* m_socket;
    uint32_t m_framePosition = 0;
    QByteArray m_frameBuffer;
    bool m_isController;
    uint32_t m_multicastKey = 0;
    uint32_t m_sessionKey = 0;
    uint32_t m_groups = 0;
    QTimer* m_connectTimer = nullptr;
};
