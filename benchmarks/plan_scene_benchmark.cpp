/*
 * Measures three costs of a PlanScene that holds a large regular plan: building it, painting all
 * of it, and finding the items at a point. Each benchmark calls ensureGuiApplication() first and
 * then works on a scene of its own from buildPlan(). The build is timed in the first benchmark
 * only; the other two do it before their loops.
 */
#include "korvel_widgets/canvas/plan_scene.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>

#include "gui_application.h"

namespace plan_scene_benchmark {

constexpr int itemsPerRow = 100;
constexpr int itemCount = itemsPerRow * itemsPerRow;

// A plan of 10,000 fixtures, 40 units square, on a 100-unit pitch, with a line grid.
std::unique_ptr<PlanScene> buildPlan()
{
    auto scene = std::make_unique<PlanScene>();
    scene->setSceneRect(0, 0, itemsPerRow * 100, itemsPerRow * 100);
    scene->setBackgroundColour(Qt::white);
    scene->setGridStyle(PlanScene::GridLines);
    scene->setGridSpacing(100);
    scene->setGridSubdivisions(5);
    // Width 0 makes a cosmetic pen: the outline stays one pixel wide at any scale.
    const QPen pen(Qt::black, 0);
    const QBrush brush(QColor(255, 200, 0));
    for (int i = 0; i < itemCount; ++i) {
        auto* item = scene->addRect(0, 0, 40, 40, pen, brush);
        // Item 205 lands in column 5, row 2, at (530, 230); the 30 centres the square in its cell.
        item->setPos((i % itemsPerRow) * 100 + 30, (i / itemsPerRow) * 100 + 30);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
    }
    return scene;
}

void BM_PlanSceneBuild(benchmark::State& state)
{
    ensureGuiApplication();
    for (auto _ : state) {
        auto scene = buildPlan();
        // The item index is built at the first query; a plan is not usable before.
        benchmark::DoNotOptimize(scene->items(QPointF(50, 50)));
        // Without the pause, destroying the items would count as build time.
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_PlanSceneBuild)->Unit(benchmark::kMillisecond);

void BM_PlanSceneFullRepaint(benchmark::State& state)
{
    ensureGuiApplication();
    auto scene = buildPlan();
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        // Scales 10,000 units to 1,000 pixels, so a fixture covers about 4 x 4 pixels.
        scene->render(&painter, QRectF(image.rect()), scene->sceneRect());
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_PlanSceneFullRepaint)->Unit(benchmark::kMillisecond);

void BM_PlanSceneHitTest(benchmark::State& state)
{
    ensureGuiApplication();
    auto scene = buildPlan();
    // Spends the index-building first query outside the timed loop.
    scene->items(QPointF(0, 0));
    // Step 1 gives (37, 53), on the first fixture; step 2 gives (74, 106), between fixtures.
    int step = 0;
    for (auto _ : state) {
        // Points on and between fixtures across the plan.
        const QPointF point((step * 37) % (itemsPerRow * 100), (step * 53) % (itemsPerRow * 100));
        benchmark::DoNotOptimize(scene->items(point));
        ++step;
    }
}
BENCHMARK(BM_PlanSceneHitTest)->Unit(benchmark::kMicrosecond);

} // namespace plan_scene_benchmark
