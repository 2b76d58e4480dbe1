#include "io/dali_actions.h"

#include "dali/dali_dimming_curve.h"
#include "io/trigger_event.h"
#include "io/trigger_manager.h"
#include "os/log_message.h"
#include "playback/output_live.h"
#include "triggers/trigger_action.h"

namespace dali_actions_detail {

constexpr unsigned DALI_LOG_CATEGORY = 5;
constexpr int DALI_FAILURE_SEVERITY = 2;

using D = TriggerActionData;

// The top two bits of the address byte.
constexpr uint8_t SHORT_ADDRESS_FORM = 0b01;
constexpr uint8_t GROUP_FORM = 0b10;
constexpr uint8_t SHORT_ADDRESS_BASE = 0x40;
constexpr uint8_t GROUP_BASE = 0x80;
constexpr uint32_t HIGHEST_GROUP = 15;
constexpr uint32_t BALLAST_COUNT = 64;

constexpr uint32_t NO_TEMPERATURE_CHANGE = 1000001;
// How a temperature macro holds its temperature (its sub-kind byte).
constexpr uint8_t TEMPERATURE_IN_ONE_BYTE = 0;
constexpr uint8_t TEMPERATURE_IN_FOUR_BYTES = 1;

// The byte of a colour channel in each kind that has it; -1 where the kind has none.
int colourOffset(uint8_t kind, int xyOffset, int channelsOffset)
{
    if (kind == DaliMacro::KIND_XY)
        return xyOffset;
    if (kind == DaliMacro::KIND_CHANNELS)
        return channelsOffset;
    return -1;
}

void setAt(DaliMacro& frame, int offset, uint32_t value)
{
    if (offset >= 0)
        frame.bytes[size_t(offset)] = uint8_t(value);
}

// The setters write into the frame by its kind; a frame of another kind keeps its bytes.
void setScene(DaliMacro& frame, uint32_t value)
{
    frame.bytes[2] = DaliMacro::KIND_RECALL_SCENE;
    frame.bytes[5] = uint8_t(value);
}

void setIntensity(DaliMacro& frame, uint32_t value)
{
    const uint8_t kind = frame.kind();
    if (kind == DaliMacro::KIND_LEVEL || kind == DaliMacro::KIND_XY || kind == DaliMacro::KIND_TEMPERATURE
        || kind == DaliMacro::KIND_CHANNELS)
        setAt(frame, DaliMacro::levelOffset(kind), value);
}

void setRed(DaliMacro& frame, uint32_t value)
{
    setAt(frame, colourOffset(frame.kind(), 10, 5), value);
}

void setGreen(DaliMacro& frame, uint32_t value)
{
    setAt(frame, colourOffset(frame.kind(), 11, 6), value);
}

void setBlue(DaliMacro& frame, uint32_t value)
{
    setAt(frame, colourOffset(frame.kind(), 12, 7), value);
}

void setWhite(DaliMacro& frame, uint32_t value)
{
    setAt(frame, colourOffset(frame.kind(), -1, 8), value);
}

void setAmber(DaliMacro& frame, uint32_t value)
{
    setAt(frame, colourOffset(frame.kind(), -1, 9), value);
}

void setX(DaliMacro& frame, uint32_t value)
{
    frame.setX(uint16_t(value));
}

void setY(DaliMacro& frame, uint32_t value)
{
    frame.setY(uint16_t(value));
}

void setTemperatureByte(DaliMacro& frame, uint32_t value)
{
    frame.bytes[6] = 0;
    frame.bytes[7] = uint8_t(value);
}

void setTemperature32(DaliMacro& frame, uint32_t value)
{
    frame.bytes[6] = 1;
    frame.setTemperature32(value);
}

void setFadeCode(DaliMacro& frame, uint32_t value)
{
    frame.bytes[3] = uint8_t(value);
}

// name, variable slot, range, setter, 255 as 254, channel bit, value when the bit is clear
constexpr DaliParameter SCENE = {"scene", D::DALI_VALUE_VAR, 0, 15, setScene, false, 0, 0};
constexpr DaliParameter INTENSITY = {"intensity", D::DALI_VALUE_VAR, 0, 255, setIntensity, true,
                                     D::DALI_CHANNEL_LEVEL, 255};
constexpr DaliParameter RED = {"red colour", D::DALI_RED_VAR, 0, 255, setRed, true, D::DALI_CHANNEL_RED, 255};
constexpr DaliParameter GREEN = {"green colour", D::DALI_GREEN_VAR, 0, 255, setGreen, true, D::DALI_CHANNEL_GREEN, 255};
constexpr DaliParameter BLUE = {"blue colour", D::DALI_BLUE_VAR, 0, 255, setBlue, true, D::DALI_CHANNEL_BLUE, 255};
constexpr DaliParameter WHITE = {"white colour", D::DALI_WHITE_VAR, 0, 255, setWhite, true, D::DALI_CHANNEL_WHITE, 255};
constexpr DaliParameter AMBER = {"amber colour", D::DALI_AMBER_VAR, 0, 255, setAmber, true, D::DALI_CHANNEL_AMBER, 255};
constexpr DaliParameter X_VALUE = {"X value", D::DALI_X_VAR, 0, 65535, setX, false, 0, 0};
constexpr DaliParameter Y_VALUE = {"Y value", D::DALI_Y_VAR, 0, 65535, setY, false, 0, 0};
constexpr DaliParameter TEMPERATURE_BYTE = {"temperature", D::DALI_RED_VAR, 0, 255, setTemperatureByte, true,
                                            D::DALI_CHANNEL_TEMPERATURE, 255};
constexpr DaliParameter TEMPERATURE_32 = {"temperature", D::DALI_RED_VAR, 15, 1000000, setTemperature32, false,
                                          D::DALI_CHANNEL_TEMPERATURE, NO_TEMPERATURE_CHANGE};
constexpr DaliParameter FADE_TIME = {"fade time", D::DALI_FADE_CODE_VAR, 0, 15, setFadeCode, false, 0, 0};

uint16_t variableIndex(const TriggerActionData& data, int slot)
{
    return uint16_t(data.parameters[size_t(slot)]);
}

// The number an address variable holds, or nothing (logged) when it cannot give one.
// The texts name what the address selects: "group" or "ballast".
bool addressValue(const DaliActionRun& run, uint16_t index, const char* what, int32_t& value)
{
    const auto& variables = run.event.variables;
    if (index >= variables.size()) {
        logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY,
                   "ACTION DALI %s: Couldn't select %s - insufficient captured variables", run.actionName, what);
        return false;
    }
    const char* reason = nullptr;
    if (!variables[index].toInteger(value, &reason)) {
        logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY, "ACTION DALI %s: Variable type unsuitable for %s (%s)",
                   run.actionName, what, reason);
        return false;
    }
    return true;
}

// Replaces the stored address with the group or ballast a captured variable names.
bool applyAddress(DaliActionRun& run)
{
    const uint16_t index = variableIndex(run.data, D::DALI_ADDRESS_VAR);
    if (index == NO_TRIGGER_VARIABLE)
        return true;
    const uint8_t form = run.frame.target() >> 6;
    int32_t value = 0;
    if (form == GROUP_FORM) {
        if (!addressValue(run, index, "group", value))
            return false;
        if (uint32_t(value) > HIGHEST_GROUP) {
            logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY,
                       "ACTION DALI %s: Captured variable (%d) is not a valid DALI group", run.actionName, value);
            return false;
        }
        run.frame.bytes[1] = uint8_t(GROUP_BASE | value);
    } else if (form == SHORT_ADDRESS_FORM) {
        if (!addressValue(run, index, "ballast", value))
            return false;
        // Ballasts are numbered from 1, short addresses from 0.
        if (uint32_t(value) - 1 >= BALLAST_COUNT) {
            logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY,
                       "ACTION DALI %s: Captured variable (%d) is not a valid DALI ballast", run.actionName, value);
            return false;
        }
        run.frame.bytes[1] = uint8_t(SHORT_ADDRESS_BASE | (value - 1));
    }
    return true;
}

// Set Level: the level and the colour values of the frame's kind. Every value is tried so
// that each bad variable is logged; false when any failed.
bool applyLevelAndColour(DaliActionRun& run)
{
    bool ok = TriggerManager::applyMaskedDaliParameter(run, INTENSITY);

    DaliMacro& frame = run.frame;
    const uint8_t curve = frame.dimmingCurve();
    if (curve != Dali::LinearDimmingCurve) {
        // A curve this program has no conversion for (a newer project's, or damaged data)
        // must not reach the converter, which treats it as a programming error.
        if (!Dali::isKnownDimmingCurve(curve)) {
            logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY, "ACTION DALI %s: Unknown dimming curve (%d)",
                       run.actionName, int(curve));
            return false;
        }
        const int offset = DaliMacro::levelOffset(frame.kind());
        if (offset >= 0)
            frame.bytes[size_t(offset)] = Dali::convertDimmingCurve(frame.bytes[size_t(offset)], curve);
    }

    const int32_t mask = run.data.parameters[D::DALI_CHANNEL_MASK] & 0xFF;
    switch (frame.kind()) {
    case DaliMacro::KIND_XY:
        if (mask & (D::DALI_CHANNEL_RED | D::DALI_CHANNEL_GREEN | D::DALI_CHANNEL_BLUE)) {
            bool colourOk = TriggerManager::applyDaliParameter(run, RED);
            colourOk = TriggerManager::applyDaliParameter(run, GREEN) && colourOk;
            colourOk = TriggerManager::applyDaliParameter(run, BLUE) && colourOk;
            if (colourOk) {
                const DaliChromaticity xy = daliChromaticityOfRgb(frame.bytes[10], frame.bytes[11], frame.bytes[12]);
                frame.setX(xy.x);
                frame.setY(xy.y);
            }
            ok = ok && colourOk;
        } else if (mask & D::DALI_CHANNEL_XY) {
            ok = TriggerManager::applyDaliParameter(run, X_VALUE) && ok;
            ok = TriggerManager::applyDaliParameter(run, Y_VALUE) && ok;
        } else {
            frame.setX(255);
            frame.setY(255);
        }
        break;
    case DaliMacro::KIND_TEMPERATURE:
        if (frame.temperatureSubKind() == TEMPERATURE_IN_ONE_BYTE)
            ok = TriggerManager::applyMaskedDaliParameter(run, TEMPERATURE_BYTE) && ok;
        else if (frame.temperatureSubKind() == TEMPERATURE_IN_FOUR_BYTES)
            ok = TriggerManager::applyMaskedDaliParameter(run, TEMPERATURE_32) && ok;
        break;
    case DaliMacro::KIND_CHANNELS:
        for (const DaliParameter* channel : {&RED, &GREEN, &BLUE, &WHITE, &AMBER})
            ok = TriggerManager::applyMaskedDaliParameter(run, *channel) && ok;
        break;
    default:
        break;
    }
    return ok;
}

} // namespace dali_actions_detail

using namespace dali_actions_detail;

DaliChromaticity daliChromaticityOfRgb(uint8_t red, uint8_t green, uint8_t blue)
{
    const float r = float(red) / 255.0f;
    const float g = float(green) / 255.0f;
    const float b = float(blue) / 255.0f;
    const float X = float(0.4124 * r + 0.3576 * g + 0.1805 * b);
    const float Y = float(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const float Z = float(0.0193 * r + 0.1192 * g + 0.9505 * b);
    const float sum = Y + X + Z;
    if (sum == 0.0f)
        return {};
    return {uint16_t(X * 65535.0f / sum), uint16_t(Y * 65535.0f / sum)};
}

bool TriggerManager::applyDaliParameter(DaliActionRun& run, const DaliParameter& parameter)
{
    const uint16_t index = variableIndex(run.data, parameter.variableSlot);
    if (index == NO_TRIGGER_VARIABLE)
        return true;
    const auto& variables = run.event.variables;
    if (index >= variables.size()) {
        logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY,
                   "ACTION DALI %s: Insufficient captured variables to set value", run.actionName);
        return false;
    }
    int32_t value = 0;
    const char* reason = nullptr;
    if (!variables[index].toInteger(value, &reason)) {
        logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY, "ACTION DALI %s: Variable type unsuitable for %s (%s)",
                   run.actionName, parameter.name, reason);
        return false;
    }
    const uint32_t unsignedValue = uint32_t(value);
    if (unsignedValue < parameter.minimum || unsignedValue > parameter.maximum) {
        logMessage(DALI_LOG_CATEGORY, DALI_FAILURE_SEVERITY, "ACTION DALI %s: Captured variable (%d) is not a valid %s",
                   run.actionName, value, parameter.name);
        return false;
    }
    parameter.set(run.frame, parameter.capAt254 && unsignedValue == 255 ? 254 : unsignedValue);
    return true;
}

bool TriggerManager::applyMaskedDaliParameter(DaliActionRun& run, const DaliParameter& parameter)
{
    if (!(run.data.parameters[D::DALI_CHANNEL_MASK] & parameter.channelBit)) {
        parameter.set(run.frame, parameter.valueWhenClear);
        return true;
    }
    return applyDaliParameter(run, parameter);
}

void TriggerManager::doDaliAction(const TriggerEvent& event, TriggerActionType type, const TriggerActionData& data)
{
    DaliActionRun run{data.daliCommand, event, data, daliActionName(type)};
    if (!applyAddress(run))
        return;
    switch (type) {
    case ACTION_DALI_RECALL_SCENE:
        if (!applyDaliParameter(run, SCENE))
            return;
        break;
    case ACTION_DALI_SET_LEVEL:
        if (!applyLevelAndColour(run))
            return;
        break;
    default:
        break;
    }
    if (!applyDaliParameter(run, FADE_TIME))
        return;
    OutputLive::postDaliOutput(run.frame.bytes);
}

void installDaliActions(TriggerManager& manager)
{
    for (const TriggerActionType type : {ACTION_DALI_SET_LEVEL, ACTION_DALI_RECALL_SCENE, ACTION_DALI_COMMAND,
                                         ACTION_DALI_START_EMERGENCY_TEST, ACTION_DALI_STOP_EMERGENCY_TEST})
        manager.setActionHandler(type, [type](TriggerManager& self, const Trigger&, const TriggerEvent& event,
                                              const TriggerActionData& data) { self.doDaliAction(event, type, data); });
}
