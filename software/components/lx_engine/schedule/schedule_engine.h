#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QEvent>

#include "archive/array_object_change.h"
#include "schedule/schedule_playback_model.h"

class AstronomicalEventCalculator;
class InteractionRegistry;
class QThreadPool;
class SuppressScheduleSink;
class SuppressScheduleSource;

// One start or end of a scheduled instance within the day window.
struct ScheduleAction
{
    QDateTime time;
    int32_t eventId = -1;
    // The tag-set id (tag actions) or space index (scene actions).
    int32_t slot = -1;
    int32_t targetArray = -1;
    int32_t targetId = -1;
    bool isStart = false;

    // Time, then tags before scenes, then target, then an end before a start.
    static bool lessThan(const ScheduleAction& a, const ScheduleAction& b);
};

namespace PlaybackAPI {
// Posted to the application object when the schedule is switched off or on: carries the
// new state to the GUI thread through the Qt event queue.
class ScheduleSuppressedChangeEvent : public QEvent
{
public:
    explicit ScheduleSuppressedChangeEvent(bool suppressed) : QEvent(eventType()), m_suppressed(suppressed) {}
    bool suppressed() const { return m_suppressed; }
    // Registered with Qt on first use and the same afterwards.
    static QEvent::Type eventType();

private:
    bool m_suppressed;
};
} // namespace PlaybackAPI

// Runs the project's schedule one day at a time: turns the day's instances into a sorted
// list of start and end actions and, as the schedule clock moves, applies the due ones.
// Per tag set and per space the most recently started event that still runs wins; with
// none, a tag set returns to its default tag and a space's scheduled scene is released.
//
// It has no lock: every call must come from one thread at a time (the playback engine
// runs it on its thread; project load and unload come while that thread is stopped).
// Only the suppressed flag may be read from any thread.
//
// The moon's caches are filled on a pool thread the engine owns: stopping the engine
// (reset, unload, destruction) ends that work before anything it reads can go.
class ScheduleEngine
{
public:
    static constexpr int TagSetSlotCount = 40;
    static constexpr int SpaceSlotCount = 30;
    // The priority of every activation the schedule makes.
    static constexpr int32_t SchedulePriority = 2147483647;

    // What the engine acts on: the playback engine's tag engine.
    class Targets
    {
    public:
        virtual ~Targets() = default;
        virtual void activateTag(int32_t tagId, int32_t priority, int64_t engineTime) = 0;
        virtual void startScene(int32_t sceneId, int32_t priority, bool restart, int64_t engineTime) = 0;
        virtual void releaseScene(int32_t sceneId, int32_t priority, int64_t engineTime) = 0;
    };

    struct ActiveEntry
    {
        int32_t eventId = -1;
        int32_t targetId = -1;
        bool applied = false;
    };

    struct TagSetSlot
    {
        int32_t defaultTag = -1;
        int32_t currentTag = -1;
        std::vector<ActiveEntry> entries;
    };

    struct SpaceSlot
    {
        int32_t currentScene = -1;
        std::vector<ActiveEntry> entries;
    };

    // A scene removed from the project and the space it was in (its stored version's).
    struct RemovedScene
    {
        int32_t sceneId = -1;
        int32_t spaceIndex = -1;
    };

    // Fills the moon's caches for a day on the engine's pool thread. `stopping` turns true
    // when the engine stops, which then waits for the refresh to return; the moon's own
    // refresh takes some milliseconds and does not look at it.
    using LunarRefresh = std::function<void(const QDate& day, const std::atomic<bool>& stopping)>;

    ScheduleEngine(Targets& targets, const SchedulePlaybackModel::Lookup& lookup, AstronomicalEventCalculator& calculator);
    ~ScheduleEngine();

    // Replaces the refresh the day's recalculation starts (null: the moon's own). For tests
    // that need a refresh still running when the engine stops.
    void setLunarRefresh(LunarRefresh refresh);
    // Waits until every refresh started so far has run.
    void waitForTasks();
    // Drops the refreshes not started yet, tells a running one to stop and waits for it.
    void stopTasks();

    void loadProject();
    void unloadProject();
    void setDateTime(const QDate& date, const QTime& time, int64_t engineTime);
    // Switches the schedule off (true) or on (false): logs it, catches up when switched
    // back on, tells the Suppress Schedule source and posts the change to the application.
    void setSuppressed(bool off, int64_t engineTime);
    bool isSuppressed() const { return m_suppressed.load(std::memory_order_acquire); }
    void reset();
    // The local date and time the tag engine hands over when it starts choosing scenes;
    // the schedule clock moves only with setDateTime, so nothing happens here.
    void onLocalDateTime(const QDate&, const QTime&) {}

    void processProjectPropertiesChanges(int64_t engineTime);
    void processScheduleChanges(int64_t engineTime);
    void processSceneChanges(const std::vector<RemovedScene>& removedScenes);
    void processSpaceChanges(const std::vector<int32_t>& removedSpaces);
    void processTagSetChanges(const Archive::ArrayChangeSet& changes);

    QDateTime windowStart() const { return m_windowStart; }
    QDateTime windowEnd() const { return m_windowEnd; }
    QDateTime lastTime() const { return m_lastTime; }
    const std::vector<ScheduleAction>& actions() const { return m_actions; }
    const TagSetSlot& tagSetSlot(int id) const { return m_tagSets[std::size_t(id)]; }
    const SpaceSlot& spaceSlot(int index) const { return m_spaces[std::size_t(index)]; }
    // The Suppress Schedule source and sink, kept from the end of the engine's project load
    // (registered with the registry, source first) until the engine's unload withdraws them.
    void createInteractionEndpoints(InteractionRegistry& registry);
    void removeInteractionEndpoints(InteractionRegistry& registry);
    const std::shared_ptr<SuppressScheduleSource>& suppressSource() const { return m_source; }
    const std::shared_ptr<SuppressScheduleSink>& suppressSink() const { return m_sink; }

private:
    void loadDefaultTags();
    void recalculate(const QDateTime& t);
    void addActions(const Scheduling::Instance& instance);
    void applyAction(const ScheduleAction& action);
    void update(const QDateTime& now, int64_t engineTime);
    void restartWindow();
    void reprocess(int64_t engineTime);
    void emptyStacks();

    Targets& m_targets;
    const SchedulePlaybackModel::Lookup& m_lookup;
    SchedulePlaybackModel m_model;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    QDateTime m_lastTime;
    std::vector<ScheduleAction> m_actions;
    std::size_t m_cursor = 0;
    std::array<TagSetSlot, TagSetSlotCount> m_tagSets;
    std::array<SpaceSlot, SpaceSlotCount> m_spaces;
    std::atomic<bool> m_suppressed{false};
    std::shared_ptr<SuppressScheduleSource> m_source;
    std::shared_ptr<SuppressScheduleSink> m_sink;
    LunarRefresh m_lunarRefresh;
    // Read by the running refresh; true only while a stop waits for it.
    std::atomic<bool> m_stopping{false};
    // One thread: refreshes run in the order the days came.
    std::unique_ptr<QThreadPool> m_pool;
};
