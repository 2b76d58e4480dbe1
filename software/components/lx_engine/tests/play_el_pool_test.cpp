#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "playback/play_el_pool.h"

namespace {

// A class of its own, so the test has a pool of its own.
struct Probe
{
    unsigned char bytes[72];
};

using Pool = PlayElPool<Probe>;

// Another class, for a pool that nothing else has used.
struct LaidOutProbe
{
    unsigned char bytes[64];
};


} // namespace

// The pool hands out each block to one owner at a time and the last block freed first,
// however allocations and frees interleave: runs longer than a chunk, frees in the order
// taken and in reverse, and a few at a time between allocations. Every block handed out is
// written over whole, as elements are, so a pool that still read links inside a block it
// gave away would go astray here.
TEST(PlayElPool, HandsOutEveryBlockOnceAndTheLastFreedFirstAcrossInterleavedRuns)
{
    std::vector<void*> live;
    std::set<void*> owned;
    const auto take = [&] {
        void* block = Pool::allocate();
        EXPECT_TRUE(owned.insert(block).second) << "a block handed out twice";
        std::memset(block, 0xA5, sizeof(Probe));
        live.push_back(block);
        return block;
    };
    const auto give = [&](size_t index) {
        void* block = live[index];
        owned.erase(block);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
        Pool::release(block);
        return block;
    };

    for (int i = 0; i < 700; ++i) // more than two chunks
        take();
    for (int round = 0; round < 40; ++round) {
        // Free a spread of blocks, in an order that differs per round.
        for (int k = 0; k < 25 && !live.empty(); ++k)
            give((static_cast<size_t>(round) * 37 + static_cast<size_t>(k) * 11) % live.size());
        // Interleaved: the block freed last is the one handed out next.
        for (int k = 0; k < 10; ++k) {
            void* freed = give(live.size() / 2);
            EXPECT_EQ(take(), freed);
            take();
        }
        for (int k = 0; k < 15; ++k)
            take();
    }
    while (!live.empty())
        give(live.size() - 1);
    for (int i = 0; i < 300; ++i)
        take();
    while (!live.empty())
        give(0);
}

// A project's elements are laid in the order of the frame's walk by its first looks; once
// the last project let every block go, in whatever order it tore its players down, the
// next one takes the blocks in the order the first one did, not in the order of the frees.
TEST(PlayElPool, HandsOutTheBlocksInTheirFirstOrderAgainOnceEveryBlockIsBack)
{
    using Fresh = PlayElPool<LaidOutProbe>;
    std::vector<void*> first;
    for (int i = 0; i < 600; ++i) // more than two chunks, the last one partly taken
        first.push_back(Fresh::allocate());

    // Torn down in a scattered order, with a look's worth of churn before.
    std::vector<void*> freeing = first;
    for (int k = 0; k < 50; ++k) {
        const size_t at = (static_cast<size_t>(k) * 97) % freeing.size();
        Fresh::release(freeing[at]);
        freeing[at] = Fresh::allocate();
    }
    for (size_t i = 0; i < freeing.size(); ++i)
        std::swap(freeing[i], freeing[(i * 7919) % freeing.size()]);
    for (void* block : freeing)
        Fresh::release(block);

    std::vector<void*> again;
    for (size_t i = 0; i < first.size(); ++i)
        again.push_back(Fresh::allocate());
    EXPECT_EQ(again, first);
    for (void* block : again)
        Fresh::release(block);
}
