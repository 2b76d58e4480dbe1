#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QString>

class QRegularExpression;

// The layout of the fixture library's local folder, as the library server mirrors it:
// the index, the side tables, and the folders of definition files and gobo images. The
// paths are relative to the library's local root folder.
namespace FixtureLibraryFiles {

inline constexpr const char* fixtureIndexPath = "/fixtures/fixture_index.sqlite";
inline constexpr const char* functionsFilePath = "/fixtures/functions.txt";
inline constexpr const char* manufacturersFilePath = "/fixtures/manufacturers.txt";
inline constexpr const char* coloursFilePath = "/fixtures/colours.txt";
inline constexpr const char* hueComponentsFilePath = "/fixtures/huecomponents.txt";
inline constexpr const char* fixturesFolderName = "fixtures";
inline constexpr const char* gobosFolderName = "gobos";

// The query that finds a definition file, bound with the manufacturer, model and mode of
// a fixture-type key in this order.
inline constexpr const char* fixtureFileQuery =
    "SELECT filename FROM fixtures WHERE manuId = ? AND modelId = ? AND modeId = ?";

// The folder and the file name at the end of a downloaded file's path.
inline constexpr const char* downloadPathPatternText = "([^\\/]+)\\/([^\\/]+)$";
// Compiled once and shared read-only.
const QRegularExpression& downloadPathPattern();

// The five tables in the order in which they are requested: index, functions,
// manufacturers, colours, hue components.
inline constexpr std::array<const char*, 5> tablePaths = {fixtureIndexPath, functionsFilePath, manufacturersFilePath,
                                                          coloursFilePath, hueComponentsFilePath};

// The file name of a table path ("functions.txt" for functionsFilePath).
QString tableFileName(const char* tablePath);

// The library's versioned folder on the server: "/fixture_library/v" and the version.
QString serverLibraryPath(int libraryVersion);

// Creates the definition and gobo folders under the local root when missing; false when
// one cannot be made.
bool ensureLocalFolders(const QString& localRoot);

// A request of one table: its relative path and the entity tag to send with it (empty
// when the local file is missing, so the server sends the whole file).
struct TableRequest
{
    QString relativePath;
    QString entityTag;
};
// The five requests in table order; storedTag looks up the entity tag kept in the
// settings under a relative path.
std::vector<TableRequest> tableRequests(const QString& localRoot,
                                        const std::function<QString(const QString& relativePath)>& storedTag);

// What a finished download is.
enum class DownloadKind
{
    FixtureIndex,        // the index: close the open index database before writing
    Table,               // one of the four other tables
    FixtureDefinition,   // a newly downloaded definition (or gobo) file
};
DownloadKind downloadKind(const QString& replyPath);

// Where a downloaded file goes: the folder and file name at the end of the reply's path
// under the local root. Nothing when the path has no folder and file name, when the
// folder is not one the library keeps (fixtures, gobos), or when either part is "." or
// "..": the server names the file, and it must not write outside its folder.
struct DownloadTarget
{
    QString folder;
    QString fileName;
    QString localPath;
};
std::optional<DownloadTarget> downloadTarget(const QString& localRoot, const QString& replyPath);

// The local path of a definition file named by the index (a name, or a path within the
// definition folder): nothing for an empty name, an absolute one, or one with "." or
// ".." segments.
std::optional<QString> definitionFilePath(const QString& localRoot, const QString& indexFileName);

} // namespace FixtureLibraryFiles
