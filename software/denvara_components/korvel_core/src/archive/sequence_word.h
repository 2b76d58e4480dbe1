#pragma once

#include <cstdint>

namespace Archive {

// The 32-bit sequence word of a slot: bits 0-23 count the committed changes of the
// slot and wrap within those bits; bits 24-31 count the objects ever added there,
// so that a reused ObjectId is told apart from its predecessor.
namespace SequenceWord {

constexpr uint32_t ChangeMask = 0x00FFFFFFu;
constexpr uint32_t GenerationMask = 0xFF000000u;
constexpr uint32_t GenerationStep = 0x01000000u;
// The word of the first object ever added to a slot.
constexpr uint32_t FirstAddition = 0x01000001u;

constexpr uint32_t changes(uint32_t word) { return word & ChangeMask; }
constexpr uint32_t generation(uint32_t word) { return word >> 24; }

// The word after `count` more changes of the same object.
constexpr uint32_t advanced(uint32_t word, uint32_t count = 1)
{
    return (word & GenerationMask) | ((word + count) & ChangeMask);
}

// The word of a new object added where `word` was: one more change and one more generation.
constexpr uint32_t nextAddition(uint32_t word)
{
    return ((word + GenerationStep) & GenerationMask) | ((word + 1) & ChangeMask);
}

// Each part of `later` minus the same part of `earlier`, within the part's width.
constexpr uint32_t changeDistance(uint32_t later, uint32_t earlier) { return (later - earlier) & ChangeMask; }
constexpr uint32_t generationDistance(uint32_t later, uint32_t earlier)
{
    return (generation(later) - generation(earlier)) & 0xFFu;
}

static_assert(nextAddition(0) == FirstAddition);
static_assert(advanced(0x01FFFFFFu) == 0x01000000u);
static_assert(nextAddition(0xFF000005u) == 0x00000006u);

} // namespace SequenceWord
} // namespace Archive
