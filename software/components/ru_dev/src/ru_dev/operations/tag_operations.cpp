#include "ru_dev/operations/tag_operations.h"

#include <algorithm>
#include <map>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/object_ptr.h"
#include "interactions/interaction_property_library.h"
#include "dali/dali_integration_settings.h"
#include "ru_dev/operations/binding_operations.h"
#include "ru_dev/operations/existing_objects.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/taggable_object.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace PellixOperations {
namespace tag_operations_detail {

// Sets of tag ids are as wide as the tag array.
constexpr std::size_t TAG_BITS = 800;
constexpr int MAX_TAGS = 20;
constexpr int MAX_TYPE_OF_DAY_TAGS = 7;

bitvector tagBit(Archive::ObjectId tagId)
{
    bitvector tags(std::max<std::size_t>(TAG_BITS, std::size_t(tagId) + 1));
    tags.set(tagId);
    return tags;
}

// The object's writable copy when it can carry tags; the class check runs before anything
// is copied, so an object of another class is neither copied nor recorded.
Archive::ObjectPtr<TaggableObject> editTaggable(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    return Archive::ObjectPtr<TaggableObject>::castFrom(Archive::detail::editOfClass(
        arrayId, objectId, Archive::classCheckOf<TaggableObject>(), Archive::CURRENT_DATABASE));
}

bool carriesTag(const TaggableObject& object, Archive::ObjectId tagId)
{
    return tagId < object.tags.size() && object.tags.test(tagId);
}

// Takes the tags for which `drop` holds out of the station's tagged skin map, and out of
// the usage index's stations of those tags.
template <class Drop>
void dropSkinTags(Archive::ObjectId stationId, Drop drop)
{
    const auto current = Archive::getCurrent<TouchStation>(stationId);
    if (!current)
        return;
    std::map<uint32_t, uint8_t> dropped;
    for (const auto& entry : current->taggedSkins) {
        if (drop(entry.first))
            dropped.insert(entry);
    }
    if (dropped.empty())
        return;
    UsageTracker::removeStationSkinTags(int32_t(stationId), dropped);
    auto station = Archive::edit<TouchStation>(stationId);
    for (const auto& entry : dropped)
        station->taggedSkins.erase(entry.first);
}

template <class F>
void forEachSet(const bitvector& set, F&& f)
{
    for (std::size_t id = set.find_first(); id != bitvector::npos; id = set.find_next(id))
        f(Archive::ObjectId(id));
}

} // namespace tag_operations_detail

int maxTagsInTagSet(uint8_t tagSetKind)
{
    using namespace tag_operations_detail;
    return tagSetKind == uint8_t(TagSet::Type::TypeOfDay) ? MAX_TYPE_OF_DAY_TAGS : MAX_TAGS;
}

bool canAddTagsToTagSet(Archive::ObjectId tagSetId, int count)
{
    const auto tagSet = Archive::getCurrent<TagSet>(tagSetId);
    if (!tagSet)
        return false;
    return maxTagsInTagSet(uint8_t(tagSet->type())) - int(tagSet->tags.size()) >= count;
}

int tagCount(Archive::ObjectId tagSetId)
{
    return int(currentExisting<TagSet>(tagSetId)->tags.size());
}

void addTagToTagSet(Tag& tag, Archive::ObjectId tagSetId)
{
    tag.userObjectId.setNumber(int32_t(UsageTracker::peekNextNumber(Tag::ARRAY_ID, int32_t(tagSetId))));
    editExisting<TagSet>(tagSetId)->insertTag(tag.objectId(), -1);
    UsageTracker::setTagValue(tag, int32_t(tagSetId));
}

void deleteTag(Archive::ObjectId tagId)
{
    using namespace tag_operations_detail;
    const auto tag = currentExisting<Tag>(tagId);
    // 1. Off every object that carries it; the index forgets those users with the tag.
    for (const auto& users : UsageTracker::usersOfTag(int32_t(tagId))) {
        // Named, not bound: the lambda below captures it.
        const auto arrayId = users.first;
        forEachSet(users.second, [&](Archive::ObjectId objectId) {
            if (auto object = editTaggable(Archive::ArrayId(arrayId), objectId))
                object->setTagged(tagId, false);
        });
    }
    // 2. The events that set it.
    deleteEventsOfTag(tagId);
    // 3. Out of the stations' tagged skin maps.
    forEachSet(UsageTracker::stationsWithSkinTag(int32_t(tagId)), [&](Archive::ObjectId stationId) {
        dropSkinTags(stationId, [tagId](uint32_t skinTag) { return skinTag == tagId; });
    });
    // 4. Out of its set.
    const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(tagId));
    if (tagSetId != -1) {
        if (auto tagSet = Archive::edit<TagSet>(Archive::ObjectId(tagSetId)))
            tagSet->removeTag(tagId);
    }
    // 5. Its number and usage entries; 6. the tag itself.
    UsageTracker::removeTag(*tag);
    Archive::remove(Tag::ARRAY_ID, tag);
}

void deleteEventsOfTag(Archive::ObjectId tagId)
{
    using namespace tag_operations_detail;
    forEachSet(UsageTracker::eventsForTag(int32_t(tagId)), &deleteScheduledEvent);
}

void deleteScheduledEvent(Archive::ObjectId eventId)
{
    using namespace tag_operations_detail;
    // Deleted earlier in the same edit: nothing is left to forget.
    const auto event = Archive::getCurrent<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return;
    removeScheduledEventTarget(eventId, event->targetArrayId, event->targetObjectId);
    Archive::remove(Zelvo::SchedulingEvent::ARRAY_ID, event);
}

void addScheduledEventTarget(Archive::ObjectId eventId, uint32_t kind, uint32_t targetId)
{
    using namespace tag_operations_detail;
    if (targetId == Archive::INVALID_OBJECT)
        return;
    if (kind == Zelvo::SchedulingEvent::TagArray)
        UsageTracker::updateTagReferences(tagBit(targetId), int32_t(eventId));
    else if (kind == Zelvo::SchedulingEvent::SceneArray)
        UsageTracker::addSceneEvent(int32_t(eventId), int32_t(targetId));
}

void removeScheduledEventTarget(Archive::ObjectId eventId, uint32_t kind, uint32_t targetId)
{
    using namespace tag_operations_detail;
    if (targetId == Archive::INVALID_OBJECT)
        return;
    if (kind == Zelvo::SchedulingEvent::TagArray)
        UsageTracker::removeTagReferences(tagBit(targetId), int32_t(eventId));
    else if (kind == Zelvo::SchedulingEvent::SceneArray)
        UsageTracker::removeSceneEvent(int32_t(eventId), int32_t(targetId));
}

bool clearTagSetReference(Archive::ObjectId tagSetId, WelcomePageZoneSettings& parameter)
{
    if (parameter.mode != Touch::TagsPanel || parameter.data.toInt() != int32_t(tagSetId))
        return false;
    parameter.mode = Touch::Nothing;
    parameter.data = QVariant();
    return true;
}

void deleteTagSet(Archive::ObjectId tagSetId)
{
    using namespace tag_operations_detail;
    // 1. The set as this edit sees it.
    const auto tagSet = Archive::getCurrent<TagSet>(tagSetId);
    if (!tagSet)
        return;
    // 2. The stations' pages, skin tag set and shown tag sets.
    auto stations = Archive::iterateCurrent<TouchStation>();
    while (stations.advance()) {
        const TouchStation& current = *stations;
        std::vector<PageSet> pages = current.pageSets;
        bool pagesChanged = false;
        for (PageSet& page : pages) {
            // Both zones are looked at, whatever the first gives.
            const bool zoneA = clearTagSetReference(tagSetId, page.welcome.zoneA);
            const bool zoneB = clearTagSetReference(tagSetId, page.welcome.zoneB);
            pagesChanged = pagesChanged || zoneA || zoneB;
        }
        const bool skinSet = current.skinTagSet == tagSetId;
        const bool shown = tagSetId < current.visibleTagSets.size() && current.visibleTagSets.test(tagSetId);
        if (!pagesChanged && !skinSet && !shown)
            continue;
        auto station = Archive::edit<TouchStation>(current.objectId());
        if (pagesChanged)
            station->pageSets = std::move(pages);
        if (skinSet)
            station->skinTagSet = Archive::INVALID_OBJECT;
        if (shown)
            station->visibleTagSets.reset(tagSetId);
    }
    // 3. Its tags, in list order.
    const std::vector<Archive::ObjectId> tags = tagSet->tags;
    for (const Archive::ObjectId tagId : tags)
        deleteTag(tagId);
    // 4. Its number and the count of its kind.
    UsageTracker::removeTagSet(*tagSet);
    // 5. Its interaction properties, and the binding ends that named them.
    if (auto library = InteractionPropertyLibrary::forEdit()) {
        library->removeTagSet(int32_t(tagSetId));
        resetDanglingBindingKeys(*library);
    }
    // 6. The schedule view.
    if (Archive::getCurrent<ScheduleViewState>(ScheduleViewState::OBJECT_ID)) {
        auto view = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
        view->setTagSetChecked(tagSetId, false);
    }
    // 7. The DALI integration's recalls of it.
    if (Archive::getCurrent<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID)) {
        auto dali = Archive::edit<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
        dali->removeTagSetTarget(int32_t(tagSetId));
    }
    // 8. The set itself.
    Archive::remove(TagSet::ARRAY_ID, Archive::getCurrent<TagSet>(tagSetId));
}

void setTagSetEnabled(Archive::ObjectId tagSetId, bool enabled)
{
    using namespace tag_operations_detail;
    auto tagSet = editExisting<TagSet>(tagSetId);
    tagSet->enabled = enabled;
    if (enabled)
        return;
    // A station keeps the skins of the other sets' tags.
    const std::vector<Archive::ObjectId> tags = tagSet->tags;
    const auto ofThisSet = [&tags](uint32_t skinTag) {
        return std::find(tags.begin(), tags.end(), Archive::ObjectId(skinTag)) != tags.end();
    };
    for (const Archive::ObjectId tagId : tags) {
        forEachSet(UsageTracker::stationsWithSkinTag(int32_t(tagId)),
                   [&](Archive::ObjectId stationId) { dropSkinTags(stationId, ofThisSet); });
    }
}

std::pair<int, int> moveTag(Archive::ObjectId tagSetId, int from, int to)
{
    return editExisting<TagSet>(tagSetId)->moveTag(from, to);
}

void toggleTag(Archive::ArrayId arrayId, const bitvector& objects, Archive::ObjectId tagId)
{
    using namespace tag_operations_detail;
    const bitvector tags = tagBit(tagId);
    forEachSet(objects, [&](Archive::ObjectId objectId) {
        auto object = editTaggable(arrayId, objectId);
        if (!object)
            return;
        if (carriesTag(*object, tagId))
            UsageTracker::removeTagUsers(tags, int32_t(arrayId), int32_t(objectId));
        else
            UsageTracker::addTagUsers(tags, int32_t(arrayId), int32_t(objectId));
        object->toggleTag(tagId);
    });
}

} // namespace PellixOperations
