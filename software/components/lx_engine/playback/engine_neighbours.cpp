#include "playback/engine_neighbours.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "project/project_properties.h"

namespace {

constexpr Archive::ArrayId kSceneArrayOfReader = 48;

Archive::ConstObjectPtr<ProjectProperties> storedProjectProperties()
{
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

void PlaybackProjectReader::collectGroupElements(int32_t, bitvector& elements) const
{
    elements.clear();
}

int32_t PlaybackProjectReader::lastCueTime(int32_t) const
{
    return 0;
}

std::optional<int32_t> PlaybackProjectReader::playbackGroupOf(int32_t, int32_t) const
{
    return std::nullopt;
}

int32_t PlaybackProjectReader::controllerOfUniverse(int32_t) const
{
    return -1;
}

int32_t PlaybackProjectReader::spaceOfSceneObject(const Archive::ObjectBase&) const
{
    return -1;
}

int32_t PlaybackProjectReader::spaceOfScene(int32_t sceneId) const
{
    if (sceneId < 0 || !Archive::findArray(kSceneArrayOfReader))
        return -1;
    const Archive::ConstObjectPtr<Archive::ObjectBase> scene =
        Archive::get(kSceneArrayOfReader, static_cast<Archive::ObjectId>(sceneId));
    return scene ? spaceOfSceneObject(*scene) : -1;
}
