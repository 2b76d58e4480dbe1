#pragma once

#include <cstdint>

#include "dali/dali_macro.h"

class TriggerEvent;
class TriggerManager;
struct TriggerActionData;

// The DALI actions (Set Level, Recall Scene, Command, Start and Stop Emergency Test): each
// sends the frame it stores, with the address and single values that the firing event's
// captured variables replace, to the live output. No DALI bus is driven from here.

// One value of the frame that a captured variable may replace: a row of a fixed table.
struct DaliParameter
{
    using Setter = void (*)(DaliMacro& frame, uint32_t value);

    // As the action's log lines name it.
    const char* name;
    // The slot of the action's parameters that holds the variable's index.
    int variableSlot;
    // Accepted values, compared as unsigned 32-bit numbers.
    uint32_t minimum;
    uint32_t maximum;
    // Writes an accepted value into the frame by the frame's kind.
    Setter set;
    // Whether an accepted 255 is written as 254 (255 is the DALI "no change" level).
    bool capAt254;
    // Its bit in the action's channel mask (masked values only) and what is written,
    // as it stands, when that bit is clear.
    int32_t channelBit;
    uint32_t valueWhenClear;
};

// One running DALI action: the frame being built and what it is built from.
struct DaliActionRun
{
    DaliMacro frame;
    const TriggerEvent& event;
    const TriggerActionData& data;
    const char* actionName;
};

// CIE 1931 xy of a colour given as red, green and blue bytes, scaled to 0-65535: the
// sRGB-to-XYZ matrix applied to the bytes as they are (no gamma decoding), single-precision
// results; 0, 0 for black.
struct DaliChromaticity
{
    uint16_t x = 0;
    uint16_t y = 0;
};
DaliChromaticity daliChromaticityOfRgb(uint8_t red, uint8_t green, uint8_t blue);

// Installs the handlers of the DALI actions 24-28.
void installDaliActions(TriggerManager& manager);
