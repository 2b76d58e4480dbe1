#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>
#include <QtCore/QSize>
#include <QtCore/QString>

// The phones and tablets on which the station simulation can show a touch interface.
namespace Mobile {

enum Manufacturer : int32_t
{
    GenericManufacturer = 0,
    AppleManufacturer = 1,
    GoogleManufacturer = 3,
    HuaweiManufacturer = 4,
    OtherManufacturer = 5,
    OnePlusManufacturer = 6,
    SamsungManufacturer = 7,
};

struct ScreenProperties
{
    // Inches.
    double diagonal = 0.0;
    // Pixels, width by height in portrait.
    QSize resolution;
    double devicePixelRatio = 0.0;

    bool operator==(const ScreenProperties&) const = default;
};

struct Device
{
    QString name;
    Manufacturer manufacturer = GenericManufacturer;
    ScreenProperties screen;
};

// The built-in devices, in the order the simulation offers them.
const std::vector<Device>& builtInDevices();

// Registers Manufacturer and ScreenProperties with the meta-type system; called once at
// start-up (and harmless again).
void registerMobileMetaTypes();

class DeviceModel;

// The devices of the simulation. Always created shared, so that the models it hands out
// can share its ownership.
class DeviceLibrary : public std::enable_shared_from_this<DeviceLibrary>
{
public:
    static std::shared_ptr<DeviceLibrary> create();

    int count() const { return static_cast<int>(m_devices.size()); }
    // An empty device (empty name) for an index outside the list.
    const Device& device(int index) const;

    // A new model owned by the caller that keeps this library alive. Throws
    // std::bad_weak_ptr when nobody owns the library any more.
    DeviceModel* createModel();

private:
    DeviceLibrary() = default;

    std::vector<Device> m_devices;
};

// One row per device of a library.
class DeviceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        NameRole = 256,
        ScreenRole = 257,
        ManufacturerRole = 258,
    };

    explicit DeviceModel(std::shared_ptr<DeviceLibrary> library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::shared_ptr<DeviceLibrary> m_library;
};

} // namespace Mobile

Q_DECLARE_METATYPE(Mobile::ScreenProperties)
Q_DECLARE_METATYPE(Mobile::Manufacturer)
