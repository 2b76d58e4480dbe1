#include "core/colour_conversion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace colour_benchmark {

// One frame of a large pixel installation.
constexpr size_t pixelCount = 1'000'000;

struct Pixels
{
    std::vector<uint32_t> a;
    std::vector<uint32_t> b;
    std::vector<uint32_t> c;
};

struct FloatPixels
{
    std::vector<float> a;
    std::vector<float> b;
    std::vector<float> c;
};

// A fixed pseudo-random spread of colours, so every sector and branch is taken.
uint32_t nextRandom(uint32_t& state)
{
    state = state * 1'664'525u + 1'013'904'223u;
    return state >> 8;
}

Pixels randomPixels(uint32_t full)
{
    Pixels pixels;
    pixels.a.resize(pixelCount);
    pixels.b.resize(pixelCount);
    pixels.c.resize(pixelCount);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixelCount; ++i) {
        pixels.a[i] = nextRandom(state) % (full + 1);
        pixels.b[i] = nextRandom(state) % (full + 1);
        pixels.c[i] = nextRandom(state) % (full + 1);
    }
    return pixels;
}

Pixels zeroPixels()
{
    return Pixels{std::vector<uint32_t>(pixelCount), std::vector<uint32_t>(pixelCount),
                  std::vector<uint32_t>(pixelCount)};
}

FloatPixels randomFloatPixels()
{
    const Pixels source = randomPixels(65536);
    FloatPixels pixels;
    pixels.a.resize(pixelCount);
    pixels.b.resize(pixelCount);
    pixels.c.resize(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i) {
        pixels.a[i] = float(source.a[i]) / 65536.0f;
        pixels.b[i] = float(source.b[i]) / 65536.0f;
        pixels.c[i] = float(source.c[i]) / 65536.0f;
    }
    return pixels;
}

void BM_HueToRgb8MillionPixels(benchmark::State& state)
{
    const Pixels hsv = randomPixels(65536);
    Pixels rgb = zeroPixels();
    for (auto _ : state) {
        for (size_t i = 0; i < pixelCount; ++i)
            hueToRgb8(hsv.a[i], hsv.b[i], hsv.c[i], rgb.a[i], rgb.b[i], rgb.c[i]);
        benchmark::DoNotOptimize(rgb.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixelCount));
}
BENCHMARK(BM_HueToRgb8MillionPixels)->Unit(benchmark::kMillisecond);

void BM_RgbToHsv8MillionPixels(benchmark::State& state)
{
    const Pixels rgb = randomPixels(255);
    Pixels hsv = zeroPixels();
    for (auto _ : state) {
        for (size_t i = 0; i < pixelCount; ++i)
            rgbToHsv8(rgb.a[i], rgb.b[i], rgb.c[i], hsv.a[i], hsv.b[i], hsv.c[i]);
        benchmark::DoNotOptimize(hsv.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixelCount));
}
BENCHMARK(BM_RgbToHsv8MillionPixels)->Unit(benchmark::kMillisecond);

void BM_RgbToHsv16MillionPixels(benchmark::State& state)
{
    const Pixels rgb = randomPixels(65536);
    Pixels hsv = zeroPixels();
    for (auto _ : state) {
        for (size_t i = 0; i < pixelCount; ++i)
            rgbToHsv16(rgb.a[i], rgb.b[i], rgb.c[i], hsv.a[i], hsv.b[i], hsv.c[i]);
        benchmark::DoNotOptimize(hsv.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixelCount));
}
BENCHMARK(BM_RgbToHsv16MillionPixels)->Unit(benchmark::kMillisecond);

void BM_HueToRgbFloatMillionPixels(benchmark::State& state)
{
    const FloatPixels hsv = randomFloatPixels();
    FloatPixels rgb = randomFloatPixels();
    for (auto _ : state) {
        for (size_t i = 0; i < pixelCount; ++i)
            hueToRgbF(hsv.a[i], hsv.b[i], hsv.c[i], rgb.a[i], rgb.b[i], rgb.c[i]);
        benchmark::DoNotOptimize(rgb.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixelCount));
}
BENCHMARK(BM_HueToRgbFloatMillionPixels)->Unit(benchmark::kMillisecond);

void BM_RgbToHsvFloatMillionPixels(benchmark::State& state)
{
    const FloatPixels rgb = randomFloatPixels();
    FloatPixels hsv = randomFloatPixels();
    for (auto _ : state) {
        for (size_t i = 0; i < pixelCount; ++i)
            rgbToHsvF(rgb.a[i], rgb.b[i], rgb.c[i], hsv.a[i], hsv.b[i], hsv.c[i]);
        benchmark::DoNotOptimize(hsv.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixelCount));
}
BENCHMARK(BM_RgbToHsvFloatMillionPixels)->Unit(benchmark::kMillisecond);

} // namespace colour_benchmark
