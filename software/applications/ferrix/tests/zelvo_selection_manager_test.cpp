/*
 * Selects objects of one kind and checks what happens to the other kinds, the active space, the
 * context and the announced signals. SetUp stores a small project, commits it and then builds the
 * usage index, so the managers can relate stored objects to each other. The tests make select
 * calls on one selection manager and read its bit sets back as lists of ids. Expected ids come
 * from the project in SetUp, so a changed id, parent or element list there changes results in many
 * tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QtTest/QSignalSpy>

#include "appengine/selection_filter.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace zelvo_selection_manager_test {

using Bits = SelectionManager::Bits;
using Flags = SelectionManager::SelectFlags;
constexpr Flags SELECT = SelectionManager::Select;
constexpr Flags DESELECT = SelectionManager::Deselect;
constexpr Flags EXCLUSIVE = SelectionManager::SelectExclusive;

constexpr Archive::ArrayId CONTROLLERS = Controller::ARRAY_ID;
constexpr Archive::ArrayId FIXTURES = Fixture::ARRAY_ID;
constexpr Archive::ArrayId ELEMENTS = FixtureElement::ARRAY_ID;
constexpr Archive::ArrayId INSTANCES = FixtureInstance::ARRAY_ID;
constexpr Archive::ArrayId GROUPS = Group::ARRAY_ID;
// Written as a number, unlike its neighbours, which take ARRAY_ID from their class. It has to stay
// the array that selectMediaClip fills, or the check that clips are cleared would read the wrong
// set.
constexpr Archive::ArrayId MEDIA_CLIPS = 7;
constexpr Archive::ArrayId REMOTE_DEVICES = RemoteDevice::ARRAY_ID;
constexpr Archive::ArrayId SCENES = Scene::ARRAY_ID;
constexpr Archive::ArrayId SPACES = Space::ARRAY_ID;
constexpr Archive::ArrayId STATIONS = Station::ARRAY_ID;
constexpr Archive::ArrayId UNIVERSES = Universe::ARRAY_ID;

// The project: spaces 0 (the root) with children 1 and 2, and 3 inside 1; fixture 0 with
// elements 0 and 1 and an instance in spaces 1 and 3; fixture 1 with elements 2 and 3 and
// one instance in space 2; fixture 2 with element 4 and one instance in space 1; scenes 0
// (space 1) and 1 (space 2); stations 0 (space 1) and 1 (space 2) shown by the station
// links 0 and 1; remote DMX node 2 without a station; group 3 of fixtures 0 and 1; the
// controller with DMX universe 1 and sACN universe 2.
class ZelvoSelectionManagerTest : public ::testing::Test
{
protected:
    // The project is committed in a first edit context and the index in a second one. Activating
    // the tracker before the first commit would leave it without these objects to read.
    void SetUp() override
    {
        Archive::EditContext context;
        addNewObject(0, new Controller());
        addNewObject(1, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
        addNewObject(2, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 3)));
        addSpace(0, Archive::INVALID_OBJECT);
        addSpace(1, 0);
        addSpace(2, 0);
        addSpace(3, 1);
        addFixture(0, {0, 1});
        addFixture(1, {2, 3});
        addFixture(2, {4});
        addInstance(0, 0, 1);
        addInstance(1, 0, 3);
        addInstance(2, 1, 2);
        addInstance(3, 2, 1);
        auto* scene = new Scene();
        scene->location.spaceId = 1;
        addNewObject(0, scene);
        scene = new Scene();
        scene->location.spaceId = 2;
        addNewObject(1, scene);
        // One number serves three purposes here: station 0 stands in space 1 and has link 0 with
        // key number 1; station 1 stands in space 2 and has link 1 with key number 2. The link's
        // primary value is the station id, which ties the device to its station.
        for (Archive::ObjectId station : {0u, 1u}) {
            auto* stored = new Station();
            stored->location.spaceId = station + 1;
            addNewObject(station, stored);
            auto* link = new RemoteDevice(RDKey('o', uint8_t(station + 1)));
            link->setPrimaryValue(station);
            addNewObject(station, link);
        }
        // No primary value is set on this device, so it stands for a plain one that belongs to no
        // station.
        addNewObject(2, new RemoteDevice(RDKey('r', 1)));
        auto* group = new Group();
        group->keys = {FixOrGroupKey::fixture(0), FixOrGroupKey::fixture(1)};
        addNewObject(3, group);
        context.commit();
        // The usage index is built from the stored project.
        Archive::EditContext usage;
        UsageTracker::activateProject();
        usage.commit();
    }

    // The parent goes into location.spaceId, the same field that places scenes and stations.
    // INVALID_OBJECT as the parent makes the root.
    static void addSpace(Archive::ObjectId id, Archive::ObjectId parent)
    {
        auto* space = new Space();
        space->location.spaceId = parent;
        addNewObject(id, space);
    }
    // Writes the relation in both directions: the fixture lists its element ids, and each element
    // stores the fixture id with its index in that list. For addFixture(1, {2, 3}), element 3 gets
    // fixture 1 and index 1.
    static void addFixture(Archive::ObjectId id, std::vector<Archive::ObjectId> elements)
    {
        auto* fixture = new Fixture();
        fixture->elementIds = elements;
        addNewObject(id, fixture);
        for (size_t i = 0; i < elements.size(); ++i) {
            auto* element = new FixtureElement();
            element->set(id, uint32_t(i));
            addNewObject(elements[i], element);
        }
    }
    // An instance puts a fixture into a space. Fixture 0 has two of them, in spaces 1 and 3, which
    // lets the tests tell a partly selected fixture from a wholly selected one.
    static void addInstance(Archive::ObjectId id, Archive::ObjectId fixture, Archive::ObjectId space)
    {
        auto* instance = new FixtureInstance();
        instance->fixtureId = fixture;
        instance->location.spaceId = space;
        addNewObject(id, instance);
    }

    // The size has to be the capacity of the array the set is meant for, such as 2000 for fixtures
    // and 4000 for instances, and every id has to be below it.
    static Bits set(size_t size, std::initializer_list<size_t> ids)
    {
        Bits bits(size);
        for (size_t id : ids)
            bits.set(id);
        return bits;
    }
    // The ids come out ascending whatever order they were selected in, so tests about order read
    // fixtureSelectionOrder() instead.
    std::vector<size_t> selected(Archive::ArrayId array) const
    {
        std::vector<size_t> ids;
        const Bits& bits = selection.selection(array);
        for (size_t id = bits.find_first(); id != Bits::npos; id = bits.find_next(id))
            ids.push_back(id);
        return ids;
    }

    // Members are built in this order and destroyed in reverse. The database therefore outlives
    // both managers, and the context manager exists before the selection manager receives its
    // address.
    ScratchProjectDatabase database;
    ZelvoContextManager contexts{nullptr};
    ZelvoSelectionManager selection{&contexts};
};

using Ids = std::vector<size_t>;


TEST_F(ZelvoSelectionManagerTest, EachArraySelectsUpToItsCapacity)
{
    const std::pair<Archive::ArrayId, size_t> capacities[] = {
        {CONTROLLERS, 40}, {FIXTURES, 2000}, {ELEMENTS, 2000}, {INSTANCES, 4000}, {GROUPS, 1867}, {MEDIA_CLIPS, 256},
        {REMOTE_DEVICES, 40}, {SCENES, 500}, {SPACES, 30}, {STATIONS, 100}, {UNIVERSES, 80},
    };
    for (const auto& [array, bits] : capacities)
        EXPECT_EQ(selection.selectionOfKind(array), bits) << array;
    EXPECT_EQ(selection.activeSpace(), Archive::INVALID_OBJECT);
}

TEST_F(ZelvoSelectionManagerTest, AFixtureComesWithItsElementsAndInstancesAndClearsOtherKinds)
{
    // The scene has to clear the group but leave the controller and universe, which are checked
    // again after the fixture is selected.
    selection.selectController(0, EXCLUSIVE);
    selection.selectUniverse(1, EXCLUSIVE);
    selection.selectGroup(3, SELECT);
    selection.selectMediaClip(5, SELECT);
    selection.selectScene(1, SELECT);
    EXPECT_EQ(selected(SCENES), Ids{1});
    EXPECT_TRUE(selected(GROUPS).empty()) << "a scene clears groups";

    // The spy starts after the preparation, so it counts the fixture selection alone. That one
    // call changes fixtures, elements, instances, scenes and media clips, and still announces
    // once.
    QSignalSpy announced(&selection, &SelectionManager::selectionChanged);
    selection.selectFixture(0, SELECT);
    EXPECT_EQ(announced.count(), 1) << "one operation, one announcement";
    EXPECT_EQ(selected(FIXTURES), Ids{0});
    EXPECT_EQ(selected(ELEMENTS), (Ids{0, 1}));
    EXPECT_EQ(selected(INSTANCES), (Ids{0, 1}));
    EXPECT_TRUE(selected(SCENES).empty());
    EXPECT_TRUE(selected(MEDIA_CLIPS).empty());
    EXPECT_EQ(selected(CONTROLLERS), Ids{0}) << "controllers stay";
    EXPECT_EQ(selected(UNIVERSES), Ids{1}) << "universes stay";
    EXPECT_EQ(contexts.context(), ZelvoContext::Fixtures);
}

TEST_F(ZelvoSelectionManagerTest, SelectingEveryElementSelectsTheFixtureWithTheLast)
{
    // Fixture 0 consists of elements 0 and 1, so the first element alone must not select it.
    selection.selectFixtureElement(0, SELECT);
    EXPECT_TRUE(selected(FIXTURES).empty());
    selection.selectFixtureElement(1, SELECT);
    EXPECT_EQ(selected(FIXTURES), Ids{0});
    EXPECT_EQ(selected(INSTANCES), (Ids{0, 1}));
    // The fixture gets its place in the order although it was selected through its elements and
    // not directly.
    EXPECT_EQ(selection.fixtureSelectionOrder(), std::vector<uint32_t>{0});

    // Deselecting one element deselects the fixture and its instances.
    selection.selectFixtureElement(0, DESELECT);
    EXPECT_TRUE(selected(FIXTURES).empty());
    EXPECT_TRUE(selected(INSTANCES).empty());
    EXPECT_EQ(selected(ELEMENTS), Ids{1});

    // As a set: only fixtures whose every element is then selected.
    selection.selectFixtureElements(set(2000, {0, 2}), SELECT);
    EXPECT_EQ(selected(FIXTURES), Ids{0});
    selection.selectFixtureElements(set(2000, {2, 3}), DESELECT);
    // Element 4 is the whole of fixture 2, so that fixture joins with its instance 3. Fixture 1
    // now has element 3 without 2 and stays out.
    selection.selectFixtureElements(set(2000, {3, 4}), SELECT);
    EXPECT_EQ(selected(FIXTURES), (Ids{0, 2}));
    EXPECT_EQ(selected(INSTANCES), (Ids{0, 1, 3}));
}

TEST_F(ZelvoSelectionManagerTest, AFixtureStaysSelectedWhileAnyOfItsInstancesIs)
{
    // Instances follow a different rule from elements: one selected instance is enough to keep the
    // fixture and all its elements, whereas one missing element drops the fixture.
    selection.selectFixtureInstances(set(4000, {0, 1, 2}), SELECT);
    EXPECT_EQ(selected(FIXTURES), (Ids{0, 1}));
    EXPECT_EQ(selected(ELEMENTS), (Ids{0, 1, 2, 3}));

    selection.selectFixtureInstance(0, DESELECT);
    EXPECT_EQ(selected(FIXTURES), (Ids{0, 1})) << "instance 1 of fixture 0 is still selected";
    selection.selectFixtureInstance(1, DESELECT);
    EXPECT_EQ(selected(FIXTURES), Ids{1});
    EXPECT_EQ(selected(ELEMENTS), (Ids{2, 3}));

    // A set that empties one fixture's instances but not another's.
    selection.selectFixtureInstances(set(4000, {0, 1, 2}), SELECT);
    // Fixture 0 keeps instance 0 and stays. Instance 2 was the sole instance of fixture 1, so that
    // fixture goes.
    selection.selectFixtureInstances(set(4000, {1, 2}), DESELECT);
    EXPECT_EQ(selected(FIXTURES), Ids{0});
    EXPECT_EQ(selected(INSTANCES), Ids{0});
}

TEST_F(ZelvoSelectionManagerTest, ARefusingFilterTurnsASelectionIntoAClear)
{
    selection.selectFixture(1, SELECT);
    selection.setSelectionFilter(new SingleArraySelectionFilter(SCENES));
    // The refused exclusive selection still clears: fixture 1, selected before the filter was set,
    // is gone and fixture 0 is not added.
    selection.selectFixture(0, EXCLUSIVE);
    EXPECT_TRUE(selected(FIXTURES).empty());
    EXPECT_TRUE(selected(ELEMENTS).empty());
    EXPECT_TRUE(selected(INSTANCES).empty());

    selection.selectScene(0, SELECT);
    EXPECT_EQ(selected(SCENES), Ids{0});
    selection.setSelectionFilter(nullptr);
    EXPECT_EQ(selection.selectionFilter(), nullptr);
}

TEST_F(ZelvoSelectionManagerTest, ATouchStationAndItsDeviceAreSelectedTogether)
{
    // The device follows through the link whose primary value is station 0.
    selection.selectStation(0, SELECT);
    EXPECT_EQ(selected(STATIONS), Ids{0});
    EXPECT_EQ(selected(REMOTE_DEVICES), Ids{0});
    EXPECT_EQ(contexts.context(), ZelvoContext::Network);

    // A device without a station clears the station and its device first.
    selection.selectRemoteDevice(2, SELECT);
    EXPECT_TRUE(selected(STATIONS).empty());
    EXPECT_EQ(selected(REMOTE_DEVICES), Ids{2});

    // Station devices mirror their stations; a mixed set keeps only the plain devices.
    selection.selectRemoteDevices(set(40, {0, 1}), SELECT);
    EXPECT_EQ(selected(REMOTE_DEVICES), (Ids{0, 1}));
    EXPECT_EQ(selected(STATIONS), (Ids{0, 1}));
    selection.selectRemoteDevice(0, DESELECT);
    EXPECT_EQ(selected(REMOTE_DEVICES), Ids{1});
    EXPECT_EQ(selected(STATIONS), Ids{1}) << "the other device's station stays";
    // Device 0 belongs to a station and device 2 does not. The plain device wins, and device 1
    // with its station, selected until now, is cleared as well.
    selection.selectRemoteDevices(set(40, {0, 2}), SELECT);
    EXPECT_EQ(selected(REMOTE_DEVICES), Ids{2});
    EXPECT_TRUE(selected(STATIONS).empty());
}

TEST_F(ZelvoSelectionManagerTest, AnOuterBatchHandsTheFirstContextOnceAtItsEnd)
{
    QSignalSpy changes(&contexts, &ZelvoContextManager::contextChanged);
    // lock() and unlock() have to be paired, since the context is handed over when the outer batch
    // ends.
    selection.lock();
    selection.selectFixture(0, SELECT);
    // The scene replaces the fixture inside the batch. The context that is handed over still comes
    // from the first selection, so it is Fixtures although a scene is what remains selected.
    selection.selectScene(0, SELECT);
    EXPECT_EQ(changes.count(), 0) << "nothing before the batch ends";
    selection.unlock();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<ZelvoContext>(), ZelvoContext::Fixtures);
    EXPECT_EQ(selected(SCENES), Ids{0});
    EXPECT_TRUE(selected(FIXTURES).empty());
}

TEST_F(ZelvoSelectionManagerTest, TheActiveSpaceFollowsWhatIsSelected)
{
    QSignalSpy active(&selection, &ZelvoSelectionManager::activeSpaceChanged);
    selection.selectSpaces(set(30, {1, 2}), SELECT);
    ASSERT_EQ(active.count(), 1);
    // The second signal argument is the new active space. Spaces 1 and 2 both lie in space 0, so
    // that one becomes active, though no single space is the selection.
    EXPECT_EQ(active[0][1].value<Archive::ObjectId>(), 0u) << "the common parent of two sibling spaces";
    EXPECT_EQ(selection.activeSpaceSelection(), Archive::INVALID_OBJECT);

    selection.selectSpace(3, EXCLUSIVE);
    EXPECT_EQ(selection.activeSpace(), 3u);
    EXPECT_EQ(selection.activeSpaceSelection(), 3u);

    // Instances in spaces 1 and 3: space 1 holds both.
    selection.selectFixture(0, SELECT);
    // Space 3 lies inside space 1, and a space counts as holding what stands directly in it, so
    // the search stops at 1 and does not go up to the root.
    EXPECT_EQ(selection.activeSpace(), 1u);
    EXPECT_EQ(selection.activeSpaceSelection(), Archive::INVALID_OBJECT) << "the instances stand in two spaces";
    EXPECT_TRUE(selection.anyInstanceInSpaceSelected(3));
    EXPECT_FALSE(selection.anyInstanceInSpaceSelected(2));

    selection.selectScene(1, EXCLUSIVE);
    EXPECT_EQ(selection.activeSpace(), 2u);
    EXPECT_EQ(selection.activeSpaceSelection(), 2u);
    selection.selectStation(0, EXCLUSIVE);
    EXPECT_EQ(selection.activeSpace(), 1u);

    // The count is remembered because the steps above announce several changes; what matters is
    // that clearAll() adds none. The active space is reset all the same, so a listener to the
    // signal alone does not hear of it.
    const int announcements = active.count();
    selection.clearAll();
    EXPECT_EQ(active.count(), announcements) << "clearing everything announces no active space";
    EXPECT_EQ(selection.activeSpace(), Archive::INVALID_OBJECT);
}

TEST_F(ZelvoSelectionManagerTest, TheFixtureOrderKeepsFirstSelectionsAcrossBatches)
{
    selection.selectFixture(2, SELECT);
    // A set is added in ascending order behind what is already there. Selecting fixture 2 again
    // keeps its first place, giving 2, 0, 1.
    selection.selectFixtures(set(2000, {0, 1}), SELECT);
    selection.selectFixture(2, SELECT);
    EXPECT_EQ(selection.fixtureSelectionOrder(), (std::vector<uint32_t>{2, 0, 1}));
    selection.selectFixture(0, DESELECT);
    EXPECT_EQ(selection.fixtureSelectionOrder(), (std::vector<uint32_t>{2, 1}));
    // Clearing the instances takes the fixtures and their elements along, and with them the order.
    selection.clearSelection(INSTANCES);
    EXPECT_TRUE(selection.fixtureSelectionOrder().empty());
    EXPECT_TRUE(selected(ELEMENTS).empty());
}

TEST_F(ZelvoSelectionManagerTest, TheDefaultsAreTheControllerAndUniverseOne)
{
    QSignalSpy active(&selection, &ZelvoSelectionManager::activeSpaceChanged);
    selection.selectRemoteDevice(2, SELECT);
    selection.selectDefaults();
    // A single announcement, from no space to the root space 0, also shows that selecting the
    // plain device did not set an active space.
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active[0][0].value<Archive::ObjectId>(), Archive::INVALID_OBJECT);
    EXPECT_EQ(active[0][1].value<Archive::ObjectId>(), 0u);
    EXPECT_EQ(selected(CONTROLLERS), Ids{0});
    EXPECT_TRUE(selected(REMOTE_DEVICES).empty());
    EXPECT_EQ(selected(UNIVERSES), Ids{1});

    // Deselecting the last universe selects the default one again.
    selection.selectUniverse(2, EXCLUSIVE);
    selection.selectUniverse(2, DESELECT);
    EXPECT_EQ(selected(UNIVERSES), Ids{1});

    // While a filter refuses it, the controller and universe selections stay empty.
    selection.setSelectionFilter(new SingleArraySelectionFilter(SCENES));
    // Controller 0 and universe 1 were selected before this call, so the empty results show that
    // the defaults clear first and are then refused. The active space is not announced again.
    selection.selectDefaults();
    EXPECT_TRUE(selected(CONTROLLERS).empty());
    EXPECT_TRUE(selected(UNIVERSES).empty());
    EXPECT_EQ(active.count(), 1);
}

TEST_F(ZelvoSelectionManagerTest, GroupQueriesReadTheGroupsFixtures)
{
    // A static query on the stored project: it answers while nothing is selected.
    EXPECT_EQ(ZelvoSelectionManager::fixturesOfGroup(3), set(2000, {0, 1}));
    selection.selectGroupFixtures(3, EXCLUSIVE);
    EXPECT_EQ(selected(FIXTURES), (Ids{0, 1}));
    EXPECT_TRUE(selection.allFixturesOfGroupSelected(3));
    EXPECT_TRUE(selection.allInstancesOfFixtureSelected(0));
    EXPECT_TRUE(selection.allElementsOfFixtureSelected(1));

    // Space 1 directly holds instance 0 of fixture 0 and instance 3 of fixture 2. Fixture 1 is
    // dropped, so group 3 is no longer wholly selected.
    selection.selectSpaceFixtures(1, EXCLUSIVE);
    EXPECT_EQ(selected(FIXTURES), (Ids{0, 2})) << "fixtures of space 1 itself, not of space 3";
    EXPECT_FALSE(selection.allFixturesOfGroupSelected(3));

    // An empty set without clearing changes nothing.
    QSignalSpy announced(&selection, &SelectionManager::selectionChanged);
    selection.selectFixtures(Bits(2000), SELECT);
    EXPECT_EQ(announced.count(), 0);
}

} // namespace zelvo_selection_manager_test
