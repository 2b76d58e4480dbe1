#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtWidgets/QWidget>

#include "simulation/station_simulation_device_type_model.h"
#include "simulation/touch_project_data.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class DeviceSimulationView;
class NodeController;
class QAbstractItemModel;
class StationSimulationDeviceTypeWidget;
class ThemeLibrary;

namespace Touch {
class AbstractCommsInterface;
class AppEngine;
class ScheduleCommsInterface;
class SceneObjectModel;
} // namespace Touch

// The preview window of one touch station: the station's own pages and theme, run by the
// touch-panel engine off screen against the simulated comms interface, shown at the
// physical size of the simulated screen under a device-type tool bar. A separate top-level
// window that deletes itself when closed; its project loads one second after it opens.
// Made by the station simulation manager, which reloads it after edits and feeds it scene
// and tag state. GUI thread only.
class StationSimulationWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LOAD_DELAY_MS = 1000;

    // Both interfaces are the station's one simulated comms interface; the window only
    // hands them to the touch engine. The device model lists the mobile devices the tool
    // bar offers. The touch themes draw the pages; the controller table tells how the
    // station's controller is turned. Neither is owned; either may be null. Shows itself.
    StationSimulationWidget(int stationId, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                            std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms,
                            QAbstractItemModel* deviceModel, ThemeLibrary* touchThemes, NodeController* nodes);
    ~StationSimulationWidget() override;

    // Builds the station's touch project and hands it to the touch engine; projectLoaded()
    // when the engine shows it.
    void loadProject();
    // Unloads the engine's project (projectUnloaded()), then loads it again.
    void reloadProject();
    Touch::SceneObjectModel* sceneObjectModel() const;
    // The project's tag sets and the station's tag-set selection, to the engine's tags.
    void setTagData(const std::vector<Touch::ProjectData::TagSetEntry>& tagData, const bitvector& stationTags);

    int stationId() const { return m_stationId; }
    std::optional<Touch::Orientation> physicalOrientation() const { return m_physicalOrientation; }
    StationSimulationDeviceTypeWidget* deviceTypeBar() const { return m_deviceTypeBar; }
    DeviceSimulationView* view() const { return m_view; }
    Touch::AppEngine* appEngine() const { return m_appEngine; }

    // What the screen says when the station's project could not be shown: the theme that
    // failed, or that no theme is installed.
    QString failureText() const;

signals:
    void projectLoaded();
    void projectUnloaded();
    // The project could not be shown; the screen shows the text instead of its pages.
    void projectFailed(const QString& text);

private:
    void onDeviceTypeChanged(const DeviceScreenProperties& properties);
    void readControllerOrientation();

    int m_stationId;
    std::optional<Touch::Orientation> m_physicalOrientation;
    StationSimulationDeviceTypeWidget* m_deviceTypeBar = nullptr;
    DeviceSimulationView* m_view = nullptr;
    Touch::AppEngine* m_appEngine = nullptr;
    ThemeLibrary* m_touchThemes;
    NodeController* m_nodes;
};
