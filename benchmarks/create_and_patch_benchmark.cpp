// Creating and patching 1,000 fixtures in one command, then undoing and redoing it: the
// default group, user numbers, usage index and patch all follow. Goal: each of the three
// runs under one second in the Release build.

#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "appengine/services/editing_context.h"
#include "app/zelvo_app_engine.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "commands/fixture_creation_commands.h"
#include "groups/group.h"
#include "gui_application.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/commands/command_usage_tracking.h"

namespace create_and_patch_benchmark {

constexpr uint64_t FIXTURE_COUNT = 1000;
constexpr FixtureModelKey DIMMER_KEY(7, 1, 0);

// The engine reads and writes per-user settings: they go to a folder of the run's own.
void useScratchUserFolders()
{
    static QTemporaryDir folder;
    qputenv("HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
}

template <class T>
void storeAt(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}

// Root groups, controller 0 without a channel limit, a universe of 1,536 channels and a
// one-channel dimmer type: room for every fixture of the run.
int32_t buildProject()
{
    Archive::EditContext context;
    UsageTracker::getOrCreateAll();
    for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
        auto* root = new Group();
        root->setKind(GroupKind::BuiltIn);
        storeAt(id, root);
    }
    auto* controller = new Controller();
    controller->setPatchCapacity(0);
    storeAt(Archive::ObjectId(0), controller);
    auto universe =
        Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(UniverseAddress::WykSdi, 0)));
    Archive::ObjectId universeId = Archive::INVALID_OBJECT;
    Archive::add(Universe::ARRAY_ID, universeId, universe);
    UsageTracker::updateUniverseAddress(*universe, true);
    UsageTracker::universePatched(*universe);
    auto type = Archive::create<FixtureModel>();
    type->spec.key = DIMMER_KEY;
    type->spec.name = QStringLiteral("Dimmer");
    type->spec.modelClass = ModelClassLed;
    type->elements.resize(1);
    type->elements[0].patchPoints = {PatchPointData(0, 1)};
    UsageTracker::updateFixtureModel(*type);
    context.commit();
    return int32_t(universeId);
}

// Phase 0 times the first run, 1 the undo after it, 2 the redo after that.
void BM_CreateAndPatchThousandFixtures(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    useScratchUserFolders();
    static const OrvaneFlavourDefinition flavour;
    const int64_t phase = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchProject project;
            const int32_t universe = buildProject();
            PatchCache::instance()->clear();
            PatchCache::instance()->rebuild();
            ZelvoAppEngine engine(nullptr, flavour);
            ScopedCommandUsageTracking tracking;
            UndoManager undo;
            auto* command = new CreateAndPatchFixturesCommand(DIMMER_KEY, FIXTURE_COUNT, universe, 1, PatchIndex(),
                                                              engine.editingContext(), {});
            if (phase == 0)
                state.ResumeTiming();
            const bool pushed = undo.push(command);
            if (phase == 0)
                state.PauseTiming();
            if (!pushed || Archive::objectCount(Fixture::ARRAY_ID) != int(FIXTURE_COUNT)) {
                state.SkipWithError("the fixtures were not created");
                break;
            }
            if (phase == 1)
                state.ResumeTiming();
            undo.baseStack()->undo();
            if (phase == 1)
                state.PauseTiming();
            if (phase == 2)
                state.ResumeTiming();
            undo.baseStack()->redo();
            if (phase == 2)
                state.PauseTiming();
            if (Archive::objectCount(Fixture::ARRAY_ID) != int(FIXTURE_COUNT))
                state.SkipWithError("the redo did not bring the fixtures back");
            PatchCache::instance()->clear();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateAndPatchThousandFixtures)
    ->ArgName("phase")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace create_and_patch_benchmark
