#pragma once

// What the files of FileArchive share: the bounds of an unpacking, the sink that a pass
// over the entries hands them to, and the last error of the calling thread. The state of
// packing lies in file_archive.cpp, that of reading in file_archive_read.h.

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "io/file_archive.h"

class QIODevice;
struct archive;

namespace file_archive_detail {

// Archive bytes reach libarchive, and files reach the archive, in large reads: a project
// of tens of megabytes in kilobyte steps spends its time on the calls.
constexpr std::size_t ReadBufferBytes = std::size_t(1) << 20;

// The bounds and masks of one unpacking, set through the setters in
// file_archive_unpack.cpp: the read loop checks every entry against the first five, the
// unpacking holds and writes the content by the rest.
struct UnpackLimits
{
    int64_t maxEntries = FileArchive::DEFAULT_MAX_ENTRIES;
    int64_t maxUnpackedBytes = FileArchive::DEFAULT_MAX_UNPACKED_BYTES;
    int64_t maxExpansion = FileArchive::DEFAULT_MAX_EXPANSION;
    int64_t expansionCheckedFrom = FileArchive::DEFAULT_EXPANSION_CHECKED_FROM;
    QStringList reservedNames;

    int64_t maxHeldBytes = FileArchive::DEFAULT_MAX_HELD_BYTES;
    bool heldMemoryKept = true;
    uint32_t fileMask = 0644;
    uint32_t folderMask = 0755;
    // Readies the target folder once every entry passed; see FileArchive::setBeforeWriting.
    std::function<bool()> beforeWriting;
};

// What a pass over the archive's entries does with each entry that passed its checks.
// An answer of false ends the pass, with the last error set.
class EntrySink
{
public:
    // Where a file's data lay in the tar stream: from its first byte, so many bytes; a
    // start below 0 when they did not lie there as one stretch.
    struct StreamStretch
    {
        int64_t start = -1;
        int64_t length = 0;
    };

    virtual ~EntrySink() = default;
    virtual bool folder(const QString& relative, uint32_t mode) = 0;
    // expected: the data bytes the entry announces; 0 when it does not tell.
    virtual bool beginFile(const QString& relative, uint32_t mode, int64_t expected) = 0;
    virtual bool data(int64_t offset, const char* bytes, std::size_t size) = 0;
    // stretch: where the file's data lay in the tar stream, when they lay there whole and
    // in order and the stream is read keeping its members; none otherwise.
    virtual bool endFile(const StreamStretch& stretch) = 0;
    // The pass ends inside the file begun.
    virtual void abandonFile() = 0;
};

extern thread_local int t_lastError;
extern thread_local QString t_lastErrorText;
extern thread_local QString t_lastErrorReason;
extern thread_local int t_lastSystemError;

// systemError: the system's error number of a write on this machine's side that failed
// (unwritableReason); 0 for every refusal of the archive's content.
void setLastError(int code, const QString& text = QString(), const QString& reason = QString(), int systemError = 0);
QString translated(const char* text);
QString readFailureReason(const QString& readerText);
QString sizeText(int64_t bytes);
// The reason of a write into the target folder that failed with the system's error
// number; the number is kept for the setLastError that the reason is given to.
QString unwritableReason(int systemError);
// A write into the target folder fails with the error number this answers for the file
// written (its path relative to the target), when set and not 0.
extern std::function<int(const QString& relative)> writeErrorForTesting;

// libarchive's open and close callbacks on the caller's device, for reading and writing.
int openedDevice(struct archive* handle, const QIODevice* device);
int closeDevice(struct archive* handle, void* data);

} // namespace file_archive_detail
