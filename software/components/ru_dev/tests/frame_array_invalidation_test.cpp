/*
 * Checks which timeline elements lose their stored frames, and which times are queued for
 * rendering again, when a fixture, group, pixel matrix or space changes. The tests put elements on
 * the one timeline TIMELINE, run an invalidation function and compare the build items it leaves
 * for that timeline. A frame array counts as stale once its uuid differs from the one read before
 * the call. Group membership and the placement of fixtures are entered in UsageTracker as well as
 * in the archive, because the search for users of an object depends on those entries.
 */
#include <gtest/gtest.h>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/pixel_matrix.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/operations/space_operations.h"
#include "timeline_test_support.h"

namespace frame_array_invalidation_test {

using namespace PellixOperations;
using namespace timeline_test;

using Keys = std::set<FixOrGroupKey>;

class FrameArrayInvalidationTest : public TimelineTest
{
protected:
    // A plain group holding the keys, with the index entries of the groups it holds.
    static void addGroupOf(Archive::ObjectId id, const std::vector<FixOrGroupKey>& members)
    {
        // Only keys whose first byte is 3, the group keys, get an index entry; fixture keys are
        // stored in the group alone. With id 11 and the member target(3, 10), the entry says that
        // group 10 is used by group 11, which is the direction needed to climb from a changed
        // group to its containers.
        inContext([&] {
            auto* group = new Group();
            group->keys = members;
            addNewObject(id, group);
            for (const FixOrGroupKey& key : members)
                if (key.byte(0) == 3)
                    UsageTracker::addUsage(5, key.objectId(), 5, int32_t(id));
        });
    }

    static void addFixture(Archive::ObjectId id)
    {
        inContext([&] { addNewObject(id, new Fixture()); });
    }

    // Runs the invalidation in a committed context and gives the build work of the timeline.
    template <class F>
    static TimelineBuilder::Operations invalidate(F&& f)
    {
        // A timeline without work has no entry in the map, so an empty set is returned instead of
        // letting at() throw. Work for other timelines is dropped, so a test sees TIMELINE only.
        TimelineBuildMap builds;
        inContext([&] { f(builds); });
        return builds.contains(TIMELINE) ? builds.at(TIMELINE) : TimelineBuilder::Operations();
    }
};

TEST_F(FrameArrayInvalidationTest, AGroupChangeReachesEveryGroupAroundIt)
{
    // Group 12 holds 11, which holds 10, which holds fixture 5.
    addGroupOf(10, {target(1, 5)});
    addGroupOf(11, {target(3, 10)});
    addGroupOf(12, {target(3, 11)});
    std::map<uint32_t, int32_t> frames;
    std::map<uint32_t, QUuid> uuids;
    for (const uint16_t group : {10, 11, 12}) {
        const int32_t frameArray = newFrameArray();
        // The starts are 0, 2000 and 4000 for groups 10, 11 and 12. Elements made here end 1000
        // after their start, so no end falls on the next start and each element keeps two time
        // items of its own.
        const uint32_t id = addElement(element(RENDERED_KIND, {target(3, group)}), 2000 * (group - 10), frameArray);
        frames[id] = frameArray;
        uuids[id] = frameArrayUuid(frameArray);
    }
    // Fixture 6 is in none of the three groups, so this element has to stay out of the result.
    const uint32_t unrelated = addElement(element(RENDERED_KIND, {target(1, 6)}), 8000, newFrameArray());

    const auto work = invalidate([](TimelineBuildMap& builds) { invalidateGroupAndContainers(10, builds); });
    for (const auto& [id, frameArray] : frames) {
        EXPECT_TRUE(work.contains(elementFrameItem(frameArray, id))) << "element " << id;
        EXPECT_NE(frameArrayUuid(frameArray), uuids[id]) << "stale frames of element " << id;
        const auto [start, end] = timeline()->elementTimes(id);
        EXPECT_TRUE(work.contains(timeItem(start)));
        EXPECT_TRUE(work.contains(timeItem(end)));
    }
    EXPECT_FALSE(work.contains(elementFrameItem(timeline()->elementFrameArrayId(unrelated), unrelated)));
    // Three elements with a frame item, a start and an end each give 9 items. The count also
    // catches extra work that the contains checks above would let through.
    EXPECT_EQ(work.size(), 3u * 3u);

    // The same through the name the group operations use.
    EXPECT_EQ(invalidate([](TimelineBuildMap& builds) { rebuildGroupUsersWithAncestors(10, builds); }), work);
}

TEST_F(FrameArrayInvalidationTest, AGroupsFrameArraysAndThoseOfAllFixtures)
{
    const int32_t own = newFrameArray();
    const int32_t all = newFrameArray();
    const uint32_t onGroup = addElement(element(RENDERED_KIND, {target(3, 10)}), 0, own);
    // Group 1 is not named in the call below, yet its frame arrays must be marked too: it stands
    // for all fixtures, so frames rendered for it depend on group 10 as well.
    const uint32_t onAll = addElement(element(RENDERED_KIND, {target(3, 1)}), 2000, all);
    const auto work = invalidate([](TimelineBuildMap& builds) { invalidateGroupFrameArrays(10, builds); });
    EXPECT_TRUE(work.contains(elementFrameItem(own, onGroup)));
    EXPECT_TRUE(work.contains(elementFrameItem(all, onAll)));
}

TEST_F(FrameArrayInvalidationTest, ThePatchFlagDecidesWhichTimesAreRenderedAgain)
{
    // Each of the three elements targets both fixture 5 and group 10, so one timeline serves all
    // four rows of the table. They cover 0 to 1000, 2000 to 3000 and 4000 to 5000, which lets a
    // time in the result be traced back to its content kind.
    const int32_t renderedFrames = newFrameArray();
    const int32_t dmxFrames = newFrameArray();
    const uint32_t rendered = addElement(element(RENDERED_KIND, {target(1, 5), target(3, 10)}), 0, renderedFrames);
    const uint32_t dmx = addElement(element(RECORDED_DMX_KIND, {target(1, 5), target(3, 10)}), 2000, dmxFrames);
    // The live element gets no frame array, so it can show up in the result through its times
    // only.
    const uint32_t live = addElement(element(LIVE_KIND, {target(1, 5), target(3, 10)}), 4000);

    struct Row
    {
        const char* what;
        FixOrGroupKey key;
        bool patchChanged;
        TimelineBuilder::Operations expected;
    };
    // These two frame items are expected in every row: neither the kind of key nor the patch flag
    // keeps stored frames from being marked.
    const TimelineBuilder::Operations frames{elementFrameItem(renderedFrames, rendered),
                                             elementFrameItem(dmxFrames, dmx)};
    const auto with = [&](std::initializer_list<uint32_t> items) {
        TimelineBuilder::Operations all = frames;
        all.insert(items);
        return all;
    };
    // The second argument of timeItem is the rebuild flag. The recorded DMX times 2000 and 3000
    // appear in all four rows and never carry it. With an unchanged patch a fixture key reaches
    // only those two times, while a group key reaches all six.
    const Row rows[] = {
        {"fixture, patch unchanged: frames and recorded DMX times", target(1, 5), false,
         with({timeItem(2000), timeItem(3000)})},
        {"fixture, patch changed: times with the rebuild flag, recorded DMX without", target(1, 5), true,
         with({timeItem(0, true), timeItem(1000, true), timeItem(2000), timeItem(3000), timeItem(4000, true),
               timeItem(5000, true)})},
        {"group, patch unchanged: every time, plain", target(3, 10), false,
         with({timeItem(0), timeItem(1000), timeItem(2000), timeItem(3000), timeItem(4000), timeItem(5000)})},
        {"group, patch changed: the rebuild flag but for recorded DMX", target(3, 10), true,
         with({timeItem(0, true), timeItem(1000, true), timeItem(2000), timeItem(3000), timeItem(4000, true),
               timeItem(5000, true)})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Read again for each row, because the rows run on the same timeline and the row before
        // has already changed the uuid.
        const QUuid before = frameArrayUuid(renderedFrames);
        const auto work =
            invalidate([&](TimelineBuildMap& builds) { removeFromFrameArrays(row.key, builds, row.patchChanged); });
        // The sets are compared as a whole, so a time that is marked without need fails the row
        // just as a missing one does.
        EXPECT_EQ(work, row.expected);
        EXPECT_NE(frameArrayUuid(renderedFrames), before);
    }
    (void)live;
}

TEST_F(FrameArrayInvalidationTest, AnElementWithoutFrameArrayContentKeepsItsFrameArray)
{
    // The live element is given a frame array on purpose: the content kind decides whether frames
    // are marked, not the presence of an array. Its times 0 and 1000 are still queued.
    const int32_t frames = newFrameArray();
    addElement(element(LIVE_KIND, {target(3, 10)}), 0, frames);
    const QUuid before = frameArrayUuid(frames);
    const auto work = invalidate([](TimelineBuildMap& builds) { removeFromFrameArrays(target(3, 10), builds, false); });
    EXPECT_EQ(work, (TimelineBuilder::Operations{timeItem(0), timeItem(1000)}));
    EXPECT_EQ(frameArrayUuid(frames), before);

    // Rendered content whose frame array is not made yet: nothing to mark but its times.
    addElement(element(RENDERED_KIND, {target(3, 11)}), 2000);
    // The key is now group 11, so the first element, which targets group 10, adds nothing and only
    // the times 2000 and 3000 remain.
    const auto unmade =
        invalidate([](TimelineBuildMap& builds) { removeFromFrameArrays(target(3, 11), builds, false); });
    EXPECT_EQ(unmade, (TimelineBuilder::Operations{timeItem(2000), timeItem(3000)}));
}

TEST_F(FrameArrayInvalidationTest, AKind5KeyReachesEveryKind5TargetWhateverItsId)
{
    const int32_t frames = newFrameArray();
    addElement(element(RENDERED_KIND, {target(5, 7)}), 0, frames);
    // The targets have the ids 7 and 8 while the key below has 0xFFFF, so a comparison of whole
    // keys would find neither. The kind 1 element at 4000 shows that other kinds are left out.
    addElement(element(LIVE_KIND, {target(5, 8)}), 2000);
    addElement(element(LIVE_KIND, {target(1, 5)}), 4000);
    const QUuid before = frameArrayUuid(frames);
    const auto work =
        invalidate([](TimelineBuildMap& builds) { removeFromFrameArrays(target(5, 0xFFFF), builds, true); });
    EXPECT_EQ(work, (TimelineBuilder::Operations{timeItem(0, true), timeItem(1000, true), timeItem(2000, true),
                                                 timeItem(3000, true)}));
    EXPECT_EQ(frameArrayUuid(frames), before) << "no frame array is touched for kind 5";
}

TEST_F(FrameArrayInvalidationTest, RowKeysOfAFixture)
{
    // Fixture 5 is held directly by group 10 and through it by group 11. Group 12 holds a key of
    // kind 2 for the same fixture, which must be kept apart from the key of the whole fixture.
    addFixture(5);
    addFixture(6);
    addGroupOf(10, {target(1, 5)});
    addGroupOf(11, {target(3, 10), target(1, 6)});
    addGroupOf(12, {target(2, 5)});
    inContext([] {
        auto* matrix = new PixelMatrix();
        matrix->addFixture(PixmatFixtureInfo(5, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(0, 0)));
        addNewObject(20, matrix);
        auto* space = new Space();
        addNewObject(2, space);
        // The index is updated from the object as the open context sees it, so the object has to
        // be added first and then read back with getCurrent. The fixture instance below follows
        // the same order.
        UsageTracker::updateSpace(*Archive::getCurrent<Space>(2));
        auto* instance = new FixtureInstance();
        instance->fixtureId = 5;
        // This location is what puts fixture 5 into space 2 and gives the key target(22, 2) in the
        // results.
        instance->location = SpaceLocation(2, QPointF(1, 1));
        addNewObject(30, instance);
        UsageTracker::updateFixtureInstance(*Archive::getCurrent<FixtureInstance>(30));
    });

    Keys keys;
    // With -1 the whole fixture is meant: its own key, group 10, group 11 around it, matrix 20 and
    // space 2. Group 12 is missing because it holds only the kind 2 key.
    inContext([&] { calculateUsedRowKeys(5, -1, keys); });
    EXPECT_EQ(keys, (Keys{target(1, 5), target(3, 10), target(3, 11), target(4, 20), target(22, 2)}));
    const Keys first = keys;
    inContext([&] { calculateUsedRowKeys(5, -1, keys); });
    EXPECT_EQ(keys, first) << "a second call adds nothing";

    Keys alone;
    // Fixture 6 sits directly in group 11. Group 10 is a member of 11 and not a container of the
    // fixture, so the search must not go down into it.
    inContext([&] { calculateUsedRowKeys(6, -1, alone); });
    EXPECT_EQ(alone, (Keys{target(1, 6), target(3, 11)}));

    Keys ofElement;
    // With element 0 the own key is of kind 2, which leads to group 12 instead of 10 and 11.
    // Matrix 20 drops out because it holds the whole fixture, while the space applies to both.
    inContext([&] { calculateUsedRowKeys(5, 0, ofElement); });
    EXPECT_EQ(ofElement, (Keys{target(2, 5), target(3, 12), target(22, 2)}));

    Keys nowhere;
    inContext([&] {
        addNewObject(7, new Fixture());
        calculateUsedRowKeys(7, -1, nowhere);
    });
    EXPECT_EQ(nowhere, Keys{target(1, 7)}) << "no group, pixel matrix or space: only its own key";
}

TEST_F(FrameArrayInvalidationTest, ThePatchCollectorStartsWithGroupOneAndEveryKind5Target)
{
    Keys keys;
    // The id 0xFFFF is the one used above to reach kind 5 targets of any id, so this single key
    // covers them all.
    addAlwaysUsedRowKeys(keys);
    EXPECT_EQ(keys, (Keys{target(3, 1), target(5, 0xFFFF)}));
}

// The sampler cache cannot call the editing operations; the installed function lets a
// changed pixel matrix reach the elements on the matrix and on its space.
TEST_F(FrameArrayInvalidationTest, AChangedSpaceSamplerMarksTheElementsOnItsMatrixAndSpace)
{
    int32_t spaceId = -1;
    inContext([&] {
        // The root has to exist and be indexed before createSpace can place the 40 by 30 space
        // inside its 100 by 100 outline. The outline repeats its first point at the end to close
        // the polygon.
        auto* root = new Space();
        root->outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
        addNewObject(0, root);
        UsageTracker::updateSpace(*Archive::getCurrent<Space>(0));
        spaceId = createSpace(QPointF(10, 10), QPolygonF(QRectF(0, 0, 40, 30)), 0);
    });
    // The pixel matrix is not made by the test: createSpace leaves its id in the new space, and it
    // is read after the context has been committed.
    const auto matrix = int32_t(Archive::get<Space>(Archive::ObjectId(spaceId))->pixelMatrixId);
    const int32_t onMatrixFrames = newFrameArray();
    const int32_t onSpaceFrames = newFrameArray();
    const uint32_t onMatrix =
        addElement(element(RENDERED_KIND, {target(4, uint16_t(matrix))}), 0, onMatrixFrames);
    const uint32_t onSpace =
        addElement(element(RENDERED_KIND, {target(22, uint16_t(spaceId))}), 2000, onSpaceFrames);

    // Drops a sampler that may already be cached for this matrix, so that the rebuild below starts
    // without one.
    FixtureSamplerCache::invalidate(matrix);
    const auto work =
        invalidate([&](TimelineBuildMap& builds) { FixtureSamplerCache::rebuildSpaceSampler(spaceId, builds); });
    // The cache is reached through static functions and outlives the test, so the sampler of this
    // test's matrix is taken out again.
    FixtureSamplerCache::invalidate(matrix);
    EXPECT_TRUE(work.contains(elementFrameItem(onMatrixFrames, onMatrix)));
    EXPECT_TRUE(work.contains(elementFrameItem(onSpaceFrames, onSpace)));
}

TEST_F(FrameArrayInvalidationTest, RebuildingTheTimelinesOfASpace)
{
    const int32_t frames = newFrameArray();
    addElement(element(RENDERED_KIND, {target(22, 3)}), 0, frames);
    const QUuid before = frameArrayUuid(frames);
    // This function hands back no build map, so the changed uuid is the evidence here. The second
    // half uses the variant that fills a map.
    inContext([] { rebuildTimelinesUsingSpace(3); });
    EXPECT_NE(frameArrayUuid(frames), before);

    TimelineBuildMap builds;
    // The spaces are passed as a set of bits indexed by space id, here with bit 3 alone.
    // Afterwards at() throws, and so fails the test, if the timeline got no entry.
    inContext([&] { addSpacesTimelineBuilds(bitvector(30).set(3), builds); });
    EXPECT_TRUE(builds.at(TIMELINE).contains(timeItem(0)));
}

} // namespace frame_array_invalidation_test
