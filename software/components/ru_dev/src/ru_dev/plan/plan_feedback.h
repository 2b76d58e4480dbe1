#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "archive/array_object_change.h"
#include "playback/play_param.h"
#include "ru_dev/plan/feedback_element.h"

// Mirrors the playback engine's live output on the plan: one feedback element per fixture
// element of the project, marked changed by the engine thread through the engine's change
// hook, refreshed and animated on the GUI thread. A 66 ms timer advances animated elements
// and announces that the plan should repaint, at most once per tick.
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

    explicit PlanFeedback(PellixOperations::GoboPixmapCache* context);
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

    // The committed changes of the fixture elements (array 3), in element-id order.
    void applyChanges(const Archive::ArrayChangeSet& changes);

    FeedbackElement* element(int32_t elementId) const;
    // Elements taken out of their slot that still wait to be deleted.
    size_t retiredCount() const { return m_retired.size(); }
    const FeedbackElementBits& animated() const { return m_animated; }
    // The hook's entry, as the engine calls it from its thread.
    static void engineHook(int32_t elementId, int32_t parameterId, void* context);

signals:
    void feedbackChanged();

protected:
    void timerEvent(QTimerEvent* event) override;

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

    PellixOperations::GoboPixmapCache* m_context = nullptr;
    std::array<std::atomic<FeedbackElement*>, FEEDBACK_MAX_ELEMENTS> m_slots{};
    std::vector<Retired> m_retired;
    FeedbackElementBits m_animated;
    int m_timerId = 0;
    std::atomic<uint32_t> m_changeCounter{0};
    PlayParam::ChangeHook m_hook;
};
