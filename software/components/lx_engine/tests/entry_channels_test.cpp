#include <gtest/gtest.h>

#include "effect_renderer_test_support.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/preset_timing_colour.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"

namespace entry_channels_test {

using namespace effect_renderer_test;

// An element whose ranges are not the plain 0..255 ones: a narrow intensity, an inverted
// cyan, a magenta of one value and a colour temperature with no colour mixing.
FixtureModelElement unusualElement()
{
    FixtureModelElement element;
    element.parameters[0].ranges.push_back(ParamRange(10, 200, QString(), ParamRange::Proportional));
    element.parameters[1].ranges.push_back(ParamRange(20, 240, QString(), ParamRange::Proportional | ParamRange::Inverted));
    element.parameters[2].ranges.push_back(ParamRange(128, 128, QString(), ParamRange::SingleValue));
    element.parameters[4].ranges.push_back(ParamRange(0, 65535));
    return element;
}

// A range whose ends are the wrong way round: its width wraps as an unsigned number.
FixtureModelElement reversedElement()
{
    FixtureModelElement element;
    element.flags = FixtureModelElement::CmyMixing;
    element.parameters[0].ranges.push_back(ParamRange(200, 10, QString(), ParamRange::Proportional));
    element.parameters[1].ranges.push_back(ParamRange(65535, 0, QString(), ParamRange::Proportional | ParamRange::Inverted));
    return element;
}

// Resolving once reads an entry exactly as the per-call lookups do, whatever the entry
// holds or lacks.
TEST(EntryChannelsTest, ResolvedOnceReadsAsTheLookups)
{
    const FixtureModelElement entries[] = {
        modelElement(FixtureModelElement::CmyMixing, true),
        modelElement(FixtureModelElement::CmyMixing, false, true),
        modelElement(0),
        modelElement(FixtureModelElement::VirtualColour),
        modelElement(FixtureModelElement::WarmCoolMixing),
        FixtureModelElement(),
        unusualElement(),
        reversedElement(),
    };
    const uint32_t fractions[] = {0, 1, 0x8000, 65535, 65536, 70000};
    for (size_t e = 0; e < std::size(entries); ++e) {
        const FixtureModelElement& entry = entries[e];
        const EntryChannels channels = EntryChannels::of(entry);
        EXPECT_EQ(channels.mixesColour, FxElement::mixesColour(entry)) << e;
        EXPECT_EQ(channels.hasColourTemperature, FxElement::hasColourTemperature(entry)) << e;
        EXPECT_EQ(channels.cyanInverted, FxElement::cyanInverted(entry)) << e;
        for (uint8_t function = 0; function < EntryChannels::FUNCTIONS; ++function)
            for (const uint32_t fraction : fractions) {
                EXPECT_EQ(channels.valueAt(function, fraction), parameterValueAt(entry, function, fraction))
                    << e << " " << int(function) << " " << fraction;
                EXPECT_EQ(channels.rangeSpan(function, fraction), parameterRangeSpan(entry, function, fraction))
                    << e << " " << int(function) << " " << fraction;
            }
    }
    // By hand: the inverted cyan runs from 240 down to 20; half way is 130, a span byte 127.
    // The resolved channels point into the entry, which must outlive them.
    const FixtureModelElement unusualEntry = unusualElement();
    const EntryChannels unusual = EntryChannels::of(unusualEntry);
    EXPECT_EQ(unusual.valueAt(FxElement::CYAN, 0x8000), 130);
    EXPECT_EQ(unusual.rangeSpan(FxElement::CYAN, 0x8000), 127);
    EXPECT_EQ(unusual.valueAt(FxElement::YELLOW, 0x8000), 0) << "no yellow";
    EXPECT_EQ(unusual.rangeSpan(FxElement::MAGENTA, 0x8000), 0) << "a range of one value";
}

class EntryChannelsBuilderTest : public EffectRendererTest
{
};

// The builders resolve an entry once for the elements of one type; the elements of the next
// type are read by their own entry.
TEST_F(EntryChannelsBuilderTest, EachTypeIsReadByItsOwnEntry)
{
    constexpr Archive::ObjectId NARROW_MODEL = 2;
    {
        Archive::EditContext context;
        auto* narrow = new FixtureModel();
        narrow->elements = {unusualElement()};
        add<FixtureModel>(NARROW_MODEL, narrow);
        auto* fixture = new Fixture();
        fixture->fixtureType = NARROW_MODEL;
        fixture->elementIds = {104};
        auto* element = new FixtureElement();
        element->set(3, 0);
        add<FixtureElement>(104, element);
        add<Fixture>(3, fixture);
        context.commit();
    }
    addFixture(1, 100);
    addFixture(2, 102);

    // Mixing, intensity only, the narrow type, then the mixing type again.
    TimelineFragment element = fragment(1);
    ColourGradient white;
    white.pointIndex(0, colour(255, 255, 255));
    payload<GradientParameters>(element).gradient = white;
    element.timelineEl().linkedRows = {FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(3),
                                       FixOrGroupKey::fixture(2)};
    LookAccumulator accumulator;
    accumulateActive(element, accumulator);

    std::vector<std::tuple<uint16_t, uint8_t, uint16_t>> written;
    for (const Lkel& e : elementsOf(accumulator))
        written.emplace_back(e.fixelId(), e.funcId(), e.value());
    // White at full: intensity at the top of its range, no subtractive colour (the inverted
    // cyan at its high end), colour temperature from the neutral level.
    const uint16_t neutral = parameterValueAt(modelElement(FixtureModelElement::CmyMixing, true), 4,
                                              colourTemperatureOf(colour(255, 255, 255)));
    const uint16_t narrowCt = parameterValueAt(unusualElement(), 4, colourTemperatureOf(colour(255, 255, 255)));
    EXPECT_EQ(written, (std::vector<std::tuple<uint16_t, uint8_t, uint16_t>>{{100, 0, 255},
                                                                           {100, 1, 0},
                                                                           {100, 2, 0},
                                                                           {100, 3, 0},
                                                                           {100, 4, neutral},
                                                                           {101, 0, 255},
                                                                           {102, 0, 255},
                                                                           {102, 1, 0},
                                                                           {102, 2, 0},
                                                                           {102, 3, 0},
                                                                           {102, 4, neutral},
                                                                           {103, 0, 255},
                                                                           {104, 0, 200},
                                                                           {104, 4, narrowCt}}));
}

} // namespace entry_channels_test
