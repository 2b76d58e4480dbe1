#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "script/script_variant.h"

class IoMAlarmSet;
class IoMGpioRegistry;
class IoMHttp;
class IoMRdm;
class IoMSerialManager;
class IoMStopwatchSet;
class IoMTimerSet;
class IoModuleClockInterface;
struct IoMTriggerData;
struct TriggerActionData;
struct TriggerConditionData;
class TriggerEvent;

// The engine side of the IO-module runtime: starts and stops its thread with the project,
// hands it the engine time of every cycle, the trigger manager's actions, condition tests,
// trigger matches and broadcasts, and project edits. Nothing else talks to the runtime
// manager.
//
// While the runtime runs, a TriggerIoBridge that forwards to these functions is installed
// for the trigger manager. What the trigger runtime can reach while a project runs
// (runAction, checkCondition, matchTrigger, clearMatchData, broadcast) is safe without a
// runtime: it logs and counts as no match or nothing. The lifecycle rules (no second
// start, no time tick or folder change without a runtime) stay fatal: breaking them is
// a programming error of the activation order.
namespace IoModulesApi {

// The three texts the activation hands to startRuntime.
struct RuntimeFiles
{
    QString modulesFolder;
    QString certificatePath;
    QString keyPath;
};

// For a project's working folder: its "io_modules" folder and, for both TLS paths, the
// project's "custom_certificate/certificate.pem" when that file exists. Without it both
// paths are empty: the program carries no certificate or key of its own, so TLS is then
// not configured for the project's IO modules.
RuntimeFiles runtimeFilesFor(const QString& workingFolder);

// --- Lifecycle (GUI thread) ---------------------------------------------------------------
void startRuntime(const QString& modulesFolder, const QString& certificatePath, const QString& keyPath);
// Waits (running the GUI thread's events) until the runtime is gone, at most
// stopTimeout(); a runtime that does not stop in time is left to end on its own and no
// longer counts as running.
void stopRuntime();
bool isRuntimeReady();
// Whether a runtime exists (starting, loaded or stopping).
bool hasRuntime();

std::chrono::milliseconds stopTimeout();
void setStopTimeout(std::chrono::milliseconds timeout);

// --- Per cycle and per edit ----------------------------------------------------------------
// Engine thread, every cycle; requires a runtime. Returns once the runtime has refreshed
// or the answer time-out has passed.
void timeTick(int64_t engineTime);
void applyChanges();
void setModulesFolder(const QString& folder);

// The playback engine's hook: calls timeTick only while a runtime exists.
IoModuleClockInterface* engineClock();

// --- Trigger manager bridges (engine thread) -----------------------------------------------
void runAction(const TriggerActionData& action, const TriggerEvent& event);
bool checkCondition(const TriggerConditionData& condition, const TriggerEvent& event, bool negate);
bool matchTrigger(int32_t instanceId, int32_t matchKey, const IoMTriggerData& trigger,
                  std::vector<ScriptApi::Variant>& variables);
void clearMatchData(int32_t instanceId, int32_t matchKey, uint16_t triggerId);
void broadcast(const std::vector<ScriptApi::Variant>& values);

// --- Runtime accessors (runtime thread) ----------------------------------------------------
// Empty, 0 or false without a runtime.
QString tlsCertificatePath();
QString tlsKeyPath();
// Whether the project supplies the certificate and key a TLS server needs.
bool isTlsConfigured();
// What a TLS feature of an IO module reports when the project has no certificate.
QString tlsNotConfiguredText();
int64_t engineTime();
bool isCloudConnected();
// The services of the runtime's project state that the IO-module API's objects use;
// null without a loaded state. Only scripts on the runtime thread use them.
IoMAlarmSet* alarmRegistry();
IoMGpioRegistry* inputOutputRegistry();
IoMSerialManager* serialManager();
IoMStopwatchSet* stopwatchRegistry();
IoMTimerSet* timerRegistry();
IoMHttp* requestManager();
IoMRdm* rdmService();

// --- MQTT topic root ----------------------------------------------------------------------
// Removes '/', '+', '#', U+0000-U+001F, U+007F and U+0080-U+00FF, then turns each space into
// "_".
void makeTopicSafe(QString& text);
// The project name made topic-safe, else the project's file name made topic-safe, else
// "root".
QString rootName();
// The topic root of the MQTT settings when it has one, with '+', '#' and control
// characters removed (its '/' level separators stay); otherwise rootName().
QString topicRoot();

} // namespace IoModulesApi
