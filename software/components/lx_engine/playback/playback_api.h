#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDate>
#include <QString>
#include <QTime>

#include "playback/group_fader.h"
#include "playback/override_values.h"
#include "playback/space_engine.h"
#include "stream/bitvector.h"

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

class Look;
struct DaliElementOutput;
struct ElementOutput;
struct ParameterDescription;

// The thread-safe facade through which every other subsystem drives and observes the
// playback engine. A routed call made on another thread while the engine runs becomes a
// command executed in the next frame; made on the playback thread, or while the engine has
// no thread, it acts at once, with the same effect. Queued calls always go through the
// queue (dropped while the engine has no thread). Queries read under the engine's locks.
//
// Ids are project object ids, times engine time units (10 ms), levels, rates and fractions
// 16.16, and a fade or delay of 0x7fffffff means the object's own.
namespace PlaybackAPI {

// --- Timelines and scenes ---------------------------------------------------------------
void startTimeline(int32_t timelineId, int64_t startTime);
// Timeline simulation only: starts at engine time and waits two frames.
void startTimelineAndWait(int32_t timelineId, int32_t firstCueFade);
void releaseTimeline(int32_t timelineId, int32_t fade, int64_t time);
void releaseTimelineAndWait(int32_t timelineId);
// Releases a running timeline, starts a stopped one (with the fade as first-cue fade).
// True when this call started the timeline at once; false when it released it or queued.
bool toggleTimeline(int32_t timelineId, int32_t fade, int64_t time);
void pauseTimeline(int32_t timelineId, int64_t time);
void resumeTimeline(int32_t timelineId, int64_t time);
void setTimelineRate(int32_t timelineId, int64_t time, int32_t rate);
void setTimelinePosition(int32_t timelineId, int64_t time, int32_t position);
void setTimelinePositionFraction(int32_t timelineId, int64_t time, int32_t fraction);
void startScene(int32_t sceneId, int64_t time);
void releaseScene(int32_t sceneId, int32_t fade, int64_t time);
// True when this call started the scene at once.
bool toggleScene(int32_t sceneId, int64_t time, int32_t fade);
void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes);
void releaseAllInGroup(int64_t time, int32_t fade, int32_t playbackGroupId, bool invert, bool timelines, bool scenes);
void pauseAll(int64_t time);
void resumeAll(int64_t time);

// --- Overrides, previews and masters ----------------------------------------------------
// Each returns true, queueing nothing, when its target does not exist (or has no fixture
// elements), leaving the message to the caller.
bool setFixtureOverride(int32_t fixtureId, const OverrideValues& values);
bool setGroupOverride(int32_t groupId, const OverrideValues& values);
bool clearFixtureOverride(int32_t fixtureId, int32_t fade);
bool clearGroupOverride(int32_t groupId, int32_t fade);
// Releases the override playback; returns 0.
int clearOverrides(int32_t fade);
// The engine shares the look; the caller must not change it afterwards.
void previewLook(std::shared_ptr<const Look> look, bool instant);
void clearPreview();
void setPreviewSpace(int32_t spaceId);
void setMasterIntensity(GroupFaderKey key, int64_t startTime, int32_t level, int32_t fade, int32_t delay);
void increaseIntensity(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
void decreaseIntensity(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay);
void setVolume(uint8_t volume);

// --- Spaces, tags and schedules ---------------------------------------------------------
// 0 when queued, else the space engine's result.
int32_t startSpaceScene(int32_t sceneId, int32_t fade, int64_t startTime);
int setSpaceOverride(OverrideTarget target, const OverrideValues& values);
// A fade of 0x7fffffff clears at once (0) on either path; returns 0.
int clearOverride(int32_t spaceId, int32_t fade);
void activateTag(int32_t tagId, int64_t value);
void setScheduleSuppressed(bool suppressed);

// --- Clock and simulation ---------------------------------------------------------------
// The waiting calls return after two further frames have begun (or when the engine stops);
// they are for the GUI thread, never the playback thread.
void waitForEngine();
void resetSimulation();
void clearSimulation(bool wait);
void pauseClock(bool paused);
void setClockRate(int32_t rate);
void jumpTime(int32_t timelineId, int32_t delta);
void setDateTime(const QDate& date, const QTime& time);
void suspendEngine();
void resumeEngine();
void setTimelineSimulationMode(bool on);

// --- Project and engine lifecycle -------------------------------------------------------
void loadProject(const QString& projectFolder, bool keepGroupFaders);
void unloadProject();
void loadInteractionBindings();
// False when the playback thread could not be started (the engine stays stopped).
bool startEngine();
void stopEngine();
void queueArchiveChanges(const Archive::ArrayChangeSignal& signal);
void syncArchiveChanges();
void projectPropertiesChanged(const Archive::ObjectChangeSignal& signal);
void setProjectFolder(const QString& folder);

// --- Playback state (under the change lock; false or 0 when there is no playback) ------
bool timelineIsRunning(int32_t timelineId);
bool timelineIsPaused(int32_t timelineId);
bool timelineIsOnstage(int32_t timelineId);
bool timelineIsReleased(int32_t timelineId);
bool timelineIsHoldingAtEnd(int32_t timelineId);
bool timelineIsRunningOrHolding(int32_t timelineId);
bool sceneIsStarted(int32_t sceneId);
bool sceneIsOnstage(int32_t sceneId);
bool sceneIsReleased(int32_t sceneId);
// Milliseconds.
int64_t timelinePosition(int32_t timelineId);
// Flags: 1 running, 2 paused, 4 holding, 8 onstage, 16 released, 32 rate other than 1.0.
enum TimelineStateFlag : uint8_t { Running = 1, Paused = 2, Holding = 4, Onstage = 8, Released = 16, RateChanged = 32 };
bool timelineState(int32_t timelineId, uint8_t& flags, int64_t& positionMs, int32_t& source);
uint16_t timelineAudioBand(int32_t timelineId);
uint16_t timelineAudioChannel(int32_t timelineId);
bool timelineAudioPeak(int32_t timelineId);
int32_t timelineSourceBus(int32_t timelineId);
int32_t timelineTimeOffset(int32_t timelineId);
// Playback group -1 matches any group.
bool anySceneOnstageInGroup(int32_t playbackGroupId);
bool anyTimelineOnstageInGroup(int32_t playbackGroupId);
bool anyTimelinePausedInGroup(int32_t playbackGroupId);
bool anyTimelineHoldingAtEndInGroup(int32_t playbackGroupId);
bool anyTimelineRunningInGroup(int32_t playbackGroupId);

// --- Timeline time sources (under the change lock) --------------------------------------
// Source 0 (engine time) or 1 (time of day) only.
void setTimelineDefaultSource(int32_t timelineId, int32_t source);
// Bus 100-111 only.
void setTimelineTimecodeSource(int32_t timelineId, int32_t bus, int32_t offset);
// Bus 200-203 only, and only when the bus has at least `band` bands.
void setTimelineAudioSource(int32_t timelineId, int32_t bus, uint16_t band, uint16_t channel, bool peak);

// --- Other queries and lookups ----------------------------------------------------------
int64_t engineTime();
int32_t timelineLength(int32_t timelineId);
// Percent.
int32_t getIntensityMaster(GroupFaderKey key);
SpaceState spaceState(int32_t spaceIndex);
// A copy of the space's scene list; empty for an id of 30 or more.
std::vector<int32_t> sceneIdsOfSpace(int32_t spaceId);
void activeTags(bitvector& tags);
bool scheduleSuppressed();
int32_t timelineIndex(int32_t userNumber);
int32_t sceneIndex(int32_t userNumber);
int32_t fixtureIdFromUserNumber(int32_t userNumber);
int32_t groupIdFromUserNumber(int32_t userNumber);
int32_t playbackGroupIdFromUserNumber(int32_t userNumber);
// Exact, case-sensitive comparison of the UTF-8 bytes.
int32_t groupIdFromName(const std::string& name);
// Copies the current level of every channel of the universe, taken under the change lock;
// false (levels emptied) when the universe, its controller's driver set or its driver does
// not exist.
bool getChannelValue(int32_t universeId, std::vector<uint8_t>& levels);
bool parkChannel(int32_t universeId, int32_t channel, uint8_t level);
void unparkChannel(int32_t universeId, int32_t channel);
// The engine has no switch per output protocol: returns false, changing nothing, so the
// caller can tell the user the request was not carried out.
bool setOutputEnabled(uint16_t protocolKind, bool disable);
void elementOutput(int32_t elementId, int32_t parameterId, ElementOutput& output);
void daliElementOutput(DaliElementOutput& output, int32_t elementId, int32_t parameterId);
void elementParameterValue(int32_t elementId, int32_t parameterId, ParameterDescription& output);
// elementParameterValue for count (element, parameter) pairs under one hold of the locks:
// outputs[i] is the value of parameterIds[i] of elementIds[i].
void elementParameterValues(const int32_t* elementIds, const int32_t* parameterIds, ParameterDescription* outputs,
                            size_t count);

} // namespace PlaybackAPI
