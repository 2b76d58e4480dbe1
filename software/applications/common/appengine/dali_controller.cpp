/*
 * Drives the DALI bus behind one selected interface and keeps its online state and the enabled
 * state of its menu actions current. refreshNode() resolves the interface to a controller, node
 * key and bus, and updateOnlineState() turns that into a state that gates the actions. Frames
 * leave through send(), which queues them; onBackwardsMessage() matches replies with the head of
 * that queue and passes them to the running operation. setOperation() switches operations and puts
 * the bus into quiescent mode while one runs.
 */
#include "appengine/dali_controller.h"
#include "comms/forced_timeout.h"

#include <string>
#include <tuple>

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "os/failed_check.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace dali_controller_detail {

// These two are compared with the provider kind that the usage index reports for an interface.
constexpr Archive::ArrayId OWNER_CONTROLLERS = 19;
constexpr Archive::ArrayId OWNER_REMOTE_DEVICES = 20;
// A bus of the controller itself (not of a remote device): there whenever the node is.
constexpr uint8_t CONTROLLER_OWN_BUS = 0x64;

// Index into the pair of models kept for an interface: 1 for control devices, 0 for any other
// frame type.
size_t familyIndex(Dali::FrameType frameType)
{
    return frameType == Dali::FrameType::ControlDevice ? 1 : 0;
}

} // namespace dali_controller_detail

using namespace dali_controller_detail;

// The pause and readdress timers have one fixed handler each and are connected here. m_timer is
// left unconnected, because its handler changes with the running operation. The actions must exist
// before updateActions() sets their enabled state.
DaliController::DaliController(NodeController* nodeController, PatchCache* patchCache, QObject* parent)
    : QObject(parent), m_nodeController(nodeController), m_patchCache(patchCache), m_timer(new QTimer(this)),
      m_pauseTimer(new QTimer(this)), m_readdressTimer(new QTimer(this))
{
    createActions();
    m_timer->setSingleShot(true);
    m_pauseTimer->setSingleShot(true);
    connect(m_pauseTimer, &QTimer::timeout, this, &DaliController::onPauseOver);
    m_readdressTimer->setSingleShot(true);
    connect(m_readdressTimer, &QTimer::timeout, this, &DaliController::onReaddressTimeout);
    // All five node signals lead to one slot, which works out the flags afresh and needs no detail
    // of the event.
    connect(m_nodeController, &NodeController::nodeFound, this, &DaliController::onNodeEvent);
    connect(m_nodeController, &NodeController::nodeLost, this, &DaliController::onNodeEvent);
    connect(m_nodeController, &NodeController::nodeConfigChanged, this, &DaliController::onNodeEvent);
    connect(m_nodeController, &NodeController::nodeAuthenticated, this, &DaliController::onNodeEvent);
    connect(m_nodeController, &NodeController::nodeUnauthenticated, this, &DaliController::onNodeEvent);
    m_nodeController->setDaliReplyHandler(
        [this](const Dali::BackwardsMessage& message) { onBackwardsMessage(message); });
    updateActions();
}

DaliController::~DaliController()
{
    // The controller table outlives this object: no reply may reach it afterwards.
    m_nodeController->setDaliReplyHandler(nullptr);
}

void DaliController::createActions()
{
    struct Texts
    {
        const char* gear;
        const char* devices;
    };
    // Rows are indexed by action slot, so their order must follow the slot constants. A null text
    // means that the frame type has no such action, and its slot stays null.
    const Texts texts[ACTION_COUNT] = {
        {QT_TR_NOOP("Address Ballasts"), QT_TR_NOOP("Address Controls")},
        {QT_TR_NOOP("Find Addressed Ballasts"), QT_TR_NOOP("Find Addressed Controls")},
        {QT_TR_NOOP("Discover Groups"), QT_TR_NOOP("Discover Groups")},
        {nullptr, QT_TR_NOOP("Query Instances")},
        {QT_TR_NOOP("Readdress All Ballasts"), QT_TR_NOOP("Readdress All Controls")},
        {QT_TR_NOOP("Resolve Clash"), QT_TR_NOOP("Resolve Clash")},
        {QT_TR_NOOP("Upload Configuration"), QT_TR_NOOP("Upload Configuration")},
    };
    for (const Dali::FrameType frameType : {Dali::FrameType::ControlGear, Dali::FrameType::ControlDevice}) {
        ActionSlots& actionSlots = m_actions[frameType];
        actionSlots.fill(nullptr);
        for (int slot = 0; slot < ACTION_COUNT; ++slot) {
            const char* text = frameType == Dali::FrameType::ControlGear ? texts[slot].gear : texts[slot].devices;
            // QT_TR_NOOP above only marks the texts for translation; tr() looks them up here.
            if (text)
                actionSlots[size_t(slot)] = new QAction(tr(text), this);
        }
        // Both frame types share these slots, so a slot has to ask frameTypeOfSender() which menu
        // it was called from.
        connect(actionSlots[AddressAction], &QAction::triggered, this, &DaliController::discoverUnaddressed);
        connect(actionSlots[FindAddressedAction], &QAction::triggered, this, &DaliController::queryAddressed);
        connect(actionSlots[DiscoverGroupsAction], &QAction::triggered, this, &DaliController::queryGroups);
        if (actionSlots[QueryInstancesAction])
            connect(actionSlots[QueryInstancesAction], &QAction::triggered, this, &DaliController::queryInstances);
        connect(actionSlots[ReaddressAllAction], &QAction::triggered, this, &DaliController::readdressAll);
        // The lambda reads the selection when the action is triggered, not when it is connected.
        connect(actionSlots[ResolveClashAction], &QAction::triggered, this, [this] { resolveClash(m_selectedBallast); });
        connect(actionSlots[UploadConfigurationAction], &QAction::triggered, this, &DaliController::configureAllOnInterface);
    }
}

const DaliController::ActionSlots& DaliController::actions(Dali::FrameType frameType) const
{
    // Static, so that the reference returned for an unknown frame type stays valid; all its
    // entries are null.
    static const ActionSlots none{};
    const auto found = m_actions.find(frameType);
    return found == m_actions.end() ? none : found->second;
}

// Finds the frame type whose actions include the sender of the current signal. It works only
// inside a slot run by one of these actions; any other call ends in fatalError().
Dali::FrameType DaliController::frameTypeOfSender(const char* function) const
{
    const QObject* from = sender();
    for (const auto& [frameType, actionSlots] : m_actions) {
        for (const QAction* action : actionSlots) {
            // The null test matters: without a sender, from is null and would match the empty
            // instance query slot of the control gear.
            if (action && action == from)
                return frameType;
        }
    }
    fatalError(std::string("Unexpected sender to ") + function, __LINE__, __FILE__);
}

bool DaliController::isPart103(Operation operation)
{
    return operation >= FindAddressedControls;
}

// Null when no interface is selected, as the map then has no entry for the id. The map keeps
// ownership, so a returned pointer is valid only until deleteModels().
DaliBallastModel* DaliController::modelFor(Dali::FrameType frameType) const
{
    const auto found = m_models.find(m_interfaceId);
    return found == m_models.end() ? nullptr : found->second[familyIndex(frameType)].get();
}

DaliBallastModel* DaliController::currentModel() const
{
    return modelFor(m_mode);
}

// Takes any interface, selected or not, but picks its model by the current mode.
DaliBallastModel* DaliController::ballastModel(Archive::ObjectId interfaceId) const
{
    const auto found = m_models.find(interfaceId);
    return found == m_models.end() ? nullptr : found->second[familyIndex(m_mode)].get();
}

void DaliController::setInterface(Archive::ObjectId id)
{
    if (id == m_interfaceId)
        return;
    m_interfaceId = id;
    if (id == Archive::INVALID_OBJECT) {
        updateOnlineState();
    } else {
        // Models are made on the first selection of an interface and kept, so coming back to it
        // shows what was found before. operator[] adds a pair of null pointers for a new id, which
        // the loop fills.
        auto& models = m_models[id];
        for (auto& model : models) {
            if (!model)
                model = std::make_unique<DaliBallastModel>();
        }
        refreshNode();
    }
    // An address belongs to the interface it was chosen on, so the selection is dropped before the
    // actions are updated and listeners are told.
    m_selectedBallast = -1;
    updateActions();
    emit interfaceChanged(id);
}

void DaliController::clear()
{
    // Nothing of a running operation may outlive the models it writes to.
    stop();
    endReaddress();
    if (m_interfaceId != Archive::INVALID_OBJECT) {
        m_interfaceId = Archive::INVALID_OBJECT;
        if (m_onlineState != NoInterface) {
            m_onlineState = NoInterface;
            emit onlineStateChanged(m_onlineState);
        }
        m_selectedBallast = -1;
        updateActions();
        emit interfaceChanged(Archive::INVALID_OBJECT);
    }
    // Comes after the signals, so listeners hear that the interface is gone while its models still
    // exist.
    deleteModels();
}

void DaliController::deleteModels()
{
    // Reset together with the map, so that it does not go on naming a deleted model.
    m_addressingModel = nullptr;
    m_models.clear();
}

void DaliController::stop()
{
    switch (m_operation) {
    case AddressBallasts:
    case AddressControls:
        finishAddressing();
        break;
    case FindAddressedBallasts:
    case FindAddressedControls:
        finishFindAddressed();
        break;
    case QueryBallastGroups:
    case QueryControlGroups:
        finishQueryGroups();
        break;
    case ConfigureBallasts:
    case ConfigureControls:
        finishConfiguration();
        break;
    default:
        break;
    }
}

void DaliController::onControllerChanged(const Archive::ObjectChangeSignal& change)
{
    if (m_controllerId != Archive::INVALID_OBJECT && change.objectId == m_controllerId)
        refreshNode();
}

void DaliController::onRemoteDevicesChanged(const Archive::ArrayChange<RemoteDevice>& change)
{
    // Any changed device counts. A removed one counts if it held the selected interface, an added
    // one if its type code and number equal the two parts of m_bus, as when the device for a known
    // bus appears.
    bool concerned = !change.changed.empty();
    for (const auto& device : change.removed)
        concerned |= m_interfaceId != Archive::INVALID_OBJECT && device->slotMatches(m_interfaceId);
    for (const auto& device : change.added)
        concerned |= device->typeCode() == m_bus[0] && device->number() == m_bus[1];
    if (concerned)
        refreshNode();
}

// Queues only frames that the node controller accepted, as a refused frame gets no reply. The
// queue keeps the order of sending, which onBackwardsMessage() relies on.
void DaliController::send(const Dali::Frame& frame, Tracking tracking)
{
    if (m_nodeController->sendDaliCommand(m_nodeKey, m_bus, m_line, frame, 0))
        m_pending.push_back(PendingFrame{frame, tracking});
}

int DaliController::forceReplyTimeout()
{
    // The handler connected to the timer is that of the running operation.
    return forceTimeout(m_timer, [this] { QMetaObject::invokeMethod(m_timer, "timeout", Qt::DirectConnection); });
}

int DaliController::forcePauseOver()
{
    return forceTimeout(m_pauseTimer, [this] { onPauseOver(); });
}

int DaliController::forceReaddressTimeout()
{
    return forceTimeout(m_readdressTimer, [this] { onReaddressTimeout(); });
}

// Takes a reply only if it carries the frame at the head of the queue. With A and B pending, a
// reply to B is dropped and the queue stays as it is; a reply to A removes A and is handled by its
// tracking.
void DaliController::onBackwardsMessage(const Dali::BackwardsMessage& message)
{
    if (m_pending.empty() || m_pending.front().frame.data != message.frame)
        return;
    const Tracking tracking = m_pending.front().tracking;
    m_pending.pop_front();
    // Untracked frames are queued only so that their replies are taken off in turn; they touch
    // neither the timer nor the operation.
    if (tracking == Tracking::Untracked)
        return;
    // Readdressing has its own timer, so its replies are handed over before m_timer is stopped.
    if (tracking == Tracking::Readdress) {
        onReaddressReply(message);
        return;
    }
    // Stopped before the dispatch, because the handler may start it again for its next frame.
    m_timer->stop();
    switch (m_operation) {
    case AddressBallasts:
    case AddressControls:
        // A step may wait for several replies. With m_ackCount at 3, the first two restart the
        // timeout and the third runs the next step with its message.
        if (--m_ackCount <= 0)
            addressingStep(message);
        else
            m_timer->start(ACK_TIMEOUT_MS);
        break;
    case FindAddressedBallasts:
    case FindAddressedControls:
        onFindAddressedReply(message);
        break;
    case QueryBallastGroups:
    case QueryControlGroups:
        onQueryGroupsReply(message);
        break;
    case QueryInstances:
        onQueryInstancesReply(message);
        break;
    case ConfigureBallasts:
    case ConfigureControls:
        onConfigureAck();
        break;
    default:
        break;
    }
}

// Resolves the selected interface again from the usage index, and refreshes flags and state if the
// result differs. The old values are kept for comparison and the members reset first, so a failed
// lookup leaves no part of the old target behind.
void DaliController::refreshNode()
{
    const Archive::ObjectId oldController = m_controllerId;
    const auto oldOwner = m_owner;
    const int oldLine = m_line;
    const NodeKey oldKey = m_nodeKey;
    const NodeController::DaliBus oldBus = m_bus;
    m_controllerId = Archive::INVALID_OBJECT;
    m_owner = {-1, -1};
    m_line = -1;
    m_nodeKey = NodeKey();
    m_bus = {NodeController::NO_DALI_BUS, 0};

    if (m_interfaceId != Archive::INVALID_OBJECT && Archive::findDatabase()) {
        const DaliInterfaceProvider provider = UsageTracker::daliInterfaceRange(int32_t(m_interfaceId));
        m_owner = {provider.providerKind, provider.providerId};
        m_line = provider.slot;
        if (provider.providerKind == OWNER_CONTROLLERS) {
            m_controllerId = Archive::ObjectId(provider.providerId);
        } else if (provider.providerKind == OWNER_REMOTE_DEVICES) {
            // An interface on a remote device is reached through the controller the device is
            // assigned to. If the device is missing or has a negative controller id,
            // m_controllerId stays invalid and the state becomes NoControllerAssigned.
            const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(provider.providerId));
            if (device && device->controllerId() >= 0)
                m_controllerId = Archive::ObjectId(device->controllerId());
        }
        std::tie(m_nodeKey, m_bus) = m_nodeController->daliBusOf(m_owner.first, Archive::ObjectId(m_owner.second));
    }

    // Another node or bus makes the old flags worthless. Setting the state to Unknown also makes
    // updateOnlineState() emit its signal when the new target ends up in the same state as the old
    // one.
    if (!(m_nodeKey == oldKey) || m_bus != oldBus) {
        m_found = m_authenticated = m_busAvailable = false;
        m_onlineState = Unknown;
    }
    const bool changed = oldController != m_controllerId || oldOwner != m_owner || oldLine != m_line ||
                         !(oldKey == m_nodeKey) || oldBus != m_bus;
    if (changed)
        updateNodeFlags();
    updateOnlineState();
}

void DaliController::updateNodeFlags()
{
    // For an unknown node m_authenticated keeps its last value, which does no harm to the state,
    // since updateOnlineState() tests m_found first.
    m_found = m_nodeController->isNodeKnown(m_nodeKey);
    if (m_found)
        m_authenticated = m_nodeController->isNodeAuthenticated(m_nodeKey);
    m_busAvailable = m_bus[0] == CONTROLLER_OWN_BUS ? m_found : m_nodeController->hasDaliBus(m_nodeKey, m_bus);
}

void DaliController::onNodeEvent()
{
    if (m_nodeKey.isNull())
        return;
    // The events may concern any node, so the state is worked out again only if a flag of this
    // node has changed.
    const bool found = m_found;
    const bool authenticated = m_authenticated;
    const bool busAvailable = m_busAvailable;
    updateNodeFlags();
    if (found != m_found || authenticated != m_authenticated || busAvailable != m_busAvailable)
        updateOnlineState();
}

// The tests run from the outermost condition inwards and the first failure wins: a node that is
// neither found nor authenticated reports NodeNotFound.
void DaliController::updateOnlineState()
{
    DaliControllerOnlineState state = Online;
    if (m_interfaceId == Archive::INVALID_OBJECT)
        state = NoInterface;
    else if (m_controllerId == Archive::INVALID_OBJECT)
        state = NoControllerAssigned;
    else if (m_nodeKey.isNull())
        state = NoNodeKey;
    else if (!m_found)
        state = NodeNotFound;
    else if (!m_authenticated)
        state = NodeNotAuthenticated;
    else if (!m_busAvailable)
        state = DaliBusUnavailable;
    if (state == m_onlineState)
        return;
    m_onlineState = state;
    emit onlineStateChanged(state);
    updateActions();
}

void DaliController::updateActions()
{
    // Actions are open only while no operation runs and the bus is online. Resolving a clash also
    // needs a selected address marked as a clash; the range tests come before isClash(), as the
    // selection is -1 when there is none.
    const bool enabled = m_operation == Idle && m_onlineState == Online;
    const DaliBallastModel* model = currentModel();
    const bool clash = enabled && model && m_selectedBallast >= 0 && m_selectedBallast < DaliBallastModel::SLOT_COUNT &&
                       model->isClash(m_selectedBallast);
    for (auto& [frameType, actionSlots] : m_actions) {
        for (int slot = 0; slot < ACTION_COUNT; ++slot) {
            if (QAction* action = actionSlots[size_t(slot)])
                action->setEnabled(slot == ResolveClashAction ? clash : enabled);
        }
    }
}

void DaliController::setOperation(Operation operation)
{
    if (operation == m_operation) {
        updateActions();
        return;
    }
    // Quiescent mode starts only on leaving Idle and stops on returning to it, so passing straight
    // from one operation to another sends nothing. The start frames go out before any frame of the
    // operation.
    if (m_operation == Idle)
        setQuiescent(true);
    m_operation = operation;
    switch (operation) {
    case Idle:
        setQuiescent(false);
        break;
    case AddressBallasts:
    case AddressControls:
        // The first step has no reply to work on, hence nullopt. m_operation is already set, so
        // replies to the frames it sends find the right branch.
        addressingStep(std::nullopt);
        break;
    default:
        break;
    }
    updateActions();
}

void DaliController::setQuiescent(bool start)
{
    const uint8_t gearOpcode = start ? 0x76 : 0x75;
    const uint8_t deviceOpcode = start ? 0x1D : 0x1E;
    const Dali::Frame frames[] = {
        Dali::Part102::wideFrameA(Dali::Part102::Address::broadcast(), gearOpcode),
        Dali::Part102::wideFrameB(Dali::Part102::Address::broadcast(), gearOpcode),
        Dali::Part103::command(Dali::Part103::Address::broadcast(), Dali::Part103::Instance{}, deviceOpcode),
    };
    // Each frame is sent twice in a row, six sends in all, since a DALI send-twice command takes
    // effect only if its repeat follows directly.
    for (const Dali::Frame& frame : frames) {
        send(frame, Tracking::Untracked);
        send(frame, Tracking::Untracked);
    }
}

void DaliController::setSelectedBallast(int address)
{
    if (!currentModel() || address == m_selectedBallast)
        return;
    m_selectedBallast = address;
    // The mode decides the address type in the signal, as control gear and control devices have
    // separate address types.
    if (m_mode == Dali::FrameType::ControlDevice)
        emit selectedBallastChanged(Dali::Part103::Address::shortAddress(uint8_t(address)));
    else
        emit selectedBallastChanged(Dali::Part102::Address::shortAddress(uint8_t(address)));
    updateActions();
}

