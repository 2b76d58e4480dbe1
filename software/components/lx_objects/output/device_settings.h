#pragma once

#include <cstdint>

class InStream;
class OutStream;

// Settings records that controllers and remote devices share.

// One GPIO input. Thresholds are in tenths of a volt: a stored 50 shows as 5.0.
struct GpioInputConfig
{
    enum Type : uint8_t
    {
        Analog = 0,
        Digital = 1,
        ContactClosure = 2,
    };

    uint8_t type = ContactClosure;
    uint8_t lowThreshold = 0;
    uint8_t highThreshold = 50;

    // Three bytes: type, low, high.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const GpioInputConfig&) const = default;
};

// Brightness and time-outs of a touch display, as touch-panel controllers and touch
// stations keep them. Time-outs in minutes.
struct DisplaySettings
{
    uint8_t normalBrightness = 50;
    uint8_t inactiveBrightness = 25;
    int32_t inactiveTimeout = 1;
    int32_t offTimeout = 3;
    uint8_t displayFlagA = 1;
    uint8_t displayFlagB = 1;

    bool operator==(const DisplaySettings&) const = default;
};
