#include "playback/playback_base.h"

#include <algorithm>

void PlaybackBase::reset()
{
    hasStarted = false;
    position = 0;
}

void PlaybackBase::stop()
{
    running = false;
    onstage = false;
}

void PlaybackBase::releaseAt(int64_t, int32_t)
{
    running = false;
    onstage = false;
}

void PlaybackBase::playLook(const std::shared_ptr<const Look>&, int32_t, int32_t)
{
    onstage = true;
}

void PlaybackBase::applyOverrideToList(const std::vector<uint32_t>& elementIds, const OverrideValues&)
{
    if (!elementIds.empty()) {
        running = true;
        onstage = true;
        hasStarted = true;
    }
}

void TimelinePlayback::start(int64_t, int32_t)
{
    running = true;
    onstage = true;
    hasStarted = true;
    paused = false;
    holding = false;
    position = 0;
}

void TimelinePlayback::setPaused(bool value)
{
    paused = value;
}

void TimelinePlayback::setRate(int32_t value)
{
    rate = value;
}

void TimelinePlayback::setPosition(int32_t value)
{
    position = value;
}

void TimelinePlayback::moveToFraction(int32_t fraction)
{
    if (timeSource != 0)
        return;
    position = (int64_t{fraction} * length + 0x8000) >> 16;
}

int32_t TimelinePlayback::clampJump(int32_t delta) const
{
    if (delta >= 0)
        return delta;
    return static_cast<int32_t>(std::max<int64_t>(delta, -position));
}

void StaticScenePlayback::start(int64_t, int32_t)
{
    running = true;
    onstage = true;
    hasStarted = true;
}
