#pragma once

#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// What sets the templates on the kind-209 record apart: a list of colours moved across the
// fixtures in a loop, fading from each colour into the next over a fraction of its share of
// the loop.
struct ColourSequenceContourTraits
{
    enum class AngleForm
    {
        None,
        Compass,
        Mirror,
    };

    // The fixed number of colours; 0 for a colour count of 3 to 10 with a working list.
    uint32_t fixedCount;
    // The share of the loop per colour in whole milliseconds rather than real ones.
    bool integerStep;
    // The Loop time's lowest value; 0 when the template does not list it.
    int64_t minimumLoop;
    AngleForm angle;
    // Direction: "In" or "Out".
    bool inOut;
};

template <class Derived>
class ColourSequenceContourTemplate : public FixedPresetTemplate<Derived, 209>
{
public:
    using FixedPresetTemplate<Derived, 209>::FixedPresetTemplate;
    using Payload = ColourSequenceContourParameters;

protected:
    void prepare(const Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    QIcon icon(const Payload& record, const QSize& size) const override;

    struct Defaults
    {
        std::vector<RGBData> colours;
        uint32_t loopTime;
        int32_t fadeTime;
        uint16_t shape;
        uint16_t angle;
        uint32_t scale;
        uint16_t lastWord;
        uint8_t inward;
    };
    void writeContourDefaults(Payload& record, const Defaults& defaults);

    // The random steps the templates share.
    void setCount(Payload& record, uint32_t count);
    void replaceColours(Payload& record, const std::vector<RGBData>& colours);
    void setLoopTime(Payload& record, uint32_t loopTime);
    void setFadeFraction(Payload& record, double fraction);

private:
    static constexpr const ColourSequenceContourTraits& traits() { return Derived::TRAITS; }
    void rewriteFade(Payload& record) const;

    WorkingColourList m_working;
    FadeCoupling m_fade;
};

// Four fixed colours at an angle, inward or outward.
class AcidSymmetryPresetTemplate : public ColourSequenceContourTemplate<AcidSymmetryPresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{4, true, 0, ColourSequenceContourTraits::AngleForm::Compass,
                                                        true};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

// Three pale colours over a long loop.
class DreamingCityPresetTemplate : public ColourSequenceContourTemplate<DreamingCityPresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{3, true, 10000, ColourSequenceContourTraits::AngleForm::None,
                                                        false};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

// 3 to 10 colours as a halo, inward or outward.
class ColourSequenceHaloPresetTemplate : public ColourSequenceContourTemplate<ColourSequenceHaloPresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{0, false, 500, ColourSequenceContourTraits::AngleForm::None,
                                                        true};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

// 3 to 10 colours wiping at an angle.
class ColourSequenceWipePresetTemplate : public ColourSequenceContourTemplate<ColourSequenceWipePresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{0, false, 1000, ColourSequenceContourTraits::AngleForm::Mirror,
                                                        false};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

// Two colours turning either way, repeated around the centre.
class RevolutionPresetTemplate : public ColourSequenceContourTemplate<RevolutionPresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{2, true, 1000, ColourSequenceContourTraits::AngleForm::None,
                                                        false};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

// Two colours moving up, down, left or right, with a strength.
class ShowTheWayPresetTemplate : public ColourSequenceContourTemplate<ShowTheWayPresetTemplate>
{
public:
    using ColourSequenceContourTemplate::ColourSequenceContourTemplate;
    static constexpr ColourSequenceContourTraits TRAITS{2, true, 0, ColourSequenceContourTraits::AngleForm::None,
                                                        false};
    PRESET_TEMPLATE_STATICS

protected:
    void writeDefaults(Payload& record) override;
    QVariant value(const Payload& record, const PropertyKey& key) const override;
    void setValue(Payload& record, const PropertyKey& key, const QVariant& variant) override;
    void randomise(Payload& record, PresetRandom& random) override;
};

} // namespace PresetTemplates
