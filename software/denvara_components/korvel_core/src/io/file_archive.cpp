#include "io/file_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include "core/progress_handler.h"
#include "io/copied_ranges.h"
#include "io/gzip_members.h"
#include "os/failed_check.h"
#include "os/file_system/file_system.h"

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

thread_local int t_lastError = 0;
thread_local QString t_lastErrorText;
thread_local QString t_lastErrorReason;

void setLastError(int code, const QString& text = QString(), const QString& reason = QString())
{
    t_lastError = code;
    t_lastErrorText = text;
    t_lastErrorReason = reason;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("FileArchive", text);
}

// The reason for a read that failed with the reader's text: the gzip layer and libarchive
// each say in their own words when the data end early.
QString readFailureReason(const QString& readerText)
{
    const bool endedEarly = readerText.contains(QLatin1String(GzipMemberReader::CUT_SHORT_REASON))
                            || readerText.contains(QLatin1String("Truncated"), Qt::CaseInsensitive);
    return endedEarly ? FileArchive::cutShortReason() : FileArchive::damagedDataReason();
}

bool formatSupportsCompressionMode(int format, int compression)
{
    return compression == FileArchive::DefaultCompression
           || (compression == FileArchive::NoCompression && format == FileArchive::TarGzip);
}

QString entryNameOf(const QString& path, const QString& prefix, const QString& name)
{
    const QString leaf = name.isEmpty() ? QFileInfo(path).fileName() : name;
    return prefix.isEmpty() ? leaf : prefix + QLatin1Char('/') + leaf;
}

// The permission bits of the file or folder at path, or fallback when they cannot be read.
uint32_t diskMode(const QString& path, uint32_t fallback)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return fallback;
    return uint32_t(info.st_mode) & 0777;
}

// A size as a user reads it: "16 GB" (of 2^30 bytes, as the limits are set).
QString sizeText(int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

QFileDevice::Permissions permissionsOf(uint32_t mode)
{
    QFileDevice::Permissions permissions;
    if (mode & 0400)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 0020)
        permissions |= QFileDevice::WriteGroup;
    if (mode & 0010)
        permissions |= QFileDevice::ExeGroup;
    if (mode & 0004)
        permissions |= QFileDevice::ReadOther;
    if (mode & 0002)
        permissions |= QFileDevice::WriteOther;
    if (mode & 0001)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

// The cleaned path of an entry inside root, or an empty text when the name is absolute
// or its cleaned form would lie outside root.
QString containedPath(const QString& root, const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')))
        return QString();
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (joined != root && !joined.startsWith(root + QLatin1Char('/')))
        return QString();
    return joined;
}

// The cleaned paths inside root of the reserved names.
QStringList reservedPathsIn(const QString& root, const QStringList& reservedNames)
{
    QStringList paths;
    for (const QString& reserved : reservedNames)
        paths.append(QDir::cleanPath(root + QLatin1Char('/') + reserved));
    return paths;
}

// True when the entry at target (inside root) is one of the reserved paths or lies inside
// one.
bool isReserved(const QString& target, const QStringList& reservedPaths)
{
    for (const QString& path : reservedPaths) {
        if (target.startsWith(path) && (target.size() == path.size() || target.at(path.size()) == QLatin1Char('/')))
            return true;
    }
    return false;
}

// Unpacking failed on this machine's side (a full disk, a folder it may not write), not
// on the archive's.
QString unwritableReason()
{
    return translated("its content could not be written to the working folder");
}

// Why refusedKind (below) refuses an entry, in words a user reads.
QString refusedKindReason(struct archive_entry* entry)
{
    if (archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
        return translated("it holds a link to a file outside the project");
    if (archive_entry_hardlink(entry))
        return translated("it holds a link to another file");
    switch (archive_entry_filetype(entry)) {
    case AE_IFIFO:
        return translated("it holds a FIFO, which no project holds");
    case AE_IFCHR:
    case AE_IFBLK:
        return translated("it holds a device, which no project holds");
    case AE_IFSOCK:
        return translated("it holds a socket, which no project holds");
    default:
        return translated("it holds an entry that is neither a file nor a folder");
    }
}

// Why an entry is not unpacked, or an empty text for a file or a folder. Links could
// point anywhere; FIFOs and devices are nothing that a packed folder holds. The archive
// is refused as a whole rather than unpacked without them, so that nothing goes missing
// unnoticed.
QString refusedKind(struct archive_entry* entry)
{
    if (archive_entry_symlink(entry))
        return translated("a symbolic link");
    if (archive_entry_hardlink(entry))
        return translated("a hard link");
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return QString();
    case AE_IFLNK:
        return translated("a symbolic link");
    case AE_IFIFO:
        return translated("a FIFO");
    case AE_IFCHR:
    case AE_IFBLK:
        return translated("a device");
    case AE_IFSOCK:
        return translated("a socket");
    default:
        return translated("neither a file nor a folder");
    }
}

// A stretch of a file's bytes that equals bytes of the last packing's stream.
struct KnownStretch
{
    uint64_t from = 0;
    uint64_t length = 0;
    uint64_t previousOffset = 0;
};

// What the last packing in the cache already held of the file now at key: all of it when
// the file is the one packed then, or the bytes that its writer copied from that one.
// Stretches shorter than the shortest piece cannot hold a whole piece and are left out.
std::vector<KnownStretch> knownStretches(const GzipMemberCache* cache, const QString& key, const FileIdentity& file)
{
    std::vector<KnownStretch> stretches;
    const GzipMemberCache::PackedFile* packed = cache ? cache->packedFile(key) : nullptr;
    if (!packed || file.size <= 0 || packed->identity.size <= 0)
        return stretches;
    if (packed->identity == file) {
        stretches.push_back({0, uint64_t(file.size), packed->dataOffset});
        return stretches;
    }
    const std::optional<CopiedRanges::Record> record = CopiedRanges::find(key, file);
    if (!record)
        return stretches;
    for (const CopiedRanges::Source& source : record->sources) {
        if (source.identity != packed->identity)
            continue;
        for (const CopiedRanges::Range& range : source.ranges) {
            if (range.length < GzipMemberWriter::MinimumPiece || range.to + range.length > uint64_t(file.size)
                || range.from + range.length > uint64_t(packed->identity.size))
                continue;
            stretches.push_back({range.to, range.length, packed->dataOffset + range.from});
        }
        break;
    }
    return stretches;
}

// The clock that stamps changes of files: the time of its last tick.
int64_t coarseNow()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether the file system of folder stamps a change that follows a look at the file
// (stat) later than the change before it, even within one tick of its clock, as Linux
// file systems with fine-grained stamps on demand do: a change after a look then always
// shows. Tried on a scratch file, within one tick; false when it cannot be told.
bool changesAfterALookShow(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.stamp-probe-XXXXXX"));
    if (!probe.open())
        return false;
    const int fd = probe.handle();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t before = coarseNow();
        struct stat first {};
        struct stat second {};
        if (::pwrite(fd, "a", 1, 0) != 1 || ::fstat(fd, &first) != 0 || ::pwrite(fd, "b", 1, 0) != 1
            || ::fstat(fd, &second) != 0)
            return false;
        if (coarseNow() == before)
            return first.st_ctim.tv_sec != second.st_ctim.tv_sec || first.st_ctim.tv_nsec != second.st_ctim.tv_nsec;
    }
    return false;
}

// A look at a file an unpacking wrote: its identity, and whether any change of it from now
// on gives it another identity. A file system stamps a change with the time of its clock's
// last tick, or finer: unless it stamps a change after a look later (fineAfterLook, above;
// this function looks), a file last changed within the tick that is running could be
// changed again in that tick and keep every field, so it is not settled yet.
struct Look
{
    FileIdentity identity;
    bool settled = false;
};

constexpr int64_t SecondNs = 1000000000;

Look lookAt(const QString& path, bool fineAfterLook)
{
    // Read before and after the look at the file.
    const int64_t before = coarseNow();
    Look look{FileIdentity::of(path), false};
    const int64_t after = coarseNow();
    const FileIdentity& identity = look.identity;
    if (identity.size < 0)
        return look;
    const bool wholeSeconds = identity.changed % SecondNs == 0 && identity.modified % SecondNs == 0;
    // Changed in a tick that was over before the look: a later change has a later stamp.
    // Stamped later than the clock read after the look: the file system stamps changes
    // finer than its ticks, and one after a look always later. A file system that keeps
    // whole seconds only counts in seconds.
    look.settled = fineAfterLook
                   || (wholeSeconds ? identity.changed / SecondNs < before / SecondNs
                                    : identity.changed < before || identity.changed > after);
    return look;
}

// Of the files an unpacking wrote under root, those that are still the files it wrote, now
// that they are in place, and settled: the next packing takes what it knows of their
// bytes from the members just read instead of reading them. A file changed since it was
// written, or not settled, is left out and read by that packing.
GzipMemberCache::Files placedFiles(const QString& root, const QHash<QString, FileArchive::DeviceState::UnpackedFile>& written)
{
    GzipMemberCache::Files files;
    if (written.isEmpty())
        return files;
    const bool fineAfterLook = changesAfterALookShow(root);
    // Moving a file into place may have changed its status time, never its bytes or times.
    const auto asWritten = [](const FileIdentity& placed, const FileIdentity& was) {
        return placed.size > 0 && placed.size == was.size && placed.device == was.device && placed.inode == was.inode
               && placed.modified == was.modified;
    };
    QStringList waiting;
    int64_t latestChange = 0;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        const Look look = lookAt(path, fineAfterLook);
        if (!asWritten(look.identity, it.value().identity))
            continue;
        if (look.settled) {
            files.insert(GzipMemberCache::fileKey(path), {look.identity, it.value().dataOffset});
        } else {
            waiting.append(it.key());
            latestChange = std::max(latestChange, look.identity.changed);
        }
    }
    // The files written in the tick that is running settle when it ends, within a few
    // milliseconds: that is waited for (not a whole second), as reading them at the first
    // save costs more.
    if (waiting.isEmpty() || latestChange % SecondNs == 0)
        return files;
    const QDeadlineTimer deadline(20);
    while (coarseNow() <= latestChange && !deadline.hasExpired())
        QThread::msleep(1);
    for (const QString& relative : waiting) {
        const QString path = root + QLatin1Char('/') + relative;
        const Look look = lookAt(path, fineAfterLook);
        const FileArchive::DeviceState::UnpackedFile& was = written[relative];
        if (look.settled && asWritten(look.identity, was.identity))
            files.insert(GzipMemberCache::fileKey(path), {look.identity, was.dataOffset});
    }
    return files;
}

// Starts writing the files to disk on a worker, out of the way of the open that unpacked
// them: the first save after an open syncs the files it changes, and a sync waits for
// whatever the file system has not written yet, which would otherwise be the whole
// project for half a minute after the open.
void startWritingBack(QStringList paths)
{
#ifdef __linux__
    if (paths.isEmpty())
        return;
    QThreadPool::globalInstance()->start([paths = std::move(paths)] {
        for (const QString& path : paths) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    });
#else
    Q_UNUSED(paths);
#endif
}

// What the archive is given for bytes that need not be read.
const std::vector<char>& zeroBytes()
{
    static const std::vector<char> zeros(FileArchive::DeviceState::ReadBufferBytes, 0);
    return zeros;
}

// --- libarchive callbacks on the caller's device -------------------------------------

int openDevice(struct archive* handle, void* data)
{
    auto* state = static_cast<FileArchive::DeviceState*>(data);
    if (!state->device || !state->device->isOpen()) {
        archive_set_error(handle, 9, "IO device isn't open");
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

la_ssize_t writeDevice(struct archive* handle, void* data, const void* buffer, size_t length)
{
    auto* state = static_cast<FileArchive::DeviceState*>(data);
    if (state->members) {
        if (!state->members->write(static_cast<const char*>(buffer), length)) {
            archive_set_error(handle, errno ? errno : EIO, "IO device write error");
            return -1;
        }
        return la_ssize_t(length);
    }
    const qint64 written = state->device->write(static_cast<const char*>(buffer), qint64(length));
    if (written < 0) {
        archive_set_error(handle, errno, "IO device write error");
        return -1;
    }
    return la_ssize_t(written);
}

// Reads up to capacity archive bytes from the device; -1 on failure, with errno set.
int64_t readArchiveBytes(FileArchive::DeviceState& state, char* buffer, std::size_t capacity)
{
    const qint64 count = state.device->read(buffer, qint64(capacity));
    if (count > 0)
        state.bytesRead += count;
    return count;
}

char* heldWindow(HeldArena& arena, std::size_t& room);
void heldWindowFilled(HeldArena& arena, std::size_t count);

la_ssize_t readDevice(struct archive* handle, void* data, const void** buffer)
{
    auto* state = static_cast<FileArchive::DeviceState*>(data);
    if (state->gunzip) {
        const char* unpacked = nullptr;
        std::size_t room = 0;
        char* const into = state->unpackInto ? heldWindow(*state->unpackInto, room) : nullptr;
        const int64_t count = state->gunzip->read(&unpacked, into, room);
        if (count < 0) {
            archive_set_error(handle, errno ? errno : EIO, "%s", state->gunzip->errorText());
            return -1;
        }
        if (into && count > 0 && unpacked == into)
            heldWindowFilled(*state->unpackInto, std::size_t(count));
        *buffer = unpacked;
        return la_ssize_t(count);
    }
    if (state->readBuffer.empty())
        state->readBuffer.resize(FileArchive::DeviceState::ReadBufferBytes);
    const int64_t count = readArchiveBytes(*state, state->readBuffer.data(), state->readBuffer.size());
    if (count < 0) {
        archive_set_error(handle, errno, "IO device read error");
        return -1;
    }
    *buffer = state->readBuffer.data();
    return la_ssize_t(count);
}

int closeDevice(struct archive*, void*)
{
    // The caller owns the device and closes it.
    return ARCHIVE_OK;
}

// libarchive sees the archive as starting at offset 0, wherever it begins in the device:
// offsets from it are measured from the start position and the result is returned the
// same way, which readers that seek (ZIP, 7-Zip) rely on.
la_int64_t seekDevice(struct archive* handle, void* data, la_int64_t offset, int whence)
{
    auto* state = static_cast<FileArchive::DeviceState*>(data);
    QIODevice* device = state->device;
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = state->startPosition;
        break;
    case SEEK_CUR:
        base = device->pos();
        break;
    case SEEK_END:
        base = device->size();
        if (base <= 0) {
            archive_set_error(handle, ARCHIVE_FATAL, "File device reported zero or negative size");
            return ARCHIVE_FATAL;
        }
        break;
    default:
        return ARCHIVE_FATAL;
    }
    const int64_t target = base + offset;
    if (target < state->startPosition) {
        archive_set_error(handle, ARCHIVE_FATAL, "Tried to seek off start of file");
        return ARCHIVE_FATAL;
    }
    if (target > device->size()) {
        archive_set_error(handle, ARCHIVE_FATAL, "Tried to seek off end of file");
        return ARCHIVE_FATAL;
    }
    if (!device->seek(target)) {
        archive_set_error(handle, errno, "File seek failed");
        return ARCHIVE_FATAL;
    }
    return target - state->startPosition;
}

} // namespace file_archive_detail

FileArchive::FileArchive() : m_state(std::make_unique<DeviceState>())
{
    file_archive_detail::setLastError(NoError);
}

FileArchive::~FileArchive()
{
    close();
}

void FileArchive::setMemberPacking(GzipMemberCache* cache)
{
    m_memberCache = cache;
}

int FileArchive::reusedMembers() const
{
    return m_state->reusedMembers;
}

int FileArchive::skippedMembers() const
{
    return m_state->skippedMembers;
}

int FileArchive::compressedMembers() const
{
    return m_state->compressedMembers;
}

void FileArchive::setProgressHandler(ProgressHandler* handler)
{
    m_state->progress = handler;
}

void FileArchive::setExtractLimits(int64_t maxEntries, int64_t maxUnpackedBytes)
{
    m_state->maxEntries = maxEntries;
    m_state->maxUnpackedBytes = maxUnpackedBytes;
}

void FileArchive::setExpansionLimit(int64_t maxExpansion, int64_t checkedFrom)
{
    m_state->maxExpansion = maxExpansion;
    m_state->expansionCheckedFrom = checkedFrom;
}

void FileArchive::setHeldBytesLimit(int64_t bytes)
{
    m_state->maxHeldBytes = bytes;
}

void FileArchive::setReservedNames(const QStringList& names)
{
    m_state->reservedNames = names;
}

void FileArchive::setPermissionMasks(uint32_t fileMask, uint32_t folderMask)
{
    m_state->fileMask = fileMask;
    m_state->folderMask = folderMask;
}

void FileArchive::setPackedPermissionMasks(uint32_t fileMask, uint32_t folderMask)
{
    m_state->packedFileMask = fileMask;
    m_state->packedFolderMask = folderMask;
}

bool FileArchive::isOpen() const
{
    return m_handle != nullptr;
}

int64_t FileArchive::blockTotal() const
{
    return m_state->blockTotal;
}

int64_t FileArchive::bytesAdded() const
{
    return m_state->bytesAdded;
}

int FileArchive::lastError()
{
    return file_archive_detail::t_lastError;
}

QString FileArchive::lastErrorText()
{
    return file_archive_detail::t_lastErrorText;
}

QString FileArchive::lastErrorReason()
{
    return file_archive_detail::t_lastErrorReason;
}

void FileArchive::failFromHandle()
{
    const char* text = archive_error_string(m_handle);
    // Reading, libarchive fails on data it cannot take apart; writing, the reason is the
    // device's and the text says it.
    const QString readerText = text ? QString::fromUtf8(text) : QString();
    file_archive_detail::setLastError(archive_errno(m_handle), readerText,
                                      m_mode == Read ? file_archive_detail::readFailureReason(readerText) : QString());
}

QString FileArchive::damagedDataReason()
{
    return file_archive_detail::translated("its packed content is damaged or cut short");
}

QString FileArchive::cutShortReason()
{
    return file_archive_detail::translated("it ends part way through its packed content");
}

bool FileArchive::open(int mode, QIODevice* device, int kind, int compression)
{
    if (m_handle) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    if (mode != Read && mode != Write) {
        file_archive_detail::setLastError(BadKindOrMode);
        return false;
    }
    m_state->device = device;
    m_state->startPosition = device ? device->pos() : 0;
    m_state->bytesAdded = 0;
    m_state->blockTotal = 0;
    m_state->bytesRead = 0;
    m_state->reusedMembers = 0;
    m_state->skippedMembers = 0;
    m_state->packedFiles.clear();
    m_state->unpackedFiles.clear();
    m_state->compressedMembers = 0;
    m_state->members.reset();
    m_state->gunzip.reset();

    struct archive* handle = nullptr;
    int result = ARCHIVE_OK;
    if (mode == Write) {
        using file_archive_detail::formatSupportsCompressionMode;
        const int format = kind;
        KORVEL_ASSERT(formatSupportsCompressionMode(format, compression));
        handle = archive_write_new();
        const bool inMembers = kind == TarGzip && m_memberCache;
        if (inMembers) {
            DeviceState* state = m_state.get();
            const auto sink = [state](const char* bytes, std::size_t length) {
                return state->device && state->device->write(bytes, qint64(length)) == qint64(length);
            };
            m_state->members = std::make_unique<GzipMemberWriter>(sink, m_memberCache,
                                                                  compression == NoCompression ? 0 : -1);
        }
        switch (inMembers ? int(Tar) : kind) {
        case TarGzip:
            result = archive_write_add_filter_gzip(handle);
            if (result == ARCHIVE_OK)
                result = archive_write_set_format_gnutar(handle);
            if (result == ARCHIVE_OK && compression == NoCompression)
                result = archive_write_set_filter_option(handle, "gzip", "compression-level", "0");
            break;
        case Tar:
            result = archive_write_set_format_gnutar(handle);
            break;
        case Zip:
            result = archive_write_set_format_zip(handle);
            break;
        case SevenZip:
            result = archive_write_set_format_7zip(handle);
            break;
        default:
            file_archive_detail::setLastError(BadKindOrMode);
            archive_write_free(handle);
            return false;
        }
        // No padding to a full output block behind the end of the archive.
        if (result == ARCHIVE_OK)
            result = archive_write_set_bytes_in_last_block(handle, 1);
        if (result == ARCHIVE_OK)
            result = archive_write_open(handle, m_state.get(), &file_archive_detail::openDevice,
                                        &file_archive_detail::writeDevice, &file_archive_detail::closeDevice);
        if (result != ARCHIVE_OK) {
            m_handle = handle;
            m_mode = Write;
            failFromHandle();
            m_handle = nullptr;
            archive_write_free(handle);
            m_state->members.reset();
            return false;
        }
    } else {
        m_kind = kind;
        return openForReading(m_memberCache != nullptr);
    }
    m_handle = handle;
    m_mode = mode;
    return true;
}

bool FileArchive::openForReading(bool keepMembers)
{
    m_state->gunzip.reset();
    struct archive* handle = archive_read_new();
    switch (m_kind) {
    case TarGzip: {
        DeviceState* state = m_state.get();
        m_state->gunzip = std::make_unique<GzipMemberReader>(
            [state](char* buffer, std::size_t capacity) {
                return file_archive_detail::readArchiveBytes(*state, buffer, capacity);
            },
            keepMembers);
        archive_read_support_format_tar(handle);
        break;
    }
    case Tar:
        archive_read_support_format_tar(handle);
        break;
    case Zip:
        archive_read_support_format_zip(handle);
        break;
    case SevenZip:
        archive_read_support_format_7zip(handle);
        break;
    default:
        file_archive_detail::setLastError(BadKindOrMode);
        archive_read_free(handle);
        return false;
    }
    archive_read_set_seek_callback(handle, &file_archive_detail::seekDevice);
    const int result = archive_read_open2(handle, m_state.get(), &file_archive_detail::openDevice,
                                          &file_archive_detail::readDevice, nullptr, &file_archive_detail::closeDevice);
    m_handle = handle;
    m_mode = Read;
    if (result != ARCHIVE_OK) {
        failFromHandle();
        m_handle = nullptr;
        archive_read_free(handle);
        m_state->gunzip.reset();
        return false;
    }
    return true;
}

bool FileArchive::close()
{
    if (!m_handle)
        return true;
    bool ok = false;
    if (m_mode == Read) {
        ok = archive_read_free(m_handle) == ARCHIVE_OK;
        m_state->gunzip.reset();
    } else {
        const int closed = archive_write_close(m_handle);
        if (closed != ARCHIVE_OK)
            failFromHandle();
        const int freed = archive_write_free(m_handle);
        ok = closed == ARCHIVE_OK && freed == ARCHIVE_OK;
        if (m_state->members) {
            // The last members are compressed and written only now.
            const bool written = m_state->members->finish();
            if (!written && ok)
                file_archive_detail::setLastError(EIO, file_archive_detail::translated("IO device write error"));
            ok = ok && written;
            m_state->reusedMembers = m_state->members->reusedMembers();
            m_state->compressedMembers = m_state->members->compressedMembers();
            m_state->skippedMembers = m_state->members->skippedMembers();
            if (ok && m_memberCache)
                m_memberCache->replace(m_state->members->takeMembers(), m_state->members->takePieces(),
                                       std::move(m_state->packedFiles));
            m_state->members.reset();
            m_state->packedFiles.clear();
        }
    }
    m_handle = nullptr;
    return ok;
}

bool FileArchive::writeEntryHeader(const QString& entryName, int fileType, uint32_t permissions, int64_t size,
                                   bool stampNow)
{
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, entryName.toUtf8().constData());
    archive_entry_set_filetype(entry, unsigned(fileType));
    archive_entry_set_perm(entry, permissions);
    archive_entry_set_size(entry, size);
    if (stampNow) {
        const time_t now = time_t(QDateTime::currentSecsSinceEpoch());
        archive_entry_set_ctime(entry, now, 0);
        archive_entry_set_mtime(entry, now, 0);
    }
    const int result = archive_write_header(m_handle, entry);
    archive_entry_free(entry);
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
        failFromHandle();
        return false;
    }
    return true;
}

bool FileArchive::addPath(const QString& path, const QString& entryName)
{
    if (!m_handle || m_mode != Write) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    const QFileInfo info(path);
    if (info.isFile())
        return addFile(path, QString(), entryName);
    if (info.isDir())
        return addFolderTree(path, QString(), entryName);
    file_archive_detail::setLastError(NotFileOrFolder);
    return false;
}

bool FileArchive::addFolderTree(const QString& path, const QString& prefix, const QString& name)
{
    if (!m_handle || m_mode != Write) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    const QString entryName = file_archive_detail::entryNameOf(path, prefix, name);
    // The folder's own mode, narrowed by the mask: a private folder stays private where
    // the archive is unpacked.
    const uint32_t mode = file_archive_detail::diskMode(path, 0755) & m_state->packedFolderMask;
    if (!writeEntryHeader(entryName, AE_IFDIR, mode, 0, false))
        return false;

    // The small files first, then the larger ones, then the folders: the packing compresses
    // again the pieces of its stream that hold a changed file, and the small files that
    // change on most saves then share a piece instead of each dragging a piece of a large
    // neighbour along.
    QFileInfoList children = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                      QDir::Unsorted);
    std::sort(children.begin(), children.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const bool aFolder = a.isDir();
        const bool bFolder = b.isDir();
        if (aFolder != bFolder)
            return bFolder;
        if (!aFolder && a.size() != b.size())
            return a.size() < b.size();
        return a.fileName() < b.fileName();
    });
    for (const QFileInfo& child : children) {
        // Links are not packed: a link to a parent folder would never end, and the
        // unpacker never creates links.
        if (child.isSymLink())
            continue;
        bool ok = true;
        if (child.isFile())
            ok = addFile(child.filePath(), entryName, child.fileName());
        else if (child.isDir())
            ok = addFolderTree(child.filePath(), entryName, child.fileName());
        if (!ok)
            return false;
    }
    return true;
}

bool FileArchive::addFile(const QString& path, const QString& prefix, const QString& name)
{
    using file_archive_detail::KnownStretch;
    if (!m_handle || m_mode != Write) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    ProgressHandler* progress = m_state->progress;
    if (progress)
        progress->beginIndeterminateStage(0);
    ProgressStageGuard stage(progress);

    // The source is opened before its header is written, so a file that cannot be read
    // leaves no header without data behind.
    auto source = std::make_shared<QFile>(path);
    if (!source->open(QIODevice::ReadOnly)) {
        file_archive_detail::setLastError(CannotCreate, source->errorString());
        return false;
    }
    const int64_t size = source->size();
    GzipMemberWriter* members = m_state->members.get();
    const QString key = members ? GzipMemberCache::fileKey(path) : QString();
    const FileIdentity identity = members ? FileIdentity::ofDescriptor(source->handle()) : FileIdentity();
    const std::vector<KnownStretch> known =
        members ? file_archive_detail::knownStretches(m_memberCache, key, identity) : std::vector<KnownStretch>();
    struct stat sourceInfo {};
    const uint32_t diskMode = ::fstat(source->handle(), &sourceInfo) == 0 ? uint32_t(sourceInfo.st_mode) & 0777 : 0644;
    if (!writeEntryHeader(file_archive_detail::entryNameOf(path, prefix, name), AE_IFREG,
                          diskMode & m_state->packedFileMask, size, false))
        return false;
    const auto dataOffset = uint64_t(archive_filter_bytes(m_handle, 0));

    std::vector<char>& buffer = m_state->copyBuffer;
    if (buffer.empty())
        buffer.resize(DeviceState::ReadBufferBytes);
    const auto changed = [&path] {
        // The file changed while it was packed; its entry would not match its header.
        file_archive_detail::setLastError(CannotCreate, file_archive_detail::translated("The file %1 changed while it was packed").arg(path));
        return false;
    };
    const auto put = [&](const char* bytes, int64_t count) {
        if (archive_write_data(m_handle, bytes, size_t(count)) < 0) {
            failFromHandle();
            return false;
        }
        if (progress)
            progress->advance(1);
        return true;
    };
    // The file's bytes from `from` to `to` (its end when -1) as they are.
    int64_t copied = 0;
    const auto copy = [&](int64_t from, int64_t to) {
        if (!source->seek(from)) {
            file_archive_detail::setLastError(CannotCreate, source->errorString());
            return false;
        }
        for (int64_t at = from; to < 0 || at < to;) {
            const qint64 want = to < 0 ? qint64(buffer.size()) : std::min<qint64>(qint64(buffer.size()), to - at);
            const qint64 count = source->read(buffer.data(), want);
            if (count < 0) {
                file_archive_detail::setLastError(CannotCreate, source->errorString());
                return false;
            }
            if (count == 0)
                break;
            if (!put(buffer.data(), count))
                return false;
            at += count;
            copied += count;
        }
        return true;
    };

    int64_t at = 0;
    for (const KnownStretch& stretch : known) {
        if (stretch.from < uint64_t(at) || stretch.from + stretch.length > uint64_t(size))
            continue;
        if (!copy(at, int64_t(stretch.from)))
            return false;
        at = int64_t(stretch.from);
        const auto reader = [source, start = stretch.from](uint64_t offset, char* bytes, std::size_t length) {
            return FileSystem::readFullyAt(source->handle(), bytes, length, start + offset);
        };
        if (!members->expectKnownBytes(dataOffset + stretch.from, stretch.length, stretch.previousOffset, reader))
            continue;
        // Placeholders: the member writer takes the pieces they stand for from the last
        // packing, and reads the real bytes only where it cannot.
        const std::vector<char>& zeros = file_archive_detail::zeroBytes();
        for (uint64_t left = stretch.length; left > 0;) {
            const auto count = int64_t(std::min<uint64_t>(left, zeros.size()));
            if (!put(zeros.data(), count))
                return false;
            left -= uint64_t(count);
        }
        copied += int64_t(stretch.length);
        at += int64_t(stretch.length);
    }
    if (!copy(at, -1))
        return false;
    m_state->addToTotals(copied);
    if (copied != size)
        return changed();
    if (members) {
        if (FileIdentity::ofDescriptor(source->handle()) != identity)
            return changed();
        m_state->packedFiles.insert(key, {identity, dataOffset});
    }
    return true;
}

bool FileArchive::addData(const QByteArray& bytes, const QString& entryName)
{
    if (!m_handle || m_mode != Write) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    if (!writeEntryHeader(entryName, AE_IFREG, 0644 & m_state->packedFileMask, bytes.size(), true))
        return false;
    const la_ssize_t written = archive_write_data(m_handle, bytes.constData(), size_t(bytes.size()));
    if (written != la_ssize_t(bytes.size())) {
        failFromHandle();
        return false;
    }
    m_state->addToTotals(bytes.size());
    return true;
}

bool FileArchive::addEmptyFile(const QString& entryName)
{
    if (!m_handle || m_mode != Write) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    return writeEntryHeader(entryName, AE_IFREG, 0644 & m_state->packedFileMask, 0, false);
}

bool FileArchive::extractAll(const QString& folder)
{
    if (!m_handle || m_mode != Read) {
        file_archive_detail::setLastError(WrongMode);
        return false;
    }
    ProgressHandler* progress = m_state->progress;
    if (progress)
        progress->beginIndeterminateStage(0);
    ProgressStageGuard stage(progress);
    const bool ok = unpackThroughScratch(folder, progress);
    if (ok && m_memberCache && m_state->gunzip) {
        const QString root = QDir::cleanPath(QDir(folder).absolutePath());
        m_memberCache->replace(m_state->gunzip->takeMembers(), m_state->gunzip->takePieces(),
                               file_archive_detail::placedFiles(root, m_state->unpackedFiles));
        QStringList written;
        for (auto it = m_state->unpackedFiles.constBegin(); it != m_state->unpackedFiles.constEnd(); ++it)
            written.append(root + QLatin1Char('/') + it.key());
        file_archive_detail::startWritingBack(std::move(written));
    }
    m_state->unpackedFiles.clear();
    return ok;
}

namespace file_archive_detail {

// Moves what the scratch folder from holds into the folder to: files replace files of
// their name, folders are merged into folders of their name (taking the folder's modes
// where the archive named the folder). A link already in the target folder is replaced,
// never followed.
bool moveEntries(const QString& from, const QString& to, const QString& relative, const QSet<QString>& namedFolders)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString destination = to + QLatin1Char('/') + entry.fileName();
        const QString entryRelative =
            relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(destination);
        if (entry.isDir() && existing.isDir() && !existing.isSymLink()) {
            if (!moveEntries(entry.filePath(), destination, entryRelative, namedFolders))
                return false;
            if (namedFolders.contains(entryRelative))
                QFile::setPermissions(destination, entry.permissions());
            continue;
        }
        if (::rename(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(destination).constData()) != 0) {
            const int error = errno;
            setLastError(FileArchive::CannotCreate,
                         translated("Unable to create %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(error))),
                         unwritableReason());
            return false;
        }
    }
    return true;
}

// Memory for held content, taken in order: reserved as address space of the bound and
// backed as it is used, in huge pages where the system gives them, so that holding the
// content of a large project costs little more than reading it.
class HeldArena
{
public:
    explicit HeldArena(int64_t capacity) : m_capacity(std::size_t(std::max<int64_t>(capacity, 0))) {}
    ~HeldArena()
    {
        stopPreparing();
        if (!m_base)
            return;
        // Kept for the next unpacking, its pages given back only when the system needs
        // them: memory the system has not taken back costs nothing to fill again.
#ifdef MADV_FREE
        ::madvise(m_base, m_capacity, MADV_FREE);
        const std::lock_guard<std::mutex> lock(spareMutex());
        Spare& spare = spareArena();
        if (spare.capacity <= m_capacity) {
            if (spare.base)
                ::munmap(spare.base, spare.capacity);
            spare = {m_base, m_capacity};
            return;
        }
#endif
        ::munmap(m_base, m_capacity);
    }
    HeldArena(const HeldArena&) = delete;
    HeldArena& operator=(const HeldArena&) = delete;

    // Appends the bytes; false when they do not fit or no memory is to be had.
    bool append(const char* bytes, std::size_t size)
    {
        if (size == 0)
            return true;
        if (!map() || size > m_capacity - m_used)
            return false;
        std::memcpy(m_base + m_used, bytes, size);
        grow(size);
        return true;
    }
    std::size_t used() const { return m_used; }
    const char* at(std::size_t offset) const { return m_base + offset; }

    // Room behind what is held for the gzip reader to unpack into (the reader's own buffer
    // is used when null): the tar stream then lies in the arena as it is read, and the
    // entries' data are held where they lie instead of being copied out of a buffer.
    char* window(std::size_t& room)
    {
        if (m_windowsStopped || !map() || m_capacity - m_used < MinWindow) {
            m_windowsStopped = true;
            return nullptr;
        }
        room = std::min(m_capacity - m_used, MaxWindow);
        return m_base + m_used;
    }
    // The reader unpacked count bytes into the window last given.
    void windowFilled(std::size_t count) { grow(count); }
    // No more windows: nothing more is held.
    void stopWindows()
    {
        m_windowsStopped = true;
        stopPreparing();
    }
    // Nothing more is taken in: memory is no longer made ready ahead of it.
    void stopPreparing()
    {
        if (!m_preparer.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_preparing);
            m_stopPreparing = true;
        }
        m_moved.notify_one();
        m_preparer.join();
    }
    // Where bytes lie in the arena when they lie in what it holds; -1 otherwise.
    int64_t offsetOf(const char* bytes, std::size_t size) const
    {
        if (!m_base)
            return -1;
        const auto first = reinterpret_cast<std::uintptr_t>(bytes);
        const auto base = reinterpret_cast<std::uintptr_t>(m_base);
        if (first < base || first - base > m_used || size > m_used - (first - base))
            return -1;
        return int64_t(first - base);
    }

private:
    // As large as the reader's own buffer; a smaller rest is not worth a read.
    static constexpr std::size_t MaxWindow = std::size_t(1) << 20;
    static constexpr std::size_t MinWindow = std::size_t(64) << 10;
    // The memory is made ready in steps of a huge page, ahead of what is held by as much
    // as is held (at least 4 MiB, at most 32 MiB), so that a small archive makes little
    // ready that it does not use.
    static constexpr std::size_t ReadyStep = std::size_t(2) << 20;
    std::size_t readyWanted(std::size_t used) const
    {
        return std::min(m_capacity, used + std::clamp(used, 2 * ReadyStep, 16 * ReadyStep));
    }

    void grow(std::size_t count)
    {
        m_used += count;
        if (m_preparer.joinable() && readyWanted(m_used) > m_readyUpTo.load(std::memory_order_relaxed) + ReadyStep) {
            {
                const std::lock_guard<std::mutex> lock(m_preparing);
                m_usedSeen = m_used;
            }
            m_moved.notify_one();
        }
    }

    // Fresh memory is cleared by the system when first written, page by page, which costs
    // about as much as unpacking into it: a worker makes the memory ahead of what is held
    // ready (populated, its content untouched) while the archive is read.
    void startPreparing()
    {
#ifdef MADV_POPULATE_WRITE
        if (m_capacity < 4 * ReadyStep)
            return;
        m_preparer = std::thread([this] {
            std::size_t ready = 0;
            std::unique_lock<std::mutex> lock(m_preparing);
            while (!m_stopPreparing && ready < m_capacity) {
                const std::size_t wanted = readyWanted(m_usedSeen);
                if (ready >= wanted) {
                    m_moved.wait(lock);
                    continue;
                }
                lock.unlock();
                const std::size_t step = std::min(ReadyStep, m_capacity - ready);
                const bool populated = ::madvise(m_base + ready, step, MADV_POPULATE_WRITE) == 0;
                ready += step;
                m_readyUpTo.store(ready, std::memory_order_relaxed);
                lock.lock();
                if (!populated)
                    break;
            }
        });
#endif
    }

    // The memory of the last unpacking, kept for the next.
    struct Spare
    {
        char* base = nullptr;
        std::size_t capacity = 0;
    };
    static std::mutex& spareMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static Spare& spareArena()
    {
        static Spare spare;
        return spare;
    }

    bool map()
    {
        if (m_base)
            return true;
        if (m_capacity == 0)
            return false;
        {
            const std::lock_guard<std::mutex> lock(spareMutex());
            Spare& spare = spareArena();
            if (spare.base && spare.capacity == m_capacity) {
                m_base = spare.base;
                spare = {};
                startPreparing();
                return true;
            }
        }
        void* mapped = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                              -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        m_base = static_cast<char*>(mapped);
#ifdef MADV_HUGEPAGE
        ::madvise(m_base, m_capacity, MADV_HUGEPAGE);
#endif
        startPreparing();
        return true;
    }

    char* m_base = nullptr;
    std::size_t m_capacity;
    std::size_t m_used = 0;
    bool m_windowsStopped = false;
    std::thread m_preparer;
    std::mutex m_preparing;
    std::condition_variable m_moved;
    // Guarded by m_preparing.
    std::size_t m_usedSeen = 0;
    bool m_stopPreparing = false;
    std::atomic<std::size_t> m_readyUpTo{0};
};

char* heldWindow(HeldArena& arena, std::size_t& room)
{
    return arena.window(room);
}

void heldWindowFilled(HeldArena& arena, std::size_t count)
{
    arena.windowFilled(count);
}

// The entries that passed the checking pass, held in memory while they fit in the bound:
// a prefix of the archive's entries, all of them when complete().
class HeldEntries final : public FileArchive::EntrySink
{
public:
    explicit HeldEntries(int64_t limit) : m_limit(limit), m_arena(limit) {}

    bool complete() const { return m_complete; }
    int64_t heldCount() const { return int64_t(m_entries.size()); }
    HeldArena& arena() { return m_arena; }

    bool folder(const QString& relative, uint32_t mode) override
    {
        if (m_complete && take(overhead(relative)))
            m_entries.push_back({relative, true, mode, {}, {}});
        return true;
    }
    bool beginFile(const QString& relative, uint32_t mode, int64_t) override
    {
        m_open = m_complete && take(overhead(relative));
        if (m_open)
            m_entries.push_back({relative, false, mode, {}, {}});
        return true;
    }
    bool data(int64_t offset, const char* bytes, std::size_t size) override
    {
        if (!m_open)
            return true;
        // Bytes the reader unpacked into the arena are held where they lie.
        const int64_t inArena = m_arena.offsetOf(bytes, size);
        const std::size_t start = inArena >= 0 ? std::size_t(inArena) : m_arena.used();
        if (!take(int64_t(size)) || (inArena < 0 && !m_arena.append(bytes, size))) {
            // The rest of the archive is read again for this file and what follows it.
            stopHolding();
            m_entries.pop_back();
            m_open = false;
            return true;
        }
        std::vector<Stretch>& stretches = m_entries.back().stretches;
        if (!stretches.empty() && stretches.back().offset + int64_t(stretches.back().length) == offset
            && stretches.back().start + stretches.back().length == start) {
            stretches.back().length += size;
        } else {
            stretches.push_back({offset, start, size});
        }
        return true;
    }
    bool endFile(const StreamStretch& stretch) override
    {
        if (m_open)
            m_entries.back().inStream = stretch;
        m_open = false;
        return true;
    }
    void abandonFile() override { m_open = false; }

    // Hands every held entry to the writer, in the archive's order.
    bool writeInto(FileArchive::EntrySink& writer) const
    {
        for (const Held& entry : m_entries) {
            if (entry.folder) {
                if (!writer.folder(entry.relative, entry.mode))
                    return false;
                continue;
            }
            if (!writer.beginFile(entry.relative, entry.mode, 0))
                return false;
            for (const Stretch& stretch : entry.stretches) {
                if (!writer.data(stretch.offset, m_arena.at(stretch.start), stretch.length)) {
                    writer.abandonFile();
                    return false;
                }
            }
            if (!writer.endFile(entry.inStream))
                return false;
        }
        return true;
    }

private:
    // Bytes of a file at their offset, held in the arena from start on; a sparse entry's
    // holes lie between its stretches.
    struct Stretch
    {
        int64_t offset = 0;
        std::size_t start = 0;
        std::size_t length = 0;
    };
    struct Held
    {
        QString relative;
        bool folder = false;
        uint32_t mode = 0;
        std::vector<Stretch> stretches;
        // Where the file's data lay in the tar stream read.
        StreamStretch inStream;
    };

    static constexpr std::size_t MaxHeldEntries = 1 << 16;

    // What an entry costs besides its data: its record and its name.
    static int64_t overhead(const QString& relative) { return 64 + 2 * int64_t(relative.size()); }

    // False, and nothing more held from now on, when the bytes do not fit. An archive of
    // more entries than a project has is read again rather than kept entry by entry: an
    // archive past the entry limit is refused sooner so.
    bool take(int64_t bytes)
    {
        if (!m_complete || m_used + bytes > m_limit || m_entries.size() >= MaxHeldEntries) {
            stopHolding();
            return false;
        }
        m_used += bytes;
        return true;
    }
    void stopHolding()
    {
        m_complete = false;
        m_arena.stopWindows();
    }

    int64_t m_limit;
    int64_t m_used = 0;
    bool m_complete = true;
    bool m_open = false;
    HeldArena m_arena;
    std::vector<Held> m_entries;
};

// Writes the entries into the scratch folder; texts name the target folder root, where
// they will lie. Folders that have an entry of their own go into namedFolders. Each file
// written whole from one stretch of the tar stream goes into unpackedFiles (by its path
// relative to root) as it is once written, so that the next packing can take its bytes
// from the members read.
class EntryWriter final : public FileArchive::EntrySink
{
public:
    using UnpackedFiles = QHash<QString, FileArchive::DeviceState::UnpackedFile>;

    EntryWriter(const QString& root, const QString& scratch, uint32_t fileMask, uint32_t folderMask,
                QSet<QString>& namedFolders, UnpackedFiles& unpackedFiles)
        : m_root(root), m_scratch(scratch), m_fileMask(fileMask), m_folderMask(folderMask), m_namedFolders(namedFolders),
          m_unpackedFiles(unpackedFiles)
    {
    }

    bool folder(const QString& relative, uint32_t mode) override
    {
        const QString written = relative.isEmpty() ? m_scratch : m_scratch + QLatin1Char('/') + relative;
        if (!relative.isEmpty())
            m_namedFolders.insert(relative);
        if (!QDir().mkpath(written)) {
            setLastError(FileArchive::CannotCreate,
                         translated("Unable to create the folder %1").arg(targetOf(relative)), unwritableReason());
            return false;
        }
        // The owner keeps full access so that the folder can be filled and removed.
        QFile::setPermissions(written, permissionsOf((mode & m_folderMask) | 0700));
        return true;
    }
    bool beginFile(const QString& relative, uint32_t mode, int64_t) override
    {
        const QString written = m_scratch + QLatin1Char('/') + relative;
        const QString parent = QFileInfo(written).absolutePath();
        const bool parentExisted = QFileInfo(parent).isDir();
        if (!QDir().mkpath(parent)) {
            setLastError(FileArchive::CannotCreate,
                         translated("Unable to create the folder %1").arg(QFileInfo(targetOf(relative)).absolutePath()),
                         unwritableReason());
            return false;
        }
        // A folder the archive names no entry for is made as a private one would be.
        if (!parentExisted)
            QFile::setPermissions(parent, permissionsOf((0755 & m_folderMask) | 0700));
        m_file.setFileName(written);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason());
            return false;
        }
        m_mode = mode;
        m_relative = relative;
        // A later entry of the same name replaces the file an earlier one wrote.
        m_unpackedFiles.remove(relative);
        return true;
    }
    bool data(int64_t offset, const char* bytes, std::size_t size) override
    {
        // Sparse entries give their blocks with gaps between them.
        if ((offset != m_file.pos() && !m_file.seek(offset)) || m_file.write(bytes, qint64(size)) != qint64(size)) {
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason());
            return false;
        }
        return true;
    }
    bool endFile(const StreamStretch& stretch) override
    {
        m_file.setPermissions(permissionsOf(m_mode & m_fileMask));
        if (!m_file.flush()) {
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason());
            return false;
        }
        if (stretch.start >= 0 && stretch.length > 0) {
            const FileIdentity identity = FileIdentity::ofDescriptor(m_file.handle());
            if (identity.size == stretch.length)
                m_unpackedFiles.insert(m_relative, {identity, uint64_t(stretch.start)});
        }
        m_file.close();
        return true;
    }
    void abandonFile() override
    {
        if (m_file.isOpen()) {
            m_file.close();
            m_file.remove();
        }
    }

private:
    QString targetOf(const QString& relative) const
    {
        return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
    }

    QString m_root;
    QString m_scratch;
    uint32_t m_fileMask;
    uint32_t m_folderMask;
    QSet<QString>& m_namedFolders;
    UnpackedFiles& m_unpackedFiles;
    QFile m_file;
    QString m_relative;
    uint32_t m_mode = 0;
};

// Passes on to the writer all but the first entries, which it has already.
class SkippingWriter final : public FileArchive::EntrySink
{
public:
    SkippingWriter(FileArchive::EntrySink& writer, int64_t skipped) : m_writer(writer), m_skipped(skipped) {}

    bool folder(const QString& relative, uint32_t mode) override
    {
        return m_seen++ < m_skipped || m_writer.folder(relative, mode);
    }
    bool beginFile(const QString& relative, uint32_t mode, int64_t expected) override
    {
        m_skipping = m_seen++ < m_skipped;
        return m_skipping || m_writer.beginFile(relative, mode, expected);
    }
    bool data(int64_t offset, const char* bytes, std::size_t size) override
    {
        return m_skipping || m_writer.data(offset, bytes, size);
    }
    bool endFile(const StreamStretch& stretch) override { return m_skipping || m_writer.endFile(stretch); }
    void abandonFile() override
    {
        if (!m_skipping)
            m_writer.abandonFile();
    }

private:
    FileArchive::EntrySink& m_writer;
    int64_t m_skipped;
    int64_t m_seen = 0;
    bool m_skipping = false;
};

} // namespace file_archive_detail

bool FileArchive::unpackThroughScratch(const QString& folder, ProgressHandler* progress)
{
    using file_archive_detail::translated;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // First every entry is read and checked, and nothing is written: an archive that is
    // refused (too many entries, too large, expanding too far, a name or kind that is not
    // unpacked) has made no file or folder at all. What passes is held in memory up to a
    // bound, so that the content of an ordinary project is read once; a larger archive is
    // read a second time for what did not fit.
    file_archive_detail::HeldEntries held(m_state->maxHeldBytes);
    m_state->unpackInto = &held.arena();
    const bool passed = passOverEntries(root, held, progress);
    m_state->unpackInto = nullptr;
    held.arena().stopPreparing();
    if (!passed)
        return false;
    if (!held.complete() && (!m_state->device || m_state->device->isSequential())) {
        file_archive_detail::setLastError(
            TooLarge, translated("The archive unpacks to more than %1 bytes").arg(m_state->maxHeldBytes),
            translated("it would unpack to more than %1").arg(file_archive_detail::sizeText(m_state->maxHeldBytes)));
        return false;
    }
    const int checkedError = lastError();

    // The outermost folder this run creates, removed again when unpacking fails.
    QString created;
    for (QString path = root; !QFileInfo::exists(path);) {
        created = path;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    if (!QDir().mkpath(root)) {
        file_archive_detail::setLastError(CannotCreate, translated("Unable to create the folder %1").arg(root),
                                          file_archive_detail::unwritableReason());
        return false;
    }
    // Written into a scratch folder inside the target and moved into place, by renames
    // within the folder, only when all is written: a failure on the way (a full disk, a
    // file that changed between two reads) leaves nothing behind.
    QTemporaryDir scratch(root + QStringLiteral("/.unpacking-XXXXXX"));
    bool ok = scratch.isValid();
    if (!ok)
        file_archive_detail::setLastError(CannotCreate, translated("Unable to create the folder %1").arg(root),
                                          file_archive_detail::unwritableReason());
    QSet<QString> namedFolders;
    // The files are recorded as they are written, from what was held or from the second
    // read, where each lay in the stream as the pass that read its data saw it.
    m_state->unpackedFiles.clear();
    file_archive_detail::EntryWriter writer(root, scratch.path(), m_state->fileMask, m_state->folderMask, namedFolders,
                                            m_state->unpackedFiles);
    ok = ok && held.writeInto(writer);
    if (ok && !held.complete()) {
        // The rest is read again from the start, checked again, and written behind what
        // was held.
        file_archive_detail::SkippingWriter rest(writer, held.heldCount());
        ok = restartReading() && passOverEntries(root, rest, nullptr);
    }
    if (ok) {
        ok = file_archive_detail::moveEntries(scratch.path(), root, QString(), namedFolders);
        if (ok)
            file_archive_detail::setLastError(checkedError);
    }
    if (scratch.isValid())
        scratch.remove();
    if (!ok && !created.isEmpty()) {
        // Keeps the failure's texts: removing sets none.
        QDir(created).removeRecursively();
    }
    return ok;
}

bool FileArchive::restartReading()
{
    QIODevice* device = m_state->device;
    archive_read_free(m_handle);
    m_handle = nullptr;
    m_state->gunzip.reset();
    m_state->bytesRead = 0;
    if (!device->seek(m_state->startPosition)) {
        file_archive_detail::setLastError(EIO, device->errorString(), damagedDataReason());
        return false;
    }
    return openForReading(m_memberCache != nullptr);
}

bool FileArchive::extractFile(const QString& folder, const QString& archiveFilePath, int kind)
{
    file_archive_detail::setLastError(NoError);
    QFile file(archiveFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        file_archive_detail::setLastError(CannotCreate, file.errorString());
        return false;
    }
    FileArchive archive;
    if (!archive.open(Read, &file, kind)) {
        file_archive_detail::setLastError(CannotCreate, file_archive_detail::t_lastErrorText);
        return false;
    }
    const bool ok = archive.unpackThroughScratch(folder, nullptr);
    archive.close();
    return ok;
}

bool FileArchive::passOverEntries(const QString& root, EntrySink& sink, ProgressHandler* progress)
{
    using file_archive_detail::translated;
    int64_t entryCount = 0;
    int64_t unpackedBytes = 0;
    const QStringList reservedPaths = file_archive_detail::reservedPathsIn(root, m_state->reservedNames);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(m_handle, &entry);
        if (result == ARCHIVE_EOF) {
            // The tar stream ends before the gzip data do: their rest (the last member's
            // trailer with its checksum) must be whole too, or the file is damaged.
            if (m_state->gunzip) {
                const char* rest = nullptr;
                int64_t count = 0;
                while ((count = m_state->gunzip->read(&rest)) > 0) {
                }
                if (count < 0) {
                    const QString readerText = QString::fromUtf8(m_state->gunzip->errorText());
                    file_archive_detail::setLastError(EIO, readerText,
                                                      file_archive_detail::readFailureReason(readerText));
                    return false;
                }
            }
            file_archive_detail::setLastError(NoError);
            return true;
        }
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            failFromHandle();
            return false;
        }
        // In steps of many entries: a report per entry costs more than the entry.
        constexpr int64_t progressStep = 64;
        if (++entryCount % progressStep == 0 && progress)
            progress->advance(progressStep);
        if (entryCount > m_state->maxEntries) {
            file_archive_detail::setLastError(
                TooManyEntries, translated("The archive holds more than %1 entries").arg(m_state->maxEntries),
                translated("it holds more than %1 entries").arg(QLocale().toString(qlonglong(m_state->maxEntries))));
            return false;
        }

        const char* rawName = archive_entry_pathname_utf8(entry);
        if (!rawName)
            rawName = archive_entry_pathname(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const QString target = file_archive_detail::containedPath(root, name);
        if (target.isEmpty()) {
            file_archive_detail::setLastError(
                CannotCreate, translated("The archive entry \"%1\" lies outside the target folder").arg(name),
                QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/'))
                    ? translated("it holds a file with an absolute name, which would lie outside the project")
                    : translated("it holds a file whose name leads outside the project"));
            return false;
        }

        if (const QString kind = file_archive_detail::refusedKind(entry); !kind.isEmpty()) {
            file_archive_detail::setLastError(RefusedEntry,
                                              translated("The archive entry \"%1\" is %2, which is not unpacked").arg(name, kind),
                                              file_archive_detail::refusedKindReason(entry));
            return false;
        }
        if (file_archive_detail::isReserved(target, reservedPaths)) {
            file_archive_detail::setLastError(
                RefusedEntry, translated("The archive entry \"%1\" would replace a file kept in the target folder").arg(name),
                translated("it holds a file that would replace one the program keeps beside the project"));
            return false;
        }

        const QString relative = target.mid(root.size() + 1);
        const uint32_t mode = uint32_t(archive_entry_perm(entry));
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            if (!sink.folder(relative, mode))
                return false;
            continue;
        }
        if (relative.isEmpty()) {
            // A file that would take the target folder's own place.
            file_archive_detail::setLastError(CannotCreate, translated("Unable to create the folder %1").arg(root),
                                              file_archive_detail::unwritableReason());
            return false;
        }
        const int64_t expected = archive_entry_sparse_count(entry) == 0 && archive_entry_size_is_set(entry)
                                     ? std::max<int64_t>(archive_entry_size(entry), 0)
                                     : 0;
        if (!sink.beginFile(relative, mode, expected))
            return false;
        // Keeping the members, where the entry's data begin in the tar stream: the format
        // has read the header and nothing of the data yet. The file counts as that stretch
        // of the stream only if every block of it comes from there, in order.
        const bool recording = m_memberCache && m_state->gunzip;
        const la_int64_t dataStart = recording ? archive_filter_bytes(m_handle, 0) : -1;
        bool oneStretch = dataStart >= 0;
        // How far the file reaches: a sparse entry's holes count as unpacked bytes too, or
        // a few bytes far behind a hole would make a file of any size.
        int64_t fileEnd = 0;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(m_handle, &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
                sink.abandonFile();
                failFromHandle();
                return false;
            }
            // The format has taken in the blocks before this one, not yet this one.
            if (oneStretch && (offset != fileEnd || archive_filter_bytes(m_handle, 0) != dataStart + offset))
                oneStretch = false;
            const int64_t growth = offset < 0 ? 0 : std::max<int64_t>(int64_t(offset) + int64_t(size) - fileEnd, 0);
            if (offset < 0 || offset > m_state->maxUnpackedBytes
                || unpackedBytes + growth > m_state->maxUnpackedBytes) {
                sink.abandonFile();
                file_archive_detail::setLastError(
                    TooLarge, translated("The archive unpacks to more than %1 bytes").arg(m_state->maxUnpackedBytes),
                    translated("it would unpack to more than %1").arg(file_archive_detail::sizeText(m_state->maxUnpackedBytes)));
                return false;
            }
            const int64_t unpacked = unpackedBytes + growth;
            if (m_state->maxExpansion > 0 && unpacked > m_state->expansionCheckedFrom
                && unpacked / m_state->maxExpansion > std::max<int64_t>(m_state->bytesRead, 1)) {
                sink.abandonFile();
                file_archive_detail::setLastError(
                    TooLarge,
                    translated("The archive entry \"%1\" unpacks to more than %2 times the size of the packed data")
                        .arg(name)
                        .arg(m_state->maxExpansion),
                    translated("it would unpack to more than %1 times its own size").arg(m_state->maxExpansion));
                return false;
            }
            unpackedBytes += growth;
            fileEnd += growth;
            if (!sink.data(int64_t(offset), static_cast<const char*>(block), size))
                return false;
        }
        if (!sink.endFile(oneStretch && fileEnd > 0 ? EntrySink::StreamStretch{dataStart, fileEnd}
                                                    : EntrySink::StreamStretch{}))
            return false;
    }
}
