/*
 * Turns a strobe record into look elements in two steps: prepare decodes the record into the
 * members, and renderElement reads them to add the channels of one fixture element. prepare has to
 * succeed first, since renderElement does not check for it. The colour flag decides whether the
 * flash is set before the colour channels are added or only ahead of the intensity.
 */
#include "programming/presets/strobe_preset.h"

#include <algorithm>

#include "framebuilding/preset_timing_colour.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

namespace strobe_preset_detail {
constexpr int32_t STROBE_FX_CODE = 1;
}

bool StrobePreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const StrobeParameters* p = record.value.record<StrobeParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    const IntensityCmy colour = rgbDataToIntensityCmy(p->colour);
    intensity = colour.brightness;
    cyan = colour.cyan;
    magenta = colour.magenta;
    yellow = colour.yellow;
    colourTemperature = colourTemperatureOf(p->colour);
    colourFlash = p->flag != 0;
    // Below 10 ms (5 ms) these are 0; the engine runs a period of 0 as 1.
    period = p->loopTime / 10;
    // Dividing by 5 gives twice the length in ticks: 50 ms is 5 ticks and is stored as 10.
    flash = p->secondI32 / 5;
    return true;
}

void StrobePreset::renderElement(uint32_t, uint32_t, uint32_t elementId, const FixtureModelElement& entry,
                                 int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                 LookAccumulator& accumulator)
{
    using strobe_preset_detail::STROBE_FX_CODE;
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    const auto flashing = [&](uint8_t spanByte) {
        FxElement::setFx(element, STROBE_FX_CODE, false);
        element.setValues(uint32_t(period), 0, uint32_t(flash));
        element.setSubIndex(spanByte);
    };
    if (colourFlash) {
        element.setType(Lkel::LKEL_TRANSPARENCY);
        flashing(1);
    }
    // One element is reused for each channel, so flash settings made earlier carry over to
    // whatever is added later.
    const auto add = [&](uint8_t function, uint32_t fraction) {
        element.setFuncId(function);
        element.setValueOrId(parameterValueAt(entry, function, fraction));
        accumulator.addElement(element, duration);
    };
    if (FxElement::mixesColour(entry)) {
        add(FxElement::CYAN, cyan);
        add(FxElement::MAGENTA, magenta);
        add(FxElement::YELLOW, yellow);
    }
    if (FxElement::hasColourTemperature(entry))
        add(FxElement::COLOUR_TEMPERATURE, colourTemperature);
    if (colourFlash) {
        add(FxElement::INTENSITY, intensity);
        return;
    }
    // Only the intensity flashes: from the range start up by the colour's brightness.
    flashing(uint8_t(std::min<uint32_t>(intensity >> 8, 255)));
    // The base is fraction 0. The flash span is intensity / 256, capped at 255 because 65536 / 256
    // = 256 would wrap to 0 in a byte.
    add(FxElement::INTENSITY, 0);
}
