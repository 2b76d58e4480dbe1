/*
 * Commits edits to a small test database and checks what the watchers of its objects and arrays
 * are told, in which order and on which thread. Fixture helpers register watchers that append a
 * line of text to a shared log, so a test can compare a whole delivery with a list of strings.
 * Arrays are announced in declaration order; within an array the object watchers run before the
 * array watchers, and the post-commit callback comes last. Further tests cover watchers that
 * appear, vanish or throw during a delivery, the merging of change sets, and the lock order
 * between watcher lists and database.
 */
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaType>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive/array.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "archive_test_support.h"

namespace archive_transponder_test {

using Archive::ArrayChangeSignal;
using Archive::ArrayTransponder;
using Archive::ConstObjectPtr;
using Archive::EditContext;
using Archive::ObjectBase;
using Archive::ObjectChangeSignal;
using Archive::ObjectId;
using Archive::ObjectTransponder;
using archive_test::ArchiveFixture;
using archive_test::BetaItem;
using archive_test::Item;
using archive_test::itemValue;
namespace ErrorCode = Archive::ErrorCode;

using Log = std::vector<std::string>;

// The value of an Item or BetaItem; -1 for no object.
int valueOf(const Archive::PointerBase& handle)
{
    // A cast to the wrong class gives an empty handle, so an Item falls through to the second
    // cast. An empty handle fails both and ends as -1.
    if (const auto beta = ConstObjectPtr<BetaItem>::castFrom(handle))
        return beta->value;
    return itemValue(handle);
}

// A missing version prints as -1, which tells the kinds of change apart: "1/3 3>-1" is a removal,
// "1/5 -1>50" an addition and "1/7 7>70" an edit. Stored test values therefore have to be
// non-negative.
std::string describe(const ObjectChangeSignal& signal)
{
    return "object " + std::to_string(signal.arrayId) + "/" + std::to_string(signal.objectId) + " "
        + std::to_string(valueOf(signal.oldObject)) + ">" + std::to_string(valueOf(signal.newObject));
}

// Lists ids without values, in the order the change set yields them: removing object 3 and adding
// object 5 in array 1 gives "array 1: 3 5".
std::string describe(const ArrayChangeSignal& signal)
{
    std::string text = "array ";
    text.append(std::to_string(signal.arrayId)).append(1, ':');
    for (const Archive::ArrayObjectChange& change : signal.changeSet())
        text.append(1, ' ').append(std::to_string(change.objectId));
    return text;
}

// The watchers made here capture `this` to reach the log. Tests hold them in local variables, so
// they are gone before TearDown destroys the database.
class ArchiveTransponderTest : public ArchiveFixture
{
protected:
    // The caller owns the watcher, and destroying it ends the watching. The object need not exist
    // yet: an id can be watched before something is stored under it.
    std::unique_ptr<ObjectTransponder> watchObject(Archive::ArrayId arrayId, ObjectId objectId)
    {
        auto transponder = std::make_unique<ObjectTransponder>(arrayId, objectId);
        transponder->callback = [this](const ObjectChangeSignal& signal) { log.push_back(describe(signal)); };
        return transponder;
    }

    // A commit that changes several objects of the array adds one line to the log, not one per
    // object.
    std::unique_ptr<ArrayTransponder> watchArray(Archive::ArrayId arrayId)
    {
        auto transponder = std::make_unique<ArrayTransponder>(arrayId);
        transponder->callback = [this](const ArrayChangeSignal& signal) { log.push_back(describe(signal)); };
        return transponder;
    }

    // Opens and commits a context of its own, so it cannot be called from a transponder, where
    // opening one raises an error. An array other than Alpha is taken to hold BetaItems, which
    // makes Gamma unsuitable here.
    void setItemValue(ObjectId objectId, int value, Archive::ArrayId arrayId = Alpha)
    {
        EditContext context;
        if (arrayId == Alpha)
            Archive::edit<Item>(objectId)->value = value;
        else
            Archive::edit<BetaItem>(objectId)->value = value;
        context.commit();
    }

    // The function is copied into the closure and so outlives this call. Whatever it captured by
    // reference must still live at the last commit of the test.
    void onPostCommit(std::function<void()> callback)
    {
        Archive::DatabaseCallbacks callbacks;
        callbacks.postCommit = [callback](Archive::DatabaseId) { callback(); };
        database().setCallbacks(callbacks);
    }

    Log log;
};

TEST_F(ArchiveTransponderTest, ACommitAnnouncesEachObjectThenItsArray)
{
    // The ids are handed out from 0, so each of these four items has a value equal to its id;
    // hence "3>-1" for the removal of object 3.
    for (int i = 0; i < 4; ++i)
        storeItem<Item>(i);
    const auto object3 = watchObject(Alpha, 3);
    const auto object5 = watchObject(Alpha, 5);
    const auto array = watchArray(Alpha);

    EditContext context;
    Archive::remove(Alpha, Archive::get(Alpha, 3));
    // `add` takes the id by reference and also uses it to report an id it chose, so even a fixed
    // id needs a variable.
    ObjectId added = 5;
    auto object = archive_test::makeItem<Item>(50);
    Archive::add(Alpha, added, object);
    context.commit();

    EXPECT_EQ(log, (Log{"object 1/3 3>-1", "object 1/5 -1>50", "array 1: 3 5"}));
}

TEST_F(ArchiveTransponderTest, ObjectTranspondersHearOnlyOfTheirObject)
{
    const ObjectId seven = storeItem<Item>(7, 7);
    const ObjectId eight = storeItem<Item>(8, 8);
    const auto watcher = watchObject(Alpha, seven);
    // Same id but another array, and an empty slot there: the watcher stays silent because the
    // array is part of the match, not the id alone.
    const auto elsewhere = watchObject(Beta, seven);
    setItemValue(eight, 80);
    EXPECT_TRUE(log.empty());
    setItemValue(seven, 70);
    EXPECT_EQ(log, (Log{"object 1/7 7>70"}));
}

TEST_F(ArchiveTransponderTest, NothingIsAnnouncedWithoutAChange)
{
    const ObjectId id = storeItem<Item>(1);
    const auto object = watchObject(Alpha, id);
    const auto array = watchArray(Alpha);
    {
        EditContext empty;
        empty.commit();
    }
    {
        // Leaving the scope without a commit drops the edit, so the object keeps the value 1 and
        // there is nothing to announce.
        EditContext aborted;
        Archive::edit<Item>(id)->value = 2;
    }
    {
        // Added and removed again: nothing stored, nothing to tell.
        EditContext context;
        auto created = Archive::create<Item>();
        Archive::remove(Alpha, created);
        context.commit();
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ArchiveTransponderTest, ArraysFollowTheDeclarationOrderAndThePostCommitCallbackComesLast)
{
    // Declared in the order beta (2), alpha (1), gamma (3).
    const ObjectId a1 = storeItem<Item>(1);
    // The names carry the values, not the ids. Numbering starts at 0 in each array, so a1 and b0
    // are object 0, while a4 and b2 are object 1.
    const ObjectId a4 = storeItem<Item>(4);
    const ObjectId b0 = storeItem<BetaItem>(10);
    const ObjectId b2 = storeItem<BetaItem>(12);
    const auto alpha = watchArray(Alpha);
    const auto beta = watchArray(Beta);
    const auto gamma = watchArray(Gamma);
    std::vector<std::unique_ptr<ObjectTransponder>> objects;
    // Watchers are registered, and the edits below made, with the higher id first. The expected
    // log still runs by ascending id, so neither order decides the delivery.
    for (ObjectId id : {a4, a1})
        objects.push_back(watchObject(Alpha, id));
    for (ObjectId id : {b2, b0})
        objects.push_back(watchObject(Beta, id));
    // The Qt signal goes out before the callback.
    QObject::connect(objects.front().get(), &ObjectTransponder::objectChanged,
                     [this](const ObjectChangeSignal& signal) { log.push_back("signal " + describe(signal)); });
    onPostCommit([this] { log.push_back("post-commit"); });

    EditContext context;
    Archive::edit<Item>(a4)->value = 40;
    Archive::edit<BetaItem>(b2)->value = 120;
    Archive::edit<Item>(a1)->value = 11;
    Archive::edit<BetaItem>(b0)->value = 100;
    context.commit();

    // The "signal" line belongs to the watcher of a4, the first one in `objects`. Gamma is watched
    // but unchanged, so it adds no line.
    const Log expected{
        "object 2/0 10>100", "object 2/1 12>120", "array 2: 0 1",
        "object 1/0 1>11",  "signal object 1/1 4>40", "object 1/1 4>40",
        "array 1: 0 1",     "post-commit",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ArchiveTransponderTest, TranspondersMayBeDestroyedDuringDelivery)
{
    const ObjectId id = storeItem<Item>(1);
    int calls = 0;
    std::vector<std::unique_ptr<ObjectTransponder>> watchers;
    for (int i = 0; i < 5; ++i) {
        watchers.push_back(std::make_unique<ObjectTransponder>(Alpha, id));
        // Whichever is called first destroys every watcher, itself included,
        // and uses its own captures afterwards.
        watchers.back()->callback = [&calls, &watchers](const ObjectChangeSignal&) {
            // This destroys the transponder whose callback is running. The next line still reaches
            // `calls` through the closure, so the delivery has to keep the function alive until it
            // returns.
            watchers.clear();
            ++calls;
        };
    }
    auto array = std::make_unique<ArrayTransponder>(Alpha);
    bool arrayCalled = false;
    array->callback = [&](const ArrayChangeSignal&) { arrayCalled = true; };
    auto destroyer = std::make_unique<ObjectTransponder>(Alpha, id);
    // Object transponders run before those of the array, so this one removes the array transponder
    // ahead of its turn in the same commit.
    destroyer->callback = [&](const ObjectChangeSignal&) { array.reset(); };

    setItemValue(id, 2);
    // One call, not five: the four watchers destroyed by the first are skipped although they were
    // registered when the commit began.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watchers.empty());
    EXPECT_FALSE(arrayCalled) << "destroyed before its turn";
    // `destroyer` is the one left; the five watchers took themselves off the list while it was
    // being walked.
    EXPECT_EQ(database().requireArray(Alpha).objectTransponders().size(), 1u);

    // A receiver of the Qt signal may delete the transponder: its callback is then not called.
    auto* selfDeleting = new ObjectTransponder(Alpha, id);
    bool callbackAfterDeletion = false;
    selfDeleting->callback = [&](const ObjectChangeSignal&) { callbackAfterDeletion = true; };
    // Without a receiver object the lambda runs directly inside the signal's emission. The
    // transponder is therefore already deleted when control returns to the delivery, which must
    // notice that before it reads the callback.
    QObject::connect(selfDeleting, &ObjectTransponder::objectChanged, [selfDeleting] { delete selfDeleting; });
    setItemValue(id, 3);
    EXPECT_FALSE(callbackAfterDeletion);
    EXPECT_EQ(database().requireArray(Alpha).objectTransponders().size(), 1u);
}

TEST_F(ArchiveTransponderTest, TranspondersCreatedDuringDeliveryHearFromTheNextCommitOn)
{
    const ObjectId a = storeItem<Item>(1);
    const ObjectId b = storeItem<BetaItem>(2);
    std::vector<std::unique_ptr<ObjectTransponder>> lateObjects;
    std::vector<std::unique_ptr<ArrayTransponder>> lateArrays;
    // Beta is announced first; its transponder makes new ones for beta (its own
    // list), for alpha (announced later in the same commit) and for the alpha object.
    auto maker = std::make_unique<ArrayTransponder>(Beta);
    maker->callback = [&](const ArrayChangeSignal&) {
        // The transponder hears the second commit too; this keeps it to one set of late watchers.
        if (!lateArrays.empty())
            return;
        lateArrays.push_back(watchArray(Beta));
        lateArrays.push_back(watchArray(Alpha));
        lateObjects.push_back(watchObject(Alpha, a));
    };

    // Both edits share one context, so a single commit announces beta and then alpha. Two commits
    // would not show whether a watcher made during beta's turn is left out of alpha's.
    auto commitBoth = [&](int value) {
        EditContext context;
        Archive::edit<Item>(a)->value = value;
        Archive::edit<BetaItem>(b)->value = value;
        context.commit();
    };
    commitBoth(5);
    // The new alpha watchers are silent as well, although alpha's turn came after they were
    // registered. What counts is whether a transponder existed when the commit's delivery began.
    EXPECT_TRUE(log.empty());
    commitBoth(6);
    // From the second commit on the late watchers take part in the usual order. The old value 5
    // comes from the commit they did not hear.
    EXPECT_EQ(log, (Log{"array 2: 0", "object 1/0 5>6", "array 1: 0"}));
}

TEST_F(ArchiveTransponderTest, AWorkerThreadsCommitIsAnnouncedOnThatThread)
{
    const ObjectId id = storeItem<Item>(1);
    ObjectTransponder object(Alpha, id);
    ArrayTransponder array(Alpha);
    std::thread::id objectThread, arrayThread, postCommitThread;
    // Keeps the set that the direct callback saw, to compare it later with the one in the queued
    // signal.
    std::shared_ptr<const Archive::ArrayChangeSet> deliveredSet;
    object.callback = [&](const ObjectChangeSignal&) { objectThread = std::this_thread::get_id(); };
    array.callback = [&](const ArrayChangeSignal& signal) {
        arrayThread = std::this_thread::get_id();
        deliveredSet = signal.changes;
    };
    onPostCommit([&] { postCommitThread = std::this_thread::get_id(); });

    // A receiver living in this thread gets queued copies.
    QObject receiver;
    std::vector<ObjectChangeSignal> queuedObjects;
    std::vector<ArrayChangeSignal> queuedArrays;
    // The receiver lives in this thread and the signal is emitted on the worker, so Qt queues a
    // copy of the argument and runs the lambda when this thread handles its events. The vectors
    // are thus touched by this thread alone.
    QObject::connect(&object, &ObjectTransponder::objectChanged, &receiver,
                     [&](const ObjectChangeSignal& signal) { queuedObjects.push_back(signal); });
    QObject::connect(&array, &ArrayTransponder::arrayChanged, &receiver,
                     [&](const ArrayChangeSignal& signal) { queuedArrays.push_back(signal); });

    std::thread::id worker;
    std::thread committer([&] {
        worker = std::this_thread::get_id();
        setItemValue(id, 2);
    });
    // Joining orders the worker's writes before the reads below, so the thread ids and
    // `deliveredSet` can be plain variables.
    committer.join();
    EXPECT_EQ(objectThread, worker);
    EXPECT_EQ(arrayThread, worker);
    EXPECT_EQ(postCommitThread, worker);
    EXPECT_TRUE(queuedObjects.empty()) << "not delivered before this thread runs its events";

    QCoreApplication::processEvents();
    ASSERT_EQ(queuedObjects.size(), 1u);
    EXPECT_EQ(describe(queuedObjects.front()), "object 1/0 1>2");
    ASSERT_EQ(queuedArrays.size(), 1u);
    // Compares the shared pointers, not the contents: queueing copies the signal but not the set
    // behind it.
    EXPECT_EQ(queuedArrays.front().changes, deliveredSet) << "copies share the change set";
    // Qt has to know a type to copy it into a queued event; both signal types must also be found
    // under their qualified names.
    EXPECT_TRUE(QMetaType::fromName("Archive::ObjectChangeSignal").isValid());
    EXPECT_TRUE(QMetaType::fromName("Archive::ArrayChangeSignal").isValid());
}

TEST_F(ArchiveTransponderTest, ATransponderCanReadTheCommitButNotChangeAnything)
{
    const ObjectId id = storeItem<Item>(1);
    ObjectTransponder transponder(Alpha, id);
    bool ran = false;
    transponder.callback = [&](const ObjectChangeSignal& signal) {
        // The checks below expect the value 2, so the later commit of 3 must not run them again.
        if (ran)
            return;
        ran = true;
        // Editing, creating, iterating for edit, opening a context and removing are all refused
        // with the same error while transponders are being called.
        EXPECT_ARCHIVE_ERROR(Archive::edit<Item>(id), ErrorCode::EditTransactionCallingTransponders);
        EXPECT_ARCHIVE_ERROR(Archive::create<Item>(), ErrorCode::EditTransactionCallingTransponders);
        EXPECT_ARCHIVE_ERROR(Archive::iterateForEdit<Item>(), ErrorCode::EditTransactionCallingTransponders);
        EXPECT_ARCHIVE_ERROR(EditContext nested, ErrorCode::EditTransactionCallingTransponders);
        EXPECT_ARCHIVE_ERROR(Archive::remove(Alpha, signal.newObject), ErrorCode::EditTransactionCallingTransponders);
        // Reading shows the state just committed.
        EXPECT_EQ(Archive::getCurrent<Item>(id)->value, 2);
        // Compares addresses: the signal carries the very version that is now stored, not a copy
        // of it.
        EXPECT_EQ(Archive::get<Item>(id).get(), signal.newObject.baseObject());
        auto walk = Archive::iterateCurrent<Item>();
        ASSERT_TRUE(walk.advance());
        EXPECT_EQ(walk->value, 2);
    };
    setItemValue(id, 2);
    // Guards against an empty success: had the callback not been called, none of the expectations
    // inside it would have been checked.
    EXPECT_TRUE(ran);
    // The thread is free to edit again once the commit is over.
    setItemValue(id, 3);
}

TEST_F(ArchiveTransponderTest, OtherThreadsMayRegisterAndUnregisterWhileCommitsAreAnnounced)
{
    const ObjectId id = storeItem<Item>(0);
    const auto steady = watchObject(Alpha, id);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        // Each round registers and unregisters on the two lists that the commits are walking.
        // These transponders have no callback, so the churn thread does not touch the log.
        while (!stop) {
            ObjectTransponder passing(Alpha, id);
            ArrayTransponder alsoPassing(Alpha);
            std::this_thread::yield();
        }
    });
    // `steady` is called on the committing thread, which is this one, so the log needs no lock.
    // The values run from 1 to 200, which makes the last entry "199>200".
    for (int value = 1; value <= 200; ++value)
        setItemValue(id, value);
    stop = true;
    churn.join();
    ASSERT_EQ(log.size(), 200u) << "the steady transponder heard every commit";
    EXPECT_EQ(log.back(), "object 1/0 199>200");
    // Read after the join, when churn's last pair is destroyed: `steady` alone remains, and the
    // array list is empty.
    EXPECT_EQ(database().requireArray(Alpha).objectTransponders().size(), 1u);
    EXPECT_TRUE(database().requireArray(Alpha).arrayTransponders().isEmpty());
}

// The commit is complete when its transponders run: one that throws must not
// keep the others uninformed nor make the commit look failed.
TEST_F(ArchiveTransponderTest, AThrowingTransponderDoesNotStopTheDelivery)
{
    const ObjectId id = storeItem<Item>(1);
    ObjectTransponder thrower(Alpha, id);
    // Editing from a transponder raises an archive error, and the lambda lets it escape into the
    // delivery.
    thrower.callback = [&](const ObjectChangeSignal&) { Archive::edit<Item>(id); };
    ObjectTransponder other(Alpha, id);
    int otherCalls = 0;
    other.callback = [&](const ObjectChangeSignal&) { ++otherCalls; };
    const auto array = watchArray(Alpha);
    bool postCommit = false;
    onPostCommit([&] { postCommit = true; });

    EditContext context;
    Archive::edit<Item>(id)->value = 2;
    // The new value is already stored when the callback throws, so an exception from here would
    // wrongly suggest that the edit had been lost.
    EXPECT_NO_THROW(context.commit());
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(log, (Log{"array 1: 0"}));
    EXPECT_TRUE(postCommit);
    EXPECT_EQ(Archive::get<Item>(id)->value, 2);
}

TEST_F(ArchiveTransponderTest, ConstructionNeedsTheDatabaseAndTheArray)
{
    // The fixture declares arrays 1 to 3, so 42 is unknown. In the third case the array is valid
    // but the second argument names database 9, which does not exist.
    EXPECT_ARCHIVE_ERROR(ArrayTransponder(42), ErrorCode::ArrayNotPresent);
    EXPECT_ARCHIVE_ERROR(ObjectTransponder(42, 0), ErrorCode::ArrayNotPresent);
    EXPECT_ARCHIVE_ERROR(ArrayTransponder(Alpha, 9), ErrorCode::DatabaseNotPresent);

    Archive::setCurrentDatabase(Archive::NO_DATABASE);
    // Written out instead of using the macro because the error's database id is checked along with
    // its code.
    try {
        ObjectTransponder transponder(Alpha, 0);
        ADD_FAILURE() << "no current database, yet a transponder";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), ErrorCode::DatabaseNotPresent);
        EXPECT_EQ(error.databaseId(), Archive::NO_DATABASE);
    }
    Archive::setCurrentDatabase(m_databaseId);
}

TEST_F(ArchiveTransponderTest, ATransponderStaysWithTheDatabaseThatWasCurrent)
{
    const ObjectId id = storeItem<Item>(1);
    const auto array = watchArray(Alpha);
    EXPECT_EQ(array->databaseId(), m_databaseId);

    const Archive::DatabaseId second = Archive::createDatabase(descriptor(), arrays());
    // From here on the current database differs from the one that was current when `array` was
    // made, so the two can be told apart.
    Archive::setCurrentDatabase(second);
    {
        EditContext context(second);
        // The same array number changes in the other database, and the watcher of the first one
        // must stay silent.
        Archive::create<Item>(second);
        context.commit();
    }
    EXPECT_TRUE(log.empty());
    {
        EditContext context(m_databaseId);
        // The id of the first database is passed explicitly, since the default would now lead to
        // the second.
        Archive::edit<Item>(id, m_databaseId)->value = 2;
        context.commit();
    }
    EXPECT_EQ(log, (Log{"array 1: 0"}));
    Archive::setCurrentDatabase(m_databaseId);
}

TEST_F(ArchiveTransponderTest, ATransponderThatOutlivesItsDatabaseIsDestroyedQuietly)
{
    auto orphan = std::make_unique<ArrayTransponder>(Alpha);
    Archive::destroyDatabase(m_databaseId);
    // A new database under the same id is not the orphan's.
    m_databaseId = Archive::createDatabase(descriptor(), arrays(), m_databaseId);
    const auto current = watchArray(Alpha);
    // Unregistering by database id and array number would reach into the new database's list. The
    // count of 1 below shows that `current` is still registered there.
    orphan.reset();
    EXPECT_EQ(database().requireArray(Alpha).arrayTransponders().size(), 1u);
    storeItem<Item>(1);
    EXPECT_EQ(log, (Log{"array 1: 0"}));
}

// --- Merging change sets ---------------------------------------------------------------

Archive::ArrayObjectChange change(ObjectId objectId, int oldValue, int newValue)
{
    auto version = [objectId](int value) {
        ConstObjectPtr<ObjectBase> handle;
        if (value >= 0) {
            auto object = archive_test::makeItem<Item>(value);
            // The versions are not stored, so no id is assigned to them; it is set here to agree
            // with the id of the entry.
            object->setObjectId(objectId);
            handle = object;
        }
        return handle;
    };
    // The new version comes before the old one in the struct, the reverse of this function's
    // parameters.
    return Archive::ArrayObjectChange{objectId, version(newValue), version(oldValue)};
}

// One line per entry, such as "1: 10>-1", so order and versions are compared together.
std::vector<std::string> describe(const Archive::ArrayChangeSet& changes)
{
    std::vector<std::string> lines;
    for (const auto& entry : changes) {
        lines.push_back(std::to_string(entry.objectId) + ": " + std::to_string(itemValue(entry.oldObject)) + ">"
                        + std::to_string(itemValue(entry.newObject)));
    }
    return lines;
}

TEST(ArchiveMergeChanges, KeepsTheFirstOldAndTheLastNewVersionOfEachObject)
{
    Archive::ArrayChangeSet accumulated;
    // The changes are passed out of order, 2, 4, 1, and the result is sorted by id.
    Archive::mergeChanges(accumulated, {change(2, 20, 21), change(4, -1, 40), change(1, 10, -1)});
    EXPECT_EQ(describe(accumulated), (Log{"1: 10>-1", "2: 20>21", "4: -1>40"})) << "an empty set takes a copy";

    // Object 2 goes 20>21 and then 21>22, which merges to 20>22. Object 1 was removed and comes
    // back, giving 10>11. Object 4 goes from nothing to 40 to nothing, so no change is left to
    // report.
    Archive::mergeChanges(accumulated, {change(1, -1, 11), change(2, 21, 22), change(4, 40, -1), change(6, -1, 60)});
    EXPECT_EQ(describe(accumulated), (Log{"1: 10>11", "2: 20>22", "6: -1>60"}))
        << "removed again: 4 drops out; re-added: 1 is a change";

    Archive::mergeChanges(accumulated, {change(0, -1, 1), change(2, 22, 23), change(3, -1, 30), change(7, -1, 70)});
    EXPECT_EQ(describe(accumulated), (Log{"0: -1>1", "1: 10>11", "2: 20>23", "3: -1>30", "6: -1>60", "7: -1>70"}))
        << "later changes below, between and beyond the gathered ones";

    // Merging an empty set keeps the six gathered entries.
    Archive::mergeChanges(accumulated, {});
    EXPECT_EQ(accumulated.size(), 6u);
}

// The set is kept in ObjectId order whatever order the changes come in, and the first
// change of an object stays: a commit records each object once, the first time it applies it.
TEST(ArchiveChangeSet, KeepsObjectIdOrderAndTheFirstChangeOfAnObject)
{
    // The second entry for object 5, 52>53, is ignored. It neither replaces 50>51 nor extends it
    // to 50>53, as a merge would.
    Archive::ArrayChangeSet changes{change(5, 50, 51), change(1, 10, 11), change(5, 52, 53), change(3, -1, 30)};
    EXPECT_EQ(describe(changes), (Log{"1: 10>11", "3: -1>30", "5: 50>51"}));
    // The result tells whether the entry was added. Object 1 is already present, so this returns
    // false and 10>11 stays.
    EXPECT_FALSE(changes.insert(change(1, 12, 13)));
    EXPECT_TRUE(changes.insert(change(9, 90, -1)));
    EXPECT_TRUE(changes.insert(change(0, -1, 1)));
    EXPECT_EQ(describe(changes), (Log{"0: -1>1", "1: 10>11", "3: -1>30", "5: 50>51", "9: 90>-1"}));
    ASSERT_NE(changes.find(3), nullptr);
    EXPECT_EQ(itemValue(changes.find(3)->newObject), 30);
    // A missing id gives a null pointer, both for a gap, 4 between 3 and 5, and beyond the last
    // id, 10 after 9.
    EXPECT_EQ(changes.find(4), nullptr);
    EXPECT_EQ(changes.find(10), nullptr);

    // The copy must keep its five entries when the original is cleared.
    Archive::ArrayChangeSet copy = changes;
    changes.clear();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(copy.size(), 5u);
}

// --- Callbacks across threads ---------------------------------------------------------------

TEST_F(ArchiveTransponderTest, ACallbackGivenToTheConstructorHearsTheFirstCommit)
{
    const ObjectId id = storeItem<Item>(1);
    // With the callback passed here there is no moment in which the transponder is registered but
    // has nothing to call.
    ObjectTransponder object(Alpha, id, [this](const ObjectChangeSignal& signal) { log.push_back(describe(signal)); });
    ArrayTransponder array(Alpha, [this](const ArrayChangeSignal& signal) { log.push_back(describe(signal)); });
    setItemValue(id, 2);
    EXPECT_EQ(log, (Log{"object 1/0 1>2", "array 1: 0"}));
}

TEST_F(ArchiveTransponderTest, AssigningACallbackWaitsForADeliveryOnAnotherThread)
{
    const ObjectId id = storeItem<Item>(1);
    ArrayTransponder walker(Alpha);
    ArrayTransponder other(Alpha);
    std::atomic<bool> assigned{false};
    bool assignedDuringDelivery = false;
    std::thread assigner;
    bool started = false;
    const Archive::TransponderList& list = database().requireArray(Alpha).arrayTransponders();
    bool blockedDuringDelivery = false;
    walker.callback = [&](const ArrayChangeSignal&) {
        // The second commit below calls this again. By then the thread has been joined, and a new
        // one started here would still be joinable at the end of the test, which terminates the
        // program.
        if (std::exchange(started, true))
            return;
        // The delivery holds the list's lock while this runs: a callback assigned from
        // another thread must wait for it rather than race with the walk's read.
        assigner = std::thread([&] {
            other.callback = [this](const ArrayChangeSignal& signal) { log.push_back(describe(signal)); };
            assigned = true;
        });
        // The wait ends once the assigner is seen waiting for the lock or has finished its
        // assignment. The deadline keeps a broken lock from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (list.waitingThreads() == 0 && !assigned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        blockedDuringDelivery = list.waitingThreads() > 0;
        // Read while the callback still runs and the lock is therefore held; a true value would
        // mean that the assignment got past the lock.
        assignedDuringDelivery = assigned;
    };
    setItemValue(id, 2);
    // The delivery is over and the list's lock free, so the assigner can finish.
    assigner.join();
    EXPECT_TRUE(blockedDuringDelivery) << "the assigner waited for the list's lock";
    EXPECT_FALSE(assignedDuringDelivery);
    EXPECT_TRUE(assigned);
    // Whether `other` had its callback in time for the first commit depends on timing, so the log
    // starts afresh for the second.
    log.clear();
    setItemValue(id, 3);
    EXPECT_EQ(log, (Log{"array 1: 0"}));
}

using ArchiveTransponderDeathTest = ArchiveTransponderTest;

TEST_F(ArchiveTransponderDeathTest, TakingAListLockWhileHoldingTheReadLockIsAFatalFault)
{
    SKIP_WITHOUT_DEBUG_CHECKS();
    // In this style the death test runs its statement in a newly started process instead of a
    // plain fork, which suits a program that uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The constructor has to enter the new transponder in the array's list and takes the list's
    // lock to do so, here with the read lock already held.
    EXPECT_DEATH(
        {
            Archive::DatabaseLocker read(database(), Archive::DatabaseLock::Read);
            ArrayTransponder transponder(Alpha);
        },
        "Logic error: 'transponder list lock taken while holding the read lock' is TRUE");
}

TEST_F(ArchiveTransponderDeathTest, TakingADatabaseLockWhileHoldingAListLockIsAFatalFault)
{
    SKIP_WITHOUT_DEBUG_CHECKS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ObjectId id = storeItem<Item>(1);
    const Archive::TransponderList& list = database().requireArray(Beta).arrayTransponders();
    // The statement runs in a child process, so the list's lock taken inside it is not held in
    // this one.
    EXPECT_DEATH(
        {
            list.acquire();
            Archive::DatabaseLocker whole(database(), Archive::DatabaseLock::Whole);
        },
        "Logic error: 'database lock taken while holding a transponder list lock' is TRUE");
    // Reading under a list's lock is what every receiver does.
    list.acquire();
    // Reads alpha while beta's list is locked: the fault concerns the lock on the whole database,
    // not ordinary reads.
    EXPECT_EQ(itemValue(Archive::get(Alpha, id)), 1);
    // Released by hand, since no guard object holds the lock, and before TearDown destroys the
    // database that owns the list.
    list.release();
}

} // namespace archive_transponder_test
