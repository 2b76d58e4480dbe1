#pragma once

#include <bitset>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "containers/sortvector.h"
#include "output/free_user_numbers.h"
#include "output/user_object_id.h"
#include "programming/look.h"
#include "programming/timeline_fragment.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// Holds the timeline's length and a few stored settings. Framed with tag 102.
class TimelineProperties : public Archive::PersistentValue<102, "TimelineProperties">
{
public:
    static constexpr uint16_t MAX_MODE = 4;

    int32_t getLength() const { return length; }

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const TimelineProperties&) const = default;

    uint32_t referenceWord = 0xFFFFFFFF;
    bool propertyFlag = false;
    int32_t length = 0;
    uint16_t mode = MAX_MODE;
};

// Playback options of a timeline; the engine, the frame builder and the editors give the
// values their meaning. Framed with tag 175.
class TimelineOptions : public Archive::PersistentValue<175, "TimelineOptions">
{
public:
    static constexpr uint32_t LOOPING_BIT = 0x2;
    // The end of the content is tracked: moving the last time reports it.
    static constexpr uint32_t TRACK_END_BIT = 0x20;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const TimelineOptions&) const = default;

    uint32_t flags = 0;
    int16_t signedValue = 0;
    // In 10 ms units.
    int32_t defaultReleaseTime = 200;
    uint16_t audioBand = 0;
    uint16_t audioChannel = 2;
    bool audioLevelSet = false;
    uint16_t value16 = 120;
    uint8_t firstValue8 = 4;
    uint8_t secondValue8 = 4;
    // 0 engine clock, 1 time of day, 100-111 timecode buses, 200-203 audio buses.
    uint8_t timeSource = 0;
    // In 10 ms units.
    int32_t sourceOffset = 0;
};

// The time of one waypoint: a time reference, numbered like the astronomical events (0
// sunrise, 1 sunset, 2 fixed time, 3 civil dawn, 4 civil dusk, 5 nautical dawn, 6
// nautical dusk), and the minutes playback adds to the time of day it names. Framed with
// 333, registered under the section's name.
struct WaypointTime : Archive::PersistentValue<333, "WaypointSection">
{
    bool operator==(const WaypointTime&) const = default;

    void read(InStream& in);
    void write(OutStream& out) const;

    uint8_t kind = 255;
    int16_t offset = 0;
};

// The time window of a group of waypoints (in ms) and its waypoint times by key. Framed
// with 332.
struct WaypointSection : Archive::PersistentValue<332, "WaypointSection">
{
    bool operator==(const WaypointSection&) const = default;

    // Unframed: the window, then the times in a map frame, each time framed with 333.
    // Reading empties the times first; a key read twice keeps the time read last.
    void read(InStream& in);
    void write(OutStream& out) const;

    int32_t windowStart = INT_MAX;
    int32_t windowEnd = INT_MAX;
    std::map<uint16_t, WaypointTime> times;
};

// Framed with tag 623 in its timeline's stream.
struct AbLoopRegion
{
    static constexpr int32_t TAG = 623;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "AbLoopRegion";

    // Unframed: start, then end.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool isSet() const { return start != INT_MAX && end != INT_MAX; }
    bool operator==(const AbLoopRegion&) const = default;

    int32_t start = INT_MAX;
    int32_t end = INT_MAX;
};

// What happens at one time of the timeline.
struct SequencePoint
{
    bool isEmpty() const
    {
        return startingIds.empty() && endingIds.empty() && flagId == -1 && waypointId == -1 && jumpTarget == INT_MAX;
    }
    bool operator==(const SequencePoint&) const = default;

    std::vector<uint32_t> startingIds;
    std::vector<uint32_t> endingIds;
    int32_t flagId = -1;
    int32_t waypointId = -1;
    int32_t jumpTarget = INT_MAX;
};

// A flag or waypoint: unique by time and unique by id.
struct TimedMarker
{
    int32_t time = 0;
    uint32_t id = 0;
    bool operator==(const TimedMarker&) const = default;
};

namespace TimelineMarkerIndex {
struct ByTime
{
};
struct ById
{
};
} // namespace TimelineMarkerIndex

using TimedMarkerSet = boost::multi_index_container<
    TimedMarker,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::tag<TimelineMarkerIndex::ByTime>,
                                           boost::multi_index::member<TimedMarker, int32_t, &TimedMarker::time>>,
        boost::multi_index::ordered_unique<boost::multi_index::tag<TimelineMarkerIndex::ById>,
                                           boost::multi_index::member<TimedMarker, uint32_t, &TimedMarker::id>>>>;

// One change of the load-time repair.
struct TimelineRepairRecord
{
    enum Code : int32_t
    {
        StartMoved = 0,
        EndMoved = 1,
        TakenOffRow = 2,
        RemovedMissingMediaClip = 3,
    };

    uint64_t rowKey = 0;
    int32_t kind = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t code = 0;
    bool operator==(const TimelineRepairRecord&) const = default;
};

using TimelineChangeKeys = std::set<uint32_t>;
// Element id -> what the repair changed.
using TimelineRepairLog = std::map<uint32_t, std::vector<TimelineRepairRecord>>;

// The program of a timeline scene: elements placed against row keys on a time axis, with
// flags, waypoints, a loop region, the editor's numbered rows, a look and options. Array
// 14; the cue list compiled from it has the same object id in array 15.
//
// Beside the stored data it keeps derived indexes (sequence, dynamic-text ids) that the
// reader leaves empty: repairAndIndex builds them once a project is opened, and the
// editing operations keep them in step.
class Timeline : public Archive::PersistentClass<Timeline, 110, "Timeline", 14>
{
public:
    static constexpr int32_t MAX_TIME = 86400000;
    static constexpr int32_t MIN_DURATION = 100;
    static constexpr uint32_t MAX_ELEMENTS = 16384;
    static constexpr uint32_t DYNAMIC_TEXT_COUNT = 100;
    static constexpr uint16_t NO_DYNAMIC_TEXT = 0xFFFF;
    static constexpr uint32_t MAX_ROW = 1023;
    static constexpr uint32_t NO_ROW = 0xFFFFFFFF;
    static constexpr uint32_t MAX_NUMBERED_FLAGS = 99999;
    static constexpr int32_t DYNAMIC_TEXT_KIND = 208;
    static constexpr int32_t MEDIA_KIND = 200;

    // setElementStart / setElementEnd / moveElement result bits.
    static constexpr int CHANGED = 1;
    static constexpr int REPEATING_KIND = 8;

    Timeline();
    Timeline(const Timeline&) = default;
    ~Timeline() override;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // --- Change keys -----------------------------------------------------------------
    static void addFrameArrayKey(TimelineChangeKeys& keys, int32_t frameArrayId);
    // secondKind: the time key of the second kind (top nibble 5).
    static void addTimeKey(TimelineChangeKeys& keys, int32_t time, bool secondKind = false);
    static void addElementFrameKey(TimelineChangeKeys& keys, int32_t frameArrayId, uint32_t elementId);
    static void addDynamicTextKey(TimelineChangeKeys& keys, uint16_t dynamicTextId);
    static void addRawKey(TimelineChangeKeys& keys, uint32_t key) { keys.insert(key); }

    // --- Queries ---------------------------------------------------------------------
    uint32_t elementCount() const { return elements.count(); }
    bool hasElement(uint32_t id) const { return elements.exists(id); }
    const TimelineFragment* element(uint32_t id) const { return hasElement(id) ? elements.at(id) : nullptr; }
    const TimelineEl& elementData(uint32_t id) const;
    std::pair<int32_t, int32_t> elementTimes(uint32_t id) const;
    int32_t elementFadeTime(uint32_t id) const;
    int32_t elementReleaseTime(uint32_t id) const;
    // DALI elements (kinds 300-303): the fade of their fade-time code, no release.
    std::pair<int32_t, int32_t> elementFadeTimes(uint32_t id) const;
    int32_t elementFrameArrayId(uint32_t id) const;
    QString elementName(uint32_t id) const;
    int32_t lastTime() const;
    int32_t lastTimeOr1000() const;
    const SequencePoint* sequencePointAt(int32_t time) const;
    bitvector sequencedElementIds() const;
    bitvector usedFrameArrays(uint32_t size) const;
    // time -> (first element on the key starting there, first ending there), -1 for none.
    void rowBoundaries(const FixOrGroupKey& key, std::map<int32_t, std::pair<int32_t, int32_t>>& out) const;
    void forEachElementByStart(const std::function<void(uint32_t)>& function) const;
    // Every element id once, in ascending order, from the stored elements themselves: the
    // usage index walks a timeline this way when a project is opened, before the derived
    // indexes exist.
    void collectUsage(const std::function<void(uint32_t)>& function) const;
    int32_t flagTime(uint32_t flagId) const;
    int32_t flagNumber(uint32_t flagId) const;
    QString flagName(uint32_t flagId) const;
    int32_t flagIdForNumber(int32_t number) const;
    std::map<uint32_t, QString> namedFlags() const;
    int32_t lastRow() const { return rows.empty() ? -1 : int32_t(rows.back()); }
    // Ms.
    int32_t lookFadeTime() const { return int32_t(look.fadeTime()) * 10; }
    bool waypointSection(uint16_t key, WaypointSection& out) const;

    // The waypoint-section map in a map frame, each section framed with 332. Reading
    // empties the map first; a section key read twice keeps the section read last.
    static void readWaypointSections(InStream& in, std::map<uint16_t, WaypointSection>& sections);
    static void writeWaypointSections(OutStream& out, const std::map<uint16_t, WaypointSection>& sections);
    int32_t getLength() const { return properties.getLength(); }
    const std::map<int32_t, SequencePoint>& getSequence() const { return sequence; }
    const std::map<uint16_t, int32_t>& getDynamicTextIds() const { return dynamicTextIds; }
    const std::bitset<DYNAMIC_TEXT_COUNT>& getFreeDynamicTextIds() const { return freeDynamicTextIds; }
    const sortvector<TimelineFragment>& getElements() const { return elements; }

    // --- Editing -----------------------------------------------------------------------
    uint32_t addElement(const TimelineEl& record, int32_t start, int32_t end, int32_t fade, int32_t release,
                        int32_t requestedId, int32_t frameArrayId, TimelineChangeKeys& keys);
    void removeElement(uint32_t id, TimelineChangeKeys& keys);
    void modifyElement(uint32_t id, const TimelineEl& record, int32_t frameArrayId, TimelineChangeKeys& keys);
    int setElementStart(uint32_t id, int32_t& time, TimelineChangeKeys& keys);
    int setElementEnd(uint32_t id, int32_t& time, TimelineChangeKeys& keys);
    int moveElement(uint32_t id, int32_t& start, TimelineChangeKeys& keys);
    void moveElements(std::map<uint32_t, int32_t>& starts, std::set<uint32_t>& moved, int32_t& earliestStart,
                      int32_t& latestEnd, TimelineChangeKeys& keys);
    bool setElementFadeTime(uint32_t id, int32_t& fade, TimelineChangeKeys& keys);
    bool setElementReleaseTime(uint32_t id, int32_t& release, TimelineChangeKeys& keys);
    void addElementRowKey(uint32_t id, const FixOrGroupKey& key, TimelineChangeKeys& keys);
    void removeElementRowKey(uint32_t id, const FixOrGroupKey& key, TimelineChangeKeys& keys);
    void setElementName(uint32_t id, const QString& name);
    void setLength(int32_t ms);
    void setLooping(bool looping);
    void setLookFadeTime(int32_t& ms, TimelineChangeKeys& keys);
    uint32_t addRow();
    void insertRowBeforeLast(uint32_t row);
    void removeRow(uint32_t row);
    void assignCompositions(const std::map<uint16_t, int32_t>& compositionByController);
    // Points the element at another frame array without marking anything for rendering:
    // the project upgrade's repair of old projects. Throws for an unknown element.
    void setElementFrameArrayId(uint32_t id, int32_t frameArrayId) { fragmentOrThrow(id).setFrameArrayId(frameArrayId); }
    void collectAllChangeKeys(TimelineChangeKeys& keys) const;

    // Clamps; false when nothing would change. blocking gets the element that stops it.
    bool constrainStart(const TimelineFragment& fragment, int32_t& start, int32_t* blocking = nullptr) const;
    bool constrainEnd(const TimelineFragment& fragment, int32_t& end, int32_t* blocking = nullptr);

    // --- Flags, waypoints and loop region ----------------------------------------------
    // False when the time or the id is taken.
    bool insertFlag(int32_t time, uint32_t flagId, const UserObjectId& identity);
    bool insertWaypoint(int32_t time, uint32_t waypointId);
    void setLoopRegion(const AbLoopRegion& region) { loopRegion = region; }
    void sequenceFlag(int32_t time, uint32_t flagId, TimelineChangeKeys& keys);
    void sequenceWaypoint(int32_t time, uint32_t waypointId, TimelineChangeKeys& keys);
    void sequenceLoopRegion(TimelineChangeKeys& keys);

    // --- Load-time repair ----------------------------------------------------------------
    // Puts damaged times right, takes overlapping elements off shared rows, removes media
    // elements whose clip is gone and builds the derived indexes. Never fails.
    void repairAndIndex(const std::function<bool(int32_t)>& mediaClipExists, TimelineChangeKeys& keys,
                        TimelineRepairLog& log);
    // The same, with the media clips of array 7 of the database.
    void repairAndIndex(Archive::DatabaseId databaseId, TimelineChangeKeys& keys, TimelineRepairLog& log);

    UserObjectId id;
    uint32_t playbackGroupId = 0xFFFFFFFF;
    TimelineProperties properties;
    TimelineOptions options;
    bool trailingFlag = false;
    Look look;
    std::map<uint32_t, QString> elementNames;
    TimedMarkerSet flags;
    FreeUserNumbers flagNumbers{FreeUserNumbers::DEFAULT_CAPACITY};
    std::map<uint32_t, UserObjectId> flagIds;
    TimedMarkerSet waypoints;
    std::map<uint16_t, WaypointSection> waypointSections;
    AbLoopRegion loopRegion;
    std::vector<uint32_t> rows;

private:
    TimelineFragment& fragmentOrThrow(uint32_t id);
    const TimelineFragment& fragmentOrThrow(uint32_t id) const;

    void addToSequence(uint32_t id, int32_t start, int32_t end);
    void removeFromSequence(uint32_t id, int32_t start, int32_t end, TimelineChangeKeys& keys);
    void moveSequencePoint(bool isStart, uint32_t id, int32_t oldTime, int32_t newTime, TimelineChangeKeys& keys);
    SequencePoint& pointAt(int32_t time);
    void erasePointIfEmpty(int32_t time);
    void reportLastTime(int32_t oldLastTime, bool startAtZero, TimelineChangeKeys& keys);
    uint16_t allocateDynamicTextId(uint32_t elementId);
    void releaseDynamicTextId(uint16_t dynamicTextId);
    void renewElementFrameArray(uint32_t id, int32_t frameArrayId, TimelineChangeKeys& keys);
    void putElementKeys(const TimelineFragment& fragment, TimelineChangeKeys& keys) const;
    void readFlagIdentities(InStream& in);
    void deriveRowsFromElements();
    void repairTimes(TimelineRepairLog& log);
    void resetDerivedIndexes();

    sortvector<TimelineFragment> elements;
    std::map<int32_t, SequencePoint> sequence;
    std::map<uint16_t, int32_t> dynamicTextIds;
    std::bitset<DYNAMIC_TEXT_COUNT> freeDynamicTextIds;
};

// Repairs and indexes every timeline of the database (array 14) in the caller's edit
// context. Timelines whose repair changed something keep their log here, and their
// compiled cue list (array 15, same object id) is cleared so it is compiled again.
void repairTimelines(Archive::DatabaseId databaseId, std::map<Archive::ObjectId, TimelineChangeKeys>& keys,
                     std::map<Archive::ObjectId, TimelineRepairLog>& logs);
