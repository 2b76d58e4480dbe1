#include "comms/channel_highlighter.h"
#include "comms/forced_timeout.h"

#include <algorithm>

#include <QtCore/QTimer>

#include "archive/typed_access.h"
#include "dali/dali_frame.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"
#include "output/universe_address.h"

ChannelHighlightBuffer::ChannelHighlightBuffer(uint channelCount, QObject* parent)
    : QObject(parent)
    , m_channelCount(channelCount)
    , m_words((channelCount + 31) / 32, 0)
{
}

bool ChannelHighlightBuffer::isChannelSet(uint address) const
{
    return address < m_channelCount && (m_words[address / 32] >> (address % 32)) & 1u;
}

bool ChannelHighlightBuffer::isEmpty() const
{
    return std::all_of(m_words.begin(), m_words.end(), [](uint32_t word) { return word == 0; });
}

void ChannelHighlightBuffer::setChannel(uint address, bool set)
{
    if (address >= m_channelCount || isChannelSet(address) == set)
        return;
    toggleChannel(address);
}

void ChannelHighlightBuffer::toggleChannel(uint address)
{
    if (address >= m_channelCount)
        return;
    m_words[address / 32] ^= 1u << (address % 32);
    emit bufferChanged(address, isChannelSet(address));
    if (isEmpty())
        emit bufferCleared();
}

void ChannelHighlightBuffer::clear()
{
    if (isEmpty())
        return;
    std::fill(m_words.begin(), m_words.end(), 0);
    emit bufferCleared();
}

ChannelHighlighter::ChannelHighlighter(ChannelHighlightBuffer* buffer, QObject* parent)
    : QObject(parent)
    , m_buffer(buffer)
{
    connect(buffer, &ChannelHighlightBuffer::bufferChanged, this, &ChannelHighlighter::onBufferChanged);
    connect(buffer, &ChannelHighlightBuffer::bufferCleared, this, [this] {
        if (m_active)
            clearAll();
    });
}

void ChannelHighlighter::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    clearAll();
    if (on)
        highlightAll();
    emit activeChanged(on);
}

void ChannelHighlighter::setNodeKey(const NodeKey& key)
{
    if (key == m_key)
        return;
    if (m_active)
        clearAll();
    m_key = key;
    if (m_active)
        highlightAll();
}

void ChannelHighlighter::onBufferChanged(uint address, bool set)
{
    // A change that empties the buffer is handled by bufferCleared.
    if (m_active && !m_buffer->isEmpty())
        setChannel(address, set);
}

void ChannelHighlighter::highlightAll()
{
    for (uint n = 0; n < m_buffer->channelCount(); ++n) {
        if (m_buffer->isChannelSet(n))
            setChannel(n, true);
    }
}

DaliBallastHighlighter::DaliBallastHighlighter(ChannelHighlightBuffer* buffer, NodeController* nodeController,
                                               QObject* parent)
    : ChannelHighlighter(buffer, parent)
    , m_nodeController(nodeController)
    , m_target(Dali::targetByte(0, 1))
{
}

void DaliBallastHighlighter::setBus(const NodeController::DaliBus& bus, int line)
{
    m_bus = bus;
    m_line = line;
}

void DaliBallastHighlighter::setChannel(uint address, bool on)
{
    NodeController::DaliData data{};
    data[0] = on ? 254 : 0;
    m_nodeController->setDaliOutput(nodeKey(), m_bus, m_line, 0, NodeController::DaliShortAddress, uint8_t(address),
                                    data, m_target);
}

void DaliBallastHighlighter::clearAll()
{
    m_nodeController->clearDaliOutputs(nodeKey(), m_bus, m_line);
    m_nodeController->setDaliOutput(nodeKey(), m_bus, m_line, 0, NodeController::DaliBroadcast, 0,
                                    NodeController::DaliData{}, m_target);
}

DmxChannelHighlightBuffer::DmxChannelHighlightBuffer(QObject* patchModel, QObject* parent)
    : QObject(parent)
{
    OutputLive::initRecord(m_record, uint16_t(-1), true);
    if (patchModel) {
        connect(patchModel, SIGNAL(universeAboutToChange()), this, SLOT(onUniverseAboutToChange()));
        connect(patchModel, SIGNAL(universeChanged(Archive::ObjectId)), this,
                SLOT(onUniverseChanged(Archive::ObjectId)));
    }
}

void DmxChannelHighlightBuffer::setMask(uint8_t value)
{
    std::fill_n(m_record.bytes.begin() + LiveOutputRecord::MASK_OFFSET, LiveOutputRecord::MASK_BYTES, value);
}

void DmxChannelHighlightBuffer::onUniverseAboutToChange()
{
    if (m_universeId == Archive::INVALID_OBJECT)
        return;
    setMask(0);
    emit bufferChanged();
    m_universeId = Archive::INVALID_OBJECT;
}

void DmxChannelHighlightBuffer::onUniverseChanged(Archive::ObjectId universeId)
{
    m_protocol = -1;
    if (const auto universe = Archive::get<Universe>(universeId))
        m_protocol = universe->address().kind();
    if (m_protocol != UniverseAddress::Dali && m_protocol != UniverseAddress::KVessaQuibbet && m_protocol != -1) {
        m_universeId = universeId;
        OutputLive::initRecord(m_record, uint16_t(m_protocol), true);
        OutputLive::fillAddress(m_record, int32_t(universeId), 0);
    } else {
        m_universeId = Archive::INVALID_OBJECT;
        OutputLive::initRecord(m_record, uint16_t(-1), true);
    }
}

void DmxChannelHighlightBuffer::setChannels(const PatchRange& range, bool on)
{
    if (m_universeId == Archive::INVALID_OBJECT)
        return;
    const int offset = LiveOutputRecord::levelOffset(uint16_t(m_protocol));
    const int count = LiveOutputRecord::levelCount(uint16_t(m_protocol));
    if (offset < 0 || uint64_t(range.firstChannel) + range.bytes.size() > uint64_t(count))
        return;
    auto first = m_record.bytes.begin() + offset + range.firstChannel;
    if (on)
        std::copy(range.bytes.begin(), range.bytes.end(), first);
    else
        std::fill_n(first, range.bytes.size(), 0);
    emit bufferChanged();
}

void DmxChannelHighlightBuffer::clearChannels()
{
    if (m_universeId == Archive::INVALID_OBJECT)
        return;
    const int offset = LiveOutputRecord::levelOffset(uint16_t(m_protocol));
    if (offset < 0)
        return;
    // The record ends 512 bytes after the KiNET offset; no kind runs past it.
    const int count = std::min(512, LiveOutputRecord::SIZE - offset);
    std::fill_n(m_record.bytes.begin() + offset, count, 0);
    emit bufferChanged();
}

void DmxChannelHighlightBuffer::onPowerSupplyChanged(const Archive::ArrayChange<KinetPowerSupply>& change)
{
    if (m_universeId == Archive::INVALID_OBJECT || m_protocol != UniverseAddress::Kinet)
        return;
    const auto universe = Archive::get<Universe>(m_universeId);
    if (!universe)
        return;
    const Archive::ObjectId supplyId = Archive::ObjectId(universe->address().value());
    for (const auto& [before, after] : change.changed) {
        if (after.objectId() != supplyId || before->ipAddress() == after->ipAddress())
            continue;
        setMask(0);
        emit bufferChanged();
        OutputLive::fillAddress(m_record, int32_t(m_universeId), 0);
    }
}

DmxChannelHighlighter::DmxChannelHighlighter(DmxChannelHighlightBuffer* buffer, NodeController* nodeController,
                                             QObject* parent)
    : QObject(parent)
    , m_buffer(buffer)
    , m_nodeController(nodeController)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(REPEAT_MS);
    connect(buffer, &DmxChannelHighlightBuffer::bufferChanged, this, &DmxChannelHighlighter::resend);
    connect(m_timer, &QTimer::timeout, this, &DmxChannelHighlighter::resend);
}

void DmxChannelHighlighter::resend()
{
    if (!m_active)
        return;
    m_nodeController->sendLiveOutput(m_key, m_buffer->record());
    m_timer->start();
}

int DmxChannelHighlighter::forceRepeat()
{
    return forceTimeout(m_timer, [this] { resend(); });
}

void DmxChannelHighlighter::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    if (on) {
        resend();
        return;
    }
    LiveOutputRecord release = m_buffer->record();
    std::fill_n(release.bytes.begin() + LiveOutputRecord::MASK_OFFSET, LiveOutputRecord::MASK_BYTES, 0);
    m_nodeController->sendLiveOutput(m_key, release);
    m_timer->stop();
}
