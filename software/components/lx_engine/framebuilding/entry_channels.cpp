#include "framebuilding/entry_channels.h"

#include "output/fixture_model_element.h"
#include "programming/presets/fx_element.h"

EntryChannels EntryChannels::of(const FixtureModelElement& entry)
{
    EntryChannels channels;
    for (uint8_t function = 0; function < FUNCTIONS; ++function)
        channels.ranges[function] = entry.proportionalRange(function);
    channels.mixesColour = FxElement::mixesColour(entry);
    channels.hasColourTemperature = FxElement::hasColourTemperature(entry);
    channels.cyanInverted = channels.ranges[FxElement::CYAN] && channels.ranges[FxElement::CYAN]->isInverted();
    return channels;
}
