/*
 * Renders a single colour, static or with an effect on its intensity, and a one-time fade between
 * two colours. In both classes prepare decodes the record into members that renderElement reads,
 * so it has to succeed first. ColourPreset keeps the colour channels static and puts the effect on
 * the intensity alone, with a phase that depends on the element's index. ColourFadePreset ignores
 * the index and takes its timing from the duration passed at render time.
 */
#include "programming/presets/colour_preset.h"

#include <QtCore/QDebug>

#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

// The style is an index into the table, so style 3 gives code 1. Styles past the end are refused
// and leave fxCode unchanged.
bool ColourPreset::effectCode(uint16_t effect, int32_t& fxCode)
{
    static constexpr int32_t CODES[] = {0, 4, 5, 1, 2, 3};
    if (effect >= std::size(CODES))
        return false;
    fxCode = CODES[effect];
    return true;
}

bool ColourPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const SingleColourParameters* p = record.value.record<SingleColourParameters>();
    if (!p)
        return false;
    if (!effectCode(p->style, fxCode)) {
        qWarning("%s: colour element %u, effect %u", FxElement::INVALID_SHAPE, unsigned(fragment.getId()),
                 unsigned(p->style));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    effect = p->style;
    // The stored u32 holds an unused half above the spread kind.
    spread = uint16_t(p->u32 & 0xFFFFu);
    reverse = p->flag == 1;
    // Without an effect the brightness comes from the colour itself. With one, the record's own
    // two levels set base and depth, and the colour is used unscaled. depth is not written in the
    // static case, where renderElement does not read it.
    if (effect == 0) {
        const IntensityCmy colour = rgbDataToIntensityCmy(p->colour);
        intensityBase = colour.brightness;
        cyan = colour.cyan;
        magenta = colour.magenta;
        yellow = colour.yellow;
    } else {
        // Scales 0..255 to 0..65536, rounding down: 128 gives 32896 and 255 gives 65536.
        intensityBase = uint32_t(p->firstU16) * 65536u / 255u;
        depth = uint32_t(p->secondU16) * 65536u / 255u;
        // Subtractive channels take the complement, so red 255 gives cyan 0 and red 55 gives
        // 51400.
        cyan = uint32_t(255 - p->colour.red) * 65536u / 255u;
        magenta = uint32_t(255 - p->colour.green) * 65536u / 255u;
        yellow = uint32_t(255 - p->colour.blue) * 65536u / 255u;
    }
    colourTemperature = colourTemperatureOf(p->colour);
    return true;
}

void ColourPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                                 int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                 LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    const auto plain = [&](uint8_t function, uint32_t fraction) {
        element.setFuncId(function);
        element.setValueOrId(parameterValueAt(entry, function, fraction));
        accumulator.addElement(element, duration);
    };
    // The colour channels go out before the effect is set, because the same element is reused and
    // would otherwise carry the FX values into them.
    if (FxElement::mixesColour(entry)) {
        plain(FxElement::CYAN, cyan);
        plain(FxElement::MAGENTA, magenta);
        plain(FxElement::YELLOW, yellow);
    }
    if (FxElement::hasColourTemperature(entry))
        plain(FxElement::COLOUR_TEMPERATURE, colourTemperature);
    element.setFuncId(FxElement::INTENSITY);
    element.setValueOrId(parameterValueAt(entry, FxElement::INTENSITY, intensityBase));
    if (effect != 0) {
        const SpreadTiming timing = spreadTiming(spread, period, index, count, 0x10000);
        // For a timing offset of 250 in period 1000 the phase is 250 in reverse and 750 forwards.
        const int32_t phase = reverse ? timing.phaseOffset : period - timing.phaseOffset;
        FxElement::setFx(element, fxCode, false);
        element.setValues(uint32_t(period), uint32_t(phase), uint32_t(timing.stepPeriod));
        element.setSmallBits(timing.stepped ? 1 : 0);
        // The sub-index carries the effect's depth as a span in the channel's own range, next to
        // the base value set above.
        element.setSubIndex(parameterRangeSpan(entry, FxElement::INTENSITY, depth));
    }
    accumulator.addElement(element, duration);
}

bool ColourFadePreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const TwoColourParameters* p = record.value.record<TwoColourParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    lookFlags = uint32_t(record.firstValue);
    // Every base from the start colour, every span towards the end colour.
    spans = colourPairSpans(p->secondColour, p->firstColour);
    return true;
}

void ColourFadePreset::renderElement(uint32_t, uint32_t, uint32_t elementId, const FixtureModelElement& entry,
                                     int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                     LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    FxElement::setFx(element, 15, false);
    // Period and on time are both the whole duration in steps of 10, so a duration of 2500 gives
    // 250 for each. A negative duration is raised to 0 first, as it would become a huge unsigned
    // number.
    const uint32_t ticks = uint32_t(std::max(duration, 0) / 10);
    element.setValues(ticks, 0, ticks);
    element.setSmallBits(1);
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator, true);
}
