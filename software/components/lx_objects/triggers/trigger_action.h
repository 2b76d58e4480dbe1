#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "core/midi_message.h"
#include "dali/dali_macro.h"
#include "io_modules/iom_trigger_data.h"
#include "output/rd_key.h"
#include "triggers/trigger_value_records.h"

// The kinds of trigger action; the numbers are part of the file format.
enum TriggerActionType : int32_t
{
    ACTION_START_TIMELINE = 0,
    ACTION_RELEASE_TIMELINE = 1,
    ACTION_TOGGLE_TIMELINE = 2,
    ACTION_RELEASE_ALL = 3,
    ACTION_PAUSE_TIMELINE = 4,
    ACTION_RESUME_TIMELINE = 5,
    ACTION_PAUSE_ALL = 6,
    ACTION_RESUME_ALL = 7,
    ACTION_SET_TIMELINE_RATE = 8,
    ACTION_SET_TIMELINE_POSITION = 9,
    ACTION_ENQUEUE_TRIGGER = 10,
    ACTION_RUN_SCRIPT = 11,
    ACTION_HARDWARE_RESET = 12,
    ACTION_MASTER_INTENSITY = 13,
    ACTION_INCREASE_INTENSITY = 14,
    ACTION_DECREASE_INTENSITY = 15,
    ACTION_SET_RGB = 16,
    ACTION_CLEAR_RGB = 17,
    ACTION_SET_TEXT_SLOT = 18,
    ACTION_SET_TIMECODE = 19,
    ACTION_SERIAL_OUTPUT = 20,
    ACTION_ETHERNET_OUTPUT = 21,
    ACTION_MIDI_OUTPUT = 22,
    ACTION_DIGITAL_OUTPUT = 23,
    ACTION_DALI_SET_LEVEL = 24,
    ACTION_DALI_RECALL_SCENE = 25,
    ACTION_DALI_COMMAND = 26,
    ACTION_DALI_START_EMERGENCY_TEST = 27,
    ACTION_DALI_STOP_EMERGENCY_TEST = 28,
    ACTION_TOGGLE_AUDIO = 29,
    // Kinds carried out by button stations, touch devices and controllers, not by this
    // program's engine; named by their feature and what they carry. 33 carries the same
    // fields as 32, 37 as 35.
    ACTION_BUTTON_STATION = 30,
    ACTION_TOUCH_VALUE = 31,
    ACTION_TOUCH_TEXT = 32,
    ACTION_TOUCH_TEXT_ALT = 33,
    ACTION_TOUCH_PAGE = 34,
    ACTION_TOUCH_FLAG = 35,
    ACTION_TOUCH_BYTE = 36,
    ACTION_TOUCH_FLAG_ALT = 37,
    ACTION_EDMX_PASS_THROUGH = 38,
    ACTION_QUENDLE = 39,
    ACTION_DALI_OTHER = 40,
    ACTION_START_SCENE = 41,
    ACTION_RELEASE_SCENE = 42,
    ACTION_TOGGLE_SCENE = 43,
    ACTION_TARGET_VALUE = 44,
    ACTION_TARGET_RAMP = 45,
    ACTION_IO_MODULE = 46,
    ACTION_OUTPUT_PROTOCOL = 47,
    ACTION_OLD_TARGET_VALUE = 48,
    ACTION_SET_VOLUME = 49,
    ACTION_LOG_MESSAGE = 50,
    ACTION_REMOTE_SITE_NOTIFICATION = 51,
    ACTION_RUN_REMOTE_SITE_TASK = 52,
    ACTION_TOUCH_MESSAGE_FLAG = 53,
    ACTION_RERUN_REMOTE_SITE_EVENT = 55,
    ACTION_DALI2_SET_FEEDBACK = 56,
    ACTION_BUTTON_STATION_FLAG = 57,
    ACTION_NUM_TYPES = 58,
};

// A captured-variable index that names no variable: the fixed value applies.
inline constexpr uint16_t NO_TRIGGER_VARIABLE = 0xFFFF;

// The parameters of an action. The numbers of each kind live in `parameters` in stream
// order (a uint8 or uint16 widened without sign, an int16 with sign; a captured-variable
// index is a uint16), except where the slot names below say otherwise.
struct TriggerActionData
{
    static constexpr int PARAMETER_SLOTS = 20;

    // Kinds 0-2, 4, 5, 8, 9 (timeline) and 41-43 (scene); kind 10 (trigger number); kind
    // 11 (script id).
    static constexpr int TARGET_ID = 0;
    static constexpr int TARGET_VAR = 1;
    // Kinds 0 and 41: the release block after the id and its var; kind 3 starts with it.
    static constexpr int START_RELEASE_FADE = 2;
    static constexpr int START_RELEASE_FLAGS = 3;
    static constexpr int START_RELEASE_GROUP = 4;
    static constexpr int START_RELEASE_FIRST = 5;
    // Kinds 1, 2, 42, 43.
    static constexpr int RELEASE_FADE = 2;
    // The release flags of kinds 0, 3 and 41. The start actions release first only when
    // their release-first flag is set.
    enum ReleaseFlag : int32_t
    {
        RELEASE_TIMELINES = 1,
        RELEASE_SCENES = 2,
        RELEASE_ONLY_GROUP = 4,   // restricted to the release group
        RELEASE_EXCEPT_GROUP = 8, // restricted to everything outside it
        RELEASE_OWN_GROUP = 16,   // the group of the timeline or scene being started
    };
    // Kind 8.
    static constexpr int RATE = 2;
    static constexpr int RATE_VAR = 3;
    // Kind 9.
    static constexpr int POSITION_MODE = 2;
    static constexpr int POSITION_VAR = 3;
    static constexpr int POSITION_VALUE = 4;
    // Kinds 13-15.
    enum IntensitySlot
    {
        INTENSITY_TARGET_KIND = 0,
        INTENSITY_TARGET_ID = 1,
        INTENSITY_TARGET_VAR = 2,
        INTENSITY_LEVEL = 3,
        INTENSITY_LEVEL_VAR = 4,
        INTENSITY_FADE = 5,
        INTENSITY_FADE_VAR = 6,
        INTENSITY_DELAY = 7,
        INTENSITY_DELAY_VAR = 8,
    };
    // Kinds 16 and 17: their own target kind and the target id after the two leading words.
    static constexpr int RGB_TARGET_KIND = 2;
    static constexpr int RGB_TARGET_ID = 3;
    // Kind 56.
    static constexpr int DALI_INTERFACE_ID = 0;
    // Kinds 24-28 (and 40): the captured variables that may replace parts of the DALI
    // command, then the channel mask of Set Level.
    enum DaliSlot
    {
        DALI_ADDRESS_VAR = 0,
        DALI_VALUE_VAR = 1,
        DALI_RED_VAR = 2, // also the colour temperature
        DALI_GREEN_VAR = 3,
        DALI_BLUE_VAR = 4,
        DALI_WHITE_VAR = 5,
        DALI_AMBER_VAR = 6,
        DALI_X_VAR = 7,
        DALI_Y_VAR = 8,
        DALI_CHANNEL_MASK = 9,
        DALI_FADE_CODE_VAR = 10,
    };
    // The bits of DALI_CHANNEL_MASK: the values Set Level takes from the action.
    enum DaliChannel : int32_t
    {
        DALI_CHANNEL_RED = 1,
        DALI_CHANNEL_GREEN = 2,
        DALI_CHANNEL_BLUE = 4,
        DALI_CHANNEL_LEVEL = 8,
        DALI_CHANNEL_TEMPERATURE = 16,
        DALI_CHANNEL_WHITE = 32,
        DALI_CHANNEL_AMBER = 64,
        DALI_CHANNEL_XY = 128,
    };
    // The target kinds of kinds 13-17.
    static constexpr int32_t GROUP_TARGET = 3;
    static constexpr int32_t CONTENT_TARGET = 4;
    // Kind 44 (and the older 48): the target var, a word, the target kind, the mode.
    static constexpr int TARGET_KIND_44 = 2;
    static constexpr int MODE_44 = 3;

    bool operator==(const TriggerActionData&) const = default;

    // Output bytes, log text, text-slot name, notification text.
    SerialString message;
    // A text parameter: quick-script source, text-slot value, host name, ...
    QString text;
    // Kind 22.
    std::vector<MidiMessage> midiMessages;
    // Copied with the action; not part of the stream form.
    std::vector<int32_t> idList;
    // The remote device of device actions: type letter in the low byte, number in the high.
    RDKey device;
    // Present exactly while the kind is 46.
    IoMTriggerDataPtr ioModuleData;
    // The DALI command of kinds 24-28 and 40.
    DaliMacro daliCommand;
    std::array<int32_t, PARAMETER_SLOTS> parameters{};
    int32_t kind = ACTION_NUM_TYPES;
    int32_t controllerSelector = -2;
};

// The release parameters that the usage tracker reads.
struct ReleaseTarget
{
    uint32_t fade = 0;
    uint8_t flags = 0;
    int32_t group = -1;
};

// The position of a Set Timeline Position action (kind 9).
struct SetTimelinePosition
{
    int32_t timelineId = -1;
    uint16_t timelineVar = NO_TRIGGER_VARIABLE;
    // 0 a time, 1 a flag, 2 a further form; other modes carry no value.
    uint8_t mode = 0;
    uint16_t positionVar = NO_TRIGGER_VARIABLE;
    int32_t value = 0;

    static SetTimelinePosition of(const TriggerActionData& data);

    // The fixed time of mode 0 without a var, else INT_MAX.
    int32_t positionTime() const;
    // The fixed flag of mode 1 without a var, else 0xFFFF.
    uint16_t positionFlag() const;
};

// One thing a trigger does when it matches (array 18).
class TriggerAction : public Archive::PersistentClass<TriggerAction, 109, "TriggerAction", 18>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Keeps the IO-module record in step: released when kind 46 is left, a fresh one made
    // when it is entered.
    void setKind(int32_t kind);
    int32_t kind() const { return data.kind; }
    void setControllerSelector(int32_t selector) { data.controllerSelector = selector; }

    // Kinds 24-28 and 40: the first byte of the DALI command (255 gives -1); kind 56: its
    // first parameter; else -1.
    int32_t daliInterfaceId() const;
    uint16_t ioModuleTypeId() const { return data.ioModuleData.typeId(); }
    int32_t ioModuleInstanceId() const { return data.ioModuleData.instanceId(); }

    // The var that follows the device in kinds 23 (the first of its three), 30-37, 53 and
    // 57; null for other kinds.
    int32_t* deviceVariable();
    const int32_t* deviceVariable() const;
    std::optional<uint16_t> deviceVariableValue() const;

    // Kinds 0 and 41: the block after the id and its var; other kinds: the first three
    // parameters.
    ReleaseTarget releaseTarget() const;

    // The group id of an intensity or RGB action (kinds 13-17) aimed at a group; null for
    // other kinds and other targets.
    int32_t* groupReference();
    const int32_t* groupReference() const;

    bool operator==(const TriggerAction& other) const
    {
        return leadingWord == other.leadingWord && data == other.data;
    }

    // Stored before the payload and copied; not interpreted here.
    uint32_t leadingWord = 0xFFFFFFFFu;
    TriggerActionData data;
};

// What the reader of older actions leaves in the load's LegacyStreamedData, by the
// action's ObjectId, for the project upgrade to resolve: the legacy number that an older
// form stored in place of the current parameter, sorted by what it names.
struct TriggerActionLegacySection
{
    // Kind 34: the InterfacePage the action switches to.
    std::map<Archive::ObjectId, uint32_t> pageActions;
    // Kinds 44 and 45: the Composition the action targets.
    std::map<Archive::ObjectId, uint32_t> compositionActions;
    // Kind 10: the 16-bit number of the trigger to enqueue.
    std::map<Archive::ObjectId, uint16_t> triggerNumberActions;
};
