/*
 * Checks how InputBlock decodes timecode and audio records from a raw byte block, and how
 * PlaybackEngine turns them into times and levels. The fixture writes bytes at the producer's
 * offsets and the reader, attached to the same memory, sees each later write without a new attach.
 * The engine uses a reader it is handed or else the process-wide block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "playback/input_block.h"
#include "playback/playback_engine.h"

namespace input_block_test {

// The reader works on the vector's own memory, so the vector must not be resized and the fixture
// not copied after construction.
struct BlockFixture
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(InputBlock::SIZE, 0);
    InputBlock reader;
    BlockFixture() { reader.attach(bytes.data()); }

    // Writes the state at byte 0, the rate index at 4 and the frame count at 8; memcpy avoids
    // unaligned writes.
    void setTimecode(int bus, uint8_t state, int32_t rateIndex, uint32_t frames)
    {
        uint8_t* record = bytes.data() + bus * InputBlock::TIMECODE_RECORD_SIZE;
        record[0] = state;
        std::memcpy(record + 4, &rateIndex, 4);
        std::memcpy(record + 8, &frames, 4);
    }
    uint8_t* audio(int bus) { return bytes.data() + InputBlock::AUDIO_OFFSET + bus * InputBlock::AUDIO_RECORD_SIZE; }
};

TEST(InputBlock, LayoutMatchesTheProducersBlock)
{
    EXPECT_EQ(InputBlock::AUDIO_OFFSET, 1056u);
    EXPECT_EQ(InputBlock::SIZE, 1056u + 4 * 126);
}

TEST(InputBlock, TimecodeSplitsTheFrameCountByTheBusRate)
{
    struct Case
    {
        int32_t rateIndex;
        uint32_t frames;
        InputReaderInterface::Timecode expected;
        int rate;
    };
    // In the third row 24 * 3661 + 5 frames at 24 per second are 3661 seconds and 5 frames, so
    // 1:01:01 and frame 5.
    const Case cases[] = {
        {1, 90000, {1, 0, 0, 0}, 25},
        {2, 29, {0, 0, 0, 29}, 30},
        {0, 24 * 3661 + 5, {1, 1, 1, 5}, 24},
        // The producer's index is clamped to the table rather than read past it.
        {7, 31, {0, 0, 1, 1}, 30},
        {-3, 25, {0, 0, 1, 1}, 24},
    };
    for (const Case& c : cases) {
        BlockFixture block;
        block.setTimecode(5, 2, c.rateIndex, c.frames);
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(block.reader.timecodeFrameRate(5), c.rate);
        const InputReaderInterface::Timecode time = block.reader.timecode(5);
        EXPECT_EQ(time.hours, c.expected.hours);
        EXPECT_EQ(time.minutes, c.expected.minutes);
        EXPECT_EQ(time.seconds, c.expected.seconds);
        EXPECT_EQ(time.frames, c.expected.frames);
        EXPECT_EQ(block.reader.timecodeState(5), 2);
    }
}

TEST(InputBlock, AudioLevelsByChannelAndPeak)
{
    BlockFixture block;
    uint8_t* record = block.audio(3);
    // A record holds four runs of 31 bands: left, right, left peak, right peak. Channel 2 is the
    // mean rounded down: (255 + 0) / 2 = 127, and for the peaks (10 + 21) / 2 = 15.
    record[4] = 255;      // left level, band 4
    record[31 + 4] = 0;   // right level
    record[62 + 4] = 10;  // left peak
    record[93 + 4] = 21;  // right peak
    EXPECT_EQ(block.reader.audioLevel(3, 4, 0, false), 255);
    EXPECT_EQ(block.reader.audioLevel(3, 4, 1, false), 0);
    EXPECT_EQ(block.reader.audioLevel(3, 4, 2, false), 127);
    EXPECT_EQ(block.reader.audioLevel(3, 4, 2, true), 15);
    EXPECT_EQ(block.reader.audioLevel(3, 4, 7, true), 21);
    EXPECT_EQ(block.reader.audioLevel(2, 4, 0, false), 0) << "another bus";
    EXPECT_EQ(block.reader.audioLevel(4, 4, 0, false), 0) << "bus outside the block";
    EXPECT_EQ(block.reader.audioLevel(3, 31, 0, false), 0) << "band outside the record";
}

TEST(InputBlock, MissingBlockReadsAsZero)
{
    InputBlock reader;
    EXPECT_EQ(reader.timecodeState(0), 0);
    // With no block the rate is still 24, so a caller can divide by it.
    EXPECT_EQ(reader.timecodeFrameRate(0), 24);
    const InputReaderInterface::Timecode time = reader.timecode(0);
    EXPECT_EQ(time.hours + time.minutes + time.seconds + time.frames, 0);
    EXPECT_EQ(reader.audioLevel(0, 0, 2, true), 0);
    EXPECT_EQ(reader.timecode(12).frames, 0);

    PlaybackEngine engine;
    EXPECT_EQ(engine.timecodeTime(0), 0);
    EXPECT_EQ(engine.audioLevel(1, 2, 2, false), 0);
}

TEST(InputBlock, EngineReadsTheAttachedBlock)
{
    BlockFixture block;
    block.setTimecode(0, 1, 1, 90000 + 25 * 2 + 5);
    PlaybackEngine engine;
    engine.setInputReader(&block.reader);
    // The engine's time counts hundredths of a second: one hour is 360000, two seconds 200, and 5
    // frames at 25 per second 20.
    EXPECT_EQ(engine.timecodeTime(0), 360000 + 200 + 5 * 100 / 25);
}

// The program hands the engine no reader: the engine reads the process-wide block that the
// machine's input producer attaches.
TEST(InputBlock, TheEngineReadsTheProcessWideBlockWithNoReaderHandedIn)
{
    BlockFixture block;
    block.setTimecode(3, 2, 1, 25 * 61 + 5);
    block.audio(1)[7] = 255;
    block.audio(1)[31 + 7] = 51;
    // Detaches on every exit from the test, so the process-wide block does not keep a pointer to
    // freed bytes. Declared after the block, it is destroyed before it.
    struct Attached
    {
        explicit Attached(const uint8_t* bytes) { InputBlock::instance().attach(bytes); }
        ~Attached() { InputBlock::instance().attach(nullptr); }
    } attached(block.bytes.data());

    PlaybackEngine engine;
    EXPECT_EQ(engine.timecodeTime(3), 6000 + 100 + 5 * 100 / 25);
    EXPECT_EQ(engine.timecodeTime(2), 0) << "another bus";
    // (255 + 51) / 2 is 153, and 153 / 255 is 0.6 of full, or 39321 in 16.16.
    EXPECT_EQ(engine.audioLevel(1, 7, 2, false), (153 << 16) / 255) << "the mean of left and right, in 16.16";
}

} // namespace input_block_test
