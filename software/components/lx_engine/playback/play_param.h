#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "playback/play_el.h"
#include "playback/play_el_list.h"

class PlayCurves;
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
class PlayParam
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
    // context) when a parameter reports a change.
    struct ChangeHook
    {
        void (*function)(int32_t elementId, int32_t kind, void* context) = nullptr;
        void* context = nullptr;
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

    Class paramClass() const { return m_class; }
    int32_t kind() const { return m_kind; }
    const Parameter* parameter() const { return m_parameter; }
    // The range the parameter's levels map across; null without ranges.
    const ParamRange* defaultRange() const { return m_defaultRange; }
    PlayFixElement* player() const { return m_player; }
    const PlayCurves& curves() const { return *m_curves; }
    bool is16Bit() const { return m_is16Bit; }
    bool isScaled() const { return m_scaled; }
    bool isVirtual() const { return m_virtual; }
    int32_t maxValue() const { return m_is16Bit ? 0xFFFF : 0xFF; }
    uint16_t defaultValue() const { return m_defaultValue; }
    // The crossfade path of the parameter's definition.
    uint8_t defaultPath() const { return m_defaultPath; }
    // The span of the default range (high - low); 0 without ranges.
    int32_t defaultSpan() const { return m_defaultSpan; }

    // --- Element list -------------------------------------------------------------------
    // Takes ownership of a new element; with samePlayback it goes to the place of its
    // playback's elements already here.
    void addElement(PlayElPtr element, bool samePlayback);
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
            __builtin_prefetch(m_elements.data());
    }
    // The common elements fill one cache line of their own; the first 64 bytes of the
    // others (which hold what the walk reads first) may span two. A crossfade walks three.
    void prefetchTop() const
    {
        const size_t count = m_elements.size() < 3 ? m_elements.size() : 3;
        const PlayElPtr* items = m_elements.data();
        for (size_t i = 0; i < count; ++i) {
            const char* element = reinterpret_cast<const char*>(items[i].get());
            __builtin_prefetch(element);
            __builtin_prefetch(element + 63);
        }
    }
    // The walk: every element in order contributes until one covers everything below.
    void refreshElements();
    // The walk and the output value, by the parameter's class.
    void refresh(PlayFixElement& fixture);
    // Change reporting to the hook.
    void notify(const PlayFixElement& fixture);
    void appendModifier(PlayEl* element)
    {
        if (modifierCount < MAX_MODIFIERS)
            modifiers[modifierCount++] = element;
    }

    // --- Colour operations (after the refreshes) ----------------------------------------
    void deriveAmber(const PlayFixElement& fixture);
    void doVirtualRGB(const PlayFixElement& fixture);
    void followIntensity(const PlayFixElement& fixture);
    void deriveWhite(const PlayFixElement& fixture);

    // --- Set-up -------------------------------------------------------------------------
    void setSource(PlayParam* source) { m_source = source ? source : this; }
    PlayParam* source() const { return m_source; }
    void setDimmerCurve(uint16_t curve) { m_dimmerCurve = curve; }
    uint16_t dimmerCurve() const { return m_dimmerCurve; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool inverted() const { return m_inverted; }
    void forceNotify() { forced = 1; }
    void setParameter(const Parameter* parameter);
    void setPlayer(PlayFixElement* player);

    // The parameter's value of a 16.16 level across its default range (or its full scale
    // without ranges), and the level of a value.
    int32_t valueOfLevel(int32_t level) const;
    int32_t levelOfValue(int32_t value) const;
    // The parameter's dimmer curve applied in its width.
    int32_t curve(int32_t value) const;

private:
    // What every frame's walk reads, ahead of the state it writes: the elements (the
    // first of them inline) and the set-up the output computation needs, so that one
    // parameter's frame touches as few cache lines as it can.
    PlayElList m_elements;
    PlayEl* m_current = nullptr;
    const PlayCurves* m_curves = nullptr;
    int32_t m_kind;
    uint16_t m_dimmerCurve = 0;
    uint16_t m_defaultValue = 0;
    bool m_inverted = false;
    Class m_class;
    bool m_is16Bit = false;
    bool m_scaled = false;
    bool m_virtual = false;

public:
    // --- State (read and written by the play elements) ----------------------------------
    uint16_t output = 0;
    uint16_t lastBase = 0;
    int32_t fxTotal = 0;
    uint16_t startValue = 0;
    uint16_t base = 0;
    uint16_t baseWithoutTransparency = 0;
    uint16_t modifierCount = 0;
    PlaybackBase* previousWinner = nullptr;
    PlaybackBase* winningPlayback = nullptr;
    PlayEl* winningElement = nullptr;
    PlayEl* pendingElement = nullptr;

    // Change reporting.
    uint16_t notifiedOutput = 0;
    uint16_t previousOutput = 1;
    uint8_t mark = 1;
    uint8_t forced = 0;
    uint8_t previousMark = 0;
    uint8_t reported = 0;
    PlaybackBase* previousReportWinner = nullptr;

    // Hue-table parameters: the value comes from the hue tables, and the last value an
    // element gave.
    uint8_t automatic = 1;
    uint16_t heldValue = 0;

    // What the element-output queries read of the winner, captured by each refresh so
    // that a query never follows an element pointer that the frame may free.
    struct WinnerSnapshot
    {
        uint8_t path = 0;
        uint8_t fxTableIndex = 0;
        bool negativeFx = false;
        int32_t fxAmplitude = 0;
        int32_t fxPeriod = 0;
        int32_t fxOffset = 0;
        int32_t fxWidth = 0;
    };
    WinnerSnapshot winner;
    // Filled only by the walks that pass modifying elements.
    PlayEl* modifiers[MAX_MODIFIERS] = {};

private:
    void refreshGeneral(PlayFixElement& fixture);
    void refreshIntensity(PlayFixElement& fixture);
    void refreshHueTable(PlayFixElement& fixture);
    void refreshDali(PlayFixElement& fixture);
    void takeWinnerSnapshot();
    // Applies the modifiers from the last to the first to `base` when no element won.
    void releaseToDefault(int32_t nonTransparencyPath, bool transparencyPathByWeight);

    // List maintenance.
    void insertAt(size_t position, bool passed, PlayElPtr element);
    void pruneAfter(size_t position);
    void forgetElement(size_t position);
    size_t eraseElement(size_t position);
    size_t indexOfCurrent() const;
    template <class Match>
    void releaseMatching(int32_t time, int32_t fade, Match match);

    // Set up when the parameter is laid out; not read by the frame's walk.
    const Parameter* m_parameter = nullptr;
    const ParamRange* m_defaultRange = nullptr;
    PlayParam* m_source = this;
    PlayFixElement* m_player = nullptr;
    uint8_t m_defaultPath = 0;
    int32_t m_defaultSpan = 0;

    static std::atomic<const ChangeHook*> s_changeHook;
};
