#pragma once

#include <functional>

#include <QtStateMachine/QStateMachine>

#include "appengine/zelvo_state.h"

class FixtureArrayPainterState;
class FixtureOrderState;
class FixturePainterState;
class FixtureSamplerEditorState;
class FreeformSpacePainterState;
class KorvelState;
class MoveFixturesState;
class MoveScenesState;
class MoveStationsState;
class ProjectSimulationState;
class SceneEditScope;
class SceneEditorState;
class ScenePainterState;
class SpaceEditState;
class SpacePainterState;
class StationPainterState;
class TimelineElementPainterState;
class ZelvoSelectionManager;

// The editor's modes as one hierarchical state machine. Components never enter a mode:
// they post editor events (zelvo_state_change_event.h) and the transitions built here
// decide. The modes that derive from ZelvoState publish themselves on the state stack
// while active, enable their actions and install their selection filters.
//
// Created without a parent and owned by the engine, which starts it; GUI thread only.
class ZelvoStateMachine : public QStateMachine
{
    Q_OBJECT

public:
    // What the modes reach while they are active: the selection their filters go to and
    // what a scene edit may address. Both are made after the machine, so they are getters,
    // asked when a mode installs its filter. Without them the modes filter nothing.
    struct Members
    {
        std::function<ZelvoSelectionManager*()> selectionManager;
        std::function<const SceneEditScope*()> sceneEditScope;
    };

    // Builds every state and transition; the machine is not started.
    explicit ZelvoStateMachine(const Members& members = {}, QObject* parent = nullptr);
    ~ZelvoStateMachine() override;

    // Delivers the machine's queued calls at once. The machine handles posted events in a
    // queued call, so every event posted so far has taken effect when this returns.
    static void flushQueuedCalls(QStateMachine* machine);

    // OpenProject, handled later.
    void postOpenProject();
    // DeactivateProjectSimulation and CloseProject, handled at once: the simulation region
    // is idle when the project states are left, so the next project opens without it.
    void postCloseProject();

    // Escape: asks to leave the innermost mode with exactly one ExitCurrentModeEvent. When
    // that would leave the scene editor, the scene editor's confirmation (which may ask the
    // user) is asked first, here, and the transition only reads its answer: no dialog ever
    // runs while the machine selects transitions.
    void postExitCurrentMode();
    // The scene editor's answer to "may the edited scene be left?": it may ask the user,
    // commits or discards its work on yes, and leaves the mode change itself to the
    // ExitCurrentModeEvent that follows. Without one the scene editor is never left by
    // Escape.
    void setSceneEditorLeaveConfirmation(std::function<bool()> confirmation);

    // The innermost active mode other than the scene editor whose work waits for its
    // Commit (the fixture order, a sampler's grid, a fixture array being painted); null
    // when none is active.
    CommittableState* activeCommittableMode() const;

    // The commit, cancel and finish icons of the modes with actions.
    void updateIcons();
    // The texts of the modes (also of the inactive ones).
    void retranslate();

    ZelvoStateStack* stateStack() { return &m_stateStack; }

    KorvelState* projectClosed() const { return m_projectClosed; }
    KorvelState* projectOpen() const { return m_projectOpen; }
    KorvelState* arrange() const { return m_arrange; }
    KorvelState* select() const { return m_select; }
    KorvelState* painter() const { return m_painter; }
    ProjectSimulationState* projectSimulationActive() const { return m_projectSimulationActive; }
    FixtureOrderState* editFixtureOrder() const { return m_editFixtureOrder; }
    FixturePainterState* fixturePainter() const { return m_fixturePainter; }
    KorvelState* singleFixturePainter() const { return m_singleFixturePainter; }
    FixtureArrayPainterState* fixtureArrayPainter() const { return m_fixtureArrayPainter; }
    KorvelState* circularFixtureArrayPainter() const { return m_circularFixtureArrayPainter; }
    KorvelState* rectangularFixtureArrayPainter() const { return m_rectangularFixtureArrayPainter; }
    KorvelState* endingArrayPainterState() const { return m_endingArrayPainterState; }
    MoveFixturesState* moveFixtures() const { return m_moveFixtures; }
    ScenePainterState* scenePainter() const { return m_scenePainter; }
    SceneEditorState* sceneEditor() const { return m_sceneEditor; }
    KorvelState* editScene() const { return m_editScene; }
    TimelineElementPainterState* timelineElementPainter() const { return m_timelineElementPainter; }
    FixtureSamplerEditorState* editSceneFixtureSampler() const { return m_editSceneFixtureSampler; }
    MoveScenesState* moveScenes() const { return m_moveScenes; }
    SpacePainterState* spacePainter() const { return m_spacePainter; }
    KorvelState* spacePainterIdle() const { return m_spacePainterIdle; }
    FreeformSpacePainterState* freeformSpacePainter() const { return m_freeformSpacePainter; }
    KorvelState* rectangleSpacePainter() const { return m_rectangleSpacePainter; }
    FixtureSamplerEditorState* editSpaceFixtureSampler() const { return m_editSpaceFixtureSampler; }
    KorvelState* spaceEditActive() const { return m_spaceEditActive; }
    // The same state as a mode, with its texts and finish action.
    SpaceEditState* spaceEditState() const { return m_spaceEditState; }
    StationPainterState* stationPainter() const { return m_stationPainter; }
    MoveStationsState* moveStations() const { return m_moveStations; }

private:
    void createProjectSimulationStates();
    void createFixturePainterStates(const Members& members);
    void createSceneEditorStates(const Members& members);
    void createSpacePainterStates(const Members& members);
    void createSpaceEditStates();
    void createFixtureOrderState();
    // The guard of leaving the scene editor by Escape: the answer postExitCurrentMode
    // obtained, used once.
    bool takeSceneEditorLeaveAnswer();

    ZelvoStateStack m_stateStack;

    // The states live as children of their parent states.
    KorvelState* m_projectClosed = nullptr;
    KorvelState* m_projectOpen = nullptr;
    KorvelState* m_arrange = nullptr;
    KorvelState* m_select = nullptr;
    KorvelState* m_painter = nullptr;
    ProjectSimulationState* m_projectSimulationActive = nullptr;
    FixtureOrderState* m_editFixtureOrder = nullptr;
    FixturePainterState* m_fixturePainter = nullptr;
    KorvelState* m_singleFixturePainter = nullptr;
    FixtureArrayPainterState* m_fixtureArrayPainter = nullptr;
    KorvelState* m_circularFixtureArrayPainter = nullptr;
    KorvelState* m_rectangularFixtureArrayPainter = nullptr;
    KorvelState* m_endingArrayPainterState = nullptr;
    MoveFixturesState* m_moveFixtures = nullptr;
    ScenePainterState* m_scenePainter = nullptr;
    SceneEditorState* m_sceneEditor = nullptr;
    KorvelState* m_editScene = nullptr;
    TimelineElementPainterState* m_timelineElementPainter = nullptr;
    FixtureSamplerEditorState* m_editSceneFixtureSampler = nullptr;
    MoveScenesState* m_moveScenes = nullptr;
    SpacePainterState* m_spacePainter = nullptr;
    KorvelState* m_spacePainterIdle = nullptr;
    FreeformSpacePainterState* m_freeformSpacePainter = nullptr;
    KorvelState* m_rectangleSpacePainter = nullptr;
    FixtureSamplerEditorState* m_editSpaceFixtureSampler = nullptr;
    KorvelState* m_spaceEditActive = nullptr;
    SpaceEditState* m_spaceEditState = nullptr;
    StationPainterState* m_stationPainter = nullptr;
    MoveStationsState* m_moveStations = nullptr;

    std::function<bool()> m_sceneEditorLeaveConfirmation;
    bool m_sceneEditorLeaveConfirmed = false;
};
