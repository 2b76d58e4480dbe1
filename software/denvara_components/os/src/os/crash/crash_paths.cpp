#include "os/crash/crash_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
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
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString partial;
    for (const QString& part : parts) {
        partial += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(partial);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray native = QFile::encodeName(clean);
    struct stat status{};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}
