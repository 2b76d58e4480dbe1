/*
 * Saves projects to files and memory buffers, then unpacks the result to see what went in. A save
 * writes a header followed by an archive of the database folder, the used resources and the
 * certificate folder; content for a controller differs in its header, its entries and its packing.
 * updateProvenance is the preparation step: it gathers outside resources into the working folder,
 * records where the project was saved and stores the database. The remaining tests cover the
 * copying of project folders for a save under a new identity, the SaveInfo records and the build
 * date.
 */
#include "project/zelvo_project.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "project/pellix_project_resource_manager.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "project/project_replication.h"
#include "project/build_info.h"
#include "project/save_info.h"
#include "project_test_support.h"
#include "view_states/project_view_states.h"

namespace project_save_test {

using project_test_support::archiveEntries;
using project_test_support::readFile;
using project_test_support::writeFile;

// Builds on the shared fixture, which supplies the open project, its database and a folder for
// files outside the project. The helpers here put resources in and take archive entries out.
class ProjectSaveTest : public project_test_support::ProjectFixture
{
protected:
    // Registers an outside file as a resource with one use of the usage bit.
    QUuid addResource(const QString& file, uint32_t usageBit)
    {
        Archive::EditContext context(m_databaseId);
        // The edit works on the context's copy of the table, so the import and the use recorded
        // below become visible to the project with the commit.
        auto table = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
        const QUuid uuid = table->importFile(file);
        // The usage bit decides later whether a save packs the resource: it is packed if the
        // project's mask contains the bit.
        table->setResourceUse(uuid, usageBit, true);
        context.commit();
        return uuid;
    }

    std::map<std::string, QByteArray> savedEntries(const QString& filePath)
    {
        // The archive starts right after the header, and the unpacker would stumble over those
        // leading bytes.
        return archiveEntries(readFile(filePath).mid(ProjectFileHeader::WRITTEN_SIZE));
    }

    static std::string resourceEntry(const QUuid& uuid, const char* suffix)
    {
        // QUuid::toString writes the braces as well, so an entry reads like "resources/{...}.png".
        return "resources/" + uuid.toString().toStdString() + suffix;
    }
};

TEST_F(ProjectSaveTest, PlainSaveWritesTheDatabaseAndTheUsedResources)
{
    const QString image = path(QStringLiteral("plan.png"));
    writeFile(image, "background image");
    // The default mask 386 is 256 + 128 + 2. Bit 2 is part of it and this image is packed, while
    // bit 4 of the clip below is not.
    const QUuid used = addResource(image, 2);
    writeFile(path(QStringLiteral("clip.mov")), "clip");
    const QUuid outsideMask = addResource(path(QStringLiteral("clip.mov")), 4);

    const QString file = path(QStringLiteral("Hall.vnproj"));
    ASSERT_TRUE(m_project->save(file, nullptr)) << m_project->errorText().toStdString();
    const auto entries = savedEntries(file);
    EXPECT_TRUE(entries.count("archive.dolk/"));
    EXPECT_TRUE(entries.count("archive.dolk/.pellix_project"));
    EXPECT_TRUE(entries.count("archive.dolk/misc.dolk"));
    EXPECT_EQ(entries.at(resourceEntry(used, ".png")), QByteArray("background image"));
    EXPECT_FALSE(entries.count(resourceEntry(outsideMask, ".mov"))) << "media clips are outside the default mask 386";
    // Looks for strays: apart from the database and the resources, nothing may be in the archive
    // of a project without further folders.
    for (const auto& [name, data] : entries) {
        const bool known = name.rfind("archive.dolk/", 0) == 0 || name.rfind("resources/", 0) == 0;
        EXPECT_TRUE(known) << name;
    }
    EXPECT_EQ(readFile(file).left(4), QByteArray("Dolk"));
}

TEST_F(ProjectSaveTest, SavePreparationGivesTheDefaultReplicationTheProjectUuid)
{
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureObject<ProjectReplication>(ProjectReplication::ARRAY_ID,
                                                          ProjectReplication::DEFAULT_REPLICATION, m_databaseId);
        // A random UUID is put in first, so the match at the end can only come from the
        // preparation and not from a value that was right already.
        Archive::edit<ProjectReplication>(ProjectReplication::DEFAULT_REPLICATION, m_databaseId)->replicationUuid =
            QUuid::createUuid();
        context.commit();
    }
    const QUuid projectUuid = QUuid::createUuid();
    // The project learns its UUID before the preparation runs, since that is the value to be
    // copied into the replication.
    m_project->projectUuidChanged(projectUuid);
    QString error;
    ASSERT_TRUE(m_project->updateProvenance(path(QStringLiteral("Hall.vnproj")), {}, error)) << error.toStdString();
    const auto replication = Archive::get<ProjectReplication>(ProjectReplication::DEFAULT_REPLICATION, m_databaseId);
    ASSERT_TRUE(replication);
    EXPECT_EQ(replication->replicationUuid, projectUuid);
}

TEST_F(ProjectSaveTest, ASavedFileOpensWithItsResourcesInTheWorkingFolder)
{
    const QString image = path(QStringLiteral("plan.png"));
    writeFile(image, "background image");
    const QUuid uuid = addResource(image, 2);
    // The certificate is written straight into the working folder and registered nowhere; the save
    // has to find it by its folder.
    writeFile(m_project->folderPath() + QStringLiteral("/custom_certificate/cert.pem"), "certificate");
    const QString file = path(QStringLiteral("Hall.vnproj"));
    ASSERT_TRUE(m_project->save(file, nullptr));

    // A second project unpacks the file into a working folder of its own, so nothing found there
    // can be left over from the first.
    ZelvoProject opened(1, true);
    ASSERT_EQ(opened.extract(file, nullptr), 0) << opened.errorText().toStdString();
    EXPECT_NE(opened.folderPath(), m_project->folderPath());
    EXPECT_TRUE(QFileInfo::exists(opened.folderPath() + QStringLiteral("/archive.dolk/misc.dolk")));
    EXPECT_EQ(readFile(opened.folderPath() + QStringLiteral("/custom_certificate/cert.pem")), QByteArray("certificate"));
    // A fresh table that has read no database: it knows only what scanFolder finds. This shows
    // that the packed file names are enough to recognise a resource by its UUID.
    PellixProjectResourceManager table;
    table.scanFolder(opened.folderPath() + QStringLiteral("/resources"));
    ASSERT_NE(table.find(uuid), nullptr) << "a later scan knows what the save packed";
    EXPECT_EQ(readFile(table.resourcePath(uuid)), QByteArray("background image"));
}

TEST_F(ProjectSaveTest, AResourceThatCannotBeAddedFailsTheSaveAndKeepsThePreviousFile)
{
    const QString image = path(QStringLiteral("plan.png"));
    writeFile(image, "background image");
    addResource(image, 2);
    const QString file = path(QStringLiteral("Hall.vnproj"));
    // A first good save provides the file that must survive. It leaves the image at its outside
    // place, so deleting the image afterwards is enough to break the next save.
    ASSERT_TRUE(m_project->save(file, nullptr));
    const QByteArray previous = readFile(file);

    QFile::remove(image);
    EXPECT_FALSE(m_project->save(file, nullptr));
    EXPECT_TRUE(m_project->errorText().contains(QStringLiteral("plan.png"))) << m_project->errorText().toStdString();
    // The old file is compared byte by byte, since a partly written new one could still exist
    // under the same name.
    EXPECT_EQ(readFile(file), previous);
}

TEST_F(ProjectSaveTest, CertificateFolderIsPackedWhole)
{
    writeFile(m_project->folderPath() + QStringLiteral("/custom_certificate/cert.pem"), "certificate");
    const QString file = path(QStringLiteral("Hall.vnproj"));
    ASSERT_TRUE(m_project->save(file, nullptr));
    const auto entries = savedEntries(file);
    // The folder has an entry of its own, with a trailing slash, besides the entries of its files.
    EXPECT_TRUE(entries.count("custom_certificate/"));
    EXPECT_EQ(entries.at("custom_certificate/cert.pem"), QByteArray("certificate"));
}

// The file holds the web server's private key and the database with the pairing's key
// and the broker's password: it and each of its members are the owner's only, for the
// project file and for content sent to a controller alike.
TEST_F(ProjectSaveTest, TheFileAndEveryMemberAreTheOwnersOnly)
{
    // With 022 a new file would normally be readable by everyone, so the strict modes checked
    // below cannot be the work of the umask.
    const mode_t previous = ::umask(022);
    // The source file is made readable for all on purpose: a member that simply took over the mode
    // on disk would carry 0644 and fail.
    writeFile(m_project->folderPath() + QStringLiteral("/custom_certificate/certificate.pem"), "private key");
    ::chmod(QFile::encodeName(m_project->folderPath() + QStringLiteral("/custom_certificate/certificate.pem")).constData(),
            0644);
    const QString file = path(QStringLiteral("Hall.vnproj"));
    ASSERT_TRUE(m_project->save(file, nullptr)) << m_project->errorText().toStdString();
    struct stat saved {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &saved), 0);
    // The mask drops the file type bits and leaves the permissions, which must be exactly read and
    // write for the owner.
    EXPECT_EQ(unsigned(saved.st_mode) & 0777u, 0600u);
    const auto modes = project_test_support::archiveModes(readFile(file).mid(ProjectFileHeader::WRITTEN_SIZE));
    ASSERT_TRUE(modes.count("custom_certificate/certificate.pem"));
    // 077 selects the bits of group and others: 0600 gives 0, while 0644 would give 044. The
    // owner's own bits are left open, as folders and files need different ones.
    for (const auto& [name, mode] : modes)
        EXPECT_EQ(mode & 077u, 0u) << name << " " << std::oct << mode;

    QByteArray bytes;
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    int64_t size = 0;
    ProgressHandler progress(nullptr, nullptr, nullptr);
    const ProjectFileHeader header = m_project->controllerHeader();
    ASSERT_TRUE(m_project->saveWithHeader(SaveRequest::upload(), device, &header, size, &progress));
    const auto controllerModes = project_test_support::archiveModes(bytes.mid(ProjectFileHeader::WRITTEN_SIZE));
    // The loop below passes without a single check if the map is empty, so that case is ruled out
    // first.
    ASSERT_FALSE(controllerModes.empty());
    for (const auto& [name, mode] : controllerModes)
        EXPECT_EQ(mode & 077u, 0u) << name << " " << std::oct << mode;
    ::umask(previous);
}

TEST_F(ProjectSaveTest, ControllerContentHoldsTheTargetsCueListAndTheManifest)
{
    // A stale file of the database folder's own must not reach the controller.
    writeFile(databaseFolder() + QStringLiteral("/cuelist.dolk"), "not for controllers");
    // The header is made by the caller and handed to saveWithHeader, so its fields can be checked
    // before any content exists.
    const ProjectFileHeader header = m_project->controllerHeader();
    EXPECT_EQ(header.projectUuid, Archive::databaseUuid(m_databaseId));
    EXPECT_EQ(header.projectType, 2);
    EXPECT_EQ(header.editionId, 1);

    QByteArray bytes;
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    int64_t size = 0;
    ProgressHandler progress(nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_project->saveWithHeader(SaveRequest::upload(), device, &header, size, &progress))
        << m_project->errorText().toStdString();
    EXPECT_GT(size, 0);
    // Byte 22 follows 4 bytes of magic, 2 of version and 16 of UUID.
    EXPECT_EQ(bytes.at(22), char(4)) << "content kind";

    const auto entries = archiveEntries(bytes.mid(ProjectFileHeader::WRITTEN_SIZE));
    EXPECT_FALSE(entries.count("archive.dolk/")) << "files one by one, without a folder entry";
    EXPECT_TRUE(entries.count("archive.dolk/misc.dolk"));
    EXPECT_TRUE(entries.count("archive.dolk/.pellix_project"));
    // Asserted and not just expected, because at() throws if the entry is missing.
    ASSERT_TRUE(entries.count("archive.dolk/cuelist.dolk"));
    EXPECT_NE(entries.at("archive.dolk/cuelist.dolk"), QByteArray("not for controllers")) << "array 100 instead";
    // Hand-checked: magic, version 1, target 0, extra -1, big-endian.
    EXPECT_EQ(entries.at(".migration").toHex(' '), QByteArray("56 75 7a 6f 00 01 00 00 00 00 ff ff ff ff"));
    EXPECT_FALSE(QFileInfo::exists(m_project->folderPath() + QStringLiteral("/cuelist0.dolk"))) << "temporary file gone";
    // The cue list was swapped in the archive only; the file of that name in the working folder
    // keeps its contents.
    EXPECT_EQ(readFile(databaseFolder() + QStringLiteral("/cuelist.dolk")), QByteArray("not for controllers"));
}

// The project file is packed in gzip members that the next save can reuse; content for a
// controller keeps its single stream and leaves the working folder's members alone.
TEST_F(ProjectSaveTest, OnlyTheProjectFileIsPackedInReusableMembers)
{
    // The controller saves come first: they must leave the list of members empty, which could not
    // be seen once a project save had filled it.
    const ProjectFileHeader header = m_project->controllerHeader();
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    int64_t size = 0;
    ProgressHandler progress(nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_project->saveWithHeader(SaveRequest::upload(), device, &header, size, &progress));
    ASSERT_TRUE(m_project->saveWithHeader(SaveRequest::controllerProjectFile(), device, &header, size, &progress));
    EXPECT_EQ(m_project->packedMembers().size(), 0u);

    const QString file = path(QStringLiteral("Hall.vnproj"));
    // The same project now fills the list, so the zero above was due to the kind of save and not
    // to an empty project.
    ASSERT_TRUE(m_project->save(file, nullptr));
    EXPECT_GT(m_project->packedMembers().size(), 0u);
    EXPECT_TRUE(savedEntries(file).count("archive.dolk/misc.dolk"));
}

TEST_F(ProjectSaveTest, ATargetWithoutCueListFailsInAnOrderlyWay)
{
    SaveRequest request = SaveRequest::upload();
    // Beyond the 40 controllers a project can hold: no cue-list array.
    request.targetNumber = 40;
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    int64_t size = 0;
    // The failure comes back as false with a text that names the cue list, not as an exception.
    EXPECT_FALSE(m_project->save(device, request, size, nullptr));
    EXPECT_TRUE(m_project->errorText().contains(QStringLiteral("cue list"))) << m_project->errorText().toStdString();
}

TEST_F(ProjectSaveTest, CancellingEndsTheSaveWithoutCommitting)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // Cancelled before the save begins, which makes the outcome independent of timing. The target
    // did not exist before, so any file at that path would be the work of this save.
    progress.cancel();
    EXPECT_FALSE(m_project->save(file, &progress));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ProjectSaveTest, UpdateProvenanceGathersUsedResourcesAndSavesTheDatabase)
{
    const QString image = path(QStringLiteral("outside/plan.png"));
    writeFile(image, "background image");
    const QUuid uuid = addResource(image, 2);
    // Marks the project as having something to record; a successful preparation takes the mark
    // away again, which is checked below.
    m_project->setProvenancePending(true);

    QString error;
    ASSERT_TRUE(m_project->updateProvenance(path(QStringLiteral("Hall.vnproj")), {}, error)) << error.toStdString();
    EXPECT_FALSE(m_project->provenancePending());
    // The gathered copy is named by the UUID and keeps only the suffix of the outside file, so two
    // files called plan.png cannot collide.
    const QString copy = m_project->folderPath() + QStringLiteral("/resources/") + uuid.toString() + QStringLiteral(".png");
    EXPECT_EQ(readFile(copy), QByteArray("background image"));
    const auto table = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, m_databaseId);
    // The table now points to the copy and has no outside path any more. Later saves therefore no
    // longer depend on the original file.
    EXPECT_EQ(table->find(uuid)->folderPath, copy);
    EXPECT_TRUE(table->find(uuid)->externalPath.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(databaseFolder() + QStringLiteral("/.pellix_project")));
}

TEST_F(ProjectSaveTest, TheStoredMaskChoosesThePackedResources)
{
    writeFile(path(QStringLiteral("plan.png")), "image");
    writeFile(path(QStringLiteral("clip.mov")), "clip");
    const QUuid image = addResource(path(QStringLiteral("plan.png")), 2);
    const QUuid clip = addResource(path(QStringLiteral("clip.mov")), 4);
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureObject<ProjectProperties>(0, ProjectProperties::OBJECT_ID, m_databaseId);
        // 4 | 32 makes 36. That includes the clip's bit 4 and leaves out the image's bit 2, the
        // reverse of what the default mask does.
        Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, m_databaseId)->uploadResourceKinds = 4 | 32;
        context.commit();
    }
    EXPECT_EQ(m_project->resourceUsageMask(), 36u);
    const QString file = path(QStringLiteral("Hall.vnproj"));
    ASSERT_TRUE(m_project->save(file, nullptr));
    const auto entries = savedEntries(file);
    EXPECT_TRUE(entries.count(resourceEntry(clip, ".mov")));
    EXPECT_FALSE(entries.count(resourceEntry(image, ".png")));
}

TEST_F(ProjectSaveTest, ProvenanceIsRecordedOnlyForModifiedProjects)
{
    {
        Archive::EditContext context(m_databaseId);
        // The three objects that the preparation is expected to fill are put in place first, as
        // this test does not run the full set of project defaults.
        ProjectDefaults::ensureObject<ProjectProperties>(0, ProjectProperties::OBJECT_ID, m_databaseId);
        ProjectDefaults::ensureObject<ProjectProvenance>(0, ProjectProvenance::OBJECT_ID, m_databaseId);
        ProjectDefaults::ensureObject<ColourDataState>(35, ColourDataState::OBJECT_ID, m_databaseId);
        context.commit();
    }
    QString error;
    m_project->setProvenancePending(true);
    // The swatch has red 1, green 2, blue 3 and alpha 4 and is stored as the word 0x04010203. The
    // folder "dir" in the path must not show up in the recorded name.
    ASSERT_TRUE(m_project->updateProvenance(path(QStringLiteral("dir/Hall.vnproj")), {{1, 2, 3, 4}}, error));
    const auto provenance = Archive::get<ProjectProvenance>(ProjectProvenance::OBJECT_ID, m_databaseId);
    ASSERT_EQ(provenance->records.size(), 1u);
    const ProvenanceRecord& record = provenance->records.begin()->second;
    EXPECT_EQ(record.streamVersion, 791);
    EXPECT_FALSE(record.osName.isEmpty());
    // The key in the header is the id of the newest record. Both kinds of header must carry it, so
    // that a file and a controller's content lead to the same record.
    EXPECT_EQ(m_project->header().provenanceKey, int32_t(provenance->lastRecordId()));
    EXPECT_EQ(m_project->controllerHeader().provenanceKey, int32_t(provenance->lastRecordId()));
    EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_databaseId)->fallbackName,
              QStringLiteral("Hall.vnproj"))
        << "the file name without folders";
    EXPECT_EQ(Archive::get<ColourDataState>(ColourDataState::OBJECT_ID, m_databaseId)->colourPalette,
              (std::vector<uint32_t>{0x04010203u}));

    // Two saves of a project that was not modified keep the key.
    const int32_t key = m_project->header().provenanceKey;
    // The first preparation cleared the pending mark, so these runs add no record: the key stays
    // and the count remains 1.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_project->updateProvenance(path(QStringLiteral("Hall.vnproj")), {}, error));
        EXPECT_EQ(m_project->header().provenanceKey, key);
    }
    EXPECT_EQ(Archive::get<ProjectProvenance>(ProjectProvenance::OBJECT_ID, m_databaseId)->records.size(), 1u);
}

// Collects what a save reports.
class CollectingHandler : public MessageHandler
{
public:
    // Keeps the messages in the order in which they arrive, so a test can check their number as
    // well as their text.
    void report(const QString& message) override { messages << message; }
    QStringList messages;
};

TEST_F(ProjectSaveTest, AnArchiveErrorInTheSavePreparationReachesTheSink)
{
    CollectingHandler sink;
    // An edit context already open on this thread makes the preparation's own fail.
    Archive::EditContext open(m_databaseId);
    // This form reports to a message handler where the others fill a string. The nested context is
    // refused, and the caller gets false and exactly one message, with the archive's own text for
    // that error.
    EXPECT_FALSE(m_project->updateProvenance(path(QStringLiteral("Hall.vnproj")), {}, sink));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first(), Archive::errorMessage(Archive::ErrorCode::EditTransactionAlreadyStarted));
}

TEST_F(ProjectSaveTest, ColourSwatchesBecomeAlphaRedGreenBlueWords)
{
    // A swatch lists red, green, blue and alpha, while the word has alpha in its top byte: 0x12,
    // 0x34, 0x56, 0x78 becomes 0x78123456. Four different values show any mix-up; opaque red gives
    // 0xFFFF0000.
    const std::vector<ZelvoProject::ColourSwatch> swatches = {{0x12, 0x34, 0x56, 0x78}, {255, 0, 0, 255}};
    EXPECT_EQ(ZelvoProject::colourSwatchWords(swatches), (std::vector<uint32_t>{0x78123456u, 0xFFFF0000u}));
}

TEST_F(ProjectSaveTest, SaveAsNewCopiesTheProjectFolders)
{
    writeFile(m_project->folderPath() + QStringLiteral("/resources/{a}.png"), "resource");
    writeFile(m_project->folderPath() + QStringLiteral("/framearrays/{b}.ffa"), "frames");
    writeFile(m_project->folderPath() + QStringLiteral("/themes/harbour/theme.json"), "{}");
    ZelvoProject target(1, false);
    // The target needs a working folder before anything can be copied into it, and create makes
    // one.
    ASSERT_TRUE(target.create(QUuid::createUuid(), QString(), nullptr));
    // A file that the source does not have. It must be gone afterwards, so the folder is replaced
    // and not merged.
    writeFile(target.folderPath() + QStringLiteral("/resources/stale.png"), "stale");

    QString error;
    ASSERT_TRUE(ZelvoProject::copyProjectFolders(target, *m_project, error)) << error.toStdString();
    EXPECT_EQ(readFile(target.folderPath() + QStringLiteral("/resources/{a}.png")), QByteArray("resource"));
    EXPECT_EQ(readFile(target.folderPath() + QStringLiteral("/framearrays/{b}.ffa")), QByteArray("frames"));
    EXPECT_EQ(readFile(target.folderPath() + QStringLiteral("/themes/harbour/theme.json")), QByteArray("{}"))
        << "the project's own touch themes go along";
    EXPECT_FALSE(QFileInfo::exists(target.folderPath() + QStringLiteral("/resources/stale.png")));
    // The test puts no certificate folder into the source, and the copy must not leave an empty
    // one in the target.
    EXPECT_FALSE(QFileInfo::exists(target.folderPath() + QStringLiteral("/custom_certificate")));
}

TEST_F(ProjectSaveTest, SaveAsNewReportsAFolderThatCannotBeCopied)
{
    writeFile(m_project->folderPath() + QStringLiteral("/resources/{a}.png"), "resource");
    ZelvoProject target(1, false);
    ASSERT_TRUE(target.create(QUuid::createUuid(), QString(), nullptr));
    // The target's working folder is replaced by a plain file, so nothing can go into it.
    const QString folder = target.folderPath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // With a plain file at this path no subfolder can be made. Unlike taking away write
    // permission, this also stops a test run by the superuser.
    writeFile(folder, "not a folder");

    QString error;
    EXPECT_FALSE(ZelvoProject::copyProjectFolders(target, *m_project, error));
    EXPECT_TRUE(error.contains(QStringLiteral("resources"))) << error.toStdString();
    QFile::remove(folder);

    // This project was never given a folder by create, which is a different failure from a folder
    // that cannot be written.
    ZelvoProject unsaved(1, false);
    EXPECT_FALSE(ZelvoProject::copyProjectFolders(unsaved, *m_project, error)) << "no folder to copy into";
}

TEST(SaveInfo, RecordsOfEachVersion)
{
    SaveInfo written = SaveInfo::current();
    // The last byte, 0x41, is 65 and thus above the limit of 64 below which a stage reads as 0, so
    // it must come back unchanged.
    written.softwareVersion = SoftwareVersion(3, 1, 2, 0x41);
    written.sourceRevision = QStringLiteral("1a2b3c4");
    written.buildDate = QStringLiteral("Dec  7 2026");
    const QByteArray bytes = written.toBytes();
    // Record version 2, then the version as a byte array of four bytes.
    EXPECT_EQ(bytes.left(12).toHex(' '), QByteArray("00 00 00 02 00 00 00 04 03 01 02 41"));

    // Reading the record back checks that both directions agree, which the first twelve bytes
    // alone would not prove for the two texts.
    QDataStream in(bytes);
    SaveInfo read;
    ASSERT_TRUE(SaveInfo::read(in, read));
    EXPECT_EQ(read.recordVersion, 2);
    EXPECT_EQ(read.softwareVersion, written.softwareVersion);
    EXPECT_EQ(read.sourceRevision, written.sourceRevision);
    EXPECT_EQ(read.buildDate, written.buildDate);

    struct Row
    {
        int32_t version;
        bool hasRevision;
    };
    for (const Row row : {Row{0, false}, Row{1, true}}) {
        QByteArray old;
        QDataStream out(&old, QIODevice::WriteOnly);
        // Both rows write the same fields, and only the record version differs. For version 0 the
        // reader must leave the text alone although it is in the stream; for version 1 it is the
        // source revision.
        out << qint32(row.version) << SoftwareVersion(2, 4, 0, 7).toByteArray() << QStringLiteral("abc");
        QDataStream oldIn(old);
        SaveInfo info;
        ASSERT_TRUE(SaveInfo::read(oldIn, info)) << row.version;
        EXPECT_EQ(info.softwareVersion, SoftwareVersion(2, 4, 0, 0)) << "a stage byte below 64 reads as 0";
        EXPECT_EQ(info.sourceRevision, row.hasRevision ? QStringLiteral("abc") : QString()) << row.version;
        EXPECT_TRUE(info.buildDate.isEmpty());
    }

    // Six bytes hold the whole record version but only half of the four-byte length that follows,
    // so the stream ends in the middle of a field.
    QByteArray truncated = bytes.left(6);
    QDataStream shortIn(truncated);
    SaveInfo broken;
    EXPECT_FALSE(SaveInfo::read(shortIn, broken));
}

// The build date's text as the compiler writes it, read back as a day for the texts a user
// reads; the build's own text reads so too.
TEST(BuildInfo, TheBuildDateTextReadsAsTheDayItNames)
{
    // A day below ten is padded with a space, not a zero, as in "Jan  2 2027". The last three
    // rows, an empty text, another date format and an unknown month, must give a null date and not
    // a guess.
    const struct
    {
        const char* text;
        QDate day;
    } rows[] = {
        {"Jan  2 2027", QDate(2027, 1, 2)},
        {"Dec 31 2026", QDate(2026, 12, 31)},
        {"Sep 10 2030", QDate(2030, 9, 10)},
        {"", QDate()},
        {"2027-01-02", QDate()},
        {"Foo  2 2027", QDate()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BuildInfo::dayOfBuildDateText(QString::fromLatin1(row.text)), row.day) << row.text;
    // The build's own text changes from build to build, so it is checked for being readable and
    // for its year, which are its last four characters.
    EXPECT_TRUE(BuildInfo::buildDay().isValid()) << BuildInfo::buildDate().toStdString();
    EXPECT_EQ(BuildInfo::buildDay().year(), BuildInfo::buildDate().right(4).toInt());
    EXPECT_TRUE(BuildInfo::buildTimeOfDay().isValid()) << BuildInfo::buildTime().toStdString();
}

} // namespace project_save_test
