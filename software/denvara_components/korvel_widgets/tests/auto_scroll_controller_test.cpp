#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "signal_log.h"
#include "korvel_widgets/canvas/auto_scroll_controller.h"

namespace {

using widgets_test::SignalLog;

// A 200 by 200 viewport over a large widget, scrolled into the middle.
class AutoScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setFrameStyle(0);
        auto* content = new QLabel;
        content->setFixedSize(5000, 5000);
        area.setWidget(content);
        area.resize(200, 200);
        area.move(100, 100);
        area.show();
        area.horizontalScrollBar()->setValue(1000);
        area.verticalScrollBar()->setValue(1000);
    }

    // Puts the pointer at a viewport point.
    void pointAt(QPoint viewportPoint) { QCursor::setPos(area.viewport()->mapToGlobal(viewportPoint)); }

    QScrollArea area;
    AutoScrollController controller{&area};
};

TEST_F(AutoScrollTest, StepGrowsWithTheDistanceBeyondTheEdge)
{
    ASSERT_EQ(area.viewport()->rect(), QRect(0, 0, 200, 200));
    struct Row
    {
        int x;
        int step;
    };
    const Row rows[] = {{8, -16}, {-32, -40}, {-64, -64}, {-200, -64}, {195, 16}, {199 + 32, 40}};
    SignalLog<QPoint> spy(&controller, &AutoScrollController::scrolled);
    for (const Row& row : rows) {
        pointAt(QPoint(row.x, 100));
        ASSERT_EQ(area.viewport()->mapFromGlobal(QCursor::pos()), QPoint(row.x, 100)) << "the pointer cannot be placed";
        controller.start(AutoScrollController::Horizontal);
        const int before = area.horizontalScrollBar()->value();
        spy.clear();
        controller.tick();
        ASSERT_EQ(spy.count(), 1) << "x " << row.x;
        EXPECT_EQ(std::get<0>(spy.calls.front()), QPoint(row.step, 0)) << "x " << row.x;
        EXPECT_EQ(area.horizontalScrollBar()->value(), before + row.step) << "x " << row.x;
    }
}

TEST_F(AutoScrollTest, CornerScrollsBothWaysAndTheMiddleStopsTheTimer)
{
    controller.start(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    EXPECT_TRUE(controller.isRunning());
    SignalLog<QPoint> spy(&controller, &AutoScrollController::scrolled);
    pointAt(QPoint(2, 2));
    controller.tick();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(std::get<0>(spy.calls.front()), QPoint(-16, -16));

    pointAt(QPoint(100, 100));
    controller.tick();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.directions(), 0);
    EXPECT_FALSE(controller.isRunning());
}

TEST_F(AutoScrollTest, AtTheEndOfTheRangeTheStepIsStillReported)
{
    area.horizontalScrollBar()->setValue(0);
    controller.start(AutoScrollController::Horizontal);
    pointAt(QPoint(4, 100));
    SignalLog<QPoint> spy(&controller, &AutoScrollController::scrolled);
    controller.tick();
    controller.tick();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(controller.isRunning());
}

// Bounds in viewport coordinates: a step brings their edge to the viewport's edge and no
// further, an edge already inside the viewport stops the direction without scrolling back,
// and a null rectangle leaves the scroll bars' range as the only limit.
TEST_F(AutoScrollTest, BoundsStopTheStepWhereTheirEdgeMeetsTheViewportsEdge)
{
    struct Row
    {
        const char* what;
        QRectF bounds;
        QPoint pointer;
        QPoint step; // (0, 0): no scroll, and the direction has stopped
    } rows[] = {
        {"far from the right edge", QRectF(-500, -500, 1200, 1200), QPoint(195, 100), QPoint(16, 0)},
        {"the right edge 10 px out", QRectF(-500, -500, 710, 1200), QPoint(195, 100), QPoint(10, 0)},
        {"the right edge 0.6 px out: no part pixel", QRectF(-500, -500, 700.6, 1200), QPoint(195, 100), QPoint()},
        {"the right edge on the viewport's", QRectF(-500, -500, 700, 1200), QPoint(195, 100), QPoint()},
        {"the right edge inside: no scrolling back", QRectF(-500, -500, 650, 1200), QPoint(195, 100), QPoint()},
        {"the left edge 5 px out", QRectF(-5, -500, 1200, 1200), QPoint(4, 100), QPoint(-5, 0)},
        {"the top edge 3 px out", QRectF(-500, -3, 1200, 1200), QPoint(100, 4), QPoint(0, -3)},
        {"the bottom edge 7 px out", QRectF(-500, -500, 1200, 707), QPoint(100, 195), QPoint(0, 7)},
        {"a corner: each way on its own edge", QRectF(-2, -500, 1200, 706), QPoint(4, 195), QPoint(-2, 6)},
        {"a null rectangle", QRectF(), QPoint(195, 100), QPoint(16, 0)},
    };
    QRectF bounds;
    controller.setBounds([&bounds] { return bounds; });
    SignalLog<QPoint> spy(&controller, &AutoScrollController::scrolled);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bounds = row.bounds;
        pointAt(row.pointer);
        ASSERT_EQ(area.viewport()->mapFromGlobal(QCursor::pos()), row.pointer) << "the pointer cannot be placed";
        area.horizontalScrollBar()->setValue(1000);
        area.verticalScrollBar()->setValue(1000);
        controller.start(AutoScrollController::Horizontal | AutoScrollController::Vertical);
        spy.clear();
        controller.tick();
        EXPECT_EQ(area.horizontalScrollBar()->value(), 1000 + row.step.x());
        EXPECT_EQ(area.verticalScrollBar()->value(), 1000 + row.step.y());
        if (row.step.isNull()) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_FALSE(controller.isRunning()) << "nothing is left to scroll";
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(std::get<0>(spy.calls.front()), row.step);
        }
        controller.stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    }
}

TEST_F(AutoScrollTest, DisabledControllerNeitherStartsNorSeesEdges)
{
    controller.setEnabled(false);
    controller.start(AutoScrollController::Horizontal);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_FALSE(controller.isNearEdge(QPoint(0, 0)));
    controller.setEnabled(true);
    EXPECT_TRUE(controller.isNearEdge(QPoint(0, 100)));
    EXPECT_TRUE(controller.isNearEdge(QPoint(-5, 100)));
    EXPECT_TRUE(controller.isNearEdge(QPoint(100, 183)));
    EXPECT_FALSE(controller.isNearEdge(QPoint(100, 182)));
    EXPECT_FALSE(controller.isNearEdge(QPoint(16, 16)));

    controller.start(AutoScrollController::Horizontal);
    controller.stop(AutoScrollController::Vertical);
    EXPECT_TRUE(controller.isRunning());
    controller.stop(AutoScrollController::Horizontal);
    EXPECT_FALSE(controller.isRunning());
}

TEST_F(AutoScrollTest, TimerTicksScrollWhileRunning)
{
    controller.setInterval(1);
    pointAt(QPoint(2, 100));
    SignalLog<QPoint> spy(&controller, &AutoScrollController::scrolled);
    controller.start(AutoScrollController::Horizontal);
    EXPECT_TRUE(spy.wait(5000));
    controller.stop(AutoScrollController::Horizontal);
}

} // namespace
