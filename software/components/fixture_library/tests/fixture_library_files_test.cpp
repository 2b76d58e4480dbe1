/*
 * Checks where the fixture library keeps its files and how names from the server or the index
 * become local paths. The path constants are relative to a library root and are reused to build
 * download requests, to classify finished downloads and to place them. downloadTarget() and
 * definitionFilePath() return an optional path that is empty when a name is refused. The tests for
 * tables use a temporary folder, while those for paths only compare strings.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "fixture_library/fixture_library_files.h"
#include "fixture_library_test_support.h"

namespace fixture_library_files_test {

using namespace FixtureLibraryFiles;

TEST(FixtureLibraryFiles, LayoutOfTheLibraryFolder)
{
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(fixtureIndexPath, "/fixtures/fixture_index.sqlite");
    EXPECT_STREQ(functionsFilePath, "/fixtures/functions.txt");
    EXPECT_STREQ(manufacturersFilePath, "/fixtures/manufacturers.txt");
    EXPECT_STREQ(coloursFilePath, "/fixtures/colours.txt");
    EXPECT_STREQ(hueComponentsFilePath, "/fixtures/huecomponents.txt");
    EXPECT_STREQ(fixturesFolderName, "fixtures");
    EXPECT_STREQ(gobosFolderName, "gobos");
    // The ids have to be bound in this order: manufacturer, model, mode.
    EXPECT_STREQ(fixtureFileQuery, "SELECT filename FROM fixtures WHERE manuId = ? AND modelId = ? AND modeId = ?");
    EXPECT_EQ(tableFileName(hueComponentsFilePath), QStringLiteral("huecomponents.txt"));
    EXPECT_EQ(serverLibraryPath(7), QStringLiteral("/fixture_library/v7"));
    EXPECT_TRUE(downloadPathPattern().isValid());
    // With no options set the pattern is case-sensitive, which the refused "Fixtures" path further
    // down depends on.
    EXPECT_EQ(downloadPathPattern().patternOptions(), QRegularExpression::NoPatternOption);
}

TEST(FixtureLibraryFiles, TablesAreRequestedInOrderWithTheTagsOfLocalFiles)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folders must exist before the loop below can create files in them.
    ASSERT_TRUE(ensureLocalFolders(root.path()));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("fixtures"))).isDir());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("gobos"))).isDir());
    EXPECT_TRUE(ensureLocalFolders(root.path())) << "present folders are fine";
    // Only two of the five tables exist locally, and they are empty: being present is enough for a
    // tag to be asked for.
    for (const char* present : {functionsFilePath, coloursFilePath}) {
        QFile file(root.path() + QString::fromLatin1(present));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList asked;
    // Records each path it is asked about, so the test can tell for which files a tag was wanted.
    const auto requests = tableRequests(root.path(), [&asked](const QString& relativePath) {
        asked << relativePath;
        return QStringLiteral("tag of ") + relativePath;
    });
    ASSERT_EQ(requests.size(), 5u);
    const char* order[] = {fixtureIndexPath, functionsFilePath, manufacturersFilePath, coloursFilePath,
                           hueComponentsFilePath};
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].relativePath, QString::fromLatin1(order[i]));
    EXPECT_TRUE(requests[0].entityTag.isEmpty()) << "no local index: the whole file";
    EXPECT_EQ(requests[1].entityTag, QStringLiteral("tag of /fixtures/functions.txt"));
    EXPECT_TRUE(requests[2].entityTag.isEmpty());
    EXPECT_EQ(requests[3].entityTag, QStringLiteral("tag of /fixtures/colours.txt"));
    // The callback ran once for each local file, in request order, and not for the missing ones,
    // whose tag stays empty.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/fixtures/functions.txt"), QStringLiteral("/fixtures/colours.txt")}));
}

TEST(FixtureLibraryFiles, KindsOfFinishedDownloads)
{
    struct Row
    {
        const char* path;
        DownloadKind kind;
    };
    // The index and the tables are told apart by file name. A gobo image has no kind of its own
    // and is handled as a fixture definition.
    const Row rows[] = {
        {"/fixture_library/v3/fixtures/fixture_index.sqlite", DownloadKind::FixtureIndex},
        {"/fixture_library/v3/fixtures/functions.txt", DownloadKind::Table},
        {"/fixture_library/v3/fixtures/huecomponents.txt", DownloadKind::Table},
        {"/fixture_library/v3/fixtures/acme_spot.txt", DownloadKind::FixtureDefinition},
        {"/fixture_library/v3/gobos/gobo12.png", DownloadKind::FixtureDefinition},
    };
    for (const Row& row : rows)
        EXPECT_EQ(downloadKind(QString::fromLatin1(row.path)), row.kind) << row.path;
}

// The server names the downloaded file: only the library's own folders, and no "." or
// "..", may come of it.
TEST(FixtureLibraryFiles, DownloadsLandOnlyInTheLibrarysFolders)
{
    const QString root = QStringLiteral("/library");
    struct Row
    {
        const char* replyPath;
        const char* localPath; // null: refused
    };
    // Only the last folder and the file name decide the result, so "gobos/gobo1.png" is accepted
    // without the versioned prefix. A space in a file name is kept as it is.
    const Row rows[] = {
        {"/fixture_library/v3/gobos/gobo12.png", "/library/gobos/gobo12.png"},
        {"/fixture_library/v3/fixtures/acme spot.txt", "/library/fixtures/acme spot.txt"},
        {"/fixture_library/v3/fixtures/fixture_index.sqlite", "/library/fixtures/fixture_index.sqlite"},
        {"gobos/gobo1.png", "/library/gobos/gobo1.png"},
        {"fixture_index.sqlite", nullptr},                 // no folder: no match
        {"/fixture_library/v3/fixtures/", nullptr},         // no file name
        {"/fixture_library/v3/fixtures/..", nullptr},
        {"/fixture_library/v3/gobos/.", nullptr},
        {"/fixture_library/v3/../x.txt", nullptr},          // the folder would be ".."
        {"/fixture_library/v3/./x.txt", nullptr},
        {"/fixture_library/v3/settings/x.ini", nullptr},    // a folder the library does not keep
        {"/fixture_library/v3/Fixtures/x.txt", nullptr},    // names are exact
    };
    for (const Row& row : rows) {
        // The reply path contributes just a folder and a file name, which are put under the given
        // root; the version part is dropped.
        const auto target = downloadTarget(root, QString::fromLatin1(row.replyPath));
        if (!row.localPath) {
            EXPECT_FALSE(target.has_value()) << row.replyPath;
            continue;
        }
        ASSERT_TRUE(target.has_value()) << row.replyPath;
        EXPECT_EQ(target->localPath, QString::fromLatin1(row.localPath));
    }
    // The folder and the file name are also available separately, next to the joined local path.
    const auto gobo = downloadTarget(root, QStringLiteral("/v1/gobos/g.png"));
    ASSERT_TRUE(gobo);
    EXPECT_EQ(gobo->folder, QStringLiteral("gobos"));
    EXPECT_EQ(gobo->fileName, QStringLiteral("g.png"));
}

TEST(FixtureLibraryFiles, DefinitionFilesStayInTheDefinitionFolder)
{
    const QString root = QStringLiteral("/library");
    struct Row
    {
        const char* indexName;
        const char* path; // null: refused
    };
    // Unlike a download, an index name may contain subfolders, as in "acme/spot.txt". Empty names,
    // absolute paths, empty parts and parts that are "." or ".." are refused, even where ".."
    // comes after a valid folder.
    const Row rows[] = {
        {"spot_16ch.txt", "/library/fixtures/spot_16ch.txt"},
        {"acme/spot.txt", "/library/fixtures/acme/spot.txt"},
        {"", nullptr},
        {"../settings.ini", nullptr},
        {"acme/../../x.txt", nullptr},
        {"./x.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"acme//x.txt", nullptr},
    };
    for (const Row& row : rows) {
        const auto path = definitionFilePath(root, QString::fromLatin1(row.indexName));
        if (!row.path) {
            EXPECT_FALSE(path.has_value()) << row.indexName;
        } else {
            // If the path is missing, the empty string stands in for it, so the comparison fails
            // with a message instead of reading an empty optional.
            EXPECT_EQ(path.value_or(QString()), QString::fromLatin1(row.path)) << row.indexName;
        }
    }
}

} // namespace fixture_library_files_test
