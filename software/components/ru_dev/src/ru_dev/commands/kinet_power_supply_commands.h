#pragma once

#include <cstdint>

#include "korvel_widgets/commands/archive_command.h"

// The IPv4 address (host order, 0 for none) of a KiNET power supply. Refuses, with a
// message, an address whose host part is zero and an address another supply uses.
class SetKinetPowerSupplyAddressCommand : public ArchiveCommand
{
public:
    SetKinetPowerSupplyAddressCommand(uint32_t supplyId, uint32_t address);

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

    // Whether the address has a non-zero host part by its class (A, B, C; the whole
    // address for the others). 0 passes: it means no address.
    static bool hasHostPart(uint32_t address);

private:
    void swap();

    uint32_t m_supplyId;
    uint32_t m_address;
};
