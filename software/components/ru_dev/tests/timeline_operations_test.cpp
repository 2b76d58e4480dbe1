/*
 * Checks the operations that change stored timelines together with what hangs on them: frame
 * arrays, the usage index, feature counts, the saved view window and the flags. Changes run inside
 * a context, and the results are read back from the archive afterwards. Removals fill undo
 * entries, from which the restoring calls rebuild the elements, and a map of build work per
 * timeline; both are shared between the apply and undo halves of a command. One fixture works on
 * three elements of a common timeline, the other makes a new timeline for each case.
 */
#include <gtest/gtest.h>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/timeline_operations.h"
#include "timeline_test_support.h"
#include "view_states/tab_bar_view_states.h"

namespace timeline_operations_test {

using namespace PellixOperations;
using namespace timeline_test;

const FixOrGroupKey FIXTURE_5 = target(1, 5);
const FixOrGroupKey FIXTURE_6 = target(1, 6);
const FixOrGroupKey GROUP_9 = target(3, 9);

// Three elements on fixture 5: one rendered into a frame array that targets only the
// fixture (named), one rendered that targets three keys, and a live one (feature 38).
class TimelineOperationsTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        // The frame arrays come first because their ids are passed in with the elements. The
        // elements start 2000 ms apart and last 1000 ms, so they do not overlap.
        soloFrames = newFrameArray();
        sharedFrames = newFrameArray();
        solo = addElement(element(RENDERED_KIND, {FIXTURE_5}), 0, soloFrames, QStringLiteral("Intro"));
        shared = addElement(element(RENDERED_KIND, {FIXTURE_5, FIXTURE_6, GROUP_9}), 2000, sharedFrames);
        live = addElement(element(LIVE_KIND, {FIXTURE_5}), 4000);
    }

    // Checks that the timeline, its frame arrays and the usage index are as SetUp left them.
    void expectAsBuilt(const char* when)
    {
        SCOPED_TRACE(when);
        // A failed ASSERT leaves this helper but not the calling test. It comes first so that the
        // lookups below do not run on an element that is missing.
        ASSERT_TRUE(timeline()->hasElement(solo));
        ASSERT_TRUE(timeline()->hasElement(shared));
        ASSERT_TRUE(timeline()->hasElement(live));
        EXPECT_EQ(timeline()->elementCount(), 3u);
        EXPECT_EQ(timeline()->elementName(solo), QStringLiteral("Intro"));
        EXPECT_FALSE(timeline()->elementNames.contains(live)) << "an empty name gets no entry";
        EXPECT_EQ(timeline()->elementFrameArrayId(solo), soloFrames);
        EXPECT_EQ(timeline()->elementTimes(solo), std::make_pair(0, 1000));
        EXPECT_EQ(timeline()->element(solo)->getFadeTime(), 10);
        EXPECT_EQ(timeline()->element(solo)->getReleaseTime(), 20);
        EXPECT_EQ(timeline()->elementData(shared).linkedRows, (std::set<FixOrGroupKey>{FIXTURE_5, FIXTURE_6, GROUP_9}));
        EXPECT_TRUE(Archive::get<FrameArray>(Archive::ObjectId(soloFrames)));
        // All three elements target fixture 5, while group 9 is reached through the shared one
        // alone. Together the two checks catch both lost and surplus index entries.
        EXPECT_EQ(users(FIXTURE_5), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {solo, shared, live}}}));
        EXPECT_EQ(users(GROUP_9), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {shared}}}));
        EXPECT_EQ(featureUses(38), 1);
    }

    int32_t soloFrames = -1;
    int32_t sharedFrames = -1;
    uint32_t solo = 0;
    uint32_t shared = 0;
    uint32_t live = 0;
};

TEST_F(TimelineOperationsTest, AddingAnElementIndexesItsTargetsAndFeature)
{
    expectAsBuilt("after adding");
    EXPECT_EQ(users(FIXTURE_6), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {shared}}}));
}

TEST_F(TimelineOperationsTest, RemovingAKeyRemovesSoleUsersAndUndoPutsEverythingBack)
{
    TimelineUndoEntries entries;
    TimelineBuildMap builds;
    // Taken before the removal, which gives the frame array another id of this kind; comparing the
    // two shows that the element is rendered again.
    const QUuid sharedUuid = frameArrayUuid(sharedFrames);
    ASSERT_TRUE(undo.push(new StepCommand(
        [&] {
            // Redo runs this half again. Without the clearing, the entries and work of the first
            // run would still be there and could hide a removal that records nothing.
            entries.clear();
            builds.clear();
            removeKeyFromTimelines(FIXTURE_5, entries, builds);
        },
        [&] {
            // Leaves the work of the undo alone in the map, so that the checks after it cannot
            // pass on what the removal had queued.
            builds.clear();
            restoreTimelineElements(entries, builds);
        })));

    // Used after the first apply and after redo, since both have to end in the same state.
    const auto expectRemoved = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(timeline()->hasElement(solo));
        EXPECT_FALSE(timeline()->hasElement(live));
        ASSERT_TRUE(timeline()->hasElement(shared));
        // The shared element loses one key of three and stays. The other two had no key but
        // fixture 5, so they go whole.
        EXPECT_EQ(timeline()->elementData(shared).linkedRows, (std::set<FixOrGroupKey>{FIXTURE_6, GROUP_9}));
        EXPECT_FALSE(Archive::get<FrameArray>(Archive::ObjectId(soloFrames))) << "its frame array goes with it";
        EXPECT_NE(frameArrayUuid(sharedFrames), sharedUuid) << "the remaining element is rendered again";
        EXPECT_TRUE(users(FIXTURE_5).empty());
        EXPECT_EQ(users(FIXTURE_6), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {shared}}}));
        EXPECT_EQ(featureUses(38), 0);
        // The removed frame array is listed under its bare id. The element that stays is listed by
        // its start, 2000, its end, 3000, and its frames.
        const TimelineBuilder::Operations& work = builds.at(TIMELINE);
        EXPECT_TRUE(work.contains(uint32_t(soloFrames))) << "the removed frame array";
        EXPECT_TRUE(work.contains(timeItem(2000)));
        EXPECT_TRUE(work.contains(timeItem(3000)));
        EXPECT_TRUE(work.contains(elementFrameItem(sharedFrames, shared)));
    };
    expectRemoved("after apply");
    // All three elements get an entry, but of two sorts. The shared one is marked as a removed
    // target and holds just the key that was taken off, not the keys it still has.
    ASSERT_EQ(entries.at(TIMELINE).size(), 3u);
    EXPECT_TRUE(entries.at(TIMELINE).at(shared).isRemovedTarget());
    EXPECT_EQ(entries.at(TIMELINE).at(shared).element.linkedRows, std::set<FixOrGroupKey>{FIXTURE_5});

    stack().undo();
    expectAsBuilt("after undo");
    // Refers into the map, so it must not be used after the redo below, which clears it. An added
    // frame array is told from a removed one by the extra bit 0x10000000 in its id.
    const TimelineBuilder::Operations& work = builds.at(TIMELINE);
    EXPECT_TRUE(work.contains(0x10000000u | uint32_t(soloFrames))) << "the frame array added again";
    EXPECT_TRUE(work.contains(elementFrameItem(soloFrames, solo)));

    stack().redo();
    expectRemoved("after redo");
    // A second round shows that redo filled the entries afresh and that they are complete enough
    // to restore from again.
    stack().undo();
    expectAsBuilt("after the second undo");
}

// One undo entry collects every key taken off an element, also when a later removal takes
// the element whole: undo must give it all its keys again, not only the first or the last.
TEST_F(TimelineOperationsTest, KeysTakenOffOneAfterAnotherAllComeBack)
{
    struct Row
    {
        const char* what;
        std::vector<FixOrGroupKey> keys;
        uint32_t elementsLeft;
    };
    // The first row leaves fixture 5 on the shared element, so 3 elements stay. In the second,
    // fixture 5 is the last key of the shared element and the sole key of the other two, so none
    // is left.
    const Row rows[] = {
        {"two keys off the shared element", {FIXTURE_6, GROUP_9}, 3},
        {"then its last key: it goes whole", {FIXTURE_6, GROUP_9, FIXTURE_5}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // New for each row. The command's two halves hold them by reference, so it may be undone
        // or redone only while they exist.
        TimelineUndoEntries entries;
        TimelineBuildMap builds;
        ASSERT_TRUE(undo.push(new StepCommand(
            [&] {
                // Cleared once, before the loop: the removals of one command have to gather in the
                // same entries. Clearing between the keys would leave just the last one to
                // restore.
                entries.clear();
                for (const FixOrGroupKey& key : row.keys)
                    removeKeyFromTimelines(key, entries, builds);
            },
            [&] { restoreTimelineElements(entries, builds); })));
        EXPECT_EQ(timeline()->elementCount(), row.elementsLeft);
        // Besides testing the undo, this brings the timeline back to its first state for the next
        // row.
        stack().undo();
        expectAsBuilt("after undo");
        EXPECT_EQ(users(FIXTURE_6), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {shared}}}));
    }
}

TEST_F(TimelineOperationsTest, RemovingGivenElementsKeepsThemForUndo)
{
    TimelineUndoEntries entries;
    TimelineBuildMap builds;
    // Timeline 40 does not exist: it is skipped.
    const TimelineElementIds chosen{{TIMELINE, {solo, live}}, {40, {1}}};
    ASSERT_TRUE(undo.push(new StepCommand(
        [&] {
            entries.clear();
            removeTimelineElements(chosen, entries, builds);
        },
        [&] { restoreTimelines(entries, builds); })));
    EXPECT_EQ(timeline()->elementCount(), 1u);
    // The skipped timeline must not leave an empty entry in the map either.
    EXPECT_FALSE(builds.contains(40));
    EXPECT_EQ(users(FIXTURE_5), (std::map<uint32_t, UsageIdSet>{{TIMELINE, {shared}}}));
    // Name and frame array id are kept in the entry, since the element they belonged to is gone
    // from the timeline.
    EXPECT_EQ(entries.at(TIMELINE).at(solo).name, QStringLiteral("Intro"));
    EXPECT_EQ(entries.at(TIMELINE).at(solo).frameArrayId, soloFrames);
    stack().undo();
    expectAsBuilt("after undo");
    stack().redo();
    EXPECT_EQ(timeline()->elementCount(), 1u);
}

TEST_F(TimelineOperationsTest, CountsTheElementsRenderedIntoFrameArrays)
{
    // The solo and the shared element count; the live one has no frame array.
    EXPECT_EQ(countFrameArrayElements(TIMELINE), 2u);
    EXPECT_EQ(countFrameArrayElements(40), 0u) << "a missing timeline";
    inContext([] {
        auto* other = new Timeline();
        other->setLength(10000);
        addNewObject(4, other);
    });
    // One live element and one rendered element on a row of kind 13: the timeline holds two
    // elements, and the count is still 0.
    addElement(element(LIVE_KIND, {FIXTURE_5}), 0, -1, QString(), 4);
    // Rendered kinds on rows that are never rendered (kind 13) do not count.
    addElement(element(RENDERED_KIND, {target(13, 1)}), 2000, -1, QString(), 4);
    EXPECT_EQ(countFrameArrayElements(4), 0u);
}

TEST_F(TimelineOperationsTest, RecordedDmxAndLiveVideoCountTheirFeatures)
{
    // Each kind raises a counter of its own: recorded DMX feature 47 and kind 205 feature 29.
    addElement(element(RECORDED_DMX_KIND, {FIXTURE_6}), 6000);
    addElement(element(205, {FIXTURE_6}), 8000);
    EXPECT_EQ(featureUses(47), 1);
    EXPECT_EQ(featureUses(29), 1);
    // Passing false takes one use off. The elements have no targets here, so the kind alone picks
    // the counter.
    inContext([] {
        updateElementFeatureUse(element(RECORDED_DMX_KIND, {}), false);
        updateElementFeatureUse(element(RENDERED_KIND, {}), false);
    });
    EXPECT_EQ(featureUses(47), 0);
    // The 1 comes from the live element of the set-up; the rendered kind just passed in must not
    // have lowered it.
    EXPECT_EQ(featureUses(38), 1) << "other kinds count nothing";
}

TEST_F(TimelineOperationsTest, SettingTheLengthPullsTheSavedWindowInside)
{
    struct Row
    {
        const char* what;
        int32_t first;
        int32_t second;
        int32_t length;
        int32_t expectedFirst;
        int32_t expectedSecond;
    };
    // A window that reaches past the end keeps its width and moves back: 5000 to 9000 is 4000
    // wide, so at length 6000 it becomes 2000 to 6000. If the width exceeds the new length, as
    // 20000 does for 10000, the window becomes 0 to the length.
    const Row rows[] = {
        {"inside stays", 1000, 5000, 6000, 1000, 5000},
        {"reaching beyond moves back", 5000, 9000, 6000, 2000, 6000},
        {"wider than the timeline shows all of it", 1000, 9000, 4000, 0, 4000},
        {"unset shows all of it", TimelineTransformData::UNSET, TimelineTransformData::UNSET, 4000, 0, 4000},
        {"shown 50000 to 70000, shortened to 40000", 50000, 70000, 40000, 20000, 40000},
        {"shown 50000 to 70000, shortened to 10000", 50000, 70000, 10000, 0, 10000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t old = 0;
        inContext([&] {
            auto timeline = Archive::edit<Timeline>(TIMELINE);
            // Each row shortens the timeline, so the length is put back first; the old length
            // checked below relies on it.
            timeline->setLength(100000);
            // The view state is kept from row to row, so it is added just once.
            if (!Archive::getCurrent<TimelineViewState>(TimelineViewState::OBJECT_ID))
                addNewObject(TimelineViewState::OBJECT_ID, new TimelineViewState());
            TimelineTransformData window;
            window.first = row.first;
            window.second = row.second;
            Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID)->setTransform(TIMELINE, window);
            // Changes the timeline and the saved window in the same context and returns the length
            // from before.
            old = setTimelineLength(*timeline, row.length);
        });
        EXPECT_EQ(old, 100000);
        EXPECT_EQ(timeline()->getLength(), row.length);
        const auto window = Archive::get<TimelineViewState>(TimelineViewState::OBJECT_ID)->transformFor(TIMELINE);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->first, row.expectedFirst);
        EXPECT_EQ(window->second, row.expectedSecond);
    }
}

TEST_F(TimelineOperationsTest, TheViewEndsAtTheStoredLengthAndALongerTimelineKeepsItsView)
{
    struct Row
    {
        const char* what;
        int32_t requested;
        int32_t stored;
        int32_t expectedFirst;
        int32_t expectedSecond;
    };
    // The window has to follow the stored length, not the requested one: 40005 is stored as 40000,
    // so the 20000 wide window ends at 40000 and not at 40005. A request of 5 is stored as 100,
    // less than the width, so all of it is shown.
    const Row rows[] = {
        {"rounded down to 10 ms", 40005, 40000, 20000, 40000},
        {"raised to the shortest length", 5, 100, 0, 100},
        {"lengthened: the view stays", 90000, 90000, 50000, 70000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        inContext([&] {
            auto timeline = Archive::edit<Timeline>(TIMELINE);
            // The timeline ends exactly where the window does. Lengthening it to 90000 must
            // therefore not stretch or move the window.
            timeline->setLength(70000);
            if (!Archive::getCurrent<TimelineViewState>(TimelineViewState::OBJECT_ID))
                addNewObject(TimelineViewState::OBJECT_ID, new TimelineViewState());
            TimelineTransformData window;
            window.first = 50000;
            window.second = 70000;
            Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID)->setTransform(TIMELINE, window);
            setTimelineLength(*timeline, row.requested);
        });
        EXPECT_EQ(timeline()->getLength(), row.stored);
        const auto window = Archive::get<TimelineViewState>(TimelineViewState::OBJECT_ID)->transformFor(TIMELINE);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->first, row.expectedFirst);
        EXPECT_EQ(window->second, row.expectedSecond);
    }
    // Without an entry the timeline gets one that shows all of it.
    inContext([&] {
        // Dropping the saved windows leaves nothing to adjust, so the new entry has to be made
        // from the length alone: 0 to 30000.
        Archive::edit<TimelineViewState>(TimelineViewState::OBJECT_ID)->timelineTransforms.clear();
        setTimelineLength(*Archive::edit<Timeline>(TIMELINE), 30000);
    });
    const auto window = Archive::get<TimelineViewState>(TimelineViewState::OBJECT_ID)->transformFor(TIMELINE);
    ASSERT_TRUE(window);
    EXPECT_EQ(std::make_pair(window->first, window->second), std::make_pair(0, 30000));
}

// The flags are the timeline's rows of static-scene elements (kind-5 targets).
class TimelineFlagsTest : public TimelineTest
{
protected:
    static constexpr int32_t STATIC_SCENE_KIND = 100;

    // A fresh timeline with the flags, numbered from 10 on.
    Archive::ObjectId newTimeline(std::vector<uint32_t> flags)
    {
        // Counting up gives each case a timeline of its own, so elements placed for one row of a
        // table do not count as references in the next.
        const Archive::ObjectId id = nextTimeline++;
        inContext([&] {
            auto* timeline = new Timeline();
            timeline->setLength(10000);
            timeline->rows = flags;
            addNewObject(id, timeline);
        });
        return id;
    }
    static void placeOn(Archive::ObjectId timelineId, uint16_t flag)
    {
        // A flag counts as referenced once an element targets it with kind 5, so one element per
        // flag is enough.
        addElement(element(STATIC_SCENE_KIND, {target(5, flag)}), 0, -1, QString(), timelineId);
    }
    static std::vector<uint32_t> flagsOf(Archive::ObjectId timelineId)
    {
        return Archive::get<Timeline>(timelineId)->rows;
    }
    template <class F>
    static void onTimeline(Archive::ObjectId timelineId, F&& f)
    {
        inContext([&] { f(*Archive::edit<Timeline>(timelineId)); });
    }
    static int32_t newFlag(Archive::ObjectId timelineId)
    {
        // Returns the id of the flag that was added, or -1 if none was.
        int32_t flag = 0;
        onTimeline(timelineId, [&](Timeline& timeline) { flag = newElementFlag(timeline); });
        return flag;
    }

    Archive::ObjectId nextTimeline = 10;
};

TEST_F(TimelineFlagsTest, TrimmingRemovesTheUnreferencedRunAtTheEndButTheLast)
{
    struct Row
    {
        const char* what;
        std::vector<uint32_t> flags;
        std::vector<uint16_t> referenced;
        std::vector<int32_t> removed;
    };
    // With 0 and 1 referenced, the unreferenced run at the end is 2 and 3; 3 is kept as the spare,
    // so 2 goes and 0, 1, 3 remain. With 1 alone referenced, 0 is unreferenced too, but it lies
    // before a referenced flag and stays.
    const Row rows[] = {
        {"2 and 3 unreferenced: only 2 goes", {0, 1, 2, 3}, {0, 1}, {2}},
        {"none referenced: all but the last", {0, 1, 2, 3}, {}, {0, 1, 2}},
        {"a gap in the middle stays", {0, 1, 2, 3}, {1}, {2}},
        {"a single flag stays", {0}, {}, {}},
        {"a referenced last flag stays", {0, 1}, {1}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Archive::ObjectId id = newTimeline(row.flags);
        for (const uint16_t flag : row.referenced)
            placeOn(id, flag);
        // Starts with a value in it to show that trimming replaces the list instead of adding to
        // it.
        std::vector<int32_t> removed{99};
        onTimeline(id, [&](Timeline& timeline) { trimUnusedFlags(timeline, removed); });
        EXPECT_EQ(removed, row.removed);
        EXPECT_EQ(flagsOf(id).size(), row.flags.size() - row.removed.size());
        EXPECT_EQ(flagsOf(id).back(), row.flags.back());
        // The removed flags go back in front of the last one: 0, 1, 3 with 2 restored gives 0, 1,
        // 2, 3.
        onTimeline(id, [&](Timeline& timeline) { restoreFlags(timeline, removed); });
        EXPECT_EQ(flagsOf(id), row.flags) << "the undo puts them back in order";
    }
}

TEST_F(TimelineFlagsTest, ASpareFlagFollowsAReferencedLastFlag)
{
    EXPECT_EQ(newFlag(newTimeline({})), -1) << "a timeline without flags";
    const Archive::ObjectId id = newTimeline({0, 1});
    placeOn(id, 0);
    EXPECT_EQ(newFlag(id), -1) << "the last flag is still spare";
    // Now the last flag is in use, so a new one is added with the next id, 2.
    placeOn(id, 1);
    EXPECT_EQ(newFlag(id), 2);
    EXPECT_EQ(flagsOf(id), (std::vector<uint32_t>{0, 1, 2}));
    onTimeline(id, [](Timeline& timeline) { removeElementFlag(timeline, 2); });
    EXPECT_EQ(flagsOf(id), (std::vector<uint32_t>{0, 1}));

    // One flag is enough to reach the limit, because the next id follows the last one, 1023, and
    // not the number of flags. The refusal must leave the list unchanged.
    const Archive::ObjectId full = newTimeline({1023});
    placeOn(full, 1023);
    EXPECT_EQ(newFlag(full), -1) << "ids end at 1023";
    EXPECT_EQ(flagsOf(full), std::vector<uint32_t>{1023});
}

// A space deleted takes the elements that target only it, and its key off the others.
TEST_F(TimelineOperationsTest, DeletingASpaceTakesItsKeyOffTheTimelines)
{
    // The space is indexed after it has been added, because the index update takes the stored
    // object.
    inContext([] {
        auto* space = new Space();
        space->outline = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
        addNewObject(2, space);
        UsageTracker::updateSpace(*Archive::getCurrent<Space>(2));
    });
    const int32_t spaceFrames = newFrameArray();
    // One element targets the space alone and has a frame array; the other also targets fixture 6.
    // They show the two outcomes: gone together with the frame array, or kept with the remaining
    // key.
    const uint32_t onSpace = addElement(element(RENDERED_KIND, {target(22, 2)}), 6000, spaceFrames);
    const uint32_t mixed = addElement(element(LIVE_KIND, {target(22, 2), FIXTURE_6}), 8000);
    TimelineBuildMap builds;
    inContext([&] { deleteSpace(2, builds); });
    EXPECT_FALSE(timeline()->hasElement(onSpace));
    EXPECT_FALSE(Archive::get<FrameArray>(Archive::ObjectId(spaceFrames)));
    EXPECT_EQ(timeline()->elementData(mixed).linkedRows, std::set<FixOrGroupKey>{FIXTURE_6});
    EXPECT_TRUE(users(target(22, 2)).empty());
    // The frame array's bare id in the build work marks it as removed.
    EXPECT_TRUE(builds.at(TIMELINE).contains(uint32_t(spaceFrames)));
}

} // namespace timeline_operations_test
