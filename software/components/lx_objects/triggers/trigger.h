#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_directory.h"
#include "archive/persistent_class.h"
#include "core/midi_message.h"
#include "io_modules/iom_trigger_data.h"
#include "output/rd_key.h"
#include "output/user_object_id.h"
#include "triggers/trigger_value_records.h"

// The kinds of trigger event; the numbers are part of the file format and of the trigger
// manager's tables.
enum TriggerType : int32_t
{
    TRIGGER_STARTUP = 0,
    TRIGGER_TIMELINE_START = 2,
    TRIGGER_TIMELINE_END = 3,
    TRIGGER_TIMELINE_FLAG = 4,
    TRIGGER_TIMELINE_RELEASE = 5,
    TRIGGER_DATE_TIME = 6,
    TRIGGER_ASTRONOMICAL = 7,
    TRIGGER_ASTRONOMICAL_TIME = 8,
    TRIGGER_DIGITAL_INPUT = 9,
    TRIGGER_ANALOG_INPUT = 10,
    TRIGGER_SERIAL = 11,
    TRIGGER_ETHERNET = 12,
    TRIGGER_DMX_IN = 13,
    TRIGGER_MIDI = 14,
    TRIGGER_AUDIO = 15,
    TRIGGER_DALI_EVENT = 16,
    TRIGGER_DALI_INPUT = 17,
    TRIGGER_DALI_COMMAND = 18,
    TRIGGER_KUV_ON = 19,
    TRIGGER_KUV_OFF = 20,
    TRIGGER_REMOTE_DEVICE = 21,
    // The touch-device kinds, named by what they carry; 23 and 24 carry the same fields.
    TRIGGER_TOUCH_BYTE = 22,
    TRIGGER_TOUCH_MESSAGE = 23,
    TRIGGER_TOUCH_MESSAGE_ALT = 24,
    TRIGGER_TOUCH_FLAG = 25,
    TRIGGER_TOUCH_TEXT = 26,
    TRIGGER_TOUCH_POSITION = 27,
    TRIGGER_TOUCH_STATE = 28,
    TRIGGER_TOUCH_FIRST = TRIGGER_TOUCH_BYTE,
    TRIGGER_TOUCH_LAST = TRIGGER_TOUCH_STATE,
    // The type that firing drops: a direct event that does nothing.
    TRIGGER_DROPPED = 29,
    TRIGGER_QUENDLE = 30,
    TRIGGER_SCENE_STARTED = 31,
    TRIGGER_SCENE_RELEASE = 32,
    TRIGGER_IO_MODULE = 33,
    TRIGGER_LIVE_VIDEO = 34,
    TRIGGER_DMX_INPUT_STATE = 35,
    TRIGGER_REMOTE_SITE_STATE = 36,
    TRIGGER_CONTROLLER_ONLINE = 37,
    TRIGGER_CONTROLLER_OFFLINE = 38,
    // DALI kinds named by the stream order of their two 16-bit numbers A and B.
    TRIGGER_DALI_A = 39,
    TRIGGER_DALI_BA = 40,
    TRIGGER_DALI_AB = 41,
    TRIGGER_DALI_FIRST = TRIGGER_DALI_A,
    TRIGGER_DALI_LAST = TRIGGER_DALI_AB,
    TRIGGER_RDM_POLL_FINISHED = 42,
    TRIGGER_NUM_TYPES = 43,
};

// The event a trigger reacts to: its kind and the kind's parameters. The numbers of each
// kind live in `parameters` in stream order (a uint8 or uint16 widened without sign, an
// int16 with sign), except where the slot names below say otherwise.
struct TriggerMatchData
{
    static constexpr int PARAMETER_SLOTS = 8;

    // Kinds 2-5 (timeline, group, flag, skip) and 31-32 (scene, group).
    enum TimelineSlot
    {
        TIMELINE_ID = 0,
        PLAYBACK_GROUP_ID = 1,
        FLAG_ID = 2,
        SKIP_OWN_EVENTS = 3,
    };
    static constexpr int SCENE_ID = 0;
    // Kinds 16-18 and 39-41.
    static constexpr int DALI_INTERFACE_ID = 0;
    // Kind 16: the sub-kind; kind 18: the 16-bit number.
    static constexpr int DALI_SUB_KIND = 1;
    static constexpr int DALI_NUMBER = 1;
    // Kinds 39-41: the record's two 16-bit numbers, whatever their stream order.
    static constexpr int DALI_A = 4;
    static constexpr int DALI_B = 5;
    // Kind 7: the AstronomicalEvent kind and the offset in minutes.
    static constexpr int ASTRONOMICAL_EVENT = 0;
    static constexpr int OFFSET_MINUTES = 1;
    // Kinds 35 and 36 (a flag), 37 and 38 (a controller number).
    static constexpr int STATE = 0;
    static constexpr int CONTROLLER_NUMBER = 0;

    bool operator==(const TriggerMatchData&) const = default;

    int32_t controllerSelector = -2;
    int32_t secondaryControllerSelector = -6;
    // Kind 6.
    DateTimeMask dateMask;
    // Kinds 11, 12 and 22-26.
    SerialString message;
    // Kind 26.
    QString text;
    // Kind 14.
    std::vector<MidiMessage> midiMessages;
    // The remote device of kinds 9-11, 14, 15 and 19-28.
    RDKey device;
    // Present exactly while the kind is 33.
    IoMTriggerDataPtr ioModuleData;
    std::array<int32_t, PARAMETER_SLOTS> parameters{};
    int32_t kind = TRIGGER_NUM_TYPES;
};

// One event the controller reacts to (array 16): its kind and parameters, and the
// conditions (array 17) that must all hold and the actions (array 18) that run, in order.
class Trigger : public Archive::PersistentClass<Trigger, 107, "Trigger", 16>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Keeps the IO-module record in step with the kind: released when kind 33 is left,
    // a fresh one made when it is entered. The same kind changes nothing.
    void setKind(int32_t kind);
    int32_t kind() const { return match.kind; }

    // The DALI interface id of kinds 16-18 and 39-41, else -1.
    int32_t daliInterfaceId() const;
    // Of the IO-module record: 0xFFFF and -1 when there is none.
    uint16_t ioModuleTypeId() const { return match.ioModuleData.typeId(); }
    int32_t ioModuleInstanceId() const { return match.ioModuleData.instanceId(); }

    // Remove the first entry equal to id and give its former index; -1 when absent.
    int removeConditionId(uint32_t id);
    int removeActionId(uint32_t id);

    bool operator==(const Trigger& other) const;

    UserObjectId id;
    QString notes;
    TriggerMatchData match;
    // Stored and copied; not interpreted by the trigger manager.
    uint8_t flagByte = 0;
    // With secondaryControllerSelector -6: once this trigger ran, the event is offered
    // to no further trigger.
    bool stopFlag = true;
    // Stored and copied; older streams stored it inverted.
    bool secondFlag = true;
    bool enabled = true;
    // 255: no rate limit.
    uint8_t rateLimit = 255;
    std::vector<uint32_t> conditionIds;
    std::vector<uint32_t> actionIds;
};

template <>
struct Archive::DirectoryTraits<Trigger, 16>
{
    static constexpr int32_t TYPE_NUMBER = 170;
    static constexpr const char* TYPE_NAME = "TriggerDirectory";
};

// The project's trigger list: positions mapped to trigger ids; one per project.
using TriggerDirectory = Archive::ArchiveDirectory<Trigger, 16>;

// The trigger directory is one of the project's single objects of array 0.
inline constexpr Archive::ArrayId TRIGGER_DIRECTORY_ARRAY_ID = 0;
inline constexpr Archive::ObjectId TRIGGER_DIRECTORY_OBJECT_ID = 7;
