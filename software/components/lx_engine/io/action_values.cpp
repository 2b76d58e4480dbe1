#include "io/action_values.h"

#include <algorithm>

#include "io/trigger_event.h"
#include "os/log_message.h"

namespace action_values_detail {

constexpr unsigned VALUES_LOG_CATEGORY = 5;
constexpr int VALUES_FAILURE_SEVERITY = 2;
constexpr int32_t FULL_LEVEL = 0x10000;

} // namespace action_values_detail

namespace ActionValues {

using namespace action_values_detail;

bool readLevel(const TriggerEvent& event, uint8_t levelPercent, uint16_t levelVariable, int32_t& level,
               uint8_t& levelByte, const char* actionName)
{
    if (levelPercent != LEVEL_FROM_VARIABLE) {
        level = int32_t(levelPercent) * 65536 / 100;
        levelByte = uint8_t(int32_t(levelPercent) * 255 / 100);
        return true;
    }
    if (levelVariable >= event.variables.size()) {
        logMessage(VALUES_LOG_CATEGORY, VALUES_FAILURE_SEVERITY,
                   "ACTION %s: Couldn't find level - insufficient captured variables", actionName);
        return false;
    }
    int32_t fraction = 0;
    const char* reason = "";
    if (!event.variables[levelVariable].toFraction(fraction, &reason)) {
        logMessage(VALUES_LOG_CATEGORY, VALUES_FAILURE_SEVERITY, "ACTION %s: Variable type unsuitable for level (%s)",
                   actionName, reason);
        return false;
    }
    level = std::clamp(fraction, 0, FULL_LEVEL);
    levelByte = uint8_t((level * 255 + 0x8000) >> 16);
    return true;
}

bool variableTime(const TriggerEvent& event, int32_t& time, uint16_t index, const char* timeName,
                  const char* actionName)
{
    if (index >= event.variables.size()) {
        logMessage(VALUES_LOG_CATEGORY, VALUES_FAILURE_SEVERITY,
                   "ACTION %s: Couldn't find %s time - insufficient captured variables", actionName, timeName);
        return false;
    }
    const ScriptApi::Variant& variable = event.variables[index];
    if (variable.kind() == ScriptApi::Variant::Integer) {
        // Whole seconds, taken as they come; the product wraps like the 32-bit time it is.
        time = int32_t(int64_t(variable.value()) * 100);
        return true;
    }
    int32_t seconds = 0;
    const char* reason = "";
    if (variable.toReal(seconds, &reason)) {
        if (seconds >= 0) {
            // 16.16 seconds to 10 ms units without overflowing 32 bits.
            time = ((seconds >> 9) * 100) / 128;
            return true;
        }
        reason = "Value out of range";
    }
    logMessage(VALUES_LOG_CATEGORY, VALUES_FAILURE_SEVERITY, "ACTION %s: Variable type unsuitable for %s time (%s)",
               actionName, timeName, reason);
    return false;
}

bool readTime(const TriggerEvent& event, int32_t storedMilliseconds, uint16_t index, const char* timeName,
              const char* actionName, int32_t& time)
{
    if (index == NO_VARIABLE) {
        time = storedMilliseconds / 10;
        return true;
    }
    return variableTime(event, time, index, timeName, actionName);
}

} // namespace ActionValues
