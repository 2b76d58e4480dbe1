// Saving projects, Save As New, Archive and the timestamped backups beside a project file.

#include "korvel_widgets/app/korvel_app.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/database_files.h"
#include "core/progress_handler.h"
#include "io/archive_project.h"
#include "io/owner_only_file.h"
#include "io/resource_manager.h"
#include "io/working_folder.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "os/file_system/file_system.h"

std::function<void()> KorvelApp::afterDamagedFileKeptForTesting;

namespace {

// Gives the backup name the same content as the file without copying: a second name for
// the same data, which the atomic replacement of the file later leaves behind.
// The backup holds what the project file held, keys and passwords too: it is the owner's
// only, also when the file was saved before project files were.
void makeOwnerOnly(const QString& backup)
{
    ::chmod(QFile::encodeName(backup).constData(), mode_t(OwnerOnlyFile::modeFor(backup)));
}

bool keepSecondName(const QString& path, const QString& backup)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0
        && !QFile::copy(path, backup))
        return false;
    makeOwnerOnly(backup);
    return true;
}

// Removes a database made only for a copy, whatever happens on the way.
class CopyDatabaseGuard
{
public:
    ~CopyDatabaseGuard() { discard(); }
    void discard()
    {
        const Archive::DatabaseId id = databaseId;
        databaseId = Archive::NO_DATABASE;
        if (id == Archive::NO_DATABASE)
            return;
        try {
            Archive::clearDatabase(id);
            Archive::destroyDatabase(id);
        } catch (const Archive::archive_exception&) {
        }
    }
    Archive::DatabaseId databaseId = Archive::NO_DATABASE;
};

// The path with every folder of it that exists resolved (links, "..") and the rest as
// given, so that a folder not yet made still compares by where it would be.
QString resolvedPath(const QString& path)
{
    return WorkingFolder::fileIdentity(path);
}

} // namespace

QString KorvelApp::workingFolderRefusal(const QString& path) const
{
    return workingFolderRefusal(path, m_project ? m_project->workingFolderRoot() : QString());
}

QString KorvelApp::workingFolderRefusal(const QString& path, const QString& root)
{
    if (root.isEmpty() || path.isEmpty())
        return QString();
    const QString folder = resolvedPath(QFileInfo(path).absolutePath());
    const QString below = resolvedPath(root) + QLatin1Char('/');
    // The root itself keeps what is put in it; each folder below it is a working folder.
    if (!folder.startsWith(below))
        return QString();
    return tr("It holds the copies that the program unpacks from project files, and it removes them when they are "
              "no longer needed: a file saved there would be lost.");
}

bool KorvelApp::saveProject()
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return true;
    commitTypedInput();

    QString path = m_project->filePath();
    const bool firstSave = path.isEmpty();
    if (firstSave) {
        // The chosen file is replaced by the complete new one, never removed beforehand.
        // Whether the file may be written over is asked only once its lock was taken: a file
        // that another instance holds is refused without a question that cannot help.
        path = Korvel::getSaveFileName(activeWindow(), uiText(UiText::ChooseProjectLocation),
                                       uiText(UiText::ProjectFileType), projectFileExtension(), QString(),
                                       projectLocation(), 0);
        if (path.isEmpty())
            return false;
        const QString refusal = workingFolderRefusal(path);
        if (!refusal.isEmpty())
            return offerSaveAsAfter(workingFolderNamed(), refusal);
    } else if (!m_project->isModified() && !Archive::hasUnsavedChanges(m_project->databaseId())
               && QFileInfo(path).isFile()) {
        // The file holds the project as it is: saving would only write the same content
        // again (and rotate a backup of it).
        return true;
    }

    // The file's lock is taken before anything is written: an instance that has the file open
    // keeps it, and one that opens it afterwards finds it held.
    if (fileHeldByAnInstance(path, false) || !m_project->holdFileLock(path))
        return offerSaveAs(path, heldFileReason());
    // A save that does not give the project the file lets go of its lock again.
    const auto keepTheFilesLock = [this] { m_project->holdFileLock(m_project->filePath()); };
    if (firstSave && QFileInfo::exists(path) && Korvel::askOverwrite(path, false, activeWindow()) != Korvel::Overwrite) {
        keepTheFilesLock();
        return false;
    }

    MessageBoxMessageHandler handler(uiText(UiText::SaveProjectAction), uiText(UiText::SaveError));
    if (!prepareSave(SaveKindSave, path, *m_project, handler)) {
        keepTheFilesLock();
        return false;
    }

    QString failure;
    try {
        Archive::saveDatabase(m_project->databaseId(), 0);
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        progress->beginStage(1, 1000);
        ProgressStageGuard stage(progress.get());

        const int keep = firstSave ? 0 : backupCount();
        // A file an open found damaged is kept as it was found, never rotated away.
        bool damagedKeptBefore = false;
        const QString damagedKept = keepDamagedFile(path, &damagedKeptBefore);
        const QString backup =
            (damagedKept.isEmpty() && !damagedKeptBefore && !firstSave && keep != 0) ? moveToBackup() : QString();
        if (afterDamagedFileKeptForTesting && (damagedKeptBefore || !damagedKept.isEmpty()))
            afterDamagedFileKeptForTesting();
        if (!m_project->save(path, progress.get())) {
            // The file is still there as it was.
            for (const QString& kept : {backup, damagedKept}) {
                if (!kept.isEmpty())
                    QFile::remove(kept);
            }
            // A failure without a text was reported by the step that failed; the caller
            // still learns of it, so Close and Exit keep the project.
            failure = m_project->errorText();
            keepTheFilesLock();
            if (failure.isEmpty())
                return false;
        } else {
            // Rotated only now that the new file is in place; the new backup counts as one kept.
            if (!firstSave)
                pruneBackups(path, keep > 0 && !backup.isEmpty() ? keep + 1 : keep);
            afterSaveSucceeded(path);
            return true;
        }
    } catch (const Archive::archive_exception& error) {
        keepTheFilesLock();
        showSaveError(uiText(UiText::SaveProjectAction), error);
        return false;
    }
    // Asked once the save's progress has ended: Save As runs a save of its own.
    return offerSaveAs(path, failure);
}

QString KorvelApp::refusedSaveText(int error, const QString& workingFolderRoot)
{
    QString text = WorkingFolder::systemErrorWords(error);
    // The disk is the one of the folder the program unpacks the project into, which the
    // user did not choose and may not know of.
    if (!workingFolderRoot.isEmpty())
        text += QLatin1Char('\n')
                + tr("The program keeps the open project in %1 and writes it there first.")
                      .arg(Korvel::unbrokenPath(QDir::cleanPath(workingFolderRoot)));
    return text + QLatin1Char('\n')
           + tr("Nothing was saved: the project stays open with its changes, and the file is as it was.");
}

void KorvelApp::showSaveError(const QString& title, const Archive::archive_exception& error)
{
    const int refused = error.code() == Archive::ErrorCode::FileSaveError && m_project
                            ? Archive::lastSaveSystemError()
                            : 0;
    if (refused == 0) {
        showArchiveError(title, uiText(UiText::SaveFailed), error);
        return;
    }
    QMessageBox box(activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(uiText(UiText::SaveError));
    box.setInformativeText(refusedSaveText(refused, m_project->workingFolderRoot()));
    box.setDetailedText(archiveErrorDetails(error));
    box.setStandardButtons(QMessageBox::Ok);
    Korvel::execMessageBox(box);
}

bool KorvelApp::fileHeldByAnInstance(const QString& path, bool thisInstanceToo)
{
    QString root = m_project ? m_project->workingFolderRoot() : QString();
    if (root.isEmpty()) {
        const std::unique_ptr<ArchiveProject> probe(createProject(true));
        root = probe ? probe->workingFolderRoot() : QString();
    }
    return WorkingFolder::fileHeldByAnInstance(root, path, thisInstanceToo);
}

QString KorvelApp::heldFileReason()
{
    return tr("It is open in another instance of %1, which is still running and holds its lock: writing over it "
              "would destroy the work there.")
        .arg(QCoreApplication::applicationName());
}

QString KorvelApp::heldFileRefusal(const QString& path)
{
    return tr("The file %1 could not be written.").arg(Korvel::unbrokenPath(path)) + QLatin1Char(' ')
           + heldFileReason();
}

QString KorvelApp::workingFolderNamed()
{
    // Not named by its path: the user has just chosen it, and a working folder's name is a
    // long string of digits that no message box shows whole.
    return tr("The folder you chose is not a place for project files.");
}

bool KorvelApp::offerSaveAs(const QString& path, const QString& reason)
{
    return offerSaveAsAfter(tr("The file %1 could not be written.").arg(Korvel::unbrokenPath(path)), reason);
}

bool KorvelApp::offerSaveAsAfter(const QString& what, const QString& reason)
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(uiText(UiText::SaveFailed));
    box.setText(uiText(UiText::SaveError) + QLatin1Char(' ') + what);
    box.setInformativeText(reason + QLatin1Char('\n')
                           + tr("Save the project under another name or in another folder to keep your changes."));
    QPushButton* saveAs = box.addButton(tr("Save As..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    Korvel::execMessageBox(box);
    if (box.clickedButton() != saveAs)
        return false;
    return saveProjectAsNew();
}

void KorvelApp::afterSaveSucceeded(const QString& path)
{
    if (path == m_damagedFile) {
        m_damagedFile.clear();
        m_damagedFileBackup.clear();
    }
    m_project->setFilePath(path);
    addRecentFile(path);
    emit projectPathChanged(path);
    if (m_project->savedByVersion() != currentSoftwareVersion()) {
        m_project->setSavedByVersion(currentSoftwareVersion());
        emit projectVersionChanged(currentSoftwareVersion());
    }
    m_project->setModified(false);
    announceModified(false);
    emit saveOperationCompleted();
}

bool KorvelApp::saveProjectAsNew()
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return false;
    commitTypedInput();
    // Whether the file may be written over is asked once it was found free.
    const QString path =
        Korvel::getSaveFileName(activeWindow(), uiText(UiText::ChooseProjectLocation), uiText(UiText::ProjectFileType),
                                projectFileExtension(), suggestedSaveAsPath(), projectLocation(), 0);
    if (path.isEmpty())
        return false;
    const QString refusal = workingFolderRefusal(path);
    if (!refusal.isEmpty())
        return offerSaveAsAfter(workingFolderNamed(), refusal);
    if (fileHeldByAnInstance(path, false))
        return offerSaveAs(path, heldFileReason());
    if (QFileInfo::exists(path) && Korvel::askOverwrite(path, false, activeWindow()) != Korvel::Overwrite)
        return false;

    std::unique_ptr<ArchiveProject> copy(createProject(true));
    if (!copy)
        return false;
    QString writeFailure;
    bool held = false;
    const QString damagedKept = keepDamagedFile(path);
    // The copy's own lock, taken with its folder before anything is written, is the file's:
    // another instance that took the file meanwhile refuses it there.
    if (saveAsNewCopy(std::move(copy), path, writeFailure, &held)) {
        if (path == m_damagedFile) {
            m_damagedFile.clear();
            m_damagedFileBackup.clear();
        }
        return true;
    }
    if (!damagedKept.isEmpty())
        QFile::remove(damagedKept);
    if (held)
        return offerSaveAs(path, heldFileReason());
    if (writeFailure.isEmpty())
        return false;
    // Asked once the save's progress has ended: Save As runs a save of its own.
    const QString folder = Korvel::unbrokenPath(QFileInfo(path).absolutePath());
    return offerSaveAsAfter(tr("The folder %1 could not be written.").arg(folder), writeFailure);
}

bool KorvelApp::saveAsNewCopy(std::unique_ptr<ArchiveProject> copy, const QString& path, QString& writeFailure,
                              bool* heldElsewhere)
{
    MessageBoxMessageHandler handler(uiText(UiText::SaveProjectAsNewAction), uiText(UiText::SaveError));
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    progress->beginWeightedStage({1, 4}, 1000);
    ProgressStageGuard stage(progress.get());
    bool resumed = false;
    try {
        waitForBackgroundTasks(*progress);
        progress->advance(1);
        if (!saveProjectCopy(*copy, path, false, progress.get(), handler, &writeFailure, heldElsewhere)) {
            resumed = true;
            resumeBackgroundTasks(false);
            return false;
        }
        beforeProjectSwap();
        std::unique_ptr<ArchiveProject> former = std::move(m_project);
        setProject(std::move(copy));
        afterProjectSwap();
        resumed = true;
        resumeBackgroundTasks(true);

        addRecentFile(path);
        emit projectPathChanged(path);
        if (m_project->savedByVersion() != currentSoftwareVersion()) {
            m_project->setSavedByVersion(currentSoftwareVersion());
            emit projectVersionChanged(currentSoftwareVersion());
        }
        projectLocationChanged(m_project->folderPath(), m_project->projectUuid());
        m_project->setModified(false);
        announceModified(false);
        emit saveOperationCompleted();
        // The former working folder goes; the database stays with the new project.
        former.reset();
        return true;
    } catch (const Archive::archive_exception& error) {
        if (!resumed)
            resumeBackgroundTasks(false);
        showSaveError(uiText(UiText::SaveProjectAsNewAction), error);
    }
    return false;
}

void KorvelApp::onArchiveProject()
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return;
    commitTypedInput();
    const QString suffix = archiveSuffix();
    const QString extension = suffix + QLatin1Char('.') + projectFileExtension();
    QString defaultName;
    if (!m_project->filePath().isEmpty()) {
        defaultName = QFileInfo(m_project->filePath()).completeBaseName();
        if (!defaultName.endsWith(QLatin1Char('.') + suffix))
            defaultName += QLatin1Char('.') + suffix;
        defaultName += QLatin1Char('.') + projectFileExtension();
    }
    // Whether the file may be written over is asked once it was found free.
    const QString path = Korvel::getSaveFileName(activeWindow(), uiText(UiText::ChooseArchiveLocation),
                                                 uiText(UiText::ArchiveFileType), extension, defaultName,
                                                 projectLocation(), 0);
    if (path.isEmpty())
        return;
    MessageBoxMessageHandler handler(uiText(UiText::ArchiveProjectAction), uiText(UiText::SaveError));
    const QString refusal = workingFolderRefusal(path);
    if (!refusal.isEmpty()) {
        handler.report(workingFolderNamed() + QLatin1Char(' ') + refusal);
        return;
    }
    if (fileHeldByAnInstance(path, false)) {
        handler.report(heldFileRefusal(path));
        return;
    }
    if (QFileInfo::exists(path) && Korvel::askOverwrite(path, false, activeWindow()) != Korvel::Overwrite)
        return;

    std::unique_ptr<ArchiveProject> copy(createProject(false));
    if (!copy)
        return;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    progress->beginWeightedStage({1, 4}, 1000);
    ProgressStageGuard stage(progress.get());
    try {
        beforeArchive(*progress);
        progress->advance(1);
        const bool ok = saveProjectCopy(*copy, path, true, progress.get(), handler);
        afterArchive(ok);
    } catch (const Archive::archive_exception& error) {
        afterArchive(false);
        showSaveError(uiText(UiText::ArchiveProjectAction), error);
    }
}

bool KorvelApp::saveProjectCopy(ArchiveProject& project, const QString& path, bool copyDatabase,
                                ProgressHandler* progress, MessageHandler& handler, QString* writeFailure,
                                bool* heldElsewhere)
{
    ProgressHandler silent(nullptr, nullptr, nullptr);
    ProgressHandler& steps = progress ? *progress : silent;
    steps.setText(uiText(UiText::SavingProjectData));
    steps.beginStage(4, 1000);
    ProgressStageGuard stage(&steps);

    const QUuid uuid = QUuid::createUuid();
    project.setProjectUuid(uuid);
    if (!project.create(uuid, path, progress)) {
        // Another instance took the file between the question and the taking of its lock.
        if (project.fileHeldElsewhere()) {
            if (heldElsewhere)
                *heldElsewhere = true;
            else
                handler.report(heldFileRefusal(path));
            return false;
        }
        if (!project.errorText().isEmpty())
            handler.report(project.errorText());
        return false;
    }

    steps.advance(1);
    CopyDatabaseGuard copied;
    if (copyDatabase) {
        const Archive::DatabaseId copyId = copyDatabaseToFolder(project.folderPath(), uuid, handler);
        if (copyId == Archive::NO_DATABASE)
            return false;
        copied.databaseId = copyId;
        project.attachDatabase(copyId, false);
    } else {
        project.attachDatabase(m_project->databaseId(), false);
        saveDatabaseToFolder(project.folderPath(), uuid, project.databaseId());
    }

    steps.advance(1);
    project.setModified(true);
    const bool saved =
        prepareSave(copyDatabase ? SaveKindArchive : SaveKindSaveAsNew, path, project, handler);
    if (saved)
        Archive::saveDatabase(project.databaseId(), 0);
    if (copyDatabase) {
        copied.discard();
        project.attachDatabase(Archive::NO_DATABASE, false);
    }
    if (!saved)
        return false;

    steps.advance(1);
    if (project.save(path, progress))
        return true;
    if (writeFailure)
        *writeFailure = project.errorText();
    else if (!project.errorText().isEmpty())
        handler.report(project.errorText());
    return false;
}

QString KorvelApp::backupFileName(const QString& path, const QDateTime& time, int count)
{
    const QFileInfo info(path);
    QString name = info.completeBaseName() + QStringLiteral("_bak_") + time.toString(QStringLiteral("yyyy-MM-dd")) +
                   QLatin1Char('_') + time.toString(QStringLiteral("hh-mm-ss"));
    if (count > 1)
        name += QLatin1Char('_') + QString::number(count);
    return info.path() + QLatin1Char('/') + name + QLatin1Char('.') + info.suffix();
}

QString KorvelApp::damagedFileBackupName(const QString& path, const QDateTime& time, int count)
{
    const QFileInfo info(path);
    QString name = info.completeBaseName() + QStringLiteral("_damaged_") + time.toString(QStringLiteral("yyyy-MM-dd"))
                   + QLatin1Char('_') + time.toString(QStringLiteral("hh-mm-ss"));
    if (count > 1)
        name += QLatin1Char('_') + QString::number(count);
    return info.path() + QLatin1Char('/') + name + QLatin1Char('.') + info.suffix();
}

QString KorvelApp::identicalDamagedCopy(const QString& path, const QString& preferred)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return QString();
    // Every name damagedFileBackupName gives for the file, and nothing else: never a backup.
    const QRegularExpression copyName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(file.completeBaseName())
        + QStringLiteral("_damaged_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}(_[0-9]+)?\\.")
        + QRegularExpression::escape(file.suffix())));
    QStringList candidates;
    if (!preferred.isEmpty())
        candidates << preferred;
    for (const QString& name : file.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString candidate = file.dir().filePath(name);
        if (copyName.match(name).hasMatch() && candidate != preferred)
            candidates << candidate;
    }
    for (const QString& candidate : candidates) {
        // A link could name any file, the damaged one itself: only a file of its own is a copy.
        const QFileInfo copy(candidate);
        if (copy.isFile() && !copy.isSymLink() && copyName.match(copy.fileName()).hasMatch()
            && ResourceManager::sameContent(path, candidate))
            return candidate;
    }
    return QString();
}

QString KorvelApp::keepDamagedFile(const QString& path, bool* keptBefore)
{
    if (keptBefore)
        *keptBefore = false;
    if (m_damagedFile.isEmpty() || path != m_damagedFile || !QFileInfo(path).isFile())
        return QString();
    // An earlier save over these same bytes kept them already (one that ended before it
    // wrote, or the bytes came back): that copy stays the one, and is no copy of this save's.
    const QString existing = identicalDamagedCopy(path, m_damagedFileBackup);
    if (!existing.isEmpty()) {
        // A save ended between the copy and its mode left it as the copy made it.
        makeOwnerOnly(existing);
        m_damagedFileBackup = existing;
        if (keptBefore)
            *keptBefore = true;
        return QString();
    }
    QString backup = m_damagedFileBackup;
    // The name the refusal gave, unless something has taken it since.
    for (int count = 2; QFileInfo::exists(backup) && count < 1000; ++count)
        backup = damagedFileBackupName(path, QDateTime::currentDateTime(), count);
    if (QFileInfo::exists(backup) || !keepSecondName(path, backup))
        return QString();
    return backup;
}

QString KorvelApp::moveToBackup()
{
    if (!m_project)
        return QString();
    const QString path = m_project->filePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    // Two saves within one second get distinct names rather than one replacing the other.
    for (int count = 1; count < 1000; ++count) {
        const QString backup = backupFileName(path, now, count);
        if (QFileInfo::exists(backup))
            continue;
        return keepSecondName(path, backup) ? backup : QString();
    }
    return QString();
}

void KorvelApp::pruneBackups(const QString& path, int keep)
{
    if (!m_project)
        return;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QRegularExpression namePattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(.*)_bak(.*)\\.") + QRegularExpression::escape(suffix)));
    static const QRegularExpression stampPattern(
        QStringLiteral("_([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})"));

    QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::NoSort);
    // Ordered by the time in the name, then by the count that tells same-second backups apart.
    std::map<std::tuple<QDateTime, qsizetype, QString>, QString> backups;
    for (const QString& name : names) {
        const QRegularExpressionMatch nameMatch = namePattern.match(name);
        if (!nameMatch.hasMatch() || nameMatch.captured(1) != base)
            continue;
        const QRegularExpressionMatch stamp = stampPattern.match(nameMatch.captured(2));
        if (!stamp.hasMatch())
            continue;
        const QDateTime time(QDate(stamp.captured(1).toInt(), stamp.captured(2).toInt(), stamp.captured(3).toInt()),
                             QTime(stamp.captured(4).toInt(), stamp.captured(5).toInt(), stamp.captured(6).toInt()));
        backups[{time, name.size(), name}] = name;
    }

    size_t count = backups.size();
    auto oldest = backups.begin();
    while (count >= size_t(unsigned(keep)) && oldest != backups.end()) {
        folder.remove(oldest->second);
        ++oldest;
        --count;
    }
}

bool KorvelApp::copyFileReplacing(const QString& source, const QString& target, QString* failure)
{
    // The system's reason for the step that failed, in words; the device's own text when
    // the system gave none.
    const auto failed = [failure](const QFileDevice& file) {
        const int error = errno;
        if (failure)
            *failure = error != 0 ? WorkingFolder::systemErrorWords(error) : file.errorString();
        return false;
    };
    errno = 0;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in);
    QSaveFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return failed(out);
    // A copy of a project file: its keys and passwords stay the owner's.
    OwnerOnlyFile::restrict(out, target);
    char buffer[64 * 1024];
    for (;;) {
        errno = 0;
        const qint64 read = in.read(buffer, sizeof(buffer));
        if (read < 0) {
            failed(in);
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        errno = 0;
        if (out.write(buffer, read) != read) {
            failed(out);
            out.cancelWriting();
            return false;
        }
    }
    errno = 0;
    if (!out.commit())
        return failed(out);
    // The folder names the new file for good only once it is synced.
    FileSystem::syncFolderOf(target);
    return true;
}
