/*
 * Checks how number pools hand out, claim, release and search numbers, and how numbers are tied to
 * their owners. A pool is chosen by kind and, for scoped kinds, by a scope id; 0 is never a free
 * number and doubles as the answer for "none". Writes go through inContext() and become visible to
 * the committed queries afterwards, while a context left without commit gives its numbers back.
 * Owners can also be stepped through in the order of their numbers.
 */
#include <gtest/gtest.h>

#include "usage_test_support.h"

namespace {

using namespace UsageTracker;

class UsageNumberPoolsTest : public usage_test::UsageFixture
{
};

// The search goes on from the last number handed out, so the released 2 is passed over and 4 comes
// next. Peeking answers 5 without taking it.
TEST_F(UsageNumberPoolsTest, FixtureNumbersAreHandedOutInOrderAndReusedAfterWrapping)
{
    inContext([] {
        EXPECT_EQ(allocateNumber(2, 10), 1u);
        EXPECT_EQ(allocateNumber(2, 11), 2u);
        EXPECT_EQ(allocateNumber(2, 12), 3u);
        releaseNumber(2, 2, 11);
        EXPECT_EQ(allocateNumber(2, 13), 4u);
    });
    EXPECT_TRUE(isNumberFree(2, 2, -1));
    EXPECT_EQ(peekNextNumber(2, -1), 5u);
    // 2 comes round again only after the search passes the top of the pool.
    inContext([] {
        // Takes the top number and moves the search position there, so the next allocation wraps
        // to the bottom, skips the taken 1 and finds 2.
        numberPool(2, -1)->reserve(99999, true);
        EXPECT_EQ(allocateNumber(2, 14), 2u);
    });
}

// The start itself is not a candidate: going down from the free number 4 gives 3. Going down from
// 1 meets only 0, which is never free, and wraps to the top at 99999.
TEST_F(UsageNumberPoolsTest, NextFreeNumberSkipsTakenNumbersBothWays)
{
    inContext([] {
        claimNumber(2, 1, true, 1);
        claimNumber(2, 2, true, 2);
    });
    EXPECT_EQ(nextFreeNumber(2, 0, true, -1), 3u);
    EXPECT_EQ(nextFreeNumber(2, 1, false, -1), 99999u);
    EXPECT_EQ(nextFreeNumber(2, 4, false, -1), 3u);
}

// A number is either taken or free, with no count of claims, so two claims are undone by one
// release.
TEST_F(UsageNumberPoolsTest, ClaimingATakenNumberCountsItOnce)
{
    inContext([] {
        claimNumber(14, 7, false, -1);
        claimNumber(14, 7, false, -1);
    });
    EXPECT_EQ(findNumberPool(14, -1)->usedCount(), 2u); // 0 and 7
    inContext([] { releaseNumber(14, 7, -1); });
    EXPECT_TRUE(isNumberFree(14, 7, -1));
    EXPECT_EQ(findNumberPool(14, -1)->usedCount(), 1u);
}

// Stations have the numbers 1 to 200. The attempt after that returns 0 and must not leave an entry
// for owner 500; comparing the whole record shows that nothing changed. Number 201 lies outside
// the pool and is reported as not free.
TEST_F(UsageNumberPoolsTest, AFullPoolHandsOutNothingAndRecordsNothing)
{
    inContext([] {
        for (int32_t station = 0; station < 200; ++station)
            EXPECT_EQ(allocateNumber(50, station), uint32_t(station + 1));
    });
    const auto before = committedRecord<StationUsage>();
    inContext([] { EXPECT_EQ(allocateNumber(50, 500), 0u); });
    const auto after = committedRecord<StationUsage>();
    EXPECT_TRUE(*before == *after);
    EXPECT_EQ(after->ownerNumbers.size(), 200u);
    EXPECT_FALSE(after->ownerNumbers.numberOf(500));
    EXPECT_EQ(peekNextNumber(50, -1), 0u);
    EXPECT_EQ(nextFreeNumber(50, 0, true, -1), 0u);
    EXPECT_FALSE(isNumberFree(50, 201, -1));
}

// Looking for a pool does not create it; the first allocation does. The capacity of 257 includes
// number 0, which leaves 256 to hand out. Filling scope 3 has no effect on scope 4, where
// numbering starts at 1 and 2 is still free.
TEST_F(UsageNumberPoolsTest, ScopedPoolsAreIndependentAndMadeOnFirstWrite)
{
    EXPECT_FALSE(findNumberPool(41, 3));
    inContext([] {
        for (uint32_t n = 1; n <= 256; ++n)
            EXPECT_EQ(allocateNumber(41, 3), n);
        EXPECT_EQ(allocateNumber(41, 3), 0u);
        EXPECT_EQ(allocateNumber(41, 4), 1u);
    });
    ASSERT_TRUE(findNumberPool(41, 3));
    EXPECT_EQ(findNumberPool(41, 3)->capacity(), 257u);
    EXPECT_TRUE(isNumberFree(41, 2, 4));
    // Bus pools come only with their controller.
    inContext([] {
        // Without controller 1 there is no pool for its buses: asking for it gives null, and the
        // claim is dropped without making one.
        EXPECT_EQ(numberPool(57, 1), nullptr);
        claimNumber(57, 3, true, 1);
    });
    EXPECT_FALSE(findNumberPool(57, 1));
}

TEST_F(UsageNumberPoolsTest, KindsWithoutPoolsAnswerNothing)
{
    inContext([] {
        EXPECT_EQ(numberPool(1, -1), nullptr);
        EXPECT_EQ(allocateNumber(1, -1), 0u);
        claimNumber(1, 5, true, -1);
        releaseNumber(1, 5, -1);
    });
    EXPECT_FALSE(findNumberPool(1, -1));
    EXPECT_EQ(nextFreeNumber(1, 0, true, -1), 0u);
    EXPECT_EQ(peekNextNumber(1, -1), 0u);
    // Number 0 is refused with and without a pool, for kind 1 as for the others.
    for (int32_t kind : {1, 2, 14, 41, 50})
        EXPECT_FALSE(isNumberFree(kind, 0, 3)) << kind;
}

// Both numbers are released before either is claimed, so no claim meets a number that is still
// held. Two owners plus number 0 give a used count of 3 after the swap.
TEST_F(UsageNumberPoolsTest, RenumberingBySwappingReleasesBeforeClaiming)
{
    inContext([] {
        claimNumber(2, 1, true, 100);
        claimNumber(2, 2, true, 101);
    });
    inContext([] {
        EXPECT_FALSE(isNumberFree(2, 2, -1));
        releaseNumber(2, 1, 100);
        releaseNumber(2, 2, 101);
        claimNumber(2, 2, true, 100);
        claimNumber(2, 1, true, 101);
    });
    const auto fixtures = committedRecord<FixtureUsage>();
    EXPECT_EQ(fixtures->ownerNumbers.numberOf(100), 2);
    EXPECT_EQ(fixtures->ownerNumbers.numberOf(101), 1);
    EXPECT_EQ(findNumberPool(2, -1)->usedCount(), 3u);
}

// The order follows the numbers and not the owner ids: 2, 5, 9 means owners 22, 20, 21. Both
// directions wrap. Starting from -1 gives the lowest owner going forward and the highest going
// back; an unknown owner, a sole owner or a kind without numbering gives -1.
TEST_F(UsageNumberPoolsTest, SteppingThroughNumberedOwnersWraps)
{
    inContext([] { claimNumber(48, 5, false, 20); });
    EXPECT_EQ(nextNumberedOwner(48, 20), -1);
    inContext([] {
        claimNumber(48, 9, false, 21);
        claimNumber(48, 2, false, 22);
    });
    EXPECT_EQ(nextNumberedOwner(48, 22), 20);
    EXPECT_EQ(nextNumberedOwner(48, 21), 22);
    EXPECT_EQ(previousNumberedOwner(48, 22), 21);
    EXPECT_EQ(nextNumberedOwner(48, -1), 22);
    EXPECT_EQ(previousNumberedOwner(48, -1), 21);
    EXPECT_EQ(nextNumberedOwner(48, 99), -1);
    EXPECT_EQ(nextNumberedOwner(5, 20), -1);

    // Numbers far apart: 2 (22), 5 (20), 9 (21), 70 (23), 200 (24).
    inContext([] {
        claimNumber(48, 70, false, 23);
        claimNumber(48, 200, false, 24);
    });
    EXPECT_EQ(nextNumberedOwner(48, 21), 23);
    EXPECT_EQ(nextNumberedOwner(48, 23), 24);
    EXPECT_EQ(nextNumberedOwner(48, 24), 22);
    EXPECT_EQ(previousNumberedOwner(48, 24), 23);
    EXPECT_EQ(previousNumberedOwner(48, 23), 21);
    EXPECT_EQ(previousNumberedOwner(48, 22), 24);
    // Releasing 70 also removes owner 23 from the sequence: 21 now leads straight to 24, and 23
    // itself is no longer a valid starting point.
    inContext([] { releaseNumber(48, 70, 23); });
    EXPECT_EQ(nextNumberedOwner(48, 21), 24);
    EXPECT_EQ(nextNumberedOwner(48, 23), -1);
}

TEST_F(UsageNumberPoolsTest, AnAbortedCommandGivesItsNumbersBack)
{
    {
        Archive::EditContext context;
        EXPECT_EQ(allocateNumber(16, -1), 1u);
        // Read inside the open context, so the command sees the number it has just taken although
        // nothing is committed.
        EXPECT_FALSE(isNumberFree(16, 1, -1));
    }
    EXPECT_TRUE(isNumberFree(16, 1, -1));
    inContext([] { EXPECT_EQ(allocateNumber(16, -1), 1u); });
}

TEST_F(UsageNumberPoolsTest, APoolViewOutlivesLaterCommits)
{
    const PoolView view = findNumberPool(14, -1);
    inContext([] { claimNumber(14, 4, true, -1); });
    // The view still shows the state it was taken from; a new one shows the commit.
    EXPECT_TRUE(safeBitTest(view->freeBits(), 4));
    EXPECT_FALSE(safeBitTest(findNumberPool(14, -1)->freeBits(), 4));
}

} // namespace
