/*
 * Builds the requests sent to the library server and turns the names that come back into paths
 * under the local root folder. Going out, tableRequests makes one request per fixed table. Coming
 * back, downloadKind sorts a reply by its path and downloadTarget picks the place for its file,
 * while definitionFilePath resolves names read from the index. Both path builders refuse dot
 * segments through one shared helper and answer with an empty optional, which callers must check
 * before touching the disk.
 */
#include "fixture_library/fixture_library_files.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace FixtureLibraryFiles {

namespace fixture_library_files_detail {

bool isDotSegment(const QString& segment)
{
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

bool isKnownFolder(const QString& folder)
{
    return folder == QLatin1String(fixturesFolderName) || folder == QLatin1String(gobosFolderName);
}

} // namespace fixture_library_files_detail

const QRegularExpression& downloadPathPattern()
{
    static const QRegularExpression pattern(QString::fromLatin1(downloadPathPatternText));
    return pattern;
}

QString tableFileName(const char* tablePath)
{
    const QString path = QString::fromLatin1(tablePath);
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and a bare name comes back whole.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString serverLibraryPath(int libraryVersion)
{
    return QStringLiteral("/fixture_library/v%1").arg(libraryVersion);
}

bool ensureLocalFolders(const QString& localRoot)
{
    QDir root(localRoot);
    return root.mkpath(QString::fromLatin1(fixturesFolderName)) && root.mkpath(QString::fromLatin1(gobosFolderName));
}

std::vector<TableRequest> tableRequests(const QString& localRoot,
                                        const std::function<QString(const QString& relativePath)>& storedTag)
{
    std::vector<TableRequest> requests;
    for (const char* path : tablePaths) {
        TableRequest request;
        request.relativePath = QString::fromLatin1(path);
        if (QFileInfo::exists(localRoot + request.relativePath) && storedTag)
            request.entityTag = storedTag(request.relativePath);
        requests.push_back(std::move(request));
    }
    return requests;
}

DownloadKind downloadKind(const QString& replyPath)
{
    // The index is also listed in tablePaths, so it has to be tested before the loop or it would
    // count as a plain table.
    if (replyPath.contains(QLatin1String(fixtureIndexPath)))
        return DownloadKind::FixtureIndex;
    for (const char* path : tablePaths) {
        if (replyPath.contains(QLatin1String(path)))
            return DownloadKind::Table;
    }
    return DownloadKind::FixtureDefinition;
}

std::optional<DownloadTarget> downloadTarget(const QString& localRoot, const QString& replyPath)
{
    using namespace fixture_library_files_detail;
    // The pattern is anchored at the end: "/fixture_library/v3/gobos/a.png" yields "gobos" and
    // "a.png", and the leading folders are dropped.
    const QRegularExpressionMatch match = downloadPathPattern().match(replyPath);
    if (!match.hasMatch())
        return std::nullopt;
    DownloadTarget target;
    target.folder = match.captured(1);
    target.fileName = match.captured(2);
    // The folder needs no dot check of its own, as only the two known names pass.
    if (!isKnownFolder(target.folder) || isDotSegment(target.fileName))
        return std::nullopt;
    target.localPath = localRoot + QLatin1Char('/') + target.folder + QLatin1Char('/') + target.fileName;
    return target;
}

std::optional<QString> definitionFilePath(const QString& localRoot, const QString& indexFileName)
{
    using namespace fixture_library_files_detail;
    if (indexFileName.isEmpty() || indexFileName.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(indexFileName))
        return std::nullopt;
    // split keeps empty parts, so "a//b.txt" and "a/" each produce an empty segment and are
    // refused.
    const QStringList segments = indexFileName.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || isDotSegment(segment))
            return std::nullopt;
    }
    return localRoot + QLatin1Char('/') + QLatin1String(fixturesFolderName) + QLatin1Char('/') + indexFileName;
}

} // namespace FixtureLibraryFiles
