#pragma once

#include <compare>
#include <cstdint>

#include "archive/persistent_class.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// Another maker's device model (an id of the external device table) and the number that
// tells several devices of the model apart.
struct ThirdPartyDeviceKey : Archive::PersistentValue<753, "ThirdPartyDeviceKey">
{
    static constexpr uint16_t NO_MODEL = 0xFFFF;

    uint16_t modelId = NO_MODEL;
    uint8_t number = 0;

    // Unframed: model id (uint16), number (uint8).
    void read(InStream& in) { in >> modelId >> number; }
    void write(OutStream& out) const { out << modelId << number; }

    bool operator==(const ThirdPartyDeviceKey&) const = default;
    auto operator<=>(const ThirdPartyDeviceKey&) const = default;
};
