/*
 * Turns a request to select or deselect into matching changes of several selection sets, so that
 * kinds which exclude each other give way and related objects move together. A typical operation
 * opens a Batch, lets the filter strip Select from the flags, clears the excluded kinds and
 * applies the remaining flags to its own array and the arrays tied to it. Fixtures, their elements
 * and their instances form one such family, stations and remote devices another. Along the way an
 * operation notes a context and the fixtures it picked; endBatch passes the context on, while
 * selectionChanging turns the picks into the selection order and derives the active space.
 */
#include "appengine/zelvo_selection_manager.h"

#include <algorithm>
#include <set>

#include "appengine/selection_filter.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/media_clip.h"
#include "output/controller.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "ru_dev/operations/scene_spaces.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace zelvo_selection_manager_detail {

using Bits = SelectionManager::Bits;

// The selectable arrays with the size of their selection sets: each array's capacity.
constexpr size_t CONTROLLER_BITS = 40;
// A set of 2000 bits holds the ids 0 to 1999; setBit drops an id of 2000 or more.
constexpr size_t FIXTURE_BITS = 2000;
constexpr size_t FIXTURE_ELEMENT_BITS = 2000;
constexpr size_t FIXTURE_INSTANCE_BITS = 4000;
constexpr size_t GROUP_BITS = 1867;
constexpr size_t MEDIA_CLIP_BITS = 256;
constexpr size_t REMOTE_DEVICE_BITS = 40;
constexpr size_t SCENE_BITS = 500;
constexpr size_t SPACE_BITS = 30;
constexpr size_t STATION_BITS = 100;
constexpr size_t UNIVERSE_BITS = 80;

// Short names for the array ids. They have to be constant expressions, as exclusiveKinds and
// clearSelection use them as case labels.
constexpr Archive::ArrayId CONTROLLERS = Controller::ARRAY_ID;
constexpr Archive::ArrayId FIXTURES = Fixture::ARRAY_ID;
constexpr Archive::ArrayId ELEMENTS = FixtureElement::ARRAY_ID;
constexpr Archive::ArrayId INSTANCES = FixtureInstance::ARRAY_ID;
constexpr Archive::ArrayId GROUPS = Group::ARRAY_ID;
constexpr Archive::ArrayId MEDIA_CLIPS = MediaClip::ARRAY_ID;
constexpr Archive::ArrayId REMOTE_DEVICES = RemoteDevice::ARRAY_ID;
constexpr Archive::ArrayId SCENES = Scene::ARRAY_ID;
constexpr Archive::ArrayId SPACES = Space::ARRAY_ID;
constexpr Archive::ArrayId STATIONS = Station::ARRAY_ID;
constexpr Archive::ArrayId UNIVERSES = Universe::ARRAY_ID;

// Built on the first call, so the constructor can pass it to the base class without depending on
// the order in which static objects are initialised.
const std::vector<std::pair<Archive::ArrayId, size_t>>& selectableArrays()
{
    static const std::vector<std::pair<Archive::ArrayId, size_t>> arrays{
        {CONTROLLERS, CONTROLLER_BITS}, {FIXTURES, FIXTURE_BITS},       {ELEMENTS, FIXTURE_ELEMENT_BITS},
        {INSTANCES, FIXTURE_INSTANCE_BITS}, {GROUPS, GROUP_BITS},       {MEDIA_CLIPS, MEDIA_CLIP_BITS},
        {REMOTE_DEVICES, REMOTE_DEVICE_BITS}, {SCENES, SCENE_BITS},     {SPACES, SPACE_BITS},
        {STATIONS, STATION_BITS},           {UNIVERSES, UNIVERSE_BITS},
    };
    return arrays;
}

// What selecting a kind clears first, in order. Universes neither clear nor are cleared.
const std::vector<Archive::ArrayId>& exclusiveKinds(Archive::ArrayId kind)
{
    // The lists are static because references to them are returned. No list names its own kind, so
    // clearing the exclusive kinds leaves the earlier selection of that kind in place for additive
    // selecting.
    static const std::vector<Archive::ArrayId> none;
    static const std::vector<Archive::ArrayId> ofFixtures{GROUPS, MEDIA_CLIPS, SCENES, SPACES, REMOTE_DEVICES, STATIONS};
    static const std::vector<Archive::ArrayId> ofGroups{FIXTURES, ELEMENTS,       INSTANCES, MEDIA_CLIPS,
                                                        SCENES,   SPACES,         REMOTE_DEVICES, STATIONS};
    static const std::vector<Archive::ArrayId> ofMediaClips{FIXTURES, ELEMENTS, INSTANCES,      GROUPS,
                                                            SCENES,   SPACES,   REMOTE_DEVICES, STATIONS};
    // The relation is not symmetric. A controller may stay selected beside fixtures, groups,
    // scenes and the like, since their lists leave it out; only remote devices and stations
    // exclude it, and it excludes only them.
    static const std::vector<Archive::ArrayId> ofControllers{REMOTE_DEVICES, STATIONS};
    static const std::vector<Archive::ArrayId> ofDevices{CONTROLLERS, FIXTURES,    ELEMENTS, INSTANCES,
                                                         GROUPS,      MEDIA_CLIPS, SCENES,   SPACES};
    static const std::vector<Archive::ArrayId> ofSpaces{FIXTURES, ELEMENTS,       INSTANCES, GROUPS,
                                                        MEDIA_CLIPS, SCENES,      REMOTE_DEVICES, STATIONS};
    static const std::vector<Archive::ArrayId> ofScenes{FIXTURES, ELEMENTS,       INSTANCES, GROUPS,
                                                        MEDIA_CLIPS, SPACES,      REMOTE_DEVICES, STATIONS};
    switch (kind) {
    case FIXTURES:
    case ELEMENTS:
    case INSTANCES:
        return ofFixtures;
    case GROUPS:
        return ofGroups;
    case MEDIA_CLIPS:
        return ofMediaClips;
    case CONTROLLERS:
        return ofControllers;
    case REMOTE_DEVICES:
    case STATIONS:
        return ofDevices;
    case SPACES:
        return ofSpaces;
    case SCENES:
        return ofScenes;
    default:
        return none;
    }
}

// A copy of a set in the size of a selection set; ids beyond it cannot be selected.
Bits sized(const Bits& bits, size_t size)
{
    Bits result = bits;
    result.resize(size);
    return result;
}

// Ids past the end are dropped silently, which lets callers pass on stored references without
// checking them first.
void setBit(Bits& bits, size_t id)
{
    if (id < bits.size())
        bits.set(id);
}

template <class Function>
void forEachBit(const Bits& bits, Function function)
{
    // The next bit is looked for beyond the current id, so the function may reset the bit it was
    // called for. selectFixtureElements and selectFixtureInstances rely on this to thin out a set
    // while walking it.
    for (size_t id = bits.find_first(); id != Bits::npos; id = bits.find_next(id))
        function(Archive::ObjectId(id));
}

// Whether every bit of the subset is set in the set.
bool allIn(const Bits& subset, const Bits& set)
{
    // The two sets may differ in length: a bit beyond the end of the larger set counts as not set.
    // An empty subset gives true, so a group without fixtures counts as fully selected.
    for (size_t id = subset.find_first(); id != Bits::npos; id = subset.find_next(id)) {
        if (id >= set.size() || !set.test(id))
            return false;
    }
    return true;
}

bool anyIn(const Bits& subset, const Bits& set)
{
    // The counterpart of allIn with the same tolerance for different lengths; here an empty subset
    // gives false.
    for (size_t id = subset.find_first(); id != Bits::npos; id = subset.find_next(id)) {
        if (id < set.size() && set.test(id))
            return true;
    }
    return false;
}

std::vector<Archive::ObjectId> elementsOf(Archive::ObjectId fixture)
{
    // Returns a copy, so the list stays usable after the archive's object is let go. A fixture
    // that is not stored has no elements.
    const auto stored = Archive::get<Fixture>(fixture);
    return stored ? stored->elementIds : std::vector<Archive::ObjectId>();
}

Bits elementSetOf(const std::vector<Archive::ObjectId>& elements)
{
    Bits set(FIXTURE_ELEMENT_BITS);
    for (const Archive::ObjectId element : elements)
        setBit(set, element);
    return set;
}

Bits instancesOf(Archive::ObjectId fixture)
{
    // The tracker adds its finds to a scratch set. The result is brought to the length of the
    // INSTANCES selection, whatever length the tracker leaves behind.
    bitvector instances(FIXTURE_INSTANCE_BITS);
    UsageTracker::addInstancesOfFixture(int32_t(fixture), instances);
    return sized(instances, FIXTURE_INSTANCE_BITS);
}

Bits instancesOfFixtures(const Bits& fixtures)
{
    // One request for the whole set, instead of a union of instancesOf for each fixture.
    bitvector instances(FIXTURE_INSTANCE_BITS);
    UsageTracker::addInstancesOfFixtures(fixtures, instances);
    return sized(instances, FIXTURE_INSTANCE_BITS);
}

Archive::ObjectId fixtureOfElement(Archive::ObjectId element)
{
    // An element that is no longer stored gives INVALID_OBJECT, which callers must test before
    // they use the result as a fixture.
    const auto stored = Archive::get<FixtureElement>(element);
    return stored ? stored->fixtureId() : Archive::INVALID_OBJECT;
}

Archive::ObjectId fixtureOfInstance(Archive::ObjectId instance)
{
    const auto stored = Archive::get<FixtureInstance>(instance);
    return stored ? stored->fixtureId : Archive::INVALID_OBJECT;
}

// The station a remote device is linked to, INVALID_OBJECT for none.
Archive::ObjectId stationOfDevice(Archive::ObjectId device)
{
    const auto stored = Archive::get<RemoteDevice>(device);
    return stored ? Archive::ObjectId(stored->primaryValue()) : Archive::INVALID_OBJECT;
}

Bits stationsOfDevices(const Bits& devices)
{
    // Devices without a station add nothing, so the result may be empty for a set that is not.
    Bits stations(STATION_BITS);
    forEachBit(devices, [&](Archive::ObjectId device) {
        const Archive::ObjectId station = stationOfDevice(device);
        if (station != Archive::INVALID_OBJECT)
            setBit(stations, station);
    });
    return stations;
}

Bits devicesOfStations(const Bits& stations)
{
    Bits devices(REMOTE_DEVICE_BITS);
    forEachBit(stations, [&](Archive::ObjectId station) {
        // Signed, because a negative answer means that the station has no device; the test has to
        // come before the conversion to an unsigned bit index.
        const int32_t device = UsageTracker::remoteDeviceOfStation(int32_t(station));
        if (device >= 0)
            setBit(devices, size_t(device));
    });
    return devices;
}

// The spaces the objects of an array stand in, read through their location.
template <class T>
Bits spacesOf(const Bits& objects)
{
    // Objects that are missing or stand in no space are passed over, unlike in sharedSpaceOf,
    // where a single one of them spoils the result.
    Bits spaces(SPACE_BITS);
    forEachBit(objects, [&](Archive::ObjectId id) {
        if (const auto stored = Archive::get<T>(id))
            if (stored->location.spaceId != Archive::INVALID_OBJECT)
                setBit(spaces, stored->location.spaceId);
    });
    return spaces;
}

// The single space the objects share, -1 when they stand in different spaces or none.
template <class T>
int32_t sharedSpaceOf(const Bits& objects)
{
    int32_t shared = -1;
    for (size_t id = objects.find_first(); id != Bits::npos; id = objects.find_next(id)) {
        const auto stored = Archive::get<T>(Archive::ObjectId(id));
        const int32_t space =
            stored && stored->location.spaceId != Archive::INVALID_OBJECT ? int32_t(stored->location.spaceId) : -1;
        // Objects in the spaces 3, 3 and 5 give 3 after the first two and -1 at the third. An
        // object without a space ends the walk at once, even if the others agree.
        if (space < 0 || (shared >= 0 && space != shared))
            return -1;
        shared = space;
    }
    return shared;
}

void collectGroupFixtures(Archive::ObjectId groupId, Bits& fixtures, std::set<Archive::ObjectId>& visited)
{
    // Groups can contain groups. A group already visited is not entered again, which ends the
    // recursion if two groups contain each other and saves work if one is reached by two paths.
    if (!visited.insert(groupId).second)
        return;
    const auto group = Archive::get<Group>(groupId);
    if (!group)
        return;
    for (const FixOrGroupKey& key : group->keys) {
        switch (key.kind()) {
        case FixOrGroupKey::Kind::Fixture:
        case FixOrGroupKey::Kind::DaliFixture:
            setBit(fixtures, key.objectId());
            break;
        case FixOrGroupKey::Kind::Group:
            collectGroupFixtures(key.objectId(), fixtures, visited);
            break;
        case FixOrGroupKey::Kind::Space:
            // Brought to FIXTURE_BITS first, because the union needs sets of equal length.
            fixtures |= sized(UsageTracker::fixturesInSpace(key.objectId(), 1), FIXTURE_BITS);
            break;
        default:
            break;
        }
    }
}

// Locks the selection for the scope: the changes are announced once, when the outermost
// batch ends.
class Batch
{
public:
    // The lock is released by the destructor, so an early return, as in setActiveSpace or
    // selectFixtureInstance, still closes the batch.
    explicit Batch(SelectionManager& manager) : m_manager(manager) { m_manager.lock(); }
    ~Batch() { m_manager.unlock(); }
    // A copy would unlock a second time for a single lock.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    SelectionManager& m_manager;
};

} // namespace zelvo_selection_manager_detail

using namespace zelvo_selection_manager_detail;

// The context manager may be null; endBatch then drops the noted context.
ZelvoSelectionManager::ZelvoSelectionManager(ZelvoContextManager* contextManager, QObject* parent)
    : SelectionManager(selectableArrays(), parent)
    , m_contextManager(contextManager)
{
}

ZelvoSelectionManager::~ZelvoSelectionManager() = default;

// --- Steps shared by the operations ---------------------------------------------------------

SelectionManager::SelectFlags ZelvoSelectionManager::filteredObject(Archive::ArrayId array, Archive::ObjectId index,
                                                                    SelectFlags flags) const
{
    // Only Select is taken away. A refused request with ClearFirst and Select goes on with
    // ClearFirst alone, and a Deselect is not put to the filter at all.
    if ((flags & Select) && m_filter && !m_filter->acceptsObject(array, index))
        flags &= ~SelectFlags(Select);
    return flags;
}

SelectionManager::SelectFlags ZelvoSelectionManager::filteredSet(Archive::ArrayId array, const Bits& set,
                                                                 SelectFlags flags) const
{
    // The set is judged as a whole: if the filter refuses it, none of its objects is selected,
    // even those it would accept one by one.
    if ((flags & Select) && m_filter && !m_filter->acceptsSet(array, set))
        flags &= ~SelectFlags(Select);
    return flags;
}

void ZelvoSelectionManager::noteContext(ZelvoContext context)
{
    // The first operation of a batch that notes a context wins.
    if (!m_batchContext)
        m_batchContext = context;
}

// Callers do this only when something is really going to be selected, after the filter has spoken;
// a refused or purely deselecting request leaves the other kinds alone.
void ZelvoSelectionManager::clearExclusiveKinds(Archive::ArrayId kind)
{
    for (const Archive::ArrayId array : exclusiveKinds(kind))
        clearArray(array);
}

void ZelvoSelectionManager::endBatch()
{
    if (!m_batchContext)
        return;
    // Copied and reset before the call, so that an operation started in answer to the new context
    // finds an empty slot for its own note.
    const ZelvoContext context = *m_batchContext;
    m_batchContext.reset();
    if (m_contextManager)
        m_contextManager->setContext(context);
}

// --- Kinds without related arrays -----------------------------------------------------------

void ZelvoSelectionManager::selectOneOfKind(Archive::ArrayId array, const KindRules& rules, Archive::ObjectId index,
                                            SelectFlags flags)
{
    // The filter comes first, since the steps after it depend on whether Select has survived.
    Batch batch(*this);
    if (rules.filtered)
        flags = filteredObject(array, index, flags);
    if (flags & Select) {
        clearExclusiveKinds(array);
        // A kind without a context, such as controllers, leaves the current one as it is.
        if (rules.context)
            noteContext(*rules.context);
    }
    selectObject(array, index, flags);
}

void ZelvoSelectionManager::selectSetOfKind(Archive::ArrayId array, const KindRules& rules, const Bits& set,
                                            SelectFlags flags)
{
    Batch batch(*this);
    if (rules.filtered)
        flags = filteredSet(array, set, flags);
    // An empty set selects nothing, so it must neither clear other kinds nor switch the context.
    // With ClearFirst it still reaches select below and empties its own array.
    if ((flags & Select) && set.any()) {
        clearExclusiveKinds(array);
        if (rules.context)
            noteContext(*rules.context);
    }
    select(array, set, flags);
}

void ZelvoSelectionManager::selectController(Archive::ObjectId index, SelectFlags flags)
{
    // The first rule says whether the filter is asked, the second which context is noted; there is
    // none for controllers.
    selectOneOfKind(CONTROLLERS, {true, std::nullopt}, index, flags);
}

// Groups and media clips are never refused by a filter.
void ZelvoSelectionManager::selectGroup(Archive::ObjectId index, SelectFlags flags)
{
    selectOneOfKind(GROUPS, {false, ZelvoContext::Groups}, index, flags);
}

void ZelvoSelectionManager::selectGroups(const Bits& set, SelectFlags flags)
{
    selectSetOfKind(GROUPS, {false, ZelvoContext::Groups}, set, flags);
}

void ZelvoSelectionManager::selectMediaClip(Archive::ObjectId index, SelectFlags flags)
{
    selectOneOfKind(MEDIA_CLIPS, {false, ZelvoContext::MediaClips}, index, flags);
}

void ZelvoSelectionManager::selectMediaClips(const Bits& set, SelectFlags flags)
{
    selectSetOfKind(MEDIA_CLIPS, {false, ZelvoContext::MediaClips}, set, flags);
}

void ZelvoSelectionManager::selectScene(Archive::ObjectId index, SelectFlags flags)
{
    selectOneOfKind(SCENES, {true, ZelvoContext::Scenes}, index, flags);
}

void ZelvoSelectionManager::selectScenes(const Bits& set, SelectFlags flags)
{
    selectSetOfKind(SCENES, {true, ZelvoContext::Scenes}, set, flags);
}

void ZelvoSelectionManager::selectSpace(Archive::ObjectId index, SelectFlags flags)
{
    selectOneOfKind(SPACES, {true, ZelvoContext::Spaces}, index, flags);
}

void ZelvoSelectionManager::selectSpaces(const Bits& set, SelectFlags flags)
{
    selectSetOfKind(SPACES, {true, ZelvoContext::Spaces}, set, flags);
}

void ZelvoSelectionManager::selectUniverse(Archive::ObjectId index, SelectFlags flags)
{
    Batch batch(*this);
    selectObject(UNIVERSES, index, filteredObject(UNIVERSES, index, flags));
    // INVALID_OBJECT asks whether anything in the array is selected. Deselecting the last
    // universe, or a refused request that has cleared the array, falls back to the default one.
    if (!isSelected(UNIVERSES, Archive::INVALID_OBJECT))
        selectDefaultUniverse();
}

void ZelvoSelectionManager::selectUniverses(const Bits& set, SelectFlags flags)
{
    Batch batch(*this);
    select(UNIVERSES, set, filteredSet(UNIVERSES, set, flags));
    if (!isSelected(UNIVERSES, Archive::INVALID_OBJECT))
        selectDefaultUniverse();
}

// --- Fixtures -------------------------------------------------------------------------------

void ZelvoSelectionManager::selectFixtureWithElements(Archive::ObjectId fixture, SelectFlags flags)
{
    // Opens no batch of its own: the caller's keeps FIXTURES and ELEMENTS in one announcement.
    // Instances are the caller's business, since selecting one instance must not bring in the
    // other instances of its fixture.
    const Bits elements = elementSetOf(elementsOf(fixture));
    if (flags & Select) {
        // A selection set has no order, so the sequence of the picks is kept here until
        // selectionChanging takes it over.
        m_pendingFixtures.push_back(fixture);
        noteContext(ZelvoContext::Fixtures);
    }
    selectObject(FIXTURES, fixture, flags);
    select(ELEMENTS, elements, flags);
}

void ZelvoSelectionManager::selectFixturesWithElements(const Bits& fixtures, SelectFlags flags)
{
    // The elements of all the fixtures are gathered first and selected in one call. With
    // ClearFirst in the flags, a call per fixture would wipe the elements of the one before.
    Bits elements(FIXTURE_ELEMENT_BITS);
    forEachBit(fixtures, [&](Archive::ObjectId fixture) {
        for (const Archive::ObjectId element : elementsOf(fixture))
            setBit(elements, element);
        if (flags & Select) {
            // Bits are walked upwards, so fixtures selected as a set enter the order by id: a set
            // of 9 and 4 is noted as 4, 9.
            m_pendingFixtures.push_back(fixture);
            noteContext(ZelvoContext::Fixtures);
        }
    });
    select(FIXTURES, sized(fixtures, FIXTURE_BITS), flags);
    select(ELEMENTS, elements, flags);
}

void ZelvoSelectionManager::selectFixture(Archive::ObjectId index, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredObject(FIXTURES, index, flags);
    if (flags & Select)
        clearExclusiveKinds(FIXTURES);
    selectFixtureWithElements(index, flags);
    // Selecting a whole fixture takes all its instances along, wherever they stand.
    select(INSTANCES, instancesOf(index), flags);
}

void ZelvoSelectionManager::selectFixtures(const Bits& set, SelectFlags flags)
{
    // Without ClearFirst an empty set would change nothing. With it the work goes on: the three
    // fixture arrays are emptied, while the other kinds stay.
    if (set.none() && !(flags & ClearFirst))
        return;
    Batch batch(*this);
    flags = filteredSet(FIXTURES, set, flags);
    if ((flags & Select) && set.any())
        clearExclusiveKinds(FIXTURES);
    selectFixturesWithElements(set, flags);
    select(INSTANCES, instancesOfFixtures(set), flags);
}

void ZelvoSelectionManager::selectGroupFixtures(Archive::ObjectId group, SelectFlags flags)
{
    // The group itself does not remain selected: once the fixtures are accepted, GROUPS is among
    // the kinds cleared for them. A group without fixtures changes nothing unless ClearFirst is
    // given.
    selectFixtures(fixturesOfGroup(group), flags);
}

void ZelvoSelectionManager::selectSpaceFixtures(Archive::ObjectId space, SelectFlags flags)
{
    selectFixtures(sized(UsageTracker::fixturesInSpace(int32_t(space), 0), FIXTURE_BITS), flags);
}

void ZelvoSelectionManager::selectFixtureElement(Archive::ObjectId index, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredObject(ELEMENTS, index, flags);
    if (flags & Select) {
        clearExclusiveKinds(ELEMENTS);
        noteContext(ZelvoContext::Fixtures);
    }
    // The three arrays are cleared by hand, because the flags passed to selectObject below reach
    // ELEMENTS alone and would leave old fixtures and instances selected.
    if (flags & ClearFirst) {
        clearArray(FIXTURES);
        clearArray(ELEMENTS);
        clearArray(INSTANCES);
    }
    const Archive::ObjectId fixture = fixtureOfElement(index);
    // A fixture counts as selected only with all its elements. If fixture 4 has the elements 10
    // and 11, deselecting 10 drops fixture 4 and its instances, while 11 stays selected.
    if ((flags & Deselect) && fixture != Archive::INVALID_OBJECT) {
        selectObject(FIXTURES, fixture, Deselect);
        select(INSTANCES, instancesOf(fixture), Deselect);
    }
    selectObject(ELEMENTS, index, flags);
    // Asked after the element has been selected, since it may be the one that completes the
    // fixture: with 10 selected, adding 11 brings in fixture 4.
    if ((flags & Select) && fixture != Archive::INVALID_OBJECT && allElementsOfFixtureSelected(fixture)) {
        // Plain Select instead of the caller's flags, as the clearing is already done. The fixture
        // also joins the pending list, since this path does not go through
        // selectFixtureWithElements.
        selectObject(FIXTURES, fixture, Select);
        m_pendingFixtures.push_back(fixture);
        select(INSTANCES, instancesOf(fixture), Select);
    }
}

void ZelvoSelectionManager::selectFixtureElements(const Bits& set, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredSet(ELEMENTS, set, flags);
    if (flags & Select) {
        clearExclusiveKinds(ELEMENTS);
        noteContext(ZelvoContext::Fixtures);
    }
    if (flags & ClearFirst) {
        clearArray(FIXTURES);
        clearArray(ELEMENTS);
        clearArray(INSTANCES);
    }
    // Each fixture touched by the elements appears once, however many of its elements are in the
    // set.
    Bits fixtures(FIXTURE_BITS);
    if (flags & (Select | Deselect)) {
        forEachBit(set, [&](Archive::ObjectId element) {
            const Archive::ObjectId fixture = fixtureOfElement(element);
            if (fixture != Archive::INVALID_OBJECT)
                setBit(fixtures, fixture);
        });
    }
    // Before the elements go, every fixture that loses one is deselected with its instances; its
    // remaining elements are not touched.
    if (flags & Deselect) {
        select(FIXTURES, fixtures, Deselect);
        select(INSTANCES, instancesOfFixtures(fixtures), Deselect);
    }
    select(ELEMENTS, set, flags);
    if (flags & Select) {
        // What remains in the set are the fixtures completed by this call or complete before it.
        // The others lose their bit, so that the two calls below do not select them.
        forEachBit(fixtures, [&](Archive::ObjectId fixture) {
            if (allElementsOfFixtureSelected(fixture))
                m_pendingFixtures.push_back(fixture);
            else
                fixtures.reset(fixture);
        });
        select(FIXTURES, fixtures, Select);
        select(INSTANCES, instancesOfFixtures(fixtures), Select);
    }
}

void ZelvoSelectionManager::selectFixtureInstance(Archive::ObjectId index, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredObject(INSTANCES, index, flags);
    if (flags & Select)
        clearExclusiveKinds(INSTANCES);
    // INSTANCES is cleared by the flags in the next call, but its two companions have to be
    // cleared here: the return for an instance without a fixture would otherwise leave the old
    // ones selected.
    if (flags & ClearFirst) {
        clearArray(FIXTURES);
        clearArray(ELEMENTS);
    }
    selectObject(INSTANCES, index, flags);
    const Archive::ObjectId fixture = fixtureOfInstance(index);
    if (fixture == Archive::INVALID_OBJECT)
        return;
    if (flags & Select) {
        // One instance is enough to select the fixture with all its elements; the fixture's other
        // instances stay as they are.
        selectFixtureWithElements(fixture, flags);
    } else if ((flags & Deselect) && !(flags & ClearFirst)) {
        // The fixture stays selected while any of its instances is.
        if (!anyIn(instancesOf(fixture), selection(INSTANCES)))
            selectFixtureWithElements(fixture, flags);
    }
}

void ZelvoSelectionManager::selectFixtureInstances(const Bits& set, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredSet(INSTANCES, set, flags);
    if ((flags & Select) && set.any())
        clearExclusiveKinds(INSTANCES);
    if (flags & ClearFirst) {
        clearArray(FIXTURES);
        clearArray(ELEMENTS);
    }
    // Has to precede the test for remaining instances below, which reads the selection as this
    // call leaves it.
    select(INSTANCES, set, flags);
    Bits fixtures(FIXTURE_BITS);
    forEachBit(set, [&](Archive::ObjectId instance) {
        const Archive::ObjectId fixture = fixtureOfInstance(instance);
        if (fixture != Archive::INVALID_OBJECT)
            setBit(fixtures, fixture);
    });
    if (flags & Select) {
        selectFixturesWithElements(fixtures, flags);
    } else if ((flags & Deselect) && !(flags & ClearFirst)) {
        // Fixtures with an instance still selected are taken out of the set. If fixture 4 has the
        // instances 20 and 21 and only 20 is deselected, fixture 4 keeps its place through 21.
        forEachBit(fixtures, [&](Archive::ObjectId fixture) {
            if (anyIn(instancesOf(fixture), selection(INSTANCES)))
                fixtures.reset(fixture);
        });
        if (fixtures.any())
            selectFixturesWithElements(fixtures, flags);
    }
}

// --- Stations and remote devices ------------------------------------------------------------

void ZelvoSelectionManager::prepareStationSelection()
{
    // Must run before the station is selected: the test below takes an empty STATIONS as the sign
    // that any devices selected now are ones without a station.
    clearExclusiveKinds(STATIONS);
    // Touch-station devices and devices without a station are never selected together.
    if (!isSelected(STATIONS, Archive::INVALID_OBJECT))
        clearArray(REMOTE_DEVICES);
    noteContext(ZelvoContext::Network);
}

void ZelvoSelectionManager::selectStation(Archive::ObjectId index, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredObject(STATIONS, index, flags);
    if (flags & Select)
        prepareStationSelection();
    selectObject(STATIONS, index, flags);
    // The device linked to the station follows it with the same flags, in selection and
    // deselection alike; a station without a device is selected alone.
    const int32_t device = UsageTracker::remoteDeviceOfStation(int32_t(index));
    if (device >= 0)
        selectObject(REMOTE_DEVICES, Archive::ObjectId(device), flags);
}

void ZelvoSelectionManager::selectStations(const Bits& set, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredSet(STATIONS, set, flags);
    if ((flags & Select) && set.any())
        prepareStationSelection();
    select(STATIONS, set, flags);
    select(REMOTE_DEVICES, devicesOfStations(set), flags);
}

void ZelvoSelectionManager::selectRemoteDevice(Archive::ObjectId index, SelectFlags flags)
{
    Bits set(REMOTE_DEVICE_BITS);
    // Checked first, because setting a bit needs an index within the set. Such a request is
    // dropped whole, including a ClearFirst.
    if (index == Archive::INVALID_OBJECT || index >= set.size())
        return;
    set.set(index);
    selectRemoteDevices(set, flags);
}

void ZelvoSelectionManager::selectRemoteDevices(const Bits& set, SelectFlags flags)
{
    Batch batch(*this);
    flags = filteredSet(REMOTE_DEVICES, set, flags);
    // Given the length of the incoming set, so that the comparison and the difference below work
    // on sets of equal length.
    Bits linked(set.size());
    forEachBit(set, [&](Archive::ObjectId device) {
        if (stationOfDevice(device) != Archive::INVALID_OBJECT)
            linked.set(device);
    });
    // Decides which of the two sorts of device this request is about. An empty set counts as all
    // linked, which does no harm because it selects nothing.
    const bool allLinked = linked == set;
    if ((flags & Select) && set.any()) {
        clearExclusiveKinds(REMOTE_DEVICES);
        // The kinds to be selected and those selected now differ, so the present devices have to
        // go. Stations are not among the kinds cleared above, which is why their array can still
        // answer here.
        if (allLinked != isSelected(STATIONS, Archive::INVALID_OBJECT))
            clearArray(REMOTE_DEVICES);
        clearArray(STATIONS);
        noteContext(ZelvoContext::Network);
    }
    // In a mixed set the devices without a station win. Of the devices 2 and 5, with 5 linked to a
    // station, only 2 is applied.
    const Bits applied = allLinked ? set : set - linked;
    select(REMOTE_DEVICES, applied, flags);
    select(STATIONS, stationsOfDevices(applied), flags);
}

// --- Other operations -----------------------------------------------------------------------

void ZelvoSelectionManager::setSelectionFilter(SelectionFilter* filter)
{
    // Takes effect with the next operation; what is already selected is not tested again.
    m_filter.reset(filter);
}

void ZelvoSelectionManager::setActiveSpace(Archive::ObjectId space)
{
    Batch batch(*this);
    if (space == m_activeSpace)
        return;
    // Spaces, instances, scenes and stations, all the arrays updateActiveSpace looks at, are
    // emptied here. It therefore finds no candidate that could replace the space set below.
    clearArray(SPACES);
    clearExclusiveKinds(SPACES);
    const Archive::ObjectId old = m_activeSpace;
    m_activeSpace = space;
    emit activeSpaceChanged(old, space);
}

void ZelvoSelectionManager::selectDefaults()
{
    Batch batch(*this);
    // The signal is sent only if the space really changes, and after the member is updated, so
    // that a listener asking back sees the new value.
    if (m_activeSpace != 0) {
        const Archive::ObjectId old = m_activeSpace;
        m_activeSpace = 0;
        emit activeSpaceChanged(old, 0);
    }
    constexpr Archive::ObjectId projectController = 0;
    if (!m_filter || m_filter->acceptsObject(CONTROLLERS, projectController)) {
        clearExclusiveKinds(CONTROLLERS);
        selectObject(CONTROLLERS, projectController, SelectExclusive);
    } else {
        // The filter's refusal means no controller at all, rather than the one selected before.
        clearArray(CONTROLLERS);
    }
    selectDefaultUniverse();
}

void ZelvoSelectionManager::selectDefaultUniverse()
{
    // Universe 1 of the project's controller: its first DMX output.
    const int32_t universe = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
    // Without such a universe the selection stays as it is, so the promise of a selected universe
    // holds only for projects that have one and filters that accept it.
    if (universe < 0)
        return;
    Batch batch(*this);
    if (!m_filter || m_filter->acceptsObject(UNIVERSES, uint32_t(universe)))
        selectObject(UNIVERSES, Archive::ObjectId(universe), SelectExclusive);
    else
        clearArray(UNIVERSES);
}

void ZelvoSelectionManager::clearAll()
{
    {
        Batch batch(*this);
        clearArray(-1);
    }
    // Emptying the selection does not change the active space, because updateActiveSpace needs a
    // selected object to find a candidate; it is therefore reset here by hand.
    m_activeSpace = Archive::INVALID_OBJECT;
}

void ZelvoSelectionManager::clearSelection(Archive::ArrayId array)
{
    Batch batch(*this);
    // Clearing one member of a family clears the whole family, since a fixture without its
    // elements, or a station without its device, would be a state the select operations do not
    // produce.
    switch (array) {
    case FIXTURES:
    case ELEMENTS:
    case INSTANCES:
        clearArray(FIXTURES);
        clearArray(ELEMENTS);
        clearArray(INSTANCES);
        break;
    case REMOTE_DEVICES:
    case STATIONS:
        clearArray(REMOTE_DEVICES);
        clearArray(STATIONS);
        break;
    default:
        clearArray(array);
        break;
    }
}

// --- Queries --------------------------------------------------------------------------------

bool ZelvoSelectionManager::allElementsOfFixtureSelected(Archive::ObjectId fixture) const
{
    const std::vector<Archive::ObjectId> elements = elementsOf(fixture);
    // True for a fixture without elements, or one that is not stored, as there is no element to
    // contradict it.
    return std::all_of(elements.begin(), elements.end(),
                       [this](Archive::ObjectId element) { return isSelected(ELEMENTS, element); });
}

bool ZelvoSelectionManager::allFixturesOfGroupSelected(Archive::ObjectId group) const
{
    return allIn(fixturesOfGroup(group), selection(FIXTURES));
}

bool ZelvoSelectionManager::allInstancesOfFixtureSelected(Archive::ObjectId fixture) const
{
    return allIn(instancesOf(fixture), selection(INSTANCES));
}

bool ZelvoSelectionManager::anyInstanceInSpaceSelected(Archive::ObjectId space) const
{
    // The tracker's set may have another length than the selection; anyIn checks the bounds.
    return anyIn(UsageTracker::fixtureInstancesInSpace(int32_t(space)), selection(INSTANCES));
}

size_t ZelvoSelectionManager::selectionOfKind(Archive::ArrayId array) const
{
    return selection(array).size();
}

Archive::ObjectId ZelvoSelectionManager::activeSpaceSelection() const
{
    const Bits& spaces = selection(SPACES);
    // A selection of spaces settles the answer: one space is returned, several give
    // INVALID_OBJECT, and the other kinds are not consulted.
    if (spaces.any())
        return spaces.count() == 1 ? Archive::ObjectId(spaces.find_first()) : Archive::INVALID_OBJECT;
    int32_t space = -1;
    // The first kind with a selection decides, even if its objects share no space; the later ones
    // are not tried as a substitute.
    if (selection(INSTANCES).any())
        space = sharedSpaceOf<FixtureInstance>(selection(INSTANCES));
    else if (selection(SCENES).any())
        space = sharedSpaceOf<Scene>(selection(SCENES));
    else if (selection(STATIONS).any())
        space = sharedSpaceOf<Station>(selection(STATIONS));
    // Space 0 is a valid result, so the test is for a negative number and not for zero.
    return space < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(space);
}

SelectionManager::Bits ZelvoSelectionManager::fixturesOfGroup(Archive::ObjectId group)
{
    Bits fixtures(FIXTURE_BITS);
    // Starts empty for each request, as it only guards the walk through this one group.
    std::set<Archive::ObjectId> visited;
    collectGroupFixtures(group, fixtures, visited);
    return fixtures;
}

// --- Publishing -----------------------------------------------------------------------------

void ZelvoSelectionManager::selectionChanging(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Both lists are set against bits rather than searched, so that a change of thousands
    // of fixtures stays linear.
    deselected.forArray(FIXTURES, [&](const Bits& fixtures) {
        // Deselected fixtures leave both lists, and remove_if keeps the rest in their order of
        // selection.
        const auto gone = [&fixtures](uint32_t fixture) { return fixture < fixtures.size() && fixtures.test(fixture); };
        for (std::vector<uint32_t>* list : {&m_fixtureSelectionOrder, &m_pendingFixtures})
            list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    });
    // Newly picked fixtures go to the end, without duplicates. With 7, 2 in the order and 2, 9
    // pending, the highest id is 9, the bit set gets ten bits, 2 is found listed, and the order
    // becomes 7, 2, 9.
    if (!m_pendingFixtures.empty()) {
        uint32_t highest = 0;
        for (const std::vector<uint32_t>* list : {&m_fixtureSelectionOrder, &m_pendingFixtures}) {
            for (const uint32_t fixture : *list)
                highest = std::max(highest, fixture);
        }
        bitvector listed(size_t(highest) + 1);
        for (const uint32_t fixture : m_fixtureSelectionOrder)
            listed.set(fixture);
        for (const uint32_t fixture : m_pendingFixtures) {
            if (!listed.test(fixture)) {
                // Marked at once, because the same fixture can be pending more than once in a
                // batch.
                listed.set(fixture);
                m_fixtureSelectionOrder.push_back(fixture);
            }
        }
        m_pendingFixtures.clear();
    }

    const auto touches = [&](Archive::ArrayId array) { return deselected.contains(array) || selected.contains(array); };
    // The active space is derived from these four arrays alone, so other changes need not look
    // through the archive.
    if (touches(INSTANCES) || touches(SCENES) || touches(SPACES) || touches(STATIONS))
        updateActiveSpace();
}

void ZelvoSelectionManager::adoptActiveSpace(int32_t candidate)
{
    // A negative candidate means that the objects offer no common space. The active space is then
    // kept, so it outlasts an emptied or scattered selection.
    if (candidate < 0 || Archive::ObjectId(candidate) == m_activeSpace)
        return;
    const Archive::ObjectId old = m_activeSpace;
    m_activeSpace = Archive::ObjectId(candidate);
    emit activeSpaceChanged(old, m_activeSpace);
}

void ZelvoSelectionManager::updateActiveSpace()
{
    // Selected spaces take precedence and end the search, even if they yield no candidate.
    if (selection(SPACES).any()) {
        adoptActiveSpace(commonSpace(selection(SPACES)));
        return;
    }
    // The three tests are independent, but selecting any of these kinds clears the other two, so
    // normally at most one of them applies.
    if (selection(INSTANCES).any())
        adoptActiveSpace(commonSpace(spacesOf<FixtureInstance>(selection(INSTANCES))));
    if (selection(SCENES).any())
        adoptActiveSpace(commonSpace(spacesOfScenes(selection(SCENES))));
    if (selection(STATIONS).any())
        adoptActiveSpace(commonSpace(spacesOf<Station>(selection(STATIONS))));
}
