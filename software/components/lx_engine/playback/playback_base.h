#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/object_ptr.h"
#include "core/date_time.h"
#include "playback/dali_table.h"
#include "playback/override_values.h"
#include "programming/look.h"
#include "stream/bitvector.h"

class Look;
struct DaliEl;
class PlayEl;
class PlayFixElement;
struct PlayElDeleter;
using PlayElPtr = std::unique_ptr<PlayEl, PlayElDeleter>;
struct PreparedLook;
class PlayParam;
class PlaybackEngine;
struct Lkel;
struct LookContext;
class StaticScene;
class Cuelist;
class Timeline;

// A number or flag of a playback that the playback thread writes while other threads read
// it (the state queries and the window's clock of a timeline, under the change lock, which
// the playback thread does not take for a frame): held in a relaxed atomic so that the two
// never race, a plain load and store where the frame reads it. It reads and assigns like
// the value it stands for.
template <class T>
class SharedNumber
{
public:
    explicit SharedNumber(T value = T{}) : m_value(value) {}
    SharedNumber(const SharedNumber& other) : m_value(T(other)) {}
    SharedNumber& operator=(const SharedNumber& other)
    {
        *this = T(other);
        return *this;
    }
    SharedNumber& operator=(T value)
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};

using StateFlag = SharedNumber<bool>;

// The clock of one media cue of a playback: the video and sequence play elements of the
// cue step by it. The playback and the elements using it share it, so an element never
// reads a clock whose playback is gone; the playback drops it from its list at the first
// frame at which no element uses it.
struct VideoTimer
{
    // Playback position at which the cue started.
    int32_t startTime = 0;
    // Position minus startTime, never negative; updated every frame.
    int32_t elapsed = 0;
    // Play elements using the clock.
    int32_t users = 0;
    // Key of the look that created it.
    int32_t cueKey = 0;

    // The clock's time for the effect timing of the elements stepping by it.
    int32_t time() const { return elapsed; }
};

// The effect clock of a playback's play elements: the playback's elapsed media time, the
// engine's raw frame time or the playback position (by the playback's flags) less the
// media time captured at its start.
struct FxTimer
{
    int32_t mediaStartTime = 0;
    int32_t mediaElapsed = 0;

    int32_t time() const { return mediaElapsed; }
};

// What the parameters' walks work out alike for this playback's elements within a frame:
// the elements of one cue fade and run their effect in step, so that thousands of
// parameters would each work out the same crossfade curve and effect phase. The walk keeps
// the last two results of each, keyed by everything they are computed from and by the
// version of the curve tables (see play_el_walk.h), so that a hit gives exactly what the
// working out would.
struct WalkMemo
{
    // Each key packs two 32-bit inputs: a fade's elapsed time and fade time, an effect's
    // period and phase offset.
    struct Fade
    {
        const void* path = nullptr;
        uint64_t timing = 0;
        int32_t fraction = 0;
        int32_t curve = 0;
    };
    struct Effect
    {
        const void* table = nullptr;
        uint64_t timing = 0;
        int32_t curve = 0;
    };
    // A fade's position alone, which the elements below a fading winner weigh their
    // effects by: a division each, and the same one for every element of a cue.
    struct Position
    {
        uint64_t timing = 0;
        int32_t fraction = 0;
    };
    uint32_t version = 0;
    // The effect clock's time the effects were worked out at.
    int32_t effectTime = 0;
    uint8_t nextFade = 0;
    uint8_t nextEffect = 0;
    uint8_t nextPosition = 0;
    Fade fades[2];
    Effect effects[2];
    Position positions[2];
};

// One running source of look elements: a timeline, a static scene, the override
// playback or the preview playback. It keeps a clock, a rate-scaled position derived from
// engine time whose pauses and rate changes stay continuous, and its running and onstage
// state; the values it plays live in the play elements it hands to the fixture elements'
// parameters, so releasing and stopping act on those through the engine.
//
// Every operation runs on the engine thread. Times are engine units of 10 ms, rates 16.16.
class PlaybackBase
{
public:
    // Media of a playback with this flag follow the raw frame time, not engine time.
    static constexpr uint32_t FollowsRawTime = 0x1;
    static constexpr uint32_t DEFAULT_RELEASE_FADE = 200;

    explicit PlaybackBase(uint32_t flags = 0, int16_t priority = 0, uint32_t objectId = 0)
        : flags(flags), priority(priority), objectId(objectId)
    {
    }
    // Frees the cue clocks still listed (elements still holding one keep it alive).
    virtual ~PlaybackBase() = default;
    PlaybackBase(const PlaybackBase&) = delete;
    PlaybackBase& operator=(const PlaybackBase&) = delete;

    // The engine whose time, elements and events the playback uses; null plays alone (the
    // clock then stands at time 0 and element-wide operations do nothing).
    PlaybackEngine* engine = nullptr;

    // One frame of the playback at the engine's current time: update, latch onstage, the
    // media clock and the cue clocks.
    virtual void tick();
    // Back to normal speed at position 0, then as tick.
    virtual void reset();
    // Ends at once, dropping its elements.
    virtual void stop();
    // Removes every play element of the playback at once.
    virtual void clearElements();
    // Recomputes the source time and the position.
    virtual void update();
    // Releases the playback's elements at the position with the fade (OWN_TIME: the
    // default); delay dates the trigger event, keepRunning leaves it running, explicit marks
    // a release asked for by a command.
    virtual void release(int64_t time, int32_t delay, int32_t fade, bool keepRunning, bool isExplicit);
    // Releases at the position of the engine time with the fade.
    virtual void releaseAt(int64_t time, int32_t fade);
    // Plays a look with the fade under a key (-1 for none).
    virtual void playLook(const std::shared_ptr<const Look>& look, int32_t fade, int32_t key);
    // Applies a look from the start time under the key with the fade (OWN_TIME: each
    // element's own), placing elements beside this playback's own when samePlayback is set
    // and reusing the cue clock of the key when reuseClock is set.
    virtual void applyLook(const Look& look, int32_t startTime, int32_t key, int32_t fade, bool samePlayback,
                           bool reuseClock);
    // Applies override values to the fixture elements of the list; -2 values of the later
    // elements take the first one's level.
    virtual void applyOverrideToList(const std::vector<uint32_t>& elementIds, const OverrideValues& values);
    void applyOverrideToSet(const bitvector& fixels, const OverrideValues& values);
    void applyOverrideToListInSet(const std::vector<uint32_t>& elementIds, const bitvector& fixels,
                                  const OverrideValues& values);
    // Override values on one fixture element: levels 16.16, -1 leaves a parameter alone,
    // -2 keeps its current level (reported into readBack), -3 takes its default.
    void applyOverride(int32_t fixel, int32_t fade, uint8_t path, const OverrideValues& values,
                       OverrideValues* readBack);
    // A plain value element at once, in front of the elements of equal priority.
    void addValueElement(int32_t value, int32_t fade, uint8_t path, uint32_t direction, PlayFixElement& player,
                         PlayParam& param);
    // The DALI values of a static scene's look; played by DALI element players only.
    void applyDaliLook(uint32_t sceneId, int32_t fade);
    // A DALI table, each entry with its own fade code unless the fade is not OWN_TIME.
    void applyDaliLook(const DaliTable& table, int32_t fade);
    // A DALI table (fixture element id -> values); a fade other than OWN_TIME (INT_MAX)
    // replaces every entry's fade-time code by its own.
    void applyDaliLook(const std::map<uint32_t, DaliEl>& table, int32_t fade);
    // One entry: a DALI level element on each parameter the entry sets, then the DALI
    // records of the entry (DALI players only). A code of -1 keeps the entry's own.
    void applyDaliValues(int64_t fixel, const DaliEl& values, int fadeCode);

    // The position of a source time at the current rate; normal speed adds without rounding.
    int64_t positionAt(int64_t time) const;
    // When set, only the fixture elements whose bit is set are touched by the playback.
    void setFixelMask(std::shared_ptr<const bitvector> mask) { fixelMask = std::move(mask); }
    // Whether the fixture element may be touched (an id beyond the mask is outside it).
    bool masks(int64_t fixelId) const;
    // A new cue clock at the start time for the look key, listed with the playback.
    std::shared_ptr<VideoTimer> addCueClock(int32_t startTime, int32_t cueKey);
    bool released() const { return hasStarted && !running; }

    // Sets up to `budget` more look elements of a look that applyLook will soon be asked
    // to play with these arguments (see PreparedLook); `owner` keeps the look alive. A
    // look other than the one being set up starts the set-up afresh.
    void prepareLook(std::shared_ptr<const void> owner, const Look& look, int32_t startTime, int32_t fade,
                     bool samePlayback, size_t budget);
    // The look being set up, or null; how many of its look elements are gone through.
    const Look* preparedLook() const;
    size_t preparedElements() const;
    void discardPreparedLook();
    // Room for setting up looks of up to `lookElements` look elements, made ahead (when the
    // project is loaded) instead of by the frame that sets up the first such look.
    void reservePreparedLook(size_t lookElements);
    // The looks played from their set-up.
    uint32_t preparedLooksPlayed = 0;

private:
    // Inline: the look application, their one user, asks them for every look element.
    inline PlayFixElement* playerOf(int64_t fixelId) const;
    inline uint32_t keyOf(const Lkel& lkel, const LookContext& ctx) const;
    bool selectFixel(int32_t id, LookContext& ctx);
    // Asks the memory system for what adding the look elements after `at` will read.
    void prefetchAhead(const std::vector<Lkel>& lkels, size_t at, LookContext& ctx) const;
    // The player of the look element when it is the first of its fixture element.
    const PlayFixElement* firstPlayerAt(const std::vector<Lkel>& lkels, size_t at) const;
    void flushFixel(LookContext& ctx);
    void addLookElement(const Lkel& lkel, LookContext& ctx);
    void addReference(const Lkel& lkel, LookContext& ctx);
    void addFrameReference(const Lkel& lkel, LookContext& ctx, PlayParam& param);
    void addPixelMatrix(const Lkel& lkel, LookContext& ctx);
    void addDmxRecording(const Lkel& lkel, LookContext& ctx);
    const std::vector<uint32_t>* sequenceValues(const Lkel& lkel, const LookContext& ctx) const;
    std::shared_ptr<VideoTimer> ensureCueClock(LookContext& ctx);
    // The plain value element of a look element on the parameter.
    PlayElPtr valueElementOf(const Lkel& lkel, uint32_t key, PlayParam& param, const LookContext& ctx);
    // The media phase reference of a look started at the time.
    int32_t mediaOffsetAt(int32_t startTime) const;
    // Plays the look from its set-up when that still holds for the context; false (the
    // set-up dropped) when it does not.
    bool playPrepared(const Look& look, LookContext& ctx);

    struct PreparedLookDeleter
    {
        void operator()(PreparedLook* prepared) const;
    };
    std::unique_ptr<PreparedLook, PreparedLookDeleter> m_prepared;

public:

    uint32_t flags = 0;
    int16_t priority = 0;
    uint32_t releaseFadeTime = DEFAULT_RELEASE_FADE;
    uint16_t audioBand = 0;
    // 0 left, 1 right, 2 both.
    uint16_t audioChannel = 2;
    StateFlag audioPeak{false};
    // Timeline options carried along and not used by the playback.
    uint16_t timelineOption1 = 120;
    uint8_t timelineOption2 = 4;
    uint8_t timelineOption3 = 4;
    // 0 engine time, 1 time of day, 100-111 timecode input, 200-203 audio bus.
    int32_t timeSource = 0;
    int32_t timeOffset = 0;
    std::vector<std::shared_ptr<VideoTimer>> cueClocks;
    StateFlag running{false};
    StateFlag onstage{false};
    StateFlag hasStarted{false};
    uint32_t objectId = 0;
    // Source time at which the current rate took effect.
    int64_t rateBaseTime = 0;
    // The source time of the current frame, after the pause offset.
    int64_t sourceTime = 0;
    // The source time at which the position was last computed.
    int64_t heldTime = 0;
    // Time during which the playback did not advance.
    int64_t pauseOffset = 0;
    // 16.16 playback rate.
    int32_t rate = 0x10000;
    int64_t positionAtBase = 0;
    // Engine time units into the playback's own time.
    int64_t position = 0;
    std::shared_ptr<const bitvector> fixelMask;
    // The clock of the effects of this playback's play elements.
    FxTimer fxTimer;
    // The fade curves and effect phases the walks share (see WalkMemo).
    WalkMemo walkMemo;
    // Set by any play element of the playback that produced output in the current frame.
    bool outputThisFrame = false;
    // Counts the looks the playback played: the high half of its play elements' keys.
    uint16_t lookCounter = 0;
};

// What a timeline playback plays: the cues compiled from a timeline, in ascending time,
// each a look with its time (10 ms units from the timeline's start) and the macros that
// run when the cue is reached.
struct PlayCueMacro
{
    static constexpr uint32_t FLAG = 2;
    static constexpr uint32_t DALI = 5;
    static constexpr uint32_t SYNC = 6;
    uint32_t kind = 0;
    uint64_t argument = 0;
    // Kind 5: the DALI output record the macro sends.
    std::array<uint8_t, 13> dali{};
};

struct PlayCue
{
    Look look;
    int32_t time = 0;
    std::vector<PlayCueMacro> macros;
};

struct PlayCuelist
{
    std::vector<PlayCue> cues;
};

// A flag of the timeline as time synchronisation reads it: its time in ms and its
// synchronisation reference (low 16 bits 0xFFFF: the flag's own time).
struct TimelineSyncFlag
{
    uint32_t id = 0;
    int32_t timeMs = 0;
    uint32_t reference = 0xFFFF;
};

// One point of a timeline's waypoint sections: the reference that names it (section key
// high, point key low), its time kind (0 sunrise, 1 sunset, 3 civil dawn, 4 civil dusk,
// 5 nautical dawn, 6 nautical dusk, others the current local time), its offset in minutes
// and its section's window in ms since midnight (INT_MAX: no bound).
struct TimedSyncPoint
{
    uint32_t reference = 0;
    uint8_t kind = 255;
    int16_t offset = 0;
    int32_t windowStart = INT_MAX;
    int32_t windowEnd = INT_MAX;
};

// The playback of one timeline (array 14), in the engine's slot of the timeline's id. It
// follows its time source, plays each cue's look as the position passes it, runs the
// cue's macros and ends, loops, holds or halts by the timeline's flags.
class TimelinePlayback : public PlaybackBase
{
public:
    // Timeline flags.
    static constexpr uint32_t MacrosOnlyAtEnd = 0x2;
    static constexpr uint32_t Loop = 0x4;
    static constexpr uint32_t ExternalEndReleases = 0x8;
    static constexpr uint32_t ReleaseHaltsTimecode = 0x10;
    static constexpr uint32_t EndKeepsLook = 0x20;

    using PlaybackBase::PlaybackBase;

    void stop() override;
    void clearElements() override;
    void update() override;
    void release(int64_t time, int32_t delay, int32_t fade, bool keepRunning, bool isExplicit) override;

    // Starts at the time; a first-cue fade of OWN_TIME keeps the first cue's own fade.
    virtual void start(int64_t time, int32_t firstCueFade);
    virtual void setPaused(bool paused);
    virtual void setRate(int32_t rate);
    // Moves to a position measured from the start of the run.
    virtual void setPosition(int32_t position);
    // Moves to a 16.16 fraction of the time of the last cue; nothing while the timeline
    // follows an external time source.
    virtual void moveToFraction(int32_t fraction);
    // A backward jump of the clock limited so that it goes back no further than the start
    // of the timeline's run.
    virtual int32_t clampJump(int32_t delta) const;
    // The position shown to users, in engine time units.
    virtual int64_t displayTime() const;

    // The cues changed: they are played again up to the position.
    void setCuelist(std::shared_ptr<const PlayCuelist> cues);
    // Takes the options, source offset, playback group and length of the stored timeline
    // (null: the timeline is missing; no group, no length).
    void setTimeline(const Timeline* timeline);
    // The playback of a stored cue list and the timeline of the same id.
    static std::unique_ptr<TimelinePlayback> fromCuelist(const Cuelist& cuelist, uint32_t id);
    // The engine time at which the position was (or will be) reached.
    int64_t timeForPosition(int64_t p, bool ignoreSource = false) const;
    // Adjusts the rate so that the next synchronised flag is reached at its time.
    void syncToFlag(uint64_t argument);

    // The target time of a timed synchronisation reference (a time of day in engine time
    // units) and the window it must lie in (ms since midnight; INT_MAX: no bound).
    struct SyncTarget
    {
        int64_t time = 0;
        int64_t windowStart = INT_MAX;
        int64_t windowEnd = INT_MAX;
    };
    // The time of day that a timed reference (section key high, point key low) names on
    // the local date of `now`; false when the timeline has no such point or its sun
    // event does not happen that day.
    bool timedTarget(uint32_t reference, const DateTime& now, SyncTarget& target) const;
    // The local time the timed references are resolved against.
    DateTime (*localNow)() = &DateTime::now;
    // The points of the timeline's waypoint sections, which timed references name.
    std::vector<TimedSyncPoint> syncPoints;

    std::shared_ptr<const PlayCuelist> cuelist;
    std::vector<TimelineSyncFlag> syncFlags;
    int32_t lastCueTime = 0;
    // The timeline's length in engine time units.
    int32_t length = 0;
    int32_t playbackGroup = -1;
    int32_t currentCue = -1;
    StateFlag paused{false};
    StateFlag holding{false};
    bool halted = false;
    int64_t startPosition = 0;
    SharedNumber<int64_t> positionSinceStart{0};
    int32_t firstCueFade = INT_MAX;

private:
    // The position of the last update, which says how far a frame moves.
    int64_t m_positionBefore = 0;

    bool external() const { return timeSource >= 1; }
    bool simulating() const;
    int64_t readSource() const;
    bool processCues();
    void playCue(int64_t time);
    void runMacros(int64_t at);
    bool endOfCues();
    // Sets up a share of the next cue when it comes within reach (see PreparedLook).
    void prepareNextCue();
    void begin(int64_t newStart, int32_t eventDelay, bool restart, int32_t eventFlag, int32_t fade);
    const std::vector<PlayCue>& cues() const;
};

// The playback of one static scene (array 6), in the engine's slot of the scene's id. It
// plays the scene's look once in the first frame after a start whose position is above 0.
class StaticScenePlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;

    // Starts (restarting a running scene) with the first look's fade (OWN_TIME: its own).
    virtual void start(int64_t time, int32_t fade);
    // The scene changed: its new look plays at once with its own fade.
    void setScene(Archive::ConstObjectPtr<StaticScene> handle);
    // setScene without clearing the playback's elements, for a playback that has none to
    // clear and players that have played no frame (see PlaybackEngine::loadProject).
    void takeScene(Archive::ConstObjectPtr<StaticScene> handle);

    void update() override;
    void clearElements() override;
    void release(int64_t time, int32_t delay, int32_t fade, bool keepRunning, bool isExplicit) override;

    Archive::ConstObjectPtr<StaticScene> scene;
    bool lookApplied = false;
    int32_t firstLookFade = 0;
};

// The override playback of a space: a plain playback whose class marks it.
class OverridePlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;
};
