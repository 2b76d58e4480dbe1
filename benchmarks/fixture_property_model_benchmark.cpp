// Refreshing the fixture properties for 2,000 selected fixtures with 4,000 instances (two
// per fixture), as every commit to the fixture or instance arrays does while they are
// selected. Goal: under 20 ms per refresh in the Release build.

#include <benchmark/benchmark.h>

#include <vector>

#include <QtCore/QTemporaryDir>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "commands/operations/fixture_patch_operations.h"
#include "groups/group.h"
#include "gui_application.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"

namespace fixture_property_model_benchmark {

constexpr int FIXTURE_COUNT = 2000;
constexpr FixtureModelKey SPOT_KEY(7, 2, 0);

void useScratchUserFolders()
{
    static QTemporaryDir folder;
    qputenv("HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
}

// Root groups, one space and 2,000 spots placed twice each in it.
void buildProject()
{
    Archive::EditContext context;
    UsageTracker::getOrCreateAll();
    for (const Archive::ObjectId id : {Group::ALL_GROUPS, Group::ALL_FIXTURES, Group::ALL_PIXEL_MATRICES}) {
        auto root = Archive::ObjectPtr<Group>::fromNewObject(new Group());
        root->setKind(GroupKind::BuiltIn);
        Archive::ObjectId stored = id;
        Archive::add(Group::ARRAY_ID, stored, root);
    }
    auto type = Archive::create<FixtureModel>();
    type->spec.key = SPOT_KEY;
    type->spec.name = QStringLiteral("Spot");
    type->spec.modelClass = ModelClassLed;
    type->elements.resize(1);
    type->elements[0].patchPoints = {PatchPointData(0, 3)};
    UsageTracker::updateFixtureModel(*type);
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 10000, 10000)), -1);

    std::vector<QPoint> positions;
    for (int i = 0; i < FIXTURE_COUNT; ++i)
        positions.emplace_back(100 + (i % 50) * 150, 100 + (i / 50) * 150);
    PellixOperations::FixtureCreation creation;
    PellixOperations::FixtureDescription description;
    ZelvoOperations::describeFixtureType(SPOT_KEY, description);
    description.userNumber = 1;
    PellixOperations::InstancePlacement placement;
    placement.spaceId = space;
    PellixOperations::TimelineBuildMap builds;
    PellixOperations::createFixtures(creation, positions, description, placement, {}, builds);
    for (size_t i = 0; i < creation.fixtures.size(); ++i)
        PellixOperations::createFixtureInstance(creation.fixtures[i].fixtureId, positions[i] + QPointF(40, 40),
                                                placement);
    UsageTracker::commitWithUsage(context);
}

// Phase 0: a refresh after a commit (the cache already holds the values); phase 1: the
// whole selection change, the DALI colour-temperature set included.
void BM_FixturePropertyModelRefresh(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    useScratchUserFolders();
    static const OrvaneFlavourDefinition flavour;
    bench::BenchProject project;
    buildProject();
    ZelvoAppEngine engine(nullptr, flavour);
    SelectionManager::Bits fixtures(FixturePropertyModel::FIXTURE_BITS);
    for (auto it = Archive::iterate<Fixture>(); it.advance();)
        fixtures.set(it.current().objectId());
    engine.selectionManager()->selectFixtures(fixtures, SelectionManager::SelectExclusive);
    FixturePropertyModel* model = engine.propertyModels()->fixturePropertyModel();
    const auto& selection = *engine.selectionManager();
    if (selection.selection(Fixture::ARRAY_ID).count() != size_t(FIXTURE_COUNT) ||
        selection.selection(FixtureInstance::ARRAY_ID).count() != size_t(2 * FIXTURE_COUNT) ||
        !model->value(FixturePropertyModel::Space).isValid()) {
        state.SkipWithError("the project was not selected as expected");
        return;
    }
    IdChangeSet changes;
    changes.arrays()[Fixture::ARRAY_ID] = selection.selection(Fixture::ARRAY_ID);
    for (auto _ : state) {
        if (state.range(0) == 0)
            model->refresh();
        else
            model->onSelectionChanged(IdChangeSet(), changes);
    }
    state.counters["fixtures"] = FIXTURE_COUNT;
}
BENCHMARK(BM_FixturePropertyModelRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace fixture_property_model_benchmark
