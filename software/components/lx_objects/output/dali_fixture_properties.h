#pragma once

#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The settings that DALI commissioning stores in a fixture's control gear, each through
// its own DALI command.
struct DaliFixtureProperties : Archive::PersistentValue<199, "DaliFixtureProperties">
{
    // The fields inside the value's frame; older layouts inside the frame are read and
    // what they held beyond these fields is dropped.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliFixtureProperties&) const = default;

    uint8_t minLevel = 0;
    uint8_t maxLevel = 254;
    uint8_t powerOnLevel = 1;
    uint8_t failureLevel = 255;
    uint8_t fadeTime = 0;
    uint8_t fadeRate = 7;
    // Emergency gear only, and only stored when prolongEnabled.
    uint8_t prolongTime = 0;
    bool prolongEnabled = false;
    // Kelvin.
    uint32_t minColourTemperature = 2500;
    uint32_t maxColourTemperature = 7000;
};
