/*
 * Checks the player of one fixture element: how it lays out its parameters, keeps them through
 * edits and derives some outputs from others within a frame. A rig takes parameter definitions,
 * element flags and hue tables, a playback puts target values on the parameters, and frame() works
 * out the plain values and what follows from them, such as white, amber, emitter levels and
 * virtual intensity. Cyan, magenta and yellow take light away unless their range is inverted, so 0
 * on all three is white. Edits of the fixture type have to be committed to the database before the
 * player is updated from it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framebuilding/emitter_table.h"
#include "playback/group_fader.h"
#include "play_test_support.h"

using play_test::definition;
using play_test::emitterTable;
using play_test::kAmber;
using play_test::kCool;
using play_test::kCyan;
using play_test::kEmitter;
using play_test::kIntensity;
using play_test::kMagenta;
using play_test::kPan;
using play_test::kTemperature;
using play_test::kTilt;
using play_test::kWarm;
using play_test::kWhite;
using play_test::kYellow;
using play_test::Playback;
using play_test::Rig;

namespace {

// Each id gets an 8-bit definition with a default of 0. An id named twice still makes one
// parameter, as the map keeps one entry per key.
std::map<uint32_t, Parameter> colourDefinitions(std::initializer_list<uint32_t> ids)
{
    std::map<uint32_t, Parameter> defs;
    for (uint32_t id : ids)
        defs[id] = definition(false);
    return defs;
}

} // namespace

TEST(PlayFixElement, RebuildLaysOutOneParameterPerDefinitionByClass)
{
    Rig rig({{kIntensity, definition(false)}, {kWhite, definition(false)}, {kPan, definition(true)},
             {kTilt, definition(false)}, {kEmitter, definition(false)}},
            0, {emitterTable(kEmitter, 200)}, [](Fixture& fixture) { fixture.invertTilt = true; });
    const auto& params = rig.player->params();
    ASSERT_EQ(params.size(), 5u);
    struct Row
    {
        int32_t id;
        PlayParam::Class expected;
    } rows[] = {
        {0, PlayParam::Class::Intensity},  {6, PlayParam::Class::OtherColour}, {8, PlayParam::Class::General},
        {9, PlayParam::Class::General},    {40, PlayParam::Class::HueTable},
    };
    // The map sorts the definitions by id, and the parameters must come out in that same order, so
    // position and id are checked together.
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].kind(), rows[i].id);
        EXPECT_EQ(params[i].paramClass(), rows[i].expected) << rows[i].id;
    }
    EXPECT_FALSE(rig.param(kPan).inverted());
    EXPECT_TRUE(rig.param(kTilt).inverted());
    EXPECT_TRUE(rig.param(kPan).is16Bit());
    EXPECT_EQ(rig.player->colourParam(0), &rig.param(kIntensity));
    // A colour id without a parameter gives null, so a caller has to test the result.
    EXPECT_EQ(rig.player->colourParam(1), nullptr);
}

TEST(PlayFixElement, SwappingPanAndTiltKeepsTheParameters)
{
    Rig rig({{kPan, definition(false)}, {kTilt, definition(false)}});
    // The addresses are taken before the edit and compared after it: a swap may only change which
    // parameter each one reads from, not replace or move the parameters themselves.
    PlayParam* pan = &rig.param(kPan);
    PlayParam* tilt = &rig.param(kTilt);
    rig.editFixture([](Fixture& fixture) { fixture.swapPanTilt = true; });
    EXPECT_EQ(&rig.param(kPan), pan);
    EXPECT_EQ(pan->source(), tilt);
    EXPECT_EQ(tilt->source(), pan);
    rig.editFixture([](Fixture& fixture) {
        fixture.swapPanTilt = false;
        fixture.invertPan = true;
    });
    EXPECT_EQ(pan->source(), pan);
    EXPECT_TRUE(pan->inverted());
}

TEST(PlayFixElement, UpdateMergesTheNewDefinitions)
{
    Rig rig({{kPan, definition(false)}, {kTilt, definition(false)}});
    Playback playback;
    rig.add(playback, kPan, 77, 0);
    {
        // The edit must be committed before update(), which is given the element as the database
        // has it then. The block also ends the edit context first.
        Archive::EditContext context(rig.database);
        auto type = Archive::edit<FixtureModel>(rig.typeId, rig.database);
        type->elements[0].parameters.erase(kTilt);
        type->elements[0].parameters[kWhite] = definition(false, 9);
        context.commit();
    }
    rig.player->update(Archive::get<FixtureElement>(rig.elementId, rig.database));
    ASSERT_EQ(rig.player->params().size(), 2u);
    // The removed parameter is gone and the new one comes with its default of 9, while pan is
    // matched by its id and keeps what was playing on it.
    EXPECT_EQ(rig.player->param(kTilt), nullptr);
    EXPECT_EQ(rig.param(kWhite).defaultValue(), 9);
    EXPECT_EQ(rig.param(kPan).elements().size(), 1u); // kept with its elements
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 77);
}

TEST(PlayFixElement, HsvOutputNeedsAllThreeParameters)
{
    // Magenta, yellow and 27 are absent here, so the player drops the flag it was given instead of
    // working out a colour from parts it does not have.
    Rig without({{kCyan, definition(false)}, {25, definition(false)}, {26, definition(false)}},
                PlayFixElement::HsvOutput);
    EXPECT_EQ(without.player->elementFlags() & PlayFixElement::HsvOutput, 0);
    Rig with({{kCyan, definition(false)}, {kMagenta, definition(false)}, {kYellow, definition(false)},
              {25, definition(false)}, {26, definition(false)}, {27, definition(false)}},
             PlayFixElement::HsvOutput);
    EXPECT_NE(with.player->elementFlags() & PlayFixElement::HsvOutput, 0);
    Playback playback;
    // With cyan left at 0, full magenta takes out green and full yellow takes out blue.
    with.add(playback, kMagenta, 255, 0);
    with.add(playback, kYellow, 255, 0);
    with.frame();
    // Pure red: hue 0, full saturation and brightness.
    EXPECT_EQ(with.param(25).output, 0);
    EXPECT_EQ(with.param(26).output, 255);
    EXPECT_EQ(with.param(27).output, 255);
}

TEST(PlayFixElement, MastersAreCountedOnceAndScaleIntensity)
{
    Rig rig({{kIntensity, definition(false)}});
    GroupFader half;
    half.level = 0x8000;
    rig.player->addMaster(&half);
    // The same fader added twice must count once: applied twice, it would bring 200 down to 50
    // instead of 100, and its count of users would be one too high.
    rig.player->addMaster(&half);
    EXPECT_EQ(rig.player->masters().size(), 1u);
    EXPECT_EQ(half.users, 1);
    Playback playback;
    rig.add(playback, kIntensity, 200, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kIntensity).output, 100);
    // Clearing gives the use back. The fader is declared after the rig and so is destroyed before
    // it; the player has to let go of it while it still exists.
    rig.player->clearMasters();
    EXPECT_EQ(half.users, 0);
}

TEST(PlayFixElement, VirtualIntensityAtFullIsExactlyOne)
{
    std::map<uint32_t, Parameter> defs = colourDefinitions({kCyan, kMagenta, kYellow});
    defs[kIntensity] = definition(false);
    defs[kIntensity].isVirtual = true;
    Rig rig(defs, PlayFixElement::VirtualIntensity);
    Playback playback;
    rig.add(playback, kIntensity, 255, 0);
    rig.frame();
    // The level has to reach 0x10000 and not stop at 0xFFFF: 255 * 0x10000 >> 16 is 255, whereas
    // 255 * 0xFFFF >> 16 is 254.
    EXPECT_EQ(rig.player->virtualIntensityLevel(), 0x10000);
    // White light: full luma keeps the intensity.
    EXPECT_EQ(rig.param(kIntensity).output, 255);
    // Cyan filters red out: the luma without red.
    rig.add(playback, kCyan, 255, 0);
    rig.frame();
    // 38470 and 7471 are the shares of green and blue in a whole of 65536, so red's 19595 is
    // missing. 255 * 45941 / 65536 is about 178.8, and the added 0x8000 rounds it to 179.
    EXPECT_EQ(rig.param(kIntensity).output, (255 * (38470 + 7471) + 0x8000) >> 16);
}

TEST(PlayFixElement, AmberAndWhiteFromTheColour)
{
    std::map<uint32_t, Parameter> defs = colourDefinitions({kCyan, kMagenta, kYellow, kAmber, kWhite});
    Rig rig(defs, PlayFixElement::DerivedAmber | PlayFixElement::DerivedWhite);
    Playback playback;
    rig.add(playback, kCyan, 100, 0);
    rig.add(playback, kMagenta, 40, 0);
    rig.add(playback, kYellow, 60, 0);
    rig.frame();
    // White is the smallest of red, green and blue; it is taken out of the colour.
    const ParamRange range(0, 255);
    // Red is the smallest component because cyan takes the most away: 255 - 100 = 155, against 215
    // for green and 195 for blue. White gets that share, here as a fraction of 0x10000.
    const uint32_t w = 0x10000 - range.fractionOf(100);
    EXPECT_EQ(rig.param(kWhite).output, range.valueAt(w));
    // Taking the white out adds its share to the colour channels: cyan goes from 100 to 255 and
    // magenta from 40 to about 195. The amber checked below is the smaller of these two.
    EXPECT_EQ(rig.param(kCyan).output, 255);
    EXPECT_EQ(rig.param(kMagenta).output, range.valueAt(range.fractionOf(40) + w));
    // Amber follows the smaller of cyan and magenta, after white took its share.
    EXPECT_EQ(rig.param(kAmber).output, std::min(rig.param(kCyan).output, rig.param(kMagenta).output));

    // Any colour at full: no white, the colours stay.
    rig.add(playback, kCyan, 255, 0, 0, 2);
    rig.frame();
    EXPECT_EQ(rig.param(kWhite).output, 0);
    EXPECT_EQ(rig.param(kMagenta).output, 40);
}

TEST(PlayFixElement, WarmAndCoolWhitesFromTheColourTemperature)
{
    std::map<uint32_t, Parameter> defs = colourDefinitions({kWhite, kWarm, kCool});
    // The temperature is 16 bits wide and runs from 0, the warmest, to 0xFFFF, the coolest.
    defs[kTemperature] = definition(true);
    struct Row
    {
        const char* what;
        uint16_t flags;
        int32_t temperature;
        int32_t warm;
        int32_t cool;
        int32_t middle;
    } rows[] = {
        {"three whites, exactly the middle: only the middle", 0, 0x8000, 0, 0, 255},
        {"three whites, warmest", 0, 0, 255, 0, 0},
        {"three whites, coolest", 0, 0xFFFF, 0, 255, 0},
        {"three whites, middle at full range: all full", PlayFixElement::MiddleWhiteFullRange, 0x8000, 255, 255, 255},
        {"three whites, linear: the middle stays full", PlayFixElement::LinearWhites, 0, 255, 0, 255},
    };
    for (const Row& row : rows) {
        Rig rig(defs, PlayFixElement::WarmCoolWhites | PlayFixElement::DerivedWhite | row.flags);
        Playback playback;
        rig.add(playback, kTemperature, row.temperature, 0);
        // White at 255 is the level that is shared among the three channels. Its own output can
        // therefore drop to 0, as it does at the warmest and coolest ends without a further flag.
        rig.add(playback, kWhite, 255, 0);
        rig.frame();
        EXPECT_EQ(rig.param(kWarm).output, row.warm) << row.what;
        EXPECT_EQ(rig.param(kCool).output, row.cool) << row.what;
        EXPECT_EQ(rig.param(kWhite).output, row.middle) << row.what;
    }

    // Two channels without a derived white: warm and cool share the full level.
    Rig pair(colourDefinitions({kWarm, kCool}), PlayFixElement::WarmCoolWhites | PlayFixElement::LinearWhites);
    EXPECT_EQ(pair.player->param(kTemperature), nullptr);
    pair.frame(); // without a temperature nothing is mixed
    EXPECT_EQ(pair.param(kWarm).output, 0);
}

TEST(PlayFixElement, EmitterLevelsComeFromTheHueTablesOncePerFrame)
{
    std::map<uint32_t, Parameter> defs = colourDefinitions({kCyan, kMagenta, kYellow, kEmitter});
    Rig rig(defs, PlayFixElement::ColourByEmitters, {emitterTable(kEmitter, 200)});
    rig.frame();
    // White at full value: with no saturation the emitter gives its white share (0 here).
    EXPECT_EQ(rig.param(kEmitter).output, 0);
    Playback playback;
    rig.add(playback, kCyan, 255, 0);
    rig.frame();
    EXPECT_TRUE(rig.player->emitterCacheFilled());
    // Full cyan alone is a fully saturated colour, so only the hue counts and the table's 200
    // comes through whole. An id without a table gives 0.
    EXPECT_EQ(rig.param(kEmitter).output, 200);
    EXPECT_EQ(rig.player->emitterLevel(99), 0);
}

// Simulation and preview take emitter levels from the emitter table, output from the
// playing element: for every colour both must give the same level, also where the hue
// falls between two table entries and the saturation mixes in the unsaturated level.
TEST(PlayFixElement, EmitterLevelsAgreeWithTheEmitterTable)
{
    constexpr uint32_t kSecondEmitter = 41;
    HueTable ramp = emitterTable(kEmitter, 0);
    HueTable jagged = emitterTable(kSecondEmitter, 0);
    HueTable shadowed = emitterTable(kEmitter, 255); // a second table of an id: the first wins
    // The ramp rises evenly from 0 at the first position to 255 at the last, while the jagged
    // table leaps between neighbours: its formula gives 233 for k = 6 and 14 for k = 7. An entry
    // taken one off, or a missing blend between two entries, would show there.
    for (int k = 0; k < HueTable::POSITIONS; ++k) {
        ramp.levels[size_t(k)] = uint8_t(k * 255 / (HueTable::POSITIONS - 1));
        jagged.levels[size_t(k)] = uint8_t((k * 37 + 11) % 256);
    }
    // The unsaturated levels differ as well, so that a mix-up of the two tables also shows on pale
    // colours.
    ramp.white = 37;
    jagged.white = 201;
    const std::vector<HueTable> tables{ramp, jagged, shadowed};

    struct Row
    {
        int32_t cyan, magenta, yellow;
    };
    for (const Row& row : {Row{0, 0, 0}, Row{255, 0, 0}, Row{200, 90, 30}, Row{13, 177, 250}, Row{128, 128, 0},
                           Row{255, 255, 255}, Row{60, 200, 140}, Row{1, 2, 3}, Row{0, 255, 254}}) {
        Rig rig(colourDefinitions({kCyan, kMagenta, kYellow, kEmitter, kSecondEmitter}), PlayFixElement::ColourByEmitters,
                tables);
        Playback playback;
        rig.add(playback, kCyan, row.cyan, 0);
        rig.add(playback, kMagenta, row.magenta, 0);
        rig.add(playback, kYellow, row.yellow, 0);
        rig.frame();
        // The element asks for red = full - cyan and so on, each on the 16-bit scale.
        const auto component = [](int32_t v) { return uint32_t(0x10000 - v * 0x10000 / 255); };
        const std::map<uint32_t, uint8_t> expected = EmitterTable::levelsForColour(
            component(row.cyan), component(row.magenta), component(row.yellow), tables);
        for (const uint32_t id : {kEmitter, kSecondEmitter}) {
            EXPECT_EQ(rig.player->emitterLevel(int32_t(id)), expected.at(id))
                << "C " << row.cyan << " M " << row.magenta << " Y " << row.yellow << " emitter " << id;
        }
    }
}

// A colour channel given from high to low ("range = 255, 0, Red, %" on the cyan function)
// carries red itself: its channel value is how much red, and the emitters mix that colour,
// not its complement. Each row: the three channel values, which are red, green and blue.
TEST(PlayFixElement, EmittersMixTheColourOfChannelsGivenFromHighToLow)
{
    constexpr uint32_t kSecondEmitter = 41;
    HueTable ramp = emitterTable(kEmitter, 0);
    HueTable jagged = emitterTable(kSecondEmitter, 0);
    for (int k = 0; k < HueTable::POSITIONS; ++k) {
        ramp.levels[size_t(k)] = uint8_t(k * 255 / (HueTable::POSITIONS - 1));
        jagged.levels[size_t(k)] = uint8_t((k * 37 + 11) % 256);
    }
    ramp.white = 37;
    const std::vector<HueTable> tables{ramp, jagged};
    std::map<uint32_t, Parameter> defs = colourDefinitions({kCyan, kMagenta, kYellow, kEmitter, kSecondEmitter});
    // Only the colour channels are turned round; the emitters keep their own ranges. The whole
    // list is replaced, so no range is left that reads the old way.
    for (const uint32_t id : {kCyan, kMagenta, kYellow})
        defs[id].ranges = {ParamRange(0, 255, "Red", ParamRange::Proportional | ParamRange::Inverted)};

    struct Row
    {
        const char* what;
        int32_t red, green, blue;
    };
    for (const Row& row : {Row{"red", 255, 0, 0}, Row{"green", 0, 255, 0}, Row{"blue", 0, 0, 255},
                           Row{"white", 255, 255, 255}, Row{"black", 0, 0, 0}, Row{"grey", 128, 128, 128},
                           Row{"orange", 255, 128, 0}}) {
        Rig rig(defs, PlayFixElement::ColourByEmitters, tables);
        Playback playback;
        rig.add(playback, kCyan, row.red, 0);
        rig.add(playback, kMagenta, row.green, 0);
        rig.add(playback, kYellow, row.blue, 0);
        rig.frame();
        // Nothing is taken from the whole here, as the channel value already is the amount of
        // light: 128 becomes 32896, about half.
        const auto component = [](int32_t v) { return uint32_t(v * 0x10000 / 255); };
        const std::map<uint32_t, uint8_t> expected =
            EmitterTable::levelsForColour(component(row.red), component(row.green), component(row.blue), tables);
        for (const uint32_t id : {kEmitter, kSecondEmitter})
            EXPECT_EQ(rig.player->emitterLevel(int32_t(id)), expected.at(id)) << row.what << " emitter " << id;
    }
}

TEST(PlayFixElement, IntensityFadingOutHoldsTheHueTableValue)
{
    std::map<uint32_t, Parameter> defs = colourDefinitions({kIntensity, kEmitter});
    // The table is built with level 0, so the 120 seen later can only come from the value put on
    // the parameter itself.
    Rig rig(defs, PlayFixElement::ColourByEmitters, {emitterTable(kEmitter, 0)});
    Playback playback;
    rig.add(playback, kIntensity, 255, 0);
    // An effect amplitude of full marks the hue-table parameter as set by hand.
    rig.curves.setFxTable(1, play_test::flatTable(0));
    Lkel lkel;
    lkel.setFuncId(kEmitter);
    lkel.setValueOrId(120);
    lkel.setEffectType(1);
    lkel.setSubIndexByte(255);
    lkel.setValueA(100);
    rig.addLkel(playback, lkel, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kEmitter).output, 120);
    // Only the intensity is released. The emitter keeps its element, and its value must hold while
    // the light fades out instead of dropping to what the table gives.
    rig.param(kIntensity).releasePlayback(&playback, 0, 100);
    playback.at(50);
    rig.frame();
    EXPECT_TRUE(rig.player->hueTableDone());
    EXPECT_EQ(rig.param(kEmitter).output, 120);
}

TEST(PlayFixElement, DescribesTheSourcesReportedValue)
{
    Parameter def = definition(false);
    def.ranges = {ParamRange(0, 99, "Low"), ParamRange(100, 200, "Centre", ParamRange::Centre),
                  ParamRange(201, 255, "Fixed+", 0x10)};
    Rig rig({{kPan, def}});
    ParameterDescription description;
    rig.param(kPan).mark = 0;
    rig.player->describeParameter(kPan, description);
    // INT_MAX stands for no percentage at all; 0 could not, since it is a valid result, as the
    // first row below shows.
    EXPECT_EQ(description.percentage, INT_MAX);

    rig.param(kPan).mark = 1;
    struct Row
    {
        int value;
        const char* text;
        // In units of 1/65536 of a percent. In the centre range from 100 to 200, the value 150 is
        // 0 and the two ends are minus and plus 100 percent. In the last range 220 reports 50
        // percent, although it lies only 19 / 54 of the way up, about 35 percent.
        int32_t percentage;
    } rows[] = {
        {0, "Low", 0},
        {99, "Low", 100 << 16},
        {150, "Centre", 0},
        {200, "Centre", 100 << 16},
        {100, "Centre", -(100 << 16)},
        {220, "Fixed", 50 << 16},
    };
    Playback playback;
    for (const Row& row : rows) {
        rig.add(playback, kPan, row.value, 0);
        rig.frame();
        // Set by hand so that the call has something to clear: describeParameter() puts it back to
        // 0, which the last check of the loop looks for.
        rig.param(kPan).reported = 1;
        rig.player->describeParameter(kPan, description);
        EXPECT_EQ(description.text, QString::fromLatin1(row.text)) << row.value;
        EXPECT_EQ(description.percentage, row.percentage) << row.value;
        EXPECT_EQ(rig.param(kPan).reported, 0) << row.value;
    }
    // The description still holds the text of the last row; for a parameter that does not exist it
    // must be emptied, not left as it was.
    rig.player->describeParameter(kTilt, description);
    EXPECT_EQ(description.text, QString());
}

namespace {

// Pan at 50 with effect table 2: amplitude 255, period 100, ramp length 50.
Lkel panAt50WithEffect()
{
    Lkel lkel;
    lkel.setFuncId(kPan);
    lkel.setValueOrId(50);
    lkel.setEffectType(2);
    lkel.setSubIndexByte(255);
    lkel.setValueA(100);
    lkel.setValueC(50);
    return lkel;
}

} // namespace

TEST(PlayFixElement, ElementOutputReportsTheWinnersEffect)
{
    Rig rig({{kPan, definition(false)}});
    rig.curves.setFxTable(2, play_test::flatTable(0x10000));
    Playback playback;
    Lkel lkel = panAt50WithEffect();
    lkel.setFadeCurve(3);
    rig.addLkel(playback, lkel, 0);
    rig.frame();
    ElementOutput output;
    ASSERT_TRUE(rig.player->elementOutput(kPan, output));
    EXPECT_TRUE(output.valid);
    // The base value leaves the effect out: it stays 50 although the effect is at full height in
    // this frame.
    EXPECT_EQ(output.baseValue, 50);
    EXPECT_EQ(output.crossfadePath, 3);
    EXPECT_EQ(output.fxTableIndex, 2);
    // The amplitude is given in 8 bits and reported in 16, shifted up: 255 becomes 65280.
    EXPECT_EQ(output.fxAmplitude, 255 << 8);
    EXPECT_EQ(output.fxPeriod, 100);
    EXPECT_EQ(output.fxRampLength, 50);
    ElementOutput untouched;
    untouched.baseValue = 9;
    // For a missing parameter the query returns false and must not write to the output; the 9 put
    // in beforehand shows whether it did.
    EXPECT_FALSE(rig.player->elementOutput(kTilt, untouched));
    EXPECT_EQ(untouched.baseValue, 9);
}

// A parameter's definition and its winner's effect timing are kept beside the parameters
// at the same positions: parameters added before and removed around one leave it its own.
TEST(PlayFixElement, DefinitionsAndEffectStayWithTheirParameterAsTheLayoutChanges)
{
    // The default paths, 2 and 5 here and 7 and 3 for the parameters added later, all differ, so a
    // definition read from a neighbour's position would show.
    Rig rig({{kPan, definition(false, 0, 2)}, {kTilt, definition(false, 0, 5)}});
    rig.curves.setFxTable(2, play_test::flatTable(0x10000));
    Playback playback;
    Lkel lkel = panAt50WithEffect();
    rig.addLkel(playback, lkel, 0);
    rig.frame();
    {
        Archive::EditContext context(rig.database);
        auto type = Archive::edit<FixtureModel>(rig.typeId, rig.database);
        // Intensity and white sort before pan, and tilt came after it, so pan goes from the first
        // position to the last and its effect timing has to move along.
        type->elements[0].parameters.erase(kTilt);
        type->elements[0].parameters[kIntensity] = definition(false, 4, 7);
        type->elements[0].parameters[kWhite] = definition(false, 9, 3);
        context.commit();
    }
    rig.player->update(Archive::get<FixtureElement>(rig.elementId, rig.database));
    ASSERT_EQ(rig.player->params().size(), 3u);

    ElementOutput output; // before any frame of the new layout
    // No frame has run since the update, so nothing has worked the timing out afresh; it must have
    // been carried over.
    ASSERT_TRUE(rig.player->elementOutput(kPan, output));
    EXPECT_EQ(output.fxTableIndex, 2);
    EXPECT_EQ(output.fxPeriod, 100);
    EXPECT_EQ(output.fxRampLength, 50);
    // Taken after the update, from the model the player holds now. The addresses compared below
    // show that each parameter points into this model and not into the one from before the edit.
    const auto& definitions = rig.player->model()->elements[0].parameters;
    for (uint32_t id : {kIntensity, kWhite, static_cast<uint32_t>(kPan)}) {
        const PlayParam& param = rig.param(id);
        EXPECT_EQ(param.parameter(), &definitions.at(id)) << id;
        EXPECT_EQ(param.defaultPath(), definitions.at(id).crossfade) << id;
        EXPECT_EQ(param.defaultRange(), definitions.at(id).defaultRange()) << id;
    }
    rig.frame();
    ASSERT_TRUE(rig.player->elementOutput(kPan, output));
    EXPECT_EQ(output.fxPeriod, 100);
    EXPECT_EQ(output.fxAmplitude, 255 << 8);
}

// The fixture type tells the windows which of its white and amber the player takes from
// the colour (or the intensity) every frame, so that they do not offer a level that never
// plays: what it says is what the player does. Pure red, a white and an amber of 200: a
// derived one plays what the colour gives, one of its own plays 200.
TEST(PlayFixElement, TheWhiteAndAmberTheTypeSaysItDerivesAreTheOnesThePlayerReplaces)
{
    using E = FixtureModelElement;
    using D = E::Derivation;
    Parameter virtualIntensity = definition(false);
    virtualIntensity.isVirtual = true;
    const struct Row
    {
        const char* what;
        uint16_t flags;
        std::map<uint32_t, Parameter> parameters;
        D white;
        D amber;
    } rows[] = {
        {"colour with white", E::CmyMixing | E::HasWhite, colourDefinitions({kCyan, kMagenta, kYellow, kWhite}),
         D::FromColour, D::None},
        {"colour with white and amber", E::CmyMixing | E::HasWhite | E::HasAmber,
         colourDefinitions({kCyan, kMagenta, kYellow, kAmber, kWhite}), D::FromColour, D::FromColour},
        {"colour with a white not flagged", E::CmyMixing, colourDefinitions({kCyan, kMagenta, kYellow, kWhite}),
         D::None, D::None},
        {"white beside an intensity, no colour", E::HasWhite, colourDefinitions({kIntensity, kWhite}), D::None,
         D::None},
        {"emitter mixing", E::HueTableMixing | E::VirtualColour | E::HasWhite,
         colourDefinitions({kCyan, kMagenta, kYellow, kWhite}), D::None, D::None},
        {"virtual colour: white follows the intensity", E::VirtualColour | E::HasWhite,
         [&] {
             // Built in a lambda called on the spot, because the intensity needs the virtual
             // definition, which colourDefinitions() does not give.
             std::map<uint32_t, Parameter> defs = colourDefinitions({kCyan, kMagenta, kYellow, kWhite});
             defs[kIntensity] = virtualIntensity;
             return defs;
         }(),
         D::FromIntensity, D::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig(row.parameters, row.flags);
        const auto type = Archive::get<FixtureModel>(rig.typeId, rig.database);
        ASSERT_TRUE(type);
        const E& element = type->elements.at(0);
        EXPECT_EQ(element.derivationOf(kWhite), row.white);
        // Asked in every row, also where the type has no amber parameter; the answer is then None.
        EXPECT_EQ(element.derivationOf(kAmber), row.amber);
        EXPECT_EQ(element.derivationOf(kCyan), D::None);

        Playback playback;
        // Full cyan leaves no red, so a derived white, the smallest of red, green and blue, is 0.
        // A derived amber follows the smaller of cyan at 255 and magenta at 0 and is 0 too. A
        // level of its own stays at 200, which keeps the cases apart.
        if (row.parameters.contains(kCyan))
            rig.add(playback, kCyan, 255, 0);
        if (row.parameters.contains(kIntensity))
            rig.add(playback, kIntensity, 100, 0);
        rig.add(playback, kWhite, 200, 0);
        if (row.parameters.contains(kAmber))
            rig.add(playback, kAmber, 200, 0);
        rig.frame();
        // Following the intensity, the white plays what the intensity plays (less the red
        // filtered out of a virtual intensity).
        const int expectedWhite = row.white == D::FromColour      ? 0
                                  : row.white == D::FromIntensity ? int(rig.param(kIntensity).output)
                                                                  : 200;
        EXPECT_EQ(rig.param(kWhite).output, expectedWhite);
        // Were the intensity to play 200 as well, the check above could not tell a white that
        // follows it from one that plays its own level.
        if (row.white == D::FromIntensity) {
            EXPECT_NE(expectedWhite, 200);
        }
        if (row.parameters.contains(kAmber)) {
            EXPECT_EQ(rig.param(kAmber).output, row.amber == D::FromColour ? 0 : 200);
        }
    }
}
