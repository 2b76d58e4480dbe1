#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>

#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/file_archive_detail.h"
#include "io/file_archive_held.h"
#include "io/file_archive_read.h"
#include "io/gzip_members.h"

// Reading the archive: libarchive's read callbacks on the caller's device, opening and
// reading it again from its start, and the read loop of an unpacking, in which every
// entry is read and checked against the limits (entry count, unpacked bytes, expansion),
// its name and its kind before any is written, and the gzip data are read to their end.

namespace file_archive_detail {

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

// Why refusedKind (below) refuses an entry, in words a user reads.
QString refusedKindReason(struct archive_entry* entry)
{
    if (archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
        return translated("it holds a symbolic link, which no project holds");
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

// --- libarchive callbacks on the caller's device -------------------------------------

int openReadingDevice(struct archive* handle, void* data)
{
    return openedDevice(handle, static_cast<ReadingState*>(data)->device);
}

// Reads up to capacity archive bytes from the device; -1 on failure, with errno set.
int64_t readArchiveBytes(ReadingState& state, char* buffer, std::size_t capacity)
{
    const qint64 count = state.device->read(buffer, qint64(capacity));
    if (count > 0)
        state.bytesRead += count;
    return count;
}

la_ssize_t readDevice(struct archive* handle, void* data, const void** buffer)
{
    auto* state = static_cast<ReadingState*>(data);
    if (state->gunzip) {
        const char* unpacked = nullptr;
        std::size_t room = 0;
        char* const into = state->heldInto ? state->heldInto->window(room) : nullptr;
        const int64_t count = state->gunzip->read(&unpacked, into, room);
        if (count < 0) {
            archive_set_error(handle, errno ? errno : EIO, "%s", state->gunzip->errorText());
            return -1;
        }
        if (into && count > 0 && unpacked == into)
            state->heldInto->windowFilled(std::size_t(count));
        *buffer = unpacked;
        return la_ssize_t(count);
    }
    if (state->readBuffer.empty())
        state->readBuffer.resize(ReadBufferBytes);
    const int64_t count = readArchiveBytes(*state, state->readBuffer.data(), state->readBuffer.size());
    if (count < 0) {
        archive_set_error(handle, errno, "IO device read error");
        return -1;
    }
    *buffer = state->readBuffer.data();
    return la_ssize_t(count);
}

// libarchive sees the archive as starting at offset 0, wherever it begins in the device:
// offsets from it are measured from the start position and the result is returned the
// same way, which readers that seek (ZIP, 7-Zip) rely on.
la_int64_t seekDevice(struct archive* handle, void* data, la_int64_t offset, int whence)
{
    auto* state = static_cast<ReadingState*>(data);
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

// Ends a pass's unpacking into held memory, however the pass ends.
class HeldWindowsOfAPass
{
public:
    // The gzip reader unpacks its members where the windows will lie, until the pass ends:
    // then no worker of it writes into the arena any more.
    HeldWindowsOfAPass(ReadingState& reading, HeldArena* heldInto) : m_reading(reading)
    {
        m_reading.heldInto = heldInto;
        if (heldInto && m_reading.gunzip)
            m_reading.gunzip->setPlacement(heldInto);
    }
    ~HeldWindowsOfAPass()
    {
        if (m_reading.heldInto && m_reading.gunzip)
            m_reading.gunzip->stopPlacing();
        m_reading.heldInto = nullptr;
    }
    HeldWindowsOfAPass(const HeldWindowsOfAPass&) = delete;
    HeldWindowsOfAPass& operator=(const HeldWindowsOfAPass&) = delete;

private:
    ReadingState& m_reading;
};

} // namespace file_archive_detail

bool FileArchive::openReading(QIODevice* device)
{
    m_reading->device = device;
    m_reading->startPosition = device ? device->pos() : 0;
    m_reading->bytesRead = 0;
    return startReading(m_memberCache != nullptr);
}

bool FileArchive::startReading(bool keepMembers)
{
    m_reading->gunzip.reset();
    struct archive* handle = archive_read_new();
    switch (m_kind) {
    case TarGzip: {
        file_archive_detail::ReadingState* state = m_reading.get();
        m_reading->gunzip = std::make_unique<GzipMemberReader>(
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
    const int result = archive_read_open2(handle, m_reading.get(), &file_archive_detail::openReadingDevice,
                                          &file_archive_detail::readDevice, nullptr, &file_archive_detail::closeDevice);
    m_handle = handle;
    m_mode = Read;
    if (result != ARCHIVE_OK) {
        failFromHandle();
        m_handle = nullptr;
        archive_read_free(handle);
        m_reading->gunzip.reset();
        return false;
    }
    return true;
}

bool FileArchive::closeReading()
{
    const bool ok = archive_read_free(m_handle) == ARCHIVE_OK;
    m_reading->gunzip.reset();
    return ok;
}

bool FileArchive::restartReading()
{
    QIODevice* device = m_reading->device;
    archive_read_free(m_handle);
    m_handle = nullptr;
    m_reading->gunzip.reset();
    m_reading->bytesRead = 0;
    if (!device->seek(m_reading->startPosition)) {
        file_archive_detail::setLastError(EIO, device->errorString(), damagedDataReason());
        return false;
    }
    return startReading(m_memberCache != nullptr);
}

bool FileArchive::passOverEntries(const QString& root, file_archive_detail::EntrySink& sink, ProgressHandler* progress,
                                  file_archive_detail::HeldArena* heldInto)
{
    using file_archive_detail::EntrySink;
    using file_archive_detail::translated;
    const file_archive_detail::HeldWindowsOfAPass windows(*m_reading, heldInto);
    const file_archive_detail::UnpackLimits& limits = *m_limits;
    int64_t entryCount = 0;
    int64_t unpackedBytes = 0;
    const QStringList reservedPaths = file_archive_detail::reservedPathsIn(root, limits.reservedNames);
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(m_handle, &entry);
        if (result == ARCHIVE_EOF) {
            // The tar stream ends before the gzip data do: their rest (the last member's
            // trailer with its checksum) must be whole too, or the file is damaged.
            if (m_reading->gunzip) {
                const char* rest = nullptr;
                int64_t count = 0;
                while ((count = m_reading->gunzip->read(&rest)) > 0) {
                }
                if (count < 0) {
                    const QString readerText = QString::fromUtf8(m_reading->gunzip->errorText());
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
        if (entryCount > limits.maxEntries) {
            file_archive_detail::setLastError(
                TooManyEntries, translated("The archive holds more than %1 entries").arg(limits.maxEntries),
                translated("it holds more than %1 entries").arg(QLocale().toString(qlonglong(limits.maxEntries))));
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
                                              file_archive_detail::unwritableReason(0));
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
        const bool recording = m_memberCache && m_reading->gunzip;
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
            if (offset < 0 || offset > limits.maxUnpackedBytes
                || unpackedBytes + growth > limits.maxUnpackedBytes) {
                sink.abandonFile();
                file_archive_detail::setLastError(
                    TooLarge, translated("The archive unpacks to more than %1 bytes").arg(limits.maxUnpackedBytes),
                    translated("it would unpack to more than %1").arg(file_archive_detail::sizeText(limits.maxUnpackedBytes)));
                return false;
            }
            const int64_t unpacked = unpackedBytes + growth;
            if (limits.maxExpansion > 0 && unpacked > limits.expansionCheckedFrom
                && unpacked / limits.maxExpansion > std::max<int64_t>(m_reading->packedBytesRead(), 1)) {
                sink.abandonFile();
                file_archive_detail::setLastError(
                    TooLarge,
                    translated("The archive entry \"%1\" unpacks to more than %2 times the size of the packed data")
                        .arg(name)
                        .arg(limits.maxExpansion),
                    translated("it would unpack to more than %1 times its own size").arg(limits.maxExpansion));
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
