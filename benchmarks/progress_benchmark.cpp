#include "core/progress_handler.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace progress_benchmark {

struct LastReport
{
    uint64_t done = 0;
    uint64_t total = 0;
};

void recordProgress(uint64_t done, uint64_t total, void* userData)
{
    auto* last = static_cast<LastReport*>(userData);
    last->done = done;
    last->total = total;
}

// The cost of one step of a deep operation: every advance folds all open stages and
// calls the display. Reports after the delay has passed read no clock.
void BM_ProgressAdvanceInThreeNestedStages(benchmark::State& state)
{
    const uint64_t innerSteps = 1 << 20;
    LastReport last;
    ProgressHandler handler(&recordProgress, nullptr, &last);
    handler.beginWeightedStage({1, 3, 5, 7}, 0);
    handler.advance(2);
    handler.beginStage(10, 0);
    handler.advance(4);
    handler.beginStage(innerSteps, 0);

    uint64_t advanced = 0;
    for (auto _ : state) {
        if (++advanced == innerSteps) {
            handler.endStage();
            handler.beginStage(innerSteps, 0);
            advanced = 1;
        }
        handler.advance(1);
        benchmark::DoNotOptimize(last.done);
    }
    state.SetItemsProcessed(state.iterations());
    handler.endStage();
    handler.endStage();
    handler.endStage();
}
BENCHMARK(BM_ProgressAdvanceInThreeNestedStages);

} // namespace progress_benchmark
