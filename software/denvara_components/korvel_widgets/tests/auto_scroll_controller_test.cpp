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
