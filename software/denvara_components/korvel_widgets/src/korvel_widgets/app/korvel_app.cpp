/*
 * Runs the application shell around one open project: it builds the file actions, installs the
 * process-wide edit and error hooks, and turns database commits into calls on the GUI thread. The
 * constructor must finish before the static actions are used, and onLaunched then loads the recent
 * files before control goes to launch. Edits travel through the command hook to the modified
 * state, while commits travel through the post-commit callback to onArchiveEdit. The atomic open
 * flag lets committing threads learn whether a project is open without touching the project
 * pointer. Many methods are plain defaults that do nothing or return a neutral value.
 */
#include "korvel_widgets/app/korvel_app.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include "archive/archive_exception.h"
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"
#include "core/progress_handler.h"
#include "io/archive_project.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/section_selecting_clicks.h"
#include "korvel_widgets/settings/recent_files.h"

// Null until the constructor fills them, so nothing may use these actions before the application
// object exists. The application is the parent of each one and deletes it.
QAction* KorvelApp::newAction = nullptr;
QAction* KorvelApp::openAction = nullptr;
QAction* KorvelApp::saveAction = nullptr;
QAction* KorvelApp::saveAsNewAction = nullptr;
QAction* KorvelApp::archiveAction = nullptr;
QAction* KorvelApp::closeAction = nullptr;
QAction* KorvelApp::exitAction = nullptr;
QAction* KorvelApp::preferencesAction = nullptr;
QAction* KorvelApp::aboutAction = nullptr;
QAction* KorvelApp::helpAction = nullptr;

namespace {

// Prints an id for the error box. The all-ones value stands for no id, so 0xFFFFFFFF gives
// INVALID, while 0 is an ordinary id and prints as 0.
QString appIdText(uint32_t id)
{
    return id == 0xFFFFFFFFu ? QStringLiteral("INVALID") : QString::number(id);
}

// The action comes back without a label, because retranslateActions sets the texts. The role is
// always set explicitly: Qt's default role guesses from the text and may move an item into the
// application menu on macOS, which NoRole prevents.
QAction* makeFileAction(KorvelApp* app, QKeySequence::StandardKey shortcut, QAction::MenuRole role, bool enabled)
{
    auto* action = new QAction(app);
    // UnknownKey marks an action without a shortcut, such as archive and about.
    if (shortcut != QKeySequence::UnknownKey)
        action->setShortcuts(KorvelApp::fileActionShortcuts(shortcut));
    action->setMenuRole(role);
    action->setEnabled(enabled);
    return action;
}

} // namespace

QList<QKeySequence> KorvelApp::fileActionShortcuts(QKeySequence::StandardKey key)
{
    // The list depends on the platform and may be empty or hold several keys. The first one is the
    // primary shortcut, which is also the one the tooltip shows.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // Some platform themes give Save As no key at all, which leaves Save As New out of
    // reach of the keyboard: there it takes the key the other platforms give it.
    if (keys.isEmpty() && key == QKeySequence::SaveAs)
        keys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    return keys;
}

QEvent::Type RunOnMainEvent::eventType()
{
    // registerEventType hands out a new number on each call, so the static keeps the first one.
    // Without it the type given to an event and the type compared in event() would differ.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type FileOpenedEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

KorvelApp::KorvelApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // Makes names with the korvel: prefix resolve against the resource root, so korvel:a/b.png
    // finds :/a/b.png.
    QDir::setSearchPaths(QStringLiteral("korvel"), {QStringLiteral(":/")});
    // Every date and time edit of the program, whichever page made it.
    new SectionSelectingClicks(this);

    // Follows the same sequence as setProjectModified(true): the project's own flag is set first,
    // so whoever reacts to the announcement already finds it modified. Keep the two in step.
    Korvel::afterCommandHook = [this] {
        if (m_project)
            m_project->setModified(true);
        saveAction->setEnabled(true);
        onModifiedChanged(true);
        emit projectModifiedChanged(true);
    };
    Korvel::archiveErrorHook = [this](const QString& commandText, const Archive::archive_exception& error) {
        showArchiveError(tr("Edit error"), tr("An internal error occurred when editing via %1").arg(commandText),
                         error);
    };
    // Captures nothing, so it doesn't depend on this object. Its texts are therefore translated in
    // the QObject context, not the KorvelApp one.
    Korvel::unknownErrorHook = [](const QString& commandText) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QObject::tr("Edit error"));
        box.setText(QObject::tr("An unknown error occurred when editing via:"));
        box.setInformativeText(commandText);
        Korvel::execMessageBox(box);
    };

    // Can run on whichever thread commits, so up to the thread check it may only read the atomic
    // flag. Commits made while no project is open are dropped here.
    m_databaseCallbacks.postCommit = [this](Archive::DatabaseId) {
        if (!m_projectOpen.load())
            return;
        // A commit on the GUI thread is handled at once, before the committing code continues.
        if (QThread::currentThread() == thread()) {
            onArchiveEdit();
            return;
        }
        // The background builders commit in bursts, one commit per cue built, faster than
        // the GUI thread takes the calls (after opening a project with programming, hundreds
        // of them, each waking the I/O modules' thread, in front of the user's first
        // action). Only the call of the latest commit catches up, once for all the commits
        // before it: it comes after whatever those commits queued for the GUI thread, as
        // each call did before. A call that never runs leaves nothing behind: the next
        // commit's call catches up again.
        const uint64_t commit = m_otherThreadCommits.fetch_add(1) + 1;
        // Suppose three commits take numbers 41, 42 and 43 before the GUI thread gets round to
        // them. The calls for 41 and 42 then find the counter at 43 and do nothing, and the call
        // for 43 runs onArchiveEdit once.
        QMetaObject::invokeMethod(
            this,
            [this, commit] {
                if (m_otherThreadCommits.load() == commit)
                    onArchiveEdit();
            },
            Qt::QueuedConnection);
    };

    newAction = makeFileAction(this, QKeySequence::New, QAction::NoRole, true);
    connect(newAction, &QAction::triggered, this, [this] { onNewProject(); });
    openAction = makeFileAction(this, QKeySequence::Open, QAction::NoRole, true);
    connect(openAction, &QAction::triggered, this, [this] { onOpenProject(); });
    // Save and the other actions that need a project start disabled. Save is switched by the
    // modified state, while save as new, archive and close are switched by enableProjectActions.
    saveAction = makeFileAction(this, QKeySequence::Save, QAction::NoRole, false);
    connect(saveAction, &QAction::triggered, this, [this] { saveProject(); });
    saveAsNewAction = makeFileAction(this, QKeySequence::SaveAs, QAction::NoRole, false);
    connect(saveAsNewAction, &QAction::triggered, this, [this] { saveProjectAsNew(); });
    archiveAction = makeFileAction(this, QKeySequence::UnknownKey, QAction::NoRole, false);
    connect(archiveAction, &QAction::triggered, this, [this] { onArchiveProject(); });
    closeAction = makeFileAction(this, QKeySequence::Close, QAction::NoRole, false);
    connect(closeAction, &QAction::triggered, this, [this] { canCloseProject(); });
    exitAction = makeFileAction(this, QKeySequence::Quit, QAction::QuitRole, true);
    connect(exitAction, &QAction::triggered, this, [this] { onExit(); });
    preferencesAction = makeFileAction(this, QKeySequence::Preferences, QAction::PreferencesRole, true);
    aboutAction = makeFileAction(this, QKeySequence::UnknownKey, QAction::AboutRole, true);
    helpAction = makeFileAction(this, QKeySequence::HelpContents, QAction::NoRole, true);
    // Has to come after the last action is created, since it dereferences all of them.
    retranslateActions();
}

KorvelApp::~KorvelApp()
{
    // These two hooks capture this object, so they are cleared before any member goes away.
    Korvel::afterCommandHook = nullptr;
    Korvel::archiveErrorHook = nullptr;
    // Lowered before the project is destroyed, so that a commit made during the teardown returns
    // early from the post-commit callback.
    m_projectOpen = false;
    m_project.reset();
    m_objectTransponders.clear();
    m_arrayTransponders.clear();
    m_databaseCallbacks = Archive::DatabaseCallbacks();
}

void KorvelApp::retranslateActions()
{
    const std::pair<QAction*, QString> texts[] = {
        {newAction, uiText(UiText::NewProjectAction)},
        {openAction, uiText(UiText::OpenProjectAction)},
        {saveAction, uiText(UiText::SaveProjectAction)},
        {saveAsNewAction, uiText(UiText::SaveProjectAsNewAction)},
        {archiveAction, uiText(UiText::ArchiveProjectAction)},
        {closeAction, uiText(UiText::CloseProjectAction)},
        {exitAction, tr("Exit")},
        {preferencesAction, tr("Preferences...")},
        {helpAction, tr("Help")},
    };
    for (const auto& [action, text] : texts) {
        action->setText(text);
        // With no tooltip of its own, an action reports one derived from its text. Clearing it
        // first makes the toolTip() call below return the new label, and keeps a second run from
        // appending the shortcut again. Save Project with Ctrl+S becomes "Save Project   Ctrl+S".
        action->setToolTip(QString());
        const QKeySequence shortcut = action->shortcut();
        if (!shortcut.isEmpty())
            action->setToolTip(action->toolTip() + QStringLiteral("   ") + shortcut.toString(QKeySequence::NativeText));
    }
    aboutAction->setText(uiText(UiText::AboutAction));
}

// --- Hook defaults ---------------------------------------------------------------------

void KorvelApp::onModifiedChanged(bool) {}

QString KorvelApp::uiText(UiText kind) const
{
    switch (kind) {
    case UiText::NewProjectAction: return tr("New Project...");
    case UiText::OpenProjectAction: return tr("Open Project...");
    case UiText::SaveProjectAction: return tr("Save Project");
    case UiText::SaveProjectAsNewAction: return tr("Save Project As New...");
    case UiText::ArchiveProjectAction: return tr("Archive Project");
    case UiText::CloseProjectAction: return tr("Close Project");
    case UiText::ChooseProjectToOpen: return tr("Choose a project to open");
    case UiText::ProjectFileType: return QCoreApplication::applicationName() + QStringLiteral(" projects");
    case UiText::NewProjectTitle: return tr("New project");
    case UiText::OpenProjectTitle: return tr("Open project");
    case UiText::CreateFailed: return tr("Failed to create the project");
    case UiText::OpenFailed: return tr("Failed to open the project");
    case UiText::CannotOpen: return tr("Cannot open the project");
    // Only %1 is filled in here, and %2 stays for the caller. With an application named Demo the
    // result is "The project %2 was saved in a newer version of Demo.", in which a single arg()
    // call then fills %2.
    case UiText::SavedByNewerVersion:
        return tr("The project %2 was saved in a newer version of %1.")
            .replace(QStringLiteral("%1"), QCoreApplication::applicationName());
    case UiText::ValidationFailed: return tr("There was an error detected while validating the project.");
    case UiText::OpeningError: return tr("An error occurred while opening the project.");
    case UiText::ClosingPreviousProject: return tr("Closing previous project...");
    case UiText::ChooseProjectLocation: return tr("Choose a location for the project");
    case UiText::SaveFailed: return tr("Failed to save project");
    case UiText::SaveError: return tr("There was an error when saving the project.");
    case UiText::ChooseArchiveLocation: return tr("Choose a location for the archive");
    case UiText::ArchiveFileType: return tr("Project archives");
    case UiText::ModifiedTitle: return tr("Project is modified");
    case UiText::ModifiedQuestion: return tr("The project is modified. Do you want to save changes?");
    case UiText::RevertTitle: return tr("Revert project");
    // This text and SavedByOldVersion are returned with their placeholders unfilled, so the caller
    // has to supply the arguments.
    case UiText::RevertQuestion:
        return tr("The project, %1, is already open. Do you want to lose any changes and revert to the saved "
                  "version?");
    case UiText::SavedByOldVersion: return tr("The project %1 was last saved in an old software version (%2).");
    case UiText::SavingProjectData: return tr("Saving project data...");
    case UiText::AboutAction: return tr("About");
    // A kind without a case shows up as visible question marks instead of an empty label.
    default: return QStringLiteral("???");
    }
}

ProgressHandler& KorvelApp::defaultProgressHandler()
{
    // One shared instance that lives until the program ends, so the reference can be kept.
    // createProgressHandler instead gives each caller a separate handler to own.
    static ProgressHandler handler(nullptr, nullptr, nullptr);
    return handler;
}

std::unique_ptr<ProgressHandler> KorvelApp::createProgressHandler()
{
    return std::make_unique<ProgressHandler>(nullptr, nullptr, nullptr);
}

QString KorvelApp::archiveSuffix() const
{
    return QStringLiteral("archive");
}

// onLaunched calls this once the recent files are loaded and folders left aside are recovered, so
// code here can rely on both.
void KorvelApp::launch(ProgressHandler&) {}

ArchiveProjectInitialiser* KorvelApp::createProjectInitialiser()
{
    // Each call makes a new object with a fresh random id, and the raw pointer leaves its deletion
    // to the caller.
    return new ArchiveProjectInitialiser(QUuid::createUuid());
}

bool KorvelApp::handleOpenError(const Archive::LoadParameters&, const Archive::archive_exception&, MessageHandler&)
{
    return false;
}

int KorvelApp::backupCount() const
{
    return 0;
}

QString KorvelApp::chooseProjectToOpen()
{
    // The extension is expected without a dot: "Demo projects" and "abc" give "Demo projects
    // (*.abc)". Both values go into one arg() call, so a percent sign in the first is not taken
    // for a placeholder.
    QString filter = QStringLiteral("%1 (*.%2)").arg(uiText(UiText::ProjectFileType), projectFileExtension());
    QString selected = filter;
    return Korvel::getOpenFileName(activeWindow(), projectLocation(), QString(), uiText(UiText::ChooseProjectToOpen),
                                   filter, &selected);
}

QString KorvelApp::suggestedSaveAsPath()
{
    return projectFilePath();
}

void KorvelApp::saveDatabaseToFolder(const QString&, const QUuid&, Archive::DatabaseId) {}

Archive::DatabaseId KorvelApp::copyDatabaseToFolder(const QString&, const QUuid&, MessageHandler&)
{
    return Archive::NO_DATABASE;
}

void KorvelApp::initialiseDatabase(Archive::DatabaseId) {}

void KorvelApp::initialiseNewProject(Archive::DatabaseId, ArchiveProjectInitialiser&) {}

int KorvelApp::upgradeProject(ArchiveProject&, uint16_t, ProgressHandler&, MessageHandler&)
{
    return 0;
}

void KorvelApp::waitForBackgroundTasks(ProgressHandler&) {}

void KorvelApp::resumeBackgroundTasks(bool) {}

void KorvelApp::beforeArchive(ProgressHandler&) {}

void KorvelApp::afterArchive(bool) {}

void KorvelApp::beforeProjectSwap() {}

void KorvelApp::afterProjectSwap() {}

bool KorvelApp::prepareSave(int, const QString&, ArchiveProject&, MessageHandler&)
{
    return true;
}

void KorvelApp::projectLocationChanged(const QString&, const QUuid&) {}

bool KorvelApp::activateProject(Archive::DatabaseId, ProgressHandler&)
{
    return false;
}

void KorvelApp::deactivateProject(Archive::DatabaseId, ProgressHandler&) {}

void KorvelApp::setCurrentDatabase(Archive::DatabaseId) {}

// Reached on the GUI thread only, by way of the post-commit callback. One call may stand for
// several commits, so code here can't count calls to count edits.
void KorvelApp::onArchiveEdit() {}

// --- Framework operations ----------------------------------------------------------------

void KorvelApp::onLaunched(ProgressHandler& progress)
{
    // Created here and not in the constructor, which is why addRecentFile and removeRecentFile
    // test for null.
    m_recentFiles = new PersistentRecentFiles(QStringLiteral("File/RecentFile"), 5, this);
    m_recentFiles->load();
    connect(m_recentFiles, &RecentFiles::triggered, this, [this](const QString& path) { onOpenRecentProject(path); });
    // What an open of an earlier run moved aside and never put back (the run ended on its
    // way) goes back into its working folder, or goes.
    if (const std::unique_ptr<ArchiveProject> folders{createProject(true)})
        folders->recoverFoldersLeftAside();
    launch(progress);
    // Set last, so the flag still has its earlier value while launch runs.
    m_launched = true;
}

bool KorvelApp::event(QEvent* event)
{
    // The casts here rest on the type number alone, so an event may carry one of these numbers
    // only if it really is of that class.
    if (event->type() == RunOnMainEvent::eventType()) {
        auto* run = static_cast<RunOnMainEvent*>(event);
        run->function();
        // Fulfilled after the function has returned, so a thread waiting on the promise continues
        // only when the work is done. The promise is null when nobody waits.
        if (run->promise)
            run->promise->set_value();
        return true;
    }
    if (event->type() == FileOpenedEvent::eventType())
        return handleFileOpened(static_cast<FileOpenedEvent*>(event)->path);
    return QApplication::event(event);
}

// Returns true on each path, even when the user declines or the open fails, because the event
// itself has been dealt with.
bool KorvelApp::handleFileOpened(const QString& path)
{
    if (path.isEmpty())
        return true;
    // Like every other open: the project already open is never replaced without asking.
    const int same = revertIfOpen(path, false);
    // A result of 0 ends the request. A result of 2 goes on only if confirmSaveChanges agrees, and
    // any other result goes straight to openFile.
    if (same == 0 || (same == 2 && !confirmSaveChanges()))
        return true;
    const bool opened = openFile(path);
    // A failed open may leave the earlier project in place with its database, and then its actions
    // stay as they are. Only when no such project remains are the actions and the current database
    // reset.
    if (!opened && !(m_project && m_project->databaseId() != Archive::NO_DATABASE)) {
        enableProjectActions(false);
        setCurrentDatabase(Archive::NO_DATABASE);
    }
    return true;
}

void KorvelApp::hookArchiveSignals()
{
    for (const TransponderRegistration& registration : transponderRegistrations()) {
        // INVALID_OBJECT asks for changes to the whole array, and any other value for changes to
        // that single object.
        if (registration.object == Archive::INVALID_OBJECT) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(registration.array, Archive::CURRENT_DATABASE);
            // A slot signature takes precedence over a handler function. Signatures are matched as
            // text at run time, so a misspelt one still compiles and leaves the slot unconnected.
            if (!registration.slotSignature) {
                if (registration.arrayHandler)
                    transponder->callback = registration.arrayHandler;
            } else {
                connect(transponder.get(), SIGNAL(arrayChanged(Archive::ArrayChangeSignal)), this,
                        registration.slotSignature);
            }
            // Keyed by array alone, so a second whole-array registration for the same array
            // destroys the first transponder and its handler with it. Object registrations include
            // the object in the key, so several objects of one array can coexist.
            m_arrayTransponders[registration.array] = std::move(transponder);
        } else {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(registration.array, registration.object,
                                                                             Archive::CURRENT_DATABASE);
            if (!registration.slotSignature) {
                if (registration.objectHandler)
                    transponder->callback = registration.objectHandler;
            } else {
                connect(transponder.get(), SIGNAL(objectChanged(Archive::ObjectChangeSignal)), this,
                        registration.slotSignature);
            }
            m_objectTransponders[{Archive::CURRENT_DATABASE, registration.array, registration.object}] =
                std::move(transponder);
        }
    }
}

// Destroying the transponders also ends their signal connections, after which hookArchiveSignals
// can fill the maps again.
void KorvelApp::deleteTransponders()
{
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
}

const QString& KorvelApp::projectFilePath() const
{
    // Gives the returned reference something lasting to point to when no project is open. With a
    // project the path comes from m_project, so copy it if it must outlive a setProject call.
    static const QString empty;
    return m_project ? m_project->filePath() : empty;
}

const QString& KorvelApp::workingFolderPath() const
{
    static const QString empty;
    return m_project ? m_project->folderPath() : empty;
}

void KorvelApp::setProject(std::unique_ptr<ArchiveProject> project)
{
    // Worked out before the move, which leaves the parameter null. For a null project the flag
    // also drops before the assignment destroys the old one, so late commits are already ignored.
    m_projectOpen = project != nullptr;
    m_project = std::move(project);
}

// Save is left out because it follows the modified state through announceModified.
void KorvelApp::enableProjectActions(bool enabled)
{
    saveAsNewAction->setEnabled(enabled);
    archiveAction->setEnabled(enabled);
    closeAction->setEnabled(enabled);
}

// Updates the action and the listeners but not the project's own flag, which setProjectModified
// sets beforehand.
void KorvelApp::announceModified(bool modified)
{
    saveAction->setEnabled(modified);
    onModifiedChanged(modified);
    emit projectModifiedChanged(modified);
}

void KorvelApp::setProjectModified(bool modified)
{
    if (m_project)
        m_project->setModified(modified);
    announceModified(modified);
}

void KorvelApp::addRecentFile(const QString& path)
{
    if (m_recentFiles && !path.isEmpty())
        m_recentFiles->add(path);
}

void KorvelApp::removeRecentFile(const QString& path)
{
    if (m_recentFiles)
        m_recentFiles->remove(path);
}

QString KorvelApp::archiveErrorDetails(const Archive::archive_exception& error)
{
    // The message comes first and the location on a second line, for example "Database 3 Array 12
    // Object INVALID" when the error names no object.
    return Archive::errorMessage(error.code()) + QLatin1Char('\n') +
           tr("Database %1 Array %2 Object %3")
               .arg(appIdText(uint32_t(error.databaseId())), appIdText(uint32_t(error.arrayId())),
                    appIdText(error.objectId()));
}

void KorvelApp::showArchiveError(const QString& title, const QString& text, const Archive::archive_exception& error)
{
    QMessageBox box(activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(archiveErrorDetails(error));
    Korvel::execMessageBox(box);
}

Korvel::FileDialogLocation KorvelApp::projectLocation()
{
    return {QStringLiteral("File/LastProject"), QStandardPaths::DocumentsLocation, QString()};
}
