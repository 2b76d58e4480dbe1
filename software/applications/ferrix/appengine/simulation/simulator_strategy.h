#pragma once

#include <chrono>

// What one kind of simulation does at each transport step: the state machine decides
// when, the strategy turns it into playback-engine commands.
class SimulatorStrategy
{
public:
    virtual ~SimulatorStrategy() = default;

    // Restoring: put back a state saved earlier (the project simulation is not reset).
    virtual void start(bool restoring) = 0;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void stop(bool clear) = 0;
    virtual void refresh() = 0;
    virtual void jump(std::chrono::milliseconds delta) = 0;
    virtual void seek(std::chrono::milliseconds position) = 0;
    virtual std::chrono::milliseconds position() = 0;
    // Every timer tick while playing.
    virtual void tick() {}
};
