#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "appengine/services/canvas_services.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "gui_application.h"
#include "models/fixture_filter_model.h"
#include "models/space_filter_models.h"
#include "models/zelvo_item_models.h"
#include "output/fixture.h"
#include "stream/bitvector.h"
#include "tests/helper_context_test_support.h"
#include "widgets/browser.h"
#include "widgets/browser_item_delegates.h"
#include "widgets/style/space_child_item_delegate.h"

// The browser's fixture list over 2,000 fixtures, built as the browser builds it (fixture
// filter, sort by space depth and number, editing proxy, card delegate). Goals: a change of
// the filter (one keystroke of a search narrowing the fixtures) is shown in under 30 ms,
// and scrolling by a page of rows and painting it in under 16 ms.
namespace browser_fixture_list_benchmark {

constexpr int fixtureCount = 2000;

struct FixtureList
{
    FixtureList()
    {
        Archive::EditContext context;
        for (int i = 0; i < fixtureCount; ++i) {
            auto fixture = Archive::create<Fixture>();
            fixture->userId = UserObjectId(i + 1, QStringLiteral("Fixture %1").arg(i + 1));
        }
        context.commit();
        fixtures.populate();
        filter.setSourceModel(&fixtures);
        sort.setSourceModel(&filter);
        sort.setFirstRole(ZelvoItemModels::Fixtures::SpaceDepthRole);
        sort.setThirdRole(ZelvoItemModels::Fixtures::NumberRole);
        sort.setDynamicSortFilter(true);
        sort.sort(0, Qt::AscendingOrder);
        edit.setSourceModel(&sort);
        view.setModel(&edit);
        delegate.depthRole = ZelvoItemModels::Fixtures::SpaceDepthRole;
        delegate.stripeColourRole = ZelvoItemModels::Fixtures::SpaceColourRole;
        delegate.outlineRole = ZelvoItemModels::Fixtures::HoveredRole;
        view.setItemDelegate(&delegate);
        view.resize(280, 720);
        view.show();
        QApplication::processEvents();
    }
    void paint()
    {
        view.viewport()->repaint();
    }

    ZelvoItemModels::Fixtures fixtures{ObjectListServices()};
    FixtureFilterModel filter;
    SpaceChildSortModel sort;
    EditBrowserItemProxyModel edit;
    // Nothing under the list is hovered, dragged or opened: a context without an engine, and
    // no canvas.
    helper_context_test::EditingContextFixture editing;
    CanvasServices canvas{CanvasServices::Members{}};
    BrowserItemView view{BrowserItemView::FixtureList, editing.editing, canvas, {}};
    SpaceChildItemDelegate delegate;
};

// Every keystroke narrows or widens the shown fixtures; each round alternates two sets.
void BM_BrowserFixtureFilterKeystroke(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    FixtureList list;
    bitvector narrow(fixtureCount + 1);
    bitvector wide(fixtureCount + 1);
    for (int i = 1; i <= fixtureCount; ++i) {
        wide.set(size_t(i));
        if (i % 10 == 1)
            narrow.set(size_t(i));
    }
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        list.filter.setFixtureFilter(toggle ? narrow : wide);
        list.paint();
        benchmark::DoNotOptimize(list.edit.rowCount());
    }
    state.counters["rows_wide"] = double(fixtureCount);
}
BENCHMARK(BM_BrowserFixtureFilterKeystroke)->Unit(benchmark::kMillisecond);

// Page down through the list and paint what shows, wrapping at the end.
void BM_BrowserFixtureListScrollPage(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    FixtureList list;
    QScrollBar* bar = list.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list.paint();
    }
    if (list.edit.rowCount() != fixtureCount)
        state.SkipWithError("not every fixture was listed");
}
BENCHMARK(BM_BrowserFixtureListScrollPage)->Unit(benchmark::kMillisecond);

} // namespace browser_fixture_list_benchmark
