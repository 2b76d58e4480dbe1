/*
 * Turns the rows of a field table into stream reads and writes for trigger payloads. The reader
 * tests each row against the stream version and fills a parameter slot or a member, falling back
 * to a default or an older form, while the writer uses the newest form. Rows without a slot of
 * their own take the one after the previous number, so row order decides where a value lands. DALI
 * commands have their own pair of functions, since their older forms are packed integers that need
 * conversion.
 */
#include "triggers/trigger_fields.h"

#include "archive/persistent_class.h"
#include "core/midi_message.h"
#include "dali/dali_macro.h"
#include "io_modules/iom_trigger_data.h"
#include "output/rd_key.h"
#include "stream/stream_containers.h"
#include "triggers/trigger_value_records.h"

namespace TriggerFields {

namespace trigger_fields_detail {

constexpr uint16_t DALI_PACKED32_UNTIL = 119;
constexpr uint16_t DALI_PACKED64_UNTIL = 176;
constexpr uint16_t DALI_PACKED_PAIR_UNTIL = 254;

// Numbers are widened to int32: a uint16 65535 stays 65535, whereas a uint32 0xFFFFFFFF becomes
// -1, which writeNumber turns back into the same bits. A width that is not a number reads nothing
// and gives 0.
int32_t readNumber(InStream& in, Width width)
{
    switch (width) {
    case Width::U8: {
        quint8 v = 0;
        in >> v;
        return v;
    }
    case Width::U16:
    case Width::Var:
    case Width::LegacyU16: {
        quint16 v = 0;
        in >> v;
        return v;
    }
    case Width::U32:
    case Width::LegacyU32: {
        quint32 v = 0;
        in >> v;
        return int32_t(v);
    }
    case Width::I16: {
        qint16 v = 0;
        in >> v;
        return v;
    }
    case Width::I32: {
        qint32 v = 0;
        in >> v;
        return v;
    }
    case Width::Bool: {
        bool v = false;
        in >> v;
        return v ? 1 : 0;
    }
    default:
        return 0;
    }
}

void writeNumber(OutStream& out, Width width, int32_t value)
{
    switch (width) {
    case Width::U8:
        out << quint8(value);
        break;
    case Width::U16:
    case Width::Var:
        out << quint16(value);
        break;
    case Width::U32:
        out << quint32(value);
        break;
    case Width::I16:
        out << qint16(value);
        break;
    case Width::I32:
        out << qint32(value);
        break;
    case Width::Bool:
        out << (value != 0);
        break;
    default:
        break;
    }
}

// Relies on the enum order: the number widths come first and end with Var, so a new number width
// must be placed before it.
bool isNumber(Width width)
{
    return width <= Width::Var;
}

// Reads a member field other than a number.
void readMember(InStream& in, Width width, const Members& m)
{
    switch (width) {
    case Width::Device:
        Archive::readFramed(in, *m.device);
        break;
    case Width::Message:
        Archive::readFramed(in, *m.message);
        break;
    case Width::Text:
        in >> *m.text;
        break;
    case Width::DateMask:
        Archive::readFramed(in, *m.dateMask);
        break;
    case Width::Midi:
        in >> *m.midiMessages;
        break;
    case Width::IoModule: {
        // The holder's setKind made the record; one that is missing is made here, so
        // the stream stays in step.
        if (!*m.ioModuleData)
            m.ioModuleData->create();
        m.ioModuleData->get()->read(in);
        break;
    }
    case Width::Dali:
        *m.dali = readDaliCommand(in);
        break;
    case Width::DropU16:
    case Width::DropI32:
        readNumber(in, width == Width::DropU16 ? Width::U16 : Width::I32);
        break;
    default:
        break;
    }
}

void writeMember(OutStream& out, Width width, const Members& m)
{
    switch (width) {
    case Width::Device:
        Archive::writeFramed(out, *m.device);
        break;
    case Width::Message:
        Archive::writeFramed(out, *m.message);
        break;
    case Width::Text:
        out << *m.text;
        break;
    case Width::DateMask:
        Archive::writeFramed(out, *m.dateMask);
        break;
    case Width::Midi:
        out << *m.midiMessages;
        break;
    case Width::IoModule: {
        // A missing record is written as a default one, because readMember reads a record here
        // regardless.
        const std::shared_ptr<IoMTriggerData> data = m.ioModuleData->get();
        (data ? *data : IoMTriggerData()).write(out);
        break;
    }
    case Width::Dali:
        writeDaliCommand(out, *m.dali);
        break;
    default:
        break;
    }
}

} // namespace trigger_fields_detail

void readFields(InStream& in, std::span<const Field> fields, const Members& members)
{
    using namespace trigger_fields_detail;
    const uint16_t version = in.version();
    int next = 0;
    for (const Field& field : fields) {
        const bool number = isNumber(field.width);
        // A row with its own slot also restarts the count: after slot 5, the next row without one
        // takes 6. Members leave the count alone.
        const int slot = field.slot >= 0 ? field.slot : next;
        if (number)
            next = slot + 1;
        if (field.storedIn(version)) {
            if (number)
                members.parameterSlots[size_t(slot)] = readNumber(in, field.width);
            else
                readMember(in, field.width, members);
            continue;
        }
        // A member that the stream lacks keeps its earlier value; the row's default applies to
        // numbers alone.
        if (!number)
            continue;
        members.parameterSlots[size_t(slot)] = field.absent;
        // Here the version falls in a gap or past the row's last one, so the stream holds nothing
        // for it, not even an older form.
        if (version >= field.since)
            continue;
        // A legacy number is read even when no recorder is set, so the next row starts at the
        // right place; the slot keeps its default.
        if (field.older == Width::LegacyU16 || field.older == Width::LegacyU32) {
            const int32_t legacy = readNumber(in, field.older);
            if (members.recordLegacy)
                members.recordLegacy(uint32_t(legacy));
        } else if (field.older != Width::None) {
            // A row widened at 581 from uint16 to uint32 reads two bytes at version 580, and a
            // stored 7 lands in the slot as 7.
            members.parameterSlots[size_t(slot)] = readNumber(in, field.older);
        }
    }
}

void writeFields(OutStream& out, std::span<const Field> fields, const Members& members)
{
    using namespace trigger_fields_detail;
    int next = 0;
    for (const Field& field : fields) {
        // Fields that the newest form no longer has are not written.
        if (field.until != 0xFFFF)
            continue;
        if (isNumber(field.width)) {
            const int slot = field.slot >= 0 ? field.slot : next;
            next = slot + 1;
            writeNumber(out, field.width, members.parameterSlots[size_t(slot)]);
        } else {
            writeMember(out, field.width, members);
        }
    }
}

DaliMacro readDaliCommand(InStream& in)
{
    using namespace trigger_fields_detail;
    const uint16_t version = in.version();
    // The tests run from oldest to newest, so each needs only its upper bound: version 150 fails
    // this one and takes the uint64 form.
    if (version <= DALI_PACKED32_UNTIL) {
        quint32 a = 0;
        in >> a;
        return DaliMacro::fromPacked32(a);
    }
    if (version <= DALI_PACKED64_UNTIL) {
        quint64 a = 0;
        in >> a;
        return DaliMacro::fromPacked64(a);
    }
    if (version <= DALI_PACKED_PAIR_UNTIL) {
        quint32 a = 0;
        quint64 b = 0;
        in >> a >> b;
        return DaliMacro::fromPacked32And64(a, b);
    }
    DaliMacro command;
    Archive::readFramed(in, command);
    return command;
}

// Uses the framed form whatever form the command was read from, so a packed command from an older
// stream is converted when saved.
void writeDaliCommand(OutStream& out, const DaliMacro& command)
{
    Archive::writeFramed(out, command);
}

} // namespace TriggerFields
