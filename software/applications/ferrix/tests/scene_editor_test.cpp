/*
 * Drives the engine's scene editor through editScene, its commit and cancel actions and the state
 * machine, then checks what is left in the archive, on the undo stacks and in the active mode.
 * Most edit tests follow one path: build a scene, open it, change its timeline straight in the
 * archive, leave the edit, and compare element counts and the project stack. The question asked on
 * leaving goes to a callback that logs its flag and returns a preset answer, so a test fixes the
 * outcome beforehand. Archive errors are counted through a global hook, which has to be put back
 * after the test.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/scene_editor.h"
#include "appengine/selection_filter.h"
#include "appengine/zelvo_app_events.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "archive/array_transponder.h"
#include "core/rgb_data.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/timeline_operations.h"
#include "ru_dev/timeline/timescale_model.h"
#include "scene_test_support.h"
#include "appengine/zelvo_selection_manager.h"
#include "widgets/rebuild_progress_action.h"

namespace scene_editor_test {

using Answer = SceneEditor::LeaveAnswer;
using scene_test::inContext;

// Opens the project and gives the tests their probes. The counters start empty in each test
// because gtest builds a new fixture object for each one.
class SceneEditorTest : public scene_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        editor = engine->editingContext().sceneEditor();
        machine = engine->editingContext().stateMachine();
        // The flush runs the calls still queued after the open request, so that a test finds the
        // machine in its resting mode, Arrange.
        machine->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(machine);
        // The callback reads answer when it is asked, not when it is installed, so a test can
        // change the reply between two attempts to leave the same edit.
        editor->setAsker([this](bool withCommit) {
            asked.push_back(withCommit);
            return answer;
        });
        // The hook is shared by the whole process. The old one is kept because the replacement
        // captures this and must not outlive the fixture.
        savedError = Korvel::archiveErrorHook;
        Korvel::archiveErrorHook = [this](const QString&, const Archive::archive_exception&) { ++errors; };
    }
    // Both callbacks hold a pointer to the fixture, so they are taken out first, while the editor
    // can still be reached, and the base class tears down last.
    void TearDown() override
    {
        Korvel::archiveErrorHook = savedError;
        editor->setAsker({});
        SceneTest::TearDown();
    }

    // findChild searches the whole tree below the machine, so nested states are found by their
    // object name too. A name that matches no state gives null and reads as not active.
    bool isActive(const char* name) const
    {
        const auto* state = machine->findChild<QAbstractState*>(QString::fromLatin1(name));
        return state && state->active();
    }
    // Leaves the mode through the state machine instead of the editor's own actions. The flush
    // makes the outcome visible as soon as this returns.
    void escape()
    {
        machine->postExitCurrentMode();
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
    // For a timeline scene contentId is the object id of its Timeline. The scene must exist,
    // because the result of the lookup is dereferenced directly.
    int32_t timelineOf(int32_t sceneId) const
    {
        return Archive::get<Scene>(Archive::ObjectId(sceneId))->contentId;
    }
    // Looks the timeline up again on each call, so the count reflects the archive after a commit,
    // a rollback or an undo and not an object fetched earlier.
    uint32_t elementCount(int32_t sceneId) const
    {
        return Archive::get<Timeline>(Archive::ObjectId(timelineOf(sceneId)))->elementCount();
    }
    // The stack that holds the finished steps of the project. While an edit is open the active
    // stack is the editor's own, so the two must not be mixed up in a comparison.
    QUndoStack& projectStack() { return *engine->editingContext().undoManager()->baseStack(); }

    SceneEditor* editor = nullptr;
    ZelvoStateMachine* machine = nullptr;
    // The default keeps the edit open. A test that wants to leave over recorded changes has to
    // choose Discard or Commit before it triggers the exit.
    Answer answer = Answer::Cancel;
    // One entry for each question, in order. The cancel action passes false; escape, opening
    // another scene and closing the project pass true, which allows Commit as an answer.
    std::vector<bool> asked;
    int errors = 0;
    std::function<void(const QString&, const Archive::archive_exception&)> savedError;
};

TEST_F(SceneEditorTest, OpeningIgnoresNoSceneTheOpenSceneAndContentScenes)
{
    const int32_t scene = makeTimelineScene(root);
    QSignalSpy changed(editor, &SceneEditor::currentSceneChanged);

    editor->editScene(-1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(isActive("Arrange"));

    editor->editScene(scene);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Archive::ObjectId>(), Archive::ObjectId(scene));
    EXPECT_TRUE(isActive("EditScene"));
    // Steps made during the edit go to the editor's stack, which lets the edit later be folded
    // into one project step or dropped as a whole.
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(), editor->undoStack());
    EXPECT_EQ(editor->rowModel()->timelineId(), timelineOf(scene));
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(scene));

    editor->editScene(scene);
    EXPECT_EQ(changed.count(), 1) << "the open scene again changes nothing";

    int32_t content = -1;
    // This scene has a real id, so its type is what sets the request apart from editScene(-1)
    // above.
    inContext([&] {
        auto off = Archive::create<Scene>();
        off->type = Scene::StaticContent;
        content = int32_t(off->objectId());
    });
    editor->editScene(content);
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(scene)) << "content scenes are never edited";
    EXPECT_TRUE(asked.empty());
}

TEST_F(SceneEditorTest, CommitFoldsTheEditIntoOneProjectStepAndAnUnchangedEditIntoNone)
{
    const int32_t scene = makeTimelineScene(root);
    // The later counts are relative to this one, so the test does not depend on what the set-up
    // left on the stack.
    const int before = projectStack().count();

    editor->editScene(scene);
    editor->commitAction()->trigger();
    EXPECT_EQ(projectStack().count(), before) << "nothing was recorded";
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_EQ(editor->currentSceneId(), Archive::INVALID_OBJECT);
    // The scene just left ends up selected, although currentSceneId is already invalid by then.
    EXPECT_TRUE(engine->editingContext().selectionManager()->isSelected(48, Archive::ObjectId(scene)));

    editor->editScene(scene);
    // No command is pushed on the editor's stack here, yet the commit below adds a step: what
    // decides is the changed archive, not the stack.
    addFrameArrayElement(scene);
    ASSERT_EQ(elementCount(scene), 1u);
    editor->commitAction()->trigger();
    ASSERT_EQ(projectStack().count(), before + 1);
    EXPECT_EQ(projectStack().text(projectStack().count() - 1), QStringLiteral("Edit Scene"));
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(), &projectStack());
    EXPECT_EQ(editor->rowModel()->timelineId(), -1) << "the rows are cleared";

    // The single step must carry the whole edit in both directions: the count goes from 1 to 0 on
    // undo and back to 1 on redo.
    projectStack().undo();
    EXPECT_EQ(elementCount(scene), 0u);
    projectStack().redo();
    EXPECT_EQ(elementCount(scene), 1u);
}

TEST_F(SceneEditorTest, CancelAsksOnlyOverChangesAndDiscardRestoresTheTimeline)
{
    const int32_t scene = makeTimelineScene(root);
    editor->editScene(scene);
    // The preset answer is still Cancel, which would keep the edit open. The mode ends all the
    // same, because with a clean stack nobody is asked.
    editor->cancelAction()->trigger();
    EXPECT_TRUE(asked.empty()) << "a clean stack is not asked about";
    EXPECT_TRUE(isActive("Arrange"));

    editor->editScene(scene);
    addFrameArrayElement(scene);
    // A recorded step makes the stack unclean, as a command of the edit does.
    editor->undoStack()->push(new QUndoCommand(QStringLiteral("step")));
    answer = Answer::Cancel;
    editor->cancelAction()->trigger();
    ASSERT_EQ(asked, std::vector<bool>{false});
    EXPECT_TRUE(isActive("EditScene")) << "Cancel keeps the edit";
    EXPECT_EQ(elementCount(scene), 1u);

    answer = Answer::Discard;
    // The pushed command is a bare QUndoCommand without any undo work of its own, so the count
    // going from 1 back to 0 cannot come from undoing the stack.
    editor->cancelAction()->trigger();
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_EQ(elementCount(scene), 0u) << "the recorder put the timeline back";
    EXPECT_FALSE(editor->elementEditor()->hasSelection());
}

TEST_F(SceneEditorTest, EscapeGoesThroughTheLeaveQuestion)
{
    const int32_t scene = makeTimelineScene(root);
    const int before = projectStack().count();
    editor->editScene(scene);
    addFrameArrayElement(scene);
    editor->undoStack()->push(new QUndoCommand(QStringLiteral("step")));

    answer = Answer::Cancel;
    escape();
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_TRUE(isActive("EditScene"));

    answer = Answer::Commit;
    // The refused escape has left the edit usable, so a second one asks again. With Commit it ends
    // as the commit action does, with one project step and no current scene.
    escape();
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_EQ(projectStack().count(), before + 1);
    EXPECT_EQ(elementCount(scene), 1u);
    EXPECT_EQ(editor->currentSceneId(), Archive::INVALID_OBJECT);
}

// Opening another scene over an edit with changes asks, as every way out of the mode does.
TEST_F(SceneEditorTest, OpeningAnotherSceneOverChangesAsksFirst)
{
    const int32_t a = makeTimelineScene(root);
    const int32_t b = makeTimelineScene(childB);
    editor->editScene(a);
    editor->editScene(b);
    EXPECT_TRUE(asked.empty()) << "an edit without changes ends unasked";
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(b));

    addFrameArrayElement(b);
    editor->undoStack()->push(new QUndoCommand(QStringLiteral("step")));
    answer = Answer::Cancel;
    editor->editScene(a);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(b)) << "Cancel keeps the open edit";

    // Taken only now, after the switch from a to b, so that the one extra step expected below can
    // come only from committing b.
    const int before = projectStack().count();
    answer = Answer::Commit;
    // Committing b and opening a happen in one call: b keeps its 1 element, the project gains one
    // step, and the mode is still EditScene, now for a.
    editor->editScene(a);
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(a));
    EXPECT_EQ(projectStack().count(), before + 1);
    EXPECT_EQ(elementCount(b), 1u);
    EXPECT_TRUE(isActive("EditScene"));
}

TEST_F(SceneEditorTest, LeavingTheModeOtherwiseStillAsksAboutChanges)
{
    const int32_t scene = makeTimelineScene(root);
    editor->editScene(scene);
    addFrameArrayElement(scene);
    editor->undoStack()->push(new QUndoCommand(QStringLiteral("step")));
    answer = Answer::Discard;
    // No flush follows, so the question, the rollback and the end of the edit must all have
    // happened before this call returns.
    machine->postCloseProject();
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(editor->currentSceneId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(elementCount(scene), 0u);
}

TEST_F(SceneEditorTest, AFailedDiscardIsReportedAndTheEditStaysOpen)
{
    const int32_t scene = makeTimelineScene(root);
    editor->editScene(scene);
    addFrameArrayElement(scene);
    answer = Answer::Discard;
    {
        // Cancelled while the thread announces a commit: the rollback's edit cannot open.
        Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) {
            editor->cancelAction()->trigger();
        });
        // Creating the group sets off the transponder above, which triggers the cancel in the
        // middle of the announcement. The block ends the transponder's life before the second
        // cancel, whose rollback changes the group array again and would otherwise call back into
        // it.
        inContext([] { addNewObject(500, new Group()); });
    }
    // One failed rollback gives one report. The element it was to remove is still counted below,
    // so nothing was half undone.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(isActive("EditScene"));
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(scene));
    EXPECT_EQ(elementCount(scene), 1u);

    // The next discard still knows the state from before the edit, the group's too.
    editor->cancelAction()->trigger();
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_EQ(elementCount(scene), 0u);
    // The rollback also removes an object created elsewhere while the edit was open, not just the
    // changes to the edited timeline.
    EXPECT_FALSE(Archive::get<Group>(500));
}

// A dynamic scene's look plays from its timeline, where every change is stored at once:
// while it is edited the look editor sends nothing to the preview itself. Every way out of
// the edit switches that off again; a static scene is previewed by the editor.
TEST_F(SceneEditorTest, ADynamicSceneIsEditedInLiveMode)
{
    Editor* look = editor->lookEditor();
    ASSERT_NE(look, nullptr);
    const int32_t still = makeStatic(root);
    const int32_t dynamic = makeDynamic(root);

    // The reference case: an edit is open, yet live mode stays off because the scene is static.
    editor->editScene(still);
    EXPECT_FALSE(look->liveMode());
    // The static scene is left without a commit or cancel of its own. None of the edits in this
    // test records a change, which is why asked is still empty at the end.
    editor->editScene(dynamic);
    ASSERT_EQ(editor->currentSceneId(), Archive::ObjectId(dynamic));
    EXPECT_TRUE(look->liveMode());
    editor->commitAction()->trigger();
    EXPECT_FALSE(look->liveMode()) << "commit";

    editor->editScene(dynamic);
    EXPECT_TRUE(look->liveMode());
    editor->cancelAction()->trigger();
    EXPECT_FALSE(look->liveMode()) << "cancel";

    editor->editScene(dynamic);
    escape();
    EXPECT_FALSE(look->liveMode()) << "escape";

    editor->editScene(dynamic);
    // The edit mode goes on here with a different scene, so live mode has to be cleared by the
    // switch itself and not only when the mode ends.
    editor->editScene(still);
    EXPECT_FALSE(look->liveMode()) << "another scene";
    machine->postCloseProject();
    EXPECT_FALSE(look->liveMode());
    EXPECT_TRUE(asked.empty());
}

// The "SceneEditor" mode's selection filter reads the engine's scene editor: while a static
// or dynamic scene is open it admits that edit's fixtures, and nothing otherwise.
TEST_F(SceneEditorTest, TheSelectionFilterReadsTheOpenEditOfTheEnginesSceneEditor)
{
    SceneEditScope* scope = engine->sceneEditScope();
    // As long as no other scope is set, the engine hands out the editor itself, seen through its
    // base interface.
    ASSERT_EQ(scope, static_cast<SceneEditScope*>(editor));
    EXPECT_FALSE(scope->hasEditedScene());

    const int32_t still = makeStatic(root);
    editor->editScene(still);
    ASSERT_TRUE(scope->hasEditedScene());
    // The scope passes on the scene's raw type number: 0 for this static scene and 2 for the
    // timeline scene opened below.
    EXPECT_EQ(scope->editedSceneType(), 0);
    // Addresses are compared, because the scope has to return the editor's own sets. Equal copies
    // would pass a comparison by value but fall behind as the edit changes.
    EXPECT_EQ(&scope->editableFixtures(), &editor->fixtures());
    EXPECT_EQ(&scope->editableFixtureElements(), &editor->fixtureElements());

    const int32_t timeline = makeTimelineScene(root);
    editor->editScene(timeline);
    EXPECT_EQ(scope->editedSceneType(), 2);
    // The filter takes a function instead of a pointer, so it can reach whichever scope the engine
    // holds when the function is called.
    SceneEditorSelectionFilter filter([this] { return engine->sceneEditScope(); });
    EXPECT_FALSE(filter.acceptsObject(2, 0)) << "a timeline scene admits no selection";

    // Reports no open edit and returns the same empty set for both queries. The checks below use
    // just its address.
    struct StandIn : SceneEditScope
    {
        bool hasEditedScene() const override { return false; }
        uint8_t editedSceneType() const override { return 0; }
        const bitvector& editableFixtures() const override { return none; }
        const bitvector& editableFixtureElements() const override { return none; }
        bitvector none;
    } standIn;
    engine->setSceneEditScope(&standIn);
    EXPECT_EQ(engine->sceneEditScope(), &standIn);
    // The scope set above is a local object, so the engine has to let go of it before the test
    // returns.
    engine->setSceneEditScope(nullptr);
    EXPECT_EQ(engine->sceneEditScope(), static_cast<SceneEditScope*>(editor)) << "null returns to the editor";
}

// Committing a static scene stores its look first; when that store cannot be written the
// error is reported and the edit stays open with its look, instead of being lost.
TEST_F(SceneEditorTest, AFailedStoreOfTheLookIsReportedAndTheEditStaysOpen)
{
    const int32_t still = makeStatic(root);
    const int before = projectStack().count();
    editor->editScene(still);
    ASSERT_EQ(editor->currentSceneId(), Archive::ObjectId(still));
    {
        Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) {
            editor->commitAction()->trigger();
        });
        // Creating the group triggers the commit from inside the change announcement, where the
        // look cannot be stored. As in the discard test, the block removes the transponder before
        // the next attempt.
        inContext([] { addNewObject(501, new Group()); });
    }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(isActive("EditScene"));
    EXPECT_EQ(editor->currentSceneId(), Archive::ObjectId(still));
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack(),
              editor->undoStack()) << "the edit's own stack again";
    // The failed attempt must leave no trace on the project stack, or undo would offer a step for
    // an edit that is still open.
    EXPECT_EQ(projectStack().count(), before);

    // The same action now runs outside any announcement and succeeds. The error count therefore
    // stays at the 1 from before.
    editor->commitAction()->trigger();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(isActive("Arrange"));
    EXPECT_EQ(projectStack().count(), before + 1) << "the group is part of the edit";
}

TEST_F(SceneEditorTest, TheTimeScaleFollowsTheTimelineLength)
{
    const int32_t scene = makeTimelineScene(root);
    editor->editScene(scene);
    // A newly opened timeline is shown at full length, so the end of the scale equals the length.
    const int64_t length = Archive::get<Timeline>(Archive::ObjectId(timelineOf(scene)))->getLength();
    EXPECT_EQ(editor->timescale()->length().count(), length);
    EXPECT_EQ(editor->timescale()->end().count(), length);

    inContext([&] {
        PellixOperations::setTimelineLength(*Archive::edit<Timeline>(Archive::ObjectId(timelineOf(scene))), 45000);
    });
    // The notification is called directly, after the new length is in the archive. The scale then
    // takes it over: start stays at 0, while length and end both become 45000.
    editor->onTimelinesChanged();
    EXPECT_EQ(editor->timescale()->length().count(), 45000);
    EXPECT_EQ(editor->timescale()->start().count(), 0);
    EXPECT_EQ(editor->timescale()->end().count(), 45000);
}

TEST_F(SceneEditorTest, ThePaletteTakesEachColourOnceAndMarksTheProjectModified)
{
    // Counts the modified events on their way to the application object. Returning false lets them
    // travel on to their receiver.
    struct Counter : QObject
    {
        int modified = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == SetProjectModifiedEvent::eventType())
                ++modified;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const RGBData red(255, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
    editor->addPaletteColour(red);
    // A repeated colour must change neither the palette nor the project: two calls give size 1 and
    // one event. The two removals below work alike and bring the total to 2, not 4.
    editor->addPaletteColour(red);
    // The events wait in the application's queue, so they are delivered here before the counter is
    // read.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    EXPECT_EQ(editor->palette()->colours().size(), 1);
    EXPECT_EQ(counter.modified, 1);
    editor->removePaletteColour(red);
    editor->removePaletteColour(red);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    EXPECT_EQ(editor->palette()->colours().size(), 0);
    EXPECT_EQ(counter.modified, 2);
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// One slider drag: changes with one sequence number are one undo step, whose undo gives
// back the look from before the first change.
TEST_F(SceneEditorTest, LookChangesOfOneSequenceMergeIntoOneStep)
{
    Editor* look = editor->lookEditor();
    // A stack of its own keeps the count free of other steps. It owns the commands pushed on it
    // and deletes one that has been merged into its predecessor.
    QUndoStack stack;
    Look before;
    before.clear();
    before.setFadeTime(100);
    stack.push(new ModifyEditorLookCommand(look, before, 7));
    Look middle;
    middle.clear();
    middle.setFadeTime(200);
    // QUndoStack tries to merge a pushed command with the top one when both share an id other than
    // -1. Here 7 meets 7, so the count stays at 1.
    stack.push(new ModifyEditorLookCommand(look, middle, 7));
    EXPECT_EQ(stack.count(), 1) << "the same sequence merges";
    // The id is the same once more, so it is the sequence number, 8 against 7, that makes the
    // command refuse the merge.
    stack.push(new ModifyEditorLookCommand(look, middle, 8));
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("Modify Scene"));
    EXPECT_EQ(stack.command(0)->id(), stack.command(1)->id()) << "one id for the class";
}

TEST_F(SceneEditorTest, TheEngineShowsTheSceneEditorsRebuildIndicator)
{
    // Both sides must name the same action, or the engine would show an indicator that the
    // editor's rebuild does not move.
    EXPECT_EQ(engine->simulationServices().rebuildProgressAction(), editor->rebuildProgressAction());
}

} // namespace scene_editor_test
