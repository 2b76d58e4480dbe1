#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QtCore/QString>

#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"

namespace timeline_test {

// The frame-array builder started on a folder of its own, whose worker stops inside the
// build that hold() queues until release(): for tests of what commands do while builds
// are pending. Restores the builder's hooks and shuts it down when it goes.
class HeldTimelineBuilder
{
public:
    explicit HeldTimelineBuilder(const QString& folder)
    {
        TimelineBuilder::setCueFunctions(
            [this](const Timeline&, int32_t) {
                std::unique_lock lock(m_mutex);
                m_running = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_hold; });
            },
            {});
        TimelineBuilder::initialise(folder);
    }
    ~HeldTimelineBuilder()
    {
        release();
        TimelineBuilder::shutdown();
        TimelineBuilder::setCueFunctions({}, {});
        FrameArrayFiles::closeAll();
    }
    HeldTimelineBuilder(const HeldTimelineBuilder&) = delete;
    HeldTimelineBuilder& operator=(const HeldTimelineBuilder&) = delete;

    // Queues a build of another timeline and waits until a worker is inside it.
    bool hold(uint32_t timelineId)
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = true;
            m_running = false;
        }
        TimelineBuilder::Operations ops{2u << 28 | 10};
        TimelineBuilder::queueBuild(timelineId, ops);
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_running; });
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = true;
    bool m_running = false;
};

} // namespace timeline_test
