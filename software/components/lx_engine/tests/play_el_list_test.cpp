#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "playback/play_el.h"
#include "playback/play_el_list.h"
#include "playback/playback_base.h"

namespace {

// Elements told apart by their key; the list is checked against a vector of keys.
PlayElPtr keyed(PlaybackBase& playback, uint32_t key)
{
    return LtpPlayEl<uint8_t>::create(&playback, key, nullptr);
}

std::vector<uint32_t> keysOf(const PlayElList& list)
{
    std::vector<uint32_t> keys;
    for (const PlayElPtr& element : list)
        keys.push_back(static_cast<const PlayElHvs*>(element.get())->key());
    return keys;
}

} // namespace

// Inserts and erases at the front, middle and end, across the move from the inline slots
// to the heap and back down, keep the order a vector would have; moving a list (as a
// parameter's array reallocates) keeps its elements, inline or not.
TEST(PlayElList, KeepsTheOrderOfAVectorInlineAndOnTheHeap)
{
    enum Op { PushBack, InsertAt, EraseAt };
    struct Step
    {
        Op op;
        size_t at;
    };
    struct Row
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"inline only", {{PushBack, 0}, {InsertAt, 0}, {InsertAt, 1}, {EraseAt, 1}, {EraseAt, 0}}},
        {"grows past the inline slots at the front",
         {{PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {InsertAt, 0}, {InsertAt, 0}, {InsertAt, 2}, {PushBack, 0}}},
        {"grows by inserting at the end", {{InsertAt, 0}, {InsertAt, 1}, {InsertAt, 2}, {InsertAt, 3}, {InsertAt, 4}}},
        {"shrinks on the heap",
         {{PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {EraseAt, 4}, {EraseAt, 0},
          {EraseAt, 1}, {EraseAt, 0}, {PushBack, 0}}},
        {"empties and refills", {{PushBack, 0}, {EraseAt, 0}, {PushBack, 0}, {PushBack, 0}, {InsertAt, 1}}},
        {"grows past the spill block and back",
         {{PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0}, {PushBack, 0},
          {InsertAt, 0}, {InsertAt, 4}, {PushBack, 0}, {InsertAt, 10}, {EraseAt, 0}, {EraseAt, 5}, {EraseAt, 8},
          {EraseAt, 0}, {EraseAt, 0}, {EraseAt, 0}, {EraseAt, 0}, {EraseAt, 0}, {EraseAt, 0}, {PushBack, 0}}},
    };

    PlaybackBase playback;
    for (const Row& row : rows) {
        PlayElList list;
        std::vector<uint32_t> expected;
        uint32_t next = 1;
        for (const Step& step : row.steps) {
            switch (step.op) {
            case PushBack:
                list.push_back(keyed(playback, next));
                expected.push_back(next++);
                break;
            case InsertAt:
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(step.at), keyed(playback, next));
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(step.at), next++);
                break;
            case EraseAt:
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(step.at));
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(step.at));
                break;
            }
            ASSERT_EQ(keysOf(list), expected) << row.name;
            ASSERT_EQ(list.size(), expected.size()) << row.name;
            if (list.size() > PlayElList::INLINE) {
                EXPECT_TRUE(list.onHeap()) << row.name;
            }
        }

        const std::vector<const PlayEl*> before = [&] {
            std::vector<const PlayEl*> items;
            for (const PlayElPtr& element : list)
                items.push_back(element.get());
            return items;
        }();
        PlayElList moved(std::move(list));
        EXPECT_TRUE(list.empty()) << row.name;
        EXPECT_EQ(keysOf(moved), expected) << row.name;
        PlayElList assigned;
        assigned.push_back(keyed(playback, 999));
        assigned = std::move(moved);
        EXPECT_TRUE(moved.empty()) << row.name;
        EXPECT_EQ(keysOf(assigned), expected) << row.name;
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(assigned[i].get(), before[i]) << row.name << ": the elements themselves stay";
    }
}

// A parameter's first elements live in the list itself; only a longer list has storage
// of its own.
TEST(PlayElList, TheFirstElementsNeedNoStorageOfTheirOwn)
{
    PlaybackBase playback;
    PlayElList list;
    for (uint32_t k = 0; k < PlayElList::INLINE; ++k)
        list.push_back(keyed(playback, k));
    EXPECT_FALSE(list.onHeap());
    const auto* self = reinterpret_cast<const char*>(&list);
    const auto* first = reinterpret_cast<const char*>(list.data());
    EXPECT_TRUE(first >= self && first < self + sizeof(PlayElList));
    list.push_back(keyed(playback, 7));
    EXPECT_TRUE(list.onHeap());
    EXPECT_EQ(list.back().get()->kind(), PlayElKind::Ltp8);
    list.clear();
    EXPECT_TRUE(list.empty());
}

// A list that outgrows its inline slots takes a block of the spill pool, not the heap, and
// gives it back when it goes: the engine fills that pool ahead so that a cue stacking one
// more element on many parameters allocates nothing in its frame.
TEST(PlayElList, ALongerListTakesItsBlockFromTheSpillPoolAndGivesItBack)
{
    PlaybackBase playback;
    PlayElList::SpillPool::reserve(4);
    const size_t freeBefore = PlayElList::SpillPool::freeBlocks();
    {
        PlayElList list;
        for (uint32_t k = 0; k <= PlayElList::INLINE; ++k)
            list.push_back(keyed(playback, k));
        EXPECT_TRUE(list.onHeap());
        EXPECT_EQ(PlayElList::SpillPool::freeBlocks(), freeBefore - 1);
        PlayElList moved(std::move(list));
        EXPECT_EQ(PlayElList::SpillPool::freeBlocks(), freeBefore - 1) << "a move hands the block on";
        while (moved.size() < PlayElList::SPILL)
            moved.push_back(keyed(playback, 100 + static_cast<uint32_t>(moved.size())));
        EXPECT_EQ(PlayElList::SpillPool::freeBlocks(), freeBefore - 1) << "the block holds SPILL elements";
        moved.push_back(keyed(playback, 200));
        EXPECT_EQ(PlayElList::SpillPool::freeBlocks(), freeBefore) << "a longer list gives the block back";
    }
    EXPECT_EQ(PlayElList::SpillPool::freeBlocks(), freeBefore);
}
