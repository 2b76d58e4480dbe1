#pragma once

class ConfigureOutputsPropertyModel;
class DeviceNamePropertyModel;
class FixturePropertyModel;
class GroupPropertyModel;
class IdChangeSet;
class MediaClipPropertyModel;
class ProjectCanvasPropertyModel;
class ProjectProfilePropertyModel;
class ProjectSummaryPropertyModel;
class RemoteDevicePropertyModel;
class ScenePropertyModel;
class StationPropertyModel;
class SpacePropertyModel;
class ZelvoAppEngine;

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
    explicit EnginePropertyModels(ZelvoAppEngine& engine);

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
    FixturePropertyModel* m_fixtures;
    MediaClipPropertyModel* m_mediaClips;
    ProjectCanvasPropertyModel* m_canvas;
    ConfigureOutputsPropertyModel* m_outputs;
    ProjectProfilePropertyModel* m_profile;
    ProjectSummaryPropertyModel* m_summary;
    ScenePropertyModel* m_scenes;
    GroupPropertyModel* m_groups;
    DeviceNamePropertyModel* m_deviceName;
    StationPropertyModel* m_stations;
    RemoteDevicePropertyModel* m_remoteDevices;
    SpacePropertyModel* m_spaces;
};
