#include "models/zelvo_kinet_power_supply_model.h"

#include "appengine/tracked_kinet_usage.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/commands/kinet_power_supply_commands.h"

namespace zelvo_kinet_power_supply_model_detail {

// Stateless: it asks the tracker of the current project each time.
const TrackedKinetUsage& trackedUsage()
{
    static const TrackedKinetUsage usage;
    return usage;
}

} // namespace zelvo_kinet_power_supply_model_detail

ZelvoKinetPowerSupplyModel::ZelvoKinetPowerSupplyModel(UndoManager& undoManager)
    : KinetPowerSupplyModel(&zelvo_kinet_power_supply_model_detail::trackedUsage())
    , m_undoManager(undoManager)
{
}

bool ZelvoKinetPowerSupplyModel::setIpAddress(const QModelIndex& index, uint32_t address)
{
    // Without a row there is no supply to change; the id would otherwise read as 0 and
    // name the first supply.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const uint32_t supplyId = index.data(ObjectIdRole).toUInt();
    return m_undoManager.push(new SetKinetPowerSupplyAddressCommand(supplyId, address));
}
