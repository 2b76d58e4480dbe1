#include "archive/edit_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive/archive_access.h"
#include "archive/commit_observer.h"
#include "archive/database.h"
#include "archive_test_support.h"
#include "os/thread.h"

namespace archive_edit_context_test {

using Archive::ConstObjectPtr;
using Archive::EditContext;
using Archive::ObjectBase;
using Archive::ObjectId;
using Archive::ObjectPtr;
using archive_test::ArchiveFixture;
using archive_test::makeObject;
using archive_test::runOnThread;
using archive_test::TestObject;
using archive_test::valueOf;
using archive_test::writable;
namespace ErrorCode = Archive::ErrorCode;

// Records what the arrays apply, in order.
class RecordingObserver : public Archive::CommitObserver
{
public:
    explicit RecordingObserver(std::vector<std::string>& log) : m_log(log) {}
    void objectChanged(Archive::ArrayId a, const ConstObjectPtr<ObjectBase>& o) override { note("edit", a, o.objectId()); }
    void objectAdded(Archive::ArrayId a, const ConstObjectPtr<ObjectBase>& o) override { note("add", a, o.objectId()); }
    void objectRemoved(Archive::ArrayId a, ObjectId id, uint32_t) override { note("remove", a, id); }
    void commitFailed() override { m_log.push_back("failed"); }

private:
    void note(const char* what, Archive::ArrayId a, ObjectId id)
    {
        m_log.push_back(std::string(what) + " " + std::to_string(a) + "/" + std::to_string(id));
    }
    std::vector<std::string>& m_log;
};

class ArchiveEditContextTest : public ArchiveFixture
{
protected:
    void installPostCommit(std::function<void(Archive::DatabaseId)> callback)
    {
        Archive::DatabaseCallbacks callbacks;
        callbacks.postCommit = std::move(callback);
        database().setCallbacks(callbacks);
    }
};

// --- Opening, errors without a context -------------------------------------------------


TEST_F(ArchiveEditContextTest, OneContextPerThreadAndDatabase)
{
    EditContext context;
    EXPECT_TRUE(Archive::isEditing());
    EXPECT_ARCHIVE_ERROR(EditContext second, ErrorCode::EditTransactionAlreadyStarted);
    // Another thread opens its own.
    runOnThread([] {
        EditContext other;
        EXPECT_TRUE(Archive::isEditing());
    });
    context.abort();
    EXPECT_FALSE(Archive::isEditing());
}

TEST_F(ArchiveEditContextTest, ChangesNeedAContext)
{
    const ObjectId id = store(1);
    try {
        Archive::edit(Alpha, id);
        FAIL();
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), ErrorCode::EditTransactionNotStarted);
        EXPECT_EQ(error.objectId(), id);
        EXPECT_EQ(error.arrayId(), Alpha);
    }
    ObjectId newId = Archive::INVALID_OBJECT;
    auto object = makeObject(2);
    EXPECT_ARCHIVE_ERROR(Archive::add(Alpha, newId, object), ErrorCode::EditTransactionNotStarted);
    EXPECT_EQ(array(Alpha).idAllocator().nextFresh(), 1u) << "a refused add reserves nothing";
    EXPECT_ARCHIVE_ERROR(Archive::remove(Alpha, Archive::get(Alpha, id)), ErrorCode::EditTransactionNotStarted);
    // A null handle is refused before the context is looked for.
    EXPECT_ARCHIVE_ERROR(Archive::remove(Alpha, ConstObjectPtr<ObjectBase>()), ErrorCode::RemovedInvalidObject);
    EXPECT_ARCHIVE_ERROR(Archive::remove(Alpha, ConstObjectPtr<ObjectBase>::deletedMarker()),
                         ErrorCode::RemovedInvalidObject);
    EXPECT_ARCHIVE_ERROR(Archive::restore(Alpha, ObjectPtr<ObjectBase>()), ErrorCode::RestoredInvalidObject);
}

// --- Sequence words ---------------------------------------------------------------------

TEST_F(ArchiveEditContextTest, SequenceWordsFollowAddEditRemoveAndReuse)
{
    const ObjectId id = store(1, Beta);
    EXPECT_EQ(Archive::get(Beta, id).sequence(), 0x01000001u) << "first add";

    EditContext edit;
    writable(Archive::edit(Beta, id))->value = 2;
    edit.commit();
    EXPECT_EQ(Archive::get(Beta, id).sequence(), 0x01000002u) << "an edit adds 1";

    EditContext removal;
    Archive::remove(Beta, Archive::get(Beta, id));
    removal.commit();
    EXPECT_EQ(array(Beta).sequence(id), 0x01000003u) << "a remove adds 1";

    // Fill the other nine ids so that the removed one is the only one left.
    for (int i = 0; i < 9; ++i)
        store(10 + i, Beta);
    EditContext reuse;
    ObjectId again = Archive::INVALID_OBJECT;
    auto object = makeObject(3);
    Archive::add(Beta, again, object);
    EXPECT_EQ(again, id);
    EXPECT_EQ(object.sequence(), 0x01000003u) << "the handle takes the slot's present word";
    reuse.commit();
    EXPECT_EQ(Archive::get(Beta, id).sequence(), 0x02000004u) << "a new generation";
}

// --- Views --------------------------------------------------------------------------------

TEST_F(ArchiveEditContextTest, UncommittedChangesAreSeenOnlyByTheirThread)
{
    const ObjectId edited = store(1);
    const ObjectId removed = store(2);
    const auto storedEdited = Archive::get(Alpha, edited);

    EditContext context;
    auto copy = Archive::edit(Alpha, edited);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.baseObject(), storedEdited.baseObject()) << "edits go to a clone";
    EXPECT_EQ(copy.objectId(), edited);
    EXPECT_EQ(copy.sequence(), storedEdited.sequence());
    writable(copy)->value = 10;
    EXPECT_EQ(Archive::edit(Alpha, edited).baseObject(), copy.baseObject()) << "one copy per context";
    Archive::remove(Alpha, Archive::get(Alpha, removed));

    EXPECT_EQ(valueOf(Archive::get(Alpha, edited)), 1);
    EXPECT_EQ(valueOf(Archive::getCurrent(Alpha, edited)), 10);
    EXPECT_TRUE(Archive::getCurrent(Alpha, removed).isNull());
    EXPECT_TRUE(Archive::edit(Alpha, removed).isNull());
    EXPECT_TRUE(Archive::get(Alpha, removed));
    EXPECT_TRUE(Archive::findArray(Alpha)->findInContext(removed).isNull());

    runOnThread([&] {
        EXPECT_EQ(valueOf(Archive::get(Alpha, edited)), 1);
        EXPECT_EQ(valueOf(Archive::getCurrent(Alpha, edited)), 1);
        EXPECT_TRUE(Archive::getCurrent(Alpha, removed));
    });

    context.commit();
    EXPECT_EQ(valueOf(Archive::get(Alpha, edited)), 10);
    EXPECT_EQ(valueOf(storedEdited), 1) << "a reader's handle keeps its version";
    EXPECT_TRUE(Archive::get(Alpha, removed).isNull());
}

TEST_F(ArchiveEditContextTest, NextCurrentMergesTheViewWithTheStoredSlots)
{
    for (int i = 0; i < 4; ++i)
        store(i); // ids 0-3
    EditContext context;
    Archive::remove(Alpha, Archive::get(Alpha, 1));
    writable(Archive::edit(Alpha, 2))->value = 20;
    ObjectId added = Archive::INVALID_OBJECT;
    auto object = makeObject(40);
    Archive::add(Alpha, added, object);
    ASSERT_EQ(added, 4u);

    const Archive::Array& alpha = *Archive::findArray(Alpha);
    std::vector<std::pair<ObjectId, int>> seen;
    for (auto current = alpha.nextCurrent(Archive::INVALID_OBJECT); current; current = alpha.nextCurrent(current.objectId()))
        seen.emplace_back(current.objectId(), valueOf(current));
    EXPECT_EQ(seen, (std::vector<std::pair<ObjectId, int>>{{0, 0}, {2, 20}, {3, 3}, {4, 40}}));
    EXPECT_ARCHIVE_ERROR(alpha.nextCurrent(5), ErrorCode::FindError);

    std::vector<ObjectId> stored;
    for (auto current = alpha.nextStored(Archive::INVALID_OBJECT); current; current = alpha.nextStored(current.objectId()))
        stored.push_back(current.objectId());
    EXPECT_EQ(stored, (std::vector<ObjectId>{0, 1, 2, 3}));
}

// --- Commit -------------------------------------------------------------------------------

TEST_F(ArchiveEditContextTest, EmptyCommitAnnouncesNothing)
{
    int calls = 0;
    installPostCommit([&](Archive::DatabaseId) { ++calls; });
    EditContext context;
    context.commit();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(database().isModified());
    EXPECT_TRUE(context.isCommitted());
    context.commit(); // a second commit finds no context and does nothing
}

TEST_F(ArchiveEditContextTest, CommitAppliesInArrayThenObjectOrder)
{
    store(0);
    store(1);
    store(2);
    std::vector<std::string> log;
    database().setCommitObserver(std::make_unique<RecordingObserver>(log));

    EditContext context;
    ObjectId betaId = Archive::INVALID_OBJECT;
    auto object = makeObject(9);
    Archive::add(Beta, betaId, object);
    writable(Archive::edit(Alpha, 2))->value = 5;
    Archive::remove(Alpha, Archive::get(Alpha, 0));
    writable(Archive::edit(Alpha, 1))->value = 6;
    context.commit();
    EXPECT_EQ(log, (std::vector<std::string>{"remove 1/0", "edit 1/1", "edit 1/2", "add 2/0"}));
}

// Edits in any order of ids, with ids met again and an addition and a removal among them:
// each id gets one copy, handed out again on every later edit, and the commit applies
// each exactly once, in id order.
TEST_F(ArchiveEditContextTest, EditsInAnyOrderGetOneCopyEachAndCommitOnce)
{
    const std::vector<std::vector<ObjectId>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}, {0, 5, 0, 5, 2, 2, 3, 1, 4, 1}, {2, 2, 2}, {4}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        Archive::destroyDatabase(m_databaseId);
        m_databaseId = Archive::createDatabase(descriptor(), arrays());
        for (int value = 0; value < 6; ++value)
            store(value * 10);
        std::vector<std::string> log;
        database().setCommitObserver(std::make_unique<RecordingObserver>(log));
        EditContext context;
        std::map<ObjectId, const ObjectBase*> copies;
        for (const ObjectId id : order) {
            const auto copy = Archive::edit(Alpha, id);
            ASSERT_TRUE(copy.hasObject());
            const auto [kept, first] = copies.emplace(id, copy.baseObject());
            EXPECT_EQ(kept->second, copy.baseObject()) << "edit " << id << " again";
            if (first) {
                EXPECT_NE(copy.baseObject(), Archive::get(Alpha, id).baseObject()) << "a copy, not the stored one";
            }
            writable(copy)->value += 1;
        }
        // An addition past the edited ids and the removal of one not edited.
        ObjectId added = Archive::INVALID_OBJECT;
        auto object = makeObject(99);
        Archive::add(Alpha, added, object);
        ASSERT_EQ(added, 6u);
        EXPECT_EQ(Archive::edit(Alpha, added).baseObject(), object.get());
        ObjectId untouched = Archive::INVALID_OBJECT;
        for (ObjectId id = 0; id < 6 && untouched == Archive::INVALID_OBJECT; ++id) {
            if (!copies.count(id))
                untouched = id;
        }
        if (untouched != Archive::INVALID_OBJECT)
            Archive::remove(Alpha, Archive::get(Alpha, untouched));
        context.commit();

        std::vector<std::string> expected;
        for (ObjectId id = 0; id < 6; ++id) {
            if (copies.count(id))
                expected.push_back("edit 1/" + std::to_string(id));
            else if (id == untouched)
                expected.push_back("remove 1/" + std::to_string(id));
        }
        expected.push_back("add 1/6");
        EXPECT_EQ(log, expected);
        for (ObjectId id = 0; id < 6; ++id) {
            if (id == untouched) {
                EXPECT_FALSE(Archive::get(Alpha, id).hasObject());
                continue;
            }
            const auto edits = std::count(order.begin(), order.end(), id);
            EXPECT_EQ(valueOf(Archive::get(Alpha, id)), int(id) * 10 + int(edits)) << id;
        }
        EXPECT_EQ(valueOf(Archive::get(Alpha, added)), 99);
        database().setCommitObserver(nullptr);
    }
}

// A large edit in shuffled order, with removals, an addition below the edited ids and an
// addition taken back among them: what the thread sees while it edits, walking the array
// or reading single objects, is the view merged with the stored slots, and the commit
// applies each change once, in id order.
TEST_F(ArchiveEditContextTest, ALargeEditInShuffledOrderIsSeenAndCommittedInIdOrder)
{
    constexpr ObjectId Count = 300;
    for (ObjectId id = 0; id < Count; ++id)
        store(int(id) * 10);
    {
        // Two free ids for the additions below the edited ones.
        EditContext context;
        Archive::remove(Alpha, Archive::get(Alpha, 40));
        Archive::remove(Alpha, Archive::get(Alpha, 150));
        context.commit();
    }
    std::vector<ObjectId> order;
    for (ObjectId id = 0; id < Count; ++id) {
        if (id != 40 && id != 150)
            order.push_back(id);
    }
    std::mt19937 shuffle(7);
    std::shuffle(order.begin(), order.end(), shuffle);

    std::vector<std::string> log;
    database().setCommitObserver(std::make_unique<RecordingObserver>(log));
    EditContext context;
    std::map<ObjectId, int> expected; // what the thread should see: id -> value
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ObjectId id = order[i];
        if (i % 7 == 3) {
            Archive::remove(Alpha, Archive::get(Alpha, id));
            continue;
        }
        writable(Archive::edit(Alpha, id))->value = int(id) * 10 + 1;
        expected[id] = int(id) * 10 + 1;
        if (i % 11 == 5) {
            // Met again later in the walk: the same copy.
            writable(Archive::edit(Alpha, id))->value += 1;
            expected[id] += 1;
        }
        if (i == order.size() / 2) {
            ObjectId kept = 40;
            auto object = makeObject(4000);
            Archive::add(Alpha, kept, object);
            expected[40] = 4000;
            ObjectId cancelled = 150;
            auto dropped = makeObject(1500);
            Archive::add(Alpha, cancelled, dropped);
            Archive::remove(Alpha, dropped);
        }
    }
    ASSERT_EQ(Archive::getCurrent(Alpha, 150).hasObject(), false);

    const Archive::Array& alpha = *Archive::findArray(Alpha);
    std::map<ObjectId, int> walked;
    for (auto current = alpha.nextCurrent(Archive::INVALID_OBJECT); current; current = alpha.nextCurrent(current.objectId()))
        ASSERT_TRUE(walked.emplace(current.objectId(), valueOf(current)).second) << "once each";
    EXPECT_EQ(walked, expected);
    for (ObjectId id = 0; id < Count; ++id) {
        const auto current = Archive::getCurrent(Alpha, id);
        EXPECT_EQ(current.hasObject(), expected.count(id) == 1) << id;
    }

    context.commit();
    std::vector<std::string> applied;
    for (ObjectId id = 0; id < Count; ++id) {
        if (id == 40)
            applied.push_back("add 1/40");
        else if (id == 150)
            continue;
        else
            applied.push_back((expected.count(id) ? "edit 1/" : "remove 1/") + std::to_string(id));
    }
    EXPECT_EQ(log, applied);
    std::map<ObjectId, int> stored;
    for (auto current = alpha.nextStored(Archive::INVALID_OBJECT); current; current = alpha.nextStored(current.objectId()))
        stored.emplace(current.objectId(), valueOf(current));
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(alpha.idAllocator().isFree(150)) << "the addition taken back gave its id back";
    database().setCommitObserver(nullptr);
}

TEST_F(ArchiveEditContextTest, ModifiedFlagFollowsPersistentArraysOnly)
{
    store(1, Gamma);
    EXPECT_FALSE(database().isModified()) << "a transient array never makes the database modified";
    store(1, Alpha);
    EXPECT_TRUE(database().isModified());
}

TEST_F(ArchiveEditContextTest, PostCommitCallbackRunsAfterApplyingOnTheCommittingThread)
{
    const ObjectId id = store(1);
    std::thread::id callbackThread;
    int seenValue = 0;
    bool editRefused = false, contextRefused = false, stillEditing = true;
    installPostCommit([&](Archive::DatabaseId databaseId) {
        EXPECT_EQ(databaseId, m_databaseId);
        callbackThread = std::this_thread::get_id();
        seenValue = valueOf(Archive::getCurrent(Alpha, id));
        stillEditing = Archive::isEditing();
        try {
            Archive::edit(Alpha, id);
        } catch (const Archive::archive_exception& error) {
            editRefused = error.code() == ErrorCode::EditTransactionCallingTransponders;
        }
        try {
            EditContext nested;
        } catch (const Archive::archive_exception& error) {
            contextRefused = error.code() == ErrorCode::EditTransactionCallingTransponders;
        }
        EXPECT_ARCHIVE_ERROR(Archive::arrayForIterateForEdit(Alpha), ErrorCode::EditTransactionCallingTransponders);
        // The notifying thread walks the stored state.
        EXPECT_TRUE(Archive::findArray(Alpha)->nextCurrent(Archive::INVALID_OBJECT));
    });

    std::thread::id committingThread;
    runOnThread([&] {
        committingThread = std::this_thread::get_id();
        EditContext context;
        writable(Archive::edit(Alpha, id))->value = 2;
        context.commit();
    });
    EXPECT_EQ(callbackThread, committingThread);
    EXPECT_EQ(seenValue, 2);
    EXPECT_FALSE(stillEditing);
    EXPECT_TRUE(editRefused);
    EXPECT_TRUE(contextRefused);
}

TEST_F(ArchiveEditContextTest, ClearingWhileAnotherThreadNotifiesAndReads)
{
    const ObjectId id = store(1);
    std::atomic<uint32_t> clearingThread{0};
    bool readWhileClearWaited = false;
    installPostCommit([&](Archive::DatabaseId) {
        // Wait until the clear holds the database lock and waits for this notification...
        const OwnedMutex& whole = database().mutex(Archive::DatabaseLock::Whole);
        while (clearingThread == 0 || whole.owner() != clearingThread)
            std::this_thread::yield();
        // ...then read, as transponders do: the clear must not hold the read lock yet.
        readWhileClearWaited = static_cast<bool>(Archive::get(Alpha, id));
    });
    std::thread committer([&] {
        EditContext context;
        writable(Archive::edit(Alpha, id))->value = 2;
        context.commit();
    });
    while (database().mutex(Archive::DatabaseLock::Notification).owner() == 0)
        std::this_thread::yield();
    clearingThread = currentThreadId();
    Archive::clearDatabase();
    committer.join();
    EXPECT_TRUE(readWhileClearWaited);
    EXPECT_EQ(Archive::objectCount(Alpha), 0);
}

TEST_F(ArchiveEditContextTest, ConflictingEditsFromTwoThreads)
{
    const ObjectId shared = store(1);
    std::atomic<int> step{0};

    std::thread second([&] {
        EditContext context;
        writable(Archive::edit(Alpha, shared))->value = 3;
        ObjectId added = Archive::INVALID_OBJECT;
        auto object = makeObject(30);
        Archive::add(Alpha, added, object);
        EXPECT_EQ(added, 1u);
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        EXPECT_ARCHIVE_ERROR(context.commit(), ErrorCode::CommitFailure);
        EXPECT_FALSE(Archive::isEditing()) << "a failed commit discards the context";
    });

    while (step != 1)
        std::this_thread::yield();
    {
        EditContext context;
        writable(Archive::edit(Alpha, shared))->value = 2;
        context.commit();
    }
    step = 2;
    second.join();

    EXPECT_EQ(valueOf(Archive::get(Alpha, shared)), 2) << "the first commit wins";
    EXPECT_EQ(Archive::objectCount(Alpha), 1);
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), std::vector<ObjectId>{1}) << "the loser's addition gave its id back";
}

TEST_F(ArchiveEditContextTest, StaleRemovalFailsTheCommit)
{
    const ObjectId id = store(1);
    const auto stale = Archive::get(Alpha, id);
    EditContext edit;
    writable(Archive::edit(Alpha, id))->value = 2;
    edit.commit();

    EditContext removal;
    Archive::remove(Alpha, stale);
    EXPECT_ARCHIVE_ERROR(removal.commit(), ErrorCode::CommitFailure);
    EXPECT_TRUE(Archive::get(Alpha, id));
}

TEST_F(ArchiveEditContextTest, ManyThreadsIncrementingOneObjectLoseNoUpdate)
{
    const ObjectId counter = store(0);
    constexpr int Threads = 4;
    constexpr int Increments = 200;
    std::atomic<int> conflicts{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < Increments; ++i) {
                while (true) {
                    try {
                        EditContext context;
                        writable(Archive::edit(Alpha, counter))->value += 1;
                        ObjectId scratch = Archive::INVALID_OBJECT;
                        auto object = makeObject(-1);
                        Archive::add(Gamma, scratch, object);
                        Archive::remove(Gamma, object);
                        context.commit();
                        break;
                    } catch (const Archive::archive_exception& error) {
                        ASSERT_EQ(error.code(), ErrorCode::CommitFailure);
                        ++conflicts;
                    }
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(valueOf(Archive::get(Alpha, counter)), Threads * Increments);
    EXPECT_EQ(Archive::get(Alpha, counter).sequence(), 0x01000001u + Threads * Increments);
    EXPECT_EQ(Archive::objectCount(Gamma), 0);
    EXPECT_LE(array(Gamma).idAllocator().nextFresh(), 110u) << "scratch ids are reused";
}

// --- Additions, removals, restorations in one context --------------------------------------

TEST_F(ArchiveEditContextTest, AddThenRemoveStoresNothingAndFreesTheId)
{
    std::vector<std::string> log;
    database().setCommitObserver(std::make_unique<RecordingObserver>(log));
    EditContext context;
    ObjectId id = Archive::INVALID_OBJECT;
    auto object = makeObject(1);
    Archive::add(Alpha, id, object);
    EXPECT_EQ(object->objectId(), id);
    Archive::remove(Alpha, object);
    EXPECT_TRUE(Archive::getCurrent(Alpha, id).isNull());
    context.commit();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Archive::slotCount(Alpha), 0);
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), std::vector<ObjectId>{id});
    EXPECT_FALSE(database().isModified());
}

TEST_F(ArchiveEditContextTest, AddThenEditStoresOneAddition)
{
    std::vector<std::string> log;
    database().setCommitObserver(std::make_unique<RecordingObserver>(log));
    EditContext context;
    ObjectId id = Archive::INVALID_OBJECT;
    auto object = makeObject(1);
    Archive::add(Alpha, id, object);
    auto edited = Archive::edit(Alpha, id);
    EXPECT_EQ(edited.baseObject(), object.get()) << "the added object itself";
    writable(edited)->value = 2;
    context.commit();
    EXPECT_EQ(log, std::vector<std::string>{"add 1/0"});
    EXPECT_EQ(valueOf(Archive::get(Alpha, id)), 2);
    EXPECT_EQ(Archive::get(Alpha, id).sequence(), 0x01000001u);
}

TEST_F(ArchiveEditContextTest, AddingAtAGivenIdFreesTheIdsSkipped)
{
    EditContext context;
    ObjectId id = 3;
    auto object = makeObject(1);
    Archive::add(Alpha, id, object);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), (std::vector<ObjectId>{0, 1, 2}));
    ObjectId taken = 3;
    auto other = makeObject(2);
    EXPECT_ARCHIVE_ERROR(Archive::add(Alpha, taken, other), ErrorCode::IdAllocationFailedOnAdd);
    EXPECT_EQ(taken, 3u);
    context.abort();
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), (std::vector<ObjectId>{0, 1, 2, 3}));
}

TEST_F(ArchiveEditContextTest, RemovingWithAnOlderWordThanTheCopyIsRefused)
{
    const ObjectId id = store(1);
    const auto stored = Archive::get(Alpha, id);
    EditContext context;
    auto copy = Archive::edit(Alpha, id);
    ConstObjectPtr<ObjectBase> older = stored;
    older.setSequence(stored.sequence() - 1);
    EXPECT_ARCHIVE_ERROR(Archive::remove(Alpha, older), ErrorCode::SequenceMismatchOnRemove);
    Archive::remove(Alpha, copy);
    Archive::remove(Alpha, copy); // removing twice is harmless
    Archive::remove(Alpha, older);
    context.commit();
    EXPECT_TRUE(Archive::get(Alpha, id).isNull());
}

TEST_F(ArchiveEditContextTest, RestorationReservesItsIdUntilCommitOrAbort)
{
    const ObjectId id = store(1);
    const auto removed = Archive::get(Alpha, id);
    {
        EditContext context;
        Archive::remove(Alpha, removed);
        context.commit();
    }
    const ObjectPtr<ObjectBase> restored = archive_test::asWritable(removed);

    {
        EditContext context;
        Archive::restore(Alpha, restored);
        EXPECT_EQ(valueOf(Archive::getCurrent(Alpha, id)), 1);
        EXPECT_ARCHIVE_ERROR(Archive::restore(Alpha, restored), ErrorCode::RestoredObjectHasPendingEdits);
        // aborted by the guard
    }
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), std::vector<ObjectId>{id});
    {
        EditContext context;
        Archive::restore(Alpha, restored);
        Archive::remove(Alpha, restored);
        context.commit();
    }
    EXPECT_TRUE(Archive::get(Alpha, id).isNull());
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), std::vector<ObjectId>{id});
    {
        EditContext context;
        Archive::restore(Alpha, restored, 0x01000001u);
        context.commit();
    }
    EXPECT_EQ(Archive::get(Alpha, id).baseObject(), removed.baseObject()) << "the very version comes back";
    EXPECT_EQ(Archive::get(Alpha, id).sequence(), 0x01000003u) << "two above the removed version's word";

    EditContext context;
    EXPECT_ARCHIVE_ERROR(Archive::restore(Alpha, restored), ErrorCode::RestoredObjectAlreadyExists);
    auto stranger = ObjectPtr<ObjectBase>::fromNewObject(new TestObject(5));
    stranger->setObjectId(5000); // beyond the capacity
    EXPECT_ARCHIVE_ERROR(Archive::restore(Alpha, stranger), ErrorCode::IdAllocationFailedOnRestore);
}

TEST_F(ArchiveEditContextTest, RestorationWithAnExpectedWordChecksTheSlot)
{
    const ObjectId id = store(1);
    const ObjectPtr<ObjectBase> removed = archive_test::asWritable(Archive::get(Alpha, id));
    {
        EditContext context;
        Archive::remove(Alpha, removed);
        context.commit();
    }
    EditContext context;
    Archive::restore(Alpha, removed, 0x01000005u);
    EXPECT_ARCHIVE_ERROR(context.commit(), ErrorCode::CommitFailure);
    EXPECT_EQ(array(Alpha).idAllocator().freeIds(), std::vector<ObjectId>{id});
}

// --- Undo data ------------------------------------------------------------------------------

TEST_F(ArchiveEditContextTest, UndoDataRevertsACommit)
{
    const ObjectId edited = store(1);
    const ObjectId removed = store(2);
    const auto editedBefore = Archive::get(Alpha, edited);
    const auto removedBefore = Archive::get(Alpha, removed);

    Archive::EditUndoDataPtr undo;
    ObjectId added = Archive::INVALID_OBJECT;
    {
        EditContext context;
        writable(Archive::edit(Alpha, edited))->value = 10;
        Archive::remove(Alpha, removedBefore);
        auto object = makeObject(3);
        Archive::add(Alpha, added, object);
        undo = Archive::captureUndoData();
        context.commit();
    }
    EXPECT_FALSE(Archive::isEmpty(undo));
    EXPECT_EQ(Archive::addedObjectIds(undo, Alpha).count(), 1u);
    EXPECT_TRUE(Archive::addedObjectIds(undo, Alpha).test(added));

    Archive::EditUndoDataPtr redo;
    {
        EditContext context;
        Archive::applyUndoData(undo);
        redo = Archive::captureUndoData();
        context.commit();
    }
    EXPECT_EQ(Archive::get(Alpha, edited).baseObject(), editedBefore.baseObject());
    EXPECT_EQ(Archive::get(Alpha, removed).baseObject(), removedBefore.baseObject());
    EXPECT_TRUE(Archive::get(Alpha, added).isNull());
    EXPECT_EQ(Archive::get(Alpha, removed).sequence(), removedBefore.sequence() + 2);

    // Each run leaves the inverse of what it did.
    {
        EditContext context;
        Archive::applyUndoData(redo);
        context.commit();
    }
    EXPECT_EQ(valueOf(Archive::get(Alpha, edited)), 10);
    EXPECT_TRUE(Archive::get(Alpha, removed).isNull());
    EXPECT_EQ(valueOf(Archive::get(Alpha, added)), 3);
}

TEST_F(ArchiveEditContextTest, WritingARestoredVersionNeverChangesTheSharedOne)
{
    const ObjectId id = store(1);
    const auto original = Archive::get(Alpha, id);
    Archive::EditUndoDataPtr undo;
    {
        EditContext context;
        writable(Archive::edit(Alpha, id))->value = 2;
        undo = Archive::captureUndoData();
        context.commit();
    }
    EditContext context;
    Archive::applyUndoData(undo);
    auto handle = Archive::edit(Alpha, id);
    ASSERT_TRUE(handle);
    EXPECT_NE(handle.baseObject(), original.baseObject());
    writable(handle)->value = 5;
    EXPECT_EQ(valueOf(original), 1);
    context.commit();
    EXPECT_EQ(valueOf(Archive::get(Alpha, id)), 5);
}

TEST_F(ArchiveEditContextTest, ReplaceChecksTheViewAndTheStoredWord)
{
    const ObjectId id = store(1);
    const auto stored = Archive::get(Alpha, id);
    EditContext context;
    EXPECT_ARCHIVE_ERROR(database().replace(Alpha, id, stored.sequence() + 1, stored), ErrorCode::SequenceMismatchOnReplace);
    EXPECT_ARCHIVE_ERROR(database().replace(Alpha, 9, 0, stored), ErrorCode::ReplacedInvalidObject);
    Archive::edit(Alpha, id);
    EXPECT_ARCHIVE_ERROR(database().replace(Alpha, id, stored.sequence(), stored), ErrorCode::ReplacedObjectHasPendingEdits);
}

TEST_F(ArchiveEditContextTest, RecordersCollectTheStateBeforeEachFirstChange)
{
    const ObjectId a = store(1);
    const ObjectId b = store(2);
    const auto aBefore = Archive::get(Alpha, a);
    Archive::pushUndoRecorder();
    {
        EditContext context;
        writable(Archive::edit(Alpha, a))->value = 10;
        context.commit();
    }
    const auto bBefore = Archive::get(Alpha, b);
    ObjectId added = Archive::INVALID_OBJECT;
    {
        EditContext context;
        writable(Archive::edit(Alpha, a))->value = 11;
        writable(Archive::edit(Alpha, b))->value = 20;
        auto object = makeObject(30);
        Archive::add(Alpha, added, object);
        context.commit();
    }
    Archive::EditUndoDataPtr recorded = Archive::popUndoRecorder();
    const auto& alpha = recorded->arrays().at(Alpha);
    EXPECT_EQ(alpha.at(a).baseObject(), aBefore.baseObject());
    EXPECT_EQ(alpha.at(b).baseObject(), bBefore.baseObject());
    EXPECT_TRUE(alpha.at(added).isNull());
    EXPECT_ARCHIVE_ERROR(Archive::popUndoRecorder(), ErrorCode::NotRecordingEdits);

    // Applying it reverts both commits at once.
    EditContext context;
    Archive::applyUndoData(recorded);
    context.commit();
    EXPECT_EQ(valueOf(Archive::get(Alpha, a)), 1);
    EXPECT_EQ(valueOf(Archive::get(Alpha, b)), 2);
    EXPECT_TRUE(Archive::get(Alpha, added).isNull());
}

// --- editInContext ------------------------------------------------------------------------

TEST_F(ArchiveEditContextTest, EditInContext)
{
    const ObjectId id = store(1);
    bool failed = false, succeeded = false;
    EXPECT_TRUE(Archive::editInContext([&] { writable(Archive::edit(Alpha, id))->value = 2; },
                                       [&] { failed = true; }, [&] { succeeded = true; }));
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(failed);
    EXPECT_EQ(valueOf(Archive::get(Alpha, id)), 2);

    succeeded = false;
    EXPECT_FALSE(Archive::editInContext(
        [&] {
            writable(Archive::edit(Alpha, id))->value = 3;
            Archive::get(99, 0);
        },
        [&] { failed = true; }, [&] { succeeded = true; }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(Archive::isEditing()) << "the context was aborted";
    EXPECT_EQ(valueOf(Archive::get(Alpha, id)), 2);

    EXPECT_FALSE(Archive::editInContext([] {}, {}, {}, 9)) << "opening failed";
    EXPECT_THROW(Archive::editInContext(std::function<void()>()), std::bad_function_call);
    EXPECT_FALSE(Archive::isEditing());
    EXPECT_THROW(Archive::editInContext([&] {
        Archive::edit(Alpha, id);
        throw std::logic_error("not an archive error");
    }),
                 std::logic_error);
    EXPECT_FALSE(Archive::isEditing());
}

// --- Failed checks ------------------------------------------------------------------------


class ThrowingObserver : public Archive::CommitObserver
{
public:
    void objectChanged(Archive::ArrayId a, const ConstObjectPtr<ObjectBase>& o) override
    {
        throw Archive::archive_exception(ErrorCode::SwapError, o.objectId(), a, 1);
    }
};


using ArchiveEditContextDeathTest = ArchiveEditContextTest;

TEST_F(ArchiveEditContextDeathTest, AnErrorWhileApplyingIsAFatalFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ObjectId id = store(1);
    database().setCommitObserver(std::make_unique<ThrowingObserver>());
    EXPECT_DEATH(
        {
            EditContext context;
            writable(Archive::edit(Alpha, id))->value = 2;
            context.commit();
        },
        "Trap: 'Archive error 11 \\(ObjId 0, ArrayId 1, dbId 1\\) - unable to handle archive exception when "
        "applying edits' is TRUE");
}

TEST_F(ArchiveEditContextDeathTest, TakingAnEarlierLockWhileNotifyingIsAFatalFault)
{
    SKIP_WITHOUT_DEBUG_CHECKS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    installPostCommit([](Archive::DatabaseId) { Archive::setDatabaseUuid(QUuid::createUuid()); });
    EXPECT_DEATH(store(1), "Logic error: 'database lock taken while holding the notification lock' is TRUE");
}

} // namespace archive_edit_context_test
