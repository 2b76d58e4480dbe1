// Cost of the usage index: building it for a whole project, and keeping it current
// through one edit, which must not grow with the project.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "bench_project.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/persistent_class.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"

namespace usage_tracker_benchmark {

using namespace UsageTracker;

constexpr int32_t MODEL_COUNT = 50;
constexpr int32_t PLAYBACK_GROUPS = 8;

// What a trigger of the timeline types contributes: its timeline, its playback group,
// and one captured variable in every third trigger.
UsageFootprint triggerFootprint(int32_t trigger, int32_t timeline)
{
    UsageFootprint footprint;
    footprint.addReference(14, timeline);
    footprint.addReference(54, trigger % PLAYBACK_GROUPS);
    footprint.addGuiFeature(18, trigger % 3 == 0 ? 1 : 0);
    return footprint;
}

// A trigger as an archive object, for the edits that derive the change from the context.
class BenchTrigger : public Archive::PersistentClass<BenchTrigger, 30002, "BenchTrigger", 16>
{
public:
    int32_t timelineId = -1;
};

UsageFootprint benchTriggerFootprint(const Archive::ObjectBase& object)
{
    const auto& trigger = static_cast<const BenchTrigger&>(object);
    return triggerFootprint(int32_t(trigger.objectId()), trigger.timelineId);
}

using bench::BenchProject;

// The index of a project with the given numbers of fixtures, timelines and triggers,
// built the way activation builds it, in one edit context.
void buildIndex(int32_t fixtures, int32_t timelines, int32_t triggers)
{
    Archive::EditContext context;
    getOrCreateAll();
    for (int32_t fixture = 0; fixture < fixtures; ++fixture) {
        claimNumber(2, uint32_t(fixture + 1), true, fixture);
        addUsage(34, fixture % MODEL_COUNT, 2, fixture);
    }
    for (int32_t timeline = 0; timeline < timelines; ++timeline) {
        claimNumber(14, uint32_t(timeline + 1), true, -1);
        addUsage(54, timeline % PLAYBACK_GROUPS, 14, timeline);
    }
    for (int32_t trigger = 0; trigger < triggers; ++trigger) {
        claimNumber(16, uint32_t(trigger + 1), true, -1);
        updateFootprint(16, trigger, {}, triggerFootprint(trigger, trigger % timelines));
    }
    context.commit();
}

// 10,000 fixtures, 500 timelines and 1,000 triggers, from empty records.
void BM_UsageIndexRebuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchProject project;
            state.ResumeTiming();
            buildIndex(10000, 500, 1000);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UsageIndexRebuild)->Unit(benchmark::kMillisecond);

// One command that points one trigger at another timeline, in a project of
// range(0) fixtures, range(0) / 20 timelines and range(0) / 10 triggers: the edit
// context, the footprint change and the commit.
void BM_UsageOneTriggerEdit(benchmark::State& state)
{
    const int32_t fixtures = int32_t(state.range(0));
    const int32_t timelines = fixtures / 20;
    const int32_t triggers = fixtures / 10;
    BenchProject project;
    buildIndex(fixtures, timelines, triggers);
    const int32_t trigger = triggers / 2;
    int32_t timeline = trigger % timelines;
    for (auto _ : state) {
        const int32_t next = (timeline + 1) % timelines;
        Archive::EditContext context;
        updateFootprint(16, trigger, triggerFootprint(trigger, timeline), triggerFootprint(trigger, next));
        context.commit();
        timeline = next;
    }
}
BENCHMARK(BM_UsageOneTriggerEdit)->Arg(1000)->Arg(10000)->Arg(90000)->Unit(benchmark::kMicrosecond);

// The same edit made on a stored trigger, the index change derived from the context.
void BM_UsageOneTriggerEditFromContext(benchmark::State& state)
{
    const int32_t fixtures = int32_t(state.range(0));
    const int32_t timelines = fixtures / 20;
    // Stored triggers are limited by the size of their array.
    const int32_t triggers = std::min(fixtures / 10, 1000);
    BenchProject project;
    registerFootprint(16, &benchTriggerFootprint);
    {
        Archive::EditContext context;
        getOrCreateAll();
        context.commit();
    }
    {
        Archive::EditContext context;
        for (int32_t i = 0; i < triggers; ++i)
            Archive::create<BenchTrigger>()->timelineId = i % timelines;
        commitWithUsage(context);
    }
    buildIndex(fixtures, timelines, 0);
    const Archive::ObjectId trigger = Archive::ObjectId(triggers / 2);
    for (auto _ : state) {
        Archive::EditContext context;
        auto edited = Archive::edit<BenchTrigger>(trigger);
        edited->timelineId = (edited->timelineId + 1) % timelines;
        commitWithUsage(context);
    }
    unregisterFootprint(16);
}
BENCHMARK(BM_UsageOneTriggerEditFromContext)->Arg(1000)->Arg(10000)->Arg(90000)->Unit(benchmark::kMicrosecond);

// A new fixture's number taken and given back, in a project of range(0) fixtures.
void BM_UsageOneFixtureNumber(benchmark::State& state)
{
    const int32_t fixtures = int32_t(state.range(0));
    BenchProject project;
    buildIndex(fixtures, fixtures / 20, fixtures / 10);
    for (auto _ : state) {
        Archive::EditContext context;
        const uint32_t number = allocateNumber(2, fixtures);
        releaseNumber(2, number, fixtures);
        context.commit();
    }
}
BENCHMARK(BM_UsageOneFixtureNumber)->Arg(1000)->Arg(10000)->Arg(90000)->Unit(benchmark::kMicrosecond);

} // namespace usage_tracker_benchmark

namespace usage_tracker_benchmark {

// The floor under the figures above: a context that changes one small value, in a
// project of range(0) fixtures.
void BM_UsageOneSmallValueEdit(benchmark::State& state)
{
    const int32_t fixtures = int32_t(state.range(0));
    BenchProject project;
    buildIndex(fixtures, fixtures / 20, fixtures / 10);
    int32_t value = 0;
    for (auto _ : state) {
        Archive::EditContext context;
        setIntegrationValue(++value % 6);
        context.commit();
    }
}
BENCHMARK(BM_UsageOneSmallValueEdit)->Arg(1000)->Arg(10000)->Arg(90000)->Unit(benchmark::kMicrosecond);

} // namespace usage_tracker_benchmark
