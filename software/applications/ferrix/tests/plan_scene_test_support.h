/*
 * Gives plan-scene tests a project whose canvas can be loaded, filled and clicked on. The fixture
 * adds change routing on top of the base fixture's engine, so edits made through inContext reach
 * the canvas without a test passing them on. A test usually calls load() first, adds spaces or
 * scenes, sends a press() to the scene it got back, and reads the result through selection().
 */
#pragma once

#include <memory>

#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <gtest/gtest.h>

#include "appengine/plan/space_meta_data.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/plan_item_masks.h"
#include "canvas/zelvo_plan_scene.h"
#include "engine_change_routing.h"
#include "fixture_commands_test_support.h"
#include "groups/space.h"
#include "scenes/scene.h"

namespace plan_scene_test {

using fixture_commands_test::inContext;

// The shared project (space 0 from 0,0 to 200,200 and three fixture types) and an engine
// whose canvas hears the commits of the arrays it follows, as the application routes them.
class PlanSceneTest : public fixture_commands_test::FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        // The routing is constructed from *engine, so the base set-up has to come first, and
        // TearDown drops the routing before the base tear-down runs.
        FixtureCommandsTest::SetUp();
        routing.reset(new EngineChangeRouting(*engine, {4, 45, 48, 50, 23, 51}, {{35, 14}}));
    }

    void TearDown() override
    {
        routing.reset();
        FixtureCommandsTest::TearDown();
    }

    // The canvas of the project as an activation builds it.
    ZelvoPlanScene& load()
    {
        // The space facts are rebuilt and the visibility masks loaded before loadProject() builds
        // the canvas.
        engine->workspaceServices().spaceMetaData()->rebuild();
        engine->canvasServices().planItemVisibilityMasks()->loadState();
        engine->canvasServices().planScene()->loadProject();
        return *engine->canvasServices().planScene();
    }

    // The rectangle is split into a position and an outline that starts at the origin: QRectF(10,
    // 20, 30, 40) becomes a space at (10, 20) with a polygon from (0, 0) to (30, 40).
    Archive::ObjectId addSpace(const QRectF& rect, int32_t parent)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            id = Archive::ObjectId(
                PellixOperations::createSpace(rect.topLeft(), QPolygonF(QRectF(QPointF(), rect.size())), parent));
        });
        // Runs after inContext has returned, so that the rebuilt facts can include the new space.
        engine->workspaceServices().spaceMetaData()->rebuild();
        return id;
    }

    Archive::ObjectId addScene(uint8_t type, const QPointF& at = QPointF(150, 150))
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            // The user number follows the object count of array 48, so scenes added one after
            // another get different numbers.
            scene->userId = UserObjectId(uint32_t(Archive::objectCount(48)) + 1, QString());
            scene->type = type;
            scene->location = SpaceLocation(Archive::ObjectId(space), at);
            id = scene->objectId();
        });
        return id;
    }

    // The event is handed to the caller unsent. Both button and buttons are set, since the first
    // names the button that caused the event and the second the buttons held down.
    static std::unique_ptr<QGraphicsSceneMouseEvent> press(const QPointF& at,
                                                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto event = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMousePress);
        event->setScenePos(at);
        event->setButton(Qt::LeftButton);
        event->setButtons(Qt::LeftButton);
        event->setModifiers(modifiers);
        return event;
    }

    ZelvoSelectionManager& selection() { return *engine->editingContext().selectionManager(); }
    // Bound to array 4; a selection in another array has to be asked for through selection().
    bool instanceSelected(Archive::ObjectId id) { return selection().isSelected(4, id); }

    void post(QEvent::Type type)
    {
        engine->editingContext().stateMachine()->postEvent(new QEvent(type));
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    }

    std::unique_ptr<EngineChangeRouting> routing;
};

} // namespace plan_scene_test
