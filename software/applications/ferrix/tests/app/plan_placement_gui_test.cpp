#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QTest>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_state.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_library_commands.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "fixture_library/fixture_library.h"
#include "groups/group.h"
#include "naming/object_names.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "plan_tools/fixture_painter.h"
#include "ru_dev/plan/plan_fixture.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"

// Placing fixtures on the plan as a user does: the painter says where a click creates
// nothing, and Fit shows every fixture whole.
namespace plan_placement_gui_test {
namespace {

using namespace walkthrough_gui_driver;

class PlanPlacementGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        // Room enough that Fit need not go below the plan's smallest zoom.
        window().resize(1400, 1000);
        QCoreApplication::processEvents();
        FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
        std::vector<FixtureModelKey> keys;
        for (const FixtureLibraryEntry* entry : library.entries()) {
            if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
                entry->current().model.spec.name == QLatin1String("Moving Head"))
                keys.push_back(entry->key);
        }
        ASSERT_EQ(keys.size(), 1u);
        key = keys.front();
        ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
            keys, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
        deliverPosted();
        canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        canvas->zoomToFit();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        engine().canvasServices().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        WalkthroughWindowTest::TearDown();
    }

    // Half the fitted zoom, so that the view shows the plan and what lies around it.
    void zoomOut()
    {
        canvas->transformController()->setZoom(canvas->transformController()->zoom() / 2);
        QCoreApplication::processEvents();
    }
    void arm()
    {
        engine().canvasServices().fixturePainter()->startFromLibrary(key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    }
    QString tip() const { return engine().canvasServices().fixturePainter()->stateText().tipText(); }
    static uint32_t instanceCount() { return Archive::objectCount(FixtureInstance::ARRAY_ID); }

    FixtureModelKey key;
    PlanView* canvas = nullptr;
};

// A click beside the plan creates nothing; the painter's tip says so while the pointer is
// there, and says how to add again once it is back over the plan.
TEST_F(PlanPlacementGuiTest, BesideThePlanThePainterSaysAClickCreatesNothing)
{
    zoomOut();
    arm();
    QWidget* port = canvas->viewport();
    const QPoint inside = canvas->mapFromScene(QPointF(4000, 3000));
    const QPoint beside = canvas->mapFromScene(QPointF(-1500, 3000));
    ASSERT_TRUE(port->rect().contains(beside)) << "the zoomed-out view shows the plan's surroundings";
    hover(port, beside);
    EXPECT_TRUE(tip().startsWith(QStringLiteral("Outside the plan"))) << tip().toStdString();
    const uint32_t before = instanceCount();
    clickCentre(port, beside);
    EXPECT_EQ(instanceCount(), before);
    saveForReview(QStringLiteral("plan_adding_beside_the_plan"));

    hover(port, inside);
    EXPECT_TRUE(tip().startsWith(QStringLiteral("Click on the canvas"))) << tip().toStdString();
    clickCentre(port, inside);
    EXPECT_EQ(instanceCount(), before + 1);
}

// A fixture near the plan's edge, made wider on its page, sticks out of the plan; Fit
// (Ctrl+F) frames it whole.
TEST_F(PlanPlacementGuiTest, FitFramesTheFixturesThatStickOutOfThePlan)
{
    zoomOut();
    arm();
    QWidget* port = canvas->viewport();
    const QPoint edge = canvas->mapFromScene(QPointF(4000, 5700));
    ASSERT_TRUE(port->rect().contains(edge))
        << edge.x() << "," << edge.y() << " in " << port->width() << "x" << port->height();
    hover(port, edge);
    const QString tipThere = tip();
    clickCentre(port, edge);
    engine().canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    const Archive::ObjectId placed = newestFixtureInstance();
    ASSERT_NE(placed, Archive::INVALID_OBJECT) << "placed near the edge; " << tipThere.toStdString();
    // The placed fixture is selected; its page's Width and Height make it a metre across.
    FixturePropertyModel* page = engine().workspaceServices().propertyModels()->fixturePropertyModel();
    ASSERT_TRUE(page->setValue(FixturePropertyModel::Width, uint(10000)));
    ASSERT_TRUE(page->setValue(FixturePropertyModel::Height, uint(10000)));
    deliverPosted();
    PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(int32_t(placed));
    ASSERT_NE(item, nullptr);

    // The painter's bar below the plan has gone by the time the user asks for Fit.
    QCoreApplication::processEvents();
    canvas->setFocus();
    canvas->zoomToFitAction()->trigger();
    QCoreApplication::processEvents();
    const QRectF shown = canvas->mapToScene(port->rect()).boundingRect();
    const QRectF fixture = item->sceneBoundingRect();
    EXPECT_TRUE(shown.contains(fixture)) << "shown " << shown.right() << "," << shown.bottom() << " fixture to "
                                         << fixture.right() << "," << fixture.bottom();
    EXPECT_TRUE(shown.contains(QRectF(0, 0, 8000, 6000))) << "and the whole plan";
    deliverPosted();
    QCoreApplication::processEvents();
    saveForReview(QStringLiteral("plan_fit_with_a_fixture_at_the_edge"));
}

// A fixture of a group dragged on the plan into a sub-space leaves the group, as a group of
// one space does not reach into another; the step's Undo entry says which group it left.
TEST_F(PlanPlacementGuiTest, DraggingAGroupsFixtureIntoASubSpaceSaysWhichGroupItLeft)
{
    int32_t inner = -1;
    {
        Archive::EditContext context;
        inner = PellixOperations::createSpace({5000, 1000}, QPolygonF(QRectF(0, 0, 2500, 2500)), 0);
        UsageTracker::commitWithUsage(context);
    }
    deliverPosted();
    arm();
    QWidget* port = canvas->viewport();
    const QPoint at = canvas->mapFromScene(QPointF(2000, 3000));
    hover(port, at);
    clickCentre(port, at);
    engine().canvasServices().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    const Archive::ObjectId instance = newestFixtureInstance();
    ASSERT_NE(instance, Archive::INVALID_OBJECT);

    // Selected by a click, grouped by the fixture page's "Create group from selection".
    clickCentre(port, at);
    FixturePropertyModel* page = engine().workspaceServices().propertyModels()->fixturePropertyModel();
    QAction* group = page->action(FixturePropertyModel::CreateGroupAction);
    ASSERT_TRUE(group->isEnabled());
    group->trigger();
    deliverPosted();
    Archive::ObjectId groupId = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Group>(Archive::currentDatabase()); it.advance();) {
        if (it->isSpaceGroup())
            groupId = it->objectId();
    }
    ASSERT_NE(groupId, Archive::INVALID_OBJECT) << "the page made a group of the selection";
    ASSERT_EQ(Archive::get<Group>(groupId)->keys.size(), 1u);

    // The drag the canvas starts, carried to the point in the sub-space and dropped there.
    const QPoint into = canvas->mapFromScene(QPointF(6000, 2000));
    engine().canvasServices().fixturePainter()->setDragRunner([&](QMimeData* data, Qt::DropActions actions,
                                                                  Qt::DropAction, QObject*) {
        std::unique_ptr<QMimeData> owned(data);
        deliverPosted();
        dropAt(port, into, data, actions);
        deliverPosted();
        return false;
    });
    drag(port, at, into);
    engine().canvasServices().fixturePainter()->setDragRunner({});
    deliverPosted();
    EXPECT_EQ(int32_t(Archive::get<FixtureInstance>(instance)->location.spaceId), inner) << "moved into the sub-space";
    EXPECT_TRUE(Archive::get<Group>(groupId)->keys.empty()) << "the fixture left the group of the old space";
    const QString said = engine().editingContext().undoManager()->undoAction()->text();
    EXPECT_TRUE(said.contains(ObjectNames::groupName(groupId, true))) << said.toStdString();
    saveForReview(QStringLiteral("plan_fixture_dragged_into_a_sub_space"));
}

} // namespace
} // namespace plan_placement_gui_test
