// Speed of what the user waits for in the main window itself, on the application object made
// as its tests make it (offscreen, off every network): here, selecting thousands of fixtures
// on the plan until the properties pane has painted them, in a project made in the process
// and in one opened from its file as the user opens it.

#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "headline_project_file.h"
#include "large_programming.h"
#include "window_timing.h"
#include "commands/operations/fixture_patch_operations.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"
#include "tests/placed_spots_test_support.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"

namespace app_window_benchmark {

using namespace window_timing;

constexpr int kFixtures = 2000;
const FixtureModelKey kSpotKey(7, 2, 0);

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

// Shows the window and makes it the active one, as the user's window is: the plan's Select
// All is a window shortcut. On a real X server both are answers that take a moment to come
// back (waited for on the wall clock, which a benchmark may).
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    settle();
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
    showActive(window);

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
        state.counters["key_press_median_ms"] = medianOf(keyMs);
        state.counters["until_paint_median_ms"] = medianOf(restMs);
    }
    state.counters["fixtures"] = kFixtures;

    selection.clearArray(-1);
    selection.publishChanges();
    app().setProjectModified(false);
    app().canCloseProject();
    settle();
}
BENCHMARK(BM_WindowSelectAllFixturesOnThePlan)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The headline project's fixtures, in the caller's open edit after the usage index is made:
// 2,000 fixtures of one type with four 16-bit parameters (intensity, cyan, magenta and
// yellow) on eight channels, each placed once on the plan of one space in rows of 50. Their
// ids, in number order.
std::vector<int32_t> addHeadlineFixtures()
{
    const FixtureModelKey key(7, 3, 0);
    auto type = Archive::create<FixtureModel>();
    type->spec.key = key;
    type->spec.name = QStringLiteral("CMY wash");
    type->spec.modelClass = ModelClassLed;
    type->elements = {bench::fourSixteenBitParameters()};
    UsageTracker::updateFixtureModel(*type);

    const placed_spots::PlacedInGrid grid = placed_spots::placeInGrid(kFixtures, key);
    std::vector<int32_t> ids;
    for (const PellixOperations::CreatedFixture& created : grid.creation.fixtures)
        ids.push_back(int32_t(created.fixtureId));
    return ids;
}

// The headline project's patch, in the caller's open edit: the fixtures 63 a universe on
// 32 Art-Net universes of four controllers, eight channels each.
void patchHeadlineFixtures(const std::vector<int32_t>& fixtures)
{
    constexpr size_t kElementsPerUniverse = 63;
    constexpr size_t kUniversesPerController = 8;
    constexpr uint16_t kChannelsPerElement = 8;
    const size_t universes = (fixtures.size() + kElementsPerUniverse - 1) / kElementsPerUniverse;
    std::vector<Archive::ObjectId> controllers;
    for (size_t c = 0; c < (universes + kUniversesPerController - 1) / kUniversesPerController; ++c) {
        auto controller = Archive::create<Controller>();
        controller->setKind(1);
        controllers.push_back(controller->objectId());
    }
    for (size_t u = 0; u < universes; ++u) {
        auto* universe = new Universe(uint32_t(controllers[u / kUniversesPerController]),
                                      UniverseAddress(UniverseAddress::ArtNet, uint32_t(u)));
        for (size_t k = 0; k < kElementsPerUniverse && u * kElementsPerUniverse + k < fixtures.size(); ++k) {
            const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtures[u * kElementsPerUniverse + k]));
            universe->insertPatchRecord(
                PatchRecord(fixture->elementIds.at(0), 0, uint16_t(k * kChannelsPerElement), kChannelsPerElement));
        }
        Archive::ObjectPtr<Universe> handle = Archive::ObjectPtr<Universe>::fromNewObject(universe);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(Universe::ARRAY_ID, id, handle);
    }
}

// The headline project saved by the application into a folder of its own (its fixtures,
// their patch and the large project's programming: about 7.6 MB of file), the file dialog
// answered with its file and every message box noted instead of shown.
class SavedHeadlineProject
{
public:
    // Saved as `path` where one is given, else in a scratch folder of its own.
    explicit SavedHeadlineProject(bool withProgramming = false, const QString& path = QString())
        : m_withProgramming(withProgramming)
    {
        m_path = path.isEmpty() ? m_dir.filePath(QStringLiteral("Headline.vnproj")) : path;
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) { return QStringList{m_path}; });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { m_messages.append(box.text()); });
    }
    ~SavedHeadlineProject()
    {
        close();
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }
    SavedHeadlineProject(const SavedHeadlineProject&) = delete;
    SavedHeadlineProject& operator=(const SavedHeadlineProject&) = delete;

    // Makes the project as a new one, saves it and closes it; false with the reason in the
    // benchmark's error when that failed.
    bool write(benchmark::State& state)
    {
        const QString failure = write();
        if (failure.isEmpty())
            return true;
        state.SkipWithError(qPrintable(failure));
        return false;
    }
    // The same, with the reason as its answer: empty when the project was saved.
    QString write()
    {
        if (!app().onNewProject())
            return QStringLiteral("no new project");
        ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
        std::vector<int32_t> fixtures;
        {
            Archive::EditContext context;
            UsageTracker::getOrCreateAll();
            fixtures = addHeadlineFixtures();
            UsageTracker::commitWithUsage(context);
        }
        if (fixtures.size() != size_t(kFixtures))
            return QStringLiteral("the fixtures were not made");
        {
            Archive::EditContext context;
            patchHeadlineFixtures(fixtures);
            context.commit();
        }
        if (m_withProgramming)
            large_programming::addTo(std::vector<Archive::ObjectId>(fixtures.begin(), fixtures.end()),
                                     Archive::currentDatabase());
        settle();
        const bool saved = app().saveProject();
        close();
        if (saved && m_messages.isEmpty())
            return QString();
        return m_messages.isEmpty() ? QStringLiteral("save failed") : m_messages.join(QLatin1Char('\n'));
    }
    // File > Open of the file, as the user chooses it.
    bool open(benchmark::State& state)
    {
        KorvelApp::openAction->trigger();
        return succeeded(state, app().project() != nullptr, "open failed");
    }
    const QString& path() const { return m_path; }
    void close()
    {
        if (!app().project())
            return;
        ZelvoSelectionManager& selection = *app().engine()->editingContext().selectionManager();
        selection.clearArray(-1);
        selection.publishChanges();
        app().setProjectModified(false);
        app().canCloseProject();
        settle();
    }

private:
    bool succeeded(benchmark::State& state, bool ok, const char* failure)
    {
        if (ok && m_messages.isEmpty())
            return true;
        state.SkipWithError(m_messages.isEmpty() ? failure : qPrintable(m_messages.join(QLatin1Char('\n'))));
        return false;
    }

    bool m_withProgramming;
    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_messages;
};

QString saveHeadlineProjectAs(const QString& path, bool withProgramming)
{
    app().setQuitOnLastWindowClosed(false);
    SavedHeadlineProject file(withProgramming, path);
    return file.write();
}

// The user's case from the landing page: the main window at 1600 x 1000 on the Home tab,
// File > Open of the saved headline project (argument 0: its fixtures and patch; 1: with the
// large project's programming as well) through the application's action (the file dialog answered,
// the progress shown over the window), and Ctrl+A on the plan the moment the open
// returns (the selection turns the window to the Patch tab), timed until the properties
// pane has painted the fixtures' page. Each run opens
// the file anew from the landing page; its manual time is that first selection, and the
// open is measured in the same run, since the two share their first-time work. The
// counters tell apart: the very first selection of the process and the first after each
// open (with the press alone, and until the page's paint starts); the selections after it
// (five a run, each from nothing selected; wall clock and this thread's processor time);
// and the open itself, until File > Open returns and until the plan has painted the
// opened project, the first of the process apart (it makes what the window keeps for later
// opens). The first of the process is the one a user meets after starting the
// program only when this benchmark runs alone
// (--benchmark_filter=BM_WindowFirstSelectAllAfterOpen): the others before it warm the
// same caches.
void BM_WindowFirstSelectAllAfterOpen(benchmark::State& state)
{
    constexpr int kLaterSelections = 5;
    app().setQuitOnLastWindowClosed(false);
    SavedHeadlineProject file(state.range(0) == 1);
    if (!file.write(state))
        return;
    ZelvoGui& window = *app().mainWindow();
    window.resize(1600, 1000);
    showActive(window);

    PropertiesWidget& pane = *window.propertiesWidget();
    FirstPaint fixturePage([&pane](const QObject* watched) { return watched == pane.fixturePage(); });
    FirstPaint plan([&window](const QObject* watched) {
        auto* view = qobject_cast<QAbstractScrollArea*>(window.planView());
        return watched == (view ? view->viewport() : window.planView());
    });

    std::vector<double> firstMs;
    std::vector<double> firstCpuMs;
    std::vector<double> firstKeyMs;
    std::vector<double> firstUntilPaintStartsMs;
    std::vector<double> laterMs;
    std::vector<double> laterCpuMs;
    std::vector<double> openMs;
    std::vector<double> openPaintedMs;
    double firstOfProcessMs = -1;
    double firstOfProcessCpuMs = -1;
    double openFirstOfProcessMs = -1;
    for (auto _ : state) {
        settle();
        plan.arm();
        const auto openStart = std::chrono::steady_clock::now();
        if (!file.open(state))
            break;
        const auto opened = std::chrono::steady_clock::now();
        plan.note(opened);

        // At once, as the user presses it on the plan. (The open may paint the page unseen.)
        fixturePage.arm();
        ZelvoAppEngine& engine = *app().engine();
        ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
        QWidget* planView = window.planView();
        planView->setFocus();
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(planView, Qt::Key_A, Qt::ControlModifier);
        const auto keyDone = std::chrono::steady_clock::now();
        const bool painted = processUntilPainted({&fixturePage}, {&plan});
        const double ms = msBetween(start, std::chrono::steady_clock::now());
        const double cpuMs = threadCpuMs() - cpuStart;
        bool shown = painted && selection.selection(FixtureInstance::ARRAY_ID).count() == size_t(kFixtures)
                     && pane.stack()->currentPage() == pane.fixturePage();
        if (shown) {
            state.SetIterationTime(ms / 1000.0);
            firstMs.push_back(ms);
            firstCpuMs.push_back(cpuMs);
            firstKeyMs.push_back(msBetween(start, keyDone));
            firstUntilPaintStartsMs.push_back(msBetween(start, fixturePage.started()));
            openMs.push_back(msBetween(openStart, opened));
            if (plan.painted())
                openPaintedMs.push_back(msBetween(openStart, plan.seen()));
            if (firstOfProcessMs < 0) {
                firstOfProcessMs = ms;
                firstOfProcessCpuMs = cpuMs;
                openFirstOfProcessMs = msBetween(openStart, plan.painted() ? plan.seen() : opened);
            }
        }

        for (int press = 0; press < kLaterSelections && shown; ++press) {
            selection.clearArray(-1);
            selection.publishChanges();
            settle();
            planView->setFocus();
            fixturePage.arm();
            const double laterCpuStart = threadCpuMs();
            const auto laterStart = std::chrono::steady_clock::now();
            QTest::keyClick(planView, Qt::Key_A, Qt::ControlModifier);
            shown = processUntilPainted({&fixturePage})
                    && selection.selection(FixtureInstance::ARRAY_ID).count() == size_t(kFixtures)
                    && pane.stack()->currentPage() == pane.fixturePage();
            laterMs.push_back(msBetween(laterStart, std::chrono::steady_clock::now()));

            laterCpuMs.push_back(threadCpuMs() - laterCpuStart);
        }
        const size_t selected = selection.selection(FixtureInstance::ARRAY_ID).count();
        file.close();
        if (!shown) {
            state.SkipWithError(selected == 0 ? "Ctrl+A on the plan selected nothing"
                                              : "the pane did not show the selected fixtures");
            break;
        }
    }
    state.counters["first_of_process_ms"] = firstOfProcessMs;
    state.counters["first_of_process_cpu_ms"] = firstOfProcessCpuMs;
    state.counters["first_median_ms"] = medianOf(firstMs);
    state.counters["first_median_cpu_ms"] = medianOf(firstCpuMs);
    state.counters["first_key_press_median_ms"] = medianOf(firstKeyMs);
    state.counters["first_until_paint_starts_median_ms"] = medianOf(firstUntilPaintStartsMs);
    state.counters["later_median_ms"] = medianOf(laterMs);
    state.counters["later_median_cpu_ms"] = medianOf(laterCpuMs);
    state.counters["open_median_ms"] = medianOf(openMs);
    state.counters["open_until_plan_painted_median_ms"] = medianOf(openPaintedMs);
    state.counters["open_first_of_process_ms"] = openFirstOfProcessMs;
    state.counters["fixtures"] = kFixtures;
    state.counters["file_MB"] = double(QFileInfo(file.path()).size()) / 1e6;
}
BENCHMARK(BM_WindowFirstSelectAllAfterOpen)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace app_window_benchmark
