#include "playback/output_drivers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"
#include "output/kinet_power_supply.h"
#include "output/parameter.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "playback/output_live.h"
#include "playback/output_live_mask.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"

namespace {

constexpr uint8_t kReducedInterfaceCount = 3;
constexpr uint32_t kKinetSupplyLimit = 80;

// The address kinds whose universe is a controller's or device's DMX-like port, whose
// width follows the controller's interface count.
int reducedWidthOf(int32_t controllerId, int full, int reduced)
{
    if (controllerId < 0 || !Archive::findArray(Controller::ARRAY_ID))
        return full;
    const auto controller = Archive::get<Controller>(static_cast<Archive::ObjectId>(controllerId));
    if (!controller)
        return full;
    return static_cast<uint8_t>(controller->dmxRefreshRate()) == kReducedInterfaceCount ? reduced : full;
}

// The bytes of a parameter's 16-bit output, whatever the machine's byte order.
const uint8_t* highByteOf(const uint16_t& output)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&output);
    return std::endian::native == std::endian::little ? bytes + 1 : bytes;
}

const uint8_t* lowByteOf(const uint16_t& output)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&output);
    return std::endian::native == std::endian::little ? bytes : bytes + 1;
}

bool rangeInside(const PatchRecord& record, size_t size)
{
    return record.channelCount > 0 && size_t{record.startChannel} + record.channelCount <= size;
}

// Offset and count of the patch point's channels within the element.
void patchPointSpan(const FixtureModelElement& definition, int32_t patchPoint, int& offset, int& count)
{
    offset = 0;
    for (const PatchPointData& point : definition.patchPoints) {
        if (point.patchGroup == patchPoint) {
            count = point.channels;
            return;
        }
        offset += point.channels;
    }
    count = 0;
}

} // namespace

// --- UniverseChannels ---------------------------------------------------------------------

UniverseChannels::~UniverseChannels()
{
    for (size_t c = 0; c < writers.size(); ++c)
        dropWriter(c);
}

void UniverseChannels::dropWriter(size_t channel)
{
    if (PlayFixElement* writer = writers[channel]) {
        writer->dropOutputTap(&levels[channel]);
        writers[channel] = nullptr;
    }
}

void UniverseChannels::swap(UniverseChannels& other) noexcept
{
    // Swapped vectors keep their storage: every tap and writer record stays where it is.
    channels.swap(other.channels);
    levels.swap(other.levels);
    writers.swap(other.writers);
    const uint32_t mine = parked.load(std::memory_order_relaxed);
    parked.store(other.parked.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.parked.store(mine, std::memory_order_relaxed);
}

void UniverseChannels::reset(size_t count)
{
    for (size_t c = 0; c < writers.size(); ++c)
        dropWriter(c);
    channels.assign(count, OutputChannel());
    levels.assign(count, 0);
    writers.assign(count, nullptr);
    parked.store(0, std::memory_order_relaxed);
}

void UniverseChannels::resize(size_t count)
{
    uint32_t parkedLeft = parked.load(std::memory_order_relaxed);
    for (size_t c = count; c < channels.size(); ++c) {
        dropWriter(c);
        if (channels[c].flags & OutputChannel::Parked)
            --parkedLeft;
    }
    const uintptr_t oldLevels = reinterpret_cast<uintptr_t>(levels.data());
    const uintptr_t oldWriters = reinterpret_cast<uintptr_t>(writers.data());
    channels.resize(count);
    levels.resize(count, 0);
    writers.resize(count, nullptr);
    parked.store(parkedLeft, std::memory_order_relaxed);
    if (reinterpret_cast<uintptr_t>(levels.data()) == oldLevels && reinterpret_cast<uintptr_t>(writers.data()) == oldWriters)
        return;
    // The arrays moved: the taps write the bytes at their new places.
    for (size_t c = 0; c < count; ++c) {
        if (PlayFixElement* writer = writers[c])
            writer->moveOutputTap(oldLevels + c, &levels[c], &writers[c]);
    }
}

void UniverseChannels::link(size_t first, PlayFixElement& player, OutputTapRun entries)
{
    const PlayFixElement::Params& params = player.params();
    for (const OutputTapEntry& e : entries) {
        const size_t c = first + e.offset;
        dropWriter(c);
        const uint16_t& output = params[e.param].output;
        channels[c].linkTo(e.highByte ? highByteOf(output) : lowByteOf(output));
        writers[c] = &player;
        levels[c] = channels[c].unparkedLevel();
    }
    player.addOutputRun(levels.data() + first, writers.data() + first, std::move(entries));
}

void UniverseChannels::setConstant(size_t channel, uint8_t level)
{
    dropWriter(channel);
    OutputChannel& cell = channels[channel];
    cell.source = level;
    cell.flags = static_cast<uint8_t>((cell.flags & OutputChannel::Parked) | OutputChannel::SourceIsLevel);
    levels[channel] = level;
}

void UniverseChannels::setPixelPosition(size_t channel, uint64_t position, uint8_t flag)
{
    dropWriter(channel);
    OutputChannel& cell = channels[channel];
    cell.source = position;
    cell.flags = static_cast<uint8_t>((cell.flags & OutputChannel::Parked) | flag);
    levels[channel] = 0;
}

void UniverseChannels::clear(size_t channel)
{
    dropWriter(channel);
    channels[channel].clear();
    levels[channel] = 0;
}

void UniverseChannels::park(size_t channel, uint8_t level)
{
    OutputChannel& cell = channels[channel];
    if (!(cell.flags & OutputChannel::Parked))
        parked.fetch_add(1, std::memory_order_relaxed);
    cell.parkedLevel = level;
    cell.flags |= OutputChannel::Parked;
}

void UniverseChannels::unpark(size_t channel)
{
    OutputChannel& cell = channels[channel];
    if (cell.flags & OutputChannel::Parked) {
        cell.flags &= static_cast<uint8_t>(~OutputChannel::Parked);
        cell.parkedLevel = 0;
        parked.fetch_sub(1, std::memory_order_relaxed);
    }
}

void UniverseChannels::copyLevels(size_t first, size_t count, uint8_t* out) const
{
    std::memcpy(out, levels.data() + first, count);
    if (parked.load(std::memory_order_relaxed) == 0)
        return;
    const OutputChannel* in = channels.data() + first;
    for (size_t c = 0; c < count; ++c) {
        if (in[c].flags & OutputChannel::Parked)
            out[c] = in[c].parkedLevel;
    }
}

// --- UniverseBasedOutputDriver ------------------------------------------------------------

UniverseOutput* UniverseBasedOutputDriver::entryOf(const Universe& universe)
{
    uint32_t key = 0;
    if (!universeKey(universe.address(), key))
        return nullptr;
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

const UniverseOutput* UniverseBasedOutputDriver::entryOf(const Universe& universe) const
{
    return const_cast<UniverseBasedOutputDriver*>(this)->entryOf(universe);
}

void UniverseBasedOutputDriver::addUniverse(const Universe& universe, bool)
{
    uint32_t key = 0;
    if (!universeKey(universe.address(), key))
        return;
    auto [it, inserted] = m_entries.try_emplace(key);
    if (!inserted && it->second.users > 0) {
        // A second universe with the same key shares the first one's channels; counting
        // it keeps the entry until both are gone.
        ++it->second.users;
        return;
    }
    // New, or a gap the DMX flush filled with zeros: the universe takes the entry.
    it->second.users = 1;
    it->second.key = key;
    it->second.universeId = static_cast<int32_t>(universe.objectId());
    it->second.reset(static_cast<size_t>(channelsPerUniverse()));
    if (inserted)
        orderEntries();
    entriesChanged();
}

void UniverseBasedOutputDriver::orderEntries()
{
    m_order.clear();
    m_order.reserve(m_entries.size());
    for (auto& [key, entry] : m_entries)
        m_order.emplace_back(key, &entry);
}

void UniverseBasedOutputDriver::removeUniverse(const Universe& universe)
{
    uint32_t key = 0;
    if (!universeKey(universe.address(), key))
        return;
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (--it->second.users > 0) {
        // The remaining universe keeps the entry and speaks for it from now on.
        if (it->second.universeId == static_cast<int32_t>(universe.objectId()))
            it->second.universeId = -1;
        return;
    }
    m_entries.erase(it);
    orderEntries();
    entriesChanged();
}

void UniverseBasedOutputDriver::patchElement(const Universe& universe, const FixtureModelElement& definition,
                                             const PatchRecord& record, PlayFixElement& player)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry || !rangeInside(record, entry->channels.size()))
        return;
    const size_t start = record.startChannel;
    const OutputChannel* range = entry->channels.data() + start;
    const int count = record.channelCount;
    for (int c = 0; c < count; ++c) {
        if (range[c].patched())
            return;
    }

    int o = 0;
    int n = 0;
    patchPointSpan(definition, static_cast<int32_t>(record.patchGroup), o, n);
    const auto inPoint = [o, n, count](int index) { return index >= o && index < o + n && index - o < count; };
    // Where the element's index lies in the entry.
    const auto at = [start, o](int index) { return start + static_cast<size_t>(index - o); };

    // The channels that send a parameter's byte, by their position in the range: every
    // one is written by the player, in one run.
    std::vector<std::optional<OutputTapEntry>> linked(static_cast<size_t>(count));
    const PlayFixElement::Params& params = player.params();
    const auto link = [&](int index, const PlayParam& source, bool highByte) {
        linked[static_cast<size_t>(index - o)] = OutputTapEntry{static_cast<uint16_t>(index - o),
                                                                static_cast<uint16_t>(&source - params.data()),
                                                                static_cast<uint8_t>(highByte ? 1 : 0)};
    };
    for (const auto& [id, parameter] : definition.parameters) {
        if (parameter.isVirtual || parameter.patchOffset == Parameter::NO_PATCH_OFFSET)
            continue;
        const int i = parameter.patchOffset;
        if (!inPoint(i))
            continue;
        PlayParam* param = player.param(static_cast<int32_t>(id));
        if (!param)
            continue;
        const PlayParam& source = *param->source();
        if (parameter.is16Bit()) {
            link(i, source, true);
            if (inPoint(i + 1))
                link(i + 1, source, false);
        } else {
            link(i, source, false);
        }
    }
    for (const ConstChanInfo& fixed : definition.constantChannels) {
        if (!inPoint(fixed.offset))
            continue;
        linked[static_cast<size_t>(fixed.offset - o)].reset();
        entry->setConstant(at(fixed.offset), fixed.value);
    }
    // A repeated channel sends what its source sends: the same byte of the same parameter,
    // or the same constant; nothing when the source has neither. (Copying the source's
    // address, as once, made a repeat of a constant or of nothing read through the
    // constant or a null "address".)
    for (const DuplicateChanInfo& repeat : definition.duplicateChannels) {
        if (!inPoint(repeat.target) || !inPoint(repeat.source) || repeat.target == repeat.source)
            continue;
        std::optional<OutputTapEntry>& target = linked[static_cast<size_t>(repeat.target - o)];
        const std::optional<OutputTapEntry>& source = linked[static_cast<size_t>(repeat.source - o)];
        const OutputChannel& repeated = entry->channels[at(repeat.source)];
        if (source) {
            target = OutputTapEntry{static_cast<uint16_t>(repeat.target - o), source->param, source->highByte};
            continue;
        }
        target.reset();
        if (repeated.flags & OutputChannel::SourceIsLevel)
            entry->setConstant(at(repeat.target), static_cast<uint8_t>(repeated.source));
        else
            entry->clear(at(repeat.target));
    }
    OutputTapRun run;
    for (const std::optional<OutputTapEntry>& tap : linked) {
        if (tap)
            run.push_back(*tap);
    }
    entry->link(start, player, std::move(run));
}

void UniverseBasedOutputDriver::unpatchRange(const Universe& universe, const PatchRecord& record)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry)
        return;
    const size_t end = std::min(entry->channels.size(), size_t{record.startChannel} + record.channelCount);
    for (size_t c = record.startChannel; c < end; ++c)
        entry->clear(c);
}

void UniverseBasedOutputDriver::clearRange(const Universe& universe, const PatchRecord& record)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry || !rangeInside(record, entry->channels.size()))
        return;
    for (size_t c = record.startChannel; c < size_t{record.startChannel} + record.channelCount; ++c)
        entry->clear(c);
}

void UniverseBasedOutputDriver::patchPixelModel(const Universe& universe, const FixtureModel& type,
                                                const PatchRecord& record, int32_t firstPixel)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry || !rangeInside(record, entry->channels.size()))
        return;
    const size_t start = record.startChannel;
    const OutputChannel* range = entry->channels.data() + start;
    const int count = record.channelCount;
    for (int c = 0; c < count; ++c) {
        if (range[c].patched())
            return;
    }
    int base = 0; // the channels of the earlier elements in this patch point
    int32_t pixel = firstPixel;
    for (const FixtureModelElement& element : type.elements) {
        int o = 0;
        int n = 0;
        patchPointSpan(element, static_cast<int32_t>(record.patchGroup), o, n);
        // The entry's channel of the element's index; -1 outside the range.
        const auto place = [&](int index) -> ptrdiff_t {
            const int at = base + index - o;
            return index >= o && index < o + n && at >= 0 && at < count ? static_cast<ptrdiff_t>(start) + at : -1;
        };
        for (const auto& [id, parameter] : element.parameters) {
            if (parameter.isVirtual || parameter.patchOffset == Parameter::NO_PATCH_OFFSET)
                continue;
            const ptrdiff_t first = place(parameter.patchOffset);
            const ptrdiff_t second = parameter.is16Bit() ? place(parameter.patchOffset + 1) : -1;
            if (first < 0)
                continue;
            int byte = -1;
            int perPixel = 8;
            uint8_t flag = OutputChannel::PixelFrame8;
            switch (id) {
            case 0:
            case 1:
                byte = 0;
                break;
            case 2:
                byte = 2;
                break;
            case 3:
                byte = 4;
                break;
            case 5:
                byte = 0, perPixel = 4, flag = OutputChannel::PixelFrame4;
                break;
            case 6:
                byte = 2, perPixel = 4, flag = OutputChannel::PixelFrame4;
                break;
            default:
                break;
            }
            if (byte < 0) {
                const uint16_t value = parameter.defaultValue;
                entry->setConstant(static_cast<size_t>(first),
                                   static_cast<uint8_t>(parameter.is16Bit() ? value >> 8 : value & 0xFF));
                if (second >= 0)
                    entry->setConstant(static_cast<size_t>(second), static_cast<uint8_t>(value & 0xFF));
                continue;
            }
            const uint64_t position = static_cast<uint64_t>(byte + perPixel * pixel);
            entry->setPixelPosition(static_cast<size_t>(first), position + 1, flag); // the high byte
            if (second >= 0)
                entry->setPixelPosition(static_cast<size_t>(second), position, flag);
        }
        base += n;
        ++pixel;
    }
}

bool UniverseBasedOutputDriver::hasPatchedChannels(const Universe& universe) const
{
    const UniverseOutput* entry = entryOf(universe);
    return entry
        && std::any_of(entry->channels.begin(), entry->channels.end(),
                       [](const OutputChannel& channel) { return channel.patched(); });
}

const std::vector<OutputChannel>* UniverseBasedOutputDriver::channels(const Universe& universe) const
{
    const UniverseOutput* entry = entryOf(universe);
    return entry ? &entry->channels : nullptr;
}

void UniverseBasedOutputDriver::swapChannels(const Universe& universe, UniverseChannels& channels)
{
    if (UniverseOutput* entry = entryOf(universe))
        entry->swap(channels);
}

bool UniverseBasedOutputDriver::parkChannel(const Universe& universe, int32_t channel, uint8_t level)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry)
        return false;
    if (channel < 0 || static_cast<size_t>(channel) >= entry->channels.size())
        return false;
    entry->park(static_cast<size_t>(channel), level);
    return true;
}

void UniverseBasedOutputDriver::unparkChannel(const Universe& universe, int32_t channel)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry || channel < 0 || static_cast<size_t>(channel) >= entry->channels.size())
        return;
    entry->unpark(static_cast<size_t>(channel));
}

void UniverseBasedOutputDriver::resizeEntries(int channels)
{
    for (auto& [key, entry] : m_entries)
        entry.resize(static_cast<size_t>(channels));
}

template <class Address>
bool UniverseBasedOutputDriver::post(OutputLive::DmxPostBatch* batch, uint16_t kind, const UniverseOutput& entry,
                                     size_t first, size_t count, int levelOffset, size_t maskFirstBit,
                                     Address address)
{
    // Cleared for each universe: levels beyond the universe and unused bytes are 0.
    LiveOutputRecord& record = m_record;
    record.bytes.fill(0);
    OutputLive::put16(record, 0, kind);
    const bitvector& mask = OutputLiveMask::instance()->maskOf(entry.universeId);
    OutputLiveMask::copyMaskBytes(mask, record.bytes.data() + LiveOutputRecord::MASK_OFFSET, maskFirstBit);
    address(record);
    const size_t levels = std::min<size_t>(std::min(count, entry.channels.size() - std::min(first, entry.channels.size())),
                                           LiveOutputRecord::LEVEL_COUNT);
    if (levels > 0)
        entry.copyLevels(first, levels, record.bytes.data() + levelOffset);
    return batch ? batch->post(controllerId(), record) : OutputLive::postDmxOutput(controllerId(), record);
}

// --- Protocol drivers ------------------------------------------------------------------

bool ArtNetOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    return key <= 32767;
}

bool ArtNetOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::ArtNet, entry, 0, 512, 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    return !m_entries.empty();
}

bool SacnOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    return key <= 63998;
}

bool SacnOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::Sacn, entry, 0, 512, 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    return !m_entries.empty();
}

bool KinetOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    const uint32_t supply = address.value();
    const uint16_t port = address.port();
    if (supply >= kKinetSupplyLimit || port == 0xFFFF)
        return false;
    key = supply * 16 + (port & 15u);
    return true;
}

bool KinetOutputDriver::flush()
{
    if (OutputLive::hasReceiver() && Archive::findArray(KinetPowerSupply::ARRAY_ID)) {
        forEachEntry([this](uint32_t key, const UniverseOutput& entry) {
            const uint32_t supplyId = key / 16;
            const auto supply = Archive::get<KinetPowerSupply>(supplyId);
            if (!supply)
                return;
            // On its own: the supply's lookup takes a database lock, which no batch may be open across.
            post(nullptr, UniverseAddress::Kinet, entry, 0, 512, 75, 0, [&](LiveOutputRecord& r) {
                r.bytes[66] = supply->protocolVersion();
                r.bytes[67] = supply->chromasic() ? 1 : 0;
                r.bytes[68] = static_cast<uint8_t>(key & 15u);
                OutputLive::put16(r, 69, supplyId);
                OutputLive::put32(r, 71, supply->ipAddress());
            });
        });
    }
    return !m_entries.empty();
}

ReducedWidthOutputDriver::ReducedWidthOutputDriver(int32_t controllerId, int fullWidth, int reducedWidth)
    : UniverseBasedOutputDriver(controllerId)
    , m_fullWidth(fullWidth)
    , m_reducedWidth(reducedWidth)
    , m_channelsPerUniverse(reducedWidthOf(controllerId, fullWidth, reducedWidth))
{
}

void ReducedWidthOutputDriver::refreshController()
{
    m_channelsPerUniverse = reducedWidthOf(controllerId(), m_fullWidth, m_reducedWidth);
    resizeEntries(m_channelsPerUniverse);
}

DmxOutputDriver::DmxOutputDriver(int32_t controllerId)
    : ReducedWidthOutputDriver(controllerId, 512, 340)
{
}

bool DmxOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.number();
    return true;
}

bool DmxOutputDriver::flush()
{
    OutputLive::DmxPostBatch batch;
    const bool live = batch.isOpen();
    bool added = false;
    for (uint32_t port = 0; port < m_portCount; ++port) {
        auto [it, inserted] = m_entries.try_emplace(port);
        if (inserted) {
            // The ports are numbered without gaps: a missing one outputs zeros.
            it->second.key = port;
            it->second.universeId = -1;
            it->second.users = 0;
            it->second.reset(512);
            added = true;
        }
        if (live) {
            post(&batch, UniverseAddress::Dmx, it->second, 0, static_cast<size_t>(m_channelsPerUniverse), 68, 0,
                 [port](LiveOutputRecord& r) { OutputLive::put16(r, 66, port); });
        }
    }
    // Once for every port this flush filled in.
    if (added)
        orderEntries();
    return true;
}

KuvDmxOutputDriver::KuvDmxOutputDriver(int32_t controllerId)
    : ReducedWidthOutputDriver(controllerId, 512, 340)
{
}

bool KuvDmxOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.device();
    return true;
}

bool KuvDmxOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        forEachEntry([this, &batch](uint32_t key, const UniverseOutput& entry) {
            post(&batch, UniverseAddress::KuvDmx, entry, 0, static_cast<size_t>(m_channelsPerUniverse), 68, 0,
                 [key](LiveOutputRecord& r) { OutputLive::put16(r, 66, key); });
        });
    }
    return !m_entries.empty();
}

WykOutputDriver::WykOutputDriver(int32_t controllerId, uint16_t kind)
    : ReducedWidthOutputDriver(controllerId, UniverseAddress(kind, 0).channelCount(), kind == UniverseAddress::WykDmx ? 340 : 1020)
    , m_dmx(kind == UniverseAddress::WykDmx)
{
}

bool WykOutputDriver::universeKey(const UniverseAddress& address, uint32_t& key) const
{
    key = address.device() * 256u | address.port();
    return key != 0xFFFFFFFFu;
}

bool WykOutputDriver::flush()
{
    if (OutputLive::DmxPostBatch batch; batch.isOpen()) {
        const uint16_t kind = m_dmx ? UniverseAddress::WykDmx : UniverseAddress::WykSdi;
        forEachEntry([this, kind, &batch](uint32_t key, const UniverseOutput& entry) {
            const size_t size = entry.channels.size();
            for (size_t block = 0; block * 512 < size; ++block) {
                const bitvector& mask = OutputLiveMask::instance()->maskOf(entry.universeId);
                post(&batch, kind, entry, block * 512, 512, 72, mask.size() == 512 ? 0 : block * 512,
                     [key, block](LiveOutputRecord& r) {
                         OutputLive::put16(r, 66, key / 256);
                         OutputLive::put16(r, 68, key & 255u);
                         r.bytes[70] = static_cast<uint8_t>(block);
                         r.bytes[71] = 0;
                     });
            }
        });
    }
    return !m_entries.empty();
}

// --- OutputDrivers -----------------------------------------------------------------------

OutputDrivers::OutputDrivers(int32_t controllerId) : m_controllerId(controllerId) {}

OutputDrivers::~OutputDrivers() = default;

namespace output_drivers_detail {

using DriverFactory = std::unique_ptr<OutputDriver> (*)(int32_t controllerId, uint16_t kind);

template <typename Driver>
std::unique_ptr<OutputDriver> makeOf(int32_t controllerId, uint16_t)
{
    return std::make_unique<Driver>(controllerId);
}

std::unique_ptr<OutputDriver> makeWyk(int32_t controllerId, uint16_t kind)
{
    return std::make_unique<WykOutputDriver>(controllerId, kind);
}

struct DriverRow
{
    UniverseAddress::Kind kind;
    DriverFactory make; // null: the engine drives no output of this kind
};

// One row per row of OUTPUT_KINDS, in the same order.
constexpr DriverRow DRIVER_FACTORIES[] = {
    {UniverseAddress::Dmx, &makeOf<DmxOutputDriver>},
    {UniverseAddress::Velloc, nullptr},
    {UniverseAddress::ArtNet, &makeOf<ArtNetOutputDriver>},
    {UniverseAddress::Kinet, &makeOf<KinetOutputDriver>},
    {UniverseAddress::Sacn, &makeOf<SacnOutputDriver>},
    {UniverseAddress::Dvi, nullptr},
    {UniverseAddress::KuvDmx, &makeOf<KuvDmxOutputDriver>},
    {UniverseAddress::WykDmx, &makeWyk},
    {UniverseAddress::WykSdi, &makeWyk},
    {UniverseAddress::Dali, nullptr},
    {UniverseAddress::KVessaQuibbet, nullptr},
};

constexpr bool driverRowsMatchOutputKinds()
{
    if (std::size(DRIVER_FACTORIES) != OUTPUT_KINDS.size())
        return false;
    for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
        if (DRIVER_FACTORIES[i].kind != OUTPUT_KINDS[i].kind)
            return false;
    }
    return true;
}
static_assert(driverRowsMatchOutputKinds(), "DRIVER_FACTORIES needs one row per OUTPUT_KINDS row, in its order");

} // namespace output_drivers_detail

std::unique_ptr<OutputDriver> OutputDrivers::makeDriver(uint16_t kind, int32_t controllerId)
{
    using namespace output_drivers_detail;
    const OutputKind* row = outputKind(kind);
    if (!row)
        return nullptr;
    const DriverFactory make = DRIVER_FACTORIES[row - OUTPUT_KINDS.data()].make;
    return make ? make(controllerId, kind) : nullptr;
}

OutputDriver* OutputDrivers::driver(uint16_t kind) const
{
    auto it = m_drivers.find(kind);
    return it == m_drivers.end() ? nullptr : it->second.driver.get();
}

int32_t OutputDrivers::universeCount(uint16_t kind) const
{
    auto it = m_drivers.find(kind);
    return it == m_drivers.end() ? 0 : it->second.universes;
}

void OutputDrivers::create(const Universe& universe, bool flag)
{
    const uint16_t kind = universe.address().kind();
    auto it = m_drivers.find(kind);
    if (it == m_drivers.end()) {
        std::unique_ptr<OutputDriver> made = makeDriver(kind, m_controllerId);
        if (!made)
            return;
        it = m_drivers.emplace(kind, Entry{std::move(made), 0}).first;
    }
    ++it->second.universes;
    it->second.driver->addUniverse(universe, flag);
}

void OutputDrivers::removeUniverse(const Universe& universe)
{
    auto it = m_drivers.find(universe.address().kind());
    if (it == m_drivers.end())
        return;
    if (it->second.universes-- <= 1) {
        m_drivers.erase(it);
        return;
    }
    it->second.driver->removeUniverse(universe);
}

void OutputDrivers::refreshAll()
{
    for (auto& [kind, entry] : m_drivers)
        entry.driver->refreshController();
}

bool OutputDrivers::flushAll()
{
    bool any = false;
    for (auto& [kind, entry] : m_drivers)
        any = entry.driver->flush() || any;
    return any;
}

void OutputDrivers::patchElement(const Universe& universe, const FixtureModelElement& definition,
                                 const PatchRecord& record, PlayFixElement& player)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->patchElement(universe, definition, record, player);
}

void OutputDrivers::unpatchRange(const Universe& universe, const PatchRecord& record)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->unpatchRange(universe, record);
}

void OutputDrivers::swapChannels(const Universe& universe, UniverseChannels& channels)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->swapChannels(universe, channels);
}

const std::vector<OutputChannel>* OutputDrivers::channels(const Universe& universe) const
{
    const OutputDriver* d = driver(universe.address().kind());
    return d ? d->channels(universe) : nullptr;
}

bool OutputDrivers::parkChannel(const Universe& universe, int32_t channel, uint8_t level)
{
    OutputDriver* d = driver(universe.address().kind());
    return d && d->parkChannel(universe, channel, level);
}

void OutputDrivers::unparkChannel(const Universe& universe, int32_t channel)
{
    if (OutputDriver* d = driver(universe.address().kind()))
        d->unparkChannel(universe, channel);
}

namespace {
Archive::ConstObjectPtr<Universe> storedUniverse(int32_t universeId)
{
    if (universeId < 0 || !Archive::findArray(Universe::ARRAY_ID))
        return {};
    return Archive::get<Universe>(static_cast<Archive::ObjectId>(universeId));
}
} // namespace

const std::vector<OutputChannel>* OutputDrivers::channels(int32_t universeId) const
{
    const auto universe = storedUniverse(universeId);
    return universe ? channels(*universe) : nullptr;
}

bool OutputDrivers::parkChannel(int32_t universeId, int32_t channel, uint8_t level)
{
    const auto universe = storedUniverse(universeId);
    return universe && parkChannel(*universe, channel, level);
}

void OutputDrivers::unparkChannel(int32_t universeId, int32_t channel)
{
    if (const auto universe = storedUniverse(universeId))
        unparkChannel(*universe, channel);
}
