// The plan positions of every fixture instance through the geometry cache, cold (every
// space's translation walked afresh) and warm; and the patch model's rebuild of a full
// universe. Goals: 4,000 instances in a 30-space tree under 5 ms cold and 1 ms warm; a
// 512-channel universe of one-channel fixtures under 2 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QCoreApplication>

#include "appengine/plan/geometry_cache.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "bench_project.h"
#include "models/patch_model.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"

namespace plan_geometry_and_patch_benchmark {

// Times two readings of the plan geometry and one refresh of the patch model, each on a project of
// its own. Each benchmark first runs the shared set-up, then opens its project, fills it through
// an edit context and commits, and only then enters the timed loop. The two geometry benchmarks
// share the same plan and the same pass over the instances, and differ in whether the cache is
// emptied before each pass.
constexpr int SPACE_COUNT = 30;
constexpr int INSTANCE_COUNT = 4000;
constexpr int CHANNELS = 512;

void ensureSetUp()
{
    // Static, with its arguments, because QCoreApplication keeps references to argc and argv for
    // as long as it lives. An application that already exists in the process is used as it is.
    static std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "korvel_benchmarks";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    bench::registerProjectTypes();
}


// The caller picks the id because later objects name earlier ones by number: a space its parent, a
// fixture its type.
template <class T>
void addAt(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}

// Thirty spaces, each inside the one before (the deepest tree), every instance in one of
// them in turn.
void buildPlan()
{
    Archive::EditContext context;
    for (int id = 0; id < SPACE_COUNT; ++id) {
        auto* space = new Space();
        // Space 0 is the root. Offsets add up along the chain: space 3 lies at 10 + 20 + 30 = 60
        // across and 5 + 10 + 15 = 30 down.
        space->location = SpaceLocation(id == 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(id - 1),
                                        QPointF(10 * id, 5 * id));
        addAt(Archive::ObjectId(id), space);
    }
    for (int id = 0; id < INSTANCE_COUNT; ++id) {
        auto* instance = new FixtureInstance();
        // Instance 61 goes into space 61 % 30 = 1 at (61, 30), the halving being an integer
        // division. Neighbouring instances thus sit at different depths.
        instance->location = SpaceLocation(Archive::ObjectId(id % SPACE_COUNT), QPointF(id, id / 2));
        addAt(Archive::ObjectId(id), instance);
    }
    context.commit();
}

// The sum gives the caller a result to hand to DoNotOptimize, so the conversions can't be dropped
// as unused.
double planPositions(GeometryCache& cache)
{
    double sum = 0;
    auto it = Archive::iterate<FixtureInstance>();
    while (it.advance())
        sum += cache.toPlan(it->location).x();
    return sum;
}

void BM_PlanPositionsColdCache(benchmark::State& state)
{
    ensureSetUp();
    bench::BenchProject project;
    buildPlan();
    GeometryCache cache;
    for (auto _ : state) {
        // Cleared inside the timed loop, so the cost of emptying the cache counts too.
        cache.clear();
        benchmark::DoNotOptimize(planPositions(cache));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * INSTANCE_COUNT);
}
BENCHMARK(BM_PlanPositionsColdCache)->Unit(benchmark::kMillisecond);

void BM_PlanPositionsWarmCache(benchmark::State& state)
{
    ensureSetUp();
    bench::BenchProject project;
    buildPlan();
    GeometryCache cache;
    // One untimed pass reaches all 30 spaces, so the first timed pass already finds the cache
    // filled.
    planPositions(cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(planPositions(cache));
    state.SetItemsProcessed(int64_t(state.iterations()) * INSTANCE_COUNT);
}
BENCHMARK(BM_PlanPositionsWarmCache)->Unit(benchmark::kMillisecond);

// A universe full of one-channel fixtures of one type.
void BM_PatchModelRebuildFullUniverse(benchmark::State& state)
{
    ensureSetUp();
    bench::BenchProject project;
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        addAt(0, new Controller());
        auto* type = new FixtureModel();
        FixtureModelElement element;
        element.patchPoints = {PatchPointData(0, 1)};
        type->elements = {element};
        // Stored before the loop, as every fixture below is initialised from type 0.
        addAt(0, type);
        auto* universe = new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0));
        for (int channel = 0; channel < CHANNELS; ++channel) {
            auto fixture = Archive::create<Fixture>();
            fixture->initFromFixtureType(0);
            fixture->userId.setNumber(channel + 1);
            // Reads the fixture's first element id, so initFromFixtureType must come before it.
            // Channels run from 0 to 511, user numbers from 1 to 512.
            universe->insertPatchRecord(PatchRecord(fixture->elementIds.at(0), 0, uint16_t(channel), 1));
        }
        addAt(0, universe);
        context.commit();
    }
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
    }
    // The cache is a process-wide instance that outlives this project, so it is emptied before the
    // rebuild and again at the end.
    PatchCache::instance()->clear();
    PatchCache::instance()->rebuild();
    SelectionManager selection({{Universe::ARRAY_ID, 80}});
    PatchModel model(selection);
    // Connected before the select call below, since Qt doesn't deliver a signal to connections
    // made after it was emitted.
    QObject::connect(&selection, &SelectionManager::selectionChanged, &model, &PatchModel::onSelectionChanged);
    bitvector universes(80);
    universes.set(0);
    selection.select(Universe::ARRAY_ID, universes, SelectionManager::SelectExclusive);
    for (auto _ : state) {
        // Emits the cache's own signal for universe 0 with no patch edited. Directly connected
        // slots finish before emit returns, so their work falls within the timing.
        emit PatchCache::instance()->patchChanged({0}, {});
        benchmark::DoNotOptimize(model.records().size());
    }
    PatchCache::instance()->clear();
}
BENCHMARK(BM_PatchModelRebuildFullUniverse)->Unit(benchmark::kMillisecond);

} // namespace plan_geometry_and_patch_benchmark
