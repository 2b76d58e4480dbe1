/*
 * Builds an application engine on scratch user folders, takes it through opening and closing a
 * project, and checks what its services, models, caches and actions then show. The base fixture
 * guards the theme and the folders; one derived from it adds a database with a controller and
 * universe 1, and a further one the settings of a cloud site. Where a committed change has to
 * reach the engine, the test connects a transponder to the handler before it commits an edit
 * context. A test that activates the project also deactivates it before the fixture destroys the
 * engine.
 */
#include <QtCore/QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>
#include <QtGui/QUndoStack>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/simulation/station_simulation_manager.h"
#include "models/station_library.h"
#include "stations/touch_station.h"
#include "widgets/stations/station_simulation_widget.h"
#include "cloud/cloud_connection.h"
#include "cloud/cloud_device_discovery.h"
#include "cloud/online_cloud_provider_library.h"
#include "cloud/project_cloud_connection.h"
#include "appengine/zelvo_cloud_facade.h"
#include "property_models/controller_property_model.h"
#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"
#include "models/direct_connect_addresses_model.h"
#include "models/discovered_devices_model.h"
#include "output/direct_connect_addresses.h"
#include "project/gui_features.h"
#include "widgets/zelvo_app_theme.h"
#include "appengine/integration_meta_data.h"
#include "models/fixture_library_tree_model.h"
#include "models/patch_model.h"
#include "models/zelvo_universe_proxy_model.h"
#include "plan_tools/geometry_cache.h"
#include "ru_dev/models/geo_models.h"
#include "plan_tools/space_group_cache.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/location_summary_generator.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/patch_usage.h"
#include "appengine/universe_name_cache.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/dali_controller.h"
#include "comms/node_controller.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "models/gui_features_manager.h"
#include "project/gui_features.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "editor/editor.h"
#include "appengine_test_support.h"
#include "appengine/feed/announcement_database.h"
#include "helpers/about/about_documents.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/help_center.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "loopback_http_server.h"
#include "walkthrough_test_support.h"
#include "project/edition_constants.h"
#include "helpers/help_center/help_center_helper.h"
#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include "theme_test_support.h"
#include "archive/array_transponder.h"
#include "archive/object_transponder.h"
#include "core/progress_handler.h"
#include "dali/dali_integration_settings.h"
#include "fixture_library/annotated_message_handler.h"
#include "models/fixture_library_errors_model.h"
#include "fixture_library/fixture_library.h"
#include "framebuilding/timeline_builder.h"
#include "groups/group.h"
#include "groups/space.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "io_modules/io_modules_api.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/controller.h"
#include "output/universe.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "project/zelvo_project.h"
#include "view_states/project_view_states.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/zelvo_length_strategy.h"

namespace zelvo_app_engine_test {

// The engine only keeps a reference to the edition.
const FlavourDefinition& unreadFlavour()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference kept by an engine stays valid however long that engine lives.
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The parent folder is created first because opening a file for writing does not create
    // folders. The file is flushed and closed when this object goes out of scope, so the content
    // is on disk when the function returns. A failed assertion leaves this function alone; the
    // calling test goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts the steps of the stages a progress handler reports.
struct ProgressRecord
{
    // Zero until the first report, which lets a test tell a handler that was used from one that
    // was not. Later reports overwrite earlier ones, so what remains describes the last stage.
    uint64_t lastTotal = 0;
    uint64_t lastDone = 0;

    // Static, so that it can be passed as a plain function pointer. The record travels beside it
    // as the untyped data argument and must therefore outlive the handler it is given to.
    static void onProgress(uint64_t done, uint64_t total, void* data)
    {
        auto* record = static_cast<ProgressRecord*>(data);
        record->lastDone = done;
        record->lastTotal = total;
    }
};

class ZelvoAppEngineTest : public ::testing::Test
{
protected:
    // Has to match the folder the engine itself uses: the broken-library test writes alias files
    // below it before the engine starts, and the clean-library test looks there for a folder that
    // the engine creates.
    QString userLibraryFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Orvane/Vantix";
    }

    // The engine installs the application's look.
    theme_test::ThemeStateGuard themeGuard;
    // Fixture members exist before the test body runs and go after it ends, so an engine made
    // inside a test finds the scratch folders for its whole life. The engine member of the derived
    // fixture is destroyed earlier too.
    appengine_test::ScratchUserFolders folders;
};

// A project with its defaults, a controller and one DMX universe, in a working folder of
// the test's own.
class ActiveProjectTest : public ZelvoAppEngineTest
{
protected:
    void SetUp() override
    {
        // The database is attached and filled before the engine is constructed, so no handler
        // hears of these objects. The tests see them reach the services through activateProject,
        // which reads what is stored.
        project.attachDatabase(database.id(), false);
        {
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            auto controller = Archive::ObjectPtr<Controller>::fromNewObject(new Controller());
            controller->setPatchCapacity(2048);
            // Passed by reference as the wanted id. The tests rely on the controller being object
            // 0, for instance when they edit its patch capacity or ask whether it is selected.
            Archive::ObjectId id = 0;
            Archive::add(Controller::ARRAY_ID, id, controller);
            addNewObject(1, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
            context.commit();
        }
        engine = std::make_unique<ZelvoAppEngine>(nullptr, unreadFlavour());
    }

    void TearDown() override
    {
        // Destroys the engine while the project and the database it worked on still exist.
        engine.reset();
    }

    QString projectFolder() const { return folders.path(QStringLiteral("project")); }

    // Commits the edit with the array's changes routed to the engine's handler, then ends
    // the commit as the application does.
    template <class Edit>
    void commitTo(Archive::ArrayId arrayId, void (ZelvoAppEngine::*handler)(const Archive::ArrayChangeSignal&),
                  Edit&& edit)
    {
        // The transponder lives for this one call, so it has to be set up before the commit, and
        // later commits to the same array do not reach the handler unless commitTo is used again.
        Archive::ArrayTransponder transponder(
            arrayId, [this, handler](const Archive::ArrayChangeSignal& signal) { (engine.get()->*handler)(signal); });
        Archive::EditContext context;
        edit();
        context.commit();
        // Handlers such as those for universes and spaces leave their changes held for playback.
        // This call ends the hold, so that the next edit does not start with it raised.
        engine->onArchiveEdited();
    }

    // Members are destroyed in reverse order, so the database, declared first, outlasts the
    // project attached to it and the engine that uses both.
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
};


// Two alias files point to fixtures that do not exist. The test follows them from the files to the
// engine's messages and on to the rows of the list model, and then checks that the rest of the
// library loaded in spite of them.
TEST_F(ZelvoAppEngineTest, EveryBrokenLibraryFileBecomesOneMessage)
{
    writeFile(userLibraryFolder() + "/Aliases/missing_base.txt",
              "fixture = Alias Of Nothing\nuuid = {0a1a5000-0000-4000-8000-000000000002}\naliasid = fmk:9/9/9\n");
    writeFile(userLibraryFolder() + "/Aliases/missing_too.txt",
              "fixture = Another Alias\nuuid = {0a1a5000-0000-4000-8000-000000000003}\naliasid = fmk:9/9/8\n");

    ZelvoAppEngine engine(nullptr, unreadFlavour());

    const auto& messages = engine.fixtureLibraryErrors().messages();
    ASSERT_EQ(messages.size(), 2u);
    const QString expected = QStringLiteral("Line 3: Alias is based on a fixture that is not present");
    EXPECT_EQ(messages[0].first, expected);
    EXPECT_EQ(messages[1].first, expected);
    // Each names its own file (the folder is read in the order the file system lists it).
    QStringList files;
    // The annotation is a QVariant that carries the place of the error. Reducing it to the bare
    // file name makes the comparison independent of the scratch folder's path.
    for (const auto& [text, annotation] : messages)
        files << QFileInfo(annotation.value<FixtureLibrary::LoadErrorLocation>().location).fileName();
    files.sort();
    EXPECT_EQ(files, (QStringList{"missing_base.txt", "missing_too.txt"}));
    // The list the errors view shows: one row a problem, each naming its file.
    FixtureLibraryErrorsModel& list = engine.fixtureLibraryErrors();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0, 0).data(FixtureLibraryErrorsModel::MessageRole).toString(), expected);
    // Without a role, data answers for the display role, which here is the file's location, while
    // the message has a role of its own. Row 0 and message 0 are the same problem.
    EXPECT_EQ(list.index(0, 0).data().toString(), messages[0].second.value<FixtureLibrary::LoadErrorLocation>().location);
    EXPECT_FALSE(list.index(0, 0).data(FixtureLibraryErrorsModel::InternalRole).toBool());
    // The library works all the same.
    ASSERT_NE(engine.fixtureLibrary(), nullptr);
    // libraryModel is declared with a more general type, so the cast checks that the object behind
    // it is the tree model. A wrong type gives null, which the next assertion reports.
    const auto* tree = dynamic_cast<const FixtureLibraryTreeModel*>(engine.fixtureLibrary()->libraryModel());
    ASSERT_NE(tree, nullptr) << "the views' tree is the library's model";
    EXPECT_GT(tree->rowCount(), 0) << "rebuilt when the library loaded";
    EXPECT_NE(engine.kinetPowerSupplyLibrary(), nullptr);
}

TEST_F(ZelvoAppEngineTest, ThemeChangesRefreshTheEngineIcons)
{
    using theme_test::inkOf;
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    ZelvoPreferences* preferences = engine.preferences();
    // The preference is remembered here and put back at the end, because the test changes it
    // twice.
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    // The action pointers are fetched once and used again after the second theme change, so the
    // test also shows that the icons are exchanged inside the same action objects, which menus and
    // toolbars may already hold.
    const QAction* undo = engine.undoManager()->undoAction();
    const QAction* snap = preferences->action(ZelvoPreferences::SnapToGrid);
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Normal).rgb(), theme_test::darkInk.rgb());
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Disabled).rgb(), theme_test::disabledInk.rgb());
    // A checkable action has a separate picture for its On state, drawn in the active ink. The Off
    // picture is compared further down, where it has the ordinary ink of the light theme.
    EXPECT_EQ(inkOf(snap->icon(), QIcon::Normal, QIcon::On).rgb(), theme_test::activeInk.rgb());

    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    EXPECT_EQ(inkOf(undo->icon(), QIcon::Normal).rgb(), theme_test::lightInk.rgb());
    EXPECT_EQ(inkOf(engine.undoManager()->redoAction()->icon(), QIcon::Normal).rgb(), theme_test::lightInk.rgb());
    EXPECT_EQ(inkOf(snap->icon(), QIcon::Normal, QIcon::Off).rgb(), theme_test::lightInk.rgb());
    for (const uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                          ZelvoPreferences::ToolsVisible})
        EXPECT_FALSE(preferences->action(id)->icon().isNull()) << id;
    preferences->setValue(ZelvoPreferences::Theme, before);
}

TEST_F(ZelvoAppEngineTest, ACleanLibraryLeavesNoMessages)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    EXPECT_TRUE(engine.fixtureLibraryErrors().messages().empty());
    // The static getters are called without an engine object, but the engine above has been
    // constructed by then. The Fixtures folder checked below was not made by this test, so its
    // presence shows that starting the engine creates it.
    EXPECT_EQ(ZelvoAppEngine::downloadsFolder(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/downloads");
    EXPECT_TRUE(QFileInfo(userLibraryFolder() + "/Fixtures").isDir());
    EXPECT_NE(ZelvoAppEngine::lookEditor(), nullptr);
    EXPECT_NE(ZelvoAppEngine::patchCache(), nullptr);
    ASSERT_NE(engine.preferences(), nullptr);
    EXPECT_NE(engine.preferences()->action(ZelvoPreferences::SnapToGrid), nullptr);
    // Nothing has put another undo stack in front at this point, so the active stack is the base
    // stack.
    EXPECT_EQ(engine.undoManager()->activeStack(), engine.undoManager()->baseStack());
    ASSERT_NE(engine.cloudProviderLibrary(), nullptr);
    EXPECT_EQ(engine.cloudProviderLibrary()->cacheFilePath(), ZelvoAppEngine::downloadsFolder() + "/cloud_providers.json");
}

TEST_F(ActiveProjectTest, TheDaliControllerIsUnboundWhenTheProjectCloses)
{
    ProgressRecord record;
    ProgressHandler progress(&ProgressRecord::onProgress, nullptr, &record);
    DaliController* dali = engine->daliController();
    ASSERT_NE(dali, nullptr);
    // The reply handler is in place as soon as the engine exists, before a project is open.
    // Binding to a project concerns the interface and the ballast models checked below.
    EXPECT_TRUE(engine->nodeController()->hasDaliReplyHandler());
    engine->activateProject(project, projectFolder(), progress);
    // Choosing an interface first gives the close something to undo. Afterwards the same getters
    // must report no interface and no ballast model, although the controller object itself lives
    // on with the engine.
    dali->setInterface(3);
    EXPECT_NE(dali->ballastModel(3), nullptr);
    engine->deactivateProject(progress);
    EXPECT_EQ(dali->interfaceId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(dali->onlineState(), NoInterface);
    EXPECT_EQ(dali->ballastModel(3), nullptr);
}

TEST_F(ActiveProjectTest, ActivationStartsTheServicesAndDeactivationStopsThem)
{
    ProgressRecord record;
    ProgressHandler progress(&ProgressRecord::onProgress, nullptr, &record);

    engine->activateProject(project, projectFolder(), progress);

    EXPECT_TRUE(IoModulesApi::hasRuntime());
    EXPECT_TRUE(TimelineBuilder::exists());
    EXPECT_EQ(TimelineBuilder::folder(), projectFolder() + "/framearrays/");
    EXPECT_TRUE(engine->universeNameCache()->hasEntry(1));
    // The total is the sum over the project's controllers; with the single controller of the
    // fixture it equals that controller's capacity.
    EXPECT_EQ(engine->patchUsage()->total(), 2048u);
    EXPECT_GT(record.lastTotal, 0u);
    EXPECT_EQ(record.lastDone, record.lastTotal);

    engine->nextSpaceColour() = 7;
    // The stack takes ownership of the command. It has to be empty after the close, since its
    // commands would refer to a project that is no longer open.
    engine->undoManager()->baseStack()->push(new QUndoCommand(QStringLiteral("Edit")));
    engine->deactivateProject(progress);

    EXPECT_FALSE(IoModulesApi::hasRuntime());
    EXPECT_FALSE(engine->universeNameCache()->hasEntry(1));
    EXPECT_EQ(engine->patchUsage()->total(), 0u);
    EXPECT_EQ(engine->nextSpaceColour(), 0u);
    EXPECT_EQ(engine->undoManager()->activeStack()->count(), 0);

    // The next project is attached to the same members.
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(IoModulesApi::hasRuntime());
    EXPECT_TRUE(engine->universeNameCache()->hasEntry(1));
    engine->deactivateProject(progress);
    EXPECT_FALSE(IoModulesApi::hasRuntime());
}

TEST_F(ActiveProjectTest, AfterAnUpgradeTheProjectCarriesInitialisationDataThatActivationTakes)
{
    // The upgrade calls it inside its own edit context.
    const auto upgrade = [this] {
        // The context spans the call and is committed here, because afterProjectUpgrade edits
        // within a context that its caller has opened.
        Archive::EditContext context;
        engine->afterProjectUpgrade(project);
        context.commit();
    };
    upgrade();
    EXPECT_NE(project.takeInitialisationData(), nullptr);

    // The first set of data was used up by the check above. After this second upgrade, the null
    // found once the project is active shows that activation took the data over.
    upgrade();
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_EQ(project.takeInitialisationData(), nullptr);
    engine->deactivateProject(progress);
}

TEST_F(ActiveProjectTest, DeactivationClosesEveryStationSimulation)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    const auto model = StationLibrary::readModelFile(QStringLiteral(":/station_models/touch5.json"));
    ASSERT_TRUE(model.has_value());
    Archive::ObjectId stationId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        // create returns an owning pointer. release gives the raw object up, and the handle made
        // from it becomes the owner, so the object has one owner throughout.
        auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(TouchStation::create(*model).release());
        Archive::add(TouchStation::ARRAY_ID, stationId, handle);
        context.commit();
    }
    StationSimulationManager* stations = engine->stationSimulationManager();
    stations->openStation(int(stationId));
    // A QPointer turns null when its widget is destroyed, so the last check can ask about the
    // window after its deletion, which a plain pointer would not allow.
    QPointer<QWidget> window = stations->window(int(stationId));
    ASSERT_TRUE(window);
    engine->deactivateProject(progress);
    EXPECT_EQ(stations->simulationCount(), 0u);
    // Delivers deletions that were requested with deleteLater. They would otherwise wait for an
    // event loop that this test does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Counts the builder's "busy" announcements that reach the application.
class BusyAnnouncements : public QObject
{
public:
    // A filter on the application object sees events for the receivers in the main thread, so the
    // counter need not know which object the builder addresses.
    BusyAnnouncements() { QCoreApplication::instance()->installEventFilter(this); }
    ~BusyAnnouncements() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == TimelineBuilder::QueueEvent::eventType()
            && static_cast<TimelineBuilder::QueueEvent*>(event)->busy)
            ++count;
        // Returning false lets the event travel on to its receiver, so counting does not change
        // how the engine reacts.
        return false;
    }
    int count = 0;
};

TEST_F(ActiveProjectTest, BuildsAnUpgradeLeftAreDroppedWhenTheProjectClosesBeforeTheyAreQueued)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // The same stored build is tried twice, once with the project closed straight after activation
    // and once with it left open. Expecting 0 and 1 announcements separates builds that were
    // dropped from builds that were not asked for at all.
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed at once" : "left open");
        auto data = std::make_unique<ZelvoAppEngine::UpgradeBuilds>();
        data->builds[1] = {TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 5)}; // the timeline's own build
        project.setInitialisationData(std::move(data));
        // Created anew in each pass, so the count starts at zero, and before the activation, so
        // that no early announcement is missed.
        BusyAnnouncements busy;
        engine->activateProject(project, projectFolder(), progress);
        if (closeFirst)
            engine->deactivateProject(progress);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        TimelineBuilder::waitUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(busy.count, closeFirst ? 0 : 1);
        if (!closeFirst)
            engine->deactivateProject(progress);
    }
}

TEST_F(ActiveProjectTest, WaitingForBackgroundTasksSaysSo)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // The handler has no callback; the message is kept in the handler itself and can still be read
    // after the wait has ended.
    engine->waitForBackgroundTasks(progress);
    EXPECT_EQ(progress.text(), QStringLiteral("Waiting for background tasks to finish..."));
}

TEST_F(ActiveProjectTest, ColourSwatchResetGivesTwelveHuesThenWhite)
{
    {
        Archive::EditContext context;
        // The static reset edits the given database within the caller's context, so it takes
        // effect with the commit that follows. The state is read afterwards, outside that context.
        ZelvoAppEngine::resetColourSwatches(database.id());
        context.commit();
    }
    const auto state = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID);
    ASSERT_TRUE(state);
    // Twelve hues and white make 13 entries. Red, green and blue are a third of the circle apart,
    // which is four entries: indices 0, 4 and 8, with white last at 12.
    ASSERT_EQ(state->colourPalette.size(), 13u);
    EXPECT_EQ(state->colourPalette[0], 0xFFFF0000u);
    EXPECT_EQ(state->colourPalette[4], 0xFF00FF00u);
    EXPECT_EQ(state->colourPalette[8], 0xFF0000FFu);
    EXPECT_EQ(state->colourPalette[12], 0xFFFFFFFFu);
}

TEST_F(ActiveProjectTest, CommittedChangesReachTheirReceivers)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    commitTo(Universe::ARRAY_ID, &ZelvoAppEngine::onUniverseArrayChanged,
             [] { addNewObject(2, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 3))); });
    EXPECT_TRUE(engine->universeNameCache()->hasEntry(2));
    // The stored address counts from zero and the name from one: address 3 is shown as universe 4.
    EXPECT_EQ(engine->universeNameCache()->universeName(2), QStringLiteral("sACN universe 4"));

    QSignalSpy usage(engine->patchUsage(), &PatchUsage::usageChanged);
    {
        Archive::ObjectTransponder controller(Controller::ARRAY_ID, 0);
        QObject::connect(&controller, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) { engine->onControllerChanged(signal); });
        Archive::EditContext context;
        // Lowers the fixture's single controller from 2048 to 512. The connection above is made
        // before this edit, since a commit made earlier would go unheard.
        Archive::edit<Controller>(0)->setPatchCapacity(512);
        context.commit();
    }
    ASSERT_EQ(usage.count(), 1);
    // The first index picks the emission, the second its argument; the second argument is the new
    // total.
    EXPECT_EQ(usage[0][1].toUInt(), 512u);

    QSignalSpy names(engine->universeNameCache(), &UniverseNameCache::universeNameChanged);
    // The names contain translated words, so a change of language has to announce one new name for
    // each cached universe. There are two: the one from SetUp and the one added above.
    engine->retranslate();
    EXPECT_EQ(names.count(), 2);
    engine->deactivateProject(progress);
}

// The engine keeps the universe models and the patch model in step with the project, the
// geometry cache hears of space changes before any other receiver, and deactivation
// empties them all.
TEST_F(ActiveProjectTest, UniverseAndPatchModelsAndTheGeometryCacheFollowTheProject)
{
    {
        Archive::EditContext context;
        auto* space = new Space();
        // Places space 3 at (10, 0) on the plan. The point (1, 1) within the space is therefore
        // (11, 1) on the plan, and (21, 1) once the space has moved to (20, 0).
        space->location = SpaceLocation(0, QPointF(10, 0));
        addNewObject(3, space);
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_EQ(engine->universeModel()->rowCount(), 1);
    EXPECT_EQ(engine->universeProxyModel()->sourceModel(), engine->universeModel());
    // The patch model is not told directly: the selection of a universe is what makes it show that
    // universe.
    engine->selectionManager()->selectUniverse(1, SelectionManager::SelectExclusive);
    EXPECT_EQ(engine->patchModel()->universeId(), 1u);

    commitTo(Universe::ARRAY_ID, &ZelvoAppEngine::onUniverseArrayChanged,
             [] { addNewObject(2, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 3))); });
    EXPECT_EQ(engine->universeModel()->rowCount(), 2);

    // This lookup has a second use: it puts space 3 into the cache. Without it the test for a
    // missing entry below would hold even if the cache had not been told of the change.
    EXPECT_EQ(engine->geometryCache()->toPlan(SpaceLocation(3, QPointF(1, 1))), QPointF(11, 1));
    bool cacheWasFresh = false;
    // The check runs at the moment the patch model emits its signal. An entry that is still cached
    // then would mean that receivers of the signal could compute with the old position.
    QObject::connect(engine->patchModel(), &PatchModel::patchChanged, engine.get(),
                     [&] { cacheWasFresh = !engine->geometryCache()->hasEntry(3); });
    commitTo(Space::ARRAY_ID, &ZelvoAppEngine::onSpaceArrayChanged, [] {
        auto space = Archive::edit<Space>(3);
        space->location.position = QPointF(20, 0);
        space->colour = 0xFF00FF00u;
    });
    EXPECT_TRUE(cacheWasFresh) << "the patch model heard of the change after the cache dropped the entry";
    EXPECT_EQ(engine->geometryCache()->toPlan(SpaceLocation(3, QPointF(1, 1))), QPointF(21, 1));

    // Created just before the close, so the one emission it counts is the close setting the patch
    // model to no universe, reported as INVALID_OBJECT.
    QSignalSpy universeChanged(engine->patchModel(), &PatchModel::universeChanged);
    engine->deactivateProject(progress);
    ASSERT_EQ(universeChanged.count(), 1);
    EXPECT_EQ(universeChanged[0][0].toUInt(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine->universeModel()->rowCount(), 0);
    EXPECT_FALSE(engine->geometryCache()->hasEntry(3));
}

// Activation fills the space-group cache from the stored groups, committed group changes
// reach it before the item under the mouse, and deactivation empties it.
TEST_F(ActiveProjectTest, TheSpaceGroupCacheFollowsTheProjectsGroups)
{
    {
        Archive::EditContext context;
        auto* space = new Space();
        space->location = SpaceLocation(0, QPointF(0, 0));
        addNewObject(3, space);
        auto* group = new Group();
        // Ties group 40 to space 3, which is the relation the cache looks up from both sides:
        // spaceOf from group to space, groupsOfSpace from space to groups.
        group->makeSpaceGroup(3);
        group->keys = {FixOrGroupKey::fixture(4)};
        addNewObject(40, group);
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    SpaceGroupCache* cache = engine->spaceGroupCache();
    ASSERT_NE(cache, nullptr);
    // No group change has been routed to the engine so far, so the entry must come from reading
    // the stored groups during activation.
    EXPECT_EQ(cache->spaceOf(40), 3);

    commitTo(Group::ARRAY_ID, &ZelvoAppEngine::onGroupArrayChanged, [] {
        auto* group = new Group();
        group->makeSpaceGroup(3);
        // Group 41 has no fixtures, yet it is listed for its space: belonging to a space does not
        // depend on the group's content.
        addNewObject(41, group);
    });
    EXPECT_EQ(cache->spaceOf(41), 3);
    EXPECT_TRUE(cache->groupsOfSpace(3).test(41));

    engine->deactivateProject(progress);
    EXPECT_TRUE(cache->entries().empty());
}

// Each integration settings object (and the project properties, which may name the MQTT
// topic root) reaches the summaries through its handler; activation takes the protocol in
// force and deactivation drops the summaries without a word.
TEST_F(ActiveProjectTest, IntegrationChangesReachTheirSummaries)
{
    {
        Archive::EditContext context;
        addNewObject(SimpleEthernetApiSettings::OBJECT_ID, new SimpleEthernetApiSettings());
        addNewObject(DaliIntegrationSettings::OBJECT_ID, new DaliIntegrationSettings());
        auto* mqtt = new MqttIntegrationSettings();
        mqtt->enabled = true;
        mqtt->brokerAddress = QStringLiteral("10.0.0.5");
        addNewObject(MqttIntegrationSettings::OBJECT_ID, mqtt);
        addNewObject(EthernetOutputIntegrationSettings::OBJECT_ID, new EthernetOutputIntegrationSettings());
        context.commit();
    }
    ProgressHandler progress(nullptr, nullptr, nullptr);
    IntegrationMetaData* metaData = engine->integrationMetaData();
    ASSERT_NE(metaData, nullptr);
    // MQTT is already enabled in the database here. The protocol is still None because the project
    // has not been activated.
    EXPECT_EQ(metaData->protocol(), Integrations::None);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_EQ(metaData->protocol(), Integrations::Mqtt);
    // Port 1883 was not set above, so it is the settings' default. The topic root reads "root"
    // while the project has no name; the last row below names the project and the root follows it.
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("Broker: 10.0.0.5:1883, Topic root: root"));

    using Handler = void (ZelvoAppEngine::*)(const Archive::ObjectChangeSignal&);
    // A row ties an object to the handler for it, an edit of that object and the protocol whose
    // summary must be announced. For the project properties that protocol is MQTT, since the
    // project's name is part of its summary.
    struct Row
    {
        Archive::ObjectId object;
        Handler handler;
        std::function<void()> edit;
        Integrations::Protocol protocol;
    } rows[] = {
        {SimpleEthernetApiSettings::OBJECT_ID, &ZelvoAppEngine::onSimpleEthernetApiSettingsChanged,
         [] { Archive::edit<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID)->listenPort = 7000; },
         Integrations::SimpleEthernetApi},
        {DaliIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onDaliIntegrationSettingsChanged,
         [] {
             auto dali = Archive::edit<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
             dali->setIntensityMasterTarget(1, 2, 3);
         },
         Integrations::Dali},
        {BrevanConfigData::OBJECT_ID, &ZelvoAppEngine::onBrevanConfigDataChanged,
         [] { Archive::edit<BrevanConfigData>(BrevanConfigData::OBJECT_ID)->pairedIdentity = QStringLiteral("p"); },
         Integrations::Narv},
        {MqttIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onMqttIntegrationSettingsChanged,
         [] { Archive::edit<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerPort = 1884; },
         Integrations::Mqtt},
        {EthernetOutputIntegrationSettings::OBJECT_ID, &ZelvoAppEngine::onEthernetOutputIntegrationSettingsChanged,
         [] {
             Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->port = 9;
         },
         Integrations::EthernetOutput},
        {ProjectProperties::OBJECT_ID, &ZelvoAppEngine::onProjectPropertiesChanged,
         [] { Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID)->name = QStringLiteral("Lobby"); },
         Integrations::Mqtt},
    };
    for (const Row& row : rows) {
        // The transponder and the spy exist for one row, so an edit reaches the handler under test
        // alone and the count starts again at zero.
        Archive::ObjectTransponder transponder(0, row.object);
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this, &row](const Archive::ObjectChangeSignal& signal) {
                             (engine.get()->*row.handler)(signal);
                         });
        QSignalSpy spy(metaData, &IntegrationMetaData::summaryChanged);
        Archive::EditContext context;
        row.edit();
        context.commit();
        // One commit must give one announcement. The assertion also protects the next line, which
        // reads the first emission and must not do so when there is none.
        ASSERT_EQ(spy.count(), 1) << row.object;
        EXPECT_EQ(spy[0][0].value<Integrations::Protocol>(), row.protocol) << row.object;
    }
    EXPECT_EQ(metaData->summary(Integrations::SimpleEthernetApi),
              QStringLiteral("Listen on port 7000, Don't send feedback"));
    // Two rows have contributed: the port 1884 comes from the MQTT edit and the root Lobby from
    // the project's name.
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("Broker: 10.0.0.5:1884, Topic root: Lobby"));

    QSignalSpy quiet(metaData, &IntegrationMetaData::summaryChanged);
    engine->deactivateProject(progress);
    EXPECT_EQ(quiet.count(), 0);
    {
        Archive::EditContext context;
        // No transponder is connected at this point, so the engine does not hear of this edit. The
        // new text can therefore appear only if the summary is read from the database again.
        Archive::edit<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID)->brokerAddress.clear();
        context.commit();
    }
    // Dropped by the deactivation: read again.
    EXPECT_EQ(metaData->summary(Integrations::Mqtt), QStringLiteral("The broker is not specified."));
}

TEST_F(ZelvoAppEngineTest, TheBuilderBusyStateReachesTheRebuildIndicator)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    RebuildProgressAction* action = engine.rebuildProgressAction();
    ASSERT_NE(action, nullptr);
    // The timer is an unnamed direct child of the action, so it is found by type and by
    // restricting the search to direct children.
    auto* showTimer = action->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(showTimer, nullptr);

    // The calls pass the event straight to the engine, so no builder and no open project are
    // needed. The timer delays the indicator: a busy spell that ends before it fires does not make
    // the action flicker.
    engine.setRebuildBusy(TimelineBuilder::QueueEvent(true));
    EXPECT_TRUE(showTimer->isActive());
    engine.setRebuildBusy(TimelineBuilder::QueueEvent(false));
    EXPECT_FALSE(showTimer->isActive());
    EXPECT_FALSE(action->isVisible());
}

TEST_F(ActiveProjectTest, AMovedWorkingFolderMovesTheBuilderAndAnUnmovedOneKeepsIt)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    const QString moved = folders.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(moved));

    // The two calls pass the same folder and differ in the flag alone. With false the builder
    // stays with the project folder; with true it moves.
    engine->onProjectFolderChanged(false, moved);
    EXPECT_EQ(TimelineBuilder::folder(), projectFolder() + "/framearrays/");

    engine->onProjectFolderChanged(true, moved);
    EXPECT_EQ(TimelineBuilder::folder(), moved + "/framearrays/");
    // The test created just the parent folder, so the framearrays folder below it was made by the
    // engine during the move.
    EXPECT_TRUE(QFileInfo(moved + "/framearrays").isDir());
    engine->deactivateProject(progress);
}

// Which array changes the engine hands to the playback engine, which holds them until the
// end of the commit: a handed change raises the hold, and onArchiveEdited always lowers it.
TEST_F(ZelvoAppEngineTest, OnlyTheQueueingHandlersHandTheirChangesToPlayback)
{
    using Handler = void (ZelvoAppEngine::*)(const Archive::ArrayChangeSignal&);
    // The number must be the id of the array that the handler beside it serves, as both go into
    // one signal. The flag is the expected outcome. A handler without a row here is not checked by
    // the loop.
    struct Row
    {
        Archive::ArrayId array;
        Handler handler;
        bool queues;
    } rows[] = {
        {15, &ZelvoAppEngine::onCuelistArrayChanged, true},
        {9, &ZelvoAppEngine::onFrameArrayArrayChanged, true},
        {8, &ZelvoAppEngine::onPixelMatrixArrayChanged, true},
        {51, &ZelvoAppEngine::onBackgroundElementArrayChanged, false},
        {2, &ZelvoAppEngine::onFixtureArrayChanged, true},
        {3, &ZelvoAppEngine::onFixtureElementArrayChanged, true},
        {4, &ZelvoAppEngine::onFixtureInstanceArrayChanged, true},
        {34, &ZelvoAppEngine::onFixtureModelArrayChanged, false},
        {49, &ZelvoAppEngine::onFixtureSamplerArrayChanged, false},
        {5, &ZelvoAppEngine::onGroupArrayChanged, false},
        {53, &ZelvoAppEngine::onInteractionBindingArrayChanged, true},
        {21, &ZelvoAppEngine::onKinetPowerSupplyArrayChanged, false},
        {23, &ZelvoAppEngine::onLayoutArrayChanged, false},
        {7, &ZelvoAppEngine::onMediaClipArrayChanged, false},
        {20, &ZelvoAppEngine::onRemoteDeviceArrayChanged, false},
        {48, &ZelvoAppEngine::onSceneArrayChanged, true},
        {45, &ZelvoAppEngine::onSpaceArrayChanged, true},
        {6, &ZelvoAppEngine::onStaticSceneArrayChanged, true},
        {50, &ZelvoAppEngine::onStationArrayChanged, false},
        {14, &ZelvoAppEngine::onTimelineArrayChanged, true},
        {30, &ZelvoAppEngine::onUniverseArrayChanged, true},
        {47, &ZelvoAppEngine::onTagArrayChanged, true},
        {46, &ZelvoAppEngine::onTagSetArrayChanged, true},
        {52, &ZelvoAppEngine::onSchedulingEventArrayChanged, true},
    };
    ScratchProjectDatabase database;
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    // Masks a single bit, so other change flags that playback may have set do not affect the
    // comparison.
    const auto held = [] { return (PlaybackEngine::instance().changeFlags() & PlaybackEngine::HOLD_BIT) != 0; };
    PlaybackAPI::syncArchiveChanges();

    for (const Row& row : rows) {
        const Archive::ArrayChangeSignal signal(database.id(), row.array,
                                                std::make_shared<const Archive::ArrayChangeSet>());
        (engine.*row.handler)(signal);
        // A false expectation is as important as a true one: it shows that the handler leaves
        // playback alone. This works because the hold has been lowered at the end of the previous
        // row.
        EXPECT_EQ(held(), row.queues) << "array " << row.array;
        engine.onArchiveEdited();
        EXPECT_FALSE(held()) << "array " << row.array;
    }

    // The frame-array builder's workers commit cue lists, frame arrays and pixel matrices on
    // their own threads.
    std::thread worker([&] {
        // All three changes are handed over without a lowering in between, and a single
        // onArchiveEdited on the main thread then ends the hold for them together.
        for (Archive::ArrayId array : {15, 9, 8}) {
            const Archive::ArrayChangeSignal signal(database.id(), array,
                                                    std::make_shared<const Archive::ArrayChangeSet>());
            const Handler handler = array == 15 ? &ZelvoAppEngine::onCuelistArrayChanged
                                    : array == 9 ? &ZelvoAppEngine::onFrameArrayArrayChanged
                                                 : &ZelvoAppEngine::onPixelMatrixArrayChanged;
            (engine.*handler)(signal);
        }
    });
    worker.join();
    EXPECT_TRUE(held());
    engine.onArchiveEdited();
    EXPECT_FALSE(held());
}

// Activation opens the editor's modes and then selects the defaults; deactivation clears
// the selection, returns to the home context and closes the modes at once.
TEST_F(ActiveProjectTest, TheEditorStatesAndTheSelectionFollowTheProject)
{
    // The machine, the selection and the context manager react at different times: the selection
    // and the context at once, the machine's states when its queued calls run. The test flushes
    // those calls wherever it needs the new state, and checks without a flush where the close has
    // to act immediately.
    ZelvoStateMachine* machine = engine->stateMachine();
    ZelvoSelectionManager* selection = engine->selectionManager();
    ASSERT_TRUE(machine->projectClosed()->active());
    // Connected before the activation, so the single emission counted below is the choice of the
    // default space, which is 0 and differs from INVALID_OBJECT, the value for no space.
    QSignalSpy activeSpace(selection, &ZelvoSelectionManager::activeSpaceChanged);

    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(selection->isSelected(Controller::ARRAY_ID, 0));
    EXPECT_TRUE(selection->isSelected(Universe::ARRAY_ID, 1));
    EXPECT_EQ(selection->activeSpace(), 0u);
    EXPECT_EQ(activeSpace.count(), 1);
    // The OpenProject event is handled in the event loop.
    EXPECT_TRUE(machine->projectClosed()->active());
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(machine->select()->active());

    machine->postEvent(new ActivateProjectSimulationEvent());
    machine->postEvent(new ActivateFixturePainterEvent());
    ZelvoStateMachine::flushQueuedCalls(machine);
    // Selecting a fixture switches the context to Fixtures straight away. The end of the painter
    // mode that follows from it waits for the next flush, which is why the two checks stand on
    // either side of one.
    selection->selectFixture(0, SelectionManager::Select);
    EXPECT_EQ(engine->contextManager()->context(), ZelvoContext::Fixtures);
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_TRUE(machine->select()->active()) << "the new context ended the painter";

    engine->deactivateProject(progress);
    // There is no flush between the close and this check, so a close that merely queued its event
    // would fail here.
    EXPECT_TRUE(machine->projectClosed()->active()) << "closed at once";
    EXPECT_FALSE(selection->isSelected(Controller::ARRAY_ID, Archive::INVALID_OBJECT));
    EXPECT_FALSE(selection->isSelected(Universe::ARRAY_ID, Archive::INVALID_OBJECT));
    EXPECT_EQ(selection->activeSpace(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine->contextManager()->context(), ZelvoContext::Home);
    EXPECT_TRUE(machine->stateStack()->states().empty());

    // The next project opens without the simulation that was running.
    engine->activateProject(project, projectFolder(), progress);
    // The simulation was switched on for the previous round and not switched off by hand. Opening
    // again and finding it inactive shows that the state does not carry over.
    ZelvoStateMachine::flushQueuedCalls(machine);
    EXPECT_FALSE(machine->projectSimulationActive()->active());
    engine->deactivateProject(progress);
}

TEST_F(ActiveProjectTest, ASelectionOfFixtureElementsReachesTheLookEditor)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    // The look editor is reached through a static getter, so the spy can watch it without asking
    // this engine object for it.
    QSignalSpy rebuilds(ZelvoAppEngine::lookEditor(), &Editor::rebuildEditorRequest);
    engine->selectionManager()->selectController(0, SelectionManager::Select);
    EXPECT_EQ(rebuilds.count(), 0) << "no fixture element changed";
    // The controller selected before did not ask for a rebuild, and this element does. With the
    // clear at deactivation the spy reaches two in the end.
    engine->selectionManager()->selectFixtureElement(3, SelectionManager::Select);
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(ZelvoAppEngine::lookEditor()->selectionSource()->selection(3).count(), 1u);
    engine->deactivateProject(progress);
    EXPECT_EQ(rebuilds.count(), 2) << "the deactivation's clear is seen too";
}

// --- Remote site ------------------------------------------------------------------------

class CloudFacadeTest : public ActiveProjectTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since it creates the database objects edited here. It
        // also constructs the engine, which does not matter because no project is active yet and
        // activation reads these settings later.
        ActiveProjectTest::SetUp();
        Archive::EditContext context;
        auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID);
        properties->cloudOrigin = QStringLiteral("portal.test");
        properties->cloudApiDomain = QStringLiteral("cloud.test");
        properties->cloudSiteId = QStringLiteral("s1");
        // Adds the connection object when the defaults have not stored one, so that
        // replaceConnection can edit it in either case.
        if (!Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)) {
            Archive::ObjectId id = ProjectCloudConnection::OBJECT_ID;
            auto added = Archive::ObjectPtr<ProjectCloudConnection>::fromNewObject(new ProjectCloudConnection());
            Archive::add(ProjectCloudConnection::ARRAY_ID, id, added);
        }
        context.commit();
    }

    // No transponder is connected, so the engine notices the switch at the next activation. The
    // tests therefore call this before they activate the project.
    void setFeature(GuiFeatures::State state)
    {
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(ZelvoCloudFacade::REMOTE_SITE_FEATURE, state);
        context.commit();
    }

    // Replaces the project's connection, routing the change to the engine as the
    // application's transponders do.
    void replaceConnection(std::unique_ptr<CloudConnection> connection)
    {
        // Exists for this call alone and is connected before the edit. The change arrives at the
        // engine during the commit, so the facade has taken it over when the function returns.
        Archive::ObjectTransponder transponder(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID);
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) {
                             engine->onProjectCloudConnectionChanged(signal);
                         });
        Archive::EditContext context;
        Archive::edit<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection =
            shareCloudConnection(std::move(connection));
        context.commit();
    }

    // QIcon offers no comparison by content, so both icons are drawn at 16 by 16 and their images
    // compared.
    static QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

    // Declared before the handler, which stores its address: members are initialised in this order
    // and destroyed in the reverse one.
    ProgressRecord record;
    ProgressHandler progress{&ProgressRecord::onProgress, nullptr, &record};
};

TEST_F(CloudFacadeTest, WithTheFeatureOffTheActionIsHiddenAndNoConnectionIsLoaded)
{
    setFeature(GuiFeatures::Disabled);
    ZelvoCloudFacade* facade = engine->cloudFacade();
    QSignalSpy connected(facade, &ZelvoCloudFacade::connectedToSiteChanged);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_FALSE(facade->action()->isVisible());
    EXPECT_FALSE(facade->action()->isEnabled());
    // The site settings are complete, as SetUp filled them in, so the missing connection is due to
    // the switched-off feature and not to a lack of data.
    EXPECT_EQ(facade->connection(), nullptr);
    EXPECT_FALSE(facade->isConnectedToSite());
    EXPECT_EQ(connected.count(), 0);

    engine->deactivateProject(progress);
    ASSERT_EQ(connected.count(), 1) << "deactivation reports the site gone even when there was none";
    EXPECT_FALSE(connected[0][0].toBool());
}

TEST_F(CloudFacadeTest, ASiteWithoutLoginIsNotAuthenticatedAndChangesReplaceTheConnection)
{
    setFeature(GuiFeatures::Enabled);
    ZelvoCloudFacade* facade = engine->cloudFacade();
    EXPECT_EQ(facade->action()->text(), QStringLiteral("Configure remote site..."));
    QSignalSpy connected(facade, &ZelvoCloudFacade::connectedToSiteChanged);
    engine->activateProject(project, projectFolder(), progress);

    EXPECT_TRUE(facade->action()->isVisible());
    EXPECT_TRUE(facade->action()->isEnabled());
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->connection()->originDomain(), QByteArray("portal.test"));
    EXPECT_EQ(facade->connection()->apiDomain(), QStringLiteral("cloud.test"));
    EXPECT_EQ(facade->connection()->siteId(), QStringLiteral("s1"));
    // Without a login there is nothing to discover devices with. The connection itself still
    // exists and carries the domains and the site id from the project properties.
    EXPECT_EQ(facade->discovery(), nullptr);
    EXPECT_FALSE(facade->isConnectedToSite());
    ASSERT_EQ(connected.count(), 1);
    EXPECT_FALSE(connected[0][0].toBool());
    // The icon separates a site without a login from a project without a site. The second
    // comparison makes sure that the two pictures differ, since the first would prove little if
    // they were the same.
    EXPECT_EQ(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_authenticated"))));
    EXPECT_NE(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_configured"))));
    // The project's object holds the facade's connection; nothing of it is saved.
    const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID);
    ASSERT_TRUE(stored);
    // Compares pointers, not contents: right after activation the stored object and the facade
    // share one connection.
    EXPECT_EQ(stored->connection, facade->connection());
    EXPECT_EQ(facade->siteName(QStringLiteral("s1")), QStringLiteral("Remote Site")) << "the site has no name yet";

    // A change that stays unconnected emits nothing and leaves the facade a clone of its own.
    auto named = std::make_unique<CloudConnection>();
    named->setSite(QStringLiteral("s2"), QStringLiteral("Lobby"));
    replaceConnection(std::move(named));
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->siteName(QStringLiteral("s2")), QStringLiteral("Lobby"));
    // After the change the site is s2, so s1 is unknown and gets the general name again.
    EXPECT_EQ(facade->siteName(QStringLiteral("s1")), QStringLiteral("Remote Site"));
    EXPECT_EQ(connected.count(), 1);

    // No site: not configured.
    replaceConnection(std::make_unique<CloudConnection>());
    EXPECT_EQ(imageOf(facade->action()->icon()), imageOf(ZelvoAppTheme::icon(QStringLiteral("cloud_not_configured"))));

    engine->deactivateProject(progress);
    EXPECT_EQ(facade->connection(), nullptr);
    // One emission came from the activation and one from the close. The two replacements in
    // between added none, as the state stayed unconnected.
    ASSERT_EQ(connected.count(), 2);
    EXPECT_FALSE(connected[1][0].toBool());
}

// The controller page offers the facade's own action as its remote-site action, shown and
// enabled exactly while the remote-site feature is on.
TEST_F(CloudFacadeTest, TheControllerModelsRemoteSiteActionIsTheFacadesAction)
{
    ZelvoCloudFacade* facade = engine->cloudFacade();
    QAction* action = engine->controllerPropertyModel()->action(ControllerPropertyModel::RemoteSite);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action, facade->action());
    // The feature is set before each activation and the project is closed at the end of each pass,
    // so the second pass starts from a closed project and reads the new state.
    for (const GuiFeatures::State state : {GuiFeatures::Enabled, GuiFeatures::Disabled}) {
        setFeature(state);
        engine->activateProject(project, projectFolder(), progress);
        EXPECT_EQ(action->isVisible(), state == GuiFeatures::Enabled);
        EXPECT_EQ(action->isEnabled(), state == GuiFeatures::Enabled);
        engine->deactivateProject(progress);
    }
}

TEST_F(CloudFacadeTest, TheTransferPreferenceDefaultsToTrue)
{
    ZelvoCloudFacade* facade = engine->cloudFacade();
    EXPECT_TRUE(facade->transferProjectAfterUpload());
    facade->setTransferProjectAfterUpload(false);
    EXPECT_FALSE(facade->transferProjectAfterUpload());
    // Ends with the default value again, which also shows that the setter works in both
    // directions.
    facade->setTransferProjectAfterUpload(true);
    EXPECT_TRUE(facade->transferProjectAfterUpload());
}

TEST_F(ZelvoAppEngineTest, TheLengthStrategyStartsWithoutAUnit)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    const std::shared_ptr<ZelvoLengthStrategy> strategy = engine.lengthStrategy();
    ASSERT_NE(strategy, nullptr);
    // The unit reads Centimeters even at the start. That no unit has been chosen shows in the
    // empty suffix and in the zero decimals.
    EXPECT_EQ(strategy->unit(), Korvel::LengthUnit::Centimeters);
    EXPECT_TRUE(strategy->unitSuffix().isEmpty());
    EXPECT_EQ(strategy->decimals(), 0);
}

TEST_F(ZelvoAppEngineTest, TheLocationPagesNameTheCitiesOfTheGeographicTables)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    const CityModel* cities = engine.cityModel();
    ASSERT_NE(cities, nullptr);
    ASSERT_GT(cities->rowCount(), 0);
    EXPECT_EQ(engine.timeZoneModel()->rowCount(), 67);
    // The summary reads the city list by the roles the list gives its coordinates.
    EXPECT_EQ(LocationSummaryGenerator::summary(GeoCoord{0, 43, 22, 16}, GeoCoord{1, 8, 23, 45}, *cities),
              QStringLiteral("A Coruña, Spain"));
}

// The helper actions offer the project's own helpers only while it is open and follow the
// feature switches the engine recomputes from the project.
TEST_F(ActiveProjectTest, HelperActionsFollowTheOpenProjectAndItsFeatures)
{
    HelperLaunchActions* actions = engine->helperLaunchActions();
    GuiFeaturesManager* features = engine->guiFeaturesManager();
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(features, nullptr);
    using A = HelperLaunchActions;
    const auto visible = [actions](int index) { return actions->action(index)->isVisible(); };
    EXPECT_EQ(actions->action(A::ConfigureCanvas)->text(), QStringLiteral("Configure..."));
    EXPECT_EQ(actions->action(A::ConfigureSchedule)->text(), QStringLiteral("Configure Schedule..."));
    EXPECT_TRUE(actions->action(A::ProjectFeatures)->text().isEmpty());
    EXPECT_TRUE(actions->action(A::ConfigureOutputs)->toolTip().contains(QStringLiteral("lighting protocols")));
    // An index outside the actions gives null, so callers of action have to check a computed
    // index.
    EXPECT_EQ(actions->action(13), nullptr);
    EXPECT_FALSE(visible(A::ProjectProperties)) << "no project open";
    EXPECT_FALSE(visible(A::ConfigureIntegration));

    // Commits a context of its own in each call, so connected routes deliver the change before the
    // call returns and the visibility can be checked on the next line.
    const auto setState = [](GuiFeature feature, GuiFeatures::State state) {
        Archive::EditContext context;
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int(feature), state);
        context.commit();
    };
    // Switched off before the project opens and before the routes below exist, so activation is
    // the sole way for the manager to learn of it.
    setState(GuiFeature::Scheduling, GuiFeatures::Disabled);
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(visible(A::ProjectProperties));
    EXPECT_TRUE(visible(A::ConfigureIntegration));
    EXPECT_TRUE(features->isDisabled(int(GuiFeature::Scheduling))) << "activation reads the features";

    // The switches and the recorded uses are two objects, each with its own route and handler.
    // Both routes stay connected up to the end of the test, so the steps below act on the open
    // project.
    Archive::ObjectTransponder featureRoute(GuiFeatures::ARRAY_ID, GuiFeatures::OBJECT_ID,
                                            [this](const Archive::ObjectChangeSignal& signal) {
                                                engine->onGuiFeaturesChanged(signal);
                                            });
    Archive::ObjectTransponder usageRoute(GuiFeatureUsage::ARRAY_ID, GuiFeatureUsage::OBJECT_ID,
                                          [this](const Archive::ObjectChangeSignal& signal) {
                                              engine->onGuiFeatureUsageChanged(signal);
                                          });
    setState(GuiFeature::Scheduling, GuiFeatures::Auto);
    EXPECT_TRUE(visible(A::ConfigureSchedule));
    EXPECT_TRUE(visible(A::SetLocation));
    setState(GuiFeature::Scheduling, GuiFeatures::Disabled);
    EXPECT_FALSE(visible(A::ConfigureSchedule)) << "switching Scheduling off hides its actions at once";
    EXPECT_FALSE(visible(A::SetLocation));

    setState(GuiFeature::Tags, GuiFeatures::Disabled);
    for (int index : {A::ConfigureTags, A::TagScenesOfScenes, A::TagScenesOfSpaces, A::TagScenes})
        EXPECT_FALSE(visible(index)) << index;
    setState(GuiFeature::Tags, GuiFeatures::Auto);
    EXPECT_TRUE(visible(A::ConfigureTags));
    EXPECT_TRUE(visible(A::TagScenes));
    // Switching Tags off hid four actions, and switching it back to Auto shows two of them. The
    // other two are not shown by the feature alone.
    EXPECT_FALSE(visible(A::TagScenesOfScenes)) << "the scene and space tagging actions keep their state";
    EXPECT_FALSE(visible(A::TagScenesOfSpaces));

    setState(GuiFeature::Interactions, GuiFeatures::Disabled);
    EXPECT_FALSE(visible(A::ConfigureInteractions));
    setState(GuiFeature::Interactions, GuiFeatures::Enabled);
    EXPECT_TRUE(visible(A::ConfigureInteractions));

    EXPECT_FALSE(features->isInUse(int(GuiFeature::Layouts)));
    // Opens no context here: the tracker records the use by itself, and the usage route carries it
    // to the engine.
    UsageTracker::addGuiFeatureUse(int(GuiFeature::Layouts));
    EXPECT_TRUE(features->isInUse(int(GuiFeature::Layouts))) << "a commit that changes uses recomputes";

    engine->deactivateProject(progress);
    EXPECT_FALSE(visible(A::ProjectProperties));
    EXPECT_FALSE(visible(A::ConfigureIntegration));
    // Scheduling was last set to Disabled and Interactions to Enabled. Reporting neither shows
    // that the close cleared the bits and did not leave those of the project.
    EXPECT_FALSE(features->isDisabled(int(GuiFeature::Scheduling))) << "no feature bits without a project";
    EXPECT_FALSE(features->isAvailable(int(GuiFeature::Interactions)));
}

TEST_F(CloudFacadeTest, TheCommissioningModelsFollowTheControllerTableTheSiteAndTheProjectsAddresses)
{
    setFeature(GuiFeatures::Enabled);
    {
        Archive::EditContext context;
        auto addresses = Archive::edit<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
        ASSERT_TRUE(addresses) << "the project defaults hold the list";
        addresses->add(QStringLiteral("10.0.0.20"));
        addresses->add(QStringLiteral("10.0.0.100"));
        context.commit();
    }
    engine->activateProject(project, projectFolder(), progress);
    DirectConnectAddressesModel* addresses = engine->directConnectAddressesModel();
    ASSERT_EQ(addresses->rowCount(), 2);
    EXPECT_EQ(addresses->index(0, 0).data(DirectConnectAddressesModel::AddressRole).toString(),
              QStringLiteral("10.0.0.100"));
    {
        Archive::ObjectTransponder transponder(DirectConnectAddresses::ARRAY_ID, DirectConnectAddresses::OBJECT_ID);
        QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) {
                             engine->onDirectConnectAddressesChanged(signal);
                         });
        Archive::EditContext context;
        // The commit passes the change through the transponder, so the model loses the row without
        // a new activation.
        Archive::edit<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID)->remove(QStringLiteral("10.0.0.100"));
        context.commit();
    }
    ASSERT_EQ(addresses->rowCount(), 1);
    EXPECT_EQ(addresses->index(0, 0).data(DirectConnectAddressesModel::AddressRole).toString(), QStringLiteral("10.0.0.20"));

    // A controller that only the remote site reports, of the project's site and of another.
    auto named = std::make_unique<CloudConnection>();
    named->setSite(QStringLiteral("s2"), QStringLiteral("Lobby"));
    // Gives the facade the name for site s2, which the device list uses below. It must come before
    // the nodes are reported if their rows are to find it.
    replaceConnection(std::move(named));
    DiscoveredDevicesModel* devices = engine->discoveredDevicesModel();
    // Both nodes have the same number and differ in their site, which is part of the key, so they
    // make two rows and not one.
    for (const QString& site : {QStringLiteral("s2"), QStringLiteral("s9")})
        engine->nodeController()->onRemoteSiteNodeAdded(NodeKey::ownModel(7, site), 0, SoftwareVersion(), 0,
                                                        RemoteSiteNodeRecord{site, QStringLiteral("Roof"), {}, 1, 0});
    ASSERT_EQ(devices->rowCount(), 2);
    EXPECT_EQ(devices->index(0, 7).data().toString(), QStringLiteral("Lobby"));
    // Site s9 is not the project's site, so its name is unknown and the general one appears. Site
    // s2 in the row above has the name set on the connection.
    EXPECT_EQ(devices->index(1, 7).data().toString(), QStringLiteral("Remote Site"));
    EXPECT_EQ(devices->index(0, 0).data().toString(), QStringLiteral("Roof (s2)"));
    EXPECT_TRUE(devices->index(0, 0).data(DiscoveredDevicesModel::OnlineRole).toBool());

    engine->deactivateProject(progress);
    EXPECT_EQ(addresses->rowCount(), 0);
}

// --- Release feed, notifications and help ------------------------------------------------------

namespace {

// The deployment's feed address for as long as it lives.
class DeploymentFeedAddress
{
public:
    // Stores the address when constructed and removes it when destroyed, so the setting does not
    // reach later tests even when an assertion ends this one early.
    explicit DeploymentFeedAddress(const QString& address) { settings().setValue(KEY, address); }
    ~DeploymentFeedAddress() { settings().remove(KEY); }
    // A copy would remove the key at its own end while the first object still relies on it, hence
    // no copying.
    DeploymentFeedAddress(const DeploymentFeedAddress&) = delete;
    DeploymentFeedAddress& operator=(const DeploymentFeedAddress&) = delete;

private:
    // Builds a new settings object for each call. QSettings cannot be copied, so the function
    // returns the fresh object directly. At the end of the calling statement it is destroyed,
    // which writes the change out.
    static QSettings settings()
    {
        return QSettings(QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName));
    }
    static constexpr const char* KEY = "deployment/notificationFeedUrl";
};

} // namespace

TEST_F(ZelvoAppEngineTest, AtStartTheEngineReadsTheFeedAtTheDeploymentsAddressIntoItsNotifications)
{
    // Removes stored announcements before and after the test: the exact count below needs an empty
    // start, and later tests should not find these entries.
    QSettings().remove(QStringLiteral("Announcements"));
    net_test::LoopbackHttpServer server([](net_test::ReceivedRequest& request) {
        request.respond(200, R"({"releases": [{"version": "250.1", "platforms": [{"os": "linux",
                                   "downloadpage": "https://example.test/250.1"}]}],
                                 "messages": [{"content": "<p>hello</p>", "title": "Hello", "version": {}}]})");
    });
    // The server picks its port at run time, so the address is put together here. It has to be
    // stored before the engine is constructed, as the download starts with the engine.
    const DeploymentFeedAddress address(QStringLiteral("http://127.0.0.1:%1/vantix_notifications.json").arg(server.port()));
    {
        // The inner block destroys the engine before the stored address and the server go away.
        ZelvoAppEngine engine(nullptr, unreadFlavour());
        ASSERT_NE(engine.helpCenter(), nullptr);
        OnlineNotificationMonitor* monitor = engine.notificationMonitor();
        // Turns the event loop until the action appears or 5000 milliseconds have passed. The
        // action becomes visible once the release from the reply is known, so the checks that
        // follow find the feed already read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->action()->isVisible(); }, 5000));
        EXPECT_EQ(server.count(), 1) << "one download per run";
        EXPECT_EQ(monitor->availableReleases(), std::vector<SoftwareVersion>{SoftwareVersion(250, 1)});
        AnnouncementDatabase* announcements = engine.announcementDatabase();
        // The installed release notes come first, from the start-up; then the feed's two.
        ASSERT_TRUE(engine.aboutDocuments()->releaseNotes().isAvailable());
        // One entry for the installed release notes, one for release 250.1 and one for the message
        // make 3, with the message last at index 2.
        ASSERT_EQ(announcements->count(), 3);
        EXPECT_EQ(announcements->at(0)->kind(), ReleaseNotesAnnouncement::KIND);
        EXPECT_TRUE(announcements->action()->isVisible());
        EXPECT_EQ(announcements->at(2)->title(), QStringLiteral("Hello"));
        engine.retranslate();
        EXPECT_EQ(monitor->action()->text(), QStringLiteral("New Release Available..."));
        EXPECT_EQ(engine.helpCenter()->action()->text(), QStringLiteral("Help Center"));
    }
    QSettings().remove(QStringLiteral("Announcements"));
}

TEST_F(ZelvoAppEngineTest, ChoosingAWalkthroughClosesTheHelpCentreAndAsksTheEngineToStartIt)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    // Marks the first walkthrough as unavailable. The second gets no such object and can be
    // chosen, so the list holds one row of either kind from this test.
    auto* unavailable = new walkthrough_test::SwitchableAvailability;
    unavailable->available = false;
    const QUuid chosen = QUuid::createUuid();
    engine.walkthroughLibrary()->add(
        new walkthrough_test::FakeWalkthrough(QUuid::createUuid(), QStringLiteral("A closed door"), 1, 0, unavailable));
    engine.walkthroughLibrary()->add(new walkthrough_test::FakeWalkthrough(chosen, QStringLiteral("Open door"), 1, 0));
    QWidget host;
    host.resize(700, 500);
    host.show();
    HelpCenterHelper helper(&engine, &host, QString());
    helper.show();
    helper.showPage(HelpCenterHelper::WALKTHROUGHS_PAGE);
    QListView* view = helper.walkthroughsPage()->view();
    ASSERT_EQ(view->model()->rowCount(), engine.walkthroughLibrary()->rowCount());
    QSignalSpy activated(helper.walkthroughsPage(), &WalkthroughsPage::walkthroughActivated);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // Emits the view's signal directly instead of simulating a mouse click. It therefore also
        // arrives for a disabled row, and the page itself has to ignore it.
        emit view->clicked(index);
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        if (!enabled) {
            EXPECT_TRUE(helper.isVisible()) << "an unavailable walkthrough does not react";
            continue;
        }
        // The count is still exactly one, although the disabled rows met before were clicked as
        // well. The loop ends after this row because the dialog is closed.
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0).toUuid(), chosen);
        EXPECT_FALSE(helper.isVisible()) << "the helper is accepted";
        EXPECT_EQ(helper.result(), QDialog::Accepted);
        break;
    }
    // Checked once more after the loop, since a list without an enabled row would have skipped the
    // checks inside it.
    EXPECT_EQ(activated.count(), 1);
    // The start waits for the dialog to close: it is a posted event.
    QCoreApplication::removePostedEvents(&engine, StartWalkthroughEvent::eventType());
}

} // namespace zelvo_app_engine_test
