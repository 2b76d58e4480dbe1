#pragma once

#include <cstdint>

namespace Dali {

// Splits the white and amber parts out of a colour for devices that have white or amber
// channels of their own: amber is the smaller of red and green, white the smallest of the
// three. With subtractWhite the white part is taken out of red, green and blue, so the
// colour and the white channel together give the same light. Pure; any thread.
void extractWhiteAmber(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& white, uint8_t& amber,
                       bool subtractWhite);

} // namespace Dali
