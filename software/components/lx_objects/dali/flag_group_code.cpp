/*
 * Packs the first 32 flags into a word and tests its masks in priority order: bits 1 and 4
 * together (0x12) give 2.
 */
#include "dali/flag_group_code.h"

uint8_t flagGroupCode(const bitvector& flags)
{
    uint32_t word = 0;
    for (std::size_t bit = 0; bit < 32 && bit < flags.size(); ++bit) {
        if (flags.test(bit))
            word |= 1u << bit;
    }
    if (word & 0x10)
        return 2;
    if (word & 0x60)
        return 3;
    if (word & 0x0E)
        return 1;
    if (word & 0x01)
        return 0;
    // Also reached when only bits from 7 up are set.
    return 255;
}
