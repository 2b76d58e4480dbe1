#pragma once

#include <cstdint>
#include <span>

#include "output/universe_address.h"

class FixtureModel;

// The product limits that creating commands test in prepare(), beside the array
// capacities: touch devices, eDMX outputs, universes of the output kinds the application
// creates, and what a fixture of a type needs. Each answers true when the objects fit;
// otherwise it has told the user why in a modal message box over the active window
// (except for an unsupported universe kind, refused silently) and answers false. None
// changes the project.
namespace ZelvoOperations {

inline constexpr uint64_t TOUCH_DEVICE_LIMIT = 32;
inline constexpr uint64_t EDMX_OUTPUT_LIMIT = 20;

bool checkTouchDeviceCapacity(uint64_t count);
bool checkEdmxOutputCapacity(uint64_t count);
bool checkUniverseCapacity(uint16_t addressKind, uint64_t count);
bool checkUniverseListCapacity(std::span<const UniverseAddress> addresses);
// Fixtures, their instances and elements, and the type's default group when the project
// has none yet, stopping at the first refusal.
bool checkFixtureCapacity(uint64_t count, const FixtureModel& fixtureModel);
// How many fixture numbers are free, counting no further than `needed`.
uint64_t freeFixtureNumbers(uint64_t needed);
// Whether `needed` new fixtures can each take a free number, counting `released` numbers
// that the same edit frees first.
bool checkFreeFixtureNumbers(uint64_t needed, uint64_t released = 0);

} // namespace ZelvoOperations
