#include "comms/rdm_device_discovery.h"

#include <QtCore/QTimer>

#include "comms/node_controller.h"
#include "comms/node_watcher.h"

RdmUniverseCommsInterface::RdmUniverseCommsInterface(NodeController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_watcher(new NodeWatcher(controller, this))
{
    clearUniverseKey(m_universe);
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &RdmUniverseCommsInterface::nodeChanged);
    connect(controller, &NodeController::rdmDeviceFound, this, &RdmUniverseCommsInterface::onDeviceFound);
    connect(controller, &NodeController::rdmParamDescriptionUpdated, this,
            &RdmUniverseCommsInterface::onDescriptionUpdated);
}

RdmUniverseCommsInterface::~RdmUniverseCommsInterface() = default;

void RdmUniverseCommsInterface::setNodeKey(const NodeKey& key)
{
    m_watcher->setNodeKey(key);
}

const NodeKey& RdmUniverseCommsInterface::nodeKey() const
{
    return m_watcher->nodeKey();
}

bool RdmUniverseCommsInterface::startDiscovery()
{
    if (!m_universe.isNumbered())
        return false;
    return m_controller->rdmDiscover(nodeKey(), m_universe, true);
}

bool RdmUniverseCommsInterface::stopDiscovery()
{
    return m_controller->rdmDiscover(nodeKey(), m_universe, false);
}

void RdmUniverseCommsInterface::identify(const Rdm::DeviceId& uid, bool on)
{
    m_controller->rdmIdentify(nodeKey(), m_universe, uid, on);
}

bool RdmUniverseCommsInterface::setDeviceStartAddress(const Rdm::DeviceId& uid, uint address)
{
    m_controller->rdmSetStartAddress(nodeKey(), m_universe, uid, uint16_t(address + 1));
    emit deviceStartAddressChanged(uid, address + 1);
    return true;
}

bool RdmUniverseCommsInterface::setPersonality(const Rdm::DeviceId& uid, uint personality)
{
    m_controller->rdmSetPersonality(nodeKey(), m_universe, uid, uint16_t(personality));
    emit devicePersonalityChanged(uid, personality);
    return true;
}

QString RdmUniverseCommsInterface::modelDescription(const Rdm::DeviceVariant& variant) const
{
    const auto found = m_descriptions.find(Rdm::DescriptionKey(variant, Rdm::DescriptionKey::MODEL_DESCRIPTION));
    return found == m_descriptions.end() ? QString() : QString::fromUtf8(found->second);
}

QString RdmUniverseCommsInterface::personalityDescription(const Rdm::DeviceVariant& variant, uint personality) const
{
    const auto found = m_descriptions.find(
        Rdm::DescriptionKey(variant, Rdm::DescriptionKey::PERSONALITY_DESCRIPTION, uint8_t(personality)));
    if (found == m_descriptions.end() || personality > 255)
        return QString::number(personality);
    return QString::fromUtf8(found->second);
}

void RdmUniverseCommsInterface::onDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe,
                                              const Rdm::DeviceInfo& info)
{
    if (NodeKey::compare(key, nodeKey()) == 0 && universe == m_universe)
        emit deviceDiscovered(info);
}

void RdmUniverseCommsInterface::onDescriptionUpdated(const Rdm::DescriptionKey& key, const QByteArray& text)
{
    QByteArray& stored = m_descriptions[key];
    if (stored == text && !stored.isNull())
        return;
    stored = text;
    if (key.parameterId == Rdm::DescriptionKey::MODEL_DESCRIPTION)
        emit deviceModelDescriptionChanged(key.variant);
    else if (key.parameterId == Rdm::DescriptionKey::PERSONALITY_DESCRIPTION)
        emit devicePersonalityDescriptionChanged(key.variant, key.personality.value_or(0));
}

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
