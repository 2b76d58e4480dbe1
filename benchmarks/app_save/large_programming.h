#pragma once

// The programming of the large project that the Save and window benchmarks open and save:
// 500 static scenes of 6,000 levels each (three parameters of 2,000 fixtures' elements) and
// 20 timelines of 20 elements each, the cues of their playback.

#include <cstdint>
#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "output/fixture.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace large_programming {

constexpr int kScenes = 500;
constexpr int kParametersPerScene = 3; // 2,000 fixtures x 3 = 6,000 levels a scene
constexpr int kTimelines = 20;
constexpr int kCuesPerTimeline = 20;

inline size_t countOf(Archive::ArrayId array)
{
    size_t count = 0;
    for (auto it = Archive::iterate(array); it.advance();)
        ++count;
    return count;
}

// Adds the scenes and timelines that the database lacks, over the fixtures (their first
// elements), in an edit of its own.
inline void addTo(const std::vector<Archive::ObjectId>& fixtures, Archive::DatabaseId database)
{
    std::vector<Archive::ObjectId> elements;
    elements.reserve(fixtures.size());
    for (Archive::ObjectId fixture : fixtures)
        elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));

    Archive::EditContext content(database);
    // Levels that differ from scene to scene and element to element, as programmed scenes
    // do, so that the packed file is not unrealistically small.
    uint32_t noise = 0x12345678;
    for (size_t s = countOf(StaticScene::ARRAY_ID); s < size_t(kScenes); ++s) {
        auto scene = Archive::create<StaticScene>(database);
        scene->userId.setNumber(int(s) + 1);
        scene->look.elements.reserve(elements.size() * kParametersPerScene);
        for (Archive::ObjectId e : elements) {
            for (uint8_t p = 0; p < kParametersPerScene; ++p) {
                noise = noise * 1664525u + 1013904223u;
                scene->look.elements.push_back(bench::level(e, p, uint16_t((noise >> 16) & 0xFF00)));
            }
        }
    }
    for (size_t t = countOf(Timeline::ARRAY_ID); t < size_t(kTimelines); ++t) {
        auto timeline = Archive::create<Timeline>(database);
        timeline->id.setNumber(int(t) + 1);
        timeline->setLength(kCuesPerTimeline * 5000);
        TimelineChangeKeys keys;
        for (int c = 0; c < kCuesPerTimeline; ++c) {
            TimelineEl element;
            element.value.setKind(8);
            element.linkedRows = {FixOrGroupKey::fixture(uint16_t(fixtures[size_t(c) % fixtures.size()]))};
            timeline->addElement(element, c * 5000, c * 5000 + 4000, 0, 0, -1, -1, keys);
        }
    }
    content.commit();
}

} // namespace large_programming
