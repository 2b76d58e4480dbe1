#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QtCore/QString>

class InStream;
class OutStream;
class RDKey;
class IoMTriggerDataPtr;
struct DaliMacro;
struct DateTimeMask;
struct MidiMessage;
struct SerialString;

// The payloads of triggers, conditions and actions differ by kind and by stream version.
// Each kind's payload is a table of fields in stream order, and each version gate of its
// reader is a property of one row: the version from which the field is stored, what it
// holds when the stream lacks it, an older narrower form, or versions that lack it
// although they are newer. The reader and the writer walk the same table, so a field's
// place is stated once; conversions that are more than a gate stay in the classes' code.
namespace TriggerFields {

enum class Width : uint8_t
{
    // Numbers: each takes the next parameter slot (or the row's own slot).
    U8,
    U16,
    U32,
    I16,
    I32,
    Bool,
    Var, // a captured-variable index: uint16, 0xFFFF for none
    // Members of their own.
    Device,   // openTag(162), RDKey, closeTag(162)
    Message,  // openTag(164), SerialString, closeTag(164)
    Text,     // QString
    DateMask, // openTag(161), DateTimeMask, closeTag(161)
    Midi,     // vector (tag 6) of MidiMessage framed by 163
    IoModule, // IoMTriggerData, unframed
    Dali,     // the DALI command: openTag(403), DaliMacro, closeTag(403), older forms before
    // Read and dropped; never written.
    DropU16,
    DropI32,
    // Only as an older form: read and handed to the holder's legacy recorder.
    LegacyU16,
    LegacyU32,
    None,
};

struct Field
{
    Width width = Width::None;
    // First stream version that stores the field, and the last.
    uint16_t since = 0;
    uint16_t until = 0xFFFF;
    // Its slot value when the stream lacks it (numbers only; other members keep theirs).
    int32_t absent = 0;
    // What versions before `since` store instead (a narrower number, widened, or a
    // legacy number); None when they store nothing.
    Width older = Width::None;
    // Versions from `since` on that nonetheless lack it.
    uint16_t gapFrom = 0xFFFF;
    uint16_t gapTo = 0;
    // The parameter slot of a number; -1 for the slot after the previous number's.
    int8_t slot = -1;

    constexpr Field at(int8_t index) const
    {
        Field f = *this;
        f.slot = index;
        return f;
    }
    bool storedIn(uint16_t version) const
    {
        return version >= since && version <= until && !(version >= gapFrom && version <= gapTo);
    }
};

constexpr Field F(Width width) { return Field{width}; }
// Stored from `version` on; before it the slot holds `absent`.
constexpr Field From(uint16_t version, Width width, int32_t absent = 0)
{
    return Field{width, version, 0xFFFF, absent};
}
// Stored up to `version` only (dropped fields of older forms).
constexpr Field Until(uint16_t version, Width width, uint16_t since = 0)
{
    return Field{width, since, version};
}
// Stored as `width` from `version` on and as `older` before.
constexpr Field Widened(uint16_t version, Width width, Width older, int32_t absent = 0)
{
    return Field{width, version, 0xFFFF, absent, older};
}
// Stored from `version` on except for the versions gapFrom-gapTo.
constexpr Field FromExcept(uint16_t version, uint16_t gapFrom, uint16_t gapTo, Width width, int32_t absent)
{
    return Field{width, version, 0xFFFF, absent, Width::None, gapFrom, gapTo};
}

// The holder's members that the tables can name; a member a holder lacks is null and
// no table of that holder names it.
struct Members
{
    std::span<int32_t> parameterSlots;
    RDKey* device = nullptr;
    SerialString* message = nullptr;
    QString* text = nullptr;
    DateTimeMask* dateMask = nullptr;
    std::vector<MidiMessage>* midiMessages = nullptr;
    IoMTriggerDataPtr* ioModuleData = nullptr;
    DaliMacro* dali = nullptr;
    // Receives the legacy numbers of older forms (for the project upgrade).
    std::function<void(uint32_t)> recordLegacy;
};

// The fields of one table in stream order; the reader applies the rows' gates against
// the stream version, the writer writes every stored field in its newest form.
void readFields(InStream& in, std::span<const Field> fields, const Members& members);
void writeFields(OutStream& out, std::span<const Field> fields, const Members& members);

// The DALI command of DALI triggers, conditions and actions in the form of the stream's
// version: up to 119 one uint32, 120-176 one uint64, 177-254 a uint32 and a uint64, from
// 255 on the tagged DaliMacro.
DaliMacro readDaliCommand(InStream& in);
void writeDaliCommand(OutStream& out, const DaliMacro& command);

} // namespace TriggerFields
