#pragma once

#include <cstdint>

// The DALI fade-time codes 0-15 and the durations they stand for. Pure; any thread.
namespace Dali {

// The code of a duration in 10 ms units: the first threshold of the code table that is
// not below the duration (15 for anything above the last threshold).
uint8_t fadeTimeCode(int64_t centiseconds);

// The fade time of a code in seconds; 0 for code 0 and any value above 15.
float fadeTimeSeconds(uint32_t code);

} // namespace Dali
