/*
 * Times the rebuild of one flat list that holds a station's spaces and groups. The project is
 * loaded once into a manager, whose space and group models are wrapped, filtered and joined in the
 * list model; only rebuild() and a row count run inside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "gui_application.h"
#include "models/group_object_model.h"
#include "models/space_object_model.h"
#include "touch_station_data.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_space_group_model.h"
#include "v1/qml_space_object_model.h"
#include "v1/qml_space_sort_filter_model.h"

// Goal: the space-and-group list of a station with 500 spaces and 2,000 groups rebuilt in
// under 50 ms.
namespace touch_space_groups_benchmark {

constexpr int spaceCount = 500;
constexpr int groupCount = 2000;

void BM_SpaceGroupModelRebuild(benchmark::State& state)
{
    ensureGuiApplication();
    ThemeLibrary library(false);
    Touch::ProjectManager manager(&library);
    auto data = touchStationData(spaceCount, groupCount);
    manager.load(data);
    // The wrappers take raw pointers to the manager's models, so the manager is declared before
    // them and outlives them.
    Touch::V1::QmlSpaceObjectModel spaces(manager.spaceModel().get());
    Touch::V1::QmlGroupObjectModel groups(manager.groupModel().get());
    Touch::V1::QmlSpaceSortFilterModel filter;
    filter.setSourceModel(&spaces);
    filter.setIncludeParent(true);
    filter.setParentSpaceId(0);
    Touch::V1::QmlSpaceGroupModel model;
    model.setRootSpaceId(0);
    model.setSpaceSortFilterModel(&filter);
    model.setGroupProxyModel(&groups);
    // 500 spaces and 2,000 groups must give 2,500 rows. After SkipWithError the loop below does
    // not run, so a shortened list yields no figure.
    if (model.rowCount() != spaceCount + groupCount)
        state.SkipWithError("the list does not hold every space and group");
    for (auto _ : state) {
        model.rebuild();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_SpaceGroupModelRebuild)->Unit(benchmark::kMillisecond);

} // namespace touch_space_groups_benchmark
