#pragma once

#include <array>
#include <cstdint>

#include "programming/lkel.h"
#include "programming/seeded_random.h"

class ColourGradient;
class ElementTargetSet;
class FixtureModelElement;
struct EntryChannels;
class LookAccumulator;
class TimelineFragment;
struct LookSequence;

// Kind 9 (Brimstone, Flicker, Nebula): every element flickers while its colour wanders
// through a gradient. The playback engine runs the flicker: each element gets one flicker
// element on its intensity, carrying a 16-bit seed and four profile bytes, and references
// to one colour sequence sampled from the gradient on its colour channels.
class FlickerPreset
{
public:
    // How many colours the sequence samples from the gradient.
    static constexpr uint32_t COLOUR_SAMPLES = 20;
    // Word 2 bits 5-12: the seed's bits 4-11.
    static constexpr uint32_t SEED_MIDDLE_MASK = 0xFFu << 5;

    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const EntryChannels& channels,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // The position of sample j of count, over the whole gradient or only its upper half.
    static uint16_t samplePosition(uint32_t j, uint32_t count, bool upperHalf);
    // The cyan, magenta, yellow and colour-temperature lists of count samples, rescaled so
    // that the brightest sample is at full level; that brightness (16.16, at least 1) goes
    // to maximumBrightness.
    static LookSequence colourSequence(const ColourGradient& gradient, bool upperHalf, uint32_t count,
                                       uint32_t& maximumBrightness);
    // Bits 0-3 of the seed into word 1 bits 12-15, bits 4-11 into word 2 bits 5-12, bits
    // 12-15 into word 2 bits 16-19.
    // Inline: every flicker element packs one, and a call would keep the element in memory
    // while it is built.
    static void packSeed(Lkel& element, uint16_t seed)
    {
        element.setNibbleBits(uint8_t(seed & 0xFu));
        element.words[2] = (element.words[2] & ~SEED_MIDDLE_MASK) | (uint32_t(seed >> 4) & 0xFFu) << 5;
        element.setSubIndexLowNibble(uint8_t(seed >> 12));
    }
    static uint16_t unpackSeed(const Lkel& element);

    uint32_t lookFlags = 0;
    // Half the flicker duration (ms).
    int32_t firstFxValue = 0;
    // The seed of the next element; a draw of 65536 reaches the element as 0.
    uint32_t seed = 0;
    bool sharedSeed = false;
    std::array<uint16_t, 4> profile{};
    uint32_t colourCount = COLOUR_SAMPLES;
    uint32_t maximumBrightness = 1;
    int32_t sequenceIndex = 0;
    MinstdDraws random{1};

private:
    void buildColourSequence(const ColourGradient& gradient, bool upperHalf, LookAccumulator& accumulator);
};
