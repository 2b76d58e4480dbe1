/*
 * Works out what triggers, conditions and actions contribute to the usage index: the objects they
 * refer to and the GUI features they use. The footprint functions switch on the type number, read
 * the parameter slots that have a meaning for that type, and return a UsageFootprint without
 * writing to the index. Wrappers that take a plain archive object fetch the type tracker, call
 * these functions, and are registered so that edits can be diffed. recordTriggers runs the same
 * wrappers over the stored project, starting from an empty footprint. A diff takes back what the
 * function returns for the stored object, so a result may depend on nothing but the object and the
 * type tracker.
 */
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

// Array numbers with the same values as in UsageKind, plus 17 and 18 for conditions and actions,
// which have no entry there.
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
// Values of an action's target-kind parameter, not array numbers: 3 makes the target number a
// group id, 4 makes it a content target.
constexpr int32_t GROUP_TARGET = 3;
constexpr int32_t CONTENT_TARGET = 4;
// A value of daliCommand.kind(). The slot index FADE in daliVariableSlots is also 10 but means
// something else.
constexpr uint8_t DALI_KIND_FADE = 10;

int32_t feature(GuiFeature f)
{
    return int32_t(f);
}

// Whether a controller selector names a particular controller (-7 to -1 are special).
bool selectsController(int32_t selector)
{
    // For example, -8 and 0 name a controller, while -7 and -1 do not.
    return selector < -7 || selector > -1;
}

// The IO module that registered the handler type, and the handler instance; the module
// counts GUI feature 27 only through a set handler.
void addIoModule(UsageFootprint& footprint, const IoMTypeTracker* types, uint32_t ownerKind, uint16_t typeId,
                 int32_t handlerId)
{
    // With no tracker the module becomes 0xFFFFFFFF, which turns into -1 in the cast below, and
    // addReference drops -1. No separate test for a missing tracker is needed.
    const uint32_t module = types ? types->ownerOf(IoMTypeKey(ownerKind, typeId)) : 0xFFFFFFFFu;
    footprint.addReference(IO_MODULE_KIND, int32_t(module));
    // The module reference is already made at this point, so an object with a handler type but no
    // handler instance still counts as a user of the module.
    if (handlerId == -1)
        return;
    footprint.addReference(IO_INSTANCE_KIND, handlerId);
    footprint.addGuiFeature(feature(GuiFeature::IoModules));
}

void addProtocol(UsageFootprint& footprint, int32_t protocol)
{
    const int32_t f = protocolGuiFeature(protocol);
    // Unlike addReference, addGuiFeature does not filter out -1. Without this test, a protocol
    // that has no feature would open a count under feature -1.
    if (f != -1)
        footprint.addGuiFeature(f);
}

// The features of a content target by the low byte of its stored number.
void addContentTarget(UsageFootprint& footprint, int32_t targetNumber)
{
    // A target number of 260 (0x104) is looked up as 4: numbers that differ only above the low
    // byte give the same features. Each run of the callback adds one count.
    usage_common::forEachContentTargetFeature(uint8_t(targetNumber),
                                              [&](int32_t f) { footprint.addGuiFeature(f); });
}

// The parameter slots of an action that hold captured-variable indexes, by type. For
// the types that this program stores without behaviour they are the 16-bit fields of
// their stored layout that follow a value or a device.
std::vector<int> variableSlots(const TriggerActionData& data)
{
    using D = TriggerActionData;
    // The results are indexes into data.parameters, and addVariables reads every one of them, so
    // each must lie inside that array. Their order has no effect. A type without a case returns an
    // empty list, so a new action type that can hold captured variables needs one here or its
    // variables go uncounted. DALI types never get here, and IO-module actions keep their
    // variables in a property list instead.
    switch (data.kind) {
    case ACTION_START_TIMELINE:
    case ACTION_RELEASE_TIMELINE:
    case ACTION_TOGGLE_TIMELINE:
    case ACTION_PAUSE_TIMELINE:
    case ACTION_RESUME_TIMELINE:
    case ACTION_START_SCENE:
    case ACTION_RELEASE_SCENE:
    case ACTION_TOGGLE_SCENE:
    case ACTION_ENQUEUE_TRIGGER: return {D::TARGET_VAR};
    case ACTION_SET_TIMELINE_RATE: return {D::TARGET_VAR, D::RATE_VAR};
    case ACTION_SET_TIMELINE_POSITION: return {D::TARGET_VAR, D::POSITION_VAR};
    case ACTION_MASTER_INTENSITY:
    case ACTION_INCREASE_INTENSITY:
    case ACTION_DECREASE_INTENSITY:
        return {D::INTENSITY_DELAY_VAR, D::INTENSITY_FADE_VAR, D::INTENSITY_TARGET_VAR, D::INTENSITY_LEVEL_VAR};
    // Target, fade, intensity, red, green, blue, temperature, and the second leading word.
    case ACTION_SET_RGB:
    case ACTION_CLEAR_RGB: return {4, 6, 15, 11, 12, 13, 17, 1};
    // Slot name, slot value.
    case ACTION_SET_TEXT_SLOT: return {0, 1};
    case ACTION_ETHERNET_OUTPUT: return {3, 4};
    case ACTION_DIGITAL_OUTPUT: return {2, 3, 4};
    case ACTION_BUTTON_STATION: return {0, 2, 4};
    case ACTION_TOUCH_VALUE: return {1, 3, 5};
    case ACTION_TOUCH_TEXT:
    case ACTION_TOUCH_TEXT_ALT: return {0, 1};
    case ACTION_TOUCH_PAGE: return {1, 3};
    case ACTION_TOUCH_BYTE: return {1, 2};
    case ACTION_TOUCH_FLAG:
    case ACTION_TOUCH_FLAG_ALT:
    case ACTION_TOUCH_MESSAGE_FLAG:
    case ACTION_BUTTON_STATION_FLAG: return {1};
    case ACTION_QUENDLE: return {2, 4, 6, 8};
    case ACTION_TARGET_VALUE: {
        // Slot 5 is examined only in modes 1 to 3; in any other mode its content is ignored. Mode
        // 2 gives {0, 5, 7, 9, 11} and mode 0 gives {0, 7, 9, 11}.
        std::vector<int> fields{0};
        if (data.parameters[D::MODE_44] >= 1 && data.parameters[D::MODE_44] <= 3)
            fields.push_back(5);
        fields.insert(fields.end(), {7, 9, 11});
        return fields;
    }
    case ACTION_TARGET_RAMP: return {0, 4, 6, 8};
    // Volume; log message.
    case ACTION_SET_VOLUME: return {1};
    case ACTION_LOG_MESSAGE: return {0};
    case ACTION_DALI2_SET_FEEDBACK: return {3, 6};
    default: return {};
    }
}

// The DALI fields of types 24 to 28 and 40: address, value, red, green, blue, white,
// amber, x, y, the channel mask, then the fade code.
std::vector<int> daliVariableSlots(const TriggerActionData& data)
{
    // Indexes into the same parameters array that variableSlots describes. Slot 9, the channel
    // mask, has no name because it is not examined.
    enum : int { ADDRESS = 0, VALUE = 1, RED = 2, GREEN = 3, BLUE = 4, WHITE = 5, AMBER = 6, X = 7, Y = 8, FADE = 10 };
    std::vector<int> fields{ADDRESS};
    if (data.kind == ACTION_DALI_SET_LEVEL || data.kind == ACTION_DALI_RECALL_SCENE)
        fields.insert(fields.end(), {VALUE, FADE});
    const uint8_t kind = data.daliCommand.kind();
    // Set level and recall scene have already added the fade slot above and cannot match this type
    // test, so the slot is never listed twice.
    if (data.kind == ACTION_DALI_COMMAND && kind == DALI_KIND_FADE)
        fields.push_back(FADE);
    // The colour slots examined depend on the command kind. A DALI command of the channels kind
    // ends up with {0, 2, 3, 4, 5, 6}, and one of the xy kind with {0, 2, 3, 4, 7, 8, 1}.
    switch (kind) {
    case DaliMacro::KIND_XY: fields.insert(fields.end(), {RED, GREEN, BLUE, X, Y, VALUE}); break;
    // A temperature command keeps its variable in slot 2, the one the colour kinds use for red.
    case DaliMacro::KIND_TEMPERATURE: fields.push_back(RED); break;
    case DaliMacro::KIND_CHANNELS: fields.insert(fields.end(), {RED, GREEN, BLUE, WHITE, AMBER}); break;
    default: break;
    }
    return fields;
}

bool isDaliCommand(int32_t kind)
{
    // The range test needs the five DALI types from set level to stop emergency test to keep
    // consecutive numbers. Any type numbered between them would be read with the DALI slots. The
    // last DALI type lies outside the range and is tested on its own.
    return (kind >= ACTION_DALI_SET_LEVEL && kind <= ACTION_DALI_STOP_EMERGENCY_TEST) || kind == ACTION_DALI_OTHER;
}

// In use 18 once for each examined field that names a captured variable.
void addVariables(UsageFootprint& footprint, const TriggerAction& action)
{
    const auto& p = action.data.parameters;
    const std::vector<int> fields = isDaliCommand(action.kind()) ? daliVariableSlots(action.data) : variableSlots(action.data);
    // Only the low 16 bits are compared, so a parameter of -1 and one of 65535 look the same.
    // Every matching slot adds one, so an action that names the same variable in two slots counts
    // twice.
    for (const int slot : fields)
        if (uint16_t(p[size_t(slot)]) != NO_TRIGGER_VARIABLE)
            footprint.addGuiFeature(feature(GuiFeature::TriggerVariables));
    // An IO-module action got an empty slot list above; its variables are found among the
    // handler's properties below.
    if (action.kind() != ACTION_IO_MODULE)
        return;
    const auto data = action.data.ioModuleData.get();
    if (!data)
        return;
    // The exact type is tested before the value is read, because value<IoMVariable>() on a
    // property of another type would return a converted or default-constructed object instead of
    // failing.
    for (const QVariant& value : data->properties)
        if (value.metaType() == QMetaType::fromType<IoMVariable>()
            && value.value<IoMVariable>().variableNumber != IoMVariable::NO_VARIABLE)
            footprint.addGuiFeature(feature(GuiFeature::TriggerVariables));
}

// The GUI feature that each action type without references counts, -1 for none.
int32_t actionFeature(int32_t kind)
{
    // Called only from the default case of actionFootprint. A type that gets a case of its own
    // there no longer reaches this table, so that case must count the feature itself.
    switch (kind) {
    case ACTION_SET_TIMECODE: return feature(GuiFeature::Timecode);
    case ACTION_SERIAL_OUTPUT: return feature(GuiFeature::Serial);
    case ACTION_ETHERNET_OUTPUT: return feature(GuiFeature::Ethernet);
    case ACTION_MIDI_OUTPUT: return feature(GuiFeature::Midi);
    case ACTION_DIGITAL_OUTPUT: return feature(GuiFeature::DigitalAnalogIo);
    case ACTION_TOGGLE_AUDIO: return feature(GuiFeature::Audio);
    case ACTION_BUTTON_STATION:
    case ACTION_BUTTON_STATION_FLAG: return feature(GuiFeature::ButtonStation);
    case ACTION_TOUCH_VALUE:
    case ACTION_TOUCH_TEXT:
    case ACTION_TOUCH_TEXT_ALT:
    case ACTION_TOUCH_PAGE:
    case ACTION_TOUCH_FLAG:
    case ACTION_TOUCH_BYTE:
    case ACTION_TOUCH_FLAG_ALT:
    case ACTION_TOUCH_MESSAGE_FLAG: return feature(GuiFeature::TouchDevices);
    case ACTION_EDMX_PASS_THROUGH: return feature(GuiFeature::EdmxPassThrough);
    case ACTION_QUENDLE: return feature(GuiFeature::ZmrQuendleMarrowin);
    case ACTION_SET_VOLUME: return feature(GuiFeature::TimelineAudio);
    case ACTION_REMOTE_SITE_NOTIFICATION:
    case ACTION_RUN_REMOTE_SITE_TASK:
    case ACTION_RERUN_REMOTE_SITE_EVENT: return feature(GuiFeature::RemoteSiteIntegration);
    default: return -1;
    }
}

} // namespace usage_trigger_recording

void countControllerSelector(int32_t selector)
{
    // This count goes straight into the index, not into a footprint, so no footprint diff takes it
    // back, and calling it twice for one selector counts twice.
    if (usage_trigger_recording::selectsController(selector))
        addGuiFeatureUse(int32_t(GuiFeature::TriggerControllerEdit));
}

// References form a set, so naming the same object twice records it once, while feature counts add
// up.
UsageFootprint triggerFootprint(const Trigger& trigger, const IoMTypeTracker* types)
{
    using namespace usage_trigger_recording;
    UsageFootprint footprint;
    // Each selector counts separately: 3 and 5 add two uses, 3 and -1 add one.
    for (const int32_t selector : {trigger.match.controllerSelector, trigger.match.secondaryControllerSelector})
        if (selectsController(selector))
            footprint.addGuiFeature(feature(GuiFeature::TriggerControllerEdit));
    // 255 is the only value that leaves the feature uncounted; a limit of 0 counts it.
    if (trigger.rateLimit != 255)
        footprint.addGuiFeature(feature(GuiFeature::TriggerRateLimiting));
    // The meaning of both parameters depends on the type: p1 is a timeline or scene id and p2 a
    // playback group in some cases, while a DALI event uses only the low byte of p2. They must not
    // be interpreted outside the matching case.
    const int32_t p1 = trigger.match.parameters[0];
    const int32_t p2 = trigger.match.parameters[1];
    const int32_t type = trigger.kind();
    switch (type) {
    case TRIGGER_TIMELINE_START:
    case TRIGGER_TIMELINE_END:
    case TRIGGER_TIMELINE_FLAG:
    case TRIGGER_TIMELINE_RELEASE:
        // Unset ids need no test here, since addReference ignores -1.
        footprint.addReference(TIMELINE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        break;
    case TRIGGER_DIGITAL_INPUT:
    case TRIGGER_ANALOG_INPUT: footprint.addGuiFeature(feature(GuiFeature::DigitalAnalogIo)); break;
    case TRIGGER_SERIAL: footprint.addGuiFeature(feature(GuiFeature::Serial)); break;
    case TRIGGER_ETHERNET: footprint.addGuiFeature(feature(GuiFeature::Ethernet)); break;
    case TRIGGER_DMX_IN:
    case TRIGGER_DMX_INPUT_STATE: footprint.addGuiFeature(feature(GuiFeature::DmxIn)); break;
    case TRIGGER_MIDI: footprint.addGuiFeature(feature(GuiFeature::Midi)); break;
    case TRIGGER_AUDIO: footprint.addGuiFeature(feature(GuiFeature::Audio)); break;
    case TRIGGER_DALI_EVENT:
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        // A p2 of 0x0103 is tested as 3 and so counts this feature as well as the DALI one.
        if (uint8_t(p2) == 3 || uint8_t(p2) == 4)
            footprint.addGuiFeature(feature(GuiFeature::TridonicCustomDaliCommands));
        break;
    case TRIGGER_DALI_INPUT:
    case TRIGGER_DALI_COMMAND:
    case TRIGGER_DALI_A:
    case TRIGGER_DALI_BA:
    case TRIGGER_DALI_AB: footprint.addGuiFeature(feature(GuiFeature::Dali)); break;
    case TRIGGER_KUV_ON:
    case TRIGGER_KUV_OFF: footprint.addGuiFeature(feature(GuiFeature::Kuv)); break;
    case TRIGGER_REMOTE_DEVICE: footprint.addGuiFeature(feature(GuiFeature::ButtonStation)); break;
    case TRIGGER_QUENDLE: footprint.addGuiFeature(feature(GuiFeature::ZmrQuendleMarrowin)); break;
    case TRIGGER_SCENE_STARTED:
    case TRIGGER_SCENE_RELEASE:
        // The reference goes to array 6, static scenes, not to kind 48, which UsageKind calls
        // SCENE.
        footprint.addReference(STATIC_SCENE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case TRIGGER_IO_MODULE:
        // The handler type is looked up under owner kind 16. Conditions pass 17 and actions 18, so
        // the same type id in two families makes two different keys.
        addIoModule(footprint, types, TRIGGER_KIND, trigger.ioModuleTypeId(), trigger.ioModuleInstanceId());
        break;
    case TRIGGER_LIVE_VIDEO: footprint.addGuiFeature(feature(GuiFeature::LiveVideo)); break;
    case TRIGGER_REMOTE_SITE_STATE: footprint.addGuiFeature(feature(GuiFeature::RemoteSiteIntegration)); break;
    case TRIGGER_CONTROLLER_ONLINE:
    case TRIGGER_CONTROLLER_OFFLINE: footprint.addGuiFeature(feature(GuiFeature::MultiControllerProject)); break;
    default:
        // Touch types are matched as a range, which a case label cannot express in standard C++. A
        // number inside the range that had its own case above would take that case instead.
        if (type >= TRIGGER_TOUCH_FIRST && type <= TRIGGER_TOUCH_LAST)
            footprint.addGuiFeature(feature(GuiFeature::TouchDevices));
        break;
    }
    // Runs for every trigger type, not just the DALI ones. A trigger whose interface id is -1 adds
    // nothing.
    footprint.addReference(DALI_INTERFACE_KIND, trigger.daliInterfaceId());
    return footprint;
}

// No controller selector or rate limit is examined for a condition, and its DALI interface is read
// only in the two DALI cases, not for every type as with triggers.
UsageFootprint conditionFootprint(const TriggerCondition& condition, const IoMTypeTracker* types)
{
    using namespace usage_trigger_recording;
    UsageFootprint footprint;
    const int32_t p1 = condition.data.parameters[0];
    const int32_t p2 = condition.data.parameters[1];
    switch (condition.kind()) {
    case CONDITION_TIMELINE_RUNNING:
    case CONDITION_TIMELINE_ONSTAGE:
        footprint.addReference(TIMELINE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        break;
    case CONDITION_SCRIPT:
        // With a script id of -1 the reference is dropped, but the script feature below is still
        // counted.
        footprint.addReference(SCRIPT_KIND, p1);
        footprint.addGuiFeature(feature(GuiFeature::LuaScript));
        break;
    case CONDITION_DIGITAL_INPUT:
    case CONDITION_ANALOG_INPUT:
    case CONDITION_ANALOG_INPUT_ALT: footprint.addGuiFeature(feature(GuiFeature::DigitalAnalogIo)); break;
    case CONDITION_DMX_IN:
    case CONDITION_DMX_INPUT: footprint.addGuiFeature(feature(GuiFeature::DmxIn)); break;
    case CONDITION_KUV: footprint.addGuiFeature(feature(GuiFeature::Kuv)); break;
    case CONDITION_REMOTE_DEVICE: footprint.addGuiFeature(feature(GuiFeature::ButtonStation)); break;
    case CONDITION_TOUCH_DEVICE: footprint.addGuiFeature(feature(GuiFeature::TouchDevices)); break;
    case CONDITION_EDMX_PASS_THROUGH: footprint.addGuiFeature(feature(GuiFeature::EdmxPassThrough)); break;
    case CONDITION_DALI_INTERFACE:
    case CONDITION_DALI_COMMAND:
        footprint.addReference(DALI_INTERFACE_KIND, condition.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        break;
    case CONDITION_SCENE_ONSTAGE:
        footprint.addReference(STATIC_SCENE_KIND, p1);
        footprint.addReference(PLAYBACK_GROUP_KIND, p2);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case CONDITION_IO_MODULE:
        addIoModule(footprint, types, CONDITION_KIND, condition.ioModuleTypeId(), condition.ioModuleInstanceId());
        break;
    case CONDITION_LIVE_VIDEO: footprint.addGuiFeature(feature(GuiFeature::LiveVideo)); break;
    // The mask keeps the low 16 bits: a stored 0x00010004 asks for protocol 4. A protocol without
    // a feature adds nothing.
    case CONDITION_OUTPUT_PROTOCOL: addProtocol(footprint, p1 & 0xFFFF); break;
    case CONDITION_REMOTE_SITE: footprint.addGuiFeature(feature(GuiFeature::RemoteSiteIntegration)); break;
    case CONDITION_CONTROLLER: footprint.addGuiFeature(feature(GuiFeature::MultiControllerProject)); break;
    default: break;
    }
    return footprint;
}

// Works in two passes: the switch collects references and features by type, then addVariables adds
// the captured variables, whatever the type.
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
    case ACTION_START_TIMELINE:
        // The stored target id is recorded even when the TARGET_VAR slot names a captured
        // variable; the variable is counted separately at the end.
        footprint.addReference(TIMELINE_KIND, p[D::TARGET_ID]);
        footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group);
        break;
    case ACTION_RELEASE_TIMELINE:
    case ACTION_TOGGLE_TIMELINE:
    case ACTION_PAUSE_TIMELINE:
    case ACTION_RESUME_TIMELINE:
    case ACTION_SET_TIMELINE_RATE:
    case ACTION_SET_TIMELINE_POSITION: footprint.addReference(TIMELINE_KIND, p[D::TARGET_ID]); break;
    case ACTION_RELEASE_ALL: footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group); break;
    // Makes the action a user of another trigger, so the index can answer which actions enqueue
    // it.
    case ACTION_ENQUEUE_TRIGGER: footprint.addReference(TRIGGER_KIND, p[D::TARGET_ID]); break;
    case ACTION_RUN_SCRIPT:
        footprint.addReference(SCRIPT_KIND, p[D::TARGET_ID]);
        footprint.addGuiFeature(feature(GuiFeature::LuaScript));
        break;
    case ACTION_MASTER_INTENSITY:
    case ACTION_INCREASE_INTENSITY:
    case ACTION_DECREASE_INTENSITY:
    case ACTION_SET_RGB:
    case ACTION_CLEAR_RGB: {
        // RGB and intensity actions keep the target kind and number in different slots, so the
        // type must pick the pair before either is read.
        const bool rgb = type == ACTION_SET_RGB || type == ACTION_CLEAR_RGB;
        const int32_t targetKind = p[rgb ? D::RGB_TARGET_KIND : D::INTENSITY_TARGET_KIND];
        const int32_t targetNumber = p[rgb ? D::RGB_TARGET_ID : D::INTENSITY_TARGET_ID];
        // Target kind 3 with number 12 adds the reference (5, 12). Target kind 4 adds features
        // only, and any other kind adds nothing.
        if (targetKind == GROUP_TARGET)
            footprint.addReference(GROUP_KIND, targetNumber);
        else if (targetKind == CONTENT_TARGET)
            addContentTarget(footprint, targetNumber);
        break;
    }
    case ACTION_DALI_SET_LEVEL:
    case ACTION_DALI_RECALL_SCENE:
    case ACTION_DALI_COMMAND:
    case ACTION_DALI_START_EMERGENCY_TEST:
    case ACTION_DALI_STOP_EMERGENCY_TEST:
    case ACTION_DALI_OTHER: {
        footprint.addReference(DALI_INTERFACE_KIND, action.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        const uint8_t kind = action.data.daliCommand.kind();
        if (type == ACTION_DALI_COMMAND
            && (kind == DaliMacro::KIND_CUSTOM_FIRST || kind == DaliMacro::KIND_CUSTOM_LAST))
            footprint.addGuiFeature(feature(GuiFeature::TridonicCustomDaliCommands));
        break;
    }
    case ACTION_START_SCENE:
        footprint.addReference(STATIC_SCENE_KIND, p[D::TARGET_ID]);
        footprint.addReference(PLAYBACK_GROUP_KIND, action.releaseTarget().group);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    case ACTION_RELEASE_SCENE:
    case ACTION_TOGGLE_SCENE:
        footprint.addReference(STATIC_SCENE_KIND, p[D::TARGET_ID]);
        footprint.addGuiFeature(feature(GuiFeature::Scene));
        break;
    // The content target of kinds 44 and 45 is the number stored after the leading field.
    case ACTION_TARGET_VALUE:
    case ACTION_TARGET_RAMP: addContentTarget(footprint, p[1]); break;
    case ACTION_IO_MODULE:
        addIoModule(footprint, types, ACTION_KIND, action.ioModuleTypeId(), action.ioModuleInstanceId());
        break;
    case ACTION_OUTPUT_PROTOCOL: addProtocol(footprint, p[0] & 0xFFFF); break;
    case ACTION_DALI2_SET_FEEDBACK:
        footprint.addReference(DALI_INTERFACE_KIND, action.daliInterfaceId());
        footprint.addGuiFeature(feature(GuiFeature::Dali));
        break;
    default: {
        // A type that is in neither the switch nor the table contributes at most its selector and
        // its captured variables.
        const int32_t f = actionFeature(type);
        if (f != -1)
            footprint.addGuiFeature(f);
        break;
    }
    }
    // Every case has to leave the switch with break. A return from inside one would lose the
    // variable counts of that type.
    addVariables(footprint, action);
    return footprint;
}

namespace usage_trigger_recording {

// The footprint of a stored object of class T, with IO-module handler types resolved
// through the project's type tracker as the calling thread sees it.
template <class T, UsageFootprint (*footprint)(const T&, const IoMTypeTracker*)>
UsageFootprint objectFootprint(const Archive::ObjectBase& object)
{
    // Casting the pointer instead of the reference gives null for an object of another class,
    // where a reference cast would throw std::bad_cast.
    const auto* typed = dynamic_cast<const T*>(&object);
    if (!typed)
        return {};
    // This pointer stays in scope until the footprint is computed, which keeps the tracker alive
    // behind the raw pointer passed on.
    const auto types = Archive::getCurrent<IoMTypeTracker>(IoMTypeTracker::OBJECT_ID);
    // Without a tracker the module references are missing, but handler instances and their feature
    // are still recorded.
    return footprint(*typed, types ? types.get() : nullptr);
}

} // namespace usage_trigger_recording

// This and the two functions below have the signature of FootprintFunction, so their addresses can
// be registered directly.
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
    // Each array number must be paired with the wrapper for the class stored in that array. With a
    // wrong pairing the cast in objectFootprint fails and the objects silently contribute nothing.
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
    // Must come before the loop that claims numbers; otherwise numbers left from an earlier
    // activation would stay taken.
    resetPool<TriggerUsage>(&TriggerUsage::numberPool);
    forEachStored<Trigger>([&](const Trigger& trigger) {
        const int32_t id = idOf(trigger);
        // The pool receives the trigger's user number, while the index entries below are keyed by
        // its object id; the two can differ. The -1 is the scope, as trigger numbers are not
        // divided by scope.
        claimChecked(TRIGGER_KIND, uint32_t(trigger.id.number()), true, -1, "Trigger", id);
        // The empty first footprint makes the whole contribution count as new. That is right only
        // while the index starts empty: over an already filled one, the feature counts would
        // double.
        updateFootprint(TRIGGER_KIND, id, {}, triggerObjectFootprint(trigger));
    });
    // Conditions and actions only contribute footprints; no number is claimed for them.
    forEachStored<TriggerCondition>([&](const TriggerCondition& condition) {
        updateFootprint(CONDITION_KIND, idOf(condition), {}, conditionObjectFootprint(condition));
    });
    // Each footprint reads just its own object and the type tracker, so the three loops do not
    // depend on each other's results. The tracker must be in place before all of them, or module
    // references are left out.
    forEachStored<TriggerAction>([&](const TriggerAction& action) {
        updateFootprint(ACTION_KIND, idOf(action), {}, actionObjectFootprint(action));
    });
}

} // namespace UsageTracker
