#pragma once

#include <cstdint>

#include "os/failed_check.h"
#include "programming/lkel.h"

// The periodic phase of a play element's effect: a clock turned into a phase 0..0x10000
// once per call, shaped as a saw, a ramp, a bounce or a counted run of cycles. The shape
// is chosen once at set-up by storing one of 30 small steppers, so the per-frame call
// makes no option tests. Not polymorphic: the element classes embed it.
//
// Timer is any clock with `int32_t time() const` in its own units. An element keeps a
// pointer to its clock (`timer`) unless KeepsClock is false: the plain value elements read
// their playback's clock, which is one pointer away already, and hand it to stepWith(), so
// that without the pointer they fit one cache line.
template <class Timer, bool KeepsClock>
struct FxClockOf
{
    const Timer* timer = nullptr;
};
template <class Timer>
struct FxClockOf<Timer, false>
{
};

template <class Timer, bool KeepsClock = true>
class FxTimingEl : public FxClockOf<Timer, KeepsClock>
{
public:
    using Stepper = uint32_t (*)(FxTimingEl&, const Timer*);

    static constexpr uint32_t FULL = 0x10000;

    // From a look element: its period, phase offset, width (its width value as a share
    // of `divisor`), cycle count and options. Elements started from the same phase
    // reference time run in step, shifted by their own phase offsets.
    void initialise(const Lkel& lkel, int64_t divisor, int32_t phaseTime);
    // A plain saw of the period: inverted, or bouncing (bounce wins).
    void initialisePeriod(int32_t period, bool invert, bool bounce);

    // The phase of this call.
    uint32_t step()
        requires KeepsClock
    {
        return stepWith(this->timer);
    }
    // The phase of this call on the clock (null: no clock, phase 0).
    [[gnu::always_inline]] uint32_t stepWith(const Timer* clock)
    {
        // The plain saw, which most effects run, is stepped here rather than through the
        // pointer: the frame steps thousands of elements, and a direct branch costs no
        // indirect call and needs no prediction of its target.
        if (stepsPlainSaw())
            return shaped<Shape::Saw>(clock);
        return stepper ? stepper(*this, clock) : 0;
    }

    // The plain saw: a phase of the clock alone, no state of the element's own.
    bool stepsPlainSaw() const { return stepper == &stepperOf<Shape::Saw, Output::Plain, false>; }

    Stepper stepper = nullptr;
    int32_t period = 1;
    int32_t offset = 0;
    int32_t width = FULL;
    uint16_t previousHalf = 0;
    uint8_t cyclesLeft = 0;
    uint8_t counter = 0;

    enum class Shape : uint8_t { Saw, StartRamp, EndRamp };
    enum class Output : uint8_t { Plain, Inverted, Bounce, Stepping, SteppingInverted };

    // The phase of the clock: 0..0xFFFF once per period, wrapping.
    [[gnu::always_inline]] uint32_t phase(const Timer& clock) const
    {
        const int64_t t = int64_t{clock.time()} + offset;
        return static_cast<uint16_t>((t * 0x10000) / period);
    }

    template <Shape S>
    [[gnu::always_inline]] uint32_t shaped(const Timer* clock) const
    {
        if (!clock)
            return 0;
        const uint32_t p = phase(*clock);
        if constexpr (S == Shape::Saw) {
            return p;
        } else if constexpr (S == Shape::StartRamp) {
            return p < static_cast<uint32_t>(width) ? static_cast<uint32_t>((uint64_t{p} * FULL) / width) : FULL;
        } else {
            return FULL - p < static_cast<uint32_t>(width)
                ? static_cast<uint32_t>((uint64_t{width + p - FULL} * FULL) / width)
                : 0;
        }
    }

    template <Shape S, Output O, bool Counted>
    static uint32_t stepperOf(FxTimingEl& el, const Timer* clock)
    {
        constexpr bool watches = Counted || O == Output::Bounce || O == Output::Stepping || O == Output::SteppingInverted;
        if constexpr (Counted) {
            if (el.cyclesLeft == 0) {
                // Done: the end value, without reading the clock.
                if constexpr (O == Output::Bounce)
                    return el.counter == 0 ? FULL : 0;
                else if constexpr (O == Output::Inverted || O == Output::SteppingInverted)
                    return 0;
                else
                    return FULL;
            }
        }
        uint32_t x = el.template shaped<S>(clock);
        if constexpr (watches) {
            if (x < 2u * el.previousHalf) {
                if constexpr (O == Output::Stepping || O == Output::SteppingInverted)
                    ++el.counter;
                if constexpr (O == Output::Bounce)
                    el.counter ^= 1;
                if constexpr (Counted) {
                    if (--el.cyclesLeft == 0)
                        x = FULL;
                }
            }
            el.previousHalf = static_cast<uint16_t>(x / 2);
        }
        if constexpr (O == Output::Inverted || O == Output::SteppingInverted)
            return FULL - x;
        else if constexpr (O == Output::Bounce)
            return el.counter == 1 ? FULL - x : x;
        else
            return x;
    }

    template <Output O, bool Counted>
    static Stepper stepperFor(Shape shape)
    {
        switch (shape) {
        case Shape::Saw:
            return &stepperOf<Shape::Saw, O, Counted>;
        case Shape::StartRamp:
            return &stepperOf<Shape::StartRamp, O, Counted>;
        case Shape::EndRamp:
            break;
        }
        return &stepperOf<Shape::EndRamp, O, Counted>;
    }

    template <Output O>
    static Stepper stepperFor(Shape shape, bool counted)
    {
        return counted ? stepperFor<O, true>(shape) : stepperFor<O, false>(shape);
    }
};

template <class Timer, bool KeepsClock>
void FxTimingEl<Timer, KeepsClock>::initialise(const Lkel& lkel, int64_t divisor, int32_t phaseTime)
{
    const uint64_t scaledPeriod = lkel.scaledValue();
    period = scaledPeriod == 0 ? 1 : static_cast<int32_t>(scaledPeriod > 0x7fffffff ? 0x7fffffff : scaledPeriod);
    if constexpr (KeepsClock)
        KORVEL_ASSERT(this->timer);

    const int64_t phaseOffset = static_cast<int64_t>(lkel.secondaryValue());
    offset = static_cast<int32_t>((phaseOffset + period - (int64_t{phaseTime} % period)) % period);

    const int64_t share = divisor > 0 ? static_cast<int64_t>(lkel.primaryValue() * FULL) / divisor : 0;
    width = share == 0 ? static_cast<int32_t>(FULL) : static_cast<int32_t>(share > 0x7fffffff ? 0x7fffffff : share);

    cyclesLeft = lkel.smallField();
    const uint8_t options = lkel.optionFlags();
    const bool invert = options & 0x02;
    const bool bounce = options & 0x04;
    const bool endRamp = options & 0x08;
    const Lkel::Type kind = lkel.getType();
    const bool stepping = kind == Lkel::LKEL_TEXT_TRANSPARENCY || kind == Lkel::LKEL_TEXT;
    counter = stepping ? 0 : (invert ? 1 : 0);

    const Shape shape = width >= static_cast<int32_t>(FULL) ? Shape::Saw : (endRamp ? Shape::EndRamp : Shape::StartRamp);
    const bool counted = cyclesLeft != 0;
    if (stepping)
        stepper = invert ? stepperFor<Output::SteppingInverted>(shape, counted) : stepperFor<Output::Stepping>(shape, counted);
    else if (bounce)
        stepper = stepperFor<Output::Bounce>(shape, counted);
    else if (invert)
        stepper = stepperFor<Output::Inverted>(shape, counted);
    else
        stepper = stepperFor<Output::Plain>(shape, counted);
}

template <class Timer, bool KeepsClock>
void FxTimingEl<Timer, KeepsClock>::initialisePeriod(int32_t newPeriod, bool invert, bool bounce)
{
    period = newPeriod <= 0 ? 1 : newPeriod;
    if constexpr (KeepsClock)
        KORVEL_ASSERT(this->timer);
    offset = 0;
    width = FULL;
    cyclesLeft = 0;
    counter = 0;
    if (bounce)
        stepper = &stepperOf<Shape::Saw, Output::Bounce, false>;
    else if (invert)
        stepper = &stepperOf<Shape::Saw, Output::Inverted, false>;
    else
        stepper = &stepperOf<Shape::Saw, Output::Plain, false>;
}
