/*
 * Carries a timeline to and from the stream and answers queries about its elements, flags and
 * waypoints. read accepts many layouts by version and fills in what older ones lack, while write
 * has one layout, and both must walk the fields in the same order. Elements are renumbered on
 * reading, so write stores their names by stream position. read refills the dynamic text index but
 * leaves sequence empty, and queries such as lastTime, rowBoundaries and forEachElementByStart see
 * no elements until it is filled.
 */
#include "programming/timeline.h"

#include <algorithm>
#include <stdexcept>

#include "archive/archive_access.h"
#include "dali/dali_fade_time.h"
#include "os/debug_print.h"
#include "os/failed_check.h"
#include "output/frame_array.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace TimelineStream {
// FROM limits name the first version with the new layout, AFTER limits the last one without the
// field, and BEFORE limits the first one that no longer has it.
constexpr uint16_t FRAMED_USER_ID_FROM = 300;
constexpr uint16_t PLAYBACK_GROUP_AFTER = 10;
constexpr uint16_t PROPERTY_FLAG_AFTER = 585;
constexpr uint16_t OPTION_VALUES_AFTER = 528;
constexpr uint16_t OPTION_DROPPED_BOOL_BEFORE = 536;
constexpr uint16_t LOOK_AFTER = 687;
constexpr uint16_t ELEMENT_NAMES_AFTER = 606;
constexpr uint16_t NUMBERED_FLAGS_FROM = 758;
constexpr uint16_t WAYPOINTS_AFTER = 119;
constexpr uint16_t LOOP_REGION_AFTER = 537;
constexpr uint16_t DROPPED_MAP_BEFORE = 39;
constexpr uint16_t ROWS_FROM = 27;
constexpr uint8_t ROW_KEY_KIND = 5;
constexpr int32_t STATIC_SCENE_KIND = 100;

const char* const NO_ELEMENT = "element doesn't exist";
const char* const TOO_MANY_FLAGS =
    "Cannot open the project: a timeline exceeds the maximum allowed number of flags. Please contact support if "
    "you need to continue using this project.";

int32_t clampTime(int64_t time)
{
    // Taking 64 bits lets a caller pass a sum or difference that would overflow 32 bits; it is
    // limited before it is narrowed.
    return int32_t(std::clamp<int64_t>(time, 0, Timeline::MAX_TIME));
}

uint16_t dynamicTextIdOf(const TimelineEl& element)
{
    // An element without a dynamic text record answers NO_DYNAMIC_TEXT, which read takes as having
    // no id to claim.
    const auto* text = element.value.record<DynamicTextParameters>();
    return text ? text->dynamicTextId : Timeline::NO_DYNAMIC_TEXT;
}

void setDynamicTextId(TimelineEl& element, uint16_t id)
{
    if (auto* text = element.value.record<DynamicTextParameters>())
        text->dynamicTextId = id;
}

bool isDaliKind(int32_t kind)
{
    return kind >= ParameterValue::FIRST_DALI_KIND && kind <= ParameterValue::LAST_DALI_KIND;
}

uint8_t daliFadeCodeOf(const TimelineEl& element)
{
    // The fade code sits in one of three record types, depending on the value; a value with none
    // of them yields code 0.
    const ParameterValue& value = element.value;
    if (const auto* bytes = value.record<DaliByteParameters>())
        return bytes->fadeTimeCode;
    if (const auto* colour = value.record<DaliColourParameters>())
        return colour->fadeTimeCode;
    if (const auto* other = value.record<DaliValueParameters>())
        return other->fadeTimeCode;
    return 0;
}
} // namespace TimelineStream

// --- TimelineProperties ---------------------------------------------------------------

void TimelineProperties::read(InStream& in)
{
    quint32 reference = 0;
    qint32 readLength = 0;
    quint16 readMode = 0;
    in >> reference >> readLength >> readMode;
    referenceWord = reference;
    length = readLength;
    // A mode above MAX_MODE becomes MAX_MODE instead of being kept or refused.
    mode = std::min<uint16_t>(readMode, MAX_MODE);
    // For older versions the flag stays as it was, so Timeline::read resets the properties before
    // reading them.
    if (in.version() > TimelineStream::PROPERTY_FLAG_AFTER)
        in >> propertyFlag;
}

void TimelineProperties::write(OutStream& out) const
{
    out << quint32(referenceWord) << qint32(length) << quint16(mode) << propertyFlag;
}

// --- TimelineOptions ------------------------------------------------------------------

void TimelineOptions::read(InStream& in)
{
    using namespace TimelineStream;
    quint32 readFlags = 0;
    qint16 readSigned = 0;
    qint32 release = 0;
    quint16 band = 0, channel = 0;
    in >> readFlags >> readSigned >> release >> band >> channel >> audioLevelSet;
    flags = readFlags;
    signedValue = readSigned;
    defaultReleaseTime = release;
    audioBand = band;
    audioChannel = channel;
    if (in.version() > OPTION_VALUES_AFTER) {
        quint16 v16 = 0;
        quint8 first = 0, second = 0;
        in >> v16 >> first >> second;
        value16 = v16;
        firstValue8 = first;
        secondValue8 = second;
        // Versions 529 to 535 hold one more bool here. It must be consumed although its value is
        // not used, or the time source would be read from the wrong place.
        if (in.version() < OPTION_DROPPED_BOOL_BEFORE) {
            bool dropped = false;
            in >> dropped;
        }
    }
    quint32 source = 0;
    qint32 offset = 0;
    in >> source >> offset;
    // The stream has 32 bits for the source, the member 8, so only the low byte survives.
    timeSource = uint8_t(source);
    sourceOffset = offset;
}

void TimelineOptions::write(OutStream& out) const
{
    out << quint32(flags) << qint16(signedValue) << qint32(defaultReleaseTime) << quint16(audioBand)
        << quint16(audioChannel) << audioLevelSet << quint16(value16) << quint8(firstValue8) << quint8(secondValue8)
        << quint32(timeSource) << qint32(sourceOffset);
}

// --- WaypointSection -----------------------------------------------------------------

void WaypointTime::read(InStream& in)
{
    in >> kind >> offset;
}

void WaypointTime::write(OutStream& out) const
{
    out << kind << offset;
}

void WaypointSection::read(InStream& in)
{
    in >> windowStart >> windowEnd;
    in.openTag(StreamTag::Map);
    // Entries are added by key below, so old ones would otherwise remain.
    times.clear();
    // A key and the frame of a time.
    const quint32 count = in.readCount(2 + 2);
    for (quint32 i = 0; i < count; ++i) {
        quint16 key = 0;
        in >> key;
        // A new entry holds kind 255 and offset 0 until its frame is read.
        Archive::readFramed(in, times[key]);
    }
    in.closeTag(StreamTag::Map);
}

void AbLoopRegion::read(InStream& in)
{
    qint32 s = 0, e = 0;
    in >> s >> e;
    start = s;
    end = e;
}

void AbLoopRegion::write(OutStream& out) const
{
    out << qint32(start) << qint32(end);
}

void WaypointSection::write(OutStream& out) const
{
    out << windowStart << windowEnd;
    out.openTag(StreamTag::Map, true);
    out << quint32(times.size());
    for (const auto& [key, time] : times) {
        out << key;
        Archive::writeFramed(out, time);
    }
    out.closeTag(StreamTag::Map);
}

void Timeline::readWaypointSections(InStream& in, std::map<uint16_t, WaypointSection>& sections)
{
    in.openTag(StreamTag::Map);
    sections.clear();
    // A key and the frame of a section.
    const quint32 count = in.readCount(2 + 2);
    for (quint32 i = 0; i < count; ++i) {
        quint16 key = 0;
        in >> key;
        // A key that occurs twice reads into the same section; its read clears the times first, so
        // the later one replaces the earlier.
        Archive::readFramed(in, sections[key]);
    }
    in.closeTag(StreamTag::Map);
}

void Timeline::writeWaypointSections(OutStream& out, const std::map<uint16_t, WaypointSection>& sections)
{
    out.openTag(StreamTag::Map, true);
    out << quint32(sections.size());
    for (const auto& [key, section] : sections) {
        out << key;
        Archive::writeFramed(out, section);
    }
    out.closeTag(StreamTag::Map);
}

// --- Timeline: construction and stream ------------------------------------------------

Timeline::Timeline()
{
    // A new Look starts with NO_FADE, so the fade of 0 has to be set explicitly; read does the
    // same when it replaces the look.
    look.setFadeTime(0);
    // A set bit marks a free id, so the pool starts out full.
    freeDynamicTextIds.set();
}

Timeline::~Timeline() = default;

// The id map and the free mask are reset together because they must agree: an id is either free or
// mapped to an element. The elements themselves are not touched.
void Timeline::resetDerivedIndexes()
{
    sequence.clear();
    dynamicTextIds.clear();
    freeDynamicTextIds.set();
}

void Timeline::read(InStream& in)
{
    using namespace TimelineStream;
    const uint16_t version = in.version();

    if (version < FRAMED_USER_ID_FROM) {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        // The old layout has the name before the number, the reverse of the constructor's
        // arguments.
        id = UserObjectId(number, name);
    } else {
        readFramedUserObjectId(in, id);
    }
    // Stays for versions up to 10, which hold no group; as a signed id it is -1.
    playbackGroupId = 0xFFFFFFFF;
    if (version > PLAYBACK_GROUP_AFTER) {
        quint32 group = 0;
        in >> group;
        playbackGroupId = group;
    }
    properties = TimelineProperties();
    Archive::readFramed(in, properties);
    options = TimelineOptions();
    Archive::readFramed(in, options);
    in >> trailingFlag;
    // Versions up to 687 carry no look, so this one with fade 0 is what they get, apart from the
    // single-element case further down.
    look = Look();
    look.setFadeTime(0);
    if (version > LOOK_AFTER)
        Archive::readFramed(in, look);

    // Ids are not streamed: elements take 0, 1, 2, ... in stream order.
    elements = sortvector<TimelineFragment>();
    resetDerivedIndexes();
    // Each element is framed.
    const quint32 elementTotal = in.readCount(2);
    std::vector<uint32_t> unplacedDynamicTexts;
    for (quint32 i = 0; i < elementTotal; ++i) {
        auto fragment = std::make_unique<TimelineFragment>();
        Archive::readFramed(in, *fragment);
        // insert takes over the ownership, so the pointer is saved first. It may be used only once
        // newId is known to be valid, since a refused element is not kept.
        TimelineFragment* raw = fragment.get();
        const int32_t newId = elements.insert(std::move(fragment));
        if (newId < 0)
            continue;  // beyond the element limit: a damaged stream; the element is dropped
        if (raw->getTimelineEl().kind() != DYNAMIC_TEXT_KIND)
            continue;
        const uint16_t textId = dynamicTextIdOf(raw->getTimelineEl());
        if (textId == NO_DYNAMIC_TEXT)
            continue;
        // An id outside the pool or taken twice is corrupt: the element gets a free id below.
        if (textId >= DYNAMIC_TEXT_COUNT || !freeDynamicTextIds.test(textId)) {
            // Waits until all elements are read, so that a replacement can't take an id that a
            // later element rightfully holds: with ids 3, 3, 4 the second element must not be
            // given 4 before the third has claimed it.
            unplacedDynamicTexts.push_back(uint32_t(newId));
            continue;
        }
        freeDynamicTextIds.reset(textId);
        dynamicTextIds[textId] = newId;
    }
    for (uint32_t elementId : unplacedDynamicTexts) {
        const uint16_t textId = allocateDynamicTextId(elementId);
        setDynamicTextId(elements.at(elementId)->timelineEl(), textId);
    }
    // Without a look in the stream, the fade of a sole element becomes the look's fade. Element
    // times are in milliseconds and the look's in centiseconds, so 2500 becomes 250. With no
    // element or several, the fade stays 0.
    if (version <= LOOK_AFTER && elements.count() == 1) {
        const int32_t fade = clampTime(elements.begin()->getFadeTime());
        look.setFadeTime(uint32_t(fade / 10));
    }

    // Names are keyed by stream position, which is the id an element gets here.
    elementNames.clear();
    if (version > ELEMENT_NAMES_AFTER) {
        in.openTag(StreamTag::Map);
        // A position and a name.
        const quint32 count = in.readCount(4 + 4);
        for (quint32 i = 0; i < count; ++i) {
            quint32 position = 0;
            QString name;
            in >> position >> name;
            // A name whose position has no element is read and then dropped.
            if (elements.exists(position))
                elementNames[position] = name;
        }
        in.closeTag(StreamTag::Map);
    }

    flags.clear();
    // A time and an id each.
    const quint32 flagTotal = in.readCount(4 + 4);
    for (quint32 i = 0; i < flagTotal; ++i) {
        qint32 time = 0;
        quint32 flagId = 0;
        in >> time >> flagId;
        flags.insert(TimedMarker{time, flagId});
    }
    // Has to come after the flags, because older versions get their flag numbers from the time
    // order of the flags just read.
    readFlagIdentities(in);

    waypoints.clear();
    waypointSections.clear();
    if (version > WAYPOINTS_AFTER) {
        const quint32 waypointTotal = in.readCount(4 + 4);
        for (quint32 i = 0; i < waypointTotal; ++i) {
            qint32 time = 0;
            quint32 waypointId = 0;
            in >> time >> waypointId;
            waypoints.insert(TimedMarker{time, waypointId});
        }
        readWaypointSections(in, waypointSections);
    }

    loopRegion = AbLoopRegion();
    if (version > LOOP_REGION_AFTER) {
        in.openTag(AbLoopRegion::TAG);
        loopRegion.read(in);
        in.closeTag(AbLoopRegion::TAG);
    }
    // Versions before 39 hold a further map whose entries are not used. They are still read, so
    // that the rows after it start at the right place.
    if (version < DROPPED_MAP_BEFORE) {
        in.openTag(StreamTag::Map);
        const quint32 count = in.readCount(2 + 4);
        for (quint32 i = 0; i < count; ++i) {
            quint16 key = 0;
            quint32 value = 0;
            in >> key >> value;
        }
        in.closeTag(StreamTag::Map);
    }

    rows.clear();
    if (version >= ROWS_FROM) {
        in.openTag(StreamTag::Vector);
        const quint32 count = in.readCount(4);
        for (quint32 i = 0; i < count; ++i) {
            quint32 row = 0;
            in >> row;
            rows.push_back(row);
        }
        in.closeTag(StreamTag::Vector);
        // A stream with an empty row list still gets a row.
        if (rows.empty())
            addRow();
    } else {
        deriveRowsFromElements();
    }
}

void Timeline::readFlagIdentities(InStream& in)
{
    using namespace TimelineStream;
    flagIds.clear();
    // Starts from a fresh pool, so numbers of the previous content don't count as taken.
    flagNumbers = FreeUserNumbers(FreeUserNumbers::DEFAULT_CAPACITY);
    // An id and then a framed identity or a name.
    const quint32 count = in.readCount(4 + 2);
    if (in.version() >= NUMBERED_FLAGS_FROM) {
        for (quint32 i = 0; i < count; ++i) {
            quint32 flagId = 0;
            in >> flagId;
            UserObjectId identity;
            readFramedUserObjectId(in, identity);
            flagNumbers.reserve(uint32_t(identity.number()), true);
            flagIds[flagId] = identity;
        }
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        quint32 flagId = 0;
        QString name;
        in >> flagId >> name;
        // The 0 is provisional; the loop over the flags below assigns the real number.
        flagIds[flagId] = UserObjectId(0, name);
    }
    // Checked before the first number is given out. The limit applies to this older layout, where
    // numbers are made up here; numbered streams have returned above.
    if (flags.size() > MAX_NUMBERED_FLAGS)
        throw std::runtime_error(TOO_MANY_FLAGS);
    int32_t number = 0;
    // Numbers follow the time order and start at 1: flags at 500, 100 and 300 get 3, 1 and 2.
    for (const TimedMarker& flag : flags.get<TimelineMarkerIndex::ByTime>()) {
        ++number;
        // A flag without a stored name gets its identity created here, with an empty name. An
        // identity without a flag keeps number 0.
        flagIds[flag.id].setNumber(number);
        flagNumbers.reserve(uint32_t(number), true);
    }
}

// Stands in for the row list that versions before 27 don't have: the rows are those their static
// scene elements are linked to.
void Timeline::deriveRowsFromElements()
{
    using namespace TimelineStream;
    // The set sorts the numbers and drops duplicates, so the last row is also the highest.
    std::set<uint32_t> numbers;
    for (const TimelineFragment& fragment : elements) {
        const TimelineEl& element = fragment.getTimelineEl();
        if (element.kind() != STATIC_SCENE_KIND || element.linkedRows.empty())
            continue;
        // Only the first linked key of an element counts; its further keys add no rows.
        const FixOrGroupKey& first = *element.linkedRows.begin();
        if (first.byte(0) == ROW_KEY_KIND && first.objectId() <= MAX_ROW)
            numbers.insert(first.objectId());
    }
    rows.assign(numbers.begin(), numbers.end());
    // One unused row follows the highest: rows 2 and 5 become 2, 5, 6, and no rows at all give
    // just row 0. If the highest is MAX_ROW already, none is added.
    const uint32_t spare = rows.empty() ? 0 : rows.back() + 1;
    if (spare <= MAX_ROW)
        rows.push_back(spare);
}

void Timeline::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
    out << quint32(playbackGroupId);
    Archive::writeFramed(out, properties);
    Archive::writeFramed(out, options);
    out << trailingFlag;
    Archive::writeFramed(out, look);

    // The reader renumbers elements by stream position, so names are written under the
    // position of their element: they come back on the same elements.
    std::map<uint32_t, uint32_t> positionOfId;
    out << quint32(elements.count());
    for (const TimelineFragment& fragment : elements) {
        // The right side of the assignment is evaluated first, so size() doesn't yet count the new
        // entry and positions start at 0. Elements with ids 4 and 9 get positions 0 and 1.
        positionOfId[fragment.getId()] = uint32_t(positionOfId.size());
        Archive::writeFramed(out, fragment);
    }
    std::vector<std::pair<uint32_t, const QString*>> names;
    for (const auto& [elementId, name] : elementNames) {
        const auto position = positionOfId.find(elementId);
        // Names left over from elements that no longer exist are skipped. They are collected
        // before writing because the count goes out ahead of the entries.
        if (position != positionOfId.end())
            names.emplace_back(position->second, &name);
    }
    out.openTag(StreamTag::Map, true);
    out << quint32(names.size());
    for (const auto& [position, name] : names)
        out << quint32(position) << *name;
    out.closeTag(StreamTag::Map);

    out << quint32(flags.size());
    for (const TimedMarker& flag : flags.get<TimelineMarkerIndex::ByTime>())
        out << qint32(flag.time) << quint32(flag.id);
    out << quint32(flagIds.size());
    for (const auto& [flagId, identity] : flagIds) {
        out << quint32(flagId);
        writeFramedUserObjectId(out, identity);
    }

    out << quint32(waypoints.size());
    for (const TimedMarker& waypoint : waypoints.get<TimelineMarkerIndex::ByTime>())
        out << qint32(waypoint.time) << quint32(waypoint.id);
    writeWaypointSections(out, waypointSections);

    // The tag is opened here, as in read, because the region's own read and write handle just the
    // two times.
    out.openTag(AbLoopRegion::TAG, true);
    loopRegion.write(out);
    out.closeTag(AbLoopRegion::TAG);

    out.openTag(StreamTag::Vector, true);
    out << quint32(rows.size());
    for (uint32_t row : rows)
        out << quint32(row);
    out.closeTag(StreamTag::Vector);
}

// --- Change keys ---------------------------------------------------------------------

void Timeline::addFrameArrayKey(TimelineChangeKeys& keys, int32_t frameArrayId)
{
    // The top hex digit tells the kinds of key apart, so all of them fit in one set. Frame array 5
    // gives 0x10000005; the id must stay below 2^28 to leave that digit alone.
    keys.insert(0x10000000u | uint32_t(frameArrayId));
}

void Timeline::addTimeKey(TimelineChangeKeys& keys, int32_t time, bool secondKind)
{
    // The time keeps its low 28 bits, so it can't spill into the kind: 1000 gives 0x200003E8, or
    // 0x500003E8 for the second kind.
    keys.insert((secondKind ? 0x50000000u : 0x20000000u) | (uint32_t(time) & 0x0FFFFFFFu));
}

void Timeline::addElementFrameKey(TimelineChangeKeys& keys, int32_t frameArrayId, uint32_t elementId)
{
    // Frame array 2 and element 7 give 0x30020007. The frame array has 12 bits and the element 16;
    // larger ids would run into the neighbouring field.
    keys.insert(((0x3000u | uint32_t(frameArrayId)) << 16) | elementId);
}

void Timeline::addDynamicTextKey(TimelineChangeKeys& keys, uint16_t dynamicTextId)
{
    keys.insert(0x40000000u + dynamicTextId);
}

// --- Queries ---------------------------------------------------------------------------

TimelineFragment& Timeline::fragmentOrThrow(uint32_t elementId)
{
    // Every query that goes through here throws for an unknown id, so callers that can't be sure
    // of an id must test it first.
    if (!elements.exists(elementId))
        throw std::runtime_error(TimelineStream::NO_ELEMENT);
    return *elements.at(elementId);
}

const TimelineFragment& Timeline::fragmentOrThrow(uint32_t elementId) const
{
    // The non-const overload just looks the element up and changes nothing, so casting const away
    // is harmless here, and the result is const again.
    return const_cast<Timeline*>(this)->fragmentOrThrow(elementId);
}

const TimelineEl& Timeline::elementData(uint32_t elementId) const
{
    return fragmentOrThrow(elementId).getTimelineEl();
}

std::pair<int32_t, int32_t> Timeline::elementTimes(uint32_t elementId) const
{
    const TimelineFragment& fragment = fragmentOrThrow(elementId);
    return {fragment.getStart(), fragment.getEnd()};
}

int32_t Timeline::elementFadeTime(uint32_t elementId) const
{
    return fragmentOrThrow(elementId).getFadeTime();
}

int32_t Timeline::elementReleaseTime(uint32_t elementId) const
{
    return fragmentOrThrow(elementId).getReleaseTime();
}

std::pair<int32_t, int32_t> Timeline::elementFadeTimes(uint32_t elementId) const
{
    const TimelineFragment& fragment = fragmentOrThrow(elementId);
    const TimelineEl& element = fragment.getTimelineEl();
    // DALI elements keep their fade as a code inside the value, so the fragment's own times are
    // passed over. 1.5 seconds come back as 1500, with a release of 0.
    if (TimelineStream::isDaliKind(element.kind())) {
        const float seconds = Dali::fadeTimeSeconds(TimelineStream::daliFadeCodeOf(element));
        return {int32_t(seconds * 1000.0f), 0};
    }
    return {fragment.getFadeTime(), fragment.getReleaseTime()};
}

int32_t Timeline::elementFrameArrayId(uint32_t elementId) const
{
    return fragmentOrThrow(elementId).getFrameArrayId();
}

QString Timeline::elementName(uint32_t elementId) const
{
    // Unlike the other element queries this one doesn't throw: an unknown id and an unnamed
    // element both give an empty string.
    const auto it = elementNames.find(elementId);
    return it == elementNames.end() ? QString() : it->second;
}

int32_t Timeline::lastTime() const
{
    // The sequence is sorted by time, so its last key is the latest point.
    return sequence.empty() ? 0 : sequence.rbegin()->first;
}

int32_t Timeline::lastTimeOr1000() const
{
    return sequence.empty() ? 1000 : sequence.rbegin()->first;
}

const SequencePoint* Timeline::sequencePointAt(int32_t time) const
{
    // Matches the exact time only; a time between two points gives null.
    const auto it = sequence.find(time);
    return it == sequence.end() ? nullptr : &it->second;
}

bitvector Timeline::sequencedElementIds() const
{
    bitvector bits(std::size_t(elements.highestId() + 1));
    for (const auto& [time, point] : sequence) {
        // The starting ids are enough to find an element in the sequence; the size test skips ids
        // above the highest existing element.
        for (uint32_t elementId : point.startingIds) {
            if (elementId < bits.size())
                bits.set(elementId);
        }
    }
    return bits;
}

bitvector Timeline::usedFrameArrays(uint32_t size) const
{
    bitvector bits(size);
    for (const TimelineFragment& fragment : elements) {
        const int32_t frameArray = fragment.getFrameArrayId();
        // Elements that don't render to a frame array are left out even if they carry an id, and
        // so are ids outside the requested size.
        if (fragment.getTimelineEl().rendersToFrameArray() && frameArray >= 0 && uint32_t(frameArray) < size)
            bits.set(uint32_t(frameArray));
    }
    return bits;
}

void Timeline::rowBoundaries(const FixOrGroupKey& key, std::map<int32_t, std::pair<int32_t, int32_t>>& out) const
{
    out.clear();
    // The first listed element on the key wins, and ids without an element are passed over; -1
    // means that none matches.
    const auto firstOnKey = [&](const std::vector<uint32_t>& ids) {
        for (uint32_t elementId : ids) {
            if (elements.exists(elementId) && elements.at(elementId)->hasRowKey(key))
                return int32_t(elementId);
        }
        return int32_t(-1);
    };
    for (const auto& [time, point] : sequence) {
        const int32_t starting = firstOnKey(point.startingIds);
        const int32_t ending = firstOnKey(point.endingIds);
        // If element 4 ends at 2000 where element 9 starts on the same row, the entry for 2000 is
        // {9, 4}. A time with just one of them has -1 for the other.
        if (starting != -1 || ending != -1)
            out[time] = {starting, ending};
    }
}

void Timeline::forEachElementByStart(const std::function<void(uint32_t)>& function) const
{
    // The function runs while the sequence is being walked, so it must not change the sequence.
    for (const auto& [time, point] : sequence) {
        for (uint32_t elementId : point.startingIds)
            function(elementId);
    }
}

void Timeline::collectUsage(const std::function<void(uint32_t)>& function) const
{
    // Walks the elements themselves, so it also reaches those the sequence doesn't list, in
    // storage order rather than by time.
    for (const TimelineFragment& fragment : elements)
        function(fragment.getId());
}

int32_t Timeline::flagTime(uint32_t flagId) const
{
    const auto& byId = flags.get<TimelineMarkerIndex::ById>();
    const auto it = byId.find(flagId);
    // INT_MAX marks an unknown flag, because 0 is a valid time.
    return it == byId.end() ? INT_MAX : it->time;
}

int32_t Timeline::flagNumber(uint32_t flagId) const
{
    const auto it = flagIds.find(flagId);
    return it == flagIds.end() ? 0 : it->second.number();
}

QString Timeline::flagName(uint32_t flagId) const
{
    const auto it = flagIds.find(flagId);
    return it == flagIds.end() ? QString() : it->second.name();
}

int32_t Timeline::flagIdForNumber(int32_t number) const
{
    // Flags are keyed by id, so a number has to be searched for; the first match is returned.
    for (const auto& [flagId, identity] : flagIds) {
        if (identity.number() == number)
            return int32_t(flagId);
    }
    return -1;
}

std::map<uint32_t, QString> Timeline::namedFlags() const
{
    std::map<uint32_t, QString> named;
    for (const auto& [flagId, identity] : flagIds) {
        if (!identity.name().isEmpty())
            named[flagId] = identity.name();
    }
    return named;
}

bool Timeline::waypointSection(uint16_t key, WaypointSection& out) const
{
    const auto it = waypointSections.find(key);
    // When the key is missing, out keeps what the caller had in it.
    if (it == waypointSections.end())
        return false;
    out = it->second;
    return true;
}

bool Timeline::insertFlag(int32_t time, uint32_t flagId, const UserObjectId& identity)
{
    // The marker goes in first: if it is refused, the identity and the number pool stay as they
    // were.
    if (!flags.insert(TimedMarker{time, flagId}).second)
        return false;
    flagIds[flagId] = identity;
    flagNumbers.reserve(uint32_t(identity.number()), true);
    return true;
}

bool Timeline::insertWaypoint(int32_t time, uint32_t waypointId)
{
    return waypoints.insert(TimedMarker{time, waypointId}).second;
}
