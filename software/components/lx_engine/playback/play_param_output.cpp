#include <algorithm>

#include "os/log_dispatch.h"

#include "output/parameter.h"
#include "playback/play_curves.h"
#include "playback/play_fix_element.h"
#include "playback/play_el_walk.h"
#include "playback/play_param.h"
#include "playback/walk_trail.h"

// The trace of the parameters on log channel 0: compiled in, switched off.
constexpr bool kTracePlayParams = false;
#define PLAYPARAM_TRACE(...)                    \
    do {                                        \
        if constexpr (kTracePlayParams)         \
            logPrintf(0, __VA_ARGS__);          \
    } while (0)

namespace {

int64_t roundedBy(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

const ParamRange* rangeOf(const PlayParam& param)
{
    return param.defaultRange();
}

} // namespace

// The walk of the element list. The refreshes of the common classes (intensity and
// general) compile it in place, with the plain element's refresh inside: each parameter
// of every frame takes it, and out of line its calls, with their saved registers and
// returns, were a sixth of a frame's instructions.
[[gnu::always_inline]] inline void PlayParam::walkElements()
{
    previousOutput = notifiedOutput;
    previousMark = mark;
    winnerChanged = 0;

    base = baseWithoutTransparency = m_defaultValue;
    fxTotal = 0;
    modifierCount = 0;
    winningPlayback = nullptr;
    winningElement = nullptr;
    winnerFraction = UNKNOWN_FRACTION;
    s_pending = nullptr;
    m_current = nullptr;
    WalkTrail::Stride trail;
    for (const PlayElPtr& element : m_elements) {
        PlayEl* current = element.get();
        m_current = current;
        trail.meet(current);
        // Most elements of most walks are active plain 16-bit ones: called directly, they
        // skip the dispatch by class and state.
        const bool goOn = current->kind() == PlayElKind::Ltp16 && current->state() == PlayEl::Active
            ? static_cast<LtpPlayEl<uint16_t>*>(current)->refresh<true>(*this)
            : current->refreshByState(*this);
        if (!goOn)
            break;
    }
}

void PlayParam::refreshElements()
{
    walkElements();
}

inline void PlayParam::takeWinnerSnapshot()
{
    if (!winningElement) {
        winner = WinnerSnapshot();
        return;
    }
    winner.path = (winningElement->flags() & PlayEl::DefaultPath) ? 0 : winningElement->path();
    winner.fxTableIndex = 0;
    auto fromLtp = [this](const auto& ltp) {
        if (ltp.fxTableIndex == 0)
            return;
        winner.fxTableIndex = static_cast<uint8_t>(ltp.fxTableIndex);
        Setup& effect = setup();
        effect.fxAmplitude = int32_t{ltp.fxCurrent} << 8;
        effect.fxPeriod = ltp.period;
        effect.fxOffset = ltp.offset;
        effect.fxWidth = ltp.width;
        effect.negativeFx = ltp.flags() & PlayEl::NegativeFx;
    };
    if (winningElement->kind() == PlayElKind::Ltp8)
        fromLtp(*static_cast<const LtpPlayEl<uint8_t>*>(winningElement));
    else if (winningElement->kind() == PlayElKind::Ltp16)
        fromLtp(*static_cast<const LtpPlayEl<uint16_t>*>(winningElement));
}

void PlayParam::refreshDali(PlayFixElement& fixture)
{
    refreshElements();
    startValue = baseWithoutTransparency;
    keepWinner();
    lastBase = base;
    output = m_kind == 0 ? static_cast<uint16_t>(std::clamp(fixture.intensityScale(base), 0, 255)) : base;
    notify(fixture);
    PLAYPARAM_TRACE("DaliPlayParam::refresh - result %x (%x,%d)\n", output, lastBase, fxTotal);
    takeWinnerSnapshot();
}

void PlayParam::releaseToDefault(int32_t nonTransparencyPath, bool transparencyPathByWeight)
{
    bool producedWeight = false;
    for (int i = modifierCount - 1; i >= 0; --i) {
        PlayEl& m = modifier(i);
        int32_t value = base;
        int32_t weight = 0;
        if (m.isTransparency()) {
            const int32_t path = transparencyPathByWeight && !producedWeight ? -1 : 0;
            m.crossfade(value, weight, m.value(), base, path, *m_curves);
            base = static_cast<uint16_t>(value);
        } else {
            m.crossfade(value, weight, m.value(), base, nonTransparencyPath, *m_curves);
            base = baseWithoutTransparency = static_cast<uint16_t>(value);
        }
        if (weight != 0)
            producedWeight = true;
    }
}

void PlayParam::refreshGeneral(PlayFixElement& fixture)
{
    walkElements();
    if (!winningPlayback && modifierCount > 0)
        releaseToDefault(fixture.hueTableDone() ? 2 : 0, true);
    lastBase = base;
    startValue = baseWithoutTransparency;
    keepWinner();

    const int32_t max = maxValue();
    if (winningElement && winningElement->isDmxRecord()) {
        output = lastBase; // a recording goes out as recorded
    } else if (fxTotal == 0) {
        int32_t v = isScaled() ? curve(fixture.colourScale(lastBase, is16Bit())) : lastBase;
        if (inverted())
            v = max - v;
        output = static_cast<uint16_t>(std::clamp(v, 0, max));
    } else {
        int32_t v = lastBase + fxTotal;
        if (isScaled()) {
            v = curve(fixture.colourScale(std::clamp(v, 0, max), is16Bit()));
            if (inverted())
                v = max - v;
        } else if (inverted()) {
            v = max - v;
        }
        output = static_cast<uint16_t>(std::clamp(v, 0, max));
    }
    notify(fixture);
    settleIfSteady(fixture);
    if (winningPlayback)
        PLAYPARAM_TRACE("PlayParam[%d]::refresh - result %x (%x,%d)\n", m_kind, output, lastBase, fxTotal);
    takeWinnerSnapshot();
}

// Most parameters of an installation hold a settled value most of the time: a scene's or
// a finished cue's element on top, nothing fading or running an effect. The walk of such a
// parameter gives the same result every frame, so the frames skip it while nothing it
// depends on changes:
// - its list and definition (every change of them clears the mark);
// - its winner, a plain element whose target, timing and effect only its own list
//   operations change, with no fade left (a finished fade sets the fade time to 0) and no
//   effect, which shows while its playback is at or after its start (or always, once it
//   took over from its own playback's previous winner);
// - its output, which a general refresh computes from the winner's value alone when the
//   parameter is not scaled by the intensity and no colour operation of the fixture
//   rewrites it after the refreshes (an intensity's steady frame scales the kept value
//   by the fixture's level and masters as they stand, as its walk does);
// - the change reporting, which sees the same output, mark and winner and so reports
//   nothing unless forced (forcing clears the mark), or reports the intensity's new
//   output as its walk would.
void PlayParam::settleIfSteady(const PlayFixElement& fixture)
{
    constexpr uint16_t rewritingOperations = PlayFixElement::VirtualIntensity | PlayFixElement::WarmCoolWhites
        | PlayFixElement::HsvOutput | PlayFixElement::DerivedWhite | PlayFixElement::DerivedAmber;
    clearSteady();
    // A plain element that still fades makes itself a modifier, and one that wins ends
    // the walk: a first-element winner without modifiers has no fade left and is where
    // the walk stopped.
    const PlayEl* top = winningElement;
    if (!top || m_elements.front().get() != top || modifierCount != 0 || forced || isScaled()
        || (fixture.elementFlags() & rewritingOperations))
        return;
    if (top->state() != PlayEl::Active || (top->flags() & PlayEl::RefreshTarget))
        return;
    if (top->kind() == PlayElKind::Ltp16) {
        if (static_cast<const LtpPlayEl<uint16_t>*>(top)->fxTarget != 0)
            return;
    } else if (top->kind() == PlayElKind::Ltp8) {
        if (static_cast<const LtpPlayEl<uint8_t>*>(top)->fxTarget != 0)
            return;
    } else {
        return;
    }
    m_steadyFrom = (top->flags() & PlayEl::PreviousWinner) ? INT32_MIN : top->startTime();
    m_flags |= Steady;
}

inline void PlayParam::writeIntensityOutput(PlayFixElement& fixture)
{
    const int32_t max = maxValue();
    const int32_t v = std::clamp(fixture.intensityScale(int32_t{base} + fxTotal), 0, max);
    const uint16_t flags = fixture.elementFlags();
    if (isVirtual()) {
        // Full maps to exactly 0x10000.
        fixture.setVirtualIntensityLevel(is16Bit() ? v + (v >> 15) : v * 257 + (v >> 7));
        output = static_cast<uint16_t>(v);
    } else {
        output = static_cast<uint16_t>((flags & PlayFixElement::VirtualIntensity) ? v : curve(v));
    }
    if (!((flags & PlayFixElement::VirtualIntensity) && !(flags & PlayFixElement::ColourByEmitters)))
        notify(fixture);
}

void PlayParam::outputIntensity(PlayFixElement& fixture)
{
    writeIntensityOutput(fixture);
}

void PlayParam::refreshIntensity(PlayFixElement& fixture)
{
    walkElements();
    if (!winningPlayback && modifierCount > 0) {
        fixture.setHueTableDone();
        releaseToDefault(0, false);
    }
    startValue = baseWithoutTransparency;
    lastBase = base;
    keepWinner();
    writeIntensityOutput(fixture);
    PLAYPARAM_TRACE("IntensityPlayParam::refresh - result %x (%x,%d)\n", output, lastBase, fxTotal);
    takeWinnerSnapshot();
    // A settled intensity keeps its walk's value, and its steady frames scale it by the
    // masters as they stand (a virtual intensity sets the fixture's level every frame:
    // it walks). Most walks end fading, with a modifier: one test for them.
    clearSteady();
    if (modifierCount == 0 && winningElement && !isVirtual())
        settleIfSteady(fixture);
}

void PlayParam::refreshHueTable(PlayFixElement& fixture)
{
    const PlayEl* lastWinner = winningElement;
    refreshElements();
    const int32_t max = maxValue();
    if (winningElement != lastWinner) {
        bool manual = false;
        if (winningElement) {
            if (winningElement->isDmxRecord()) {
                manual = true;
            } else if (is16Bit() && winningElement->kind() == PlayElKind::Ltp16) {
                manual = static_cast<const LtpPlayEl<uint16_t>*>(winningElement)->fxTarget == max;
            } else if (!is16Bit() && winningElement->kind() == PlayElKind::Ltp8) {
                manual = static_cast<const LtpPlayEl<uint8_t>*>(winningElement)->fxTarget == max;
            }
        }
        automatic = manual ? 0 : 1;
    }

    int32_t v = 0;
    if (automatic) {
        v = fixture.emitterLevel(m_kind);
        if (is16Bit())
            v = v * 257; // the byte in both halves
        lastBase = startValue = static_cast<uint16_t>(v);
        if (fxTotal != 0) {
            // The FX total is the mix amount between the emitter level and the held value.
            v = static_cast<int32_t>(v + (int64_t{heldValue} - v) * fxTotal / max);
            lastBase = static_cast<uint16_t>(std::clamp(v, 0, max));
        }
    } else {
        if (fixture.hueTableDone()) {
            v = heldValue;
        } else {
            heldValue = base;
            startValue = baseWithoutTransparency;
            keepWinner();
            v = base;
        }
        lastBase = static_cast<uint16_t>(v);
    }
    v = std::clamp(v, 0, max);
    output = static_cast<uint16_t>(isScaled() ? curve(fixture.colourScale(v, is16Bit())) : v);

    mark = fxTotal != 0 ? 1 : 0;
    notify(fixture);
    for (int colour = 1; colour <= 3; ++colour) {
        if (PlayParam* param = fixture.colourParam(colour)) {
            param->mark = mark ? 0 : 1;
            param->notify(fixture);
        }
    }
    takeWinnerSnapshot();
}

void PlayParam::reportIfDue(const PlayFixElement& fixture, const ChangeHook& hook)
{
    const bool due = mark != previousMark
        || (mark && (output != previousOutput || forced || winnerChanged));
    if (!due)
        return;
    reported = 1;
    forced = 0;
    hook.function(fixture.reportedId(), m_kind, hook.context);
}

// --- Colour operations ----------------------------------------------------------------------

namespace {

// A colour parameter's output in the width of `to`.
int32_t outputIn(const PlayParam& from, const PlayParam& to)
{
    const int32_t c = from.output;
    if (to.is16Bit() && !from.is16Bit())
        return c | (c << 8);
    if (!to.is16Bit() && from.is16Bit())
        return c >> 8;
    return c;
}

} // namespace

void PlayParam::deriveAmber(const PlayFixElement& fixture)
{
    const PlayParam* cyan = fixture.colourParam(1);
    const PlayParam* magenta = fixture.colourParam(2);
    if (!cyan || !magenta)
        return;
    int32_t v = std::min(cyan->source()->output, magenta->source()->output);
    if (!is16Bit())
        v = std::min(v, 255);
    output = static_cast<uint16_t>(v);
    PLAYPARAM_TRACE("PlayParam::refresh - Amber %x\n", output);
}

void PlayParam::doVirtualRGB(const PlayFixElement& fixture)
{
    const int32_t max = maxValue();
    int64_t luma = 0;
    int32_t c[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const PlayParam* colour = fixture.colourParam(k + 1);
        // A missing colour filters nothing.
        c[k] = colour ? outputIn(*colour->source(), *this) : 0;
        luma += roundedBy((int64_t{max - c[k]} * 0x10000) / max, fixture.lumaWeight(k));
    }
    const int32_t before = output;
    const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(roundedBy(output, luma), 0, max));
    output = static_cast<uint16_t>(curve(v));
    PLAYPARAM_TRACE("PlayParam::doVirtualRGB - %x,%x,%x -> %x * %x -> %x\n", c[0], c[1], c[2], before,
                    static_cast<int32_t>(luma), output);
    notify(fixture);
}

void PlayParam::followIntensity(const PlayFixElement& fixture)
{
    const PlayParam* intensity = fixture.colourParam(0);
    const ParamRange* own = rangeOf(*this);
    const ParamRange* theirs = intensity ? rangeOf(*intensity) : nullptr;
    if (!own || !theirs)
        return;
    output = own->valueAt(theirs->fractionOf(intensity->output));
}

void PlayParam::deriveWhite(const PlayFixElement& fixture)
{
    PlayParam* colours[3] = {fixture.colourParam(1), fixture.colourParam(2), fixture.colourParam(3)};
    const ParamRange* own = rangeOf(*this);
    uint32_t g[3] = {0, 0, 0};
    uint32_t largest = 0;
    for (int k = 0; k < 3; ++k) {
        const ParamRange* range = colours[k] ? rangeOf(*colours[k]) : nullptr;
        if (!range)
            return;
        g[k] = range->fractionOf(colours[k]->output);
        largest = std::max(largest, g[k]);
    }
    // The smallest of red, green and blue is the white in the colour.
    const uint32_t w = 0x10000 - largest;
    if (w == 0) {
        output = 0;
        return;
    }
    output = own ? own->valueAt(w) : static_cast<uint16_t>(valueOfLevel(static_cast<int32_t>(w)));
    PLAYPARAM_TRACE("PlayParam::refresh - White %x\n", output);
    if (fixture.elementFlags() & PlayFixElement::LinearWhites)
        return;
    for (int k = 0; k < 3; ++k)
        colours[k]->output = rangeOf(*colours[k])->valueAt(g[k] + w);
}
