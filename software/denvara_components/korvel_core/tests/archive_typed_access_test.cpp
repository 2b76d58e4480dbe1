/*
 * Exercises typed reads, edits, creation and bulk visits of archive objects against an in-process
 * database. Objects are stored first, then looked up by id as a requested class, and the result is
 * compared with the stored version or with the one an open edit context holds. Two views matter
 * throughout: get reads what has been committed, while getCurrent also sees the calling thread's
 * own open context. Edits and additions need an open context and reach the stored view only
 * through its commit. A class mismatch or an empty slot gives a null handle, while a missing
 * database or array raises an error.
 */
#include "archive/typed_access.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <type_traits>
#include <vector>

#include "archive/array_transponder.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive_test_support.h"

namespace archive_typed_access_test {

using Archive::ConstObjectPtr;
using Archive::EditContext;
using Archive::ObjectBase;
using Archive::ObjectId;
using Archive::ObjectPtr;
using archive_test::ArchiveFixture;
using archive_test::BetaItem;
using archive_test::Item;
using archive_test::itemValue;
using archive_test::OtherItem;
using archive_test::SpecialItem;
namespace ErrorCode = Archive::ErrorCode;

// Adds nothing to ArchiveFixture; it only gives these tests a suite name of their own.
class ArchiveTypedAccessTest : public ArchiveFixture
{
};

// Runs one table of ids through the base class and the derived class, so that each row shows both
// what a lookup must find and what it must refuse.
TEST_F(ArchiveTypedAccessTest, GetFindsObjectsOfTheClassAndItsKindsOnly)
{
    const ObjectId item = storeItem<Item>(1);
    const ObjectId special = storeItem<SpecialItem>(2);
    const ObjectId other = storeItem<OtherItem>(3);
    const ObjectId removed = storeItem<Item>(4);
    {
        // The removal has to be committed before the table runs: get reads the stored state, so
        // with the context still pending the id would still find its item and the free-slot row
        // would fail.
        EditContext context;
        Archive::remove(Alpha, Archive::get(Alpha, removed));
        context.commit();
    }

    struct Case
    {
        const char* what;
        ObjectId objectId;
        // Expected for both get and getCurrent, since no context is open during the loop and the
        // two views must then agree.
        bool asItem;
        bool asSpecial;
    };
    // The class test works in one direction: a SpecialItem is found as an Item, but a plain Item
    // is not found as a SpecialItem. The last three rows must give null quietly, without an error.
    const Case cases[] = {
        {"a plain item", item, true, false},
        {"a special item", special, true, true},
        {"an object of another class", other, false, false},
        {"a free slot", removed, false, false},
        {"an id beyond the slots", 500, false, false},
        {"the invalid id", Archive::INVALID_OBJECT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Archive::get<Item>(c.objectId).hasObject(), c.asItem);
        EXPECT_EQ(Archive::get<SpecialItem>(c.objectId).hasObject(), c.asSpecial);
        EXPECT_EQ(Archive::getCurrent<Item>(c.objectId).hasObject(), c.asItem);
    }
    EXPECT_EQ(Archive::get<SpecialItem>(special)->value, 2);

    // A class mismatch still carries the stored slot's word and stamp.
    const auto stored = Archive::get(Alpha, other);
    const auto mismatch = Archive::get<Item>(other);
    EXPECT_TRUE(mismatch.isNull());
    EXPECT_EQ(mismatch.sequence(), stored.sequence());
    EXPECT_EQ(mismatch.stamp(), stored.stamp());
}

// A visit of many ids hands over, id for id and in order, the version the single lookups
// give (or none): for objects of the class, of a derived class and of another class mixed,
// free slots, ids beyond the slots, and the calling thread's own removals, copies and
// additions in an open context, which other threads do not see.
TEST_F(ArchiveTypedAccessTest, VisitsOfManyIdsSeeWhatTheSingleLookupsGive)
{
    // The values run from 1 to 7 in storing order, so a value read back later tells which object
    // it came from; the one edited below starts at 6.
    const ObjectId item = storeItem<Item>(1);
    const ObjectId special = storeItem<SpecialItem>(2);
    const ObjectId other = storeItem<OtherItem>(3);
    const ObjectId freed = storeItem<Item>(4);
    const ObjectId removedInContext = storeItem<SpecialItem>(5);
    const ObjectId edited = storeItem<Item>(6);
    const ObjectId secondOther = storeItem<OtherItem>(7);
    {
        EditContext context;
        Archive::remove(Alpha, Archive::get(Alpha, freed));
        context.commit();
    }

    // Gathers the pointers that one visit hands over. The third argument only carries the class:
    // callers pass a null pointer that is never dereferenced, and T is taken from its type.
    const auto visited = [](const std::vector<ObjectId>& ids, bool current, auto* as) {
        using T = std::remove_pointer_t<decltype(as)>;
        std::vector<const ObjectBase*> seen;
        Archive::visitMany<T>(ids, current, [&](size_t i, const T* object) {
            // Checked before the push, so i must equal the number of calls made so far. A skipped,
            // repeated or reordered id fails here, and a missing call at the end fails the size
            // check after the visit.
            EXPECT_EQ(i, seen.size());
            seen.push_back(object);
        });
        EXPECT_EQ(seen.size(), ids.size());
        return seen;
    };
    // Compares every position of a visit with the single lookup of the same id: visits with
    // current false against get, those with current true against getCurrent. Pointers are
    // compared, not values, so an equal copy of the object would not pass.
    const auto compareAll = [&](const std::vector<ObjectId>& ids) {
        const auto items = visited(ids, false, static_cast<Item*>(nullptr));
        const auto specials = visited(ids, false, static_cast<SpecialItem*>(nullptr));
        const auto others = visited(ids, false, static_cast<OtherItem*>(nullptr));
        const auto currentItems = visited(ids, true, static_cast<Item*>(nullptr));
        const auto currentSpecials = visited(ids, true, static_cast<SpecialItem*>(nullptr));
        const auto currentOthers = visited(ids, true, static_cast<OtherItem*>(nullptr));
        std::vector<const ObjectBase*> bases;
        // This visit names the array instead of a class, so Item and OtherItem objects alike must
        // come through, and only ids without an object give null.
        Archive::visitMany(Alpha, ids, true, [&](size_t, const ObjectBase* object) { bases.push_back(object); });
        // A failed ASSERT leaves just this lambda, which keeps the loop from indexing bases past
        // its end; the test itself goes on.
        ASSERT_EQ(bases.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "id " << ids[i] << " at " << i);
            EXPECT_EQ(items[i], Archive::get<Item>(ids[i]).baseObject());
            EXPECT_EQ(specials[i], Archive::get<SpecialItem>(ids[i]).baseObject());
            EXPECT_EQ(others[i], Archive::get<OtherItem>(ids[i]).baseObject());
            EXPECT_EQ(currentItems[i], Archive::getCurrent<Item>(ids[i]).baseObject());
            EXPECT_EQ(currentSpecials[i], Archive::getCurrent<SpecialItem>(ids[i]).baseObject());
            EXPECT_EQ(currentOthers[i], Archive::getCurrent<OtherItem>(ids[i]).baseObject());
            EXPECT_EQ(bases[i], Archive::getCurrent(Alpha, ids[i]).baseObject());
        }
    };

    // Classes alternate, so that a class seen before is met again after another one.
    const std::vector<ObjectId> stored = {item,  other, special, item,    secondOther, freed, 500, Archive::INVALID_OBJECT,
                                          special, removedInContext, edited, other};
    compareAll(stored);
    // An empty list must end without a single callback, leaving all the vectors at size 0.
    compareAll({});
    {
        // Positions follow the list above: 0 item, 1 other, 2 special, 5 freed, 6 the id 500, 7
        // the invalid id, 9 removedInContext and 10 edited. Spelling out a few results guards
        // against a visit and a lookup that are wrong in the same way.
        const auto items = visited(stored, false, static_cast<Item*>(nullptr));
        EXPECT_TRUE(items[0]);
        EXPECT_TRUE(items[2]) << "a SpecialItem is an Item";
        EXPECT_FALSE(items[1]) << "an OtherItem is not";
        EXPECT_FALSE(items[5]) << "a free slot";
        EXPECT_FALSE(items[6]) << "beyond the slots";
        EXPECT_FALSE(items[7]) << "the invalid id";
    }

    // Stays open and uncommitted until the test ends. Everything below depends on that: the three
    // changes are visible to this thread's current view and to nothing else.
    EditContext context;
    Archive::remove(Alpha, Archive::get(Alpha, removedInContext));
    Archive::edit<Item>(edited)->value = 60;
    const ObjectPtr<SpecialItem> added = Archive::create<SpecialItem>();
    added->value = 8;
    std::vector<ObjectId> current = stored;
    // The new object goes to the end, at position 12, and is reached below through back().
    current.push_back(added->objectId());
    compareAll(current);
    // The cast holds only for pointers that came from a visit as Item, and only when they are not
    // null, hence the ASSERT_TRUE before uses that could meet a null.
    const auto valueOf = [](const ObjectBase* object) { return static_cast<const Item*>(object)->value; };
    const auto currentItems = visited(current, true, static_cast<Item*>(nullptr));
    EXPECT_FALSE(currentItems[9]) << "removed in the open context";
    ASSERT_TRUE(currentItems[10]);
    EXPECT_EQ(valueOf(currentItems[10]), 60) << "the context's copy";
    ASSERT_TRUE(currentItems.back());
    EXPECT_EQ(valueOf(currentItems.back()), 8) << "added in the context";
    const auto storedItems = visited(current, false, static_cast<Item*>(nullptr));
    EXPECT_TRUE(storedItems[9]) << "a visit of the stored state sees none of the context";
    EXPECT_EQ(valueOf(storedItems[10]), 6);
    EXPECT_FALSE(storedItems.back());

    // Another thread sees none of the open context's changes.
    std::thread reader([&] {
        const auto seen = visited(current, true, static_cast<Item*>(nullptr));
        EXPECT_TRUE(seen[9]);
        ASSERT_TRUE(seen[10]);
        EXPECT_EQ(valueOf(seen[10]), 6);
        EXPECT_FALSE(seen.back());
    });
    // The thread uses locals of this test by reference, so it has to be joined before they go out
    // of scope. It also asks for the current view, but has no context of its own and therefore
    // reads 6, not 60.
    reader.join();
}

// Separates errors from empty results: an unknown database or an undeclared array raises an error,
// whereas a declared array without the object gives null.
TEST_F(ArchiveTypedAccessTest, AccessFailsForAMissingDatabaseOrArray)
{
    storeItem<Item>(1);
    EXPECT_ARCHIVE_ERROR(Archive::get<Item>(0, 77), ErrorCode::DatabaseNotPresent);

    // A database that does not declare the class's array.
    const Archive::DatabaseId small =
        Archive::createDatabase(descriptor(), {{Beta, Archive::ArrayDescriptor::Binary, QStringLiteral("beta"), 10}});
    // The small database declares only Beta, while Item lives in Alpha. The database itself is
    // found, so the error is about the array.
    EXPECT_ARCHIVE_ERROR(Archive::get<Item>(0, small), ErrorCode::ArrayNotPresent);
    EXPECT_ARCHIVE_ERROR(Archive::iterate<Item>(small), ErrorCode::ArrayNotPresent);
    EXPECT_ARCHIVE_ERROR(Archive::visitMany<Item>({0}, false, [](size_t, const Item*) {}, 77),
                         ErrorCode::DatabaseNotPresent);
    EXPECT_ARCHIVE_ERROR(Archive::visitMany<Item>({0}, true, [](size_t, const Item*) {}, small),
                         ErrorCode::ArrayNotPresent);
    // BetaItem's array exists here but holds nothing, so id 0 is simply not found and no error is
    // raised.
    EXPECT_FALSE(Archive::get<BetaItem>(0, small));
}

TEST_F(ArchiveTypedAccessTest, ARemovalInTheOpenContextHidesTheObjectFromThisThreadOnly)
{
    const ObjectId id = storeItem<Item>(5);
    EditContext context;
    Archive::remove(Alpha, Archive::get<Item>(id));
    EXPECT_EQ(itemValue(Archive::get<Item>(id)), 5) << "get reads the stored state";
    EXPECT_FALSE(Archive::getCurrent<Item>(id));
    // Editing must not bring a removed object back by copying the stored version, although get can
    // still read that version at this point.
    EXPECT_FALSE(Archive::edit<Item>(id));
    context.commit();

    EXPECT_FALSE(Archive::get<Item>(id));
    EXPECT_FALSE(Archive::getCurrent<Item>(id));
    // Without an open context edit raises an error instead of returning null, so a second one is
    // opened to see that the freed slot yields nothing.
    EditContext next;
    EXPECT_FALSE(Archive::edit<Item>(id));
}

// Two promises fix the order across the threads: the editor changes its copy and signals, the main
// thread looks, and only then may the editor go on. Otherwise the look could happen before the
// edit or after the context has gone, and would prove nothing.
TEST_F(ArchiveTypedAccessTest, GetCurrentNeverSeesAnotherThreadsUncommittedCopy)
{
    const ObjectId id = storeItem<Item>(1);
    std::promise<void> edited;
    std::promise<void> looked;
    std::thread editor([&] {
        EditContext context;
        Archive::edit<Item>(id)->value = 2;
        EXPECT_EQ(Archive::getCurrent<Item>(id)->value, 2);
        edited.set_value();
        looked.get_future().wait();
    });
    edited.get_future().wait();
    EXPECT_EQ(Archive::getCurrent<Item>(id)->value, 1);
    looked.set_value();
    // The editor leaves its scope without a commit, and the join makes sure this has happened
    // before the stored value is checked.
    editor.join();
    EXPECT_EQ(Archive::get<Item>(id)->value, 1) << "the editor's context was aborted";
}

TEST_F(ArchiveTypedAccessTest, EditCopiesOncePerContextAndCommitsTheCopy)
{
    const ObjectId id = storeItem<SpecialItem>(1);
    const auto before = Archive::get<Item>(id);
    EditContext context;
    const ObjectPtr<Item> first = Archive::edit<Item>(id);
    const ObjectPtr<SpecialItem> second = Archive::edit<SpecialItem>(id);
    ASSERT_TRUE(first);
    // Both handles are brought to ObjectBase because their classes differ; the same address shows
    // that the second edit returned the first copy.
    EXPECT_EQ(static_cast<const ObjectBase*>(first.get()), static_cast<const ObjectBase*>(second.get()));
    EXPECT_NE(static_cast<const Item*>(first.get()), before.get()) << "a copy, never the stored version";
    EXPECT_EQ(first->objectId(), id);
    // The copy keeps the stored version's sequence while it is being edited. Only the commit moves
    // it on, which the last check of this test confirms.
    EXPECT_EQ(first.sequence(), before.sequence());
    first->value = 9;
    EXPECT_EQ(Archive::get<Item>(id)->value, 1);
    EXPECT_EQ(Archive::getCurrent<Item>(id)->value, 9);
    context.commit();

    EXPECT_EQ(Archive::get<Item>(id)->value, 9);
    EXPECT_EQ(before->value, 1) << "a handle taken before the commit keeps its version";
    EXPECT_NE(Archive::get<Item>(id).sequence(), before.sequence());
}

// Asking for the wrong class must leave the context exactly as it was: a copy
// made there would be committed, advancing the object's word, marking the
// database modified and announcing a change that nobody made.
TEST_F(ArchiveTypedAccessTest, EditOfAnotherClassCopiesAndRecordsNothing)
{
    const ObjectId id = storeItem<OtherItem>(3);
    const auto stored = Archive::get(Alpha, id);
    // Clears the flag after storing, so that finding it set at the end could only be due to the
    // context below.
    database().setModified(false);
    int announced = 0;
    Archive::ArrayTransponder transponder(Alpha);
    transponder.callback = [&](const Archive::ArrayChangeSignal&) { ++announced; };
    int commits = 0;
    Archive::DatabaseCallbacks callbacks;
    callbacks.postCommit = [&](Archive::DatabaseId) { ++commits; };
    database().setCallbacks(callbacks);

    // The counter belongs to the class, not to one object, so it is reset right before the part
    // whose copies are counted.
    OtherItem::copies = 0;
    {
        EditContext context;
        EXPECT_FALSE(Archive::edit<Item>(id));
        EXPECT_EQ(OtherItem::copies, 0);
        EXPECT_EQ(Archive::getCurrent(Alpha, id).baseObject(), stored.baseObject()) << "no copy in the view";
        // Committing a context that recorded nothing must be silent: no new sequence, no modified
        // flag, no array signal and no postCommit call.
        context.commit();
    }
    EXPECT_EQ(Archive::get(Alpha, id).sequence(), stored.sequence());
    EXPECT_FALSE(database().isModified());
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(commits, 0);

    // With a copy of the right class already in the context, the wrong class
    // still reads as null and the copy stays the one the context holds.
    EditContext context;
    const auto copy = Archive::edit<OtherItem>(id);
    EXPECT_EQ(OtherItem::copies, 1);
    EXPECT_FALSE(Archive::edit<Item>(id));
    EXPECT_EQ(OtherItem::copies, 1);
    EXPECT_EQ(Archive::edit<OtherItem>(id).get(), copy.get());
}

TEST_F(ArchiveTypedAccessTest, ChangesNeedAContext)
{
    const ObjectId id = storeItem<Item>(1);
    EXPECT_ARCHIVE_ERROR(Archive::edit<Item>(id), ErrorCode::EditTransactionNotStarted);
    EXPECT_ARCHIVE_ERROR(Archive::create<Item>(), ErrorCode::EditTransactionNotStarted);
    // The refused create must not have taken a slot: only the object stored at the start is
    // counted.
    EXPECT_EQ(Archive::objectCount(Alpha), 1);
}

TEST_F(ArchiveTypedAccessTest, CreateAddsADefaultObjectUnderANewId)
{
    EditContext context;
    const ObjectPtr<SpecialItem> created = Archive::create<SpecialItem>();
    ASSERT_TRUE(created);
    const ObjectId id = created->objectId();
    EXPECT_NE(id, Archive::INVALID_OBJECT);
    EXPECT_EQ(created->value, 0);
    // The same object must come back even when asked for as its base class, so a change made
    // through the handle is what getCurrent reads.
    EXPECT_EQ(Archive::getCurrent<Item>(id).get(), created.get());
    EXPECT_FALSE(Archive::get<Item>(id)) << "stored only by the commit";
    created->value = 4;
    // The handle can be removed again in the same context.
    const ObjectPtr<BetaItem> dropped = Archive::create<BetaItem>();
    // An addition and its removal in one context cancel out, and the commit leaves Beta empty.
    Archive::remove(Beta, dropped);
    context.commit();

    EXPECT_EQ(Archive::get<SpecialItem>(id)->value, 4);
    EXPECT_EQ(Archive::objectCount(Beta), 0);
}

TEST_F(ArchiveTypedAccessTest, CreateFailsWhenTheArrayIsFull)
{
    EditContext context;
    for (int i = 0; i < 10; ++i)
        Archive::create<BetaItem>();
    // Ten objects use up the Beta array. The eleventh fails at once in create rather than at the
    // commit, and the ten before it stay in the context and can still be committed.
    EXPECT_ARCHIVE_ERROR(Archive::create<BetaItem>(), ErrorCode::IdAllocationFailedOnAdd);
    context.commit();
    EXPECT_EQ(Archive::objectCount(Beta), 10);
}

TEST_F(ArchiveTypedAccessTest, TypedAccessFollowsTheDatabaseItIsGiven)
{
    const Archive::DatabaseId second = Archive::createDatabase(descriptor(), arrays());
    {
        // The context and the create are both given the second database. Its array is empty, so
        // the new object takes id 0, the id looked up in both databases below.
        EditContext context(second);
        Archive::create<Item>(second)->value = 8;
        context.commit();
    }
    EXPECT_EQ(Archive::get<Item>(0, second)->value, 8);
    EXPECT_FALSE(Archive::get<Item>(0)) << "the current database is the first one";
}

} // namespace archive_typed_access_test
