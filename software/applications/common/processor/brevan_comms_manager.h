#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include "processor/narv_objects.h"
#include "processor/narv_proxy_client.h"

class QTimer;

// The one way the application talks to Brevan processors: pairing a controller's processor
// proxy with one processor, handing it stored pairing data, and importing the processor's
// configuration, each operation guarded by its own time-out and ended exactly once. It
// mirrors the proxy's state and processor list for the user interface.
class BrevanCommsManager : public QObject
{
    Q_OBJECT

public:
    explicit BrevanCommsManager(QObject* parent = nullptr);
    ~BrevanCommsManager() override;

    void connectToController(const QHostAddress& address);
    bool startPairing(const QByteArray& processorSerial, const QString& oneTimePassword, int timeoutMs);
    bool setPairingInfo(const NarvPairingInfo& info);
    bool startImport(int timeoutMs);
    void cancelImport(const QString& message);
    void stop();
    void reset();

    Narv::State state() const { return heldState; }
    const Narv::ProcessorMap& processors() const { return heldProcessors; }
    const NarvPairingInfo& pairingInfo() const { return pairingData; }
    NarvProxyClient& proxyClient() { return client; }

signals:
    void processorsChanged(Narv::ProcessorMap procs);
    void pairingComplete(NarvPairingResult result);
    void stateChanged(Narv::State state);
    void importComplete(NarvImportResult result);
    void importProgressChanged(NarvImportProgress progress);

private:
    void onPairingTimeout();
    void onImportTimeout();
    void onLostConnection(const QString& errorMsg);
    void onProcessorsChanged(const Narv::ProcessorMap& procs);
    void onPairingComplete(const NarvPairingResult& result);
    void onObjectsReceived(const Narv::ObjectPtrVec& objects);
    void onPairingInfoReceived(const NarvPairingInfo& info);
    void onStateChanged(Narv::State state);
    void onImportComplete(bool success);
    void onImportProgressChanged(const NarvImportProgress& progress);

    void failPairing(const QString& message);
    void finishImport(const NarvImportResult& result);
    void setHeldState(Narv::State state);

    NarvProxyClient client;
    QByteArray pendingSerial;
    QTimer* pairingTimer = nullptr;
    Narv::ProcessorMap heldProcessors;
    NarvPairingInfo pairingData;
    Narv::State heldState = Narv::unknownState;
    Narv::ObjectPtrVec objects;
    bool importInProgress = false;
    QTimer* importTimer = nullptr;
};
