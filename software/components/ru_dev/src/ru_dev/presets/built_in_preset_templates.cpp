/*
 * Holds the table of built-in effect templates and turns its rows into factories. A row from
 * builtInPresetTemplates() goes to makeBuiltInFactory(), which calls the row's function pointer,
 * or falls back to a factory without instances when that pointer is null. The pointer leads to
 * concreteFactory() instantiated for the row's class, so the table is where class name, display
 * name, kind, id and C++ type are tied together. Both sorts of factory keep the untranslated text
 * and translate it when the name is asked for.
 */
#include "ru_dev/presets/built_in_preset_templates.h"

#include <array>

#include <QtCore/QCoreApplication>

#include "ru_dev/presets/chase_preset_templates.h"
#include "ru_dev/presets/colour_blur_preset_templates.h"
#include "ru_dev/presets/colour_list_wave_preset_templates.h"
#include "ru_dev/presets/colour_sample_preset_template.h"
#include "ru_dev/presets/colour_sequence_contour_preset_templates.h"
#include "ru_dev/presets/colour_sequence_preset_templates.h"
#include "ru_dev/presets/drops_preset_templates.h"
#include "ru_dev/presets/escape_velocity_preset_template.h"
#include "ru_dev/presets/flicker_preset_templates.h"
#include "ru_dev/presets/halo_preset_template.h"
#include "ru_dev/presets/lichtenstein_preset_template.h"
#include "ru_dev/presets/noise_preset_templates.h"
#include "ru_dev/presets/outbreak_preset_template.h"
#include "ru_dev/presets/rainbow_preset_templates.h"
#include "ru_dev/presets/single_chase_preset_templates.h"
#include "ru_dev/presets/single_colour_preset_templates.h"
#include "ru_dev/presets/strobe_preset_templates.h"
#include "ru_dev/presets/two_colour_pattern_preset_templates.h"

namespace PresetTemplates {

namespace built_in_detail {

// One signature serves all rows: the class is fixed by the template argument, so a plain function
// pointer in the table can stand for any of them. The row is passed back in at the call because
// the pointer itself carries no name. Naming a class in the table needs its header, hence the long
// list of includes above.
template <class T>
std::unique_ptr<FactoryInterface> concreteFactory(const BuiltInPresetTemplate& row)
{
    // The two pointers are copied out so that the lambda does not hold a reference to the row. For
    // rows of the table they point at string literals, which outlive any factory.
    const char* context = row.className;
    const char* name = row.name;
    // The factory gets a function rather than a finished string. It looks the name up in the
    // class's context at each call, so a translation installed after the factory was made can
    // still take effect.
    return std::make_unique<ConcreteFactory<T>>([context, name] { return QCoreApplication::translate(context, name); });
}

// A template whose class the program does not hold: named, of its kind, without instances.
class UnavailableFactory : public FactoryInterface
{
public:
    // Keeps a reference rather than a copy, so the row must outlive the factory. Rows of the table
    // do, having static storage; a temporary row would leave name() and kind() reading a dead
    // object.
    explicit UnavailableFactory(const BuiltInPresetTemplate& row) : m_row(row) {}
    // Qt returns the source text when it finds no translation for this context, so the name is not
    // empty merely because a language lacks it.
    QString name() const override { return QCoreApplication::translate(m_row.className, m_row.name); }
    // Categories come from the template class, which is absent here, so there are none to give.
    QStringList categories() const override { return {}; }
    int kind() const override { return m_row.kind; }
    // Null is the regular answer here and not an error, so code that calls create() on a factory
    // from makeBuiltInFactory() has to test the result.
    std::unique_ptr<AbstractPresetTemplate> create(const Library&) const override { return nullptr; }

private:
    const BuiltInPresetTemplate& m_row;
};

// Builds a row from the bare class name, so that the className text and the translation context
// cannot drift apart. PRESET_ROW(ChasePresetTemplate, "Chase", 7, ...) becomes
// {"ChasePresetTemplate", "Chase", 7, ...}. QT_TRANSLATE_NOOP leaves the literal unchanged; the
// lookup happens later. The fields are positional and must follow the order in
// BuiltInPresetTemplate. The factory argument names the class a second time, and nothing checks
// that both names agree.
#define PRESET_ROW(cls, name, kind, id, factory) {#cls, QT_TRANSLATE_NOOP(#cls, name), kind, id, factory}

// Sorted by class name, which puts Colour Sequence after Colour Sequence Halo because the P of
// PresetTemplate follows H. Position matters: a row inserted in the middle shifts the number of
// the later ones in a new project. Kinds repeat, as 7 does for Chase, Follow and Oscillate, so the
// id is what tells templates apart, and it has to equal the one the class returns from staticId().
// The size is written out: a row too many does not compile, while one too few leaves a zeroed row
// at the end.
const std::array<BuiltInPresetTemplate, 51> TEMPLATES{{
    PRESET_ROW(AcidSymmetryPresetTemplate, "Acid Symmetry", 209, "{15458E19-3BDC-4973-86D9-C1AD488CAC65}", &concreteFactory<AcidSymmetryPresetTemplate>),
    PRESET_ROW(AmorphousPresetTemplate, "Amorphous", 207, "{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}", &concreteFactory<AmorphousPresetTemplate>),
    PRESET_ROW(AuroraPresetTemplate, "Aurora", 219, "{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}", &concreteFactory<AuroraPresetTemplate>),
    PRESET_ROW(BarcodePresetTemplate, "Barcode", 219, "{8A8BDF62-5AD0-42A5-8494-3E839BB442DF}", &concreteFactory<BarcodePresetTemplate>),
    PRESET_ROW(BrimstonePresetTemplate, "Brimstone", 9, "{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}", &concreteFactory<BrimstonePresetTemplate>),
    PRESET_ROW(ChasePresetTemplate, "Chase", 7, "{43904DD5-7170-47A6-8DAF-DF0E7C506A5A}",
               &concreteFactory<ChasePresetTemplate>),
    PRESET_ROW(ColdWaterPresetTemplate, "Cold Water", 207, "{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}", &concreteFactory<ColdWaterPresetTemplate>),
    PRESET_ROW(ColourBlurPresetTemplate, "Colour Blur", 202, "{8047642C-2F05-4463-81F9-FD6957926784}", &concreteFactory<ColourBlurPresetTemplate>),
    PRESET_ROW(ColourSamplePresetTemplate, "Colour Sample", 2, "{989649F6-565B-4D2F-8E0A-C6821AF36A79}", &concreteFactory<ColourSamplePresetTemplate>),
    PRESET_ROW(ColourSequenceChasePresetTemplate, "Colour Sequence Chase", 6, "{067FB6E4-4C65-486B-A680-11F61E1670C1}",
               &concreteFactory<ColourSequenceChasePresetTemplate>),
    PRESET_ROW(ColourSequenceHaloPresetTemplate, "Colour Sequence Halo", 209, "{93F0C0C3-82A7-4CC7-BD4D-B1F65EDBFCAA}",
               &concreteFactory<ColourSequenceHaloPresetTemplate>),
    PRESET_ROW(ColourSequencePresetTemplate, "Colour Sequence", 6, "{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}", &concreteFactory<ColourSequencePresetTemplate>),
    PRESET_ROW(ColourSequenceWipePresetTemplate, "Colour Sequence Wipe", 209, "{ED5EBD15-5250-4612-BAC4-F475AFF286CD}",
               &concreteFactory<ColourSequenceWipePresetTemplate>),
    PRESET_ROW(ColourStormPresetTemplate, "Colour Storm", 207, "{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}", &concreteFactory<ColourStormPresetTemplate>),
    PRESET_ROW(CurtainsInTheBreezePresetTemplate, "Curtains In The Breeze", 219,
               "{53E082E4-4066-4627-99BF-2F436BBB14B9}", &concreteFactory<CurtainsInTheBreezePresetTemplate>),
    PRESET_ROW(DreamingCityPresetTemplate, "Dreaming City", 209, "{EA7D0A02-BDD8-4CE5-AD1B-1BD32EF72848}", &concreteFactory<DreamingCityPresetTemplate>),
    PRESET_ROW(EscapeVelocityPresetTemplate, "Escape Velocity", 203, "{95892934-BDA0-4712-86BA-DEFEB19B7232}", &concreteFactory<EscapeVelocityPresetTemplate>),
    PRESET_ROW(FlickerPresetTemplate, "Flicker", 9, "{FF80A0AE-95CF-4920-BA40-D9EA7A645948}", &concreteFactory<FlickerPresetTemplate>),
    PRESET_ROW(FluctuationPresetTemplate, "Fluctuation", 219, "{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}", &concreteFactory<FluctuationPresetTemplate>),
    PRESET_ROW(FollowPresetTemplate, "Follow", 7, "{96BF13BD-CDAE-482D-93B2-3C1682134BB1}",
               &concreteFactory<FollowPresetTemplate>),
    PRESET_ROW(GradientPresetTemplate, "Gradient", 202, "{C4C9B8DC-1B4F-4726-AED7-257D023AA268}", &concreteFactory<GradientPresetTemplate>),
    PRESET_ROW(HaloPresetTemplate, "Halo", 204, "{7CA088C7-CAC6-452B-A45F-022357373392}", &concreteFactory<HaloPresetTemplate>),
    PRESET_ROW(LichtensteinPresetTemplate, "Lichtenstein", 214, "{582EE5CB-07DE-4D58-9C58-7028B9C1F7B9}", &concreteFactory<LichtensteinPresetTemplate>),
    PRESET_ROW(MagmaFlowPresetTemplate, "Magma Flow", 207, "{DF214CC0-B3C1-427C-9D63-4FC53901F346}", &concreteFactory<MagmaFlowPresetTemplate>),
    PRESET_ROW(NebulaPresetTemplate, "Nebula", 9, "{6D5F2211-C02F-4D17-AE87-92627046F10E}", &concreteFactory<NebulaPresetTemplate>),
    PRESET_ROW(NeoPresetTemplate, "Neo", 207, "{1CCC954E-986B-4BA5-BB16-DC42FB63EBAC}", &concreteFactory<NeoPresetTemplate>),
    PRESET_ROW(OscillatePresetTemplate, "Oscillate", 7, "{746C7D05-A216-4811-805D-B1895E4930DA}", &concreteFactory<OscillatePresetTemplate>),
    PRESET_ROW(OutbreakPresetTemplate, "Outbreak", 211, "{AC7FAD51-130E-41D8-9656-671885BB4AF3}", &concreteFactory<OutbreakPresetTemplate>),
    PRESET_ROW(PlasmaWebPresetTemplate, "Plasma Web", 207, "{D151AE10-BF09-4E8B-B0D7-88AA9DD5D6A6}", &concreteFactory<PlasmaWebPresetTemplate>),
    PRESET_ROW(RadarPresetTemplate, "Radar", 204, "{803A0192-B801-4DFF-A794-46DD855F7498}", &concreteFactory<RadarPresetTemplate>),
    PRESET_ROW(RadioactiveDecayPresetTemplate, "Radioactive Decay", 204, "{151BC41E-B889-4048-A93B-57C54B3487A6}",
               &concreteFactory<RadioactiveDecayPresetTemplate>),
    PRESET_ROW(RainbowChasePresetTemplate, "Rainbow Chase", 3, "{CE4A927F-172A-41AF-90A6-7FFA9E69B422}", &concreteFactory<RainbowChasePresetTemplate>),
    PRESET_ROW(RainbowHaloPresetTemplate, "Rainbow Halo", 201, "{2A556493-0F2C-4BD7-85B2-C989339615C3}", &concreteFactory<RainbowHaloPresetTemplate>),
    PRESET_ROW(RainbowPresetTemplate, "Rainbow", 3, "{CD5E471E-C1CA-433C-9210-35E7A716057C}", &concreteFactory<RainbowPresetTemplate>),
    PRESET_ROW(RainbowWipePresetTemplate, "Rainbow Wipe", 201, "{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}", &concreteFactory<RainbowWipePresetTemplate>),
    PRESET_ROW(RaindropsPresetTemplate, "Raindrops", 217, "{A9AF42BF-5B3F-4798-871C-A857162AB896}", &concreteFactory<RaindropsPresetTemplate>),
    PRESET_ROW(RevolutionPresetTemplate, "Revolution", 209, "{FFB543D3-975B-483B-AE7C-18AE07BF20D9}", &concreteFactory<RevolutionPresetTemplate>),
    PRESET_ROW(ShimmerPresetTemplate, "Shimmer", 5, "{85513E28-D873-4C74-993D-A33D19CA23E9}", &concreteFactory<ShimmerPresetTemplate>),
    PRESET_ROW(ShowTheWayPresetTemplate, "Show The Way", 209, "{096805BD-393A-48E0-97EF-B26907FC0AC5}", &concreteFactory<ShowTheWayPresetTemplate>),
    PRESET_ROW(SingleChasePresetTemplate, "Single Chase", 12, "{FCA139B7-307B-45C6-874B-B4C56E3F0F5F}", &concreteFactory<SingleChasePresetTemplate>),
    PRESET_ROW(SingleColourPresetTemplate, "Single Colour", 11, "{136F71D0-A483-4705-AF41-3803608DECF8}", &concreteFactory<SingleColourPresetTemplate>),
    PRESET_ROW(SingleHaloPresetTemplate, "Single Halo", 218, "{7A4E6C12-FE00-4853-9626-0E77EDE72F26}", &concreteFactory<SingleHaloPresetTemplate>),
    PRESET_ROW(SingleWipePresetTemplate, "Single Wipe", 218, "{84AA7D3B-4D20-4B7F-8754-56684EC96801}", &concreteFactory<SingleWipePresetTemplate>),
    PRESET_ROW(SteamCloudPresetTemplate, "Steam Cloud", 217, "{A9FF3C17-B6DB-408D-BB54-A3ABF0DDE8FA}", &concreteFactory<SteamCloudPresetTemplate>),
    PRESET_ROW(StripesPresetTemplate, "Stripes", 204, "{92B3D4E6-9CC9-477D-83B7-3AE564BE047E}", &concreteFactory<StripesPresetTemplate>),
    PRESET_ROW(StrobePresetTemplate, "Strobe", 4, "{428C3902-A7E7-428D-8B04-35985E62A588}", &concreteFactory<StrobePresetTemplate>),
    PRESET_ROW(SunshotPresetTemplate, "Sunshot", 217, "{E97582A6-5F82-4ABF-8B00-AB491A029C5C}", &concreteFactory<SunshotPresetTemplate>),
    PRESET_ROW(VignettePresetTemplate, "Vignette", 202, "{DC43AA24-2833-4FE7-B095-45ECA209A8D9}", &concreteFactory<VignettePresetTemplate>),
    PRESET_ROW(WhitePresetTemplate, "White", 8, "{14DEE066-6E25-4282-B443-58FE721A7D03}", &concreteFactory<WhitePresetTemplate>),
    PRESET_ROW(WipePresetTemplate, "Wipe", 204, "{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}", &concreteFactory<WipePresetTemplate>),
    PRESET_ROW(YinYangPresetTemplate, "Yin Yang", 204, "{70D2C628-9921-4369-8790-CDCC3AF6D8C1}", &concreteFactory<YinYangPresetTemplate>),
}};

#undef PRESET_ROW

} // namespace built_in_detail

std::span<const BuiltInPresetTemplate> builtInPresetTemplates()
{
    // A view and not a copy. The table has static storage, so the span and references to its rows
    // stay valid for the whole run.
    return built_in_detail::TEMPLATES;
}

std::unique_ptr<FactoryInterface> makeBuiltInFactory(const BuiltInPresetTemplate& row)
{
    // The row is handed to its own function because that function knows the class but not the
    // names.
    if (row.makeFactory)
        return row.makeFactory(row);
    // Reached when makeFactory is null. The new factory refers to row, which must therefore stay
    // alive as long as it does.
    return std::make_unique<built_in_detail::UnavailableFactory>(row);
}

} // namespace PresetTemplates
