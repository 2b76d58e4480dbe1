/*
 * Sends mouse and key events to a real week or month view and checks what its handler reports:
 * drawn ranges, moved items, changed ends and dragged guides. Most tests use a fixture that lays
 * the view out at fixed pixel sizes and turns a day and minute into a viewport point. Events pass
 * through the viewport to the handler, which shows a preview during the drag and records a result
 * on release. Snapping, click counting and the hit test for guides are also checked on their own.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "test_views.h"
#include "views/view_geometry.h"

using namespace views_test;

namespace {

// A week view at one pixel per minute and 100 pixels per day, with a recording handler.
struct Fixture
{
    Fixture()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        view.setPalette(testPalette());
        auto owned = std::make_unique<RecordingMouseHandler>();
        // The view takes ownership of the handler in the next step, so a plain pointer is kept for
        // reading what it recorded.
        handler = owned.get();
        view.setMouseHandler(std::move(owned));
        view.setRowHeight(1);
        view.setCurrentDate(QDate(2024, 6, 5));
        view.show();
        const QSize header = view.headerSize();
        // Header, frame and scroll bar are added to the 700 pixels so that seven columns of 100
        // pixels remain.
        view.resize(700 + header.width() + 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width(), 500);
        // The resize has to be laid out before scrolling, since the scroll bar's range depends on
        // it. At one pixel per minute the value 8 * 60 then puts 08:00 at the top.
        QCoreApplication::processEvents();
        view.verticalScrollBar()->setValue(8 * 60);
        QCoreApplication::processEvents();
    }

    // The viewport point of a logical (day, minute).
    QPoint point(double day, double minute) const
    {
        // The transform is read at each call, so a point taken before scrolling no longer matches
        // its minute afterwards.
        const auto& transform = *view.viewTransform();
        return (QPointF(transform.contentOrigin()) + transform.transform().map(QPointF(day, minute))).toPoint();
    }

    void press(const QPoint& at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, at);
    }
    void move(const QPoint& at, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        // The event is built by hand so that it carries the buttons held down: LeftButton makes it
        // a step of a drag, NoButton a plain hover. A move has no button that caused it, hence the
        // first NoButton.
        QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, buttons, modifiers);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    void release(const QPoint& at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(view.viewport(), button, modifiers, at);
    }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        // The pointer arrives without a button, as a real one would, so the handler has seen what
        // lies under it before the press. The halfway step makes the drag more than a single jump.
        move(from, Qt::NoButton, modifiers);
        press(from, modifiers);
        move((from + to) / 2, Qt::LeftButton, modifiers);
        move(to, Qt::LeftButton, modifiers);
        release(to, Qt::LeftButton, modifiers);
    }

    WeekView view;
    RecordingMouseHandler* handler = nullptr;
};

} // namespace

TEST(MouseHandlerTest, DrawingARangeForwardAndBackward)
{
    Fixture f;
    // The minutes in these tests hold at one pixel per minute, where the snap step is 15 minutes.
    ASSERT_NEAR(f.view.viewTransform()->cellPixelSize().height(), 1.0, 1e-9);
    f.drag(f.point(1.5, 9 * 60 + 2), f.point(1.5, 10 * 60 + 58));
    ASSERT_EQ(f.handler->ranges.size(), 1u);
    EXPECT_EQ(f.handler->ranges[0].first, at(2024, 6, 4, 9));
    EXPECT_EQ(f.handler->ranges[0].second, at(2024, 6, 4, 11));

    // Drawing backward, the pressed edge rounds away from the pointer, from 11:05 up to 11:15, so
    // the quarter hour where the drag began stays in the range. The moving edge goes to the
    // nearest step, from 09:40 to 09:45.
    f.drag(f.point(2.5, 11 * 60 + 5), f.point(2.5, 9 * 60 + 40));
    ASSERT_EQ(f.handler->ranges.size(), 2u);
    EXPECT_LT(f.handler->ranges[1].first, f.handler->ranges[1].second) << "the earlier time comes first";
    EXPECT_EQ(f.handler->ranges[1].first, at(2024, 6, 5, 9, 45));
    EXPECT_EQ(f.handler->ranges[1].second, at(2024, 6, 5, 11, 15));
    EXPECT_EQ(f.handler->state(), MouseHandler::Idle);
}

TEST(MouseHandlerTest, ShiftDrawsExactCells)
{
    Fixture f;
    // Shift turns snapping off, so the minutes 9:02 and 10:57 arrive unchanged.
    f.drag(f.point(1.5, 9 * 60 + 2), f.point(1.5, 10 * 60 + 57), Qt::ShiftModifier);
    ASSERT_EQ(f.handler->ranges.size(), 1u);
    EXPECT_EQ(f.handler->ranges[0].first, at(2024, 6, 4, 9, 2));
    EXPECT_EQ(f.handler->ranges[0].second, at(2024, 6, 4, 10, 57)) << f.handler->ranges[0].second.toString().toStdString();
}

TEST(MouseHandlerTest, AClickWithoutMovementDrawsNothing)
{
    Fixture f;
    const QPoint p = f.point(3.5, 10 * 60);
    f.press(p);
    f.release(p);
    EXPECT_TRUE(f.handler->ranges.empty());
    EXPECT_EQ(f.handler->state(), MouseHandler::Idle);
}

TEST(MouseHandlerTest, ASecondButtonNeitherRestartsNorEndsTheDrag)
{
    Fixture f;
    const QPoint from = f.point(1.5, 9 * 60 + 2);
    f.press(from);
    f.move(f.point(1.5, 9 * 60 + 40));
    ASSERT_EQ(f.handler->state(), MouseHandler::DrawingRange);
    // The event lists both buttons as held, which is what a viewport receives when the right one
    // goes down during a drag with the left.
    QMouseEvent rightPress(QEvent::MouseButtonPress, f.point(1.5, 9 * 60 + 40), f.view.viewport()->mapToGlobal(f.point(1.5, 9 * 60 + 40)),
                           Qt::RightButton, Qt::LeftButton | Qt::RightButton, {});
    QCoreApplication::sendEvent(f.view.viewport(), &rightPress);
    EXPECT_EQ(f.handler->state(), MouseHandler::DrawingRange);
    // The drag belongs to the left button, so releasing the right one must not finish it or report
    // a range.
    f.release(f.point(1.5, 9 * 60 + 40), Qt::RightButton);
    EXPECT_EQ(f.handler->state(), MouseHandler::DrawingRange);
    EXPECT_TRUE(f.handler->ranges.empty());
    f.move(f.point(1.5, 10 * 60 + 58));
    f.release(f.point(1.5, 10 * 60 + 58));
    EXPECT_EQ(f.handler->ranges.size(), 1u);
}

TEST(MouseHandlerTest, MovingAnItemKeepsItsTimeWithinTheCell)
{
    Fixture f;
    // The 30 seconds are finer than a cell of one minute. They would be lost if the new start were
    // computed from the target cell instead of shifting the old start.
    const Instance instance(7, QDateTime(QDate(2024, 6, 4), QTime(9, 0, 30), Qt::UTC), 3600);
    f.view.addInstance(instance);
    f.view.itemsChanged();
    QSignalSpy selection(&f.view, &AbstractView::selectionChanged);
    // The item is grabbed 20 minutes after its start and dropped two days and two hours later. The
    // start moves by that distance, so it does not jump to the pointer.
    f.drag(f.point(1.5, 9 * 60 + 20), f.point(3.5, 11 * 60 + 20));
    ASSERT_EQ(f.handler->moves.size(), 1u);
    EXPECT_EQ(f.handler->moves[0].first, instance);
    EXPECT_EQ(f.handler->moves[0].second, QDateTime(QDate(2024, 6, 6), QTime(11, 0, 30), Qt::UTC));
    ASSERT_GE(selection.count(), 1);
    const bitvector events = selection.at(0).at(0).value<bitvector>();
    // Bits are indexed by event id. The size is compared first because testing a bit beyond the
    // end would not be valid.
    EXPECT_TRUE(events.size() > 7 && events.test(7));
    EXPECT_TRUE(f.view.items().front()->isVisible()) << "the item is shown again after the drop";
}

TEST(MouseHandlerTest, ResizingTheEndEdge)
{
    Fixture f;
    const Instance instance(3, at(2024, 6, 4, 9), 3600);
    f.view.addInstance(instance);
    f.view.itemsChanged();
    // Hover near the end edge: the cursor becomes a vertical resize cursor.
    f.move(f.point(1.5, 10 * 60 - 3), Qt::NoButton);
    f.move(f.point(1.5, 10 * 60 - 2), Qt::NoButton);
    EXPECT_EQ(f.handler->hitPart(), MouseHandler::EndVertical);
    EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::SizeVerCursor);
    f.press(f.point(1.5, 10 * 60 - 2));
    f.move(f.point(1.5, 10 * 60 + 30));
    // The pointer stops at 11:01 and the end snaps to 11:00.
    f.move(f.point(1.5, 11 * 60 + 1));
    f.release(f.point(1.5, 11 * 60 + 1));
    ASSERT_EQ(f.handler->ends.size(), 1u);
    EXPECT_EQ(f.handler->ends[0].second, at(2024, 6, 4, 11));
}

TEST(MouseHandlerTest, EscapeCancelsOnlyAShownPreview)
{
    Fixture f;
    QKeyEvent idleEscape(QEvent::KeyPress, Qt::Key_Escape, {});
    QCoreApplication::sendEvent(&f.view, &idleEscape);
    EXPECT_FALSE(idleEscape.isAccepted()) << "travels on to the parent";

    f.press(f.point(1.5, 9 * 60));
    f.move(f.point(1.5, 10 * 60));
    ASSERT_TRUE(f.handler->isShowingPreview());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    QCoreApplication::sendEvent(&f.view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(f.handler->isShowingPreview());
    EXPECT_EQ(f.handler->state(), MouseHandler::Idle);
    // The button is still down after Escape. Its release must not report the range that was
    // cancelled.
    f.release(f.point(1.5, 10 * 60));
    EXPECT_TRUE(f.handler->ranges.empty());
}

TEST(MouseHandlerTest, IgnoredInputDoesNothing)
{
    Fixture f;
    f.view.setInputIgnored(true);
    f.drag(f.point(1.5, 9 * 60), f.point(1.5, 11 * 60));
    EXPECT_TRUE(f.handler->ranges.empty());
    // A press alone is tried too, because the completed drag above would not show a handler left
    // in a pressed state.
    f.press(f.point(1.5, 9 * 60));
    EXPECT_EQ(f.handler->state(), MouseHandler::Idle);
    f.view.setInputIgnored(false);
    f.drag(f.point(1.5, 9 * 60), f.point(1.5, 11 * 60));
    EXPECT_EQ(f.handler->ranges.size(), 1u);
}

TEST(MouseHandlerTest, DraggingAGuideMovesItInContentPixels)
{
    Fixture f;
    // Guides are placed in content pixels, counted from the top of the day and independent of
    // scrolling, so 09:00 is at about 540.
    const int contentY = int(f.view.viewTransform()->cellPixelSize().height() * 9 * 60);
    const int id = f.view.addGuide(std::make_unique<MouseAreaGuide>(contentY, 1));
    ASSERT_EQ(id, 0);
    QSignalSpy moved(&f.view, &AbstractView::guidePositionChanged);
    // The pointer is three pixels below the line and still catches it.
    f.move(f.point(2.5, 9 * 60 + 3), Qt::NoButton);
    ASSERT_EQ(f.handler->hoveredGuide(), std::optional<int>(0));
    EXPECT_EQ(f.view.viewport()->cursor().shape(), Qt::SizeVerCursor);
    f.press(f.point(2.5, 9 * 60 + 3));
    EXPECT_EQ(f.view.selectionHandler().selectedGuide(), std::optional<int>(0));
    f.move(f.point(2.5, 9 * 60 + 40));
    f.move(f.point(2.5, 10 * 60 + 1));
    f.release(f.point(2.5, 10 * 60 + 1));
    EXPECT_EQ(f.view.guide(0)->position(), int(f.view.viewTransform()->cellPixelSize().height() * 10 * 60));
    ASSERT_GE(moved.count(), 1);
    // The line crosses the whole week and has no day of its own, so the time is reported on the
    // view's first day, Monday 3 June.
    EXPECT_EQ(moved.last().at(2).toDateTime(), at(2024, 6, 3, 10));
    EXPECT_FALSE(f.view.guide(0)->isDragging());
}

TEST(SnapperTest, StepsFollowTheCellSize)
{
    SnapGrid snapper;
    snapper.setMinimumDistance(20);
    snapper.setAxes(2);
    struct Row
    {
        double pixelsPerMinute;
        int step;
    };
    // The step is the largest one that stays within 20 pixels. At 5 pixels per minute that is 4
    // minutes and gives 3; at 1 pixel it is 20 minutes and gives 15. At 30 pixels the step stays
    // at 1, and at 0.01 it stops at 60.
    for (const Row row : {Row{30, 1}, Row{5, 3}, Row{1, 15}, Row{0.5, 30}, Row{0.2, 60}, Row{0.01, 60}}) {
        snapper.setCellSize(QSizeF(100, row.pixelsPerMinute));
        EXPECT_EQ(snapper.stepAlong(2), row.step) << row.pixelsPerMinute;
        // Snapping is set for axis 2 alone, so the days keep a step of one.
        EXPECT_EQ(snapper.stepAlong(1), 1);
    }
    EXPECT_EQ(SnapGrid::snapValue(7, 5, SnapGrid::Floor), 5);
    // Floor goes towards the smaller number and not towards zero, so -7 becomes -10. Ceiling
    // likewise takes -6 up to -5.
    EXPECT_EQ(SnapGrid::snapValue(-7, 5, SnapGrid::Floor), -10);
    EXPECT_EQ(SnapGrid::snapValue(8, 5, SnapGrid::Nearest), 10);
    EXPECT_EQ(SnapGrid::snapValue(-8, 5, SnapGrid::Nearest), -10);
    EXPECT_EQ(SnapGrid::snapValue(6, 5, SnapGrid::Ceiling), 10);
    EXPECT_EQ(SnapGrid::snapValue(-6, 5, SnapGrid::Ceiling), -5);
}

TEST(SnapperTest, StepsAndModesAtTheDefaultDistance)
{
    SnapGrid grid;
    // The default 3 combines axis 1 and axis 2.
    EXPECT_EQ(grid.axes(), 3);
    grid.setMinimumDistance(20);
    grid.setAxes(2);
    for (const auto& [pixels, step] : {std::pair{0.3, 60}, {2.0, 10}, {25.0, 1}}) {
        grid.setCellSize(QSizeF(100, pixels));
        EXPECT_EQ(grid.step(), QPoint(1, step)) << pixels;
    }
    // A view not laid out yet leaves the steps alone; switching axes recomputes them.
    grid.setCellSize(QSizeF(0, 0));
    EXPECT_EQ(grid.step(), QPoint(1, 1));
    grid.setCellSize(QSizeF(2, 2));
    // At 2 pixels per cell, 20 pixels are 10 cells. The step of 10 moves to the first axis, and
    // the second goes back to 1.
    grid.setAxes(1);
    EXPECT_EQ(grid.step(), QPoint(10, 1));
    grid.setAxes(3);
    grid.setCellSize(QSizeF(4, 4));
    // At 4 pixels both steps are 5. Mode 0 rounds down on both axes: -7 to -10 and 7 to 5.
    EXPECT_EQ(grid.snap(QPoint(-7, 7), 0), QPoint(-10, 5));
    grid.setCellSize(QSizeF(4, 6));
    EXPECT_EQ(grid.step(), QPoint(5, 3));
    EXPECT_EQ(grid.snap(QPoint(-7, 7), SnapGrid::Floor), QPoint(-10, 6));
    // The two axes round on their own: with steps of 5 and 3, -7 is nearest to -5 and 7 is nearest
    // to 6.
    EXPECT_EQ(grid.snap(QPoint(-7, 7), SnapGrid::Nearest), QPoint(-5, 6));
    EXPECT_EQ(grid.snap(QPoint(7, 7), SnapGrid::Ceiling), QPoint(10, 9));
    EXPECT_EQ(grid.snap(QPoint(-8, -8), SnapGrid::Nearest), QPoint(-10, -9));
    // Mode 5 rounds up on both axes, as Ceiling does above.
    EXPECT_EQ(grid.snap(QPoint(7, 7), 5), QPoint(10, 9));
}

TEST(ClickCounterTest, CountsClicksOfOneButtonAtOnePlace)
{
    constexpr qint64 ms = ClickCounter::kTicksPerMillisecond;
    ClickCounter tracker;
    EXPECT_EQ(tracker.press(Qt::LeftButton, QPointF(10, 10), 1000 * ms), 1);
    EXPECT_EQ(tracker.press(Qt::LeftButton, QPointF(11, 11), 1100 * ms), 2);
    EXPECT_EQ(tracker.press(Qt::LeftButton, QPointF(10, 11), 1150 * ms), 3) << "distance from the first press";
    // Another button starts a new count, even at the same place and in time.
    EXPECT_EQ(tracker.press(Qt::RightButton, QPointF(11, 11), 1160 * ms), 1);
    // The press is 9 pixels from the previous one, which is too far, so the count starts again
    // from here.
    EXPECT_EQ(tracker.press(Qt::RightButton, QPointF(20, 11), 1200 * ms), 1);
    const qint64 interval = QApplication::doubleClickInterval();
    // The time passed is the double-click interval plus one tick less than a millisecond. Cut to
    // whole milliseconds it equals the interval and still counts. The next press comes more than a
    // full millisecond too late and starts over.
    EXPECT_EQ(tracker.press(Qt::RightButton, QPointF(20, 11), (1200 + interval) * ms + ms - 1), 2) << "whole milliseconds";
    EXPECT_EQ(tracker.press(Qt::RightButton, QPointF(20, 11), (1200 + 2 * interval + 1) * ms + ms), 1);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
    // registerPress takes the time from the counter's own clock, so the stored value must lie
    // between two readings around the call.
    const qint64 before = ClickCounter::now();
    EXPECT_EQ(tracker.registerPress(press), 1);
    EXPECT_GE(tracker.lastPress(), before);
    EXPECT_LE(tracker.lastPress(), ClickCounter::now());
}

TEST(MouseHandlerTest, OnATinyItemTheEndEdgeWins)
{
    Fixture f;
    f.view.addInstance(Instance(5, at(2024, 6, 4, 9), 5 * 60));
    f.view.itemsChanged();
    // The item is five pixels high, so the pointer is close to both edges at once. Choosing the
    // end keeps a short item easy to lengthen.
    f.move(f.point(1.5, 9 * 60 + 2), Qt::NoButton);
    f.move(f.point(1.5, 9 * 60 + 3), Qt::NoButton);
    EXPECT_EQ(f.handler->hitPart(), MouseHandler::EndVertical);
}

TEST(MouseHandlerTest, AGuideThatVanishesWhilePressedIsForgotten)
{
    Fixture f;
    const int contentY = int(f.view.viewTransform()->cellPixelSize().height() * 9 * 60);
    ASSERT_EQ(f.view.addGuide(std::make_unique<MouseAreaGuide>(contentY, 1)), 0);
    f.move(f.point(2.5, 9 * 60 + 2), Qt::NoButton);
    ASSERT_TRUE(f.handler->hoveredGuide());
    f.press(f.point(2.5, 9 * 60 + 2));
    ASSERT_EQ(f.handler->state(), MouseHandler::GuidePressed);
    // The test now owns the guide and keeps it alive, so its position can still be read after the
    // release.
    auto taken = f.view.takeGuide(0);
    EXPECT_FALSE(f.view.selectionHandler().selectedGuide()) << "a removed guide is no longer selected";
    // The press referred to a guide the view no longer has. The handler must drop it here instead
    // of moving it.
    f.move(f.point(2.5, 10 * 60));
    EXPECT_FALSE(f.handler->hoveredGuide());
    f.release(f.point(2.5, 10 * 60));
    EXPECT_EQ(f.handler->state(), MouseHandler::Idle);
    // The move to 10:00 had no effect on the guide that was taken out.
    EXPECT_EQ(taken->position(), contentY);
}

TEST(GuideGeometryTest, PrefersTheSmallerPositionAndHorizontalLines)
{
    Fixture f;
    const double row = f.view.viewTransform()->cellPixelSize().height();
    // The guides lie at about 544 and 540, and the point at 542 is equally far from both. The
    // second one wins by its smaller position, although it has the higher id.
    f.view.addGuide(std::make_unique<MouseAreaGuide>(int(row * 9 * 60) + 4, 1));
    f.view.addGuide(std::make_unique<MouseAreaGuide>(int(row * 9 * 60), 1));
    const auto hit = f.view.guideGeometry().hitTest(QPointF(f.point(2.5, 9 * 60 + 2)), 10);
    EXPECT_EQ(hit, std::optional<int>(1));
    // The vertical guide passes right through the tested point, yet the horizontal one two pixels
    // away is still chosen. A geometry that prefers orientation 2 turns this around.
    auto vertical = std::make_unique<MouseAreaGuide>(int(f.view.viewTransform()->cellPixelSize().width() * 2.5), 2);
    const int verticalId = f.view.addGuide(std::move(vertical));
    EXPECT_NE(f.view.guideGeometry().hitTest(QPointF(f.point(2.5, 9 * 60 + 2)), 10), std::optional<int>(verticalId));
    Views::GuideGeometry verticalFirst(f.view.viewTransform(), &f.view);
    verticalFirst.setPreferredOrientation(2);
    EXPECT_EQ(verticalFirst.guideAt(QPointF(f.point(2.5, 9 * 60 + 2)), 10), f.view.guide(verticalId)) << "the preferred orientation wins";
    f.view.guide(1)->setInteractive(false);
    // The geometry no longer offers a guide that is not interactive, although the view still holds
    // it.
    EXPECT_EQ(f.view.guideGeometry().guide(1), nullptr);
}

TEST(MouseHandlerTest, ARangeAcrossDaysIsPreviewedPerColumn)
{
    Fixture f;
    // With 08:00 at the top of a view 500 pixels high, 22:00 lies below the visible part. The
    // events are sent to the viewport directly and reach the handler all the same.
    f.press(f.point(1.5, 22 * 60 + 1));
    f.move(f.point(2.5, 23 * 60));
    f.move(f.point(2.5, 9 * 60 + 1));
    ASSERT_TRUE(f.handler->isShowingPreview());
    // One rectangle per day column is expected. The first starts at minute 1320 and has the 120
    // minutes left until midnight; the second continues from minute 0 of the next column.
    const auto rects = f.handler->spanGeometry().rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], QRect(1, 22 * 60, 1, 120)) << "to the end of the first day";
    EXPECT_EQ(rects[1].left(), 2);
    EXPECT_EQ(rects[1].top(), 0);
    f.release(f.point(2.5, 9 * 60 + 1));
    ASSERT_EQ(f.handler->ranges.size(), 1u);
    EXPECT_EQ(f.handler->ranges[0].first, at(2024, 6, 4, 22));
    EXPECT_EQ(f.handler->ranges[0].second, at(2024, 6, 5, 9));
}

TEST(MouseHandlerTest, LeavingDropsTheHoveredItem)
{
    Fixture f;
    f.view.addInstance(Instance(2, at(2024, 6, 4, 9), 3600));
    f.view.itemsChanged();
    f.move(f.point(1.5, 9 * 60 + 30), Qt::NoButton);
    ASSERT_NE(f.handler->hoveredItem(), nullptr);
    EXPECT_TRUE(f.handler->hoveredItem()->isHovered());
    QEvent leave(QEvent::Leave);
    // Leave is sent by hand, as moving the pointer in the test does not take it out of the window.
    QCoreApplication::sendEvent(f.view.viewport(), &leave);
    EXPECT_EQ(f.handler->hoveredItem(), nullptr);
    EXPECT_FALSE(f.view.items().front()->isHovered());
}

TEST(MouseHandlerTest, AMovedItemIsPreviewedAsASpanAndGreyedInPlace)
{
    Fixture f;
    const Instance instance(4, at(2024, 6, 4, 23), 2 * 3600);
    f.view.addInstance(instance);
    f.view.itemsChanged();
    // The evening is scrolled into view before the points are computed, because point() depends on
    // the scroll position.
    f.view.verticalScrollBar()->setValue(20 * 60);
    QCoreApplication::processEvents();
    const QPoint from = f.point(1.5, 23 * 60 + 20);
    f.move(from, Qt::NoButton);
    f.press(from);
    // Grabbed at 23:20 and moved to 23:50, the item shifts by 30 minutes and would run from 23:30
    // to 01:30.
    f.move(f.point(1.5, 23 * 60 + 50));
    EXPECT_EQ(f.handler->state(), MouseHandler::MovingItem);
    // Half an hour later: the span runs into the next column and on past 01:00.
    ASSERT_TRUE(f.handler->isShowingPreview());
    EXPECT_EQ(f.handler->spanGeometry().rects(), (std::vector<QRect>{QRect(1, 23 * 60 + 30, 1, 30), QRect(2, 0, 1, 90)}));
    for (const auto& item : f.view.items())
        EXPECT_FALSE(item->isVisible()) << "every part of the moved instance is greyed";
    // Back onto the press cell: nothing is previewed and the item is drawn normally.
    f.move(from);
    EXPECT_FALSE(f.handler->isShowingPreview());
    EXPECT_TRUE(f.view.items().front()->isVisible());
    // The same drag goes on after the preview was hidden. The pointer is now one column further at
    // the same minute, which moves the start by exactly one day.
    f.move(f.point(2.5, 23 * 60 + 20));
    f.release(f.point(2.5, 23 * 60 + 20));
    ASSERT_EQ(f.handler->moves.size(), 1u);
    EXPECT_EQ(f.handler->moves[0].second, at(2024, 6, 5, 23));
    for (const auto& item : f.view.items())
        EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(f.handler->isShowingPreview());
}

TEST(MouseHandlerTest, ResizingBackOntoItsEndChangesNothing)
{
    Fixture f;
    f.view.addInstance(Instance(3, at(2024, 6, 4, 9), 3600));
    f.view.itemsChanged();
    f.move(f.point(1.5, 10 * 60 - 3), Qt::NoButton);
    f.move(f.point(1.5, 10 * 60 - 2), Qt::NoButton);
    ASSERT_EQ(f.handler->hitPart(), MouseHandler::EndVertical);
    f.press(f.point(1.5, 10 * 60 - 2));
    f.move(f.point(1.5, 10 * 60 + 30));
    ASSERT_TRUE(f.handler->isShowingPreview());
    // The end cell is exclusive, so 10:30 is minute 630 of column 1.
    EXPECT_EQ(f.handler->spanGeometry().endCell(), QPoint(1, 10 * 60 + 30));
    // At 10:00 the end is back where it was. The preview disappears, and the release reports no
    // change.
    f.move(f.point(1.5, 10 * 60));
    EXPECT_FALSE(f.handler->isShowingPreview());
    f.release(f.point(1.5, 10 * 60));
    EXPECT_TRUE(f.handler->ends.empty());
    EXPECT_TRUE(f.view.items().front()->isVisible());
}

TEST(MouseHandlerTest, AnItemReachingOutOfTheWeekKeepsItsLength)
{
    Fixture f;
    // From Sunday 22:00 before the shown week to Monday 10:00.
    const Instance instance(6, at(2024, 6, 2, 22), 12 * 3600);
    f.view.addInstance(instance);
    f.view.itemsChanged();
    // The grabbed piece is the part on Monday, while the instance starts the evening before. The
    // one-hour shift must apply to the full 12 hours and not to the visible piece alone.
    const QPoint from = f.point(0.5, 9 * 60);
    f.move(from, Qt::NoButton);
    f.press(from);
    f.move(f.point(0.5, 9 * 60 + 30));
    f.move(f.point(0.5, 10 * 60));
    ASSERT_TRUE(f.handler->isShowingPreview());
    const auto& rects = f.handler->spanGeometry().rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], QRect(-1, 23 * 60, 1, 60)) << "the part before the week stays outside the grid";
    // The second part runs to 11:00 on Monday, 660 minutes, so both rectangles together still make
    // 12 hours.
    EXPECT_EQ(rects[1], QRect(0, 0, 1, 11 * 60));
    f.release(f.point(0.5, 10 * 60));
    ASSERT_EQ(f.handler->moves.size(), 1u);
    EXPECT_EQ(f.handler->moves[0].second, at(2024, 6, 2, 23));
}

TEST(MouseHandlerTest, AnItemMovedAlongAMonthRowWrapsIntoTheNextWeek)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    MonthView view;
    auto owned = std::make_unique<RecordingMouseHandler>();
    RecordingMouseHandler* handler = owned.get();
    view.setMouseHandler(std::move(owned));
    view.resize(760, 560);
    view.setCurrentDate(QDate(2024, 6, 12));
    view.show();
    QCoreApplication::processEvents();
    // June 2024 begins on a Saturday, so the grid starts on Monday, 27 May. 7 June is day 11 from
    // there, which is column 4 of row 1.
    ASSERT_EQ(view.firstVisibleDate(), QDate(2024, 5, 27));
    // Friday 7 June and Saturday 8 June.
    view.addInstance(Instance(9, at(2024, 6, 7, 0), 2 * 86400));
    view.itemsChanged();
    // The fixture holds a week view, so the conversion of points and the move event are repeated
    // here for the month view, with a row in place of the minute.
    auto point = [&view](double column, double row) {
        const auto& transform = *view.viewTransform();
        return (QPointF(transform.contentOrigin()) + transform.toView().map(QPointF(column, row))).toPoint();
    };
    auto move = [&view](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    // Along the row the pointer's cell is rounded: from 4.3 to 6.3 is two days on.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, point(4.3, 1.5));
    // No hover came before, so the press itself has to find the item under the pointer.
    ASSERT_EQ(handler->state(), MouseHandler::ItemPressed);
    move(point(5.3, 1.5));
    move(point(6.3, 1.5));
    ASSERT_TRUE(handler->isShowingPreview());
    EXPECT_EQ(handler->spanGeometry().rects(), (std::vector<QRect>{QRect(6, 1, 1, 1), QRect(0, 2, 1, 1)}));
    // Two days on, the item covers Sunday in column 6 and Monday in column 0 of the next row. The
    // end is exclusive and lies at column 1 of row 2.
    EXPECT_EQ(handler->spanGeometry().endCell(), QPoint(1, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, point(6.3, 1.5));
    ASSERT_EQ(handler->moves.size(), 1u);
    EXPECT_EQ(handler->moves[0].second, at(2024, 6, 9, 0));
}
