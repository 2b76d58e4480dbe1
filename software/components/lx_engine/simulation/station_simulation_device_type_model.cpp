/*
 * Presents device screens to the simulation in logical pixels, whether they come from the source
 * model or were appended. data() splits by row: appended rows go to the base class, while source
 * rows get their screen converted by sourceScreen. appendStationModel adds a row for a touch panel
 * whose hardware type has a known diagonal, and appendedData supplies the values of such a row.
 */
#include "simulation/station_simulation_device_type_model.h"

#include <cmath>
#include <mutex>

#include "simulation/mobile_devices.h"
#include "stations/station.h"

namespace {

// The hardware types of the touch panels and their screen diagonals in inches.
constexpr uint8_t PANEL_5_INCH = 111;
constexpr uint8_t PANEL_8_INCH = 112;

// Each model's constructor calls this, and the once flag lets just the first call in the process
// register the types, even with several threads.
void registerDeviceScreenType()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        Mobile::registerMobileMetaTypes();
        qRegisterMetaType<DeviceScreenProperties>("DeviceScreenProperties");
    });
}

// Rounds to the nearest whole pixel: 1080 physical pixels at a ratio of 2.625 give 411.4, so 411.
// The ratio must be positive, which sourceScreen ensures.
int logicalPixels(int physical, double ratio)
{
    return static_cast<int>(std::lround(physical / ratio));
}

} // namespace

StationSimulationDeviceTypeModel::StationSimulationDeviceTypeModel()
{
    registerDeviceScreenType();
}

QVariant StationSimulationDeviceTypeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid))
        return {};
    // Must be decided before the roles, since an appended row has no source index for sourceScreen
    // to map to.
    if (appendedEntry(index.row()))
        return AppendProxyModel::data(index, role);
    switch (role) {
    case ScreenRole:
        return sourceScreen(index);
    case LibraryDeviceRole:
        return true;
    default:
        return AppendProxyModel::data(index, role);
    }
}

QVariant StationSimulationDeviceTypeModel::sourceScreen(const QModelIndex& index) const
{
    const QModelIndex source = mapToSource(index);
    const QVariant stored = source.data(Mobile::DeviceModel::ScreenRole);
    const QMetaType screenType = QMetaType::fromType<Mobile::ScreenProperties>();
    // A source without a convertible physical screen is asked for this model's own ScreenRole
    // instead, and its answer is passed on unchanged.
    if (!stored.isValid() || !QMetaType::canConvert(stored.metaType(), screenType))
        return source.data(ScreenRole);
    Mobile::ScreenProperties physical{0.0, QSize(), 1.0};
    if (stored.metaType() == screenType)
        physical = stored.value<Mobile::ScreenProperties>();
    else
        QMetaType::convert(stored.metaType(), stored.constData(), screenType, &physical);
    // A ratio that is not a positive number would divide by zero: such a screen is taken
    // as one logical pixel per physical pixel.
    const double ratio = std::isfinite(physical.devicePixelRatio) && physical.devicePixelRatio > 0.0
                             ? physical.devicePixelRatio
                             : 1.0;
    DeviceScreenProperties screen;
    screen.diagonal = physical.diagonal;
    // An unset resolution leaves the size invalid too, so no made-up pixel size comes from scaling
    // it.
    if (physical.resolution.isValid())
        screen.size = QSize(logicalPixels(physical.resolution.width(), ratio),
                            logicalPixels(physical.resolution.height(), ratio));
    screen.devicePixelRatio = physical.devicePixelRatio;
    return QVariant::fromValue(screen);
}

QVariant StationSimulationDeviceTypeModel::appendedData(const DeviceTypeEntry& entry, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case ScreenRole:
        return QVariant::fromValue(entry.screen);
    case LibraryDeviceRole:
        return false;
    default:
        return {};
    }
}

bool StationSimulationDeviceTypeModel::appendStationModel(const StationModel& model)
{
    if (model.modelClass != StationModel::TouchScreen)
        return false;
    double diagonal = 0.0;
    if (model.hardwareType == PANEL_5_INCH)
        diagonal = 5.0;
    else if (model.hardwareType == PANEL_8_INCH)
        diagonal = 8.0;
    else
        return false;
    // The ratio of 1.0 means the panel's screen size is taken as logical pixels already. Hardware
    // type 112, for example, gives an entry with a diagonal of 8.0.
    appendEntry(DeviceTypeEntry{model.name, DeviceScreenProperties{diagonal, model.screenSize, 1.0}});
    return true;
}
