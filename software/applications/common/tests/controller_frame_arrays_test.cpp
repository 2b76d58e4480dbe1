/*
 * Saves the frame array files of a project for one controller into a tar archive and checks which
 * entries come out. The fixture builds a project folder in a temporary directory and a database
 * with two controllers and two frame arrays, then writes one source file per array. Each test
 * calls the save helper, which runs the function under test, unpacks the archive into a directory
 * and leaves the test to look at the files there.
 */
#include "project/controller_frame_arrays.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "output/controller.h"
#include "output/frame_array.h"
#include "project/zelvo_project.h"

namespace controller_frame_arrays_test {

// Two frame arrays with files for controllers 0 and 1; controller 0 plays matrix effects
// (kind 1), controller 1 does not (kind 4).
class ControllerFrameArraysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        // On Linux Qt takes its data location from this variable, so it is redirected before the
        // project is created. TearDown puts the old value back.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        m_project = std::make_unique<ZelvoProject>(1, false);
        ASSERT_TRUE(m_project->create(QUuid::createUuid(), QString(), nullptr));

        m_databaseId = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_databaseId);
        Archive::EditContext context(m_databaseId);
        for (uint8_t kind : {1, 4}) {
            auto controller = Archive::ObjectPtr<Controller>::fromNewObject(new Controller());
            controller->setKind(kind);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Controller::ARRAY_ID, id, controller, m_databaseId);
        }
        for (int i = 0; i < 2; ++i) {
            auto frames = Archive::ObjectPtr<FrameArray>::fromNewObject(new FrameArray(8, i));
            // Both indexes get a file id, but only the one at index 0 is remembered and given a
            // file. The successful saves below therefore also show that index 1 needs no file
            // here.
            frames->renewFileUuid(0);
            frames->renewFileUuid(1);
            m_uuids.push_back(frames->fileUuid(0));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(FrameArray::ARRAY_ID, id, frames, m_databaseId);
            // The contents are "frames0" and "frames1", so a test can tell which source an entry
            // came from.
            writeSource(frames->fileUuid(0), "frames" + QByteArray::number(i));
        }
        context.commit();
    }

    void TearDown() override
    {
        Archive::destroyDatabase(m_databaseId);
        m_project.reset();
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    void writeSource(const QUuid& uuid, const QByteArray& bytes)
    {
        const QString path = m_project->folderPath() + QStringLiteral("/framearrays/%1.ffa").arg(uuid.toString());
        // Opening a file for writing does not create its directory, so the path is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Runs the function into a tar and unpacks what it added into `out`.
    bool save(Archive::ObjectId controllerId, const QSet<QUuid>& held, const QString& out,
              ProgressHandler* progress = nullptr, QString* errorText = nullptr)
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        FileArchive archive;
        EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
        const bool result = saveControllerFrameArrays(*m_project, archive, controllerId, held, progress, errorText);
        // The archive is closed before it is read back, so that everything is in the buffer.
        // Unpacking happens even when the save returned false, which lets a test see what had been
        // added before a cancellation.
        EXPECT_TRUE(archive.close());
        buffer.seek(0);
        FileArchive reader;
        EXPECT_TRUE(reader.open(FileArchive::Read, &buffer, FileArchive::Tar));
        EXPECT_TRUE(reader.extractAll(out));
        return result;
    }

    QString entry(const QString& out, int i) const
    {
        // Entries end in .fa, while the source files in the project folder end in .ffa.
        return out + QStringLiteral("/framearrays/%1.fa").arg(m_uuids[size_t(i)].toString());
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A missing file gives "<missing>" and not an empty array, because an empty entry is a
        // valid result that tests must be able to tell from none.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
    QByteArray m_previousDataHome;
    std::unique_ptr<ZelvoProject> m_project;
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
    std::vector<QUuid> m_uuids;
};

TEST_F(ControllerFrameArraysTest, AddsEachFileOrAnEmptyEntryForFilesTheReceiverHolds)
{
    const QString out = m_dir.filePath(QStringLiteral("out"));
    EXPECT_TRUE(save(0, {m_uuids[1]}, out));
    EXPECT_EQ(readAll(entry(out, 0)), "frames0");
    EXPECT_EQ(readAll(entry(out, 1)), "");
}

// Controller 1 has kind 4, and 7 is the id of no controller in this database. In both cases the
// save succeeds and adds nothing, not even the directory.
TEST_F(ControllerFrameArraysTest, ControllersWithoutMatrixEffectsGetNothing)
{
    const QString out = m_dir.filePath(QStringLiteral("out"));
    EXPECT_TRUE(save(1, {}, out));
    EXPECT_TRUE(save(7, {}, out));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/framearrays")));
}

TEST_F(ControllerFrameArraysTest, CancellingStopsAfterTheCurrentFrameArray)
{
    const QString out = m_dir.filePath(QStringLiteral("out"));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // Cancelled before the save starts, yet the first array is still written in full: the request
    // takes effect after an array, not before it.
    progress.cancel();
    EXPECT_FALSE(save(0, {}, out, &progress));
    EXPECT_EQ(readAll(entry(out, 0)), "frames0");
    EXPECT_FALSE(QFileInfo::exists(entry(out, 1)));
}

TEST_F(ControllerFrameArraysTest, AMissingFrameArrayFileFailsWithItsName)
{
    QFile::remove(m_project->folderPath() + QStringLiteral("/framearrays/%1.ffa").arg(m_uuids[1].toString()));
    QString error;
    EXPECT_FALSE(save(0, {}, m_dir.filePath(QStringLiteral("out")), nullptr, &error));
    EXPECT_TRUE(error.contains(m_uuids[1].toString())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();

    // Cleared so that the check at the end sees only what the second save reports. That save
    // unpacks into its own directory, away from the leftovers of the first.
    error.clear();
    EXPECT_TRUE(save(0, {m_uuids[1]}, m_dir.filePath(QStringLiteral("out2")), nullptr, &error))
        << "a file the receiver holds is not needed";
    EXPECT_TRUE(error.isEmpty());
}

} // namespace controller_frame_arrays_test
