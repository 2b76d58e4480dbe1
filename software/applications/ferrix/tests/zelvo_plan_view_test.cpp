/*
 * Drives a shown plan view over a small project and checks its zoom steps, action tips, scroll
 * range, viewport update mode and reaction to a style change. The fixture fills the archive, posts
 * the open-project event and loads before it builds the view on the engine's scene, so a test
 * starts with its content in place. Tests reach the zoom through the view's controller, trigger
 * its actions or set a level, then read back the level, enabled state and tips.
 */
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include "appengine/zelvo_state_change_event.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "plan_scene_test_support.h"
#include "review_pictures.h"
#include "stations/station.h"
#include "widgets/zelvo_plan_view.h"

namespace zelvo_plan_view_test {

using fixture_commands_test::inContext;

// The canvas of a project with two rooms, a niche, a scene and a station, in a shown view.
class PlanViewTest : public plan_scene_test::PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        // A site at the canvas's own scale, in millimetres.
        inContext([&] {
            Archive::edit<Space>(space)->outline = {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}};
        });
        // The id is kept because the niche takes it as its parent and the colours below reach the
        // other two spaces as left + 1 and left + 2. This needs consecutive ids, so no other
        // object may be created between these calls.
        const Archive::ObjectId left = addSpace(QRectF(500, 500, 3000, 5000), int32_t(space));
        addSpace(QRectF(4000, 500, 3500, 3000), int32_t(space));
        addSpace(QRectF(500, 1000, 1500, 1500), int32_t(left));
        inContext([&] {
            for (auto [spaceId, colour] : {std::pair{left, 0xff5b8def}, std::pair{left + 1, 0xffe0a040},
                                           std::pair{left + 2, 0xff60c060}})
                Archive::edit<Space>(spaceId)->colour = colour;
        });
        addScene(Scene::Dynamic, QPointF(5500, 2000));
        addScene(Scene::Static, QPointF(2000, 4000));
        post(OpenProjectEvent::type());
        load();
        view = std::make_unique<ZelvoPlanView>(engine->editingContext(), engine->canvasServices().planScene(),
                                               engine->simulationServices().simulationController());
        view->resize(640, 480);
        view->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // view that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        // The view was built on the engine's context, scene and simulation controller, so it goes
        // before the base fixture's teardown.
        view.reset();
        PlanSceneTest::TearDown();
    }

    PlanTransformController& zoom() { return *view->controller(); }

    std::unique_ptr<ZelvoPlanView> view;
};

TEST_F(PlanViewTest, ZoomOutStepsThroughThePresetsAndEachEndDisablesItsAction)
{
    EXPECT_EQ(zoom().zoom(), 100);
    EXPECT_FALSE(zoom().zoomInAction()->isEnabled());
    std::vector<double> levels;
    // Six steps lead from 100 down to 1. The seventh trigger meets a disabled action, which
    // QAction ignores, so 1 appears twice.
    for (int i = 0; i < 7; ++i) {
        zoom().zoomOutAction()->trigger();
        levels.push_back(zoom().zoom());
    }
    EXPECT_EQ(levels, (std::vector<double>{50, 20, 10, 5, 2, 1, 1}));
    EXPECT_FALSE(zoom().zoomOutAction()->isEnabled());
    EXPECT_TRUE(zoom().zoomInAction()->isEnabled());
    // A level between presets steps to its neighbours.
    zoom().setZoom(37);
    // 37 lies between the presets 20 and 50, so one step in gives 50 and one step out gives 20.
    zoom().zoomInAction()->trigger();
    EXPECT_EQ(zoom().zoom(), 50);
    zoom().setZoom(37);
    zoom().zoomOutAction()->trigger();
    EXPECT_EQ(zoom().zoom(), 20);
}

TEST_F(PlanViewTest, ActionsAreNamedAndTheScrollRangeReachesOneCanvasBeyondEveryEdge)
{
    QWidget bar;
    view->addZoomActions(&bar);
    const QStringList texts{"Zoom in", "Zoom out", "Zoom to fit"};
    const QStringList tips{"Zoom in on the canvas", "Zoom out of the canvas", "Fit canvas to available space"};
    ASSERT_EQ(bar.actions().size(), 3);
    // Off at an end of the zoom's range, a zoom action's tip says that instead.
    const QStringList whyOff{"The canvas is shown at its largest zoom.", "The canvas is shown at its smallest zoom.",
                             ""};
    // The view opens at 100, the top of the range, so here zoom in is off and must give its reason
    // while zoom out must show its own tip.
    for (int i = 0; i < 3; ++i) {
        const QAction* action = bar.actions()[i];
        EXPECT_EQ(action->text(), texts[i]);
        EXPECT_TRUE(action->toolTip().contains(action->isEnabled() ? tips[i] : whyOff[i]))
            << action->toolTip().toStdString();
    }
    zoom().setZoom(zoom().minimumZoom());
    EXPECT_TRUE(zoom().zoomOutAction()->toolTip().contains(whyOff[1])) << zoom().zoomOutAction()->toolTip().toStdString();
    zoom().setZoom(zoom().maximumZoom());
    EXPECT_TRUE(zoom().zoomInAction()->toolTip().contains(whyOff[0])) << zoom().zoomInAction()->toolTip().toStdString();
    EXPECT_TRUE(zoom().zoomOutAction()->toolTip().contains(tips[1])) << "on again, its own tip";
    const QRectF canvas = engine->canvasServices().planScene()->sceneRect();
    // The margin on each side is as large as the canvas itself: a canvas of 8000 by 6000 at the
    // origin gives a range starting at (-8000, -6000) that measures 24000 by 18000.
    EXPECT_EQ(view->sceneRect(), QRectF(canvas.x() - canvas.width(), canvas.y() - canvas.height(),
                                        3 * canvas.width(), 3 * canvas.height()));
    EXPECT_TRUE(view->acceptDrops());
    EXPECT_EQ(view->resizeAnchor(), QGraphicsView::NoAnchor);
}

TEST_F(PlanViewTest, TheViewportIsRepaintedWholeWhileAPainterRuns)
{
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    post(ActivateScenePainterEvent::type());
    // Asserted first, because without an active painter the mode read next would show nothing
    // about the link between the two.
    ASSERT_TRUE(engine->editingContext().stateMachine()->painter()->active());
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    post(DeactivateScenePainterEvent::type());
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
}

TEST_F(PlanViewTest, AStyleChangeReloadsTheZoomIconsOnly)
{
    // The icon is emptied first, so a non-null icon afterwards must come from the reload.
    zoom().zoomInAction()->setIcon(QIcon());
    const double before = zoom().zoom();
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(view.get(), &change);
    EXPECT_FALSE(zoom().zoomInAction()->icon().isNull());
    EXPECT_EQ(zoom().zoom(), before);
}

TEST_F(PlanViewTest, ReviewPictures)
{
    zoom().setZoom(20);
    zoom().setCenter(QPointF(4000, 2500));
    QCoreApplication::processEvents();
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("zelvo_plan_view_20"));
    view->zoomToFit();
    QCoreApplication::processEvents();
    EXPECT_LE(zoom().zoom(), 100);
    korvel::test::saveReviewPicture(view.get(), QStringLiteral("zelvo_plan_view_fit"));
}

} // namespace zelvo_plan_view_test
