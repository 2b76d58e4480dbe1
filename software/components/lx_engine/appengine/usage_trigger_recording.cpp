#include <array>
#include <span>
#include <vector>

#include "appengine/usage_common.h"
#include "appengine/usage_rebuild_support.h"
#include "io_modules/iom_type_tracker.h"
#include "io_modules/iom_variable.h"
#include "project/gui_features.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace UsageTracker {
namespace usage_trigger_recording {

constexpr int32_t TIMELINE_KIND = 14;
constexpr int32_t PLAYBACK_GROUP_KIND = 54;
constexpr int32_t STATIC_SCENE_KIND = 6;
constexpr int32_t GROUP_KIND = 5;
constexpr int32_t DALI_INTERFACE_KIND = 12;
constexpr int32_t TRIGGER_KIND = 16;
constexpr int32_t CONDITION_KIND = 17;
constexpr int32_t ACTION_KIND = 18;
constexpr int32_t SCRIPT_KIND = 29;
constexpr int32_t IO_MODULE_KIND = 40;
constexpr int32_t IO_INSTANCE_KIND = 41;
constexpr int32_t GROUP_TARGET = 3;
constexpr int32_t CONTENT_TARGET = 4;
constexpr uint8_t DALI_KIND_FADE = 10;

int32_t feature(GuiFeature f)
{
    return int32_t(f);
}

// Whether a controller selector names a particular controller (-7 to -1 are special).
bool selectsController(int32_t selector)
{
    return selector < -7 || selector > -1;
}

// The IO module that registered the handler type, and the handler instance; the module
// counts GUI feature 27 only through a set handler.
void addIoModule(UsageFootprint& footprint, const IoMTypeTracker* types, uint32_t ownerKind, uint16_t typeId,
                 int32_t handlerId)
{
    const uint32_t module = types ? types->ownerOf(IoMTypeKey(ownerKind, typeId)) : 0xFFFFFFFFu;
    footprint.addReference(IO_MODULE_KIND, int32_t(module));
    if (handlerId == -1)
        return;
    footprint.addReference(IO_INSTANCE_KIND, handlerId);
    footprint.addGuiFeature(feature(GuiFeature::IoModules));
}

void addProtocol(UsageFootprint& footprint, int32_t protocol)
{
    const int32_t f = protocolGuiFeature(protocol);
    if (f != -1)
        footprint.addGuiFeature(f);
}

// The features of a content target by the low byte of its stored number.
void addContentTarget(UsageFootprint& footprint, int32_t targetNumber)
{
    usage_common::forEachContentTargetFeature(uint8_t(targetNumber),
                                              [&](int32_t f) { footprint.addGuiFeature(f); });
}

// The parameter slots of an action that hold captured-variable indexes, by type. For
// the types that this program stores without behaviour they are the 16-bit fields of
// their stored layout that follow a value or a device.
std::vector<int> variableSlots(const TriggerActionData& data)
{
    using D = TriggerActionData;
    switch (data.kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 41:
    case 42:
    case 43:
    case 10: return {D::TARGET_VAR};
    case 8: return {D::TARGET_VAR, D::RATE_VAR};
    case 9: return {D::TARGET_VAR, D::POSITION_VAR};
    case 13:
    case 14:
    case 15:
        return {D::INTENSITY_DELAY_VAR, D::INTENSITY_FADE_VAR, D::INTENSITY_TARGET_VAR, D::INTENSITY_LEVEL_VAR};
    // Target, fade, intensity, red, green, blue, temperature, and the second leading word.
    case 16:
    case 17: return {4, 6, 15, 11, 12, 13, 17, 1};
    // Slot name, slot value.
    case 18: return {0, 1};
    case 21: return {3, 4};
    case 23: return {2, 3, 4};
    case 30: return {0, 2, 4};
    case 31: return {1, 3, 5};
    case 32:
    case 33: return {0, 1};
    case 34: return {1, 3};
    case 36: return {1, 2};
    case 35:
    case 37:
    case 53:
    case 57: return {1};
    case 39: return {2, 4, 6, 8};
    case 44: {
        std::vector<int> fields{0};
        if (data.parameters[D::MODE_44] >= 1 && data.parameters[D::MODE_44] <= 3)
            fields.push_back(5);
        fields.insert(fields.end(), {7, 9, 11});
        return fields;
    }
    case 45: return {0, 4, 6, 8};
    // Volume; log message.
    case 49: return {1};
    case 50: return {0};
    case 56: return {3, 6};
    default: return {};
    }
}

// The DALI fields of types 24 to 28 and 40: address, value, red, green, blue, white,
// amber, x, y, the channel mask, then the fade code.
std::vector<int> daliVariableSlots(const TriggerActionData& data)
{
    enum : int { ADDRESS = 0, VALUE = 1, RED = 2, GREEN = 3, BLUE = 4, WHITE = 5, AMBER = 6, X = 7, Y = 8, FADE = 10 };
    std::vector<int> fields{ADDRESS};
    if (data.kind == ACTION_DALI_SET_LEVEL || data.kind == ACTION_DALI_RECALL_SCENE)
        fields.insert(fields.end(), {VALUE, FADE});
    const uint8_t kind = data.daliCommand.kind();
    if (data.kind == ACTION_DALI_COMMAND && kind == DALI_KIND_FADE)
        fields.push_back(FADE);
    switch (kind) {
    case DaliMacro::KIND_XY: fields.insert(fields.end(), {RED, GREEN, BLUE, X, Y, VALUE}); break;
    case DaliMacro::KIND_TEMPERATURE: fields.push_back(RED); break;
    case DaliMacro::KIND_CHANNELS: fields.insert(fields.end(), {RED, GREEN, BLUE, WHITE, AMBER}); break;
    default: break;
    }
    return fields;
}

bool isDaliCommand(int32_t kind)
{
    return (kind >= ACTION_DALI_SET_LEVEL && kind <= ACTION_DALI_STOP_EMERGENCY_TEST) || kind == ACTION_DALI_OTHER;
}

// In use 18 once for each examined field that names a captured variable.
void addVariables(UsageFootprint& footprint, const TriggerAction& action)
{
    const auto& p = action.data.parameters;
    const std::vector<int> fields = isDaliCommand(action.kind()) ? daliVariableSlots(action.data) : variableSlots(action.data);
    for (const int slot : fields)
        if (uint16_t(p[size_t(slot)]) != NO_TRIGGER_VARIABLE)
            footprint.addGuiFeature(feature(GuiFeature::TriggerVariables));
    if (action.kind() != ACTION_IO_MODULE)
        return;
    const auto data = action.data.ioModuleData.get();
    if (!data)
        return;
    for (const QVariant& value : data->properties)
        if (value.metaType() == QMetaType::fromType<IoMVariable>()
            && value.value<IoMVariable>().variableNumber != IoMVariable::NO_VARIABLE)
            footprint.addGuiFeature(feature(GuiFeature::TriggerVariables));
}

// The GUI feature that each action type without references counts, -1 for none.
int32_t actionFeature(int32_t kind)
{
    switch (kind) {
    case 19: return feature(GuiFeature::Timecode);
    case 20: return feature(GuiFeature::Serial);
    case 21: return feature(GuiFeature::Ethernet);
    case 22: return feature(GuiFeature::Midi);
    case 23: return feature(GuiFeature::DigitalAnalogIo);
    case 29: return feature(GuiFeature::Audio);
    case 30:
    case 57: return feature(GuiFeature::ButtonStation);
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 53: return feature(GuiFeature::TouchDevices);
    case 38: return feature(GuiFeature::EdmxPassThrough);
    case 39: return feature(GuiFeature::ZmrQuendleMarrowin);
    case 49: return feature(GuiFeature::TimelineAudio);
    case 51:
    case 52:
    case 55: return feature(GuiFeature::RemoteSiteIntegration);
    default: return -1;
    }
}

} // namespace usage_trigger_recording

void countControllerSelector(int32_t selector)
{
    if (usage_trigger_recording::selectsController(selector))
        addGuiFeatureUse(int32_t(GuiFeature::TriggerControllerEdit));
}

UsageFootprint triggerFootprint(const Trigger& trigger, const IoMTypeTracker* types)
{
    using namespace usage_trigger_recording;
    UsageFootprint footprint;
    for (const int32_t selector : {trigger.match.controllerSelector, trigger.match.secondaryControllerSelector})
        if (selectsController(selector))
            footprint.addGuiFeature(feature(GuiFeature::TriggerControllerEdit));
    if (trigger.rateLimit != 255)
        footprint.addGuiFeature(feature(GuiFeature::TriggerRateLimiting));
    const int32_t p1 = trigger.match.parameters[0];
    const int32_t p2 = trigger.match.parameters[1];
    const int32_t type = trigger.kind();
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
        footprint.addReference(TIMELINE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        break;
    case 9:
    case 10: footprint.addGuiFeature(feature(GuiFeature::DigitalAnalogIo)); break;
    case 11: footprint.addGuiFeature(feature(GuiFeature::Serial)); break;
    case 12: footprint.addGuiFeature(feature(GuiFeature::Ethernet)); break;
    case 13:
    case 35: footprint.addGuiFeature(feature(GuiFeature::DmxIn)); break;
    case 14: footprint.addGuiFeature(feature(GuiFeature::Midi)); break;
    case 15: footprint.addGuiFeature(feature(GuiFeature::Audio)); break;
    case 16:
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        if (uint8_t(p2) == 3 || uint8_t(p2) == 4)
            footprint.addGuiFeature(feature(GuiFeature::TridonicCustomDaliCommands));
        break;
    case 17:
    case 18:
    case 39:
    case 40:
    case 41: footprint.addGuiFeature(feature(GuiFeature::Dali)); break;
    case 19:
    case 20: footprint.addGuiFeature(feature(GuiFeature::Kuv)); break;
    case 21: footprint.addGuiFeature(feature(GuiFeature::ButtonStation)); break;
    case 30: footprint.addGuiFeature(feature(GuiFeature::ZmrQuendleMarrowin)); break;
    case 31:
    case 32:
        footprint.addReference(STATIC_SCENE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case 33:
        addIoModule(footprint, types, TRIGGER_KIND, trigger.ioModuleTypeId(), trigger.ioModuleInstanceId());
        break;
    case 34: footprint.addGuiFeature(feature(GuiFeature::LiveVideo)); break;
    case 36: footprint.addGuiFeature(feature(GuiFeature::RemoteSiteIntegration)); break;
    case 37:
    case 38: footprint.addGuiFeature(feature(GuiFeature::MultiControllerProject)); break;
    default:
        if (type >= TRIGGER_TOUCH_FIRST && type <= TRIGGER_TOUCH_LAST)
            footprint.addGuiFeature(feature(GuiFeature::TouchDevices));
        break;
    }
    footprint.addReference(DALI_INTERFACE_KIND, trigger.daliInterfaceId());
    return footprint;
}

UsageFootprint conditionFootprint(const TriggerCondition& condition, const IoMTypeTracker* types)
{
    using namespace usage_trigger_recording;
    UsageFootprint footprint;
    const int32_t p1 = condition.data.parameters[0];
    const int32_t p2 = condition.data.parameters[1];
    switch (condition.kind()) {
    case 0:
    case 1:
        footprint.addReference(TIMELINE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        break;
    case 5:
        footprint.addReference(SCRIPT_KIND, p1);
        footprint.addGuiFeature(feature(GuiFeature::LuaScript));
        break;
    case 6:
    case 7:
    case 8: footprint.addGuiFeature(feature(GuiFeature::DigitalAnalogIo)); break;
    case 9:
    case 19: footprint.addGuiFeature(feature(GuiFeature::DmxIn)); break;
    case 10: footprint.addGuiFeature(feature(GuiFeature::Kuv)); break;
    case 11: footprint.addGuiFeature(feature(GuiFeature::ButtonStation)); break;
    case 21: footprint.addGuiFeature(feature(GuiFeature::TouchDevices)); break;
    case 12: footprint.addGuiFeature(feature(GuiFeature::EdmxPassThrough)); break;
    case 13:
    case 14:
        footprint.addReference(DALI_INTERFACE_KIND, condition.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        break;
    case 15:
        footprint.addReference(STATIC_SCENE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case 16:
        addIoModule(footprint, types, CONDITION_KIND, condition.ioModuleTypeId(), condition.ioModuleInstanceId());
        break;
    case 17: footprint.addGuiFeature(feature(GuiFeature::LiveVideo)); break;
    case 18: addProtocol(footprint, p1 & 0xFFFF); break;
    case 20: footprint.addGuiFeature(feature(GuiFeature::RemoteSiteIntegration)); break;
    case 22: footprint.addGuiFeature(feature(GuiFeature::MultiControllerProject)); break;
    default: break;
    }
    return footprint;
}

UsageFootprint actionFootprint(const TriggerAction& action, const IoMTypeTracker* types)
{
    using namespace usage_trigger_recording;
    using D = TriggerActionData;
    UsageFootprint footprint;
    if (selectsController(action.data.controllerSelector))
        footprint.addGuiFeature(feature(GuiFeature::TriggerControllerEdit));
    const auto& p = action.data.parameters;
    const int32_t type = action.kind();
    switch (type) {
    case 0:
        footprint.addReference(TIMELINE_KIND, p[D::TARGET_ID]);
        footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group);
        break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9: footprint.addReference(TIMELINE_KIND, p[D::TARGET_ID]); break;
    case 3: footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group); break;
    case 10: footprint.addReference(TRIGGER_KIND, p[D::TARGET_ID]); break;
    case 11:
        footprint.addReference(SCRIPT_KIND, p[D::TARGET_ID]);
        footprint.addGuiFeature(feature(GuiFeature::LuaScript));
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: {
        const bool rgb = type == ACTION_SET_RGB || type == ACTION_CLEAR_RGB;
        const int32_t targetKind = p[rgb ? D::RGB_TARGET_KIND : D::INTENSITY_TARGET_KIND];
        const int32_t targetNumber = p[rgb ? D::RGB_TARGET_ID : D::INTENSITY_TARGET_ID];
        if (targetKind == GROUP_TARGET)
            footprint.addReference(GROUP_KIND, targetNumber);
        else if (targetKind == CONTENT_TARGET)
            addContentTarget(footprint, targetNumber);
        break;
    }
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 40: {
        footprint.addReference(DALI_INTERFACE_KIND, action.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        const uint8_t kind = action.data.daliCommand.kind();
        if (type == ACTION_DALI_COMMAND && (kind == 3 || kind == 4))
            footprint.addGuiFeature(feature(GuiFeature::TridonicCustomDaliCommands));
        break;
    }
    case 41:
        footprint.addReference(STATIC_SCENE_KIND, p[D::TARGET_ID]);
        footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case 42:
    case 43:
        footprint.addReference(STATIC_SCENE_KIND, p[D::TARGET_ID]);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    // The content target of kinds 44 and 45 is the number stored after the leading field.
    case 44:
    case 45: addContentTarget(footprint, p[1]); break;
    case 46:
        addIoModule(footprint, types, ACTION_KIND, action.ioModuleTypeId(), action.ioModuleInstanceId());
        break;
    case 47: addProtocol(footprint, p[0] & 0xFFFF); break;
    case 56:
        footprint.addReference(DALI_INTERFACE_KIND, action.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        break;
    default: {
        const int32_t f = actionFeature(type);
        if (f != -1)
            footprint.addGuiFeature(f);
        break;
    }
    }
    addVariables(footprint, action);
    return footprint;
}

namespace usage_trigger_recording {

// The footprint of a stored object of class T, with IO-module handler types resolved
// through the project's type tracker as the calling thread sees it.
template <class T, UsageFootprint (*footprint)(const T&, const IoMTypeTracker*)>
UsageFootprint objectFootprint(const Archive::ObjectBase& object)
{
    const auto* typed = dynamic_cast<const T*>(&object);
    if (!typed)
        return {};
    const auto types = Archive::getCurrent<IoMTypeTracker>(IoMTypeTracker::OBJECT_ID);
    return footprint(*typed, types ? types.get() : nullptr);
}

} // namespace usage_trigger_recording

UsageFootprint triggerObjectFootprint(const Archive::ObjectBase& object)
{
    return usage_trigger_recording::objectFootprint<Trigger, &triggerFootprint>(object);
}

UsageFootprint conditionObjectFootprint(const Archive::ObjectBase& object)
{
    return usage_trigger_recording::objectFootprint<TriggerCondition, &conditionFootprint>(object);
}

UsageFootprint actionObjectFootprint(const Archive::ObjectBase& object)
{
    return usage_trigger_recording::objectFootprint<TriggerAction, &actionFootprint>(object);
}

void registerTriggerFootprints()
{
    using namespace usage_trigger_recording;
    registerFootprint(TRIGGER_KIND, &triggerObjectFootprint);
    registerFootprint(CONDITION_KIND, &conditionObjectFootprint);
    registerFootprint(ACTION_KIND, &actionObjectFootprint);
}

// Activation records the footprints with the functions that edits are diffed with, so
// the two cannot drift apart.
void recordTriggers()
{
    using namespace usage_rebuild;
    using namespace usage_trigger_recording;
    resetPool<TriggerUsage>(&TriggerUsage::numberPool);
    forEachStored<Trigger>([&](const Trigger& trigger) {
        const int32_t id = idOf(trigger);
        claimChecked(TRIGGER_KIND, uint32_t(trigger.id.number()), true, -1, "Trigger", id);
        updateFootprint(TRIGGER_KIND, id, {}, triggerObjectFootprint(trigger));
    });
    forEachStored<TriggerCondition>([&](const TriggerCondition& condition) {
        updateFootprint(CONDITION_KIND, idOf(condition), {}, conditionObjectFootprint(condition));
    });
    forEachStored<TriggerAction>([&](const TriggerAction& action) {
        updateFootprint(ACTION_KIND, idOf(action), {}, actionObjectFootprint(action));
    });
}

} // namespace UsageTracker
