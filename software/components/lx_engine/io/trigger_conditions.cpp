/*
 * Decides whether a trigger that matched an event may run its action, by testing its conditions in
 * listed order until one fails. checkConditions picks the check by the condition's kind; the
 * checks read the condition's parameters, ask the playback engine, the script runner or the
 * IO-module bridge for a state, and compare that state with the negation flag. The timeline, scene
 * and script checks log why they failed, and checkConditions then adds a line that names the
 * trigger. Nothing is stored between calls, so the answer reflects the state at the moment of
 * firing.
 */
#include "archive/typed_access.h"
#include "io/lua_controller.h"
#include "io/trigger_io_bridge.h"
#include "io/trigger_manager.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "playback/playback_api.h"
#include "programming/playback_group.h"
#include "triggers/trigger_condition.h"

namespace trigger_conditions_detail {

constexpr unsigned CONDITION_LOG_CATEGORY = 5;
constexpr int CONDITION_FAILURE_SEVERITY = 2;
constexpr const char* SCRIPT_LABEL = "CONDITION Script";

using Slot = TriggerConditionData::TimelineSlot;

// A result of -1 means that the condition names no single timeline; the callers then use the group
// instead.
int32_t objectOf(const TriggerConditionData& condition)
{
    return condition.parameters[TriggerConditionData::TIMELINE_ID];
}

int32_t groupOf(const TriggerConditionData& condition)
{
    return condition.parameters[TriggerConditionData::PLAYBACK_GROUP_ID];
}

// Returned by value, so that the constData() pointer taken from it in a log call stays valid until
// that call ends.
QByteArray groupText(int32_t groupId)
{
    return actionLogText(PlaybackGroup::displayName(groupId, false));
}

// The words of the or-holding-at-end and or-paused options that a failure line names.
const char* runningOptions(bool holding, bool paused)
{
    // The combined case has to come first: with both options set, either of the single tests below
    // would match and leave the other option out of the text.
    if (holding && paused)
        return " or paused or holding at end";
    if (holding)
        return " or holding at end";
    if (paused)
        return " or paused";
    return "";
}

// Runs a stored script when the condition has a script id, otherwise the condition's own quick
// script. The script's result is then compared with the invert flag.
bool checkScript(const Trigger& trigger, const TriggerCondition& condition, const TriggerEvent& event)
{
    const int32_t scriptId = condition.data.parameters[TriggerConditionData::SCRIPT_ID];
    // With neither a script id nor any text there is nothing to run, and the condition holds even
    // when it is inverted.
    if (scriptId == -1 && condition.data.text.isEmpty())
        return true;
    LuaController& runner = LuaController::instance();
    // The quick script is looked up by the condition's own object id, because it has no script id.
    const bool result = scriptId != -1
                            ? runner.runScript(LuaController::TRIGGER_SCRIPT, scriptId, event, trigger.id.number(), SCRIPT_LABEL)
                            : runner.runScript(LuaController::CONDITION_QUICK_SCRIPT, int32_t(condition.objectId()), event,
                                               trigger.id.number(), SCRIPT_LABEL);
    // An exclusive or: a plain condition needs true and an inverted one needs false. A script that
    // returns true under invert gives true != true, which is false, so the condition fails.
    if (result != condition.invert)
        return true;
    logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "%s: script returned %s", SCRIPT_LABEL,
               result ? "true" : "false");
    return false;
}

// The invert flag goes to the bridge, which applies it to the answer, so it must not be applied
// again here. With no bridge the result is false for inverted conditions too.
bool checkIoModule(const TriggerCondition& condition, const TriggerEvent& event)
{
    // Without the IO-module runtime no instance exists to answer.
    TriggerIoBridge* bridge = triggerIoBridge();
    return bridge && bridge->checkCondition(condition.data, event, condition.invert);
}

} // namespace trigger_conditions_detail

using namespace trigger_conditions_detail;

// The conditions are joined by "and", so a trigger without any passes. They run after the event
// has captured its variables, which lets a condition script read them.
bool TriggerManager::checkConditions(const Trigger& trigger, TriggerEvent& event)
{
    // An installed check replaces the whole evaluation, including the log line for a rejected
    // trigger.
    if (m_conditionCheck)
        return m_conditionCheck(*this, trigger, event);
    for (const uint32_t conditionId : trigger.conditionIds) {
        const auto condition = Archive::get<TriggerCondition>(conditionId);
        // A condition that is gone tests nothing.
        if (!condition)
            continue;
        // Starts as true so that a kind with no case below does not block the trigger.
        bool holds = true;
        switch (condition->kind()) {
        case CONDITION_TIMELINE_RUNNING:
            holds = checkTimelineRunning(condition->data, condition->invert);
            break;
        case CONDITION_TIMELINE_ONSTAGE:
            holds = checkTimelineOnstage(condition->data, condition->invert);
            break;
        case CONDITION_SCENE_ONSTAGE:
            holds = checkSceneOnstage(condition->data, condition->invert);
            break;
        case CONDITION_SCRIPT:
            holds = checkScript(trigger, *condition, event);
            break;
        case CONDITION_IO_MODULE:
            holds = checkIoModule(*condition, event);
            break;
        default:
            break;
        }
        // The first failure ends the loop, so scripts of later conditions are not run. Their order
        // therefore matters when they have side effects.
        if (!holds) {
            logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "Trigger %d rejected - conditions were not satisfied",
                       trigger.id.number());
            return false;
        }
    }
    return true;
}

// The holding and paused options widen what counts as running, and negate applies to the widened
// state. For a paused timeline with the paused option set, running is false and paused is true, so
// state is true: the plain condition holds and the negated one fails.
bool TriggerManager::checkTimelineRunning(const TriggerConditionData& condition, bool negate)
{
    const int32_t timeline = objectOf(condition);
    const int32_t group = groupOf(condition);
    // A condition without any target holds whatever negate says; the two checks below follow the
    // same rule.
    if (timeline == -1 && group == -1)
        return true;
    const bool holding = condition.parameters[Slot::HOLDING_AT_END] != 0;
    const bool paused = condition.parameters[Slot::PAUSED] != 0;
    bool state = false;
    // A named timeline takes precedence, and the group is then ignored.
    if (timeline != -1) {
        state = holding ? PlaybackAPI::timelineIsRunningOrHolding(timeline) : PlaybackAPI::timelineIsRunning(timeline);
        state = state || (paused && PlaybackAPI::timelineIsPaused(timeline));
    } else {
        // For a group, the options may be met by different timelines: one holding at its end is
        // enough even if no other one runs.
        state = PlaybackAPI::anyTimelineRunningInGroup(group) || (holding && PlaybackAPI::anyTimelineHoldingAtEndInGroup(group))
                || (paused && PlaybackAPI::anyTimelinePausedInGroup(group));
    }
    if (state != negate)
        return true;
    // Here state equals negate, so negate alone tells what was found: a negated condition failed
    // because the timeline was running, a plain one because it was not.
    if (timeline != -1)
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "CONDITION Timeline Running: %s is %srunning%s",
                   actionLogText(ObjectNames::timelineName(Archive::ObjectId(timeline))).constData(), negate ? "" : "not ",
                   runningOptions(holding, paused));
    else
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY,
                   "CONDITION Timeline Running: %s timeline in group %s is running%s", negate ? "a" : "no",
                   groupText(group).constData(), runningOptions(holding, paused));
    return false;
}

// Works like the running check but with a single query and no options. The timeline wins over the
// group when both are set.
bool TriggerManager::checkTimelineOnstage(const TriggerConditionData& condition, bool negate)
{
    const int32_t timeline = objectOf(condition);
    const int32_t group = groupOf(condition);
    if (timeline == -1 && group == -1)
        return true;
    const bool state = timeline != -1 ? PlaybackAPI::timelineIsOnstage(timeline) : PlaybackAPI::anyTimelineOnstageInGroup(group);
    if (state != negate)
        return true;
    if (timeline != -1)
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "CONDITION Timeline Onstage: %s is %sonstage",
                   actionLogText(ObjectNames::timelineName(Archive::ObjectId(timeline))).constData(), negate ? "" : "not ");
    else
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "CONDITION Timeline Onstage: %s timeline in group %s is onstage",
                   negate ? "a" : "no", groupText(group).constData());
    return false;
}

// The scene counterpart of the timeline check, reading SCENE_ID instead of the timeline parameter;
// the group parameter is the same one.
bool TriggerManager::checkSceneOnstage(const TriggerConditionData& condition, bool negate)
{
    const int32_t scene = condition.parameters[TriggerConditionData::SCENE_ID];
    const int32_t group = groupOf(condition);
    if (scene == -1 && group == -1)
        return true;
    // The group is asked only when no scene is named, and one onstage scene in it is enough.
    const bool state = scene != -1 ? PlaybackAPI::sceneIsOnstage(scene) : PlaybackAPI::anySceneOnstageInGroup(group);
    if (state != negate)
        return true;
    if (scene != -1)
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "CONDITION Scene Onstage: %s is %sonstage",
                   actionLogText(ObjectNames::staticSceneName(Archive::ObjectId(scene))).constData(), negate ? "" : "not ");
    else
        logMessage(CONDITION_LOG_CATEGORY, CONDITION_FAILURE_SEVERITY, "CONDITION Scene Onstage: %s scene in group %s is onstage",
                   negate ? "a" : "no", groupText(group).constData());
    return false;
}
