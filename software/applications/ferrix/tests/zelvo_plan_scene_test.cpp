/*
 * Exercises the plan canvas from stored objects to pixels: spaces, fixtures, scenes and layouts go
 * into the archive, the canvas builds items from them, and the tests read back items, selection,
 * masks and rendered images. What is added before load() is picked up by loading; what is added or
 * edited afterwards has to reach the canvas as a change, so the place of load() in a test decides
 * which path it covers. Masks, geometry cache, selection and state machine belong to the shared
 * engine, so a mode entered or a kind hidden shows up in the canvas and in the mask model alike.
 * Space outlines are given in the coordinates of the parent space.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/plan_item_masks.h"
#include "canvas/rubber_band_selector.h"
#include "appengine/plan/space_meta_data.h"
#include "canvas/zelvo_plan_scene.h"
#include "fixture_commands_test_support.h"
#include "plan_scene_test_support.h"
#include "groups/space.h"
#include "io/resource_manager.h"
#include "kit_test_support.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "io/working_folder.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "output/background_element.h"
#include "output/fixture_instance.h"
#include "output/layout.h"
#include "appengine/plan/geometry_cache.h"
#include "spaces/space_geometry.h"
#include "review_pictures.h"
#include "ru_dev/plan/plan_fixture_layer.h"
#include "scenes/scene.h"
#include "view_states/plan_item_mask_state.h"
#include "widgets/plan_item_visibility_mask_widget.h"
#include "widgets/style/checked_item_delegate.h"

namespace zelvo_plan_scene_test {

using fixture_commands_test::inContext;
using plan_scene_test::PlanSceneTest;

// --- Masks --------------------------------------------------------------------------------

TEST_F(PlanSceneTest, KindsWithoutObjectsAreUncheckedAndDisabledWhateverTheStoredChoice)
{
    // Rows are found by array number rather than by position, so this test does not depend on the
    // order in which the model lists its kinds.
    PlanItemVisibilityMasks& masks = *engine->canvasServices().planItemVisibilityMasks();
    const auto row = [&](Archive::ArrayId array) {
        for (int i = 0; i < masks.rowCount(); ++i) {
            if (masks.arrayOfRow(i) == array)
                return masks.index(i);
        }
        return QModelIndex();
    };
    // Only the root space, and as many scenes as spaces.
    addScene(Scene::Static);
    // The count is what matters here: the root space alone does not make its kind available, and
    // one scene beside one space does not do so for row 48 either.
    EXPECT_EQ(masks.data(row(45), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(masks.flags(row(45)) & Qt::ItemIsEnabled);
    EXPECT_EQ(masks.data(row(48), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(masks.data(row(50), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // An invalid QVariant converts to 0, which is also Qt::Unchecked, so the label shows that row
    // 45 was really found and is reported as unchecked.
    EXPECT_EQ(masks.data(row(45), Qt::DisplayRole).toString(), QStringLiteral("Spaces"));
    EXPECT_EQ(masks.data(row(45), Qt::ToolTipRole).toString(), QStringLiteral("The project holds none of these yet"));

    // From here there are two spaces, and the two calls below bring the scenes to three. With only
    // one of those calls the counts would be equal again at two each, which is the situation the
    // first half describes as unchecked.
    addSpace(QRectF(10, 10, 50, 50), int32_t(space));
    addScene(Scene::Dynamic);
    addScene(Scene::Timeline);
    EXPECT_EQ(masks.data(row(45), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(masks.flags(row(45)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(masks.data(row(45), Qt::ToolTipRole).isValid()) << "an entry the user can change needs no reason";
    EXPECT_EQ(masks.data(row(48), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The value is a legal check state, but the role is wrong. The model must report failure
    // instead of taking any write as a toggle.
    EXPECT_FALSE(masks.setData(row(45), Qt::Unchecked, Qt::DisplayRole));
}

// Follows one hidden kind through three layers: the user's stored choice, a mode that overrides
// it, and a reset that drops it from view without forgetting it.
TEST_F(PlanSceneTest, UntickingAKindIsStoredHidesItsItemsAndAModeShowsThemAgain)
{
    const Archive::ObjectId inner = addSpace(QRectF(10, 10, 50, 50), int32_t(space));
    ZelvoPlanScene& canvas = load();
    PlanItemVisibilityMasks& masks = *engine->canvasServices().planItemVisibilityMasks();
    const QModelIndex spaces = masks.index(3);
    // Pins the fixed row number used above, so a reordered list stops the test here instead of
    // toggling another kind.
    ASSERT_EQ(masks.arrayOfRow(3), 45);
    ZelvoPlanSpaceItem* item = canvas.spaceStore().item(inner);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());

    EXPECT_TRUE(masks.setData(spaces, Qt::Unchecked, Qt::CheckStateRole));
    // The stored state is the set of hidden arrays, not of shown ones, so an empty set means that
    // the user has hidden nothing.
    EXPECT_EQ(Archive::get<PlanItemMaskState>(14)->maskedItems, std::set<uint32_t>{45});
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(masks.anyKindHidden());
    EXPECT_EQ(masks.data(spaces, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // The fixture painter shows spaces whatever the user chose, and the row is locked.
    post(OpenProjectEvent::type());
    post(ActivateFixturePainterEvent::type());
    EXPECT_TRUE(engine->editingContext().stateMachine()->fixturePainter()->active());
    // The mode overrides the choice but must not overwrite it. The row reads Checked while the
    // painter is active, yet leaving the painter hides the item again with no further setData
    // call, which works only if the stored set survived.
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(masks.data(spaces, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(masks.flags(spaces) & Qt::ItemIsEnabled);
    EXPECT_EQ(masks.data(spaces, Qt::ToolTipRole).toString(),
              QStringLiteral("The current mode decides whether these are shown"));
    post(ExitPainterEvent::type());
    EXPECT_FALSE(engine->editingContext().stateMachine()->fixturePainter()->active());
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(masks.flags(spaces) & Qt::ItemIsEnabled);
    EXPECT_EQ(masks.data(spaces, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Closing shows every kind; reopening restores the stored choice.
    masks.resetState();
    // resetState() changes only what is shown. If it also cleared the stored set, loadState()
    // below would have nothing to restore and the item would stay visible.
    EXPECT_TRUE(item->isVisible());
    masks.loadState();
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(masks.setData(spaces, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(masks.anyKindHidden());
}

// The filter popover's list: one row per kind, a click on a row's check hides that kind on
// the canvas, the list is as tall as its rows, and the marks follow the theme.
TEST_F(PlanSceneTest, FilterListTogglesKindsAndIsAsTallAsItsRows)
{
    const Archive::ObjectId inner = addSpace(QRectF(10, 10, 50, 50), int32_t(space));
    ZelvoPlanScene& canvas = load();
    ZelvoPlanSpaceItem* item = canvas.spaceStore().item(inner);
    ASSERT_NE(item, nullptr);

    // The widget shares the engine's mask model with the canvas, so a click in the list has to
    // reach the space item without any wiring done in this test.
    PlanItemVisibilityMaskWidget widget(engine->canvasServices().planItemVisibilityMasks());
    ShrinkWrappedListView* list = widget.listView();
    EXPECT_EQ(list->model(), engine->canvasServices().planItemVisibilityMasks());
    EXPECT_EQ(list->itemDelegate(), widget.delegate());
    EXPECT_EQ(widget.delegate()->card.kind, CardStyle::Row);
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(list->hasMouseTracking());
    EXPECT_EQ(widget.layout()->spacing(), 0);
    // Showing, sizing to the hint and running the event loop complete the layout. Measured before
    // that, the list's height and the row rectangles used for the clicks could be stale.
    widget.show();
    widget.resize(widget.sizeHint());
    QCoreApplication::processEvents();

    int rowsHeight = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rowsHeight += list->sizeHintForRow(row);
    EXPECT_EQ(list->sizeHint().height(), rowsHeight + 2 * list->frameWidth());
    EXPECT_EQ(list->height(), list->sizeHint().height()) << "neither cut nor padded";
    const QModelIndex spaces = list->model()->index(3, 0);
    ASSERT_EQ(engine->canvasServices().planItemVisibilityMasks()->arrayOfRow(3), 45);
    // visualRect() answers in viewport coordinates, so the click is sent to the viewport and not
    // to the list itself. The point is the middle of the row, so a click there must toggle the
    // check too.
    const QPoint centre = list->visualRect(spaces).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(spaces.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(item->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(spaces.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(item->isVisible());

    // A change of theme reloads the marks: the list is drawn in the new theme's ink.
    QImage previous;
    // Each picture is compared with the one from the theme before it. The first is compared with a
    // null image, so the first comparison holds for any image that was rendered at all.
    kit_test::forEachTheme([&](const QString& theme) {
        QCoreApplication::processEvents();
        const QImage image = kit_test::renderAtUnitScale(list);
        EXPECT_NE(image, previous) << theme.toStdString();
        previous = image;
        QCoreApplication::processEvents();
        // The size hint may change with the theme, so the widget is fitted again and the events
        // are run before the row widths are measured.
        widget.resize(widget.sizeHint());
        QCoreApplication::processEvents();
        // Every row is as wide as its mark and whole name ask.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            EXPECT_GE(list->visualRect(index).width(), list->sizeHintForIndex(index).width())
                << theme.toStdString() << " row " << row;
        }
        kit_test::saveWidgetPicture(&widget, QStringLiteral("canvas_filter_list"), theme);
    });
}

// The mask answers by fixture instance id and holds the fixtures of one space at a time: each
// setFixturesOfSpace() call replaces the result of the one before.
TEST_F(PlanSceneTest, SceneEditorMaskShowsOnlyTheFixturesOfTheScenesSpace)
{
    const Archive::ObjectId empty = addSpace(QRectF(150, 150, 40, 40), int32_t(space));
    Archive::ObjectId instance = 0;
    placeFixture(barType, QPoint(50, 50), &instance);
    SceneEditorFixtureItemMask& mask = *engine->canvasServices().planItemVisibilityMasks()->sceneEditorMask();
    mask.setFixturesOfSpace(int32_t(space), 2);
    EXPECT_TRUE(mask.isItemVisible(instance));
    // An id that was not created, and may lie beyond whatever the mask holds, has to read as
    // hidden.
    EXPECT_FALSE(mask.isItemVisible(instance + 100));
    mask.setFixturesOfSpace(int32_t(empty), 2);
    EXPECT_FALSE(mask.isItemVisible(instance));
    // With -1 no space is meant, and that must show nothing; it must not fall back to showing
    // every fixture.
    mask.setFixturesOfSpace(-1, 2);
    EXPECT_FALSE(mask.isItemVisible(instance));
}

// --- Loading, lookups and changes -----------------------------------------------------------

TEST_F(PlanSceneTest, AProjectWithoutItsLayoutGetsTheDefaultCanvas)
{
    // The precondition of the whole test: with a stored layout the size below would come from that
    // object and not from the default.
    ASSERT_FALSE(Archive::get<Layout>(0));
    ZelvoPlanScene& canvas = load();
    EXPECT_EQ(canvas.sceneRect(), QRectF(0, 0, 8000, 6000));
    ASSERT_NE(canvas.spaceStore().item(0), nullptr);
    canvas.clear();
    EXPECT_TRUE(canvas.sceneRect().isNull() || canvas.items().isEmpty());
    EXPECT_TRUE(canvas.items().isEmpty());
}

// Each outline is relative to its parent, so on the canvas a covers 10 to 160, b 20 to 120 and c
// 30 to 80 on both axes. The point (45, 45) is therefore inside all three, while (15, 15) is
// inside a but short of b.
TEST_F(PlanSceneTest, NestedSpacesBecomeATreeOfItemsAndTheInnermostIsPicked)
{
    const Archive::ObjectId a = addSpace(QRectF(10, 10, 150, 150), int32_t(space));
    const Archive::ObjectId b = addSpace(QRectF(10, 10, 100, 100), int32_t(a));
    const Archive::ObjectId c = addSpace(QRectF(10, 10, 50, 50), int32_t(b));
    Archive::ObjectId instance = 0;
    placeFixture(barType, QPoint(45, 45), &instance);
    // Scene discs are large; these lie well away from the point looked at.
    const Archive::ObjectId offScene = addScene(3, QPointF(2000, 2000));
    const Archive::ObjectId look = addScene(Scene::Static, QPointF(2000, 2000));
    ZelvoPlanScene& canvas = load();

    ASSERT_NE(canvas.spaceItem(int32_t(c)), nullptr);
    EXPECT_EQ(canvas.spaceItem(int32_t(c))->parentItem(), canvas.spaceItem(int32_t(b)));
    EXPECT_EQ(canvas.spaceItem(int32_t(b))->parentItem(), canvas.spaceItem(int32_t(a)));
    EXPECT_EQ(canvas.spaceItem(int32_t(a))->parentItem(), canvas.spaceItem(0));
    // A scene of type 3 gets no item even though it exists in the archive, so callers of
    // sceneItem() must expect null for a valid scene id.
    EXPECT_EQ(canvas.sceneItem(int32_t(offScene)), nullptr);
    EXPECT_NE(canvas.sceneItem(int32_t(look)), nullptr);

    // (45, 45) lies in c; the fixture lies over every space there.
    const QPointF at(45, 45);
    QGraphicsItem* found = canvas.itemAt(at, 15);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type(), 65539) << canvas.fixtureItem(int32_t(instance))->scenePos().x() << ","
                                    << canvas.fixtureItem(int32_t(instance))->scenePos().y() << " "
                                    << canvas.fixtureItem(int32_t(instance))->boundingRect().width();
    EXPECT_EQ(canvas.itemAt(at, 15), canvas.fixtureItem(int32_t(instance)));
    // The second argument limits the kinds considered. At the same point 15 finds the fixture on
    // top, while 1 leaves fixtures out and finds the innermost space below it.
    EXPECT_EQ(canvas.itemAt(at, 1), canvas.spaceItem(int32_t(c)));
    EXPECT_EQ(canvas.spaceItemAt(at), int32_t(c));
    EXPECT_EQ(canvas.spaceItemAt(QPointF(15, 15)), int32_t(a));
    // A point outside every space gives -1. Zero cannot serve for that, because it is the id of
    // the root space.
    EXPECT_EQ(canvas.spaceItemAt(QPointF(500, 500)), -1);
    EXPECT_EQ(canvas.query(singleSpaceSet(0)).size(), 2u);
    // Space a yields nothing although b is nested in it and the fixture stands within its outline,
    // so query() reports neither nested spaces nor whatever merely lies inside the area.
    EXPECT_EQ(canvas.query(singleSpaceSet(int32_t(a))).size(), 0u);

    // A short set leaves out the ids beyond it.
    bitvector ids{size_t(instance)};
    // A vector of size n holds bits 0 to n - 1, so it must grow by one before the bit for the
    // instance can be set. The shorter vector below has no such bit at all, and the lookup has to
    // treat that as not included rather than read past its end.
    ids.resize(size_t(instance) + 1);
    ids.set(instance);
    EXPECT_EQ(canvas.fixtureItems(ids).size(), 1u);
    EXPECT_TRUE(canvas.fixtureItems(bitvector{size_t(instance)}).empty());
}

TEST_F(PlanSceneTest, CommittedChangesReachTheItemsAndRemovedSpacesGoAfterTheCommit)
{
    // The canvas is loaded first here, so every item below has to come from a change notification
    // and not from loading.
    ZelvoPlanScene& canvas = load();
    const Archive::ObjectId room = addSpace(QRectF(20, 20, 100, 100), int32_t(space));
    ASSERT_NE(canvas.spaceItem(int32_t(room)), nullptr);
    EXPECT_EQ(canvas.spaceItem(int32_t(room))->parentItem(), canvas.spaceItem(0));
    Archive::ObjectId instance = 0;
    placeFixture(barType, QPoint(60, 60), &instance);
    EXPECT_NE(canvas.fixtureItem(int32_t(instance)), nullptr);
    const Archive::ObjectId scene = addScene(Scene::Static);
    ASSERT_NE(canvas.sceneItem(int32_t(scene)), nullptr);
    // The edit happens inside inContext, and the item has already moved when it returns; no
    // afterEdit() call is needed for a changed position.
    inContext([&] { Archive::edit<Scene>(scene)->location.position = QPointF(30, 40); });
    EXPECT_EQ(canvas.sceneItem(int32_t(scene))->pos(), QPointF(30, 40));

    inContext([&] {
        TimelineBuildMap builds;
        PellixOperations::deleteSpace(int32_t(room), builds);
    });
    // Still there until the commit's end.
    EXPECT_NE(canvas.spaceItem(int32_t(room)), nullptr);
    // A QGraphicsItem destroys its children with itself, so the moment a space item goes matters
    // to anything still nested under it. Space items go here, in afterEdit(), while the scene item
    // below is gone as soon as its removal returns.
    canvas.afterEdit();
    EXPECT_EQ(canvas.spaceItem(int32_t(room)), nullptr);

    inContext([&] { Archive::remove(Scene::ARRAY_ID, Archive::getCurrent(Scene::ARRAY_ID, scene)); });
    EXPECT_EQ(canvas.sceneItem(int32_t(scene)), nullptr);
}

// The canvas's fixture items are painted by its one fixture layer, stacked where fixtures
// stand, and remain the items that are picked, selected and removed; a cleared canvas holds
// neither the items nor the layer.
TEST_F(PlanSceneTest, FixtureItemsArePaintedByTheFixtureLayerAndStayTheItemsPicked)
{
    ZelvoPlanScene& canvas = load();
    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    placeFixture(spotType, QPoint(60, 60), &first);
    placeFixture(spotType, QPoint(140, 120), &second);
    const PlanFixtureLayer* layer = canvas.fixtureStore().layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->scene(), &canvas);
    EXPECT_EQ(layer->zValue(), ZelvoPlanFixtureItem::Z_VALUE);
    EXPECT_EQ(layer->fixtureCount(), 2u);
    PlanFixture* item = canvas.fixtureItem(int32_t(first));
    ASSERT_NE(item, nullptr);
    // With this flag Qt does not call the item's own paint(), so each fixture appears only through
    // the layer. The item keeps its geometry, which is why itemAt() below still finds it.
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_EQ(canvas.itemAt(item->scenePos(), ZelvoPlanItemProvider::AllKinds), item);

    // Renders 200 by 200 canvas units into 200 by 200 pixels, a scale of one, so the item's scene
    // position can be used directly as the pixel to read.
    const auto centre = [&] {
        QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        canvas.render(&painter, QRectF(picture.rect()), QRectF(0, 0, 200, 200));
        painter.end();
        return picture.pixel(item->scenePos().toPoint());
    };
    const QRgb highlight = canvas.palette().color(QPalette::Highlight).rgb();
    EXPECT_NE(centre(), highlight);
    // Sized by the number of instance slots so that the bit for the first fixture exists before it
    // is set.
    bitvector one(Archive::slotCount(4));
    one.set(first);
    selection().selectFixtureInstances(one, SelectionManager::SelectExclusive);
    EXPECT_EQ(centre(), highlight) << "the layer paints the selected look";

    inContext([&] { Archive::remove(FixtureInstance::ARRAY_ID, Archive::getCurrent(FixtureInstance::ARRAY_ID, second)); });
    EXPECT_EQ(canvas.fixtureItem(int32_t(second)), nullptr);
    // The layer keeps its own tally of fixtures, so a removal has to reach both the item lookup
    // and the layer; a layer that missed it would go on painting a fixture that no longer exists.
    EXPECT_EQ(layer->fixtureCount(), 1u);
    canvas.clear();
    // The layer is still used after clear(), so clearing must empty it and take it out of the
    // scene without destroying it.
    EXPECT_EQ(layer->fixtureCount(), 0u);
    EXPECT_EQ(layer->scene(), nullptr);
}

TEST_F(PlanSceneTest, ASpaceMadeBeforeItsParentsItemIsAttachedAfterTheCommit)
{
    ZelvoPlanScene& canvas = load();
    const Archive::ObjectId parent = addSpace(QRectF(10, 10, 150, 150), int32_t(space));
    const Archive::ObjectId child = addSpace(QRectF(10, 10, 50, 50), int32_t(parent));
    SpacePlanItemStore& store = canvas.spaceStore();
    ZelvoPlanSpaceItem* childItem = store.item(child);
    // As when the child comes first in a commit: the parent has no item yet.
    childItem->setParentItem(nullptr);
    // The child had to be detached before this: an item still parented here would be destroyed
    // together with its parent, and childItem would dangle.
    store.remove(parent);
    // The parent has no item, so the child is put on a waiting list instead of being attached to
    // nothing for good. afterEdit() works through that list once the parent's item exists.
    store.attachToParent(childItem, int32_t(parent));
    EXPECT_EQ(childItem->parentItem(), nullptr);
    EXPECT_EQ(store.pendingAttachmentCount(), 1u);
    ZelvoPlanSpaceItem* parentItem = store.createItem(Archive::get<Space>(parent));
    canvas.addItem(parentItem);
    canvas.afterEdit();
    EXPECT_EQ(childItem->parentItem(), parentItem);
    EXPECT_EQ(store.pendingAttachmentCount(), 0u);
}

// --- Space outline editing -----------------------------------------------------------------

TEST_F(PlanSceneTest, HandlesShowOnlyOnASelectedSpaceWhileSpaceEditingIsOn)
{
    const Archive::ObjectId room = addSpace(QRectF(20, 20, 100, 100), int32_t(space));
    ZelvoPlanScene& canvas = load();
    ZelvoPlanSpaceItem* item = canvas.spaceStore().item(room);
    // A rectangle gives four vertex and four edge handles. Its outline is stored closed, with five
    // points, and the repeated last point gets no handle of its own. The root space has none, so
    // its outline cannot be dragged.
    ASSERT_EQ(item->handles().size(), 8u);
    EXPECT_TRUE(canvas.spaceStore().item(0)->handles().empty());
    const auto shown = [&] {
        int count = 0;
        for (const auto& handle : item->handles())
            count += handle->graphicsItem()->isVisible() ? 1 : 0;
        return count;
    };
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    EXPECT_TRUE(item->isSelected());
    // Selection alone shows no handles. Both conditions are needed, which is why the deselection
    // at the end hides them again although the editing mode is still on.
    EXPECT_EQ(shown(), 0);
    post(OpenProjectEvent::type());
    post(ActivateSpaceEditorEvent::type());
    ASSERT_TRUE(engine->editingContext().stateMachine()->spaceEditActive()->active());
    EXPECT_EQ(shown(), 8);
    EXPECT_EQ(item->handles()[0]->graphicsItem()->type(), 65542);

    // Near an edge away from the handles a vertex can be added; near a handle not.
    QPointF onEdge(30, 2);
    int index = -1;
    EXPECT_TRUE(item->edgeHitTest(onEdge, 1.0, index));
    // The index is where a new point would go into the outline: 1 lies between vertex 0 at (0, 0)
    // and vertex 1 at (100, 0).
    EXPECT_EQ(index, 1);
    EXPECT_EQ(onEdge, QPointF(30, 0));
    // Only about 5 units from the corner at (0, 0), so the vertex wins although the edge is just 1
    // unit away.
    QPointF nearVertex(5, 1);
    EXPECT_FALSE(item->edgeHitTest(nearVertex, 1.0, index));
    // Clear of the corners but 9 units from the edge. The reach at this setting therefore lies
    // between 2 and 9 units.
    QPointF farOff(30, 9);
    EXPECT_FALSE(item->edgeHitTest(farOff, 1.0, index));

    selection().selectSpace(room, SelectionManager::Deselect);
    EXPECT_EQ(shown(), 0);
}

TEST_F(PlanSceneTest, DraggingAVertexOntoItsNeighbourRemovesItAndATriangleRefuses)
{
    Archive::ObjectId pentagon = 0;
    Archive::ObjectId triangle = 0;
    inContext([&] {
        pentagon = Archive::ObjectId(PellixOperations::createSpace(
            QPointF(20, 20), QPolygonF({{0, 0}, {60, 0}, {80, 40}, {30, 70}, {0, 40}, {0, 0}}), int32_t(space)));
        triangle = Archive::ObjectId(PellixOperations::createSpace(
            QPointF(120, 120), QPolygonF({{0, 0}, {60, 0}, {0, 60}, {0, 0}}), int32_t(space)));
    });
    ZelvoPlanScene& canvas = load();
    // The grid is switched off so that the pointer's nearness to the neighbouring vertex, and not
    // a grid point, decides where the dragged vertex lands.
    canvas.setSnapToGridSpacing(false);
    GeometryCache& geometry = *engine->canvasServices().geometryCache();
    ZelvoPlanSpaceItem* item = canvas.spaceStore().item(pentagon);
    // Five vertices and five edges; the sixth point of the polygon only closes it.
    ASSERT_EQ(item->handles().size(), 10u);
    VertexHandle* vertex = item->vertexHandle(1);
    // From (80, 20) on the canvas onto vertex 0 at (20, 20).
    vertex->beginDrag(QPointF(80, 20), geometry, false);
    // The pointer ends about 1.4 units from vertex 0, close enough to count as dropping one vertex
    // on the other.
    vertex->dragTo(QPointF(21, 21), Qt::NoModifier, geometry, 1.0);
    EXPECT_TRUE(vertex->isMerging());
    EXPECT_EQ(vertex->title(), QStringLiteral("Remove Space Vertex"));
    EXPECT_TRUE(vertex->finishDrag(QPointF(21, 21), Qt::NoModifier, *engine->editingContext().undoManager(), geometry,
                                   1.0));
    // Six stored points become five: four corners and the closing point. The outline must stay
    // closed after a vertex is taken out.
    EXPECT_EQ(Archive::get<Space>(pentagon)->outline.size(), 5u);

    ZelvoPlanSpaceItem* three = canvas.spaceStore().item(triangle);
    const std::vector<QPointF> before = Archive::get<Space>(triangle)->outline;
    VertexHandle* corner = three->vertexHandle(1);
    // Vertex 1 of the triangle is at (60, 0) in a space placed at (120, 120), hence (180, 120) on
    // the canvas. Merging it with vertex 0 would leave two corners, which enclose no area.
    corner->beginDrag(QPointF(180, 120), geometry, false);
    corner->dragTo(QPointF(121, 121), Qt::NoModifier, geometry, 1.0);
    EXPECT_FALSE(corner->isShapeValid());
    // A refused drag has to undo itself twice over: the stored outline must be untouched, and the
    // item, which followed the pointer during the drag, must return to the stored shape.
    EXPECT_FALSE(corner->finishDrag(QPointF(121, 121), Qt::NoModifier, *engine->editingContext().undoManager(),
                                    geometry, 1.0));
    EXPECT_EQ(Archive::get<Space>(triangle)->outline, before);
    QPolygonF stored;
    for (const QPointF& point : before)
        stored << point;
    EXPECT_EQ(three->polygon(), stored);
}

TEST_F(PlanSceneTest, DraggingTheTopEdgeMovesItVerticallyBySnappedSteps)
{
    const Archive::ObjectId room = addSpace(QRectF(20, 20, 100, 100), int32_t(space));
    ZelvoPlanScene& canvas = load();
    canvas.setSnapToGridSpacing(false);
    GeometryCache& geometry = *engine->canvasServices().geometryCache();
    EdgeHandle* top = canvas.spaceStore().item(room)->edgeHandle(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->title(), QStringLiteral("Move Space Edge"));
    top->beginDrag(QPointF(70, 20), geometry, false);
    // The pointer moves by 5.3 across and 10.6 down. A horizontal edge takes only the part at
    // right angles to it, and even with the grid off that part is rounded to whole units, so the
    // edge lands at 11.
    top->dragTo(QPointF(75.3, 30.6), Qt::NoModifier, geometry, 1.0);
    const QPolygonF moved = top->spaceItem()->polygon();
    EXPECT_EQ(moved[0], QPointF(0, 11));
    EXPECT_EQ(moved[1], QPointF(100, 11));
    // Point 4 closes the outline and repeats point 0. If it stayed behind, the top left corner
    // would tear open.
    EXPECT_EQ(moved[4], QPointF(0, 11));
    // Shift turns the rounding off. The result is 10.6 and not 21.6 because each step is measured
    // from the start of the drag and not from the previous step.
    top->dragTo(QPointF(75.3, 30.6), Qt::ShiftModifier, geometry, 1.0);
    EXPECT_NEAR(top->spaceItem()->polygon()[0].y(), 10.6, 1e-9);
    // The release point decides the result, not the last dragTo(): from y = 20 to 30 is a shift of
    // 10, so the space's position goes from (20, 20) to (20, 30).
    EXPECT_TRUE(top->finishDrag(QPointF(75, 30), Qt::NoModifier, *engine->editingContext().undoManager(), geometry,
                                1.0));
    // The command moves the outline to its origin and the space by the same amount.
    EXPECT_EQ(Archive::get<Space>(room)->location.position, QPointF(20, 30));
}

// --- Selection ------------------------------------------------------------------------------

TEST_F(PlanSceneTest, ClicksSelectExclusivelyAndCtrlTogglesAtRelease)
{
    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    placeFixture(barType, QPoint(40, 40), &first);
    placeFixture(barType, QPoint(120, 120), &second);
    const Archive::ObjectId room = addSpace(QRectF(150, 10, 40, 40), int32_t(space));
    ZelvoPlanScene& canvas = load();
    ZelvoPlanSelectionHandler& handler = canvas.selectionHandler();

    auto event = press(QPointF(40, 40));
    // mousePress() returns the item it hit, or null over empty plan. It may leave part of the
    // selection change to mouseRelease(), so the two are called as a pair wherever the final
    // selection is checked.
    EXPECT_EQ(handler.mousePress(event.get()), canvas.fixtureItem(int32_t(first)));
    handler.mouseRelease();
    EXPECT_TRUE(instanceSelected(first));
    EXPECT_TRUE(canvas.fixtureItem(int32_t(first))->isSelected());

    event = press(QPointF(120, 120), Qt::ControlModifier);
    handler.mousePress(event.get());
    handler.mouseRelease();
    EXPECT_TRUE(instanceSelected(first));
    EXPECT_TRUE(instanceSelected(second));

    // Ctrl on a selected fixture deselects it only when the button comes up.
    event = press(QPointF(40, 40), Qt::ControlModifier);
    handler.mousePress(event.get());
    EXPECT_TRUE(instanceSelected(first));
    handler.mouseRelease();
    EXPECT_FALSE(instanceSelected(first));

    // A space is selected at release; empty plan clears fixtures but keeps spaces.
    event = press(QPointF(170, 30));
    QGraphicsItem* pressed = handler.mousePress(event.get());
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed, canvas.spaceItem(int32_t(room))) << pressed->type();
    handler.mouseRelease();
    EXPECT_TRUE(selection().isSelected(45, room));
    // A selected space reacts differently from a selected fixture: with Ctrl it is deselected at
    // the press, before any release.
    event = press(QPointF(170, 30), Qt::ControlModifier);
    handler.mousePress(event.get());
    EXPECT_FALSE(selection().isSelected(45, room));
    selection().selectFixtureInstance(second, SelectionManager::Select);
    event = press(QPointF(1000, 1000));
    EXPECT_EQ(handler.mousePress(event.get()), nullptr);
    // The fixture is cleared by the press itself; no release has been sent at this point.
    EXPECT_FALSE(instanceSelected(second));
    // Spaces and instances are never selected together; a selected space stays.
    selection().selectSpace(room, SelectionManager::Select);
    event = press(QPointF(1000, 1000));
    handler.mousePress(event.get());
    EXPECT_TRUE(selection().isSelected(45, room));
    // With Ctrl held, a press on empty plan leaves the fixtures selected, unlike the plain press
    // earlier.
    event = press(QPointF(1000, 1000), Qt::ControlModifier);
    selection().selectFixtureInstance(second, SelectionManager::Select);
    handler.mousePress(event.get());
    EXPECT_TRUE(instanceSelected(second));
}

// The fixtures stand at x = 30, 80 and 130, so the press at (80, 40) hits the middle one.
// Narrowing the selection at once would leave a drag of the whole group with a single fixture, so
// the change waits as pending until the release.
TEST_F(PlanSceneTest, PressingOneOfSeveralSelectedFixturesKeepsThemUntilRelease)
{
    Archive::ObjectId ids[3];
    for (int i = 0; i < 3; ++i)
        placeFixture(barType, QPoint(30 + 50 * i, 40), &ids[i]);
    ZelvoPlanScene& canvas = load();
    for (const auto id : ids)
        selection().selectFixtureInstance(id, SelectionManager::Select);
    auto event = press(QPointF(80, 40));
    canvas.selectionHandler().mousePress(event.get());
    for (const auto id : ids)
        EXPECT_TRUE(instanceSelected(id));
    EXPECT_TRUE(canvas.selectionHandler().hasPending());
    canvas.selectionHandler().mouseRelease();
    EXPECT_FALSE(instanceSelected(ids[0]));
    EXPECT_TRUE(instanceSelected(ids[1]));
    EXPECT_FALSE(instanceSelected(ids[2]));
}

TEST_F(PlanSceneTest, TabStepsToTheNextFixtureInOrderAndWraps)
{
    // The return value is the fixture's id, while the instance's id comes out through the optional
    // third argument. That is why this test asks for array 2 and does not use instanceSelected().
    const Archive::ObjectId first = placeFixture(barType, QPoint(40, 40));
    const Archive::ObjectId second = placeFixture(barType, QPoint(120, 120));
    ZelvoPlanScene& canvas = load();
    ZelvoPlanSelectionHandler& handler = canvas.selectionHandler();
    // With nothing selected there is no starting point, so the step reports failure and does not
    // pick a first fixture by itself.
    EXPECT_FALSE(handler.selectNext());
    selection().selectFixture(first, SelectionManager::SelectExclusive);
    EXPECT_TRUE(handler.selectNext());
    EXPECT_TRUE(selection().isSelected(2, second));
    EXPECT_FALSE(selection().isSelected(2, first));
    // With two fixtures the step after the second is the first again, and the step back from the
    // first is the second, so both directions wrap.
    EXPECT_TRUE(handler.selectNext());
    EXPECT_TRUE(selection().isSelected(2, first));
    EXPECT_TRUE(handler.selectPrevious());
    EXPECT_TRUE(selection().isSelected(2, second));
}

TEST_F(PlanSceneTest, RubberBandFollowsTheBandAndACancelRestoresTheSelection)
{
    Archive::ObjectId ids[4];
    for (int i = 0; i < 3; ++i)
        placeFixture(barType, QPoint(30 + 50 * i, 40), &ids[i]);
    placeFixture(barType, QPoint(30, 150), &ids[3]);
    ZelvoPlanScene& canvas = load();
    ZelvoPlanSelectionHandler& handler = canvas.selectionHandler();
    // The checks below are about fixture instances, so the band has to be collecting that array
    // from the start.
    ASSERT_EQ(handler.rubberBandSelector()->currentArray(), 4);

    // Across three fixtures and back over the last.
    handler.onRubberBand(QPointF(0, 0), QPointF(190, 60), Qt::NoModifier, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(instanceSelected(ids[i])) << i;
    // The band now ends at x = 100, short of the third fixture at 130. The selection has to be
    // worked out anew from the band at each move; if it only grew, the third would stay selected.
    handler.onRubberBand(QPointF(0, 0), QPointF(100, 60), Qt::NoModifier, 0);
    EXPECT_TRUE(instanceSelected(ids[0]));
    EXPECT_TRUE(instanceSelected(ids[1]));
    EXPECT_FALSE(instanceSelected(ids[2]));
    handler.onRubberBand(QPointF(0, 0), QPointF(100, 60), Qt::NoModifier, 1);
    // Ends the gesture so that the next band takes its own snapshot of the selection instead of
    // reusing this one.
    handler.resetGesture();

    // With Ctrl what was selected before stays when the band leaves it.
    selection().selectFixtureInstance(ids[3], SelectionManager::SelectExclusive);
    handler.onRubberBand(QPointF(0, 0), QPointF(60, 200), Qt::ControlModifier, 0);
    EXPECT_TRUE(instanceSelected(ids[0]));
    EXPECT_TRUE(instanceSelected(ids[3]));
    // The fixture at (30, 150) is now outside the band and stays only because it was selected
    // before the drag. The one at (30, 40) stays because the band still covers it.
    handler.onRubberBand(QPointF(0, 0), QPointF(60, 60), Qt::ControlModifier, 0);
    EXPECT_TRUE(instanceSelected(ids[3]));
    EXPECT_TRUE(instanceSelected(ids[0]));
    // A cancel brings back exactly the selection from before the drag.
    handler.onRubberBand(QPointF(0, 0), QPointF(60, 60), Qt::ControlModifier, 2);
    // This fixture was added by the band and not before it, so the cancel has to take it out
    // again.
    EXPECT_FALSE(instanceSelected(ids[0]));
    EXPECT_TRUE(instanceSelected(ids[3]));
    handler.resetGesture();

    // A fixture deleted during a drag does not come back when the band moves.
    handler.onRubberBand(QPointF(0, 0), QPointF(190, 60), Qt::NoModifier, 0);
    inContext([&] { Archive::remove(FixtureInstance::ARRAY_ID, Archive::getCurrent(FixtureInstance::ARRAY_ID, ids[1])); });
    EXPECT_EQ(canvas.fixtureItem(int32_t(ids[1])), nullptr);
    // As the deletion does.
    selection().selectFixtureInstance(ids[1], SelectionManager::Deselect);
    // The band still covers (80, 40), where the deleted fixture stood. Its size changes by one
    // unit so that this counts as a move, and a selector that reapplied ids gathered earlier would
    // select the missing instance again.
    handler.onRubberBand(QPointF(0, 0), QPointF(191, 61), Qt::NoModifier, 0);
    EXPECT_FALSE(instanceSelected(ids[1]));
}

// --- Layout and background ------------------------------------------------------------------

TEST_F(PlanSceneTest, LayoutSetsSizeColoursAndGridAndZeroColoursFollowThePalette)
{
    inContext([&] {
        auto* layout = new Layout();
        layout->properties().size = QSize(400, 300);
        // The value carries its alpha in the top byte: 0xff is opaque, followed by red 0x10, green
        // 0x20 and blue 0x30.
        layout->properties().gridColour = 0xff102030;
        Archive::ObjectPtr<Layout> object = Archive::ObjectPtr<Layout>::fromNewObject(layout);
        Archive::ObjectId id = 0;
        Archive::add(Layout::ARRAY_ID, id, object);
    });
    ZelvoPlanScene& canvas = load();
    EXPECT_EQ(canvas.sceneRect(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(canvas.gridColour(), QColor(0x10, 0x20, 0x30));
    inContext([&] {
        // Zero means that no colour was chosen, not transparent black, so the canvas falls back to
        // the palette's disabled text colour. Both edits are made after load() and must take
        // effect without loading again.
        Archive::edit<Layout>(0)->properties().gridColour = 0;
        Archive::edit<Layout>(0)->properties().size = QSize(500, 300);
    });
    EXPECT_EQ(canvas.gridColour(), canvas.palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(canvas.sceneRect(), QRectF(0, 0, 500, 300));
}

TEST_F(PlanSceneTest, BackgroundImagesOpenOnlyInsideTheResourceFoldersAndAreScaledAwayFromZero)
{
    QTemporaryDir folder;
    const QString resources = folder.filePath(QStringLiteral("resources"));
    QDir().mkpath(resources);
    const QUuid inside = QUuid::createUuid();
    // The file is named after its id, which is how scanFolder() can register it without being told
    // the id separately.
    const QString insideFile = resources + "/" + inside.toString() + ".png";
    // The odd width is deliberate: halved it gives 500.5, which must become 501, while the height
    // of 600 halves exactly to 300.
    QImage image(1001, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(insideFile));
    const QString outsideFile = folder.filePath(QStringLiteral("elsewhere.png"));
    ASSERT_TRUE(image.save(outsideFile));

    ResourceManager table;
    table.scanFolder(resources);
    const QUuid outside = QUuid::createUuid();
    // The outside file is registered and exists, so when its name comes back empty below, the
    // reason is where it lies and not an unknown id or a missing file.
    table.addResource(2, outside, outsideFile);
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, which would give one file two spellings.
    EXPECT_EQ(QFileInfo(WorkingFolder::resourceName(&table, inside)).canonicalFilePath(),
              QFileInfo(insideFile).canonicalFilePath());
    // A name from the project file that points out of the project is never opened.
    EXPECT_TRUE(WorkingFolder::resourceName(&table, outside).isEmpty());
    EXPECT_TRUE(WorkingFolder::resourceName(nullptr, inside).isEmpty());

    ZelvoPlanScene& canvas = load();
    ImageLayer layer;
    BackgroundElement element(inside, QStringLiteral("plan"), 0.5, QPointF(10, 20), QRectF(), 0);
    canvas.loadBackgroundLayer(layer, element, &table);
    EXPECT_EQ(layer.rect(), QRectF(10, 20, 501, 300));
    ImageLayer refused;
    BackgroundElement far(outside, QStringLiteral("far"), 1.0, QPointF(), QRectF(), 0);
    // A refused name must leave the layer without a picture; the call itself reports nothing.
    canvas.loadBackgroundLayer(refused, far, &table);
    EXPECT_TRUE(refused.pixmap().isNull());
}

TEST_F(PlanSceneTest, BackgroundLayersFollowTheListOrderAndTheBackgroundMask)
{
    Archive::ObjectId first = 0;
    Archive::ObjectId second = 0;
    inContext([&] {
        for (Archive::ObjectId* id : {&first, &second}) {
            auto element = Archive::create<BackgroundElement>();
            *id = element->objectId();
        }
        auto* layout = new Layout();
        // The order of this list is the stacking order: the first element becomes the lowest
        // layer.
        layout->properties().backgroundElements = {first, second};
        Archive::ObjectPtr<Layout> object = Archive::ObjectPtr<Layout>::fromNewObject(layout);
        Archive::ObjectId id = 0;
        Archive::add(Layout::ARRAY_ID, id, object);
    });
    ZelvoPlanScene& canvas = load();
    ASSERT_EQ(canvas.backgroundLayers().size(), 2u);
    const auto& layers = canvas.compositor()->layers();
    ASSERT_EQ(layers.size(), 2u);
    // Holding the shared pointer keeps the layer alive, so the equality checks after the
    // reordering show that it is the same object and not a new one at a reused address.
    const std::shared_ptr<ImageLayer> lowest = canvas.backgroundLayers().at(first);
    EXPECT_EQ(layers[0], lowest);
    inContext([&] { Archive::edit<Layout>(0)->properties().backgroundElements = {second, first}; });
    // Reordered, not reloaded.
    EXPECT_EQ(canvas.compositor()->layers()[1], lowest);
    EXPECT_EQ(canvas.backgroundLayers().at(first), lowest);

    PlanItemVisibilityMasks& masks = *engine->canvasServices().planItemVisibilityMasks();
    // Hiding the background empties the compositor, and ticking it again has to bring back both
    // layers without a new load().
    ASSERT_TRUE(masks.setData(masks.index(4), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(canvas.compositor()->layers().empty());
    ASSERT_TRUE(masks.setData(masks.index(4), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(canvas.compositor()->layers().size(), 2u);
}

// --- The picture ----------------------------------------------------------------------------

TEST_F(PlanSceneTest, ReviewPictureOfTheCanvas)
{
    inContext([&] {
        auto* layout = new Layout();
        layout->properties().size = QSize(4000, 3000);
        Archive::ObjectPtr<Layout> object = Archive::ObjectPtr<Layout>::fromNewObject(layout);
        Archive::ObjectId id = 0;
        Archive::add(Layout::ARRAY_ID, id, object);
        // The root space's outline is set to the same 4000 by 3000 as the layout, so the nested
        // spaces lie inside their parent and the root fills the picture.
        PellixOperations::setSpaceOutline(*Archive::edit<Space>(space), QPolygonF(QRectF(0, 0, 4000, 3000)));
    });
    const Archive::ObjectId room = addSpace(QRectF(400, 400, 2400, 1600), int32_t(space));
    inContext([&] { Archive::edit<Space>(room)->colour = qRgba(40, 120, 220, 255); });
    const Archive::ObjectId inner = addSpace(QRectF(400, 400, 800, 600), int32_t(room));
    inContext([&] { Archive::edit<Space>(inner)->colour = qRgba(230, 120, 40, 255); });
    Archive::ObjectId bar = 0;
    Archive::ObjectId spot = 0;
    placeFixture(barType, QPoint(2000, 1200), &bar);
    placeFixture(spotType, QPoint(1000, 2600), &spot);
    inContext([&] {
        for (const Archive::ObjectId id : {bar, spot}) {
            auto instance = Archive::edit<FixtureInstance>(id);
            // The picture is drawn at a fifth of the canvas size, so these fixtures come out 80 by
            // 40 pixels, large enough to be seen.
            instance->width = 400;
            instance->height = 200;
        }
    });
    addScene(Scene::Static, QPointF(3400, 800));
    ZelvoPlanScene& canvas = load();
    selection().selectSpace(room, SelectionManager::SelectExclusive);
    QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Mapping 4000 by 3000 units to 800 by 600 pixels divides both axes by 5, the divisor used for
    // the sample points below.
    canvas.render(&painter, QRectF(0, 0, 800, 600), QRectF(0, 0, 4000, 3000));
    painter.end();
    korvel::test::saveReviewPicture(picture, QStringLiteral("zelvo_plan_scene"));
    // The inner space keeps its own colour (its parent leaves its area unfilled); the room
    // around it shows its blue.
    const QRgb innerFill = picture.pixel(1000 / 5, 1000 / 5);
    // Only the stronger channel is compared, so the check holds even if the fill is blended with
    // what lies under it: the inner colour has red 230 against blue 40, the room's red 40 against
    // blue 220.
    EXPECT_GT(qRed(innerFill), qBlue(innerFill));
    const QRgb roomFill = picture.pixel(2600 / 5, 1800 / 5);
    EXPECT_GT(qBlue(roomFill), qRed(roomFill));
}

} // namespace zelvo_plan_scene_test
