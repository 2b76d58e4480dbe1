/*
 * Builds a ZelvoAppEngine, activates a project in it, deactivates it again, and checks two
 * recordings of that run against the string arrays in engine_activation_order_expected.h. StepLog
 * collects the messages of one logging category for the engine's whole lifetime, while wiringOf
 * takes a text snapshot of the objects the service bundles return, once after construction and
 * once with the project active. Both recorders work by swapping the process-wide Qt message
 * handler, and Wiring's short swaps nest inside StepLog's long one, so each must put back the
 * handler it found. The second snapshot is judged by its difference from the first.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include "activated_engine_test_support.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/help_services.h"
#include "appengine/services/integration_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "engine_activation_order_expected.h"

// Every class the bundles hand out, so that the test can tell which are QObjects.
#include "appengine/dali_controller.h"
#include "appengine/editable_fixture_selector.h"
#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/help_center.h"
#include "appengine/integration_meta_data.h"
#include "appengine/kinet_discovery_searcher.h"
#include "appengine/patch_usage.h"
#include "appengine/plan/geometry_cache.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/scene_editor.h"
#include "appengine/scene_state_monitor.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/suggestion_library.h"
#include "appengine/theme_library.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/universe_name_cache.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "appengine/zelvo_cloud_facade.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/plan_item_masks.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/space_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "cloud/online_cloud_provider_library.h"
#include "comms/node_beacon.h"
#include "comms/node_controller.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "helpers/about/about_documents.h"
#include "interactions/interaction_transform_library.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/brevan_processor_integration_model.h"
#include "models/direct_connect_addresses_model.h"
#include "models/discovered_devices_model.h"
#include "models/fixture_library_errors_model.h"
#include "models/gui_features_manager.h"
#include "models/live_output_manager.h"
#include "models/network_model.h"
#include "models/opening_times_model.h"
#include "models/patch_model.h"
#include "models/schedule_tag_set_model.h"
#include "models/station_library.h"
#include "models/theme_library_model.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_universe_proxy_model.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "processor/brevan_comms_manager.h"
#include "processor/narv_configuration_manager.h"
#include "property_models/canvas_property_model.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/models/geo_models.h"
#include "ru_dev/models/universe_model.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "ru_dev/timeline/time_cursor.h"
#include "util/astronomical_event_calculator.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/stations/station_simulation_manager.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace {

// The steps as the engine logs them while a project is activated and deactivated.
class StepLog
{
public:
    // Points the static list at this object's member before the handler goes in, so the first
    // message already has somewhere to go. Only one StepLog may exist at a time: a second would
    // take over s_steps, and its destructor would leave the first with a null pointer.
    StepLog()
    {
        // A debug message whose category has debug output switched off never reaches a message
        // handler, so without this rule the list could stay empty. The call replaces rules set by
        // an earlier call rather than adding to them.
        QLoggingCategory::setFilterRules(QStringLiteral("ferrix.appengine.activation.debug=true"));
        s_steps = &m_steps;
        // Qt returns the handler that was active until now; the destructor needs it to undo the
        // swap.
        m_previous = qInstallMessageHandler(&StepLog::handle);
    }
    ~StepLog()
    {
        // Undoes the constructor in reverse: first no new messages are sent to handle, then the
        // list pointer is cleared, because m_steps dies with this object.
        qInstallMessageHandler(m_previous);
        s_steps = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    // Stores the pointer, not a copy of the text, so the phase must outlive the log; the test
    // passes string literals. The phase applies to messages logged from here on and leaves
    // recorded steps alone.
    void setPhase(const char* phase) { s_phase = phase; }
    const QStringList& steps() const { return m_steps; }

private:
    // Qt takes a plain function pointer with no user argument, so this has to be static and reach
    // its list through s_steps. Messages that fail the test below are dropped, not forwarded to
    // m_previous, so other Qt output stays silent while a StepLog lives.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // qstrcmp accepts a null category and reports it as different. With the phase "activate",
        // a message "X" is stored as "activate: X", so the same text logged in both phases gives
        // two distinct lines.
        if (s_steps && type == QtDebugMsg && qstrcmp(context.category, "ferrix.appengine.activation") == 0)
            s_steps->append(QString::fromLatin1(s_phase) + QStringLiteral(": ") + message);
    }

    static inline QStringList* s_steps = nullptr;
    static inline const char* s_phase = "";
    QStringList m_steps;
    QtMessageHandler m_previous = nullptr;
};

// Every object a bundle hands out, and for the QObjects their connections in and out: the
// wiring between the engine's members, which moving callers onto the bundles must not change.
class Wiring
{
public:
    // Records one of three forms. A null pointer gives "editing.undoManager: null", a class not
    // derived from QObject gives the bare "editing.undoManager", and a QObject gives one prefixed
    // line for each dump line that capture keeps. The choice rests on the static type T, which
    // must be a complete class for is_base_of_v, so a forward declaration is not enough.
    template <class T> void add(const char* bundle, const char* name, T* object)
    {
        const QString prefix = QString::fromLatin1(bundle) + QLatin1Char('.') + QString::fromLatin1(name);
        // Recorded instead of skipped, so that an accessor that starts or stops returning null
        // changes the list and fails the comparison.
        if (!object) {
            m_lines.append(prefix + QStringLiteral(": null"));
            return;
        }
        if constexpr (std::is_base_of_v<QObject, T>) {
            // The object's own account of its outgoing connections, without addresses.
            s_dump = &m_lines;
            // Both statics are set before the handler is installed because capture uses them
            // without a check.
            s_prefix = prefix;
            // dumpObjectInfo writes through Qt's debug output and returns nothing, so its text can
            // only be had by a handler installed around the call. In the test the handler saved
            // here is StepLog's, which has to be back in place before the engine logs its next
            // step.
            const QtMessageHandler previous = qInstallMessageHandler(&Wiring::capture);
            static_cast<const QObject*>(object)->dumpObjectInfo();
            qInstallMessageHandler(previous);
            s_dump = nullptr;
        } else {
            m_lines.append(prefix);
        }
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Handles a message of one or several lines alike, and keeps their order. The "OBJECT " check
    // runs on the untrimmed line, so it matches only at the very start, whereas "0x" anywhere
    // drops the line, since an address differs from run to run.
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        for (QString line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Only the connections: the object's name and class head the dump, and a sender's
            // address may appear among the incoming ones.
            if (line.contains(QStringLiteral("0x")) || line.startsWith(QStringLiteral("OBJECT ")))
                continue;
            // Trimming removes the dump's indentation, so a line "  signal: changed()" of the
            // patch model becomes "device.patchModel: signal: changed()".
            s_dump->append(s_prefix + QStringLiteral(": ") + line.trimmed());
        }
    }

    // Meaningful only while add is inside dumpObjectInfo; outside that call the pointer is null
    // and the prefix is left over from the last QObject.
    static inline QStringList* s_dump = nullptr;
    static inline QString s_prefix;
    QStringList m_lines;
};

// The count comes separately because an array passed as a pointer loses its length; callers take
// it with std::size from the array itself.
QStringList expectedLines(const char* const* lines, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list.append(QString::fromUtf8(lines[i]));
    return list;
}

// A readable failure: the first line that differs and the lists around it.
void expectSameLines(const QStringList& actual, const QStringList& expected)
{
    // Past this point the lists surely differ, either at an index both have or in length, so the
    // failure below needs no further condition.
    if (actual == expected)
        return;
    // Stops at the first mismatch or at the end of the shorter list. For actual {a, b} and
    // expected {a, b, c} it ends at 2, and the message shows "(end)" against "c".
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    // A non-fatal failure, so the caller's later comparisons still run and report. The index is
    // zero-based. The full list is printed because one inserted line shifts all that follow, which
    // the first difference alone does not show.
    ADD_FAILURE() << "First difference at line " << i
                  << ":\n  actual:   " << (i < actual.size() ? actual[i].toStdString() : "(end)")
                  << "\n  expected: " << (i < expected.size() ? expected[i].toStdString() : "(end)")
                  << "\nWhole actual list:\n"
                  << actual.join(QStringLiteral("\n")).toStdString();
}

// The order of the calls below is the order of the lines in the snapshot, and the comparison with
// WIRING_BUILT depends on it. Moving, adding or removing an entry therefore needs the matching
// change in the expected arrays. The result holds only strings, so it stays valid after the engine
// has changed or been destroyed.
Wiring wiringOf(const ZelvoAppEngine& engine)
{
    Wiring wiring;
// Uses one token both as label and as call, so the two cannot drift apart; the bundle label is
// typed separately. KORVEL_WIRE("help", helpServices, helpCenter) becomes wiring.add("help",
// "helpCenter", engine.helpServices().helpCenter()).
#define KORVEL_WIRE(bundle, accessor, name) wiring.add(bundle, #name, engine.accessor().name())
    KORVEL_WIRE("editing", editingContext, undoManager);
    KORVEL_WIRE("editing", editingContext, selectionManager);
    KORVEL_WIRE("editing", editingContext, stateMachine);
    KORVEL_WIRE("editing", editingContext, sceneEditor);
    KORVEL_WIRE("device", deviceServices, nodeController);
    KORVEL_WIRE("device", deviceServices, daliController);
    KORVEL_WIRE("device", deviceServices, nodeBeacon);
    KORVEL_WIRE("device", deviceServices, selectedNodeBeacon);
    KORVEL_WIRE("device", deviceServices, liveOutputManager);
    KORVEL_WIRE("device", deviceServices, cloudFacade);
    KORVEL_WIRE("device", deviceServices, networkModel);
    KORVEL_WIRE("device", deviceServices, universeModel);
    KORVEL_WIRE("device", deviceServices, universeProxyModel);
    KORVEL_WIRE("device", deviceServices, universeNameCache);
    KORVEL_WIRE("device", deviceServices, patchModel);
    KORVEL_WIRE("device", deviceServices, patchUsage);
    KORVEL_WIRE("device", deviceServices, discoveredDevicesModel);
    KORVEL_WIRE("device", deviceServices, directConnectAddressesModel);
    KORVEL_WIRE("device", deviceServices, discoveredKinetPowerSupplies);
    KORVEL_WIRE("device", deviceServices, kinetDiscoverySearcher);
    KORVEL_WIRE("library", libraryServices, fixtureLibrary);
    KORVEL_WIRE("library", libraryServices, onlineFixtureLibrary);
    KORVEL_WIRE("library", libraryServices, fixtureLibraryErrors);
    KORVEL_WIRE("library", libraryServices, presetLibrary);
    KORVEL_WIRE("library", libraryServices, stationLibrary);
    KORVEL_WIRE("library", libraryServices, touchThemeLibrary);
    KORVEL_WIRE("library", libraryServices, themeLibraryModel);
    KORVEL_WIRE("library", libraryServices, interactionTransformLibrary);
    KORVEL_WIRE("library", libraryServices, suggestionLibrary);
    KORVEL_WIRE("library", libraryServices, kinetPowerSupplyLibrary);
    KORVEL_WIRE("library", libraryServices, cloudProviderLibrary);
    KORVEL_WIRE("library", libraryServices, cityModel);
    KORVEL_WIRE("library", libraryServices, timeZoneModel);
    KORVEL_WIRE("library", libraryServices, mediaMetaDataProvider);
    KORVEL_WIRE("canvas", canvasServices, planScene);
    KORVEL_WIRE("canvas", canvasServices, fixturePainter);
    KORVEL_WIRE("canvas", canvasServices, scenePainter);
    KORVEL_WIRE("canvas", canvasServices, stationPainter);
    KORVEL_WIRE("canvas", canvasServices, spacePainter);
    KORVEL_WIRE("canvas", canvasServices, spaceEditor);
    KORVEL_WIRE("canvas", canvasServices, geometryCache);
    KORVEL_WIRE("canvas", canvasServices, spaceGroupCache);
    KORVEL_WIRE("canvas", canvasServices, itemUnderMouse);
    KORVEL_WIRE("canvas", canvasServices, planFeedback);
    KORVEL_WIRE("canvas", canvasServices, planFeedbackResources);
    KORVEL_WIRE("canvas", canvasServices, planItemVisibilityMasks);
    KORVEL_WIRE("canvas", canvasServices, scenePlanIcons);
    KORVEL_WIRE("canvas", canvasServices, fixtureOrderEditor);
    KORVEL_WIRE("canvas", canvasServices, fixtureSamplerEditor);
    KORVEL_WIRE("help", helpServices, helpCenter);
    KORVEL_WIRE("help", helpServices, walkthroughExecutor);
    KORVEL_WIRE("help", helpServices, walkthroughLibrary);
    KORVEL_WIRE("help", helpServices, walkthroughSettings);
    KORVEL_WIRE("help", helpServices, announcementDatabase);
    KORVEL_WIRE("help", helpServices, aboutDocuments);
    KORVEL_WIRE("help", helpServices, notificationMonitor);
    KORVEL_WIRE("help", helpServices, helperLaunchActions);
    KORVEL_WIRE("simulation", simulationServices, simulationController);
    KORVEL_WIRE("simulation", simulationServices, stationSimulationManager);
    KORVEL_WIRE("simulation", simulationServices, timeCursor);
    KORVEL_WIRE("simulation", simulationServices, sceneStateMonitor);
    KORVEL_WIRE("simulation", simulationServices, timelineElementPainter);
    KORVEL_WIRE("simulation", simulationServices, editableFixtureSelector);
    KORVEL_WIRE("simulation", simulationServices, rebuildProgressAction);
    KORVEL_WIRE("workspace", workspaceServices, applicationModels);
    KORVEL_WIRE("workspace", workspaceServices, propertyModels);
    KORVEL_WIRE("workspace", workspaceServices, canvasPropertyModel);
    KORVEL_WIRE("workspace", workspaceServices, controllerPropertyModel);
    KORVEL_WIRE("workspace", workspaceServices, fixtureSamplerPropertyModel);
    KORVEL_WIRE("workspace", workspaceServices, arrayCreationToolPropertyModel);
    KORVEL_WIRE("workspace", workspaceServices, guiFeaturesManager);
    KORVEL_WIRE("workspace", workspaceServices, contextManager);
    KORVEL_WIRE("workspace", workspaceServices, preferences);
    KORVEL_WIRE("workspace", workspaceServices, theme);
    KORVEL_WIRE("workspace", workspaceServices, spaceMetaData);
    KORVEL_WIRE("workspace", workspaceServices, scheduleTagSetModel);
    KORVEL_WIRE("workspace", workspaceServices, openingTimesModel);
    KORVEL_WIRE("workspace", workspaceServices, astronomicalEventCalculator);
    KORVEL_WIRE("integration", integrationServices, narvConfigurationManager);
    KORVEL_WIRE("integration", integrationServices, brevanCommsManager);
    KORVEL_WIRE("integration", integrationServices, brevanProcessorIntegrationModel);
    KORVEL_WIRE("integration", integrationServices, integrationMetaData);
#undef KORVEL_WIRE
    return wiring;
}

class EngineActivationOrderTest : public activated_engine_test::ActivatedEngineTest
{
protected:
    EngineActivationOrderTest() : ActivatedEngineTest({}) { }
    // Empty overrides keep the base class's SetUp and TearDown from running, because the test body
    // has to create and destroy the engine itself while its StepLog is listening.
    void SetUp() override { }
    void TearDown() override { }
};

// The engine activates and deactivates its members in one fixed order, and its members' signals
// reach the same receivers, once built and with a project active, however the callers reach the
// members.
TEST_F(EngineActivationOrderTest, MembersActivateInTheirOrderAndKeepTheirWiring)
{
    project.attachDatabase(database.id(), false);
    inContext([] { ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE); });
    // This runner returns at once, so a message box passed to it cannot hold up the test waiting
    // for a click. It is cleared only after the engine is gone.
    Korvel::setMessageBoxRunner([](QMessageBox&) {});
    // Created ahead of the engine so that anything logged during construction is recorded too.
    StepLog log;
    engine = std::make_unique<ZelvoAppEngine>(nullptr, activated_engine_test::flavour());
    // Taken before any project is active; this is the baseline that the second snapshot is
    // subtracted from.
    const Wiring built = wiringOf(*engine);

    ProgressHandler progress(nullptr, nullptr, nullptr);
    log.setPhase("activate");
    engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
    // Comes before both the second snapshot and the change of phase, so whatever this call runs
    // counts as activation: its steps carry the "activate" prefix and its connections appear in
    // the active wiring.
    ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
    const Wiring active = wiringOf(*engine);
    // The phase covers the engine's destruction as well, so steps logged by engine.reset() are
    // also expected under "deactivate".
    log.setPhase("deactivate");
    engine->deactivateProject(progress);
    engine.reset();
    Korvel::setMessageBoxRunner({});

    // The checks work on recorded strings, so they can wait until the engine is destroyed, and a
    // mismatch cannot cut the teardown short.
    expectSameLines(log.steps(),
                    expectedLines(engine_activation_order::STEPS, std::size(engine_activation_order::STEPS)));
    expectSameLines(
        built.lines(),
        expectedLines(engine_activation_order::WIRING_BUILT, std::size(engine_activation_order::WIRING_BUILT)));
    // With a project active, the same connections and the few the project adds.
    QStringList removed = built.lines();
    // Computes a difference that respects duplicates, since removeOne takes out a single match.
    // With built {a, a, b} and active {a, b, b, c}, the loop leaves {a} in removed and {b, c} in
    // added. Added lines keep their order from the active snapshot.
    QStringList added;
    for (const QString& line : active.lines()) {
        if (!removed.removeOne(line))
            added.append(line);
    }
    // Whatever is left was present after construction but not with the project active. An object
    // that activation creates fails here too, because its ": null" line has no counterpart any
    // more.
    EXPECT_TRUE(removed.isEmpty()) << removed.join(QStringLiteral("\n")).toStdString();
    expectSameLines(added, expectedLines(engine_activation_order::WIRING_ADDED_BY_ACTIVATION,
                                         std::size(engine_activation_order::WIRING_ADDED_BY_ACTIVATION)));
}

} // namespace
