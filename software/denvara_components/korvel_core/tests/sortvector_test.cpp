#include "containers/sortvector.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace sortvector_test {

// Counts live instances so that the tests see every element deleted exactly once.
class Fragment : public sortvector_el
{
public:
    explicit Fragment(int payload = 0) : payload(payload) { ++live; }
    Fragment(const Fragment& other) : sortvector_el(other), payload(other.payload) { ++live; }
    ~Fragment() override { --live; }
    Fragment* clone() const override { return new Fragment(*this); }

    int payload;
    static inline int live = 0;
};

// Forgets to override clone, so a copy would be sliced.
class Unclonable : public Fragment
{
};

using Fragments = sortvector<Fragment>;

std::vector<uint16_t> idsInListOrder(const Fragments& v)
{
    std::vector<uint16_t> ids;
    for (const Fragment& f : v)
        ids.push_back(f.getId());
    return ids;
}

class SortVector : public testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Fragment::live, 0) << "elements leaked or deleted twice"; }
};

TEST_F(SortVector, LowestFreeIdsGrowTheVectorStepByStep)
{
    Fragments v;
    EXPECT_EQ(v.slotCount(), 256u);
    EXPECT_EQ(v.highestId(), -1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(v.insert(std::make_unique<Fragment>(i)), i);
    EXPECT_EQ(v.slotCount(), 256u);

    EXPECT_EQ(v.insert(std::make_unique<Fragment>()), 256);
    EXPECT_EQ(v.slotCount(), 512u);
    EXPECT_EQ(v.highestId(), 256);
    EXPECT_EQ(v.count(), 257u);

    // A freed slot is handed out again before any higher one.
    v.remove(17);
    EXPECT_EQ(v.insert(std::make_unique<Fragment>()), 17);
}

TEST_F(SortVector, RequestedIdsGrowToWholeStepsAndRefuseTakenSlots)
{
    Fragments v;
    EXPECT_EQ(v.insert(std::make_unique<Fragment>(1), 300), 300);
    EXPECT_EQ(v.slotCount(), 512u);
    EXPECT_EQ(v.highestId(), 300);
    EXPECT_EQ(v.at(300)->payload, 1);

    auto taken = std::make_unique<Fragment>(2);
    EXPECT_EQ(v.insert(std::move(taken), 300), -1);
    ASSERT_NE(taken, nullptr) << "a refused element stays with the caller";
    EXPECT_EQ(taken->payload, 2);
    EXPECT_FALSE(taken->isLinked());
    EXPECT_EQ(v.count(), 1u);
    EXPECT_EQ(v.at(300)->payload, 1);

    EXPECT_EQ(v.insert(std::make_unique<Fragment>(), -2), -1);
    EXPECT_EQ(v.insert(std::make_unique<Fragment>(), 16384), -1);
    EXPECT_EQ(v.insert(nullptr, 3), -1);
    EXPECT_EQ(v.insert(std::make_unique<Fragment>(), 16383), 16383);
    EXPECT_EQ(v.slotCount(), 16384u);
    EXPECT_EQ(v.count(), 2u);
}

TEST_F(SortVector, SmallGrowthStepsStopAtTheMaximum)
{
    Fragments v(2, 5, 2);
    std::vector<uint32_t> sizes;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(v.insert(std::make_unique<Fragment>()), i);
        sizes.push_back(v.slotCount());
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{2, 2, 4, 4, 5}));
    EXPECT_EQ(v.insert(std::make_unique<Fragment>()), -1);

    Fragments w(2, 16, 4);
    EXPECT_EQ(w.insert(std::make_unique<Fragment>(), 3), 3);
    EXPECT_EQ(w.slotCount(), 6u) << "the smallest whole number of steps that holds the id";
    w.reserveSlots(4);
    EXPECT_EQ(w.slotCount(), 6u) << "never shrinks";
    w.reserveSlots(100);
    EXPECT_EQ(w.slotCount(), 16u) << "never beyond the maximum";
}

TEST_F(SortVector, AFullVectorRefusesAnotherElement)
{
    Fragments v;
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(v.insert(std::make_unique<Fragment>()), i);
    EXPECT_EQ(v.slotCount(), 16384u);
    EXPECT_EQ(v.insert(std::make_unique<Fragment>()), -1);
    EXPECT_EQ(v.count(), 16384u);
}

TEST_F(SortVector, ListRunsInAscendingIdOrder)
{
    Fragments v;
    for (int id : {5, 2, 9})
        v.insert(std::make_unique<Fragment>(id * 10), id);
    EXPECT_EQ(idsInListOrder(v), (std::vector<uint16_t>{2, 5, 9}));
    v.insert(std::make_unique<Fragment>());  // the lowest free id, 0, goes to the front
    v.insert(std::make_unique<Fragment>(), 7);
    EXPECT_EQ(idsInListOrder(v), (std::vector<uint16_t>{0, 2, 5, 7, 9}));

    std::vector<int> payloads;
    for (auto it = v.end(); it != v.begin();)
        payloads.push_back((--it)->payload);
    EXPECT_EQ(payloads, (std::vector<int>{90, 0, 50, 20, 0}));
}

TEST_F(SortVector, RemovingKeepsTheHighestIdInStep)
{
    Fragments v;
    for (int i = 0; i <= 5; ++i)
        v.insert(std::make_unique<Fragment>());
    v.insert(std::make_unique<Fragment>(), 300);

    v.remove(3);
    EXPECT_EQ(v.highestId(), 300);
    EXPECT_FALSE(v.exists(3));
    v.remove(300);
    EXPECT_EQ(v.highestId(), 5);
    EXPECT_EQ(v.count(), 5u);
    EXPECT_EQ(idsInListOrder(v), (std::vector<uint16_t>{0, 1, 2, 4, 5}));

    Fragments single;
    single.insert(std::make_unique<Fragment>(), 40);
    single.remove(40);
    EXPECT_EQ(single.highestId(), -1);
    EXPECT_TRUE(single.empty());
}

TEST_F(SortVector, EraseGivesTheNextElementAndRefusesTheEnd)
{
    Fragments v;
    for (int id : {1, 4, 6})
        v.insert(std::make_unique<Fragment>(), id);

    auto it = v.begin();
    ++it;
    it = v.erase(it);
    ASSERT_NE(it, v.end());
    EXPECT_EQ(it->getId(), 6);
    EXPECT_FALSE(v.exists(4));
    it = v.erase(it);
    EXPECT_EQ(it, v.end());
    EXPECT_EQ(v.highestId(), 1);

    try {
        v.erase(v.end());
        FAIL() << "erasing the end must throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "poly_list iterator invalid");
    }
    EXPECT_THROW(v.erase(Fragments::iterator()), std::logic_error);
    EXPECT_EQ(v.count(), 1u);
}

TEST_F(SortVector, CopyClonesEveryElementIntoItsOwnSlot)
{
    Fragments original(4, 8, 4);
    for (int id : {3, 0, 6})
        original.insert(std::make_unique<Fragment>(id + 100), id);

    Fragments copy(original);
    EXPECT_EQ(idsInListOrder(copy), idsInListOrder(original));
    EXPECT_EQ(copy.slotCount(), original.slotCount());
    EXPECT_EQ(copy.highestId(), 6);
    for (int id : {0, 3, 6}) {
        ASSERT_TRUE(copy.exists(id));
        EXPECT_NE(copy.at(id), original.at(id));
        EXPECT_EQ(copy.at(id)->payload, id + 100);
        EXPECT_EQ(copy.at(id)->getId(), id);
    }

    copy.at(3)->payload = -1;
    copy.remove(0);
    EXPECT_EQ(original.at(3)->payload, 103);
    EXPECT_TRUE(original.exists(0));

    // The maximum and growth step travel with the copy.
    EXPECT_EQ(copy.insert(std::make_unique<Fragment>(), 7), 7);
    EXPECT_EQ(copy.insert(std::make_unique<Fragment>(), 8), -1);

    Fragments assigned;
    assigned.insert(std::make_unique<Fragment>(), 50);
    assigned = copy;
    EXPECT_EQ(idsInListOrder(assigned), (std::vector<uint16_t>{3, 6, 7}));
    EXPECT_EQ(assigned.slotCount(), 8u);
    EXPECT_EQ(assigned.highestId(), 7);
    EXPECT_EQ(assigned.at(3)->payload, -1);
    assigned = Fragments();
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(assigned.begin(), assigned.end());
}

TEST_F(SortVector, BaseElementClonesItsIdButNoLinks)
{
    sortvector<> v;
    v.insert(std::make_unique<sortvector_el>(), 12);
    ASSERT_TRUE(v.at(12)->isLinked());

    const std::unique_ptr<sortvector_el> clone(v.at(12)->clone());
    EXPECT_EQ(clone->getId(), 12);
    EXPECT_FALSE(clone->isLinked());
    EXPECT_TRUE(v.at(12)->lessThan(sortvector_el()) == false);
    EXPECT_TRUE(sortvector_el().lessThan(*v.at(12)));
}

using SortVectorDeathTest = SortVector;

TEST_F(SortVectorDeathTest, BrokenInvariantsStopTheProgram)
{
    Fragments v;
    v.insert(std::make_unique<Fragment>(), 2);
    EXPECT_DEATH(v.at(3), "Error Assert: 'vector\\[id\\] != nullptr' is FALSE at line [0-9]+ in file .*sortvector\\.h");
    EXPECT_DEATH(v.remove(3), "Assert: 'exists\\(id\\)' is FALSE");

    // A class that does not override clone cannot be copied without slicing.
    Fragments sliced;
    sliced.insert(std::make_unique<Unclonable>(), 0);
    EXPECT_DEATH({ Fragments copy(sliced); }, "Assert: 'copy != nullptr && typeid");
}

}  // namespace sortvector_test
