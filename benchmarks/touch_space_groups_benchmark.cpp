#include <benchmark/benchmark.h>

#include <memory>

#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "gui_application.h"
#include "models/group_object_model.h"
#include "models/space_object_model.h"
#include "simulation/touch_project_data.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_space_group_model.h"
#include "v1/qml_space_object_model.h"
#include "v1/qml_space_sort_filter_model.h"

// Goal: the space-and-group list of a station with 500 spaces and 2,000 groups rebuilt in
// under 50 ms.
namespace touch_space_groups_benchmark {

constexpr int spaceCount = 500;
constexpr int groupCount = 2000;

// A tree of spaces, four children below each, every group in a space of its own number
// modulo the spaces; every space and group offers a page.
std::unique_ptr<Touch::ProjectData> stationData()
{
    auto data = std::make_unique<Touch::ProjectData>();
    data->stationSpace = 0;
    data->pageSets.emplace_back();
    auto& pages = data->pageSets.front().fixturePages;
    pages.clear();
    for (int32_t id = 0; id < spaceCount; ++id) {
        auto& space = data->spaces[id];
        space.userNumber = id + 1;
        space.sortOrder = spaceCount - id;
        space.displayName = QStringLiteral("Space %1").arg(id);
        if (id > 0)
            data->spaces[(id - 1) / 4].childSpaces.insert(id);
        pages[Touch::FixturePageKey{0, uint32_t(id)}] = {PageEntry{Touch::SceneRecall, 0}};
    }
    for (int32_t id = 0; id < groupCount; ++id) {
        const int32_t groupId = 10000 + id;
        data->groups[groupId] = {(id * 7919) % groupCount + 1, QStringLiteral("Group %1").arg(id), 0};
        data->spaces[id % spaceCount].groups.insert(groupId);
        pages[Touch::FixturePageKey{1, uint32_t(groupId)}] = {PageEntry{Touch::IntensityOverride, 0}};
    }
    return data;
}

void BM_SpaceGroupModelRebuild(benchmark::State& state)
{
    ensureGuiApplication();
    ThemeLibrary library(false);
    Touch::ProjectManager manager(&library);
    auto data = stationData();
    manager.load(data);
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
