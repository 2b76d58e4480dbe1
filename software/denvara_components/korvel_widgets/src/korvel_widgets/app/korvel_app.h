#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <exception>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUuid>

#include "archive/archive_ids.h"
#include "archive/load_parameters.h"
#include "core/software_version.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "os/scope_lockable.h"

class ArchiveProject;
class ArchiveProjectInitialiser;
class MessageHandler;
class PersistentRecentFiles;
class ProgressHandler;
class QAction;

namespace Archive {
class archive_exception;
class ArrayChangeSignal;
class ArrayTransponder;
class ObjectChangeSignal;
class ObjectTransponder;
} // namespace Archive

// A function to run on the GUI thread, posted to the application by any thread. With a
// promise attached, the sender can wait on the matching future until it has run.
class RunOnMainEvent : public QEvent
{
public:
    explicit RunOnMainEvent(std::function<void()> function, std::promise<void>* promise = nullptr)
        : QEvent(eventType()), function(std::move(function)), promise(promise)
    {
    }
    static QEvent::Type eventType();

    std::function<void()> function;
    std::promise<void>* promise;
};

// A project file to open, posted to the application (start-up, the shell, other threads).
class FileOpenedEvent : public QEvent
{
public:
    explicit FileOpenedEvent(const QString& path) : QEvent(eventType()), path(path) {}
    static QEvent::Type eventType();

    QString path;
};

// The framework's application class. It owns the one open project document, the file
// actions, the process-wide command hooks, the database callbacks and the change
// notifiers the application asks for, and runs New, Open, Save, Save As New, Archive,
// Close and Exit. Every application-specific step is a virtual hook with a neutral
// default; the program's application class fills them.
class KorvelApp : public QApplication
{
    Q_OBJECT

public:
    // One change notifier the application wants: a whole array (object INVALID_OBJECT)
    // or one object, delivered to a slot of the application or to a handler.
    struct TransponderRegistration
    {
        TransponderRegistration(Archive::ArrayId array, std::function<void(const Archive::ArrayChangeSignal&)> handler)
            : arrayHandler(std::move(handler)), array(array)
        {
        }
        TransponderRegistration(Archive::ArrayId array, Archive::ObjectId object,
                                std::function<void(const Archive::ObjectChangeSignal&)> handler)
            : objectHandler(std::move(handler)), array(array), object(object)
        {
        }

        // A normalised slot signature of the application object, as SLOT() gives it, or null.
        const char* slotSignature = nullptr;
        std::function<void(const Archive::ArrayChangeSignal&)> arrayHandler;
        std::function<void(const Archive::ObjectChangeSignal&)> objectHandler;
        Archive::ArrayId array;
        Archive::ObjectId object = Archive::INVALID_OBJECT;
    };

    // The texts of the file actions and of the dialogs and messages of opening and saving
    // a project, as uiText gives them.
    enum class UiText
    {
        NewProjectAction = 0,
        OpenProjectAction = 1,
        SaveProjectAction = 2,
        SaveProjectAsNewAction = 3,
        ArchiveProjectAction = 4,
        CloseProjectAction = 5,
        ChooseProjectToOpen = 6,
        ProjectFileType = 7,
        NewProjectTitle = 8,
        OpenProjectTitle = 9,
        CreateFailed = 10,
        OpenFailed = 11,
        CannotOpen = 12,
        SavedByNewerVersion = 13,
        ValidationFailed = 14,
        OpeningError = 15,
        ClosingPreviousProject = 16,
        ChooseProjectLocation = 17,
        SaveFailed = 18,
        SaveError = 19,
        ChooseArchiveLocation = 20,
        ArchiveFileType = 21,
        ModifiedTitle = 22,
        ModifiedQuestion = 23,
        RevertTitle = 24,
        RevertQuestion = 25,
        SavedByOldVersion = 26,
        SavingProjectData = 27,
        AboutAction = 28,
    };

    // What a save is for, as prepareSave receives it.
    enum SaveKind { SaveKindSave = 0, SaveKindSaveAsNew = 1, SaveKindArchive = 2 };

    KorvelApp(int& argc, char** argv);
    ~KorvelApp() override;

    // The file actions, made by the constructor with the application as parent.
    // The keys of a file action's standard key on this platform; Save As, which some
    // platform themes leave without a key, has Ctrl+Shift+S there.
    static QList<QKeySequence> fileActionShortcuts(QKeySequence::StandardKey key);

    static QAction* newAction;
    static QAction* openAction;
    static QAction* saveAction;
    static QAction* saveAsNewAction;
    static QAction* archiveAction;
    static QAction* closeAction;
    static QAction* exitAction;
    static QAction* preferencesAction;
    static QAction* aboutAction;
    static QAction* helpAction;

    // --- Hooks of the application ---------------------------------------------------------
    virtual void onModifiedChanged(bool modified);
    virtual QString uiText(UiText kind) const;
    virtual ProgressHandler& defaultProgressHandler();
    virtual std::unique_ptr<ProgressHandler> createProgressHandler();
    virtual const QString& projectFileExtension() const = 0;
    virtual QString archiveSuffix() const;
    virtual void launch(ProgressHandler& progress);
    // Null cancels New.
    virtual ArchiveProjectInitialiser* createProjectInitialiser();
    virtual ArchiveProject* createProject(bool forFile) = 0;
    virtual Archive::LoadParameters makeArchiveDescriptor(const QString& workingFolder, bool existing) = 0;
    virtual Archive::DatabaseId createDatabase() = 0;
    // Why the project file at path would not open as openProject opens it, in words a user
    // reads that follow "is not a project that can be opened:": the open's own steps, its
    // header read, its packed content unpacked, its database loaded, set up and checked
    // (initialiseProject); empty when it opens. What the open would ask the user is not
    // asked. Nothing of the check stays: the open project, the current database and the
    // folders of the projects are as they were. When the check could not be made because this
    // machine could not write the unpacked content (a full disk), systemError, where given,
    // takes the system's error number and the words say so: the file itself may be good.
    QString openCheckProblem(const QString& path, int* systemError = nullptr);
    // While openCheckProblem runs the open's steps: warnings that would not stop the open
    // are for the open itself to show.
    bool isCheckingOnly() const { return m_checkingOnly; }
    // True: the error was handled (no message box).
    virtual bool handleOpenError(const Archive::LoadParameters& descriptor, const Archive::archive_exception& error,
                                 MessageHandler& handler);
    virtual SoftwareVersion storedSoftwareVersion(const Archive::LoadParameters& descriptor) = 0;
    // Whether the loaded database's header says a newer version than this one saved it: a
    // database file of a newer stream version is then the newer version's, else damage.
    bool savedByANewerVersion(const Archive::LoadParameters& descriptor);
    virtual uint16_t currentArchiveVersion() const = 0;
    virtual int backupCount() const;
    // Empty when cancelled.
    virtual QString chooseProjectToOpen();
    virtual QString suggestedSaveAsPath();
    virtual void saveDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                      Archive::DatabaseId databaseId);
    // -1 makes the archive fail.
    virtual Archive::DatabaseId copyDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                                     MessageHandler& handler);
    virtual const QList<TransponderRegistration>& transponderRegistrations() = 0;
    virtual void initialiseDatabase(Archive::DatabaseId databaseId);
    virtual void initialiseNewProject(Archive::DatabaseId databaseId, ArchiveProjectInitialiser& initialiser);
    // 0 success.
    virtual int upgradeProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler& progress,
                               MessageHandler& handler);
    virtual void waitForBackgroundTasks(ProgressHandler& progress);
    virtual void resumeBackgroundTasks(bool saved);
    virtual void beforeArchive(ProgressHandler& progress);
    virtual void afterArchive(bool ok);
    virtual void beforeProjectSwap();
    virtual void afterProjectSwap();
    // False stops the save.
    virtual bool prepareSave(int kind, const QString& path, ArchiveProject& project, MessageHandler& handler);
    // Before the project's save question whenever the open project is to close (Close,
    // Exit, New, Open, a file handed to the program): an edit the application holds apart
    // from the project until the user commits it is committed or dropped as the user
    // answers, so that the question and the save see its outcome. False keeps the project
    // open (the user kept the edit).
    virtual bool settleOpenEdits();
    virtual void projectLocationChanged(const QString& workingFolder, const QUuid& projectUuid);
    // True when activation changed the project, which is then marked modified.
    virtual bool activateProject(Archive::DatabaseId databaseId, ProgressHandler& progress);
    virtual void deactivateProject(Archive::DatabaseId databaseId, ProgressHandler& progress);
    // -1 for none.
    virtual void setCurrentDatabase(Archive::DatabaseId databaseId);
    // Once a project file has opened, or a new project has been made, and its progress is
    // gone, before the open returns:
    // what the open left for the event loop's next turn, done now (the settings it changed
    // written), so that the user's first action after the open waits for none of it.
    // Subclasses that show the project also lay out and paint it here.
    virtual void finishOpen();
    // After every commit of the project database, on the GUI thread: at once after the GUI
    // thread's own commits; for the commits of other threads once the event loop gets to
    // them, once for all those it finds queued.
    Q_INVOKABLE virtual void onArchiveEdit();

    // --- The framework's own operations ---------------------------------------------------
    void onLaunched(ProgressHandler& progress);
    bool event(QEvent* event) override;
    void hookArchiveSignals();
    void retranslateActions();

    const QString& projectFilePath() const;
    const QString& workingFolderPath() const;
    ArchiveProject* project() const { return m_project.get(); }
    PersistentRecentFiles* recentFiles() const { return m_recentFiles; }
    bool isLaunched() const { return m_launched; }
    const Archive::DatabaseCallbacks& databaseCallbacks() const { return m_databaseCallbacks; }
    void setProjectModified(bool modified);
    void showArchiveError(const QString& title, const QString& text, const Archive::archive_exception& error);
    // The informative text of an archive error: its message and the ids concerned.
    static QString archiveErrorDetails(const Archive::archive_exception& error);
    // Where every project file dialog starts: "File/LastProject", else the documents folder.
    static Korvel::FileDialogLocation projectLocation();

    // Opening and closing.
    bool openProject(const QString& path, ArchiveProjectInitialiser* initialiser, ProgressHandler* progress);
    bool onNewProject();
    bool onOpenProject();
    bool onOpenRecentProject(const QString& path);
    bool canCloseProject();
    bool onExit();
    void closeProject(ProgressHandler& progress);
    bool confirmSaveChanges();
    // A value typed into the focused field and not yet committed (no Return, Tab or click
    // elsewhere yet) is committed as leaving the field commits it, and the field keeps the
    // focus: every save, and the question before the project closes, sees what was typed.
    static void commitTypedInput();
    // 0 cancelled, 1 the open project is that file (its open edits settled as the user
    // answered, settleOpenEdits, and it had no changes or the user agreed to lose them), 2
    // not the open project. Nothing is closed: the open that follows closes the project
    // once it has found the file good.
    int revertIfOpen(const QString& path, bool quiet);
    // Opens the file with a progress of its own, then finishes it (finishOpen); a refusal
    // that the user answered with Save As saves the project so once the open has ended.
    bool openFile(const QString& path);
    // The Save As the user chose on the refusal of an open (m_saveAsAfterOpen), once the
    // open's progress has ended: a first save for a project without a file, else Save As New.
    void saveAsAfterRefusedOpen();
    // Whether path is the file of the open project.
    bool isOpenProjectFile(const QString& path) const;
    // What is wrong with a database whose load failed with the code, in words that follow
    // "The reason:" ("a part of its project database is damaged").
    static QString databaseErrorWords(int32_t code);
    // The same, followed by which file of the database was damaged and how, where the
    // failure says ("...: scenes.dolk ends before its content does, so it was cut short").
    static QString databaseErrorWords(const Archive::archive_exception& error);
    // Offers to keep a copy of the file at path, which an older version saved, before the
    // open changes what it holds; false when the user cancelled the open. The copy is never
    // put where a project file may not go (workingFolderRefusal, under the root of the
    // folders where the opening project is unpacked), nor over the file being opened or the
    // open project's file; a copy that fails says why, and the user chooses again.
    bool offerBackup(const QString& path, const SoftwareVersion& storedVersion, const QString& workingFolderRoot);
    // What initialiseProject answers; any other value is upgradeProject's.
    enum InitialiseResult
    {
        Initialised = 0,
        // An archive error was reported.
        InitialiseFailed = 1,
    };
    // failure, when given, receives what went wrong instead of its report to the handler.
    int initialiseProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler& progress,
                          MessageHandler& handler, ArchiveProjectInitialiser* initialiser,
                          QString* failure = nullptr);
    // 0 failed, 1 activated, 2 activated and changed. A failure is reported, unless failure
    // is given: it then receives what was raised, for showActivationFailure once the caller
    // has cleaned up.
    int activateCurrentProject(Archive::DatabaseId databaseId, ProgressHandler& progress,
                               std::exception_ptr* failure = nullptr);
    // The message of a failed activation (what activateCurrentProject received).
    void showActivationFailure(const std::exception_ptr& failure);

    // Saving.
    bool saveProject();
    // True when the project was saved under the chosen file.
    bool saveProjectAsNew();
    // A save to the file failed for the reason: names the file and offers Save As; true
    // when the project was saved that way.
    bool offerSaveAs(const QString& path, const QString& reason);
    // As offerSaveAs, for a save whose what (the file or the folder that could not be
    // written, in a sentence) is given.
    bool offerSaveAsAfter(const QString& what, const QString& reason);
    // Why a project file may not be saved at path: a folder under the working folder root,
    // which the program removes when the project it holds is closed or ages out; empty
    // anywhere else.
    QString workingFolderRefusal(const QString& path) const;
    // As workingFolderRefusal, under the given root of working folders.
    static QString workingFolderRefusal(const QString& path, const QString& root);
    // Why a save failed when the disk refused the database's write into the folder the
    // program keeps the open project in (error the system's number, as
    // Archive::lastSaveSystemError gives it; workingFolderRoot where those folders are): the
    // reason in words, that place, and that nothing was saved.
    static QString refusedSaveText(int error, const QString& workingFolderRoot);
    // The sentence that says the folder chosen for a project file is no place for one.
    static QString workingFolderNamed();
    // Whether a running instance of the program has a project of the file at path open and
    // holds its lock; this instance too with thisInstanceToo. No save, copy, download or
    // other road writes over such a file but the Save of the project that holds it.
    bool fileHeldByAnInstance(const QString& path, bool thisInstanceToo);
    // Why a file that another instance holds is not written over, in a sentence.
    static QString heldFileReason();
    // The same, naming the file: "The file ... could not be written." and the reason.
    static QString heldFileRefusal(const QString& path);
    // Save As New's save of the copy to the path; a file that could not be written leaves
    // its reason in writeFailure. heldElsewhere, when given, learns that another instance
    // held the file when the copy took its lock (nothing was written then).
    bool saveAsNewCopy(std::unique_ptr<ArchiveProject> copy, const QString& path, QString& writeFailure,
                       bool* heldElsewhere = nullptr);
    void onArchiveProject();
    // With writeFailure given, a file that could not be written leaves its reason there
    // instead of reporting it, for the caller to offer another place; with heldElsewhere
    // given, so does a file that another instance held when the copy took its lock.
    bool saveProjectCopy(ArchiveProject& project, const QString& path, bool copyDatabase, ProgressHandler* progress,
                         MessageHandler& handler, QString* writeFailure = nullptr, bool* heldElsewhere = nullptr);
    // Keeps the project file's present content under a new backup name beside it (the
    // file itself stays until the new one replaces it); empty when none was made.
    QString moveToBackup();
    // Removes the oldest timestamped backups of path until fewer than keep remain.
    void pruneBackups(const QString& path, int keep);
    // The backup name of a file at a time: Hall.ext at 14:05:09 on 2 March 2025 gives
    // Hall_bak_2025-03-02_14-05-09.ext; a count above 1 is added after the time.
    static QString backupFileName(const QString& path, const QDateTime& time, int count = 1);
    // The name beside a project file found damaged under which a save over it first keeps
    // the damaged bytes: Hall.ext found so at 14:05:09 on 2 March 2025 gives
    // Hall_damaged_2025-03-02_14-05-09.ext (never one the rotation of backups removes); a
    // count above 1 is added after the time.
    static QString damagedFileBackupName(const QString& path, const QDateTime& time, int count = 1);
    // Before a save writes over path when it is the file an open found damaged: its bytes
    // are kept under the name the refusal gave, whatever the backup count. The copy's path,
    // empty when nothing was kept. A copy beside it that holds the same bytes already (an
    // earlier save over them, or one ended before it wrote) is the one kept: nothing is made,
    // and keptBefore says so.
    QString keepDamagedFile(const QString& path, bool* keptBefore = nullptr);
    // The copy beside path, under a name damagedFileBackupName gives, that holds the bytes
    // path holds (preferred, when it does, is looked at first); empty when there is none.
    static QString identicalDamagedCopy(const QString& path, const QString& preferred = QString());
    // Called by Save right after the bytes of the damaged file were kept, before the file is
    // written: a test ends the process there.
    static std::function<void()> afterDamagedFileKeptForTesting;
    // Writes a complete copy of source under a temporary name and only then puts it in
    // place of target, so an existing target is never lost to a failed copy. A failure
    // leaves its reason in words in failure, when given.
    static bool copyFileReplacing(const QString& source, const QString& target, QString* failure = nullptr);

signals:
    void projectPathChanged(QString path);
    void projectVersionChanged(SoftwareVersion version);
    void projectModifiedChanged(bool modified);
    void saveOperationCompleted();

private:
    void setProject(std::unique_ptr<ArchiveProject> project);
    void deleteTransponders();
    void enableProjectActions(bool enabled);
    void announceModified(bool modified);
    void afterSaveSucceeded(const QString& path);
    // The message of a save stopped by the database's error: the disk's reason in words
    // when the disk refused the write, else the error as showArchiveError gives it.
    void showSaveError(const QString& title, const Archive::archive_exception& error);
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);
    // The descriptor with which the open loads the database of the project's working folder;
    // notified: the database tells the application of its commits.
    Archive::LoadParameters openingDescriptor(ArchiveProject& project, bool isNew, ProgressHandler* progress,
                                              bool notified);
    // Makes the project's database (newId) and loads it as the descriptor says; an opened
    // file's database gives the project its UUID and the version that saved it. Raises what
    // the load raises.
    void loadProjectDatabase(ArchiveProject& project, Archive::LoadParameters& descriptor, bool isNew,
                             Archive::DatabaseId& newId);
    bool handleFileOpened(const QString& path);
    // The message that refuses the file at path to open; when it is the open project's
    // own file, or the open project has never been saved, it says the project stays open
    // and offers Save As (m_saveAsAfterOpen); an open project with unsaved changes is said
    // to stay open with them.
    void refuseFile(const QString& path, const QString& title, const QString& text, const QString& informative,
                    const QString& detailed = QString());

    Archive::DatabaseCallbacks m_databaseCallbacks;
    std::map<Archive::ArrayId, std::unique_ptr<Archive::ArrayTransponder>> m_arrayTransponders;
    std::map<std::tuple<Archive::DatabaseId, Archive::ArrayId, Archive::ObjectId>,
             std::unique_ptr<Archive::ObjectTransponder>>
        m_objectTransponders;
    std::unique_ptr<ArchiveProject> m_project;
    // Read by commits of other threads, which must not touch the project itself.
    std::atomic_bool m_projectOpen{false};
    // The commits of other threads so far; each queues a call that runs onArchiveEdit()
    // only if no later one was made by then.
    std::atomic<uint64_t> m_otherThreadCommits{0};
    PersistentRecentFiles* m_recentFiles = nullptr;
    ScopeLockable m_busy;
    bool m_launched = false;
    // The user answered a refusal with Save As.
    bool m_saveAsAfterOpen = false;
    // The open project's own file that an open refused, and the name beside it that a
    // save over it keeps the refused bytes under; both empty when there is none.
    QString m_damagedFile;
    QString m_damagedFileBackup;
    bool m_checkingOnly = false;
};
