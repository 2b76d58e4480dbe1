/*
 * Builds the editor's whole tree of modes in one constructor and offers the few calls that drive
 * it from outside. Control comes in as posted events: Qt tries the transitions of the innermost
 * active states first and then those of their ancestors, and in a parallel state several regions
 * may answer the same event. The builder methods run in a fixed order, since each hangs its states
 * on ones made earlier. Guards read the state stack and a stored answer about leaving the scene
 * editor, which is obtained before the event is posted.
 */
#include "appengine/zelvo_state_machine.h"

#include <QtCore/QCoreApplication>
#include <QtStateMachine/QHistoryState>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_transitions.h"
#include "korvel_widgets/state/korvel_state.h"

namespace zelvo_state_machine_detail {

// An unguarded transition on one kind of editor event; the transitions of one source are
// tried in the order they were added.
template <class Event>
void addEventTransition(QState* source, QAbstractState* target)
{
    // Passing the source makes the transition its child, which both adds it to that state and lets
    // the state delete it; no addTransition call is needed.
    auto* transition = new StateMachineEventTransition(Event::type(), source);
    transition->setTargetState(target);
}

// The same for an event kind given by its type number instead of by an event class with a static
// type().
void addEventTransition(QState* source, QEvent::Type type, QAbstractState* target)
{
    auto* transition = new StateMachineEventTransition(type, source);
    transition->setTargetState(target);
}

} // namespace zelvo_state_machine_detail

using zelvo_state_machine_detail::addEventTransition;
namespace Kind = ZelvoStateEventKind;

// Creates parents before children and every state before a transition that names it. The guards
// are the exception: their lambdas read members such as m_spaceEditState when an event arrives, so
// they may refer to states that a later step creates.
ZelvoStateMachine::ZelvoStateMachine(const Members& members, QObject* parent) : QStateMachine(parent)
{
    // 1. The project's two states.
    m_projectClosed = new KorvelState(QStringLiteral("ProjectClosed"), this);
    setInitialState(m_projectClosed);
    m_projectOpen = new KorvelState(QStringLiteral("ProjectOpen"), this);
    addEventTransition<OpenProjectEvent>(m_projectClosed, m_projectOpen);
    // An ancestor answers what its children do not, so this one transition closes the project from
    // whichever mode inside ProjectOpen is active, the scene editor and the samplers included.
    addEventTransition<CloseProjectEvent>(m_projectOpen, m_projectClosed);

    // 2. Arrange, with the selection region first of its three regions.
    m_arrange = new KorvelState(QStringLiteral("Arrange"), QState::ParallelStates, m_projectOpen);
    m_projectOpen->setInitialState(m_arrange);
    // Qt enters parallel regions in the order they were created and exits them in reverse, so this
    // region has to be made before those of the simulation and the space editor to stay first.
    auto* selectionRegion = new QState(m_arrange);
    m_select = new KorvelState(QStringLiteral("Select"), selectionRegion);
    selectionRegion->setInitialState(m_select);
    // Only ever entered through one of its children.
    m_painter = new KorvelState(QStringLiteral("Painter"), selectionRegion);
    // These four exits are the fallback for the painters: a child with its own transition for the
    // event is tried first. In RectangleSpacePainter one Escape leads to SpacePainterIdle, and
    // only the next reaches this level and Select; the scene painter has no Escape of its own and
    // is left by the first press. Painter has no initial state, so a transition to it instead of
    // to a child would put the machine into an error.
    addEventTransition<ExitPainterEvent>(m_painter, m_select);
    addEventTransition<ExitCurrentModeEvent>(m_painter, m_select);
    addEventTransition<SwitchContextEvent>(m_painter, m_select);
    // An idle simulation region answers this event too, so the painter is left and the simulation
    // starts in the same step.
    addEventTransition<ActivateProjectSimulationEvent>(m_painter, m_select);

    // 3. Moving items on the canvas.
    m_moveFixtures = new MoveFixturesState(&m_stateStack, QStringLiteral("MoveFixtures"), selectionRegion);
    m_moveScenes = new MoveScenesState(&m_stateStack, QStringLiteral("MoveScenes"), selectionRegion);
    m_moveStations = new MoveStationsState(&m_stateStack, QStringLiteral("MoveStations"), selectionRegion);
    // Moves start only from Select, so a start event that arrives during a painter or another move
    // finds no transition in this region.
    addEventTransition<StartMovingFixturesEvent>(m_select, m_moveFixtures);
    addEventTransition<FinishMovingFixturesEvent>(m_moveFixtures, m_select);
    addEventTransition<StartMovingScenesEvent>(m_select, m_moveScenes);
    addEventTransition<FinishMovingScenesEvent>(m_moveScenes, m_select);
    addEventTransition<StartMovingStationsEvent>(m_select, m_moveStations);
    addEventTransition<FinishMovingStationsEvent>(m_moveStations, m_select);

    createProjectSimulationStates();
    createFixturePainterStates(members);

    // 6. The scene painter.
    m_scenePainter = new ScenePainterState(members.selectionManager, &m_stateStack, QStringLiteral("ScenePainter"), m_painter);
    // Targets the child, and Qt enters Painter on the way to it. A running simulation answers the
    // same event in its own region and goes idle in the same step.
    addEventTransition<ActivateScenePainterEvent>(m_select, m_scenePainter);
    addEventTransition<DeactivateScenePainterEvent>(m_scenePainter, m_select);

    createSceneEditorStates(members);
    createSpacePainterStates(members);
    createSpaceEditStates();

    // 10. The space's fixture sampler, entered from Arrange.
    m_editSpaceFixtureSampler =
        new FixtureSamplerEditorState(&m_stateStack, QStringLiteral("EditSpaceFixtureSampler"), m_projectOpen);
    // With Arrange as the source, the sampler opens from any mode in it and all three regions are
    // left. The way back enters Arrange anew: Select and SpaceEditIdle are active, while the
    // simulation region returns to its remembered state.
    addEventTransition<ActivateFixtureSamplerEditorEvent>(m_arrange, m_editSpaceFixtureSampler);
    addEventTransition<DeactivateFixtureSamplerEditorEvent>(m_editSpaceFixtureSampler, m_arrange);
    addEventTransition<ExitCurrentModeEvent>(m_editSpaceFixtureSampler, m_arrange);

    // 11. The station painter.
    m_stationPainter = new StationPainterState(members.selectionManager, &m_stateStack, QStringLiteral("StationPainter"), m_painter);
    addEventTransition<ActivateStationPainterEvent>(m_select, m_stationPainter);
    addEventTransition<DeactivateStationPainterEvent>(m_stationPainter, m_select);

    createFixtureOrderState();
}

ZelvoStateMachine::~ZelvoStateMachine() = default;

void ZelvoStateMachine::createProjectSimulationStates()
{
    // 4. The simulation region comes back in whichever of its states it was left.
    auto* simulation = new KorvelState(QStringLiteral("ProjectSimulation"), m_arrange);
    // Shallow history remembers which direct child was active when the region was last left. A
    // simulation that runs when the scene editor opens is therefore running again after the return
    // to Arrange.
    auto* history = new QHistoryState(QHistoryState::ShallowHistory, simulation);
    auto* idle = new KorvelState(QStringLiteral("ProjectSimulationIdle"), simulation);
    history->setDefaultState(idle);
    // With the history as the initial state, entering Arrange always goes through it. Before the
    // first visit it has nothing stored and leads to its default, idle.
    simulation->setInitialState(history);
    m_projectSimulationActive =
        new ProjectSimulationState(&m_stateStack, QStringLiteral("ProjectSimulationActive"), simulation);

    addEventTransition<ActivateProjectSimulationEvent>(idle, m_projectSimulationActive);
    // ActivateFixturePainterEvent is not among the events that end the simulation here, so the
    // fixture painter can be used over a running one.
    addEventTransition<DeactivateProjectSimulationEvent>(m_projectSimulationActive, idle);
    // Starting a scene, station or space painter ends the simulation.
    addEventTransition<ActivateStationPainterEvent>(m_projectSimulationActive, idle);
    addEventTransition<ActivateScenePainterEvent>(m_projectSimulationActive, idle);
    addEventTransition(m_projectSimulationActive, zelvoStateEventType<Kind::ActivateSpacePainter>(), idle);
    // Escape ends the simulation only when it has no painter or move to leave first, nor
    // space edits begun over it.
    auto* escape = new ConfirmedEventTransition(
        ExitCurrentModeEvent::type(),
        [this] { return m_select->active() && m_stateStack.top() != m_spaceEditState; }, m_projectSimulationActive);
    // With the scene editor's inner modes out of play, take a fixture painter over a running
    // simulation: the first Escape finds Select inactive and leaves only the painter, the second
    // finds Select active and ends the simulation. Guards are asked before any state is left, so
    // one press cannot do both.
    escape->setTargetState(idle);
}

void ZelvoStateMachine::createFixturePainterStates(const Members& members)
{
    // 5. The fixture painter, with the array painter inside it.
    m_fixturePainter =
        new FixturePainterState(members.selectionManager, &m_stateStack, QStringLiteral("FixturePainter"), m_painter);
    m_singleFixturePainter = new KorvelState(QStringLiteral("SingleFixturePainter"), m_fixturePainter);
    // ActivateFixturePainterEvent targets the painter itself and not a child, so an initial state
    // is required here.
    m_fixturePainter->setInitialState(m_singleFixturePainter);
    m_fixtureArrayPainter =
        new FixtureArrayPainterState(&m_stateStack, QStringLiteral("FixtureArrayPainter"), m_fixturePainter);
    // The array comes back in the shape last used, rectangular at first.
    auto* shape = new QHistoryState(QHistoryState::ShallowHistory, m_fixtureArrayPainter);
    m_rectangularFixtureArrayPainter =
        new KorvelState(QStringLiteral("RectangularFixtureArrayPainter"), m_fixtureArrayPainter);
    m_circularFixtureArrayPainter = new KorvelState(QStringLiteral("CircularFixtureArrayPainter"), m_fixtureArrayPainter);
    shape->setDefaultState(m_rectangularFixtureArrayPainter);
    // Entering the array painter resolves to the remembered shape: an array left as circular opens
    // circular the next time.
    m_fixtureArrayPainter->setInitialState(shape);
    // Lies beside the array painter and not inside it, so the array mode has already been left
    // while its ending is carried out.
    m_endingArrayPainterState = new KorvelState(QStringLiteral("EndingArrayPainterState"), m_fixturePainter);

    addEventTransition<ActivateFixturePainterEvent>(m_select, m_fixturePainter);
    addEventTransition<DeactivateFixturePainterEvent>(m_fixturePainter, m_select);
    addEventTransition<ActivateFixtureArrayPainterEvent>(m_singleFixturePainter, m_fixtureArrayPainter);
    // Commit and complete goes straight to the single painter. Ending and Escape pass through
    // EndingArrayPainterState instead and wait there for CompleteArrayPaintingEvent. An Escape
    // during that wait has no transition at this level and falls to Painter, which goes to Select.
    addEventTransition<CommitAndCompleteFixtureArrayPainterEvent>(m_fixtureArrayPainter, m_singleFixturePainter);
    addEventTransition<EndingFixtureArrayPainterEvent>(m_fixtureArrayPainter, m_endingArrayPainterState);
    addEventTransition<ExitCurrentModeEvent>(m_fixtureArrayPainter, m_endingArrayPainterState);
    addEventTransition<CompleteArrayPaintingEvent>(m_endingArrayPainterState, m_singleFixturePainter);
    // Each shape answers only the request for the other one, so asking for the shape already
    // active neither leaves nor re-enters it.
    addEventTransition<ActivateRectangleFixtureArrayPainterEvent>(m_circularFixtureArrayPainter,
                                                             m_rectangularFixtureArrayPainter);
    addEventTransition<ActivateCircleFixtureArrayPainterEvent>(m_rectangularFixtureArrayPainter,
                                                          m_circularFixtureArrayPainter);
}

void ZelvoStateMachine::createSceneEditorStates(const Members& members)
{
    // 7. The scene editor, only ever entered through "EditScene".
    m_sceneEditor = new SceneEditorState(members.selectionManager, members.sceneEditScope, &m_stateStack,
                                         QStringLiteral("SceneEditor"), m_projectOpen);
    m_editScene = new KorvelState(QStringLiteral("EditScene"), m_sceneEditor);
    m_timelineElementPainter =
        new TimelineElementPainterState(&m_stateStack, QStringLiteral("TimelineElementPainter"), m_sceneEditor);
    m_editSceneFixtureSampler =
        new FixtureSamplerEditorState(&m_stateStack, QStringLiteral("EditSceneFixtureSampler"), m_sceneEditor);

    addEventTransition<ActivateSceneEditorEvent>(m_arrange, m_editScene);
    // The deactivate event leaves the editor without consulting the confirmation; only the Escape
    // transition below is guarded by it.
    addEventTransition<DeactivateSceneEditorEvent>(m_sceneEditor, m_arrange);
    auto* leave = new ConfirmedEventTransition(
        ExitCurrentModeEvent::type(), [this] { return takeSceneEditorLeaveAnswer(); }, m_sceneEditor);
    leave->setTargetState(m_arrange);
    // The element painter and the sampler are siblings of EditScene, so opening either exits
    // EditScene while SceneEditor stays active. Their own Escape transitions are found before the
    // guarded one of SceneEditor, so the stored answer is not read on the way back to EditScene.
    addEventTransition<ActivateTimelineElementPainterEvent>(m_editScene, m_timelineElementPainter);
    addEventTransition<DeactivateTimelineElementPainterEvent>(m_timelineElementPainter, m_editScene);
    addEventTransition<ActivateSceneEditorEvent>(m_timelineElementPainter, m_editScene);
    addEventTransition<ExitCurrentModeEvent>(m_timelineElementPainter, m_editScene);
    // The same event opens the space's sampler from Arrange. Arrange and SceneEditor are never
    // active together, so the active one decides which sampler answers.
    addEventTransition<ActivateFixtureSamplerEditorEvent>(m_editScene, m_editSceneFixtureSampler);
    addEventTransition<DeactivateFixtureSamplerEditorEvent>(m_editSceneFixtureSampler, m_editScene);
    addEventTransition<ExitCurrentModeEvent>(m_editSceneFixtureSampler, m_editScene);

    // An answer that no Escape used does not outlive the scene editor.
    connect(m_sceneEditor, &QState::exited, this, [this] { m_sceneEditorLeaveConfirmed = false; });
}

void ZelvoStateMachine::createSpacePainterStates(const Members& members)
{
    // 8. The space painter: idle until a rectangle or a freeform space is started.
    m_spacePainter =
        new SpacePainterState(members.selectionManager, &m_stateStack, QStringLiteral("SpacePainter"), m_painter);
    m_spacePainterIdle = new KorvelState(QStringLiteral("SpacePainterIdle"), m_spacePainter);
    m_spacePainter->setInitialState(m_spacePainterIdle);
    m_rectangleSpacePainter = new KorvelState(QStringLiteral("RectangleSpacePainter"), m_spacePainter);
    m_freeformSpacePainter =
        new FreeformSpacePainterState(&m_stateStack, QStringLiteral("FreeformSpacePainter"), m_spacePainter);

    addEventTransition(m_select, zelvoStateEventType<Kind::ActivateSpacePainter>(), m_spacePainter);
    addEventTransition(m_spacePainter, zelvoStateEventType<Kind::DeactivateSpacePainter>(), m_select);
    // Rectangle and freeform start only from SpacePainterIdle, so changing from one to the other
    // takes a ResetSpacePainterEvent first. Escape does the same as the reset, hence two presses
    // lead from either of them to Select.
    addEventTransition<ActivateRectangleSpacePainterEvent>(m_spacePainterIdle, m_rectangleSpacePainter);
    addEventTransition<ResetSpacePainterEvent>(m_rectangleSpacePainter, m_spacePainterIdle);
    addEventTransition<ExitCurrentModeEvent>(m_rectangleSpacePainter, m_spacePainterIdle);
    addEventTransition<ActivateFreeformSpacePainterEvent>(m_spacePainterIdle, m_freeformSpacePainter);
    addEventTransition<ResetSpacePainterEvent>(m_freeformSpacePainter, m_spacePainterIdle);
    addEventTransition<ExitCurrentModeEvent>(m_freeformSpacePainter, m_spacePainterIdle);
}

void ZelvoStateMachine::createSpaceEditStates()
{
    // 9. The space editor region of Arrange.
    auto* spaceEdit = new KorvelState(QStringLiteral("SpaceEdit"), m_arrange);
    auto* idle = new KorvelState(QStringLiteral("SpaceEditIdle"), spaceEdit);
    spaceEdit->setInitialState(idle);
    m_spaceEditState = new SpaceEditState(m_painter, &m_stateStack, QStringLiteral("SpaceEditActive"), spaceEdit);
    m_spaceEditActive = m_spaceEditState;

    addEventTransition<ActivateSpaceEditorEvent>(idle, m_spaceEditActive);
    addEventTransition(m_spaceEditActive, zelvoStateEventType<Kind::DeactivateSpaceEditor>(), idle);
    // Two regions answer this event: an active painter goes to Select and the space edits go idle
    // in the same step.
    addEventTransition<SwitchContextEvent>(m_spaceEditActive, idle);
    // Escape ends the space edits as it ends every other mode, one level a press: only while
    // they are the innermost mode, a painter begun over them being left first.
    auto* escape = new ConfirmedEventTransition(
        ExitCurrentModeEvent::type(), [this] { return m_stateStack.top() == m_spaceEditState; }, m_spaceEditState);
    // When space edits were begun over a running simulation, this guard holds and the simulation's
    // does not, so the first press ends only the edits. With them gone from the stack, the next
    // press can end the simulation.
    escape->setTargetState(idle);
}

void ZelvoStateMachine::createFixtureOrderState()
{
    // 12. The fixture order editor, entered from Arrange.
    m_editFixtureOrder = new FixtureOrderState(&m_stateStack, QStringLiteral("EditFixtureOrder"), m_projectOpen);
    addEventTransition(m_arrange, zelvoStateEventType<Kind::ActivateFixtureOrderEditor>(), m_editFixtureOrder);
    addEventTransition<DeactivateFixtureOrderEditorEvent>(m_editFixtureOrder, m_arrange);
    addEventTransition<ExitCurrentModeEvent>(m_editFixtureOrder, m_arrange);
}

void ZelvoStateMachine::flushQueuedCalls(QStateMachine* machine)
{
    // Only queued calls of this one object are delivered; input, paint and timer events wait for
    // the event loop. Qt requires the call to come from the thread the machine lives in.
    QCoreApplication::sendPostedEvents(machine, QEvent::MetaCall);
}

void ZelvoStateMachine::postOpenProject()
{
    // The machine takes ownership of a posted event and deletes it, so it must be allocated with
    // new and not kept.
    postEvent(new OpenProjectEvent());
}

void ZelvoStateMachine::postCloseProject()
{
    // Events are handled in the order posted. With CloseProject first, the simulation region would
    // be left while active, its history would store that, and the deactivation would then find no
    // active source. If the simulation is already idle, the first event matches nothing and is
    // dropped.
    postEvent(new DeactivateProjectSimulationEvent());
    postEvent(new CloseProjectEvent());
    flushQueuedCalls(this);
}

void ZelvoStateMachine::postExitCurrentMode()
{
    // An answer given for an earlier press must not count for this one, even when the question
    // below is not asked.
    m_sceneEditorLeaveConfirmed = false;
    // In "EditScene" the event would leave the scene editor (its inner modes are left one
    // at a time first).
    if (m_editScene->active())
        m_sceneEditorLeaveConfirmed = m_sceneEditorLeaveConfirmation && m_sceneEditorLeaveConfirmation();
    // Posted whatever the answer was. In EditScene a yes lets the guard lead to Arrange; a no, or
    // no confirmation function, makes it refuse, and the event is dropped with the scene editor
    // still open.
    postEvent(new ExitCurrentModeEvent());
}

void ZelvoStateMachine::setSceneEditorLeaveConfirmation(std::function<bool()> confirmation)
{
    // An empty function is accepted: postExitCurrentMode tests it before the call and takes it as
    // a no.
    m_sceneEditorLeaveConfirmation = std::move(confirmation);
}

bool ZelvoStateMachine::takeSceneEditorLeaveAnswer()
{
    // Reading also clears the flag, so one yes serves one Escape: the first call returns true, a
    // second returns false. A guard with this side effect works because Qt asks it only when no
    // state inside the scene editor has taken the event.
    const bool confirmed = m_sceneEditorLeaveConfirmed;
    m_sceneEditorLeaveConfirmed = false;
    return confirmed;
}

CommittableState* ZelvoStateMachine::activeCommittableMode() const
{
    // A sampler opened from the scene editor lies inside it: it is the inner one.
    for (CommittableState* state : std::initializer_list<CommittableState*>{
             m_editSceneFixtureSampler, m_editSpaceFixtureSampler, m_fixtureArrayPainter, m_editFixtureOrder}) {
        // The four lie on branches of ProjectOpen that exclude one another, so at most one is
        // active and the order of the list does not change the result.
        if (state && state->active())
            return state;
    }
    return nullptr;
}

void ZelvoStateMachine::updateIcons()
{
    // The lists are split by base class. No pointer is tested, as the constructor has created all
    // the modes; a mode added to the machine has to be added here and in retranslate by hand.
    for (CommittableState* state : std::initializer_list<CommittableState*>{
             m_editFixtureOrder, m_editSceneFixtureSampler, m_editSpaceFixtureSampler, m_fixtureArrayPainter,
             m_sceneEditor})
        state->updateIcons();
    for (FinishableState* state : std::initializer_list<FinishableState*>{
             m_fixturePainter, m_projectSimulationActive, m_scenePainter, m_spacePainter, m_stationPainter,
             m_timelineElementPainter})
        state->updateIcons();
    m_freeformSpacePainter->updateIcons();
    m_spaceEditState->updateIcons();
}

void ZelvoStateMachine::retranslate()
{
    for (ZelvoState* state : std::initializer_list<ZelvoState*>{
             m_editFixtureOrder, m_editSceneFixtureSampler, m_editSpaceFixtureSampler, m_fixtureArrayPainter,
             m_fixturePainter, m_freeformSpacePainter, m_moveScenes, m_moveStations, m_projectSimulationActive,
             m_sceneEditor, m_scenePainter, m_spaceEditState, m_spacePainter, m_stationPainter,
             m_timelineElementPainter})
        state->updateActionTexts();
}
