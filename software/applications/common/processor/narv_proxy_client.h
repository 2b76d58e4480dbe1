#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include "processor/narv_objects.h"

class QSettings;
struct NarvProxyMessage;

// The application's end of the processor proxy protocol: one TCP connection to the proxy of
// one controller, the application's requests out, every proxy message in as a signal. No
// timers and no retries: the comms manager above puts the time limits on.
class NarvProxyClient : public QObject
{
    Q_OBJECT

public:
    static constexpr uint16_t DEFAULT_PORT = 6000;
    // A message longer than this without its CR LF is dropped, so a peer that never ends a
    // line cannot make the receive buffer grow without end.
    static constexpr qsizetype MAX_MESSAGE_BYTES = 4 * 1024 * 1024;

    explicit NarvProxyClient(QObject* parent = nullptr);
    ~NarvProxyClient() override;

    // The proxy's port: key "Processor/ProxyPort" of the settings, DEFAULT_PORT when
    // missing or not a port.
    static uint16_t portSetting(const QSettings& settings);
    uint16_t port() const { return proxyPort; }
    // Takes effect from the next connection.
    void setPort(uint16_t port) { proxyPort = port; }

    void connectToProxy(const QHostAddress& address);
    void disconnectFromProxy(bool abort);

    bool sendPairingInfo(const NarvPairingInfo& info);
    bool sendPairingRequest(const QByteArray& serial, const QString& otp);
    bool sendImportRequest();
    bool sendCancelImport();

signals:
    void lostConnection(QString errorMsg = QString());
    void processorsChanged(Narv::ProcessorMap);
    void objectsReceived(Narv::ObjectPtrVec);
    void pairingComplete(NarvPairingResult pairingResult);
    void pairingInfoReceived(NarvPairingInfo pairingInfo);
    void stateChanged(Narv::State state);
    void importComplete(bool success);
    void importProgressChanged(NarvImportProgress progress);

private:
    void onConnected();
    void onDisconnected();
    void onSocketStateChanged(QAbstractSocket::SocketState state);
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onMessage(const NarvProxyMessage& message);
    bool send(const NarvProxyMessage& message);
    void forget();

    QHostAddress proxyAddress;
    QTcpSocket socket;
    QByteArray receiveBuffer;
    uint16_t proxyPort = DEFAULT_PORT;
    // Set after an over-long message was dropped: the rest of it, up to its CR LF, goes too.
    bool skippingOverlongMessage = false;
};
