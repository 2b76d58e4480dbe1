// Storing and loading whole databases: both stored forms, the header file, Save As,
// saves that fail or die part way, and the automatic save.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>

#include "archive/sequence_word.h"
#include "archive/staged_files.h"
#include "archive_files_test_support.h"
#include "io/copied_ranges.h"
#include "os/log_dispatch.h"
#include "stream/binary_out_stream.h"
#include "stream/stream_tags.h"

namespace {

using files_test::Block;
using files_test::FilesFixture;
using files_test::Lamp;
using files_test::Note;
using files_test::Scratch;

// Reads what it finds while it is loaded: whether an edit on the loading thread is refused.
class LoadingProbe : public Archive::PersistentClass<LoadingProbe, 60406, "FilesTestLoadingProbe", 1>
{
public:
    // Passed through statics because read() is given nothing but the stream. The test sets the id
    // of the database being loaded beforehand; an editError still at -1 afterwards means that no
    // edit was refused, or that read() was not called.
    static inline Archive::DatabaseId database = Archive::NO_DATABASE;
    static inline int editError = -1;

    void read(InStream&) override
    {
        try {
            // Constructing the context is the attempted edit. The exception is caught here and
            // kept as a code, so that it does not leave read() and break off the load the test
            // wants to see finished.
            Archive::EditContext context(database);
        } catch (const Archive::archive_exception& error) {
            editError = error.code();
        }
    }
};

void registerLoadingProbe()
{
    // The type registry belongs to the process and not to a test, so the flag keeps the type from
    // being registered a second time when the test is repeated in the same process.
    static std::once_flag registered;
    std::call_once(registered,
                   [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<LoadingProbe>()); });
}

class DatabaseFilesTest : public FilesFixture
{
protected:
    // A little of everything: objects in every array, an emptied slot, a transient object.
    void populate()
    {
        add<Lamp>(11);
        // Removed while a later lamp exists, so its slot stays behind as a gap between two filled
        // ones and has to survive storing and loading.
        const Archive::ObjectId gone = add<Lamp>(12);
        add<Lamp>(13);
        removeObject<Lamp>(gone);
        // The block array stores 100 slots to a file, so 130 objects fill block/0-99.dolk and
        // start block/100-199.dolk. Tests that change blocks 5 and 125 rely on this to touch both
        // files.
        for (int i = 0; i < 130; ++i)
            add<Block>(100 + i);
        change<Block>(120, 7);
        add<Note>(21);
        add<Scratch>(31);
    }

    // Every file under the folder with its contents.
    std::vector<std::pair<QString, QByteArray>> snapshotFiles(const QString& folder) const
    {
        // Compares by contents alone: a file rewritten with the same bytes looks unchanged here.
        // Tests that must notice a rewrite use fileIdentities() instead.
        std::vector<std::pair<QString, QByteArray>> files;
        for (const QString& file : filesUnder(folder))
            files.emplace_back(file, fileBytes(folder + QLatin1Char('/') + file));
        return files;
    }

    // Every file under the folder with the identity it has on disk (a rewritten file has another).
    static std::map<QString, Archive::Array::FileIdentity> fileIdentities(const QString& folder)
    {
        std::map<QString, Archive::Array::FileIdentity> identities;
        for (const QString& file : filesUnder(folder))
            identities[file] = Archive::Array::FileIdentity::of(folder + QLatin1Char('/') + file);
        return identities;
    }

    // Builds a header file by hand. QDataStream writes the header as a four-byte length followed
    // by its bytes, then the 16 bytes of the file UUID. The tail is appended raw, without a
    // length, so a caller can give a whole save UUID, part of one or none.
    static QByteArray headerFile(const QByteArray& header, const QUuid& fileUuid, const QByteArray& tail)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << header << fileUuid;
        return bytes + tail;
    }

    // The 16 bytes a UUID takes in a QDataStream, without any length before them, so that left(8)
    // is exactly half a UUID.
    static QByteArray uuidBytes(const QUuid& uuid)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << uuid;
        return bytes;
    }
};

// Each row saves a filled database under a new path, loads it into a second database and compares
// the two, then makes a plain save and compares again. The second half shows that Save As moved
// the database itself and did not just export a copy.
TEST_F(DatabaseFilesTest, SaveAsAndLoadAgainInEveryFormAndFormat)
{
    struct Row
    {
        const char* what;
        int format;
        int form;
        const char* target;
        bool singleFile;
        bool binary;
        // Null for the single-file rows, where the arrays share one file and there is no lamp file
        // to look for.
        const char* lampFile;
    };
    const Row rows[] = {
        {"folder of binary files", Archive::SaveAsOption::Binary, Archive::SaveAsOption::Folder, "bin", false, true,
         "lamp.dolk"},
        {"folder of text files", Archive::SaveAsOption::Text, Archive::SaveAsOption::Folder, "text", false, false,
         "lamp.dolkt"},
        {"one binary file", Archive::SaveAsOption::Binary, Archive::SaveAsOption::SingleFile, "one.dolk", true, true,
         nullptr},
        {"one text file", Archive::SaveAsOption::Text, Archive::SaveAsOption::SingleFile, "one.dolkt", true, false,
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString original = path(QStringLiteral("original_") + QString::fromLatin1(row.target));
        prepareNew(original);
        populate();
        const QUuid fileUuid = Archive::databaseUuid(m_databaseId);
        const QString target = path(QString::fromLatin1(row.target));
        Archive::saveDatabaseAs(target, currentStreamVersion, row.format, row.form, nullptr, m_databaseId);

        Archive::Database& saved = database(m_databaseId);
        EXPECT_EQ(saved.path(), target);
        EXPECT_EQ(saved.isSingleFile(), row.singleFile);
        EXPECT_EQ(saved.isBinary(), row.binary);
        EXPECT_FALSE(saved.isModified());
        // Memory and disk differ at this point: the database has a save UUID of its own, while the
        // file just written holds a null one. They agree again after the plain save further down.
        EXPECT_FALSE(saved.saveUuid().isNull()) << "a new save UUID after Save As";
        EXPECT_FALSE(saved.requireArray(NoteArray).isBinary()) << "arrays keep their own format";
        if (row.lampFile) {
            EXPECT_TRUE(QFileInfo(target + QLatin1Char('/') + QLatin1String(row.lampFile)).isFile());
        }

        Archive::LoadParameters found;
        const Archive::DatabaseId copy = loadCopy(target, &found);
        EXPECT_EQ(found.headerBytes, QByteArray("header of the test"));
        EXPECT_EQ(found.streamVersionFound, currentStreamVersion);
        EXPECT_EQ(Archive::databaseUuid(copy), fileUuid);
        EXPECT_TRUE(database(copy).saveUuid().isNull()) << "Save As writes a null save UUID";
        EXPECT_EQ(database(copy).isSingleFile(), row.singleFile);
        // A single file sets the database's format, a folder that of each array.
        if (row.singleFile) {
            EXPECT_EQ(database(copy).isBinary(), row.binary);
        } else {
            EXPECT_EQ(database(copy).requireArray(LampArray).isBinary(), row.binary);
        }
        EXPECT_EQ(database(copy).requireArray(ScratchArray).slotCount(), 0);
        // The scratch array is transient, so a database save leaves it out and the copy has it
        // with no slots. Its records, recognised by the array id in the first field, are dropped
        // from the expected contents before comparing.
        const auto expected = contents(m_databaseId);
        auto withoutScratch = expected;
        std::erase_if(withoutScratch, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(copy), withoutScratch);

        // A plain save afterwards keeps the new place and form, and writes the save UUID.
        change<Lamp>(0, 99);
        // The change just before is needed: a plain save of an unmodified database writes nothing,
        // and the file would keep its null save UUID.
        Archive::saveDatabase(m_databaseId);
        const Archive::DatabaseId again = loadCopy(target);
        EXPECT_EQ(database(again).saveUuid(), saved.saveUuid());
        withoutScratch = contents(m_databaseId);
        std::erase_if(withoutScratch, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(again), withoutScratch);

        // The framework runs SetUp and TearDown once for the whole test, so the rows change
        // databases by hand. The one created after the last row is there for the TearDown that
        // still follows the test.
        TearDown();
        m_databaseId = createDatabase();
    }
}

// Separates what a header file must have from what it may lack. Complete header bytes and a file
// UUID that is not null are required; a save UUID that is absent or cut short is read as null and
// the database still loads.
TEST_F(DatabaseFilesTest, TheHeaderFile)
{
    const QUuid fileUuid = QUuid::createUuid();
    const QUuid saveUuid = QUuid::createUuid();
    const QByteArray header("stored header");
    struct Row
    {
        const char* what;
        QByteArray bytes;
        bool loads;
        QUuid expectedSaveUuid;
    };
    QByteArray truncatedHeader;
    {
        // The length says 100 bytes but three follow, so a reader that trusted the length would
        // run past the end of the file.
        QDataStream stream(&truncatedHeader, QIODevice::WriteOnly);
        stream << quint32(100);
        truncatedHeader += "abc";
    }
    // The file UUID is cut short by keeping 4 length bytes, 13 header bytes and 10 of the 16 UUID
    // bytes, 27 in all. The row before it has a complete UUID of zeros, which is refused just the
    // same.
    const Row rows[] = {
        {"complete", headerFile(header, fileUuid, uuidBytes(saveUuid)), true, saveUuid},
        {"ends after the file UUID", headerFile(header, fileUuid, {}), true, QUuid()},
        {"a save UUID cut short", headerFile(header, fileUuid, uuidBytes(saveUuid).left(8)), true, QUuid()},
        {"a null file UUID", headerFile(header, QUuid(), uuidBytes(saveUuid)), false, QUuid()},
        {"a file UUID cut short", headerFile(header, fileUuid, {}).left(4 + header.size() + 10), false, QUuid()},
        {"header bytes longer than the file", truncatedHeader, false, QUuid()},
        {"empty", QByteArray(), false, QUuid()},
    };
    prepareNew(path());
    add<Lamp>(5);
    // Writes valid array files once. The rows then overwrite nothing but the header file, so
    // whether a load succeeds depends on those bytes alone.
    Archive::saveDatabase(m_databaseId);
    const QString headerPath = path() + QStringLiteral("/.pellix_project");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(headerPath, row.bytes);
        if (row.loads) {
            Archive::LoadParameters found;
            const Archive::DatabaseId copy = loadCopy(path(), &found);
            EXPECT_EQ(found.headerBytes, header);
            EXPECT_EQ(Archive::databaseUuid(copy), fileUuid);
            EXPECT_EQ(database(copy).saveUuid(), row.expectedSaveUuid);
            EXPECT_EQ(contents(copy), contents(m_databaseId));
            Archive::destroyDatabase(copy);
        } else {
            const Archive::DatabaseId copy = createDatabase();
            Archive::LoadParameters parameters;
            parameters.path = path();
            parameters.highestStreamVersion = currentStreamVersion;
            EXPECT_FILES_ARCHIVE_ERROR(Archive::loadDatabase(parameters, copy), Archive::ErrorCode::FileOpenError);
            Archive::destroyDatabase(copy);
        }
    }
}

TEST_F(DatabaseFilesTest, WhatLoadingRefuses)
{
    prepareNew(path());
    Archive::saveDatabase(m_databaseId);
    writeBytes(path(QStringLiteral("project.txt")), "not a database");
    QDir().mkpath(path(QStringLiteral("no_header")));

    struct Row
    {
        const char* what;
        QString at;
        bool loadExisting;
        int code;
    };
    // The last row uses the path of the database saved above, which exists; with loadExisting
    // false the path has to be free, so its being a proper database does not help.
    const Row rows[] = {
        {"a missing path", path(QStringLiteral("missing")), true, Archive::ErrorCode::FileOpenError},
        {"a file of another suffix", path(QStringLiteral("project.txt")), true, Archive::ErrorCode::FileOpenError},
        {"a folder without a header file", path(QStringLiteral("no_header")), true,
         Archive::ErrorCode::FileOpenError},
        {"a new database where something exists", path(), false, Archive::ErrorCode::FileOpenError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Archive::DatabaseId copy = createDatabase();
        Archive::LoadParameters parameters;
        parameters.path = row.at;
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.loadExisting = row.loadExisting;
        EXPECT_FILES_ARCHIVE_ERROR(Archive::loadDatabase(parameters, copy), row.code);
        Archive::destroyDatabase(copy);
    }

    // A database without arrays.
    const Archive::DatabaseId bare = Archive::createDatabase(descriptor(), {});
    // The path holds a stored database, yet the error is not about files: a database created
    // without arrays is refused with a code of its own.
    Archive::LoadParameters parameters;
    parameters.path = path();
    EXPECT_FILES_ARCHIVE_ERROR(Archive::loadDatabase(parameters, bare), Archive::ErrorCode::DatabaseNotInitialised);
    // A plain save may end early because nothing has changed. WriteEverything rules that out, so
    // the missing arrays are what stops the save.
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(bare, Archive::SaveOption::WriteEverything),
                               Archive::ErrorCode::DatabaseNotInitialised);
}

TEST_F(DatabaseFilesTest, SingleFilesOfTheOldFormAndWithUnknownArrays)
{
    const QUuid fileUuid = QUuid::createUuid();
    // Writes a single-file database tag by tag: the header, the outer block with the file UUID,
    // then an array id followed by that array's block, which holds one object. Both the kind of
    // outer block and the array id are parameters, so one writer serves the old form and the
    // undeclared array.
    const auto writeSingle = [&](const QString& file, int block, Archive::ArrayId arrayId) {
        BinaryOutStream out(currentStreamVersion);
        out.open(file, QByteArray("old header"));
        out.openTag(block, true);
        out << fileUuid;
        // The old form has no save UUID between the file UUID and the first array id. A reader
        // that expected one there would take array data for it; the old file has to load with a
        // null save UUID instead.
        if (block == StreamTag::ArchiveDatabase)
            out << QUuid::createUuid();
        out << qint32(arrayId);
        out.openTag(StreamTag::ArchiveArray, true);
        out << quint32(1);
        out.openTag(StreamTag::ObjectBase, true);
        // Slot 0, the sequence word and 77 are followed by the lamp's own value, 42. They come
        // back in this order, after the array id, in the record expected below.
        out << quint32(0) << quint32(Archive::SequenceWord::FirstAddition) << quint32(77);
        out.openTag(Lamp::TYPE_NUMBER, true);
        out << qint32(42);
        out.closeTag(Lamp::TYPE_NUMBER);
        out.closeTag(StreamTag::ObjectBase);
        out.closeTag(StreamTag::ArchiveArray);
        // Stands where the next array id would be and ends the list of arrays.
        out << qint32(-1);
        out.closeTag(block);
        out.close();
    };

    writeSingle(path(QStringLiteral("old.dolk")), StreamTag::OldFormatArchiveDatabase, LampArray);
    Archive::LoadParameters found;
    const Archive::DatabaseId old = loadCopy(path(QStringLiteral("old.dolk")), &found);
    EXPECT_EQ(found.headerBytes, QByteArray("old header"));
    EXPECT_EQ(Archive::databaseUuid(old), fileUuid);
    EXPECT_TRUE(database(old).saveUuid().isNull());
    EXPECT_EQ(contents(old),
              (std::vector<files_test::SlotRecord>{{LampArray, 0, Archive::SequenceWord::FirstAddition, 77, 42}}));

    writeSingle(path(QStringLiteral("unknown.dolk")), StreamTag::ArchiveDatabase, 77);
    const Archive::DatabaseId copy = createDatabase();
    Archive::LoadParameters parameters;
    parameters.path = path(QStringLiteral("unknown.dolk"));
    parameters.highestStreamVersion = currentStreamVersion;
    // Caught by hand and not with the macro, because the ids carried by the error are checked as
    // well as its code. ADD_FAILURE reports a load that throws nothing, which would otherwise pass
    // unnoticed.
    try {
        Archive::loadDatabase(parameters, copy);
        ADD_FAILURE() << "an undeclared array was read";
    } catch (const Archive::archive_exception& error) {
        // The error names the array that was not declared, 77, but no database.
        EXPECT_EQ(error.code(), Archive::ErrorCode::UnknownArray);
        EXPECT_EQ(error.arrayId(), 77);
        EXPECT_EQ(error.databaseId(), Archive::NO_DATABASE);
    }
}

TEST_F(DatabaseFilesTest, PreparingANewDatabase)
{
    std::vector<Archive::DatabaseId> commits;
    Archive::DatabaseCallbacks callbacks;
    callbacks.postCommit = [&](Archive::DatabaseId id) { commits.push_back(id); };
    prepareNew(path(), &callbacks);
    Archive::Database& db = database(m_databaseId);
    EXPECT_TRUE(db.isModified());
    EXPECT_FALSE(db.fileUuid().isNull());
    EXPECT_EQ(db.path(), path());
    EXPECT_EQ(db.headerBytes(), QByteArray("header of the test"));
    EXPECT_FALSE(QFileInfo::exists(path())) << "nothing is written before the first save";
    add<Lamp>(1);
    // Exactly one id is expected: adding one object is one commit, and preparing the database has
    // left no entry of its own.
    EXPECT_EQ(commits, std::vector<Archive::DatabaseId>{m_databaseId});

    // Even an unchanged new database is written by its first save.
    Archive::saveDatabase(m_databaseId);
    EXPECT_TRUE(QFileInfo(path() + QStringLiteral("/.pellix_project")).isFile());
    EXPECT_FALSE(db.isModified());
}

TEST_F(DatabaseFilesTest, TheSaveObserverAndSavesOfAnUnmodifiedDatabase)
{
    // Both callbacks append to one list, so the comparisons check the order between them too: the
    // observer's start comes before the first array and its end after the last.
    std::vector<std::string> events;
    Archive::DatabaseCallbacks callbacks;
    callbacks.saveObserver = [&](Archive::DatabaseId, bool starting) {
        events.push_back(starting ? "start" : "end");
    };
    callbacks.arrayWriteStarted = [&](Archive::DatabaseId, Archive::ArrayId arrayId, int32_t) {
        events.push_back("array " + std::to_string(arrayId));
    };
    prepareNew(path(), &callbacks);
    add<Lamp>(1);
    add<Note>(2);
    Archive::saveDatabase(m_databaseId);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "array 1", "array 3", "end"}));

    events.clear();
    // Removing a stored file does not make the database modified. The plain save that follows
    // neither calls the observer nor notices the gap, so the file stays away until everything is
    // written.
    QFile::remove(path() + QStringLiteral("/lamp.dolk"));
    Archive::saveDatabase(m_databaseId);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("/lamp.dolk")));

    // Every array is written, but the empty block array has no block to write.
    Archive::saveDatabase(m_databaseId, Archive::SaveOption::WriteEverything);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "array 1", "array 3", "end"}));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("/lamp.dolk")));

    const QUuid before = database().saveUuid();
    // The two options are combined: one makes an unmodified database be written at all, the other
    // gives it a new save UUID. Loading a copy then shows that the new UUID reached the disk and
    // not just memory.
    Archive::saveDatabase(m_databaseId, Archive::SaveOption::WriteEverything | Archive::SaveOption::RenewSaveUuid);
    EXPECT_NE(database().saveUuid(), before);
    EXPECT_EQ(database(loadCopy(path())).saveUuid(), database().saveUuid());
}

// Deferred changes need no save of their own, but go with the next save a commit asks for.
TEST_F(DatabaseFilesTest, DeferredChangesGoWithTheNextSave)
{
    std::vector<std::string> events;
    Archive::DatabaseCallbacks callbacks;
    callbacks.arrayWriteStarted = [&](Archive::DatabaseId, Archive::ArrayId arrayId, int32_t) {
        events.push_back("array " + std::to_string(arrayId));
    };
    prepareNew(path(), &callbacks);
    const Archive::ObjectId lamp = add<Lamp>(1);
    add<Note>(2);
    Archive::saveDatabase(m_databaseId);
    events.clear();

    change<Lamp>(lamp, 5);
    ASSERT_TRUE(Archive::hasUnsavedChanges(m_databaseId));
    Archive::deferUnsavedChanges(m_databaseId);
    EXPECT_FALSE(Archive::hasUnsavedChanges(m_databaseId));
    // Memory now holds 5 for the lamp while the file still holds 1. With the change deferred the
    // database counts as having nothing to save, so this call leaves the file as it is.
    Archive::saveDatabase(m_databaseId);
    EXPECT_TRUE(events.empty()) << "nothing written for deferred changes alone";
    EXPECT_EQ(Archive::get<Lamp>(lamp, loadCopy(path()))->value, 1);

    // An ordinary change makes the database count as unsaved again. The deferred lamp kept its
    // mark, so its array is written along with the notes although nobody touched it since.
    add<Note>(3);
    EXPECT_TRUE(Archive::hasUnsavedChanges(m_databaseId));
    Archive::saveDatabase(m_databaseId);
    EXPECT_EQ(events, (std::vector<std::string>{"array 1", "array 3"})) << "the deferred lamp is written too";
    EXPECT_EQ(Archive::get<Lamp>(lamp, loadCopy(path()))->value, 5);
    EXPECT_FALSE(Archive::hasUnsavedChanges(m_databaseId));
}

TEST_F(DatabaseFilesTest, ASaveThatFailsPartWayLeavesThePreviousDatabase)
{
    struct Row
    {
        const char* what;
        bool singleFile;
        // Breaks the save: a callback that throws after a number of slots, or a file in the way.
        bool throwFromCallback;
    };
    const Row rows[] = {
        {"folder, a callback throws", false, true},
        {"folder, a file cannot be written", false, false},
        {"single file, a callback throws", true, true},
        {"single file, the file cannot be written", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Minus one never throws. The callback holds a reference, so the test can let the first
        // save through and arm it later: set to 10, it passes ten slots and throws at the
        // eleventh, then falls to -1 and is harmless again.
        int slotsLeft = -1;
        Archive::DatabaseCallbacks callbacks;
        callbacks.slotWritten = [&](Archive::DatabaseId, Archive::ArrayId, int32_t) {
            if (slotsLeft >= 0 && slotsLeft-- == 0)
                throw std::runtime_error("stopped mid-save");
        };
        const QString at = row.singleFile ? path(QStringLiteral("one.dolk")) : path();
        // Nothing is written at this path. Preparing installs the callbacks; the row then gets its
        // real place either through Save As, which also makes it a single file, or through
        // setPath() for a folder.
        prepareNew(path(QStringLiteral("unused")), &callbacks);
        if (row.singleFile)
            Archive::saveDatabaseAs(at, currentStreamVersion, 0, Archive::SaveAsOption::SingleFile, nullptr,
                                    m_databaseId);
        else
            database().setPath(at);
        populate();
        Archive::saveDatabase(m_databaseId);
        const auto before = contents(loadCopy(at));
        // Taken after the good save and before the edits. It covers the whole temporary folder, so
        // a stray file left beside the database would be noticed as well as a changed one inside
        // it.
        const auto filesBefore = snapshotFiles(m_dir.path());

        change<Lamp>(0, 500);
        change<Block>(5, 501);
        change<Block>(125, 502);
        if (row.throwFromCallback) {
            slotsLeft = 10;
        } else {
            // A folder where the temporary file has to go makes the write fail, as a full disk would.
            const QString inTheWay = row.singleFile ? at : path() + QStringLiteral("/block/100-199.dolk");
            QDir().mkpath(inTheWay + QLatin1String(Archive::StagedFiles::TemporarySuffix));
        }
        // The callback's std::runtime_error does not reach the caller as it is; both ways of
        // failing come out as an archive error with the same code.
        EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabase(m_databaseId), Archive::ErrorCode::FileSaveError);
        EXPECT_TRUE(database().isModified());
        // The folder has to go before the next save, which needs this very name for its temporary
        // file.
        if (!row.throwFromCallback) {
            const QString inTheWay = row.singleFile ? at : path() + QStringLiteral("/block/100-199.dolk");
            QDir(inTheWay + QLatin1String(Archive::StagedFiles::TemporarySuffix)).removeRecursively();
        }
        EXPECT_EQ(snapshotFiles(m_dir.path()), filesBefore) << "every file as before, no temporaries left";
        EXPECT_EQ(contents(loadCopy(at)), before);

        // The marks survived the failure: the next save writes every change.
        slotsLeft = -1;
        Archive::saveDatabase(m_databaseId);
        auto expected = contents(m_databaseId);
        std::erase_if(expected, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(loadCopy(at)), expected);

        TearDown();
        // The rows reuse the same file names, so the folder is emptied; what one row stored would
        // otherwise be in the way of the next.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_databaseId = createDatabase();
    }
}

TEST_F(DatabaseFilesTest, AProcessThatDiesMidSaveLeavesThePreviousDatabase)
{
    // The child must save into this test's folder, so it is forked here rather than run afresh.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The fast style forks the running test, whereas the threadsafe style starts the program again
    // and would go through the test with another temporary folder. The former style is put back
    // after the death test, since the flag holds for the whole process.
    GTEST_FLAG_SET(death_test_style, "fast");
    prepareNew(path());
    populate();
    Archive::saveDatabase(m_databaseId);
    const auto before = contents(loadCopy(path()));
    change<Lamp>(0, 500);
    change<Block>(5, 501);
    change<Block>(125, 502);
    const auto after = contents(m_databaseId);

    // Runs in the forked child, which has its own copy of memory. The callbacks set here and
    // whatever the save does to the change marks are lost with it, so the parent still has its
    // three changes to save afterwards.
    const auto saveAndDie = [this] {
        int written = 0;
        Archive::DatabaseCallbacks callbacks;
        // The first block file accounts for 100 slots, so the count of 110 is reached in the
        // second. _exit() ends the process without destructors or exit handlers, so nothing gets
        // the chance to tidy up, much as in a crash.
        callbacks.slotWritten = [&](Archive::DatabaseId, Archive::ArrayId arrayId, int32_t) {
            // Dies in the second block file, after the first was written completely.
            if (arrayId == BlockArray && ++written == 110)
                _exit(3);
        };
        database().setCallbacks(callbacks);
        Archive::saveDatabase(m_databaseId);
    };
    EXPECT_EXIT(saveAndDie(), ::testing::ExitedWithCode(3), "");
    GTEST_FLAG_SET(death_test_style, style);
    // The first block file was finished but still has its temporary name. Finished files therefore
    // wait for the rest of the save before they replace anything, which is why the load below
    // finds the previous database whole.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("/block/0-99.dolk.saving"))) << "the child died mid-save";

    EXPECT_EQ(contents(loadCopy(path())), before);
    // What the dead process left behind does not stop the next save.
    Archive::saveDatabase(m_databaseId);
    auto expected = after;
    std::erase_if(expected, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
    EXPECT_EQ(contents(loadCopy(path())), expected);
}

// Each row saves, makes one kind of edit and saves again, then looks at the second save from three
// sides: how many slots were copied, which files were replaced and whether in place, and whether
// the result is byte for byte what a full write gives.
TEST_F(DatabaseFilesTest, ASaveRewritesOnlyWhatChangedAndCopiesTheUnchangedObjects)
{
    enum Edit
    {
        ChangeOne,
        RemoveOne,
        ChangeFirstAndLast,
        AddPastTheEnd,
    };
    struct Row
    {
        const char* what;
        Edit edit;
        // The database is read back from its files before the edit, instead of kept from the save.
        bool reloaded;
        // Slots written anew rather than copied from the previous file.
        int written;
        // Objects that stream to as many bytes as before are written into the file itself.
        bool inPlace;
    };
    // Adding at id 400 to an array of 300 makes slots 300 to 400 new, which is 101 written, the
    // 100 empty ones included. A removed object counts as one written slot too, as its slot stays
    // in the array.
    const Row rows[] = {
        {"one object changed", ChangeOne, false, 1, true},
        {"one object changed after loading", ChangeOne, true, 1, true},
        {"one object removed", RemoveOne, false, 1, false},
        {"the first and the last object changed after loading", ChangeFirstAndLast, true, 2, true},
        {"objects added past the end", AddPastTheEnd, false, 101, false},
    };
    constexpr int Lamps = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        prepareNew(path());
        // The values all differ, so an object copied from a wrong position in the old file shows
        // up in the comparison of contents.
        for (int i = 0; i < Lamps; ++i)
            add<Lamp>(1000 + i * 7);
        for (int i = 0; i < 130; ++i)
            add<Block>(i);
        add<Note>(5);
        Archive::saveDatabase(m_databaseId);
        EXPECT_EQ(database().requireArray(LampArray).copiedSlots(), 0) << "nothing to copy from yet";
        if (row.reloaded) {
            // The loaded copy takes the place of the database that did the saving. It has written
            // nothing itself, so anything it copies later rests on what it learnt while reading
            // the files.
            Archive::destroyDatabase(m_databaseId);
            m_databaseId = loadCopy(path());
        }
        const auto before = fileIdentities(path());

        switch (row.edit) {
        // A lamp stores its value as a 32-bit integer, so -1 takes as many bytes as the value it
        // replaces. That is what lets the file be changed in place; removing or adding objects
        // alters its length.
        case ChangeOne:
            change<Lamp>(150, -1);
            break;
        case RemoveOne:
            removeObject<Lamp>(3);
            break;
        case ChangeFirstAndLast:
            change<Lamp>(0, -1);
            change<Lamp>(Lamps - 1, -2);
            break;
        case AddPastTheEnd:
            add<Lamp>(-3, Archive::ObjectId(Lamps + 100));
            break;
        }
        Archive::saveDatabase(m_databaseId);
        const Archive::Array& lamps = database().requireArray(LampArray);
        // With 300 lamps, one change leaves 299 copied slots. After the addition past the end
        // there are 401 slots, 101 of them written, and again 300 copied.
        EXPECT_EQ(lamps.copiedSlots(), lamps.slotCount() - row.written);

        // Only the changed array's file and the header file were replaced.
        const auto after = fileIdentities(path());
        ASSERT_EQ(after.size(), before.size()) << "no temporary or journal left";
        for (const auto& [file, identity] : after) {
            // The block and note files must keep their identities. An in-place change counts as
            // replaced here, because the identity of a file differs after it even though the inode
            // does not.
            const bool replaced = file == QStringLiteral("lamp.dolk") || file == QStringLiteral(".pellix_project");
            EXPECT_EQ(identity != before.at(file), replaced) << file.toStdString();
        }
        // The inode tells the two ways of saving apart: it stays when the bytes are written into
        // the existing file and changes when a new file takes its name.
        EXPECT_EQ(after.at(QStringLiteral("lamp.dolk")).inode == before.at(QStringLiteral("lamp.dolk")).inode,
                  row.inPlace);
        // The file is exactly what writing the array whole gives, and reads back as the database.
        const QString whole = path(QStringLiteral("whole"));
        QDir().mkpath(whole);
        // Writes the same array to an empty folder, where there is no earlier file to copy from.
        // Equal bytes mean that copying is purely a shortcut and leaves no trace in the format.
        Archive::saveArray(LampArray, whole, m_databaseId);
        EXPECT_EQ(fileBytes(path() + QStringLiteral("/lamp.dolk")), fileBytes(whole + QStringLiteral("/lamp.dolk")));
        auto expected = contents(m_databaseId);
        std::erase_if(expected, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(loadCopy(path())), expected);

        // A save with nothing changed replaces nothing.
        Archive::saveDatabase(m_databaseId);
        EXPECT_EQ(fileIdentities(path()), after);

        TearDown();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_databaseId = createDatabase();
    }
}

// A file changed in place changes under each of its names: one with a second name (a
// backup made as a link, say) is replaced instead, and the other name keeps what it held.
// A file changed in place also shows as changed to whoever knows it by its identity, however
// soon after the last save.
TEST_F(DatabaseFilesTest, AFileWithASecondNameIsReplacedAndAChangedOneShowsItsChange)
{
    prepareNew(path());
    for (int i = 0; i < 200; ++i)
        add<Lamp>(i);
    Archive::saveDatabase(m_databaseId);
    const QString file = path() + QStringLiteral("/lamp.dolk");

    // The saves follow one another quickly, so a time stamp of coarse resolution could be the same
    // for two of them. The identity has to differ in every round even so, while the inode shows
    // that the file was changed in place.
    for (int round = 0; round < 20; ++round) {
        const FileIdentity before = FileIdentity::of(file);
        change<Lamp>(Archive::ObjectId(round), 5000 + round);
        Archive::saveDatabase(m_databaseId);
        const FileIdentity after = FileIdentity::of(file);
        ASSERT_EQ(after.inode, before.inode);
        ASSERT_NE(after, before) << "round " << round;
    }

    const QString second = path(QStringLiteral("second.dolk"));
    // A hard link: both names now lead to one inode. Writing into it would alter the second name
    // as well, so this time the save has to put a new file under the first name.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    const QByteArray kept = fileBytes(file);
    change<Lamp>(100, -7);
    Archive::saveDatabase(m_databaseId);
    EXPECT_EQ(fileBytes(second), kept);
    EXPECT_NE(FileIdentity::of(file).inode, FileIdentity::of(second).inode);
    const QString whole = path(QStringLiteral("whole"));
    QDir().mkpath(whole);
    Archive::saveArray(LampArray, whole, m_databaseId);
    EXPECT_EQ(fileBytes(file), fileBytes(whole + QStringLiteral("/lamp.dolk")));
}

// The packer of the project file learns which bytes of a rewritten file it has packed
// before: the ones the save copied from the file it replaced, traced back over saves.
TEST_F(DatabaseFilesTest, ASaveTellsWhichBytesItCopiedFromThePreviousFiles)
{
    prepareNew(path());
    for (int i = 0; i < 300; ++i)
        add<Lamp>(i);
    Archive::saveDatabase(m_databaseId);
    const QString file = path() + QStringLiteral("/lamp.dolk");
    // The two vectors run in step: entry k holds the identity and the bytes of the lamp file after
    // save k. The bytes have to be kept, since a file changed in place no longer holds its earlier
    // ones.
    std::vector<FileIdentity> identities{FileIdentity::of(file)};
    std::vector<QByteArray> saved{fileBytes(file)};

    for (const Archive::ObjectId changed : {Archive::ObjectId(150), Archive::ObjectId(20)}) {
        change<Lamp>(changed, 1 << 20);
        Archive::saveDatabase(m_databaseId);
        saved.push_back(fileBytes(file));
        identities.push_back(FileIdentity::of(file));
        const auto record = CopiedRanges::find(file, identities.back());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->file, identities.back());
        ASSERT_EQ(record->sources.size(), saved.size() - 1) << "every earlier file, latest first";
        for (std::size_t back = 0; back < record->sources.size(); ++back) {
            const CopiedRanges::Source& source = record->sources[back];
            // Sources are listed latest first, the vectors oldest first. After the second change
            // there are three entries, so back 0 leads to index 1 and back 1 to index 0.
            const QByteArray& earlier = saved[saved.size() - 2 - back];
            EXPECT_EQ(source.identity, identities[identities.size() - 2 - back]);
            uint64_t copied = 0;
            for (const CopiedRanges::Range& range : source.ranges) {
                // A range says that its bytes at "to" in the new file equal those at "from" in the
                // earlier one. For the older source this was worked out through the file in
                // between, so a mistake in the tracing shows up here as differing bytes.
                EXPECT_EQ(saved.back().mid(qsizetype(range.to), qsizetype(range.length)),
                          earlier.mid(qsizetype(range.from), qsizetype(range.length)));
                copied += range.length;
            }
            // All but the changed objects' elements, the file's header and the array's count.
            EXPECT_LT(copied, uint64_t(saved.back().size()));
            // Each save may lose fewer than 120 bytes, and the losses add up on the way back:
            // under 120 for the latest source, under 240 for the one before. A record that was
            // correct but left out large parts would fail here.
            EXPECT_GT(copied, uint64_t(saved.back().size()) - 120 * (back + 1));
        }
    }

    // Nothing copied, nothing known; a file that another program replaced has no record.
    change<Lamp>(7, 77);
    // Writing everything copies nothing, so the record of the earlier saves has to disappear and
    // not be handed on. The ordinary save after the next change starts a new one.
    Archive::saveDatabase(m_databaseId, Archive::SaveOption::WriteEverything);
    EXPECT_FALSE(CopiedRanges::find(file, FileIdentity::of(file)));
    change<Lamp>(8, 88);
    Archive::saveDatabase(m_databaseId);
    ASSERT_TRUE(CopiedRanges::find(file, FileIdentity::of(file)));
    // The replaced file stays under another name, so that its inode is not the new file's.
    const QByteArray last = fileBytes(file);
    QFile::rename(file, file + QStringLiteral(".kept"));
    // The bytes are the same but the file is another one. The record goes by identity, so it must
    // not be found for this file.
    writeBytes(file, last);
    EXPECT_FALSE(CopiedRanges::find(file, FileIdentity::of(file)));
    // Records are looked up by path without any database, so this one is dropped explicitly at the
    // end.
    CopiedRanges::forget(file);
}

TEST_F(DatabaseFilesTest, ASaveCopiesNothingFromAFileItDidNotWriteOrRead)
{
    struct Row
    {
        const char* what;
        // Done to the stored file, or to the save, after the first save.
        bool replaceTheFile;
        bool writeEverything;
    };
    const Row rows[] = {
        {"the file was replaced by the same bytes", true, false},
        {"every file is written", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        prepareNew(path());
        for (int i = 0; i < 40; ++i)
            add<Lamp>(i);
        Archive::saveDatabase(m_databaseId);
        const QString file = path() + QStringLiteral("/lamp.dolk");
        if (row.replaceTheFile) {
            // Puts back the very same bytes as a new file. Whether a save may copy from a file
            // depends on its being the one last written or read, not on equal contents.
            const QByteArray bytes = fileBytes(file);
            QFile::remove(file);
            writeBytes(file, bytes);
        }
        change<Lamp>(7, 77);
        Archive::saveDatabase(m_databaseId, row.writeEverything ? Archive::SaveOption::WriteEverything : 0);
        EXPECT_EQ(database().requireArray(LampArray).copiedSlots(), 0);
        auto expected = contents(m_databaseId);
        std::erase_if(expected, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(loadCopy(path())), expected);

        // What this save wrote is what the next one copies from (a save of everything keeps
        // the dirty marks, so object 7 is written once more then).
        change<Lamp>(8, 88);
        Archive::saveDatabase(m_databaseId);
        // Of 40 lamps, the plain row writes number 8 anew and copies 39. After a save of
        // everything number 7 is still marked, so two are written and 38 copied.
        EXPECT_EQ(database().requireArray(LampArray).copiedSlots(), row.writeEverything ? 38 : 39);
        expected = contents(m_databaseId);
        std::erase_if(expected, [](const files_test::SlotRecord& r) { return std::get<0>(r) == ScratchArray; });
        EXPECT_EQ(contents(loadCopy(path())), expected);

        TearDown();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_databaseId = createDatabase();
    }
}

TEST_F(DatabaseFilesTest, SaveAsChecksItsTarget)
{
    prepareNew(path());
    add<Lamp>(1);

    QDir().mkpath(path(QStringLiteral("busy")));
    writeBytes(path(QStringLiteral("busy/other.txt")), "someone else's");
    QDir().mkpath(path(QStringLiteral("empty")));
    QDir().mkpath(path(QStringLiteral("hidden_only")));
    // A folder that lists as empty is accepted as a target. This hidden file is there to show that
    // such files do not count, whereas busy/other.txt makes its folder unusable.
    writeBytes(path(QStringLiteral("hidden_only/.hidden")), "not listed");

    struct Row
    {
        const char* what;
        QString target;
        int form;
        bool succeeds;
    };
    // The format asked for is binary throughout, so a single file needs the .dolk suffix. The
    // .dolkt name is refused because it belongs to text, and a name without a suffix is refused
    // too.
    const Row rows[] = {
        {"a folder holding a file", path(QStringLiteral("busy")), Archive::SaveAsOption::Folder, false},
        {"a single file without a suffix", path(QStringLiteral("single")), Archive::SaveAsOption::SingleFile, false},
        {"a single file of the text suffix", path(QStringLiteral("single.dolkt")), Archive::SaveAsOption::SingleFile,
         false},
        {"an existing empty folder", path(QStringLiteral("empty")), Archive::SaveAsOption::Folder, true},
        {"a folder holding only a hidden file", path(QStringLiteral("hidden_only")), Archive::SaveAsOption::Folder,
         true},
        {"a new folder", path(QStringLiteral("new/deeper")), Archive::SaveAsOption::Folder, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken anew for each row, because the rows share one database and a successful Save As
        // moves it to its target.
        const QString pathBefore = database().path();
        const auto filesBefore = snapshotFiles(m_dir.path());
        if (row.succeeds) {
            Archive::saveDatabaseAs(row.target, currentStreamVersion, Archive::SaveAsOption::Binary, row.form, nullptr,
                                    m_databaseId);
            EXPECT_EQ(database().path(), row.target);
            EXPECT_EQ(contents(loadCopy(row.target)), contents(m_databaseId));
        } else {
            EXPECT_FILES_ARCHIVE_ERROR(Archive::saveDatabaseAs(row.target, currentStreamVersion,
                                                               Archive::SaveAsOption::Binary, row.form, nullptr,
                                                               m_databaseId),
                                       Archive::ErrorCode::FileSaveError);
            EXPECT_EQ(database().path(), pathBefore);
            EXPECT_EQ(snapshotFiles(m_dir.path()), filesBefore) << "nothing written";
        }
    }

    // A given file UUID is stored and becomes the database's.
    const QUuid given = QUuid::createUuid();
    // With a null pointer, as in the other calls, the database keeps its file UUID. A given one
    // replaces it both in the file and in the open database.
    Archive::saveDatabaseAs(path(QStringLiteral("given")), currentStreamVersion, 0, 0, &given, m_databaseId);
    EXPECT_EQ(Archive::databaseUuid(m_databaseId), given);
    EXPECT_EQ(Archive::databaseUuid(loadCopy(path(QStringLiteral("given")))), given);
}

TEST_F(DatabaseFilesTest, SavingOneArrayAndTheLastSaveTime)
{
    prepareNew(path());
    EXPECT_EQ(Archive::lastSaveTime(m_databaseId), 0u);
    for (int i = 0; i < 120; ++i)
        add<Block>(i);
    add<Scratch>(4);
    const QString folder = path(QStringLiteral("export"));
    QDir().mkpath(folder);
    // Saving a single array differs from saving the database in two ways: the 120 blocks go into
    // one block.dolk and not into files of 100, and the transient scratch array is written as
    // well.
    EXPECT_TRUE(Archive::saveArray(BlockArray, folder, m_databaseId));
    EXPECT_TRUE(Archive::saveArray(ScratchArray, folder, m_databaseId));
    EXPECT_EQ(filesUnder(folder).join(QLatin1Char(' ')).toStdString(), "block.dolk scratch.dolk");
    EXPECT_EQ(database().requireArray(BlockArray).blockSize(), 100u);
    EXPECT_TRUE(database().requireArray(ScratchArray).isTransient());
    EXPECT_FILES_ARCHIVE_ERROR(Archive::saveArray(77, folder, m_databaseId), Archive::ErrorCode::ArrayNotPresent);

    Archive::saveDatabase(m_databaseId);
    const QFileInfo header(path() + QStringLiteral("/.pellix_project"));
    // The save time is that of the header file in whole seconds. The check against zero below
    // rules out that both sides agree merely because neither has a time.
    EXPECT_EQ(Archive::lastSaveTime(m_databaseId), uint32_t(header.lastModified().toSecsSinceEpoch()));
    EXPECT_NE(Archive::lastSaveTime(m_databaseId), 0u);
}

TEST_F(DatabaseFilesTest, LoadingRefusesEditsOnTheLoadingThread)
{
    registerLoadingProbe();
    prepareNew(path());
    // Stores an empty database, for its header file and folder. The lamp file is then written by
    // hand, since it has to hold an object of the probe's type.
    Archive::saveDatabase(m_databaseId);
    {
        BinaryOutStream out(currentStreamVersion);
        out.open(path() + QStringLiteral("/lamp.dolk"));
        out.openTag(StreamTag::ArchiveArray, true);
        out << quint32(1);
        out.openTag(StreamTag::ObjectBase, true);
        out << quint32(0) << quint32(Archive::SequenceWord::FirstAddition) << quint32(0);
        // The type number in this tag is what makes the loader create a LoadingProbe and call its
        // read(). The object has no data of its own, so the tag is closed at once.
        out.openTag(LoadingProbe::TYPE_NUMBER, true);
        out.closeTag(LoadingProbe::TYPE_NUMBER);
        out.closeTag(StreamTag::ObjectBase);
        out.closeTag(StreamTag::ArchiveArray);
        out.close();
    }
    const Archive::DatabaseId copy = createDatabase();
    // The probe needs the id before the load starts, as it is read in the middle of it. The code
    // is reset so that a value from an earlier run cannot pass for a result.
    LoadingProbe::database = copy;
    LoadingProbe::editError = -1;
    Archive::LoadParameters parameters;
    parameters.path = path();
    parameters.highestStreamVersion = currentStreamVersion;
    Archive::loadDatabase(parameters, copy);
    EXPECT_EQ(LoadingProbe::editError, Archive::ErrorCode::EditTransactionCallingTransponders);
}

// --- Automatic saving ----------------------------------------------------------------------

class AutoSaveTest : public DatabaseFilesTest
{
protected:
    void SetUp() override
    {
        DatabaseFilesTest::SetUp();
        // The intervals are part of the descriptor a database is created with, so the one made by
        // the base fixture is replaced.
        Archive::destroyDatabase(m_databaseId);
        Archive::DatabaseDescriptor d = descriptor();
        d.idleInterval = 100;
        d.maximumDelay = 150; // raised to four idle intervals, 400 ms
        m_databaseId = createDatabase(d);
    }

    // Runs the event loop until the database has no unsaved changes, for at most a few seconds.
    bool waitUntilSaved()
    {
        // The timers fire from the event loop, which has to be run here because the test occupies
        // the thread. The limit of 5000 ms turns a save that never comes into a failed test and
        // not a hanging one.
        QElapsedTimer timer;
        timer.start();
        while (database().isModified() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return !database().isModified();
    }
};

TEST_F(AutoSaveTest, AQuietIntervalAfterAChangeSaves)
{
    int saves = 0;
    Archive::DatabaseCallbacks callbacks;
    callbacks.saveObserver = [&](Archive::DatabaseId, bool starting) { saves += starting ? 1 : 0; };
    prepareNew(path(), &callbacks);
    EXPECT_NE(database().autoSaveIdleTimerId(), 0) << "preparing a new database asks for the timers";
    ASSERT_TRUE(waitUntilSaved());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(database().autoSaveIdleTimerId(), 0);
    EXPECT_EQ(database().autoSaveMaximumDelayTimerId(), 0);

    add<Lamp>(3);
    EXPECT_TRUE(database().isModified());
    ASSERT_NE(database().autoSaveIdleTimerId(), 0);
    // Does at once what the firing of this timer would do, so the test need not wait for the
    // interval. The assertion before it matters because an id of 0 stands for no timer.
    database().forceAutoSaveTimer(database().autoSaveIdleTimerId());
    EXPECT_FALSE(database().isModified());
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(contents(loadCopy(path())), contents(m_databaseId));
}

TEST_F(AutoSaveTest, ChangesFasterThanTheIdleIntervalAreSavedAfterTheMaximumDelay)
{
    prepareNew(path());
    // Preparing asks for a save of its own. Waiting for it first leaves both timers stopped, so
    // that the ones looked at below were started by the changes made here.
    ASSERT_TRUE(waitUntilSaved());

    int saves = 0;
    Archive::DatabaseCallbacks callbacks;
    callbacks.saveObserver = [&](Archive::DatabaseId, bool starting) { saves += starting ? 1 : 0; };
    database().setCallbacks(callbacks);
    // The descriptor asked for 150 ms, less than four times the idle interval of 100 ms, so 400 is
    // used.
    EXPECT_EQ(database().maximumDelay(), 400) << "the maximum delay is at least four idle intervals";
    const Archive::ObjectId lamp = add<Lamp>(0);
    const int maximumDelayTimer = database().autoSaveMaximumDelayTimerId();
    ASSERT_NE(maximumDelayTimer, 0);
    // Each change restarts the idle timer, so changes faster than the idle interval keep it
    // from firing; the maximum delay runs on from the first change.
    for (int i = 1; i <= 3; ++i) {
        change<Lamp>(lamp, i);
        EXPECT_NE(database().autoSaveIdleTimerId(), 0) << "change " << i;
        // The same id after each change means that this timer was not restarted. If it were,
        // steady changes could put off the save without end.
        EXPECT_EQ(database().autoSaveMaximumDelayTimerId(), maximumDelayTimer) << "change " << i;
    }
    EXPECT_EQ(saves, 0);
    database().forceAutoSaveTimer(maximumDelayTimer);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(database().isModified());
    EXPECT_EQ(database().autoSaveIdleTimerId(), 0);
    EXPECT_EQ(database().autoSaveMaximumDelayTimerId(), 0);
}

TEST_F(AutoSaveTest, AFailedAutomaticSaveIsLoggedAndStopsTheTimers)
{
    // The sink is a plain function pointer, so its lambda can capture nothing and has to reach the
    // list through static storage. Being static, the list is emptied first in case the test is
    // repeated.
    static std::vector<std::pair<int32_t, std::string>> logged;
    logged.clear();
    const LogSink sink{[](int32_t level, int64_t, const char* text, void*) { logged.emplace_back(level, text); },
                       nullptr};
    ASSERT_TRUE(addLogSink(sink));
    // A file where the database folder should be: the save cannot succeed.
    writeBytes(path(), "in the way");
    database().setPath(path());
    add<Lamp>(1);
    ASSERT_NE(database().autoSaveIdleTimerId(), 0);
    database().forceAutoSaveTimer(database().autoSaveIdleTimerId());
    // Removed before the checks, so that a failed assertion, which leaves the test early, cannot
    // leave the sink installed for the tests that follow.
    removeLogSink(sink);

    // The change is still marked as unsaved, yet both timers are stopped. A save that cannot
    // succeed is therefore not tried again by itself, and the log holds one entry.
    EXPECT_TRUE(database().isModified());
    EXPECT_EQ(database().autoSaveIdleTimerId(), 0);
    EXPECT_EQ(database().autoSaveMaximumDelayTimerId(), 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, 114);
    EXPECT_EQ(logged[0].second, "Error autosaving database\n");
}

TEST_F(DatabaseFilesTest, NoTimersWhenAutomaticSavingIsOff)
{
    prepareNew(path());
    add<Lamp>(1);
    EXPECT_EQ(database().autoSaveIdleTimerId(), 0);
    EXPECT_EQ(database().autoSaveMaximumDelayTimerId(), 0);
    // Gives a timer that should not exist the chance to fire before the database is checked for
    // still being unsaved.
    QCoreApplication::processEvents();
    EXPECT_TRUE(database().isModified());
}

} // namespace
