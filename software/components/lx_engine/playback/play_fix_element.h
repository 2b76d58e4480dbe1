#pragma once

#include <atomic>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "archive/object_ptr.h"
#include "playback/output_tap.h"
#include "playback/play_param.h"
#include "playback/playback_arena.h"

class Fixture;
class FixtureElement;
class FixtureModel;
class FixtureModelElement;
class PlayCurves;
class PlaybackBase;
struct GroupFader;
struct Parameter;

// What the element-output queries report of one parameter of a player.
struct ElementOutput
{
    bool valid = false;
    uint16_t baseValue = 0;
    // Crossfade path of the winning play element; 0 for the default path.
    int32_t crossfadePath = 0;
    // The winner's effect: table index (0 without an effect), amplitude << 8, period,
    // offset, ramp length, and whether the effect runs negative.
    int32_t fxTableIndex = 0;
    int32_t fxAmplitude = 0;
    int32_t fxPeriod = 0;
    int32_t fxOffset = 0;
    int32_t fxRampLength = 0;
    bool negativeFx = false;
};

struct DaliElementOutput
{
    uint16_t baseValue = 0;
    bool valid = false;
};

// The simulation views' description of a parameter's current value.
struct ParameterDescription
{
    int32_t number = 0;
    QString text;
    // Hundredths in 16.16.
    int32_t percentage = 0;
    int32_t rangeKind = 0;
    QString secondText;
    int32_t stepValue = 0;
    // The range runs from its high end to its low one: the percentage reads along the
    // range's label, so the function's own value is 100 % less it (a "Red" range of a cyan
    // parameter at 100 % is no cyan).
    bool rangeInverted = false;
};

// The player of one fixture element: one PlayParam per parameter of the element in its
// fixture type, each with the play elements that playbacks put on it. Once per frame
// every parameter combines its elements into its output, and then the parameters that
// are computed from others are derived: intensity from the colour for fixtures without a
// dimmer, white and amber from the colour mix, hue, saturation and brightness, warm and
// cool white from a colour temperature, and emitter levels through hue tables.
//
// The parameters live by value in one array in ascending id order, laid out when the
// player is built, so that a frame walks them without a map or an allocation.
class PlayFixElement
{
public:
    // The parameters and their set-up records lie in the playback arena, each array
    // right after its player when the player is built.
    using Params = std::vector<PlayParam, PlaybackArenaAllocator<PlayParam>>;
    using Setups = std::vector<PlayParam::Setup, PlaybackArenaAllocator<PlayParam::Setup>>;

    // Players come from the playback arena, in the order a project loads them (the order
    // of the frame's walk).
    static void* operator new(std::size_t size) { return PlaybackArena::allocate(size); }
    static void operator delete(void* player, std::size_t size) noexcept { PlaybackArena::release(player, size); }

    // The flag word of the element in the fixture type, as the refresh reads it.
    enum ElementFlag : uint16_t
    {
        VirtualIntensity = 0x0004,
        WarmCoolWhites = 0x0020,
        MiddleWhiteFullRange = 0x0040,
        LinearWhites = 0x0080,
        ScaleTowardFull = 0x0100,
        HsvOutput = 0x0200,
        DerivedWhite = 0x0400,
        DerivedAmber = 0x0800,
        ColourByEmitters = 0x1000,
    };
    // Parameter ids the player gives meaning to.
    enum : int32_t
    {
        IntensityId = 0,
        CyanId = 1,
        MagentaId = 2,
        YellowId = 3,
        ColourTemperatureId = 4,
        AmberId = 5,
        WhiteId = 6,
        PanId = 8,
        TiltId = 9,
        WarmWhiteId = 23,
        CoolWhiteId = 24,
        HueId = 25,
        SaturationId = 26,
        BrightnessId = 27,
    };

    // A player without a fixture element object (no parameters until rebuilt from one).
    explicit PlayFixElement(uint32_t elementId, const PlayCurves* curves = nullptr);
    // The player of a stored fixture element; `rebuild` lays its parameters out.
    PlayFixElement(const Archive::ConstObjectPtr<FixtureElement>& fixel, uint32_t elementId,
                   const PlayCurves* curves = nullptr);
    // Virtual for the DALI player, which the engine's tables own through this class.
    virtual ~PlayFixElement();
    PlayFixElement(const PlayFixElement&) = delete;
    PlayFixElement& operator=(const PlayFixElement&) = delete;

    uint32_t elementId() const { return m_elementId; }
    // Moves whenever any player is built, laid out anew or destroyed: what was worked out
    // from the players' parameters ahead of time (a prepared cue) holds while it stands.
    static uint64_t layoutRevision() { return s_layoutRevision.load(std::memory_order_relaxed); }
    // The id reported to the change hook: -1 when the player has no element object.
    int32_t reportedId() const;
    const PlayCurves& curves() const { return *m_curves; }

    // --- Building ---------------------------------------------------------------------
    // Reads the fixture and its fixture type and lays out one parameter per parameter
    // definition of the element.
    void rebuild();
    // The fixture element, its fixture or its fixture type changed.
    void update(const Archive::ConstObjectPtr<FixtureElement>& newFixel);
    void addParam(int32_t id, const Parameter* definition, const Fixture& fixture);
    void removeParam(int32_t id);
    void setDimmerCurve(uint16_t number);

    // --- Masters ------------------------------------------------------------------------
    void addMaster(GroupFader* master);
    void removeMaster(GroupFader* master);
    // Drops every intensity master the element follows.
    void clearMasters();
    const std::vector<GroupFader*>& masters() const { return m_masters; }

    // --- Frame ------------------------------------------------------------------------
    // Recomputes the output values of every parameter (each frame, under the global
    // value mutex).
    void refresh();
    // Ask the memory system, a step at a time ahead of the refresh, for the start of the
    // parameters, then their element lists, then the top elements of those lists: each
    // step reads only what the one before brought in.
    void prefetch() const;
    // The frame's step: the player's second line and the first line of each parameter,
    // all that a steady parameter's frame reads. The elements the frame walks are asked
    // for by the engine's walk trail. Both steps are inline in the engine's walk, which
    // takes them for every player of every frame, and go by bit masks of the parameters
    // (no loop over those the frame skips).
    void prefetchForFrame() const
    {
        prefetchLine(reinterpret_cast<const char*>(this) + 64);
        const PlayParam* params = m_params.data();
        for (unsigned todo = prefetchedParams() & ~unsigned{m_keptParams}; todo; todo &= todo - 1)
            prefetchLine(params + std::countr_zero(todo));
    }
    // The step after it, two players later, once the parameters' first lines are at hand:
    // the second line of each parameter the frame walks (not of a steady one, by the
    // last frame's mask rather than by the parameter's own flag, which the line just asked
    // for may not hold yet), its set-up record, which a walk whose winner runs an effect
    // writes, and the channel bytes the player writes. Each was a wait of its own in every
    // frame after a pause.
    void prefetchForWalk() const
    {
        if (m_outputRunTo)
            prefetchLineForWrite(m_outputRunTo);
        const PlayParam* params = m_params.data();
        for (unsigned todo = prefetchedParams() & ~static_cast<unsigned>(m_keptParams | m_steadyParams); todo; todo &= todo - 1) {
            const int i = std::countr_zero(todo);
            prefetchLine(reinterpret_cast<const char*>(params + i) + 64);
            prefetchLineForWrite(m_setupData + i);
        }
    }
    // How many parameters of a player the prefetch steps ask for: the walk's pipeline
    // inside the player takes over from there, and most players have few parameters.
    static constexpr size_t PREFETCHED_PARAMS = 6;
    // The parameters a frame may skip: those with a bit in m_keptParams.
    static constexpr size_t KEPT_PARAMS = 8;
    // Bit i for each of the first PREFETCHED_PARAMS parameters (kept by relink).
    unsigned prefetchedParams() const { return m_prefetchedParams; }
    // The layout, the taps or the fixture changed: the frames refresh every parameter
    // again until they find them kept anew.
    void forgetKeptParams()
    {
        m_keptParams = 0;
        m_steadyParams = 0;
    }
    // One parameter changed (its elements, its definition, its curve or a forced report):
    // the frames refresh it again until they find it kept anew. The others stay kept: a
    // kept parameter's frame depends on its own elements and definition alone (no colour
    // operation rewrites it, no hue table reports through it), and the start they wait for
    // stays at least each one's own. Nothing for a parameter outside the array's first
    // KEPT_PARAMS places (one being built); forgetting a kept bit is never wrong, so
    // that is all the test there is (a cue calls this for every element it lays).
    void forgetKeptParam(const PlayParam& param)
    {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(&param) - reinterpret_cast<uintptr_t>(m_params.data());
        if (offset < KEPT_PARAMS * sizeof(PlayParam)) {
            const auto kept = static_cast<uint8_t>(~(1u << (offset / sizeof(PlayParam))));
            m_keptParams &= kept;
            m_steadyParams &= kept;
        }
    }
    // The parameters the next frame skips, bit i for parameter i (see m_keptParams).
    uint8_t keptParams() const { return m_keptParams; }
    void prefetchLists() const;
    void prefetchTops() const;
    // value × the fixture level × the masters' levels.
    int32_t intensityScale(int32_t value) const;
    // A scaled parameter's value by the virtual intensity (toward full with flag 0x0100).
    int32_t colourScale(int32_t value, bool wide) const;
    // The level (0..255) of an emitter channel for the current colour; 0 for an id that
    // is not one.
    int32_t emitterLevel(int32_t id);

    // --- Playbacks --------------------------------------------------------------------
    // Drops the playback's elements at once.
    void removePlayback(const PlaybackBase* playback);
    // Releases the playback's elements at the time with the fade.
    void releasePlayback(const PlaybackBase* playback, int64_t time, int32_t fade);
    // Moves the playback's elements to the front of their equal-priority groups.
    void raisePlayback(const PlaybackBase* playback);

    // --- Queries ------------------------------------------------------------------------
    // The parameter with exactly this id: false, leaving the output untouched, when the
    // player has no such parameter.
    bool elementOutput(int32_t parameterId, ElementOutput& output) const;
    // The parameter with exactly this id: false, leaving the output untouched, when the
    // player has no such parameter.
    bool daliElementOutput(int32_t parameterId, DaliElementOutput& output) const;
    // A DaliPlayFixElement: its parameters are DALI parameters and its frame follows the
    // masters after the refresh.
    bool isDali() const { return m_dali; }
    // Cleared when the player has no such parameter. Clears the reported mark of the
    // parameter's source so that its next change is reported again.
    void describeParameter(int32_t parameterId, ParameterDescription& output);

    // --- Read by the parameters and play elements -------------------------------------
    PlayParam* param(int32_t id);
    const PlayParam* param(int32_t id) const;
    const Params& params() const { return m_params; }
    Params& params() { return m_params; }
    // The set-up record of one of this player's parameters.
    PlayParam::Setup& paramSetup(const PlayParam& param)
    {
        return m_setupData[&param - m_params.data()];
    }
    const PlayParam::Setup& paramSetup(const PlayParam& param) const
    {
        return m_setupData[&param - m_params.data()];
    }
    // Intensity (0), cyan, magenta and yellow (1-3); null when absent.
    PlayParam* colourParam(int index) const { return m_direct[index]; }
    uint16_t elementFlags() const { return m_elementFlags; }
    int32_t fixtureLevel() const { return m_fixtureLevel; }
    int32_t virtualIntensityLevel() const { return m_virtualIntensityLevel; }
    void setVirtualIntensityLevel(int32_t level) { m_virtualIntensityLevel = level; }
    bool hueTableDone() const { return m_hueTableDone; }
    void setHueTableDone() { m_hueTableDone = true; }
    bool emitterCacheFilled() const { return m_emitterCacheFilled; }
    // The fixture type's emitter channel list holds the parameter id.
    bool typeListsEmitter(int32_t id) const
    {
        return m_listsEmitters && id >= 0 && id < 256 && m_emitterIds.test(static_cast<size_t>(id));
    }
    int32_t lumaWeight(int k) const { return m_lumaWeights[k]; }
    const Archive::ConstObjectPtr<FixtureModel>& model() const { return m_model; }
    const FixtureModelElement* typeElement() const;

    // --- Output taps ------------------------------------------------------------------
    // The output channels linked to this player's parameters get their bytes from it:
    // after each refresh, while its parameters are in cache, the player writes the byte
    // of every linked channel into its universe's level array (see UniverseChannels), so
    // that the flush reads those arrays instead of the parameters.
    //
    // The taps of a patch record at once: entry e writes `to[e.offset]`, and
    // `writers[e.offset]` is its channel's record of the player that writes it, which a
    // player going first clears. Players of a fixture type patched alike share one copy of
    // the entries: the frame reads only the player's own words for them.
    void addOutputRun(uint8_t* to, PlayFixElement** writers, OutputTapRun entries);
    // Drops the tap that writes `to`, if any.
    void dropOutputTap(const uint8_t* to);
    // The channel's byte and its writer record moved (its array grew).
    void moveOutputTap(uintptr_t from, uint8_t* to, PlayFixElement** writer);
    size_t outputTapCount() const;

protected:
    bool m_dali = false;

private:
    static int32_t reportedIdOf(const Archive::ConstObjectPtr<FixtureElement>& fixel, uint32_t elementId)
    {
        return fixel ? static_cast<int32_t>(elementId) : -1;
    }
    PlayParam::Class classOf(int32_t id) const;
    // Returns the parameters the frame skipped (m_keptParams as it found them).
    [[gnu::always_inline]] inline uint8_t refreshParams();
    // After the refreshes: the parameters that the next frames may skip.
    void keepParams(uint8_t skipped);
    void copyInlineMasters();
    void relink();
    void applyPanTilt(const Fixture& fixture);
    void checkHsv();
    void readEmitters();
    // The 16.16 level of a colour parameter's combined value (0 when absent).
    int32_t levelOf(const PlayParam* param) const;
    void rgbToHsv(uint32_t& hue, uint32_t& saturation, uint32_t& value) const;
    void writeHsv();
    void mixWhites();
    static bool topIsRecording(const PlayParam* param);
    // The bytes of every tap, but those of the parameters skipped (bits as m_keptParams).
    void writeOutputTaps(uint8_t skipped);
    // The two bytes (coarse first) of each of the first `wide` parameters of a wide run but
    // the skipped ones (wide <= KEPT_PARAMS). Inline: most players of most frames write
    // only this, for the few parameters of their run that the frame refreshed.
    static void writeWideRunBut(uint8_t skipped, const PlayParam* params, uint8_t* to, size_t wide)
    {
        for (unsigned todo = ((1u << wide) - 1) & ~unsigned{skipped}; todo; todo &= todo - 1) {
            const int i = std::countr_zero(todo);
            const uint16_t output = params[i].output;
            to[2 * i] = static_cast<uint8_t>(output >> 8);
            to[2 * i + 1] = static_cast<uint8_t>(output);
        }
    }
    void writeOutputTapsBut(uint8_t skipped);
    // The shapes of an output run that writeOutputTaps writes without its entries: each
    // parameter in turn from the run's first channel, as two bytes (coarse first) or one.
    enum OutputRunShape : uint8_t
    {
        MappedRun = 0,
        WideRun = 1,
        NarrowRun = 2,
    };
    static OutputRunShape shapeOf(const OutputTapRun& entries);
    // After a change of the parameters, the run or the single taps: m_wideRunOnly anew.
    void noteOutputLayout();
    void addOutputTap(uint8_t* to, PlayFixElement** writer, uint16_t param, bool highByte);
    // The run's taps become single taps.
    void spillOutputRun();
    // Whether the run writes the byte at the address.
    bool runWrites(uintptr_t address) const;

    // A channel byte the player writes outside a run: where (an address in 48 bits, as
    // the channels keep theirs), from which parameter of the array, and which byte of its
    // output.
    struct OutputTap
    {
        uint64_t to : 48;
        uint64_t param : 15;
        uint64_t highByte : 1;
    };
    static_assert(sizeof(OutputTap) == 8, "eight taps a cache line");

    // Line 0 (after the virtual table and m_dali): all that every frame reads of the
    // player. A player is a few lines long and a frame after a pause finds each of them
    // in memory: a field here instead of further down is a line fewer per player per
    // frame.
    bool m_hueTableDone = false;
    bool m_emitterCacheFilled = false;
    // How many of m_inlineMasters are set; MASTERS_OUT_OF_LINE when they are not all the
    // masters.
    static constexpr uint8_t MASTERS_OUT_OF_LINE = 0xFF;
    uint8_t m_inlineMasterCount = 0;
    // Whether m_emitterIds has any id: a look asks for every element it lays, and a
    // fixture type without hue tables lists none.
    bool m_listsEmitters = false;
    // Whether m_outputTaps has any tap.
    bool m_hasOutputTaps = false;
    // How the output run maps parameters to channels (OutputRunShape): most patch records
    // send each parameter in turn, coarse byte first, which a frame writes without reading
    // the entries.
    uint8_t m_outputRunShape = 0;
    uint16_t m_elementFlags = 0;
    // The parameters the frames skip, bit i for parameter i: each was steady and kept its
    // frame (PlayParam::keepsItsFrame) with m_keptPlayback as its winner's playback, and
    // nothing has changed it since (a change of the parameter clears its bit, one of the
    // layout, the fixture or the taps all bits). While that playback stays at or after
    // m_keptFrom, the latest of their winners' starts, each frame would leave them as they
    // are, with their channel bytes as the taps last wrote them: the frame reads none of
    // their memory.
    uint8_t m_keptParams = 0;
    // The parameters among the first KEPT_PARAMS that the last frame left steady (bit i
    // for parameter i, the kept ones included): the prefetch steps ask for no second line
    // of them. A bit goes with the parameter's kept bit, so that after a change the steps
    // ask for its lines.
    uint8_t m_steadyParams = 0;
    // Bit i for each of the first PREFETCHED_PARAMS parameters, kept by relink.
    uint8_t m_prefetchedParams = 0;
    // How many parameters the output run sends, each in turn as two bytes, when that is
    // all the player writes (a wide run within its parameters, no single taps, no more
    // parameters than KEPT_PARAMS): a frame then writes them by the bits of those it did
    // not skip. 0 otherwise. Kept by noteOutputLayout.
    uint8_t m_wideRunOnly = 0;
    int32_t m_fixtureLevel = 0x10000;
    int32_t m_virtualIntensityLevel = 0x10000;
    Params m_params;
    // m_setups.data(), kept by relink(): the parameters whose winner runs an effect write
    // their set-up records every frame, and the array's own header lies on the next line.
    PlayParam::Setup* m_setupData = nullptr;
    static void moveLayoutRevision() { s_layoutRevision.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> s_layoutRevision{0};

    // Line 1: the start the kept parameters wait for, the size of the output run and the
    // first masters again, so that the intensity of every frame reads their levels here
    // instead of from the list's own storage elsewhere in memory, the kept parameters'
    // playback, and the output run itself: all of the player's writing of its channels
    // but the entries of an irregular run.
    int32_t m_keptFrom = 0;
    // How many entries the output run has (m_outputRun's): the end of the entries, kept
    // as a count on this line rather than as a pointer on the next, which the frame would
    // otherwise read for every player.
    uint32_t m_outputRunEntries = 0;
    static constexpr size_t INLINE_MASTERS = 4;
    const GroupFader* m_inlineMasters[INLINE_MASTERS] = {};
    PlaybackBase* m_keptPlayback = nullptr;
    // The run of output channels this player writes after each refresh: the first
    // channel's byte and the shared entries (m_outputRun's).
    uint8_t* m_outputRunTo = nullptr;
    const OutputTapEntry* m_outputRunBegin = nullptr;
    // Line 2: the element id and the curves, which only the set-up reads, the id for the
    // change hook (reportedIdOf), kept as the fixture element is set, and the emitter
    // channels of the fixture type.
    uint32_t m_elementId;
    const PlayCurves* m_curves;
    int32_t m_reportedId = -1;
    std::bitset<256> m_emitterIds;
    PlayParam* m_direct[4] = {nullptr, nullptr, nullptr, nullptr};
    // The parameters the derived computations read, found once per layout.
    PlayParam* m_temperature = nullptr;
    PlayParam* m_amber = nullptr;
    PlayParam* m_white = nullptr;
    PlayParam* m_warmWhite = nullptr;
    PlayParam* m_coolWhite = nullptr;
    PlayParam* m_hue = nullptr;
    PlayParam* m_saturation = nullptr;
    PlayParam* m_brightness = nullptr;
    // What the frame does not read of the parameters, at the same positions.
    Setups m_setups;
    std::shared_ptr<const OutputTapRun> m_outputRun;
    PlayFixElement** m_outputRunWriters = nullptr;
    // The taps outside the run (a second patch record, a run split by a change), from the
    // playback arena, and per tap the channel's record of its writer.
    std::vector<OutputTap, PlaybackArenaAllocator<OutputTap>> m_outputTaps;
    std::vector<PlayFixElement**> m_outputTapWriters;
    Archive::ConstObjectPtr<FixtureElement> m_fixel;
    Archive::ConstObjectPtr<FixtureModel> m_model;
    std::vector<GroupFader*> m_masters;
    // Per emitter channel of the fixture type: its id and level for the current colour,
    // sized when the player is built and filled at most once a frame.
    std::vector<std::pair<uint32_t, uint8_t>> m_emitterLevels;
    int32_t m_lumaWeights[3] = {19595, 38470, 7471};
};
