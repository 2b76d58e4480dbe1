/*
 * Checks the ordered map and the two indexes the usage records are built from, on values held in
 * memory, with no database or edit context. The cases centre on two promises: a copy keeps its
 * contents while the original is written, and a lookup that finds nothing gives an empty result.
 */
#include <gtest/gtest.h>

#include <optional>

#include "appengine/usage_containers.h"

namespace {

// Keys on both sides of leaf (64) and branch (4096) edges.
ChunkedMap<int32_t> spreadMap()
{
    ChunkedMap<int32_t> map;
    // Inserted out of order, so the ascending order seen below comes from the map itself. The
    // pairs 63/64 and 4095/4096 straddle a leaf edge and a branch edge.
    for (uint32_t key : {70000u, 1u, 4096u, 63u, 64u, 9000u, 4095u})
        map.insert(key, int32_t(key) * 2);
    return map;
}

TEST(ChunkedMap, NeighboursAcrossLeavesAndBranches)
{
    const ChunkedMap<int32_t> map = spreadMap();
    struct Row
    {
        uint32_t key;
        std::optional<uint32_t> after;
        std::optional<uint32_t> before;
    };
    // Neighbours are strict and the key asked for need not be present: 100 lies between 64 and
    // 4095. The largest key has nothing after it, so the search must not wrap round to 0.
    const Row rows[] = {
        {0, 1, std::nullopt}, {1, 63, std::nullopt}, {63, 64, 1},     {64, 4095, 63},   {100, 4095, 64},
        {4095, 4096, 64},     {4096, 9000, 4095},    {5000, 9000, 4096}, {9000, 70000, 4096},
        {70000, std::nullopt, 9000}, {0xFFFFFFFFu, std::nullopt, 70000},
    };
    for (const Row& row : rows) {
        const auto after = map.after(row.key);
        const auto before = map.before(row.key);
        EXPECT_EQ(after ? std::optional<uint32_t>(after->first) : std::nullopt, row.after) << "after " << row.key;
        EXPECT_EQ(before ? std::optional<uint32_t>(before->first) : std::nullopt, row.before) << "before " << row.key;
    }
    EXPECT_EQ(map.first()->first, 1u);
    EXPECT_EQ(map.last()->first, 70000u);
    EXPECT_EQ(map.size(), 7u);
    EXPECT_EQ(*map.find(9000), 18000);
}

TEST(ChunkedMap, ACopyIsUnchangedByWritesToTheOriginal)
{
    ChunkedMap<int32_t> map = spreadMap();
    const ChunkedMap<int32_t> copy = map;
    EXPECT_FALSE(map.insert(64, 5)); // present already
    EXPECT_TRUE(map.erase(4096));
    EXPECT_TRUE(map.insert(4097, 1));
    EXPECT_FALSE(map.erase(12));
    EXPECT_TRUE(copy.contains(4096));
    EXPECT_FALSE(copy.contains(4097));
    EXPECT_FALSE(map == copy);
    EXPECT_EQ(map.after(4095)->first, 4097u);

    std::vector<uint32_t> keys;
    map.forEach([&](uint32_t key, int32_t) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<uint32_t>{1, 63, 64, 4095, 4097, 9000, 70000}));
    // The keys were collected first, so nothing is erased while forEach is walking the map.
    for (uint32_t key : keys)
        map.erase(key);
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.first());
}

// The pairing is one to one: an insert is refused if either its owner or its number is taken, and
// erasing by owner frees the number too.
TEST(OwnerNumberIndex, PairsStayUniqueInBothColumns)
{
    OwnerNumberIndex index;
    EXPECT_TRUE(index.insert(4, 10));
    EXPECT_FALSE(index.insert(4, 11));
    EXPECT_FALSE(index.insert(5, 10));
    EXPECT_EQ(index.numberOf(4), 10);
    EXPECT_EQ(index.ownerOf(10), 4);
    index.eraseOwner(4);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.ownerOf(10));
}

TEST(UsersIndex, ACopySharesUntilWrittenAndEntriesGoWithTheirLastUser)
{
    UsersIndex index;
    EXPECT_TRUE(index.insert(70, 16, 1));
    EXPECT_FALSE(index.insert(70, 16, 1));
    index.insert(70, 18, 2);
    index.insert(700, 16, 3);
    const UsersIndex copy = index;
    EXPECT_TRUE(index.erase(70, 16, 1));
    EXPECT_FALSE(index.erase(70, 16, 1));
    EXPECT_EQ(copy.users(70, 16), UsageIdSet({1}));
    EXPECT_TRUE(index.users(70, 16).empty());
    EXPECT_TRUE(index.hasUsers(70));
    EXPECT_FALSE(index.hasUsers(71));
    // Left are (70, 18) and (700, 16); the first is why 70 still has users.
    EXPECT_EQ(index.entryCount(), 2u);
}

} // namespace
