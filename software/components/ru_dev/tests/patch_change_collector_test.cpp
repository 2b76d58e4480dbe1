/*
 * Checks how patch changes are gathered and turned into follow-up work, and how tabs are added to
 * and removed from stored view states. In the first part points are added to a collector, and
 * finish() then marks the cached loads of touched controllers stale and fills a map from timeline
 * id to build items. The usage index links row keys to timelines, so timelines and loads are
 * entered there before finish() runs. The second part calls the tab operations inside the same
 * kind of open edit context, where uncommitted changes are read with getCurrent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "output/universe.h"
#include "patch_test_support.h"
#include "programming/timeline.h"
#include "programming/timeline_el.h"
#include "ru_dev/operations/patch_change_collector.h"
#include "ru_dev/operations/view_state_tabs.h"
#include "scratch_project_database.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"

namespace patch_change_collector_test {

using namespace PellixOperations;
using namespace patch_test;

// A build item carries its kind in the top four bits. Masking before the comparison keeps whatever
// the lower 28 bits hold from hiding a match.
constexpr uint32_t REBUILD_TIME_ITEM = 0x50000000u;
constexpr uint32_t ITEM_KIND_MASK = 0xF0000000u;

// Every test works inside one open edit context, as a command's apply does.
class PatchChangeCollectorTest : public OpenContextTest
{
protected:
    // A timeline with one element on the row key, entered in the usage index.
    static unsigned addTimelineOn(const FixOrGroupKey& key)
    {
        auto timeline = Archive::create<Timeline>();
        timeline->setLength(10000);
        TimelineEl element;
        element.linkedRows.insert(key);
        TimelineChangeKeys keys;
        const uint32_t elementId = timeline->addElement(element, 1000, 3000, 0, 0, -1, -1, keys);
        // Recorded after addElement, which supplies the element id. The row key has to be in
        // linkedRows before that, as the element is handed over at that point.
        UsageTracker::recordTimelineElement(*timeline, elementId);
        return timeline->objectId();
    }

    // A controller load that the cache holds as current.
    static void cacheLoad(uint32_t controllerId)
    {
        // Stored as not stale, so a later stale flag can only come from the code under test.
        UsageTracker::editRecord<ControllerUsage>()->loadCache.write()[controllerId] = ControllerLoad{12, false};
    }
    static bool isLoadStale(uint32_t controllerId)
    {
        // Expects cacheLoad to have been called for this id; at() does not create a missing entry.
        return UsageTracker::currentRecord<ControllerUsage>()->loadCache->at(controllerId).stale;
    }

    // Being listed in the build map is not enough to tell a patch change, so the tests look for
    // this kind of item among the timeline's operations.
    static bool hasRebuildItem(const TimelineBuilder::Operations& ops)
    {
        for (const uint32_t item : ops)
            if ((item & ITEM_KIND_MASK) == REBUILD_TIME_ITEM)
                return true;
        return false;
    }

};

TEST_F(PatchChangeCollectorTest, AFinishWithoutRecordsHandlesOnlyTheFixedKeys)
{
    const int32_t universe = addUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
    cacheLoad(0);
    const unsigned allFixtures = addTimelineOn(FixOrGroupKey::group(1));
    const unsigned otherGroup = addTimelineOn(FixOrGroupKey::group(2));

    PatchChangeCollector collector;
    // A new collector already holds these two keys before any point is added, which is why
    // finish() has work to do even for an empty change.
    EXPECT_EQ(collector.keys(), (std::set<FixOrGroupKey>{FixOrGroupKey::group(1),
                                                         FixOrGroupKey::make(FixOrGroupKey::Kind(5), 0xFFFF)}));
    TimelineBuildMap builds;
    collector.finish(builds);

    // The timeline on group 1 is reached through a fixed key; the one on group 2 has no key in the
    // collector and stays out.
    EXPECT_TRUE(builds.contains(allFixtures));
    EXPECT_FALSE(builds.contains(otherGroup));
    EXPECT_TRUE(collector.universes().none());
    EXPECT_FALSE(isLoadStale(0)) << "no universe was touched";
    (void)universe;
}

TEST_F(PatchChangeCollectorTest, ElementsOfOneFixtureMarkTheirUniverseAndKeysOnce)
{
    const std::vector<int32_t> elements = addFixture(4, 3);
    const int32_t universe = addUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
    const int32_t untouched = addUniverse(2, UniverseAddress(UniverseAddress::Dmx, 1));
    // The ids match the first argument of addUniverse above: 0 belongs to the universe that gets
    // the points, 2 to the one left untouched.
    cacheLoad(0);
    cacheLoad(2);
    const unsigned onFixture = addTimelineOn(FixOrGroupKey::fixture(4));

    PatchChangeCollector collector;
    // Three points at 10, 11 and 12, all on one universe, so the universe bit and the fixture key
    // are each reached three times but held once.
    for (size_t i = 0; i < elements.size(); ++i)
        collector.add(point(4, elements[i], universe, uint16_t(10 + i), 1));
    TimelineBuildMap builds;
    collector.finish(builds);

    EXPECT_EQ(collector.universes().count(), 1u);
    EXPECT_TRUE(collector.universes().test(size_t(universe)));
    // The fixture key once, one key per element, the two fixed keys.
    EXPECT_TRUE(collector.keys().contains(FixOrGroupKey::fixture(4)));
    for (const int32_t element : elements)
        EXPECT_TRUE(collector.keys().contains(FixOrGroupKey::fixtureElement(4, uint16_t(element))));
    EXPECT_TRUE(isLoadStale(0));
    EXPECT_FALSE(isLoadStale(2)) << "universe " << untouched << " was not touched";
    // An assertion rather than an expectation, because the at() call that follows needs the entry
    // to exist.
    ASSERT_TRUE(builds.contains(onFixture));
    EXPECT_TRUE(hasRebuildItem(builds.at(onFixture))) << "a patch change renders the fixture's elements again";
}

TEST_F(PatchChangeCollectorTest, ADaliUniverseRendersItsInterfaceAndGroupsAgain)
{
    const std::vector<int32_t> elements = addFixture(1, 1);
    auto* dali = new DaliInterface();
    // Interface 3 gets a control-gear group 5 and a control-device group 9. The different numbers
    // let the timelines below show which of the two maps is read.
    dali->groupMaps()[Dali::FrameType::ControlGear][5] = DaliGroup();
    dali->groupMaps()[Dali::FrameType::ControlDevice][9] = DaliGroup();
    // The id must equal the number in the DALI universe's address below, since that address is
    // what names the interface.
    addNewObject(3, dali);
    const int32_t daliUniverse = addUniverse(-1, UniverseAddress(UniverseAddress::Dali, 3));
    const int32_t dmxUniverse = addUniverse(1, UniverseAddress(UniverseAddress::Dmx, 0));
    cacheLoad(1);
    const unsigned onInterface = addTimelineOn(daliInterfaceKey(3));
    const unsigned onGroup = addTimelineOn(daliGroupKey(3, 5));
    const unsigned onDeviceGroup = addTimelineOn(daliGroupKey(3, 9));
    const unsigned onOtherInterface = addTimelineOn(daliInterfaceKey(4));

    PatchChangeCollector collector;
    // The same element is patched to both universes, so one finish() has to handle the DALI
    // targets and the DMX controller's load side by side.
    collector.add(point(1, elements[0], daliUniverse, 0, 1));
    collector.add(point(1, elements[0], dmxUniverse, 0, 1));
    TimelineBuildMap builds;
    collector.finish(builds);

    ASSERT_TRUE(builds.contains(onInterface));
    ASSERT_TRUE(builds.contains(onGroup));
    EXPECT_FALSE(builds.contains(onDeviceGroup)) << "only control-gear groups are rendered from the patch";
    EXPECT_FALSE(builds.contains(onOtherInterface));
    // The timeline is listed for building, yet without the item that a fixture's timeline gets
    // after a patch change.
    EXPECT_FALSE(hasRebuildItem(builds.at(onInterface))) << "DALI targets are not marked as patch changes";
    EXPECT_FALSE(hasRebuildItem(builds.at(onGroup)));
    EXPECT_TRUE(isLoadStale(1));
}

TEST_F(PatchChangeCollectorTest, IdsOutsideTheCapacitiesAreLeftOut)
{
    PatchChangeCollector collector;
    // The slots run from 0 to UNIVERSE_SLOTS - 1, so this is the first id past the end. The -1
    // below would become a huge index if it were converted to an unsigned number unchecked.
    collector.add(point(1, 1, int32_t(PatchChangeCollector::UNIVERSE_SLOTS), 0, 1));
    collector.add(point(1, 1, -1, 0, 1));
    EXPECT_TRUE(collector.universes().none());
    EXPECT_EQ(collector.universes().size(), PatchChangeCollector::UNIVERSE_SLOTS);
    // A DALI universe naming an interface beyond the array is skipped as well.
    const int32_t universe = addUniverse(-1, UniverseAddress(UniverseAddress::Dali, 40));
    collector.add(point(1, 1, universe, 0, 1));
    TimelineBuildMap builds;
    // Getting through this call is the check itself; the universe id is valid here, and only the
    // interface number 40 is out of range.
    collector.finish(builds);
    SUCCEED();
}

// --- Tab-bar view states ----------------------------------------------------------

struct TabCase
{
    const char* what;
    std::vector<uint32_t> tabs;
    uint32_t current;
    uint32_t removed;
    // Index of the removed tab in the list as it was before the removal, or -1 if it was not
    // listed.
    int position;
    std::vector<uint32_t> tabsAfter;
    uint32_t currentAfter;
};

TEST_F(PatchChangeCollectorTest, RemovingATabGivesItsPositionAndMovesTheCurrentTab)
{
    constexpr uint32_t NONE = Archive::INVALID_OBJECT;
    // When the current tab goes, the tab that moves into its place becomes current: removing 9 at
    // index 1 from 4, 9, 12 leaves 12 at index 1. If it was the last, the new last tab takes over,
    // and an empty list leaves INVALID_OBJECT. Removing another tab leaves the current one alone.
    const TabCase cases[] = {
        {"current in the middle", {4, 9, 12}, 9, 9, 1, {4, 12}, 12},
        {"current and last", {4, 12}, 12, 12, 1, {4}, 4},
        {"the only tab", {4}, 4, 4, 0, {}, NONE},
        {"another than the current", {4, 9, 12}, 4, 9, 1, {4, 12}, 4},
        {"not listed", {4, 9}, 9, 7, -1, {4, 9}, 9},
        {"listed twice: the first goes", {4, 9, 4}, 9, 4, 0, {9, 4}, 9},
    };
    addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
    for (const TabCase& row : cases) {
        // The tabs as the stored state has them.
        auto state = Archive::edit<DaliViewState>(DaliViewState::OBJECT_ID);
        state->openIds = row.tabs;
        state->currentId = row.current;
        // Commits the row's tabs first, so the removal starts from a stored state and not from an
        // edit still open from the previous row.
        commit();

        // A value no row expects, so the removal has to write the position itself, also when the
        // tab is not listed.
        int position = 99;
        removeViewStateTab(DaliViewState::OBJECT_ID, row.removed, position);
        const auto after = Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID);
        EXPECT_EQ(position, row.position) << row.what;
        EXPECT_EQ(after->openIds, row.tabsAfter) << row.what;
        EXPECT_EQ(after->currentId, row.currentAfter) << row.what;
    }
}

TEST_F(PatchChangeCollectorTest, AnAddedTabIsCurrentAndCanBeClosedInTheSameEdit)
{
    addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
    commit();

    addViewStateTab(DaliViewState::OBJECT_ID, 3);
    // Read with getCurrent because nothing has been committed since the tab was added.
    auto state = Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID);
    EXPECT_EQ(state->openIds, std::vector<uint32_t>{3});
    EXPECT_EQ(state->currentId, 3u);
    addTabToTabBarState(DaliViewState::OBJECT_ID, 3);
    EXPECT_EQ(Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID)->openIds, (std::vector<uint32_t>{3, 3}))
        << "an open id is appended again";

    // The tabs opened earlier in this edit are the ones the removal sees.
    addViewStateTab(DaliViewState::OBJECT_ID, 8);
    int position = -2;
    removeTabFromTabBarState(DaliViewState::OBJECT_ID, 8, position);
    // The list was 3, 3, 8 at this point, so 8 stood at index 2. It was current and last, which
    // makes the remaining last tab, 3, current again.
    EXPECT_EQ(position, 2);
    state = Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID);
    EXPECT_EQ(state->openIds, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(state->currentId, 3u);
}

TEST_F(PatchChangeCollectorTest, TabOperationsLeaveAMissingOrTablessStateAlone)
{
    // No view state object has been added yet. Both calls must cope with that, and neither may
    // create one, as the check below confirms.
    addViewStateTab(DaliViewState::OBJECT_ID, 3);
    int position = 5;
    removeViewStateTab(DaliViewState::OBJECT_ID, 3, position);
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(Archive::getCurrent(DaliViewState::ARRAY_ID, DaliViewState::OBJECT_ID));

    addNewObject(ScheduleViewState::OBJECT_ID, new ScheduleViewState());
    commit();
    addViewStateTab(ScheduleViewState::OBJECT_ID, 3);
    removeViewStateTab(ScheduleViewState::OBJECT_ID, 3, position);
    EXPECT_EQ(position, -1);
    // Compares addresses: an edit would work on a copy, so the current and the stored object being
    // one and the same shows that the state was never opened for editing.
    EXPECT_EQ(Archive::getCurrent(ScheduleViewState::ARRAY_ID, ScheduleViewState::OBJECT_ID).get(),
              Archive::get(ScheduleViewState::ARRAY_ID, ScheduleViewState::OBJECT_ID).get())
        << "nothing was copied for editing";
}

TEST_F(PatchChangeCollectorTest, TheTabBarCastSharesOnlyTabBarsAndTheDeletedMarker)
{
    addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
    addNewObject(ScheduleViewState::OBJECT_ID, new ScheduleViewState());
    commit();

    const auto dali = Archive::edit(DaliViewState::ARRAY_ID, DaliViewState::OBJECT_ID);
    const auto tabs = Archive::ObjectPtr<AbstractTabBarState>::castFrom(dali);
    ASSERT_TRUE(tabs);
    // Compared as base pointers, since the two handles have different types; the cast must share
    // the object and its sequence, not copy it.
    EXPECT_EQ(static_cast<Archive::ObjectBase*>(tabs.get()), dali.get());
    EXPECT_EQ(tabs.sequence(), dali.sequence());

    const auto schedule = Archive::edit(ScheduleViewState::ARRAY_ID, ScheduleViewState::OBJECT_ID);
    EXPECT_FALSE(Archive::ObjectPtr<AbstractTabBarState>::castFrom(schedule));

    // The marker must survive the cast as a marker. Turned into a plain null, a deleted state
    // would look like one of the wrong type, as for the schedule above.
    const auto marker = Archive::ObjectPtr<AbstractTabBarState>::castFrom(Archive::ObjectPtr<>::deletedMarker());
    EXPECT_TRUE(marker.isDeletedMarker());
}

} // namespace patch_change_collector_test
