/*
 * Checks marking a range of bits, testing a range for a set bit, and walking the set bits as runs.
 * Ranges are given as a first bit and a count, whereas runs are reported with both ends included.
 * Many cases sit at the edges of the 32-bit blocks, where code working block by block could split
 * or miss bits.
 */
#include "core/bit_range.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace bit_range_test {

using Runs = std::vector<std::pair<uint64_t, uint64_t>>;

bitvector withBits(size_t size, const std::vector<size_t>& set)
{
    bitvector bits(size);
    for (size_t bit : set)
        bits.set(bit);
    return bits;
}

// Collects the runs in the order the callback receives them, so comparing with a list also checks
// that order.
Runs runsOf(const bitvector& bits)
{
    Runs runs;
    forEachSetRun(bits, [&](uint64_t first, uint64_t last) { runs.emplace_back(first, last); });
    return runs;
}

TEST(BitRange, SetsRangesAcrossBlocks)
{
    bitvector bits(64);
    // Bits 30 and 31 fill the top of block 0 (0xC0000000), and bits 32 and 33 the bottom of block
    // 1 (0x00000003).
    setBitRange(bits, 30, 4);
    EXPECT_EQ(bits, withBits(64, {30, 31, 32, 33}));
    std::vector<uint32_t> blocks;
    boost::to_block_range(bits, std::back_inserter(blocks));
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0xC0000000u, 0x00000003u})) << "bit i in block i / 32 at i % 32";

    setBitRange(bits, 10, 0);
    EXPECT_EQ(bits.count(), 4u) << "a count of 0 marks nothing";
    setBitRange(bits, 63, 1);
    EXPECT_TRUE(bits.test(63));
}

TEST(BitRange, AnyBitInRange)
{
    struct Row
    {
        std::vector<size_t> set;
        uint64_t first;
        uint64_t count;
        bool expected;
    };
    const Row rows[] = {
        {{8}, 5, 3, false},  // 5, 6, 7
        {{7}, 5, 3, true},
        {{5}, 5, 0, false},  // an empty range holds nothing, even at a set bit
        {{33}, 30, 4, true}, // across the block edge
        {{}, 0, 64, false},
        {{63}, 0, 64, true},
    };
    for (const Row& row : rows) {
        const bitvector bits = withBits(64, row.set);
        EXPECT_EQ(anyBitInRange(bits, row.first, row.count), row.expected) << row.first << "+" << row.count;
    }
}

TEST(BitRange, RunsInAscendingOrder)
{
    struct Row
    {
        size_t size;
        std::vector<size_t> set;
        Runs expected;
    };
    const Row rows[] = {
        {16, {3, 4, 5, 9, 11, 12}, {{3, 5}, {9, 9}, {11, 12}}},
        {64, {30, 31, 32, 33}, {{30, 33}}},
        {40, {}, {}},
        {0, {}, {}},
        {33, {32}, {{32, 32}}},             // a run at the last bit of a partial block
        {200, {0, 199}, {{0, 0}, {199, 199}}}, // whole zero blocks between
        {96, {31, 32, 63, 64}, {{31, 32}, {63, 64}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runsOf(withBits(row.size, row.set)), row.expected) << row.size;

    // 70 bits are two full blocks and six bits of a third: the run must not break at 32 or 64, and
    // must end at 69.
    bitvector all(70);
    all.set();
    EXPECT_EQ(runsOf(all), (Runs{{0, 69}}));
}

TEST(BitRange, EmptyFunctionFailsOnlyWhenCalled)
{
    const std::function<void(uint64_t, uint64_t)> none;
    // With no bit set there is no run to report, so the empty function is never called and cannot
    // throw.
    EXPECT_NO_THROW(forEachSetRun(bitvector(32), none));
    EXPECT_THROW(forEachSetRun(withBits(32, {1}), none), std::bad_function_call);
}

} // namespace bit_range_test
