#pragma once

#include <cstdint>

class TriggerEvent;

// Readers of the levels and times that trigger actions take either from their stored
// parameters or from a captured variable of the firing event. Each failure is logged
// (category 5, severity 2) with the action's name, and the caller ends its action.
namespace ActionValues {

// A stored variable index that names no captured variable.
constexpr uint16_t NO_VARIABLE = 0xFFFF;
// A stored level percentage that asks for the level variable.
constexpr uint8_t LEVEL_FROM_VARIABLE = 255;

// The level as 16.16 (level) and as a byte (levelByte). A stored percentage other than 255
// is used as it is, unclamped; 255 reads the variable (also when its index is 0xFFFF, which
// then fails as a missing variable) as a fraction clamped to 0..1.
bool readLevel(const TriggerEvent& event, uint8_t levelPercent, uint16_t levelVariable, int32_t& level,
               uint8_t& levelByte, const char* actionName);

// A time in 10 ms units from the captured variable at index: an integer counts seconds,
// anything else is read as a real number of seconds that must not be negative. timeName
// is "fade" or "delay".
bool variableTime(const TriggerEvent& event, int32_t& time, uint16_t index, const char* timeName,
                  const char* actionName);

// A stored time in milliseconds (cut to 10 ms units toward zero), or the variable's when
// the index names one.
bool readTime(const TriggerEvent& event, int32_t storedMilliseconds, uint16_t index, const char* timeName,
              const char* actionName, int32_t& time);

} // namespace ActionValues
