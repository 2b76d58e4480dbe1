// The override database downloaded from a controller: unpacked, loaded and handed on,
// and refused when the archive or the database is not what a controller sends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/object_ptr.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "comms/override_database_storage.h"
#include "groups/space.h"
#include "project/project_properties.h"
#include "util/scheduling_event.h"
#include "stream/version_exception.h"

namespace {

// Stands in for the receiver of a loaded database. The base class has the archive unpacked and the
// database loaded before it calls apply(), so what a test wants to know about the database at that
// moment is recorded here and checked after load() returns.
class TestStorage : public OverrideDatabaseStorage
{
public:
    bool apply() override
    {
        // A count rather than a flag, so that a test can tell one hand-over from two, and a
        // refused download from an accepted one by the value 0.
        ++applied;
        appliedDatabase = databaseId();
        // Object 0 of array 0 is looked up in the loaded database by its id, as loading does not
        // have to make that database the current one.
        miscObjectFound = bool(Archive::get(0, 0, databaseId()));
        return applyResult;
    }

    int applied = 0;
    Archive::DatabaseId appliedDatabase = Archive::NO_DATABASE;
    bool miscObjectFound = false;
    // Returned from apply() and so passed on by load(); a test that wants a failing hand-over must
    // set it before it calls load().
    bool applyResult = true;
};

// Saves a database of the arrays, filled by fill while it is the current one, as
// "archive.dolk" in the folder.
void saveDatabaseOf(const QString& folder, const Archive::ArrayDescriptorList& arrays, const std::function<void()>& fill)
{
    // The current database is state shared by the whole process. It is switched because fill adds
    // its objects without naming a database, and it is put back before the temporary one is
    // destroyed, so that the current id does not name a destroyed database.
    const Archive::DatabaseId previous = Archive::currentDatabase();
    const Archive::DatabaseId id = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
    Archive::setCurrentDatabase(id);
    {
        // The block ends the edit context before the save below, so the objects are committed and
        // no edit is open when the database is written.
        Archive::EditContext context;
        fill();
        context.commit();
    }
    const QUuid fileUuid = QUuid::createUuid();
    // With the Folder option "archive.dolk" becomes a directory, not a single file. The tests can
    // still name it as one member for bsdtar, which packs a directory with all it holds.
    Archive::saveDatabaseAs(folder + QStringLiteral("/archive.dolk"), currentStreamVersion, Archive::SaveAsOption::Binary,
                            Archive::SaveAsOption::Folder, &fileUuid, id);
    Archive::setCurrentDatabase(previous);
    Archive::destroyDatabase(id);
}

// Saves a database with the override arrays (misc with the given capacity) and a
// ProjectProperties object under each id as "archive.dolk" in the folder.
void saveOverrideDatabase(const QString& folder, int32_t miscCapacity, const QList<Archive::ObjectId>& ids)
{
    Archive::ArrayDescriptorList arrays = Archive::overrideDatabaseArrayDescriptors();
    for (Archive::ArrayDescriptor& array : arrays) {
        // Array 0 is misc. Its capacity decides which ids can be written at all: to store id 5 the
        // saved table needs at least 6 places, even if the reader's own table has fewer.
        if (array.arrayId == 0)
            array.capacity = miscCapacity;
    }
    saveDatabaseOf(folder, arrays, [&] {
        for (Archive::ObjectId objectId : ids) {
            auto object = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties);
            // Archive::add takes the id from a variable and can also write the chosen one back to
            // it, so it gets a variable of its own.
            Archive::ObjectId slot = objectId;
            Archive::add(0, slot, object);
        }
    });
}

// Saves a database with the override arrays holding the object at object 0 of misc and
// the events in the schedule, as "archive.dolk" in the folder.
void saveOverrideDatabaseHolding(const QString& folder, Archive::ObjectBase* misc,
                                 const std::vector<Archive::ObjectBase*>& schedule)
{
    // The callers create the objects with new and do not delete them; each is wrapped in an
    // ObjectPtr here before it is added.
    saveDatabaseOf(folder, Archive::overrideDatabaseArrayDescriptors(), [&] {
        Archive::ObjectId slot = 0;
        auto miscObject = Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(misc);
        Archive::add(0, slot, miscObject);
        for (Archive::ObjectBase* event : schedule) {
            // INVALID_OBJECT leaves the choice of the place to add(). The events get their places
            // in the order of the vector, which the test relies on when it compares the targets it
            // reads back.
            Archive::ObjectId eventSlot = Archive::INVALID_OBJECT;
            auto scheduled = Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(event);
            Archive::add(52, eventSlot, scheduled);
        }
    });
}

// bsdtar with the arguments, run in the folder; the archive's bytes.
QByteArray bsdtar(const QString& folder, const QStringList& arguments)
{
    // The arguments must name "out.tgz" as the output, because that is the file read back below.
    // An empty result stands for every failure: bsdtar not installed, not finished within Qt's
    // default wait, a non-zero exit code, or an archive that can't be opened.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("bsdtar"), arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QByteArray();
    QFile archive(folder + QStringLiteral("/out.tgz"));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

// Plays the part of the transfer. The storage keeps its download file open for writing, so nothing
// is opened here; the flush moves the bytes out of Qt's buffer, so that a reader opening the file
// by its name finds all of them.
void download(const OverrideDatabaseStorage& storage, const QByteArray& bytes)
{
    storage.downloadFile()->write(bytes);
    storage.downloadFile()->flush();
}

TEST(OverrideDatabaseStorage, LoadsTheDownloadedDatabaseAndHandsItOn)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    saveOverrideDatabase(source.path(), 1, {0});
    const QByteArray archive = bsdtar(source.path(), {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk")});
    ASSERT_FALSE(archive.isEmpty());

    // The folder and the id are kept outside the block, as they are needed to look for leftovers
    // once the storage is gone.
    QString folder;
    Archive::DatabaseId loaded = Archive::NO_DATABASE;
    {
        TestStorage storage;
        folder = storage.folderPath();
        EXPECT_EQ(storage.databaseId(), Archive::NO_DATABASE);
        // The download file exists from construction on, before a byte has arrived.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/archive.dolk.temp")));
        download(storage, archive);
        ASSERT_TRUE(storage.load());
        loaded = storage.databaseId();
        EXPECT_NE(loaded, Archive::NO_DATABASE);
        EXPECT_EQ(storage.applied, 1);
        EXPECT_EQ(storage.appliedDatabase, loaded);
        EXPECT_TRUE(storage.miscObjectFound);
        EXPECT_NE(Archive::findDatabase(loaded), nullptr);
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/archive.dolk")).isDir());
    }
    EXPECT_EQ(Archive::findDatabase(loaded), nullptr) << "destruction destroys the loaded database";
    EXPECT_FALSE(QFileInfo::exists(folder)) << "and removes the folder with both files";
}

TEST(OverrideDatabaseStorage, TheApplyResultIsTheLoadResultAndUnloadRunsOnce)
{
    QTemporaryDir source;
    saveOverrideDatabase(source.path(), 1, {0});
    TestStorage storage;
    storage.applyResult = false;
    download(storage, bsdtar(source.path(), {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk")}));
    // A false result has two meanings: nothing was loaded, or apply() declined a database that did
    // load. Only databaseId() tells them apart, and in the second case the database is still there
    // to be unloaded.
    EXPECT_FALSE(storage.load());
    const Archive::DatabaseId loaded = storage.databaseId();
    ASSERT_NE(loaded, Archive::NO_DATABASE) << "the database stays until unloaded";
    storage.unload();
    EXPECT_EQ(storage.databaseId(), Archive::NO_DATABASE);
    EXPECT_EQ(Archive::findDatabase(loaded), nullptr);
    // The second call finds no database and must leave things as they are, so a caller may unload
    // explicitly and still let the destructor run.
    storage.unload();
    EXPECT_EQ(storage.databaseId(), Archive::NO_DATABASE);
}

TEST(OverrideDatabaseStorage, NothingDownloadedOrNoArchiveLoadsNothing)
{
    // Both inputs fail before there is a database, so apply() must not be reached: empty bytes are
    // what an unused download file holds, and the text is no archive format.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not an archive at all")}) {
        TestStorage storage;
        download(storage, bytes);
        EXPECT_FALSE(storage.load());
        EXPECT_EQ(storage.databaseId(), Archive::NO_DATABASE);
        EXPECT_EQ(storage.applied, 0);
    }
}

TEST(OverrideDatabaseStorage, ObjectsBeyondTheOverrideTableAreRefused)
{
    // A misc array holds one object; a download with more is damaged or hostile.
    QTemporaryDir source;
    // Saved with 8 places, so that ids 0 and 5 are both valid in the file. Object 0 alone would
    // load, as the first test shows; object 5 is what makes the whole download fail, instead of
    // being dropped.
    saveOverrideDatabase(source.path(), 8, {0, 5});
    TestStorage storage;
    download(storage, bsdtar(source.path(), {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk")}));
    EXPECT_FALSE(storage.load());
    EXPECT_EQ(storage.databaseId(), Archive::NO_DATABASE);
    EXPECT_EQ(storage.applied, 0);
}

// The download is read for a FixtureOverrides at object 0 of misc alone: another class there,
// which a project keeps in another array, is left aside and the database still loads and is
// handed on; the controller's scheduled events, of the schedule's classes, are read whole.
TEST(OverrideDatabaseStorage, AnotherClassAtTheOverridesPlaceIsLeftAsideNotRefused)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    auto* event = new Scheduling::Event();
    // The targets 7 and 9 serve as marks to recognise the two events by after loading.
    event->targetObjectId = 7;
    auto* projectEvent = new Zelvo::SchedulingEvent();
    projectEvent->targetObjectId = 9;
    saveOverrideDatabaseHolding(source.path(), new Space(), {event, projectEvent});
    TestStorage storage;
    download(storage, bsdtar(source.path(), {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk")}));
    ASSERT_TRUE(storage.load());
    EXPECT_EQ(storage.applied, 1);
    EXPECT_FALSE(storage.miscObjectFound) << "the space is no object of the overrides' place";
    std::vector<uint32_t> targets;
    // Asking for Scheduling::Event also yields the Zelvo::SchedulingEvent, so one pass returns the
    // events of both classes.
    auto events = Archive::iterate<Scheduling::Event>(storage.databaseId());
    while (events.advance())
        targets.push_back(events->targetObjectId);
    EXPECT_EQ(targets, (std::vector<uint32_t>{7, 9}));
}

TEST(OverrideDatabaseStorage, HostileArchivesAreNotUnpacked)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    // Every row packs this valid database too, so a refusal can only come from the extra member
    // beside it.
    saveOverrideDatabase(source.path(), 1, {0});
    QFile victim(source.filePath(QStringLiteral("victim")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("payload");
    victim.close();
    // bsdtar stores the link itself and not the file it points to, so the archive holds a member
    // of the link type.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), source.filePath(QStringLiteral("link"))));
    const QString outside = source.filePath(QStringLiteral("outside.txt"));

    // The -s rules rename "victim" while packing, which gives member names that no file in the
    // source folder has to carry; -P keeps the leading slash that bsdtar would otherwise strip.
    // The fourth row would write over the file that holds the download itself. The rows only name
    // "huge" and "outside.txt", which are created further down, before the first archive is
    // packed.
    const struct
    {
        const char* what;
        QStringList arguments;
    } rows[] = {
        {"a name that climbs out", {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("-s"),
                                    QStringLiteral(",^victim$,../escaped,"), QStringLiteral("archive.dolk"),
                                    QStringLiteral("victim")}},
        {"an absolute name", {QStringLiteral("-czPf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk"), outside}},
        {"a symbolic link", {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk"),
                             QStringLiteral("link")}},
        {"the download's own name", {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("-s"),
                                     QStringLiteral(",^victim$,archive.dolk.temp,"), QStringLiteral("archive.dolk"),
                                     QStringLiteral("victim")}},
        {"a member larger than the limit", {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk"),
                                            QStringLiteral("huge")}},
    };
    {
        // Mostly a hole: little to pack, but more than the limit to unpack.
        QFile huge(source.filePath(QStringLiteral("huge")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(OverrideDatabaseStorage::MAX_UNPACKED_BYTES));
        // Writing 3 bytes from this position makes the file exactly 3 bytes larger than the limit,
        // so this member exceeds it without counting the database.
        ASSERT_TRUE(huge.seek(OverrideDatabaseStorage::MAX_UNPACKED_BYTES));
        huge.write("end");
    }
    {
        QFile absolute(outside);
        ASSERT_TRUE(absolute.open(QIODevice::WriteOnly));
        absolute.write("absolute");
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray archive = bsdtar(source.path(), row.arguments);
        ASSERT_FALSE(archive.isEmpty());
        // Each row starts without the archive of the row before it.
        QFile::remove(source.filePath(QStringLiteral("out.tgz")));
        TestStorage storage;
        download(storage, archive);
        EXPECT_FALSE(storage.load());
        EXPECT_EQ(storage.applied, 0);
        // "../escaped" is relative to the storage's folder, so it would appear in the folder
        // above.
        const QDir parent = QFileInfo(storage.folderPath()).dir();
        EXPECT_FALSE(parent.exists(QStringLiteral("escaped")));
        // isSymLink() looks at the entry itself, whereas exists() follows a link and would report
        // on its target.
        EXPECT_FALSE(QFileInfo(storage.folderPath() + QStringLiteral("/link")).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(storage.folderPath() + QStringLiteral("/huge"))) << "no part of it stays";
    }
}

// An extra plain member is no reason to refuse a download: the load succeeds and the file is
// unpacked, but without its special mode bits.
TEST(OverrideDatabaseStorage, SetuidBitsAreNotUnpacked)
{
    QTemporaryDir source;
    saveOverrideDatabase(source.path(), 1, {0});
    const QString tool = source.filePath(QStringLiteral("tool"));
    {
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // 04755 is the setuid bit 04000 on top of the usual 0755. It is set after the block has closed
    // the file, because a write by an ordinary user can clear the bit again on Linux.
    ASSERT_EQ(::chmod(tool.toLocal8Bit().constData(), 04755), 0);
    TestStorage storage;
    download(storage, bsdtar(source.path(), {QStringLiteral("-czf"), QStringLiteral("out.tgz"), QStringLiteral("archive.dolk"),
                                             QStringLiteral("tool")}));
    EXPECT_TRUE(storage.load());
    struct stat status{};
    // The file has to be examined while the storage lives, as its destructor removes the folder.
    ASSERT_EQ(::stat((storage.folderPath() + QStringLiteral("/tool")).toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0u);
}

} // namespace
