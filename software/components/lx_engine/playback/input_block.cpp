/*
 * Decodes timecode and audio values straight from the attached block at every call, caching
 * nothing. Each reader checks its indexes first, and the timecode is derived from the frame count
 * and the bus's frame rate.
 */
#include "playback/input_block.h"

#include <algorithm>
#include <cstring>

InputBlock& InputBlock::instance()
{
    static InputBlock block;
    return block;
}

uint32_t InputBlock::word(size_t offset) const
{
    // The acquire pairs with the release in attach, so bytes written before attaching are visible
    // here. The pointer is loaded once, so a detach after the null test cannot change it.
    const uint8_t* block = m_block.load(std::memory_order_acquire);
    if (!block || offset + 4 > SIZE)
        return 0;
    uint32_t value = 0;
    // Copying the bytes avoids any alignment demand on the block; the word is read in the
    // machine's own byte order.
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

uint8_t InputBlock::audioLevel(int bus, int band, int channel, bool peak) const
{
    const uint8_t* block = m_block.load(std::memory_order_acquire);
    if (!block || bus < 0 || bus >= AUDIO_BUSES || band < 0 || band >= AUDIO_BANDS)
        return 0;
    // The 31 left levels come first, then the 31 right ones; the peaks repeat that layout from
    // byte 62.
    const uint8_t* record = block + AUDIO_OFFSET + size_t(bus) * AUDIO_RECORD_SIZE + (peak ? 62 : 0);
    const uint8_t left = record[band];
    const uint8_t right = record[AUDIO_BANDS + band];
    if (channel == 0)
        return left;
    if (channel == 2)
        return uint8_t((unsigned(left) + right) / 2);
    return right;
}

uint8_t InputBlock::timecodeState(int bus) const
{
    const uint8_t* block = m_block.load(std::memory_order_acquire);
    if (!block || bus < 0 || bus >= TIMECODE_BUSES)
        return 0;
    return block[size_t(bus) * TIMECODE_RECORD_SIZE];
}

int InputBlock::timecodeFrameRate(int bus) const
{
    if (bus < 0 || bus >= TIMECODE_BUSES)
        return FRAME_RATES[0];
    // The producer writes the index; a value outside the table must not read past it.
    const auto index = static_cast<int32_t>(word(size_t(bus) * TIMECODE_RECORD_SIZE + 4));
    return FRAME_RATES[size_t(std::clamp<int32_t>(index, 0, int32_t(FRAME_RATES.size()) - 1))];
}

InputReaderInterface::Timecode InputBlock::timecode(int bus) const
{
    if (bus < 0 || bus >= TIMECODE_BUSES)
        return {};
    const uint32_t rate = uint32_t(timecodeFrameRate(bus));
    const uint32_t count = word(size_t(bus) * TIMECODE_RECORD_SIZE + 8);
    // No table rate is zero, so the division is defined. At 25 frames per second, count 90061
    // gives 3602 seconds and frame 11, hence 01:00:02.
    const uint32_t seconds = count / rate;
    Timecode time;
    time.frames = uint8_t(count % rate);
    time.hours = uint8_t(seconds / 3600);
    time.minutes = uint8_t((seconds - uint32_t(time.hours) * 3600) / 60);
    time.seconds = uint8_t(seconds % 60);
    return time;
}
