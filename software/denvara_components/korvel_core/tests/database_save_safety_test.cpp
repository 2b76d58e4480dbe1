// Saves and loads that must never lose or mix edits: Save As into the other format
// followed by ordinary saves, saves interrupted between the renames of their files,
// loads that fail part way, and the save observer of a save that fails.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/staged_files.h"
#include "archive_files_test_support.h"
#include "io/copied_ranges.h"

namespace database_save_safety_test {

using files_test::Block;
using files_test::FilesFixture;
using files_test::Lamp;
using files_test::Note;
using files_test::SlotRecord;

class DatabaseSaveSafetyTest : public FilesFixture
{
protected:
    void populate()
    {
        add<Lamp>(11);
        add<Lamp>(12);
        for (int i = 0; i < 150; ++i)
            add<Block>(100 + i);
        add<Note>(21);
        add<Note>(22);
    }

    // What a load of the saved database must show: every persistent array as it is now.
    std::vector<SlotRecord> persistentContents(Archive::DatabaseId id)
    {
        auto records = contents(id);
        std::erase_if(records, [](const SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        return records;
    }

    using Snapshot = std::vector<std::pair<QString, QByteArray>>;

    Snapshot snapshot(const QString& folder) const
    {
        Snapshot files;
        for (const QString& file : filesUnder(folder))
            files.emplace_back(file, fileBytes(folder + QLatin1Char('/') + file));
        return files;
    }

    void restore(const QString& folder, const Snapshot& files)
    {
        QDir(folder).removeRecursively();
        for (const auto& [name, bytes] : files) {
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).absolutePath());
            writeBytes(folder + QLatin1Char('/') + name, bytes);
        }
    }

    // Saves the database in a child process that kills itself right after rename number
    // `renames` (0: at the first step the save reports, whatever it is), and waits for it.
    // `status` is the child's wait status.
    void saveInAChildKilledAfterRename(std::size_t renames, int& status)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Archive::StagedFiles::afterRenameForTesting = [renames](std::size_t done) {
                if (done == renames)
                    ::kill(::getpid(), SIGKILL);
            };
            if (renames == 0)
                Archive::StagedFiles::afterRenameForTesting = [](std::size_t) { ::kill(::getpid(), SIGKILL); };
            try {
                Archive::saveDatabase(m_databaseId);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }

    // The files of an array under the folder, relative to it.
    QStringList filesOf(const QString& folder, const QString& arrayName) const
    {
        QStringList found;
        for (const QString& file : filesUnder(folder)) {
            if (file.startsWith(arrayName + QLatin1Char('/')) || file.startsWith(arrayName + QLatin1Char('.')))
                found << file;
        }
        return found;
    }
};

TEST_F(DatabaseSaveSafetyTest, SavesAfterASaveAsIntoTheOtherFormatKeepEveryEdit)
{
    struct Row
    {
        const char* what;
        int format;
        // The array edited after the Save As, and the files it must end up with.
        const char* arrayName;
        QStringList expectedFiles;
    };
    const Row rows[] = {
        {"binary block array saved as text", Archive::SaveAsOption::Text,
 "block",
         {QStringLiteral("block/0-99.dolk"), QStringLiteral("block/100-199.dolk")}},
        {"text array saved as binary", Archive::SaveAsOption::Binary,
 "note", {QStringLiteral("note.dolkt")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto edit = [&](int value) {
            if (QLatin1String(row.arrayName) == QLatin1String("block"))
                change<Block>(50, value);
            else
                change<Note>(1, value);
        };
        prepareNew(path(QStringLiteral("first")));
        populate();
        Archive::saveDatabase(m_databaseId);
        const QString target = path(QStringLiteral("second"));
        Archive::saveDatabaseAs(target, currentStreamVersion, row.format, Archive::SaveAsOption::Folder, nullptr,
                                m_databaseId);
        EXPECT_EQ(persistentContents(loadCopy(target)), persistentContents(m_databaseId));

        edit(999);
        Archive::saveDatabase(m_databaseId);
        // The array keeps its own format: the first save rewrites it whole in that
        // format and the other format's files go.
        EXPECT_EQ(filesOf(target, QString::fromLatin1(row.arrayName)), row.expectedFiles);
        EXPECT_EQ(persistentContents(loadCopy(target)), persistentContents(m_databaseId));

        // Later saves write only what changed, in the array's format.
        edit(1000);
        add<Block>(7);
        Archive::saveDatabase(m_databaseId);
        EXPECT_EQ(persistentContents(loadCopy(target)), persistentContents(m_databaseId));

        TearDown();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_databaseId = createDatabase();
    }
}

TEST_F(DatabaseSaveSafetyTest, AnArrayStoredInBothFormatsIsRefused)
{
    prepareNew(path());
    populate();
    Archive::saveDatabase(m_databaseId);
    const auto files = snapshot(path());

    struct Row
    {
        const char* what;
        const char* copyFrom;
        const char* copyTo;
    };
    const Row rows[] = {
        {"a single file in both formats", "lamp.dolk", "lamp.dolkt"},
        {"block files in both formats", "block/100-199.dolk", "block/100-199.dolkt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        restore(path(), files);
        writeBytes(path(QString::fromLatin1(row.copyTo).prepend(QStringLiteral("project/"))),
                   fileBytes(path(QString::fromLatin1(row.copyFrom).prepend(QStringLiteral("project/")))));
        EXPECT_FILES_ARCHIVE_ERROR(loadCopy(path()), Archive::ErrorCode::ArrayLoadError);
    }
}

// A folder of scratch copies syncs nothing, but keeps the order of its steps: a process
// that dies part way leaves it as whole as one whose saves wait for the disk.
class DatabaseSaveKillTest : public DatabaseSaveSafetyTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DatabaseSaveKillTest, ASaveKilledBetweenRenamesLoadsWhollyOldOrWhollyNew)
{
    prepareNew(path(), nullptr, GetParam());
    populate();
    Archive::saveDatabase(m_databaseId);
    const auto before = persistentContents(loadCopy(path()));
    const auto stored = snapshot(path());
    change<Block>(5, 501);
    change<Block>(125, 502);
    change<Lamp>(0, 503);
    change<Note>(1, 504);
    const auto after = persistentContents(m_databaseId);

    // Two block files, the lamp file, the note file and the header file are renamed.
    for (std::size_t renames = 0; renames <= 5; ++renames) {
        SCOPED_TRACE(renames);
        restore(path(), stored);
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(saveInAChildKilledAfterRename(renames, status));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save ran to its end";

        const auto loaded = persistentContents(loadCopy(path()));
        EXPECT_TRUE(loaded == after || (renames == 0 && loaded == before)) << "a mix of old and new files";
        // A second load finds nothing left to complete.
        EXPECT_EQ(persistentContents(loadCopy(path())), loaded);
        for (const QString& file : filesUnder(path()))
            EXPECT_FALSE(file.endsWith(QLatin1String(".saving")) || file.endsWith(QLatin1String(".journal")))
                << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(DurableOrScratch, DatabaseSaveKillTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ScratchFolder") : std::string("SyncedFolder");
                         });

TEST_F(DatabaseSaveSafetyTest, TheFirstSaveOfANewDatabaseKilledBetweenRenamesLoadsWhole)
{
    prepareNew(path());
    populate();
    const auto after = persistentContents(m_databaseId);
    // Dies after the first file, long before the header file is in place.
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(saveInAChildKilledAfterRename(0, status));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("/.pellix_project")));
    EXPECT_EQ(persistentContents(loadCopy(path())), after);
}

TEST_F(DatabaseSaveSafetyTest, ARenameThatFailsPartWayNeverLoadsAMix)
{
    prepareNew(path());
    populate();
    Archive::saveDatabase(m_databaseId);
    change<Block>(5, 501);
    change<Note>(1, 504);
    const auto after = persistentContents(m_databaseId);

    // A folder in the place of the note file: the block files and the lamp file are
    // renamed before the note file's rename fails.
    const QString note = path() + QStringLiteral("/note.dolkt");
    QFile::remove(note);
    QDir().mkpath(note + QStringLiteral("/inside"));
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(m_databaseId), Archive::ErrorCode::FileSaveError);
    EXPECT_TRUE(database().isModified());
    // The rest of the save cannot be put in place while the folder is there: a
    // clear error, not half a database.
    EXPECT_FILES_ARCHIVE_ERROR(loadCopy(path()), Archive::ErrorCode::FileOpenError);

    QDir(note).removeRecursively();
    EXPECT_EQ(persistentContents(loadCopy(path())), after);
}

TEST_F(DatabaseSaveSafetyTest, AnInterruptedChangeInPlaceIsWrittenAgainByTheNextLoad)
{
    prepareNew(path());
    populate();
    // Enough lamps that a change of one is a small part of their file.
    for (int i = 0; i < 40; ++i)
        add<Lamp>(100 + i);
    Archive::saveDatabase(m_databaseId);
    const QString lamp = path() + QStringLiteral("/lamp.dolk");
    const QByteArray old = fileBytes(lamp);
    change<Lamp>(1, 777);
    const auto after = persistentContents(m_databaseId);

    // The lamp file is changed in place, before anything is renamed: the child dies right
    // after that.
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(saveInAChildKilledAfterRename(0, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ran to its end";
    ASSERT_TRUE(QFile::exists(lamp + QLatin1String(Archive::StagedFiles::TemporarySuffix)));
    ASSERT_EQ(FileIdentity::of(lamp).size, old.size());
    const auto interrupted = snapshot(path());

    struct Row
    {
        const char* what;
        // The lamp file as the crash left it: its old bytes where the writes had not
        // reached the disk yet.
        bool oldBytes;
        // The new bytes' temporary damaged.
        bool damaged;
    };
    const Row rows[] = {
        {"the file changed", false, false},
        {"the writes lost with the crash", true, false},
        {"the new bytes' temporary damaged", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        restore(path(), interrupted);
        if (row.oldBytes)
            writeBytes(lamp, old);
        if (row.damaged) {
            const QString temporary = lamp + QLatin1String(Archive::StagedFiles::TemporarySuffix);
            QByteArray bytes = fileBytes(temporary);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
            writeBytes(temporary, bytes);
            // Not half a change: a clear error, and the file as it was.
            EXPECT_FILES_ARCHIVE_ERROR(loadCopy(path()), Archive::ErrorCode::FileOpenError);
            EXPECT_EQ(fileBytes(lamp), old);
            continue;
        }
        EXPECT_EQ(persistentContents(loadCopy(path())), after);
        EXPECT_EQ(persistentContents(loadCopy(path())), after) << "a second load finds nothing to complete";
        for (const QString& file : filesUnder(path()))
            EXPECT_FALSE(file.endsWith(QLatin1String(".saving")) || file.endsWith(QLatin1String(".journal")))
                << file.toStdString();
    }
}

TEST_F(DatabaseSaveSafetyTest, AJournalNamingForeignFilesIsRefused)
{
    prepareNew(path());
    populate();
    Archive::saveDatabase(m_databaseId);
    writeBytes(path(QStringLiteral("outside.dolk")), "not the project's");
    const QString journal = path() + QStringLiteral("/.pellix_project.journal");
    const QByteArray journals[] = {
        "staged save journal 1\nD ../outside.dolk\n",
        "staged save journal 1\nD lamp.txt\n",
        "staged save journal 1\nR /etc/passwd\n",
        "staged save journal 1\nP ../outside.dolk\n",
        "staged save journal 1\nX lamp.dolk\n",
        "something else\nD lamp.dolk\n",
    };
    for (const QByteArray& text : journals) {
        SCOPED_TRACE(text.toStdString());
        writeBytes(journal, text);
        EXPECT_FILES_ARCHIVE_ERROR(loadCopy(path()), Archive::ErrorCode::FileOpenError);
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("outside.dolk"))));
        EXPECT_TRUE(QFile::exists(path() + QStringLiteral("/lamp.dolk")));
    }
    QFile::remove(journal);
    EXPECT_EQ(persistentContents(loadCopy(path())), persistentContents(m_databaseId));
}

TEST_F(DatabaseSaveSafetyTest, AFailedLoadLeavesNothingToSaveOverTheFolder)
{
    prepareNew(path());
    populate();
    Archive::saveDatabase(m_databaseId);
    // The second block file is damaged: the first one and the header were read before it.
    writeBytes(path() + QStringLiteral("/block/100-199.dolk"), "\\\\\xFF" "3\\\\3\xFF garbage");
    const auto files = snapshot(path());

    const Archive::DatabaseId failed = createDatabase();
    Archive::LoadParameters parameters;
    parameters.path = path();
    parameters.highestStreamVersion = currentStreamVersion;
    EXPECT_ANY_THROW(Archive::loadDatabase(parameters, failed));

    EXPECT_TRUE(database(failed).path().isEmpty());
    EXPECT_FALSE(database(failed).isModified());
    for (const SlotRecord& record : contents(failed))
        EXPECT_EQ(std::get<4>(record), -1) << "an object of the failed load is left";

    Archive::EditContext context(failed);
    auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(LampArray, id, lamp, failed);
    context.commit();
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(failed), Archive::ErrorCode::FileSaveError);
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(failed, Archive::SaveOption::WriteEverything),
                               Archive::ErrorCode::FileSaveError);
    EXPECT_EQ(snapshot(path()), files);
}

TEST_F(DatabaseSaveSafetyTest, TheSaveObserverHearsTheEndOfAFailedSave)
{
    std::vector<std::string> events;
    bool failWrites = false;
    Archive::DatabaseCallbacks callbacks;
    callbacks.saveObserver = [&](Archive::DatabaseId, bool starting) { events.push_back(starting ? "start" : "end"); };
    callbacks.slotWritten = [&](Archive::DatabaseId, Archive::ArrayId, int32_t) {
        if (failWrites)
            throw std::runtime_error("disk full");
    };
    prepareNew(path(), &callbacks);
    add<Lamp>(1);

    failWrites = true;
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(m_databaseId), Archive::ErrorCode::FileSaveError);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));

    events.clear();
    failWrites = false;
    QDir().mkpath(path(QStringLiteral("busy")));
    writeBytes(path(QStringLiteral("busy/other.txt")), "someone else's");
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabaseAs(path(QStringLiteral("busy")), currentStreamVersion, 0, 0,
                                                       nullptr, m_databaseId),
                               Archive::ErrorCode::FileSaveError);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));

    events.clear();
    Archive::saveDatabase(m_databaseId);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
}

} // namespace database_save_safety_test
