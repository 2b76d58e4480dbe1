#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <QtCore/QCryptographicHash>

#include "framebuilding/element_target_set.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/look_accumulator.h"
#include "output/fixture_model_element.h"
#include "output/param_range.h"
#include "programming/look.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/colour_gradient_preset.h"
#include "programming/presets/colour_sequence_2d_preset.h"
#include "programming/presets/flicker_preset.h"
#include "programming/presets/pomaric_preset.h"
#include "programming/presets/rainbow_preset.h"
#include "programming/timeline_fragment.h"

namespace effect_renderer_benchmark {

// One element of each renderer over 2,000 fixture elements of a colour-mixing type (a
// 50 x 40 matrix for the two-dimensional kinds), into one accumulator. The type's entry is
// resolved once, as the builders do for the elements of one fixture type.
constexpr uint32_t columns = 50;
constexpr uint32_t rows = 40;
constexpr uint32_t elements = columns * rows;

FixtureModelElement mixingEntry()
{
    FixtureModelElement entry;
    entry.flags = FixtureModelElement::CmyMixing;
    for (uint32_t function = 0; function <= 4; ++function)
        entry.parameters[function].ranges.push_back(ParamRange(0, 255, QString(), ParamRange::Proportional));
    return entry;
}

ColourGradient threeColours()
{
    ColourGradient gradient;
    gradient.pointIndex(9830, RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE));
    gradient.pointIndex(0x8000, RGBData(255, 191, 30, 255, 128, RGBData::COMPLETE));
    gradient.pointIndex(55705, RGBData(255, 234, 0, 255, 128, RGBData::COMPLETE));
    return gradient;
}

TimelineFragment fragmentOf(int32_t kind)
{
    TimelineEl record;
    record.value.setKind(kind);
    return TimelineFragment(record, -1, 0, 60000, 0, 500);
}

// The MD5 of the look's elements, so that a change of the renderers can be checked to
// leave every element as it was.
std::string lookDigest(const LookAccumulator& accumulator)
{
    Look look;
    accumulator.toLook(look, 0);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const Lkel& element : look.elements)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(element.words), sizeof element.words));
    return hash.result().toHex().toStdString();
}

template <class Renderer>
void renderList(benchmark::State& state, const TimelineFragment& fragment)
{
    const FixtureModelElement entry = mixingEntry();
    const EntryChannels channels = EntryChannels::of(entry);
    const ElementTargetSet set{TimelineEl()};
    for (auto _ : state) {
        LookAccumulator accumulator;
        Renderer renderer;
        renderer.prepare(fragment, set, accumulator);
        for (uint32_t i = 0; i < elements; ++i)
            renderer.renderElement(i, elements, i, channels, 100, 60000, 0, 0, accumulator);
        benchmark::DoNotOptimize(accumulator.count());
    }
    LookAccumulator accumulator;
    Renderer renderer;
    renderer.prepare(fragment, set, accumulator);
    for (uint32_t i = 0; i < elements; ++i)
        renderer.renderElement(i, elements, i, channels, 100, 60000, 0, 0, accumulator);
    state.SetLabel(lookDigest(accumulator));
    state.SetItemsProcessed(int64_t(state.iterations()) * elements);
}

template <class Renderer>
void renderMatrix(benchmark::State& state, const TimelineFragment& fragment)
{
    const FixtureModelElement entry = mixingEntry();
    const EntryChannels channels = EntryChannels::of(entry);
    for (auto _ : state) {
        LookAccumulator accumulator;
        Renderer renderer;
        renderer.prepare(fragment, QSize(columns, rows), accumulator);
        for (uint32_t i = 0; i < elements; ++i)
            renderer.renderElement(int32_t(i % columns), int32_t(i / columns), i, channels, 100, 60000, 0, 0,
                                   accumulator);
        benchmark::DoNotOptimize(accumulator.count());
    }
    LookAccumulator accumulator;
    Renderer renderer;
    renderer.prepare(fragment, QSize(columns, rows), accumulator);
    for (uint32_t i = 0; i < elements; ++i)
        renderer.renderElement(int32_t(i % columns), int32_t(i / columns), i, channels, 100, 60000, 0, 0,
                               accumulator);
    state.SetLabel(lookDigest(accumulator));
    state.SetItemsProcessed(int64_t(state.iterations()) * elements);
}

void BM_FlickerElements(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(9);
    auto& p = *fragment.timelineEl().value.record<FlickerParameters>();
    p.gradient = threeColours();
    p.period = 300000;
    p.firstU16 = 23527;
    renderList<FlickerPreset>(state, fragment);
}
BENCHMARK(BM_FlickerElements)->Unit(benchmark::kMillisecond);

void BM_RainbowElements(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(3);
    auto& p = *fragment.timelineEl().value.record<RainbowParameters>();
    p.colour = RGBData(255, 0, 0, 255, 128, RGBData::COMPLETE);
    p.timeFlag = true;
    p.cycleValue = 10000;
    p.u32 = 1;
    p.i32 = 0x10000;
    renderList<RainbowPreset>(state, fragment);
}
BENCHMARK(BM_RainbowElements)->Unit(benchmark::kMillisecond);

void BM_GradientElements(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(1);
    fragment.timelineEl().value.record<GradientParameters>()->gradient = threeColours();
    renderList<ColourGradientPreset>(state, fragment);
}
BENCHMARK(BM_GradientElements)->Unit(benchmark::kMillisecond);

void BM_Gradient2dElements(benchmark::State& state)
{
    TimelineFragment fragment = fragmentOf(202);
    auto& p = *fragment.timelineEl().value.record<GradientContourParameters>();
    p.gradient = threeColours();
    p.contour.type = 1;
    renderMatrix<Gradient2dPreset>(state, fragment);
}
BENCHMARK(BM_Gradient2dElements)->Unit(benchmark::kMillisecond);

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

} // namespace effect_renderer_benchmark
