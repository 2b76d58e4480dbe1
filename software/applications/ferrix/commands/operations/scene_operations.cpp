/*
 * Creates, copies and deletes scenes together with the content they point at, keeping
 * UsageTracker's number pools and indexes in step with the archive. A scene's type decides what
 * its contentId means: a StaticScene for Static and StaticContent, a Timeline for Dynamic and
 * Timeline. Creation allocates numbers and enters usages that deletion has to give back with the
 * same kinds and ids, so both sides must be changed together. Work on timelines is gathered in the
 * caller's builds map under the timeline id. Fade-time setters return the previous value, and the
 * queries collect static scene ids in bit sets.
 */
#include "commands/operations/scene_operations.h"

#include <algorithm>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "dali/dali_fade_time.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/frame_array.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "project/gui_features.h"
#include "project/preset_template_state.h"
#include "ru_dev/operations/binding_operations.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/scene_spaces.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/tag_operations.h"
#include "ru_dev/presets/preset_template.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"

namespace ZelvoOperations {
namespace scene_operations_detail {

// The number pools and index kinds of the objects involved.
constexpr int32_t STATIC_SCENE_KIND = 6;
constexpr int32_t TIMELINE_KIND = 14;
constexpr int32_t SCENE_KIND = 48;
constexpr int32_t PLAYBACK_GROUP_KIND = 54;

// Option bits of new timelines; the Timeline class gives them their meaning.
constexpr uint32_t DYNAMIC_SCENE_OPTIONS = TimelineOptions::LOOPING_BIT;
constexpr uint32_t TIMELINE_SCENE_OPTIONS = TimelineOptions::TRACK_END_BIT | 0x4;

// Ids outside the set, such as -1, are dropped, so the set keeps its size and no bit beyond its
// end is written.
void setBit(bitvector& set, int64_t id)
{
    if (id >= 0 && size_t(id) < set.size())
        set.set(size_t(id));
}

// A static scene counts as one use of the scene feature while it exists, as the index
// that activation builds has it.
void enterStaticScene(const StaticScene& scene)
{
    // deleteStaticScene takes back both entries made here, using the same playback group and kind.
    UsageTracker::addGuiFeatureUse(int32_t(GuiFeature::Scene));
    UsageTracker::addUsage(PLAYBACK_GROUP_KIND, scene.playbackGroupId, STATIC_SCENE_KIND, int32_t(scene.objectId()));
}

// Numbers a newly added static scene.
void numberStaticScene(StaticScene& scene)
{
    // The number is allocated with -1 in place of an owner id, and deleteStaticScene passes the
    // same -1 when releasing it.
    scene.userId.setNumber(int32_t(UsageTracker::allocateNumber(STATIC_SCENE_KIND, -1)));
}

// The scene must already have its object id, because the number is allocated under that id and
// removeSceneObject releases it under the same one.
int32_t addNumberedScene(const Archive::ObjectPtr<Scene>& scene)
{
    const int32_t sceneId = int32_t(scene->objectId());
    scene->userId.setNumber(int32_t(UsageTracker::allocateNumber(SCENE_KIND, sceneId)));
    return sceneId;
}

// Adds a new object (a copy, or a default one) to its array under the lowest free id.
template <class T>
Archive::ObjectPtr<T> addNew(T* object)
{
    auto added = Archive::ObjectPtr<T>::fromNewObject(object, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(T::ARRAY_ID, id, added);
    return added;
}

// Links both directions: the scene names its timeline, and the usage index names the scene for
// that timeline. deleteScene removes the index entry by the same contentId.
void setTimelineOwner(const Archive::ObjectPtr<Scene>& scene, int32_t timelineId)
{
    scene->contentId = timelineId;
    UsageTracker::setTimelineValue(timelineId, int32_t(scene->objectId()));
}

} // namespace scene_operations_detail

using namespace scene_operations_detail;

// --- Scenes ------------------------------------------------------------------------------

Archive::ObjectPtr<Scene> createScene(uint8_t kind, const SpaceLocation& location)
{
    auto scene = Archive::create<Scene>();
    scene->type = kind;
    scene->location = location;
    // StaticContent scenes get no number here; removeSceneObject accordingly releases a number
    // only when it is not 0.
    if (kind != Scene::StaticContent)
        addNumberedScene(scene);
    // The index is updated once type, location and number are set. The content is not linked yet:
    // the callers assign contentId afterwards.
    UsageTracker::updateScene(*scene);
    return scene;
}

int32_t createStaticKindScene(const SpaceLocation& location, int32_t fadeTime)
{
    auto scene = createScene(Scene::Static, location);
    scene->contentId = newStaticScene(fadeTime);
    const int32_t sceneId = int32_t(scene->objectId());
    // The template id is derived from the scene id, so the scene has to exist before it can be
    // registered.
    registerScenePresetTemplate(sceneId);
    return sceneId;
}

int32_t createTimelineKindScene(const SpaceLocation& location)
{
    auto scene = createScene(Scene::Timeline, location);
    auto timeline = createTimeline();
    timeline->setLength(TIMELINE_SCENE_LENGTH);
    timeline->options.flags |= TIMELINE_SCENE_OPTIONS;
    setTimelineOwner(scene, int32_t(timeline->objectId()));
    return int32_t(scene->objectId());
}

int32_t createDynamicKindScene(const SpaceLocation& location, PresetTemplates::AbstractPresetTemplate* presetTemplate,
                               TimelineBuildMap& builds, int32_t fadeTime)
{
    auto scene = createScene(Scene::Dynamic, location);
    auto timeline = createTimeline();
    const uint32_t timelineId = uint32_t(timeline->objectId());
    // The look fade and the element below share this entry, so the work they cause is gathered
    // under the new timeline's id.
    TimelineBuilder::Operations& entry = builds[timelineId];
    timeline->setLength(DYNAMIC_SCENE_LENGTH);
    timeline->options.flags |= DYNAMIC_SCENE_OPTIONS;
    // The timeline takes a value ten times finer than this function's argument: a fadeTime of 150
    // becomes 1500. The element below gets the same factor.
    int32_t fade = fadeTime * 10;
    timeline->setLookFadeTime(fade, entry);

    // Without a template the timeline stays without elements but still has its length, options and
    // look fade.
    if (presetTemplate) {
        TimelineEl element;
        presetTemplate->setDefaults(element.value);
        if (location.spaceId != Archive::INVALID_OBJECT)
            element.linkedRows.insert(FixOrGroupKey::space(uint16_t(location.spaceId)));
        // The element runs from 0 to the timeline's full length, so setLength has to come before
        // this call.
        PellixOperations::addTimelineElement(*timeline, element, 0, timeline->getLength(), fadeTime * 10, 0, -1, -1,
                                             QString(), entry);
    }
    setTimelineOwner(scene, int32_t(timelineId));
    return int32_t(scene->objectId());
}

int32_t createSpaceScene(int32_t spaceId, int32_t fadeTime)
{
    auto content = Archive::create<StaticScene>();
    // Entered as a use but not numbered, unlike the static scenes made by newStaticScene;
    // deleteStaticScene handles both cases.
    enterStaticScene(*content);
    const int32_t staticSceneId = int32_t(content->objectId());
    setStaticSceneFadeTime(staticSceneId, fadeTime);
    auto scene = createScene(Scene::StaticContent, SpaceLocation(Archive::ObjectId(spaceId), QPointF(0, 0)));
    scene->contentId = staticSceneId;
    return int32_t(scene->objectId());
}

int32_t copyScene(int32_t sceneId, const SpaceLocation& location, TimelineBuildMap& builds)
{
    const auto source = Archive::get<Scene>(Archive::ObjectId(sceneId));
    if (!source)
        return -1;
    auto scene = addNew(new Scene(*source));
    // The duplicate still carries the source's number, which is replaced at once so that two
    // scenes do not share it.
    const int32_t copyId = addNumberedScene(scene);
    scene->location = location;
    switch (source->type) {
    case Scene::Static:
    case Scene::StaticContent:
        // The content is duplicated rather than shared, because deleteScene deletes the content
        // along with its scene and would otherwise take it from the other one.
        scene->contentId = copyStaticScene(source->contentId);
        registerScenePresetTemplate(copyId);
        break;
    case Scene::Dynamic:
    case Scene::Timeline:
        setTimelineOwner(scene, copyTimeline(source->contentId, builds));
        break;
    default:
        break;
    }
    UsageTracker::updateScene(*scene);
    return copyId;
}

// Bindings and integration messages are cleared once for the whole set. deleteScene on its own
// does not touch them, so a caller using it directly has to deal with those references.
void deleteScenes(const bitvector& scenes, TimelineBuildMap& builds)
{
    UsageBits::forEachBit(scenes, [&](uint32_t sceneId) { deleteScene(int32_t(sceneId), builds); });
    PellixOperations::removeScenesFromBindings(scenes);
    // Only a project whose settings name one of the scenes gets a changed copy.
    const auto settings = Archive::getCurrent<EthernetOutputIntegrationSettings>(
        EthernetOutputIntegrationSettings::OBJECT_ID);
    if (settings && std::any_of(settings->messages.begin(), settings->messages.end(), [&](const auto& entry) {
            return entry.sceneId < scenes.size() && scenes.test(entry.sceneId);
        }))
        Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)
            ->removeMessages(scenes);
}

void deleteScene(int32_t sceneId, TimelineBuildMap& builds)
{
    // The scene is out of the archive after this call, but the returned pointer still gives the
    // type and contentId that the rest of the deletion needs.
    const auto scene = removeSceneObject(sceneId);
    if (!scene)
        return;
    switch (scene->type) {
    case Scene::Static:
        deleteStaticScene(scene->contentId, builds);
        // Scene ids are reused, as new objects take the lowest free id. If the entry stayed,
        // registerScenePresetTemplate would find it for a later scene with this id and leave the
        // old number in force.
        if (auto state = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID))
            state->templateNumbers.erase(scenePresetTemplateId(sceneId));
        break;
    case Scene::StaticContent:
        deleteStaticScene(scene->contentId, builds);
        break;
    case Scene::Dynamic:
    case Scene::Timeline:
        deleteTimeline(scene->contentId);
        UsageTracker::removeTimelineValue(scene->contentId);
        break;
    default:
        break;
    }
}

// Removes the scene, the scheduled events that name it, its index entries and its number, but
// leaves its content to the caller. An unknown id gives a null result and changes nothing.
Archive::ConstObjectPtr<Scene> removeSceneObject(int32_t sceneId)
{
    const auto scene = Archive::getCurrent<Scene>(Archive::ObjectId(sceneId));
    if (!scene)
        return scene;
    Archive::remove(Scene::ARRAY_ID, scene);
    UsageBits::forEachBit(UsageTracker::eventsForScene(sceneId),
                          [](uint32_t eventId) { PellixOperations::deleteScheduledEvent(eventId); });
    UsageTracker::removeScene(*scene);
    if (scene->userId.number() != 0)
        UsageTracker::releaseNumber(SCENE_KIND, uint32_t(scene->userId.number()), sceneId);
    return scene;
}

// --- Static scenes -------------------------------------------------------------------------

int32_t newStaticScene(int32_t fadeTime)
{
    // The object goes into the archive first, because the usage entry and the fade-time setter
    // both work by its id.
    auto scene = Archive::create<StaticScene>();
    enterStaticScene(*scene);
    numberStaticScene(*scene);
    const int32_t id = int32_t(scene->objectId());
    setStaticSceneFadeTime(id, fadeTime);
    return id;
}

int32_t copyStaticScene(int32_t staticSceneId)
{
    const auto source = Archive::get<StaticScene>(Archive::ObjectId(staticSceneId));
    if (!source)
        return -1;
    auto scene = addNew(new StaticScene(*source));
    // The copied number is replaced by a fresh one. The copied playback group is kept, so entering
    // the copy below adds a second use of that group.
    numberStaticScene(*scene);
    enterStaticScene(*scene);
    return int32_t(scene->objectId());
}

void deleteStaticScene(int32_t staticSceneId, TimelineBuildMap& builds)
{
    const auto scene = Archive::getCurrent<StaticScene>(Archive::ObjectId(staticSceneId));
    if (!scene)
        return;
    Archive::remove(StaticScene::ARRAY_ID, scene);
    // A number of 0 means there is none to give back, as with content that was created without
    // numbering.
    if (scene->userId.number() != 0)
        UsageTracker::releaseNumber(STATIC_SCENE_KIND, uint32_t(scene->userId.number()), -1);
    UsageTracker::releaseGuiFeatureUse(int32_t(GuiFeature::Scene));
    UsageTracker::removeUsage(PLAYBACK_GROUP_KIND, scene->playbackGroupId, STATIC_SCENE_KIND, staticSceneId);
    // The removed elements come back through the command's snapshot, not from here.
    PellixOperations::TimelineUndoEntries removed;
    // Elements that use this static scene are removed from their timelines as well, so that none
    // is left pointing at a deleted object; builds receives the resulting work.
    PellixOperations::removeStaticSceneFromTimelines(UsageTracker::elementsUsingStaticScene(staticSceneId), removed,
                                                     builds);
}

// Returns the fade time that was set before, so a caller can put it back. An unknown id throws,
// whereas the copy and delete functions here answer it with -1 or do nothing.
int32_t setStaticSceneFadeTime(int32_t staticSceneId, int32_t fadeTime, Archive::DatabaseId databaseId)
{
    auto scene = Archive::edit<StaticScene>(Archive::ObjectId(staticSceneId), databaseId);
    if (!scene)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(staticSceneId),
                                         StaticScene::ARRAY_ID);
    Look& look = scene->look;
    const int32_t previous = int32_t(look.fadeTime());
    // Negative values become 0 before the cast, which would otherwise turn -1 into 4294967295.
    look.setFadeTime(uint32_t(std::max(fadeTime, 0)));
    look.applyTiming();
    // DALI expresses fade times as a small set of coded steps, so the time is converted once and
    // the code is written to each DALI entry of the look, replacing what was set there.
    const uint8_t code = Dali::fadeTimeCode(fadeTime);
    for (auto& [elementId, settings] : look.daliValues)
        settings.daliOption = code;
    return previous;
}

// --- Timelines -----------------------------------------------------------------------------

Archive::ObjectPtr<Timeline> createTimeline()
{
    auto* created = new Timeline();
    created->id.setNumber(int32_t(UsageTracker::allocateNumber(TIMELINE_KIND, -1)));
    auto timeline = addNew(created);
    // The cue list compiled from the timeline has the timeline's id.
    auto cuelist = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist(), 0, 0);
    // Passing a valid id instead of INVALID_OBJECT requests that very id. deleteTimeline looks the
    // cue list up by the timeline's id and would miss it under another.
    Archive::ObjectId cuelistId = timeline->objectId();
    Archive::add(Cuelist::ARRAY_ID, cuelistId, cuelist);
    return timeline;
}

int32_t copyTimeline(int32_t timelineId, TimelineBuildMap& builds)
{
    const auto source = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (!source)
        return -1;
    // Going through createTimeline gives the copy its own number and cue list; the source's
    // properties, options, elements and look are then carried over one by one.
    auto timeline = createTimeline();
    timeline->properties = source->properties;
    timeline->options = source->options;
    const uint32_t copyId = uint32_t(timeline->objectId());
    TimelineBuilder::Operations& entry = builds[copyId];

    source->collectUsage([&](uint32_t elementId) {
        const TimelineEl& element = source->elementData(elementId);
        int32_t frameArrayId = -1;
        if (element.rendersToFrameArray()) {
            const auto [targetArray, targetObject] = element.targetKey();
            // Each rendering element gets a new frame array for the same target. Sharing the
            // source's would be wrong, because deleteTimeline removes the frame arrays its
            // timeline uses and the other timeline would lose them.
            frameArrayId = int32_t(addNew(new FrameArray(targetArray, targetObject))->objectId());
        }
        const auto [start, end] = source->elementTimes(elementId);
        PellixOperations::addTimelineElement(*timeline, element, start, end, source->elementFadeTime(elementId),
                                             source->elementReleaseTime(elementId), int32_t(elementId), frameArrayId,
                                             QString(), entry);
    });
    timeline->look = source->look;
    return int32_t(copyId);
}

// Undoes createTimeline and also removes the usages and frame arrays of the elements. The link to
// the owning scene is not cleared here; deleteScene does that after this call.
void deleteTimeline(int32_t timelineId)
{
    const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline)
        return;
    UsageTracker::releaseNumber(TIMELINE_KIND, uint32_t(timeline->id.number()), -1);
    UsageTracker::removeUsage(PLAYBACK_GROUP_KIND, int32_t(timeline->playbackGroupId), TIMELINE_KIND, timelineId);
    timeline->collectUsage([&](uint32_t elementId) { PellixOperations::forgetTimelineElement(*timeline, elementId); });
    // Collected as a set, so a frame array used by several elements is removed once, after the
    // timeline that refers to it is gone.
    const bitvector frameArrays = timeline->usedFrameArrays(1000);
    Archive::remove(Timeline::ARRAY_ID, timeline);
    if (const auto cuelist = Archive::getCurrent<Cuelist>(Archive::ObjectId(timelineId)))
        Archive::remove(Cuelist::ARRAY_ID, cuelist);
    UsageBits::forEachBit(frameArrays, [](uint32_t frameArrayId) {
        if (const auto frameArray = Archive::getCurrent<FrameArray>(Archive::ObjectId(frameArrayId)))
            Archive::remove(FrameArray::ARRAY_ID, frameArray);
    });
}

int64_t timelineFadeTime(const Timeline& timeline)
{
    return timeline.lookFadeTime();
}

// Returns the first element's fade and release times from before the change, or the look's fade
// time and 0 when there are no elements. Only the first element and the look are changed.
std::pair<int32_t, int32_t> setDynamicSceneFadeTime(Timeline& timeline, int64_t fadeTime,
                                                    TimelineBuilder::Operations& builds)
{
    // Clamped while still 64 bits wide: narrowing first would turn 5000000000 into 705032704. The
    // value is used as given, without the factor of ten that createDynamicKindScene applies.
    const int32_t ms = int32_t(std::clamp<int64_t>(fadeTime, 0, Timeline::MAX_TIME));
    std::pair<int32_t, int32_t> previous(timeline.lookFadeTime(), 0);
    const auto& elements = timeline.getElements();
    if (elements.begin() != elements.end()) {
        const uint32_t first = elements.begin()->getId();
        // Both times are read before the setter below overwrites the fade.
        previous = {timeline.elementFadeTime(first), timeline.elementReleaseTime(first)};
        int32_t fade = ms;
        timeline.setElementFadeTime(first, fade, builds);
    }
    int32_t lookFade = ms;
    timeline.setLookFadeTime(lookFade, builds);
    return previous;
}

// --- Preset templates ------------------------------------------------------------------------

void registerScenePresetTemplate(int32_t sceneId)
{
    const QUuid id = scenePresetTemplateId(sceneId);
    const auto current = Archive::getCurrent<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
    // A scene that is already registered keeps its number, so repeated calls change nothing. The
    // state is opened for editing only once an entry is certain to be added.
    if (!current || current->templateNumbers.count(id) != 0)
        return;
    // When no template number is left, the scene stays unregistered and no error is raised.
    const std::optional<uint16_t> number = current->nextTemplateNumber();
    if (!number)
        return;
    Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers.emplace(id, *number);
}

// --- Queries ---------------------------------------------------------------------------------

bitvector spacesOfScenes(const bitvector& scenes)
{
    // The leading :: selects the function in the global namespace; without it this function would
    // call itself endlessly.
    return ::spacesOfScenes(scenes);
}

bitvector staticScenesOfScenes(const bitvector& scenes)
{
    bitvector result(STATIC_SCENE_SET_BITS);
    UsageBits::forEachBit(scenes, [&](uint32_t sceneId) {
        const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId));
        // StaticContent scenes are passed over although their contentId names a static scene too.
        // Scenes that no longer exist are skipped.
        if (scene && scene->type == Scene::Static)
            setBit(result, scene->contentId);
    });
    return result;
}

bitvector staticScenesOfSpaceChain(int32_t spaceId)
{
    bitvector result(STATIC_SCENE_SET_BITS);
    // Scenes placed in an enclosing space count as well: for a room inside a floor, the result
    // joins the static scenes of both.
    const bitvector chain = PellixOperations::spaceAndAncestors(spaceId);
    UsageBits::forEachBit(chain, [&](uint32_t space) {
        result |= staticScenesOfScenes(UsageTracker::scenesInSpace(int32_t(space)));
    });
    return result;
}

// Returns how many static scenes were changed, not how many entries were removed. An unknown
// fixture leaves the element set empty.
int removeFixtureFromStaticScenes(int32_t fixtureId, const bitvector& staticScenes)
{
    int changed = 0;
    bitvector elements(PellixOperations::FIXTURE_ELEMENT_SET_BITS);
    if (const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId)))
        for (const Archive::ObjectId element : fixture->elementIds)
            setBit(elements, element);
    const auto isFixtureElement = [&](const auto& entry) {
        // The size test has to come first, as an element id beyond the set must not be used as a
        // bit index.
        return entry.first < elements.size() && elements.test(entry.first);
    };
    UsageBits::forEachBit(staticScenes, [&](uint32_t id) {
        const auto scene = Archive::getCurrent<StaticScene>(Archive::ObjectId(id));
        if (!scene)
            return;
        // Both tests run on the read-only scene, so a scene that does not use the fixture is never
        // opened for editing. For a fixture with elements 12 and 13, a scene holding just a DALI
        // entry for 13 is still changed and counted.
        const bool usesElements = scene->look.usesAnyFixture(elements);
        const bool usesSettings = std::any_of(scene->look.daliValues.begin(), scene->look.daliValues.end(),
                                              isFixtureElement);
        if (!usesElements && !usesSettings)
            return;
        auto writable = PellixOperations::editExisting<StaticScene>(id);
        if (usesElements)
            writable->removeFixels(elements);
        // DALI settings are kept apart from the look's fixture values and are erased separately;
        // with no matching entry this does nothing.
        std::erase_if(writable->look.daliValues, isFixtureElement);
        ++changed;
    });
    return changed;
}

} // namespace ZelvoOperations
