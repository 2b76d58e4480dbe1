#include "project/zelvo_project.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "archive/legacy_streamed_data.h"
#include "archive/load_parameters.h"
#include "io/file_archive.h"

namespace zelvo_project_test {

const QUuid Uuid = QUuid::fromString(QStringLiteral("{3d0f6b1a-8c2e-4f57-9e41-7a2b5c9d0e63}"));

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

// Counts the calls of the change hooks.
class CountingProject : public ZelvoProject
{
public:
    using ZelvoProject::ZelvoProject;
    void modifiedChanged(bool modified) override
    {
        ++modifiedCalls;
        lastModifiedValue = modified;
    }
    void projectUuidChanged(const QUuid& uuid) override
    {
        ++uuidCalls;
        ZelvoProject::projectUuidChanged(uuid);
    }
    int modifiedCalls = 0;
    bool lastModifiedValue = false;
    int uuidCalls = 0;
};

// Working folders go below a data folder of the test's own.
class ZelvoProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        m_projectFile = m_dir.filePath(QStringLiteral("Hall.vnproj"));
    }

    void TearDown() override { qputenv("XDG_DATA_HOME", m_previousDataHome); }

    // A project file as a save writes it: the header, then the packed folder.
    void writeProjectFile(int editionId, const std::function<void(FileArchive&)>& add)
    {
        QFile file(m_projectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ProjectFileHeader header;
        header.projectUuid = Uuid;
        header.projectType = 2;
        header.editionId = int8_t(editionId);
        header.write(file);
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
        add(archive);
        ASSERT_TRUE(archive.close());
    }

    QTemporaryDir m_dir;
    QByteArray m_previousDataHome;
    QString m_projectFile;
};

TEST_F(ZelvoProjectTest, ConstructionAndFolderRoot)
{
    ZelvoProject project(3, false);
    EXPECT_EQ(project.header().projectType, 2);
    EXPECT_EQ(project.header().editionId, 3);
    EXPECT_EQ(project.header().version, 0);
    EXPECT_EQ(project.databaseId(), -1);
    EXPECT_FALSE(project.isModified());
    EXPECT_FALSE(project.provenancePending());
    EXPECT_TRUE(project.projectUuid().isNull());
    EXPECT_EQ(project.workingFolderRoot(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/projects/"));
    EXPECT_TRUE(project.workingFolderRoot().startsWith(m_dir.filePath(QStringLiteral("data"))));
}

TEST_F(ZelvoProjectTest, HooksFireOnlyOnRealChanges)
{
    CountingProject project(1, false);
    project.setModified(false);
    EXPECT_EQ(project.modifiedCalls, 0);
    project.setModified(true);
    project.setModified(true);
    EXPECT_EQ(project.modifiedCalls, 1);
    EXPECT_TRUE(project.lastModifiedValue);
    // Attaching a database sets the flag without the hook.
    project.attachDatabase(4, false);
    EXPECT_EQ(project.modifiedCalls, 1);
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.databaseId(), 4);

    project.setProjectUuid(Uuid);
    project.setProjectUuid(Uuid);
    EXPECT_EQ(project.uuidCalls, 1);
    EXPECT_EQ(project.header().projectUuid, Uuid);
    EXPECT_EQ(project.projectUuid(), Uuid);
    project.setProjectUuid(QUuid());
    EXPECT_EQ(project.uuidCalls, 2);
    EXPECT_TRUE(project.header().projectUuid.isNull());
}

TEST_F(ZelvoProjectTest, HeaderCheckTestsProductAndEdition)
{
    const QUuid uuid = Uuid;
    auto header = [&](int version, int type, int edition) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ProjectFileHeader h;
        h.projectUuid = uuid;
        h.projectType = int8_t(type);
        h.editionId = int8_t(edition);
        h.write(buffer);
        bytes[5] = char(version);
        // Older versions are shorter: the fields they hold keep their places.
        const int sizes[] = {22, 23, 27, 28, 29};
        return bytes.left(sizes[version]);
    };
    struct Row
    {
        const char* what;
        int own;
        bool developer;
        QByteArray data;
        int result;
        const char* message;
        const char* reason;
    };
    const Row rows[] = {
        {"own edition", 1, false, header(4, 2, 1), 29, "", ""},
        {"partner edition opens its own", 3, false, header(4, 2, 3), 29, "", ""},
        {"version 3 of this product is edition 1", 1, false, header(3, 2, 0), 28, "", ""},
        {"another edition", 1, false, header(4, 2, 3), -1, "Orvane Vantix cannot open Brevan DMX Calvent projects",
         "it is a Brevan DMX Calvent project"},
        {"partner refuses the maker's", 3, false, header(4, 2, 1), -1,
         "Brevan DMX Calvent cannot open Orvane Vantix projects", "it is an Orvane Vantix project"},
        {"unknown edition", 4, false, header(4, 2, 9), -1, "Trelvo Create cannot open projects of another edition",
         "it is a project of another edition"},
        {"edition byte zero", 2, false, header(4, 2, 0), -1, "Quillon Lomba cannot open projects of another edition",
         "it is a project of another edition"},
        {"developer mode opens every edition", 1, true, header(4, 2, 9), 29, "", ""},
        {"developer mode opens edition 2", 1, true, header(4, 2, 2), 29, "", ""},
        {"developer mode does not help partners", 3, true, header(4, 2, 4), -1,
         "Brevan DMX Calvent cannot open Trelvo Create projects", "it is a Trelvo Create project"},
        {"sibling product, edition test passes", 1, true, header(0, 0, 0), -1,
         "Orvane Vantix cannot open Orvane Calvent projects", "it is an Orvane Calvent project"},
        // The other product is what the user hears of, not the edition byte it carries.
        {"sibling product, edition test fails too", 1, false, header(0, 0, 0), -1,
         "Orvane Vantix cannot open Orvane Calvent projects", "it is an Orvane Calvent project"},
        {"sibling type with the own edition byte", 1, false, header(4, 1, 1), -1,
         "Orvane Vantix cannot open Orvane Calvent projects", "it is an Orvane Calvent project"},
        {"truncated", 1, false, header(4, 2, 1).left(10), -2, "", ""},
    };
    for (const Row& row : rows) {
        ZelvoProject project(int8_t(row.own), false, row.developer);
        QBuffer buffer;
        buffer.setData(row.data);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        EXPECT_EQ(project.readHeader(buffer, error), row.result) << row.what;
        EXPECT_EQ(error, QLatin1String(row.message)) << row.what;
        if (row.result == -1) {
            EXPECT_EQ(project.errorReason(), QLatin1String(row.reason)) << row.what;
        }
    }
}

TEST_F(ZelvoProjectTest, OpeningUnpacksAndReopeningRefreshesTheCachedFolders)
{
    writeProjectFile(1, [](FileArchive& archive) {
        archive.addData("marker", QStringLiteral("archive.dolk/.pellix_project"));
        archive.addData("fresh", QStringLiteral("archive.dolk/group.dolk"));
        archive.addData("cert", QStringLiteral("custom_certificate/cert.pem"));
        archive.addData("png", QStringLiteral("resources/r.png"));
    });
    QString folder;
    {
        ZelvoProject first(1, true);
        ASSERT_EQ(first.extract(m_projectFile, nullptr), 0) << first.errorText().toStdString();
        folder = first.folderPath();
        EXPECT_EQ(first.projectUuid(), Uuid);
        EXPECT_TRUE(first.lastModified(folder).isValid());
        writeFile(folder + QStringLiteral("/archive.dolk/stale.dolk"), "stale");
        writeFile(folder + QStringLiteral("/custom_certificate/old.pem"), "old");
        writeFile(folder + QStringLiteral("/resources/extra.png"), "extra");
        writeFile(folder + QStringLiteral("/framearrays/f.ffa"), "frames");
    }
    ZelvoProject second(1, true);
    ASSERT_EQ(second.extract(m_projectFile, nullptr), 0);
    EXPECT_EQ(second.folderPath(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/archive.dolk/stale.dolk")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/custom_certificate/old.pem")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/archive.dolk/group.dolk")), "fresh");
    EXPECT_EQ(readAll(folder + QStringLiteral("/custom_certificate/cert.pem")), "cert");
    EXPECT_EQ(readAll(folder + QStringLiteral("/resources/extra.png")), "extra");
    EXPECT_EQ(readAll(folder + QStringLiteral("/framearrays/f.ffa")), "frames");
}

TEST_F(ZelvoProjectTest, ForeignEditionIsNotUnpacked)
{
    writeProjectFile(3, [](FileArchive& archive) { archive.addData("x", QStringLiteral("archive.dolk/x.dolk")); });
    ZelvoProject project(1, false);
    EXPECT_EQ(project.extract(m_projectFile, nullptr), 1);
    EXPECT_EQ(project.errorText(), QStringLiteral("Orvane Vantix cannot open Brevan DMX Calvent projects"));
    EXPECT_EQ(project.errorReason(), QStringLiteral("it is a Brevan DMX Calvent project"));
    EXPECT_TRUE(project.folderPath().isEmpty());
}

// A file of a newer format says so, where other header faults say the header is wrong.
TEST_F(ZelvoProjectTest, ANewerFormatSaysSo)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ProjectFileHeader header;
        header.projectUuid = Uuid;
        header.write(buffer);
    }
    bytes[5] = char(ProjectFileHeader::WRITTEN_VERSION + 1);
    writeFile(m_projectFile, bytes);
    ZelvoProject project(1, false);
    EXPECT_EQ(project.extract(m_projectFile, nullptr), 1);
    EXPECT_EQ(project.errorText(), QStringLiteral("File format is too new"));
    EXPECT_EQ(project.errorReason(), QStringLiteral("it was saved in a newer format than this version reads"));
}

TEST_F(ZelvoProjectTest, CachedFolderThatCannotBeRemovedEndsTheOpening)
{
    const QString folder = m_dir.filePath(QStringLiteral("w"));
    writeFile(folder + QStringLiteral("/archive.dolk/locked/x.dolk"), "x");
    QFile::setPermissions(folder + QStringLiteral("/archive.dolk/locked"), QFile::ReadOwner | QFile::ExeOwner);
    ZelvoProject project(1, false);
    QString error;
    const int result = project.removeCachedFolders(folder, error);
    QFile::setPermissions(folder + QStringLiteral("/archive.dolk/locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo::exists(folder + QStringLiteral("/archive.dolk")) == false)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(error, QStringLiteral("Failed to remove old cached data"));
}

TEST_F(ZelvoProjectTest, LegacyArrayFilesAreRenamedAfterUnpacking)
{
    struct Row
    {
        const char* what;
        int version;
        QStringList files;
        QStringList expected;
    };
    const Row rows[] = {
        {"palette becomes static scene", 4, {"palette.dolk"}, {"static_scene.dolk"}},
        {"an old scene becomes static scene", 2, {"scene.dolk"}, {"static_scene.dolk"}},
        {"an old scene next to a static scene stays", 2, {"scene.dolk", "static_scene.dolk"}, {"scene.dolk", "static_scene.dolk"}},
        {"a new scene array stays", 4, {"scene.dolk"}, {"scene.dolk"}},
    };
    for (const Row& row : rows) {
        QTemporaryDir folder;
        for (const QString& name : row.files)
            writeFile(folder.filePath(QStringLiteral("archive.dolk/") + name), name.toUtf8());
        ZelvoProject project(1, false);
        project.header().version = uint16_t(row.version);
        EXPECT_TRUE(project.afterExtract(folder.path())) << row.what;
        EXPECT_EQ(QDir(folder.filePath(QStringLiteral("archive.dolk"))).entryList(QDir::Files, QDir::Name), row.expected)
            << row.what;
    }
}

TEST_F(ZelvoProjectTest, LastModifiedNeedsTheDatabaseMarker)
{
    QTemporaryDir folder;
    ZelvoProject project(1, false);
    EXPECT_FALSE(project.lastModified(folder.path()).isValid());
    writeFile(folder.filePath(QStringLiteral("archive.dolk/.pellix_project")), "m");
    EXPECT_EQ(project.lastModified(folder.path()),
              QFileInfo(folder.filePath(QStringLiteral("archive.dolk/.pellix_project"))).lastModified());
}

TEST_F(ZelvoProjectTest, StoredProjectsGetALegacyDataHolder)
{
    ZelvoProject project(1, false);
    Archive::LoadParameters fresh;
    project.prepareArchiveDescriptor(fresh, true);
    EXPECT_FALSE(fresh.userData.isValid());
    EXPECT_FALSE(project.legacyStreamedData());

    Archive::LoadParameters stored;
    project.prepareArchiveDescriptor(stored, false);
    ASSERT_TRUE(project.legacyStreamedData());
    EXPECT_EQ(LegacyStreamedData::fromVariant(stored.userData), project.legacyStreamedData());
    const auto first = project.legacyStreamedData();
    project.prepareArchiveDescriptor(stored, false);
    EXPECT_NE(project.legacyStreamedData(), first);

    struct Data : PellixEditorProject::InitialisationData
    {
        int value = 7;
    };
    project.setInitialisationData(std::make_unique<Data>());
    auto taken = project.takeInitialisationData();
    ASSERT_TRUE(taken);
    EXPECT_EQ(static_cast<Data*>(taken.get())->value, 7);
    EXPECT_FALSE(project.takeInitialisationData());
}

// Answers the next message box with the button of the given text, after checking it.
void answerNextMessageBox(const QString& buttonText, QString* seenTitle, QString* seenText)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        *seenTitle = box->windowTitle();
        *seenText = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        box->reject();
    });
}

TEST_F(ZelvoProjectTest, BreakingTheLockAsksTheUser)
{
    ZelvoProject project(1, false);
    QString title;
    QString text;
    answerNextMessageBox(QStringLiteral("Break Lock"), &title, &text);
    EXPECT_TRUE(project.confirmBreakLock());
    EXPECT_EQ(title, QStringLiteral("Project is locked"));
    EXPECT_EQ(text, QStringLiteral("This project is open in another instance of Vantix. Do you want to break the lock?"));

    answerNextMessageBox(QStringLiteral("Cancel"), &title, &text);
    EXPECT_FALSE(project.confirmBreakLock());

    // Return answers Cancel: the safe answer is the default one.
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->defaultButton());
        defaultText = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(project.confirmBreakLock()) << "Return keeps the lock";
    EXPECT_EQ(defaultText, QStringLiteral("Cancel"));
}

} // namespace zelvo_project_test
