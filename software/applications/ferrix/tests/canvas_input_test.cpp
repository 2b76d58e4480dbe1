#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include "appengine/zelvo_state_change_event.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_space_item.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "plan_scene_test_support.h"
#include "widgets/zelvo_plan_view.h"

namespace canvas_input_test {

using fixture_commands_test::inContext;

// A room of the project space with a scene in it, shown at 100 % in an offscreen view; the
// tests press, move and release real mouse buttons and keys on the view.
class CanvasInputTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        // A site at the canvas's own scale, in millimetres, seen at 10 %.
        inContext([&] {
            Archive::edit<Space>(space)->outline = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}};
        });
        room = addSpace(QRectF(500, 500, 3000, 3000), int32_t(space));
        inContext([&] {
            auto stored = Archive::create<Scene>();
            stored->userId = UserObjectId(1, QString());
            stored->type = Scene::Static;
            stored->location = SpaceLocation(room, QPointF(2500, 2500));
            scene = stored->objectId();
        });
        post(OpenProjectEvent::type());
        load();
        engine->planScene()->setSnapToGridSpacing(false);
        view = std::make_unique<ZelvoPlanView>(*engine);
        view->resize(400, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->controller()->setZoom(10);
        view->controller()->setCenter(QPointF(2000, 2000));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        QTest::keyRelease(view->viewport(), Qt::Key_Control);
        view.reset();
        PlanSceneTest::TearDown();
    }

    QWidget* port() { return view->viewport(); }
    QPoint at(const QPointF& scenePoint) { return view->mapFromScene(scenePoint); }
    // Where the pointer lands on the canvas when it is put at the point.
    QPointF hit(const QPointF& scenePoint) { return view->mapToScene(at(scenePoint)); }
    int mode() { return engine->planScene()->interactionMode(); }
    UndoManager& undoManager() { return *engine->undoManager(); }
    QStringList steps()
    {
        QStringList texts;
        for (int i = 0; i < undoManager().baseStack()->count(); ++i)
            texts << undoManager().baseStack()->text(i);
        return texts;
    }
    // Presses at a point and moves in several steps to another, as a hand does.
    void dragFrom(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(port(), Qt::LeftButton, modifiers, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(port(), at(from + (to - from) * (i / 4.0)));
    }

    std::unique_ptr<ZelvoPlanView> view;
    Archive::ObjectId room = 0;
    Archive::ObjectId scene = 0;
};

TEST_F(CanvasInputTest, ClicksOfAnArmedScenePainterPlaceScenesAndCtrlKeepsItArmed)
{
    engine->scenePainter()->setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    ASSERT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    QTest::keyPress(view->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, at(QPointF(1000, 1000)));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::ControlModifier, at(QPointF(2000, 1500)));
    ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
    EXPECT_EQ(Archive::objectCount(48), 3u);
    EXPECT_EQ(mode(), ZelvoPlanScene::ScenePainting);
    QTest::keyRelease(view->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
}

TEST_F(CanvasInputTest, DraggingASceneMovesItAndCtrlDuringTheDragCopiesIt)
{
    ZelvoPlanSceneItem* item = engine->planScene()->sceneItem(int32_t(scene));
    ASSERT_NE(item, nullptr);
    const QPointF start = item->scenePos();
    dragFrom(start, start + QPointF(400, 200));
    EXPECT_EQ(mode(), ZelvoPlanScene::SceneMoving);
    EXPECT_TRUE(item->isDimmed());
    // Ctrl while dragging: the cursor offers a copy and the original shows at full strength.
    QTest::keyPress(port(), Qt::Key_Control);
    EXPECT_FALSE(item->isDimmed());
    EXPECT_EQ(port()->cursor().shape(), Qt::DragCopyCursor);
    QTest::keyRelease(port(), Qt::Key_Control);
    EXPECT_TRUE(item->isDimmed());
    EXPECT_EQ(port()->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(start + QPointF(400, 200)));
    ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    const QPointF moved = hit(start + QPointF(400, 200)) - QPointF(500, 500);
    EXPECT_EQ(Archive::get<Scene>(scene)->location.position, moved);

    const QPointF from = item->scenePos();
    dragFrom(from, from + QPointF(-400, -200));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::ControlModifier, at(from + QPointF(-400, -200)));
    ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
    EXPECT_EQ(Archive::objectCount(48), 2u);
    EXPECT_EQ(Archive::get<Scene>(scene)->location.position, moved);
}

TEST_F(CanvasInputTest, EscapeDuringASpaceDragPutsItBackAndAReleaseCommitsAnother)
{
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    post(ActivateSpaceEditorEvent::type());
    const QPointF press(1000, 1000);
    dragFrom(press, QPointF(1300, 800));
    EXPECT_EQ(mode(), ZelvoPlanScene::SpaceMoving);
    EXPECT_EQ(engine->planScene()->spaceStore().item(room)->pos(),
              QPointF(500, 500) + hit(QPointF(1300, 800)) - hit(press));
    QTest::keyClick(port(), Qt::Key_Escape);
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    EXPECT_EQ(engine->planScene()->spaceStore().item(room)->pos(), QPointF(500, 500));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1300, 800)));
    EXPECT_TRUE(engine->spaceEditor()->isEditing());
    EXPECT_TRUE(selection().isSelected(45, room));

    // Pressed elsewhere, or the press would count as a double click.
    const QPointF again(1100, 1100);
    dragFrom(again, QPointF(1200, 1300));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1200, 1300)));
    EXPECT_EQ(Archive::get<Space>(room)->location.position, QPointF(500, 500) + hit(QPointF(1200, 1300)) - hit(again));
    EXPECT_EQ(steps().count(QStringLiteral("Set Space Position")), 1);
}

TEST_F(CanvasInputTest, APressOnASelectedEdgeAddsAVertexAndTheSamePressDragsIt)
{
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    post(ActivateSpaceEditorEvent::type());
    // From inside the room onto its top edge.
    QTest::mouseMove(port(), at(QPointF(1000, 900)));
    QTest::mouseMove(port(), at(QPointF(1000, 505)));
    ASSERT_EQ(mode(), ZelvoPlanScene::VertexInsertHover);
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1000, 505)));
    EXPECT_EQ(Archive::get<Space>(room)->outline.size(), 6u);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mode(), ZelvoPlanScene::HandleDragging);
    QTest::mouseMove(port(), at(QPointF(1000, 800)));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1000, 800)));
    EXPECT_EQ(mode(), ZelvoPlanScene::Idle);
    const std::vector<QPointF> outline = Archive::get<Space>(room)->outline;
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_EQ(outline[1] + Archive::get<Space>(room)->location.position, hit(QPointF(1000, 800)));
    const QStringList done = steps();
    ASSERT_GE(done.size(), 2);
    EXPECT_EQ(done[done.size() - 2], QStringLiteral("Add Space Vertex"));
    EXPECT_EQ(done.last(), QStringLiteral("Move Space Vertex"));
}

TEST_F(CanvasInputTest, ThePreviewHidesWhenThePointerLeavesTheViewAndComesBackWithIt)
{
    ScenePainter& painter = *engine->scenePainter();
    painter.setSceneType(Scene::Dynamic);
    post(ActivateScenePainterEvent::type());
    QTest::mouseMove(port(), at(QPointF(1500, 1500)));
    ASSERT_TRUE(painter.preview()->isVisible());
    GraphicsSceneLeaveEvent leave(view.get());
    QCoreApplication::sendEvent(engine->planScene(), &leave);
    EXPECT_FALSE(painter.preview()->isVisible());
    GraphicsSceneEnterEvent enter(view.get(), QPointF(2000, 1000));
    QCoreApplication::sendEvent(engine->planScene(), &enter);
    EXPECT_TRUE(painter.preview()->isVisible());
    EXPECT_EQ(painter.preview()->pos(), snapScenePoint(engine->planScene(), QPointF(2000, 1000), Qt::NoModifier));
}

} // namespace canvas_input_test
