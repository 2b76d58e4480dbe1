#pragma once

#include <cstdint>
#include <utility>

#include "archive/object_ptr.h"
#include "ru_dev/operations/universe_operations.h"

class DaliInterface;
class Universe;

// DALI interfaces (array 12) with the DALI universe each one drives, and handing a
// universe to another controller. On the GUI thread inside the calling command's edit
// context, keeping the usage index in step; database errors pass to the command.
namespace PellixOperations {

// What deleting a DALI interface took away.
struct DeletedDaliInterface
{
    int32_t interfaceId = -1;
    Archive::ConstObjectPtr<DaliInterface> interface;
    DeletedUniverse universe;
    // Where its tab stood in the DALI view; -1 when it had none.
    int tabPosition = -1;
};

// A new interface with the next DALI interface number and its universe (of no controller
// yet), opened as the current tab of the DALI view; counts one use of the DALI feature.
// Answers the interface id.
int32_t createDaliInterface();
// Deletes the interface named by the record with its universe, its entries of the DALI
// integration settings, its use of the DALI feature and its tab, keeping in the record
// what went.
void deleteDaliInterface(DeletedDaliInterface& deleted);
// Hands the interface's universe to the controller, off any pass-through bus; nothing
// when the interface has no universe.
void assignDaliInterfaceUniverse(int32_t interfaceId, int32_t controllerId);

// Moves the writable universe to the pair's controller (-1 none) and onto the pair's
// eDMX pass-through bus (-1 none), off the bus that listed it; the pair then holds the
// former controller and bus, so that a second call with it puts the universe back.
void reassignUniverse(Universe& universe, std::pair<int32_t, int32_t>& controllerAndBus);

} // namespace PellixOperations
