#pragma once

#include <array>
#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The project's five Ethernet input sources. This object only keeps, copies and streams
// them; what a kind stands for is for their users.
class EthernetSources : public Archive::PersistentClass<EthernetSources, 106, "EthernetSources", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 5;
    static constexpr unsigned SOURCE_COUNT = 5;
    // 224.0.0.1.
    static constexpr uint32_t DEFAULT_ADDRESS = 0xE0000001u;

    struct Source
    {
        uint8_t kind = 0;
        // IPv4, most significant byte first in dotted notation.
        uint32_t address = DEFAULT_ADDRESS;
        uint16_t port = 0;
        bool operator==(const Source&) const = default;
    };

    EthernetSources() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::array<Source, SOURCE_COUNT> sources{};
};
