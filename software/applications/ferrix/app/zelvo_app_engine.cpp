#include "app/zelvo_app_engine.h"
#include "app/helper_launch_table.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "appengine/services/help_services.h"
#include "appengine/services/integration_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "property_models/controller_property_model.h"

#include <limits>

#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QMenu>
#include <QtCore/QCoreApplication>
#include <QtSvg/QSvgRenderer>
#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QUndoStack>

#include "appengine/integration_meta_data.h"
#include "widgets/item_context_menus.h"
#include "appengine/patch_usage.h"
#include "appengine/scene_state_monitor.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "appengine/suggestion_library.h"
#include "commands/suggestion_commands.h"
#include "appengine/universe_name_cache.h"
#include "appengine/usage_tracker.h"
#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_host.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "appengine/zelvo_cloud_facade.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/array_change.h"
#include "output/remote_device.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/online_cloud_provider_library.h"
#include "comms/node_beacon.h"
#include "comms/node_controller.h"
#include "models/brevan_processor_integration_model.h"
#include "processor/brevan_comms_manager.h"
#include "processor/narv_configuration_manager.h"
#include "helpers/commissioning/commissioning_helpers.h"
#include "appengine/dali_controller.h"
#include "core/progress_handler.h"
#include "editor/editor.h"
#include "editor/selection_sets.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"
#include "framebuilding/emitter_table.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "framebuilding/frame_array_files.h"
#include "groups/group.h"
#include "groups/space.h"
#include "interface/interface_constants.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_transform_library.h"
#include "io/lua_controller.h"
#include "io/trigger_runtime_steps.h"
#include "io_modules/io_modules_api.h"
#include "appengine/simulation/simulation_controller.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "appengine/kinet_discovery_searcher.h"
#include "appengine/tracked_kinet_usage.h"
#include "models/direct_connect_addresses_model.h"
#include "models/discovered_devices_model.h"
#include "output/direct_connect_addresses.h"
#include "kinet_library/kinet_power_supply_library.h"
#include "output/kinet_power_supply.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/fixture_library_errors_model.h"
#include "models/fixture_library_tree_model.h"
#include "models/gui_features_manager.h"
#include "models/live_output_manager.h"
#include "models/network_model.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_filter_models.h"
#include "models/group_membership_model.h"
#include "models/opening_times_model.h"
#include "models/patch_model.h"
#include "models/schedule_tag_set_model.h"
#include "models/station_library.h"
#include "models/zelvo_universe_proxy_model.h"
#include "widgets/edit_rdm_uids_page.h"
#include "appengine/zelvo_length_strategy.h"
#include "output/fixture.h"
#include "canvas/plan_item_masks.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/space_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_scene.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "scenes/scene.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/media_clip.h"
#include "patch/patch_cache.h"
#include "appengine/scene_editor.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/editable_fixture_selector.h"
#include "output/fixture_sampler.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "property_models/canvas_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "property_models/media_clip_property_model.h"
#include "property_models/space_property_model.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/scene_property_model.h"
#include "property_models/station_property_model.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/space_filter_models.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "appengine/plan/geometry_cache.h"
#include "appengine/plan/space_group_cache.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "canvas/zelvo_plan_items.h"
#include "playback/engine_events.h"
#include "playback/playback_api.h"
#include "programming/timeline.h"
#include "project/application_folders.h"
#include "io/project_folder_names.h"
#include "appengine/theme_library.h"
#include "models/theme_library_model.h"
#include "appengine/developer_mode.h"
#include "project/edition_constants.h"
#include "project/pellix_project_resource_manager.h"
#include "project/project_provenance.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/operations/background_operations.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "ru_dev/models/geo_models.h"
#include "ru_dev/models/universe_model.h"
#include "ru_dev/timeline/time_cursor.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"
#include "schedule/schedule_engine.h"
#include "simulation/mobile_devices.h"
#include "widgets/stations/station_simulation_manager.h"
#include "util/astronomical_event_calculator.h"
#include "view_states/project_view_states.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/feed/announcement_database.h"
#include "helpers/about/about_documents.h"
#include "helpers/announcements/announcement_helper.h"
#include "appengine/feed/online_notification_monitor.h"
#include "helpers/software_update/update_software_helper.h"
#include "appengine/help_center.h"
#include "helpers/help_center/help_center_helper.h"
#include "project/edition_constants.h"

Q_LOGGING_CATEGORY(zelvoAppEngineLog, "ferrix.appengine")
// Each activation and deactivation step as it runs; off unless asked for.
Q_LOGGING_CATEGORY(zelvoAppEngineActivationLog, "ferrix.appengine.activation", QtWarningMsg)

namespace zelvo_app_engine_detail {

// Problems met while a project's fixture types are taken in: logged, never fatal.
class LoggingAnnotatedMessageHandler : public AnnotatedMessageHandler
{
public:
    void reportAnnotated(const QString& message, const QVariant& annotation) override
    {
        const auto location = annotation.value<FixtureLibrary::LoadErrorLocation>();
        qCWarning(zelvoAppEngineLog).noquote() << message << location.location;
    }
};

constexpr int SWATCH_HUES = 12;

// One step of activating or deactivating a project, named by what it calls, so that the
// order can be logged and checked.
struct NamedStep
{
    const char* name;
    std::function<void()> run;
};

void runNamedSteps(ProgressHandler& progress, const std::vector<NamedStep>& steps)
{
    std::vector<std::function<void()>> runs;
    runs.reserve(steps.size());
    for (const NamedStep& step : steps) {
        runs.push_back([&step] {
            qCDebug(zelvoAppEngineActivationLog, "%s", step.name);
            step.run();
        });
    }
    ProgressHandler::runSteps(&progress, runs);
}

// The look editor follows the selection through this view of the selection manager.
class SelectionManagerSource : public EditorSelectionSource
{
public:
    explicit SelectionManagerSource(const SelectionManager& manager) : m_manager(manager) {}
    bitvector selection(int32_t arrayId) const override { return m_manager.selection(arrayId); }

private:
    const SelectionManager& m_manager;
};

// Where the controller table looks for controllers; the protocol's defaults unless the
// user's settings say otherwise.
CommsSettings readControllerCommsSettings()
{
    QSettings settings;
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    return CommsSettings::read(settings);
}

// The fixture library's three folders, which its gobo pictures lie in too.
struct LibraryFolders
{
    QString system;
    QString user;
    QString downloads;
};

LibraryFolders fixtureLibraryFolders()
{
    return {ApplicationFolders::applicationDataFolder(QStringLiteral("system_library")),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" +
                QString(EditionConstants::organisationName) + "/" + QString(EditionConstants::productName),
            ZelvoAppEngine::downloadsFolder()};
}

} // namespace zelvo_app_engine_detail

QString ZelvoAppEngine::controllerCommsSettingsGroup()
{
    return QStringLiteral("ControllerComms");
}

ZelvoAppEngine::ZelvoAppEngine(ZelvoApp* application, const FlavourDefinition& flavour)
    : m_application(application)
    , m_flavour(flavour)
{
    createPreferencesAndLook();
    createNotifications();
    createLibraries();
    createModes();
    createWalkthroughs();
    createProjectBookkeeping();
    createControllerComms();
    createSelection();
    createPlanResources();
    createFixtureEditing();
    createProjectModels();
    createSceneEditing();
    createPlanCanvas();
    createApplicationModels();
    startModes();
    createHelpersAndSimulation();
    createPropertyModels();
    createMainWindow(application);
    // Last: the first discovery request goes out once everything that hears of the
    // controllers it finds exists.
    m_nodeController->start();
}

// The preferences, the look that follows them and the help centre.
void ZelvoAppEngine::createPreferencesAndLook()
{
    // First of all: every later member may read the user's preferences.
    m_preferences = std::make_unique<ZelvoPreferences>();
    // Next the look, which follows the theme preference; its first themeChanged() is over
    // before the connection exists, and the constructor's end refreshes the icons instead.
    m_theme = std::make_unique<ZelvoAppTheme>(m_preferences.get());
    connect(m_theme.get(), &ZelvoAppTheme::themeChanged, this, &ZelvoAppEngine::updateIcons);
    m_helpCenter = std::make_unique<HelpCenter>(
        [this](const QUrl& address) { openHelpCentre(helpServices(), this, address); });
}

// The notifications, the release notes and the feed monitor that fills them.
void ZelvoAppEngine::createNotifications()
{
    // The notifications before the feed monitor, which fills them; the feed is asked for
    // once, now.
    m_announcementDatabase = std::make_unique<AnnouncementDatabase>([this] {
        AnnouncementHelper inbox(m_announcementDatabase.get(), m_aboutDocuments.get(), nullptr);
        inbox.exec();
    });
    // Its release notes join the notifications before the feed's entries.
    m_aboutDocuments = std::make_unique<AboutDocuments>(m_announcementDatabase.get());
    m_notificationMonitor =
        std::make_unique<OnlineNotificationMonitor>(m_announcementDatabase.get(), m_preferences.get(), [this] {
            UpdateSoftwareHelper releases(m_notificationMonitor.get(), nullptr);
            releases.exec();
        });
    fetchNotificationFeed(m_notificationMonitor.get(), QUrl(EditionConstants::notificationFeedUrl()));
}

// The libraries and tables that read no project: fixtures, places, power supplies, sky events.
void ZelvoAppEngine::createLibraries()
{
    // The patch cache is made on the GUI thread before anything asks for it elsewhere.
    PatchCache::instance();

    createFixtureLibraries();
    m_lengthStrategy = std::make_shared<ZelvoLengthStrategy>();
    m_cityModel = std::make_unique<CityModel>(QStringLiteral(":/geo"));
    m_timeZoneModel = std::make_unique<TimeZoneModel>(QStringLiteral(":/geo"));
    m_kinetPowerSupplyLibrary = std::make_unique<KinetPowerSupplyLibrary>();
    // The usage index answers which found supplies the project already has.
    static const TrackedKinetUsage kinetUsage;
    m_discoveredKinetPowerSupplies =
        std::make_unique<DiscoveredKinetPowerSupplies>(m_kinetPowerSupplyLibrary.get(), &kinetUsage);
    m_kinetDiscoverySearcher = std::make_unique<KinetDiscoverySearcher>(KinetSearchSettings::read(QSettings()));
    m_astronomicalEventCalculator = std::make_unique<AstronomicalEventCalculator>();
}

// The state machine of the modes and the context that follows it.
void ZelvoAppEngine::createModes()
{
    // The modes' selection filters go to the selection manager and read the scene edit's
    // scope, both made or set later.
    m_stateMachine = std::make_unique<ZelvoStateMachine>(ZelvoStateMachine::Members{
        [this] { return m_selectionManager.get(); }, [this] { return sceneEditScope(); }});
    m_contextManager = std::make_unique<ZelvoContextManager>(m_stateMachine.get());
}

// The walkthroughs and the suggestions that start them.
void ZelvoAppEngine::createWalkthroughs()
{
    m_walkthroughExecutor = std::make_unique<WalkthroughExecutor>();
    m_walkthroughLibrary = std::make_unique<WalkthroughLibrary>(libraryWalkthroughs(walkthroughHost()));
    m_walkthroughSettings = std::make_unique<VersionedSettings>(currentSoftwareVersion());
    m_suggestionLibrary = std::make_unique<SuggestionLibrary>(
        m_walkthroughLibrary.get(), suggestionMarkChanger([this] { return m_editingContext.get(); }));
}

// The undo stack and the caches of universe names and patch use.
void ZelvoAppEngine::createProjectBookkeeping()
{
    m_undoManager = std::make_unique<UndoManager>();
    m_universeNameCache = std::make_unique<UniverseNameCache>();
    m_patchUsage = std::make_unique<PatchUsage>();
}

// The portals, the controllers and the links to them, and their models.
void ZelvoAppEngine::createControllerComms()
{
    // The portal list, kept for the life of the program; it asks the design service for a
    // newer list once, now.
    m_cloudProviderLibrary = std::make_unique<OnlineCloudProviderLibrary>(downloadsFolder());
    // The controller table before the facade, which hands it the remote site's controllers.
    m_nodeController = std::make_unique<NodeController>();
    m_nodeController->setSettings(zelvo_app_engine_detail::readControllerCommsSettings());
    m_daliController = std::make_unique<DaliController>(m_nodeController.get(), PatchCache::instance());
    m_cloudFacade = std::make_unique<ZelvoCloudFacade>(m_nodeController.get(), m_preferences.get());
    m_narvConfigurationManager = std::make_unique<NarvConfigurationManager>();
    m_brevanCommsManager = std::make_unique<BrevanCommsManager>();
    m_discoveredDevicesModel = std::make_unique<DiscoveredDevicesModel>(m_nodeController.get(), m_cloudFacade.get());
    m_directConnectAddressesModel = std::make_unique<DirectConnectAddressesModel>();
}

// The selection and the beacon of the selected controller.
void ZelvoAppEngine::createSelection()
{
    m_selectionManager = std::make_unique<ZelvoSelectionManager>(m_contextManager.get());
    m_nodeBeacon = std::make_unique<NodeBeacon>(m_nodeController.get());
    m_selectedNodeBeacon =
        std::make_unique<SelectedNodeBeacon>(m_nodeBeacon.get(), m_nodeController.get(), m_selectionManager.get());
}

// What the plan draws with: geometry, hover, scene state, space colours, feedback and icons.
void ZelvoAppEngine::createPlanResources()
{
    m_geometryCache = std::make_unique<GeometryCache>();
    m_spaceGroupCache = std::make_unique<SpaceGroupCache>();
    m_itemUnderMouse = std::make_unique<ItemUnderMouse>();
    m_sceneStateMonitor =
        std::make_unique<SceneStateMonitor>(m_stateMachine.get(), [this] { return m_sceneEditor.get(); });
    m_spaceMetaData = std::make_unique<SpaceMetaData>();
    m_planFeedbackResources = std::make_unique<PlanFeedbackResources>();
    {
        const zelvo_app_engine_detail::LibraryFolders folders = zelvo_app_engine_detail::fixtureLibraryFolders();
        // Without a data location there are no downloads, and no folder of theirs to read.
        m_planFeedbackResources->setFolders(
            folders.system + QStringLiteral("/gobos"), folders.user + QStringLiteral("/Gobos"),
            folders.downloads.isEmpty() ? QString() : folders.downloads + QStringLiteral("/gobos"));
    }
    m_planFeedback = std::make_unique<PlanFeedback>(m_planFeedbackResources.get());
    m_scenePlanIcons = std::make_unique<ScenePlanIcons>();
    m_scenePlanIcons->load();
    connect(m_theme.get(), &ZelvoAppTheme::themeChanged, m_spaceMetaData.get(), &SpaceMetaData::refreshColours);
}

// The editors and painters of fixtures and their patch, and the live output.
void ZelvoAppEngine::createFixtureEditing()
{
    m_fixtureOrderEditor = std::make_unique<FixtureOrderEditor>(*m_stateMachine, *m_selectionManager, *m_undoManager,
                                                                 *m_geometryCache);
    m_fixtureSamplerEditor = std::make_unique<FixtureSamplerEditor>(FixtureSamplerEditor::Members{
        .stateMachine = m_stateMachine.get(),
        .undoManager = m_undoManager.get(),
        .selectionManager = m_selectionManager.get(),
        .geometryCache = m_geometryCache.get(),
        .sceneEditor = [this] { return m_sceneEditor.get(); },
        .propertyModel = [this] { return m_fixtureSamplerPropertyModel; },
    });
    m_fixtureSamplerPropertyModel = addSelectionModel(
        std::make_unique<FixtureSamplerPropertyModel>(m_undoManager.get(), m_fixtureSamplerEditor.get()));
    m_controllerPropertyModel = addSelectionModel(std::make_unique<ControllerPropertyModel>(
        ControllerPropertyModel::Members{m_nodeController.get(), m_cloudFacade.get(), &m_flavour, m_patchUsage.get()}));
    m_controllerPropertyModel->setSharedActions(m_selectedNodeBeacon->action(), nullptr);
    m_patchModel = std::make_unique<PatchModel>(*m_selectionManager);
    m_liveOutputManager = std::make_unique<LiveOutputManager>(*m_nodeController, *m_stateMachine, *m_patchModel);
    m_liveOutputManager->setHelperRunner(enableOutputHelperRunner(*m_liveOutputManager));
    m_fixturePainter = std::make_unique<FixturePainter>(FixturePainter::Members{
        .stateMachine = m_stateMachine.get(),
        .contextManager = m_contextManager.get(),
        .selectionManager = m_selectionManager.get(),
        .itemUnderMouse = m_itemUnderMouse.get(),
        .geometryCache = m_geometryCache.get(),
        .patchModel = m_patchModel.get(),
        .editing = [this]() -> const EditingContext& { return editingContext(); },
    });
    // The object lists are made later; the tool asks for the spaces once it shows them.
    m_arrayCreationToolPropertyModel = std::make_unique<ArrayCreationToolPropertyModel>(
        ArrayCreationToolPropertyModel::Members{
            .stateMachine = m_stateMachine.get(),
            .fixturePainter = m_fixturePainter.get(),
            .fixtureLibrary = m_fixtureLibrary.get(),
            .geometryCache = m_geometryCache.get(),
            .spaces = [this] { return m_applicationModels ? m_applicationModels->spaces() : nullptr; },
        });
}

// The models of universes, schedules and integrations, the presets and the time cursor.
void ZelvoAppEngine::createProjectModels()
{
    m_universeModel = std::make_unique<UniverseModel>(PatchCache::instance(), 0);
    m_scheduleTagSetModel = std::make_unique<ScheduleTagSetModel>(m_astronomicalEventCalculator.get());
    m_openingTimesModel = std::make_unique<OpeningTimesModel>();
    m_universeProxyModel = std::make_unique<ZelvoUniverseProxyModel>(m_universeNameCache.get());
    m_universeProxyModel->setSourceModel(m_universeModel.get());
    m_brevanProcessorIntegrationModel = std::make_unique<BrevanProcessorIntegrationModel>(*m_brevanCommsManager);
    m_mediaMetaDataProvider = std::make_unique<MediaMetaDataProvider>();
    m_presetLibrary = std::make_unique<ZelvoPresetLibrary>(*m_mediaMetaDataProvider);
    m_timeCursor = std::make_unique<TimeCursor>();
    m_editorSelection = std::make_unique<zelvo_app_engine_detail::SelectionManagerSource>(*m_selectionManager);
    if (!Editor::instance()) {
        Editor::createGlobal(nullptr, [](int32_t elementId) { return SelectionSets::effectOrderOfElement(elementId); });
    }
    Editor::instance()->setSelectionSource(m_editorSelection.get());
    m_integrationMetaData = std::make_unique<IntegrationMetaData>();
    m_interactionTransformLibrary = std::make_unique<InteractionTransformLibrary>();
}

// The scene editor and what follows its scene.
void ZelvoAppEngine::createSceneEditing()
{
    // Over the state machine, the undo manager, the preset library, the time cursor and the
    // look editor; it shows the background builder's state in the action it takes over.
    m_rebuildProgressAction = new RebuildProgressAction(nullptr);
    m_sceneEditor = std::make_shared<SceneEditor>(SceneEditor::Members{
        .stateMachine = m_stateMachine.get(),
        .undoManager = m_undoManager.get(),
        .selectionManager = m_selectionManager.get(),
        .spaceMetaData = m_spaceMetaData.get(),
        .presetLibrary = m_presetLibrary.get(),
        .timelineElementPainter = [this] { return m_timelineElementPainter.get(); },
        .rebuildProgressAction = m_rebuildProgressAction,
    });
    connect(m_sceneEditor.get(), &SceneEditor::currentSceneChanged, m_fixtureSamplerEditor.get(),
            &FixtureSamplerEditor::onCurrentSceneChanged);
    m_timelineElementPainter = std::make_unique<TimelineElementPainter>(TimelineElementPainter::Members{
        .stateMachine = m_stateMachine.get(),
        .timeCursor = m_timeCursor.get(),
        .preferences = m_preferences.get(),
        .presetLibrary = m_presetLibrary.get(),
        .sceneEditor = m_sceneEditor.get(),
        .undoManager = m_undoManager.get(),
    });
    m_editableFixtureSelector = std::make_unique<EditableFixtureSelector>(*m_selectionManager, *m_sceneEditor);
    m_planItemVisibilityMasks = std::make_unique<PlanItemVisibilityMasks>(m_stateMachine.get(), m_sceneEditor.get());
}

// The plan canvas and its painters.
void ZelvoAppEngine::createPlanCanvas()
{
    // The editing context of the plan's painters and canvas, over the same members as the
    // engine's own, which is made once every member is there.
    const EditingContext planEditing(*m_undoManager, *m_selectionManager, *m_stateMachine, *m_sceneEditor);
    // What the plan items of the canvas and of the station painter's preview read, and the
    // menus they open.
    const ZelvoPlanItemMembers planItems{
        .selectionManager = m_selectionManager.get(),
        .stateMachine = m_stateMachine.get(),
        .undoManager = m_undoManager.get(),
        .geometryCache = m_geometryCache.get(),
        .itemUnderMouse = m_itemUnderMouse.get(),
        .planFeedback = m_planFeedback.get(),
        .scenePlanIcons = m_scenePlanIcons.get(),
        .stationPlanPictures = &m_stationPlanPictures,
        .menus = {
            // The menus are made after the canvas; the items ask for them only when clicked.
            .scene = [this](const QPoint& at, int32_t sceneId) { m_itemContextMenus->showSceneContextMenu(at, sceneId); },
            .fixtures =
                [this](const QPoint& at, int mode, int32_t fixtureId, int32_t instanceId) {
                    m_itemContextMenus->showFixtureContextMenu(at, mode, fixtureId, instanceId);
                },
            .stations = [this](const QPoint& at) { m_itemContextMenus->execContextMenu(at); },
            .spaces = [this](const QPoint& at) { m_itemContextMenus->showCanvasMenu(at); },
        },
    };
    m_scenePainter = std::make_unique<ScenePainter>(ScenePainter::Members{
        .editing = planEditing,
        .geometryCache = m_geometryCache.get(),
        .contextManager = m_contextManager.get(),
        .canvas = [this] { return m_planScene.get(); },
        .items = planItems,
        .commands = {
            .hooks = [this] { return sceneEditingHooks(); },
            .presetLibrary = m_presetLibrary.get(),
            .preferences = m_preferences.get(),
            .idleWaitOwner = this,
        },
    });
    m_stationPainter = std::make_unique<StationPainter>(StationPainter::Members{
        .editing = planEditing,
        .geometryCache = m_geometryCache.get(),
        .contextManager = m_contextManager.get(),
        .stationLibrary = m_stationLibrary.get(),
        .touchThemes = m_touchThemeLibrary.get(),
        .canvas = [this] { return m_planScene.get(); },
        .items = planItems,
    });
    m_spaceEditor = std::make_unique<SpaceEditor>(SpaceEditor::Members{
        .stateMachine = m_stateMachine.get(),
        .geometryCache = m_geometryCache.get(),
        .undoManager = m_undoManager.get(),
        .canvas = [this] { return m_planScene.get(); },
    });
    m_planScene = std::make_unique<ZelvoPlanScene>(ZelvoPlanScene::Members{
        .editing = planEditing,
        .items = planItems,
        .contextManager = m_contextManager.get(),
        .fixtureOrderEditor = m_fixtureOrderEditor.get(),
        .sceneStateMonitor = m_sceneStateMonitor.get(),
        .spaceMetaData = m_spaceMetaData.get(),
        .preferences = m_preferences.get(),
        .lengthStrategy = m_lengthStrategy.get(),
        .planItemVisibilityMasks = m_planItemVisibilityMasks.get(),
        .fixturePainter = m_fixturePainter.get(),
        .scenePainter = m_scenePainter.get(),
        .stationPainter = m_stationPainter.get(),
        .spaceEditor = m_spaceEditor.get(),
        .fixtureSamplerEditor = m_fixtureSamplerEditor.get(),
        .arrayCreationToolPropertyModel = m_arrayCreationToolPropertyModel.get(),
        .spacePainter = [this] { return m_spacePainter.get(); },
        .workspace = [this]() -> const WorkspaceServices& { return workspaceServices(); },
        .removeFixturesFromCanvas = [this]() -> QAction* {
            return m_propertyModels
                ? m_propertyModels->fixturePropertyModel()->action(FixturePropertyModel::RemoveFromCanvasAction)
                : nullptr;
        },
        .openStation =
            [this](int32_t stationId) {
                if (m_stationSimulationManager)
                    m_stationSimulationManager->openStation(stationId);
            },
    });
    m_fixturePainter->setCanvas(m_planScene.get(), m_planScene.get());
    connect(m_theme.get(), &ZelvoAppTheme::themeChanged, m_planScene.get(), &ZelvoPlanScene::updateTheme);
    m_spacePainter = std::make_unique<SpacePainter>(SpacePainter::Members{
        .editing = planEditing,
        .geometryCache = m_geometryCache.get(),
        .preferences = m_preferences.get(),
        .nextSpaceColour = &m_nextSpaceColour,
        .canvas = m_planScene.get(),
    });
    connect(m_theme.get(), &ZelvoAppTheme::themeChanged, m_spacePainter.get(), &SpacePainter::updatePens);
}

// The object lists and the network list.
void ZelvoAppEngine::createApplicationModels()
{
    m_applicationModels = std::make_unique<ZelvoApplicationModels>(ZelvoApplicationModels::Members{
        .undoManager = m_undoManager.get(),
        .selectionManager = m_selectionManager.get(),
        .itemUnderMouse = m_itemUnderMouse.get(),
        .spaceMetaData = m_spaceMetaData.get(),
        .spaceGroupCache = m_spaceGroupCache.get(),
        .mediaMetaData = m_mediaMetaDataProvider.get(),
        .sceneStateMonitor = m_sceneStateMonitor.get(),
        .flavour = &m_flavour,
    });
    m_networkModel = std::make_unique<NetworkModel>(*m_nodeController, *m_spaceMetaData, *m_itemUnderMouse);
}

// Follows the selection and puts the modes in their first state.
void ZelvoAppEngine::startModes()
{
    connect(m_selectionManager.get(), &ZelvoSelectionManager::selectionChanged, this,
            &ZelvoAppEngine::onSelectionChanged);
    // In "ProjectClosed" before the constructor returns, without waiting for the event loop.
    m_stateMachine->start();
    ZelvoStateMachine::flushQueuedCalls(m_stateMachine.get());
}

// The helpers' launch actions and the simulation.
void ZelvoAppEngine::createHelpersAndSimulation()
{
    m_guiFeaturesManager = std::make_unique<GuiFeaturesManager>();
    // The bundles are made last, once every member they refer to exists; the actions reach
    // them only when one is triggered.
    m_helperLaunchActions = std::make_unique<HelperLaunchActions>(
        m_guiFeaturesManager.get(), [this]() -> const ServiceBundles& { return serviceBundles(); },
        helperLaunchTable());
    m_simulationController = std::make_unique<SimulationController>(SimulationController::Members{
        .stateMachine = m_stateMachine.get(),
        .timeCursor = m_timeCursor.get(),
        .sceneEditor = m_sceneEditor.get(),
        .helperLaunchActions = m_helperLaunchActions.get(),
        .closeStationPreviews = [this] {
            if (m_stationSimulationManager)
                m_stationSimulationManager->closeAll();
        },
    });
    m_stationSimulationManager = std::make_unique<StationSimulationManager>(StationSimulationManager::Members{
        .deviceLibrary = m_deviceLibrary,
        .touchThemeLibrary = m_touchThemeLibrary.get(),
        .nodeController = m_nodeController.get(),
        .stateMachine = m_stateMachine.get(),
        .simulationController = m_simulationController.get(),
    });
}

// The property models and the context menus of the plan items.
void ZelvoAppEngine::createPropertyModels()
{
    m_propertyModels = std::make_unique<EnginePropertyModels>(
        EditingContext(*m_undoManager, *m_selectionManager, *m_stateMachine, *m_sceneEditor),
        EnginePropertyModels::Members{
            .selectionModels = &m_selectionModels,
            .geometryCache = m_geometryCache.get(),
            .spaces = m_applicationModels->spaces(),
            .fixtureOrderEditor = m_fixtureOrderEditor.get(),
            .fixturePainter = m_fixturePainter.get(),
            .fixtureSamplerEditor = m_fixtureSamplerEditor.get(),
            .spaceEditor = m_spaceEditor.get(),
            .nextSpaceColour = &m_nextSpaceColour,
            .mediaMetaDataProvider = m_mediaMetaDataProvider.get(),
            .lengthStrategy = m_lengthStrategy,
            .cityModel = m_cityModel.get(),
            .guiFeaturesManager = m_guiFeaturesManager.get(),
            .helperLaunchActions = m_helperLaunchActions.get(),
            .nodeController = m_nodeController.get(),
            .sceneEditingHooks = [this] { return sceneEditingHooks(); },
        });
    m_propertyModels->stationPropertyModel()->setInterfacePreview(
        [this](int32_t stationId) { m_stationSimulationManager->openStation(stationId); });
    m_propertyModels->remoteDevicePropertyModel()->setBeaconAction(m_selectedNodeBeacon->action());
    // The fixture properties' RDM UIDs action opens the helper on that fixture.
    m_propertyModels->fixturePropertyModel()->setRdmDeviceIdEditor([this](int32_t fixtureId) {
        EditRdmUidsHelper helper(HelperContext<>(*m_editingContext, m_flavour), int(fixtureId), nullptr);
        helper.exec();
    });
    m_itemContextMenus = std::make_unique<ItemContextMenus>(ItemContextMenus::Members{
        .stateMachine = m_stateMachine.get(),
        .sceneEditor = m_sceneEditor.get(),
        .propertyModels = m_propertyModels.get(),
        .controllerPropertyModel = m_controllerPropertyModel,
    });
}

// The service bundles and the main window over them.
void ZelvoAppEngine::createMainWindow(ZelvoApp* application)
{
    updateIcons();
    m_planScene->updateTheme();
    m_spacePainter->updatePens();
    createServiceBundles();
    m_mainWindow = std::make_unique<ZelvoGui>(application, m_serviceBundles.get());
    installCommissioningHelpers(*m_serviceBundles, m_mainWindow.get());
}

ZelvoAppEngine::~ZelvoAppEngine()
{
    // No reply or session may reach a model or page while they go.
    m_nodeController->stop();
    // First the KiNET search: a question it still waits for is refused and never shown,
    // even when what follows runs the event loop; the scan is told to end, and the table
    // waits for its thread when it goes.
    m_kinetDiscoverySearcher.reset();
    if (m_discoveredKinetPowerSupplies->isScanning())
        m_discoveredKinetPowerSupplies->cancelScan();
    // The window goes before any model or library it shows.
    m_mainWindow.reset();
    TimelineBuilder::shutdown();
    // The process-wide look editor shares the scene editor while a look is bound to it.
    if (Editor::instance() && m_sceneEditor && m_sceneEditor->contentId() != -1)
        Editor::instance()->setLookProvider(nullptr);
    if (Editor::instance() && Editor::instance()->selectionSource() == m_editorSelection.get())
        Editor::instance()->setSelectionSource(nullptr);
}

void ZelvoAppEngine::createServiceBundles()
{
    m_editingContext =
        std::make_unique<EditingContext>(*m_undoManager, *m_selectionManager, *m_stateMachine, *m_sceneEditor);
    m_deviceServices = std::make_unique<DeviceServices>(DeviceServices::Members{
        .nodeController = m_nodeController.get(),
        .daliController = m_daliController.get(),
        .nodeBeacon = m_nodeBeacon.get(),
        .selectedNodeBeacon = m_selectedNodeBeacon.get(),
        .liveOutputManager = m_liveOutputManager.get(),
        .cloudFacade = m_cloudFacade.get(),
        .networkModel = m_networkModel.get(),
        .universeModel = m_universeModel.get(),
        .universeProxyModel = m_universeProxyModel.get(),
        .universeNameCache = m_universeNameCache.get(),
        .patchModel = m_patchModel.get(),
        .patchUsage = m_patchUsage.get(),
        .discoveredDevicesModel = m_discoveredDevicesModel.get(),
        .directConnectAddressesModel = m_directConnectAddressesModel.get(),
        .discoveredKinetPowerSupplies = m_discoveredKinetPowerSupplies.get(),
        .kinetDiscoverySearcher = m_kinetDiscoverySearcher.get(),
    });
    m_libraryServices = std::make_unique<LibraryServices>(LibraryServices::Members{
        .fixtureLibrary = m_fixtureLibrary.get(),
        .onlineFixtureLibrary = m_onlineFixtureLibrary.get(),
        .fixtureLibraryErrors = m_fixtureLibraryErrors.get(),
        .presetLibrary = m_presetLibrary.get(),
        .stationLibrary = m_stationLibrary.get(),
        .touchThemeLibrary = m_touchThemeLibrary.get(),
        .themeLibraryModel = m_themeLibraryModel.get(),
        .interactionTransformLibrary = m_interactionTransformLibrary.get(),
        .suggestionLibrary = m_suggestionLibrary.get(),
        .kinetPowerSupplyLibrary = m_kinetPowerSupplyLibrary.get(),
        .cloudProviderLibrary = m_cloudProviderLibrary.get(),
        .cityModel = m_cityModel.get(),
        .timeZoneModel = m_timeZoneModel.get(),
        .mediaMetaDataProvider = m_mediaMetaDataProvider.get(),
    });
    m_canvasServices = std::make_unique<CanvasServices>(CanvasServices::Members{
        .planScene = m_planScene.get(),
        .fixturePainter = m_fixturePainter.get(),
        .scenePainter = m_scenePainter.get(),
        .stationPainter = m_stationPainter.get(),
        .spacePainter = m_spacePainter.get(),
        .spaceEditor = m_spaceEditor.get(),
        .geometryCache = m_geometryCache.get(),
        .spaceGroupCache = m_spaceGroupCache.get(),
        .itemUnderMouse = m_itemUnderMouse.get(),
        .planFeedback = m_planFeedback.get(),
        .planFeedbackResources = m_planFeedbackResources.get(),
        .planItemVisibilityMasks = m_planItemVisibilityMasks.get(),
        .scenePlanIcons = m_scenePlanIcons.get(),
        .fixtureOrderEditor = m_fixtureOrderEditor.get(),
        .fixtureSamplerEditor = m_fixtureSamplerEditor.get(),
    });
    m_helpServices = std::make_unique<HelpServices>(HelpServices::Members{
        .helpCenter = m_helpCenter.get(),
        .walkthroughExecutor = m_walkthroughExecutor.get(),
        .walkthroughLibrary = m_walkthroughLibrary.get(),
        .walkthroughSettings = m_walkthroughSettings.get(),
        .announcementDatabase = m_announcementDatabase.get(),
        .aboutDocuments = m_aboutDocuments.get(),
        .notificationMonitor = m_notificationMonitor.get(),
        .helperLaunchActions = m_helperLaunchActions.get(),
        .walkthroughReceiver = this,
        .showWalkthroughs = &showWalkthroughs,
    });
    m_simulationServices = std::make_unique<SimulationServices>(SimulationServices::Members{
        .simulationController = m_simulationController.get(),
        .stationSimulationManager = m_stationSimulationManager.get(),
        .timeCursor = m_timeCursor.get(),
        .sceneStateMonitor = m_sceneStateMonitor.get(),
        .timelineElementPainter = m_timelineElementPainter.get(),
        .editableFixtureSelector = m_editableFixtureSelector.get(),
        .rebuildProgressAction = rebuildProgressAction(),
    });
    m_workspaceServices = std::make_unique<WorkspaceServices>(WorkspaceServices::Members{
        .applicationModels = m_applicationModels.get(),
        .propertyModels = m_propertyModels.get(),
        .canvasPropertyModel = canvasPropertyModel(),
        .controllerPropertyModel = m_controllerPropertyModel,
        .fixtureSamplerPropertyModel = m_fixtureSamplerPropertyModel,
        .arrayCreationToolPropertyModel = m_arrayCreationToolPropertyModel.get(),
        .guiFeaturesManager = m_guiFeaturesManager.get(),
        .contextManager = m_contextManager.get(),
        .preferences = m_preferences.get(),
        .theme = m_theme.get(),
        .spaceMetaData = m_spaceMetaData.get(),
        .scheduleTagSetModel = m_scheduleTagSetModel.get(),
        .openingTimesModel = m_openingTimesModel.get(),
        .astronomicalEventCalculator = m_astronomicalEventCalculator.get(),
        .lengthStrategy = m_lengthStrategy,
    });
    m_integrationServices = std::make_unique<IntegrationServices>(IntegrationServices::Members{
        .narvConfigurationManager = m_narvConfigurationManager.get(),
        .brevanCommsManager = m_brevanCommsManager.get(),
        .brevanProcessorIntegrationModel = m_brevanProcessorIntegrationModel.get(),
        .integrationMetaData = m_integrationMetaData.get(),
    });
    m_serviceBundles = std::make_unique<ServiceBundles>(ServiceBundles::Members{
        .editing = m_editingContext.get(),
        .flavour = &m_flavour,
        .devices = m_deviceServices.get(),
        .libraries = m_libraryServices.get(),
        .canvas = m_canvasServices.get(),
        .help = m_helpServices.get(),
        .simulation = m_simulationServices.get(),
        .workspace = m_workspaceServices.get(),
        .integration = m_integrationServices.get(),
        .itemContextMenus = m_itemContextMenus.get(),
    });
}

WalkthroughHost ZelvoAppEngine::walkthroughHost() const
{
    // Made before the bundles and the window: a walkthrough's runs and steps, made once it
    // starts, ask for them then.
    return WalkthroughHost({.stateMachine = m_stateMachine.get(),
                            .bundles = [this]() -> const ServiceBundles* { return m_serviceBundles.get(); },
                            .mainWindow = [this] { return m_mainWindow.get(); }});
}

void ZelvoAppEngine::createFixtureLibraries()
{
    const zelvo_app_engine_detail::LibraryFolders folders = zelvo_app_engine_detail::fixtureLibraryFolders();
    const QString& userFolder = folders.user;
    const QString& systemFolder = folders.system;
    const QString& downloads = folders.downloads;

    m_fixtureLibrary = std::make_unique<FixtureLibrary>(systemFolder, userFolder, downloads);
    // The one tree every fixture library view shows; rebuilt by the library as it loads.
    m_fixtureLibrary->setLibraryModel(std::make_unique<FixtureLibraryTreeModel>(m_fixtureLibrary.get()));
    m_onlineFixtureLibrary = std::make_unique<OnlineFixtureLibrary>(EditionConstants::makerWebServiceUrl(),
                                                                    systemFolder, userFolder, downloads);
    m_deviceLibrary = Mobile::DeviceLibrary::create();
    m_stationLibrary = std::make_unique<StationLibrary>();
    m_touchThemeLibrary = std::make_unique<ThemeLibrary>(developerMode);
    m_themeLibraryModel = std::make_unique<ThemeLibraryModel>();

    MultipleAnnotatedMessageHandler handler;
    m_fixtureLibrary->loadLibrary(&handler);
    m_fixtureLibraryErrors = std::make_unique<FixtureLibraryErrorsModel>();
    m_fixtureLibraryErrors->setErrors(handler.messages());
    EmitterTable::instance().load(systemFolder, userFolder, downloads);
}

ProjectCanvasPropertyModel* ZelvoAppEngine::canvasPropertyModel() const
{
    return m_propertyModels ? m_propertyModels->canvasPropertyModel() : nullptr;
}

RebuildProgressAction* ZelvoAppEngine::rebuildProgressAction() const
{
    return m_rebuildProgressAction;
}

Editor* ZelvoAppEngine::lookEditor()
{
    return Editor::instance();
}

PatchCache* ZelvoAppEngine::patchCache()
{
    return PatchCache::instance();
}

VersionedSettings* ZelvoAppEngine::versionedSettings()
{
    return &VersionedSettings::instance();
}

QString ZelvoAppEngine::downloadsFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return base.isEmpty() ? QString() : base + "/downloads";
}

void ZelvoAppEngine::retranslate()
{
    m_helpCenter->retranslate();
    m_announcementDatabase->retranslate();
    m_notificationMonitor->retranslate();
    m_cloudFacade->retranslate();
    m_preferences->retranslate();
    m_stateMachine->retranslate();
    m_liveOutputManager->retranslate();
    m_universeNameCache->retranslate();
    m_fixtureOrderEditor->retranslate();
    m_sceneEditor->retranslate();
    m_timelineElementPainter->retranslate();
    m_editableFixtureSelector->retranslate();
    m_fixturePainter->retranslate();
    m_scenePainter->retranslate();
    m_stationPainter->retranslate();
    m_fixtureSamplerEditor->retranslate();
    m_selectedNodeBeacon->retranslate();
    for (const auto& model : m_selectionModels)
        model->retranslate();
    if (m_helperLaunchActions)
        m_helperLaunchActions->retranslate();
    if (m_simulationController)
        m_simulationController->retranslate();
    m_applicationModels->retranslate();
}

void ZelvoAppEngine::updateIcons()
{
    m_announcementDatabase->refreshIcon();
    m_cloudFacade->loadIcons();
    m_preferences->updateIcons();
    m_stateMachine->updateIcons();
    m_suggestionLibrary->updateIcons();
    if (m_helperLaunchActions)
        m_helperLaunchActions->updateIcons();
    if (m_simulationController)
        m_simulationController->updateIcons();
    m_fixtureSamplerEditor->updateIcons();
    m_sceneEditor->updateIcons();
    m_selectedNodeBeacon->updateIcon([](const QString& name) {
        return ZelvoAppTheme::icon(name, {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}});
    });
    m_liveOutputManager->updateIcons();
    m_timelineElementPainter->updateIcons();
    m_fixtureSamplerPropertyModel->updateIcons();
    m_controllerPropertyModel->updateIcons();
    if (m_propertyModels)
        m_propertyModels->updateIcons();
    m_undoManager->updateIcons([](const QString& name) {
        return ZelvoAppTheme::icon(name, {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}});
    });
    m_applicationModels->updateIcons();
    // The plan's items read the pictures while they paint: the plan is drawn anew with them.
    m_stationPlanPictures.load();
    if (m_planScene)
        m_planScene->update();
}

// --- Project lifecycle ----------------------------------------------------------------------

void ZelvoAppEngine::activateProject(ZelvoProject& project, const QString& projectFolder, ProgressHandler& progress)
{
    ++m_projectGeneration;
    const Archive::DatabaseId databaseId = project.databaseId();
    std::vector<zelvo_app_engine_detail::NamedStep> steps{
        {"fixtureLibrary.activateProject",
         [this] {
            zelvo_app_engine_detail::LoggingAnnotatedMessageHandler handler;
            m_fixtureLibrary->activateProject(&handler);
        }},
        {"kinetPowerSupplyLibrary.addProjectTypes",
         [this] { m_kinetPowerSupplyLibrary->addProjectTypes(); }},
        {"updateThemeLibrary, repairStationThemes",
         [this, projectFolder] {
            updateThemeLibrary(projectFolder);
            repairStationThemes();
        }},
        {"UsageTracker.activateProject, assignFunctionUse, InteractionPropertyLibrary.createIfMissing, InteractionPropertyLibrary.rebuild, cloudFacade.updateAvailability, projectResources.setUp, FixtureSamplerCache.clearAll, presetLibrary.assignTemplateNumbers",
         [this, projectFolder, databaseId] {
            Archive::EditContext context;
            UsageTracker::activateProject();
            assignFunctionUse();
            InteractionPropertyLibrary::createIfMissing();
            if (auto library = InteractionPropertyLibrary::forEdit())
                library->rebuild();
            m_cloudFacade->updateAvailability();
            if (auto resources = Archive::edit<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID))
                resources->setUp(projectFolder, databaseId);
            FixtureSamplerCache::clearAll();
            // Only the built-in templates are registered yet, so a new project numbers them
            // in their table order.
            m_presetLibrary->assignTemplateNumbers(databaseId);
            context.commit();
        }},
        {"guiFeaturesManager.updateFromProject",
         [this] { m_guiFeaturesManager->updateFromProject(); }},
        {"activateTriggerRuntime, PlaybackAPI.loadProject, PlaybackAPI.loadInteractionBindings, PlaybackAPI.startEngine, LuaController.compileScripts, IoModulesApi.runtimeFilesFor, IoModulesApi.startRuntime, simulationController.activate",
         [this, projectFolder] {
            // The triggers loaded and the engine told to tick them, with the IO-module
            // clock and the scripts' trigger queue: without the link nothing would fire.
            activateTriggerRuntime();
            PlaybackAPI::loadProject(projectFolder, false);
            PlaybackAPI::loadInteractionBindings();
            if (!PlaybackAPI::startEngine())
                qCWarning(zelvoAppEngineLog) << "The playback thread could not be started";
            LuaController::instance().compileScripts();
            const IoModulesApi::RuntimeFiles files = IoModulesApi::runtimeFilesFor(projectFolder);
            IoModulesApi::startRuntime(files.modulesFolder, files.certificatePath, files.keyPath);
            m_simulationController->activate();
        }},
        {"universeNameCache.rebuild, patchCache.rebuild, patchUsage.refresh, universeModel.rebuild",
         [this] {
            m_universeNameCache->rebuild();
            PatchCache::instance()->rebuild();
            m_patchUsage->refresh();
            m_universeModel->rebuild();
        }},
        {"integrationMetaData.refreshProtocol",
         [this] { m_integrationMetaData->refreshProtocol(); }},
        {"itemUnderMouse.clear",
         [this] { m_itemUnderMouse->clear(); }},
        {"spaceMetaData.rebuild",
         [this] { m_spaceMetaData->rebuild(); }},
        {"planItemVisibilityMasks.loadState",
         [this] { m_planItemVisibilityMasks->loadState(); }},
        {"planFeedback.start",
         [this] { m_planFeedback->start(); }},
        {"planScene.loadProject",
         [this] { m_planScene->loadProject(); }},
        {"applicationModels.populate",
         [this] { m_applicationModels->populate(); }},
        {"networkModel.rebuild",
         [this] { m_networkModel->rebuild(); }},
        {"brevanProcessorIntegrationModel.rebuild",
         [this] { m_brevanProcessorIntegrationModel->rebuild(true); }},
        {"spaceGroupCache.rebuild",
         [this] { m_spaceGroupCache->rebuild(); }},
        {"arrayCreationToolPropertyModel.updateCanvasSize",
         [this] { m_arrayCreationToolPropertyModel->updateCanvasSize(); }},
        {"astronomicalEventCalculator.setLocationFromProject",
         [this] { m_astronomicalEventCalculator->setLocationFromProject(); }},
        {"scheduleTagSetModel.loadViewState, openingTimesModel.load",
         [this] {
            m_scheduleTagSetModel->loadViewState();
            m_openingTimesModel->load();
        }},
        {"directConnectAddressesModel.setAddresses, nodeController.setDirectAddresses",
         [this] {
            const auto addresses = Archive::get<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
            const std::set<QString> list = addresses ? addresses->addresses : std::set<QString>();
            m_directConnectAddressesModel->setAddresses(list);
            m_nodeController->setDirectAddresses(list);
        }},
        {"mediaMetaDataProvider.setProjectFolder",
         [this, projectFolder] { m_mediaMetaDataProvider->setProjectFolder(projectFolder); }},
        // Before the editors, which look templates up by number.
        {"presetLibrary.addProjectTemplates",
         [this, databaseId] { m_presetLibrary->addProjectTemplates(databaseId); }},
        {"lookEditor.activate",
         [] { Editor::instance()->activate(); }},
        {"stateMachine.postOpenProject",
         [this] { m_stateMachine->postOpenProject(); }},
        {"suggestionLibrary.activate",
         [this] { m_suggestionLibrary->activate(); }},
        {"propertyModels.activateProject, controllerPropertyModel.onProjectActivated",
         [this] {
            m_propertyModels->activateProject();
            m_controllerPropertyModel->onProjectActivated();
        }},
        {"liveOutputManager.activate",
         [this] { m_liveOutputManager->activate(); }},
        {"helperLaunchActions.showProjectActions, mainWindow.onProjectActivated",
         [this] {
            m_helperLaunchActions->showProjectActions();
            if (m_mainWindow)
                m_mainWindow->onProjectActivated();
        }},
        {"selectionManager.selectDefaults",
         [this] { m_selectionManager->selectDefaults(); }},
    };
    zelvo_app_engine_detail::runNamedSteps(progress, steps);

    TimelineBuilder::initialise(projectFolder);
    TimelineBuilder::removeStaleFiles();

    std::shared_ptr<PellixEditorProject::InitialisationData> data = project.takeInitialisationData();
    if (data) {
        // A project closed before the timer fires takes its builds with it.
        QTimer::singleShot(0, this, [this, data, generation = m_projectGeneration] {
            if (generation != m_projectGeneration)
                return;
            if (auto* upgrade = dynamic_cast<UpgradeBuilds*>(data.get()))
                TimelineBuilder::queueBuilds(upgrade->builds);
        });
    }

    // A project never saved, opened by a user who has not toured the window yet.
    const auto provenance = Archive::get<ProjectProvenance>(ProjectProvenance::OBJECT_ID);
    if ((!provenance || provenance->records.empty()) &&
        !isWalkthroughSeen(*m_walkthroughSettings, InterfaceConstants::guiTourWalkthroughId))
        QCoreApplication::postEvent(this, new StartWalkthroughEvent(InterfaceConstants::guiTourWalkthroughId));
}

void ZelvoAppEngine::deactivateProject(ProgressHandler& progress)
{
    ++m_projectGeneration;
    std::vector<zelvo_app_engine_detail::NamedStep> steps{
        // The builder's workers read and edit the project's database, which goes once the
        // project is deactivated: its queued builds are dropped, and the ones running are
        // told to stop and waited for.
        {"timelineBuilder.cancelAll",
         [] { TimelineBuilder::cancelAll(false); }},
        {"selectionManager.clearAll",
         [this] { m_selectionManager->clearAll(); }},
        {"contextManager.setContext",
         [this] { m_contextManager->setContext(ZelvoContext::Home); }},
        {"mainWindow.onProjectDeactivated, stationSimulationManager.closeAll, liveOutputManager.deactivate, helperLaunchActions.hideProjectActions",
         [this] {
            if (m_mainWindow)
                m_mainWindow->onProjectDeactivated();
            m_stationSimulationManager->closeAll();
            m_liveOutputManager->deactivate();
            m_helperLaunchActions->hideProjectActions();
        }},
        {"suggestionLibrary.deactivate",
         [this] { m_suggestionLibrary->deactivate(); }},
        {"propertyModels.deactivateProject, controllerPropertyModel.onProjectDeactivated",
         [this] {
            m_propertyModels->deactivateProject();
            m_controllerPropertyModel->onProjectDeactivated();
        }},
        {"stateMachine.postCloseProject",
         [this] { m_stateMachine->postCloseProject(); }},
        {"narvConfigurationManager.clear",
         [this] { m_narvConfigurationManager->clear(); }},
        {"nextSpaceColour.reset",
         [this] { m_nextSpaceColour = 0; }},
        {"arrayCreationToolPropertyModel.reset",
         [this] { m_arrayCreationToolPropertyModel->reset(); }},
        {"lookEditor.reset",
         [] { Editor::instance()->reset(); }},
        {"presetLibrary.removeProjectTemplates",
         [this] { m_presetLibrary->removeProjectTemplates(); }},
        {"mediaMetaDataProvider.reset",
         [this] { m_mediaMetaDataProvider->reset(); }},
        {"openingTimesModel.clear, scheduleTagSetModel.clear",
         [this] {
            m_openingTimesModel->clear();
            m_scheduleTagSetModel->clear();
        }},
        {"directConnectAddressesModel.clear, nodeController.setDirectAddresses",
         [this] {
            m_directConnectAddressesModel->clear();
            m_nodeController->setDirectAddresses({});
        }},
        {"astronomicalEventCalculator.reset",
         [this] { m_astronomicalEventCalculator->reset(); }},
        {"integrationMetaData.clear",
         [this] { m_integrationMetaData->clear(); }},
        {"applicationModels.rebuild",
         [this] { m_applicationModels->rebuild(); }},
        {"networkModel.clear",
         [this] { m_networkModel->clear(); }},
        {"brevanProcessorIntegrationModel.rebuild",
         [this] { m_brevanProcessorIntegrationModel->rebuild(false); }},
        {"patchCache.clear, patchUsage.reset, patchModel.clear, universeModel.clear, universeNameCache.clear",
         [this] {
            PatchCache::instance()->clear();
            m_patchUsage->reset();
            m_patchModel->clear();
            m_universeModel->clear();
            m_universeNameCache->clear();
        }},
        {"planScene.clear",
         [this] { m_planScene->clear(); }},
        {"planFeedback.stop",
         [this] { m_planFeedback->stop(); }},
        {"planItemVisibilityMasks.resetState",
         [this] { m_planItemVisibilityMasks->resetState(); }},
        {"geometryCache.clear, spaceMetaData.clear, spaceGroupCache.clear",
         [this] {
            m_geometryCache->clear();
            m_spaceMetaData->clear();
            m_spaceGroupCache->clear();
        }},
        {"LuaController.clearScripts, PlaybackAPI.stopEngine, PlaybackAPI.unloadProject, deactivateTriggerRuntime, IoModulesApi.stopRuntime, FrameArrayFiles.closeAll, simulationController.deactivate",
         [this] {
            LuaController::instance().clearScripts();
            PlaybackAPI::stopEngine();
            PlaybackAPI::unloadProject();
            deactivateTriggerRuntime();
            IoModulesApi::stopRuntime();
            FrameArrayFiles::closeAll();
            m_simulationController->deactivate();
        }},
        {"guiFeaturesManager.reset",
         [this] { m_guiFeaturesManager->reset(); }},
        {"cloudFacade.disconnect",
         [this] { m_cloudFacade->disconnect(); }},
        {"themeLibraryModel.clear, touchThemeLibrary.setWorkingRoot",
         [this] {
            m_themeLibraryModel->clear();
            // Empties the library and removes the archives it unpacked; without a project
            // it lists the installed theme folders alone.
            m_touchThemeLibrary->setWorkingRoot(QString());
            m_touchThemeLibrary->setSearchFolders(installedThemesFolders());
        }},
        {"daliController.clear",
         [this] { m_daliController->clear(); }},
        {"discoveredKinetPowerSupplies.clearInUse, kinetPowerSupplyLibrary.removeProjectTypes",
         [this] {
            m_discoveredKinetPowerSupplies->clearInUse();
            m_kinetPowerSupplyLibrary->removeProjectTypes();
        }},
        {"fixtureLibrary.deactivateProject",
         [this] { m_fixtureLibrary->deactivateProject(); }},
        {"undoManager.clearActiveStack",
         [this] {
            if (QUndoStack* stack = m_undoManager->activeStack())
                stack->clear();
        }},
    };
    zelvo_app_engine_detail::runNamedSteps(progress, steps);
}

void ZelvoAppEngine::waitForBackgroundTasks(ProgressHandler& progress)
{
    progress.setText(QCoreApplication::translate("ZelvoAppEngine", "Waiting for background tasks to finish..."));
    TimelineBuilder::cancelAll(true, &progress);
}

void ZelvoAppEngine::onProjectFolderChanged(bool moved, const QString& projectFolder)
{
    if (moved) {
        if (IoModulesApi::hasRuntime())
            IoModulesApi::setModulesFolder(IoModulesApi::runtimeFilesFor(projectFolder).modulesFolder);
        PlaybackAPI::setProjectFolder(projectFolder);
        TimelineBuilder::initialise(projectFolder);
        m_mediaMetaDataProvider->setProjectFolder(projectFolder);
        updateThemeLibrary(projectFolder);
    }
    TimelineBuilder::removeStaleFiles();
}

void ZelvoAppEngine::updateThemeLibrary(const QString& projectFolder)
{
    // Archives are unpacked into a folder of their own in the working folder: the library
    // empties its unpacking folder whenever the root changes, and that must never be the
    // project's own "themes" folder. A new root empties the library, so it comes first.
    const QString unpackedThemes =
        projectFolder + QLatin1Char('/') + QLatin1String(ProjectFolderNames::unpackedThemesFolderName);
    m_touchThemeLibrary->setWorkingRoot(projectFolder.isEmpty() ? QString() : unpackedThemes);
    m_touchThemeLibrary->setSearchFolders(installedThemesFolders());
    m_touchThemeLibrary->setProjectFolder(projectFolder);
    m_themeLibraryModel->clear();
    loadThemeLibrary(*m_themeLibraryModel, *m_touchThemeLibrary);
}

QStringList ZelvoAppEngine::installedThemesFolders() const
{
    return m_installedThemesFolder.isEmpty() ? QStringList{ApplicationFolders::themesFolder()}
                                             : QStringList{m_installedThemesFolder};
}

void ZelvoAppEngine::repairStationThemes()
{
    const QUuid fallback = m_touchThemeLibrary->defaultThemeId();
    const ThemeInfo* entry = m_touchThemeLibrary->findByUuid(fallback);
    const uint32_t revision = entry ? uint32_t(entry->revision) : uint32_t(-1);
    // Discarded unless a station changed, so that a project whose themes are all known is
    // not marked modified by opening it.
    Archive::EditContext context;
    bool changed = false;
    for (auto it = Archive::iterate<TouchStation>(); it.advance();) {
        if (m_touchThemeLibrary->contains(it->theme.first))
            continue;
        if (auto station = Archive::edit<TouchStation>(it->objectId())) {
            station->theme = {fallback, revision};
            changed = true;
        }
    }
    if (changed)
        context.commit();
}

void ZelvoAppEngine::afterProjectUpgrade(ZelvoProject& project)
{
    auto data = std::make_unique<UpgradeBuilds>();
    repairTimelines(project.databaseId(), data->builds, data->repairs);
    project.setInitialisationData(std::move(data));
}

void ZelvoAppEngine::resetColourSwatches(Archive::DatabaseId databaseId)
{
    auto state = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, databaseId);
    if (!state) {
        qCWarning(zelvoAppEngineLog) << "The project has no colour data; its swatches were not reset";
        return;
    }
    std::vector<uint32_t> swatches;
    swatches.reserve(zelvo_app_engine_detail::SWATCH_HUES + 1);
    for (int i = 0; i < zelvo_app_engine_detail::SWATCH_HUES; ++i)
        swatches.push_back(QColor::fromHsvF(double(i) / zelvo_app_engine_detail::SWATCH_HUES, 1.0, 1.0).rgba());
    swatches.push_back(QColor(Qt::white).rgba());
    state->colourPalette = std::move(swatches);
}

void ZelvoAppEngine::assignFunctionUse()
{
    auto it = Archive::iterate<Function>();
    while (it.advance()) {
        const uint16_t index = m_fixtureLibrary->functionId(it->name);
        if (index != FixtureLibraryParser::NO_FUNCTION)
            UsageTracker::setFunctionUse(int32_t(index), int32_t(it.current().objectId()));
    }
}

// --- Object change handlers -----------------------------------------------------------------

void ZelvoAppEngine::onControllerChanged(const Archive::ObjectChangeSignal& signal)
{
    m_universeNameCache->onControllerChanged(signal);
    m_patchUsage->onControllerChanged();
    m_daliController->onControllerChanged(signal);
    m_selectedNodeBeacon->onControllerChanged();
    m_liveOutputManager->onControllerChanged();
    m_networkModel->onControllerChanged();
    m_propertyModels->onObjectChanged(signal);
    m_controllerPropertyModel->refreshFromProject();
}

void ZelvoAppEngine::onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal)
{
    m_guiFeaturesManager->onGuiFeaturesChanged(signal);
    m_suggestionLibrary->onGuiFeaturesChanged();
}
void ZelvoAppEngine::onDirectConnectAddressesChanged(const Archive::ObjectChangeSignal& signal)
{
    const auto addresses = Archive::ConstObjectPtr<DirectConnectAddresses>::castFrom(signal.newObject);
    const std::set<QString> list = addresses ? addresses->addresses : std::set<QString>();
    m_directConnectAddressesModel->setAddresses(list);
    m_nodeController->setDirectAddresses(list);
}

void ZelvoAppEngine::onBrevanConfigDataChanged(const Archive::ObjectChangeSignal& signal)
{
    m_brevanProcessorIntegrationModel->onConfigDataChanged(signal);
    m_integrationMetaData->invalidate(Integrations::Narv);
}

void ZelvoAppEngine::onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal)
{
    // The MQTT summary may show a topic root made from the project's names.
    m_integrationMetaData->dropMqttSummary();
    m_astronomicalEventCalculator->setLocationFromProject(signal.databaseId);
    PlaybackAPI::projectPropertiesChanged(signal);
    m_propertyModels->onObjectChanged(signal);
}

void ZelvoAppEngine::onProjectProvenanceChanged(const Archive::ObjectChangeSignal&)
{
    m_controllerPropertyModel->updateProjectState();
}

void ZelvoAppEngine::onSimpleEthernetApiSettingsChanged(const Archive::ObjectChangeSignal&)
{
    m_integrationMetaData->invalidate(Integrations::SimpleEthernetApi);
}

void ZelvoAppEngine::onDaliIntegrationSettingsChanged(const Archive::ObjectChangeSignal&)
{
    m_integrationMetaData->invalidate(Integrations::Dali);
}

void ZelvoAppEngine::onMqttIntegrationSettingsChanged(const Archive::ObjectChangeSignal&)
{
    m_integrationMetaData->invalidate(Integrations::Mqtt);
}

void ZelvoAppEngine::onEthernetOutputIntegrationSettingsChanged(const Archive::ObjectChangeSignal&)
{
    m_integrationMetaData->invalidate(Integrations::EthernetOutput);
}

void ZelvoAppEngine::onOnboardingStateChanged(const Archive::ObjectChangeSignal&)
{
    m_suggestionLibrary->onOnboardingStateChanged();
}
void ZelvoAppEngine::onPlanItemMaskStateChanged(const Archive::ObjectChangeSignal&)
{
    m_planItemVisibilityMasks->onStateChanged();
}
void ZelvoAppEngine::onScheduleViewStateChanged(const Archive::ObjectChangeSignal& signal)
{
    m_scheduleTagSetModel->onViewStateChanged(signal);
}
void ZelvoAppEngine::onGuiFeatureUsageChanged(const Archive::ObjectChangeSignal& signal)
{
    m_guiFeaturesManager->onFeatureUsageChanged(signal);
}
void ZelvoAppEngine::onProjectCloudConnectionChanged(const Archive::ObjectChangeSignal& signal)
{
    m_cloudFacade->setProjectConnection(signal);
}

// --- Array change handlers ------------------------------------------------------------------

void ZelvoAppEngine::onCuelistArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    PlaybackAPI::queueArchiveChanges(signal);
}

void ZelvoAppEngine::onFrameArrayArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    PlaybackAPI::queueArchiveChanges(signal);
}

void ZelvoAppEngine::onPixelMatrixArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    PlaybackAPI::queueArchiveChanges(signal);
}

void ZelvoAppEngine::onBackgroundElementArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_planScene->onBackgroundElementsChanged(Archive::ArrayChange<BackgroundElement>(signal));
}

void ZelvoAppEngine::onFixtureArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    Editor::instance()->processArchiveChanges(signal.changeSet());
    m_patchModel->onFixturesChanged(Archive::ArrayChange<Fixture>(signal));
    m_fixturePainter->onFixturesChanged(Archive::ArrayChange<Fixture>(signal));
    m_applicationModels->onArrayChanged(signal);
    m_planScene->onFixturesChanged(Archive::ArrayChange<Fixture>(signal));
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

QSvgRenderer* ZelvoAppEngine::stationPlanPicture(int modelKind) const
{
    return m_stationPlanPictures.picture(modelKind);
}

SceneEditingHooks* ZelvoAppEngine::sceneEditingHooks() const
{
    if (m_sceneEditingHooks)
        return m_sceneEditingHooks;
    return m_sceneEditor.get();
}

SceneEditScope* ZelvoAppEngine::sceneEditScope() const
{
    if (m_sceneEditScope)
        return m_sceneEditScope;
    return m_sceneEditor.get();
}

void ZelvoAppEngine::onFixtureElementArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    Editor::instance()->processElementChanges(signal.changeSet());
    PlaybackAPI::queueArchiveChanges(signal);
    m_planFeedback->applyChanges(signal.changeSet());
}

void ZelvoAppEngine::onFixtureInstanceArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_patchModel->onFixtureInstancesChanged();
    m_fixturePainter->onFixtureInstancesChanged(Archive::ArrayChange<FixtureInstance>(signal));
    m_applicationModels->onArrayChanged(signal);
    m_fixtureSamplerEditor->onFixtureInstancesChanged();
    m_planScene->onFixtureInstancesChanged(Archive::ArrayChange<FixtureInstance>(signal));
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onFixtureModelArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_fixturePainter->onFixtureModelsChanged(Archive::ArrayChange<FixtureModel>(signal));
    m_applicationModels->onArrayChanged(signal);
}
void ZelvoAppEngine::onFixtureSamplerArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<FixtureSampler> change(signal);
    m_fixtureSamplerEditor->onSamplersChanged(change);
    // The samplers still present that the commit touched.
    QList<Archive::ObjectId> present;
    for (const auto& added : change.added)
        present.append(added.objectId());
    for (const auto& [before, after] : change.changed)
        present.append(after.objectId());
    m_fixtureSamplerPropertyModel->onFixtureSamplersChanged(present);
}
void ZelvoAppEngine::onGroupArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    // The membership list compares with the cache's entries from before the change.
    m_applicationModels->groupMembership()->onGroupsChanged(Archive::ArrayChange<Group>(signal));
    // Before the other listeners, which may read the space groups from it.
    m_spaceGroupCache->onGroupsChanged(Archive::ArrayChange<Group>(signal));
    m_itemUnderMouse->onGroupsChanged(signal);
    m_applicationModels->onArrayChanged(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onInteractionBindingArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_applicationModels->onArrayChanged(signal);
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_discoveredKinetPowerSupplies->refreshInUse();
    m_universeNameCache->onKinetPowerSuppliesChanged(signal);
    m_applicationModels->onArrayChanged(signal);
    m_liveOutputManager->onKinetPowerSuppliesChanged(Archive::ArrayChange<KinetPowerSupply>(signal));
}

void ZelvoAppEngine::onLayoutArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_propertyModels->onArrayChanged(signal);
    m_arrayCreationToolPropertyModel->updateCanvasSize();
    m_planScene->onLayoutChanged(Archive::ArrayChange<Layout>(signal));
}

void ZelvoAppEngine::onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_mediaMetaDataProvider->onMediaClipsChanged(signal);
    m_presetLibrary->onMediaClipsChanged(Archive::ArrayChange<MediaClip>(signal));
    m_applicationModels->onArrayChanged(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onRemoteDeviceArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<RemoteDevice> change(signal);
    m_universeNameCache->onRemoteDevicesChanged(signal);
    m_daliController->onRemoteDevicesChanged(change);
    m_networkModel->onRemoteDeviceArrayChanged(change);
    m_selectedNodeBeacon->onRemoteDevicesChanged();
    m_liveOutputManager->onRemoteDevicesChanged();
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onSceneArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_applicationModels->onArrayChanged(signal);
    m_presetLibrary->onScenesChanged(Archive::ArrayChange<Scene>(signal));
    m_planScene->onScenesChanged(Archive::ArrayChange<Scene>(signal));
    m_sceneStateMonitor->onScenesChanged(Archive::ArrayChange<Scene>(signal));
    m_stationSimulationManager->onScenesChanged();
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onSpaceArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    const Archive::ArrayChange<Space> change(signal);
    // First of all, so that every later receiver reads fresh plan coordinates.
    m_geometryCache->onSpacesChanged(change);
    m_spaceMetaData->onSpacesChanged(change);
    m_applicationModels->onArrayChanged(signal);
    m_fixtureSamplerEditor->onSpacesChanged(change);
    m_patchModel->onSpacesChanged(change);
    m_planScene->onSpacesChanged(change);
    m_stationSimulationManager->markAllStationsChanged();
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onStaticSceneArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onStationArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_applicationModels->onArrayChanged(signal);
    m_planScene->onStationsChanged(Archive::ArrayChange<Station>(signal));
    m_stationSimulationManager->onStationsChanged(Archive::ArrayChange<Station>(signal));
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onTimelineArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_sceneEditor->onTimelinesChanged();
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_universeNameCache->onUniversesChanged(signal);
    PatchCache::instance()->processArchiveChanges(signal.changeSet());
    m_universeModel->onUniverseArrayChanged(signal);
    m_applicationModels->onArrayChanged(signal);
    PlaybackAPI::queueArchiveChanges(signal);
}

void ZelvoAppEngine::onTagArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_applicationModels->onArrayChanged(signal);
    m_stationSimulationManager->markTagsChanged();
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onTagSetArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_applicationModels->onArrayChanged(signal);
    m_openingTimesModel->onTagSetArrayChanged(Archive::ArrayChange<TagSet>(signal));
    m_stationSimulationManager->markTagsChanged();
    PlaybackAPI::queueArchiveChanges(signal);
}

void ZelvoAppEngine::onSchedulingEventArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    m_scheduleTagSetModel->processEventChanges(Scheduling::EventChanges::fromChangeSet(signal.changeSet()));
    PlaybackAPI::queueArchiveChanges(signal);
    m_propertyModels->onArrayChanged(signal);
}

void ZelvoAppEngine::onArchiveEdited()
{
    PatchCache::instance()->emitPatchChanged();
    IoModulesApi::applyChanges();
    PlaybackAPI::syncArchiveChanges();
    m_applicationModels->onArchiveEdited();
    m_planScene->afterEdit();
    m_stationSimulationManager->onArchiveEdited();
}

// --- Playback events ------------------------------------------------------------------------

void ZelvoAppEngine::onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event)
{
    m_sceneStateMonitor->onSpaceStatesChanged(event);
    m_stationSimulationManager->onSpaceStatesChanged(event);
}
void ZelvoAppEngine::onSpaceOverrideChanged(const PlaybackAPI::SpaceOverrideChangeEvent& event)
{
    m_stationSimulationManager->onSpaceOverrideChanged(event);
}
void ZelvoAppEngine::onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent& event)
{
    m_applicationModels->tagSimulation()->setActiveTags(event.activeTags);
    m_stationSimulationManager->onActiveTagsChanged(event);
}
void ZelvoAppEngine::onGroupFaderChanged(const PlaybackAPI::GroupFaderChangeEvent& event)
{
    m_stationSimulationManager->onGroupFaderChanged(event);
}
void ZelvoAppEngine::onScheduleSuppressedChanged(const PlaybackAPI::ScheduleSuppressedChangeEvent& event)
{
    m_stationSimulationManager->onScheduleSuppressedChanged(event);
}

void ZelvoAppEngine::setRebuildBusy(const TimelineBuilder::QueueEvent& event)
{
    m_rebuildProgressAction->setBusy(event.busy);
}

void ZelvoAppEngine::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    m_selectedNodeBeacon->onSelectionChanged();
    m_patchModel->onSelectionChanged(deselected, selected);
    m_fixtureSamplerEditor->onSelectionChanged(deselected, selected);
    m_applicationModels->onSelectionChanged(deselected, selected);
    const Archive::ArrayId elements = FixtureElement::ARRAY_ID;
    Editor::instance()->onSelectionChanged(deselected.contains(elements), selected.contains(elements));
    m_propertyModels->onSelectionChanged(deselected, selected);
    m_planScene->onSelectionChanged(deselected, selected);
    // Last: the main window.
    if (m_mainWindow)
        m_mainWindow->onSelectionChanged(deselected, selected);
}

bool ZelvoAppEngine::interceptEvent(QObject* receiver, QEvent* event)
{
    if (m_walkthroughExecutor && m_walkthroughExecutor->filterEvent(receiver, event))
        return true;
    return m_mainWindow && m_mainWindow->filterEvent(receiver, event);
}

bool ZelvoAppEngine::event(QEvent* event)
{
    if (event->type() == StartWalkthroughEvent::eventType()) {
        const QUuid id = static_cast<StartWalkthroughEvent*>(event)->walkthroughId();
        // An unknown or unavailable walkthrough starts nothing and is not marked as seen.
        if (WalkthroughSequence* sequence = m_walkthroughLibrary->createSequence(id)) {
            markWalkthroughSeen(*m_walkthroughSettings, id);
            m_walkthroughExecutor->start(sequence);
        }
    }
    return QObject::event(event);
}
