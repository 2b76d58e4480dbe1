// Traffic the controller table carries for other parts of the program without reading
// it: live output of the playback side, DALI commands and replies, RDM discovery and
// device settings.
#include "comms/node_controller.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "comms/net_frame_readers.h"
#include "comms/node_entry.h"
#include "output/controller.h"
#include "output/node_comms_records.h"
#include "output/remote_device.h"
#include "playback/output_live.h"

namespace node_passthrough_detail {

constexpr Archive::ArrayId CONTROLLER_ARRAY = 19;
constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;
constexpr NodeController::DaliBus NO_BUS{NodeController::NO_DALI_BUS, 0};
constexpr uint8_t COMMAND_RECORD = 5;
constexpr uint8_t OUTPUT_RECORD = 6;

// The identity the table knows a project's controller by; null without an identifier.
NodeKey keyOfController(const Controller& controller)
{
    const QString identifier = controller.indexedName(0);
    return identifier.isEmpty() ? NodeKey() : NodeKey::ownModel(controller.kind(), identifier);
}

NodeController::DaliBus busOfController(const Controller& controller)
{
    switch (controller.kind()) {
    case Controller::Kxr:
        return {108, 0};
    case Controller::Vgk:
        return {100, 1};
    default:
        return NO_BUS;
    }
}

} // namespace node_passthrough_detail

using namespace node_passthrough_detail;

NodeEntry* NodeController::sessionOf(const NodeKey& key) const
{
    NodeEntry* node = entry(key);
    return node && node->hasSession() ? node : nullptr;
}

bool NodeController::event(QEvent* event)
{
    if (event->type() == OutputLive::DmxOutputEvent::eventType()) {
        handleLiveDmxEvent(event);
        return true;
    }
    if (event->type() == OutputLive::DaliOutputEvent::eventType()) {
        handleLiveDaliEvent(event);
        return true;
    }
    return QObject::event(event);
}

void NodeController::handleLiveDmxEvent(QEvent* event)
{
    auto* output = static_cast<OutputLive::DmxOutputEvent*>(event);
    // Null when a newer record of the universe replaced it, or live output moved on.
    const OutputLive::RecordPtr record = output->takeRecord();
    if (!record || !Archive::findDatabase())
        return;
    const auto controller = Archive::get<Controller>(Archive::ObjectId(output->controllerId()));
    if (!controller)
        return;
    sendLiveOutput(keyOfController(*controller), *record);
}

bool NodeController::sendLiveOutput(const NodeKey& key, const LiveOutputRecord& record)
{
    NodeEntry* node = sessionOf(key);
    return node && node->write(NetFrame::buildLiveOutput(Archive::databaseUuid(), record));
}

void NodeController::stopLiveOutput()
{
    const QUuid uuid = Archive::findDatabase() ? Archive::databaseUuid() : QUuid();
    const QByteArray release = NetFrame::buildLiveOutputRelease(uuid);
    for (const auto& [key, node] : m_nodes) {
        const NodeInfo& info = node->info();
        if (info.senderAddress.ip().isNull() || (info.flags & (NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch)))
            continue;
        if (node->hasSession())
            node->write(release);
    }
    QCoreApplication::removePostedEvents(this, OutputLive::DmxOutputEvent::eventType());
    QCoreApplication::removePostedEvents(this, OutputLive::DaliOutputEvent::eventType());
}

void NodeController::handleLiveDaliEvent(QEvent* event)
{
    const OutputLive::DaliRecord& record = static_cast<OutputLive::DaliOutputEvent*>(event)->record;
    const uint8_t addressByte = record[1];
    uint32_t form = 0;
    uint8_t number = 0;
    switch (addressByte >> 6) {
    case 1:
        form = DaliShortAddress;
        number = addressByte & 0x3F;
        break;
    case 2:
        form = DaliGroup;
        number = addressByte & 0x3F;
        break;
    case 3:
        form = DaliBroadcast;
        break;
    default:
        return;
    }
    if (!Archive::findDatabase())
        return;
    const DaliInterfaceProvider owner = UsageTracker::daliInterfaceRange(int32_t(record[0]));
    const auto [key, bus] = daliBusOf(owner.providerKind, Archive::ObjectId(owner.providerId));
    if (key.isNull() || bus[0] == NO_DALI_BUS)
        return;
    DaliData data;
    std::copy(record.begin() + 5, record.end(), data.begin());
    setDaliOutput(key, bus, owner.slot, record[2], form, number, data, Dali::targetByte(record[3], 0));
}

std::pair<NodeKey, NodeController::DaliBus> NodeController::daliBusOf(Archive::ArrayId arrayId,
                                                                       Archive::ObjectId objectId) const
{
    if (!Archive::findDatabase())
        return {NodeKey(), NO_BUS};
    if (arrayId == CONTROLLER_ARRAY) {
        const auto controller = Archive::get<Controller>(objectId);
        if (!controller)
            return {NodeKey(), NO_BUS};
        return {keyOfController(*controller), busOfController(*controller)};
    }
    if (arrayId == REMOTE_DEVICE_ARRAY) {
        const auto device = Archive::get<RemoteDevice>(objectId);
        if (!device)
            return {NodeKey(), NO_BUS};
        const auto controller = device->controllerId() < 0
                                    ? Archive::ConstObjectPtr<Controller>()
                                    : Archive::get<Controller>(Archive::ObjectId(device->controllerId()));
        const NodeKey key = controller ? keyOfController(*controller) : NodeKey();
        const bool counts = device->number() <= RemoteDevice::typeLimit(device->typeCode()) ||
                            !device->serialNumber(0).isEmpty();
        return {key, counts ? DaliBus{device->typeCode(), device->number()} : NO_BUS};
    }
    return {NodeKey(), NO_BUS};
}

bool NodeController::hasDaliBus(const NodeKey& key, const DaliBus& bus) const
{
    const NodeEntry* node = entry(key);
    if (!node)
        return false;
    // A feature code holds the two bytes in the order the controller sent them.
    for (const uint16_t code : node->info().status.featureCodes) {
        if (uint8_t(code) == bus[0] && uint8_t(code >> 8) == bus[1])
            return true;
    }
    return false;
}

void NodeController::setDaliOutput(const NodeKey& key, const DaliBus& bus, int32_t line, uint8_t command,
                                   uint32_t addressForm, uint8_t number, const DaliData& data, uint8_t target)
{
    DaliOutputQueue& queue = m_daliQueues[DaliQueueKey{key, bus, line}];
    queue.pending[{addressForm, number, command}] = {target, data};
    if (!queue.timer) {
        queue.timer = new QTimer(this);
        queue.timer->setSingleShot(true);
        connect(queue.timer, &QTimer::timeout, this, &NodeController::sendDaliOutputs);
    }
    sendDaliOutputs();
}

void NodeController::clearDaliOutputs(const NodeKey& key, const DaliBus& bus, int32_t line)
{
    const auto found = m_daliQueues.find(DaliQueueKey{key, bus, line});
    if (found == m_daliQueues.end())
        return;
    delete found->second.timer;
    m_daliQueues.erase(found);
}

void NodeController::sendDaliOutputs()
{
    for (auto it = m_daliQueues.begin(); it != m_daliQueues.end();) {
        DaliOutputQueue& queue = it->second;
        if (queue.timer->isActive()) {
            ++it;
            continue;
        }
        if (queue.pending.empty()) {
            delete queue.timer;
            it = m_daliQueues.erase(it);
            continue;
        }
        const auto& [key, bus, line] = it->first;
        NodeEntry* node = entry(key);
        int pause = 0;
        for (const auto& [target, output] : queue.pending) {
            const auto& [form, number, command] = target;
            pause += daliCommandDelay(command);
            if (!node || !node->hasSession())
                continue;
            std::array<uint8_t, 14> record{};
            record[0] = OUTPUT_RECORD;
            record[1] = uint8_t(form);
            record[2] = number;
            record[3] = command;
            record[4] = output.first;
            std::copy(output.second.begin(), output.second.end(), record.begin() + 5);
            record[13] = uint8_t(line);
            node->write(NetFrame::buildDaliCommand(
                bus[0], bus[1], QByteArrayView(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()))));
        }
        queue.pending.clear();
        queue.timer->start(pause);
        ++it;
    }
}

bool NodeController::sendDaliCommand(const NodeKey& key, const DaliBus& bus, int line, const Dali::Frame& frame,
                                     uint8_t argument)
{
    NodeEntry* node = sessionOf(key);
    if (!node)
        return false;
    std::array<uint8_t, 7> record{};
    record[0] = COMMAND_RECORD;
    qToBigEndian(Dali::packFrame(frame), record.data() + 1);
    record[5] = uint8_t(line);
    record[6] = argument;
    return node->write(NetFrame::buildDaliCommand(
        bus[0], bus[1], QByteArrayView(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()))));
}

void NodeController::handleDaliReply(QByteArrayView frame)
{
    const std::optional<NetFrame::DaliReply> reply = NetFrame::readDaliReply(frame);
    if (!reply || !m_daliReplyHandler)
        return;
    // A copy: the handler may replace itself.
    const DaliReplyHandler handler = m_daliReplyHandler;
    handler(Dali::BackwardsMessage{Dali::unpackFrame(reply->frameWord).data, reply->replyByte, reply->replyFlag});
}

bool NodeController::rdmDiscover(const NodeKey& key, const Rdm::UniverseKey& universe, bool start)
{
    return sendRdmFrame(key, NetFrame::buildRdmDiscover(universe, start));
}

bool NodeController::rdmIdentify(const NodeKey& key, const Rdm::UniverseKey& universe, const Rdm::DeviceId& device,
                                 bool on)
{
    return sendRdmFrame(key, NetFrame::buildRdmIdentify(universe, device, on));
}

bool NodeController::rdmSetStartAddress(const NodeKey& key, const Rdm::UniverseKey& universe,
                                        const Rdm::DeviceId& device, uint16_t address)
{
    return sendRdmFrame(key, NetFrame::buildRdmSetStartAddress(universe, device, address));
}

bool NodeController::rdmSetPersonality(const NodeKey& key, const Rdm::UniverseKey& universe,
                                       const Rdm::DeviceId& device, uint16_t personality)
{
    return sendRdmFrame(key, NetFrame::buildRdmSetPersonality(universe, device, personality));
}

bool NodeController::sendRdmFrame(const NodeKey& key, const QByteArray& frame)
{
    NodeEntry* node = sessionOf(key);
    return node && node->write(frame);
}

void NodeController::handleRdm(QByteArrayView frame, NodeEntry& node)
{
    switch (NetFrame::rdmSubKind(frame).value_or(RdmSubKind::RDM_DISCOVER)) {
    case RdmSubKind::RDM_DEVICE_FOUND: {
        const std::optional<NodeKey> key = keyOf(&node);
        const std::optional<Rdm::UniverseKey> universe = NetFrame::rdmUniverseKey(frame);
        const std::optional<Rdm::DeviceInfo> info = NetFrame::readRdmDeviceFound(frame);
        if (key && universe && info)
            emit rdmDeviceFound(*key, *universe, *info);
        break;
    }
    case RdmSubKind::RDM_DESCRIPTION: {
        const auto description = NetFrame::readRdmDescription(frame);
        if (description && !description->second.isNull())
            emit rdmParamDescriptionUpdated(description->first, description->second);
        break;
    }
    default:
        break;
    }
}
