/*
 * Exercises writing patch points into universes and taking them out again, inside an open edit
 * context on a scratch project. SetUp builds two fixtures and three universes, enters a load that
 * is current and commits, so a test can tell from the record sets, the builds map and the stale
 * flag what an operation touched. The cases run from the plain round trip through refused patches
 * and a universe that has gone to the channel levels that travel with sACN records.
 */
#include <gtest/gtest.h>

#include <memory>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "patch_test_support.h"
#include "ru_dev/operations/patch_operations.h"
#include "scratch_project_database.h"

namespace patch_operations_test {

using namespace PellixOperations;
using namespace patch_test;

// Every test works inside one open edit context, as a command's apply does.
class PatchOperationsTest : public OpenContextTest
{
protected:
    void SetUp() override
    {
        // The base has to go first: it opens the edit context and creates the usage index that the
        // calls below write into.
        OpenContextTest::SetUp();
        // Fixture 1 with elements a1, a2; fixture 2 with element b1.
        a = addFixture(1, 2);
        b = addFixture(2, 1);
        dmx = addUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
        sacn = addUniverse(0, UniverseAddress(UniverseAddress::Sacn, 1));
        dali = addUniverse(-1, UniverseAddress(UniverseAddress::Dali, 0));
        cacheLoad();
        // Starts the test in a fresh context with nothing edited, which the pointer comparison in
        // the empty-patch test relies on.
        commit();
    }

    // Controller 0's load as the cache holds it current.
    static void cacheLoad() { UsageTracker::editRecord<ControllerUsage>()->loadCache.write()[0] = ControllerLoad{7, false}; }

    static PatchIndex patchOf(std::initializer_list<PatchPoint> points)
    {
        PatchIndex index;
        for (const PatchPoint& p : points)
            index.insert(p);
        return index;
    }

    // Returns a copy, so a set taken before an operation can be compared after it. The universe
    // must exist, since its pointer is dereferenced.
    static std::set<PatchRecord> patchSet(int32_t universeId)
    {
        return Archive::getCurrent<Universe>(Archive::ObjectId(universeId))->patch();
    }

    static bool isLoadStale() { return UsageTracker::currentRecord<ControllerUsage>()->loadCache->at(0).stale; }

    std::vector<int32_t> a;
    std::vector<int32_t> b;
    int32_t dmx = -1;
    int32_t sacn = -1;
    int32_t dali = -1;
};

TEST_F(PatchOperationsTest, ApplyingWritesOneRecordPerPointAndRemovingTakesThemBack)
{
    // Fixture 2 is patched already and stays.
    TimelineBuildMap builds;
    applyPatch(patchOf({point(2, b[0], dmx, 100, 3)}), builds);
    commit();
    const std::set<PatchRecord> before = patchSet(dmx);

    // Element a[0] appears in two universes, so one call has to write to both; in the DMX
    // universe, channels 0 to 2 and 3 to 4 adjoin without overlapping.
    const PatchIndex patch = patchOf({point(1, a[0], dmx, 0, 3), point(1, a[1], dmx, 3, 2), point(1, a[0], sacn, 10, 3)});
    applyPatch(patch, builds);
    EXPECT_EQ(patchSet(dmx), (std::set<PatchRecord>{PatchRecord(uint32_t(b[0]), 0, 100, 3),
                                                    PatchRecord(uint32_t(a[0]), 0, 0, 3),
                                                    PatchRecord(uint32_t(a[1]), 0, 3, 2)}))
        << "the universe keeps the element, the patch point, the start and the count";
    EXPECT_EQ(patchSet(sacn), (std::set<PatchRecord>{PatchRecord(uint32_t(a[0]), 0, 10, 3)}));
    EXPECT_TRUE(isLoadStale());

    // Fixture 2's record at channel 100 is not in this index, so it has to survive the removal.
    removePatch(patch, builds);
    EXPECT_EQ(patchSet(dmx), before);
    EXPECT_TRUE(patchSet(sacn).empty());
}

TEST_F(PatchOperationsTest, AnEmptyPatchTouchesNothing)
{
    TimelineBuildMap builds;
    applyPatch(PatchIndex(), builds);
    removePatch(PatchIndex(), builds);
    EXPECT_TRUE(builds.empty());
    EXPECT_FALSE(isLoadStale());
    // Compares addresses, not contents: opening the universe for editing would put a copy in the
    // context, a different object even with equal values.
    EXPECT_EQ(Archive::getCurrent<Universe>(Archive::ObjectId(dmx)).get(), Archive::get<Universe>(Archive::ObjectId(dmx)).get())
        << "no universe was copied for editing";
}

// One row of the refusal table: the text for failure messages and the problem that both the check
// and the exception must report.
struct RefusalCase
{
    const char* what;
    PatchProblem problem;
};

TEST_F(PatchOperationsTest, APatchThatCannotBeWrittenIsRefusedBeforeAnythingIsWritten)
{
    TimelineBuildMap builds;
    applyPatch(patchOf({point(2, b[0], dmx, 20, 4)}), builds);
    // The patch above made the load stale, so the entry is made current again and the builds are
    // emptied; otherwise the checks in the loop would see traces of the preparation.
    cacheLoad();
    commit();
    builds.clear();

    // A good sACN point beside the bad one would leave a record behind if points were checked
    // while writing. The limits are missed by one: 510 + 3 = 513 channels, 62 + 3 = 65 addresses.
    // Channel 23 is the last of fixture 2's 20 to 23, and in the last row both fixtures claim
    // channel 1.
    const std::pair<PatchIndex, RefusalCase> cases[] = {
        {patchOf({point(1, a[0], sacn, 0, 2), point(1, a[1], 70, 0, 2)}), {"a universe that does not exist", PatchProblem::MissingUniverse}},
        {patchOf({point(1, a[0], sacn, 0, 2), point(1, a[1], dmx, 510, 3)}), {"past channel 512", PatchProblem::BeyondUniverse}},
        {patchOf({point(1, a[0], dali, 62, 3)}), {"past a DALI universe's 64 addresses", PatchProblem::BeyondUniverse}},
        {patchOf({point(1, a[0], sacn, 0, 2), point(1, a[1], dmx, 23, 2)}), {"over another fixture's channels", PatchProblem::Overlap}},
        {patchOf({point(1, a[0], sacn, 0, 2), point(2, b[0], sacn, 1, 2)}), {"two fixtures of the patch over each other", PatchProblem::Overlap}},
    };
    for (const auto& [patch, row] : cases) {
        EXPECT_EQ(findPatchConflict(patch).problem, row.problem) << row.what;
        try {
            applyPatch(patch, builds);
            ADD_FAILURE() << "accepted: " << row.what;
        } catch (const PatchRefused& refusal) {
            EXPECT_EQ(refusal.conflict().problem, row.problem) << row.what;
        }
        EXPECT_TRUE(patchSet(sacn).empty()) << row.what;
        // The one record is fixture 2's, written before the loop.
        EXPECT_EQ(patchSet(dmx).size(), 1u) << row.what;
        EXPECT_TRUE(builds.empty()) << row.what;
        EXPECT_FALSE(isLoadStale()) << row.what;
    }
}

TEST_F(PatchOperationsTest, AFixtureMayBePatchedOverItsOwnChannelsAndNextToOthers)
{
    TimelineBuildMap builds;
    applyPatch(patchOf({point(2, b[0], dmx, 20, 4), point(1, a[0], dmx, 0, 4)}), builds);
    // Adjacent to fixture 2 on both sides, and fixture 1's second element over its first.
    const PatchIndex patch = patchOf({point(1, a[1], dmx, 2, 4), point(1, a[1], dmx, 24, 2), point(1, a[1], dmx, 18, 2),
                                      point(1, a[0], dmx, 508, 4)});
    // Fixture 2 holds 20 to 23: the point at 18 ends at 19 and the one at 24 starts right after.
    // The point at 2 covers 2 to 5 and shares 2 and 3 with a[0]. The point at 508 ends at 511, the
    // last channel.
    EXPECT_EQ(findPatchConflict(patch).problem, PatchProblem::None);
    applyPatch(patch, builds);
    // Two records from the first patch and four from this one: overlapping records of one fixture
    // stand side by side, none replaces another.
    EXPECT_EQ(patchSet(dmx).size(), 6u);
}

TEST_F(PatchOperationsTest, RemovingFromAUniverseThatIsGoneSkipsIt)
{
    TimelineBuildMap builds;
    const int32_t doomed = addUniverse(0, UniverseAddress(UniverseAddress::Dmx, 3));
    const PatchIndex patch = patchOf({point(1, a[0], doomed, 0, 2), point(1, a[1], dmx, 5, 2)});
    applyPatch(patch, builds);
    commit();
    Archive::remove(Universe::ARRAY_ID, Archive::getCurrent<Universe>(Archive::ObjectId(doomed)));

    removePatchRecords(patch, nullptr, builds);
    // Skipping the missing universe must not end the work: the DMX point of the same patch is
    // still taken out.
    EXPECT_TRUE(patchSet(dmx).empty());
    EXPECT_FALSE(Archive::getCurrent<Universe>(Archive::ObjectId(doomed)));
}

TEST_F(PatchOperationsTest, SacnLevelsAreSavedWhenUnpatchedAndPutBackWhenPatched)
{
    TimelineBuildMap builds;
    auto universe = Archive::edit<Universe>(Archive::ObjectId(sacn));
    universe->setChannelByte(4, 10);
    universe->setChannelByte(5, 20);
    universe->setChannelByte(9, 30);
    const PatchIndex patch = patchOf({point(1, a[0], sacn, 4, 2), point(1, a[1], sacn, 9, 1), point(1, a[1], dmx, 0, 2)});
    restorePatchRecords(patch, nullptr, builds);

    ChannelLevels levels;
    // The levels are bare values in patch order: channels 4 and 5, then 9. The two DMX channels
    // add nothing, so the list has three values, not five.
    unpatchRecords(patch, &levels, builds);
    EXPECT_EQ(levels, (ChannelLevels{10, 20, 30})) << "only the sACN universe keeps levels";
    const auto& bytes = Archive::getCurrent<Universe>(Archive::ObjectId(sacn))->channelBytes();
    EXPECT_EQ(bytes[4], 255);
    EXPECT_EQ(bytes[5], 255);
    EXPECT_EQ(bytes[9], 255);

    // Needs the same patch as the unpatching, because the list carries no channel numbers and its
    // values are matched by order.
    patchRecords(patch, &levels, builds);
    const auto& restored = Archive::getCurrent<Universe>(Archive::ObjectId(sacn))->channelBytes();
    EXPECT_EQ(restored[4], 10);
    EXPECT_EQ(restored[5], 20);
    EXPECT_EQ(restored[9], 30);
    EXPECT_EQ(patchSet(sacn).size(), 2u);
}

TEST_F(PatchOperationsTest, SecondaryPatchRecordsAreLeftAlone)
{
    TimelineBuildMap builds;
    PatchIndex patch;
    // Written out because point() cannot express it: the element is -1, the field that point()
    // leaves at -1 holds 3, and the patch point is 256 instead of 0.
    patch.insert({7, -1, 3, dmx, 256, 0, 8, 8, 0});
    applyPatch(patch, builds);
    removePatch(patch, builds);
    EXPECT_TRUE(builds.empty());
    EXPECT_FALSE(isLoadStale());
}

} // namespace patch_operations_test
