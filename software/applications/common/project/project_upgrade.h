#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"
#include "output/fix_or_group_key.h"

class AbstractTabBarState;
class GuiFeatures;
class Group;
class LegacyStreamedData;
class PellixEditorProject;

// Brings the object database of a project saved by an older stream version up to the
// current data model, in place, inside the edit context that the opening opened for it.
// One fixed sequence of fix-ups runs; each tests the stored version itself, so a project
// saved with the current version passes the version-gated ones unchanged. Failures leave
// as Archive::archive_exception; the caller's context is then not committed.
namespace ProjectUpgrade {

// The stream version new projects are written with.
constexpr uint16_t CURRENT_VERSION = 791;

// What the upgrade asks of the libraries of the application. Either may be empty.
struct Libraries
{
    // The manufacturer's name of a fixture-type key's manufacturer id.
    std::function<QString(uint16_t manufacturerId)> manufacturerName;
    // The type text of a KiNET power-supply type of the library by its name, empty when
    // the library does not know it.
    std::function<QString(const QString& typeName)> powerSupplyTypeText;
    // Shows a warning that does not stop the upgrade (the application: a modal critical
    // message box over the active window).
    std::function<void(const QString& title, const QString& text)> warn;
};

// The sets that the driver and its fix-ups hand to later steps within one run.
struct RunState
{
    // Layout ids 0..29 that controllers of kinds 4 and 5 held (stored version 299 or below).
    std::set<Archive::ObjectId> controllerLayouts;
    // Fixture ids below 2000 with a dimmer-element index (stored version below 501).
    std::set<Archive::ObjectId> elementIndexedFixtures;
    // Fixture-type id -> user number -> key of the fixture (stored version 299 or below).
    std::map<Archive::ObjectId, std::map<uint32_t, FixOrGroupKey>> fixturesByType;
    std::map<uint16_t, Archive::ObjectId> triggerNumbers;
    bool daliCommandFlag = false;
    bool additionalTargetsFlag = false;
};

// The whole upgrade. legacy may be null (nothing was recorded while reading).
void run(Archive::DatabaseId databaseId, uint16_t storedVersion, const std::shared_ptr<LegacyStreamedData>& legacy,
         const QString& workingFolder, const void* reserved, const Libraries& libraries);

// The application's upgrade of an opened project, inside the opening's edit context: the
// whole upgrade over the project's database with the data its readers left, unless the
// project is new (stored version 0). The caller then runs its post-open step.
void upgradeOpenedProject(PellixEditorProject& project, uint16_t storedVersion, const Libraries& libraries);

// Removes the object when the calling thread's view still holds it; an object that is
// already gone is skipped, so an upgrade never fails on what an older file already lacks.
// Whether something was removed.
bool removeIfPresent(Archive::ArrayId arrayId, Archive::ObjectId objectId, Archive::DatabaseId databaseId);

// Fixture types and fixtures.
void fixupFixtureTypes(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries,
                       const LegacyStreamedData* legacy);
void fixupDimmerElements(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
void fixupPlacedFixtures(uint16_t version, Archive::DatabaseId databaseId);
void fixupPixelMatrixCells(uint16_t version, Archive::DatabaseId databaseId);
void fixupBetaFixtureTypes(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries);
void fixupFixtureTypeGroups(uint16_t version, Archive::DatabaseId databaseId, const RunState& state);
void fixupPixtureContainers(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);

// Patch, universes, power supplies and stations.
void fixupPowerSupplies(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries,
                        const LegacyStreamedData* legacy);
void fixupStations(uint16_t version, Archive::DatabaseId databaseId);
void fixupDaliInterfaces(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
void fixupUniversePatch(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
// The channels patch may occupy in a universe of the address kind.
int universeCapacity(uint16_t addressKind);
void addControllerUniverses(uint16_t version, Archive::DatabaseId databaseId);

// Groups, looks, scenes, spaces and timelines.
void fixupLayoutsAndSpaces(uint16_t version, Archive::DatabaseId databaseId, const RunState& state);
void fixupScenesAndTimelines(uint16_t version, Archive::DatabaseId databaseId);
void fixupGroup(uint16_t version, Archive::DatabaseId databaseId);
void fixupStaticScenes(uint16_t version, Archive::DatabaseId databaseId, const RunState& state,
                       const LegacyStreamedData* legacy);
void fixupElementKeys(uint16_t version, Archive::DatabaseId databaseId, RunState& state);
void fixupVideoControllers(uint16_t version, Archive::DatabaseId databaseId);
void fixupFrameArrays(uint16_t version, Archive::DatabaseId databaseId);

// The building blocks that these share.
// True when the stored view holds no object there (INVALID_OBJECT and ids beyond the
// slots included); an object this upgrade removed is not missing, one it added is.
bool isMissing(Archive::ArrayId arrayId, Archive::ObjectId objectId, Archive::DatabaseId databaseId);
// Clears the pixel-matrix id of every stored space whose matrix the current view lacks.
void fixupSpacePixelMatrices(Archive::DatabaseId databaseId);
// Adds a pixel matrix and its sampler under one new ObjectId, free in both arrays, and
// gives it to the group. Archive error 16 when the arrays have no common free id.
void createGroupPixelMatrix(Archive::DatabaseId databaseId, Group& group);
// A whole-fixture key that a plain group must drop: its fixture is not stored, or is of
// the DALI class (such fixtures are named by kind-7 keys).
bool isStaleFixtureMember(Archive::DatabaseId databaseId, const FixOrGroupKey& key);
// A kind-7 key rebuilt with the fixture's colour type as the current view shows it
// (255 when the fixture is gone); other keys unchanged.
FixOrGroupKey refreshDaliKey(Archive::DatabaseId databaseId, const FixOrGroupKey& key);

// Tag sets, schedules and touch interface configurations.
void fixupAstronomicalEnds(uint16_t version, Archive::DatabaseId databaseId);
void fixupTagSets(uint16_t version, Archive::DatabaseId databaseId);
void fixupPageSwitchers(uint16_t version, Archive::DatabaseId databaseId);
void fixupInterfaceFonts(uint16_t version, Archive::DatabaseId databaseId);
void removeTagSet(Archive::ObjectId tagSetId, Archive::DatabaseId databaseId);
void removeTagsFromScenes(const std::set<uint32_t>& tagIds, Archive::DatabaseId databaseId);
void removeTagsFromTouchStations(const std::set<uint32_t>& tagIds, Archive::DatabaseId databaseId);

// Project settings, features, view states and adjustments.
void fixupProjectProperties(uint16_t version, Archive::DatabaseId databaseId);
void fixupViewStates(uint16_t version, Archive::DatabaseId databaseId, const RunState& state);
void fixupAdjustments(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
void fixupFeatures(uint16_t version, Archive::DatabaseId databaseId, const RunState& state);
// Drops the tabs of objects missing from the array and repoints the current tab.
void pruneTabBarState(Archive::DatabaseId databaseId, AbstractTabBarState& state, Archive::ArrayId arrayId);

// Triggers and trigger actions. The trigger step fills the trigger-numbers map that the
// action step resolves old Enqueue Trigger actions with; both may raise the flags that
// the feature step reads.
void fixupPageActions(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
void fixupCompositionActions(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy);
void fixupTriggers(uint16_t version, Archive::DatabaseId databaseId, RunState& state);
void fixupTriggerActions(uint16_t version, Archive::DatabaseId databaseId, RunState& state,
                         const LegacyStreamedData* legacy);

} // namespace ProjectUpgrade
