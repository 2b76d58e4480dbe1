/*
 * Turns the controller's asynchronous bus operations into calls that return when the work is over.
 * The progress operations all go through one wait, which spins the event loop until the reported
 * progress is complete, the controller falls silent or, in the search, the user cancels. Readiness
 * is a cached flag worked out from the node watcher and the controller's online state, and the
 * highlighter is switched on and off with it. bindToInterface() points the controller, the watcher
 * and the highlighter at the same interface, so it has to run before anything else is asked of the
 * object.
 */
#include "dali_discovery_device_interface.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "device_types/device_model.h"
#include "output/remote_device.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace {

// The bus code of a DALI interface that belongs to the controller itself.
constexpr uint8_t CONTROLLER_HOST = 100;
// Matched against the provider kind in deviceName() to tell an interface carried by a remote
// device from the rest.
constexpr Archive::ArrayId REMOTE_DEVICES_ARRAY = 20;

// The returned function shares ownership of the timer, which therefore lives as long as any copy
// of the clock. Readings count from this call, so only the difference between two of them means
// something.
DaliDiscoveryDeviceInterface::Clock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return int64_t(timer->elapsed()); };
}

} // namespace

DaliDiscoveryDeviceInterface::DaliDiscoveryDeviceInterface(NodeController* nodeController,
                                                           DaliController* daliController, QObject* parent)
    : AbstractDaliDiscoveryDeviceInterface(parent)
    , m_watcher(nodeController)
    , m_dali(daliController)
    , m_buffer(new ChannelHighlightBuffer(DaliBallastModel::SLOT_COUNT, this))
    , m_highlighter(new DaliBallastHighlighter(m_buffer, nodeController, this))
    , m_clock(steadyClock())
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(SETTLE_MS);
    // Readiness is updated before the state is passed on, so a listener of onlineStateChanged
    // already reads the new isDeviceReady().
    connect(m_dali, &DaliController::onlineStateChanged, this,
            [this](DaliControllerOnlineState state) {
                updateReadiness(int(state));
                emit onlineStateChanged(int(state));
            });
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] { updateReadiness(onlineState()); });
}

DaliDiscoveryDeviceInterface::~DaliDiscoveryDeviceInterface()
{
    m_highlighter->setActive(false);
}

void DaliDiscoveryDeviceInterface::bindToInterface(int interfaceId)
{
    // The controller has to switch first: the node key, bus and line handed on below are read back
    // from it.
    m_dali->setInterface(Archive::ObjectId(interfaceId));
    m_watcher.setNodeKey(m_dali->nodeKey());
    m_highlighter->setNodeKey(m_dali->nodeKey());
    m_highlighter->setBus(m_dali->bus(), m_dali->line());
    updateReadiness(onlineState());
}

void DaliDiscoveryDeviceInterface::setClock(Clock clock)
{
    // An empty function restores the default, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : steadyClock();
}

QString DaliDiscoveryDeviceInterface::deviceName() const
{
    if (m_dali->bus()[0] == CONTROLLER_HOST || m_dali->bus()[0] == NodeController::NO_DALI_BUS) {
        if (m_watcher.nodeKey().isNull())
            return QStringLiteral("???");
        return m_watcher.displayName();
    }
    const DaliInterfaceProvider provider = UsageTracker::daliInterfaceRange(int32_t(m_dali->interfaceId()));
    if (provider.providerKind == REMOTE_DEVICES_ARRAY) {
        if (const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(provider.providerId))) {
            return QStringLiteral("%1 %2")
                .arg(deviceTypeDisplayName(device->typeCode(), m_watcher.brandIndex()))
                .arg(device->number());
        }
    }
    // Reached when the provider is no remote device or the archive has no device with its id.
    return QStringLiteral("???");
}

bool DaliDiscoveryDeviceInterface::isAuthenticated() const
{
    return m_watcher.isAuthenticated();
}

int DaliDiscoveryDeviceInterface::onlineState() const
{
    return int(m_dali->onlineState());
}

DaliBallastModel* DaliDiscoveryDeviceInterface::ballastModel() const
{
    return m_dali->ballastModel(m_dali->interfaceId());
}

void DaliDiscoveryDeviceInterface::updateReadiness(int onlineState)
{
    const bool ready = m_watcher.isOnLocalNetwork() && m_watcher.isInitialised() && m_watcher.isSameNetwork()
                       && m_watcher.isSameFirmware() && m_watcher.isAuthenticated()
                       && onlineState == DaliControllerOnlineState::Online;
    // The watcher and the controller both lead here, often with no effect on the result; only a
    // real change goes on to the highlighter and the listeners.
    if (ready == m_deviceReady)
        return;
    m_deviceReady = ready;
    m_highlighter->setActive(ready);
    // Otherwise the channels lit before the loss would still be in the buffer when the bus becomes
    // ready again.
    if (!ready)
        m_buffer->clear();
    emit deviceReadyChanged(ready);
}

void DaliDiscoveryDeviceInterface::settle()
{
    m_buffer->clear();
    m_settle->start();
    processEventsUntil([this] { return !m_settle->isActive(); }, SETTLE_MS);
}

void DaliDiscoveryDeviceInterface::runOperation(ProgressHandler& progress, uint64_t steps, int idleTimeoutMs,
                                                bool cancellable, bool withBallastCount,
                                                const std::function<void()>& start)
{
    m_timedOut = false;
    progress.beginStage(steps, 0);
    uint64_t reached = 0;
    int64_t lastReport = m_clock();
    // Connected before start(), so that progress reported from within it counts. The slot refers
    // to locals of this call, which is why it is disconnected before returning.
    const auto connection = connect(m_dali, &DaliController::progress, this, [&](int done, int) {
        if (withBallastCount) {
            const int count = ballastModel() ? ballastModel()->rowCount() : 0;
            progress.setDetailText(count < 1 ? tr("No ballasts discovered.")
                                             : tr("%n ballast(s) discovered.", nullptr, count));
        }
        reached = uint64_t(std::max(done, 0));
        // The bar stops one short until endStage(): with 192 steps, a report of 192 shows 191 and
        // ends the wait through `reached`.
        progress.setPosition(std::min(reached, steps - 1));
        lastReport = m_clock();
    });
    start();
    processEventsUntil([&] {
        // Completion is tested before silence, so a finished operation is not marked as timed out
        // when the loop gets round to it late.
        if (reached >= steps)
            return true;
        const bool silent = m_clock() - lastReport > idleTimeoutMs;
        if (silent || (cancellable && progress.isCancelled())) {
            // A cancelled operation stops the controller too but does not count as timed out.
            m_timedOut = silent;
            m_dali->stop();
            return true;
        }
        return false;
    });
    disconnect(connection);
    progress.endStage();
}

void DaliDiscoveryDeviceInterface::searchBallasts(ProgressHandler& progress)
{
    settle();
    progress.setText(tr("Searching on %1").arg(deviceName()));
    runOperation(progress, SEARCH_STEPS, SEARCH_IDLE_TIMEOUT_MS, true, true, [this] {
        m_dali->actions(Dali::FrameType::ControlGear)[DaliController::FindAddressedAction]->trigger();
    });
}

// Returns without waiting for the controller to report an end, and leaves lastOperationTimedOut()
// as it was.
void DaliDiscoveryDeviceInterface::readdressBallast(int from, int to)
{
    settle();
    m_dali->readdress(from, to);
}

void DaliDiscoveryDeviceInterface::resolveClash(int address, ProgressHandler& progress)
{
    // Addresses count from 0 in the code and from 1 on screen: address 0 reads as 1.
    progress.setText(tr("Resolving clash at address %1").arg(address + 1));
    settle();
    runOperation(progress, OPERATION_STEPS, OPERATION_IDLE_TIMEOUT_MS, false, false,
                 [this, address] { m_dali->resolveClash(address); });
}

void DaliDiscoveryDeviceInterface::addressBallasts(ProgressHandler& progress)
{
    progress.setText(tr("Addressing ballasts on %1").arg(deviceName()));
    settle();
    runOperation(progress, OPERATION_STEPS, OPERATION_IDLE_TIMEOUT_MS, false, false, [this] {
        m_dali->actions(Dali::FrameType::ControlGear)[DaliController::AddressAction]->trigger();
    });
}

void DaliDiscoveryDeviceInterface::readdressAllBallasts(ProgressHandler& progress)
{
    progress.setText(tr("Readdressing ballasts on %1").arg(deviceName()));
    settle();
    runOperation(progress, OPERATION_STEPS, OPERATION_IDLE_TIMEOUT_MS, false, false, [this] {
        m_dali->actions(Dali::FrameType::ControlGear)[DaliController::ReaddressAllAction]->trigger();
    });
}
