#include "folder_content.h"
#include "io/working_folder.h"
#include "os/file_system/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <sys/time.h>

#include "deflated_bytes.h"
#include "folder_write_watch.h"
#include "io/file_archive.h"

namespace working_folder_test {

const QUuid ProjectUuid = QUuid::fromString(QStringLiteral("{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}"));
const QByteArray HeaderMagic = "HDR!";

// A project kind with a 20-byte header (magic and UUID) that packs every file of its
// folder except the lock. The folder's "stamp" file, when present, dates it.
class TestFolder : public WorkingFolder
{
public:
    TestFolder(const QString& root, bool keepFolder = false, int folderLimit = 6)
        : WorkingFolder(keepFolder, folderLimit), root(root)
    {
    }

    QUuid projectUuid() const override { return uuid; }
    QString workingFolderRoot() const override { return root; }

    QDateTime lastModified(const QString& folderPath) const override
    {
        QFile stamp(folderPath + QStringLiteral("/stamp"));
        if (!stamp.open(QIODevice::ReadOnly))
            return QDateTime();
        return QDateTime::fromString(QString::fromLatin1(stamp.readAll()), Qt::ISODate);
    }

    int prepareExistingFolder(const QString& folderPath, QString& errorText) override
    {
        ++prepared;
        if (onPrepared)
            onPrepared(folderPath);
        if (prepareAnswer != 0)
            errorText = QStringLiteral("not prepared");
        return prepareAnswer;
    }

    bool confirmBreakLock() override
    {
        ++breakAsked;
        holderRunningWhenAsked = lockHolderRunning();
        return breakAnswer;
    }

    bool writeHeader(QIODevice& device) override
    {
        device.write(HeaderMagic + uuid.toRfc4122());
        return true;
    }

    int readHeader(QIODevice& device, QString& errorText) override
    {
        const QByteArray header = device.read(20);
        if (header.size() < 20)
            return -2;
        if (!header.startsWith(HeaderMagic)) {
            errorText = QStringLiteral("Unrecognised file format");
            return -1;
        }
        uuid = QUuid::fromRfc4122(header.mid(4));
        return 20;
    }

    bool afterExtract(const QString&) override { return afterExtractAnswer; }
    QStringList unpackedAfresh() const override { return afresh; }

    bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler*) override
    {
        if (failSave)
            return false;
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip))
            return false;
        const QFileInfoList children =
            QDir(folderPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& child : children) {
            // The lock and its record are the running program's, never the project's.
        if (child.fileName() != QLatin1String(LOCK_FILE_NAME) && child.fileName() != QLatin1String(LOCKED_FILE_RECORD_NAME)
            && !archive.addPath(child.filePath(), QString()))
                return false;
        }
        if (!archive.close())
            return false;
        size = archive.blockTotal();
        return true;
    }

    QString root;
    QUuid uuid = ProjectUuid;
    bool breakAnswer = false;
    int breakAsked = 0;
    bool holderRunningWhenAsked = false;
    int prepareAnswer = 0;
    int prepared = 0;
    std::function<void(const QString&)> onPrepared;
    bool failSave = false;
    bool afterExtractAnswer = true;
    QStringList afresh;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

constexpr QFileDevice::Permissions OwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                                     | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions OwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

class WorkingFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("projects/"));
        m_projectFile = m_dir.filePath(QStringLiteral("Hall.vnproj"));
    }

    // Saves a project with a database marker, a resource and a certificate.
    void saveProject()
    {
        TestFolder folder(m_root);
        ASSERT_TRUE(folder.create(ProjectUuid, QString(), nullptr));
        writeFile(folder.folderPath() + QStringLiteral("/archive.dolk/.pellix_project"), "db");
        writeFile(folder.folderPath() + QStringLiteral("/resources/r.png"), "png");
        writeFile(folder.folderPath() + QStringLiteral("/custom_certificate/cert.pem"), "cert");
        ASSERT_TRUE(folder.save(m_projectFile, nullptr)) << folder.errorText().toStdString();
    }

    QString expectedFolder() const { return m_root + WorkingFolder::folderName(m_projectFile, ProjectUuid); }

    // The project saved and opened once, its working folder then holding a frame array that
    // only the folder keeps, as an earlier run leaves it.
    void saveAndOpenOnceKeepingAFrameArray()
    {
        saveProject();
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        writeFile(first.folderPath() + QStringLiteral("/framearrays/kept.ffa"), "kept");
    }

    // Writes the project file as a header followed by a tar.gz of the entries.
    void writeProjectOf(const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        QFile file(m_projectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HeaderMagic + ProjectUuid.toRfc4122());
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(archive.addData(data, name));
        ASSERT_TRUE(archive.close());
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_projectFile;
};

TEST(WorkingFolderName, IsTheBracedUuidAndTheDigestOfTheSlashedPath)
{
    struct Row
    {
        const char* path;
        const char* expected;
    };
    // A folder "/Projects" that is not there: the path is the file's identity as it stands.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/Projects")));
    const Row rows[] = {
        {"", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}"},
        // MD5 of the UTF-8 bytes "/Projects/Hall.vnproj".
        {"/Projects/Hall.vnproj", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}-b6eb3def45667418d24dfc31a1c0b3c3"},
        {"\\Projects\\Hall.vnproj", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}-b6eb3def45667418d24dfc31a1c0b3c3"},
        // Every spelling of the one path is the one file.
        {"/Projects/./Hall.vnproj", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}-b6eb3def45667418d24dfc31a1c0b3c3"},
        {"/Projects//Hall.vnproj", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}-b6eb3def45667418d24dfc31a1c0b3c3"},
        {"/Projects/Old/../Hall.vnproj", "{6f1c2a9e-0b7d-4c11-9a53-2e8f4d6b7c10}-b6eb3def45667418d24dfc31a1c0b3c3"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WorkingFolder::folderName(QString::fromLatin1(row.path), ProjectUuid), QLatin1String(row.expected))
            << row.path;
    // Letter case is the name's own.
    EXPECT_NE(WorkingFolder::folderName(QStringLiteral("/projects/Hall.vnproj"), ProjectUuid),
              WorkingFolder::folderName(QStringLiteral("/Projects/Hall.vnproj"), ProjectUuid));
}

// Every name by which one file is reached (a symbolic link to it or to its folder, "..",
// a doubled slash, a path relative to the current folder) has the file's one identity and
// names its one folder; a hard link is another name of the same file, a copy is not.
TEST(WorkingFolderName, EverySpellingOfOneFileIsThatFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/real/sub")));
    const QString file = base + QStringLiteral("/real/P.vnproj");
    {
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly));
        write.write("project");
    }
    ASSERT_TRUE(QFile::link(file, base + QStringLiteral("/link.vnproj")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real"), base + QStringLiteral("/folderlink")));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(base + QStringLiteral("/hard.vnproj")).constData()), 0);
    ASSERT_TRUE(QFile::copy(file, base + QStringLiteral("/copy.vnproj")));
    const QString formerCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base + QStringLiteral("/real/sub")));
    const struct
    {
        const char* what;
        QString path;
        bool sameName;
        bool sameFile;
    } rows[] = {
        {"the same path", file, true, true},
        {"a symbolic link to it", base + QStringLiteral("/link.vnproj"), true, true},
        {"through a symbolic link to its folder", base + QStringLiteral("/folderlink/P.vnproj"), true, true},
        {"through ..", base + QStringLiteral("/real/sub/../P.vnproj"), true, true},
        {"with a doubled slash", base + QStringLiteral("/real//P.vnproj"), true, true},
        {"relative to the current folder", QStringLiteral("../P.vnproj"), true, true},
        {"a hard link", base + QStringLiteral("/hard.vnproj"), false, true},
        {"a copy", base + QStringLiteral("/copy.vnproj"), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(WorkingFolder::fileIdentity(row.path) == file, row.sameName) << WorkingFolder::fileIdentity(row.path).toStdString();
        EXPECT_EQ(WorkingFolder::folderName(row.path, ProjectUuid) == WorkingFolder::folderName(file, ProjectUuid),
                  row.sameName);
        EXPECT_EQ(WorkingFolder::sameFile(row.path, file), row.sameFile);
    }
    // A file not yet there is named by its folder's identity: a Save As through a link to
    // the folder takes the lock of the file it will write.
    EXPECT_EQ(WorkingFolder::fileIdentity(base + QStringLiteral("/folderlink/sub/../New.vnproj")),
              base + QStringLiteral("/real/New.vnproj"));
    EXPECT_EQ(WorkingFolder::fileIdentity(base + QStringLiteral("/folderlink/none/New.vnproj")),
              base + QStringLiteral("/real/none/New.vnproj"));
    // A link that leads nowhere yet is the file a save through it makes.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/real/Later.vnproj"), base + QStringLiteral("/dangling.vnproj")));
    EXPECT_EQ(WorkingFolder::fileIdentity(base + QStringLiteral("/dangling.vnproj")),
              base + QStringLiteral("/real/Later.vnproj"));
    ASSERT_TRUE(QDir::setCurrent(formerCurrent));
}

TEST_F(WorkingFolderTest, CreateMakesAPrivateLockedFolderRemovedAtClose)
{
    QString path;
    {
        TestFolder folder(m_root);
        ASSERT_TRUE(folder.create(ProjectUuid, QString(), nullptr));
        path = folder.folderPath();
        EXPECT_EQ(path, m_root + ProjectUuid.toString(QUuid::WithBraces));
        EXPECT_TRUE(folder.filePath().isEmpty());
        EXPECT_EQ(QFile::permissions(path), OwnerOnlyFolder);
        EXPECT_EQ(QFile::permissions(path + QStringLiteral("/.lock")), OwnerOnlyFile);
        EXPECT_TRUE(folder.holdsLock());
        // A second lock in this process fails as well, so no clean-up removes the folder.
        QLockFile other(path + QStringLiteral("/.lock"));
        other.setStaleLockTime(0);
        EXPECT_FALSE(other.tryLock(0));
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    {
        TestFolder kept(m_root, true);
        ASSERT_TRUE(kept.create(ProjectUuid, QString(), nullptr));
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/.lock")));

    TestFolder noRoot{QString()};
    EXPECT_FALSE(noRoot.create(ProjectUuid, QString(), nullptr));
    EXPECT_EQ(noRoot.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
}

TEST_F(WorkingFolderTest, SavedFileIsAHeaderFollowedByATarGzThatStandardToolsList)
{
    saveProject();
    const QByteArray bytes = readAll(m_projectFile);
    ASSERT_TRUE(bytes.startsWith(HeaderMagic + ProjectUuid.toRfc4122()));
    EXPECT_EQ(bytes.mid(20, 2), QByteArray("\x1f\x8b"));

    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    ASSERT_FALSE(bsdtar.isEmpty()) << "bsdtar (Debian package libarchive-tools) is needed";
    QProcess process;
    process.start(bsdtar, {QStringLiteral("-tvzf"), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(bytes.mid(20));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString listing = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* name : {"archive.dolk/.pellix_project", "resources/r.png", "custom_certificate/cert.pem"})
        EXPECT_TRUE(listing.contains(QLatin1String(name))) << name << "\n" << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral(".lock")));
}

TEST_F(WorkingFolderTest, ExtractUnpacksBehindTheHeaderIntoAPrivateFolder)
{
    saveProject();
    TestFolder folder(m_root, true);
    folder.uuid = QUuid();
    ASSERT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << folder.errorText().toStdString();
    EXPECT_EQ(folder.projectUuid(), ProjectUuid);
    EXPECT_EQ(folder.folderPath(), expectedFolder());
    EXPECT_EQ(folder.filePath(), m_projectFile);
    EXPECT_EQ(folder.prepared, 0);
    EXPECT_TRUE(folder.holdsLock());
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/resources/r.png")), "png");
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/custom_certificate/cert.pem")), "cert");
    EXPECT_EQ(QFile::permissions(expectedFolder()), OwnerOnlyFolder);
    EXPECT_EQ(QFile::permissions(expectedFolder() + QStringLiteral("/custom_certificate")), OwnerOnlyFolder);
    EXPECT_EQ(QFile::permissions(expectedFolder() + QStringLiteral("/custom_certificate/cert.pem")), OwnerOnlyFile);
    EXPECT_EQ(QFile::permissions(expectedFolder() + QStringLiteral("/.lock")), OwnerOnlyFile);
}

TEST_F(WorkingFolderTest, ExtractReusesAnUnlockedExistingFolder)
{
    saveProject();
    {
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        writeFile(first.folderPath() + QStringLiteral("/framearrays/kept.ffa"), "kept");
        writeFile(first.folderPath() + QStringLiteral("/resources/r.png"), "earlier png");
        writeFile(first.folderPath() + QStringLiteral("/resources/only-earlier.png"), "only earlier");
        writeFile(first.folderPath() + QStringLiteral("/custom_certificate/old.pem"), "old");
    }
    TestFolder second(m_root, true);
    second.afresh = {QStringLiteral("custom_certificate")};
    ASSERT_EQ(second.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    EXPECT_EQ(second.prepared, 1);
    EXPECT_EQ(second.breakAsked, 0);
    EXPECT_TRUE(second.holdsLock());
    // What only the earlier folder held is taken on, but for what is unpacked afresh; the
    // file's own copies win.
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/framearrays/kept.ffa")), "kept");
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/resources/only-earlier.png")), "only earlier");
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/resources/r.png")), "png");
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/custom_certificate/cert.pem")), "cert");
    EXPECT_FALSE(QFileInfo::exists(expectedFolder() + QStringLiteral("/custom_certificate/old.pem")));
    ASSERT_FALSE(second.earlierFolder().isEmpty());
    EXPECT_EQ(readAll(second.earlierFolder() + QStringLiteral("/resources/r.png")), "earlier png")
        << "kept aside until the open has taken the file";

    second.removeEarlierFolder();
    WorkingFolder::waitForEarlierFoldersRemoved();
    EXPECT_TRUE(second.earlierFolder().isEmpty());
    EXPECT_EQ(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(expectedFolder()).fileName()})
        << "the rest of the earlier folder is gone";
    EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/framearrays/kept.ffa")), "kept");
    EXPECT_TRUE(second.holdsLock());
}

// The folder an earlier run left for the file, and the file damaged since: a refusal on
// the way (the content does not unpack, or holds what is never unpacked) leaves that
// folder whole and unlocked, and the same file found good again reuses it. A failure once
// the file was unpacked, and an open that gives up what extract unpacked (its database
// does not load), put the earlier folder back whole and unlocked: nothing half-done is
// left, and nothing of the earlier folder is lost.
TEST_F(WorkingFolderTest, AFileRefusedOnItsWayLeavesTheFolderAnEarlierRunLeftWhole)
{
    saveProject();
    const QByteArray good = readAll(m_projectFile);
    const auto earlierRun = [&] {
        writeFile(m_projectFile, good);
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        writeFile(first.folderPath() + QStringLiteral("/framearrays/kept.ffa"), "kept");
    };
    const auto clearsItsDatabase = [](TestFolder& folder) {
        folder.onPrepared = [](const QString& path) {
            QDir(path + QStringLiteral("/archive.dolk")).removeRecursively();
        };
    };
    const QByteArray header = HeaderMagic + ProjectUuid.toRfc4122();
    const struct
    {
        const char* what;
        std::function<void()> damage;
    } refusals[] = {
        {"no archive behind the header", [&] { writeFile(m_projectFile, header + QByteArray("\x1f\x8b garbage")); }},
        {"cut short", [&] { writeFile(m_projectFile, good.left(good.size() / 2)); }},
        {"an entry that would replace the lock",
         [&] { writeProjectOf({{QStringLiteral("archive.dolk/a"), "a"}, {QStringLiteral(".lock"), "x"}}); }},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(earlierRun());
        const std::map<QString, QByteArray> before = korvel::test::folderContent(expectedFolder());
        ASSERT_EQ(before.count(QStringLiteral("archive.dolk/.pellix_project")), 1u);
        row.damage();
        {
            TestFolder refused(m_root, true);
            clearsItsDatabase(refused);
            EXPECT_EQ(refused.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
            EXPECT_EQ(refused.prepared, 0);
            EXPECT_FALSE(refused.holdsLock());
            EXPECT_TRUE(refused.folderPath().isEmpty());
            refused.discardFolder();
        }
        EXPECT_EQ(korvel::test::folderContent(expectedFolder()), before) << "the earlier run's folder is whole";
        QLockFile free(expectedFolder() + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
        EXPECT_TRUE(free.tryLock(0)) << "and unlocked";
        free.unlock();

        writeFile(m_projectFile, good);
        TestFolder again(m_root, true);
        ASSERT_EQ(again.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        EXPECT_EQ(again.prepared, 1);
        EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/framearrays/kept.ffa")), "kept");
    }

    const struct
    {
        const char* what;
        std::function<void(TestFolder&, const QString&)> fail;
    } failures[] = {
        {"what was unpacked not taken",
         [](TestFolder& folder, const QString& file) {
             folder.afterExtractAnswer = false;
             EXPECT_EQ(folder.extract(file, nullptr), WorkingFolder::ExtractFailed);
         }},
        {"the open given up after the unpacking",
         [](TestFolder& folder, const QString& file) {
             EXPECT_EQ(folder.extract(file, nullptr), WorkingFolder::Extracted);
             folder.discardFolder();
         }},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(earlierRun());
        const std::map<QString, QByteArray> before = korvel::test::folderContent(expectedFolder());
        TestFolder failed(m_root, true);
        row.fail(failed, m_projectFile);
        EXPECT_EQ(failed.prepared, 1);
        EXPECT_FALSE(failed.holdsLock());
        EXPECT_TRUE(failed.folderPath().isEmpty());
        EXPECT_TRUE(failed.earlierFolder().isEmpty());
        EXPECT_EQ(korvel::test::folderContent(expectedFolder()), before) << "the earlier run's folder is back whole";
        WorkingFolder::waitForEarlierFoldersRemoved();
        EXPECT_EQ(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(expectedFolder()).fileName()})
            << "nothing of the unpacking is left";
        QLockFile free(expectedFolder() + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
        EXPECT_TRUE(free.tryLock(0)) << "and unlocked";
        free.unlock();
    }
}

// The entries of the root that extract moved aside ("." and the folder's name), by name.
QStringList foldersAside(const QString& root)
{
    QStringList aside = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    aside.erase(std::remove_if(aside.begin(), aside.end(), [](const QString& name) { return !name.startsWith('.'); }),
                aside.end());
    return aside;
}

// Reopens of a file whose folder an earlier run left, each in a child process that is
// killed right after the earlier folder was moved aside and the fresh one made: each next
// reopen takes back what the one before left aside, so that one folder aside at most
// stands; a good reopen then leaves none, and the earlier run's frame arrays stay. What a
// kill leaves is taken back at the next start too, also where the fresh folder is gone; a
// folder aside for a working folder that a running instance holds is left alone.
TEST_F(WorkingFolderTest, AReopenKilledOnItsWayLeavesNothingAsideAfterTheNextOpenOrStart)
{
    ASSERT_NO_FATAL_FAILURE(saveAndOpenOnceKeepingAFrameArray());
    const std::map<QString, QByteArray> earlier = korvel::test::folderContent(expectedFolder());
    ASSERT_EQ(earlier.count(QStringLiteral("framearrays/kept.ffa")), 1u);

    // The child is this test run again up to the reopen it ends; it reopens this run's file,
    // whose folder it finds named in the environment, which it inherits and keeps.
    const char* const killedIn = "WORKING_FOLDER_TEST_KILLED_REOPEN_FOLDER";
    if (!qEnvironmentVariableIsSet(killedIn))
        qputenv(killedIn, QFile::encodeName(m_dir.path()));
    const QString dir = QFile::decodeName(qgetenv(killedIn));
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto killedReopen = [&] {
        EXPECT_EXIT(
            {
                WorkingFolder::afterMovedAsideForTesting = [] {
                    // What this run removes of earlier runs' leftovers is gone first: what
                    // stands after the kill is only what this run moved aside.
                    WorkingFolder::waitForEarlierFoldersRemoved();
                    ::kill(::getpid(), SIGKILL);
                };
                TestFolder reopen(dir + QStringLiteral("/projects/"), true);
                reopen.extract(dir + QStringLiteral("/Hall.vnproj"), nullptr);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    };
    // The child runs these too, on a root of its own: nothing on the way may end its run.
    const auto expectOneAsideHoldingTheEarlierFolder = [&] {
        const QStringList aside = foldersAside(m_root);
        EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        if (aside.size() != 1)
            return;
        EXPECT_TRUE(aside[0].startsWith(QLatin1Char('.') + QFileInfo(expectedFolder()).fileName() + ".earlier-"));
        EXPECT_EQ(korvel::test::folderContent(m_root + aside[0]), earlier) << "the earlier folder whole, aside";
    };
    for (int kill = 0; kill < 3; ++kill) {
        SCOPED_TRACE(kill);
        killedReopen();
        expectOneAsideHoldingTheEarlierFolder();
    }

    {
        TestFolder reopen(m_root, true);
        EXPECT_EQ(reopen.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << reopen.errorText().toStdString();
        EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/framearrays/kept.ffa")), "kept") << "taken back";
        reopen.removeEarlierFolder();
        WorkingFolder::waitForEarlierFoldersRemoved();
        EXPECT_EQ(foldersAside(m_root).join(QLatin1Char(' ')).toStdString(), "");
    }

    // Killed again; the program then starts.
    killedReopen();
    expectOneAsideHoldingTheEarlierFolder();
    {
        TestFolder start(m_root);
        // What the file gives afresh comes back too: the folder holds nothing else yet.
        start.afresh = {QStringLiteral("archive.dolk")};
        start.recoverFoldersLeftAside();
        WorkingFolder::waitForEarlierFoldersRemoved();
    }
    EXPECT_EQ(foldersAside(m_root).join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(korvel::test::folderContent(expectedFolder()), earlier) << "back in its place";
    QLockFile free(expectedFolder() + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
    EXPECT_TRUE(free.tryLock(0)) << "and unlocked";
    free.unlock();

    // Killed once more, and the fresh folder gone as well (a kill just after the move):
    // the start puts the earlier folder back whole.
    killedReopen();
    GTEST_FLAG_SET(death_test_style, style);
    qunsetenv(killedIn);
    EXPECT_TRUE(QDir(expectedFolder()).removeRecursively());
    {
        TestFolder start(m_root);
        // What the file gives afresh comes back too: the folder holds nothing else yet.
        start.afresh = {QStringLiteral("archive.dolk")};
        start.recoverFoldersLeftAside();
        WorkingFolder::waitForEarlierFoldersRemoved();
    }
    EXPECT_EQ(foldersAside(m_root).join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(korvel::test::folderContent(expectedFolder()), earlier) << "back in its place";

    // A running instance's open holds the working folder: what lies aside for it is its own.
    TestFolder running(m_root, true);
    EXPECT_EQ(running.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    const QString itsOwn = m_root + QLatin1Char('.') + QFileInfo(expectedFolder()).fileName() + ".earlier-a1B2c3";
    writeFile(itsOwn + QStringLiteral("/archive.dolk/.pellix_project"), "db");
    TestFolder start(m_root);
    start.recoverFoldersLeftAside();
    WorkingFolder::waitForEarlierFoldersRemoved();
    EXPECT_EQ(readAll(itsOwn + QStringLiteral("/archive.dolk/.pellix_project")), "db");
    running.removeEarlierFolder();
}

// A reopen killed while its unpacking wrote leaves, besides the earlier folder aside, the
// fresh folder holding only the unpacking's half-written scratch folder. The next start puts
// the earlier folder back whole, its database too, and the next open of the file unpacks it
// afresh: neither leaves the scratch, which no later open would ever remove.
TEST_F(WorkingFolderTest, WhatAKilledUnpackingWroteGoesAtTheNextStartOrOpen)
{
    ASSERT_NO_FATAL_FAILURE(saveAndOpenOnceKeepingAFrameArray());
    const std::map<QString, QByteArray> earlier = korvel::test::folderContent(expectedFolder());
    const QString aside = m_root + QLatin1Char('.') + QFileInfo(expectedFolder()).fileName() + ".earlier-a1B2c3";
    const QString scratch = expectedFolder() + QLatin1Char('/') + QLatin1String(FileArchive::SCRATCH_FOLDER_PREFIX);
    const auto killedWhileUnpacking = [&] {
        ASSERT_TRUE(QDir().rename(expectedFolder(), aside));
        writeFile(scratch + QStringLiteral("Qw3rT7/archive.dolk/.pellix_project"), "db");
        writeFile(scratch + QStringLiteral("Qw3rT7/resources/r.png"), "p");
    };
    const auto nothingOfTheKilledRunLeft = [&] {
        EXPECT_EQ(foldersAside(m_root).join(QLatin1Char(' ')).toStdString(), "");
        const QStringList hidden =
            QDir(expectedFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".unpacking-"));
        EXPECT_EQ(hidden.join(QLatin1Char(' ')).toStdString(), "");
    };

    ASSERT_NO_FATAL_FAILURE(killedWhileUnpacking());
    {
        TestFolder start(m_root);
        start.afresh = {QStringLiteral("archive.dolk")};
        start.recoverFoldersLeftAside();
        WorkingFolder::waitForEarlierFoldersRemoved();
    }
    nothingOfTheKilledRunLeft();
    EXPECT_EQ(korvel::test::folderContent(expectedFolder()), earlier) << "back in its place, its database too";

    ASSERT_NO_FATAL_FAILURE(killedWhileUnpacking());
    {
        TestFolder reopen(m_root, true);
        reopen.afresh = {QStringLiteral("archive.dolk")};
        ASSERT_EQ(reopen.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << reopen.errorText().toStdString();
        reopen.removeEarlierFolder();
        WorkingFolder::waitForEarlierFoldersRemoved();
    }
    nothingOfTheKilledRunLeft();
    EXPECT_EQ(korvel::test::folderContent(expectedFolder()), earlier) << "unpacked afresh, the frame arrays taken on";
}

// A disk that cannot take what the file unpacks to: the open fails as this machine's
// failure, with the system's error number and no reason that would call the file damaged,
// and the earlier run's folder is back whole. Where a small filesystem can be mounted (as
// root), a real one too; everywhere, a write the unpacking's writers are made to fail so.
TEST_F(WorkingFolderTest, AFullDiskUnderTheOpenIsNoDamageOfTheFile)
{
    QByteArray noise(300 * 1024, Qt::Uninitialized);
    uint32_t state = 0x2468ACE1u;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    ASSERT_NO_FATAL_FAILURE(writeProjectOf({{QStringLiteral("archive.dolk/.pellix_project"), "db"},
                                            {QStringLiteral("archive.dolk/scene.dolk"), noise}}));
    struct Row
    {
        const char* what;
        bool earlierFolder;
        bool injected;
    };
    const Row rows[] = {{"a write failed, no earlier folder", false, true},
                        {"a write failed over an earlier run's folder", true, true},
                        {"a filesystem of 64 KiB", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString root = m_root;
        QString mounted;
        if (!row.injected) {
            mounted = m_dir.filePath(QStringLiteral("small"));
            QDir().mkpath(mounted);
            const QByteArray where = QFile::encodeName(mounted);
            if (::geteuid() != 0
                || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                               QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                               QStringLiteral("tmpfs"), mounted})
                       != 0) {
                std::printf("[ INFO     ] no small filesystem can be mounted here: %s skipped\n", row.what);
                continue;
            }
            root = mounted + QStringLiteral("/projects/");
        }
        const std::shared_ptr<void> unmount(nullptr, [mounted](void*) {
            if (!mounted.isEmpty())
                QProcess::execute(QStringLiteral("umount"), {mounted});
        });
        std::map<QString, QByteArray> before;
        if (row.earlierFolder) {
            TestFolder first(root, true);
            ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
            writeFile(first.folderPath() + QStringLiteral("/framearrays/kept.ffa"), "kept");
            before = korvel::test::folderContent(first.folderPath());
        }
        if (row.injected)
            FileArchive::setWriteErrorForTesting([](const QString& relative) {
                return relative.endsWith(QLatin1String("scene.dolk")) ? ENOSPC : 0;
            });
        const std::shared_ptr<void> restore(nullptr, [](void*) { FileArchive::setWriteErrorForTesting(nullptr); });
        TestFolder full(root, true);
        EXPECT_EQ(full.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
        EXPECT_EQ(full.unpackSystemError(), ENOSPC) << full.errorText().toStdString();
        EXPECT_EQ(full.errorReason().toStdString(), "") << "the file is not damaged";
        EXPECT_EQ(WorkingFolder::systemErrorWords(full.unpackSystemError()).toStdString(), "The disk is full.");
        EXPECT_FALSE(full.holdsLock());
        WorkingFolder::waitForEarlierFoldersRemoved();
        const QString folder = root + WorkingFolder::folderName(m_projectFile, ProjectUuid);
        if (row.earlierFolder)
            EXPECT_EQ(korvel::test::folderContent(folder), before) << "the earlier run's folder is back whole";
        else
            EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing of the unpacking is left";
        QDir(folder).removeRecursively();

        // The same file opens once the disk takes it.
        FileArchive::setWriteErrorForTesting(nullptr);
        if (row.injected) {
            TestFolder again(root, true);
            EXPECT_EQ(again.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
            EXPECT_EQ(again.unpackSystemError(), 0);
        }
    }
}

TEST_F(WorkingFolderTest, PrepareExistingFolderCanEndExtractKeepingTheLock)
{
    saveProject();
    {
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    }
    TestFolder second(m_root, true);
    second.prepareAnswer = 5;
    EXPECT_EQ(second.extract(m_projectFile, nullptr), 5);
    EXPECT_EQ(second.errorText(), QStringLiteral("not prepared"));
    EXPECT_TRUE(second.holdsLock());
    EXPECT_TRUE(second.folderPath().isEmpty());
}

TEST_F(WorkingFolderTest, LockHeldByAnotherInstanceNeedsTheUsersConsent)
{
    saveProject();
    TestFolder open(m_root, true);
    ASSERT_EQ(open.extract(m_projectFile, nullptr), WorkingFolder::Extracted);

    // Declined: nothing changes. The question knew that the owner runs and holds the lock.
    TestFolder declined(m_root, true);
    EXPECT_EQ(declined.extract(m_projectFile, nullptr), WorkingFolder::LockKept);
    EXPECT_EQ(declined.breakAsked, 1);
    EXPECT_TRUE(declined.holderRunningWhenAsked);
    EXPECT_FALSE(declined.lockHolderRunning()) << "only while the question is asked";
    EXPECT_TRUE(declined.folderPath().isEmpty());
    EXPECT_TRUE(declined.filePath().isEmpty());
    EXPECT_TRUE(open.holdsLock());

    // Agreed, but the owner still holds its lock.
    TestFolder agreed(m_root, true);
    agreed.breakAnswer = true;
    EXPECT_EQ(agreed.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
    EXPECT_EQ(agreed.errorText(), QStringLiteral("The lock couldn't be broken."));
    EXPECT_TRUE(agreed.holderRunningWhenAsked) << "as the question said";
}

// A lock file as a running process left it when it no longer holds it.
QByteArray lockFileOfThisProcess(const QString& path)
{
    QLockFile lock(path);
    if (!lock.tryLock(0))
        return {};
    const QByteArray content = readAll(path);
    lock.unlock();
    return content;
}

TEST_F(WorkingFolderTest, LockOfALiveOwnerIsBrokenWhenTheUserAgrees)
{
    saveProject();
    {
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    }
    const QString lockPath = expectedFolder() + QStringLiteral("/.lock");
    const QByteArray live = lockFileOfThisProcess(lockPath);
    ASSERT_FALSE(live.isEmpty());

    // A live owner named in the file: the user is asked, and the lock is broken.
    writeFile(lockPath, live);
    TestFolder breaker(m_root, true);
    breaker.breakAnswer = true;
    EXPECT_EQ(breaker.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << breaker.errorText().toStdString();
    EXPECT_EQ(breaker.breakAsked, 1);
    EXPECT_FALSE(breaker.holderRunningWhenAsked) << "a live process named, none holding the lock";
}

TEST_F(WorkingFolderTest, LockOfAnEndedProcessIsFree)
{
    saveProject();
    {
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    }
    const QString lockPath = expectedFolder() + QStringLiteral("/.lock");
    QByteArray content = lockFileOfThisProcess(lockPath);
    ASSERT_FALSE(content.isEmpty());
    // A pid far above the usual range stands for a process that has ended.
    content = QByteArray::number(4194301) + content.mid(content.indexOf('\n'));
    writeFile(lockPath, content);

    TestFolder folder(m_root, true);
    EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    EXPECT_EQ(folder.breakAsked, 0);
}

TEST_F(WorkingFolderTest, FailedExtractsReportAndReleaseTheLock)
{
    TestFolder missing(m_root);
    EXPECT_EQ(missing.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
    EXPECT_EQ(missing.errorText(), QStringLiteral("File doesn't exist"));

    writeFile(m_projectFile, "not a project file at all");
    TestFolder badHeader(m_root);
    EXPECT_EQ(badHeader.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
    EXPECT_EQ(badHeader.errorText(), QStringLiteral("Unrecognised file format"));
    EXPECT_FALSE(QFileInfo::exists(expectedFolder()));

    // A good header in front of damaged content: the folder made for it goes at once, also
    // one that would be kept.
    writeFile(m_projectFile, HeaderMagic + ProjectUuid.toRfc4122() + QByteArray("\x1f\x8b garbage"));
    for (const bool keep : {false, true}) {
        TestFolder damaged(m_root, keep);
        EXPECT_EQ(damaged.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed) << keep;
        EXPECT_FALSE(damaged.holdsLock()) << keep;
        EXPECT_TRUE(damaged.folderPath().isEmpty()) << keep;
        EXPECT_FALSE(QFileInfo::exists(expectedFolder())) << keep;
    }
    EXPECT_TRUE(QDir(m_root).isEmpty()) << QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

// The file open in this instance opened again: the new open unpacks beside the open one's
// folder, which stays whole and locked, without asking to break a lock; the opens after
// take turns in the two folders.
TEST_F(WorkingFolderTest, TheFileOpenInThisInstanceIsUnpackedBesideItsFolder)
{
    saveProject();
    auto open = std::make_unique<TestFolder>(m_root, true);
    ASSERT_EQ(open->extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    writeFile(open->folderPath() + QStringLiteral("/resources/only_here.png"), "edited");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto again = std::make_unique<TestFolder>(m_root, true);
        again->setFolderInUse(open->folderPath());
        ASSERT_EQ(again->extract(m_projectFile, nullptr), WorkingFolder::Extracted) << again->errorText().toStdString();
        EXPECT_EQ(again->breakAsked, 0);
        EXPECT_EQ(again->folderPath(), round % 2 == 0 ? expectedFolder() + QStringLiteral("-2") : expectedFolder());
        EXPECT_TRUE(open->holdsLock()) << "the open one keeps its folder";
        if (round == 0) {
            EXPECT_EQ(readAll(open->folderPath() + QStringLiteral("/resources/only_here.png")), "edited");
        }
        open = std::move(again);
    }
    EXPECT_EQ(QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// Opens of the file while it is open here, as the program makes them: each unpacks beside
// the folders in use, the one it replaces closes, and it takes the file's lock in the file's
// own folder. While one of them is open every folder of the file stays, for the next open
// beside; once the last closes, its folder alone stays, under the file's own name, with
// what it gathered, and the next open finds it. A folder of the file that another instance
// holds keeps every folder of the file where it is.
TEST_F(WorkingFolderTest, OnceTheFileClosesOneFolderOfItStaysWithTheNewestContent)
{
    const auto foldersOfTheFile = [this] {
        return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    const QString own = QFileInfo(expectedFolder()).fileName();
    for (const int reopens : {0, 1, 2, 3}) {
        SCOPED_TRACE(reopens);
        QDir(m_root).removeRecursively();
        saveProject();
        auto open = std::make_unique<TestFolder>(m_root, true);
        ASSERT_EQ(open->extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        for (int round = 0; round < reopens; ++round) {
            auto again = std::make_unique<TestFolder>(m_root, true);
            again->setFolderInUse(open->folderPath(), open->fileLockFolder());
            ASSERT_EQ(again->extract(m_projectFile, nullptr), WorkingFolder::Extracted) << again->errorText().toStdString();
            open = std::move(again);
            ASSERT_TRUE(open->holdFileLock(m_projectFile));
            open->removeEarlierFolder();
        }
        WorkingFolder::waitForEarlierFoldersRemoved();
        writeFile(open->folderPath() + QStringLiteral("/framearrays/newest.ffa"), "newest");
        EXPECT_EQ(foldersOfTheFile().size(), std::min(reopens + 1, 3)) << foldersOfTheFile().join(' ').toStdString();
        open.reset();
        WorkingFolder::waitForEarlierFoldersRemoved();
        EXPECT_EQ(foldersOfTheFile(), QStringList{own});
        EXPECT_EQ(readAll(expectedFolder() + QStringLiteral("/framearrays/newest.ffa")), "newest");
        EXPECT_FALSE(QFileInfo::exists(expectedFolder() + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME)));

        TestFolder next(m_root, true);
        ASSERT_EQ(next.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        EXPECT_EQ(next.folderPath(), expectedFolder());
        EXPECT_EQ(readAll(next.folderPath() + QStringLiteral("/framearrays/newest.ffa")), "newest") << "found again";
    }

    // Another instance holds a folder of the file (it broke this one's lock): nothing moves.
    QDir(m_root).removeRecursively();
    saveProject();
    {
        TestFolder first(m_root, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        TestFolder beside(m_root, true);
        beside.setFolderInUse(first.folderPath());
        ASSERT_EQ(beside.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
    }
    const QStringList left = foldersOfTheFile();
    ASSERT_EQ(left, QStringList{own}) << left.join(' ').toStdString();
    QDir().mkpath(expectedFolder() + QStringLiteral("-3"));
    QLockFile other(expectedFolder() + QStringLiteral("-3/") + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
    ASSERT_TRUE(other.tryLock(0));
    {
        TestFolder reopened(m_root, true);
        reopened.setFolderInUse(expectedFolder());
        ASSERT_EQ(reopened.extract(m_projectFile, nullptr), WorkingFolder::Extracted);
        EXPECT_EQ(reopened.folderPath(), expectedFolder() + QStringLiteral("-2"));
    }
    EXPECT_EQ(foldersOfTheFile(), (QStringList{own, own + QStringLiteral("-2"), own + QStringLiteral("-3")}));
    other.unlock();
}

// Folders of the file under other projects' UUIDs are what the file held before a project
// was saved over it: once the file closes they go with the folders beside, unless another
// instance holds one of them. A folder of another file stays whatever its UUID.
TEST_F(WorkingFolderTest, OnceTheFileClosesTheFoldersOfItsFormerProjectsGo)
{
    const auto entries = [this] {
        return QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    const QString own = QFileInfo(expectedFolder()).fileName();
    const QString digits = own.mid(own.indexOf(QLatin1Char('}')) + 1);
    const QString former = QUuid::createUuid().toString(QUuid::WithBraces) + digits;
    const QString formerBeside = QUuid::createUuid().toString(QUuid::WithBraces) + digits + QStringLiteral("-2");
    const QString otherFile = WorkingFolder::folderName(m_root + QStringLiteral("other.vnproj"), ProjectUuid);
    const auto leftBehind = [&](const QString& name) {
        writeFile(m_root + name + QStringLiteral("/archive.dolk/.pellix_project"), "former");
    };
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a former project's folder held elsewhere" : "none held");
        QDir(m_root).removeRecursively();
        saveProject();
        for (const QString& name : {former, formerBeside, otherFile})
            leftBehind(name);
        QLockFile other(m_root + former + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
        if (held) {
            ASSERT_TRUE(other.tryLock(0));
        }
        {
            TestFolder open(m_root, true);
            ASSERT_EQ(open.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << open.errorText().toStdString();
        }
        WorkingFolder::waitForEarlierFoldersRemoved();
        QStringList expected = held ? QStringList{former, formerBeside, otherFile, own} : QStringList{otherFile, own};
        expected.sort();
        EXPECT_EQ(entries(), expected) << entries().join(' ').toStdString();
        EXPECT_EQ(readAll(m_root + otherFile + QStringLiteral("/archive.dolk/.pellix_project")), "former");
    }
}

TEST_F(WorkingFolderTest, UnpackingRefusesEntriesOutsideTheFolder)
{
    writeProjectOf({{QStringLiteral("../escaped"), "evil"}});

    TestFolder folder(m_root);
    EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
    EXPECT_TRUE(folder.errorText().contains(QStringLiteral("../escaped")));
    EXPECT_EQ(folder.errorReason(), QStringLiteral("it holds a file whose name leads outside the project"));
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("escaped")));
}

// A ustar header block of a file of the size, as a hostile writer makes one.
QByteArray ustarHeader(const QByteArray& name, uint64_t size)
{
    QByteArray block(512, '\0');
    std::memcpy(block.data(), name.constData(), size_t(std::min<qsizetype>(name.size(), 99)));
    const auto octal = [&block](int at, int width, uint64_t value) {
        const QByteArray text = QByteArray::number(qulonglong(value), 8).rightJustified(width - 1, '0');
        std::memcpy(block.data() + at, text.constData(), size_t(width - 1));
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, size);
    octal(136, 12, 0);
    block[156] = '0';
    std::memcpy(block.data() + 257, "ustar\0" "00", 8);
    std::memset(block.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : block)
        sum += uint8_t(c);
    const QByteArray text = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(block.data() + 148, text.constData(), 6);
    block[154] = '\0';
    return block;
}

// The bytes as one gzip member.
QByteArray gzipMemberOf(const QByteArray& bytes)
{
    return korvel::test::deflatedBytes(bytes, 9, 15 + 16, 9);
}

// Hostile project files are refused by the open's unpack before anything is written into
// the working folder, watched from the moment the folder is locked and prepared: a gzip
// bomb of 300 MiB in a file of a few hundred kilobytes, and names that lead out of the
// folder or would replace the lock.
TEST_F(WorkingFolderTest, HostileProjectFilesAreRefusedBeforeAnythingIsWritten)
{
    constexpr int BombMebibytes = 300;
    QByteArray bomb = HeaderMagic + ProjectUuid.toRfc4122() + gzipMemberOf(ustarHeader("zeros", uint64_t(BombMebibytes) << 20));
    const QByteArray zeros = gzipMemberOf(QByteArray(1 << 20, '\0'));
    for (int i = 0; i < BombMebibytes; ++i)
        bomb += zeros;
    bomb += gzipMemberOf(QByteArray(1024, '\0'));
    ASSERT_LT(bomb.size(), 1 << 20);

    struct Row
    {
        const char* what;
        std::function<void()> write;
        QString reason;
    };
    const Row rows[] = {
        {"a gzip bomb", [&] { writeFile(m_projectFile, bomb); },
         QStringLiteral("it would unpack to more than 200 times its own size")},
        {"a name outside the folder",
         [&] { writeProjectOf({{QStringLiteral("archive.dolk/a"), "a"}, {QStringLiteral("../escaped"), "evil"}}); },
         QStringLiteral("it holds a file whose name leads outside the project")},
        {"the lock's name", [&] { writeProjectOf({{QStringLiteral("archive.dolk/a"), "a"}, {QStringLiteral(".lock"), "x"}}); },
         QStringLiteral("it holds a file that would replace one the program keeps beside the project")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.write();
        // An unlocked folder of the project from an earlier run: the open would reuse it.
        ASSERT_TRUE(QDir().mkpath(expectedFolder()));
        const auto watch = std::make_unique<korvel::test::FolderWriteWatch>(expectedFolder());
        ASSERT_TRUE(watch->isWatching());
        TestFolder folder(m_root);
        EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
        EXPECT_EQ(folder.errorReason(), row.reason);
        EXPECT_EQ(folder.prepared, 0) << "the folder is readied only for a file found good";
        // The lock, released after the refusal, is the open's own file, and the folder's
        // modes are made private as it is locked.
        QStringList touched = watch->touchedNames();
        touched.removeAll(QLatin1String(WorkingFolder::LOCK_FILE_NAME));
        touched.removeAll(QStringLiteral("."));
        EXPECT_EQ(touched, QStringList()) << "nothing was written into the working folder";
    }
}

// A file that ends inside its header names why, as every other header failure does.
TEST_F(WorkingFolderTest, HeaderThatEndsEarlySaysSo)
{
    const struct
    {
        QByteArray bytes;
        const char* error;
        const char* reason;
    } rows[] = {
        {QByteArray(), "The file is empty", "it is empty"},
        {HeaderMagic + QByteArray("\x6f\x1c\x2a\x9e\x0b\x7d"), "The file ends inside its header",
         "it ends inside its header"},
        {QByteArray("These are notes, not a project."), "Unrecognised file format",
         "it does not begin with a project file header"},
    };
    for (const auto& row : rows) {
        writeFile(m_projectFile, row.bytes);
        TestFolder folder(m_root);
        EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
        EXPECT_EQ(folder.errorText(), QLatin1String(row.error));
        EXPECT_EQ(folder.errorReason(), QLatin1String(row.reason));
        EXPECT_FALSE(QFileInfo::exists(expectedFolder()));
    }
}

// An entry named like the lock would replace the lock this instance holds: the project
// is refused and the text names the entry.
TEST_F(WorkingFolderTest, UnpackingRefusesAnEntryNamedLikeTheLock)
{
    writeProjectOf({{QStringLiteral("fine.txt"), "fine"}, {QStringLiteral(".lock"), "not a lock"}});

    TestFolder folder(m_root);
    EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed);
    EXPECT_TRUE(folder.errorText().contains(QStringLiteral("\".lock\""))) << folder.errorText().toStdString();
    EXPECT_NE(readAll(expectedFolder() + QStringLiteral("/.lock")), "not a lock");
}

// What a save that was ended half way left beside the file ("<name>.XXXXXX") goes at the
// next save and at the next open; other files beside it stay.
TEST_F(WorkingFolderTest, StaleSaveTemporariesGoAtTheNextSaveAndOpen)
{
    const QStringList stale = {QStringLiteral("Hall.vnproj.AbCdEf"), QStringLiteral("Hall.vnproj.QWERTY")};
    const QStringList kept = {QStringLiteral("Hall.vnproj.bak"), QStringLiteral("Hall.vnproj.AbCdEfG"),
                              QStringLiteral("Other.vnproj.AbCdEf"), QStringLiteral("Hall.vnproj.ab-def")};
    const auto writeAll = [&] {
        for (const QString& name : stale + kept)
            writeFile(m_dir.filePath(name), "left");
    };
    writeAll();
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("Hall.vnproj.bak")), m_dir.filePath(QStringLiteral("Hall.vnproj.LiNkEd"))));
    saveProject();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(name))) << name.toStdString() << " after the save";
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(name))) << name.toStdString() << " after the save";
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("Hall.vnproj.LiNkEd"))).isSymLink());

    writeAll();
    TestFolder folder(m_root);
    ASSERT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::Extracted) << folder.errorText().toStdString();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(name))) << name.toStdString() << " after the open";
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(name))) << name.toStdString() << " after the open";
}

TEST_F(WorkingFolderTest, NewFilePathMovesTheFolderAtClose)
{
    QString target;
    {
        TestFolder folder(m_root);
        ASSERT_TRUE(folder.create(ProjectUuid, QString(), nullptr));
        folder.setFilePath(m_projectFile);
        target = folder.renameTarget();
        EXPECT_EQ(target, expectedFolder());
        // Saving never moves the folder.
        ASSERT_TRUE(folder.save(m_projectFile, nullptr));
        EXPECT_EQ(folder.folderPath(), m_root + ProjectUuid.toString(QUuid::WithBraces));
    }
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_FALSE(QFileInfo::exists(m_root + ProjectUuid.toString(QUuid::WithBraces)));

    // When the target exists already, the folder keeps its name.
    auto blocked = std::make_unique<TestFolder>(m_root);
    ASSERT_TRUE(blocked->create(ProjectUuid, QString(), nullptr));
    const QString original = blocked->folderPath();
    blocked->setFilePath(m_projectFile);
    QDir().mkpath(target);
    writeFile(original + QStringLiteral("/mine"), "mine");
    blocked.reset();
    EXPECT_EQ(readAll(original + QStringLiteral("/mine")), "mine");
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/mine")));
}

// Damaged data behind a good header: the reason says which, a file that ends part way
// (cut at the end or in the middle) or bytes that are no archive.
TEST_F(WorkingFolderTest, DamagedContentSaysSo)
{
    saveProject();
    const QByteArray whole = readAll(m_projectFile);
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString reason;
    } rows[] = {
        {"the last bytes missing", whole.left(whole.size() - 12), FileArchive::cutShortReason()},
        {"cut in the middle", whole.left(whole.size() / 2), FileArchive::cutShortReason()},
        {"no archive behind the header", whole.left(20) + QByteArray(600, 'x'), FileArchive::damagedDataReason()},
    };
    for (const auto& row : rows) {
        writeFile(m_projectFile, row.bytes);
        TestFolder folder(m_root);
        EXPECT_EQ(folder.extract(m_projectFile, nullptr), WorkingFolder::ExtractFailed) << row.what;
        EXPECT_EQ(folder.errorReason(), row.reason) << row.what << ": " << folder.errorText().toStdString();
        EXPECT_FALSE(folder.errorText().isEmpty()) << row.what;
    }
}

// A project holds a private key and passwords: its file is its owner's only, whatever
// the umask, and a file that is stricter still stays so.
TEST_F(WorkingFolderTest, SavedFileIsTheOwnersOnly)
{
    const mode_t previous = ::umask(022);
    struct Row
    {
        int existing; // -1: no file before
        unsigned expected;
    };
    const Row rows[] = {{-1, 0600}, {0644, 0600}, {0666, 0600}, {0600, 0600}, {0200, 0200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.existing);
        QFile::remove(m_projectFile);
        if (row.existing >= 0) {
            writeFile(m_projectFile, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(m_projectFile).constData(), mode_t(row.existing)), 0);
        }
        TestFolder folder(m_root);
        ASSERT_TRUE(folder.create(QUuid::createUuid(), QString(), nullptr));
        writeFile(folder.folderPath() + QStringLiteral("/custom_certificate/certificate.pem"), "key");
        ASSERT_TRUE(folder.save(m_projectFile, nullptr)) << folder.errorText().toStdString();
        struct stat saved {};
        ASSERT_EQ(::stat(QFile::encodeName(m_projectFile).constData(), &saved), 0);
        EXPECT_EQ(unsigned(saved.st_mode) & 0777u, row.expected);
    }
    ::umask(previous);
}

namespace working_folder_sync {
QStringList folderSyncs;
QByteArray projectAtFolderSync;
QString watchedProject;

void recordSync(const QString& path, bool isFolder)
{
    if (!isFolder)
        return;
    folderSyncs << QDir::cleanPath(path);
    if (QDir::cleanPath(path) == QFileInfo(watchedProject).absolutePath())
        projectAtFolderSync = readAll(watchedProject);
}
} // namespace working_folder_sync

// After a power cut the folder must name the new file: the folder is synced once the
// synced temporary has been renamed over the project file, not before.
TEST_F(WorkingFolderTest, SaveSyncsTheFolderAfterTheRename)
{
    using namespace working_folder_sync;
    writeFile(m_projectFile, "previous");
    folderSyncs.clear();
    projectAtFolderSync.clear();
    watchedProject = m_projectFile;
    FileSystem::setSyncObserver(recordSync);
    saveProject();
    FileSystem::setSyncObserver(nullptr);

    EXPECT_EQ(folderSyncs.count(QFileInfo(m_projectFile).absolutePath()), 1) << folderSyncs.join(u' ').toStdString();
    EXPECT_TRUE(projectAtFolderSync.startsWith(HeaderMagic)) << "the folder was synced before the new file was in it";
}

TEST_F(WorkingFolderTest, FailedSaveLeavesTheOldFile)
{
    writeFile(m_projectFile, "previous");
    TestFolder folder(m_root);
    ASSERT_TRUE(folder.create(ProjectUuid, QString(), nullptr));
    folder.failSave = true;
    EXPECT_FALSE(folder.save(m_projectFile, nullptr));
    EXPECT_EQ(readAll(m_projectFile), "previous");

    TestFolder unwritable(m_root);
    ASSERT_TRUE(unwritable.create(QUuid::createUuid(), QString(), nullptr));
    EXPECT_FALSE(unwritable.save(m_dir.filePath(QStringLiteral("no/such/folder/x.vnproj")), nullptr));
    EXPECT_EQ(unwritable.errorText(), QStringLiteral("This folder does not exist."));
}

TEST_F(WorkingFolderTest, StaleFolderCleanUpKeepsTheNewestAndTheLocked)
{
    QDir().mkpath(m_root);
    for (int day = 1; day <= 8; ++day)
        writeFile(m_root + QStringLiteral("dated%1/stamp").arg(day),
                  QStringLiteral("2024-01-%1T00:00:00").arg(day, 2, 10, QLatin1Char('0')).toLatin1());
    // An undated folder an earlier run left (changed long ago) goes; one just made without
    // a lock belongs to an instance that is about to lock it and stays.
    QDir().mkpath(m_root + QStringLiteral("undated"));
    const struct timeval longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(m_root + QStringLiteral("undated")).constData(), longAgo), 0);
    QDir().mkpath(m_root + QStringLiteral("justmade"));
    writeFile(m_root + QStringLiteral("inuse/stamp"), "2000-01-01T00:00:00");
    QLockFile inUse(m_root + QStringLiteral("inuse/.lock"));
    ASSERT_TRUE(inUse.tryLock(0));

    TestFolder folder(m_root);
    ASSERT_TRUE(folder.create(ProjectUuid, QString(), nullptr));
    QStringList left = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({QStringLiteral("dated4"), QStringLiteral("dated5"), QStringLiteral("dated6"),
                                 QStringLiteral("dated7"), QStringLiteral("dated8"), QStringLiteral("inuse"),
                                 QStringLiteral("justmade"), ProjectUuid.toString(QUuid::WithBraces)}));
}


// A project never saved lives in the folder of its UUID alone; once it has a file, the folder
// that another instance's open of that file finds holds the lock, with nothing else in it.
// Let go, that folder goes, and at the end the project's folder takes its name.
TEST_F(WorkingFolderTest, TheFileLockOfAProjectLivingApartIsTheFolderAnOpenOfTheFileFinds)
{
    const QString fileFolder = expectedFolder();
    {
        TestFolder project(m_root);
        ASSERT_TRUE(project.create(ProjectUuid, QString(), nullptr));
        EXPECT_FALSE(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, true));
        ASSERT_TRUE(project.holdFileLock(m_projectFile));
        EXPECT_EQ(project.fileLockFolder(), QDir::cleanPath(fileFolder));
        EXPECT_EQ(QDir(fileFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  QStringList({QStringLiteral(".lock"), QStringLiteral(".lock.file")}));
        EXPECT_EQ(readAll(fileFolder + QStringLiteral("/.lock.file")), WorkingFolder::fileIdentity(m_projectFile).toUtf8())
            << "whose file it is";
        EXPECT_TRUE(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, true));
        EXPECT_FALSE(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, false)) << "held by this process";
        // A second project of this process on the same file finds it held.
        TestFolder second(m_root);
        ASSERT_TRUE(second.create(QUuid::createUuid(), QString(), nullptr));
        second.uuid = ProjectUuid;
        EXPECT_FALSE(second.holdFileLock(m_projectFile));
        EXPECT_TRUE(second.fileLockFolder().isEmpty());

        ASSERT_TRUE(project.holdFileLock(QString()));
        EXPECT_FALSE(QFileInfo::exists(fileFolder)) << "the folder made for the lock went with it";
        EXPECT_FALSE(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, true));
        ASSERT_TRUE(project.holdFileLock(m_projectFile));
        project.setFilePath(m_projectFile);
        writeFile(project.folderPath() + QStringLiteral("/archive.dolk/.pellix_project"), "db");
    }
    EXPECT_EQ(readAll(fileFolder + QStringLiteral("/archive.dolk/.pellix_project")), "db")
        << "the project's folder took the file's name";
    EXPECT_FALSE(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, true));
}

// The lock held for a file is found under every name of it: a symbolic link to it or to
// its folder, "..", a doubled slash, a hard link; not under a copy's.
TEST_F(WorkingFolderTest, AFileIsHeldUnderEveryNameOfIt)
{
    writeFile(m_projectFile, "project");
    const QString folder = QFileInfo(m_projectFile).absolutePath();
    const QString name = QFileInfo(m_projectFile).fileName();
    ASSERT_TRUE(QFile::link(m_projectFile, m_dir.filePath(QStringLiteral("link.vnproj"))));
    ASSERT_TRUE(QFile::link(folder, m_dir.filePath(QStringLiteral("folderlink"))));
    const QString hard = m_dir.filePath(QStringLiteral("hard.vnproj"));
    ASSERT_EQ(::link(QFile::encodeName(m_projectFile).constData(), QFile::encodeName(hard).constData()), 0);
    const QString copy = m_dir.filePath(QStringLiteral("copy.vnproj"));
    ASSERT_TRUE(QFile::copy(m_projectFile, copy));

    TestFolder project(m_root);
    ASSERT_TRUE(project.create(ProjectUuid, QString(), nullptr));
    ASSERT_TRUE(project.holdFileLock(m_projectFile));
    const struct
    {
        const char* what;
        QString path;
        bool held;
    } rows[] = {
        {"a symbolic link", m_dir.filePath(QStringLiteral("link.vnproj")), true},
        {"through a linked folder", m_dir.filePath(QStringLiteral("folderlink/")) + name, true},
        {"through ..", folder + QStringLiteral("/x/../") + name, true},
        {"a doubled slash", folder + QStringLiteral("//") + name, true},
        {"a hard link", hard, true},
        {"a copy", copy, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(WorkingFolder::fileHeldByAnInstance(m_root, row.path, true), row.held);
        // A second project of this process taking the file under that name finds it held.
        TestFolder second(m_root);
        ASSERT_TRUE(second.create(QUuid::createUuid(), QString(), nullptr));
        second.uuid = ProjectUuid;
        if (row.path != hard) {
            EXPECT_EQ(second.holdFileLock(row.path), !row.held);
        }
    }
    ASSERT_TRUE(project.holdFileLock(QString()));
    EXPECT_FALSE(WorkingFolder::fileHeldByAnInstance(m_root, hard, true)) << "let go, it is free under every name";
}

// Only the folders of the file count, whatever UUID they begin with and beside or not;
// another file's held folder does not, nor a folder of the file whose lock nobody holds.
TEST_F(WorkingFolderTest, AFileIsHeldWhenAFolderOfItsPathIsLocked)
{
    const QString other = m_dir.filePath(QStringLiteral("Other.vnproj"));
    const QString digits = WorkingFolder::folderName(m_projectFile, QUuid()).section(QLatin1Char('}'), 1);
    const struct
    {
        const char* what;
        QString folder;
        bool locked;
        bool held;
    } rows[] = {
        {"the file's folder of another UUID, locked", m_root + QUuid::createUuid().toString() + digits, true, true},
        {"a folder beside it, locked", m_root + ProjectUuid.toString() + digits + QStringLiteral("-3"), true, true},
        {"the file's folder, not locked", m_root + ProjectUuid.toString() + digits, false, false},
        {"another file's folder, locked", m_root + WorkingFolder::folderName(other, ProjectUuid), true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(QDir().mkpath(row.folder));
        QLockFile lock(row.folder + QStringLiteral("/.lock"));
        if (row.locked) {
            ASSERT_TRUE(lock.lock());
        }
        EXPECT_EQ(WorkingFolder::fileHeldByAnInstance(m_root, m_projectFile, true), row.held);
        lock.unlock();
        ASSERT_TRUE(QDir(row.folder).removeRecursively());
    }
}

} // namespace working_folder_test
