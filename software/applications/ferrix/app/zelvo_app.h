#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QUuid>
#include <QWidget>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "appengine/application_host.h"
#include "archive/object_ptr.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/message_handler.h"
#include "project/zelvo_project.h"

class FlavourDefinition;
class QIODevice;
class ZelvoAppEngine;
class ZelvoCommandLineArguments;
class ZelvoGui;
class ZelvoProjectInitialiser;
struct ProjectFileHeader;
struct SaveRequest;

// A message sink that keeps only the last message reported to it.
class LastMessageHandler : public MessageHandler
{
public:
    using MessageHandler::report;
    void report(const QString& message) override { m_message = message; }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The program's application object: names the application, migrates the former
// product's settings once, reads the command line, chooses the edition, and, once the
// event loop runs, builds the application engine. It dispatches the application's posted
// events, filters every input event (walkthroughs, popovers, the wheel latch), fills the
// framework's project-flow hooks and routes every committed change to the engine.
class ZelvoApp : public KorvelApp, public ApplicationHost
{
    Q_OBJECT

public:
    // The organisation, application and project extension names are the host's.
    static constexpr const char* FORMER_APPLICATION_NAME = "Ferrix";
    static constexpr const char* LONG_PRODUCT_NAME = "Orvane Vantix";
    static constexpr const char* MAKER_WORD = "Orvane";
    static constexpr const char* ARCHIVE_FILE_NAME = "archive.dolk";
    static constexpr uint16_t ARCHIVE_VERSION = 791;
    // The settings groups carried over from the former product on the first start.
    static const QStringList& migratedSettingsGroups();
    // The per-user marker (in the application's own plain settings) that the carry-over ran.
    static constexpr const char* SETTINGS_MIGRATED_KEY = "SettingsMigratedFrom/Ferrix";

    ZelvoApp(int& argc, char** argv);
    ~ZelvoApp() override;

    // The one application object; null before it is made and after it is gone.
    static ZelvoApp* applicationInstance;

    bool event(QEvent* event) override;
    bool notify(QObject* receiver, QEvent* event) override;

    ZelvoAppEngine* engine() const { return m_engine.get(); }
    // The engine's main window; null before the launch.
    ZelvoGui* mainWindow() const;
    const FlavourDefinition& flavour() const { return *m_flavour; }
    const QString& language() const { return m_language; }
    const QTranslator& translator() const { return m_translator; }
    QWidget* wheelTarget() const { return m_wheelTarget.data(); }

    // --- Program entry and launch --------------------------------------------------------
    // What the event loop runs first, as the constructor posts it: the launch (engine and
    // window), then the opening of the project file the command line names, if any, as a
    // file manager's double-click starts the program. A test starting it again posts this.
    void postLaunch(const ZelvoCommandLineArguments& arguments);
    void launch(ProgressHandler& progress) override;
    // Writes the application's fields into the crash monitor's block, when there is one.
    void fillCrashInfo();
    void updateCrashInfo(const QString& projectPath, const QUuid& projectUuid);
    // The same on a given 436-byte block (null: nothing).
    static void fillCrashInfo(uint8_t* block);
    static void updateCrashInfo(uint8_t* block, const QString& projectPath, const QUuid& projectUuid);
    // Developer mode from the command line (never switched off), and then, only in
    // developer mode, the theme override.
    static void applyDeveloperOptions(const ZelvoCommandLineArguments& arguments);
    // Copies the groups of migratedSettingsGroups from the former product's versioned
    // settings into the application's own, for the given version, once per user: false
    // when the marker said it had run already.
    static bool migrateFormerSettings(const QString& organisation, const QString& application,
                                      const QString& formerApplication, const SoftwareVersion& version);

    // --- Translations ----------------------------------------------------------------------
    void installTranslations();
    // The framework's file actions say why when they are off.
    void sayWhyFileActionsAreOff();
    // Where translation files are looked up: the program's resources, ":/i18n".
    static QString translationFolder();
    // For tests that bring translation files of their own.
    static void setTranslationFolder(const QString& folder);
    // The language preference of the engine's preferences; empty for the system's language
    // and while there is no engine.
    QString languagePreference() const;
    // Replaces the command line's language (as it would have been given there).
    void setLanguage(const QString& tag);

    // --- Change routing --------------------------------------------------------------------
    void initialiseTransponders();
    const QList<TransponderRegistration>& transponderList() const { return m_transponders; }
    const QList<TransponderRegistration>& transponderRegistrations() override { return m_transponders; }

    // --- Project-flow hooks ------------------------------------------------------------------
    void onModifiedChanged(bool modified) override;
    std::unique_ptr<ProgressHandler> createProgressHandler() override;
    QString uiText(UiText kind) const override;
    const QString& projectFileExtension() const override;
    // The new-project helper's choices (null on Cancel, which stops New), or the runner's.
    ArchiveProjectInitialiser* createProjectInitialiser() override;
    // What New asks for the new project's choices instead of the helper; empty: the helper.
    // Tests that only need some new project set defaultProjectInitialiser.
    using NewProjectRunner = std::function<std::unique_ptr<ZelvoProjectInitialiser>()>;
    void setNewProjectRunner(NewProjectRunner runner) { m_newProjectRunner = std::move(runner); }
    // Runs the new-project helper over the main window; null when the user cancelled.
    std::unique_ptr<ZelvoProjectInitialiser> runNewProjectHelper();
    // The choices of a project made without the helper: the defaults, with a new controller.
    static std::unique_ptr<ZelvoProjectInitialiser> defaultProjectInitialiser();
    ArchiveProject* createProject(bool forFile) override;
    Archive::LoadParameters makeArchiveDescriptor(const QString& workingFolder, bool existing) override;
    Archive::DatabaseId createDatabase() override;
    SoftwareVersion storedSoftwareVersion(const Archive::LoadParameters& descriptor) override;
    uint16_t currentArchiveVersion() const override;
    QString chooseProjectToOpen() override;
    void saveDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                              Archive::DatabaseId databaseId) override;
    void initialiseDatabase(Archive::DatabaseId databaseId) override;
    void initialiseNewProject(Archive::DatabaseId databaseId, ArchiveProjectInitialiser& initialiser) override;
    int upgradeProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler& progress,
                       MessageHandler& handler) override;
    void waitForBackgroundTasks(ProgressHandler& progress) override;
    void resumeBackgroundTasks(bool saved) override;
    bool prepareSave(int kind, const QString& path, ArchiveProject& project, MessageHandler& handler) override;
    // The open mode's and the open scene edit's changes, asked about before the project's
    // save question.
    bool settleOpenEdits() override;
    void projectLocationChanged(const QString& workingFolder, const QUuid& projectUuid) override;
    bool activateProject(Archive::DatabaseId databaseId, ProgressHandler& progress) override;
    void deactivateProject(Archive::DatabaseId databaseId, ProgressHandler& progress) override;
    void setCurrentDatabase(Archive::DatabaseId databaseId) override;
    void finishOpen() override;
    Q_INVOKABLE void onArchiveEdit() override;

    // The pre-save step of every save (the framework calls it prepareSave): Save As New
    // first drops the legacy folders; every kind then records the saving software.
    bool beforeSave(int kind, const QString& path, ArchiveProject& project, MessageHandler& handler);
    // Why no save of any kind may run now, while work that is not part of the project yet
    // is open (a helper's, a pixel grid edit's); empty when a save may run.
    QString uncommittedWorkRefusal() const;
    // The version of the software that last saved the database of the descriptor.
    static SoftwareVersion savedSoftwareVersion(const Archive::LoadParameters& descriptor);
    // Adds a default T at (array, id) unless an object of class T is stored there.
    template <class T>
    static void ensureProjectSingleton(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                       Archive::DatabaseId databaseId);

    // "Save Project for %1...": asks for a file and writes the project for a controller.
    void saveProjectForController();
    // The name proposed for it: the project file's base name, ".upload." and the extension.
    QString controllerProjectFileName() const;
    // The header of a project file for a controller kept on disk.
    ProjectFileHeader controllerProjectHeader() const;

    // The swatch list of the open project's colour editor, as the project stores it.
    static std::vector<ZelvoProject::ColourSwatch> storedColourSwatches();

protected:
    QString openProjectDisplayName() const override;
    bool writeOpenProjectForController(const SaveRequest& request, QIODevice& device, const ProjectFileHeader* header,
                                       ProgressHandler* progress) override;

private:
    static QString& translationFolderStore();
    // The modified mark follows the undo history: back at the step the project was saved
    // (or opened) at, it is clear again, unless something outside the history changed the
    // project since.
    void followUndoHistory();
    void onProjectModifiedAnnounced(bool modified);

    QList<TransponderRegistration> m_transponders;
    std::unique_ptr<ZelvoAppEngine> m_engine;
    std::unique_ptr<FlavourDefinition> m_flavour;
    QString m_language;
    QTranslator m_translator;
    QPointer<QWidget> m_wheelTarget;
    int m_wheelDepth = 0;
    NewProjectRunner m_newProjectRunner;
    // Inside the command hook: the mark comes from a step of the history.
    bool m_markedByCommand = false;
    // The project is as saved at the base stack's clean step.
    bool m_cleanStepIsSaved = true;
    bool m_followingHistory = false;
};

template <class T>
void ZelvoApp::ensureProjectSingleton(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                      Archive::DatabaseId databaseId)
{
    const auto current = Archive::getCurrent(arrayId, objectId, databaseId);
    if (current && dynamic_cast<const T*>(current.get()))
        return;
    auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
    const auto stored = Archive::get(arrayId, objectId, databaseId);
    if (current && stored && current.get() == stored.get()) {
        // An object of another class in the singleton's place gives way to a fresh one, as
        // one version of the slot, so that the place never looks empty to the commit.
        object->setObjectId(objectId);
        Archive::resolveDatabase(databaseId).replace(arrayId, objectId, stored.sequence(), object);
        return;
    }
    Archive::ObjectId id = objectId;
    Archive::add(arrayId, id, object, databaseId);
}
