#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QLocale>

#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/file_archive_detail.h"
#include "io/gzip_members.h"

// The checking pass of an unpacking: every entry is read and checked against the limits
// (entry count, unpacked bytes, expansion), its name and its kind before any is written,
// and the gzip data are read to their end.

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

} // namespace file_archive_detail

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

void FileArchive::setReservedNames(const QStringList& names)
{
    m_state->reservedNames = names;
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
