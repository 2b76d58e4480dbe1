#include "playback/playback_api.h"

#include <mutex>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "playback/engine_neighbours.h"
#include "playback/global_value_mutex.h"
#include "playback/output_drivers.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "playback/tag_engine.h"
#include "schedule/schedule_engine.h"

namespace {

using Kind = PlaybackCommand::Kind;
constexpr int32_t kOwnTime = EngineFixed::OWN_TIME;
constexpr int32_t kApiStaticSceneArray = 6;
constexpr int32_t kApiTimelineArray = 14;

PlaybackEngine& engine()
{
    return PlaybackEngine::instance();
}

// Another thread while the engine runs: the call becomes a command.
bool routesToQueue()
{
    const PlaybackEngine& e = engine();
    return e.isRunning() && !e.isPlaybackThread();
}

void send(PlaybackCommand& command, bool wait = false)
{
    engine().enqueue(command, wait);
}

PlaybackCommand timeCommand(int32_t kind, int32_t id, int64_t time, int32_t p2 = 0)
{
    PlaybackCommand command(kind);
    command.p1 = id;
    command.p0 = time;
    command.p2 = p2;
    return command;
}

// The clearing paths of overrides take "own fade" as an immediate clear, queued or not.
int32_t clearingFade(int32_t fade)
{
    return fade == kOwnTime ? 0 : fade;
}

template <class Predicate>
bool withTimeline(int32_t timelineId, Predicate predicate)
{
    std::lock_guard lock(engine().changeMutex());
    const TimelinePlayback* timeline = engine().timelinePlayback(timelineId);
    return timeline ? predicate(*timeline) : false;
}

template <class Predicate>
bool withScene(int32_t sceneId, Predicate predicate)
{
    std::lock_guard lock(engine().changeMutex());
    const StaticScenePlayback* scene = engine().scenePlayback(sceneId);
    return scene ? predicate(*scene) : false;
}

template <class Value, class Read>
Value timelineValue(int32_t timelineId, Read read)
{
    std::lock_guard lock(engine().changeMutex());
    const TimelinePlayback* timeline = engine().timelinePlayback(timelineId);
    return timeline ? static_cast<Value>(read(*timeline)) : Value{};
}

// Walks the stored objects of a playback array in id order for one playback group (-1:
// any); an object without a playback does not match.
template <class Table, class Predicate>
bool anyInGroup(const Table& table, int32_t arrayId, int32_t playbackGroupId, Predicate predicate)
{
    PlaybackEngine& e = engine();
    std::lock_guard lock(e.changeMutex());
    for (size_t id = 0; id < Table::SIZE; ++id) {
        const auto* playback = table.at(static_cast<int64_t>(id));
        if (!playback)
            continue;
        const std::optional<int32_t> group = e.projectReader().playbackGroupOf(arrayId, static_cast<int32_t>(id));
        if (!group || (playbackGroupId != -1 && *group != playbackGroupId))
            continue;
        if (predicate(*playback))
            return true;
    }
    return false;
}

bool released(const PlaybackBase& playback)
{
    return !playback.running && playback.hasStarted;
}

OutputDrivers* driverSetOfUniverse(int32_t universeId)
{
    PlaybackEngine& e = engine();
    const int32_t controllerId = e.projectReader().controllerOfUniverse(universeId);
    return controllerId < 0 ? nullptr : e.driverSet(controllerId);
}

} // namespace

namespace PlaybackAPI {

// --- Timelines and scenes ---------------------------------------------------------------

void startTimeline(int32_t timelineId, int64_t startTime)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::StartTimeline, timelineId, startTime, kOwnTime);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->start(startTime, kOwnTime);
}

void startTimelineAndWait(int32_t timelineId, int32_t firstCueFade)
{
    PlaybackCommand command(Kind::StartTimeline);
    command.p1 = timelineId;
    command.p2 = firstCueFade;
    send(command, true);
}

void releaseTimeline(int32_t timelineId, int32_t fade, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::ReleaseTimeline, timelineId, time, fade);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId)) {
        timeline->releaseAt(time, fade);
        timeline->holding = false;
    }
}

void releaseTimelineAndWait(int32_t timelineId)
{
    PlaybackCommand command(Kind::ReleaseTimeline);
    command.p1 = timelineId;
    command.p2 = 0;
    send(command, true);
}

bool toggleTimeline(int32_t timelineId, int32_t fade, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::ToggleTimeline, timelineId, time, fade);
        send(command);
        return false;
    }
    TimelinePlayback* timeline = engine().timelinePlayback(timelineId);
    if (!timeline)
        return false;
    if (timeline->running) {
        timeline->releaseAt(time, fade);
        timeline->holding = false;
        return false;
    }
    // The same first-cue fade as the queued command.
    timeline->start(time, fade);
    return true;
}

void pauseTimeline(int32_t timelineId, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::PauseTimeline, timelineId, time);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->setPaused(true);
}

void resumeTimeline(int32_t timelineId, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::ResumeTimeline, timelineId, time);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->setPaused(false);
}

void setTimelineRate(int32_t timelineId, int64_t time, int32_t rate)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::SetTimelineRate, timelineId, time, rate);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->setRate(rate);
}

void setTimelinePosition(int32_t timelineId, int64_t time, int32_t position)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::SetTimelinePosition, timelineId, time, position);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->setPosition(position);
}

void setTimelinePositionFraction(int32_t timelineId, int64_t time, int32_t fraction)
{
    if (routesToQueue()) {
        // The same length as the direct road: the last cue of the cue list the playback
        // plays, read under the change lock so that a cue-list edit is seen whole. A
        // timeline without cues or on an external source does not move.
        int32_t length = 0;
        {
            std::lock_guard lock(engine().changeMutex());
            const TimelinePlayback* timeline = engine().timelinePlayback(timelineId);
            if (!timeline || timeline->timeSource >= 1 || !timeline->cuelist || timeline->cuelist->cues.empty())
                return;
            length = timeline->lastCueTime;
        }
        const int32_t position = static_cast<int32_t>((int64_t{fraction} * length + 0x8000) >> 16);
        PlaybackCommand command = timeCommand(Kind::SetTimelinePosition, timelineId, time, position);
        send(command);
        return;
    }
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->moveToFraction(fraction);
}

void startScene(int32_t sceneId, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::StartScene, sceneId, time);
        send(command);
        return;
    }
    if (StaticScenePlayback* scene = engine().scenePlayback(sceneId))
        scene->start(time, kOwnTime);
}

void releaseScene(int32_t sceneId, int32_t fade, int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::ReleaseScene, sceneId, time, fade);
        send(command);
        return;
    }
    if (StaticScenePlayback* scene = engine().scenePlayback(sceneId))
        scene->releaseAt(time, fade);
}

bool toggleScene(int32_t sceneId, int64_t time, int32_t fade)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::ToggleScene, sceneId, time, fade);
        send(command);
        return false;
    }
    StaticScenePlayback* scene = engine().scenePlayback(sceneId);
    if (!scene)
        return false;
    if (scene->running) {
        scene->releaseAt(time, fade);
        return false;
    }
    scene->start(time, kOwnTime);
    return true;
}

void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::ReleaseAll);
        command.p0 = time;
        command.p2 = fade;
        command.p1 = PlaybackCommand::withByte(PlaybackCommand::withByte(0, 0, timelines), 1, scenes);
        send(command);
        return;
    }
    engine().releaseAll(time, fade, timelines, scenes);
}

void releaseAllInGroup(int64_t time, int32_t fade, int32_t playbackGroupId, bool invert, bool timelines, bool scenes)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::ReleaseAllInGroup);
        command.p0 = time;
        command.p2 = fade;
        command.p3 = playbackGroupId;
        command.p1 = PlaybackCommand::withByte(PlaybackCommand::withByte(0, 0, timelines), 1, scenes);
        command.p4 = PlaybackCommand::withByte(0, 0, invert);
        send(command);
        return;
    }
    engine().releaseAllInGroup(time, fade, playbackGroupId, invert, timelines, scenes);
}

void pauseAll(int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::PauseAll);
        command.p0 = time;
        send(command);
        return;
    }
    engine().pauseAll();
}

void resumeAll(int64_t time)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::ResumeAll);
        command.p0 = time;
        send(command);
        return;
    }
    engine().resumeAll();
}

// --- Overrides, previews and masters ----------------------------------------------------

bool setFixtureOverride(int32_t fixtureId, const OverrideValues& values)
{
    if (!engine().fixtureExists(fixtureId))
        return true;
    PlaybackCommand command(Kind::OverrideFixture);
    command.payload = std::make_unique<PlaybackCommand::Payload>(PlaybackCommand::FixtureOverride{fixtureId, values});
    send(command);
    return false;
}

bool setGroupOverride(int32_t groupId, const OverrideValues& values)
{
    if (engine().elementsOfGroup(groupId).empty())
        return true;
    PlaybackCommand command(Kind::OverrideGroup);
    command.payload = std::make_unique<PlaybackCommand::Payload>(PlaybackCommand::GroupOverride{groupId, values});
    send(command);
    return false;
}

bool clearFixtureOverride(int32_t fixtureId, int32_t fade)
{
    if (engine().elementsOfFixture(fixtureId).empty())
        return true;
    PlaybackCommand command(Kind::ClearFixtureOverride);
    command.p1 = fixtureId;
    command.p2 = clearingFade(fade);
    send(command);
    return false;
}

bool clearGroupOverride(int32_t groupId, int32_t fade)
{
    if (engine().elementsOfGroup(groupId).empty())
        return true;
    PlaybackCommand command(Kind::ClearGroupOverride);
    command.p1 = groupId;
    command.p3 = clearingFade(fade);
    send(command);
    return false;
}

int clearOverrides(int32_t fade)
{
    PlaybackCommand command(Kind::ReleaseEnginePlayback);
    command.setP0Halves(PlaybackEngine::OverridePlaybackIndex, fade);
    send(command);
    return 0;
}

void previewLook(std::shared_ptr<const Look> look, bool instant)
{
    PlaybackCommand command(Kind::PlayLook);
    command.setP0Halves(PlaybackEngine::PreviewPlaybackIndex, instant ? 0 : kOwnTime);
    command.payload = std::make_unique<PlaybackCommand::Payload>(std::move(look));
    send(command);
}

void clearPreview()
{
    PlaybackCommand command(Kind::ReleaseEnginePlayback);
    command.setP0Halves(PlaybackEngine::PreviewPlaybackIndex, 0);
    send(command);
}

void setPreviewSpace(int32_t spaceId)
{
    PlaybackCommand command(Kind::SetPreviewSpace);
    command.p1 = spaceId;
    send(command);
}

namespace {
void masterCommand(int32_t kind, GroupFaderKey key, int64_t time, int32_t value, int32_t fade, int32_t delay)
{
    PlaybackCommand command(kind);
    command.p1 = static_cast<int32_t>(key);
    command.p0 = time;
    command.p2 = value;
    command.p3 = fade;
    command.p4 = delay;
    send(command);
}
} // namespace

void setMasterIntensity(GroupFaderKey key, int64_t startTime, int32_t level, int32_t fade, int32_t delay)
{
    if (routesToQueue())
        return masterCommand(Kind::SetIntensityMaster, key, startTime, level, fade, delay);
    engine().setIntensityMaster(key, startTime, level, fade, delay);
}

void increaseIntensity(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    if (routesToQueue())
        return masterCommand(Kind::IncreaseIntensityMaster, key, time, amount, fade, delay);
    engine().increaseIntensityMaster(key, time, amount, fade, delay);
}

void decreaseIntensity(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    if (routesToQueue())
        return masterCommand(Kind::DecreaseIntensityMaster, key, time, amount, fade, delay);
    engine().decreaseIntensityMaster(key, time, amount, fade, delay);
}

void setVolume(uint8_t volume)
{
    PlaybackCommand command(Kind::SetVolume);
    command.p0 = volume;
    send(command);
}

// --- Spaces, tags and schedules ---------------------------------------------------------

int32_t startSpaceScene(int32_t sceneId, int32_t fade, int64_t startTime)
{
    if (routesToQueue()) {
        PlaybackCommand command = timeCommand(Kind::StartSpaceScene, sceneId, startTime, fade);
        send(command);
        return 0;
    }
    return engine().spaceEngine().startScene(static_cast<uint32_t>(sceneId), fade, startTime);
}

int setSpaceOverride(OverrideTarget target, const OverrideValues& values)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::SetSpaceOverride);
        command.payload = std::make_unique<PlaybackCommand::Payload>(PlaybackCommand::SpaceOverride{target, values});
        send(command);
        return 0;
    }
    engine().spaceEngine().setSpaceOverride(target, values);
    return 0;
}

int clearOverride(int32_t spaceId, int32_t fade)
{
    const int32_t clearFade = clearingFade(fade);
    if (routesToQueue()) {
        PlaybackCommand command(Kind::ClearSpaceOverride);
        command.p1 = spaceId;
        command.p2 = clearFade;
        send(command);
        return 0;
    }
    engine().spaceEngine().clearOverride(spaceId, clearFade);
    return 0;
}

void activateTag(int32_t tagId, int64_t value)
{
    if (routesToQueue()) {
        PlaybackCommand command(Kind::ActivateTag);
        command.p1 = tagId;
        command.p0 = value;
        send(command);
        return;
    }
    engine().tagEngine().activateTag(static_cast<uint32_t>(tagId), kOwnTime, value);
}

void setScheduleSuppressed(bool suppressed)
{
    const int64_t now = engine().engineTime();
    if (routesToQueue()) {
        PlaybackCommand command(Kind::SetScheduleSuppressed);
        command.p1 = PlaybackCommand::withByte(0, 0, suppressed);
        command.p0 = now;
        send(command);
        return;
    }
    engine().scheduleEngine().setSuppressed(suppressed, now);
}

// --- Clock and simulation ---------------------------------------------------------------

void waitForEngine()
{
    PlaybackCommand command(Kind::WaitForEngine);
    send(command, true);
}

void resetSimulation()
{
    PlaybackCommand command(Kind::ResetSimulation);
    send(command, true);
}

void clearSimulation(bool wait)
{
    PlaybackCommand command(Kind::ClearSimulation);
    send(command, wait);
}

void pauseClock(bool paused)
{
    PlaybackCommand command(paused ? Kind::PauseClock : Kind::ResumeClock);
    send(command);
}

void setClockRate(int32_t rate)
{
    PlaybackCommand command(Kind::SetClockRate);
    command.setP0Halves(rate, 0);
    send(command);
}

void jumpTime(int32_t timelineId, int32_t delta)
{
    PlaybackCommand command(Kind::JumpTime);
    command.setP0Halves(delta, timelineId);
    send(command, true);
}

void setDateTime(const QDate& date, const QTime& time)
{
    PlaybackCommand command(Kind::SetDateTime);
    command.setP0Halves(static_cast<int32_t>(date.toJulianDay()), time.isValid() ? time.msecsSinceStartOfDay() : 0);
    send(command);
}

void suspendEngine()
{
    engine().setSuspended(true);
}

void resumeEngine()
{
    engine().setSuspended(false);
}

void setTimelineSimulationMode(bool on)
{
    engine().setTimelineSimulationMode(on);
}

// --- Project and engine lifecycle -------------------------------------------------------

void loadProject(const QString& projectFolder, bool keepGroupFaders)
{
    engine().loadProject(projectFolder, keepGroupFaders);
}

void unloadProject()
{
    engine().stopScheduleAndTags();
    engine().unloadProject();
}

void loadInteractionBindings()
{
    engine().loadInteractionBindings();
}

bool startEngine()
{
    return engine().start();
}

void stopEngine()
{
    engine().stop();
}

void queueArchiveChanges(const Archive::ArrayChangeSignal& signal)
{
    engine().noteArchiveChange(signal);
}

void syncArchiveChanges()
{
    engine().releaseHold();
}

void projectPropertiesChanged(const Archive::ObjectChangeSignal& signal)
{
    engine().projectPropertiesChanged(signal);
}

void setProjectFolder(const QString& folder)
{
    engine().setProjectFolder(folder);
}

// --- Playback state ---------------------------------------------------------------------

bool timelineIsRunning(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return t.running; });
}

bool timelineIsPaused(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return t.paused; });
}

bool timelineIsOnstage(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return t.onstage; });
}

bool timelineIsReleased(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return released(t); });
}

bool timelineIsHoldingAtEnd(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return t.holding; });
}

bool timelineIsRunningOrHolding(int32_t timelineId)
{
    return withTimeline(timelineId, [](const TimelinePlayback& t) { return t.holding || t.running; });
}

bool sceneIsStarted(int32_t sceneId)
{
    return withScene(sceneId, [](const StaticScenePlayback& s) { return s.running; });
}

bool sceneIsOnstage(int32_t sceneId)
{
    return withScene(sceneId, [](const StaticScenePlayback& s) { return s.onstage; });
}

bool sceneIsReleased(int32_t sceneId)
{
    return withScene(sceneId, [](const StaticScenePlayback& s) { return released(s); });
}

int64_t timelinePosition(int32_t timelineId)
{
    return timelineValue<int64_t>(timelineId, [](const TimelinePlayback& t) { return t.displayTime() * 10; });
}

bool timelineState(int32_t timelineId, uint8_t& flags, int64_t& positionMs, int32_t& source)
{
    std::lock_guard lock(engine().changeMutex());
    const TimelinePlayback* timeline = engine().timelinePlayback(timelineId);
    if (!timeline)
        return false;
    flags = 0;
    if (timeline->running)
        flags |= Running;
    if (timeline->paused)
        flags |= Paused;
    if (timeline->holding)
        flags |= Holding;
    if (timeline->onstage)
        flags |= Onstage;
    if (released(*timeline))
        flags |= Released;
    if (timeline->rate != EngineFixed::ONE)
        flags |= RateChanged;
    positionMs = timeline->displayTime() * 10;
    source = timeline->timeSource;
    return true;
}

uint16_t timelineAudioBand(int32_t timelineId)
{
    return timelineValue<uint16_t>(timelineId, [](const TimelinePlayback& t) { return t.audioBand; });
}

uint16_t timelineAudioChannel(int32_t timelineId)
{
    return timelineValue<uint16_t>(timelineId, [](const TimelinePlayback& t) { return t.audioChannel; });
}

bool timelineAudioPeak(int32_t timelineId)
{
    return timelineValue<bool>(timelineId, [](const TimelinePlayback& t) { return t.audioPeak; });
}

int32_t timelineSourceBus(int32_t timelineId)
{
    return timelineValue<int32_t>(timelineId, [](const TimelinePlayback& t) { return t.timeSource; });
}

int32_t timelineTimeOffset(int32_t timelineId)
{
    return timelineValue<int32_t>(timelineId, [](const TimelinePlayback& t) { return t.timeOffset; });
}

bool anySceneOnstageInGroup(int32_t playbackGroupId)
{
    return anyInGroup(engine().scenes(), kApiStaticSceneArray, playbackGroupId,
                      [](const StaticScenePlayback& s) { return s.onstage; });
}

bool anyTimelineOnstageInGroup(int32_t playbackGroupId)
{
    return anyInGroup(engine().timelines(), kApiTimelineArray, playbackGroupId,
                      [](const TimelinePlayback& t) { return t.onstage; });
}

bool anyTimelinePausedInGroup(int32_t playbackGroupId)
{
    return anyInGroup(engine().timelines(), kApiTimelineArray, playbackGroupId,
                      [](const TimelinePlayback& t) { return t.paused; });
}

bool anyTimelineHoldingAtEndInGroup(int32_t playbackGroupId)
{
    return anyInGroup(engine().timelines(), kApiTimelineArray, playbackGroupId,
                      [](const TimelinePlayback& t) { return t.holding; });
}

bool anyTimelineRunningInGroup(int32_t playbackGroupId)
{
    return anyInGroup(engine().timelines(), kApiTimelineArray, playbackGroupId,
                      [](const TimelinePlayback& t) { return t.running || t.holding; });
}

// --- Timeline time sources --------------------------------------------------------------

void setTimelineDefaultSource(int32_t timelineId, int32_t source)
{
    if (source != 0 && source != 1)
        return;
    std::lock_guard lock(engine().changeMutex());
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId))
        timeline->timeSource = source;
}

void setTimelineTimecodeSource(int32_t timelineId, int32_t bus, int32_t offset)
{
    if (bus < 100 || bus > 111)
        return;
    std::lock_guard lock(engine().changeMutex());
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId)) {
        timeline->timeOffset = offset;
        timeline->timeSource = bus;
    }
}

void setTimelineAudioSource(int32_t timelineId, int32_t bus, uint16_t band, uint16_t channel, bool peak)
{
    if (bus < 200 || bus > 203 || !Archive::findArray(AudioBuses::ARRAY_ID))
        return;
    const Archive::ConstObjectPtr<AudioBuses> buses = Archive::get<AudioBuses>(AudioBuses::OBJECT_ID);
    if (!buses || (buses->value(static_cast<unsigned>(bus - 200)) & 0xff) < band)
        return;
    std::lock_guard lock(engine().changeMutex());
    if (TimelinePlayback* timeline = engine().timelinePlayback(timelineId)) {
        timeline->audioBand = band;
        timeline->audioChannel = channel;
        timeline->audioPeak = peak;
        timeline->timeSource = bus;
    }
}

// --- Other queries and lookups ----------------------------------------------------------

int64_t engineTime()
{
    return engine().engineTime();
}

int32_t timelineLength(int32_t timelineId)
{
    return engine().projectReader().lastCueTime(timelineId);
}

int32_t getIntensityMaster(GroupFaderKey key)
{
    return engine().intensityMasterPercent(key);
}

SpaceState spaceState(int32_t spaceIndex)
{
    return engine().spaceEngine().spaceState(spaceIndex);
}

std::vector<int32_t> sceneIdsOfSpace(int32_t spaceId)
{
    return engine().spaceEngine().sceneIds(spaceId);
}

void activeTags(bitvector& tags)
{
    engine().tagEngine().activeTags(tags);
}

bool scheduleSuppressed()
{
    return engine().scheduleEngine().isSuppressed();
}

int32_t timelineIndex(int32_t userNumber)
{
    return engine().timelineIndex(userNumber);
}

int32_t sceneIndex(int32_t userNumber)
{
    return engine().sceneIndex(userNumber);
}

int32_t fixtureIdFromUserNumber(int32_t userNumber)
{
    return engine().fixtureIdFromUserNumber(userNumber);
}

int32_t groupIdFromUserNumber(int32_t userNumber)
{
    return engine().groupIdFromUserNumber(userNumber);
}

int32_t playbackGroupIdFromUserNumber(int32_t userNumber)
{
    return engine().playbackGroupIdFromUserNumber(userNumber);
}

int32_t groupIdFromName(const std::string& name)
{
    return engine().groupIdFromName(name);
}

bool getChannelValue(int32_t universeId, std::vector<uint8_t>& levels)
{
    levels.clear();
    // The channels' levels are written as the players refresh (see elementOutput).
    std::scoped_lock lock(engine().changeMutex(), globalValueMutex());
    const OutputDrivers* set = driverSetOfUniverse(universeId);
    const std::vector<OutputChannel>* channels = set ? set->channels(universeId) : nullptr;
    if (!channels)
        return false;
    levels.reserve(channels->size());
    for (const OutputChannel& channel : *channels)
        levels.push_back(channel.level());
    return true;
}

bool parkChannel(int32_t universeId, int32_t channel, uint8_t level)
{
    std::lock_guard lock(engine().changeMutex());
    OutputDrivers* set = driverSetOfUniverse(universeId);
    return set && set->parkChannel(universeId, channel, level);
}

void unparkChannel(int32_t universeId, int32_t channel)
{
    std::lock_guard lock(engine().changeMutex());
    if (OutputDrivers* set = driverSetOfUniverse(universeId))
        set->unparkChannel(universeId, channel);
}

bool setOutputEnabled(uint16_t, bool)
{
    return false;
}

// The element players' parameters are rewritten by the playback thread as it refreshes
// them, under globalValueMutex; changeMutex only keeps the list of players. A reader of
// a player's values takes both (std::scoped_lock takes them in either order safely).
void elementOutput(int32_t elementId, int32_t parameterId, ElementOutput& output)
{
    std::scoped_lock lock(engine().changeMutex(), globalValueMutex());
    if (const PlayFixElement* player = engine().elementPlayer(elementId))
        player->elementOutput(parameterId, output);
}

void daliElementOutput(DaliElementOutput& output, int32_t elementId, int32_t parameterId)
{
    std::scoped_lock lock(engine().changeMutex(), globalValueMutex());
    output = DaliElementOutput();
    if (const PlayFixElement* player = engine().elementPlayer(elementId))
        player->daliElementOutput(parameterId, output);
}

void elementParameterValue(int32_t elementId, int32_t parameterId, ParameterDescription& output)
{
    std::scoped_lock lock(engine().changeMutex(), globalValueMutex());
    output = ParameterDescription();
    if (PlayFixElement* player = engine().elementPlayer(elementId))
        player->describeParameter(parameterId, output);
}

void elementParameterValues(const int32_t* elementIds, const int32_t* parameterIds, ParameterDescription* outputs,
                            size_t count)
{
    std::scoped_lock lock(engine().changeMutex(), globalValueMutex());
    for (size_t i = 0; i < count; ++i) {
        outputs[i] = ParameterDescription();
        if (PlayFixElement* player = engine().elementPlayer(elementIds[i]))
            player->describeParameter(parameterIds[i], outputs[i]);
    }
}

} // namespace PlaybackAPI
