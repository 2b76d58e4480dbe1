#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include "framebuilding/effect_shape.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/look_accumulator.h"

namespace frame_building_benchmark {

// A 60-second timeline element on a matrix of 2,000 elements (50 x 40 cells, one
// fixture element each), pre-rendered at 30 frames per second.
constexpr uint32_t columns = 50;
constexpr uint32_t rows = 40;
constexpr uint32_t pixels = columns * rows;
constexpr uint32_t framesPerSecond = 30;
constexpr uint32_t frames = 60 * framesPerSecond;
constexpr uint32_t frameLength = 3 * pixels;

// Renders a moving gradient along a linear shape straight into the mapped file, frame by
// frame, as the frame-array renderers do: the shape position of every cell is computed
// once, and each frame shifts it in time.
void BM_BuildTimelineFrameArray(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    EffectShape shape;
    shape.kind = EffectShape::Linear;
    shape.angle = 30;
    ShapeField field;
    field.init(shape, columns, rows);
    std::vector<uint32_t> positions(pixels);
    for (uint32_t i = 0; i < pixels; ++i)
        positions[i] = uint32_t(field.valueAt(int32_t(i % columns), int32_t(i / columns)) * 65536);

    uint32_t id = 0;
    for (auto _ : state) {
        const QUuid uuid = QUuid::createUuid();
        std::shared_ptr<MappedFileRef> out;
        if (FrameArrayFiles::openForWriting(++id, folder, uuid, frameLength, frames, out) != 1) {
            state.SkipWithError("the frame-array file could not be created");
            break;
        }
        MappedFile& file = *out->file();
        for (uint32_t f = 0; f < frames; ++f) {
            uchar* frame = file.frame(f);
            const uint32_t phase = f * 65536 / frames;
            for (uint32_t p = 0; p < pixels; ++p) {
                const uint32_t t = (positions[p] + phase) & 0xFFFF;
                frame[3 * p] = uchar(t >> 8);
                frame[3 * p + 1] = uchar(255 - (t >> 8));
                frame[3 * p + 2] = uchar(t >> 9);
            }
        }
        out.reset();
        state.PauseTiming();
        FrameArrayFiles::closeAll();
        QFile::remove(FrameArrayFiles::fileName(folder, uuid, false));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(frameLength) * frames + 12));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildTimelineFrameArray)->Unit(benchmark::kMillisecond);

// One controller's filtered copy of that file: every other pixel is patched to it.
void BM_FilterTimelineFrameArray(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const uint32_t id = 1;
    std::shared_ptr<MappedFileRef> out;
    if (FrameArrayFiles::openForWriting(id, folder, QUuid::createUuid(), frameLength, frames, out) != 1) {
        state.SkipWithError("the frame-array file could not be created");
        return;
    }
    out.reset();
    // The pixels' byte triples, every other one copied.
    std::vector<FrameArrayFiles::ByteRun> runs;
    for (uint32_t i = 0; i < pixels; i += 2)
        runs.emplace_back(3 * i, 3);
    const uint32_t filteredLength = 3 * uint32_t(runs.size());
    for (auto _ : state) {
        const QUuid slotUuid = QUuid::createUuid();
        if (!FrameArrayFiles::copyFilteredFrames(id, folder, slotUuid, 0, filteredLength, runs)) {
            state.SkipWithError("the filtered copy could not be written");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(frameLength / 2) * frames + 12));
    FrameArrayFiles::closeAll();
}
BENCHMARK(BM_FilterTimelineFrameArray)->Unit(benchmark::kMillisecond);

// One cue of that timeline: five functions of 2,000 elements from two overlapping
// elements, turned into a look.
void BM_AccumulateTimelineCue(benchmark::State& state)
{
    for (auto _ : state) {
        LookAccumulator accumulator;
        for (uint16_t slot : {uint16_t(3499), uint16_t(4094)})
            for (uint32_t element = 0; element < pixels; ++element)
                for (uint8_t function = 0; function < 5; ++function) {
                    Lkel e;
                    e.setFixelId(uint16_t(element));
                    e.setFuncId(function);
                    e.setOrderKey(slot);
                    e.setValueOrId(uint16_t(element * 7 + function));
                    accumulator.addElement(e, 6000);
                }
        Look look;
        accumulator.toLook(look, 0);
        benchmark::DoNotOptimize(look.elements.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels * 5 * 2);
}
BENCHMARK(BM_AccumulateTimelineCue)->Unit(benchmark::kMillisecond);

} // namespace frame_building_benchmark
