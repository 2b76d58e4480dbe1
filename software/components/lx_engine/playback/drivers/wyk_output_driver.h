#pragma once

#include <cstdint>

#include "playback/drivers/reduced_width_output_driver.h"

// WYK DMX and WYK SDI: one universe per remote device and port (key device * 256 + port),
// sent in blocks of 512 levels; each record holds the device (66), the port (68), the
// block (70) and the block's levels from byte 72.
class WykOutputDriver : public ReducedWidthOutputDriver
{
public:
    // Kind UniverseAddress::WykDmx or UniverseAddress::WykSdi.
    WykOutputDriver(int32_t controllerId, uint16_t kind);
    uint16_t addressKind() const override { return m_dmx ? UniverseAddress::WykDmx : UniverseAddress::WykSdi; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;

private:
    bool m_dmx;
};
