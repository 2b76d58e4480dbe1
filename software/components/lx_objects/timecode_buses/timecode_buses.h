#pragma once

#include <cstdint>
#include <vector>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The project's timecode buses, numbered 100-111 outside this object, which remote
// devices claim as they claim audio buses.
class TimecodeBuses : public Archive::PersistentClass<TimecodeBuses, 104, "TimecodeBuses", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 3;
    // A project has at least this many; a stream may carry more, which are kept.
    static constexpr unsigned BUS_COUNT = 12;
    // Bus number minus this is the index the operations take.
    static constexpr unsigned FIRST_BUS_NUMBER = 100;

    struct Bus : Archive::PersistentValue<117, "TimecodeBuses">
    {
        void read(InStream& in);
        void write(OutStream& out) const;
        bool operator==(const Bus&) const = default;

        bool isUsed = false;
        // Carried and streamed only.
        uint16_t valueA = 0;
        uint16_t valueB = 0;
    };

    TimecodeBuses();

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Both ignore an index of 12 or more. Claiming a claimed bus, or freeing a free one,
    // is reported as a logic error; the two values stay as they are either way.
    void acquire(unsigned index);
    void release(unsigned index);

    std::vector<Bus> settings;
};
