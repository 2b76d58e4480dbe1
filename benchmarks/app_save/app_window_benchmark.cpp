// Speed of what the user waits for in the main window itself, on the application object made
// as its tests make it (offscreen, off every network): here, selecting thousands of fixtures
// on the plan until the properties pane has painted them.

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_app.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/edit_context.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "tests/placed_spots_test_support.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"

namespace app_window_benchmark {

constexpr int kFixtures = 2000;
const FixtureModelKey kSpotKey(7, 2, 0);

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

double msBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void settle()
{
    for (int round = 0; round < 50; ++round)
        QApplication::processEvents();
}

// Ctrl+A on the plan of a new project with 2,000 spots placed twice (4,000 items), the main
// window at 1600 x 1000 on the Patch tab, until the properties pane has painted the fixtures'
// page. Measured per round: the key press itself (the plan's Select All, the selection and
// every receiver it calls at once) and the rest until the paint (what they posted, the page's
// layout and the paint), so the counters say where the time goes. Each round first clears the
// selection, untimed, so that the pane shows "Nothing is selected".
void BM_WindowSelectAllFixturesOnThePlan(benchmark::State& state)
{
    app().setQuitOnLastWindowClosed(false);
    if (!app().onNewProject()) {
        state.SkipWithError("no new project");
        return;
    }
    ZelvoAppEngine& engine = *app().engine();
    ZelvoGui& window = *app().mainWindow();
    ZelvoStateMachine::flushQueuedCalls(engine.editingContext().stateMachine());
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        placed_spots::addSpotsPlacedTwice(kFixtures, kSpotKey);
        UsageTracker::commitWithUsage(context);
    }
    engine.workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    ZelvoStateMachine::flushQueuedCalls(engine.editingContext().stateMachine());
    window.resize(1600, 1000);
    window.show();
    settle();

    ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
    PropertiesWidget& pane = *window.propertiesWidget();
    placed_spots::PaintWatcher watcher;
    pane.fixturePage()->installEventFilter(&watcher);
    QWidget* plan = window.planView();

    std::vector<double> keyMs;
    std::vector<double> restMs;
    for (auto _ : state) {
        state.PauseTiming();
        selection.clearArray(-1);
        selection.publishChanges();
        settle();
        plan->setFocus();
        watcher.painted = false;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(plan, Qt::Key_A, Qt::ControlModifier);
        const auto keyDone = std::chrono::steady_clock::now();
        const bool painted = placed_spots::processUntilPainted(watcher);
        const auto end = std::chrono::steady_clock::now();
        if (!painted || selection.selection(FixtureInstance::ARRAY_ID).count() != size_t(2 * kFixtures)
            || pane.stack()->currentPage() != pane.fixturePage()) {
            state.SkipWithError("the pane did not show the selected fixtures");
            break;
        }
        state.SetIterationTime(msBetween(start, end) / 1000.0);
        keyMs.push_back(msBetween(start, keyDone));
        restMs.push_back(msBetween(keyDone, end));
    }
    pane.fixturePage()->removeEventFilter(&watcher);
    if (!keyMs.empty()) {
        std::sort(keyMs.begin(), keyMs.end());
        std::sort(restMs.begin(), restMs.end());
        state.counters["key_press_median_ms"] = keyMs[keyMs.size() / 2];
        state.counters["until_paint_median_ms"] = restMs[restMs.size() / 2];
    }
    state.counters["fixtures"] = kFixtures;

    selection.clearArray(-1);
    selection.publishChanges();
    app().setProjectModified(false);
    app().canCloseProject();
    settle();
}
BENCHMARK(BM_WindowSelectAllFixturesOnThePlan)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace app_window_benchmark
