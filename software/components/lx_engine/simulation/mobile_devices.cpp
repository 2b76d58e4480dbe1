/*
 * Supplies a fixed table of phones and tablets and offers it to Qt views as a list model.
 * DeviceLibrary::create copies the table into a shared library, createModel hands out models that
 * hold a share in it, and each model row is an index into the library's list. That list is not
 * changed after creation, so the models send no change signals.
 */
#include "simulation/mobile_devices.h"

namespace Mobile {

const std::vector<Device>& builtInDevices()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order here is the row order of the models.
    static const std::vector<Device> devices{
        {QStringLiteral("iPhone 15"), AppleManufacturer, {6.1, QSize(1179, 2560), 3.0}},
        {QStringLiteral("iPhone 15 Plus"), AppleManufacturer, {6.7, QSize(1290, 2796), 3.0}},
        {QStringLiteral("Samsung Galaxy S24"), SamsungManufacturer, {6.2, QSize(1080, 2340), 3.0}},
        {QStringLiteral("Samsung Galaxy S24+"), SamsungManufacturer, {6.7, QSize(1440, 3120), 2.8125}},
        {QStringLiteral("Google Pixel 8"), GoogleManufacturer, {6.2, QSize(1080, 2400), 2.625}},
        {QStringLiteral("Google Pixel 8 Pro"), GoogleManufacturer, {6.7, QSize(1344, 2992), 3.0}},
        {QStringLiteral("Huawei Mate 20 Pro"), HuaweiManufacturer, {6.39, QSize(1440, 3120), 4.0}},
        {QStringLiteral("Nothing Phone (2)"), OtherManufacturer, {6.7, QSize(1080, 2412), 3.0}},
        {QStringLiteral("OnePlus 12"), OnePlusManufacturer, {6.82, QSize(1440, 3168), 3.5}},
        {QStringLiteral("Asus Zenfone 10"), OtherManufacturer, {5.92, QSize(1080, 2400), 2.8}},
        {QStringLiteral("iPhone 13 Mini"), AppleManufacturer, {5.4, QSize(1080, 2340), 3.0}},
        {QStringLiteral("Small Tablet"), GenericManufacturer, {8.3, QSize(1488, 2266), 2.0}},
        {QStringLiteral("Medium Tablet"), GenericManufacturer, {10.9, QSize(1640, 2360), 2.0}},
        {QStringLiteral("Large Tablet"), GenericManufacturer, {12.9, QSize(2048, 2732), 2.0}},
    };
    return devices;
}

void registerMobileMetaTypes()
{
    qRegisterMetaType<Mobile::Manufacturer>("Mobile::Manufacturer");
    qRegisterMetaType<Mobile::ScreenProperties>("Mobile::ScreenProperties");
}

std::shared_ptr<DeviceLibrary> DeviceLibrary::create()
{
    // The constructor is private, which std::make_shared cannot reach. Handing the object to a
    // shared_ptr is also what makes shared_from_this work in createModel.
    std::shared_ptr<DeviceLibrary> library(new DeviceLibrary());
    library->m_devices = builtInDevices();
    return library;
}

const Device& DeviceLibrary::device(int index) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const Device empty;
    if (index < 0 || index >= count())
        return empty;
    return m_devices[static_cast<size_t>(index)];
}

DeviceModel* DeviceLibrary::createModel()
{
    // shared_from_this throws std::bad_weak_ptr once no one owns the library.
    return new DeviceModel(shared_from_this());
}

DeviceModel::DeviceModel(std::shared_ptr<DeviceLibrary> library, QObject* parent)
    : QAbstractListModel(parent), m_library(std::move(library))
{
}

int DeviceModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() || !m_library ? 0 : m_library->count();
}

QVariant DeviceModel::data(const QModelIndex& index, int role) const
{
    // Also covers a model without a library: its row count is 0, so the call returns before
    // m_library is used.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Device& device = m_library->device(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return device.name;
    case ScreenRole:
        return QVariant::fromValue(device.screen);
    case ManufacturerRole:
        return QVariant::fromValue(device.manufacturer);
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceModel::roleNames() const
{
    // Replaces the base class's names, so these four are all that QML can use. A new role needs an
    // entry here and a case in data().
    return {{Qt::DisplayRole, "display"}, {NameRole, "name"}, {ScreenRole, "screen"}, {ManufacturerRole, "manufacturer"}};
}

} // namespace Mobile
