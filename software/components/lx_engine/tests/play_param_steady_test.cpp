#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "play_test_support.h"
#include "playback/output_drivers.h"

using play_test::definition;
using play_test::kAmber;
using play_test::kCyan;
using play_test::kEmitter;
using play_test::kIntensity;
using play_test::kMagenta;
using play_test::kPan;
using play_test::kTilt;
using play_test::kWhite;
using play_test::kYellow;
using play_test::Playback;
using play_test::Rig;

namespace play_param_steady_test {
namespace {

int indexIn(const PlayParam& param, const PlayEl* element)
{
    if (!element)
        return -1;
    for (size_t i = 0; i < param.elements().size(); ++i) {
        if (param.elements()[i].get() == element)
            return static_cast<int>(i);
    }
    return -2;
}

// The channels of a patch record that sends every parameter of the player in turn, the
// 16-bit ones coarse byte first; their bytes are what the player writes after each frame.
struct PatchedChannels
{
    explicit PatchedChannels(PlayFixElement& player)
    {
        OutputTapRun run;
        uint16_t offset = 0;
        const PlayFixElement::Params& params = player.params();
        for (size_t p = 0; p < params.size(); ++p) {
            if (params[p].is16Bit())
                run.push_back({offset++, static_cast<uint16_t>(p), 1});
            run.push_back({offset++, static_cast<uint16_t>(p), 0});
        }
        channels.reset(offset);
        channels.link(0, player, std::move(run));
    }
    std::vector<uint8_t> bytes() const { return {channels.levels.begin(), channels.levels.end()}; }

    UniverseChannels channels;
};

// Two players of one fixture type that go through the same operations; the second walks
// every parameter every frame (a dimmer curve set again unsettles a parameter and changes
// nothing else), the first skips the walks of its steady parameters.
struct Twins
{
    Twins(const std::map<uint32_t, Parameter>& parameters, uint16_t flags, const std::vector<HueTable>& hueTables)
    {
        for (size_t r = 0; r < 2; ++r) {
            rigs[r] = std::make_unique<Rig>(parameters, flags, hueTables);
            // The effects rise over their period from nothing to full and back.
            TablePoints wave{};
            for (size_t i = 0; i < wave.size(); ++i)
                wave[i] = static_cast<int32_t>(i < wave.size() / 2 ? i : wave.size() - i) * 0x20000
                    / static_cast<int32_t>(wave.size());
            rigs[r]->curves.setFxTable(1, wave);
            for (size_t p = 0; p < playbacks[r].size(); ++p)
                playbacks[r][p] = std::make_unique<Playback>(p == 2 ? 2 : 0);
        }
        for (const auto& [id, definition] : parameters)
            ids.push_back(static_cast<int32_t>(id));
        hook.function = [](int32_t, int32_t, void* context) { ++*static_cast<int*>(context); };
        for (size_t r = 0; r < 2; ++r) {
            patched[r] = std::make_unique<PatchedChannels>(*rigs[r]->player);
            rigs[r]->player->addMaster(&masters[r]);
        }
    }
    ~Twins()
    {
        for (size_t r = 0; r < 2; ++r)
            rigs[r]->player->clearMasters();
    }

    // A frame of both players, each with its own count of change reports; the feedback
    // takes the reports when asked to (a slow feedback leaves them a while).
    void frame(bool taken)
    {
        const uint16_t curve = rigs[1]->param(ids.front()).dimmerCurve();
        rigs[1]->player->setDimmerCurve(curve);
        for (size_t r = 0; r < 2; ++r) {
            for (auto& playback : playbacks[r])
                playback->outputThisFrame = false;
            hook.context = &reports[r];
            PlayParam::setChangeHook(&hook);
            rigs[r]->frame();
            PlayParam::setChangeHook(nullptr);
            for (int32_t id : ids) {
                if (taken)
                    rigs[r]->param(id).reported = 0;
            }
        }
    }

    std::array<std::unique_ptr<Rig>, 2> rigs;
    // A master on each player, which an intensity's steady frames follow.
    std::array<GroupFader, 2> masters;
    std::array<std::unique_ptr<PatchedChannels>, 2> patched;
    std::array<std::array<std::unique_ptr<Playback>, 3>, 2> playbacks;
    std::vector<int32_t> ids;
    PlayParam::ChangeHook hook;
    std::array<int, 2> reports{};
};

struct RandomCase
{
    const char* name;
    std::map<uint32_t, Parameter> parameters;
    uint16_t flags;
    // Whether some parameters are often steady, and the ones that never are.
    bool someSteady;
    std::vector<int32_t> neverSteady = {};
    std::vector<HueTable> hueTables = {};
};


} // namespace

// Random operations of three playbacks on the parameters of one fixture: elements with
// and without fades, delays and effects, releases, raises, removals and forced reports,
// playbacks that move on and now and then back, a master that moves now and then. The
// player that skips steady walks gives what the one that walks every frame gives, in every
// value of every parameter, every winner, every playback's mark and every change report.
TEST(SteadyParameters, SkippedWalksGiveWhatFullWalksGive)
{
    const std::vector<RandomCase> cases = {
        {"plain", {{kPan, definition(false)}, {kTilt, definition(true)}, {kCyan, definition(false)}}, 0, true},
        // Channels of one run of 16-bit parameters (or of 8-bit ones), which a player
        // writes by the bits of the parameters it walked.
        {"wide run",
         {{kIntensity, definition(true)}, {kPan, definition(true)}, {kTilt, definition(true)}, {kCyan, definition(true)}},
         0,
         true},
        {"narrow run", {{kPan, definition(false)}, {kTilt, definition(false)}, {kCyan, definition(false)}}, 0, true},
        {"derived colours",
         {{kIntensity, definition(true)},
          {kCyan, definition(false)},
          {kMagenta, definition(false)},
          {kYellow, definition(false)},
          {kAmber, definition(false)},
          {kWhite, definition(false)}},
         PlayFixElement::DerivedWhite | PlayFixElement::DerivedAmber,
         false,
         {kIntensity, kCyan, kMagenta, kYellow, kAmber, kWhite}},
        // The intensity settles under its master; the colour it scales never does.
        {"scaled colour", {{kIntensity, definition(true)}, {kCyan, definition(false, 0, 1, true)}}, 0, true, {kCyan}},
        // The emitter's refresh sets the colours' report marks and reports them.
        {"emitters",
         {{kCyan, definition(false)},
          {kMagenta, definition(false)},
          {kYellow, definition(false)},
          {kEmitter, definition(false)}},
         PlayFixElement::ColourByEmitters,
         true,
         {},
         {play_test::emitterTable(kEmitter, 128)}},
    };

    for (const RandomCase& c : cases) {
        SCOPED_TRACE(c.name);
        Twins twins(c.parameters, c.flags, c.hueTables);
        std::mt19937 random(74);
        auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        int steadyFrames = 0;
        std::map<int32_t, int> steadyFramesOf;

        for (int frame = 0; frame < 3000; ++frame) {
            // The same draws for both players.
            const size_t p = random() % 3;
            const int32_t id = twins.ids[random() % twins.ids.size()];
            const int32_t value = static_cast<int32_t>(random() % 256);
            const int32_t fade = chance(60) ? 0 : static_cast<int32_t>(random() % 40);
            const int32_t delay = chance(80) ? 0 : static_cast<int32_t>(random() % 30);
            const uint16_t source = static_cast<uint16_t>(1 + random() % 3);
            const bool same = chance(50);
            const int op = static_cast<int>(random() % 100);
            const int64_t step = static_cast<int64_t>(random() % 4);
            const int64_t back = chance(4) ? static_cast<int64_t>(random() % 120) : 0;
            const bool newLook = chance(10);
            const bool taken = chance(70);
            // The master stands for a while, then moves now and then.
            const bool masterMoves = chance(15);
            const int32_t masterLevel = static_cast<int32_t>(random() % 0x10001);

            for (size_t r = 0; r < 2; ++r) {
                Rig& rig = *twins.rigs[r];
                Playback& playback = *twins.playbacks[r][p];
                const int32_t now = static_cast<int32_t>(playback.position);
                const int32_t full = rig.param(id).is16Bit() ? value * 257 : value;
                if (newLook)
                    ++playback.lookCounter;
                if (masterMoves)
                    twins.masters[r].level = masterLevel;
                if (op < 30) {
                    rig.add(playback, id, full, fade, delay, source, 0, same);
                } else if (op < 36) {
                    Lkel effect;
                    effect.setFuncId(static_cast<uint8_t>(id));
                    effect.setValueOrId(static_cast<uint16_t>(full));
                    effect.setOrderKey(source);
                    effect.setEffectType(1);
                    effect.setSubIndexByte(128);
                    effect.setValueA(static_cast<uint16_t>(1 + value));
                    rig.addLkel(playback, effect, fade, delay, same);
                } else if (op < 43) {
                    rig.param(id).releaseKey(&playback, now, source, fade);
                } else if (op < 46) {
                    rig.param(id).releasePlayback(&playback, now, fade);
                } else if (op < 49) {
                    rig.param(id).raisePlayback(&playback);
                } else if (op < 50) {
                    rig.param(id).removePlayback(&playback);
                } else if (op < 53) {
                    rig.param(id).forceNotify();
                }
                for (auto& each : twins.playbacks[r]) {
                    each->at(std::max<int64_t>(0, each->position + step - back));
                    each->fxTimer.mediaElapsed = static_cast<int32_t>(each->position);
                }
            }

            twins.frame(taken);

            for (int32_t each : twins.ids) {
                SCOPED_TRACE(testing::Message() << "frame " << frame << ", parameter " << each);
                const PlayParam& a = twins.rigs[0]->param(each);
                const PlayParam& b = twins.rigs[1]->param(each);
                steadyFrames += a.isSteady() ? 1 : 0;
                steadyFramesOf[each] += a.isSteady() ? 1 : 0;
                ASSERT_EQ(a.output, b.output);
                ASSERT_EQ(a.lastBase, b.lastBase);
                ASSERT_EQ(a.base, b.base);
                ASSERT_EQ(a.startValue, b.startValue);
                ASSERT_EQ(a.baseWithoutTransparency, b.baseWithoutTransparency);
                ASSERT_EQ(a.fxTotal, b.fxTotal);
                ASSERT_EQ(a.elements().size(), b.elements().size());
                ASSERT_EQ(indexIn(a, a.winningElement), indexIn(b, b.winningElement));
                ASSERT_EQ(indexIn(a, a.currentElement()), indexIn(b, b.currentElement()));
                ASSERT_EQ(a.winner.path, b.winner.path);
                ASSERT_EQ(a.winnerChanged, b.winnerChanged);
            }
            for (size_t q = 0; q < 3; ++q)
                ASSERT_EQ(twins.playbacks[0][q]->outputThisFrame, twins.playbacks[1][q]->outputThisFrame) << frame;
            ASSERT_EQ(twins.reports[0], twins.reports[1]) << frame;
            ASSERT_EQ(twins.patched[0]->bytes(), twins.patched[1]->bytes()) << frame;
        }
        if (c.someSteady) {
            EXPECT_GT(steadyFrames, 1000) << "the walks were hardly ever skipped";
        }
        for (int32_t id : c.neverSteady)
            EXPECT_EQ(steadyFramesOf[id], 0) << "the output of parameter " << id << " depends on more than the winner";
        EXPECT_GT(twins.reports[0], 100);
    }
}

// Values that stood long enough for the player to skip their parameters, beside an
// intensity that fades with an effect every frame: each change that comes while they
// stand shows in the next frame's outputs and channel bytes as it does in a player that
// walks every parameter every frame.
TEST(SteadyParameters, SkippedParametersFollowEachChangeIntoTheirChannels)
{
    struct Change
    {
        const char* name;
        std::function<void(Twins&, size_t)> apply;
        // The parameters still kept right after the change (intensity, cyan, pan, tilt
        // from bit 0): a change of the layout, the fixture or the taps forgets them all, a
        // change of one parameter only that one.
        uint8_t keptAfter;
    };
    const std::vector<Change> changes = {
        {"fixture edited", [](Twins& t, size_t r) { t.rigs[r]->editFixture([](Fixture& f) { f.invertPan = true; }); },
         0},
        {"channels linked anew",
         [](Twins& t, size_t r) { t.patched[r] = std::make_unique<PatchedChannels>(*t.rigs[r]->player); }, 0},
        {"channel cleared and linked again",
         [](Twins& t, size_t r) {
             t.patched[r]->channels.clear(1);
             t.patched[r] = std::make_unique<PatchedChannels>(*t.rigs[r]->player);
         },
         0},
        {"playback moved back before the start", [](Twins& t, size_t r) { t.playbacks[r][0]->at(5); }, 0b1110},
        {"released", [](Twins& t, size_t r) { t.rigs[r]->param(kCyan).releasePlayback(t.playbacks[r][0].get(), 20, 0); },
         0b1100},
        {"forced report", [](Twins& t, size_t r) { t.rigs[r]->param(kPan).forceNotify(); }, 0b1010},
        {"another element on one parameter",
         [](Twins& t, size_t r) { t.rigs[r]->add(*t.playbacks[r][0], kTilt, 0x4321, 2, 0, 2); }, 0b0110},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Twins twins({{kIntensity, definition(true)}, {kPan, definition(false)}, {kTilt, definition(true)},
                     {kCyan, definition(false)}},
                    0, {});
        Lkel effect;
        effect.setFuncId(static_cast<uint8_t>(kIntensity));
        effect.setValueOrId(0x8000);
        effect.setOrderKey(1);
        effect.setEffectType(1);
        effect.setSubIndexByte(128);
        effect.setValueA(40);
        for (size_t r = 0; r < 2; ++r) {
            twins.rigs[r]->add(*twins.playbacks[r][1], kPan, 40, 0);
            twins.playbacks[r][0]->at(10);
            twins.rigs[r]->add(*twins.playbacks[r][0], kPan, 200, 0);
            twins.rigs[r]->add(*twins.playbacks[r][0], kTilt, 0x1234, 0);
            twins.rigs[r]->add(*twins.playbacks[r][0], kCyan, 90, 0);
            twins.rigs[r]->addLkel(*twins.playbacks[r][0], effect, 300);
        }
        auto step = [&](int frames) {
            for (int f = 0; f < frames; ++f) {
                for (size_t r = 0; r < 2; ++r) {
                    for (auto& playback : twins.playbacks[r]) {
                        playback->at(playback->position + 1);
                        playback->fxTimer.mediaElapsed = static_cast<int32_t>(playback->position);
                    }
                }
                twins.frame(true);
                for (int32_t id : twins.ids)
                    ASSERT_EQ(twins.rigs[0]->param(id).output, twins.rigs[1]->param(id).output) << id;
                ASSERT_EQ(twins.patched[0]->bytes(), twins.patched[1]->bytes());
                ASSERT_EQ(twins.reports[0], twins.reports[1]);
                for (size_t q = 0; q < 3; ++q)
                    ASSERT_EQ(twins.playbacks[0][q]->outputThisFrame, twins.playbacks[1][q]->outputThisFrame);
            }
        };
        step(4);
        // The next frame skips pan, tilt and cyan and walks the intensity (the second
        // player's dimmer curve, set again before each frame, clears its bits first).
        ASSERT_EQ(twins.rigs[0]->player->keptParams(), 0b1110);
        for (size_t r = 0; r < 2; ++r) {
            // The player reads its fixture from the current database.
            Archive::setCurrentDatabase(twins.rigs[r]->database);
            change.apply(twins, r);
        }
        EXPECT_EQ(twins.rigs[0]->player->keptParams(), change.keptAfter);

        step(3);
        EXPECT_NE(twins.reports[0], 0);
    }
}

// An element laid under a steady winner (a cue of a lower playback, or one that takes its
// own playback's place under the winner) leaves the parameter kept: the walk would stop at
// the winner as before. Once the winner goes, the element shows as it does in a player
// that walks every frame; one laid above, or on a parameter whose winner is not first,
// makes the parameter walk again.
TEST(SteadyParameters, AnElementLaidUnderASteadyWinnerLeavesItKept)
{
    constexpr int32_t kTop = 2;  // priority 2
    constexpr int32_t kLow = 0;  // priority 0
    constexpr int32_t kPeer = 1; // priority 0
    struct Case
    {
        const char* name;
        int32_t playback;
        int32_t id;
        bool effect;
        int32_t fade;
        int32_t delay;
        bool samePlayback;
        // The parameters kept right after the element was laid (pan, tilt from bit 1; an
        // intensity follows its master and is never kept), and whether the parameter laid
        // on is still steady.
        uint8_t keptAfter;
        bool steadyAfter;
    };
    const std::vector<Case> cases = {
        {"a lower playback's value under the pan", kLow, kPan, false, 0, 0, false, 0b110, true},
        {"a lower playback's fade and delay under the intensity", kLow, kIntensity, false, 30, 5, false, 0b110, true},
        {"a lower playback's effect under the intensity", kLow, kIntensity, true, 0, 0, false, 0b110, true},
        {"an element taking its playback's place under the winner", kPeer, kPan, false, 10, 0, true, 0b110, true},
        {"an element of the winner's own playback", kTop, kPan, false, 0, 0, false, 0b100, false},
        {"an element taking the winner's own place", kTop, kTilt, false, 0, 0, true, 0b010, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Twins twins({{kIntensity, definition(true)}, {kPan, definition(false)}, {kTilt, definition(true)}}, 0, {});
        for (size_t r = 0; r < 2; ++r) {
            Rig& rig = *twins.rigs[r];
            auto& playbacks = twins.playbacks[r];
            rig.add(*playbacks[kPeer], kPan, 40, 0);
            rig.add(*playbacks[kPeer], kIntensity, 0x3000, 0);
            rig.add(*playbacks[kTop], kPan, 200, 0);
            rig.add(*playbacks[kTop], kIntensity, 0xC000, 0);
            rig.add(*playbacks[kTop], kTilt, 0x1234, 0);
        }
        auto step = [&](int frames) {
            for (int f = 0; f < frames; ++f) {
                for (size_t r = 0; r < 2; ++r) {
                    // The master moves: the kept intensity follows it every frame.
                    twins.masters[r].level = 0x10000 - 0x800 * f;
                    for (auto& playback : twins.playbacks[r]) {
                        playback->at(playback->position + 1);
                        playback->fxTimer.mediaElapsed = static_cast<int32_t>(playback->position);
                    }
                }
                twins.frame(true);
                for (int32_t id : twins.ids) {
                    const PlayParam& a = twins.rigs[0]->param(id);
                    const PlayParam& b = twins.rigs[1]->param(id);
                    ASSERT_EQ(a.output, b.output) << id;
                    ASSERT_EQ(a.elements().size(), b.elements().size()) << id;
                    ASSERT_EQ(indexIn(a, a.winningElement), indexIn(b, b.winningElement)) << id;
                    ASSERT_EQ(indexIn(a, a.currentElement()), indexIn(b, b.currentElement())) << id;
                }
                ASSERT_EQ(twins.patched[0]->bytes(), twins.patched[1]->bytes());
                ASSERT_EQ(twins.reports[0], twins.reports[1]);
                for (size_t q = 0; q < 3; ++q)
                    ASSERT_EQ(twins.playbacks[0][q]->outputThisFrame, twins.playbacks[1][q]->outputThisFrame);
            }
        };
        step(4);
        ASSERT_EQ(twins.rigs[0]->player->keptParams(), 0b110);
        ASSERT_TRUE(twins.rigs[0]->param(kIntensity).isSteady());
        // The walk's value (an intensity's output follows the master too).
        const uint16_t before = twins.rigs[0]->param(c.id).lastBase;
        for (size_t r = 0; r < 2; ++r) {
            Rig& rig = *twins.rigs[r];
            PlaybackBase& playback = *twins.playbacks[r][static_cast<size_t>(c.playback)];
            const int32_t value = c.id == kPan ? 90 : 0x8000;
            if (c.effect) {
                Lkel effect;
                effect.setFuncId(static_cast<uint8_t>(c.id));
                effect.setValueOrId(static_cast<uint16_t>(value));
                effect.setOrderKey(1);
                effect.setEffectType(1);
                effect.setSubIndexByte(128);
                effect.setValueA(40);
                rig.addLkel(playback, effect, c.fade, c.delay, c.samePlayback);
            } else {
                rig.add(playback, c.id, value, c.fade, c.delay, 1, 0, c.samePlayback);
            }
        }
        EXPECT_EQ(twins.rigs[0]->player->keptParams(), c.keptAfter);
        EXPECT_EQ(twins.rigs[0]->param(c.id).isSteady(), c.steadyAfter);
        step(3);
        if (c.steadyAfter) {
            EXPECT_EQ(twins.rigs[0]->param(c.id).lastBase, before) << "the winner still covers the element";
        }

        // The winner goes: what lies under it shows, fading in as the full walk has it.
        for (size_t r = 0; r < 2; ++r)
            twins.rigs[r]->param(c.id).releasePlayback(twins.playbacks[r][kTop].get(), 0, 0);
        step(40);
        EXPECT_NE(twins.reports[0], 0);
    }
}

// The change reports of a skipped walk are those of a full one: nothing while the value
// stands, a report when it is forced or changes.
TEST(SteadyParameters, ChangeReportsFollowTheValueAndForcing)
{
    struct Seen
    {
        int calls = 0;
    } seen;
    PlayParam::ChangeHook hook;
    hook.context = &seen;
    hook.function = [](int32_t, int32_t, void* context) { ++static_cast<Seen*>(context)->calls; };
    Rig rig({{kPan, definition(false)}});
    PlayParam::setChangeHook(&hook);
    Playback playback;
    rig.add(playback, kPan, 90, 0);
    PlayParam& pan = rig.param(kPan);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            rig.frame();
            pan.reported = 0; // the feedback took the report
        }
    };
    frames(1);
    const int first = seen.calls;
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(pan.isSteady());
    frames(5);
    EXPECT_EQ(seen.calls, first);
    pan.forceNotify();
    frames(3);
    EXPECT_EQ(seen.calls, first + 1);
    ++playback.lookCounter;
    rig.add(playback, kPan, 120, 0, 0, 2);
    frames(3);
    PlayParam::setChangeHook(nullptr);
    EXPECT_EQ(seen.calls, first + 2);
    EXPECT_EQ(pan.output, 120);
}

// What ends a steady value: its playback moving back before the winner's start lets the
// lower element show again; a changed definition takes effect in the next frame; a steady
// parameter keeps its playback on stage.
TEST(SteadyParameters, RewindsDefinitionChangesAndTheStageMark)
{
    Rig rig({{kPan, definition(false)}, {kTilt, definition(false)}});
    Playback low;
    Playback high(2);
    rig.add(low, kPan, 50, 0);
    high.at(100);
    rig.add(high, kPan, 200, 0);
    rig.frame();
    rig.frame();
    PlayParam& pan = rig.param(kPan);
    EXPECT_EQ(pan.output, 200);
    EXPECT_TRUE(pan.isSteady());
    high.outputThisFrame = false;
    rig.frame();
    EXPECT_TRUE(high.outputThisFrame);

    high.at(99);
    rig.frame();
    EXPECT_EQ(pan.output, 50);
    EXPECT_FALSE(pan.isSteady());
    high.at(100);
    rig.frame();
    EXPECT_EQ(pan.output, 200);

    rig.editFixture([](Fixture& fixture) { fixture.invertPan = true; });
    rig.frame();
    EXPECT_EQ(pan.output, 255 - 200);
}

// Fading, delayed and effect elements and scaled parameters are walked every frame.
TEST(SteadyParameters, FadesDelaysEffectsAndScaledParametersAreNotSteady)
{
    Rig rig({{kPan, definition(false)}, {kCyan, definition(false, 0, 1, true)}});
    Playback playback;
    PlayParam& pan = rig.param(kPan);
    rig.add(playback, kPan, 100, 50);
    rig.add(playback, kCyan, 100, 0);
    rig.frame();
    EXPECT_FALSE(pan.isSteady());
    EXPECT_FALSE(rig.param(kCyan).isSteady());
    playback.at(50);
    rig.frame();
    // The fade finished in this walk; the element now has none and the next walk may go.
    EXPECT_EQ(pan.output, 100);
    EXPECT_TRUE(pan.isSteady());

    ++playback.lookCounter;
    Lkel effect;
    effect.setFuncId(static_cast<uint8_t>(kPan));
    effect.setValueOrId(80);
    effect.setOrderKey(1);
    effect.setEffectType(1);
    effect.setSubIndexByte(128);
    effect.setValueA(200);
    rig.addLkel(playback, effect, 0);
    EXPECT_FALSE(pan.isSteady());
    rig.frame();
    EXPECT_FALSE(pan.isSteady());
}

} // namespace play_param_steady_test
