#include <benchmark/benchmark.h>

#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/look_accumulator.h"
#include "output/fixture_model_element.h"
#include "output/param_range.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/colour_sequence_2d_preset.h"
#include "programming/presets/pomaric_preset.h"
#include "programming/timeline_fragment.h"

namespace sequence_renderers_benchmark {

// A matrix of 2,000 pixels (50 x 40), each a fixture element that mixes colour and has a
// colour temperature, so every pixel gets five look elements.
constexpr int32_t columns = 50;
constexpr int32_t rows = 40;

FixtureModelElement mixingElement()
{
    FixtureModelElement element;
    element.flags = FixtureModelElement::CmyMixing;
    for (uint32_t function = 0; function <= 4; ++function)
        element.parameters[function].ranges.push_back(ParamRange(0, 255, QString(), ParamRange::Proportional));
    return element;
}

TimelineFragment fragmentOf(int32_t kind)
{
    TimelineEl record;
    record.value.setKind(kind);
    return TimelineFragment(record, -1, 0, 60000, 0, 500);
}

// One build of a matrix preset: prepare, then every pixel in the matrix's order.
template <class Renderer>
void renderMatrix(benchmark::State& state, const TimelineFragment& fragment)
{
    const FixtureModelElement entry = mixingElement();
    for (auto _ : state) {
        LookAccumulator accumulator;
        Renderer renderer;
        renderer.prepare(fragment, QSize(columns, rows), accumulator);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
                renderer.renderElement(x, y, uint32_t(y * columns + x), entry, 100, 60000, 0, 0, accumulator);
        benchmark::DoNotOptimize(accumulator.count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * columns * rows);
}

void BM_PomaricMatrix(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(214);
    DotPatternParameters& p = *fragment.timelineEl().value.record<DotPatternParameters>();
    p.gradient.pointIndex(0, RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE));
    p.gradient.pointIndex(32768, RGBData(0, 0, 255, 255, 128, RGBData::COMPLETE));
    p.gradient.pointIndex(65535, RGBData(255, 125, 0, 255, 128, RGBData::COMPLETE));
    p.timeFlag = true;
    p.cycleValue = 60000;
    p.i32 = 7500;
    p.firstByte = 4;
    p.secondByte = 6;
    p.width = 3;
    p.height = 4;
    p.fifthByte = 1;
    p.lastU16 = 34625;
    renderMatrix<PomaricPreset>(state, fragment);
}
BENCHMARK(BM_PomaricMatrix)->Unit(benchmark::kMicrosecond);

void BM_ColourSequence2dMatrix(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(209);
    ColourSequenceContourParameters& p = *fragment.timelineEl().value.record<ColourSequenceContourParameters>();
    p.colours = {RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE), RGBData(0, 255, 0, 255, 128, RGBData::COMPLETE),
                 RGBData(0, 0, 255, 255, 128, RGBData::COMPLETE), RGBData(255, 255, 255, 255, 128, RGBData::COMPLETE)};
    p.timeFlag = true;
    p.cycleValue = 5000;
    p.i32 = 1250;
    p.contour.type = 1;
    p.contour.u32 = 0x8000;
    p.contour.u16 = 1;
    renderMatrix<ColourSequence2dPreset>(state, fragment);
}
BENCHMARK(BM_ColourSequence2dMatrix)->Unit(benchmark::kMicrosecond);

} // namespace sequence_renderers_benchmark
