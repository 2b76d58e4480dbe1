#include "widgets/stations/station_simulation_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "appengine/app_engine.h"
#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "models/scene_object_model.h"
#include "os/failed_check.h"
#include "output/remote_device.h"
#include "simulation/station_project_data.h"
#include "stations/touch_station.h"
#include "widgets/stations/device_simulation_view.h"
#include "widgets/stations/station_simulation_device_type_widget.h"

namespace {

// A controller whose record carries either mark is not one the simulation trusts.
constexpr uint32_t UNTRUSTED_RECORD_FLAGS = NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch;

} // namespace

StationSimulationWidget::StationSimulationWidget(int stationId, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                                                 std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms,
                                                 QAbstractItemModel* deviceModel, ThemeLibrary* touchThemes,
                                                 NodeController* nodes)
    : QWidget(QApplication::activeWindow(), Qt::Window), m_stationId(stationId),
      m_touchThemes(touchThemes), m_nodes(nodes)
{
    setAttribute(Qt::WA_DeleteOnClose);

    m_deviceTypeBar = new StationSimulationDeviceTypeWidget(deviceModel, this);
    connect(m_deviceTypeBar, &StationSimulationDeviceTypeWidget::deviceTypeChanged, this,
            &StationSimulationWidget::onDeviceTypeChanged);
    m_view = new DeviceSimulationView();
    connect(m_deviceTypeBar, &StationSimulationDeviceTypeWidget::orientationChanged, m_view,
            &DeviceSimulationView::setOrientation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_deviceTypeBar);
    // Centred under a tool bar that is wider than a narrow phone.
    layout->addWidget(m_view, 0, Qt::AlignHCenter);

    QQmlContext* root = m_view->engine()->rootContext();
    root->setContextProperty(QStringLiteral("application"), this);
    root->setContextProperty(QStringLiteral("applicationNotifier"), nullptr);
    m_appEngine = new Touch::AppEngine(m_view->engine(), touchThemes, this);
    m_appEngine->setCommsInterfaces(std::move(comms), std::move(scheduleComms));
    m_view->setPalette(QGuiApplication::palette());
    m_view->setSource(QUrl(QStringLiteral("qrc:/SimulationWindow.qml")));
    if (QQuickItem* rootItem = m_view->rootObject())
        m_appEngine->setContentContainer(rootItem->findChild<QQuickItem*>(QStringLiteral("contentContainer")));

    const auto station = Archive::get<TouchStation>(Archive::ObjectId(stationId));
    if (!station)
        fatalError("Assert: 'oStation' is FALSE", __LINE__, __FILE__);

    Touch::Orientation start = Touch::Orientation(station->simulationOrientation);
    if (station->simulationFollowsDevice) {
        readControllerOrientation();
        if (m_physicalOrientation)
            start = *m_physicalOrientation;
    }

    {
        const bool blocked = m_deviceTypeBar->blockSignals(true);
        m_deviceTypeBar->selectStationDevice(station->model);
        m_deviceTypeBar->setOrientation(start);
        m_deviceTypeBar->setOrientationLocked(m_physicalOrientation.has_value());
        m_deviceTypeBar->blockSignals(blocked);
    }

    const bool mobileClass = station->model.modelClass == StationModel::MobileTouchApplication;
    m_appEngine->setSystemClockVisible(!mobileClass);
    m_appEngine->setAccessCodeCheckEnabled(!mobileClass);
    if (!mobileClass)
        m_deviceTypeBar->setVisible(station->allowsMobilePairing);

    m_view->setDeviceProperties(m_deviceTypeBar->deviceProperties(), start);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(Station::displayName(stationId, false));
    show();

    // Closing the window within the second takes the timer with it.
    QTimer::singleShot(LOAD_DELAY_MS, this, &StationSimulationWidget::loadProject);
}

StationSimulationWidget::~StationSimulationWidget()
{
    // The engine goes before the view and its QML engine, which it works on.
    delete m_appEngine;
    m_appEngine = nullptr;
}

void StationSimulationWidget::onDeviceTypeChanged(const DeviceScreenProperties& properties)
{
    const bool mobile = m_deviceTypeBar->isMobileDevice();
    Touch::Orientation orientation = m_deviceTypeBar->orientation();
    if (m_physicalOrientation && !mobile)
        orientation = *m_physicalOrientation;
    m_view->setDeviceProperties(properties, orientation);
    m_appEngine->setSystemClockVisible(!mobile);
    m_appEngine->setAccessCodeCheckEnabled(!mobile);
}

void StationSimulationWidget::readControllerOrientation()
{
    const int32_t deviceId = UsageTracker::remoteDeviceOfStation(int32_t(m_stationId));
    if (deviceId < 0)
        return;
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
    NodeController* nodes = m_nodes;
    if (!device || !nodes)
        return;
    const NodeInfo info = nodes->nodeInfo(NodeKey::ownModel(device->typeCode(), device->serialNumber()));
    if (info.senderAddress.ip().isNull() || (info.flags & UNTRUSTED_RECORD_FLAGS) != 0)
        return;
    m_physicalOrientation = Touch::Orientation(info.deviceSettings.orientation);
}

void StationSimulationWidget::loadProject()
{
    std::unique_ptr<Touch::ProjectData> data = buildStationProjectData(uint32_t(m_stationId));
    // The engine takes the data only when it accepts it; otherwise it is freed here.
    if (m_appEngine->createProjectContext(data, QByteArray()))
        emit projectLoaded();
    else
        emit projectFailed(failureText());
}

QString StationSimulationWidget::failureText() const
{
    const ThemeLibrary* library = m_touchThemes;
    const auto station = Archive::get<TouchStation>(Archive::ObjectId(m_stationId));
    if (!library || library->count() == 0)
        return tr("No touch theme is installed, so the station's pages cannot be shown.");
    // The engine falls back to the first theme when the station's is not installed.
    const QUuid wanted = station ? station->theme.first : QUuid();
    const ThemeInfo* theme = library->findByUuid(library->contains(wanted) ? wanted : library->firstThemeUuid());
    return tr("The theme \"%1\" failed to load, so the station's pages cannot be shown.")
        .arg(theme ? theme->name : QString());
}

void StationSimulationWidget::reloadProject()
{
    m_appEngine->clearComponentCache();
    emit projectUnloaded();
    loadProject();
}

Touch::SceneObjectModel* StationSimulationWidget::sceneObjectModel() const
{
    return m_appEngine->projectManager()->sceneModel().get();
}

void StationSimulationWidget::setTagData(const std::vector<Touch::ProjectData::TagSetEntry>& tagData,
                                         const bitvector& stationTags)
{
    m_appEngine->projectManager()->rebuildTags(tagData, stationTags);
}
