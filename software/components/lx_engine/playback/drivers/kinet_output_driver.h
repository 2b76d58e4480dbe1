#pragma once

#include <cstdint>

#include "playback/drivers/output_driver.h"

// KiNET: one universe per power supply and port (key supply * 16 + port). Its record holds
// the supply's protocol version (66), whether it is Chromasic (67), the port (68), the
// supply's id (69) and IP address (71), and the levels from byte 75; a universe whose
// supply is not stored sends nothing.
class KinetOutputDriver : public UniverseBasedOutputDriver
{
public:
    using UniverseBasedOutputDriver::UniverseBasedOutputDriver;
    uint16_t addressKind() const override { return UniverseAddress::Kinet; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;
};
