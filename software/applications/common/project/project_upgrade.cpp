/*
 * Brings a database stored by an earlier version up to date through a fixed sequence of steps,
 * which are gated by the stored version or receive it. A RunState travels along the sequence:
 * scans record controller layouts, fixtures and a flag in it, and later steps receive them. What
 * the readers of old layouts left behind arrives separately as legacy data, which may be null. The
 * order in the driver therefore matters, and a scan has to stay ahead of the steps that use its
 * result.
 */
#include "project/project_upgrade.h"

#include <optional>
#include <vector>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "interface/interface_theme.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/layout_properties.h"
#include "output/media_clip.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "project/pellix_editor_project.h"
#include "project/project_defaults.h"
#include "project/resource_migration.h"
#include "view_states/tab_bar_view_states.h"

namespace ProjectUpgrade {

namespace upgrade_driver_detail {

// This and the next two limits are exclusive: layouts 0 to 29, fixtures 0 to 1999 and controllers
// 0 to 39 are tracked, and higher ids are passed over.
constexpr Archive::ObjectId CONTROLLER_LAYOUT_LIMIT = 30;
constexpr Archive::ObjectId TRACKED_FIXTURE_LIMIT = 2000;
constexpr Archive::ObjectId TRACKED_CONTROLLER_LIMIT = 40;
constexpr Archive::ObjectId OLD_GROUP_ID = 4;

// The resource step reads what the readers of old layouts left behind.
void migrateResources(Archive::DatabaseId databaseId, uint16_t version, const LegacyStreamedData* legacy,
                      const QString& workingFolder)
{
    if (version >= ResourceMigration::UUID_RESOURCES_VERSION)
        return;
    // Stays unset when the project has no key table, which the migration can tell apart from a
    // table that is present but empty.
    std::optional<ResourceMigration::KeyTable> keys;
    if (const auto table = Archive::get<ResourceKeys>(ResourceKeys::OBJECT_ID, databaseId)) {
        keys.emplace();
        for (const auto& [number, text] : table->keys)
            (*keys)[int32_t(number)] = text;
    }
    std::vector<ResourceMigration::OldBackground> backgrounds;
    std::map<Archive::ObjectId, int32_t> clipKeys;
    // Without legacy data both containers stay empty and the migration still runs.
    if (legacy) {
        if (const auto* layouts = legacy->findSection<LayoutPropertiesLegacy>()) {
            for (const auto& [owner, background] : layouts->resourceKeyBackgrounds)
                backgrounds.push_back({owner.first, owner.second, background.resourceKey, background.value});
        }
        if (const auto* clips = legacy->findSection<MediaClipLegacySection>()) {
            for (const auto& [clipId, reference] : clips->formerReferences)
                clipKeys[clipId] = int32_t(reference);
        }
    }
    ResourceMigration(workingFolder, databaseId).run(version, keys, backgrounds, clipKeys);
}

void collectControllerLayouts(Archive::DatabaseId databaseId, RunState& state)
{
    auto it = Archive::iterate<Controller>(databaseId);
    while (it.advance()) {
        if (it->kind() != Controller::Zmv && it->kind() != Controller::ZmvPlus)
            continue;
        const uint32_t layout = it->pixtureContainerId();
        // Compared as the full 32-bit value before the cast: 29 is recorded, 30 and 0xFFFFFFFF are
        // not.
        if (layout < uint32_t(CONTROLLER_LAYOUT_LIMIT))
            state.controllerLayouts.insert(Archive::ObjectId(layout));
    }
}

void collectIndexedFixtures(Archive::DatabaseId databaseId, uint16_t version, RunState& state)
{
    auto it = Archive::iterateCurrent<Fixture>(databaseId);
    while (it.advance()) {
        const Fixture& fixture = *it;
        if (fixture.daliColourType == Fixture::NOT_DALI)
            continue;
        const Archive::ObjectId fixtureId = fixture.objectId();
        // The limit applies to this set only; the table below takes fixtures of higher ids too.
        if (fixtureId < TRACKED_FIXTURE_LIMIT)
            state.elementIndexedFixtures.insert(fixtureId);
        // Versions 300 to 500 fill only the set above. Where two fixtures share a type and user
        // number, the one visited last replaces the earlier entry.
        if (version <= 299)
            state.fixturesByType[fixture.fixtureType][fixture.userId.number()] =
                FixOrGroupKey::daliFixture(uint16_t(fixtureId), fixture.daliColourType);
    }
}

bool compositionHasAdditionalTargets(Archive::DatabaseId databaseId)
{
    auto it = Archive::iterate<Composition>(databaseId);
    while (it.advance()) {
        // Entries at outputs 0 and 1 do not count; the first hit at 2 to 7 ends the whole scan.
        for (uint8_t output = 2; output <= 7; ++output) {
            if (it->hasEntry(output))
                return true;
        }
    }
    return false;
}

} // namespace upgrade_driver_detail

// An absent object is no error: nothing is removed and the result is false. The lookup goes
// through getCurrent, so it also finds an object added earlier in the same edit context.
bool removeIfPresent(Archive::ArrayId arrayId, Archive::ObjectId objectId, Archive::DatabaseId databaseId)
{
    const Archive::ConstObjectPtr<Archive::ObjectBase> object = Archive::getCurrent(arrayId, objectId, databaseId);
    if (!object)
        return false;
    Archive::remove(arrayId, object, databaseId);
    return true;
}

bool isMissing(Archive::ArrayId arrayId, Archive::ObjectId objectId, Archive::DatabaseId databaseId)
{
    // The slot count bounds the id before the lookup. With 5 slots, id 5 is missing without asking
    // the archive, while id 4 is missing only if its slot yields no object.
    const int32_t slotTotal = Archive::slotCount(arrayId, databaseId);
    if (slotTotal <= 0 || objectId >= Archive::ObjectId(slotTotal))
        return true;
    return !Archive::get(arrayId, objectId, databaseId);
}

// Works in two passes: the first notes which controllers already own a Dvi universe, the second
// adds one to each qualifying controller that has none. A controller gets at most one here.
void addControllerUniverses(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_driver_detail;
    if (version >= 272)
        return;
    std::set<uint32_t> owning;
    auto universes = Archive::iterate<Universe>(databaseId);
    while (universes.advance()) {
        if (universes->address().kind() == UniverseAddress::Dvi && universes->ownerValue() < uint32_t(TRACKED_CONTROLLER_LIMIT))
            owning.insert(universes->ownerValue());
    }
    auto controllers = Archive::iterate<Controller>(databaseId);
    while (controllers.advance()) {
        const Archive::ObjectId controllerId = controllers->objectId();
        // Ids from 40 up are skipped because the first pass records no owners there, so an
        // existing universe would go unnoticed.
        if (controllerId >= TRACKED_CONTROLLER_LIMIT || owning.count(uint32_t(controllerId)) != 0)
            continue;
        // Optional because 0 is a real universe number. An HvsX with a pixel matrix gets 0 up to
        // version 152 only; a ZmvPlus with its flag set gets 1 at any version below 272.
        std::optional<uint32_t> number;
        if (version <= 152 && controllers->kind() == Controller::HvsX && controllers->dviPixelMatrix() != 0xFFFFFFFFu)
            number = 0;
        else if (controllers->kind() == Controller::ZmvPlus && controllers->kind4or5Flag())
            number = 1;
        if (!number)
            continue;
        auto universe = Archive::ObjectPtr<Universe>::fromNewObject(
            new Universe(uint32_t(controllerId), UniverseAddress(UniverseAddress::Dvi, *number)), 0, 0);
        // INVALID_OBJECT makes the archive allocate a new object number instead of using a fixed
        // place.
        Archive::ObjectId newId = Archive::INVALID_OBJECT;
        Archive::add(Universe::ARRAY_ID, newId, universe, databaseId);
    }
}

// Opens and commits no edit context here, yet createPlaybackGroups needs one open on the calling
// thread.
void run(Archive::DatabaseId databaseId, uint16_t storedVersion, const std::shared_ptr<LegacyStreamedData>& legacyData,
         const QString& workingFolder, const void* /*reserved*/, const Libraries& libraries)
{
    using namespace upgrade_driver_detail;
    const uint16_t v = storedVersion;
    const LegacyStreamedData* legacy = legacyData.get();
    RunState state;

    migrateResources(databaseId, v, legacy, workingFolder);
    // Has to precede fixupLayoutsAndSpaces, the first step that receives the state.
    if (v <= 299)
        collectControllerLayouts(databaseId, state);
    fixupPowerSupplies(v, databaseId, libraries, legacy);
    fixupLayoutsAndSpaces(v, databaseId, state);
    fixupAstronomicalEnds(v, databaseId);
    fixupTagSets(v, databaseId);
    fixupScenesAndTimelines(v, databaseId);
    fixupStations(v, databaseId);
    // createPlaybackGroups adds its eight groups without looking for existing ones, so this
    // version test alone keeps them from being doubled: 522 gets them, 523 does not.
    if (v < 523)
        ProjectDefaults::createPlaybackGroups(databaseId);
    if (v < 27)
        removeIfPresent(Group::ARRAY_ID, OLD_GROUP_ID, databaseId);
    if (v < 141) {
        if (Archive::getCurrent<IoMManagerState>(IoMManagerState::OBJECT_ID, databaseId))
            removeIfPresent(IoMManagerState::ARRAY_ID, IoMManagerState::OBJECT_ID, databaseId);
    }
    fixupFixtureTypes(v, databaseId, libraries, legacy);
    fixupDimmerElements(v, databaseId, legacy);
    // Scans the fixtures after the two fixture steps above and ahead of fixupFixtureTypeGroups,
    // the next step to receive the state.
    if (v < 501)
        collectIndexedFixtures(databaseId, v, state);
    fixupPlacedFixtures(v, databaseId);
    fixupGroup(v, databaseId);
    fixupPixelMatrixCells(v, databaseId);
    fixupDaliInterfaces(v, databaseId, legacy);
    fixupUniversePatch(v, databaseId, legacy);
    // Runs whatever the stored version, after the step for the matrix cells.
    PixelMatrix::rebuildAllLayouts(databaseId);
    fixupProjectProperties(v, databaseId);
    fixupBetaFixtureTypes(v, databaseId, libraries);
    fixupFixtureTypeGroups(v, databaseId, state);
    fixupStaticScenes(v, databaseId, state, legacy);
    fixupPixtureContainers(v, databaseId, legacy);
    fixupViewStates(v, databaseId, state);
    fixupPageSwitchers(v, databaseId);
    fixupPageActions(v, databaseId, legacy);
    fixupCompositionActions(v, databaseId, legacy);
    fixupInterfaceFonts(v, databaseId);
    fixupElementKeys(v, databaseId, state);
    fixupVideoControllers(v, databaseId);
    fixupAdjustments(v, databaseId, legacy);
    fixupFrameArrays(v, databaseId);
    // The version test comes first, so projects from 200 on are spared the scan. The flag must be
    // set before the trigger and feature steps below, which receive the state.
    if (v < 200 && compositionHasAdditionalTargets(databaseId))
        state.additionalTargetsFlag = true;
    fixupTriggers(v, databaseId, state);
    fixupTriggerActions(v, databaseId, state, legacy);
    fixupFeatures(v, databaseId, state);
    addControllerUniverses(v, databaseId);
}

void upgradeOpenedProject(PellixEditorProject& project, uint16_t storedVersion, const Libraries& libraries)
{
    // Zero means there is nothing to upgrade. Without this return, 0 would pass each "below
    // version n" test in run and set off even the oldest steps.
    if (storedVersion == 0)
        return;
    run(project.databaseId(), storedVersion, project.legacyStreamedData(), project.folderPath(), nullptr, libraries);
}

} // namespace ProjectUpgrade
