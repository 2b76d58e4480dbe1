/*
 * Drives a plan view, its transform controller and its scene through real Qt events, then checks
 * that the three agree on zoom, centre and scroll position. Zoom is held by the controller in
 * percent, and the view turns it into a scale factor, so 200 becomes 2. Changes run both ways:
 * controller setters move the view, while wheel, key, scroll and fit requests reach the controller
 * through the view. Some of this happens during later event handling, so many tests call
 * processEvents between an action and its check. The controller tests near the top need no view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "signal_log.h"

namespace {

using widgets_test::SignalLog;
using ZoomLog = SignalLog<double, PlanTransformController::ZoomOperation>;

// With stops set, a step goes to the neighbouring stop rather than by a factor: from 7, between
// stops 5 and 10, zooming in gives 10 and zooming out gives 5. The second value of each logged
// signal tells which kind of change took place.
TEST(PlanTransformControllerTest, ZoomStopsAndSteps)
{
    PlanTransformController controller;
    controller.setZoomRange(1, 100);
    controller.setZoomStops({1, 2, 5, 10, 20, 50, 100});
    ZoomLog log(&controller, &PlanTransformController::zoomLevelChanged);
    controller.setZoom(7);
    controller.zoomIn();
    EXPECT_EQ(controller.zoom(), 10);
    EXPECT_EQ(std::get<1>(log.last()), PlanTransformController::ZoomInToStop);
    controller.setZoom(7);
    controller.zoomOut();
    EXPECT_EQ(controller.zoom(), 5);
    EXPECT_EQ(std::get<1>(log.last()), PlanTransformController::ZoomOutToStop);
    controller.setZoom(100);
    // The count is taken after setZoom(100), which is itself a change from 5, so what follows
    // measures zoomIn alone. At the top stop it must stay silent.
    const int before = log.count();
    controller.zoomIn();
    EXPECT_EQ(log.count(), before);
    EXPECT_FALSE(controller.zoomInAction()->isEnabled());
    controller.setZoom(1);
    controller.zoomOut();
    EXPECT_EQ(controller.zoom(), 1);
    EXPECT_FALSE(controller.zoomOutAction()->isEnabled());
}

// Without stops a step multiplies or divides by 1.05, and the result is kept within the zoom
// range.
TEST(PlanTransformControllerTest, RelativeStepsClampingAndActualSize)
{
    PlanTransformController controller;
    ZoomLog log(&controller, &PlanTransformController::zoomLevelChanged);
    controller.zoomIn();
    EXPECT_DOUBLE_EQ(controller.zoom(), 105);
    EXPECT_EQ(std::get<1>(log.last()), PlanTransformController::ZoomStep);
    controller.zoomActual();
    EXPECT_EQ(std::get<1>(log.last()), PlanTransformController::ZoomActual);
    controller.zoomOut();
    // Zooming out divides, so 100 / 1.05 gives 95.238 and not 95; a step in followed by a step out
    // therefore returns to the starting zoom.
    EXPECT_NEAR(controller.zoom(), 95.238, 0.001);
    // Fractional steps are powers of the same factor: half a step multiplies by the square root of
    // 1.05, taking 95.238 to about 97.59.
    controller.zoomBy(0.5);
    EXPECT_NEAR(controller.zoom(), 100 / 1.05 * std::sqrt(1.05), 1e-9);

    // A request beyond the range is clamped rather than refused: 1000 becomes the default upper
    // limit of 400, where zooming in is disabled and zooming out remains possible.
    controller.setZoom(1000);
    EXPECT_EQ(controller.zoom(), 400);
    EXPECT_FALSE(controller.zoomInAction()->isEnabled());
    EXPECT_TRUE(controller.zoomOutAction()->isEnabled());
    const int count = log.count();
    controller.setZoom(400);
    EXPECT_EQ(log.count(), count) << "the same zoom announces nothing";
    // Narrowing the range pulls the current zoom inside it at once, from 400 to 200, and this is
    // announced like an ordinary setZoom.
    controller.setZoomRange(20, 200);
    EXPECT_EQ(controller.zoom(), 200);
    EXPECT_EQ(std::get<1>(log.last()), PlanTransformController::ZoomSet);

    SignalLog<QPointF> centre(&controller, &PlanTransformController::centerChanged);
    controller.setCenter(QPointF(1, 2));
    // Repeating the same centre must not signal again; the count of 1 below covers both calls.
    controller.setCenter(QPointF(1, 2));
    EXPECT_EQ(centre.count(), 1);
}

TEST(PlanTransformControllerTest, ActionsCarryTextsShortcutsAndToolTips)
{
    PlanTransformController controller;
    const QString zoomIn = QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText);
    // ASSERT rather than EXPECT, since at(1) below would be out of range on a shorter list.
    ASSERT_GE(controller.zoomInAction()->shortcuts().size(), 2);
    // Ctrl+= lets the user zoom in without Shift on keyboards where plus and equals share a key.
    EXPECT_EQ(controller.zoomInAction()->shortcuts().at(1), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    // The tooltip is the text, three spaces and the first shortcut in the platform's own notation,
    // so the expected string is built from the shortcut instead of being spelled out.
    EXPECT_EQ(controller.zoomInAction()->toolTip(),
              "Zoom In   " + controller.zoomInAction()->shortcut().toString(QKeySequence::NativeText));
    EXPECT_EQ(controller.zoomActualAction()->toolTip(),
              "Zoom Actual   " + QKeySequence(Qt::CTRL | Qt::Key_0).toString(QKeySequence::NativeText));
    EXPECT_EQ(controller.scrollDragAction()->text(), QStringLiteral("Scroll Drag"));
    EXPECT_TRUE(controller.scrollDragAction()->isCheckable());
    controller.zoomInAction()->trigger();
    EXPECT_DOUBLE_EQ(controller.zoom(), 105);
}

// A plan scene that counts the view events it receives.
class CountingScene : public PlanScene
{
public:
    using PlanScene::PlanScene;
    int enters = 0;
    int leaves = 0;
    // Deltas in scene units, in order of arrival.
    std::vector<QPointF> autoScrolls;

protected:
    // Records the event and then hands it to the base class in every case, so the scene's own
    // handling runs as it would without the counting.
    bool event(QEvent* event) override
    {
        if (event->type() == GraphicsSceneEnterEvent::eventType())
            ++enters;
        else if (event->type() == GraphicsSceneLeaveEvent::eventType())
            ++leaves;
        else if (event->type() == ViewAutoScrollEvent::eventType())
            autoScrolls.push_back(static_cast<ViewAutoScrollEvent*>(event)->sceneDelta);
        return PlanScene::event(event);
    }
};

// Gives each test a fresh, shown view joined to a controller and a scene.
class PlanViewTest : public ::testing::Test
{
protected:
    PlanViewTest()
    {
        // At 100 percent the 1000 by 500 scene is larger than the 400 by 300 view in both
        // directions, which leaves the scroll bars room to move.
        scene.setSceneRect(0, 0, 1000, 500);
        view.setTransformController(&controller);
        view.setScene(&scene);
        view.resize(400, 300);
        view.show();
        // Lets the pending show and resize events be handled before a test body relies on the
        // viewport's size.
        QCoreApplication::processEvents();
    }

    // Sends a wheel turn to the viewport, where a scroll area takes its mouse input. The position
    // is in viewport coordinates, and an angle of 120 is one notch of an ordinary wheel.
    void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // Delivers the key straight to the view, so the tests don't depend on keyboard focus. With
    // autoRepeat set, the event looks like one produced by a key held down.
    void key(QEvent::Type type, int keyCode, bool autoRepeat = false)
    {
        QKeyEvent event(type, keyCode, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(&view, &event);
    }

    // Declaration order matters: members are destroyed in reverse, so the view goes first, while
    // the scene and controller it points to still exist.
    PlanTransformController controller;
    CountingScene scene;
    PlanView view;
};

TEST_F(PlanViewTest, ViewFollowsTheControllerZoomAndCentre)
{
    controller.setZoom(200);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2);
    EXPECT_DOUBLE_EQ(view.transform().m22(), 2);
    controller.setCenter(QPointF(600, 300));
    const QPointF shown = view.mapToScene(view.viewport()->rect().center());
    // Scroll bars move in whole pixels, so the centre is matched within 2 scene units, which is 4
    // pixels at this zoom.
    EXPECT_NEAR(shown.x(), 600, 2);
    EXPECT_NEAR(shown.y(), 300, 2);
}

TEST_F(PlanViewTest, ControlWheelZoomsAroundThePointer)
{
    const QPoint at(100, 80);
    const QPointF before = view.mapToScene(at);
    wheel(at, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(controller.zoom(), 105);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 1.05);
    const QPointF after = view.mapToScene(at);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);

    // Half a notch is half a step: 105 times the square root of 1.05, about 107.59. Finer wheels
    // and touchpads thus zoom in proportion to their movement.
    wheel(at, QPoint(0, 60), Qt::ControlModifier);
    EXPECT_NEAR(controller.zoom(), 105 * std::sqrt(1.05), 1e-9);
}

TEST_F(PlanViewTest, ShiftWheelScrollsSideways)
{
    // Both bars start away from their ends, so a movement in either direction would show. The turn
    // is vertical, yet the horizontal bar alone may move.
    view.horizontalScrollBar()->setValue(300);
    view.verticalScrollBar()->setValue(100);
    wheel(QPoint(100, 100), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(view.horizontalScrollBar()->value(), 300);
    EXPECT_EQ(view.verticalScrollBar()->value(), 100);
    EXPECT_EQ(controller.zoom(), 100);
}

TEST_F(PlanViewTest, SpacePansWithoutItemsAndBlocksWheelZoom)
{
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
    // Hand dragging works in a non-interactive view too, and turning interaction off keeps the
    // drag from reaching the items.
    EXPECT_FALSE(view.isInteractive());
    EXPECT_TRUE(controller.scrollDragAction()->isChecked());
    wheel(QPoint(100, 100), QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(controller.zoom(), 100);
    // Some platforms send release and press pairs while a key is held. Ending the pan on such a
    // release would break it off under the user's hand.
    key(QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag) << "auto-repeat releases keep panning";
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(view.dragMode(), QGraphicsView::NoDrag);
    EXPECT_TRUE(view.isInteractive());
}

TEST_F(PlanViewTest, ZoomToFitUsesTheViewportLessMarginsAndScrollBars)
{
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With both bars always shown, adding their extent to the widget leaves 800 by 600 for the
    // viewport. The assertion below makes sure of it, because the expected zoom rests on that
    // size.
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    view.resize(800 + extent, 600 + extent);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.viewport()->size(), QSize(800, 600));
    view.zoomToFit();
    // The width decides: 790 of the 800 pixels for 1000 units gives 79 percent, so 10 pixels in
    // total are left free. The height alone would allow well over 100.
    EXPECT_NEAR(controller.zoom(), 79, 1e-9);
    EXPECT_NEAR(controller.center().x(), 500, 1e-9);
    EXPECT_NEAR(controller.center().y(), 250, 1e-9);
}

// Asked to, a fitted plan is fitted again as the view changes size, until its zoom is
// changed some other way; by default a resize keeps the zoom.
TEST_F(PlanViewTest, AFittedPlanFollowsAResizeWhereAskedUntilZoomedOtherwise)
{
    // Fits at 400 by 300, runs the given step, then doubles the view's size. Returns the zoom
    // before and after the resize; the first is read after the step, so a zoom made there counts
    // as the starting value.
    const auto fitAfterResize = [this](bool follow, const std::function<void()>& between) {
        view.setFitFollowsResize(follow);
        view.resize(400, 300);
        QCoreApplication::processEvents();
        view.zoomToFit();
        between();
        const double before = controller.zoom();
        view.resize(800, 600);
        QCoreApplication::processEvents();
        return std::pair{before, controller.zoom()};
    };
    const auto nothing = [] {};
    auto [fitted, grown] = fitAfterResize(true, nothing);
    EXPECT_TRUE(view.isFitted());
    // Doubling both sides roughly doubles a fitted zoom, about 39 to 79 percent; the factor 1.8
    // leaves slack for fixed pixel margins.
    EXPECT_GT(grown, 1.8 * fitted) << "fitted again to the larger view";

    std::tie(fitted, grown) = fitAfterResize(false, nothing);
    EXPECT_EQ(grown, fitted) << "off by default";

    std::tie(fitted, grown) = fitAfterResize(true, [this] { controller.zoomIn(); });
    EXPECT_FALSE(view.isFitted());
    EXPECT_EQ(grown, fitted) << "the user's zoom stays";

    // Fitted again, it follows again.
    std::tie(fitted, grown) = fitAfterResize(true, nothing);
    EXPECT_GT(grown, 1.8 * fitted);
    view.setFitFollowsResize(false);
}

// A button held on the plan while the view changes size (a pane opens beside it as a tool
// starts): the plan's point under the pointer stays under it, even where the margins round the
// plan would not let the view scroll so far, and a fitted plan is not fitted again under the
// hand. Released, the plan stays where the hand left it, at the same zoom, and the fit is over:
// a later change of size does not fit it again unasked, and Zoom To Fit does.
TEST_F(PlanViewTest, AHeldPointStaysUnderThePointerAsTheViewChangesSize)
{
    // Mode 2 with factor 3 makes the scrollable rectangle three times the plan's size around its
    // middle: 1000 by 500 becomes 3000 by 1500, starting at (-1000, -500).
    view.setSceneRectMargins(2, 3.0);
    view.setFitFollowsResize(true);
    view.resize(800, 300);
    QCoreApplication::processEvents();
    view.zoomToFit();
    const double fitted = controller.zoom();
    // The height limits this fit, at roughly 58 percent, so the plan spans about 110 to 690 across
    // the view. This point lies on it and stays inside the view at each smaller width below.
    const QPoint at(560, 150);
    QWidget* port = view.viewport();
    QTest::mouseMove(port, at);
    QTest::mousePress(port, Qt::LeftButton, {}, at);
    const QPointF held = view.mapToScene(at);
    const auto stillUnder = [&](const char* when) {
        SCOPED_TRACE(when);
        const QPointF under = view.mapToScene(at);
        // The tolerance is one screen pixel expressed in scene units.
        EXPECT_NEAR(under.x(), held.x(), 1 / view.transform().m11());
        EXPECT_NEAR(under.y(), held.y(), 1 / view.transform().m11());
        EXPECT_EQ(controller.zoom(), fitted) << "no fit unasked";
    };
    // Shrinks the width alone, then the height alone, then both, with the button still down
    // throughout.
    for (const QSize size : {QSize(600, 300), QSize(600, 200), QSize(590, 180)}) {
        view.resize(size);
        QCoreApplication::processEvents();
        stillUnder(size.width() == 600 && size.height() == 300 ? "600 x 300" : "smaller");
    }
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    stillUnder("released");
    EXPECT_FALSE(view.isFitted());
    view.resize(590, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.zoom(), fitted) << "a later change of size fits nothing unasked";

    // Asked, the plan is fitted into the view it now has, centred, and follows its size again.
    view.zoomToFit();
    QCoreApplication::processEvents();
    // The view is now 200 high instead of 300, and the height still decides, so the fitted zoom
    // has to be smaller.
    EXPECT_LT(controller.zoom(), fitted);
    view.resize(800, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isFitted());
    const QRect shown = view.mapFromScene(scene.sceneRect()).boundingRect();
    // One pixel of slack on each side allows for mapFromScene rounding to whole pixels.
    EXPECT_TRUE(port->rect().adjusted(-1, -1, 1, 1).contains(shown)) << "nothing of the plan cut off";
    const QPointF middle = view.mapFromScene(scene.sceneRect().center());
    EXPECT_NEAR(middle.x(), QRectF(port->rect()).center().x(), 1);
    EXPECT_NEAR(middle.y(), QRectF(port->rect()).center().y(), 1);
    EXPECT_NEAR(controller.zoom(), fitted, 0.01);
    view.setFitFollowsResize(false);
}

// No button held, the view changes size as panes beside and below it open and close (a
// tool's settings shown and gone after Commit): the plan stays where it stood on the screen,
// at its zoom, whether zoomed in past the view or zoomed out so far that the margins round
// the plan no longer fill it. Zoom To Fit still fits it, centred, into the view it has.
TEST_F(PlanViewTest, ThePlanStaysInPlaceAsTheViewChangesSizeUnheld)
{
    view.setSceneRectMargins(2, 3.0);
    view.setFitFollowsResize(true);
    QWidget* port = view.viewport();
    // Positive counts zoom in, negative ones zoom out. Either way the zoom no longer comes from
    // the fit, so following the size must not set in although it is switched on.
    for (const int zoomSteps : {2, -3}) {
        SCOPED_TRACE(zoomSteps > 0 ? "zoomed in" : "zoomed out");
        view.resize(800, 300);
        QCoreApplication::processEvents();
        view.zoomToFit();
        QCoreApplication::processEvents();
        for (int i = 0; i < std::abs(zoomSteps); ++i)
            zoomSteps > 0 ? controller.zoomIn() : controller.zoomOut();
        QCoreApplication::processEvents();
        const double zoom = controller.zoom();
        const QPoint at(120, 90);
        const QPointF shown = view.mapToScene(at);
        // Shrinks, restores, grows well past the start and restores again. Three steps out from
        // about 58 percent give 50, where the scrollable rectangle reaches some 375 pixels below
        // the plan's centre. With that centre near 150, it ends around 525 in a view 700 high, so
        // scroll bars alone could not hold the plan in place.
        for (const QSize size : {QSize(560, 300), QSize(560, 180), QSize(800, 300), QSize(1200, 700), QSize(800, 300)}) {
            SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
            view.resize(size);
            QCoreApplication::processEvents();
            const QPointF under = view.mapToScene(at);
            EXPECT_NEAR(under.x(), shown.x(), 1 / view.transform().m11());
            EXPECT_NEAR(under.y(), shown.y(), 1 / view.transform().m11());
            EXPECT_EQ(controller.zoom(), zoom) << "no zoom unasked";
            EXPECT_FALSE(view.isFitted());
        }
    }
    view.zoomToFit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isFitted());
    const QRect fitted = view.mapFromScene(scene.sceneRect()).boundingRect();
    EXPECT_TRUE(port->rect().adjusted(-1, -1, 1, 1).contains(fitted)) << "nothing of the plan cut off";
    const QPointF middle = view.mapFromScene(scene.sceneRect().center());
    EXPECT_NEAR(middle.x(), QRectF(port->rect()).center().x(), 1);
    EXPECT_NEAR(middle.y(), QRectF(port->rect()).center().y(), 1);
    view.setFitFollowsResize(false);
}

TEST_F(PlanViewTest, SmallZoomRectangleGivesTheMaximumZoomCentredOnIt)
{
    view.zoomToRect(QRectF(500, 200, 4, 4));
    // Filling the view with 4 units would take several thousand percent, so the limit of 400
    // applies. The rectangle's middle, (502, 202), must still end up in the centre.
    EXPECT_GT(controller.zoom(), 390);
    EXPECT_LE(controller.zoom(), 400);
    EXPECT_DOUBLE_EQ(view.transform().m11(), controller.zoom() / 100);
    const QPointF shown = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(shown.x(), 502, 1);
    EXPECT_NEAR(shown.y(), 202, 1);
}

TEST_F(PlanViewTest, LargeZoomRectangleIsClampedToTheMinimumZoom)
{
    controller.setZoom(20);
    // Fitting 20000 units into fewer than 400 pixels would need under 2 percent. The view must not
    // keep that scale while the controller holds 20, or the two would disagree from then on.
    view.zoomToRect(QRectF(-5000, -5000, 20000, 20000));
    EXPECT_EQ(controller.zoom(), 20);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 0.2) << "the view keeps the zoom the controller holds";
}

TEST_F(PlanViewTest, MiddleButtonZoomRectangleZoomsTheViewTheMouseIsIn)
{
    // Tells the scene which view the mouse is in, as the zoom at the end of the drag must go to
    // that view.
    GraphicsSceneEnterEvent enter(&view, QPointF(0, 0));
    QCoreApplication::sendEvent(&scene, &enter);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        // Follows Qt's convention: a move has no causing button and lists the held ones in
        // buttons(), while a release names its button but no longer lists it as held.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::MiddleButton);
        event.setButtons(buttons);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        // The press position in screen pixels goes with each event; measured from it, the move to
        // (300, 250) is 200 by 150 pixels, enough to turn the pending rectangle into a real one.
        event.setButtonDownScreenPos(Qt::MiddleButton, QPoint(100, 100));
        QCoreApplication::sendEvent(&scene, &event);
    };
    const QSize viewport = view.viewport()->size();
    send(QEvent::GraphicsSceneMousePress, {100, 100}, Qt::MiddleButton);
    EXPECT_EQ(scene.interactionMode(), PlanScene::ZoomRectPending);
    send(QEvent::GraphicsSceneMouseMove, {300, 250}, Qt::MiddleButton);
    EXPECT_EQ(scene.interactionMode(), PlanScene::ZoomRect);
    send(QEvent::GraphicsSceneMouseRelease, {300, 250}, Qt::NoButton);
    EXPECT_EQ(scene.interactionMode(), PlanScene::Idle);
    // 200 by 150 units into the viewport, less the two pixels fitInView keeps on each side.
    const double expected = std::min((viewport.width() - 4) / 200.0, (viewport.height() - 4) / 150.0) * 100;
    EXPECT_NEAR(controller.zoom(), expected, 0.5);
    const QPointF shown = view.mapToScene(view.viewport()->rect().center());
    // The rectangle runs from (100, 100) to (300, 250), so its middle is (200, 175).
    EXPECT_NEAR(shown.x(), 200, 2);
    EXPECT_NEAR(shown.y(), 175, 2);
}

TEST_F(PlanViewTest, FitRequestFromTheSceneZooms)
{
    const QSize viewport = view.viewport()->size();
    FitInViewRequestEvent request(QRectF(0, 0, 800, 600));
    QCoreApplication::sendEvent(&view, &request);
    // The tighter direction wins. A viewport of 400 by 300 would give 396 / 800 = 0.495 and 296 /
    // 600 = 0.493, hence about 49.3 percent.
    const double expected = std::min((viewport.width() - 4) / 800.0, (viewport.height() - 4) / 600.0) * 100;
    EXPECT_NEAR(controller.zoom(), expected, 0.5);
}

TEST(PlanViewDeferredTest, ZoomToFitBeforeShowingWaitsForTheFirstResize)
{
    PlanTransformController controller;
    PlanScene scene;
    scene.setSceneRect(0, 0, 1000, 1000);
    PlanView view;
    view.setTransformController(&controller);
    view.setScene(&scene);
    view.zoomToFit();
    // The view has no final size yet, so the request is remembered and the zoom left alone until
    // the view is resized and shown.
    EXPECT_EQ(controller.zoom(), 100);
    view.resize(400, 400);
    view.show();
    QCoreApplication::processEvents();
    // 1000 units in at most 400 pixels, less margins, come to just under 40 percent; the lower
    // bound leaves room for frame and scroll bars.
    EXPECT_LT(controller.zoom(), 40);
    EXPECT_GT(controller.zoom(), 30);
    EXPECT_DOUBLE_EQ(view.transform().m11(), controller.zoom() / 100);
}

TEST(PlanViewMarginsTest, MarginModesWidenTheViewSceneRectangle)
{
    PlanScene scene;
    scene.setSceneRect(0, 0, 100, 50);
    PlanView view;
    view.setScene(&scene);
    view.setSceneRectMargins(2, 3);
    // Mode 2 scales about the middle: 100 by 50 times 3 is 300 by 150, one plan width and height
    // added on each side.
    EXPECT_EQ(view.sceneRect(), QRectF(-100, -50, 300, 150));
    view.setSceneRectMargins(1, 10);
    // Mode 1 adds a fixed 10 units on each side, whatever the plan's size.
    EXPECT_EQ(view.sceneRect(), QRectF(-10, -10, 120, 70));
    scene.setSceneRect(0, 0, 200, 100);
    EXPECT_EQ(view.sceneRect(), QRectF(-10, -10, 220, 120)) << "re-applied to a new scene rectangle";
}

TEST_F(PlanViewTest, ReplacingTheSceneUnderTheMouseMovesEnterAndLeave)
{
    // Marks the viewport as under the mouse without moving the real pointer, so that swapping
    // scenes has to send a leave to the old one and an enter to the new one.
    view.viewport()->setAttribute(Qt::WA_UnderMouse, true);
    CountingScene other;
    view.setScene(&other);
    EXPECT_EQ(scene.leaves, 1);
    EXPECT_EQ(other.enters, 1);
    EXPECT_EQ(other.currentView(), &view);
    // Also detaches the local scene before it goes out of scope, as the fixture's view outlives
    // it. Without a scene the view drops its zoom transform.
    view.setScene(nullptr);
    EXPECT_EQ(other.leaves, 1);
    EXPECT_TRUE(view.transform().isIdentity());
    view.viewport()->setAttribute(Qt::WA_UnderMouse, false);
}

TEST_F(PlanViewTest, AutoScrollStepsReachTheSceneInSceneUnits)
{
    controller.setZoom(200);
    // Stands in for a step of the auto-scroller, which reports pixels. At 200 percent each pixel
    // is half a scene unit, so (16, -8) arrives as (8, -4).
    emit view.autoScroll().scrolled(QPoint(16, -8));
    ASSERT_EQ(scene.autoScrolls.size(), 1u);
    EXPECT_NEAR(scene.autoScrolls[0].x(), 8, 1e-9);
    EXPECT_NEAR(scene.autoScrolls[0].y(), -4, 1e-9);
}

TEST_F(PlanViewTest, ScrollingReachesTheControllerOncePerEventLoopTurn)
{
    SignalLog<QPointF> centre(&controller, &PlanTransformController::centerChanged);
    // Flushes centre updates still pending from the setup, so the counts below come from the two
    // scroll steps alone.
    QCoreApplication::processEvents();
    centre.clear();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 50);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 50);
    // Scrolling merely schedules the update: nothing is announced yet, and both steps are then
    // merged into one signal carrying the final centre.
    EXPECT_EQ(centre.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(centre.count(), 1);
    const QPointF shown = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(centre.lastValue().x(), shown.x(), 1);
}

TEST_F(PlanViewTest, ZoomToFitActionAndTexts)
{
    EXPECT_EQ(view.zoomToFitAction()->text(), QStringLiteral("Zoom To Fit"));
    EXPECT_EQ(view.zoomToFitAction()->toolTip(),
              "Zoom To Fit   " + QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText));
    view.zoomToFitAction()->trigger();
    // The 1000 unit wide scene in a 400 pixel view fits at no more than 40 percent, so a zoom
    // below 50 shows that the action did the fit.
    EXPECT_LT(controller.zoom(), 50);
}

} // namespace
