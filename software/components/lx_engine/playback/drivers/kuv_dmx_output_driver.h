#pragma once

#include <cstdint>

#include "playback/drivers/reduced_width_output_driver.h"

// KUV DMX: one universe per remote device; its record holds the device at byte 66 and the
// levels from byte 68.
class KuvDmxOutputDriver : public ReducedWidthOutputDriver
{
public:
    explicit KuvDmxOutputDriver(int32_t controllerId);
    uint16_t addressKind() const override { return UniverseAddress::KuvDmx; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;
};
