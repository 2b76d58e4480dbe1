/*
 * Loads, saves, checks and queries one part of a fixture type. read fills the fields by stream
 * version, then repairAfterRead rewrites parameters and flags left by old versions, so the queries
 * meet one form whatever the stream's age. The queries rest on two views of the element: the
 * parameters map, looked up through parameter(), and the patch points, whose channel counts are
 * added in order to place an offset. validate ties the two together by comparing the channels the
 * patch points supply with those the content needs.
 */
#include "output/fixture_model_element.h"

#include <utility>

#include <QtCore/QCoreApplication>

#include "os/failed_check.h"
#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

void ConstChanInfo::read(InStream& in)
{
    quint16 channel = 0;
    quint8 level = 0;
    in >> channel >> level;
    offset = channel;
    value = level;
}

void ConstChanInfo::write(OutStream& out) const
{
    out << quint16(offset) << quint8(value);
}

void DuplicateChanInfo::read(InStream& in)
{
    quint16 targetOffset = 0;
    quint16 sourceOffset = 0;
    in >> targetOffset >> sourceOffset;
    target = targetOffset;
    source = sourceOffset;
}

void DuplicateChanInfo::write(OutStream& out) const
{
    out << quint16(target) << quint16(source);
}

void PatchPointData::read(InStream& in)
{
    quint8 group = 0;
    in >> group;
    // Streams before version 120 hold an extra 16-bit value between group and count. It has to be
    // consumed, or it would be taken for the count.
    if (in.version() < 120) {
        qint16 dropped = 0;
        in >> dropped;
    }
    quint16 count = 0;
    in >> count;
    patchGroup = group;
    channels = count;
}

// The group is cut to 8 bits: NO_GROUP (256) goes out as 0 and INVALID_GROUP (-1) as 255, and both
// read back as ordinary groups. validate rejects the two markers.
void PatchPointData::write(OutStream& out) const
{
    out << quint8(patchGroup) << quint16(channels);
}

void FixtureModelElement::read(InStream& in)
{
    // Fields that a version doesn't carry keep their defaults from here. A version 130 stream, for
    // example, has no duplicate channels, and the list must end up empty rather than hold what the
    // element had before.
    reset();
    const uint16_t version = in.version();

    quint16 indexValue = 0;
    qint16 extraValue = 0;
    in >> name >> indexValue >> extraValue;
    index = indexValue;
    extraShort = extraValue;

    in >> parameters;
    in >> constantChannels;
    if ((version >= 114 && version <= 119) || version >= 144)
        in >> duplicateChannels;
    // The table lies between the duplicate channels and the patch points, so it must be taken off
    // the stream at this point although the element itself keeps nothing of it.
    if (version >= 73 && version <= 167)
        readLegacyTable(in);
    StreamDetail::readSequence(in, StreamTag::List, patchPoints);

    quint16 panDeflectionValue = 0;
    quint16 panOffsetValue = 0;
    quint16 tiltDeflectionValue = 0;
    quint16 tiltOffsetValue = 0;
    quint16 flagsValue = 0;
    in >> panDeflectionValue >> panOffsetValue >> tiltDeflectionValue >> tiltOffsetValue >> extraFlag >> flagsValue;
    panDeflection = panDeflectionValue;
    panOffset = panOffsetValue;
    tiltDeflection = tiltDeflectionValue;
    tiltOffset = tiltOffsetValue;
    flags = flagsValue;

    // Two trailing 16-bit values are read into the same variable just to bring the stream to the
    // element's end.
    if (version < 62) {
        quint16 dropped = 0;
        in >> dropped >> dropped;
    }

    // Comes last because the repairs decide by flags, which are read after the parameters they
    // change.
    repairAfterRead(version);
}

void FixtureModelElement::readLegacyTable(InStream& in)
{
    // The table is read before asking for the legacy data, so the stream advances by the same
    // amount when there is nowhere to keep it.
    std::vector<quint16> table;
    in >> table;
    if (const auto legacy = LegacyStreamedData::fromStream(in)) {
        legacy->section<FixtureModelElementLegacy>().elementTables[objectIdBeingRead(in)] =
            std::vector<uint16_t>(table.begin(), table.end());
    }
}

// Brings the fields of old streams up to date in place. The steps build on each other: parameters
// must sit under their present ids before the highlight step, which chooses values by id.
void FixtureModelElement::repairAfterRead(uint16_t version)
{
    if (version < 36) {
        if ((flags & HsbMixing) && hasParameter(WarmWhite) && hasParameter(CoolWhite) && hasParameter(Hue)) {
            // Hue, saturation and brightness once sat where warm white, cool white and hue are now.
            Parameter hue = std::move(parameters[WarmWhite]);
            Parameter saturation = std::move(parameters[CoolWhite]);
            Parameter brightness = std::move(parameters[Hue]);
            // All three were moved out before anything is stored, because Hue is both a source and
            // a destination: 23 goes to 25, 24 to 26 and 25 to 27. Storing directly would
            // overwrite the old brightness. Without the erasing, ids 23 and 24 would stay behind
            // as moved-from parameters.
            parameters.erase(WarmWhite);
            parameters.erase(CoolWhite);
            parameters[Hue] = std::move(hue);
            parameters[Saturation] = std::move(saturation);
            parameters[Brightness] = std::move(brightness);
        } else if (flags & WarmCoolMixing) {
            // Either the mark is removed or the two whites change places, so WhiteModeSubtractive
            // is clear after both paths.
            if (flags & WhiteModeSubtractive) {
                flags &= ~WhiteModeSubtractive;
            } else {
                std::swap(parameters[WarmWhite], parameters[CoolWhite]);
            }
        }
    }

    if (version <= 255) {
        for (auto& [functionId, parameter] : parameters) {
            if (parameter.isVirtual)
                continue;
            // Brightness counts here under its new id: in a version 30 HSB element the parameter
            // read as 25 is now 27 and gets its full value, not its default. The whites are raised
            // only in warm/cool mixing elements.
            const bool full = functionId == Intensity || functionId == Brightness
                              || ((flags & WarmCoolMixing)
                                  && (functionId == White || functionId == WarmWhite || functionId == CoolWhite));
            parameter.highlightValue = full ? parameter.fullValue() : parameter.defaultValue;
        }
    }

    // An element with both mixing flags becomes a virtual colour element driven by the hue table,
    // without white and amber parameters.
    if (version < 270 && (flags & CmyMixing) && (flags & HueTableMixing)) {
        for (uint32_t functionId : {Cyan, Magenta, Yellow}) {
            if (Parameter* colour = parameter(functionId))
                colour->scaledByIntensity = false;
        }
        parameters.erase(White);
        parameters.erase(Amber);
        // Flags 0x1001 become 0x1004: CmyMixing goes, VirtualColour comes and HueTableMixing
        // stays. With CmyMixing gone, the condition above no longer holds for the element.
        flags = uint16_t((flags & ~CmyMixing) | VirtualColour | HueTableMixing);
    }
}

// Writes the layout that read expects from version 168 on: duplicate channels present, no legacy
// table and no trailing values. A change in order here needs the same change in read.
void FixtureModelElement::write(OutStream& out) const
{
    out << name << quint16(index) << qint16(extraShort);
    out << parameters;
    out << constantChannels;
    out << duplicateChannels;
    StreamDetail::writeSequence(out, StreamTag::List, patchPoints);
    out << quint16(panDeflection) << quint16(panOffset) << quint16(tiltDeflection) << quint16(tiltOffset)
        << extraFlag << quint16(flags);
}

int FixtureModelElement::totalChannels() const
{
    int total = 0;
    for (const PatchPointData& point : patchPoints)
        total += point.channels;
    return total;
}

// One 16-bit parameter, one 8-bit parameter, one virtual parameter and one constant channel give 2
// + 1 + 0 + 1 = 4.
int FixtureModelElement::footprint() const
{
    int channels = int(duplicateChannels.size() + constantChannels.size());
    for (const auto& [functionId, parameter] : parameters) {
        if (!parameter.isVirtual)
            channels += parameter.is16Bit() ? 2 : 1;
    }
    return channels;
}

// Stops at the first failure and leaves message untouched on success. Duplicate channels alone
// don't count as content, so an element with nothing else fails the first check.
bool FixtureModelElement::validate(QString& message) const
{
    if (parameters.empty() && constantChannels.empty()) {
        message = QCoreApplication::translate("FixtureModelElement", "No parameters specified");
        return false;
    }
    if (patchPoints.empty()) {
        message = QCoreApplication::translate("FixtureModelElement", "No patch points specified");
        return false;
    }
    for (const PatchPointData& point : patchPoints) {
        if (point.patchGroup == PatchPointData::INVALID_GROUP || point.patchGroup == PatchPointData::NO_GROUP) {
            message = QCoreApplication::translate("FixtureModelElement", "Invalid patch point specified");
            return false;
        }
        if (point.channels == 0) {
            message = QCoreApplication::translate("FixtureModelElement", "Empty patch point specified");
            return false;
        }
    }
    // Elements flagged ChannelPerPatchPoint are exempt, so their patch points may hold a different
    // number of channels than the footprint.
    if (!(flags & ChannelPerPatchPoint) && totalChannels() != footprint()) {
        message = QCoreApplication::translate("FixtureModelElement",
                                              "Number of channels in element doesn't match total footprint");
        return false;
    }
    return true;
}

int32_t FixtureModelElement::patchGroupOfOffset(uint32_t offset) const
{
    uint32_t runningTotal = 0;
    for (const PatchPointData& point : patchPoints) {
        runningTotal += point.channels;
        // Must be strictly greater, as offsets start at 0. With points of 4 and 3 channels, offset
        // 3 falls in the first, 4 in the second, and 7 is beyond both. A point without channels is
        // never chosen.
        if (runningTotal > offset)
            return point.patchGroup;
    }
    return PatchPointData::NO_GROUP;
}

int FixtureModelElement::channelCount(int32_t patchGroup, bool includeConstantChannels) const
{
    const bool allGroups = patchGroup == -1;
    int count = 0;
    for (const PatchPointData& point : patchPoints) {
        if (allGroups || point.patchGroup == patchGroup)
            count += point.channels;
    }
    // Constants are taken off by the group their offset falls in. With 4 channels in group 0, 3 in
    // group 1 and a constant at offset 5, group 1 gives 2, group 0 gives 4 and -1 gives 6.
    // Duplicate channels stay counted.
    if (!includeConstantChannels) {
        for (const ConstChanInfo& constant : constantChannels) {
            if (allGroups || patchGroupOfOffset(constant.offset) == patchGroup)
                --count;
        }
    }
    return count;
}

std::vector<uint8_t> FixtureModelElement::functionIds() const
{
    std::vector<uint8_t> ids;
    ids.reserve(parameters.size());
    for (const auto& entry : parameters)
        ids.push_back(uint8_t(entry.first));
    return ids;
}

void FixtureModelElement::markFunctions(std::span<uint32_t> words) const
{
    for (const auto& entry : parameters) {
        const uint32_t functionId = entry.first;
        // Id 40 needs a second word, where it sets bit 8. Bits already set are kept, so one span
        // can gather the functions of several elements.
        KORVEL_ASSERT(functionId / 32 < words.size());
        words[functionId / 32] |= 1u << (functionId % 32);
    }
}

// Looks up with find, since operator[] would add a missing parameter. The pointer goes stale when
// that parameter is erased or the element is reset.
const Parameter* FixtureModelElement::parameter(uint32_t functionId) const
{
    const auto it = parameters.find(functionId);
    return it == parameters.end() ? nullptr : &it->second;
}

Parameter* FixtureModelElement::parameter(uint32_t functionId)
{
    const auto it = parameters.find(functionId);
    return it == parameters.end() ? nullptr : &it->second;
}

bool FixtureModelElement::intensityIsVirtual() const
{
    const Parameter* intensity = parameter(Intensity);
    return intensity && intensity->isVirtual;
}

// Which flags count depends on the intensity: a virtual one acts through CmyMixing or
// HueTableMixing, a real one only through VirtualColour. Without an intensity parameter the answer
// is false.
bool FixtureModelElement::intensityAffectsColour() const
{
    const Parameter* intensity = parameter(Intensity);
    if (!intensity)
        return false;
    if (intensity->isVirtual)
        return flags & (CmyMixing | HueTableMixing);
    return flags & VirtualColour;
}

FixtureModelElement::Derivation FixtureModelElement::derivationOf(uint32_t functionId) const
{
    // Emitter mixing plays every emitter as it is set.
    if ((flags & HueTableMixing) || !hasParameter(functionId))
        return Derivation::None;
    // Amber needs just these two, while white from colour needs Yellow as well. With CmyMixing,
    // HasWhite and HasAmber set but no Yellow parameter, amber is FromColour and white is None.
    const bool redGreen = hasParameter(Cyan) && hasParameter(Magenta);
    if (functionId == Amber)
        return (flags & HasAmber) && redGreen ? Derivation::FromColour : Derivation::None;
    if (functionId != White || !(flags & HasWhite))
        return Derivation::None;
    // Without the colour's parameters (or, for a virtual colour, an intensity) there is
    // nothing to take the white from, and the white plays as set.
    if (flags & VirtualColour)
        return hasParameter(Intensity) ? Derivation::FromIntensity : Derivation::None;
    return redGreen && hasParameter(Yellow) ? Derivation::FromColour : Derivation::None;
}

const ParamRange* FixtureModelElement::proportionalRange(uint32_t functionId) const
{
    const Parameter* found = parameter(functionId);
    return found ? found->proportionalRange() : nullptr;
}

// A result of 0 can also be a real value; proportionalRange tells the two cases apart.
uint16_t FixtureModelElement::valueAt(uint32_t functionId, uint32_t fraction) const
{
    const ParamRange* range = proportionalRange(functionId);
    return range ? range->valueAt(fraction) : 0;
}

uint8_t FixtureModelElement::levelAt(uint32_t functionId, uint32_t fraction) const
{
    const ParamRange* range = proportionalRange(functionId);
    // Equal ends would make the division below divide by zero.
    if (!range || range->low == range->high)
        return 0;
    const int value = range->valueAt(fraction);
    // An inverted range starts at its high end. For a range of 10 to 110, a value of 60 gives 50 *
    // 255 / 100 = 127 when not inverted; a value of 30 in the inverted range gives 80 * 255 / 100
    // = 204.
    const int start = range->isInverted() ? range->high : range->low;
    const int distance = value > start ? value - start : start - value;
    return uint8_t(distance * 255 / (int(range->high) - int(range->low)));
}

std::vector<int> FixtureModelElement::slotRanges(uint32_t functionId, bool includeOpen) const
{
    std::vector<int> indexes;
    const Parameter* found = parameter(functionId);
    if (!found)
        return indexes;
    for (size_t i = 0; i < found->ranges.size(); ++i) {
        const ParamRange& range = found->ranges[i];
        if (range.modes != 0 || (range.flags & ParamRange::HiddenMarker))
            continue;
        const QString& label = range.rawLabel;
        if (label == QLatin1String("slow rnd") || label == QLatin1String("med rnd") || label == QLatin1String("fast rnd"))
            continue;
        if (!includeOpen && label == QLatin1String("open"))
            continue;
        // The index is the place in the parameter's full range list, so skipped ranges leave gaps.
        // Plain ranges "open", "slow rnd" and "red" give 2 alone, or 0 and 2 with includeOpen.
        indexes.push_back(int(i));
    }
    return indexes;
}
