#pragma once

#include <cstdint>

#include <QtCore/QUuid>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/operations/station_operations.h"

class StationLibrary;
class ThemeLibrary;

// Creating a station on the plan from a station model (from the station library): a touch
// station also gets its remote device. The first run creates both; undo removes them,
// keeping the objects, and redo puts them back under their ids with their numbers. The
// subclasses decide how the station object is made.
class AbstractCreateStationCommand : public ZelvoUndoCommand
{
public:
    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // -1 before the first run, and for the device of a station without one.
    int32_t stationId() const { return m_stationId; }
    int32_t remoteDeviceId() const { return m_remoteDeviceId; }
    // Null when the station library has no model of the key.
    const StationModel* model() const { return m_model; }

protected:
    AbstractCreateStationCommand(const QString& title, const QUuid& modelKey, const SpaceLocation& location,
                                 const EditingContext& editing, const StationLibrary* stationLibrary);

    // After the capacity checks: completes the description; false refuses the command.
    virtual bool prepareSpecification() = 0;
    // Makes the station object from the description, inside the edit; answers its id.
    virtual int32_t createStation() = 0;

    bool isTouchStation() const { return m_model && PellixOperations::isTouchModel(*m_model); }

    PellixOperations::StationDescription m_description;

private:
    const StationModel* m_model = nullptr;
    int32_t m_stationId = -1;
    int32_t m_remoteDeviceId = -1;
    PellixOperations::RemovedStation m_removed;
};

// A new station of a model of the station library.
class CreateStationCommand : public AbstractCreateStationCommand
{
public:
    // The themes (may be null) give a new touch station its default theme.
    CreateStationCommand(const QUuid& modelKey, const SpaceLocation& location, const EditingContext& editing,
                         const StationLibrary* stationLibrary, const ThemeLibrary* themes);

protected:
    bool prepareSpecification() override { return true; }
    int32_t createStation() override;

private:
    const ThemeLibrary* m_themes;
};

// A copy of a station at another place: a touch station keeps the pages that the target
// space reaches.
class CopyStationCommand : public AbstractCreateStationCommand
{
public:
    CopyStationCommand(uint32_t sourceId, const SpaceLocation& location, const EditingContext& editing,
                       const StationLibrary* stationLibrary);

protected:
    bool prepareSpecification() override;
    int32_t createStation() override;

private:
    uint32_t m_sourceId;
};
