#include "appengine/simulation/simulation_controller.h"

#include <QtStateMachine/QAbstractState>
#include <QtGui/QAction>

#include "appengine/scene_editor.h"
#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/project_simulator_strategy.h"
#include "appengine/simulation/simulator_controls.h"
#include "appengine/simulation/static_simulator_strategy.h"
#include "appengine/simulation/time_scrubber.h"
#include "appengine/simulation/timeline_simulator_strategy.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "appengine/helper_actions.h"
#include "appengine/zelvo_timeline_row_model.h"

SimulationController::SimulationController(Members members)
    : m_members(std::move(members))
{
    createMembers();
    connectSignals();
    retranslate();
    updateIcons();
}

// The state machine goes before the strategies and controls it points at; the members'
// own order then does the rest.
SimulationController::~SimulationController() = default;

void SimulationController::createMembers()
{
    m_projectStrategy = std::make_unique<ProjectSimulatorStrategy>(*m_members.stateMachine, &m_simulatedTime);
    m_projectControls = std::make_unique<ProjectSimulationControls>();
    m_timelineControls = std::make_unique<TimelineSimulationControls>();
    m_stateMachine = std::make_unique<SimulatorStateMachine>(&m_actions);
    m_timer = std::make_unique<ForceableTimer>();
    connect(m_timer.get(), &ForceableTimer::timeout, this, [this] { tickActiveStrategy(); });
    m_scrubber = std::make_unique<TimeScrubber>(*m_members.timeCursor);
}

void SimulationController::connectSignals()
{
    ZelvoStateMachine* machine = m_members.stateMachine;
    if (auto* simulation = static_cast<QAbstractState*>(machine->projectSimulationActive()))
        connect(simulation, &QAbstractState::exited, this, [this] { onProjectSimulationExited(); });
    if (auto* sceneEditor = static_cast<QAbstractState*>(machine->sceneEditor())) {
        connect(sceneEditor, &QAbstractState::entered, this, [this] { m_savedStateAwaitsEditor = false; });
        connect(sceneEditor, &QAbstractState::exited, this, [this] { restoreProjectSimulation(); });
    }
    if (auto* painter = static_cast<QAbstractState*>(machine->timelineElementPainter())) {
        connect(painter, &QAbstractState::entered, this, [this] { m_stateMachine->stop(true); });
        // Back from placing presets, the editor shows what they play rather than what the
        // engine showed last. After the machine has settled: leaving the painter may also
        // be leaving the scene editor, which drops the scene's strategy.
        connect(painter, &QAbstractState::exited, this, [this] {
            QMetaObject::invokeMethod(this, [this] { showTimelineOutputIfStopped(); }, Qt::QueuedConnection);
        });
    }
    // The helpers that change what a simulation would show.
    for (const int index : {HelperActions::ConfigureCanvas, HelperActions::ConfigureTags,
                            HelperActions::TagScenesOfScenes, HelperActions::TagScenesOfSpaces,
                            HelperActions::TagScenes})
        connectStopOnHelperAction(index);
    if (SceneEditor* sceneEditor = m_members.sceneEditor) {
        connect(sceneEditor, &SceneEditor::currentSceneChanged, this,
                [this](Archive::ObjectId sceneId) { onCurrentSceneChanged(sceneId); });
        // Play on an empty timeline is off: a preset placed, moved away or undone decides.
        // A timeline emptied has nothing to hold or play: it stops, and Play goes off. One
        // given presets again shows what they play, once the edit has settled.
        if (TimelineRowModel* rows = sceneEditor->rowModel()) {
            connect(rows, qOverload<bitvector>(&TimelineRowModel::elementsAdded), this, [this] {
                updateTimelineControls();
                QMetaObject::invokeMethod(this, [this] { showTimelineOutputIfStopped(); }, Qt::QueuedConnection);
            });
            connect(rows, qOverload<bitvector>(&TimelineRowModel::elementsDeleted), this, [this] {
                stopIfTimelineEmpty();
                updateTimelineControls();
            });
            connect(rows, &TimelineRowModel::modelReset, this, [this] {
                stopIfTimelineEmpty();
                updateTimelineControls();
            });
        }
    }
    // A stopped project simulation leaves the station previews nothing to show: they close.
    if (QAction* stop = m_actions.action(SimulatorActions::Stop))
        connect(stop, &QAction::triggered, this, [this] {
            if (m_members.closeStationPreviews && m_activeStrategy == m_projectStrategy.get())
                m_members.closeStationPreviews();
        });
}

void SimulationController::connectStopOnHelperAction(int index)
{
    HelperActions* helpers = m_members.helperLaunchActions;
    if (QAction* action = helpers ? helpers->action(index) : nullptr)
        connect(action, &QAction::triggered, this, [this] { m_stateMachine->stop(true); });
}

void SimulationController::tickActiveStrategy()
{
    if (m_activeStrategy)
        m_activeStrategy->tick();
}

void SimulationController::activate()
{
    m_simulatedTime.reset();
    restoreProjectSimulation();
}

void SimulationController::deactivate()
{
    m_simulatedTime.reset();
    m_savedState.reset();
}

void SimulationController::retranslate()
{
    m_actions.retranslate();
    m_simulatedTime.retranslate();
}

void SimulationController::updateIcons()
{
    m_actions.updateIcons();
    m_simulatedTime.updateIcons();
}

bool SimulationController::projectSimulationInForce() const
{
    return m_activeStrategy && m_activeStrategy == m_projectStrategy.get();
}

void SimulationController::startProjectSimulationIfStopped()
{
    if (projectSimulationInForce() && m_stateMachine->isStopped())
        m_stateMachine->start();
}

void SimulationController::dropSceneStrategy()
{
    m_stateMachine->clear();
    m_activeStrategy = nullptr;
    m_sceneStrategy.reset();
}

void SimulationController::restoreProjectSimulation()
{
    if (projectSimulationInForce())
        return;
    dropSceneStrategy();
    m_activeStrategy = m_projectStrategy.get();
    m_stateMachine->setStrategy(m_activeStrategy);
    m_stateMachine->setControls(m_projectControls.get());
    if (m_savedState) {
        m_stateMachine->restoreState(*m_savedState);
        m_savedState.reset();
    }
    m_activeStrategy->tick();
}

void SimulationController::onCurrentSceneChanged(Archive::ObjectId sceneId)
{
    dropSceneStrategy();
    const auto scene = Archive::get<Scene>(sceneId);
    if (!scene)
        return;
    switch (scene->type) {
    case Scene::Static:
        m_sceneStrategy = std::make_unique<StaticSimulatorStrategy>();
        m_activeStrategy = m_sceneStrategy.get();
        m_stateMachine->setStrategy(m_activeStrategy);
        m_stateMachine->start();
        break;
    case Scene::Dynamic:
        m_sceneStrategy = std::make_unique<TimelineSimulatorStrategy>(*m_members.timeCursor, scene->contentId, true);
        m_activeStrategy = m_sceneStrategy.get();
        m_stateMachine->setStrategy(m_activeStrategy);
        m_stateMachine->start();
        break;
    case Scene::Timeline: {
        m_timelineControls->setPlayable([timelineId = Archive::ObjectId(scene->contentId)] {
            const auto timeline = Archive::get<Timeline>(timelineId);
            return timeline && timeline->elementCount() != 0;
        });
        m_sceneStrategy = std::make_unique<TimelineSimulatorStrategy>(*m_members.timeCursor, scene->contentId, false);
        m_activeStrategy = m_sceneStrategy.get();
        m_stateMachine->setStrategy(m_activeStrategy);
        m_stateMachine->setControls(m_timelineControls.get());
        m_stateMachine->setTimer(m_timer.get());
        m_stateMachine->setScrubber(m_scrubber.get());
        // A timeline that holds presets plays from its start as it opens; an empty one
        // waits, and shows what its first preset plays, held, once it is given one.
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene->contentId));
        if (timeline && timeline->elementCount() != 0)
            m_stateMachine->start();
        // An empty one plays nothing, and shows nothing of what the engine played before
        // (the project's simulation, another scene): run once, it clears that away.
        if (m_stateMachine->isStopped()) {
            m_sceneStrategy->start(false);
            m_sceneStrategy->stop(false);
        }
        break;
    }
    default:
        break;
    }
}

void SimulationController::updateTimelineControls()
{
    if (m_stateMachine->controls() == m_timelineControls.get())
        m_timelineControls->updateActions(m_actions, m_stateMachine->state());
}

std::optional<uint32_t> SimulationController::editedTimelineElements() const
{
    if (!m_sceneStrategy || m_activeStrategy != m_sceneStrategy.get()
        || m_stateMachine->controls() != m_timelineControls.get())
        return std::nullopt;
    const auto* played = dynamic_cast<const TimelineSimulatorStrategy*>(m_sceneStrategy.get());
    const auto timeline = played ? Archive::get<Timeline>(Archive::ObjectId(played->timelineId()))
                                 : Archive::ConstObjectPtr<Timeline>();
    return timeline ? uint32_t(timeline->elementCount()) : 0u;
}

void SimulationController::stopIfTimelineEmpty()
{
    if (!m_stateMachine->isStopped() && editedTimelineElements() == std::optional<uint32_t>(0u))
        m_stateMachine->stop(false);
}

void SimulationController::showTimelineOutputIfStopped()
{
    if (!m_stateMachine->isStopped())
        return;
    // The painter holds the engine still while it places presets.
    ZelvoStateMachine* machine = m_members.stateMachine;
    if (machine && machine->timelineElementPainter() && machine->timelineElementPainter()->active())
        return;
    const std::optional<uint32_t> presets = editedTimelineElements();
    if (presets && *presets != 0)
        m_stateMachine->startPaused();
}

void SimulationController::onProjectSimulationExited()
{
    m_savedState = m_stateMachine->saveState();
    m_stateMachine->stop(false);
    // The saved state is for the way back from the scene editor, which the same transition
    // enters. Left for anything else (Escape, Stop, another mode) the simulation ended
    // there, and a later visit to the scene editor must not start it again on its way out.
    m_savedStateAwaitsEditor = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_savedStateAwaitsEditor)
                m_savedState.reset();
            m_savedStateAwaitsEditor = false;
        },
        Qt::QueuedConnection);
}
