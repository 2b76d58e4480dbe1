#pragma once

#include <cstdint>

class QString;

// A timecode as the timecode buses carry it: hours, minutes, seconds and a frame byte.
// Bits 0-5 of the frame byte are the frame number; bits 6-7 are markers of the sender
// that the text leaves out.
struct Timecode
{
    static constexpr uint8_t FRAME_NUMBER_MASK = 0x3F;

    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;

    uint8_t frameNumber() const { return uint8_t(frames & FRAME_NUMBER_MASK); }

    friend bool operator==(const Timecode&, const Timecode&) = default;
};

// Frame-rate kinds of a timecode. Kinds from UnknownRate on count at 30 frames per second.
enum TimecodeRate : unsigned
{
    Film24 = 0,
    EBU25 = 1,
    NTSC30 = 2,
    SMPTE30 = 3,
    UnknownRate = 4,
};

// The timecode at a time in milliseconds: the frames are rounded up, and a count that
// reaches the frame rate carries into the seconds (999 ms at EBU25 is 00:00:01.00).
// Hours are kept in a byte and wrap at 256. A negative time gives 00:00:00.00.
Timecode timecodeFromMs(int32_t milliseconds, unsigned rate);

// "hh:mm:ss.ff", the frame number without its marker bits.
QString timecodeText(const Timecode& timecode);

// "Film24", "EBU25", "NTSC30", "SMPTE30", and "Unknown" for every other kind.
QString timecodeRateName(unsigned rate);

void clearTimecode(Timecode& timecode);
