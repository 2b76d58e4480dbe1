/*
 * Implements the play elements that need more than a plain fade to a target: flicker, transparency
 * layers, text, value sequences and frames read from a file. The factories create an element in
 * its class's pool and then initialise it from an Lkel. From then on refresh or its releasing
 * counterpart works on a PlayParam: the element becomes the winner and writes the base, blends
 * into a base that is already set, waits as pending, or is appended as a modifier for elements
 * refreshed later. Shares are fixed-point fractions of 0x10000. A flicker and its sequences meet
 * in a shared FlickerResultHolder, which the flicker writes and the sequences read as their step.
 */
#include "playback/play_el_special.h"
#include "playback/play_el_walk.h"

#include <algorithm>
#include <type_traits>

#include "framebuilding/frame_array_files.h"
#include "output/param_range.h"
#include "playback/look_context.h"
#include "playback/play_curves.h"
#include "playback/play_el_pool.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/text_buffer.h"
#include "programming/lkel.h"

namespace {

// 1.0 as a fraction. It is one more than 16 bits can hold, so fractions stay in 32 or 64 bits
// here, and the fields that store them in 16 bits keep half of them.
constexpr int32_t kWhole = 0x10000;

// Multiplies by a fraction, rounding to nearest through the added half: 0x8000 * 0x8000 gives
// 0x4000. One factor may be a negative difference, as in a sequence that steps downwards.
int64_t roundedMul(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

// elapsed * 0x10000 / fade for 0 <= elapsed < fade.
int32_t fadeShare(int32_t elapsed, int32_t fade)
{
    // The product is formed in 64 bits because elapsed * 0x10000 leaves 32 bits from 32768 on. 250
    // of 1000 gives 0x4000. Callers test elapsed < fade first, which also keeps a zero fade out of
    // the division.
    return static_cast<int32_t>((int64_t{elapsed} * kWhole) / fade);
}

// The product over the parameter's modifiers of what each leaves of the value below it.
int64_t leftByModifiers(PlayParam& param)
{
    // Starts at a whole, so a parameter without modifiers leaves everything. Two modifiers at half
    // each leave 0x4000, and one that covers fully brings the product to 0, on which the callers
    // skip their blend.
    int64_t d = kWhole;
    for (int i = param.modifierCount - 1; i >= 0; --i)
        d = roundedMul(d, kWhole - param.modifier(i).fadeFraction());
    return d;
}

// Lays the fading modifiers over a value; b is the value after the last modifier that is
// not a transparency layer.
void applyModifiers(PlayParam& param, int32_t& v, int32_t& b)
{
    // Runs from the modifier appended last down to the first, so the one appended first is laid on
    // top. Each crossfade takes the value so far as its lower side and writes the result back to
    // v; its weight is not needed here. b still contains a transparency layer that lies below an
    // ordinary modifier, because it copies v after that modifier.
    const PlayCurves& curves = param.curves();
    b = v;
    for (int i = param.modifierCount - 1; i >= 0; --i) {
        PlayEl& m = param.modifier(i);
        int32_t weight = 0;
        m.crossfade(v, weight, m.value(), v, 0, curves);
        if (!m.isTransparency())
            b = v;
    }
}

} // namespace

// --- Flicker ------------------------------------------------------------------------------

template <class T>
PlayElPtr FlickerLtpPlayEl<T>::create(PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    // The element is constructed in place in a block of the pool for exactly this class and width,
    // so the 8-bit and 16-bit versions draw from separate pools.
    void* memory = PlayElPool<FlickerLtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) FlickerLtpPlayEl<T>(playback, key, timer));
}

// Sets the target and timing itself instead of going through LtpPlayEl's initialise, because word3
// and the small bit fields of the Lkel carry the flicker's amplitudes and offsets here.
template <class T>
void FlickerLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue)
{
    this->target = static_cast<T>(std::min<int32_t>(lkel.valueOrId(), LtpPlayEl<T>::MAX));
    const int32_t parameterKind = lkel.funcId();
    PlayElHvs::setTiming(parameterKind, param, cue.startTime, cue.fade, cue.delay, lkel.fadeCurve());
    if (cue.player)
        this->selectPath(lkel.getType(), parameterKind, *cue.player, cue.intensityDirection);
    // The amplitude is the flicker's share of full output, in both widths.
    this->fxTarget = 255;
    this->fxTableIndex = FLICKER_TABLE;
    const uint32_t bytes = lkel.word3();
    // Lowest byte first: 0x40302010 gives the amplitudes 0x10, 0x20, 0x30 and 0x40 for waves 0 to
    // 3.
    for (int k = 0; k < 4; ++k)
        amplitudes[k] = static_cast<uint8_t>(bytes >> (8 * k));
    // Packs four small fields into 16 bits without overlap: bits 0-3, 4-6, 7-11 and 12-15. Moving
    // a field changes the phase offsets, and with them the look of the flicker.
    const uint32_t seed = (uint32_t{lkel.nibbleBits()} & 0x0F) | ((uint32_t{lkel.smallBits()} & 0x07) << 4)
        | ((uint32_t{lkel.effectType()} & 0x1F) << 7) | ((uint32_t{lkel.subIndexLowNibble()} & 0x0F) << 12);
    // Four bytes taken from the seed at every fourth bit, the last one wrapping round to the
    // start: 0x1234 gives 0x34, 0x23, 0x12 and 0x41. Neighbouring offsets share four bits.
    offsets[0] = static_cast<uint8_t>(seed);
    offsets[1] = static_cast<uint8_t>(seed >> 4);
    offsets[2] = static_cast<uint8_t>(seed >> 8);
    offsets[3] = static_cast<uint8_t>((seed >> 12) | (seed << 4));
    LtpPlayEl<T>::FxTiming::initialise(lkel, static_cast<int64_t>(lkel.scaledValue()), 0);
}

// Sums four readings of one table, wave k running 2^k times as fast as the first. The result
// leaves through the holder, where flickerStepper picks it up; the return value is 0 whatever the
// level.
template <class T>
int32_t FlickerLtpPlayEl<T>::flickerFx(const PlayParam& param)
{
    const uint32_t p = this->fxStep();
    const TablePoints& table = param.curves().fxTable(FLICKER_TABLE);
    int64_t sum = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        // Equals 2^k * (p + offset * 256), wrapped to one cycle. With p = 0x1000, an offset of
        // 0x12 and k = 2 this is 4 * 0x2200 = 0x8800. The mask keeps the faster waves inside the
        // table's phase range.
        const int32_t x = static_cast<int32_t>((p * (1u << k) + uint32_t{offsets[k]} * (1u << (8 + k))) & 0xFFFF);
        sum += PlayCurves::scaled(table, amplitudes[k], x);
    }
    // The factor 257 spreads 0..255 over 0..65535, so at fxCurrent 255 a sum of 200 stays 200.
    // Four amplitudes together can exceed full output, hence the clamp.
    const int64_t level = std::clamp<int64_t>(roundedMul(int64_t{this->fxCurrent} * 257, sum), 0, 255);
    // Dividing by 255 rather than shifting makes level 255 exactly 0x10000, so a sequence can
    // reach its last value; level 200 gives 51400.
    holder->flickerOutput = static_cast<int32_t>(level * kWhole / 255);
    return 0;
}

// --- Transparency -------------------------------------------------------------------------

template <class T>
PlayElPtr TransparencyLtpPlayEl<T>::create(PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    void* memory = PlayElPool<TransparencyLtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) TransparencyLtpPlayEl<T>(playback, key, timer));
}

template <class T>
void TransparencyLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue)
{
    LtpPlayEl<T>::initialise(lkel, param, cue);
    // Kept because transparencyOf gets no parameter to ask. The element does not own the curves,
    // so they have to stay valid as long as it is used.
    curves = &param.curves();
}

// How opaque the layer is at a phase, before its fade. The text variant is chosen by kind and
// reached with a static cast, so only a real TextTransparencyLtpPlayEl of the same T may carry
// that KIND. It is tested before the table, since a text layer takes its shape from the text and
// needs no effect table.
template <class T>
int32_t TransparencyLtpPlayEl<T>::transparencyOf(uint32_t phase) const
{
    if (this->m_kind == TextTransparencyLtpPlayEl<T>::KIND)
        return static_cast<const TextTransparencyLtpPlayEl<T>*>(this)->textTransparency(phase);
    // A layer without an effect table has no shape to follow: it is fully opaque.
    if (this->fxTableIndex == 0 || !curves)
        return kWhole;
    const int32_t level = PlayCurves::curve(curves->fxTable(this->fxTableIndex), static_cast<int32_t>(phase));
    return (this->m_flags & PlayEl::NegativeFx) ? kWhole - level : level;
}

// The layer's weight: its opacity times its fade share. It also marks the element as on stage, so
// calling it is not a mere query.
template <class T>
int32_t TransparencyLtpPlayEl<T>::layerFadeFraction()
{
    this->markOnStage();
    const int32_t d = this->now() - this->m_startTime;
    int32_t f = 0;
    // A zero fade goes straight to a whole and never reaches the division. Before the start time f
    // stays 0.
    if (d >= 0)
        f = d < this->m_fadeTime ? fadeShare(d, this->m_fadeTime) : kWhole;
    // A release runs the same fade backwards. At 250 of 1000 the share is 0x4000 coming in and
    // 0xC000 going out; with an opacity of 0x8000 the weights are 0x2000 and 0x6000.
    const int32_t share = this->isReleasing() ? kWhole - f : f;
    return static_cast<int32_t>(roundedMul(transparencyOf(this->fxStep()), share));
}

template <class T>
bool TransparencyLtpPlayEl<T>::layerCrossfade(int32_t& value, int32_t& weight, int32_t from, int32_t to,
                                              int32_t path, const PlayCurves& pathCurves)
{
    // Weight 0 leaves `to`, the value below, and a whole weight gives `from`, the layer's own
    // value. The clamp keeps the result within what the 16-bit base can store.
    weight = layerFadeFraction();
    const TablePoints& curve = pathCurves.crossfadePath(path == -1 ? 2 : 1);
    value = std::clamp(PlayCurves::interpolate(curve, to, from, weight), 0, 0xFFFF);
    return true;
}

// Blends the layer into a base that is already set, or queues it for the elements still to come.
// It never becomes the winner itself, because something must show through it.
template <class T>
bool TransparencyLtpPlayEl<T>::refreshLayer(PlayParam& param)
{
    const int32_t time = this->now();
    // The base is already written, but modifiers above may still let some of it through. The
    // layer's weight is cut by what they leave: half left and a layer at half give 0x4000. Only an
    // element that was already on stage blends in this way.
    if (param.winningPlayback && time >= this->m_startTime && param.modifierCount > 0 && this->touched()) {
        const int64_t d = leftByModifiers(param);
        if (d > 0) {
            const int32_t own = this->calculateCurrent(param.curves());
            const int32_t weight = static_cast<int32_t>(roundedMul(layerFadeFraction(), d));
            param.base = static_cast<uint16_t>(std::clamp(
                PlayCurves::interpolate(param.curves().crossfadePath(1), param.base, own, weight), 0, 0xFFFF));
            this->markOnStage();
            param.appendModifier(this);
            return true;
        }
    }
    this->clearTouched();
    // Before its start the layer only waits as pending, unless its playback already held the
    // parameter.
    if (time < this->m_startTime && !(this->m_flags & PlayEl::PreviousWinner)) {
        param.setPendingElement(this);
        return true;
    }
    // Done once, on the first refresh at work: older siblings are released and the value to fade
    // from is captured. PreviousWinner is set after the test above, so it counts from the next
    // refresh on.
    if (!(this->m_flags & PlayEl::Started)) {
        param.releaseOlderSiblings(*this);
        this->startValue = static_cast<T>(std::min<int32_t>(param.startValue, LtpPlayEl<T>::MAX));
        if (this->m_playback == param.previousWinner)
            this->m_flags |= PlayEl::PreviousWinner;
        this->m_flags |= PlayEl::Started;
    }
    param.appendModifier(this);
    return true;
}

// Takes the layer out. It stays a modifier while no winner is found, blends into a base that is
// already set, and otherwise finishes.
template <class T>
bool TransparencyLtpPlayEl<T>::refreshLayerReleasing(PlayParam& param)
{
    const int32_t time = this->now();
    // Released before it began: there is nothing to fade out.
    if (time < this->m_startTime) {
        this->clearTouched();
        this->finish();
        return true;
    }
    const int32_t elapsed = time - this->m_startTime;
    // Includes the frame where elapsed equals the fade. The releasing share is 0 there, so the
    // layer can stay in the list for that frame without showing.
    if (elapsed <= this->m_fadeTime) {
        if (!param.winningPlayback && param.modifierCount < PlayParam::MAX_MODIFIERS) {
            this->clearTouched();
            if (!(this->m_flags & PlayEl::Started)) {
                // A layer released before its first refresh has no captured start value, so its
                // target stands in for it.
                this->startValue = this->target;
                this->m_flags |= PlayEl::Started;
            }
            param.appendModifier(this);
            return true;
        }
        // Here the base takes the fixed target as the layer's value, not a freshly calculated one.
        // At the very end of the fade the weight would be 0, so the strict comparison lets the
        // element finish instead.
        if (this->touched() && elapsed < this->m_fadeTime) {
            const int64_t d = leftByModifiers(param);
            if (d > 0) {
                const int32_t weight = static_cast<int32_t>(roundedMul(layerFadeFraction(), d));
                param.base = static_cast<uint16_t>(std::clamp(
                    PlayCurves::interpolate(param.curves().crossfadePath(1), param.base, this->target, weight), 0,
                    0xFFFF));
                this->markOnStage();
                param.appendModifier(this);
                return true;
            }
        }
    }
    this->clearTouched();
    this->finish();
    return true;
}

// --- Text -------------------------------------------------------------------------------------

void TextPlayElBase::initialiseText(const Lkel& lkel, const PlaybackBase* playback)
{
    const uint32_t bytes = lkel.word3();
    // Low half x, high half y: 0x00050003 means x 3 and y 5.
    textX = static_cast<uint16_t>(bytes);
    textY = static_cast<uint16_t>(bytes >> 16);
    // An eight-bit number split over two fields, the low five bits first: 3 and 2 give 3 + 2 * 32
    // = 67.
    textElement = static_cast<int32_t>((uint32_t{lkel.effectType()} & 0x1F) | ((uint32_t{lkel.smallBits()} & 0x07) << 5));
    // The cast also yields null for a null playback or another kind of playback. Those, and
    // timelines without a cuelist, use -1.
    const auto* timeline = dynamic_cast<const TimelinePlayback*>(playback);
    playbackNumber = timeline && timeline->cuelist ? static_cast<int16_t>(timeline->objectId) : int16_t{-1};
}

uint32_t TextPlayElBase::textLevel(uint32_t phase, uint8_t passes) const
{
    return sampleTextBuffer(playbackNumber, static_cast<int16_t>(textElement), static_cast<int32_t>(phase), passes,
                            textX, textY);
}

template <class T>
PlayElPtr TextLtpPlayEl<T>::create(PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    void* memory = PlayElPool<TextLtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) TextLtpPlayEl<T>(playback, key, timer));
}

template <class T>
void TextLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue)
{
    LtpPlayEl<T>::initialise(lkel, param, cue);
    initialiseText(lkel, this->m_playback);
    this->m_flags |= PlayEl::RefreshTarget;
    // updateTextTarget overwrites the target, so the value it starts from is kept apart here.
    textBase = static_cast<T>(lkel.valueOrId());
    const uint32_t amplitude = lkel.subIndex();
    // The amplitude is an 8-bit figure; on a 16-bit parameter 257 stretches it so that 255 becomes
    // 65535.
    textAmplitude = static_cast<T>(sizeof(T) == 2 && param.is16Bit() ? amplitude * 257 : amplitude);
}

// Moves the target away from its base by the text's level. Level 0x8000 with amplitude 100 gives
// 50, so a base of 50 becomes 100, or 0 with NegativeFx.
template <class T>
void TextLtpPlayEl<T>::updateTextTarget()
{
    const uint32_t phase = this->fxStep();
    const uint32_t level = textLevel(phase, this->counter);
    const T e = static_cast<T>((uint64_t{level} * textAmplitude + 0x8000) >> 16);
    this->target = (this->m_flags & PlayEl::NegativeFx) ? static_cast<T>(textBase - e) : static_cast<T>(textBase + e);
}

template <class T>
PlayElPtr TextTransparencyLtpPlayEl<T>::create(PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    void* memory = PlayElPool<TextTransparencyLtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) TextTransparencyLtpPlayEl<T>(playback, key, timer));
}

template <class T>
void TextTransparencyLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue)
{
    TransparencyLtpPlayEl<T>::initialise(lkel, param, cue);
    initialiseText(lkel, this->m_playback);
}

// Takes the place of the effect table's curve in transparencyOf, with the same inversion for
// NegativeFx. The fade is applied afterwards by layerFadeFraction.
template <class T>
int32_t TextTransparencyLtpPlayEl<T>::textTransparency(uint32_t phase) const
{
    const auto level = static_cast<int32_t>(textLevel(phase, this->counter));
    return (this->m_flags & PlayEl::NegativeFx) ? kWhole - level : level;
}

// --- Sequences ----------------------------------------------------------------------------

namespace {

// Stands in for a running clock: the flicker's level is the position in the sequence. It reads
// what flickerFx published last, and a missing holder means position 0.
uint32_t flickerStepper(FxTimingEl<FlickerResultHolder>&, const FlickerResultHolder* holder)
{
    return holder ? static_cast<uint32_t>(std::clamp<int32_t>(holder->flickerOutput, 0, kWhole)) : 0;
}

} // namespace

template <class Timer>
SequencePlayEl<Timer>::SequencePlayEl(PlaybackBase* playback, uint32_t key, std::shared_ptr<Timer> timer)
    : PlayElHvs(KIND, playback, key), source(std::move(timer))
{
    // Read from `source`, since the argument of the same name has been moved from. The raw pointer
    // stays valid because `source` shares ownership. A VideoTimer also counts its users, which the
    // destructor takes back.
    this->timer = source.get();
    if constexpr (std::is_same_v<Timer, VideoTimer>) {
        if (source)
            ++source->users;
    }
}

template <class Timer>
SequencePlayEl<Timer>::~SequencePlayEl()
{
    if constexpr (std::is_same_v<Timer, VideoTimer>) {
        if (source && source->users > 0)
            --source->users;
    }
}

template <class Timer>
PlayElPtr SequencePlayEl<Timer>::create(PlaybackBase* playback, uint32_t key, std::shared_ptr<Timer> timer)
{
    void* memory = PlayElPool<SequencePlayEl<Timer>>::allocate();
    return PlayElPtr(new (memory) SequencePlayEl<Timer>(playback, key, std::move(timer)));
}

// Prepares a list of fractions to be run through. A clock gets its timing from the Lkel, while a
// flicker sequence has no timing of its own and takes its position from flickerStepper.
template <class Timer>
void SequencePlayEl<Timer>::initialise(const std::vector<uint32_t>& list, const Lkel& lkel, PlayParam& param,
                                       const LookContext& cue)
{
    values = list;
    range = param.defaultRange();
    curves = &param.curves();
    const int32_t parameterKind = lkel.funcId();
    PlayElHvs::setTiming(parameterKind, param, cue.startTime, cue.fade, cue.delay, lkel.fadeCurve());
    if (cue.player)
        selectPath(lkel.getType(), parameterKind, *cue.player, cue.intensityDirection);
    if constexpr (std::is_same_v<Timer, VideoTimer>) {
        if (this->timer)
            FxTimingEl<Timer>::initialise(lkel, 0, 0);
    } else {
        this->stepper = &flickerStepper;
    }
    // The part of each step during which a value stands still before it moves to the next: 0
    // glides all the way, 0x10000 jumps. The minimum keeps it from exceeding a whole.
    holdWidth = static_cast<int32_t>(std::min<uint64_t>(lkel.primaryValue(), Lkel::MANTISSA_MAX) * kWhole
                                     / Lkel::MANTISSA_MAX);
    const size_t n = values.size();
    // One step per gap between values, rounded up so that the last position still falls in the
    // last gap: five values give 16385. Two values give 0x10001, which the mask turns into 1; that
    // and the 0 of a shorter list become 0xFFFF below, one step over the whole run.
    const uint32_t raw = n > 1 ? static_cast<uint32_t>(kWhole / static_cast<int64_t>(n - 1) + 1) & 0xFFFF : 0;
    stepSize = raw <= 1 ? 0xFFFF : static_cast<uint16_t>(raw);
    if (lkel.optionFlags() & 0x02)
        m_flags |= PlayEl::InvertFx;
}

// Finds the step the position lies in, holds or glides between its two values, maps the fraction
// to the parameter's range and then fades in from the start value. An empty list counts as
// fraction 0.
template <class Timer>
int32_t SequencePlayEl<Timer>::calculateCurrent()
{
    const int32_t time = now();
    if (time < m_startTime)
        return startValue;
    const int64_t p = this->step();
    const size_t n = values.size();
    int64_t e = 0;
    if (n == 1) {
        // A single value has no steps to run through: it is simply shown.
        e = values[0];
    } else if (n > 1) {
        const int64_t step = stepSize;
        // Limited to n - 2 so that values[i + 1] exists at the end of the run. With five values
        // and p = 0x6000, i is 1 and d is 32762, half way through the step.
        const int64_t i = std::min<int64_t>(((p * kWhole) / step) >> 16, static_cast<int64_t>(n) - 2);
        const int64_t d = ((p - step * i) * kWhole) / step;
        const int64_t vi = values[static_cast<size_t>(i)];
        const int64_t vn = values[static_cast<size_t>(i) + 1];
        // Past the hold, the rest of the step is stretched to a whole. With d = 32762 and a hold
        // of 0x4000 the value is about a third of the way to the next. The second test keeps a
        // full hold from dividing by zero.
        if (d > holdWidth && holdWidth < kWhole)
            e = vi + roundedMul(((d - holdWidth) * kWhole) / (kWhole - holdWidth), vn - vi);
        else
            e = vi;
    }
    const uint32_t fraction = static_cast<uint32_t>(std::clamp<int64_t>(e, 0, kWhole));
    int32_t value = range ? range->valueAt(fraction) : 0;
    const int32_t elapsed = time - m_startTime;
    // Only an incoming sequence is faded here. While releasing it gives its full value, and the
    // elements above supply the blend.
    if (!isReleasing() && elapsed < m_fadeTime && curves)
        value = PlayCurves::interpolate(curves->crossfadePath(path()), startValue, value, fadeShare(elapsed, m_fadeTime));
    return std::clamp(value, 0, 0xFFFF);
}

template <class Timer>
bool SequencePlayEl<Timer>::refresh(PlayParam& param)
{
    // Unlike VideoPlayEl, a sequence does not blend into a base that is already set; it loses its
    // touched mark and so finishes at once when released.
    if (param.winningPlayback) {
        clearTouched();
        return m_fadeTime != 0;
    }
    if (now() < m_startTime && !(m_flags & PreviousWinner)) {
        param.setPendingElement(this);
        return true;
    }
    if (!(m_flags & Started)) {
        startValue = param.startValue;
        if (m_playback == param.previousWinner)
            m_flags |= PreviousWinner;
        m_flags |= Started;
    }
    int32_t v = currentValue();
    int32_t b = v;
    applyModifiers(param, v, b);
    markOnStage();
    param.base = static_cast<uint16_t>(v);
    param.baseWithoutTransparency = static_cast<uint16_t>(b);
    param.winningPlayback = m_playback;
    param.winningElement = nullptr;
    if (m_fadeTime == 0)
        return false;
    param.appendModifier(this);
    return true;
}

// A releasing sequence lives on only if it was on stage and its fade still runs. Under a winner it
// stays without being appended.
template <class Timer>
bool SequencePlayEl<Timer>::refreshReleasing(PlayParam& param)
{
    const int32_t time = now();
    if (time >= m_startTime && touched() && time - m_startTime < m_fadeTime) {
        if (param.winningPlayback)
            return true;
        param.appendModifier(this);
        return true;
    }
    finish();
    return true;
}

// --- Factories ----------------------------------------------------------------------------

namespace {

// Picks the element's width from the parameter. The effect timer is a member of the playback, so
// the playback must not be null and has to outlive the element's use of the timer.
template <template <class> class Element>
PlayElPtr makeLtpKind(PlaybackBase* playback, uint32_t key, const Lkel& lkel, PlayParam& param,
                      const LookContext& cue)
{
    if (param.is16Bit()) {
        PlayElPtr element = Element<uint16_t>::create(playback, key, &playback->fxTimer);
        static_cast<Element<uint16_t>*>(element.get())->initialise(lkel, param, cue);
        return element;
    }
    PlayElPtr element = Element<uint8_t>::create(playback, key, &playback->fxTimer);
    static_cast<Element<uint8_t>*>(element.get())->initialise(lkel, param, cue);
    return element;
}

} // namespace

PlayElPtr createLayerElement(uint32_t lkelKind, PlaybackBase* playback, uint32_t key, const Lkel& lkel,
                             PlayParam& param, const LookContext& cue)
{
    if (lkelKind == Lkel::LKEL_TRANSPARENCY)
        return makeLtpKind<TransparencyLtpPlayEl>(playback, key, lkel, param, cue);
    if (lkelKind == Lkel::LKEL_TEXT)
        return makeLtpKind<TextLtpPlayEl>(playback, key, lkel, param, cue);
    if (lkelKind == Lkel::LKEL_TEXT_TRANSPARENCY)
        return makeLtpKind<TextTransparencyLtpPlayEl>(playback, key, lkel, param, cue);
    // Other kinds are not layers; the caller has to cope with the null.
    return nullptr;
}

PlayElPtr createFlicker(PlaybackBase* playback, uint32_t key, const Lkel& lkel, PlayParam& param,
                        const LookContext& cue, std::shared_ptr<FlickerResultHolder>& holder)
{
    PlayElPtr element = makeLtpKind<FlickerLtpPlayEl>(playback, key, lkel, param, cue);
    // The cast must follow the same is16Bit test as makeLtpKind, or it would read the wrong class.
    // The caller gets a share of the holder to pass on to createFlickerSequence.
    holder = param.is16Bit() ? static_cast<FlickerLtpPlayEl<uint16_t>*>(element.get())->holder
                             : static_cast<FlickerLtpPlayEl<uint8_t>*>(element.get())->holder;
    return element;
}

PlayElPtr createClockSequence(PlaybackBase* playback, uint32_t key, std::shared_ptr<VideoTimer> clock,
                              const std::vector<uint32_t>& values, const Lkel& lkel, PlayParam& param,
                              const LookContext& cue)
{
    PlayElPtr element = SequencePlayEl<VideoTimer>::create(playback, key, std::move(clock));
    static_cast<SequencePlayEl<VideoTimer>*>(element.get())->initialise(values, lkel, param, cue);
    return element;
}

PlayElPtr createFlickerSequence(PlaybackBase* playback, uint32_t key, std::shared_ptr<FlickerResultHolder> holder,
                                const std::vector<uint32_t>& values, const Lkel& lkel, PlayParam& param,
                                const LookContext& cue)
{
    PlayElPtr element = SequencePlayEl<FlickerResultHolder>::create(playback, key, std::move(holder));
    static_cast<SequencePlayEl<FlickerResultHolder>*>(element.get())->initialise(values, lkel, param, cue);
    return element;
}

// The template bodies are in this source file, so each type used elsewhere has to be instantiated
// here; a new width or timer needs its own line to link.
template class FlickerLtpPlayEl<uint8_t>;
template class FlickerLtpPlayEl<uint16_t>;
template class TransparencyLtpPlayEl<uint8_t>;
template class TransparencyLtpPlayEl<uint16_t>;
template class TextLtpPlayEl<uint8_t>;
template class TextLtpPlayEl<uint16_t>;
template class TextTransparencyLtpPlayEl<uint8_t>;
template class TextTransparencyLtpPlayEl<uint16_t>;
template class SequencePlayEl<VideoTimer>;
template class SequencePlayEl<FlickerResultHolder>;

// --- Frame sources ------------------------------------------------------------------------

VideoPlayEl::VideoPlayEl(PlayElKind kind, PlaybackBase* playback, uint32_t key, bool is16Bit,
                         std::shared_ptr<VideoTimer> cueClock, std::shared_ptr<MappedFileRef> frames)
    : PlayElHvs(kind, playback, key), clock(std::move(cueClock)), source(std::move(frames)), wide(is16Bit)
{
    timer = clock.get();
    if (clock)
        ++clock->users;
}

VideoPlayEl::~VideoPlayEl()
{
    if (clock && clock->users > 0)
        --clock->users;
}

PlayElPtr VideoPlayEl::create(PlaybackBase* playback, uint32_t key, bool is16Bit, std::shared_ptr<VideoTimer> clock,
                              std::shared_ptr<MappedFileRef> source, bool recording)
{
    // Each class has its own pool, and the kind given here later decides how sample reads the
    // frame.
    if (recording) {
        void* memory = PlayElPool<DmxRecordPlayEl>::allocate();
        return PlayElPtr(new (memory)
                             DmxRecordPlayEl(PlayElKind::DmxRecord, playback, key, is16Bit, std::move(clock),
                                             std::move(source)));
    }
    void* memory = PlayElPool<VideoPlayEl>::allocate();
    return PlayElPtr(new (memory)
                         VideoPlayEl(PlayElKind::Video, playback, key, is16Bit, std::move(clock), std::move(source)));
}

void VideoPlayEl::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue, int32_t offset,
                             int32_t period)
{
    curves = &param.curves();
    const int32_t parameterKind = lkel.funcId();
    PlayElHvs::setTiming(parameterKind, param, cue.startTime, cue.fade, cue.delay, lkel.fadeCurve());
    if (cue.player)
        selectPath(lkel.getType(), parameterKind, *cue.player, cue.intensityDirection);
    channelOffset = offset;
    bool invert = false;
    bool bounce = false;
    // -1 means the Lkel carries the timing itself, so period, inversion and bounce come from it. A
    // period handed in by the caller is used without inversion or bounce.
    if (period == -1) {
        period = static_cast<int32_t>(std::min<uint64_t>(lkel.scaledValue(), 0x7fffffff));
        invert = lkel.optionFlags() & 0x02;
        bounce = lkel.optionFlags() & 0x04;
    }
    if (timer)
        initialisePeriod(period, invert, bounce);
    if (lkel.optionFlags() & 0x02)
        m_flags |= PlayEl::InvertFx;
}

int32_t VideoPlayEl::sample()
{
    // A negative offset (a reference not rendered for a pixel matrix) lies outside every
    // frame and reads 0.
    if (channelOffset < 0)
        return 0;
    const uint32_t channel = static_cast<uint32_t>(channelOffset);
    const auto phase = static_cast<int32_t>(step());
    const int32_t b = FrameArrayFiles::sampleByte(source.get(), channel, phase);
    // A recording stores a 16-bit value in two neighbouring channels, high byte first. Other
    // frames have one byte per channel, which 257 stretches to full width: 0x80 becomes 0x8080.
    if (m_kind == PlayElKind::DmxRecord)
        return wide ? (b << 8) | FrameArrayFiles::sampleByte(source.get(), channel + 1, phase) : b;
    return wide ? b * 257 : b;
}

// Besides returning the value it moves the element's state on: it records how far the fade has
// come for the next refresh, and clears m_fadeTime when the fade is over, which refresh tests
// afterwards.
int32_t VideoPlayEl::currentValue()
{
    if (notReady())
        return startValue;
    const int32_t s = sample();
    if (m_fadeTime != 0) {
        const int32_t elapsed = now() - m_startTime;
        if (elapsed >= m_fadeTime) {
            m_fadeTime = 0;
        } else if (!isReleasing()) {
            const int32_t c = fadeShare(elapsed, m_fadeTime);
            // Stored halved so that a whole fits 16 bits as 0x8000.
            fractionMemory = static_cast<uint16_t>(c / 2);
            return std::clamp(
                PlayCurves::interpolate(curves ? curves->crossfadePath(path()) : PlayCurves::neutral().crossfadePath(1),
                                        startValue, s, c),
                0, 0xFFFF);
        }
    }
    fractionMemory = 0x8000;
    return s;
}

bool VideoPlayEl::refresh(PlayParam& param)
{
    const int32_t time = now();
    if (param.winningPlayback) {
        // Blending under an element that is still fading in above.
        if (time < m_startTime || !touched()) {
            clearTouched();
        } else {
            // Starts from the fade share that currentValue recorded last. Ordinary modifiers
            // reduce w, transparency layers reduce t. They are kept apart because w is remembered
            // for the next frame, and a passing layer must not lower it for good.
            int64_t w = 2 * int64_t{fractionMemory};
            int64_t t = kWhole;
            for (int i = param.modifierCount - 1; i >= 0; --i) {
                PlayEl& m = param.modifier(i);
                const int32_t f = m.fadeFraction();
                if (m.isTransparency())
                    t = roundedMul(t, kWhole - f);
                else
                    w = roundedMul(w, kWhole - f);
            }
            // Keeps the weight from rising again while another element wins: with 0x4000
            // remembered, a whole w becomes 0x8000, which is stored as 0x4000 again. Only winning
            // sets the memory back to 0x8000.
            if (w / 2 > weightMemory)
                w = roundedMul(w, 2 * int64_t{weightMemory});
            weightMemory = static_cast<uint16_t>(std::min<int64_t>(w / 2, 0xFFFF));
            // Below about one percent the element drops out. Without its touched mark it does not
            // blend again here, and a release finishes it.
            if (w < 655) {
                clearTouched();
            } else {
                const int32_t own = currentValue();
                const int32_t weight = static_cast<int32_t>(roundedMul(t, w));
                param.base = static_cast<uint16_t>(std::clamp(
                    PlayCurves::interpolate(param.curves().crossfadePath(1), param.base, own, weight), 0, 0xFFFF));
                param.baseWithoutTransparency = param.base;
                markOnStage();
            }
        }
    } else {
        weightMemory = 0x8000;
        if (time < m_startTime && !(m_flags & PreviousWinner)) {
            param.setPendingElement(this);
            return true;
        }
        if (!(m_flags & Started)) {
            // The value to fade from is captured once. A recording on a scaled parameter starts
            // from the last base instead of the start value.
            startValue = (m_kind == PlayElKind::DmxRecord && param.isScaled()) ? param.lastBase : param.startValue;
            if (m_playback == param.previousWinner)
                m_flags |= PreviousWinner;
            m_flags |= Started;
        }
        int32_t v = currentValue();
        int32_t b = v;
        applyModifiers(param, v, b);
        markOnStage();
        param.base = static_cast<uint16_t>(v);
        param.baseWithoutTransparency = static_cast<uint16_t>(b);
        param.winningPlayback = m_playback;
        param.winningElement = this;
        param.winnerFraction = PlayParam::UNKNOWN_FRACTION;
        if (m_kind == PlayElKind::DmxRecord && param.paramClass() == PlayParam::Class::HueTable)
            param.fxTotal = wide ? 0xFFFF : 255;
    }
    // Tested after currentValue, which may just have cleared the fade time. An element whose fade
    // is done covers what lies below and is not needed as a modifier.
    if (m_fadeTime == 0)
        return false;
    param.appendModifier(this);
    return true;
}

bool VideoPlayEl::refreshReleasing(PlayParam& param)
{
    const int32_t time = now();
    if (param.pendingElement() && param.pendingElement()->playback() == m_playback && !param.winningPlayback
        && param.modifierCount > 0) {
        // Holding on wrap while the looping playback's next cue waits.
        m_startTime = time;
        m_fadeTime = 0;
        markOnStage();
        param.base = static_cast<uint16_t>(currentValue());
        param.winningPlayback = m_playback;
        return false;
    }
    if (time >= m_startTime && touched() && time - m_startTime < m_fadeTime) {
        if (param.winningPlayback)
            return true;
        param.appendModifier(this);
        return true;
    }
    finish();
    return true;
}
