#pragma once

#include <memory>

#include "simulation/touch_project_data.h"

// A station's project for the touch benchmarks: a tree of spaces, four children below
// each and sorted against their user numbers, and the groups spread over the spaces in a
// scrambled user-number order; every space and group offers a page.
inline std::unique_ptr<Touch::ProjectData> touchStationData(int spaceCount, int groupCount)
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
