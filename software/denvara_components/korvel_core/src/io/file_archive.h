#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

class GzipMemberCache;
class ProgressHandler;
class QByteArray;
class QIODevice;

namespace file_archive_detail {
struct PackingState;
struct ReadingState;
struct UnpackLimits;
struct UnpackedFile;
class EntrySink;
class HeldArena;
} // namespace file_archive_detail

// Packs files, folders and in-memory data into one archive written to a QIODevice, and
// unpacks an archive read from a QIODevice into a folder. The archive bytes flow through
// callbacks on a device the caller opened (usually a project file positioned just behind
// its header), so an archive may begin anywhere in the device.
//
// Operations report failure by their result and the calling thread's last error; none
// throws. Unpacking treats the archive as outside input: names that are absolute or
// leave the target folder stop it, as do links, FIFOs, devices and entries with a
// reserved name (each named in the error text); permissions are masked, and the number
// of entries, the unpacked bytes and how far the data expands are bounded. Every entry
// is checked before any is written, so a refused archive writes nothing.
class FileArchive
{
public:
    enum Mode
    {
        Read = 0,
        Write = 1,
    };

    enum Kind
    {
        TarGzip = 0,
        Tar = 1,
        Zip = 2,
        SevenZip = 3,
    };

    enum Compression
    {
        DefaultCompression = 0,
        // Only with TarGzip: the gzip stream stores the data without compressing it.
        NoCompression = 1,
    };

    // Last error values of our own; any other value is libarchive's error number.
    enum Error
    {
        NoError = 0,
        WrongMode = 1,
        NotFileOrFolder = 2,
        BadKindOrMode = 3,
        CannotCreate = 13,
        // The archive holds more entries than the unpack limit allows.
        TooManyEntries = 1001,
        // The unpacked data would exceed the unpack limit, or expands past the expansion
        // limit.
        TooLarge = 1002,
        // An entry that is not unpacked: a link, a FIFO, a device or a reserved name.
        RefusedEntry = 1003,
    };

    static constexpr int64_t DEFAULT_MAX_ENTRIES = 1'000'000;
    static constexpr int64_t DEFAULT_MAX_UNPACKED_BYTES = int64_t(16) << 30;
    // Compressed data that unpacks to more than this many times its size, once more than
    // DEFAULT_EXPANSION_CHECKED_FROM bytes are unpacked, is refused: ordinary content
    // stays far below it, a gzip bomb (about 1000 to 1) far above.
    static constexpr int64_t DEFAULT_MAX_EXPANSION = 200;
    static constexpr int64_t DEFAULT_EXPANSION_CHECKED_FROM = int64_t(256) << 20;
    // Unpacking reads and checks the whole archive before it writes anything, and holds
    // what it read in memory up to this many bytes; an archive that unpacks to more is
    // read a second time for the rest.
    static constexpr int64_t DEFAULT_MAX_HELD_BYTES = int64_t(128) << 20;
    // The hidden folder inside the target into which an unpacking writes, named so and six
    // letters or digits, moved into place when all is written. A process ended while it
    // wrote leaves it behind: nothing else is ever named so.
    static constexpr const char* SCRATCH_FOLDER_PREFIX = ".unpacking-";

    FileArchive();
    ~FileArchive();

    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    void setProgressHandler(ProgressHandler* handler);

    // Limits of one unpacking run (extractAll or extractFile).
    void setExtractLimits(int64_t maxEntries, int64_t maxUnpackedBytes);
    // Refuses an unpacking run once more than checkedFrom bytes are unpacked and they are
    // more than maxExpansion times the archive bytes read.
    void setExpansionLimit(int64_t maxExpansion, int64_t checkedFrom);
    // How many bytes of content the checking pass of an unpacking holds in memory.
    void setHeldBytesLimit(int64_t bytes);
    // Whether the memory that held the content is kept, once the unpacking is done, for
    // the next unpacking that holds as much (by default it is): a process that unpacks
    // once and then needs the memory for other things turns it off.
    void setHeldMemoryKept(bool kept);
    // Names (relative to the target folder, "/"-separated) that no entry may have, nor
    // lie inside: files the caller keeps in the folder itself.
    void setReservedNames(const QStringList& names);
    // Called once an unpacking run has checked every entry, before it writes anything into
    // the target folder: the caller readies the folder only for content found good. False
    // ends the run (extractAll answers false) with nothing written, and the caller's own
    // reason stands. Null (the default) writes at once.
    void setBeforeWriting(std::function<bool()> ready);
    // Permissions given to unpacked files and folders are the entry's mode masked by
    // these (0644 and 0755 unless set); a private working folder narrows them further.
    void setPermissionMasks(uint32_t fileMask, uint32_t folderMask);
    // Packing, each entry keeps the mode of its file or folder, narrowed by these (0644
    // and 0755 unless set; data and empty files count as 0644): content that holds
    // secrets is packed owner-only, so that any reader that applies the modes keeps it so.
    void setPackedPermissionMasks(uint32_t fileMask, uint32_t folderMask);

    // Set before opening for writing with TarGzip: the tar stream is written as gzip
    // members of about a third of a mebibyte each, cut where the content says, compressed
    // on worker threads, and any member whose content the cache holds is copied instead of
    // compressed again; a close that succeeds leaves this packing's members in the cache.
    // Gzip readers (libarchive, gzip, Python's tarfile) read the members as one stream
    // and get the same tar bytes as from a single stream. Null (the default) writes one
    // stream, as content for a controller must be. Set before opening TarGzip for
    // reading, a whole extractAll leaves in the cache the members this build's packing
    // wrote, where they lay, and where each file it unpacked lay in the stream (of the
    // files still as written and settled once in place), so that the first save of an
    // opened project reads and compresses only what changed, as later saves do.
    void setMemberPacking(GzipMemberCache* cache);
    // How many members the last packing in members copied from the cache and compressed.
    // A packing that follows one in the same cache reads a file it packed then (or the
    // bytes of it that its writer copied from the file packed then, see CopiedRanges) only
    // where it must: skippedMembers of the reused members were taken without their bytes.
    int reusedMembers() const;
    int compressedMembers() const;
    int skippedMembers() const;

    bool open(int mode, QIODevice* device, int kind, int compression = DefaultCompression);
    bool close();
    bool isOpen() const;

    bool addPath(const QString& path, const QString& entryName);
    bool addFolder(const QString& path) { return addPath(path, QString()); }
    bool addFile(const QString& path, const QString& prefix, const QString& name);
    bool addFolderTree(const QString& path, const QString& prefix, const QString& name);
    bool addData(const QByteArray& bytes, const QString& entryName);
    bool addEmptyFile(const QString& entryName);

    bool extractAll(const QString& folder);
    static bool extractFile(const QString& folder, const QString& archiveFilePath, int kind);

    // Sum of the data sizes written, each rounded up to the block size.
    int64_t blockTotal() const;
    int64_t bytesAdded() const;

    static int lastError();
    // A readable text of the last failure of this thread: libarchive's text, or ours for
    // the refusals and limits of unpacking. Empty after success.
    static QString lastErrorText();
    // Why the last unpacking failed, in words a user reads, to follow "The file is damaged
    // or is not a project." ("it holds more than 1,000,000 entries"); empty when the
    // failure was no refusal of the archive's content.
    static QString lastErrorReason();
    // The system's error number of the write into the target folder that stopped the last
    // unpacking of this thread (ENOSPC for a full disk): the failure was this machine's,
    // the archive is not refused. 0 for every other failure.
    static int lastSystemError();
    // For tests: every write of an unpacking into its target folder fails with the error
    // number the function answers for the file (its path relative to the target), unless 0.
    static void setWriteErrorForTesting(std::function<int(const QString& relative)> error);
    // The reason given for archive data that cannot be taken apart.
    static QString damagedDataReason();
    // The reason given when the data stop before the archive does: the file was cut short
    // (a copy or a download that did not end).
    static QString cutShortReason();

private:
    using UnpackedFiles = QHash<QString, file_archive_detail::UnpackedFile>;

    // True when the archive is open in this mode; otherwise the last error is WrongMode.
    bool isOpenFor(Mode mode) const;
    bool writeEntryHeader(const QString& entryName, int fileType, uint32_t permissions, int64_t size,
                          bool stampNow);
    void failFromHandle();

    // Reading (file_archive_read.cpp).
    // Opens the archive that begins at the device's position for reading.
    bool openReading(QIODevice* device);
    bool startReading(bool keepMembers);
    bool closeReading();
    // Reads the archive again from its start.
    bool restartReading();
    // One read of the archive: each entry is checked against root (names, kinds, count,
    // size, expansion) and, when it passes, handed to the sink. With heldInto, the gzip
    // data are unpacked into that memory as they are read.
    bool passOverEntries(const QString& root, file_archive_detail::EntrySink& sink, ProgressHandler* progress,
                         file_archive_detail::HeldArena* heldInto);

    // Unpacking (file_archive_unpack.cpp).
    // Checks every entry before anything is written, then writes the content into a
    // scratch folder inside folder and moves it into place; each file written whole from
    // one stretch of the tar stream goes into unpackedFiles.
    bool unpackThroughScratch(const QString& folder, ProgressHandler* progress, UnpackedFiles& unpackedFiles);

    std::unique_ptr<file_archive_detail::PackingState> m_packing;
    std::unique_ptr<file_archive_detail::ReadingState> m_reading;
    std::unique_ptr<file_archive_detail::UnpackLimits> m_limits;
    ProgressHandler* m_progress = nullptr;
    GzipMemberCache* m_memberCache = nullptr;
    struct archive* m_handle = nullptr;
    int m_mode = Read;
    int m_kind = TarGzip;
};
