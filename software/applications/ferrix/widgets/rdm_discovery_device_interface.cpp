/*
 * Turns an output address into a universe key, runs RDM discovery there and looks up what the
 * project has patched on the same address. The discovery and the device model share the model's
 * comms interface: a device the discovery finds becomes a row of the model, while a device the
 * comms interface reports is also passed on as a signal. A run blocks its caller but keeps
 * processing events, and those events bring in the devices, the progress and the cancel. The patch
 * side is independent of this and reads the patch cache at each call.
 */
#include "widgets/rdm_discovery_device_interface.h"

#include <QtCore/QTimer>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "comms/node_watcher.h"
#include "comms/rdm_device_discovery.h"
#include "comms/rdm_universe_comms_interface.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "models/rdm_device_model.h"
#include "naming/object_names.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"

namespace {

// Discovery runs on a controller of this model code.
constexpr uint8_t CONTROLLER_MODEL = 7;
// The project's controller, which owns the universes of its outputs.
constexpr int32_t PROJECT_CONTROLLER = 0;

} // namespace

// --- RdmDiscoveryDeviceInterface -------------------------------------------------------------

RdmDiscoveryDeviceInterface::RdmDiscoveryDeviceInterface(FixtureLibrary* library, NodeController* nodes,
                                                         const UniverseAddress& address, QObject* parent)
    : AbstractRdmDiscoveryDeviceInterface(parent)
    , m_library(library)
    , m_discovery(new RdmDeviceDiscovery(this))
    , m_address(address)
    , m_model(new RdmDeviceModel(universeKeyOf(address), library, nodes, this))
{
    connectDiscovery();
}

RdmDiscoveryDeviceInterface::RdmDiscoveryDeviceInterface(FixtureLibrary* library, const UniverseAddress& address,
                                                         std::shared_ptr<RdmUniverseCommsInterface> comms,
                                                         QObject* parent)
    : AbstractRdmDiscoveryDeviceInterface(parent)
    , m_library(library)
    , m_discovery(new RdmDeviceDiscovery(this))
    , m_address(address)
    , m_model(new RdmDeviceModel(universeKeyOf(address), library, std::move(comms), this))
{
    connectDiscovery();
}

RdmDiscoveryDeviceInterface::~RdmDiscoveryDeviceInterface() = default;

// Both constructors end here, once the model exists, because the comms interface is taken from it.
void RdmDiscoveryDeviceInterface::connectDiscovery()
{
    m_discovery->setInterface(m_model->commsInterface());
    connect(m_discovery, &RdmDeviceDiscovery::statusChanged, this,
            [this] { emit canDiscoverChanged(canDiscover()); });
    // Rows come from the discovery's own signal, not from the comms interface's, so a report
    // outside a run reaches listeners without adding a row here.
    connect(m_discovery, &RdmDeviceDiscovery::deviceDiscovered, m_model,
            [this](const Rdm::DeviceInfo& device) { m_model->addDevice(device); });
    // The comms interface is shared and can outlive this object; naming this object as the context
    // ends the connection when it is destroyed.
    connect(m_model->commsInterface().get(), &RdmUniverseCommsInterface::deviceDiscovered, this,
            [this](const Rdm::DeviceInfo& device) { emit deviceReported(device); });
}

Rdm::UniverseKey RdmDiscoveryDeviceInterface::universeKeyOf(const UniverseAddress& address)
{
    switch (address.kind()) {
    case UniverseAddress::Dmx:
        // The cast keeps the low 16 bits, so the number in the key is 0 to 65535 and never
        // negative.
        return Rdm::UniverseKey::dmxOutput(int32_t(uint16_t(address.value())));
    case UniverseAddress::ArtNet:
        return Rdm::UniverseKey::artNetUniverse(int32_t(uint16_t(address.value())));
    case UniverseAddress::WykDmx: {
        // A port of a remote device: the device's type code (16 bits), its address and the
        // port; a device the project no longer has names no universe.
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(address.device()));
        if (!device)
            return Rdm::UniverseKey();
        // Type code in bits 0 to 15, number from bit 16, port in bits 24 to 31: type 0x0102,
        // number 3 and port 1 give 0x01030102. The port is narrowed to 8 bits first so that a
        // negative one cannot set the bits below it.
        const uint32_t data = uint32_t(device->typeCode()) | uint32_t(device->number()) << 16
                              | uint32_t(uint8_t(address.port())) << 24;
        return Rdm::UniverseKey::fromStreamed(Rdm::UniverseKey::DevicePort, int32_t(data));
    }
    default:
        return Rdm::UniverseKey();
    }
}

bool RdmDiscoveryDeviceInterface::setController(const QString& identifier)
{
    const NodeKey key = NodeKey::ownModel(CONTROLLER_MODEL, identifier);
    // Choosing the controller already in use leaves the model's node untouched, and false tells
    // the caller that nothing changed.
    if (NodeKey::compare(key, m_model->commsInterface()->nodeKey()) == 0)
        return false;
    m_model->setNode(key);
    return true;
}

NodeWatcher* RdmDiscoveryDeviceInterface::nodeWatcher() const
{
    return m_model->commsInterface()->watcher();
}

bool RdmDiscoveryDeviceInterface::isAuthenticated() const
{
    // Without a watcher there is no controller to ask, which counts as not authenticated.
    NodeWatcher* watcher = nodeWatcher();
    return watcher && watcher->isAuthenticated();
}

bool RdmDiscoveryDeviceInterface::canDiscover() const
{
    return m_discovery->status() == RdmDeviceDiscovery::Ready;
}

void RdmDiscoveryDeviceInterface::discover(ProgressHandler& progress)
{
    // Returning here keeps the devices and the silence flag of the previous run, and opens no
    // progress stage.
    if (!canDiscover())
        return;
    progress.beginIndeterminateStage(0);
    NodeWatcher* watcher = nodeWatcher();
    progress.setText(tr("Searching on %1 of %2")
                         .arg(ObjectNames::universeOutputDescription(m_address),
                              watcher ? watcher->displayName() : QString()));
    // Written by the connection below through a reference to this local, so that connection must
    // be cut before the function returns.
    uint percent = 0;
    const QMetaObject::Connection reports =
        connect(m_discovery, &RdmDeviceDiscovery::discoveryProgress, this, [&](uint reported) {
            percent = reported;
            const int rows = m_model->rowCount();
            progress.setDetailText(rows == 0 ? tr("No devices discovered.") : tr("%n device(s) discovered.", "", rows));
        });
    // The discovery ends on silence as it ends on the last UID; only its silence timer
    // tells the two apart.
    m_fellSilent = false;
    const QMetaObject::Connection silence =
        connect(m_discovery->timer(), &QTimer::timeout, this, [this] { m_fellSilent = true; });
    // Cleared before the start, so that the rows and the count in the detail text belong to this
    // run alone.
    m_model->clear();
    m_discovery->start();
    // The discovery reports 100 when it finishes, is stopped or falls silent, so the loop
    // ends; one that ended without a report (its controller went) ends it too.
    processEventsUntil(
        [&] {
            progress.advance(1);
            return percent >= 100 || progress.isCancelled() || m_discovery->status() != RdmDeviceDiscovery::Discovering;
        },
        20);
    // Still discovering here means the user cancelled, or 100 was reported before the status
    // changed. Stopping may report progress once more, so the connections are cut only afterwards.
    if (m_discovery->status() == RdmDeviceDiscovery::Discovering)
        m_discovery->stop();
    // Done after a cancelled run too, since the devices found until then stay listed.
    m_model->dropMismatchedLinks();
    disconnect(reports);
    disconnect(silence);
    progress.endStage();
}

std::vector<Rdm::DeviceInfo> RdmDiscoveryDeviceInterface::devices() const
{
    return m_model->devices();
}

bool RdmDiscoveryDeviceInterface::setDeviceStartAddress(const Rdm::DeviceId& uid, unsigned address)
{
    // True says nothing about the device having taken the address; its new state comes back later
    // through deviceReported.
    return m_model->commsInterface()->setDeviceStartAddress(uid, address);
}

// --- RdmDiscoveryPatchInterface --------------------------------------------------------------

RdmDiscoveryPatchInterface::RdmDiscoveryPatchInterface(const UniverseAddress& address)
    : m_patchCache(PatchCache::instance()), m_universeId(UsageTracker::findUniverse(PROJECT_CONTROLLER, address))
{
}

bool RdmDiscoveryPatchInterface::hasExistingPatch() const
{
    // A negative id means the project has no such universe, so there is nothing to look up.
    if (m_universeId < 0)
        return false;
    const auto range = m_patchCache->index().patchPointsOf(m_universeId);
    return range.first != range.second;
}

std::vector<PatchPoint> RdmDiscoveryPatchInterface::patchPoints() const
{
    std::vector<PatchPoint> points;
    if (m_universeId < 0)
        return points;
    const auto range = m_patchCache->index().patchPointsOf(m_universeId);
    // The points are copied out, so the caller's list does not depend on the cache's index staying
    // as it is.
    points.assign(range.first, range.second);
    return points;
}

// --- RdmDiscoveryHelperInterface -------------------------------------------------------------

RdmDiscoveryHelperInterface::RdmDiscoveryHelperInterface(FixtureLibrary* library, NodeController* nodes,
                                                         const UniverseAddress& address)
    : m_devices(std::make_unique<RdmDiscoveryDeviceInterface>(library, nodes, address))
    , m_patch(std::make_unique<RdmDiscoveryPatchInterface>(address))
{
}

// The device interface is made without a QObject parent, so its unique_ptr is its only owner, and
// references handed out by the accessors end with this object.
RdmDiscoveryHelperInterface::~RdmDiscoveryHelperInterface() = default;
