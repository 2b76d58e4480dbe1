#include "dali/dali_fade_time.h"

#include <array>

namespace DaliFadeTimeTables {
// Upper bounds, in 10 ms units, of codes 0-14.
constexpr std::array<int64_t, 15> CODE_THRESHOLDS = {69,   99,   139,  199,  279,  399,  559, 799,
                                                     1129, 1599, 2259, 3199, 4519, 6399, 9049};
constexpr std::array<float, 16> CODE_SECONDS = {0.0f,  0.7f,  1.0f,  1.4f,  2.0f,  2.8f,  4.0f,  5.6f,
                                                8.0f,  11.3f, 16.0f, 22.6f, 32.0f, 45.2f, 64.0f, 90.5f};
} // namespace DaliFadeTimeTables

uint8_t Dali::fadeTimeCode(int64_t centiseconds)
{
    using namespace DaliFadeTimeTables;
    for (std::size_t code = 0; code < CODE_THRESHOLDS.size(); ++code) {
        if (CODE_THRESHOLDS[code] >= centiseconds)
            return uint8_t(code);
    }
    return 15;
}

float Dali::fadeTimeSeconds(uint32_t code)
{
    return code < DaliFadeTimeTables::CODE_SECONDS.size() ? DaliFadeTimeTables::CODE_SECONDS[code] : 0.0f;
}
