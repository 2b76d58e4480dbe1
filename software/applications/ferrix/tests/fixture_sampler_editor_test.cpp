/*
 * Checks how the selection, the current scene and the mouse steer the sampler editor, and what a
 * grid edit leaves in the archive and on the undo stacks. The grid edits follow one path: a space
 * is selected alone, the edit action enters the editing state, and moves and resizes are stored at
 * once while the editor's own undo stack is active. Committing changes turns them into one entry
 * of the project stack; cancelling puts the stored geometry back. State changes can wait as queued
 * calls of the state machine, so the helpers flush them before a test looks at the result.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "archive/archive_exception.h"
#include "appengine/scene_editor.h"
#include "fixture_sampler_test_support.h"
#include "groups/group.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/geometry/geometry_helpers.h"
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "scenes/scene.h"

namespace fixture_sampler_editor_test {
namespace {

using fixture_sampler_test::FixtureSamplerTest;

class FixtureSamplerEditorTest : public FixtureSamplerTest
{
protected:
    // The base set-up comes first, since the engine it provides is used on the next line. A failed
    // assertion here keeps the test body from running, so the tests use the editor without
    // checking the pointer again.
    void SetUp() override
    {
        FixtureSamplerTest::SetUp();
        editor = engine->canvasServices().fixtureSamplerEditor();
        ASSERT_NE(editor, nullptr);
    }

    // Targets the space by selecting it alone and starts a grid edit with the edit action.
    void beginEdit()
    {
        selectSpace(SPACE);
        ASSERT_TRUE(editor->editAction()->isEnabled());
        editor->editAction()->trigger();
        // The transition may still be queued after the trigger. Without the flush the check below
        // could find the machine in its old state.
        ZelvoStateMachine::flushQueuedCalls(machine);
        ASSERT_TRUE(isActive(QStringLiteral("EditSpaceFixtureSampler")));
    }

    // Ends a grid edit by the commit or the cancel action. The flush lets the caller check the
    // state, the stacks and the selection straight afterwards.
    void finish(QAction* action)
    {
        action->trigger();
        ZelvoStateMachine::flushQueuedCalls(machine);
    }

    // The count alone would accept a single wrong space, and the bit alone would accept further
    // spaces beside the right one, so both are needed.
    bool spaceSelectedAlone() const
    {
        const auto& spaces = engine->editingContext().selectionManager()->selection(FixtureSamplerEditor::SPACE_ARRAY);
        return spaces.count() == 1 && spaces.test(size_t(SPACE));
    }

    // Borrowed from the engine in SetUp and not deleted here.
    FixtureSamplerEditor* editor = nullptr;
};

// Walks through no selection, one space, two spaces, another single space and an empty selection.
// Without a target the space id is -1 and the edit action is disabled, but it stays visible.
TEST_F(FixtureSamplerEditorTest, TheSingleSelectedSpaceIsTheTarget)
{
    EXPECT_EQ(editor->spaceId(), -1);
    EXPECT_FALSE(editor->editAction()->isEnabled());
    EXPECT_TRUE(editor->editAction()->isVisible()) << "shown while Select is active";
    EXPECT_EQ(editor->editAction()->text(), QStringLiteral("Edit pixel grid..."));

    selectSpace(SPACE);
    EXPECT_EQ(editor->spaceId(), SPACE);
    EXPECT_EQ(editor->samplerId(), SAMPLER);
    EXPECT_TRUE(editor->editAction()->isEnabled());
    EXPECT_EQ(editor->stateText().titleText(), QStringLiteral("Editing matrix for Lobby..."));
    // The pair is rows, then columns: one row of four, which gives the four cells checked next.
    EXPECT_EQ(editor->renderer()->grid(), (std::pair<uint16_t, uint16_t>(1, 4))) << "the renderer is loaded";
    EXPECT_EQ(editor->renderer()->cells().size(), 4);

    // Select adds to the selection here, so SPACE and OTHER_SPACE are now both selected and
    // neither is preferred.
    engine->editingContext().selectionManager()->selectSpace(Archive::ObjectId(OTHER_SPACE), SelectionManager::Select);
    EXPECT_EQ(editor->spaceId(), -1) << "two spaces: no target";
    EXPECT_FALSE(editor->editAction()->isEnabled());

    // The helper replaces the two selected spaces by this one, so there is a target again.
    selectSpace(OTHER_SPACE);
    EXPECT_EQ(editor->samplerId(), OTHER_SAMPLER);
    engine->editingContext().selectionManager()->clearAll();
    EXPECT_EQ(editor->spaceId(), -1);
}

TEST_F(FixtureSamplerEditorTest, MovesDuringAGridEditCommitAsOneProjectEntry)
{
    beginEdit();
    EXPECT_FALSE(engine->editingContext().selectionManager()->isSelected(FixtureSamplerEditor::SPACE_ARRAY, SPACE))
        << "the space is deselected while its grid is edited";
    EXPECT_EQ(undo().activeStack(), editor->undoStack());
    EXPECT_TRUE(engine->workspaceServices().fixtureSamplerPropertyModel()->samplers().test(SAMPLER));

    // The three moves go to x = 160, 170 and 180. Each is a change of its own to the stored
    // sampler, and the last one wins.
    for (int step = 1; step <= 3; ++step)
        editor->moveSampler(QPointF(150 + 10 * step, 50));
    EXPECT_EQ(storedGeometry()->position, QPointF(180, 50));
    EXPECT_EQ(editor->renderer()->position(), QPointF(180, 50)) << "the drawing follows the stored sampler";
    // The geometry is already stored at this point, but the project's history knows nothing of it
    // until the commit.
    EXPECT_EQ(projectStack().count(), 0);

    finish(editor->commitAction());
    EXPECT_TRUE(isActive(QStringLiteral("Select")));
    EXPECT_EQ(undo().activeStack(), &projectStack());
    // The single steps are gone after the commit. They live on as the one project entry, so a
    // project undo takes back all three moves together.
    EXPECT_EQ(editor->undoStack()->count(), 0);
    ASSERT_EQ(projectStack().count(), 1);
    EXPECT_TRUE(spaceSelectedAlone()) << "the space is selected again";
    EXPECT_TRUE(engine->workspaceServices().fixtureSamplerPropertyModel()->samplers().none());

    projectStack().undo();
    // Empty geometry, not the position (170, 50) of the second move: the undo goes back to the
    // state before beginEdit.
    EXPECT_FALSE(storedGeometry()) << "the grid as it was before the grid edit";
    projectStack().redo();
    EXPECT_EQ(storedGeometry()->position, QPointF(180, 50));
}

// Uses a move and a resize, so the rollback has to take back more than one kind of change. The
// geometry was empty before the edit and has to be empty again, not merely set to some default.
TEST_F(FixtureSamplerEditorTest, CancellingRollsTheGridEditBackWithoutAnEntry)
{
    beginEdit();
    editor->moveSampler(QPointF(100, 0));
    editor->resizeSampler(QPointF(120, 10), QSizeF(500, 200));
    ASSERT_TRUE(storedGeometry());

    finish(editor->cancelAction());
    EXPECT_TRUE(isActive(QStringLiteral("Select")));
    EXPECT_FALSE(storedGeometry());
    EXPECT_EQ(projectStack().count(), 0);
    EXPECT_TRUE(spaceSelectedAlone());

    // Escape rolls back as well; an edit without changes commits nothing.
    beginEdit();
    editor->moveSampler(QPointF(7, 7));
    escape();
    EXPECT_FALSE(storedGeometry());
    // Nothing is changed between start and commit, so the commit must not leave an empty entry on
    // the project stack.
    beginEdit();
    finish(editor->commitAction());
    EXPECT_EQ(projectStack().count(), 0);
}

// A rollback that cannot be stored is reported, and what the grid edit left in the project
// becomes one undo entry, which also marks the project modified.
TEST_F(FixtureSamplerEditorTest, AFailedRollbackIsReportedAndKeptAsAnUndoEntry)
{
    std::vector<int> errors;
    int modified = 0;
    const auto savedError = Korvel::archiveErrorHook;
    const auto savedAfter = Korvel::afterCommandHook;
    Korvel::archiveErrorHook = [&](const QString&, const Archive::archive_exception& error) {
        errors.push_back(int(error.code()));
    };
    Korvel::afterCommandHook = [&] { ++modified; };

    beginEdit();
    editor->moveSampler(QPointF(90, 40));
    // The move above may already have run the hook, so the count starts again here. What it shows
    // at the end then comes from the failed rollback and what follows it.
    modified = 0;
    {
        // Leaving the mode while the thread announces a commit: the rollback's edit cannot
        // open there.
        Archive::ArrayTransponder groups(Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { escape(); });
        Archive::EditContext context;
        // The new group is there just to make the commit announce a change of the group array,
        // which runs the lambda above and with it escape().
        addNewObject(500, new Group());
        context.commit();
    }
    // The mode is left even though its rollback failed, so the editor does not hang in the editing
    // state.
    EXPECT_TRUE(isActive(QStringLiteral("Select")));
    EXPECT_EQ(errors.size(), 1u) << "the failure is reported";
    EXPECT_EQ(storedGeometry()->position, QPointF(90, 40)) << "the changes stayed";
    // Delivers what was posted during the commit, so that an entry pushed by a posted call is on
    // the stack before it is counted.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(projectStack().count(), 1) << "an undo entry holds them";
    EXPECT_GE(modified, 1) << "the project is marked modified";
    // The entry reaches back to the start of the grid edit, so undoing it does what the rollback
    // could not: the geometry is empty again.
    projectStack().undo();
    EXPECT_FALSE(storedGeometry());

    Korvel::archiveErrorHook = savedError;
    Korvel::afterCommandHook = savedAfter;
}

// A target needs a space and its sampler. Only the sampler is removed here, with no change to the
// selection, yet the space id drops to -1 as well.
TEST_F(FixtureSamplerEditorTest, DeletingTheTargetsSamplerClearsTheTarget)
{
    selectSpace(SPACE);
    ASSERT_EQ(editor->samplerId(), SAMPLER);
    Archive::EditContext context;
    Archive::remove(FixtureSampler::ARRAY_ID, Archive::get<FixtureSampler>(SAMPLER));
    context.commit();
    EXPECT_EQ(editor->spaceId(), -1);
    EXPECT_EQ(editor->samplerId(), -1);
    EXPECT_FALSE(editor->editAction()->isEnabled());
}

// The target follows the current scene's location here, while the scene's type decides whether the
// edit action shows. All three scenes lie in SPACE, so the target stays the same from scene to
// scene and only the visibility changes.
TEST_F(FixtureSamplerEditorTest, InTheSceneEditorTheCurrentScenesSpaceIsTheTarget)
{
    {
        Archive::EditContext context;
        // The first pair is written out because the element type of the list is deduced from it;
        // the bare braces that follow give no type of their own.
        for (const auto& [id, type] : {std::pair<int, uint8_t>(1, Scene::Dynamic), {2, Scene::Static},
                                       {3, Scene::Timeline}}) {
            auto* scene = new Scene();
            scene->type = type;
            scene->location = SpaceLocation(SPACE, QPointF(0, 0));
            addNewObject(Archive::ObjectId(id), scene);
        }
        context.commit();
    }
    SceneEditor* scenes = engine->editingContext().sceneEditor();
    ASSERT_NE(scenes, nullptr);
    QSignalSpy changed(scenes, &SceneEditor::currentSceneChanged);

    scenes->setCurrentScene(1);
    EXPECT_EQ(editor->spaceId(), SPACE);
    EXPECT_TRUE(editor->editAction()->isVisible()) << "a dynamic scene";
    scenes->setCurrentScene(2);
    EXPECT_FALSE(editor->editAction()->isVisible()) << "a static scene";
    EXPECT_EQ(editor->spaceId(), SPACE);
    scenes->setCurrentScene(3);
    EXPECT_FALSE(editor->editAction()->isVisible()) << "a timeline scene";
    scenes->setCurrentScene(Archive::INVALID_OBJECT);
    EXPECT_EQ(editor->spaceId(), -1);
    EXPECT_FALSE(editor->editAction()->isVisible());
    // One signal for each of the four calls so far: scenes 1, 2 and 3, then the invalid id.
    EXPECT_EQ(changed.count(), 4);
    scenes->setCurrentScene(Archive::INVALID_OBJECT);
    EXPECT_EQ(changed.count(), 4) << "no change, no signal";
}

// Plays a move and a resize through the renderer's mouse handlers and checks what the editor
// stores. Plan coordinates are the space's coordinates plus (1000, 2000).
TEST_F(FixtureSamplerEditorTest, TheRendererDragsTheGridThroughTheEditor)
{
    beginEdit();
    FixtureSamplerRenderer* renderer = editor->renderer();
    // The grid's centre (150, 50) lies at (1150, 2050) on the plan.
    const auto event = [](QEvent::Type type, QPointF scene, QPointF down) {
        auto e = std::make_unique<QGraphicsSceneMouseEvent>(type);
        e->setScenePos(scene);
        e->setButtonDownScenePos(Qt::LeftButton, down);
        e->setButtons(Qt::LeftButton);
        return e;
    };
    const QPointF grip(1160, 2060);
    // The hover comes before the press, as with a real mouse: it sets the edges, which tell a move
    // from a resize.
    renderer->mouseMoved(event(QEvent::GraphicsSceneMouseMove, grip, grip).get());
    EXPECT_EQ(renderer->edges(), FixtureSamplerRenderer::INSIDE);
    EXPECT_EQ(renderer->cursor().shape(), Qt::SizeAllCursor);
    renderer->mousePressed(event(QEvent::GraphicsSceneMousePress, grip, grip).get());
    EXPECT_EQ(renderer->mode(), FixtureSamplerRenderer::Moving);
    renderer->mouseMoved(event(QEvent::GraphicsSceneMouseMove, QPointF(1200, 2100), grip).get());
    renderer->mouseMoved(event(QEvent::GraphicsSceneMouseMove, QPointF(1260, 2060), grip).get());
    // Measured from the grip, 1260 - 1160 = 100 across and 0 down, so (150, 50) becomes (250, 50).
    // Adding up the two moves' offsets, (40, 40) and (100, 0), would give (290, 90) instead.
    EXPECT_EQ(storedGeometry()->position, QPointF(250, 50));
    EXPECT_EQ(editor->undoStack()->count(), 1) << "one drag, one step";
    renderer->mouseReleased(event(QEvent::GraphicsSceneMouseRelease, QPointF(1260, 2060), grip).get());
    EXPECT_EQ(renderer->mode(), FixtureSamplerRenderer::Idle);

    // The right edge (now at x = 1250 + 200) dragged 100 further out.
    const QPointF edge(1450, 2050);
    renderer->mouseMoved(event(QEvent::GraphicsSceneMouseMove, edge, edge).get());
    EXPECT_EQ(renderer->edges(), uint32_t(Korvel::RightEdge));
    EXPECT_EQ(renderer->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(renderer->indicator().isVisible());
    renderer->mousePressed(event(QEvent::GraphicsSceneMousePress, edge, edge).get());
    EXPECT_EQ(renderer->mode(), FixtureSamplerRenderer::Resizing);
    renderer->mouseMoved(event(QEvent::GraphicsSceneMouseMove, QPointF(1550, 2050), edge).get());
    EXPECT_EQ(storedGeometry()->size, QSizeF(500, 100));
    // The width grows from 400 to 500 while the centre moves by half of that, from 250 to 300. The
    // left edge is at 250 - 200 = 50 before and at 300 - 250 = 50 after.
    EXPECT_EQ(storedGeometry()->position, QPointF(300, 50)) << "the left edge stays";
    // Ends the resize without a release event, so a pointer that leaves the view does not leave
    // the renderer stuck in Resizing.
    renderer->pointerLeft();
    EXPECT_EQ(renderer->mode(), FixtureSamplerRenderer::Idle);
    finish(editor->commitAction());
    // The move and the resize were separate drags, but the commit joins them into one entry.
    EXPECT_EQ(projectStack().count(), 1);
}

} // namespace
} // namespace fixture_sampler_editor_test
