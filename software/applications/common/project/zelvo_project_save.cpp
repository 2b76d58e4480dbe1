// The writing side of ZelvoProject: the packed content of a project file or of content
// for a controller, and the preparation of database and working folder before a save.
#include "project/zelvo_project.h"
#include "io/project_folder_names.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "os/file_system/file_system.h"
#include "project/build_info.h"
#include "project/controller_frame_arrays.h"
#include "project/pellix_project_resource_manager.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "project/project_replication.h"
#include "stream/version_exception.h"
#include "view_states/project_view_states.h"

namespace zelvo_project_save_detail {

using Archive::DatabaseId;

QString tr(const char* text)
{
    return QCoreApplication::translate("ZelvoProject", text);
}

// Why the last addition to an archive failed, for the user.
QString addFailure(const QString& what, const QString& source)
{
    QString reason = FileArchive::lastErrorText();
    if (reason.isEmpty() && !source.isEmpty() && !QFileInfo::exists(source))
        reason = tr("the file does not exist");
    if (reason.isEmpty())
        reason = tr("error %1").arg(FileArchive::lastError());
    return tr("%1 could not be added to the project file: %2").arg(what, reason);
}

// The project's resource table as the calling thread sees it; null before the defaults
// created it.
Archive::ConstObjectPtr<PellixProjectResourceManager> resourceTable()
{
    return Archive::getCurrent<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
}

// The stored resource usage mask of the project properties (0/0); the default mask when
// a database has none.
uint32_t storedResourceUsageMask(DatabaseId databaseId)
{
    const auto properties = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    return properties ? properties->uploadResourceKinds : SaveRequest::DEFAULT_USAGE_MASK;
}

// Appends a provenance record of this build to the ProjectProvenance (0/15) and puts its
// key into the header. False when the project has no provenance object.
bool addProvenanceRecord(DatabaseId databaseId, ProjectFileHeader& header)
{
    auto provenance = Archive::edit<ProjectProvenance>(ProjectProvenance::OBJECT_ID, databaseId);
    if (!provenance)
        return false;
    ProvenanceRecord record;
    record.softwareVersion = BuildInfo::softwareVersion();
    record.buildRevision = BuildInfo::sourceRevision();
    record.streamVersion = currentStreamVersion;
    record.osName = QSysInfo::prettyProductName();
    provenance->addRecord(record);
    header.provenanceKey = int32_t(provenance->lastRecordId());
    return true;
}

// The newest key of the ProjectProvenance (0/15); the header's when there is none.
int32_t newestProvenanceKey(DatabaseId databaseId, const ProjectFileHeader& header)
{
    const auto provenance = Archive::getCurrent<ProjectProvenance>(ProjectProvenance::OBJECT_ID, databaseId);
    return provenance ? int32_t(provenance->lastRecordId()) : header.provenanceKey;
}

// Sets the ProjectReplication (42/0) UUID to the project UUID, so that the default
// replication follows a project saved under a new identity.
void updateReplication(DatabaseId databaseId, const QUuid& projectUuid)
{
    // Edited only when it changes: an edit marks the array for the database save to
    // write, and a save after a small change should write only what changed.
    const auto stored = Archive::getCurrent<ProjectReplication>(ProjectReplication::DEFAULT_REPLICATION, databaseId);
    if (!stored || stored->replicationUuid == projectUuid)
        return;
    auto replication = Archive::edit<ProjectReplication>(ProjectReplication::DEFAULT_REPLICATION, databaseId);
    if (replication)
        replication->replicationUuid = projectUuid;
}

// Stores the project file's name (without folders) in the project properties, whose
// second name is the file name, when it differs.
void updateStoredFileName(DatabaseId databaseId, const QString& fileName)
{
    const auto stored = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (!stored || stored->fallbackName == fileName)
        return;
    if (auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId))
        properties->fallbackName = fileName;
}

// Replaces the swatch list (the second colour list) of the ColourDataState (35/0).
void replaceSwatchList(DatabaseId databaseId, const std::vector<uint32_t>& words)
{
    // Edited only when the list changes, like the replication above.
    const auto stored = Archive::getCurrent<ColourDataState>(ColourDataState::OBJECT_ID, databaseId);
    if (!stored || stored->colourPalette == words)
        return;
    if (auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, databaseId))
        colours->colourPalette = words;
}

} // namespace zelvo_project_save_detail

ProjectFileHeader ZelvoProject::controllerHeader() const
{
    ProjectFileHeader controller;
    controller.projectUuid = Archive::databaseUuid(Archive::CURRENT_DATABASE);
    controller.contentKind = ProjectFileHeader::CONTROLLER_CONTENT;
    controller.provenanceKey = zelvo_project_save_detail::newestProvenanceKey(Archive::CURRENT_DATABASE, header());
    controller.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
    controller.editionId = editionId();
    return controller;
}

uint32_t ZelvoProject::resourceUsageMask() const
{
    return zelvo_project_save_detail::storedResourceUsageMask(Archive::CURRENT_DATABASE);
}

bool ZelvoProject::saveToDevice(QIODevice& device, int64_t& size, ProgressHandler* progress)
{
    SaveRequest request = SaveRequest::projectFile(resourceUsageMask());
    request.inMembers = true;
    return save(device, request, size, progress);
}

bool ZelvoProject::saveWithHeader(const SaveRequest& request, QIODevice& device, const ProjectFileHeader* header,
                                  int64_t& size, ProgressHandler* progress)
{
    if (header && !header->write(device)) {
        setErrorText(zelvo_project_save_detail::tr("The header could not be written: %1").arg(device.errorString()));
        return false;
    }
    return save(device, request, size, progress);
}

bool ZelvoProject::save(QIODevice& device, const SaveRequest& request, int64_t& size, ProgressHandler* progress)
{
    using namespace zelvo_project_save_detail;
    setErrorText(QString());
    ProgressHandler& handler = progress ? *progress : nullProgressHandler();
    FileArchive archive;
    archive.setProgressHandler(&handler);
    // The content holds the web server's private key, the pairing's client key and the
    // broker's password: every member is the owner's only, wherever it is unpacked.
    archive.setPackedPermissionMasks(0600, 0700);
    if (request.inMembers && !request.isControllerContent())
        archive.setMemberPacking(&packedMembers());
    if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip, FileArchive::DefaultCompression)) {
        setErrorText(tr("The project file could not be started: %1").arg(FileArchive::lastErrorText()));
        return false;
    }

    const bool controllerContent = request.isControllerContent();
    const QString root = folderPath();
    const QString databaseFolder = root + QLatin1Char('/') + QLatin1String(DATABASE_FOLDER);
    const QString databaseEntry = QLatin1String(DATABASE_FOLDER);

    handler.setText(tr("Saving project"));
    handler.beginWeightedStage(controllerContent ? std::vector<uint64_t>{2, 1, 1, 1, 1} : std::vector<uint64_t>{2, 1, 1},
                               0);
    ProgressStageGuard weighted(&handler);
    handler.setDetailText(tr("Saving archive..."));

    // Every failure below ends the save: the archive is dropped unfinished and the caller
    // commits nothing.
    const auto fail = [this](const QString& text) {
        setErrorText(text);
        return false;
    };

    if (!controllerContent) {
        if (!archive.addPath(databaseFolder, databaseEntry))
            return fail(addFailure(tr("The project database"), databaseFolder));
        if (handler.isCancelled())
            return false;
    } else {
        const QFileInfoList files = QDir(databaseFolder).entryInfoList(
            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        std::vector<QFileInfo> listed;
        for (const QFileInfo& file : files) {
            if (file.fileName() != QLatin1String("cuelist.dolk"))
                listed.push_back(file);
        }
        handler.beginStage(listed.size() + 1, 0);
        ProgressStageGuard nested(&handler);
        for (const QFileInfo& file : listed) {
            if (!archive.addPath(file.filePath(), databaseEntry + QLatin1Char('/') + file.fileName()))
                return fail(addFailure(file.fileName(), file.filePath()));
            if (handler.isCancelled())
                return false;
            handler.advance(1);
        }
        if (!addTargetCueList(archive, request.targetNumber))
            return false;
        if (handler.isCancelled())
            return false;
        handler.advance(1);
    }

    handler.advance(1);
    handler.setDetailText(tr("Saving resources..."));
    if (const auto table = resourceTable()) {
        QString error;
        if (!table->packResources(archive, QLatin1String(PellixProjectResourceManager::RESOURCES_FOLDER),
                                  request.resourceUsageMask, request.alwaysIncluded, request.contentOmitted, &handler,
                                  &error))
            return fail(error);
    }
    const QString certificates = root + QLatin1Char('/') + QLatin1String(CERTIFICATE_FOLDER);
    if (QFileInfo(certificates).isDir() && !archive.addPath(certificates, QLatin1String(CERTIFICATE_FOLDER)))
        return fail(addFailure(tr("The custom certificate"), certificates));
    if (handler.isCancelled())
        return false;

    handler.advance(1);
    if (controllerContent) {
        if (!saveMatrixEffects(archive, request.targetNumber, {}, &handler) || handler.isCancelled())
            return false;
        handler.advance(1);
        handler.setDetailText(tr("Saving manifest..."));
        if (!writeMigrationEntry(archive, request))
            return fail(addFailure(QLatin1String(ProjectFolderNames::migrationEntryName), QString()));
        handler.advance(1);
    }

    if (!archive.close()) {
        size = archive.blockTotal();
        return fail(tr("The project file could not be written: %1").arg(FileArchive::lastErrorText()));
    }
    size = archive.blockTotal();
    return true;
}

bool ZelvoProject::addTargetCueList(FileArchive& archive, int32_t targetNumber)
{
    using namespace zelvo_project_save_detail;
    // The target's cue list, written whole into a file of its own; the database folder's
    // own "cuelist.dolk" never goes to a controller.
    const Archive::ArrayId arrayId = 100 + targetNumber;
    QString written;
    try {
        written = folderPath() + QLatin1Char('/') + Archive::arrayName(arrayId) + QStringLiteral(".dolk");
        Archive::saveArray(arrayId, folderPath());
    } catch (const Archive::archive_exception& error) {
        // Only a target whose cue-list array exists can receive content.
        if (!written.isEmpty())
            QFile::remove(written);
        setErrorText(tr("The cue list of controller %1 could not be written: %2")
                         .arg(targetNumber)
                         .arg(Archive::errorMessage(error.code())));
        return false;
    }
    const bool added = archive.addPath(written, QLatin1String(DATABASE_FOLDER) + QStringLiteral("/cuelist.dolk"));
    if (!added)
        setErrorText(addFailure(tr("The cue list"), written));
    QFile::remove(written);
    return added;
}

bool ZelvoProject::saveMatrixEffects(FileArchive& archive, int32_t targetNumber, const QSet<QUuid>& presentUuids,
                                     ProgressHandler* progress)
{
    QString error;
    if (saveControllerFrameArrays(*this, archive, Archive::ObjectId(targetNumber), presentUuids, progress, &error))
        return true;
    if (!error.isEmpty())
        setErrorText(error);
    return false;
}

QByteArray MigrationRecord::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(MAGIC) << quint16(VERSION) << qint32(targetNumber) << qint32(extraNumber);
    return bytes;
}

bool ZelvoProject::writeMigrationEntry(FileArchive& archive, const SaveRequest& request)
{
    const MigrationRecord record{request.targetNumber, request.extraNumber};
    return archive.addData(record.toBytes(), QLatin1String(ProjectFolderNames::migrationEntryName));
}

std::vector<uint32_t> ZelvoProject::colourSwatchWords(const std::vector<ColourSwatch>& swatches)
{
    std::vector<uint32_t> words;
    words.reserve(swatches.size());
    for (const ColourSwatch& swatch : swatches)
        words.push_back(uint32_t(swatch.alpha) << 24 | uint32_t(swatch.red) << 16 | uint32_t(swatch.green) << 8
                        | uint32_t(swatch.blue));
    return words;
}

void ZelvoProject::storeColourSwatches(const std::vector<ColourSwatch>& swatches)
{
    zelvo_project_save_detail::replaceSwatchList(Archive::CURRENT_DATABASE, colourSwatchWords(swatches));
}

bool ZelvoProject::updateProvenance(const QString& filePath, const std::vector<ColourSwatch>& swatches,
                                    QString& errorText)
{
    using namespace zelvo_project_save_detail;
    const DatabaseId database = Archive::CURRENT_DATABASE;
    bool recordAdded = false;
    try {
        Archive::EditContext context(database);
        if (provenancePending())
            recordAdded = addProvenanceRecord(database, header());
        updateReplication(database, projectUuid());
        updateStoredFileName(database, QFileInfo(filePath).fileName());
        storeColourSwatches(swatches);
        if (auto table = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID, database)) {
            table->moveWorkingFolder(folderPath());
            // A resource whose copy fails keeps its outside file, which the save then packs
            // from there; the save fails if it cannot.
            table->copyUsedIntoFolder(
                folderPath() + QLatin1Char('/') + QLatin1String(PellixProjectResourceManager::RESOURCES_FOLDER),
                resourceUsageMask());
        }
        context.commit();
        Archive::saveDatabase(database, recordAdded ? Archive::SaveOption::RenewSaveUuid : 0);
    } catch (const Archive::archive_exception& error) {
        // A disk that refused the write says why: the code alone reads "File save error".
        const int refused =
            error.code() == Archive::ErrorCode::FileSaveError ? Archive::lastSaveSystemError() : 0;
        errorText = refused != 0 ? KorvelApp::refusedSaveText(refused, workingFolderRoot())
                                 : Archive::errorMessage(error.code());
        return false;
    }
    setProvenancePending(false);
    return true;
}

bool ZelvoProject::updateProvenance(const QString& filePath, const std::vector<ColourSwatch>& swatches,
                                    MessageHandler& errorSink)
{
    QString errorText;
    if (updateProvenance(filePath, swatches, errorText))
        return true;
    errorSink.report(errorText);
    return false;
}

bool ZelvoProject::copyProjectFolders(ZelvoProject& target, const ZelvoProject& source, QString& errorText)
{
    using zelvo_project_save_detail::tr;
    // Without both folders the names below would be taken from the root of the disk.
    if (target.folderPath().isEmpty() || source.folderPath().isEmpty()) {
        errorText = tr("The project has no working folder");
        return false;
    }
    // The project's own touch themes go along too: its stations show them.
    for (const char* name : {RESOURCES_FOLDER, FRAME_ARRAYS_FOLDER, CERTIFICATE_FOLDER,
                             ProjectFolderNames::themesFolderName}) {
        const QString to = target.folderPath() + QLatin1Char('/') + QLatin1String(name);
        const QString from = source.folderPath() + QLatin1Char('/') + QLatin1String(name);
        const QFileInfo existing(to);
        if ((existing.exists() || existing.isSymLink()) && !FileSystem::removeRecursively(to, false)) {
            errorText = tr("The folder %1 of the new project could not be replaced").arg(QDir::toNativeSeparators(to));
            return false;
        }
        if (!QFileInfo(from).isDir())
            continue;
        if (!FileSystem::copyRecursively(from, to, true)) {
            errorText = tr("The folder %1 could not be copied into the new project").arg(QDir::toNativeSeparators(from));
            return false;
        }
    }
    return true;
}
