/*
 * Carries play elements through their life by switching on the stored kind and casting to the
 * matching class. An element is set up with its timing first, then its path, then its effect; each
 * refresh is chosen by state and then by kind, and destruction returns the memory to the pool of
 * its class. The start and fade times serve both the fade in and the release, so a release
 * overwrites them. Elements meet in the PlayParam, where they leave a base value, effect amounts,
 * modifiers and a winner for one another.
 */
#include "playback/play_el.h"

#include <algorithm>

#include "output/parameter.h"
#include "playback/dali_play_fix_element.h"
#include "playback/look_context.h"
#include "playback/play_curves.h"
#include "playback/play_el_pool.h"
#include "playback/play_el_special.h"
#include "playback/play_el_walk.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "os/log_dispatch.h"
#include "programming/lkel.h"

using play_el_walk::fadePosition;
using play_el_walk::kFull;
using play_el_walk::overModifiersFromLast;
using play_el_walk::roundedProduct;

namespace {

// Cyan, magenta, yellow and the colour temperature.
bool isColourKind(int32_t kind)
{
    // A range test: the ids from CyanId to ColourTemperatureId must stay contiguous, with no other
    // kind numbered among them.
    return kind >= PlayFixElement::CyanId && kind <= PlayFixElement::ColourTemperatureId;
}

} // namespace

// The cast is unchecked, so Element must be the class that the element's kind stands for;
// otherwise the wrong destructor runs and the block lands in the wrong pool.
template <class Element>
void PlayEl::destroyIn(PlayEl* element)
{
    auto* typed = static_cast<Element*>(element);
    typed->~Element();
    PlayElPool<Element>::release(typed);
}

// Ends an element that came from a pool; null is ignored. An image made by createImage must not
// come here, as its storage belongs to the caller and would be handed to a pool.
void PlayEl::destroyOther(PlayEl* element)
{
    if (!element)
        return;
    switch (element->m_kind) {
    case PlayElKind::Ltp8: {
        auto* ltp = static_cast<LtpPlayEl<uint8_t>*>(element);
        ltp->~LtpPlayEl();
        PlayElPool<LtpPlayEl<uint8_t>>::release(ltp);
        return;
    }
    case PlayElKind::Ltp16: {
        auto* ltp = static_cast<LtpPlayEl<uint16_t>*>(element);
        ltp->~LtpPlayEl();
        PlayElPool<LtpPlayEl<uint16_t>>::release(ltp);
        return;
    }
    case PlayElKind::FlickerLtp8:
        destroyIn<FlickerLtpPlayEl<uint8_t>>(element);
        return;
    case PlayElKind::FlickerLtp16:
        destroyIn<FlickerLtpPlayEl<uint16_t>>(element);
        return;
    case PlayElKind::TransparencyLtp8:
        destroyIn<TransparencyLtpPlayEl<uint8_t>>(element);
        return;
    case PlayElKind::TransparencyLtp16:
        destroyIn<TransparencyLtpPlayEl<uint16_t>>(element);
        return;
    case PlayElKind::TextLtp8:
        destroyIn<TextLtpPlayEl<uint8_t>>(element);
        return;
    case PlayElKind::TextLtp16:
        destroyIn<TextLtpPlayEl<uint16_t>>(element);
        return;
    case PlayElKind::TextTransparencyLtp8:
        destroyIn<TextTransparencyLtpPlayEl<uint8_t>>(element);
        return;
    case PlayElKind::TextTransparencyLtp16:
        destroyIn<TextTransparencyLtpPlayEl<uint16_t>>(element);
        return;
    case PlayElKind::SequenceVideo:
        destroyIn<SequencePlayEl<VideoTimer>>(element);
        return;
    case PlayElKind::SequenceFlicker:
        destroyIn<SequencePlayEl<FlickerResultHolder>>(element);
        return;
    case PlayElKind::Video:
        destroyIn<VideoPlayEl>(element);
        return;
    case PlayElKind::DmxRecord:
        destroyIn<DmxRecordPlayEl>(element);
        return;
    case PlayElKind::Dali:
        destroyIn<DaliPlayEl>(element);
        return;
    default:
        break;
    }
    // Elements of the classes not built here are never created.
    KORVEL_TRAP(true);
}

// --- Dispatch ---------------------------------------------------------------------------

bool PlayEl::crossfade(int32_t& value, int32_t& weight, int32_t from, int32_t to, int32_t path, const PlayCurves& curves)
{
    if (m_kind == PlayElKind::TransparencyLtp8 || m_kind == PlayElKind::TextTransparencyLtp8)
        return static_cast<TransparencyLtpPlayEl<uint8_t>*>(this)->layerCrossfade(value, weight, from, to, path, curves);
    if (m_kind == PlayElKind::TransparencyLtp16 || m_kind == PlayElKind::TextTransparencyLtp16)
        return static_cast<TransparencyLtpPlayEl<uint16_t>*>(this)->layerCrossfade(value, weight, from, to, path,
                                                                                   curves);
    // For the kinds not sent off above, returns whether the fade is still to come or running. The
    // weight is written only while it runs, so callers set it beforehand.
    markOnStage();
    const int32_t elapsed = now() - m_startTime;
    if (elapsed < 0) {
        value = from;
        return true;
    }
    // Also takes a fade time of zero: at elapsed 0 the target is returned at once, and
    // fadePosition never gets a zero length.
    if (elapsed >= m_fadeTime) {
        value = to;
        return false;
    }
    const int32_t f = fadePosition(elapsed, m_fadeTime);
    // A path of 0 or less means the element's own; callers pass a positive number to force
    // another.
    const uint32_t p = path <= 0 ? this->path() : static_cast<uint32_t>(path);
    // With f at a quarter of kFull the weight is three quarters, and a linear path from 1000 to
    // 2000 gives 2000 + (1000 - 2000) * 3/4 = 1250.
    weight = kFull - f;
    // The curve read backwards: the `from` value at the start, `to` at the end.
    value = std::clamp(PlayCurves::interpolate(curves.crossfadePath(p), to, from, weight), 0, 0xFFFF);
    return true;
}

int32_t PlayEl::fadeFraction()
{
    if (m_kind == PlayElKind::TransparencyLtp8 || m_kind == PlayElKind::TextTransparencyLtp8)
        return static_cast<TransparencyLtpPlayEl<uint8_t>*>(this)->layerFadeFraction();
    if (m_kind == PlayElKind::TransparencyLtp16 || m_kind == PlayElKind::TextTransparencyLtp16)
        return static_cast<TransparencyLtpPlayEl<uint16_t>*>(this)->layerFadeFraction();
    return plainFadeFraction();
}

// Which field counts as the value depends on the kind: transparency elements give their target,
// the other LTP kinds their startValue, sequences and videos ask their source. Kinds not listed,
// DALI among them, read as 0.
int32_t PlayEl::value() const
{
    switch (m_kind) {
    case PlayElKind::Ltp8:
        return static_cast<const LtpPlayEl<uint8_t>*>(this)->startValue;
    case PlayElKind::Ltp16:
        return static_cast<const LtpPlayEl<uint16_t>*>(this)->startValue;
    case PlayElKind::FlickerLtp8:
    case PlayElKind::TextLtp8:
        return static_cast<const LtpPlayEl<uint8_t>*>(this)->startValue;
    case PlayElKind::FlickerLtp16:
    case PlayElKind::TextLtp16:
        return static_cast<const LtpPlayEl<uint16_t>*>(this)->startValue;
    case PlayElKind::TransparencyLtp8:
    case PlayElKind::TextTransparencyLtp8:
        return static_cast<const LtpPlayEl<uint8_t>*>(this)->target;
    case PlayElKind::TransparencyLtp16:
    case PlayElKind::TextTransparencyLtp16:
        return static_cast<const LtpPlayEl<uint16_t>*>(this)->target;
    case PlayElKind::SequenceVideo:
        return const_cast<SequencePlayEl<VideoTimer>*>(static_cast<const SequencePlayEl<VideoTimer>*>(this))
            ->currentValue();
    case PlayElKind::SequenceFlicker:
        return const_cast<SequencePlayEl<FlickerResultHolder>*>(
                   static_cast<const SequencePlayEl<FlickerResultHolder>*>(this))
            ->currentValue();
    case PlayElKind::Video:
    case PlayElKind::DmxRecord:
        return const_cast<VideoPlayEl*>(static_cast<const VideoPlayEl*>(this))->currentValue();
    default:
        return 0;
    }
}

int32_t PlayEl::overriddenFx() const
{
    switch (m_kind) {
    case PlayElKind::Ltp8:
        return static_cast<const LtpPlayEl<uint8_t>*>(this)->fxOverridden;
    case PlayElKind::Ltp16:
        return static_cast<const LtpPlayEl<uint16_t>*>(this)->fxOverridden;
    case PlayElKind::FlickerLtp8:
    case PlayElKind::TransparencyLtp8:
    case PlayElKind::TextLtp8:
    case PlayElKind::TextTransparencyLtp8:
        return static_cast<const LtpPlayEl<uint8_t>*>(this)->fxOverridden;
    case PlayElKind::FlickerLtp16:
    case PlayElKind::TransparencyLtp16:
    case PlayElKind::TextLtp16:
    case PlayElKind::TextTransparencyLtp16:
        return static_cast<const LtpPlayEl<uint16_t>*>(this)->fxOverridden;
    default:
        return 0;
    }
}

bool PlayEl::release(PlayParam& param, int32_t time, int32_t fade, bool force)
{
    return baseRelease(param, time, fade, force);
}

// Returns true when the element is releasing or has been finished, and false when nothing was
// changed, which happens if no fade can start and force is not set.
bool PlayEl::baseRelease(PlayParam& param, int32_t time, int32_t fade, bool force)
{
    // A release from 1000 over 500 ends at 1500. A new one at 1200 over 400 would end at 1600 and
    // is ignored, while one over 100 ends at 1300 and may replace it. The 64-bit sums keep late
    // times from wrapping.
    if (state() == Releasing && int64_t{m_startTime} + m_fadeTime <= int64_t{time} + fade)
        return true; // the running release ends no later: it stays
    // An element that is not touched, or a fade of zero, leaves nothing to fade; it is then
    // finished below if forced and otherwise left as it is.
    if (state() != Finished && touched() && fade != 0) {
        m_startTime = time;
        m_fadeTime = fade;
        setState(Releasing);
        // Makes the next refreshReleasing take its starting value afresh. Left set, the release
        // would begin from the value noted for an earlier phase.
        m_flags &= ~Started;
        // An element that follows the default takes the parameter's present default path for its
        // release; one with a path of its own keeps it.
        if (m_flags & DefaultPath)
            setPath(param.defaultPath());
        return true;
    }
    if (force) {
        finish();
        return true;
    }
    return false;
}

// States other than Active and Releasing go to refreshFinished. A new kind needs a case under both
// states, or it runs into the trap at the end.
bool PlayEl::refreshByState(PlayParam& param)
{
    switch (state()) {
    case Active:
        switch (m_kind) {
        case PlayElKind::Ltp8:
        case PlayElKind::FlickerLtp8:
        case PlayElKind::TextLtp8:
            return static_cast<LtpPlayEl<uint8_t>*>(this)->refresh(param);
        case PlayElKind::Ltp16:
        case PlayElKind::FlickerLtp16:
        case PlayElKind::TextLtp16:
            return static_cast<LtpPlayEl<uint16_t>*>(this)->refresh(param);
        case PlayElKind::TransparencyLtp8:
        case PlayElKind::TextTransparencyLtp8:
            return static_cast<TransparencyLtpPlayEl<uint8_t>*>(this)->refreshLayer(param);
        case PlayElKind::TransparencyLtp16:
        case PlayElKind::TextTransparencyLtp16:
            return static_cast<TransparencyLtpPlayEl<uint16_t>*>(this)->refreshLayer(param);
        case PlayElKind::SequenceVideo:
            return static_cast<SequencePlayEl<VideoTimer>*>(this)->refresh(param);
        case PlayElKind::SequenceFlicker:
            return static_cast<SequencePlayEl<FlickerResultHolder>*>(this)->refresh(param);
        case PlayElKind::Video:
        case PlayElKind::DmxRecord:
            return static_cast<VideoPlayEl*>(this)->refresh(param);
        case PlayElKind::Dali:
            return static_cast<DaliPlayEl*>(this)->refresh(param);
        default:
            break;
        }
        break;
    case Releasing:
        switch (m_kind) {
        case PlayElKind::Ltp8:
        case PlayElKind::FlickerLtp8:
        case PlayElKind::TextLtp8:
            return static_cast<LtpPlayEl<uint8_t>*>(this)->refreshReleasing(param);
        case PlayElKind::Ltp16:
        case PlayElKind::FlickerLtp16:
        case PlayElKind::TextLtp16:
            return static_cast<LtpPlayEl<uint16_t>*>(this)->refreshReleasing(param);
        case PlayElKind::TransparencyLtp8:
        case PlayElKind::TextTransparencyLtp8:
            return static_cast<TransparencyLtpPlayEl<uint8_t>*>(this)->refreshLayerReleasing(param);
        case PlayElKind::TransparencyLtp16:
        case PlayElKind::TextTransparencyLtp16:
            return static_cast<TransparencyLtpPlayEl<uint16_t>*>(this)->refreshLayerReleasing(param);
        case PlayElKind::SequenceVideo:
            return static_cast<SequencePlayEl<VideoTimer>*>(this)->refreshReleasing(param);
        case PlayElKind::SequenceFlicker:
            return static_cast<SequencePlayEl<FlickerResultHolder>*>(this)->refreshReleasing(param);
        case PlayElKind::Video:
        case PlayElKind::DmxRecord:
            return static_cast<VideoPlayEl*>(this)->refreshReleasing(param);
        case PlayElKind::Dali:
            return true; // the device fades by itself
        default:
            break;
        }
        break;
    default:
        return refreshFinished(param);
    }
    // Elements of the classes not built here are never created.
    KORVEL_TRAP(true);
    return true;
}

// Sets when the fade begins, after the delay, and how long it lasts. Until that start, crossfade
// keeps returning the value it fades from.
void PlayEl::setTiming(int32_t, PlayParam& param, int32_t time, int32_t fade, int32_t delay, uint8_t path)
{
    m_fadeTime = fade;
    m_startTime = time + delay;
    // The low four bits carry the path: 0x23 gives path 3, while 0x20 gives 0 and so the
    // parameter's default. The flag remembers that choice for the release.
    path &= 0x0F;
    if (path == 0) {
        m_flags |= DefaultPath;
        path = param.defaultPath();
    }
    setPath(path);
}

// --- PlayElHvs ----------------------------------------------------------------------------

void PlayElHvs::setTiming(int32_t parameterKind, PlayParam& param, int32_t time, int32_t fade, int32_t delay,
                          uint8_t path)
{
    PlayEl::setTiming(parameterKind, param, time, fade, delay, path);
    // Read back instead of using the argument, because the base call may have put the parameter's
    // default in place of 0; a default is thus translated like an explicit path.
    uint8_t p = this->path();
    if (p < 8)
        return;
    // Paths from 8 up depend on the parameter's kind. Intensity swaps 12 and 13 and replaces 8 and
    // 9 by 1, colours replace 10 and 11 by 1, and other kinds always get 1. The else chain
    // matters: as separate tests, 12 would become 13 and then 12 again.
    if (parameterKind == PlayFixElement::IntensityId) {
        if (p == 8 || p == 9)
            p = 1;
        else if (p == 12)
            p = 13;
        else if (p == 13)
            p = 12;
    } else if (isColourKind(parameterKind)) {
        if (p == 10 || p == 11)
            p = 1;
    } else {
        p = 1;
    }
    setPath(p);
}

// Replaces a path that leaves the choice open, and must run after setTiming, whose result it
// reads. Each replacement also sets DefaultPath, so a later release goes back to the parameter's
// default path.
void PlayElHvs::selectPath(int lkelKind, int32_t parameterKind, const PlayFixElement& fixture, uint32_t direction)
{
    // Paths 2, 3 and those from 8 up are explicit choices and stay; 0, 1 and 4 to 7 may be
    // replaced.
    const uint8_t p = path();
    if (p == 2 || p == 3 || p >= 8)
        return;
    // Recordings are handled first, so neither the direction nor the emitter rule below touches
    // them; a path that is still 0 becomes 1.
    if (lkelKind == Lkel::LKEL_DMX_RECORDING) {
        if (p == 0) {
            m_flags |= DefaultPath;
            setPath(1);
        }
    } else if (direction != 0 && (isColourKind(parameterKind) || fixture.typeListsEmitter(parameterKind))) {
        // Direction 1 selects path 2 and every other non-zero direction path 3.
        m_flags |= DefaultPath;
        setPath(direction == 1 ? 2 : 3);
    } else if ((fixture.elementFlags() & PlayFixElement::ColourByEmitters) && !fixture.emitterCacheFilled()
               && isColourKind(parameterKind)) {
        // Since the branch above takes colour parameters with a direction, this one is reached for
        // a colour only when the direction is 0.
        m_flags |= DefaultPath;
        setPath(2);
    }
}

// --- LtpPlayEl ------------------------------------------------------------------------------

// The frame's walk reads each plain element from one cache line (see the class).
static_assert(sizeof(LtpPlayEl<uint8_t>) == 64 && sizeof(LtpPlayEl<uint16_t>) == 64);

// Builds the element in a block from its class's pool. Its memory has to go back to that same
// pool, which destroyOther finds through the kind.
template <class T>
PlayElPtr LtpPlayEl<T>::create(PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    void* memory = PlayElPool<LtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) LtpPlayEl<T>(playback, key, timer));
}

// Builds an element in storage the caller owns, which must be large enough and aligned for the
// class. End it with destroyImage, not with the pool's way.
template <class T>
LtpPlayEl<T>* LtpPlayEl<T>::createImage(void* storage, PlaybackBase* playback, uint32_t key, const FxTimer* timer)
{
    KORVEL_ASSERT(reinterpret_cast<uintptr_t>(storage) % alignof(LtpPlayEl) == 0);
    return new (storage) LtpPlayEl(playback, key, timer);
}

// Runs the destructor alone; the storage stays with the caller, who may build another image in it.
template <class T>
void LtpPlayEl<T>::destroyImage(LtpPlayEl* image)
{
    image->~LtpPlayEl();
}

// Sets the element up from a look element and its cue. The timing comes first because selectPath
// works on the path that it stores; without a player in the cue that path stays.
template <class T>
void LtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue)
{
    PLAYEL_TRACE("LtpPlayEl[%p]::initialise\n", static_cast<void*>(this));
    target = static_cast<T>(lkel.value());
    const int32_t parameterKind = lkel.funcId();
    PlayElHvs::setTiming(parameterKind, param, cue.startTime, cue.fade, cue.delay, lkel.fadeCurve());
    if (cue.player)
        selectPath(lkel.getType(), parameterKind, *cue.player, cue.intensityDirection);

    const Lkel::Type lkelKind = lkel.getType();
    const bool textKind = lkelKind == Lkel::LKEL_TEXT_TRANSPARENCY || lkelKind == Lkel::LKEL_TEXT;
    fxTableIndex = lkel.fiveBitField();
    // Text kinds go on without an effect table, since they need the effect timing set up below;
    // other kinds stop here with no effect.
    if (fxTableIndex == 0 && !textKind) {
        fxTarget = 0;
        return;
    }
    PLAYEL_TRACE("LtpPlayEl[%p]::initialise - with FX\n", static_cast<void*>(this));
    if (lkelKind != Lkel::LKEL_TEXT) {
        const int64_t a = lkel.subIndex();
        const int64_t s = param.defaultSpan();
        // Scales the default span by the amount, where 255 means all of it. Times 257 the amount
        // spans 16 bits: 128 becomes 32896, and of a span of 65535 that gives 32896. The 64-bit
        // operands matter, as 65535 * 65535 exceeds 32 bits.
        fxTarget = static_cast<T>(sizeof(T) == 1 ? s * a / 255 : s * (a * 257) / 65535);
    } else {
        fxTarget = 0;
    }
    FxTiming::initialise(lkel, static_cast<int64_t>(lkel.scaledValue()), cue.mediaOffset);

    // The options are independent bits, so 0x13 sets all three flags. Flags are added and not
    // cleared here: an element initialised a second time would keep its earlier options.
    const uint8_t options = lkel.optionFlags();
    if (options & 0x02)
        m_flags |= InvertFx;
    if (options & 0x01)
        m_flags |= NegativeFx;
    if (options & 0x10)
        m_flags |= FxFadesOnPath2;
}

// Sets up a bare value with neither delay nor effect. The value must fit T, because the cast keeps
// the low bits alone: 256 would become 0 in an 8-bit element.
template <class T>
void LtpPlayEl<T>::initialiseValue(PlayParam& param, int32_t value, int32_t time, int32_t fade, uint8_t path,
                                   uint32_t direction, const PlayFixElement& fixture)
{
    target = static_cast<T>(value);
    PlayElHvs::setTiming(param.kind(), param, time, fade, 0, path);
    selectPath(0, param.kind(), fixture, direction);
    fxTableIndex = 0;
    fxTarget = 0;
}

// Text elements renew their target here; for other kinds this does nothing and the target stays as
// it was set.
template <class T>
void LtpPlayEl<T>::updateTarget()
{
    if (m_kind == TextLtpPlayEl<T>::KIND)
        static_cast<TextLtpPlayEl<T>*>(this)->updateTextTarget();
}


// Tries the cases of a release in order: hold for a delayed cue, end before the start, fade out an
// effect, join the modifiers, finish. It returns false only while holding, when this element has
// supplied the parameter's value itself; otherwise it returns true.
template <class T>
bool LtpPlayEl<T>::refreshReleasing(PlayParam& param)
{
    const PlayCurves& curves = param.curves();
    const int32_t time = now();
    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - releasing\n", static_cast<void*>(this));

    // Holding on wrap: a looping playback released this element while its next, delayed
    // cue waits; the element holds its value until that cue starts.
    if (param.pendingElement() && param.pendingElement()->playback() == m_playback && !param.winningPlayback
        && param.modifierCount == 0) {
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - holding for delayed cue on wrap\n", static_cast<void*>(this));
        // The first held frame freezes the parameter's value and the current effect level; later
        // frames reuse them, so the hold cannot drift. The limit to MAX keeps a wider value from
        // being cut to its low bits by the cast.
        if (!(m_flags & Started)) {
            target = startValue = static_cast<T>(std::min<int32_t>(param.startValue, MAX));
            fxTarget = fxCurrent;
            m_flags |= Started;
        }
        // Restarting a zero-length fade every frame keeps the release from running out during the
        // hold. Once the hold ends, the fade counts as over at the next later time.
        m_startTime = time;
        m_fadeTime = 0;
        markOnStage();
        param.base = target;
        // The held value is what the delayed cue starts from.
        param.baseWithoutTransparency = target;
        if (fxCurrent > 0)
            param.fxTotal += calculateFx(param);
        // Claims the parameter for this frame. The hold requires that there is no winner yet, so a
        // second releasing element cannot hold as well.
        param.winningPlayback = m_playback;
        return false;
    }

    if (time < m_startTime) {
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - releasing, but before startTime - suicide\n", static_cast<void*>(this));
        finish(); // released before it began
        return true;
    }

    // A remainder of 1 already counts as faded, and the element then falls through to the cases
    // below.
    if (fxBase > 1) {
        // The effect fades out on its own while the value below shows.
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - releasing - handling for fx fading out\n", static_cast<void*>(this));
        if (!(m_flags & Started)) {
            m_flags |= Started;
            startValue = static_cast<T>(std::min<int32_t>(param.lastBase, MAX));
            // Fading from the level the effect has reached, not from its full target, avoids a
            // jump when the release comes while the effect was still fading in.
            fxTarget = fxBase;
        }
        // The 0 at the end is no path number here: crossfade takes it as the element's own path.
        const int32_t path = (m_flags & FxFadesOnPath2) ? 2 : ((m_flags & DefaultPath) ? 1 : 0);
        int32_t faded = 0;
        int32_t weight = 0;
        crossfade(faded, weight, fxTarget, 0, path, curves);
        fxBase = static_cast<T>(std::clamp<int32_t>(faded, 0, MAX));
        // Collects what the modifiers leave of the effect: with fade fractions of a quarter and a
        // half, g is 3/4 * 1/2 = 3/8, and an fxBase of 200 shows as 75. The result goes to
        // fxCurrent alone, so the damping does not pile up in fxBase from frame to frame.
        int64_t g = kFull;
        overModifiersFromLast(param, [&](PlayEl& m) { g = roundedProduct(g, kFull - m.fadeFraction()); });
        fxCurrent = static_cast<T>(std::clamp<int64_t>(roundedProduct(fxBase, g), 0, MAX));
        // Joined after g was worked out, so the element does not damp its own effect. Once there
        // is a winner, it adds its effect and nothing else.
        if (!param.winningPlayback)
            param.appendModifier(this);
        const int32_t effect = calculateFx(param);
        param.fxTotal += effect;
        PLAYEL_TRACE("LtpPlayEl[%p]::refresh - releasing - fx fading out result %d\n", static_cast<void*>(this), effect);
        markOnStage();
        return true;
    }

    // The end of the fade is included: released at 1000 over 500, the element still joins at 1500
    // and finishes at 1501. It also finishes early when a winner already covers it or the modifier
    // list is full.
    if (!param.winningPlayback && param.modifierCount < PlayParam::MAX_MODIFIERS && time - m_startTime <= m_fadeTime) {
        if (!(m_flags & Started)) {
            m_flags |= Started;
            // Noted once per release, so that the winner crossfades from a fixed value and not
            // from one that already moves with the fade.
            startValue = static_cast<T>(std::min<int32_t>(param.startValue, MAX));
        }
        param.appendModifier(this);
        return true; // the winner below crossfades from this value to its own
    }

    PLAYEL_TRACE("LtpPlayEl[%p]::refresh - releasing - but fade ended or overridden\n", static_cast<void*>(this));
    finish(); // the fade ended or the element is covered
    return true;
}

// The template members are defined in this source file, so other sources can link against them for
// these two widths only.
template class LtpPlayEl<uint8_t>;
template class LtpPlayEl<uint16_t>;
