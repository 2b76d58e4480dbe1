/*
 * Looks up a fixture type element's parameter ranges and colour abilities once, keeping both the
 * borrowed range pointers and copies of their numbers for the renderers.
 */
#include "framebuilding/entry_channels.h"

#include "output/fixture_model_element.h"
#include "programming/presets/fx_element.h"

EntryChannels EntryChannels::of(const FixtureModelElement& entry)
{
    EntryChannels channels;
    for (uint8_t function = 0; function < FUNCTIONS; ++function) {
        const ParamRange* range = entry.proportionalRange(function);
        channels.ranges[function] = range;
        // A function without a range keeps the zero Level, so valueAt needs no null check.
        if (range)
            channels.levels[function] = Level{range->low, uint32_t(range->high - range->low), range->isInverted()};
    }
    channels.mixesColour = FxElement::mixesColour(entry);
    channels.hasColourTemperature = FxElement::hasColourTemperature(entry);
    channels.cyanInverted = channels.ranges[FxElement::CYAN] && channels.ranges[FxElement::CYAN]->isInverted();
    return channels;
}
