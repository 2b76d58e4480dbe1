#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// The two-colour chases on the kind-7 record: a pattern of two colours running along the
// fixtures in a loop. Property 1 with index 0 is the record's second colour field and with
// any other index its first, as the record names them ("Colour" 1 and 2).
class ChasePresetTemplate : public FixedPresetTemplate<ChasePresetTemplate, 7>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;

    static const QUuid& staticId();
    static QStringList categories();
    static const PropertyDescriptions& staticProperties();

protected:
    PRESET_TEMPLATE_TYPED_OPERATIONS
};

// A chase with a repeat count and a movement style.
class FollowPresetTemplate : public FixedPresetTemplate<FollowPresetTemplate, 7>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;

    static const QUuid& staticId();
    static QStringList categories();
    static const PropertyDescriptions& staticProperties();

protected:
    PRESET_TEMPLATE_TYPED_OPERATIONS
};

// Two colours swapping back and forth in one of four transition styles.
class OscillatePresetTemplate : public FixedPresetTemplate<OscillatePresetTemplate, 7>
{
public:
    using FixedPresetTemplate::FixedPresetTemplate;
    PRESET_TEMPLATE_STATICS

    // Style codes by option: Smooth, Snap, Bounce and Ramp, which is 5 here rather than the
    // chases' 6.
    static constexpr uint16_t STYLE_CODES[] = {1, 3, 4, 5};

protected:
    PRESET_TEMPLATE_TYPED_OPERATIONS
};

} // namespace PresetTemplates
