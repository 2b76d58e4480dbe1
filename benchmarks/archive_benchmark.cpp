// Speed of the object database's two hot paths: committing a large edit and
// looking stored objects up by id.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/object_base.h"
#include "archive/object_ptr.h"

namespace archive_benchmark {

class BenchObject : public Archive::ObjectBase
{
public:
    BenchObject* clone() const override { return new BenchObject(*this); }
    int64_t value = 0;
};

constexpr Archive::ArrayId BenchArray = 1;

// A database of its own with one array of the given capacity, filled with `count` objects.
class BenchDatabase
{
public:
    BenchDatabase(int32_t capacity, int32_t count)
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Bench");
        m_id = Archive::createDatabase(descriptor, {{BenchArray, Archive::ArrayDescriptor::Binary,
                                                     QStringLiteral("bench"), capacity}});
        Archive::EditContext context(m_id);
        for (int32_t i = 0; i < count; ++i) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            auto object = Archive::ObjectPtr<BenchObject>::fromNewObject(new BenchObject);
            object->value = i;
            Archive::add(BenchArray, id, object, m_id);
        }
        context.commit();
    }
    ~BenchDatabase() { Archive::destroyDatabase(m_id); }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    Archive::DatabaseId id() const { return m_id; }

private:
    Archive::DatabaseId m_id = Archive::NO_DATABASE;
};

// One context that edits 10,000 stored objects and commits them.
void BM_ArchiveCommitTenThousandEdits(benchmark::State& state)
{
    constexpr int32_t Count = 10000;
    BenchDatabase database(Count, Count);
    for (auto _ : state) {
        Archive::EditContext context(database.id());
        for (Archive::ObjectId id = 0; id < static_cast<Archive::ObjectId>(Count); ++id) {
            auto copy = Archive::ObjectPtr<BenchObject>::castFrom(Archive::edit(BenchArray, id, database.id()));
            copy->value += 1;
        }
        context.commit();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveCommitTenThousandEdits)->Unit(benchmark::kMillisecond);

// The commit of the edit above alone (the edits are made with the timing paused): what
// the commit itself costs apart from the copies the edits make.
void BM_ArchiveCommitTenThousandEditsCommitOnly(benchmark::State& state)
{
    constexpr int32_t Count = 10000;
    BenchDatabase database(Count, Count);
    for (auto _ : state) {
        state.PauseTiming();
        Archive::EditContext context(database.id());
        for (Archive::ObjectId id = 0; id < static_cast<Archive::ObjectId>(Count); ++id) {
            auto copy = Archive::ObjectPtr<BenchObject>::castFrom(Archive::edit(BenchArray, id, database.id()));
            copy->value += 1;
        }
        state.ResumeTiming();
        context.commit();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveCommitTenThousandEditsCommitOnly)->Unit(benchmark::kMillisecond);

// The same edit with the objects met in a shuffled order, as a selection made by hand gives them.
void BM_ArchiveCommitTenThousandEditsShuffled(benchmark::State& state)
{
    constexpr int32_t Count = 10000;
    BenchDatabase database(Count, Count);
    std::vector<Archive::ObjectId> order(Count);
    std::iota(order.begin(), order.end(), Archive::ObjectId(0));
    std::mt19937 shuffle(1);
    std::shuffle(order.begin(), order.end(), shuffle);
    for (auto _ : state) {
        Archive::EditContext context(database.id());
        for (const Archive::ObjectId id : order) {
            auto copy = Archive::ObjectPtr<BenchObject>::castFrom(Archive::edit(BenchArray, id, database.id()));
            copy->value += 1;
        }
        context.commit();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveCommitTenThousandEditsShuffled)->Unit(benchmark::kMillisecond);

// The same edit in SQLite's in-memory database, as the yardstick of the commit above: one
// transaction that changes 10,000 stored rows through a prepared statement and commits.
void BM_SqliteInMemoryCommitTenThousandEdits(benchmark::State& state)
{
    constexpr int32_t Count = 10000;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        state.SkipWithError("no SQLite database");
        return;
    }
    sqlite3_exec(db, "CREATE TABLE bench (id INTEGER PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO bench (id, value) VALUES (?, ?)", -1, &insert, nullptr);
    for (int32_t i = 0; i < Count; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_int64(insert, 2, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE bench SET value = value + 1 WHERE id = ?", -1, &update, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int32_t i = 0; i < Count; ++i) {
            sqlite3_bind_int(update, 1, i);
            if (sqlite3_step(update) != SQLITE_DONE)
                state.SkipWithError("update failed");
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_SqliteInMemoryCommitTenThousandEdits)->Unit(benchmark::kMillisecond);

// Reading 100,000 stored objects by id, as item models and the engine do.
void BM_ArchiveLookupHundredThousandObjects(benchmark::State& state)
{
    constexpr int32_t Count = 100000;
    BenchDatabase database(Count, Count);
    for (auto _ : state) {
        int64_t sum = 0;
        for (Archive::ObjectId id = 0; id < static_cast<Archive::ObjectId>(Count); ++id) {
            const auto stored = Archive::get(BenchArray, id, database.id());
            sum += static_cast<const BenchObject*>(stored.baseObject())->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveLookupHundredThousandObjects)->Unit(benchmark::kMillisecond);

} // namespace archive_benchmark
