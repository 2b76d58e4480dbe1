#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "playback/playback_arena.h"

namespace {

// A size no player, parameter array or pool chunk has, so that the test has the free
// list of its size to itself.
constexpr std::size_t kOddSize = 1017 * PlaybackArena::LINE - 5;

bool onLine(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % PlaybackArena::LINE == 0;
}

} // namespace

// Blocks start on cache lines and never overlap (each is written whole); a freed block is
// handed out again for its size, the lowest address first, so that a project loaded
// again after another takes its blocks in order; blocks too large for the chunks come
// from the heap and go back there.
TEST(PlaybackArena, HandsOutWholeLinesAndReusesFreedBlocksLowestFirst)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
        void* block = PlaybackArena::allocate(kOddSize);
        ASSERT_TRUE(onLine(block));
        std::memset(block, 0x5A, kOddSize);
        blocks.push_back(block);
    }
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), std::less<void*>());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]),
                  static_cast<std::ptrdiff_t>(kOddSize));

    // Freed in an order of their own, taken back lowest first.
    for (size_t i : {4u, 1u, 5u, 0u, 3u, 2u})
        PlaybackArena::release(blocks[i], kOddSize);
    for (void* expected : sorted) {
        void* block = PlaybackArena::allocate(kOddSize);
        EXPECT_EQ(block, expected);
    }
    for (void* block : sorted)
        PlaybackArena::release(block, kOddSize);

    // Small and empty requests are whole lines too.
    void* empty = PlaybackArena::allocate(0);
    void* small = PlaybackArena::allocate(1);
    EXPECT_TRUE(onLine(empty));
    EXPECT_TRUE(onLine(small));
    EXPECT_NE(empty, small);
    PlaybackArena::release(small, 1);
    PlaybackArena::release(empty, 0);

    void* large = PlaybackArena::allocate(PlaybackArena::LARGEST + 1);
    ASSERT_TRUE(onLine(large));
    std::memset(large, 0x5A, PlaybackArena::LARGEST + 1);
    PlaybackArena::release(large, PlaybackArena::LARGEST + 1);
}

// The parameter arrays of a player over the arena behave as vectors: growth keeps the
// elements, erasing in the middle moves the later ones up.
TEST(PlaybackArena, ServesAsTheAllocatorOfAVector)
{
    std::vector<uint64_t, PlaybackArenaAllocator<uint64_t>> values;
    for (uint64_t i = 0; i < 5000; ++i)
        values.push_back(i * 3);
    EXPECT_TRUE(onLine(values.data()));
    values.erase(values.begin() + 10);
    ASSERT_EQ(values.size(), 4999u);
    EXPECT_EQ(values[9], 27u);
    EXPECT_EQ(values[10], 33u);
    EXPECT_EQ(values.back(), 4999u * 3);
}
