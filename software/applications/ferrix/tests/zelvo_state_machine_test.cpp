/*
 * Sends events to the editor's state machine and checks which states are active, what the state
 * stack holds, which selection filter is installed and how the modes' actions and texts behave.
 * Most tests use the engine and machine of the shared base class; the last ones build a bare
 * machine, context manager and selection manager by hand. Events and triggered actions are queued,
 * so the machine's queued calls have to be flushed before its states are read. Modes that take a
 * filter install it on entry and remove it on exit, which is why many tests check the filter along
 * with the states.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QToolBar>

#include "appengine/selection_filter.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_transitions.h"
#include "editor_state_test_support.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/universe.h"

namespace zelvo_state_machine_test {

using editor_state_test::EditorStateTest;
namespace Kind = ZelvoStateEventKind;

// Escape, as the main window asks for it.
const QEvent::Type ESCAPE = ExitCurrentModeEvent::type();

// Adds a way to replay a list of events, so that the table tests can describe a whole path through
// the modes as data.
class ZelvoStateMachineTest : public EditorStateTest
{
protected:
    // ESCAPE is not simply posted. escape() goes the way of the main window, which asks the scene
    // editor for confirmation first; a bare ExitCurrentModeEvent would stay in the scene editor
    // without asking.
    void run(const std::vector<QEvent::Type>& events)
    {
        for (const QEvent::Type type : events) {
            if (type == ESCAPE)
                escape();
            else
                post(type);
        }
    }
};


TEST_F(ZelvoStateMachineTest, AfterTheEngineIsBuiltOnlyProjectClosedIsActive)
{
    // The machine runs as soon as the engine exists, before any project is opened, so events can
    // be posted to it from the start.
    EXPECT_TRUE(machine->isRunning());
    EXPECT_EQ(activeStates(), QStringList{"ProjectClosed"});
    EXPECT_TRUE(stack().isEmpty());
    EXPECT_EQ(engine->editingContext().selectionManager()->selectionFilter(), nullptr);

    // Nothing handles Escape while no project is open.
    escape();
    EXPECT_EQ(activeStates(), QStringList{"ProjectClosed"});
}

TEST_F(ZelvoStateMachineTest, EveryEventKindHasItsOwnTypeForTheWholeProcess)
{
    // The list is kept by hand. A new event kind has to be added here and the expected count of 40
    // raised with it, or its number is not compared with the others.
    const std::vector<QEvent::Type> types{
        OpenProjectEvent::type(), CloseProjectEvent::type(), ExitPainterEvent::type(), ExitCurrentModeEvent::type(),
        SwitchContextEvent::type(), ActivateFixturePainterEvent::type(), DeactivateFixturePainterEvent::type(),
        ActivateFixtureArrayPainterEvent::type(), ActivateRectangleFixtureArrayPainterEvent::type(),
        ActivateCircleFixtureArrayPainterEvent::type(), CommitAndCompleteFixtureArrayPainterEvent::type(),
        EndingFixtureArrayPainterEvent::type(), CompleteArrayPaintingEvent::type(), StartMovingFixturesEvent::type(),
        FinishMovingFixturesEvent::type(), StartMovingScenesEvent::type(), FinishMovingScenesEvent::type(),
        StartMovingStationsEvent::type(), FinishMovingStationsEvent::type(), ActivateScenePainterEvent::type(),
        DeactivateScenePainterEvent::type(), ActivateStationPainterEvent::type(),
        DeactivateStationPainterEvent::type(), zelvoStateEventType<Kind::ActivateSpacePainter>(),
        zelvoStateEventType<Kind::DeactivateSpacePainter>(), ActivateRectangleSpacePainterEvent::type(),
        ActivateFreeformSpacePainterEvent::type(), ResetSpacePainterEvent::type(), ActivateSpaceEditorEvent::type(),
        zelvoStateEventType<Kind::DeactivateSpaceEditor>(), ActivateSceneEditorEvent::type(),
        DeactivateSceneEditorEvent::type(), ActivateTimelineElementPainterEvent::type(),
        DeactivateTimelineElementPainterEvent::type(), ActivateFixtureSamplerEditorEvent::type(),
        DeactivateFixtureSamplerEditorEvent::type(), zelvoStateEventType<Kind::ActivateFixtureOrderEditor>(),
        DeactivateFixtureOrderEditorEvent::type(), ActivateProjectSimulationEvent::type(),
        DeactivateProjectSimulationEvent::type()};
    EXPECT_EQ(types.size(), 40u);
    // A set drops duplicates, so its size falls below that of the list as soon as two kinds share
    // a number.
    EXPECT_EQ(std::set<QEvent::Type>(types.begin(), types.end()).size(), types.size());
    // Qt keeps the numbers below QEvent::User for its own events, so a lower value could be
    // mistaken for one of them.
    for (const QEvent::Type type : types)
        EXPECT_GE(int(type), int(QEvent::User));
    // The number must be the same by every route: from an event object, from its class and from
    // the template. A transition waiting for one would otherwise miss an event made with another.
    EXPECT_EQ(OpenProjectEvent().type(), OpenProjectEvent::type());
    EXPECT_EQ(zelvoStateEventType<Kind::OpenProject>(), OpenProjectEvent::type());
}

TEST_F(ZelvoStateMachineTest, OpeningAProjectEntersTheThreeRegionsOfArrange)
{
    openProject();
    // Arrange runs three regions side by side: the tool, here Select, the project simulation and
    // the space editing. The last two start in their idle states. The whole list is compared, so
    // an additional active state fails the test as well.
    EXPECT_EQ(activeStates(), (QStringList{"ProjectOpen", "Arrange", "Select", "ProjectSimulation",
                                           "ProjectSimulationIdle", "SpaceEdit", "SpaceEditIdle"}));
    // Select and the idle states leave no entry on the stack; it lists modes that were entered on
    // top of them.
    EXPECT_TRUE(stack().isEmpty());
}

// Each row starts in an open project, posts its events (Escape as the main window posts it)
// and names states that must be active, states that must not, and the state stack.
TEST_F(ZelvoStateMachineTest, EventsMoveBetweenModesOneLevelAtATime)
{
    const QEvent::Type fixturePainter = ActivateFixturePainterEvent::type();
    const QEvent::Type arrayPainter = ActivateFixtureArrayPainterEvent::type();
    const QEvent::Type simulate = ActivateProjectSimulationEvent::type();
    const QEvent::Type scenePainter = ActivateScenePainterEvent::type();
    const QEvent::Type spacePainter = zelvoStateEventType<Kind::ActivateSpacePainter>();
    const QEvent::Type sceneEditor = ActivateSceneEditorEvent::type();
    const QEvent::Type sampler = ActivateFixtureSamplerEditorEvent::type();
    // One path through the modes. The two lists of names are samples and need not mention every
    // state, but the stack has to match completely, from the bottom up. Simulating and then
    // painting fixtures gives ProjectSimulationActive followed by FixturePainter, in the order of
    // entry.
    struct Row
    {
        const char* name;
        // Where an event leads depends on the states active when it arrives. The sampler event
        // gives EditSpaceFixtureSampler from Arrange but EditSceneFixtureSampler from the scene
        // editor, and Escape after {simulate, fixturePainter} ends the painter while a second one
        // would reach the simulation.
        std::vector<QEvent::Type> events;
        QStringList active;
        QStringList inactive;
        QStringList stack;
    } rows[] = {
        {"the array painter stands on the fixture painter",
         {fixturePainter, arrayPainter},
         {"FixturePainter", "FixtureArrayPainter", "RectangularFixtureArrayPainter"},
         {"SingleFixturePainter", "Select"},
         {"FixturePainter", "FixtureArrayPainter"}},
        {"committing the array leaves the fixture painter",
         {fixturePainter, arrayPainter, CommitAndCompleteFixtureArrayPainterEvent::type()},
         {"SingleFixturePainter"},
         {"FixtureArrayPainter"},
         {"FixturePainter"}},
        {"escape in the array painter ends the array",
         {fixturePainter, arrayPainter, ESCAPE},
         {"EndingArrayPainterState"},
         {"FixtureArrayPainter", "Select"},
         {"FixturePainter"}},
        {"escape in the circular array painter ends the array too",
         {fixturePainter, arrayPainter, ActivateCircleFixtureArrayPainterEvent::type(), ESCAPE},
         {"EndingArrayPainterState"},
         {"CircularFixtureArrayPainter"},
         {"FixturePainter"}},
        {"completing the ending array returns to single fixtures",
         {fixturePainter, arrayPainter, ESCAPE, CompleteArrayPaintingEvent::type()},
         {"SingleFixturePainter"},
         {"EndingArrayPainterState"},
         {"FixturePainter"}},
        {"a further escape leaves the fixture painter",
         {fixturePainter, arrayPainter, ESCAPE, ESCAPE},
         {"Select"},
         {"FixturePainter"},
         {}},
        {"the array painter comes back in the shape last used",
         {fixturePainter, arrayPainter, ActivateCircleFixtureArrayPainterEvent::type(),
          CommitAndCompleteFixtureArrayPainterEvent::type(), arrayPainter},
         {"CircularFixtureArrayPainter"},
         {"RectangularFixtureArrayPainter"},
         {"FixturePainter", "FixtureArrayPainter"}},
        {"the fixture painter leaves a simulation alone",
         {simulate, fixturePainter},
         {"FixturePainter", "ProjectSimulationActive"},
         {},
         {"ProjectSimulationActive", "FixturePainter"}},
        {"escape with a painter and the simulation leaves only the painter",
         {simulate, fixturePainter, ESCAPE},
         {"Select", "ProjectSimulationActive"},
         {"FixturePainter"},
         {"ProjectSimulationActive"}},
        {"escape in Select ends the simulation",
         {simulate, ESCAPE},
         {"Select", "ProjectSimulationIdle"},
         {"ProjectSimulationActive"},
         {}},
        {"the scene painter ends the simulation",
         {simulate, scenePainter},
         {"ScenePainter", "ProjectSimulationIdle"},
         {},
         {"ScenePainter"}},
        {"the station painter ends the simulation",
         {simulate, ActivateStationPainterEvent::type()},
         {"StationPainter", "ProjectSimulationIdle"},
         {},
         {"StationPainter"}},
        {"the space painter ends the simulation",
         {simulate, spacePainter},
         {"SpacePainter", "SpacePainterIdle", "ProjectSimulationIdle"},
         {},
         {"SpacePainter"}},
        {"the simulation ends any painter",
         {scenePainter, simulate},
         {"Select", "ProjectSimulationActive"},
         {"ScenePainter"},
         {"ProjectSimulationActive"}},
        {"escape in a move does nothing, also to the simulation",
         {simulate, StartMovingScenesEvent::type(), ESCAPE},
         {"MoveScenes", "ProjectSimulationActive"},
         {"Select"},
         {"ProjectSimulationActive", "MoveScenes"}},
        {"a finished move returns to Select",
         {StartMovingStationsEvent::type(), FinishMovingStationsEvent::type()},
         {"Select"},
         {"MoveStations"},
         {}},
        {"escape while drawing a freeform space drops only the space",
         {spacePainter, ActivateFreeformSpacePainterEvent::type(), ESCAPE},
         {"SpacePainterIdle"},
         {"FreeformSpacePainter"},
         {"SpacePainter"}},
        {"the next escape leaves the space painter",
         {spacePainter, ActivateRectangleSpacePainterEvent::type(), ESCAPE, ESCAPE},
         {"Select"},
         {"SpacePainter"},
         {}},
        {"a finished space resets the space painter",
         {spacePainter, ActivateFreeformSpacePainterEvent::type(), ResetSpacePainterEvent::type()},
         {"SpacePainterIdle"},
         {"FreeformSpacePainter"},
         {"SpacePainter"}},
        {"a change of context ends the painter and the space editing",
         {ActivateSpaceEditorEvent::type(), fixturePainter, SwitchContextEvent::type()},
         {"SpaceEditIdle", "Select"},
         {"SpaceEditActive", "FixturePainter"},
         {}},
        {"the space editor is left by its own event",
         {ActivateSpaceEditorEvent::type(), zelvoStateEventType<Kind::DeactivateSpaceEditor>()},
         {"SpaceEditIdle"},
         {"SpaceEditActive"},
         {}},
        {"the fixture sampler entered from Arrange is the space's",
         {sampler},
         {"EditSpaceFixtureSampler"},
         {"Arrange", "EditSceneFixtureSampler"},
         {"EditSpaceFixtureSampler"}},
        {"the space's fixture sampler returns to Arrange",
         {sampler, DeactivateFixtureSamplerEditorEvent::type()},
         {"Arrange", "Select"},
         {"EditSpaceFixtureSampler"},
         {}},
        {"the fixture sampler entered from a scene is the scene's",
         {sceneEditor, sampler},
         {"SceneEditor", "EditSceneFixtureSampler"},
         {"EditSpaceFixtureSampler", "EditScene"},
         {"SceneEditor", "EditSceneFixtureSampler"}},
        {"the scene's fixture sampler returns to the scene",
         {sceneEditor, sampler, DeactivateFixtureSamplerEditorEvent::type()},
         {"EditScene"},
         {"EditSceneFixtureSampler", "Arrange"},
         {"SceneEditor"}},
        {"escape in the scene's sampler returns to the scene",
         {sceneEditor, sampler, ESCAPE},
         {"EditScene"},
         {"EditSceneFixtureSampler"},
         {"SceneEditor"}},
        {"escape in the timeline element painter returns to the scene",
         {sceneEditor, ActivateTimelineElementPainterEvent::type(), ESCAPE},
         {"EditScene"},
         {"TimelineElementPainter"},
         {"SceneEditor"}},
        {"the scene editor leaves Arrange",
         {simulate, sceneEditor},
         {"SceneEditor", "EditScene"},
         {"Arrange", "ProjectSimulationActive"},
         {"SceneEditor"}},
        {"leaving the scene editor resumes the simulation",
         {simulate, sceneEditor, DeactivateSceneEditorEvent::type()},
         {"Select", "ProjectSimulationActive", "SpaceEditIdle"},
         {"SceneEditor"},
         {"ProjectSimulationActive"}},
        {"the fixture order editor is entered from Arrange and left by escape",
         {zelvoStateEventType<Kind::ActivateFixtureOrderEditor>(), ESCAPE},
         {"Arrange", "Select"},
         {"EditFixtureOrder"},
         {}},
        {"a second exit from a painter is dropped",
         {scenePainter, ExitPainterEvent::type(), ExitPainterEvent::type()},
         {"Select"},
         {"ScenePainter"},
         {}},
    };
    // Every row gets its own engine. The machine remembers things between modes, such as the last
    // array shape or a simulation to resume, and a shared machine would make rows depend on their
    // order.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine = std::make_unique<ZelvoAppEngine>(nullptr, editor_state_test::flavour());
        // The old pointer belonged to the engine just replaced, so it has to be read again before
        // anything is posted.
        machine = engine->editingContext().stateMachine();
        openProject();
        run(row.events);
        // The names are checked one at a time with EXPECT, so one run reports every wrong state of
        // a row, under the row's name from the trace.
        for (const QString& name : row.active)
            EXPECT_TRUE(isActive(name)) << name.toStdString();
        for (const QString& name : row.inactive)
            EXPECT_FALSE(isActive(name)) << name.toStdString();
        // This catches an entry left behind by a mode that was exited, even when the active states
        // look right.
        EXPECT_EQ(stack(), row.stack);
    }
}

// Closing a project has to unwind a simulation and two nested painter modes in one step, and
// nothing of them may reach the next project.
TEST_F(ZelvoStateMachineTest, AProjectClosedWhileSimulatingOpensTheNextWithoutSimulation)
{
    openProject();
    post<ActivateProjectSimulationEvent>();
    post<ActivateFixturePainterEvent>();
    post<ActivateFixtureArrayPainterEvent>();
    // Makes sure that the stack is three deep and a filter is installed before the close, since
    // the checks after it would otherwise prove nothing.
    ASSERT_EQ(stack(), (QStringList{"ProjectSimulationActive", "FixturePainter", "FixtureArrayPainter"}));
    ASSERT_NE(engine->editingContext().selectionManager()->selectionFilter(), nullptr);

    // Handled at once.
    machine->postCloseProject();
    EXPECT_EQ(activeStates(), QStringList{"ProjectClosed"});
    EXPECT_TRUE(stack().isEmpty());
    EXPECT_EQ(engine->editingContext().selectionManager()->selectionFilter(), nullptr);
    // Both painters were left by the close and not through their own actions, so their buttons
    // have to be disabled by the exit itself.
    EXPECT_FALSE(machine->fixturePainter()->finishAction()->isEnabled());
    EXPECT_FALSE(machine->fixtureArrayPainter()->commitAction()->isEnabled());

    openProject();
    // Unlike a return from the scene editor, which resumes a simulation, reopening a project
    // starts with the simulation idle.
    EXPECT_TRUE(isActive("ProjectSimulationIdle"));
    EXPECT_TRUE(isActive("Select"));
}

// Leaving the scene editor by Escape asks the scene editor first, before the event is
// posted; the transition only reads the answer, so no dialog runs inside the machine.
TEST_F(ZelvoStateMachineTest, EscapeAsksTheSceneEditorBeforeTheEventIsPosted)
{
    int asked = 0;
    bool answer = false;
    bool askedWhileHandling = false;
    auto* sceneEditor = machine->sceneEditor();
    // The function receives no event; it counts the question, notes whether the scene editor was
    // active at that moment and returns the answer set by the test.
    machine->setSceneEditorLeaveConfirmation([&] {
        ++asked;
        // The machine is not selecting transitions: the scene editor is still active and
        // the event is not posted yet.
        askedWhileHandling = !sceneEditor->active();
        return answer;
    });
    openProject();
    post<ActivateSceneEditorEvent>();

    // The answer is still false, as with Cancel in a dialog: one question, and the mode stays.
    escape();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(isActive("EditScene")) << "Cancel keeps the scene editor";

    // An Escape that was not confirmed first never leaves, and never asks.
    post<ExitCurrentModeEvent>();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(isActive("EditScene"));

    // Inside the timeline element painter Escape leaves that painter without asking.
    post<ActivateTimelineElementPainterEvent>();
    // Escape ends the innermost mode first. The scene editor itself is not being left, so the
    // count stays at 1.
    escape();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(isActive("EditScene"));

    // With the answer yes, the same key press leads out of the scene editor and back to Select
    // inside Arrange.
    answer = true;
    escape();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(askedWhileHandling);
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_TRUE(isActive("Select"));
    EXPECT_FALSE(isActive("SceneEditor"));

    // A confirmation that no event used is forgotten with the scene editor.
    post<ActivateSceneEditorEvent>();
    post<ExitCurrentModeEvent>();
    EXPECT_TRUE(isActive("EditScene"));
}

// No confirmation function is set, and Escape treats that like a refusal. The deactivating event
// needs no confirmation, so it remains a way out.
TEST_F(ZelvoStateMachineTest, WithoutASceneEditorEscapeNeverLeavesTheSceneEditor)
{
    openProject();
    post<ActivateSceneEditorEvent>();
    escape();
    EXPECT_TRUE(isActive("EditScene"));
    post<DeactivateSceneEditorEvent>();
    EXPECT_TRUE(isActive("Select"));
}

// A mode's actions are enabled exactly while it is active, and its finish or cancel action
// posts the event that ends it.
TEST_F(ZelvoStateMachineTest, FinishAndCancelActionsEndTheirModes)
{
    // One mode with the action that ends it. For nested modes the expected state is the level
    // below, such as SpacePainterIdle after cancelling a freeform space, and not Select.
    struct Row
    {
        const char* name;
        std::vector<QEvent::Type> enter;
        // A function and not a pointer, because each row builds a new engine and the action exists
        // only once that engine does.
        std::function<QAction*(ZelvoStateMachine*)> action;
        QStringList activeAfter;
        QStringList inactiveAfter;
    } rows[] = {
        {"fixture painter",
         {ActivateFixturePainterEvent::type()},
         [](ZelvoStateMachine* m) { return m->fixturePainter()->finishAction(); },
         {"Select"},
         {"FixturePainter"}},
        {"scene painter",
         {ActivateScenePainterEvent::type()},
         [](ZelvoStateMachine* m) { return m->scenePainter()->finishAction(); },
         {"Select"},
         {"ScenePainter"}},
        {"station painter",
         {ActivateStationPainterEvent::type()},
         [](ZelvoStateMachine* m) { return m->stationPainter()->finishAction(); },
         {"Select"},
         {"StationPainter"}},
        {"space painter",
         {zelvoStateEventType<Kind::ActivateSpacePainter>()},
         [](ZelvoStateMachine* m) { return m->spacePainter()->finishAction(); },
         {"Select"},
         {"SpacePainter"}},
        {"freeform space painter",
         {zelvoStateEventType<Kind::ActivateSpacePainter>(), ActivateFreeformSpacePainterEvent::type()},
         [](ZelvoStateMachine* m) { return m->freeformSpacePainter()->cancelAction(); },
         {"SpacePainterIdle"},
         {"FreeformSpacePainter"}},
        {"timeline element painter",
         {ActivateSceneEditorEvent::type(), ActivateTimelineElementPainterEvent::type()},
         [](ZelvoStateMachine* m) { return m->timelineElementPainter()->finishAction(); },
         {"EditScene"},
         {"TimelineElementPainter"}},
        {"simulation, beside a move that it leaves alone",
         {ActivateProjectSimulationEvent::type(), StartMovingScenesEvent::type()},
         [](ZelvoStateMachine* m) { return m->projectSimulationActive()->finishAction(); },
         {"ProjectSimulationIdle", "MoveScenes"},
         {"ProjectSimulationActive"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine = std::make_unique<ZelvoAppEngine>(nullptr, editor_state_test::flavour());
        machine = engine->editingContext().stateMachine();
        // Fetched before the project is open. The same action object is later expected to be
        // enabled and then disabled again, so it belongs to the mode for the machine's whole life
        // and is not made on entry.
        QAction* action = row.action(machine);
        openProject();
        run(row.enter);
        // Checked first because a disabled action ignores trigger(), and the failure would then
        // show up only as a wrong state.
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        // The action posts an event and does not change the state itself, so the machine has to
        // work off its queue before the states are read.
        ZelvoStateMachine::flushQueuedCalls(machine);
        for (const QString& name : row.activeAfter)
            EXPECT_TRUE(isActive(name)) << name.toStdString();
        // In the simulation row, MoveScenes has to survive: it runs in another region, so ending
        // the simulation must not touch it.
        for (const QString& name : row.inactiveAfter)
            EXPECT_FALSE(isActive(name)) << name.toStdString();
        EXPECT_FALSE(action->isEnabled());
    }
}

// Commit and cancel differ from the finish action above. They emit a signal and leave the mode
// active, so that the tool can complete its work and then post the event that ends it.
TEST_F(ZelvoStateMachineTest, CommitAndCancelOnlyAnnounce)
{
    openProject();
    post<ActivateFixturePainterEvent>();
    post<ActivateFixtureArrayPainterEvent>();
    FixtureArrayPainterState* arrayPainter = machine->fixtureArrayPainter();
    QSignalSpy committed(arrayPainter, &CommittableState::committed);
    QSignalSpy cancelled(arrayPainter, &CommittableState::cancelled);
    // The order counts: commit comes before cancel, and the tool bar test below expects the same
    // order.
    EXPECT_EQ(arrayPainter->actions(), (std::vector<QAction*>{arrayPainter->commitAction(), arrayPainter->cancelAction()}));

    // Both can be triggered in a row because the first neither leaves the mode nor disables the
    // second.
    arrayPainter->commitAction()->trigger();
    arrayPainter->cancelAction()->trigger();
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(isActive("FixtureArrayPainter")) << "the tool doing the work ends the mode";
}

// The filter in force is that of the mode entered last; leaving a filtering mode removes it.
TEST_F(ZelvoStateMachineTest, EachPainterInstallsItsSelectionFilterWhileActive)
{
    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    openProject();
    // One painter with an array its filter lets through and one it refuses. Checking both sides
    // tells a working filter from one that accepts or refuses everything.
    struct Row
    {
        const char* name;
        QEvent::Type enter;
        Archive::ArrayId accepted;
        Archive::ArrayId refused;
    } rows[] = {
        {"fixture painter", ActivateFixturePainterEvent::type(), Universe::ARRAY_ID, Space::ARRAY_ID},
        {"scene painter", ActivateScenePainterEvent::type(), 48, Fixture::ARRAY_ID},
        {"station painter", ActivateStationPainterEvent::type(), 50, 48},
        {"space painter", zelvoStateEventType<Kind::ActivateSpacePainter>(), Space::ARRAY_ID, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        post(row.enter);
        SelectionFilter* filter = selection->selectionFilter();
        // Has to stop the test on failure, because the next lines call through the pointer.
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->acceptsObject(row.accepted, 0));
        EXPECT_FALSE(filter->acceptsObject(row.refused, 0));
        // The same event ends all four painters, and the filter has to be gone afterwards, or it
        // would go on restricting the selection in Select.
        post<ExitPainterEvent>();
        EXPECT_EQ(selection->selectionFilter(), nullptr);
    }

    // The array painter has no filter of its own: the fixture painter's stays in force.
    post<ActivateFixturePainterEvent>();
    // The address is kept to show later that this very filter is still installed after the array
    // painter has come and gone, and not a new one of the same type.
    SelectionFilter* painterFilter = selection->selectionFilter();
    post<ActivateFixtureArrayPainterEvent>();
    post<CommitAndCompleteFixtureArrayPainterEvent>();
    EXPECT_EQ(selection->selectionFilter(), painterFilter);

    // While the fixture painter is active a space cannot be selected; a fixture and a
    // universe can.
    selection->selectSpace(1, SelectionManager::Select);
    selection->selectFixture(3, SelectionManager::Select);
    selection->selectUniverse(2, SelectionManager::Select);
    EXPECT_FALSE(selection->isSelected(Space::ARRAY_ID, 1));
    EXPECT_TRUE(selection->isSelected(Fixture::ARRAY_ID, 3));
    EXPECT_TRUE(selection->isSelected(Universe::ARRAY_ID, 2));

    // Starting the simulation ends the fixture painter, which takes its filter away, and the
    // simulation installs none of its own.
    post<ActivateProjectSimulationEvent>();
    EXPECT_EQ(selection->selectionFilter(), nullptr);
    post<ActivateSceneEditorEvent>();
    // dynamic_cast gives null both for a missing filter and for one of another type, so this
    // checks the two together.
    EXPECT_NE(dynamic_cast<SceneEditorSelectionFilter*>(selection->selectionFilter()), nullptr);
    post<DeactivateSceneEditorEvent>();
    EXPECT_EQ(selection->selectionFilter(), nullptr);
}

// A translator that marks every text it is asked for, so that a retranslation shows.
class MarkingTranslator : public QTranslator
{
public:
    // Puts the lookup context in front of the source text, so an expected string also proves which
    // context was used: "Cancel" looked up for FixtureSamplerEditorState becomes
    // "<FixtureSamplerEditorState>Cancel".
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        return QStringLiteral("<%1>%2").arg(QString::fromLatin1(context), QString::fromUtf8(sourceText));
    }
    // A translator without a loaded file counts as empty by default, and Qt sends no language
    // change for an empty one.
    bool isEmpty() const override { return false; }
};

TEST_F(ZelvoStateMachineTest, ModeTextsFollowTheLanguageAlsoWhileInactive)
{
    // No project is opened in this test, so the modes read here are inactive and their texts must
    // be there from construction.
    EXPECT_EQ(machine->spacePainter()->stateText().titleText(), QStringLiteral("Painting spaces..."));
    EXPECT_EQ(machine->moveScenes()->stateText().tipText(),
              QStringLiteral("Hold Ctrl to create a copy. Press Escape to cancel."));
    EXPECT_EQ(machine->projectSimulationActive()->finishAction()->text(), QStringLiteral("End project simulation"));
    EXPECT_EQ(machine->editFixtureOrder()->cancelAction()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(machine->editFixtureOrder()->cancelAction()->toolTip().contains(
        QStringLiteral("Discard the effect order changes")));
    // Moving fixtures shows the fixture painter's texts: the very same object.
    EXPECT_EQ(&machine->moveFixtures()->stateText(), &machine->fixturePainter()->stateText());

    // Set up before the translator is installed, so the counts below cover every change of this
    // title.
    QSignalSpy titles(&machine->freeformSpacePainter()->stateText(), &ZelvoStateText::titleTextChanged);
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    machine->retranslate();
    // The marks remain in the texts after the translator is removed, because the states store the
    // results of a retranslation and do not look texts up when read.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(machine->spacePainter()->stateText().titleText(),
              QStringLiteral("<SpacePainterState>Painting spaces..."));
    EXPECT_EQ(machine->timelineElementPainter()->stateText().tipText(),
              QStringLiteral("<TimelineElementPainterState>Click and drag to create a timeline elements. "
                             "Press Escape to finish."));
    // This tip is put together from two lookups: the sentence comes from the state's own context
    // and the phrase for %1 from the context Zelvo. Both marks must appear, or one half would stay
    // untranslated.
    EXPECT_EQ(machine->moveStations()->stateText().tipText(),
              QStringLiteral("<MoveStationsState>%1. Press Escape to cancel.").arg("<Zelvo>Hold Ctrl to create a copy"));
    EXPECT_EQ(machine->sceneEditor()->commitAction()->text(), QStringLiteral("<SceneEditorState>Commit"));
    // The two sampler states share one translation context, although each has its own actions and
    // place in the machine.
    EXPECT_EQ(machine->editSceneFixtureSampler()->cancelAction()->text(),
              QStringLiteral("<FixtureSamplerEditorState>Cancel"));
    EXPECT_EQ(machine->editSpaceFixtureSampler()->commitAction()->text(),
              QStringLiteral("<FixtureSamplerEditorState>Commit"));
    EXPECT_EQ(machine->stationPainter()->finishAction()->text(), QStringLiteral("<StationPainterState>Finish"));
    EXPECT_EQ(titles.count(), 1);

    // Back in the source language; texts that do not change announce nothing.
    machine->retranslate();
    // The first of these calls turns the marked title back and is announced, which makes two. The
    // second finds the same text and adds nothing.
    EXPECT_EQ(titles.count(), 2);
    machine->retranslate();
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(machine->freeformSpacePainter()->stateText().titleText(), QStringLiteral("Painting freeform space..."));
}

// The mode refers to the tool's text object and does not copy it: a title set after the handover
// is seen through the mode, and moving fixtures returns the same address.
TEST_F(ZelvoStateMachineTest, ATextHandedOverByAToolIsTheModesText)
{
    ZelvoStateText painterText;
    machine->fixturePainter()->setToolStateText(&painterText);
    painterText.setTitleText(QStringLiteral("Painting fixtures..."));
    EXPECT_EQ(machine->fixturePainter()->stateText().titleText(), QStringLiteral("Painting fixtures..."));
    EXPECT_EQ(&machine->moveFixtures()->stateText(), &painterText);
    // Takes the object back before the local text is destroyed; the machine outlives it and would
    // otherwise keep a dangling pointer.
    machine->fixturePainter()->setToolStateText(nullptr);
}

TEST_F(ZelvoStateMachineTest, AModesButtonsGoOnTheToolBarNamedAfterTheirActions)
{
    QToolBar toolBar;
    machine->spacePainter()->addActionsToToolBar(&toolBar);
    ASSERT_EQ(toolBar.actions().size(), 1);
    // widgetForAction returns the button that the tool bar made for the action. It exists only
    // after the action was added, and its name equals that of the accessor, which lets style
    // sheets and tests find it.
    QWidget* button = toolBar.widgetForAction(machine->spacePainter()->finishAction());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("finishAction"));

    QToolBar committing;
    machine->sceneEditor()->addActionsToToolBar(&committing);
    EXPECT_EQ(committing.actions(), (QList<QAction*>{machine->sceneEditor()->commitAction(),
                                                     machine->sceneEditor()->cancelAction()}));
}

TEST(ZelvoStateStackTest, EveryPushAndRemovalIsAnnounced)
{
    // The stack and the parent are declared before the two states, so the states are destroyed
    // first and their parent never deletes them. Both have the same class, so entries can be told
    // apart only by identity.
    ZelvoStateStack stack;
    QState parent;
    FreeformSpacePainterState first(&stack, QStringLiteral("First"), &parent);
    FreeformSpacePainterState second(&stack, QStringLiteral("Second"), &parent);
    QSignalSpy changed(&stack, &ZelvoStateStack::stateChanged);

    EXPECT_EQ(stack.top(), nullptr);
    stack.push(&first);
    stack.push(&second);
    // The same state may be pushed twice; the stack is now First, Second, First.
    stack.push(&first);
    EXPECT_EQ(stack.top(), &first);
    stack.remove(&first);
    // One call removed both entries of the first state, not just the one on top.
    EXPECT_EQ(stack.states(), std::vector<ZelvoState*>{&second});
    // Removing a state that is not there still announces once.
    stack.remove(&first);
    // Three pushes and two removals make five announcements. The removal that took out two entries
    // counts once, and so does the one that found nothing.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(stack.top(), &second);
}

TEST(ZelvoStateTextTest, OnlyADifferentTextIsAnnounced)
{
    ZelvoStateText text;
    QSignalSpy titles(&text, &ZelvoStateText::titleTextChanged);
    QSignalSpy tips(&text, &ZelvoStateText::tipTextChanged);
    text.setTitleText(QStringLiteral("Title"));
    // The same title again must be silent, and the tip has its own signal, so each spy ends at
    // one.
    text.setTitleText(QStringLiteral("Title"));
    text.setTipText(QStringLiteral("Tip"));
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(tips.count(), 1);
    EXPECT_EQ(titles[0][0].toString(), QStringLiteral("Title"));
}

TEST(ConfirmedEventTransitionTest, WithoutAFunctionTheTestFailsWithTheStandardException)
{
    QState source;
    // Inherits the constructors and makes eventTest public, so the test can call it directly
    // without running a machine.
    struct Probe : ConfirmedEventTransition
    {
        using ConfirmedEventTransition::ConfirmedEventTransition;
        using ConfirmedEventTransition::eventTest;
    };
    // The empty braces pass a confirmation function that holds nothing. An event of another kind
    // is refused before the function is reached; one of the right kind calls it, and an empty
    // std::function throws.
    Probe transition(ExitCurrentModeEvent::type(), {}, &source);
    QEvent other(OpenProjectEvent::type());
    EXPECT_FALSE(transition.eventTest(&other)) << "the function is asked only for its own kind";
    ExitCurrentModeEvent escape;
    EXPECT_THROW(transition.eventTest(&escape), std::bad_function_call);
}

// --- The machine without an engine ----------------------------------------------------------

// A static scene edit that may address fixture 1 only.
struct OneFixtureEdit : SceneEditScope
{
    // Both sets hold four bits. In the fixtures just bit 1 is set and in the elements none, so
    // fixture 2 is within range and still refused.
    OneFixtureEdit() : fixtures(4), elements(4) { fixtures.set(1); }
    bool hasEditedScene() const override { return true; }
    uint8_t editedSceneType() const override { return 0; }
    // Returns a reference to the member, so this object has to stay alive while a filter asks it.
    const SelectionManager::Bits& editableFixtures() const override { return fixtures; }
    const SelectionManager::Bits& editableFixtureElements() const override { return elements; }

    SelectionManager::Bits fixtures;
    SelectionManager::Bits elements;
};

// Posts one event and returns after it was handled. The machine takes ownership of a posted event
// and deletes it, so callers pass one made with new and do not touch it again.
void enter(ZelvoStateMachine& machine, QEvent* event)
{
    machine.postEvent(event);
    ZelvoStateMachine::flushQueuedCalls(&machine);
}

// Starting is asynchronous, and a state machine refuses events until it runs. The first flush lets
// it enter its initial state; the second handles the opening of the project.
void startWithProjectOpen(ZelvoStateMachine& machine)
{
    machine.start();
    ZelvoStateMachine::flushQueuedCalls(&machine);
    machine.postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(&machine);
}

// The selection manager and the scene edit come after the machine: the modes ask their
// getters when they are entered (the scene editor's filter at every question), so they
// use what the getters give then.
TEST(ZelvoStateMachineMembersTest, TheModesFilterWhatTheGettersGiveWhenAsked)
{
    ZelvoSelectionManager* selection = nullptr;
    const SceneEditScope* scope = nullptr;
    // The getters capture the two pointers by reference. Both are null now, and a value assigned
    // later is seen at the next question; a capture by value would stay null.
    ZelvoStateMachine machine({[&selection] { return selection; }, [&scope] { return scope; }});
    ZelvoContextManager context(&machine);
    ZelvoSelectionManager manager(&context);
    // The context manager needs the machine and the selection manager needs the context manager,
    // so this can be assigned only after the machine is built. It has to happen before the first
    // filtering mode is entered.
    selection = &manager;
    startWithProjectOpen(machine);

    enter(machine, new ActivateFixturePainterEvent());
    ASSERT_NE(dynamic_cast<FixturePainterSelectionFilter*>(manager.selectionFilter()), nullptr);
    enter(machine, new ExitPainterEvent());
    EXPECT_EQ(manager.selectionFilter(), nullptr);

    enter(machine, new ActivateSceneEditorEvent());
    SelectionFilter* filter = manager.selectionFilter();
    ASSERT_NE(dynamic_cast<SceneEditorSelectionFilter*>(filter), nullptr);
    // The scope pointer is still null at this point. The filter has to cope with that and refuse,
    // without reading through it.
    EXPECT_FALSE(filter->acceptsObject(Fixture::ARRAY_ID, 1)) << "no scene is edited yet";
    const OneFixtureEdit edit;
    // The mode is not entered again: the filter object obtained above gives a different answer
    // because it asks the getter anew.
    scope = &edit;
    EXPECT_TRUE(filter->acceptsObject(Fixture::ARRAY_ID, 1));
    EXPECT_FALSE(filter->acceptsObject(Fixture::ARRAY_ID, 2));
    enter(machine, new DeactivateSceneEditorEvent());
    EXPECT_EQ(manager.selectionFilter(), nullptr);
}

// A helper's context builds the machine without the engine's tools: the filtering modes
// still come and go, and filter nothing.
TEST(ZelvoStateMachineMembersTest, WithoutGettersTheFilteringModesRunAndFilterNothing)
{
    // Built without getters, so the machine knows neither a selection manager nor a scene edit.
    // The manager below exists to show that no filter reaches it.
    ZelvoStateMachine machine;
    ZelvoContextManager context(&machine);
    ZelvoSelectionManager manager(&context);
    startWithProjectOpen(machine);

    // Pairs the event that enters a mode with the state it should activate, so one loop can cover
    // all four painters.
    const std::pair<QEvent::Type, QAbstractState*> modes[] = {
        {ActivateFixturePainterEvent::type(), machine.fixturePainter()},
        {ActivateScenePainterEvent::type(), machine.scenePainter()},
        {ActivateStationPainterEvent::type(), machine.stationPainter()},
        {zelvoStateEventType<Kind::ActivateSpacePainter>(), machine.spacePainter()},
    };
    for (const auto& [type, state] : modes) {
        SCOPED_TRACE(state->objectName().toStdString());
        // A plain QEvent with the right number is enough here, as the machine picks these
        // transitions by type.
        enter(machine, new QEvent(type));
        EXPECT_TRUE(state->active());
        EXPECT_EQ(manager.selectionFilter(), nullptr);
        enter(machine, new ExitPainterEvent());
        // Back in Select after every painter, so each pass of the loop starts from the same state.
        EXPECT_TRUE(machine.select()->active());
    }
    enter(machine, new ActivateSceneEditorEvent());
    EXPECT_TRUE(machine.editScene()->active());
    // The scene editor is entered as usual, but with no selection manager to reach, its filter is
    // not installed either.
    EXPECT_EQ(manager.selectionFilter(), nullptr);
    enter(machine, new DeactivateSceneEditorEvent());
    EXPECT_TRUE(machine.select()->active());
}

} // namespace zelvo_state_machine_test
