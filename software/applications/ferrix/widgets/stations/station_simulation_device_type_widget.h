#pragma once

#include <memory>

#include <QtWidgets/QToolBar>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "simulation/station_simulation_device_type_model.h"
#include "stations/touch_types.h"

class QAbstractItemModel;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
struct StationModel;

// The tool bar of a station simulation window: the device to preview the station on (the
// mobile devices of the library, then the station's own panel) and a rotate action. It
// reports the chosen screen and orientation; while the station's controller dictates the
// orientation, only a mobile device can be rotated.
class StationSimulationDeviceTypeWidget : public TranslatableWidget<QToolBar, Ui::NoForm>
{
    Q_OBJECT

public:
    StationSimulationDeviceTypeWidget(QAbstractItemModel* deviceModel, QWidget* parent = nullptr);
    ~StationSimulationDeviceTypeWidget() override;

    // Offers the station's own panel (a touch panel; a mobile station has none) and
    // selects it, or the first device without one.
    void selectStationDevice(const StationModel& stationModel);
    void setOrientation(Touch::Orientation orientation);
    void setOrientationLocked(bool locked);

    const DeviceScreenProperties& deviceProperties() const { return m_properties; }
    bool isMobileDevice() const { return m_mobile; }
    Touch::Orientation orientation() const { return m_orientation; }

    QComboBox* deviceCombo() const { return m_deviceCombo; }
    QAction* rotateAction() const { return m_rotateAction; }
    QAction* commitAction() const { return m_commitAction; }
    StationSimulationDeviceTypeModel* model() const { return m_model.get(); }

    void retranslateUi() override;

signals:
    void deviceTypeChanged(DeviceScreenProperties properties);
    void orientationChanged(Touch::Orientation orientation);

private:
    void refreshFields();
    void applySelectedDevice();
    void rotate();

    bool m_orientationLocked = false;
    std::unique_ptr<StationSimulationDeviceTypeModel> m_model;
    DeviceScreenProperties m_properties{0.0, QSize(), 1.0};
    bool m_mobile = false;
    Touch::Orientation m_orientation = Touch::Unspecified;
    QLabel* m_deviceLabel = nullptr;
    QComboBox* m_deviceCombo = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QAction* m_sizeLabelAction = nullptr;
    QDoubleSpinBox* m_diagonalSpin = nullptr;
    QAction* m_diagonalAction = nullptr;
    QLabel* m_widthLabel = nullptr;
    QSpinBox* m_widthSpin = nullptr;
    QLabel* m_heightLabel = nullptr;
    QSpinBox* m_heightSpin = nullptr;
    QAction* m_commitAction = nullptr;
    QAction* m_rotateAction = nullptr;
};
