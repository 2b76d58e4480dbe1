#pragma once

#include <cstdint>

struct Lkel;

// The state of one function of one fixture element in the look editor, and its exchange
// with stored look elements.
struct ParamState
{
    static constexpr uint16_t UNSET = 0xFFFF;

    enum Flag : uint16_t
    {
        InLook = 0x1,
        EffectSet = 0x2,
        Released = 0x4,
    };

    ParamState() = default;

    // Back to unset; `extra` is kept.
    void reset();
    // Fills a reset state from a look element.
    void fromLkel(const Lkel& lkel);
    // The state as a look element; the flags are not written.
    void toLkel(uint16_t elementId, uint8_t functionId, Lkel& lkel) const;

    bool isUnset() const { return value == UNSET && flags == 0; }
    bool inLook() const { return flags & InLook; }

    uint16_t value = UNSET;
    uint16_t flags = 0;
    uint32_t editCode = 0;
    uint32_t effectKind = 0;
    uint32_t effectSize = 0;
    uint32_t effectPeriod = 0;
    uint32_t effectOffset = 0;
    uint32_t elementPeriod = 0;
    uint16_t offsetMode = 0;
    uint16_t modeBits = 0;
    uint8_t invert = 0;
    uint8_t option = 0;
    uint8_t extra = 0;
};

// The marker element that releases a function of an element.
void makeReleaseLkel(uint16_t elementId, uint8_t functionId, Lkel& lkel);
