/*
 * Keeps the channels of each universe and links them to the fixture players, so that a flush finds
 * the levels ready to send. UniverseChannels holds three parallel arrays: what a channel sends,
 * its level byte and the player that writes it. Players hold the addresses of these bytes, so each
 * change must keep their taps in step with the arrays. UniverseBasedOutputDriver finds an entry by
 * the key of the universe's address, counts its users, and turns patch records into links,
 * constants or pixel positions. Parked levels are laid over the live ones only when levels are
 * copied out.
 */
#include "playback/drivers/output_driver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "output/fixture_model.h"
#include "output/fixture_model_element.h"
#include "output/parameter.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"

namespace {

// The bytes of a parameter's 16-bit output, whatever the machine's byte order.
const uint8_t* highByteOf(const uint16_t& output)
{
    // On a little-endian machine 0x1234 lies in memory as 34 12, so the high byte is the second
    // one.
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
    // The sum is made in size_t so that it cannot wrap. In 512 channels, start 500 with 12
    // channels fits and with 13 does not; an empty record is refused.
    return record.channelCount > 0 && size_t{record.startChannel} + record.channelCount <= size;
}

// Whether the record's channels lie inside the entry and none of them is patched yet: a
// record is linked only onto free channels.
bool rangeFree(const UniverseOutput* entry, const PatchRecord& record)
{
    if (!entry || !rangeInside(record, entry->channels.size()))
        return false;
    const OutputChannel* range = entry->channels.data() + record.startChannel;
    for (int c = 0; c < record.channelCount; ++c) {
        if (range[c].patched())
            return false;
    }
    return true;
}

// Offset and count of the patch point's channels within the element.
void patchPointSpan(const FixtureModelElement& definition, int32_t patchPoint, int& offset, int& count)
{
    // With points of 1 and 3 channels, the second has offset 1 and count 3. An unknown patch point
    // ends with count 0, so the callers' range tests then accept no index.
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
    // The players still hold addresses in these arrays and would write into freed memory. Each
    // recorded player must therefore still exist here.
    for (size_t c = 0; c < writers.size(); ++c)
        dropWriter(c);
}

void UniverseChannels::dropWriter(size_t channel)
{
    // The level byte keeps its last value; the callers set it afterwards where it matters.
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
    // An atomic cannot be swapped like the vectors, so the counts cross over through a local. The
    // exchange as a whole is not atomic.
    const uint32_t mine = parked.load(std::memory_order_relaxed);
    parked.store(other.parked.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.parked.store(mine, std::memory_order_relaxed);
}

void UniverseChannels::reset(size_t count)
{
    // The taps go first, as assigning the arrays may free the bytes they point to.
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
    // Channels that are cut off lose their writer and leave the parked count, which copyLevels
    // relies on to skip its second pass.
    for (size_t c = count; c < channels.size(); ++c) {
        dropWriter(c);
        if (channels[c].flags & OutputChannel::Parked)
            --parkedLeft;
    }
    // Kept as integers, because the old pointers are no longer valid once the arrays have moved.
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
        // The player finds its tap by the old address, which is the old start plus c since each
        // level is one byte.
        if (PlayFixElement* writer = writers[c])
            writer->moveOutputTap(oldLevels + c, &levels[c], &writers[c]);
    }
}

void UniverseChannels::link(size_t first, PlayFixElement& player, OutputTapRun entries)
{
    const PlayFixElement::Params& params = player.params();
    for (const OutputTapEntry& e : entries) {
        const size_t c = first + e.offset;
        // A channel has one writer at most: an earlier player must lose its tap before the new one
        // is recorded.
        dropWriter(c);
        const uint16_t& output = params[e.param].output;
        channels[c].linkTo(e.highByte ? highByteOf(output) : lowByteOf(output));
        writers[c] = &player;
        // The level is set right away, so a flush before the player's next write already sends the
        // current value.
        levels[c] = channels[c].unparkedLevel();
    }
    // The player gets the addresses of both the level bytes and the writer slots from the first
    // channel on; the offsets in the entries count from there.
    player.addOutputRun(levels.data() + first, writers.data() + first, std::move(entries));
}

void UniverseChannels::setConstant(size_t channel, uint8_t level)
{
    dropWriter(channel);
    OutputChannel& cell = channels[channel];
    cell.source = level;
    // Only the parked bit survives: a parked channel stays parked, and the constant appears once
    // it is unparked.
    cell.flags = static_cast<uint8_t>((cell.flags & OutputChannel::Parked) | OutputChannel::SourceIsLevel);
    levels[channel] = level;
}

void UniverseChannels::setPixelPosition(size_t channel, uint64_t position, uint8_t flag)
{
    dropWriter(channel);
    OutputChannel& cell = channels[channel];
    cell.source = position;
    cell.flags = static_cast<uint8_t>((cell.flags & OutputChannel::Parked) | flag);
    // The source is a position in a pixel frame and not a level, so the byte here is just 0.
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
    // Counted only the first time: parking again changes the level alone. The live level is left
    // untouched and returns on unpark.
    if (!(cell.flags & OutputChannel::Parked))
        parked.fetch_add(1, std::memory_order_relaxed);
    cell.parkedLevel = level;
    cell.flags |= OutputChannel::Parked;
}

void UniverseChannels::unpark(size_t channel)
{
    OutputChannel& cell = channels[channel];
    // The test keeps the count from falling for a channel that was never parked.
    if (cell.flags & OutputChannel::Parked) {
        cell.flags &= static_cast<uint8_t>(~OutputChannel::Parked);
        cell.parkedLevel = 0;
        parked.fetch_sub(1, std::memory_order_relaxed);
    }
}

void UniverseChannels::copyLevels(size_t first, size_t count, uint8_t* out) const
{
    // All live levels are copied in one go, then the parked ones replace theirs: live 80 with
    // parked 255 sends 255. The range is not checked, so it must lie within the channels.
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
    // An address the driver refuses has no entry, and the patch calls built on this lookup then do
    // nothing.
    if (!universeKey(universe.address(), key))
        return nullptr;
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

const UniverseOutput* UniverseBasedOutputDriver::entryOf(const Universe& universe) const
{
    // The other overload only looks the entry up and changes nothing, so casting const away does
    // no harm.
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
    // The width comes from the driver's current setting, and anything left in the entry is
    // dropped.
    it->second.reset(static_cast<size_t>(channelsPerUniverse()));
    // Taking over a gap needs no new order, as the map's node stays where it is.
    if (inserted)
        orderEntries();
    entriesChanged();
}

void UniverseBasedOutputDriver::orderEntries()
{
    // The order holds pointers into the map, in rising key order. It must be rebuilt after each
    // insertion, or the new entry is passed over, and after each removal, or a pointer is left
    // dangling.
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
    // Destroying the entry also drops the taps of the players still linked to it.
    m_entries.erase(it);
    orderEntries();
    entriesChanged();
}

void UniverseBasedOutputDriver::patchElement(const Universe& universe, const FixtureModelElement& definition,
                                             const PatchRecord& record, PlayFixElement& player)
{
    UniverseOutput* entry = entryOf(universe);
    // Tested before anything is changed: a record that runs past the end or meets a patched
    // channel leaves the whole entry as it was.
    if (!rangeFree(entry, record))
        return;
    const size_t start = record.startChannel;
    const int count = record.channelCount;

    int o = 0;
    int n = 0;
    patchPointSpan(definition, static_cast<int32_t>(record.patchGroup), o, n);
    // Indexes count within the element. For a patch point at offset 4 with 3 channels and a record
    // of 2, indexes 4 and 5 pass and 6 does not.
    const auto inPoint = [o, n, count](int index) { return index >= o && index < o + n && index - o < count; };
    // Where the element's index lies in the entry.
    const auto at = [start, o](int index) { return start + static_cast<size_t>(index - o); };

    // The channels that send a parameter's byte, by their position in the range: every
    // one is written by the player, in one run.
    std::vector<std::optional<OutputTapEntry>> linked(static_cast<size_t>(count));
    const PlayFixElement::Params& params = player.params();
    const auto link = [&](int index, const PlayParam& source, bool highByte) {
        // The parameter is stored as its place in the player's array, so the source must be an
        // element of that array.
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
        // The link goes to the parameter that supplies the value, which need not be the one with
        // this id.
        const PlayParam& source = *param->source();
        // A 16-bit parameter sends its high byte first and the low byte on the next channel, if
        // that is still in range. An 8-bit one sends the low byte of its output.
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
        // A constant wins over a parameter on the same channel. Without this reset the link at the
        // end would replace the constant.
        linked[static_cast<size_t>(fixed.offset - o)].reset();
        entry->setConstant(at(fixed.offset), fixed.value);
    }
    // A repeated channel sends what its source sends: the same byte of the same parameter,
    // or the same constant; nothing when the source has neither. (Copying the source's
    // address, as once, made a repeat of a constant or of nothing read through the
    // constant or a null "address".)
    for (const DuplicateChanInfo& repeat : definition.duplicateChannels) {
        // Repeats are handled in list order, so a repeat of a repeat gets what the earlier ones
        // have left in its source.
        if (!inPoint(repeat.target) || !inPoint(repeat.source) || repeat.target == repeat.source)
            continue;
        std::optional<OutputTapEntry>& target = linked[static_cast<size_t>(repeat.target - o)];
        const std::optional<OutputTapEntry>& source = linked[static_cast<size_t>(repeat.source - o)];
        const OutputChannel& repeated = entry->channels[at(repeat.source)];
        if (source) {
            // If index 0 sends the high byte of parameter 2, a repeat at offset 3 becomes the
            // entry {3, 2, 1}.
            target = OutputTapEntry{static_cast<uint16_t>(repeat.target - o), source->param, source->highByte};
            continue;
        }
        // The target's own parameter link must go, or it would overwrite the repeated constant or
        // the cleared channel below.
        target.reset();
        if (repeated.flags & OutputChannel::SourceIsLevel)
            entry->setConstant(at(repeat.target), static_cast<uint8_t>(repeated.source));
        else
            entry->clear(at(repeat.target));
    }
    OutputTapRun run;
    // The run holds the linked channels in rising offset order and leaves out the others, which
    // keep their constant or stay empty.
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
    // The range is cut at the entry's end, so a record that reaches past it still frees the
    // channels inside; clearRange refuses such a record as a whole.
    const size_t end = std::min(entry->channels.size(), size_t{record.startChannel} + record.channelCount);
    for (size_t c = record.startChannel; c < end; ++c)
        entry->clear(c);
}

void UniverseBasedOutputDriver::clearRange(const Universe& universe, const PatchRecord& record)
{
    UniverseOutput* entry = entryOf(universe);
    // All or nothing: a record that does not fit clears no channel.
    if (!entry || !rangeInside(record, entry->channels.size()))
        return;
    for (size_t c = record.startChannel; c < size_t{record.startChannel} + record.channelCount; ++c)
        entry->clear(c);
}

void UniverseBasedOutputDriver::patchPixelModel(const Universe& universe, const FixtureModel& type,
                                                const PatchRecord& record, int32_t firstPixel)
{
    UniverseOutput* entry = entryOf(universe);
    if (!rangeFree(entry, record))
        return;
    const size_t start = record.startChannel;
    const int count = record.channelCount;
    int base = 0; // the channels of the earlier elements in this patch point
    int32_t pixel = firstPixel;
    for (const FixtureModelElement& element : type.elements) {
        int o = 0;
        int n = 0;
        patchPointSpan(element, static_cast<int32_t>(record.patchGroup), o, n);
        // The entry's channel of the element's index; -1 outside the range.
        const auto place = [&](int index) -> ptrdiff_t {
            // With 3 channels per element, index 1 of the second element is at 3 + 1 = 4; a record
            // starting at 10 puts it on channel 14.
            const int at = base + index - o;
            return index >= o && index < o + n && at >= 0 && at < count ? static_cast<ptrdiff_t>(start) + at : -1;
        };
        for (const auto& [id, parameter] : element.parameters) {
            if (parameter.isVirtual || parameter.patchOffset == Parameter::NO_PATCH_OFFSET)
                continue;
            const ptrdiff_t first = place(parameter.patchOffset);
            const ptrdiff_t second = parameter.is16Bit() ? place(parameter.patchOffset + 1) : -1;
            // A parameter whose first channel is outside the range is left out altogether, its
            // second byte too.
            if (first < 0)
                continue;
            // Where the parameter's 16-bit value lies within a pixel: ids 0 to 3 use pixels of 8
            // bytes, ids 5 and 6 pixels of 4. Ids 0 and 1 read the same value.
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
            // The pixel frames have no value for this id, so the channel sends the parameter's
            // default: 0x8040 in 16 bits gives 0x80 and then 0x40.
            if (byte < 0) {
                const uint16_t value = parameter.defaultValue;
                entry->setConstant(static_cast<size_t>(first),
                                   static_cast<uint8_t>(parameter.is16Bit() ? value >> 8 : value & 0xFF));
                if (second >= 0)
                    entry->setConstant(static_cast<size_t>(second), static_cast<uint8_t>(value & 0xFF));
                continue;
            }
            // Id 2 of pixel 3 is at 2 + 8 * 3 = 26. Its low byte is at 26 and its high byte at 27;
            // an 8-bit parameter sends the high byte alone.
            const uint64_t position = static_cast<uint64_t>(byte + perPixel * pixel);
            entry->setPixelPosition(static_cast<size_t>(first), position + 1, flag); // the high byte
            if (second >= 0)
                entry->setPixelPosition(static_cast<size_t>(second), position, flag);
        }
        // An element without this patch point adds no channels here but still uses up a pixel.
        base += n;
        ++pixel;
    }
}

bool UniverseBasedOutputDriver::hasPatchedChannels(const Universe& universe) const
{
    const UniverseOutput* entry = entryOf(universe);
    // A universe without an entry counts as not patched.
    return entry
        && std::any_of(entry->channels.begin(), entry->channels.end(),
                       [](const OutputChannel& channel) { return channel.patched(); });
}

const std::vector<OutputChannel>* UniverseBasedOutputDriver::channels(const Universe& universe) const
{
    const UniverseOutput* entry = entryOf(universe);
    // The pointer leads into the entry itself and is valid only until the entry is removed.
    return entry ? &entry->channels : nullptr;
}

void UniverseBasedOutputDriver::swapChannels(const Universe& universe, UniverseChannels& channels)
{
    // The entry takes over the other side's channel count along with its contents; without an
    // entry both stay as they are.
    if (UniverseOutput* entry = entryOf(universe))
        entry->swap(channels);
}

bool UniverseBasedOutputDriver::parkChannel(const Universe& universe, int32_t channel, uint8_t level)
{
    UniverseOutput* entry = entryOf(universe);
    if (!entry)
        return false;
    // False tells the caller that nothing was parked, either for want of an entry or because the
    // channel lies outside it.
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
    // Channels below the new width keep their links and levels; going from 512 to 340 drops 340 to
    // 511.
    for (auto& [key, entry] : m_entries)
        entry.resize(static_cast<size_t>(channels));
}
