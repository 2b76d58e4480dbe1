// The time scale of a timeline scene in the scene editor dragged while the scene plays, as
// the user scrubs it: the playback follows the cursor and goes on from where it is let go.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "archive/typed_access.h"
#include "playback/playback_api.h"
#include "ru_dev/timeline/time_cursor.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/scene/timeline/timescale_widget.h"

namespace time_scrubber_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using std::chrono::milliseconds;

SimulationController& controller()
{
    return *engine().simulationServices().simulationController();
}

class TimeScrubberGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void TearDown() override
    {
        if (QAction* stop = controller().actions().action(SimulatorActions::Stop); stop->isEnabled())
            stop->trigger();
        settleEditor();
        SceneEditorWindowTest::TearDown();
    }
    static TimescaleWidget* timeScale()
    {
        TimescaleWidget* found = nullptr;
        for (TimescaleWidget* scale : window().findChildren<TimescaleWidget*>())
            if (scale->isVisible())
                found = scale;
        return found;
    }
    // A press, move or release of the left button on the widget, delivered at once: no
    // event loop runs in between, so the scrubber's 100 ms poll cannot come between them,
    // as it does not for a quick drag.
    static void send(QWidget* widget, QEvent::Type type, const QPoint& at)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
};

// The cursor dragged along the time scale and let go before the next poll: the playback
// went on from the time the poll had taken last (where the press was), and the cursor
// sprang back there from where the user let go. It goes on from where it was let go.
TEST_F(TimeScrubberGuiTest, ThePlaybackGoesOnFromWhereTheCursorIsLetGo)
{
    ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    const auto scene = Archive::get<Scene>(m_scene);
    ASSERT_TRUE(scene);
    const auto timeline = int32_t(scene->contentId);
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    settleEditor();
    ASSERT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Playing);

    TimescaleWidget* scale = timeScale();
    ASSERT_NE(scale, nullptr);
    TimeCursor* cursor = engine().simulationServices().timeCursor();
    // Below the bar, where a press moves the cursor.
    const int y = scale->height() - 3;
    const QPoint pressed(scale->width() / 10, y);
    const QPoint letGo(scale->width() * 2 / 10, y);
    hover(scale, pressed);
    send(scale, QEvent::MouseButtonPress, pressed);
    const std::optional<milliseconds> pressedAt = cursor->time();
    ASSERT_TRUE(pressedAt.has_value());
    EXPECT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Paused) << "scrubbing pauses";
    send(scale, QEvent::MouseMove, letGo);
    const std::optional<milliseconds> letGoAt = cursor->time();
    ASSERT_TRUE(letGoAt.has_value());
    // Both inside the preset (5 s to 15 s), far enough apart to tell them apart.
    ASSERT_GT(letGoAt->count(), pressedAt->count() + 2000);
    ASSERT_LT(letGoAt->count(), 15000);
    send(scale, QEvent::MouseButtonRelease, letGo);
    PlaybackAPI::waitForEngine();
    EXPECT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Playing) << "letting go plays on";
    const int64_t position = PlaybackAPI::timelinePosition(timeline);
    EXPECT_GE(position, letGoAt->count() - 100) << "let go at " << letGoAt->count() << " ms";
    // Short of the preset's end, where a seek further on would land.
    EXPECT_LT(position, 15000) << "let go at " << letGoAt->count() << " ms";
    // The next tick draws the cursor where the playback is.
    controller().timer().force();
    ASSERT_TRUE(cursor->time().has_value());
    EXPECT_GE(cursor->time()->count(), letGoAt->count() - 100) << "the cursor springs back";
    settleEditor();
    saveForReview(QStringLiteral("time_scrubber_let_go"));
}

} // namespace
} // namespace time_scrubber_gui_test
