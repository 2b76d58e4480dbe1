/*
 * Renders a two-colour shimmer in which each element gets its own random period, phase and on
 * time. prepare reads the record and seeds the generator from the fragment and its element set;
 * renderElement then takes its draws from that shared generator, so prepare must run first and the
 * picture depends on the order in which elements are rendered.
 */
#include "programming/presets/shimmer_preset.h"

#include <algorithm>

#include "framebuilding/element_target_set.h"
#include "framebuilding/renderer_random.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

namespace shimmer_preset_detail {
constexpr int32_t SHIMMER_FX_CODE = 16;
constexpr uint32_t MIN_DENSITY = 1024;

uint32_t firstElementOf(const ElementTargetSet& set)
{
    if (!set.orderMap.empty())
        return set.orderMap.begin()->second.empty() ? 0 : set.orderMap.begin()->second.front();
    return set.elements.empty() ? 0 : set.elements.front();
}
} // namespace shimmer_preset_detail

uint32_t ShimmerPreset::seedOf(uint16_t fragmentId, uint32_t firstElement, uint32_t indexCount)
{
    // Fragment 5, first element 9 and 4 indices give 5 + 4 x 10 + 1 = 46.
    const uint32_t c = uint32_t(fragmentId) + indexCount * (firstElement + 1) + 1;
    const uint32_t seed = std::max(c, 1u) % MinstdDraws::MODULUS;
    // A multiplicative generator seeded with 0 would stay at 0.
    return seed == 0 ? 1 : seed;
}

bool ShimmerPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator&)
{
    using namespace shimmer_preset_detail;
    const TimelineEl& record = fragment.getTimelineEl();
    const ShimmerParameters* p = record.value.record<ShimmerParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    lookFlags = uint32_t(record.firstValue);
    spans = colourPairSpans(p->secondColour, p->firstColour);
    speed = p->speed / 10;
    // The floor also keeps the period's division away from zero.
    density = std::max(p->density, MIN_DENSITY);
    random = MinstdDraws(int32_t(seedOf(uint16_t(fragment.getId()), firstElementOf(set), set.indexCount())));
    return true;
}

void ShimmerPreset::renderElement(uint32_t, uint32_t, uint32_t elementId, const FixtureModelElement& entry,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    using namespace shimmer_preset_detail;
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (spans.channels[0].span == ChannelSpan::ONE_COLOUR)
        element.setType(Lkel::LKEL_TRANSPARENCY);
    FxElement::setFx(element, SHIMMER_FX_CODE, false);
    const int64_t g1 = drawRandomInteger(random, 0, 65536);
    // Between about 0.56 and 1.19 times the speed, over the density.
    const int64_t period = (((g1 * 5 / 8 + 0x9000) * speed) & ~int64_t{0xFFFF}) / int64_t{density};
    const int64_t g2 = drawRandomInteger(random, 0, 65536);
    // The modulo turns a draw of 65536 into 0, so the phase stays below a non-zero period.
    const int64_t phase = ((g2 % 65536) * period) >> 16;
    const int64_t g3 = drawRandomInteger(random, 0, 65536);
    const int64_t q = std::min<int64_t>(0xC000 + g3 / 4, 0xFFFF);
    // On for 75 to 100 % of the density's share: speed 100, density 32768 and zero draws give
    // period 112 and on time 42; density 65536 gives 56 and 42, so density changes the gaps.
    const int64_t onTime = (((q * density) >> 16) * period) >> 16;
    element.setValues(uint32_t(period), uint32_t(phase), uint32_t(onTime));
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator);
}
