/*
 * Converts trigger actions to and from the archive stream and brings payloads of older stream
 * versions into the present form. Most kinds are described by Field tables: layoutOf picks the
 * table, and readFields or writeFields moves the values through the pointers that membersOf
 * collects. Kinds that do not fit a table have hand-written code. TriggerAction::read takes the
 * header, sets the kind, reads the payload and then applies the version fixes, in that order. The
 * numbers share one parameter array whose slots change meaning with the kind, so tables, slot
 * lookups and accessors have to agree.
 */
#include "triggers/trigger_action.h"

#include <climits>

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/stream_containers.h"
#include "triggers/trigger_fields.h"

namespace trigger_action_detail {

using namespace TriggerFields;
using W = Width;
using D = TriggerActionData;

// These three selectors replace the streamed one in read, for kinds and versions whose stored
// selector is not used.
constexpr int32_t DEFAULT_SELECTOR = -2;
constexpr int32_t DALI_SELECTOR = -5;
constexpr int32_t OLD_IO_MODULE_SELECTOR = -7;
// Stream versions at which a form changes. A FROM is the first version with the form it names, an
// UNTIL the last one, so both ends of a range are inclusive.
constexpr uint16_t SCENE_SELECTOR_FROM = 61;
constexpr uint16_t IO_MODULE_SELECTOR_FROM = 142;
constexpr uint16_t INTENSITY_DROPPED_FROM = 197;
constexpr uint16_t INTENSITY_DROPPED_UNTIL = 262;
constexpr uint16_t RELEASE_FLAGS_WIDENED_FROM = 9;
constexpr uint16_t RELEASE_FLAGS_WIDENED_UNTIL = 130;
constexpr uint16_t DIGITAL_BYTE_FROM = 256;
constexpr uint16_t DIGITAL_VARS_FROM = 157;
constexpr uint16_t POSITION_MODE_FROM = 585;
constexpr uint16_t LOG_UTF8_FROM = 754;
constexpr uint16_t NOTIFICATION_UTF8_FROM = 755;
// Stands in for the target kind that ACTION_OLD_TARGET_VALUE does not carry in its payload.
constexpr int32_t OLD_TARGET_KIND = 253;

constexpr int32_t NO_VAR = NO_TRIGGER_VARIABLE;

// One table per payload layout, in stream order; each gate is a row's property.
constexpr Field startTimelineFields[] = {F(W::U32),        F(W::Var),          From(461, W::U32, 200),
                                         From(461, W::U8, D::RELEASE_TIMELINES | D::RELEASE_OWN_GROUP), From(461, W::U32, -1), From(461, W::Bool)};
// The int32 present up to version 460 takes no slot. The release numbers therefore land in the
// same slots as for a timeline start, and releaseTarget relies on that.
constexpr Field startSceneFields[] = {F(W::U32),          F(W::Var),          Until(460, W::DropI32),
                                      From(461, W::U32, 200), From(461, W::U8, D::RELEASE_SCENES | D::RELEASE_OWN_GROUP), From(461, W::U32, -1),
                                      From(461, W::Bool)};
constexpr Field releaseFields[] = {F(W::U32), F(W::Var), F(W::U32)};
// The order of these three rows is what releaseTarget reads from slot 0 on, and read patches the
// flags in slot 1. A row put in front would break both.
constexpr Field releaseAllFields[] = {F(W::U32), From(9, W::U8, D::RELEASE_TIMELINES), From(11, W::U32, -1)};
constexpr Field timelineFields[] = {F(W::U32), F(W::Var)};
constexpr Field rateFields[] = {F(W::U32), F(W::Var), F(W::U32), F(W::Var)};
// Before version 533 the first number is a 16-bit legacy trigger number: it goes to recordLegacy,
// and the slot gets -1 in its place.
constexpr Field enqueueFields[] = {Widened(533, W::U32, W::LegacyU16, -1), F(W::Var), F(W::Bool),
                                   From(693, W::Bool), From(693, W::Bool), From(693, W::Bool)};
constexpr Field scriptFields[] = {F(W::U32), From(526, W::Text)};
// The first two rows exist just in versions 197 to 262 and take no slot, so the target slots that
// groupReference uses are the same for every version.
constexpr Field intensityFields[] = {Until(INTENSITY_DROPPED_UNTIL, W::DropU16, INTENSITY_DROPPED_FROM),
                                     Until(INTENSITY_DROPPED_UNTIL, W::DropU16, INTENSITY_DROPPED_FROM),
                                     F(W::U8),
                                     F(W::U32),
                                     F(W::Var),
                                     F(W::U8),
                                     F(W::Var),
                                     F(W::I32),
                                     F(W::Var),
                                     F(W::I32),
                                     F(W::Var)};
// Nineteen numbers, the longest layout here, so the parameter array must hold at least that many.
// The two leading rows keep their slots in streams before 188 too, filled with 0 and NO_VAR, which
// leaves the later slots in place.
constexpr Field rgbFields[] = {From(188, W::U16, 0),  From(188, W::Var, NO_VAR), F(W::U8),   F(W::U32),
                               F(W::Var),             F(W::I32),                 F(W::Var),  From(16, W::U16, 0),
                               F(W::U8),              F(W::U8),                  F(W::U8),   F(W::Var),
                               F(W::Var),             F(W::Var),                 From(9, W::U8, 0),
                               From(9, W::Var, NO_VAR), From(100, W::U8, 0),     From(100, W::Var, NO_VAR),
                               F(W::U8)};
constexpr Field textSlotFields[] = {F(W::Message), F(W::Var), F(W::Var), F(W::Text)};
constexpr Field timecodeFields[] = {F(W::U8), F(W::U8), F(W::I32)};
constexpr Field serialFields[] = {F(W::Device), F(W::U8), F(W::Message)};
constexpr Field ethernetFields[] = {F(W::U8),  F(W::Message), F(W::U32), From(20, W::Text), F(W::U16),
                                    F(W::U16), F(W::U16),     F(W::U8),  F(W::U8)};
constexpr Field midiFields[] = {F(W::Device), F(W::Midi)};
constexpr Field digitalFields[] = {F(W::Device), F(W::U8), F(W::U8), From(DIGITAL_VARS_FROM, W::Var, NO_VAR),
                                   From(DIGITAL_VARS_FROM, W::Var, NO_VAR), From(DIGITAL_VARS_FROM, W::Var, NO_VAR)};
// Rows follow stream order, not the age of the gates: the pair added in 659 sits before the rows
// of 253 and 258. Sorting them by version would misread the stream.
constexpr Field daliFields[] = {F(W::Dali),
                                F(W::U16),
                                F(W::U16),
                                From(252, W::U16, 0xFFFF),
                                From(252, W::U16, 0xFFFF),
                                From(252, W::U16, 0xFFFF),
                                From(252, W::U16, 0xFFFF),
                                From(252, W::U16, 0xFFFF),
                                From(659, W::U16, 0xFFFF),
                                From(659, W::U16, 0xFFFF),
                                From(253, W::U8, 8),
                                From(258, W::U16, 0xFFFF)};
constexpr Field kind30Fields[] = {F(W::Device), F(W::Var), F(W::U8), F(W::U16), F(W::U8),
                                  F(W::U16),    F(W::U8),  F(W::U8), F(W::Bool)};
constexpr Field kind31Fields[] = {F(W::Message), F(W::U8),        F(W::Var),          F(W::I32),
                                  F(W::Var),     From(52, W::Bool), From(618, W::Device), From(618, W::Var, NO_VAR)};
constexpr Field kind32Fields[] = {F(W::Message), F(W::Text), F(W::Var), From(618, W::Device), From(618, W::Var, NO_VAR)};
constexpr Field flagDeviceFields[] = {F(W::Bool), From(618, W::Device), From(618, W::Var, NO_VAR)};
constexpr Field kind36Fields[] = {F(W::U8),
                                  F(W::Var),
                                  From(618, W::Device),
                                  From(618, W::Var, NO_VAR),
                                  From(618, W::U16, 0),
                                  From(618, W::U16, 0xFFFF)};
// Before version 703 the number is a single byte. It is a plain widening, with no legacy record.
constexpr Field kind38Fields[] = {F(W::Bool), Widened(703, W::U32, W::U8), From(703, W::Var, NO_VAR)};
constexpr Field kind39Fields[] = {F(W::U16), F(W::U32), F(W::Var), F(W::U32), F(W::U16),
                                  F(W::U8),  F(W::U16), F(W::U32), F(W::Var)};
// Before version 85 the first value is a 32-bit legacy number, which recordLegacy files among the
// composition actions while the slot gets 0.
constexpr Field kind45Fields[] = {Widened(85, W::Var, W::LegacyU32, 0), F(W::U16), F(W::U8),  F(W::U16), F(W::U16),
                                  F(W::I32),                          F(W::U16), F(W::I32), F(W::U16)};
constexpr Field ioModuleFields[] = {F(W::IoModule)};
constexpr Field protocolFields[] = {F(W::U16), F(W::Bool)};
constexpr Field volumeFields[] = {F(W::U8), F(W::Var)};
constexpr Field logFields[] = {F(W::Message), F(W::Var), F(W::U8)};
constexpr Field notificationFields[] = {F(W::Message), F(W::U8), F(W::Var)};
constexpr Field taskFields[] = {F(W::Message), F(W::Text)};
constexpr Field kind53Fields[] = {F(W::Message), F(W::Bool), From(618, W::Device), From(618, W::Var, NO_VAR)};
constexpr Field dali2FeedbackFields[] = {F(W::U32), F(W::I32), F(W::U8),  F(W::Var),
                                         F(W::U8),  F(W::U8),  F(W::U16), F(W::U8)};
constexpr Field kind57Fields[] = {F(W::Bool), F(W::Device), F(W::Var)};
// Kind 44 after its head: the mode-dependent numbers come between mode and tail.
constexpr Field kind44HeadFields[] = {Widened(85, W::Var, W::LegacyU32, 0), F(W::U16), F(W::U8), F(W::U16)};
// The slots are given explicitly because the head fills 0 to 3 and the mode-dependent pair owns 4
// and 5 outside any table. Without them the tail could not know where to continue.
constexpr Field kind44TailFields[] = {Until(99, W::DropU16, 65), Until(99, W::DropU16, 65),
                                      From(71, W::U16).at(6),    From(71, W::U16).at(7),
                                      F(W::I32).at(8),           F(W::U16).at(9),
                                      F(W::I32).at(10),          F(W::U16).at(11),
                                      F(W::Bool).at(12)};

// A kind without a table gets an empty span, so read and write handle nothing beyond the header
// for it. Kinds with their own case in read and write do not come here.
std::span<const Field> layoutOf(int32_t kind)
{
    switch (kind) {
    case ACTION_START_TIMELINE:
        return startTimelineFields;
    case ACTION_START_SCENE:
        return startSceneFields;
    case ACTION_RELEASE_TIMELINE:
    case ACTION_TOGGLE_TIMELINE:
    case ACTION_RELEASE_SCENE:
    case ACTION_TOGGLE_SCENE:
        return releaseFields;
    case ACTION_RELEASE_ALL:
        return releaseAllFields;
    case ACTION_PAUSE_TIMELINE:
    case ACTION_RESUME_TIMELINE:
        return timelineFields;
    case ACTION_SET_TIMELINE_RATE:
        return rateFields;
    case ACTION_ENQUEUE_TRIGGER:
        return enqueueFields;
    case ACTION_RUN_SCRIPT:
        return scriptFields;
    case ACTION_MASTER_INTENSITY:
    case ACTION_INCREASE_INTENSITY:
    case ACTION_DECREASE_INTENSITY:
        return intensityFields;
    case ACTION_SET_RGB:
    case ACTION_CLEAR_RGB:
        return rgbFields;
    case ACTION_SET_TEXT_SLOT:
        return textSlotFields;
    case ACTION_SET_TIMECODE:
        return timecodeFields;
    case ACTION_SERIAL_OUTPUT:
        return serialFields;
    case ACTION_ETHERNET_OUTPUT:
        return ethernetFields;
    case ACTION_MIDI_OUTPUT:
        return midiFields;
    case ACTION_DIGITAL_OUTPUT:
        return digitalFields;
    // These six kinds are the ones isDaliCommandKind accepts. A new DALI command kind has to be
    // added in both places, or it gets the layout without the selector rule.
    case ACTION_DALI_SET_LEVEL:
    case ACTION_DALI_RECALL_SCENE:
    case ACTION_DALI_COMMAND:
    case ACTION_DALI_START_EMERGENCY_TEST:
    case ACTION_DALI_STOP_EMERGENCY_TEST:
    case ACTION_DALI_OTHER:
        return daliFields;
    case ACTION_BUTTON_STATION:
        return kind30Fields;
    case ACTION_TOUCH_VALUE:
        return kind31Fields;
    case ACTION_TOUCH_TEXT:
    case ACTION_TOUCH_TEXT_ALT:
        return kind32Fields;
    case ACTION_TOUCH_FLAG:
    case ACTION_TOUCH_FLAG_ALT:
        return flagDeviceFields;
    case ACTION_TOUCH_BYTE:
        return kind36Fields;
    case ACTION_EDMX_PASS_THROUGH:
        return kind38Fields;
    case ACTION_QUENDLE:
        return kind39Fields;
    case ACTION_TARGET_RAMP:
        return kind45Fields;
    case ACTION_IO_MODULE:
        return ioModuleFields;
    case ACTION_OUTPUT_PROTOCOL:
        return protocolFields;
    case ACTION_SET_VOLUME:
        return volumeFields;
    case ACTION_LOG_MESSAGE:
        return logFields;
    case ACTION_REMOTE_SITE_NOTIFICATION:
        return notificationFields;
    case ACTION_RUN_REMOTE_SITE_TASK:
        return taskFields;
    case ACTION_TOUCH_MESSAGE_FLAG:
        return kind53Fields;
    case ACTION_DALI2_SET_FEEDBACK:
        return dali2FeedbackFields;
    case ACTION_BUTTON_STATION_FLAG:
        return kind57Fields;
    default:
        return {};
    }
}

// The slot of the var that follows the device, by kind; -1 for none.
int deviceVariableSlot(int32_t kind)
{
    // The slots are counted from the field tables, where devices, messages and texts take none.
    // For a digital output the two bytes fill 0 and 1, so the var is 2; for a touch value a byte,
    // a var, an int32, a var and a bool fill 0 to 4, so it is 5. A number added before the var in
    // a table shifts the value here.
    switch (kind) {
    case ACTION_DIGITAL_OUTPUT:
        return 2;
    case ACTION_BUTTON_STATION:
        return 0;
    case ACTION_TOUCH_VALUE:
        return 5;
    case ACTION_TOUCH_TEXT:
    case ACTION_TOUCH_TEXT_ALT:
    case ACTION_TOUCH_FLAG:
    case ACTION_TOUCH_FLAG_ALT:
    case ACTION_TOUCH_MESSAGE_FLAG:
    case ACTION_BUTTON_STATION_FLAG:
        return 1;
    // This slot is set by readKind34 and not by a table.
    case ACTION_TOUCH_PAGE:
        return 3;
    case ACTION_TOUCH_BYTE:
        return 2;
    default:
        return -1;
    }
}

// Relies on the kinds from set level to stop emergency test being numbered without a foreign kind
// in between.
bool isDaliCommandKind(int32_t kind)
{
    return (kind >= ACTION_DALI_SET_LEVEL && kind <= ACTION_DALI_STOP_EMERGENCY_TEST) || kind == ACTION_DALI_OTHER;
}

// The result points into data and must not outlive it. Pass the stream when reading and null when
// writing; with null, recordLegacy stays unset.
Members membersOf(TriggerActionData& data, InStream* in)
{
    Members m;
    m.parameterSlots = data.parameters;
    m.device = &data.device;
    m.message = &data.message;
    m.text = &data.text;
    m.midiMessages = &data.midiMessages;
    m.ioModuleData = &data.ioModuleData;
    m.dali = &data.daliCommand;
    if (in) {
        // The kind is copied here, so data.kind must already be set when membersOf is called; it
        // decides which legacy section receives the number.
        m.recordLegacy = [in, kind = data.kind](uint32_t number) {
            // A stream that carries no legacy data simply loses the old number, and the action
            // keeps the placeholder in its slot.
            const auto legacy = LegacyStreamedData::fromStream(*in);
            if (!legacy)
                return;
            auto& section = legacy->section<TriggerActionLegacySection>();
            // The number is filed under the id of the object being read, since the action does not
            // hold its own archive id here.
            const Archive::ObjectId id = objectIdBeingRead(*in);
            if (kind == ACTION_ENQUEUE_TRIGGER)
                section.triggerNumberActions[id] = uint16_t(number);
            else if (kind == ACTION_TOUCH_PAGE)
                section.pageActions[id] = number;
            else
                section.compositionActions[id] = number;
        };
    }
    return m;
}

// Kind 9: id, var, mode, position var and a value whose presence and meaning follow the
// mode; before 585 only a value and a var, as a flag.
void readPosition(InStream& in, TriggerActionData& data)
{
    auto& p = data.parameters;
    quint32 id = 0, value = 0;
    quint16 timelineVar = 0, positionVar = 0;
    in >> id >> timelineVar;
    p[0] = int32_t(id);
    p[1] = timelineVar;
    // The older form has the value before the position var, the newer one has the var first and
    // the value last. Mode 1 is the flag mode, hence the fixed 1 for old streams.
    if (in.version() < POSITION_MODE_FROM) {
        in >> value >> positionVar;
        p[2] = 1;
        p[3] = positionVar;
        p[4] = int32_t(value);
    } else {
        quint8 mode = 0;
        in >> mode >> positionVar;
        p[2] = mode;
        p[3] = positionVar;
        // Higher modes have no value in the stream; reading one would consume the bytes of the
        // next object.
        if (mode <= 2) {
            in >> value;
            p[4] = int32_t(value);
        }
    }
    // Also guards the table lookup below, which has entries for modes 0 to 2 only.
    if (p[2] > 2 || p[3] == NO_VAR)
        return;
    // A position taken from a variable has no fixed value.
    const int32_t noValue[] = {INT_MAX, 0xFFFF, -1};
    // Mode 0 gets INT_MAX, mode 1 0xFFFF and mode 2 -1. A flag position taken from variable 12,
    // for example, ends with 0xFFFF whatever value was streamed.
    p[4] = noValue[p[2]];
}

// Writes the form of version 585 and later. The value is present for modes 0 to 2 and absent
// above, exactly as readPosition expects.
void writePosition(OutStream& out, const TriggerActionData& data)
{
    const auto& p = data.parameters;
    const uint8_t mode = uint8_t(p[2]);
    const bool fixed = uint16_t(p[3]) == NO_VAR;
    out << quint32(p[0]) << quint16(p[1]) << quint8(mode) << quint16(p[3]);
    // With a position variable set, modes 0 and 1 write their no-value number instead of the slot,
    // so a stale fixed value does not reach the stream.
    if (mode == 0)
        out << quint32(fixed ? p[4] : INT_MAX);
    else if (mode == 1)
        out << quint32(fixed ? p[4] : 0xFFFF);
    else if (mode == 2)
        out << quint32(p[4]);
}

// Kind 34: two numbers, a byte, device and device var, with older forms of the first
// number.
void readKind34(InStream& in, TriggerActionData& data, const Members& members)
{
    const uint16_t v = in.version();
    auto& p = data.parameters;
    p[0] = 0;
    // The string of these early versions is of no use but has to be read to move the stream past
    // it. Slot 1 is not set on this path.
    if (v <= 4) {
        SerialString dropped;
        Archive::readFramed(in, dropped);
    } else {
        // The 16-bit number occurs in versions 59 to 61 and again from 64. Versions 5 to 58 as
        // well as 62 and 63 hold a 32-bit legacy number.
        if ((v >= 59 && v <= 61) || v >= 64) {
            quint16 first = 0;
            in >> first;
            p[0] = first;
        } else {
            quint32 legacy = 0;
            in >> legacy;
            // Slot 0 stays 0 here. The members must have been built with a stream, since
            // recordLegacy is set only then.
            members.recordLegacy(legacy);
        }
        quint16 second = 0;
        in >> second;
        p[1] = second;
    }
    // Streams before version 150 have no such byte and get 2.
    p[2] = 2;
    if (v >= 150) {
        quint8 byte = 0;
        in >> byte;
        p[2] = byte;
    }
    p[3] = NO_VAR;
    if (v >= 618) {
        Archive::readFramed(in, data.device);
        quint16 var = 0;
        in >> var;
        p[3] = var;
    }
}

// Writes the newest form without any version test, so the byte, the device and its var are always
// present.
void writeKind34(OutStream& out, const TriggerActionData& data)
{
    const auto& p = data.parameters;
    out << quint16(p[0]) << quint16(p[1]) << quint8(p[2]);
    Archive::writeFramed(out, data.device);
    out << quint16(p[3]);
}

// Kind 44 after its head: mode 1 an int32 and a uint16, modes 2 and 3 an int16 and a
// uint16, then the tail.
void readKind44Rest(InStream& in, TriggerActionData& data, const Members& members)
{
    // Slot 3 must hold the mode before this is called, either from the head table or from the
    // conversion of the older kind. Clearing slots 4 and 5 gives modes other than 1 to 3 a defined
    // pair of zeros.
    auto& p = data.parameters;
    const int32_t mode = p[3];
    p[4] = p[5] = 0;
    if (mode == 1) {
        qint32 a = 0;
        quint16 b = 0;
        in >> a >> b;
        p[4] = a;
        p[5] = b;
    } else if (mode == 2 || mode == 3) {
        qint16 a = 0;
        quint16 b = 0;
        in >> a >> b;
        // The 16-bit number is signed and keeps its sign when widened: the bits 0xFFFE become -2.
        p[4] = a;
        p[5] = b;
    }
    readFields(in, kind44TailFields, members);
}

void writeKind44(OutStream& out, const TriggerActionData& data, const Members& members)
{
    const auto& p = data.parameters;
    writeFields(out, kind44HeadFields, members);
    // The mode goes out as 16 bits in the head, so the choice is made on the same 16 bits. A slot
    // of 65537 is written as 1 and has to be followed by the mode 1 pair, or the reader would lose
    // its place.
    const int32_t mode = uint16_t(p[3]);
    if (mode == 1)
        out << qint32(p[4]) << quint16(p[5]);
    else if (mode == 2 || mode == 3)
        out << qint16(p[4]) << quint16(p[5]);
    writeFields(out, kind44TailFields, members);
}

// Each byte is taken as one Latin-1 character, so 0xE9 becomes the two bytes 0xC3 0xA9, while
// ASCII and empty messages stay as they are. It must run just once per message: a second pass
// would encode those two bytes again.
void latin1ToUtf8(SerialString& message)
{
    const QByteArray latin1(reinterpret_cast<const char*>(message.bytes.data()), qsizetype(message.bytes.size()));
    const QByteArray utf8 = QString::fromLatin1(latin1).toUtf8();
    message.bytes.assign(utf8.begin(), utf8.end());
}

} // namespace trigger_action_detail

// Takes a copy of the slots as readPosition fills them. The kind is not checked, so the caller has
// to know that the action sets a timeline position.
SetTimelinePosition SetTimelinePosition::of(const TriggerActionData& data)
{
    const auto& p = data.parameters;
    return {p[0], uint16_t(p[1]), uint8_t(p[2]), uint16_t(p[3]), p[4]};
}

// INT_MAX means there is no fixed time, either because the mode is another one or because a
// variable supplies it.
int32_t SetTimelinePosition::positionTime() const
{
    return mode == 0 && positionVar == NO_TRIGGER_VARIABLE ? value : INT_MAX;
}

// The counterpart for mode 1, with 0xFFFF for no fixed flag.
uint16_t SetTimelinePosition::positionFlag() const
{
    return mode == 1 && positionVar == NO_TRIGGER_VARIABLE ? uint16_t(value) : uint16_t(0xFFFF);
}

// Creates and releases the IO-module record along with the kind. Setting the same kind again
// returns early and so keeps an existing record. Parameters, device and texts are left as they
// were, although their meaning may change with the kind.
void TriggerAction::setKind(int32_t kind)
{
    if (kind == data.kind)
        return;
    // Has to look at the old kind, so it comes before the assignment.
    if (data.kind == ACTION_IO_MODULE)
        data.ioModuleData.reset();
    data.kind = kind;
    if (kind == ACTION_IO_MODULE)
        data.ioModuleData.create();
}

// DALI commands keep the interface inside the command record, where NONE is turned into -1; the
// feedback kind keeps it as a plain parameter. Other kinds give -1.
int32_t TriggerAction::daliInterfaceId() const
{
    if (trigger_action_detail::isDaliCommandKind(data.kind))
        return data.daliCommand.interface() == DaliMacro::NONE ? -1 : int32_t(data.daliCommand.interface());
    if (data.kind == ACTION_DALI2_SET_FEEDBACK)
        return data.parameters[TriggerActionData::DALI_INTERFACE_ID];
    return -1;
}

// Points into the action's own parameters, so a write through it changes the action. The slot fits
// the present kind only: fetch the pointer again after setKind.
int32_t* TriggerAction::deviceVariable()
{
    const int slot = trigger_action_detail::deviceVariableSlot(data.kind);
    return slot < 0 ? nullptr : &data.parameters[size_t(slot)];
}

const int32_t* TriggerAction::deviceVariable() const
{
    // Casting const away is harmless because the other overload changes nothing itself, and the
    // result is const again.
    return const_cast<TriggerAction*>(this)->deviceVariable();
}

// An empty result means that the kind has no device variable at all. A kind that has one but does
// not use it gives NO_TRIGGER_VARIABLE instead.
std::optional<uint16_t> TriggerAction::deviceVariableValue() const
{
    const int32_t* var = deviceVariable();
    return var ? std::optional<uint16_t>(uint16_t(*var)) : std::nullopt;
}

// Gives access to the target id when it is a group number, so that callers can read or replace it,
// and null otherwise.
int32_t* TriggerAction::groupReference()
{
    // The range test relies on the intensity and RGB kinds being numbered next to each other; what
    // is not RGB within it is treated as intensity.
    if (data.kind < ACTION_MASTER_INTENSITY || data.kind > ACTION_CLEAR_RGB)
        return nullptr;
    const bool rgb = data.kind == ACTION_SET_RGB || data.kind == ACTION_CLEAR_RGB;
    const size_t kindSlot = rgb ? TriggerActionData::RGB_TARGET_KIND : TriggerActionData::INTENSITY_TARGET_KIND;
    const size_t idSlot = rgb ? TriggerActionData::RGB_TARGET_ID : TriggerActionData::INTENSITY_TARGET_ID;
    // For other target kinds the same slot holds an id that is no group and must not be renumbered
    // as one.
    if (data.parameters[kindSlot] != TriggerActionData::GROUP_TARGET)
        return nullptr;
    return &data.parameters[idSlot];
}

const int32_t* TriggerAction::groupReference() const
{
    return const_cast<TriggerAction*>(this)->groupReference();
}

// Start actions have their own id and var first, so their release numbers begin further on;
// release-all has them from slot 0. The kind is not checked further: for others the result is just
// whatever the first three slots hold.
ReleaseTarget TriggerAction::releaseTarget() const
{
    const bool start = data.kind == ACTION_START_TIMELINE || data.kind == ACTION_START_SCENE;
    const size_t first = start ? TriggerActionData::START_RELEASE_FADE : 0;
    const auto& p = data.parameters;
    return {uint32_t(p[first]), uint8_t(p[first + 1]), p[first + 2]};
}

void TriggerAction::read(InStream& in)
{
    using namespace trigger_action_detail;
    const uint16_t v = in.version();
    quint8 kindByte = 0;
    quint32 selector = 0;
    in >> leadingWord >> kindByte;
    // Must come before the payload: it creates the IO-module record that the fields read into, and
    // membersOf and the switch below depend on the new kind.
    setKind(kindByte);
    in >> selector;
    // Streamed unsigned but meant as signed: 0xFFFFFFFE becomes -2.
    data.controllerSelector = int32_t(selector);
    auto& p = data.parameters;
    const Members members = membersOf(data, &in);

    switch (data.kind) {
    case ACTION_SET_TIMELINE_POSITION:
        readPosition(in, data);
        break;
    case ACTION_TOGGLE_AUDIO: {
        quint8 number = 0;
        bool flag = false;
        in >> number >> flag;
        // The stream has the number alone, so the device type byte is put back here.
        data.device = RDKey(uint8_t('i'), number);
        p[0] = flag ? 1 : 0;
        break;
    }
    case ACTION_TOUCH_PAGE:
        readKind34(in, data, members);
        break;
    case ACTION_TARGET_VALUE:
        readFields(in, kind44HeadFields, members);
        readKind44Rest(in, data, members);
        break;
    case ACTION_OLD_TARGET_VALUE: {
        // The older form of kind 44: a byte target var and a word, then kind 44's rest.
        setKind(ACTION_TARGET_VALUE);
        // After the setKind above the action is an ordinary kind 44 and will be written as one,
        // which is why write has no case for the old kind.
        quint8 targetVar = 0;
        quint16 word = 0, mode = 0;
        in >> targetVar >> word >> mode;
        p[0] = targetVar;
        p[1] = word;
        p[TriggerActionData::TARGET_KIND_44] = OLD_TARGET_KIND;
        // The mode has to be in its slot before the call below, which reads it to choose the
        // payload.
        p[TriggerActionData::MODE_44] = mode;
        readKind44Rest(in, data, members);
        break;
    }
    default:
        readFields(in, layoutOf(data.kind), members);
        break;
    }

    // Version fixes run after the payload, as several of them correct values that were just read.
    // The kind is looked up afresh because the old target kind has changed by now.
    switch (data.kind) {
    case ACTION_START_SCENE:
    case ACTION_RELEASE_SCENE:
    case ACTION_TOGGLE_SCENE:
        if (v < SCENE_SELECTOR_FROM)
            data.controllerSelector = DEFAULT_SELECTOR;
        break;
    case ACTION_RELEASE_ALL: {
        // Restricting to or away from the release group once implied both targets.
        int32_t& flags = p[1];
        // Version 9 is also the first with a flags byte. In version 100 a stored only-group flag
        // gains both the timeline and the scene bit; in version 131 the flags stay as read.
        if (v >= RELEASE_FLAGS_WIDENED_FROM && v <= RELEASE_FLAGS_WIDENED_UNTIL
            && (flags & (D::RELEASE_ONLY_GROUP | D::RELEASE_EXCEPT_GROUP)) != 0)
            flags |= D::RELEASE_TIMELINES | D::RELEASE_SCENES;
        break;
    }
    case ACTION_MASTER_INTENSITY:
    case ACTION_INCREASE_INTENSITY:
    case ACTION_DECREASE_INTENSITY:
        if (v >= INTENSITY_DROPPED_FROM && v <= INTENSITY_DROPPED_UNTIL)
            data.controllerSelector = DEFAULT_SELECTOR;
        break;
    case ACTION_DIGITAL_OUTPUT:
        // Before version 256 the byte was a mere on or off, so a stored 255 becomes 1.
        if (v < DIGITAL_BYTE_FROM)
            p[1] = p[1] != 0 ? 1 : 0;
        // Device number 0 in these streams stands for the first device and becomes 1.
        if (v < DIGITAL_VARS_FROM && data.device.number() == 0)
            data.device.setNumber(1);
        break;
    case ACTION_IO_MODULE:
        if (v < IO_MODULE_SELECTOR_FROM)
            data.controllerSelector = OLD_IO_MODULE_SELECTOR;
        break;
    case ACTION_LOG_MESSAGE:
        // The version test keeps text that is already UTF-8 from being encoded twice.
        if (v < LOG_UTF8_FROM)
            latin1ToUtf8(data.message);
        break;
    case ACTION_REMOTE_SITE_NOTIFICATION:
        if (v < NOTIFICATION_UTF8_FROM)
            latin1ToUtf8(data.message);
        break;
    default:
        // DALI commands get this selector in every version; the streamed one is read and then
        // discarded.
        if (isDaliCommandKind(data.kind))
            data.controllerSelector = DALI_SELECTOR;
        break;
    }
}

void TriggerAction::write(OutStream& out) const
{
    using namespace trigger_action_detail;
    // Same header order as in read: leading word, kind as one byte, selector.
    out << leadingWord << quint8(data.kind) << quint32(data.controllerSelector);
    // Members holds writable pointers because reading uses it too, hence the cast. The null stream
    // leaves legacy recording out.
    const Members members = membersOf(const_cast<TriggerActionData&>(data), nullptr);
    switch (data.kind) {
    case ACTION_SET_TIMELINE_POSITION:
        writePosition(out, data);
        break;
    case ACTION_TOGGLE_AUDIO:
        // The device type byte is left out because read supplies it for this kind.
        out << quint8(data.device.number()) << (data.parameters[0] != 0);
        break;
    case ACTION_TOUCH_PAGE:
        writeKind34(out, data);
        break;
    case ACTION_TARGET_VALUE:
        writeKind44(out, data, members);
        break;
    default:
        writeFields(out, layoutOf(data.kind), members);
        break;
    }
}
