#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "playback/engine_neighbours.h"

// The process-wide block of timecode and audio inputs that the machine's input producer
// fills: 12 timecode bus records of 88 bytes, then 4 audio bus records of 126 bytes. The
// readers take no lock; each value is one byte or one 32-bit word read at the call. Until a
// producer attaches its block, and for a bus or band outside the block, everything reads
// as zero (state 0, 24 frames per second, time 0, level 0).
class InputBlock : public InputReaderInterface
{
public:
    static constexpr int TIMECODE_BUSES = 12;
    static constexpr int AUDIO_BUSES = 4;
    static constexpr int AUDIO_BANDS = 31;
    static constexpr size_t TIMECODE_RECORD_SIZE = 88;
    static constexpr size_t AUDIO_RECORD_SIZE = 126;
    static constexpr size_t AUDIO_OFFSET = TIMECODE_BUSES * TIMECODE_RECORD_SIZE;
    static constexpr size_t SIZE = AUDIO_OFFSET + AUDIO_BUSES * AUDIO_RECORD_SIZE;
    static constexpr std::array<int, 5> FRAME_RATES{24, 25, 30, 30, 30};

    // The reader of the process-wide block.
    static InputBlock& instance();

    // Points the readers at a producer's block of SIZE bytes; null detaches it.
    void attach(const uint8_t* block) { m_block.store(block, std::memory_order_release); }

    uint8_t audioLevel(int bus, int band, int channel, bool peak) const override;
    uint8_t timecodeState(int bus) const override;
    int timecodeFrameRate(int bus) const override;
    Timecode timecode(int bus) const override;

private:
    uint32_t word(size_t offset) const;

    std::atomic<const uint8_t*> m_block{nullptr};
};
