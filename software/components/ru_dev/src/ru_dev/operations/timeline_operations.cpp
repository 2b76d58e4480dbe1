/*
 * Changes timelines and keeps the usage index, the frame arrays and the collected build operations
 * in step with them. Elements enter through addTimelineElement and leave through
 * removeTimelineElement, which record and forget the same targets, references and feature use.
 * Removals fill undo entries by timeline and element id, and restoreTimelineElements replays these
 * through the same adding routine under the former ids. The remaining functions manage the unused
 * flag rows at the end of a timeline, pass key, space and group changes on as builds, and keep the
 * visible window inside a changed length.
 */
#include "ru_dev/operations/timeline_operations.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/frame_array.h"
#include "programming/timeline.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "view_states/tab_bar_view_states.h"

namespace timeline_detail {

constexpr int32_t NAMED_VALUES_KIND = 14;
constexpr int32_t RECORDED_DMX_KIND = 15;
constexpr int32_t LIVE_VIDEO_KIND = 205;
constexpr int32_t NAMED_VALUES_FEATURE = 38;
constexpr int32_t RECORDED_DMX_FEATURE = 47;
constexpr int32_t LIVE_VIDEO_FEATURE = 29;

// Answers -1 for a kind that counts towards no feature, which updateElementFeatureUse takes as
// nothing to do; kind 14, for example, gives feature 38.
int32_t featureOfKind(int32_t kind)
{
    switch (kind) {
    case NAMED_VALUES_KIND: return NAMED_VALUES_FEATURE;
    case RECORDED_DMX_KIND: return RECORDED_DMX_FEATURE;
    case LIVE_VIDEO_KIND: return LIVE_VIDEO_FEATURE;
    default: return -1;
    }
}

// Writes one key of one element to the index that removeKeyFromTimelines later searches through
// elementsByTarget. A key added to or taken off a timeline without this call would leave that
// search with wrong elements.
void recordTarget(const FixOrGroupKey& key, const Timeline& timeline, uint32_t elementId, bool add)
{
    UsageTracker::updateTimelineTarget(key.value(), int32_t(timeline.objectId()), int32_t(elementId), add);
}

// Removes the element whole, its frame array included, keeping in the entry what puts it
// back. Keys taken off the element earlier under the same entry were the element's too,
// so they come back with it.
void removeWholeElement(Timeline& timeline, uint32_t elementId, PellixOperations::TimelineElementSnapshot& entry,
                        TimelineBuilder::Operations& builds)
{
    // Copied before the next line overwrites the record. If key A was taken off earlier and the
    // element now holds only B, the entry ends up with both A and B.
    const std::set<FixOrGroupKey> keysTakenOff = entry.element.linkedRows;
    entry.element = timeline.elementData(elementId);
    entry.element.linkedRows.insert(keysTakenOff.begin(), keysTakenOff.end());
    // Refers to the timeline's own element, so everything needed from it is read before the
    // removal below.
    const TimelineFragment& fragment = *timeline.element(elementId);
    entry.start = fragment.getStart();
    entry.end = fragment.getEnd();
    entry.fade = fragment.getFadeTime();
    entry.release = fragment.getReleaseTime();
    entry.frameArrayId = fragment.getFrameArrayId();
    entry.name = timeline.elementName(elementId);
    PellixOperations::removeTimelineElement(timeline, elementId, builds);
    // An id of -1 means the element has no frame array. Otherwise the removed version's handle is
    // kept in the entry for restoreFrameArray.
    if (entry.frameArrayId != -1)
        PellixOperations::deleteFrameArray(entry.frameArrayId, entry.savedFrameArray, builds);
}

// Turns round the index's answer, which is true when nothing refers to the flag. The id is
// narrowed to 16 bits for the lookup.
bool isFlagReferenced(const Timeline& timeline, uint32_t flagId)
{
    return !UsageTracker::timelineLacksKind5Target(int32_t(timeline.objectId()), uint16_t(flagId));
}

} // namespace timeline_detail

namespace PellixOperations {

uint32_t addTimelineElement(Timeline& timeline, const TimelineEl& element, int32_t start, int32_t end, int32_t fade,
                            int32_t release, int32_t requestedId, int32_t frameArrayId, const QString& name,
                            TimelineBuilder::Operations& builds)
{
    // The id that comes back is used for all that follows, not the requested one. A restore
    // requests the element's former id.
    const uint32_t elementId =
        timeline.addElement(element, start, end, fade, release, requestedId, frameArrayId, builds);
    if (!name.isEmpty())
        timeline.setElementName(elementId, name);
    // The stored record: the timeline gives a dynamic text its slot.
    const TimelineEl& stored = timeline.elementData(elementId);
    for (const FixOrGroupKey& key : stored.linkedRows)
        timeline_detail::recordTarget(key, timeline, elementId, true);
    // No old record and a new one stands for an addition; forgetTimelineElement passes the two the
    // other way round.
    UsageTracker::updateTimelineElementReferences(int32_t(timeline.objectId()), int32_t(elementId), nullptr, &stored);
    updateElementFeatureUse(stored, true);
    return elementId;
}

void removeTimelineElement(Timeline& timeline, uint32_t elementId, TimelineBuilder::Operations& builds)
{
    // Must run before the removal, because it reads the element's keys and kind from the timeline.
    forgetTimelineElement(timeline, elementId);
    timeline.removeElement(elementId, builds);
}

// Undoes the index entries that addTimelineElement made, key by key, and leaves the timeline
// itself unchanged. Calling it twice for one element would release its feature use twice.
void forgetTimelineElement(const Timeline& timeline, uint32_t elementId)
{
    const TimelineEl element = timeline.elementData(elementId);
    for (const FixOrGroupKey& key : element.linkedRows)
        timeline_detail::recordTarget(key, timeline, elementId, false);
    UsageTracker::updateTimelineElementReferences(int32_t(timeline.objectId()), int32_t(elementId), &element, nullptr);
    updateElementFeatureUse(element, false);
}

// Uses are counted, so each add needs exactly one release. An element put back by undo goes
// through addTimelineElement and is counted again.
void updateElementFeatureUse(const TimelineEl& element, bool add)
{
    const int32_t feature = timeline_detail::featureOfKind(element.kind());
    if (feature == -1)
        return;
    if (add)
        UsageTracker::addGuiFeatureUse(feature);
    else
        UsageTracker::releaseGuiFeatureUse(feature);
}

void deleteFrameArray(int32_t frameArrayId, Archive::ConstObjectPtr<Archive::ObjectBase>& savedHandle,
                      TimelineBuilder::Operations& builds)
{
    const auto frameArray = Archive::getCurrent<FrameArray>(Archive::ObjectId(frameArrayId));
    // With no such frame array, the handle keeps its former value and no build is noted.
    if (!frameArray)
        return;
    savedHandle = frameArray;
    Archive::remove(FrameArray::ARRAY_ID, frameArray);
    builds.insert(uint32_t(frameArrayId));
}

void restoreFrameArray(const Archive::ConstObjectPtr<Archive::ObjectBase>& savedHandle,
                       TimelineBuilder::Operations& builds)
{
    // An empty handle means that deleteFrameArray found nothing to remove, so there is nothing to
    // put back.
    if (!savedHandle)
        return;
    // The very version that was removed comes back; the archive takes it in the writable
    // form of its handle, and nothing writes through it.
    Archive::ObjectPtr<Archive::ObjectBase> restored;
    static_cast<Archive::PointerBase&>(restored) = savedHandle;
    Archive::restore(FrameArray::ARRAY_ID, restored);
    Timeline::addFrameArrayKey(builds, int32_t(savedHandle->objectId()));
}

void removeTimelineElements(const TimelineElementIds& elements, TimelineUndoEntries& undo, TimelineBuildMap& builds)
{
    for (const auto& [timelineId, elementIds] : elements) {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        // Reached only for a timeline that exists, so a missing one gets no entry in the build map
        // or the undo entries.
        TimelineBuilder::Operations& operations = builds[timelineId];
        for (const uint32_t elementId : elementIds)
            timeline_detail::removeWholeElement(*timeline, elementId, undo[timelineId][elementId], operations);
    }
}

// Takes the key off each element that uses it; an element left without keys by this goes whole.
// With keys A and B, removing A leaves B and an entry holding A. Removing B under the same undo
// entries then removes the element, and the entry holds A and B.
void removeKeyFromTimelines(const FixOrGroupKey& key, TimelineUndoEntries& undo, TimelineBuildMap& builds)
{
    // A copy: the removals change the index.
    const std::map<uint32_t, UsageIdSet> users = UsageTracker::elementsByTarget(key.value());
    for (const auto& [timelineId, elementIds] : users) {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        TimelineBuilder::Operations& operations = builds[timelineId];
        for (const uint32_t elementId : elementIds) {
            // Creates the entry on first use and finds the same one again on a later removal,
            // which is how keys from several removals come together.
            TimelineElementSnapshot& entry = undo[timelineId][elementId];
            // Fewer than two keys means that this one is the last, and the element does not stay
            // without a target.
            if (timeline->elementData(elementId).linkedRows.size() < 2) {
                timeline_detail::removeWholeElement(*timeline, elementId, entry, operations);
                continue;
            }
            entry.element.linkedRows.insert(key);
            timeline->removeElementRowKey(elementId, key, operations);
            timeline_detail::recordTarget(key, *timeline, elementId, false);
        }
    }
}

// Handles two sorts of entry: elements that only lost keys get them back in place, and elements
// removed whole are added again. The undo entries are only read.
void restoreTimelineElements(const TimelineUndoEntries& undo, TimelineBuildMap& builds)
{
    for (const auto& [timelineId, entries] : undo) {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        TimelineBuilder::Operations& operations = builds[timelineId];
        for (const auto& [elementId, entry] : entries) {
            if (entry.isRemovedTarget()) {
                // Every key taken off comes back, not only the first: one entry collects
                // the keys of several removals.
                for (const FixOrGroupKey& key : entry.element.linkedRows) {
                    timeline->addElementRowKey(elementId, key, operations);
                    timeline_detail::recordTarget(key, *timeline, elementId, true);
                }
                continue;
            }
            // The frame array comes back first, so that the element added next refers to an id
            // that exists again.
            if (entry.frameArrayId != -1)
                restoreFrameArray(entry.savedFrameArray, operations);
            addTimelineElement(*timeline, entry.element, entry.start, entry.end, entry.fade, entry.release,
                               int32_t(elementId), entry.frameArrayId, entry.name, operations);
        }
    }
}

void restoreTimelines(const TimelineUndoEntries& undo, TimelineBuildMap& builds)
{
    restoreTimelineElements(undo, builds);
}

void removeStaticSceneFromTimelines(const TimelineElementIds& elements, TimelineUndoEntries& undo,
                                    TimelineBuildMap& builds)
{
    removeTimelineElements(elements, undo, builds);
}

// Adds a row only when the last one is in use, so an unused last row is not followed by another.
// The answer is -1 when there are no rows, when the last is still unused, or when the timeline
// gives no new row.
int32_t newElementFlag(Timeline& timeline)
{
    const int32_t last = timeline.lastRow();
    if (last == -1 || !timeline_detail::isFlagReferenced(timeline, uint32_t(last)))
        return -1;
    const uint32_t flag = timeline.addRow();
    return flag == Timeline::NO_ROW ? -1 : int32_t(flag);
}

void removeElementFlag(Timeline& timeline, int32_t flagId)
{
    // Negative ids are ignored, so the -1 from newElementFlag can be passed in unchanged.
    if (flagId >= 0)
        timeline.removeRow(uint32_t(flagId));
}

// Shortens a run of unused rows at the end to its last row. With rows 3, 5, 7, 9 and only 3 in
// use, the search stops at index 1, so 5 and 7 are removed and 9 stays. If no row is in use, all
// but the last go.
void trimUnusedFlags(Timeline& timeline, std::vector<int32_t>& removed)
{
    removed.clear();
    const std::vector<uint32_t>& flags = timeline.rows;
    if (flags.size() < 2 || timeline_detail::isFlagReferenced(timeline, flags.back()))
        return;
    size_t first = flags.size() - 1;
    while (first > 0 && !timeline_detail::isFlagReferenced(timeline, flags[first - 1]))
        --first;
    // The ids are collected before any row is removed, because flags refers to the timeline's own
    // list and removing rows changes it. The bound i + 1 leaves out the last row.
    for (size_t i = first; i + 1 < flags.size(); ++i)
        removed.push_back(int32_t(flags[i]));
    for (const int32_t flag : removed)
        timeline.removeRow(uint32_t(flag));
}

// Follows the order in which trimUnusedFlags listed the ids. With 3 and 9 left, putting 5 and then
// 7 before the last row gives 3, 5, 7, 9 again; the reverse order would swap them.
void restoreFlags(Timeline& timeline, const std::vector<int32_t>& flags)
{
    for (const int32_t flag : flags)
        timeline.insertRowBeforeLast(uint32_t(flag));
}

uint32_t countFrameArrayElements(Archive::ObjectId timelineId)
{
    const auto timeline = Archive::get<Timeline>(timelineId);
    if (!timeline)
        return 0;
    uint32_t count = 0;
    timeline->collectUsage([&](uint32_t elementId) {
        if (timeline->elementData(elementId).rendersToFrameArray())
            ++count;
    });
    return count;
}

void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged)
{
    removeFromFrameArrays(key, builds, patchChanged);
}

void addSpaceTimelineBuilds(int32_t spaceId, TimelineBuildMap& builds)
{
    // The id is narrowed to 16 bits to form the key, and the change is passed on as one that
    // leaves the patch as it was.
    addKeyTimelineBuilds(FixOrGroupKey::space(uint16_t(spaceId)), builds, false);
}

void addSpacesTimelineBuilds(const bitvector& spaces, TimelineBuildMap& builds)
{
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id))
        addSpaceTimelineBuilds(int32_t(id), builds);
}

void rebuildGroupUsersWithAncestors(int32_t groupId, TimelineBuildMap& builds)
{
    invalidateGroupAndContainers(groupId, builds);
}

// Answers the length from before the change on every path, whether or not the view moved, so a
// caller can set it back. The view's window is not part of that answer.
int32_t setTimelineLength(Timeline& timeline, int32_t length)
{
    const int32_t oldLength = timeline.getLength();
    timeline.setLength(length);
    // The view follows the length as stored (rounded and clamped), so that it never shows
    // past the end of the timeline.
    const int32_t newLength = timeline.getLength();
    const uint32_t timelineId = timeline.objectId();
    const auto view = Archive::getCurrent<TimelineViewState>(TimelineViewState::OBJECT_ID);
    if (!view)
        return oldLength;
    // A timeline without an entry shows everything from the start.
    const TimelineTransformData window = view->transformFor(timelineId).value_or(TimelineTransformData());
    // A window that ends at or before the new length still fits, and the view state is not opened
    // for editing.
    if (window.second <= newLength)
        return oldLength;
    // Computed in 64 bits, so that the difference of two 32-bit positions cannot overflow.
    const int64_t width = window.first == TimelineTransformData::UNSET ? int64_t(TimelineTransformData::UNSET)
                                                                        : int64_t(window.second) - window.first;
    TimelineTransformData moved;
    moved.second = newLength;
    // Keeps the window's width where it fits. For a new length of 5000, a window from 2000 to 6000
    // becomes 1000 to 5000, while one from 1000 to 9000 would start at -3000 and is cut to 0 to
    // 5000.
    moved.first = int32_t(std::max<int64_t>(0, int64_t(newLength) - width));
    Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID)->setTransform(timelineId, moved);
    return oldLength;
}

} // namespace PellixOperations
