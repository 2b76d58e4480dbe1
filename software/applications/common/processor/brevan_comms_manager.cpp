#include "processor/brevan_comms_manager.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include "os/log_message.h"

namespace {

constexpr unsigned LogCategory = 6;
constexpr int SeverityFailure = 0;
constexpr int SeveritySuccess = 4;

// Imported objects are kept in kind order, then by their reference text.
struct ObjectOrder
{
    bool operator()(const std::shared_ptr<Narv::Object>& a, const std::shared_ptr<Narv::Object>& b) const
    {
        if (a->kind() != b->kind())
            return a->kind() < b->kind();
        return a->ref < b->ref;
    }
};

} // namespace

BrevanCommsManager::BrevanCommsManager(QObject* parent)
    : QObject(parent)
    , pairingTimer(new QTimer(this))
    , importTimer(new QTimer(this))
{
    registerNarvMetaTypes();
    client.setPort(NarvProxyClient::portSetting(QSettings()));
    pairingTimer->setSingleShot(true);
    importTimer->setSingleShot(true);
    connect(pairingTimer, &QTimer::timeout, this, &BrevanCommsManager::onPairingTimeout);
    connect(importTimer, &QTimer::timeout, this, &BrevanCommsManager::onImportTimeout);
    connect(&client, &NarvProxyClient::lostConnection, this,
            &BrevanCommsManager::onLostConnection);
    connect(&client, &NarvProxyClient::processorsChanged, this, &BrevanCommsManager::onProcessorsChanged);
    connect(&client, &NarvProxyClient::pairingComplete, this, &BrevanCommsManager::onPairingComplete);
    connect(&client, &NarvProxyClient::objectsReceived, this, &BrevanCommsManager::onObjectsReceived);
    connect(&client, &NarvProxyClient::pairingInfoReceived, this, &BrevanCommsManager::onPairingInfoReceived);
    connect(&client, &NarvProxyClient::stateChanged, this, &BrevanCommsManager::onStateChanged);
    connect(&client, &NarvProxyClient::importComplete, this, &BrevanCommsManager::onImportComplete);
    connect(&client, &NarvProxyClient::importProgressChanged, this, &BrevanCommsManager::onImportProgressChanged);
}

BrevanCommsManager::~BrevanCommsManager() = default;

void BrevanCommsManager::connectToController(const QHostAddress& address)
{
    client.connectToProxy(address);
}

bool BrevanCommsManager::startPairing(const QByteArray& processorSerial, const QString& oneTimePassword,
                                      int timeoutMs)
{
    if (!client.sendPairingRequest(processorSerial, oneTimePassword))
        return false;
    pendingSerial = processorSerial;
    // A pending serial is never null, so that an empty serial still counts as pending.
    if (pendingSerial.isNull())
        pendingSerial = QByteArray("");
    pairingData = NarvPairingInfo();
    setHeldState(Narv::unknownState);
    pairingTimer->start(timeoutMs);
    return true;
}

bool BrevanCommsManager::setPairingInfo(const NarvPairingInfo& info)
{
    if (info == pairingData)
        return true;
    if (!client.sendPairingInfo(info))
        return false;
    pairingData = info;
    setHeldState(Narv::unknownState);
    return true;
}

bool BrevanCommsManager::startImport(int timeoutMs)
{
    objects.clear();
    if (heldState != Narv::Ready)
        return false;
    if (!client.sendImportRequest())
        return false;
    importInProgress = true;
    importTimer->start(timeoutMs);
    return true;
}

void BrevanCommsManager::cancelImport(const QString& message)
{
    client.sendCancelImport();
    finishImport(NarvImportResult(message));
}

void BrevanCommsManager::stop()
{
    client.disconnectFromProxy(false);
    // Ended here, so that an operation the user left never reports a time-out later.
    if (!pendingSerial.isNull())
        failPairing(tr("Pairing cancelled"));
    if (importInProgress)
        finishImport(NarvImportResult(tr("Import cancelled")));
    reset();
}

void BrevanCommsManager::reset()
{
    pairingData = NarvPairingInfo();
    objects.clear();
    setHeldState(Narv::unknownState);
    onProcessorsChanged(Narv::ProcessorMap());
}

void BrevanCommsManager::setHeldState(Narv::State state)
{
    if (heldState == state)
        return;
    heldState = state;
    emit stateChanged(heldState);
}

void BrevanCommsManager::onPairingComplete(const NarvPairingResult& result)
{
    if (result.processorSerial() != pendingSerial)
        return;
    pairingData = result.pairingInfo();
    if (result.processorSerial().isEmpty() || result.isError()) {
        const QByteArray text = result.errorMessage().replace(QLatin1Char('%'), QStringLiteral("%%")).toUtf8();
        logMessage(LogCategory, SeverityFailure, "Failed to pair with Brevan processor: %s", text.constData());
    } else {
        logMessage(LogCategory, SeveritySuccess, "Successfully paired with Brevan processor");
    }
    pendingSerial = QByteArray();
    pairingTimer->stop();
    emit pairingComplete(result);
}

void BrevanCommsManager::failPairing(const QString& message)
{
    onPairingComplete(NarvPairingResult(NarvPairingError{pendingSerial, message}));
}

void BrevanCommsManager::onPairingTimeout()
{
    if (!pendingSerial.isNull())
        failPairing(tr("Pairing process timed out"));
}

void BrevanCommsManager::onPairingInfoReceived(const NarvPairingInfo& info)
{
    pairingData = info;
}

void BrevanCommsManager::onObjectsReceived(const Narv::ObjectPtrVec& received)
{
    if (!importInProgress)
        return;
    std::set<std::shared_ptr<Narv::Object>, ObjectOrder> batch;
    for (const auto& object : received)
        if (object)
            batch.insert(object); // the first of a kind and reference is kept
    if (batch.empty())
        return;
    Narv::ObjectPtrVec merged;
    merged.reserve(objects.size() + batch.size());
    // std::set_union takes equal elements from its first range: the received ones.
    std::set_union(batch.begin(), batch.end(), objects.begin(), objects.end(), std::back_inserter(merged),
                   ObjectOrder());
    objects = std::move(merged);
}

void BrevanCommsManager::onImportProgressChanged(const NarvImportProgress& progress)
{
    if (importInProgress)
        emit importProgressChanged(progress);
}

void BrevanCommsManager::onImportComplete(bool success)
{
    if (!importInProgress)
        return;
    if (success)
        finishImport(NarvImportResult(objects));
    else
        finishImport(NarvImportResult(tr("An internal controller error occurred")));
}

void BrevanCommsManager::finishImport(const NarvImportResult& result)
{
    importInProgress = false;
    importTimer->stop();
    if (result.isError()) {
        const QByteArray text = result.errorMessage().toLocal8Bit();
        logMessage(LogCategory, SeverityFailure, "Configuration import completed with error \"%s\"", text.constData());
    } else {
        logMessage(LogCategory, SeveritySuccess, "Successfully imported %u objects from Brevan processor",
                   unsigned(result.objectCount()));
    }
    emit importComplete(result);
}

void BrevanCommsManager::onImportTimeout()
{
    cancelImport(tr("Import timed out"));
}

void BrevanCommsManager::onLostConnection(const QString& errorMsg)
{
    if (!pendingSerial.isNull())
        failPairing(errorMsg);
    if (importInProgress)
        finishImport(NarvImportResult(errorMsg));
    reset();
}

void BrevanCommsManager::onStateChanged(Narv::State state)
{
    setHeldState(state);
}

void BrevanCommsManager::onProcessorsChanged(const Narv::ProcessorMap& procs)
{
    heldProcessors = procs;
    emit processorsChanged(heldProcessors);
}
