#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "appengine/zelvo_app.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_gui.h"
#include "appengine/zelvo_state.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_library_commands.h"
#include "fixture_library/fixture_library.h"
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
        FixtureLibrary& library = *engine().fixtureLibrary();
        std::vector<FixtureModelKey> keys;
        for (const FixtureLibraryEntry* entry : library.entries()) {
            if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
                entry->current().model.spec.name == QLatin1String("Moving Head"))
                keys.push_back(entry->key);
        }
        ASSERT_EQ(keys.size(), 1u);
        key = keys.front();
        ASSERT_TRUE(engine().undoManager()->push(new AddAndRemoveFixtureModelsCommand(keys, {}, engine())));
        deliverPosted();
        canvas = window().findChild<PlanView*>();
        ASSERT_NE(canvas, nullptr);
        canvas->zoomToFit();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        engine().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
        WalkthroughWindowTest::TearDown();
    }

    void arm()
    {
        engine().fixturePainter()->startFromLibrary(key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
    }
    QString tip() const { return engine().fixturePainter()->stateText().tipText(); }
    static uint32_t instanceCount() { return Archive::objectCount(FixtureInstance::ARRAY_ID); }

    FixtureModelKey key;
    PlanView* canvas = nullptr;
};

// A click beside the plan creates nothing; the painter's tip says so while the pointer is
// there, and says how to add again once it is back over the plan.
TEST_F(PlanPlacementGuiTest, BesideThePlanThePainterSaysAClickCreatesNothing)
{
    canvas->transformController()->setZoom(canvas->transformController()->zoom() / 2);
    QCoreApplication::processEvents();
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

// A fixture placed at the plan's edge sticks out of it; Fit (Ctrl+F) frames it whole.
TEST_F(PlanPlacementGuiTest, FitFramesTheFixturesThatStickOutOfThePlan)
{
    canvas->transformController()->setZoom(canvas->transformController()->zoom() / 2);
    QCoreApplication::processEvents();
    arm();
    QWidget* port = canvas->viewport();
    const QPoint edge = canvas->mapFromScene(QPointF(4000, 5960));
    ASSERT_TRUE(port->rect().contains(edge)) << edge.x() << "," << edge.y() << " in " << port->width() << "x" << port->height();
    hover(port, edge);
    const QString tipThere = tip();
    clickCentre(port, edge);
    engine().fixturePainter()->finish();
    ZelvoStateMachine::flushQueuedCalls(engine().stateMachine());
    Archive::ObjectId placed = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();)
        placed = it->objectId();
    ASSERT_NE(placed, Archive::INVALID_OBJECT) << "placed near the edge; " << tipThere.toStdString();
    PlanFixture* item = engine().planScene()->fixtureItem(int32_t(placed));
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
    saveForReview(QStringLiteral("plan_fit_with_a_fixture_at_the_edge"));
}

} // namespace
} // namespace plan_placement_gui_test
