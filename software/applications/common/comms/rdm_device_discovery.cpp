#include "comms/rdm_device_discovery.h"

#include <QtCore/QTimer>

#include "comms/node_controller.h"
#include "comms/node_watcher.h"

RdmDeviceDiscovery::RdmDeviceDiscovery(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RdmDeviceDiscovery::stop);
}

RdmDeviceDiscovery::~RdmDeviceDiscovery() = default;

void RdmDeviceDiscovery::setInterface(const std::shared_ptr<RdmUniverseCommsInterface>& comms)
{
    if (comms == m_comms)
        return;
    if (m_comms) {
        stop();
        disconnect(m_comms.get(), nullptr, this, nullptr);
    }
    m_comms = comms;
    if (m_comms) {
        connect(m_comms.get(), &RdmUniverseCommsInterface::nodeChanged, this, &RdmDeviceDiscovery::updateStatus);
        connect(m_comms.get(), &RdmUniverseCommsInterface::deviceDiscovered, this,
                &RdmDeviceDiscovery::onDeviceReport);
    }
    updateStatus();
}

void RdmDeviceDiscovery::updateStatus()
{
    Status status = Ready;
    const NodeWatcher* watcher = m_comms ? m_comms->watcher() : nullptr;
    if (!watcher || watcher->nodeKey().isNull())
        status = NoController;
    else if (!watcher->isFound())
        status = Offline;
    else if (!watcher->isOnLocalNetwork() || !watcher->isSameFirmware() || !watcher->isSameNetwork())
        status = NotLocal;
    else if (!watcher->isAuthenticated())
        status = NotAuthenticated;
    else if (m_status == Discovering)
        status = Discovering;
    if (status != m_status) {
        m_status = status;
        emit statusChanged(status);
    }
}

void RdmDeviceDiscovery::start()
{
    if (m_status != Ready || !m_comms->startDiscovery())
        return;
    m_status = Discovering;
    emit statusChanged(m_status);
    m_timer->setInterval(m_comms->universeKey().kind() == Rdm::UniverseKey::ArtNetUniverse ? ART_NET_SILENCE_MS
                                                                                            : SILENCE_MS);
    m_timer->start();
    emit discoveryProgress(0);
}

void RdmDeviceDiscovery::stop()
{
    if (m_status != Discovering)
        return;
    m_comms->stopDiscovery();
    endDiscovery();
}

uint RdmDeviceDiscovery::progressOf(const Rdm::DeviceId& uid)
{
    const uint64_t position = (uint64_t(uid.manufacturer) << 32) | uid.deviceId;
    return uint(position * 100 / ((uint64_t(1) << 48) - 1));
}

void RdmDeviceDiscovery::onDeviceReport(const Rdm::DeviceInfo& info)
{
    if (m_status != Discovering)
        return;
    // Reports from manufacturer 0xFFFF carry only the search position.
    if (info.id.manufacturer != 0xFFFF)
        emit deviceDiscovered(info);
    const uint progress = progressOf(info.id);
    if (progress == 100) {
        endDiscovery();
        return;
    }
    m_timer->start();
    emit discoveryProgress(progress);
}

void RdmDeviceDiscovery::endDiscovery()
{
    m_status = Finished;
    updateStatus();
    m_timer->stop();
    emit discoveryProgress(100);
}
