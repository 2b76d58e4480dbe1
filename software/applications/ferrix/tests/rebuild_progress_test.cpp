/*
 * Checks the rebuild indicator from its delay timer to its tool tip. RebuildProgressAction shows
 * itself only once a rebuild has outlasted the timer, and its time line then drives the angle of
 * the widgets it makes for tool bars. RebuildProgressWidget paints that angle as a quarter arc
 * and, when hovered, tells the builder's pending count. The action tests reach the timer and the
 * time line as child objects and mostly step them by hand. The tool tip test runs TimelineBuilder
 * on a scratch database with its cue builds held at a gate, which has to open before the builder
 * shuts down.
 */
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeLine>
#include <QtCore/QTimer>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"
#include "programming/timeline.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/rebuild_progress_widget.h"
#include "scratch_project_database.h"

namespace {

// Searches by type among the direct children, so it relies on the action having one QTimer of its
// own; with a second one the result would be ambiguous.
QTimer* showTimerOf(RebuildProgressAction& action)
{
    return action.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

QTimeLine* animationOf(RebuildProgressAction& action)
{
    return action.findChild<QTimeLine*>(QString(), Qt::FindDirectChildrenOnly);
}

// What the timer's expiry does, without waiting half a second for it.
void expire(QTimer* timer)
{
    // An expired single-shot timer is inactive, and stopping it here also keeps the real expiry
    // from firing later. The signal is invoked by name because timeout is private to QTimer; the
    // direct connection runs the slots before this returns.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

TEST(RebuildProgressActionTest, StartsIdleWithTheAnimationSetUp)
{
    RebuildProgressAction action(nullptr);
    EXPECT_FALSE(action.isVisible());
    QTimer* timer = showTimerOf(action);
    QTimeLine* animation = animationOf(action);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_EQ(animation->state(), QTimeLine::NotRunning);
    EXPECT_EQ(animation->duration(), 1000);
    // For QTimeLine a loop count of 0 means endless, so the arc turns until it is stopped, however
    // long the rebuild takes.
    EXPECT_EQ(animation->loopCount(), 0);
    EXPECT_EQ(animation->startFrame(), 0);
    // 360 degrees in the sixteenths of a degree that QPainter's arcs use: 360 * 16 = 5760. The
    // last frame looks like the first, so the loop has no jump.
    EXPECT_EQ(animation->endFrame(), 5760);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
    // Linear: a quarter of the turn after a quarter of a second.
    EXPECT_EQ(animation->frameForTime(250), 1440);
}

TEST(RebuildProgressActionTest, ShortRebuildNeverShowsTheIndicator)
{
    RebuildProgressAction action(nullptr);
    QTimer* timer = showTimerOf(action);
    action.setBusy(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(action.isVisible());

    action.setBusy(false);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(action.isVisible());
    // Lets anything still queued arrive, so that a late expiry would be noticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(action.isVisible());
    EXPECT_EQ(animationOf(action)->state(), QTimeLine::NotRunning);
}

TEST(RebuildProgressActionTest, SecondBusyReportKeepsTheFirstDeadline)
{
    RebuildProgressAction action(nullptr);
    QTimer* timer = showTimerOf(action);
    action.setBusy(true);
    // Until the first deadline has come nearer by well over the coarse timer's slack
    // (5 % of the interval); a restart would put it back at the whole interval.
    const int nearer = RebuildProgressAction::SHOW_DELAY_MS - 100;
    // Asserted, because without time having passed a restarted timer could not be told from one
    // that was left alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() <= nearer; }, 10000));
    action.setBusy(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), nearer) << "the timer was restarted";
}

TEST(RebuildProgressActionTest, LongRebuildShowsAndAnimatesUntilIdle)
{
    RebuildProgressAction action(nullptr);
    QTimeLine* animation = animationOf(action);
    action.setBusy(true);
    // The slots have run when this returns, so the action can be checked at once.
    expire(showTimerOf(action));
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(animation->state(), QTimeLine::Running);

    // Busy again while shown: still shown, still running.
    action.setBusy(true);
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(animation->state(), QTimeLine::Running);

    action.setBusy(false);
    EXPECT_FALSE(action.isVisible());
    EXPECT_EQ(animation->state(), QTimeLine::NotRunning);
    EXPECT_FALSE(showTimerOf(action)->isActive());
}

// The animation follows the action's visibility and not setBusy: here it starts and stops although
// the action was never told of a rebuild.
TEST(RebuildProgressActionTest, HidingTheActionAnyWayStopsTheAnimation)
{
    RebuildProgressAction action(nullptr);
    QTimeLine* animation = animationOf(action);
    action.setVisible(true);
    EXPECT_EQ(animation->state(), QTimeLine::Running);
    action.setVisible(false);
    EXPECT_EQ(animation->state(), QTimeLine::NotRunning);
}

TEST(RebuildProgressActionTest, EachToolBarGetsAWidgetFollowingTheAnimation)
{
    // The bars are declared before the action and so outlive it: the action is destroyed first and
    // leaves bars that still exist.
    QToolBar first;
    QToolBar second;
    RebuildProgressAction action(nullptr);
    first.addAction(&action);
    second.addAction(&action);
    auto* a = qobject_cast<RebuildProgressWidget*>(first.widgetForAction(&action));
    auto* b = qobject_cast<RebuildProgressWidget*>(second.widgetForAction(&action));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->toolTip(), "Rebuilding programming...");
    EXPECT_EQ(a->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(a->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // Setting the time moves the frame without starting the time line: 5760 * 250 / 1000 = 1440.
    // Both widgets must follow the one animation.
    animationOf(action)->setCurrentTime(250);
    EXPECT_EQ(a->angle(), 1440);
    EXPECT_EQ(b->angle(), 1440);
    animationOf(action)->setCurrentTime(750);
    EXPECT_EQ(a->angle(), 4320);
}

TEST(RebuildProgressWidgetTest, SizeHintIsAToolButtonAroundTwentyFourPixels)
{
    RebuildProgressWidget widget;
    const QSize hint = widget.sizeHint();
    EXPECT_GE(hint.width(), 24);
    EXPECT_GE(hint.height(), 24);
    EXPECT_EQ(widget.sizeHint(), hint);
}

// --- The arc ---------------------------------------------------------------------------

TEST(RebuildProgressWidgetTest, ArcStartTurnsClockwiseFromTwelveOClock)
{
    // Qt counts arc angles counterclockwise from 3 o'clock, so a clockwise turn is subtracted from
    // 1440 and brought back into one circle: for 2880, 1440 - 2880 = -1440, and adding 5760 gives
    // 4320.
    const std::pair<int, int> cases[] = {
        {0, 1440},    // 90 degrees: 12 o'clock
        {1440, 0},    // 3 o'clock after a quarter of a second
        {2880, 4320}, // 6 o'clock
        {4320, 2880}, // 9 o'clock
        {5760, 1440}, // one full turn
        {100, 1340},
    };
    for (const auto& [angle, start] : cases)
        EXPECT_EQ(rebuildProgressArcStart(angle), start) << "angle " << angle;
}

// Whether the arc covers the point of the circle at 45 degrees into each quadrant.
struct QuadrantPaint
{
    bool upperLeft, upperRight, lowerRight, lowerLeft;
};

// Renders the widget off screen and samples one pixel in each quadrant. The arc takes the
// palette's Link colour, so setting that to red tells its pixels from anything else.
QuadrantPaint paintedQuadrants(int angle)
{
    RebuildProgressWidget widget;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Link, Qt::red);
    widget.setPalette(palette);
    widget.resize(32, 32);
    widget.setAngle(angle);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background; with it, every pixel would be opaque
    // and alpha would say nothing about the arc.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Circle of radius 12 round (16, 16): 12 cos 45 = 8.5.
    auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > 128; };
    // 16 - 8.5 = 7.5 and 16 + 8.5 = 24.5 give pixels 7 and 24. They lie in the middle of a quarter
    // arc, well away from its soft ends.
    return {painted(7, 7), painted(24, 7), painted(24, 24), painted(7, 24)};
}

// At angle 0 the arc begins at 12 o'clock and runs counterclockwise to 9, which is the upper left;
// each further 1440 moves it on by one quadrant. The three false values also show that it is no
// longer than a quarter.
TEST(RebuildProgressWidgetTest, PaintsAQuarterArcThatMovesClockwise)
{
    struct Case
    {
        int angle;
        QuadrantPaint expected;
    };
    const Case cases[] = {
        {0, {true, false, false, false}},
        {1440, {false, true, false, false}},
        {2880, {false, false, true, false}},
        {4320, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        const QuadrantPaint got = paintedQuadrants(c.angle);
        EXPECT_EQ(got.upperLeft, c.expected.upperLeft) << "angle " << c.angle;
        EXPECT_EQ(got.upperRight, c.expected.upperRight) << "angle " << c.angle;
        EXPECT_EQ(got.lowerRight, c.expected.lowerRight) << "angle " << c.angle;
        EXPECT_EQ(got.lowerLeft, c.expected.lowerLeft) << "angle " << c.angle;
    }
}

// --- The tool tip, from the builder's queue --------------------------------------------

// Holds every cue build until released, so that queued work stays pending.
struct CueGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        // The condition guards against spurious wake-ups, and it lets a build through at once if
        // the gate was opened before the build got here.
        changed.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

class RebuildProgressToolTipTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CueGate* gate = &m_gate;
        // Set before initialise, so that the builder never runs a cue build without the gate. The
        // function keeps a pointer to m_gate and must be taken out before the fixture goes.
        TimelineBuilder::setCueFunctions([gate](const Timeline&, int32_t) { gate->pass(); }, {});
        TimelineBuilder::initialise(m_dir.path());
    }

    void TearDown() override
    {
        // A build waiting in pass() cannot end until the gate opens, so this comes before
        // shutdown.
        m_gate.release();
        TimelineBuilder::shutdown();
        TimelineBuilder::setCueFunctions({}, {});
        FrameArrayFiles::closeAll();
        // The tool tip belongs to the whole application and would otherwise stay up for the next
        // test.
        QToolTip::hideText();
    }

    // Queues a held cue build for each of that many new timelines.
    static void queueHeldBuilds(int count)
    {
        for (int i = 0; i < count; ++i) {
            Archive::EditContext context;
            auto timeline = Archive::create<Timeline>();
            timeline->setLength(10000);
            const unsigned id = unsigned(timeline->objectId());
            // The builder is given only the id, so the timeline is committed before its build is
            // queued.
            context.commit();
            TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
            TimelineBuilder::queueBuild(id, ops);
        }
    }

    static QString hoverText(RebuildProgressWidget& widget)
    {
        // Sent straight to the widget, so no hover delay has to pass. The text is then read from
        // the application-wide tool tip, which the handler must have set.
        QHelpEvent help(QEvent::ToolTip, QPoint(8, 8), widget.mapToGlobal(QPoint(8, 8)));
        EXPECT_TRUE(QApplication::sendEvent(&widget, &help));
        return QToolTip::text();
    }

    QTemporaryDir m_dir;
    CueGate m_gate;
};

TEST_F(RebuildProgressToolTipTest, TellsTheNumberOfPendingTasks)
{
    RebuildProgressWidget widget;
    widget.resize(widget.sizeHint());
    widget.show();

    EXPECT_EQ(hoverText(widget), "0 tasks remaining");

    queueHeldBuilds(1);
    // The held build counts as pending until it is done, so the number stays put while the tool
    // tip is read. The next two bring it to 1 + 2 = 3.
    ASSERT_EQ(TimelineBuilder::pendingCount(), 1u);
    EXPECT_EQ(hoverText(widget), "1 task remaining");

    queueHeldBuilds(2);
    ASSERT_EQ(TimelineBuilder::pendingCount(), 3u);
    EXPECT_EQ(hoverText(widget), "3 tasks remaining");
}

} // namespace
