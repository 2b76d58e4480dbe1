#pragma once

#include <cstdint>

#include "appengine/simulation/simulator_strategy.h"

class TimeCursor;

// A dynamic or timeline scene open in the scene editor: its timeline plays in the
// engine, and the simulation's position is held in the time cursor under the playback
// time type, so the cursor follows the playback.
class TimelineSimulatorStrategy : public SimulatorStrategy
{
public:
    // Snap: start without fade (a dynamic scene); otherwise with the timeline's own.
    TimelineSimulatorStrategy(TimeCursor& timeCursor, int32_t timelineId, bool snap);

    void start(bool restoring) override;
    void resume() override;
    void pause() override;
    void stop(bool clear) override;
    void refresh() override;
    void jump(std::chrono::milliseconds delta) override;
    // Never past the end of the last element.
    void seek(std::chrono::milliseconds position) override;
    std::chrono::milliseconds position() override;
    void tick() override;

    int32_t timelineId() const { return m_timelineId; }
    int32_t fadeTime() const { return m_fadeTime; }

private:
    TimeCursor& m_timeCursor;
    int32_t m_timelineId;
    int32_t m_fadeTime;
};
