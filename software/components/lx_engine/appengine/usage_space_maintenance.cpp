/*
 * Keeps the usage records in step as spaces, stations, scenes, tag sets and tags come, change and
 * go. An operation opens the record it needs with editRecord and sets or clears the bit at the
 * object's id in a set keyed by space and kind, or by tag. The add and remove functions mirror
 * each other, so a removal has to be given the same location, tags or skins that were recorded
 * before. Setting a bit twice changes nothing, but the touch station and tag set counts rise on
 * each call, so those additions must run once per object. Where one operation edits several
 * records, blocks mostly end one edit before the next begins.
 */
#include "appengine/usage_space_members.h"
#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace UsageTracker {
namespace usage_space_maintenance {

using namespace UsageSpaceMembers;

// Kinds under which user numbers are claimed and released. Tag sets pass -1 as the last argument
// of those calls, tags pass the id of their tag set.
constexpr int32_t TAG_SET_KIND = 46;
constexpr int32_t TAG_KIND = 47;

using usage_common::idOf;

int32_t spaceIdOf(const SpaceLocation& location)
{
    // The member helpers cast this back to uint32_t for the map key, so a location of -1 is stored
    // and found under key 4294967295.
    return int32_t(location.spaceId);
}

// The bit of objectId in the user set of (tag, kind). Setting makes the entries as
// needed; clearing makes only the tag's entry and touches an existing set alone.
void markTagUser(TagUsage& record, uint32_t tagId, int32_t kind, int32_t objectId, bool on)
{
    auto& kinds = record.usersOfTag.write()[tagId];
    if (on) {
        // The index operator makes an empty set for a kind not seen before, and setGrowing then
        // makes room for the bit.
        UsageBits::setGrowing(kinds[uint32_t(kind)], size_t(uint32_t(objectId)));
        return;
    }
    const auto users = kinds.find(uint32_t(kind));
    if (users != kinds.end())
        UsageBits::resetIfInside(users->second, size_t(uint32_t(objectId)));
}

} // namespace usage_space_maintenance

// Makes the space a member, under SPACE_KIND, of the space its location names; addChildren reads
// that same set to walk downwards. Only the new bit is set, so a space that changed its parent
// needs moveToSpace to clear the bit under the old one.
void updateSpace(const Space& space)
{
    using namespace usage_space_maintenance;
    {
        auto record = editRecord<SpaceUsage>();
        addMember(*record, spaceIdOf(space.location), SPACE_KIND, idOf(space));
    }
    // 45 is the same value as SPACE_KIND, paired with the space's id to say who feeds the sampler.
    // The edit of SpaceUsage has ended by now.
    if (space.pixelMatrixId != Space::NO_PIXEL_MATRIX)
        setSamplerSource(int32_t(space.pixelMatrixId), SamplerSource{45, idOf(space)});
}

void removeSpace(const Space& space)
{
    using namespace usage_space_maintenance;
    {
        auto record = editRecord<SpaceUsage>();
        removeMember(*record, spaceIdOf(space.location), SPACE_KIND, idOf(space));
    }
    if (space.pixelMatrixId == Space::NO_PIXEL_MATRIX)
        return;
    auto samplers = editRecord<FixtureSamplerUsage>();
    // The key is looked up by reading first, so write access is taken only when there is an entry
    // to erase.
    if (samplers->samplerSources->contains(int32_t(space.pixelMatrixId)))
        samplers->samplerSources.write().erase(int32_t(space.pixelMatrixId));
}

// Clears before it sets, within one edit. With fromSpace and toSpace both 5 the bit is cleared and
// set again and the object stays a member; the other order would lose it. A negative objectId
// changes neither space.
void moveToSpace(int32_t kind, int32_t objectId, int32_t fromSpace, int32_t toSpace)
{
    using namespace usage_space_maintenance;
    auto record = editRecord<SpaceUsage>();
    removeMember(*record, fromSpace, uint32_t(kind), objectId);
    addMember(*record, toSpace, uint32_t(kind), objectId);
}

// Records any station as a member of its space, and a touch station also in the touch count and
// under its skin tags. A second call for the same touch station would count it twice.
void updateStation(const Station& station)
{
    using namespace usage_space_maintenance;
    {
        auto record = editRecord<SpaceUsage>();
        addMember(*record, spaceIdOf(station.location), STATION_KIND, idOf(station));
    }
    // The cast gives null for other station types, which have neither a count nor skin tags to
    // record.
    const auto* touch = dynamic_cast<const TouchStation*>(&station);
    if (!touch)
        return;
    ++editRecord<StationUsage>()->touchStationCount;
    addStationSkinTags(idOf(station), touch->taggedSkins);
}

void removeStation(const Station& station)
{
    using namespace usage_space_maintenance;
    {
        auto record = editRecord<SpaceUsage>();
        removeMember(*record, spaceIdOf(station.location), STATION_KIND, idOf(station));
    }
    const auto* touch = dynamic_cast<const TouchStation*>(&station);
    if (!touch)
        return;
    {
        // This block ends the StationUsage edit before the skin tags open TagUsage. The count
        // stops at zero.
        auto stations = editRecord<StationUsage>();
        if (stations->touchStationCount > 0)
            --stations->touchStationCount;
    }
    removeStationSkinTags(idOf(station), touch->taggedSkins);
}

// Uses just the keys of the map: for skins under tags 3 and 8, station 12 gets bit 12 in the sets
// of both tags. The skin itself is not recorded.
void addStationSkinTags(int32_t stationId, const std::map<uint32_t, uint8_t>& skinMap)
{
    // A negative id must not get through, since the cast to size_t would turn it into an enormous
    // bit index.
    if (skinMap.empty() || stationId < 0)
        return;
    auto record = editRecord<TagUsage>();
    auto& sets = record->stationsWithSkinTag.write();
    for (const auto& [tagId, skin] : skinMap)
        UsageBits::setGrowing(sets[tagId], size_t(stationId));
}

void removeStationSkinTags(int32_t stationId, const std::map<uint32_t, uint8_t>& skinMap)
{
    if (skinMap.empty() || stationId < 0)
        return;
    auto record = editRecord<TagUsage>();
    auto& sets = record->stationsWithSkinTag.write();
    for (const auto& [tagId, skin] : skinMap)
        UsageBits::resetIfInside(sets[tagId], size_t(stationId));
}

// Enters the scene in three records: its event set, the users of its tags and the members of its
// space. It only adds, so a tag the scene has lost keeps its bit until removeTagUsers clears it.
void updateScene(const Scene& scene)
{
    using namespace usage_space_maintenance;
    const int32_t sceneId = idOf(scene);
    {
        auto scenes = editRecord<SceneUsage>();
        // An existing set is left as it is, so a repeated update keeps the events gathered by
        // addSceneEvent.
        if (!scenes->eventsOfScene->contains(uint32_t(sceneId)))
            scenes->eventsOfScene.write().emplace(uint32_t(sceneId), bitvector());
    }
    if (scene.tags.any()) {
        auto tags = editRecord<TagUsage>();
        UsageBits::forEachBit(scene.tags,
                              [&](size_t tag) { markTagUser(*tags, uint32_t(tag), SCENE_KIND, sceneId, true); });
    }
    auto spaces = editRecord<SpaceUsage>();
    addMember(*spaces, spaceIdOf(scene.location), SCENE_KIND, sceneId);
}

// Undoes updateScene from the scene's own tags and location, so the object passed must still carry
// those it was recorded with; bits under other tags or spaces stay set.
void removeScene(const Scene& scene)
{
    using namespace usage_space_maintenance;
    const int32_t sceneId = idOf(scene);
    {
        auto scenes = editRecord<SceneUsage>();
        if (scenes->eventsOfScene->contains(uint32_t(sceneId)))
            scenes->eventsOfScene.write().erase(uint32_t(sceneId));
    }
    if (scene.tags.any()) {
        auto tags = editRecord<TagUsage>();
        UsageBits::forEachBit(scene.tags,
                              [&](size_t tag) { markTagUser(*tags, uint32_t(tag), SCENE_KIND, sceneId, false); });
    }
    auto spaces = editRecord<SpaceUsage>();
    removeMember(*spaces, spaceIdOf(scene.location), SCENE_KIND, sceneId);
}

// Works only for a scene that updateScene has entered. For an unknown scene the event is dropped
// rather than a set being made, and the check also keeps at() from throwing.
void addSceneEvent(int32_t eventId, int32_t sceneId)
{
    if (eventId < 0)
        return;
    auto record = editRecord<SceneUsage>();
    if (!record->eventsOfScene->contains(uint32_t(sceneId)))
        return;
    UsageBits::setGrowing(record->eventsOfScene.write().at(uint32_t(sceneId)), size_t(eventId));
}

void removeSceneEvent(int32_t eventId, int32_t sceneId)
{
    if (eventId < 0)
        return;
    auto record = editRecord<SceneUsage>();
    if (!record->eventsOfScene->contains(uint32_t(sceneId)))
        return;
    UsageBits::resetIfInside(record->eventsOfScene.write().at(uint32_t(sceneId)), size_t(eventId));
}

// Claims the set's own number before TagUsage is opened, then gives the set a pool from which its
// tags take their numbers.
void addTagSet(const TagSet& tagSet)
{
    using namespace usage_space_maintenance;
    claimNumber(TAG_SET_KIND, uint32_t(tagSet.userObjectId.number()), true, -1);
    auto record = editRecord<TagUsage>();
    const uint32_t tagSetId = uint32_t(idOf(tagSet));
    // A pool that exists is kept, together with the numbers already taken from it.
    if (!record->tagPools->contains(tagSetId))
        record->tagPools.write().emplace(tagSetId, NumberPool(FreeUserNumbers(UsageRecordIds::POOL_CAPACITY)));
    ++record->tagSetKindCounts.write()[uint8_t(tagSet.type())];
}

// Drops the pool and lowers the count for the set's type, not below zero. The set's number is
// released after the block has ended the TagUsage edit.
void removeTagSet(const TagSet& tagSet)
{
    using namespace usage_space_maintenance;
    {
        auto record = editRecord<TagUsage>();
        const uint32_t tagSetId = uint32_t(idOf(tagSet));
        if (record->tagPools->contains(tagSetId))
            record->tagPools.write().erase(tagSetId);
        const uint8_t kind = uint8_t(tagSet.type());
        const auto count = record->tagSetKindCounts->find(kind);
        if (count != record->tagSetKindCounts->end() && count->second > 0)
            --record->tagSetKindCounts.write()[kind];
    }
    releaseNumber(TAG_SET_KIND, uint32_t(tagSet.userObjectId.number()), -1);
}

// Claims the tag's number within its tag set, then records which set it belongs to. removeTag
// depends on that mapping to find the pool again.
void setTagValue(const Tag& tag, int32_t tagSetId)
{
    using namespace usage_space_maintenance;
    const int32_t tagId = idOf(tag);
    claimNumber(TAG_KIND, uint32_t(tag.userObjectId.number()), true, tagSetId);
    auto record = editRecord<TagUsage>();
    record->tagSetOfTag.write()[tagId] = tagSetId;
    // Indexing alone is enough here and in the next two lines: it makes an empty entry for a new
    // tag and leaves an existing one untouched.
    record->usersOfTag.write()[uint32_t(tagId)];
    record->stationsWithSkinTag.write()[uint32_t(tagId)];
    record->eventsForTagLookup.write()[uint32_t(tagId)];
    // A tag for days 1 and 3 writes its id to slots 1 and 3. A day of 7 or more ends the walk.
    if (const auto* days = dynamic_cast<const DaysOfWeekTag*>(&tag))
        for (int day = days->firstDay(); day < 7; day = days->nextDay(day))
            record->weekdaySlots[size_t(day)] = tagId;
}

// The tag set must be looked up before the mapping is erased further down, because releasing the
// number needs it.
void removeTag(const Tag& tag)
{
    using namespace usage_space_maintenance;
    const int32_t tagId = idOf(tag);
    int32_t tagSetId = -1;
    if (const auto record = currentRecord<TagUsage>()) {
        const auto it = record->tagSetOfTag->find(tagId);
        if (it != record->tagSetOfTag->end())
            tagSetId = it->second;
    }
    // Nothing is released for a tag without a recorded set, or when the pool of that set is no
    // longer found.
    if (tagSetId != -1 && findNumberPool(TAG_KIND, tagSetId))
        releaseNumber(TAG_KIND, uint32_t(tag.userObjectId.number()), tagSetId);
    auto record = editRecord<TagUsage>();
    // The days the tag covered as last committed: a command may have changed them in its
    // own context before removing the tag.
    const auto committed = Archive::get<DaysOfWeekTag>(Archive::ObjectId(tagId));
    // Without a committed version the object passed in supplies the days. A tag of another type
    // gives null and leaves the slots alone.
    const DaysOfWeekTag* days = committed ? committed.get() : dynamic_cast<const DaysOfWeekTag*>(&tag);
    if (days)
        for (int day = days->firstDay(); day < 7; day = days->nextDay(day))
            record->weekdaySlots[size_t(day)] = -1;
    if (record->tagSetOfTag->contains(tagId))
        record->tagSetOfTag.write().erase(tagId);
    if (record->usersOfTag->contains(uint32_t(tagId)))
        record->usersOfTag.write().erase(uint32_t(tagId));
    if (record->eventsForTagLookup->contains(uint32_t(tagId)))
        record->eventsForTagLookup.write().erase(uint32_t(tagId));
}

void setDayTag(int32_t tagId, uint8_t day)
{
    // Slots run from 0 to 6. The day is unsigned, so the upper bound is the only check needed.
    if (day > 6)
        return;
    editRecord<TagUsage>()->weekdaySlots[day] = tagId;
}

// Does for any kind of object what updateScene does for scenes, with one edit of the record for
// all the tags.
void addTagUsers(const bitvector& tags, int32_t kind, int32_t objectId)
{
    using namespace usage_space_maintenance;
    if (tags.none() || objectId < 0)
        return;
    auto record = editRecord<TagUsage>();
    UsageBits::forEachBit(tags, [&](size_t tag) { markTagUser(*record, uint32_t(tag), kind, objectId, true); });
}

void removeTagUsers(const bitvector& tags, int32_t kind, int32_t objectId)
{
    using namespace usage_space_maintenance;
    if (tags.none() || objectId < 0)
        return;
    auto record = editRecord<TagUsage>();
    UsageBits::forEachBit(tags, [&](size_t tag) { markTagUser(*record, uint32_t(tag), kind, objectId, false); });
}

// Records the event under each of the tags: tags 2 and 5 with event 9 set bit 9 in the sets of
// both.
void updateTagReferences(const bitvector& tags, int32_t eventId)
{
    using namespace usage_space_maintenance;
    if (tags.none() || eventId < 0)
        return;
    auto record = editRecord<TagUsage>();
    auto& sets = record->eventsForTagLookup.write();
    UsageBits::forEachBit(tags, [&](size_t tag) { UsageBits::setGrowing(sets[uint32_t(tag)], size_t(eventId)); });
}

// Clears the event's bit but keeps the tags' entries, even when their sets become empty.
void removeTagReferences(const bitvector& tags, int32_t eventId)
{
    using namespace usage_space_maintenance;
    if (tags.none() || eventId < 0)
        return;
    auto record = editRecord<TagUsage>();
    auto& sets = record->eventsForTagLookup.write();
    UsageBits::forEachBit(tags, [&](size_t tag) { UsageBits::resetIfInside(sets[uint32_t(tag)], size_t(eventId)); });
}

} // namespace UsageTracker
