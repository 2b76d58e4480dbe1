/*
 * Rebuilds the usage records from the objects stored in the current project. activateProject()
 * first empties or creates the records, then runs one recording step after another over the stored
 * objects. The steps share records: they claim user numbers from pools, note which object uses
 * which, and add to the GUI feature counts. Since those counts and lists only grow during the run,
 * the emptying has to come first. Some steps also need earlier ones, for example IO-module
 * instances claim numbers only from pools made while their modules were recorded.
 */
#include <algorithm>

#include <QtCore/QUuid>

#include "appengine/usage_common.h"
#include "appengine/usage_rebuild_support.h"
#include "dali/dali_interface.h"
#include "dali/dali_scene.h"
#include "groups/group.h"
#include "groups/space.h"
#include "interactions/interaction_binding.h"
#include "interface/interface_configuration.h"
#include "interface/interface_page.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "output/composition.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/kinet_power_supply.h"
#include "output/media_clip.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"
#include "output/pixture_group.h"
#include "output/rdm_universe_key.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "presets/custom_preset.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "project/gui_features.h"
#include "project/project_properties.h"
#include "project/project_replication.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "stations/station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "triggers/trigger_script.h"
#include "util/scheduling_event.h"

namespace UsageTracker {
namespace usage_activation {

using namespace usage_rebuild;

// Ids 0 to 31 are not offered as free, whether or not a function is stored under them.
constexpr uint32_t FIRST_FREE_FUNCTION_ID = 32;
// An event's tag is passed on as one bit in a set of this size, so the largest tag id that fits is
// 799.
constexpr size_t EVENT_TAG_BITS = 800;
constexpr int32_t TAG_KIND = 47;
constexpr int32_t SCENE_KIND = 48;
// The IO module whose instances drive the pixel controllers of GUI feature 51.
const QUuid PIXEL_CONTROLLER_MODULE(QStringLiteral("{6d6fb1da-ee67-4a44-8b7c-c32cf85feae4}"));

// A record made empty: an existing one (a project activated before, or a record made
// earlier in this context) has its members reset, a missing one is created.
template <class T>
void emptyOrCreate()
{
    if (currentRecord<T>())
        editRecord<T>()->clearMembers();
    else
        getOrCreate<T>();
}

void emptyOrCreateAll()
{
    // The pointer parameter only carries the record type into the lambda; its value is not used.
    forEachRecordClass([]<class T>(T*) { emptyOrCreate<T>(); });
}

void recordProjectProperties()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    if (!properties)
        return;
    if (properties->audioEnabled)
        addGuiFeatureUse(int32_t(GuiFeature::TimelineAudio));
    if (!properties->cloudSiteId.isEmpty())
        addGuiFeatureUse(int32_t(GuiFeature::RemoteSiteIntegration));
    // Elements of the project's own layout are entered with 0 for both owner arguments.
    for (const uint32_t element : properties->layout.backgroundElements)
        setBackgroundElementOwner(element, 0, 0);
}

// Starts with every id free, then takes out the low ids and the id of each stored function. With
// functions 32 and 35 stored, the free ids begin 33, 34, 36. A function whose id does not fit the
// set takes nothing out.
void recordFunctions()
{
    auto record = editRecord<FunctionUsage>();
    bitvector& free = record->freeFunctionIds;
    free.set();
    // The size test keeps the loop inside a set that holds fewer than 32 bits.
    for (uint32_t id = 0; id < FIRST_FREE_FUNCTION_ID && id < free.size(); ++id)
        free.reset(id);
    forEachStored<Function>([&](const Function& function) {
        const int32_t id = idOf(function);
        if (idFits(id, free.size(), "Function", id))
            free.reset(size_t(id));
    });
}

// One more than the highest number (compared unsigned), or 1 for none.
template <class T, class Number>
int32_t nextNumberAfter(Number&& numberOf)
{
    uint32_t highest = 0;
    bool any = false;
    forEachStored<T>([&](const T& object) {
        const uint32_t number = uint32_t(numberOf(object));
        highest = any ? std::max(highest, number) : number;
        any = true;
    });
    // Numbers 3 and 7 give 8, so gaps are not filled. The addition is unsigned, so a highest
    // number of 4294967295 wraps to 0 instead of overflowing a signed value.
    return any ? int32_t(highest + 1) : 1;
}

void recordDaliInterfaces()
{
    const int32_t next = nextNumberAfter<DaliInterface>([](const DaliInterface& i) { return i.id().number(); });
    editRecord<DaliInterfaceUsage>()->nextNumber = next;
    // One use per interface is added here and one per DALI scene in activateProject(), so the
    // feature stays in use until all of them are released.
    forEachStored<DaliInterface>([](const DaliInterface&) { addGuiFeatureUse(int32_t(GuiFeature::Dali)); });
}

void recordFixtures()
{
    resetPool<FixtureUsage>(&FixtureUsage::numberPool);
    forEachStored<Fixture>([](const Fixture& fixture) {
        // The fixture is recorded whole either way; a number beyond the pool stays out of
        // it (and is logged here).
        numberFits(2, uint32_t(fixture.userId.number()), idOf(fixture), "Fixture", idOf(fixture));
        claimFixtureNumber(fixture);
    });
}

void recordGroups()
{
    resetPool<GroupUsage>(&GroupUsage::numberPool);
    forEachStored<Group>([](const Group& group) {
        const int32_t groupId = idOf(group);
        // A fixture-type group is indexed by its fixture model key and claims no user number. Of
        // the other groups, those with number 0 claim none either.
        if (group.kind() == GroupKind::FixtureType)
            updateModelGroup(group.fixtureModelKey().value(), groupId);
        else if (group.userId.number() != 0)
            claimChecked(5, uint32_t(group.userId.number()), true, -1, "Group", groupId);
        // Only keys with 3 in byte 0 are recorded. Both kinds in the entry are 5, so it makes this
        // group a user of another group.
        if (group.isPlainGroup())
            for (const FixOrGroupKey& key : group.keys)
                if (key.byte(0) == 3)
                    addUsage(5, key.objectId(), 5, groupId);
        // A matrix id of -1 means that the space group has no pixel matrix, and then no sampler
        // source is set.
        if (group.isSpaceGroup() && group.pixelMatrixId() != -1)
            setSamplerSource(group.pixelMatrixId(), SamplerSource{5, groupId});
    });
}

void recordKinetPowerSupplies()
{
    resetPool<KinetPowerSupplyUsage>(&KinetPowerSupplyUsage::numberPool);
    forEachStored<KinetPowerSupply>([](const KinetPowerSupply& supply) {
        const int32_t number = supply.userObjectId().number();
        // A supply with number 0 claims nothing, but it is still indexed by its address below, so
        // that address lookups can find it.
        if (number != 0)
            claimChecked(21, uint32_t(number), true, -1, "KiNET power supply", idOf(supply));
        updateKinetPowerSupply(int32_t(supply.ipAddress()), idOf(supply), true);
    });
}

// Numbers are claimed within the scope given by groupValue(). recordPixtureContainer() sets up a
// pool of kind 44 for each container, which is why activateProject() records the containers before
// these groups.
void recordPixtureGroups()
{
    forEachStored<PixtureGroup>([](const PixtureGroup& group) {
        claimChecked(44, uint32_t(group.userObjectId().number()), true, group.groupValue(), "Pixel group",
                     idOf(group));
    });
}

void recordCompositions()
{
    // Composition numbers are pooled per controller, so the whole map of pools is cleared instead
    // of a single pool being reset.
    editRecord<CompositionUsage>()->numberPoolsByOwner.write().clear();
    forEachStored<Composition>([](const Composition& composition) {
        const int32_t id = idOf(composition);
        if (composition.userId.number() != 0)
            claimChecked(36, uint32_t(composition.userId.number()), true, composition.controllerId, "Composition", id);
        // The composition is listed under its controller even when its number is 0 and it has
        // claimed nothing.
        editRecord<CompositionUsage>()->compositionsByOwner.write()[uint32_t(composition.controllerId)].insert(
            uint32_t(id));
        // Each entry present adds its own uses: key 0 counts feature 25 alone, key 1 counts 25 and
        // 26, and keys 2 to 7 count 35, 25 and 26. A composition with entries 0 and 2 therefore
        // adds two uses of feature 25.
        for (uint8_t key = 0; key < 8; ++key)
            if (composition.hasEntry(key))
                usage_common::forEachContentTargetFeature(key, &addGuiFeatureUse);
    });
}

// Numbers are scoped to the controller as for compositions, so adjustment 1 of one controller does
// not clash with adjustment 1 of another. Number 0 claims nothing.
void recordAdjustments()
{
    editRecord<AdjustmentUsage>()->numberPoolsByOwner.write().clear();
    forEachStored<Adjustment>([](const Adjustment& adjustment) {
        if (adjustment.userId.number() != 0)
            claimChecked(43, uint32_t(adjustment.userId.number()), true, adjustment.controllerId, "Adjustment",
                         idOf(adjustment));
    });
}

void recordStaticScenes()
{
    resetPool<StaticSceneUsage>(&StaticSceneUsage::numberPool);
    forEachStored<StaticScene>([](const StaticScene& scene) {
        const int32_t id = idOf(scene);
        if (scene.userId.number() != 0)
            claimChecked(6, uint32_t(scene.userId.number()), true, -1, "Static scene", id);
        // Makes the static scene, kind 6, a user of its playback group, kind 54. The groups
        // themselves are recorded later, and that step works on their number pool, so it leaves
        // this entry alone.
        addUsage(54, scene.playbackGroupId, 6, id);
        addGuiFeatureUse(int32_t(GuiFeature::Scene));
    });
}

void recordSpaces()
{
    resetPool<SpaceUsage>(&SpaceUsage::numberPool);
    forEachStored<Space>([](const Space& space) {
        // Number 0 is not skipped here as it is for groups and static scenes; it goes through the
        // same check as other numbers.
        claimChecked(45, uint32_t(space.userId.number()), true, -1, "Space", idOf(space));
        updateSpace(space);
    });
}

void recordTimelines()
{
    resetPool<TimelineUsage>(&TimelineUsage::numberPool);
    forEachStored<Timeline>([](const Timeline& timeline) {
        const int32_t id = idOf(timeline);
        claimChecked(14, uint32_t(timeline.id.number()), true, -1, "Timeline", id);
        // The timeline hands over the ids of the elements it uses through the callback, so this
        // step needs no knowledge of how its content is arranged.
        timeline.collectUsage([&](uint32_t elementId) { recordTimelineElement(timeline, elementId); });
        addUsage(54, int32_t(timeline.playbackGroupId), 14, id);
    });
}

// Must run before recordIoModuleInstances(): the pool made here for each module is what allows the
// instances of that module to claim their numbers.
void recordIoModules()
{
    forEachStored<IoModule>([](const IoModule& module) {
        addGuiFeatureUse(int32_t(GuiFeature::IoModules));
        if (module.package.uuid == PIXEL_CONTROLLER_MODULE)
            addGuiFeatureUse(int32_t(GuiFeature::AdvatekPixLite));
        // The instance pool of the module, made with its capacity unless it exists.
        numberPool(41, idOf(module));
    });
}

// Looks without creating, unlike numberPool(), so asking about a module that was not recorded does
// not give it a pool.
bool hasInstancePool(int32_t moduleId)
{
    const auto record = currentRecord<IoMInstanceUsage>();
    return record && record->instanceNumberPools->contains(uint32_t(moduleId));
}

void recordIoModuleInstances()
{
    forEachStored<IoMInstance>([](const IoMInstance& instance) {
        const int32_t id = idOf(instance);
        const int32_t moduleId = int32_t(instance.moduleId);
        // The use of the module is recorded even when the module has no pool. Only the number
        // claim below depends on the pool.
        addUsage(40, moduleId, 41, id);
        if (hasInstancePool(moduleId))
            claimChecked(41, uint32_t(instance.id.number()), false, moduleId, "IO-module instance", id);
        for (const QVariant& value : instance.properties) {
            // Only properties that hold a universe key tell a protocol. Each matching property
            // adds a use, so an instance with two Art-Net keys counts twice.
            if (value.metaType() != QMetaType::fromType<Rdm::UniverseKey>())
                continue;
            const int16_t protocol = value.value<Rdm::UniverseKey>().kind();
            if (protocol == Rdm::UniverseKey::ArtNetUniverse)
                addGuiFeatureUse(int32_t(GuiFeature::ArtNet));
            else if (protocol == Rdm::UniverseKey::DevicePort)
                addGuiFeatureUse(int32_t(GuiFeature::Wyk));
        }
    });
}

// Features 18 and 31 that trigger content uses are switched on where the project has
// them Disabled; Auto and Enabled stay.
void enableTriggerFeatures()
{
    // Reads the counts that recordTriggers() adds to, so it has to run after that step.
    for (const GuiFeature feature : {GuiFeature::TriggerVariables, GuiFeature::TriggerControllerEdit}) {
        if (!isGuiFeatureInUse(int32_t(feature)))
            continue;
        // The state is read first, so the object is opened for editing only when a feature really
        // has to change.
        const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
        if (!features || features->state(int32_t(feature)) != GuiFeatures::Disabled)
            continue;
        if (auto edited = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID))
            edited->setState(int32_t(feature), GuiFeatures::Enabled);
    }
}

void recordInterfaces()
{
    forEachStored<InterfaceConfiguration>(
        [](const InterfaceConfiguration&) { addGuiFeatureUse(int32_t(GuiFeature::TouchDevices)); });
    // Page numbers are scoped to their configuration, so page 1 may exist in two configurations.
    // Switchers are claimed under a kind of their own, so a page and a switcher may share a number
    // as well.
    forEachStored<InterfacePage>([](const InterfacePage& page) {
        claimChecked(24, uint32_t(page.userObjectId.number()), true, int32_t(page.configurationId), "Interface page",
                     idOf(page));
    });
    forEachStored<InterfacePageSwitcher>([](const InterfacePageSwitcher& switcher) {
        claimChecked(25, uint32_t(switcher.userObjectId.number()), true, int32_t(switcher.configurationId),
                     "Page switcher", idOf(switcher));
    });
}

void recordTags()
{
    {
        // The inner block lets go of this edit handle before addTagSet() and setTagValue() are
        // called below.
        auto record = editRecord<TagUsage>();
        record->tagSetPool.write().reset();
        record->tagPools.write().clear();
        record->tagSetOfTag.write().clear();
        record->usersOfTag.write().clear();
        record->stationsWithSkinTag.write().clear();
        record->eventsForTagLookup.write().clear();
        record->weekdaySlots.fill(-1);
    }
    forEachStored<TagSet>([](const TagSet& tagSet) {
        const int32_t tagSetId = idOf(tagSet);
        // The result is not used: a tag set whose number does not fit is still added, and the same
        // holds for the tags below.
        numberFits(46, uint32_t(tagSet.userObjectId.number()), -1, "Tag set", tagSetId);
        addTagSet(tagSet);
        // Tags are reached through their sets, with the set's id as the scope of their numbers. A
        // tag that is in no set is not visited here, and an id without a stored tag is skipped.
        for (const Archive::ObjectId tagId : tagSet.tags) {
            const auto tag = Archive::get<Tag>(tagId);
            if (!tag)
                continue;
            numberFits(TAG_KIND, uint32_t(tag->userObjectId.number()), tagSetId, "Tag", idOf(*tag));
            setTagValue(*tag, tagSetId);
        }
    });
}

void recordScenes()
{
    resetPool<SceneUsage>(&SceneUsage::numberPool);
    forEachStored<Scene>([](const Scene& scene) {
        const int32_t id = idOf(scene);
        if (scene.userId.number() != 0)
            claimChecked(SCENE_KIND, uint32_t(scene.userId.number()), true, id, "Scene", id);
        updateScene(scene);
        // Scenes of other types leave no timeline entry here, since contentId is handed on as a
        // timeline for these two types alone.
        if (scene.type == Scene::Dynamic || scene.type == Scene::Timeline)
            setTimelineValue(scene.contentId, id);
    });
}

void recordSchedulingEvents()
{
    forEachStored<Zelvo::SchedulingEvent>([](const Zelvo::SchedulingEvent& event) {
        const int32_t id = idOf(event);
        const int32_t target = int32_t(event.targetObjectId);
        if (event.targetArrayId == uint32_t(TAG_KIND)) {
            // The test for -1 comes first, so an event without a target is not put through the
            // range check as if it had a bad id.
            if (target == -1 || !idFits(target, EVENT_TAG_BITS, "Scheduled event", id))
                return;
            // updateTagReferences() takes a set of tags, so the single target is wrapped in one:
            // target 5 gives 800 bits with only bit 5 set.
            bitvector tags(EVENT_TAG_BITS);
            tags.set(size_t(target));
            updateTagReferences(tags, id);
        } else if (event.targetArrayId == uint32_t(SCENE_KIND)) {
            addSceneEvent(id, target);
        }
    });
}

void recordStations()
{
    resetPool<StationUsage>(&StationUsage::numberPool);
    forEachStored<Station>([](const Station& station) {
        const int32_t id = idOf(station);
        claimChecked(50, uint32_t(station.userObjectId.number()), true, id, "Station", id);
        updateStation(station);
    });
}

void recordPlaybackGroups()
{
    resetPool<PlaybackGroupUsage>(&PlaybackGroupUsage::numberPool);
    forEachStored<PlaybackGroup>([](const PlaybackGroup& group) {
        claimChecked(54, uint32_t(group.id.number()), true, -1, "Playback group", idOf(group));
    });
}

// The objects' contents are not looked at; three stored objects add three uses of the feature.
template <class T>
void countEach(GuiFeature feature)
{
    forEachStored<T>([feature](const T&) { addGuiFeatureUse(int32_t(feature)); });
}

} // namespace usage_activation

// Sets up the number pools of one container, then records each used pixel under a 32-bit key that
// packs its index and its container.
void recordPixtureContainer(const PixtureContainer& container)
{
    using namespace usage_rebuild;
    const int32_t containerId = idOf(container);
    {
        auto pixels = editRecord<PixtureUsage>();
        // Reading does not copy the shared map; write() may, so it is called only when a pool has
        // to be added. An existing pool is kept as it is.
        if (!pixels->numberPoolsByContainer->contains(uint32_t(containerId)))
            pixels->numberPoolsByContainer.write().emplace(
                uint32_t(containerId), NumberPool(FreeUserNumbers(UsageRecordIds::PIXEL_POOL_CAPACITY)));
    }
    numberPool(44, containerId);
    // Only 8 bits of the key are left for the container. Ids 0 to 254 fit, and 0xFF stands for any
    // other id.
    const uint32_t containerByte = containerId >= 0 && containerId <= 254 ? uint32_t(containerId) : 0xFF;
    for (int32_t index = container.firstUsedIndex(); index != PixtureContainer::NO_INDEX;
         index = container.nextUsedIndex(index)) {
        const Pixture& pixel = container.pixel(index);
        // The index gets the upper 24 bits, and larger values are held at 0xFFFFFF. Pixel 5 of
        // container 3 has the key 5 * 256 + 3 = 1283.
        const uint32_t indexBits = uint32_t(index) >= 0xFFFFFF ? 0xFFFFFF : uint32_t(index);
        const uint32_t key = indexBits << 8 | containerByte;
        // The pixel becomes a user of its fixture model, kind 34; a pixel without a model is
        // entered with -1 as the used id.
        addUsage(34, pixel.fixtureModelId == Pixture::NO_FIXTURE_MODEL ? -1 : int32_t(pixel.fixtureModelId),
                 PIXEL_KIND, int32_t(key));
        const int32_t scope = containerByte == 0xFF ? -1 : int32_t(containerByte);
        // A pixel whose number does not fit keeps the model use recorded above and is only left
        // out of addPixture().
        if (numberFits(PIXEL_KIND, pixel.userNumber, scope, "Pixel", int32_t(key)))
            addPixture(pixel.userNumber, key);
    }
}

// Keep the order of the steps when adding to this list. Some steps read or extend what earlier
// ones wrote: pixel groups follow the containers, module instances follow the modules, and
// enableTriggerFeatures() follows the triggers.
void activateProject()
{
    using namespace usage_activation;
    // Without this, a second activation would add its uses on top of the counts left by the first.
    emptyOrCreateAll();
    recordProjectProperties();
    recordFunctions();
    recordDaliInterfaces();
    recordControllers();
    recordLayouts();
    forEachStored<FixtureModel>([](const FixtureModel& model) { updateFixtureModel(model); });
    recordFixtures();
    forEachStored<FixtureInstance>([](const FixtureInstance& instance) { updateFixtureInstance(instance); });
    forEachStored<PixtureContainer>([](const PixtureContainer& container) { recordPixtureContainer(container); });
    recordGroups();
    recordKinetPowerSupplies();
    countEach<DaliScene>(GuiFeature::Dali);
    countEach<PixelMatrix>(GuiFeature::Unnamed39);
    recordPixtureGroups();
    recordCompositions();
    recordAdjustments();
    // As for DALI interfaces, only the next number is kept and there is no pool of free ones:
    // clips 1 and 4 give 5.
    editRecord<MediaClipUsage>()->nextNumber =
        nextNumberAfter<MediaClip>([](const MediaClip& clip) { return clip.id.number(); });
    recordStaticScenes();
    recordSpaces();
    recordTimelines();
    recordIoModules();
    recordIoModuleInstances();
    recordTriggers();
    enableTriggerFeatures();
    // The replication with object id 0 does not count as a use of the feature; each other one
    // does.
    forEachStored<ProjectReplication>([](const ProjectReplication& replication) {
        if (replication.objectId() != 0)
            addGuiFeatureUse(int32_t(GuiFeature::InstallReplications));
    });
    forEachStored<Universe>([](const Universe& universe) { universePatched(universe); });
    forEachStored<RemoteDevice>([](const RemoteDevice& device) { updateRemoteDevice(device); });
    countEach<CustomPreset>(GuiFeature::CustomPresets);
    countEach<TriggerScript>(GuiFeature::LuaScript);
    recordInterfaces();
    // Clears the tag indexes, including the one for event lookups, so it has to come before
    // recordSchedulingEvents(), which adds tag references for events.
    recordTags();
    recordScenes();
    recordSchedulingEvents();
    recordStations();
    countEach<InteractionBinding>(GuiFeature::Interactions);
    recordPlaybackGroups();
    recordIntegration();
}

} // namespace UsageTracker
