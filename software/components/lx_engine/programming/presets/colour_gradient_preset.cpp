#include "programming/presets/colour_gradient_preset.h"

#include <algorithm>

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/look_accumulator.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

namespace colour_gradient_preset_detail {

// The renderers' per-element steps are inline functions, so that a renderer's element can
// take them in without a call: an exported function could be replaced at load time, so
// the compiler keeps calling it.
inline uint32_t subtractiveFraction(uint8_t component)
{
    return uint32_t(255 - component) * 65536u / 255u;
}

inline uint16_t positionOf(uint32_t index, uint32_t count)
{
    if (count <= 1)
        return 0;
    return uint16_t(std::min(double(index) / double(count - 1), 1.0) * 65535.0);
}

inline void addChannels(Lkel& target, const GradientSpans& gradient, uint16_t position, const EntryChannels& channels,
                        int32_t duration, LookAccumulator& accumulator)
{
    // Built in a copy of its own, which can stay in registers: fields written to the
    // caller's element in memory and read back whole at once would wait on each other.
    Lkel element = target;
    // An empty gradient reports no brightness: it stays 0.
    uint32_t brightness = 0;
    const RGBData colour = gradient.colourAt(position, true, &brightness);
    const LookAccumulator::RunSlots run = accumulator.beginRun();
    uint32_t count = 0;
    element.setFuncId(FxElement::INTENSITY);
    element.setValueOrId(channels.valueAt(FxElement::INTENSITY, brightness));
    run[count++] = element;
    if (channels.mixesColour) {
        const uint8_t components[] = {colour.red, colour.green, colour.blue};
        for (uint8_t function = FxElement::CYAN; function <= FxElement::YELLOW; ++function) {
            element.setFuncId(function);
            element.setValueOrId(channels.valueAt(function, subtractiveFraction(components[function - FxElement::CYAN])));
            run[count++] = element;
        }
    }
    if (channels.hasColourTemperature) {
        element.setFuncId(FxElement::COLOUR_TEMPERATURE);
        element.setValueOrId(channels.valueAt(FxElement::COLOUR_TEMPERATURE, colourTemperatureOf(colour)));
        run[count++] = element;
    }
    accumulator.endFixtureRun(run, count, duration);
    target = element;
}

} // namespace colour_gradient_preset_detail

uint16_t ColourGradientPreset::positionOf(uint32_t index, uint32_t count)
{
    return colour_gradient_preset_detail::positionOf(index, count);
}

void ColourGradientPreset::addGradientChannels(Lkel& element, const ColourGradient& gradient, uint16_t position,
                                               const FixtureModelElement& entry, int32_t duration,
                                               LookAccumulator& accumulator)
{
    addGradientChannels(element, gradient, position, EntryChannels::of(entry), duration, accumulator);
}

void ColourGradientPreset::addGradientChannels(Lkel& element, const ColourGradient& gradient, uint16_t position,
                                               const EntryChannels& channels, int32_t duration,
                                               LookAccumulator& accumulator)
{
    addGradientChannels(element, GradientSpans(gradient), position, channels, duration, accumulator);
}

void ColourGradientPreset::addGradientChannels(Lkel& target, const GradientSpans& gradient, uint16_t position,
                                               const EntryChannels& channels, int32_t duration,
                                               LookAccumulator& accumulator)
{
    colour_gradient_preset_detail::addChannels(target, gradient, position, channels, duration, accumulator);
}

bool ColourGradientPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const GradientParameters* p = record.value.record<GradientParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    gradient = p->gradient;
    spans.fill(gradient);
    return true;
}

void ColourGradientPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                         const FixtureModelElement& entry, int32_t slot, int32_t duration, int32_t fade,
                                         int32_t delay, LookAccumulator& accumulator)
{
    renderElement(index, count, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void ColourGradientPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                         const EntryChannels& channels, int32_t slot, int32_t duration, int32_t fade,
                                         int32_t delay, LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    colour_gradient_preset_detail::addChannels(element, spans, colour_gradient_preset_detail::positionOf(index, count),
                                               channels, duration, accumulator);
}

bool Gradient2dPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const GradientContourParameters* p = record.value.record<GradientContourParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    field.init(EffectShape::fromContour(p->contour), uint32_t(std::max(matrixSize.width(), 0)),
               uint32_t(std::max(matrixSize.height(), 0)));
    gradient = p->gradient;
    spans.fill(gradient);
    return true;
}

void Gradient2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                     int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                     LookAccumulator& accumulator)
{
    renderElement(x, y, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void Gradient2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels,
                                     int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                     LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    // Shapes stay within 0..1 over the matrix; a stray value still names a position.
    const double raw = field.valueAt(x, y);
    const double v = raw > 0.0 ? std::min(raw, 1.0) : 0.0;
    colour_gradient_preset_detail::addChannels(element, spans, uint16_t(v * 65535.0), channels, duration, accumulator);
}
