#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include "os/log_dispatch.h"
#include "schedule/schedule_engine.h"

namespace schedule_engine_test {

struct Captured
{
    std::vector<std::pair<int32_t, std::string>> lines;
};

void capture(int32_t level, int64_t, const char* text, void* userData)
{
    static_cast<Captured*>(userData)->lines.emplace_back(level, text);
}

class SuppressedEvents : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == PlaybackAPI::ScheduleSuppressedChangeEvent::eventType())
            states.push_back(static_cast<PlaybackAPI::ScheduleSuppressedChangeEvent*>(event)->suppressed());
        return false;
    }
    std::vector<bool> states;
};

TEST(EngineScheduleSwitch, SwitchingTheScheduleLogsAndPostsOnlyOnChange)
{
    QCoreApplication::sendPostedEvents(); // what earlier tests posted is not this test's
    Captured captured;
    const LogSink sink{&capture, &captured};
    addLogSink(sink);
    SuppressedEvents events;
    QCoreApplication::instance()->installEventFilter(&events);

    EngineScheduleSwitch schedule;
    schedule.setSuppressed(true, 10);
    schedule.setSuppressed(true, 20);
    schedule.setSuppressed(false, 30);
    QCoreApplication::sendPostedEvents();

    QCoreApplication::instance()->removeEventFilter(&events);
    removeLogSink(sink);
    EXPECT_FALSE(schedule.suppressed());
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0], (std::pair<int32_t, std::string>{5 * 8 + 2 + 130, "Schedule is off\n"}));
    EXPECT_EQ(captured.lines[1].second, "Schedule is on\n");
    EXPECT_EQ(events.states, (std::vector<bool>{true, false}));
}

} // namespace schedule_engine_test
