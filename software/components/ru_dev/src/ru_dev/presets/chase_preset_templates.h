#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// The two-colour chases on the kind-7 record: a pattern of two colours running along the
// fixtures in a loop. Property 1 with index 0 is the record's second colour field and with
// any other index its first, as the record names them ("Colour" 1 and 2).
class ChasePresetTemplate : public PresetTemplate<7>
{
public:
    using PresetTemplate<7>::PresetTemplate;

    static const QUuid& staticId();
    static QStringList categories();
    static const PropertyDescriptions& staticProperties();

    QUuid id() const override { return staticId(); }
    const PropertyDescriptions& properties() const override { return staticProperties(); }

protected:
    void writeDefaults(Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    void randomise(Payload& record, PresetRandom& random) override;
    QIcon icon(const Payload& record, const QSize& size) const override;
};

// A chase with a repeat count and a movement style.
class FollowPresetTemplate : public PresetTemplate<7>
{
public:
    using PresetTemplate<7>::PresetTemplate;

    // Style codes of the record by Style option: Smooth, Snap, Bounce, Ramp.
    static constexpr uint16_t STYLE_CODES[] = {1, 3, 4, 6};

    static const QUuid& staticId();
    static QStringList categories();
    static const PropertyDescriptions& staticProperties();

    QUuid id() const override { return staticId(); }
    const PropertyDescriptions& properties() const override { return staticProperties(); }

protected:
    void writeDefaults(Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    void randomise(Payload& record, PresetRandom& random) override;
    QIcon icon(const Payload& record, const QSize& size) const override;
};

} // namespace PresetTemplates
