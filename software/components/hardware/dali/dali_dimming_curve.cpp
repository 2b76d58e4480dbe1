#include "dali/dali_dimming_curve.h"

#include <array>
#include <cmath>

#include "os/failed_check.h"

namespace DaliDimmingCurveTable {

// Entry v: 1 + (253 / 3) * (log10(100 * v / 254) + 1), rounded; entry 0 is 0.
std::array<uint8_t, 256> makeLogarithmicTable()
{
    std::array<uint8_t, 256> table{};
    for (int v = 1; v < 256; ++v)
        table[size_t(v)] = uint8_t(std::lround(1.0 + (253.0 / 3.0) * (std::log10(100.0 * v / 254.0) + 1.0)));
    return table;
}

const std::array<uint8_t, 256>& logarithmicTable()
{
    static const std::array<uint8_t, 256> table = makeLogarithmicTable();
    return table;
}

} // namespace DaliDimmingCurveTable

bool Dali::isKnownDimmingCurve(uint8_t curve)
{
    return curve == LinearDimmingCurve || curve == LogarithmicDimmingCurve;
}

uint8_t Dali::convertDimmingCurve(uint8_t level, uint8_t curve)
{
    switch (curve) {
    case LinearDimmingCurve:
        return level;
    case LogarithmicDimmingCurve:
        return DaliDimmingCurveTable::logarithmicTable()[level];
    default:
        fatalError("Unhandled DimmingCurve conversion", __LINE__, __FILE__);
    }
}
