// The application engine's tests of the editing context: the modes and the selection.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

// Activation opens the editor's modes and then selects the defaults; deactivation clears
// the selection, returns to the home context and closes the modes at once.
TEST_F(ActiveProjectTest, TheEditorStatesAndTheSelectionFollowTheProject)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    ASSERT_TRUE(machine->projectClosed()->active());
    QSignalSpy activeSpace(selection, &ZelvoSelectionManager::activeSpaceChanged);

    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(selection->isSelected(Controller::ARRAY_ID, 0));
    EXPECT_TRUE(selection->isSelected(Universe::ARRAY_ID, 1));
    EXPECT_EQ(selection->activeSpace(), 0u);
    EXPECT_EQ(activeSpace.count(), 1);
    // The OpenProject event is handled in the event loop.
    EXPECT_TRUE(machine->projectClosed()->active());
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(machine->select()->active());

    machine->postEvent(new ActivateProjectSimulationEvent());
    machine->postEvent(new ActivateFixturePainterEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    selection->selectFixture(0, SelectionManager::Select);
    EXPECT_EQ(engine->workspaceServices().contextManager()->context(), ZelvoContext::Fixtures);
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(machine->select()->active()) << "the new context ended the painter";

    engine->deactivateProject(progress);
    EXPECT_TRUE(machine->projectClosed()->active()) << "closed at once";
    EXPECT_FALSE(selection->isSelected(Controller::ARRAY_ID, Archive::INVALID_OBJECT));
    EXPECT_FALSE(selection->isSelected(Universe::ARRAY_ID, Archive::INVALID_OBJECT));
    EXPECT_EQ(selection->activeSpace(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine->workspaceServices().contextManager()->context(), ZelvoContext::Home);
    EXPECT_TRUE(machine->stateStack()->states().empty());

    // The next project opens without the simulation that was running.
    engine->activateProject(project, projectFolder(), progress);
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_FALSE(machine->projectSimulationActive()->active());
    engine->deactivateProject(progress);
}

TEST_F(ActiveProjectTest, ASelectionOfFixtureElementsReachesTheLookEditor)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    QSignalSpy rebuilds(ZelvoAppEngine::lookEditor(), &Editor::rebuildEditorRequest);
    engine->editingContext().selectionManager()->selectController(0, SelectionManager::Select);
    EXPECT_EQ(rebuilds.count(), 0) << "no fixture element changed";
    engine->editingContext().selectionManager()->selectFixtureElement(3, SelectionManager::Select);
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(ZelvoAppEngine::lookEditor()->selectionSource()->selection(3).count(), 1u);
    engine->deactivateProject(progress);
    EXPECT_EQ(rebuilds.count(), 2) << "the deactivation's clear is seen too";
}

// --- Remote site ------------------------------------------------------------------------

} // namespace zelvo_app_engine_test
