#include "project/application_folders.h"

#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "os/crash/crash_client.h"
#include "os/crash/crash_monitor_protocol.h"
#include "project/build_info.h"

namespace application_folders_detail {

struct ExpectedFirmware
{
    int modelCode;
    SoftwareVersion version;
    // The application's own version rather than a fixed one.
    bool ownVersion = false;
};

// One row per model code.
const ExpectedFirmware kExpectedFirmware[] = {
    {101, {2, 8, 0, 0}},  {102, {2, 8, 0, 0}},  {103, {2, 8, 0, 0}},  {104, {2, 8, 0, 0}},
    {107, {2, 8, 0, 0}},  {105, {2, 8, 0, 0}},  {106, {2, 15, 2, 0}}, {108, {2, 15, 2, 0}},
    {109, {2, 15, 1, 0}}, {110, {2, 15, 1, 0}}, {111, {}, true},      {112, {}, true},
    {113, {}, true},      {114, {2, 15, 1, 0}}, {115, {2, 16, 0, 0}}, {116, {2, 16, 2, 0}},
    {117, {2, 16, 2, 0}}, {118, {2, 16, 2, 0}}, {119, {2, 16, 0, 0}},
};

QString applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace application_folders_detail

namespace ApplicationFolders {

QString applicationDataFolder(const QString& name)
{
    return applicationDataFolder(application_folders_detail::applicationFolder(), name);
}

QString applicationDataFolder(const QString& applicationFolder, const QString& name)
{
    QString candidate = applicationFolder + QLatin1Char('/') + name;
    if (!application_folders_detail::exists(candidate))
        candidate = applicationFolder + QStringLiteral("/../") + name + QStringLiteral("/ferrix");
    return application_folders_detail::exists(candidate) ? QDir(candidate).canonicalPath() : QString();
}

QString applicationResourcePath(const QString& name)
{
    return applicationResourcePath(application_folders_detail::applicationFolder(), name);
}

QString applicationResourcePath(const QString& applicationFolder, const QString& name)
{
    const QString beside = applicationFolder + QLatin1Char('/') + name;
    if (application_folders_detail::exists(beside))
        return beside;
    const QString above = applicationFolder + QStringLiteral("/../") + name;
    return application_folders_detail::exists(above) ? above : QString();
}

QString themesFolder()
{
    return themesFolder(application_folders_detail::applicationFolder());
}

QString themesFolder(const QString& applicationFolder)
{
    const QString beside = applicationFolder + QStringLiteral("/themes");
    if (application_folders_detail::exists(beside))
        return beside;
    return applicationFolder + QStringLiteral("/orvane") + QStringLiteral("/themes");
}

QStringList firmwareSearchPaths(const QString& applicationFolder)
{
    return {applicationFolder + QStringLiteral("/firmware"),
            QDir::cleanPath(applicationFolder + QStringLiteral("/../firmware")),
            QDir::cleanPath(applicationFolder + QStringLiteral("/../../common/firmware"))};
}

void firmwareFolders()
{
    QDir::setSearchPaths(QStringLiteral("firmware"), firmwareSearchPaths(application_folders_detail::applicationFolder()));
}

bool expectedFirmwareMatches(int modelCode, const SoftwareVersion& version)
{
    return expectedFirmwareMatches(modelCode, version, BuildInfo::softwareVersion());
}

bool expectedFirmwareMatches(int modelCode, const SoftwareVersion& version, const SoftwareVersion& ownVersion)
{
    for (const auto& row : application_folders_detail::kExpectedFirmware) {
        if (row.modelCode != modelCode)
            continue;
        const SoftwareVersion& expected = row.ownVersion ? ownVersion : row.version;
        // A model whose expected version is all zero (a build that carries no version)
        // takes any firmware.
        if (expected.toByteArray() == QByteArray(4, '\0'))
            return true;
        return expected.toByteArray() == version.toByteArray();
    }
    return true;
}

CrashMonitorLocation crashMonitorLocationFor(const QString& programFolder, const QString& appCodeWord)
{
    const QString fileName = QString::fromLatin1(CRASH_MONITOR_FILE_NAME);
    if (QFileInfo::exists(programFolder + fileName))
        return {programFolder, fileName};
    const QString twoUp = QDir::cleanPath(programFolder + QStringLiteral("/../.."));
    return {QDir::cleanPath(twoUp + QStringLiteral("/crash_monitor/bin/") + appCodeWord), fileName};
}

void crashMonitorLocation(const QStringList& arguments, CrashMonitorLocation& out, const QString& appCodeWord)
{
    CrashClient::setSharedMemoryKey(uint32_t(::getpid()));
    QString programFolder = CrashClient::executableFolder();
    if (programFolder.isEmpty() && !arguments.isEmpty() && QDir::isAbsolutePath(arguments.first()))
        programFolder = QFileInfo(arguments.first()).absolutePath();
    out = programFolder.isEmpty() ? CrashMonitorLocation{} : crashMonitorLocationFor(programFolder, appCodeWord);
}

} // namespace ApplicationFolders
