#pragma once

#include "appengine/simulation/simulator_strategy.h"

// A static scene open in the scene editor: the playback engine plays the edited look, which
// it reads from the process-wide look editor (an empty look without one).
class StaticSimulatorStrategy : public SimulatorStrategy
{
public:
    void start(bool restoring) override;
    void resume() override {}
    void pause() override {}
    void stop(bool clear) override;
    void refresh() override;
    void jump(std::chrono::milliseconds) override {}
    void seek(std::chrono::milliseconds) override {}
    std::chrono::milliseconds position() override { return std::chrono::milliseconds(0); }

private:
    void previewEditedLook();
};
