#pragma once

#include "appengine/simulation/simulator_strategy.h"

class ZelvoAppEngine;

// A static scene open in the scene editor: the engine plays the edited look.
class StaticSimulatorStrategy : public SimulatorStrategy
{
public:
    explicit StaticSimulatorStrategy(ZelvoAppEngine& engine);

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

    ZelvoAppEngine& m_engine;
};
