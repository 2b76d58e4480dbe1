/*
 * Splits a colour by two nested minimums, changing the channels only on request.
 */
#include "core/split_white.h"

#include <algorithm>

uint8_t splitWhite(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& white, uint8_t& redGreenMinimum,
                   bool subtract)
{
    // Taken before subtraction: 200, 120, 50 gives 120 and white 50.
    redGreenMinimum = std::min(red, green);
    white = std::min(redGreenMinimum, blue);
    if (subtract && white != 0) {
        red = uint8_t(red - white);
        green = uint8_t(green - white);
        blue = uint8_t(blue - white);
    }
    return white;
}
