#pragma once

#include <cstdint>
#include <memory>

#include "playback/fx_timing_el.h"
#include "playback/play_el_pool.h"
#include "playback/playback_base.h"

class PlayCurves;
class PlayFixElement;
class PlayParam;
struct Lkel;
struct LookContext;

// The classes of play elements. Elements are reached through PlayEl and dispatched on
// this kind rather than through a table of virtual operations: a frame refreshes tens of
// thousands of parameters, and a switch over a known set of classes costs no indirect
// call and lets the compiler inline the common latest-takes-precedence case. Each class
// has a pool of its own (PlayElPool).
enum class PlayElKind : uint8_t
{
    Ltp8,
    Ltp16,
    FlickerLtp8,
    FlickerLtp16,
    TransparencyLtp8,
    TransparencyLtp16,
    TextLtp8,
    TextLtp16,
    TextTransparencyLtp8,
    TextTransparencyLtp16,
    SequenceVideo,
    SequenceFlicker,
    Video,
    DmxRecord,
    Dali,
};

class PlayEl;

// Returns an element to the pool of its class.
struct PlayElDeleter
{
    void operator()(PlayEl* element) const;
};
using PlayElPtr = std::unique_ptr<PlayEl, PlayElDeleter>;

// One playback's contribution to one parameter of one fixture element. It fades from
// where the output was to its own value along a crossfade path, lets lower elements show
// through while it fades, and fades back to them when released.
//
// Times are the owning playback's positions in 10 ms units; fractions are 16.16.
class PlayEl
{
public:
    enum Flag : uint8_t
    {
        Touched = 0x01,
        Started = 0x02,
        PreviousWinner = 0x04,
        RefreshTarget = 0x08,
        NegativeFx = 0x10,
        InvertFx = 0x20,
        DefaultPath = 0x40,
        FxFadesOnPath2 = 0x80,
    };
    enum State : uint8_t
    {
        Active = 0,
        Releasing = 1,
        Finished = 2,
    };

    PlayEl& operator=(const PlayEl&) = delete;

    PlayElKind kind() const { return m_kind; }
    PlaybackBase* playback() const { return m_playback; }
    int32_t startTime() const { return m_startTime; }
    int32_t fadeTime() const { return m_fadeTime; }
    uint8_t path() const { return m_pathAndState & 0x0F; }
    State state() const { return static_cast<State>(m_pathAndState >> 4); }
    uint8_t flags() const { return m_flags; }
    bool touched() const { return m_flags & Touched; }
    bool isFinished() const { return state() == Finished; }
    bool isReleasing() const { return state() == Releasing; }
    void clearTouched() { m_flags &= ~Touched; }

    // The owning playback's position.
    int32_t now() const { return static_cast<int32_t>(m_playback->position); }

    // The value of a fade from `from` to `to` over the element's own start and fade time,
    // on `path` (0: the element's own path). True while the fade is still running.
    bool crossfade(int32_t& value, int32_t& weight, int32_t from, int32_t to, int32_t path, const PlayCurves& curves);
    // How far the element has faded in (or, releasing, how much of it is left).
    int32_t fadeFraction();
    // fadeFraction of an element that is not a layer (see isTransparency); inline
    // (play_el_walk.h).
    inline int32_t plainFadeFraction();
    // The value a higher element starts from when it crossfades over this one.
    int32_t value() const;
    // Starts the release; false when the parameter shall delete the element at once.
    bool release(PlayParam& param, int32_t time, int32_t fade, bool force);
    // The frame's refresh by state; whether the parameter goes on to the next element.
    bool refreshByState(PlayParam& param);
    // The layer classes, which blend over what lies below instead of replacing it. Asked
    // for every modifier of every refreshed parameter and every list change of a cue, so
    // one bit test instead of a call.
    bool isTransparency() const
    {
        constexpr uint32_t layers = (1u << static_cast<int>(PlayElKind::TransparencyLtp8))
            | (1u << static_cast<int>(PlayElKind::TransparencyLtp16))
            | (1u << static_cast<int>(PlayElKind::TextTransparencyLtp8))
            | (1u << static_cast<int>(PlayElKind::TextTransparencyLtp16));
        return (layers >> static_cast<int>(m_kind)) & 1u;
    }
    bool isDmxRecord() const { return m_kind == PlayElKind::DmxRecord; }
    // The FX amplitude at the moment the element was last overridden (0 without FX).
    int32_t overriddenFx() const;
    // Sets start, fade and path; path 0 takes the parameter's default path.
    void setTiming(int32_t parameterKind, PlayParam& param, int32_t now, int32_t fade, int32_t delay, uint8_t path);
    void finish() { setState(Finished); }

    // Sets touched and the playback's output mark.
    void markOnStage()
    {
        m_flags |= Touched;
        m_playback->outputThisFrame = true;
    }

    // Inline below: a cue replaces thousands of plain elements, which go back to their
    // pool without a call; the other classes through destroyOther.
    static inline void destroy(PlayEl* element);
    static void destroyOther(PlayEl* element);
    template <class Element>
    static void destroyIn(PlayEl* element);

protected:
    PlayEl(PlayElKind kind, PlaybackBase* playback) : m_playback(playback), m_kind(kind) {}
    // Only a class's own copy of an element image (see LtpPlayEl::createCopy).
    PlayEl(const PlayEl&) = default;
    ~PlayEl() { m_flags = 0; }

    void setPath(uint8_t path) { m_pathAndState = static_cast<uint8_t>((m_pathAndState & 0xF0) | (path & 0x0F)); }
    void setState(State state) { m_pathAndState = static_cast<uint8_t>((m_pathAndState & 0x0F) | (state << 4)); }
    bool refreshFinished(PlayParam&) { return true; }
    bool baseRelease(PlayParam& param, int32_t time, int32_t fade, bool force);

    PlaybackBase* m_playback;
    int32_t m_startTime = 0;
    int32_t m_fadeTime = 0;
    uint8_t m_pathAndState = 0;
    uint8_t m_flags = 0;
    PlayElKind m_kind;

    friend class PlayParam;
};

// The elements that carry a key: the look instance (the playback's look counter) in the
// high half and the look element's source id in the low half.
class PlayElHvs : public PlayEl
{
public:
    uint32_t key() const { return (uint32_t{m_keyHigh} << 16) | m_keyLow; }
    uint16_t keyLow() const { return m_keyLow; }
    uint16_t keyHigh() const { return m_keyHigh; }
    // The look instance of an element made before its look was played (a prepared cue):
    // the playback's look counter is known only when the look is played.
    void setLookInstance(uint16_t instance) { m_keyHigh = instance; }

    // The timing, with paths 8-15 adapted to the parameter kind.
    void setTiming(int32_t parameterKind, PlayParam& param, int32_t now, int32_t fade, int32_t delay, uint8_t path);
    // Adjusts the path by the direction in which the fixture element's intensity moves
    // (0 none, 1 up from 0, 2 down to 0).
    void selectPath(int lkelKind, int32_t parameterKind, const PlayFixElement& fixture, uint32_t direction);

protected:
    PlayElHvs(PlayElKind kind, PlaybackBase* playback, uint32_t key)
        : PlayEl(kind, playback), m_keyLow(static_cast<uint16_t>(key)), m_keyHigh(static_cast<uint16_t>(key >> 16))
    {
    }
    PlayElHvs(const PlayElHvs&) = default;

    uint16_t m_keyLow;
    uint16_t m_keyHigh;
};

// The latest-takes-precedence element on an 8-bit or 16-bit parameter: a target value
// with an optional additive effect. Its effect runs on its playback's clock, which it
// reads through its playback instead of keeping a pointer of its own: the plain element
// then fills exactly one cache line (its pool puts it on one), and a frame that walks
// tens of thousands of them waits on one line per element instead of two.
template <class T>
class LtpPlayEl : public PlayElHvs, public FxTimingEl<FxTimer, false>
{
public:
    using FxTiming = FxTimingEl<FxTimer, false>;

    static constexpr PlayElKind KIND = sizeof(T) == 1 ? PlayElKind::Ltp8 : PlayElKind::Ltp16;
    static constexpr int32_t MAX = sizeof(T) == 1 ? 0xFF : 0xFFFF;

    // A new element from the pool of its class.
    static PlayElPtr create(PlaybackBase* playback, uint32_t key, const FxTimer* timer);
    // An element image built in `storage` (64 bytes on a line boundary) instead of in a
    // pool block: a cue set up ahead keeps its elements as images and takes each block only
    // as it plays the element (createCopy), in the order the ordinary application takes
    // them, so that each new element lands where the one it replaces was freed.
    static LtpPlayEl* createImage(void* storage, PlaybackBase* playback, uint32_t key, const FxTimer* timer);
    static void destroyImage(LtpPlayEl* image);
    // A new element from the pool: a copy of the image (inline below: a prepared cue
    // takes one for each of its elements in the frame that plays it).
    static inline PlayElPtr createCopy(const LtpPlayEl& image);
    // Ends `element` (of this class) and makes a copy of the image in its block.
    static void rebuildAsCopy(PlayEl& element, const LtpPlayEl& image)
    {
        auto* old = static_cast<LtpPlayEl*>(&element);
        old->~LtpPlayEl();
        new (old) LtpPlayEl(image);
    }

    // From a look element, in the cue context of the look that holds it.
    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue);
    // A plain value without effect.
    void initialiseValue(PlayParam& param, int32_t value, int32_t now, int32_t fade, uint8_t path, uint32_t direction,
                         const PlayFixElement& fixture);
    // The element's own value now; sets the current FX amplitude. Inline, as the two
    // below and refresh (play_el_walk.h).
    [[gnu::always_inline]] inline int32_t calculateCurrent(const PlayCurves& curves);
    // The same, giving the fade's fraction (plainFadeFraction) when the fade has begun.
    [[gnu::always_inline]] inline int32_t calculateCurrent(const PlayCurves& curves, int32_t& fraction);
    // The additive effect in output units.
    // KnownPlain: the caller knows the element is of the plain class, no flicker.
    template <bool KnownPlain = false>
    [[gnu::always_inline]] inline int32_t calculateFx(const PlayParam& param);
    // A text-driven element takes its target from its text pixel.
    void updateTarget();

    // The parameter's walk compiles it in place.
    // The walk, which tells the plain class from the others before it calls, says so
    // (KnownPlain) and spares the effect its test for a flicker.
    template <bool KnownPlain = false>
    [[gnu::always_inline]] inline bool refresh(PlayParam& param);
    bool refreshReleasing(PlayParam& param);
    // The effect phase of this call on the playback's clock.
    [[gnu::always_inline]] uint32_t fxStep() { return stepWith(&m_playback->fxTimer); }

    T target = 0;
    T startValue = 0;
    T fxTarget = 0;
    T fxCurrent = 0;
    uint16_t fxTableIndex = 0;
    T fxBase = 0;
    T fxOverridden = 0;
    uint16_t weightMemory = 0x8000;

protected:
    // `fxTimer` is the playback's own clock (or null where no effect runs).
    LtpPlayEl(PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer) : PlayElHvs(KIND, playback, key)
    {
        KORVEL_ASSERT(!fxTimer || fxTimer == &playback->fxTimer);
    }
    // For the classes that refine the plain element.
    LtpPlayEl(PlayElKind kind, PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : PlayElHvs(kind, playback, key)
    {
        KORVEL_ASSERT(!fxTimer || fxTimer == &playback->fxTimer);
    }
    LtpPlayEl(const LtpPlayEl&) = default;
    ~LtpPlayEl() = default;

    friend class PlayEl;
};

extern template class LtpPlayEl<uint8_t>;
extern template class LtpPlayEl<uint16_t>;

inline void PlayElDeleter::operator()(PlayEl* element) const
{
    PlayEl::destroy(element);
}

inline void PlayEl::destroy(PlayEl* element)
{
    if (element && element->m_kind == PlayElKind::Ltp16) {
        auto* ltp = static_cast<LtpPlayEl<uint16_t>*>(element);
        ltp->~LtpPlayEl();
        PlayElPool<LtpPlayEl<uint16_t>>::release(ltp);
        return;
    }
    destroyOther(element);
}

template <class T>
inline PlayElPtr LtpPlayEl<T>::createCopy(const LtpPlayEl& image)
{
    void* memory = PlayElPool<LtpPlayEl<T>>::allocate();
    return PlayElPtr(new (memory) LtpPlayEl<T>(image));
}
