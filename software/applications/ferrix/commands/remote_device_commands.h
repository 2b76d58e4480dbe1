#pragma once

#include <cstdint>

#include "commands/zelvo_undo_command.h"
#include "patch/patch_index.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Adds a remote device of one model to the project's controller with the outputs it
// brings: one universe per DMX port (model 114) or four DALI interfaces, each with its
// universe (model 115). Other models bring nothing to add here and are refused. Captures
// and replays.
class CreateRemoteDeviceCommand : public ZelvoUndoCommand
{
public:
    static constexpr uint8_t DMX_NODE_MODEL = 114;
    static constexpr uint8_t DALI_GATEWAY_MODEL = 115;
    // Devices of one model on one controller.
    static constexpr size_t MODEL_LIMIT = 4;

    CreateRemoteDeviceCommand(uint8_t modelCode, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    // The new device; -1 before the first run.
    int32_t deviceId() const { return m_deviceId; }
    uint32_t outputCount() const { return m_outputCount; }

private:
    void create();

    uint8_t m_modelCode;
    uint32_t m_outputCount;
    int32_t m_controllerId = 0;
    int32_t m_deviceId = -1;
    UndoSnapshot m_snapshot;
};

// Deletes remote devices with what hangs on them: a device that stands for a touch
// station goes with its station, a DALI gateway with its DALI interfaces, every device
// with its universes and their patch. Captures and replays.
class DeleteRemoteDevicesCommand : public ZelvoUndoCommand
{
public:
    static constexpr size_t STATION_BITS = 100;
    static constexpr size_t DALI_INTERFACE_BITS = 17;
    static constexpr size_t UNIVERSE_BITS = 80;

    DeleteRemoteDevicesCommand(const bitvector& devices, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& devices() const { return m_devices; }
    const bitvector& stations() const { return m_stations; }
    const bitvector& daliInterfaces() const { return m_daliInterfaces; }
    const bitvector& universes() const { return m_universes; }

private:
    void remove();

    bitvector m_devices;
    bitvector m_stations;
    bitvector m_deviceUniverses;
    bitvector m_daliInterfaces;
    bitvector m_daliUniverses;
    bitvector m_universes;
    PatchIndex m_patch;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};
