/*
 * Maintains the reverse lookups of TimelineUsage, which lead from a target, recording, clip, font
 * or linked composition to the timelines and elements using it. recordTimelineElement enters a
 * whole element, and updateTimelineElementReferences takes away what the old state referred to and
 * adds what the new one does. Both reduce an element to a single typed reference, which selects
 * the map to change. Uses of GUI features are counted alongside. Because several of these entries
 * are counters, every addition must be matched by exactly one removal with the same values.
 */
#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"
#include "programming/timeline_el.h"

namespace UsageTracker {
namespace usage_timeline_maintenance {

// Compared with byte 0 of a target key; targets of this kind are also counted per timeline.
constexpr uint8_t GROUP_TARGET_KIND = 5;

// These values connect referenceOf with changeReference: a kind returned by the first needs its
// own case in the second, or the reference is silently ignored.
constexpr int32_t RECORDING_KIND = 55;
constexpr int32_t STATIC_SCENE_KIND = 6;
constexpr int32_t MEDIA_CLIP_KIND = 7;
constexpr int32_t CUSTOM_PRESET_KIND = 10;
constexpr int32_t FONT_KIND = 11;
constexpr int32_t DALI_SCENE_KIND = 13;

// Feature numbers as passed to addGuiFeatureUse and releaseGuiFeatureUse.
constexpr int32_t AUDIO_FEATURE = 32;
constexpr int32_t NAMED_VALUES_FEATURE = 38;
constexpr int32_t RECORDING_FEATURE = 47;
constexpr int32_t LIVE_VIDEO_FEATURE = 29;

// What an element refers to by its type: (reference kind, id); kind -1 for nothing.
struct TypedReference
{
    // The kind alone tells whether there is a reference, since an id of 0 may be a real one.
    int32_t kind = -1;
    uint32_t id = 0;
    bool operator==(const TypedReference&) const = default;
};

// Turns an element into the one thing its type refers to. A null element, a type without a
// reference and a value that does not hold the expected record all give kind -1, which the callers
// can pass on unchecked.
TypedReference referenceOf(const TimelineEl* element)
{
    if (!element)
        return {};
    const ParameterValue& value = element->value;
    switch (element->kind()) {
    case DmxRecordingParameters::KIND:
        if (const auto* p = value.record<DmxRecordingParameters>())
            return {RECORDING_KIND, p->recordingId};
        break;
    case StaticSceneParameters::KIND:
        if (const auto* p = value.record<StaticSceneParameters>())
            return {STATIC_SCENE_KIND, p->staticSceneId};
        break;
    case MediaParameters::KIND:
        if (const auto* p = value.record<MediaParameters>())
            return {MEDIA_CLIP_KIND, p->mediaClipId};
        break;
    case CustomPresetReferenceParameters::KIND:
        if (const auto* p = value.record<CustomPresetReferenceParameters>())
            return {CUSTOM_PRESET_KIND, p->customPresetId};
        break;
    case DynamicTextParameters::KIND:
        if (const auto* p = value.record<DynamicTextParameters>())
            if (p->textProperties.fontId != -1)
                return {FONT_KIND, uint32_t(p->textProperties.fontId)};
        break;
    case DaliByteParameters::SCENE_KIND:
        if (const auto* p = value.record<DaliByteParameters>())
            return {DALI_SCENE_KIND, p->value};
        break;
    default: break;
    }
    return {};
}

// The element's linked object: the composition it outputs to.
int32_t linkedIdOf(const TimelineEl* element)
{
    return element ? element->compositionId : -1;
}

template <class K>
void addToReferences(ReferenceMap<K>& map, K key, uint32_t timelineId, uint32_t elementId)
{
    // Both index steps make missing levels, so the first use of an id needs no preparation.
    map.write()[key][timelineId].insert(elementId);
}

// The referenced id's entry stays; a timeline left without elements goes, unless
// keepEmptyTimeline (the DALI scenes keep it).
template <class K>
void removeFromReferences(ReferenceMap<K>& map, K key, uint32_t timelineId, uint32_t elementId,
                          bool keepEmptyTimeline = false)
{
    // Looks the element up by reading first, so that write access is taken and entries are touched
    // only if it is really there.
    const auto byKey = map->find(key);
    if (byKey == map->end())
        return;
    const auto byTimeline = byKey->second.find(timelineId);
    if (byTimeline == byKey->second.end() || !byTimeline->second.contains(elementId))
        return;
    auto& timelines = map.write()[key];
    auto& elements = timelines[timelineId];
    elements.erase(elementId);
    // With key 4 holding timeline 9 and its single element 1, removing that element erases
    // timeline 9, while key 4 stays with an empty map.
    if (elements.empty() && !keepEmptyTimeline)
        timelines.erase(timelineId);
}

void changeReference(TimelineUsage& record, const TypedReference& reference, uint32_t timelineId,
                     uint32_t elementId, bool add)
{
    // Generic because the maps differ in key type: the DALI scenes use uint8_t, the others
    // uint32_t.
    const auto apply = [&](auto& map, auto key, bool keepEmpty = false) {
        if (add)
            addToReferences(map, key, timelineId, elementId);
        else
            removeFromReferences(map, key, timelineId, elementId, keepEmpty);
    };
    switch (reference.kind) {
    case RECORDING_KIND: apply(record.recordings, reference.id); break;
    case STATIC_SCENE_KIND: apply(record.staticScenes, reference.id); break;
    case MEDIA_CLIP_KIND: apply(record.mediaClips, reference.id); break;
    case CUSTOM_PRESET_KIND: apply(record.customPresets, reference.id); break;
    case FONT_KIND: apply(record.fonts, reference.id); break;
    // The true keeps a timeline's entry here even after its last element has gone.
    case DALI_SCENE_KIND: apply(record.daliScenes, uint8_t(reference.id), true); break;
    default: break;
    }
}

bool isMediaTargetKind(uint8_t kind)
{
    using Kind = FixOrGroupKey::Kind;
    // Targets of other kinds are passed over by changeMediaTargets.
    return kind == uint8_t(Kind::Controller) || kind == uint8_t(Kind::OutputTarget)
        || kind == uint8_t(Kind::OutputTargetLayer) || kind == uint8_t(Kind::Adjustments)
        || kind == uint8_t(Kind::AudioTarget);
}

// Counts (or uncounts) the media targets of the element's targets under the clip.
void changeMediaTargets(TimelineUsage& record, uint32_t clipId, const std::set<FixOrGroupKey>& targets, bool add)
{
    // Audio targets and all other media targets have separate counters under the same object id.
    // If object 12 is both a controller and an audio target, its entry holds one of each, and
    // uncounting the audio one leaves the entry in place.
    for (const FixOrGroupKey& key : targets) {
        const uint8_t kind = key.byte(0);
        if (!isMediaTargetKind(kind))
            continue;
        const int32_t target = key.objectId();
        const bool audio = kind == uint8_t(FixOrGroupKey::Kind::AudioTarget);
        if (add) {
            MediaTargetCounts& counts = record.mediaTargets.write()[clipId][target];
            ++(audio ? counts.audio : counts.targets);
            continue;
        }
        // Checked before any write, because indexing an unknown clip or target would create an
        // entry just to remove it.
        const auto clip = record.mediaTargets->find(clipId);
        if (clip == record.mediaTargets->end() || !clip->second.contains(target))
            continue;
        auto& clips = record.mediaTargets.write();
        auto& byTarget = clips[clipId];
        MediaTargetCounts& counts = byTarget[target];
        int32_t& count = audio ? counts.audio : counts.targets;
        if (count > 0)
            --count;
        // The entry goes only when both counters are zero, and the clip goes with its last target.
        // The references into an erased entry are not used afterwards.
        if (counts.targets == 0 && counts.audio == 0)
            byTarget.erase(target);
        if (byTarget.empty())
            clips.erase(clipId);
    }
}

// The targets of the timeline's element as the calling thread sees it; empty when the
// timeline is gone. An unknown element throws, as the element lookup does.
std::set<FixOrGroupKey> currentTargets(int32_t timelineId, int32_t elementId)
{
    const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline)
        return {};
    // Returns a copy of the set, which stays valid after the timeline is let go.
    return timeline->elementData(uint32_t(elementId)).linkedRows;
}

// Features 35, 25 and 26 of a kind-13 target by its sub-index.
void countOutputTargetFeatures(const FixOrGroupKey& key, bool add)
{
    usage_common::forEachContentTargetFeature(key.byte(3), add ? &addGuiFeatureUse : &releaseGuiFeatureUse);
}

} // namespace usage_timeline_maintenance

// Enters an element that is not yet recorded: its targets, its typed reference, the features it
// uses and its link. Calling it again for the same element would raise the counters a second time.
void recordTimelineElement(const Timeline& timeline, uint32_t elementId)
{
    using namespace usage_timeline_maintenance;
    const TimelineEl& element = timeline.elementData(elementId);
    const int32_t timelineId = int32_t(timeline.objectId());
    const TypedReference reference = referenceOf(&element);
    for (const FixOrGroupKey& key : element.linkedRows) {
        updateTimelineTarget(key.value(), timelineId, int32_t(elementId), true);
        if (key.kind() == FixOrGroupKey::Kind::OutputTarget)
            countOutputTargetFeatures(key, true);
        if (element.kind() == Timeline::MEDIA_KIND && key.kind() == FixOrGroupKey::Kind::AudioTarget)
            addGuiFeatureUse(AUDIO_FEATURE);
    }
    {
        // The block ends this edit before updateElementLink opens the same record again;
        // updateTimelineTarget has likewise finished its own edits in the loop above.
        auto record = editRecord<TimelineUsage>();
        if (element.kind() == Timeline::MEDIA_KIND)
            changeMediaTargets(*record, reference.id, element.linkedRows, true);
        changeReference(*record, reference, uint32_t(timelineId), elementId, true);
    }
    // These features depend on the type of the element, not on its targets.
    switch (element.kind()) {
    case NamedValueParameters::KIND: addGuiFeatureUse(NAMED_VALUES_FEATURE); break;
    case DmxRecordingParameters::KIND: addGuiFeatureUse(RECORDING_FEATURE); break;
    case WordParameters::KIND: addGuiFeatureUse(LIVE_VIDEO_FEATURE); break;
    default: break;
    }
    if (linkedIdOf(&element) != -1)
        updateElementLink(linkedIdOf(&element), timelineId, int32_t(elementId), true);
}

// Either element may be null: without an old one everything is added, without a new one everything
// is removed. The map from targets to elements is not changed here; that is the work of
// updateTimelineTarget.
void updateTimelineElementReferences(int32_t timelineId, int32_t elementId, const TimelineEl* oldElement,
                                     const TimelineEl* newElement)
{
    using namespace usage_timeline_maintenance;
    const TypedReference before = referenceOf(oldElement);
    const TypedReference after = referenceOf(newElement);
    // If the clip changes from 3 to 8, the element's media targets are uncounted under 3 and
    // counted under 8, and the element moves between the two entries of mediaClips. An equal
    // reference leaves the maps alone.
    if (before != after) {
        auto record = editRecord<TimelineUsage>();
        // The targets come from the timeline as it is now, not from the old element, and the same
        // holds for the addition below. The element must therefore still be in the timeline, or
        // the lookup throws.
        if (before.kind == MEDIA_CLIP_KIND)
            changeMediaTargets(*record, before.id, currentTargets(timelineId, elementId), false);
        changeReference(*record, before, uint32_t(timelineId), uint32_t(elementId), false);
        if (after.kind == MEDIA_CLIP_KIND)
            changeMediaTargets(*record, after.id, currentTargets(timelineId, elementId), true);
        changeReference(*record, after, uint32_t(timelineId), uint32_t(elementId), true);
    }
    // Done even if the reference is unchanged, as the targets may differ. A target present in both
    // is released and counted again, so its total stays the same.
    updateElementFeatures(oldElement, false);
    updateElementFeatures(newElement, true);
    const int32_t oldLink = linkedIdOf(oldElement);
    const int32_t newLink = linkedIdOf(newElement);
    if (oldLink != newLink) {
        if (oldLink != -1)
            updateElementLink(oldLink, timelineId, elementId, false);
        if (newLink != -1)
            updateElementLink(newLink, timelineId, elementId, true);
    }
}

// Counts or releases the features that follow from the element's targets. Other kinds of target
// have no effect.
void updateElementFeatures(const TimelineEl* element, bool add)
{
    using namespace usage_timeline_maintenance;
    if (!element)
        return;
    for (const FixOrGroupKey& key : element->linkedRows) {
        if (key.kind() == FixOrGroupKey::Kind::OutputTarget)
            countOutputTargetFeatures(key, add);
        else if (key.kind() == FixOrGroupKey::Kind::AudioTarget)
            (add ? addGuiFeatureUse : releaseGuiFeatureUse)(AUDIO_FEATURE);
    }
}

// Adds or removes one element under one target. A target of kind 5 also has a count per timeline:
// with two elements on target 20 the count is 2, the first removal makes it 1 and the second
// erases it.
void updateTimelineTarget(uint64_t targetKey, int32_t timelineId, int32_t elementId, bool add)
{
    using namespace usage_timeline_maintenance;
    const FixOrGroupKey key = FixOrGroupKey::fromValue(targetKey);
    const bool groupTarget = key.byte(0) == GROUP_TARGET_KIND;
    const uint16_t target = key.objectId();
    auto record = editRecord<TimelineUsage>();
    if (add) {
        record->targets.write()[targetKey][uint32_t(timelineId)].insert(uint32_t(elementId));
        // Raised on every call, whether or not the element was listed before, so each pair of
        // element and target may be added only once.
        if (groupTarget)
            ++record->kind5TargetCounts.write()[uint32_t(timelineId)][target];
        return;
    }
    const auto byKey = record->targets->find(targetKey);
    if (byKey != record->targets->end()) {
        const auto byTimeline = byKey->second.find(uint32_t(timelineId));
        if (byTimeline != byKey->second.end() && byTimeline->second.contains(uint32_t(elementId))) {
            auto& timelines = record->targets.write()[targetKey];
            auto& elements = timelines[uint32_t(timelineId)];
            elements.erase(uint32_t(elementId));
            // Empty levels are removed from the inside out, up to the target key itself, unlike in
            // removeFromReferences, which keeps the key.
            if (elements.empty())
                timelines.erase(uint32_t(timelineId));
            if (timelines.empty())
                record->targets.write().erase(targetKey);
        }
    }
    if (!groupTarget)
        return;
    const auto counts = record->kind5TargetCounts->find(uint32_t(timelineId));
    if (counts == record->kind5TargetCounts->end() || !counts->second.contains(target))
        return;
    auto& byTimeline = record->kind5TargetCounts.write();
    auto& byTarget = byTimeline[uint32_t(timelineId)];
    int32_t& count = byTarget[target];
    // A count of 1 is erased rather than lowered to 0, so the targets still listed for a timeline
    // are those in use.
    if (count <= 1)
        byTarget.erase(target);
    else
        --count;
    if (byTarget.empty())
        byTimeline.erase(uint32_t(timelineId));
}

// Links are keyed by the linked id. Callers leave out -1, which the cast would turn into an
// ordinary key.
void updateElementLink(int32_t linkedId, int32_t timelineId, int32_t elementId, bool add)
{
    using namespace usage_timeline_maintenance;
    auto record = editRecord<TimelineUsage>();
    if (add)
        addToReferences(record->links, uint32_t(linkedId), uint32_t(timelineId), uint32_t(elementId));
    else
        removeFromReferences(record->links, uint32_t(linkedId), uint32_t(timelineId), uint32_t(elementId));
}

// The first scene recorded for a timeline stays. To give the timeline another one,
// removeTimelineValue has to run first.
void setTimelineValue(int32_t timelineId, int32_t sceneId)
{
    auto record = editRecord<TimelineUsage>();
    if (!record->ownerScenes->contains(timelineId))
        record->ownerScenes.write().emplace(timelineId, sceneId);
}

// Does nothing for a timeline without an owner, so it can be called repeatedly.
void removeTimelineValue(int32_t timelineId)
{
    auto record = editRecord<TimelineUsage>();
    if (record->ownerScenes->contains(timelineId))
        record->ownerScenes.write().erase(timelineId);
}

} // namespace UsageTracker
