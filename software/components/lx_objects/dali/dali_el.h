#pragma once

#include <cstdint>
#include <map>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The DALI level and colour values that a look sets for one DALI fixture element, by
// key: 0 the level; 1-3 red, green and blue held as 255 minus the component; 4 the
// colour-temperature position between the device's limits (0-254); 5 and 6 the further
// channels of six-channel colour devices. Keys without an entry have their default.
// One channel value of the record map that streams of version 194 alone held, with a
// flag that is dropped. The program only reads it; the write mirrors the read, so that
// one made by the type registry streams like any other record.
struct DaliElLegacyRecord : Archive::PersistentValue<408, "DaliEl">
{
    // Unframed: the value, then the flag.
    void read(InStream& in);
    void write(OutStream& out) const;

    uint8_t value = 0;
    bool dropped = false;
};

struct DaliEl : Archive::PersistentValue<275, "DaliEl">
{
    static constexpr uint8_t LEVEL = 0;
    static constexpr uint8_t RED = 1;
    static constexpr uint8_t GREEN = 2;
    static constexpr uint8_t BLUE = 3;
    static constexpr uint8_t COLOUR_TEMPERATURE = 4;
    static constexpr uint8_t FIFTH_CHANNEL = 5;
    static constexpr uint8_t SIXTH_CHANNEL = 6;

    uint8_t value(uint8_t key) const;
    // The value, inverted when asked; 255 is not a level and gives 254.
    uint8_t valueOr(uint8_t key, bool invert) const;
    bool contains(uint8_t key) const { return daliChannelValues.count(key) != 0; }
    void setValue(uint8_t key, uint8_t value) { daliChannelValues[key] = value; }
    // Each entry of the other over this one's; the option and flag stay.
    void merge(const DaliEl& other);
    // Only the level is set: it is sent alone.
    bool isSingleZeroKey() const;

    // Unframed; the owner frames it with tag 275. Reads every stream version from 92.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliEl&) const = default;

    std::map<uint8_t, uint8_t> daliChannelValues;
    uint8_t daliOption = 0;
    bool daliFlag = false;
};
