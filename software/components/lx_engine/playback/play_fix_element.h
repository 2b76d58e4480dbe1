#pragma once

#include <cstdint>

#include <QString>

class PlaybackBase;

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
};

// The player of one fixture element: it holds the element's parameters with their play
// elements and computes their output each frame. The engine core walks the players for
// the operations below; until the players carry parameters these change nothing.
class PlayFixElement
{
public:
    explicit PlayFixElement(uint32_t elementId) : m_elementId(elementId) {}
    PlayFixElement(const PlayFixElement&) = delete;
    PlayFixElement& operator=(const PlayFixElement&) = delete;

    uint32_t elementId() const { return m_elementId; }

    // Recomputes the output values of every parameter (each frame, under the global
    // value mutex).
    void refresh() {}
    // Drops the playback's elements at once.
    void removePlayback(const PlaybackBase*) {}
    // Releases the playback's elements at the time with the fade.
    void releasePlayback(const PlaybackBase*, int64_t, int32_t) {}
    // Drops every intensity master the element follows.
    void clearMasters() {}
    // Moves the playback's elements to the front of their equal-priority groups.
    void raisePlayback(const PlaybackBase*) {}

    // The parameter with exactly this id: false, leaving the output untouched, when the
    // player has no such parameter.
    bool elementOutput(int32_t /*parameterId*/, ElementOutput& /*output*/) const { return false; }
    bool daliElementOutput(int32_t /*parameterId*/, DaliElementOutput& /*output*/) const { return false; }
    // Cleared when the player has no such parameter.
    void describeParameter(int32_t /*parameterId*/, ParameterDescription& output) const { output = ParameterDescription(); }

private:
    uint32_t m_elementId;
};
