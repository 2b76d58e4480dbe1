/*
 * Exercises the element list and the output of one player parameter, through a rig that builds a
 * stored fixture and its player. A test adds play elements of one or more playbacks, moves a
 * playback's position where a fade matters and runs frames. It then compares the list, topmost
 * element first, or the output value. Frames matter to the list tests as well: a refresh turns an
 * untouched element into a touched one, which changes what the next addition does to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "play_test_support.h"

using play_test::definition;
using play_test::Rig;
using play_test::Playback;
using play_test::kPan;

namespace {


// Returns plain pointers in list order so that a test can compare identity and order in one
// expectation. The parameter's list keeps the elements, so a pointer to a replaced or pruned one
// serves for comparison at most.
std::vector<const PlayEl*> listOf(const PlayParam& param)
{
    std::vector<const PlayEl*> list;
    for (const PlayElPtr& element : param.elements())
        list.push_back(element.get());
    return list;
}

} // namespace

TEST(PlayParamList, SameSourceReplacesHiddenUntouchedOrFinishedElementInPlace)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    PlayEl* old = rig.add(playback, kPan, 10, 0, 0, 7);
    // The old element never refreshed (untouched): a new one of the same source id takes
    // its place.
    PlayEl* replacement = rig.add(playback, kPan, 20, 0, 0, 7, 0, true);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{replacement}));
    (void)old;
    // This frame refreshes the replacement. Without it the replacement would still count as
    // untouched, and the next element of source 7 would take its place instead of landing above
    // it.
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 20);

    // A touched, visible element stays below the new one until it is released or pruned.
    PlayEl* newest = rig.add(playback, kPan, 40, 100, 0, 7, 0, true);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{newest, replacement}));

    // Once the newest has faded in, the walk stops at it and the old one is passed: the
    // next element of the source replaces the passed one, and the visible one stays below.
    playback.position = 100;
    // The newest element started at 0 with a fade of 100, so at position 100 it is complete and
    // hides what lies below it.
    rig.frame();
    PlayEl* last = rig.add(playback, kPan, 60, 0, 0, 7, 0, true);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{last, newest}));
}

TEST(PlayParamList, SamePlaybackPlacementGoesToThePlaybacksElements)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    Playback other;
    rig.add(playback, kPan, 10, 0, 0, 7);
    PlayEl* otherElement = rig.add(other, kPan, 30, 0);
    // With the same-playback flag the element goes where its own playback already stands, below
    // the other playback's element, so the output stays 30 and not 20.
    PlayEl* replacement = rig.add(playback, kPan, 20, 0, 0, 7, 0, true);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{otherElement, replacement}));
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 30);
}

TEST(PlayParamList, SourceIdsOfOneLookStayInDescendingOrder)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    // The rig builds an element's key as the look counter shifted left by 16, or-ed with the
    // source id. The counter does not change here, so ids 9, 5 and 2 alone decide the order, even
    // though 5 is added last.
    PlayEl* low = rig.add(playback, kPan, 10, 0, 0, 2);
    PlayEl* high = rig.add(playback, kPan, 20, 0, 0, 9, 0, true);
    PlayEl* middle = rig.add(playback, kPan, 30, 0, 0, 5, 0, true);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{high, middle, low}));
}

TEST(PlayParamList, FinishedElementOfStoppedPlaybackIsPrunedBelowNewElement)
{
    Rig rig({{kPan, definition(false)}});
    Playback stopped;
    Playback running;
    rig.add(stopped, kPan, 10, 0);
    rig.frame();
    rig.param(kPan).releasePlayback(&stopped, 0, 0); // topmost: finished, kept
    ASSERT_EQ(rig.param(kPan).elements().size(), 1u);
    // The release left the finished element in the list because nothing covered it. The stopped
    // playback and the new element on top together allow the pruning.
    stopped.running = false;
    PlayEl* added = rig.add(running, kPan, 50, 0);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{added}));
}

TEST(PlayParamList, RaisingMovesOnlyThePlaybacksFirstElement)
{
    Rig rig({{kPan, definition(false)}});
    Playback a;
    Playback b;
    PlayEl* a1 = rig.add(a, kPan, 10, 0, 0, 1);
    PlayEl* a2 = rig.add(a, kPan, 20, 0, 0, 2, 0, true);
    PlayEl* b1 = rig.add(b, kPan, 30, 0);
    ASSERT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{b1, a2, a1}));
    rig.param(kPan).raisePlayback(&a);
    EXPECT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{a2, b1, a1}));
}

TEST(PlayParamList, RemovingAPlaybackForgetsItsWinnerAndHasElementOf)
{
    Rig rig({{kPan, definition(false)}});
    Playback a;
    Playback b;
    rig.add(a, kPan, 10, 0);
    rig.add(b, kPan, 20, 0);
    // The frame makes b's element the winner, so the removal has a winner to forget. The next
    // frame then has to choose again and finds a's value of 10.
    rig.frame();
    EXPECT_TRUE(rig.param(kPan).hasElementOf(&b));
    rig.param(kPan).removePlayback(&b);
    EXPECT_EQ(rig.param(kPan).winningElement, nullptr);
    EXPECT_FALSE(rig.param(kPan).hasElementOf(&b));
    rig.frame();
    EXPECT_EQ(rig.param(kPan).output, 10);
}

TEST(PlayParamOutput, DefaultsInversionAndLimits)
{
    struct Row
    {
        const char* what;
        bool inverted;
        // A value of -1 means that the row adds no element and reads the default of 40, or 255 -
        // 40 = 215 when inverted.
        int32_t value;
        int32_t fx; // the effect's amplitude byte, 0 for none
        bool negative;
        int32_t expected;
    } rows[] = {
        {"no elements: the default", false, -1, 0, false, 40},
        {"inverted, no elements: 255 - default", true, -1, 0, false, 215},
        {"effect above full is limited", false, 200, 255, false, 255},
        {"effect below 0 is limited", false, 50, 255, true, 0},
        {"inverted effect", true, 100, 0, false, 155},
    };
    for (const Row& row : rows) {
        Rig rig({{kPan, definition(false, 40)}}, 0, {}, [&](Fixture& fixture) { fixture.invertPan = row.inverted; });
        // A flat curve keeps the effect at its full amplitude whatever the time, so the sums are
        // fixed: 200 + 255 is cut to 255, and 50 - 255 is raised to 0.
        rig.curves.setFxTable(1, play_test::flatTable(0x10000));
        Playback playback;
        if (row.value >= 0) {
            Lkel lkel;
            lkel.setFuncId(kPan);
            lkel.setValueOrId(static_cast<uint16_t>(row.value));
            lkel.setEffectType(row.fx ? 1 : 0);
            lkel.setSubIndexByte(static_cast<uint8_t>(row.fx));
            lkel.setValueA(100);
            lkel.setOptionFlags(row.negative ? 0x01 : 0);
            rig.addLkel(playback, lkel, 0);
        }
        rig.frame();
        EXPECT_EQ(rig.param(kPan).output, row.expected) << row.what;
    }
}

TEST(PlayParamOutput, ScaledParameterGoesThroughColourScaleAndDimmerCurve)
{
    constexpr uint32_t kCyan = 1;
    Rig rig({{0, definition(false, 0, 1)}, {kCyan, definition(false, 0, 1, true)}}, PlayFixElement::ScaleTowardFull);
    PlayCurves::DimmerLevels halves{};
    for (int i = 0; i < 256; ++i)
        halves[i] = static_cast<uint8_t>(i / 2);
    rig.curves.setDimmerCurve(0, halves);
    Playback playback;
    rig.add(playback, kCyan, 200, 0);
    rig.player->setVirtualIntensityLevel(0x8000);
    rig.frame();
    // Half of 200 plus half of full, then halved by the curve.
    EXPECT_EQ(rig.param(kCyan).output, (100 + 128) / 2);
}

// A curve that passes every level unchanged is applied without reading it: each curve,
// as it is set, gives at every level of either width what reading it gives.
TEST(PlayParamOutput, DimmerCurvesGiveWhatTheirEntriesGiveAtEveryLevel)
{
    PlayCurves curves;
    PlayCurves::DimmerLevels identity{};
    PlayCurves::DimmerLevels square{};
    for (int i = 0; i < 256; ++i) {
        identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        square[static_cast<size_t>(i)] = static_cast<uint8_t>(i * i / 255);
    }
    PlayCurves::DimmerLevels almost = identity;
    // One changed entry checks that a curve close to the identity is still read: level 128 has to
    // come out as 129.
    almost[128] = 129;
    const struct
    {
        const char* name;
        const PlayCurves::DimmerLevels& levels;
    } cases[] = {{"square", square}, {"identity again", identity}, {"one entry off", almost}};
    auto check = [&](const char* name, const PlayCurves::DimmerLevels& levels) {
        // The range runs past both ends of the wide scale, and the narrow check below past both
        // ends of 0 to 255, so out-of-range levels must agree too.
        for (int32_t v = -2; v <= 0x10001; ++v) {
            ASSERT_EQ(curves.dimmed(3, v, true), PlayCurves::lookup(levels, v)) << name << " " << v;
            if (v <= 256) {
                ASSERT_EQ(curves.dimmed(3, v, false), PlayCurves::entry(levels, v)) << name << " " << v;
            }
        }
    };
    check("neutral", identity);
    // The order matters: the identity follows the square curve and the reset follows the altered
    // one, so a pass-through state left over from an earlier curve would show.
    for (const auto& c : cases) {
        curves.setDimmerCurve(3, c.levels);
        check(c.name, c.levels);
    }
    curves.reset();
    check("reset", identity);
}

TEST(PlayParamOutput, ChangeReportsGoToTheHookOnce)
{
    struct Seen
    {
        std::vector<std::pair<int32_t, int32_t>> calls;
    } seen;
    PlayParam::ChangeHook hook;
    hook.context = &seen;
    hook.function = [](int32_t element, int32_t kind, void* context) {
        static_cast<Seen*>(context)->calls.emplace_back(element, kind);
    };
    Rig rig({{kPan, definition(false)}});
    // The hook is static and points at locals of this test, so it is cleared before the
    // assertions, one of which can leave the function early.
    PlayParam::setChangeHook(&hook);
    Playback playback;
    rig.add(playback, kPan, 90, 0);
    rig.frame();
    rig.frame();
    PlayParam::setChangeHook(nullptr);
    ASSERT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(seen.calls[0], std::make_pair(static_cast<int32_t>(rig.elementId), kPan));
    EXPECT_EQ(rig.param(kPan).reported, 1);
}

TEST(PlayParamList, ReleasingOlderSiblingsTakesTheNewElementsTiming)
{
    Rig rig({{kPan, definition(false)}});
    Playback playback;
    PlayEl* older = rig.add(playback, kPan, 10, 0, 0, 4);
    rig.frame();
    // A higher look counter puts the next element in a newer look while it keeps source id 4,
    // which makes the two siblings.
    ++playback.lookCounter;
    PlayEl* newer = rig.add(playback, kPan, 90, 100, 20, 4, 0, true);
    ASSERT_EQ(listOf(rig.param(kPan)), (std::vector<const PlayEl*>{newer, older}));
    rig.param(kPan).releaseOlderSiblings(*newer);
    EXPECT_TRUE(older->isReleasing());
    // The start is position 0 plus the newer element's delay of 20; its fade of 100 replaces the
    // older one's 0.
    EXPECT_EQ(older->startTime(), 20);
    EXPECT_EQ(older->fadeTime(), 100);
}
