#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "core/append_proxy_model.h"

struct StationModel;

// A screen as the station simulation lays it out: the size in logical pixels.
struct DeviceScreenProperties
{
    double diagonal = 0.0;  // inches
    QSize size;             // logical pixels, portrait
    double devicePixelRatio = 1.0;

    bool operator==(const DeviceScreenProperties&) const = default;
};

Q_DECLARE_METATYPE(DeviceScreenProperties)

// A screen appended below the library's devices: the simulated station's own panel.
struct DeviceTypeEntry
{
    QString name;
    DeviceScreenProperties screen;
};

// The devices the simulation toolbar offers: the phones and tablets of a device model (its
// source), each with its physical screen turned into the logical one the simulation lays
// out, then the simulated touch panel itself when there is one. GUI thread only.
class StationSimulationDeviceTypeModel : public AppendProxyModel<DeviceTypeEntry>
{
public:
    enum Role : int
    {
        ScreenRole = Qt::UserRole,          // 256: DeviceScreenProperties
        LibraryDeviceRole = Qt::UserRole + 1, // 257: true for a device of the library
    };

    StationSimulationDeviceTypeModel();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends the touch panel of the model and returns true. A touch application on a phone
    // or tablet, which the devices already stand for, is not appended; nor is a panel whose
    // hardware gives no screen diagonal (a station of an older project without a known model).
    bool appendStationModel(const StationModel& model);

protected:
    QVariant appendedData(const DeviceTypeEntry& entry, int role) const override;

private:
    QVariant sourceScreen(const QModelIndex& index) const;
};
