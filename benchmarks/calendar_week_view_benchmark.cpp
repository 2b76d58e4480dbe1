#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QRandomGenerator>
#include <QtWidgets/QApplication>

#include "model/date_mapper.h"
#include "views/column_view.h"
#include "views/view_geometry.h"
#include "gui_application.h"

namespace calendar_week_view_benchmark {

constexpr int instanceCount = 2000;

class WeekView : public Scheduling::AbstractColumnView
{
public:
    WeekView()
    {
        setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
        showDate(QDate(2026, 3, 4));
        resize(900, 700);
    }
    void buildLayout(Scheduling::ViewLayout& layout) override { layout.addMajorColumns(columnCount(), 1); }
};

std::vector<Scheduling::Instance> weekOfInstances(const QDate& first)
{
    QRandomGenerator random(62);
    std::vector<Scheduling::Instance> instances;
    for (int i = 0; i < instanceCount; ++i) {
        const QDateTime start(first.addDays(random.bounded(7)), QTime(random.bounded(24), random.bounded(60)), Qt::UTC);
        instances.emplace_back(i, start, 60 * (15 + random.bounded(180)));
    }
    return instances;
}

void BM_WeekViewBuild(benchmark::State& state)
{
    ensureGuiApplication();
    WeekView view;
    const auto instances = weekOfInstances(view.dateMapper().firstDate());
    for (auto _ : state) {
        view.clearItems();
        for (const auto& instance : instances)
            view.addInstance(instance);
        benchmark::DoNotOptimize(view.items().size());
    }
}
BENCHMARK(BM_WeekViewBuild)->Unit(benchmark::kMillisecond);

// Goal: under 50 microseconds per lookup.
void BM_WeekViewItemAt(benchmark::State& state)
{
    ensureGuiApplication();
    WeekView view;
    for (const auto& instance : weekOfInstances(view.dateMapper().firstDate()))
        view.addInstance(instance);
    QRandomGenerator random(7);
    for (auto _ : state) {
        const QPointF point(random.bounded(7.0), random.bounded(1440.0));
        benchmark::DoNotOptimize(view.itemGeometry().itemAt(point));
    }
}
BENCHMARK(BM_WeekViewItemAt)->Unit(benchmark::kMicrosecond);

} // namespace calendar_week_view_benchmark
