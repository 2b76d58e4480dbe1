#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/scene_painter.h"
#include "canvas/station_painter.h"
#include "appengine/plan/space_meta_data.h"
#include "canvas/plan_item_masks.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "fixture_commands_test_support.h"
#include "plan_scene_test_support.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "stations/station.h"

// Declared by QtTest for its own key functions; the one way to send a key that repeats.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace item_painters_test {

using fixture_commands_test::inContext;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

// The shared project (space 0 from 0,0 to 200,200) with two rooms side by side, a niche in
// the left one, an open project in the editor and a shown window that keys are typed into.
class ItemPaintersTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        left = addColouredSpace(QRectF(10, 10, 80, 80), int32_t(space), 0xff0000ffu);
        right = addColouredSpace(QRectF(110, 10, 80, 80), int32_t(space), 0xff00ff00u);
        niche = addColouredSpace(QRectF(20, 20, 40, 40), int32_t(left), 0xffff0000u);
        engine->editingContext().stateMachine()->postOpenProject();
        flush();
        load();
        window.resize(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        releaseCtrl();
    }

    void TearDown() override
    {
        releaseCtrl();
        window.hide();
        PlanSceneTest::TearDown();
    }

    Archive::ObjectId addColouredSpace(const QRectF& rect, int32_t parent, uint32_t colour)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            id = Archive::ObjectId(
                PellixOperations::createSpace(rect.topLeft(), QPolygonF(QRectF(QPointF(), rect.size())), parent));
            Archive::edit<Space>(id)->colour = colour;
        });
        return id;
    }

    Archive::ObjectId addSceneIn(Archive::ObjectId spaceId, const QPointF& at)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            auto scene = Archive::create<Scene>();
            scene->userId = UserObjectId(uint32_t(Archive::objectCount(48)) + 1, QString());
            scene->type = Scene::Static;
            scene->location = SpaceLocation(spaceId, at);
            id = scene->objectId();
        });
        return id;
    }

    void flush() { ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine()); }
    QWindow* keys() { return window.windowHandle(); }
    void pressCtrl() { QTest::keyPress(keys(), Qt::Key_Control, Qt::ControlModifier); }
    void releaseCtrl() { QTest::keyRelease(keys(), Qt::Key_Control, Qt::NoModifier); }
    // Arms the scene painter as a click in the library does.
    ScenePainter& armScenes(uint8_t type = Scene::Dynamic)
    {
        engine->canvasServices().scenePainter()->setSceneType(type);
        flush();
        return *engine->canvasServices().scenePainter();
    }
    bool scenePainterActive() const { return engine->editingContext().stateMachine()->scenePainter()->active(); }
    static size_t count(Archive::ArrayId array) { return size_t(Archive::objectCount(array)); }
    QStringList scenes() const
    {
        QStringList rows;
        for (auto it = Archive::iterate<Scene>(); it.advance();)
            rows << QStringLiteral("%1 in %2 at %3,%4")
                        .arg(it.current().objectId())
                        .arg(int32_t(it->location.spaceId))
                        .arg(it->location.position.x())
                        .arg(it->location.position.y());
        return rows;
    }

    QWidget window;
    Archive::ObjectId left = 0;
    Archive::ObjectId right = 0;
    Archive::ObjectId niche = 0;
};

TEST_F(ItemPaintersTest, APlainClickPlacesOneSceneAndEndsThePainter)
{
    ScenePainter& painter = armScenes();
    EXPECT_TRUE(scenePainterActive());
    EXPECT_TRUE(painter.finishesAfterPlacing());
    painter.place(QPointF(150, 50), Qt::NoModifier);
    flush();
    EXPECT_EQ(count(48), 1u);
    EXPECT_EQ(painter.sceneType(), ScenePainter::NO_SCENE_TYPE);
    EXPECT_FALSE(scenePainterActive());
}

TEST_F(ItemPaintersTest, CtrlHeldWhileClickingKeepsThePainterUntilCtrlIsReleased)
{
    ScenePainter& painter = armScenes();
    pressCtrl();
    EXPECT_FALSE(painter.finishesAfterPlacing());
    for (const QPointF at : {QPointF(130, 30), QPointF(150, 50), QPointF(170, 70)})
        painter.place(at, Qt::ControlModifier);
    flush();
    EXPECT_EQ(count(48), 3u);
    EXPECT_TRUE(scenePainterActive());
    // A key that repeats sends release and press pairs: neither ends the painter.
    qt_handleKeyEvent(keys(), QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, QString(), true, 1);
    qt_handleKeyEvent(keys(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true, 1);
    flush();
    EXPECT_TRUE(scenePainterActive());
    releaseCtrl();
    flush();
    EXPECT_FALSE(scenePainterActive());
    EXPECT_EQ(count(48), 3u);
}

TEST_F(ItemPaintersTest, CtrlPressedAndReleasedBeforeAnyClickMakesTheNextClickTheLast)
{
    ScenePainter& painter = armScenes();
    pressCtrl();
    releaseCtrl();
    flush();
    EXPECT_TRUE(scenePainterActive());
    EXPECT_TRUE(painter.finishesAfterPlacing());
    painter.place(QPointF(150, 50), Qt::NoModifier);
    flush();
    EXPECT_EQ(count(48), 1u);
    EXPECT_FALSE(scenePainterActive());
}

TEST_F(ItemPaintersTest, EnteringWithCtrlHeldKeepsThePainterAfterTheFirstClick)
{
    pressCtrl();
    ScenePainter& painter = armScenes();
    EXPECT_FALSE(painter.finishesAfterPlacing());
    painter.place(QPointF(150, 50), Qt::ControlModifier);
    flush();
    EXPECT_TRUE(scenePainterActive());
    EXPECT_TRUE(painter.placedSinceEntry());
}

TEST_F(ItemPaintersTest, ThePreviewFollowsTheSnappedPointerTakesTheSpaceColourAndHidesOffTheCanvas)
{
    ScenePainter& painter = armScenes();
    ZelvoPlanSceneItem* preview = painter.preview();
    ASSERT_EQ(preview->scene(), engine->canvasServices().planScene());
    const QPointF snapped = snapScenePoint(engine->canvasServices().planScene(), QPointF(30.4, 30.6), Qt::NoModifier);
    painter.hover(QPointF(30.4, 30.6), Qt::NoModifier);
    EXPECT_EQ(preview->pos(), snapped);
    EXPECT_NE(snapped, QPointF(30.4, 30.6));
    painter.hover(QPointF(30.4, 30.6), Qt::ShiftModifier);
    EXPECT_EQ(preview->pos(), QPointF(30.4, 30.6));
    EXPECT_EQ(painter.currentSpace(), niche);
    EXPECT_TRUE(preview->isVisible());
    painter.hover(QPointF(-50, -50), Qt::ShiftModifier);
    EXPECT_FALSE(preview->isVisible());
    painter.hover(QPointF(150.3, 40.7), Qt::ShiftModifier);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pos(), QPointF(150.3, 40.7));
    EXPECT_EQ(painter.currentSpace(), right);
    EXPECT_TRUE(painter.isOverSpace());
}

TEST_F(ItemPaintersTest, ShiftPlacesAtTheExactPointer)
{
    ScenePainter& painter = armScenes();
    painter.place(QPointF(150.3, 40.7), Qt::ShiftModifier);
    // Right starts at 110,10: the position is in the room's own coordinates.
    const QStringList rows = scenes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("in %1 at 40.3,30.7").arg(right))) << rows[0].toStdString();
}

TEST_F(ItemPaintersTest, ChoosingATypeClearsTheSceneSelectionSwitchesContextAndTitles)
{
    const Archive::ObjectId scene = addSceneIn(left, QPointF(5, 5));
    engine->editingContext().selectionManager()->selectScene(scene, SelectionManager::Select);
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    const struct
    {
        uint8_t type;
        const char* title;
    } rows[] = {{Scene::Static, "Adding static scenes"},
                {Scene::Dynamic, "Adding dynamic scenes"},
                {Scene::Timeline, "Adding timeline scenes"}};
    for (const auto& row : rows) {
        ScenePainter& painter = armScenes(row.type);
        EXPECT_EQ(painter.stateText().titleText(), QString::fromLatin1(row.title));
        EXPECT_FALSE(engine->editingContext().selectionManager()->isSelected(48, scene));
        EXPECT_EQ(engine->workspaceServices().contextManager()->context(), ZelvoContext::Scenes);
    }
    // The chosen type again deselects, as a second click in the library does.
    engine->canvasServices().scenePainter()->setSceneType(ScenePainter::NO_SCENE_TYPE);
    flush();
    EXPECT_FALSE(scenePainterActive());
    EXPECT_EQ(engine->canvasServices().scenePainter()->preview()->scene(), nullptr);
}

TEST_F(ItemPaintersTest, AMovedSceneStaysInItsSpaceAndMovesOnlyWithinIt)
{
    const Archive::ObjectId scene = addSceneIn(left, QPointF(5, 5));
    ScenePainter& painter = *engine->canvasServices().scenePainter();
    const struct
    {
        const char* what;
        QPointF drop;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    } rows[] = {
        {"into a room outside its own", QPointF(150, 50), Qt::ShiftModifier,
         {QStringLiteral("%1 in %2 at 5,5").arg(scene).arg(left)}},
        {"into the niche: its own space's coordinates", QPointF(30, 30), Qt::ShiftModifier,
         {QStringLiteral("%1 in %2 at 20,20").arg(scene).arg(left)}},
        {"with Ctrl: a copy in the scene's space", QPointF(40, 40), Qt::ControlModifier | Qt::ShiftModifier,
         {QStringLiteral("%1 in %2 at 20,20").arg(scene).arg(left),
          QStringLiteral("%1 in %2 at 30,30").arg(scene + 1).arg(left)}},
    };
    for (const auto& row : rows) {
        painter.startMoving(scene, QPointF(15, 15), Qt::NoModifier);
        flush();
        EXPECT_EQ(painter.movingScene(), scene) << row.what;
        painter.dropMoved(row.drop, row.modifiers);
        flush();
        EXPECT_EQ(scenes(), row.expected) << row.what;
        EXPECT_EQ(painter.movingScene(), Archive::INVALID_OBJECT) << row.what;
        EXPECT_EQ(painter.preview()->scene(), nullptr) << row.what;
    }
}

TEST_F(ItemPaintersTest, AMoveOfASceneThatIsGoneEndsAtOnce)
{
    ScenePainter& painter = *engine->canvasServices().scenePainter();
    painter.startMoving(77, QPointF(15, 15), Qt::NoModifier);
    EXPECT_EQ(painter.movingScene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(painter.preview()->scene(), nullptr);
}

// --- Stations -------------------------------------------------------------------------------

TEST_F(ItemPaintersTest, ChoosingAStationModelTitlesTheModeAndSwitchesToTheNetworkContext)
{
    StationPainter& painter = *engine->canvasServices().stationPainter();
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    painter.selectModel(REZAR5);
    flush();
    EXPECT_TRUE(engine->editingContext().stateMachine()->stationPainter()->active());
    EXPECT_EQ(painter.stateText().titleText(), QStringLiteral("Adding Rezar 5"));
    EXPECT_EQ(painter.stateText().tipText(), QStringLiteral("Click on the canvas to create a device. Ctrl+click to "
                                                            "create multiple devices. Press Escape to cancel."));
    EXPECT_EQ(engine->workspaceServices().contextManager()->context(), ZelvoContext::Network);
    EXPECT_EQ(painter.preview()->scene(), engine->canvasServices().planScene());
    painter.deactivate();
    flush();
    EXPECT_FALSE(engine->editingContext().stateMachine()->stationPainter()->active());
    EXPECT_EQ(painter.stateText().titleText(), QStringLiteral("Adding devices"));
    EXPECT_EQ(painter.preview()->scene(), nullptr);
}

TEST_F(ItemPaintersTest, APlainPlacementRunsTheConfigurationHelperAndCtrlClicksCreateDirectly)
{
    StationPainter& painter = *engine->canvasServices().stationPainter();
    std::vector<SpaceLocation> helped;
    painter.setConfigureHelperRunner(
        [&](const StationModel& model, const SpaceLocation& location) {
            EXPECT_EQ(model.key, REZAR5);
            helped.push_back(location);
        });
    painter.selectModel(REZAR5);
    flush();
    painter.place(QPointF(150, 50), Qt::ShiftModifier);
    flush();
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(helped[0], SpaceLocation(right, QPointF(40, 40)));
    EXPECT_EQ(count(50), 0u);

    pressCtrl();
    painter.selectModel(REZAR5);
    flush();
    painter.place(QPointF(150, 50), Qt::ControlModifier | Qt::ShiftModifier);
    painter.place(QPointF(30, 30), Qt::ControlModifier | Qt::ShiftModifier);
    flush();
    EXPECT_EQ(count(50), 2u);
    EXPECT_EQ(helped.size(), 1u);
    painter.setConfigureHelperRunner({});
}

TEST_F(ItemPaintersTest, AStationMovesIntoTheSpaceItIsDroppedOnAndCtrlCopiesIt)
{
    StationPainter& painter = *engine->canvasServices().stationPainter();
    pressCtrl();
    painter.selectModel(REZAR5);
    flush();
    painter.place(QPointF(30, 30), Qt::ControlModifier | Qt::ShiftModifier);
    releaseCtrl();
    flush();
    ASSERT_EQ(count(50), 1u);
    auto first = Archive::iterate<Station>();
    ASSERT_TRUE(first.advance());
    const Archive::ObjectId station = first.current().objectId();
    const auto where = [](Archive::ObjectId id) {
        const auto stored = Archive::get<Station>(id);
        return stored ? stored->location : SpaceLocation();
    };
    EXPECT_EQ(where(station), SpaceLocation(niche, QPointF(0, 0)));

    painter.startMoving(station, QPointF(30, 30), Qt::ShiftModifier);
    flush();
    EXPECT_EQ(painter.stationModelKey(), REZAR5);
    painter.dropMoved(QPointF(150, 50), Qt::ShiftModifier);
    flush();
    EXPECT_EQ(where(station), SpaceLocation(right, QPointF(40, 40)));
    EXPECT_TRUE(painter.stationModelKey().isNull());
    EXPECT_FALSE(painter.preview()->isVisible());

    painter.startMoving(station, QPointF(150, 50), Qt::ShiftModifier);
    painter.dropMoved(QPointF(70, 70), Qt::ControlModifier | Qt::ShiftModifier);
    flush();
    EXPECT_EQ(count(50), 2u);
    EXPECT_EQ(where(station), SpaceLocation(right, QPointF(40, 40)));

    // Outside every space nothing happens but the end of the move.
    painter.startMoving(station, QPointF(150, 50), Qt::ShiftModifier);
    painter.dropMoved(QPointF(-50, -50), Qt::ShiftModifier);
    flush();
    EXPECT_EQ(count(50), 2u);
    EXPECT_EQ(where(station), SpaceLocation(right, QPointF(40, 40)));
    EXPECT_EQ(painter.movingStation(), Archive::INVALID_OBJECT);
}

} // namespace item_painters_test
