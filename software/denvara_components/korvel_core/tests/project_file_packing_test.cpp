// Packing a project's database folder into its project file after a save of the database:
// the packing takes what it packed before without reading it again, and gives exactly the
// bytes of a packing from scratch; a save killed on the way leaves the old project file.

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/load_parameters.h"
#include "archive/persistent_class.h"
#include "archive/typed_access.h"
#include "io/copied_ranges.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"
#include "io/working_folder.h"
#include "stream/binary_in_stream.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace project_file_packing_test {

// A scene of the test: a number and levels that differ from scene to scene, so that the
// packed file is about as compressible as a real one.
class Scene : public Archive::PersistentClass<Scene, 60445, "PackingTestScene", 1>
{
public:
    void read(InStream& in) override { in >> number >> levels; }
    void write(OutStream& out) const override { out << number << levels; }

    qint32 number = 0;
    QByteArray levels;
};

// A small object of a second array, packed before the scenes.
class Patch : public Archive::PersistentClass<Patch, 60446, "PackingTestPatch", 2>
{
public:
    void read(InStream& in) override { in >> address; }
    void write(OutStream& out) const override { out << address; }

    qint32 address = 0;
};

void registerTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Scene>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Patch>());
    });
}

constexpr int Scenes = 120;
constexpr int LevelBytes = 48 * 1024;

QByteArray levelsOf(int scene)
{
    QByteArray levels(LevelBytes, Qt::Uninitialized);
    uint32_t noise = 0x9E3779B9u * uint32_t(scene + 1);
    for (char& level : levels) {
        noise = noise * 1664525u + 1013904223u;
        // Mostly a few levels, as programmed scenes hold: compressible, and different all through.
        level = char((noise >> 28) * 16);
    }
    return levels;
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The working folder of a test project: its database folder packed into the project file.
class PackedProject : public WorkingFolder
{
public:
    explicit PackedProject(const QString& root) : WorkingFolder(false, 5), m_root(root) {}
    QUuid projectUuid() const override { return m_uuid; }
    QString workingFolderRoot() const override { return m_root; }
    bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler*) override
    {
        FileArchive archive;
        archive.setMemberPacking(&packedMembers());
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip)
            || !archive.addPath(databaseFolder(), QStringLiteral("archive.dolk")))
            return false;
        if (dieWhilePacking)
            _exit(3);
        const bool closed = archive.close();
        size = archive.blockTotal();
        skipped = archive.skippedMembers();
        compressed = archive.compressedMembers();
        return closed;
    }
    QString databaseFolder() const { return folderPath() + QStringLiteral("/archive.dolk"); }

    bool dieWhilePacking = false;
    int skipped = 0;
    int compressed = 0;

private:
    QString m_root;
    QUuid m_uuid = QUuid::createUuid();
};

class ProjectFilePackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTypes();
        ASSERT_TRUE(m_dir.isValid());
        m_project = std::make_unique<PackedProject>(m_dir.filePath(QStringLiteral("working")));
        ASSERT_TRUE(m_project->create(QUuid::createUuid(), QString(), nullptr));
        m_database = Archive::createDatabase(descriptor(), arrays());
        Archive::LoadParameters parameters;
        parameters.path = m_project->databaseFolder();
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.loadExisting = false;
        Archive::loadDatabase(parameters, m_database);

        Archive::EditContext context(m_database);
        for (int i = 0; i < 40; ++i)
            Archive::create<Patch>(m_database)->address = i * 8;
        for (int s = 0; s < Scenes; ++s) {
            auto scene = Archive::create<Scene>(m_database);
            scene->number = s + 1;
            scene->levels = levelsOf(s);
        }
        context.commit();
    }

    void TearDown() override
    {
        Archive::clearDatabase(m_database);
        Archive::destroyDatabase(m_database);
        m_project.reset();
    }

    static Archive::DatabaseDescriptor descriptor()
    {
        Archive::DatabaseDescriptor d;
        d.name = QStringLiteral("PackingTest");
        d.binaryExtension = QStringLiteral("dolk");
        d.textExtension = QStringLiteral("dolkt");
        d.headerFileName = QStringLiteral(".pellix_project");
        d.streamVersion = currentStreamVersion;
        return d;
    }

    static Archive::ArrayDescriptorList arrays()
    {
        return {{2, Archive::ArrayDescriptor::Binary, QStringLiteral("patch"), 100},
                {1, Archive::ArrayDescriptor::Binary, QStringLiteral("scene"), 1000},
                {-1, 0, QString(), 0}};
    }

    // The database's edits saved, then the project file packed.
    void save()
    {
        Archive::saveDatabase(m_database, 0);
        ASSERT_TRUE(m_project->save(file(), nullptr)) << m_project->errorText().toStdString();
    }

    // The project file as a packing that knows nothing before it writes it.
    QByteArray packedFromScratch() const { return packedFromScratch(m_project->databaseFolder()); }
    static QByteArray packedFromScratch(const QString& databaseFolder)
    {
        GzipMemberCache nothing;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        FileArchive archive;
        archive.setMemberPacking(&nothing);
        EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
        EXPECT_TRUE(archive.addPath(databaseFolder, QStringLiteral("archive.dolk")));
        EXPECT_TRUE(archive.close());
        return buffer.data();
    }

    void editScene(Archive::ObjectId scene, int at, char level, int grow = 0) { editSceneOf(m_database, scene, at, level, grow); }
    static void editSceneOf(Archive::DatabaseId database, Archive::ObjectId scene, int at, char level, int grow = 0)
    {
        Archive::EditContext context(database);
        auto edited = Archive::edit<Scene>(scene, database);
        edited->levels[at] = level;
        if (grow > 0)
            edited->levels.insert(at, QByteArray(grow, level));
        context.commit();
    }

    // The database of a project opened from its file, loaded from its working folder.
    static Archive::DatabaseId loadOpened(const PackedProject& opened)
    {
        const Archive::DatabaseId database = Archive::createDatabase(descriptor(), arrays());
        Archive::LoadParameters parameters;
        parameters.path = opened.databaseFolder();
        parameters.highestStreamVersion = currentStreamVersion;
        Archive::loadDatabase(parameters, database);
        return database;
    }

    QString file() const { return m_dir.filePath(QStringLiteral("Test.vtx")); }
    QString sceneFile() const { return m_project->databaseFolder() + QStringLiteral("/scene.dolk"); }

    QTemporaryDir m_dir;
    std::unique_ptr<PackedProject> m_project;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
};

TEST_F(ProjectFilePackingTest, APackingAfterAnEditReadsOnlyWhatChangedAndWritesTheBytesOfAFullOne)
{
    enum Edit
    {
        Nothing,
        OneLevel,
        OneSceneGrown,
        TwoSavesOfTheDatabase,
        FileRewrittenByAnother,
    };
    struct Row
    {
        const char* what;
        Edit edit;
        // Whether the packing takes members of the scene file without reading them.
        bool skipsScenes;
        // Whether the database save changed the scene file in place rather than replacing it.
        bool inPlace;
    };
    const Row rows[] = {
        {"nothing changed", Nothing, true, true},
        {"one level of one scene", OneLevel, true, true},
        {"one scene grown, moving every scene after it", OneSceneGrown, true, false},
        {"two saves of the database between packings", TwoSavesOfTheDatabase, true, true},
        {"the scene file rewritten with the same bytes by another program", FileRewrittenByAnother, false, false},
    };
    save();
    const int firstCompressed = m_project->compressed;
    ASSERT_GE(firstCompressed, 5) << "the scene file spans several members";
    char level = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint64_t sceneInode = FileIdentity::of(sceneFile()).inode;
        switch (row.edit) {
        case Nothing:
            break;
        case OneLevel:
            editScene(Scenes / 2, 1000, ++level);
            break;
        case OneSceneGrown:
            editScene(Scenes / 3, 50, ++level, 3000);
            break;
        case TwoSavesOfTheDatabase:
            editScene(10, 7, ++level);
            Archive::saveDatabase(m_database, 0);
            editScene(Scenes - 10, 7, ++level);
            break;
        case FileRewrittenByAnother: {
            // The replaced file stays, outside the folder, so that its inode is not the new file's.
            const QByteArray bytes = fileBytes(sceneFile());
            ASSERT_TRUE(QFile::rename(sceneFile(), m_dir.filePath(QStringLiteral("replaced.dolk"))));
            // With the mode it had, which the entry's header carries.
            QFile rewritten(sceneFile());
            ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly,
                                       QFile::permissions(m_dir.filePath(QStringLiteral("replaced.dolk")))));
            ASSERT_EQ(rewritten.write(bytes), bytes.size());
            break;
        }
        }
        save();
        EXPECT_EQ(FileIdentity::of(sceneFile()).inode == sceneInode, row.inPlace);
        EXPECT_EQ(fileBytes(file()), packedFromScratch());
        if (row.skipsScenes)
            EXPECT_GE(m_project->skipped, firstCompressed - 6);
        else
            EXPECT_EQ(m_project->skipped, 0);
        if (row.edit == Nothing || row.edit == FileRewrittenByAnother)
            EXPECT_EQ(m_project->compressed, 0);
        else
            EXPECT_LE(m_project->compressed, 6);
    }

    // What the file unpacks to is the database as saved.
    PackedProject opened(m_dir.filePath(QStringLiteral("opened")));
    ASSERT_EQ(opened.extract(file(), nullptr), 0) << opened.errorText().toStdString();
    EXPECT_EQ(fileBytes(opened.folderPath() + QStringLiteral("/archive.dolk/scene.dolk")), fileBytes(sceneFile()));
}

TEST_F(ProjectFilePackingTest, ASaveKilledWhilePackingLeavesTheOldProjectFile)
{
    save();
    const QByteArray before = fileBytes(file());
    editScene(5, 5, 99);
    // The child is a program of its own that runs this test again up to the save it ends
    // (a child forked from this process would start without the threads that this test and
    // those before it left, which the sanitizers and the pools take for threads it still
    // has). Its own project is saved over this one's file: the file it finds named in the
    // environment, which the child inherits and keeps.
    const char* const killedSaveFile = "PROJECT_FILE_PACKING_TEST_KILLED_SAVE_FILE";
    if (!qEnvironmentVariableIsSet(killedSaveFile))
        qputenv(killedSaveFile, QFile::encodeName(file()));
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Archive::saveDatabase(m_database, 0);
            m_project->dieWhilePacking = true;
            std::fprintf(stderr, "saving over %s\n", qgetenv(killedSaveFile).constData());
            m_project->save(QFile::decodeName(qgetenv(killedSaveFile)), nullptr);
        },
        ::testing::ExitedWithCode(3), "saving over " + QFile::encodeName(file()).toStdString());
    GTEST_FLAG_SET(death_test_style, style);
    qunsetenv(killedSaveFile);
    EXPECT_EQ(fileBytes(file()), before);

    // The next save is whole and the same as a packing from scratch.
    save();
    EXPECT_NE(fileBytes(file()), before);
    EXPECT_EQ(fileBytes(file()), packedFromScratch());
}

// The first save after a project is opened from a file this build wrote packs as later
// saves do: the open recorded where the file's members and files lay, so an edit the
// database writes in place is all that is read and compressed, and the file is the one a
// packing from scratch writes. A file another program changed in the working folder since
// the open is read again.
TEST_F(ProjectFilePackingTest, TheFirstSaveAfterAnOpenPacksOnlyWhatChanged)
{
    enum Change
    {
        OneLevel,
        ChangedByAnotherProgram,
    };
    struct Row
    {
        const char* what;
        Change change;
    };
    const Row rows[] = {
        {"one level of one scene, written in place by the database", OneLevel},
        {"the scene file changed in the working folder by another program, its times put back", ChangedByAnotherProgram},
    };
    save();
    const int firstCompressed = m_project->compressed;
    ASSERT_GE(firstCompressed, 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PackedProject opened(m_dir.filePath(QStringLiteral("opened")));
        ASSERT_EQ(opened.extract(file(), nullptr), 0) << opened.errorText().toStdString();
        const QString scenes = opened.databaseFolder() + QStringLiteral("/scene.dolk");
        // The unpacked content is the user's only.
        EXPECT_EQ(modeOf(scenes), 0600u);
        const Archive::DatabaseId database = loadOpened(opened);
        QByteArray expected;
        switch (row.change) {
        case OneLevel:
            editSceneOf(database, Scenes / 2, 1000, 77);
            Archive::saveDatabase(database, 0);
            expected = fileBytes(scenes);
            break;
        case ChangedByAnotherProgram: {
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(scenes).constData(), &before), 0);
            expected = fileBytes(scenes);
            expected[expected.size() / 2] = char(expected[expected.size() / 2] ^ 0x5A);
            QFile changed(scenes);
            ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
            ASSERT_TRUE(changed.seek(expected.size() / 2));
            ASSERT_EQ(changed.write(expected.constData() + expected.size() / 2, 1), 1);
            changed.close();
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(scenes).constData(), times, 0), 0);
            break;
        }
        }
        const QString saved = m_dir.filePath(QStringLiteral("Saved.vtx"));
        ASSERT_TRUE(opened.save(saved, nullptr)) << opened.errorText().toStdString();
        EXPECT_EQ(fileBytes(saved), packedFromScratch(opened.databaseFolder()));
        EXPECT_LE(opened.compressed, 3);
        if (row.change == OneLevel) {
            EXPECT_GE(opened.skipped, firstCompressed - 6) << "the scenes the edit left are not read";
        }
        EXPECT_EQ(modeOf(scenes), 0600u);

        // The saved file opens with the change.
        PackedProject reopened(m_dir.filePath(QStringLiteral("reopened")));
        ASSERT_EQ(reopened.extract(saved, nullptr), 0) << reopened.errorText().toStdString();
        EXPECT_EQ(fileBytes(reopened.databaseFolder() + QStringLiteral("/scene.dolk")), expected);
        Archive::clearDatabase(database);
        Archive::destroyDatabase(database);
    }
}

} // namespace project_file_packing_test
