#include "archive/staged_files.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "archive/crc32.h"
#include "os/file_system/file_system.h"
#include "stream/stream_errors.h"

namespace Archive {

namespace detail_staged_files {

// The first line of a journal; the entries follow, one a line: "R <path>" for a
// temporary to rename over <path>, "P <path>" for a temporary of patches to write into
// <path>, "D <path>" for a file to remove.
constexpr char JournalMagic[] = "staged save journal 1";
// A temporary of patches: this line, then each patch as its offset and length (64-bit,
// big-endian) and its bytes, then the checksum of everything before it (crc32Msb,
// 32-bit, big-endian).
constexpr char PatchMagic[] = "staged save patch 1\n";
// A journal is a few lines per file; anything much larger is not one of ours.
constexpr qint64 MaximumJournalBytes = 16 * 1024 * 1024;
// A save patches a file only with a small part of it; a larger temporary is not ours.
constexpr qint64 MaximumPatchBytes = qint64(1) << 30;

[[noreturn]] void raiseFailure(const char* what, const QString& path)
{
    const int error = errno;
    throw StreamError::WriteFailure(std::string(what) + " " + path.toStdString(), error);
}

bool renameOver(const QString& from, const QString& to)
{
    // rename() replaces the final file in one step: a reader sees the old file or the new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QByteArray patchFileBytes(const std::vector<StagedFiles::Patch>& patches)
{
    QByteArray bytes(PatchMagic);
    for (const StagedFiles::Patch& patch : patches) {
        char words[16];
        qToBigEndian<quint64>(patch.offset, words);
        qToBigEndian<quint64>(quint64(patch.bytes.size()), words + 8);
        bytes.append(words, sizeof(words));
        bytes.append(patch.bytes);
    }
    char crc[4];
    qToBigEndian<quint32>(crc32Msb(bytes.constData(), std::size_t(bytes.size()), 0), crc);
    bytes.append(crc, sizeof(crc));
    return bytes;
}

// The patches of a temporary, each inside a file of `fileSize` bytes; false when the
// temporary is not a whole one of ours.
bool parsePatchFile(const QByteArray& bytes, uint64_t fileSize, std::vector<StagedFiles::Patch>& patches)
{
    const auto magic = qsizetype(sizeof(PatchMagic) - 1);
    if (bytes.size() < magic + 4 || !bytes.startsWith(PatchMagic))
        return false;
    const qsizetype end = bytes.size() - 4;
    if (qFromBigEndian<quint32>(bytes.constData() + end) != crc32Msb(bytes.constData(), std::size_t(end), 0))
        return false;
    for (qsizetype at = magic; at < end;) {
        if (end - at < 16)
            return false;
        const quint64 offset = qFromBigEndian<quint64>(bytes.constData() + at);
        const quint64 length = qFromBigEndian<quint64>(bytes.constData() + at + 8);
        at += 16;
        if (length > quint64(end - at) || offset > fileSize || length > fileSize - offset)
            return false;
        patches.push_back({offset, bytes.mid(at, qsizetype(length))});
        at += qsizetype(length);
    }
    return true;
}

// Writes the patches into the file and, when `durable`, syncs it; false when any step fails.
bool applyPatches(const QString& path, const std::vector<StagedFiles::Patch>& patches, bool durable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0;
    for (const StagedFiles::Patch& patch : patches) {
        const char* data = patch.bytes.constData();
        auto left = std::size_t(patch.bytes.size());
        auto offset = off_t(patch.offset);
        while (ok && left > 0) {
            const ssize_t written = ::pwrite(fd, data, left, offset);
            if (written < 0 && errno == EINTR)
                continue;
            ok = written > 0;
            if (ok) {
                data += written;
                left -= std::size_t(written);
                offset += written;
            }
        }
    }
    // Who knows the file by its identity (device, inode, size and times) must see that it
    // changed, even where the clock of the file system has not moved on since the last write.
    struct stat after {};
    if (ok && ::fstat(fd, &after) == 0
        && std::pair(after.st_mtim.tv_sec, after.st_mtim.tv_nsec) <= std::pair(before.st_mtim.tv_sec, before.st_mtim.tv_nsec)) {
        timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        if (++times[1].tv_nsec >= 1000000000) {
            times[1].tv_nsec = 0;
            ++times[1].tv_sec;
        }
        ok = ::futimens(fd, times) == 0;
    }
    int synced = 0;
    if (ok && durable) {
        do {
            synced = ::fsync(fd);
        } while (synced != 0 && errno == EINTR);
    }
    ::close(fd);
    return ok && synced == 0;
}

bool removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return !info.isDir() && QFile::remove(path);
}

// A plain relative path of one or two parts, none of them empty, "." or "..".
bool isPlainRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

void removeTemporariesIn(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(StagedFiles::TemporarySuffix)},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

} // namespace detail_staged_files

ReplacedFiles::~ReplacedFiles()
{
    if (m_descriptors.empty())
        return;
    const auto closeAll = [](const std::vector<int>& descriptors) {
        for (const int fd : descriptors)
            ::close(fd);
    };
    try {
        std::thread([descriptors = m_descriptors, closeAll] { closeAll(descriptors); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the files are freed here after all.
        closeAll(m_descriptors);
    }
}

void ReplacedFiles::keep(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0)
        m_descriptors.push_back(fd);
}

std::function<void(std::size_t)> StagedFiles::afterRenameForTesting;

StagedFiles::~StagedFiles()
{
    discard();
}

QString StagedFiles::stage(const QString& finalPath)
{
    QString temporary = finalPath + QLatin1String(TemporarySuffix);
    m_entries.push_back({temporary, finalPath});
    return temporary;
}

void StagedFiles::removeAfterCommit(const QString& path)
{
    m_removals.push_back(path);
}

void StagedFiles::stagePatch(const QString& finalPath, std::vector<Patch> patches)
{
    using namespace detail_staged_files;
    // Remembered before it is written, so that a failure on the way removes it too.
    m_patches.push_back({finalPath + QLatin1String(TemporarySuffix), finalPath, std::move(patches)});
    const PatchEntry& entry = m_patches.back();
    const QByteArray bytes = patchFileBytes(entry.patches);
    QFile file(entry.temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, FileSystem::OwnerOnlyFilePermissions)
        || file.write(bytes) != bytes.size() || !file.flush())
        raiseFailure("Unable to write", entry.temporary);
    file.close();
    if (file.error() != QFileDevice::NoError)
        raiseFailure("Unable to write", entry.temporary);
}

void StagedFiles::setJournal(const QString& folder, const QString& journalName)
{
    m_journalFolder = folder;
    m_journalName = journalName;
}

bool StagedFiles::synced(const QString& path, bool folder) const
{
    return !m_durable || FileSystem::syncToDisk(path, folder);
}

void StagedFiles::writeJournal() const
{
    using namespace detail_staged_files;
    const QDir base(m_journalFolder);
    QByteArray text = QByteArray(JournalMagic) + '\n';
    const auto line = [&](char kind, const QString& path) {
        const QString relative = base.relativeFilePath(path);
        if (!isPlainRelativePath(relative) || relative.contains(QLatin1Char('\n')))
            raiseFailure("Not inside the database folder:", path);
        text += kind;
        text += ' ';
        text += relative.toUtf8();
        text += '\n';
    };
    for (const Entry& entry : m_entries)
        line('R', entry.final);
    for (const PatchEntry& entry : m_patches)
        line('P', entry.final);
    for (const QString& removal : m_removals)
        line('D', removal);

    const QString journal = base.filePath(m_journalName);
    const QString temporary = journal + QLatin1String(TemporarySuffix);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, FileSystem::OwnerOnlyFilePermissions)
        || file.write(text) != text.size() || !file.flush())
        raiseFailure("Unable to write", temporary);
    file.close();
    if (file.error() != QFileDevice::NoError || !synced(temporary, false))
        raiseFailure("Unable to write", temporary);
    if (!renameOver(temporary, journal)) {
        QFile::remove(temporary);
        raiseFailure("Unable to write", journal);
    }
    // From here the save is decided: the journal must be on the disk before any rename is.
    if (!synced(m_journalFolder, true))
        raiseFailure("Unable to sync", m_journalFolder);
}

void StagedFiles::commit()
{
    using namespace detail_staged_files;
    std::set<QString> folders;
    for (const Entry& entry : m_entries) {
        if (!synced(entry.temporary, false))
            raiseFailure("Unable to sync", entry.temporary);
        folders.insert(QFileInfo(entry.final).absolutePath());
    }
    for (const PatchEntry& entry : m_patches) {
        if (!synced(entry.temporary, false))
            raiseFailure("Unable to sync", entry.temporary);
        folders.insert(QFileInfo(entry.final).absolutePath());
    }
    for (const QString& removal : m_removals)
        folders.insert(QFileInfo(removal).absolutePath());
    const bool journalled = !m_journalFolder.isEmpty() && !isEmpty();
    if (!m_patches.empty() && !journalled)
        raiseFailure("Patches without a journal for", m_patches.front().final);
    if (journalled)
        writeJournal();

    ReplacedFiles replaced;
    try {
        std::size_t renamed = 0;
        // In place before the renames, so that the file staged last is still put in
        // place last. Their temporaries go once every file is patched and synced.
        for (const PatchEntry& entry : m_patches) {
            if (!applyPatches(entry.final, entry.patches, m_durable))
                raiseFailure("Unable to patch", entry.final);
            if (afterRenameForTesting)
                afterRenameForTesting(++renamed);
        }
        for (const PatchEntry& entry : m_patches)
            QFile::remove(entry.temporary);
        m_patches.clear();
        while (!m_entries.empty()) {
            const Entry& entry = m_entries.front();
            replaced.keep(entry.final);
            if (!renameOver(entry.temporary, entry.final))
                raiseFailure("Unable to replace", entry.final);
            m_entries.erase(m_entries.begin());
            if (afterRenameForTesting)
                afterRenameForTesting(++renamed);
        }
    } catch (...) {
        // Once journalled, the save is decided: the temporaries left must stay for the
        // next load to put in place.
        if (journalled) {
            m_entries.clear();
            m_patches.clear();
        }
        throw;
    }
    for (const QString& removal : m_removals) {
        if (!removeFile(removal))
            raiseFailure("Unable to remove", removal);
    }
    m_removals.clear();
    // The renames themselves reach the disk with their folders.
    for (const QString& folder : folders)
        synced(folder, true);
    if (journalled) {
        // Not synced: a journal that comes back after a crash names renames that are all
        // done, and the next load completes the save a second time, which changes nothing.
        const QString journal = QDir(m_journalFolder).filePath(m_journalName);
        if (!QFile::remove(journal))
            raiseFailure("Unable to remove", journal);
    }
}

void StagedFiles::discard()
{
    for (const Entry& entry : m_entries)
        QFile::remove(entry.temporary);
    for (const PatchEntry& entry : m_patches)
        QFile::remove(entry.temporary);
    m_entries.clear();
    m_patches.clear();
    m_removals.clear();
}

void StagedFiles::recover(const QString& folder, const QString& journalName, const QStringList& subfolders,
                          const NameCheck& allowed)
{
    using namespace detail_staged_files;
    const QDir base(folder);
    const QString journal = base.filePath(journalName);
    const QFileInfo journalInfo(journal);
    if (!journalInfo.exists()) {
        // A save that died before its journal was complete: its temporaries are not to be used.
        removeTemporariesIn(folder);
        for (const QString& subfolder : subfolders)
            removeTemporariesIn(base.filePath(subfolder));
        return;
    }

    QFile file(journal);
    if (!journalInfo.isFile() || journalInfo.size() > MaximumJournalBytes || !file.open(QIODevice::ReadOnly))
        raiseFailure("Unreadable save journal", journal);
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    if (lines.isEmpty() || lines.front() != JournalMagic)
        raiseFailure("Damaged save journal", journal);

    struct Step
    {
        char kind;
        QString path;
    };
    std::vector<Step> steps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        if (line.size() < 3 || (line[0] != 'R' && line[0] != 'P' && line[0] != 'D') || line[1] != ' ')
            raiseFailure("Damaged save journal", journal);
        const bool removal = line[0] == 'D';
        const QString path = QString::fromUtf8(line.mid(2));
        // The journal is read from the disk: it may name nothing outside the database's own files.
        if (!isPlainRelativePath(path) || (allowed && !allowed(path, removal)))
            raiseFailure("Save journal names a foreign file", journal);
        steps.push_back({line[0], path});
    }

    std::set<QString> folders{folder};
    // The patches first, as the save wrote them; writing them again changes nothing. A
    // missing temporary was put in place and removed before the save was interrupted.
    std::vector<QString> patched;
    for (const Step& step : steps) {
        if (step.kind != 'P')
            continue;
        const QString target = base.filePath(step.path);
        const QString temporary = target + QLatin1String(TemporarySuffix);
        if (!QFileInfo(temporary).isFile())
            continue;
        QFile file(temporary);
        const QFileInfo targetInfo(target);
        std::vector<Patch> patches;
        if (!targetInfo.isFile() || targetInfo.isSymLink() || file.size() > MaximumPatchBytes
            || !file.open(QIODevice::ReadOnly) || !parsePatchFile(file.readAll(), uint64_t(targetInfo.size()), patches))
            raiseFailure("Damaged save journal", journal);
        if (!applyPatches(target, patches, true))
            raiseFailure("Unable to complete an interrupted save of", target);
        patched.push_back(temporary);
    }
    for (const QString& temporary : patched)
        QFile::remove(temporary);
    for (const Step& step : steps) {
        const QString target = base.filePath(step.path);
        folders.insert(QFileInfo(target).absolutePath());
        if (step.kind != 'R')
            continue;
        // A missing temporary was renamed before the save was interrupted.
        const QString temporary = target + QLatin1String(TemporarySuffix);
        if (QFileInfo(temporary).isFile() && !renameOver(temporary, target))
            raiseFailure("Unable to complete an interrupted save of", target);
    }
    for (const Step& step : steps) {
        if (step.kind == 'D' && !removeFile(base.filePath(step.path)))
            raiseFailure("Unable to complete an interrupted save by removing", base.filePath(step.path));
    }
    for (const QString& synced : folders)
        FileSystem::syncToDisk(synced, true);
    if (!QFile::remove(journal))
        raiseFailure("Unable to remove", journal);
    FileSystem::syncToDisk(folder, true);
}

} // namespace Archive
