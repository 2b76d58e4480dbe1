#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QString>

#include "commands/zelvo_undo_command.h"
#include "output/device_settings.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Assigns a unit to the project's controller (controller 0): its serial text and its
// interface type. The patch on the given universes, which the new unit does not offer,
// is removed. A serial text equal to the stored one is refused.
class AssignDeviceToControllerCommand : public ZelvoUndoCommand
{
public:
    AssignDeviceToControllerCommand(const QString& serial, uint32_t interfaceType, const bitvector& universes,
                                    const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void afterEdit() override;

private:
    void assign();

    QString m_serial;
    uint32_t m_interfaceType;
    bitvector m_universes;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};

// Makes the project's patch fit its controller (controller 0) as it is: the capacity the
// controller reports is stored and the patch on the given universes removed. Refused
// without a universe to unpatch. Undo gives the patch back and keeps the capacity: it is
// what the controller reports, not an edit of the user's.
class UnpatchForControllerCommand : public ZelvoUndoCommand
{
public:
    UnpatchForControllerCommand(uint32_t capacity, const bitvector& universes, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

private:
    uint32_t m_capacity;
    bitvector m_universes;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};

// The two GPIO inputs of the project's controller (controller 0): type, low and high
// threshold each. An input that switches between analog and a switching type moves its
// interaction properties with it; binding ends that named a property the inputs no longer
// offer are cleared. A type above contact closure or a high threshold above 24.0 V is
// refused, as is a configuration equal to the stored one.
class ConfigureGpioInputPortsCommand : public ZelvoUndoCommand
{
public:
    static constexpr uint8_t MAX_THRESHOLD = 240;

    ConfigureGpioInputPortsCommand(const GpioInputConfig& input0, const GpioInputConfig& input1,
                                   const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    void configure();

    std::array<GpioInputConfig, 2> m_inputs;
    UndoSnapshot m_snapshot;
};
