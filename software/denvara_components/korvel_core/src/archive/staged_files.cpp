#include "archive/staged_files.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Archive {

namespace detail_staged_files {

// The first line of a journal; the entries follow, one a line: "R <path>" for a
// temporary to rename over <path>, "D <path>" for a file to remove.
constexpr char JournalMagic[] = "staged save journal 1";
// A journal is a few lines per file; anything much larger is not one of ours.
constexpr qint64 MaximumJournalBytes = 16 * 1024 * 1024;

// Flushes a file's (or a folder's) contents to the disk; false when it cannot be opened or synced.
bool syncPath(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

[[noreturn]] void raiseFailure(const char* what, const QString& path)
{
    throw std::runtime_error(std::string(what) + " " + path.toStdString());
}

bool renameOver(const QString& from, const QString& to)
{
    // rename() replaces the final file in one step: a reader sees the old file or the new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

void StagedFiles::setJournal(const QString& folder, const QString& journalName)
{
    m_journalFolder = folder;
    m_journalName = journalName;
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
    for (const QString& removal : m_removals)
        line('D', removal);

    const QString journal = base.filePath(m_journalName);
    const QString temporary = journal + QLatin1String(TemporarySuffix);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        raiseFailure("Unable to write", temporary);
    file.close();
    if (file.error() != QFileDevice::NoError || !syncPath(temporary, false))
        raiseFailure("Unable to write", temporary);
    if (!renameOver(temporary, journal)) {
        QFile::remove(temporary);
        raiseFailure("Unable to write", journal);
    }
    // From here the save is decided: the journal must be on the disk before any rename is.
    if (!syncPath(m_journalFolder, true))
        raiseFailure("Unable to sync", m_journalFolder);
}

void StagedFiles::commit()
{
    using namespace detail_staged_files;
    std::set<QString> folders;
    for (const Entry& entry : m_entries) {
        if (!syncPath(entry.temporary, false))
            raiseFailure("Unable to sync", entry.temporary);
        folders.insert(QFileInfo(entry.final).absolutePath());
    }
    for (const QString& removal : m_removals)
        folders.insert(QFileInfo(removal).absolutePath());
    const bool journalled = !m_journalFolder.isEmpty() && !isEmpty();
    if (journalled)
        writeJournal();

    ReplacedFiles replaced;
    try {
        std::size_t renamed = 0;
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
        if (journalled)
            m_entries.clear();
        throw;
    }
    for (const QString& removal : m_removals) {
        if (!removeFile(removal))
            raiseFailure("Unable to remove", removal);
    }
    m_removals.clear();
    // The renames themselves reach the disk with their folders.
    for (const QString& folder : folders)
        syncPath(folder, true);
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
    m_entries.clear();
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
        bool removal;
        QString path;
    };
    std::vector<Step> steps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        if (line.size() < 3 || (line[0] != 'R' && line[0] != 'D') || line[1] != ' ')
            raiseFailure("Damaged save journal", journal);
        const bool removal = line[0] == 'D';
        const QString path = QString::fromUtf8(line.mid(2));
        // The journal is read from the disk: it may name nothing outside the database's own files.
        if (!isPlainRelativePath(path) || (allowed && !allowed(path, removal)))
            raiseFailure("Save journal names a foreign file", journal);
        steps.push_back({removal, path});
    }

    std::set<QString> folders{folder};
    for (const Step& step : steps) {
        const QString target = base.filePath(step.path);
        folders.insert(QFileInfo(target).absolutePath());
        if (step.removal)
            continue;
        // A missing temporary was renamed before the save was interrupted.
        const QString temporary = target + QLatin1String(TemporarySuffix);
        if (QFileInfo(temporary).isFile() && !renameOver(temporary, target))
            raiseFailure("Unable to complete an interrupted save of", target);
    }
    for (const Step& step : steps) {
        if (step.removal && !removeFile(base.filePath(step.path)))
            raiseFailure("Unable to complete an interrupted save by removing", base.filePath(step.path));
    }
    for (const QString& synced : folders)
        syncPath(synced, true);
    if (!QFile::remove(journal))
        raiseFailure("Unable to remove", journal);
    syncPath(folder, true);
}

} // namespace Archive
