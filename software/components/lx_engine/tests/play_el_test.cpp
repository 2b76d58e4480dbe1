/*
 * Builds rigs with a single parameter, puts timed elements on them and checks the value that
 * plays. A Playback carries the priority and the clock, at() moves that clock, and the output
 * follows only with the next frame(), so a check after at() needs a frame in between. Elements are
 * listed topmost first, and an upper one covers, crossfades with or waits above those below it.
 * Some tests read the element itself without a frame, since its path and its release times are
 * settled when it is added or released.
 */
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "play_test_support.h"

using play_test::definition;
using play_test::Rig;
using play_test::Playback;
using play_test::kPan;

namespace {

constexpr int32_t kDimmer = 0;
constexpr int32_t kStrobe = 7;


} // namespace

// The fade starts from the default of 0, so halfway through it gives 200 * 50 / 100 = 100, and at
// its full length exactly the target.
TEST(LtpPlayEl, HalfwayFadeOnLinearPathAndNoFadeAtAll)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    // After the parameter come the target value and the fade length, then, where a test needs
    // them, the delay, the order key, the path and a flag for holding on a wrap.
    rig.add(playback, kPan, 200, 100);
    playback.at(50);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 100);
    playback.at(100);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 200);
}

// An element without fade carries full weight at once, so the frame stops at it and does not work
// out the ones underneath.
TEST(LtpPlayEl, FadeZeroCoversEverythingBelow)
{
    Rig rig({{kPan, definition(false)}});
    Playback low;
    Playback high(5);
    PlayEl* below = rig.add(low, kPan, 30, 0);
    rig.add(high, kPan, 90, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 90);
    EXPECT_FALSE(below->touched()); // never asked
    EXPECT_EQ(rig.param(kPan).winningPlayback, &high);
}

TEST(LtpPlayEl, LatestTakesPrecedenceAmongEqualPriorities)
{
    Rig rig({{kPan, definition(false)}});
    Playback first;
    Playback second;
    Playback higher(3);
    rig.add(higher, kPan, 10, 0);
    rig.add(first, kPan, 20, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 10); // priority beats age
    // Priority 3 would go on winning over both equal playbacks, so it has to leave before their
    // age can decide.
    rig.param(kPan).removePlayback(&higher);
    rig.add(second, kPan, 40, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 40);
    // The first playback adds another element, which is newer than the one of the second playback
    // and so goes above it: 60 covers 40.
    rig.add(first, kPan, 60, 0, 0, 2);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 60);
}

TEST(LtpPlayEl, DelayedElementLetsLowerShowAndIsPending)
{
    Rig rig({{kPan, definition(false)}});
    Playback low;
    Playback high(2);
    rig.add(low, kPan, 50, 0);
    PlayEl* delayed = rig.add(high, kPan, 200, 100, 30);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 50);
    EXPECT_EQ(rig.param(kPan).pendingElement(), delayed);
    // At the end of the delay it fades from where the output was.
    high.at(80);
    rig.frame();
    // At 80 the fade is 80 - 30 = 50 units in, so half of 200 - 50 = 150 comes on top of 50. The
    // extra 50 in the sum rounds to the nearest value: 7550 / 100 gives 75, and the output is 125.
    EXPECT_EQ(rig.param(kPan).output, 50 + (150 * 50 + 50) / 100);
}

TEST(LtpPlayEl, SixteenBitFadeStaysWithinRange)
{
    Rig rig({{kPan, definition(true)}});
    // A path that overshoots at its middle.
    TablePoints overshoot{};
    // In a path table 0x10000 is the whole way to the target, so the first 64 entries go half as
    // far again, and position 10 of 100 falls among them. 0xF000 is 61440; one and a half times
    // that is 92160, which has to stop at 65535 rather than wrap.
    for (int i = 0; i < 128; ++i)
        overshoot[i] = i < 64 ? 0x18000 : 0x10000;
    rig.curves.setCrossfadePath(5, overshoot);
    Playback playback;
    rig.add(playback, kPan, 0xF000, 100, 0, 1, 5);
    playback.at(10);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 0xFFFF);
    // And below: from full down past 0.
    TablePoints undershoot{};
    undershoot.fill(0x18000);
    rig.curves.setCrossfadePath(6, undershoot);
    Playback later(1);
    rig.add(later, kPan, 0, 100, 0, 1, 6);
    // The lower fade is complete at 100 and gives 61440 to fade from. The upper one goes one and a
    // half times the way down to 0, which is 61440 - 92160 = -30720, held at 0.
    playback.at(100);
    later.at(10);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 0);
}

// 250 times one and a half is 375; cut down to a byte that would play 119, so it has to be limited
// to 255 first.
TEST(LtpPlayEl, EightBitOvershootStaysWithinItsByte)
{
    Rig rig({{kPan, definition(false)}});
    rig.curves.setCrossfadePath(5, play_test::flatTable(0x18000));
    Playback playback;
    rig.add(playback, kPan, 250, 100, 0, 1, 5);
    playback.at(10);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 255);
}

// Path numbers 8 to 15 stand for another path depending on the parameter's kind. They are resolved
// when the element is added, so no frame is needed here.
TEST(LtpPlayEl, PathsEightToFifteenFollowTheParameterKind)
{
    struct Row
    {
        const char* what;
        int32_t kind;
        uint8_t path;
        uint8_t expected;
    } rows[] = {
        {"other kind: 8 behaves as 1", kStrobe, 8, 1},
        {"other kind: 15 behaves as 1", kStrobe, 15, 1},
        {"intensity: 9 becomes 1", kDimmer, 9, 1},
        {"intensity: 12 becomes 13", kDimmer, 12, 13},
        {"intensity: 13 becomes 12", kDimmer, 13, 12},
        {"intensity: 14 stays", kDimmer, 14, 14},
        {"colour: 10 becomes 1", 1, 10, 1},
        {"colour: 12 stays", 1, 12, 12},
        {"path 0 takes the parameter's default", kStrobe, 0, 4},
    };
    for (const Row& row : rows) {
        // The third argument of definition() is the default path, 4. The row with path 0 picks it
        // up and its element is flagged, so that a path taken by default can be told from one that
        // was asked for.
        Rig rig({{static_cast<uint32_t>(row.kind), definition(false, 0, 4)}});
        Playback playback;
        PlayEl* element = rig.add(playback, row.kind, 10, 100, 0, 1, row.path);
        EXPECT_EQ(element->path(), row.expected) << row.what;
        EXPECT_EQ(bool(element->flags() & PlayEl::DefaultPath), row.path == 0) << row.what;
    }
}

// For a colour, direction 1 means fading up from 0 and gives path 2, direction 2 means fading down
// to 0 and gives path 3, and direction 0 leaves the path alone. A colour already on path 3 keeps
// it, and so does pan its own.
TEST(LtpPlayEl, IntensityDirectionChoosesPathsTwoAndThree)
{
    struct Row
    {
        const char* what;
        int32_t kind;
        uint8_t path;
        uint32_t direction;
        uint8_t expected;
    } rows[] = {
        {"colour fading up from 0", 1, 1, 1, 2},
        {"colour fading down to 0", 2, 5, 2, 3},
        {"colour without direction", 3, 5, 0, 5},
        {"path 3 is kept", 1, 3, 1, 3},
        {"pan is not a colour kind", kPan, 1, 1, 1},
    };
    for (const Row& row : rows) {
        Rig rig({{static_cast<uint32_t>(row.kind), definition(false)}});
        Playback playback;
        Lkel lkel;
        lkel.setFuncId(static_cast<uint8_t>(row.kind));
        lkel.setValueOrId(100);
        lkel.setFadeCurve(row.path);
        PlayEl* element = rig.addLkel(playback, lkel, 100, 0, false, row.direction);
        EXPECT_EQ(element->path(), row.expected) << row.what;
    }
}

// A release is itself a fade, from the element's value to what the elements below give: from 240
// to 40, half of the 100 units leaves 40 + 200 / 2 = 140.
TEST(LtpPlayEl, ReleaseFadesBackToTheElementBelow)
{
    Rig rig({{kPan, definition(false)}});
    Playback low;
    Playback high(1);
    rig.add(low, kPan, 40, 0);
    rig.add(high, kPan, 240, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 240);
    rig.param(kPan).releasePlayback(&high, 0, 100);
    high.at(50);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 140);
    high.at(100);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 40);
    // One unit past the end the element counts as finished, yet it is still in the list, at
    // position 0 above the lower one.
    high.at(101);
    rig.frame();
    ASSERT_EQ(rig.param(kPan).elements().size(), 2u);
    EXPECT_TRUE(rig.param(kPan).elements()[0]->isFinished());
}

// What decides is the end, start plus length: 0 + 100 ends at 100, 10 + 200 at 210 and 10 + 50 at
// 60. A further release may only bring the end forward, and then both its start and its length are
// taken over.
TEST(LtpPlayEl, ReleasingTwiceKeepsTheEarlierEnd)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    PlayEl* element = rig.add(playback, kPan, 100, 0);
    rig.frame();
    rig.param(kPan).releasePlayback(&playback, 0, 100);
    rig.param(kPan).releasePlayback(&playback, 10, 200); // ends later: ignored
    EXPECT_EQ(element->fadeTime(), 100);
    rig.param(kPan).releasePlayback(&playback, 10, 50); // ends sooner: wins
    EXPECT_EQ(element->startTime(), 10);
    EXPECT_EQ(element->fadeTime(), 50);
}

TEST(LtpPlayEl, ReleaseWithoutFadeOrOfCoveredElements)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    Playback over(4);
    rig.add(playback, kPan, 10, 0, 0, 1);
    rig.add(playback, kPan, 20, 0, 0, 2);
    rig.add(over, kPan, 90, 0);
    rig.frame();
    // Both of the playback's elements are covered: the topmost is finished, the other
    // goes at once.
    rig.param(kPan).releasePlayback(&playback, 0, 100);
    // Of the three elements, the covering one stays at position 0, the one with key 2 is finished
    // at position 1 and the one with key 1 is gone.
    ASSERT_EQ(rig.param(kPan).elements().size(), 2u);
    EXPECT_TRUE(rig.param(kPan).elements()[1]->isFinished());

    // With fade 0 the only element is finished, not deleted.
    Rig single({{kPan, definition(false)}});
    single.add(playback, kPan, 10, 0);
    single.frame();
    single.param(kPan).releasePlayback(&playback, 0, 0);
    ASSERT_EQ(single.param(kPan).elements().size(), 1u);
    EXPECT_TRUE(single.param(kPan).elements()[0]->isFinished());
    single.frame();
    EXPECT_EQ(single.param(kPan).output, 0);
}

TEST(LtpPlayEl, HoldsOnWrapUntilTheDelayedCueStarts)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    rig.add(playback, kPan, 120, 0, 0, 1);
    rig.frame();
    // The next cue of the same playback waits 50 units; the old element is released.
    ++playback.lookCounter;
    rig.add(playback, kPan, 20, 100, 50, 2, 0, true);
    rig.param(kPan).releaseKey(&playback, 0, 1, 100);
    playback.at(20);
    rig.frame();
    // The release is 20 of 100 units in and by itself would have sunk to 96; the hold asked for by
    // the delayed cue keeps the full 120.
    EXPECT_EQ(rig.param(kPan).output, 120);
    // The delayed cue then fades from the held value, not from the default.
    playback.at(100);
    rig.frame();
    // The cue started at 50 and is halfway at 100: 120 + (20 - 120) / 2 = 70. Starting from the
    // default of 0 it would be 10.
    EXPECT_EQ(rig.param(kPan).output, 70);
    playback.at(150);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 20);
}

TEST(LtpPlayEl, EffectIsAddedOnTopAndSubtractedWhenNegative)
{
    Rig rig({{kPan, definition(false)}});
    // A flat table gives the same value at every phase, so it does not matter where the effect's
    // clock stands. 0x8000 is half: 255 / 2 rounds to 128.
    rig.curves.setFxTable(3, play_test::flatTable(0x8000));
    Playback playback;
    Lkel lkel;
    lkel.setFuncId(kPan);
    lkel.setValueOrId(100);
    lkel.setEffectType(3);
    lkel.setSubIndexByte(255); // full amplitude: the whole span of the default range
    lkel.setValueA(100);       // period
    rig.addLkel(playback, lkel, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).fxTotal, 128);
    EXPECT_EQ(rig.param(kPan).output, 228);

    // Flag 0x01 makes the effect count downwards. The new element lies on top with the same base
    // of 100, and 100 - 128 = -28 is held at 0.
    lkel.setOptionFlags(0x01);
    lkel.setOrderKey(2);
    rig.addLkel(playback, lkel, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 100 - 128 < 0 ? 0 : 100 - 128);
}

// A frame works out a fade's curve and an effect's value once for the elements of a
// playback that share their timing and table: a table changed between two frames at the
// same position, another player's tables and other timings on the same clock each still
// give their own values.
TEST(LtpPlayEl, SharedFadesAndEffectsFollowTheirOwnTablesAndTimings)
{
    auto effect = [](uint16_t period) {
        Lkel lkel;
        lkel.setFuncId(kPan);
        lkel.setValueOrId(100);
        lkel.setEffectType(3);
        lkel.setSubIndexByte(255);
        lkel.setValueA(period);
        return lkel;
    };
    {
        Rig rig({{kPan, definition(false)}});
        rig.curves.setFxTable(3, play_test::flatTable(0x8000));
        Playback playback;
        rig.addLkel(playback, effect(100), 0);
        rig.frame();
        EXPECT_EQ(rig.param(kPan).fxTotal, 128);
        // The clock has not moved, so a value remembered by position alone would still be 128. The
        // doubled table has to show at once, with 255.
        rig.curves.setFxTable(3, play_test::flatTable(0x10000));
        rig.frame();
        EXPECT_EQ(rig.param(kPan).fxTotal, 255);
    }
    {
        Rig rig({{kPan, definition(false)}});
        rig.curves.setCrossfadePath(5, play_test::flatTable(0x8000));
        Playback playback;
        rig.add(playback, kPan, 200, 100, 0, 1, 5);
        playback.at(10);
        rig.frame();
        EXPECT_EQ(rig.param(kPan).output, 100);
        rig.curves.setCrossfadePath(5, play_test::flatTable(0x4000));
        rig.frame();
        EXPECT_EQ(rig.param(kPan).output, 50);
    }
    {
        // Two players share one playback and its clock but have different tables. By the second
        // round both have left their results behind, so a player that took over the other's value
        // would show: 128 against 64.
        Rig a({{kPan, definition(false)}});
        Rig b({{kPan, definition(false)}});
        a.curves.setFxTable(3, play_test::flatTable(0x8000));
        b.curves.setFxTable(3, play_test::flatTable(0x4000));
        Playback playback;
        a.addLkel(playback, effect(100), 0);
        b.addLkel(playback, effect(100), 0);
        for (int round = 0; round < 2; ++round) {
            a.frame();
            b.frame();
            EXPECT_EQ(a.param(kPan).fxTotal, 128);
            EXPECT_EQ(b.param(kPan).fxTotal, 64);
        }
    }
    {
        // A rising table, so that the phase shows: three periods on one clock against each
        // on a clock of its own, the frames interleaved.
        TablePoints ramp{};
        // The values grow with each entry up to 127 * 512 = 65024, just under the whole, so
        // different phases give different effect values.
        for (int i = 0; i < 128; ++i)
            ramp[i] = i * 512;
        const uint16_t periods[] = {100, 300, 700};
        std::vector<std::unique_ptr<Rig>> shared;
        std::vector<std::unique_ptr<Rig>> alone;
        Playback playback;
        std::vector<std::unique_ptr<Playback>> own;
        for (uint16_t period : periods) {
            for (auto* rigs : {&shared, &alone}) {
                rigs->push_back(std::make_unique<Rig>(std::map<uint32_t, Parameter>{{kPan, definition(false)}}));
                rigs->back()->curves.setFxTable(3, ramp);
            }
            own.push_back(std::make_unique<Playback>());
            shared.back()->addLkel(playback, effect(period), 0);
            alone.back()->addLkel(*own.back(), effect(period), 0);
        }
        for (int32_t time : {0, 70, 250, 650}) {
            // Effects run on fxTimer. It is set to the same time on the shared playback and on the
            // separate ones, so that each pair of rigs can be compared.
            playback.fxTimer.mediaElapsed = time;
            for (size_t i = 0; i < own.size(); ++i)
                own[i]->fxTimer.mediaElapsed = time;
            for (int pass = 0; pass < 2; ++pass) {
                for (size_t i = 0; i < shared.size(); ++i) {
                    shared[i]->frame();
                    alone[i]->frame();
                    EXPECT_EQ(shared[i]->param(kPan).fxTotal, alone[i]->param(kPan).fxTotal) << time;
                }
            }
            // At time 0 every period is at its start and the values agree. Later the phases part,
            // at 250 for instance 0.5, 0.83 and 0.36 of a period. Without this check, one value
            // for all periods would pass too.
            if (time != 0) {
                EXPECT_NE(alone[0]->param(kPan).fxTotal, alone[1]->param(kPan).fxTotal) << time;
                EXPECT_NE(alone[1]->param(kPan).fxTotal, alone[2]->param(kPan).fxTotal) << time;
            }
        }
    }
}

TEST(LtpPlayEl, OverriddenEffectFadesUnderFadingElementsAndStops)
{
    Rig rig({{kPan, definition(false)}});
    rig.curves.setFxTable(3, play_test::flatTable(0x10000));
    Playback low;
    Playback high(2);
    Lkel lkel;
    lkel.setFuncId(kPan);
    lkel.setValueOrId(100);
    lkel.setEffectType(3);
    lkel.setSubIndexByte(255);
    lkel.setValueA(100);
    rig.addLkel(low, lkel, 0);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).fxTotal, 255);

    // The upper element has no effect of its own; as it fades in, it takes weight away from the
    // effect below.
    rig.add(high, kPan, 0, 1000);
    high.at(250);
    rig.frame();
    // A quarter faded in: three quarters of the effect still show over the crossfade.
    EXPECT_EQ(rig.param(kPan).fxTotal, (255 * 3 + 2) / 4);
    // At 995 of 1000 only 0.5% of the weight is left, under the limit of 1%, so the effect is
    // dropped and the lower element is no longer worked out.
    high.at(995);
    rig.frame();
    EXPECT_EQ(rig.param(kPan).fxTotal, 0); // below 1% of weight
    EXPECT_FALSE(rig.param(kPan).elements()[1]->touched());
    // Half the effect would come back here if the weight simply followed the position.
    high.at(500); // the weight never rises again
    rig.frame();
    EXPECT_EQ(rig.param(kPan).fxTotal, 0);
}

// The elements of one playback that fade over an effect weigh it each by its own fade
// position, whatever another parameter of that playback worked out before: two fades of
// different lengths at one time, and two of one length started apart, each against the
// same element on playbacks of its own.
TEST(LtpPlayEl, OverriddenEffectsWeighByEachFadingElementsOwnPosition)
{
    Lkel effect;
    effect.setFuncId(kPan);
    effect.setValueOrId(100);
    effect.setEffectType(3);
    effect.setSubIndexByte(255);
    effect.setValueA(100);
    struct Fade
    {
        int32_t start;
        int32_t length;
    };
    // At time 200 the first pair stands at 0.5 and 0.2 of its fades, the second at 0.2 and 0.1, so
    // the two fades of a pair never weigh alike.
    const std::vector<std::pair<Fade, Fade>> cases = {{{0, 400}, {0, 1000}}, {{0, 1000}, {100, 1000}}};
    for (const auto& [first, second] : cases) {
        std::vector<std::unique_ptr<Rig>> rigs;
        Playback low;
        Playback top(3);
        Playback shared(2);
        std::vector<std::unique_ptr<Playback>> own;
        // Each rig plays the effect for one frame before anything covers it. The rigs are held by
        // pointer, so the returned reference stays good when the vector grows.
        auto rig = [&]() -> Rig& {
            rigs.push_back(std::make_unique<Rig>(std::map<uint32_t, Parameter>{{kPan, definition(false)}}));
            rigs.back()->curves.setFxTable(3, play_test::flatTable(0x10000));
            rigs.back()->addLkel(low, effect, 0);
            rigs.back()->frame();
            return *rigs.back();
        };
        // Rigs 0 and 1 fade on the shared playback, rigs 2 and 3 on one each.
        for (const Fade& fade : {first, second}) {
            // The clock has to be set before the element is added, because the fade starts from
            // the time it shows then.
            shared.at(fade.start);
            rig().add(shared, kPan, 0, fade.length);
        }
        for (const Fade& fade : {first, second}) {
            own.push_back(std::make_unique<Playback>(2));
            own.back()->at(fade.start);
            rig().add(*own.back(), kPan, 0, fade.length);
        }
        for (auto& r : rigs)
            r->add(top, kPan, 0, 1000);
        shared.at(200);
        for (auto& p : own)
            p->at(200);
        top.at(250);
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& r : rigs)
                r->frame();
            EXPECT_EQ(rigs[0]->param(kPan).fxTotal, rigs[2]->param(kPan).fxTotal) << first.length << pass;
            EXPECT_EQ(rigs[1]->param(kPan).fxTotal, rigs[3]->param(kPan).fxTotal) << first.length << pass;
            // These two checks give the equalities above their worth: they would also hold if both
            // fades weighed the same or the effect were gone.
            EXPECT_NE(rigs[2]->param(kPan).fxTotal, rigs[3]->param(kPan).fxTotal) << first.length;
            EXPECT_GT(rigs[3]->param(kPan).fxTotal, 0);
        }
    }
}

TEST(LtpPlayEl, PlainValueElementsChooseTheirPathFromTheFixture)
{
    struct Row
    {
        const char* what;
        uint16_t flags;
        uint32_t direction;
        uint8_t expected;
    } rows[] = {
        {"colour by emitters, nothing mixed yet: path 2", PlayFixElement::ColourByEmitters, 0, 2},
        {"plain colour: its own path", 0, 0, 5},
        {"fading down: path 3", 0, 2, 3},
    };
    for (const Row& row : rows) {
        Rig rig({{1, definition(false)}}, row.flags);
        Playback playback;
        PlayElPtr element = LtpPlayEl<uint8_t>::create(&playback, 0, &playback.fxTimer);
        auto* ltp = static_cast<LtpPlayEl<uint8_t>*>(element.get());
        // The element is not added to the parameter; this call alone chooses the path. Every row
        // asks for path 5, and only the plain colour gets it. A plain value brings no effect,
        // hence the fxTarget of 0.
        ltp->initialiseValue(rig.param(1), 100, 0, 50, 5, row.direction, *rig.player);
        EXPECT_EQ(ltp->path(), row.expected) << row.what;
        EXPECT_EQ(ltp->target, 100) << row.what;
        EXPECT_EQ(ltp->fxTarget, 0) << row.what;
    }
}
