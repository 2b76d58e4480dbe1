#include "output/free_user_numbers.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace free_user_numbers_benchmark {

// The largest pool the usage tracker keeps.
constexpr uint32_t poolCapacity = 512001;

// Every number taken but those `isFree` accepts; the hint at 0.
template <typename IsFree>
FreeUserNumbers nearlyFullPool(IsFree isFree)
{
    FreeUserNumbers pool(poolCapacity);
    for (uint32_t number = 1; number < poolCapacity; ++number)
        if (!isFree(number))
            pool.reserve(number, false);
    return pool;
}

// One number left, 1: once it has been taken and given back, the hint stands on it and
// each search runs from there to the top and round again, the worst case of a project
// that has used up its numbers.
void BM_FreeUserNumbersAllocateLastNumber(benchmark::State& state)
{
    FreeUserNumbers pool = nearlyFullPool([](uint32_t number) { return number == 1; });
    for (auto _ : state) {
        const uint32_t number = pool.allocate();
        benchmark::DoNotOptimize(number);
        pool.release(number);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FreeUserNumbersAllocateLastNumber);

// One number in a thousand free, spread over the pool: each call takes the next one
// above the hint; the pool is rebuilt (outside the timing) when it runs dry.
void BM_FreeUserNumbersAllocateSparse(benchmark::State& state)
{
    const auto sparse = [](uint32_t number) { return number % 1000 == 0; };
    FreeUserNumbers pool = nearlyFullPool(sparse);
    for (auto _ : state) {
        uint32_t number = pool.allocate();
        if (number == 0) {
            state.PauseTiming();
            pool = nearlyFullPool(sparse);
            state.ResumeTiming();
            number = pool.allocate();
        }
        benchmark::DoNotOptimize(number);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FreeUserNumbersAllocateSparse);

} // namespace free_user_numbers_benchmark
