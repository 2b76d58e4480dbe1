#pragma once

#include <compare>
#include <cstdint>

#include "archive/persistent_class.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// A project-wide IO-module handler type: the array of the handlers (16 triggers, 17
// conditions, 18 actions) and the type id within it. Keys order by array, then type id.
struct IoMTypeKey : Archive::PersistentValue<331, "IoMTypeKey">
{
    IoMTypeKey() = default;
    IoMTypeKey(uint32_t array, uint16_t type) : arrayId(array), typeId(type) {}

    // uint32 array id, uint16 type id; the holder frames them by 331.
    void read(InStream& in) { in >> arrayId >> typeId; }
    void write(OutStream& out) const { out << arrayId << typeId; }

    bool operator==(const IoMTypeKey&) const = default;
    auto operator<=>(const IoMTypeKey&) const = default;

    uint32_t arrayId = 0;
    uint16_t typeId = 0;
};
