/*
 * Runs queued timeline and frame-array work on a pool of worker threads. queueBuild decodes each
 * value into a queue key and an operation; the queue merges it into the entry of that key, and a
 * newly created entry releases one semaphore permit. A worker spends a permit to take an entry,
 * then runs its operations one after another with the mutex released, until finishOperation erases
 * the emptied entry. Queue, folder and stale-removal flag share the builder's mutex, while the
 * registered functions have one of their own. initialise must come before queuing, since
 * queueBuild discards operations when there is no builder.
 */
#include "framebuilding/timeline_builder.h"

#include <algorithm>
#include <optional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QtDebug>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "framebuilding/frame_array_files.h"
#include "os/log_message.h"
#include "output/frame_array.h"
#include "programming/timeline.h"
#include "os/file_system/file_system.h"

// --- BuildQueue ----------------------------------------------------------------------

bool BuildQueue::enqueue(uint32_t key, const BuildOperation& operation)
{
    // try_emplace leaves an existing entry as it is, so a key has at most one entry. Work added to
    // an existing entry needs no permit of its own: whichever worker takes or holds the entry runs
    // it too.
    const auto [found, created] = m_entries.try_emplace(key);
    BuildQueueEntry& entry = found->second;
    auto& list = entry.operations;
    const auto match = std::find(list.begin(), list.end(), operation);
    if (match != list.end()) {
        // The running operation stays at the front of a taken entry and must not be erased, so it
        // is told to stop and the new copy waits behind it: with X running, enqueuing X gives [X,
        // X] and a set flag. An equal operation that has not begun is moved to the end instead.
        if (entry.taken && match == list.begin())
            entry.cancel->exchange(true);
        else
            list.erase(match);
        if (operation.type == BuildOperation::BUILD) {
            // A new rebuild makes the pending filter of the same element pointless.
            auto pending = list.begin();
            // Steps over the running operation. finishOperation later pops the front, and would
            // drop the wrong operation if the running one had been erased here.
            if (entry.taken && pending != list.end())
                ++pending;
            const auto filter = std::find_if(pending, list.end(), [&](const BuildOperation& o) {
                return o.type == BuildOperation::FOLLOW_UP && o.first == operation.first
                    && o.second == operation.second;
            });
            if (filter != list.end())
                list.erase(filter);
        }
    }
    list.push_back(operation);
    return created;
}

// Lower keys go first, that is by object id and then category: timeline 7 (key 112) comes before
// frame array 7 (key 113). Map nodes do not move when other keys come and go, but the result may
// be read only under the caller's lock.
std::pair<const uint32_t, BuildQueueEntry>* BuildQueue::takeNext()
{
    for (auto& entry : m_entries)
        if (!entry.second.taken) {
            entry.second.taken = true;
            return &entry;
        }
    return nullptr;
}

bool BuildQueue::finishOperation(uint32_t key, const BuildOperation* followUp)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    BuildQueueEntry& entry = found->second;
    // The follow-up is queued while the finished operation is still at the front, the layout
    // enqueue expects of a taken entry. An equal follow-up that was already waiting is moved to
    // the end, not doubled. Testing the flag here, under the caller's lock, also catches a cancel
    // that came after the worker's own test.
    if (followUp && !entry.cancel->load())
        enqueue(key, *followUp);
    if (!entry.operations.empty())
        entry.operations.pop_front();
    // The flag was meant for the operation just dropped; left set, it would cancel the entry's
    // next operation before it began.
    entry.cancel->exchange(false);
    // The entry stays marked as taken, so the same worker carries on with it and no other can pick
    // it up.
    if (!entry.operations.empty())
        return true;
    m_entries.erase(found);
    return false;
}

void BuildQueue::dropPending()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        BuildQueueEntry& entry = it->second;
        if (!entry.taken) {
            it = m_entries.erase(it);
            continue;
        }
        // The front operation has to stay, because its worker will still call finishOperation for
        // it.
        if (entry.operations.size() > 1)
            entry.operations.erase(std::next(entry.operations.begin()), entry.operations.end());
        entry.cancel->exchange(true);
        ++it;
    }
}

// --- The builder ---------------------------------------------------------------------

namespace TimelineBuilderState {

constexpr unsigned LOG_CATEGORY = 4;
constexpr int LOG_SEVERITY = 2;
constexpr int POLL_MS = 10;
constexpr uint64_t STEPS_PER_ENTRY = 1024;
constexpr uint32_t ID_BITS = 0x0FFFFFFF;
// Travels in the timeline id of a frame array's follow-up to say that a new file was written:
// timeline 7 becomes 0x80000007. queueBuild accepts only ids below 500, so the bit is free.
constexpr uint32_t RENEW_BIT = 0x80000000;
constexpr int32_t FRAME_ARRAY_KINDS[] = {200, 203, 207, 211, 217, 219};
const QString FOLDER_NAME = QStringLiteral("framearrays");

struct Builder
{
    QMutex mutex;
    // Permits stand for entries waiting for a worker, not for operations.
    QSemaphore work{0};
    BuildQueue queue;
    QString folder;
    std::unique_ptr<QThreadPool> pool;
    std::atomic<bool> stopping{false};
    // A removal of stale files was asked for while a worker was writing; it runs once no
    // worker holds an entry (under mutex).
    bool staleRemovalPending = false;
    // Each worker's last act: QThreadPool::waitForDone() returns once every worker has
    // returned, but orders that through Qt's own waits, which the thread sanitizer does not
    // see. Reading this after it shows the builder's end to come after all the workers did.
    std::atomic<int> workersEnded{0};

    void waitForWorkers()
    {
        pool->waitForDone(-1);
        workersEnded.load(std::memory_order_acquire);
    }

    // The workers end before the members they use go, also for a builder the program did
    // not shut down (its owner is a static that goes with the exit handlers).
    ~Builder()
    {
        // shutdown() has already ended the workers and reset the pool when it destroys the
        // builder, so this path is for the exit handlers.
        if (!pool)
            return;
        stopping = true;
        work.release(pool->maxThreadCount());
        waitForWorkers();
    }
};

struct Work
{
    TimelineBuilder::CueFunction buildTimelineCue;
    TimelineBuilder::CueFunction distributeTimelineCue;
    TimelineBuilder::FilterFunction filterFrameArray;
    std::map<int32_t, TimelineBuilder::RebuildFunction> rebuilds;
};

// The owner of the one builder; only the GUI thread creates and destroys it, and the
// workers are gone before it is destroyed.
std::unique_ptr<Builder>& builder()
{
    static std::unique_ptr<Builder> instance;
    return instance;
}

// Never destroyed: the workers read them, and the exit handlers destroy function statics in
// the reverse order of their making, which need not put them after the builder.
std::mutex& workMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

Work& work()
{
    static Work* functions = new Work;
    return *functions;
}

// postEvent may be called from any thread and takes ownership of the event. Handlers run later
// from the event loop, so workers can call this while they hold the mutex.
void postBusy(bool busy)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new TimelineBuilder::QueueEvent(busy));
}

// Returns a copy, as initialise may change the folder while workers run. Must not be called with
// the mutex held: a QMutex is not recursive by default.
QString currentFolder(Builder& b)
{
    QMutexLocker lock(&b.mutex);
    return b.folder;
}

// Whether a worker holds an entry, and may thus be writing a file under its staging name.
bool anyEntryTaken(const BuildQueue& queue)
{
    for (const auto& [key, entry] : queue.entries())
        if (entry.taken)
            return true;
    return false;
}

// Hands a deferred removal of stale files to the GUI thread, which reads the project's
// frame arrays; called by the worker that leaves the builder without a taken entry.
void runPendingStaleRemoval(Builder& b)
{
    // The caller holds the mutex. The flag is not cleared here; removeStaleFiles sets it anew, so
    // a removal that meets a busy worker once more stays pending.
    if (!b.staleRemovalPending || anyEntryTaken(b.queue))
        return;
    // The call has to be queued: removeStaleFiles locks the mutex that the caller holds, and a
    // direct call would deadlock.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [] {
                // Tested when the call arrives, since the project may have been closed in the
                // meantime.
                if (Archive::currentDatabase() != Archive::NO_DATABASE)
                    TimelineBuilder::removeStaleFiles();
            },
            Qt::QueuedConnection);
}

size_t entryCount(Builder& b)
{
    QMutexLocker lock(&b.mutex);
    return b.queue.size();
}

void processEvents(QEventLoop::ProcessEventsFlags flags)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(flags);
}

// The encoded value as (queue key, operation); false for kinds 7 to 15.
bool decode(uint32_t timelineId, uint32_t value, uint32_t& key, BuildOperation& operation)
{
    // For example 0x30120005 queued for timeline 7 has kind 3, frame array 0x012 = 18 and element
    // 5, which gives key 18 << 4 | 1 = 289 and operation (BUILD, 7, 5). The kinds with a single id
    // or a time read all 28 bits through low.
    const uint32_t kind = value >> 28;
    const uint32_t low = value & ID_BITS;
    const uint32_t frameArrayId = (value >> 16) & 0xFFF;
    const uint32_t elementId = value & 0xFFFF;
    switch (kind) {
    case TimelineBuilder::MARK_FRAME_ARRAY_OBSOLETE:
        key = BuildQueue::key(low, BuildQueue::FRAME_ARRAY);
        operation = {BuildOperation::MARK_OBSOLETE, 0, 0};
        return true;
    case TimelineBuilder::RESTORE_FRAME_ARRAY:
        key = BuildQueue::key(low, BuildQueue::FRAME_ARRAY);
        operation = {BuildOperation::RESTORE_OBSOLETE, 0, 0};
        return true;
    case TimelineBuilder::BUILD_CUE:
        // A cue's build and its distribution share the timeline's key, so a single worker runs
        // them in turn and the cues of one timeline are not built in parallel.
        key = BuildQueue::key(timelineId, BuildQueue::TIMELINE);
        operation = {BuildOperation::BUILD, low, 0};
        return true;
    case TimelineBuilder::REBUILD_FRAME_ARRAY:
        // Keyed by the frame array, not the timeline, so that building, filtering, marking and
        // restoring one frame array cannot overlap, even when different timelines queue them.
        key = BuildQueue::key(frameArrayId, BuildQueue::FRAME_ARRAY);
        operation = {BuildOperation::BUILD, timelineId, elementId};
        return true;
    case TimelineBuilder::BUILD_IGNORED:
        // carryOut does no work for this category; such an entry is taken and finished at once.
        key = BuildQueue::key(timelineId, BuildQueue::IGNORED);
        operation = {BuildOperation::BUILD, low, 0};
        return true;
    case TimelineBuilder::DISTRIBUTE_CUE:
        key = BuildQueue::key(timelineId, BuildQueue::TIMELINE);
        operation = {BuildOperation::FOLLOW_UP, low, 0};
        return true;
    case TimelineBuilder::FILTER_FRAME_ARRAY:
        key = BuildQueue::key(frameArrayId, BuildQueue::FRAME_ARRAY);
        operation = {BuildOperation::FOLLOW_UP, timelineId, elementId};
        return true;
    default:
        return false;
    }
}

std::optional<BuildOperation> carryOutTimeline(uint32_t id, const BuildOperation& operation,
                                               const std::atomic<bool>* cancel)
{
    // The timeline may have been deleted since the operation was queued; there is nothing to build
    // or distribute then.
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(id));
    if (!timeline)
        return std::nullopt;
    TimelineBuilder::CueFunction function;
    {
        // The function is copied under the lock and called after it, so a long build blocks
        // neither registration nor the other workers.
        std::lock_guard lock(workMutex());
        function = operation.type == BuildOperation::BUILD ? work().buildTimelineCue : work().distributeTimelineCue;
    }
    if (operation.type == BuildOperation::BUILD) {
        if (function)
            function(*timeline, int32_t(operation.first));
        // The distribution follows even when no build function is registered. A cancelled build
        // gets none: its cue is either queued again or dropped.
        if (!cancel->load())
            return BuildOperation{BuildOperation::FOLLOW_UP, operation.first, 0};
    } else if (operation.type == BuildOperation::FOLLOW_UP && function) {
        function(*timeline, int32_t(operation.first));
    }
    return std::nullopt;
}

std::optional<BuildOperation> carryOutFrameArray(uint32_t id, const BuildOperation& operation,
                                                 const std::atomic<bool>* cancel, const QString& folder)
{
    switch (operation.type) {
    case BuildOperation::BUILD: {
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(operation.first));
        // The element can have gone since the queuing, so elementData is asked only once
        // hasElement has confirmed it.
        if (!timeline || !timeline->hasElement(operation.second))
            return std::nullopt;
        const int32_t kind = timeline->elementData(operation.second).kind();
        if (std::find(std::begin(FRAME_ARRAY_KINDS), std::end(FRAME_ARRAY_KINDS), kind) == std::end(FRAME_ARRAY_KINDS))
            return std::nullopt;
        TimelineBuilder::RebuildFunction rebuild;
        {
            std::lock_guard lock(workMutex());
            const auto found = work().rebuilds.find(kind);
            if (found != work().rebuilds.end())
                rebuild = found->second;
        }
        if (!rebuild)
            return std::nullopt;
        const int result = rebuild(*timeline, operation.second, cancel);
        // Without a result there is nothing to filter, and the file of a cancelled rebuild is not
        // worth filtering.
        if (result == -1 || cancel->load())
            return std::nullopt;
        return BuildOperation{BuildOperation::FOLLOW_UP, operation.first | (result == 1 ? RENEW_BIT : 0),
                              operation.second};
    }
    case BuildOperation::FOLLOW_UP: {
        // Follow-ups decoded from FILTER_FRAME_ARRAY carry a plain timeline id, so renew is false
        // for them.
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(operation.first & ~RENEW_BIT));
        TimelineBuilder::FilterFunction filter;
        {
            std::lock_guard lock(workMutex());
            filter = work().filterFrameArray;
        }
        if (timeline && filter)
            filter(*timeline, operation.second, (operation.first & RENEW_BIT) != 0, cancel);
        return std::nullopt;
    }
    case BuildOperation::MARK_OBSOLETE:
        FrameArrayFiles::markObsolete(id, folder);
        return std::nullopt;
    case BuildOperation::RESTORE_OBSOLETE:
        FrameArrayFiles::restoreObsolete(id, folder);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Must be called without the mutex, which currentFolder locks. An exception ends the operation but
// not the worker: it still has to reach finishOperation, or the entry would stay taken and the
// queue would never run empty.
std::optional<BuildOperation> carryOut(Builder& b, uint32_t key, const BuildOperation& operation,
                                       const std::atomic<bool>* cancel)
{
    const uint32_t id = key >> 4;
    try {
        switch (key & 0xF) {
        case BuildQueue::TIMELINE:
            return carryOutTimeline(id, operation, cancel);
        case BuildQueue::FRAME_ARRAY:
            return carryOutFrameArray(id, operation, cancel, currentFolder(b));
        default:
            return std::nullopt;
        }
    } catch (const Archive::archive_exception&) {
        // The build's edit is dropped; the next edit of the timeline queues it again.
    } catch (const std::exception& error) {
        logMessage(LOG_CATEGORY, LOG_SEVERITY, "Background build of queue entry %u failed: %s\n", key, error.what());
    }
    return std::nullopt;
}

// Stale files go for good; only plain entries directly inside the project's own
// "framearrays" folder are removed, links as links, never what they point to.
void removeFilesNotIn(const QString& folder, const std::set<QString>& keep)
{
    // The stored folder ends in a slash, for which QFileInfo::fileName() is empty; without
    // cleanPath the name test below would refuse the project's own folder.
    const QFileInfo folderInfo(QDir::cleanPath(folder));
    if (folderInfo.fileName() != FOLDER_NAME || folderInfo.isSymLink() || !folderInfo.isDir()) {
        logMessage(LOG_CATEGORY, LOG_SEVERITY, "Frame-array folder %s is not a plain folder; nothing removed\n",
                   qPrintable(folder));
        return;
    }
    const QDir dir(folderInfo.absoluteFilePath());
    // The listing is complete before the first removal, so deleting does not disturb the loop.
    // Subfolders are listed too but left alone.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (keep.count(entry.fileName()))
            continue;
        if (entry.isSymLink() || entry.isFile())
            QFile::remove(dir.filePath(entry.fileName()));
    }
}

} // namespace TimelineBuilderState

using TimelineBuilderState::builder;

QEvent::Type TimelineBuilder::QueueEvent::eventType()
{
    // Registered on first use. The initialisation of a function static is thread-safe, so workers
    // and the GUI thread agree on one number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TimelineBuilder::setCueFunctions(CueFunction buildTimelineCue, CueFunction distributeTimelineCue)
{
    // Workers copy the functions under this mutex. An operation already running keeps its copy;
    // the new functions count from the next operation on.
    std::lock_guard lock(TimelineBuilderState::workMutex());
    TimelineBuilderState::work().buildTimelineCue = std::move(buildTimelineCue);
    TimelineBuilderState::work().distributeTimelineCue = std::move(distributeTimelineCue);
}

void TimelineBuilder::setFilterFunction(FilterFunction internalFilterFrameArray)
{
    std::lock_guard lock(TimelineBuilderState::workMutex());
    TimelineBuilderState::work().filterFrameArray = std::move(internalFilterFrameArray);
}

void TimelineBuilder::setFrameArrayRebuild(int32_t kind, RebuildFunction rebuild)
{
    std::lock_guard lock(TimelineBuilderState::workMutex());
    TimelineBuilderState::work().rebuilds[kind] = std::move(rebuild);
}

void TimelineBuilder::initialise(const QString& projectFolder)
{
    auto& b = builder();
    // A second call, for another project, changes only the folder; the workers and the queue carry
    // on.
    if (!b) {
        // The instance is stored before any task starts, because BuildTask::run() fetches it
        // through builder().
        b = std::make_unique<TimelineBuilderState::Builder>();
        b->pool = std::make_unique<QThreadPool>();
        // Leaves one core to the rest of the program but keeps at least one worker: 8 threads give
        // 7 workers, 1 gives 1.
        const int workers = std::max(1, QThread::idealThreadCount() - 1);
        // A task holds its thread until shutdown, so the pool must allow as many threads as there
        // are tasks. The destructor and shutdown also take their number of permits from this
        // limit.
        b->pool->setMaxThreadCount(workers);
        for (int i = 0; i < workers; ++i)
            b->pool->start(new BuildTask(i), 0);
    }
    {
        QMutexLocker lock(&b->mutex);
        b->folder = projectFolder + "/" + TimelineBuilderState::FOLDER_NAME + "/";
    }
    FileSystem::makeOwnerOnlyFolders(projectFolder + "/" + TimelineBuilderState::FOLDER_NAME);
}

QString TimelineBuilder::folder()
{
    return builder() ? TimelineBuilderState::currentFolder(*builder()) : QString();
}

bool TimelineBuilder::exists()
{
    return builder() != nullptr;
}

int TimelineBuilder::workerCount()
{
    return builder() ? builder()->pool->maxThreadCount() : 0;
}

void TimelineBuilder::queueBuild(unsigned timelineId, Operations& ops)
{
    auto& b = builder();
    if (timelineId < MAX_TIMELINE_ID && b) {
        QMutexLocker lock(&b->mutex);
        // The set is walked in ascending order and the kind sits in the top bits, so marking (0)
        // is queued before restoring (1), and a cue's build (2) before its distribution (5). The
        // lock spans the loop: a worker woken early waits until the whole set is in.
        for (const uint32_t value : ops) {
            uint32_t key = 0;
            BuildOperation operation;
            if (!TimelineBuilderState::decode(timelineId, value, key, operation))
                continue;
            if (b->queue.enqueue(key, operation)) {
                // A size of 1 just after creating an entry means the queue was empty, so the event
                // marks the change to busy and is not repeated per entry.
                if (b->queue.size() == 1)
                    TimelineBuilderState::postBusy(true);
                b->work.release(1);
            }
        }
    }
    // Cleared on every path, also when the id is out of range or there is no builder; the
    // operations are then lost.
    ops.clear();
}

void TimelineBuilder::queueBuilds(std::map<unsigned, Operations>& ops)
{
    for (auto& [timelineId, set] : ops)
        queueBuild(timelineId, set);
}

void TimelineBuilder::queueStoredBuilds(const std::map<unsigned, Operations>& ops)
{
    // queueBuild empties the sets it is given, and the stored ones have to survive.
    std::map<unsigned, Operations> copy = ops;
    queueBuilds(copy);
}

uint32_t TimelineBuilder::pendingCount()
{
    return builder() ? uint32_t(TimelineBuilderState::entryCount(*builder())) : 0;
}

void TimelineBuilder::cancelAll(bool keepPending, ProgressHandler* progress)
{
    using namespace TimelineBuilderState;
    auto& b = builder();
    if (!b)
        return;
    size_t n = 0;
    // Taking back the free permits keeps workers from starting further entries. With 5 entries, 2
    // of them running and 3 permits free, n becomes 3 and the wait below ends once the count is
    // down to 3.
    while (b->work.tryAcquire(1))
        ++n;
    // With keepPending the running entries are not cancelled; they finish all their operations and
    // the wait lasts that long.
    if (!keepPending) {
        QMutexLocker lock(&b->mutex);
        b->queue.dropPending();
        n = 0;
    }
    const size_t total = entryCount(*b);
    const bool reporting = progress && total != n;
    if (reporting) {
        progress->beginStage((total - n) * STEPS_PER_ENTRY, 0);
        progress->advance(1);
    }
    size_t lastCount = total;
    uint64_t singleSteps = 1;
    for (size_t count = total; count > n; count = entryCount(*b)) {
        processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(POLL_MS);
        if (!reporting)
            continue;
        const size_t now = entryCount(*b);
        // While no entry finishes, single steps show that the wait is alive, at most 1023 so that
        // they do not use up a whole entry's 1024.
        if (now == lastCount) {
            if (singleSteps < STEPS_PER_ENTRY - 1) {
                progress->advance(1);
                ++singleSteps;
            }
        } else if (now < lastCount) {
            // Subtracts the single steps already shown: one entry finished after 40 of them
            // advances by 1024 - 40 = 984, so it counts 1024 in all.
            progress->advance((lastCount - now) * STEPS_PER_ENTRY - singleSteps);
            singleSteps = 0;
            lastCount = now;
        }
    }
    if (reporting)
        progress->endStage();
    // Kept entries leave the queue non-empty, so no worker posts the idle event; it is posted
    // here.
    if (n > 0)
        postBusy(false);
}

void TimelineBuilder::waitWithProgress(ProgressHandler& progress)
{
    using namespace TimelineBuilderState;
    auto& b = builder();
    if (!b || entryCount(*b) == 0)
        return;
    const size_t total = entryCount(*b);
    progress.beginStage(total, 0);
    for (size_t count = total; count > 0; count = entryCount(*b)) {
        // Entries can be added during the wait. The clamp keeps the unsigned difference from
        // wrapping: with a total of 5 and 7 entries now, the position is 0.
        progress.setPosition(total - std::min(count, total));
        // User input is let through so that the progress can be cancelled. Cancelling ends only
        // the waiting; the builds go on.
        processEvents(QEventLoop::AllEvents);
        if (progress.isCancelled())
            break;
        QThread::msleep(POLL_MS);
    }
    progress.endStage();
}

void TimelineBuilder::waitUntilIdle(const bool* abortFlag)
{
    using namespace TimelineBuilderState;
    // Waiting entries count as well. Those kept by cancelAll have no permits, so this does not
    // return until removeStaleFiles has released some, unless the abort flag ends it.
    auto& b = builder();
    if (!b)
        return;
    const bool cursor = !abortFlag && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    while (entryCount(*b) > 0) {
        processEvents(abortFlag ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // Nothing needs restoring here, as the wait cursor is set only when there is no abort
        // flag. Event handlers run just above can set the flag.
        if (abortFlag && *abortFlag)
            return;
        QThread::msleep(POLL_MS);
    }
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

void TimelineBuilder::removeStaleFiles()
{
    using namespace TimelineBuilderState;
    auto& b = builder();
    if (!b)
        return;
    std::optional<std::set<QString>> referenced;
    try {
        // Filled locally and handed over only when complete: after an exception halfway, a partial
        // list would make files still in use look stale.
        std::set<QString> names;
        auto it = Archive::iterate<FrameArray>();
        while (it.advance()) {
            names.insert(FrameArrayFiles::fileName(QString(), it->fileUuid(FrameArray::MAIN_FILE_SLOT), false));
            for (int slot = 0; slot < FrameArrayFiles::CONTROLLER_SLOTS; ++slot)
                if (!it->fileUuid(slot).isNull())
                    names.insert(FrameArrayFiles::fileName(QString(), it->fileUuid(slot), true));
        }
        referenced = std::move(names);
    } catch (const Archive::archive_exception&) {
        // Without the list of referenced files nothing can be called stale.
    }

    QMutexLocker lock(&b->mutex);
    // A worker that holds an entry may be writing a file under its staging name, which no
    // frame array names yet: the removal waits until no worker holds one. Workers take
    // entries under the lock held here, so none starts a file while the folder is swept.
    if (referenced) {
        b->staleRemovalPending = anyEntryTaken(b->queue);
        if (!b->staleRemovalPending)
            removeFilesNotIn(b->folder, *referenced);
    }
    // Entries kept by cancelAll wait without permits; give each waiting entry one.
    size_t waiting = 0;
    for (const auto& [key, entry] : b->queue.entries())
        if (!entry.taken)
            ++waiting;
    const size_t available = size_t(std::max(b->work.available(), 0));
    // Only the shortfall is released, as surplus permits would wake workers for nothing: 3 waiting
    // entries with 1 free permit get 2 more. The busy event is the counterpart of the idle event
    // that cancelAll posted.
    if (waiting > available) {
        b->work.release(int(waiting - available));
        postBusy(true);
    }
}

void TimelineBuilder::shutdown()
{
    auto& b = builder();
    if (!b)
        return;
    // Set before the permits go out, so that a woken worker sees it and returns. A worker in the
    // middle of an entry finishes all its operations first; cancelAll beforehand shortens that
    // wait.
    b->stopping = true;
    b->work.release(b->pool->maxThreadCount());
    b->waitForWorkers();
    b->pool.reset();
    b.reset();
}

QString rebuildProgressToolTip(uint32_t pendingCount)
{
    if (pendingCount == 1)
        return QCoreApplication::translate("RebuildProgressWidget", "1 task remaining");
    return QCoreApplication::translate("RebuildProgressWidget", "%1 tasks remaining").arg(pendingCount);
}

void BuildTask::run()
{
    using namespace TimelineBuilderState;
    // Building never competes with the playback thread.
    QThread::currentThread()->setPriority(QThread::IdlePriority);
    Builder& b = *builder();
    // Made first, so that it is destroyed last: after every other access of this worker.
    struct EndMark
    {
        std::atomic<int>& ended;
        ~EndMark() { ended.fetch_add(1, std::memory_order_release); }
    } endMark{b.workersEnded};
    for (;;) {
        b.work.acquire(1);
        if (b.stopping)
            return;
        uint32_t key = 0;
        BuildOperation operation;
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            QMutexLocker lock(&b.mutex);
            auto* entry = b.queue.takeNext();
            // A permit can outlive its entry: dropPending may erase the entry after this worker
            // acquired the permit but before it got the lock.
            if (!entry) {
                qWarning("BuildTask woken without anything in buildQueue");
                continue;
            }
            key = entry->first;
            // Flag and operation are copied so that they can be used without the lock; the shared
            // pointer keeps the flag alive independently of the entry.
            cancel = entry->second.cancel;
            operation = entry->second.operations.front();
        }
        for (;;) {
            // Runs unlocked, since the lock below ends with each pass of the loop. Other threads
            // can queue work on this entry or cancel it meanwhile.
            const std::optional<BuildOperation> followUp = carryOut(b, key, operation, cancel.get());
            QMutexLocker lock(&b.mutex);
            // False means the entry is gone and this worker is free again. Both steps below rely
            // on the lock still being held, so nothing can be queued between the erasure and the
            // test for an empty queue.
            if (!b.queue.finishOperation(key, followUp ? &*followUp : nullptr)) {
                if (b.queue.empty())
                    postBusy(false);
                runPendingStaleRemoval(b);
                break;
            }
            operation = b.queue.entries().at(key).operations.front();
        }
    }
}
