#pragma once

// The name that the DALI device type names give type 255, a device whose type is not
// known.
inline constexpr const char* unknownDaliTypeName = "???";
