#pragma once

#include <cstdint>

// Takes the white part out of an RGB colour for emitters with a white channel: white is
// the smallest of the three, redGreenMinimum the smaller of red and green (the base of
// an amber part). With subtract set, white is taken off each of red, green and blue.
// Returns white.
uint8_t splitWhite(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& white, uint8_t& redGreenMinimum,
                   bool subtract);
