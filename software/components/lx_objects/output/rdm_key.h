#pragma once

#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// An RDM identity that a fixture type answers to. Ordered by manufacturer, then device
// model, then personality.
struct RdmKey : Archive::PersistentValue<297, "RdmKey">
{
    RdmKey() = default;
    RdmKey(uint16_t manufacturerId, uint16_t deviceModelId, uint8_t personality)
        : manufacturerId(manufacturerId), deviceModelId(deviceModelId), personality(personality)
    {
    }

    // The fields inside the key's frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const RdmKey&) const = default;
    auto operator<=>(const RdmKey&) const = default;

    // ESTA manufacturer id.
    uint16_t manufacturerId = 0xFFFF;
    uint16_t deviceModelId = 0xFFFF;
    uint8_t personality = 0xFF;
};
