// The project-flow hooks of the application object: the flow's texts, the project,
// archive and database objects, the per-database set-up, the upgrade, activation, the
// bookkeeping around saves and the "Save Project for %1..." writer.

#include <cerrno>

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QMessageBox>
#include <QUndoStack>
#include <QSaveFile>

#include "appengine/developer_mode.h"
#include "appengine/flavour_definition.h"
#include "appengine/main_window_host.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "app/zelvo_app.h"
#include "widgets/action_texts.h"
#include "appengine/services/service_bundles.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "archive/database_files.h"
#include "archive/project_database.h"
#include "cloud/project_cloud_connection.h"
#include "core/progress_handler.h"
#include "dali/dali_integration_settings.h"
#include "fixture_library/fixture_library.h"
#include "framebuilding/timeline_builder.h"
#include "helpers/new_project/new_project_helper.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "io/owner_only_file.h"
#include "io/working_folder.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "interactions/interaction_property_library.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "models/live_output_manager.h"
#include "project/project_defaults.h"
#include "project/project_file_header.h"
#include "project/project_initialiser.h"
#include "project/project_upgrade.h"
#include "project/save_info.h"
#include "project/save_request.h"
#include "project/zelvo_project.h"
#include "archive/typed_access.h"
#include "view_states/project_view_states.h"

namespace {

ZelvoProject* zelvoProjectOf(const KorvelApp& app)
{
    return dynamic_cast<ZelvoProject*>(app.project());
}

QString appProjectText(const char* text)
{
    return QCoreApplication::translate("ZelvoApp", text);
}

} // namespace

// --- Texts and files -------------------------------------------------------------------------

void ZelvoApp::onModifiedChanged(bool modified)
{
    // Opened or closed, Save may stay off for another reason.
    sayWhyAgain(saveAction);
    if (ZelvoGui* window = mainWindow())
        window->setWindowModified(modified);
    // A modified project gets a new provenance record at its next save.
    if (ZelvoProject* project = zelvoProjectOf(*this))
        project->setProvenancePending(modified);
}

std::unique_ptr<ProgressHandler> ZelvoApp::createProgressHandler()
{
    if (ZelvoGui* window = mainWindow())
        return window->createProgressHandler();
    return KorvelApp::createProgressHandler();
}

QString ZelvoApp::uiText(UiText kind) const
{
    const QString product = QString::fromLatin1(APPLICATION_NAME);
    switch (kind) {
    case UiText::NewProjectAction: return appProjectText("New Project...");
    case UiText::OpenProjectAction: return appProjectText("Open Project...");
    case UiText::SaveProjectAction: return appProjectText("Save Project");
    case UiText::SaveProjectAsNewAction: return appProjectText("Save Project as New...");
    case UiText::CloseProjectAction: return appProjectText("Close Project");
    case UiText::ChooseProjectToOpen: return appProjectText("Choose a project to open");
    // The Save dialogs' filter reads as the Open dialog's, "Vantix project (*.vnproj)".
    case UiText::ProjectFileType: return product + QStringLiteral(" project");
    case UiText::NewProjectTitle: return appProjectText("New project");
    case UiText::OpenProjectTitle: return appProjectText("Open project");
    case UiText::CreateFailed: return appProjectText("Failed to create the project");
    case UiText::OpenFailed: return appProjectText("Failed to open the project");
    case UiText::CannotOpen: return appProjectText("Cannot open the project");
    case UiText::SavedByNewerVersion:
        return appProjectText("The project %2 was saved in a newer version of %1.")
            .replace(QStringLiteral("%1"), product);
    case UiText::ValidationFailed: return appProjectText("There was an error detected while validating the project.");
    case UiText::OpeningError: return appProjectText("An error occurred while opening the project.");
    case UiText::ClosingPreviousProject: return appProjectText("Closing previous project...");
    case UiText::ChooseProjectLocation: return appProjectText("Choose a disk location for this file");
    case UiText::SaveFailed: return appProjectText("Failed to save project");
    case UiText::SaveError: return appProjectText("There was an error when saving the project.");
    case UiText::ModifiedTitle: return appProjectText("Project is modified");
    case UiText::ModifiedQuestion: return appProjectText("The project is modified. Do you want to save changes?");
    case UiText::RevertTitle: return appProjectText("Revert project");
    case UiText::RevertQuestion:
        return appProjectText(
            "The project, %1, is already open. Do you want to lose any changes and revert to the saved version?");
    case UiText::SavedByOldVersion:
        return appProjectText("The project %1 was last saved in an old software version (%2).");
    default: return KorvelApp::uiText(kind);
    }
}

const QString& ZelvoApp::projectFileExtension() const
{
    static const QString extension = QString::fromLatin1(PROJECT_EXTENSION);
    return extension;
}

ArchiveProjectInitialiser* ZelvoApp::createProjectInitialiser()
{
    return (m_newProjectRunner ? m_newProjectRunner() : runNewProjectHelper()).release();
}

std::unique_ptr<ZelvoProjectInitialiser> ZelvoApp::runNewProjectHelper()
{
    if (!m_engine)
        return defaultProjectInitialiser();
    // No parent: the helper lies over the main window, which exists before any project.
    NewProjectHelper helper(helperContextOf<LibraryServices>(m_engine->serviceBundles()), m_engine->deviceServices(),
                            m_engine->workspaceServices().preferences(), nullptr);
    if (helper.exec() == 0)
        return nullptr;
    return std::unique_ptr<ZelvoProjectInitialiser>(helper.projectInitialiser());
}

std::unique_ptr<ZelvoProjectInitialiser> ZelvoApp::defaultProjectInitialiser()
{
    auto initialiser = std::make_unique<ZelvoProjectInitialiser>();
    // One universe's worth of channels, as a new controller has.
    initialiser->controllerInterfaceType = ZelvoProjectInitialiser::NEW_CONTROLLER_INTERFACE_TYPE;
    return initialiser;
}

ArchiveProject* ZelvoApp::createProject(bool forFile)
{
    return new ZelvoProject(int8_t(m_flavour->editionId()), forFile, developerMode);
}

Archive::LoadParameters ZelvoApp::makeArchiveDescriptor(const QString& workingFolder, bool existing)
{
    Archive::LoadParameters descriptor;
    descriptor.path = workingFolder + QLatin1Char('/') + QString::fromLatin1(ARCHIVE_FILE_NAME);
    descriptor.highestStreamVersion = ARCHIVE_VERSION;
    descriptor.loadExisting = existing;
    // Every project holds its single objects (array 0), which its first save writes.
    descriptor.mustHoldData = existing;
    descriptor.userData = QVariant();
    SaveInfo::write(descriptor.headerBytes);
    return descriptor;
}

Archive::DatabaseId ZelvoApp::createDatabase()
{
    Archive::DatabaseDescriptor descriptor = Archive::projectDatabaseDescriptor();
    // Projects are never saved behind the user's back.
    descriptor.idleInterval = 2147483647;
    descriptor.maximumDelay = 2147483647;
    return Archive::createDatabase(descriptor, Archive::projectArrayDescriptors());
}

SoftwareVersion ZelvoApp::savedSoftwareVersion(const Archive::LoadParameters& descriptor)
{
    QDataStream stream(descriptor.headerBytes);
    SaveInfo info;
    SaveInfo::read(stream, info);
    return info.softwareVersion;
}

SoftwareVersion ZelvoApp::storedSoftwareVersion(const Archive::LoadParameters& descriptor)
{
    return savedSoftwareVersion(descriptor);
}

uint16_t ZelvoApp::currentArchiveVersion() const
{
    return ARCHIVE_VERSION;
}

QString ZelvoApp::chooseProjectToOpen()
{
    const QString filter =
        appProjectText("%1 project (*.%2)").arg(QString::fromLatin1(APPLICATION_NAME), projectFileExtension());
    QString selected = filter;
    return Korvel::getOpenFileName(activeWindow(), projectLocation(), QString(), uiText(UiText::ChooseProjectToOpen),
                                   filter, &selected);
}

void ZelvoApp::saveDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                    Archive::DatabaseId databaseId)
{
    Archive::saveDatabaseAs(workingFolder + QLatin1Char('/') + QString::fromLatin1(ARCHIVE_FILE_NAME),
                            ARCHIVE_VERSION, Archive::SaveAsOption::Keep, Archive::SaveAsOption::Keep, &projectUuid,
                            databaseId);
}

// --- Per-database set-up, new content and upgrade ---------------------------------------------

void ZelvoApp::initialiseDatabase(Archive::DatabaseId databaseId)
{
    m_flavour->ensureGuiFeatures(databaseId);
    ProjectDefaults::ensureDefaults(databaseId);
    ensureProjectSingleton<InteractionPropertyLibrary>(37, 33, databaseId);
    ensureProjectSingleton<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID,
                                                   databaseId);
    ensureProjectSingleton<SimpleEthernetApiSettings>(0, 19, databaseId);
    ensureProjectSingleton<DaliIntegrationSettings>(0, 23, databaseId);
    ensureProjectSingleton<MqttIntegrationSettings>(0, 24, databaseId);
    ensureProjectSingleton<EthernetOutputIntegrationSettings>(0, 25, databaseId);
}

void ZelvoApp::initialiseNewProject(Archive::DatabaseId databaseId, ArchiveProjectInitialiser& initialiser)
{
    // Another initialiser class is a fault of the caller: the cast throws.
    const auto& choices = dynamic_cast<const ZelvoProjectInitialiser&>(initialiser);
    ZelvoProjectInitialiser::populate(databaseId, choices, *m_flavour,
                                      m_engine ? m_engine->libraryServices().fixtureLibrary() : nullptr,
                                      m_engine ? m_engine->workspaceServices().preferences() : nullptr);
}

int ZelvoApp::upgradeProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler&, MessageHandler&)
{
    auto& opened = dynamic_cast<ZelvoProject&>(project);
    ProjectUpgrade::Libraries libraries;
    if (m_engine) {
        const FixtureLibrary* fixtures = m_engine->libraryServices().fixtureLibrary();
        if (fixtures)
            libraries.manufacturerName = [fixtures](uint16_t id) { return fixtures->manufacturerName(id); };
        const KinetPowerSupplyLibrary* supplies = m_engine->libraryServices().kinetPowerSupplyLibrary();
        if (supplies) {
            libraries.powerSupplyTypeText = [supplies](const QString& name) {
                const KinetPowerSupplyType* type = supplies->typeAt(supplies->find(name).row());
                return type ? type->name : QString();
            };
        }
    }
    // The check of a file before it replaces another (a download) tells what would stop
    // the open; what would not is for the open itself to show.
    if (!isCheckingOnly()) {
        libraries.warn = [](const QString& title, const QString& text) {
            QMessageBox::critical(QApplication::activeWindow(), title, text);
        };
    }
    ProjectUpgrade::upgradeOpenedProject(opened, archiveVersion, libraries);
    if (m_engine)
        m_engine->afterProjectUpgrade(opened);
    return 0;
}

std::vector<ZelvoProject::ColourSwatch> ZelvoApp::storedColourSwatches()
{
    std::vector<ZelvoProject::ColourSwatch> swatches;
    const auto colours = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID, Archive::CURRENT_DATABASE);
    if (!colours)
        return swatches;
    swatches.reserve(colours->colourPalette.size());
    for (const uint32_t word : colours->colourPalette)
        swatches.push_back({uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)});
    return swatches;
}

// --- Saves ----------------------------------------------------------------------------------

void ZelvoApp::waitForBackgroundTasks(ProgressHandler& progress)
{
    if (m_engine)
        m_engine->waitForBackgroundTasks(progress);
}

void ZelvoApp::resumeBackgroundTasks(bool saved)
{
    if (m_engine)
        m_engine->onProjectFolderChanged(saved, workingFolderPath());
}

bool ZelvoApp::prepareSave(int kind, const QString& path, ArchiveProject& project, MessageHandler& handler)
{
    return beforeSave(kind, path, project, handler);
}

bool ZelvoApp::settleOpenEdits()
{
    if (!m_engine)
        return true;
    // The modes keep their work on a stack of their own until Commit, and leaving them
    // otherwise drops it: closing the project would drop it unasked after a save question
    // answered with Save. The inner mode first (a sampler opened from the scene editor).
    const EditingContext& editing = m_engine->editingContext();
    ZelvoStateMachine* machine = editing.stateMachine();
    if (CommittableState* mode = machine ? machine->activeCommittableMode() : nullptr) {
        UndoManager* undo = editing.undoManager();
        const QUndoStack* work = undo ? undo->activeStack() : nullptr;
        if (work && work != undo->baseStack() && !work->isClean()) {
            const SceneEditor::LeaveAnswer answer = SceneEditor::askAboutChanges(
                tr("Do you want to commit or discard the changes?"), mode->stateText().titleText(), true);
            if (answer == SceneEditor::LeaveAnswer::Cancel)
                return false;
            (answer == SceneEditor::LeaveAnswer::Commit ? mode->commitAction() : mode->cancelAction())->trigger();
            ZelvoStateMachine::flushQueuedCalls(machine);
            // A commit that could not be stored keeps the mode, and the project, open.
            if (mode->active())
                return false;
        }
    }
    // The scene editor stores its look only when the edit is committed: a commit after the
    // save question would go into a project that closes unsaved.
    SceneEditor* editor = editing.sceneEditor();
    return !editor || editor->settleBeforeProjectCloses();
}

QString ZelvoApp::uncommittedWorkRefusal() const
{
    // A helper keeps its work in the project under an undo scope of its own until Finish: a
    // save of any kind would write work that Cancel then takes back from the project but not
    // from the file (Ctrl+S reaches Save while the helper is open), and Save As would also
    // carry it into the project the helper then no longer edits.
    for (const HelperWidget* helper : HelperWidget::shownHelpers()) {
        if (helper->undoManager() && helper->undoManager()->canUndo())
            return tr("Finish or cancel %1 first: its changes are not part of the project until Finish.")
                .arg(helper->title());
    }
    // The pixel-grid edit writes its steps into the project as it goes and takes them back
    // on Cancel: a save now would put in the file what Cancel then takes back from the
    // project alone, which then looks saved.
    if (m_engine) {
        const FixtureSamplerEditor* grid = m_engine->canvasServices().fixtureSamplerEditor();
        if (grid && grid->holdsUncommittedChanges())
            return tr("Commit or cancel the pixel grid edit first: its changes are not part of the project until "
                      "Commit.");
    }
    return QString();
}

bool ZelvoApp::beforeSave(int kind, const QString& path, ArchiveProject& project, MessageHandler& handler)
{
    auto* saved = dynamic_cast<ZelvoProject*>(&project);
    if (!saved)
        return false;
    if (const QString refusal = uncommittedWorkRefusal(); !refusal.isEmpty()) {
        handler.report(refusal);
        return false;
    }
    if (kind == SaveKindSaveAsNew) {
        // The new working folder takes the open project's resources and frame arrays, so
        // that the new file holds everything the database refers to.
        const ZelvoProject* open = zelvoProjectOf(*this);
        if (open && open != saved) {
            QString errorText;
            if (!ZelvoProject::copyProjectFolders(*saved, *open, errorText)) {
                handler.report(errorText);
                return false;
            }
        }
    }
    return saved->updateProvenance(path, storedColourSwatches(), handler);
}

// Called on activation (followed by activateProject, which records the path without the
// UUID), after Save As New, and with no folder when the project closes.
void ZelvoApp::projectLocationChanged(const QString& workingFolder, const QUuid& projectUuid)
{
    if (workingFolder.isEmpty()) {
        updateCrashInfo(QString(), QUuid());
        return;
    }
    updateCrashInfo(projectFilePath(), projectUuid);
    // A project saved as new is no longer the one the controller runs.
    if (m_engine && m_engine->deviceServices().liveOutputManager())
        m_engine->deviceServices().liveOutputManager()->updateReadiness();
}

// --- Activation -------------------------------------------------------------------------------

bool ZelvoApp::activateProject(Archive::DatabaseId, ProgressHandler& progress)
{
    updateCrashInfo(projectFilePath(), QUuid());
    ZelvoProject* project = zelvoProjectOf(*this);
    if (m_engine && project)
        m_engine->activateProject(*project, workingFolderPath(), progress);
    return false;
}

void ZelvoApp::deactivateProject(Archive::DatabaseId, ProgressHandler& progress)
{
    if (m_engine)
        m_engine->deactivateProject(progress);
}

void ZelvoApp::setCurrentDatabase(Archive::DatabaseId databaseId)
{
    if (databaseId == Archive::NO_DATABASE)
        emit projectPathChanged(QString());
}

void ZelvoApp::finishOpen()
{
    // The calls the open queued (the modes entering the opened project, the lists fitting
    // their new rows) are made now rather than at the event loop's next turn, so that what
    // they change is there when the page is made ready and painted, not the first thing the
    // user's next key waits for. The paint the open asked for is the one made below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The page the user waits for first, then what else the open left.
    if (ZelvoGui* window = mainWindow())
        window->showOpenedProject();
    KorvelApp::finishOpen();
}

void ZelvoApp::onArchiveEdit()
{
    if (m_engine)
        m_engine->onArchiveEdited();
}

// --- Names --------------------------------------------------------------------------------------

QString ZelvoApp::openProjectDisplayName() const
{
    if (!applicationInstance)
        return QString();
    const QString& path = applicationInstance->projectFilePath();
    if (path.isEmpty())
        return appProjectText("unnamed");
    return QFileInfo(path).completeBaseName();
}

QString ZelvoApp::controllerProjectFileName() const
{
    const QString& path = projectFilePath();
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).completeBaseName() + QStringLiteral(".upload.") + projectFileExtension();
}

// --- The project file for a controller ---------------------------------------------------------

ProjectFileHeader ZelvoApp::controllerProjectHeader() const
{
    ZelvoProject* project = zelvoProjectOf(*this);
    ProjectFileHeader header = project ? project->controllerHeader() : ProjectFileHeader();
    // A file kept on disk names no project: the controller takes it as new content.
    header.projectUuid = QUuid();
    header.contentKind = ProjectFileHeader::CONTROLLER_CONTENT;
    header.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
    header.editionId = int8_t(m_flavour->editionId());
    return header;
}

void ZelvoApp::saveProjectForController()
{
    if (!zelvoProjectOf(*this))
        return;
    commitTypedInput();
    // Refused as every save is, before a file is asked for: the controller would get work
    // that Cancel then takes back from the project.
    if (const QString refusal = uncommittedWorkRefusal(); !refusal.isEmpty()) {
        MessageBoxMessageHandler(uiText(UiText::SaveFailed),
                                 appProjectText("The project for %1 was not saved.")
                                     .arg(QString::fromLatin1(MainWindowHost::CONTROLLER_PRODUCT_NAME)))
            .report(refusal);
        return;
    }
    const QString path = Korvel::getSaveFileName(
        activeWindow(), appProjectText("Choose a file to save the project to"), uiText(UiText::ProjectFileType),
        projectFileExtension(), controllerProjectFileName(),
        {QStringLiteral("File/LastControllerProject"), QStandardPaths::DocumentsLocation, QString()}, 0);
    if (path.isEmpty())
        return;

    // A failure is said with its reason: the user would otherwise carry a file that is not
    // there, or an older one, to the controller.
    const auto refused = [this, &path](const QString& reason) {
        QMessageBox box(activeWindow());
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(uiText(UiText::SaveFailed));
        box.setText(appProjectText("The project for %1 could not be saved as %2.")
                        .arg(QString::fromLatin1(MainWindowHost::CONTROLLER_PRODUCT_NAME), QFileInfo(path).fileName()));
        box.setInformativeText(reason.isEmpty() ? appProjectText("Nothing was written.")
                                                : reason + QLatin1Char('\n') + appProjectText("Nothing was written."));
        box.setStandardButtons(QMessageBox::Ok);
        Korvel::execMessageBox(box);
    };
    // A project file that an instance has open keeps what it holds: the instance would
    // otherwise save its project over the controller's, or open this in place of its own.
    if (isOpenProjectFile(path))
        return refused(appProjectText("It is the file of the project that is open."));
    if (fileHeldByAnInstance(path, false))
        return refused(heldFileReason());
    // Whether the file may be written over is asked once it was found free.
    if (QFileInfo::exists(path) && Korvel::askOverwrite(path, false, activeWindow()) != Korvel::Overwrite)
        return;
    // The chosen file is replaced only by a complete write: a failure leaves it as it was.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        return refused(error != 0 ? WorkingFolder::systemErrorWords(error) : file.errorString());
    }
    // Like the project file, it holds the controller's keys and passwords.
    OwnerOnlyFile::restrict(file, path);
    TimelineBuilder::waitUntilIdle();
    const ProjectFileHeader header = controllerProjectHeader();
    const SaveRequest request = SaveRequest::controllerProjectFile();
    ProgressHandler progress(nullptr, nullptr, nullptr);
    if (!writeControllerProject(request, file, &header, &progress)) {
        file.cancelWriting();
        const ZelvoProject* project = zelvoProjectOf(*this);
        return refused(project ? project->errorText() : QString());
    }
    if (!file.commit())
        refused(file.errorString());
}

bool ZelvoApp::writeOpenProjectForController(const SaveRequest& request, QIODevice& device,
                                             const ProjectFileHeader* header, ProgressHandler* progress)
{
    if (!applicationInstance)
        return false;
    ZelvoProject* project = zelvoProjectOf(*applicationInstance);
    if (!project)
        return false;
    LastMessageHandler messages;
    if (!project->updateProvenance(applicationInstance->projectFilePath(), storedColourSwatches(), messages))
        return false;
    int64_t size = 0;
    return project->saveWithHeader(request, device, header, size, progress);
}
