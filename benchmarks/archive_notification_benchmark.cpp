// Speed of walking an array with the typed iterator and of announcing a large
// commit to array transponders.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/array_transponder.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/persistent_class.h"
#include "archive/typed_access.h"

namespace archive_notification_benchmark {

constexpr Archive::ArrayId WalkedArray = 1;

// walkAll hands iterate only this type and a database, so the array to walk comes from the
// WalkedArray argument here.
class WalkedItem : public Archive::PersistentClass<WalkedItem, 9901, "NotificationBenchItem", WalkedArray>
{
public:
    int64_t value = 0;
};

// A database of its own with one array of `capacity` slots, of which every
// `spacing`-th holds an object.
class WalkedDatabase
{
public:
    // Fills slots 0, spacing, 2 * spacing and so on below the capacity: 100,000 slots with a
    // spacing of 100 get 1,000 objects, the last in slot 99,900. The spacing must be positive,
    // since zero would never end the loop.
    WalkedDatabase(int32_t capacity, int32_t spacing)
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("NotificationBench");
        m_id = Archive::createDatabase(descriptor, {{WalkedArray, Archive::ArrayDescriptor::Binary,
                                                     QStringLiteral("walked"), capacity}});
        Archive::EditContext context(m_id);
        for (int32_t i = 0; i < capacity; i += spacing) {
            // The id is set to the slot before the add, which is what leaves the gaps between
            // objects.
            Archive::ObjectId id = static_cast<Archive::ObjectId>(i);
            auto object = Archive::ObjectPtr<WalkedItem>::fromNewObject(new WalkedItem);
            object->value = i;
            Archive::add(WalkedArray, id, object, m_id);
        }
        context.commit();
    }
    ~WalkedDatabase() { Archive::destroyDatabase(m_id); }
    // The destructor destroys the database by its id, so a copy would destroy the same one a
    // second time.
    WalkedDatabase(const WalkedDatabase&) = delete;
    WalkedDatabase& operator=(const WalkedDatabase&) = delete;

    Archive::DatabaseId id() const { return m_id; }
    Archive::Array& array() const { return Archive::resolveDatabase(m_id).requireArray(WalkedArray); }

private:
    Archive::DatabaseId m_id = Archive::NO_DATABASE;
};

// Sums the values so that every object is really read; callers pass the result to DoNotOptimize to
// keep the walk from being dropped. The sum is 64-bit because the full array adds 0 to 99,999,
// which is 4,999,950,000 and too large for 32 bits.
int64_t walkAll(Archive::DatabaseId databaseId)
{
    int64_t sum = 0;
    auto it = Archive::iterate<WalkedItem>(databaseId);
    // The iterator must be advanced before the first read as well as between reads.
    while (it.advance())
        sum += it->value;
    return sum;
}

// 100,000 objects in 100,000 slots.
void BM_ArchiveIterateHundredThousandObjects(benchmark::State& state)
{
    constexpr int32_t Count = 100000;
    WalkedDatabase database(Count, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(walkAll(database.id()));
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveIterateHundredThousandObjects)->Unit(benchmark::kMillisecond);

// 1,000 objects spread over 100,000 slots: the empty slots must cost next to nothing.
void BM_ArchiveIterateSparseArray(benchmark::State& state)
{
    constexpr int32_t Slots = 100000;
    constexpr int32_t Spacing = 100;
    WalkedDatabase database(Slots, Spacing);
    for (auto _ : state)
        benchmark::DoNotOptimize(walkAll(database.id()));
    // Counts objects, not slots: 100,000 / 100 gives 1,000 items a walk.
    state.SetItemsProcessed(state.iterations() * (Slots / Spacing));
}
BENCHMARK(BM_ArchiveIterateSparseArray)->Unit(benchmark::kMicrosecond);

// One commit's 10,000 changes announced to 100 array transponders of the array.
void BM_ArchiveDeliverTenThousandChangesToHundredArrayTransponders(benchmark::State& state)
{
    constexpr int32_t Count = 10000;
    constexpr int Transponders = 100;
    WalkedDatabase database(Count, 1);

    // The change set is built by hand, with the same stored object in both places of each change,
    // so that delivery is timed without an edit or a commit.
    Archive::ArrayChangeSet changes;
    for (Archive::ObjectId id = 0; id < static_cast<Archive::ObjectId>(Count); ++id) {
        const auto stored = Archive::get(WalkedArray, id, database.id());
        changes.insert(Archive::ArrayObjectChange{id, stored, stored});
    }

    // Declared before the transponders because their callbacks hold a reference to it; locals are
    // destroyed in reverse order, so it outlives them.
    int64_t received = 0;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
    for (int i = 0; i < Transponders; ++i) {
        transponders.push_back(std::make_unique<Archive::ArrayTransponder>(WalkedArray, database.id()));
        transponders.back()->callback = [&received](const Archive::ArrayChangeSignal& signal) {
            received += static_cast<int64_t>(signal.changeSet().size());
        };
    }

    Archive::Array& array = database.array();
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gives its set away by move, so it needs a fresh copy; `changes` stays whole
        // for the next round, and copying 10,000 entries is kept out of the timing.
        Archive::ArrayChangeSet delivered = changes;
        state.ResumeTiming();
        array.emitChangeSignals(std::move(delivered));
    }
    benchmark::DoNotOptimize(received);
    // A change counts once however many transponders hear of it: 10,000 items a round, not
    // 1,000,000.
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ArchiveDeliverTenThousandChangesToHundredArrayTransponders)->Unit(benchmark::kMicrosecond);

} // namespace archive_notification_benchmark
