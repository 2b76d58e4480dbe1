#include <benchmark/benchmark.h>

#include <QtCore/QObject>

#include "archive/array_change.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "gui_application.h"
#include "models/zelvo_item_models.h"
#include "output/fixture.h"

// The fixtures list over a project of 2,000 fixtures (the array's capacity). Goals: the
// list is filled in under 20 ms, and a commit that renames one fixture reaches the list as
// one changed row, without a reset, in under 1 ms.
namespace object_list_models_benchmark {

constexpr int fixtureCount = 2000;

void addFixtures()
{
    Archive::EditContext context;
    for (int i = 0; i < fixtureCount; ++i) {
        auto fixture = Archive::create<Fixture>();
        fixture->userId = UserObjectId(i + 1, QStringLiteral("Fixture %1").arg(i + 1));
    }
    context.commit();
}

void BM_FixtureListPopulate(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    addFixtures();
    ZelvoItemModels::Fixtures list{ObjectListServices()};
    for (auto _ : state) {
        list.populate();
        benchmark::DoNotOptimize(list.rowCount());
    }
    if (list.rowCount() != fixtureCount)
        state.SkipWithError("not every fixture was listed");
    state.counters["rows"] = double(list.rowCount());
}
BENCHMARK(BM_FixtureListPopulate)->Unit(benchmark::kMillisecond);

// The whole commit: the edit, its change signal, the typed change and the list's update.
void BM_FixtureListRenameCommit(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    addFixtures();
    ZelvoItemModels::Fixtures list{ObjectListServices()};
    list.populate();
    Archive::ArrayTransponder transponder(Fixture::ARRAY_ID, [&list](const Archive::ArrayChangeSignal& signal) {
        list.onFixtureArrayChanged(Archive::ArrayChange<Fixture>(signal));
    });
    int changedRows = 0;
    int resets = 0;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &list,
                     [&](const QModelIndex& top, const QModelIndex& bottom) { changedRows += bottom.row() - top.row() + 1; });
    QObject::connect(&list, &QAbstractItemModel::modelReset, &list, [&] { ++resets; });
    int64_t round = 0;
    for (auto _ : state) {
        Archive::EditContext context;
        Archive::edit<Fixture>(1000)->userId.setName(QStringLiteral("Renamed %1").arg(++round));
        context.commit();
    }
    if (resets != 0 || changedRows != int(round))
        state.SkipWithError("a rename did not change exactly one row");
    state.counters["rows_changed_per_commit"] = round ? double(changedRows) / double(round) : 0.0;
}
BENCHMARK(BM_FixtureListRenameCommit)->Unit(benchmark::kMicrosecond);

} // namespace object_list_models_benchmark
