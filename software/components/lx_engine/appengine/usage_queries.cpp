#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"

// The reference, tag, scene, timeline and setting queries: one lookup in one usage
// record, answered with a copy.
namespace UsageTracker {
namespace usage_queries {

constexpr uint32_t SCENE_KIND = 48;

using usage_common::lookup;

template <class K>
std::map<uint32_t, UsageIdSet> referencesOf(ReferenceMap<K> TimelineUsageMembers::*member, K key)
{
    const auto record = currentRecord<TimelineUsage>();
    if (!record)
        return {};
    return lookup(*((*record).*member), key, std::map<uint32_t, UsageIdSet>());
}

} // namespace usage_queries

int32_t tagSetOfTag(int32_t tagId)
{
    const auto record = currentRecord<TagUsage>();
    if (!record || tagId == -1)
        return -1;
    return usage_queries::lookup(*record->tagSetOfTag, tagId, int32_t(-1));
}

uint64_t tagSetCountOfKind(uint8_t kind)
{
    const auto record = committedRecord<TagUsage>();
    return record ? usage_queries::lookup(*record->tagSetKindCounts, kind, uint64_t(0)) : 0;
}

std::map<uint32_t, bitvector> usersOfTag(int32_t tagId)
{
    const auto record = currentRecord<TagUsage>();
    if (!record)
        return {};
    return usage_queries::lookup(*record->usersOfTag, uint32_t(tagId), std::map<uint32_t, bitvector>());
}

int32_t sceneTagCount()
{
    const auto record = currentRecord<TagUsage>();
    if (!record)
        return 0;
    size_t count = 0;
    for (const auto& [tag, kinds] : *record->usersOfTag) {
        const auto scenes = kinds.find(usage_queries::SCENE_KIND);
        if (scenes != kinds.end())
            count += scenes->second.count();
    }
    return int32_t(count);
}

bitvector eventsForTag(int32_t tagId)
{
    const auto record = committedRecord<TagUsage>();
    return record ? usage_queries::lookup(*record->eventsForTagLookup, uint32_t(tagId), bitvector()) : bitvector();
}

bitvector stationsWithSkinTag(int32_t tagId)
{
    const auto record = committedRecord<TagUsage>();
    return record ? usage_queries::lookup(*record->stationsWithSkinTag, uint32_t(tagId), bitvector()) : bitvector();
}

int32_t dayOfWeekTag(uint8_t weekday)
{
    const auto record = currentRecord<TagUsage>();
    if (!record || weekday > 6)
        return -1;
    return record->weekdaySlots[weekday];
}

bitvector eventsForScene(int32_t sceneId)
{
    const auto record = committedRecord<SceneUsage>();
    return record ? usage_queries::lookup(*record->eventsOfScene, uint32_t(sceneId), bitvector()) : bitvector();
}

uint64_t touchStationCount()
{
    const auto record = committedRecord<StationUsage>();
    return record ? record->touchStationCount : 0;
}

int32_t sceneOfTimeline(int32_t timelineId)
{
    const auto record = currentRecord<TimelineUsage>();
    return record ? usage_queries::lookup(*record->ownerScenes, timelineId, int32_t(-1)) : -1;
}

std::map<uint32_t, UsageIdSet> elementsByTarget(uint64_t targetKey)
{
    return usage_queries::referencesOf(&TimelineUsageMembers::targets, targetKey);
}

UsageIdSet timelineElementsByTarget(uint64_t targetKey, int32_t timelineId)
{
    return usage_queries::lookup(elementsByTarget(targetKey), uint32_t(timelineId), UsageIdSet());
}

std::map<uint32_t, UsageIdSet> elementsUsingMediaClip(int32_t clipId)
{
    return usage_queries::referencesOf(&TimelineUsageMembers::mediaClips, uint32_t(clipId));
}

std::map<uint32_t, UsageIdSet> elementsUsingStaticScene(int32_t staticSceneId)
{
    return usage_queries::referencesOf(&TimelineUsageMembers::staticScenes, uint32_t(staticSceneId));
}

bool isFontUsedByTimelines(int32_t fontId)
{
    // The font's entry outlives its last element; a timeline entry holds at least one.
    return !usage_queries::referencesOf(&TimelineUsageMembers::fonts, uint32_t(fontId)).empty();
}

std::map<uint32_t, std::map<uint16_t, int32_t>> kind5TargetsOfTimelines()
{
    const auto record = currentRecord<TimelineUsage>();
    return record ? *record->kind5TargetCounts : std::map<uint32_t, std::map<uint16_t, int32_t>>();
}

bool timelineLacksKind5Target(int32_t timelineId, uint16_t targetId)
{
    const auto record = currentRecord<TimelineUsage>();
    if (!record)
        return true;
    const auto timeline = record->kind5TargetCounts->find(uint32_t(timelineId));
    return timeline == record->kind5TargetCounts->end() || !timeline->second.contains(targetId);
}

int32_t fixtureOfRdmUid(uint64_t uid)
{
    const auto record = committedRecord<FixtureUsage>();
    return record ? usage_queries::lookup(*record->uidMap, uid, int32_t(-1)) : -1;
}

int32_t fixtureModelIdOfKey(uint32_t fixtureModelKey)
{
    const auto record = currentRecord<FixtureModelUsage>();
    if (!record)
        return -1;
    const FixtureModelRecord* model = record->modelIndex->findKey(fixtureModelKey);
    return model ? model->objectId : -1;
}

int32_t groupForFixtureModel(uint32_t fixtureModelKey)
{
    const auto record = currentRecord<GroupUsage>();
    if (!record)
        return -1;
    const auto it = record->modelGroups->find(fixtureModelKey);
    return it == record->modelGroups->end() ? -1 : it->second.groupId;
}

uint64_t samplerSource(int32_t samplerId)
{
    const auto record = currentRecord<FixtureSamplerUsage>();
    if (!record)
        return ~uint64_t(0);
    const auto it = record->samplerSources->find(samplerId);
    if (it == record->samplerSources->end())
        return ~uint64_t(0);
    return uint64_t(uint32_t(it->second.sourceKind)) | uint64_t(uint32_t(it->second.sourceId)) << 32;
}

std::map<int32_t, int32_t> functionUses()
{
    const auto record = currentRecord<FunctionUsage>();
    return record ? *record->functionValues : std::map<int32_t, int32_t>();
}

int32_t freeFunctionNumberCount()
{
    const auto record = currentRecord<FunctionUsage>();
    return record ? int32_t(record->freeFunctionIds.count()) : 0;
}

ObjectAddress ownerOfBackgroundElement(uint32_t elementId)
{
    const auto record = committedRecord<LayoutUsage>();
    return record ? usage_queries::lookup(*record->backgroundElementOwners, elementId, ObjectAddress()) : ObjectAddress();
}

UsageIdSet compositionsOfOwner(uint32_t ownerKey)
{
    const auto record = currentRecord<CompositionUsage>();
    return record ? usage_queries::lookup(*record->compositionsByOwner, ownerKey, UsageIdSet()) : UsageIdSet();
}

} // namespace UsageTracker
