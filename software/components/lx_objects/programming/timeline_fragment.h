#pragma once

#include <climits>
#include <cstdint>

#include "archive/persistent_class.h"
#include "containers/sortvector.h"
#include "output/fix_or_group_key.h"
#include "programming/timeline_el.h"

class InStream;
class OutStream;

// One element placed on a timeline: its times in ms, what it plays and the frame array
// (array 9) it renders into. Its id is its slot in the timeline's sortvector and is not
// streamed; the owner frames it with tag 196.
class TimelineFragment : public sortvector_el, public Archive::PersistentValue<196, "TimelineFragment">
{
public:
    static constexpr int32_t UNSET_TIME = INT_MAX;
    static constexpr uint32_t DEFAULT_EXTRA_VALUE = 30;

    TimelineFragment() = default;
    TimelineFragment(const TimelineEl& element, int32_t frameArrayId, int32_t start, int32_t end,
                     int32_t fadeTime, int32_t releaseTime);
    TimelineFragment(const TimelineFragment&) = default;
    ~TimelineFragment() override;

    sortvector_el* clone() const override;

    int32_t getStart() const { return m_start; }
    int32_t getEnd() const { return m_end; }
    int32_t duration() const { return m_end - m_start; }
    int32_t getFadeTime() const { return m_fadeTime; }
    int32_t getReleaseTime() const { return m_releaseTime; }
    int32_t getFrameArrayId() const { return m_frameArrayId; }
    uint32_t getExtraValue() const { return m_extraValue; }
    const TimelineEl& getTimelineEl() const { return m_element; }
    TimelineEl& timelineEl() { return m_element; }

    void setStart(int32_t time) { m_start = time; }
    // Keeps the duration.
    void shiftTo(int32_t time);
    // Repeating payloads (kinds 2, 6 and 209) shorten their step so that it fits.
    void setEnd(int32_t time);
    void setFadeTime(int32_t time) { m_fadeTime = time; }
    void setReleaseTime(int32_t time) { m_releaseTime = time; }
    void setCompositionId(int32_t id) { m_element.compositionId = id; }
    void setFrameArrayId(int32_t id) { m_frameArrayId = id; }

    void addRowKey(const FixOrGroupKey& key) { m_element.linkedRows.insert(key); }
    void removeRowKey(const FixOrGroupKey& key) { m_element.linkedRows.erase(key); }
    bool hasRowKey(const FixOrGroupKey& key) const { return m_element.linkedRows.count(key) != 0; }
    bool sharesRowKey(const TimelineFragment& other) const;

    // Merges a change record; a new kind (not -1) takes the given frame array. Gives
    // whether the element's frames must be rendered again.
    bool applyEl(const TimelineEl& change, int32_t frameArrayIdForNewKind);

    // Fields and id, not the links.
    bool operator==(const TimelineFragment& other) const;

    void read(InStream& in);
    void write(OutStream& out) const;

private:
    int32_t m_start = UNSET_TIME;
    int32_t m_end = UNSET_TIME;
    int32_t m_fadeTime = UNSET_TIME;
    int32_t m_releaseTime = UNSET_TIME;
    TimelineEl m_element;
    int32_t m_frameArrayId = -1;
    uint32_t m_extraValue = DEFAULT_EXTRA_VALUE;
};
