#include "comms/rdm_universe_comms_interface.h"

#include "comms/net_frame_builders.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"

namespace rdm_universe_comms_detail {

// Descriptions are at most 32 ASCII characters, padded with zeros.
QString descriptionText(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end)).trimmed();
}

} // namespace rdm_universe_comms_detail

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
    sendFrame(NetFrame::buildRdmIdentify(m_universe, uid, on));
}

bool RdmUniverseCommsInterface::setDeviceStartAddress(const Rdm::DeviceId& uid, uint address)
{
    if (!sendFrame(NetFrame::buildRdmSetStartAddress(m_universe, uid, uint16_t(address + 1))))
        return false;
    emit deviceStartAddressChanged(uid, address + 1);
    return true;
}

bool RdmUniverseCommsInterface::setPersonality(const Rdm::DeviceId& uid, uint personality)
{
    if (!sendFrame(NetFrame::buildRdmSetPersonality(m_universe, uid, uint16_t(personality))))
        return false;
    emit devicePersonalityChanged(uid, personality);
    return true;
}

bool RdmUniverseCommsInterface::sendFrame(const QByteArray& frame)
{
    return m_controller->sendRdmFrame(nodeKey(), frame);
}

QString RdmUniverseCommsInterface::modelDescription(const Rdm::DeviceVariant& variant) const
{
    const auto found = m_descriptions.find(Rdm::DescriptionKey(variant, Rdm::DescriptionKey::MODEL_DESCRIPTION));
    return found == m_descriptions.end() ? QString() : found->second;
}

QString RdmUniverseCommsInterface::personalityDescription(const Rdm::DeviceVariant& variant, uint personality) const
{
    const auto found = m_descriptions.find(
        Rdm::DescriptionKey(variant, Rdm::DescriptionKey::PERSONALITY_DESCRIPTION, uint8_t(personality)));
    if (found == m_descriptions.end() || personality > 255 || found->second.isEmpty())
        return QString::number(personality);
    return found->second;
}

void RdmUniverseCommsInterface::onDeviceFound(const NodeKey& key, const Rdm::UniverseKey& universe,
                                              const Rdm::DeviceInfo& info)
{
    if (NodeKey::compare(key, nodeKey()) == 0 && universe == m_universe)
        emit deviceDiscovered(info);
}

void RdmUniverseCommsInterface::onDescriptionUpdated(const Rdm::DescriptionKey& key, const QByteArray& text)
{
    QString& stored = m_descriptions[key];
    const QString description = rdm_universe_comms_detail::descriptionText(text);
    if (stored == description && !stored.isNull())
        return;
    stored = description;
    if (key.parameterId == Rdm::DescriptionKey::MODEL_DESCRIPTION)
        emit deviceModelDescriptionChanged(key.variant);
    else if (key.parameterId == Rdm::DescriptionKey::PERSONALITY_DESCRIPTION)
        emit devicePersonalityDescriptionChanged(key.variant, key.personality.value_or(0));
}

