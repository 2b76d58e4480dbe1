// The grid the canvas finds the item under the pointer with: at every point it must give
// the same items, in the same order, as Qt's walk over the whole scene, also right after
// items moved, turned, changed shape, were hidden, added or removed.

#include <gtest/gtest.h>

#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "canvas/plan_item_index.h"
#include "canvas/plan_item_masks.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "plan_scene_test_support.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"

namespace plan_item_index_test {
namespace {

using fixture_commands_test::inContext;

class PlanItemIndexTest : public plan_scene_test::PlanSceneTest
{
protected:
    // Qt's answer, kept to the kinds the canvas picks from.
    static QList<QGraphicsItem*> walked(const ZelvoPlanScene& canvas, const QPointF& at,
                                        const QTransform& view = QTransform())
    {
        QList<QGraphicsItem*> result;
        for (QGraphicsItem* item : canvas.items(at, Qt::IntersectsItemShape, Qt::DescendingOrder, view)) {
            if (ZelvoPlanScene::kindOf(item))
                result.append(item);
        }
        return result;
    }

    // Every point of a grid over the canvas and a little beyond, at a step that does not
    // divide the item sizes, so that edges are met off and on.
    static void expectSameEverywhere(ZelvoPlanScene& canvas, const char* when, const QTransform& view = QTransform())
    {
        SCOPED_TRACE(when);
        int differences = 0;
        int nonEmpty = 0;
        for (double y = -20; y < 240 && differences < 5; y += 3.7) {
            for (double x = -20; x < 240 && differences < 5; x += 3.3) {
                const QPointF at(x, y);
                const QList<QGraphicsItem*> expected = walked(canvas, at, view);
                const QList<QGraphicsItem*> found = canvas.pickableItemsAt(at, view);
                nonEmpty += expected.isEmpty() ? 0 : 1;
                if (found != expected) {
                    ++differences;
                    ADD_FAILURE() << "at " << x << "," << y << ": " << found.size() << " items, Qt walks "
                                  << expected.size();
                }
            }
        }
        EXPECT_GT(nonEmpty, 100) << "the grid of points meets the items";
    }

    Archive::ObjectId addSceneAt(const QPointF& at, Archive::ObjectId in)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->userId = UserObjectId(uint32_t(Archive::objectCount(48)) + 1, QString());
            scene->type = Scene::Static;
            scene->location = SpaceLocation(in, at);
            id = scene->objectId();
        });
        return id;
    }
};

TEST_F(PlanItemIndexTest, TheGridAnswersAsQtsWalkWhateverChanges)
{
    const Archive::ObjectId room = addSpace(QRectF(20, 20, 120, 100), int32_t(space));
    const Archive::ObjectId nook = addSpace(QRectF(10, 10, 40, 40), int32_t(room));
    std::vector<Archive::ObjectId> instances;
    for (int i = 0; i < 12; ++i) {
        Archive::ObjectId instance = 0;
        placeFixture(barType, QPoint(25 + (i % 4) * 30, 25 + (i / 4) * 35), &instance);
        instances.push_back(instance);
    }
    inContext([&] { Archive::edit<FixtureInstance>(instances[5])->angle = 30; });
    const Archive::ObjectId look = addSceneAt(QPointF(160, 170), space);
    ZelvoPlanScene& canvas = load();
    ASSERT_NE(canvas.sceneItem(int32_t(look)), nullptr);
    expectSameEverywhere(canvas, "loaded");
    const QList<QGraphicsItem*> overFixture = canvas.pickableItemsAt(canvas.fixtureItem(int32_t(instances[0]))->scenePos());
    ASSERT_FALSE(overFixture.isEmpty());
    EXPECT_EQ(overFixture.first(), canvas.fixtureItem(int32_t(instances[0])));

    // Moved, turned and resized through the project.
    inContext([&] {
        Archive::edit<FixtureInstance>(instances[0])->location.position += QPointF(61, 13);
        Archive::edit<FixtureInstance>(instances[1])->angle = 45;
        Archive::edit<FixtureInstance>(instances[2])->width *= 3;
        Archive::edit<Space>(nook)->location.position += QPointF(30, 20);
    });
    expectSameEverywhere(canvas, "after the commit");

    // Hidden by the mask, dimmed, and a scene restacked by its playback state.
    PlanItemVisibilityMasks& masks = *engine->canvasServices().planItemVisibilityMasks();
    masks.pushMask(4, masks.noneVisibleMask());
    expectSameEverywhere(canvas, "fixtures hidden");
    masks.popMask(4);
    canvas.sceneItem(int32_t(look))->setPlaybackState(1);
    canvas.fixtureItem(int32_t(instances[3]))->setDimmed(true);
    expectSameEverywhere(canvas, "shown again, restacked and dimmed");

    // Reshaped live by an edit handle, with the handles on screen.
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    post(OpenProjectEvent::type());
    post(ActivateSpaceEditorEvent::type());
    ZelvoPlanSpaceItem* roomItem = canvas.spaceStore().item(room);
    ASSERT_FALSE(roomItem->handles().empty());
    ASSERT_TRUE(roomItem->handles()[0]->graphicsItem()->isVisible());
    expectSameEverywhere(canvas, "handles shown");
    const QTransform zoomed = QTransform::fromScale(3, 3);
    expectSameEverywhere(canvas, "handles seen zoomed in", zoomed);
    canvas.setSnapToGridSpacing(false);
    EdgeHandle* top = roomItem->edgeHandle(0);
    ASSERT_NE(top, nullptr);
    top->beginDrag(QPointF(80, 20), *engine->canvasServices().geometryCache(), false);
    top->dragTo(QPointF(80, 47), Qt::NoModifier, *engine->canvasServices().geometryCache(), 1.0);
    expectSameEverywhere(canvas, "while the edge is dragged");
    top->cancelDrag();
    expectSameEverywhere(canvas, "drag cancelled");

    // Removed and added.
    inContext([&] { Archive::remove(FixtureInstance::ARRAY_ID, Archive::get<FixtureInstance>(instances[4])); });
    canvas.afterEdit();
    Archive::ObjectId added = 0;
    placeFixture(barType, QPoint(100, 100), &added);
    expectSameEverywhere(canvas, "removed and added");
}

} // namespace
} // namespace plan_item_index_test
