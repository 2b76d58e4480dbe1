#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "dali/dali_output_record.h"
#include "playback/play_el.h"
#include "playback/play_fix_element.h"

struct DaliEl;

// A fading DALI arc level on one parameter of a DALI fixture element. The DALI device
// fades by itself: the element only follows the fade so that the simulation shows it, and
// contributes nothing once released.
class DaliPlayEl : public PlayElHvs
{
public:
    static PlayElPtr create(PlaybackBase* playback, uint32_t key);

    // From one value of a DALI value table: the level and its fade-time code (255 none).
    void initialise(int32_t parameterKind, PlayParam& param, uint8_t level, uint8_t fadeCode, int32_t now);
    bool refresh(PlayParam& param);

    uint8_t targetLevel = 0;
    uint8_t startLevel = 0;

protected:
    DaliPlayEl(PlaybackBase* playback, uint32_t key) : PlayElHvs(PlayElKind::Dali, playback, key) {}
    ~DaliPlayEl() = default;
    friend class PlayEl;
};

// The player of a fixture element driven over DALI. Its parameters are computed like any
// other player's, for the simulation and the live views, but its light leaves the engine
// as DALI output records, one per DALI patch of the element, when a playback sends a DALI
// value table, and again when the intensity masters move the sent level.
class DaliPlayFixElement : public PlayFixElement
{
public:
    // What a DALI patch of the element drives.
    enum ColourType : uint8_t
    {
        PlainLevel = 0,
        XyColour = 1,
        ColourTemperature = 2,
        Rgbwaf = 3,
        NoColour = 255,
    };
    struct Target
    {
        int32_t universeAddress = 0; // its low byte is the interface written into records
        uint8_t daliAddress = 0;
        int32_t patchPoint = 0;
        uint8_t colourType = NoColour;
        uint8_t parameterId = 255; // 255: the colour type decides
    };
    // The steady clock in nanoseconds; replaceable for tests.
    using Clock = int64_t (*)();
    static constexpr int64_t FOLLOW_INTERVAL_NS = 250'000'000;

    DaliPlayFixElement(const Archive::ConstObjectPtr<FixtureElement>& fixel, uint32_t elementId,
                       const PlayCurves* curves = nullptr);

    // Lays the parameters out (as PlayFixElement::rebuild) and reads which parameters each
    // patch point of the element serves.
    void rebuildDali();

    void addTarget(int32_t universeAddress, uint8_t daliAddress, int32_t patchPoint);
    void removeTarget(int32_t universeAddress, uint8_t daliAddress, int32_t patchPoint);
    const std::vector<Target>& targets() const { return m_targets; }
    // The parameter ids (bit per id) that the patch point's channels serve.
    uint64_t patchPointParameters(int32_t patchPoint) const;

    // Sends a DALI value table; a fade override of 0-15 replaces the table's code.
    void sendValues(const DaliEl& values, int fadeOverride = -1);
    // The records of a table for every target, in target order.
    std::vector<DaliOutput::Record> buildFrames(const DaliEl& values, int fadeOverride = -1) const;
    // The per-frame step after the parameters' refresh: follows the masters.
    void followMasters();

    uint8_t lastLevel() const { return m_lastLevel; }
    uint8_t lastScaledLevel() const { return m_lastScaledLevel; }

    static void setClock(Clock clock);
    static int64_t now();

private:
    void post(const DaliOutput::Record& record) const;

    std::map<int32_t, uint64_t> m_patchPointParameters;
    int32_t m_fixtureId = -1;
    std::vector<Target> m_targets;
    uint8_t m_lastLevel = 0;
    uint8_t m_lastScaledLevel = 0;
    int64_t m_fadeEnd = 0;
    int64_t m_lastSend = 0;
};
