/*
 * Applies edits to a timeline's elements, rows, flags and look, and rebuilds its lookup tables
 * when a project is opened. An edit finds the fragment, clamps the wanted time against neighbours
 * found through `sequence`, changes the fragment, moves its id to another sequence point and puts
 * the affected times, texts and frames into the caller's key set. Clamping and moving start from
 * the sequence point at the fragment's stored time, so the sequence has to be built first and must
 * change together with the fragment. Times in the sequence lie on a 10 ms grid. The load-time part
 * works in the order times, rows, text ids, markers, because each step relies on values the one
 * before has corrected.
 */
#include <algorithm>
#include <stdexcept>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "os/debug_print.h"
#include "os/failed_check.h"
#include "output/frame_array.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"

namespace TimelineEditing {
constexpr uint8_t CONTROLLER_KEY_KIND = 10;
constexpr int32_t MEDIA_CLIP_ARRAY = 7;
constexpr int32_t FRAME_ARRAY_ARRAY = 9;
constexpr int MAIN_FILE_SLOT = -1;

const char* const NO_ELEMENT = "element doesn't exist";
const char* const TOO_MANY_ELEMENTS = "Unable to create any more elements on timeline";
const char* const TOO_MANY_DYNAMIC_TEXTS = "Unable to create any more dynamic text elements on timeline";

// Rounds towards zero, so 1237 becomes 1230 and -15 becomes -10; a value between -9 and 9 becomes
// 0.
int32_t truncate10(int64_t time)
{
    return int32_t(time - time % 10);
}

// Limits to the range 0 to MAX_TIME, both included, but does not round: 1237 stays 1237. Callers
// that need a grid time combine it with truncate10.
int32_t clampToDay(int64_t time)
{
    return int32_t(std::clamp<int64_t>(time, 0, Timeline::MAX_TIME));
}

// Removes the first match and keeps the order of the other ids. An id that is not in the list
// changes nothing.
void dropId(std::vector<uint32_t>& ids, uint32_t id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end())
        ids.erase(it);
}

// Gives NO_DYNAMIC_TEXT when the payload is not a dynamic-text record, so callers can test the
// result against DYNAMIC_TEXT_COUNT without checking the kind first.
uint16_t textIdOf(const TimelineEl& element)
{
    const auto* text = element.value.record<DynamicTextParameters>();
    return text ? text->dynamicTextId : Timeline::NO_DYNAMIC_TEXT;
}

// Leaves an element without a dynamic-text record as it is.
void setTextId(TimelineEl& element, uint16_t id)
{
    if (auto* text = element.value.record<DynamicTextParameters>())
        text->dynamicTextId = id;
}

// The media clip id at the start of a media element's payload, -1 when none.
int32_t mediaClipIdOf(const TimelineEl& element)
{
    const auto* media = element.value.record<MediaParameters>();
    return media ? media->mediaClipId : -1;
}
} // namespace TimelineEditing

// --- Sequence maintenance ----------------------------------------------------------------

SequencePoint& Timeline::pointAt(int32_t time)
{
    // Finds or creates the point. The grid check applies to new points; an existing one is
    // returned directly. The reference stays valid while other points are added, because std::map
    // does not move its nodes, but it ends when this point is erased.
    const auto it = sequence.find(time);
    if (it != sequence.end())
        return it->second;
    KORVEL_TRAP(time % 10);
    return sequence[time];
}

// Keeps the map free of points that carry nothing. A flag, a waypoint or a loop jump at the same
// time keeps the point alive after its last element id has gone.
void Timeline::erasePointIfEmpty(int32_t time)
{
    const auto it = sequence.find(time);
    if (it != sequence.end() && it->second.isEmpty())
        sequence.erase(it);
}

// Enters the element at two points, its start and its end. Nothing checks whether the id is
// already there, so each element must be entered once.
void Timeline::addToSequence(uint32_t elementId, int32_t start, int32_t end)
{
    KORVEL_TRAP(start % 10);
    KORVEL_TRAP(end % 10);
    pointAt(start).startingIds.push_back(elementId);
    pointAt(end).endingIds.push_back(elementId);
}

void Timeline::removeFromSequence(uint32_t elementId, int32_t start, int32_t end, TimelineChangeKeys& keys)
{
    if (const auto it = sequence.find(start); it != sequence.end())
        TimelineEditing::dropId(it->second.startingIds, elementId);
    if (const auto it = sequence.find(end); it != sequence.end())
        TimelineEditing::dropId(it->second.endingIds, elementId);
    // Both ids are dropped before either point is tested, so a point shared by start and end is
    // judged on its final content; the second call then finds nothing and does no harm.
    erasePointIfEmpty(start);
    erasePointIfEmpty(end);
    addTimeKey(keys, start);
    addTimeKey(keys, end);
}

// Reports a shift of the last time when the timeline tracks its end. The caller must read
// oldLastTime before it touches the sequence, otherwise both values are equal and the shift goes
// unnoticed.
void Timeline::reportLastTime(int32_t oldLastTime, bool startAtZero, TimelineChangeKeys& keys)
{
    if ((options.flags & TimelineOptions::TRACK_END_BIT) == 0)
        return;
    const int32_t newLastTime = lastTime();
    // The earlier of the two times is marked: when the last time goes from 5000 to 3000, or from
    // 3000 to 5000, the key is the one for 3000.
    if (newLastTime != oldLastTime)
        addTimeKey(keys, std::min(oldLastTime, newLastTime));
    if (startAtZero)
        addTimeKey(keys, newLastTime);
}

// Moves one id from the start or end list of one point to the same list of another. It works on
// the sequence alone; the fragment's own time is changed by the caller. A point for oldTime must
// exist.
void Timeline::moveSequencePoint(bool isStart, uint32_t elementId, int32_t oldTime, int32_t newTime,
                                 TimelineChangeKeys& keys)
{
    const int32_t oldLastTime = lastTime();
    const auto iOldPoint = sequence.find(oldTime);
    KORVEL_TRAP(iOldPoint == sequence.end());
    auto& oldIds = isStart ? iOldPoint->second.startingIds : iOldPoint->second.endingIds;
    TimelineEditing::dropId(oldIds, elementId);
    KORVEL_TRAP(newTime % 10);
    SequencePoint& newPoint = pointAt(newTime);
    (isStart ? newPoint.startingIds : newPoint.endingIds).push_back(elementId);
    // The old point may still hold other ids, a flag or a waypoint, so it goes only when nothing
    // is left in it.
    erasePointIfEmpty(oldTime);
    addTimeKey(keys, oldTime);
    addTimeKey(keys, newTime);
    // Starts that leave or reach time 0 also mark the new last time, even if that time did not
    // move.
    reportLastTime(oldLastTime, isStart && (oldTime == 0 || newTime == 0), keys);
}

// --- Dynamic-text ids -----------------------------------------------------------------------

uint16_t Timeline::allocateDynamicTextId(uint32_t elementId)
{
    // Hands out the lowest free id and records its element at once. When all ids are taken it
    // returns NO_DYNAMIC_TEXT and changes nothing.
    for (uint16_t textId = 0; textId < DYNAMIC_TEXT_COUNT; ++textId) {
        if (freeDynamicTextIds.test(textId)) {
            freeDynamicTextIds.reset(textId);
            dynamicTextIds[textId] = int32_t(elementId);
            return textId;
        }
    }
    return NO_DYNAMIC_TEXT;
}

void Timeline::releaseDynamicTextId(uint16_t textId)
{
    // NO_DYNAMIC_TEXT lands here too. Without this test std::bitset::set would throw for an index
    // outside its range.
    if (textId >= DYNAMIC_TEXT_COUNT)
        return;
    freeDynamicTextIds.set(textId);
    dynamicTextIds.erase(textId);
}

// --- Elements ------------------------------------------------------------------------------

uint32_t Timeline::addElement(const TimelineEl& record, int32_t start, int32_t end, int32_t fade, int32_t release,
                              int32_t requestedId, int32_t frameArrayId, TimelineChangeKeys& keys)
{
    using namespace TimelineEditing;
    // Start and end are taken as given: there is no clamping and no search for neighbours here.
    // The end must lie within the length, and both times must be multiples of 10 for
    // addToSequence.
    KORVEL_TRAP(end > properties.getLength());
    if (elements.count() >= MAX_ELEMENTS)
        throw std::runtime_error(TOO_MANY_ELEMENTS);
    // A negative requestedId asks for no particular id, so there is nothing to compare; the id
    // that counts is the one insert returns.
    if (requestedId >= 0 && elements.exists(uint32_t(requestedId)))
        throw std::invalid_argument("element id already in use");

    TimelineEl element = record;
    const bool dynamicText = element.kind() == DYNAMIC_TEXT_KIND;
    uint16_t textId = NO_DYNAMIC_TEXT;
    if (dynamicText) {
        // This test also guarantees that the search loop below ends, since at least one id is
        // free.
        if (freeDynamicTextIds.none())
            throw std::runtime_error(TOO_MANY_DYNAMIC_TEXTS);
        // The id is looked up now because the payload needs it before the fragment is built, but
        // it is reserved only after the insert has succeeded. A failed insert therefore loses no
        // text id.
        textId = 0;
        while (!freeDynamicTextIds.test(textId))
            ++textId;
        setTextId(element, textId);
    }

    const int32_t oldLastTime = lastTime();
    auto fragment = std::make_unique<TimelineFragment>(element, frameArrayId, start, end, fade, release);
    const int32_t placed = elements.insert(std::move(fragment), requestedId);
    // Up to here neither the text ids nor the sequence have been changed, so throwing leaves the
    // indexes as they were.
    if (placed < 0)
        throw std::runtime_error(TOO_MANY_ELEMENTS);
    const uint32_t elementId = uint32_t(placed);
    if (dynamicText) {
        freeDynamicTextIds.reset(textId);
        dynamicTextIds[textId] = placed;
        addDynamicTextKey(keys, textId);
    }
    addToSequence(elementId, start, end);
    addTimeKey(keys, start);
    addTimeKey(keys, end);
    if (element.rendersToFrameArray())
        addElementFrameKey(keys, frameArrayId, elementId);
    reportLastTime(oldLastTime, start == 0, keys);
    return elementId;
}

void Timeline::removeElement(uint32_t elementId, TimelineChangeKeys& keys)
{
    // This refers to the stored fragment, not to a copy. Its times are read several times below,
    // so the element itself may be removed only after the sequence and the keys are done.
    const TimelineFragment& fragment = fragmentOrThrow(elementId);
    if (fragment.getTimelineEl().kind() == DYNAMIC_TEXT_KIND) {
        const uint16_t textId = TimelineEditing::textIdOf(fragment.getTimelineEl());
        if (textId < DYNAMIC_TEXT_COUNT) {
            releaseDynamicTextId(textId);
            addDynamicTextKey(keys, textId);
        }
    }
    // Taken before the sequence changes, for comparison in reportLastTime.
    const int32_t oldLastTime = lastTime();
    removeFromSequence(elementId, fragment.getStart(), fragment.getEnd(), keys);
    reportLastTime(oldLastTime, fragment.getStart() == 0, keys);
    elements.remove(elementId);
    elementNames.erase(elementId);
}

void Timeline::modifyElement(uint32_t elementId, const TimelineEl& record, int32_t frameArrayId,
                             TimelineChangeKeys& keys)
{
    using namespace TimelineEditing;
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    TimelineEl change = record;
    const int32_t currentKind = fragment.getTimelineEl().kind();
    // A record without a kind changes other parts of the element and keeps its kind, so the
    // dynamic-text cases below must compare against the effective kind rather than the record's
    // own.
    const int32_t newKind = change.kind() == ParameterValue::NO_KIND ? currentKind : change.kind();
    const uint16_t currentTextId = textIdOf(fragment.getTimelineEl());
    // An element that stays dynamic text keeps its id: the stored id overwrites whatever id the
    // incoming record carries, so the record cannot point the element at a text owned by another.
    if (newKind == DYNAMIC_TEXT_KIND && currentKind == DYNAMIC_TEXT_KIND) {
        setTextId(change, currentTextId);
        addDynamicTextKey(keys, currentTextId);
    } else if (currentKind == DYNAMIC_TEXT_KIND) {
        releaseDynamicTextId(currentTextId);
        addDynamicTextKey(keys, currentTextId);
    } else if (newKind == DYNAMIC_TEXT_KIND) {
        // The index entry is made before the fragment changes. If no id is left, the exception
        // leaves both the index and the element untouched.
        const uint16_t textId = allocateDynamicTextId(elementId);
        if (textId == NO_DYNAMIC_TEXT)
            throw std::runtime_error(TOO_MANY_DYNAMIC_TEXTS);
        setTextId(change, textId);
        addDynamicTextKey(keys, textId);
    }
    const bool rerender = fragment.applyEl(change, frameArrayId);
    // The new id is written into the stored payload as well, so that the element and
    // dynamicTextIds agree whatever applyEl took over from the record.
    if (newKind == DYNAMIC_TEXT_KIND && currentKind != DYNAMIC_TEXT_KIND)
        setTextId(fragment.timelineEl(), textIdOf(change));
    addTimeKey(keys, fragment.getStart());
    addTimeKey(keys, fragment.getEnd());
    // The frame array id is read from the fragment after applyEl, so a replaced frame array is the
    // one that gets renewed.
    if (rerender)
        renewElementFrameArray(elementId, fragment.getFrameArrayId(), keys);
}

// Marks the element's frames for rendering and, where possible, gives the frame array's main file
// a new uuid. The uuid part needs a valid id, a database, the array and an open edit; without one
// of them it is skipped and the key is still added.
void Timeline::renewElementFrameArray(uint32_t elementId, int32_t frameArrayId, TimelineChangeKeys& keys)
{
    if (frameArrayId >= 0 && Archive::findDatabase() != nullptr
        && Archive::findArray(TimelineEditing::FRAME_ARRAY_ARRAY) != nullptr && Archive::isEditing()) {
        Archive::ObjectPtr<Archive::ObjectBase> object =
            Archive::edit(TimelineEditing::FRAME_ARRAY_ARRAY, Archive::ObjectId(frameArrayId));
        // The cast gives null for a missing object or one of another type, and then no uuid is
        // renewed.
        if (auto* frameArray = dynamic_cast<FrameArray*>(object.get()))
            frameArray->renewFileUuid(TimelineEditing::MAIN_FILE_SLOT);
    }
    addElementFrameKey(keys, frameArrayId, elementId);
}

// Start and end stay as they are, so the sequence needs no update; their keys are added because
// the content at these times now covers another row. An element without a frame array (-1) has
// nothing to renew.
void Timeline::addElementRowKey(uint32_t elementId, const FixOrGroupKey& key, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    fragment.addRowKey(key);
    addTimeKey(keys, fragment.getStart());
    addTimeKey(keys, fragment.getEnd());
    if (fragment.getFrameArrayId() != -1)
        renewElementFrameArray(elementId, fragment.getFrameArrayId(), keys);
}

void Timeline::removeElementRowKey(uint32_t elementId, const FixOrGroupKey& key, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    fragment.removeRowKey(key);
    addTimeKey(keys, fragment.getStart());
    addTimeKey(keys, fragment.getEnd());
    if (fragment.getFrameArrayId() != -1)
        renewElementFrameArray(elementId, fragment.getFrameArrayId(), keys);
}

void Timeline::setElementName(uint32_t elementId, const QString& name)
{
    // Names are kept beside the elements, keyed by id, which is why every place that removes an
    // element also erases its name.
    elementNames[elementId] = name;
}

// --- Clamping ---------------------------------------------------------------------------------

bool Timeline::constrainStart(const TimelineFragment& fragment, int32_t& start, int32_t* blocking) const
{
    // The result is a grid time in the range the timeline allows. blocking is written only when a
    // neighbour stops the start, so the caller must preset it, for example to -1.
    int32_t time = TimelineEditing::truncate10(start);
    if (time > MAX_TIME)
        time = MAX_TIME - fragment.duration();
    // Times before the start of the timeline do not exist.
    time = std::max(time, 0);
    if (time == fragment.getStart())
        return false;
    // Moving the start later only shrinks the element, so no neighbour can be in the way; what
    // counts is that MIN_DURATION remains. For 1000 to 2000 a wanted start of 1950 becomes 1900.
    // An element already at or below the minimum refuses.
    if (time > fragment.getStart()) {
        if (time > fragment.getEnd() - MIN_DURATION) {
            if (fragment.duration() <= MIN_DURATION)
                return false;
            time = fragment.getEnd() - MIN_DURATION;
        }
        start = time;
        return true;
    }
    // Moving the start earlier walks back from the element's own start and stops at the first end
    // on a shared row. For 5000 to 8000 with a wanted start of 2000 and a neighbour ending at
    // 3500, the start becomes 3500.
    auto it = sequence.find(fragment.getStart());
    if (it != sequence.end() && !sequence.empty()) {
        const auto first = sequence.begin();
        for (;; --it) {
            // The test for the first point keeps the iterator from stepping before the beginning.
            // A neighbour that ends exactly at the wanted time is not an obstacle, since elements
            // may touch.
            if (it == first || it->first <= time)
                break;
            for (uint32_t other : it->second.endingIds) {
                if (other != fragment.getId() && elements.exists(other) && elements.at(other)->sharesRowKey(fragment)) {
                    if (blocking)
                        *blocking = int32_t(other);
                    // When the neighbour ends right at the element's own start, this is the
                    // unchanged start and the result is still true. moveElement compares the times
                    // itself for that reason.
                    start = it->first;
                    return true;
                }
            }
        }
    }
    start = time;
    return true;
}

bool Timeline::constrainEnd(const TimelineFragment& fragment, int32_t& end, int32_t* blocking)
{
    int32_t time = TimelineEditing::truncate10(end);
    // A wanted end beyond the length extends the timeline, at most to MAX_TIME: with length 60000,
    // a wanted end of 75004 sets the length to 75000. The new length stays even if a neighbour
    // then stops the end, so a caller that only probes has to restore it, as moveElements does.
    if (time > properties.getLength()) {
        properties.length = std::clamp(time, MIN_DURATION, MAX_TIME);
        time = properties.length;
    }
    if (time == fragment.getEnd())
        return false;
    if (time < fragment.getEnd()) {
        // Shortening keeps at least MIN_DURATION: for 1000 to 2000 a wanted end of 1050 becomes
        // 1100.
        if (time < fragment.getStart() + MIN_DURATION) {
            if (fragment.duration() <= MIN_DURATION)
                return false;
            time = fragment.getStart() + MIN_DURATION;
        }
        end = time;
        return true;
    }
    // Walks forward from the element's own end to the first start on a shared row. The search
    // excludes the wanted time itself, so the element may end exactly where the next begins. A
    // neighbour starting at the present end gives back that same end with the result true.
    for (auto it = sequence.find(fragment.getEnd()); it != sequence.end() && it->first < time; ++it) {
        for (uint32_t other : it->second.startingIds) {
            if (other != fragment.getId() && elements.exists(other) && elements.at(other)->sharesRowKey(fragment)) {
                if (blocking)
                    *blocking = int32_t(other);
                end = it->first;
                return true;
            }
        }
    }
    end = time;
    return true;
}

// --- Times ---------------------------------------------------------------------------------------

int Timeline::setElementStart(uint32_t elementId, int32_t& time, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    // Elements on a DALI interface have no start of their own to move.
    if (!fragment.getTimelineEl().linkedRows.empty())
        KORVEL_TRAP((*fragment.getTimelineEl().linkedRows.begin()).isDaliInterface());
    int result = 0;
    int32_t start = time;
    const int32_t oldStart = fragment.getStart();
    // The clamp searches from the stored start, so it has to run before setStart.
    if (constrainStart(fragment, start)) {
        fragment.setStart(start);
        moveSequencePoint(true, elementId, oldStart, start, keys);
        result |= CHANGED;
    }
    // The parameter goes in as the wanted start and comes back as the start before the call,
    // whether or not anything moved. The new start is read from the element.
    time = oldStart;
    if (fragment.getFrameArrayId() != -1)
        renewElementFrameArray(elementId, fragment.getFrameArrayId(), keys);
    return result;
}

int Timeline::setElementEnd(uint32_t elementId, int32_t& time, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    int result = 0;
    int32_t end = time;
    const int32_t oldEnd = fragment.getEnd();
    if (constrainEnd(fragment, end)) {
        fragment.setEnd(end);
        moveSequencePoint(false, elementId, oldEnd, end, keys);
        // moveSequencePoint marks the old and the new end; the unchanged start is marked here in
        // addition.
        addTimeKey(keys, fragment.getStart());
        const int32_t kind = fragment.getTimelineEl().kind();
        // Tells the caller that the resized element is a colour sample or sequence. The bit
        // appears together with CHANGED, giving 9.
        if (ColourSampleParameters::isKind(kind) || ColourSequenceParameters::isKind(kind))
            result |= REPEATING_KIND;
        result |= CHANGED;
    }
    // As with the start, the caller gets the end from before the call.
    time = oldEnd;
    if (fragment.getFrameArrayId() != -1)
        renewElementFrameArray(elementId, fragment.getFrameArrayId(), keys);
    return result;
}

int Timeline::moveElement(uint32_t elementId, int32_t& start, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    const int32_t oldStart = fragment.getStart();
    const int32_t duration = fragment.duration();
    int32_t target = TimelineEditing::truncate10(start);
    bool allowed = false;
    // The duration stays fixed, so only the leading edge has to be checked: the start when moving
    // earlier, the end when moving later.
    if (target < oldStart) {
        allowed = constrainStart(fragment, target);
    } else {
        // The sum is formed in 64 bits and capped, so a very large wanted start cannot overflow;
        // constrainEnd then brings it into the day.
        int32_t end = int32_t(std::min<int64_t>(int64_t(target) + duration, INT_MAX - 10));
        allowed = constrainEnd(fragment, end);
        // The start follows from the clamped end. For 1000 to 3000 moved to 4000 with a neighbour
        // starting at 5000, the end is cut from 6000 to 5000 and the start becomes 3000.
        target = end - duration;
    }
    start = oldStart;
    // A clamp that leaves the element where it is changes nothing.
    if (!allowed || target == oldStart)
        return 0;
    // Read before shiftTo, which changes both times; the sequence entry still sits under the old
    // end.
    const int32_t oldEnd = fragment.getEnd();
    fragment.shiftTo(target);
    moveSequencePoint(true, elementId, oldStart, fragment.getStart(), keys);
    moveSequencePoint(false, elementId, oldEnd, fragment.getEnd(), keys);
    return CHANGED;
}

void Timeline::moveElements(std::map<uint32_t, int32_t>& starts, std::set<uint32_t>& moved, int32_t& earliestStart,
                            int32_t& latestEnd, TimelineChangeKeys& keys)
{
    // Looks up every id before anything moves, so an unknown id throws while the timeline is still
    // unchanged.
    for (const auto& [elementId, start] : starts)
        fragmentOrThrow(elementId);
    moved.clear();
    earliestStart = INT_MAX;
    latestEnd = 0;
    // Shrinks as elements are handled; what is left in it is what still waits. starts itself is
    // replaced at the end by the former starts of the elements that moved.
    std::map<uint32_t, int32_t> request = starts;
    std::map<uint32_t, int32_t> oldStarts;

    // Elements wait for the one that blocks them while it is still to be moved; an element
    // already waiting in the chain is not waited for again, so a cycle of blocks ends.
    std::set<uint32_t> chain;
    // Moves one element after those that stand in its way. With A at 0 to 1000 and B at 1000 to
    // 2000 on one row, both moving by 500, A finds B at 1000, B goes to 1500 first, and A then
    // fits at 500 to 1500.
    std::function<void(uint32_t)> handle = [&](uint32_t elementId) {
        chain.insert(elementId);
        for (;;) {
            const TimelineFragment& fragment = *elements.at(elementId);
            int32_t blocking = -1;
            int32_t target = TimelineEditing::truncate10(request.at(elementId));
            if (target < fragment.getStart()) {
                constrainStart(fragment, target, &blocking);
            } else {
                // This is a trial run to learn the blocker. constrainEnd may lengthen the
                // timeline, so the length is put back; the real move below extends it again if
                // needed.
                const int32_t savedLength = properties.length;
                int32_t end = int32_t(std::min<int64_t>(int64_t(target) + fragment.duration(), INT_MAX - 10));
                constrainEnd(fragment, end, &blocking);
                properties.length = savedLength;
            }
            // Waiting helps only for a blocker that is still to be moved. One that stays put, has
            // already been handled or is itself waiting in the chain ends the loop, and the
            // element moves as far as it can.
            if (blocking < 0 || request.count(uint32_t(blocking)) == 0 || chain.count(uint32_t(blocking)) != 0)
                break;
            // The blocker leaves the request when handled, so each further round finds a different
            // one or none, and the loop ends.
            handle(uint32_t(blocking));
        }
        // moveElement overwrites this copy with the start before the move, which is the value
        // stored in oldStarts.
        int32_t start = request.at(elementId);
        if (moveElement(elementId, start, keys) & CHANGED) {
            oldStarts[elementId] = start;
            moved.insert(elementId);
        }
        const TimelineFragment& fragment = *elements.at(elementId);
        // Elements that could not move count here as well. With an empty request the results stay
        // INT_MAX and 0.
        earliestStart = std::min(earliestStart, fragment.getStart());
        latestEnd = std::max(latestEnd, fragment.getEnd());
        request.erase(elementId);
        chain.erase(elementId);
    };
    while (!request.empty())
        handle(request.begin()->first);
    starts = oldStarts;
}

bool Timeline::setElementFadeTime(uint32_t elementId, int32_t& fade, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    // The caller gets the limited value back even when it equals the present fade and the function
    // returns false.
    fade = TimelineEditing::clampToDay(fade);
    if (fade == fragment.getFadeTime())
        return false;
    fragment.setFadeTime(fade);
    addTimeKey(keys, fragment.getStart());
    return true;
}

bool Timeline::setElementReleaseTime(uint32_t elementId, int32_t& release, TimelineChangeKeys& keys)
{
    TimelineFragment& fragment = fragmentOrThrow(elementId);
    int32_t value = TimelineEditing::clampToDay(release);
    const int32_t end = fragment.getEnd();
    bool limited = false;
    // Walks forward from the element's end to see how long the release may last before a neighbour
    // on a shared row starts. With the end at 5000, a wanted release of 3000 and a neighbour at
    // 6000, the release becomes 1000; a neighbour starting right at the end makes it 0.
    for (auto it = sequence.find(end); it != sequence.end(); ++it) {
        // Points at or beyond the end of the release cannot disturb it, so the wanted value
        // stands.
        if (int64_t(it->first) >= int64_t(end) + value) {
            limited = true;
            break;
        }
        bool blocked = false;
        for (uint32_t other : it->second.startingIds) {
            if (other != elementId && elements.exists(other) && elements.at(other)->sharesRowKey(fragment)) {
                blocked = true;
                break;
            }
        }
        if (blocked) {
            value = it->first - end;
            limited = true;
            break;
        }
    }
    // The sequence ran out before the release did, so the timeline's length is the limit: with the
    // end at 9000 and length 10000, a release of 3000 becomes 1000. clampToDay has made value at
    // least 0, as std::clamp needs its upper bound not below the lower one.
    if (!limited)
        value = std::clamp(getLength() - end, 0, value);
    release = value;
    if (value == fragment.getReleaseTime())
        return false;
    fragment.setReleaseTime(value);
    addTimeKey(keys, end);
    return true;
}

void Timeline::setLength(int32_t ms)
{
    // Elements and markers are not consulted or shortened here.
    properties.length = std::clamp(TimelineEditing::truncate10(ms), MIN_DURATION, MAX_TIME);
}

void Timeline::setLooping(bool looping)
{
    if (looping)
        options.flags |= TimelineOptions::LOOPING_BIT;
    else
        options.flags &= ~TimelineOptions::LOOPING_BIT;
}

void Timeline::setLookFadeTime(int32_t& ms, TimelineChangeKeys& keys)
{
    ms = TimelineEditing::clampToDay(ms);
    // The look counts in 10 ms steps, so 1237 and 1230 give the same 123 and switching between
    // them is no change.
    const uint32_t centiseconds = uint32_t(ms / 10);
    if (centiseconds == look.fadeTime())
        return;
    look.setFadeTime(centiseconds);
    look.applyTiming();
    // The look takes effect at time 0, and an empty one has nothing there to compile again.
    if (!look.elements.empty() || !look.daliValues.empty())
        addTimeKey(keys, 0);
}

// --- Rows ---------------------------------------------------------------------------------------

uint32_t Timeline::addRow()
{
    // Counts on from the last entry and does not fill gaps: rows 0, 1 and 5 are followed by 6.
    // Past MAX_ROW the list stays as it is and NO_ROW is returned.
    const uint32_t row = rows.empty() ? 0 : rows.back() + 1;
    if (row > MAX_ROW)
        return NO_ROW;
    rows.push_back(row);
    return row;
}

void Timeline::insertRowBeforeLast(uint32_t row)
{
    // The last entry stays last, so addRow continues from the same number as before. In an empty
    // list the row becomes the only entry.
    rows.insert(rows.empty() ? rows.end() : rows.end() - 1, row);
}

void Timeline::removeRow(uint32_t row)
{
    const auto it = std::find(rows.begin(), rows.end(), row);
    if (it != rows.end())
        rows.erase(it);
}

void Timeline::assignCompositions(const std::map<uint16_t, int32_t>& compositionByController)
{
    for (TimelineFragment& fragment : elements) {
        // The first row key alone decides: elements whose first key is not of the controller kind,
        // or whose controller is not in the map, keep their composition.
        const auto& rowKeys = fragment.getTimelineEl().linkedRows;
        if (rowKeys.empty() || rowKeys.begin()->byte(0) != TimelineEditing::CONTROLLER_KEY_KIND)
            continue;
        const auto it = compositionByController.find(rowKeys.begin()->objectId());
        if (it != compositionByController.end())
            fragment.setCompositionId(it->second);
    }
}

void Timeline::putElementKeys(const TimelineFragment& fragment, TimelineChangeKeys& keys) const
{
    addTimeKey(keys, fragment.getStart());
    addTimeKey(keys, fragment.getEnd());
    const TimelineEl& element = fragment.getTimelineEl();
    // An element gives either a frame key or a text key; rendering to a frame array takes
    // precedence.
    if (element.rendersToFrameArray())
        addElementFrameKey(keys, fragment.getFrameArrayId(), fragment.getId());
    else if (element.kind() == DYNAMIC_TEXT_KIND)
        addDynamicTextKey(keys, TimelineEditing::textIdOf(element));
}

void Timeline::collectAllChangeKeys(TimelineChangeKeys& keys) const
{
    // A look with content is marked at time 0 and at the last time, apart from any element there.
    if (!look.elements.empty() || !look.daliValues.empty()) {
        addTimeKey(keys, 0);
        addTimeKey(keys, lastTime());
    }
    for (const TimelineFragment& fragment : elements)
        putElementKeys(fragment, keys);
    for (const TimedMarker& flag : flags)
        addTimeKey(keys, flag.time);
    for (const TimedMarker& waypoint : waypoints)
        addTimeKey(keys, waypoint.time);
}

// --- Flags, waypoints, loop region in the sequence ------------------------------------------------

void Timeline::sequenceFlag(int32_t time, uint32_t flagId, TimelineChangeKeys& keys)
{
    // A point has room for one flag, so a second flag at the same time would replace the first.
    // The time must be on the grid if the point is new.
    pointAt(time).flagId = int32_t(flagId);
    addTimeKey(keys, time);
}

void Timeline::sequenceWaypoint(int32_t time, uint32_t waypointId, TimelineChangeKeys& keys)
{
    pointAt(time).waypointId = int32_t(waypointId);
    addTimeKey(keys, time);
}

void Timeline::sequenceLoopRegion(TimelineChangeKeys& keys)
{
    if (!loopRegion.isSet())
        return;
    // The jump sits at the end of the region and leads back to its start. A region from 2004 to
    // 9007 puts a jump to 2000 at 9000, since new points need a grid time.
    const int32_t end = TimelineEditing::truncate10(loopRegion.end);
    pointAt(end).jumpTarget = TimelineEditing::truncate10(loopRegion.start);
    addTimeKey(keys, end);
}

// --- Load-time repair ----------------------------------------------------------------------------

namespace TimelineEditing {
// A marker set whose times are put on the 10 ms grid within the day; a marker whose
// corrected time is taken is dropped.
bool repairMarkerTimes(TimedMarkerSet& markers, const char* what)
{
    bool changed = false;
    TimedMarkerSet repaired;
    // Runs in order of time, so of two markers that fall on the same grid time the earlier wins:
    // 1001 and 1007 both become 1000, and the one from 1001 stays.
    for (const TimedMarker& marker : markers) {
        const int32_t time = clampToDay(truncate10(marker.time));
        if (time != marker.time) {
            debugPrint("Timeline error, moving %s %u from %d to %d\n", what, marker.id, marker.time, time);
            changed = true;
        }
        if (!repaired.insert(TimedMarker{time, marker.id}).second) {
            debugPrint("Timeline error, dropping %s %u at %d\n", what, marker.id, time);
            changed = true;
        }
    }
    // The original set is replaced only if something was corrected; until then it is read by the
    // loop and must not change.
    if (changed)
        markers.swap(repaired);
    return changed;
}

// Writes one record for each row key, or a single one with row key 0 for an element without rows.
// The times are those the fragment has at the moment of the call, so the place of the call decides
// which times are logged.
void logForEveryRow(TimelineRepairLog& log, uint32_t elementId, const TimelineFragment& fragment, int32_t code)
{
    const TimelineEl& element = fragment.getTimelineEl();
    if (element.linkedRows.empty()) {
        log[elementId].push_back(TimelineRepairRecord{0, element.kind(), fragment.getStart(), fragment.getEnd(), code});
        return;
    }
    for (const FixOrGroupKey& key : element.linkedRows)
        log[elementId].push_back(
            TimelineRepairRecord{key.value(), element.kind(), fragment.getStart(), fragment.getEnd(), code});
}
} // namespace TimelineEditing

void Timeline::repairTimes(TimelineRepairLog& log)
{
    using namespace TimelineEditing;
    // The length is corrected before the elements, because their ends are cut to it.
    const int32_t length = properties.getLength();
    const int32_t repairedLength = std::clamp(truncate10(length), MIN_DURATION, MAX_TIME);
    if (length != repairedLength) {
        debugPrint("Timeline error, length %d becomes %d\n", length, repairedLength);
        properties.length = repairedLength;
    }
    for (TimelineFragment& fragment : elements) {
        const int32_t oldStart = fragment.getStart();
        const int32_t oldEnd = fragment.getEnd();
        int32_t end = std::min(clampToDay(truncate10(oldEnd)), properties.length);
        int32_t start = clampToDay(truncate10(oldStart));
        // An element that still has some duration keeps it, even below MIN_DURATION. Start and end
        // both at 5000 give 4900 to 5000; an end of 0 gives 0 to 100; an end of 50 with no room
        // gives 0 to 50.
        if (start >= end) {
            // No room after the start: the element keeps its end (or the length) and gets
            // the shortest duration that fits before it.
            if (end < 10)
                end = std::min(MIN_DURATION, properties.length);
            start = std::max(0, end - MIN_DURATION);
        }
        if (start != oldStart) {
            debugPrint("Fragment error, start time %d is not valid, moving it to %d\n", oldStart, start);
            fragment.setStart(start);
            logForEveryRow(log, fragment.getId(), fragment, TimelineRepairRecord::StartMoved);
        }
        if (end != oldEnd) {
            debugPrint("Fragment error, end time %d is not valid, moving it to %d\n", oldEnd, end);
            fragment.setEnd(end);
            logForEveryRow(log, fragment.getId(), fragment, TimelineRepairRecord::EndMoved);
        }
    }
    repairMarkerTimes(flags, "flag");
    repairMarkerTimes(waypoints, "waypoint");
}

void Timeline::repairAndIndex(const std::function<bool(int32_t)>& mediaClipExists, TimelineChangeKeys& keys,
                              TimelineRepairLog& log)
{
    using namespace TimelineEditing;
    // The loop below only adds to the indexes, so they have to be empty when it starts.
    resetDerivedIndexes();
    // Must come before the loop: the row check compares these times, and addToSequence expects
    // them on the grid.
    repairTimes(log);

    // Dynamic-text ids as the reader left them in the payloads, rebuilt here so that the
    // index always matches the elements.
    std::vector<uint32_t> unplacedTexts;
    // For each row key, the intervals already accepted, start to end. An element visited earlier
    // keeps its place and later ones give way. Intervals under one key do not overlap.
    std::map<uint64_t, std::map<int32_t, int32_t>> placed;
    for (auto it = elements.begin(); it != elements.end();) {
        TimelineFragment& fragment = *it;
        const uint32_t elementId = fragment.getId();
        const TimelineEl& element = fragment.getTimelineEl();
        if (element.kind() == MEDIA_KIND) {
            const int32_t clip = mediaClipIdOf(element);
            // An element without a clip (-1) stays, and an empty function means that clips cannot
            // be checked, so none is judged missing.
            if (clip != -1 && mediaClipExists && !mediaClipExists(clip)) {
                debugPrint("Element error, removing reference to invalid media clip\n");
                // Logged before the erase, while the fragment still exists.
                logForEveryRow(log, elementId, fragment, TimelineRepairRecord::RemovedMissingMediaClip);
                elementNames.erase(elementId);
                it = elements.erase(it);
                continue;
            }
        }

        // Collected first and removed after the loop, because taking a key out of linkedRows while
        // it is being walked would disturb the loop.
        std::vector<FixOrGroupKey> removedKeys;
        for (const FixOrGroupKey& key : element.linkedRows) {
            auto& intervals = placed[key.value()];
            const auto logRecord = [&](int32_t code) {
                log[elementId].push_back(
                    TimelineRepairRecord{key.value(), element.kind(), fragment.getStart(), fragment.getEnd(), code});
            };
            // An interval that covers the element's start pushes the start behind it, or
            // takes the element off the key when it covers the whole element.
            const auto giveWayTo = [&](int32_t otherEnd) {
                // With 1000 to 3000 already placed, an element from 2000 to 5000 starts at 3000,
                // while one from 2000 to 2500 has nothing left and loses the key. The times belong
                // to the element, so a shift made for one row applies to its other rows too.
                if (otherEnd < fragment.getEnd()) {
                    logRecord(TimelineRepairRecord::StartMoved);
                    debugPrint("Fragment error, moving start time to align with end of previous element\n");
                    fragment.setStart(otherEnd);
                    return true;
                }
                logRecord(TimelineRepairRecord::TakenOffRow);
                debugPrint("Fragment error, need to remove element\n");
                removedKeys.push_back(key);
                return false;
            };
            auto after = intervals.lower_bound(fragment.getStart());
            bool onKey = true;
            // Because placed intervals do not overlap, the nearest one that starts earlier is the
            // only earlier one that can reach past the start.
            if (after != intervals.begin()) {
                const auto before = std::prev(after);
                if (before->second > fragment.getStart())
                    onKey = giveWayTo(before->second);
            }
            // An interval with the very same start is found by lower_bound rather than as the
            // previous one, so it needs its own check. The start may have moved since, which is
            // why the position is looked up again afterwards.
            if (onKey && after != intervals.end() && after->first == fragment.getStart()) {
                onKey = giveWayTo(after->second);
                after = intervals.lower_bound(fragment.getStart());
            }
            if (!onKey)
                continue;
            // The end gives way to the next interval: 1000 to 4000 before a placed 3000 to 6000
            // ends at 3000.
            if (after != intervals.end() && after->first < fragment.getEnd()) {
                logRecord(TimelineRepairRecord::EndMoved);
                debugPrint("Fragment error, moving end time to align with next element\n");
                fragment.setEnd(after->first);
            }
            intervals.emplace(fragment.getStart(), fragment.getEnd());
        }
        for (const FixOrGroupKey& key : removedKeys)
            fragment.removeRowKey(key);
        // Elements that lost their last row here are deleted; one that had no rows to begin with
        // stays.
        if (!removedKeys.empty() && fragment.getTimelineEl().linkedRows.empty()) {
            elementNames.erase(elementId);
            it = elements.erase(it);
            continue;
        }

        if (fragment.getTimelineEl().kind() == DYNAMIC_TEXT_KIND) {
            const uint16_t textId = textIdOf(fragment.getTimelineEl());
            // The first element with a valid id keeps it. Duplicates and ids out of range wait
            // until all elements have been seen, so that a replacement id cannot take one that a
            // later element already holds.
            if (textId < DYNAMIC_TEXT_COUNT && freeDynamicTextIds.test(textId)) {
                freeDynamicTextIds.reset(textId);
                dynamicTextIds[textId] = int32_t(elementId);
            } else if (textId != NO_DYNAMIC_TEXT) {
                unplacedTexts.push_back(elementId);
            }
        }
        // Comes after all trimming, so the sequence and the keys get the final times.
        addToSequence(elementId, fragment.getStart(), fragment.getEnd());
        putElementKeys(fragment, keys);
        ++it;
    }
    for (uint32_t elementId : unplacedTexts) {
        TimelineFragment& fragment = *elements.at(elementId);
        // With all ids in use this is NO_DYNAMIC_TEXT; the element then stays on the timeline
        // without a text id.
        const uint16_t textId = allocateDynamicTextId(elementId);
        setTextId(fragment.timelineEl(), textId);
        if (textId != NO_DYNAMIC_TEXT)
            addDynamicTextKey(keys, textId);
    }

    // Markers follow the elements and share their points. repairTimes has already put them on the
    // grid and left one per time.
    for (const TimedMarker& flag : flags)
        sequenceFlag(flag.time, flag.id, keys);
    for (const TimedMarker& waypoint : waypoints)
        sequenceWaypoint(waypoint.time, waypoint.id, keys);
    sequenceLoopRegion(keys);
}

void Timeline::repairAndIndex(Archive::DatabaseId databaseId, TimelineChangeKeys& keys, TimelineRepairLog& log)
{
    std::function<bool(int32_t)> clipExists;
    // Without a clip array the function stays empty and the clip check is skipped, instead of
    // treating every media element as broken.
    if (Archive::findArray(TimelineEditing::MEDIA_CLIP_ARRAY, databaseId) != nullptr) {
        clipExists = [databaseId](int32_t clip) {
            return bool(Archive::getCurrent(TimelineEditing::MEDIA_CLIP_ARRAY, Archive::ObjectId(clip), databaseId));
        };
    }
    repairAndIndex(clipExists, keys, log);
}

void repairTimelines(Archive::DatabaseId databaseId, std::map<Archive::ObjectId, TimelineChangeKeys>& keys,
                     std::map<Archive::ObjectId, TimelineRepairLog>& logs)
{
    auto it = Archive::EditObjectIterator<Timeline>::castFrom(Archive::iterateForEdit(Timeline::ARRAY_ID, databaseId));
    while (it.advance()) {
        Archive::ObjectPtr<Timeline> timeline = it.edit();
        if (!timeline)
            continue;
        const Archive::ObjectId objectId = it.current().objectId();
        TimelineRepairLog log;
        // The keys entry is created for each timeline that could be opened for editing, repaired
        // or not; the log entry is kept only when there is something in it.
        timeline->repairAndIndex(databaseId, keys[objectId], log);
        // Element repairs fill the log. A corrected length or marker time writes no record, so by
        // itself it does not reach the cue list step below.
        if (log.empty())
            continue;
        logs[objectId] = std::move(log);
        // The builder compiles the emptied list again.
        const auto stored = Archive::getCurrent(Cuelist::ARRAY_ID, objectId, databaseId);
        // The type is checked on the stored object first, so the cue list is opened for editing
        // only when there is one to clear.
        if (dynamic_cast<const Cuelist*>(stored.get()) != nullptr) {
            if (auto cues = Archive::edit<Cuelist>(objectId, databaseId))
                cues->clear();
        }
    }
}
