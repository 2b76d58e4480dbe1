#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "playback/play_curves.h"
#include "playback/play_el.h"
#include "playback/play_el_list.h"
#include "playback/prefetch.h"

class PlayFixElement;
class PlaybackBase;
struct Parameter;
struct ParamRange;

// One parameter of a fixture element's player: its play elements in one ordered list
// (highest playback priority first, the newest first among equal priorities, so the
// latest takes precedence), the state the per-frame walk of that list accumulates, and
// the computation of the value that goes out.
//
// The classes of parameter (plain, intensity, hue-table and other colour parameters)
// differ only in their refresh; they share one layout and are told apart by `Class`, so
// that a player keeps its parameters by value in one array and a frame dispatches
// without an indirect call.
//
// The frame walks tens of thousands of parameters, mostly from memory after the engine
// thread slept; each is two cache lines on a boundary of its own (what the walk reads
// first in the first), and what the frame does not read is in the player's set-up array.
// A parameter whose value has settled is steady: the frames skip its walk and read only
// its first line and its winner's playback until something it depends on changes.
class alignas(64) PlayParam
{
public:
    enum class Class : uint8_t
    {
        // PlayParam: the general refresh.
        General,
        // IntensityPlayParam.
        Intensity,
        // HueTablePlayParam: an emitter channel whose level comes from the hue tables.
        HueTable,
        // OtherColourPlayParam: amber, white, warm and cool white, hue, saturation and
        // brightness; the general refresh.
        OtherColour,
        // DaliPlayParam: a parameter of a DALI player; its elements are DALI levels that
        // no playback release or raise touches (the device fades by itself).
        Dali,
    };

    static constexpr int MAX_MODIFIERS = 4;

    // The live feedback's hook, called with (fixture element id or -1, parameter id,
    // context) when a parameter reports a change, and with the context at the end of every
    // engine frame (frameDone, when set), once the frame's changes are all reported.
    struct ChangeHook
    {
        void (*function)(int32_t elementId, int32_t kind, void* context) = nullptr;
        void* context = nullptr;
        void (*frameDone)(void* context) = nullptr;
    };
    // Installs the process-wide hook (null clears it); the caller keeps it alive while it
    // is installed.
    static void setChangeHook(const ChangeHook* hook);
    static const ChangeHook* changeHook() { return s_changeHook.load(std::memory_order_acquire); }

    PlayParam(Class paramClass, int32_t kind, PlayFixElement* player, const Parameter* parameter, uint16_t dimmerCurve,
              bool inverted);
    ~PlayParam();
    PlayParam(PlayParam&& other) noexcept;
    PlayParam& operator=(PlayParam&& other) noexcept;
    PlayParam(const PlayParam&) = delete;
    PlayParam& operator=(const PlayParam&) = delete;

    // What the frame never reads of a parameter: its definition and what follows from
    // it, and the winner's effect for the element-output queries. Kept by the player in
    // an array beside its parameters (the same positions), so that a parameter's frame
    // state fills two cache lines.
    struct Setup
    {
        const Parameter* parameter = nullptr;
        // The range the parameter's levels map across; null without ranges.
        const ParamRange* defaultRange = nullptr;
        // high - low of the default range; 0 without ranges.
        int32_t defaultSpan = 0;
        // The crossfade path of the parameter's definition.
        uint8_t defaultPath = 0;
        // The winner's effect, captured by the refreshes whose winner has one (read only
        // while the winner's table index is not 0).
        bool negativeFx = false;
        int32_t fxAmplitude = 0;
        int32_t fxPeriod = 0;
        int32_t fxOffset = 0;
        int32_t fxWidth = 0;

        static Setup of(const Parameter* parameter);
    };

    Class paramClass() const { return m_class; }
    int32_t kind() const { return m_kind; }
    const Parameter* parameter() const { return setup().parameter; }
    // The range the parameter's levels map across; null without ranges.
    const ParamRange* defaultRange() const { return setup().defaultRange; }
    PlayFixElement* player() const { return m_player; }
    const PlayCurves& curves() const { return *m_curves; }
    bool is16Bit() const { return m_flags & Wide; }
    bool isScaled() const { return m_flags & Scaled; }
    bool isVirtual() const { return m_flags & Virtual; }
    // The default range is given from high to low: a higher value is less of the function
    // (a cyan channel labelled "Red").
    bool rangeInverted() const { return m_flags & RangeInverted; }
    int32_t maxValue() const { return is16Bit() ? 0xFFFF : 0xFF; }
    uint16_t defaultValue() const { return m_defaultValue; }
    // The crossfade path of the parameter's definition.
    uint8_t defaultPath() const { return setup().defaultPath; }
    // The span of the default range (high - low); 0 without ranges.
    int32_t defaultSpan() const { return setup().defaultSpan; }
    // This parameter's record in its player's set-up array.
    const Setup& setup() const;
    Setup& setup();

    // --- Element list -------------------------------------------------------------------
    // Takes ownership of a new element; with samePlayback it goes to the place of its
    // playback's elements already here.
    void addElement(PlayElPtr element, bool samePlayback);
    // The same for a copy of an element image (a look set up ahead, see PreparedLook),
    // made where it lands: a copy that replaces an element of its own class in that
    // element's place is made in that element's block, which the pool then neither hands
    // out nor takes back (a cue replaces most of its elements' predecessors so).
    template <class T>
    void addCopy(const LtpPlayEl<T>& image, bool samePlayback);
    // Releases the playback's elements whose low key half is `key`.
    void releaseKey(const PlaybackBase* playback, int32_t time, uint16_t key, int32_t fade);
    void releasePlayback(const PlaybackBase* playback, int32_t time, int32_t fade);
    // Moves the playback's first element to the front of its priority.
    void raisePlayback(const PlaybackBase* playback);
    // Deletes the playback's elements at once.
    void removePlayback(const PlaybackBase* playback);
    bool hasElementOf(const PlaybackBase* playback) const;
    // Releases, with its own start and fade, the elements below `element` of its playback
    // and source id that are not releasing (a transparency layer starting).
    void releaseOlderSiblings(const PlayEl& element);
    const PlayElList& elements() const { return m_elements; }
    // The element at which the last refresh walk stopped.
    const PlayEl* currentElement() const { return m_current; }

    // --- Frame --------------------------------------------------------------------------
    // Asks the memory system for what the next refreshes read: the element list of this
    // parameter (when it outgrew the parameter), or its top element once the list is at
    // hand.
    void prefetchList() const
    {
        if (m_elements.onHeap())
            prefetchLine(m_elements.data());
    }
    // The common elements fill one cache line of their own; the first 64 bytes of the
    // others (which hold what the walk reads first) may span two. A crossfade walks three.
    void prefetchTop() const
    {
        const size_t count = m_elements.size() < 3 ? m_elements.size() : 3;
        const PlayElPtr* items = m_elements.data();
        for (size_t i = 0; i < count; ++i) {
            const char* element = reinterpret_cast<const char*>(items[i].get());
            prefetchLine(element);
            prefetchLine(element + 63);
        }
    }
    // The second line, which the next refresh reads once the first is at hand: not for a
    // steady parameter, whose walk the refresh skips.
    void prefetchWalkedLine() const
    {
        if (!steadyOnFirstLine())
            prefetchLine(reinterpret_cast<const char*>(this) + 64);
    }
    // The walk: every element in order contributes until one covers everything below.
    void refreshElements();
    // The walk and the output value, by the parameter's class.
    void refresh(PlayFixElement& fixture)
    {
        // A steady parameter's walk would give what the last one gave while its winner's
        // playback stays at or after the winner's start; an intensity's output follows the
        // fixture's level and masters from there.
        if ((m_flags & Steady) && static_cast<int32_t>(winningPlayback->position) >= m_steadyFrom) {
            keepSteady();
            if (m_flags & FollowsMasters)
                outputIntensity(fixture);
        } else {
            refreshByClass(fixture);
        }
    }
    // Whether the frames skip this parameter's walk (see settleIfSteady).
    bool isSteady() const { return m_flags & Steady; }
    // Steady, and its frame reads nothing beyond the parameter's first line (not an
    // intensity, whose output the masters move).
    bool steadyOnFirstLine() const { return (m_flags & (Steady | FollowsMasters)) == Steady; }
    // Steady on its first line, its winner's playback at or after the winner's start, and
    // its change reporting as a steady frame leaves it: a further steady frame would
    // change nothing of the parameter, which its player may then skip (see
    // PlayFixElement::m_keptParams).
    bool keepsItsFrame() const
    {
        return steadyOnFirstLine() && static_cast<int32_t>(winningPlayback->position) >= m_steadyFrom
            && previousOutput == notifiedOutput && previousMark == mark && !winnerChanged;
    }
    // A steady parameter's winner's start (see m_steadyFrom).
    int32_t steadyFrom() const { return m_steadyFrom; }
    // Change reporting to the hook. Inline up to the hook: every refresh of every frame
    // notifies, and without a hook (or once reported) that is a store and a load.
    void notify(const PlayFixElement& fixture)
    {
        notifiedOutput = output;
        const ChangeHook* hook = changeHook();
        if (hook && hook->function && !reported)
            reportIfDue(fixture, *hook);
    }
    // The modifying elements a walk passes are filled and read within that one refresh,
    // so they live in one scratch array of the refreshing thread instead of in every
    // parameter; modifierCount says how many of them are this walk's.
    void appendModifier(PlayEl* element)
    {
        if (modifierCount < MAX_MODIFIERS)
            s_modifiers[modifierCount++] = element;
    }
    PlayEl& modifier(int index) const { return *s_modifiers[index]; }
    PlayEl* const* modifiers() const { return s_modifiers; }
    // The element of the walk whose delay has not expired (null when none). Like the
    // modifiers it lives only within one refresh.
    PlayEl* pendingElement() const { return s_pending; }
    void setPendingElement(PlayEl* element) { s_pending = element; }

    // --- Colour operations (after the refreshes) ----------------------------------------
    void deriveAmber(const PlayFixElement& fixture);
    void doVirtualRGB(const PlayFixElement& fixture);
    void followIntensity(const PlayFixElement& fixture);
    void deriveWhite(const PlayFixElement& fixture);

    // --- Set-up -------------------------------------------------------------------------
    // The source is the parameter itself or (pan and tilt swapped) its neighbour in the
    // player's array: it is kept as the distance to it, which moves with the array.
    void setSource(PlayParam* source);
    PlayParam* source() const { return const_cast<PlayParam*>(this) + m_sourceOffset; }
    void setDimmerCurve(uint16_t curve)
    {
        m_dimmerCurve = curve;
        unsettle();
    }
    uint16_t dimmerCurve() const { return m_dimmerCurve; }
    void setInverted(bool inverted)
    {
        m_flags = inverted ? (m_flags | Inverted) : (m_flags & ~Inverted);
        unsettle();
    }
    bool inverted() const { return m_flags & Inverted; }
    void forceNotify()
    {
        forced = 1;
        unsettle();
    }
    void setParameter(const Parameter* parameter);
    void setPlayer(PlayFixElement* player);

    // The parameter's value of a 16.16 level across its default range (or its full scale
    // without ranges), and the level of a value.
    int32_t valueOfLevel(int32_t level) const;
    int32_t levelOfValue(int32_t value) const;
    // The parameter's dimmer curve applied in its width.
    [[gnu::always_inline]] int32_t curve(int32_t value) const
    {
        return m_curves->dimmed(m_dimmerCurve, value, is16Bit());
    }

private:
    enum Flag : uint8_t
    {
        Inverted = 0x01,
        Wide = 0x02,
        Scaled = 0x04,
        Virtual = 0x08,
        // The last walk ended on a settled winner (see settleIfSteady).
        Steady = 0x10,
        // The definition's default range runs from its high end to its low one.
        RangeInverted = 0x20,
        // An intensity: its output is the walk's value scaled by the fixture's level and
        // masters, worked out anew by a steady frame too (outputIntensity).
        FollowsMasters = 0x40,
    };

    // Line 0: what the walk reads first, the elements (the first of them inline), and all
    // that a steady parameter's frame reads and writes: whether the walk is needed, the
    // winner's playback and start, the change reporting's view and the output the taps
    // send. A frame after a pause finds most parameters steady and waits on this one line
    // for each of them.
    PlayElList m_elements;

public:
    // --- State (read and written by the play elements) ----------------------------------
    PlaybackBase* winningPlayback = nullptr;

private:
    // A steady parameter's winner's start (its playback's position from which the winner
    // shows); INT32_MIN when it shows from any position.
    int32_t m_steadyFrom = 0;

public:
    uint16_t output = 0;
    // Change reporting.
    uint16_t notifiedOutput = 0;
    uint16_t previousOutput = 1;

private:
    uint8_t m_flags = 0;

public:
    // Change reporting.
    uint8_t mark = 1;
    uint8_t previousMark = 0;
    // Whether the last refresh changed previousWinner.
    uint8_t winnerChanged = 0;
    uint8_t modifierCount = 0;
    uint8_t forced = 0;
    uint8_t reported = 0;
    // Hue-table parameters: the value comes from the hue tables.
    uint8_t automatic = 1;

    // What the element-output queries read of the winner, captured by each refresh so
    // that a query never follows an element pointer that the frame may free (its effect
    // is in the set-up record).
    struct WinnerSnapshot
    {
        uint8_t path = 0;
        uint8_t fxTableIndex = 0;
    };
    WinnerSnapshot winner;
    // The plain fade fraction (PlayEl::plainFadeFraction) of this walk's winner while it
    // fades, as its own refresh worked it out; UNKNOWN_FRACTION when no refresh gave it.
    // The overridden elements below weigh their effects by it, a division each.
    static constexpr int32_t UNKNOWN_FRACTION = -1;
    int32_t winnerFraction = UNKNOWN_FRACTION;

private:
    // Line 1: the rest of the state, which only a walk reads, and the set-up the output
    // computation needs.
    PlayEl* m_current = nullptr;

public:
    PlayEl* winningElement = nullptr;
    PlaybackBase* previousWinner = nullptr;

private:
    const PlayCurves* m_curves = nullptr;
    PlayFixElement* m_player = nullptr;
    int32_t m_kind;

public:
    int32_t fxTotal = 0;
    // Interleaved, base after lastBase and baseWithoutTransparency after startValue: the
    // refreshes copy each pair into the other, and with the pairs side by side the compiler
    // copied them as one word, a load that spans the two halves the walk's element has
    // just stored one by one and waits for both to reach the cache.
    uint16_t lastBase = 0;
    uint16_t base = 0;
    uint16_t startValue = 0;
    uint16_t baseWithoutTransparency = 0;
    // Hue-table parameters: the last value an element gave.
    uint16_t heldValue = 0;

private:
    uint16_t m_dimmerCurve = 0;
    uint16_t m_defaultValue = 0;
    Class m_class;
    // The source's position relative to this parameter's (0: itself).
    int8_t m_sourceOffset = 0;

private:
    // Each refresh ends with the winner's snapshot (takeWinnerSnapshot); the dispatch is
    // in place in the player's walk, a call fewer for every parameter of every frame.
    void refreshByClass(PlayFixElement& fixture)
    {
        switch (m_class) {
        case Class::Intensity:
            refreshIntensity(fixture);
            break;
        case Class::HueTable:
            refreshHueTable(fixture);
            break;
        case Class::General:
        case Class::OtherColour:
            refreshGeneral(fixture);
            break;
        case Class::Dali:
            refreshDali(fixture);
            break;
        }
    }
    // The walk itself, compiled in place by the common refreshes (refreshElements is it
    // out of line, for the rest).
    [[gnu::always_inline]] inline void walkElements();
    // Every change of the list or the definition: the next frame walks again, and the
    // player no longer skips the parameter.
    void unsettle();
    // A walk's own new start: only the mark.
    void clearSteady() { m_flags &= ~Steady; }
    // What a steady parameter's refresh leaves that differs from the last: the change
    // reporting's view of the last frame, and its winner's playback on stage.
    void keepSteady()
    {
        previousOutput = notifiedOutput;
        previousMark = mark;
        winnerChanged = 0;
        winningPlayback->outputThisFrame = true;
    }
    // notify's report to the hook, when its view of the parameter changed.
    void reportIfDue(const PlayFixElement& fixture, const ChangeHook& hook);
    // After a general refresh: whether the next frames may skip the walk.
    void settleIfSteady(const PlayFixElement& fixture);
    void refreshGeneral(PlayFixElement& fixture);
    void refreshIntensity(PlayFixElement& fixture);
    // The intensity's output from the walk's value, and its change report: out of line
    // for the steady frames, in place in the walk's.
    void outputIntensity(PlayFixElement& fixture);
    [[gnu::always_inline]] inline void writeIntensityOutput(PlayFixElement& fixture);
    void refreshHueTable(PlayFixElement& fixture);
    void refreshDali(PlayFixElement& fixture);
    [[gnu::always_inline]] inline void takeWinnerSnapshot();
    // The end of a refresh: the winning playback becomes the previous winner.
    void keepWinner()
    {
        winnerChanged = previousWinner != winningPlayback ? 1 : 0;
        previousWinner = winningPlayback;
    }
    // Applies the modifiers from the last to the first to `base` when no element won.
    void releaseToDefault(int32_t nonTransparencyPath, bool transparencyPathByWeight);
    // The hot part of the definition.
    void takeDefinition(const Parameter* parameter);

    // List maintenance.
    struct TakenElement;
    template <class T>
    struct CopiedElement;
    // addElement's and addCopy's placing of what they take (`Incoming`: the element, or a
    // copy to make).
    template <class Incoming>
    void place(Incoming incoming, bool samePlayback);
    template <class Incoming>
    void insertAt(size_t position, bool passed, Incoming& incoming);
    void pruneAfter(size_t position);
    void forgetElement(size_t position);
    size_t eraseElement(size_t position);
    size_t indexOfCurrent() const;
    template <class Match>
    void releaseMatching(int32_t time, int32_t fade, Match match);

    static inline constinit thread_local PlayEl* s_modifiers[MAX_MODIFIERS] = {};
    static inline constinit thread_local PlayEl* s_pending = nullptr;
    static std::atomic<const ChangeHook*> s_changeHook;
};

// Two lines: every further line of a parameter is a further wait of every frame.
static_assert(sizeof(PlayParam) == 128, "a parameter's frame state is two cache lines");
