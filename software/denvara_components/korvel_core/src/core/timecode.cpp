#include "core/timecode.h"

#include <QtCore/QString>

namespace TimecodeDetail {

struct RateEntry
{
    const char* name;
    int32_t framesPerSecond;
};

// By rate kind; the last row stands for every kind beyond the known ones.
constexpr RateEntry kRates[] = {
    {"Film24", 24}, {"EBU25", 25}, {"NTSC30", 30}, {"SMPTE30", 30}, {"Unknown", 30},
};

const RateEntry& rateEntry(unsigned rate)
{
    return kRates[rate < UnknownRate ? rate : unsigned(UnknownRate)];
}

} // namespace TimecodeDetail

Timecode timecodeFromMs(int32_t milliseconds, unsigned rate)
{
    Timecode timecode;
    // A timecode has no sign; before the start it stays at zero rather than wrapping
    // into nonsense bytes.
    if (milliseconds <= 0)
        return timecode;
    const int32_t fps = TimecodeDetail::rateEntry(rate).framesPerSecond;
    int32_t seconds = milliseconds / 1000;
    int32_t frames = ((milliseconds % 1000) * fps + 999) / 1000;
    if (frames == fps) {
        frames = 0;
        ++seconds;
    }
    timecode.hours = uint8_t(seconds / 3600);
    timecode.minutes = uint8_t(seconds / 60 % 60);
    timecode.seconds = uint8_t(seconds % 60);
    timecode.frames = uint8_t(frames);
    return timecode;
}

QString timecodeText(const Timecode& timecode)
{
    return QString::asprintf("%02d:%02d:%02d.%02d", int(timecode.hours), int(timecode.minutes),
                             int(timecode.seconds), int(timecode.frameNumber()));
}

QString timecodeRateName(unsigned rate)
{
    return QString::fromLatin1(TimecodeDetail::rateEntry(rate).name);
}

void clearTimecode(Timecode& timecode)
{
    timecode = Timecode();
}
