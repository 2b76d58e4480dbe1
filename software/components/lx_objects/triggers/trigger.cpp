/*
 * Reads and writes triggers across many stream versions and maintains their kind and id lists.
 * Trigger::read takes the common members, sets the kind, then lets readPayload fill the match
 * data; Trigger::write mirrors this in a single layout. For most kinds the payload is described by
 * a field table that both directions get from layoutOf, while DALI commands, Quendle triggers and
 * the tail of DALI events are handled in code. The meaning of a parameter slot therefore depends
 * on the kind.
 */
#include "triggers/trigger.h"

#include <algorithm>

#include "stream/stream_containers.h"
#include "dali/dali_macro.h"
#include "triggers/trigger_fields.h"

namespace trigger_detail {

using namespace TriggerFields;
using W = Width;

// Streams below this version put the kind byte first; later ones put it after the id lists.
constexpr uint16_t KIND_FIRST_BEFORE = 100;
constexpr uint16_t FRAMED_ID_FROM = 300;
// Versions 150 to 154 store the second flag negated, and from 155 it is stored directly. Older
// streams lack it, and the member keeps its value.
constexpr uint16_t INVERTED_SECOND_FLAG_FROM = 150;
constexpr uint16_t SECOND_FLAG_FROM = 155;
constexpr uint16_t RATE_LIMIT_FROM = 752;
constexpr uint16_t SECONDARY_SELECTOR_FROM = 140;
constexpr uint16_t IO_MODULE_SELECTOR_FROM = 142;
constexpr uint16_t DALI_COMMAND_SPLIT_FROM = 444;
// One version later than the split, so a version 444 stream has the new command layout yet still
// needs its number corrected.
constexpr uint16_t DALI_NUMBER_FIXED_FROM = 445;

// The selectors that reading forces on DALI triggers and on IO-module triggers of older
// streams.
constexpr int32_t DALI_SELECTOR = -5;
constexpr int32_t OLD_IO_MODULE_SELECTOR = -7;

// One table per payload layout, in stream order; each gate is a row's property.
constexpr Field timelineFields[] = {F(W::U32), From(603, W::U32, -1), F(W::U32), From(692, W::Bool)};
constexpr Field dateTimeFields[] = {F(W::DateMask)};
constexpr Field astronomicalFields[] = {F(W::U8), F(W::I16)};
constexpr Field deviceTwoByteFields[] = {F(W::Device), F(W::U8), F(W::U8)};
constexpr Field deviceFourByteFields[] = {F(W::Device), F(W::U8), F(W::U8), F(W::U8), F(W::U8)};
constexpr Field serialFields[] = {F(W::Device), F(W::U8), F(W::Message)};
constexpr Field ethernetFields[] = {F(W::U8), F(W::Message), F(W::U16)};
constexpr Field dmxInFields[] = {F(W::U16), F(W::U8), F(W::U8), F(W::U8)};
constexpr Field midiFields[] = {F(W::Device), F(W::Midi)};
constexpr Field audioFields[] = {F(W::Device), F(W::U8),   F(W::U8), F(W::Bool),
                                 F(W::U8),     F(W::U8),   F(W::U8)};
// Fills slots 0 to 2; slot 1 is the sub-kind, which decides how many bytes follow from slot 3 on.
constexpr Field daliEventHeadFields[] = {F(W::U32), F(W::U8), Widened(444, W::U16, W::U8)};
constexpr Field daliInputFields[] = {F(W::U32), F(W::U8)};
// Slots 0 and 1 are filled by hand before this table is applied, so its rows name their slots
// explicitly.
constexpr Field daliCommandTailFields[] = {F(W::U8).at(2), F(W::Bool).at(3)};
constexpr Field deviceFields[] = {F(W::Device)};
constexpr Field touchByteFields[] = {F(W::Message), F(W::U8), From(618, W::Device)};
constexpr Field touchFields[] = {F(W::Message), From(618, W::Device)};
constexpr Field touchFlagFields[] = {F(W::Message), F(W::Bool), From(618, W::Device)};
constexpr Field touchTextFields[] = {F(W::Message), F(W::Text), From(618, W::Device)};
constexpr Field touchPositionFields[] = {F(W::U8), F(W::I16), F(W::I16), F(W::U8), From(621, W::Device)};
constexpr Field touchStateFields[] = {F(W::Bool), From(618, W::Device)};
constexpr Field sceneFields[] = {F(W::U32), FromExcept(620, 650, 653, W::U32, -1)};
constexpr Field ioModuleFields[] = {F(W::IoModule)};
constexpr Field byteFields[] = {F(W::U8)};
constexpr Field flagFields[] = {F(W::Bool)};
constexpr Field controllerFields[] = {Widened(581, W::U32, W::U16)};
constexpr Field daliAFields[] = {F(W::U32), F(W::I32), F(W::U8), F(W::U8), F(W::U16).at(4)};
// The last two words come in the opposite stream order to daliABFields, but the explicit slots put
// the same word in the same place for both kinds.
constexpr Field daliBAFields[] = {F(W::U32), F(W::I32), F(W::U8), F(W::U8), F(W::U16).at(5), F(W::U16).at(4)};
constexpr Field daliABFields[] = {F(W::U32), F(W::I32), F(W::U8), F(W::U8), F(W::U16).at(4), F(W::U16).at(5)};

// Reader and writer share these tables, so reordering a row changes the stream format in both
// directions. A kind without a case gets an empty layout; the DALI command and Quendle kinds also
// end there, but the payload functions handle them before asking.
std::span<const Field> layoutOf(int32_t kind)
{
    switch (kind) {
    case TRIGGER_TIMELINE_START:
    case TRIGGER_TIMELINE_END:
    case TRIGGER_TIMELINE_FLAG:
    case TRIGGER_TIMELINE_RELEASE:
        return timelineFields;
    case TRIGGER_DATE_TIME:
        return dateTimeFields;
    case TRIGGER_ASTRONOMICAL:
    case TRIGGER_ASTRONOMICAL_TIME:
        return astronomicalFields;
    case TRIGGER_DIGITAL_INPUT:
    case TRIGGER_REMOTE_DEVICE:
        return deviceTwoByteFields;
    case TRIGGER_ANALOG_INPUT:
        return deviceFourByteFields;
    case TRIGGER_SERIAL:
        return serialFields;
    case TRIGGER_ETHERNET:
        return ethernetFields;
    case TRIGGER_DMX_IN:
        return dmxInFields;
    case TRIGGER_MIDI:
        return midiFields;
    case TRIGGER_AUDIO:
        return audioFields;
    case TRIGGER_DALI_EVENT:
        return daliEventHeadFields;
    case TRIGGER_DALI_INPUT:
        return daliInputFields;
    case TRIGGER_KUV_ON:
    case TRIGGER_KUV_OFF:
        return deviceFields;
    case TRIGGER_TOUCH_BYTE:
        return touchByteFields;
    case TRIGGER_TOUCH_MESSAGE:
    case TRIGGER_TOUCH_MESSAGE_ALT:
        return touchFields;
    case TRIGGER_TOUCH_FLAG:
        return touchFlagFields;
    case TRIGGER_TOUCH_TEXT:
        return touchTextFields;
    case TRIGGER_TOUCH_POSITION:
        return touchPositionFields;
    case TRIGGER_TOUCH_STATE:
        return touchStateFields;
    case TRIGGER_SCENE_STARTED:
    case TRIGGER_SCENE_RELEASE:
        return sceneFields;
    case TRIGGER_IO_MODULE:
        return ioModuleFields;
    case TRIGGER_LIVE_VIDEO:
        return byteFields;
    case TRIGGER_DMX_INPUT_STATE:
    case TRIGGER_REMOTE_SITE_STATE:
        return flagFields;
    case TRIGGER_CONTROLLER_ONLINE:
    case TRIGGER_CONTROLLER_OFFLINE:
        return controllerFields;
    case TRIGGER_DALI_A:
        return daliAFields;
    case TRIGGER_DALI_BA:
        return daliBAFields;
    case TRIGGER_DALI_AB:
        return daliABFields;
    default:
        return {};
    }
}

// The result holds pointers into match and must not outlive it.
Members membersOf(TriggerMatchData& match)
{
    Members m;
    m.parameterSlots = match.parameters;
    m.device = &match.device;
    m.message = &match.message;
    m.text = &match.text;
    m.dateMask = &match.dateMask;
    m.midiMessages = &match.midiMessages;
    m.ioModuleData = &match.ioModuleData;
    return m;
}

// Kind 16: after the head, by sub-kind: 0 and 3 two bytes, 1, 2 and 4 one, others none.
int daliEventTailBytes(int32_t subKind)
{
    switch (subKind) {
    case 0:
    case 3:
        return 2;
    case 1:
    case 2:
    case 4:
        return 1;
    default:
        return 0;
    }
}

// Kind 30: a 16-bit sub-kind; 0x4000 has three 32-bit numbers, 0x4001-0x4005 two.
int quendleWords(int32_t subKind)
{
    if (subKind == 0x4000)
        return 3;
    if (subKind >= 0x4001 && subKind <= 0x4005)
        return 2;
    return 0;
}

constexpr int32_t DALI_FIRST_NUMBER_FLAGS = 0xC0;
constexpr int32_t DALI_FIXED_NUMBER = 320;

// Leaves the interface in slot 0 and the number in slot 1 whichever form the stream has, then
// reads the tail that both forms share.
void readDaliCommandTrigger(InStream& in, TriggerMatchData& match)
{
    const uint16_t version = in.version();
    auto& p = match.parameters;
    if (version >= DALI_COMMAND_SPLIT_FROM) {
        quint32 daliInterface = 0;
        quint16 number = 0;
        in >> daliInterface >> number;
        p[0] = int32_t(daliInterface);
        p[1] = number;
    } else {
        // Older streams held a whole DALI command; its interface and address remain.
        const DaliMacro command = readDaliCommand(in);
        // A missing interface becomes -1, the value daliInterfaceId also gives for kinds outside
        // DALI.
        p[0] = command.bytes[0] == DaliMacro::NONE ? -1 : int32_t(command.bytes[0]);
        p[1] = command.bytes[1];
    }
    // Old numbers with both top bits of the low byte set collapse to one value: 0xC5 becomes 320,
    // whereas 0x85 has just one of the bits and stays 133.
    if (version < DALI_NUMBER_FIXED_FROM && (p[1] & DALI_FIRST_NUMBER_FLAGS) == DALI_FIRST_NUMBER_FLAGS)
        p[1] = DALI_FIXED_NUMBER;
    readFields(in, daliCommandTailFields, membersOf(match));
}

// The kind must be set beforehand, since it selects the layout and, for IO modules, setKind
// creates the data to be filled.
void readPayload(InStream& in, TriggerMatchData& match)
{
    auto& p = match.parameters;
    switch (match.kind) {
    case TRIGGER_DALI_COMMAND:
        readDaliCommandTrigger(in, match);
        break;
    case TRIGGER_QUENDLE: {
        quint16 subKind = 0;
        in >> subKind;
        p[0] = subKind;
        // Sub-kind 0x4000 fills slots 1 to 3 and 0x4001 fills slots 1 and 2. Slots beyond the
        // count keep their earlier contents.
        for (int i = 0; i < quendleWords(subKind); ++i) {
            quint32 word = 0;
            in >> word;
            p[size_t(1 + i)] = int32_t(word);
        }
        break;
    }
    default:
        readFields(in, layoutOf(match.kind), membersOf(match));
        if (match.kind == TRIGGER_DALI_EVENT) {
            // The sub-kind was stored in slot 1 by readFields just above, so this loop has to come
            // after it. Sub-kind 3 puts two bytes into slots 3 and 4.
            for (int i = 0; i < daliEventTailBytes(p[1]); ++i) {
                quint8 byte = 0;
                in >> byte;
                p[size_t(3 + i)] = byte;
            }
        }
        break;
    }
}

void writePayload(OutStream& out, const TriggerMatchData& match)
{
    const auto& p = match.parameters;
    // Members holds non-const pointers because the reader fills through them, hence the cast to
    // reuse the same view for writing.
    const Members members = membersOf(const_cast<TriggerMatchData&>(match));
    switch (match.kind) {
    case TRIGGER_DALI_COMMAND:
        // An interface of -1 goes out as 0xFFFFFFFF and turns back into -1 on reading.
        out << quint32(p[0]) << quint16(p[1]);
        writeFields(out, daliCommandTailFields, members);
        break;
    case TRIGGER_QUENDLE:
        out << quint16(p[0]);
        // The count is taken from the narrowed value because that is what the reader will see: a
        // slot holding 0x14000 is stored as 0x4000, so three words must follow.
        for (int i = 0; i < quendleWords(quint16(p[0])); ++i)
            out << quint32(p[size_t(1 + i)]);
        break;
    default:
        writeFields(out, layoutOf(match.kind), members);
        if (match.kind == TRIGGER_DALI_EVENT) {
            for (int i = 0; i < daliEventTailBytes(quint8(p[1])); ++i)
                out << quint8(p[size_t(3 + i)]);
        }
        break;
    }
}

// Returns the position the id had before removal, or -1 when it is absent. Removing 5 from 5, 9, 5
// returns 0 and leaves 9, 5.
int removeFirst(std::vector<uint32_t>& ids, uint32_t id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return -1;
    const int index = int(found - ids.begin());
    ids.erase(found);
    return index;
}

} // namespace trigger_detail

void Trigger::setKind(int32_t kind)
{
    // Setting the same kind again must not touch the IO-module data, which would otherwise be
    // reset and created anew.
    if (kind == match.kind)
        return;
    // IO-module data is dropped on leaving that kind and created on entering it. Parameters and
    // the other match members keep their values across a change of kind.
    if (match.kind == TRIGGER_IO_MODULE)
        match.ioModuleData.reset();
    match.kind = kind;
    if (kind == TRIGGER_IO_MODULE)
        match.ioModuleData.create();
}

int32_t Trigger::daliInterfaceId() const
{
    // Relies on the kind constants forming two contiguous ranges in which slot 0 is the interface;
    // a new kind numbered inside either range must keep to that.
    const bool dali = (match.kind >= TRIGGER_DALI_EVENT && match.kind <= TRIGGER_DALI_COMMAND)
        || (match.kind >= TRIGGER_DALI_FIRST && match.kind <= TRIGGER_DALI_LAST);
    return dali ? match.parameters[TriggerMatchData::DALI_INTERFACE_ID] : -1;
}

int Trigger::removeConditionId(uint32_t id)
{
    return trigger_detail::removeFirst(conditionIds, id);
}

int Trigger::removeActionId(uint32_t id)
{
    return trigger_detail::removeFirst(actionIds, id);
}

bool Trigger::operator==(const Trigger& other) const
{
    // The id lists compare in order, so the same ids arranged differently make two triggers
    // unequal.
    return id == other.id && notes == other.notes && match == other.match && flagByte == other.flagByte
        && stopFlag == other.stopFlag && secondFlag == other.secondFlag && enabled == other.enabled
        && rateLimit == other.rateLimit && conditionIds == other.conditionIds && actionIds == other.actionIds;
}

void Trigger::read(InStream& in)
{
    using namespace trigger_detail;
    const uint16_t version = in.version();
    quint8 kindByte = 0;
    if (version < KIND_FIRST_BEFORE) {
        in >> kindByte;
        setKind(kindByte);
    }
    if (version >= FRAMED_ID_FROM) {
        Archive::readFramed(in, id);
        in >> notes;
    } else {
        // Before version 300 the id is not framed: its name and number are stored apart, with the
        // notes between them.
        QString name;
        quint32 number = 0;
        in >> name >> notes >> number;
        id = UserObjectId(int32_t(number), name);
    }
    in >> flagByte >> stopFlag >> enabled;
    if (version >= SECOND_FLAG_FROM) {
        in >> secondFlag;
    } else if (version >= INVERTED_SECOND_FLAG_FROM) {
        bool inverted = false;
        in >> inverted;
        secondFlag = !inverted;
    }
    StreamDetail::readSequence(in, StreamTag::List, conditionIds);
    StreamDetail::readSequence(in, StreamTag::List, actionIds);
    if (version >= RATE_LIMIT_FROM)
        in >> rateLimit;
    // The kind has to be known before the payload is read, and here it precedes the selectors too.
    if (version >= KIND_FIRST_BEFORE) {
        in >> kindByte;
        setKind(kindByte);
    }
    quint32 selector = 0;
    in >> selector;
    // Selectors travel as unsigned numbers but are signed in memory; 0xFFFFFFFB becomes -5.
    match.controllerSelector = int32_t(selector);
    if (version >= SECONDARY_SELECTOR_FROM) {
        in >> selector;
        match.secondaryControllerSelector = int32_t(selector);
    }
    readPayload(in, match);
    // Runs after the payload and replaces the selector just read. The range covers the event to
    // command kinds, not the second DALI range that daliInterfaceId also accepts.
    if (match.kind >= TRIGGER_DALI_EVENT && match.kind <= TRIGGER_DALI_COMMAND)
        match.controllerSelector = DALI_SELECTOR;
    if (match.kind == TRIGGER_IO_MODULE && version < IO_MODULE_SELECTOR_FROM)
        match.controllerSelector = OLD_IO_MODULE_SELECTOR;
}

// Takes no account of older versions: the member order here must stay equal to the path read
// follows for the newest streams.
void Trigger::write(OutStream& out) const
{
    using namespace trigger_detail;
    Archive::writeFramed(out, id);
    out << notes << flagByte << stopFlag << enabled << secondFlag;
    StreamDetail::writeSequence(out, StreamTag::List, conditionIds);
    StreamDetail::writeSequence(out, StreamTag::List, actionIds);
    // The kind is stored in one byte, so kind values have to stay within 0 to 255 to survive a
    // round trip.
    out << rateLimit << quint8(match.kind) << quint32(match.controllerSelector)
        << quint32(match.secondaryControllerSelector);
    writePayload(out, match);
}
