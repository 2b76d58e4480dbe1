/*
 * Runs the playback engine and the simulated clock side by side: start and resume send the date
 * and time, connect to the clock's signals and start it, while pause and stop disconnect before
 * they halt it. While connected, timeChanged goes through syncDateTime, which forwards only some
 * values, and rateChanged sets the engine's clock rate. Connects and disconnects must stay paired,
 * since a second connect would have each signal handled twice.
 */
#include "appengine/simulation/project_simulator_strategy.h"

#include <QtCore/QCoreApplication>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "playback/playback_api.h"

namespace {

// The engine's clock rate, 16.16 fixed point.
int32_t clockRate(uint rate)
{
    // Rate 1 gives 0x10000, the same as NormalClockRate; rate 60 gives 60 * 65536 = 3932160.
    return int32_t(rate << 16);
}

constexpr int32_t NormalClockRate = 0x10000;

} // namespace

ProjectSimulatorStrategy::ProjectSimulatorStrategy(ZelvoStateMachine& stateMachine,
                                                   SimulatedAbsoluteTime* simulatedTime)
    : m_stateMachine(stateMachine)
    , m_simulatedTime(simulatedTime)
{
}

void ProjectSimulatorStrategy::start(bool restoring)
{
    m_stateMachine.postEvent(new ActivateProjectSimulationEvent());
    PlaybackAPI::resumeEngine();
    PlaybackAPI::waitForEngine();
    if (!restoring)
        PlaybackAPI::resetSimulation();
    syncDateTime(m_simulatedTime->currentDateTime());
    connectSimulatedTime();
    m_simulatedTime->start();
}

void ProjectSimulatorStrategy::resume()
{
    syncDateTime(m_simulatedTime->currentDateTime());
    connectSimulatedTime();
    m_simulatedTime->start();
    PlaybackAPI::pauseClock(false);
}

void ProjectSimulatorStrategy::pause()
{
    // Disconnect first: stopping the simulated time below rebases it and can emit timeChanged,
    // which would otherwise still be forwarded to the engine.
    disconnectSimulatedTime();
    PlaybackAPI::setClockRate(NormalClockRate);
    PlaybackAPI::pauseClock(true);
    m_simulatedTime->stop();
}

void ProjectSimulatorStrategy::stop(bool clear)
{
    disconnectSimulatedTime();
    PlaybackAPI::setClockRate(NormalClockRate);
    PlaybackAPI::suspendEngine();
    if (clear)
        PlaybackAPI::clearSimulation(true);
    m_simulatedTime->stop();
    m_lastDateTime = QDateTime();
    m_nextMinute = QDateTime();
    m_stateMachine.postEvent(new DeactivateProjectSimulationEvent());
}

void ProjectSimulatorStrategy::jump(std::chrono::milliseconds delta)
{
    // One jump is ten seconds of real time: ten minutes of simulated time at rate 60.
    const int64_t scaled = delta.count() * int64_t(m_simulatedTime->rate());
    // The engine counts in steps of 10 ms, as position() shows: a delta of 10000 ms at rate 60 is
    // scaled to 600000 ms, a jump of 60000 steps.
    PlaybackAPI::jumpTime(-1, int32_t(scaled / 10));
    const QDateTime target = m_simulatedTime->currentDateTime().addMSecs(scaled);
    m_simulatedTime->setDateTime(target.date(), target.time());
}

void ProjectSimulatorStrategy::seek(std::chrono::milliseconds target)
{
    // The engine jumps by a difference, so a target before the current position gives a negative
    // jump. Unlike jump(), this leaves the simulated date and time alone.
    PlaybackAPI::jumpTime(-1, int32_t((target - position()).count() / 10));
}

std::chrono::milliseconds ProjectSimulatorStrategy::position()
{
    return std::chrono::milliseconds(PlaybackAPI::engineTime() * 10);
}

void ProjectSimulatorStrategy::syncDateTime(const QDateTime& dateTime)
{
    // An invalid next minute (after a stop) lets the first date and time through.
    const bool wentBack = m_lastDateTime.isValid() && dateTime < m_lastDateTime;
    const bool crossedMinute = !m_nextMinute.isValid() || dateTime >= m_nextMinute;
    if (wentBack || crossedMinute) {
        PlaybackAPI::setDateTime(dateTime.date(), dateTime.time());
        const QTime time = dateTime.time();
        // The start of the next minute: at 12:34:56.250 this adds 60000 - 56000 - 250 = 3750 ms,
        // giving 12:35:00.000.
        m_nextMinute = dateTime.addMSecs(60000 - time.second() * 1000 - time.msec());
    }
    // Updated even when nothing was sent, so going back is judged against the last value seen, not
    // the last one forwarded.
    m_lastDateTime = dateTime;
}

void ProjectSimulatorStrategy::connectSimulatedTime()
{
    QObject::connect(m_simulatedTime, &SimulatedAbsoluteTime::timeChanged, this,
                     [this](const QDateTime& dateTime) { syncDateTime(dateTime); });
    QObject::connect(m_simulatedTime, &SimulatedAbsoluteTime::rateChanged, this,
                     [](uint rate) { PlaybackAPI::setClockRate(clockRate(rate)); });
    // Rate changes made while disconnected were not heard, and pause and stop put the engine back
    // to the normal rate, so the current rate is sent on connecting.
    PlaybackAPI::setClockRate(clockRate(m_simulatedTime->rate()));
}

void ProjectSimulatorStrategy::disconnectSimulatedTime()
{
    QObject::disconnect(m_simulatedTime, nullptr, this, nullptr);
}
