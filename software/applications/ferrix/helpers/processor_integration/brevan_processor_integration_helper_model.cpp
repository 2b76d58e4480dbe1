/*
 * Keeps the chosen controller and processor, each as a serial with an online flag, and runs
 * pairing through the BrevanCommsManager. The flags follow signals from the node table and the
 * manager, and a signal goes out only when a flag changes. startPairing first looks for a pairing
 * that can be reused and otherwise starts one, whose outcome arrives in onPairingComplete.
 * Pairings are written to the project through an undo command. In all the serials a null string
 * means that none is chosen.
 */
#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"

#include <QtCore/QTimer>

#include "appengine/services/integration_services.h"
#include "archive/typed_access.h"
#include "commands/set_brevan_processor_pairing_command.h"
#include "comms/node_controller.h"
#include "comms/node_info.h"
#include "integrations/brevan_config_data.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/brevan_processor_integration_model.h"
#include "output/controller.h"
#include "output/node_key.h"
#include "processor/brevan_comms_manager.h"

namespace brevan_processor_integration_helper_model_detail {

// The controller's own model byte under which the node table files the project's
// controller.
constexpr uint8_t CONTROLLER_MODEL = 7;

// What a proxy needs to reach a processor: its serial, the client key and both chains.
bool isComplete(const NarvPairingInfo& info)
{
    return !info.processorSerial.isEmpty() && info.authentication.isComplete();
}

} // namespace brevan_processor_integration_helper_model_detail

using namespace brevan_processor_integration_helper_model_detail;

// Without a stored configuration the result is empty, which isComplete rejects.
NarvPairingInfo storedProcessorPairing()
{
    NarvPairingInfo info;
    const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    if (!config)
        return info;
    // Despite its name, pairingData holds the processor's serial, as UTF-8 bytes.
    info.processorSerial = config->pairingData;
    // The outcome is not tested here; startPairing checks the whole record with isComplete before
    // using it.
    NarvPairingCredentials::fromJson(config->clientCredentials, info.authentication);
    return info;
}

QString storedProcessorSerial()
{
    const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    // An empty stored serial names no processor, as a missing one does.
    if (!config || config->pairingData.isEmpty())
        return QString();
    return QString::fromUtf8(config->pairingData);
}

QString configuredControllerSerial()
{
    const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    // The identity stored with a pairing wins, but only while a processor serial is stored too.
    // Otherwise the name comes from Controller 0, and without one the result is null.
    if (config && !config->pairingData.isEmpty() && !config->pairedIdentity.isEmpty())
        return config->pairedIdentity;
    const auto controller = Archive::get<Controller>(0);
    return controller ? controller->indexedName(0) : QString();
}

BrevanProcessorIntegrationHelperModel::BrevanProcessorIntegrationHelperModel(const EditingContext& editing,
                                                                             const IntegrationServices& integrations,
                                                                             NodeController& nodes, QObject* parent)
    : QObject(parent)
    , m_editing(editing)
    , m_integrations(integrations)
    , m_nodes(nodes)
    , m_controllerTimer(new QTimer(this))
{
    m_controllerTimer->setObjectName(QStringLiteral("controllerTimer"));
    m_controllerTimer->setSingleShot(true);
    // The timeout is read once here, so a later change of m_controllerTimeoutMs alone would not
    // alter the interval.
    m_controllerTimer->setInterval(int(m_controllerTimeoutMs));
    connect(m_controllerTimer, &QTimer::timeout, this,
            [this] { emit importCompleted(NarvImportResult(tr("Timed out waiting for controller"))); });

    // Found, lost and reconfigured nodes share one handler, which works out the online state
    // afresh instead of trusting the kind of event.
    connect(&nodes, &NodeController::nodeFound, this, &BrevanProcessorIntegrationHelperModel::onNodeChanged);
    connect(&nodes, &NodeController::nodeLost, this, &BrevanProcessorIntegrationHelperModel::onNodeChanged);
    connect(&nodes, &NodeController::nodeConfigChanged, this, &BrevanProcessorIntegrationHelperModel::onNodeChanged);
    BrevanCommsManager* comms = &manager();
    connect(comms, &BrevanCommsManager::processorsChanged, this,
            &BrevanProcessorIntegrationHelperModel::onProcessorsChanged);
    connect(comms, &BrevanCommsManager::pairingComplete, this,
            &BrevanProcessorIntegrationHelperModel::onPairingComplete);
    connect(comms, &BrevanCommsManager::stateChanged, this, &BrevanProcessorIntegrationHelperModel::onStateChanged);
    connect(comms, &BrevanCommsManager::importProgressChanged, this,
            &BrevanProcessorIntegrationHelperModel::importProgressChanged);
    // importCompleted has further sources in this class: the controller timer running out, and
    // onStateChanged when an import cannot start.
    connect(comms, &BrevanCommsManager::importComplete, this, &BrevanProcessorIntegrationHelperModel::importCompleted);

    const QString controller = configuredControllerSerial();
    // QString treats null and empty as equal, so nullness is compared separately. The flags are
    // set without a signal, as nobody can be connected to this object during its construction.
    if (controller != m_controllerSerial || controller.isNull() != m_controllerSerial.isNull()) {
        m_controllerSerial = controller;
        m_controllerOnline = testControllerOnline();
    }
    const QString processor = storedProcessorSerial();
    if (processor != m_processorSerial || processor.isNull() != m_processorSerial.isNull()) {
        m_processorSerial = processor;
        m_processorOnline = testProcessorOnline();
    }
}

BrevanProcessorIntegrationHelperModel::~BrevanProcessorIntegrationHelperModel()
{
    // What the manager reports while it stops is for pages that are going too.
    manager().disconnect(this);
    // The manager comes from the integration services and is not owned here, so its work has to be
    // ended explicitly.
    manager().stop();
}

// The integrations must provide a manager for the whole life of this model: the constructor and
// the destructor both use it.
BrevanCommsManager& BrevanProcessorIntegrationHelperModel::manager() const
{
    return *m_integrations.brevanCommsManager();
}

BrevanProcessorIntegrationModel* BrevanProcessorIntegrationHelperModel::processorTableModel() const
{
    return m_integrations.brevanProcessorIntegrationModel();
}

// Meaningful only with a chosen controller; the callers in this file test m_controllerSerial for
// null first.
NodeKey BrevanProcessorIntegrationHelperModel::controllerKey() const
{
    return NodeKey::ownModel(CONTROLLER_MODEL, m_controllerSerial);
}

// Tries the cheapest way first: the pairing stored in the project, then the one the manager holds,
// and only then a new pairing with the password. With apply false, a matching stored pairing is
// confirmed without being handed to the manager.
int BrevanProcessorIntegrationHelperModel::startPairing(bool apply, const QString& oneTimePassword)
{
    // Null is carried over on purpose, as it later selects the branch that removes the pairing.
    const QByteArray serial = m_processorSerial.isNull() ? QByteArray() : m_processorSerial.toUtf8();
    const NarvPairingInfo stored = storedProcessorPairing();
    if (isComplete(stored) && stored.processorSerial == serial) {
        if (!apply)
            return PairingInPlace;
        return manager().setPairingInfo(stored) ? PairingInPlace : PairingFailed;
    }
    // No processor chosen: the stored pairing is replaced by an empty one even when apply is
    // false, since apply only decides whether the manager is told as well.
    if (serial.isNull()) {
        if (!storePairing(NarvPairingInfo()))
            return PairingFailed;
        if (!apply)
            return PairingInPlace;
        return manager().setPairingInfo(NarvPairingInfo()) ? PairingInPlace : PairingFailed;
    }
    // The manager may already be paired with this processor while the project has no complete
    // record of it. Storing what it holds then spares the user another password.
    const NarvPairingInfo held = manager().pairingInfo();
    if (isComplete(held) && held.processorSerial == serial)
        return storePairing(held) ? PairingInPlace : PairingFailed;
    // PairingStarted means only that the attempt is under way; success or failure follows in
    // processorPairingCompleted.
    return manager().startPairing(serial, oneTimePassword, PAIRING_TIMEOUT_MS) ? PairingStarted : PairingFailed;
}

void BrevanProcessorIntegrationHelperModel::connectToSelectedController()
{
    if (m_controllerSerial.isNull())
        return;
    // The address is looked up at each call, so the one the node table has now is used.
    const NodeInfo info = m_nodes.nodeInfo(controllerKey());
    manager().connectToController(info.senderAddress.ip());
}

// Updates the online flag without emitting processorOnlineStatusChanged, so a caller has to
// refresh its own display.
void BrevanProcessorIntegrationHelperModel::setProcessorSerial(const QString& serial)
{
    if (serial == m_processorSerial && serial.isNull() == m_processorSerial.isNull())
        return;
    m_processorSerial = serial;
    m_processorOnline = testProcessorOnline();
}

// Drops a choice that was not stored and returns to the project's processor.
void BrevanProcessorIntegrationHelperModel::reloadProcessorSerial()
{
    setProcessorSerial(storedProcessorSerial());
}

// Goes through the undo manager, so the change is a command like other edits. The controller's
// serial goes with it, and false tells startPairing that the pairing was not stored.
bool BrevanProcessorIntegrationHelperModel::storePairing(const NarvPairingInfo& info)
{
    return m_editing.undoManager()->push(new SetBrevanProcessorPairingCommand(info, m_controllerSerial, m_editing));
}

bool BrevanProcessorIntegrationHelperModel::testControllerOnline() const
{
    if (m_controllerSerial.isNull())
        return false;
    const NodeInfo info = m_nodes.nodeInfo(controllerKey());
    // An address alone is not enough: a node on the wrong network or with mismatched firmware
    // counts as offline.
    return !info.senderAddress.ip().isNull() &&
           (info.flags & (NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch)) == 0;
}

bool BrevanProcessorIntegrationHelperModel::testProcessorOnline() const
{
    return !m_processorSerial.isNull() && manager().processors().count(m_processorSerial) > 0;
}

void BrevanProcessorIntegrationHelperModel::onNodeChanged(const NodeKey& key)
{
    // Signals arrive for every node; those about other nodes are dropped before any lookup.
    if (m_controllerSerial.isNull() || !(key == controllerKey()))
        return;
    const bool online = testControllerOnline();
    if (online == m_controllerOnline)
        return;
    m_controllerOnline = online;
    emit controllerOnlineStatusChanged();
}

void BrevanProcessorIntegrationHelperModel::onProcessorsChanged()
{
    // The signal says only that the list changed, so a change that leaves the chosen processor's
    // presence as it was ends here.
    const bool online = testProcessorOnline();
    if (online == m_processorOnline)
        return;
    m_processorOnline = online;
    emit processorOnlineStatusChanged();
}

void BrevanProcessorIntegrationHelperModel::onPairingComplete(const NarvPairingResult& result)
{
    // Drops a late result for a processor that is no longer chosen. An empty serial equals a null
    // one here, so with no processor chosen such a result passes, and the next test keeps it from
    // being stored.
    if (QString::fromUtf8(result.processorSerial()) != m_processorSerial)
        return;
    if (!result.processorSerial().isEmpty() && !result.isError())
        storePairing(result.pairingInfo());
    // Sent after storing, so that listeners reading the project find the new pairing; errors are
    // reported too.
    emit processorPairingCompleted(result);
}

void BrevanProcessorIntegrationHelperModel::onStateChanged(Narv::State state)
{
    // An active timer means an import is waiting for the controller. Ready ends that wait, and the
    // timer is stopped first so that its timeout cannot report a second result.
    if (manager().state() == Narv::Ready && m_controllerTimer->isActive()) {
        m_controllerTimer->stop();
        // An import that never started is reported as failed here, so that whoever waits for
        // importCompleted gets an answer.
        if (!manager().startImport(IMPORT_TIMEOUT_MS))
            emit importCompleted(NarvImportResult(tr("Lost communication with controller")));
    }
    // Passed on for every state, after the import has been dealt with.
    emit stateChanged(state);
}
