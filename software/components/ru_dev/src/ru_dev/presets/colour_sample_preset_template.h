#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// A palette of 3 to 40 colours generated from one sample colour and the record's seed,
// stepped through with a step time and a fade fraction (kind 2). It answers no colour count,
// so the colour editor shows the one sample colour.
class ColourSamplePresetTemplate : public FixedPresetTemplate<ColourSamplePresetTemplate, 2>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    void setCount(Payload& record, uint32_t count);
    void setSample(Payload& record, const RGBData& colour);
    void setStep(Payload& record, double step);
    void rewriteFade(Payload& record) const;

    double m_step = 0.0;
    FadeCoupling m_fade;
};

} // namespace PresetTemplates
