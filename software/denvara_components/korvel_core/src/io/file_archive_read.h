#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "io/file_archive_detail.h"
#include "io/gzip_members.h"

namespace file_archive_detail {

class HeldArena;

// An archive open for reading on its device: what libarchive's read callbacks and the
// read loop (file_archive_read.cpp) work with.
struct ReadingState
{
    QIODevice* device = nullptr;
    // Where the archive begins in the device.
    int64_t startPosition = 0;
    std::vector<char> readBuffer;
    // Reading gzip: our own reader unpacks member after member for libarchive's tar
    // reader, so that the members can be kept for the next packing.
    std::unique_ptr<GzipMemberReader> gunzip;
    // Archive bytes read from the device since the archive was opened.
    int64_t bytesRead = 0;
    // The archive bytes read to give what was unpacked so far, as the expansion limit
    // counts them: the gzip reader reads ahead of what it gave.
    int64_t packedBytesRead() const { return gunzip ? gunzip->packedBytesRead() : bytesRead; }
    // While a pass that holds content reads: the gzip data are unpacked into its memory.
    HeldArena* heldInto = nullptr;
};

} // namespace file_archive_detail
