#pragma once

#include <functional>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/services/editing_context.h"
#include "appengine/services/help_services.h"
#include "appengine/services/integration_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/simulation_services.h"
#include "appengine/services/workspace_services.h"
#include "canvas/station_plan_pictures.h"
#include "framebuilding/timeline_builder.h"
#include "programming/timeline.h"
#include "project/zelvo_project.h"

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

struct PlanFeedbackResources;

namespace Mobile {
class DeviceLibrary;
} // namespace Mobile

namespace PlaybackAPI {
class ActiveTagsChangeEvent;
class GroupFaderChangeEvent;
class ScheduleSuppressedChangeEvent;
class SpaceOverrideChangeEvent;
class SpaceStatesChangeEvent;
} // namespace PlaybackAPI

class AbstractPropertyModel;
class CityModel;
class FixtureLibraryErrorsModel;
class AstronomicalEventCalculator;
class DiscoveredKinetPowerSupplies;
class Editor;
class EditorSelectionSource;
class EnginePropertyModels;
class ProjectCanvasPropertyModel;
class FixtureLibrary;
class FixtureOrderEditor;
class FixturePainter;
class ScenePainter;
class SpaceEditor;
class StationPainter;
class SpacePainter;
class FixtureSamplerEditor;
class FixtureSamplerPropertyModel;
class ArrayCreationToolPropertyModel;
class ControllerPropertyModel;
class FlavourDefinition;
class GeometryCache;
class GuiFeaturesManager;
class HelperLaunchActions;
class TimeCursor;
class ItemUnderMouse;
class ItemContextMenus;
class SceneStateMonitor;
class PlanFeedback;
class PlanItemVisibilityMasks;
class ZelvoPlanScene;
class QSvgRenderer;
class ScenePlanIcons;
class IdChangeSet;
class IntegrationMetaData;
class InteractionTransformLibrary;
class KinetDiscoverySearcher;
class KinetPowerSupplyLibrary;
class LiveOutputManager;
class MediaMetaDataProvider;
class NodeBeacon;
class NodeController;
class DaliController;
class SelectedNodeBeacon;
class OnlineCloudProviderLibrary;
class OpeningTimesModel;
class DiscoveredDevicesModel;
class DirectConnectAddressesModel;
class OnlineFixtureLibrary;
class PatchCache;
class PatchModel;
class PatchUsage;
class ProgressHandler;
class RebuildProgressAction;
class SceneEditScope;
class SpaceMetaData;
class SceneEditor;
class SimulationController;
class StationSimulationManager;
class SceneEditingHooks;
class TimelineElementPainter;
class EditableFixtureSelector;
class StationLibrary;
class SuggestionLibrary;
class ScheduleTagSetModel;
class SpaceGroupCache;
class UndoManager;
class ThemeLibrary;
class ThemeLibraryModel;
class TimeZoneModel;
class UniverseModel;
class UniverseNameCache;
class VersionedSettings;
class WalkthroughExecutor;
class WalkthroughHost;
class WalkthroughLibrary;
class ZelvoApplicationModels;
class NetworkModel;
class ZelvoApp;
class ZelvoContextManager;
class ZelvoAppTheme;
class AboutDocuments;
class AnnouncementDatabase;
class HelpCenter;
class OnlineNotificationMonitor;
class BrevanCommsManager;
class BrevanProcessorIntegrationModel;
class NarvConfigurationManager;
class ZelvoCloudFacade;
class ZelvoGui;
class ZelvoLengthStrategy;
class ZelvoPreferences;
class ZelvoPresetLibrary;
class ZelvoSelectionManager;
class ZelvoStateMachine;
class ZelvoUniverseProxyModel;
class EditingContext;
class CanvasServices;
class DeviceServices;
class HelpServices;
class IntegrationServices;
class LibraryServices;
class SimulationServices;
class WorkspaceServices;

// The one owner of the design application's long-lived services and libraries. Everything
// is created in the constructor and lives until the engine is destroyed; a project is
// attached to these members by activateProject and detached by deactivateProject, and
// every committed project change reaches them through the change handlers below, which
// the application object connects to its transponders.
//
// GUI thread only, apart from the queue-only array handlers (cue lists, frame arrays,
// pixel matrices), which a frame-array builder worker may reach through its commits.
class ZelvoAppEngine : public QObject
{
public:
    ZelvoAppEngine(ZelvoApp* application, const FlavourDefinition& flavour);
    ~ZelvoAppEngine() override;

    ZelvoAppEngine(const ZelvoAppEngine&) = delete;
    ZelvoAppEngine& operator=(const ZelvoAppEngine&) = delete;

    // --- Service bundles ------------------------------------------------------------------
    // Views of the members below, grouped by what their users do, made once every member is
    // built and kept for the engine's life. Commands, models, pages and helpers take these
    // rather than the engine; the engine's own members never do.
    const EditingContext& editingContext() const { return *m_editingContext; }
    const DeviceServices& deviceServices() const { return *m_deviceServices; }
    const LibraryServices& libraryServices() const { return *m_libraryServices; }
    const CanvasServices& canvasServices() const { return *m_canvasServices; }
    const HelpServices& helpServices() const { return *m_helpServices; }
    const SimulationServices& simulationServices() const { return *m_simulationServices; }
    const WorkspaceServices& workspaceServices() const { return *m_workspaceServices; }
    const IntegrationServices& integrationServices() const { return *m_integrationServices; }
    // All of them at once, for the hubs (the window, the launch actions, the commissioning
    // entries, the context panes).
    const ServiceBundles& serviceBundles() const { return *m_serviceBundles; }
    // What the guidance walkthroughs and their steps reach: the state machine, and the
    // bundles and the main window as they are once they exist. The walkthrough library is
    // made with it; tests make steps with it.
    WalkthroughHost walkthroughHost() const;

    // --- Members ----------------------------------------------------------------------------
    ZelvoApp* application() const { return m_application; }
    const FlavourDefinition& flavour() const { return m_flavour; }
    // The per-user settings group (QSettings) whose CommsSettings the controller table is
    // given at construction, before it starts: "ControllerComms".
    static QString controllerCommsSettingsGroup();
    // What the scene editor's selection filter reads of the scene being edited: the scene
    // editor, unless a stand-in was set; null (no scene edited) without either.
    SceneEditScope* sceneEditScope() const;
    // A stand-in for the scene editor (tests); null returns to the scene editor.
    void setSceneEditScope(SceneEditScope* scope) { m_sceneEditScope = scope; }
    // The folders of the installed touch themes, read at each project activation: the
    // application's themes folder, or the stand-in set (tests); an empty one returns to it.
    QStringList installedThemesFolders() const;
    void setInstalledThemesFolder(const QString& folder) { m_installedThemesFolder = folder; }
    // What the scene commands ask of the editor and the preset painter: the scene editor,
    // unless other hooks were set in its place.
    SceneEditingHooks* sceneEditingHooks() const;
    void setSceneEditingHooks(SceneEditingHooks* hooks) { m_sceneEditingHooks = hooks; }
    // The plan picture of station model kinds 111, 112 and 113, from the theme's images
    // (read again with the other icons); null for other kinds and for a picture not found.
    QSvgRenderer* stationPlanPicture(int modelKind) const;
    // The context menus of the plan's, the browser's and the network list's items.
    ItemContextMenus& itemContextMenus() const { return *m_itemContextMenus; }
    // The application's one window; made last, deleted first.
    ZelvoGui* mainWindow() const { return m_mainWindow.get(); }
    // The per-user settings by software version (the process-wide store).
    static VersionedSettings* versionedSettings();
    // The colour editor's swatches, which a save stores in the project.
    const std::vector<ZelvoProject::ColourSwatch>& colourSwatches() const { return m_colourSwatches; }
    void setColourSwatches(std::vector<ZelvoProject::ColourSwatch> swatches) { m_colourSwatches = std::move(swatches); }
    // The palette index from which the next new space or group takes its colour.
    uint32_t& nextSpaceColour() { return m_nextSpaceColour; }
    // The scene editor's indicator of the background builder's state.
    RebuildProgressAction* rebuildProgressAction() const;
    // The process-wide objects the engine uses without owning them.
    static Editor* lookEditor();
    static PatchCache* patchCache();

    // The writable application-local data location + "/downloads"; empty when the platform
    // has none.
    static QString downloadsFolder();

    // The selection property models, in the order they were made. Each is made once, in the
    // constructor, with the engine and no Qt parent, and lives until the engine goes.
    const std::vector<std::unique_ptr<AbstractPropertyModel>>& selectionModels() const { return m_selectionModels; }
    // Takes a selection model into the engine's keeping; returns it.
    template <class Model>
    Model* addSelectionModel(std::unique_ptr<Model> model)
    {
        Model* added = model.get();
        m_selectionModels.push_back(std::move(model));
        return added;
    }

    ProjectCanvasPropertyModel* canvasPropertyModel() const;

    // Re-applies translated texts in every member, the selection models' actions too;
    // called when the language changes.
    void retranslate();
    // Re-applies the theme's icons in every member; at the end of the constructor.
    void updateIcons();

    // --- Project lifecycle -----------------------------------------------------------------
    void activateProject(ZelvoProject& project, const QString& projectFolder, ProgressHandler& progress);
    void deactivateProject(ProgressHandler& progress);
    // Before the project is written: builds not yet started are held in the queue and the
    // running ones finish; onProjectFolderChanged lets the builder go on.
    void waitForBackgroundTasks(ProgressHandler& progress);
    void onProjectFolderChanged(bool moved, const QString& projectFolder);
    // At the end of an upgrade, inside its edit context.
    void afterProjectUpgrade(ZelvoProject& project);

    // What an upgrade leaves for the activation: per timeline the frame-array builds its
    // repaired programming needs, and per timeline what the repair changed.
    struct UpgradeBuilds : PellixEditorProject::InitialisationData
    {
        std::map<Archive::ObjectId, TimelineChangeKeys> builds;
        std::map<Archive::ObjectId, TimelineRepairLog> repairs;
    };

    // The project's swatch list (the second colour list of its colour data, array 35
    // object 0) becomes the twelve hues at full saturation and value, then opaque white.
    // In the caller's edit context; used by the project upgrade.
    static void resetColourSwatches(Archive::DatabaseId databaseId);

    // The touch themes of the project in the folder (its "themes/" folder) and the installed
    // ones, and the model the helpers show them by; the same folder as before rereads no
    // theme.
    void updateThemeLibrary(const QString& projectFolder);
    // Every touch station whose theme the library lacks takes the library's default theme
    // and its revision (-1 without one), in one edit committed only when a station changed.
    void repairStationThemes();

    // Every function of the project (array 1) that the fixture library knows is recorded
    // with the library's function index in the usage tracker. Inside an edit context.
    void assignFunctionUse();

    // --- Object change handlers ------------------------------------------------------------
    void onControllerChanged(const Archive::ObjectChangeSignal& signal);
    void onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal);
    void onDirectConnectAddressesChanged(const Archive::ObjectChangeSignal& signal);
    void onBrevanConfigDataChanged(const Archive::ObjectChangeSignal& signal);
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal& signal);
    void onProjectProvenanceChanged(const Archive::ObjectChangeSignal& signal);
    void onSimpleEthernetApiSettingsChanged(const Archive::ObjectChangeSignal& signal);
    void onDaliIntegrationSettingsChanged(const Archive::ObjectChangeSignal& signal);
    void onMqttIntegrationSettingsChanged(const Archive::ObjectChangeSignal& signal);
    void onEthernetOutputIntegrationSettingsChanged(const Archive::ObjectChangeSignal& signal);
    void onOnboardingStateChanged(const Archive::ObjectChangeSignal& signal);
    void onPlanItemMaskStateChanged(const Archive::ObjectChangeSignal& signal);
    void onScheduleViewStateChanged(const Archive::ObjectChangeSignal& signal);
    void onGuiFeatureUsageChanged(const Archive::ObjectChangeSignal& signal);
    void onProjectCloudConnectionChanged(const Archive::ObjectChangeSignal& signal);

    // --- Array change handlers -------------------------------------------------------------
    void onCuelistArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFrameArrayArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onPixelMatrixArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onBackgroundElementArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureElementArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureInstanceArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureModelArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureSamplerArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onGroupArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onInteractionBindingArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onLayoutArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onRemoteDeviceArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onSceneArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onSpaceArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onStaticSceneArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onStationArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onTimelineArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onTagArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onTagSetArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onSchedulingEventArrayChanged(const Archive::ArrayChangeSignal& signal);

    // Once per commit, after every change signal of it.
    void onArchiveEdited();

    // --- Events the playback engine posts to the application object ------------------------
    void onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event);
    void onSpaceOverrideChanged(const PlaybackAPI::SpaceOverrideChangeEvent& event);
    void onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent& event);
    void onGroupFaderChanged(const PlaybackAPI::GroupFaderChangeEvent& event);
    void onScheduleSuppressedChanged(const PlaybackAPI::ScheduleSuppressedChangeEvent& event);
    // The background builder turned busy or idle.
    void setRebuildBusy(const TimelineBuilder::QueueEvent& event);

    // A change of the selection, announced once per batch by the selection manager.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

    // Asked by the application object before every event is delivered; true consumes it.
    // The running walkthrough is asked first, then the main window.
    bool interceptEvent(QObject* receiver, QEvent* event);

protected:
    // Starts the walkthrough a StartWalkthroughEvent names.
    bool event(QEvent* event) override;

private:
    // The steps of the constructor, in its order: each makes one family of members, over
    // the members the steps before it made.
    void createPreferencesAndLook();
    void createNotifications();
    void createLibraries();
    void createModes();
    void createWalkthroughs();
    void createProjectBookkeeping();
    void createControllerComms();
    void createSelection();
    void createPlanResources();
    void createFixtureEditing();
    void createProjectModels();
    void createSceneEditing();
    void createPlanCanvas();
    void createApplicationModels();
    void startModes();
    void createHelpersAndSimulation();
    void createPropertyModels();
    void createMainWindow(ZelvoApp* application);
    void createFixtureLibraries();

    ZelvoApp* m_application;
    const FlavourDefinition& m_flavour;

    // Destroyed in the reverse of this order, so a member may use every member declared
    // before it while it is destroyed.
    std::unique_ptr<FixtureLibrary> m_fixtureLibrary;
    std::unique_ptr<InteractionTransformLibrary> m_interactionTransformLibrary;
    std::unique_ptr<OnlineCloudProviderLibrary> m_cloudProviderLibrary;
    std::unique_ptr<NodeController> m_nodeController;
    // After the controller table, which it sends through and which outlives it.
    std::unique_ptr<DaliController> m_daliController;
    std::unique_ptr<ZelvoCloudFacade> m_cloudFacade;
    std::unique_ptr<NarvConfigurationManager> m_narvConfigurationManager;
    std::unique_ptr<BrevanCommsManager> m_brevanCommsManager;
    // After the controller table and the facade, which they follow.
    std::unique_ptr<DiscoveredDevicesModel> m_discoveredDevicesModel;
    std::unique_ptr<DirectConnectAddressesModel> m_directConnectAddressesModel;
    std::unique_ptr<OnlineFixtureLibrary> m_onlineFixtureLibrary;
    std::shared_ptr<Mobile::DeviceLibrary> m_deviceLibrary;
    std::unique_ptr<StationLibrary> m_stationLibrary;
    std::unique_ptr<ThemeLibrary> m_touchThemeLibrary;
    std::unique_ptr<ThemeLibraryModel> m_themeLibraryModel;
    std::unique_ptr<FixtureLibraryErrorsModel> m_fixtureLibraryErrors;
    std::unique_ptr<AstronomicalEventCalculator> m_astronomicalEventCalculator;
    std::unique_ptr<ZelvoContextManager> m_contextManager;
    std::unique_ptr<DiscoveredKinetPowerSupplies> m_discoveredKinetPowerSupplies;
    // After the table, so that it is withdrawn before the table ends the scan thread.
    std::unique_ptr<KinetDiscoverySearcher> m_kinetDiscoverySearcher;
    std::unique_ptr<IntegrationMetaData> m_integrationMetaData;
    std::unique_ptr<KinetPowerSupplyLibrary> m_kinetPowerSupplyLibrary;
    std::shared_ptr<ZelvoLengthStrategy> m_lengthStrategy;
    std::unique_ptr<CityModel> m_cityModel;
    std::unique_ptr<TimeZoneModel> m_timeZoneModel;
    std::unique_ptr<MediaMetaDataProvider> m_mediaMetaDataProvider;
    std::unique_ptr<ZelvoPresetLibrary> m_presetLibrary;
    std::unique_ptr<TimeCursor> m_timeCursor;
    std::unique_ptr<PatchUsage> m_patchUsage;
    std::unique_ptr<ZelvoPreferences> m_preferences;
    std::unique_ptr<ZelvoAppTheme> m_theme;
    std::unique_ptr<ZelvoSelectionManager> m_selectionManager;
    // Over the controller table and the selection; before the selection models, which
    // hand out the toggle.
    std::unique_ptr<NodeBeacon> m_nodeBeacon;
    std::unique_ptr<SelectedNodeBeacon> m_selectedNodeBeacon;
    std::unique_ptr<LiveOutputManager> m_liveOutputManager;
    // The look editor's view of the selection.
    std::unique_ptr<EditorSelectionSource> m_editorSelection;
    uint32_t m_nextSpaceColour = 0;
    // Counts activations and deactivations, so that work deferred by an activation is
    // dropped once its project has gone.
    uint64_t m_projectGeneration = 0;
    std::unique_ptr<ZelvoStateMachine> m_stateMachine;
    std::unique_ptr<UndoManager> m_undoManager;
    std::unique_ptr<SuggestionLibrary> m_suggestionLibrary;
    std::unique_ptr<UniverseNameCache> m_universeNameCache;
    std::unique_ptr<WalkthroughExecutor> m_walkthroughExecutor;
    std::unique_ptr<WalkthroughLibrary> m_walkthroughLibrary;
    std::unique_ptr<VersionedSettings> m_walkthroughSettings;
    std::unique_ptr<HelpCenter> m_helpCenter;
    // Before the monitor, which hands it the feed's announcements; the release notice it
    // holds only names the monitor, so the monitor may go first.
    std::unique_ptr<AnnouncementDatabase> m_announcementDatabase;
    std::unique_ptr<AboutDocuments> m_aboutDocuments;
    std::unique_ptr<OnlineNotificationMonitor> m_notificationMonitor;
    std::unique_ptr<GeometryCache> m_geometryCache;
    std::unique_ptr<SpaceGroupCache> m_spaceGroupCache;
    std::unique_ptr<ItemUnderMouse> m_itemUnderMouse;
    std::unique_ptr<SceneStateMonitor> m_sceneStateMonitor;
    std::unique_ptr<SpaceMetaData> m_spaceMetaData;
    // Declared before the feedback, whose elements read it until they go.
    std::unique_ptr<PlanFeedbackResources> m_planFeedbackResources;
    std::unique_ptr<PlanFeedback> m_planFeedback;
    std::unique_ptr<ScenePlanIcons> m_scenePlanIcons;
    StationPlanPictures m_stationPlanPictures;
    // Over the state machine, the selection, the undo manager and the geometry cache.
    std::unique_ptr<FixtureOrderEditor> m_fixtureOrderEditor;
    // Over the same members as the order editor, and the patch model.
    std::unique_ptr<FixturePainter> m_fixturePainter;
    std::unique_ptr<ScenePainter> m_scenePainter;
    std::unique_ptr<StationPainter> m_stationPainter;
    std::unique_ptr<SpaceEditor> m_spaceEditor;
    std::shared_ptr<SceneEditor> m_sceneEditor;
    // Owned by the scene editor, whose tool bar shows it; told the background builder's state.
    RebuildProgressAction* m_rebuildProgressAction = nullptr;
    // Over the scene editor, the state machine and the time cursor.
    std::unique_ptr<TimelineElementPainter> m_timelineElementPainter;
    std::unique_ptr<EditableFixtureSelector> m_editableFixtureSelector;
    // Over the same members as the order editor, and the scene editor.
    std::unique_ptr<FixtureSamplerEditor> m_fixtureSamplerEditor;
    // Owned among the selection models.
    FixtureSamplerPropertyModel* m_fixtureSamplerPropertyModel = nullptr;
    ControllerPropertyModel* m_controllerPropertyModel = nullptr;
    // Over the state machine, the fixture painter, the library and the geometry cache.
    std::unique_ptr<ArrayCreationToolPropertyModel> m_arrayCreationToolPropertyModel;
    // Over the state machine and the scene editor.
    std::unique_ptr<PlanItemVisibilityMasks> m_planItemVisibilityMasks;
    // Over the painters, the masks, the plan feedback and everything they read.
    std::unique_ptr<ZelvoPlanScene> m_planScene;
    // After the canvas, so that its items leave the canvas before the canvas goes.
    std::unique_ptr<SpacePainter> m_spacePainter;
    std::unique_ptr<UniverseModel> m_universeModel;
    // Over the universe model and the name cache, so it goes before both.
    std::unique_ptr<ZelvoUniverseProxyModel> m_universeProxyModel;
    // Over the comms manager, so it goes before it.
    std::unique_ptr<BrevanProcessorIntegrationModel> m_brevanProcessorIntegrationModel;
    std::unique_ptr<PatchModel> m_patchModel;
    // Over the astronomical calculator, so it goes before it.
    std::unique_ptr<ScheduleTagSetModel> m_scheduleTagSetModel;
    std::unique_ptr<OpeningTimesModel> m_openingTimesModel;
    std::vector<ZelvoProject::ColourSwatch> m_colourSwatches;
    SceneEditScope* m_sceneEditScope = nullptr;
    QString m_installedThemesFolder;
    SceneEditingHooks* m_sceneEditingHooks = nullptr;
    // Before the window, whose pages bind to them.
    // Before the selection models: some of them listen to the project's features.
    std::unique_ptr<GuiFeaturesManager> m_guiFeaturesManager;
    std::vector<std::unique_ptr<AbstractPropertyModel>> m_selectionModels;
    // Over the feature manager; before the window, which places the actions.
    std::unique_ptr<HelperLaunchActions> m_helperLaunchActions;
    // Over the state machine, the scene editor, the time cursor and the helper actions;
    // before the window, which places its actions and clock.
    std::unique_ptr<SimulationController> m_simulationController;
    // Over the simulation controller, which its first window starts.
    std::unique_ptr<StationSimulationManager> m_stationSimulationManager;
    // Over some of the selection models, so it goes before them.
    std::unique_ptr<EnginePropertyModels> m_propertyModels;
    // Over the state machine, the scene editor and the selection models, whose actions
    // they offer.
    std::unique_ptr<ItemContextMenus> m_itemContextMenus;
    // Last of all: the window shows what every member above holds.
    std::unique_ptr<ZelvoGui> m_mainWindow;

    // The application item models: made before the window, which binds to them, and
    // destroyed after it (the destructor resets the window first), before every member
    // they read.
    std::unique_ptr<ZelvoApplicationModels> m_applicationModels;

    // The network list: over the node controller, the selection, the space metadata and
    // the hovered item.
    std::unique_ptr<NetworkModel> m_networkModel;

    // The views of the bundles, over the members above; made before the window, which binds
    // through them, and owning nothing.
    void createServiceBundles();
    std::unique_ptr<EditingContext> m_editingContext;
    std::unique_ptr<DeviceServices> m_deviceServices;
    std::unique_ptr<LibraryServices> m_libraryServices;
    std::unique_ptr<CanvasServices> m_canvasServices;
    std::unique_ptr<HelpServices> m_helpServices;
    std::unique_ptr<SimulationServices> m_simulationServices;
    std::unique_ptr<WorkspaceServices> m_workspaceServices;
    std::unique_ptr<IntegrationServices> m_integrationServices;
    std::unique_ptr<ServiceBundles> m_serviceBundles;
};
