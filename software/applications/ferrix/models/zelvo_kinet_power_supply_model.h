#pragma once

#include "kinet_library/kinet_power_supply_model.h"

class UndoManager;

// The project's KiNET power supplies as the KiNET outputs page shows them. The address
// column is edited through an undo command; the other columns are not editable here. What
// is in use is asked of the usage tracker.
class ZelvoKinetPowerSupplyModel : public KinetPowerSupplyModel
{
    Q_OBJECT

public:
    explicit ZelvoKinetPowerSupplyModel(UndoManager& undoManager);

    // Pushes "Set Power Supply Address" for the row's supply; true when the command was
    // accepted and run. The row changes when the commit reaches the model.
    bool setIpAddress(const QModelIndex& index, uint32_t address) override;

private:
    UndoManager& m_undoManager;
};
