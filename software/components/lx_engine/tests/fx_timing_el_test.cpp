/*
 * Drives FxTimingEl with a clock set by hand and checks the phase that step() returns, a fraction
 * of a cycle in which 0x10000 stands for full. Each test points timer at its clock, loads the
 * timing through initialise() or initialisePeriod(), then moves the clock and steps. A timing
 * element keeps state between steps, such as its cycle counter and the end of a counted run, so
 * the tests of whole cycles walk the clock forward in steps shorter than a cycle instead of
 * jumping to the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "playback/fx_timing_el.h"
#include "programming/lkel.h"

namespace {

// The timing element holds a pointer to the clock, so a change to t shows at the next step(), and
// the clock has to outlive the elements that point at it.
struct TestClock
{
    int32_t t = 0;
    int32_t time() const { return t; }
};

// A look element's effect timing: period and phase as mantissas with exponent 0, width
// in its 12-bit field, cycles and options.
Lkel effectElement(uint16_t period, uint16_t phase = 0, uint16_t width = 0, uint8_t cycles = 0, uint8_t options = 0,
                   Lkel::Type kind = Lkel::LKEL_VALUE)
{
    Lkel lkel;
    lkel.setType(kind);
    lkel.setValueA(period);
    lkel.setValueB(phase);
    lkel.setValueC(width);
    lkel.setSmallBits(cycles);
    lkel.setOptionFlags(options);
    return lkel;
}

// Option bits, joined with | where a test needs two. kEndRamp is used here with a width shorter
// than the period: it moves the ramp from the start of the cycle to its end.
constexpr uint8_t kInvert = 0x02;
constexpr uint8_t kBounce = 0x04;
constexpr uint8_t kEndRamp = 0x08;

struct PhaseRow
{
    const char* what;
    uint16_t period;
    uint16_t width; // the width value; the divisor is the period
    uint8_t options;
    int32_t time;
    uint32_t expected;
};

} // namespace

TEST(FxTimingEl, ShapesOfOneCall)
{
    // A width of 0 lets the ramp fill the period. With width 50 of 100 the ramp takes half the
    // cycle, so time 25 is halfway up it, 0x8000; as an end ramp it begins at 50, and time 75 is
    // halfway.
    const PhaseRow rows[] = {
        {"saw at start", 100, 0, 0, 0, 0},
        {"saw at half", 100, 0, 0, 50, 0x8000},
        {"saw near the end", 100, 0, 0, 99, 99 * 0x10000 / 100},
        {"saw wraps", 100, 0, 0, 150, 0x8000},
        {"inverted saw", 100, 0, kInvert, 25, 0x10000 - 0x4000},
        {"width equal to the period is a saw", 100, 100, 0, 25, 0x4000},
        {"start ramp over half: rising", 100, 50, 0, 25, 0x8000},
        {"start ramp over half: full after it", 100, 50, 0, 75, 0x10000},
        {"end ramp over half: 0 before it", 100, 50, kEndRamp, 25, 0},
        {"end ramp over half: rising in it", 100, 50, kEndRamp, 75, 0x8000},
        {"inverted start ramp", 100, 50, kInvert, 25, 0x8000},
        {"period 0 behaves as 1", 0, 0, 0, 7, 0},
    };
    for (const PhaseRow& row : rows) {
        TestClock clock{row.time};
        FxTimingEl<TestClock> timing;
        timing.timer = &clock;
        // The period goes in twice, in the element and as the divisor of the width, so a row's
        // width reads directly as a part of its period.
        timing.initialise(effectElement(row.period, 0, row.width, 0, row.options), row.period, 0);
        EXPECT_EQ(timing.step(), row.expected) << row.what;
    }
}

TEST(FxTimingEl, ElementsOfOnePhaseReferenceRunInStep)
{
    TestClock clock;
    FxTimingEl<TestClock> first;
    FxTimingEl<TestClock> second;
    first.timer = second.timer = &clock;
    // Same phase reference, same phase offset: the same phase whatever else differs.
    first.initialise(effectElement(100, 30), 100, 250);
    second.initialise(effectElement(100, 30), 100, 250);
    EXPECT_EQ(first.offset, 80); // (30 + 100 - 250 mod 100) mod 100
    // With offset 80 the phase wraps at 20, so 13 and 77 lie on either side of a wrap and 260 lies
    // whole periods later.
    for (int32_t t : {0, 13, 77, 260}) {
        clock.t = t;
        EXPECT_EQ(first.step(), second.step()) << t;
    }
    clock.t = 20;
    EXPECT_EQ(first.step(), 0u); // 20 + 80 is a whole period
}

TEST(FxTimingEl, CountedRunEndsAtFullAndHolds)
{
    TestClock clock;
    FxTimingEl<TestClock> timing;
    timing.timer = &clock;
    timing.initialise(effectElement(100, 0, 0, 3), 100, 0);
    std::vector<uint32_t> phases;
    for (int32_t t = 0; t <= 500; t += 25) {
        clock.t = t;
        phases.push_back(timing.step());
    }
    // Three cycles: 0, 1/4, 1/2, 3/4 each; the third ends at full and stays there.
    const std::vector<uint32_t> expected = {0,       0x4000,  0x8000,  0xC000,  0,       0x4000,  0x8000,
                                            0xC000,  0,       0x4000,  0x8000,  0xC000,  0x10000, 0x10000,
                                            0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000};
    // Twelve samples precede time 300. A free run would fall back to 0 there; the counted one
    // gives 0x10000 from then on.
    EXPECT_EQ(phases, expected);

    clock.t = 30; // the clock is no longer read
    EXPECT_EQ(timing.step(), 0x10000u);
}

TEST(FxTimingEl, CountedInvertedAndBounceEndValues)
{
    struct Row
    {
        const char* what;
        uint8_t options;
        uint32_t end;
    } rows[] = {
        {"inverted ends at 0", kInvert, 0},
        {"bounce of one cycle ends falling, at 0", kBounce, 0},
    };
    for (const Row& row : rows) {
        TestClock clock;
        FxTimingEl<TestClock> timing;
        timing.timer = &clock;
        timing.initialise(effectElement(100, 0, 0, 1, row.options), 100, 0);
        // The run goes well past its end, so the value checked below is the held one. A bounce
        // without a count would be at its peak, 0x10000, at 300, not at 0.
        for (int32_t t = 0; t <= 300; t += 25) {
            clock.t = t;
            timing.step();
        }
        EXPECT_EQ(timing.step(), row.end) << row.what;
    }
}

TEST(FxTimingEl, BounceRisesThenFalls)
{
    TestClock clock;
    FxTimingEl<TestClock> timing;
    timing.timer = &clock;
    // For a bounce the period is the length of one half, so rise and fall together take 200. At
    // 125 the fall is a quarter done: 0x10000 - 0x4000 = 0xC000.
    timing.initialise(effectElement(100, 0, 0, 0, kBounce), 100, 0);
    std::vector<uint32_t> phases;
    for (int32_t t = 0; t < 200; t += 25) {
        clock.t = t;
        phases.push_back(timing.step());
    }
    EXPECT_EQ(phases, (std::vector<uint32_t>{0, 0x4000, 0x8000, 0xC000, 0x10000, 0xC000, 0x8000, 0x4000}));

    // Inverted, a bounce starts with its falling half.
    FxTimingEl<TestClock> inverted;
    inverted.timer = &clock;
    inverted.initialise(effectElement(100, 0, 0, 0, kBounce | kInvert), 100, 0);
    clock.t = 25;
    EXPECT_EQ(inverted.step(), 0xC000u);
}

TEST(FxTimingEl, TextCounterCountsCompletedCyclesAndWraps)
{
    TestClock clock;
    FxTimingEl<TestClock> timing;
    timing.timer = &clock;
    timing.initialise(effectElement(100, 0, 0, 0, 0, Lkel::LKEL_TEXT), 0, 0);
    // Cycle 0 completes nothing, so 258 cycles give 257 completions, and the counter, which wraps
    // at 256, ends at 1.
    for (int32_t cycle = 0; cycle < 258; ++cycle) {
        for (int32_t t : {0, 50}) {
            clock.t = cycle * 100 + t;
            timing.step();
        }
    }
    EXPECT_EQ(timing.counter, 257 % 256);
}

TEST(FxTimingEl, ClockMovingBackCountsAsNewCycle)
{
    TestClock clock{80};
    FxTimingEl<TestClock> timing;
    timing.timer = &clock;
    timing.initialise(effectElement(100, 0, 0, 0, 0, Lkel::LKEL_TEXT), 0, 0);
    timing.step();
    // Time 20 gives a lower phase than 80 did, and that drop is counted just like a wrap at the
    // end of a period.
    clock.t = 20;
    timing.step();
    EXPECT_EQ(timing.counter, 1);
}

TEST(FxTimingEl, PlainPeriod)
{
    TestClock clock{50};
    FxTimingEl<TestClock> timing;
    timing.timer = &clock;
    timing.initialisePeriod(0, false, false);
    EXPECT_EQ(timing.period, 1);
    // The same object is set up again and keeps its timer. Time 50 of 200 is a quarter, 0x4000,
    // which the second argument inverts.
    timing.initialisePeriod(200, true, false);
    EXPECT_EQ(timing.step(), 0x10000u - 0x4000u);
}
