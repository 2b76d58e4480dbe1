#pragma once

#include <cstdint>

// The dimming curves a DALI frame can ask its level to go through before it is sent.
// Pure; any thread.
namespace Dali {

enum DimmingCurve : uint8_t
{
    LinearDimmingCurve = 0,
    LogarithmicDimmingCurve = 1,
};

// The arc level of an 8-bit level on the curve: curve 0 gives the level itself, curve 1
// the DALI logarithmic table (0 stays 0; no other level gives 255). No other curve has a
// conversion: asking for one is a programming error that ends the process, so callers
// holding a curve from outside check it with isKnownDimmingCurve first.
uint8_t convertDimmingCurve(uint8_t level, uint8_t curve);
bool isKnownDimmingCurve(uint8_t curve);

} // namespace Dali
