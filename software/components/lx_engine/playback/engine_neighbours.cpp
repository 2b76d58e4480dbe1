/*
 * Answers the engine's questions about project objects by reading them from the archive at each
 * call, keeping nothing between calls. The readers that take an id refuse negative ones, then
 * check that the object array exists, and only then fetch the object. Whatever is missing ends in
 * a neutral result such as 0, -1, false or an empty set, so callers need no error path.
 */
#include "playback/engine_neighbours.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "output/universe.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "project/project_properties.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace {

Archive::ConstObjectPtr<ProjectProperties> storedProjectProperties()
{
    // Without the array there is nothing to fetch, so the callers get a null pointer and fall back
    // to their defaults.
    if (!Archive::findArray(ProjectProperties::ARRAY_ID))
        return {};
    return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
}

// Only 1 marks south or west in a stored coordinate.
AstroClock::Angle angleOf(const GeoCoord& coordinate)
{
    return {static_cast<uint8_t>(coordinate.negative == 1 ? 1 : 0), coordinate.degrees, coordinate.minutes,
            coordinate.seconds};
}

} // namespace

bool PlaybackProjectReader::siteLocation(AstroClock::Angle& latitude, AstroClock::Angle& longitude) const
{
    const Archive::ConstObjectPtr<ProjectProperties> properties = storedProjectProperties();
    if (!properties)
        return false;
    const LocationData& location = properties->location;
    // One unset sign voids the whole location. The output angles are written only after this test,
    // so on false they still hold what the caller put there.
    if (location.latitude.negative == LocationData::UNSET_SIGN || location.longitude.negative == LocationData::UNSET_SIGN)
        return false;
    latitude = angleOf(location.latitude);
    longitude = angleOf(location.longitude);
    return true;
}

int32_t PlaybackProjectReader::overridePriority() const
{
    const Archive::ConstObjectPtr<ProjectProperties> properties = storedProjectProperties();
    return properties ? properties->playbackParameter : 0;
}

void PlaybackProjectReader::collectGroupElements(int32_t groupId, bitvector& elements) const
{
    // Cleared before the early return, so a caller that reuses its set never keeps the elements of
    // an earlier group.
    elements.reset();
    if (groupId < 0 || !Archive::findArray(Group::ARRAY_ID))
        return;
    if (const auto group = Archive::get<Group>(static_cast<Archive::ObjectId>(groupId)))
        group->collectFixtures(elements);
}

int32_t PlaybackProjectReader::lastCueTime(int32_t timelineId) const
{
    if (timelineId < 0 || !Archive::findArray(Cuelist::ARRAY_ID))
        return 0;
    const auto cuelist = Archive::get<Cuelist>(static_cast<Archive::ObjectId>(timelineId));
    // Takes the last cue as stored, which is the latest one only while the list is kept in time
    // order.
    return cuelist && !cuelist->cues.empty() ? cuelist->cues.back().cueTime : 0;
}

std::optional<int32_t> PlaybackProjectReader::playbackGroupOf(int32_t arrayId, int32_t objectId) const
{
    if (objectId < 0 || !Archive::findArray(arrayId))
        return std::nullopt;
    const auto id = static_cast<Archive::ObjectId>(objectId);
    if (arrayId == StaticScene::ARRAY_ID) {
        if (const auto scene = Archive::get<StaticScene>(id))
            return scene->playbackGroupId;
    } else if (arrayId == Timeline::ARRAY_ID) {
        // All ones marks a timeline without a playback group and is returned as -1, which differs
        // from nullopt: the timeline exists but has no group.
        if (const auto timeline = Archive::get<Timeline>(id))
            return timeline->playbackGroupId == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(timeline->playbackGroupId);
    }
    // Reached for a missing object and for any array other than the two above.
    return std::nullopt;
}

int32_t PlaybackProjectReader::controllerOfUniverse(int32_t universeId) const
{
    if (universeId < 0 || !Archive::findArray(Universe::ARRAY_ID))
        return -1;
    const auto universe = Archive::get<Universe>(static_cast<Archive::ObjectId>(universeId));
    return universe ? static_cast<int32_t>(universe->ownerValue()) : -1;
}

int32_t PlaybackProjectReader::spaceOfSceneObject(const Archive::ObjectBase& object) const
{
    // The cast gives null for an object of another class, so any archive object may be passed in.
    const auto* scene = dynamic_cast<const Scene*>(&object);
    if (!scene)
        return -1;
    const uint32_t space = scene->location.spaceId;
    // Ids above INT32_MAX, all ones among them, would not fit the signed result, so they become
    // -1.
    return space > uint32_t(INT32_MAX) ? -1 : int32_t(space);
}

int32_t PlaybackProjectReader::spaceOfScene(int32_t sceneId) const
{
    if (sceneId < 0 || !Archive::findArray(Scene::ARRAY_ID))
        return -1;
    const auto scene = Archive::get<Scene>(static_cast<Archive::ObjectId>(sceneId));
    // Uses the same rule as for a scene object handed in directly, so both paths agree on what
    // counts as no space.
    return scene ? spaceOfSceneObject(*scene) : -1;
}
