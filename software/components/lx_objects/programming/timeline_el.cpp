/*
 * Keeps one timeline record (linked rows, skew settings, composition id and a value whose kind
 * decides much of the rest), edits it, compares it and streams it. The kind and the first linked
 * row decide whether the record renders into a frame array, and targetKey turns that answer into
 * an array and id pair. Edits arrive as a second record built by unchangedRecord, in which markers
 * stand for members to leave alone, and applyChanges merges it. Reading converts older stream
 * layouts step by step as it goes, while writing produces one layout, so the two must keep the
 * same field order.
 */
#include "programming/timeline_el.h"

#include <QtCore/QVariant>

#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "presets/parameter_record_support.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace TimelineElStream {
// The limits named BEFORE or FROM are stream versions that read tests: below a BEFORE limit, or
// from a FROM limit on, the stream carries the extra field.
constexpr uint16_t KIND_AHEAD_BEFORE = 100;
constexpr uint16_t CONTROLLER_KEY_FIXED_FROM = 199;
constexpr uint16_t SKEW_ANGLE_TURNED_FROM = 439;
constexpr uint16_t PALETTE_AHEAD_BEFORE = 100;
constexpr uint16_t COMPOSITION_FROM = 62;

// Row kinds as found in byte 0 of a linked row's key.
constexpr uint8_t GROUP_ROW = 3;
constexpr uint8_t PIXEL_MATRIX_ROW = 4;
constexpr uint8_t CONTROLLER_ROW = 10;
constexpr uint8_t UNRENDERED_ROW_13 = 13;
constexpr uint8_t UNRENDERED_ROW_19 = 19;
constexpr uint8_t SPACE_ROW = 22;
constexpr uint16_t LEGACY_ROW_19_ID = 0xFFFF;
constexpr uint16_t ROW_19_ID = 40;

// Array numbers returned as the first half of targetKey.
constexpr int32_t DMX_RECORDING_ARRAY = 55;
constexpr int32_t PIXEL_MATRIX_ARRAY = 8;

uint16_t lowHalf(int32_t value)
{
    return uint16_t(uint32_t(value) & 0xFFFF);
}
uint16_t highHalf(int32_t value)
{
    return uint16_t(uint32_t(value) >> 16);
}
// Inverse of lowHalf and highHalf: low 0x005A and high 0x0002 give 0x0002005A. The cast to 32 bits
// comes before the shift so that a high half of 0x8000 or more does not shift into the sign bit of
// an int.
int32_t halves(uint16_t low, uint16_t high)
{
    return int32_t(uint32_t(high) << 16 | low);
}

void mergeMember(int32_t& target, int32_t change, int32_t marker)
{
    if (change != marker && change != target)
        target = change;
}

} // namespace TimelineElStream

// Copies the same eight members that operator== compares; a new member belongs in both.
TimelineEl& TimelineEl::operator=(const TimelineEl& other)
{
    if (this != &other) {
        linkedRows = other.linkedRows;
        firstValue = other.firstValue;
        skewType = other.skewType;
        skewDirection = other.skewDirection;
        skewSteps = other.skewSteps;
        skewGroupSize = other.skewGroupSize;
        compositionId = other.compositionId;
        value = other.value;
    }
    return *this;
}

// The rows and the value keep their default state, as neither has a marker here. A caller
// overwrites just the members it wants changed. The composition id has a marker of its own, so it
// must be tested against that one.
TimelineEl TimelineEl::unchangedRecord()
{
    TimelineEl change;
    change.firstValue = UNCHANGED;
    change.skewType = UNCHANGED;
    change.skewDirection = UNCHANGED;
    change.skewSteps = UNCHANGED;
    change.skewGroupSize = UNCHANGED;
    change.compositionId = COMPOSITION_UNCHANGED;
    return change;
}

// The tests run in order and the first match wins. The single-kind tests stand ahead of the wide
// preset range, so a kind they claim is not reported as a preset even if it lies inside that
// range.
int TimelineEl::kindCategory(int32_t kind)
{
    if (kind >= ParameterValue::LEGACY_KIND && kind <= ParameterValue::LAST_LAYOUT_KIND)
        return PlainCategory;
    if (StaticSceneParameters::isKind(kind))
        return StaticSceneCategory;
    if (MediaParameters::isKind(kind))
        return MediaCategory;
    if (CustomPresetReferenceParameters::isKind(kind))
        return CustomPresetCategory;
    if (kind > MediaParameters::KIND && kind <= ParameterValue::LAST_STRUCTURED_KIND)
        return PresetCategory;
    if (kind >= ParameterValue::FIRST_DALI_KIND && kind <= ParameterValue::LAST_DALI_KIND)
        return DaliCategory;
    return OtherCategory;
}

bool TimelineEl::rendersToFrameArray() const
{
    using namespace TimelineElStream;
    const int32_t k = kind();
    // Tested before the rows, so a recording counts as rendered even with no linked row.
    if (k == DmxRecordingParameters::KIND)
        return true;
    if (linkedRows.empty())
        return false;
    // Only the first row in container order decides; further rows of other kinds do not alter the
    // result.
    const uint8_t firstRow = linkedRows.begin()->byte(0);
    const bool neverRendered = firstRow == CONTROLLER_ROW || firstRow == UNRENDERED_ROW_13;
    switch (k) {
    case MediaParameters::KIND:
        // Media is stricter than the kinds below: a first row of kind 19 rules it out, while kind
        // 203 on the same row still renders.
        return !neverRendered && firstRow != UNRENDERED_ROW_19;
    case 203:
    case 206:
    case 207:
    case 210:
    case 211:
    case 212:
    case 213:
    case 215:
    case 216:
    case 217:
    case 219:
        return !neverRendered;
    default:
        return false;
    }
}

// Gives -1 for no rows, for several rows, for a row kind without a pixel matrix, and when the
// group or space is not found.
int32_t TimelineEl::singleTargetId() const
{
    using namespace TimelineElStream;
    if (linkedRows.size() != 1)
        return -1;
    const FixOrGroupKey& key = *linkedRows.begin();
    switch (key.byte(0)) {
    case GROUP_ROW: {
        const auto group = Archive::getCurrent<Group>(key.objectId());
        return group ? group->pixelMatrixId() : -1;
    }
    case PIXEL_MATRIX_ROW:
        return key.objectId();
    case SPACE_ROW: {
        const auto space = Archive::getCurrent<Space>(key.objectId());
        return space ? int32_t(space->pixelMatrixId) : -1;
    }
    default:
        return -1;
    }
}

// The id can be -1 although the array is valid: a kind 203 record on two group rows gives {8, -1}.
// A record that does not render gives {-1, -1}.
std::pair<int32_t, int32_t> TimelineEl::targetKey() const
{
    using namespace TimelineElStream;
    if (kind() == DmxRecordingParameters::KIND) {
        const auto* recording = value.record<DmxRecordingParameters>();
        return {DMX_RECORDING_ARRAY, recording ? int32_t(recording->recordingId) : -1};
    }
    if (rendersToFrameArray())
        return {PIXEL_MATRIX_ARRAY, singleTargetId()};
    return {-1, -1};
}

void TimelineEl::applyChanges(const TimelineEl& change)
{
    using namespace TimelineElStream;
    // A change that names another kind is dropped whole, before any member is touched. One without
    // a kind fits every record but leaves the value as it is. Linked rows are never merged.
    const int32_t changeKind = change.kind();
    if (changeKind != ParameterValue::NO_KIND && changeKind != kind())
        return;
    mergeMember(firstValue, change.firstValue, UNCHANGED);
    mergeMember(skewType, change.skewType, UNCHANGED);
    // For preset kinds this member packs two independent 16-bit settings, each with 0xFFFF as its
    // own marker. Stored 0x0002005A with change 0xFFFF0010 becomes 0x00020010: the low half is
    // replaced and the high half kept.
    if (isPresetKind()) {
        const uint16_t changeLow = lowHalf(change.skewDirection);
        const uint16_t changeHigh = highHalf(change.skewDirection);
        uint16_t low = lowHalf(skewDirection);
        uint16_t high = highHalf(skewDirection);
        if (changeLow != 0xFFFF)
            low = changeLow;
        if (changeHigh != 0xFFFF)
            high = changeHigh;
        skewDirection = halves(low, high);
    } else {
        mergeMember(skewDirection, change.skewDirection, UNCHANGED);
    }
    mergeMember(skewSteps, change.skewSteps, UNCHANGED);
    mergeMember(skewGroupSize, change.skewGroupSize, UNCHANGED);
    mergeMember(compositionId, change.compositionId, COMPOSITION_UNCHANGED);
    if (changeKind != ParameterValue::NO_KIND)
        value.assignFrom(change.value);
}

// Records of different kinds also give false, so false does not mean that the two are equal.
bool TimelineEl::renderDiffers(const TimelineEl& other) const
{
    return kind() == other.kind() && value.fragmentFieldsDiffer(other.value);
}

bool TimelineEl::operator==(const TimelineEl& other) const
{
    return linkedRows == other.linkedRows && firstValue == other.firstValue && skewType == other.skewType
           && skewDirection == other.skewDirection && skewSteps == other.skewSteps
           && skewGroupSize == other.skewGroupSize && compositionId == other.compositionId
           && value.equals(other.value);
}

void TimelineEl::read(InStream& in)
{
    using namespace TimelineElStream;
    const uint16_t version = in.version();
    // These streams put the kind ahead of the rows, so it must be consumed first to keep the later
    // fields aligned.
    if (version < KIND_AHEAD_BEFORE) {
        uint32_t legacyKind = 0;
        in >> legacyKind;
        value.setKind(int32_t(legacyKind));
    }

    in.openTag(StreamTag::Set);
    linkedRows.clear();
    quint32 count = in.readCount(8);
    for (quint32 i = 0; i < count; ++i) {
        FixOrGroupKey key;
        // A kind-7 key of a stream before 37 moves its id as it is read.
        Archive::readFramed(in, key);
        linkedRows.insert(key);
    }
    in.closeTag(StreamTag::Set);

    // Moves the old id 0xFFFF of a kind 19 row to 40. The new key is inserted only if the old one
    // was present, so no row is added to other records.
    if (version < CONTROLLER_KEY_FIXED_FROM) {
        const FixOrGroupKey legacy = FixOrGroupKey::make(FixOrGroupKey::Kind(UNRENDERED_ROW_19), LEGACY_ROW_19_ID);
        if (linkedRows.erase(legacy))
            linkedRows.insert(FixOrGroupKey::make(FixOrGroupKey::Kind(UNRENDERED_ROW_19), ROW_19_ID));
    }

    uint32_t first = 0;
    uint32_t type = 0;
    uint32_t direction = 0;
    uint32_t steps = 0;
    uint32_t groupSize = 0;
    in >> first >> type >> direction >> steps >> groupSize;
    firstValue = int32_t(first);
    skewType = int32_t(type);
    skewDirection = int32_t(direction);
    skewSteps = int32_t(steps);
    skewGroupSize = int32_t(groupSize);

    // Older streams measured the low-half angle in the opposite sense with zero a quarter turn
    // away: 0 becomes 90, 90 becomes 0 and 270 becomes 180. The high half passes through
    // untouched.
    if (version < SKEW_ANGLE_TURNED_FROM) {
        const uint16_t angle = uint16_t(uint16_t(450 - lowHalf(skewDirection)) % 360);
        skewDirection = halves(angle, highHalf(skewDirection));
    }

    // The palette sits between the skew fields and the composition id, but belongs to the value.
    // It is parked in the stream context for value.read to pick up.
    if (version < PALETTE_AHEAD_BEFORE) {
        std::vector<RGBData> palette;
        readStreamedColourList(in, palette);
        in.setContextValue(ParameterValue::LEGACY_PALETTE_CONTEXT, QVariant::fromValue(palette));
    }

    // For streams before 62 the composition id keeps whatever it held before the read.
    if (version >= COMPOSITION_FROM) {
        uint32_t composition = 0;
        in >> composition;
        compositionId = int32_t(composition);
    }

    value.read(in);
    // Cleared after each record, so a palette cannot leak into the next one read from the same
    // stream.
    in.setContextValue(ParameterValue::LEGACY_PALETTE_CONTEXT, QVariant());
}

// Takes no account of a version: no kind ahead of the rows and no separate palette are written,
// and the angle goes out as held. This matches what read expects from version 439 on.
void TimelineEl::write(OutStream& out) const
{
    out.openTag(StreamTag::Set, true);
    out << quint32(linkedRows.size());
    for (const FixOrGroupKey& key : linkedRows)
        Archive::writeFramed(out, key);
    out.closeTag(StreamTag::Set);
    out << uint32_t(firstValue) << uint32_t(skewType) << uint32_t(skewDirection) << uint32_t(skewSteps)
        << uint32_t(skewGroupSize) << uint32_t(compositionId);
    value.write(out);
}
