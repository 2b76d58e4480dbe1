/*
 * Creates and deletes DALI interfaces together with the universe, usage counts, settings and tab
 * that belong to them, and moves a universe between controllers. Deletion finds the universe
 * through the usage index and fills the caller's record on the way. Both ways of moving a universe
 * end in reassignUniverse, which swaps values with its argument, so the same pair can undo the
 * move.
 */
#include "ru_dev/operations/dali_interface_operations.h"

#include <utility>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "dali/dali_integration_settings.h"
#include "dali/dali_interface.h"
#include "output/edmx_pass_through_bus.h"
#include "output/universe.h"
#include "project/gui_features.h"
#include "ru_dev/operations/view_state_tabs.h"
#include "view_states/tab_bar_view_states.h"

namespace dali_interface_operations_detail {

constexpr int32_t DALI_FEATURE = int32_t(GuiFeature::Dali);
constexpr int32_t NO_CONTROLLER = -1;

} // namespace dali_interface_operations_detail

namespace PellixOperations {

int32_t createDaliInterface()
{
    using namespace dali_interface_operations_detail;
    auto interface = Archive::ObjectPtr<DaliInterface>::fromNewObject(new DaliInterface(), 0, 0);
    interface->setId(UserObjectId(UsageTracker::nextDaliInterfaceNumber(), QString()));
    UsageTracker::addGuiFeatureUse(DALI_FEATURE);
    Archive::ObjectId interfaceId = Archive::INVALID_OBJECT;
    // Fills in interfaceId, which the universe's address and the tab both need, so neither can be
    // made earlier.
    Archive::add(DaliInterface::ARRAY_ID, interfaceId, interface);
    createUniverse(NO_CONTROLLER, UniverseAddress(UniverseAddress::Dali, interfaceId));
    addTabToTabBarState(DaliViewState::OBJECT_ID, interfaceId);
    return int32_t(interfaceId);
}

void deleteDaliInterface(DeletedDaliInterface& deleted)
{
    using namespace dali_interface_operations_detail;
    const int32_t interfaceId = deleted.interfaceId;
    if (interfaceId < 0)
        return;
    const int32_t universeId = UsageTracker::universeOfDaliInterface(interfaceId);
    if (universeId != -1)
        deleted.universe = removeUniverse(universeId);
    deleted.interface = Archive::getCurrent<DaliInterface>(Archive::ObjectId(interfaceId));
    if (deleted.interface)
        Archive::remove(DaliInterface::ARRAY_ID, deleted.interface);
    if (auto settings = Archive::edit<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID))
        settings->removeInterface(uint32_t(interfaceId));
    // Released only when an interface was found and removed, which balances the one use that
    // creation counted.
    if (deleted.interface)
        UsageTracker::releaseGuiFeatureUse(DALI_FEATURE);
    removeTabFromTabBarState(DaliViewState::OBJECT_ID, uint32_t(interfaceId), deleted.tabPosition);
}

// The pair is local, so the former controller and bus are dropped; a caller that needs them for
// undo has to call reassignUniverse with a pair of its own.
void assignDaliInterfaceUniverse(int32_t interfaceId, int32_t controllerId)
{
    const int32_t universeId = UsageTracker::universeOfDaliInterface(interfaceId);
    if (universeId == -1)
        return;
    auto universe = Archive::edit<Universe>(Archive::ObjectId(universeId));
    if (!universe)
        return;
    std::pair<int32_t, int32_t> controllerAndBus{controllerId, -1};
    reassignUniverse(*universe, controllerAndBus);
}

void reassignUniverse(Universe& universe, std::pair<int32_t, int32_t>& controllerAndBus)
{
    const uint32_t universeId = universe.objectId();
    // Unpatched while the universe still carries its old controller and patched only after the new
    // one is set, so the tracker sees the matching owner both times.
    UsageTracker::universeUnpatched(universe);
    const int32_t formerBus = UsageTracker::edmxBusOfUniverse(int32_t(universeId));
    if (formerBus != -1)
        if (auto bus = Archive::edit<EdmxPassThroughBus>(Archive::ObjectId(formerBus)))
            bus->removeUniverse(universeId);
    if (controllerAndBus.second != -1)
        if (auto bus = Archive::edit<EdmxPassThroughBus>(Archive::ObjectId(controllerAndBus.second)))
            bus->addUniverse(universeId);
    // From here the pair takes the old values. A universe on controller 4 and bus 7, called with
    // (9, -1), ends on controller 9 and no bus, and the pair leaves as (4, 7).
    controllerAndBus.second = formerBus;
    const int32_t formerController = int32_t(universe.ownerValue());
    universe.setOwnerValue(uint32_t(controllerAndBus.first));
    controllerAndBus.first = formerController;
    UsageTracker::universePatched(universe);
}

} // namespace PellixOperations
