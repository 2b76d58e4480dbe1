/*
 * Tests a pool of numbers kept as one free bit per number plus a search hint, a used count and a
 * capacity. allocate and peekNext look upwards from the hint and wrap round, findFree walks from a
 * given start in either direction, and reserve and release change single numbers. Number 0 is
 * taken from the start, so an answer of 0 can mean that nothing is free. The later tests cover the
 * stream form, in which bits and counters travel separately, and the factory registered for type
 * 254.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/free_user_numbers.h"

namespace free_user_numbers_test {

// Drains the pool until it answers 0 and keeps the order of the answers. The loop ends because
// each successful call takes a number.
std::vector<uint32_t> allocateAll(FreeUserNumbers& pool)
{
    std::vector<uint32_t> numbers;
    for (uint32_t number = pool.allocate(); number != 0; number = pool.allocate())
        numbers.push_back(number);
    return numbers;
}

TEST(FreeUserNumbers, NewPoolHandsOutOneToCapacityMinusOneThenZero)
{
    FreeUserNumbers pool(5);
    EXPECT_EQ(pool.capacity(), 5u);
    // The count includes number 0, so a new pool starts at 1 and is full when the count equals the
    // capacity: 5 bits give the four usable numbers 1 to 4.
    EXPECT_EQ(pool.usedCount(), 1u);
    EXPECT_EQ(pool.freeBits().size(), 5u);
    EXPECT_FALSE(safeBitTest(pool.freeBits(), 0));

    EXPECT_EQ(allocateAll(pool), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(pool.usedCount(), 5u);
    EXPECT_EQ(pool.usedCount(), pool.capacity());
    EXPECT_EQ(pool.peekNext(), 0u);
    EXPECT_EQ(pool.findFree(2, true), 0u);
    EXPECT_EQ(pool.findFree(2, false), 0u);

    FreeUserNumbers stations(201);
    const std::vector<uint32_t> numbers = allocateAll(stations);
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers.front(), 1u);
    EXPECT_EQ(numbers.back(), 200u);
}

TEST(FreeUserNumbers, HintWrapsRoundFromTheLastNumber)
{
    FreeUserNumbers pool(5);
    allocateAll(pool);
    EXPECT_EQ(pool.searchHint(), 0u) << "taking the last number sends the search back to 1";
    pool.release(2);
    EXPECT_EQ(pool.usedCount(), 4u);
    // With the hint at 0 the search starts at 1, which is still taken, and stops at 2.
    EXPECT_EQ(pool.peekNext(), 2u);
    EXPECT_EQ(pool.allocate(), 2u);
}

TEST(FreeUserNumbers, NumbersGivenBackBelowTheHintComeAfterTheTop)
{
    FreeUserNumbers pool(20);
    for (int i = 0; i < 10; ++i)
        pool.allocate();
    EXPECT_EQ(pool.searchHint(), 10u);
    pool.release(5);
    EXPECT_EQ(pool.searchHint(), 10u) << "release leaves the hint";
    EXPECT_EQ(pool.allocate(), 11u);

    // Up to the top, then round to 5.
    std::vector<uint32_t> rest = allocateAll(pool);
    // Eight numbers, 12 to 19, and then 5, which the search reaches only after wrapping round.
    EXPECT_EQ(rest.size(), 9u);
    EXPECT_EQ(rest[7], 19u);
    EXPECT_EQ(rest[8], 5u);
}

TEST(FreeUserNumbers, ReserveMovesTheHintOnlyWhenAsked)
{
    FreeUserNumbers pool(100);
    pool.allocate();
    pool.reserve(7, false);
    EXPECT_EQ(pool.searchHint(), 1u);
    // 0, 1 and 7 are taken. The hint still stands at 1, so the next number is 2 and not 8.
    EXPECT_EQ(pool.usedCount(), 3u);
    EXPECT_FALSE(safeBitTest(pool.freeBits(), 7));
    EXPECT_EQ(pool.allocate(), 2u);

    pool.reserve(40, true);
    EXPECT_EQ(pool.searchHint(), 40u);
    EXPECT_EQ(pool.allocate(), 41u);

    pool.reserve(99, true);
    EXPECT_EQ(pool.searchHint(), 0u) << "the last number sends the search back to 1";
    // 1 and 2 were handed out above, so the search from 1 ends at 3.
    EXPECT_EQ(pool.allocate(), 3u);
}

TEST(FreeUserNumbers, ReleaseOfAFreeNumberChangesNothing)
{
    FreeUserNumbers pool(10);
    pool.allocate();
    const FreeUserNumbers before = pool;
    pool.release(5);
    pool.release(0); // 0 is taken for good
    EXPECT_EQ(pool, before);
    EXPECT_FALSE(safeBitTest(pool.freeBits(), 0));
    pool.release(1);
    // Two numbers were in use, 0 and 1. A count of 1 here also shows that the two releases further
    // up did not lower it.
    EXPECT_EQ(pool.usedCount(), 1u);
    EXPECT_EQ(pool.searchHint(), 1u);
}

TEST(FreeUserNumbers, FindFreeInBothDirections)
{
    // The walk begins next to the start and goes on past either end: backwards from 1 it passes
    // over the taken 0 and answers 99999. A start beyond the last bit gives the first free number
    // from the end at which the walk enters.
    FreeUserNumbers all(100000);
    EXPECT_EQ(all.findFree(1, false), 99999u) << "below 1 the walk wraps to the top";
    EXPECT_EQ(all.findFree(0, false), 99999u);
    EXPECT_EQ(all.findFree(500, false), 499u);
    EXPECT_EQ(all.findFree(500, true), 501u);
    EXPECT_EQ(all.findFree(99999, true), 1u);
    EXPECT_EQ(all.findFree(200000, true), 1u) << "beyond the bits";
    EXPECT_EQ(all.findFree(200000, false), 99999u) << "beyond the bits";

    // Leaves 1 as the only free number: 0 and 2 to 99999 are taken, a count of 99999. reserve is
    // told to leave the hint, which therefore stays at 0.
    FreeUserNumbers one(100000);
    for (uint32_t number = 2; number < 100000; ++number)
        one.reserve(number, false);
    ASSERT_EQ(one.usedCount(), 99999u);
    EXPECT_EQ(one.findFree(99999, true), 1u);
    EXPECT_EQ(one.findFree(50, false), 1u);
    EXPECT_EQ(one.findFree(1, true), 1u) << "round the whole range forwards";
    EXPECT_EQ(one.findFree(1, false), 0u) << "start itself is never the answer backwards";
    EXPECT_EQ(one.peekNext(), 1u);
    EXPECT_EQ(one.searchHint(), 0u);

    one.allocate();
    EXPECT_EQ(one.findFree(7, true), 0u) << "full";
}

TEST(FreeUserNumbers, ReservingATakenNumberChangesNothing)
{
    FreeUserNumbers pool(5);
    pool.allocate();
    pool.allocate();
    const FreeUserNumbers before = pool;
    // The hint is asked to move too, but reserving a taken number leaves the pool as it was. The
    // count stays at 3, for 0, 1 and 2.
    for (uint32_t taken : {0u, 1u, 2u}) {
        pool.reserve(taken, true);
        EXPECT_EQ(pool, before) << taken;
    }
    EXPECT_EQ(pool.usedCount(), 3u);
    EXPECT_EQ(pool.findFree(1, true), 3u);
    EXPECT_EQ(pool.allocate(), 3u);
    EXPECT_EQ(pool.allocate(), 4u);
    EXPECT_EQ(pool.usedCount(), pool.capacity());
}

TEST(FreeUserNumbers, CountOutOfStepWithTheBitsNeverHandsOutATakenNumber)
{
    // A stored pool whose count says full (5 of 5) while its bits leave 4 free.
    FreeUserNumbers pool(7);
    // Type 254, then a bitvector of 5 bits whose byte 10 sets only bit 4, then hint 3, used count
    // 5 and capacity 5.
    ASSERT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("00fe" "0018" "00000005" "10" "00000003"
                                                                "00000005" "00000005"),
                                            currentStreamVersion, [&](InStream& in) { Archive::readFramed(in, pool); }));
    // findFree goes by the count and reports a full pool, while allocate still finds bit 4 above
    // the hint 3. Taking it lifts the count to 6, above the capacity, and the next call finds no
    // free bit.
    EXPECT_EQ(pool.findFree(1, true), 0u);
    EXPECT_EQ(pool.allocate(), 4u);
    EXPECT_EQ(pool.allocate(), 0u);
    EXPECT_EQ(pool.usedCount(), 6u);
}

TEST(FreeUserNumbers, ResetFreesEveryNumberButZero)
{
    FreeUserNumbers pool(40);
    for (int i = 0; i < 12; ++i)
        pool.allocate();
    pool.reset();
    EXPECT_EQ(pool.usedCount(), 1u);
    // The hint survives the reset, so numbering goes on at 13 and the freed 1 to 12 come round
    // again only after 39.
    EXPECT_EQ(pool.searchHint(), 12u);
    EXPECT_EQ(pool.capacity(), 40u);
    EXPECT_EQ(pool.freeBits().count(), 39u);
    EXPECT_FALSE(safeBitTest(pool.freeBits(), 0));
    EXPECT_EQ(pool.allocate(), 13u);
}

TEST(FreeUserNumbers, SafeBitTest)
{
    const FreeUserNumbers pool(33);
    struct Row
    {
        uint64_t index;
        bool free;
    };
    // Of 33 bits, 32 is the last index and 33 the first outside. The indexes beyond the bits
    // answer false, among them one that does not fit into 32 bits.
    const Row rows[] = {{0, false}, {1, true}, {32, true}, {33, false}, {64, false}, {0xFFFFFFFFull, false},
                        {0x100000000ull, false}};
    for (const Row& row : rows)
        EXPECT_EQ(safeBitTest(pool.freeBits(), row.index), row.free) << row.index;
    EXPECT_FALSE(safeBitTest(bitvector(), 0));
}

TEST(FreeUserNumbers, LargestPool)
{
    // A capacity of 512001 makes 512000 the highest number. Once 511999 and 512000 are taken, the
    // walk backwards from 1 wraps to the top and stops at 511998.
    FreeUserNumbers pool(512001);
    pool.reserve(511999, true);
    EXPECT_EQ(pool.allocate(), 512000u);
    EXPECT_EQ(pool.searchHint(), 0u);
    EXPECT_EQ(pool.allocate(), 1u);
    EXPECT_EQ(pool.findFree(1, false), 511998u);
}

TEST(FreeUserNumbers, NumbersOutsideThePoolAreLeftAlone)
{
    FreeUserNumbers pool(10);
    const FreeUserNumbers before = pool;
    // With capacity 10 the numbers end at 9, so 10 is the first one outside.
    pool.reserve(10, true);
    pool.reserve(0xFFFFFFFF, false);
    pool.release(10);
    EXPECT_EQ(pool, before);
}

TEST(FreeUserNumbers, StreamForm)
{
    FreeUserNumbers pool(5);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, pool); });
    // Bit n of the bitvector byte stands for number n: 1e is 00011110, so 1 to 4 are free and 0 is
    // taken.
    EXPECT_EQ(bytes.toHex(), QByteArray("00fe"                 // type 254
                                        "0018" "00000005" "1e" // bitvector: 5 bits, 1-4 free
                                        "00000000"             // searchHint
                                        "00000001"             // usedCount
                                        "00000005"));          // capacity

    // Counters as stored, not recounted from the bits.
    FreeUserNumbers read(7);
    // Ten bits take two bytes, f0 for 0 to 7 and 02 for 8 and 9. The counters need not match them:
    // the count says 3 although 0 to 3 and 8 are taken, and the capacity 0x63 is 99 although there
    // are 10 bits.
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("00fe" "0018" "0000000a" "f002" "00000004"
                                                                "00000003" "00000063"),
                                            currentStreamVersion, [&](InStream& in) { Archive::readFramed(in, read); }));
    EXPECT_EQ(read.freeBits().size(), 10u);
    EXPECT_EQ(read.freeBits().count(), 5u); // 4-7 and 9
    EXPECT_EQ(read.searchHint(), 4u);
    EXPECT_EQ(read.usedCount(), 3u);
    EXPECT_EQ(read.capacity(), 99u);
    EXPECT_EQ(read.allocate(), 5u);
}

TEST(FreeUserNumbers, RoundTripsInBothStreamForms)
{
    // Ends with 17 free again below 300, 999 taken at the top and the hint back at 0, because 999
    // is the last number.
    FreeUserNumbers pool(1000);
    for (int i = 0; i < 300; ++i)
        pool.allocate();
    pool.release(17);
    pool.reserve(999, true);

    // A pool of 1 holds only the taken 0, and 33 bits need one bit more than four bytes. The
    // targets start with capacity 3, so equality requires the stream to supply the size.
    for (const FreeUserNumbers& original : {pool, FreeUserNumbers(1), FreeUserNumbers(33)}) {
        FreeUserNumbers binary(3);
        lx_objects_test::readBinary(
            lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, original); }),
            currentStreamVersion, [&](InStream& in) { Archive::readFramed(in, binary); });
        EXPECT_EQ(binary, original);

        FreeUserNumbers text(3);
        lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, original); },
                                       [&](InStream& in) { Archive::readFramed(in, text); });
        EXPECT_EQ(text, original);
    }
}

TEST(FreeUserNumbers, RegisteredFactoryBuildsAPoolOfOneHundredThousand)
{
    using PoolObject = Archive::ValueObject<FreeUserNumbers>;
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(254));
    // ASSERT leaves the test when the type is wrong, which the static_cast below relies on. pool
    // refers into the object owned by created.
    ASSERT_NE(dynamic_cast<PoolObject*>(created.get()), nullptr);
    const FreeUserNumbers& pool = static_cast<PoolObject&>(*created).value;
    EXPECT_EQ(pool, FreeUserNumbers(100000));
    EXPECT_EQ(pool.capacity(), 100000u);
}

} // namespace free_user_numbers_test
