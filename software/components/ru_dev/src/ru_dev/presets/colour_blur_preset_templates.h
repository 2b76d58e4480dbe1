#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Static looks held in a colour gradient on the kind-202 record.

// 2 to 10 colours spread over the fixtures in one of four shapes; the template keeps the
// count and the working colours, and every colour or count edit rebuilds the gradient evenly
// spaced.
class ColourBlurPresetTemplate : public FixedPresetTemplate<ColourBlurPresetTemplate, 202>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

    // Shape codes by Style option: "Halo", "Box", "Vignette", "Ray".
    static constexpr uint16_t SHAPE_CODES[] = {1, 3, 7, 2};

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    GradientColourList m_colours;
};

// A two-colour gradient across the fixtures at an angle.
STATELESS_PRESET_TEMPLATE(GradientPresetTemplate, 202)

// A centre colour fading to an edge colour in the vignette shape, with a strength.
STATELESS_PRESET_TEMPLATE(VignettePresetTemplate, 202)

} // namespace PresetTemplates
