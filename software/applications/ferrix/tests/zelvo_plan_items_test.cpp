/*
 * Tests the items drawn on the plan for scenes, stations, fixtures and spaces: their colours,
 * stacking, hover and playback marks, and right-click menus. Items get the engine's services
 * through items(), so a test changes the shared selection or item under the mouse and then asks
 * the item. Menu tests install a menu runner in place of a shown menu, send the click, and read or
 * trigger the entries inside the runner. The menus need an opened project, which takes a posted
 * call to the state machine and a flush. Runners capture test locals, so they are removed before
 * the test ends.
 */
#include <memory>
#include <utility>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <gtest/gtest.h>

#include "widgets/item_context_menus.h"
#include "appengine/scene_editor.h"
#include "models/zelvo_application_models.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/scene_property_model.h"
#include "property_models/station_property_model.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/plan/item_under_mouse.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "canvas/zelvo_plan_space_item.h"
#include "property_models/space_property_model.h"
#include "fixture_commands_test_support.h"
#include "groups/space.h"
#include "appengine/plan/geometry_cache.h"
#include "review_pictures.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace zelvo_plan_items_test {

// Counts the items that report their end. The pointer is left alone, since the item is already
// being destroyed when the call comes.
class CountingCallback : public ZelvoPlanItemCallback
{
public:
    void itemDestroyed(AbstractZelvoPlanItem*) override { ++destroyed; }
    int destroyed = 0;
};

// Adds an opaque red space, 80 by 80 from (10, 10), to what the base class sets up. Tests use it
// next to the base class's own space: for a tinted disc, for a fixture's move and for a selection
// that must change.
class ZelvoPlanItems : public fixture_commands_test::FixtureCommandsTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        fixture_commands_test::inContext([this] {
            redSpace = Archive::ObjectId(PellixOperations::createSpace({}, QPolygonF(QRectF(10, 10, 80, 80)), space));
            Archive::edit<Space>(redSpace)->colour = qRgba(255, 0, 0, 255);
        });
    }

    // Creates a scene and returns its id. Each one gets the same user id, name and position, so
    // tests tell scenes apart by object id alone; the name Evening is what the tool tip check
    // looks for.
    Archive::ObjectId addScene(Archive::ObjectId spaceId, uint8_t type)
    {
        Archive::ObjectId id = 0;
        fixture_commands_test::inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->userId = UserObjectId(7, QStringLiteral("Evening"));
            scene->type = type;
            scene->location = SpaceLocation(spaceId, QPointF(20, 20));
            id = scene->objectId();
        });
        return id;
    }

    // The colour of the disc's middle ring, between the icon and the outline.
    static QRgb discPixel(ZelvoPlanItem& item, bool selected = false)
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // Black shows where nothing was painted, so an unpainted pixel cannot pass for a white or
        // tinted disc.
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(32, 32);
        // At this scale one item unit is a fifth of a pixel: the pixel read below, 25 to the right
        // of the centre, lies about 125 units out from the item's origin.
        painter.scale(0.2, 0.2);
        QStyleOptionGraphicsItem option;
        if (selected)
            option.state |= QStyle::State_Selected;
        item.paint(&painter, &option, nullptr);
        painter.end();
        return image.pixel(32 + 25, 32);
    }

    // The members the canvas's own items read.
    const ZelvoPlanItemMembers& items() const { return engine->canvasServices().planScene()->itemMembers(); }

    // Owns the items added to it and deletes them with itself, so a test that adds an item does
    // not delete it.
    QGraphicsScene canvas;
    Archive::ObjectId redSpace = 0;
};

TEST_F(ZelvoPlanItems, SceneDiscTakesAQuarterOfItsSpaceColour)
{
    ZelvoPlanSceneItem root(items(), nullptr);
    root.setFromScene(*Archive::get<Scene>(addScene(Archive::ObjectId(space), Scene::Static)));
    EXPECT_EQ(root.discColour(), QColor(Qt::white));
    EXPECT_EQ(discPixel(root), qRgb(255, 255, 255));
    ZelvoPlanSceneItem red(items(), nullptr);
    red.setFromScene(*Archive::get<Scene>(addScene(redSpace, Scene::Dynamic)));
    EXPECT_EQ(red.spaceId(), int32_t(redSpace));
    EXPECT_EQ(qRed(discPixel(red)), 255);
    // A quarter red over three quarters white leaves green at 0.75 * 255 = 191.25, while red stays
    // at 255; the tolerance of 1 covers rounding.
    EXPECT_NEAR(qGreen(discPixel(red)), 191, 1);
    // Custom item types start at QGraphicsItem::UserType, 65536, so this is UserType + 2; stations
    // use + 5 and fixtures + 3.
    EXPECT_EQ(red.type(), 65538);
    // Scenes lie above stations at 2 and fixtures at 1, so overlapping items stack in that order.
    EXPECT_EQ(red.zValue(), 3);
    EXPECT_TRUE(red.toolTip().contains(QStringLiteral("Evening")));
}

TEST_F(ZelvoPlanItems, DimmedSceneShowsNeitherHoverNorPlaybackRing)
{
    const Archive::ObjectId id = addScene(Archive::ObjectId(space), Scene::Static);
    ZelvoPlanSceneItem item(items(), nullptr);
    item.setFromScene(*Archive::get<Scene>(id));
    // A playing scene gets a visible ring and rises from 3 to 4, above the scenes that are not
    // playing.
    item.setPlaybackState(1);
    EXPECT_TRUE(item.ring()->isVisible());
    EXPECT_EQ(item.zValue(), 4);
    // Hover comes from the engine's shared record, matched by scene id; no mouse event is sent and
    // the item is in no graphics scene.
    engine->canvasServices().itemUnderMouse()->setScene(id);
    EXPECT_TRUE(item.isHovered());
    // Dimming hides the ring but keeps the playback state, which is why the ring returns below
    // without a second setPlaybackState().
    item.setDimmed(true);
    EXPECT_EQ(item.opacity(), 0.25);
    EXPECT_FALSE(item.ring()->isVisible());
    item.setDimmed(false);
    EXPECT_TRUE(item.ring()->isVisible());
    item.setPlaybackState(0);
    EXPECT_FALSE(item.ring()->isVisible());
    EXPECT_EQ(item.zValue(), 3);
    engine->canvasServices().itemUnderMouse()->clear();
}

TEST_F(ZelvoPlanItems, StoreHearsOfEachItemThatGoes)
{
    CountingCallback callback;
    delete new ZelvoPlanSceneItem(callback, items(), nullptr);
    delete new ZelvoPlanStationItem(callback, items(), nullptr);
    delete new ZelvoPlanFixtureItem(callback, items(), nullptr);
    EXPECT_EQ(callback.destroyed, 3);
}

TEST_F(ZelvoPlanItems, StationWithoutAPictureShowsItsEmptyOutlinedDisc)
{
    ZelvoPlanStationItem item(items(), nullptr);
    StationModel model;
    model.hardwareType = 42;
    item.setPreviewModel(model);
    EXPECT_EQ(item.modelKind(), 42);
    // Checks the premise: the engine has no picture for kind 42, so only the bare disc is drawn.
    EXPECT_EQ(engine->stationPlanPicture(42), nullptr);
    item.setSpaceColour(0);
    EXPECT_EQ(discPixel(item), qRgb(255, 255, 255));
    EXPECT_EQ(item.type(), 65541);
    EXPECT_EQ(item.zValue(), 2);
}

// The canvas's items find each station picture the engine loaded under its own model kind,
// and none for the kinds around them.
TEST_F(ZelvoPlanItems, StationItemsFindThePicturesTheEngineLoaded)
{
    const int kinds[] = {111, 112, 113};
    for (const int kind : kinds) {
        SCOPED_TRACE(kind);
        // Must hold first: two missing pictures would also compare equal in the next check.
        ASSERT_NE(engine->stationPlanPicture(kind), nullptr);
        EXPECT_EQ(items().stationPlanPicture(kind), engine->stationPlanPicture(kind));
        for (const int other : kinds) {
            // Different pictures for different kinds rule out a lookup that gives the same one for
            // each of them.
            if (other != kind) {
                EXPECT_NE(items().stationPlanPicture(kind), items().stationPlanPicture(other)) << other;
            }
        }
    }
    EXPECT_EQ(items().stationPlanPicture(110), nullptr);
    EXPECT_EQ(items().stationPlanPicture(114), nullptr);
}

TEST_F(ZelvoPlanItems, RightClickSelectsOnlyThatInstanceWithItsFixtureAndSelectedFixtureHidesElementSelection)
{
    Archive::ObjectId instance = 0;
    // placeFixture() returns the fixture's id and writes the id of its instance through the last
    // argument; the item shows the instance, while the menu's entries act on the fixture as well.
    const Archive::ObjectId bar = placeFixture(barType, QPoint(50, 50), &instance);
    Archive::ObjectId other = 0;
    placeFixture(barType, QPoint(120, 120), &other);
    auto* item = new ZelvoPlanFixtureItem(ZelvoPlanItemCallback::doNothing(), items(), nullptr);
    canvas.addItem(item);
    item->setFixtureInstance(*Archive::get<FixtureInstance>(instance));
    EXPECT_EQ(item->type(), 65539);
    EXPECT_EQ(item->zValue(), 1);
    EXPECT_EQ(item->feedback(), engine->canvasServices().planFeedback());
    EXPECT_EQ(item->spaceId(), int32_t(space));

    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    // The other instance starts out selected, so the right click has a selection to replace.
    selection->selectObject(FixtureInstance::ARRAY_ID, other, SelectionManager::SelectExclusive);
    // No project has been opened, so no menu comes up; the selection changes all the same.
    item->showContextMenu(QPointF(), QPoint());
    EXPECT_TRUE(selection->isSelected(FixtureInstance::ARRAY_ID, instance));
    EXPECT_FALSE(selection->isSelected(FixtureInstance::ARRAY_ID, other));
    // With its fixture, as a click selects it: the menu's entries act on the fixtures.
    EXPECT_TRUE(selection->isSelected(Fixture::ARRAY_ID, bar));

    const Archive::ObjectId element = Archive::get<Fixture>(bar)->elementIds.at(0);
    // A selected fixture masks its elements, so the fixture selected by the click must go before
    // the element can show as selected.
    selection->clearArray(Fixture::ARRAY_ID);
    selection->selectObject(FixtureElement::ARRAY_ID, element, SelectionManager::SelectExclusive);
    EXPECT_TRUE(item->isElementSelected(int32_t(element)));
    selection->selectObject(Fixture::ARRAY_ID, bar, SelectionManager::Select);
    EXPECT_FALSE(item->isElementSelected(int32_t(element)));
}

// A right click on a scene opens the engine's scene menu, after making the scene the only
// selected one, but only while the canvas is idle: during a gesture or a tool the click is
// left to the canvas.
TEST_F(ZelvoPlanItems, SceneMenuOpensOnlyOnAnIdleCanvas)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    // The post only queues the change; without the flush the machine would still be in its old
    // state when the click arrives.
    ZelvoStateMachine::flushQueuedCalls(machine);
    const Archive::ObjectId scene = addScene(Archive::ObjectId(space), Scene::Timeline);
    const Archive::ObjectId other = addScene(Archive::ObjectId(space), Scene::Timeline);
    // The test needs interaction modes, which the plain QGraphicsScene of the test class does not
    // have.
    PlanScene plan;
    auto* item = new ZelvoPlanSceneItem(items(), nullptr);
    plan.addItem(item);
    item->setFromScene(*Archive::get<Scene>(scene));
    QStringList shown;
    QAction* edit = nullptr;
    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    bool onlySceneSelected = false;
    // Stands in for the user: it is handed the finished menu instead of the menu being shown, so
    // nothing waits for a click. It notes the selection while the menu is open, then triggers
    // Edit... after the loop has collected the entries.
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        onlySceneSelected = selection->isSelected(Scene::ARRAY_ID, scene) && !selection->isSelected(Scene::ARRAY_ID, other);
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                shown << action->text();
            if (action->text() == QStringLiteral("Edit..."))
                edit = action;
        }
        if (edit)
            edit->trigger();
    });
    selection->selectObject(Scene::ARRAY_ID, other, SelectionManager::SelectExclusive);
    const auto rightClick = [&] {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScenePos(item->pos());
        event.setScreenPos(QPoint(10, 10));
        // Events start out accepted, so this is cleared first; isAccepted() then tells whether the
        // item took the click.
        event.ignore();
        // sendEvent() delivers to the item directly, with no search for the item at the position;
        // the item must already be in this scene.
        plan.sendEvent(item, &event);
        return event.isAccepted();
    };

    // A custom mode stands for a tool in use: the event stays ignored, the runner is not called
    // and the earlier selection remains.
    plan.setInteractionMode(PlanScene::FirstCustomMode);
    EXPECT_FALSE(rightClick()) << "a busy canvas keeps the click";
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(selection->isSelected(Scene::ARRAY_ID, other));

    plan.setInteractionMode(PlanScene::Idle);
    EXPECT_TRUE(rightClick());
    EXPECT_TRUE(onlySceneSelected) << "the menu acts on the clicked scene alone";
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Edit..."), QStringLiteral("Delete")})) << "no simulation: no Activate";
    EXPECT_EQ(engine->editingContext().sceneEditor()->currentSceneId(), scene) << "Edit... opens the scene";

    // The runner refers to this test's locals, so the engine's menus must not keep it beyond them.
    engine->itemContextMenus().setMenuRunner({});
    // Edit... has left the scene editor open, and leaving it can raise a question. This answer
    // lets the exit run without a user.
    engine->editingContext().sceneEditor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    machine->postExitCurrentMode();
    ZelvoStateMachine::flushQueuedCalls(machine);
    // Removed only after the flush, because the queued exit runs there and may need the answer.
    engine->editingContext().sceneEditor()->setAsker({});
}

// A menu's entries as rows: an action's text, "-" for a separator, "Title[entries]" for a
// submenu.
static QStringList menuRows(const QMenu& menu)
{
    // A submenu takes a single row, for example Grouping[A,B], so row numbers count top-level
    // entries only. Nested menus go through the same function.
    QStringList rows;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            rows << QStringLiteral("-");
        else if (action->menu())
            rows << action->text() + QLatin1Char('[') + menuRows(*action->menu()).join(QLatin1Char(',')) +
                        QLatin1Char(']');
        else
            rows << action->text();
    }
    return rows;
}

// "Delete" in the scene menu is the scene model's own action, over the clicked scene alone.
TEST_F(ZelvoPlanItems, SceneMenuDeleteRemovesTheClickedSceneOnly)
{
    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    const Archive::ObjectId scene = addScene(Archive::ObjectId(space), Scene::Static);
    const Archive::ObjectId other = addScene(Archive::ObjectId(space), Scene::Static);
    PlanScene plan;
    auto* item = new ZelvoPlanSceneItem(items(), nullptr);
    plan.addItem(item);
    item->setFromScene(*Archive::get<Scene>(scene));
    // Kept to compare pointers: the menu must contain this very action, not a copy with the same
    // text.
    QAction* modelDelete = engine->workspaceServices().propertyModels()->scenePropertyModel()->action(
        ScenePropertyModel::Delete);
    QStringList rows;
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        rows = menuRows(menu);
        EXPECT_TRUE(menu.actions().contains(modelDelete));
        EXPECT_TRUE(modelDelete->isEnabled());
        modelDelete->trigger();
    });
    // Deleting by the old selection would remove this scene; the last check makes sure that it
    // survives.
    engine->editingContext().selectionManager()->selectObject(Scene::ARRAY_ID, other,
                                                              SelectionManager::SelectExclusive);
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScreenPos(QPoint(10, 10));
    plan.sendEvent(item, &event);
    engine->itemContextMenus().setMenuRunner({});

    EXPECT_EQ(rows, (QStringList{QStringLiteral("Edit..."), QStringLiteral("-"), QStringLiteral("Delete")}));
    EXPECT_FALSE(Archive::get<Scene>(scene));
    EXPECT_TRUE(Archive::get<Scene>(other));
}

// The fixture menu is built from the fixture model's actions, told the fixture and instance
// under the pointer, and opens only while selecting; its "Change space" moves the clicked
// instance.
TEST_F(ZelvoPlanItems, FixtureMenuOffersTheFixtureModelsActionsWhileSelecting)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId bar = placeFixture(barType, QPoint(50, 50), &instance);
    Archive::ObjectId other = 0;
    placeFixture(barType, QPoint(150, 150), &other);
    PlanScene plan;
    auto* item = new ZelvoPlanFixtureItem(ZelvoPlanItemCallback::doNothing(), items(), nullptr);
    plan.addItem(item);
    item->setFixtureInstance(*Archive::get<FixtureInstance>(instance));
    FixturePropertyModel* model = engine->workspaceServices().propertyModels()->fixturePropertyModel();
    // Takes labels from the model, so the checks that use it are about which actions appear and in
    // what order, not about their wording.
    const auto text = [model](int id) { return model->action(id)->text(); };
    int runs = 0;
    QStringList rows;
    QVariant combineData, alignData;
    bool onlyClickedSelected = false;
    bool spacesEnabled = false;
    bool redOffered = false;
    engine->workspaceServices().applicationModels()->populate();
    ZelvoSelectionManager* selection = engine->editingContext().selectionManager();
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        ++runs;
        rows = menuRows(menu);
        onlyClickedSelected = selection->isSelected(FixtureInstance::ARRAY_ID, instance) &&
                              !selection->isSelected(FixtureInstance::ARRAY_ID, other);
        // Read while the menu is open. Combine carries the id of the clicked fixture, the align
        // action that of the instance, so the two ids must not be mixed up.
        combineData = model->action(FixturePropertyModel::CombineAction)->data();
        alignData = model->action(FixturePropertyModel::AlignWithThisVerticallyAction)->data();
        for (QAction* entry : menu.actions())
            if (entry->menu() && entry->text() == QStringLiteral("Change space")) {
                spacesEnabled = entry->isEnabled();
                // Each choice carries a space id as its data; picking the red space here makes the
                // move that is checked after the menu closes.
                for (QAction* choice : entry->menu()->actions())
                    if (choice->data().toUInt() == uint(redSpace)) {
                        redOffered = true;
                        choice->trigger();
                    }
            }
    });
    selection->selectObject(FixtureInstance::ARRAY_ID, other, SelectionManager::SelectExclusive);
    item->showContextMenu(QPointF(), QPoint(5, 5));
    EXPECT_EQ(runs, 0) << "no project open: nothing is being selected";

    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    item->showContextMenu(QPointF(), QPoint(5, 5));
    engine->itemContextMenus().setMenuRunner({});
    // Stops here if no menu came up, as rows and the stored data would then be empty.
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(onlyClickedSelected);
    EXPECT_EQ(combineData.toUInt(), uint(bar));
    EXPECT_EQ(alignData.toUInt(), uint(instance));
    // The row count is asserted, not just expected, because rows[0] to rows[6] are then read by
    // index.
    ASSERT_EQ(rows.size(), 12) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows[0], text(FixturePropertyModel::CloneAction));
    EXPECT_EQ(rows[1], text(FixturePropertyModel::CombineAction));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("Change space["))) << rows[2].toStdString();
    // The submenu follows the model's flag, so the test compares the two instead of fixing an
    // answer.
    EXPECT_EQ(spacesEnabled, model->flags(FixturePropertyModel::Space).testFlag(AbstractPropertyModel::Enabled));
    EXPECT_TRUE(redOffered) << rows[2].toStdString();
    EXPECT_EQ(Archive::get<FixtureInstance>(instance)->location.spaceId, redSpace) << "the chosen space";
    EXPECT_EQ(Archive::get<FixtureInstance>(other)->location.spaceId, Archive::ObjectId(space));
    EXPECT_EQ(rows[3], QStringLiteral("-"));
    EXPECT_EQ(rows[4], QStringLiteral("Grouping[%1,%2]")
                           .arg(text(FixturePropertyModel::CreateGroupAction),
                                text(FixturePropertyModel::RemoveFromGroupsAction)));
    QStringList align;
    // Walks the ids from AlignLeftAction to AlignBottomAction, so it relies on their being
    // consecutive and in menu order; an id put between them is then expected in the menu as well.
    for (int id = FixturePropertyModel::AlignLeftAction; id <= FixturePropertyModel::AlignBottomAction; ++id)
        align << text(id);
    align << QStringLiteral("-") << text(FixturePropertyModel::AlignWithThisHorizontallyAction)
          << text(FixturePropertyModel::AlignWithThisVerticallyAction) << QStringLiteral("-");
    for (int id = FixturePropertyModel::DistributeHorizontallyAction; id <= FixturePropertyModel::ReflectVerticallyAction;
         ++id)
        align << text(id);
    EXPECT_EQ(rows[5], QStringLiteral("-"));
    EXPECT_EQ(rows[6], QStringLiteral("Align[%1]").arg(align.join(QLatin1Char(','))));
    // mid(7) takes the last five of the 12 rows, so nothing may follow Delete.
    EXPECT_EQ(rows.mid(7), (QStringList{QStringLiteral("-"), text(FixturePropertyModel::RemoveFromCanvasAction),
                                        text(FixturePropertyModel::UnpatchAction), QStringLiteral("-"),
                                        text(FixturePropertyModel::DeleteAction)}));
}

// The station menu holds the station model's interface actions and the remote device
// model's device actions, themselves, and opens only while selecting.
TEST_F(ZelvoPlanItems, StationMenuOffersTheStationAndDeviceActionsWhileSelecting)
{
    Archive::ObjectId stationId = 0;
    fixture_commands_test::inContext([&] {
        auto station = Archive::create<Station>();
        station->location = SpaceLocation(Archive::ObjectId(space), QPointF(30, 30));
        stationId = station->objectId();
    });
    PlanScene plan;
    auto* item = new ZelvoPlanStationItem(items(), nullptr);
    plan.addItem(item);
    item->setFromStation(*Archive::get<Station>(stationId));
    int runs = 0;
    QStringList rows;
    QList<QAction*> actions;
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        ++runs;
        rows = menuRows(menu);
        // Keeps the pointers for comparison after the menu has closed. Only the models' actions
        // are compared; the separators at 1, 3 and 7 may have gone with the menu.
        actions = menu.actions();
    });
    const auto rightClick = [&] {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScreenPos(QPoint(10, 10));
        plan.sendEvent(item, &event);
    };
    rightClick();
    EXPECT_EQ(runs, 0) << "no project open: nothing is being selected";
    // The click selects the station even though no menu opens: selecting does not need the open
    // project that the menu waits for.
    EXPECT_TRUE(engine->editingContext().selectionManager()->isSelected(Station::ARRAY_ID, stationId));

    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    rightClick();
    engine->itemContextMenus().setMenuRunner({});
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Edit interface..."), QStringLiteral("-"),
                                 QStringLiteral("Preview interface"), QStringLiteral("-"),
                                 QStringLiteral("Change device..."), QStringLiteral("Reload firmware..."),
                                 QStringLiteral("Configure device..."), QStringLiteral("-"), QStringLiteral("Delete")}));
    StationPropertyModel* stations = engine->workspaceServices().propertyModels()->stationPropertyModel();
    RemoteDevicePropertyModel* devices = engine->workspaceServices().propertyModels()->remoteDevicePropertyModel();
    ASSERT_EQ(actions.size(), 9);
    EXPECT_EQ(actions[0], stations->action(StationPropertyModel::EditInterfaceAction));
    EXPECT_EQ(actions[2], stations->action(StationPropertyModel::PreviewInterfaceAction));
    EXPECT_EQ(actions[4], devices->action(RemoteDevicePropertyModel::ChangeDeviceAction));
    EXPECT_EQ(actions[8], devices->action(RemoteDevicePropertyModel::DeleteAction));
}

// A right click on a space selects it alone and opens the space menu, with the space
// model's own actions, only while selecting.
TEST_F(ZelvoPlanItems, SpaceMenuOffersSpaceEditsAndDeleteForTheClickedSpace)
{
    struct NoCallback : ZelvoPlanSpaceItemCallback
    {
        void itemDestroyed(ZelvoPlanSpaceItem*) override {}
    } callback;
    // Declared after the callback and so destroyed before it: the item the scene deletes can still
    // report to the callback.
    PlanScene plan;
    auto* item = new ZelvoPlanSpaceItem(callback, items(), nullptr);
    plan.addItem(item);
    item->setFromSpace(*Archive::get<Space>(redSpace));
    int runs = 0;
    QStringList rows;
    QList<QAction*> actions;
    engine->itemContextMenus().setMenuRunner([&](QMenu& menu, const QPoint&) {
        ++runs;
        rows = menuRows(menu);
        actions = menu.actions();
    });
    const auto rightClick = [&] {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScreenPos(QPoint(10, 10));
        plan.sendEvent(item, &event);
    };
    // The base class's space is selected first, so the checks can see it replaced by the clicked
    // one.
    engine->editingContext().selectionManager()->selectSpace(Archive::ObjectId(space),
                                                             SelectionManager::SelectExclusive);
    rightClick();
    EXPECT_EQ(runs, 0) << "no project open: nothing is being selected";

    ZelvoStateMachine* machine = engine->editingContext().stateMachine();
    machine->postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(machine);
    rightClick();
    engine->itemContextMenus().setMenuRunner({});
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(engine->editingContext().selectionManager()->isSelected(Space::ARRAY_ID, redSpace));
    EXPECT_FALSE(engine->editingContext().selectionManager()->isSelected(Space::ARRAY_ID, Archive::ObjectId(space)));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Enable space edits"), QStringLiteral("-"), QStringLiteral("Delete")}));
    SpacePropertyModel* spaces = engine->workspaceServices().propertyModels()->spacePropertyModel();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0], spaces->action(SpacePropertyModel::SpaceEdits));
    EXPECT_EQ(actions[2], spaces->action(SpacePropertyModel::Delete));
}

TEST_F(ZelvoPlanItems, EngineOwnsTheStoppedPlanFeedback)
{
    ASSERT_NE(engine->canvasServices().planFeedback(), nullptr);
    // The engine creates the feedback but does not start it by itself.
    EXPECT_FALSE(engine->canvasServices().planFeedback()->isRunning());
    ASSERT_NE(engine->canvasServices().scenePlanIcons(), nullptr);
    EXPECT_EQ(engine->canvasServices().scenePlanIcons()->renderer(7, false), nullptr);
}

// A scene in the root space, one in a red space (selected), one hovered and playing, a
// station and a fixture, as the plan shows them.
TEST_F(ZelvoPlanItems, ReviewPicture)
{
    auto* plain = new ZelvoPlanSceneItem(items(), nullptr);
    plain->setFromScene(*Archive::get<Scene>(addScene(Archive::ObjectId(space), Scene::Static)));
    plain->setPos(200, 200);
    auto* red = new ZelvoPlanSceneItem(items(), nullptr);
    red->setFromScene(*Archive::get<Scene>(addScene(redSpace, Scene::Dynamic)));
    red->setPos(600, 200);
    red->setSelected(true);
    const Archive::ObjectId playingId = addScene(Archive::ObjectId(space), Scene::Timeline);
    auto* playing = new ZelvoPlanSceneItem(items(), nullptr);
    playing->setFromScene(*Archive::get<Scene>(playingId));
    playing->setPos(1000, 200);
    playing->setPlaybackState(1);
    engine->canvasServices().itemUnderMouse()->setScene(playingId);
    auto* station = new ZelvoPlanStationItem(items(), nullptr);
    station->setSpaceColour(qRgba(30, 120, 220, 255));
    station->setPos(1400, 200);
    // The list type is spelled out because the pointers have different types and none could be
    // deduced.
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{plain, red, playing, station})
        canvas.addItem(item);
    for (const int scale : {1, 2}) {
        // The picture is 180 by 50 pixels, then 360 by 100. Both have the 3.6 to 1 shape of the
        // 1800 by 500 area rendered, so it fills the image, at 10 and then 5 item units per pixel,
        // with the items at y 200 halfway down.
        QImage image(180 * scale, 50 * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(canvas.palette().color(QPalette::Base));
        QPainter painter(&image);
        canvas.render(&painter, QRectF(image.rect()), QRectF(-50, -50, 1800, 500));
        painter.end();
        // The picture is saved for a person to look at; this test compares nothing by itself.
        korvel::test::saveReviewPicture(image, QStringLiteral("plan_items_x%1").arg(scale));
    }
    engine->canvasServices().itemUnderMouse()->clear();
}

} // namespace zelvo_plan_items_test
