#include "os/file_system/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/failed_check.h"

namespace detail_file_system {

bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool namesAFolder(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

// Everything in a folder, hidden entries and broken links included.
constexpr QDir::Filters EntryFilters = QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Recreates the link with its own target text, relative or not: the copy is a
// link again and nothing outside the tree is read.
bool copyLink(const QString& source, const QString& destination)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(source).constData(), target, sizeof target);
    if (length < 0 || static_cast<size_t>(length) >= sizeof target)
        return false;
    target[length] = '\0';
    return ::symlink(target, QFile::encodeName(destination).constData()) == 0;
}

bool copyEntry(const QString& source, const QString& destination, bool stopOnError, bool insideTree)
{
    const QFileInfo info(source);
    if (info.isSymLink())
        return copyLink(source, destination);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return info.isFile() && QFile::copy(source, destination);

    // Inside the tree a link at the destination would carry the copy out of it.
    if (insideTree && QFileInfo(destination).isSymLink())
        return false;
    // Listed before the destination is made, so that copying a folder into
    // itself does not find the new copy and descend into it without end.
    const QFileInfoList entries = QDir(source).entryInfoList(EntryFilters, QDir::NoSort);
    // A copied folder keeps the source's mode, as its files do (QFile::copy): a private
    // folder stays private wherever it is copied to.
    const bool existed = QFileInfo(destination).isDir();
    if (!QDir().mkpath(destination))
        return false;
    if (!existed)
        QFile::setPermissions(destination, info.permissions());
    for (const QFileInfo& entry : entries) {
        // Pipes, sockets and devices are not copied.
        if (!entry.isSymLink() && !entry.isDir() && !entry.isFile())
            continue;
        const QString target = destination + QDir::separator() + entry.fileName();
        if (!copyEntry(entry.filePath(), target, true, true) && stopOnError)
            return false;
    }
    return true;
}

bool removeEntry(const QString& path, bool keepFolder)
{
    const QFileInfo info(path);
    // A link goes as a link; whatever it points to stays untouched.
    if (info.isSymLink())
        return ::unlink(QFile::encodeName(path).constData()) == 0;
    if (!info.exists())
        return false;
    if (!info.isDir()) {
        const QFile::Permissions permissions = info.permissions();
        if (!(permissions & QFile::WriteOwner))
            QFile::setPermissions(path, permissions | QFile::WriteOwner | QFile::WriteUser);
        return QFile::remove(path);
    }
    const QFileInfoList entries = QDir(path).entryInfoList(EntryFilters, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!removeEntry(entry.filePath(), false))
            return false;
    }
    return keepFolder || QDir().rmdir(path);
}

} // namespace detail_file_system

QString FileSystem::sanitiseFileName(QString& name, QChar replacement)
{
    using namespace detail_file_system;
    static const QRegularExpression reserved(QStringLiteral("[\\\\/?|*^<>:\"]"));
    name.replace(reserved, QString(replacement));
    name.removeIf(isControlCharacter);
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (namesAFolder(name)) {
        name.fill(replacement);
        if (namesAFolder(name) || isControlCharacter(replacement))
            name.clear();
    }
    return name;
}

bool FileSystem::copyRecursively(const QString& source, const QString& destination, bool stopOnError)
{
    // A relative path would be taken from whatever the current folder is.
    for (const QString& path : {source, destination}) {
        if (QDir::isRelativePath(path)) {
            reportError(QStringLiteral("Tried to copy non-absolute path %1").arg(path).toStdString(), __LINE__, __FILE__);
            return false;
        }
    }
    return detail_file_system::copyEntry(source, destination, stopOnError, false);
}

bool FileSystem::removeRecursively(const QString& path, bool keepFolder)
{
    // A relative path would delete from whatever the current folder is.
    if (QDir::isRelativePath(path)) {
        reportError(QStringLiteral("Tried to delete non-absolute path %1").arg(path).toStdString(), __LINE__, __FILE__);
        return false;
    }
    return detail_file_system::removeEntry(path, keepFolder);
}

bool FileSystem::readFullyAt(int fd, char* buffer, std::size_t length, uint64_t offset)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, buffer, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        length -= std::size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

namespace detail_file_system {
std::atomic<FileSystem::SyncObserver> syncObserver{nullptr};
}

bool FileSystem::syncToDisk(const QString& path, bool isFolder)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), (isFolder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    if (const SyncObserver observer = detail_file_system::syncObserver.load())
        observer(path, isFolder);
    return result == 0;
}

bool FileSystem::makeOwnerOnlyFolders(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString partial;
    for (const QString& part : parts) {
        partial += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(partial).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool FileSystem::syncFolderOf(const QString& path)
{
    return syncToDisk(QFileInfo(path).absolutePath(), true);
}

void FileSystem::setSyncObserver(SyncObserver observer)
{
    detail_file_system::syncObserver.store(observer);
}
