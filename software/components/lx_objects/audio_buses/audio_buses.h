#pragma once

#include <array>
#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The project's four audio buses, numbered 200-203 outside this object. A remote device
// that carries audio claims one and records on it the value that the playback engine
// checks requests against.
class AudioBuses : public Archive::PersistentClass<AudioBuses, 105, "AudioBuses", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 4;
    static constexpr unsigned BUS_COUNT = 4;
    // Bus number minus this is the index the operations take.
    static constexpr unsigned FIRST_BUS_NUMBER = 200;

    struct Bus
    {
        bool isUsed = false;
        // 0 while the bus is released.
        uint8_t value = 0;
        bool operator==(const Bus&) const = default;
    };

    AudioBuses() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Each operation ignores an index above 3; value gives 0 for one.
    uint8_t value(unsigned index) const;
    void setValue(unsigned index, uint8_t value);
    // Claims the bus; the caller sets its value next. Claiming a claimed bus is reported
    // as a logic error and leaves it claimed.
    void acquire(unsigned index);
    // Frees the bus and clears its value; freeing a free bus is reported likewise.
    void release(unsigned index);

    std::array<Bus, BUS_COUNT> settings{};
};
