// Project upgrade: groups, looks, scenes, spaces and timelines.

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/frame_array.h"
#include "output/layout.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "project/preset_template_state.h"
#include "project/project_upgrade.h"
#include "ru_dev/presets/preset_template_numbers.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tags/tag_set.h"
#include "output/fixture_model_key.h"
#include "os/debug_print.h"

namespace ProjectUpgrade {

namespace upgrade_programming_detail {

// Upgrades the programming side of an old project: groups, layouts, spaces, scenes, timelines,
// looks, compositions and frame arrays. The public fixups share little beyond the database; the
// project's version decides which of their steps run, and helpers in the detail namespace do the
// larger conversions. Many steps read through one view and change objects through separate edits,
// and they ask for the current view where they must see what an earlier step added or removed. A
// pixel matrix and its fixture sampler are created and removed as a pair under one id, and that
// pairing has to be kept.
constexpr Archive::ObjectId ALL_PIXEL_MATRICES_GROUP = 2;
// Also serves as the mark for no single space in fixtureSpaces and commonSpace.
constexpr Archive::ObjectId NO_LAYOUT = -1;
constexpr int32_t NO_FRAME_ARRAY = -1;
// Frame arrays from this id on belong to no timeline element of an old project.
constexpr int32_t TRACKED_FRAME_ARRAY_LIMIT = 1000;

// Fixture id -> the space its instances lie in; -1 for a fixture placed in two spaces.
std::map<Archive::ObjectId, Archive::ObjectId> fixtureSpaces(Archive::DatabaseId databaseId)
{
    std::map<Archive::ObjectId, Archive::ObjectId> result;
    auto it = Archive::iterate<FixtureInstance>(databaseId);
    while (it.advance()) {
        // The first instance sets the space, and emplace leaves an existing entry alone. A later
        // instance in another space turns the entry into -1, and it stays -1 whatever follows.
        // Fixtures without an instance have no entry at all.
        const auto [entry, inserted] = result.emplace(it->fixtureId, it->location.spaceId);
        if (!inserted && entry->second != it->location.spaceId)
            entry->second = NO_LAYOUT;
    }
    return result;
}

// The one space all members of a plain group lie in; -1 when they lie in several, when
// any member is not a placed fixture, and for a group without members.
Archive::ObjectId commonSpace(const Group& group, const std::map<Archive::ObjectId, Archive::ObjectId>& spaces)
{
    Archive::ObjectId common = NO_LAYOUT;
    for (const FixOrGroupKey& key : group.keys) {
        // Starts as unplaced for each key, so members of other kinds and fixtures missing from the
        // map fail the test below in the same way as a fixture in two spaces.
        Archive::ObjectId space = NO_LAYOUT;
        if (key.kind() == FixOrGroupKey::Kind::Fixture || key.kind() == FixOrGroupKey::Kind::DaliFixture) {
            const auto found = spaces.find(key.objectId());
            if (found != spaces.end())
                space = found->second;
        }
        // One failing member decides for the whole group. Members in spaces 3, 3 and 5 set common
        // to 3, pass once more, and then return -1 at the third.
        if (space == NO_LAYOUT || (common != NO_LAYOUT && space != common))
            return NO_LAYOUT;
        common = space;
    }
    return common;
}

// Rebuilds the kind-7 keys of a look's fragments; whether the look held any.
bool refreshLookKeys(Archive::DatabaseId databaseId, const Look& source, Look& target)
{
    // Copying everything first carries over the parts of the look that are not fragments; the
    // fragments are then rebuilt one by one.
    target = source;
    target.fragments.clear();
    bool found = false;
    for (const LookFragment& fragment : source.fragments) {
        LookFragment copy = fragment;
        copy.element.linkedRows.clear();
        for (const FixOrGroupKey& key : fragment.element.linkedRows) {
            // The result says that such a key was seen, not that it changed, so callers may write
            // back a look that is equal to the old one.
            if (key.kind() == FixOrGroupKey::Kind::DaliFixture)
                found = true;
            copy.element.linkedRows.insert(refreshDaliKey(databaseId, key));
        }
        target.appendFragment(copy);
    }
    return found;
}

// Repeats the first corner at the end of an outline, so that (0,0), (4,0), (4,3) gains a second
// (0,0). Empty and already closed outlines are skipped, which makes a second run harmless.
void closeSpaceOutlines(Archive::DatabaseId databaseId)
{
    auto it = Archive::iterateForEdit<Space>(databaseId);
    while (it.advance()) {
        const std::vector<QPointF>& outline = it->outline;
        if (outline.empty() || outline.back() == outline.front())
            continue;
        auto space = it.edit();
        space->outline.push_back(space->outline.front());
    }
}

// Layouts of old projects were drawn in whole millimetres and had no space; each layout
// that no video controller uses gets the space of the same id, its old rectangle.
void convertLayoutsToSpaces(Archive::DatabaseId databaseId, const RunState& state)
{
    auto it = Archive::iterate<Layout>(databaseId);
    while (it.advance()) {
        const Archive::ObjectId layoutId = it->objectId();
        if (state.controllerLayouts.count(layoutId) != 0)
            continue;
        const QSize stored = it->properties().size;
        auto layout = Archive::edit<Layout>(layoutId, databaseId);
        // Only the layout grows by ten; the space below is built from the stored size. A layout of
        // 400 by 300 becomes 4000 by 3000, while its space keeps an outline of 400 by 300.
        layout->properties().size = stored * 10.0;
        layout->setGridSpacing(it->properties().gridSpacing * 10);
        // The layout's last field names its root space.
        layout->setExtraInt(layoutId);
        // A space that already has this id is kept as it is, and the layout, converted above,
        // simply refers to it.
        if (Archive::getCurrent<Space>(layoutId, databaseId))
            continue;
        auto space = Archive::ObjectPtr<Space>::fromNewObject(new Space(), 0, 0);
        space->userId = UserObjectId(it->userObjectId().number(), QString());
        // Four corners without a repeated first one; closing an outline is the job of
        // closeSpaceOutlines.
        space->outline = {QPointF(0, 0), QPointF(stored.width(), 0), QPointF(stored.width(), stored.height()),
                          QPointF(0, stored.height())};
        // The wanted id is passed in, because the layout already names its root space by this
        // number.
        Archive::ObjectId spaceId = layoutId;
        Archive::add(Space::ARRAY_ID, spaceId, space, databaseId);
    }
}

// Frame arrays of these versions named no owner: each takes the pixel matrix of the
// element that renders into it.
void ownFrameArraysByTheirMatrices(Archive::DatabaseId databaseId)
{
    auto timelines = Archive::iterate<Timeline>(databaseId);
    while (timelines.advance()) {
        for (const TimelineFragment& fragment : timelines->getElements()) {
            const int32_t frameArrayId = fragment.getFrameArrayId();
            if (frameArrayId == NO_FRAME_ARRAY)
                continue;
            // An id whose frame array cannot be edited is passed over. Where several elements
            // share a frame array, the last one visited sets the target.
            if (auto frameArray = Archive::edit<FrameArray>(frameArrayId, databaseId))
                frameArray->setTarget(FrameArray::PIXEL_MATRIX_ARRAY, fragment.getTimelineEl().singleTargetId());
        }
    }
}

// Both ends matter: the lower bound rejects -1, the mark for no frame array, and the upper bound
// keeps ids from 1000 on out of reuse and removal.
bool isTrackedFrameArray(int32_t frameArrayId)
{
    return frameArrayId >= 0 && frameArrayId < TRACKED_FRAME_ARRAY_LIMIT;
}

// Old projects could let two elements render into one frame array, each overwriting the
// other's frames. Every element after the first takes a frame array of its own: one that
// no element uses, else a new one; frame arrays no element uses are then removed.
void unshareFrameArrays(Archive::DatabaseId databaseId)
{
    // All timelines are read before anything is reassigned, so that a frame array used only by a
    // later timeline is not mistaken for a spare one.
    std::set<int32_t> used;
    auto timelines = Archive::iterate<Timeline>(databaseId);
    while (timelines.advance()) {
        for (const TimelineFragment& fragment : timelines->getElements()) {
            if (isTrackedFrameArray(fragment.getFrameArrayId()))
                used.insert(fragment.getFrameArrayId());
        }
    }
    std::set<int32_t> spare;
    auto frameArrays = Archive::iterate<FrameArray>(databaseId);
    while (frameArrays.advance()) {
        const int32_t frameArrayId = frameArrays->objectId();
        if (isTrackedFrameArray(frameArrayId) && used.count(frameArrayId) == 0)
            spare.insert(frameArrayId);
    }

    std::set<int32_t> seen;
    auto editable = Archive::iterateForEdit<Timeline>(databaseId);
    while (editable.advance()) {
        // Stays null until an element needs a new id, so each timeline is opened for editing at
        // most once and unaffected ones not at all.
        Archive::ObjectPtr<Timeline> timeline;
        for (const TimelineFragment& fragment : editable->getElements()) {
            const int32_t frameArrayId = fragment.getFrameArrayId();
            if (!isTrackedFrameArray(frameArrayId))
                continue;
            const bool exists = bool(Archive::getCurrent<FrameArray>(frameArrayId, databaseId));
            // The first element to name an existing frame array keeps it. The insert fails for
            // later elements, and an id without a frame array never gets that far; both cases go
            // on to a replacement.
            if (exists && seen.insert(frameArrayId).second)
                continue;
            int32_t replacement = NO_FRAME_ARRAY;
            if (!spare.empty()) {
                // A reused id leaves the set at once, so it is neither given out twice nor removed
                // at the end. If three elements share 7 and only 9 is spare, the first keeps 7,
                // the second takes 9, and the third gets a new frame array.
                replacement = *spare.begin();
                spare.erase(spare.begin());
            } else {
                const auto [targetArray, targetObject] = fragment.getTimelineEl().targetKey();
                auto frameArray =
                    Archive::ObjectPtr<FrameArray>::fromNewObject(new FrameArray(targetArray, targetObject), 0, 0);
                Archive::ObjectId newId = Archive::INVALID_OBJECT;
                Archive::add(FrameArray::ARRAY_ID, newId, frameArray, databaseId);
                // The add call writes the id it assigned into newId, which is why the id is read
                // only afterwards.
                replacement = newId;
            }
            if (!timeline)
                timeline = editable.edit();
            timeline->setElementFrameArrayId(fragment.getId(), replacement);
        }
    }
    // What is left was neither used by an element at the start nor handed out above.
    for (int32_t frameArrayId : spare)
        removeIfPresent(FrameArray::ARRAY_ID, frameArrayId, databaseId);
}

} // namespace upgrade_programming_detail

// Rebuilds a DALI key with the colour type its fixture has now. Other keys come back unchanged, so
// callers can compare result and input to see whether anything has to be written. A missing
// fixture gives NOT_DALI as the colour type.
FixOrGroupKey refreshDaliKey(Archive::DatabaseId databaseId, const FixOrGroupKey& key)
{
    if (key.kind() != FixOrGroupKey::Kind::DaliFixture)
        return key;
    const auto fixture = Archive::getCurrent<Fixture>(key.objectId(), databaseId);
    return FixOrGroupKey::daliFixture(key.objectId(), fixture ? fixture->daliColourType : Fixture::NOT_DALI);
}

// True for a plain fixture key whose fixture is gone or is a DALI fixture, which a key of the DALI
// kind would have to name. Keys of other kinds are never stale here.
bool isStaleFixtureMember(Archive::DatabaseId databaseId, const FixOrGroupKey& key)
{
    if (key.kind() != FixOrGroupKey::Kind::Fixture)
        return false;
    const auto fixture = Archive::get<Fixture>(key.objectId(), databaseId);
    return !fixture || fixture->daliColourType != Fixture::NOT_DALI;
}

// The caller must pass a group that is open for editing, since the new id is stored in it at the
// end.
void createGroupPixelMatrix(Archive::DatabaseId databaseId, Group& group)
{
    // The matrix and its sampler share one ObjectId. An orphan sampler left by an older
    // file may sit on the id the matrix array would hand out next, so the id is one that
    // is free in both arrays in the calling thread's view.
    const auto capacity = Archive::ObjectId(std::max(
        0, std::min(Archive::arrayCapacity(PixelMatrix::ARRAY_ID, databaseId),
                    Archive::arrayCapacity(FixtureSampler::ARRAY_ID, databaseId))));
    // Takes the lowest id free in both arrays. With matrices on 0 and 1 and an orphan sampler on
    // 2, the result is 3.
    Archive::ObjectId id = 0;
    while (id < capacity && (Archive::getCurrent(PixelMatrix::ARRAY_ID, id, databaseId) ||
                             Archive::getCurrent(FixtureSampler::ARRAY_ID, id, databaseId)))
        ++id;
    // Thrown before anything is added, so a full array leaves no half-made pair and the group
    // keeps its old matrix id.
    if (id >= capacity)
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, PixelMatrix::ARRAY_ID, databaseId);
    auto matrix = Archive::ObjectPtr<PixelMatrix>::fromNewObject(new PixelMatrix(), 0, 0);
    Archive::ObjectId matrixId = id;
    Archive::add(PixelMatrix::ARRAY_ID, matrixId, matrix, databaseId);
    auto sampler = Archive::ObjectPtr<FixtureSampler>::fromNewObject(new FixtureSampler(), 0, 0);
    // The sampler asks for the id that the matrix received, which keeps the two together.
    Archive::ObjectId samplerId = matrixId;
    Archive::add(FixtureSampler::ARRAY_ID, samplerId, sampler, databaseId);
    group.setPixelMatrixId(matrixId);
}

// Resets the matrix reference of spaces whose matrix no longer exists. It has to run after
// matrices are removed, and it checks the current view so that those removals count.
void fixupSpacePixelMatrices(Archive::DatabaseId databaseId)
{
    auto it = Archive::iterate<Space>(databaseId);
    while (it.advance()) {
        const uint32_t matrixId = it->pixelMatrixId;
        const bool present = matrixId != Space::NO_PIXEL_MATRIX &&
                             Archive::getCurrent<PixelMatrix>(Archive::ObjectId(matrixId), databaseId);
        if (present)
            continue;
        if (auto space = Archive::edit<Space>(it->objectId(), databaseId))
            space->pixelMatrixId = Space::NO_PIXEL_MATRIX;
    }
}

void fixupGroup(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_programming_detail;
    if (version >= 731)
        return;
    const std::map<Archive::ObjectId, Archive::ObjectId> spaces = fixtureSpaces(databaseId);
    auto it = Archive::iterate<Group>(databaseId);
    while (it.advance()) {
        const Group& stored = *it;
        const Archive::ObjectId groupId = stored.objectId();
        // Read once before any edit, because the member cleanup further down must still treat a
        // group as plain after it has become a space group.
        const bool wasPlain = stored.isPlainGroup();
        if (version < 696 && wasPlain) {
            // A plain group that cannot become a space group stays a plain group: it is the
            // user's selection, and dropping it would lose it.
            const Archive::ObjectId space = commonSpace(stored, spaces);
            if (space != NO_LAYOUT) {
                auto group = Archive::edit<Group>(groupId, databaseId);
                group->makeSpaceGroup(space);
                createGroupPixelMatrix(databaseId, *group);
            }
        }
        // Meant for groups that were space groups already. One converted just above has received
        // its matrix there.
        if (stored.isSpaceGroup() && stored.pixelMatrixId() == -1) {
            if (auto group = Archive::edit<Group>(groupId, databaseId))
                createGroupPixelMatrix(databaseId, *group);
        }
        // Only models that the key class reports as legacy are replaced; other fixture type groups
        // are not opened for editing.
        if (version < 273 && stored.kind() == GroupKind::FixtureType) {
            FixtureModelKey replacement;
            if (FixtureModelKey::isLegacyModel(stored.fixtureModelKey(), replacement)) {
                if (auto group = Archive::edit<Group>(groupId, databaseId))
                    group->setFixtureModelKey(replacement);
            }
        }
        if (version <= 621 && wasPlain) {
            // The members are tested on the stored group first, so that a group without stale
            // members is not edited for nothing.
            const bool anyStale = std::any_of(stored.keys.begin(), stored.keys.end(), [&](const FixOrGroupKey& key) {
                return isStaleFixtureMember(databaseId, key);
            });
            if (anyStale) {
                if (auto group = Archive::edit<Group>(groupId, databaseId))
                    group->removeKeysIf(
                        [databaseId](const FixOrGroupKey& key) { return isStaleFixtureMember(databaseId, key); });
            }
        }
    }
}

// The version picks one of two paths: below 300 layouts become spaces, and from 300 to 308
// unlisted pixel matrices are removed. Scenes below 357 and outlines below 431 follow on either
// path.
void fixupLayoutsAndSpaces(uint16_t version, Archive::DatabaseId databaseId, const RunState& state)
{
    using namespace upgrade_programming_detail;
    if (version < 300) {
        convertLayoutsToSpaces(databaseId, state);
    } else if (version < 309) {
        std::set<Archive::ObjectId> listed;
        // The keys of this group decide which pixel matrices survive; keys of other kinds in it
        // are ignored.
        if (const auto group = Archive::get<Group>(ALL_PIXEL_MATRICES_GROUP, databaseId)) {
            for (const FixOrGroupKey& key : group->keys) {
                if (key.kind() == FixOrGroupKey::Kind::PixelMatrix)
                    listed.insert(key.objectId());
            }
        }
        // The ids are collected first and removed afterwards, so that the iteration does not run
        // over an array that is being emptied.
        std::vector<Archive::ObjectId> unlisted;
        auto it = Archive::iterate<PixelMatrix>(databaseId);
        while (it.advance()) {
            if (listed.count(it->objectId()) == 0)
                unlisted.push_back(it->objectId());
        }
        for (Archive::ObjectId matrixId : unlisted) {
            removeIfPresent(PixelMatrix::ARRAY_ID, matrixId, databaseId);
            // The sampler shares the id of its matrix and would otherwise remain as an orphan.
            removeIfPresent(FixtureSampler::ARRAY_ID, matrixId, databaseId);
        }
        fixupSpacePixelMatrices(databaseId);
    }
    if (version < 357) {
        // The current view, so that the spaces just made from layouts get their scene too.
        std::vector<Archive::ObjectId> spaceIds;
        auto it = Archive::iterateCurrent<Space>(databaseId);
        while (it.advance())
            spaceIds.push_back(it->objectId());
        for (Archive::ObjectId spaceId : spaceIds) {
            // The content is created before the scene because the scene stores its id.
            auto content = Archive::create<StaticScene>(databaseId);
            auto scene = Archive::ObjectPtr<Scene>::fromNewObject(new Scene(), 0, 0);
            scene->type = Scene::StaticContent;
            scene->location.spaceId = spaceId;
            scene->contentId = content->objectId();
            Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
            Archive::add(Scene::ARRAY_ID, sceneId, scene, databaseId);
        }
    }
    if (version < 431)
        closeSpaceOutlines(databaseId);
}

void fixupScenesAndTimelines(uint16_t version, Archive::DatabaseId databaseId)
{
    if (version < 401) {
        std::set<uint32_t> defaultTags;
        auto sets = Archive::iterate<TagSet>(databaseId);
        while (sets.advance()) {
            const TagSet::Type kind = sets->type();
            // Only the default tags of emergency and rotary dial sets are taken off the scenes;
            // default tags of other sets stay.
            if ((kind == TagSet::Type::Emergency || kind == TagSet::Type::RotaryDial) &&
                sets->defaultTag() != Archive::INVALID_OBJECT)
                defaultTags.insert(uint32_t(sets->defaultTag()));
        }
        if (!defaultTags.empty())
            removeTagsFromScenes(defaultTags, databaseId);
    }
    if (version < 505) {
        auto scenes = Archive::iterate<Scene>(databaseId);
        while (scenes.advance()) {
            if (scenes->type != Scene::Timeline)
                continue;
            if (auto timeline = Archive::edit<Timeline>(scenes->contentId, databaseId)) {
                // Looping is switched off and the track end flag switched on, while the other
                // flags keep their values. Repeating this for a timeline that two scenes share
                // changes nothing more.
                timeline->options.flags &= ~TimelineOptions::LOOPING_BIT;
                timeline->options.flags |= TimelineOptions::TRACK_END_BIT;
            }
        }
    }
    if (version < 710) {
        auto state = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID, databaseId);
        // Leaving here skips just the template numbers, since this is the last step of the
        // function.
        if (!state)
            return;
        auto scenes = Archive::iterate<Scene>(databaseId);
        while (scenes.advance()) {
            if (scenes->type != Scene::Static)
                continue;
            // A project whose numbers ran out leaves the scene without a template rather
            // than giving it a number another template holds.
            PresetTemplates::enterTemplateNumber(*state, scenePresetTemplateId(scenes->objectId()));
        }
    }
}

// Refreshes DALI keys in the three places that hold them: group members, looks of static scenes
// and looks of cues.
void fixupElementKeys(uint16_t version, Archive::DatabaseId databaseId, RunState& /*state*/)
{
    using namespace upgrade_programming_detail;
    if (version >= 150)
        return;
    auto groups = Archive::iterate<Group>(databaseId);
    while (groups.advance()) {
        for (const FixOrGroupKey& key : groups->keys) {
            const FixOrGroupKey refreshed = refreshDaliKey(databaseId, key);
            if (refreshed == key)
                continue;
            auto group = Archive::edit<Group>(groups->objectId(), databaseId);
            // The removal returns the old position, and the new key goes back in there, so the
            // order of the members is kept.
            const int position = group->removeKey(key);
            group->insertKey(refreshed, position);
        }
    }
    auto scenes = Archive::iterate<StaticScene>(databaseId);
    while (scenes.advance()) {
        Look refreshed;
        if (refreshLookKeys(databaseId, scenes->look, refreshed)) {
            if (auto scene = Archive::edit<StaticScene>(scenes->objectId(), databaseId))
                scene->look = refreshed;
        }
    }
    auto cuelists = Archive::iterate<Cuelist>(databaseId);
    while (cuelists.advance()) {
        // The cue is addressed by index, because the look is read from one object and written to
        // the same cue of the edited one.
        for (size_t i = 0; i < cuelists->cues.size(); ++i) {
            Look refreshed;
            if (!refreshLookKeys(databaseId, cuelists->cues[i].cueLook, refreshed))
                continue;
            if (auto cuelist = Archive::edit<Cuelist>(cuelists->objectId(), databaseId))
                cuelist->cues[i].cueLook = refreshed;
        }
    }
}

// Changes nothing in the project and only reports. Scenes with an empty value list are passed over
// in silence, and one that no longer exists is reported with an empty name and number -1.
void fixupStaticScenes(uint16_t, Archive::DatabaseId databaseId, const RunState&, const LegacyStreamedData* legacy)
{
    // Looks no longer keep per-element parameter maps or function-flagged elements, so
    // the values that old static scenes left beside their looks have nowhere to go; the
    // file format stays as it is and each scene that loses values says so in one line.
    const auto* section = legacy ? legacy->findSection<StaticSceneLegacySection>() : nullptr;
    if (!section)
        return;
    for (const auto& [sceneId, values] : section->daliSceneValues) {
        if (values.empty())
            continue;
        const auto scene = Archive::get<StaticScene>(sceneId, databaseId);
        const QString name = scene ? scene->userId.name() : QString();
        debugPrint("Upgrade: static scene %u \"%s\" (number %d) drops the values of %zu elements that it kept "
                   "beside its look\n",
                   unsigned(sceneId), qPrintable(name), scene ? int(scene->userId.number()) : -1, values.size());
    }
}

// Gives each Zmv controller of a project below version 82 its own composition, then tells the
// timelines which composition belongs to which controller.
void fixupVideoControllers(uint16_t version, Archive::DatabaseId databaseId)
{
    if (version >= 82)
        return;
    const QSize videoSize(1920, 1080);
    std::map<uint16_t, int32_t> compositions;
    auto controllers = Archive::iterate<Controller>(databaseId);
    while (controllers.advance()) {
        if (controllers->kind() != Controller::Zmv)
            continue;
        QSize size = videoSize;
        // Width and height are limited separately: a layout of 2500 by 800 gives 1920 by 800.
        // Without a layout the full 1920 by 1080 is used.
        if (const auto layout = Archive::get<Layout>(Archive::ObjectId(controllers->pixtureContainerId()), databaseId))
            size = layout->properties().size.boundedTo(videoSize);
        auto composition = Archive::ObjectPtr<Composition>::fromNewObject(new Composition(), 0, 0);
        composition->controllerId = controllers->objectId();
        composition->contentTargets[0].size = size;
        Archive::ObjectId compositionId = Archive::INVALID_OBJECT;
        Archive::add(Composition::ARRAY_ID, compositionId, composition, databaseId);
        compositions[uint16_t(controllers->objectId())] = compositionId;
    }
    // Without such a controller there is nothing to assign, and the timelines are not opened for
    // editing.
    if (compositions.empty())
        return;
    auto timelines = Archive::iterateForEdit<Timeline>(databaseId);
    while (timelines.advance())
        timelines.edit()->assignCompositions(compositions);
}

void fixupFrameArrays(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_programming_detail;
    // Owners are set before frame arrays are separated. Version 111 and version 122 run both
    // steps, version 115 only the second, and version 503 neither.
    if (version < 112 || (version >= 120 && version <= 124))
        ownFrameArraysByTheirMatrices(databaseId);
    if (version < 503)
        unshareFrameArrays(databaseId);
}

} // namespace ProjectUpgrade
