#pragma once

#include <cstdint>

#include "playback/drivers/reduced_width_output_driver.h"

// The controller's own DMX ports, numbered from 0 without gaps (a missing port sends
// zeros); each record holds the port at byte 66 and the levels from byte 68.
class DmxOutputDriver : public ReducedWidthOutputDriver
{
public:
    explicit DmxOutputDriver(int32_t controllerId);
    uint16_t addressKind() const override { return UniverseAddress::Dmx; }
    bool universeKey(const UniverseAddress& address, uint32_t& key) const override;
    bool flush() override;
    uint32_t portCount() const { return m_portCount; }

protected:
    void entriesChanged() override { m_portCount = static_cast<uint32_t>(m_entries.size()); }

private:
    uint32_t m_portCount = 0;
};
