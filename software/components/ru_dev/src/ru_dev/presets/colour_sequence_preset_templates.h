#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// A list of 3 to 10 colours stepped through on the kind-6 record, each held for a step
// time and faded into the next over a fraction of the step. The record keeps the loop time
// (count × step) and the fade time; the template keeps the step, the fraction and the
// working colour list.
template <class Derived>
class ColourSequenceTemplateBase : public FixedPresetTemplate<Derived, 6>
{
public:
    using FixedPresetTemplate<Derived, 6>::FixedPresetTemplate;
    using Payload = ColourSequenceParameters;

protected:
    void prepare(const Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    void randomise(Payload& record, PresetRandom& random) override;
    QIcon icon(const Payload& record, const QSize& size) const override;

    // The defaults both write, with the template's loop time, fade time and mode.
    void writeSequenceDefaults(Payload& record, uint32_t loopTime, int32_t fadeTime, uint32_t mode);

private:
    void setCount(Payload& record, uint32_t count);
    void setStep(Payload& record, double step);
    void rewriteFade(Payload& record) const;

    WorkingColourList m_working;
    double m_step = 0.0;
    FadeCoupling m_fade;
};

// The colours in turn, uniformly over the target.
class ColourSequencePresetTemplate : public ColourSequenceTemplateBase<ColourSequencePresetTemplate>
{
public:
    using ColourSequenceTemplateBase::ColourSequenceTemplateBase;
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
};

// The colours running along the fixtures in a direction.
class ColourSequenceChasePresetTemplate : public ColourSequenceTemplateBase<ColourSequenceChasePresetTemplate>
{
public:
    using ColourSequenceTemplateBase::ColourSequenceTemplateBase;
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
};

} // namespace PresetTemplates
