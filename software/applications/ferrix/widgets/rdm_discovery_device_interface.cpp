#include "widgets/rdm_discovery_device_interface.h"

#include <QtCore/QCoreApplication>

#include "appengine/zelvo_app_engine.h"
#include "comms/rdm_device_discovery.h"
#include "core/progress_handler.h"
#include "models/fixture_library_sort_filter_model.h"
#include "models/rdm_device_model.h"
#include "output/universe_address.h"

RdmDiscoveryDeviceInterface::RdmDiscoveryDeviceInterface(ZelvoAppEngine& engine, const UniverseAddress& address,
                                                         QObject* parent)
    : QObject(parent)
    , m_model(new RdmDeviceModel(universeKeyOf(address), engine.fixtureLibrary(), engine.nodeController(), this))
    , m_discovery(new RdmDeviceDiscovery(this))
{
    connectDiscovery();
}

RdmDiscoveryDeviceInterface::RdmDiscoveryDeviceInterface(FixtureLibrary* library, const Rdm::UniverseKey& universe,
                                                         std::shared_ptr<RdmUniverseCommsInterface> comms,
                                                         QObject* parent)
    : QObject(parent)
    , m_model(new RdmDeviceModel(universe, library, std::move(comms), this))
    , m_discovery(new RdmDeviceDiscovery(this))
{
    connectDiscovery();
}

RdmDiscoveryDeviceInterface::~RdmDiscoveryDeviceInterface() = default;

void RdmDiscoveryDeviceInterface::connectDiscovery()
{
    m_discovery->setInterface(m_model->commsInterface());
    connect(m_discovery, &RdmDeviceDiscovery::statusChanged, this,
            [this] { emit canDiscoverChanged(canDiscover()); });
    connect(m_discovery, &RdmDeviceDiscovery::deviceDiscovered, m_model,
            [this](const Rdm::DeviceInfo& device) { m_model->addDevice(device); });
}

Rdm::UniverseKey RdmDiscoveryDeviceInterface::universeKeyOf(const UniverseAddress& address)
{
    switch (address.kind()) {
    case UniverseAddress::Dmx:
        return Rdm::UniverseKey::dmxOutput(int32_t(uint16_t(address.value())));
    case UniverseAddress::ArtNet:
        return Rdm::UniverseKey::artNetUniverse(int32_t(uint16_t(address.value())));
    default:
        return Rdm::UniverseKey();
    }
}

bool RdmDiscoveryDeviceInterface::canDiscover() const
{
    return m_discovery->status() == RdmDeviceDiscovery::Ready;
}

void RdmDiscoveryDeviceInterface::discover(ProgressHandler& progress)
{
    if (!canDiscover())
        return;
    progress.beginIndeterminateStage(0);
    uint percent = 0;
    const QMetaObject::Connection reports =
        connect(m_discovery, &RdmDeviceDiscovery::discoveryProgress, this, [&](uint reported) {
            percent = reported;
            const int rows = m_model->rowCount();
            progress.setDetailText(rows == 0 ? tr("No devices discovered.") : tr("%n device(s) discovered.", "", rows));
        });
    m_model->clear();
    m_discovery->start();
    // The discovery reports 100 when it finishes, is stopped or falls silent, so the loop
    // ends; one that ended without a report (its controller went) ends it too.
    while (percent < 100 && !progress.isCancelled() && m_discovery->status() == RdmDeviceDiscovery::Discovering) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        progress.advance(1);
    }
    if (m_discovery->status() == RdmDeviceDiscovery::Discovering)
        m_discovery->stop();
    m_model->dropMismatchedLinks();
    disconnect(reports);
    progress.endStage();
}

void RdmDiscoveryDeviceInterface::setTypePicker(FixtureLibrarySortFilterModel* picker)
{
    m_picker = picker;
}

void RdmDiscoveryDeviceInterface::selectDevice(const QModelIndex& index)
{
    if (!m_picker || !index.isValid() || index.model() != m_model)
        return;
    const QModelIndex footprint = m_model->index(index.row(), RdmDeviceModel::FootprintColumn);
    m_picker->setFootprint(footprint.data(Qt::EditRole).toUInt());
}
