// Opening, creating, reverting and closing projects.

#include "korvel_widgets/app/korvel_app.h"

#include <string_view>
#include <utility>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "core/progress_handler.h"
#include "io/archive_project.h"
#include "io/file_archive.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "stream/stream_errors.h"
#include "stream/version_exception.h"

namespace {

// Whether the reader stopped because the file ends before its data do (a copy or a
// download cut short): the archive reader says so in its reason.
bool readerFoundTheFileCutShort(const QString& reason)
{
    return reason == FileArchive::cutShortReason();
}

// Destroys a database without letting a failure of the clean-up hide the first error.
void discardOpenDatabase(Archive::DatabaseId databaseId)
{
    if (databaseId == Archive::NO_DATABASE)
        return;
    try {
        Archive::clearDatabase(databaseId);
    } catch (const Archive::archive_exception&) {
    }
    try {
        Archive::destroyDatabase(databaseId);
    } catch (const Archive::archive_exception&) {
    }
}

// What a check reports goes to nobody: its answer says what is wrong.
class UnshownMessages : public MessageHandler
{
public:
    using MessageHandler::report;
    void report(const QString&) override {}
};

struct DatabaseErrorWords
{
    int32_t code;
    const char* words;
};

// What a database that does not load has wrong with it, by the code of its failure: to
// follow "The file cannot be opened:" or a download's "... is not a project that can be
// opened:". Every other code reads as damage in general.
constexpr DatabaseErrorWords LoadErrorWords[] = {
    {Archive::ErrorCode::FileOpenError,
     QT_TRANSLATE_NOOP("KorvelApp", "a file of its project database is missing or damaged")},
    {Archive::ErrorCode::ArrayNotPresent, QT_TRANSLATE_NOOP("KorvelApp", "a part of its project database is missing")},
    {Archive::ErrorCode::ArrayLoadError, QT_TRANSLATE_NOOP("KorvelApp", "a part of its project database is damaged")},
    {Archive::ErrorCode::UnknownArray,
     QT_TRANSLATE_NOOP("KorvelApp", "its project database holds a kind of data that this version does not know")},
};

struct DamageWords
{
    // The reader's text; one that names something ("%1") is matched up to the name.
    const char* damage;
    // %1 is the damaged file.
    const char* words;
};

// What a reader of a database file said was wrong with it, in words a user reads.
constexpr DamageWords StreamDamageWords[] = {
    {StreamError::ReadingFromFile,
     QT_TRANSLATE_NOOP("KorvelApp", "%1 ends before its content does, so it was cut short")},
    {StreamError::NotValidFormat, QT_TRANSLATE_NOOP("KorvelApp", "%1 is not a file of a project database")},
    {StreamError::ReadingFileHeader, QT_TRANSLATE_NOOP("KorvelApp", "the header of %1 is damaged")},
    {StreamError::VersionNotPresent, QT_TRANSLATE_NOOP("KorvelApp", "%1 does not say which version wrote it")},
    {StreamError::FileDoesNotExist, QT_TRANSLATE_NOOP("KorvelApp", "%1 is missing")},
    {StreamError::UnableToOpenFile, QT_TRANSLATE_NOOP("KorvelApp", "%1 cannot be read")},
    {StreamError::TagMismatch, QT_TRANSLATE_NOOP("KorvelApp", "%1 holds other data where its data should be")},
    {Archive::OutOfMemoryDamage, QT_TRANSLATE_NOOP("KorvelApp", "%1 asks for more memory than there is")},
    {Archive::ForeignObjectDamage, QT_TRANSLATE_NOOP("KorvelApp", "%1 holds data that belongs in another file")},
    {Archive::NotAFileDamage, QT_TRANSLATE_NOOP("KorvelApp", "%1 is not a file")},
    {Archive::NoDataFilesDamage, QT_TRANSLATE_NOOP("KorvelApp", "%1 is its only file: all its data files are missing")},
    {Archive::NewerThanItsDatabaseDamage,
     QT_TRANSLATE_NOOP("KorvelApp", "%1 says a newer version wrote it than the one that saved the project")},
};

// What a refusal says first of a project file whose database does not load, by the code of
// the failure, in words a user reads; which file and what its reader said go in the
// details. Every other code reads as the first.
constexpr DatabaseErrorWords DamageSentences[] = {
    {Archive::ErrorCode::InternalError,
     QT_TRANSLATE_NOOP("KorvelApp", "The project file is damaged: part of its content cannot be read.")},
    {Archive::ErrorCode::ArrayNotPresent,
     QT_TRANSLATE_NOOP("KorvelApp", "The project file is damaged: part of its content is missing.")},
    {Archive::ErrorCode::UnknownArray,
     QT_TRANSLATE_NOOP("KorvelApp", "The project file holds a kind of data that this version does not know.")},
};

QString damageSentence(int32_t code)
{
    for (const DatabaseErrorWords& entry : DamageSentences) {
        if (entry.code == code)
            return QCoreApplication::translate("KorvelApp", entry.words);
    }
    return QCoreApplication::translate("KorvelApp", DamageSentences[0].words);
}

// A database file of a stream version past the newest, named by the load that met it, as
// the damage it is where the project's own header says no newer version saved it.
Archive::archive_exception newerThanItsDatabase(const version_exception& newer)
{
    Archive::archive_exception damage(Archive::ErrorCode::FileOpenError);
    damage.setDamagedFile(QString::fromStdString(newer.file()));
    damage.setDamage(Archive::NewerThanItsDatabaseDamage);
    return damage;
}

// What stays of a file that a refused open found damaged: the open never writes it.
QString fileLeftAsItIs()
{
    return QCoreApplication::translate("KorvelApp", "The file is left as it is.");
}

} // namespace

QString KorvelApp::databaseErrorWords(const Archive::archive_exception& error)
{
    QString words = databaseErrorWords(error.code());
    if (error.damagedFile().isEmpty())
        return words;
    const char* said = QT_TRANSLATE_NOOP("KorvelApp", "%1 cannot be read");
    for (const DamageWords& entry : StreamDamageWords) {
        std::string_view start(entry.damage);
        start = start.substr(0, start.find("%1"));
        if (std::string_view(error.damage()).substr(0, start.size()) == start) {
            said = entry.words;
            break;
        }
    }
    return words + QStringLiteral(": ") + QCoreApplication::translate("KorvelApp", said).arg(error.damagedFile());
}

QString KorvelApp::databaseErrorWords(int32_t code)
{
    for (const DatabaseErrorWords& entry : LoadErrorWords) {
        if (entry.code == code)
            return QCoreApplication::translate("KorvelApp", entry.words);
    }
    return tr("its project database is damaged");
}

bool KorvelApp::savedByANewerVersion(const Archive::LoadParameters& descriptor)
{
    return storedSoftwareVersion(descriptor) > currentSoftwareVersion();
}

bool KorvelApp::isOpenProjectFile(const QString& path) const
{
    return m_project && m_project->databaseId() != Archive::NO_DATABASE && !path.isEmpty()
           && WorkingFolder::sameFile(m_project->filePath(), path);
}

void KorvelApp::refuseFile(const QString& path, const QString& title, const QString& text, const QString& informative,
                           const QString& detailed)
{
    QMessageBox box(activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(text);
    QString words = informative;
    const auto addParagraph = [&words](const QString& paragraph) {
        if (!words.isEmpty())
            words += QStringLiteral("\n\n");
        words += paragraph;
    };
    const bool projectOpen = m_project && m_project->databaseId() != Archive::NO_DATABASE;
    // The refused file is the open project's own: what is open is now its only good copy.
    const bool ownFile = isOpenProjectFile(path);
    // An open project that was never saved has no file at all: what is open is all there is.
    const bool neverSaved = projectOpen && !ownFile && m_project->filePath().isEmpty();
    if (ownFile && QFileInfo(path).isFile()) {
        // Whatever the backup count, a save over the file keeps what the open found there;
        // the file no longer holds what is open, so there is something to save even when
        // nothing was changed since the last save.
        const QDateTime now = QDateTime::currentDateTime();
        m_damagedFile = path;
        // These bytes kept beside it already (a save over them that ended before it wrote)
        // are kept once: that copy is the one Save keeps.
        const QString keptAlready = identicalDamagedCopy(path);
        m_damagedFileBackup = keptAlready.isEmpty() ? damagedFileBackupName(path, now) : keptAlready;
        for (int count = 2; keptAlready.isEmpty() && QFileInfo::exists(m_damagedFileBackup) && count < 1000; ++count)
            m_damagedFileBackup = damagedFileBackupName(path, now, count);
        addParagraph(tr("The project stays open as it was. Save keeps a copy of the file as it was found, named %1 "
                        "beside it, and then writes the project over the file; Save As keeps the project under "
                        "another name or in another folder.")
                         .arg(QFileInfo(m_damagedFileBackup).fileName()));
        setProjectModified(true);
    } else if (ownFile) {
        addParagraph(tr("The project stays open as it was. Save writes it over the file; Save As keeps it under "
                        "another name or in another folder."));
        // The file no longer holds what is open, so there is something to save even when
        // nothing was changed since the last save.
        setProjectModified(true);
    } else if (neverSaved) {
        addParagraph(tr("The project that is open stays open as it was. It has never been saved: Save As keeps it "
                        "in a file."));
    } else if (projectOpen && m_project->isModified()) {
        // The user may have answered the question before the open with Discard.
        addParagraph(tr("The project that is open stays open as it was, with its unsaved changes."));
    } else if (projectOpen) {
        addParagraph(tr("The project that is open stays open as it was."));
    }
    box.setInformativeText(words);
    if (!detailed.isEmpty())
        box.setDetailedText(detailed);
    const bool offerSaveAs = ownFile || neverSaved;
    QPushButton* saveAs = offerSaveAs ? box.addButton(tr("Save As..."), QMessageBox::AcceptRole) : nullptr;
    box.setDefaultButton(box.addButton(offerSaveAs ? QMessageBox::Close : QMessageBox::Ok));
    Korvel::execMessageBox(box);
    // Saved once the open's progress has ended: Save As runs a save of its own.
    m_saveAsAfterOpen = saveAs && box.clickedButton() == saveAs;
}

Archive::LoadParameters KorvelApp::openingDescriptor(ArchiveProject& project, bool isNew, ProgressHandler* progress,
                                                     bool notified)
{
    Archive::LoadParameters descriptor = makeArchiveDescriptor(project.folderPath(), !isNew);
    project.prepareArchiveDescriptor(descriptor, isNew);
    // The working folder is unpacked anew from the project file at every open, and a save
    // syncs the project file it writes: the database's own saves there need not wait for
    // the disk.
    descriptor.scratch = true;
    descriptor.callbacks = notified ? &m_databaseCallbacks : nullptr;
    descriptor.progressHandler = progress;
    return descriptor;
}

void KorvelApp::loadProjectDatabase(ArchiveProject& project, Archive::LoadParameters& descriptor, bool isNew,
                                    Archive::DatabaseId& newId)
{
    newId = createDatabase();
    project.attachDatabase(newId, false);
    Archive::loadDatabase(descriptor, newId);
    if (isNew)
        return;
    project.setProjectUuid(Archive::databaseUuid(newId));
    project.setSavedByVersion(storedSoftwareVersion(descriptor));
}

QString KorvelApp::openCheckProblem(const QString& path, int* systemError)
{
    if (systemError)
        *systemError = 0;
    std::unique_ptr<ArchiveProject> project(createProject(true));
    if (!project)
        return databaseErrorWords(Archive::ErrorCode::InternalError);
    // The file, its header and its packed content, as the open unpacks them.
    const int extracted = project->extract(path, nullptr);
    if (extracted != WorkingFolder::Extracted) {
        if (project->unpackSystemError() != 0) {
            if (systemError)
                *systemError = project->unpackSystemError();
            return WorkingFolder::systemErrorWords(project->unpackSystemError()) + QLatin1Char(' ')
                   + tr("The program unpacks the project into %1 to check it, and it could not write there.")
                         .arg(Korvel::unbrokenPath(QDir::cleanPath(project->workingFolderRoot())));
        }
        if (!project->errorReason().isEmpty())
            return project->errorReason();
        return project->errorText().isEmpty() ? FileArchive::damagedDataReason() : project->errorText();
    }
    Archive::LoadParameters descriptor = openingDescriptor(*project, false, nullptr, false);
    QString problem;
    if (!QFileInfo(descriptor.path).isDir())
        problem = tr("it holds no project database");
    const Archive::DatabaseId currentAtStart = Archive::currentDatabase();
    Archive::DatabaseId probe = Archive::NO_DATABASE;
    // Its database loaded, set up and checked by the open's own steps; what they would ask
    // the user (the backup of an older file) is no part of the check.
    const bool wasChecking = std::exchange(m_checkingOnly, true);
    try {
        if (problem.isEmpty()) {
            loadProjectDatabase(*project, descriptor, false, probe);
            ProgressHandler silent(nullptr, nullptr, nullptr);
            UnshownMessages said;
            if (initialiseProject(*project, descriptor.streamVersionFound, silent, said, nullptr) != Initialised)
                problem = databaseErrorWords(Archive::ErrorCode::InternalError);
        }
    } catch (const Archive::archive_exception& error) {
        problem = databaseErrorWords(error);
    } catch (const version_exception& newer) {
        if (savedByANewerVersion(descriptor))
            problem = tr("it was saved by a newer version, %1").arg(storedSoftwareVersion(descriptor).toString());
        else
            problem = databaseErrorWords(newerThanItsDatabase(newer));
    } catch (const std::exception&) {
        // The file came from outside: whatever its check raised refuses it.
        problem = databaseErrorWords(Archive::ErrorCode::InternalError);
    }
    m_checkingOnly = wasChecking;
    discardOpenDatabase(probe);
    project->attachDatabase(Archive::NO_DATABASE, false);
    // A database made while none was current became the current one.
    if (currentAtStart == Archive::NO_DATABASE && Archive::currentDatabase() != Archive::NO_DATABASE)
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
    project->discardFolder();
    return problem;
}

bool KorvelApp::openProject(const QString& path, ArchiveProjectInitialiser* initialiser, ProgressHandler* progress)
{
    const bool isNew = initialiser != nullptr;
    ProgressHandler silent(nullptr, nullptr, nullptr);
    ProgressHandler& steps = progress ? *progress : silent;
    const QString title = uiText(isNew ? UiText::NewProjectTitle : UiText::OpenProjectTitle);
    steps.beginWeightedStage(isNew ? std::vector<uint64_t>{2, 4, 1, 1} : std::vector<uint64_t>{1, 2, 4, 1, 1}, 1000);
    ProgressStageGuard stage(&steps);
    steps.setText(title);
    steps.setDetailText(QString());

    std::unique_ptr<ArchiveProject> project(createProject(!isNew));
    if (!project)
        return false;
    if (isNew) {
        if (!project->create(initialiser->projectUuid, QString(), progress)) {
            refuseFile(QString(), title, uiText(UiText::CreateFailed), project->errorText());
            return false;
        }
    } else {
        steps.setDetailText(tr("Expanding file..."));
        if (m_project)
            project->setFolderInUse(m_project->folderPath(), m_project->fileLockFolder());
        const int extracted = project->extract(path, progress);
        // Which file, what is wrong with it in words a user reads, and the reader's own
        // reason for whoever looks into it.
        if (extracted == WorkingFolder::ExtractFailed) {
            const QFileInfo file(path);
            // Asked of the file itself: the system's check of the modes answers yes for root,
            // and past other rules of the system, where the open is refused.
            QFile probe(path);
            const bool readable = file.isFile() && probe.open(QIODevice::ReadOnly);
            probe.close();
            if (project->lockNotBroken()) {
                // A good file, held open by a running instance: nothing of it was unpacked.
                refuseFile(path, title, uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path),
                           tr("The project is open in another instance of %1, which still holds its lock: the lock "
                              "could not be broken. Close the project there, then open it here again.")
                               .arg(QCoreApplication::applicationName()),
                           project->errorText());
                return false;
            }
            if (readable && project->newerFormat()) {
                // A good file, only too new: told as the one whose database is newer.
                refuseFile(path, uiText(UiText::CannotOpen),
                           uiText(UiText::SavedByNewerVersion).arg(Korvel::unbrokenPath(path)),
                           tr("Its file format is newer than this version reads: open it with the newer version "
                              "that saved it."),
                           project->errorText());
                return false;
            }
            if (readable && project->unpackSystemError() != 0) {
                // The file was read and found good: this machine could not write out what it
                // holds (a full disk), which the user can put right.
                refuseFile(path, title, uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path),
                           WorkingFolder::systemErrorWords(project->unpackSystemError()) + QLatin1Char('\n')
                               + tr("The program unpacks the project into %1 to open it, and it could not write "
                                    "there.")
                                     .arg(Korvel::unbrokenPath(QDir::cleanPath(project->workingFolderRoot())))
                               + QLatin1Char('\n')
                               + tr("The file is not damaged and is left as it is: it opens once the program can "
                                    "write there."),
                           project->errorText());
                return false;
            }
            QString what = !file.exists() ? tr("The file does not exist.")
                           : file.isDir() ? tr("It is a folder, not a project file.")
                           : !readable    ? tr("The file cannot be read.")
                           : readerFoundTheFileCutShort(project->errorReason())
                               ? tr("The file is cut short or damaged.")
                               : tr("The file is damaged or is not a project.");
            if (readable && !project->errorReason().isEmpty())
                what += QLatin1Char('\n') + tr("The reason: %1.").arg(project->errorReason()) + QLatin1Char('\n')
                        + fileLeftAsItIs();
            // Why the system refused the read, in the words of the open that was refused
            // ("You may not read this file.").
            else if (file.isFile() && !readable && !project->errorText().isEmpty())
                what += QLatin1Char('\n') + project->errorText();
            // The reader's words for a file that ends inside its packed content are its own
            // ("The gzip data end inside a member"); the details say what they mean.
            const QString details = readable && readerFoundTheFileCutShort(project->errorReason())
                                        ? tr("%1 ends before its content does, so it was cut short.")
                                              .arg(file.fileName())
                                        : project->errorText();
            refuseFile(path, title, uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path),
                       what, details);
        }
        if (extracted != WorkingFolder::Extracted)
            return false;
        steps.advance(1);
    }

    MessageBoxMessageHandler handler(title, QString());
    Archive::LoadParameters descriptor = openingDescriptor(*project, isNew, progress, true);
    const Archive::DatabaseId currentAtStart = Archive::currentDatabase();
    const Archive::DatabaseId previousDatabase = m_project ? m_project->databaseId() : Archive::NO_DATABASE;

    Archive::DatabaseId newId = Archive::NO_DATABASE;
    // Before the previous project is closed, a failure leaves it open and untouched, and
    // nothing of what this open unpacked.
    auto cleanUp = [&] {
        discardOpenDatabase(newId);
        if (currentAtStart == Archive::NO_DATABASE && Archive::currentDatabase() != Archive::NO_DATABASE)
            Archive::setCurrentDatabase(Archive::NO_DATABASE);
        if (!isNew)
            project->discardFolder();
        project.reset();
    };

    bool modifiedAfterOpen = false;
    // A database that does not load: the open is refused as for a damaged file.
    const auto refuseDamagedDatabase = [&](const Archive::archive_exception& error) {
        // What the open unpacked goes, and an earlier run's folder of the file is back in its
        // place, before the user reads why: nothing stays aside while the box is up.
        cleanUp();
        if (isNew) {
            showArchiveError(title, uiText(UiText::CreateFailed), error);
        } else {
            const QString text = uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path);
            handler.setText(text);
            if (!handleOpenError(descriptor, error, handler)) {
                // The user's words first; the file of the database and its reader's text are
                // for whoever looks into it.
                QString details = tr("The reason: %1.").arg(databaseErrorWords(error)) + QLatin1Char('\n')
                                  + archiveErrorDetails(error);
                if (!error.damage().empty())
                    details += QLatin1Char('\n') + error.damagedFile() + QStringLiteral(": ")
                               + QString::fromStdString(error.damage());
                refuseFile(path, title, text, damageSentence(error.code()) + QLatin1Char(' ') + fileLeftAsItIs(),
                           details);
            }
            if (!isOpenProjectFile(path))
                removeRecentFile(path);
        }
        return false;
    };
    try {
        steps.setDetailText(tr("Opening database..."));
        loadProjectDatabase(*project, descriptor, isNew, newId);

        if (isNew) {
            Archive::setDatabaseUuid(initialiser->projectUuid, newId);
            project->setProjectUuid(initialiser->projectUuid);
            project->setSavedByVersion(currentSoftwareVersion());
        } else {
            if (descriptor.streamVersionFound != currentArchiveVersion()) {
                if (!offerBackup(path, project->savedByVersion(), project->workingFolderRoot())) {
                    cleanUp();
                    return false;
                }
                modifiedAfterOpen = true;
            }
        }
    } catch (const Archive::archive_exception& error) {
        return refuseDamagedDatabase(error);
    } catch (const version_exception& newer) {
        // A file of the database newer than the version its header says saved the project:
        // no program wrote both, so it is damage, said as damage.
        if (!isNew && !savedByANewerVersion(descriptor))
            return refuseDamagedDatabase(newerThanItsDatabase(newer));
        cleanUp();
        refuseFile(path, uiText(UiText::CannotOpen),
                   uiText(UiText::SavedByNewerVersion).arg(Korvel::unbrokenPath(path)),
                   tr("You must use version %1 or later to open it.").arg(storedSoftwareVersion(descriptor).toString()));
        if (!isOpenProjectFile(path))
            removeRecentFile(path);
        return false;
    } catch (const std::exception& error) {
        // The file is outside input: nothing it makes the open raise goes past the open,
        // which refuses it as every damaged file, the open project as it was.
        cleanUp();
        if (isNew) {
            refuseFile(QString(), title, uiText(UiText::CreateFailed), QString::fromLocal8Bit(error.what()));
        } else {
            refuseFile(path, title, uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path),
                       damageSentence(Archive::ErrorCode::InternalError) + QLatin1Char(' ') + fileLeftAsItIs(),
                       tr("The reason: %1.").arg(databaseErrorWords(Archive::ErrorCode::InternalError))
                           + QLatin1Char('\n') + QString::fromLocal8Bit(error.what()));
            if (!isOpenProjectFile(path))
                removeRecentFile(path);
        }
        return false;
    }

    steps.advance(1);
    handler.setText(uiText(UiText::ValidationFailed));
    // A file's database that loads and then fails its set-up is refused as damaged, once
    // what the open unpacked is gone; a new project's failure is reported as it comes.
    QString notInitialised;
    const int initialised = initialiseProject(*project, descriptor.streamVersionFound, steps, handler, initialiser,
                                              isNew ? nullptr : &notInitialised);
    if (initialised != Initialised) {
        cleanUp();
        if (!isNew && initialised == InitialiseFailed) {
            refuseFile(path, title, uiText(UiText::OpenFailed) + QStringLiteral(": ") + Korvel::unbrokenPath(path),
                       tr("The project file is damaged: parts of its content do not fit together.") + QLatin1Char(' ')
                           + fileLeftAsItIs(),
                       uiText(UiText::ValidationFailed) + QLatin1Char('\n') + notInitialised);
            if (!isOpenProjectFile(path))
                removeRecentFile(path);
        }
        return false;
    }

    steps.advance(1);
    if (m_project && m_project->databaseId() != Archive::NO_DATABASE) {
        steps.setText(uiText(UiText::ClosingPreviousProject));
        steps.setDetailText(QString());
        const ProgressTextFreeze freeze(steps);
        closeProject(steps);
    }

    setProject(std::move(project));
    // Opened beside the folder of the same file (it was open here, or was never saved
    // before): the lock that another instance opening the file finds is taken once the
    // project that held it has let go of it.
    if (!isNew)
        m_project->holdFileLock(path);
    addRecentFile(path);
    emit projectPathChanged(path);

    steps.advance(1);
    std::exception_ptr notActivated;
    const int activated = activateCurrentProject(newId, steps, &notActivated);
    if (activated == 0) {
        // Notifiers of the failed activation go before their database does.
        deleteTransponders();
        discardOpenDatabase(newId);
        if (currentAtStart == Archive::NO_DATABASE && Archive::currentDatabase() != Archive::NO_DATABASE)
            Archive::setCurrentDatabase(Archive::NO_DATABASE);
        if (!isNew)
            m_project->discardFolder();
        setProject(nullptr);
        // Said once nothing of the open is left aside.
        showActivationFailure(notActivated);
    } else if (activated == 2) {
        modifiedAfterOpen = true;
    }

    const Archive::DatabaseId openId = m_project ? m_project->databaseId() : Archive::NO_DATABASE;
    if (openId != previousDatabase) {
        enableProjectActions(openId != Archive::NO_DATABASE);
        setCurrentDatabase(openId);
    }

    // The file was read and taken whole: the rest of an earlier run's folder of it (its
    // database, tens of megabytes) goes on a worker.
    if (m_project && !isNew)
        m_project->removeEarlierFolder();

    const bool modified = m_project && modifiedAfterOpen;
    // What loading, initialising and activating an unchanged file committed, they commit
    // again on every open of it: a Save with nothing else changed leaves the file alone.
    if (m_project && !isNew && !modified)
        Archive::deferUnsavedChanges(m_project->databaseId());
    if (m_project)
        m_project->setModified(modified);
    announceModified(modified);
    return m_project != nullptr;
}

int KorvelApp::initialiseProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler& progress,
                                 MessageHandler& handler, ArchiveProjectInitialiser* initialiser, QString* failure)
{
    try {
        Archive::EditContext context(project.databaseId());
        initialiseDatabase(project.databaseId());
        if (initialiser)
            initialiseNewProject(project.databaseId(), *initialiser);
        const int upgraded = upgradeProject(project, archiveVersion, progress, handler);
        if (upgraded != 0)
            return upgraded;
        context.commit();
        return Initialised;
    } catch (const std::exception& error) {
        // An archive_exception, or what the project's data made an upgrade raise.
        const auto* archiveError = dynamic_cast<const Archive::archive_exception*>(&error);
        if (failure)
            *failure = archiveError ? archiveErrorDetails(*archiveError) : QString::fromLocal8Bit(error.what());
        else
            handler.report(QString::fromLatin1(error.what()));
        return InitialiseFailed;
    }
}

int KorvelApp::activateCurrentProject(Archive::DatabaseId databaseId, ProgressHandler& progress,
                                      std::exception_ptr* failure)
{
    try {
        Archive::setCurrentDatabase(databaseId);
        projectLocationChanged(m_project->folderPath(), Archive::databaseUuid(Archive::CURRENT_DATABASE));
        const bool changed = activateProject(m_project->databaseId(), progress);
        hookArchiveSignals();
        return changed ? 2 : 1;
    } catch (const std::exception&) {
        // What the application attached before the failure (threads, caches) must let go
        // while the database it works on still exists; the database is discarded next.
        try {
            deactivateProject(databaseId, progress);
        } catch (const std::exception& second) {
            qWarning("Detaching the project that failed to open failed too: %s", second.what());
        }
        if (failure)
            *failure = std::current_exception();
        else
            showActivationFailure(std::current_exception());
        return 0;
    }
}

void KorvelApp::showActivationFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const Archive::archive_exception& archiveError) {
        showArchiveError(tr("Error"), uiText(UiText::OpeningError), archiveError);
    } catch (const std::exception& error) {
        // What the project's data made its activation raise.
        QMessageBox box(activeWindow());
        box.setWindowTitle(tr("Error"));
        box.setText(uiText(UiText::OpeningError));
        box.setInformativeText(QString::fromLocal8Bit(error.what()));
        Korvel::execMessageBox(box);
    }
}

bool KorvelApp::onNewProject()
{
    if (m_busy.isLocked())
        return false;
    ScopeLockableLocker busy(m_busy);
    if (!confirmSaveChanges())
        return false;
    const std::unique_ptr<ArchiveProjectInitialiser> initialiser(createProjectInitialiser());
    if (!initialiser)
        return false;
    bool ok = false;
    m_saveAsAfterOpen = false;
    {
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        ok = openProject(QString(), initialiser.get(), progress.get());
    }
    if (!ok) {
        saveAsAfterRefusedOpen();
        return false;
    }
    // A new project starts modified: it has never been saved.
    setProjectModified(true);
    // Finished as an opened file is, once its progress is gone: the window shows it as it
    // shows every project it opens.
    finishOpen();
    return true;
}

bool KorvelApp::onOpenProject()
{
    if (m_busy.isLocked())
        return false;
    ScopeLockableLocker busy(m_busy);
    if (!confirmSaveChanges())
        return false;
    const QString path = chooseProjectToOpen();
    if (path.isEmpty())
        return false;
    return openFile(path);
}

bool KorvelApp::onOpenRecentProject(const QString& path)
{
    if (m_busy.isLocked())
        return false;
    ScopeLockableLocker busy(m_busy);
    const int same = revertIfOpen(path, false);
    if (same == 0 || (same == 2 && !confirmSaveChanges()))
        return false;
    return openFile(path);
}

bool KorvelApp::openFile(const QString& path)
{
    m_saveAsAfterOpen = false;
    bool opened = false;
    {
        const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
        opened = openProject(path, nullptr, progress.get());
    }
    if (opened)
        finishOpen();
    else
        saveAsAfterRefusedOpen();
    return opened;
}

void KorvelApp::saveAsAfterRefusedOpen()
{
    if (!std::exchange(m_saveAsAfterOpen, false))
        return;
    // A project without a file gets one as its first save does; the open project's own
    // refused file is left as it is, the project saved as a new file.
    if (m_project && m_project->filePath().isEmpty())
        saveProject();
    else
        saveProjectAsNew();
}

void KorvelApp::finishOpen()
{
    // The recent files changed; left to the event loop, the settings' write (and its wait
    // for the disk) would be the first thing the user's next action waits for.
    VersionedSettings::instance().settings().sync();
}

int KorvelApp::revertIfOpen(const QString& path, bool quiet)
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return 2;
    if (path != m_project->filePath())
        return 2;
    if (!quiet) {
        // What an editor holds apart from the project until it is committed goes with the
        // project the file replaces: it is asked about first, as before every close, and
        // not dropped unasked.
        commitTypedInput();
        if (!settleOpenEdits())
            return 0;
        // Nothing changed since the file was opened or saved: opening it again loses
        // nothing, and asks nothing.
        if (!m_project->isModified())
            return 1;
        QMessageBox box(activeWindow());
        box.setWindowTitle(uiText(UiText::RevertTitle));
        box.setText(uiText(UiText::RevertQuestion).arg(Korvel::unbrokenPath(path)));
        QPushButton* lose = box.addButton(tr("Lose Changes"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        Korvel::execMessageBox(box);
        if (box.clickedButton() != lose)
            return 0;
    }
    // The open closes the project only once it has found the file good: a file damaged
    // since it was opened leaves the project as it is.
    return 1;
}

bool KorvelApp::settleOpenEdits()
{
    return true;
}

void KorvelApp::commitTypedInput()
{
    // The fields commit on losing the focus (editingFinished): the focus leaves and comes
    // back, unless what it left went with the commit (a page rebuilt by it). Only a field
    // that takes typing: the plan or a list is left alone.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const auto* combo = qobject_cast<const QComboBox*>(focused.data());
    if (!focused
        || !(qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused)
             || (combo && combo->isEditable())))
        return;
    focused->clearFocus();
    if (focused && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

bool KorvelApp::confirmSaveChanges()
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return true;
    commitTypedInput();
    if (!settleOpenEdits())
        return false;
    if (!m_project->isModified())
        return true;
    QMessageBox box(activeWindow());
    box.setWindowTitle(uiText(UiText::ModifiedTitle));
    box.setText(uiText(UiText::ModifiedQuestion));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    Korvel::execMessageBox(box);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        return saveProject();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool KorvelApp::canCloseProject()
{
    if (!m_project || m_project->databaseId() == Archive::NO_DATABASE)
        return true;
    if (!confirmSaveChanges())
        return false;
    const std::unique_ptr<ProgressHandler> progress = createProgressHandler();
    progress->setText(uiText(UiText::CloseProjectAction));
    progress->beginStage(1, 1000);
    closeProject(*progress);
    progress->endStage();
    enableProjectActions(false);
    setCurrentDatabase(Archive::NO_DATABASE);
    return true;
}

void KorvelApp::closeProject(ProgressHandler& progress)
{
    if (!m_project)
        return;
    deleteTransponders();
    const Archive::DatabaseId databaseId = m_project->databaseId();
    if (databaseId != Archive::NO_DATABASE) {
        deactivateProject(databaseId, progress);
        projectLocationChanged(QString(), QUuid());
        discardOpenDatabase(databaseId);
        try {
            Archive::setCurrentDatabase(Archive::NO_DATABASE);
        } catch (const Archive::archive_exception&) {
        }
    }
    setProject(nullptr);
    announceModified(false);
}

bool KorvelApp::onExit()
{
    if (!canCloseProject())
        return false;
    QCoreApplication::exit(0);
    return true;
}

bool KorvelApp::offerBackup(const QString& path, const SoftwareVersion& storedVersion, const QString& workingFolderRoot)
{
    QMessageBox box(activeWindow());
    box.setWindowTitle(tr("Save a backup"));
    box.setText(uiText(UiText::SavedByOldVersion).arg(path, storedVersion.toString(false)));
    box.setInformativeText(tr("Do you want to save a backup of the current file before making any changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
    Korvel::execMessageBox(box);
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Ignore)
        return true;
    if (answer != QMessageBox::Save)
        return false;

    const QFileInfo info(path);
    const QString defaultName = info.completeBaseName() + QStringLiteral(".bck_") + storedVersion.toString(false) +
                                QLatin1Char('.') + projectFileExtension();
    // The same file under another name (a link, "..", a hard link) is the same file.
    const auto sameFile = [](const QString& one, const QString& other) { return WorkingFolder::sameFile(one, other); };
    for (;;) {
        int result = Korvel::SaveFileCancelled;
        // The chosen file is replaced only by a complete copy, never removed first; whether
        // it may be is asked once it was found free.
        const QString target = Korvel::getSaveFileName(
            activeWindow(), uiText(UiText::ChooseProjectLocation), uiText(UiText::ProjectFileType),
            projectFileExtension(), defaultName, projectLocation(), 0, &result);
        if (result == Korvel::SaveFileCancelled)
            return false;
        if (result != Korvel::SaveFileChosen)
            continue;
        // Where no project file may go, the program would remove the backup; over the file
        // being opened it would be no backup at all, and over the open project's file it
        // would take the place of that project's last save.
        QString what = workingFolderNamed();
        QString why = workingFolderRefusal(target, workingFolderRoot);
        if (why.isEmpty() && (sameFile(target, path) || (m_project && sameFile(target, m_project->filePath())))) {
            what = tr("The backup cannot be saved as %1.").arg(Korvel::unbrokenPath(target));
            why = sameFile(target, path) ? tr("It is the file being opened: its backup must be another file.")
                                         : tr("It is the file of the project that is open.");
        }
        // Nor over a file another instance holds open: its next save would write over the
        // backup, and the backup over its file.
        if (why.isEmpty() && fileHeldByAnInstance(target, false)) {
            what = tr("The backup cannot be saved as %1.").arg(Korvel::unbrokenPath(target));
            why = heldFileReason();
        }
        if (why.isEmpty() && QFileInfo::exists(target)
            && Korvel::askOverwrite(target, false, activeWindow()) != Korvel::Overwrite)
            continue;
        if (why.isEmpty()) {
            QString failure;
            if (copyFileReplacing(path, target, &failure))
                return true;
            what = tr("The backup %1 could not be written.").arg(Korvel::unbrokenPath(target));
            why = failure;
        }
        QMessageBox refused(activeWindow());
        refused.setIcon(QMessageBox::Warning);
        refused.setWindowTitle(tr("Save a backup"));
        refused.setText(what);
        refused.setInformativeText(why + QLatin1Char('\n') + tr("Choose another place for the backup."));
        refused.setStandardButtons(QMessageBox::Ok);
        Korvel::execMessageBox(refused);
    }
}
