#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Three flat colours in cells of a width and a height, stepping through a loop, on the
// kind-214 record: the colours are hard-edged bands of the gradient, and the fade, shown as
// a fraction of one step, is stored as a fade time.
class LichtensteinPresetTemplate : public FixedPresetTemplate<LichtensteinPresetTemplate, 214>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    void setBand(Payload& record, uint16_t band, const RGBData& colour) const;
    void rewriteFade(Payload& record) const;

    FadeCoupling m_fade;
};

} // namespace PresetTemplates
