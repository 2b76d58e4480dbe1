#include "io/file_archive.h"

#include <utility>
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <time.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>

#include "core/progress_handler.h"
#include "io/copied_ranges.h"
#include "io/file_archive_detail.h"
#include "io/file_archive_read.h"
#include "io/gzip_members.h"
#include "os/failed_check.h"
#include "os/file_system/file_system.h"

// The archive itself: opening and closing, libarchive writing on the caller's device, and
// packing files, folders and data. Reading the archive (libarchive's read callbacks and
// the read loop that checks every entry before any is written) is in
// file_archive_read.cpp, unpacking into a folder and its limits in
// file_archive_unpack.cpp, the memory that holds the checked entries in
// file_archive_held.cpp, and what an unpacking leaves for the next packing in
// file_archive_placed_files.cpp.

namespace file_archive_detail {

// An archive open for writing on its device, and what its packing counts.
struct PackingState
{
    QIODevice* device = nullptr;
    std::vector<char> copyBuffer;
    // Writing in gzip members: the writer the tar bytes go to instead of the device.
    std::unique_ptr<GzipMemberWriter> members;
    int reusedMembers = 0;
    int compressedMembers = 0;
    int skippedMembers = 0;
    // Where the files of this packing in members lie, for the next one.
    GzipMemberCache::Files packedFiles;
    int64_t bytesAdded = 0;
    int64_t blockSize = 4096;
    int64_t blockTotal = 0;
    uint32_t packedFileMask = 0644;
    uint32_t packedFolderMask = 0755;

    void addToTotals(int64_t bytes)
    {
        bytesAdded += bytes;
        blockTotal += (bytes + blockSize - 1) / blockSize * blockSize;
    }
};

thread_local int t_lastError = 0;
thread_local QString t_lastErrorText;
thread_local QString t_lastErrorReason;
thread_local int t_lastSystemError = 0;
// Given by unwritableReason to the setLastError it is the argument of.
thread_local int t_pendingSystemError = 0;

void setLastError(int code, const QString& text, const QString& reason, int systemError)
{
    t_lastError = code;
    t_lastErrorText = text;
    t_lastErrorReason = reason;
    t_lastSystemError = systemError != 0 ? systemError : std::exchange(t_pendingSystemError, 0);
    t_pendingSystemError = 0;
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

// Unpacking failed on this machine's side (a full disk, a folder it may not write), not
// on the archive's.
QString unwritableReason(int systemError)
{
    t_pendingSystemError = systemError;
    return translated("its content could not be written to the working folder");
}

std::function<int(const QString&)> writeErrorForTesting;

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

// What the archive is given for bytes that need not be read.
const std::vector<char>& zeroBytes()
{
    static const std::vector<char> zeros(ReadBufferBytes, 0);
    return zeros;
}

// --- libarchive callbacks on the caller's device -------------------------------------

int openedDevice(struct archive* handle, const QIODevice* device)
{
    if (!device || !device->isOpen()) {
        archive_set_error(handle, 9, "IO device isn't open");
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

int openPackingDevice(struct archive* handle, void* data)
{
    return openedDevice(handle, static_cast<PackingState*>(data)->device);
}

la_ssize_t writeDevice(struct archive* handle, void* data, const void* buffer, size_t length)
{
    auto* state = static_cast<PackingState*>(data);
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

int closeDevice(struct archive*, void*)
{
    // The caller owns the device and closes it.
    return ARCHIVE_OK;
}

} // namespace file_archive_detail

FileArchive::FileArchive()
    : m_packing(std::make_unique<file_archive_detail::PackingState>()),
      m_reading(std::make_unique<file_archive_detail::ReadingState>()),
      m_limits(std::make_unique<file_archive_detail::UnpackLimits>())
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
    return m_packing->reusedMembers;
}

int FileArchive::skippedMembers() const
{
    return m_packing->skippedMembers;
}

int FileArchive::compressedMembers() const
{
    return m_packing->compressedMembers;
}

void FileArchive::setProgressHandler(ProgressHandler* handler)
{
    m_progress = handler;
}

void FileArchive::setPackedPermissionMasks(uint32_t fileMask, uint32_t folderMask)
{
    m_packing->packedFileMask = fileMask;
    m_packing->packedFolderMask = folderMask;
}

bool FileArchive::isOpen() const
{
    return m_handle != nullptr;
}

int64_t FileArchive::blockTotal() const
{
    return m_packing->blockTotal;
}

int64_t FileArchive::bytesAdded() const
{
    return m_packing->bytesAdded;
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

int FileArchive::lastSystemError()
{
    return file_archive_detail::t_lastSystemError;
}

void FileArchive::setWriteErrorForTesting(std::function<int(const QString&)> error)
{
    file_archive_detail::writeErrorForTesting = std::move(error);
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
    m_packing->bytesAdded = 0;
    m_packing->blockTotal = 0;
    m_packing->reusedMembers = 0;
    m_packing->skippedMembers = 0;
    m_packing->packedFiles.clear();
    m_packing->compressedMembers = 0;
    m_packing->members.reset();

    struct archive* handle = nullptr;
    int result = ARCHIVE_OK;
    if (mode == Write) {
        using file_archive_detail::formatSupportsCompressionMode;
        m_packing->device = device;
        const int format = kind;
        KORVEL_ASSERT(formatSupportsCompressionMode(format, compression));
        handle = archive_write_new();
        const bool inMembers = kind == TarGzip && m_memberCache;
        if (inMembers) {
            file_archive_detail::PackingState* state = m_packing.get();
            const auto sink = [state](const char* bytes, std::size_t length) {
                return state->device && state->device->write(bytes, qint64(length)) == qint64(length);
            };
            m_packing->members = std::make_unique<GzipMemberWriter>(sink, m_memberCache,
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
            result = archive_write_open(handle, m_packing.get(), &file_archive_detail::openPackingDevice,
                                        &file_archive_detail::writeDevice, &file_archive_detail::closeDevice);
        if (result != ARCHIVE_OK) {
            m_handle = handle;
            m_mode = Write;
            failFromHandle();
            m_handle = nullptr;
            archive_write_free(handle);
            m_packing->members.reset();
            return false;
        }
    } else {
        m_kind = kind;
        return openReading(device);
    }
    m_handle = handle;
    m_mode = mode;
    return true;
}

bool FileArchive::close()
{
    if (!m_handle)
        return true;
    bool ok = false;
    if (m_mode == Read) {
        ok = closeReading();
    } else {
        const int closed = archive_write_close(m_handle);
        if (closed != ARCHIVE_OK)
            failFromHandle();
        const int freed = archive_write_free(m_handle);
        ok = closed == ARCHIVE_OK && freed == ARCHIVE_OK;
        if (m_packing->members) {
            // The last members are compressed and written only now.
            const bool written = m_packing->members->finish();
            if (!written && ok)
                file_archive_detail::setLastError(EIO, file_archive_detail::translated("IO device write error"));
            ok = ok && written;
            m_packing->reusedMembers = m_packing->members->reusedMembers();
            m_packing->compressedMembers = m_packing->members->compressedMembers();
            m_packing->skippedMembers = m_packing->members->skippedMembers();
            if (ok && m_memberCache)
                m_memberCache->replace(m_packing->members->takeMembers(), m_packing->members->takePieces(),
                                       std::move(m_packing->packedFiles));
            m_packing->members.reset();
            m_packing->packedFiles.clear();
        }
    }
    m_handle = nullptr;
    return ok;
}

bool FileArchive::isOpenFor(Mode mode) const
{
    if (m_handle && m_mode == mode)
        return true;
    file_archive_detail::setLastError(WrongMode);
    return false;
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
    if (!isOpenFor(Write))
        return false;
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
    if (!isOpenFor(Write))
        return false;
    const QString entryName = file_archive_detail::entryNameOf(path, prefix, name);
    // The folder's own mode, narrowed by the mask: a private folder stays private where
    // the archive is unpacked.
    const uint32_t mode = file_archive_detail::diskMode(path, 0755) & m_packing->packedFolderMask;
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
    if (!isOpenFor(Write))
        return false;
    ProgressHandler* progress = m_progress;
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
    GzipMemberWriter* members = m_packing->members.get();
    const QString key = members ? GzipMemberCache::fileKey(path) : QString();
    const FileIdentity identity = members ? FileIdentity::ofDescriptor(source->handle()) : FileIdentity();
    const std::vector<KnownStretch> known =
        members ? file_archive_detail::knownStretches(m_memberCache, key, identity) : std::vector<KnownStretch>();
    struct stat sourceInfo {};
    const uint32_t diskMode = ::fstat(source->handle(), &sourceInfo) == 0 ? uint32_t(sourceInfo.st_mode) & 0777 : 0644;
    if (!writeEntryHeader(file_archive_detail::entryNameOf(path, prefix, name), AE_IFREG,
                          diskMode & m_packing->packedFileMask, size, false))
        return false;
    const auto dataOffset = uint64_t(archive_filter_bytes(m_handle, 0));

    std::vector<char>& buffer = m_packing->copyBuffer;
    if (buffer.empty())
        buffer.resize(file_archive_detail::ReadBufferBytes);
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
    m_packing->addToTotals(copied);
    if (copied != size)
        return changed();
    if (members) {
        if (FileIdentity::ofDescriptor(source->handle()) != identity)
            return changed();
        m_packing->packedFiles.insert(key, {identity, dataOffset});
    }
    return true;
}

bool FileArchive::addData(const QByteArray& bytes, const QString& entryName)
{
    if (!isOpenFor(Write))
        return false;
    if (!writeEntryHeader(entryName, AE_IFREG, 0644 & m_packing->packedFileMask, bytes.size(), true))
        return false;
    const la_ssize_t written = archive_write_data(m_handle, bytes.constData(), size_t(bytes.size()));
    if (written != la_ssize_t(bytes.size())) {
        failFromHandle();
        return false;
    }
    m_packing->addToTotals(bytes.size());
    return true;
}

bool FileArchive::addEmptyFile(const QString& entryName)
{
    if (!isOpenFor(Write))
        return false;
    return writeEntryHeader(entryName, AE_IFREG, 0644 & m_packing->packedFileMask, 0, false);
}
