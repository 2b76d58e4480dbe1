#include "dali/dali_white_amber.h"

#include <algorithm>

void Dali::extractWhiteAmber(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& white, uint8_t& amber,
                             bool subtractWhite)
{
    amber = std::min(red, green);
    white = std::min({red, green, blue});
    if (subtractWhite && white != 0) {
        red = uint8_t(red - white);
        green = uint8_t(green - white);
        blue = uint8_t(blue - white);
    }
}
