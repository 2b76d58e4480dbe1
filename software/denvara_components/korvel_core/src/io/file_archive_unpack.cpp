#include <archive.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/file_archive_detail.h"
#include "io/file_archive_held.h"
#include "io/file_archive_placed_files.h"
#include "io/file_archive_read.h"
#include "io/gzip_members.h"

// Unpacking into a folder and its limits: the checking pass into held memory, the writing
// through a scratch folder, a second read for what was not held, and the moving into
// place.

namespace file_archive_detail {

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
        // A folder is not renamed over a link: the link itself goes first (not what it leads to).
        if (entry.isDir() && existing.isSymLink()) {
            QFile link(destination);
            if (!link.remove()) {
                setLastError(FileArchive::CannotCreate,
                             translated("Unable to create %1: %2").arg(destination, link.errorString()), unwritableReason(errno));
                return false;
            }
        }
        if (::rename(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(destination).constData()) != 0) {
            const int error = errno;
            setLastError(FileArchive::CannotCreate,
                         translated("Unable to create %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(error))),
                         unwritableReason(error));
            return false;
        }
    }
    return true;
}

// Makes the folder that the file written goes into, with those above it; target is where
// the file will lie, which the error names. A folder the archive names no entry for is made
// as a private one would be.
static bool makeParentFolder(const QString& written, const QString& target, uint32_t folderMask)
{
    const QString parent = QFileInfo(written).absolutePath();
    const bool parentExisted = QFileInfo(parent).isDir();
    if (!QDir().mkpath(parent)) {
        const int error = errno;
        setLastError(FileArchive::CannotCreate,
                     translated("Unable to create the folder %1").arg(QFileInfo(target).absolutePath()),
                     unwritableReason(error));
        return false;
    }
    if (!parentExisted)
        QFile::setPermissions(parent, permissionsOf((0755 & folderMask) | 0700));
    return true;
}

// Writes the entries into the scratch folder; texts name the target folder root, where
// they will lie. Folders that have an entry of their own go into namedFolders. Each file
// written whole from one stretch of the tar stream goes into unpackedFiles (by its path
// relative to root) as it is once written, so that the next packing can take its bytes
// from the members read.
class EntryWriter final : public EntrySink
{
public:
    using UnpackedFiles = QHash<QString, UnpackedFile>;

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
            const int error = errno;
            setLastError(FileArchive::CannotCreate,
                         translated("Unable to create the folder %1").arg(targetOf(relative)), unwritableReason(error));
            return false;
        }
        // The owner keeps full access so that the folder can be filled and removed.
        QFile::setPermissions(written, permissionsOf((mode & m_folderMask) | 0700));
        return true;
    }
    bool beginFile(const QString& relative, uint32_t mode, int64_t) override
    {
        const QString written = m_scratch + QLatin1Char('/') + relative;
        if (!makeParentFolder(written, targetOf(relative), m_folderMask))
            return false;
        m_file.setFileName(written);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const int error = errno;
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason(error));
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
        if (const int injected = writeErrorForTesting ? writeErrorForTesting(m_relative) : 0) {
            setLastError(FileArchive::CannotCreate, QString::fromLocal8Bit(std::strerror(injected)),
                         unwritableReason(injected));
            return false;
        }
        // Sparse entries give their blocks with gaps between them.
        if ((offset != m_file.pos() && !m_file.seek(offset)) || m_file.write(bytes, qint64(size)) != qint64(size)) {
            const int error = errno;
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason(error));
            return false;
        }
        return true;
    }
    bool endFile(const StreamStretch& stretch) override
    {
        // The owner keeps reading and writing, as with folders: an entry stored without them
        // would leave the program a file it cannot load, or cannot save into later.
        m_file.setPermissions(permissionsOf((m_mode & m_fileMask) | 0600));
        if (!m_file.flush()) {
            const int error = errno;
            setLastError(FileArchive::CannotCreate, m_file.errorString(), unwritableReason(error));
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

// Writes the held files into the scratch folder from several threads: each part opens its
// file for itself and writes at its offset. Texts name the target folder root, where the
// files will lie; each file written whole from one stretch of the tar stream is recorded as
// it is once finished, as EntryWriter records it.
class ScratchFiles final : public PartSink
{
public:
    using UnpackedFiles = QHash<QString, UnpackedFile>;

    ScratchFiles(const QString& root, const QString& scratch, uint32_t fileMask, uint32_t folderMask)
        : m_root(root), m_scratch(scratch), m_fileMask(fileMask), m_folderMask(folderMask)
    {
    }

    bool writePart(const QString& relative, int64_t offset, const char* bytes, std::size_t size) override
    {
        if (const int injected = writeErrorForTesting ? writeErrorForTesting(relative) : 0)
            return failed(relative, injected);
        const QString written = m_scratch + QLatin1Char('/') + relative;
        const QByteArray path = QFile::encodeName(written);
        int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == ENOENT) {
            if (!makeParentFolder(written, targetOf(relative), m_folderMask))
                return false;
            fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (fd < 0)
            return failed(relative, errno);
        for (std::size_t done = 0; done < size;) {
            const ssize_t count = ::pwrite(fd, bytes + done, size - done, off_t(offset + int64_t(done)));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                const int error = count < 0 ? errno : ENOSPC;
                ::close(fd);
                return failed(relative, error);
            }
            done += std::size_t(count);
        }
        if (::close(fd) != 0 && errno != EINTR)
            return failed(relative, errno);
        return true;
    }
    bool finish(const QString& relative, uint32_t mode, const EntrySink::StreamStretch& stretch) override
    {
        const QString written = m_scratch + QLatin1Char('/') + relative;
        // The owner keeps reading and writing, as with folders: an entry stored without them
        // would leave the program a file it cannot load, or cannot save into later.
        if (!QFile::setPermissions(written, permissionsOf((mode & m_fileMask) | 0600)))
            return failed(relative, errno);
        if (stretch.start >= 0 && stretch.length > 0) {
            const FileIdentity identity = FileIdentity::of(written);
            if (identity.size == stretch.length) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_written.insert(relative, {identity, uint64_t(stretch.start)});
            }
        }
        return true;
    }
    // Once the writing is over.
    UnpackedFiles takeWritten() { return std::move(m_written); }

private:
    QString targetOf(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    bool failed(const QString& relative, int error) const
    {
        setLastError(FileArchive::CannotCreate,
                     translated("Unable to create %1: %2").arg(targetOf(relative), QString::fromLocal8Bit(std::strerror(error))),
                     unwritableReason(error));
        return false;
    }

    QString m_root;
    QString m_scratch;
    uint32_t m_fileMask;
    uint32_t m_folderMask;
    std::mutex m_mutex;
    UnpackedFiles m_written;
};

// How many writers write the held files of an unpacking side by side.
int unpackWriters();
// Runs work on a thread of its own and waits for it; its answer and last error become
// this thread's.
bool onWorker(const std::function<bool()>& work);

// Passes on to the writer all but the first entries, which it has already.
class SkippingWriter final : public EntrySink
{
public:
    SkippingWriter(EntrySink& writer, int64_t skipped) : m_writer(writer), m_skipped(skipped) {}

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
    EntrySink& m_writer;
    int64_t m_skipped;
    int64_t m_seen = 0;
    bool m_skipping = false;
};

int unpackWriters()
{
    static const int count = std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4);
    return count;
}

bool onWorker(const std::function<bool()>& work)
{
    bool ok = false;
    int error = 0;
    QString text;
    QString reason;
    int systemError = 0;
    try {
        std::thread worker([&] {
            ok = work();
            error = t_lastError;
            text = t_lastErrorText;
            reason = t_lastErrorReason;
            systemError = t_lastSystemError;
        });
        worker.join();
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here.
        return work();
    }
    setLastError(error, text, reason, systemError);
    return ok;
}

} // namespace file_archive_detail

void FileArchive::setExtractLimits(int64_t maxEntries, int64_t maxUnpackedBytes)
{
    m_limits->maxEntries = maxEntries;
    m_limits->maxUnpackedBytes = maxUnpackedBytes;
}

void FileArchive::setExpansionLimit(int64_t maxExpansion, int64_t checkedFrom)
{
    m_limits->maxExpansion = maxExpansion;
    m_limits->expansionCheckedFrom = checkedFrom;
}

void FileArchive::setHeldBytesLimit(int64_t bytes)
{
    m_limits->maxHeldBytes = bytes;
}

void FileArchive::setHeldMemoryKept(bool kept)
{
    m_limits->heldMemoryKept = kept;
}

void FileArchive::setReservedNames(const QStringList& names)
{
    m_limits->reservedNames = names;
}

void FileArchive::setBeforeWriting(std::function<bool()> ready)
{
    m_limits->beforeWriting = std::move(ready);
}

void FileArchive::setPermissionMasks(uint32_t fileMask, uint32_t folderMask)
{
    m_limits->fileMask = fileMask;
    m_limits->folderMask = folderMask;
}

bool FileArchive::extractAll(const QString& folder)
{
    if (!isOpenFor(Read))
        return false;
    ProgressHandler* progress = m_progress;
    if (progress)
        progress->beginIndeterminateStage(0);
    ProgressStageGuard stage(progress);
    UnpackedFiles unpackedFiles;
    const bool ok = unpackThroughScratch(folder, progress, unpackedFiles);
    if (ok && m_memberCache && m_reading->gunzip) {
        const QString root = QDir::cleanPath(QDir(folder).absolutePath());
        m_memberCache->replace(m_reading->gunzip->takeMembers(), m_reading->gunzip->takePieces(),
                               file_archive_detail::placedFiles(root, unpackedFiles));
        QStringList written;
        for (auto it = unpackedFiles.constBegin(); it != unpackedFiles.constEnd(); ++it)
            written.append(root + QLatin1Char('/') + it.key());
        file_archive_detail::startWritingBack(std::move(written));
    }
    return ok;
}

bool FileArchive::unpackThroughScratch(const QString& folder, ProgressHandler* progress, UnpackedFiles& unpackedFiles)
{
    using file_archive_detail::translated;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // First every entry is read and checked, and nothing is written: an archive that is
    // refused (too many entries, too large, expanding too far, a name or kind that is not
    // unpacked) has made no file or folder at all. What passes is held in memory up to a
    // bound, so that the content of an ordinary project is read once; a larger archive is
    // read a second time for what did not fit.
    const file_archive_detail::UnpackLimits& limits = *m_limits;
    file_archive_detail::HeldEntries held(limits.maxHeldBytes, limits.heldMemoryKept);
    const bool passed = passOverEntries(root, held, progress, &held.arena());
    held.arena().stopPreparing();
    if (!passed)
        return false;
    if (!held.complete() && (!m_reading->device || m_reading->device->isSequential())) {
        file_archive_detail::setLastError(
            TooLarge, translated("The archive unpacks to more than %1 bytes").arg(limits.maxHeldBytes),
            translated("it would unpack to more than %1").arg(file_archive_detail::sizeText(limits.maxHeldBytes)));
        return false;
    }
    if (limits.beforeWriting && !limits.beforeWriting())
        return false;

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
        const int error = errno;
        file_archive_detail::setLastError(CannotCreate, translated("Unable to create the folder %1").arg(root),
                                          file_archive_detail::unwritableReason(error));
        return false;
    }
    // Written into a scratch folder inside the target and moved into place, by renames
    // within the folder, only when all is written: a failure on the way (a full disk, a
    // file that changed between two reads) leaves nothing behind.
    QTemporaryDir scratch(root + QLatin1Char('/') + QLatin1String(SCRATCH_FOLDER_PREFIX) + QStringLiteral("XXXXXX"));
    const int scratchError = errno;
    bool ok = scratch.isValid();
    if (!ok)
        file_archive_detail::setLastError(CannotCreate, translated("Unable to create the folder %1").arg(root),
                                          file_archive_detail::unwritableReason(scratchError));
    QSet<QString> namedFolders;
    // The files are recorded as they are written, from what was held or from the second
    // read, where each lay in the stream as the pass that read its data saw it.
    file_archive_detail::EntryWriter writer(root, scratch.path(), limits.fileMask, limits.folderMask, namedFolders,
                                            unpackedFiles);
    // What was held is written by workers side by side, a large file in parts on several of
    // them, so that the thread that opens writes none of it (a project's files are tens of
    // megabytes, most of them in one file: their writing was most of the work of an open).
    file_archive_detail::ScratchFiles files(root, scratch.path(), limits.fileMask, limits.folderMask);
    ok = ok && held.writeOnWorkers(writer, files, file_archive_detail::unpackWriters());
    unpackedFiles.insert(files.takeWritten());
    if (ok && !held.complete()) {
        // The rest is read again from the start, checked again, and written behind what
        // was held, on a worker as well.
        file_archive_detail::SkippingWriter rest(writer, held.heldCount());
        ok = file_archive_detail::onWorker([&] { return restartReading() && passOverEntries(root, rest, nullptr, nullptr); });
    }
    if (ok) {
        ok = file_archive_detail::moveEntries(scratch.path(), root, QString(), namedFolders);
        if (ok)
            file_archive_detail::setLastError(NoError);
    }
    if (scratch.isValid())
        scratch.remove();
    if (!ok && !created.isEmpty()) {
        // Keeps the failure's texts: removing sets none.
        QDir(created).removeRecursively();
    }
    return ok;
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
    UnpackedFiles unpackedFiles;
    const bool ok = archive.unpackThroughScratch(folder, nullptr, unpackedFiles);
    archive.close();
    return ok;
}
