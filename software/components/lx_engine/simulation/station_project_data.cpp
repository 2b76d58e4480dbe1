/*
 * Gathers the project data one simulated touch station needs into a fresh Touch::ProjectData.
 * buildStationProjectData loads the station, copies its page sets, and then lets the add functions
 * fill the object from the archive. addSpaces must come before addScenes and addGroups, because it
 * fills the set of covered space ids by which those two filter. Tag sets and events are not
 * filtered by station. Stored ids are unsigned with an invalid marker, while the engine data uses
 * signed ids with -1 for none, and asId converts between them.
 */
#include "simulation/station_project_data.h"

#include <QtCore/QFile>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "io/resource_manager.h"
#include "naming/object_names.h"
#include "project/project_properties.h"
#include "scenes/scene.h"
#include "spaces/space_tree.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "touch/touch_panel_constants.h"
#include "util/scheduling_event.h"

namespace {

// The array and object id under which addImages looks up the project's ResourceManager.
constexpr Archive::ArrayId RESOURCE_TABLE_ARRAY = 37;
constexpr Archive::ObjectId RESOURCE_TABLE_OBJECT = 27;

int32_t asId(uint32_t objectId)
{
    return objectId == Archive::INVALID_OBJECT ? -1 : static_cast<int32_t>(objectId);
}

int32_t stationSpaceOf(const TouchStation& station)
{
    return asId(station.location.spaceId);
}

// A page set with nothing in it that shows the station's space.
PageSet defaultPageSet(int32_t stationSpace)
{
    // The members are reset one by one so that the result does not depend on what a new PageSet
    // holds. A station without a space passes -1, which the cast turns into 4294967295 in the page
    // key.
    PageSet pageSet;
    pageSet.projectPages.clear();
    pageSet.welcome.zoneA = WelcomePageZoneSettings();
    pageSet.welcome.zoneB = WelcomePageZoneSettings();
    pageSet.defaultPage = PageIdentifier();
    pageSet.fixturePages.clear();
    const Touch::FixturePageKey stationKey{Touch::FixturePageKey::SPACE, static_cast<uint32_t>(stationSpace)};
    pageSet.fixturePages[stationKey] = {PageEntry{0, 0}};
    return pageSet;
}

// Rewrites the page set it is given, so the caller passes a copy and the stored station stays
// unchanged. Zone A takes the image of slot 0 and zone B that of slot 1; a zone in another mode
// keeps its data.
void pointImageZones(PageSet& pageSet, const TouchStation& station)
{
    WelcomePageZoneSettings* zones[] = {&pageSet.welcome.zoneA, &pageSet.welcome.zoneB};
    for (uint8_t slot = 0; slot < 2; ++slot) {
        if (zones[slot]->mode == Touch::Image)
            zones[slot]->data = TouchPanelConstants::projectImageUrl(station.welcomeImageResource(slot));
    }
}

// Fills both the space entries and the covered set. The sort order needs a second pass, since it
// is worked out over the complete set.
void addSpaces(Touch::ProjectData& data, int32_t stationSpace, std::set<uint32_t>& covered)
{
    for (auto it = Archive::iterate<Space>(); it.advance();) {
        const uint32_t id = it.current().objectId();
        if (!stationCoversSpace(stationSpace, asId(id)))
            continue;
        covered.insert(id);
        Touch::ProjectData::SpaceEntry& entry = data.spaces[asId(id)];
        entry.displayName = ObjectNames::spaceName(id);
        entry.userNumber = it->userId.number();
        entry.colour = static_cast<int32_t>(it->colour);
        // A child may come up before its parent. The subscript then creates the parent's entry
        // with just this child in it, and the parent's own turn fills in the name, number and
        // colour later.
        const int32_t parent = asId(it->location.spaceId);
        if (parent >= 0)
            data.spaces[parent].childSpaces.insert(asId(id));
    }
    for (const auto& [id, order] : LxEngine::getSpaceSortOrder(covered)) {
        // Looked up with find, because a subscript would add an empty space for an id that has no
        // entry.
        const auto entry = data.spaces.find(asId(id));
        if (entry != data.spaces.end())
            entry->second.sortOrder = static_cast<int32_t>(order);
    }
}

void addScenes(Touch::ProjectData& data, const std::set<uint32_t>& covered)
{
    for (auto it = Archive::iterate<Scene>(); it.advance();) {
        const uint32_t space = it->location.spaceId;
        // A scene without a space is dropped even when the station covers the whole project, as
        // there is no space entry to hold it.
        if (space == Archive::INVALID_OBJECT || !covered.contains(space))
            continue;
        const uint32_t id = it.current().objectId();
        data.spaces[asId(space)].scenes[asId(id)] = {it->userId.number(), ObjectNames::sceneName(id)};
    }
}

void addGroups(Touch::ProjectData& data, const std::set<uint32_t>& covered)
{
    for (auto it = Archive::iterate<Group>(); it.advance();) {
        if (!it->isSpaceGroup())
            continue;
        // This id is signed, so the negative case has to be ruled out before the cast to the
        // unsigned ids of the covered set.
        const int32_t space = it->spaceId();
        if (space < 0 || !covered.contains(static_cast<uint32_t>(space)) || !Archive::get<Space>(uint32_t(space)))
            continue;
        const uint32_t id = it.current().objectId();
        // A group is stored twice: its details once under its own id, and its id in the space that
        // lists it.
        data.groups[asId(id)] = {it->userId.number(), ObjectNames::groupName(id), static_cast<int32_t>(it->colour)};
        data.spaces[space].groups.insert(asId(id));
    }
}

void addEvents(Touch::ProjectData& data)
{
    for (auto it = Archive::iterate<Zelvo::SchedulingEvent>(); it.advance();) {
        Touch::ProjectData::EventEntry entry;
        entry.eventId = asId(it.current().objectId());
        // Two outcomes only: a target in the scene array is a scene, and everything else counts as
        // a tag. TARGET_NONE is not used here.
        entry.targetKind = it->targetArrayId == Zelvo::SchedulingEvent::SceneArray ? Touch::ProjectData::EventEntry::TARGET_SCENE
                                                                                   : Touch::ProjectData::EventEntry::TARGET_TAG;
        entry.targetId = asId(it->targetObjectId);
        entry.showRecurrence = it->rule.isRecurring();
        data.events.push_back(entry);
    }
}

// Reads the files behind the two welcome image slots, keyed by image id. An image that cannot be
// found or opened is left out of the map, and the rest of the station data is still built.
void addImages(Touch::ProjectData& data, const TouchStation& station)
{
    const auto table = Archive::get(RESOURCE_TABLE_ARRAY, RESOURCE_TABLE_OBJECT);
    // The cast yields null both for a missing object and for one of another type; the loop then
    // skips both slots.
    const auto* resources = dynamic_cast<const ResourceManager*>(table.get());
    for (uint8_t slot = 0; slot < 2; ++slot) {
        const QUuid image = station.welcomeImageResource(slot);
        // When both slots name the same image, the second pass finds it in the map and the file is
        // read once.
        if (image.isNull() || data.images.contains(image) || !resources)
            continue;
        // The station's images are files the project names: read only inside its resource
        // folders.
        QFile file(resources->resolvedPath(image));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        data.images[image] = file.readAll();
    }
}

} // namespace

std::vector<Touch::ProjectData::TagSetEntry> buildTouchTagData()
{
    std::vector<Touch::ProjectData::TagSetEntry> tagSets;
    for (auto it = Archive::iterate<TagSet>(); it.advance();) {
        if (!it->enabled)
            continue;
        const uint32_t id = it.current().objectId();
        Touch::ProjectData::TagSetEntry entry;
        entry.objectId = asId(id);
        entry.displayName = ObjectNames::tagSetName(id).text;
        entry.userNumber = it->userObjectId.number();
        entry.colour = static_cast<int32_t>(it->colour);
        entry.listed = it->allowManualOverride;
        // A tag set may still list a tag that no longer exists; such an id is skipped and the
        // other tags keep their order.
        for (const Archive::ObjectId tagId : it->tags) {
            const auto tag = Archive::get<Tag>(tagId);
            if (tag)
                entry.tags.push_back({asId(tagId), ObjectNames::tagName(tagId), tag->userObjectId.number()});
        }
        tagSets.push_back(std::move(entry));
    }
    return tagSets;
}

bool stationCoversSpace(int32_t stationSpace, int32_t spaceId)
{
    // Comes first so that a station without a space also covers id -1. With a station in space 3,
    // a space 7 nested in 3 is covered, but a station in 7 does not cover 3.
    if (stationSpace < 0 || stationSpace == spaceId)
        return true;
    const auto space = spaceId < 0 ? Archive::ConstObjectPtr<Space>() : Archive::get<Space>(uint32_t(spaceId));
    return space && space->isInside(stationSpace);
}

bitvector spacesOfStation(const TouchStation& station)
{
    bitvector spaces(SelectionSets::SPACE_BITS);
    const int32_t stationSpace = stationSpaceOf(station);
    for (auto it = Archive::iterate<Space>(); it.advance();) {
        const uint32_t id = it.current().objectId();
        // The result has a fixed length, so a space with a larger id is left out instead of being
        // written past the end.
        if (id < spaces.size())
            spaces[id] = stationCoversSpace(stationSpace, asId(id));
    }
    return spaces;
}

std::unique_ptr<Touch::ProjectData> buildStationProjectData(uint32_t stationId)
{
    auto data = std::make_unique<Touch::ProjectData>();
    // For an unknown station the caller gets the defaults, in which stationSpace is 0 and not -1,
    // so that value alone does not show that a station was found.
    const auto station = Archive::get<TouchStation>(stationId);
    if (!station)
        return data;

    data->stationSpace = stationSpaceOf(*station);

    for (const PageSet& pageSet : station->pageSets) {
        PageSet copy = pageSet;
        pointImageZones(copy, *station);
        data->pageSets.push_back(std::move(copy));
    }
    // The engine data thus carries at least one page set for an existing station.
    if (station->pageSets.empty())
        data->pageSets.push_back(defaultPageSet(data->stationSpace));

    std::set<uint32_t> covered;
    addSpaces(*data, data->stationSpace, covered);
    addScenes(*data, covered);
    addGroups(*data, covered);
    data->tagSets = buildTouchTagData();
    addEvents(*data);

    data->theme = {station->theme.first, static_cast<int32_t>(station->theme.second)};
    data->defaultSkin = station->defaultSkin;
    for (const auto& [tag, skin] : station->taggedSkins)
        data->taggedSkins[asId(tag)] = skin;
    data->accessCodeRequired = station->accessCodeRequired ? 1 : 0;
    data->accessCode = station->accessCode();
    data->pageTemplates = station->projectPageNames();
    data->settingsShortcutVisible = station->settingsShortcutVisible ? 1 : 0;
    data->tagSetDisplayMode = station->tagSetDisplayMode;
    data->hiddenTagSets = station->visibleTagSets;

    // Without project properties the defaults of ProjectData stay: a 24-hour clock and the format
    // dd/MM/yyyy.
    if (const auto properties = Archive::get<ProjectProperties>(0)) {
        data->twelveHourClock = properties->locale.twelveHourClock ? 1 : 0;
        data->dateFormat = properties->locale.dateFormat;
    }

    addImages(*data, *station);
    return data;
}
