#pragma once

#include <cstdint>

#include "playback/drivers/output_driver.h"

// Art-Net: one universe per 15-bit port-address; its record holds the port-address at
// byte 66 and the 512 levels from byte 68.
class ArtNetOutputDriver : public UniverseBasedOutputDriver
{
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    uint16_t addressKind() const override { return UniverseAddress::ArtNet; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;
};
