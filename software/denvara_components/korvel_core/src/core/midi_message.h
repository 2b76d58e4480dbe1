#pragma once

#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// A MIDI message pattern of a trigger or an action: the status byte, the first data byte
// and any further bytes.
struct MidiMessage : Archive::PersistentValue<163, "MidiMessage">
{
    uint8_t firstByte = 255;
    uint8_t secondByte = 0;
    std::vector<uint8_t> data;

    // The two bytes as uint8, then the data as a vector of uint8; the holder frames the
    // message by its type number.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const MidiMessage&) const = default;
};
