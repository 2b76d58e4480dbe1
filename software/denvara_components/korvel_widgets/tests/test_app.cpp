/*
 * Supplies the application, the project and the undoable command that the widget tests run
 * against. Fields choose the outcome of a step, such as a failing save or a throwing activation,
 * while counters and lists record what happened. Dialogs are answered from queues that a test
 * fills beforehand. AppTest resets the application before and after a test, so that neither
 * settings nor an open project carry over to the next one.
 */
#include "test_app.h"

#include <mutex>
#include <stdexcept>

#include <QAbstractButton>
#include <QDirIterator>

#include "stream/type_registry.h"

namespace widgets_test {

void registerWidgetsTestTypes()
{
    static std::once_flag registered;
    // Can be called repeatedly, from several threads too; the type is registered once per process.
    std::call_once(registered,
                   [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Lamp>()); });
}

bool TestProject::saveToDevice(QIODevice& device, int64_t& size, ProgressHandler*)
{
    // A wanted failure returns before the device is touched.
    if (failSaves) {
        setErrorText(failText);
        return false;
    }
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip))
        return false;
    // Entries with a leading dot count as hidden on Unix and would be missing from the archive
    // without QDir::Hidden. Sorting by name keeps the order the same from save to save.
    const QFileInfoList children =
        QDir(folderPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& child : children) {
        // The lock and its record are the running program's, never the project's.
        if (child.fileName() != QLatin1String(LOCK_FILE_NAME) && child.fileName() != QLatin1String(LOCKED_FILE_RECORD_NAME)
            && !archive.addPath(child.filePath(), QString()))
            return false;
    }
    if (!archive.close())
        return false;
    // Set only once the archive is closed; after an earlier return the caller's size is unchanged.
    size = archive.blockTotal();
    return true;
}

TestApp::TestApp(int& argc, char** argv) : KorvelApp(argc, argv)
{
    // From here on dialogs are handled by the runners, so a test does not stop to wait for a user.
    installDialogRunners();
}

void TestApp::installDialogRunners()
{
    Korvel::setMessageBoxRunner([this](QMessageBox& box) {
        // Recorded before an answer is looked for, so that a box without one can be inspected as
        // well.
        shownBoxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText()});
        if (boxAnswers.empty()) {
            ++unansweredBoxes;
            return;
        }
        const BoxAnswer answer = boxAnswers.front();
        boxAnswers.pop_front();
        QAbstractButton* button = nullptr;
        // An answer names either a standard button or the text on a button. The text has to match
        // exactly, including an ampersand that marks a shortcut.
        if (answer.button != QMessageBox::NoButton) {
            button = box.button(answer.button);
        } else {
            for (QAbstractButton* candidate : box.buttons()) {
                if (candidate->text() == answer.text)
                    button = candidate;
            }
        }
        if (button)
            button->click();
        else
            ++unansweredBoxes;
    });
    Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest& request) {
        fileRequests.push_back(request);
        if (fileAnswers.empty())
            return QStringList();
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        // An empty answer and an empty queue give the same result, an empty list, as if no file
        // had been chosen.
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });
}

void TestApp::reset(const QString& newRoot)
{
    // Closing comes first, so that whatever the hooks count or record while the project closes is
    // wiped by the lines below.
    if (project()) {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        closeProject(progress);
    }
    root = newRoot;
    // Installed again in case a test has put its own runners in place.
    installDialogRunners();
    archiveVersion = TestStreamVersion;
    readableVersion = TestStreamVersion;
    savingVersion.reset();
    backups = 0;
    activationChanges = false;
    activationThrows = false;
    copyDatabases = false;
    upgradeOutcome = 0;
    duringUpgrade = nullptr;
    activations = 0;
    deactivations = 0;
    archiveEdits = 0;
    lampSlotCalls = 0;
    currentDatabases.clear();
    registrations.clear();
    boxAnswers.clear();
    shownBoxes.clear();
    unansweredBoxes = 0;
    fileAnswers.clear();
    fileRequests.clear();
    TestProject::failSaves = false;
    TestProject::failText.clear();
    if (recentFiles())
        recentFiles()->clear();
    saveAction->setEnabled(false);
    saveAsNewAction->setEnabled(false);
    archiveAction->setEnabled(false);
    closeAction->setEnabled(false);
}

ArchiveProject* TestApp::createProject(bool)
{
    // Uses the root from the last reset(), so reset() has to come before a project is made.
    return new TestProject(root);
}

Archive::LoadParameters TestApp::makeArchiveDescriptor(const QString& workingFolder, bool existing)
{
    Archive::LoadParameters parameters;
    parameters.path = workingFolder + QStringLiteral("/database");
    // Kept apart from archiveVersion, which is the version written, so a test can have an archive
    // that is newer than what can be read.
    parameters.highestStreamVersion = readableVersion;
    parameters.loadExisting = existing;
    // Only a new database gets its header bytes here. They hold the software version that
    // storedSoftwareVersion() decodes, and savingVersion replaces the program's own when it is
    // set.
    if (!existing)
        parameters.headerBytes = savingVersion.value_or(currentSoftwareVersion()).toByteArray();
    return parameters;
}

Archive::DatabaseId TestApp::createDatabase()
{
    Archive::DatabaseDescriptor descriptor;
    descriptor.name = QStringLiteral("WidgetsTest");
    descriptor.binaryExtension = QStringLiteral("dolk");
    descriptor.textExtension = QStringLiteral("dolkt");
    descriptor.headerFileName = QStringLiteral(".widgets_test");
    descriptor.streamVersion = archiveVersion;
    return Archive::createDatabase(descriptor, {{LampArray, Archive::ArrayDescriptor::Binary, QStringLiteral("lamp"), 1000},
                                                {-1, 0, QString(), 0}});
}

SoftwareVersion TestApp::storedSoftwareVersion(const Archive::LoadParameters& descriptor)
{
    return SoftwareVersion::fromByteArray(descriptor.headerBytes);
}

bool TestApp::activateProject(Archive::DatabaseId, ProgressHandler&)
{
    // Counted before the throw, so a failed activation counts too.
    ++activations;
    if (activationThrows)
        throw Archive::archive_exception(Archive::ErrorCode::InternalError);
    return activationChanges;
}

int TestApp::upgradeProject(ArchiveProject& project, uint16_t, ProgressHandler&, MessageHandler&)
{
    // Runs before the outcome is chosen, so the project can be altered even when the upgrade then
    // fails.
    if (duringUpgrade)
        duringUpgrade(project);
    // An outcome of 1 throws and 2 is returned as it is; other numbers give 0.
    if (upgradeOutcome == 1)
        throw Archive::archive_exception(Archive::ErrorCode::CommitFailure, 4, LampArray, 2);
    return upgradeOutcome == 2 ? 2 : 0;
}

void TestApp::deactivateProject(Archive::DatabaseId, ProgressHandler&)
{
    ++deactivations;
}

void TestApp::saveDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                   Archive::DatabaseId databaseId)
{
    Archive::saveDatabaseAs(workingFolder + QStringLiteral("/database"), archiveVersion, 0, 0, &projectUuid,
                            databaseId);
}

Archive::DatabaseId TestApp::copyDatabaseToFolder(const QString& workingFolder, const QUuid& projectUuid,
                                                  MessageHandler& handler)
{
    if (!copyDatabases)
        return KorvelApp::copyDatabaseToFolder(workingFolder, projectUuid, handler);
    // A copy of the lamps into a new database prepared in the copy's folder.
    const std::map<Archive::ObjectId, int> lamps = lampValues();
    const Archive::DatabaseId copyId = createDatabase();
    Archive::LoadParameters parameters = makeArchiveDescriptor(workingFolder, false);
    Archive::loadDatabase(parameters, copyId);
    Archive::setDatabaseUuid(projectUuid, copyId);
    // The context is opened on the copy, and add() below names the same database.
    Archive::EditContext context(copyId);
    for (const auto& [objectId, value] : lamps) {
        auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
        lamp->value = value;
        // add() takes the id by reference, and the map's key is const, so it gets a copy. Passing
        // the old id asks for the same id in the new database.
        Archive::ObjectId id = objectId;
        Archive::add(LampArray, id, lamp, copyId);
    }
    context.commit();
    return copyId;
}

TestApp& testApp()
{
    // The cast is unchecked: the application object has to exist and to be a TestApp.
    return *static_cast<TestApp*>(QCoreApplication::instance());
}

namespace {

// 1 throws an archive error and 2 a standard one, so callers can be tested with both kinds; other
// numbers do nothing.
void throwAs(int kind)
{
    if (kind == 1)
        throw Archive::archive_exception(Archive::ErrorCode::InternalError, 3, LampArray, 1);
    if (kind == 2)
        throw std::runtime_error("lamp failure");
}

} // namespace

void SetLampCommand::apply()
{
    // Logged first, so that a call that throws further down still shows in the list.
    calls->push_back(QStringLiteral("apply"));
    auto lamp = Archive::edit<Lamp>(objectId);
    if (!lamp)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, LampArray);
    // Taken from the database at each apply(), so revert() makes sense only after one. With a lamp
    // at 5 and a new value of 9, apply() keeps 5 and revert() writes it back.
    oldValue = lamp->value;
    lamp->value = newValue;
    // Throws after the lamp has been changed, which leaves the caller with a half-done edit to
    // undo.
    throwAs(applyThrows);
}

void SetLampCommand::revert()
{
    calls->push_back(QStringLiteral("revert"));
    auto lamp = Archive::edit<Lamp>(objectId);
    if (!lamp)
        throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, LampArray);
    lamp->value = oldValue;
    // As in apply(), the failure comes after the value has been written.
    throwAs(revertThrows);
}

void SetLampCommand::afterEdit()
{
    calls->push_back(QStringLiteral("afterEdit"));
    // Touches no lamp; it only logs and may throw.
    throwAs(afterEditThrows);
}

std::map<Archive::ObjectId, int> lampValues(Archive::DatabaseId databaseId)
{
    std::map<Archive::ObjectId, int> values;
    auto it = Archive::iterate<Lamp>(databaseId);
    // The iterator starts before the first lamp, so advance() has to succeed before anything is
    // read. Without lamps the map stays empty.
    while (it.advance())
        values[it.current().objectId()] = it->value;
    return values;
}

void addLampInContext(int value, Archive::DatabaseId databaseId)
{
    // Opens no edit context and commits nothing; both are left to the caller, unlike in addLamp().
    // The new id is dropped.
    auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
    lamp->value = value;
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    Archive::add(LampArray, objectId, lamp, databaseId);
}

Archive::ObjectId addLamp(int value)
{
    Archive::EditContext context;
    auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
    lamp->value = value;
    // No id is asked for; add() writes the one it has chosen back into this variable, which is
    // returned after the commit.
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    Archive::add(LampArray, objectId, lamp);
    context.commit();
    return objectId;
}

void AppTest::SetUp()
{
    // Without a temporary folder the test ends here, before a project is pointed at it.
    ASSERT_TRUE(m_dir.isValid());
    app().reset(m_dir.filePath(QStringLiteral("working/")));
}

void AppTest::TearDown()
{
    // Closes a project left open while its temporary folder still exists, as m_dir is destroyed
    // only after TearDown().
    app().reset(QString());
    EXPECT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
}

void AppTest::makeSavedProject(const QString& filePath, int value)
{
    ASSERT_TRUE(app().onNewProject());
    addLamp(value);
    // Queued before the save because a new project has no file yet and asks for one. A failed
    // assertion here leaves only this helper, not the test that called it.
    app().fileAnswers.push_back(filePath);
    ASSERT_TRUE(app().saveProject());
}

} // namespace widgets_test
