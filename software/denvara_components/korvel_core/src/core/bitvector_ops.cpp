#include "core/bitvector_ops.h"

#include "os/failed_check.h"

namespace BitvectorDetail {

// Whether the bit can be addressed, growing the vector to it when allowed.
bool coverBit(bitvector& bits, uint32_t index, bool grow)
{
    if (index < bits.size())
        return true;
    // index + 1 would wrap to 0 for the "none" marker.
    if (!grow || index == BITVECTOR_NO_BIT)
        return false;
    bits.resize(bitvector::size_type(index) + 1);
    return true;
}

} // namespace BitvectorDetail

bitvector makeBitvector(uint32_t bitCount, uint32_t bit)
{
    bitvector bits(bitCount);
    if (bit != BITVECTOR_NO_BIT) {
        KORVEL_REPORT_ASSERT(bit < bitCount);
        if (bit < bitCount)
            bits.set(bit);
    }
    return bits;
}

bool setBit(bitvector& bits, uint32_t index, bool grow)
{
    if (!BitvectorDetail::coverBit(bits, index, grow))
        return false;
    bits.set(index);
    return true;
}

bool flipBit(bitvector& bits, uint32_t index, bool grow)
{
    if (!BitvectorDetail::coverBit(bits, index, grow))
        return false;
    bits.flip(index);
    return true;
}

bool resetBit(bitvector& bits, uint32_t index)
{
    if (index >= bits.size())
        return false;
    bits.reset(index);
    return true;
}
