#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// A moving field mapped through a colour gradient, on the kind-207 record.

// Two colours with a speed and a scale.
STATELESS_PRESET_TEMPLATE(AmorphousPresetTemplate, 207)

// A fixed blue-to-white gradient with a loop time.
STATELESS_PRESET_TEMPLATE(ColdWaterPresetTemplate, 207)

// 3 to 10 colours and a loop time; the template keeps the count and the working colours,
// and every colour or count edit rebuilds the gradient evenly spaced.
class ColourStormPresetTemplate : public FixedPresetTemplate<ColourStormPresetTemplate, 207>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    GradientColourList m_colours;
};

} // namespace PresetTemplates
