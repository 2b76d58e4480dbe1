/*
 * Checks the helper that takes deleted fixtures out of the objects that address them and can put
 * them back. One call handles DALI scenes, pixel matrices and static scenes, a second one the
 * space groups; both note what they replace, and scenes that change queue rebuilds for the
 * timelines that play them. Most tests call the helper inside an edit context and read the objects
 * as they stand in that edit. The last one wraps it in an undoable command and reads the stored
 * objects after each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "dali/dali_scene.h"
#include "groups/group.h"
#include "output/fixture.h"
#include "output/pixel_matrix.h"
#include "presets/parameter_records.h"
#include "programming/timeline.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "scenes/static_scene.h"
#include "scratch_project_database.h"
#include "step_command.h"

namespace fixture_cleanup_test {

using namespace PellixOperations;
using command_test::StepCommand;
using Keys = std::vector<FixOrGroupKey>;
using Levels = std::map<uint32_t, uint8_t>;
using EntryKeys = std::vector<PixelMatrix::Key>;

// Stands in the element place of a matrix key when the fixture is placed as a whole. It sorts
// behind the element numbers, so the expected lists have {3, 30} before {3, WHOLE}.
constexpr uint32_t WHOLE = PixmatFixtureInfo::WHOLE_FIXTURE;
constexpr Archive::ObjectId TIMELINE = 3;

// Turns a list of fixture ids into the bit set the cleaner takes, with the bit number being the
// id. Ids have to lie below the size given here.
bitvector fixtures(std::initializer_list<size_t> ids)
{
    bitvector set(FIXTURE_SET_BITS);
    for (const size_t id : ids)
        set.set(id);
    return set;
}

// The order key defaults to 0 for looks with a single element, where no order has to be told
// apart.
Lkel lookElement(uint16_t fixel, uint16_t orderKey = 0)
{
    Lkel element;
    element.setFixelId(fixel);
    element.setOrderKey(orderKey);
    return element;
}

// Reads the matrix as it stands in the running edit and returns the keys in the order of the
// container. The lists in the tests are written in that order, not in the order of insertion.
EntryKeys entryKeys(Archive::ObjectId matrix)
{
    EntryKeys keys;
    for (const auto& [key, entry] : Archive::getCurrent<PixelMatrix>(matrix)->entries())
        keys.push_back(key);
    return keys;
}

// Fixtures 1 (elements 10, 11), 2 (element 20) and 3 (element 30), and objects that
// address them:
//  - DALI scene 0 lists fixtures 1 and 3, DALI scene 1 only fixture 3;
//  - pixel matrix 0 holds fixture 1 whole, element 11, fixture 3 whole and element 30;
//    pixel matrix 1 only fixture 3;
//  - static scene 0 has look elements of 10, 30 and 11; static scene 1 only a DALI
//    setting of element 20; static scene 2 only an element of 30;
//  - space group 50 holds fixtures 1 and 3, user group 51 and fixture-type group 52
//    fixture 1.
//  Timeline 3 plays static scene 0.
class FixtureCleanupTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([this] {
            // Element numbers differ from fixture ids, so a cleaner that compared the two directly
            // would find nothing in the looks. It has to go through the elements of each fixture.
            const std::pair<Archive::ObjectId, std::vector<Archive::ObjectId>> ids[] = {
                {1, {10, 11}}, {2, {20}}, {3, {30}}};
            for (const auto& [id, elements] : ids) {
                auto* fixture = new Fixture();
                fixture->elementIds = elements;
                addNewObject(id, fixture);
            }
            addScene(0, Levels{{1, 100}, {3, 50}});
            addScene(1, Levels{{3, 7}});

            auto* first = new PixelMatrix();
            // Fixture 1 is present both whole and by one element, and so is fixture 3. Removing a
            // fixture must take both kinds of entry and leave both kinds of the other.
            for (const auto& [fixture, element] : EntryKeys{{1, WHOLE}, {1, 11}, {3, WHOLE}, {3, 30}})
                first->addFixture(PixmatFixtureInfo(fixture, element, QPoint(int(fixture), int(element & 0xFF))));
            addNewObject(0, first);
            auto* second = new PixelMatrix();
            second->addFixture(PixmatFixtureInfo(3, WHOLE, QPoint(1, 1)));
            addNewObject(1, second);

            auto* scene = new StaticScene();
            // The element of fixture 3 sits between the two of fixture 1, so cleaning has to
            // remove entries on both sides of it. The DALI setting of element 30 must survive
            // along with it.
            scene->look.elements = {lookElement(10, 1), lookElement(30, 2), lookElement(11, 3)};
            scene->look.setDaliValues(30, DaliEl());
            addNewObject(0, scene);
            auto* settingOnly = new StaticScene();
            settingOnly->look.setDaliValues(20, DaliEl());
            addNewObject(1, settingOnly);
            auto* other = new StaticScene();
            other->look.elements = {lookElement(30)};
            addNewObject(2, other);

            addGroup(50, GroupKind::Space, {FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(3)});
            addGroup(51, GroupKind::User, {FixOrGroupKey::fixture(1)});
            addGroup(52, GroupKind::FixtureType, {FixOrGroupKey::fixture(1)});

            auto* timeline = new Timeline();
            timeline->setLength(100000);
            TimelineEl element;
            element.value.setKind(100);
            element.value.record<StaticSceneParameters>()->staticSceneId = 0;
            TimelineChangeKeys keys;
            // Keeps what the timeline returns for the new element, since the usage record below is
            // made for it.
            timelineElement = timeline->addElement(element, 1000, 3000, 0, 0, -1, -1, keys);
            addNewObject(TIMELINE, timeline);
            // The timeline was stored directly, so its use of static scene 0 is recorded here by
            // hand. This has to follow the storing, because the timeline is read back from the
            // archive for it.
            UsageTracker::recordTimelineElement(*Archive::getCurrent<Timeline>(TIMELINE), timelineElement);
        });
    }

    static void addScene(Archive::ObjectId id, const Levels& levels)
    {
        auto* scene = new DaliScene();
        scene->levels = levels;
        addNewObject(id, scene);
    }

    // Space groups get an extra preparation step before their keys are assigned. The kinds matter
    // here because the cleaner treats just one of them.
    static void addGroup(Archive::ObjectId id, GroupKind kind, const Keys& keys)
    {
        auto* group = new Group();
        group->setKind(kind);
        if (kind == GroupKind::Space)
            group->makeSpaceGroup(1);
        group->keys = keys;
        addNewObject(id, group);
    }

    // These three return copies, so a value taken before a step does not change with the object.
    static Look lookOf(Archive::ObjectId scene) { return Archive::getCurrent<StaticScene>(scene)->look; }
    static Levels levelsOf(Archive::ObjectId scene) { return Archive::getCurrent<DaliScene>(scene)->levels; }
    static Keys keysOf(Archive::ObjectId group) { return Archive::getCurrent<Group>(group)->keys; }

    // The timeline's element plays static scene 0 from 1000 to 3000 ms.
    static bool queuesTheSceneTimeline(const TimelineBuildMap& builds)
    {
        // Looks for the changes at both ends of the element, 1000 and 3000. The entry may hold
        // further keys, so it is tested for containing the expected ones and not for being equal
        // to them.
        const auto entry = builds.find(TIMELINE);
        if (entry == builds.end())
            return false;
        TimelineChangeKeys expected;
        Timeline::addTimeKey(expected, 1000);
        Timeline::addTimeKey(expected, 3000);
        return std::includes(entry->second.begin(), entry->second.end(), expected.begin(), expected.end());
    }

    uint32_t timelineElement = 0;
};

// With no fixture named, neither call may note an undo entry or queue a timeline.
TEST_F(FixtureCleanupTest, AnEmptyFixtureSetChangesNothing)
{
    Archive::EditContext context;
    FixtureCleaner cleaner;
    TimelineBuildMap builds;
    cleaner.clean(fixtures({}), builds);
    cleaner.removeFromSpaceGroups(fixtures({}), builds);
    EXPECT_TRUE(cleaner.isEmpty());
    EXPECT_TRUE(builds.empty());
    EXPECT_EQ(levelsOf(0), (Levels{{1, 100}, {3, 50}}));
    EXPECT_EQ(keysOf(50).size(), 2u);
}

TEST_F(FixtureCleanupTest, CleaningTakesOutTheFixturesAndTheirElementsAndRestoreBringsThemBack)
{
    // Stored states, taken before the edit begins. The restored objects are compared with them at
    // the end, and the looks also with the undo entries.
    const Look scene0 = Archive::get<StaticScene>(0)->look;
    const Look scene1 = Archive::get<StaticScene>(1)->look;
    const Look scene2 = Archive::get<StaticScene>(2)->look;
    const EntryKeys matrix0 = entryKeys(0);

    Archive::EditContext context;
    FixtureCleaner cleaner;
    TimelineBuildMap builds;
    cleaner.clean(fixtures({1, 2}), builds);

    EXPECT_EQ(levelsOf(0), (Levels{{3, 50}}));
    EXPECT_EQ(levelsOf(1), (Levels{{3, 7}}));
    EXPECT_EQ(cleaner.daliScenes, (std::map<uint32_t, Levels>{{0, Levels{{1, 100}, {3, 50}}}}))
        << "a scene without the fixtures gets no undo entry";
    // Compares addresses: an object that was not opened for writing is the same one in the edit as
    // in the archive. Scene 1 lists fixture 3 alone and must not be opened.
    EXPECT_EQ(Archive::getCurrent<DaliScene>(1).get(), Archive::get<DaliScene>(1).get()) << "nor is it taken for writing";

    EXPECT_EQ(entryKeys(0), (EntryKeys{{3, 30}, {3, WHOLE}}));
    EXPECT_EQ(entryKeys(1), (EntryKeys{{3, WHOLE}}));
    ASSERT_EQ(cleaner.pixelMatrices.size(), 1u);
    EXPECT_EQ(cleaner.pixelMatrices.at(0).size(), 2u);
    EXPECT_TRUE(cleaner.pixelMatrices.at(0).count({1, WHOLE}));
    EXPECT_TRUE(cleaner.pixelMatrices.at(0).count({1, 11}));

    // Elements 10 and 11 belong to fixture 1 and are gone. Element 30 remains, with its DALI
    // setting.
    ASSERT_EQ(lookOf(0).elements.size(), 1u);
    EXPECT_EQ(lookOf(0).elements[0].fixelId(), 30) << "the others keep their order";
    EXPECT_EQ(lookOf(0).daliValues.size(), 1u);
    EXPECT_TRUE(lookOf(1).daliValues.empty()) << "a setting alone changes the scene";
    EXPECT_EQ(lookOf(2), scene2);
    // The undo entries hold whole looks from before the cleaning. Scene 2 contains nothing of
    // fixtures 1 and 2 and has no entry.
    EXPECT_EQ(cleaner.staticScenes, (std::map<uint32_t, Look>{{0, scene0}, {1, scene1}}));
    EXPECT_TRUE(queuesTheSceneTimeline(builds));
    EXPECT_TRUE(cleaner.spaceGroups.empty()) << "clean leaves the space groups alone";

    // A map of its own, so that the check below sees what restoring has queued and not what is
    // left from cleaning.
    TimelineBuildMap restoreBuilds;
    cleaner.restore(restoreBuilds);
    EXPECT_EQ(levelsOf(0), (Levels{{1, 100}, {3, 50}}));
    EXPECT_EQ(entryKeys(0), matrix0);
    EXPECT_EQ(lookOf(0), scene0);
    EXPECT_EQ(lookOf(1), scene1);
    EXPECT_TRUE(queuesTheSceneTimeline(restoreBuilds));
    cleaner.clear();
    EXPECT_TRUE(cleaner.isEmpty());
}

// Fixture 1 is in a space, a user and a fixture-type group, and the last two must keep it.
// Restoring puts the key back in its old place, before fixture 3.
TEST_F(FixtureCleanupTest, OnlySpaceGroupsLoseTheFixtureKeys)
{
    Archive::EditContext context;
    FixtureCleaner cleaner;
    TimelineBuildMap builds;
    cleaner.removeFromSpaceGroups(fixtures({1}), builds);
    EXPECT_EQ(keysOf(50), (Keys{FixOrGroupKey::fixture(3)}));
    EXPECT_EQ(keysOf(51), (Keys{FixOrGroupKey::fixture(1)}));
    EXPECT_EQ(keysOf(52), (Keys{FixOrGroupKey::fixture(1)}));
    cleaner.restoreSpaceGroups(builds);
    EXPECT_EQ(keysOf(50), (Keys{FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(3)}));
}

// An earlier step of the same command changed a matrix and a DALI scene: the clean-up
// sees them as changed, and its undo puts back that state, not the stored one.
TEST_F(FixtureCleanupTest, ObjectsChangedEarlierInTheEditAreCleanedAsTheyAreThere)
{
    Archive::EditContext context;
    // Adds fixture 2 to objects that do not contain it in the archive. A cleaner that read the
    // stored versions would find nothing to remove.
    Archive::edit<PixelMatrix>(1)->addFixture(PixmatFixtureInfo(2, WHOLE, QPoint(4, 4)));
    Archive::edit<DaliScene>(1)->levels[2] = 9;

    FixtureCleaner cleaner;
    TimelineBuildMap builds;
    cleaner.clean(fixtures({2}), builds);
    EXPECT_EQ(entryKeys(1), (EntryKeys{{3, WHOLE}}));
    EXPECT_EQ(levelsOf(1), (Levels{{3, 7}}));
    // The undo entry includes level 9 of fixture 2, which so far exists in this edit alone.
    EXPECT_EQ(cleaner.daliScenes.at(1), (Levels{{2, 9}, {3, 7}}));

    cleaner.restore(builds);
    EXPECT_EQ(entryKeys(1), (EntryKeys{{2, WHOLE}, {3, WHOLE}}));
    EXPECT_EQ(levelsOf(1), (Levels{{2, 9}, {3, 7}}));
}

// The order of a command that deletes fixtures: clean, then space groups; revert in the
// reverse order. Every run in a context of its own, as the command runner runs them.
TEST_F(FixtureCleanupTest, ACommandCleansUndoesAndRedoes)
{
    const Look scene0 = Archive::get<StaticScene>(0)->look;
    FixtureCleaner cleaner;
    TimelineBuildMap builds;
    // Both functions refer to the cleaner and the map by reference, so what a run notes is there
    // for its undo. The undo clears the cleaner last, after both restore calls have used its
    // entries, and a redo then starts with an empty one.
    auto* command = new StepCommand(
        [&] {
            cleaner.clean(fixtures({1}), builds);
            cleaner.removeFromSpaceGroups(fixtures({1}), builds);
        },
        [&] {
            cleaner.restore(builds);
            cleaner.restoreSpaceGroups(builds);
            cleaner.clear();
        });
    // Reads the archive itself and not a running edit, so it sees what each run has stored. The
    // user group has one key in both cases.
    const auto check = [&](bool cleaned) {
        EXPECT_EQ(Archive::get<DaliScene>(0)->levels, cleaned ? Levels({{3, 50}}) : Levels({{1, 100}, {3, 50}}));
        EXPECT_EQ(Archive::get<PixelMatrix>(0)->entries().size(), cleaned ? 2u : 4u);
        EXPECT_EQ(Archive::get<StaticScene>(0)->look.elements.size(), cleaned ? 1u : 3u);
        EXPECT_EQ(Archive::get<Group>(50)->keys.size(), cleaned ? 1u : 2u);
        EXPECT_EQ(Archive::get<Group>(51)->keys.size(), 1u);
    };
    ASSERT_TRUE(undo.push(command));
    check(true);
    stack().undo();
    check(false);
    EXPECT_EQ(Archive::get<StaticScene>(0)->look, scene0);
    EXPECT_TRUE(cleaner.isEmpty());
    stack().redo();
    check(true);
}

} // namespace fixture_cleanup_test
