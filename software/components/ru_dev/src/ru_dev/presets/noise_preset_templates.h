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

// A fixed fire palette bent towards the top of the gradient by a strength.
STATELESS_PRESET_TEMPLATE(MagmaFlowPresetTemplate, 207)

// Two ramps from one colour down to its dark shade, with a speed.
STATELESS_PRESET_TEMPLATE(NeoPresetTemplate, 207)

// Three colours mirrored about the middle of the gradient, with a speed. The template holds
// the positions of the colours' points.
class PlasmaWebPresetTemplate : public FixedPresetTemplate<PlasmaWebPresetTemplate, 207>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    // Colours 0, 1 and 2 by index; the black ground at the last. Every point but colour 0's
    // has a mirror at 65535 - position.
    static constexpr uint16_t POSITIONS[] = {32768, 28937, 12341, 24681};

    void setColour(NoiseParameters& record, uint16_t index, const RGBData& colour) const;
};

} // namespace PresetTemplates
