/*
 * Keeps one output mode in step with two checkable actions, the state of the watched controller
 * and the universe of the patch model. A toggle of either action goes through onToggled to
 * setMode, whose handler onModeChanged shuts down what the old mode used before it starts the new
 * one. updateReadiness ends a mode by unchecking the actions, so it takes the same path as a
 * click. Selected records are held in a DMX or a DALI buffer, picked by m_universeKind, and the
 * highlighters on those buffers are switched on only in Highlight mode.
 */
#include "models/live_output_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "comms/node_controller.h"
#include "korvel_widgets/state/korvel_state.h"
#include "output/controller.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "playback/output_live.h"
#include "widgets/action_texts.h"

namespace live_output_manager_detail {

// The project's controllers are the maker's model 7.
constexpr uint8_t CONTROLLER_MODEL = 7;
// Size of the DALI buffer; setHighlighted uses a record's start as the index into it, so 0 to 63.
constexpr uint CHANNEL_COUNT = 64;
// The kinds are bit masks and can be combined, which applyHighlightTargets relies on.
constexpr uint16_t KIND_DALI = UniverseAddress::Dali;
constexpr uint16_t KIND_KVESSA_QUIBBET = UniverseAddress::KVessaQuibbet;

NodeKey controllerKey(const QString& serial)
{
    return NodeKey::ownModel(CONTROLLER_MODEL, serial);
}

} // namespace live_output_manager_detail

using namespace live_output_manager_detail;

LiveOutputManager::LiveOutputManager(NodeController& nodeController, ZelvoStateMachine& stateMachine,
                                     PatchModel& patchModel)
    : liveOutputAction(new QAction(this))
    , highlightAction(new QAction(this))
    , m_nodeController(nodeController)
    , m_stateMachine(stateMachine)
    , m_patchModel(patchModel)
    , m_watcher(&nodeController)
    , m_dmxBuffer(new DmxChannelHighlightBuffer(&patchModel, this))
    , m_dmxHighlighter(new DmxChannelHighlighter(m_dmxBuffer, &nodeController, this))
    , m_daliBuffer(new ChannelHighlightBuffer(CHANNEL_COUNT, this))
    , m_daliHighlighter(new DaliBallastHighlighter(m_daliBuffer, &nodeController, this))
    , m_modeChangeHandler([this](const Mode& oldMode, const Mode& newMode) { onModeChanged(oldMode, newMode); })
{
    m_watcher.setNodeKey(controllerKey(QString()));
    liveOutputAction->setCheckable(true);
    highlightAction->setCheckable(true);

    // The DALI bits belong to the universe they were set on; the DMX buffer follows the
    // patch model by itself.
    connect(&patchModel, &PatchModel::universeAboutToChange, m_daliBuffer, &ChannelHighlightBuffer::clear);
    // m_universeKind changes only in onUniverseChanged, so here it still names the old universe
    // and clearHighlights reaches the buffer that was filled for it.
    connect(&patchModel, &PatchModel::universeAboutToChange, this, &LiveOutputManager::clearHighlights);
    connect(&patchModel, &PatchModel::universeChanged, this, &LiveOutputManager::onUniverseChanged);
    connect(liveOutputAction, &QAction::toggled, this, &LiveOutputManager::onLiveOutputToggled);
    connect(highlightAction, &QAction::toggled, this, &LiveOutputManager::onHighlightToggled);
    if (QAbstractState* arrange = stateMachine.arrange())
        connect(arrange, &QAbstractState::exited, this, &LiveOutputManager::onArrangeExited);

    retranslate();
    updateIcons();
}

LiveOutputManager::~LiveOutputManager()
{
    // The engine's records must not reach a controller table that is about to go.
    if (m_mode == LiveOutput)
        OutputLive::releaseReceiver(&m_nodeController);
}

void LiveOutputManager::activate()
{
    // The key comes first because updateReadiness judges the controller that the watcher points
    // at.
    reloadAssignedController();
    updateReadiness();
    // Dropping the former connection keeps a repeated activate from running updateReadiness twice
    // for each change.
    QObject::disconnect(m_watcherConnection);
    m_watcherConnection = connect(&m_watcher, &NodeWatcher::nodeChanged, this, &LiveOutputManager::updateReadiness);
}

void LiveOutputManager::deactivate()
{
    // Cut first, so that the changes below, the new watcher key above all, cannot bring
    // updateReadiness back in while the project is being closed.
    QObject::disconnect(m_watcherConnection);
    // Unchecking a checked action ends its mode through onToggled; the setMode further down only
    // catches a mode that is still set after that.
    liveOutputAction->setChecked(false);
    highlightAction->setChecked(false);
    m_universeId = -1;
    m_universeKind = UniverseAddress::NO_KIND;
    m_readiness = NotReady;
    if (m_mode != None)
        setMode(None);
    setWatchedSerial(QString());
}

void LiveOutputManager::onControllerChanged()
{
    reloadAssignedController();
}

void LiveOutputManager::onKinetPowerSuppliesChanged(const Archive::ArrayChange<KinetPowerSupply>& changes)
{
    m_dmxBuffer->onPowerSupplyChanged(changes);
}

void LiveOutputManager::onRemoteDevicesChanged()
{
    // The bus is derived from the provider of the universe's address, so it is looked up again
    // when the devices change.
    updateDaliTarget();
}

void LiveOutputManager::reloadAssignedController()
{
    // Stays empty without a database or without controller object 0, and the watcher is then given
    // the key of an empty serial.
    QString serial;
    if (Archive::findDatabase()) {
        if (const auto controller = Archive::get<Controller>(0))
            serial = controller->indexedName(0);
    }
    setWatchedSerial(serial);
}

void LiveOutputManager::setWatchedSerial(const QString& serial)
{
    // Change batches that leave the serial alone stop here, so the watcher and both highlighters
    // keep their key undisturbed. All three must be given the same key.
    if (serial == m_watcher.nodeKey().identifier())
        return;
    const NodeKey key = controllerKey(serial);
    m_watcher.setNodeKey(key);
    m_dmxHighlighter->setNodeKey(key);
    m_daliHighlighter->setNodeKey(key);
}

void LiveOutputManager::updateReadiness()
{
    m_readiness = NotReady;
    if (!m_watcher.nodeKey().isNull() && m_watcher.isOnLocalNetwork() && m_watcher.isInitialised() &&
        m_watcher.isSameFirmware() && m_watcher.isSameNetwork() && Archive::findDatabase()) {
        const QUuid projectId = m_watcher.nodeInfo().status.projectId;
        // The null test matters: a controller that reports no project would otherwise match a
        // database whose id is null as well.
        if (!projectId.isNull() && projectId == Archive::databaseUuid())
            m_readiness = m_watcher.isAuthenticated() ? Ready : ReadyNotLoggedIn;
    }
    // ReadyNotLoggedIn also ends a running mode, so losing just the login switches the output off.
    if (m_readiness != Ready) {
        liveOutputAction->setChecked(false);
        highlightAction->setChecked(false);
    }
}

void LiveOutputManager::onLiveOutputToggled(bool checked)
{
    onToggled(liveOutputAction, highlightAction, LiveOutput, LiveOutputHelper, checked);
}

void LiveOutputManager::onHighlightToggled(bool checked)
{
    onToggled(highlightAction, liveOutputAction, Highlight, HighlightHelper, checked);
}

// Shared by both actions. Checking one while the other's mode runs goes straight from mode to
// mode: with Live Output on, checking Highlight calls setMode(Highlight) and then unchecks
// liveOutputAction. That nested call finds m_mode no longer equal to its target and returns, so
// the new mode is not reset to None.
void LiveOutputManager::onToggled(QAction* action, QAction* other, Mode target, HelperKind helper, bool checked)
{
    if (!checked) {
        if (m_mode == target)
            setMode(None);
        return;
    }
    if (m_readiness != Ready) {
        const NodeKey key = m_watcher.nodeKey();
        const bool accepted = m_helperRunner && m_helperRunner(helper, key);
        // Back to unchecked without a second toggle when cancelled: the mode never changed.
        // A controller that was lost while the helper ran unchecked the action on its way;
        // Finish is only reached once it is back, and the action must show the mode again.
        const QSignalBlocker blocker(action);
        action->setChecked(accepted);
        if (!accepted)
            return;
    }
    if (m_mode != target)
        setMode(target);
    // Must follow setMode. Unchecked earlier, the other action would still own m_mode and would
    // pass through None, calling stopLiveOutput on the way.
    other->setChecked(false);
}

void LiveOutputManager::setMode(Mode mode)
{
    const Mode old = m_mode;
    // Stored before the handler runs, so whatever the handler sets off already sees the new mode.
    m_mode = mode;
    m_modeChangeHandler(old, mode);
}

void LiveOutputManager::onModeChanged(const Mode& oldMode, const Mode& newMode)
{
    // The old mode is taken down before the new one is set up; on a change from Live Output to
    // Highlight the engine has lost its receiver before a highlighter becomes active.
    if (oldMode == LiveOutput)
        OutputLive::setReceiver(nullptr);
    if (oldMode == Highlight) {
        m_dmxHighlighter->setActive(false);
        m_daliHighlighter->setActive(false);
    }
    switch (newMode) {
    case None:
        m_nodeController.stopLiveOutput();
        break;
    case LiveOutput:
        OutputLive::setReceiver(&m_nodeController);
        break;
    case Highlight:
        applyHighlightTargets();
        break;
    }
}

void LiveOutputManager::applyHighlightTargets()
{
    const uint16_t kind = m_universeKind;
    const uint16_t both = KIND_DALI | KIND_KVESSA_QUIBBET;
    // DMX takes a universe with any kind bit beyond these two, or with exactly both of them.
    // KIND_DALI alone leaves nothing after the mask and differs from both, so only the DALI
    // highlighter runs; KIND_KVESSA_QUIBBET alone activates neither. The 0xFFFF drops the high
    // bits that ~ sets after promotion to int.
    m_dmxHighlighter->setActive((kind & ~both & 0xFFFF) != 0 || kind == both);
    m_daliHighlighter->setActive(kind == KIND_DALI);
}

void LiveOutputManager::onUniverseChanged(Archive::ObjectId universeId)
{
    m_universeId = int32_t(universeId);
    // Reset first, so an invalid id or a universe that cannot be found ends as NO_KIND and not
    // with the kind of the previous one.
    m_universeKind = UniverseAddress::NO_KIND;
    if (Archive::findDatabase() && universeId != Archive::INVALID_OBJECT) {
        if (const auto universe = Archive::get<Universe>(universeId))
            m_universeKind = uint16_t(universe->address().kind());
    }
    // Before applyHighlightTargets, so that the DALI highlighter has its new bus when it is
    // activated.
    updateDaliTarget();
    if (m_mode == Highlight)
        applyHighlightTargets();
}

void LiveOutputManager::updateDaliTarget()
{
    // Leaving early keeps the last bus; that has no effect for other kinds, as
    // applyHighlightTargets keeps the DALI highlighter off for them.
    if (m_universeKind != KIND_DALI || !Archive::findDatabase())
        return;
    const auto universe = Archive::get<Universe>(Archive::ObjectId(m_universeId));
    if (!universe)
        return;
    const DaliInterfaceProvider provider = UsageTracker::daliInterfaceRange(int32_t(universe->address().value()));
    // No provider: the bus byte that names no bus, and no line.
    const NodeController::DaliBus bus =
        m_nodeController.daliBusOf(Archive::ArrayId(provider.providerKind), Archive::ObjectId(provider.providerId))
            .second;
    m_daliHighlighter->setBus(bus, provider.slot);
}

// Does not look at the mode: records selected before Highlight is switched on are already in the
// buffer. A DALI record marks the single channel at its start, any other the channels given by its
// start and channelValues.
void LiveOutputManager::setHighlighted(const PatchModel::Record& record, bool on)
{
    switch (m_universeKind) {
    case UniverseAddress::NO_KIND:
        return;
    case KIND_DALI:
        m_daliBuffer->setChannel(record.start, on);
        return;
    default:
        m_dmxBuffer->setChannels({record.start, record.channelValues}, on);
        return;
    }
}

void LiveOutputManager::clearHighlights()
{
    switch (m_universeKind) {
    case UniverseAddress::NO_KIND:
        return;
    case KIND_DALI:
        m_daliBuffer->clear();
        return;
    default:
        m_dmxBuffer->clearChannels();
        return;
    }
}

void LiveOutputManager::onArrangeExited()
{
    // Live Output is left running; only the highlight is tied to the arrange state.
    highlightAction->setChecked(false);
}

void LiveOutputManager::retranslate()
{
    // The context is spelled out because the class has no Q_OBJECT, so tr() would look the texts
    // up under QObject.
    setActionTextAndToolTip(liveOutputAction, QCoreApplication::translate("LiveOutputManager", "Live Output"),
                            QCoreApplication::translate("LiveOutputManager", "Playback simulation on connected fixtures"));
    setActionTextAndToolTip(highlightAction, QCoreApplication::translate("LiveOutputManager", "Highlight"),
                            QCoreApplication::translate("LiveOutputManager",
                                                        "Identify fixtures by setting selected channels to full"));
}

void LiveOutputManager::updateIcons()
{
    liveOutputAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("live_output")));
    highlightAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("highlight_fixtures")));
}
