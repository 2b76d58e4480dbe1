/*
 * Gives the application engine's tests their shared ground: helpers, a bare fixture and a fixture
 * with a ready project. The bare fixture guards the global look and the user folders, and leaves
 * building an engine to the test. The project fixture adds a scratch database, fills it in one
 * committed edit and only then constructs the engine on it. Destruction runs the other way, engine
 * first and theme guard last, and the order of the member declarations is part of that. Tests
 * change the archive through commitTo(), which passes the resulting change signal to a chosen
 * engine handler.
 */
#pragma once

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

#include "models/station_library.h"
#include "stations/touch_station.h"
#include "widgets/stations/station_simulation_manager.h"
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
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/integration_meta_data.h"
#include "models/fixture_library_tree_model.h"
#include "models/patch_model.h"
#include "models/zelvo_universe_proxy_model.h"
#include "appengine/plan/geometry_cache.h"
#include "ru_dev/models/geo_models.h"
#include "appengine/plan/space_group_cache.h"
#include "ru_dev/models/universe_model.h"
#include "property_models/location_summary_generator.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/patch_usage.h"
#include "appengine/universe_name_cache.h"
#include "app/zelvo_app_engine.h"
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
#include "appengine/zelvo_length_strategy.h"

// The fixtures of the application engine's tests, which are split by the bundle of the
// members they exercise.
namespace zelvo_app_engine_test {

// The engine only keeps a reference to the edition.
inline const FlavourDefinition& unreadFlavour()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // any engine a test makes; a temporary would leave it dangling.
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// Creates or overwrites the file at the path. ASSERT_TRUE needs a function returning void, and its
// failure leaves only this helper: the calling test is marked as failed but runs on unless it
// checks HasFatalFailure().
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a QFile creates the file but not its folders, so "/a/b/c.txt" needs "/a/b" to be
    // made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No explicit close is needed: the QFile destructor flushes and closes at the end of this
    // function, so the caller can read the file at once.
    file.write(bytes);
}

// Counts the steps of the stages a progress handler reports.
struct ProgressRecord
{
    // Both fields hold the latest report, not a sum: reports of 1 of 4 and then 2 of 4 leave
    // lastDone at 2 and lastTotal at 4. Zeros mean that nothing was reported yet, or that the last
    // report was itself zero.
    uint64_t lastTotal = 0;
    uint64_t lastDone = 0;

    // Static, so that it can be passed as a plain function pointer; the record travels through the
    // untyped pointer. That pointer must be the address of a ProgressRecord that outlives the
    // reporting work, as the cast cannot check it.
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
    // Asks for the documents location at each call instead of storing it, so the result follows
    // the location in force at that moment: "/tmp/docs" gives "/tmp/docs/Orvane/Vantix".
    QString userLibraryFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Orvane/Vantix";
    }

    // The engine installs the application's look.
    theme_test::ThemeStateGuard themeGuard;
    // Members are destroyed in reverse order, so these folders go before the theme guard. Both
    // outlive an engine that is a local of the test body or a member of a derived fixture.
    appengine_test::ScratchUserFolders folders;
};

// A project with its defaults, a controller and one DMX universe, in a working folder of
// the test's own.
class ActiveProjectTest : public ZelvoAppEngineTest
{
protected:
    // The order matters: the database is attached, the content is committed, and the engine comes
    // last, so that its constructor already finds the defaults, the controller and the universe.
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        {
            // The inner block ends the edit context before the engine is constructed; the engine
            // does not start in the middle of an open edit.
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            auto controller = Archive::ObjectPtr<Controller>::fromNewObject(new Controller());
            controller->setPatchCapacity(2048);
            Archive::ObjectId id = 0;
            Archive::add(Controller::ARRAY_ID, id, controller);
            addNewObject(1, new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
            context.commit();
        }
        engine = std::make_unique<ZelvoAppEngine>(nullptr, unreadFlavour());
    }

    // Runs before the fixture's members are destroyed, so the engine goes while the project, the
    // database and the folders still exist.
    void TearDown() override
    {
        engine.reset();
    }

    QString projectFolder() const { return folders.path(QStringLiteral("project")); }

    // Commits the edit with the array's changes routed to the engine's handler.
    template <class Edit>
    void commitTo(Archive::ArrayId arrayId, void (ZelvoAppEngine::*handler)(const Archive::ArrayChangeSignal&),
                  Edit&& edit)
    {
        // Dereferences the engine, so it can be called only between SetUp() and TearDown().
        // Forwarding keeps a temporary lambda a temporary instead of copying it.
        appengine_test::commitRoutedTo(*engine, arrayId, handler, std::forward<Edit>(edit));
    }

    // Keep this order of declaration: the project is attached to the database and the engine works
    // on the project, and reverse destruction takes each away before what it relies on.
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
};

} // namespace zelvo_app_engine_test
