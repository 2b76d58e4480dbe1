#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "appengine/services/editing_context.h"

class AbstractPropertyModel;
class CityModel;
class ConfigureOutputsPropertyModel;
class DeviceNamePropertyModel;
class FixtureOrderEditor;
class FixturePainter;
class FixturePropertyModel;
class FixtureSamplerEditor;
class GeometryCache;
class GroupPropertyModel;
class GuiFeaturesManager;
class HelperActions;
class IdChangeSet;
class MediaClipPropertyModel;
class MediaMetaDataProvider;
class NodeController;
class ProjectCanvasPropertyModel;
class ProjectProfilePropertyModel;
class ProjectSummaryPropertyModel;
class RemoteDevicePropertyModel;
class SceneEditingHooks;
class ScenePropertyModel;
class SpaceEditingHooks;
class StationPropertyModel;
class SpaceModel;
class SpacePropertyModel;
class ZelvoLengthStrategy;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

// The project-wide property models that the engine makes once and keeps for its life
// (handed to it as selection models), and the one place where the engine's project
// lifecycle, selection and change fan-out reach them. GUI thread only.
class EnginePropertyModels
{
public:
    // What the models read besides the editing context, and the list of selection models
    // they are kept in (in the order they are made).
    struct Members
    {
        std::vector<std::unique_ptr<AbstractPropertyModel>>* selectionModels = nullptr;
        GeometryCache* geometryCache = nullptr;
        SpaceModel* spaces = nullptr;
        FixtureOrderEditor* fixtureOrderEditor = nullptr;
        FixturePainter* fixturePainter = nullptr;
        FixtureSamplerEditor* fixtureSamplerEditor = nullptr;
        // The space editor, told before spaces are deleted.
        SpaceEditingHooks* spaceEditor = nullptr;
        uint32_t* nextSpaceColour = nullptr;
        MediaMetaDataProvider* mediaMetaDataProvider = nullptr;
        std::shared_ptr<ZelvoLengthStrategy> lengthStrategy;
        const CityModel* cityModel = nullptr;
        GuiFeaturesManager* guiFeaturesManager = nullptr;
        HelperActions* helperLaunchActions = nullptr;
        NodeController* nodeController = nullptr;
        // The scene deletion command's hooks, as they are when it runs.
        std::function<SceneEditingHooks*()> sceneEditingHooks;
    };

    EnginePropertyModels(const EditingContext& editing, const Members& members);

    FixturePropertyModel* fixturePropertyModel() const { return m_fixtures; }
    GroupPropertyModel* groupPropertyModel() const { return m_groups; }
    DeviceNamePropertyModel* deviceNamePropertyModel() const { return m_deviceName; }
    StationPropertyModel* stationPropertyModel() const { return m_stations; }
    RemoteDevicePropertyModel* remoteDevicePropertyModel() const { return m_remoteDevices; }
    MediaClipPropertyModel* mediaClipPropertyModel() const { return m_mediaClips; }
    ProjectCanvasPropertyModel* canvasPropertyModel() const { return m_canvas; }
    ConfigureOutputsPropertyModel* configureOutputsPropertyModel() const { return m_outputs; }
    ProjectProfilePropertyModel* projectProfilePropertyModel() const { return m_profile; }
    ProjectSummaryPropertyModel* projectSummaryPropertyModel() const { return m_summary; }
    ScenePropertyModel* scenePropertyModel() const { return m_scenes; }
    SpacePropertyModel* spacePropertyModel() const { return m_spaces; }

    // A step of project activation, and one of deactivation.
    void activateProject();
    void deactivateProject();
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // Every watched array and object; each model takes what concerns it.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onObjectChanged(const Archive::ObjectChangeSignal& signal);
    void updateIcons();

private:
    FixturePropertyModel* m_fixtures = nullptr;
    MediaClipPropertyModel* m_mediaClips = nullptr;
    ProjectCanvasPropertyModel* m_canvas = nullptr;
    ConfigureOutputsPropertyModel* m_outputs = nullptr;
    ProjectProfilePropertyModel* m_profile = nullptr;
    ProjectSummaryPropertyModel* m_summary = nullptr;
    ScenePropertyModel* m_scenes = nullptr;
    GroupPropertyModel* m_groups = nullptr;
    DeviceNamePropertyModel* m_deviceName = nullptr;
    StationPropertyModel* m_stations = nullptr;
    RemoteDevicePropertyModel* m_remoteDevices = nullptr;
    SpacePropertyModel* m_spaces = nullptr;
};
