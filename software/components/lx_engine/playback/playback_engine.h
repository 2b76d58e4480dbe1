#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "archive/array_object_change.h"
#include "archive/object_ptr.h"
#include "output/patch_record.h"
#include "playback/engine_limits.h"
#include "playback/group_fader.h"
#include "playback/input_block.h"
#include "playback/playback_command.h"
#include "playback/slot_table.h"
#include "playback/walk_trail.h"

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

class AstronomicalEventCalculator;
class CrossfadePath;
class DimmerCurve;
class Cuelist;
class FixtureElement;
class StaticScene;
class Timeline;
class PixelMatrix;
class Universe;
class FxTable;
class InputReaderInterface;
class InteractionRegistry;
class IoModuleClockInterface;
class OutputDrivers;
class PlaybackBase;
class PlaybackProjectReader;
class PlayCurves;
class PlayFixElement;
class ScheduleEngine;
class ScheduleTagLinks;
class SpaceEngine;
class StaticScenePlayback;
class TagEngine;
class TimelinePlayback;
class TriggerManagerInterface;

// The lookups by user number and name that triggers and scripts use. Filled by the
// project load and kept current by the change intake, always under the engine's index
// lock, so a lookup from another thread never reads a map that is being changed.
struct PlaybackIndexes
{
    std::map<int32_t, int32_t> timelines;      // user number -> timeline id
    std::map<int32_t, int32_t> scenes;         // user number -> static scene id
    std::map<int32_t, int32_t> groups;         // user number -> group id
    std::map<int32_t, int32_t> fixtures;       // user number -> fixture id
    std::map<int32_t, int32_t> playbackGroups; // user number -> playback group id
    std::map<std::string, int32_t> groupNames; // UTF-8 display name -> playback group id
    std::map<int32_t, QString> timelineNames;  // timeline id -> display name
};

// The patch of one universe that changes: the records taken away from the old universe
// and those put in place on the new one. Built by the project load and the change intake.
struct UniversePatchChange
{
    Archive::ConstObjectPtr<Universe> oldUniverse;
    Archive::ConstObjectPtr<Universe> newUniverse;
    std::set<PatchRecord> removed;
    std::set<PatchRecord> added;
};

// The fixture elements a pixel matrix holds, with the pixel index of each.
struct PixelMatrixIndexEntry
{
    int32_t userNumber = 0;
    std::map<int32_t, int32_t> pixels; // element id -> pixel index
};

// The process-wide object that plays a project. It owns the playback thread, the engine
// clock, the command queue through which other threads drive it, the change intake
// through which project edits reach it, and every run-time part of playback. Other
// subsystems reach it only through PlaybackAPI; the engine's own parts read it directly
// on the playback thread.
//
// Engine time is a signed 64-bit count of 10 ms units: offset + rate * raw time, so it
// never wraps in the life of a process. Levels and rates are 16.16.
class PlaybackEngine
{
public:
    static constexpr uint32_t HOLD_BIT = 0x10000000;
    static constexpr int32_t DEFAULT_FRAME_PERIOD = 60;
    static constexpr int ENGINE_PLAYBACK_COUNT = 3;
    enum EnginePlaybackIndex { OverridePlaybackIndex = 0, PreviewPlaybackIndex = 1, ThirdPlaybackIndex = 2 };
    static constexpr int16_t PREVIEW_PRIORITY = 10;

    // Starts a std::thread running the function; throws std::system_error when the system
    // cannot create the thread.
    using ThreadLauncher = std::function<std::thread(std::function<void()>)>;
    // Applies the pending changes of a frame: the change flags and the pending change
    // lists by array id (changeMutex held).
    using ChangeApplier = std::function<void(uint32_t flags, std::map<int32_t, Archive::ArrayChangeSet>& pending)>;

    // The engine, constructed on first use.
    static PlaybackEngine& instance();

    PlaybackEngine();
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // --- Thread -----------------------------------------------------------------------
    // Sets the astronomical clock's site from the project and starts the playback thread.
    // Starting a running engine is a fatal error. When the thread cannot be created the
    // failure is reported, the engine stays stopped and false is returned.
    bool start();
    // Asks the run loop to end, waits for the thread, wakes every caller waiting in
    // enqueue and drops the queued commands with their payloads, unexecuted.
    void stop();
    // The engine has a playback thread.
    bool isRunning() const { return m_hasThread.load(std::memory_order_acquire); }
    bool isPlaybackThread() const;
    // For tests: how the thread is created.
    void setThreadLauncher(ThreadLauncher launcher);

    // One frame's work as the run loop does it, without the wait: the clock and playback
    // step unless suspended, the change intake, the queued commands, then the tag and
    // space change events.
    void frame(uint64_t rawTime);
    // The clock and playback step at a raw time in 10 ms units.
    void advance(uint64_t rawTime);
    // How long the run loop waits after a frame that took `elapsed` milliseconds: the rest
    // of the period, 0 when the frame overran.
    static int32_t frameWait(int64_t elapsed, int32_t framePeriod);
    // The raw clock: milliseconds of the steady clock since its first use here, / 10.
    static uint64_t rawClock();

    // --- Commands ---------------------------------------------------------------------
    // Moves the command into the queue (the caller's command no longer owns its payload).
    // Without a thread nothing is queued and the caller keeps the payload. With the wait
    // flag, and neither suspended nor called on the playback thread, returns once two
    // further frames have begun, or when the thread stops.
    void enqueue(PlaybackCommand& command, bool wait);
    // Carries the command out (playback thread, or any thread while stopped).
    void execute(PlaybackCommand& command);
    // Frames begun (command steps run) since construction.
    uint32_t frameCounter() const;
    size_t queuedCommandCount() const;

    // --- Clock ------------------------------------------------------------------------
    void setRate(int32_t rate);
    void setClockPaused(bool paused);
    // Moves engine time by delta from the next frame, never below 0.
    void jumpClock(int64_t delta);
    int64_t engineTime() const { return m_engineTime.load(std::memory_order_relaxed); }
    uint64_t rawFrameTime() const { return m_rawFrameTime; }
    int32_t rate() const { return m_rate; }
    int32_t savedRate() const { return m_savedRate; }
    int64_t timeOffset() const { return m_timeOffset; }
    bool clockPaused() const { return m_clockPaused; }

    // --- Flags ------------------------------------------------------------------------
    // Plain flags written by the GUI thread and read by the playback thread.
    bool suspended() const { return m_suspended.load(std::memory_order_relaxed); }
    void setSuspended(bool suspended) { m_suspended.store(suspended, std::memory_order_relaxed); }
    bool timelineSimulationMode() const { return m_timelineSimulationMode.load(std::memory_order_relaxed); }
    void setTimelineSimulationMode(bool on) { m_timelineSimulationMode.store(on, std::memory_order_relaxed); }
    // Whether timelines set their next cue up on the frames before it fires (on by
    // default; off plays every cue the ordinary way, which gives the same output).
    bool cuePreparation() const { return m_cuePreparation; }
    void setCuePreparation(bool on) { m_cuePreparation = on; }
    int32_t timeSourceMode() const { return m_timeSourceMode; }
    bool skipNextFlush() const { return m_skipNextFlush; }
    void setSkipNextFlush() { m_skipNextFlush = true; }
    int32_t framePeriod() const { return m_framePeriod; }
    const QString& frameArrayFolder() const { return m_frameArrayFolder; }

    // --- Change intake ----------------------------------------------------------------
    void noteArchiveChange(const Archive::ArrayChangeSignal& signal);
    void releaseHold();
    // On the caller's thread: the override priority. The schedule's site and its
    // reprocessing run on the playback thread (a queued command while the thread runs,
    // at once otherwise), where every other call into the schedule comes from.
    void projectPropertiesChanged(const Archive::ObjectChangeSignal& signal);
    void setProjectFolder(const QString& folder);
    // Each frame on the engine thread: applies a released change set at once.
    void processArchiveChanges();
    uint32_t changeFlags() const;
    // A copy of the pending changes of an array (empty when none are pending).
    Archive::ArrayChangeSet pendingChanges(int32_t arrayId) const;
    void setChangeApplier(ChangeApplier applier);
    // The change bit of an array, 0 for an array the engine does not follow; whether the
    // array keeps a list of its changes.
    static uint32_t changeBitOf(int32_t arrayId, bool* keepsChanges = nullptr);

    // --- Project ----------------------------------------------------------------------
    // Builds the run-time state from the stored project of the current database: indexes,
    // driver sets with their universes, element players with their patch, playbacks and
    // curve tables. Requires the stopped state; the engine starts suspended and its first
    // frame sends no output. Objects whose id lies beyond their slot table are skipped
    // and logged.
    void loadProject(const QString& projectFolder, bool keepGroupFaders);
    // Takes all of it down again (stopped state only); the group faders stay for the next
    // load to keep or clear.
    void unloadProject();
    // Creates, builds and enters the player of a stored fixture element.
    void createElementPlayer(const Archive::ConstObjectPtr<FixtureElement>& element);
    // Unlinks the removed records of every change, then links the added ones.
    void applyPatchChanges(const std::vector<UniversePatchChange>& changes);
    void indexPixelMatrix(const Archive::ConstObjectPtr<PixelMatrix>& matrix);
    void rebuildPlaybackGroupIndex();
    const std::map<int32_t, PixelMatrixIndexEntry>& pixelMatrixIndex() const { return m_pixelMatrixIndex; }
    // The display name of an indexed timeline; empty when it is not indexed.
    QString timelineName(int32_t timelineId) const;
    void loadInteractionBindings();
    void stopScheduleAndTags();
    void startSpaceAndSceneSupport();
    void resetPlayback();

    // --- Tables -----------------------------------------------------------------------
    using TimelineTable = SlotTable<TimelinePlayback, Pellix::MAX_TIMELINE_OBJECTS>;
    using SceneTable = SlotTable<StaticScenePlayback, Pellix::MAX_STATICSCENE_OBJECTS>;
    using PlayerTable = SlotTable<PlayFixElement, Pellix::MAX_FIXEL_OBJECTS>;
    using DriverSetTable = SlotTable<OutputDrivers, Pellix::MAX_CONTROLLER_OBJECTS>;

    TimelinePlayback* timelinePlayback(int64_t id) const;
    StaticScenePlayback* scenePlayback(int64_t id) const;
    PlayFixElement* elementPlayer(int64_t id) const { return m_players.at(id); }
    PlaybackBase* enginePlayback(int index) const;
    OutputDrivers* driverSet(int64_t controllerId) const { return m_driverSets.at(controllerId); }
    // Filled by the project load and the change intake (playback thread or stopped engine).
    TimelineTable& timelines() { return m_timelines; }
    SceneTable& scenes() { return m_scenes; }
    PlayerTable& players() { return m_players; }
    DriverSetTable& driverSets() { return m_driverSets; }
    // Creates an empty driver set for the controller in its slot; null for an id outside
    // the table.
    OutputDrivers* ensureDriverSet(int32_t controllerId);

    const Archive::ConstObjectPtr<CrossfadePath>& crossfadePath(uint32_t p) const;
    const Archive::ConstObjectPtr<DimmerCurve>& dimmerCurve(uint32_t p) const;
    const Archive::ConstObjectPtr<FxTable>& fxTable(uint32_t p) const;
    // The flat copies of those tables that the element players read every frame; players
    // are built with them. Copied again from the handles by refreshPlayCurves.
    const PlayCurves& playCurves() const { return *m_playCurves; }
    void refreshPlayCurves();

    // The fixture elements of a group, ascending; empty when the group does not exist.
    std::vector<uint32_t> elementsOfGroup(int32_t groupId) const;
    // The fixture elements of a stored fixture; empty when it does not exist.
    std::vector<uint32_t> elementsOfFixture(int32_t fixtureId) const;
    bool fixtureExists(int32_t fixtureId) const;

    void releasePlaybackFromElements(const PlaybackBase* playback, int64_t time, int32_t fade);
    void detachPlaybackFromElements(const PlaybackBase* playback);
    void raisePlaybackElements(const PlaybackBase* playback);
    void overrideFixture(int32_t fixtureId, const OverrideValues& values);
    void releaseAllInGroup(int64_t time, int32_t fade, int32_t playbackGroup, bool invert, bool timelines, bool scenes);
    void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes);
    void pauseAll();
    void resumeAll();

    // Local time of day in 10 ms units, from the system clock.
    static int64_t timeOfDay();
    // An audio input band's level (0-255) as 16.16: level * 0x10000 / 255.
    int32_t audioLevel(int bus, int band, int channel, bool peak) const;
    // A timecode input's time in 10 ms units; a frame rate of 0 or less reads as time 0
    // within the second.
    int64_t timecodeTime(int bus) const;
    // The state byte of a timecode input; 1 and 2 are a running timecode.
    uint8_t timecodeState(int bus) const
    {
        const InputReaderInterface* inputs = m_inputReader.load();
        return inputs ? inputs->timecodeState(bus) : 0;
    }

    // --- Group faders (under groupFaderMutex) ------------------------------------------
    void setIntensityMaster(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    void increaseIntensityMaster(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
    void decreaseIntensityMaster(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
    // The fader's level in percent; 100 for a key without a fader.
    int32_t intensityMasterPercent(GroupFaderKey key) const;
    // Once per frame: moves every fader towards its target, drops those that rest at full
    // and reports the groups and spaces that changed.
    void stepGroupFaders(int64_t engineTime);
    // Attach the fader to, and detach it from, the element players (and for a space master
    // the space engine) it scales. No lock of their own: the callers hold
    // groupFaderMutex, or run on the playback thread, which alone changes the map.
    void addGroupFader(GroupFaderKey key, GroupFader& fader);
    void removeGroupFader(GroupFaderKey key, GroupFader& fader);
    // Detaches (false) or attaches (true) every space master, around a change of spaces.
    void reattachSpaceMasters(bool attach);
    // The fader of the key, null when there is none (playback thread, or a stopped engine).
    const GroupFader* groupFader(GroupFaderKey key) const;

    // --- Indexes (under the index lock) -------------------------------------------------
    int32_t timelineIndex(int32_t userNumber) const;
    int32_t sceneIndex(int32_t userNumber) const;
    int32_t fixtureIdFromUserNumber(int32_t userNumber) const;
    int32_t groupIdFromUserNumber(int32_t userNumber) const;
    int32_t playbackGroupIdFromUserNumber(int32_t userNumber) const;
    int32_t groupIdFromName(const std::string& name) const;
    void updateIndexes(const std::function<void(PlaybackIndexes&)>& change);

    // --- Parts and neighbours -----------------------------------------------------------
    SpaceEngine& spaceEngine() const { return *m_spaceEngine; }
    TagEngine& tagEngine() const { return *m_tagEngine; }
    ScheduleEngine& scheduleEngine() const { return *m_scheduleEngine; }
    // The sun-event calculator of the schedule (playback thread, or a stopped engine).
    AstronomicalEventCalculator& calculator() const { return *m_calculator; }
    InteractionRegistry& interactions() const { return *m_interactions; }
    const PlaybackProjectReader& projectReader() const { return *m_projectReader; }
    // Replace a part (stopped engine only).
    void setSpaceEngine(std::unique_ptr<SpaceEngine> engine);
    void setTagEngine(std::unique_ptr<TagEngine> engine);
    void setProjectReader(std::unique_ptr<PlaybackProjectReader> reader);
    void setEnginePlayback(int index, std::unique_ptr<PlaybackBase> playback);
    // Registered by their subsystems; none (the default) leaves the step out.
    void setTriggerManager(TriggerManagerInterface* manager) { m_triggerManager.store(manager); }
    TriggerManagerInterface* triggerManager() const { return m_triggerManager.load(); }
    void setIoModuleClock(IoModuleClockInterface* clock) { m_ioModuleClock.store(clock); }
    void setInputReader(const InputReaderInterface* reader) { m_inputReader.store(reader); }

    // Recursive: a query made on the playback thread while it applies changes (a trigger
    // or script reached from the change intake) must not lock itself out.
    std::recursive_mutex& changeMutex() const { return m_changeMutex; }
    std::mutex& groupFaderMutex() const { return m_groupFaderMutex; }

    // False, with a log entry, for an id at or beyond the table's size.
    static bool fitsTable(uint64_t objectId, size_t tableSize, const char* what);

private:
    void loadIndexes();
    static void enterTimeline(PlaybackIndexes& indexes, int32_t id, const Timeline& timeline);
    static void enterScene(PlaybackIndexes& indexes, int32_t id, int32_t userNumber);
    void addTimelinePlayback(uint32_t id, const Cuelist& cuelist);
    void addScenePlayback(const Archive::ConstObjectPtr<StaticScene>& scene);
    void reloadCurveTables();
    // Fills the pools and buffers the frames take from with room for what the loaded
    // project's players, timelines and `universes` output universes can hold at once: a
    // show's frames then allocate nothing, the first play of a cue included.
    void reserveFrameMemory(size_t universes);
    // The change pass, step by step (changeMutex held).
    struct ChangePass;
    void applyArchiveChanges(uint32_t flags, std::map<int32_t, Archive::ArrayChangeSet>& pending);
    void applyControllerChanges(const Archive::ArrayChangeSet& changes, ChangePass& pass);
    void applyElementChanges(const Archive::ArrayChangeSet& changes);
    void applyUniverseChanges(const Archive::ArrayChangeSet& changes, ChangePass& pass);
    void applyFixtureChanges(const Archive::ArrayChangeSet& changes);
    void applyGroupChanges(const Archive::ArrayChangeSet& changes);
    void applyCuelistChanges(const Archive::ArrayChangeSet& changes);
    void applyTimelineChanges(const Archive::ArrayChangeSet& changes);
    void applyStaticSceneChanges(const Archive::ArrayChangeSet& changes);
    void applyPixelMatrixChanges(const Archive::ArrayChangeSet& changes);
    // Spaces, scenes and tags, after the content arrays; then, after the schedule's steps,
    // the tag engine's rebuild and the interaction bindings.
    void applySpaceAndTagChanges(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending);
    void finishChangePass(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending);
    // The stored patch records of the elements, per universe, as removed and added again.
    std::vector<UniversePatchChange> patchOfElements(const std::set<uint32_t>& elements) const;
    // Clears the channels linked to the element.
    void unlinkElement(uint32_t elementId);
    // Links the elements' channels again, to their players' present parameters.
    void relinkElements(const std::set<uint32_t>& elements);
    void run();
    void executeQueuedCommands();
    void dropQueuedCommands();
    // The schedule's steps of the change pass (changeMutex held).
    void applyScheduleChanges(uint32_t flags, const std::map<int32_t, Archive::ArrayChangeSet>& pending);
    // The schedule's share of a project-properties change, on the playback thread.
    void processProjectProperties();
    static int64_t scaled(int32_t rate, uint64_t rawTime);

    // Clock (playback thread, or any thread while stopped).
    uint64_t m_rawFrameTime = 0;
    std::atomic<int64_t> m_engineTime{0};
    std::array<Archive::ConstObjectPtr<CrossfadePath>, Pellix::MAX_CROSSFADEPATH_OBJECTS> m_crossfadePaths;
    std::array<Archive::ConstObjectPtr<DimmerCurve>, Pellix::MAX_DIMMERCURVE_OBJECTS> m_dimmerCurves;
    std::array<Archive::ConstObjectPtr<FxTable>, Pellix::MAX_FXTABLE_OBJECTS> m_fxTables;
    std::unique_ptr<PlayCurves> m_playCurves;
    std::unique_ptr<AstronomicalEventCalculator> m_calculator;
    int32_t m_rate = EngineFixed::ONE;
    int32_t m_savedRate = EngineFixed::ONE;
    int64_t m_timeOffset = 0;
    bool m_clockPaused = false;
    QString m_frameArrayFolder;

    // Thread.
    std::thread m_thread;
    std::atomic<bool> m_hasThread{false};
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<bool> m_stopRequested{true};
    ThreadLauncher m_threadLauncher;
    int32_t m_framePeriod = DEFAULT_FRAME_PERIOD;
    bool m_skipNextFlush = true;
    std::atomic<bool> m_suspended{false};
    std::atomic<bool> m_timelineSimulationMode{false};
    // The editor's Play of a timeline the engine has no playback for yet (the edit that makes
    // it not yet applied): started in the first frame that has it, unless released before.
    // Playback thread only.
    struct PendingStart
    {
        int32_t timelineId = -1;
        int32_t fade = 0;
    };
    PendingStart m_pendingSimulationStart;
    void startPendingSimulation();
    bool m_cuePreparation = true;
    int32_t m_timeSourceMode = 0;

    // Command queue.
    mutable std::mutex m_queueMutex;
    std::condition_variable m_frameSignal;
    uint32_t m_frameCounter = 0;
    std::deque<PlaybackCommand> m_commandQueue;
    // Set by the playback thread while it executes the queue (queueMutex held), so that a
    // command queued from inside a command joins the queue instead of locking again.
    bool m_executingCommands = false;

    // Group faders.
    mutable std::mutex m_groupFaderMutex;
    std::map<GroupFaderKey, GroupFader> m_groupFaders;

    // Slot tables.
    TimelineTable m_timelines;
    SceneTable m_scenes;
    DriverSetTable m_driverSets;
    PlayerTable m_players;
    WalkTrail m_walkTrail;
    std::array<std::unique_ptr<PlaybackBase>, ENGINE_PLAYBACK_COUNT> m_enginePlaybacks;

    // Indexes.
    mutable std::mutex m_indexMutex;
    PlaybackIndexes m_indexes;
    std::map<int32_t, PixelMatrixIndexEntry> m_pixelMatrixIndex;

    // Parts.
    std::unique_ptr<InteractionRegistry> m_interactions;
    std::unique_ptr<SpaceEngine> m_spaceEngine;
    std::unique_ptr<TagEngine> m_tagEngine;
    std::unique_ptr<ScheduleTagLinks> m_scheduleTagLinks;
    std::unique_ptr<ScheduleEngine> m_scheduleEngine;
    std::unique_ptr<PlaybackProjectReader> m_projectReader;
    std::atomic<TriggerManagerInterface*> m_triggerManager{nullptr};
    std::atomic<IoModuleClockInterface*> m_ioModuleClock{nullptr};
    std::atomic<const InputReaderInterface*> m_inputReader{&InputBlock::instance()};

    // Change intake.
    mutable std::recursive_mutex m_changeMutex;
    uint32_t m_changeFlags = 0;
    std::map<int32_t, Archive::ArrayChangeSet> m_pendingChanges;
    ChangeApplier m_changeApplier;
};
