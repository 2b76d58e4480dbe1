#include <cstdio>

#include "archive/typed_access.h"
#include "io/trigger_manager.h"
#include "os/log_message.h"
#include "playback/playback_api.h"
#include "triggers/trigger_action.h"

namespace trigger_action_dispatch_detail {

constexpr unsigned ACTION_LOG_CATEGORY = 5;
constexpr int ACTION_FAILURE_SEVERITY = 2;
constexpr int STARTUP_BLOCK_SEVERITY = 5;
// The device kind of an output action sent by the controller itself.
constexpr uint8_t LOCAL_OUTPUT_DEVICE = 100;

// Whether the type does nothing but log while the time triggers replay at start-up.
bool blockedAtStartup(int32_t kind)
{
    switch (kind) {
    case ACTION_RUN_SCRIPT:
    case ACTION_HARDWARE_RESET:
    case ACTION_SERIAL_OUTPUT:
    case ACTION_ETHERNET_OUTPUT:
    case ACTION_MIDI_OUTPUT:
    case ACTION_DIGITAL_OUTPUT:
    case ACTION_DALI_SET_LEVEL:
    case ACTION_DALI_RECALL_SCENE:
    case ACTION_DALI_COMMAND:
    case ACTION_DALI_START_EMERGENCY_TEST:
    case ACTION_DALI_STOP_EMERGENCY_TEST:
    case ACTION_TOGGLE_AUDIO:
    case ACTION_DALI2_SET_FEEDBACK:
        return true;
    default:
        return false;
    }
}

void logStartupBlock(const TriggerActionData& data)
{
    const int32_t kind = data.kind;
    const char* kuv = data.device.typeCode() == LOCAL_OUTPUT_DEVICE ? "" : "KUV ";
    switch (kind) {
    case ACTION_RUN_SCRIPT:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "%s: Script execution is blocked when running time triggers at startup", "ACTION Run Script");
        break;
    case ACTION_HARDWARE_RESET:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION Hardware Reset: Hardware Reset is blocked when running time triggers at startup");
        break;
    case ACTION_SERIAL_OUTPUT:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION %sSerial Output: Output is blocked when running time triggers at startup", kuv);
        break;
    case ACTION_ETHERNET_OUTPUT:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION Ethernet Output: Output is blocked when running time triggers at startup");
        break;
    case ACTION_MIDI_OUTPUT:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION %sMIDI Output: Output is blocked when running time triggers at startup", kuv);
        break;
    case ACTION_DIGITAL_OUTPUT:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION Digital Output: Output is blocked when running time triggers at startup");
        break;
    case ACTION_TOGGLE_AUDIO:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION Toggle Audio: Output is blocked when running time triggers at startup");
        break;
    default:
        logMessage(ACTION_LOG_CATEGORY, STARTUP_BLOCK_SEVERITY,
                   "ACTION DALI %s: Output is blocked when running time triggers at startup", daliActionName(kind));
        break;
    }
}

} // namespace trigger_action_dispatch_detail

using namespace trigger_action_dispatch_detail;

QByteArray actionLogText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace("%", "%%");
    return utf8;
}

const char* daliActionName(int32_t actionType)
{
    switch (actionType) {
    case ACTION_DALI_SET_LEVEL:
        return "Set Level";
    case ACTION_DALI_RECALL_SCENE:
        return "Recall Scene";
    case ACTION_DALI_COMMAND:
        return "Command";
    case ACTION_DALI_START_EMERGENCY_TEST:
        return "Start Emergency Test";
    case ACTION_DALI_STOP_EMERGENCY_TEST:
        return "Stop Emergency Test";
    case ACTION_DALI2_SET_FEEDBACK:
        return "Dali2 Set Feedback";
    default:
        return "";
    }
}

void TriggerManager::setActionHandler(int32_t actionType, ActionHandler handler)
{
    if (actionType < 0 || actionType >= ACTION_NUM_TYPES || actionType == ACTION_PAUSE_ALL
        || actionType == ACTION_RESUME_ALL)
        return;
    m_actionHandlers[size_t(actionType)] = std::move(handler);
}

bool TriggerManager::hasActionHandler(int32_t actionType) const
{
    return actionType >= 0 && actionType < ACTION_NUM_TYPES && bool(m_actionHandlers[size_t(actionType)]);
}

void TriggerManager::runAction(const Trigger& trigger, const TriggerEvent& event, bool startup)
{
    // An action may end a timeline, whose triggers then run inside this call.
    const Archive::ObjectId outerActionId = m_currentActionId;
    for (const uint32_t actionId : trigger.actionIds) {
        // Held until the action is done: a commit on the GUI thread cannot pull it away.
        const auto action = Archive::get<TriggerAction>(actionId);
        if (!action)
            continue;
        m_currentActionId = actionId;
        runOneAction(trigger, event, action->data, startup);
    }
    m_currentActionId = outerActionId;
}

void TriggerManager::runOneAction(const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& data,
                                  bool startup)
{
    const int32_t kind = data.kind;
    if (kind < 0 || kind >= ACTION_NUM_TYPES)
        return;
    if (kind == ACTION_PAUSE_ALL) {
        PlaybackAPI::pauseAll(event.time);
        logMessage(ACTION_LOG_CATEGORY, ACTION_FAILURE_SEVERITY, "ACTION Pause All");
        return;
    }
    if (kind == ACTION_RESUME_ALL) {
        PlaybackAPI::resumeAll(event.time);
        logMessage(ACTION_LOG_CATEGORY, ACTION_FAILURE_SEVERITY, "ACTION Resume All");
        return;
    }
    if (blockedAtStartup(kind) && startup) {
        logStartupBlock(data);
        return;
    }
    const ActionHandler& handler = m_actionHandlers[size_t(kind)];
    if (!handler)
        return;
    try {
        handler(*this, trigger, event, data);
    } catch (const std::exception& error) {
        // One action's failure never stops the actions after it.
        logMessage(ACTION_LOG_CATEGORY, ACTION_FAILURE_SEVERITY, "ACTION %d failed: %s", int(kind), error.what());
    }
}
