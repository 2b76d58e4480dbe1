#pragma once

#include <cstdint>
#include <optional>

#include "playback/astro_clock.h"
#include "stream/bitvector.h"

namespace Archive {
class ObjectBase;
}

// What the playback engine needs of neighbouring subsystems, as interfaces those
// subsystems implement and register with the engine. The program registers the trigger
// manager and the IO-module clock as a project opens; an engine without them (a test's)
// fires no trigger and ticks no module.

// The global trigger manager: ticked once per frame on the engine thread, where the
// triggers fire and their actions call PlaybackAPI; reset by the simulation reset. The
// playbacks raise their trigger events through the rest.
class TriggerManagerInterface
{
public:
    virtual ~TriggerManagerInterface() = default;
    virtual void tick(int argument) = 0;
    virtual void reset() = 0;
    virtual void raiseTimelineStarted(int32_t timelineId, int32_t flag, int32_t delay) = 0;
    virtual void dispatchTimelineEnd(int32_t timelineId, int32_t delay) = 0;
    virtual void raiseTimelineFlag(int32_t timelineId, uint16_t flagId, int64_t engineTime) = 0;
    virtual void raiseTimelineEnded(int32_t timelineId, int32_t flag, int32_t delay) = 0;
    virtual void raiseSceneStarted(int32_t sceneId, int32_t delay) = 0;
    virtual void raiseSceneEnded(int32_t sceneId, int32_t delay) = 0;
};

// The IO-module runtime's clock input: the engine time of every frame.
class IoModuleClockInterface
{
public:
    virtual ~IoModuleClockInterface() = default;
    virtual void timeTick(int64_t engineTime) = 0;
};

// The timecode and audio inputs of the machine, as the engine reads them for timeline
// playbacks that follow an external time source. The default is the all-zero input: every
// level 0, every timecode 00:00:00 frame 0 at 24 frames per second.
class InputReaderInterface
{
public:
    struct Timecode
    {
        uint8_t hours = 0;
        uint8_t minutes = 0;
        uint8_t seconds = 0;
        uint8_t frames = 0;
    };
    virtual ~InputReaderInterface() = default;
    // 0-255 of audio bus 0-3, band 0-30, channel (0 left, 2 the mean, else right), from the
    // peaks or the levels.
    virtual uint8_t audioLevel(int bus, int band, int channel, bool peak) const = 0;
    virtual Timecode timecode(int bus) const = 0;
    // The state byte of a timecode bus; states 1 and 2 are a running timecode.
    virtual uint8_t timecodeState(int) const { return 0; }
    // Frames per second of the bus.
    virtual int timecodeFrameRate(int bus) const = 0;
};

// Reads of project objects that the engine reaches through this interface: the project
// properties, groups, cue lists, the playback groups of scenes and timelines, the
// controllers of universes and the spaces of scenes, all from the current database. The
// engine's tests hand in readers of their own; the program runs with this one.
class PlaybackProjectReader
{
public:
    virtual ~PlaybackProjectReader() = default;
    // The site's latitude and longitude from the project properties; false without them
    // or while either coordinate is unset.
    virtual bool siteLocation(AstroClock::Angle& latitude, AstroClock::Angle& longitude) const;
    // The priority the project properties give the override playback.
    virtual int32_t overridePriority() const;
    // Sets, in a set of 2000 bits, the fixture elements of the group and its members;
    // leaves it empty when the group does not exist.
    virtual void collectGroupElements(int32_t groupId, bitvector& elements) const;
    // The time of the last cue of the timeline's cue list; 0 without cues.
    virtual int32_t lastCueTime(int32_t timelineId) const;
    // The playback group of a stored static scene (array 6) or timeline (array 14); none
    // when the object does not exist.
    virtual std::optional<int32_t> playbackGroupOf(int32_t arrayId, int32_t objectId) const;
    // The controller a universe (array 30) belongs to; -1 for none.
    virtual int32_t controllerOfUniverse(int32_t universeId) const;
    // The space index of a version of a scene (array 48); -1 when it is in no space or is
    // not a scene.
    virtual int32_t spaceOfSceneObject(const Archive::ObjectBase& scene) const;
    // The space index of a stored scene (array 48); -1 when the scene is missing.
    virtual int32_t spaceOfScene(int32_t sceneId) const;
};
