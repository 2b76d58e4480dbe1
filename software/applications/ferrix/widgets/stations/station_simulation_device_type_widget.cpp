/*
 * Keeps showing a device and applying it as two steps: refreshFields copies the current row into
 * the read-only fields and sets which actions are enabled, and applySelectedDevice stores the
 * row's screen and emits it. A pick in the combo box runs both, in that order. Turning the device
 * runs only the first, because the screen itself stays the same and the orientation has its own
 * signal. The stored size is never turned, so it has to be read together with orientation().
 */
#include "widgets/stations/station_simulation_device_type_widget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "appengine/style/zelvo_app_theme.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("StationSimulationDeviceTypeWidget", text);
}

DeviceScreenProperties noDevice()
{
    // QSize() is -1 by -1, not 0 by 0, so a listener can recognise the missing device with
    // isValid().
    return DeviceScreenProperties{0.0, QSize(), 1.0};
}

} // namespace

StationSimulationDeviceTypeWidget::StationSimulationDeviceTypeWidget(QAbstractItemModel* deviceModel, QWidget* parent)
    : TranslatableWidget(parent), m_model(std::make_unique<StationSimulationDeviceTypeModel>())
{
    m_commitAction = new QAction(this);
    m_commitAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("commit")));
    connect(m_commitAction, &QAction::triggered, this, &StationSimulationDeviceTypeWidget::applySelectedDevice);
    m_rotateAction = new QAction(this);
    m_rotateAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("change_orientation")));
    connect(m_rotateAction, &QAction::triggered, this, &StationSimulationDeviceTypeWidget::rotate);
    m_model->setSourceModel(deviceModel);

    m_deviceLabel = new QLabel(this);
    m_deviceCombo = new QComboBox(this);
    // Setting the model may select its first row at once. No slot is connected yet, which matters
    // because refreshFields uses spin boxes that are created further down.
    m_deviceCombo->setModel(m_model.get());
    m_deviceCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Qt calls slots in the order they were connected, so this has to come before the connection
    // to applySelectedDevice below: refreshFields enables the commit action and
    // applySelectedDevice then disables it. The other way round, the action would stay enabled
    // after a pick that is already applied.
    connect(m_deviceCombo, &QComboBox::currentIndexChanged, this, &StationSimulationDeviceTypeWidget::refreshFields);

    m_sizeLabel = new QLabel(this);
    m_diagonalSpin = new QDoubleSpinBox(this);
    m_diagonalSpin->setSuffix(QStringLiteral("\""));
    // setValue clamps to the range, here and in the two pixel fields, so a screen 320 pixels wide
    // would show as 400. Only the display is affected; m_properties keeps the model's value.
    m_diagonalSpin->setRange(3.0, 15.0);
    m_diagonalSpin->setSingleStep(0.1);
    m_diagonalSpin->setDecimals(2);
    m_diagonalSpin->setReadOnly(true);

    m_widthLabel = new QLabel(this);
    m_widthSpin = new QSpinBox(this);
    m_heightLabel = new QLabel(this);
    m_heightSpin = new QSpinBox(this);
    for (QSpinBox* spin : {m_widthSpin, m_heightSpin}) {
        spin->setRange(400, 4000);
        spin->setSingleStep(50);
        spin->setReadOnly(true);
    }

    for (QWidget* hidden :
         std::initializer_list<QWidget*>{m_sizeLabel, m_diagonalSpin, m_widthLabel, m_widthSpin, m_heightLabel, m_heightSpin})
        hidden->hide();
    m_commitAction->setVisible(false);

    connect(m_deviceCombo, &QComboBox::currentIndexChanged, this,
            &StationSimulationDeviceTypeWidget::applySelectedDevice);

    addWidget(m_deviceLabel);
    addWidget(m_deviceCombo);
    m_sizeLabelAction = addWidget(m_sizeLabel);
    m_diagonalAction = addWidget(m_diagonalSpin);
    addWidget(m_widthLabel);
    addWidget(m_widthSpin);
    addWidget(m_heightLabel);
    addWidget(m_heightSpin);
    addAction(m_commitAction);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    addAction(m_rotateAction);
    // The hidden fields keep their actions hidden as well.
    m_sizeLabelAction->setVisible(false);
    m_diagonalAction->setVisible(false);
}

// m_model is a member and is destroyed before the base class deletes the child widgets, so the
// combo box would otherwise outlive its model for a moment. Deleting a child also removes it from
// its parent, so it is not deleted twice.
StationSimulationDeviceTypeWidget::~StationSimulationDeviceTypeWidget()
{
    // The combo box goes before the model it shows.
    delete m_deviceCombo;
    m_deviceCombo = nullptr;
}

void StationSimulationDeviceTypeWidget::retranslateUi()
{
    m_deviceLabel->setText(translated("Device"));
    m_sizeLabel->setText(translated("Size"));
    m_widthLabel->setText(translated("Width"));
    m_heightLabel->setText(translated("Height"));
    m_commitAction->setText(translated("Commit"));
    m_rotateAction->setText(translated("Rotate"));
    // The degree sign is added here, so a translation has to leave it out and end where the sign
    // belongs.
    m_rotateAction->setToolTip(translated("Rotate 90") + QChar(0x00B0));
}

void StationSimulationDeviceTypeWidget::selectStationDevice(const StationModel& stationModel)
{
    const bool appended = m_model->appendStationModel(stationModel);
    // An appended panel is the last row: with four rows after the append, row 3 is selected.
    const int row = appended ? m_model->rowCount() - 1 : 0;
    // setCurrentIndex emits nothing when the row is already current, so the connected slots cannot
    // be relied on here. The signal is blocked and both are called by hand, which gives one
    // deviceTypeChanged in either case.
    const bool blocked = m_deviceCombo->blockSignals(true);
    m_deviceCombo->setCurrentIndex(row);
    m_deviceCombo->blockSignals(blocked);
    refreshFields();
    applySelectedDevice();
}

void StationSimulationDeviceTypeWidget::refreshFields()
{
    const int row = m_deviceCombo->currentIndex();
    // Row -1 means nothing is selected. An invalid index yields an invalid QVariant, which leads
    // to the else branch below.
    const QModelIndex index = row >= 0 ? m_model->index(row, 0) : QModelIndex();
    const QVariant data = index.data(StationSimulationDeviceTypeModel::ScreenRole);
    const bool hasData = data.isValid() && data.canConvert<DeviceScreenProperties>();
    if (hasData) {
        const auto screen = data.value<DeviceScreenProperties>();
        const QSize oriented = Touch::orientedSize(screen.size, m_orientation);
        m_diagonalSpin->setValue(screen.diagonal);
        m_widthSpin->setValue(oriented.width());
        m_heightSpin->setValue(oriented.height());
        const bool mobile = index.data(StationSimulationDeviceTypeModel::LibraryDeviceRole).toBool();
        m_rotateAction->setEnabled(m_orientation != Touch::Unspecified && (mobile || !m_orientationLocked));
    } else {
        // clear() empties only the text and value() keeps its last number, so the fields are no
        // source for the current screen.
        m_diagonalSpin->clear();
        m_widthSpin->clear();
        m_heightSpin->clear();
    }
    m_commitAction->setEnabled(hasData);
}

void StationSimulationDeviceTypeWidget::applySelectedDevice()
{
    const int row = m_deviceCombo->currentIndex();
    const QModelIndex index = row >= 0 ? m_model->index(row, 0) : QModelIndex();
    if (index.isValid()) {
        const QVariant data = index.data(StationSimulationDeviceTypeModel::ScreenRole);
        m_properties = data.canConvert<DeviceScreenProperties>() ? data.value<DeviceScreenProperties>() : noDevice();
        m_mobile = index.data(StationSimulationDeviceTypeModel::LibraryDeviceRole).toBool();
    } else {
        m_properties = noDevice();
        m_mobile = false;
    }
    // Both members are set before the signal, so a slot that calls isMobileDevice() gets the
    // answer for the same device. The signal is sent even when the screen is unchanged.
    emit deviceTypeChanged(m_properties);
    m_commitAction->setEnabled(false);
}

void StationSimulationDeviceTypeWidget::rotate()
{
    const Touch::Orientation turned = Touch::Orientation(toggledOrientation(m_orientation));
    if (turned == m_orientation)
        return;
    // The member changes first because refreshFields reads it, and because a slot that hands the
    // same value back to setOrientation then returns early instead of signalling again.
    m_orientation = turned;
    refreshFields();
    emit orientationChanged(turned);
}

void StationSimulationDeviceTypeWidget::setOrientation(Touch::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    refreshFields();
    emit orientationChanged(orientation);
}

void StationSimulationDeviceTypeWidget::setOrientationLocked(bool locked)
{
    m_orientationLocked = locked;
    m_rotateAction->setEnabled(!locked);
}
