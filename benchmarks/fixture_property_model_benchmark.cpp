// Refreshing the fixture properties for 2,000 selected fixtures with 4,000 instances (two
// per fixture), as every commit to the fixture or instance arrays does while they are
// selected. Goal: under 20 ms per refresh in the Release build.
//
// Selecting those 2,000 fixtures until the properties pane has painted them. Goal: at most
// 25 ms in the Release build.
//
// Deciding, as the plan's menu of those 2,000 fixtures opens, whether Distribute would move
// any of them. Goal: under 5 ms in the Release build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/library_services.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "groups/group.h"
#include "gui_application.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "tests/placed_spots_test_support.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"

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
    placed_spots::addSpotsPlacedTwice(FIXTURE_COUNT, SPOT_KEY);
    UsageTracker::commitWithUsage(context);
}

// The application, the project's types, scratch user folders and the project of
// buildProject, made in that order (members start in the order they are declared).
struct BuiltProject
{
    static bool prepare()
    {
        ensureGuiApplication();
        bench::registerProjectTypes();
        useScratchUserFolders();
        return true;
    }
    static const OrvaneFlavourDefinition& flavour()
    {
        static const OrvaneFlavourDefinition definition;
        return definition;
    }
    bool prepared = prepare();
    bench::BenchProject project;
    bool built = (buildProject(), true);
};

// An engine over the built project, and the set of all its fixtures.
struct EngineOverProject : BuiltProject
{
    ZelvoAppEngine engine{nullptr, flavour()};
    SelectionManager::Bits fixtures = placed_spots::allFixtures();
};

// Phase 0: a refresh after a commit (the cache already holds the values); phase 1: the
// whole selection change, the DALI colour-temperature set included.
void BM_FixturePropertyModelRefresh(benchmark::State& state)
{
    EngineOverProject setup;
    ZelvoAppEngine& engine = setup.engine;
    const SelectionManager::Bits& fixtures = setup.fixtures;
    engine.editingContext().selectionManager()->selectFixtures(fixtures, SelectionManager::SelectExclusive);
    FixturePropertyModel* model = engine.workspaceServices().propertyModels()->fixturePropertyModel();
    const auto& selection = *engine.editingContext().selectionManager();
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

// The Distribute entries' state for the selected 4,000 instances, as the plan's fixture
// menu finds it each time it opens.
void BM_FixtureMenuDistributeEntries(benchmark::State& state)
{
    EngineOverProject setup;
    ZelvoAppEngine& engine = setup.engine;
    engine.editingContext().selectionManager()->selectFixtures(setup.fixtures, SelectionManager::SelectExclusive);
    FixturePropertyModel* model = engine.workspaceServices().propertyModels()->fixturePropertyModel();
    if (engine.editingContext().selectionManager()->selection(FixtureInstance::ARRAY_ID).count() !=
            size_t(2 * FIXTURE_COUNT) ||
        !model->value(FixturePropertyModel::Space).isValid()) {
        state.SkipWithError("the project was not selected as expected");
        return;
    }
    for (auto _ : state)
        model->updateDistributeActions();
    state.counters["fixtures"] = FIXTURE_COUNT;
}
BENCHMARK(BM_FixtureMenuDistributeEntries)->Unit(benchmark::kMillisecond);

using placed_spots::PaintWatcher;
using placed_spots::processUntilPainted;

// From the selection change of 2,000 fixtures (4,000 instances) on the Patch tab until the
// properties pane, shown at its own width in a 1000 px tall column, has painted the
// fixtures' page: the engine's whole selection fan-out, the page's editors, its layout and
// its paint. Each round first, untimed, clears the selection so that the pane shows "Nothing
// is selected" (argument 0), or selects one fixture so that the page shows it (argument 1).
void BM_FixturePropertiesPaneSelection(benchmark::State& state)
{
    EngineOverProject setup;
    ZelvoAppEngine& engine = setup.engine;
    const SelectionManager::Bits& fixtures = setup.fixtures;
    engine.workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);

    PropertiesWidget pane(engine.editingContext(), engine.workspaceServices(),
                          engine.canvasServices().fixtureOrderEditor(), *engine.libraryServices().presetLibrary(),
                          *engine.simulationServices().timelineElementPainter());
    // As the main window does, last in the selection's fan-out.
    QObject::connect(engine.editingContext().selectionManager(), &SelectionManager::selectionChanged, &pane,
                     [&pane] { pane.updatePage(); });
    pane.resize(pane.width(), 1000);
    pane.show();
    PaintWatcher watcher;
    pane.fixturePage()->installEventFilter(&watcher);
    ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
    SelectionManager::Bits first(FixturePropertyModel::FIXTURE_BITS);
    first.set(fixtures.find_first());
    const auto clear = [&] {
        if (state.range(0) == 0)
            selection.clearSelection(Fixture::ARRAY_ID);
        else
            selection.selectFixtures(first, SelectionManager::SelectExclusive);
        for (int round = 0; round < 20; ++round)
            QApplication::processEvents();
        watcher.painted = false;
    };
    clear();

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        selection.selectFixtures(fixtures, SelectionManager::SelectExclusive);
        const bool painted = processUntilPainted(watcher);
        const auto end = std::chrono::steady_clock::now();
        if (!painted || selection.selection(FixtureInstance::ARRAY_ID).count() != size_t(2 * FIXTURE_COUNT) ||
            pane.stack()->currentPage() != pane.fixturePage()) {
            state.SkipWithError("the pane did not show the selected fixtures");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        clear();
    }
    state.counters["fixtures"] = FIXTURE_COUNT;

    // The painted pane, for comparing what is shown before and after a change.
    const QByteArray folder = qgetenv("KORVEL_BENCHMARK_PICTURES");
    if (!folder.isEmpty()) {
        selection.selectFixtures(fixtures, SelectionManager::SelectExclusive);
        processUntilPainted(watcher);
        QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        pane.render(&image);
        image.save(QStringLiteral("%1/fixture_properties_pane_%2.png")
                       .arg(QString::fromLocal8Bit(folder))
                       .arg(state.range(0)));
    }
    pane.fixturePage()->removeEventFilter(&watcher);
}
BENCHMARK(BM_FixturePropertiesPaneSelection)->ArgName("from")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace fixture_property_model_benchmark
