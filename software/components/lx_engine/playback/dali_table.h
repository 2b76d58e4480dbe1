#pragma once

#include <cstdint>
#include <map>

#include "dali/dali_el.h"

// The DALI values a playback sends one DALI fixture element, with their fade-time code.
struct DaliTableEntry
{
    DaliEl values;
    uint8_t fadeCode = 0;

    bool operator==(const DaliTableEntry&) const = default;
};

// DALI values by fixture element id, each entry with its own fade code.
using DaliTable = std::map<uint32_t, DaliTableEntry>;
