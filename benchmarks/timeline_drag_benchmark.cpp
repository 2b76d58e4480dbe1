// The timeline editor's element area under a drag: 300 rows with elements on every row and
// snapping on. Each step moves the pointer, lets the editor snap the drag and paints the
// visible rows, as one mouse move does; the p95 of these steps should stay under 16 ms
// (one frame). A stored timeline holds at most 16,384 elements, so the rows carry 50 each
// (15,000 in all). Each step also reports how many row caches it rebuilt: a drag shows the
// moved elements over the rows' caches and rebuilds none, a committed move rebuilds at most
// the rows the moved element leaves and enters (two). The first paint of 10,000 elements,
// with every row cache cold, is reported separately.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "gui_application.h"
#include "programming/timeline.h"
#include "ru_dev/operations/timeline_operations.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "ru_dev/timeline/timescale_model.h"
#include "widgets/scene/timeline/timeline_widget.h"

namespace timeline_drag_benchmark {

using std::chrono::milliseconds;

constexpr int ROW_HEIGHT = 24;
constexpr int ELEMENT_MS = 1000;
constexpr int GAP_MS = 500;

class BenchRows : public TimelineRowModel
{
public:
    explicit BenchRows(int rows) : m_rows(rows) {}

protected:
    std::vector<FixOrGroupKey> rowKeys() override
    {
        std::vector<FixOrGroupKey> keys;
        for (int i = 0; i < m_rows; ++i)
            keys.push_back(FixOrGroupKey::space(uint16_t(i + 1)));
        return keys;
    }

private:
    int m_rows;
};

class SnappingEditor : public TimelineElEditor
{
public:
    using TimelineElEditor::TimelineElEditor;
    bool isSnapEnabled() const override { return true; }
};

// A timeline of `rows` rows with `perRow` elements each; answers its id.
int32_t buildTimeline(int rows, int perRow)
{
    Archive::EditContext context;
    UsageTracker::getOrCreateAll();
    auto timeline = Archive::create<Timeline>();
    PellixOperations::setTimelineLength(*timeline, perRow * (ELEMENT_MS + GAP_MS) + GAP_MS);
    TimelineBuilder::Operations builds;
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < perRow; ++i) {
            TimelineEl el;
            el.linkedRows = {FixOrGroupKey::space(uint16_t(row + 1))};
            const int32_t start = GAP_MS + i * (ELEMENT_MS + GAP_MS);
            PellixOperations::addTimelineElement(*timeline, el, start, start + ELEMENT_MS, 0, 0, -1, -1, QString(),
                                                 builds);
        }
    }
    const auto id = int32_t(timeline->objectId());
    context.commit();
    return id;
}

struct Area
{
    Area(int rows, int perRow) : rowModel(rows), editor(&rowModel)
    {
        rowModel.setTimeline(buildTimeline(rows, perRow));
        const int64_t length = rowModel.timelineLength().count();
        timescale.setLength(length);
        timescale.setRange(0, std::min<int64_t>(length, 30000));
        widget = std::make_unique<TimelineWidget>(&rowModel, &editor, nullptr, &timescale, &cursor, ROW_HEIGHT);
        widget->resize(1200, ROW_HEIGHT * 40);
        image = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint()
    {
        QPainter painter(&image);
        widget->render(&painter);
    }

    BenchRows rowModel;
    SnappingEditor editor;
    TimescaleModel timescale;
    TimeCursor cursor;
    std::unique_ptr<TimelineWidget> widget;
    QImage image;
};

void reportSteps(benchmark::State& state, std::vector<double>& steps, uint64_t mostRowBuilds)
{
    std::sort(steps.begin(), steps.end());
    if (!steps.empty())
        state.counters["p95_ms"] = steps[std::min(steps.size() - 1, size_t(double(steps.size()) * 0.95))];
    state.counters["row_caches_rebuilt_max"] = double(mostRowBuilds);
}

void BM_TimelineDragMoveToPaint(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    Area area(300, 50);
    // The drag holds one element of row 10; the pointer sweeps back and forth across it.
    const FixOrGroupKey key = FixOrGroupKey::space(11);
    const int32_t element = area.rowModel.elementAt(key, milliseconds(GAP_MS + 5 * (ELEMENT_MS + GAP_MS) + 100));
    Hit hit = area.rowModel.hitTest(key, milliseconds(GAP_MS + 5 * (ELEMENT_MS + GAP_MS) + 500),
                                    area.widget->mapper().pixelsPerMs());
    if (element < 0 || !hit.valid) {
        state.SkipWithError("no element to drag");
        return;
    }
    area.editor.beginDrag(hit);
    // Snapping builds each row's cache on its first use; that is not a rebuild of a move.
    area.editor.updateDrag(milliseconds(0), area.widget->mapper().pixelsPerMs());
    area.paint();
    std::vector<double> steps;
    uint64_t mostRowBuilds = 0;
    int step = 0;
    for (auto _ : state) {
        const uint64_t builds = area.rowModel.rowBuildCount();
        const auto begin = std::chrono::steady_clock::now();
        const int64_t delta = (step++ % 40 - 20) * 37;
        area.editor.updateDrag(milliseconds(delta), area.widget->mapper().pixelsPerMs());
        area.paint();
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        mostRowBuilds = std::max(mostRowBuilds, area.rowModel.rowBuildCount() - builds);
    }
    area.editor.cancelDrag();
    reportSteps(state, steps, mostRowBuilds);
    state.counters["elements"] = double(area.rowModel.elementCount());
}
BENCHMARK(BM_TimelineDragMoveToPaint)->Unit(benchmark::kMillisecond)->Iterations(400);

// The drop of a drag: the move command changes the stored timeline and tells the row model
// which elements moved, and the next paint rebuilds only their rows.
void BM_TimelineCommittedMoveToPaint(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    Area area(300, 50);
    const FixOrGroupKey key = FixOrGroupKey::space(11);
    const int32_t start = GAP_MS + 5 * (ELEMENT_MS + GAP_MS);
    const int32_t element = area.rowModel.elementAt(key, milliseconds(start + 100));
    if (element < 0) {
        state.SkipWithError("no element to move");
        return;
    }
    area.paint();
    QUndoStack stack;
    std::vector<double> steps;
    uint64_t mostRowBuilds = 0;
    int step = 0;
    for (auto _ : state) {
        const uint64_t builds = area.rowModel.rowBuildCount();
        const auto begin = std::chrono::steady_clock::now();
        // Back and forth inside the gaps on either side, so every move is allowed.
        const int32_t to = start + ((step++ % 2) == 0 ? 37 : -37);
        auto* command = new MoveTimelineElCommand(area.rowModel.timelineId(), {{unsigned(element), to}}, -1);
        command->setCallback(&area.rowModel);
        stack.push(command);
        area.paint();
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        mostRowBuilds = std::max(mostRowBuilds, area.rowModel.rowBuildCount() - builds);
    }
    reportSteps(state, steps, mostRowBuilds);
    if (mostRowBuilds > 2)
        state.SkipWithError("a move rebuilt more than the two touched rows");
}
BENCHMARK(BM_TimelineCommittedMoveToPaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TimelineFirstPaintOf10000Elements(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    // 40 rows fill the view; 250 elements each, every one inside the window.
    Area area(40, 250);
    area.timescale.setRange(0, area.rowModel.timelineLength().count());
    const int32_t timelineId = area.rowModel.timelineId();
    for (auto _ : state) {
        state.PauseTiming();
        // Cold caches, as after opening the scene.
        area.rowModel.setTimeline(timelineId);
        state.ResumeTiming();
        area.paint();
    }
    state.counters["elements"] = double(area.rowModel.elementCount());
}
BENCHMARK(BM_TimelineFirstPaintOf10000Elements)->Unit(benchmark::kMillisecond);

} // namespace timeline_drag_benchmark
