#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "archive/array_object_change.h"
#include "playback/play_param.h"
#include "ru_dev/plan/feedback_element.h"

// Mirrors the playback engine's live output on the plan: one feedback element per fixture
// element of the project, marked changed by the engine thread through the engine's change
// hook, refreshed and animated on the GUI thread. At the end of each engine frame that
// changed something the engine thread posts one event (never a second while one waits, so
// frames the GUI thread is too busy for merge into one), and the GUI thread announces that
// the plan should repaint: the plan follows the engine's frames. A 66 ms timer advances
// animated elements, and announces changes when no frame does (the engine stopped).
//
// The feedback keeps to a share of the GUI thread: after an announcement, whose own work
// and the repaint the plan reports (addGuiWork) are measured, the next waits until that work
// is at most GUI_SHARE_PERCENT of the time since the last began. Changes that arrive
// meanwhile stay marked and are announced with the next.
//
// The engine thread reads the element slots while the GUI thread replaces elements, so
// the slots are atomic and an element taken out of its slot is deleted only once the
// engine has finished a frame after it was taken out (or the engine is not running): a
// hook call that read the slot before it changed may still be marking it until then.
class PlanFeedback : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMER_INTERVAL_MS = 66;
    static constexpr int GUI_SHARE_PERCENT = 25;
    // Nanoseconds of a steady clock; tests put in their own.
    using Clock = std::function<int64_t()>;

    explicit PlanFeedback(PlanFeedbackResources* context);
    ~PlanFeedback() override;

    // Builds an element for every fixture element of the current project, installs the
    // engine's change hook and starts the timer.
    void start();
    // Kills the timer, removes the hook, frees the retired elements and forgets the
    // animations; the elements stay until the next start.
    void stop();
    bool isRunning() const { return m_timerId != 0; }
    // Does what the timer's next firing would, at once (for tests); nothing while stopped.
    void forceTimerTick();
    // Does what the event the engine posts at the end of a frame does, at once (for tests).
    void forceFrameEvent();
    // The clock the share of the GUI thread is measured by (null: the steady clock).
    void setClock(Clock clock);
    // The plan's repaint after the last announcement took this long: counted once per
    // announcement.
    void addGuiWork(int64_t nanoseconds);
    // Whether an announcement now would take more than the feedback's share.
    bool resting() const;

    // The committed changes of the fixture elements (array 3), in element-id order.
    void applyChanges(const Archive::ArrayChangeSet& changes);

    FeedbackElement* element(int32_t elementId) const;
    // Elements taken out of their slot that still wait to be deleted.
    size_t retiredCount() const { return m_retired.size(); }
    const FeedbackElementBits& animated() const { return m_animated; }
    // The hook's entries, as the engine calls them from its thread.
    static void engineHook(int32_t elementId, int32_t parameterId, void* context);
    static void engineFrameDone(void* context);

signals:
    void feedbackChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Retired
    {
        std::unique_ptr<FeedbackElement> element;
        // The engine's frame counter when the element left its slot.
        uint32_t frame = 0;
    };

    std::unique_ptr<FeedbackElement> makeElement(Archive::ObjectId elementId) const;
    void setSlot(int32_t elementId, std::unique_ptr<FeedbackElement> element);
    std::unique_ptr<FeedbackElement> takeSlot(int32_t elementId);
    void retire(std::unique_ptr<FeedbackElement> element);
    // Deletes the retired elements no engine frame can still be marking; all of them
    // when wait is set (waiting for the engine when it runs).
    void freeRetired(bool wait);
    void clearSlots();
    int64_t now() const;
    // Announces the changes and animation steps, and measures what the announcement cost.
    void announce();
    // Refreshes every element with changes marked, from readings taken at once.
    void refreshChanged();

    PlanFeedbackResources* m_context = nullptr;
    std::array<std::atomic<FeedbackElement*>, FEEDBACK_MAX_ELEMENTS> m_slots{};
    std::vector<Retired> m_retired;
    FeedbackElementBits m_animated;
    int m_timerId = 0;
    std::atomic<uint32_t> m_changeCounter{0};
    // An end-of-frame event waits to be handled.
    std::atomic<bool> m_framePosted{false};
    PlayParam::ChangeHook m_hook;
    Clock m_clock;
    // When the last announcement began, and the GUI work it has cost so far.
    int64_t m_announcedAt = 0;
    int64_t m_announcedWork = 0;
    bool m_awaitingRepaint = false;
    FeedbackReadings m_readings;
    std::vector<FeedbackElement*> m_changed;
    // The engine may still be inside a call of the hook removed by stop.
    bool m_engineMayCall = false;
};
