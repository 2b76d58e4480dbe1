#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include <QString>

#include "archive/archive_ids.h"

namespace Archive {

// What createDatabase takes to describe a database.
struct DatabaseDescriptor
{
    QString name;
    bool singleFile = false;
    bool binary = true;
    QString binaryExtension;
    QString textExtension;
    QString headerFileName;
    uint16_t streamVersion = 0;
    // Automatic saving, in milliseconds; INT_MAX switches the timer off.
    int32_t idleInterval = INT_MAX;
    int32_t maximumDelay = INT_MAX;
};

// One declared array. A list of them ends with an entry whose ArrayId is -1
// (or at the end of the vector).
struct ArrayDescriptor
{
    // Bit 31: binary files; bit 30: text files; bits 0-29: slots per block file (0: one file).
    static constexpr uint32_t Binary = 0x80000000u;
    static constexpr uint32_t Text = 0x40000000u;
    static constexpr uint32_t BlockSizeMask = 0x3FFFFFFFu;
    // A block size of all ones marks a transient array: never saved, never makes the database modified.
    static constexpr uint32_t TransientBlockSize = 0x3FFFFFFFu;
    static constexpr uint32_t BinaryTransient = Binary | TransientBlockSize;

    ArrayId arrayId = -1;
    uint32_t flags = Binary;
    QString name;
    int32_t capacity = 0;
};

using ArrayDescriptorList = std::vector<ArrayDescriptor>;

} // namespace Archive
