#pragma once

// A headless application on the framework: a project of one array of lamps packed into a
// tar-gzip file, scripted answers for every modal dialog, and a record of the hooks.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/persistent_class.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "io/archive_project.h"
#include "io/file_archive.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace widgets_test {

// The one kind of object of the test projects.
class Lamp : public Archive::PersistentClass<Lamp, 61301, "WidgetsTestLamp", 1>
{
public:
    void read(InStream& in) override { in >> value; }
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

void registerWidgetsTestTypes();

constexpr Archive::ArrayId LampArray = 1;
constexpr uint16_t TestStreamVersion = 7;

// A project document packed as a plain tar-gzip of its working folder.
class TestProject : public ArchiveProject
{
public:
    explicit TestProject(const QString& root) : ArchiveProject(keepFolders, 6), m_root(root) {}

    // Projects made from now on keep their folders when closed, as the program's do.
    static inline bool keepFolders = false;

    QString workingFolderRoot() const override { return m_root; }
    bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler* progress) override;

    // Makes every save of any test project fail, with this text (may be empty).
    static inline bool failSaves = false;
    static inline QString failText;

private:
    QString m_root;
};

// One scripted answer to a message box: a standard button, or a button by its text.
struct BoxAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString text;
};

// What a message box showed.
struct ShownBox
{
    QString title;
    QString text;
    QString informative;
    QString detailed;
};

class TestApp : public KorvelApp
{
    Q_OBJECT

public:
    TestApp(int& argc, char** argv);

    const QString& projectFileExtension() const override { return m_extension; }
    ArchiveProject* createProject(bool forFile) override;
    Archive::LoadParameters makeArchiveDescriptor(const QString& workingFolder, bool existing) override;
    Archive::DatabaseId createDatabase() override;
    SoftwareVersion storedSoftwareVersion(const Archive::LoadParameters& descriptor) override;
    uint16_t currentArchiveVersion() const override { return archiveVersion; }
    const QList<TransponderRegistration>& transponderRegistrations() override { return registrations; }
    int backupCount() const override { return backups; }
    bool activateProject(Archive::DatabaseId databaseId, ProgressHandler& progress) override;
    void deactivateProject(Archive::DatabaseId databaseId, ProgressHandler& progress) override;
    void saveDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                              Archive::DatabaseId databaseId) override;
    Archive::DatabaseId copyDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                             MessageHandler& handler) override;
    int upgradeProject(ArchiveProject& project, uint16_t archiveVersion, ProgressHandler& progress,
                       MessageHandler& handler) override;
    void setCurrentDatabase(Archive::DatabaseId databaseId) override { currentDatabases.push_back(databaseId); }
    void onArchiveEdit() override { ++archiveEdits; }

    int lampSlotCalls = 0;

public slots:
    void onLampArrayChanged(const Archive::ArrayChangeSignal&) { ++lampSlotCalls; }

public:
    // Puts the test state back: no project, no scripted answers, default hooks.
    void reset(const QString& root);
    // Scripted answers (below) for every message box and file dialog.
    void installDialogRunners();

    QString root;
    uint16_t archiveVersion = TestStreamVersion;
    // The newest stream version the program reads.
    uint16_t readableVersion = TestStreamVersion;
    // The program version a new database's header says saved it; empty for this one's.
    std::optional<SoftwareVersion> savingVersion;
    int backups = 0;
    bool activationChanges = false;
    bool activationThrows = false;
    bool copyDatabases = false;
    // What the upgrade step does: 0 succeeds, 1 throws an archive error, 2 returns 2.
    int upgradeOutcome = 0;
    // Run inside the upgrade step, for re-entrancy tests.
    std::function<void(ArchiveProject&)> duringUpgrade;
    int activations = 0;
    int deactivations = 0;
    int archiveEdits = 0;
    std::vector<Archive::DatabaseId> currentDatabases;
    QList<TransponderRegistration> registrations;

    std::deque<BoxAnswer> boxAnswers;
    std::vector<ShownBox> shownBoxes;
    // A box without a scripted answer is left unanswered (cancel) and counted here.
    int unansweredBoxes = 0;
    std::deque<QString> fileAnswers;
    std::vector<Korvel::FileDialogRequest> fileRequests;

private:
    QString m_extension = QStringLiteral("vnproj");
};

TestApp& testApp();

// Edits a lamp, or fails on request.
class SetLampCommand : public ArchiveCommand
{
public:
    SetLampCommand(Archive::ObjectId objectId, int value, const QString& text = QStringLiteral("Set Lamp"))
        : ArchiveCommand(text), objectId(objectId), newValue(value)
    {
    }

    void apply() override;
    void revert() override;
    void beforeEdit() override { calls->push_back(QStringLiteral("beforeEdit")); }
    void afterEdit() override;
    void editFailed() override { calls->push_back(QStringLiteral("editFailed")); }
    void finished() override { calls->push_back(QStringLiteral("finished")); }

    Archive::ObjectId objectId;
    int newValue;
    int oldValue = 0;
    // What apply, revert or afterEdit throw: 0 nothing, 1 an archive error, 2 a standard exception.
    int applyThrows = 0;
    int revertThrows = 0;
    int afterEditThrows = 0;
    // Outlives the command when the stack deletes it.
    std::shared_ptr<std::vector<QString>> calls = std::make_shared<std::vector<QString>>();
};

// The lamp values of the current database, by ObjectId.
std::map<Archive::ObjectId, int> lampValues(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
// Adds a lamp inside the calling thread's open context.
void addLampInContext(int value, Archive::DatabaseId databaseId);
// Adds a lamp through a committed context; returns its ObjectId.
Archive::ObjectId addLamp(int value);

// Every test of the application base starts without a project and with fresh folders.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    TestApp& app() { return testApp(); }
    // A new project with one lamp of the given value, saved at path.
    void makeSavedProject(const QString& filePath, int value);

    QTemporaryDir m_dir;
};

} // namespace widgets_test
