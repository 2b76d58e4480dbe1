#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>

#include "framebuilding/escape_velocity_preset.h"
#include "framebuilding/frame_array_renderer.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "frame_array_parameters.h"
#include "presets/structured_parameter_records.h"

// Pixels per second per core of each pre-rendered effect, one frame after another at the
// cycle positions the render loop uses, on 64 x 64 and 256 x 256 matrices. The file
// writer is left out: it costs the same for every renderer.
namespace frame_array_renderer_benchmark {

constexpr int FRAMES = 60;

template <class Renderer>
void renderFrames(benchmark::State& state, const Renderer& renderer, int side)
{
    RGBData colour;
    uint32_t checksum = 0;
    int frame = 0;
    for (auto _ : state) {
        const double t = double(frame++ % FRAMES) / FRAMES;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                checksum += renderer.colourAt(colour, x, y, t).red;
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * side * side);
}

// One whole cycle per iteration, through the same hooks the rebuild's render loop takes
// (colour table, several frames at once, whole frames), into a frame's levels; the frame
// writer is left out. The pixels are a side x side matrix in map order (row by row).
template <class Renderer>
void renderCycles(benchmark::State& state, const Renderer& renderer, int side, int durationMs)
{
    std::vector<QPoint> positions;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            positions.emplace_back(x, y);
    const size_t count = positions.size();
    const uint32_t n = uint32_t(std::max(renderer.frameCount(durationMs), 0));
    if constexpr (requires { renderer.fillColourTable(); })
        renderer.fillColourTable();
    uint32_t checksum = 0;
    for (auto _ : state) {
        if constexpr (requires(std::vector<uint8_t>& v) {
                          renderer.putFramesLevels(uint32_t(0), uint32_t(0), n, positions.data(), count, v.data());
                      }) {
            constexpr uint32_t AHEAD = Renderer::FRAMES_AHEAD;
            std::vector<uint8_t> ahead(count * 3 * AHEAD);
            for (uint32_t first = 0; first < n; first += AHEAD) {
                renderer.putFramesLevels(first, std::min(AHEAD, n - first), n, positions.data(), count, ahead.data());
                checksum += ahead[count];
            }
        } else {
            std::vector<uint8_t> levels(count * 3);
            RGBData colour;
            for (uint32_t i = 0; i < n; ++i) {
                const double t = double(i) / double(n);
                uint8_t* level = levels.data();
                if constexpr (requires { renderer.frame(t).putLevels(positions.data(), count, level); }) {
                    renderer.frame(t).putLevels(positions.data(), count, level);
                } else {
                    const auto frame = renderer.frame(t);
                    for (size_t j = 0; j < count; ++j, level += 3) {
                        frame.colourAt(colour, positions[j].x(), positions[j].y());
                        FrameArrayRendering::putLevels(level, colour);
                    }
                }
                checksum += levels[count];
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * int64_t(n) * int64_t(count));
}

void BM_GradientMesh(benchmark::State& state)
{
    const int side = int(state.range(0));
    ColourListWaveParameters p;
    frame_array_parameters::setMesh(p);
    const GradientMeshPreset::Renderer renderer(&p, QSize(side, side));
    renderFrames(state, renderer, side);
}
BENCHMARK(BM_GradientMesh)->Arg(64)->Arg(256);

void BM_GradientNoise(benchmark::State& state)
{
    const int side = int(state.range(0));
    NoiseParameters p;
    frame_array_parameters::setNoise(p, uint8_t(state.range(1)));
    const GradientNoisePreset::Renderer renderer(&p, QSize(side, side));
    renderFrames(state, renderer, side);
}
// Second argument: 0 improved Perlin noise, 1 simplex noise; three octaves.
BENCHMARK(BM_GradientNoise)->Args({64, 0})->Args({256, 0})->Args({64, 1})->Args({256, 1});

// A whole cycle (300 frames) as the rebuild renders it; 44 is the rebuilds' benchmark matrix.
void BM_GradientNoiseCycle(benchmark::State& state)
{
    const int side = int(state.range(0));
    NoiseParameters p;
    frame_array_parameters::setNoise(p, uint8_t(state.range(1)));
    const GradientNoisePreset::Renderer renderer(&p, QSize(side, side));
    renderCycles(state, renderer, side, 10000);
}
BENCHMARK(BM_GradientNoiseCycle)->Args({44, 0})->Args({44, 1})->Unit(benchmark::kMillisecond);

void BM_Ripple(benchmark::State& state)
{
    const int side = int(state.range(0));
    DropsParameters p;
    frame_array_parameters::setDrops(p, side, uint16_t(state.range(1)));
    const RipplePreset::Renderer renderer(&p, QSize(side, side), 10000, p.colour);
    renderFrames(state, renderer, side);
}
// Second argument: antialiasing (four samples per pixel) off or on; 12 drops.
BENCHMARK(BM_Ripple)->Args({64, 0})->Args({256, 0})->Args({64, 1})->Args({256, 1});

// A whole cycle (120 frames) as the rebuild renders it.
void BM_RippleCycle(benchmark::State& state)
{
    const int side = int(state.range(0));
    DropsParameters p;
    frame_array_parameters::setDrops(p, side, uint16_t(state.range(1)));
    const RipplePreset::Renderer renderer(&p, QSize(side, side), 10000, p.colour);
    renderCycles(state, renderer, side, 10000);
}
BENCHMARK(BM_RippleCycle)->Args({44, 0})->Args({44, 1})->Unit(benchmark::kMillisecond);

void BM_Particles(benchmark::State& state)
{
    const int side = int(state.range(0));
    OutbreakParameters p;
    frame_array_parameters::setOutbreak(p);
    const ParticleSystem settings = outbreakSettings(QSize(side, side), p, 2000);
    ParticleSimulation simulation(side, side, settings);
    uint32_t checksum = 0;
    int frame = 0;
    for (auto _ : state) {
        // Each frame places the particles afresh, as the render loop does.
        simulation.advance(2000 + (frame++ % FRAMES) * 1000 / 30);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                checksum += simulation.colourAt(x, y).red;
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * side * side);
}
// 40 particles alive.
BENCHMARK(BM_Particles)->Arg(64)->Arg(256);

void BM_StarField(benchmark::State& state)
{
    const int side = int(state.range(0));
    EscapeParameters p;
    frame_array_parameters::setStars(p);
    EscapeVelocityPreset::StarField field(p, QSize(side, side));
    uint32_t checksum = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        field.renderFrame(frame++ % EscapeVelocityPreset::FRAME_COUNT);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                checksum += field.colourAt(x, y).red;
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * side * side);
}
// 200 stars.
BENCHMARK(BM_StarField)->Arg(64)->Arg(256);

} // namespace frame_array_renderer_benchmark
