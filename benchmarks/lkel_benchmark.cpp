#include "programming/lkel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace lkel_benchmark {

// A look as large as one frame of a big installation: one element per channel of 80
// universes.
constexpr size_t elementCount = 80 * 512;

std::vector<Lkel> bigLook()
{
    std::vector<Lkel> look(elementCount);
    uint32_t state = 7;
    for (size_t i = 0; i < elementCount; ++i) {
        state = state * 1'664'525u + 1'013'904'223u;
        Lkel& e = look[i];
        e.setFixelId(uint16_t(i / 4));
        e.setFuncId(uint8_t(i % 4));
        e.setType(state % 16 == 0 ? Lkel::LKEL_SEQUENCE_REF : Lkel::LKEL_VALUE);
        e.setValueOrId(uint16_t(state >> 16));
        e.setEffectType(uint8_t(state % 3));
        e.setValues(state % 100000, state % 5000, state % 700);
        e.setTimeA(state % 20000);
        e.setTimeB(state % 500);
    }
    return look;
}

// Looks are held by value and copied whole when scenes and cues take them.
void BM_LkelCopyLook(benchmark::State& state)
{
    const std::vector<Lkel> look = bigLook();
    std::vector<Lkel> copy(look.size());
    for (auto _ : state) {
        copy = look;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(look.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(look.size() * sizeof(Lkel)));
}
BENCHMARK(BM_LkelCopyLook);

// What the playback engine takes from every element when a look starts: kind, times,
// target value or the effect's period, phase and part.
void BM_LkelReadForPlayback(benchmark::State& state)
{
    const std::vector<Lkel> look = bigLook();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const Lkel& e : look) {
            sum += e.timeA() + e.timeB() + e.fadeCurve();
            if (e.isReference())
                continue;
            sum += e.value();
            if (e.effectType() != 0)
                sum += e.scaledValue() + e.secondaryValue() + e.primaryValue() + e.subIndex();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(look.size()));
}
BENCHMARK(BM_LkelReadForPlayback);

} // namespace lkel_benchmark
