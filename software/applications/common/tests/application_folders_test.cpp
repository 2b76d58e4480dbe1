/*
 * Builds small folder trees in a temporary directory and checks which paths the ApplicationFolders
 * functions pick from them. The fixture creates only build/bin, which the tests pass as the
 * executable's folder. Tests then add further folders or files step by step and ask the same
 * question again, so that the order of preference between the candidates shows. The firmware
 * version check needs no tree and runs from a table.
 */
#include "project/application_folders.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "os/crash/crash_client.h"

namespace application_folders_test {

// An installation or build tree: <root>/build/bin holds the executable.
class ApplicationFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // mkpath() also creates the missing parent build. A fatal failure here in SetUp() keeps
        // the test body from running on a tree that is not there.
        ASSERT_TRUE(QDir().mkpath(bin()));
    }

    QString bin() const { return m_dir.filePath(QStringLiteral("build/bin")); }
    QString at(const QString& relative) const { return m_dir.filePath(relative); }
    // The assertion returns from make() only, so a test goes on after a folder could not be
    // created and then fails at its next expectation.
    void make(const QString& relative) { ASSERT_TRUE(QDir().mkpath(at(relative))); }

    QTemporaryDir m_dir;
};

TEST_F(ApplicationFoldersTest, DataFolderBesideTheExecutableOrInTheBuildTree)
{
    using ApplicationFolders::applicationDataFolder;
    EXPECT_TRUE(applicationDataFolder(bin(), QStringLiteral("system_library")).isEmpty());

    // In the build tree the folder found is the ferrix subfolder, while beside the executable
    // system_library itself is the answer.
    make(QStringLiteral("build/system_library/ferrix"));
    // canonicalPath() is empty for a folder that does not exist, so the expected value can be
    // formed only after make() has run.
    EXPECT_EQ(applicationDataFolder(bin(), QStringLiteral("system_library")),
              QDir(at(QStringLiteral("build/system_library/ferrix"))).canonicalPath());

    make(QStringLiteral("build/bin/system_library"));
    EXPECT_EQ(applicationDataFolder(bin(), QStringLiteral("system_library")),
              QDir(at(QStringLiteral("build/bin/system_library"))).canonicalPath())
        << "the folder beside the executable wins";
}

TEST_F(ApplicationFoldersTest, ResourcePathsExistOrAreEmpty)
{
    using ApplicationFolders::applicationResourcePath;
    EXPECT_TRUE(applicationResourcePath(bin(), QStringLiteral("readme.html")).isEmpty());
    make(QStringLiteral("build/help"));
    // Compared as text: the path one level up keeps its "/../" and is not normalised, unlike the
    // canonical path of a data folder.
    EXPECT_EQ(applicationResourcePath(bin(), QStringLiteral("help")), bin() + QStringLiteral("/../help"));
    make(QStringLiteral("build/bin/help"));
    EXPECT_EQ(applicationResourcePath(bin(), QStringLiteral("help")), bin() + QStringLiteral("/help"));
}

TEST_F(ApplicationFoldersTest, ThemesFolder)
{
    // With no themes folder at all the orvane/themes path still comes back, so a non-empty result
    // does not prove that the folder exists.
    EXPECT_EQ(ApplicationFolders::themesFolder(bin()), bin() + QStringLiteral("/orvane/themes")) << "even when missing";
    make(QStringLiteral("build/bin/themes"));
    EXPECT_EQ(ApplicationFolders::themesFolder(bin()), bin() + QStringLiteral("/themes"));
}

TEST_F(ApplicationFoldersTest, FirmwareIsSearchedOnlyBelowTheExecutablesFolders)
{
    const QStringList paths = ApplicationFolders::firmwareSearchPaths(bin());
    // The nearest folder comes first: bin itself, then build, then common below the root. None of
    // the three has been created, so the list is not filtered by what exists.
    const QStringList expected = {bin() + QStringLiteral("/firmware"), at(QStringLiteral("build/firmware")),
                                  at(QStringLiteral("common/firmware"))};
    EXPECT_EQ(paths, expected);
    for (const QString& folder : paths)
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();

    // Called for its effect: the loop below reads the process-wide search paths that Qt keeps
    // under the firmware prefix, not a returned list.
    ApplicationFolders::firmwareFolders();
    for (const QString& folder : QDir::searchPaths(QStringLiteral("firmware")))
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << "never the current folder: " << folder.toStdString();
}

TEST(ApplicationFolders, ExpectedFirmware)
{
    using ApplicationFolders::expectedFirmwareMatches;
    const SoftwareVersion own(3, 2, 1, 0);
    struct Row
    {
        int modelCode;
        SoftwareVersion version;
        bool matches;
    };
    // Rows for one model code sit on both sides of its expected version: 101 takes 2.8.0 but not
    // 2.8.1, and 106 takes 2.15.2 but not 2.15.1. Code 111 is compared with the version passed as
    // own, here 3.2.1.
    const Row rows[] = {
        {120, {9, 9, 9, 0}, true},   {100, {0, 0, 0, 0}, true},    {101, {2, 8, 0, 0}, true},
        {101, {2, 8, 1, 0}, false},  {106, {2, 15, 2, 0}, true},   {106, {2, 15, 1, 0}, false},
        {110, {2, 15, 1, 0}, true},  {111, own, true},             {113, {2, 16, 0, 0}, false},
        {115, {2, 16, 0, 0}, true},  {118, {2, 16, 2, 0}, true},   {119, {2, 16, 0, 64}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(expectedFirmwareMatches(row.modelCode, row.version, own), row.matches) << row.modelCode;
    EXPECT_TRUE(expectedFirmwareMatches(111, {1, 2, 3, 0}, SoftwareVersion()))
        << "an all-zero expected version takes any firmware";
}

TEST_F(ApplicationFoldersTest, CrashMonitorBesideTheExecutableOrInTheCrashMonitorTree)
{
    const QString program = at(QStringLiteral("a/b/c"));
    ASSERT_TRUE(QDir().mkpath(program));
    auto location = ApplicationFolders::crashMonitorLocationFor(program, QStringLiteral("zelvo"));
    // Two levels up from a/b/c is a, and the name passed becomes the last folder. Nothing exists
    // at that place, yet it is returned as the fallback.
    EXPECT_EQ(location.folder, at(QStringLiteral("a/crash_monitor/bin/zelvo")));
    EXPECT_EQ(location.fileName, QStringLiteral("/orvane_monitor"));

    QFile monitor(program + QStringLiteral("/orvane_monitor"));
    // Opening for writing creates an empty file, and its presence alone is enough for the
    // program's own folder to be chosen.
    ASSERT_TRUE(monitor.open(QIODevice::WriteOnly));
    monitor.close();
    location = ApplicationFolders::crashMonitorLocationFor(program, QStringLiteral("zelvo"));
    EXPECT_EQ(location.folder, program);
}

TEST(ApplicationFolders, CrashMonitorLookupIgnoresARelativeFirstArgument)
{
    ApplicationFolders::CrashMonitorLocation location;
    // A relative first argument would depend on the current folder. The result must equal a lookup
    // that starts from CrashClient's executable folder.
    ApplicationFolders::crashMonitorLocation({QStringLiteral("relative/ferrix")}, location, QStringLiteral("zelvo"));
    EXPECT_TRUE(QDir::isAbsolutePath(location.folder)) << location.folder.toStdString();
    const QString expected = ApplicationFolders::crashMonitorLocationFor(CrashClient::executableFolder(),
                                                                         QStringLiteral("zelvo")).folder;
    EXPECT_EQ(location.folder, expected);
}

} // namespace application_folders_test
