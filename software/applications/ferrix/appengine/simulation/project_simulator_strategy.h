#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include "appengine/simulation/simulator_strategy.h"

class SimulatedAbsoluteTime;
class ZelvoStateMachine;

// The whole project runs, with the simulated date and time driving the engine's calendar
// and clock rate. The date and time is sent to the engine only when it goes back or
// crosses a minute; between those the engine's own clock, at the same rate, carries it.
// The QObject base is only the context of the connections to the simulated time.
class ProjectSimulatorStrategy : public SimulatorStrategy, public QObject
{
public:
    // The editor's machine is told when the project simulation starts and stops. Neither is
    // owned.
    ProjectSimulatorStrategy(ZelvoStateMachine& stateMachine, SimulatedAbsoluteTime* simulatedTime);

    void start(bool restoring) override;
    void resume() override;
    void pause() override;
    void stop(bool clear) override;
    void refresh() override {}
    void jump(std::chrono::milliseconds delta) override;
    void seek(std::chrono::milliseconds position) override;
    std::chrono::milliseconds position() override;

    void syncDateTime(const QDateTime& dateTime);

private:
    void connectSimulatedTime();
    void disconnectSimulatedTime();

    ZelvoStateMachine& m_stateMachine;
    SimulatedAbsoluteTime* m_simulatedTime;
    QDateTime m_lastDateTime;
    QDateTime m_nextMinute;
};
