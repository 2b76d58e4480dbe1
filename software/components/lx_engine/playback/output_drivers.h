#pragma once

#include <cstdint>
#include <vector>

// One channel of an output universe. It refers to where its level comes from rather than
// holding a computed level, so the per-frame work needs no copying into the universes.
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
    // lowest byte, or a position in a pixel frame.
    uint64_t source = 0;
    uint8_t parkedLevel = 0;
    uint8_t flags = 0;

    uint8_t level() const
    {
        if (flags & Parked)
            return parkedLevel;
        if (flags & SourceIsAddress)
            return *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(source));
        if (flags & SourceIsLevel)
            return static_cast<uint8_t>(source);
        return 0;
    }
};

// The output drivers of one controller: one driver per output protocol its universes use.
// The engine core reaches universes' channels through this set; the protocol drivers fill
// it. A set without drivers answers every universe with "none".
class OutputDrivers
{
public:
    explicit OutputDrivers(int32_t controllerId) : m_controllerId(controllerId) {}
    virtual ~OutputDrivers() = default;
    OutputDrivers(const OutputDrivers&) = delete;
    OutputDrivers& operator=(const OutputDrivers&) = delete;

    int32_t controllerId() const { return m_controllerId; }

    // Flushes every driver in ascending protocol order; true when any posted output.
    virtual bool flushAll() { return false; }
    // The universe's channel array, or null when no driver of the set has the universe.
    virtual const std::vector<OutputChannel>* channels(int32_t universeId) const
    {
        (void)universeId;
        return nullptr;
    }
    virtual bool parkChannel(int32_t /*universeId*/, int32_t /*channel*/, uint8_t /*level*/) { return false; }
    virtual void unparkChannel(int32_t /*universeId*/, int32_t /*channel*/) {}

private:
    int32_t m_controllerId;
};
