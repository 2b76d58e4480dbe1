#pragma once

#include <cstdint>
#include <map>

#include "archive/archive_ids.h"

class InStream;
class OutStream;

// The user-facing numbers of directory entries.
using decimal = double;

// The persistent part of a directory: user-facing numbers of the objects of one
// array, mapped both ways. Whoever edits a directory keeps each map the inverse of
// the other; the directory checks no relation between them.
class DirectoryBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 53;
    static constexpr const char* TYPE_NAME = "DirectoryBase";

    DirectoryBase() = default;
    DirectoryBase(const DirectoryBase& other) = default;
    DirectoryBase& operator=(const DirectoryBase& other) = default;
    // Members go in reverse: the object map first, then the number map.
    virtual ~DirectoryBase();

    // Two map values: the number map, then the object map. When a number or an
    // ObjectId occurs twice in a stream the later entry wins; a number that is not
    // a number (NaN) cannot be ordered and is refused as damage.
    void read(InStream& in);
    void write(OutStream& out) const;

    // Ascending by number.
    std::map<decimal, Archive::ObjectId> numberMap;
    // Ascending by ObjectId.
    std::map<Archive::ObjectId, decimal> objectMap;
};
