#pragma once

#include <cstdint>

namespace Dali {

// The type of a DALI forward frame, by its length in bits. The project keeps DALI groups
// per frame type because control gear and control devices number their groups apart; the
// DALI controller works in one of the first two. A stream may carry any byte here.
enum class FrameType : uint8_t
{
    ControlGear = 16,   // ballasts: groups 0-15
    ControlDevice = 24, // input devices: device groups 0-31
    Wide = 25,          // the 25-bit frames of the quiescent-mode commands
    Short20 = 20,
};

} // namespace Dali
