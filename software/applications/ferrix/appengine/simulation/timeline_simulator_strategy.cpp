/*
 * Plays one timeline in the engine's simulation mode and copies its position into the time cursor
 * on each tick. Stop undoes start: it releases the timeline, suspends the engine, leaves the mode
 * and takes the playback time out of the cursor. A refresh is both in turn, so the position is not
 * carried over.
 */
#include "appengine/simulation/timeline_simulator_strategy.h"

#include <algorithm>
#include <climits>

#include "archive/typed_access.h"
#include "playback/playback_api.h"
#include "programming/timeline.h"
#include "ru_dev/timeline/time_cursor.h"

TimelineSimulatorStrategy::TimelineSimulatorStrategy(TimeCursor& timeCursor, int32_t timelineId, bool snap)
    : m_timeCursor(timeCursor)
    , m_timelineId(timelineId)
    , m_fadeTime(snap ? 0 : INT_MAX)
{
}

void TimelineSimulatorStrategy::start(bool)
{
    PlaybackAPI::setTimelineSimulationMode(true);
    PlaybackAPI::clearSimulation(true);
    PlaybackAPI::startTimelineAndWait(m_timelineId, m_fadeTime);
    PlaybackAPI::resumeEngine();
    PlaybackAPI::pauseClock(false);
    PlaybackAPI::waitForEngine();
}

void TimelineSimulatorStrategy::resume()
{
    PlaybackAPI::pauseClock(false);
}

void TimelineSimulatorStrategy::pause()
{
    PlaybackAPI::pauseClock(true);
}

void TimelineSimulatorStrategy::stop(bool)
{
    PlaybackAPI::releaseTimelineAndWait(m_timelineId);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::suspendEngine();
    PlaybackAPI::setTimelineSimulationMode(false);
    m_timeCursor.clearTime(TimeCursor::PlaybackTime);
}

void TimelineSimulatorStrategy::refresh()
{
    stop(false);
    start(false);
}

void TimelineSimulatorStrategy::jump(std::chrono::milliseconds delta)
{
    PlaybackAPI::jumpTime(m_timelineId, int32_t(delta.count() / 10));
}

void TimelineSimulatorStrategy::seek(std::chrono::milliseconds target)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(m_timelineId));
    const std::chrono::milliseconds end(timeline ? timeline->lastTime() : 0);
    // The engine jumps by a difference in steps of 10 ms: seeking 5000 from position 1200 passes
    // 380, and a remainder below 10 is dropped. A timeline that is not stored has its end at 0.
    PlaybackAPI::jumpTime(m_timelineId, int32_t((std::min(target, end) - position()).count() / 10));
}

std::chrono::milliseconds TimelineSimulatorStrategy::position()
{
    return std::chrono::milliseconds(PlaybackAPI::timelinePosition(m_timelineId));
}

void TimelineSimulatorStrategy::tick()
{
    m_timeCursor.setTime(position(), TimeCursor::PlaybackTime);
}
