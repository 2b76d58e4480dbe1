#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Commands that change one device or one project-wide device setting and need nothing of
// the application engine. A command that would change nothing is refused silently.

// "Set Device Name": names remote devices and stations. A remote device linked to a
// station keeps its name (the station's name is the one shown), and an object that has
// the name already is left out, so that the command changes only what it names.
class SetDeviceNameCommand : public ArchiveCommand
{
public:
    SetDeviceNameCommand(const bitvector& remoteDevices, const bitvector& stations, const QString& name,
                         QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    const bitvector& remoteDevices() const { return m_remoteDevices; }
    const bitvector& stations() const { return m_stations; }

private:
    bitvector m_remoteDevices;
    bitvector m_stations;
    QString m_name;
    UndoSnapshot m_snapshot;
};

// "Set Remote Device Number". The device's key moves in the usage index with it; a device
// that moves from above its type's number limit to within it gives up its serial number
// (kept here and given back when the number moves back), and a device linked to a station
// takes the station's user number along. Successive changes of one device merge into one
// undo entry.
class SetRemoteDeviceNumberCommand : public ArchiveCommand
{
public:
    SetRemoteDeviceNumberCommand(int32_t deviceId, uint8_t number, QUndoCommand* parent = nullptr);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void swap();

    int32_t m_deviceId;
    uint8_t m_number;
    QString m_serial;
};

// "Set Device Serial Number": the serial number at the project's index of a device. A
// serial number held by another device of the same type moves from that device.
class SetRemoteDeviceSerialNumberCommand : public ArchiveCommand
{
public:
    SetRemoteDeviceSerialNumberCommand(int32_t deviceId, const QString& serial, QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    int32_t m_deviceId;
    QString m_serial;
    UndoSnapshot m_snapshot;
};
