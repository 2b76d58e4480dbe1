#pragma once

// The per-frame refresh of the plain latest-takes-precedence elements and what it calls
// for every element, in a header of their own so that the parameter's walk
// (PlayParam::refreshElements), which runs them for most elements of most frames, compiles
// them in place. Out of line, each element cost the walk three or four calls with their
// saved registers and returns: a tenth of a frame's instructions, and more of its time
// after a pause, when the branch and return predictions start cold.

#include <algorithm>
#include <cstdint>

#include "os/log_dispatch.h"
#include "playback/play_curves.h"
#include "playback/play_el.h"
#include "playback/play_el_special.h"
#include "playback/play_param.h"

// The trace of the play elements on log channel 0: compiled in, switched off.
constexpr bool kTracePlayElements = false;
#define PLAYEL_TRACE(...)                       \
    do {                                        \
        if constexpr (kTracePlayElements)       \
            logPrintf(0, __VA_ARGS__);          \
    } while (0)

namespace play_el_walk {

constexpr int32_t kFull = 0x10000;

inline int64_t roundedProduct(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

// elapsed * 0x10000 / fade for 0 <= elapsed < fade. Fades below 655 s fit a 32-bit
// division, which is several times cheaper than a 64-bit one.
inline int32_t fadePosition(int32_t elapsed, int32_t fade)
{
    if (static_cast<uint32_t>(elapsed) < 0x10000u)
        return static_cast<int32_t>((static_cast<uint32_t>(elapsed) << 16) / static_cast<uint32_t>(fade));
    return static_cast<int32_t>((int64_t{elapsed} * kFull) / fade);
}

// The product over the modifiers of what each leaves of the value below it.
template <class Each>
[[gnu::always_inline]] inline void overModifiersFromLast(PlayParam& param, Each each)
{
    // The thread's scratch array found once, not again for each modifier.
    PlayEl* const* modifiers = param.modifiers();
    for (int i = param.modifierCount - 1; i >= 0; --i)
        each(*modifiers[i]);
}

// The playback's memo of the walk (WalkMemo): its entries stand for the curve tables as
// they are now, or it starts empty.
[[gnu::always_inline]] inline WalkMemo& currentMemo(PlaybackBase& playback)
{
    WalkMemo& memo = playback.walkMemo;
    const uint32_t version = PlayCurves::version();
    if (memo.version != version) [[unlikely]] {
        memo = WalkMemo();
        memo.version = version;
    }
    return memo;
}

[[gnu::always_inline]] inline uint64_t packed(int32_t low, int32_t high)
{
    return uint64_t{static_cast<uint32_t>(low)} | (uint64_t{static_cast<uint32_t>(high)} << 32);
}

// The crossfade curve at the fade position of `elapsed` into `fadeTime` (0 <= elapsed <
// fadeTime) on `path`, and that position: the memo's, or worked out and kept.
[[gnu::always_inline]] inline int32_t fadeCurve(PlaybackBase& playback, const TablePoints& path, int32_t elapsed,
                                                int32_t fadeTime, int32_t& fraction)
{
    WalkMemo& memo = currentMemo(playback);
    const uint64_t timing = packed(elapsed, fadeTime);
    for (const WalkMemo::Fade& kept : memo.fades) {
        if (kept.timing == timing && kept.path == &path) {
            fraction = kept.fraction;
            return kept.curve;
        }
    }
    fraction = fadePosition(elapsed, fadeTime);
    const int32_t c = PlayCurves::curve(path, fraction);
    memo.fades[memo.nextFade] = {&path, timing, fraction, c};
    memo.nextFade ^= 1;
    return c;
}

// fadePosition(elapsed, fadeTime) for 0 <= elapsed < fadeTime: the memo's, or worked out
// and kept.
[[gnu::always_inline]] inline int32_t memoFadePosition(PlaybackBase& playback, int32_t elapsed, int32_t fadeTime)
{
    WalkMemo& memo = currentMemo(playback);
    const uint64_t timing = packed(elapsed, fadeTime);
    for (const WalkMemo::Position& kept : memo.positions) {
        if (kept.timing == timing)
            return kept.fraction;
    }
    const int32_t fraction = fadePosition(elapsed, fadeTime);
    memo.positions[memo.nextPosition] = {timing, fraction};
    memo.nextPosition ^= 1;
    return fraction;
}

// The effect table's value at the plain saw's phase of `element` (FxTimingEl) on `clock`:
// the memo's, or worked out and kept. The memo's effects are of one clock time.
template <class Timing>
[[gnu::always_inline]] inline int32_t sawCurve(PlaybackBase& playback, const Timing& element, const FxTimer& clock,
                                               const TablePoints& table)
{
    WalkMemo& memo = currentMemo(playback);
    const int32_t time = clock.time();
    if (memo.effectTime != time) {
        memo.effectTime = time;
        memo.effects[0].table = memo.effects[1].table = nullptr;
    }
    const uint64_t timing = packed(element.period, element.offset);
    for (const WalkMemo::Effect& kept : memo.effects) {
        if (kept.timing == timing && kept.table == &table)
            return kept.curve;
    }
    const int32_t c = PlayCurves::curve(table, static_cast<int32_t>(element.phase(clock)));
    memo.effects[memo.nextEffect] = {&table, timing, c};
    memo.nextEffect ^= 1;
    return c;
}

} // namespace play_el_walk

inline int32_t PlayEl::plainFadeFraction()
{
    markOnStage();
    const int32_t d = now() - m_startTime;
    if (state() == Releasing) {
        if (d < 0)
            return play_el_walk::kFull;
        return d < m_fadeTime ? play_el_walk::kFull - play_el_walk::memoFadePosition(*m_playback, d, m_fadeTime) : 0;
    }
    if (d < 0)
        return 0;
    return d < m_fadeTime ? play_el_walk::memoFadePosition(*m_playback, d, m_fadeTime) : play_el_walk::kFull;
}

template <class T>
inline int32_t LtpPlayEl<T>::calculateCurrent(const PlayCurves& curves)
{
    int32_t fraction = 0;
    return calculateCurrent(curves, fraction);
}

template <class T>
inline int32_t LtpPlayEl<T>::calculateCurrent(const PlayCurves& curves, int32_t& fraction)
{
    if (m_flags & RefreshTarget)
        updateTarget();
    if (m_fadeTime == 0) {
        fxCurrent = fxTarget;
        PLAYEL_TRACE("LtpPlayEl[%p]::calculateCurrent - base %x fx %x\n", static_cast<void*>(this), target, fxCurrent);
        return target;
    }
    const int32_t elapsed = now() - m_startTime;
    if (elapsed < 0) {
        fraction = 0;
        fxCurrent = 0;
        PLAYEL_TRACE("LtpPlayEl[%p]::calculateCurrent not yet started\n", static_cast<void*>(this));
        return startValue;
    }
    if (elapsed >= m_fadeTime) {
        m_fadeTime = 0;
        fxCurrent = fxTarget;
        PLAYEL_TRACE("LtpPlayEl[%p]::calculateCurrent - fade complete base %x fx %x\n", static_cast<void*>(this), target,
                     fxCurrent);
        return target;
    }
    // The elements of a cue fade alike: most find the curve in their playback's memo.
    const int32_t c = play_el_walk::fadeCurve(*m_playback, curves.crossfadePath(path()), elapsed, m_fadeTime, fraction);
    fxCurrent = fxTarget == 0 ? 0 : static_cast<T>(std::clamp<int64_t>(play_el_walk::roundedProduct(fxTarget, c), 0, MAX));
    const int64_t v = startValue + play_el_walk::roundedProduct(int64_t{target} - startValue, c);
    PLAYEL_TRACE("LtpPlayEl[%p]::calculateCurrent - fade elapsed %d fraction %x base %x fx %x\n",
                 static_cast<void*>(this), elapsed, c, static_cast<int32_t>(v), fxCurrent);
    // A curve may overshoot: the value stays within the parameter's width.
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, MAX));
}

template <class T>
template <bool KnownPlain>
inline int32_t LtpPlayEl<T>::calculateFx(const PlayParam& param)
{
    PLAYEL_TRACE("LtpPlayEl[%p]::calculateFx\n", static_cast<void*>(this));
    if (!KnownPlain && m_kind == (sizeof(T) == 1 ? PlayElKind::FlickerLtp8 : PlayElKind::FlickerLtp16))
        return static_cast<FlickerLtpPlayEl<T>*>(this)->flickerFx(param);
    const TablePoints& table = param.curves().fxTable(fxTableIndex);
    int32_t shape = 0;
    if (stepsPlainSaw()) {
        // The plain saw keeps no state of its own: the elements of a cue run it in step, and
        // most find its value in their playback's memo.
        shape = play_el_walk::sawCurve(*m_playback, static_cast<const FxTiming&>(*this), m_playback->fxTimer, table);
    } else {
        const uint32_t phase = fxStep();
        PLAYEL_TRACE("LtpPlayEl[%p]::calculateFx - fx fraction %x\n", static_cast<void*>(this), phase);
        shape = PlayCurves::curve(table, static_cast<int32_t>(phase));
    }
    const int32_t fx = static_cast<int32_t>((int64_t{fxCurrent} * shape + 0x8000) >> 16);
    return (m_flags & NegativeFx) ? -fx : fx;
}

template <class T>
template <bool KnownPlain>
[[gnu::always_inline]] inline bool LtpPlayEl<T>::refresh(PlayParam& param)
{
    const PlayCurves& curves = param.curves();
    const int32_t time = now();

    if (param.winningPlayback) {
        // Overridden: only the effect may still show, weighted by what the fading
        // elements above leave of it.
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - overridden\n", static_cast<void*>(this));
        bool contributes = false;
        if (time >= m_startTime && touched() && fxTarget != 0) {
            int64_t w = play_el_walk::kFull;
            int64_t t = play_el_walk::kFull;
            play_el_walk::overModifiersFromLast(param, [&](PlayEl& m) {
                if (m.isTransparency()) {
                    t = play_el_walk::roundedProduct(t, play_el_walk::kFull - m.fadeFraction());
                } else {
                    // The winner's fraction is known from its refresh (and its mark on stage
                    // made), the others' worked out.
                    const int32_t f = &m == param.winningElement && param.winnerFraction != PlayParam::UNKNOWN_FRACTION
                        ? param.winnerFraction
                        : m.plainFadeFraction();
                    w = play_el_walk::roundedProduct(w, play_el_walk::kFull - f);
                }
            });
            // w is a product of fractions, never below 0: halving it is a shift.
            const int64_t memory = 2 * int64_t{weightMemory};
            if ((w >> 1) > weightMemory)
                w = play_el_walk::roundedProduct(w, memory);
            weightMemory = static_cast<uint16_t>(w >> 1);
            PLAYEL_TRACE("LtpPlayEl[%p]::refresh - overridden fx (%x)\n", static_cast<void*>(this),
                         static_cast<int32_t>(w));
            if (w >= 655) {
                const int64_t amplitude = play_el_walk::roundedProduct(fxBase, play_el_walk::roundedProduct(w, t));
                fxOverridden = fxCurrent = static_cast<T>(std::clamp<int64_t>(amplitude, 0, MAX));
                PLAYEL_TRACE("LtpPlayEl[%p]::refresh - overridden fx modified (%x)\n", static_cast<void*>(this),
                             fxCurrent);
                param.fxTotal += calculateFx<KnownPlain>(param);
                markOnStage();
                contributes = true;
            }
        }
        // Only a change is stored: most overridden elements stopped showing frames ago, and
        // storing the same flags again made each of their lines one the frame wrote back.
        if (!contributes && touched())
            clearTouched();
        if (m_fadeTime != 0) {
            param.appendModifier(this);
            return true;
        }
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - overridden, fade == 0\n", static_cast<void*>(this));
        return false;
    }

    weightMemory = 0x8000;
    if (time < m_startTime && !(m_flags & PreviousWinner)) {
        // The delay has not expired: the lower elements go on showing.
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - unexpired delay\n", static_cast<void*>(this));
        param.setPendingElement(this);
        return true;
    }
    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - mature\n", static_cast<void*>(this));
    if (!(m_flags & Started)) {
        startValue = static_cast<T>(std::min<int32_t>(param.startValue, MAX));
        if (m_playback == param.previousWinner)
            m_flags |= PreviousWinner;
        m_flags |= Started;
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - startVal is %x\n", static_cast<void*>(this), startValue);
    }
    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - %d modifiers\n", static_cast<void*>(this), param.modifierCount);

    // The fade's fraction, while it runs (what plainFadeFraction would give).
    int32_t fraction = 0;
    int32_t v = calculateCurrent(curves, fraction);
    int32_t fx = fxCurrent;
    int32_t b = v;
    // The crossfades take their values by reference out of line: they work on copies, so
    // that the walk's own values stay in registers, and a top element without modifiers
    // (the most common) sets up nothing for them.
    if (param.modifierCount != 0) {
        play_el_walk::overModifiersFromLast(param, [&](PlayEl& m) {
            int32_t weight = 0;
            int32_t value = v;
            if (fxCurrent != 0) {
                int32_t effect = fx;
                if (m.isTransparency()) {
                    m.crossfade(value, weight, m.value(), value, 0, curves);
                    m.crossfade(effect, weight, 0, fxCurrent, 0, curves);
                } else {
                    m.crossfade(value, weight, m.value(), value, 0, curves);
                    m.crossfade(effect, weight, m.overriddenFx(), fxCurrent, (m.flags() & DefaultPath) ? 1 : 0,
                                curves);
                    b = value;
                }
                fx = effect;
                fxCurrent = static_cast<T>(std::clamp<int32_t>(fx, 0, MAX));
                PLAYEL_TRACE("LtpPlayEl[%p]::refresh - fx modified to %x\n", static_cast<void*>(this), fxCurrent);
            } else {
                m.crossfade(value, weight, m.value(), value, 0, curves);
                if (!m.isTransparency())
                    b = value;
            }
            v = value;
        });
    }
    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - base modified to %x\n", static_cast<void*>(this), v);
    const int32_t effect = fxCurrent > 0 ? calculateFx<KnownPlain>(param) : 0;
    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - result %x + %d\n", static_cast<void*>(this), v, effect);
    fxBase = static_cast<T>(std::clamp<int32_t>(fx, 0, MAX));

    markOnStage();
    param.fxTotal += effect;
    param.base = static_cast<uint16_t>(v);
    param.baseWithoutTransparency = static_cast<uint16_t>(b);
    param.winningPlayback = m_playback;
    param.winningElement = this;
    if (m_fadeTime != 0) {
        param.winnerFraction = fraction;
        param.appendModifier(this);
        return true;
    }
    return false; // nothing below can be seen
}
