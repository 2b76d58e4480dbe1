/*
 * Loads small DALI projects into a playback engine and checks what their element players do with a
 * table of DALI values. The values reach a player through a static scene, through a bare
 * PlaybackBase, or straight through buildFrames(), which returns the records without sending them.
 * Two kinds of time are involved: the engine's frame counter moves the simulated fade, while an
 * injected nanosecond clock governs how soon a changed level may be sent again. Tests that look at
 * sent records install a receiver first and call deliver() before reading them.
 */
#include <gtest/gtest.h>

#include <string>

#include "dali/dali_el.h"
#include "dali/dali_output_record.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "output_test_support.h"
#include "playback/dali_play_fix_element.h"
#include "playback/group_fader.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "scenes/static_scene.h"
#include "script_test_support.h"

namespace {

// Ends up in byte 0 of each record; the two addresses appear in byte 1 with 0x40 added, so 5
// becomes 0x45.
constexpr uint32_t kInterface = 3;
constexpr uint8_t kLevelAddress = 5;
constexpr uint8_t kColourAddress = 6;

// Time in nanoseconds. It is a global because the clock is installed as a plain function pointer,
// which can carry no state.
int64_t s_daliTestNow = 0;
int64_t daliTestClock()
{
    return s_daliTestNow;
}

// An 8-bit parameter with one proportional range over the whole byte. The offset must fall inside
// one of the element's patch points for that point to serve it.
Parameter daliParameter(uint16_t offset)
{
    Parameter parameter;
    parameter.type = Ltp8Bit;
    parameter.patchOffset = offset;
    parameter.ranges.push_back(ParamRange(0, 0xFF, "%", ParamRange::Proportional));
    return parameter;
}

// A DALI fixture of one element: intensity alone in patch point 0 (DALI address 5), the
// three colours and the colour temperature in patch point 1 (DALI address 6), on a DALI
// universe of interface 3.
struct DaliProject : output_test::ProjectDb
{
    // The order matters: the model needs its element before the fixture is initialised from it,
    // and the patch records need the element id that the fixture yields.
    explicit DaliProject(uint16_t elementFlags = 0)
    {
        controller = addController();
        Archive::EditContext context(database);
        auto type = Archive::create<FixtureModel>(database);
        FixtureModelElement element;
        // Ids and offsets are the same number: 0 is intensity, 1 to 3 the colours, 4 the colour
        // temperature.
        for (uint16_t id = 0; id <= 4; ++id)
            element.parameters[id] = daliParameter(id);
        // Start and length: the first point covers offset 0, the second offsets 1 to 4.
        element.patchPoints = {PatchPointData(0, 1), PatchPointData(1, 4)};
        element.flags = elementFlags;
        type->elements = {element};
        auto fixture = Archive::create<Fixture>(database);
        fixture->initFromFixtureType(type->objectId(), database);
        fixture->daliColourType = 2;
        // These limits scale the temperature value: 0 means 2500 K, 254 means 7000 K, with a
        // straight line between.
        fixture->daliProperties.minColourTemperature = 2500;
        fixture->daliProperties.maxColourTemperature = 7000;
        fixtureId = fixture->objectId();
        context.commit();
        // Read back through the archive after the commit, once the fixture's elements can be
        // looked up.
        elementId = Archive::get<Fixture>(fixtureId, database)->elementIds.at(0);

        auto* universe = new Universe(controller, UniverseAddress(UniverseAddress::Dali, kInterface));
        universe->insertPatchRecord(PatchRecord(elementId, 0, kLevelAddress, 1));
        universe->insertPatchRecord(PatchRecord(elementId, 1, kColourAddress, 4));
        universeId = addObject(universe);
    }

    Archive::ObjectId controller = 0;
    Archive::ObjectId fixtureId = 0;
    Archive::ObjectId elementId = 0;
    Archive::ObjectId universeId = 0;
};

// Installs the test clock for one test and takes it out again at the end. Declare it before the
// engine, as the tests here do, so that it outlives the players that read it. Each instance
// restarts the time at one second, so tests do not inherit each other's time.
struct DaliClock
{
    DaliClock() { DaliPlayFixElement::setClock(&daliTestClock); s_daliTestNow = 1'000'000'000; }
    ~DaliClock() { DaliPlayFixElement::setClock(nullptr); }
    void advanceMs(int64_t ms) { s_daliTestNow += ms * 1'000'000; }
};

// Keys are parameter ids, values are DALI levels, and code is the fade code used unless the caller
// overrides it.
DaliEl table(std::initializer_list<std::pair<const uint8_t, uint8_t>> values, uint8_t code = 0)
{
    DaliEl el;
    el.daliChannelValues = values;
    el.daliOption = code;
    return el;
}

// Gives null both for an element without a player and for a player of another type; the isDali()
// check is what makes the static_cast valid.
DaliPlayFixElement* daliPlayer(PlaybackEngine& engine, Archive::ObjectId element)
{
    PlayFixElement* player = engine.elementPlayer(element);
    return player && player->isDali() ? static_cast<DaliPlayFixElement*>(player) : nullptr;
}

} // namespace

TEST(DaliPlay, TheLoadGivesADaliFixtureADaliPlayerPatchedToItsUniverse)
{
    DaliProject project;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    DaliPlayFixElement* player = daliPlayer(engine, project.elementId);
    ASSERT_NE(player, nullptr);
    // Intensity alone sends plain levels; the colour patch point serves colour
    // temperature, which wins over its colours.
    ASSERT_EQ(player->targets().size(), 2u);
    EXPECT_EQ(player->targets()[0].daliAddress, kLevelAddress);
    EXPECT_EQ(player->targets()[0].colourType, DaliPlayFixElement::PlainLevel);
    EXPECT_EQ(player->targets()[0].parameterId, 0);
    EXPECT_EQ(player->targets()[1].daliAddress, kColourAddress);
    EXPECT_EQ(player->targets()[1].colourType, DaliPlayFixElement::ColourTemperature);
    EXPECT_EQ(player->targets()[1].parameterId, 255);
    EXPECT_EQ(player->targets()[1].universeAddress, static_cast<int32_t>(kInterface));
    for (const PlayParam& param : player->params())
        EXPECT_EQ(param.paramClass(), PlayParam::Class::Dali);

    // The patch changes back out of the player.
    auto universe = Archive::get<Universe>(project.universeId);
    // The record in the second list is taken out of the patch. The player itself survives, so the
    // pointer fetched earlier stays usable and just its target list shrinks.
    engine.applyPatchChanges({{universe, {}, {PatchRecord(project.elementId, 1, kColourAddress, 4)}, {}}});
    ASSERT_EQ(player->targets().size(), 1u);
    EXPECT_EQ(player->targets()[0].daliAddress, kLevelAddress);
}

TEST(DaliPlay, AStaticSceneSendsTheHandCheckedRecordsAndFadesItsLevel)
{
    DaliProject project;
    Archive::ObjectId sceneId = 0;
    {
        Archive::EditContext context(project.database);
        auto scene = Archive::create<StaticScene>(project.database);
        scene->look.setFadeTime(0);
        // Intensity 254 and temperature 127 with fade code 2. Having key 4 is what makes the
        // second target send a temperature record instead of a plain level.
        scene->look.setDaliValues(project.elementId, table({{0, 254}, {4, 127}}, 2));
        sceneId = scene->objectId();
        context.commit();
    }
    DaliClock clock;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    output_test::ScopedReceiver live;
    engine.setSuspended(false);
    engine.scenePlayback(sceneId)->start(0, INT_MAX); // the look's own fade codes
    uint64_t raw = 0;
    // Each frame moves the playback time on by 6 units; this first one applies the scene and posts
    // the records.
    engine.frame(raw += 6);
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.dali.size(), 2u);
    // Interface 3, address 5 | 0x40, kind 0, fade code 2, byte 4 0, level 254.
    const OutputLive::DaliRecord level = {0x03, 0x45, 0x00, 0x02, 0x00, 0xFE, 0, 0, 0, 0, 0, 0, 0};
    // Kind 8: level 254, format 1, 2500 + 4500 x 127 / 254 = 4750 K = 0x0000128E.
    const OutputLive::DaliRecord temperature = {0x03, 0x46, 0x08, 0x02, 0x00, 0xFE, 0x01, 0x8E, 0x12, 0, 0, 0, 0};
    // The record already holds the final level and the fade code, since the ballast does the
    // fading itself. The engine's own fade, checked below, just mirrors it.
    EXPECT_EQ(live.receiver.dali[0], level);
    EXPECT_EQ(live.receiver.dali[1], temperature);

    // Code 2 is 1.0 s: the simulated level fades over 100 units of playback time.
    DaliPlayFixElement* player = daliPlayer(engine, project.elementId);
    ASSERT_NE(player, nullptr);
    const PlayParam* intensity = player->param(0);
    ASSERT_NE(intensity, nullptr);
    ASSERT_EQ(intensity->elements().size(), 1u);
    EXPECT_EQ(intensity->elements()[0]->fadeTime(), 100);
    // Eight frames of 6 units are 48 of the 100, so the level should be near 254 x 0.48 = 122. The
    // bounds are wide enough not to depend on the exact frame in which the fade began.
    for (int i = 0; i < 8; ++i)
        engine.frame(raw += 6); // about half way
    EXPECT_GT(intensity->output, 100);
    EXPECT_LT(intensity->output, 154);
    // Ten more frames make 108 units, past the end of the fade.
    for (int i = 0; i < 10; ++i)
        engine.frame(raw += 6);
    EXPECT_EQ(intensity->output, 254);
}

// A DALI fade code n from 1 to 15 lasts 0.5 x sqrt(2^n) seconds, here cut to hundredths: code 1 is
// 0.707 s and gives 70, code 15 is 90.51 s and gives 9050. Codes 0 and 255 mean no fade.
TEST(DaliPlay, FadeCodesGiveTheElementsFadeTimes)
{
    DaliProject project;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    PlaybackBase playback;
    playback.engine = &engine;
    const struct
    {
        uint8_t code;
        int32_t fade;
    } cases[] = {{255, 0}, {0, 0}, {1, 70}, {2, 100}, {15, 9050}};
    for (const auto& c : cases) {
        // The -1 keeps the table's own code. The same playback is applied again for each case, and
        // the front element carries the newest fade time.
        playback.applyDaliValues(project.elementId, table({{0, 10}}, c.code), -1);
        const PlayParam* intensity = engine.elementPlayer(project.elementId)->param(0);
        EXPECT_EQ(intensity->elements().front()->fadeTime(), c.fade) << int(c.code);
    }
}

// Byte 2 of a record is its kind, byte 3 the fade code and byte 5 the level for both kinds met
// here.
TEST(DaliPlay, FramesFollowTheColourTypesOfTheTargets)
{
    DaliProject project;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    DaliPlayFixElement* player = daliPlayer(engine, project.elementId);
    ASSERT_NE(player, nullptr);

    // Only key 0: plain level records to every target, whatever its colour type.
    auto frames = player->buildFrames(table({{0, 200}}, 4));
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame[2], DaliOutput::ArcLevel);
        EXPECT_EQ(frame[3], 4);
        EXPECT_EQ(frame[5], 200);
    }
    // A fade override replaces the table's code; 255 as a level goes out as 254.
    frames = player->buildFrames(table({{0, 255}}, 4), 9);
    EXPECT_EQ(frames[0][3], 9);
    EXPECT_EQ(frames[0][5], 254);

    // A colour temperature between the fixture's limits, at the table's level.
    frames = player->buildFrames(table({{0, 50}, {4, 254}}, 0));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][2], DaliOutput::ArcLevel);
    EXPECT_EQ(frames[0][5], 50);
    EXPECT_EQ(frames[1][2], DaliOutput::ColourTemperature);
    EXPECT_EQ(frames[1][5], 50);
    // Bytes 7 and 8 are enough, low byte first, because 7000 fits in 16 bits. Value 254 reaches
    // the upper limit exactly: 2500 + 4500 x 254 / 254.
    EXPECT_EQ(frames[1][7] | (frames[1][8] << 8), 7000);
}

// Keys 1 to 3 hold cyan, magenta and yellow, so three zeros mean full red, green and blue.
TEST(DaliPlay, CmyOfZeroGivesTheWhitePointInXyRecords)
{
    // A type whose colour patch point serves colour only: an XY target.
    output_test::ProjectDb db;
    Archive::ObjectId elementId = 0;
    {
        Archive::EditContext context(db.database);
        auto type = Archive::create<FixtureModel>(db.database);
        FixtureModelElement element;
        // Stops at 3: without parameter 4 there is no colour temperature to win over the colours.
        for (uint16_t id = 0; id <= 3; ++id)
            element.parameters[id] = daliParameter(id);
        element.patchPoints = {PatchPointData(0, 4)};
        type->elements = {element};
        auto fixture = Archive::create<Fixture>(db.database);
        fixture->initFromFixtureType(type->objectId(), db.database);
        fixture->daliColourType = 1;
        const auto fixtureId = fixture->objectId();
        context.commit();
        elementId = Archive::get<Fixture>(fixtureId, db.database)->elementIds.at(0);
    }
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    DaliPlayFixElement* player = daliPlayer(engine, elementId);
    ASSERT_NE(player, nullptr);
    // This project has no universe, so the target is added by hand: interface 7, address 9, patch
    // point 0.
    player->addTarget(7, 9, 0);
    ASSERT_EQ(player->targets().size(), 1u);
    EXPECT_EQ(player->targets()[0].colourType, DaliPlayFixElement::XyColour);
    const auto frames = player->buildFrames(table({{0, 100}, {1, 0}, {2, 0}, {3, 0}}, 0));
    ASSERT_EQ(frames.size(), 1u);
    // x = 0.9505 / 3.0395 and y = 1 / 3.0395 of 0xFFFF: 20493 = 0x500D, 21561 = 0x5439.
    const OutputLive::DaliRecord expected = {0x07, 0x49, 0x07, 0x00, 0x00, 0x0D, 0x50, 0x39, 0x54, 100, 255, 255, 255};
    // In this kind x and y fill bytes 5 to 8 and the level moves to byte 9; the three colour bytes
    // carry 255 because xy already gives the colour.
    EXPECT_EQ(frames[0], expected);
    // A patch point without parameters of its own gets no target.
    player->addTarget(7, 10, 5);
    EXPECT_EQ(player->targets().size(), 1u);
}

TEST(DaliPlay, AnInterfaceTheRecordCannotNameDrivesNothingAndIsLoggedOnce)
{
    DaliProject project;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    DaliPlayFixElement* player = daliPlayer(engine, project.elementId);
    ASSERT_NE(player, nullptr);
    const size_t before = player->targets().size();
    script_test::LogCapture log;
    // Byte 0 of the record would carry 0, another interface's bus. Each interface is logged
    // once for the process, so a repeated run takes one not seen before.
    static int32_t runs = 0;
    // 4352 is 0x1100, so its low byte is 0, and adding multiples of 256 keeps it so while giving a
    // new number on each run within the process.
    const int32_t interface = 4352 + 256 * runs++;
    player->addTarget(interface, 9, 0);
    player->addTarget(interface, 10, 1);
    // -1 is refused like the large number, whereas 255 is the last interface that fits the byte.
    // Of the four calls one adds a target.
    player->addTarget(-1, 11, 0);
    player->addTarget(255, 12, 0);
    ASSERT_EQ(player->targets().size(), before + 1);
    EXPECT_EQ(player->targets().back().universeAddress, 255);
    // The trailing space keeps the number from matching the start of a longer one.
    const std::string named = "interface " + std::to_string(interface) + " ";
    int lines = 0;
    for (const auto& line : log.lines)
        lines += line.text.find(named) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    for (const auto& frame : player->buildFrames(table({{0, 100}}, 0)))
        EXPECT_NE(frame[1], 0x49) << "no record for the refused target";
}

TEST(DaliPlay, TheSentLevelFollowsTheMastersAtMostEveryQuarterSecond)
{
    DaliProject project;
    DaliClock clock;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    DaliPlayFixElement* player = daliPlayer(engine, project.elementId);
    ASSERT_NE(player, nullptr);
    // Leaves the intensity target alone, so that each send is one record and the counts below are
    // easy to read.
    player->removeTarget(kInterface, kColourAddress, 1);
    GroupFader master;
    // Half of full scale, 0x10000, so level 254 is sent as 127.
    master.level = 0x8000;
    player->addMaster(&master);

    output_test::ScopedReceiver live;
    PlaybackBase playback;
    playback.engine = &engine;
    playback.applyDaliValues(project.elementId, table({{0, 254}}, 4), -1); // 2.0 s
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.dali.size(), 1u);
    EXPECT_EQ(live.receiver.dali[0][5], 127);
    // The level before the masters is what the player remembers; it can therefore work out a new
    // sent level when a master moves.
    EXPECT_EQ(player->lastLevel(), 254);

    master.level = 0x10000;
    // 100 ms after the send is within the quarter second, so the changed master has to wait.
    clock.advanceMs(100);
    player->refresh(); // too soon after the send
    live.receiver.deliver();
    EXPECT_EQ(live.receiver.dali.size(), 1u);

    // Now 300 ms have passed since the send, and the waiting change goes out with the time that
    // remains of the 2.0 s fade.
    clock.advanceMs(200);
    player->refresh();
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.dali.size(), 2u);
    EXPECT_EQ(live.receiver.dali[1][5], 254);
    // 1.7 s of the fade are left: code 3 (up to 1.99 s).
    EXPECT_EQ(live.receiver.dali[1][3], 3);

    // Unchanged masters send nothing more.
    clock.advanceMs(300);
    player->refresh();
    live.receiver.deliver();
    EXPECT_EQ(live.receiver.dali.size(), 2u);
    // The master is declared after the engine and destroyed before it, so it must be detached
    // here, or the player would keep a pointer to a dead object.
    player->removeMaster(&master);
}

// A release with a fade time does not pull a DALI level down. Removing the playback is what
// empties the parameter and sets its base back to 0.
TEST(DaliPlay, ReleasesLeaveDaliLevelsAndRemovalResetsToTheDefault)
{
    DaliProject project;
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    PlaybackBase playback;
    playback.engine = &engine;
    playback.applyDaliValues(project.elementId, table({{0, 90}}, 0), -1);
    PlayFixElement* player = engine.elementPlayer(project.elementId);
    // The output is worked out here, so it has to run after each change before param(0)->output is
    // read.
    player->refresh();
    EXPECT_EQ(player->param(0)->output, 90);
    player->releasePlayback(&playback, 0, 100);
    player->refresh();
    EXPECT_EQ(player->param(0)->output, 90);
    player->removePlayback(&playback);
    EXPECT_TRUE(player->param(0)->elements().empty());
    EXPECT_EQ(player->param(0)->lastBase, 0);
    DaliElementOutput output;
    EXPECT_TRUE(player->daliElementOutput(0, output));
    EXPECT_TRUE(output.valid);
    EXPECT_FALSE(player->daliElementOutput(40, output));
}
