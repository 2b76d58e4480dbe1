#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "os/failed_check.h"
#include "output/universe_address.h"
#include "playback/output_live.h"
#include "playback/output_tap.h"
#include "playback/playback_arena.h"
#include "playback/prefetch.h"

class FixtureModel;
class FixtureModelElement;
class PatchRecord;
class PlayFixElement;
class Universe;

// One channel of an output universe: where its level comes from. What the flush sends is
// kept beside it (UniverseChannels::levels); the channel is what the channel queries and
// the patch read.
struct OutputChannel
{
    enum Flag : uint8_t {
        SourceIsAddress = 0x01,
        SourceIsLevel = 0x02,
        Parked = 0x04,
        PixelFrame8 = 0x20,
        PixelFrame4 = 0x40,
        PatchedMask = 0x63,
    };

    // By the flags: the address of the byte that holds the level, the level itself in the
    // lowest byte, or a position in a pixel frame. In 48 bits (a user-space address fits
    // them) so that the channel with its flags is 8 bytes.
    uint64_t source : 48 = 0;
    uint8_t parkedLevel = 0;
    uint8_t flags = 0;

    uint8_t level() const { return (flags & Parked) ? parkedLevel : unparkedLevel(); }
    // The level of the source, whether parked or not.
    uint8_t unparkedLevel() const
    {
        if (flags & SourceIsAddress)
            return *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(source));
        if (flags & SourceIsLevel)
            return static_cast<uint8_t>(source);
        return 0;
    }
    bool patched() const { return (flags & PatchedMask) != 0; }
    // Drops the source; a parked level stays.
    void clear()
    {
        flags &= static_cast<uint8_t>(~(SourceIsAddress | SourceIsLevel | PixelFrame8 | PixelFrame4));
        source = 0;
    }
    void linkTo(const uint8_t* byte)
    {
        KORVEL_ASSERT(reinterpret_cast<uintptr_t>(byte) >> 48 == 0);
        source = reinterpret_cast<uintptr_t>(byte);
        flags = static_cast<uint8_t>((flags & Parked) | SourceIsAddress);
    }
};
static_assert(sizeof(OutputChannel) == 8, "a channel is one word");

// A universe's channels and the bytes its flush sends.
//
// The channels' levels sit in the players' parameters all over memory, and a flush after
// the engine thread slept would find them out of cache, a line or more per channel. So the
// bytes the flush sends are kept here, one array per universe: a channel linked to a
// parameter has its player write its byte right after the player's refresh, while the
// parameter is in cache (an output tap, see PlayFixElement::writeOutputTaps); a constant
// channel holds its level, any other channel 0. The flush copies the bytes and lays the
// parked levels over them.
//
// The channels stay what the channel queries read (OutputChannel::level). They are read
// freely but changed only through the functions below, which keep each channel's byte, its
// player's tap and the park count with it.
struct UniverseChannels
{
    std::vector<OutputChannel> channels;
    // Per channel: the level it sends when it is not parked.
    std::vector<uint8_t, PlaybackArenaAllocator<uint8_t>> levels;
    // Per channel: the player whose tap writes its level; null for none.
    std::vector<PlayFixElement*> writers;
    // How many channels are parked (set from other threads under the engine's change
    // lock): without any, the flush reads no channel.
    std::atomic<uint32_t> parked{0};

    UniverseChannels() = default;
    // Drops the taps of its writers.
    ~UniverseChannels();
    UniverseChannels(const UniverseChannels&) = delete;
    UniverseChannels& operator=(const UniverseChannels&) = delete;

    size_t size() const { return channels.size(); }
    bool empty() const { return channels.empty(); }
    // Exchanges the channels with their levels and writers: the taps go on writing the
    // same bytes, which belong to the other table from now on.
    void swap(UniverseChannels& other) noexcept;
    // `count` channels, none linked or parked.
    void reset(size_t count);
    // `count` channels; the ones that stay keep their sources.
    void resize(size_t count);
    // Channel first + e.offset of each entry sends the entry's byte of the player's
    // parameter, written by the player.
    void link(size_t first, PlayFixElement& player, OutputTapRun entries);
    void setConstant(size_t channel, uint8_t level);
    // A position in a pixel frame (flag PixelFrame8 or PixelFrame4): it sends 0.
    void setPixelPosition(size_t channel, uint64_t position, uint8_t flag);
    // Drops the channel's source; a parked level stays.
    void clear(size_t channel);
    void park(size_t channel, uint8_t level);
    void unpark(size_t channel);
    // The levels [first, first + count) the flush sends, the parked ones as parked.
    void copyLevels(size_t first, size_t count, uint8_t* out) const;

private:
    void dropWriter(size_t channel);
};

// A driver's entry for one universe. Universes of one controller whose addresses give the
// same key share the entry; it counts them, so removing one leaves the other's output.
struct UniverseOutput : UniverseChannels
{
    uint32_t key = 0;
    int32_t universeId = -1;
    int32_t users = 1;
};

// The driver of one output protocol on one controller. The drivers open no connection of
// their own: a flush turns each universe's channels into live-output records and posts
// them to the live-output receiver.
class OutputDriver
{
public:
    explicit OutputDriver(int32_t controllerId) : m_controllerId(controllerId) {}
    virtual ~OutputDriver() = default;
    OutputDriver(const OutputDriver&) = delete;
    OutputDriver& operator=(const OutputDriver&) = delete;

    int32_t controllerId() const { return m_controllerId; }

    virtual uint16_t addressKind() const = 0;
    virtual void addUniverse(const Universe& universe, bool flag) = 0;
    virtual void removeUniverse(const Universe& universe) = 0;
    // Posts the records of the frame; true when the driver has something to output.
    virtual bool flush() = 0;
    // Re-reads the controller's settings that size the universes.
    virtual void refreshController() {}
    // Links the channels of the patch record's range to the element player's parameters.
    virtual void patchElement(const Universe& universe, const FixtureModelElement& definition,
                              const PatchRecord& record, PlayFixElement& player) = 0;
    // Clears the channels of the record's range that exist.
    virtual void unpatchRange(const Universe& universe, const PatchRecord& record) = 0;
    // Makes the range's channels positions in a pixel frame, element by element of the type.
    virtual void patchPixelModel(const Universe& universe, const FixtureModel& type, const PatchRecord& record,
                                 int32_t firstPixel) = 0;
    // Clears the range only when all of it exists.
    virtual void clearRange(const Universe& universe, const PatchRecord& record) = 0;
    virtual bool hasPatchedChannels(const Universe&) const { return false; }
    // The universe's channel array; null when the driver has no entry for it.
    virtual const std::vector<OutputChannel>* channels(const Universe&) const { return nullptr; }
    // Exchanges the entry's channels with the caller's.
    virtual void swapChannels(const Universe&, UniverseChannels&) {}
    virtual bool parkChannel(const Universe&, int32_t, uint8_t) { return false; }
    virtual void unparkChannel(const Universe&, int32_t) {}

private:
    int32_t m_controllerId;
};

// The common part of every protocol driver: one entry per universe key, in key order.
class UniverseBasedOutputDriver : public OutputDriver
{
public:
    using OutputDriver::OutputDriver;

    // The universe's key; false when the protocol does not take the address.
    virtual bool universeKey(const UniverseAddress& address, uint32_t& key) const = 0;
    // How many channels a new entry has.
    virtual int channelsPerUniverse() const { return 512; }

    void addUniverse(const Universe& universe, bool flag) override;
    void removeUniverse(const Universe& universe) override;
    void patchElement(const Universe& universe, const FixtureModelElement& definition, const PatchRecord& record,
                      PlayFixElement& player) override;
    void unpatchRange(const Universe& universe, const PatchRecord& record) override;
    void patchPixelModel(const Universe& universe, const FixtureModel& type, const PatchRecord& record,
                         int32_t firstPixel) override;
    void clearRange(const Universe& universe, const PatchRecord& record) override;
    bool hasPatchedChannels(const Universe& universe) const override;
    const std::vector<OutputChannel>* channels(const Universe& universe) const override;
    void swapChannels(const Universe& universe, UniverseChannels& channels) override;
    bool parkChannel(const Universe& universe, int32_t channel, uint8_t level) override;
    void unparkChannel(const Universe& universe, int32_t channel) override;

    const std::map<uint32_t, UniverseOutput>& entries() const { return m_entries; }

protected:
    UniverseOutput* entryOf(const Universe& universe);
    const UniverseOutput* entryOf(const Universe& universe) const;
    // Every entry's array to the length, keeping the sources of the channels that stay.
    void resizeEntries(int channels);
    // Called after an entry was added or erased.
    virtual void entriesChanged() {}
    // Builds and posts one record of the entry's levels [first, first + count) at the
    // offset, the address fields written by `address`, through the flush's batch (null:
    // on its own); false without a receiver.
    template <class Address>
    bool post(OutputLive::DmxPostBatch* batch, uint16_t kind, const UniverseOutput& entry, size_t first,
              size_t count, int levelOffset, size_t maskFirstBit, Address address);

    // Calls each(key, entry) for the entries in key order, asking ahead for the memory the
    // next ones need: a flush after the engine thread slept finds the entries and the
    // level arrays out of cache, and would otherwise wait on each in turn. It walks the
    // array of the entries rather than the map, whose walk follows a chain of cold nodes
    // through code of its own.
    template <class Each>
    void forEachEntry(Each each) const
    {
        KORVEL_ASSERT(m_order.size() == m_entries.size());
        const size_t count = m_order.size();
        const std::pair<uint32_t, UniverseOutput*>* order = m_order.data();
        for (size_t i = 0; i < count; ++i) {
            if (i + 2 < count)
                prefetchLine(order[i + 2].second);
            if (i + 1 < count) {
                const UniverseOutput& ahead = *order[i + 1].second;
                const uint8_t* levels = ahead.levels.data();
                for (size_t offset = 0; offset < ahead.levels.size(); offset += 64)
                    prefetchLine(levels + offset);
            }
            each(order[i].first, *order[i].second);
        }
    }
    // Every insertion into m_entries and every erasure from it is followed by this: the
    // array forEachEntry walks is made again from the map.
    void orderEntries();

    std::map<uint32_t, UniverseOutput> m_entries;

private:
    // m_entries in key order (the map's nodes keep their places while they are in it).
    std::vector<std::pair<uint32_t, UniverseOutput*>> m_order;
    // The record each post fills and hands over as a copy: a flush allocates none.
    LiveOutputRecord m_record;
};
