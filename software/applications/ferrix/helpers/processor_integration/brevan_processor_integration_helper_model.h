#pragma once

#include <cstdint>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/services/editing_context.h"
#include "processor/narv_objects.h"

class BrevanCommsManager;
class BrevanProcessorIntegrationModel;
class IntegrationServices;
class NodeController;
class NodeKey;
class QTimer;

// The state of the processor integration wizard, shared by its pages: the controller whose
// processor proxy is used, the processor the user chose, whether each of them is online,
// and the bridge between the pages, the application's BrevanCommsManager and the project.
// It decides how a pairing starts (the project's stored pairing, one the proxy holds, or a
// new one with a one-time password), stores a successful pairing in the project as one
// undoable command, and passes the manager's progress and results on as its own signals.
//
// Any helper can host the pages (BrevanProcessorSelectionPage,
// BrevanOneTimePasswordSelectionPage, BrevanPairingProgressPage, BrevanPairingFinishPage):
// it creates one model and hands it to each page, calls connectToSelectedController
// whenever it shows the selection page, startPairing (with apply true and the password
// page's text) when the user moves on from the selection or password page, shows the
// finish page with BrevanResultPage::setResult when processorPairingCompleted arrives, and
// stops the comms manager when it shows a page of its own. Destroying the model stops the
// comms manager. GUI thread only.
class BrevanProcessorIntegrationHelperModel : public QObject
{
    Q_OBJECT

public:
    enum PairingStart
    {
        // Nothing was started; the host shows its own failure text.
        PairingFailed = 0,
        // The pairing is in place; nothing more will come.
        PairingInPlace = 1,
        // A pairing runs; processorPairingCompleted follows.
        PairingStarted = 2,
    };

    static constexpr int64_t CONTROLLER_TIMEOUT_MS = 5000;
    static constexpr int PAIRING_TIMEOUT_MS = 240000;
    static constexpr int IMPORT_TIMEOUT_MS = 120000;

    // The controller comes from the node table; the processors and the pairing from the
    // integration services.
    BrevanProcessorIntegrationHelperModel(const EditingContext& editing, const IntegrationServices& integrations,
                                          NodeController& nodes, QObject* parent = nullptr);
    ~BrevanProcessorIntegrationHelperModel() override;

    int startPairing(bool apply, const QString& oneTimePassword);
    void connectToSelectedController();
    void setProcessorSerial(const QString& serial);
    void reloadProcessorSerial();
    BrevanProcessorIntegrationModel* processorTableModel() const;

    const QString& processorSerial() const { return m_processorSerial; }
    const QString& controllerSerial() const { return m_controllerSerial; }
    bool isControllerOnline() const { return m_controllerOnline; }
    bool isProcessorOnline() const { return m_processorOnline; }

    // The wait for the controller's proxy before a live import: started by whoever offers
    // the import; its time-out ends the import with an error.
    QTimer* controllerTimer() const { return m_controllerTimer; }

signals:
    void controllerOnlineStatusChanged();
    void processorOnlineStatusChanged();
    void stateChanged(Narv::State state);
    void processorPairingCompleted(NarvPairingResult result);
    void importProgressChanged(NarvImportProgress progress);
    void importCompleted(NarvImportResult result);

private:
    BrevanCommsManager& manager() const;
    NodeKey controllerKey() const;
    bool storePairing(const NarvPairingInfo& info);
    bool testControllerOnline() const;
    bool testProcessorOnline() const;
    void onNodeChanged(const NodeKey& key);
    void onProcessorsChanged();
    void onPairingComplete(const NarvPairingResult& result);
    void onStateChanged(Narv::State state);

    EditingContext m_editing;
    const IntegrationServices& m_integrations;
    NodeController& m_nodes;
    QString m_controllerSerial;
    bool m_controllerOnline = false;
    QString m_processorSerial;
    bool m_processorOnline = false;
    QTimer* m_controllerTimer;
    int64_t m_controllerTimeoutMs = CONTROLLER_TIMEOUT_MS;
};

// The project's side of the pairing, read from its BrevanConfigData.
NarvPairingInfo storedProcessorPairing();
QString storedProcessorSerial();
QString configuredControllerSerial();
