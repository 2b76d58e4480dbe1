#include "os/crash/crash_paths.h"

#include "os/file_system/file_system.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString crashDumpFolder(const QString& serviceName)
{
    if (serviceName.isEmpty() || serviceName.contains(QLatin1Char('/')) || serviceName.startsWith(QLatin1Char('.')))
        return {};
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(stateHome)) {
        const QString home = QDir::homePath();
        if (!QDir::isAbsolutePath(home))
            return {};
        stateHome = home + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(stateHome + QLatin1Char('/') + serviceName + QStringLiteral("/dumps"));
}

QString crashMonitorSocketPath(const QString& serviceName, qint64 processId)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + QLatin1Char('/') + serviceName + QLatin1Char('_') + QString::number(processId) + QStringLiteral(".sock");
}

CrashMonitorAddress crashMonitorAddressFor(const QString& socketPath)
{
    CrashMonitorAddress result;
    const QByteArray native = QFile::encodeName(socketPath);
    if (native.isEmpty())
        return result;
    result.address.sun_family = AF_UNIX;
    const socklen_t header = socklen_t(offsetof(sockaddr_un, sun_path));
    if (size_t(native.size()) < sizeof result.address.sun_path) {
        std::memcpy(result.address.sun_path, native.constData(), size_t(native.size()));
        result.length = header + socklen_t(native.size()) + 1;
        return result;
    }
    // The file name keeps the name readable in "ss -x"; the hash of the whole
    // path keeps two runtime folders apart.
    const QByteArray digest = QCryptographicHash::hash(native, QCryptographicHash::Sha256).toHex().left(16);
    QByteArray name = QFile::encodeName(QFileInfo(socketPath).fileName());
    const qsizetype room = qsizetype(sizeof result.address.sun_path) - 1 - 1 - digest.size();
    name = name.left(room) + '_' + digest;
    std::memcpy(result.address.sun_path + 1, name.constData(), size_t(name.size()));
    // Abstract names are counted, not terminated: the length says where it ends.
    result.length = header + 1 + socklen_t(name.size());
    return result;
}

CrashMonitorAddress crashMonitorAddress(const QString& serviceName, qint64 processId)
{
    return crashMonitorAddressFor(crashMonitorSocketPath(serviceName, processId));
}

QString crashSemaphoreName(const QString& serviceName, qint64 processId)
{
    return QStringLiteral("/semaphore_%1_%2").arg(serviceName).arg(processId);
}

QString sharedMemoryName(const QString& key)
{
    return QLatin1Char('/') + key;
}

bool makePrivateFolder(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    if (!FileSystem::makeOwnerOnlyFolders(clean))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    struct stat status{};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}
