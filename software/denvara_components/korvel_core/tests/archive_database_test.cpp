#include "archive/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <future>
#include <thread>
#include <vector>

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "archive_test_support.h"

namespace archive_database_test {

using archive_test::ArchiveFixture;
using archive_test::makeObject;
using archive_test::valueOf;

class ArchiveDatabaseTest : public ArchiveFixture
{
};

// Registry tests that start without any database.
class ArchiveRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE); }
    void TearDown() override
    {
        for (Archive::DatabaseId id = 1; id < 16; ++id) {
            if (Archive::databaseExists(id))
                Archive::destroyDatabase(id);
        }
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
    }
    static Archive::DatabaseId create(Archive::DatabaseId id = Archive::NO_DATABASE)
    {
        return Archive::createDatabase(Archive::DatabaseDescriptor{}, {{1, Archive::ArrayDescriptor::Binary, "one", 5}}, id);
    }
};


TEST(ArchiveProjectDatabase, DescriptorNeverSavesAutomatically)
{
    const Archive::DatabaseDescriptor& d = Archive::projectDatabaseDescriptor();
    EXPECT_EQ(d.name, QStringLiteral("Pellix"));
    EXPECT_FALSE(d.singleFile);
    EXPECT_TRUE(d.binary);
    EXPECT_EQ(d.binaryExtension, QStringLiteral("dolk"));
    EXPECT_EQ(d.textExtension, QStringLiteral("dolkt"));
    EXPECT_EQ(d.headerFileName, QStringLiteral(".pellix_project"));
    EXPECT_EQ(d.streamVersion, 791);
    EXPECT_EQ(d.idleInterval, INT_MAX);
    EXPECT_EQ(d.maximumDelay, INT_MAX);
}

TEST(ArchiveProjectDatabase, ArrayTableInDeclarationOrder)
{
    const Archive::ArrayDescriptorList& arrays = Archive::projectArrayDescriptors();
    const std::vector<Archive::ArrayId> expectedOrder = {
        0,  1,  34, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
        19, 20, 21, 23, 28, 29, 30, 31, 32, 33, 36, 43, 38, 40, 41, 42, 44, 45, 48, 49,
        50, 51, 58, 22, 24, 25, 26, 27, 39, 35, 37, 46, 47, 52, 53, 54, 55, 57, 100};
    // Then the cue-list arrays of controllers 1 to 39.
    std::vector<Archive::ArrayId> withControllers = expectedOrder;
    for (Archive::ArrayId arrayId = 101; arrayId < 140; ++arrayId)
        withControllers.push_back(arrayId);
    ASSERT_EQ(arrays.size(), withControllers.size() + 1);
    for (std::size_t i = 0; i < withControllers.size(); ++i)
        EXPECT_EQ(arrays[i].arrayId, withControllers[i]) << "position " << i;
    EXPECT_EQ(arrays.back().arrayId, -1);

    struct Row
    {
        Archive::ArrayId arrayId;
        const char* name;
        int32_t capacity;
        uint32_t flags;
    };
    const Row rows[] = {
        {0, "misc", 26, 0x80000000u},
        {2, "fixture", 2000, 0x80000000u},
        {5, "group", 1867, 0x80000000u},
        {15, "cuelist", 500, 0xBFFFFFFFu},
        {26, "interface_control", 163840, 0x80000000u},
        {27, "interface_theme", 40, 0x80000000u},
        {35, "user_interface_state", 16, 0x80000000u},
        {37, "usage_tracker", 41, 0xBFFFFFFFu},
        {41, "io_module_instance", 32768, 0x80000000u},
        {58, "third_party_devices", 1024, 0x80000000u},
        {100, "cuelist0", 500, 0xBFFFFFFFu},
        {101, "cuelist1", 500, 0xBFFFFFFFu},
        {139, "cuelist39", 500, 0xBFFFFFFFu},
    };
    for (const Row& row : rows) {
        const auto it = std::find_if(arrays.begin(), arrays.end(),
                                     [&](const Archive::ArrayDescriptor& a) { return a.arrayId == row.arrayId; });
        ASSERT_NE(it, arrays.end()) << row.arrayId;
        EXPECT_EQ(it->name, QString::fromLatin1(row.name)) << row.arrayId;
        EXPECT_EQ(it->capacity, row.capacity) << row.arrayId;
        EXPECT_EQ(it->flags, row.flags) << row.arrayId;
    }
    int transient = 0;
    for (const auto& a : arrays)
        transient += a.arrayId != -1 && a.flags == 0xBFFFFFFFu;
    // cuelist, usage_tracker and one cue-list array for each of the 40 controllers.
    EXPECT_EQ(transient, 42);

    const Archive::ArrayDescriptorList& overrides = Archive::overrideDatabaseArrayDescriptors();
    ASSERT_EQ(overrides.size(), 3u);
    EXPECT_EQ(overrides[0].arrayId, 52);
    EXPECT_EQ(overrides[0].capacity, 1000);
    EXPECT_EQ(overrides[1].arrayId, 0);
    EXPECT_EQ(overrides[1].capacity, 1);
}

TEST_F(ArchiveRegistryTest, ProjectDatabaseHasTheTableArraysAndTheirCapacities)
{
    const Archive::DatabaseId db =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    int present = 0;
    int absent = 0;
    for (Archive::ArrayId arrayId = 0; arrayId <= 100; ++arrayId)
        (Archive::findArray(arrayId, db) ? present : absent) += 1;
    EXPECT_EQ(present, 59);
    EXPECT_EQ(absent, 42);
    // Every controller id the "controller" array hands out has its cue-list array.
    for (Archive::ArrayId arrayId = 101; arrayId < 140; ++arrayId)
        EXPECT_NE(Archive::findArray(arrayId, db), nullptr) << arrayId;
    EXPECT_EQ(Archive::findArray(140, db), nullptr);

    // "controller" hands out the numbers 0 to 39 and no more.
    Archive::setCurrentDatabase(db);
    Archive::EditContext context;
    for (int i = 0; i < 40; ++i) {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        auto object = makeObject(i);
        Archive::add(19, id, object);
        EXPECT_EQ(id, Archive::ObjectId(i));
    }
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    auto object = makeObject(40);
    EXPECT_ARCHIVE_ERROR(Archive::add(19, id, object), Archive::ErrorCode::IdAllocationFailedOnAdd);
    context.abort();
}

TEST_F(ArchiveRegistryTest, OverrideDatabaseHoldsASchedulesArrayAndOneMiscObject)
{
    const Archive::DatabaseId db =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::overrideDatabaseArrayDescriptors());
    int present = 0;
    for (Archive::ArrayId arrayId = 0; arrayId <= 100; ++arrayId)
        present += Archive::findArray(arrayId, db) != nullptr;
    EXPECT_EQ(present, 2);
    ASSERT_NE(Archive::findArray(52, db), nullptr);

    Archive::setCurrentDatabase(db);
    Archive::EditContext context;
    Archive::ObjectId first = Archive::INVALID_OBJECT;
    auto object = makeObject(1);
    Archive::add(0, first, object);
    EXPECT_EQ(first, 0u);
    Archive::ObjectId second = Archive::INVALID_OBJECT;
    auto another = makeObject(2);
    EXPECT_ARCHIVE_ERROR(Archive::add(0, second, another), Archive::ErrorCode::IdAllocationFailedOnAdd);
    context.abort();
}

TEST_F(ArchiveRegistryTest, SelectableArraysHaveOneBitPerObjectNumber)
{
    const std::vector<std::pair<Archive::ArrayId, std::size_t>> expected = {
        {19, 40}, {2, 2000}, {3, 2000}, {4, 4000}, {5, 1867}, {7, 256},
        {20, 40}, {48, 500}, {45, 30}, {50, 100}, {30, 80},
    };
    EXPECT_EQ(Archive::selectionArraySizes(), expected);
}

TEST_F(ArchiveRegistryTest, NoCurrentDatabaseMeansError3WithDatabaseIdMinusOne)
{
    try {
        Archive::get(1, 0, 0);
        FAIL() << "no error";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), Archive::ErrorCode::DatabaseNotPresent);
        EXPECT_EQ(error.databaseId(), -1);
    }
    EXPECT_FALSE(Archive::databaseExists(0));
    EXPECT_EQ(Archive::findArray(1), nullptr);
    EXPECT_ARCHIVE_ERROR(Archive::EditContext context, Archive::ErrorCode::DatabaseNotPresent);
    try {
        Archive::get(1, 0, 7);
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.databaseId(), 7);
    }
}

TEST_F(ArchiveRegistryTest, CreatingChoosesTheLowestFreeIdAndRefusesATakenOne)
{
    EXPECT_EQ(create(1), 1);
    EXPECT_EQ(Archive::currentDatabase(), 1) << "the first database becomes current";
    EXPECT_EQ(create(3), 3);
    EXPECT_EQ(create(), 2);
    EXPECT_EQ(Archive::currentDatabase(), 1);
    EXPECT_ARCHIVE_ERROR(create(3), Archive::ErrorCode::DatabaseAlreadyPresent);
    EXPECT_EQ(create(), 4);
}

TEST_F(ArchiveRegistryTest, DestroyingTheCurrentDatabaseLeavesNoneCurrent)
{
    const Archive::DatabaseId first = create();
    const Archive::DatabaseId second = create();
    Archive::setCurrentDatabase(second);
    EXPECT_EQ(Archive::currentDatabase(), second);
    Archive::destroyDatabase(0);
    EXPECT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    EXPECT_FALSE(Archive::databaseExists(second));
    EXPECT_TRUE(Archive::databaseExists(first));
    EXPECT_ARCHIVE_ERROR(Archive::setCurrentDatabase(second), Archive::ErrorCode::DatabaseNotPresent);
    EXPECT_ARCHIVE_ERROR(Archive::destroyDatabase(second), Archive::ErrorCode::DatabaseNotPresent);

    Archive::destroyDatabase(first);
    const Archive::DatabaseId third = create();
    EXPECT_EQ(Archive::currentDatabase(), third);
}

// Each thread keeps the database it found last. A database destroyed and another made at
// its id is the one found afterwards, on the thread that destroyed it and on one that found
// the first before, by its id and as the current database.
TEST_F(ArchiveRegistryTest, ADatabaseMadeAgainAtItsIdIsTheOneFoundOnEveryThread)
{
    const Archive::DatabaseId id = create(2);
    Archive::setCurrentDatabase(id);
    std::promise<QString> firstFound;
    std::promise<void> madeAgain;
    std::promise<QString> secondFound;
    std::thread other([&] {
        firstFound.set_value(Archive::arrayName(1, Archive::CURRENT_DATABASE));
        madeAgain.get_future().wait();
        secondFound.set_value(Archive::arrayName(1, id));
    });
    EXPECT_EQ(firstFound.get_future().get(), "one");
    EXPECT_EQ(Archive::arrayName(1, id), "one");

    Archive::destroyDatabase(id);
    EXPECT_FALSE(Archive::databaseExists(id));
    EXPECT_ARCHIVE_ERROR(Archive::arrayName(1, id), Archive::ErrorCode::DatabaseNotPresent);
    ASSERT_EQ(Archive::createDatabase(Archive::DatabaseDescriptor{}, {{1, Archive::ArrayDescriptor::Binary, "again", 5}},
                                      id),
              id);
    madeAgain.set_value();
    EXPECT_EQ(secondFound.get_future().get(), "again");
    other.join();
    EXPECT_EQ(Archive::arrayName(1, id), "again");
    Archive::setCurrentDatabase(id);
    EXPECT_EQ(Archive::arrayName(1, Archive::CURRENT_DATABASE), "again");
}

// An open project's engine goes on looking up its own database on its thread while the
// next project's database is created, and a failed one destroyed, beside it.
TEST_F(ArchiveRegistryTest, AnotherThreadLooksUpItsDatabaseWhileOthersComeAndGo)
{
    // Above the ids the others take: each round fills the map below it and empties it again,
    // which rebalances the tree over the path of every look-up.
    const Archive::DatabaseId own = create(8);
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    std::atomic<int> missing{0};
    std::thread engine([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (!Archive::findArray(1, own))
                missing.fetch_add(1, std::memory_order_relaxed);
            lookups.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (lookups.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    for (int round = 0; round < 50; ++round) {
        std::vector<Archive::DatabaseId> others;
        for (int i = 0; i < 7; ++i)
            others.push_back(create());
        EXPECT_EQ(others.back(), 7);
        for (const Archive::DatabaseId other : others)
            Archive::destroyDatabase(other);
    }
    done.store(true, std::memory_order_release);
    engine.join();
    EXPECT_GT(lookups.load(), 0);
    EXPECT_EQ(missing.load(), 0) << "its own database was there at every look-up";
    EXPECT_EQ(Archive::currentDatabase(), own);
}

TEST_F(ArchiveRegistryTest, MaximumDelayIsAtLeastFourIdleIntervals)
{
    Archive::DatabaseDescriptor d;
    d.idleInterval = 1000;
    d.maximumDelay = 2000;
    const Archive::DatabaseId id = Archive::createDatabase(d, {});
    EXPECT_EQ(Archive::resolveDatabase(id).maximumDelay(), 4000);
    EXPECT_EQ(Archive::resolveDatabase(id).idleInterval(), 1000);
}

TEST_F(ArchiveDatabaseTest, ArrayQueries)
{
    EXPECT_EQ(Archive::arrayCapacity(Alpha), 1000);
    EXPECT_EQ(Archive::arrayName(Beta), QStringLiteral("beta"));
    EXPECT_EQ(database().declarationOrder(), (std::vector<Archive::ArrayId>{Beta, Alpha, Gamma}));
    EXPECT_TRUE(array(Gamma).isTransient());
    EXPECT_NE(Archive::findArray(Alpha), nullptr);
    EXPECT_EQ(Archive::findArray(4), nullptr);
    EXPECT_EQ(Archive::findArray(Alpha, 9), nullptr);
    EXPECT_ARCHIVE_ERROR(Archive::objectCount(4), Archive::ErrorCode::ArrayNotPresent);

    store(1);
    store(2, Alpha, 6);
    EXPECT_EQ(Archive::objectCount(Alpha), 2);
    EXPECT_EQ(Archive::slotCount(Alpha), 7);
}

TEST_F(ArchiveDatabaseTest, GetGivesTheStoredVersion)
{
    const Archive::ObjectId id = store(11);
    const auto stored = Archive::get(Alpha, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(valueOf(stored), 11);
    EXPECT_EQ(stored.objectId(), id);
    EXPECT_EQ(stored.sequence(), 0x01000001u);
    EXPECT_NE(stored.stamp(), 0u);

    const Archive::ObjectTag tag{m_databaseId, Alpha, id};
    EXPECT_EQ(Archive::get(tag).baseObject(), stored.baseObject());

    EXPECT_TRUE(Archive::get(Alpha, 500).isNull()) << "beyond the slots";
    EXPECT_TRUE(Archive::get(Alpha, Archive::INVALID_OBJECT).isNull());
    EXPECT_ARCHIVE_ERROR(Archive::get(7, 0), Archive::ErrorCode::ArrayNotPresent);
    try {
        Archive::get(7, 0);
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.arrayId(), 7);
        EXPECT_EQ(error.databaseId(), m_databaseId);
    }
}

TEST_F(ArchiveDatabaseTest, SettingTheUuidMarksTheDatabaseModified)
{
    EXPECT_FALSE(database().isModified());
    const QUuid uuid = QUuid::createUuid();
    Archive::setDatabaseUuid(uuid);
    EXPECT_EQ(Archive::databaseUuid(), uuid);
    EXPECT_TRUE(database().isModified());
}

TEST_F(ArchiveDatabaseTest, ClearingEmptiesEveryArray)
{
    store(1);
    store(2, Beta);
    database().setPath(QStringLiteral("/tmp/somewhere"));
    Archive::setDatabaseUuid(QUuid::createUuid());
    Archive::clearDatabase();
    EXPECT_EQ(Archive::objectCount(Alpha), 0);
    EXPECT_EQ(Archive::slotCount(Beta), 0);
    EXPECT_TRUE(Archive::databaseUuid().isNull());
    EXPECT_TRUE(database().path().isEmpty());
    EXPECT_FALSE(database().isModified());
    EXPECT_EQ(store(3), 0u) << "ids start again from 0";
}

TEST_F(ArchiveDatabaseTest, CallbacksAreKeptUntilReplaced)
{
    int calls = 0;
    Archive::DatabaseCallbacks callbacks;
    callbacks.postCommit = [&](Archive::DatabaseId) { ++calls; };
    database().setCallbacks(callbacks);
    store(1);
    EXPECT_EQ(calls, 1);
    Archive::LoadParameters parameters;
    EXPECT_TRUE(parameters.loadExisting);
    EXPECT_EQ(parameters.callbacks, nullptr);
    EXPECT_EQ(parameters.progressHandler, nullptr);
}

} // namespace archive_database_test
