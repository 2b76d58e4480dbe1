#pragma once

#include <cstdint>

// The kinds of use that the working folder's resource table counts per resource, as bit
// masks. A save for a controller takes along every resource in use for one of the kinds
// in the project's upload mask.
namespace ResourceUse {
inline constexpr uint32_t BackgroundImages = 0x2;
inline constexpr uint32_t MediaFiles = 0x4;
inline constexpr uint32_t AdjustmentAndCompositionResources = 0x10;
inline constexpr uint32_t TouchPageTemplates = 0x20;
inline constexpr uint32_t DmxRecordings = 0x40;
inline constexpr uint32_t FixtureDefinitions = 0x80;
} // namespace ResourceUse
