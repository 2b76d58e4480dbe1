#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "playback/playback_api.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"

namespace playback_engine_benchmark {

// A timeline that tells another thread when a rate reached it.
class ObservedTimeline : public TimelinePlayback
{
public:
    void setRate(int32_t value) override
    {
        TimelinePlayback::setRate(value);
        appliedRate.store(value, std::memory_order_release);
    }
    std::atomic<int32_t> appliedRate{0};
};

// The engine's fixed cost per frame with nothing loaded: clock step, change intake,
// command step (the queue lock) and the per-frame posting of the tag and space engines.
void BM_EmptyFrame(benchmark::State& state)
{
    PlaybackEngine engine;
    engine.setSkipNextFlush();
    uint64_t rawTime = 0;
    for (auto _ : state) {
        engine.frame(++rawTime);
        benchmark::DoNotOptimize(engine.engineTime());
    }
}
BENCHMARK(BM_EmptyFrame);

// What one command costs from the caller's PlaybackAPI call to its execution on the
// engine side: routing, the move into the queue under its lock, and the command step of
// the next frame that applies it (which includes an empty frame's work).
void BM_CommandRoundTripWork(benchmark::State& state)
{
    PlaybackEngine& engine = PlaybackEngine::instance();
    engine.stop();
    // A thread that ends at once: the engine counts as running, so calls from here queue,
    // and this thread runs the frames itself.
    engine.setThreadLauncher([](std::function<void()>) { return std::thread([] {}); });
    auto* timeline = static_cast<ObservedTimeline*>(engine.timelines().insert(1, std::make_unique<ObservedTimeline>()));
    engine.start();
    uint64_t rawTime = 0;
    int32_t rate = 0;
    for (auto _ : state) {
        PlaybackAPI::setTimelineRate(1, 0, ++rate);
        engine.frame(++rawTime);
    }
    if (timeline->appliedRate.load() != rate)
        state.SkipWithError("a command was not applied");
    engine.stop();
    engine.setThreadLauncher(nullptr);
    engine.unloadProject();
}
BENCHMARK(BM_CommandRoundTripWork);

// The wall time from a PlaybackAPI call on another thread to the moment the running
// engine applied it: the wait for the next frame's command step dominates (on average
// half of the 60 ms period).
void BM_CommandRoundTripLatency(benchmark::State& state)
{
    PlaybackEngine& engine = PlaybackEngine::instance();
    engine.stop();
    auto* timeline = static_cast<ObservedTimeline*>(engine.timelines().insert(1, std::make_unique<ObservedTimeline>()));
    engine.start();
    int32_t rate = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        PlaybackAPI::setTimelineRate(1, 0, ++rate);
        while (timeline->appliedRate.load(std::memory_order_acquire) != rate)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        // Start the next call at a different point of the frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * (rate % 9)));
    }
    engine.stop();
    engine.unloadProject();
}
BENCHMARK(BM_CommandRoundTripLatency)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace playback_engine_benchmark
