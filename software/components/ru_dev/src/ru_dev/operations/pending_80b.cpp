// TEMPORARY: a stand-in for the group edit that another change brings; this file is
// deleted when that change lands.
#include "archive/typed_access.h"
#include "ru_dev/operations/group_operations.h"
#include "triggers/trigger_action.h"

namespace PellixOperations {

void swapTriggerActionGroups(TriggerActionGroups& actions)
{
    constexpr int32_t GROUP_TARGET = 3;
    for (auto& [actionId, group] : actions) {
        auto action = Archive::edit<TriggerAction>(Archive::ObjectId(actionId));
        if (!action)
            continue;
        const int32_t kind = action->kind();
        if (kind < ACTION_MASTER_INTENSITY || kind > ACTION_CLEAR_RGB)
            continue;
        const bool rgb = kind >= ACTION_SET_RGB;
        auto& parameters = action->data.parameters;
        if (parameters[rgb ? TriggerActionData::RGB_TARGET_KIND : TriggerActionData::INTENSITY_TARGET_KIND]
            != GROUP_TARGET)
            continue;
        std::swap(parameters[rgb ? TriggerActionData::RGB_TARGET_ID : TriggerActionData::INTENSITY_TARGET_ID], group);
    }
}

} // namespace PellixOperations
