#pragma once

#include <cstdint>

#include "playback/drivers/output_driver.h"

// sACN: one universe per universe number (0 to 63998); its record holds the number at
// byte 66 and the 512 levels from byte 68.
class SacnOutputDriver : public UniverseBasedOutputDriver
{
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    uint16_t addressKind() const override { return UniverseAddress::Sacn; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;
};
