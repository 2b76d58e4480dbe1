/*
 * Times the two conversions of ParamRange, fraction to channel value and channel value to
 * fraction, over one frame of 40,960 channels. Ranges and inputs come from a small generator with
 * fixed seeds and are prepared before the timed loop, so runs work on the same data and the
 * generator costs nothing in the figures.
 */
#include "output/param_range.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace parameter_benchmark {

// One frame of a large installation: 80 universes of 512 channels.
constexpr size_t channelCount = 80 * 512;

uint32_t nextRandom(uint32_t& state)
{
    // The multiplication wraps modulo 2^32 by design of unsigned arithmetic. The low 8 bits are
    // dropped because they repeat after short periods, which would show in the small remainders
    // taken by the callers; results stay below 2^24.
    state = state * 1'664'525u + 1'013'904'223u;
    return state >> 8;
}

// A range per channel, as fixture types give them: full 8-bit, part ranges, some
// inverted, and a share of 16-bit ones.
std::vector<ParamRange> channelRanges()
{
    std::vector<ParamRange> ranges;
    ranges.reserve(channelCount);
    uint32_t state = 4711;
    for (size_t i = 0; i < channelCount; ++i) {
        const uint32_t pick = nextRandom(state);
        const uint16_t full = pick % 8 == 0 ? 0xFFFF : 0xFF;
        // Keeps low <= high <= full: with full 255, low is at most 126, and for low 100 the
        // remainder modulo 156 puts high between 100 and 255.
        const uint16_t low = uint16_t(pick % 3 == 0 ? 0 : nextRandom(state) % (full / 2));
        const uint16_t high = uint16_t(low + nextRandom(state) % (full - low + 1));
        ranges.emplace_back(low, high, QString(), pick % 5 == 0 ? ParamRange::Inverted : 0);
    }
    return ranges;
}

std::vector<uint32_t> fractions()
{
    std::vector<uint32_t> values(channelCount);
    uint32_t state = 99;
    for (uint32_t& value : values)
        value = nextRandom(state) % (ParamRange::FULL_FRACTION + 1);
    return values;
}

void BM_ParamRangeValueAtFrame(benchmark::State& state)
{
    const std::vector<ParamRange> ranges = channelRanges();
    const std::vector<uint32_t> levels = fractions();
    std::vector<uint16_t> output(channelCount);
    for (auto _ : state) {
        for (size_t i = 0; i < channelCount; ++i)
            output[i] = ranges[i].valueAt(levels[i]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(channelCount));
}
BENCHMARK(BM_ParamRangeValueAtFrame);

void BM_ParamRangeFractionOfFrame(benchmark::State& state)
{
    const std::vector<ParamRange> ranges = channelRanges();
    std::vector<uint16_t> values(channelCount);
    uint32_t seed = 7;
    // Adding 1 lets high itself occur and keeps the divisor above zero when high is 0. Values
    // below the range's low end occur too.
    for (size_t i = 0; i < channelCount; ++i)
        values[i] = uint16_t(nextRandom(seed) % (ranges[i].high + 1u));
    std::vector<uint32_t> output(channelCount);
    for (auto _ : state) {
        for (size_t i = 0; i < channelCount; ++i)
            output[i] = ranges[i].fractionOf(values[i]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(channelCount));
}
BENCHMARK(BM_ParamRangeFractionOfFrame);

} // namespace parameter_benchmark
