#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Flashing effects whose edited fraction is not stored as such: the template keeps it and
// derives it again from each record it is prepared with.

// One colour flashing with a period; the user edits the density, the on-time's share of
// the period, and the record keeps the on-time in milliseconds.
class StrobePresetTemplate : public FixedPresetTemplate<StrobePresetTemplate, 4>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    void setDensity(Payload& record, double density);

    double m_density = 0.1;
};

// Dots of one colour twinkling on another; the user edits a speed and the record keeps the
// period in milliseconds, 500 / speed.
class ShimmerPresetTemplate : public FixedPresetTemplate<ShimmerPresetTemplate, 5>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    void setSpeed(Payload& record, double speed);

    double m_speed = 0.0;
};

} // namespace PresetTemplates
