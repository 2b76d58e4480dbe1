/*
 * Sets up the ground on which tests of the fixture painter run: a small project, a real scene in a
 * shown view, and items drawn from the project. Undo steps and direct changes both lead to a
 * rebuild that throws the items away and makes them again from the archive, so item pointers held
 * across a change dangle. A drag does not block on the platform: the painter calls a runner that
 * plays the test's script, which sends drag events to the viewport and reads back whether they
 * were accepted. Much of the painter's work is posted, so the queue is flushed before results are
 * read. Painter, scene, items and view hold plain pointers to one another, which makes the order
 * of teardown matter.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPolygonItem>
#include <QtWidgets/QGraphicsView>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/plan/item_under_mouse.h"
#include "ru_dev/plan/plan_fixture.h"
#include "appengine/plan/zelvo_plan_item_provider.h"
#include "fixture_commands_test_support.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_painter_policies.h"
#include "plan_tools/fixture_painter_scene_filter.h"
#include "appengine/plan/geometry_cache.h"

namespace fixture_painter_test {

// The canvas's items as the tools see them: an outline item per space and a plan fixture
// per instance, made afresh from the project by rebuild().
class TestCanvasItems : public ZelvoPlanItemProvider
{
public:
    TestCanvasItems(PlanScene& scene, GeometryCache& geometry, const FixturePainter& painter)
        : m_scene(scene)
        , m_geometry(geometry)
        , m_painter(painter)
    {
    }
    // Deleting an item also takes it out of its scene, so the scene must still exist here. If the
    // scene went first it would delete the items itself, and clear() would delete them again.
    ~TestCanvasItems() override { clear(); }

    // Replaces every item, including those of spaces and instances that did not change.
    void rebuild()
    {
        clear();
        // Emptied before the outlines are asked for, so that they come from the project as it is
        // now.
        m_geometry.clear();
        for (auto it = Archive::iterate<Space>(); it.advance();) {
            const int32_t id = int32_t(it.current().objectId());
            auto* item = new QGraphicsPolygonItem(m_geometry.spaceOutline(id));
            // Colour 0 stands for no colour of its own; the outline then takes the palette's text
            // colour.
            const QColor edge = it->colour != 0 ? QColor::fromRgba(it->colour)
                                                : QApplication::palette().color(QPalette::Text);
            // A pen of width 0 is cosmetic: one pixel wide at any view scale.
            item->setPen(QPen(edge, 0));
            item->setZValue(0);
            m_scene.addItem(item);
            m_spaces[id] = item;
        }
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
            auto* item = new PlanFixture(nullptr);
            item->setFixtureInstance(*it);
            item->setPos(m_geometry.toPlan(it->location));
            // Above the outlines at 0, so a fixture is drawn over the space it lies in.
            item->setZValue(1);
            m_scene.addItem(item);
            // The key is the id of the instance, not of the fixture, as one fixture can have
            // several instances.
            m_fixtures[int32_t(it.current().objectId())] = item;
        }
    }

    PlanFixture* fixtureItem(int32_t instanceId) const override
    {
        const auto found = m_fixtures.find(instanceId);
        return found == m_fixtures.end() ? nullptr : found->second;
    }
    // Finds fixtures only: without the FixtureItem bit in kinds the answer is null, even over a
    // space outline.
    QGraphicsItem* itemAt(const QPointF& position, int kinds) const override
    {
        // The scene lists items topmost first, so the first match is the one the user sees.
        for (QGraphicsItem* item : m_scene.items(position)) {
            // The painter's own preview lies under the pointer while painting and would hide the
            // real fixture below it.
            if (m_painter.isPreviewItem(item))
                continue;
            if ((kinds & FixtureItem) && item->type() == PlanFixture::Type)
                return item;
        }
        return nullptr;
    }
    QGraphicsItem* spaceItem(int32_t spaceId) const override
    {
        const auto found = m_spaces.find(spaceId);
        return found == m_spaces.end() ? nullptr : found->second;
    }
    // Gives the innermost space at the position, or -1 outside all of them. At (110, 110) both the
    // large space and B contain the point; B is one level deeper, so B wins. At equal depth the
    // lower id stays, since the map runs in id order and only a greater depth replaces the best.
    int32_t spaceItemAt(const QPointF& position) const override
    {
        int32_t best = -1;
        int bestDepth = -1;
        for (const auto& [id, item] : m_spaces) {
            // The outline items are left at position (0, 0), so their polygons can be tested with
            // plan coordinates directly.
            if (!item->polygon().containsPoint(position, Qt::OddEvenFill))
                continue;
            const int depth = depthOf(id);
            if (depth > bestDepth) {
                best = id;
                bestDepth = depth;
            }
        }
        return best;
    }

private:
    // Counts the steps up to a space without a parent, which has depth 0. The limit of 30 ends the
    // walk even if the parents form a ring.
    static int depthOf(int32_t spaceId)
    {
        int depth = 0;
        for (auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
             space && space->parentSpaceId() != Archive::INVALID_OBJECT && depth < 30;
             space = Archive::get<Space>(space->parentSpaceId()))
            ++depth;
        return depth;
    }

    void clear()
    {
        for (auto& [id, item] : m_spaces)
            delete item;
        for (auto& [id, item] : m_fixtures)
            delete item;
        m_spaces.clear();
        m_fixtures.clear();
    }

    PlanScene& m_scene;
    GeometryCache& m_geometry;
    const FixturePainter& m_painter;
    // The items are owned here although the scene holds them too; clear() is where they are
    // deleted.
    std::map<int32_t, QGraphicsPolygonItem*> m_spaces;
    std::map<int32_t, PlanFixture*> m_fixtures;
};

// The commands' project with two more spaces inside the 200 by 200 space: B at (100, 100)
// and C at (10, 10), 80 and 60 wide; an open project, a canvas of 240 by 240 plan units
// from (-20, -20) in a shown view at scale 1 with a margin around it, and the painter on it. Drags are run by
// the test's script, which sends real drag events to the view.
class FixturePainterTest : public fixture_commands_test::FixtureCommandsTest
{
protected:
    using Script = std::function<void(QMimeData* data)>;

    // The project is filled and opened first, then the canvas is built from the scene outwards,
    // and the drag runner comes last. A failed wait for the window leaves the rest of the set-up
    // undone.
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        fixture_commands_test::inContext([this] {
            spaceB = PellixOperations::createSpace(QPointF(100, 100), QPolygonF(QRectF(0, 0, 80, 80)), space);
            spaceC = PellixOperations::createSpace(QPointF(10, 10), QPolygonF(QRectF(0, 0, 60, 60)), space);
            Archive::edit<Space>(Archive::ObjectId(spaceB))->colour = 0xFF2E7D32u;
            Archive::edit<Space>(Archive::ObjectId(spaceC))->colour = 0xFF1565C0u;
            washType = addType(WASH_KEY, QStringLiteral("Wash"), ModelClassLed, {{{0, 3}}});
            kvessaType = addType(KVESSA_KEY, QStringLiteral("Node"), ModelClassKvessa, {{{0, 1}}});
        });
        // Each undo, redo or push moves the stack's index, and the caches and items must follow
        // before the test looks at them.
        followUndo = QObject::connect(engine->editingContext().undoManager()->baseStack(), &QUndoStack::indexChanged,
                                      [this] {
            fixture_commands_test::refreshPatchCache();
            engine->canvasServices().geometryCache()->clear();
            // The connection is made before the canvas items exist, so an early index change must
            // find none.
            if (canvasItems)
                canvasItems->rebuild();
        });
        machine = engine->editingContext().stateMachine();
        machine->postOpenProject();
        // Opening is only posted; the flush lets the state machine handle it before the painter is
        // used.
        flush();
        painter = engine->canvasServices().fixturePainter();

        scene = std::make_unique<PlanScene>();
        scene->setSceneRect(QRectF(-20, -20, 240, 240));
        scene->setBackgroundColour(QApplication::palette().color(QPalette::Base));
        canvasItems = std::make_unique<TestCanvasItems>(*scene, *engine->canvasServices().geometryCache(), *painter);
        painter->setCanvas(scene.get(), canvasItems.get());
        filter = std::make_unique<FixturePainterSceneFilter>(painter, *engine->editingContext().stateMachine(),
                                                             scene.get());
        view = std::make_unique<QGraphicsView>(scene.get());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without tracking, Qt delivers mouse moves only while a button is held, and hovering
        // would go unnoticed.
        view->viewport()->setMouseTracking(true);
        // A margin around the canvas, where the pointer is outside the scene.
        view->resize(280, 280);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // As the canvas view tells its scene when the pointer comes in.
        GraphicsSceneEnterEvent entered(view.get(), QPointF(0, 0));
        QCoreApplication::sendEvent(scene.get(), &entered);
        // The spaces were created before there was a canvas, so the first rebuild is asked for by
        // hand.
        canvasItems->rebuild();
        // Stands in for the blocking drag. It owns the mime data until the script and the last
        // flush are through, so a script must not keep or delete the pointer. Without a script the
        // drag ends with no event sent.
        painter->setDragRunner([this](QMimeData* data, Qt::DropActions actions, Qt::DropAction, QObject*) {
            dragActions = actions;
            std::unique_ptr<QMimeData> owned(data);
            // The modal drag's own event loop delivers what the start posted.
            flush();
            if (script)
                script(data);
            flush();
            return longDrag;
        });
    }

    // Cuts the callbacks that capture the test first, lets the painter finish while its canvas
    // still exists, and then takes the canvas away from it. Only after that do the objects go,
    // users before what they use: the items must be deleted before their scene.
    void TearDown() override
    {
        QObject::disconnect(followUndo);
        painter->setDragRunner({});
        painter->finish();
        flush();
        painter->setCanvas(nullptr, nullptr);
        filter.reset();
        view.reset();
        canvasItems.reset();
        scene.reset();
        FixtureCommandsTest::TearDown();
    }

    // Runs what was posted to the state machine, so that its effects can be checked at once.
    void flush() { ZelvoStateMachine::flushQueuedCalls(machine); }

    // A fixture of the type with one instance in the space at the local point.
    Archive::ObjectId placeIn(Archive::ObjectId type, int32_t spaceId, const QPoint& at,
                              Archive::ObjectId* instance = nullptr)
    {
        // placeFixture() works on the member space, which is swapped for the call and put back
        // after it.
        const int32_t saved = space;
        space = spaceId;
        const Archive::ObjectId fixture = placeFixture(type, at, instance);
        space = saved;
        return fixture;
    }
    Archive::ObjectId addInstance(Archive::ObjectId fixture, int32_t spaceId, const QPointF& at)
    {
        // A direct change outside the undo stack: the canvas shows the instance after
        // projectChanged().
        Archive::ObjectId id = 0;
        fixture_commands_test::inContext([&] {
            PellixOperations::InstancePlacement placement;
            placement.spaceId = spaceId;
            id = PellixOperations::createFixtureInstance(fixture, at, placement);
        });
        return id;
    }
    // After the project was changed directly: the canvas follows.
    void projectChanged()
    {
        fixture_commands_test::refreshPatchCache();
        canvasItems->rebuild();
    }

    // What the view answered to a drag event; the defaults mean refused.
    struct DragResult
    {
        bool accepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    // With the view at 280 by 280 the scene of 240 is centred, leaving 20 pixels on each side:
    // (-20, -20) lands on (20, 20) and (0, 0) on (40, 40).
    QPoint onView(const QPointF& scenePosition) const { return view->mapFromScene(scenePosition); }
    // A script sends an enter first, then moves, and ends with a drop or a leave, as Qt does in a
    // real drag. The offered actions are those the painter started the drag with.
    DragResult sendEnter(QMimeData* data, const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        QDragEnterEvent event(onView(at), dragActions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    DragResult sendMove(QMimeData* data, const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        QDragMoveEvent event(onView(at), dragActions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    DragResult sendDrop(QMimeData* data, const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        QDropEvent event(QPointF(onView(at)), dragActions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    void sendLeave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(view->viewport(), &event);
    }
    // The pointer, no button held, over the canvas position.
    // Qt drops a move to where the pointer already is, which an earlier test may have left
    // it at: a step beside the point first makes the move to it one that is delivered.
    void hover(const QPointF& at)
    {
        QTest::mouseMove(view->viewport(), onView(at) + QPoint(1, 1));
        QTest::mouseMove(view->viewport(), onView(at));
    }
    // The pointer is moved there first, so the painter sees the hover that comes before a real
    // click.
    void click(const QPointF& at)
    {
        hover(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView(at));
        flush();
    }

    QString title() const { return painter->stateText().titleText(); }
    QString tip() const { return painter->stateText().tipText(); }
    bool painting() const { return machine->fixturePainter()->active(); }

    static constexpr FixtureModelKey WASH_KEY{3, 7, 0};
    static constexpr FixtureModelKey KVESSA_KEY{3, 8, 0};

    Archive::ObjectId washType = 0;
    Archive::ObjectId kvessaType = 0;
    int32_t spaceB = -1;
    int32_t spaceC = -1;
    // The machine and the painter belong to the engine and are not deleted here.
    ZelvoStateMachine* machine = nullptr;
    FixturePainter* painter = nullptr;
    // Declared so that destruction in reverse order, should it come to that, also takes the view
    // and the items before the scene.
    std::unique_ptr<PlanScene> scene;
    std::unique_ptr<TestCanvasItems> canvasItems;
    std::unique_ptr<FixturePainterSceneFilter> filter;
    std::unique_ptr<QGraphicsView> view;
    Script script;
    QMetaObject::Connection followUndo;
    // What the drag runner returns to the painter; a test sets it before the drag starts.
    bool longDrag = false;
    // Overwritten by the runner at the start of each drag.
    Qt::DropActions dragActions = Qt::CopyAction;
};

} // namespace fixture_painter_test
