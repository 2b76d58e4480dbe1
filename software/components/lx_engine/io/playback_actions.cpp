#include "io/playback_actions.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "archive/typed_access.h"
#include "io/action_values.h"
#include "io/trigger_event.h"
#include "io/trigger_manager.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "os/time_format.h"
#include "playback/playback_api.h"
#include "playback/playback_base.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"

namespace playback_actions_detail {

constexpr unsigned PLAYBACK_ACTION_CATEGORY = 5;
constexpr int PLAYBACK_ACTION_FAILURE = 2;
constexpr int PLAYBACK_ACTION_DETAIL = 3;
constexpr int32_t NO_SELECTED_OBJECT = -1;
constexpr int32_t NO_PLAYBACK_GROUP = -1;
// The controller selector of an action that leaves the queued event to its target alone.
constexpr int32_t LOCAL_SELECTOR = -2;
constexpr int32_t FULL_POSITION_FRACTION = 0x10000;

using D = TriggerActionData;

// Parameter slots of Set Timeline Position and Enqueue Trigger, in stream order.
constexpr size_t POSITION_KIND = D::POSITION_MODE;
constexpr size_t POSITION_VARIABLE = D::POSITION_VAR;
constexpr size_t POSITION = D::POSITION_VALUE;
constexpr size_t ENQUEUE_TEST_CONDITIONS = 2;
constexpr size_t ENQUEUE_PASS_NUMBER = 3;
constexpr size_t ENQUEUE_PASS_NAME = 4;
constexpr size_t ENQUEUE_PASS_TEXT = 5;

enum PositionKind : uint8_t
{
    POSITION_TIME = 0,
    POSITION_FRACTION = 1,
    POSITION_FLAG = 2,
};

uint16_t variableSlot(const TriggerActionData& data, size_t slot)
{
    return uint16_t(data.parameters[slot]);
}

// The object id an action names: its stored id, or the object whose user number a captured
// variable holds. Nothing when the stored id is -1 (silently) or the variable fails (logged
// with the action's name and object word).
std::optional<int32_t> selectObject(const TriggerEvent& event, const TriggerActionData& data, const char* actionName,
                                    const char* objectWord, const std::function<int32_t(int32_t)>& idForNumber)
{
    const uint16_t variable = variableSlot(data, D::TARGET_VAR);
    if (variable == ActionValues::NO_VARIABLE) {
        const int32_t stored = data.parameters[D::TARGET_ID];
        return stored == NO_SELECTED_OBJECT ? std::nullopt : std::optional<int32_t>(stored);
    }
    if (variable >= event.variables.size()) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                   "ACTION %s: Couldn't select %s - insufficient captured variables", actionName, objectWord);
        return std::nullopt;
    }
    int32_t number = 0;
    const char* reason = "";
    if (!event.variables[variable].toInteger(number, &reason)) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                   "ACTION %s: Variable type unsuitable for %s selection (%s)", actionName, objectWord, reason);
        return std::nullopt;
    }
    const int32_t id = idForNumber(number);
    if (id == NO_SELECTED_OBJECT) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                   "ACTION %s: Captured variable (%d) does not correspond to a %s number", actionName, int(number),
                   objectWord);
        return std::nullopt;
    }
    return id;
}

QByteArray timelineLogName(int32_t timelineId, bool withNumber = false)
{
    return actionLogText(ObjectNames::timelineName(Archive::ObjectId(timelineId), withNumber));
}

QByteArray sceneLogName(int32_t sceneId)
{
    return actionLogText(ObjectNames::staticSceneName(Archive::ObjectId(sceneId)));
}

int32_t timelinePlaybackGroup(int32_t timelineId)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline || timeline->playbackGroupId == 0xFFFFFFFFu)
        return NO_PLAYBACK_GROUP;
    return int32_t(timeline->playbackGroupId);
}

int32_t scenePlaybackGroup(int32_t sceneId)
{
    const auto scene = Archive::get<StaticScene>(Archive::ObjectId(sceneId));
    return scene ? scene->playbackGroupId : NO_PLAYBACK_GROUP;
}

const char* releaseCategoryWord(uint8_t flags)
{
    const bool timelines = flags & D::RELEASE_TIMELINES;
    const bool scenes = flags & D::RELEASE_SCENES;
    if (timelines && scenes)
        return "Timelines and Scenes";
    if (timelines)
        return "Timelines";
    if (scenes)
        return "Scenes";
    return "";
}

// A 16.16 value as the whole percent the log lines show.
int64_t roundedPercent(int64_t fraction)
{
    return (fraction * 100 + 0x8000) >> 16;
}

QByteArray timecodeText(int64_t milliseconds)
{
    return formatTimecode(milliseconds, 2, false, false).toUtf8();
}

} // namespace playback_actions_detail

using namespace playback_actions_detail;

// --- The engine the actions drive ---------------------------------------------------------

int64_t PlaybackActionEngine::engineTime()
{
    return PlaybackAPI::engineTime();
}

int32_t PlaybackActionEngine::timelineIndex(int32_t userNumber)
{
    return PlaybackAPI::timelineIndex(userNumber);
}

int32_t PlaybackActionEngine::sceneIndex(int32_t userNumber)
{
    return PlaybackAPI::sceneIndex(userNumber);
}

int32_t PlaybackActionEngine::fixtureIdFromUserNumber(int32_t userNumber)
{
    return PlaybackAPI::fixtureIdFromUserNumber(userNumber);
}

int32_t PlaybackActionEngine::groupIdFromUserNumber(int32_t userNumber)
{
    return PlaybackAPI::groupIdFromUserNumber(userNumber);
}

void PlaybackActionEngine::startTimeline(int32_t timelineId, int64_t time)
{
    PlaybackAPI::startTimeline(timelineId, time);
}

void PlaybackActionEngine::releaseTimeline(int32_t timelineId, int32_t releaseTime, int64_t time)
{
    PlaybackAPI::releaseTimeline(timelineId, releaseTime, time);
}

bool PlaybackActionEngine::toggleTimeline(int32_t timelineId, int32_t releaseTime, int64_t time)
{
    return PlaybackAPI::toggleTimeline(timelineId, releaseTime, time);
}

void PlaybackActionEngine::pauseTimeline(int32_t timelineId, int64_t time)
{
    PlaybackAPI::pauseTimeline(timelineId, time);
}

void PlaybackActionEngine::resumeTimeline(int32_t timelineId, int64_t time)
{
    PlaybackAPI::resumeTimeline(timelineId, time);
}

void PlaybackActionEngine::setTimelineRate(int32_t timelineId, int64_t time, int32_t rate)
{
    PlaybackAPI::setTimelineRate(timelineId, time, rate);
}

void PlaybackActionEngine::setTimelinePosition(int32_t timelineId, int64_t time, int32_t position)
{
    PlaybackAPI::setTimelinePosition(timelineId, time, position);
}

void PlaybackActionEngine::setTimelinePositionFraction(int32_t timelineId, int64_t time, int32_t fraction)
{
    PlaybackAPI::setTimelinePositionFraction(timelineId, time, fraction);
}

void PlaybackActionEngine::startScene(int32_t sceneId, int64_t time)
{
    PlaybackAPI::startScene(sceneId, time);
}

void PlaybackActionEngine::releaseScene(int32_t sceneId, int32_t releaseTime, int64_t time)
{
    PlaybackAPI::releaseScene(sceneId, releaseTime, time);
}

bool PlaybackActionEngine::toggleScene(int32_t sceneId, int64_t time, int32_t releaseTime)
{
    return PlaybackAPI::toggleScene(sceneId, time, releaseTime);
}

void PlaybackActionEngine::releaseAll(int64_t time, int32_t releaseTime, bool timelines, bool scenes)
{
    PlaybackAPI::releaseAll(time, releaseTime, timelines, scenes);
}

void PlaybackActionEngine::releaseAllInGroup(int64_t time, int32_t releaseTime, int32_t playbackGroupId, bool invert,
                                             bool timelines, bool scenes)
{
    PlaybackAPI::releaseAllInGroup(time, releaseTime, playbackGroupId, invert, timelines, scenes);
}

void PlaybackActionEngine::setMasterIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade,
                                              int32_t delay)
{
    PlaybackAPI::setMasterIntensity(key, time, level, fade, delay);
}

void PlaybackActionEngine::increaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade,
                                             int32_t delay)
{
    PlaybackAPI::increaseIntensity(key, time, level, fade, delay);
}

void PlaybackActionEngine::decreaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade,
                                             int32_t delay)
{
    PlaybackAPI::decreaseIntensity(key, time, level, fade, delay);
}

int PlaybackActionEngine::setFixtureOverride(int32_t fixtureId, const OverrideValues& values)
{
    return PlaybackAPI::setFixtureOverride(fixtureId, values) ? 1 : 0;
}

int PlaybackActionEngine::setGroupOverride(int32_t groupId, const OverrideValues& values)
{
    return PlaybackAPI::setGroupOverride(groupId, values) ? 1 : 0;
}

int PlaybackActionEngine::clearFixtureOverride(int32_t fixtureId, int32_t fade)
{
    return PlaybackAPI::clearFixtureOverride(fixtureId, fade) ? 1 : 0;
}

int PlaybackActionEngine::clearGroupOverride(int32_t groupId, int32_t fade)
{
    return PlaybackAPI::clearGroupOverride(groupId, fade) ? 1 : 0;
}

// --- Timelines ------------------------------------------------------------------------------

PlaybackActions::PlaybackActions(std::shared_ptr<PlaybackActionEngine> engine)
    : m_engine(engine ? std::move(engine) : std::make_shared<PlaybackActionEngine>())
{
}

namespace playback_actions_detail {

std::optional<int32_t> selectTimeline(PlaybackActionEngine& engine, const TriggerEvent& event,
                                      const TriggerActionData& data, const char* actionName)
{
    return selectObject(event, data, actionName, "timeline",
                        [&engine](int32_t number) { return engine.timelineIndex(number); });
}

std::optional<int32_t> selectScene(PlaybackActionEngine& engine, const TriggerEvent& event,
                                   const TriggerActionData& data, const char* actionName)
{
    return selectObject(event, data, actionName, "scene",
                        [&engine](int32_t number) { return engine.sceneIndex(number); });
}

} // namespace playback_actions_detail

void PlaybackActions::doStartTimeline(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Start Timeline");
    if (!id)
        return;
    const auto& p = data.parameters;
    if (p[D::START_RELEASE_FIRST] != 0) {
        const auto flags = uint8_t(p[D::START_RELEASE_FLAGS]);
        const int32_t group = flags & D::RELEASE_OWN_GROUP ? timelinePlaybackGroup(*id) : p[D::START_RELEASE_GROUP];
        doReleaseAll(event, p[D::START_RELEASE_FADE], flags, group);
    }
    m_engine->startTimeline(*id, event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Start Timeline %s", timelineLogName(*id).constData());
}

void PlaybackActions::doReleaseTimeline(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Release Timeline");
    if (!id)
        return;
    m_engine->releaseTimeline(*id, data.parameters[D::RELEASE_FADE], event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Release Timeline %s", timelineLogName(*id).constData());
}

void PlaybackActions::doToggleTimeline(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Toggle Timeline");
    if (!id)
        return;
    const bool started = m_engine->toggleTimeline(*id, data.parameters[D::RELEASE_FADE], event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, started ? "ACTION Start Timeline %s" : "ACTION Release Timeline %s",
               timelineLogName(*id).constData());
}

void PlaybackActions::doPauseTimeline(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Pause Timeline");
    if (!id)
        return;
    m_engine->pauseTimeline(*id, event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Pause Timeline %s", timelineLogName(*id).constData());
}

void PlaybackActions::doResumeTimeline(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Resume Timeline");
    if (!id)
        return;
    m_engine->resumeTimeline(*id, event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Resume Timeline %s", timelineLogName(*id).constData());
}

void PlaybackActions::doSetTimelineRate(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Set Timeline Rate");
    if (!id)
        return;
    int32_t rate = data.parameters[D::RATE];
    const uint16_t variable = variableSlot(data, D::RATE_VAR);
    if (variable != ActionValues::NO_VARIABLE) {
        if (variable >= event.variables.size()) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Rate: Insufficient captured variables to set rate");
            return;
        }
        const char* reason = "";
        if (!event.variables[variable].toFraction(rate, &reason)) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Rate: Variable type unsuitable for setting rate (%s)", reason);
            return;
        }
        rate = std::max(rate, 0);
    }
    m_engine->setTimelineRate(*id, event.time, rate);
    const uint32_t percent = (uint32_t(rate) * 100u + 0x8000u) >> 16;
    logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL, "ACTION Set Timeline Rate: %s to %d%%",
               timelineLogName(*id).constData(), int(percent));
}

void PlaybackActions::doSetTimelinePosition(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectTimeline(*m_engine, event, data, "Set Timeline Position");
    if (!id)
        return;
    const QByteArray name = timelineLogName(*id);
    const auto kind = uint8_t(data.parameters[POSITION_KIND]);
    const int32_t stored = data.parameters[POSITION];
    const uint16_t variable = variableSlot(data, POSITION_VARIABLE);

    if (variable == ActionValues::NO_VARIABLE) {
        switch (kind) {
        case POSITION_TIME:
            moveToTime(event, *id, name, stored);
            return;
        case POSITION_FRACTION:
            m_engine->setTimelinePositionFraction(*id, event.time, stored);
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL, "ACTION Set Timeline Position: %s to %lld%%",
                       name.constData(), static_cast<long long>(roundedPercent(stored)));
            return;
        case POSITION_FLAG:
            moveToFlag(event, *id, name, stored);
            return;
        default:
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Position: No suitable position for to set timeline position");
            return;
        }
    }

    if (variable >= event.variables.size()) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                   "ACTION Set Timeline Position: Insufficient captured variables to set position");
        return;
    }
    const ScriptApi::Variant& value = event.variables[variable];
    const char* reason = "";
    switch (kind) {
    case POSITION_TIME: {
        int32_t seconds = 0;
        if (!value.toFraction(seconds, &reason)) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Position: Variable type unsuitable for setting position (%s)", reason);
            return;
        }
        const auto time = static_cast<int32_t>(static_cast<float>(seconds) * (1.0f / 65536.0f) * 100.0);
        moveToTime(event, *id, name, time);
        return;
    }
    case POSITION_FRACTION: {
        int32_t fraction = 0;
        if (!value.toFraction(fraction, &reason)) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Position: Variable type unsuitable for setting position (%s)", reason);
            return;
        }
        fraction = std::clamp(fraction, 0, FULL_POSITION_FRACTION);
        m_engine->setTimelinePositionFraction(*id, event.time, fraction);
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL, "ACTION Set Timeline Position: %s to %lld%%",
                   name.constData(), static_cast<long long>(roundedPercent(fraction)));
        return;
    }
    case POSITION_FLAG: {
        int32_t number = 0;
        if (!value.toInteger(number, &reason)) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Position: Variable type unsuitable for flag selection (%s)", reason);
            return;
        }
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(*id));
        const int32_t flagId = timeline ? timeline->flagIdForNumber(number) : -1;
        if (flagId < 0) {
            logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                       "ACTION Set Timeline Position: Captured variable (%d) does not correspond to a flag number",
                       int(number));
            return;
        }
        moveToFlag(event, *id, name, flagId);
        return;
    }
    default:
        return;
    }
}

void PlaybackActions::moveToTime(const TriggerEvent& event, int32_t timelineId, const QByteArray& name, int32_t time)
{
    if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId))) {
        const int32_t length = timeline->getLength() / 10;
        if (time > length) {
            const bool loops = timeline->options.flags & TimelinePlayback::Loop;
            // A looping timeline of no length has nowhere to wrap to but its start.
            time = loops ? (length > 0 ? time % length : 0) : length;
        }
    }
    m_engine->setTimelinePosition(timelineId, event.time, time);
    logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL, "ACTION Set Timeline Position: %s to %s",
               name.constData(), timecodeText(int64_t(time) * 10).constData());
}

void PlaybackActions::moveToFlag(const TriggerEvent& event, int32_t timelineId, const QByteArray& name, int32_t flagId)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    const int32_t position = timeline ? timeline->flagTime(uint32_t(flagId)) : INT32_MAX;
    if (position == INT32_MAX) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_FAILURE,
                   "ACTION Set Timeline Position: Flag does not exist for timeline (%s)",
                   timelineLogName(timelineId, true).constData());
        return;
    }
    m_engine->setTimelinePosition(timelineId, event.time, position / 10);
    logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL, "ACTION Set Timeline Position: %s to %s",
               name.constData(), timecodeText(position).constData());
}

// --- Scenes -----------------------------------------------------------------------------------

void PlaybackActions::doStartScene(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectScene(*m_engine, event, data, "Start Scene");
    if (!id)
        return;
    const auto& p = data.parameters;
    if (p[D::START_RELEASE_FIRST] != 0) {
        const auto flags = uint8_t(p[D::START_RELEASE_FLAGS]);
        const int32_t group = flags & D::RELEASE_OWN_GROUP ? scenePlaybackGroup(*id) : p[D::START_RELEASE_GROUP];
        doReleaseAll(event, p[D::START_RELEASE_FADE], flags, group);
    }
    m_engine->startScene(*id, event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Start Scene %s", sceneLogName(*id).constData());
}

void PlaybackActions::doReleaseScene(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectScene(*m_engine, event, data, "Release Scene");
    if (!id)
        return;
    m_engine->releaseScene(*id, data.parameters[D::RELEASE_FADE], event.time);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Release Scene %s", sceneLogName(*id).constData());
}

void PlaybackActions::doToggleScene(const TriggerEvent& event, const TriggerActionData& data)
{
    const auto id = selectScene(*m_engine, event, data, "Toggle Scene");
    if (!id)
        return;
    const bool started = m_engine->toggleScene(*id, event.time, data.parameters[D::RELEASE_FADE]);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, started ? "ACTION Start Scene %s" : "ACTION Release Scene %s",
               sceneLogName(*id).constData());
}

void PlaybackActions::doReleaseAll(const TriggerEvent& event, int32_t releaseTime, uint8_t releaseFlags,
                                   int32_t releaseGroup)
{
    const bool ownGroup = releaseFlags & D::RELEASE_OWN_GROUP;
    if (ownGroup && releaseGroup == NO_PLAYBACK_GROUP)
        return;
    const bool timelines = releaseFlags & D::RELEASE_TIMELINES;
    const bool scenes = releaseFlags & D::RELEASE_SCENES;
    const bool invert = releaseFlags & D::RELEASE_EXCEPT_GROUP;
    const char* category = releaseCategoryWord(releaseFlags);
    if (ownGroup || invert || (releaseFlags & D::RELEASE_ONLY_GROUP)) {
        m_engine->releaseAllInGroup(event.time, releaseTime, releaseGroup, invert, timelines, scenes);
        const QByteArray group = actionLogText(PlaybackGroup::displayName(releaseGroup, false));
        logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Release All %s %sin group %s", category, invert ? "not " : "",
                   group.constData());
        return;
    }
    m_engine->releaseAll(event.time, releaseTime, timelines, scenes);
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Release All %s", category);
}

// --- The trigger queue ------------------------------------------------------------------------

void PlaybackActions::doEnqueueTrigger(TriggerManager& manager, const TriggerEvent& event,
                                       const TriggerActionData& data, const Trigger& trigger)
{
    const auto target = selectObject(event, data, "Enqueue Trigger", "trigger",
                                     [&manager](int32_t number) { return manager.triggerIdForNumber(number); });
    if (!target)
        return;
    if (event.direct() && event.targetTriggerId() == *target) {
        logMessage(PLAYBACK_ACTION_CATEGORY, PLAYBACK_ACTION_DETAIL,
                   "ACTION Enqueue Trigger: A trigger cannot enqueue itself");
        return;
    }
    logMessage(PLAYBACK_ACTION_CATEGORY, 2, "ACTION Enqueue Trigger: %s",
               actionLogText(ObjectNames::triggerName(Archive::ObjectId(*target), true)).constData());

    // The firing event's variables keep their indexes; the appended ones follow them.
    std::vector<ScriptApi::Variant> variables = event.variables;
    const auto& p = data.parameters;
    if (p[ENQUEUE_PASS_NUMBER] != 0)
        variables.push_back(ScriptApi::Variant::integer(trigger.id.number(), ScriptApi::Variant::UNBOUND));
    if (p[ENQUEUE_PASS_NAME] != 0) {
        const QByteArray name = ObjectNames::triggerName(trigger.objectId()).toLocal8Bit();
        variables.push_back(ScriptApi::Variant::string(name.constData()));
    }
    if (p[ENQUEUE_PASS_TEXT] != 0) {
        const QByteArray text = trigger.notes.toLocal8Bit();
        variables.push_back(ScriptApi::Variant::string(text.constData()));
    }

    TriggerEventPtr queued(TriggerEvent::allocate());
    if (!queued)
        return;
    queued->initialiseDirect(*target, p[ENQUEUE_TEST_CONDITIONS] != 0, data.controllerSelector != LOCAL_SELECTOR);
    queued->variables = std::move(variables);
    queued->time = m_engine->engineTime();
    manager.queueEvent(std::move(queued));
}

// --- Installation -----------------------------------------------------------------------------

void installPlaybackActions(TriggerManager& manager, std::shared_ptr<PlaybackActionEngine> engine)
{
    auto actions = std::make_shared<PlaybackActions>(std::move(engine));
    using Member = void (PlaybackActions::*)(const TriggerEvent&, const TriggerActionData&);
    const std::pair<int32_t, Member> handlers[] = {
        {ACTION_START_TIMELINE, &PlaybackActions::doStartTimeline},
        {ACTION_RELEASE_TIMELINE, &PlaybackActions::doReleaseTimeline},
        {ACTION_TOGGLE_TIMELINE, &PlaybackActions::doToggleTimeline},
        {ACTION_PAUSE_TIMELINE, &PlaybackActions::doPauseTimeline},
        {ACTION_RESUME_TIMELINE, &PlaybackActions::doResumeTimeline},
        {ACTION_SET_TIMELINE_RATE, &PlaybackActions::doSetTimelineRate},
        {ACTION_SET_TIMELINE_POSITION, &PlaybackActions::doSetTimelinePosition},
        {ACTION_START_SCENE, &PlaybackActions::doStartScene},
        {ACTION_RELEASE_SCENE, &PlaybackActions::doReleaseScene},
        {ACTION_TOGGLE_SCENE, &PlaybackActions::doToggleScene},
        {ACTION_MASTER_INTENSITY, &PlaybackActions::doMasterIntensity},
        {ACTION_INCREASE_INTENSITY, &PlaybackActions::doIncreaseIntensity},
        {ACTION_DECREASE_INTENSITY, &PlaybackActions::doDecreaseIntensity},
        {ACTION_SET_RGB, &PlaybackActions::doSetRgb},
        {ACTION_CLEAR_RGB, &PlaybackActions::doClearRgb},
    };
    for (const auto& handler : handlers) {
        // Not a structured binding: clang before 16 cannot capture one.
        const auto member = handler.second;
        manager.setActionHandler(handler.first, [actions, member](TriggerManager&, const Trigger&, const TriggerEvent& event,
                                                         const TriggerActionData& data) {
            ((*actions).*member)(event, data);
        });
    }
    manager.setActionHandler(ACTION_RELEASE_ALL, [actions](TriggerManager&, const Trigger&, const TriggerEvent& event,
                                                           const TriggerActionData& data) {
        const auto& p = data.parameters;
        actions->doReleaseAll(event, p[0], uint8_t(p[1]), p[2]);
    });
    manager.setActionHandler(ACTION_ENQUEUE_TRIGGER,
                             [actions](TriggerManager& target, const Trigger& trigger, const TriggerEvent& event,
                                       const TriggerActionData& data) {
                                 actions->doEnqueueTrigger(target, event, data, trigger);
                             });
}
