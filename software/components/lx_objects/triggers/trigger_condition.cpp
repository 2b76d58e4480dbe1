/*
 * Loads and stores a trigger condition as a leading word, an invert flag, a kind byte and a
 * payload that depends on the kind. Reading sets the kind first, then passes that kind's table and
 * pointers into the condition's data to the shared field reader. Writing walks the same table.
 * Kind 3 has its own reader and writer, because its layout depends on mode bytes inside the
 * payload rather than on the stream version.
 */
#include "triggers/trigger_condition.h"

#include "triggers/trigger_fields.h"

namespace trigger_condition_detail {

using namespace TriggerFields;
using W = Width;

constexpr uint16_t KIND_AFTER_INVERT_FROM = 100;
constexpr uint16_t DROPPED_WORD_FROM = 136;
constexpr uint16_t DROPPED_WORD_UNTIL = 139;

// One table per payload layout, in stream order; each gate is a row's property.
constexpr Field timelineFields[] = {F(W::U32), From(606, W::U32, -1), From(699, W::Bool), From(759, W::Bool)};
constexpr Field dateTimeFields[] = {F(W::DateMask), F(W::U8)};
constexpr Field twoByteFields[] = {F(W::U8), F(W::U8)};
constexpr Field scriptFields[] = {F(W::U32), From(526, W::Text)};
constexpr Field deviceTwoByteFields[] = {F(W::Device), F(W::U8), F(W::U8)};
constexpr Field deviceThreeByteFields[] = {F(W::Device), F(W::U8), F(W::U8), F(W::U8)};
constexpr Field dmxInFields[] = {F(W::Device), F(W::U16), F(W::U8), F(W::U8)};
constexpr Field deviceFields[] = {F(W::Device)};
// At version 705 the first slot is read as a uint32 and the second, not yet stored, becomes 65535.
constexpr Field edmxFields[] = {Widened(704, W::U32, W::U8), From(706, W::U16, 0xFFFF)};
constexpr Field daliInterfaceFields[] = {F(W::U32), F(W::U8)};
constexpr Field daliCommandFields[] = {F(W::Dali), F(W::U16), F(W::U8), F(W::Bool)};
// Versions 650 to 653 lack the second number although 620 to 649 have it: at 651 slot 1 becomes
// -1, and from 654 on it is read again.
constexpr Field sceneFields[] = {F(W::U32), FromExcept(620, 650, 653, W::U32, -1)};
constexpr Field ioModuleFields[] = {F(W::IoModule)};
constexpr Field protocolFields[] = {F(W::U16)};
constexpr Field touchDeviceFields[] = {F(W::Message), From(618, W::Device)};
constexpr Field controllerFields[] = {Widened(581, W::U32, W::U16)};

// Kinds without a table, such as 17, 19 and 20, get an empty span, so no payload is read or
// written for them. The tables have static storage, which keeps the returned span valid.
std::span<const Field> layoutOf(int32_t kind)
{
    switch (kind) {
    case CONDITION_TIMELINE_RUNNING:
    case CONDITION_TIMELINE_ONSTAGE:
        return timelineFields;
    case CONDITION_DATE_TIME:
        return dateTimeFields;
    case CONDITION_TWO_BYTES:
        return twoByteFields;
    case CONDITION_SCRIPT:
        return scriptFields;
    case CONDITION_DIGITAL_INPUT:
    case CONDITION_REMOTE_DEVICE:
        return deviceTwoByteFields;
    case CONDITION_ANALOG_INPUT:
    case CONDITION_ANALOG_INPUT_ALT:
        return deviceThreeByteFields;
    case CONDITION_DMX_IN:
        return dmxInFields;
    case CONDITION_KUV:
        return deviceFields;
    case CONDITION_EDMX_PASS_THROUGH:
        return edmxFields;
    case CONDITION_DALI_INTERFACE:
        return daliInterfaceFields;
    case CONDITION_DALI_COMMAND:
        return daliCommandFields;
    case CONDITION_SCENE_ONSTAGE:
        return sceneFields;
    case CONDITION_IO_MODULE:
        return ioModuleFields;
    case CONDITION_OUTPUT_PROTOCOL:
        return protocolFields;
    case CONDITION_TOUCH_DEVICE:
        return touchDeviceFields;
    case CONDITION_CONTROLLER:
        return controllerFields;
    default:
        return {};
    }
}

// The result points into data and must not outlive it. The MIDI and legacy members stay null
// because no table above names those widths.
Members membersOf(TriggerConditionData& data)
{
    Members m;
    m.parameterSlots = data.parameters;
    m.device = &data.device;
    m.message = &data.message;
    m.text = &data.text;
    m.dateMask = &data.dateMask;
    m.ioModuleData = &data.ioModuleData;
    m.dali = &data.daliCommand;
    return m;
}

// Kind 3: two mode bytes; per mode, mode 2 two bytes, otherwise an int16. Slots: the
// modes, then two parameterSlots per value (the int16 in the first of them).
void readModes(InStream& in, TriggerConditionData& data)
{
    quint8 first = 0, second = 0;
    in >> first >> second;
    data.parameters[0] = first;
    data.parameters[1] = second;
    const quint8 modes[] = {first, second};
    // The first mode fills slots 2 and 3, the second 4 and 5. Modes 2 and 0, followed by bytes 7
    // and 9 and the int16 -5, give the slots 2, 0, 7, 9, -5, 0.
    for (int i = 0; i < 2; ++i) {
        int32_t& a = data.parameters[size_t(2 + 2 * i)];
        int32_t& b = data.parameters[size_t(3 + 2 * i)];
        if (modes[i] == 2) {
            quint8 x = 0, y = 0;
            in >> x >> y;
            a = x;
            b = y;
        } else {
            qint16 value = 0;
            in >> value;
            a = value;
            // Clears the unused slot, since equality compares the whole array and a leftover value
            // would make equal conditions differ.
            b = 0;
        }
    }
}

void writeModes(OutStream& out, const TriggerConditionData& data)
{
    out << quint8(data.parameters[0]) << quint8(data.parameters[1]);
    for (int i = 0; i < 2; ++i) {
        const int32_t a = data.parameters[size_t(2 + 2 * i)];
        const int32_t b = data.parameters[size_t(3 + 2 * i)];
        // Tests the mode as the byte just written, so the value takes the form that readModes will
        // choose from it.
        if (quint8(data.parameters[size_t(i)]) == 2)
            out << quint8(a) << quint8(b);
        else
            out << qint16(a);
    }
}

} // namespace trigger_condition_detail

void TriggerCondition::setKind(int32_t kind)
{
    // Returning early keeps the existing IO-module record and its contents when kind 16 is set
    // again.
    if (kind == data.kind)
        return;
    if (data.kind == CONDITION_IO_MODULE)
        data.ioModuleData.reset();
    data.kind = kind;
    if (kind == CONDITION_IO_MODULE)
        data.ioModuleData.create();
}

int32_t TriggerCondition::daliInterfaceId() const
{
    switch (data.kind) {
    case CONDITION_DALI_INTERFACE:
        return data.parameters[TriggerConditionData::DALI_INTERFACE_ID];
    case CONDITION_DALI_COMMAND:
        return data.daliCommand.interface() == DaliMacro::NONE ? -1 : int32_t(data.daliCommand.interface());
    default:
        return -1;
    }
}

void TriggerCondition::read(InStream& in)
{
    using namespace trigger_condition_detail;
    const uint16_t version = in.version();
    quint8 kindByte = 0;
    in >> leadingWord;
    if (version < KIND_AFTER_INVERT_FROM)
        in >> kindByte;
    in >> invert;
    if (version >= KIND_AFTER_INVERT_FROM)
        in >> kindByte;
    // Must precede the payload: the table is chosen from this kind, and kind 16 needs its record.
    setKind(kindByte);
    if (version >= DROPPED_WORD_FROM && version <= DROPPED_WORD_UNTIL) {
        quint32 dropped = 0;
        in >> dropped;
    }
    if (data.kind == CONDITION_MODES)
        readModes(in, data);
    else
        readFields(in, layoutOf(data.kind), membersOf(data));
}

void TriggerCondition::write(OutStream& out) const
{
    using namespace trigger_condition_detail;
    out << leadingWord << invert << quint8(data.kind);
    if (data.kind == CONDITION_MODES)
        writeModes(out, data);
    else
        writeFields(out, layoutOf(data.kind), membersOf(const_cast<TriggerConditionData&>(data)));
}
