/*
 * Carries out the trigger actions that run scripts, fill text slots, handle timecode, set the
 * volume, write log lines, hand work to an IO module or notify the remote site.
 * installScriptActions gives the trigger manager a handler for each of these action types, called
 * with the trigger, the event being fired and the action's stored data. Handlers read numbers from
 * fixed slots of data.parameters; text and volume can come from the action itself or from one of
 * the event's captured variables, and NO_TRIGGER_VARIABLE in the index slot selects the stored
 * one. Remote-site work leaves as Qt events posted to the application object, so it is handled
 * after the action has returned.
 */
#include "io/trigger_script_actions.h"

#include <algorithm>
#include <chrono>

#include <QtCore/QCoreApplication>
#include <QtCore/QUuid>

#include "core/date_time.h"
#include "core/timecode.h"
#include "io/captured_variables.h"
#include "io/lua_controller.h"
#include "io/remote_site_events.h"
#include "io/trigger_io_bridge.h"
#include "io/trigger_manager.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "playback/playback_api.h"
#include "playback/text_slots.h"

namespace trigger_script_actions_detail {

constexpr unsigned ACTION_CATEGORY = 5;
constexpr int ACTION_SEVERITY_NORMAL = 2;
constexpr int ACTION_SEVERITY_EXTENDED = 3;
constexpr int SEVERITY_DEBUG = 5;
constexpr const char* RUN_SCRIPT_LABEL = "ACTION Run Script";
constexpr const char* NOTIFICATION_NAME = "Remote Site Notification";
constexpr uint8_t NO_TIMECODE_BUS = 112;
// Subtracted from the stored bus for the log line only: a stored 100 is shown as bus 1.
constexpr int TIMECODE_BUS_OFFSET = 99;
constexpr int32_t MAX_VOLUME = 100;
constexpr qsizetype TASK_ID_BYTES = 16;

// Parameter slots, in stream order.
constexpr int SCRIPT_ID = 0;
// Each action type numbers its slots from 0, so an index means something only together with the
// action it belongs to.
constexpr int SLOT_NAME_VARIABLE = 0;
constexpr int SLOT_VALUE_VARIABLE = 1;
constexpr int TIMECODE_BUS = 0;
constexpr int TIMECODE_FORMAT = 1;
constexpr int TIMECODE_TIME = 2;
constexpr int VOLUME = 0;
constexpr int VOLUME_VARIABLE = 1;
constexpr int LOG_MESSAGE_VARIABLE = 0;
constexpr int LOG_LEVEL = 1;
constexpr int NOTIFICATION_KIND = 0;
constexpr int NOTIFICATION_MESSAGE_VARIABLE = 1;

// The cast keeps the low 16 bits, so a stored -1 reads as 0xFFFF, the "no variable" index, just as
// a stored 65535 does.
uint16_t variableIndexOf(const TriggerActionData& data, int slot)
{
    return uint16_t(data.parameters[size_t(slot)]);
}

// Copies the stored bytes as they are, without filling in captured variables. It serves values
// that must not be expanded, such as a slot name or a binary task id.
QByteArray templateBytes(const TriggerActionData& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.message.bytes.data()), qsizetype(data.message.bytes.size()));
}

// The doubled-percent form of UTF-8 text for a "%s" of a log line.
QByteArray logged(const QByteArray& utf8)
{
    QByteArray text = utf8;
    text.replace("%", "%%");
    return text;
}

// Takes ownership of the event, which must come from new: Qt deletes it after delivery, and the
// branch without an application deletes it here. Callers must not touch it afterwards. postEvent
// may be called from any thread; the receiver handles the event in its own thread's event loop.
void post(QEvent* event)
{
    // Without an application object (a tool, a test without one) nobody receives it.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, event, Qt::NormalEventPriority);
    else
        delete event;
}

// Wall-clock time since the system_clock epoch, counted in DateTime::Ticks. It follows changes to
// the system time, so it suits a time stamp but not the measuring of intervals.
int64_t nowIn100ns()
{
    return std::chrono::time_point_cast<DateTime::Ticks>(std::chrono::system_clock::now()).time_since_epoch().count();
}

void runScript(TriggerManager& manager, const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& data)
{
    const int32_t scriptId = data.parameters[SCRIPT_ID];
    LuaController& runner = LuaController::instance();
    if (scriptId == -1) {
        // An empty quick script ends the action silently: nothing is logged and the runner is not
        // called.
        if (data.text.isEmpty())
            return;
        logMessage(ACTION_CATEGORY, ACTION_SEVERITY_EXTENDED, "%s: Running quick script", RUN_SCRIPT_LABEL);
        // A quick script has no script object of its own, so the id of the action being run
        // identifies it. That id is valid only inside TriggerManager::runAction, so this handler
        // must be reached from there.
        runner.runScript(LuaController::ACTION_QUICK_SCRIPT, int32_t(manager.currentActionId()), event, trigger.id.number(),
                         RUN_SCRIPT_LABEL);
        return;
    }
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_EXTENDED, "%s: Running script %s", RUN_SCRIPT_LABEL,
               actionLogText(ObjectNames::triggerScriptName(Archive::ObjectId(scriptId))).constData());
    runner.runScript(LuaController::TRIGGER_SCRIPT, scriptId, event, trigger.id.number(), RUN_SCRIPT_LABEL);
}

void setTimecode(const TriggerActionData& data)
{
    const uint8_t bus = uint8_t(data.parameters[TIMECODE_BUS]);
    const unsigned format = unsigned(uint8_t(data.parameters[TIMECODE_FORMAT]));
    const Timecode timecode = timecodeFromMs(data.parameters[TIMECODE_TIME], format);
    // Leaves before the log line, where the no-bus value 112 would otherwise show as bus 13.
    if (bus == NO_TIMECODE_BUS)
        return;
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Set Timecode set bus %d to %s (%s)", int(bus) - TIMECODE_BUS_OFFSET,
               timecodeText(timecode).toUtf8().constData(), timecodeRateName(format).toUtf8().constData());
}

void runIoModuleAction(const TriggerEvent& event, const TriggerActionData& data)
{
    // Script API calls that the IO module makes while it takes the action read this event.
    LuaController& runner = LuaController::instance();
    // Remembered because another event may already be served when this action runs. Putting it
    // back afterwards, instead of setting null, lets the outer handler go on reading its own
    // event.
    const TriggerEvent* previous = runner.servedEvent();
    runner.setServedEvent(&event);
    // With no bridge present the action does nothing and logs nothing; the served event is still
    // restored below.
    if (TriggerIoBridge* bridge = triggerIoBridge())
        bridge->runAction(data, event);
    runner.setServedEvent(previous);
}

void setVolume(const TriggerEvent& event, const TriggerActionData& data)
{
    const uint16_t index = variableIndexOf(data, VOLUME_VARIABLE);
    // Only the low byte of the stored volume counts. It serves as the result when no variable is
    // named, and the clamp below limits it too: a stored 200 becomes 100.
    int64_t volume = uint8_t(data.parameters[VOLUME]);
    if (index != NO_TRIGGER_VARIABLE) {
        if (index >= event.variables.size()) {
            logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Set Volume: Couldn't set volume - insufficient captured variables");
            return;
        }
        int32_t fraction = 0;
        const char* reason = nullptr;
        if (!event.variables[index].toFraction(fraction, &reason)) {
            logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Set Volume: Variable type unsuitable for volume (%s)", reason);
            return;
        }
        // The fraction is fixed point with 16 fractional bits, so 65536 is 1.0. A captured 0.5
        // arrives as 32768, and 32768 * 100 >> 16 gives 50. The shift rounds down: 65470, just
        // under 1.0, gives 99. Widening to 64 bits first keeps the product from overflowing for
        // fractions above about 327.
        volume = (int64_t(fraction) * 100) >> 16;
    }
    // A captured 3.0 is full volume, not 300 cut to a byte.
    volume = std::clamp<int64_t>(volume, 0, MAX_VOLUME);
    // The clamp has to come before this cast: without it 300 would wrap to 44.
    PlaybackAPI::setVolume(uint8_t(volume));
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Set Volume: %d", int(volume));
}

// The log line says that the request was posted, not that the receiver has acted on it.
void rerunRemoteSiteEvent()
{
    post(new RerunCloudLastEvent);
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Rerun last event from Remote Site");
}

} // namespace trigger_script_actions_detail

using namespace trigger_script_actions_detail;

std::optional<QByteArray> TriggerManager::variableText(uint16_t variableIndex, const std::vector<ScriptApi::Variant>& variables,
                                                       const char* actionName, const char* argumentName)
{
    // With two captured variables, indexes 0 and 1 pass and 2 is refused. NO_TRIGGER_VARIABLE gets
    // no special treatment here and would count as index 65535, so callers test for it first.
    if (variableIndex >= variables.size()) {
        logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION %s: Insufficient captured variables to set %s", actionName, argumentName);
        return std::nullopt;
    }
    std::string text;
    const char* reason = nullptr;
    if (!variables[variableIndex].toText(text, &reason)) {
        logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION %s: Variable type unsuitable for setting %s (%s)", actionName,
                   argumentName, reason);
        return std::nullopt;
    }
    return QByteArray::fromStdString(text);
}

std::optional<QByteArray> TriggerManager::actionText(const TriggerActionData& data, uint16_t variableIndex,
                                                     const std::vector<ScriptApi::Variant>& variables, const char* actionName,
                                                     const char* argumentName, bool utf8)
{
    // The utf8 flag describes the stored template only; a variable's text comes back as UTF-8
    // whatever the flag says. This is also the one path that can return nothing, since the
    // template path always yields a value, even if it is empty.
    if (variableIndex != NO_TRIGGER_VARIABLE)
        return variableText(variableIndex, variables, actionName, argumentName);
    std::vector<uint8_t> filled;
    fillTextTemplate(data.message, variables, filled);
    const QByteArray bytes(reinterpret_cast<const char*>(filled.data()), qsizetype(filled.size()));
    // A template that is not UTF-8 is read as Latin-1 and encoded again: the single byte E9
    // becomes the two bytes C3 A9.
    return utf8 ? bytes : QString::fromLatin1(bytes).toUtf8();
}

void TriggerManager::doSetTextSlot(const TriggerEvent& event, const TriggerActionData& data)
{
    const uint16_t nameIndex = variableIndexOf(data, SLOT_NAME_VARIABLE);
    QString name;
    if (nameIndex == NO_TRIGGER_VARIABLE) {
        // A stored name is used as written; the tests in the other branch apply to captured names
        // only.
        name = QString::fromUtf8(templateBytes(data));
    } else {
        // A missing or unsuitable variable is turned into an empty name, so it ends in the same
        // refusal as a variable holding empty text. In the first case variableText has already
        // logged the reason, and two lines appear.
        name = QString::fromUtf8(variableText(nameIndex, event.variables, "Set Text Slot", "text slot name").value_or(QByteArray()));
        if (name.isEmpty()) {
            logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL,
                       "ACTION Set Text Slot: Captured variable (%d) does not correspond to a text slot name", int(nameIndex));
            return;
        }
        // The comparison is exact and case-sensitive, so "time" is refused but "Time" is accepted.
        if (name == QLatin1String("time") || name == QLatin1String("date")) {
            logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL,
                       "ACTION Set Text Slot: Captured variable (%d) corresponds to a read-only text slot name", int(nameIndex));
            return;
        }
    }
    const uint16_t valueIndex = variableIndexOf(data, SLOT_VALUE_VARIABLE);
    // Unlike the name, a value that cannot be read does not stop the action: it becomes empty
    // text, and the slot is set to that.
    const QString value = valueIndex == NO_TRIGGER_VARIABLE
                              ? data.text
                              : QString::fromUtf8(variableText(valueIndex, event.variables, "Set Text Slot", "text slot").value_or(QByteArray()));
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_EXTENDED, "ACTION Set Text Slot: %s set to %s", actionLogText(name).constData(),
               actionLogText(value).constData());
    setTextSlotValue(name, value);
}

void TriggerManager::doLogMessage(const TriggerEvent& event, const TriggerActionData& data)
{
    const uint16_t index = variableIndexOf(data, LOG_MESSAGE_VARIABLE);
    // When the variable cannot be read, variableText logs the reason and an empty message line
    // follows it.
    const QByteArray text = index == NO_TRIGGER_VARIABLE
                                ? actionText(data, index, event.variables, "Log Message", "log message", true).value_or(QByteArray())
                                : variableText(index, event.variables, "Log Message", "log message").value_or(QByteArray());
    // Severities end at Debug; a larger stored level would land in another category's range.
    const int severity = std::min<int>(uint8_t(data.parameters[LOG_LEVEL]), SEVERITY_DEBUG);
    // The user's text is never the format: it shows exactly as composed.
    logMessage(ACTION_CATEGORY, severity, "%s", text.constData());
}

void TriggerManager::doRemoteSiteNotification(const TriggerEvent& event, const TriggerActionData& data)
{
    const QByteArray message =
        actionText(data, variableIndexOf(data, NOTIFICATION_MESSAGE_VARIABLE), event.variables, NOTIFICATION_NAME, "message", true)
            .value_or(QByteArray());
    // Covers a template that fills to nothing as well as a variable that is empty or unreadable;
    // no event is posted in any of these cases.
    if (message.isEmpty()) {
        logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION %s: Message resolved to an empty string", NOTIFICATION_NAME);
        return;
    }
    // The alert carries the message unchanged; only the copy for the log has its percent signs
    // doubled, so "50%" is sent as "50%" and passed to the log as "50%%".
    post(new SendTavloAlertEvent(uint8_t(data.parameters[NOTIFICATION_KIND]), nowIn100ns(), QString::fromUtf8(message)));
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION %s: %s", NOTIFICATION_NAME, logged(message).constData());
}

void TriggerManager::doRunRemoteSiteTask(const TriggerEvent&, const TriggerActionData& data)
{
    const QByteArray bytes = templateBytes(data);
    // The template bytes hold the task id in binary, 16 bytes in RFC 4122 order, not as text. Any
    // other length gives a null id, and the event is posted with it all the same. data.text only
    // labels the log line.
    const QUuid taskId = bytes.size() == TASK_ID_BYTES ? QUuid::fromRfc4122(bytes) : QUuid();
    post(new RunCloudTaskEvent(taskId));
    logMessage(ACTION_CATEGORY, ACTION_SEVERITY_NORMAL, "ACTION Run Remote Site Task: %s", actionLogText(data.text).constData());
}

// runScript already has the handler's signature and is passed directly; the lambdas drop the
// arguments their action does not need. They capture nothing and use the manager handed to them on
// each call, so no handler keeps a reference that could outlive its object.
void installScriptActions(TriggerManager& manager)
{
    using Data = TriggerActionData;
    manager.setActionHandler(ACTION_RUN_SCRIPT, &runScript);
    manager.setActionHandler(ACTION_SET_TEXT_SLOT, [](TriggerManager& m, const Trigger&, const TriggerEvent& e, const Data& d) {
        m.doSetTextSlot(e, d);
    });
    manager.setActionHandler(ACTION_SET_TIMECODE,
                             [](TriggerManager&, const Trigger&, const TriggerEvent&, const Data& d) { setTimecode(d); });
    manager.setActionHandler(ACTION_IO_MODULE,
                             [](TriggerManager&, const Trigger&, const TriggerEvent& e, const Data& d) { runIoModuleAction(e, d); });
    manager.setActionHandler(ACTION_SET_VOLUME,
                             [](TriggerManager&, const Trigger&, const TriggerEvent& e, const Data& d) { setVolume(e, d); });
    manager.setActionHandler(ACTION_LOG_MESSAGE, [](TriggerManager& m, const Trigger&, const TriggerEvent& e, const Data& d) {
        m.doLogMessage(e, d);
    });
    manager.setActionHandler(ACTION_REMOTE_SITE_NOTIFICATION,
                             [](TriggerManager& m, const Trigger&, const TriggerEvent& e, const Data& d) {
                                 m.doRemoteSiteNotification(e, d);
                             });
    manager.setActionHandler(ACTION_RUN_REMOTE_SITE_TASK,
                             [](TriggerManager& m, const Trigger&, const TriggerEvent& e, const Data& d) {
                                 m.doRunRemoteSiteTask(e, d);
                             });
    manager.setActionHandler(ACTION_RERUN_REMOTE_SITE_EVENT,
                             [](TriggerManager&, const Trigger&, const TriggerEvent&, const Data&) { rerunRemoteSiteEvent(); });
}
