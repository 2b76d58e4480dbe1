// Persistent objects take their memory from per-thread kept blocks of their size class.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "archive/node_pool.h"
#include "archive/object_base.h"

namespace archive_object_allocation_test {

// An object of `Bytes` bytes of payload whose every byte is written and checked: a block
// smaller than the object would let two of them overlap.
template <std::size_t Bytes>
class Sized : public Archive::ObjectBase
{
public:
    explicit Sized(uint8_t fill) { std::memset(payload, fill, sizeof(payload)); }
    bool holds(uint8_t fill) const
    {
        for (uint8_t byte : payload) {
            if (byte != fill)
                return false;
        }
        return true;
    }
    uint8_t payload[Bytes];
};

class alignas(64) Aligned : public Archive::ObjectBase
{
public:
    uint8_t payload[8] = {};
};

// The 16-byte size class of an object.
template <class T>
constexpr std::size_t sizeClass = (sizeof(T) - 1) / 16;

// Objects made and freed in turns, each holding its own bytes throughout: freed blocks
// serve later objects of their class, and no block is shared by two objects.
template <class T>
void makeAndFreeInTurns()
{
    std::vector<std::pair<std::unique_ptr<Archive::ObjectBase>, uint8_t>> held;
    uint8_t fill = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i, ++fill)
            held.emplace_back(std::make_unique<T>(fill), fill);
        // Every other one goes, so that the next round's objects land between those kept.
        for (std::size_t i = 0; i < held.size(); i += 2)
            held[i].first.reset();
        std::erase_if(held, [](const auto& entry) { return !entry.first; });
        for (const auto& [object, expected] : held)
            EXPECT_TRUE(static_cast<const T&>(*object).holds(expected)) << sizeof(T) << " bytes, fill " << int(expected);
    }
}

TEST(ArchiveObjectAllocation, ObjectsOfEverySizeKeepTheirOwnBytes)
{
    static_assert(sizeClass<Sized<1>> == 0);
    static_assert(sizeClass<Sized<9>> == 1);
    static_assert(sizeClass<Sized<241>> == 15, "the largest kept class");
    static_assert(sizeClass<Sized<245>> == 16, "beyond the kept classes: the general allocator");
    makeAndFreeInTurns<Sized<1>>();
    makeAndFreeInTurns<Sized<9>>();
    makeAndFreeInTurns<Sized<40>>();
    makeAndFreeInTurns<Sized<241>>();
    makeAndFreeInTurns<Sized<245>>();
    makeAndFreeInTurns<Sized<4000>>();
}

TEST(ArchiveObjectAllocation, AFreedBlockServesTheNextObjectOfItsClassOnTheThread)
{
    static_assert(sizeof(Sized<24>) != sizeof(Sized<32>) && sizeClass<Sized<24>> == sizeClass<Sized<32>>);
    // A thread of its own starts with no kept blocks, whatever other tests left on theirs.
    std::thread([] {
        auto* first = new Sized<24>(1);
        void* const block = first;
        delete first;
        auto* next = new Sized<32>(2);
        if (KORVEL_NODE_POOL_KEPT != 0) {
            EXPECT_EQ(static_cast<void*>(next), block);
        }
        EXPECT_TRUE(next->holds(2));
        delete next;
    }).join();
}

TEST(ArchiveObjectAllocation, OverAlignedClassesAndPlacementKeepTheirForms)
{
    auto aligned = std::make_unique<Aligned>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.get()) % 64, 0u);

    alignas(Sized<8>) unsigned char storage[sizeof(Sized<8>)];
    auto* placed = new (storage) Sized<8>(7);
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(storage));
    EXPECT_TRUE(placed->holds(7));
    placed->~Sized<8>();
}

} // namespace archive_object_allocation_test
