/*
 * Walks a stored array through the three kinds of iterator and compares the ids visited with
 * literal lists. The stored view shows committed objects, the current view lays the thread's own
 * open changes over them, and the edit view also hands out writable copies. Tests fill the array
 * through the fixture, then change it inside an EditContext where they need to. Changes stay
 * private to that thread until commit(), so whether a walk runs before or after the commit decides
 * what it should find.
 */
#include "archive/object_iterator.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "archive_test_support.h"

namespace archive_iterator_test {

using Archive::EditContext;
using Archive::ObjectBase;
using Archive::ObjectId;
using archive_test::ArchiveFixture;
using archive_test::Item;
using archive_test::itemValue;
using archive_test::OtherItem;
using archive_test::runOnThread;
using archive_test::SpecialItem;
namespace ErrorCode = Archive::ErrorCode;

// The ObjectIds a walk visits, from where it stands to its end.
template <class Iterator>
std::vector<ObjectId> walk(Iterator& it)
{
    std::vector<ObjectId> ids;
    // advance() has to come before current(), since a new iterator has no current object. An
    // object the iterator already stands on is therefore left out: from id 1 the result begins
    // with the next id above. On return the iterator is exhausted, and walking it again would
    // start from the lowest id.
    while (it.advance())
        ids.push_back(it.current().objectId());
    return ids;
}

using Ids = std::vector<ObjectId>;

class ArchiveIteratorTest : public ArchiveFixture
{
};

TEST_F(ArchiveIteratorTest, ATypedWalkVisitsEveryKindOfItsClassInAscendingOrder)
{
    const ObjectId a = storeItem<Item>(1);
    const ObjectId b = storeItem<OtherItem>(2);
    const ObjectId c = storeItem<SpecialItem>(3);
    const ObjectId d = storeItem<Item>(4);
    const ObjectId e = storeItem<OtherItem>(5);

    auto items = Archive::iterate<Item>();
    EXPECT_FALSE(items.current()) << "a new iterator stands before the first object";
    // c is a SpecialItem, yet it is in the Item walk, so the filter accepts derived classes. The
    // OtherItems b and e are passed over without ending the walk.
    EXPECT_EQ(walk(items), (Ids{a, c, d}));
    EXPECT_FALSE(items.current());
    // Once exhausted, the next advance starts again from the lowest.
    ASSERT_TRUE(items.advance());
    EXPECT_EQ(items.current().objectId(), a);
    EXPECT_EQ(items->value, 1);

    auto specials = Archive::iterate<SpecialItem>();
    EXPECT_EQ(walk(specials), (Ids{c}));
    auto others = Archive::iterate<OtherItem>();
    EXPECT_EQ(walk(others), (Ids{b, e}));
    auto everything = Archive::iterate(Alpha);
    EXPECT_EQ(walk(everything), (Ids{a, b, c, d, e}));

    // The handles carry the stored words.
    auto first = Archive::iterate<Item>();
    ASSERT_TRUE(first.advance());
    // Sequence and stamp must match a direct lookup, so a handle from a walk is as good as one
    // from get().
    EXPECT_EQ(first.current().sequence(), Archive::get(Alpha, a).sequence());
    EXPECT_EQ(first.current().stamp(), Archive::get(Alpha, a).stamp());
}

TEST_F(ArchiveIteratorTest, SparseArraysAreWalkedAcrossWordBoundaries)
{
    // The ids sit on both sides of 32 and 64, at the very start, and far apart, so the walk must
    // cross long empty stretches as well as step between neighbours.
    const Ids placed{0, 31, 32, 63, 64, 65, 127, 500, 999};
    {
        EditContext context;
        for (ObjectId id : placed) {
            ObjectId wanted = id;
            auto object = archive_test::makeItem<Item>(static_cast<int>(id));
            Archive::add(Alpha, wanted, object);
        }
        context.commit();
    }
    auto all = Archive::iterate<Item>();
    EXPECT_EQ(walk(all), placed);

    {
        EditContext context;
        // This takes out the lowest id, the highest, and one between 63 and 65, so the next walk
        // has to start past a gap, bridge one, and end before the old last object.
        for (ObjectId id : {0u, 64u, 999u})
            Archive::remove(Alpha, Archive::get(Alpha, id));
        context.commit();
    }
    auto rest = Archive::iterate<Item>();
    EXPECT_EQ(walk(rest), (Ids{31, 32, 63, 65, 127, 500}));
    // The thread's view of an unchanged array is the stored one.
    auto current = Archive::iterateCurrent<Item>();
    EXPECT_EQ(walk(current), (Ids{31, 32, 63, 65, 127, 500}));
}

TEST_F(ArchiveIteratorTest, TheCurrentViewOverlaysTheThreadsOwnChanges)
{
    for (int i = 0; i < 5; ++i)
        storeItem<Item>(i);
    // This context is never committed. The changes below exist only in this thread's view, which
    // is what tells the two walks apart.
    EditContext context;
    Archive::remove(Alpha, Archive::get(Alpha, 1));
    Archive::edit<Item>(3)->value = 30;
    ObjectId added = 700;
    auto object = archive_test::makeItem<SpecialItem>(7);
    Archive::add(Alpha, added, object);

    auto stored = Archive::iterate<Item>();
    // The stored view ignores the open context: 1 is still there and 700 is not.
    EXPECT_EQ(walk(stored), (Ids{0, 1, 2, 3, 4}));
    auto current = Archive::iterateCurrent<Item>();
    std::vector<int> values;
    while (current.advance())
        values.push_back(current->value);
    // Id 1 is gone, id 3 reads 30 from its edited copy, and the SpecialItem added at 700 comes
    // last with 7. The others keep the value equal to their id.
    EXPECT_EQ(values, (std::vector<int>{0, 2, 30, 4, 7}));

    // Another thread sees none of it.
    runOnThread([&] {
        auto elsewhere = Archive::iterateCurrent<Item>();
        EXPECT_EQ(walk(elsewhere), (Ids{0, 1, 2, 3, 4}));
    });
}

TEST_F(ArchiveIteratorTest, AnEditWalkGoesOnAboveWhatItEditedOrRemoved)
{
    for (int i = 0; i < 6; ++i) {
        if (i % 2)
            storeItem<OtherItem>(i);
        else
            storeItem<Item>(i);
    }
    // Stored: 0 Item, 1 Other, 2 Item, 3 Other, 4 Item, 5 Other.
    EditContext context;
    // One removal and one addition come before the walk, and a further edit and removal happen
    // during it, so both kinds of change are covered.
    Archive::remove(Alpha, Archive::get(Alpha, 2));
    ObjectId added = 9;
    auto object = archive_test::makeItem<Item>(9);
    Archive::add(Alpha, added, object);

    auto it = Archive::iterateForEdit<Item>();
    std::vector<ObjectId> visited;
    while (it.advance()) {
        const ObjectId id = it.current().objectId();
        visited.push_back(id);
        if (id == 0) {
            // Editing the same object again, through the iterator or by id, must return this one
            // copy. A second copy would split the changes made before the commit.
            auto copy = it.edit();
            ASSERT_TRUE(copy);
            copy->value = 100;
            EXPECT_EQ(it.edit().get(), copy.get()) << "the same copy as before";
            EXPECT_EQ(Archive::edit<Item>(0).get(), copy.get());
        } else if (id == 4) {
            // The object under the iterator goes away here. The walk goes on from its id, so the
            // next advance still reaches 9.
            Archive::remove(Alpha, it.current());
        } else if (id == 9) {
            EXPECT_EQ(it.edit().get(), object.get()) << "an addition is its own copy";
        }
    }
    // 2 was removed beforehand and 1, 3 and 5 are OtherItems, which leaves 0, 4 and the
    // uncommitted 9.
    EXPECT_EQ(visited, (Ids{0, 4, 9}));
    context.commit();

    EXPECT_EQ(itemValue(Archive::get(Alpha, 0)), 100);
    EXPECT_FALSE(Archive::get(Alpha, 2));
    EXPECT_FALSE(Archive::get(Alpha, 4));
    EXPECT_TRUE(Archive::get<Item>(9));
}

TEST_F(ArchiveIteratorTest, AnEditWalkWithoutAContextReadsTheStoredStateButCannotEdit)
{
    storeItem<Item>(1);
    auto it = Archive::iterateForEdit<Item>();
    ASSERT_TRUE(it.advance());
    // With a current object but no context, edit() reports an error. Once the walk has ended it
    // returns null instead, even though there is still no context.
    EXPECT_ARCHIVE_ERROR(it.edit(), ErrorCode::EditTransactionNotStarted);
    EXPECT_FALSE(it.advance());
    EXPECT_FALSE(it.edit()) << "no current object, nothing to edit";
}

TEST_F(ArchiveIteratorTest, AWalkIsNoSnapshot)
{
    for (int i = 0; i < 4; ++i)
        storeItem<Item>(i);
    auto it = Archive::iterate<Item>();
    ASSERT_TRUE(it.advance());
    ASSERT_TRUE(it.advance());
    ASSERT_EQ(it.current().objectId(), 1u);
    // Meanwhile another thread adds above and below, and removes above.
    runOnThread([] {
        EditContext context;
        Archive::remove(1, Archive::get(1, 0));
        Archive::remove(1, Archive::get(1, 2));
        ObjectId above = 10;
        auto object = archive_test::makeItem<Item>(10);
        Archive::add(1, above, object);
        context.commit();
    });
    // Standing at 1, the walk no longer finds 2, still finds 3, and also meets 10, which was
    // committed after the walk began. The removal of 0 lies behind it and changes nothing.
    EXPECT_EQ(walk(it), (Ids{3, 10}));
    EXPECT_EQ(itemValue(Archive::get(Alpha, 1)), 1) << "the current handle keeps its version";
}

TEST_F(ArchiveIteratorTest, AdvancingFromBeyondAClearedArrayIsAFindError)
{
    for (int i = 0; i < 3; ++i)
        storeItem<Item>(i);
    auto stored = Archive::iterate<Item>();
    auto current = Archive::iterateCurrent<Item>();
    // Both iterators must stand on an object before the clearing, because the error concerns a
    // position that the emptied array no longer has.
    ASSERT_TRUE(stored.advance());
    ASSERT_TRUE(current.advance());
    Archive::clearDatabase();
    EXPECT_ARCHIVE_ERROR(stored.advance(), ErrorCode::FindError);
    EXPECT_ARCHIVE_ERROR(current.advance(), ErrorCode::FindError);
}

TEST_F(ArchiveIteratorTest, CastFromKeepsArrayModeAndConvertsTheCurrentObject)
{
    storeItem<SpecialItem>(1);
    storeItem<OtherItem>(2);
    auto untyped = Archive::iterateCurrent(Alpha);
    ASSERT_TRUE(untyped.advance());
    // The cast takes over the position too: the typed iterator has a current object without an
    // advance of its own.
    const auto typed = Archive::ObjectIterator<SpecialItem>::castFrom(untyped);
    EXPECT_EQ(&typed.array(), &untyped.array());
    EXPECT_EQ(typed.mode(), Archive::ViewMode::Current);
    EXPECT_EQ(typed.current().baseObject(), untyped.current().baseObject());

    // The next object is an OtherItem. Casting the iterator there raises no error; its current
    // object is just null.
    ASSERT_TRUE(untyped.advance());
    const auto mismatch = Archive::ObjectIterator<SpecialItem>::castFrom(untyped);
    EXPECT_FALSE(mismatch.current());

    auto edits = Archive::iterateForEdit(Alpha);
    ASSERT_TRUE(edits.advance());
    auto typedEdits = Archive::EditObjectIterator<Item>::castFrom(edits);
    EXPECT_EQ(typedEdits.current().objectId(), 0u);
    // The typed iterator goes on from id 0. Had the cast lost the position, this advance would
    // find the SpecialItem at 0 again and return true.
    EXPECT_FALSE(typedEdits.advance()) << "the other object is not an Item";
}

} // namespace archive_iterator_test
