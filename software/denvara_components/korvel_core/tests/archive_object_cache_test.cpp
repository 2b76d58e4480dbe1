/*
 * Checks a cache that keeps archive objects as numbered rows and announces each change of them.
 * The signals are written into a text log, so that both their order and their row ranges can be
 * compared. Two tests insert hand-made entries directly. The last one lets an ArrayTransponder
 * pass committed changes to the cache's update(), along with functions that name an entry, build
 * it and judge whether a change matters.
 */
#include "archive/object_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "archive_test_support.h"

namespace archive_object_cache_test {

using Archive::ArrayChangeSignal;
using Archive::ConstObjectPtr;
using Archive::EditContext;
using Archive::ObjectId;
using archive_test::ArchiveFixture;
using archive_test::Item;
using archive_test::OtherItem;

using Entry = Archive::TaggedCacheEntry<Item, int>;
using Cache = Archive::ObjectCache<Entry>;
using Log = std::vector<std::string>;

// Writes every announcement of a cache into a log.
void record(Cache& cache, Log& log)
{
    auto* source = cache.cacheSignals();
    // Builds one slot for each label. The slots keep a reference to the log, so the log must exist
    // whenever the cache signals; the label is a string literal and can be held as a pointer.
    auto note = [&log](const char* what) {
        return [&log, what](int first, int last) {
            log.push_back(std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last));
        };
    };
    QObject::connect(source, &Archive::ObjectCacheSignals::dataChanged, note("changed"));
    QObject::connect(source, &Archive::ObjectCacheSignals::rowsAboutToBeInserted, note("inserting"));
    QObject::connect(source, &Archive::ObjectCacheSignals::rowsInserted, note("inserted"));
    QObject::connect(source, &Archive::ObjectCacheSignals::rowsAboutToBeRemoved, note("removing"));
    QObject::connect(source, &Archive::ObjectCacheSignals::rowsRemoved, note("removed"));
    QObject::connect(source, &Archive::ObjectCacheSignals::cacheAboutToBeReset, [&log] { log.push_back("resetting"); });
    QObject::connect(source, &Archive::ObjectCacheSignals::cacheReset, [&log] { log.push_back("reset"); });
}

// The names of the cache's rows in order.
std::vector<QString> rows(const Cache& cache)
{
    std::vector<QString> names;
    for (int row = 0; row < cache.count(); ++row)
        names.push_back(cache.entryAt(row)->name);
    return names;
}

QString nameOf(ObjectId objectId)
{
    // Reads the archive at the moment of the call, so a name made after a commit shows the new
    // value. An id without an Item gives "item -1".
    const auto item = Archive::get<Item>(objectId);
    return QStringLiteral("item %1").arg(item ? item->value : -1);
}

Entry entryFor(const QString& name, const ConstObjectPtr<Item>& object)
{
    // The 7 is a mark to look for later: finding it on an inserted row shows that update() built
    // the entry through this function.
    return Entry(name, object, 7);
}

Entry standalone(ObjectId objectId, const char* name)
{
    auto object = Archive::ObjectPtr<Item>::fromNewObject(new Item());
    // The id is set by hand because the cache tells entries apart by it, and this object is never
    // stored in an array.
    object->setObjectId(objectId);
    return Entry(QString::fromLatin1(name), object);
}

TEST(ArchiveObjectCache, EntriesAreUniqueByIdAndFoundByIdAndRow)
{
    Cache cache;
    Log log;
    record(cache, log);
    // The first entry for an id wins: the second 5 is dropped here, then the second 2, then the
    // second 9. Rows follow the order of insertion, not the ids, so 5 stays ahead of 2. The last
    // call adds nothing and must not signal at all.
    cache.insert({standalone(5, "five"), standalone(2, "two"), standalone(5, "again")});
    cache.insert({standalone(2, "two again"), standalone(9, "nine")});
    cache.insert({standalone(9, "nine again")});
    EXPECT_EQ(rows(cache), (std::vector<QString>{"five", "two", "nine"}));
    EXPECT_EQ(log, (Log{"inserting 0-1", "inserted 0-1", "inserting 2-2", "inserted 2-2"}));

    EXPECT_EQ(cache.rowOf(2), 1);
    EXPECT_EQ(cache.rowOf(3), -1);
    EXPECT_EQ(cache.find(9)->name, QStringLiteral("nine"));
    EXPECT_EQ(cache.find(3), nullptr);
    EXPECT_EQ(cache.entryAt(-1), nullptr);
    EXPECT_EQ(cache.entryAt(3), nullptr);
}

TEST(ArchiveObjectCache, RowsAreRemovedOnlyWithinRangeAndLaterOnesMoveUp)
{
    Cache cache;
    cache.insert({standalone(1, "a"), standalone(2, "b"), standalone(3, "c"), standalone(4, "d")});
    Log log;
    record(cache, log);

    struct Case
    {
        int first;
        int last;
    };
    // These are a negative start, a reversed range, an end past the last row 3, and a start past
    // it. A range that fits only partly is refused whole, not cut down: 0 to 4 removes nothing.
    for (const Case& ignored : {Case{-1, 0}, Case{2, 1}, Case{0, 4}, Case{4, 4}})
        cache.removeRows(ignored.first, ignored.last);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cache.count(), 4);

    cache.removeRows(1, 2);
    EXPECT_EQ(rows(cache), (std::vector<QString>{"a", "d"}));
    // Id 4 was at row 3. The lookup by id has to follow the shift, or it would point past the end.
    EXPECT_EQ(cache.rowOf(4), 1);
    EXPECT_EQ(log, (Log{"removing 1-2", "removed 1-2"}));

    log.clear();
    cache.emitDataChanged(1);
    // Two rows are left, so row 2 is out of range and leaves no trace in the log.
    cache.emitDataChanged(2);
    cache.clear();
    EXPECT_EQ(log, (Log{"changed 1-1", "resetting", "reset"}));
    EXPECT_TRUE(cache.isEmpty());

    // Blocking the signal object silences the cache.
    log.clear();
    cache.cacheSignals()->blockSignals(true);
    cache.insert({standalone(8, "h")});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cache.count(), 1);
}

class ArchiveObjectCacheTest : public ArchiveFixture
{
};

// A cache kept in step by the transponder of its array, as a list model keeps one.
TEST_F(ArchiveObjectCacheTest, ATransponderKeepsTheCacheInStep)
{
    std::vector<ObjectId> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(storeItem<Item>(i));
    // This object shares the array but is no Item, so its changes reach the same callback and must
    // leave the cache alone.
    const ObjectId other = storeItem<OtherItem>(100);

    Cache cache;
    std::vector<Entry> initial;
    // The walk ascends by id, so row i holds ids[i]. The removals below use row numbers as indexes
    // into ids and depend on this.
    auto it = Archive::iterate<Item>();
    while (it.advance())
        initial.push_back(entryFor(nameOf(it.current().objectId()), it.current()));
    cache.insert(std::move(initial));
    ASSERT_EQ(cache.count(), 6);

    Log log;
    record(cache, log);
    // Only changes of the value matter to this cache's users.
    const Cache::ChangeTest valueChanged = [](const ConstObjectPtr<Item>& before, const ConstObjectPtr<Item>& after) {
        return before->value != after->value;
    };
    // The callback refers to the cache and the test function by reference. Being declared after
    // them, the transponder is destroyed first.
    Archive::ArrayTransponder transponder(Alpha);
    transponder.callback = [&](const ArrayChangeSignal& signal) { cache.update(signal, nameOf, entryFor, valueChanged); };

    {
        EditContext context;
        // Rows 1, 2 and 4 go: two runs.
        for (int row : {1, 2, 4})
            Archive::remove(Alpha, Archive::get(Alpha, ids[static_cast<std::size_t>(row)]));
        Archive::edit<Item>(ids[3])->value = 33;
        // A change that the test calls irrelevant still updates the entry, silently.
        Archive::edit<Item>(ids[5]);
        Archive::edit<OtherItem>(other)->value = 101;
        Archive::create<Item>()->value = 6;
        Archive::create<OtherItem>();
        context.commit();
    }

    EXPECT_EQ(rows(cache), (std::vector<QString>{"item 0", "item 33", "item 5", "item 6"}));
    // Removing rows 1-2 moves old row 4 up to row 2, so the second run is announced as 2-2. Ids 0,
    // 3 and 5 then fill rows 0 to 2, which puts the changed id 3 at row 1 and the new item at row
    // 3. The silent edit of id 5 and both OtherItem changes are absent.
    const Log expected{"removing 1-2", "removed 1-2", "removing 2-2", "removed 2-2",
                       "changed 1-1",  "inserting 3-3", "inserted 3-3"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(cache.find(ids[3])->object.get(), Archive::get<Item>(ids[3]).get()) << "the new handle";
    // No signal was sent for this row, yet its handle must be the newly committed one.
    EXPECT_EQ(cache.find(ids[5])->object.get(), Archive::get<Item>(ids[5]).get());
    EXPECT_EQ(cache.entryAt(3)->tag, 7);
    EXPECT_EQ(cache.rowOf(other), -1);
}

} // namespace archive_object_cache_test
