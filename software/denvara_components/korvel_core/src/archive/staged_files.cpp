#include "archive/staged_files.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace Archive {

namespace detail_staged_files {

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

} // namespace detail_staged_files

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

void StagedFiles::commit()
{
    std::set<QString> folders;
    for (const Entry& entry : m_entries) {
        if (!detail_staged_files::syncPath(entry.temporary, false))
            detail_staged_files::raiseFailure("Unable to sync", entry.temporary);
        folders.insert(QFileInfo(entry.final).absolutePath());
    }
    while (!m_entries.empty()) {
        const Entry& entry = m_entries.front();
        // rename() replaces the final file in one step: a reader sees the old file or the new one.
        if (std::rename(QFile::encodeName(entry.temporary).constData(), QFile::encodeName(entry.final).constData())
            != 0)
            detail_staged_files::raiseFailure("Unable to replace", entry.final);
        m_entries.erase(m_entries.begin());
    }
    // The renames themselves reach the disk with their folders.
    for (const QString& folder : folders)
        detail_staged_files::syncPath(folder, true);
}

void StagedFiles::discard()
{
    for (const Entry& entry : m_entries)
        QFile::remove(entry.temporary);
    m_entries.clear();
}

} // namespace Archive
