#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "playback/override_values.h"

class Look;

// The effect clock of a playback's play elements: the playback's elapsed media time, the
// engine's raw frame time or the playback position (by the playback's flags) less the
// media time captured at its start.
struct FxTimer
{
    int32_t mediaStartTime = 0;
    int32_t mediaElapsed = 0;

    int32_t time() const { return mediaElapsed; }
};

// One running source of look elements: a timeline, a static scene, the override
// playback or the preview playback. The engine core drives playbacks through these
// operations and reads the state below for the PlaybackAPI queries. The bodies here are
// the least the engine core needs (state flags only, no look elements); the playbacks
// themselves give them their full behaviour.
class PlaybackBase
{
public:
    // Media of a playback with this flag follow the raw frame time, not engine time.
    static constexpr uint32_t FollowsRawTime = 0x1;

    explicit PlaybackBase(uint32_t flags = 0, int16_t priority = 0) : flags(flags), priority(priority) {}
    virtual ~PlaybackBase() = default;
    PlaybackBase(const PlaybackBase&) = delete;
    PlaybackBase& operator=(const PlaybackBase&) = delete;

    // One frame of the playback at the engine's current time.
    virtual void tick() {}
    // Rewinds: the playback has not started.
    virtual void reset();
    // Ends at once, dropping its elements.
    virtual void stop();
    // Releases at the time with the fade (OWN_TIME: the playback's own release fade).
    virtual void releaseAt(int64_t time, int32_t fade);
    // Plays a look with the fade under a key (-1 for none).
    virtual void playLook(const std::shared_ptr<const Look>& look, int32_t fade, int32_t key);
    // Applies override values to the fixture elements of the list.
    virtual void applyOverrideToList(const std::vector<uint32_t>& elementIds, const OverrideValues& values);

    uint32_t flags = 0;
    int16_t priority = 0;
    bool running = false;
    bool onstage = false;
    bool hasStarted = false;
    // 16.16 playback rate.
    int32_t rate = 0x10000;
    // 0 engine time, 1 time of day, 100-111 timecode input, 200-203 audio bus.
    int32_t timeSource = 0;
    int32_t timeOffset = 0;
    uint16_t audioBand = 0;
    uint16_t audioChannel = 0;
    bool audioPeak = false;
    // Engine time units into the playback's own time.
    int64_t position = 0;
    // The clock of the effects of this playback's play elements.
    FxTimer fxTimer;
    // Set by any play element of the playback that produced output in the current frame.
    bool outputThisFrame = false;
    // Counts the looks the playback played: the high half of its play elements' keys.
    uint16_t lookCounter = 0;
};

// The playback of one timeline (array 14), in the engine's slot of the timeline's id.
class TimelinePlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;

    // Starts at the time; a first-cue fade of OWN_TIME keeps the first cue's own fade.
    virtual void start(int64_t time, int32_t firstCueFade);
    virtual void setPaused(bool paused);
    virtual void setRate(int32_t rate);
    virtual void setPosition(int32_t position);
    // Moves to a 16.16 fraction of the timeline's own length; nothing while the timeline
    // follows an external time source.
    virtual void moveToFraction(int32_t fraction);
    // A backward jump of the clock limited so that it goes back no further than the start
    // of the timeline's run.
    virtual int32_t clampJump(int32_t delta) const;
    // The position shown to users, in engine time units.
    virtual int64_t displayTime() const { return position; }

    bool paused = false;
    bool holding = false;
    int32_t playbackGroup = -1;
    // The timeline's length in engine time units, for moveToFraction.
    int32_t length = 0;
};

// The playback of one static scene (array 6), in the engine's slot of the scene's id.
class StaticScenePlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;

    // Starts (restarting a running scene) with the first look's fade (OWN_TIME: its own).
    virtual void start(int64_t time, int32_t fade);
};
