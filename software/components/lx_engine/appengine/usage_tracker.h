#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "appengine/usage_records.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fix_or_group_key.h"

class Fixture;
class FixtureInstance;
class FixtureModel;
class IoMTypeTracker;
class PixtureContainer;
class RemoteDevice;
class Scene;
class Space;
class Station;
class Tag;
class TagSet;
class Timeline;
class Trigger;
class TriggerAction;
class TriggerCondition;
class TimelineEl;
class Universe;

// The project's reverse-reference index: who uses which object, which user numbers are
// taken, which GUI features the project needs. Free functions over the usage records,
// run on the GUI thread inside the caller's edit context; they hold no state and no
// lock of their own.
//
// Readers on other threads get copies (or PoolView snapshots that keep their record
// alive), never a reference into a record that a later commit replaces.
namespace UsageTracker {

// --- Record access ----------------------------------------------------------------

// Makes sure that a record of class T exists at its place; an existing record is left
// untouched and not copied. Needs the calling thread's edit context when the record is
// missing (archive error 14 otherwise).
template <class T>
void getOrCreate(Archive::ArrayId arrayId = T::ARRAY_ID, Archive::ObjectId objectId = T::OBJECT_ID,
                 Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE)
{
    if (Archive::ConstObjectPtr<T>::castFrom(Archive::get(arrayId, objectId, databaseId)))
        return;
    Archive::ObjectPtr<T> record = Archive::ObjectPtr<T>::fromNewObject(new T(), 0, 0);
    Archive::ObjectId id = objectId;
    Archive::add(arrayId, id, record, databaseId);
}

// Calls f(static_cast<T*>(nullptr)) for every usage record class T, in the order in which
// activation creates the records.
template <class F>
void forEachRecordClass(F&& f)
{
    // ObjectIds 26, 0, 1, 2, 36, 3, 4, 5, 6, 38, 7, 8, 9, 10, 11, 14, 12, 13, 15, 16, 17,
    // 18, 28, 35, 19, 31, 29, 20, 32, 30, 21, 22, 23, 24, 25, 39.
    f(static_cast<AdjustmentUsage*>(nullptr));
    f(static_cast<CompositionUsage*>(nullptr));
    f(static_cast<ControllerUsage*>(nullptr));
    f(static_cast<DaliInterfaceUsage*>(nullptr));
    f(static_cast<DmxRecordingUsage*>(nullptr));
    f(static_cast<FixtureUsage*>(nullptr));
    f(static_cast<FixtureInstanceUsage*>(nullptr));
    f(static_cast<PixtureUsage*>(nullptr));
    f(static_cast<FixtureModelUsage*>(nullptr));
    f(static_cast<FixtureSamplerUsage*>(nullptr));
    f(static_cast<FontUsage*>(nullptr));
    f(static_cast<FunctionUsage*>(nullptr));
    f(static_cast<GroupUsage*>(nullptr));
    f(static_cast<GuiFeatureUsage*>(nullptr));
    f(static_cast<InterfaceControlUsage*>(nullptr));
    f(static_cast<KinetPowerSupplyUsage*>(nullptr));
    f(static_cast<IoMInstanceUsage*>(nullptr));
    f(static_cast<IoModuleUsage*>(nullptr));
    f(static_cast<LayoutUsage*>(nullptr));
    f(static_cast<MediaClipUsage*>(nullptr));
    f(static_cast<ObjectFolderUsage*>(nullptr));
    f(static_cast<PixelMatrixUsage*>(nullptr));
    f(static_cast<PixtureGroupUsage*>(nullptr));
    f(static_cast<PlaybackGroupUsage*>(nullptr));
    f(static_cast<RemoteDeviceUsage*>(nullptr));
    f(static_cast<SceneUsage*>(nullptr));
    f(static_cast<SpaceUsage*>(nullptr));
    f(static_cast<StaticSceneUsage*>(nullptr));
    f(static_cast<StationUsage*>(nullptr));
    f(static_cast<TagUsage*>(nullptr));
    f(static_cast<TextSlotUsage*>(nullptr));
    f(static_cast<TimelineUsage*>(nullptr));
    f(static_cast<TriggerUsage*>(nullptr));
    f(static_cast<TriggerScriptUsage*>(nullptr));
    f(static_cast<UniverseUsage*>(nullptr));
    f(static_cast<IntegrationUsage*>(nullptr));
}

// Every usage record, in the order in which activation creates them.
void getOrCreateAll(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// The committed record; null before activation.
template <class T>
Archive::ConstObjectPtr<T> committedRecord()
{
    return Archive::get<T>(T::OBJECT_ID);
}

// The record as the calling thread sees it; null before activation.
template <class T>
Archive::ConstObjectPtr<T> currentRecord()
{
    return Archive::getCurrent<T>(T::OBJECT_ID);
}

// The calling thread's writable copy. A missing record (the project was not activated)
// raises archive error 12 rather than being created here, so a command run too early
// aborts instead of writing a half index.
template <class T>
Archive::ObjectPtr<T> editRecord()
{
    Archive::ObjectPtr<T> record = Archive::edit<T>(T::OBJECT_ID);
    if (!record)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, T::OBJECT_ID, T::ARRAY_ID);
    return record;
}

// Removes the serial-number entries of a device: those with the serial index, or all
// of them when serialIndex is -1.
void removeRemoteDeviceSerials(int32_t deviceId, int32_t serialIndex);

// --- User-number pools ------------------------------------------------------------

// Object kinds without an array of their own.
inline constexpr int32_t PIXEL_KIND = 98;

// Object kinds that keep a pool or an index here: the number of the kind's array.
namespace UsageKind {
inline constexpr int32_t FIXTURE = 2;
inline constexpr int32_t GROUP = 5;
inline constexpr int32_t STATIC_SCENE = 6;
inline constexpr int32_t DALI_INTERFACE = 12;
inline constexpr int32_t TIMELINE = 14;
inline constexpr int32_t TRIGGER = 16;
inline constexpr int32_t CONTROLLER = 19;
inline constexpr int32_t KINET_POWER_SUPPLY = 21;
inline constexpr int32_t INTERFACE_PAGE = 24;
inline constexpr int32_t INTERFACE_PAGE_SWITCHER = 25;
inline constexpr int32_t TRIGGER_SCRIPT = 29;
inline constexpr int32_t FIXTURE_MODEL = 34;
inline constexpr int32_t COMPOSITION = 36;
inline constexpr int32_t IO_MODULE = 40;
inline constexpr int32_t IO_MODULE_INSTANCE = 41;
inline constexpr int32_t ADJUSTMENT = 43;
inline constexpr int32_t PIXTURE_GROUP = 44;
inline constexpr int32_t SPACE = 45;
inline constexpr int32_t TAG_SET = 46;
inline constexpr int32_t TAG = 47;
inline constexpr int32_t SCENE = 48;
inline constexpr int32_t STATION = 50;
inline constexpr int32_t PLAYBACK_GROUP = 54;
inline constexpr int32_t EDMX_PASS_THROUGH_BUS = 57;
} // namespace UsageKind

// A read-only pool that keeps the record it lives in alive, so it stays valid whatever
// is committed meanwhile. Empty when the kind or the scope has no pool.
class PoolView
{
public:
    PoolView() = default;
    PoolView(Archive::ConstObjectPtr<Archive::ObjectBase> record, const FreeUserNumbers* pool)
        : m_record(std::move(record)), m_pool(pool)
    {
    }
    explicit operator bool() const { return m_pool != nullptr; }
    const FreeUserNumbers* operator->() const { return m_pool; }
    const FreeUserNumbers& operator*() const { return *m_pool; }
    const FreeUserNumbers* get() const { return m_pool; }

private:
    Archive::ConstObjectPtr<Archive::ObjectBase> m_record;
    const FreeUserNumbers* m_pool = nullptr;
};

// The scope is the scope id of scoped kinds, the owner's id for kinds 2, 48 and 50
// (fixtures, scenes, stations) and -1 otherwise.
PoolView findNumberPool(int32_t kind, int32_t scope);
// The pool in the calling thread's edit context, a missing scoped pool created (never
// for kind 57); null for a kind without pools. Valid until the context ends.
FreeUserNumbers* numberPool(int32_t kind, int32_t scope);
// Takes a number; one that is taken already stays counted once.
void claimNumber(int32_t kind, uint32_t number, bool moveHint, int32_t scope);
void releaseNumber(int32_t kind, uint32_t number, int32_t scope);
// The next free number, taken; 0 when the kind has no pool or the pool is full, and
// then nothing is recorded.
uint32_t allocateNumber(int32_t kind, int32_t scope);
uint32_t nextFreeNumber(int32_t kind, uint32_t start, bool forward, int32_t scope);
uint32_t peekNextNumber(int32_t kind, int32_t scope);
bool isNumberFree(int32_t kind, uint32_t number, int32_t scope);
// The owner-number index of kinds 2, 48 and 50.
void recordNumberOwner(int32_t kind, int32_t owner, int32_t number);
int32_t nextNumberedOwner(int32_t kind, int32_t owner);
int32_t previousNumberedOwner(int32_t kind, int32_t owner);

// --- Generic references -----------------------------------------------------------

// (userKind, userId) refers to (usedKind, usedId). Kinds without a users index and used
// id -1 are ignored.
void addUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId);
void removeUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId);
// Whether the kind keeps a users index.
bool tracksUsers(int32_t usedKind);

// Keeping the index current. Every command changes the index inside its own edit
// context, so that the commit stores the objects and the index together and an abort
// drops both. Two ways, never both for the same kind:
//  - kinds with a registered footprint (registerFootprint): nothing per command; the
//    command runner commits with commitWithUsage (or calls updateChangedObjects once,
//    just before its commit), which diffs every added, changed or removed object of
//    those kinds. Activation records them with recordRegisteredFootprints, from the
//    same function, so the two cannot drift apart.
//  - kinds kept by explicit operations (fixtures, spaces, universes ...): the command
//    calls its family's add operation after creating or changing an object, and the
//    remove operation with the old object before or after removing it.
//
// What one user object contributes to the index: the objects it refers to and the GUI
// features it uses (feature to count).
struct UsageFootprint
{
    std::set<std::pair<int32_t, int32_t>> references;
    std::map<int32_t, int32_t> guiFeatures;

    void addReference(int32_t usedKind, int32_t usedId)
    {
        if (usedId != -1)
            references.emplace(usedKind, usedId);
    }
    void addGuiFeature(int32_t feature, int32_t count = 1)
    {
        if (count > 0)
            guiFeatures[feature] += count;
    }
    bool operator==(const UsageFootprint&) const = default;
};

// Brings the index from what the user object contributed before the change to what it
// contributes after it, changing only the difference: an added object passes an empty
// `before`, a removed one an empty `after`. Inside the caller's edit context.
void updateFootprint(int32_t userKind, int32_t userId, const UsageFootprint& before, const UsageFootprint& after);

// How the objects of one array contribute to the index. Registered once at start-up,
// before any edit, for each kind whose references the index keeps this way.
using FootprintFunction = UsageFootprint (*)(const Archive::ObjectBase& object);
void registerFootprint(Archive::ArrayId kind, FootprintFunction footprint);
void unregisterFootprint(Archive::ArrayId kind);
// The function registered for the kind; null for none.
FootprintFunction registeredFootprint(Archive::ArrayId kind);

// Runs updateFootprint for every object of a registered kind that the calling thread's
// open edit context adds, changes or removes, from its stored and its current state.
// Run it once per context, after the last change and before the commit;
// commitWithUsage does both.
void updateChangedObjects(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
void commitWithUsage(Archive::EditContext& context, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
// Records the footprint of every stored object of every registered kind, as activation
// does for a project whose index starts empty. Inside the caller's edit context.
void recordRegisteredFootprints(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// --- Small values -----------------------------------------------------------------

void setIntegrationValue(int32_t value);
int32_t nextDaliInterfaceNumber();
int32_t nextMediaClipNumber();
// The lowest free Function id, taken; -1 when none is free.
int32_t allocateFunctionNumber();
void setFunctionUse(int32_t functionNumber, int32_t functionId);
void setBackgroundElementOwner(uint32_t elementId, int32_t ownerKind, int32_t ownerId);
void removeBackgroundElementOwner(uint32_t elementId);
void invalidateControllerLoad(uint32_t controllerId);
void updateKinetPowerSupply(int32_t address, int32_t supplyId, bool add);
// key: the pixel's index in its container (high 24 bits) and the container (low byte).
void addPixture(uint32_t number, uint32_t key);

// Called where the objects change; they feed nothing that is read back.
inline void setObjectFolder(int32_t, int32_t) {}
inline void removeObjectFolder(int32_t) {}
inline void updateKinetPowerSupplyNumber(int32_t, int32_t, bool) {}
inline void markPixelMatrixUse(int32_t, bool) {}
template <class TextParts>
inline void updateTextSlotUse(const TextParts&, bool)
{
}

// --- GUI feature use --------------------------------------------------------------

// Each runs in the caller's edit context, or commits one of its own when the thread has
// none (an archive error then leaves the count unchanged).
void addGuiFeatureUse(int32_t feature);
void releaseGuiFeatureUse(int32_t feature);
void noteGuiFeature(int32_t feature);
void unnoteGuiFeature(int32_t feature);
// The feature of a universe protocol bit, or -1.
int32_t protocolGuiFeature(int32_t protocol);
void addProtocolFeatureUse(int32_t protocol);

// --- Reading ----------------------------------------------------------------------

UsageIdSet usersOf(int32_t usedKind, int32_t usedId, int32_t userKind);
bool isUsed(int32_t usedKind, int32_t usedId);
bool isGuiFeatureInUse(int32_t feature);
bool isGuiFeatureNoted(int32_t feature);
int32_t integrationValue();

} // namespace UsageTracker

namespace UsageTracker {

// --- Fixtures, fixture instances and fixture types --------------------------------

// A fixture was added: its number, its RDM UIDs, its fixture type's users and the DALI
// feature. unclaimFixtureNumber is the exact reverse, for a fixture that was removed.
void claimFixtureNumber(const Fixture& fixture);
void unclaimFixtureNumber(const Fixture& fixture);
// One RDM UID to its fixture (replacing any earlier owner), and its removal.
void updateFixture(uint64_t uid, int32_t fixtureId);
void removeFixtureRdmUid(uint64_t uid);
// An instance added (or its data replaced after removeFixtureInstance): its fixture, its
// layout and its space. removeFixtureInstance is given the instance as it was.
void updateFixtureInstance(const FixtureInstance& instance);
void removeFixtureInstance(const FixtureInstance& instance);
// The instance's space alone: the commands that move an instance call the remove with
// the instance as it was and the add with it as it is. The fixture's entry in the
// fixture-space index follows: when no instance of the fixture is left in the entry's
// space, the entry moves to the space of its lowest remaining instance.
void addFixtureInstanceToSpace(const FixtureInstance& instance);
void removeFixtureInstanceFromSpace(const FixtureInstance& instance);
bool fixtureHasInstances(int32_t fixtureId);
// A fixture type added to or removed from the project.
void updateFixtureModel(const FixtureModel& fixtureModel);
void removeFixtureModel(const FixtureModel& fixtureModel);
// The group that collects the fixtures of a fixture type, by the type's library key.
void updateModelGroup(uint32_t fixtureModelKey, int32_t groupId);
void removeModelGroup(uint32_t fixtureModelKey);
// Nothing for sampler -1.
void setSamplerSource(int32_t samplerId, SamplerSource source);

// --- Spaces, stations, scenes, tags and events ------------------------------------

void updateSpace(const Space& space);
void removeSpace(const Space& space);
// Moves a space (kind 45) or a station (kind 50) between spaces.
void moveToSpace(int32_t kind, int32_t objectId, int32_t fromSpace, int32_t toSpace);
void updateStation(const Station& station);
void removeStation(const Station& station);
// The tags of a touch station's tagged skin map (tag id to skin).
void addStationSkinTags(int32_t stationId, const std::map<uint32_t, uint8_t>& skinMap);
void removeStationSkinTags(int32_t stationId, const std::map<uint32_t, uint8_t>& skinMap);
void updateScene(const Scene& scene);
void removeScene(const Scene& scene);
// The scheduled events that start a scene; nothing for a scene without an event set.
void addSceneEvent(int32_t eventId, int32_t sceneId);
void removeSceneEvent(int32_t eventId, int32_t sceneId);
void addTagSet(const TagSet& tagSet);
void removeTagSet(const TagSet& tagSet);
// A tag added to a tag set, and a tag removed.
void setTagValue(const Tag& tag, int32_t tagSetId);
void removeTag(const Tag& tag);
// Weekday 0-6; others are ignored.
void setDayTag(int32_t tagId, uint8_t day);
// The object (kind, id) carries the tags of the bit set.
void addTagUsers(const bitvector& tags, int32_t kind, int32_t objectId);
void removeTagUsers(const bitvector& tags, int32_t kind, int32_t objectId);
// The scheduled event uses the tags of the bit set.
void updateTagReferences(const bitvector& tags, int32_t eventId);
void removeTagReferences(const bitvector& tags, int32_t eventId);

// --- Remote devices, universes, DALI and KiNET ------------------------------------

void updateRemoteDevice(const RemoteDevice& device);
// A DALI interface's provider entry goes only with the device that provides it.
void removeRemoteDevice(const RemoteDevice& device);
// Device id -1 erases the key's entry.
void setRemoteDeviceKey(uint16_t key, int32_t deviceId);
// Nothing for an empty serial text.
void addRemoteDeviceSerial(int32_t deviceId, int32_t serialIndex, uint8_t typeCode, const QString& serialText);
// A universe added, or its address or owner set (after universeUnpatched with its old
// state). universeUnpatched erases only the entries that still name the universe.
void universePatched(const Universe& universe);
void universeUnpatched(const Universe& universe);
void updateUniverseAddress(const Universe& universe, bool add);

// The DALI interface's provider entry, unless the interface is -1 or has one already
// (the first provider stays).
void addDaliInterfaceProvider(int32_t daliInterfaceId, const DaliInterfaceProvider& provider);

// --- Timelines and timeline elements ----------------------------------------------

// Everything one element of the timeline refers to, as activation records it.
void recordTimelineElement(const Timeline& timeline, uint32_t elementId);
// After an element was added (no old record), removed (no new record) or changed. A
// media element must still be in the timeline when its clip reference is removed.
void updateTimelineElementReferences(int32_t timelineId, int32_t elementId, const TimelineEl* oldElement,
                                     const TimelineEl* newElement);
// The GUI features of the element's targets; nothing for no element.
void updateElementFeatures(const TimelineEl* element, bool add);
void updateTimelineTarget(uint64_t targetKey, int32_t timelineId, int32_t elementId, bool add);
void updateElementLink(int32_t linkedId, int32_t timelineId, int32_t elementId, bool add);
// The scene that plays a timeline; an existing entry is kept.
void setTimelineValue(int32_t timelineId, int32_t sceneId);
void removeTimelineValue(int32_t timelineId);

// --- Queries: tags, scenes, stations and timelines --------------------------------
// In the calling thread's view unless marked committed. Absent answers are -1, false,
// 0 or an empty collection; collections are copies.

// The tag set of a tag; -1 for none.
int32_t tagSetOfTag(int32_t tagId);
// Committed.
uint64_t tagSetCountOfKind(uint8_t kind);
std::map<uint32_t, bitvector> usersOfTag(int32_t tagId);
// (tag, scene) references over all tags.
int32_t sceneTagCount();
// Committed.
bitvector eventsForTag(int32_t tagId);
// Committed.
bitvector stationsWithSkinTag(int32_t tagId);
// The days-of-week tag of weekday 0-6; -1 above 6 or for an uncovered day.
int32_t dayOfWeekTag(uint8_t weekday);
// Committed.
bitvector eventsForScene(int32_t sceneId);
// Committed.
uint64_t touchStationCount();
int32_t sceneOfTimeline(int32_t timelineId);
// Timeline id to the elements whose targets include the key.
std::map<uint32_t, UsageIdSet> elementsByTarget(uint64_t targetKey);
UsageIdSet timelineElementsByTarget(uint64_t targetKey, int32_t timelineId);
std::map<uint32_t, UsageIdSet> elementsUsingMediaClip(int32_t clipId);
std::map<uint32_t, UsageIdSet> elementsUsingStaticScene(int32_t staticSceneId);
bool isFontUsedByTimelines(int32_t fontId);
// Timeline id to (16-bit target id to the number of its elements that address it).
std::map<uint32_t, std::map<uint16_t, int32_t>> kind5TargetsOfTimelines();
bool timelineLacksKind5Target(int32_t timelineId, uint16_t targetId);

// --- Queries: fixtures, fixture types, groups, samplers and functions -------------

// Committed.
int32_t fixtureOfRdmUid(uint64_t uid);
int32_t fixtureModelIdOfKey(uint32_t fixtureModelKey);
int32_t groupForFixtureModel(uint32_t fixtureModelKey);
// The source kind in the low 32 bits, its id in the high 32 bits; all bits set for none.
uint64_t samplerSource(int32_t samplerId);
std::map<int32_t, int32_t> functionUses();
int32_t freeFunctionNumberCount();

// --- Queries: settings-like facts -------------------------------------------------

// Committed; (-1, -1, -1) for an element without owner.
ObjectAddress ownerOfBackgroundElement(uint32_t elementId);
UsageIdSet compositionsOfOwner(uint32_t ownerKey);

// --- Space containment ------------------------------------------------------------

// The spaces inside a space: recursion 0 the direct children, 1 every descendant, 2 every
// descendant but detached spaces (stored space type 1, playing on their own) and what
// lies below them; with includeSelf the space itself (never for -1). A damaged file whose
// parents form a cycle is walked once.
bitvector childSpaces(int32_t spaceId, int recursion, bool includeSelf);
// The descendants (recursion 1, without the spaces themselves) of every space of the set.
bitvector descendantsOfSpaces(const bitvector& spaces);
// The fixtures placed in the space (by the space of their fixture-space entry), with
// recursion 1 or 2 also those of the spaces that childSpaces gives for it.
bitvector fixturesInSpace(int32_t spaceId, int recursion);
// The members of one kind placed directly in the space; empty for none.
bitvector fixtureInstancesInSpace(int32_t spaceId);
// Committed.
bitvector scenesInSpace(int32_t spaceId);
// Committed.
bitvector stationsInSpace(int32_t spaceId);
// Committed; -1 for a fixture without instances.
int32_t spaceOfFixture(int32_t fixtureId);
int32_t instanceCountOfFixture(int32_t fixtureId);
void addInstancesOfFixture(int32_t fixtureId, bitvector& instances);
void addInstancesOfFixtures(const bitvector& fixtures, bitvector& instances);
// For every fixture of the set, in id order, from one read of each record: its space as
// spaceOfFixture gives it and its instances as addInstancesOfFixture adds them (null for
// none). For pages that read thousands of selected fixtures at once.
void visitFixturePlacements(const bitvector& fixtures,
                            const std::function<void(uint32_t fixtureId, int32_t spaceId, const UsageIdSet* instances)>& visit);
// The layout recorded for the topmost space above the space; -1 when a space on the way
// is missing, the parents form a cycle or no layout is recorded.
int32_t layoutOfRootSpace(int32_t spaceId);

// --- Queries: devices, universes and controllers ----------------------------------

// Committed.
int32_t remoteDeviceOfStation(int32_t stationId);
// Committed.
UsageIdSet remoteDevicesOfOwner(int32_t ownerId);
// Committed; key: type letter in the low byte, number in the high byte.
bool isRemoteDeviceNumberUsed(uint16_t key);
// (device id, serial index) of the device of that type with that serial; (-1, -1).
std::pair<int32_t, int32_t> deviceOfSerial(uint8_t typeCode, const QString& serialText);
UsageIdSet universesOf(int32_t ownerId);
int32_t findUniverse(int32_t ownerId, const UniverseAddress& address);
bool isUniverseAddressUsed(int32_t ownerId, const UniverseAddress& address);
int32_t universeOfDaliInterface(int32_t daliInterfaceId);
bitvector universesOfRemoteDevice(int32_t deviceId);
void addUniversesOfRemoteDevice(int32_t deviceId, bitvector& universes);
bitvector universesOfRemoteDevices(const bitvector& devices);
// The universe at a KiNET address: the supply's IPv4 address (host order) and its port.
int32_t kinetUniverseAt(uint32_t supplyAddress, uint16_t port);
// The universe patched to a port (from 0) of the supply with that object id; -1 for none.
int32_t kinetUniverseOnPort(int32_t supplyId, uint32_t port);
bool isKinetPowerSupplyInUse(uint32_t supplyAddress);
DaliInterfaceProvider daliInterfaceHost(int32_t daliInterfaceId);
// The same entry as the DALI output and the DALI controller ask for it: the device that
// carries the interface (array 19 or 20, object id) and the interface's line on it;
// all -1 when the interface is not in use.
inline DaliInterfaceProvider daliInterfaceRange(int32_t daliInterfaceId)
{
    return daliInterfaceHost(daliInterfaceId);
}
int32_t edmxBusOfUniverse(int32_t universeId);
// The controller's patched-channel load, cached per controller; the cache is written only
// outside an edit context, in one of its own.
int32_t controllerLoad(int32_t controllerId);
// The same load counting only the universes for which `counts` holds; never cached.
int32_t controllerLoadOf(int32_t controllerId, const std::function<bool(int32_t universeId)>& counts);
bool isLayoutOfController(int32_t layoutId);
// Committed.
bitvector kind1ControllerValues();
int32_t controllerWithKind1Value(int32_t value, bool currentView);

// --- Activation -------------------------------------------------------------------

// Builds the whole index from the stored project, inside the caller's edit context (it
// neither opens nor commits one). Every record starts empty, also when the project was
// activated before, so a second run gives the same index rather than double counts.
// Archive errors pass through; the caller's abort then drops the whole index.
void activateProject();

// Steps of the rebuild, each inside the caller's edit context and each only meaningful
// within activateProject, which runs them in its order.
// The pools of a pixel container and its pixels as users of their fixture types.
void recordPixtureContainer(const PixtureContainer& container);
// Triggers, conditions and actions: their numbers, references and GUI features.
void recordTriggers();
// In use 31 (trigger controller edit) unless the selector is one of the special values
// -7 to -1.
void countControllerSelector(int32_t selector);
void recordControllers();
void recordLayouts();
void recordIntegration();

// What one trigger, condition or action contributes to the index: its references and
// the GUI features it uses. The type tracker resolves IO-module handler types; null
// resolves none.
UsageFootprint triggerFootprint(const Trigger& trigger, const IoMTypeTracker* types);
UsageFootprint conditionFootprint(const TriggerCondition& condition, const IoMTypeTracker* types);
UsageFootprint actionFootprint(const TriggerAction& action, const IoMTypeTracker* types);
// The same as footprint functions of their arrays (16, 17, 18): the type tracker is the
// project's as the calling thread sees it; an object of another class contributes nothing.
UsageFootprint triggerObjectFootprint(const Archive::ObjectBase& object);
UsageFootprint conditionObjectFootprint(const Archive::ObjectBase& object);
UsageFootprint actionObjectFootprint(const Archive::ObjectBase& object);
// Registers those three (registerFootprint), so that every command's edits of triggers,
// conditions and actions reach the index. Once at start-up, before any edit.
void registerTriggerFootprints();

} // namespace UsageTracker

// Key expansion's question about spaces, answered by the usage tracker. The project
// side that knows fixtures and groups derives from it.
class UsageKeyResolver : public FixOrGroupKeyResolver
{
public:
    bitvector fixturesInSpace(uint16_t spaceId, int flags) const final;
};
