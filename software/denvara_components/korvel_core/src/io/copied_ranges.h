#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QString>

// Which file a path names, as far as the file system tells: a file replaced, written or
// touched since has another identity. Nothing here reads the file's bytes.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
    // Of the regular file at path; size -1 when there is none.
    static FileIdentity of(const QString& path);
    // Of an open file descriptor; size -1 when it is not a regular file.
    static FileIdentity ofDescriptor(int fd);
};

// What a writer copied into a file unchanged from the file it replaced, so that a reader of
// both (the packer of a project file) can tell which bytes it already knows without reading
// them again. A record holds only for the file of its identity: once the path names any
// other file, it is ignored. Shared by every thread of the process.
namespace CopiedRanges {

// Bytes [to, to + length) of the file equal bytes [from, from + length) of the source.
struct Range
{
    uint64_t to = 0;
    uint64_t from = 0;
    uint64_t length = 0;
    bool operator==(const Range&) const = default;
};

// The ranges a file holds from one earlier file.
struct Source
{
    FileIdentity identity;
    // Sorted by `to`, not overlapping.
    std::vector<Range> ranges;
};

struct Record
{
    FileIdentity file;
    // The file it replaced first; then, when that one had been written from a file before
    // it, the same ranges traced back to that one, and so on for a few generations.
    std::vector<Source> sources;
};

// Notes that the file at path (of identity file) holds the ranges from the source file. A
// record of the source itself (the path's previous file) is carried on, traced through
// these ranges. With no ranges, only what was known of the path is dropped.
void record(const QString& path, const FileIdentity& file, const FileIdentity& source, std::vector<Range> ranges);
// The record of the path when it still describes the file of that identity.
std::optional<Record> find(const QString& path, const FileIdentity& file);
void forget(const QString& path);

// The ranges of `later` (a file's copies from its source) traced through `earlier` (the
// source's copies from its own source): the bytes of the file that come from the oldest.
std::vector<Range> traced(const std::vector<Range>& later, const std::vector<Range>& earlier);

} // namespace CopiedRanges
