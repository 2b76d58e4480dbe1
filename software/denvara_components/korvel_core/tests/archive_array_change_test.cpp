#include <gtest/gtest.h>

#include <memory>

#include "archive/array_change.h"
#include "archive_test_support.h"

using namespace archive_test;

namespace {

using Base = Archive::ConstObjectPtr<Archive::ObjectBase>;

Base item(int value)
{
    return Base(makeItem<Item>(value));
}

Base special(int value)
{
    return Base(makeItem<SpecialItem>(value));
}

Base other(int value)
{
    return Base(makeItem<OtherItem>(value));
}

struct Change
{
    Archive::ObjectId id;
    Base oldObject;
    Base newObject;
};

Archive::ArrayChangeSignal signalOf(const std::vector<Change>& changes)
{
    auto set = std::make_shared<Archive::ArrayChangeSet>();
    for (const Change& change : changes)
        set->insert(Archive::ArrayObjectChange{change.id, change.newObject, change.oldObject});
    return Archive::ArrayChangeSignal(7, 1, set);
}

} // namespace

TEST(ArrayChangeTest, SortsAddedRemovedAndChangedInObjectIdOrder)
{
    const auto signal = signalOf({
        {5, Base(), item(50)},
        {2, item(20), Base::deletedMarker()},
        {9, item(90), item(91)},
        {1, Base(), special(10)},
        {4, item(40), Base()},
    });
    const Archive::ArrayChange<Item> change(signal);

    EXPECT_EQ(change.arrayId, 1);
    EXPECT_EQ(change.databaseId, 7);
    ASSERT_EQ(change.added.size(), 2u);
    EXPECT_EQ(change.added[0]->value, 10); // a derived class counts as an Item
    EXPECT_EQ(change.added[1]->value, 50);
    ASSERT_EQ(change.removed.size(), 2u);
    EXPECT_EQ(change.removed[0]->value, 20); // the old handle, not the marker
    EXPECT_EQ(change.removed[1]->value, 40);
    ASSERT_EQ(change.changed.size(), 1u);
    EXPECT_EQ(change.changed[0].first->value, 90);
    EXPECT_EQ(change.changed[0].second->value, 91);
}

TEST(ArrayChangeTest, ObjectsOfAnotherClassAndMarkerOnlyChangesAreLeftOut)
{
    const auto signal = signalOf({
        {1, Base(), other(1)},
        {2, other(2), Base::deletedMarker()},
        {3, other(3), other(4)},
        // Created and deleted in the same commit.
        {4, Base(), Base::deletedMarker()},
        {5, Base::deletedMarker(), Base()},
        // The class changed between the two versions: neither side is recorded.
        {6, other(6), item(6)},
    });
    const Archive::ArrayChange<Item> change(signal);
    EXPECT_TRUE(change.empty());
}

TEST(ArrayChangeTest, EveryListHasRoomForEveryChange)
{
    const auto signal = signalOf({{1, Base(), item(1)}, {2, Base(), item(2)}, {3, Base(), item(3)}});
    const Archive::ArrayChange<Item> change(signal);
    EXPECT_EQ(change.added.size(), 3u);
    EXPECT_GE(change.removed.capacity(), 3u);
    EXPECT_GE(change.changed.capacity(), 3u);
}

TEST(ArrayChangeTest, CopiesShareTheHandles)
{
    Archive::ArrayChange<Item> copy;
    {
        const Archive::ArrayChange<Item> change(signalOf({{1, Base(), item(12)}}));
        copy = change;
    }
    ASSERT_EQ(copy.added.size(), 1u);
    EXPECT_EQ(copy.added[0]->value, 12);
}
