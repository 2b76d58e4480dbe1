/*
 * Drives the running application through its project flows (new, save, open, close, Save As New,
 * controller export) and checks the results in the archive, on disk and in the crash reporter's
 * shared record. The application is one shared instance, so a test's project has to be closed
 * before the next test begins. File dialogs take their answers from a queue the test fills
 * beforehand, and message boxes leave only their text behind. Tests therefore follow one order:
 * queue the answer, start the flow, then look at the recorded requests and boxes. Several tests
 * close and reopen the project, so that what they compare comes from the file and not from memory.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include <sys/stat.h>

#include <archive.h>
#include <archive_entry.h>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_preset_library.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "io/gzip_members.h"
#include "output/controller.h"
#include "output/universe.h"
#include "programming/lkel.h"
#include "scenes/static_scene.h"
#include "stream_test_io.h"
#include "tags/tag_set.h"
#include "cloud/project_cloud_connection.h"
#include "dali/dali_integration_settings.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "interactions/interaction_property_library.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/frame_array.h"
#include "os/crash/crash_client.h"
#include "os/crash/shared_client_info.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/gui_features.h"
#include "project/preset_template_state.h"
#include "project/project_file_header.h"
#include "project/project_properties.h"
#include "project/save_info.h"
#include "project/save_request.h"
#include "project/zelvo_project.h"
#include "tests/app/running_app.h"
#include "view_states/project_view_states.h"

namespace zelvo_app_project_test {
namespace {

using running_app::app;

// Runs the application's project flows with scripted file dialogs; every message box is
// recorded and left unanswered.
class ZelvoAppProjectTest : public ::testing::Test
{
protected:
    // Both runners capture this fixture, so they are valid only until TearDown takes them out
    // again.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with file
        // names in a folder that was never created.
        ASSERT_TRUE(m_dir.isValid());
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest& request) {
            // The request is stored before an answer is looked for, so cancelled dialogs are
            // recorded as well.
            m_requests.push_back(request);
            // An unscripted dialog is treated as cancelled, which keeps a forgotten answer from
            // blocking the run.
            if (m_answers.empty())
                return QStringList();
            const QString answer = m_answers.front();
            m_answers.pop_front();
            // A queued empty string gives the same empty list as an empty queue. It cancels one
            // dialog and leaves later answers in place.
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
        // Only the text is kept and no button is pressed, so a flow that asks a question carries
        // on as if the box had been left without a choice.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { m_boxes.push_back(box.text()); });
    }
    // The project goes first and the runners last, so a dialog raised while closing still meets
    // the scripted ones.
    void TearDown() override
    {
        if (app().project()) {
            // The modified flag is cleared so that closing finds no pending edits to ask about.
            // canCloseProject, despite its name, also performs the close.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }

    // Only composes a name inside the temporary folder; nothing is created, and the file need not
    // exist.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Leaves a new project open and saved under the given file. A fatal assertion in here ends
    // this helper only, not the test that called it.
    void newSavedProject(const QString& file)
    {
        ASSERT_TRUE(app().onNewProject());
        // The first save of a new project asks for a file name, so the answer must be in the queue
        // before saveProject runs.
        m_answers.push_back(file);
        ASSERT_TRUE(app().saveProject());
        ASSERT_TRUE(QFile::exists(file));
    }

    // Removed with its contents when the fixture is destroyed, which happens after TearDown has
    // closed the project.
    QTemporaryDir m_dir;
    // Consumed from the front, one per file dialog, in the order the flows open them.
    std::deque<QString> m_answers;
    // Grows by one for each file dialog, so back() is the request of the latest one.
    std::vector<Korvel::FileDialogRequest> m_requests;
    // Stays empty in a flow that raised no message box; the tests join it into their failure text
    // to show what was asked.
    QStringList m_boxes;
};

// Tells whether the stored object has the wanted type. A missing object and one of another type
// both give false, because a dynamic_cast of null is null.
template <class T>
bool holds(Archive::ArrayId array, Archive::ObjectId id)
{
    return dynamic_cast<const T*>(Archive::get(array, id).get()) != nullptr;
}

// The stored form of every object of the new project's content, by array and id: what a
// save and a reopen must give back unchanged. The project properties stand for array 0,
// whose provenance record changes with every save, without the second name a save gives
// them (the file's name); the colour swatches and the schedule view's tag sets stand for
// the view states.
std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> contentSnapshot()
{
    // Keyed by array and object id together, since the same object id occurs in several arrays,
    // for example 0 in both array 0 and array 35.
    std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> snapshot;
    // Serialises an object through its own write method, so two snapshots differ exactly where the
    // written bytes differ.
    const auto keep = [&snapshot](Archive::ArrayId array, const Archive::ObjectBase& object) {
        snapshot[{array, object.objectId()}] =
            korvel::test::binaryBytes([&object](OutStream& out) { object.write(out); });
    };
    // Only the arrays named here are compared. An array added to the project's content has to be
    // added to this list, or a loss in it goes unnoticed.
    for (const Archive::ArrayId array : {1, 6, 8, 12, 19, 23, 30, 34, 45, 46, 47, 48, 49, 51, 52})
        for (auto it = Archive::iterate(array); it.advance();)
            keep(array, *it);
    // Works on a copy, so clearing the name below changes the snapshot and not the open project.
    ProjectProperties properties(*Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID));
    properties.fallbackName.clear();
    keep(0, properties);
    // Ids 0 and 12 of array 35 have to exist in the open project, because the results are
    // dereferenced directly.
    keep(35, *Archive::get(35, 0));
    keep(35, *Archive::get(35, 12));
    return snapshot;
}

// Counts by walking the whole array; an empty array gives 0.
size_t countOf(Archive::ArrayId array)
{
    size_t count = 0;
    for (auto it = Archive::iterate(array); it.advance();)
        ++count;
    return count;
}

// Checks the defaults of a project made without any choices: object 0 of the space and controller
// arrays, the universes and the colour palette.
TEST_F(ZelvoAppProjectTest, NewStartsWithASpaceAControllerAndItsUniverses)
{
    ASSERT_TRUE(app().onNewProject());
    const auto space = Archive::get<Space>(0);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->userId.number(), 1);
    const auto controller = Archive::get<Controller>(0);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->kind(), Controller::Vgk);
    EXPECT_EQ(controller->patchCapacity(), 512u) << "a controller that can patch a universe's worth";
    // The maker's edition offers DALI: two DMX universes and the DALI interface's.
    EXPECT_EQ(countOf(Universe::ARRAY_ID), 3u);
    EXPECT_EQ(countOf(12), 1u);
    EXPECT_EQ(countOf(TagSet::ARRAY_ID), 0u) << "tag sets are the wizard's choice";
    EXPECT_EQ(Archive::get<ColourDataState>(ColourDataState::OBJECT_ID)->colourPalette.size(), 13u);
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

// Fills in the initialiser as a user making many choices would, then compares a snapshot from
// before the save with one taken after reopening.
TEST_F(ZelvoAppProjectTest, ANewProjectOfEveryChoiceSavesAndReopensEqual)
{
    ZelvoProjectInitialiser choices;
    choices.projectNames[0] = QStringLiteral("Museum");
    choices.spaceName = QStringLiteral("Hall");
    choices.fixtureModelRequests = {FixtureModelKey(0, 901, 0), FixtureModelKey(0, 900, 0)};
    // Nine kinds are asked for, which is the number of tag sets expected below.
    choices.tagSetKinds = {0, 1, 2, 3, 4, 5, 6, 8, 254};
    choices.controllerName = QStringLiteral("Main");
    choices.controllerInterfaceType = 512;
    // An empty path together with choices makes a new project; further down, a path without
    // choices opens an existing one.
    ASSERT_TRUE(app().openProject(QString(), &choices, nullptr));
    // One object for each of the two fixture models requested above.
    EXPECT_EQ(countOf(34), 2u);
    EXPECT_EQ(countOf(TagSet::ARRAY_ID), 9u);
    // Taken before the save, so anything that saving itself alters also shows up as a difference.
    const auto before = contentSnapshot();

    const QString file = path(QStringLiteral("museum.vnproj"));
    m_answers.push_back(file);
    ASSERT_TRUE(app().saveProject());
    // The close is needed so that the second snapshot is read from the file and not from the
    // objects still in memory.
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().openProject(file, nullptr, nullptr));
    const auto after = contentSnapshot();
    // The loop below finds missing or changed objects; the equal size also rules out extra ones.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [key, bytes] : before) {
        const auto found = after.find(key);
        ASSERT_NE(found, after.end()) << key.first << "/" << key.second;
        EXPECT_EQ(found->second, bytes) << key.first << "/" << key.second;
    }
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

// Pins the array and object id as well as the type of each object, so moving one to another id
// fails here.
TEST_F(ZelvoAppProjectTest, ANewProjectGetsTheApplicationsObjects)
{
    ASSERT_TRUE(app().onNewProject());
    ASSERT_NE(dynamic_cast<ZelvoProject*>(app().project()), nullptr);
    EXPECT_TRUE(holds<GuiFeatures>(0, 2));
    EXPECT_TRUE(holds<InteractionPropertyLibrary>(37, 33));
    EXPECT_TRUE(holds<ProjectCloudConnection>(37, 34));
    EXPECT_TRUE(holds<SimpleEthernetApiSettings>(0, 19));
    EXPECT_TRUE(holds<DaliIntegrationSettings>(0, 23));
    EXPECT_TRUE(holds<MqttIntegrationSettings>(0, 24));
    EXPECT_TRUE(holds<EthernetOutputIntegrationSettings>(0, 25));
    // Both names depend on the project's file, and this project has none yet: the display name
    // falls back to a fixed word and the upload name stays empty.
    EXPECT_EQ(ZelvoApp::projectDisplayName(), QStringLiteral("unnamed"));
    EXPECT_TRUE(app().controllerProjectFileName().isEmpty());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

// The library belongs to the engine and outlives the project, while the numbers it hands out
// belong to the project. The test therefore looks at the same library object before and after the
// close.
TEST_F(ZelvoAppProjectTest, ANewProjectNumbersTheBuiltInPresetTemplatesAndClosingForgetsThem)
{
    ASSERT_TRUE(app().onNewProject());
    const ZelvoPresetLibrary& library = *app().engine()->libraryServices().presetLibrary();
    // With no user templates present, every entry is a built-in one, so the numbers can be
    // expected to equal the positions.
    ASSERT_EQ(library.size(), library.builtInCount());
    ASSERT_EQ(library.size(), 51u);
    const auto state = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->templateNumbers.size(), 51u);
    // The numbering is held twice, in the library by position and in the project's state by
    // template id, and the two must agree.
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library.number(i), i) << i;
        EXPECT_EQ(state->templateNumbers.at(library.id(i)), i) << i;
    }

    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    // Closing keeps all 51 templates; only their numbers are reset.
    ASSERT_EQ(library.size(), 51u);
    for (std::size_t i = 0; i < library.size(); ++i)
        EXPECT_EQ(library.number(i), PresetTemplates::NO_TEMPLATE_ID) << i;
}

TEST_F(ZelvoAppProjectTest, ASavedProjectReopensWithoutABackupOffer)
{
    const QString file = path(QStringLiteral("site.vnproj"));
    newSavedProject(file);
    EXPECT_EQ(ZelvoApp::projectDisplayName(), QStringLiteral("site"));
    // The upload name puts a further suffix between base name and extension: site.vnproj gives
    // site.upload.vnproj.
    EXPECT_EQ(app().controllerProjectFileName(), QStringLiteral("site.upload.vnproj"));
    ASSERT_TRUE(app().canCloseProject());

    ASSERT_TRUE(app().openProject(file, nullptr, nullptr));
    EXPECT_TRUE(m_boxes.isEmpty()) << "stream version 791 offers no backup: " << m_boxes.join('\n').toStdString();
    EXPECT_EQ(app().project()->savedByVersion(), currentSoftwareVersion());

    // The crash monitor learns which project is open (its path, without a UUID), and that
    // none is once it closes.
    SharedClientInfo crash(crashReportingContext());
    ASSERT_TRUE(crash.isValid());
    EXPECT_EQ(crash.text(SharedClientInfo::Field::ProjectPath), file);
    EXPECT_TRUE(crash.projectUuid().isNull());
    // Created after the open, so it sees only the signals that closing sends.
    QSignalSpy paths(&app(), &KorvelApp::projectPathChanged);
    ASSERT_TRUE(app().canCloseProject());
    EXPECT_TRUE(crash.text(SharedClientInfo::Field::ProjectPath).isEmpty());
    // Guards the call to last() below, which needs at least one recorded signal.
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_TRUE(paths.last().first().toString().isEmpty()) << "no database: no project path";
}

// Builds the descriptor for a made-up folder; only its values are looked at, nothing is loaded
// from there.
TEST_F(ZelvoAppProjectTest, TheArchiveDescriptorCarriesTheSoftwareThatSaves)
{
    const Archive::LoadParameters descriptor = app().makeArchiveDescriptor(QStringLiteral("/w/p"), true);
    EXPECT_EQ(descriptor.path, QStringLiteral("/w/p/archive.dolk"));
    EXPECT_EQ(descriptor.highestStreamVersion, 791);
    EXPECT_TRUE(descriptor.loadExisting);
    EXPECT_FALSE(descriptor.userData.isValid());
    EXPECT_EQ(app().storedSoftwareVersion(descriptor), currentSoftwareVersion());
    EXPECT_EQ(app().currentArchiveVersion(), 791);
    EXPECT_EQ(app().projectFileExtension(), QStringLiteral("vnproj"));
}

TEST_F(ZelvoAppProjectTest, SaveProjectForControllerWritesTheHeaderAndTheProject)
{
    // The project needs a file of its own first, because the suggested upload name is derived from
    // it.
    newSavedProject(path(QStringLiteral("site.vnproj")));
    const QString target = path(QStringLiteral("ctl.vnproj"));
    m_answers.push_back(target);
    app().saveProjectForController();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_TRUE(m_requests.back().start.endsWith(QStringLiteral("site.upload.vnproj")))
        << m_requests.back().start.toStdString();
    EXPECT_TRUE(m_requests.back().filter.startsWith(app().uiText(KorvelApp::UiText::ProjectFileType)))
        << "every project dialog names the file type alike: " << m_requests.back().filter.toStdString();
    // The Save dialogs said "Vantix projects", the Open dialog "Vantix project": one wording.
    EXPECT_EQ(m_requests.back().filter, QStringLiteral("Vantix project (*.vnproj)"));
    // The empty answer cancels the Open dialog, so the request is recorded and the current project
    // stays open.
    m_answers.push_back(QString());
    app().chooseProjectToOpen();
    EXPECT_EQ(m_requests.back().filter, QStringLiteral("Vantix project (*.vnproj)")) << "the Open dialog's";

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Strictly greater, so that a file holding the header alone would fail; it also makes the
    // fixed offsets read below valid.
    ASSERT_GT(bytes.size(), ProjectFileHeader::WRITTEN_SIZE);
    // The length is passed explicitly because the literal contains a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(bytes.left(6), QByteArray("Dolk\x00\x04", 6));
    // Bytes 6 to 21, directly behind the six bytes checked above; the next one checked is byte 22.
    EXPECT_EQ(bytes.mid(6, 16), QByteArray(16, '\0')) << "no project UUID";
    EXPECT_EQ(uint8_t(bytes[22]), 4) << "content for a controller";
    EXPECT_EQ(uint8_t(bytes[27]), 2) << "project type";
    EXPECT_EQ(uint8_t(bytes[28]), 1) << "the maker's edition";
    // It holds the controller's keys and passwords as the project file does.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // Checked separately because the mask above would also accept a file with no permissions at
    // all.
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ReadOwner));

    // Cancelling the dialog writes nothing.
    QFile::remove(target);
    // Both queued answers are used up by now, so this dialog counts as cancelled. The earlier file
    // was removed first, so one found afterwards could only come from this call.
    app().saveProjectForController();
    EXPECT_FALSE(QFile::exists(target));
}

// Calls the writer twice on one buffer: without a project it must report failure and leave the
// buffer empty, with one it must fill it.
TEST_F(ZelvoAppProjectTest, TheControllerWriterNeedsAnOpenProject)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Holds only because each test's TearDown closes its project.
    ASSERT_EQ(app().project(), nullptr);
    EXPECT_FALSE(ZelvoApp::writeControllerProject(SaveRequest::controllerProjectFile(), buffer, nullptr, nullptr));
    EXPECT_TRUE(buffer.data().isEmpty());

    ASSERT_TRUE(app().onNewProject());
    m_answers.push_back(path(QStringLiteral("x.vnproj")));
    ASSERT_TRUE(app().saveProject());
    EXPECT_TRUE(ZelvoApp::writeControllerProject(SaveRequest::controllerProjectFile(), buffer, nullptr, nullptr));
    EXPECT_FALSE(buffer.data().isEmpty());
}

// Every file of the project on disk (the project file, its backups and the working
// folder's database files) with its bytes and time; with a stamp, each is stamped with it
// first, so that any later rewrite shows.
std::map<QString, std::pair<QByteArray, QDateTime>> filesOfTheProject(const QStringList& folders,
                                                                       const QDateTime& stamp = QDateTime())
{
    std::map<QString, std::pair<QByteArray, QDateTime>> files;
    for (const QString& folder : folders) {
        // Hidden files and subfolders are included, so a stray temporary file or a changed
        // database file deep inside is seen too.
        QDirIterator entries(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString name = entries.next();
            QFile file(name);
            // Stamping needs a handle open for writing, reading alone does not. A file that cannot
            // be opened is left out of the result.
            if (!file.open(stamp.isValid() ? QIODevice::ReadWrite : QIODevice::ReadOnly))
                continue;
            if (stamp.isValid() && !file.setFileTime(stamp, QFileDevice::FileModificationTime))
                continue;
            // After stamping, the stamp itself is recorded, not the time read back, so a later
            // plain call compares the disk against the requested time. A file reached through two
            // overlapping folders has one entry, as the path is the key.
            files[name] = {file.readAll(), stamp.isValid() ? stamp : QFileInfo(name).lastModified()};
        }
    }
    return files;
}

// Far in the past and on a whole second, so a rewritten file cannot carry it by chance and a
// coarse file time can still hold it.
const QDateTime oldStamp(QDate(2020, 1, 1), QTime(12, 0));

// Save with nothing changed writes nothing: neither the project file (its bytes and time
// stay), nor a backup, nor a database file of the working folder; after opening the file
// again just the same. An edit is saved as before, and opens again.
TEST_F(ZelvoAppProjectTest, SaveWithNothingChangedWritesNoFile)
{
    const QString file = path(QStringLiteral("unchanged.vnproj"));
    newSavedProject(file);
    ASSERT_FALSE(app().project()->isModified());
    // The first round saves a project that was just saved, the second one that was just opened
    // from its file. The reopening at the end of the second round supplies the project for the
    // edit below.
    for (int opened = 0; opened < 2; ++opened) {
        // Asked for again in each round, because the project has been reopened in between and may
        // have another working folder.
        const QStringList folders{m_dir.path(), app().project()->folderPath()};
        const auto before = filesOfTheProject(folders, oldStamp);
        // More than one file proves that the working folder was covered as well as the project
        // file.
        ASSERT_GT(before.size(), 1u);
        ASSERT_TRUE(app().saveProject());
        const auto after = filesOfTheProject(folders);
        EXPECT_EQ(after.size(), before.size()) << "no file added, no backup";
        for (const auto& [name, content] : before) {
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name.toStdString();
            // The time is what reveals a rewrite with identical content, which the byte comparison
            // alone would miss.
            EXPECT_EQ(found->second.second, content.second) << name.toStdString() << " written again";
            EXPECT_TRUE(found->second.first == content.first) << name.toStdString();
        }
        EXPECT_FALSE(app().project()->isModified());
        ASSERT_TRUE(app().canCloseProject());
        ASSERT_TRUE(app().openProject(file, nullptr, nullptr));
        ASSERT_FALSE(app().project()->isModified()) << "opening changes nothing";
        // What the opening left queued (builds, usage, caches) runs as the event loop would.
        QCoreApplication::sendPostedEvents();
        // Queued work runs here so that an edit it might make shows in the next check, and not
        // later as an unexplained change.
        QCoreApplication::processEvents();
        EXPECT_FALSE(Archive::hasUnsavedChanges(app().project()->databaseId()));
    }

    // Stamps the project file again, because the check after the edit needs a known old time. The
    // returned map is not needed.
    filesOfTheProject({m_dir.path()}, oldStamp);
    {
        // The inner scope ends the edit context before the archive is asked about unsaved changes.
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID);
        ASSERT_TRUE(colours);
        // A single colour cannot be mistaken for the 13 a new project starts with.
        colours->colourPalette = {0xFF445566u};
        context.commit();
    }
    // The counterpart of the check in the loop: it shows that the query does notice a committed
    // edit.
    EXPECT_TRUE(Archive::hasUnsavedChanges(app().project()->databaseId()));
    ASSERT_TRUE(app().saveProject());
    EXPECT_NE(QFileInfo(file).lastModified(), oldStamp) << "an edit is saved";
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().openProject(file, nullptr, nullptr));
    EXPECT_EQ(Archive::get<ColourDataState>(ColourDataState::OBJECT_ID)->colourPalette,
              std::vector<uint32_t>({0xFF445566u}));
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

// Saving keeps the colour editor's swatches the project holds.
TEST_F(ZelvoAppProjectTest, SavingKeepsTheStoredSwatches)
{
    // Replaces the default palette with two colours, so a save that put the defaults back would be
    // noticed.
    ASSERT_TRUE(app().onNewProject());
    {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID);
        ASSERT_TRUE(colours);
        // The second value has a top byte other than FF, so dropping or resetting that byte would
        // show in the comparison.
        colours->colourPalette = {0xFF112233u, 0x80FFFFFFu};
        context.commit();
    }
    const std::vector<ZelvoProject::ColourSwatch> before = ZelvoApp::storedColourSwatches();
    ASSERT_EQ(before.size(), 2u);
    m_answers.push_back(path(QStringLiteral("swatches.vnproj")));
    ASSERT_TRUE(app().saveProject());
    const std::vector<ZelvoProject::ColourSwatch> after = ZelvoApp::storedColourSwatches();
    EXPECT_EQ(ZelvoProject::colourSwatchWords(after), ZelvoProject::colourSwatchWords(before));
}

// Records the queued calls delivered to the application object, with their thread.
class MetaCallRecorder : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other events and other objects pass unrecorded. currentThread is the thread delivering
        // the event, which is what the test wants to know.
        if (watched == ZelvoApp::applicationInstance && event->type() == QEvent::MetaCall)
            threads.push_back(QThread::currentThread());
        // False lets the event continue to its receiver, so recording does not suppress the
        // refresh being observed.
        return false;
    }
    std::vector<QThread*> threads;
};

// The frame-array builder commits frame arrays from its workers: the change is routed on
// the worker (the handler only queues it for playback) and the post-commit refresh runs
// later, on the GUI thread.
TEST_F(ZelvoAppProjectTest, AFrameArrayCommitOnAWorkerIsRefreshedOnTheGuiThread)
{
    ASSERT_TRUE(app().onNewProject());
    const Archive::DatabaseId database = app().project()->databaseId();
    // Delivers what creating the project left queued, before the recorder is installed; otherwise
    // those calls would be counted with the commit's.
    QCoreApplication::sendPostedEvents(&app());
    MetaCallRecorder recorder;
    app().installEventFilter(&recorder);

    Archive::ObjectId added = Archive::INVALID_OBJECT;
    // The worker gets the database id by value and writes the new object's id by reference; the id
    // may be read only after the join.
    std::thread worker([database, &added] {
        Archive::EditContext context(database);
        auto frames = Archive::ObjectPtr<FrameArray>::fromNewObject(new FrameArray());
        Archive::add(FrameArray::ARRAY_ID, added, frames, database);
        context.commit();
    });
    // The GUI thread waits here without running its event loop, so a call queued to it stays
    // queued until the test delivers it.
    worker.join();
    EXPECT_TRUE(recorder.threads.empty()) << "nothing ran on the GUI thread during the commit";
    // Delivers only the queued calls addressed to the application object, standing in for the
    // event loop.
    QCoreApplication::sendPostedEvents(&app(), QEvent::MetaCall);
    app().removeEventFilter(&recorder);
    // Exactly one call: none would mean that the refresh was lost, several that it was queued
    // repeatedly.
    ASSERT_EQ(recorder.threads.size(), 1u);
    EXPECT_EQ(recorder.threads.front(), app().thread());
    EXPECT_TRUE(Archive::get(FrameArray::ARRAY_ID, added, database));
}

// Save As New moves the project into a new working folder: the folders of files the
// database refers to (resources, frame arrays, certificates) come along.
TEST_F(ZelvoAppProjectTest, SaveAsNewTakesTheWorkingFoldersFilesAlong)
{
    newSavedProject(path(QStringLiteral("first.vnproj")));
    const QString oldFolder = app().workingFolderPath();
    // The folder and file are made by hand, as no flow in this test would create a certificate.
    ASSERT_TRUE(QDir(oldFolder).mkpath(QStringLiteral("custom_certificate")));
    QFile certificate(oldFolder + QStringLiteral("/custom_certificate/site.pem"));
    ASSERT_TRUE(certificate.open(QIODevice::WriteOnly));
    certificate.write("certificate");
    // Closing flushes the content to disk, so the copy made by Save As New finds all of it.
    certificate.close();

    const QString second = path(QStringLiteral("second.vnproj"));
    m_answers.push_back(second);
    app().saveProjectAsNew();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
    ASSERT_EQ(app().projectFilePath(), second);
    // Without a different folder, the check below would find the original file and prove nothing
    // about copying.
    ASSERT_NE(app().workingFolderPath(), oldFolder);
    QFile copied(app().workingFolderPath() + QStringLiteral("/custom_certificate/site.pem"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("certificate"));

    // The crash monitor follows the project to its new file, now with its UUID.
    const SharedClientInfo crash(crashReportingContext());
    EXPECT_EQ(crash.text(SharedClientInfo::Field::ProjectPath), second);
    EXPECT_EQ(crash.projectUuid(), app().project()->projectUuid());
}

// Everything the program keeps in a working folder is its user's alone, whatever the
// umask: the folder's own entries and what the database, the frame arrays and the theme
// library write into it, for a new project and after Save As New.
TEST_F(ZelvoAppProjectTest, AWorkingFoldersEntriesAreTheOwnersOnly)
{
    // With this common umask, entries created with default modes come out as 0755 and 0644, so any
    // code that relies on defaults is noticed.
    const mode_t previous = ::umask(022);
    // Lists each entry that grants more than the owner needs, as octal mode and relative path; an
    // empty list means that all entries pass.
    const auto opened = [](const QString& folder) {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            struct stat status{};
            // lstat looks at the link itself, not its target. Links are skipped because their own
            // mode bits do not govern access.
            if (::lstat(QFile::encodeName(entry).constData(), &status) != 0 || S_ISLNK(status.st_mode))
                continue;
            const unsigned expected = S_ISDIR(status.st_mode) ? 0700u : 0600u;
            // Reports bits beyond the expected ones, not missing ones. A file of mode 0644 leaves
            // 0044 and is listed, one of 0600 leaves 0, and one of 0700 leaves 0100 and is listed
            // as well.
            if ((unsigned(status.st_mode) & 0777u & ~expected) != 0)
                found << QStringLiteral("%1 %2").arg(QString::number(status.st_mode & 0777, 8),
                                                      entry.mid(folder.size()));
        }
        return found;
    };
    newSavedProject(path(QStringLiteral("first.vnproj")));
    const QString folder = app().workingFolderPath();
    // The database is itself a folder, so the recursive walk is what reaches the files inside it.
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/archive.dolk")).isDir());
    // Comparing the joined text with an empty string makes a failure print the offending entries.
    EXPECT_EQ(opened(folder).join(u'\n').toStdString(), "") << "a new project";

    m_answers.push_back(path(QStringLiteral("second.vnproj")));
    app().saveProjectAsNew();
    ASSERT_EQ(app().projectFilePath(), path(QStringLiteral("second.vnproj")));
    EXPECT_EQ(opened(app().workingFolderPath()).join(u'\n').toStdString(), "") << "after Save As New";
    ::umask(previous);
}

// A modified project records the saving software in its provenance at the next save.
TEST_F(ZelvoAppProjectTest, TheModifiedStateMarksTheProvenancePending)
{
    ASSERT_TRUE(app().onNewProject());
    // The same pointer is used after the save, which keeps the project object in place.
    auto* project = dynamic_cast<ZelvoProject*>(app().project());
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->provenancePending()) << "a new project starts modified";
    m_answers.push_back(path(QStringLiteral("pending.vnproj")));
    ASSERT_TRUE(app().saveProject());
    EXPECT_FALSE(project->provenancePending());
    // Marking the project modified, with no edit to its data, is enough to make the provenance
    // pending again.
    app().setProjectModified(true);
    EXPECT_TRUE(project->provenancePending());
}

TEST_F(ZelvoAppProjectTest, FlowTextsAreTheEditions)
{
    using Text = KorvelApp::UiText;
    EXPECT_EQ(app().uiText(Text::SaveProjectAsNewAction), QStringLiteral("Save Project as New..."));
    EXPECT_EQ(app().uiText(Text::ProjectFileType), QStringLiteral("Vantix project"));
    // The text is still a template here: the placeholder %2 stays in until a caller fills it.
    EXPECT_EQ(app().uiText(Text::SavedByNewerVersion),
              QStringLiteral("The project %2 was saved in a newer version of Vantix."));
    EXPECT_EQ(app().uiText(Text::ChooseProjectLocation), QStringLiteral("Choose a disk location for this file"));
    EXPECT_EQ(app().uiText(Text::ArchiveProjectAction), QStringLiteral("Archive Project")) << "the framework's own";
    EXPECT_EQ(app().uiText(Text::AboutAction), QStringLiteral("About"));
}

namespace first_save_after_open_test {

// The entries of the archive behind a project file's header, by name: their mode and bytes.
std::map<QString, std::pair<unsigned, QByteArray>> archiveEntries(const QByteArray& archiveBytes)
{
    // Unpacks in memory. Bytes that cannot be opened as an archive give an empty map, which a
    // caller has to rule out itself.
    std::map<QString, std::pair<unsigned, QByteArray>> entries;
    struct archive* handle = archive_read_new();
    archive_read_support_filter_gzip(handle);
    archive_read_support_format_tar(handle);
    if (archive_read_open_memory(handle, archiveBytes.constData(), size_t(archiveBytes.size())) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        // Stops at the first result other than OK, so the end of the archive and a damaged entry
        // both end the loop.
        while (archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
            // Binds to the map's own entry, so mode and bytes are filled in place. A name
            // occurring twice would get the later mode and both contents joined.
            auto& [mode, bytes] = entries[QString::fromUtf8(archive_entry_pathname(entry))];
            mode = unsigned(archive_entry_perm(entry));
            char buffer[65536];
            la_ssize_t count = 0;
            // Zero means the end of the entry and a negative count an error; both leave the loop
            // with what was read so far.
            while ((count = archive_read_data(handle, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, qsizetype(count));
        }
    }
    archive_read_free(handle);
    return entries;
}

// A file that cannot be opened gives the same result as an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace first_save_after_open_test

// File > Open of a file this build saved, one level changed, Save: the first save after
// the open takes what the open learnt of the file, and still writes exactly what a packing
// from scratch writes, with the edit, every member the user's only.
TEST_F(ZelvoAppProjectTest, TheFirstSaveAfterOpeningAFileWritesWhatAFullPackingWrites)
{
    const QString file = path(QStringLiteral("levels.vnproj"));
    ASSERT_TRUE(app().onNewProject());
    // Kept outside the block because the scene is looked up by this id for the edit and again
    // after the last reopening.
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    {
        // Enough levels for the scenes' file to span several gzip members.
        Archive::EditContext context(Archive::currentDatabase());
        auto scene = Archive::create<StaticScene>(Archive::currentDatabase());
        // A fixed start value makes the sequence the same on every run, and its irregular values
        // keep the data from compressing down to almost nothing.
        uint32_t noise = 0x2468ACE1u;
        for (int i = 0; i < 200000; ++i) {
            // The unsigned arithmetic wraps at 32 bits by definition, which the generator relies
            // on.
            noise = noise * 1664525u + 1013904223u;
            Lkel lkel;
            // Four functions for each fixel: element 5 gets fixel 1 and function 1. The last
            // element, 199999, gets fixel 49999, which still fits into 16 bits.
            lkel.setFixelId(uint16_t(i / 4));
            lkel.setFuncId(uint8_t(i % 4));
            lkel.setType(Lkel::LKEL_VALUE);
            // Keeps only the generator's top byte, as the upper half of the value, so every level
            // is a multiple of 256.
            lkel.setValueOrId(uint16_t((noise >> 16) & 0xFF00));
            scene->look.elements.push_back(lkel);
        }
        sceneId = scene->objectId();
        context.commit();
    }
    m_answers.push_back(file);
    ASSERT_TRUE(app().saveProject());
    ASSERT_TRUE(app().canCloseProject());

    m_answers.push_back(file);
    ASSERT_TRUE(app().onOpenProject());
    ASSERT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
    // These members are what the next save may reuse; without them the comparison below would set
    // one full packing against another.
    EXPECT_GT(app().project()->packedMembers().size(), 1u) << "the open keeps the file's members";
    {
        Archive::EditContext context(Archive::currentDatabase());
        // An element in the middle of the look. Its new value has a nonzero low byte, 0x34, so it
        // differs from every generated level and the edit is a real change.
        Archive::edit<StaticScene>(sceneId)->look.elements[100000].setValueOrId(0x1234);
        context.commit();
    }
    ASSERT_TRUE(app().saveProject());
    ASSERT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();

    // A packing of the working folder that reuses nothing.
    using namespace first_save_after_open_test;
    // Read before the members are cleared, so these are the bytes written by the save that could
    // reuse them.
    const QByteArray saved = bytesOf(file);
    // With nothing left to reuse, the packing below has to compress every member again.
    app().project()->packedMembers().clear();
    QBuffer fresh;
    fresh.open(QIODevice::WriteOnly);
    int64_t size = 0;
    ASSERT_TRUE(app().project()->saveToDevice(fresh, size, nullptr));
    // The saved file is longer because its header stands in front of the archive; this also makes
    // taking the tail below meaningful.
    ASSERT_GT(saved.size(), fresh.data().size());
    // Compares the end of the file, over the length of the fresh archive, and so leaves the header
    // out.
    EXPECT_EQ(saved.right(fresh.data().size()), fresh.data()) << "the bytes of a full packing";

    const auto entries = archiveEntries(fresh.data());
    const QString folder = app().workingFolderPath();
    // Keeps the loop below from passing on an empty or nearly empty archive.
    ASSERT_GE(entries.size(), 3u);
    for (const auto& [name, entry] : entries) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo onDisk(folder + QLatin1Char('/') + name);
        // A folder has no content to compare, so only its mode is checked.
        if (onDisk.isDir()) {
            EXPECT_EQ(entry.first, 0700u);
            continue;
        }
        EXPECT_EQ(entry.first, 0600u);
        // The packed bytes must equal the working folder's file, which shows that the archive
        // carries the edited state.
        EXPECT_EQ(entry.second, bytesOf(onDisk.filePath()));
    }
    ASSERT_TRUE(app().canCloseProject());

    // The file opens with the edit.
    m_answers.push_back(file);
    ASSERT_TRUE(app().onOpenProject());
    const auto scene = Archive::get<StaticScene>(sceneId);
    ASSERT_TRUE(scene);
    // The object id survived the save and the reopening, and the level is the one set after the
    // first opening.
    EXPECT_EQ(scene->look.elements[100000].valueOrId(), 0x1234);
}

} // namespace
} // namespace zelvo_app_project_test
