#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include <QtCore/QString>

#include "playback/group_fader.h"
#include "playback/override_values.h"

class Trigger;
class TriggerEvent;
class TriggerManager;
struct TriggerActionData;

// What the trigger actions that drive timelines, scenes, masters and colour overrides ask
// of the playback engine. The base class passes every call to PlaybackAPI, which acts at
// once on the playback thread (where actions run) and queues from any other; tests put a
// recorder in its place.
class PlaybackActionEngine
{
public:
    virtual ~PlaybackActionEngine() = default;

    virtual int64_t engineTime();
    virtual int32_t timelineIndex(int32_t userNumber);
    virtual int32_t sceneIndex(int32_t userNumber);
    virtual int32_t fixtureIdFromUserNumber(int32_t userNumber);
    virtual int32_t groupIdFromUserNumber(int32_t userNumber);

    virtual void startTimeline(int32_t timelineId, int64_t time);
    virtual void releaseTimeline(int32_t timelineId, int32_t releaseTime, int64_t time);
    // True when it started the timeline.
    virtual bool toggleTimeline(int32_t timelineId, int32_t releaseTime, int64_t time);
    virtual void pauseTimeline(int32_t timelineId, int64_t time);
    virtual void resumeTimeline(int32_t timelineId, int64_t time);
    virtual void setTimelineRate(int32_t timelineId, int64_t time, int32_t rate);
    virtual void setTimelinePosition(int32_t timelineId, int64_t time, int32_t position);
    virtual void setTimelinePositionFraction(int32_t timelineId, int64_t time, int32_t fraction);
    virtual void startScene(int32_t sceneId, int64_t time);
    virtual void releaseScene(int32_t sceneId, int32_t releaseTime, int64_t time);
    // True when it started the scene.
    virtual bool toggleScene(int32_t sceneId, int64_t time, int32_t releaseTime);
    virtual void releaseAll(int64_t time, int32_t releaseTime, bool timelines, bool scenes);
    virtual void releaseAllInGroup(int64_t time, int32_t releaseTime, int32_t playbackGroupId, bool invert,
                                   bool timelines, bool scenes);

    virtual void setMasterIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    virtual void increaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    virtual void decreaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay);
    // 0 when the override went to the engine, 1 when the engine holds nothing of the target.
    virtual int setFixtureOverride(int32_t fixtureId, const OverrideValues& values);
    virtual int setGroupOverride(int32_t groupId, const OverrideValues& values);
    virtual int clearFixtureOverride(int32_t fixtureId, int32_t fade);
    virtual int clearGroupOverride(int32_t groupId, int32_t fade);
};

// What an intensity or colour action acts on.
struct FixtureTarget
{
    int32_t fixtureId = -1;
    // The user number it was selected by.
    int32_t number = 0;
};
struct GroupTarget
{
    int32_t groupId = -1;
};
struct ContentTargetIndex
{
    // 0-7, or 255 for every content target.
    uint8_t index = 0;
};
struct ActionTarget
{
    std::variant<std::monostate, FixtureTarget, GroupTarget, ContentTargetIndex> target;
    QString name;

    explicit operator bool() const { return !std::holds_alternative<std::monostate>(target); }
};

// The handlers of the timeline, scene, trigger-queue, intensity and colour actions. Each
// selects its object from the action's stored parameters or from a captured variable of
// the firing event, calls the engine with the event's time and writes its log line
// (category 5); a bad selection or parameter is logged and ends only that action.
class PlaybackActions
{
public:
    explicit PlaybackActions(std::shared_ptr<PlaybackActionEngine> engine);

    // --- Timelines, scenes and the trigger queue ------------------------------------------
    void doStartTimeline(const TriggerEvent& event, const TriggerActionData& data);
    void doReleaseTimeline(const TriggerEvent& event, const TriggerActionData& data);
    void doToggleTimeline(const TriggerEvent& event, const TriggerActionData& data);
    void doPauseTimeline(const TriggerEvent& event, const TriggerActionData& data);
    void doResumeTimeline(const TriggerEvent& event, const TriggerActionData& data);
    void doSetTimelineRate(const TriggerEvent& event, const TriggerActionData& data);
    void doSetTimelinePosition(const TriggerEvent& event, const TriggerActionData& data);
    void doStartScene(const TriggerEvent& event, const TriggerActionData& data);
    void doReleaseScene(const TriggerEvent& event, const TriggerActionData& data);
    void doToggleScene(const TriggerEvent& event, const TriggerActionData& data);
    // Release flags: 1 timelines, 2 scenes, 4 only the group, 8 all but the group, 16 the
    // group of the started object (with group -1 nothing is released).
    void doReleaseAll(const TriggerEvent& event, int32_t releaseTime, uint8_t releaseFlags, int32_t releaseGroup);
    // Queues an event aimed at the selected trigger behind everything queued.
    void doEnqueueTrigger(TriggerManager& manager, const TriggerEvent& event, const TriggerActionData& data,
                          const Trigger& trigger);

    // --- Intensity and colour ----------------------------------------------------------------
    void doMasterIntensity(const TriggerEvent& event, const TriggerActionData& data);
    void doIncreaseIntensity(const TriggerEvent& event, const TriggerActionData& data);
    void doDecreaseIntensity(const TriggerEvent& event, const TriggerActionData& data);
    void doSetRgb(const TriggerEvent& event, const TriggerActionData& data);
    void doClearRgb(const TriggerEvent& event, const TriggerActionData& data);

    // The fixture (kind 0, by user number), group (2 by user number, 3 by object id) or
    // content target (4) of an intensity or colour action; nothing for other kinds.
    ActionTarget selectTarget(uint16_t targetVariable, const TriggerEvent& event, uint8_t targetKind,
                              int32_t targetNumber, const char* actionName);

    // The group-fader key of a target: a group, or a content target of the controller
    // selector's low byte; zero (no fader) for a fixture.
    static GroupFaderKey groupFaderKey(const ActionTarget& target, int32_t controllerSelector);

private:
    enum class IntensityChange
    {
        Set,
        Increase,
        Decrease,
    };
    void changeIntensity(const TriggerEvent& event, const TriggerActionData& data, IntensityChange change);
    void moveToTime(const TriggerEvent& event, int32_t timelineId, const QByteArray& name, int32_t time);
    void moveToFlag(const TriggerEvent& event, int32_t timelineId, const QByteArray& name, int32_t flagId);

    std::shared_ptr<PlaybackActionEngine> m_engine;
};

// Installs the handlers of action types 0-5, 8-10, 13-17 and 41-43. Without an engine they
// drive PlaybackAPI.
void installPlaybackActions(TriggerManager& manager, std::shared_ptr<PlaybackActionEngine> engine = nullptr);
