#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// A short colour list moving across the fixtures, on the kind-219 record.

// Three colours separated by black: entries 1, 3 and 5 of the list.
STATELESS_PRESET_TEMPLATE(AuroraPresetTemplate, 219)

// One colour in bars, horizontal or vertical, with a speed: entries 3 and 4.
STATELESS_PRESET_TEMPLATE(BarcodePresetTemplate, 219)

// One colour against black: entry 0.
STATELESS_PRESET_TEMPLATE(CurtainsInTheBreezePresetTemplate, 219)

// 3 to 10 colours, all of them the user's, with the working colour list.
class FluctuationPresetTemplate : public FixedPresetTemplate<FluctuationPresetTemplate, 219>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

protected:
    void prepare(const Payload& record) override;
    PRESET_TEMPLATE_TYPED_OPERATIONS

private:
    WorkingColourList m_working;
};

} // namespace PresetTemplates
