/*
 * Runs the playback thread and gives it one fixed order of work per frame. Time moves forward
 * first: the previous frame's output is flushed, the clock is computed, playbacks tick and players
 * refresh. Then collected project changes are applied, queued commands run, and tags and spaces
 * finish the frame. Other threads reach this state through two inboxes with a lock each: the
 * command queue, and the change flags with their pending sets. Engine time is an offset plus a
 * 16.16 rate times a raw clock in hundredths of a second, and rate changes, pauses and jumps work
 * by adjusting that offset.
 */
#include "playback/playback_engine.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include <pthread.h>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "core/date_time.h"
#include "os/debug_print.h"
#include "os/failed_check.h"
#include "output/crossfade_path.h"
#include "output/dimmer_curve.h"
#include "output/fixture.h"
#include "output/fx_table.h"
#include "playback/astro_clock.h"
#include "playback/engine_neighbours.h"
#include "playback/global_value_mutex.h"
#include "playback/prefetch.h"
#include "playback/text_slots.h"
#include "project/text_slot_values.h"
#include "interactions/interaction_transform_factory.h"
#include "playback/interaction_registry.h"
#include "playback/output_drivers.h"
#include "playback/play_curves.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/schedule_links.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"
#include "schedule/schedule_engine.h"
#include "util/astronomical_event_calculator.h"

namespace {

// Arrays whose changes the engine follows: the change bit, and whether the array keeps a
// list of its changed objects (the others only mark that something changed).
struct ChangeBitRow
{
    int32_t arrayId;
    uint32_t bit;
    bool keepsChanges;
};

// The bits must stay distinct and agree with the named constants below: array 45 carries 0x40000
// here, and applyScheduleChanges tests the same value as kSpacesChanged. A row with false never
// gets an entry in the pending sets, so code that handles such an array can learn only that
// something in it changed.
constexpr ChangeBitRow kChangeBits[] = {
    {19, 0x1, true},        // Controller
    {30, 0x2, true},        // Universe
    {15, 0x4, true},        // Cuelist
    {3, 0x8, true},         // FixtureElement
    {14, 0x10, true},       // Timeline
    {5, 0x20, true},        // Group
    {6, 0x40, true},        // StaticScene
    {2, 0x80, true},        // Fixture
    {32, 0x100, false},     // CrossfadePath
    {31, 0x200, false},     // DimmerCurve
    {33, 0x400, false},     // FxTable
    {9, 0x800, false},      // FrameArray
    {38, 0x2000, true},     // PixtureContainer
    {36, 0x4000, true},     // Composition
    {23, 0x8000, true},     // Layout
    {8, 0x10000, true},     // PixelMatrix
    {43, 0x20000, true},    // Adjustment
    {45, 0x40000, true},    // Space
    {48, 0x80000, true},    // Scene
    {46, 0x100000, true},   // TagSet
    {47, 0x200000, true},   // Tag
    {52, 0x400000, false},  // SchedulingEvent
    {4, 0x800000, false},   // FixtureInstance
    {0, 0x1000000, false},  // project singletons, only for the project properties (id 0)
    {53, 0x2000000, true},  // InteractionBinding
    {54, 0x4000000, false}, // PlaybackGroup
};

constexpr uint32_t kFrameArraysChanged = 0x800;
// This bit fills the gap between 0x800 and 0x2000 in the table and has no row there. It is raised
// by projectPropertiesChanged for one object of array 37, not by noteArchiveChange, which finds no
// bit for that array and only sets the hold.
constexpr uint32_t kUsageChanged = 0x1000;
constexpr int32_t kProjectSingletonsArray = 0;
constexpr uint32_t kProjectPropertiesId = 0;
constexpr uint32_t kTextSlotValuesId = 11;
constexpr int32_t kUsageArray = 37;
constexpr uint32_t kUsageObjectId = 1;
constexpr int32_t kStaticSceneArray = 6;
constexpr int32_t kSpacesArrayId = 45;
constexpr int32_t kTagSetsArrayId = 46;
constexpr int32_t kScenesArrayId = 48;
constexpr uint32_t kSpacesChanged = 0x40000;
constexpr uint32_t kScenesChanged = 0x80000;
constexpr uint32_t kTagSetsChanged = 0x100000;
constexpr uint32_t kSchedulingEventsChanged = 0x400000;
constexpr uint32_t kProjectPropertiesChanged = 0x1000000;
// The fade of a release that asks for the playback's own fade while leaving the
// elements: two seconds.
constexpr int32_t kDefaultElementReleaseFade = 200;

// The origin is fixed by the first call and shared by all later ones; initialisation of a local
// static is thread-safe, so two threads asking at once get the same instant.
std::chrono::steady_clock::time_point engineClockOrigin()
{
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}

// On Linux a thread name may take 16 bytes with its terminating zero; a longer one is refused and
// the thread keeps the name it had.
void nameCurrentThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

// The std::thread constructor throws std::system_error when the system has no thread to give,
// which start() catches and turns into a failed start.
std::thread launchStdThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

} // namespace

PlaybackEngine& PlaybackEngine::instance()
{
    static PlaybackEngine engine;
    return engine;
}

PlaybackEngine::PlaybackEngine()
    : m_playCurves(std::make_unique<PlayCurves>())
    , m_threadLauncher(&launchStdThread)
    , m_interactions(std::make_unique<InteractionRegistry>())
    , m_spaceEngine(std::make_unique<SpaceEngine>(this))
    , m_tagEngine(std::make_unique<TagEngine>(this))
    , m_projectReader(std::make_unique<PlaybackProjectReader>())
{
    // The calculator and the links come before the schedule engine because it is handed references
    // to both; they have to stay alive as long as it does.
    m_calculator = std::make_unique<AstronomicalEventCalculator>();
    m_scheduleTagLinks = std::make_unique<ScheduleTagLinks>(*this);
    m_scheduleEngine = std::make_unique<ScheduleEngine>(*m_scheduleTagLinks, *m_scheduleTagLinks, *m_calculator);
    m_interactions->setTransformFactory(std::make_unique<InteractionTransformFactory>());
    m_enginePlaybacks[OverridePlaybackIndex] = std::make_unique<PlaybackBase>();
    m_enginePlaybacks[PreviewPlaybackIndex] = std::make_unique<PlaybackBase>(PlaybackBase::FollowsRawTime, PREVIEW_PRIORITY);
    m_enginePlaybacks[ThirdPlaybackIndex] = std::make_unique<PlaybackBase>();
    for (const std::unique_ptr<PlaybackBase>& playback : m_enginePlaybacks)
        playback->engine = this;
}

// The thread is joined before the project is unloaded, since a frame still running would walk the
// tables being emptied.
PlaybackEngine::~PlaybackEngine()
{
    stop();
    unloadProject();
}

// --- Thread ---------------------------------------------------------------------------

bool PlaybackEngine::start()
{
    KORVEL_TRAP(isRunning());

    // The site is in place before the thread exists, so the thread never reads the clock
    // while it is being set.
    AstroClock::Angle latitude;
    AstroClock::Angle longitude;
    if (m_projectReader->siteLocation(latitude, longitude))
        AstroClock::setSite(latitude, longitude, DateTime::now());

    // The engine counts as running from here, so that a call from another thread during
    // the start already goes through the queue; a failed start takes that back.
    m_stopRequested.store(false);
    // The flag goes up before the launch because the new thread may run a whole frame before the
    // launcher returns here.
    m_hasThread.store(true, std::memory_order_release);
    int error = 0;
    try {
        m_thread = m_threadLauncher([this] { run(); });
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    }
    // This covers two failures: a launcher that threw, and one that returned a thread object with
    // nothing behind it, in which case the printed error stays 0. Commands queued since the flag
    // went up are dropped and their waiters released by the cleanup below.
    if (!m_thread.joinable()) {
        debugPrint("Couldn't create thread, error %d\n", error);
        {
            std::lock_guard lock(m_queueMutex);
            m_stopRequested.store(true);
        }
        m_hasThread.store(false, std::memory_order_release);
        dropQueuedCommands();
        return false;
    }
    // Both this line and run() store the same id, because either side may get there first: the
    // thread needs it for its first frame, and the caller of start() can rely on it as soon as
    // start() returns.
    m_threadId.store(m_thread.get_id());
    return true;
}

// The stop request is set under the queue's lock so that a waiter in enqueue cannot test the flag,
// miss the change and then go to sleep after the wake-up. Only after the join is the engine marked
// as not running, so until then a second start still sees a running engine. Commands left in the
// queue are dropped, not executed.
void PlaybackEngine::stop()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_stopRequested.store(true);
    }
    m_frameSignal.notify_all();

    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // The thread cannot wait for itself; the run loop ends after this frame and
            // the owner joins it at the next start or stop.
            debugPrint("Playback engine stopped from its own thread\n");
            return;
        }
        m_thread.join();
    }
    // The schedule stops with its thread, and so does the work it started on its pool.
    m_scheduleEngine->stopTasks();
    m_hasThread.store(false, std::memory_order_release);
    m_threadId.store(std::thread::id());
    dropQueuedCommands();
}

// When no thread runs, the stored id is the default one, which equals no running thread's id, so
// the answer is false for every caller.
bool PlaybackEngine::isPlaybackThread() const
{
    return m_threadId.load() == std::this_thread::get_id();
}

void PlaybackEngine::setThreadLauncher(ThreadLauncher launcher)
{
    m_threadLauncher = launcher ? std::move(launcher) : ThreadLauncher(&launchStdThread);
}

// The stop flag is tested between frames only, so a frame that has begun is finished, its command
// step included, before the thread ends.
void PlaybackEngine::run()
{
    m_threadId.store(std::this_thread::get_id());
    nameCurrentThread("playback");

    while (!m_stopRequested.load()) {
        const auto frameStart = std::chrono::steady_clock::now();
        frame(rawClock());
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - frameStart).count();
        // The sleep aims at frame start plus period rather than at now plus the wait, so the time
        // spent between measuring and sleeping does not lengthen the frame. A late frame only
        // yields; the next one starts at once and no attempt is made to catch up the lost time.
        if (frameWait(elapsed, m_framePeriod) > 0)
            std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(m_framePeriod));
        else
            std::this_thread::yield();
    }
}

// While the engine is suspended time stands still and nothing is output, yet changes and commands
// are still handled, so a command can end the suspension. Changes go before commands so that a
// command acts on the project as last released. The pending simulation is looked at after the
// commands, so one requested by a command starts in the same frame.
void PlaybackEngine::frame(uint64_t rawTime)
{
    if (!suspended())
        advance(rawTime);
    processArchiveChanges();
    executeQueuedCommands();
    if (m_pendingSimulationStart.timelineId >= 0)
        startPendingSimulation();
    m_tagEngine->postChanges();
    m_spaceEngine->tick();
    if (const PlayParam::ChangeHook* hook = PlayParam::changeHook(); hook && hook->frameDone)
        hook->frameDone(hook->context);
}

// Milliseconds left in the frame, never negative. With a period of 25, an elapsed time of 7 gives
// 18 and one of 30 gives 0; a negative elapsed time counts as 0 and so cannot stretch the wait
// beyond one period.
int32_t PlaybackEngine::frameWait(int64_t elapsed, int32_t framePeriod)
{
    if (elapsed < 0)
        elapsed = 0;
    const int64_t wait = int64_t{framePeriod} - elapsed;
    return wait > 0 ? static_cast<int32_t>(wait) : 0;
}

uint64_t PlaybackEngine::rawClock()
{
    // The origin is read before the current time. In the other order the very first call would
    // find an origin later than its own reading, and the negative difference would turn into a
    // huge unsigned value. Dividing milliseconds by 10 gives hundredths of a second.
    const auto origin = engineClockOrigin();
    const auto now = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - origin).count()) / 10;
}

// rate * raw time, rounded as 16.16; the product is formed in 128 bits so that no rate
// overflows it however long the process runs.
int64_t PlaybackEngine::scaled(int32_t rate, uint64_t rawTime)
{
    // A rate of 0x10000 is normal speed. At half speed, 0x8000, a raw time of 1001 gives 500.5,
    // and adding 0x8000 before the shift rounds that up to 501.
    const __int128 product = static_cast<__int128>(rate) * static_cast<__int128>(rawTime);
    return static_cast<int64_t>((product + 0x8000) >> 16);
}

// One step of time. Output goes first, so what reaches the drivers is always the result of the
// frame before, sent at the start of the period and not after a computation of varying length.
// Faders, playbacks and spaces then take the new time before the players refresh, since the
// refresh is the last stage and works from what they have set.
void PlaybackEngine::advance(uint64_t rawTime)
{
    // Output: what the previous frame computed.
    if (m_skipNextFlush) {
        // The skip is good for one frame only: the flag clears itself and the next frame flushes
        // again.
        m_skipNextFlush = false;
    } else {
        for (OutputDrivers* set : m_driverSets.list())
            set->flushAll();
    }

    m_interactions->propagate();

    // Kept because setRate and setClockPaused rebase the offset at the raw time of the last frame,
    // not at the moment they are called.
    m_rawFrameTime = rawTime;
    const int64_t now = m_timeOffset + scaled(m_rate, rawTime);
    m_engineTime.store(now, std::memory_order_relaxed);

    // The pointer is loaded once into a local, so the test and the call use the same value even if
    // another thread replaces it in between. The trigger manager and the input reader are handled
    // the same way.
    if (IoModuleClockInterface* clock = m_ioModuleClock.load())
        clock->timeTick(now);
    if (TriggerManagerInterface* triggers = m_triggerManager.load())
        triggers->tick(0);

    stepGroupFaders(now);

    for (const std::unique_ptr<PlaybackBase>& playback : m_enginePlaybacks)
        playback->tick();
    m_spaceEngine->advance();
    for (TimelinePlayback* playback : m_timelines.list())
        playback->tick();
    for (StaticScenePlayback* playback : m_scenes.list())
        playback->tick();

    // Held for the whole refresh, so a reader that takes the same lock sees the elements as a
    // finished frame left them and not halfway through the walk.
    std::lock_guard textLock(globalValueMutex());
    const std::vector<PlayFixElement*>& players = m_players.list();
    const size_t count = players.size();
    m_walkTrail.begin();
    // How many players ahead of the refreshing one each step of the chain is asked for: the
    // player's first line, then its second and its parameters' first lines, then what the
    // walk reads of them. After a pause a line comes from memory in about the time of two
    // players' refreshes; a step one player behind the one before it waited for its lines.
    constexpr size_t kPlayerAhead = 6;
    constexpr size_t kFrameAhead = 4;
    constexpr size_t kWalkAhead = 2;
    // The next players' memory is asked for while this one refreshes, a level of the chain
    // player, parameters per player ahead; the elements the walk meets come from its trail
    // (see WalkTrail), which needs no read of what leads to them. All but the last players
    // take every step, without a test of the count for each.
    size_t i = 0;
    // With 10 players this loop handles 0 to 3, where all three look-ahead indexes are in range,
    // and the loop below handles 4 to 9 with a test for each step. The condition is written as a
    // sum because count is unsigned: count minus 6 would wrap round for fewer than six players.
    for (; i + kPlayerAhead < count; ++i) {
        prefetchLine(players[i + kPlayerAhead]);
        players[i + kFrameAhead]->prefetchForFrame();
        players[i + kWalkAhead]->prefetchForWalk();
        players[i]->refresh();
    }
    for (; i < count; ++i) {
        if (i + kFrameAhead < count)
            players[i + kFrameAhead]->prefetchForFrame();
        if (i + kWalkAhead < count)
            players[i + kWalkAhead]->prefetchForWalk();
        players[i]->refresh();
    }
    m_walkTrail.end();
}

// --- Commands -------------------------------------------------------------------------

void PlaybackEngine::enqueue(PlaybackCommand& command, bool wait)
{
    if (!isRunning())
        return;

    if (isPlaybackThread() && m_executingCommands) {
        // Queued from inside a command: this thread already holds the queue, which it is
        // executing; the command runs in this same step.
        m_commandQueue.push_back(std::move(command));
        return;
    }

    std::unique_lock lock(m_queueMutex);
    if (m_stopRequested.load())
        return; // the thread is ending: nothing may be queued for it
    // The counter is read under the same lock that guards its increment. The command runs in the
    // step that raises it by one; the step that raises it by two comes after another advance, so a
    // waiter returns once a frame has been computed with the command in force. The unsigned
    // difference survives wrap-around: queued at 0xffffffff and read at 1, it is 2.
    const uint32_t queuedAt = m_frameCounter;
    m_commandQueue.push_back(std::move(command));
    command.payload.reset();

    // The playback thread never waits for itself: it would wait for frames only it runs.
    if (wait && !suspended() && !isPlaybackThread()) {
        m_frameSignal.wait(lock, [this, queuedAt] {
            return static_cast<uint32_t>(m_frameCounter - queuedAt) >= 2 || m_stopRequested.load();
        });
    }
}

void PlaybackEngine::executeQueuedCommands()
{
    // Commands add and remove playbacks on the elements that other threads read under the
    // value lock (the plan's feedback), as the frame's walk writes them under it: taken
    // before the queue's lock, in the order of a reader that queues a command.
    std::lock_guard valueLock(globalValueMutex());
    std::lock_guard lock(m_queueMutex);
    // The count goes up before the commands run, but the lock is held to the end of the step, so a
    // woken waiter cannot continue until the queue has been emptied.
    ++m_frameCounter;
    // Every waiter checks its own count; one wake per frame could leave a second waiter
    // asleep past its two frames.
    m_frameSignal.notify_all();
    m_executingCommands = true;
    while (!m_commandQueue.empty()) {
        // The command leaves the queue before it runs. Whatever it queues lands behind the
        // commands already waiting, and this loop reaches it in the same step; a command that kept
        // queuing another would therefore hold the frame up.
        PlaybackCommand command = std::move(m_commandQueue.front());
        m_commandQueue.pop_front();
        execute(command);
    }
    m_executingCommands = false;
}

void PlaybackEngine::dropQueuedCommands()
{
    // Declared outside the locked block so that the commands and their payloads are destroyed
    // after the lock is released, and other threads do not wait for that.
    std::deque<PlaybackCommand> dropped;
    {
        std::lock_guard lock(m_queueMutex);
        dropped.swap(m_commandQueue);
    }
    m_frameSignal.notify_all();
}

uint32_t PlaybackEngine::frameCounter() const
{
    std::lock_guard lock(m_queueMutex);
    return m_frameCounter;
}

size_t PlaybackEngine::queuedCommandCount() const
{
    std::lock_guard lock(m_queueMutex);
    return m_commandQueue.size();
}

// --- Clock ----------------------------------------------------------------------------

void PlaybackEngine::setRate(int32_t rate)
{
    if (m_clockPaused) {
        m_savedRate = rate;
        return;
    }
    m_timeOffset += scaled(m_rate, m_rawFrameTime) - scaled(rate, m_rawFrameTime);
    m_rate = rate;
}

// A pause sets the rate to 0 and puts the time reached so far into the offset; a resume takes the
// product out again. Paused at raw time 1000 at normal speed, the offset grows from 0 to 1000;
// resumed at 3000 it becomes -2000, so time goes on from 1000. Repeated calls with the same value
// return early, since a second pause would save the rate 0 and lose the real one.
void PlaybackEngine::setClockPaused(bool paused)
{
    if (paused) {
        if (m_clockPaused)
            return;
        m_savedRate = m_rate;
        m_rate = 0;
        m_clockPaused = true;
        m_timeOffset += scaled(m_savedRate, m_rawFrameTime);
    } else {
        if (!m_clockPaused)
            return;
        m_clockPaused = false;
        m_timeOffset += scaled(m_rate, m_rawFrameTime) - scaled(m_savedRate, m_rawFrameTime);
        m_rate = m_savedRate;
    }
}

// Moves engine time through the offset, so the jump shows when the next frame computes its time. A
// jump back past zero stops at zero: at 500, a delta of -800 takes off 500 only.
void PlaybackEngine::jumpClock(int64_t delta)
{
    const int64_t now = engineTime();
    if (now + delta < 0)
        m_timeOffset -= now;
    else
        m_timeOffset += delta;
}

// Hundredths of a second since local midnight: 13:05:09.250 gives 4680000 + 30000 + 900 + 25 =
// 4710925. If the local time cannot be had the result is 0, which a caller cannot tell from
// midnight.
int64_t PlaybackEngine::timeOfDay()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return 0;
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return int64_t{local.tm_hour} * 360000 + int64_t{local.tm_min} * 6000 + int64_t{local.tm_sec} * 100
        + milliseconds / 10;
}

int32_t PlaybackEngine::audioLevel(int bus, int band, int channel, bool peak) const
{
    const InputReaderInterface* inputs = m_inputReader.load();
    const int32_t level = inputs ? inputs->audioLevel(bus, band, channel, peak) : 0;
    // Brings a level of 0 to 255 to 16.16, so that 255 becomes exactly 0x10000 and 128 becomes
    // 32896. Without an input reader the level is 0.
    return level * 0x10000 / 255;
}

int64_t PlaybackEngine::timecodeTime(int bus) const
{
    const InputReaderInterface* inputs = m_inputReader.load();
    if (!inputs)
        return 0;
    const InputReaderInterface::Timecode time = inputs->timecode(bus);
    const int rate = inputs->timecodeFrameRate(bus);
    // Frames become hundredths by way of the frame rate: 12 frames at 25 per second are 48. A rate
    // of zero or less leaves the frames out instead of dividing by it, and the time is then exact
    // to the second only.
    const int64_t frames = rate > 0 ? int64_t{time.frames} * 100 / rate : 0;
    return int64_t{time.hours} * 360000 + int64_t{time.minutes} * 6000 + int64_t{time.seconds} * 100 + frames;
}

// --- Change intake --------------------------------------------------------------------

uint32_t PlaybackEngine::changeBitOf(int32_t arrayId, bool* keepsChanges)
{
    for (const ChangeBitRow& row : kChangeBits) {
        if (row.arrayId == arrayId) {
            if (keepsChanges)
                *keepsChanges = row.keepsChanges;
            return row.bit;
        }
    }
    if (keepsChanges)
        *keepsChanges = false;
    return 0;
}

// Collects a change for the next pass on the playback thread. The hold is set even for arrays the
// engine does not follow, and it keeps processArchiveChanges from taking anything until
// releaseHold, so a group of related changes is applied as a whole. Several changes to one array
// between passes are merged into one set.
void PlaybackEngine::noteArchiveChange(const Archive::ArrayChangeSignal& signal)
{
    std::lock_guard lock(m_changeMutex);
    m_changeFlags |= HOLD_BIT;

    bool keepsChanges = false;
    const uint32_t bit = changeBitOf(signal.arrayId, &keepsChanges);
    if (bit == 0)
        return;
    if (signal.arrayId == kProjectSingletonsArray) {
        // Array 0 counts only when the project properties are among the changes.
        const Archive::ArrayChangeSet& changes = signal.changeSet();
        bool hasProperties = false;
        for (const Archive::ArrayObjectChange& change : changes) {
            if (change.objectId == kProjectPropertiesId) {
                hasProperties = true;
                break;
            }
        }
        if (!hasProperties)
            return;
    }
    m_changeFlags |= bit;
    if (keepsChanges)
        Archive::mergeChanges(m_pendingChanges[signal.arrayId], signal.changeSet());
}

void PlaybackEngine::releaseHold()
{
    std::lock_guard lock(m_changeMutex);
    m_changeFlags &= ~HOLD_BIT;
}

// Handles changes to single objects, some at once and some by flag. The override playback's
// priority and the text slots are updated on the calling thread, a usage change only raises its
// bit, and the schedule's part is passed to the playback thread or done here if no other thread is
// running it.
void PlaybackEngine::projectPropertiesChanged(const Archive::ObjectChangeSignal& signal)
{
    bool propertiesChanged = false;
    {
        std::lock_guard lock(m_changeMutex);
        m_changeFlags |= HOLD_BIT;
        if (signal.arrayId == kProjectSingletonsArray && signal.objectId == kProjectPropertiesId) {
            m_enginePlaybacks[OverridePlaybackIndex]->priority =
                static_cast<int16_t>(m_projectReader->overridePriority());
            propertiesChanged = true;
        } else if (signal.arrayId == kProjectSingletonsArray && signal.objectId == kTextSlotValuesId) {
            // Change lock first, then the text slots' lock, as everywhere.
            const TextSlotValues none;
            const auto* before = dynamic_cast<const TextSlotValues*>(signal.oldObject.get());
            const auto* after = dynamic_cast<const TextSlotValues*>(signal.newObject.get());
            TextGenerator::onTextSlotValuesChange(before ? *before : none, after ? *after : none);
        } else if (signal.arrayId == kUsageArray && signal.objectId == kUsageObjectId) {
            m_changeFlags |= kUsageChanged;
        }
    }
    if (!propertiesChanged)
        return;
    // The schedule and its calculator belong to the playback thread: a change arriving on
    // another thread while it runs waits in the queue (queued outside changeMutex, which
    // is never held together with the queue's lock).
    if (isRunning() && !isPlaybackThread()) {
        PlaybackCommand command(PlaybackCommand::ProcessProjectProperties);
        enqueue(command, false);
        return;
    }
    processProjectProperties();
}

void PlaybackEngine::processProjectProperties()
{
    // The location goes first because the schedule engine was built on this calculator and works
    // its times out from it.
    m_calculator->setLocationFromProject(Archive::CURRENT_DATABASE);
    m_scheduleEngine->processProjectPropertiesChanges(engineTime());
}

void PlaybackEngine::setProjectFolder(const QString& folder)
{
    m_frameArrayFolder = folder + QStringLiteral("/framearrays/");
    // Only a running engine needs the flag raised here. No hold is set, so unless one is already
    // in place the next frame picks the new folder up.
    if (isRunning()) {
        std::lock_guard lock(m_changeMutex);
        m_changeFlags |= kFrameArraysChanged;
    }
}

// Applies what has been collected, in one pass under the change lock. Threads that report changes
// wait until it ends, so nothing can arrive between the handling and the clearing of flags and
// sets and be lost. While the hold is set everything stays collected for a later frame.
void PlaybackEngine::processArchiveChanges()
{
    std::lock_guard lock(m_changeMutex);
    if (m_changeFlags == 0 || (m_changeFlags & HOLD_BIT))
        return;
    applyArchiveChanges(m_changeFlags, m_pendingChanges);
    if (m_changeApplier)
        m_changeApplier(m_changeFlags, m_pendingChanges);
    applyScheduleChanges(m_changeFlags, m_pendingChanges);
    finishChangePass(m_changeFlags, m_pendingChanges);
    m_pendingChanges.clear();
    m_changeFlags = 0;
}

// Passes on the changes that concern the schedule, in a fixed order: location, then scenes, spaces
// and tag sets, then the events. An entry counts as a removal when it has an old object and no new
// one; edits and additions of scenes or spaces still lead to the call, with an empty list.
void PlaybackEngine::applyScheduleChanges(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending)
{
    const auto changesOf = [&pending](int32_t arrayId) -> const Archive::ArrayChangeSet* {
        auto it = pending.find(arrayId);
        return it == pending.end() ? nullptr : &it->second;
    };
    if (flags & kProjectPropertiesChanged)
        m_calculator->setLocationFromProject(Archive::CURRENT_DATABASE);
    if (const Archive::ArrayChangeSet* scenes = changesOf(kScenesArrayId); scenes && (flags & kScenesChanged)) {
        std::vector<ScheduleEngine::RemovedScene> removed;
        for (const Archive::ArrayObjectChange& change : *scenes) {
            // The scene's space is read from the old object, since after the removal there is no
            // stored scene left to ask.
            if (!change.newObject && change.oldObject)
                removed.push_back({static_cast<int32_t>(change.objectId), m_projectReader->spaceOfSceneObject(*change.oldObject)});
        }
        m_scheduleEngine->processSceneChanges(removed);
    }
    if (const Archive::ArrayChangeSet* spaces = changesOf(kSpacesArrayId); spaces && (flags & kSpacesChanged)) {
        std::vector<int32_t> removed;
        for (const Archive::ArrayObjectChange& change : *spaces) {
            if (!change.newObject && change.oldObject)
                removed.push_back(static_cast<int32_t>(change.objectId));
        }
        m_scheduleEngine->processSpaceChanges(removed);
    }
    if (const Archive::ArrayChangeSet* tagSets = changesOf(kTagSetsArrayId); tagSets && (flags & kTagSetsChanged))
        m_scheduleEngine->processTagSetChanges(*tagSets);
    // Last: the day is expanded again against everything above.
    if (flags & kSchedulingEventsChanged)
        m_scheduleEngine->processScheduleChanges(engineTime());
}

uint32_t PlaybackEngine::changeFlags() const
{
    std::lock_guard lock(m_changeMutex);
    return m_changeFlags;
}

Archive::ArrayChangeSet PlaybackEngine::pendingChanges(int32_t arrayId) const
{
    std::lock_guard lock(m_changeMutex);
    auto it = m_pendingChanges.find(arrayId);
    return it == m_pendingChanges.end() ? Archive::ArrayChangeSet() : it->second;
}

void PlaybackEngine::setChangeApplier(ChangeApplier applier)
{
    std::lock_guard lock(m_changeMutex);
    m_changeApplier = std::move(applier);
}

// --- Project --------------------------------------------------------------------------

void PlaybackEngine::loadInteractionBindings()
{
    m_interactions->loadBindings();
}

void PlaybackEngine::stopScheduleAndTags()
{
    m_scheduleEngine->reset();
    m_tagEngine->stop();
}

// The callback gives the schedule the present local date and time, or nothing when the clock is
// not valid. It holds a bare pointer to the schedule engine, so it must not be called after this
// engine is gone.
void PlaybackEngine::startSpaceAndSceneSupport()
{
    ScheduleEngine* schedule = m_scheduleEngine.get();
    m_tagEngine->startSpaceAndSceneSupport([schedule] {
        const DateTime now = DateTime::now();
        if (!now.isValid())
            return;
        // DateTime counts years from 2000 and months and days from 0, while QDate takes the full
        // year and counts from 1: year 24, month 1, day 28 is 29 February 2024.
        const QDate date(2000 + now.year, now.month + 1, now.day + 1);
        schedule->onLocalDateTime(date, QTime(now.hour, now.minute, now.second));
    });
}

// Brings playback back to time zero with the clock paused. All playbacks are stopped first, then
// masters and group faders are cleared, then the clock is set to zero, and only then are the
// playbacks reset, so that their reset already finds engine time 0.
void PlaybackEngine::resetPlayback()
{
    for (TimelinePlayback* timeline : m_timelines.list()) {
        timeline->stop();
        timeline->holding = false;
    }
    for (StaticScenePlayback* scene : m_scenes.list())
        scene->stop();
    for (const std::unique_ptr<PlaybackBase>& playback : m_enginePlaybacks)
        playback->stop();

    for (PlayFixElement* player : m_players.list())
        player->clearMasters();
    m_spaceEngine->clearIntensityMasters();
    {
        std::lock_guard lock(m_groupFaderMutex);
        m_groupFaders.clear();
    }

    // The pause has to come before the offset is cleared, because pausing adds the elapsed time to
    // it. With the rate at 0 and the offset at 0, time stays at zero until a resume, which then
    // counts on from there.
    if (!m_clockPaused)
        setClockPaused(true);
    m_timeOffset = 0;
    m_engineTime.store(0, std::memory_order_relaxed);

    for (TimelinePlayback* timeline : m_timelines.list())
        timeline->reset();
    for (StaticScenePlayback* scene : m_scenes.list())
        scene->reset();
    m_spaceEngine->resetSpaces();
    for (const std::unique_ptr<PlaybackBase>& playback : m_enginePlaybacks)
        playback->reset();
}

// --- Tables ---------------------------------------------------------------------------

TimelinePlayback* PlaybackEngine::timelinePlayback(int64_t id) const
{
    return m_timelines.at(id);
}

StaticScenePlayback* PlaybackEngine::scenePlayback(int64_t id) const
{
    return m_scenes.at(id);
}

PlaybackBase* PlaybackEngine::enginePlayback(int index) const
{
    // Any index outside the table gives null, so a caller may pass an unchecked number but has to
    // test the result.
    return index >= 0 && index < ENGINE_PLAYBACK_COUNT ? m_enginePlaybacks[index].get() : nullptr;
}

OutputDrivers* PlaybackEngine::ensureDriverSet(int32_t controllerId)
{
    return m_driverSets.insert(controllerId, std::make_unique<OutputDrivers>(controllerId));
}

void PlaybackEngine::refreshPlayCurves()
{
    m_playCurves->loadFrom(*this);
}

// The reference is to the engine's own slot, so a caller that keeps it sees whatever the slot
// holds later. The index must be below the array's maximum; dimmerCurve and fxTable work the same
// way.
const Archive::ConstObjectPtr<CrossfadePath>& PlaybackEngine::crossfadePath(uint32_t p) const
{
    KORVEL_ASSERT(p < Pellix::MAX_CROSSFADEPATH_OBJECTS);
    return m_crossfadePaths[p];
}

const Archive::ConstObjectPtr<DimmerCurve>& PlaybackEngine::dimmerCurve(uint32_t p) const
{
    KORVEL_ASSERT(p < Pellix::MAX_DIMMERCURVE_OBJECTS);
    return m_dimmerCurves[p];
}

const Archive::ConstObjectPtr<FxTable>& PlaybackEngine::fxTable(uint32_t p) const
{
    KORVEL_ASSERT(p < Pellix::MAX_FXTABLE_OBJECTS);
    return m_fxTables[p];
}

// Gathering into a bit set first means that an element reached more than once appears once in the
// result, and that the ids come out in ascending order.
std::vector<uint32_t> PlaybackEngine::elementsOfGroup(int32_t groupId) const
{
    bitvector elements(Pellix::MAX_FIXEL_OBJECTS);
    m_projectReader->collectGroupElements(groupId, elements);
    std::vector<uint32_t> ids;
    for (size_t bit = elements.find_first(); bit != bitvector::npos; bit = elements.find_next(bit))
        ids.push_back(static_cast<uint32_t>(bit));
    return ids;
}

namespace {
Archive::ConstObjectPtr<Fixture> storedFixture(int32_t fixtureId)
{
    // The sign is tested before the cast, which would turn -1 into a very large object id. A
    // missing fixture array gives an empty pointer too, so callers need to test only the result.
    if (fixtureId < 0 || !Archive::findArray(Fixture::ARRAY_ID))
        return {};
    return Archive::get<Fixture>(static_cast<Archive::ObjectId>(fixtureId));
}
} // namespace

bool PlaybackEngine::fixtureExists(int32_t fixtureId) const
{
    return static_cast<bool>(storedFixture(fixtureId));
}

std::vector<uint32_t> PlaybackEngine::elementsOfFixture(int32_t fixtureId) const
{
    const Archive::ConstObjectPtr<Fixture> fixture = storedFixture(fixtureId);
    if (!fixture)
        return {};
    return std::vector<uint32_t>(fixture->elementIds.begin(), fixture->elementIds.end());
}

void PlaybackEngine::releasePlaybackFromElements(const PlaybackBase* playback, int64_t time, int32_t fade)
{
    // OWN_TIME is a marker and not a length, so it is replaced before the elements see it; any
    // other fade is passed on as it is.
    if (fade == EngineFixed::OWN_TIME)
        fade = kDefaultElementReleaseFade;
    for (PlayFixElement* player : m_players.list())
        player->releasePlayback(playback, time, fade);
}

void PlaybackEngine::detachPlaybackFromElements(const PlaybackBase* playback)
{
    for (PlayFixElement* player : m_players.list())
        player->removePlayback(playback);
}

void PlaybackEngine::raisePlaybackElements(const PlaybackBase* playback)
{
    for (PlayFixElement* player : m_players.list())
        player->raisePlayback(playback);
}

void PlaybackEngine::overrideFixture(int32_t fixtureId, const OverrideValues& values)
{
    PlaybackBase* pPlayback = m_enginePlaybacks[OverridePlaybackIndex].get();
    KORVEL_ASSERT(pPlayback);
    if (!fixtureExists(fixtureId))
        return;
    pPlayback->applyOverrideToList(elementsOfFixture(fixtureId), values);
}

// Comparing the match with invert selects either side: for group 3, invert false releases what is
// in group 3 and invert true releases what is in any other.
void PlaybackEngine::releaseAllInGroup(int64_t time, int32_t fade, int32_t playbackGroup, bool invert, bool timelines,
                                       bool scenes)
{
    if (timelines) {
        for (TimelinePlayback* timeline : m_timelines.list()) {
            if ((timeline->playbackGroup == playbackGroup) != invert) {
                timeline->releaseAt(time, fade);
                timeline->holding = false;
            }
        }
    }
    if (scenes) {
        // The walk goes by id because a scene's group is looked up in the project by id, whereas a
        // timeline carries its own. A scene for which the project gives no group is left alone,
        // even when the selection is inverted.
        for (size_t id = 0; id < SceneTable::SIZE; ++id) {
            StaticScenePlayback* scene = m_scenes.at(static_cast<int64_t>(id));
            if (!scene)
                continue;
            const std::optional<int32_t> group = m_projectReader->playbackGroupOf(kStaticSceneArray, static_cast<int32_t>(id));
            if (group && ((*group == playbackGroup) != invert))
                scene->releaseAt(time, fade);
        }
    }
}

void PlaybackEngine::releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes)
{
    if (timelines) {
        for (TimelinePlayback* timeline : m_timelines.list()) {
            timeline->releaseAt(time, fade);
            timeline->holding = false;
        }
    }
    if (scenes) {
        for (StaticScenePlayback* scene : m_scenes.list())
            scene->releaseAt(time, fade);
    }
    // Overrides belong to neither kind, so they are released only when both are; releasing just
    // the timelines or just the scenes leaves them in force.
    if (timelines && scenes)
        m_enginePlaybacks[OverridePlaybackIndex]->releaseAt(time, fade);
}

void PlaybackEngine::pauseAll()
{
    for (TimelinePlayback* timeline : m_timelines.list())
        timeline->setPaused(true);
}

void PlaybackEngine::resumeAll()
{
    for (TimelinePlayback* timeline : m_timelines.list())
        timeline->setPaused(false);
}

// --- Indexes --------------------------------------------------------------------------

namespace {
// Gives -1 for an unknown number, so callers must test for it before using the result as an id.
int32_t lookUp(const std::map<int32_t, int32_t>& index, int32_t key)
{
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}
} // namespace

int32_t PlaybackEngine::timelineIndex(int32_t userNumber) const
{
    std::lock_guard lock(m_indexMutex);
    return lookUp(m_indexes.timelines, userNumber);
}

int32_t PlaybackEngine::sceneIndex(int32_t userNumber) const
{
    std::lock_guard lock(m_indexMutex);
    return lookUp(m_indexes.scenes, userNumber);
}

int32_t PlaybackEngine::fixtureIdFromUserNumber(int32_t userNumber) const
{
    std::lock_guard lock(m_indexMutex);
    return lookUp(m_indexes.fixtures, userNumber);
}

int32_t PlaybackEngine::groupIdFromUserNumber(int32_t userNumber) const
{
    std::lock_guard lock(m_indexMutex);
    return lookUp(m_indexes.groups, userNumber);
}

int32_t PlaybackEngine::playbackGroupIdFromUserNumber(int32_t userNumber) const
{
    std::lock_guard lock(m_indexMutex);
    return lookUp(m_indexes.playbackGroups, userNumber);
}

int32_t PlaybackEngine::groupIdFromName(const std::string& name) const
{
    std::lock_guard lock(m_indexMutex);
    auto it = m_indexes.groupNames.find(name);
    return it == m_indexes.groupNames.end() ? -1 : it->second;
}

// The change runs with the index lock held, so a lookup on another thread sees the tables either
// before or after the whole update, and waits for as long as the update takes.
void PlaybackEngine::updateIndexes(const std::function<void(PlaybackIndexes&)>& change)
{
    std::lock_guard lock(m_indexMutex);
    change(m_indexes);
}

// --- Parts ----------------------------------------------------------------------------

void PlaybackEngine::setSpaceEngine(std::unique_ptr<SpaceEngine> engine)
{
    KORVEL_ASSERT(!isRunning());
    m_spaceEngine = engine ? std::move(engine) : std::make_unique<SpaceEngine>();
    m_spaceEngine->setEngine(this);
}

void PlaybackEngine::setTagEngine(std::unique_ptr<TagEngine> engine)
{
    KORVEL_ASSERT(!isRunning());
    m_tagEngine = engine ? std::move(engine) : std::make_unique<TagEngine>();
    m_tagEngine->setEngine(this);
}

void PlaybackEngine::setProjectReader(std::unique_ptr<PlaybackProjectReader> reader)
{
    KORVEL_ASSERT(!isRunning());
    m_projectReader = reader ? std::move(reader) : std::make_unique<PlaybackProjectReader>();
}

void PlaybackEngine::setEnginePlayback(int index, std::unique_ptr<PlaybackBase> playback)
{
    KORVEL_ASSERT(!isRunning());
    // A null playback or an index out of range is ignored, and the slot keeps what it had. The
    // loops over these slots call through them untested, so none may become empty.
    if (index >= 0 && index < ENGINE_PLAYBACK_COUNT && playback) {
        playback->engine = this;
        m_enginePlaybacks[index] = std::move(playback);
    }
}
