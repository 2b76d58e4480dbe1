#pragma once

// What the files of FileArchive share: the state of an archive on its device, the sink
// that a pass over the entries hands them to, and the last error of the calling thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "io/copied_ranges.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"

namespace file_archive_detail {
class HeldArena;
}

struct FileArchive::DeviceState
{
    QIODevice* device = nullptr;
    int64_t startPosition = 0;
    // Archive bytes reach libarchive, and files reach the archive, in large reads: a
    // project of tens of megabytes in kilobyte steps spends its time on the calls.
    static constexpr std::size_t ReadBufferBytes = std::size_t(1) << 20;
    std::vector<char> readBuffer;
    std::vector<char> copyBuffer;
    // Writing in gzip members: the writer the tar bytes go to instead of the device.
    std::unique_ptr<GzipMemberWriter> members;
    // Reading gzip: our own reader unpacks member after member for libarchive's tar
    // reader, so that the members can be kept for the next packing.
    std::unique_ptr<GzipMemberReader> gunzip;
    int reusedMembers = 0;
    int compressedMembers = 0;
    int skippedMembers = 0;
    // Where the files of this packing in members lie, for the next one.
    GzipMemberCache::Files packedFiles;
    // Unpacking while keeping the members: each file written from one stretch of the tar
    // stream, by its path relative to the target folder, as it was when written.
    struct UnpackedFile
    {
        FileIdentity identity;
        uint64_t dataOffset = 0;
    };
    QHash<QString, UnpackedFile> unpackedFiles;
    int64_t bytesAdded = 0;
    int64_t blockSize = 4096;
    int64_t blockTotal = 0;
    ProgressHandler* progress = nullptr;

    int64_t maxEntries = FileArchive::DEFAULT_MAX_ENTRIES;
    int64_t maxUnpackedBytes = FileArchive::DEFAULT_MAX_UNPACKED_BYTES;
    int64_t maxExpansion = FileArchive::DEFAULT_MAX_EXPANSION;
    int64_t expansionCheckedFrom = FileArchive::DEFAULT_EXPANSION_CHECKED_FROM;
    int64_t maxHeldBytes = FileArchive::DEFAULT_MAX_HELD_BYTES;
    // While the checking pass holds content: the gzip data are unpacked into its memory.
    file_archive_detail::HeldArena* unpackInto = nullptr;
    QStringList reservedNames;
    // Archive bytes read from the device since the archive was opened.
    int64_t bytesRead = 0;
    uint32_t fileMask = 0644;
    uint32_t folderMask = 0755;
    uint32_t packedFileMask = 0644;
    uint32_t packedFolderMask = 0755;

    void addToTotals(int64_t bytes)
    {
        bytesAdded += bytes;
        blockTotal += (bytes + blockSize - 1) / blockSize * blockSize;
    }
};

// What a pass over the archive's entries does with each entry that passed its checks.
// An answer of false ends the pass, with the last error set.
class FileArchive::EntrySink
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

namespace file_archive_detail {

extern thread_local int t_lastError;
extern thread_local QString t_lastErrorText;
extern thread_local QString t_lastErrorReason;

void setLastError(int code, const QString& text = QString(), const QString& reason = QString());
QString translated(const char* text);
QString readFailureReason(const QString& readerText);
QString sizeText(int64_t bytes);
QString unwritableReason();

// The gzip reader unpacks into the room behind what the held memory holds (see
// HeldArena::window in file_archive_held.h).
char* heldWindow(HeldArena& arena, std::size_t& room);
void heldWindowFilled(HeldArena& arena, std::size_t count);

} // namespace file_archive_detail
