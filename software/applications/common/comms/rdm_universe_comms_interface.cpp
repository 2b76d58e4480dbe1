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
    : QObject(parent), m_controller(controller), m_watcher(new NodeWatcher(controller, this))
{
    connect(m_controller, &NodeController::rdmParamDescriptionUpdated, this, &RdmUniverseCommsInterface::onDescription);
}

RdmUniverseCommsInterface::~RdmUniverseCommsInterface() = default;

QString RdmUniverseCommsInterface::modelDescription(const Rdm::DeviceInfo& device) const
{
    const auto found = m_descriptions.find(
        Rdm::DescriptionKey(Rdm::DeviceVariant(device), Rdm::DescriptionKey::MODEL_DESCRIPTION));
    return found == m_descriptions.end() ? QString() : found->second;
}

QString RdmUniverseCommsInterface::personalityDescription(const Rdm::DeviceInfo& device, uint personality) const
{
    const auto found = m_descriptions.find(Rdm::DescriptionKey(
        Rdm::DeviceVariant(device), Rdm::DescriptionKey::PERSONALITY_DESCRIPTION, uint8_t(personality)));
    if (found == m_descriptions.end() || found->second.isEmpty())
        return QString::number(personality);
    return found->second;
}

bool RdmUniverseCommsInterface::setDevicePersonality(const Rdm::DeviceInfo& device, uint personality)
{
    if (sendRequest(NetFrame::buildRdmSetPersonality(m_universe, device.id, uint16_t(personality))) !=
        NodeController::RequestOk)
        return false;
    emit devicePersonalityChanged(device.id, personality);
    return true;
}

bool RdmUniverseCommsInterface::setDeviceStartAddress(const Rdm::DeviceInfo& device, uint address)
{
    if (sendRequest(NetFrame::buildRdmSetStartAddress(m_universe, device.id, uint16_t(address + 1))) !=
        NodeController::RequestOk)
        return false;
    emit deviceStartAddressChanged(device.id, address + 1);
    return true;
}

void RdmUniverseCommsInterface::setIdentify(const Rdm::DeviceId& device, bool on)
{
    sendRequest(NetFrame::buildRdmIdentify(m_universe, device, on));
}

int RdmUniverseCommsInterface::sendRequest(const QByteArray& frame)
{
    return m_controller->sendRequest(m_watcher->nodeKey(), frame);
}

void RdmUniverseCommsInterface::onDescription(const Rdm::DescriptionKey& key, const QByteArray& text)
{
    m_descriptions[key] = rdm_universe_comms_detail::descriptionText(text);
    if (key.parameterId == Rdm::DescriptionKey::MODEL_DESCRIPTION)
        emit deviceModelDescriptionChanged(key.variant);
    else if (key.parameterId == Rdm::DescriptionKey::PERSONALITY_DESCRIPTION && key.personality)
        emit devicePersonalityDescriptionChanged(key.variant, *key.personality);
}
