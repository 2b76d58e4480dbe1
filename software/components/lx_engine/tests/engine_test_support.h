#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playback/engine_neighbours.h"
#include "playback/output_drivers.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"

namespace engine_test {

// A timeline playback that records what the engine asked of it.
class RecordingTimeline : public TimelinePlayback
{
public:
    // value holds the fade for start and release; a reset has neither time nor fade and records
    // zeros. The defaulted comparison lets a test check a whole sequence of calls at once.
    struct Call
    {
        std::string what;
        int64_t time = 0;
        int32_t value = 0;
        bool operator==(const Call&) const = default;
    };

    // Two empty cues far apart: the timeline runs until it is released.
    RecordingTimeline()
    {
        auto list = std::make_shared<PlayCuelist>();
        list->cues.resize(2);
        list->cues[1].time = 10000000;
        setCuelist(list);
    }

    void start(int64_t time, int32_t firstCueFade) override
    {
        // Recording comes before the base call, so this entry precedes any that the base call may
        // itself cause.
        calls.push_back({"start", time, firstCueFade});
        TimelinePlayback::start(time, firstCueFade);
    }
    void releaseAt(int64_t time, int32_t fade) override
    {
        calls.push_back({"release", time, fade});
        TimelinePlayback::releaseAt(time, fade);
    }
    void reset() override
    {
        calls.push_back({"reset", 0, 0});
        TimelinePlayback::reset();
    }
    // The base tick is not called: ticks are counted, but the cue list does not advance through
    // them.
    void tick() override { ++ticks; }

    std::vector<Call> calls;
    std::atomic<int> ticks{0};
};

// Pairs hold the time first and the fade second. The base class still starts and releases the
// scene.
class RecordingScene : public StaticScenePlayback
{
public:
    void start(int64_t time, int32_t fade) override
    {
        starts.push_back({time, fade});
        StaticScenePlayback::start(time, fade);
    }
    void releaseAt(int64_t time, int32_t fade) override
    {
        releases.push_back({time, fade});
        StaticScenePlayback::releaseAt(time, fade);
    }
    std::vector<std::pair<int64_t, int32_t>> starts;
    std::vector<std::pair<int64_t, int32_t>> releases;
};

// An engine playback that records looks, overrides and releases.
class RecordingPlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;
    // Nothing is played. The fades pile up, one for each call, while key and look keep the last
    // call only; the shared pointer keeps that look alive for the test.
    void playLook(const std::shared_ptr<const Look>& look, int32_t fade, int32_t key) override
    {
        lookFades.push_back(fade);
        lastKey = key;
        lastLook = look;
    }
    void applyOverrideToList(const std::vector<uint32_t>& elementIds, const OverrideValues& values) override
    {
        overrides.push_back({elementIds, values});
    }
    // The base release is not run, so asking for a release does not change the playback's own
    // state.
    void releaseAt(int64_t time, int32_t fade) override { releases.push_back({time, fade}); }
    std::vector<int32_t> lookFades;
    int32_t lastKey = 0;
    std::shared_ptr<const Look> lastLook;
    std::vector<std::pair<std::vector<uint32_t>, OverrideValues>> overrides;
    std::vector<std::pair<int64_t, int32_t>> releases;
};

class RecordingSpaceEngine : public SpaceEngine
{
public:
    int32_t startScene(uint32_t sceneId, int32_t fade, int64_t time) override
    {
        // The fixed result 7 is the same for every scene, so a test can recognise it wherever the
        // caller passes it on.
        started.push_back({sceneId, fade, time});
        return 7;
    }
    void clearOverride(int32_t spaceId, int32_t fade) override { cleared.push_back({spaceId, fade}); }
    void setSpaceOverride(OverrideTarget target, const OverrideValues& values) override
    {
        overrides.push_back({target, values});
    }
    void resetSpaces() override { ++resets; }
    // Puts scene ids straight into the state of the base class, replacing the list of that space.
    // It takes the base's own mutex because another thread may be using the map.
    void setSceneIds(int32_t spaceId, std::vector<int32_t> ids)
    {
        std::lock_guard lock(m_stateMutex);
        m_sceneIds[spaceId] = std::move(ids);
    }

    // Entries are filled by position, so the order of the fields must match the braces in
    // startScene.
    struct Start
    {
        uint32_t sceneId;
        int32_t fade;
        int64_t time;
    };
    std::vector<Start> started;
    std::vector<std::pair<int32_t, int32_t>> cleared;
    std::vector<std::pair<OverrideTarget, OverrideValues>> overrides;
    int resets = 0;
};

class RecordingTagEngine : public TagEngine
{
public:
    void activateTag(uint32_t tagId, int32_t fade, int64_t time) override { activations.push_back({tagId, fade, time}); }
    void stop() override { ++stops; }
    // Runs the callback at once, on the caller's thread and before returning. The check matters
    // because calling an empty std::function throws.
    void startSpaceAndSceneSupport(std::function<void()> callback) override
    {
        ++starts;
        if (callback)
            callback();
    }
    struct Activation
    {
        uint32_t tag;
        int32_t fade;
        int64_t time;
    };
    std::vector<Activation> activations;
    int stops = 0;
    int starts = 0;
};

// A trigger manager that runs a callback on the engine thread each tick.
class CallbackTriggers : public TriggerManagerInterface
{
public:
    void tick(int) override
    {
        // Counted before the callback runs, so onTick sees a number that includes the current
        // tick.
        ++ticks;
        if (onTick)
            onTick();
    }
    void reset() override { ++resets; }
    // Timeline and scene events are accepted and dropped, so nothing is triggered by them.
    void raiseTimelineStarted(int32_t, int32_t, int32_t) override {}
    void dispatchTimelineEnd(int32_t, int32_t) override {}
    void raiseTimelineFlag(int32_t, uint16_t, int64_t) override {}
    void raiseTimelineEnded(int32_t, int32_t, int32_t) override {}
    void raiseSceneStarted(int32_t, int32_t) override {}
    void raiseSceneEnded(int32_t, int32_t) override {}

    // Assigning a std::function is not synchronised with calling it: set this before the engine
    // thread starts ticking.
    std::function<void()> onTick;
    std::atomic<int> ticks{0};
    std::atomic<int> resets{0};
};

// Project reads from tables the test fills.
class TableReader : public PlaybackProjectReader
{
public:
    bool siteLocation(AstroClock::Angle& latitude, AstroClock::Angle& longitude) const override
    {
        // Without a site both angles are left as the caller had them.
        if (!hasSite)
            return false;
        latitude = siteLatitude;
        longitude = siteLongitude;
        return true;
    }
    int32_t overridePriority() const override { return priority; }
    void collectGroupElements(int32_t groupId, bitvector& elements) const override
    {
        // Cleared first, so an unknown group gives an empty set and not what the caller's set held
        // before.
        elements.reset();
        auto it = groups.find(groupId);
        if (it == groups.end())
            return;
        for (uint32_t id : it->second)
            elements.set(id);
    }
    int32_t lastCueTime(int32_t timelineId) const override
    {
        auto it = lengths.find(timelineId);
        // An unknown timeline and one of length 0 both read as 0.
        return it == lengths.end() ? 0 : it->second;
    }
    // The key is the array id, then the object id. A pair not in the table gives nullopt, which
    // keeps it apart from any stored group number.
    std::optional<int32_t> playbackGroupOf(int32_t arrayId, int32_t objectId) const override
    {
        auto it = playbackGroups.find({arrayId, objectId});
        if (it == playbackGroups.end())
            return std::nullopt;
        return it->second;
    }
    int32_t controllerOfUniverse(int32_t universeId) const override
    {
        auto it = universeControllers.find(universeId);
        return it == universeControllers.end() ? -1 : it->second;
    }

    bool hasSite = false;
    AstroClock::Angle siteLatitude;
    AstroClock::Angle siteLongitude;
    int32_t priority = 0;
    std::map<int32_t, std::vector<uint32_t>> groups;
    std::map<int32_t, int32_t> lengths;
    std::map<std::pair<int32_t, int32_t>, int32_t> playbackGroups;
    std::map<int32_t, int32_t> universeControllers;
};

// A driver set that holds one universe's channels as fixed levels.
class FixedLevelDrivers : public OutputDrivers
{
public:
    // The position in levels is the channel number, from 0: with levels 10 and 20, channel 1 holds
    // 20. The flag marks source as being the level itself.
    FixedLevelDrivers(int32_t controllerId, int32_t universeId, std::vector<uint8_t> levels)
        : OutputDrivers(controllerId)
        , m_universeId(universeId)
    {
        for (uint8_t level : levels) {
            OutputChannel channel;
            channel.source = level;
            channel.flags = OutputChannel::SourceIsLevel;
            m_channels.push_back(channel);
        }
    }
    // The pointer refers to this object's own vector, so it is valid only as long as the driver
    // set is.
    const std::vector<OutputChannel>* channels(int32_t universeId) const override
    {
        return universeId == m_universeId ? &m_channels : nullptr;
    }
    bool parkChannel(int32_t universeId, int32_t channel, uint8_t level) override
    {
        // The test for a negative channel must come before the indexing. A refused call changes
        // nothing.
        if (universeId != m_universeId || channel < 0 || channel >= static_cast<int32_t>(m_channels.size()))
            return false;
        m_channels[channel].parkedLevel = level;
        // The flag is added to the others and source is untouched, so the fixed level is still
        // there beneath the parked one.
        m_channels[channel].flags |= OutputChannel::Parked;
        return true;
    }
    bool flushAll() override
    {
        ++flushes;
        return true;
    }
    std::vector<OutputChannel> m_channels;
    int flushes = 0;

private:
    int32_t m_universeId;
};

// Polls a condition for up to two seconds.
inline bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, in case the condition came true during the final sleep or this thread was
    // held up past the deadline.
    return condition();
}

} // namespace engine_test
