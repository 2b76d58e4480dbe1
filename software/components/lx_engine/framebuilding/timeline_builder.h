#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>

#include <QtCore/QEvent>
#include <QtCore/QRunnable>
#include <QtCore/QString>

class ProgressHandler;
class Timeline;

// One step of a queue entry: (type, first, second).
struct BuildOperation
{
    // A build (a cue at a time, or an element's frame array) is followed on the same entry
    // by its follow-up (the cue's distribution, the frame array's filter).
    enum Type : int32_t
    {
        BUILD = 1,
        FOLLOW_UP = 2,
        MARK_OBSOLETE = 3,
        RESTORE_OBSOLETE = 4,
    };

    int32_t type = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    bool operator==(const BuildOperation&) const = default;
};

struct BuildQueueEntry
{
    bool taken = false;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // The first is the one running or next to run.
    std::list<BuildOperation> operations;
};

// The build queue by queue key (object id << 4 | category), coalescing repeated work. Not
// locked: the builder guards it with its mutex.
class BuildQueue
{
public:
    static constexpr uint32_t TIMELINE = 0;
    static constexpr uint32_t FRAME_ARRAY = 1;
    static constexpr uint32_t IGNORED = 2;

    static uint32_t key(uint32_t id, uint32_t category) { return id << 4 | category; }

    // True when it created the entry.
    bool enqueue(uint32_t key, const BuildOperation& operation);
    // The first entry in key order that no worker has; marks it taken. Null when none.
    std::pair<const uint32_t, BuildQueueEntry>* takeNext();
    // After the entry's first operation: queues the follow-up unless cancelled, drops the
    // first operation and clears the cancel flag. False when the entry ran empty and was
    // erased.
    bool finishOperation(uint32_t key, const BuildOperation* followUp);
    // Running entries keep only their running operation and are cancelled; the others go.
    void dropPending();

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const std::map<uint32_t, BuildQueueEntry>& entries() const { return m_entries; }

private:
    std::map<uint32_t, BuildQueueEntry> m_entries;
};

// Keeps the pre-computed programming of a project up to date in the background: editing
// code hands it encoded operations per timeline, and a private pool of workers at idle
// priority builds the timeline cues, renders frame arrays, writes the controllers' copies
// and renames deleted frame arrays' files. One process-wide instance, absent before
// initialise and after shutdown.
class TimelineBuilder
{
public:
    // Encoded operations of one timeline: kind in bits 28-31.
    using Operations = std::set<uint32_t>;

    // The kinds of an encoded operation. The low 28 bits hold a frame array id, a cue
    // time, or (frame-array rebuilds and filters) the frame array id in bits 16-27 and the
    // element id in bits 0-15. Kinds 7 to 15 are not queued.
    enum OperationKind : uint32_t {
        MARK_FRAME_ARRAY_OBSOLETE = 0,
        RESTORE_FRAME_ARRAY = 1,
        BUILD_CUE = 2,
        REBUILD_FRAME_ARRAY = 3,
        BUILD_IGNORED = 4,
        DISTRIBUTE_CUE = 5,
        FILTER_FRAME_ARRAY = 6,
        NOT_QUEUED = 15,
    };
    static constexpr uint32_t operation(OperationKind kind, uint32_t low = 0)
    {
        return uint32_t(kind) << 28 | (low & 0x0FFFFFFFu);
    }
    static constexpr uint32_t elementOperation(OperationKind kind, uint32_t frameArrayId, uint32_t elementId)
    {
        return uint32_t(kind) << 28 | (frameArrayId & 0xFFFu) << 16 | (elementId & 0xFFFFu);
    }

    // Posted to the application object when the queue turns busy or idle.
    class QueueEvent : public QEvent
    {
    public:
        explicit QueueEvent(bool busy) : QEvent(eventType()), busy(busy) {}
        static QEvent::Type eventType();
        bool busy;
    };

    // The work that other parts of frame building carry out for the workers. Each may be
    // left empty (nothing is done). rebuildFrameArray answers -1 (nothing built), 1 (a new
    // file was written) or another value (the file was kept).
    using CueFunction = std::function<void(const Timeline& timeline, int32_t time)>;
    using RebuildFunction =
        std::function<int(const Timeline& timeline, uint32_t elementId, const std::atomic<bool>* cancel)>;
    using FilterFunction = std::function<void(const Timeline& timeline, uint32_t elementId, bool renew,
                                              const std::atomic<bool>* cancel)>;
    static void setCueFunctions(CueFunction buildTimelineCue, CueFunction distributeTimelineCue);
    static void setFilterFunction(FilterFunction internalFilterFrameArray);
    // For the frame-array element kinds 200, 203, 207, 211, 217 and 219.
    static void setFrameArrayRebuild(int32_t kind, RebuildFunction rebuild);

    static constexpr uint32_t MAX_TIMELINE_ID = 500;

    static void initialise(const QString& projectFolder);
    static QString folder();
    static void queueBuild(unsigned timelineId, Operations& ops);
    static void queueBuilds(std::map<unsigned, Operations>& ops);
    static void queueStoredBuilds(const std::map<unsigned, Operations>& ops);
    static uint32_t pendingCount();
    static void cancelAll(bool keepPending, ProgressHandler* progress = nullptr);
    static void waitWithProgress(ProgressHandler& progress);
    static void waitUntilIdle(const bool* abortFlag = nullptr);
    static void removeStaleFiles();
    static void shutdown();
    static bool exists();
    // The pool's worker count; 0 without a builder.
    static int workerCount();
};

// "1 task remaining" or "%1 tasks remaining", for the busy indicator's tool tip.
QString rebuildProgressToolTip(uint32_t pendingCount);

// One worker of the builder's pool.
class BuildTask : public QRunnable
{
public:
    explicit BuildTask(int index) : m_index(index) { setAutoDelete(true); }
    void run() override;

private:
    int m_index;
};
