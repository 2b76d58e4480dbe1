#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "dali/dali_macro.h"
#include "io_modules/iom_trigger_data.h"
#include "output/rd_key.h"
#include "triggers/trigger_value_records.h"

// The kinds of trigger condition; the numbers are part of the file format.
enum TriggerConditionType : int32_t
{
    CONDITION_TIMELINE_RUNNING = 0,
    CONDITION_TIMELINE_ONSTAGE = 1,
    CONDITION_DATE_TIME = 2,
    // Kinds 3 and 4 are evaluated only by controllers: two mode bytes with mode-dependent
    // values, and two bytes.
    CONDITION_MODES = 3,
    CONDITION_TWO_BYTES = 4,
    CONDITION_SCRIPT = 5,
    CONDITION_DIGITAL_INPUT = 6,
    // 7 and 8 carry the same fields.
    CONDITION_ANALOG_INPUT = 7,
    CONDITION_ANALOG_INPUT_ALT = 8,
    CONDITION_DMX_IN = 9,
    CONDITION_KUV = 10,
    CONDITION_REMOTE_DEVICE = 11,
    CONDITION_EDMX_PASS_THROUGH = 12,
    CONDITION_DALI_INTERFACE = 13,
    CONDITION_DALI_COMMAND = 14,
    CONDITION_SCENE_ONSTAGE = 15,
    CONDITION_IO_MODULE = 16,
    CONDITION_LIVE_VIDEO = 17,
    CONDITION_OUTPUT_PROTOCOL = 18,
    CONDITION_DMX_INPUT = 19,
    CONDITION_REMOTE_SITE = 20,
    CONDITION_TOUCH_DEVICE = 21,
    CONDITION_CONTROLLER = 22,
    CONDITION_NUM_TYPES = 23,
};

// The test of a trigger condition. The numbers of each kind live in `parameters` in
// stream order (a uint8 or uint16 widened without sign, an int16 with sign), except
// where the slot names below say otherwise; the other members serve the kinds named
// beside them.
struct TriggerConditionData
{
    static constexpr int PARAMETER_SLOTS = 8;

    // Slots of kinds 0 and 1 (and 15: scene, group).
    enum TimelineSlot
    {
        TIMELINE_ID = 0,
        PLAYBACK_GROUP_ID = 1,
        HOLDING_AT_END = 2,
        PAUSED = 3,
    };
    static constexpr int SCENE_ID = 0;
    // Kind 5.
    static constexpr int SCRIPT_ID = 0;
    // Kind 13.
    static constexpr int DALI_INTERFACE_ID = 0;
    // Kind 18 (a protocol bit), kind 22 (a controller number).
    static constexpr int PROTOCOL_BIT = 0;
    static constexpr int CONTROLLER_NUMBER = 0;

    bool operator==(const TriggerConditionData&) const = default;

    // Kind 2.
    DateTimeMask dateMask;
    // The remote device of kinds 6-11 and 21.
    RDKey device;
    // Kind 21.
    SerialString message;
    // The quick script of kind 5.
    QString text;
    // Present exactly while the kind is 16.
    IoMTriggerDataPtr ioModuleData;
    // The DALI command of kind 14.
    DaliMacro daliCommand;
    std::array<int32_t, PARAMETER_SLOTS> parameters{};
    int32_t kind = CONDITION_NUM_TYPES;
};

// A test that must hold, when a trigger matches, for the trigger's actions to run
// (array 17). A trigger lists its conditions by id; all must hold.
class TriggerCondition : public Archive::PersistentClass<TriggerCondition, 108, "TriggerCondition", 17>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Keeps the IO-module record in step: released when kind 16 is left, a fresh one
    // (no type, no instance, no properties) made when it is entered.
    void setKind(int32_t kind);
    int32_t kind() const { return data.kind; }

    // Kind 13: its DALI interface id; kind 14: the first byte of its command (255 gives
    // -1); otherwise -1.
    int32_t daliInterfaceId() const;
    uint16_t ioModuleTypeId() const { return data.ioModuleData.typeId(); }
    int32_t ioModuleInstanceId() const { return data.ioModuleData.instanceId(); }

    bool operator==(const TriggerCondition& other) const
    {
        return leadingWord == other.leadingWord && invert == other.invert && data == other.data;
    }

    // Stored first and copied; not interpreted here.
    uint32_t leadingWord = 0xFFFFFFFFu;
    // The condition holds exactly when its test fails.
    bool invert = false;
    TriggerConditionData data;
};
